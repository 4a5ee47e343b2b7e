// The goals the factory content is held to, judged on a measurement.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "instrument/catalogue/catalogue.h"
#include "tools/levels/content_render.h"

namespace ktlevels {
namespace {

// How far, in dB, a program's groove may stray from the median over all programs.
constexpr double GrooveBandDb = 3.0;
// Allowed distance, per class, of a faction's median level re kick from the median of the
// recipe-built factions.
constexpr double ReKickBandDb = 2.0;
constexpr double TwinShareLimit = 0.05;  // of all pads, at most this many with a twin in another kit
// Share of a snare's energy below 200 Hz at which it counts as too dark; reaching it offends.
constexpr double SnareLowShareLimit = 0.5;
// Sounds that fixed reference rows decide: design 0's rows (the other kits
// are balanced against them) and the fixed velocity layer that releases
// design 170's second kick early. What they are is not the content's to
// change, so the shape goals do not count them.
constexpr int FixedReferenceDesign = 0;
constexpr int FixedKickLayerDesign = 170;
constexpr int SecondKickPad = 8;

// True for every pad of the reference design and for pad 8 of design 170; smoothDecay and
// snareBrightness leave these out.
bool fixedByReferenceRow(const PadHit& h) {
    return h.design == FixedReferenceDesign || (h.design == FixedKickLayerDesign && h.pad == SecondKickPad);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed 512-byte buffer; vsnprintf cuts longer text short and still terminates it.
std::string format(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

std::string where(const PadHit& h) {
    return format("program %d pad %d (%s)", h.program, h.pad, h.name.c_str());
}

// Met when every program's groove loudness lies within GrooveBandDb of the median over all
// programs. With a median of -14 LUFS, -16.5 passes and -17.2 offends at -3.2 dB. The summary also
// names the quietest and the loudest program.
GoalResult grooveLoudness(const ContentMeasurement& m) {
    GoalResult g;
    g.name = "G1 groove loudness";
    std::vector<double> values;
    for (const ProgramGroove& gr : m.grooves) values.push_back(gr.lufs);
    const double mid = median(values);
    // Sentinels that any real LUFS figure beats, so the first groove sets both extremes.
    double lowest = 1e9, highest = -1e9;
    int lowProgram = -1, highProgram = -1;
    for (const ProgramGroove& gr : m.grooves) {
        if (gr.lufs < lowest) lowest = gr.lufs, lowProgram = gr.program;
        if (gr.lufs > highest) highest = gr.lufs, highProgram = gr.program;
        if (std::fabs(gr.lufs - mid) > GrooveBandDb) {
            g.offenders.push_back(
                format("program %d groove %.1f LUFS, %+.1f dB re the median", gr.program, gr.lufs, gr.lufs - mid));
        }
    }
    g.met = g.offenders.empty();
    g.summary = format(
        "median %.1f LUFS, span %.1f dB (program %d %.1f, program %d %.1f); %zu of %zu outside +-%.0f dB", mid,
        highest - lowest, lowProgram, lowest, highProgram, highest, g.offenders.size(), m.grooves.size(), GrooveBandDb);
    return g;
}

// For each class, compares every faction's median re kick with the median over all recipe-built
// factions, its own included. A NaN from medianReKick skips that class or faction.
GoalResult balanceReKick(const ContentMeasurement& m) {
    GoalResult g;
    g.name = "G2 balance re kick";
    double worst = 0.0;
    std::string worstText = "none";
    for (int cls = 0; cls < ReKickClassCount; ++cls) {
        const double reference = medianReKick(m, cls, 0, FactionsBuiltFromRecipes - 1);
        if (std::isnan(reference)) continue;
        for (int f = 0; f < FactionCount; ++f) {
            const double value = medianReKick(m, cls, f, f);
            if (std::isnan(value)) continue;
            const double off = value - reference;
            // worst keeps the sign of the largest absolute offset, so the summary shows whether
            // that faction sits loud or quiet.
            if (std::fabs(off) > std::fabs(worst)) {
                worst = off;
                worstText = format("faction %d %s", f, ReKickClassNames[cls]);
            }
            if (std::fabs(off) > ReKickBandDb) {
                g.offenders.push_back(
                    format("faction %d %s median %.1f dB re kick, %+.1f dB off the %.1f of factions 0..13", f,
                           ReKickClassNames[cls], value, off, reference));
            }
        }
    }
    // Factions 14..19 together against 0..13, the figure the balance is known by.
    std::string together;
    // Compares the later factions, taken together, with the recipe-built ones; this figure only
    // goes into the summary and does not decide met.
    for (int cls = 0; cls < ReKickClassCount; ++cls) {
        const double a = medianReKick(m, cls, 0, FactionsBuiltFromRecipes - 1);
        const double b = medianReKick(m, cls, FactionsBuiltFromRecipes, FactionCount - 1);
        if (std::isnan(a) || std::isnan(b)) continue;
        together += format(" %s %+.1f", ReKickClassNames[cls], b - a);
    }
    g.met = g.offenders.empty();
    g.summary = format("%zu faction medians outside +-%.0f dB, worst %s %+.1f dB; factions 14..19 re 0..13:%s",
                       g.offenders.size(), ReKickBandDb, worstText.c_str(), worst, together.c_str());
    return g;
}

// Offenders are pads whose envelope has a cliff, apart from closed hats, gated models and fixed
// reference rows, whose fast fall is intended. The T60 medians of cymbals and open hats are
// gathered from every hit, cliff or not, and serve only the summary.
GoalResult smoothDecay(const ContentMeasurement& m) {
    GoalResult g;
    g.name = "G3 smooth decay";
    int all = 0, sampled = 0, excused = 0;
    std::vector<double> t60[2][2];  // [cymbal, open hat][factions 0..13, 14..19]
    for (const PadHit& h : m.hits) {
        // Group 0 holds the recipe-built factions and group 1 the rest, matching t60's second
        // index.
        const int group = h.faction < FactionsBuiltFromRecipes ? 0 : 1;
        if (h.category == CategoryCymbals) t60[0][group].push_back(h.t60);
        if (h.openHat) t60[1][group].push_back(h.t60);
        if (!h.cliff.found) continue;
        ++all;
        if (h.closedHat || h.gated || fixedByReferenceRow(h)) {
            ++excused;
            continue;
        }
        // Counts the offenders in the later factions for the summary.
        if (h.faction >= FactionsBuiltFromRecipes) ++sampled;
        g.offenders.push_back(
            format("%s falls %.0f dB from %.3f s", where(h).c_str(), h.cliff.dropDb, h.cliff.seconds));
    }
    g.met = g.offenders.empty();
    g.summary = format(
        "%d pads with a cliff, %d of them closed hats, gated models or fixed rows; %zu offenders (%d in factions "
        "14..19); median T60 of cymbals %.2f s (factions 0..13), %.2f s (14..19), of open hats %.2f s, %.2f s",
        all, excused, g.offenders.size(), sampled, median(t60[0][0]), median(t60[0][1]), median(t60[1][0]),
        median(t60[1][1]));
    return g;
}

// twins holds indices into m.hits. A twin in the same program always offends. A twin in another
// program offends only when both pads are kicks of one faction. On top of that, the pads that have
// any twin in another kit may make up at most TwinShareLimit of all pads.
GoalResult distinctSounds(const ContentMeasurement& m) {
    GoalResult g;
    g.name = "G4 distinct sounds";
    int acrossKits = 0, inKit = 0, kickPairs = 0;
    for (std::size_t i = 0; i < m.hits.size(); ++i) {
        const PadHit& a = m.hits[i];
        bool other = false;
        for (int j : a.twins) {
            const PadHit& b = m.hits[static_cast<std::size_t>(j)];
            // Set before the once-per-pair skip, so every pad with a twin in another kit is
            // counted, not every pair.
            if (b.program != a.program) other = true;
            if (static_cast<std::size_t>(j) < i) continue;  // each pair once
            if (b.program == a.program) {
                ++inKit;
                g.offenders.push_back(
                    format("%s and pad %d (%s) are one sound", where(a).c_str(), b.pad, b.name.c_str()));
            } else if (a.faction == b.faction && a.category == CategoryKick && b.category == CategoryKick) {
                ++kickPairs;
                g.offenders.push_back(
                    format("kicks %s and %s of faction %d are twins", where(a).c_str(), where(b).c_str(), a.faction));
            }
        }
        if (other) ++acrossKits;
    }
    // Rounded down: 400 pads allow 20, and 19 pads allow none.
    const int allowed = static_cast<int>(std::floor(TwinShareLimit * static_cast<double>(m.hits.size())));
    if (acrossKits > allowed) {
        g.offenders.push_back(
            format("%d pads have a near twin in another kit, at most %d allowed", acrossKits, allowed));
    }
    g.met = g.offenders.empty();
    g.summary = format(
        "%d of %zu pads with a twin in another kit (allowed %d); %d twin pairs inside a kit; %d twin "
        "kick pairs inside a faction",
        acrossKits, m.hits.size(), allowed, inKit, kickPairs);
    return g;
}

// Flags each snare, fixed reference rows aside, whose lowShare reaches the limit; worst tracks the
// darkest snare that is counted.
GoalResult snareBrightness(const ContentMeasurement& m) {
    GoalResult g;
    g.name = "G5 snare low share";
    double worst = 0.0;
    std::string worstText = "none";
    int snares = 0, fixed = 0;
    for (const PadHit& h : m.hits) {
        if (h.category != CategorySnare) continue;
        if (fixedByReferenceRow(h)) {
            ++fixed;
            continue;
        }
        ++snares;
        if (h.lowShare > worst) {
            worst = h.lowShare;
            worstText = where(h);
        }
        if (h.lowShare >= SnareLowShareLimit) {
            g.offenders.push_back(
                format("%s has %.0f %% of its energy below 200 Hz", where(h).c_str(), 100.0 * h.lowShare));
        }
    }
    g.met = g.offenders.empty();
    g.summary = format(
        "%zu of %d snares with half their energy or more below 200 Hz (%d of the fixed reference kit not counted); "
        "worst %s %.0f %%",
        g.offenders.size(), snares, fixed, worstText.c_str(), 100.0 * worst);
    return g;
}

}  // namespace

// Judges each of the five goals on the same measurement, independently, and returns them in this
// order.
std::vector<GoalResult> evaluateGoals(const ContentMeasurement& m) {
    return {grooveLoudness(m), balanceReKick(m), smoothDecay(m), distinctSounds(m), snareBrightness(m)};
}

}  // namespace ktlevels
