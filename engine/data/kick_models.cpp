/*
 * Defines the nine sampled-kick voicings and their sub levels; both arrays share the kick model
 * index.
 */
#include "engine/data/kick_models.h"

// Only model 4 sets hasRelease, so only its main decay switches to the faster release.
const PcmKickModel PcmKickModels[PcmKickModelCount] = {
    {330.0f, 4200.0f, 23.0f, 0.64f, 0.13f, 0.02f, 0.0f},
    {260.0f, 3000.0f, 29.0f, 0.43f, 0.1f, 0.016f, 0.0f},
    {240.0f, 3400.0f, 40.0f, 0.2f, 0.06f, 0.01f, 0.0f},
    {315.0f, 5000.0f, 14.0f, 0.48f, 0.08f, 0.005f, 0.0f},
    {220.0f, 6200.0f, 32.0f, 0.56f, 0.16f, 0.025f, 1.0f},
    {170.0f, 5200.0f, 27.0f, 0.32f, 0.09f, 0.016f, 0.0f},
    {285.0f, 4900.0f, 19.0f, 0.78f, 0.22f, 0.035f, 0.0f},
    {230.0f, 5100.0f, 28.0f, 1.94f, 0.5f, 0.06f, 0.0f},
    {340.0f, 4550.0f, 12.0f, 0.46f, 0.055f, 0.011f, 0.0f},
};

const float PcmKickSubLevel[PcmKickModelCount] = {0.55f, 0.56f, 0.32f, 0.82f, 0.46f, 0.86f, 0.7f, 0.41f, 0.66f};
