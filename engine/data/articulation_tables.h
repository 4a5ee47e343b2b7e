// Tables of the articulation layer of the layered voice.
#pragma once

#include <cstdint>

constexpr int ArticulationPatternCount = 12;
constexpr int ArticulationLayerModeCount = 12;
constexpr int ArticulationPostModeCount = 8;

// Per-faction scales of the articulation; rows 14..19 are zero.
struct ArticulationFactionRow {
    float freqScale;
    float cornerScale;
    float timeScale;
};

struct ArticulationLayerRatio {
    float ratio0;
    float ratio1;
};

extern const ArticulationFactionRow ArticulationFactionRows[20];
// By strike pattern: strikes including the first, and the strike decay in ms.
extern const int32_t ArticulationStrikeCounts[ArticulationPatternCount];
extern const float ArticulationStrikeDecay[ArticulationPatternCount];
// By layer mode: the two layer oscillators' frequency ratios and the
// layer decay relative to the voice's base time.
extern const ArticulationLayerRatio ArticulationLayerRatios[ArticulationLayerModeCount];
extern const float ArticulationLayerDecay[ArticulationLayerModeCount];
