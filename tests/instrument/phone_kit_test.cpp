// The phone kit file: its checks, the snapshot taken when the plug-in is
// created, and applying it through loadPhoneKit.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "instrument/kestrune_tessaly.h"
#include "instrument/phone_kit.h"
#include "tests/instrument/state_support.h"

namespace {

using kstate::Block;
using kstate::Record;

// Builds the block the kit tests share, and the one ValidKitAppliesValuesAndBlock expects back
// byte for byte. It uses seed 4242, which is nonzero because seed 0 is refused. Bank bytes run 0
// to 31, all below the refused 0x80. Slot 5 holds design 3, pad 9, gain 1.25 and level -6. Slot 20
// is empty (design -2), which is allowed only in bank B; slot 3 holding -2 is refused. A01 has
// level 3.
Block kitBlock() {
    Block b;
    b.seed = 4242;
    for (int i = 0; i < 32; ++i) b.banks[i] = static_cast<uint8_t>(i);
    b.entries[5] = {3, 9, 0, 1.25f, -6.0f};
    b.entries[20] = {-2, 0, 0, 1.0f, 0.0f};
    b.entries[1].level = 3.0f;
    return b;
}

// Writes the word low byte first, shifting by 0, 8, 16 and 24. So 2 becomes 02 00 00 00, and
// 0x02000000 becomes 00 00 00 02, which is how the "version 2 high byte first" case gets its
// bytes.
void putWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

// Copies the float's bit pattern with memcpy rather than converting its value. NaN, infinity and
// -0.0 therefore reach the file exactly as given.
void putFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putWord(out, bits);
}

// A phone kit as a user builds it from the README's table ("Saved state and
// the phone kit"): bytes() writes its rows in turn, low byte first.
struct PhoneKitFile {
    // Written with no length prefix. A magic of another length moves every later field.
    std::string magic = "VQDP";
    uint32_t version = 2;
    // Left empty, the count written is records.size(). Setting it lets a file claim more or fewer
    // records than it holds.
    std::optional<uint32_t> count;  // unless set, the number of records
    std::vector<Record> records = kstate::requiredPhoneKitRecords();
    // Defaults to kstate::BlockSize. reset() drops the word from the file entirely, which is how
    // the "no length word" case gets its bytes.
    std::optional<uint32_t> lengthWord = kstate::BlockSize;  // none: left out
    Block block = kitBlock();

    // The layout is magic, version, count, then for each record a length byte, the id bytes, plain
    // and normalized. The optional length word and the block bytes close the file. The length byte
    // is id.size() cast to uint8_t, so ids must stay under 256 bytes.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(magic.begin(), magic.end());
        putWord(out, version);
        putWord(out, count.value_or(static_cast<uint32_t>(records.size())));
        for (const Record& r : records) {
            out.push_back(static_cast<uint8_t>(r.id.size()));
            out.insert(out.end(), r.id.begin(), r.id.end());
            putFloat(out, r.plain);
            putFloat(out, r.normalized);
        }
        if (lengthWord) putWord(out, *lengthWord);
        const std::vector<uint8_t> blockBytes = block.bytes();
        out.insert(out.end(), blockBytes.begin(), blockBytes.end());
        return out;
    }
};

// The default arguments are evaluated on each call, so every file starts from a fresh list of
// required records and a fresh kitBlock().
std::vector<uint8_t> kitFile(const std::vector<Record>& records = kstate::requiredPhoneKitRecords(),
                             const Block& block = kitBlock()) {
    PhoneKitFile file;
    file.records = records;
    file.block = block;
    return file.bytes();
}

// The table's file with one change made to it, or to its block.
std::vector<uint8_t> kitFileWith(const std::function<void(PhoneKitFile&)>& change) {
    // The change runs on a default file before it is serialised, so exactly one field differs from
    // the baseline.
    PhoneKitFile file;
    change(file);
    return file.bytes();
}

// Edits only the block and leaves the header and records as in the baseline.
std::vector<uint8_t> kitFileWithBlock(const std::function<void(Block&)>& change) {
    return kitFileWith([&](PhoneKitFile& f) { change(f.block); });
}

// Rewrites every record with the given id in place, so its position is kept. If no record has that
// id, the list comes back unchanged and nothing is added.
std::vector<Record> replaced(std::vector<Record> records, const std::string& id, float plain, float normalized) {
    for (Record& r : records) {
        if (r.id == id) r = {id, plain, normalized};
    }
    return records;
}

// Appends at the end without checking ids, so it can make the repeated and wrong-case records the
// refusal cases need.
std::vector<Record> plus(std::vector<Record> records, const Record& extra) {
    records.push_back(extra);
    return records;
}

// All fourteen values, the optional ones among the required.
std::vector<Record> allFourteen() {
    // Puts noteMap first and targetPad at index 4, while browser and terminal go last. The four
    // optional ids are therefore mixed in among the required ones, not in table order.
    std::vector<Record> records = kstate::requiredPhoneKitRecords();
    records.insert(records.begin(), {"noteMap", 1.0f, 1.0f});
    records.insert(records.begin() + 4, {"targetPad", 31.0f, 1.0f});
    records.push_back({"browser", 20.0f, 1.0f});
    records.push_back({"terminal", 0.0f, 0.0f});
    return records;
}

// Shorthand for the check over a whole byte vector.
bool valid(const std::vector<uint8_t>& bytes) {
    return isValidPhoneKit(bytes.data(), bytes.size());
}

// The file of the table is the layout of every saved state: what the
// plug-in's own chunk writer makes of the same values.
TEST(PhoneKitCheck, TheTablesFileIsASavedStateOf576To643Bytes) {
    // A kit file equals what the chunk writer makes from the same records and block, so the two
    // formats share one layout.
    const std::vector<uint8_t> kit = kitFile();
    EXPECT_EQ(kit, kstate::makeChunk(kstate::requiredPhoneKitRecords(), kitBlock().bytes()));
    EXPECT_EQ(kit.size(), 576u);
    EXPECT_TRUE(valid(kit));
    // A null pointer is refused even when a plausible size comes with it.
    EXPECT_FALSE(isValidPhoneKit(nullptr, 576));
    // The four extra records add 67 bytes: 31 id bytes, 4 length bytes and 4 × 8 value bytes, and
    // 576 + 67 = 643.
    EXPECT_EQ(kitFile(allFourteen()).size(), 643u);
}

TEST(PhoneKitCheck, ChunkLargerThan4096BytesIsRefused) {
    std::vector<uint8_t> bytes = kitFile();
    // Pads with zero bytes up to one past the 4096-byte limit.
    bytes.resize(4097, 0);
    EXPECT_FALSE(valid(bytes));
}

TEST(PhoneKitFile, PathFollowsTheContentFolder) {
    // The folder and the relative path are joined with a single '/' and nothing is normalised. An
    // empty folder gives the bare relative path, and "/" gives a doubled slash.
    EXPECT_EQ(phoneKitPath(""), "Content/User Kits/Phone Kit.tkz");
    EXPECT_EQ(phoneKitPath("/opt/kits"), "/opt/kits/Content/User Kits/Phone Kit.tkz");
    EXPECT_EQ(phoneKitPath("/"), "//Content/User Kits/Phone Kit.tkz");
}

// A file only counts when reading it both succeeds and passes the kit check; otherwise the result
// is empty. The extra trailing zero byte in the broken copy is enough to fail the check.
TEST(PhoneKitFile, OnlyAReadableValidFileOfAtMost4096BytesCounts) {
    kstate::TempDir dir;
    const std::vector<uint8_t> kit = kitFile();
    EXPECT_EQ(readPhoneKitFileAt(dir.write("kit.tkz", kit)), kit);
    EXPECT_TRUE(readPhoneKitFileAt(dir.path() + "/missing.tkz").empty());
    std::vector<uint8_t> big = kit;
    big.resize(4097, 0);
    EXPECT_TRUE(readPhoneKitFileAt(dir.write("big.tkz", big)).empty());
    std::vector<uint8_t> broken = kit;
    broken.push_back(0);
    EXPECT_TRUE(readPhoneKitFileAt(dir.write("broken.tkz", broken)).empty());
    // A folder opens but cannot be read.
    EXPECT_TRUE(readPhoneKitFileAt(dir.makeDir("folder.tkz")).empty());
}

// Plug-ins created with a phone kit in place: VQD_PLUGIN_FOLDER is set
// before each load and removed again afterwards.
class PhoneKitTest : public ::testing::Test {
  protected:
    // Each test loads its own plug-in, so nothing is prepared here.
    void SetUp() override {}
    // Closes the plug-in and clears the variable, so the next test does not inherit this test's
    // folder.
    void TearDown() override {
        host.close();
        unsetenv("VQD_PLUGIN_FOLDER");
    }

    // An empty folder leaves VQD_PLUGIN_FOLDER as it is, and TearDown has already unset it. The
    // host steps run in order: open, sample rate, block size, then mainsChanged(true), so the
    // plug-in can process blocks afterwards.
    void load(const std::string& folder, const std::string& path = KT_PLUGIN_PATH) {
        if (!folder.empty()) setenv("VQD_PLUGIN_FOLDER", folder.c_str(), 1);
        ASSERT_TRUE(host.load(path)) << host.error();
        host.open();
        host.setSampleRate(48000.0f);
        host.setBlockSize(256);
        host.mainsChanged(true);
    }
    // The kit is written before the load, because the plug-in reads it when it is created.
    void loadWithKit(const std::vector<uint8_t>& kit) {
        dir.write(kstate::phoneKitRelativePath(), kit);
        // A trailing slash is no part of the folder.
        load(dir.path() + "/");
    }
    // A press of the action parameter. NoFileNoKit shows it reads back as 0 afterwards.
    void loadPhoneKit() { host.setParameter(param::LoadPhoneKit, 1.0f); }
    // Compares exactly, so only the value 1.0 counts as offered.
    bool available() { return host.parameter(param::PhoneKitAvailable) == 1.0f; }
    // Whether a plug-in created with kit in place offers it.
    bool offered(const std::vector<uint8_t>& kit) {
        // The ASSERT inside load only returns from load itself. HasFatalFailure stops this helper
        // from querying a plug-in that never loaded.
        loadWithKit(kit);
        if (HasFatalFailure()) return false;
        const bool shown = available();
        // Closed here so the next case can load a new plug-in under the same fixture.
        host.close();
        return shown;
    }
    // Turns a normalized choice parameter back into its index out of count choices.
    int choice(vst2::int32 index, int count) { return ktest::choiceIndex(host.parameter(index), count); }

    // Declared before host, so the temporary folder is destroyed after the host.
    kstate::TempDir dir;
    kthost::Host host;
};

// The folder exists but holds no kit. A press must leave the state untouched and the button back
// at 0.
TEST_F(PhoneKitTest, NoFileNoKit) {
    load(dir.path());
    EXPECT_FALSE(available());
    const std::vector<uint8_t> before = host.getChunk();
    loadPhoneKit();
    EXPECT_EQ(host.parameter(param::LoadPhoneKit), 0.0f);
    EXPECT_EQ(host.getChunk(), before);
}

TEST_F(PhoneKitTest, InvalidFileNoKit) {
    Block b = kitBlock();
    // Seed 0 is the only change from a valid kit, so the refusal comes from the seed alone.
    b.seed = 0;
    loadWithKit(kitFile(kstate::requiredPhoneKitRecords(), b));
    EXPECT_FALSE(available());
    const std::vector<uint8_t> before = host.getChunk();
    loadPhoneKit();
    EXPECT_EQ(host.getChunk(), before);
}

// A real saved chunk fails the phone-kit check, so that check is stricter than the chunk reader.
TEST_F(PhoneKitTest, OwnChunkIsNoPhoneKit) {
    load(dir.path());
    const std::vector<uint8_t> own = host.getChunk();
    EXPECT_FALSE(valid(own));
}

// Files built from the table, at the edges of what it allows.
TEST_F(PhoneKitTest, FilesBuiltFromTheTableAreOffered) {
    // Each case is loaded into its own plug-in through offered().
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // For the slot cases, assuming the six choices choice(param::Slot, 6) reads, 0.3 × 5 = 1.5 and
    // 0.49 × 5 = 2.45 both round to 2. In the refusal list, 0.5 × 5 = 2.5 rounds to 3.
    const Case cases[] = {
        {"the ten required values in the table's order", kitFile()},
        {"all fourteen values in another order", kitFile(allFourteen())},
        // Within the tolerance the two stored values still agree.
        {"level 50 with normalized 0.50004", kitFile(replaced(allFourteen(), "level", 50.0f, 0.50004f))},
        {"tune -12 with normalized 0", kitFile(replaced(allFourteen(), "tune", -12.0f, 0.0f))},
        // A whole number is taken from anything that rounds to it.
        {"slot 2 with normalized 0.3", kitFile(replaced(kstate::requiredPhoneKitRecords(), "slot", 2.0f, 0.3f))},
        {"slot 2 with normalized 0.49", kitFile(replaced(kstate::requiredPhoneKitRecords(), "slot", 2.0f, 0.49f))},
        {"the block of a freshly made plug-in", kitFile(kstate::requiredPhoneKitRecords(), Block())},
        {"the block's values at their bounds", kitFileWithBlock([](Block& b) {
             // 0x7F is the highest bank byte accepted; 0x80 is refused below.
             for (uint8_t& bank : b.banks) bank = 0x7F;
             b.seed = 0xFFFFFFFFu;
             // The gain and level bounds here are inclusive: gain 0.1 and 8, level -24 and 6. The
             // refusal list rejects 0.09, 9, -30 and 6.5.
             b.entries[0] = {-1, 15, 0, 0.1f, -24.0f};
             b.entries[15] = {203, 15, 0, 8.0f, 6.0f};
             // -2, the empty marker, is accepted at slot 16, the first slot of bank B.
             b.entries[16] = {-2, 0, 0, 1.0f, 0.0f};
             b.entries[31] = {0, 0, 0, 1.0f, 0.0f};
         })},
    };
    for (const Case& c : cases) EXPECT_TRUE(offered(c.bytes)) << c.what;
}

// Every rule of the table, broken one at a time: no such file is offered.
TEST_F(PhoneKitTest, EveryRuleOfTheTableRefuses) {
    // Every case starts from the valid kitFile() and breaks a single rule.
    const std::vector<Record> required = kstate::requiredPhoneKitRecords();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    auto edit = [](std::function<void(std::vector<uint8_t>&)> change) {
        std::vector<uint8_t> bytes = kitFile();
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // For "count 15", five records are appended to the ten, browser twice, so both the count and a
    // repeated id are wrong at once.
    const Case cases[] = {
        // Size.
        {"more than 4,096 bytes", edit([](std::vector<uint8_t>& b) { b.resize(4097, 0); })},
        {"below 437 bytes", edit([](std::vector<uint8_t>& b) { b.resize(436); })},
        // Header.
        {"wrong magic", kitFileWith([](PhoneKitFile& f) { f.magic = "XQDP"; })},
        {"magic in lower case", kitFileWith([](PhoneKitFile& f) { f.magic = "vqdp"; })},
        {"version 1", kitFileWith([](PhoneKitFile& f) { f.version = 1; })},
        {"version 3", kitFileWith([](PhoneKitFile& f) { f.version = 3; })},
        {"version 2 high byte first", kitFileWith([](PhoneKitFile& f) { f.version = 0x02000000u; })},
        {"count 9", kitFile(std::vector<Record>(required.begin(), required.end() - 1))},
        {"count 15",
         kitFile(plus(plus(plus(plus(plus(required, {"browser", 0, 0}), {"terminal", 0, 0}), {"targetPad", 0, 0}),
                           {"noteMap", 0, 0}),
                      {"browser", 0, 0}))},
        {"count above the records", kitFileWith([](PhoneKitFile& f) { f.count = 11; })},
        {"count below the records", kitFileWith([](PhoneKitFile& f) {
             // The file holds eleven records but claims ten.
             f.records.push_back({"browser", 1.0f, 0.05f});
             f.count = 10;
         })},
        // Records: which ids.
        {"empty id", kitFile(plus(required, {"", 0.0f, 0.0f}))},
        {"id with a terminating zero", kitFileWith([](PhoneKitFile& f) { f.records[0].id += '\0'; })},
        {"id of another case", kitFile(plus(required, {"Browser", 0.0f, 0.0f}))},
        {"record named sound", kitFile(plus(required, {"sound", 1.0f, 1.0f / 23.0f}))},
        {"repeated record", kitFile(plus(required, {"level", 80.0f, 0.8f}))},
        {"a required value missing",
         kitFile(plus(std::vector<Record>(required.begin(), required.end() - 1), {"browser", 1.0f, 0.05f}))},
        // Records: their values.
        {"plain NaN", kitFile(replaced(required, "drive", nan, 0.2f))},
        {"normalized NaN", kitFile(replaced(required, "drive", 20.0f, nan))},
        {"plain infinite", kitFile(replaced(required, "drive", infinity, 1.0f))},
        // Plain and normalized agree within the tolerance, and one value is
        // out of its range or no whole number.
        {"tune 12.001", kitFile(replaced(required, "tune", 12.001f, 1.0f))},
        {"level -0.00005", kitFile(replaced(required, "level", -0.00005f, 0.0f))},
        {"normalized above 1", kitFile(replaced(required, "level", 100.0f, std::nextafter(1.0f, 2.0f)))},
        {"normalized below 0", kitFile(replaced(required, "level", 0.0f, std::nextafter(0.0f, -1.0f)))},
        {"faction 3.0001", kitFile(replaced(required, "faction", 3.0001f, 3.0f / 19.0f))},
        // In range, and out of step.
        {"level 50 normalized 0.6", kitFile(replaced(required, "level", 50.0f, 0.6f))},
        {"slot 2 normalized 0.6", kitFile(replaced(required, "slot", 2.0f, 0.6f))},
        {"slot 2 normalized 0.5, which rounds to 3", kitFile(replaced(required, "slot", 2.0f, 0.5f))},
        // The length word and the end of the file.
        {"no length word", kitFileWith([](PhoneKitFile& f) { f.lengthWord.reset(); })},
        {"length word 420", kitFileWith([](PhoneKitFile& f) { f.lengthWord = 420; })},
        {"one byte more", edit([](std::vector<uint8_t>& b) { b.push_back(0); })},
        {"one byte less", edit([](std::vector<uint8_t>& b) { b.pop_back(); })},
        // The block.
        {"block version 2", kitFileWithBlock([](Block& b) { b.version = 2; })},
        {"bank byte 0x80", kitFileWithBlock([](Block& b) { b.banks[9] = 0x80; })},
        {"seed 0", kitFileWithBlock([](Block& b) { b.seed = 0; })},
        {"design -3", kitFileWithBlock([](Block& b) { b.entries[30].design = -3; })},
        {"empty in bank A", kitFileWithBlock([](Block& b) { b.entries[3].design = -2; })},
        {"design of no program", kitFileWithBlock([](Block& b) { b.entries[9].design = 1; })},
        {"design 204", kitFileWithBlock([](Block& b) { b.entries[9].design = 204; })},
        {"pad 16", kitFileWithBlock([](Block& b) { b.entries[9].pad = 16; })},
        {"reserved byte", kitFileWithBlock([](Block& b) { b.entries[9].reserved = 1; })},
        {"gain 9", kitFileWithBlock([](Block& b) { b.entries[7].gain = 9.0f; })},
        {"gain 0.09", kitFileWithBlock([](Block& b) { b.entries[7].gain = 0.09f; })},
        {"gain NaN", kitFileWithBlock([&](Block& b) { b.entries[7].gain = nan; })},
        {"level -30", kitFileWithBlock([](Block& b) { b.entries[0].level = -30.0f; })},
        {"level 6.5", kitFileWithBlock([](Block& b) { b.entries[0].level = 6.5f; })},
    };
    // Checks that the baseline file is offered, so each refusal below is caused by that case's own
    // change.
    ASSERT_TRUE(offered(kitFile()));
    for (const Case& c : cases) EXPECT_FALSE(offered(c.bytes)) << c.what;
}

// The kit is applied over user settings that differ from it, so every value must really be set by
// the load.
TEST_F(PhoneKitTest, ValidKitAppliesValuesAndBlock) {
    loadWithKit(kitFile());
    EXPECT_TRUE(available());

    // The user's own settings, including the four values the kit leaves out.
    host.setParameter(param::Browser, ktest::choiceValue(5, 21));
    // Terminal, TargetPad and NoteMap are three of the four values the required kit omits.
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::TargetPad, ktest::choiceValue(9, 32));
    host.setParameter(param::NoteMap, 1.0f);
    host.setParameter(param::Level, 0.1f);
    host.clearCalls();
    loadPhoneKit();

    // These are the kit's required values as normalized parameters. Level 80 reads back as 0.8.
    EXPECT_FLOAT_EQ(host.parameter(param::Level), 0.8f);
    EXPECT_EQ(choice(param::Faction, 20), 3);
    EXPECT_EQ(choice(param::Slot, 6), 2);
    EXPECT_FLOAT_EQ(host.parameter(param::Drive), 0.2f);
    EXPECT_FLOAT_EQ(host.parameter(param::Tune), 0.75f);
    EXPECT_FLOAT_EQ(host.parameter(param::Drift), 0.7f);
    // Absent rows: the defaults the parameters had when the plug-in was made.
    EXPECT_EQ(choice(param::Browser, 21), 0);
    // The rows the kit omits go back to their creation defaults, not to the user's settings.
    EXPECT_EQ(host.parameter(param::Terminal), 0.0f);
    EXPECT_EQ(choice(param::TargetPad, 32), 0);
    EXPECT_EQ(choice(param::NoteMap, 2), 0);
    // The action parameter returns to 0, and the kit stays offered so it can be applied again.
    EXPECT_EQ(host.parameter(param::LoadPhoneKit), 0.0f);
    EXPECT_TRUE(available());

    EXPECT_EQ(kstate::extraOf(host.getChunk()), kitBlock().bytes());
    int32_t order[GalleryTileCount];
    // The tile order must be the one dealt from the kit's seed 4242.
    dealGallery(4242, order);
    EXPECT_EQ(kstate::tiles(host), std::vector<int>(order, order + GalleryTileCount));
    // TargetPad returns to 0 (A01), and the block's A01 level is 0.0.
    EXPECT_FLOAT_EQ(host.parameter(param::PadLevel), ktest::rangeValue(0.0f, -24.0f, 6.0f)) << "A01's level";

    // The host hears of the 14 values in their order before anything else of
    // theirs, and the load ends with a redraw.
    std::vector<vst2::int32> announced;
    // Only automate notifications are collected, by parameter index.
    for (const kthost::HostCall& c : kstate::callsOf(host, vst2::audioMasterAutomate)) announced.push_back(c.index);
    const std::vector<vst2::int32> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31, 32, 40};
    std::vector<vst2::int32> ofKit;
    // Matches the expected indices greedily as an in-order subsequence. Other notifications may
    // come between them, but one out of order leaves ofKit short.
    for (vst2::int32 index : announced) {
        if (ofKit.size() < expected.size() && index == expected[ofKit.size()]) ofKit.push_back(index);
    }
    EXPECT_EQ(ofKit, expected);
    // The very last host call must be the display update.
    EXPECT_EQ(host.calls().back().opcode, vst2::audioMasterUpdateDisplay);

    // The loaded kit plays.
    host.sendEvents({ktest::midi(0, 0x90, 36, 127)});
    std::vector<float> left, right;
    float peak = 0.0f;
    for (int i = 0; i < 8; ++i) {
        host.processBlock(256, left, right);
        for (float x : left) peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(peak, 0.01f);
}

TEST_F(PhoneKitTest, ApplyingTwiceGivesTheSameState) {
    loadWithKit(kitFile());
    ASSERT_TRUE(available());
    // The pad editor's browser selection is no part of a kit; everything
    // else is compared.
    const std::set<std::string> notOfTheKit = {"sourceFaction", "instrument",  "sound",    "hatPart",
                                               "sourceInfo",    "pairedSound", "canAssign"};
    // Rebuilds the chunk without the browser-selection records and keeps the block as it is, so
    // two states can be compared byte for byte.
    auto state = [&] {
        const std::vector<uint8_t> chunk = host.getChunk();
        std::vector<Record> kept;
        for (const Record& r : kstate::recordsOf(chunk))
            if (notOfTheKit.count(r.id) == 0) kept.push_back(r);
        return kstate::makeChunk(kept, kstate::extraOf(chunk));
    };
    loadPhoneKit();
    const std::vector<uint8_t> first = state();

    // Whatever the user changes in between.
    host.setParameter(param::Level, 0.3f);
    host.setParameter(param::Faction, ktest::choiceValue(12, 20));
    host.setParameter(param::Browser, ktest::choiceValue(4, 21));
    host.setParameter(param::TargetPad, ktest::choiceValue(1, 32));
    host.setParameter(param::PadLevel, 0.0f);
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::NoteMap, 1.0f);
    // Checks that the edits really changed the state, so the later equality proves the second load
    // undid them.
    ASSERT_NE(state(), first);

    loadPhoneKit();
    EXPECT_EQ(state(), first);
}

TEST_F(PhoneKitTest, BrowserOfTheKitWinsOverItsFaction) {
    // The required records carry faction 3. The browser row is written after it, with its
    // normalized value at 8/20 for 21 choices.
    std::vector<Record> records = kstate::requiredPhoneKitRecords();  // faction 3
    records.push_back({"browser", 8.0f, 8.0f / 20.0f});
    records.push_back({"terminal", 1.0f, 1.0f});
    records.push_back({"targetPad", 5.0f, 5.0f / 31.0f});
    records.push_back({"noteMap", 1.0f, 1.0f});
    loadWithKit(kitFile(records));
    ASSERT_TRUE(available());
    loadPhoneKit();
    // The browser row decides the faction: 7 here, not the faction row's 3.
    EXPECT_EQ(choice(param::Faction, 20), 7);
    EXPECT_EQ(choice(param::Browser, 21), 8);
    EXPECT_EQ(host.parameter(param::Terminal), 1.0f);
    EXPECT_EQ(choice(param::TargetPad, 32), 5);
    EXPECT_EQ(choice(param::NoteMap, 2), 1);
    // TargetPad 5 selects slot 5, whose level in kitBlock() is -6.
    EXPECT_FLOAT_EQ(host.parameter(param::PadLevel), ktest::rangeValue(-6.0f, -24.0f, 6.0f));
    // The block belongs to the program the kit ends on.
    EXPECT_EQ(kstate::extraOf(host.getChunk()), kitBlock().bytes());
}

// The file is overwritten with seed 99 after creation. The applied block still carries 4242, so
// the kit was read once, when the plug-in was made.
TEST_F(PhoneKitTest, FileChangesAfterCreationAreNotSeen) {
    loadWithKit(kitFile());
    ASSERT_TRUE(available());
    Block other = kitBlock();
    other.seed = 99;
    dir.write(kstate::phoneKitRelativePath(), kitFile(kstate::requiredPhoneKitRecords(), other));
    loadPhoneKit();
    EXPECT_EQ(kstate::seedOf(kstate::extraOf(host.getChunk())), 4242u);
}

// Without VQD_PLUGIN_FOLDER the folder is found from the library's own
// path: a copy of the plug-in is placed in each layout.
TEST_F(PhoneKitTest, ContentFolderFoundFromTheLibrarysPlace) {
    // Each layout pairs a library location with the content folder that should be derived from it.
    struct Layout {
        const char* library;  // where the copy goes
        const char* marker;   // a plugin.json to create, or none
        const char* content;  // the content folder expected
    };
    const Layout layouts[] = {
        {"pkg/lib/x86/KestruneTessaly.so", "pkg/plugin.json", "pkg"},
        {"shared/VST/KestruneTessaly.so", nullptr, "shared"},
        {"Kit.vst/Contents/MacOS/KestruneTessaly.so", nullptr, "Kit.vst/Contents/Resources"},
        {"plain/KestruneTessaly.so", nullptr, "plain"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.library);
        kstate::TempDir tree;
        const std::string library = tree.path() + "/" + layout.library;
        // Creates the layout's folders and copies the built plug-in into them.
        std::filesystem::create_directories(std::filesystem::path(library).parent_path());
        std::filesystem::copy_file(KT_PLUGIN_PATH, library);
        // A plugin.json two levels above the library makes its folder, pkg, the content folder.
        if (layout.marker != nullptr) tree.write(layout.marker, {'{', '}'});
        tree.write(std::string(layout.content) + "/" + kstate::phoneKitRelativePath(), kitFile());

        // Loads with no override, so the folder can only come from the library's own path.
        unsetenv("VQD_PLUGIN_FOLDER");
        load("", library);
        EXPECT_TRUE(available());
        host.close();

        // An empty VQD_PLUGIN_FOLDER counts as unset.
        setenv("VQD_PLUGIN_FOLDER", "", 1);
        // Loads again with the variable set but empty, which must find the same kit.
        load("", library);
        EXPECT_TRUE(available());
        host.close();
        // Clears the variable so the next layout starts unset.
        unsetenv("VQD_PLUGIN_FOLDER");
    }
}

}  // namespace
