// A plug-in that does nothing but record what the framework hands it: the
// framework's tests load it through the test host.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/float_mode.h"
#include "framework/plugin.h"
#include "tests/plugins/framework_probe_log.h"

namespace {

using vqd::Parameter;
using vqd::ParameterKind;

// Fills a Parameter's id, name, unit, range, default and decimals. Kind, skew, logarithmic and
// automatable stay as Parameter sets them unless the caller changes them.
Parameter floatParameter(const char* id, const char* name, float minValue, float maxValue, float defaultValue,
                         const char* unit, unsigned decimals) {
    Parameter p;
    p.id = id;
    p.name = name;
    p.unit = unit;
    p.minValue = minValue;
    p.maxValue = maxValue;
    p.defaultValue = defaultValue;
    p.decimals = decimals;
    return p;
}

class Probe final : public vqd::Plugin {
  public:
    Probe() {
        effectName = "Framework Probe Plug-in With A Long Name";  // 40 characters
        // 70 characters, past the 64 at which the name itself says it is cut.
        vendorName = "Probe Works Vendor Name Long Enough To Be Cut At Sixty-Four Characters";
        uniqueId = vst2::fourCC('F', 'w', 'P', 'r');
        vendorVersion = 321;
        isSynth = false;
        numInputs = 2;
        numOutputs = 2;
        receivesMidi = true;
        sendsMidi = true;
        // A latency of 64 frames and a tail of 4410 frames for the host to read back.
        initialDelay = 64;
        tailSize = 4410;

        // The order of these calls gives each parameter its index, and probe::kTune, kVerbose and
        // kEcho, used below, must agree with it.
        addParameter(floatParameter("level", "Level", 0.0f, 100.0f, 75.0f, "%", 0));
        addParameter(floatParameter("tune", "Tune", -12.0f, 12.0f, 0.0f, "st", 1));
        Parameter cutoff = floatParameter("cutoff", "Cutoff", 20.0f, 20000.0f, 1000.0f, "Hz", 1);
        cutoff.logarithmic = true;
        addParameter(cutoff);
        Parameter curve = floatParameter("curve", "Curve", 0.0f, 1.0f, 0.25f, "", 2);
        curve.skew = 2.0f;
        addParameter(curve);
        // An integer parameter over 0 to 23 that starts at 5.
        Parameter steps = floatParameter("steps", "Steps", 0.0f, 23.0f, 5.0f, "", 0);
        steps.kind = ParameterKind::Integer;
        addParameter(steps);
        std::vector<std::string> modes;
        // Twenty options, Mode 1 to Mode 20, with default index 3.
        for (int i = 1; i <= 20; ++i) modes.push_back("Mode " + std::to_string(i));
        addParameter(vqd::makeChoiceParameter("mode", "Mode", modes, 3));
        Parameter power = floatParameter("power", "Power", 0.0f, 1.0f, 0.0f, "", 0);
        power.kind = ParameterKind::Switch;
        addParameter(power);
        Parameter toggle = vqd::makeChoiceParameter("toggle", "Toggle", {"Off", "On"}, 1);
        toggle.automatable = false;
        addParameter(toggle);
        // A choice parameter with no options at all.
        addParameter(vqd::makeChoiceParameter("empty", "Empty", {}, 0));
        // The name and the unit are 40 characters each.
        addParameter(floatParameter("verbose", "A parameter name forty characters long..", -1.0f, 1.0f, 0.0f,
                                    "a unit label forty characters long......", 3));
        // Echo starts on and is not automatable; parameterChanged turns sendsMidi on and off with
        // it.
        Parameter echo = floatParameter("echo", "Echo MIDI", 0.0f, 1.0f, 1.0f, "", 0);
        echo.kind = ParameterKind::Switch;
        echo.automatable = false;
        addParameter(echo);

        // Init gives six values, Bright three and the third program none; the third program's name
        // is 38 characters.
        addProgram("Init", {75.0f, 0.0f, 1000.0f, 0.25f, 5.0f, 3.0f});
        addProgram("Bright", {50.0f, 7.0f, 8000.0f});
        addProgram("A program name longer than twenty-four", {});

        const char initialState[] = "probe state";
        // sizeof counts the terminating NUL, so subtracting one keeps the 11 bytes of text without
        // it.
        extra.assign(initialState, initialState + sizeof initialState - 1);
    }

    void prepare(std::int32_t maxBlock, double rate) override {
        ++log.prepareCount;
        log.prepareBlock = maxBlock;
        log.prepareRate = rate;
    }

    void reset() override { ++log.resetCount; }

    void process(vqd::ProcessContext& c) override {
        ++log.processCount;
        // Records how many resets had happened before this call, so a test can tell whether a
        // reset came ahead of processing.
        log.resetCountAtProcess = log.resetCount;
        log.frames = c.numFrames;
        log.numInputs = c.numInputs;
        log.numOutputs = c.numOutputs;
        log.sampleRate = c.sampleRate;
        // The floating-point control state as seen inside process, so a test can check that
        // flush-to-zero is in force there.
        log.fpControl = vqd::ScopedFlushToZero::read();
        // For the first two outputs, logs whether every frame arrived as zero and what the first
        // sample held.
        for (int ch = 0; ch < 2 && ch < c.numOutputs; ++ch) {
            const float* out = c.outputs[ch];
            if (out == nullptr) continue;
            bool zero = true;
            for (int f = 0; f < c.numFrames; ++f) zero = zero && out[f] == 0.0f;
            log.outputsZeroOnEntry[ch] = zero ? 1 : 0;
            log.firstOutputSampleOnEntry[ch] = out[0];
        }
        log.eventCount = c.eventCount;
        // eventCount is logged in full, but only the first kMaxEvents events are stored, and each
        // stored event is also added to midiOut.
        for (int i = 0; i < c.eventCount && i < probe::kMaxEvents; ++i) {
            const vqd::MidiEvent& e = c.events[i];
            log.events[i] = probe::SeenEvent{e.deltaFrames, e.status, e.data1, e.data2, e.length};
            midiOut[midiOutCount++] = e;
        }
        log.hasTimeInfo = c.hasTimeInfo;
        log.playing = c.playing;
        log.recording = c.recording;
        log.cycleActive = c.cycleActive;
        log.tempoValid = c.tempoValid;
        log.ppqValid = c.ppqValid;
        log.tempo = c.tempo;
        log.ppqPos = c.ppqPos;
        log.barStartPos = c.barStartPos;
        log.cycleStart = c.cycleStart;
        log.cycleEnd = c.cycleEnd;
        log.samplePos = c.samplePos;
        log.timeSigNumerator = c.timeSigNumerator;
        log.timeSigDenominator = c.timeSigDenominator;
    }

    void parameterChanged(std::int32_t index, float plain) override {
        // changeCount keeps counting past kMaxChanges, so a test sees how many changes came even
        // when not all are stored.
        if (log.changeCount < probe::kMaxChanges) log.changes[log.changeCount] = probe::ParameterChange{index, plain};
        ++log.changeCount;
        // At 0.5 or above, the echo switch lets the plug-in send MIDI.
        if (index == probe::kEcho) sendsMidi = plain >= 0.5f;
    }

    void getState(std::vector<std::uint8_t>& bytes) override {
        ++log.getStateCount;
        // Appends the held bytes after whatever bytes already holds and leaves that part
        // untouched.
        bytes.insert(bytes.end(), extra.begin(), extra.end());
    }

    void setState(const std::uint8_t* data, std::size_t size) override {
        ++log.setStateCount;
        log.setStateSize = static_cast<std::uint32_t>(size);
        // The full size is logged, but at most kMaxStateBytes are copied and held, so a later
        // getState returns only those.
        const std::size_t kept = size < probe::kMaxStateBytes ? size : probe::kMaxStateBytes;
        std::memcpy(log.setStateBytes, data, kept);
        extra.assign(data, data + kept);
    }

    // Only tune and verbose get text of their own, and any other index returns false. For example,
    // tune 7 gives "+7.0 semis", while the verbose text is cut to 63 characters by the 64-byte
    // buffer.
    bool getParameterText(std::int32_t index, std::string& text, float plain) override {
        char buffer[64];
        if (index == probe::kTune) {
            std::snprintf(buffer, sizeof buffer, "%+.1f semis", static_cast<double>(plain));
        } else if (index == probe::kVerbose) {
            std::snprintf(buffer, sizeof buffer, "%+.3f and a tail that runs past the cut", static_cast<double>(plain));
        } else {
            return false;
        }
        text = buffer;
        return true;
    }

    probe::ProbeLog log{};
    std::vector<std::uint8_t> extra;
};

// Answers the vendor-specific kProbeLogRequest with the address of the probe's log, or 0 when the
// effect has no plug-in. Every other call goes to the framework's dispatcher.
vst2::intptr probeDispatcher(vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index, vst2::intptr value,
                             void* data, float opt) {
    if (opcode == vst2::effVendorSpecific && index == probe::kProbeLogRequest) {
        auto* plugin = static_cast<Probe*>(vqd::pluginOf(effect));
        return plugin == nullptr ? 0 : reinterpret_cast<vst2::intptr>(&plugin->log);
    }
    return vqd::dispatcherProc(effect, opcode, index, value, data, opt);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback hostCallback) {
    // A host that answers audioMasterVersion with 0 gets no effect, and with no callback at all
    // the check is skipped.
    if (hostCallback != nullptr && hostCallback(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* plugin = new Probe();
    vst2::AEffect* effect = vqd::attachEffect(plugin, hostCallback);
    if (effect == nullptr) return nullptr;
    // Installed after attachEffect so the log request is handled before any call reaches the
    // framework's dispatcher.
    effect->dispatcher = probeDispatcher;
    return effect;
}
