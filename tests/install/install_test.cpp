// Installing a plug-in over one a host has loaded: the project's install
// step (tools/install_plugin.sh, used by tools/build_variants.sh) must leave
// the loaded file's mapping intact, so the running host keeps playing the
// same bits. Copying over the file in place would cut it short or rewrite
// the host's code pages under it (a bus error or garbage).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/instrument/instrument_fixture.h"
#include "tools/host/vst_host.h"

namespace {

std::string install(const std::string& source, const std::string& destination) {
    const std::string command =
        "bash '" KT_SOURCE_DIR "/tools/install_plugin.sh' '" + source + "' '" + destination + "'";
    return std::system(command.c_str()) == 0 ? std::string() : "install failed: " + command;
}

std::vector<char> contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A groove over two kits, hashed.
std::uint32_t renderGroove(kthost::Host& host) {
    host.open();
    host.setSampleRate(48000.0f);
    host.setBlockSize(256);
    host.mainsChanged(true);
    std::vector<kthost::MidiMessage> events;
    for (int s = 0; s < 16; ++s) {
        events.push_back(ktest::midi(s * 6000, 0x90, static_cast<std::uint8_t>(36 + s % 12), 100));
        if (s == 8) events.push_back(ktest::midi(s * 6000, 0xC0, 12));
    }
    const kthost::RenderResult out = kthost::renderSequence(host, events, 48000 * 2, 256);
    ktest::SampleHash hash;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        hash.add(out.left[i]);
        hash.add(out.right[i]);
    }
    return hash.h;
}

TEST(Install, ALoadedPluginKeepsPlayingTheSameBitsWhileAnotherFileIsInstalledOverIt) {
    char folder[] = "/tmp/kt-install.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string installed = std::string(folder) + "/KestruneTessaly.so";
    ASSERT_EQ(install(KT_PLUGIN_PATH, installed), "");

    // Two instances of the installed file: one plays before the install,
    // the other only after it, through pages it has never run before.
    kthost::Host before, after;
    ASSERT_TRUE(before.load(installed)) << before.error();
    ASSERT_TRUE(after.load(installed)) << after.error();
    const std::uint32_t played = renderGroove(before);

    // A different, much smaller library over it, then the plug-in again, as
    // a rebuild followed by a reinstall would.
    const std::string other = KT_TEST_PLUGIN_DIR "/raw_tone.so";
    ASSERT_EQ(install(other, installed), "");
    EXPECT_EQ(contents(installed), contents(other)) << "the new file is in place";
    const std::uint32_t playedAfter = renderGroove(after);
    ASSERT_EQ(install(KT_PLUGIN_PATH, installed), "");
    EXPECT_EQ(contents(installed), contents(KT_PLUGIN_PATH));
    struct stat info {};
    ASSERT_EQ(stat(installed.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0111u) << "the installed file stays executable";

    EXPECT_EQ(playedAfter, played) << "the loaded plug-in plays the same bits after the install";
    before.close();
    after.close();

    // Nothing of the install is left beside the file.
    const std::string listing = std::string("ls -A '") + folder + "' | grep -vxq KestruneTessaly.so";
    EXPECT_NE(std::system(listing.c_str()), 0) << "a temporary file is left in " << folder;
    (void)std::system((std::string("rm -rf '") + folder + "'").c_str());
}

}  // namespace
