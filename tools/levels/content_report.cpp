// content_report: measures the factory content through the plug-in's entry
// point, as a drum-machine user hears it, and prints every figure the
// content is judged by (tools/levels/content_render.h).
//
//   content_report [PLUGIN] [--programs LIST] [--threads N] [--machine]
//
// PLUGIN defaults to the plug-in of the same build (build/native/plugin/
// KestruneTessaly.so for the native build: the file build.sh installs as
// dist/native/KestruneTessaly.so), whatever the current folder. LIST is comma-separated
// programs or ranges ("84-119,3"). --machine prints, for the kit level fit
// (tools/content/pad_levels.py), one line per pad and per groove:
//   pad PROGRAM PAD DESIGN CLASS SOUND_LUFS GAIN_DB SOUND_ENERGY_DB
//   groove PROGRAM DESIGN SOUND_LUFS
// CLASS is kick, snare, clap, closed-hat, open-hat, cymbal, tom or other;
// SOUND_LUFS is the loudness with the design's output trim (and, for a pad,
// its pad gain GAIN_DB) taken out, so the figures describe the sounds
// rather than the levels they were measured at; SOUND_ENERGY_DB is the
// hit's ungated K-weighted energy, likewise; a groove is measured with
// the pad gains its pads' lines give.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "instrument/catalogue/catalogue.h"
#include "tools/levels/content_render.h"

namespace {

using namespace ktlevels;

int usage() {
    std::fprintf(stderr, "usage: content_report [PLUGIN] [--programs LIST] [--threads N] [--machine]\n");
    return 2;
}

bool parsePrograms(const char* text, std::vector<int>& out) {
    std::string s = text;
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t comma = s.find(',', start);
        const std::string item = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int a = 0, b = 0;
        char tail = 0;
        if (std::sscanf(item.c_str(), "%d-%d%c", &a, &b, &tail) == 2) {
        } else if (std::sscanf(item.c_str(), "%d%c", &a, &tail) == 1) {
            b = a;
        } else {
            return false;
        }
        if (a < 0 || b >= ProgramCount || a > b) return false;
        for (int p = a; p <= b; ++p) out.push_back(p);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !out.empty();
}

std::string twinList(const ContentMeasurement& m, const PadHit& h) {
    std::string s;
    for (int j : h.twins) {
        const PadHit& t = m.hits[static_cast<std::size_t>(j)];
        char text[32];
        std::snprintf(text, sizeof text, "%s%d:%d", s.empty() ? "" : ",", t.program, t.pad);
        s += text;
    }
    return s.empty() ? "-" : s;
}

const char* levelClassOf(const PadHit& h) {
    switch (reKickClassOf(h)) {
        case ReKickSnare:
            return "snare";
        case ReKickClap:
            return "clap";
        case ReKickClosedHat:
            return "closed-hat";
        case ReKickOpenHat:
            return "open-hat";
        case ReKickCymbal:
            return "cymbal";
        default:
            break;
    }
    if (h.category == CategoryKick) return "kick";
    if (h.category == CategoryToms) return "tom";
    return "other";
}

void printMachine(const ContentMeasurement& m) {
    for (const PadHit& h : m.hits) {
        const double level = h.padGainDb + designOutputTrimDb(h.design);
        std::printf("pad %d %d %d %s %.3f %.3f %.3f\n", h.program, h.pad, h.design, levelClassOf(h), h.lufs - level,
                    h.padGainDb, h.energyDb - level);
    }
    for (const ProgramGroove& g : m.grooves) {
        const int design = static_cast<int>(ProgramKitDesign[g.program]);
        std::printf("groove %d %d %.3f\n", g.program, design, g.lufs - designOutputTrimDb(design));
    }
}

// The other categories re kick, for the report only (the kit's own kick,
// pad 0, left out).
constexpr int OtherCategories[] = {CategoryKick, CategoryToms, CategoryRim, CategoryShaker, CategoryPercussion};

double medianOfCategory(const ContentMeasurement& m, int category, int firstFaction, int lastFaction) {
    std::vector<double> values;
    for (const PadHit& h : m.hits) {
        if (h.pad != 0 && h.category == category && reKickClassOf(h) < 0 && h.faction >= firstFaction &&
            h.faction <= lastFaction) {
            values.push_back(h.lufsReKick);
        }
    }
    return median(values);
}

void printReport(const ContentMeasurement& m) {
    std::printf(
        "# pads: program pad faction category name | LUFS, re kick | T60 s | cliff (time, * a gated model) | "
        "low share | twins (program:pad)\n");
    for (const PadHit& h : m.hits) {
        char cliff[32] = "no";
        if (h.cliff.found) std::snprintf(cliff, sizeof cliff, "yes@%.3f%s", h.cliff.seconds, h.gated ? "*" : "");
        std::printf("%3d %2d %2d %-10s %-18s | %6.1f %+6.1f | %5.2f | %-9s | %3.0f%% | %s\n", h.program, h.pad,
                    h.faction, CategoryNames[h.category], h.name.c_str(), h.lufs, h.lufsReKick, h.t60, cliff,
                    100.0 * h.lowShare, twinList(m, h).c_str());
    }
    std::printf("# grooves: program LUFS\n");
    for (const ProgramGroove& g : m.grooves) std::printf("groove %3d %6.1f\n", g.program, g.lufs);
    std::printf("# faction medians re kick (dB):");
    for (int c = 0; c < ReKickClassCount; ++c) std::printf(" | %s", ReKickClassNames[c]);
    for (int c : OtherCategories) std::printf(" | %s", CategoryNames[c]);
    std::printf("\n");
    for (int f = -1; f < FactionCount; ++f) {
        const int first = f < 0 ? 0 : f, last = f < 0 ? FactionsBuiltFromRecipes - 1 : f;
        bool any = false;
        std::string line = f < 0 ? "factions 0..13" : "faction " + std::to_string(f);
        for (int c = 0; c < ReKickClassCount; ++c) {
            const double v = medianReKick(m, c, first, last);
            char text[32];
            if (std::isnan(v)) {
                std::snprintf(text, sizeof text, " | %6s", "-");
            } else {
                any = true;
                std::snprintf(text, sizeof text, " | %+6.1f", v);
            }
            line += text;
        }
        for (int c : OtherCategories) {
            const double v = medianOfCategory(m, c, first, last);
            char text[32];
            if (std::isnan(v)) {
                std::snprintf(text, sizeof text, " | %6s", "-");
            } else {
                std::snprintf(text, sizeof text, " | %+6.1f", v);
            }
            line += text;
        }
        if (any) std::printf("%s\n", line.c_str());
    }
    for (const GoalResult& g : evaluateGoals(m)) {
        std::printf("%s: %s: %s\n", g.name.c_str(), g.met ? "met" : "NOT met", g.summary.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string plugin = KT_OWN_PLUGIN;
    std::vector<int> programs;
    int threads = 3;
    bool machine = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--machine") {
            machine = true;
        } else if (a == "--programs" && i + 1 < argc) {
            if (!parsePrograms(argv[++i], programs)) return usage();
        } else if (a == "--threads" && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
            if (threads < 1 || threads > 64) return usage();
        } else if (!a.empty() && a[0] != '-') {
            plugin = a;
        } else {
            return usage();
        }
    }
    ContentMeasurement m;
    std::string error;
    if (!measureContent(plugin, programs, threads, m, error)) {
        std::fprintf(stderr, "content_report: %s\n", error.c_str());
        return 1;
    }
    if (machine) {
        printMachine(m);
    } else {
        printReport(m);
    }
    return 0;
}
