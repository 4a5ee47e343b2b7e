// The pad editor through the real plug-in: what may be assigned where, the
// browser's position, the target slot shown in the editor, slot levels
// measured in audio, assignment, restore and audition, and what a program
// change clears.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "audio_support.h"
#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

using audiotest::AudioTest;
using audiotest::Block;
using audiotest::CategoryLabels;
using audiotest::FactionLabels;
using audiotest::peak;
using audiotest::sameAudio;
using audiotest::SoundLabels;
using audiotest::Stereo;
using audiotest::TargetPadLabels;

// The sound number of the default sound of a slot of a program.
int defaultSoundNumber(int program, int slot) {
    // A bank A slot takes the program's own kit design: sound number = design * 16 + slot + 1. For
    // example, design 2 and slot 5 give 38. Bank B slots take design and pad from the program's
    // PairedSounds row.
    if (slot < 16) return static_cast<int>(ProgramKitDesign[program]) * 16 + slot + 1;
    const PairedSound& r = PairedSounds[program][slot - 16];
    return r.kitDesign * 16 + r.pad + 1;
}

double rms(const Stereo& s) {
    // This is the RMS of the left channel only, from its energy over its sample count.
    return std::sqrt(audiotest::energy(s.left) / static_cast<double>(s.left.size()));
}

class PadEditor : public AudioTest {
  protected:
    // mapName1..16 of a bank, as sound numbers.
    std::vector<int> mapNames(int bank) {
        // The map bank is left switched to the bank that was read.
        setInt(param::MapBank, bank, 2);
        std::vector<int> out;
        for (int i = 0; i < 16; ++i) out.push_back(soundNumber(param::MapName1 + i));
        return out;
    }
    // Maps the normalized 0..1 onto -24..+6 dB. For example, 0.8 * 30 - 24 = 0 dB.
    float padLevel() { return host.parameter(param::PadLevel) * 30.0f - 24.0f; }
    void setPadLevel(float db) { host.setParameter(param::PadLevel, ktest::rangeValue(db, -24.0f, 6.0f)); }
};

TEST_F(PadEditor, CanAssignFollowsTheSlotRules) {
    struct Case {
        int slot, category, expected;
    };
    // Each case is a target slot, a browsed category and the CanAssign value the slot rules give.
    std::vector<Case> cases = {
        {0, CategorySnare, 0},  {0, CategoryKick, 1},  {8, CategoryToms, 0},  {8, CategoryKick, 1},
        {16, CategorySnare, 1}, {24, CategoryHats, 1}, {18, CategoryKick, 0}, {19, CategoryHats, 1},
        {2, CategoryHats, 1},   {3, CategoryClap, 0},  {31, CategoryKick, 1},
    };
    // Slot 4 accepts every category.
    for (int c = 0; c < CategoryCount; ++c) cases.push_back({4, c, 1});
    for (const Case& c : cases) {
        selectTarget(c.slot);
        setInt(param::Instrument, c.category, CategoryLabels);
        EXPECT_EQ(choice(param::CanAssign, 2), c.expected) << "slot " << c.slot << " category " << c.category;
    }
}

TEST_F(PadEditor, NextAndPreviousWrapInsideTheGroup) {
    selectSource(0, CategoryKick, 11);  // faction 0 has 12 kicks
    // 12 is the size of the group browsed here, whose last entry is index 11.
    ASSERT_EQ(plugin()->browserGroupSize(), 12);
    host.clearCalls();
    // From the last entry (11), Next wraps to 0. Previous then wraps from 0 back to 11.
    press(param::NextSound);
    EXPECT_EQ(choice(param::Sound, SoundLabels), 0);
    EXPECT_EQ(choice(param::NextSound, 2), 0) << "momentary";
    EXPECT_FALSE(callsOf(vst2::audioMasterAutomate, param::Sound).empty());
    press(param::PreviousSound);
    EXPECT_EQ(choice(param::Sound, SoundLabels), 11);
    EXPECT_EQ(choice(param::PreviousSound, 2), 0);
    press(param::PreviousSound);
    EXPECT_EQ(choice(param::Sound, SoundLabels), 10);
    // The display follows the position.
    const SoundRef s = plugin()->sourceSelection();
    EXPECT_EQ(soundNumber(param::SourceInfo), s.kitDesign * 16 + s.pad + 1);
    // SoundRefs entries encode kitDesign * 16 + pad and are indexed from the group's start in
    // FactionCategoryStart.
    EXPECT_EQ(s.kitDesign * 16 + s.pad, SoundRefs[FactionCategoryStart[0][CategoryKick] + 10]);
}

TEST_F(PadEditor, PositionStaysInsideTheGroup) {
    selectSource(0, CategoryToms, 10);
    ASSERT_EQ(choice(param::Sound, SoundLabels), 10);
    // Changing the instrument moves the position back to 0.
    setInt(param::Instrument, CategorySnare, CategoryLabels);  // 6 sounds
    EXPECT_EQ(choice(param::Sound, SoundLabels), 0);
    setInt(param::Sound, 10, SoundLabels);
    // A position past the end of a 6-sound group lands on the last entry, 5.
    EXPECT_EQ(choice(param::Sound, SoundLabels), 5);
    setInt(param::SourceFaction, 3, FactionLabels);
    // Changing the source faction also moves the position back to 0.
    EXPECT_EQ(choice(param::Sound, SoundLabels), 0);
}

// Choosing a target shows its sound in the browser: faction, category,
// hi-hat stroke, position, and the read-only source displays.
TEST_F(PadEditor, TargetSlotIsShownInTheBrowser) {
    for (int slot : {0, 2, 3, 9, 13, 16, 18, 19, 27}) {
        SCOPED_TRACE(slot);
        selectTarget(slot);
        int design = static_cast<int>(ProgramKitDesign[0]);
        int pad = slot;
        // Bank B slots show the paired sound's kit and pad instead of the program's own.
        if (slot >= 16) {
            design = PairedSounds[0][slot - 16].kitDesign;
            pad = PairedSounds[0][slot - 16].pad;
        }
        const int program = KitDesignProgram[design];
        const int category = PadCategory[program][pad];
        // Six programs per faction, so program / 6 is the faction.
        EXPECT_EQ(choice(param::SourceFaction, FactionLabels), program / 6);
        EXPECT_EQ(choice(param::Instrument, CategoryLabels), category);
        EXPECT_EQ(choice(param::HatPart, 2), pad == 3 ? 1 : 0);
        const int k = choice(param::Sound, SoundLabels);
        const uint16_t listed = SoundRefs[FactionCategoryStart[program / 6][category] + k];
        EXPECT_EQ(listed >> 4, design);
        // An open hi-hat (pad 3) is listed through its closed entry (pad 2) in the hats group.
        EXPECT_EQ(static_cast<int>(listed & 15), pad == 3 && category == CategoryHats ? 2 : pad);
        EXPECT_EQ(soundNumber(param::SourceInfo), design * 16 + pad + 1);
        // The paired display carries a sound number only for hi-hats and is 0 otherwise.
        EXPECT_EQ(soundNumber(param::PairedSound), category == CategoryHats ? design * 16 + pad + 1 : 0);
        EXPECT_EQ(choice(param::CanAssign, 2), 1);
    }
}

TEST_F(PadEditor, EditorWaitsForAPlayedPadOnlyWhileAsked) {
    press(param::PickPad);
    EXPECT_EQ(choice(param::PickPad, 2), 0);
    EXPECT_EQ(choice(param::WaitingPad, 2), 0) << "pickPad waits only while the editor is on";
    press(param::Terminal);
    // Once Terminal is pressed after the pick request, the editor waits for a played pad.
    EXPECT_EQ(choice(param::WaitingPad, 2), 1);
    selectTarget(5);
    // Choosing a target by hand ends the wait.
    EXPECT_EQ(choice(param::WaitingPad, 2), 0);
    press(param::PickPad);
    EXPECT_EQ(choice(param::WaitingPad, 2), 1);
    setInt(param::NoteMap, 1, 2);
    EXPECT_EQ(choice(param::WaitingPad, 2), 1) << "the note map does not stop the wait";
    setInt(param::HatPart, 1, 2);
    // Changing the hi-hat stroke does end the wait, unlike the note map.
    EXPECT_EQ(choice(param::WaitingPad, 2), 0);
    press(param::PickPad);
    host.setParameter(param::Terminal, 0.0f);
    EXPECT_EQ(choice(param::WaitingPad, 2), 0);
}

// A slot's level is applied in the engine: -6 dB gives half the amplitude,
// on that slot only, and the editor shows the level of the chosen slot.
TEST_F(PadEditor, PadLevelScalesItsSlotOnly) {
    host.setParameter(param::Drive, 0.0f);  // keep the kit bus linear
    const Stereo clap = playNote(40);
    const Stereo tom = playNote(41);
    selectTarget(4);
    setPadLevel(-6.0f);
    const Stereo quieter = playNote(40);
    // -6 dB should scale the amplitude by 10^(-6/20) ≈ 0.501 in both RMS and peak.
    EXPECT_NEAR(rms(quieter) / rms(clap), std::pow(10.0, -6.0 / 20.0), 0.005);
    EXPECT_NEAR(peak(quieter) / peak(clap), std::pow(10.0, -6.0 / 20.0), 0.01);
    // Note 41 renders unchanged, so only the chosen slot's sound got the new level.
    EXPECT_TRUE(sameAudio(playNote(41), tom));

    selectTarget(5);
    // Each slot keeps its own level, and the editor shows the one of the selected target.
    EXPECT_NEAR(padLevel(), 0.0f, 1e-4f);
    selectTarget(4);
    EXPECT_NEAR(padLevel(), -6.0f, 1e-4f);
}

TEST_F(PadEditor, AssignHatsToA04WritesBothHiHatSlots) {
    selectTarget(3);
    selectSource(2, CategoryHats, 1, 0);  // a closed hi-hat, given to the open slot
    const SoundRef s = plugin()->sourceSelection();
    ASSERT_EQ(s.pad, 2);
    const int design = s.kitDesign;
    const int program = KitDesignProgram[design];
    const std::vector<int> before = mapNames(0);
    host.clearCalls();
    press(param::Assign);
    EXPECT_EQ(choice(param::Assign, 2), 0) << "momentary";
    EXPECT_FALSE(callsOf(vst2::audioMasterAutomate, param::TargetPad).empty());
    const std::vector<int> after = mapNames(0);
    for (int i = 0; i < 16; ++i) {
        // Slot 2 (A03) gets the closed pad 2 and slot 3 (A04) the open pad 3 of the same design,
        // as sound numbers design*16 + pad + 1. All other slots stay as they were.
        const int expected =
            i == 2 ? design * 16 + 3 : (i == 3 ? design * 16 + 4 : before[static_cast<std::size_t>(i)]);
        EXPECT_EQ(after[static_cast<std::size_t>(i)], expected) << i;
    }
    KestruneTessaly* p = plugin();
    const uint64_t closed = p->padMap[2].soundAndGain.load();
    const uint64_t open = p->padMap[3].soundAndGain.load();
    EXPECT_EQ(sourceCodeOfWord(closed), sourceCodeOf(design, 2));
    EXPECT_EQ(sourceCodeOfWord(open), sourceCodeOf(design, 3));
    EXPECT_EQ(gainOfWord(closed), gainOfWord(open));
    // Both hi-hat slots share one gain, computed by levelRatio for target program 0, slot 3 and
    // this source.
    EXPECT_EQ(gainOfWord(closed), static_cast<float>(levelRatio(0, 3, s)));

    // Notes 38 and 39 now play the source kit's hi-hats, at the slot's gain.
    const Stereo assignedClosed = playNote(38);
    const Stereo assignedOpen = playNote(39);
    // The assigned hats are rendered first, because selecting a program clears the map (see
    // ProgramChangeClearsTheMap).
    selectProgram(0);
    const Stereo ownClosed = playNote(38);
    const Stereo ownOpen = playNote(39);
    selectProgram(program);
    const Stereo sourceClosed = playNote(38);
    const Stereo sourceOpen = playNote(39);
    const double gain = gainOfWord(closed);
    // For each stroke, the spectrum must lie close to the source kit's sound and at least three
    // times nearer to it than to program 0's own sound. The RMS ratio must equal the slot gain
    // within 1%.
    for (const auto& [assigned, source, own] :
         {std::tuple<const Stereo&, const Stereo&, const Stereo&>{assignedClosed, sourceClosed, ownClosed},
          std::tuple<const Stereo&, const Stereo&, const Stereo&>{assignedOpen, sourceOpen, ownOpen}}) {
        const std::vector<double> a = audiotest::bandPrint(assigned.left, 8192);
        const double toSource = audiotest::printDistance(a, audiotest::bandPrint(source.left, 8192));
        const double toOwn = audiotest::printDistance(a, audiotest::bandPrint(own.left, 8192));
        EXPECT_LT(toSource, 0.01);
        EXPECT_LT(toSource * 3.0, toOwn);
        EXPECT_NEAR(rms(assigned) / rms(source), gain, 0.01 * gain);
    }
}

TEST_F(PadEditor, AssignRefusedByTheSlotRuleWritesNothing) {
    selectTarget(0);
    selectSource(1, CategorySnare, 0);
    ASSERT_EQ(choice(param::CanAssign, 2), 0);
    const uint32_t version = plugin()->padMapVersion.load();
    const std::vector<int> before = mapNames(0);
    host.clearCalls();
    press(param::Assign);
    // A refused assign leaves the map version, the names and the host untouched.
    EXPECT_EQ(plugin()->padMapVersion.load(), version);
    EXPECT_EQ(mapNames(0), before);
    EXPECT_TRUE(callsOf(vst2::audioMasterAutomate, param::TargetPad).empty());
}

TEST_F(PadEditor, RestoreReturnsTheHiHatPairOrOneSlot) {
    // Hats on A03/A04, two sounds on B05 and B06.
    selectTarget(2);
    selectSource(4, CategoryHats, 0);
    press(param::Assign);
    for (int slot : {20, 21}) {
        selectTarget(slot);
        // Slots 20 and 21 get percussion entries 2 and 3 of faction 5.
        selectSource(5, CategoryPercussion, slot - 18);
        press(param::Assign);
    }
    std::vector<int> a = mapNames(0);
    std::vector<int> b = mapNames(1);
    ASSERT_NE(a[2], defaultSoundNumber(0, 2));
    ASSERT_NE(a[3], defaultSoundNumber(0, 3));
    ASSERT_NE(b[4], defaultSoundNumber(0, 20));
    ASSERT_NE(b[5], defaultSoundNumber(0, 21));

    selectTarget(2);
    host.clearCalls();
    // Restore on A03 also resets A04, because the two hi-hat slots go together.
    press(param::Restore);
    EXPECT_EQ(choice(param::Restore, 2), 0);
    EXPECT_FALSE(callsOf(vst2::audioMasterAutomate, param::TargetPad).empty());
    a = mapNames(0);
    EXPECT_EQ(a[2], defaultSoundNumber(0, 2));
    EXPECT_EQ(a[3], defaultSoundNumber(0, 3));
    // The editor shows the restored sound.
    EXPECT_EQ(soundNumber(param::SourceInfo), defaultSoundNumber(0, 2));

    selectTarget(20);
    press(param::Restore);
    b = mapNames(1);
    EXPECT_EQ(b[4], defaultSoundNumber(0, 20));
    // Restoring B05 leaves B06 assigned, since only the hi-hat pair is restored together.
    EXPECT_NE(b[5], defaultSoundNumber(0, 21));
    EXPECT_TRUE(sameAudio(playNote(56), [&] {
        selectProgram(0);
        return playNote(56);
    }()));
}

// An audition plays at the next block, at the level of the target slot.
TEST_F(PadEditor, AuditionPlaysAtTheNextBlock) {
    host.setParameter(param::Drive, 0.0f);
    selectTarget(6);
    selectSource(7, CategoryToms, 3);
    // Starting from a fresh engine, the first block must be silent before the request.
    freshEngine();
    block(Block);
    EXPECT_EQ(peak(left), 0.0f);
    press(param::Audition);
    EXPECT_EQ(choice(param::Audition, 2), 0) << "momentary";
    const Stereo full = render(9600);
    // The sound must start within the first block after the press.
    EXPECT_GT(peak(full.left, 0, Block), 0.01f);

    setPadLevel(-6.0f);
    freshEngine();
    block(Block);
    press(param::Audition);
    const Stereo half = render(9600);
    // The audition follows the target slot's level: -6 dB gives about half the RMS.
    EXPECT_NEAR(rms(half) / rms(full), std::pow(10.0, -6.0 / 20.0), 0.01);

    // One request plays once.
    freshEngine();
    // After a fresh engine with no new press the output stays silent, so the one request was used
    // up.
    EXPECT_EQ(peak(render(Block)), 0.0f);
}

// A program change clears every assignment and level and a pending
// audition; setting the current program again changes nothing.
TEST_F(PadEditor, ProgramChangeClearsTheMap) {
    selectTarget(4);
    selectSource(6, CategorySnare, 2);
    press(param::Assign);
    setPadLevel(-12.0f);
    const int assigned = mapNames(0)[4];
    ASSERT_NE(assigned, defaultSoundNumber(0, 4));

    // The same faction again: nothing changes, the audition stays pending.
    press(param::Audition);
    // Faction 0 keeps the current program 0, so nothing is cleared and the audition stays pending.
    setInt(param::Faction, 0, FactionLabels);
    EXPECT_EQ(mapNames(0)[4], assigned);
    EXPECT_NE(plugin()->auditionRequest.load(), 0u);
    block(Block);
    EXPECT_GT(peak(left), 0.0f);

    freshEngine();
    block(Block);
    press(param::Audition);
    // Faction 3 with slot 0 is program 18. The change drops the pending audition request.
    setInt(param::Faction, 3, FactionLabels);
    EXPECT_EQ(plugin()->auditionRequest.load(), 0u);
    freshEngine();
    block(Block);
    EXPECT_EQ(peak(left), 0.0f) << "no audition after the change";
    const std::vector<int> a = mapNames(0);
    const std::vector<int> b = mapNames(1);
    for (int i = 0; i < 16; ++i) {
        // Both banks are back on program 18's defaults.
        EXPECT_EQ(a[static_cast<std::size_t>(i)], defaultSoundNumber(18, i)) << i;
        EXPECT_EQ(b[static_cast<std::size_t>(i)], defaultSoundNumber(18, 16 + i)) << i;
    }
    for (int slot = 0; slot < PadSlotCount; ++slot) {
        EXPECT_EQ(plugin()->padMap[slot].levelDb.load(), 0.0f) << slot;
    }
    EXPECT_NEAR(padLevel(), 0.0f, 1e-4f);

    // The slot plays the new program's own sound.
    const Stereo now = playNote(40);
    selectProgram(18);
    EXPECT_TRUE(sameAudio(now, playNote(40)));
}

}  // namespace
