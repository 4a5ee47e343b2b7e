// The instrument block of the saved state, through effGetChunk and
// effSetChunk of the real plug-in.
#include <cmath>
#include <limits>

#include "instrument/kestrune_tessaly.h"
#include "tests/instrument/state_support.h"

namespace {

using kstate::Block;
using kstate::BlockSize;

// Converts a level in dB into the value PadLevel reads back, over the -24 to 6 dB span; the
// invalid cases below refuse levels outside that span.
float padLevelCell(float db) {
    return ktest::rangeValue(db, -24.0f, 6.0f);
}

// Each test starts from an opened plug-in. extra() and chunkWith() read and rebuild the chunk the
// plug-in saves at that moment, so a test can change only the block and leave every record as the
// plug-in wrote it.
class StateBlockTest : public ktest::InstrumentTest {
  protected:
    void SetUp() override {
        ktest::InstrumentTest::SetUp();
        host.open();
    }
    std::vector<uint8_t> extra() { return kstate::extraOf(host.getChunk()); }
    // The current chunk with another block (or none) at its end.
    std::vector<uint8_t> chunkWith(const std::vector<uint8_t>& block) {
        return kstate::withExtra(host.getChunk(), block);
    }
    // The index among count options that the choice parameter at index shows at this moment.
    int choice(vst2::int32 index, int count) { return ktest::choiceIndex(host.parameter(index), count); }

    // A block with something in every field: banks, seed, sounds, levels.
    static Block busyBlock() {
        Block b;
        // Masking with 0x7F keeps each bank byte below 128, the range that comes back unchanged
        // from a load; for i = 4, 148 & 0x7F gives 20.
        for (int i = 0; i < 32; ++i) b.banks[i] = static_cast<uint8_t>((i * 37) & 0x7F);
        b.seed = 777;
        // Slot 5 holds design 3, pad 9 at -6 dB. The others sit on edges the checks accept: slot 0
        // at the top level of 6 dB, slot 20 empty (-2) in bank B, slot 31 at the lowest gain of
        // 0.1 and the lowest level of -24 dB, and slot 17 at gain 8, below the refused 9.
        b.entries[5] = {3, 9, 0, 1.25f, -6.0f};
        b.entries[0] = {0, 0, 0, 1.0f, 6.0f};
        b.entries[20] = {-2, 0, 0, 1.0f, 0.0f};
        b.entries[31] = {0, 15, 0, 0.1f, -24.0f};
        b.entries[17] = {-1, 0, 0, 8.0f, -3.5f};
        return b;
    }
};

TEST_F(StateBlockTest, FreshPlugInWritesTheDefaultBlock) {
    const std::vector<uint8_t> chunk = host.getChunk();
    const std::vector<uint8_t> block = kstate::extraOf(chunk);
    // The block holds the version byte, 32 bank bytes from offset 1, the seed at offset 33 and 32
    // entries of 12 bytes from offset 37: 1 + 32 + 4 + 384 = 421.
    ASSERT_EQ(block.size(), BlockSize);
    // The block is the chunk's last 421 bytes, after its length.
    EXPECT_EQ(kstate::wordAt(chunk, chunk.size() - BlockSize - 4), BlockSize);
    EXPECT_EQ(block[0], 3);
    for (int i = 1; i <= 32; ++i) EXPECT_EQ(block[static_cast<std::size_t>(i)], 0) << "bank byte " << i;
    const uint32_t seed = kstate::seedOf(block);
    // A fresh plug-in picks a nonzero seed, and the gallery tiles it shows are exactly the deal
    // that dealGallery makes from that seed.
    EXPECT_NE(seed, 0u);
    int32_t order[GalleryTileCount];
    dealGallery(seed, order);
    EXPECT_EQ(kstate::tiles(host), std::vector<int>(order, order + GalleryTileCount));

    // An unused entry, little-endian: design -1 as FF FF, pad and reserved 0, gain 1.0f as 00 00
    // 80 3F, and level 0.
    const uint8_t defaultEntry[12] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00};
    for (std::size_t s = 0; s < 32; ++s)
        EXPECT_EQ(std::memcmp(block.data() + 37 + 12 * s, defaultEntry, 12), 0) << "slot " << s;
}

TEST_F(StateBlockTest, BlockRoundTripsExactly) {
    const Block b = busyBlock();
    std::vector<uint8_t> chunk = chunkWith(b.bytes());
    // Making slot 5 the target pad lets PadLevel show the level restored for that slot.
    chunk = kstate::withRecord(chunk, "targetPad", 5.0f, 5.0f / 31.0f);
    ASSERT_EQ(host.setChunk(chunk), 1);

    EXPECT_EQ(extra(), b.bytes());
    EXPECT_EQ(kstate::tiles(host), [] {
        int32_t order[GalleryTileCount];
        dealGallery(777, order);
        return std::vector<int>(order, order + GalleryTileCount);
    }());
    // The target slot's restored level, and the slot's sound number 3 * 16 + 9 + 1.
    EXPECT_FLOAT_EQ(host.parameter(param::PadLevel), padLevelCell(-6.0f));
    EXPECT_FLOAT_EQ(host.parameter(param::MapName1 + 5), 58.0f / 3264.0f);

    // A second round trip through the plug-in's own chunk changes nothing.
    const std::vector<uint8_t> saved = host.getChunk();
    ASSERT_EQ(host.setChunk(saved), 1);
    EXPECT_EQ(host.getChunk(), saved);
}

TEST_F(StateBlockTest, InvalidVersion3BlockChangesNothing) {
    // A known good state comes first, and every case below must leave this block and its gallery
    // untouched.
    ASSERT_EQ(host.setChunk(chunkWith(busyBlock().bytes())), 1);
    const std::vector<uint8_t> before = extra();
    const std::vector<int> tilesBefore = kstate::tiles(host);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int slot;
        kstate::Entry entry;
    };
    // Each case breaks one rule in one slot: gain from 0.1 up to 8, a finite level from -24 to 6
    // dB, the empty marker -2 only in bank B, no design below -1, none at 204 or above, none that
    // belongs to no program, pads below 16, and a zero reserved byte.
    const Case cases[] = {
        {"gain 9 in slot 7", 7, {-1, 0, 0, 9.0f, 0.0f}}, {"gain below 0.1", 7, {-1, 0, 0, 0.099f, 0.0f}},
        {"gain NaN", 7, {-1, 0, 0, nan, 0.0f}},          {"level -30 in slot 0", 0, {-1, 0, 0, 1.0f, -30.0f}},
        {"level above 6", 0, {-1, 0, 0, 1.0f, 6.5f}},    {"level infinite", 0, {-1, 0, 0, 1.0f, inf}},
        {"empty in bank A", 3, {-2, 0, 0, 1.0f, 0.0f}},  {"design -3", 20, {-3, 0, 0, 1.0f, 0.0f}},
        {"design 204", 9, {204, 0, 0, 1.0f, 0.0f}},      {"design of no program", 9, {1, 0, 0, 1.0f, 0.0f}},
        {"pad 16", 9, {3, 16, 0, 1.0f, 0.0f}},           {"reserved byte", 9, {3, 9, 1, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Block b;  // other banks and seed: none of them may land either
        for (uint8_t& bank : b.banks) bank = 0x11;
        b.seed = 12345;
        b.entries[c.slot] = c.entry;
        // setChunk still answers 1; the refusal covers the block as a whole and never only the bad
        // slot.
        EXPECT_EQ(host.setChunk(chunkWith(b.bytes())), 1) << c.what;
        EXPECT_EQ(extra(), before) << c.what;
        EXPECT_EQ(kstate::tiles(host), tilesBefore) << c.what;
    }
}

TEST_F(StateBlockTest, BlocksOfAnotherSizeOrVersionAreIgnored) {
    ASSERT_EQ(host.setChunk(chunkWith(busyBlock().bytes())), 1);
    const std::vector<uint8_t> before = extra();

    // Each variant pairs a size with the wrong version or none: 421 bytes marked 2, 37 bytes
    // (version 2 size) marked 3, 33 bytes (version 1 size) marked 2, then 420 and 422 bytes. None
    // of these is taken.
    Block other;
    other.seed = 12345;
    for (uint8_t& bank : other.banks) bank = 0x22;
    std::vector<uint8_t> v3 = other.bytes();
    std::vector<uint8_t> wrongVersion = v3;
    wrongVersion[0] = 2;
    std::vector<uint8_t> v2As3(v3.begin(), v3.begin() + 37);
    v2As3[0] = 3;
    std::vector<uint8_t> v1As2(v3.begin(), v3.begin() + 33);
    v1As2[0] = 2;
    std::vector<uint8_t> shorter(v3.begin(), v3.end() - 1);
    std::vector<uint8_t> longer = v3;
    longer.push_back(0);
    for (const auto& block : {wrongVersion, v2As3, v1As2, shorter, longer}) {
        EXPECT_EQ(host.setChunk(chunkWith(block)), 1);
        EXPECT_EQ(extra(), before) << "block of " << block.size() << " bytes starting with " << int(block[0]);
    }
}

TEST_F(StateBlockTest, EmptySlotInBankB) {
    Block b;
    b.entries[20] = {-2, 0, 0, 1.0f, 0.0f};
    ASSERT_EQ(host.setChunk(chunkWith(b.bytes())), 1);
    const std::vector<uint8_t> block = extra();
    // The empty marker -2 is written back as the little-endian int16 FE FF.
    EXPECT_EQ(block[37 + 12 * 20], 0xFE);
    EXPECT_EQ(block[37 + 12 * 20 + 1], 0xFF);
    // Switching the map view to bank B makes MapName1 + 4 show slot 20, B05.
    host.setParameter(param::MapBank, 1.0f);
    EXPECT_FLOAT_EQ(host.parameter(param::MapName1 + 4), 0.0f) << "B05 shows no sound";
}

TEST_F(StateBlockTest, BankBytesLoseTheirTopBit) {
    Block b;
    // Only the low seven bits of each bank byte are kept, so 0x81 reads back as 1 and 0xFF as
    // 0x7F.
    b.banks[0] = 0x81;
    b.banks[1] = 0x05;
    b.banks[30] = 0xFF;
    b.banks[31] = 0xFF;
    ASSERT_EQ(host.setChunk(chunkWith(b.bytes())), 1);
    const std::vector<uint8_t> block = extra();
    // channelBank[0] = 1 * 128 + 5 = 133, written back as 1, 5.
    EXPECT_EQ(block[1], 1);
    EXPECT_EQ(block[2], 5);
    EXPECT_EQ(block[31], 0x7F);
    EXPECT_EQ(block[32], 0x7F);
}

TEST_F(StateBlockTest, OlderBlocksRestoreBanksAndDefaults) {
    const Block busy = busyBlock();
    for (const bool withSeed : {false, true}) {
        SCOPED_TRACE(withSeed ? "version 2, seed 12345" : "version 1");
        // The busy block sets a known seed, gallery and map before each older block is loaded over
        // it.
        ASSERT_EQ(host.setChunk(chunkWith(busy.bytes())), 1);
        const uint32_t seedBefore = kstate::seedOf(extra());
        const std::vector<int> tilesBefore = kstate::tiles(host);

        // A version 1 block is the version byte and 32 bank bytes; for version 2, put appends the
        // seed to make 37 bytes.
        std::vector<uint8_t> old(32 + 1);
        old[0] = withSeed ? 2 : 1;
        for (int i = 0; i < 32; ++i) old[static_cast<std::size_t>(1 + i)] = static_cast<uint8_t>(0x40 + i);
        if (withSeed) Block::put<uint32_t>(old, 12345);
        std::vector<uint8_t> chunk = chunkWith(old);
        // These records are set away from what an older block loads, so the checks below show the
        // load resetting them: the note map back to 1, and terminal and target pad back to 0.
        chunk = kstate::withRecord(chunk, "terminal", 1.0f, 1.0f);
        chunk = kstate::withRecord(chunk, "targetPad", 7.0f, 7.0f / 31.0f);
        chunk = kstate::withRecord(chunk, "noteMap", 0.0f, 0.0f);
        // Clearing the call log lets only the automation calls of this load be counted.
        host.clearCalls();
        ASSERT_EQ(host.setChunk(chunk), 1);

        const std::vector<uint8_t> block = extra();
        ASSERT_EQ(block.size(), BlockSize);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(block[static_cast<std::size_t>(1 + i)], 0x40 + i);
        const std::vector<uint8_t> defaults = Block{}.bytes();
        // Every entry from offset 37 matches a default Block, so the busy slots are gone.
        EXPECT_TRUE(std::equal(block.begin() + 37, block.end(), defaults.begin() + 37)) << "every slot back to default";
        EXPECT_EQ(choice(param::NoteMap, 2), 1) << "Legacy A mirrors";
        EXPECT_EQ(choice(param::Terminal, 2), 0);
        EXPECT_EQ(choice(param::TargetPad, 32), 0);
        EXPECT_FLOAT_EQ(host.parameter(param::PadLevel), padLevelCell(0.0f));

        std::size_t tileAnnouncements = 0;
        // Counts automation calls for the 20 tile parameters, indices 11 to 30.
        for (const kthost::HostCall& c : kstate::callsOf(host, vst2::audioMasterAutomate))
            if (c.index >= kstate::FirstTile && c.index < kstate::FirstTile + kstate::Tiles) ++tileAnnouncements;
        // A version 2 seed deals the gallery again and announces each of the 20 tiles to the host;
        // version 1 keeps the old seed and tiles and announces none.
        if (withSeed) {
            EXPECT_EQ(kstate::seedOf(block), 12345u);
            EXPECT_EQ(kstate::tiles(host), std::vector<int>(kstate::DealSeed12345, kstate::DealSeed12345 + 20));
            EXPECT_EQ(tileAnnouncements, 20u);
        } else {
            EXPECT_EQ(kstate::seedOf(block), seedBefore);
            EXPECT_EQ(kstate::tiles(host), tilesBefore);
            EXPECT_EQ(tileAnnouncements, 0u);
        }
    }
}

TEST_F(StateBlockTest, Version2BlockWithSeedZeroKeepsTheGallery) {
    ASSERT_EQ(host.setChunk(chunkWith(busyBlock().bytes())), 1);
    const std::vector<int> tilesBefore = kstate::tiles(host);
    // Banks and seed are all zero. A seed of 0 leaves the earlier seed 777 and its gallery in
    // place, while the note map still turns to 1.
    std::vector<uint8_t> old(37, 0);
    old[0] = 2;
    ASSERT_EQ(host.setChunk(chunkWith(old)), 1);
    EXPECT_EQ(kstate::seedOf(extra()), 777u);
    EXPECT_EQ(kstate::tiles(host), tilesBefore);
    EXPECT_EQ(choice(param::NoteMap, 2), 1);
}

TEST_F(StateBlockTest, EveryLoadEndsWithMomentariesOffAndDisplaysRefreshed) {
    // Parameters that must read 0 after any load, whatever the chunk held for them.
    const vst2::int32 momentary[] = {param::Audition,      param::Assign,     param::Restore,
                                     param::PreviousSound, param::NextSound,  param::LoadPhoneKit,
                                     param::PickPad,       param::WaitingPad, param::PhoneKitAvailable};
    // The record ids of the same parameters, in the same order. Each is set to 1 in the saved
    // chunk, so a load that restored any of them would fail the checks.
    const char* ids[] = {"audition",     "assign",  "restore",    "previousSound",    "nextSound",
                         "loadPhoneKit", "pickPad", "waitingPad", "phoneKitAvailable"};
    Block b = busyBlock();
    std::vector<uint8_t> full = chunkWith(b.bytes());
    for (const char* id : ids) full = kstate::withRecord(full, id, 1.0f, 1.0f);
    // A01 takes only kicks: with "Snare" chosen it cannot be assigned.
    full = kstate::withRecord(full, "instrument", 1.0f, 1.0f / 8.0f);
    full = kstate::withRecord(full, "canAssign", 1.0f, 1.0f);

    // Whole, without a block, and cut short (which readState refuses).
    std::vector<uint8_t> noBlock = kstate::withExtra(full, {});
    std::vector<uint8_t> cut(full.begin(), full.begin() + 200);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* chunk;
        vst2::intptr answer;
    };
    // setChunk is expected to answer 1 for both whole chunks and 0 for the 200-byte cut.
    const Case cases[] = {{"whole chunk", &full, 1}, {"no block", &noBlock, 1}, {"cut chunk", &cut, 0}};
    for (const Case& c : cases) {
        // The cut chunk ends before the instrument's record: keep "Snare".
        host.setParameter(param::Instrument, 1.0f / 8.0f);
        host.clearCalls();
        EXPECT_EQ(host.setChunk(*c.chunk), c.answer) << c.what;
        for (const vst2::int32 index : momentary) EXPECT_EQ(host.parameter(index), 0.0f) << c.what << " " << index;
        EXPECT_EQ(host.parameter(param::CanAssign), 0.0f) << c.what;
        // A01's level is the 6 dB from busyBlock's slot 0, which all three loads keep.
        EXPECT_FLOAT_EQ(host.parameter(param::PadLevel), padLevelCell(6.0f)) << c.what << ": A01's level";
        const std::vector<kthost::HostCall> calls = host.calls();
        ASSERT_FALSE(calls.empty()) << c.what;
        // Each load, the refused one included, ends with a display update as its last host call.
        EXPECT_EQ(calls.back().opcode, vst2::audioMasterUpdateDisplay) << c.what;

        // restoring is over: the editor reacts again.
        host.setParameter(param::Terminal, 1.0f);
        EXPECT_EQ(host.parameter(param::WaitingPad), 1.0f) << c.what;
        host.setParameter(param::Terminal, 0.0f);
    }
}

// A state for another program whose block does not apply must not leave the
// map claimed by the old program: it is reset for the new one, and later
// edits reach the engine.
class StateProgramTest : public StateBlockTest {
  protected:
    // Peak of A01 (note 36) played on a fresh block run.
    float kickPeak() {
        // All notes off (controller 123) and a first block let any earlier hit die away before
        // note 36 is struck at velocity 127.
        host.sendEvents({ktest::midi(0, 0xB0, 123, 0)});
        block(256);
        host.sendEvents({ktest::midi(0, 0x90, 36, 127)});
        float peak = 0.0f;
        // Takes the peak of the left channel over eight blocks of 512 frames after the hit.
        for (int i = 0; i < 8; ++i) {
            block(512);
            for (float x : left) peak = std::max(peak, std::fabs(x));
        }
        return peak;
    }
};

TEST_F(StateProgramTest, BlocklessStateOfAnotherProgramResetsTheMap) {
    start();
    Block b;
    b.entries[5] = {3, 9, 0, 1.25f, -6.0f};
    // Slot 0 at -12 dB must read 0 dB once the map is reset.
    b.entries[0].level = -12.0f;
    ASSERT_EQ(host.setChunk(chunkWith(b.bytes())), 1);
    const std::vector<uint8_t> program0 = host.getChunk();

    Block bad = b;
    bad.entries[7].gain = 9.0f;
    // The same chunk with a different faction record, standing for a state of another program.
    const std::vector<uint8_t> program6 = kstate::withRecord(program0, "faction", 1.0f, 1.0f / 19.0f);
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    const Case cases[] = {
        {"no block", {}}, {"invalid block", bad.bytes()}, {"wrong size", std::vector<uint8_t>(20, 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts back on program0 with its map restored, so the reset is seen to replace
        // a claimed map.
        ASSERT_EQ(host.setChunk(program0), 1);
        ASSERT_EQ(extra(), b.bytes());
        ASSERT_EQ(host.setChunk(kstate::withExtra(program6, c.block)), 1);
        const std::vector<uint8_t> now = extra();
        const std::vector<uint8_t> defaults = Block{}.bytes();
        EXPECT_TRUE(std::equal(now.begin() + 37, now.end(), defaults.begin() + 37));
        EXPECT_FLOAT_EQ(host.parameter(param::PadLevel), padLevelCell(0.0f));
    }

    // An edit after the load reaches the engine: A01 at -24 dB plays far
    // quieter (the kit bus drive keeps the ratio from being exactly 1/16).
    const float full = kickPeak();
    ASSERT_GT(full, 0.01f);
    // Targets A01 and drops it to -24 dB through the parameters, not through a state.
    host.setParameter(param::TargetPad, 0.0f);
    host.setParameter(param::PadLevel, padLevelCell(-24.0f));
    const float quiet = kickPeak();
    EXPECT_GT(quiet, 0.0f);
    EXPECT_LT(quiet / full, 0.25f);
}

TEST_F(StateProgramTest, BlocklessStateOfTheSameProgramKeepsTheMap) {
    start();
    Block b;
    b.entries[5] = {3, 9, 0, 1.25f, -6.0f};
    ASSERT_EQ(host.setChunk(chunkWith(b.bytes())), 1);
    // The records are the plug-in's own, so the program is the same, and the empty block leaves
    // the one set just before exactly as it was.
    ASSERT_EQ(host.setChunk(chunkWith({})), 1);
    EXPECT_EQ(extra(), b.bytes());
}

}  // namespace
