/*
 * Holds the fixed per-slot voice values of the eight sampled-stroke slots and the IMA ADPCM step
 * and index tables that decoding of the stroke clips reads.
 */
#include "engine/data/stroke_tables.h"

#include "engine/data/pad_tables.h"

const int32_t StrokeSlotVoiceKind[StrokeSlotCount] = {
    SnareKind, HatKind, HatKind, ClapKind, RimKind, PercussionKind, HatKind, HatKind,
};
const float StrokeSlotLevel[StrokeSlotCount] = {1.12f, 0.7f, 0.8f, 1.05f, 0.82f, 0.78f, 0.73f, 0.82f};
const float StrokeSlotPan[StrokeSlotCount] = {-0.025f, 0.13f, 0.17f, 0.035f, -0.13f, 0.19f, 0.23f, -0.17f};
const float StrokeSlotSend[StrokeSlotCount] = {0.7f, 0.15f, 0.35f, 0.79f, 0.26f, 0.59f, 0.22f, 0.63f};

// The 89 steps rise from 7 to 32767; decoding starts at index 44, a step of 494.
const uint16_t ImaStepTable[ImaStepCount] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Magnitudes 0..3 lower the step index by 1, and 4..7 raise it by 2 to 8; from index 44, a
// magnitude of 5 moves to 48, a step of 724.
const int8_t ImaIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
