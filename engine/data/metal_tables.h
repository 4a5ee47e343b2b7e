// Tables of the metal model: the per-design recipes of the hi-hats (pads 2, 3),
// the shaker (pad 11) and the cymbal (pad 12), and the fixed model tables.
#pragma once

#include <cstdint>

// Recipe of one kit design's metallic pads, as stored (14 bytes).
struct MetalRow {
    uint8_t hatModel;        // 1..8; 0 = empty row, all four pads decline
    uint8_t metalVariant;    // 0..7, colours the hats only
    uint8_t shakerModel;     // 9..16
    uint8_t cymbalModel;     // 17..24
    uint8_t closedDecay;     // closed-hat decay 0.009 + closedDecay * 0.001 * 1.065 s
    uint8_t metalTone;       // percent, brightness bias of all four pads
    uint8_t spacing;         // percent: cymbal re-strike spacing and hat openness
    uint8_t grain;           // percent, shaker grain density
    uint16_t openDecayMs;
    uint16_t shakerDecayMs;
    uint16_t cymbalDecayMs;
};
static_assert(sizeof(MetalRow) == 14, "MetalRow is stored as 14 bytes");

struct HatModelRow {
    float ratio[6];
    float baseHz;
    float lowHz;   // corner of the noise band filter
    float highHz;  // corner of the noise low-pass and base of the hat shaper
    float noiseLevel;
    float toneLevel;
    float extraLevel;
};

struct HatFilterRow {
    float band1Hz;
    float band2Hz;
    float band1Q;
    float band2Q;
    float dryMix;
    float noiseMix;
    float bandTilt;
};

struct ShakerModelRow {
    float baseHz;
    float lowHz;
    float highHz;
    float grainMs;  // mean re-strike spacing
    float riseMs;
    float noiseLevel;
    float toneLevel;
    float sendLevel;
};

struct CymbalModelRow {
    float ratio[6];
    float baseHz;
    float lowHz;
    float highHz;
    float noiseLevel;
    float toneLevel;
    float extraLevel;
    float riseMs;
    float sendLevel;
};

// Recipe bytes the set-up can use; it declines a pad whose byte lies outside.
constexpr int HatModelFirst = 1;
constexpr int HatModelLast = 8;
constexpr int ShakerModelFirst = 9;
constexpr int ShakerModelLast = 16;
constexpr int CymbalModelFirst = 17;
constexpr int CymbalModelLast = 24;
constexpr int MetalVariantLast = 7;

// Hat models with their own strikes or path: a rattle of quick re-strikes,
// a slow wobble with a slower rise and no open-hat delay, a sample-and-hold
// crush, and a loose hat that keeps striking.
constexpr int HatRattleModel = 3;
constexpr int HatWobbleModel = 4;
constexpr int HatCrushModel = 6;
constexpr int HatLooseModel = 7;

// Shaker models with a second strike, and the crushed shaker.
constexpr int ShakerCrushModel = 16;
inline bool shakerHasSecondStrike(int model) {
    return model == 9 || model == 11 || model == 12 || model == 15;
}

// Cymbal models with a longer ring (the wash longest, with a slower snap)
// and those that strike again: the sizzle a few times, the rivet cymbal
// throughout.
constexpr int CymbalLongRingModel = 18;
constexpr int CymbalWashModel = 19;
constexpr int CymbalSizzleModel = 20;
constexpr int CymbalRivetModel = 23;
constexpr int CymbalLongRingModelB = 24;

// The variants of a metal recipe.
constexpr int MetalBrightVariant = 1;
constexpr int MetalNoisyVariant = 2;    // more noise and an extra hat partial
constexpr int MetalRestrikeVariant = 3; // one re-strike after two intervals
constexpr int MetalRattleVariant = 4;   // four soft re-strikes, a slower rise
constexpr int MetalEarlyGateVariant = 5;
constexpr int MetalTripleVariant = 6;   // three strong re-strikes
constexpr int MetalDarkVariant = 7;

// Indexed by kit design 0..203; the designs that are no program keep zero rows.
extern const MetalRow MetalRows[204];

// HatModels, HatFilters and OpenHatDelayMix: index with hatModel - 1.
extern const HatModelRow HatModels[8];
extern const HatFilterRow HatFilters[8];
extern const float OpenHatDelayMix[8];

// Index with shakerModel - 9.
extern const ShakerModelRow ShakerModels[8];

// Partial ratios shared by every shaker model.
extern const float ShakerRatios[6];

// Index with cymbalModel - 17.
extern const CymbalModelRow CymbalModels[8];
