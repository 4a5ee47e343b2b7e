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

// Kinds whose signal path or strikes differ: a long ring with more send,
// the plucked line, the roll, the saturated body with hiss, the
// phase-modulated body, the sample-and-hold crush (always muted) and the
// kind whose every strike restarts the body.
constexpr int HandPercLongRingKind = 8;
constexpr int HandPercPluckedKind = 9;
constexpr int HandPercRollKind = 10;
constexpr int HandPercSaturatedKind = 11;
constexpr int HandPercModulatedKind = 12;
constexpr int HandPercCrushedKind = 13;
constexpr int HandPercRestruckKind = 14;

// Articulations that change the strikes, the envelopes or the mix.
constexpr int HandPercSlapArticulation = 5;
constexpr int HandPercOpenArticulation = 6;
constexpr int HandPercHalfSwellArticulation = 8;
constexpr int HandPercSwellArticulation = 9;  // slow swell; its second strike raises no envelope
constexpr int HandPercQuickSwellArticulation = 10;
constexpr int HandPercPressArticulation = 12;
constexpr int HandPercMutedArticulation = 13;
constexpr int HandPercDampedArticulation = 15;
constexpr int HandPercFlamArticulation = 17;  // three soft strikes, a slower attack
constexpr int HandPercDragArticulation = 18;
constexpr int HandPercDoubleArticulation = 19;
constexpr int HandPercClosingArticulation = 20;  // strikes that come ever sooner
constexpr int HandPercRuffArticulation = 21;

// The models of one kind that differ in a few values, indexed by model minus
// the kind's first model.
struct HandPercRollRow {
    int32_t hits;          // strikes after the first
    float ms;              // their spacing
    float jitter;          // share of the spacing by which each strike wanders
    float intervalFactor;  // the spacing's factor after each strike, 0 = steady
};
constexpr int HandPercRollModelFirst = 35;
extern const HandPercRollRow HandPercRollRows[2];

struct HandPercSaturatedRow {
    float hissWeight;
    float saturation;    // share of the saturated body
    float sweepSeconds;  // fixed body-sweep time, 0 = from the percent
};
constexpr int HandPercSaturatedModelFirst = 37;
extern const HandPercSaturatedRow HandPercSaturatedRows[4];

struct HandPercCrushRow {
    float holdHz;   // sample-and-hold rate at metal 0, before its 0.77 factor
    float levels;   // quantisation levels
    float muteLater;  // added to the share of the decay at which the mute falls
};
constexpr int HandPercCrushModelFirst = 43;
extern const HandPercCrushRow HandPercCrushRows[4];

// Allpass coefficient of the plucked line, models 33 and 34.
constexpr int HandPercPluckedModelFirst = 33;
extern const float HandPercStringAllpass[2];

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
