/*
 * Defines the fixed tables of the first tonal voice, from the faction-to-group map to the chord,
 * voicing and semitone tables its patches read.
 */
#include "engine/data/tonal_a_tables.h"

// Faction 8, and the unread faction 10, give group 0; faction 13 gives group 4.
const int32_t TonalGroupA[6] = {0, 1, 0, 2, 3, 4};

const float TonalPartialsA[4][6] = {
    {0.86f, 0.35f, 0.14f, 0.13f, -0.056f, -0.045f},
    {0.88f, 0.22f, -0.16f, -0.046f, 0.07f, 0.028f},
    {0.78f, 0.46f, 0.2f, -0.11f, -0.075f, 0.05f},
    {0.77f, 0.4f, 0.29f, 0.13f, -0.045f, -0.069f},
};

const float TonalChordLevels[5] = {0.3f, 0.235f, 0.2f, 0.16f, 0.135f};

// Each row holds five semitone offsets, paired in order with TonalChordLevels, so the first note
// sounds loudest at 0.3.
const uint8_t TonalChordsA[TonalChordRowCount][5] = {
    {0, 3, 7, 10, 14}, {0, 4, 7, 11, 14}, {0, 5, 7, 10, 14}, {0, 3, 7, 9, 14},
    {0, 4, 7, 10, 21}, {0, 4, 7, 9, 14},  {3, 7, 10, 14, 17}, {4, 7, 10, 14, 21},
    {0, 3, 10, 14, 17}, {0, 5, 10, 14, 19}, {4, 7, 11, 14, 19}, {0, 3, 7, 10, 17},
};

const uint8_t TonalVoicingsA[TonalChordRowCount][4] = {
    {0, 3, 7, 12}, {3, 7, 12, 15}, {0, 7, 10, 15}, {0, 3, 7, 10}, {0, 7, 12, 15}, {3, 7, 10, 12},
    {0, 3, 10, 14}, {7, 12, 15, 19}, {0, 3, 7, 14}, {0, 7, 10, 15}, {3, 7, 12, 19}, {0, 3, 7, 12},
};

const float TonalModRatiosA[4] = {2.0f, 1.0f, 3.0f, 1.5f};

const float TonalVoicingLevels[4] = {0.35f, 0.26f, 0.22f, 0.18f};

// An offset of 7 takes entry 7, which is 1.4983071 times the root.
const float SemitoneRatios[12] = {1.0f,      1.0594631f, 1.122462f, 1.1892071f, 1.2599211f, 1.3348398f,
                                  1.4142135f, 1.4983071f, 1.587401f, 1.6817929f, 1.7817974f, 1.8877486f};
