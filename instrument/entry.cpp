// The library's only exported symbol. The instrument is not built into this
// library yet, so no host is offered a plug-in: every host sees a clean
// "no plug-in" answer instead of a half-made one.
#include "framework/vst2.h"

extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback) {
  return nullptr;
}
