// The phone kit file: its checks, the snapshot taken when the plug-in is
// created, and applying it through loadPhoneKit.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>

#include "instrument/kestrune_tessaly.h"
#include "instrument/phone_kit.h"
#include "tests/instrument/state_support.h"

namespace {

using kstate::Block;
using kstate::Record;

Block kitBlock() {
    Block b;
    b.seed = 4242;
    for (int i = 0; i < 32; ++i) b.banks[i] = static_cast<uint8_t>(i);
    b.entries[5] = {3, 9, 0, 1.25f, -6.0f};
    b.entries[20] = {-2, 0, 0, 1.0f, 0.0f};
    b.entries[1].level = 3.0f;
    return b;
}

std::vector<uint8_t> kitFile(const std::vector<Record>& records = kstate::requiredPhoneKitRecords(),
                             const Block& block = kitBlock()) {
    return kstate::makeChunk(records, block.bytes());
}

std::vector<Record> replaced(std::vector<Record> records, const std::string& id, float plain, float normalized) {
    for (Record& r : records) {
        if (r.id == id) r = {id, plain, normalized};
    }
    return records;
}

std::vector<Record> plus(std::vector<Record> records, const Record& extra) {
    records.push_back(extra);
    return records;
}

bool valid(const std::vector<uint8_t>& bytes) {
    return isValidPhoneKit(bytes.data(), bytes.size());
}

TEST(PhoneKitCheck, TenRequiredValuesMakeA576ByteKit) {
    const std::vector<uint8_t> kit = kitFile();
    EXPECT_EQ(kit.size(), 576u);
    EXPECT_TRUE(valid(kit));
    EXPECT_FALSE(isValidPhoneKit(nullptr, 576));
}

TEST(PhoneKitCheck, AllFourteenValuesInAnyOrder) {
    std::vector<Record> records = kstate::requiredPhoneKitRecords();
    records.insert(records.begin(), {"noteMap", 1.0f, 1.0f});
    records.insert(records.begin() + 4, {"targetPad", 31.0f, 1.0f});
    records.push_back({"browser", 20.0f, 1.0f});
    records.push_back({"terminal", 0.0f, 0.0f});
    EXPECT_TRUE(valid(kitFile(records)));
    // Within the tolerance the two stored values still agree.
    EXPECT_TRUE(valid(kitFile(replaced(records, "level", 50.0f, 0.50004f))));
    EXPECT_TRUE(valid(kitFile(replaced(records, "tune", -12.0f, 0.0f))));
}

TEST(PhoneKitCheck, EveryBrokenVariantIsRefused) {
    const std::vector<Record> required = kstate::requiredPhoneKitRecords();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto edit = [](std::function<void(std::vector<uint8_t>&)> change) {
        std::vector<uint8_t> bytes = kitFile();
        change(bytes);
        return bytes;
    };
    auto blockWith = [](std::function<void(Block&)> change) {
        Block b = kitBlock();
        change(b);
        return kitFile(kstate::requiredPhoneKitRecords(), b);
    };
    const std::size_t extraLenAt = 576 - 425;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"one byte more", edit([](std::vector<uint8_t>& b) { b.push_back(0); })},
        {"one byte less", edit([](std::vector<uint8_t>& b) { b.pop_back(); })},
        {"below 437 bytes", edit([](std::vector<uint8_t>& b) { b.resize(436); })},
        {"extraLen 420", edit([&](std::vector<uint8_t>& b) { b[extraLenAt] = 0xA4; })},
        {"version 1", edit([](std::vector<uint8_t>& b) { b[4] = 1; })},
        {"version 3", edit([](std::vector<uint8_t>& b) { b[4] = 3; })},
        {"wrong magic", edit([](std::vector<uint8_t>& b) { b[0] = 'X'; })},
        {"count 9", kitFile(std::vector<Record>(required.begin(), required.end() - 1))},
        {"count 15",
         kitFile(plus(plus(plus(plus(plus(required, {"browser", 0, 0}), {"terminal", 0, 0}), {"targetPad", 0, 0}),
                           {"noteMap", 0, 0}),
                      {"browser", 0, 0}))},
        {"count above the records", edit([](std::vector<uint8_t>& b) { b[8] = 11; })},
        {"a required value missing",
         kitFile(plus(std::vector<Record>(required.begin(), required.end() - 1), {"browser", 1.0f, 0.05f}))},
        {"repeated record", kitFile(plus(required, {"level", 80.0f, 0.8f}))},
        {"record named sound", kitFile(plus(required, {"sound", 1.0f, 1.0f / 23.0f}))},
        {"id of another case", kitFile(plus(required, {"Browser", 0.0f, 0.0f}))},
        {"empty id", kitFile(plus(required, {"", 0.0f, 0.0f}))},
        {"faction 2.5", kitFile(replaced(required, "faction", 2.5f, 2.5f / 19.0f))},
        {"tune 13", kitFile(replaced(required, "tune", 13.0f, 1.0f))},
        {"normalized above 1", kitFile(replaced(required, "level", 100.0f, 1.01f))},
        {"level 50 normalized 0.6", kitFile(replaced(required, "level", 50.0f, 0.6f))},
        {"slot 2 normalized 0.6", kitFile(replaced(required, "slot", 2.0f, 0.6f))},
        {"plain NaN", kitFile(replaced(required, "drive", nan, 0.2f))},
        {"normalized NaN", kitFile(replaced(required, "drive", 20.0f, nan))},
        {"seed 0", blockWith([](Block& b) { b.seed = 0; })},
        {"bank byte 0x80", blockWith([](Block& b) { b.banks[9] = 0x80; })},
        {"block version 2", blockWith([](Block& b) { b.version = 2; })},
        {"gain 9", blockWith([](Block& b) { b.entries[7].gain = 9.0f; })},
        {"level -30", blockWith([](Block& b) { b.entries[0].level = -30.0f; })},
        {"empty in bank A", blockWith([](Block& b) { b.entries[3].design = -2; })},
        {"design -3", blockWith([](Block& b) { b.entries[30].design = -3; })},
        {"design of no program", blockWith([](Block& b) { b.entries[9].design = 1; })},
        {"design 204", blockWith([](Block& b) { b.entries[9].design = 204; })},
        {"pad 16", blockWith([](Block& b) { b.entries[9].pad = 16; })},
        {"reserved byte", blockWith([](Block& b) { b.entries[9].reserved = 1; })},
    };
    for (const Case& c : cases) EXPECT_FALSE(valid(c.bytes)) << c.what;
}

TEST(PhoneKitCheck, ChunkLargerThan4096BytesIsRefused) {
    std::vector<uint8_t> bytes = kitFile();
    bytes.resize(4097, 0);
    EXPECT_FALSE(valid(bytes));
}

TEST(PhoneKitFile, PathFollowsTheContentFolder) {
    EXPECT_EQ(phoneKitPath(""), "Content/User Kits/Phone Kit.tkz");
    EXPECT_EQ(phoneKitPath("/opt/kits"), "/opt/kits/Content/User Kits/Phone Kit.tkz");
    EXPECT_EQ(phoneKitPath("/"), "//Content/User Kits/Phone Kit.tkz");
}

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
    void SetUp() override {}
    void TearDown() override {
        host.close();
        unsetenv("VQD_PLUGIN_FOLDER");
    }

    void load(const std::string& folder, const std::string& path = KT_PLUGIN_PATH) {
        if (!folder.empty()) setenv("VQD_PLUGIN_FOLDER", folder.c_str(), 1);
        ASSERT_TRUE(host.load(path)) << host.error();
        host.open();
        host.setSampleRate(48000.0f);
        host.setBlockSize(256);
        host.mainsChanged(true);
    }
    void loadWithKit(const std::vector<uint8_t>& kit) {
        dir.write(kstate::phoneKitRelativePath(), kit);
        // A trailing slash is no part of the folder.
        load(dir.path() + "/");
    }
    void loadPhoneKit() { host.setParameter(param::LoadPhoneKit, 1.0f); }
    bool available() { return host.parameter(param::PhoneKitAvailable) == 1.0f; }
    int choice(vst2::int32 index, int count) { return ktest::choiceIndex(host.parameter(index), count); }

    kstate::TempDir dir;
    kthost::Host host;
};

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
    b.seed = 0;
    loadWithKit(kitFile(kstate::requiredPhoneKitRecords(), b));
    EXPECT_FALSE(available());
    const std::vector<uint8_t> before = host.getChunk();
    loadPhoneKit();
    EXPECT_EQ(host.getChunk(), before);
}

TEST_F(PhoneKitTest, OwnChunkIsNoPhoneKit) {
    load(dir.path());
    const std::vector<uint8_t> own = host.getChunk();
    EXPECT_FALSE(valid(own));
}

TEST_F(PhoneKitTest, ValidKitAppliesValuesAndBlock) {
    loadWithKit(kitFile());
    EXPECT_TRUE(available());

    // The user's own settings, including the four values the kit leaves out.
    host.setParameter(param::Browser, ktest::choiceValue(5, 21));
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::TargetPad, ktest::choiceValue(9, 32));
    host.setParameter(param::NoteMap, 1.0f);
    host.setParameter(param::Level, 0.1f);
    host.clearCalls();
    loadPhoneKit();

    EXPECT_FLOAT_EQ(host.parameter(param::Level), 0.8f);
    EXPECT_EQ(choice(param::Faction, 20), 3);
    EXPECT_EQ(choice(param::Slot, 6), 2);
    EXPECT_FLOAT_EQ(host.parameter(param::Drive), 0.2f);
    EXPECT_FLOAT_EQ(host.parameter(param::Tune), 0.75f);
    EXPECT_FLOAT_EQ(host.parameter(param::Drift), 0.7f);
    // Absent rows: the defaults the parameters had when the plug-in was made.
    EXPECT_EQ(choice(param::Browser, 21), 0);
    EXPECT_EQ(host.parameter(param::Terminal), 0.0f);
    EXPECT_EQ(choice(param::TargetPad, 32), 0);
    EXPECT_EQ(choice(param::NoteMap, 2), 0);
    EXPECT_EQ(host.parameter(param::LoadPhoneKit), 0.0f);
    EXPECT_TRUE(available());

    EXPECT_EQ(kstate::extraOf(host.getChunk()), kitBlock().bytes());
    int32_t order[GalleryTileCount];
    dealGallery(4242, order);
    EXPECT_EQ(kstate::tiles(host), std::vector<int>(order, order + GalleryTileCount));
    EXPECT_FLOAT_EQ(host.parameter(param::PadLevel), ktest::rangeValue(0.0f, -24.0f, 6.0f)) << "A01's level";

    // The host hears of the 14 values in their order before anything else of
    // theirs, and the load ends with a redraw.
    std::vector<vst2::int32> announced;
    for (const kthost::HostCall& c : kstate::callsOf(host, vst2::audioMasterAutomate)) announced.push_back(c.index);
    const std::vector<vst2::int32> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31, 32, 40};
    std::vector<vst2::int32> ofKit;
    for (vst2::int32 index : announced) {
        if (ofKit.size() < expected.size() && index == expected[ofKit.size()]) ofKit.push_back(index);
    }
    EXPECT_EQ(ofKit, expected);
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
    ASSERT_NE(state(), first);

    loadPhoneKit();
    EXPECT_EQ(state(), first);
}

TEST_F(PhoneKitTest, BrowserOfTheKitWinsOverItsFaction) {
    std::vector<Record> records = kstate::requiredPhoneKitRecords();  // faction 3
    records.push_back({"browser", 8.0f, 8.0f / 20.0f});
    records.push_back({"terminal", 1.0f, 1.0f});
    records.push_back({"targetPad", 5.0f, 5.0f / 31.0f});
    records.push_back({"noteMap", 1.0f, 1.0f});
    loadWithKit(kitFile(records));
    ASSERT_TRUE(available());
    loadPhoneKit();
    EXPECT_EQ(choice(param::Faction, 20), 7);
    EXPECT_EQ(choice(param::Browser, 21), 8);
    EXPECT_EQ(host.parameter(param::Terminal), 1.0f);
    EXPECT_EQ(choice(param::TargetPad, 32), 5);
    EXPECT_EQ(choice(param::NoteMap, 2), 1);
    EXPECT_FLOAT_EQ(host.parameter(param::PadLevel), ktest::rangeValue(-6.0f, -24.0f, 6.0f));
    // The block belongs to the program the kit ends on.
    EXPECT_EQ(kstate::extraOf(host.getChunk()), kitBlock().bytes());
}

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
        std::filesystem::create_directories(std::filesystem::path(library).parent_path());
        std::filesystem::copy_file(KT_PLUGIN_PATH, library);
        if (layout.marker != nullptr) tree.write(layout.marker, {'{', '}'});
        tree.write(std::string(layout.content) + "/" + kstate::phoneKitRelativePath(), kitFile());

        unsetenv("VQD_PLUGIN_FOLDER");
        load("", library);
        EXPECT_TRUE(available());
        host.close();

        // An empty VQD_PLUGIN_FOLDER counts as unset.
        setenv("VQD_PLUGIN_FOLDER", "", 1);
        load("", library);
        EXPECT_TRUE(available());
        host.close();
        unsetenv("VQD_PLUGIN_FOLDER");
    }
}

}  // namespace
