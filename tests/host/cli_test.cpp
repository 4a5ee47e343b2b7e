// The host's command line: every value of a render option is checked, and a
// bad one is refused with a message naming the option before the plug-in is
// loaded.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// KT_TEST_PLUGIN_DIR, KT_HOST_PATH and KT_HOST_EMULATOR are macros the build defines for this
// file.
const std::string kTonePath = std::string(KT_TEST_PLUGIN_DIR) + "/raw_tone.so";
// A plug-in path that cannot load: loading it would fail with status 1.
const std::string kMissingPlugin = "/nonexistent/kt-host-cli-test/plugin.so";

// The status stays -1 when the child cannot be started or waited for, or when it does not exit
// normally.
struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the host binary (under the emulator in a cross build, as ctest runs
// it) with these arguments, its output and errors caught in files.
HostRun runHost(const std::vector<std::string>& args) {
    // Splits the emulator command on whitespace. An empty one adds no words, and the host then
    // runs directly.
    std::vector<std::string> command;
    std::istringstream emulator(KT_HOST_EMULATOR);
    for (std::string word; emulator >> word;) command.push_back(word);
    command.push_back(KT_HOST_PATH);
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // execvp needs non-const char pointers, and command must outlive argv, which points into its
    // strings.
    for (std::string& word : command) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    // ctest runs the cases of this file at the same time: each process has
    // files of its own.
    const std::string stem = ::testing::TempDir() + "/kt_host_cli_" + std::to_string(getpid());
    const std::string outPath = stem + ".out";
    const std::string errPath = stem + ".err";
    HostRun run;
    // Flushes before fork, so the child cannot write the parent's buffered output a second time.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // 126 means the output could not be redirected and 127 that exec failed. Either one makes
        // a test's status check fail.
        if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr)) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readAll(outPath);
    run.err = readAll(errPath);
    // The files are named by pid and removed, so later calls from the same process start from
    // nothing.
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

// The plug-in path cannot load, which would give status 1 and "cannot load". Status 2, the
// option's message, empty output and no WAV file together show the value was refused before any
// loading.
TEST(HostCommandLine, BadOptionValuesAreRefusedBeforeLoading) {
    const std::string program = "--program takes a whole number 0..119";
    const std::string rate = "--rate takes a whole number of hertz 8000..192000";
    const std::string block = "--block takes a whole number of frames 1..65536";
    const std::string tempo = "--tempo takes a number of beats per minute 1..1000";
    const std::string tail = "--tail takes a number of seconds 0..600";
    const std::string version = "--version takes a whole number -2147483648..2147483647";
    const std::string param = "--param takes INDEX=VALUE, INDEX a whole number 0..67 and VALUE a number 0..1";
    // The message is found as a substring of the error output. Cases without ", not '...'" check
    // only the leading text.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--program", "120"}, program + ", not '120'"},
        {{"--program", "-1"}, program},
        {{"--program", "12x"}, program},
        {{"--program", ""}, program + ", not ''"},
        {{"--program", "1.0"}, program},
        {{"--program", "+1"}, program},
        {{"--program", " 1"}, program},
        {{"--program", "0x1"}, program},
        {{"--program", "99999999999999999999"}, program},
        {{"--rate", "0"}, rate},
        {{"--rate", "7999"}, rate},
        {{"--rate", "192001"}, rate},
        {{"--rate", "44100.5"}, rate},
        {{"--rate", "48k"}, rate},
        {{"--block", "0"}, block},
        {{"--block", "65537"}, block},
        {{"--block", "-256"}, block},
        {{"--block", "1.5"}, block},
        {{"--block", "256x"}, block},
        {{"--tempo", "0"}, tempo},
        {{"--tempo", "0.5"}, tempo},
        {{"--tempo", "1000.5"}, tempo},
        {{"--tempo", "-120"}, tempo},
        {{"--tempo", "nan"}, tempo},
        {{"--tempo", "inf"}, tempo},
        {{"--tempo", "1e400"}, tempo},
        {{"--tempo", "120bpm"}, tempo},
        {{"--tempo", ""}, tempo},
        {{"--tail", "-0.1"}, tail},
        {{"--tail", "600.5"}, tail},
        {{"--tail", "nan"}, tail},
        {{"--tail", "inf"}, tail},
        {{"--tail", "2s"}, tail},
        {{"--tail", "."}, tail},
        {{"--tail", "1e"}, tail},
        {{"--version", "2147483648"}, version},
        {{"--version", "-2147483649"}, version},
        {{"--version", "2400.0"}, version},
        {{"--version", "1e3"}, version},
        {{"--version", ""}, version},
        {{"--param", "68=0.5"}, param + ", not '68=0.5'"},
        {{"--param", "-1=0.5"}, param},
        {{"--param", "3=1.5"}, param},
        {{"--param", "3=-0.1"}, param},
        {{"--param", "3=nan"}, param},
        {{"--param", "3=0.5x"}, param},
        {{"--param", "3="}, param},
        {{"--param", "=0.5"}, param},
        {{"--param", "3"}, param},
        {{"--param", "x=0.5"}, param},
        // A value missing at the end of the line.
        {{"--tempo"}, "--tempo needs a value: a number of beats per minute 1..1000"},
        {{"--version", "7", "--no-callback"}, "--version and --no-callback exclude each other"},
    };
    const std::string wav = ::testing::TempDir() + "/kt_host_cli_refused.wav";
    for (const Case& c : cases) {
        // Removing the file first lets exists() report on this run alone.
        std::remove(wav.c_str());
        std::vector<std::string> args = {"render", kMissingPlugin, "--pattern", "note:36@0", "--out", wav};
        args.insert(args.end(), c.args.begin(), c.args.end());
        HostRun run = runHost(args);
        std::string shown;
        for (const std::string& a : c.args) shown += " [" + a + "]";
        EXPECT_EQ(run.status, 2) << shown << ": " << run.err;
        EXPECT_NE(run.err.find("host: " + c.message), std::string::npos) << shown << ": " << run.err;
        EXPECT_EQ(run.err.find("cannot load"), std::string::npos) << shown << ": " << run.err;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_FALSE(exists(wav)) << shown;
    }

    // The same line with good values does try the plug-in, and fails on it.
    HostRun control = runHost({"render", kMissingPlugin, "--pattern", "note:36@0", "--program", "119", "--out", wav});
    // With good values, the status and message come from the failed load, which shows the options
    // passed.
    EXPECT_EQ(control.status, 1) << control.err;
    EXPECT_NE(control.err.find("cannot load " + kMissingPlugin), std::string::npos) << control.err;
}

// Each edge value must render: exit status 0 and a line containing " frames ".
TEST(HostCommandLine, EveryRangeEdgeRenders) {
    const std::vector<std::vector<std::string>> cases = {
        {"--rate", "8000"},
        {"--rate", "192000"},
        {"--block", "1"},
        {"--block", "65536"},
        {"--tempo", "1"},
        {"--tempo", "1000"},
        {"--tempo", "97.5"},
        {"--tail", "0"},
        {"--tail", ".25"},
        {"--tail", "2.5e-2"},
        {"--version", "-2147483648"},
        {"--version", "2147483647"},
        {"--program", "0"},
        {"--param", "0=0"},
        {"--param", "0=1"},
        {"--param", "0=0.25"},
    };
    const std::string wav = ::testing::TempDir() + "/kt_host_cli_edge.wav";
    for (const std::vector<std::string>& c : cases) {
        // A case's options come after these, so the --tail cases give --tail twice on one line.
        std::vector<std::string> args = {"render", kTonePath, "--pattern", "note:69@0", "--tail", "0.01", "--out", wav};
        args.insert(args.end(), c.begin(), c.end());
        HostRun run = runHost(args);
        EXPECT_EQ(run.status, 0) << c[0] << " " << c[1] << ": " << run.err;
        EXPECT_NE(run.out.find(" frames "), std::string::npos) << c[0] << " " << c[1];
    }
}

// These indices pass the command line's ranges (0..119, 0..67) but are beyond the tone plug-in's
// own counts, so they are refused with status 2 after it loads.
TEST(HostCommandLine, IndicesBeyondTheLoadedPluginAreRefused) {
    // The tone plug-in has one program and one parameter.
    const std::string wav = ::testing::TempDir() + "/kt_host_cli_beyond.wav";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--program", "1"}, "--program 1: the plug-in has 1 program"},
        {{"--param", "1=0.5"}, "--param 1=...: the plug-in has 1 parameter"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", kTonePath, "--pattern", "note:69@0", "--out", wav};
        args.insert(args.end(), c.args.begin(), c.args.end());
        HostRun run = runHost(args);
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_NE(run.err.find("host: " + c.message), std::string::npos) << run.err;
    }
}

// Frames are the last event plus the tail, plus one. For 0.3 s at 48000 that is 14400 + 24000 + 1
// = 38401, and for 0.7 s at 44100 it is 30870 + 1 = 30871.
TEST(HostCommandLine, RenderLengthIsTheLastEventPlusTheRoundedTail) {
    struct Case {
        std::string pattern;
        std::string tail;
        std::string rate;
        std::string frames;
    } cases[] = {
        {"note:69@0.3s", "0.5", "48000", "38401 frames"},
        // 2.3 s is 110399.99... frames in a double: rounded, as an event time is.
        {"note:69@0", "2.3", "48000", "110401 frames"},
        {"note:69@0", "0.7", "44100", "30871 frames"},
    };
    const std::string wav = ::testing::TempDir() + "/kt_host_cli_length.wav";
    for (const Case& c : cases) {
        HostRun run =
            runHost({"render", kTonePath, "--pattern", c.pattern, "--tail", c.tail, "--rate", c.rate, "--out", wav});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(": " + c.frames), std::string::npos) << run.out;
    }
    // Past the longest render: refused before loading, as a bad pattern is.
    HostRun tooLong = runHost({"render", kMissingPlugin, "--pattern", "note:69@590s", "--tail", "11", "--out", wav});
    // 590 s plus an 11 s tail is 601 s, over the 600 s limit. This refusal exits with 1, not the 2
    // that bad option values give.
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_NE(tooLong.err.find("600 s a render may last"), std::string::npos) << tooLong.err;
}

}  // namespace
