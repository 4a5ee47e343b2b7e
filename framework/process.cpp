// Plugin::processBlock: one host block around the plug-in's process().
#include "framework/float_mode.h"
#include "framework/plugin.h"

namespace vqd {

namespace {

// The time information asked for: musical position, tempo, bars, cycle and
// time signature.
constexpr vst2::intptr kTimeInfoRequest = vst2::kVstPpqPosValid | vst2::kVstTempoValid | vst2::kVstBarsValid |
                                          vst2::kVstCyclePosValid | vst2::kVstTimeSigValid;
// The five validity bits 512 + 1024 + 2048 + 4096 + 8192 add up to 15872, which is 0x3E00. The
// host gets them as the value of audioMasterGetTime.
static_assert(kTimeInfoRequest == 0x3E00, "time information request");

// Stable: an event moves in front of an earlier one only while that one
// comes strictly later, so equal offsets keep their arrival order.
void sortByFrame(MidiEvent* events, std::int32_t count) {
    // Insertion sort in place, with no allocation. Offsets 5, 2, 5 arrive and leave as 2, 5, 5,
    // with the two 5s still in arrival order. A count of zero or one skips the loop.
    for (std::int32_t i = 1; i < count; ++i) {
        const MidiEvent event = events[i];
        std::int32_t j = i;
        while (j > 0 && events[j - 1].deltaFrames > event.deltaFrames) {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = event;
    }
}

// Copies a field only when its validity bit is set. A field without its bit keeps the
// ProcessContext default, such as tempo 120 or 4/4. samplePos is copied with no check.
void readTimeInfo(const vst2::VstTimeInfo& info, ProcessContext& context) {
    const vst2::int32 flags = info.flags;
    context.hasTimeInfo = true;
    context.playing = (flags & vst2::kVstTransportPlaying) != 0;
    context.cycleActive = (flags & vst2::kVstTransportCycleActive) != 0;
    context.recording = (flags & vst2::kVstTransportRecording) != 0;
    context.ppqValid = (flags & vst2::kVstPpqPosValid) != 0;
    context.tempoValid = (flags & vst2::kVstTempoValid) != 0;
    if (context.tempoValid) context.tempo = info.tempo;
    if (context.ppqValid) context.ppqPos = info.ppqPos;
    if ((flags & vst2::kVstBarsValid) != 0) context.barStartPos = info.barStartPos;
    if ((flags & vst2::kVstCyclePosValid) != 0) {
        context.cycleStart = info.cycleStartPos;
        context.cycleEnd = info.cycleEndPos;
    }
    if ((flags & vst2::kVstTimeSigValid) != 0) {
        context.timeSigNumerator = info.timeSigNumerator;
        context.timeSigDenominator = info.timeSigDenominator;
    }
    context.samplePos = info.samplePos;
}

// Compares pointers only. A missing input list means no output buffer is shared.
bool isInput(const float* buffer, float** inputs, std::int32_t numInputs) {
    if (inputs == nullptr) return false;
    for (std::int32_t i = 0; i < numInputs; ++i) {
        if (inputs[i] == buffer) return true;
    }
    return false;
}

}  // namespace

void Plugin::processBlock(float** inputs, float** outputs, std::int32_t frames) {
    // Without an output list there is nowhere to put a block.
    if (outputs == nullptr) return;

    const ScopedFlushToZero flushToZero;

    // The first block prepares the plug-in with the recorded block size, or with this block's
    // frame count when that size is not positive.
    if (!prepared) {
        prepare(blockSize > 0 ? blockSize : frames, sampleRate);
        prepared = true;
    }
    // readState raises stateChanged with release ordering after it applies a chunk. Taking the
    // flag back with exchange runs one reset before the next block, even after several loads.
    if (stateChanged.exchange(false, std::memory_order_acq_rel)) reset();
    if (blockSize < frames) blockSize = frames;

    sortByFrame(midiIn, midiInCount);
    // After sorting, an offset past the block moves to the last frame. With frames 64, offsets 10
    // and 70 become 10 and 63, which are still ascending.
    for (std::int32_t i = 0; i < midiInCount; ++i) {
        if (midiIn[i].deltaFrames >= frames) midiIn[i].deltaFrames = frames - 1;
    }

    ProcessContext context;
    context.inputs = inputs;
    context.outputs = outputs;
    context.numInputs = numInputs;
    context.numOutputs = numOutputs;
    context.numFrames = frames;
    context.events = midiIn;
    context.eventCount = midiInCount;
    context.sampleRate = sampleRate;

    // A non-zero answer is read as the address of the host's VstTimeInfo. Zero, also what callHost
    // answers without a host, leaves hasTimeInfo false.
    const vst2::intptr timeAnswer = callHost(vst2::audioMasterGetTime, 0, kTimeInfoRequest, nullptr, 0.0f);
    if (timeAnswer != 0) readTimeInfo(*reinterpret_cast<const vst2::VstTimeInfo*>(timeAnswer), context);

    // A buffer the host shares between input and output keeps its input.
    for (std::int32_t i = 0; i < numOutputs; ++i) {
        float* buffer = outputs[i];
        if (buffer == nullptr || isInput(buffer, inputs, numInputs)) continue;
        // Outputs start the block silent, so any frame that process() leaves untouched stays at 0.
        for (std::int32_t f = 0; f < frames; ++f) buffer[f] = 0.0f;
    }

    // process() appends outgoing events from zero. Incoming ones are cleared only afterwards, so
    // each queued event reaches exactly one block.
    midiOutCount = 0;
    process(context);
    midiInCount = 0;

    if (midiOutCount > 0 && sendsMidi && hostCallback != nullptr && effect != nullptr) {
        // The out queue holds at most kMaxMidiEvents; never read past it.
        const std::int32_t count = midiOutCount < kMaxMidiEvents ? midiOutCount : kMaxMidiEvents;
        for (std::int32_t i = 0; i < count; ++i) {
            vst2::VstMidiEvent& out = vstOutEvents[i];
            out = vst2::VstMidiEvent{};
            out.type = vst2::kVstMidiType;
            out.byteSize = static_cast<vst2::int32>(sizeof(vst2::VstMidiEvent));
            out.deltaFrames = midiOut[i].deltaFrames;
            out.midiData[0] = static_cast<char>(midiOut[i].status);
            out.midiData[1] = static_cast<char>(midiOut[i].data1);
            out.midiData[2] = static_cast<char>(midiOut[i].data2);
            vstOutPointers[i] = reinterpret_cast<vst2::VstEvent*>(&out);
            vstOutList.events[i] = vstOutPointers[i];
        }
        vstOutList.numEvents = count;
        vstOutList.reserved = 0;
        callHost(vst2::audioMasterProcessEvents, 0, 0, &vstOutList, 0.0f);
        midiOutCount = 0;
    }
}

}  // namespace vqd
