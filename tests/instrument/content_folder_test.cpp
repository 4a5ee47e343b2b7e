// The content-folder search: path pieces, the layouts around the library
// file (with real temporary trees), the maps lines and the environment.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "instrument/content_folder.h"
#include "tests/instrument/state_support.h"

namespace {

// Each path is checked through both helpers. "/" is its own parent and has an empty base name,
// while a bare name such as "lib.so" has an empty parent rather than ".".
TEST(ContentFolderPaths, BaseNameAndParent) {
    struct Case {
        const char* path;
        const char* base;
        const char* parent;
    };
    const Case cases[] = {
        {"/a/b/lib.so", "lib.so", "/a/b"},
        {"/lib.so", "lib.so", "/"},
        {"/", "", "/"},
        {"lib.so", "lib.so", ""},
        {"", "", ""},
        {"a/b", "b", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(baseName(c.path), c.base) << c.path;
        EXPECT_EQ(parentPath(c.path), c.parent) << c.path;
    }
}

// Backslashes become forward slashes and trailing separators are dropped. A path made only of
// separators, such as "///" or the two backslashes of "\\\\", keeps a single "/" instead of
// shrinking to empty, and an empty path stays empty.
TEST(ContentFolderPaths, Normalisation) {
    EXPECT_EQ(normaliseFolderPath("C:\\Kits\\"), "C:/Kits");
    EXPECT_EQ(normaliseFolderPath("/"), "/");
    EXPECT_EQ(normaliseFolderPath("///"), "/");
    EXPECT_EQ(normaliseFolderPath("/opt/kits//"), "/opt/kits");
    EXPECT_EQ(normaliseFolderPath("\\\\"), "/");
    EXPECT_EQ(normaliseFolderPath(""), "");
}

// Each test gets its own temporary tree. at() turns a relative path into one under that tree, and
// marker() writes a plugin.json holding "{}" into a folder, which is the file the search looks
// for.
class ContentFolderTree : public ::testing::Test {
  protected:
    std::string at(const std::string& relative) { return tree.path() + "/" + relative; }
    void marker(const std::string& folder) { tree.write(folder + "/plugin.json", {'{', '}'}); }
    kstate::TempDir tree;
};

// The bundle rule beats the marker: the library sits in Contents/MacOS next to plugin.json, yet
// the answer is the sibling Resources folder. The rule goes by folder names alone, so the root
// path below needs no real files.
TEST_F(ContentFolderTree, BundleLayoutWhateverFilesExist) {
    marker("Plug.vst/Contents/MacOS");
    EXPECT_EQ(contentFolderOfModule(at("Plug.vst/Contents/MacOS/lib.so")), at("Plug.vst/Contents/Resources"));
    // MacOS alone, or inside another folder, is no bundle.
    EXPECT_EQ(contentFolderOfModule(at("Plug.vst/Other/MacOS/lib.so")), at("Plug.vst/Other/MacOS"));
    EXPECT_EQ(contentFolderOfModule("/Contents/MacOS/lib.so"), "/Contents/Resources");
}

// The library's own folder e is checked first, then d, c and b, so the marker in b is found on the
// last allowed check.
TEST_F(ContentFolderTree, MarkerWithinFourLevels) {
    tree.makeDir("a/b/c/d/e");
    marker("a/b");
    EXPECT_EQ(contentFolderOfModule(at("a/b/c/d/e/lib.so")), at("a/b")) << "found at the fourth check";

    // A separate tree keeps the marker in a/b above out of this case. With the only marker in a,
    // five levels up, the search gives up and falls back to the library's own folder.
    kstate::TempDir other;
    std::filesystem::create_directories(other.path() + "/a/b/c/d/e");
    other.write("a/plugin.json", {'{', '}'});
    EXPECT_EQ(contentFolderOfModule(other.path() + "/a/b/c/d/e/lib.so"), other.path() + "/a/b/c/d/e")
        << "a fifth level is not searched";
}

// The search walks upward and stops at the first marker. A marker in a/b therefore hides the one
// in a, and once c, the library's folder, has one, c wins.
TEST_F(ContentFolderTree, NearestMarkerWins) {
    tree.makeDir("a/b/c");
    marker("a");
    marker("a/b");
    EXPECT_EQ(contentFolderOfModule(at("a/b/c/lib.so")), at("a/b"));
    marker("a/b/c");
    EXPECT_EQ(contentFolderOfModule(at("a/b/c/lib.so")), at("a/b/c"));
}

TEST_F(ContentFolderTree, VstFolderAndPlainFolder) {
    tree.makeDir("usr/lib/VST");
    // With no marker anywhere, a library whose folder is named exactly VST yields that folder's
    // parent.
    EXPECT_EQ(contentFolderOfModule(at("usr/lib/VST/lib.so")), at("usr/lib"));
    // A marker beside the library comes first.
    marker("usr/lib/VST");
    EXPECT_EQ(contentFolderOfModule(at("usr/lib/VST/lib.so")), at("usr/lib/VST"));
    // Only the exact name counts.
    tree.makeDir("usr/lib/vst");
    EXPECT_EQ(contentFolderOfModule(at("usr/lib/vst/lib.so")), at("usr/lib/vst"));
    tree.makeDir("plain");
    EXPECT_EQ(contentFolderOfModule(at("plain/lib.so")), at("plain"));
}

TEST(ContentFolderModule, RootAndRelativeLibraries) {
    // The VST rule still applies at the root: the parent of "/VST" is "/".
    EXPECT_EQ(contentFolderOfModule("/VST/lib.so"), "/");
    // Without a folder the search ends at once.
    EXPECT_EQ(contentFolderOfModule("lib.so"), "");
}

// The address range is half-open, as the start 0xb7001000 matches and the end 0xb7002000 does not.
// The path is all text after the inode field, with leading spaces removed and inner spaces kept. A
// trailing CR/LF is cut, and exactly one " (deleted)" suffix is removed, but only with its leading
// space and only at the end. An anonymous mapping matches with an empty path, and a line cut off
// before the inode does not match.
TEST(ContentFolderMaps, LinesOfTheMapsListing) {
    const std::uintptr_t inside = 0xb7001500;
    struct Case {
        const char* line;
        std::uintptr_t address;
        bool matches;
        const char* path;
    };
    const Case cases[] = {
        {"b7001000-b7002000 r-xp 00001000 08:01 123 /usr/lib/VST/lib.so\n", inside, true, "/usr/lib/VST/lib.so"},
        {"b7001000-b7002000 r-xp 00001000 08:01 123 /opt/a b/lib.so\r\n", inside, true, "/opt/a b/lib.so"},
        {"b7001000-b7002000 r-xp 00001000 08:01 123    /tmp/lib.so (deleted)\n", inside, true, "/tmp/lib.so"},
        {"b7001000-b7002000 r-xp 00001000 08:01 123 /tmp/ (deleted)/lib.so\n", inside, true, "/tmp/ (deleted)/lib.so"},
        {"b7001000-b7002000 r-xp 00001000 08:01 123 /tmp/lib.so(deleted)\n", inside, true, "/tmp/lib.so(deleted)"},
        {"b7001000-b7002000 r-xp 00001000 08:01 123 /tmp/lib.so (deleted) (deleted)\n", inside, true,
         "/tmp/lib.so (deleted)"},
        {"b7001000-b7002000 r-xp 00001000 08:01 123 /x/lib.so\n", 0xb7001000, true, "/x/lib.so"},
        {"b7001000-b7002000 r-xp 00001000 08:01 123 /x/lib.so\n", 0xb7002000, false, ""},
        {"b7001000-b7002000 r-xp 00001000 08:01 123 /x/lib.so\n", 0xb7000fff, false, ""},
        {"b7001000-b7002000 rw-p 00000000 00:00 0 \n", inside, true, ""},
        {"b7001000-b7002000 r-xp 00001000\n", inside, false, ""},
        {"not a mapping line\n", inside, false, ""},
        {"", inside, false, ""},
    };
    for (const Case& c : cases) {
        // The "unchanged" sentinel is only compared when the line matches, so these cases leave
        // open what happens to path on a miss.
        std::string path = "unchanged";
        EXPECT_EQ(parseMapsLine(c.line, c.address, path), c.matches) << c.line;
        if (c.matches) {
            EXPECT_EQ(path, c.path) << c.line;
        }
    }
}

// 0xb7001800 lies in both library mappings, and the earlier line wins, minus its deleted suffix.
// 0xb7002800 lies only in the second mapping, and 0x100 lies in none, which gives an empty path.
TEST(ContentFolderMaps, FirstMappingOfTheAddressWins) {
    kstate::TempDir dir;
    const std::string text =
        "00400000-00401000 r--p 00000000 08:01 1 /usr/bin/host\n"
        "b7001000-b7002000 r-xp 00001000 08:01 2 /first/lib.so (deleted)\n"
        "b7001000-b7003000 r-xp 00001000 08:01 3 /second/lib.so\n";
    const std::string file = dir.write("maps", std::vector<uint8_t>(text.begin(), text.end()));
    std::FILE* maps = std::fopen(file.c_str(), "r");
    ASSERT_NE(maps, nullptr);
    EXPECT_EQ(modulePathFromMaps(maps, 0xb7001800), "/first/lib.so");
    // The previous lookup consumed lines from the stream, so rewinding lets the next one see all
    // three lines again.
    std::rewind(maps);
    EXPECT_EQ(modulePathFromMaps(maps, 0xb7002800), "/second/lib.so");
    std::rewind(maps);
    EXPECT_EQ(modulePathFromMaps(maps, 0x100), "");
    std::fclose(maps);
}

TEST(ContentFolderModule, OwnPathIsThisProgram) {
    // The instrument library is linked into this test program.
    char self[4096] = {};
    // readlink writes no terminating zero, so the expected string is built from the returned
    // length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(ownModulePath(), std::string(self, static_cast<std::size_t>(length)));
}

class ContentFolderEnvironment : public ::testing::Test {
  protected:
    // Unsetting after every test keeps a value set here from reaching later tests in the same
    // process.
    void TearDown() override { unsetenv("VQD_PLUGIN_FOLDER"); }
};

// A set value is only normalised. It is neither checked for existence nor resolved against the
// working folder, so "/does/not/exist/" and "relative" come back as given.
TEST_F(ContentFolderEnvironment, NamedFolderIsTakenAsItIs) {
    struct Case {
        const char* value;
        const char* folder;
    };
    const Case cases[] = {
        {"C:\\Kits\\", "C:/Kits"}, {"/", "/"}, {"/does/not/exist/", "/does/not/exist"}, {"relative", "relative"}};
    for (const Case& c : cases) {
        setenv("VQD_PLUGIN_FOLDER", c.value, 1);
        EXPECT_EQ(contentFolder(), c.folder) << c.value;
    }
}

TEST_F(ContentFolderEnvironment, EmptyOrUnsetUsesTheModulePath) {
    // The expected folder comes from the same module-path route that contentFolder() falls back
    // to. The assertion rules out a vacuous match against an empty string.
    const std::string fromModule = contentFolderOfModule(normaliseFolderPath(ownModulePath()));
    ASSERT_FALSE(fromModule.empty());
    setenv("VQD_PLUGIN_FOLDER", "", 1);
    EXPECT_EQ(contentFolder(), fromModule);
    unsetenv("VQD_PLUGIN_FOLDER");
    EXPECT_EQ(contentFolder(), fromModule);
}

}  // namespace
