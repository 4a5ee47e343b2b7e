/*
 * Defines the fixed tables of the second tonal voice: the faction-to-group map, a scale per layer
 * mode, and the per-variant partial, pulse, bend and ratio tables indexed by a recipe's variant
 * 0..5.
 */
#include "engine/data/tonal_b_tables.h"

// Faction 6 gives group 3 and faction 7 gives group 4.
const int32_t TonalGroupB[8] = {0, 1, 2, 0, 0, 0, 3, 4};

const float TonalHatScale[TonalLayerModeCount] = {0.31f, 0.91f, 0.44f, 0.73f, 0.83f, 0.25f,
                                                  0.51f, 0.6f,  0.79f, 0.14f, 0.86f, 0.67f};

// A0 sits at index 9 as 27.5 Hz, which is 2^4 below the 440 Hz of note 69.
const float NoteFrequenciesB[12] = {16.3516f,  17.32391f, 18.35405f, 19.44544f, 20.60172f, 21.82676f,
                                    23.12465f, 24.49971f, 25.95654f, 27.5f,     29.13524f, 30.86771f};

// Partial 1 is the fundamental at ratio 1 in every row; the other four partials rise within each
// row.
const float TonalPartialRatiosB[TonalVariantCountB][5] = {
    {1.0f, 1.74f, 2.47f, 3.86f, 6.42f}, {1.0f, 1.38f, 2.06f, 3.63f, 5.15f}, {1.0f, 1.92f, 2.37f, 4.49f, 7.73f},
    {1.0f, 1.63f, 2.93f, 4.88f, 6.24f}, {1.0f, 1.47f, 2.72f, 3.41f, 4.95f}, {1.0f, 2.19f, 3.52f, 5.17f, 7.08f},
};

const float TonalRatioB[TonalVariantCountB] = {2.0f, 1.5f, 2.0f, 3.0f, 1.0f, 2.0f};
const float TonalPulseB[TonalVariantCountB] = {0.25f, 0.39f, 0.19f, 0.31f, 0.36f, 0.24f};
const float TonalBendB[TonalVariantCountB] = {0.49f, 0.31f, 0.54f, 0.23f, 0.37f, 0.65f};

// Column k weights partial k of TonalPartialRatiosB in the same variant row.
const float TonalPartialLevelsB[TonalVariantCountB][5] = {
    {0.68f, 0.32f, 0.18f, 0.1f, 0.09f},  {0.51f, 0.4f, 0.3f, 0.15f, 0.13f},   {0.73f, 0.15f, 0.32f, 0.06f, 0.055f},
    {0.46f, 0.46f, 0.14f, 0.25f, 0.15f}, {0.57f, 0.28f, 0.12f, 0.27f, 0.16f}, {0.64f, 0.21f, 0.31f, 0.15f, 0.11f},
};
const float TonalRatioB3[TonalVariantCountB] = {6.0f, 4.0f, 6.0f, 3.0f, 8.0f, 4.0f};

// Each row holds four semitone offsets from 0 to 19.
const uint8_t TonalChordsB[12][4] = {
    {0, 3, 7, 10}, {3, 7, 10, 14}, {0, 7, 10, 15}, {3, 10, 14, 19}, {0, 7, 14, 15}, {0, 3, 10, 17},
    {0, 7, 10, 15}, {0, 5, 7, 12}, {0, 3, 7, 14}, {0, 2, 7, 12},  {0, 7, 12, 15}, {0, 5, 10, 14},
};

const float TonalPulseB7[TonalVariantCountB] = {0.34f, 0.43f, 0.2f, 0.35f, 0.23f, 0.28f};
const float TonalRatioB7[TonalVariantCountB] = {2.0f, 1.0f, 2.0f, 1.0f, 1.0f, 2.0f};
const float TonalHarmonicB[TonalVariantCountB] = {0.92f, 1.19f, 0.76f, 1.03f, 0.85f, 1.13f};
