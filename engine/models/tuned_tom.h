// TunedTom: pitched toms on pads 13, 5, 14 and 6 (toms 0..3) of the designs
// below 168.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// model 1..17 (non-zero) marks a TunedTom voice for the render dispatch.
struct TunedTomRegion {
    uint8_t model;
};

// Set-up of a hit on a tom pad of a design below 168, called by
// kitTriggerPad with the unclamped velocity (> 0). It declines (returns 0)
// when the design's tom row plays no model on that tom, and the trigger
// goes on. Otherwise it chokes the same tom (kitChokeTunedTom), takes its
// voice with kitStartVoice, fills it, raises the tail with kitRaiseTail
// and returns 1.
int32_t setupTunedTom(KitState* kit, uint32_t pad, float velocity);

// One sample of a TunedTom voice.
float renderTunedTom(const KitState* kit, Voice* voice);
