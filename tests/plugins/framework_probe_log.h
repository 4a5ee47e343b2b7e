// What the framework probe plug-in saw, kept in plain fields so a test can
// read it straight from the loaded plug-in. The probe hands out its address
// in answer to effVendorSpecific with index kProbeLogRequest.
#pragma once

#include <cstdint>

namespace probe {

constexpr std::int32_t kProbeLogRequest = 0x4C6F6721;  // 'Log!'
constexpr std::int32_t kMaxChanges = 512;
constexpr std::int32_t kMaxEvents = 1024;
constexpr std::int32_t kMaxStateBytes = 1024;

// Parameter indices of the probe.
enum ProbeParameter : std::int32_t {
    kLevel = 0,    // Float 0..100, "%", 0 decimals, default 75
    kTune = 1,     // Float -12..12, "st", 1 decimal, default 0
    kCutoff = 2,   // Float 20..20000, logarithmic, "Hz", default 1000
    kCurve = 3,    // Float 0..1, skew 2, default 0.25
    kSteps = 4,    // Integer 0..23, default 5
    kMode = 5,     // Choice "Mode 1".."Mode 20", default 3
    kPower = 6,    // Switch, default off
    kToggle = 7,   // Choice "Off", "On", default On, not automatable
    kEmpty = 8,    // Choice without labels
    kVerbose = 9,  // Float -1..1 with a 40-character name and unit and a 42-character display
    kEcho = 10,    // Switch, default on: echo the block's MIDI back to the host
    kParameterCount = 11
};

struct SeenEvent {
    std::int32_t deltaFrames;
    std::uint8_t status, data1, data2, length;
};

struct ParameterChange {
    std::int32_t index;
    float plain;
};

struct ProbeLog {
    std::int32_t prepareCount;
    std::int32_t prepareBlock;
    double prepareRate;
    std::int32_t resetCount;
    std::int32_t processCount;

    // The last block as process() saw it.
    std::int32_t resetCountAtProcess;
    std::int32_t frames;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    double sampleRate;
    std::uint64_t fpControl;
    std::uint8_t outputsZeroOnEntry[2];
    float firstOutputSampleOnEntry[2];
    std::int32_t eventCount;
    SeenEvent events[kMaxEvents];
    std::uint8_t hasTimeInfo, playing, recording, cycleActive, tempoValid, ppqValid;
    double tempo, ppqPos, barStartPos, cycleStart, cycleEnd, samplePos;
    std::int32_t timeSigNumerator, timeSigDenominator;

    // Every parameterChanged, in order (the first kMaxChanges).
    std::int32_t changeCount;
    ParameterChange changes[kMaxChanges];

    std::int32_t getStateCount;
    std::int32_t setStateCount;
    std::uint32_t setStateSize;
    std::uint8_t setStateBytes[kMaxStateBytes];
};

}  // namespace probe
