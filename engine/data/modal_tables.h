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

// Indexed by kit design 0..203; the designs that are no program keep zero rows.
extern const ModalRow ModalRows[204];

// Indexed by model 1..16 directly; row 0 is zero and never read.
extern const ModalModelRow ModalModels[17];

// Models 10..16 in order; only the rows of models 10, 11, 12 and 16 are read
// (13, 14 and 15 repeat model 10).
extern const ModalStrikeRow ModalStrikeRows[7];

// Pan offset by slot (pads 7, 9, 10, 15).
extern const float ModalPan[4];
