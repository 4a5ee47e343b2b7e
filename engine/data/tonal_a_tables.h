// Tables of the first tonal voice (pads 9 and 15 of factions 8, 9, 11, 12
// and 13): the per-design recipes and the fixed tables its patches read.
#pragma once

#include <cstdint>

// One recipe row, as stored (10 bytes).
struct TonalRowA {
    uint8_t rootNote;   // note number 27..36 (note 24 = 32.703197 Hz)
    uint8_t interval;   // semitones (groups 0, 2, 3) or a chord/voicing row (groups 1, 4)
    uint16_t decay9Ms;  // pad 9's decay; in group 3 the gate in percent of a sixteenth
    uint16_t decay15Ms;
    uint8_t tonePercent;
    uint8_t colourPercent;
    uint8_t motionPercent;
    uint8_t reserved;  // always 0
};
static_assert(sizeof(TonalRowA) == 10, "TonalRowA is stored as 10 bytes");

constexpr int TonalGroupCount = 5;
constexpr int TonalRowsPerGroup = 12;
constexpr int TonalChordRowCount = 12;
// Root notes below this have no frequency in the semitone scale.
constexpr int TonalLowestRootNote = 24;

// Group 0..4 of factions 8..13 by faction - 8; faction 10 has no group
// (its entry 0 is never read).
extern const int32_t TonalGroupA[6];
extern const TonalRowA TonalRowsA[TonalGroupCount][TonalRowsPerGroup];
extern const float TonalPartialsA[4][6];
extern const float TonalChordLevels[5];
extern const uint8_t TonalChordsA[TonalChordRowCount][5];
extern const uint8_t TonalVoicingsA[TonalChordRowCount][4];
extern const float TonalModRatiosA[4];
extern const float TonalVoicingLevels[4];
// 2^(i/12), i = 0..11.
extern const float SemitoneRatios[12];
