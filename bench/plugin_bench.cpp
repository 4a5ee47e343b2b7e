// Plug-in benchmark: loads the real plug-in through VSTPluginMain as a host
// does and times processReplacing on a few fixed MIDI scenarios, at blocks of
// 64 and 256 frames and at 44.1, 48 and 96 kHz.
//
//   bench [--plugin FILE]... [--seconds S] [--rounds N] [--scenario NAME]...
//         [--rate HZ]... [--block N]...      timed runs, medians of interleaved rounds;
//                                            two or more plug-ins are timed in the same
//                                            rounds, for a fair before/after on a busy machine
//   bench --memory                           resident size of instances
//   bench --count --scenario NAME --rate HZ --block N
//         one run for valgrind --tool=callgrind --collect-atstart=no: only the
//         processReplacing calls are collected (bench/callgrind.sh runs it)
//
// Per scenario and configuration it prints ns per frame, the real-time
// factor, and the worst and 99th-percentile block as a share of the block's
// time budget (frames / rate). The first block of a freshly loaded plug-in
// also pays for its first touch of code and tables, so it has a column of its
// own and the worst and 99th percentile are taken over the blocks after it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/host/vst_host.h"

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KT_HAVE_CALLGRIND 1
#endif
#endif
#ifndef KT_HAVE_CALLGRIND
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

using kthost::Host;
using kthost::MidiMessage;

enum class Scenario { Typical, Typical84, Dense, Idle, Tails, Slots32 };

struct ScenarioInfo {
    Scenario id;
    const char* name;
    const char* description;
};

const ScenarioInfo Scenarios[] = {
    {Scenario::Typical, "typical", "program 0, notes 36 38 37 38 36 39 37 38, 16ths at 120 bpm"},
    {Scenario::Typical84, "typical84", "the same on program 84"},
    {Scenario::Dense, "dense", "program 0, notes 36..51 round robin, 16ths at 120 bpm"},
    {Scenario::Idle, "idle", "program 0 switched on, no notes"},
    {Scenario::Tails, "tails", "program 0, notes 36..51 once at frame 0, then silence"},
    {Scenario::Slots32, "slots32", "32 slots on different kits, all struck every beat, audition every beat"},
};

constexpr int Velocity = 100;
constexpr double Tempo = 120.0;

std::string executableDir() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    std::string s(path);
    return s.substr(0, s.find_last_of('/'));
}

MidiMessage noteOn(int64_t frame, int note) {
    MidiMessage m;
    m.frame = frame;
    m.bytes[0] = 0x90;
    m.bytes[1] = static_cast<uint8_t>(note);
    m.bytes[2] = Velocity;
    return m;
}

// Indices of the editor parameters, found by name so the bench follows the
// plug-in's own table.
struct EditorParameters {
    int targetPad = -1, sourceFaction = -1, instrument = -1, sound = -1, audition = -1, assign = -1, canAssign = -1,
        mapName1 = -1, mapBank = -1;
    bool complete() const {
        return targetPad >= 0 && sourceFaction >= 0 && instrument >= 0 && sound >= 0 && audition >= 0 && assign >= 0 &&
               canAssign >= 0 && mapName1 >= 0 && mapBank >= 0;
    }
};

EditorParameters findEditorParameters(Host& host) {
    EditorParameters p;
    const int count = host.effect()->numParams;
    for (int i = 0; i < count; ++i) {
        const std::string name = host.parameterName(i);
        if (name == "Target pad") p.targetPad = i;
        if (name == "Source faction") p.sourceFaction = i;
        if (name == "Instrument") p.instrument = i;
        if (name == "Sound") p.sound = i;
        if (name == "Audition") p.audition = i;
        if (name == "Assign sound") p.assign = i;
        if (name == "Assignable") p.canAssign = i;
        if (name == "Mapped pad 1") p.mapName1 = i;
        if (name == "Pad map bank") p.mapBank = i;
    }
    return p;
}

float choiceValue(int k, int count) {
    return static_cast<float>(k) / static_cast<float>(count - 1);
}

constexpr int FactionChoices = 20;
constexpr int CategoryChoices = 9;
constexpr int SoundChoices = 24;
constexpr int SlotChoices = 32;
constexpr float SoundNumberMax = 3264.0f;

// The kit design a mapped slot plays (from its sound number), -1 when none.
int mappedDesign(Host& host, const EditorParameters& p, int slot) {
    host.setParameter(p.mapBank, slot < 16 ? 0.0f : 1.0f);
    const int number = static_cast<int>(host.parameter(p.mapName1 + slot % 16) * SoundNumberMax + 0.5f);
    return number >= 1 ? (number - 1) / 16 : -1;
}

// Assigns sounds of as many different kits as it can to the 32 slots, through
// the pad editor as a user would; returns the number of different kits.
int mapSlotsToDifferentKits(Host& host, const EditorParameters& p) {
    std::set<int> designs;
    std::vector<float> left, right;
    for (int slot = 0; slot < SlotChoices; ++slot) {
        host.setParameter(p.targetPad, choiceValue(slot, SlotChoices));
        bool placed = false;
        for (int attempt = 0; attempt < FactionChoices * CategoryChoices * 3 && !placed; ++attempt) {
            const int faction = (slot + attempt) % FactionChoices;
            const int category = (slot + attempt / FactionChoices) % CategoryChoices;
            const int sound = attempt / (FactionChoices * CategoryChoices);
            host.setParameter(p.sourceFaction, choiceValue(faction, FactionChoices));
            host.setParameter(p.instrument, choiceValue(category, CategoryChoices));
            host.setParameter(p.sound, choiceValue(sound, SoundChoices));
            if (host.parameter(p.canAssign) < 0.5f) continue;
            host.setParameter(p.assign, 1.0f);
            host.processBlock(64, left, right);  // the engine takes the map in its next block
            const int design = mappedDesign(host, p, slot);
            if (design >= 0 && designs.insert(design).second) placed = true;
        }
    }
    // Hi-hat assignments write two slots: count what the map holds now.
    designs.clear();
    for (int slot = 0; slot < SlotChoices; ++slot) designs.insert(mappedDesign(host, p, slot));
    return static_cast<int>(designs.size());
}

struct Run {
    std::unique_ptr<Host> host;
    std::vector<MidiMessage> events;  // sorted by frame
    std::vector<int64_t> auditionFrames;
    EditorParameters editor;
    int kits = 0;
};

std::unique_ptr<Host> openPlugin(const std::string& path, float rate, int block) {
    auto host = std::make_unique<Host>();
    if (!host->load(path)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), host->error().c_str());
        std::exit(1);
    }
    host->open();
    host->setSampleRate(rate);
    host->setBlockSize(block);
    host->mainsChanged(true);
    return host;
}

Run prepare(const std::string& path, Scenario scenario, float rate, int block, int64_t frames) {
    Run run;
    run.host = openPlugin(path, rate, block);
    Host& host = *run.host;
    host.setProgram(scenario == Scenario::Typical84 ? 84 : 0);
    const double step = rate * 60.0 / Tempo / 4.0;  // a 16th note
    const int typical[] = {36, 38, 37, 38, 36, 39, 37, 38};
    switch (scenario) {
        case Scenario::Typical:
        case Scenario::Typical84:
        case Scenario::Dense:
            for (int64_t i = 0; static_cast<int64_t>(static_cast<double>(i) * step) < frames; ++i) {
                const int note = scenario == Scenario::Dense ? 36 + static_cast<int>(i % 16) : typical[i % 8];
                run.events.push_back(noteOn(static_cast<int64_t>(static_cast<double>(i) * step), note));
            }
            break;
        case Scenario::Idle:
            break;
        case Scenario::Tails:
            for (int note = 36; note <= 51; ++note) run.events.push_back(noteOn(0, note));
            break;
        case Scenario::Slots32: {
            run.editor = findEditorParameters(host);
            if (!run.editor.complete()) {
                std::fprintf(stderr, "the plug-in lacks the pad editor parameters\n");
                std::exit(1);
            }
            run.kits = mapSlotsToDifferentKits(host, run.editor);
            for (int64_t i = 0; static_cast<int64_t>(static_cast<double>(i) * step * 4.0) < frames; ++i) {
                const int64_t at = static_cast<int64_t>(static_cast<double>(i) * step * 4.0);
                for (int note = 36; note <= 67; ++note) run.events.push_back(noteOn(at, note));  // slots 0..31
                run.auditionFrames.push_back(at);
            }
            break;
        }
    }
    // Settle the program change and the pad map before timing.
    std::vector<float> left, right;
    host.processBlock(block, left, right);
    return run;
}

struct Timing {
    double nsPerFrame;
    double realTime;
    double firstShare;  // the first block / its budget
    double worstShare;  // worst block after the first / its budget
    double p99Share;
};

// Plays the scenario; with timing, measures every processReplacing call.
Timing play(Run& run, float rate, int block, int64_t frames, bool count) {
    Host& host = *run.host;
    vst2::AEffect* effect = host.effect();
    std::vector<float> bufferL(static_cast<size_t>(block)), bufferR(static_cast<size_t>(block));
    std::vector<float> inL(static_cast<size_t>(block)), inR(static_cast<size_t>(block));
    float* outputs[2] = {bufferL.data(), bufferR.data()};
    float* inputs[2] = {inL.data(), inR.data()};
    std::vector<double> blockNs;
    blockNs.reserve(static_cast<size_t>(frames / block + 1));
    size_t next = 0, nextAudition = 0;
    double total = 0.0;
    int64_t done = 0;
    for (int64_t pos = 0; pos < frames; pos += block) {
        const int n = static_cast<int>(std::min<int64_t>(block, frames - pos));
        std::vector<MidiMessage> events;
        while (next < run.events.size() && run.events[next].frame < pos + n) {
            MidiMessage m = run.events[next++];
            m.frame -= pos;
            events.push_back(m);
        }
        if (!events.empty()) host.sendEvents(events);
        while (nextAudition < run.auditionFrames.size() && run.auditionFrames[nextAudition] < pos + n) {
            host.setParameter(run.editor.audition, 1.0f);
            ++nextAudition;
        }
        if (count) {
            CALLGRIND_TOGGLE_COLLECT;
            effect->processReplacing(effect, inputs, outputs, n);
            CALLGRIND_TOGGLE_COLLECT;
        } else {
            auto start = std::chrono::steady_clock::now();
            effect->processReplacing(effect, inputs, outputs, n);
            const double ns =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            blockNs.push_back(ns);
            total += ns;
            // The test host logs every callback (the plug-in asks for the time
            // each block); emptying the log here, untimed, keeps its growth out
            // of the blocks.
            host.clearCalls();
        }
        done += n;
    }
    Timing t{};
    if (count || blockNs.empty()) return t;
    const double budgetNs = 1e9 * block / rate;
    t.firstShare = blockNs.front() / budgetNs;
    std::vector<double> sorted(blockNs.size() > 1 ? blockNs.begin() + 1 : blockNs.begin(), blockNs.end());
    std::sort(sorted.begin(), sorted.end());
    t.nsPerFrame = total / static_cast<double>(done);
    t.realTime = 1e9 / rate / t.nsPerFrame;
    t.worstShare = sorted.back() / budgetNs;
    t.p99Share =
        sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(sorted.size())))] / budgetNs;
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Resident size: one instance after construction and after playing every
// program, then sixteen instances in one process.
int memoryReport(const std::string& path) {
    const float rate = 48000.0f;
    const int block = 256;
    std::vector<float> left, right;
    const long before = residentKiB();
    auto first = openPlugin(path, rate, block);
    const long constructed = residentKiB();
    const int programs = first->effect()->numPrograms;
    for (int p = 0; p < programs; ++p) {
        first->setProgram(p);
        std::vector<MidiMessage> notes;
        for (int note = 36; note <= 67; ++note) notes.push_back(noteOn(0, note));
        first->sendEvents(notes);
        for (int b = 0; b < 8; ++b) first->processBlock(block, left, right);
    }
    const long played = residentKiB();
    std::vector<std::unique_ptr<Host>> more;
    for (int i = 1; i < 16; ++i) {
        more.push_back(openPlugin(path, rate, block));
        more.back()->processBlock(block, left, right);
    }
    const long sixteen = residentKiB();
    std::printf("resident size (VmRSS, KiB): process before loading %ld\n", before);
    std::printf("  one instance after construction:         +%ld KiB\n", constructed - before);
    std::printf("  one instance after playing %d programs: +%ld KiB\n", programs, played - before);
    std::printf("  sixteen instances (one of them played):  +%ld KiB\n", sixteen - before);
    return 0;
}

const ScenarioInfo* findScenario(const std::string& name) {
    for (const ScenarioInfo& s : Scenarios) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> plugins;
    double seconds = 5.0;
    int rounds = 5;
    bool count = false, memory = false;
    std::vector<const ScenarioInfo*> scenarios;
    std::vector<float> rates;
    std::vector<int> blocks;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--plugin" && hasValue) {
            plugins.push_back(argv[++i]);
        } else if (a == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--rounds" && hasValue) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--scenario" && hasValue) {
            const ScenarioInfo* s = findScenario(argv[++i]);
            if (!s) {
                std::fprintf(stderr, "unknown scenario %s\n", argv[i]);
                return 2;
            }
            scenarios.push_back(s);
        } else if (a == "--rate" && hasValue) {
            rates.push_back(static_cast<float>(std::atof(argv[++i])));
        } else if (a == "--block" && hasValue) {
            blocks.push_back(std::atoi(argv[++i]));
        } else if (a == "--count") {
            count = true;
        } else if (a == "--memory") {
            memory = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench [--plugin FILE] [--seconds S] [--rounds N] [--scenario NAME]... [--rate HZ]... "
                         "[--block N]... [--count] [--memory]\n");
            return 2;
        }
    }
    if (plugins.empty()) plugins.push_back(executableDir() + "/../plugin/KestruneTessaly.so");
    const std::string& plugin = plugins.front();
    if (memory) return memoryReport(plugin);
    if (scenarios.empty()) {
        for (const ScenarioInfo& s : Scenarios) scenarios.push_back(&s);
    }
    if (rates.empty()) rates = {44100.0f, 48000.0f, 96000.0f};
    if (blocks.empty()) blocks = {64, 256};

    if (count) {
        // One scenario at one configuration; callgrind's collected total divided
        // by the frames printed here is the instructions per frame.
        const ScenarioInfo* s = scenarios.front();
        const float rate = rates.front();
        const int block = blocks.front();
        const int64_t frames = static_cast<int64_t>(seconds * rate);
        Run run = prepare(plugin, s->id, rate, block, frames);
        play(run, rate, block, frames, true);
        std::printf("%s rate %.0f block %d frames %lld\n", s->name, rate, block, static_cast<long long>(frames));
        return 0;
    }

    struct Config {
        size_t plugin;
        const ScenarioInfo* scenario;
        float rate;
        int block;
        std::vector<Timing> rounds;
        int kits;
    };
    std::vector<Config> configs;
    for (const ScenarioInfo* s : scenarios) {
        for (float rate : rates) {
            for (int block : blocks) {
                for (size_t p = 0; p < plugins.size(); ++p) configs.push_back({p, s, rate, block, {}, 0});
            }
        }
    }
    // Interleaved rounds: each round plays every configuration once, so a
    // slow spell of a shared machine spreads over all of them.
    for (int r = 0; r < rounds; ++r) {
        for (Config& c : configs) {
            const int64_t frames = static_cast<int64_t>(seconds * c.rate);
            Run run = prepare(plugins[c.plugin], c.scenario->id, c.rate, c.block, frames);
            c.kits = run.kits;
            c.rounds.push_back(play(run, c.rate, c.block, frames, false));
        }
    }
    std::printf("%.1f s of audio per run, medians of %d interleaved rounds\n", seconds, rounds);
    const bool several = plugins.size() > 1;
    for (size_t p = 0; several && p < plugins.size(); ++p) {
        std::printf("plug-in %c: %s\n", static_cast<char>('a' + p), plugins[p].c_str());
    }
    std::printf("%-10s %6s %5s %10s %10s %9s %9s %9s\n", "scenario", "rate", "block", "ns/frame", "x realtime",
                "first %", "worst %", "p99 %");
    const ScenarioInfo* last = nullptr;
    for (const Config& c : configs) {
        if (c.scenario != last) {
            std::printf("# %s: %s", c.scenario->name, c.scenario->description);
            if (c.scenario->id == Scenario::Slots32) std::printf(" (%d different kits mapped)", c.kits);
            std::printf("\n");
            last = c.scenario;
        }
        std::vector<double> ns, rt, first, worst, p99;
        for (const Timing& t : c.rounds) {
            ns.push_back(t.nsPerFrame);
            rt.push_back(t.realTime);
            first.push_back(t.firstShare * 100.0);
            worst.push_back(t.worstShare * 100.0);
            p99.push_back(t.p99Share * 100.0);
        }
        std::printf("%-10s %6.0f %5d %10.1f %10.1f %9.2f %9.2f %9.2f", c.scenario->name, c.rate, c.block, median(ns),
                    median(rt), median(first), median(worst), median(p99));
        if (several) std::printf("  %c", static_cast<char>('a' + c.plugin));
        std::printf("\n");
    }
    // Tails against the typical groove, per configuration, from the same run.
    for (const Config& tails : configs) {
        if (tails.scenario->id != Scenario::Tails) continue;
        for (const Config& typical : configs) {
            if (typical.scenario->id != Scenario::Typical || typical.rate != tails.rate ||
                typical.block != tails.block || typical.plugin != tails.plugin)
                continue;
            std::vector<double> ratio;
            for (size_t r = 0; r < tails.rounds.size(); ++r) {
                ratio.push_back(tails.rounds[r].nsPerFrame / typical.rounds[r].nsPerFrame);
            }
            std::printf("tails / typical at %.0f Hz, block %d: %.2f", tails.rate, tails.block, median(ratio));
            if (several) std::printf("  %c", static_cast<char>('a' + tails.plugin));
            std::printf("\n");
        }
    }
    return 0;
}
