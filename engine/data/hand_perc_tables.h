// Tables of the hand-percussion model: the per-design pad recipes of the
// special designs 168..203 and the fixed model, articulation and resonator
// tables those recipes select.
#pragma once

#include <cstdint>

constexpr int HandPercDesignFirst = 168;
constexpr int HandPercDesignCount = 36;
constexpr int HandPercSlotCount = 6;
constexpr int HandPercModelCount = 48;
constexpr int HandPercArticulationCount = 23;
constexpr int HandPercKindCount = 16;

// One pad's recipe, as stored (8 bytes, little-endian).
struct HandPercEntry {
    uint8_t model;         // HandPercModels row 0..47 (0 is a real model)
    uint8_t articulation;  // HandPercArticulations row 0..22
    uint16_t baseHz;       // 55..1796
    uint16_t decayMs;      // 57..761
    uint8_t percent;       // 14..93
    uint8_t reserved;      // 0
};
static_assert(sizeof(HandPercEntry) == 8, "HandPercEntry is stored as 8 bytes");

// Slots 0..5 are pads 13, 5, 14, 6, 9 and 15.
struct HandPercRow {
    HandPercEntry slot[HandPercSlotCount];
};
static_assert(sizeof(HandPercRow) == 48, "HandPercRow is stored as 48 bytes");

struct HandPercModel {
    uint8_t kind;  // 0..15: how the layers are mixed
    uint8_t reserved[3];
    float ratio[4];      // resonator frequencies relative to the base
    float modeLevel[4];  // resonator input levels
    float bodyLevel;
    float sweepLevel;
    float noiseLevel;
    float metalBias;
};

struct HandPercArticulation {
    float snapOffset;  // added to the snap value
    float strikeMs;    // decay of the strike envelope
    float noiseGain;
    float noiseHz;  // corner of the upper noise filter
    float bodyGain;
};

// Indexed by kit design - 168.
extern const HandPercRow HandPercRows[HandPercDesignCount];
extern const HandPercModel HandPercModels[HandPercModelCount];
extern const HandPercArticulation HandPercArticulations[HandPercArticulationCount];
// Decay of each resonator relative to the base decay, by kind.
extern const float HandPercModeDecay[HandPercKindCount][4];
// Weight of the shaping terms of resonators 0..3.
extern const float HandPercModeSpread[4];
// Pan offset of each slot.
extern const float HandPercPan[HandPercSlotCount];
