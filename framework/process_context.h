// What one processed block hands to a plug-in: buffers, the sorted MIDI
// events of the block and the host's transport.
#pragma once

#include <cstdint>

namespace vqd {

struct MidiEvent {
    std::int32_t deltaFrames = 0;  // frame within the block, >= 0
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t length = 0;  // bytes of the message that count, 1..3
};

struct ProcessContext {
    float** inputs = nullptr;  // may be none
    float** outputs = nullptr;
    std::int32_t numInputs = 0;
    std::int32_t numOutputs = 0;
    std::int32_t numFrames = 0;
    const MidiEvent* events = nullptr;
    std::int32_t eventCount = 0;
    double sampleRate = 44100.0;
    bool hasTimeInfo = false;
    bool playing = false;
    bool recording = false;
    bool cycleActive = false;
    bool tempoValid = false;
    bool ppqValid = false;
    double tempo = 120.0;
    double ppqPos = 0.0;
    double barStartPos = 0.0;
    double cycleStart = 0.0;
    double cycleEnd = 0.0;
    double samplePos = 0.0;
    std::int32_t timeSigNumerator = 4;
    std::int32_t timeSigDenominator = 4;
};

}  // namespace vqd
