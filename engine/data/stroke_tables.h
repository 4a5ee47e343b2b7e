// Fixed tables of the sampled strokes: the per-slot voice values and the
// IMA ADPCM step and index tables.
#pragma once

#include <cstdint>

constexpr int StrokeSlotCount = 8;

// Articulations with their own path: three layers in a flam, a drag of two,
// and a gate that closes after a pad's share of the decay.
constexpr int StrokeFlamArticulation = 4;
constexpr int StrokeGatedArticulation = 6;
constexpr int StrokeDragArticulation = 8;

// By stroke slot 0..7 (pads 1, 2, 3, 4, 7, 10, 11, 12).
extern const int32_t StrokeSlotVoiceKind[StrokeSlotCount];
extern const float StrokeSlotLevel[StrokeSlotCount];
extern const float StrokeSlotPan[StrokeSlotCount];
extern const float StrokeSlotSend[StrokeSlotCount];

constexpr int ImaStepCount = 89;
constexpr int32_t ImaFirstStepIndex = 44;  // where every clip's decoding starts

extern const uint16_t ImaStepTable[ImaStepCount];
// Step-index change by the three magnitude bits of a code.
extern const int8_t ImaIndexTable[8];
