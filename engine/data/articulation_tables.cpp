/*
 * Holds constant data for the articulation layer, indexed by faction, strike pattern and layer
 * mode as the header declares. Faction rows scale frequency, filter corner and time; faction 5,
 * for example, multiplies frequency by 1.64 and time by 0.48.
 */
#include "engine/data/articulation_tables.h"

// freqScale, cornerScale, timeScale.
const ArticulationFactionRow ArticulationFactionRows[20] = {
    /*  0 */ {1.4f, 1.08f, 0.66f},
    /*  1 */ {0.76f, 0.82f, 1.11f},
    /*  2 */ {0.67f, 0.68f, 0.79f},
    /*  3 */ {0.95f, 0.91f, 0.87f},
    /*  4 */ {1.14f, 0.94f, 0.92f},
    /*  5 */ {1.64f, 1.17f, 0.48f},
    /*  6 */ {1.27f, 1.03f, 1.39f},
    /*  7 */ {1.61f, 1.21f, 0.58f},
    /*  8 */ {1.29f, 1.02f, 0.84f},
    /*  9 */ {0.84f, 0.73f, 0.88f},
    /* 10 */ {0.6f, 0.58f, 0.94f},
    /* 11 */ {0.94f, 0.72f, 1.05f},
    /* 12 */ {1.33f, 1.1f, 1.24f},
    /* 13 */ {0.76f, 0.63f, 0.72f},
    /* 14 */ {0.0f, 0.0f, 0.0f},
    /* 15 */ {0.0f, 0.0f, 0.0f},
    /* 16 */ {0.0f, 0.0f, 0.0f},
    /* 17 */ {0.0f, 0.0f, 0.0f},
    /* 18 */ {0.0f, 0.0f, 0.0f},
    /* 19 */ {0.0f, 0.0f, 0.0f},
};

// Patterns strike between one and six times; pattern 6 strikes six times.
const int32_t ArticulationStrikeCounts[ArticulationPatternCount] = {1, 1, 2, 5, 1, 2, 6, 5, 2, 3, 1, 2};

// Decays range from 11 ms (pattern 3) to 160 ms (pattern 4).
const float ArticulationStrikeDecay[ArticulationPatternCount] = {
    25.0f, 13.0f, 20.0f, 11.0f, 160.0f, 21.0f, 14.0f, 24.0f, 64.0f, 23.0f, 109.0f, 29.0f,
};

// In every mode the second ratio lies above the first, so layer oscillator 1 always sits higher
// than oscillator 0.
const ArticulationLayerRatio ArticulationLayerRatios[ArticulationLayerModeCount] = {
    {1.58f, 3.58f},  {2.35f, 4.117f}, {1.41f, 2.12f}, {1.213f, 3.763f}, {3.11f, 5.179f},  {1.5f, 3.02f},
    {1.72f, 2.84f},  {1.82f, 4.67f},  {2.31f, 3.87f}, {1.16f, 2.26f},   {1.823f, 5.113f}, {2.0f, 4.0f},
};

// Factors from 0.32 to 1.15 of the base time, so most modes decay sooner than the base time.
const float ArticulationLayerDecay[ArticulationLayerModeCount] = {
    0.45f, 1.15f, 0.78f, 0.96f, 0.37f, 0.77f, 0.82f, 0.32f, 1.02f, 0.67f, 1.11f, 0.46f,
};
