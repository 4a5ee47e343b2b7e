// SampledKick: layered 16-bit PCM kicks on pads 0 and 8 of the designs
// that have a sampled-kick row.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// kickMarker = 1 marks a SampledKick voice for the render dispatch.
struct SampledKickRegion {
    int32_t kickMarker;
};

// Set-up of a hit on pad 0 or 8, called first by kitTriggerPad with the
// unclamped velocity (> 0). It declines (returns 0) when the design has no
// sampled-kick row, and the trigger goes on. Otherwise it takes the pad:
// kitBeginSampledKick runs the pad choke, the duck or tone choke of pad 0
// and the allocation, the set-up fills the voice (kickMarker = 1, voiceKind
// 0 or 9, gains, send, length), raises the tail with kitRaiseTail (0.33 s
// of samples in place of kitBusTail when the send is 0) and returns 1.
int32_t setupSampledKick(KitState* kit, uint32_t pad, float velocity);

// One sample of a SampledKick voice.
float renderSampledKick(const KitState* kit, Voice* voice);
