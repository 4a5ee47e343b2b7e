// The audio side through the real plug-in: note maps measured as audio on
// their slots, velocity, the target-pad pick, program change with bank
// select, the silencing controllers, event timing inside a block, the host
// tempo, missing outputs and the pause of synchronisation while a state is
// restored.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "audio_support.h"
#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

using audiotest::AudioTest;
using audiotest::Block;
using audiotest::peak;
using audiotest::sameAudio;
using audiotest::Stereo;
using ktest::midi;

// The note maps as ranges: notes first..last play slot note - offset, or
// nothing when offset is None.
constexpr int None = 1000;
struct NoteRange {
    int first, last, banksAB, legacy;
};
constexpr NoteRange NoteRanges[] = {
    {0, 35, None, None}, {36, 51, 36, 36},   {52, 59, 36, None},    {60, 67, 36, 60},
    {68, 75, 60, 60},    {76, 91, 76, None}, {92, 127, None, None},
};

int expectedSlot(int note, bool legacy) {
    for (const NoteRange& r : NoteRanges) {
        if (note >= r.first && note <= r.last) {
            const int offset = legacy ? r.legacy : r.banksAB;
            return offset == None ? -1 : note - offset;
        }
    }
    return -1;
}

TEST(NoteToSlot, BothMapsOverEveryKeyNumber) {
    for (int legacy = 0; legacy < 2; ++legacy) {
        for (int note = 0; note < 128; ++note) {
            EXPECT_EQ(noteToSlot(note, legacy != 0), expectedSlot(note, legacy != 0))
                << "note " << note << " legacy " << legacy;
        }
    }
    // Key-name queries pass any 32-bit key number.
    for (int note : {-1, -36, 128, 140, 1 << 20, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(noteToSlot(note, false), -1) << note;
        EXPECT_EQ(noteToSlot(note, true), -1) << note;
    }
    EXPECT_EQ(noteToSlot(36, false), 0);
    EXPECT_EQ(noteToSlot(67, false), 31);
    EXPECT_EQ(noteToSlot(68, false), 8);
    EXPECT_EQ(noteToSlot(76, false), 0);
    EXPECT_EQ(noteToSlot(91, false), 15);
    EXPECT_EQ(noteToSlot(60, true), 0);
}

class Process : public AudioTest {};

// Every slot has a sound of its own; every note of both maps plays exactly
// the sound of its slot, and notes outside a map play nothing.
TEST_F(Process, NoteMapsPlayTheSlotsOfTheirTable) {
    constexpr int Frames = 4800;
    std::vector<Stereo> slotSound;
    for (int slot = 0; slot < PadSlotCount; ++slot) {
        slotSound.push_back(playNote(36 + slot, Frames));
        EXPECT_GT(peak(slotSound.back()), 0.01f) << "slot " << slot;
    }
    for (int a = 0; a < 16; ++a) {
        for (int b = a + 1; b < 16; ++b) EXPECT_FALSE(sameAudio(slotSound[a], slotSound[b])) << a << " " << b;
        EXPECT_FALSE(sameAudio(slotSound[a], slotSound[a + 16])) << a;
    }

    for (int legacy = 0; legacy < 2; ++legacy) {
        setInt(param::NoteMap, legacy, 2);
        for (int note = 0; note < 128; ++note) {
            const Stereo s = playNote(note, Frames);
            const int slot = expectedSlot(note, legacy != 0);
            if (slot < 0) {
                EXPECT_EQ(peak(s), 0.0f) << "note " << note << " legacy " << legacy;
            } else {
                EXPECT_TRUE(sameAudio(s, slotSound[static_cast<std::size_t>(slot)]))
                    << "note " << note << " legacy " << legacy << " slot " << slot;
            }
        }
    }
}

TEST_F(Process, VelocityZeroNeitherSoundsNorSilences) {
    EXPECT_EQ(peak(render(Block * 4, {midi(0, 0x90, 36, 0)})), 0.0f);

    const Stereo ringing = playNote(36, Block * 4);
    freshEngine();
    const Stereo withZero = render(Block * 4, {midi(0, 0x90, 36, 110), midi(Block + 7, 0x90, 36, 0)});
    EXPECT_TRUE(sameAudio(ringing, withZero));

    // Note-offs are ignored too.
    freshEngine();
    EXPECT_TRUE(sameAudio(ringing, render(Block * 4, {midi(0, 0x90, 36, 110), midi(Block + 7, 0x80, 36, 64)})));
}

TEST_F(Process, VelocityScalesAndStopsAt127) {
    const Stereo soft = playNote(36, 4800, 40);
    const Stereo full = playNote(36, 4800, 127);
    const Stereo beyond = playNote(36, 4800, 0xFF);  // a raw byte no real MIDI sends
    EXPECT_LT(peak(soft), peak(full));
    EXPECT_TRUE(sameAudio(full, beyond));
}

TEST_F(Process, WaitingPadWithStoppedTransportPicksTheTarget) {
    host.setTimeInfo(kthost::Host::makeTimeInfo(120.0, false));
    press(param::Terminal);
    ASSERT_EQ(choice(param::WaitingPad, 2), 1);
    host.clearCalls();

    const Stereo s = render(Block * 2, {midi(10, 0x90, 40, 100)});
    EXPECT_EQ(peak(s), 0.0f);
    EXPECT_EQ(choice(param::TargetPad, audiotest::TargetPadLabels), 4);
    EXPECT_EQ(choice(param::WaitingPad, 2), 0);
    EXPECT_FALSE(callsOf(vst2::audioMasterAutomate, param::WaitingPad).empty());
    EXPECT_FALSE(callsOf(vst2::audioMasterAutomate, param::TargetPad).empty());

    // Once picked, notes sound again.
    EXPECT_GT(peak(render(Block, {midi(0, 0x90, 40, 100)})), 0.01f);
}

TEST_F(Process, WaitingPadWithRunningTransportPicksOnlyLiveNotes) {
    host.setTimeInfo(kthost::Host::makeTimeInfo(120.0, true));
    press(param::Terminal);

    // Not flagged live: it sounds and the editor keeps waiting.
    EXPECT_GT(peak(render(Block, {midi(0, 0x90, 41, 100)})), 0.01f);
    EXPECT_EQ(choice(param::TargetPad, audiotest::TargetPadLabels), 0);
    EXPECT_EQ(choice(param::WaitingPad, 2), 1);

    freshEngine();
    EXPECT_EQ(peak(render(Block, {midi(0, 0x90, 42, 100, true)})), 0.0f);
    EXPECT_EQ(choice(param::TargetPad, audiotest::TargetPadLabels), 6);
    EXPECT_EQ(choice(param::WaitingPad, 2), 0);
}

TEST_F(Process, WaitingPadCases) {
    struct Case {
        const char* what;
        bool timeInfo, playing;
        std::int64_t frame;  // inside the 512-frame block, or late
        bool live;
        int note;
        bool picks;
    };
    const Case cases[] = {
        {"no time information counts as running: live picks", false, false, 5, true, 45, true},
        {"no time information, not live: sounds", false, false, 5, false, 45, false},
        // The framework moves a late event to the last frame; the live note
        // must still be recognised there.
        {"late live note with a running transport", true, true, Block + 200, true, 47, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.setTimeInfo(c.timeInfo ? std::optional<vst2::VstTimeInfo>(kthost::Host::makeTimeInfo(120.0, c.playing))
                                    : std::nullopt);
        selectTarget(0);
        press(param::Terminal);
        ASSERT_EQ(choice(param::WaitingPad, 2), 1);
        freshEngine();
        host.sendEvents({midi(c.frame, 0x90, static_cast<std::uint8_t>(c.note), 100, c.live)});
        block(Block);
        const bool silent = peak(left) == 0.0f && peak(right) == 0.0f;
        EXPECT_EQ(silent, c.picks);
        EXPECT_EQ(choice(param::TargetPad, audiotest::TargetPadLabels), c.picks ? c.note - 36 : 0);
        EXPECT_EQ(choice(param::WaitingPad, 2), c.picks ? 0 : 1);
        host.setParameter(param::Terminal, 0.0f);
    }
}

// A queued live note matches only the note of its own frame. A block that
// cannot render keeps the live notes queued, which lets a note of another
// frame meet them.
TEST_F(Process, LiveNotesMatchOnlyTheirOwnFrame) {
    host.setTimeInfo(kthost::Host::makeTimeInfo(120.0, true));
    press(param::Terminal);
    std::vector<float> l(Block);
    float* outputs[2] = {l.data(), nullptr};
    for (int frame : {9, 3}) {
        SCOPED_TRACE(frame);
        host.sendEvents({midi(3, 0x90, 47, 100, true)});
        host.processReplacing(nullptr, outputs, Block);
        host.sendEvents({midi(frame, 0x90, 47, 100)});
        block(Block);
        const bool picked = frame == 3;
        EXPECT_EQ(peak(left) == 0.0f, picked);
        EXPECT_EQ(choice(param::WaitingPad, 2), picked ? 0 : 1);
        EXPECT_EQ(choice(param::TargetPad, audiotest::TargetPadLabels), picked ? 11 : 0);
        render(Block, {midi(0, 0xB0, 120, 0)});  // quiet again for the next round
    }
}

TEST_F(Process, WaitingPadIgnoresNotesOutsideTheMap) {
    host.setTimeInfo(kthost::Host::makeTimeInfo(120.0, false));
    press(param::Terminal);
    render(Block, {midi(0, 0x90, 20, 100)});
    EXPECT_EQ(choice(param::WaitingPad, 2), 1);
    EXPECT_EQ(choice(param::TargetPad, audiotest::TargetPadLabels), 0);
}

TEST_F(Process, ProgramChangeWithBankSelect) {
    struct Case {
        int msb, lsb;  // -1: not sent
        int number;
        int program;  // -1: ignored
    };
    const Case cases[] = {
        {0, 1, 40, 84}, {1, 0, 40, 84}, {-1, 2, 40, -1}, {0, 0, 1, -1}, {0, 0, 2, 1}, {0, 0, 71, 35}, {0, 1, 75, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "msb " << c.msb << " lsb " << c.lsb << " pc " << c.number);
        selectProgram(10);
        std::vector<kthost::MidiMessage> events;
        // Channel 3 throughout; bank select on another channel must not count.
        events.push_back(midi(0, 0xB5, 32, 1));
        if (c.msb >= 0) events.push_back(midi(0, 0xB3, 0, static_cast<std::uint8_t>(c.msb)));
        if (c.lsb >= 0) events.push_back(midi(0, 0xB3, 32, static_cast<std::uint8_t>(c.lsb)));
        events.push_back(midi(1, 0xC3, static_cast<std::uint8_t>(c.number)));
        host.clearCalls();
        render(Block, events);
        const std::vector<kthost::HostCall> automate = callsOf(vst2::audioMasterAutomate);
        if (c.program < 0) {
            EXPECT_EQ(host.program(), 10);
            EXPECT_TRUE(automate.empty());
            continue;
        }
        EXPECT_EQ(host.program(), c.program);
        EXPECT_EQ(choice(param::Faction, audiotest::FactionLabels), c.program / 6);
        EXPECT_EQ(choice(param::Slot, audiotest::SlotLabels), c.program % 6);
        // The last two announcements: faction, then slot, with their cells.
        ASSERT_GE(automate.size(), 2u);
        EXPECT_EQ(automate[automate.size() - 2].index, param::Faction);
        EXPECT_EQ(automate[automate.size() - 2].opt, host.parameter(param::Faction));
        EXPECT_EQ(automate.back().index, param::Slot);
        EXPECT_EQ(automate.back().opt, host.parameter(param::Slot));
    }
}

TEST_F(Process, BankSelectValuesAbove127AreIgnored) {
    render(Block, {midi(0, 0xB0, 32, 1), midi(1, 0xB0, 32, 0x81), midi(2, 0xB0, 0, 0x90), midi(3, 0xC0, 40),
                   midi(4, 0xC0, 0x85)});
    EXPECT_EQ(host.program(), 84);
}

// The new kit is loaded before the rest of the block: a note behind the
// program change in the same block plays the new kit.
TEST_F(Process, ProgramChangeLoadsTheKitMidBlock) {
    const Stereo ownKit = playNote(36, 4800);
    selectProgram(1);
    const Stereo target = playNote(36, 4800);
    selectProgram(0);
    freshEngine();
    const Stereo changed = render(4800, {midi(0, 0xC0, 2), midi(0, 0x90, 36, 110)});
    EXPECT_EQ(host.program(), 1);
    double toTarget = 0.0, toOwn = 0.0;
    for (std::size_t i = 0; i < changed.left.size(); ++i) {
        toTarget = std::max(toTarget, static_cast<double>(std::fabs(changed.left[i] - target.left[i])));
        toOwn = std::max(toOwn, static_cast<double>(std::fabs(changed.left[i] - ownKit.left[i])));
    }
    EXPECT_LT(toTarget, 1e-3);
    EXPECT_GT(toOwn, 0.05);
}

TEST_F(Process, Controllers120And123SilenceARingingSound) {
    for (int controller : {120, 123}) {
        SCOPED_TRACE(controller);
        freshEngine();
        const Stereo s = render(
            Block * 3, {midi(0, 0x90, 36, 120), midi(Block + 100, 0xB0, static_cast<std::uint8_t>(controller), 0)});
        EXPECT_GT(peak(s.left, Block, Block + 100), 0.01f);
        EXPECT_EQ(peak(s.left, Block + 100), 0.0f);
        EXPECT_EQ(peak(s.right, Block + 100), 0.0f);
    }
    // Bank select and other controllers leave the sound alone.
    const Stereo ringing = playNote(36, Block * 3, 120);
    freshEngine();
    EXPECT_TRUE(sameAudio(ringing, render(Block * 3, {midi(0, 0x90, 36, 120), midi(Block + 100, 0xB0, 0, 0),
                                                      midi(Block + 100, 0xB0, 32, 0), midi(Block + 100, 0xB0, 7, 30),
                                                      midi(Block + 100, 0xB0, 121, 0)})));
}

TEST_F(Process, EventsLandOnTheirFrames) {
    const Stereo atZero = playNote(36, Block * 3);
    EXPECT_GT(peak(atZero.left, 0, 32), 0.001f) << "a note at frame 0 sounds from the start";

    for (int frame : {1, 100, 511, 700}) {
        SCOPED_TRACE(frame);
        freshEngine();
        const Stereo later = render(Block * 3, {midi(frame, 0x90, 36, 110)});
        EXPECT_EQ(peak(later.left, 0, static_cast<std::size_t>(frame)), 0.0f);
        for (std::size_t i = static_cast<std::size_t>(frame); i < later.left.size(); ++i) {
            ASSERT_EQ(later.left[i], atZero.left[i - static_cast<std::size_t>(frame)]) << i;
        }
    }

    // Two events at one frame run one after the other with nothing rendered
    // between them.
    freshEngine();
    EXPECT_EQ(peak(render(Block, {midi(50, 0x90, 36, 110), midi(50, 0xB0, 120, 0)})), 0.0f);
    freshEngine();
    const Stereo after = render(Block, {midi(50, 0xB0, 120, 0), midi(50, 0x90, 36, 110)});
    EXPECT_EQ(after.left[50], atZero.left[0]);
}

// A block far longer than 512 frames is rendered in slices with the same
// result, and a late event is played on the block's last frame.
TEST_F(Process, LongBlocksAndLateEvents) {
    const Stereo reference = playNote(36, 4096);
    freshEngine();
    host.sendEvents({midi(1500, 0x90, 36, 110)});
    block(3000);
    for (int i = 1500; i < 3000; ++i)
        ASSERT_EQ(left[static_cast<std::size_t>(i)], reference.left[static_cast<std::size_t>(i - 1500)]) << i;

    freshEngine();
    host.sendEvents({midi(5000, 0x90, 36, 110)});
    block(Block);
    EXPECT_EQ(peak(left, 0, Block - 1), 0.0f);
    EXPECT_EQ(left[Block - 1], reference.left[0]);
}

// The tempo reaches the echo: program 6's echo follows the host tempo,
// clamped to 40..240, and a host without tempo gives the kit's own.
TEST_F(Process, HostTempoIsClampedAndSentOnChange) {
    selectProgram(6);
    constexpr int Frames = 72000;
    auto withTempo = [&](std::optional<double> tempo, bool tempoValid = true) {
        if (!tempo) {
            host.setTimeInfo(std::nullopt);
        } else {
            vst2::VstTimeInfo info = kthost::Host::makeTimeInfo(*tempo, true);
            if (!tempoValid) info.flags &= ~vst2::kVstTempoValid;
            host.setTimeInfo(info);
        }
        return playNote(37, Frames);
    };
    const Stereo fast = withTempo(240.0);
    const Stereo slow = withTempo(40.0);
    const Stereo own = withTempo(std::nullopt);
    EXPECT_FALSE(sameAudio(fast, slow));
    EXPECT_FALSE(sameAudio(fast, own));
    EXPECT_TRUE(sameAudio(withTempo(300.0), fast));
    EXPECT_TRUE(sameAudio(withTempo(20.0), slow));
    EXPECT_TRUE(sameAudio(withTempo(0.0), own));
    EXPECT_TRUE(sameAudio(withTempo(-5.0), own));
    EXPECT_TRUE(sameAudio(withTempo(NAN), own));
    EXPECT_TRUE(sameAudio(withTempo(240.0, false), own));

    // What the engine was told (it clamps as well, so the audio alone cannot
    // show the instrument's own clamp).
    const struct {
        std::optional<double> hostTempo;
        float sent;
    } told[] = {{300.0, 240.0f}, {20.0, 40.0f}, {97.5, 97.5f}, {0.0, 0.0f}, {std::nullopt, 0.0f}};
    for (const auto& t : told) {
        host.setTimeInfo(t.hostTempo ? std::optional<vst2::VstTimeInfo>(kthost::Host::makeTimeInfo(*t.hostTempo, true))
                                     : std::nullopt);
        block(Block);
        EXPECT_EQ(plugin()->lastTempo, t.sent);
    }

    // A tempo that goes away again is replaced by the kit's own at once.
    host.setTimeInfo(kthost::Host::makeTimeInfo(40.0, true));
    freshEngine();
    block(Block);
    host.setTimeInfo(std::nullopt);
    Stereo back = render(Frames, {midi(0, 0x90, 37, 110)});
    const Stereo ownLater = [&] {
        freshEngine();
        block(Block);
        return render(Frames, {midi(0, 0x90, 37, 110)});
    }();
    EXPECT_TRUE(sameAudio(back, ownLater));
}

TEST_F(Process, MissingOutputsRenderNothingAndDropTheBlocksEvents) {
    host.sendEvents({midi(0, 0x90, 36, 110)});
    std::vector<float> l(Block, 0.5f);
    float* outputs[2] = {l.data(), nullptr};
    host.processReplacing(nullptr, outputs, Block);
    EXPECT_EQ(peak(l), 0.0f);  // cleared by the wrapper, nothing rendered
    block(Block);
    EXPECT_EQ(peak(left), 0.0f);
    EXPECT_EQ(peak(right), 0.0f);
}

// While a state is being restored the engine is left alone: a pending
// audition waits until the restore is over.
TEST_F(Process, RestoringSkipsSynchronisation) {
    selectSource(0, CategorySnare, 0);
    press(param::Audition);
    plugin()->restoring.store(true, std::memory_order_release);
    block(Block);
    EXPECT_EQ(peak(left), 0.0f);
    EXPECT_NE(plugin()->auditionRequest.load(), 0u);
    plugin()->restoring.store(false, std::memory_order_release);
    block(Block);
    EXPECT_GT(peak(left), 0.01f);
    EXPECT_EQ(plugin()->auditionRequest.load(), 0u);
}

TEST_F(Process, MacrosReachTheEngine) {
    const Stereo loud = playNote(36, 4800);
    host.setParameter(param::Level, 0.2f);
    const Stereo quiet = playNote(36, 4800);
    EXPECT_LT(peak(quiet), peak(loud) * 0.75f);
    host.setParameter(param::Level, 0.75f);
    EXPECT_TRUE(sameAudio(playNote(36, 4800), loud));
}

}  // namespace
