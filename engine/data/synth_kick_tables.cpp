/*
 * Defines the two fixed model tables whose rows a synthesized-kick recipe's modelA and modelB
 * bytes pick; each column follows its struct's field order.
 */
#include "engine/data/synth_kick_tables.h"

// In every row sweep2Ms is longer than sweep1Ms, and toneMs is longer than holdMs.
const SynthKickModelARow SynthKickModelA[SynthKickModelCount] = {
    // driveBase, h2Level, h3Level, h5Level, sweep1Ms, sweep2Ms, holdMs, toneMs
    {1.1f, 0.13f, 0.1f, 0.072f, 9.8f, 32.0f, 6.4f, 48.0f},
    {2.4f, 0.2f, 0.19f, 0.133f, 11.4f, 31.0f, 10.5f, 60.0f},
    {1.61f, 0.16f, 0.16f, 0.122f, 7.4f, 23.0f, 5.2f, 39.0f},
    {1.52f, 0.13f, 0.15f, 0.108f, 8.9f, 28.0f, 7.1f, 46.0f},
    {1.51f, 0.2f, 0.11f, 0.089f, 10.6f, 33.0f, 6.8f, 56.0f},
    {1.19f, 0.21f, 0.13f, 0.091f, 11.8f, 30.0f, 7.4f, 47.0f},
    {1.22f, 0.095f, 0.14f, 0.115f, 6.0f, 19.0f, 4.4f, 30.0f},
    {1.07f, 0.083f, 0.085f, 0.082f, 9.6f, 31.0f, 8.1f, 55.0f},
};

// In every row clickHighHz lies above clickLowHz, as with 1200 over 190 Hz in row 0.
const SynthKickModelBRow SynthKickModelB[SynthKickModelCount] = {
    // clickMs, clickHighHz, clickLowHz, noiseLevel, clickLevel
    {5.6f, 1200.0f, 190.0f, 0.27f, 0.59f},
    {3.9f, 1640.0f, 270.0f, 0.28f, 0.79f},
    {3.1f, 2350.0f, 340.0f, 0.43f, 0.82f},
    {1.8f, 3470.0f, 620.0f, 0.48f, 0.98f},
    {2.8f, 2520.0f, 420.0f, 0.37f, 0.97f},
    {4.2f, 1750.0f, 245.0f, 0.42f, 0.72f},
    {1.5f, 3650.0f, 730.0f, 0.47f, 1.05f},
    {4.7f, 1420.0f, 180.0f, 0.34f, 0.91f},
};
