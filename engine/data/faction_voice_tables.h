// Tables of the faction voices: chords and pitched tones of pads 1, 4, 9
// and 15 in factions 3, 4, 5 and 10.
#pragma once

#include <cstdint>

constexpr int FactionVoiceGroupCount = 4;  // factions 3, 4, 5, 10
constexpr int FactionVoiceRatioCount = 17;
constexpr int FactionVoiceChordCount = 16;
constexpr int FactionVoiceNoteCount = 4;

// One design's faction-voice recipe (12 bytes), [group][design mod 12].
struct FactionVoiceRow {
    float frequency;  // base frequency, Hz (36.708..58.27, D1..A#1)
    uint8_t chord;    // 0..12
    uint8_t chordB;   // second chord of id 2, 0..15
    uint8_t ratio;    // 0, 5 or 7 semitones
    uint8_t brightness;  // percent 24..96
    uint8_t decay;       // percent 20..96
    uint8_t reserved[3];
};
static_assert(sizeof(FactionVoiceRow) == 12, "FactionVoiceRow is stored as 12 bytes");

// Envelope times, level and send of ids 1..10 (row id - 1).
struct FactionVoiceParamRow {
    float env0Time;
    float holdTime;
    float releaseTime;
    float env1Time;
    float riseTime;
    float level;
    float send;
};

extern const FactionVoiceRow FactionVoiceRows[FactionVoiceGroupCount][12];
extern const FactionVoiceParamRow FactionVoiceParams[10];
// Equal-tempered ratios 2^(k/12), k = 0..16.
extern const float FactionVoiceRatios[FactionVoiceRatioCount];
// Four semitone indices into FactionVoiceRatios per chord.
extern const uint8_t FactionVoiceChords[FactionVoiceChordCount][FactionVoiceNoteCount];
extern const float FactionVoiceNoteLevels[FactionVoiceNoteCount];
// Start phases of the chord notes (the strummed id 1 starts them at 0).
extern const uint32_t FactionVoiceChordPhases[FactionVoiceNoteCount];
