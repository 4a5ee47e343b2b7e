// Tables of the modal-percussion model: the per-design recipes of pads 7, 9,
// 10 and 15 and the fixed mode, strike-train and pan tables.
#pragma once

#include <cstdint>

// Recipe of one modal pad, as stored (10 bytes).
struct ModalEntry {
    uint8_t model;     // ModalModels row 1..16; 0 = the pad is not played by this model
    uint8_t pattern;   // strike pattern 0..6
    uint8_t amount;    // percent: strike spacing, detuning, level spread, decays
    uint8_t snapBias;  // percent, raises the snap value
    uint8_t colour;    // percent: noise decay and level, strike counts, model-14 bend
    uint8_t reserved;  // always 0
    uint16_t baseHz;
    uint16_t decayMs;
};
static_assert(sizeof(ModalEntry) == 10, "ModalEntry is stored as 10 bytes");

// One kit design's modal pads: slot 0..3 = pads 7, 9, 10, 15 (40 bytes).
struct ModalRow {
    ModalEntry slot[4];
};
static_assert(sizeof(ModalRow) == 40, "ModalRow is stored as 40 bytes");

struct ModalModelRow {
    float modeRatio[5];  // relative to the base frequency
    float modeLevel[5];
    float modeDecay[5];  // relative to the base decay
    float clickWeight;
    float noiseWeight;
};

// The strike train that models 10, 11, 12 and 16 use in place of the pattern.
struct ModalStrikeRow {
    int32_t countBase;
    float countScale;
    float firstGain;
    float gainStep;
    float intervalSlopeMs;
    float intervalBaseMs;
};

// Recipe bytes the set-up can use; it declines a pad whose byte lies outside.
constexpr int ModalModelFirst = 1;
constexpr int ModalModelLast = 16;
constexpr int ModalPatternLast = 6;
// ModalStrikeRows holds models 10..16: index with model - ModalStrikeModelFirst.
constexpr int ModalStrikeModelFirst = 10;

// Models whose signal path differs from the plain sum of modes.
constexpr int ModalNoisyModel = 2;          // noise rings the modes and rides on their sum
constexpr int ModalToneModel = 3;           // a low-passed strike beside the modes
constexpr int ModalSoftNoiseModel = 4;
constexpr int ModalDoubleStrikeModel = 5;   // a second, weaker impulse after the first
constexpr int ModalBentToneModel = 6;       // a bent auxiliary tone, strong
constexpr int ModalSoftBentToneModel = 7;   // the same tone, weaker, with more noise
constexpr int ModalWaveguideModel = 8;      // a plucked body on a decimated delay line
constexpr int ModalAllpassWaveguideModel = 9;  // the same with two allpasses in the loop
constexpr int ModalSlowingModel = 10;       // strikes that spread apart
constexpr int ModalRattleModel = 11;        // alternating, strongly jittered strikes
constexpr int ModalAcceleratingModel = 12;  // strikes that close up, a long noise tail
constexpr int ModalPairToneModel = 13;
constexpr int ModalDeepBendModel = 14;      // a deeply bent tone and its second harmonic
constexpr int ModalFmModel = 15;            // a frequency-modulated carrier
constexpr int ModalRollModel = 16;          // a rattle with its own strike row

// Strike patterns: the single stroke (0), the soft stroke (darker tone,
// longer burst), the flam, the closing train, three strikes, the damped
// stroke (a shortened length) and the roll.
constexpr int ModalSoftPattern = 1;
constexpr int ModalFlamPattern = 2;
constexpr int ModalClosingPattern = 3;
constexpr int ModalTriplePattern = 4;
constexpr int ModalDampedPattern = 5;
constexpr int ModalRollPattern = 6;

// Indexed by kit design 0..203; the designs that are no program keep zero rows.
extern const ModalRow ModalRows[204];

// Indexed by model 1..16 directly; row 0 is zero and never read.
extern const ModalModelRow ModalModels[17];

// Models 10..16 in order; only the rows of models 10, 11, 12 and 16 are read
// (13, 14 and 15 repeat model 10).
extern const ModalStrikeRow ModalStrikeRows[7];

// Pan offset by slot (pads 7, 9, 10, 15).
extern const float ModalPan[4];
