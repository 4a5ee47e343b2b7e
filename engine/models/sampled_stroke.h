// SampledStroke: IMA ADPCM strokes on pads 1, 2, 3, 4, 7, 10, 11 and 12
// of the special designs 168..203.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// strokeMarker = 1 marks a SampledStroke voice; the dispatch tests it first.
struct SampledStrokeRegion {
    uint8_t strokeMarker;
};

// Set-up of a hit on a stroke pad (PadStrokeSlot 0..7) of a special design,
// called by kitTriggerPad with the unclamped velocity (> 0), after the
// hi-hat choke on pads 2 and 3. It takes its voice with kitStartVoice,
// fills it (strokeMarker = 1, voiceKind, gains, send, length), raises the
// tail with kitRaiseTail and returns 1; 0 leaves the hit silent. The
// renderer reads the kit's snap macro on every sample.
int32_t setupSampledStroke(KitState* kit, uint32_t pad, float velocity);

// One sample of a SampledStroke voice; also writes the voice's side.
float renderSampledStroke(const KitState* kit, Voice* voice);
