// Tables of the second tonal voice (pads 9 and 15 of factions 0, 1, 2, 6
// and 7): the per-design recipes and the fixed tables its patches read.
#pragma once

#include <cstdint>

// One recipe row, as stored (6 bytes).
struct TonalRowB {
    uint8_t rootNote;  // note number 31..43 (note 69 = 440 Hz)
    uint8_t variant;   // 0..5, row of the per-variant tables
    uint8_t percentA9;
    uint8_t percentB9;
    uint8_t percentA15;
    uint8_t percentB15;
};
static_assert(sizeof(TonalRowB) == 6, "TonalRowB is stored as 6 bytes");

constexpr int TonalGroupCountB = 5;
constexpr int TonalRowsPerGroupB = 12;
constexpr int TonalVariantCountB = 6;
constexpr int TonalLayerModeCount = 12;

// Group by faction 0..7; factions 3, 4 and 5 have none (their 0 is never read).
extern const int32_t TonalGroupB[8];
extern const TonalRowB TonalRowsB[TonalGroupCountB][TonalRowsPerGroupB];
extern const float TonalHatScale[TonalLayerModeCount];
// Equal-tempered C0..B0.
extern const float NoteFrequenciesB[12];
extern const float TonalPartialRatiosB[TonalVariantCountB][5];
extern const float TonalRatioB[TonalVariantCountB];
extern const float TonalPulseB[TonalVariantCountB];
extern const float TonalBendB[TonalVariantCountB];
extern const float TonalPartialLevelsB[TonalVariantCountB][5];
extern const float TonalRatioB3[TonalVariantCountB];
// Rows 0..5 for id 4, 6..11 for id 8.
extern const uint8_t TonalChordsB[12][4];
extern const float TonalPulseB7[TonalVariantCountB];
extern const float TonalRatioB7[TonalVariantCountB];
extern const float TonalHarmonicB[TonalVariantCountB];
