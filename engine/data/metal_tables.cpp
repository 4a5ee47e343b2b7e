// Fixed tables of the metal model. The per-design recipes (MetalRows) are
// generated; see metal_rows.cpp.
#include "engine/data/metal_tables.h"

// Row k holds hat model k + 1: ratio[6], baseHz, lowHz, highHz, noiseLevel,
// toneLevel, extraLevel.
const HatModelRow HatModels[8] = {
    /* model  1 */ {{2.41f, 3.92f, 6.08f, 8.64f, 12.41f, 16.82f}, 458.0f, 2310.0f, 11900.0f, 1.03f, 0.58f, 0.84f},
    /* model  2 */ {{1.0f, 1.38f, 1.96f, 2.71f, 3.83f, 5.73f}, 665.0f, 3080.0f, 14200.0f, 0.76f, 1.07f, 1.02f},
    /* model  3 */ {{2.24f, 3.85f, 6.65f, 7.14f, 11.67f, 14.4f}, 479.0f, 2260.0f, 12400.0f, 0.97f, 0.75f, 0.68f},
    /* model  4 */ {{2.83f, 4.37f, 6.219f, 9.79f, 13.08f, 17.21f}, 391.0f, 1920.0f, 9300.0f, 1.4f, 0.33f, 0.43f},
    /* model  5 */ {{2.1f, 2.41f, 4.42f, 4.83f, 7.91f, 8.26f}, 565.0f, 1730.0f, 10100.0f, 0.84f, 0.96f, 1.22f},
    /* model  6 */ {{1.57f, 2.76f, 4.14f, 6.63f, 9.12f, 14.22f}, 493.0f, 2940.0f, 11700.0f, 0.97f, 0.63f, 1.05f},
    /* model  7 */ {{2.65f, 5.41f, 7.69f, 11.72f, 14.02f, 18.12f}, 440.0f, 3040.0f, 14500.0f, 1.2f, 0.45f, 0.94f},
    /* model  8 */ {{2.88f, 4.72f, 6.33f, 9.01f, 13.43f, 17.14f}, 501.0f, 3200.0f, 14200.0f, 0.81f, 0.91f, 0.92f},
};

// Row k holds hat model k + 1: band1Hz, band2Hz, band1Q, band2Q, dryMix,
// noiseMix, bandTilt.
const HatFilterRow HatFilters[8] = {
    /* model  1 */ {3680.0f, 8650.0f, 0.92f, 1.29f, 0.49f, 0.22f, 0.63f},
    /* model  2 */ {4400.0f, 9480.0f, 1.25f, 1.13f, 0.26f, 0.28f, 0.72f},
    /* model  3 */ {3490.0f, 8240.0f, 1.03f, 1.29f, 0.45f, 0.23f, 0.72f},
    /* model  4 */ {3130.0f, 7370.0f, 0.86f, 0.95f, 0.61f, 0.15f, 0.58f},
    /* model  5 */ {3120.0f, 7700.0f, 1.03f, 1.26f, 0.28f, 0.17f, 0.67f},
    /* model  6 */ {4020.0f, 8890.0f, 1.1f, 1.04f, 0.47f, 0.22f, 0.78f},
    /* model  7 */ {4210.0f, 9910.0f, 0.98f, 1.3f, 0.5f, 0.28f, 0.69f},
    /* model  8 */ {3910.0f, 9140.0f, 1.15f, 1.35f, 0.4f, 0.27f, 0.81f},
};

// Entry k holds hat model k + 1; model 4 has no open-hat delay.
const float OpenHatDelayMix[8] = {0.88f, 1.0f, 0.81f, 0.0f, 0.92f, 0.96f, 0.63f, 1.0f};

// Row k holds shaker model k + 9: baseHz, lowHz, highHz, grainMs, riseMs,
// noiseLevel, toneLevel, sendLevel.
const ShakerModelRow ShakerModels[8] = {
    /* model  9 */ {710.0f, 1050.0f, 7900.0f, 3.7f, 10.0f, 1.07f, 0.24f, 0.24f},
    /* model 10 */ {1220.0f, 2020.0f, 11100.0f, 1.4f, 4.0f, 1.02f, 0.13f, 0.16f},
    /* model 11 */ {870.0f, 1700.0f, 9300.0f, 2.4f, 12.0f, 0.69f, 0.54f, 0.19f},
    /* model 12 */ {605.0f, 830.0f, 7400.0f, 6.2f, 14.0f, 0.76f, 0.6f, 0.26f},
    /* model 13 */ {1160.0f, 1860.0f, 11800.0f, 8.6f, 8.6f, 0.55f, 0.85f, 0.33f},
    /* model 14 */ {780.0f, 1280.0f, 7100.0f, 0.9f, 25.0f, 1.3f, 0.09f, 0.14f},
    /* model 15 */ {855.0f, 1430.0f, 12600.0f, 11.0f, 15.0f, 0.54f, 0.91f, 0.39f},
    /* model 16 */ {1190.0f, 2210.0f, 13400.0f, 2.5f, 7.0f, 0.88f, 0.38f, 0.18f},
};

const float ShakerRatios[6] = {1.0f, 1.63f, 2.38f, 3.47f, 5.31f, 7.74f};

// Row k holds cymbal model k + 17: ratio[6], baseHz, lowHz, highHz, noiseLevel,
// toneLevel, extraLevel, riseMs, sendLevel.
const CymbalModelRow CymbalModels[8] = {
    /* model 17 */ {{1.14f, 2.53f, 4.04f, 5.82f, 8.93f, 13.17f}, 412.0f, 1140.0f, 13200.0f, 1.18f, 0.57f, 0.3f, 18.0f, 0.64f},
    /* model 18 */ {{1.0f, 2.47f, 3.76f, 5.53f, 8.71f, 11.54f}, 781.0f, 1290.0f, 10400.0f, 0.55f, 0.87f, 0.83f, 15.0f, 0.45f},
    /* model 19 */ {{1.0f, 1.61f, 2.46f, 3.97f, 6.66f, 8.21f}, 1010.0f, 1830.0f, 11500.0f, 0.29f, 1.03f, 1.15f, 10.0f, 0.42f},
    /* model 20 */ {{1.26f, 1.49f, 2.96f, 3.61f, 6.78f, 8.13f}, 481.0f, 780.0f, 9600.0f, 0.96f, 0.87f, 0.48f, 12.0f, 0.58f},
    /* model 21 */ {{1.51f, 2.93f, 4.31f, 6.95f, 8.88f, 12.73f}, 708.0f, 2280.0f, 14800.0f, 1.02f, 0.62f, 0.55f, 8.0f, 0.43f},
    /* model 22 */ {{1.18f, 2.19f, 3.67f, 6.92f, 9.53f, 12.89f}, 421.0f, 1080.0f, 9900.0f, 1.17f, 0.63f, 0.09f, 112.0f, 0.71f},
    /* model 23 */ {{1.0f, 2.49f, 3.95f, 5.59f, 9.67f, 13.17f}, 645.0f, 1680.0f, 11900.0f, 0.78f, 0.72f, 0.68f, 18.0f, 0.61f},
    /* model 24 */ {{1.0f, 1.87f, 3.33f, 4.94f, 7.28f, 10.19f}, 505.0f, 660.0f, 7900.0f, 0.62f, 0.89f, 0.56f, 32.0f, 0.53f},
};
