// Tables of the tuned-tom model: the per-design tom recipes and the fixed
// partial, beater and shell tables those recipes select.
#pragma once

#include <cstdint>

// Recipe of the four toms of one kit design, as stored (26 bytes). Tom 0..3
// are pads 13, 5, 14 and 6; every row's notes rise from tom 0 to tom 3.
struct TomRow {
    uint8_t model[4];     // TomModels row 1..17; 0 = this tom is not played by this model
    uint8_t variant[4];   // TomVariants row 0..15 (beater and articulation)
    uint8_t note[4];      // MIDI note of the fundamental
    uint16_t decayMs[4];  // base decay
    uint8_t style;        // colouring 0..7 shared by the four toms
    uint8_t snapBias;     // percent, raises the snap value
    uint8_t tension;      // percent, scales the pitch sweep, its decay and the vibrato
    uint8_t metalBias;    // percent, raises the metal value
    uint8_t styleAmount;  // percent 0..100, amount of the style, gate and crush
    uint8_t spread;       // percent, stereo spread and effects send
};
static_assert(sizeof(TomRow) == 26, "TomRow is stored as 26 bytes");

struct TomModelRow {
    float ratio[4];  // partials 1..4 relative to the fundamental
    float sweepScale;
    float sweepMs;
    float decay1;  // env1 group (partials 1, 2) relative to the base decay
    float decay2;  // env2 group (partials 3, 4)
    float fundamentalLevel;
};

struct TomVariantRow {
    float noiseLowHz;
    float noiseHighHz;
    float beaterHz;
    float beaterMs;
    float beaterStrength;
    float attackMs;
};

// Recipe bytes a tom set-up can use; it declines a tom whose byte lies outside.
constexpr int TomModelFirst = 1;
constexpr int TomModelLast = 17;
constexpr int TomVariantLast = 15;
constexpr int TomStyleLast = 7;

// Models that change the signal path: a noise click on the two low toms,
// the sample-and-hold crush, and the two shell-resonator models (16 adds the
// rising fundamental to the body, 17 a ring-modulated shell).
constexpr int TomClickModel = 7;
constexpr int TomCrushModel = 11;
constexpr int TomShellModelFirst = 16;
constexpr int TomRisingShellModel = 16;

inline bool tomHasShell(int model) {
    return model >= TomShellModelFirst && model <= TomModelLast;
}

// Variants that strike again: two or three more strikes, or one more on a
// hard hit; on the shell models, the variants that set the shell's ring,
// its restrike and its gate.
constexpr int TomTripleRestrikeVariant = 5;
constexpr int TomDoubleRestrikeVariant = 11;
constexpr int TomHardRestrikeVariantA = 2;
constexpr int TomHardRestrikeVariantB = 9;
constexpr int TomLooseShellVariant = 12;   // long ring, slow rise, restrikes partial 1
constexpr int TomMediumShellVariant = 13;
constexpr int TomGatedShellVariant = 14;   // short ring behind a closing gate
constexpr int TomBrightShellVariant = 15;

// The colourings a row's style byte selects.
constexpr int TomStylePlain = 0;
constexpr int TomStyleDrive = 1;      // saturated low-pass blend
constexpr int TomStyleGate = 2;       // closing gate
constexpr int TomStyleBright = 3;     // high-pass lift and octave
constexpr int TomStyleOvertones = 4;  // partials 3 and 4 after the sweep
constexpr int TomStyleCrush = 5;      // sample-and-hold crush only
constexpr int TomStyleFold = 6;       // wave folding
constexpr int TomStyleDark = 7;       // low-pass blend and a shorter decay

// Indexed by kit design 0..203; the designs that are no program keep zero rows.
extern const TomRow TomRows[204];

// Indexed by model 1..17 directly; row 0 is a neutral filler that is never read.
extern const TomModelRow TomModels[18];

// Indexed by variant 0..15.
extern const TomVariantRow TomVariants[16];

// Shell-resonator frequencies of models 16 and 17, [tom][resonator A, B], in Hz.
extern const float TomResonatorHz[4][2];

// Equal-tempered C0..B0 (A4 = 440 Hz): note n sounds at
// NoteFrequencies[n % 12] * 2^(n / 12 - 1).
extern const float NoteFrequencies[12];
