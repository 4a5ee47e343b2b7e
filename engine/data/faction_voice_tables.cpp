/*
 * Holds constant data for the chord-playing faction voice: a parameter row per voice id, semitone
 * frequency ratios, four-note chords written as indices into those ratios, and a level and
 * starting phase for each note of a chord.
 */
#include "engine/data/faction_voice_tables.h"

// The trailing comments give ids 1 to 10, so row id − 1 holds voice id.
const FactionVoiceParamRow FactionVoiceParams[10] = {
    {0.16f, 0.066f, 0.039f, 0.041f, 0.0013f, 0.82f, 0.24f},  // id 1
    {0.46f, 0.15f, 0.088f, 0.094f, 0.0052f, 0.78f, 0.41f},  // id 2
    {0.74f, 0.183f, 0.135f, 0.124f, 0.0055f, 0.78f, 0.32f},  // id 3
    {1.17f, 0.165f, 0.102f, 0.089f, 0.0041f, 0.62f, 0.024f},  // id 4
    {0.245f, 0.069f, 0.05f, 0.063f, 0.0017f, 0.82f, 0.27f},  // id 5
    {0.57f, 0.116f, 0.101f, 0.096f, 0.0032f, 0.67f, 0.022f},  // id 6
    {0.7f, 0.185f, 0.158f, 0.083f, 0.0065f, 0.75f, 0.82f},  // id 7
    {3.35f, 0.39f, 0.245f, 0.22f, 0.0125f, 0.65f, 0.0f},  // id 8
    {0.27f, 0.08f, 0.052f, 0.054f, 0.0014f, 0.76f, 0.16f},  // id 9
    {0.57f, 0.112f, 0.099f, 0.096f, 0.0033f, 0.65f, 0.02f},  // id 10
};

// Equal-tempered semitone ratios 2^(k/12) for k = 0..16; entry 12 is the octave, 2.0.
const float FactionVoiceRatios[FactionVoiceRatioCount] = {
    1.0f, 1.0594631f, 1.122462f, 1.1892071f, 1.2599211f, 1.3348398f, 1.4142135f, 1.4983071f, 1.587401f,
    1.6817929f, 1.7817974f, 1.8877486f, 2.0f, 2.1189263f, 2.244924f, 2.3784142f, 2.5198421f,
};

// Each entry is a semitone index into FactionVoiceRatios. The largest index is 16, the last valid
// one, so a chord spans at most an octave plus a major third.
const uint8_t FactionVoiceChords[FactionVoiceChordCount][FactionVoiceNoteCount] = {
    {0, 3, 7, 10},
    {3, 7, 10, 14},
    {7, 10, 14, 15},
    {0, 3, 7, 14},
    {0, 5, 7, 10},
    {0, 4, 7, 9},
    {4, 7, 9, 14},
    {0, 4, 7, 11},
    {4, 7, 11, 14},
    {0, 7, 10, 14},
    {0, 5, 7, 12},
    {5, 7, 10, 14},
    {4, 7, 10, 14},
    {0, 4, 7, 10},
    {2, 7, 10, 15},
    {7, 9, 14, 16},
};

// The levels fall from the first note to the last and add up to exactly 1.0, so four notes at full
// level sum to unity.
const float FactionVoiceNoteLevels[FactionVoiceNoteCount] = {0.3f, 0.27f, 0.23f, 0.2f};

// One fixed starting phase per chord note, in the same order as the levels; note 0 starts at zero.
const uint32_t FactionVoiceChordPhases[FactionVoiceNoteCount] = {0u, 340787200u, 911212544u, 491782144u};
