// Fixed tables of the hi-hat model (pads 2 and 3 of the designs without a
// metal recipe). The per-design recipe, HatRows, is declared with the
// model in engine/models/hi_hat.h.
#pragma once

#include <cstdint>

constexpr int HatPatternCount = 12;  // strikePattern 0..11
constexpr int HatLayerModeCount = 12;  // layerMode 0..11

// Per faction 0..19 (rows 14..19 are zero: those factions never play it).
struct HatFactionRow {
    float closed;      // closed decay, s
    float open;        // open decay, s
    float band;        // band frequency, Hz
    float metal;       // metal base frequency, Hz
    float metalLevel;
    float shortTime;   // short-time and output factor
    float ring;        // ring-modulation factor
};

extern const float HatDecayScale[HatPatternCount];      // by strikePattern
extern const float HatClickScale[HatPatternCount];      // by strikePattern
extern const float HatMetalScale[HatLayerModeCount];    // by layerMode
// Re-strike counts of strikePatterns 2..7 (only 2, 3, 5, 6 and 7 use theirs).
constexpr int HatStrikeCountFirst = 2;
extern const int32_t HatStrikeCounts[6];
extern const HatFactionRow HatFactionRows[20];
