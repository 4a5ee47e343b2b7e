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
    return vqd::attachEffect(new Minimal(), hostCallback);
}
