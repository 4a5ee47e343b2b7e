/*
 * Per-pad trigger tables, one entry per pad 0..15 in pad order.
 */
#include "engine/data/pad_tables.h"

// Pads 8 and 15 take the LowModes and tonal kinds; kind 7 appears nowhere.
const int32_t PadVoiceKind[PadCount] = {
    KickKind, SnareKind, HatKind, HatKind, ClapKind, TomKind, TomKind, RimKind,
    LowKickKind, PercussionKind, PercussionKind, HatKind, HatKind, TomKind, TomKind, TonalKind,
};

const float PadPan[PadCount] = {
    0.0f, -0.027f, 0.14f, 0.2f, 0.025f, -0.2f, 0.22f, -0.14f,
    0.0f, -0.19f, 0.23f, 0.26f, -0.2f, -0.36f, 0.08f, -0.11f,
};

const float PadBaseLevel[PadCount] = {
    0.98f, 0.92f, 0.52f, 0.53f, 0.83f, 0.86f, 0.78f, 0.7f,
    0.99f, 0.77f, 0.7f, 0.55f, 0.58f, 0.89f, 0.82f, 0.74f,
};

const float PadFxSend[PadCount] = {
    0.065f, 0.74f, 0.3f, 0.54f, 0.83f, 0.62f, 0.68f, 0.34f,
    0.021f, 0.75f, 0.67f, 0.38f, 0.79f, 0.64f, 0.65f, 0.59f,
};

// Eight pads take stroke slots 0..7 in rising pad order: pads 1, 2, 3, 4, 7, 10, 11, 12.
const int8_t PadStrokeSlot[PadCount] = {-1, 0, 1, 2, 3, -1, -1, 4, -1, -1, 5, 6, 7, -1, -1, -1};
