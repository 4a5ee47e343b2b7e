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
