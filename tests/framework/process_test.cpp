// The process wrapper through the test host: preparing, resetting, the MIDI
// queue, the host's time information, output clearing, flush-to-zero and
// MIDI out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/float_mode.h"
#include "tests/framework/probe_fixture.h"

namespace {

using fwtest::midi;
using fwtest::MinimalTest;
using fwtest::ProbeTest;

// The first block prepares even though the host set nothing. It uses a block size of 128 and a
// rate of 44100, not the 64 frames the block has. The process call then sees 64 frames and two
// inputs and outputs. A second block of the same size does not prepare again.
TEST_F(ProbeTest, FirstBlockPreparesWithTheDefaults) {
    block(64);
    EXPECT_EQ(log->prepareCount, 1);
    EXPECT_EQ(log->prepareBlock, 128);
    EXPECT_EQ(log->prepareRate, 44100.0);
    EXPECT_EQ(log->processCount, 1);
    EXPECT_EQ(log->frames, 64);
    EXPECT_EQ(log->numInputs, 2);
    EXPECT_EQ(log->numOutputs, 2);
    block(64);
    EXPECT_EQ(log->prepareCount, 1);
}

// A host block size of 0 is not used, so the first prepare takes the 256 frames of the block it
// comes from. The 48000 rate set beforehand reaches both the prepare and the process context.
TEST_F(ProbeTest, FirstBlockPreparesWithWhatTheHostSet) {
    host.setSampleRate(48000.0f);
    host.setBlockSize(0);
    block(256);
    EXPECT_EQ(log->prepareCount, 1);
    EXPECT_EQ(log->prepareBlock, 256);
    EXPECT_EQ(log->prepareRate, 48000.0);
    EXPECT_EQ(log->sampleRate, 48000.0);
}

// A 300-frame block after a 128-frame prepare is processed without preparing again. The rate
// change then leads to a second prepare by the next block. That prepare uses 300, the largest
// block seen so far, not the 100 frames of the block that triggers it.
TEST_F(ProbeTest, LongerBlocksRaiseTheBlockSizeForTheNextPrepare) {
    block(300);
    EXPECT_EQ(log->prepareBlock, 128);
    host.setSampleRate(96000.0f);  // prepare again, with the largest block seen
    block(100);
    EXPECT_EQ(log->prepareCount, 2);
    EXPECT_EQ(log->prepareBlock, 300);
    EXPECT_EQ(log->prepareRate, 96000.0);
}

// Trace: 512 followed by switching on prepares once. Off and on again with the same 512 prepares
// again (2). A block-size call while on prepares at the next block even with an equal value (3).
// Two equal rate calls give one prepare between them (4). A block with no call before it does not
// prepare.
TEST_F(ProbeTest, EqualSettingsPrepareAgain) {
    host.setBlockSize(512);
    host.mainsChanged(true);
    EXPECT_EQ(log->prepareCount, 1);
    EXPECT_EQ(log->prepareBlock, 512);
    host.mainsChanged(false);
    host.setBlockSize(512);
    host.mainsChanged(true);
    EXPECT_EQ(log->prepareCount, 2);
    host.setBlockSize(512);
    block(64);
    EXPECT_EQ(log->prepareCount, 3);
    host.setSampleRate(44100.0f);
    host.setSampleRate(44100.0f);
    block(64);
    EXPECT_EQ(log->prepareCount, 4);
    block(64);
    EXPECT_EQ(log->prepareCount, 4);
}

// Switching on drops the note queued before it. Switching on while already on resets again but
// does not prepare. Switching off neither resets nor prepares. So the block afterwards sees no
// events and still only one prepare.
TEST_F(ProbeTest, SwitchingOnResetsAndDropsQueuedEvents) {
    host.sendEvents({midi(0, 0x90, 60, 100)});
    host.mainsChanged(true);
    EXPECT_EQ(log->prepareCount, 1);
    EXPECT_EQ(log->resetCount, 1);
    host.mainsChanged(true);
    EXPECT_EQ(log->prepareCount, 1);
    EXPECT_EQ(log->resetCount, 2);
    host.mainsChanged(false);
    EXPECT_EQ(log->resetCount, 2);
    block(32);
    EXPECT_EQ(log->eventCount, 0);
    EXPECT_EQ(log->prepareCount, 1);
}

// setProgram only marks a reset, and the next block performs it once, before process. Loading the
// chunk that getChunk gave marks one more in the same way.
TEST_F(ProbeTest, ProgramSelectionResetsOnceAtTheNextBlock) {
    block(32);
    EXPECT_EQ(log->resetCount, 0);
    host.setProgram(1);
    EXPECT_EQ(log->resetCount, 0);
    block(32);
    EXPECT_EQ(log->resetCount, 1);
    EXPECT_EQ(log->resetCountAtProcess, 1);  // before process, in the same block
    block(32);
    EXPECT_EQ(log->resetCount, 1);
    host.setChunk(host.getChunk());
    block(32);
    EXPECT_EQ(log->resetCount, 2);
}

// The event at frame -3 is clamped to frame 0 and so plays first. The expected arrays name each
// event by its data1 value, so 6 comes first and the late note-off 5 comes last.
TEST_F(ProbeTest, EventsAreSortedStablyAndLateOnesClamped) {
    // a, b, c, d at 5, 3, 3, 9 play as b, c, a, d; 600 in a 512-frame block at 511.
    host.sendEvents({midi(5, 0x90, 1, 1), midi(3, 0x90, 2, 2), midi(3, 0x90, 3, 3), midi(9, 0x90, 4, 4),
                     midi(600, 0x80, 5, 0), midi(-3, 0x90, 6, 6)});
    block(512);
    ASSERT_EQ(log->eventCount, 6);
    const int expectedNotes[] = {6, 2, 3, 1, 4, 5};
    const int expectedFrames[] = {0, 3, 3, 5, 9, 511};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(log->events[i].data1, expectedNotes[i]) << i;
        EXPECT_EQ(log->events[i].deltaFrames, expectedFrames[i]) << i;
    }
    block(512);
    EXPECT_EQ(log->eventCount, 0);  // consumed by the block they came for
}

// Two sendEvents calls fill one queue that is sorted as a whole. Note 2 at frame 2 plays first,
// then notes 1 and 3, both at frame 7, in the order they were sent across the two calls.
TEST_F(ProbeTest, EventsAccumulateOverCallsUntilTheBlock) {
    host.sendEvents({midi(7, 0x90, 1, 1)});
    host.sendEvents({midi(2, 0x90, 2, 2), midi(7, 0x90, 3, 3)});
    block(8);
    ASSERT_EQ(log->eventCount, 3);
    EXPECT_EQ(log->events[0].data1, 2);
    EXPECT_EQ(log->events[1].data1, 1);
    EXPECT_EQ(log->events[2].data1, 3);
}

// Of 1100 events only the first 1024 are kept, yet the overfull call still returns 1. The later
// 0xB0 event is dropped as well because the queue is already full. The loop shows this by finding
// no 0xB0 status among the 1024 delivered.
TEST_F(ProbeTest, QueueKeepsTheFirst1024Events) {
    std::vector<kthost::MidiMessage> many;
    for (int i = 0; i < 1100; ++i) many.push_back(midi(i % 64, 0x90, static_cast<std::uint8_t>(i % 128), 1));
    EXPECT_EQ(host.sendEvents(many), 1);
    EXPECT_EQ(host.sendEvents({midi(0, 0xB0, 1, 1)}), 1);
    block(64);
    ASSERT_EQ(log->eventCount, 1024);
    for (int i = 0; i < 1024; ++i) ASSERT_NE(log->events[i].status, 0xB0);
}

// The length delivered with each event follows the status byte alone, not the bytes given. 0xC0
// and 0xD0 messages get 2, other channel messages 3, and 0xF1 and 0xF3 get 2. 0xF2 gets 3 and the
// other system bytes get 1. 0x40, which is below 0x80, gets 3.
TEST_F(ProbeTest, MessageLengthsFollowTheStatusByte) {
    struct Case {
        std::uint8_t status;
        std::uint8_t length;
    };
    const Case cases[] = {{0x90, 3}, {0x80, 3}, {0xA5, 3}, {0xB0, 3}, {0xC3, 2}, {0xDF, 2}, {0xE0, 3},
                          {0xF0, 1}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF8, 1}, {0xFF, 1}, {0x40, 3}};
    std::vector<kthost::MidiMessage> events;
    for (const Case& c : cases) events.push_back(midi(0, c.status, 1, 2));
    host.sendEvents(events);
    block(16);
    ASSERT_EQ(log->eventCount, static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(log->events[i].status, cases[i].status);
        EXPECT_EQ(log->events[i].length, cases[i].length) << std::hex << int(cases[i].status);
    }
}

// With no time information the context keeps 120 BPM, 4/4 and position zero, with every flag
// false. The plug-in still asks the host for the time. Every such call carries index 0, value
// 0x3E00 and opt 0.
TEST_F(ProbeTest, WithoutTimeInformationTheDefaultsHold) {
    host.setTimeInfo(std::nullopt);
    block(32);
    EXPECT_FALSE(log->hasTimeInfo);
    EXPECT_FALSE(log->playing);
    EXPECT_FALSE(log->tempoValid);
    EXPECT_EQ(log->tempo, 120.0);
    EXPECT_EQ(log->timeSigNumerator, 4);
    EXPECT_EQ(log->timeSigDenominator, 4);
    EXPECT_EQ(log->samplePos, 0.0);
    EXPECT_EQ(log->ppqPos, 0.0);
    bool asked = false;
    for (const kthost::HostCall& call : host.calls()) {
        if (call.opcode != vst2::audioMasterGetTime) continue;
        asked = true;
        EXPECT_EQ(call.index, 0);
        EXPECT_EQ(call.value, 0x3E00);
        EXPECT_EQ(call.opt, 0.0f);
    }
    EXPECT_TRUE(asked);
}

// Each group of fields is taken only when its flag is set, and otherwise the default stays. For
// example, tempo stays 120 unless kVstTempoValid is set. samplePos is taken under every flag set,
// even 0. The 0xFFFF case expects every field to be taken.
TEST_F(ProbeTest, TimeInformationIsTakenByItsFlags) {
    vst2::VstTimeInfo info{};
    info.samplePos = 4096.0;
    info.ppqPos = 8.5;
    info.tempo = 93.5;
    info.barStartPos = 8.0;
    info.cycleStartPos = 4.0;
    info.cycleEndPos = 12.0;
    info.timeSigNumerator = 7;
    info.timeSigDenominator = 8;
    struct Case {
        vst2::int32 flags;
        bool playing, cycle, recording, ppqValid, tempoValid;
        double tempo, ppq, bar, cycleStart, cycleEnd;
        int numerator, denominator;
    };
    const Case cases[] = {
        {0, false, false, false, false, false, 120, 0, 0, 0, 0, 4, 4},
        {vst2::kVstTempoValid, false, false, false, false, true, 93.5, 0, 0, 0, 0, 4, 4},
        {vst2::kVstTransportPlaying | vst2::kVstPpqPosValid, true, false, false, true, false, 120, 8.5, 0, 0, 0, 4, 4},
        {vst2::kVstTransportCycleActive | vst2::kVstCyclePosValid, false, true, false, false, false, 120, 0, 0, 4, 12,
         4, 4},
        {vst2::kVstTransportRecording | vst2::kVstBarsValid | vst2::kVstTimeSigValid, false, false, true, false, false,
         120, 0, 8, 0, 0, 7, 8},
        {0xFFFF, true, true, true, true, true, 93.5, 8.5, 8, 4, 12, 7, 8},
    };
    // Only the flags change between cases, and each case expects the defaults back for the fields
    // it does not flag. This shows that values taken in the previous block are not carried into
    // the next.
    for (const Case& c : cases) {
        info.flags = c.flags;
        host.setTimeInfo(info);
        block(16);
        EXPECT_TRUE(log->hasTimeInfo) << c.flags;
        EXPECT_EQ(log->playing, c.playing) << c.flags;
        EXPECT_EQ(log->cycleActive, c.cycle) << c.flags;
        EXPECT_EQ(log->recording, c.recording) << c.flags;
        EXPECT_EQ(log->ppqValid, c.ppqValid) << c.flags;
        EXPECT_EQ(log->tempoValid, c.tempoValid) << c.flags;
        EXPECT_EQ(log->tempo, c.tempo) << c.flags;
        EXPECT_EQ(log->ppqPos, c.ppq) << c.flags;
        EXPECT_EQ(log->barStartPos, c.bar) << c.flags;
        EXPECT_EQ(log->cycleStart, c.cycleStart) << c.flags;
        EXPECT_EQ(log->cycleEnd, c.cycleEnd) << c.flags;
        EXPECT_EQ(log->timeSigNumerator, c.numerator) << c.flags;
        EXPECT_EQ(log->timeSigDenominator, c.denominator) << c.flags;
        EXPECT_EQ(log->samplePos, 4096.0) << c.flags;
    }
}

// With the second argument false, both outputs are zero when process starts, and the left buffer
// ends silent. With it true, the outputs already hold the 0.5 input on entry, and the right buffer
// keeps 0.5 after the block.
TEST_F(ProbeTest, SeparateOutputsStartSilentAndSharedOnesKeepTheirInput) {
    block(64, false, 0.5f);
    EXPECT_TRUE(log->outputsZeroOnEntry[0]);
    EXPECT_TRUE(log->outputsZeroOnEntry[1]);
    for (float s : left) ASSERT_EQ(s, 0.0f);
    block(64, true, 0.5f);
    EXPECT_FALSE(log->outputsZeroOnEntry[0]);
    EXPECT_EQ(log->firstOutputSampleOnEntry[0], 0.5f);
    EXPECT_EQ(log->firstOutputSampleOnEntry[1], 0.5f);
    for (float s : right) ASSERT_EQ(s, 0.5f);
}

// With no inputs, output a ends at 0.25 and output c at 0.75, and the null middle pointer is
// skipped. The host is asked for the time only once, by the first call. This shows that a null
// output list or a frame count of 0 or below returns before anything is done.
TEST_F(MinimalTest, OutputsWithoutInputsAreClearedAndMissingOnesSkipped) {
    std::vector<float> a(32, 9.0f), c(32, 9.0f);
    float* outputs[3] = {a.data(), nullptr, c.data()};
    host.processReplacing(nullptr, outputs, 32);
    for (float s : a) ASSERT_EQ(s, 0.25f);
    for (float s : c) ASSERT_EQ(s, 0.75f);
    // No output list, and blocks of no frames: nothing happens at all.
    host.processReplacing(nullptr, nullptr, 32);
    host.processReplacing(nullptr, outputs, 0);
    host.processReplacing(nullptr, outputs, -5);
    for (float s : a) ASSERT_EQ(s, 0.25f);
    EXPECT_EQ(host.countCalls(vst2::audioMasterGetTime), 1u);
}

// Each pass enters a block with the flush bits cleared, then set. Inside the block the probe
// always sees the flush bits set, with every other control bit as it was before. After the block
// the word equals exactly what was set, so the mode is restored rather than cleared.
TEST_F(ProbeTest, FlushToZeroHoldsInsideTheBlockOnly) {
    using Fz = vqd::ScopedFlushToZero;
    const Fz::Word original = Fz::read();
    for (bool setBefore : {false, true}) {
        const Fz::Word before = setBefore ? (original | Fz::kFlushBits) : (original & ~Fz::kFlushBits);
        Fz::write(before);
        block(32);
        const Fz::Word after = Fz::read();
        // The original word is written back before the checks, so a failed expectation does not
        // leave the float mode changed for later tests.
        Fz::write(original);
        EXPECT_EQ(after, before) << "flush-to-zero set before: " << setBefore;
        EXPECT_EQ(static_cast<Fz::Word>(log->fpControl) & Fz::kFlushBits, Fz::kFlushBits);
        EXPECT_EQ(static_cast<Fz::Word>(log->fpControl) & ~Fz::kFlushBits, before & ~Fz::kFlushBits);
    }
}

// The two events sent at frames 9 and 2 reach the host in frame order, 2 first, through one
// audioMasterProcessEvents call. The emitted copies are not marked live. A block that emits
// nothing makes no such call.
TEST_F(ProbeTest, EmittedMidiReachesTheHost) {
    host.sendEvents({midi(9, 0x91, 64, 90), midi(2, 0xC0, 5, 0)});
    block(16);
    const std::vector<kthost::MidiMessage> sent = host.sentMidi();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].frame, 2);
    EXPECT_EQ(sent[0].bytes[0], 0xC0);
    EXPECT_EQ(sent[0].bytes[1], 5);
    EXPECT_EQ(sent[1].frame, 9);
    EXPECT_EQ(sent[1].bytes[0], 0x91);
    EXPECT_EQ(sent[1].bytes[2], 90);
    EXPECT_FALSE(sent[1].live);
    EXPECT_EQ(host.countCalls(vst2::audioMasterProcessEvents), 1u);
    block(16);  // nothing emitted: nothing sent
    EXPECT_EQ(host.countCalls(vst2::audioMasterProcessEvents), 1u);
}

// With kEcho at 0 the event is still received but nothing is sent. Turning kEcho back on sends
// nothing for the event from the earlier block.
TEST_F(ProbeTest, MidiIsNotSentWhileSendingIsOff) {
    host.setParameter(probe::kEcho, 0.0f);
    host.sendEvents({midi(1, 0x90, 60, 100)});
    block(16);
    EXPECT_EQ(log->eventCount, 1);
    EXPECT_TRUE(host.sentMidi().empty());
    EXPECT_EQ(host.countCalls(vst2::audioMasterProcessEvents), 0u);
    host.setParameter(probe::kEcho, 1.0f);
    block(16);
    EXPECT_TRUE(host.sentMidi().empty());  // held events are never sent later
}

}  // namespace
