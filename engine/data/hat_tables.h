// Tables of the hi-hat model (pads 2 and 3 of the designs without a metal
// recipe): the per-design recipe HatRows, which TonalB and the Articulation
// layer read too, and the fixed tables.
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

// The hi-hat recipe of one kit design (seven bytes; zero for designs
// 168..203). The hi-hat, TonalB and the Articulation layer read it.
struct HatRow {
    uint8_t strikePattern;       // 0..11
    uint8_t layerMode;           // 0..11
    uint8_t postMode;            // 0..7
    uint8_t accentPad;           // 4, 7, 9, 10, 11, 12 or 15
    uint8_t articulationMs;      // 8..55
    uint8_t effectPercent;       // 77..167
    uint8_t strikeDecayPercent;  // 52..238
};
static_assert(sizeof(HatRow) == 7, "HatRow is stored as seven bytes");

// Indexed by kit design 0..203 (engine/data/hat_rows.cpp).
extern const HatRow HatRows[204];
