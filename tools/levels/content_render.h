// The factory content as a drum-machine user hears it, rendered through the
// plug-in's entry point and measured (tools/levels/content_measure.h): one
// hit of every bank-A pad of every program and a two-bar groove per program,
// and the goals the content is held to. The content report prints these
// figures; the content test asserts the goals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/levels/content_engine.h"
#include "tools/levels/content_measure.h"

namespace ktlevels {

constexpr double RenderRate = 48000.0;
constexpr int RenderBlock = 256;
constexpr double HitSeconds = 3.0;
constexpr int HitVelocity = 100;
constexpr int FirstPadNote = 36;
constexpr int FactionsBuiltFromRecipes = 14;  // factions 0..13; 14..19 play recordings

// One pad hit: where it sits in the catalogue and what it measured.
struct PadHit {
    int program = 0;
    int pad = 0;
    int faction = 0;
    int design = 0;
    int category = 0;
    bool closedHat = false;
    bool openHat = false;
    bool gated = false;  // a model whose gate or choke closes the sound on purpose
    std::string name;
    double lufs = SilentLufs;
    double lufsReKick = 0.0;
    double energyDb = SilentLufs;  // K-weighted, ungated
    double padGainDb = 0.0;        // the design's gain of this pad, as the engine plays it
    double t60 = 0.0;
    Cliff cliff;
    double lowShare = 0.0;
    TwinWindow twin;
    std::vector<int> twins;  // indices into ContentMeasurement::hits
};

struct ProgramGroove {
    int program = 0;
    double lufs = SilentLufs;
};

struct ContentMeasurement {
    std::vector<PadHit> hits;  // programs in the order asked, pads 0..15 each
    std::vector<ProgramGroove> grooves;
};

// Renders and measures the given programs (all when empty) with up to
// `threads` plug-in instances at once. False with a message when the
// plug-in does not load.
bool measureContent(const std::string& pluginPath, const std::vector<int>& programs, int threads,
                    ContentMeasurement& out, std::string& error);

// The goals, each with its figures and a line per offender.
struct GoalResult {
    std::string name;
    bool met = true;
    std::string summary;
    std::vector<std::string> offenders;
};
std::vector<GoalResult> evaluateGoals(const ContentMeasurement& m);

// Categories compared against the kit's kick (closed and open hats apart).
enum ReKickClass { ReKickSnare, ReKickClap, ReKickClosedHat, ReKickOpenHat, ReKickCymbal, ReKickClassCount };
extern const char* const ReKickClassNames[ReKickClassCount];
int reKickClassOf(const PadHit& hit);  // -1 for the other pads
// Median of (class loudness - kick loudness) over the hits of one faction
// (or of factions first..last), NaN when there are none.
double medianReKick(const ContentMeasurement& m, int cls, int firstFaction, int lastFaction);

double median(std::vector<double> values);

}  // namespace ktlevels
