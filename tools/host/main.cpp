// host: a command-line VST 2 host for rendering and inspecting plug-ins.
//
//   host render PLUGIN [--program N] (--midi FILE | --pattern TEXT) [--rate HZ]
//               [--block FRAMES] [--tempo BPM] [--tail SECONDS] [--stopped]
//               [--param INDEX=VALUE]... [--version N | --no-callback] --out FILE.wav
//   host info PLUGIN
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/host/vst_host.h"
#include "tools/host/wav.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: host render PLUGIN [--program N] (--midi FILE | --pattern TEXT) [--rate HZ] [--block N]\n"
                 "                   [--tempo BPM] [--tail SECONDS] [--stopped] [--param I=V]...\n"
                 "                   [--version N | --no-callback] --out FILE.wav\n"
                 "       host info PLUGIN\n");
    return 2;
}

bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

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
    if (command == "info") return info(plugin);
    if (command != "render") return usage();

    double rate = 48000, block = 256, tempo = 120, tail = 2, program = -1, version = 2400;
    bool stopped = false, noCallback = false;
    std::string midiFile, pattern, out;
    std::vector<std::pair<int, float>> params;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--stopped") {
            stopped = true;
        } else if (a == "--no-callback") {
            noCallback = true;
        } else if (!hasValue) {
            return usage();
        } else if (a == "--rate") {
            if (!number(argv[++i], rate) || rate < 1) return usage();
        } else if (a == "--block") {
            if (!number(argv[++i], block) || block < 1) return usage();
        } else if (a == "--tempo") {
            if (!number(argv[++i], tempo) || tempo <= 0) return usage();
        } else if (a == "--tail") {
            if (!number(argv[++i], tail) || tail < 0) return usage();
        } else if (a == "--program") {
            if (!number(argv[++i], program)) return usage();
        } else if (a == "--version") {
            if (!number(argv[++i], version)) return usage();
        } else if (a == "--midi") {
            midiFile = argv[++i];
        } else if (a == "--pattern") {
            pattern = argv[++i];
        } else if (a == "--out") {
            out = argv[++i];
        } else if (a == "--param") {
            std::string p = argv[++i];
            std::size_t eq = p.find('=');
            double index = 0, value = 0;
            if (eq == std::string::npos || !number(p.substr(0, eq).c_str(), index) ||
                !number(p.substr(eq + 1).c_str(), value))
                return usage();
            params.emplace_back(static_cast<int>(index), static_cast<float>(value));
        } else {
            return usage();
        }
    }
    if (out.empty() || (midiFile.empty() == pattern.empty())) return usage();

    std::vector<kthost::MidiMessage> events;
    std::string error;
    bool parsed = midiFile.empty() ? kthost::parsePattern(pattern, rate, tempo, events, error)
                                   : kthost::readMidiFile(midiFile, rate, events, error);
    if (!parsed) {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return 1;
    }

    kthost::Host host;
    kthost::HostOptions options;
    options.version = static_cast<vst2::intptr>(version);
    options.withCallback = !noCallback;
    if (!host.load(plugin, options)) {
        std::fprintf(stderr, "host: %s\n", host.error().c_str());
        return 1;
    }
    host.setTimeInfo(kthost::Host::makeTimeInfo(tempo, !stopped, rate));
    host.open();
    host.setSampleRate(static_cast<float>(rate));
    host.setBlockSize(static_cast<vst2::intptr>(block));
    if (program >= 0) host.setProgram(static_cast<vst2::intptr>(program));
    for (auto& p : params) host.setParameter(p.first, p.second);
    host.mainsChanged(true);

    std::int64_t lastFrame = events.empty() ? 0 : events.back().frame;
    std::int64_t total = lastFrame + static_cast<std::int64_t>(tail * rate) + 1;
    kthost::RenderResult audio = kthost::renderSequence(host, events, total, static_cast<int>(block));
    host.mainsChanged(false);
    host.close();

    if (!kthost::writeWavFloatStereo(out, audio.left, audio.right, static_cast<int>(rate))) {
        std::fprintf(stderr, "host: cannot write %s\n", out.c_str());
        return 1;
    }
    kthost::SignalSummary s = kthost::summarize(audio.left, audio.right);
    std::printf("%s: %zu frames (%.2f s) at %.0f Hz, peak %.4f, rms %.4f%s\n", out.c_str(), s.frames, s.frames / rate,
                rate, s.peak, s.rms, s.finite ? "" : ", NOT FINITE");
    return s.finite ? 0 : 1;
}
