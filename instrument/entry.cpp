// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
vst2::intptr instrumentDispatcherProc(vst2::AEffect* e, vst2::int32 o, vst2::int32 i, vst2::intptr v, void* d, float f) { return vqd::dispatcherProc(e, o, i, v, d, f); }
void instrumentSetParameterProc(vst2::AEffect*, vst2::int32, float) {}
extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback) { return nullptr; }
