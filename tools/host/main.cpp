// host: a command-line VST 2 host for rendering and inspecting plug-ins.
//
//   host render PLUGIN [--program N] (--midi FILE | --pattern TEXT) [--rate HZ]
//               [--block FRAMES] [--tempo BPM] [--tail SECONDS] [--stopped]
//               [--param INDEX=VALUE]... [--version N | --no-callback] --out FILE.wav
//   host info PLUGIN
//
// Exit status: 0 rendered, 1 a pattern, MIDI file, plug-in or output that
// failed (or a render too long, or a sample that is not finite), 2 a bad
// command line. Every option value is checked against its range before the
// plug-in is loaded; program and parameter indices against the plug-in's
// own counts after.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tools/host/vst_host.h"
#include "tools/host/wav.h"

namespace {

// The ranges of the option values. Program and parameter indices are the
// ones of our instrument; after loading, a plug-in with fewer programs or
// parameters refuses an index beyond its own too.
constexpr long long ProgramCount = 120;
// Indices 0..67 pass the command-line check; a smaller plug-in is checked again after loading.
constexpr long long ParameterCount = 68;
constexpr long long MinRate = 8000;  // the sample rates the instrument plays at
constexpr long long MaxRate = 192000;
// The largest block accepted, in frames; the smallest is 1.
constexpr long long MaxBlock = 65536;
// The version answer is a 32-bit word on every architecture.
constexpr long long MinVersion = std::numeric_limits<std::int32_t>::min();
constexpr long long MaxVersion = std::numeric_limits<std::int32_t>::max();
constexpr double MinTempo = 1.0;
constexpr double MaxTempo = 1000.0;
// The longest render, events and tail together (at 192 kHz about 0.9 GB of
// samples in memory).
constexpr double MaxRenderSeconds = 600.0;

// Exit status 2 marks a bad command line.
int usage() {
    std::fprintf(stderr,
                 "usage: host render PLUGIN [--program N] (--midi FILE | --pattern TEXT) [--rate HZ] [--block N]\n"
                 "                   [--tempo BPM] [--tail SECONDS] [--stopped] [--param I=V]...\n"
                 "                   [--version N | --no-callback] --out FILE.wav\n"
                 "       host info PLUGIN\n");
    return 2;
}

// Prints the message prefixed by the program name and gives status 2, like usage.
int refuse(const std::string& message) {
    std::fprintf(stderr, "host: %s\n", message.c_str());
    return 2;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number in decimal digits with an optional minus sign: no spaces,
// no plus sign, no other base, nothing after it.
bool wholeNumber(const std::string& text, long long lo, long long hi, long long& out) {
    // An optional minus, then one or more digits only: "", "-" and "+5" fail, and "007" is 7.
    // strtoll sets ERANGE for values beyond long long, such as twenty nines; after that, the range
    // check applies.
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (!isDigit(text[k])) return false;
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A finite decimal number ("-1", "0.5", ".5", "2.", "1e-3"): no spaces,
// hexadecimal, nan or inf, nothing after it.
bool decimalNumber(const std::string& text, double lo, double hi, double& out) {
    // The mantissa needs at least one digit, on either side of the point: "." and "-" fail, while
    // "2." and ".5" pass. An exponent needs digits ("1e" fails). "1e400" passes the syntax check,
    // but strtod makes it infinite, and isfinite rejects it.
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != text.size()) return false;
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

std::string range(long long lo, long long hi) {
    return std::to_string(lo) + ".." + std::to_string(hi);
}

std::string range(double lo, double hi) {
    char text[64];
    std::snprintf(text, sizeof text, "%g..%g", lo, hi);
    return text;
}

// What a value option takes, for its messages; empty for an unknown option.
std::string whatOptionTakes(const std::string& option) {
    if (option == "--program") return "a whole number " + range(0, ProgramCount - 1);
    if (option == "--rate") return "a whole number of hertz " + range(MinRate, MaxRate);
    if (option == "--block") return "a whole number of frames " + range(1, MaxBlock);
    if (option == "--tempo") return "a number of beats per minute " + range(MinTempo, MaxTempo);
    if (option == "--tail") return "a number of seconds " + range(0.0, MaxRenderSeconds);
    if (option == "--version") return "a whole number " + range(MinVersion, MaxVersion);
    if (option == "--param")
        return "INDEX=VALUE, INDEX a whole number " + range(0, ParameterCount - 1) + " and VALUE a number 0..1";
    if (option == "--midi" || option == "--out") return "a file";
    if (option == "--pattern") return "a pattern";
    return "";
}

// Adds an "s" unless n is 1, so "1 program" but "0 programs".
std::string counted(int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Loads with the default options, prints the plug-in's header fields, each parameter and each
// program name; status 1 when loading fails.
int info(const std::string& path) {
    kthost::Host host;
    if (!host.load(path)) {
        std::fprintf(stderr, "host: %s\n", host.error().c_str());
        return 1;
    }
    vst2::AEffect* e = host.effect();
    std::printf("effect: %s\nvendor: %s\nproduct: %s\n", host.effectName().c_str(), host.vendorString().c_str(),
                host.productString().c_str());
    std::printf("programs %d, parameters %d, inputs %d, outputs %d, flags 0x%x, version %d\n", e->numPrograms,
                e->numParams, e->numInputs, e->numOutputs, e->flags, e->version);
    for (int i = 0; i < e->numParams; ++i)
        std::printf("param %d: %s = %s %s\n", i, host.parameterName(i).c_str(), host.parameterDisplay(i).c_str(),
                    host.parameterLabel(i).c_str());
    for (int p = 0; p < e->numPrograms; ++p) std::printf("program %d: %s\n", p, host.programNameIndexed(p).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string command = argv[1];
    std::string plugin = argv[2];
    // info ignores everything after the plug-in path.
    if (command == "info") return info(plugin);
    if (command != "render") return usage();

    // program -1 means no program is set on the plug-in. The version default of 2400 is used
    // unless --version is given.
    long long rate = 48000, block = 256, program = -1, version = 2400;
    double tempo = 120, tail = 2;
    bool stopped = false, noCallback = false, versionGiven = false;
    std::string midiFile, pattern, out;
    std::vector<std::pair<int, float>> params;

    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--stopped") {
            stopped = true;
            continue;
        }
        if (a == "--no-callback") {
            noCallback = true;
            continue;
        }
        const std::string takes = whatOptionTakes(a);
        if (takes.empty()) {
            std::fprintf(stderr, "host: unknown option %s\n", quoted(a).c_str());
            // An unknown option prints its own line and then the usage, with status 2.
            return usage();
        }
        // A value option as the last argument has nothing to take.
        if (i + 1 >= argc) return refuse(a + " needs a value: " + takes);
        std::string v = argv[++i];
        const std::string bad = a + " takes " + takes + ", not " + quoted(v);
        if (a == "--rate") {
            if (!wholeNumber(v, MinRate, MaxRate, rate)) return refuse(bad);
        } else if (a == "--block") {
            if (!wholeNumber(v, 1, MaxBlock, block)) return refuse(bad);
        } else if (a == "--tempo") {
            if (!decimalNumber(v, MinTempo, MaxTempo, tempo)) return refuse(bad);
        } else if (a == "--tail") {
            if (!decimalNumber(v, 0.0, MaxRenderSeconds, tail)) return refuse(bad);
        } else if (a == "--program") {
            if (!wholeNumber(v, 0, ProgramCount - 1, program)) return refuse(bad);
        } else if (a == "--version") {
            if (!wholeNumber(v, MinVersion, MaxVersion, version)) return refuse(bad);
            versionGiven = true;
        } else if (a == "--midi") {
            midiFile = v;
        } else if (a == "--pattern") {
            pattern = v;
        } else if (a == "--out") {
            out = v;
        } else {  // --param
            // The split is at the first '=': "3=0.5=1" leaves "0.5=1" as the value, which fails,
            // and "=0.5" fails for its empty index.
            std::size_t eq = v.find('=');
            long long index = 0;
            double value = 0;
            if (eq == std::string::npos || !wholeNumber(v.substr(0, eq), 0, ParameterCount - 1, index) ||
                !decimalNumber(v.substr(eq + 1), 0.0, 1.0, value))
                return refuse(bad);
            params.emplace_back(static_cast<int>(index), static_cast<float>(value));
        }
    }
    if (versionGiven && noCallback) return refuse("--version and --no-callback exclude each other");
    // Both missing or both given are refused alike.
    if (midiFile.empty() == pattern.empty()) return refuse("exactly one of --midi FILE and --pattern TEXT is needed");
    if (out.empty()) return refuse("--out FILE.wav is needed");

    std::vector<kthost::MidiMessage> events;
    std::string error;
    // Event frames are computed at the chosen rate; a pattern also uses the tempo.
    bool parsed = midiFile.empty() ? kthost::parsePattern(pattern, static_cast<double>(rate), tempo, events, error)
                                   : kthost::readMidiFile(midiFile, static_cast<double>(rate), events, error);
    if (!parsed) {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return 1;
    }
    // The frame of the last event in the list is taken as the end of the events; with no events it
    // is 0.
    std::int64_t lastFrame = events.empty() ? 0 : events.back().frame;
    // For example, a tail of 2 s at 48000 Hz is 96000 frames.
    std::int64_t tailFrames = std::llround(tail * static_cast<double>(rate));
    // At 48000 Hz the limit is 600 · 48000 = 28,800,000 frames; this is checked before any memory
    // is allocated or any plug-in is loaded.
    if (static_cast<double>(lastFrame + tailFrames) > MaxRenderSeconds * static_cast<double>(rate)) {
        std::fprintf(stderr,
                     "host: the last event at %.3f s and the tail of %g s make more than the %g s a render may last\n",
                     static_cast<double>(lastFrame) / static_cast<double>(rate), tail, MaxRenderSeconds);
        return 1;
    }
    // The +1 renders the last event's own frame: with no events and no tail, one frame is
    // rendered.
    std::int64_t total = lastFrame + tailFrames + 1;

    kthost::Host host;
    kthost::HostOptions options;
    options.version = static_cast<vst2::intptr>(version);
    options.withCallback = !noCallback;
    if (!host.load(plugin, options)) {
        std::fprintf(stderr, "host: %s\n", host.error().c_str());
        return 1;
    }
    const vst2::AEffect* effect = host.effect();
    // The default of -1 never exceeds the count, so it passes here and is skipped at setProgram.
    if (program >= effect->numPrograms)
        return refuse("--program " + std::to_string(program) + ": the plug-in has " +
                      counted(effect->numPrograms, "program"));
    for (auto& p : params)
        if (p.first >= effect->numParams)
            return refuse("--param " + std::to_string(p.first) + "=...: the plug-in has " +
                          counted(effect->numParams, "parameter"));

    // The time info (tempo, playing unless --stopped, and rate) is in place before the plug-in is
    // opened and can first ask for it.
    host.setTimeInfo(kthost::Host::makeTimeInfo(tempo, !stopped, static_cast<double>(rate)));
    host.open();
    host.setSampleRate(static_cast<float>(rate));
    host.setBlockSize(static_cast<vst2::intptr>(block));
    if (program >= 0) host.setProgram(static_cast<vst2::intptr>(program));
    for (auto& p : params) host.setParameter(p.first, p.second);
    // Processing is switched on only after rate, block size, program and parameters are set.
    host.mainsChanged(true);

    kthost::RenderResult audio = kthost::renderSequence(host, events, total, static_cast<int>(block));
    host.mainsChanged(false);
    host.close();

    // The file is written even when samples are not finite; the exit status still reports that
    // case as 1.
    if (!kthost::writeWavFloatStereo(out, audio.left, audio.right, static_cast<int>(rate))) {
        std::fprintf(stderr, "host: cannot write %s\n", out.c_str());
        return 1;
    }
    kthost::SignalSummary s = kthost::summarize(audio.left, audio.right);
    std::printf("%s: %zu frames (%.2f s) at %lld Hz, peak %.4f, rms %.4f%s\n", out.c_str(), s.frames,
                static_cast<double>(s.frames) / static_cast<double>(rate), rate, s.peak, s.rms,
                s.finite ? "" : ", NOT FINITE");
    // Status 1 when any sample was not finite, otherwise 0.
    return s.finite ? 0 : 1;
}
