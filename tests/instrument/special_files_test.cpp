// Where the plug-in looks for content, something other than a regular file
// (a FIFO, a folder, a device) must neither block the host nor count as a
// file: the plug-in is created promptly and carries on as without it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "instrument/kestrune_tessaly.h"
#include "instrument/phone_kit.h"
#include "tests/instrument/state_support.h"

namespace {

enum class Special { Fifo, Folder, Device };

struct SpecialCase {
    const char* what;
    Special kind;
};

const SpecialCase SpecialCases[] = {
    {"FIFO", Special::Fifo},
    {"folder", Special::Folder},
    {"device", Special::Device},
};

// Puts a special file at path (its folder made as needed).
void makeSpecial(const std::string& path, Special kind) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    switch (kind) {
        case Special::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
            break;
        case Special::Folder:
            std::filesystem::create_directories(path);
            break;
        case Special::Device:
            // An endless one: a reader that does not cap its read never ends.
            std::filesystem::create_symlink("/dev/zero", path);
            break;
    }
}

std::vector<uint8_t> validKit() {
    return kstate::makeChunk(kstate::requiredPhoneKitRecords(), kstate::Block().bytes());
}

class SpecialFileTest : public ::testing::Test {
  protected:
    void TearDown() override {
        host.close();
        unsetenv("VQD_PLUGIN_FOLDER");
    }

    // Runs step, at most ten seconds. A step still blocked then is let go by
    // opening the FIFO at fifo for writing (a reader waiting in open returns
    // at once) and counts as a failure.
    template <typename Step>
    static ::testing::AssertionResult promptly(Step step, const std::string& fifo) {
        std::future<bool> done = std::async(std::launch::async, step);
        bool blocked = false;
        while (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            blocked = true;
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        const bool ok = done.get();
        if (blocked) return ::testing::AssertionFailure() << "blocked on " << fifo;
        if (!ok) return ::testing::AssertionFailure() << "the step failed";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult loadPromptly(const std::string& library, const std::string& fifo) {
        ::testing::AssertionResult loaded = promptly([&] { return host.load(library); }, fifo);
        if (!loaded) loaded << ": " << host.error();
        return loaded;
    }

    bool available() { return host.parameter(param::PhoneKitAvailable) == 1.0f; }

    kthost::Host host;
};

TEST_F(SpecialFileTest, PhoneKitThatIsNoRegularFileIsNoKit) {
    for (const SpecialCase& c : SpecialCases) {
        SCOPED_TRACE(c.what);
        kstate::TempDir dir;
        const std::string kit = dir.path() + "/" + kstate::phoneKitRelativePath();
        makeSpecial(kit, c.kind);
        EXPECT_TRUE(promptly([&] { return readPhoneKitFileAt(kit).empty(); }, kit));

        setenv("VQD_PLUGIN_FOLDER", dir.path().c_str(), 1);
        const ::testing::AssertionResult loaded = loadPromptly(KT_PLUGIN_PATH, kit);
        EXPECT_TRUE(loaded);
        if (loaded) {
            EXPECT_FALSE(available());
        }
        host.close();
    }
}

// A plugin.json that is no regular file marks no package root: the folder
// of the library stays the content folder and its phone kit is found.
TEST_F(SpecialFileTest, MarkerThatIsNoRegularFileMarksNoPackage) {
    for (const SpecialCase& c : SpecialCases) {
        SCOPED_TRACE(c.what);
        kstate::TempDir tree;
        const std::string library = tree.path() + "/pkg/lib/x86/KestruneTessaly.so";
        std::filesystem::create_directories(std::filesystem::path(library).parent_path());
        std::filesystem::copy_file(KT_PLUGIN_PATH, library);
        const std::string marker = tree.path() + "/pkg/plugin.json";
        makeSpecial(marker, c.kind);
        tree.write("pkg/lib/x86/" + kstate::phoneKitRelativePath(), validKit());

        unsetenv("VQD_PLUGIN_FOLDER");
        const ::testing::AssertionResult loaded = loadPromptly(library, marker);
        EXPECT_TRUE(loaded);
        if (loaded) {
            EXPECT_TRUE(available());
        }
        host.close();
    }
}

// The same layout with a real marker finds the kit at the package root.
TEST_F(SpecialFileTest, RegularMarkerStillMarksThePackage) {
    kstate::TempDir tree;
    const std::string library = tree.path() + "/pkg/lib/x86/KestruneTessaly.so";
    std::filesystem::create_directories(std::filesystem::path(library).parent_path());
    std::filesystem::copy_file(KT_PLUGIN_PATH, library);
    tree.write("pkg/plugin.json", {'{', '}'});
    tree.write("pkg/" + kstate::phoneKitRelativePath(), validKit());
    unsetenv("VQD_PLUGIN_FOLDER");
    ASSERT_TRUE(loadPromptly(library, tree.path() + "/pkg/plugin.json"));
    EXPECT_TRUE(available());
}

}  // namespace
