// Tables of the snare-and-clap model: the per-design recipes of pads 1 (snare)
// and 4 (clap) and the fixed model tables they select.
#pragma once

#include <cstdint>

// Recipe of one kit design's snare and clap, as stored (22 bytes).
struct SnareClapRow {
    uint8_t snareModel;    // SnareModels row 1..16; 0 = empty row, both pads decline
    uint8_t snareVariant;  // 0..11
    uint8_t clapModel;     // ClapModels row 1..13 (ClapStrikeLevels row clapModel - 1)
    uint8_t clapVariant;   // 0..11
    uint16_t baseHz;       // fundamental of the oscillators
    uint16_t bodyMs;       // snare body decay; also sets the clap's tone decay
    uint16_t snareNoiseMs;
    uint16_t clapNoiseMs;
    uint8_t snareTone;     // percent, brightness bias
    uint8_t clapTone;      // percent, brightness bias
    uint8_t flamMs;        // snare flam spacing
    uint8_t clapGapMs[3];  // gaps between clap strikes 1-2, 2-3, 3-4; a 0 ends the list
    uint8_t snareSend;     // percent
    uint8_t clapSend;      // percent
    uint8_t curvePercent;  // velocity curve of both
    uint8_t reserved;      // always 0
};
static_assert(sizeof(SnareClapRow) == 22, "SnareClapRow is stored as 22 bytes");

struct SnareModelRow {
    float bodyLevel;
    float noiseLevel;
    float ringLevel;
    float ratio2;  // oscillator o1 relative to the fundamental
    float ratio3;  // oscillator o2
    float sweepDepth;
    float envMs;  // time of envC and envD
    float lowHz;
    float highHz;
    float gain;  // before the output saturation
};

struct ClapModelRow {
    float clapLevel;
    float tailLevel;
    float spread;  // scales the oscillator frequencies and both noise corners
    float toneLevel;
    float envMs;  // time of envC and envD
    float airScale;
    float gain;  // before the output saturation
};

// Recipe bytes the set-up can use; it declines a pad whose byte lies outside.
constexpr int SnareModelFirst = 1;
constexpr int SnareModelLast = 16;
constexpr int ClapModelFirst = 1;
constexpr int ClapModelLast = 13;
constexpr int SnareClapVariantLast = 11;

// Snare models whose signal path differs: a slow follower of the noise
// envelope, a snap-shaped first envelope, crushed noise, a gated burst
// train, and a second full stroke that brings up the noise.
constexpr int SnareFollowerModel = 2;
constexpr int SnareSnapModel = 4;
constexpr int SnareCrushModel = 7;
constexpr int SnareGatedBurstModel = 8;
constexpr int SnareDoubleStrokeModel = 11;
constexpr int SnareDeepFollowerModel = 14;

// Clap models whose signal path differs: widened hand gaps and a full tail,
// a resonant band filter, burst trains (model 6 gated, 12 with five bursts)
// and a swell into the last strike.
constexpr int ClapWideModel = 2;
constexpr int ClapResonantModel = 3;
constexpr int ClapBurstModel = 4;
constexpr int ClapGatedBurstModel = 6;
constexpr int ClapLongBurstModel = 12;
constexpr int ClapSwellModel = 13;

// The clap models with a body resonator (ClapBodyMix[model - 1]).
inline bool clapHasBody(int model) {
    return model == 1 || model == ClapWideModel || model == ClapBurstModel || model == 5 ||
           model == ClapGatedBurstModel;
}

// The small decimated comb, on either kind.
constexpr int SnareClapCombModel = 9;

// Variants that change the strikes or the signal path: velocity-shaped
// strikes, a late extra strike, a three-stroke flam, the noise crush, the
// long and the short burst gate, a soft first stroke and a drag.
constexpr int SnareClapVelocityVariant = 1;
constexpr int SnareClapLateStrikeVariant = 2;
constexpr int SnareClapFlamVariant = 3;
constexpr int SnareClapCrushVariant = 4;
constexpr int SnareClapLongGateVariant = 5;
constexpr int SnareClapShortGateVariant = 6;
constexpr int SnareClapSoftFirstVariant = 7;
constexpr int SnareClapDragVariant = 8;

// Indexed by kit design 0..203; the designs that are no program keep zero rows.
extern const SnareClapRow SnareClapRows[204];

// Indexed by snareModel 1..16 directly; row 0 is zero and never read.
extern const SnareModelRow SnareModels[17];

// Indexed by clapModel 1..13 directly; row 0 is zero and never read.
extern const ClapModelRow ClapModels[14];

// Base levels of clap strikes 1..4. Thirteen rows without a filler row:
// index with clapModel - 1.
extern const float ClapStrikeLevels[13][4];

// Body-resonator mix, indexed by clapModel - 1; read for clap models 1, 2, 4, 5, 6.
extern const float ClapBodyMix[6];
