// The pad map's pure parts: the packed entry word, the level-compensation
// ratio and the assignment rule, over the whole factory library; and the
// writer protocol and slot names seen through the real plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio_support.h"
#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

using audiotest::AudioTest;
using audiotest::Block;

// Every factory sound, in program and pad order.
std::vector<SoundRef> everySound() {
    std::vector<SoundRef> out;
    for (int p = 0; p < ProgramCount; ++p) {
        for (int pad = 0; pad < PadsPerKit; ++pad) out.push_back({static_cast<int32_t>(ProgramKitDesign[p]), pad});
    }
    return out;
}

bool hasFiveDecimals(double x) {
    const double scaled = x * 100000.0;
    return std::fabs(scaled - std::round(scaled)) < 1e-6;
}

TEST(PadMapWord, PacksSourceCodeAndGainBits) {
    const struct {
        uint32_t code;
        float gain;
    } cases[] = {{16, 1.0f}, {0, 1.0f}, {32, 0.5f}, {3295, 2.0f}, {17 * 16 + 3, 1.25207f}, {0xFFFFFFFFu, -0.0f}};
    for (const auto& c : cases) {
        const uint64_t word = packSoundAndGain(c.code, c.gain);
        uint32_t bits;
        std::memcpy(&bits, &c.gain, sizeof bits);
        EXPECT_EQ(word, static_cast<uint64_t>(c.code) | (static_cast<uint64_t>(bits) << 32));
        EXPECT_EQ(sourceCodeOfWord(word), c.code);
        const float back = gainOfWord(word);
        EXPECT_EQ(std::memcmp(&back, &c.gain, sizeof back), 0);
    }
    EXPECT_EQ(designOfSourceCode(16), -1);
    EXPECT_EQ(designOfSourceCode(0), -2);
    EXPECT_EQ(designOfSourceCode(sourceCodeOf(203, 15)), 203);
    EXPECT_EQ(padOfSourceCode(sourceCodeOf(203, 15)), 15);
}

TEST(LevelRatio, EveryResultLiesIn0p5To2WithFiveDecimals) {
    const std::vector<SoundRef> sounds = everySound();
    for (int p = 0; p < ProgramCount; ++p) {
        const int32_t target = static_cast<int32_t>(ProgramKitDesign[p]);
        for (int slot = 0; slot < PadSlotCount; ++slot) {
            for (std::size_t i = static_cast<std::size_t>(p % 7); i < sounds.size(); i += 7) {
                const double r = levelRatio(target, slot, sounds[i]);
                ASSERT_GE(r, 0.5) << p << " " << slot << " " << i;
                ASSERT_LE(r, 2.0) << p << " " << slot << " " << i;
                ASSERT_TRUE(hasFiveDecimals(r)) << r;
            }
        }
    }
}

TEST(LevelRatio, ReferenceSoundsKeepTheirOwnLevel) {
    for (int p = 0; p < ProgramCount; ++p) {
        const int32_t design = static_cast<int32_t>(ProgramKitDesign[p]);
        for (int slot = 0; slot < 16; ++slot)
            EXPECT_EQ(levelRatio(design, slot, {design, slot}), 1.0) << p << " " << slot;
        // A bank-B default sound keeps the ratio it is listed with (when that
        // ratio lies inside the clamp, which every entry does).
        for (int i = 0; i < 16; ++i) {
            const PairedSound& r = PairedSounds[p][i];
            const double listed = std::round(static_cast<double>(r.levelRatio) * 100000.0) / 100000.0;
            EXPECT_NEAR(levelRatio(design, 16 + i, {r.kitDesign, r.pad}), listed, 1e-9) << p << " " << i;
        }
    }
    // The fixed first pairing of program 0.
    EXPECT_NEAR(levelRatio(0, 16, {3, 9}), 1.25207, 1e-9);
}

TEST(LevelRatio, InvalidInputsGiveOne) {
    const struct {
        int32_t target, slot;
        SoundRef sound;
    } cases[] = {
        {0, 4, {-1, -1}},                                                     // none
        {0, 4, {-1, 3}},  {0, 4, {2, -1}}, {0, 4, {204, 1}}, {0, 4, {1, 1}},  // design 1 is no program
        {0, 4, {2, 16}},  {1, 4, {2, 4}},  {204, 4, {2, 4}}, {-5, 4, {2, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(levelRatio(c.target, c.slot, c.sound), 1.0)
            << c.target << " " << c.slot << " " << c.sound.kitDesign << " " << c.sound.pad;
    }
    // A slot outside the map has no reference: the target kit's own sound on
    // the source's pad number is compared instead.
    for (int slot : {-1, 32, 40}) {
        double expected = SoundLevel[1][4] / SoundLevel[0][4];
        expected = std::round(std::min(2.0, std::max(0.5, expected)) * 100000.0) / 100000.0;
        EXPECT_EQ(levelRatio(0, slot, {2, 4}), expected) << slot;
    }
}

TEST(MakeAssignment, SlotRulesAndTheHiHatPair) {
    SlotAssignment w[2];
    // A hi-hat to either hi-hat slot writes both, closed and open, with one
    // gain, whichever of the two was selected.
    for (int slot : {2, 3, 18, 19}) {
        for (int pad : {2, 3}) {
            SCOPED_TRACE(testing::Message() << slot << " " << pad);
            ASSERT_EQ(makeAssignment(0, slot, {38, pad}, w), 2);
            const int closed = slot < 16 ? 2 : 18;
            EXPECT_EQ(w[0].slot, closed);
            EXPECT_EQ(w[1].slot, closed + 1);
            EXPECT_EQ(w[0].kitDesign, 38);
            EXPECT_EQ(w[1].kitDesign, 38);
            EXPECT_EQ(w[0].pad, 2);
            EXPECT_EQ(w[1].pad, 3);
            EXPECT_EQ(w[0].gainRatio, w[1].gainRatio);
            EXPECT_EQ(w[0].gainRatio, static_cast<float>(levelRatio(0, slot, {38, pad})));
        }
    }

    const struct {
        int32_t target, slot;
        SoundRef sound;
        int writes;
    } cases[] = {
        {0, 0, {38, 0}, 1},  {0, 8, {38, 8}, 1},   {0, 0, {38, 1}, 0},  {0, 8, {38, 4}, 0},   // kicks only
        {0, 2, {38, 1}, 0},  {0, 19, {38, 0}, 0},                                             // hats only
        {0, 16, {38, 1}, 1}, {0, 24, {38, 12}, 1}, {0, 4, {38, 2}, 1},  {0, 31, {38, 0}, 1},  // any
        {0, 4, {-1, -1}, 0}, {0, 4, {38, -1}, 0},  {0, 4, {38, 16}, 0}, {0, 4, {204, 1}, 0}, {0, 4, {1, 1}, 0},
        {1, 4, {38, 1}, 0},  {204, 4, {38, 1}, 0}, {0, 32, {38, 1}, 0}, {0, -1, {38, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.slot << " " << c.sound.kitDesign << "/" << c.sound.pad);
        w[0] = {-9, -9, -9, -9.0f};
        ASSERT_EQ(makeAssignment(c.target, c.slot, c.sound, w), c.writes);
        if (c.writes == 1) {
            EXPECT_EQ(w[0].slot, c.slot);
            EXPECT_EQ(w[0].kitDesign, c.sound.kitDesign);
            EXPECT_EQ(w[0].pad, c.sound.pad);
            EXPECT_EQ(w[0].gainRatio, static_cast<float>(levelRatio(c.target, c.slot, c.sound)));
        } else {
            EXPECT_EQ(w[0].slot, -9) << "a refused assignment writes nothing";
        }
    }
}

class PadMap : public AudioTest {};

// An assignment is one published write: the version goes up by one and no
// writer is left at work; a level change raises the version alone.
TEST_F(PadMap, WritersPublishWithOneVersionStep) {
    KestruneTessaly* p = plugin();
    selectTarget(4);
    selectSource(2, CategorySnare, 1);
    const uint32_t before = p->padMapVersion.load();
    press(param::Assign);
    EXPECT_EQ(p->padMapVersion.load(), before + 1);
    EXPECT_EQ(p->padMapWriters.load(), 0);

    host.clearCalls();
    host.setParameter(param::PadLevel, ktest::rangeValue(-3.0f, -24.0f, 6.0f));
    EXPECT_EQ(p->padMapVersion.load(), before + 2);
    EXPECT_EQ(p->padMapWriters.load(), 0);
    EXPECT_NEAR(p->padMap[4].levelDb.load(), -3.0f, 1e-4f);
    for (int slot = 0; slot < PadSlotCount; ++slot) {
        if (slot != 4) {
            EXPECT_EQ(p->padMap[slot].levelDb.load(), 0.0f) << slot;
        }
    }
    EXPECT_EQ(host.countCalls(vst2::audioMasterAutomate), 0u);
    EXPECT_EQ(host.countCalls(vst2::audioMasterUpdateDisplay), 0u);

    // The audio thread takes the new version at the next block.
    block(Block);
    EXPECT_EQ(p->appliedPadMapVersion, p->padMapVersion.load());
}

// A text entry of "nan" must never become a slot level: a saved map with a
// non-finite level would be refused as a whole when it is restored.
TEST_F(PadMap, NonFiniteLevelsAreIgnored) {
    KestruneTessaly* p = plugin();
    selectTarget(5);
    host.setParameter(param::PadLevel, ktest::rangeValue(-2.0f, -24.0f, 6.0f));
    const uint32_t version = p->padMapVersion.load();
    for (float bad : {NAN, INFINITY, -INFINITY}) p->parameterChanged(param::PadLevel, bad);
    EXPECT_EQ(host.setParameterText(param::PadLevel, "nan"), 0);
    EXPECT_NEAR(p->padMap[5].levelDb.load(), -2.0f, 1e-4f);
    EXPECT_EQ(p->padMapVersion.load(), version);

    // Out-of-range finite levels are clamped.
    p->parameterChanged(param::PadLevel, 40.0f);
    EXPECT_EQ(p->padMap[5].levelDb.load(), 6.0f);
    p->parameterChanged(param::PadLevel, -400.0f);
    EXPECT_EQ(p->padMap[5].levelDb.load(), -24.0f);

    const std::vector<std::uint8_t> chunk = host.getChunk();
    EXPECT_EQ(host.setChunk(chunk), 1);
}

TEST_F(PadMap, SoundNamesOfSlots) {
    // The current program's bank A and B defaults.
    EXPECT_EQ(keyName(-1, 36), std::string(SoundNames[0][0]));
    EXPECT_EQ(keyName(-1, 52), std::string(PairedSounds[0][0].name));
    EXPECT_EQ(keyName(7, 40), std::string(SoundNames[7][4]));
    EXPECT_EQ(keyName(7, 55), std::string(PairedSounds[7][3].name));

    // Reassign the current program's B01: its name follows, other programs'
    // B01 keep their paired sound.
    selectTarget(16);
    selectSource(3, CategoryToms, 2);
    const SoundRef chosen = plugin()->sourceSelection();
    ASSERT_GE(chosen.kitDesign, 0);
    press(param::Assign);
    EXPECT_EQ(keyName(-1, 52), std::string(SoundNames[KitDesignProgram[chosen.kitDesign]][chosen.pad]));
    EXPECT_EQ(keyName(0, 52), keyName(-1, 52));
    for (int p : {1, 50, 119}) EXPECT_EQ(keyName(p, 52), std::string(PairedSounds[p][0].name)) << p;

    vst2::intptr answer = 7;
    EXPECT_EQ(keyName(120, 36, &answer), "");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(keyName(0, 20, &answer), "");
    EXPECT_EQ(answer, 0);
}

// An empty slot only comes from a restored state: it is named "Empty",
// shows 0 and plays nothing.
TEST_F(PadMap, EmptySlotFromARestoredState) {
    std::vector<std::uint8_t> chunk = host.getChunk();
    ASSERT_GE(chunk.size(), InstrumentBlockSize);
    // The block closes the chunk; slot 17's record (i16 design, pad, 0, gain,
    // level) follows the version, the 16 bank pairs and the seed.
    const std::size_t record = chunk.size() - InstrumentBlockSize + 37 + 12 * 17;
    chunk[record] = 0xFE;
    chunk[record + 1] = 0xFF;
    chunk[record + 2] = 0;
    ASSERT_EQ(host.setChunk(chunk), 1);
    EXPECT_EQ(keyName(-1, 53), "Empty");
    EXPECT_EQ(keyName(1, 53), std::string(PairedSounds[1][1].name));
    setInt(param::MapBank, 1, 2);
    EXPECT_EQ(soundNumber(param::MapName1 + 1), 0);
    EXPECT_GT(soundNumber(param::MapName1), 0);
    EXPECT_EQ(audiotest::peak(playNote(53)), 0.0f);
    EXPECT_GT(audiotest::peak(playNote(52)), 0.01f);
}

}  // namespace
