// The smallest plug-in on the framework: an instrument with three outputs,
// no inputs, no programs, no state of its own and the framework's own
// callbacks. It writes a constant to every output it is given.
#include <cstdlib>

#include "framework/plugin.h"

namespace {

class Minimal final : public vqd::Plugin {
 public:
  Minimal() {
    effectName = "Minimal";
    vendorName = "Probe Works";
    uniqueId = vst2::fourCC('F', 'w', 'M', 'n');
    vendorVersion = 1;
    isSynth = true;
    numInputs = 0;
    numOutputs = 3;
    receivesMidi = false;
    sendsMidi = false;
    vqd::Parameter gain;
    gain.id = "gain";
    gain.name = "Gain";
    gain.defaultValue = 0.5f;
    addParameter(gain);
  }

  void process(vqd::ProcessContext& c) override {
    for (int ch = 0; ch < c.numOutputs; ++ch) {
      if (c.outputs[ch] == nullptr) continue;
      for (int f = 0; f < c.numFrames; ++f) c.outputs[ch][f] += 0.25f * static_cast<float>(ch + 1);
    }
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback hostCallback) {
  auto* plugin = new Minimal();
  auto* effect = static_cast<vst2::AEffect*>(std::calloc(1, sizeof(vst2::AEffect)));
  if (effect == nullptr) {
    delete plugin;
    return nullptr;
  }
  effect->magic = vst2::kEffectMagic;
  effect->dispatcher = vqd::dispatcherProc;
  effect->setParameter = vqd::setParameterProc;
  effect->getParameter = vqd::getParameterProc;
  effect->processReplacing = vqd::processReplacingProc;
  effect->numPrograms = 1;
  effect->numParams = plugin->numParameters();
  effect->numInputs = plugin->numInputs;
  effect->numOutputs = plugin->numOutputs;
  effect->flags = vst2::effFlagsCanReplacing | vst2::effFlagsProgramChunks | vst2::effFlagsIsSynth;
  effect->ioRatio = 1.0f;
  effect->object = plugin;
  effect->uniqueID = plugin->uniqueId;
  effect->version = plugin->vendorVersion;
  plugin->effect = effect;
  plugin->hostCallback = hostCallback;
  return effect;
}
