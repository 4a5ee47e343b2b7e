// Metal: hats, shakers and cymbals of the metal recipes.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// model 1..24 (non-zero) marks a Metal voice for the render dispatch.
struct MetalRegion {
    int32_t model;
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// First in the chain: returns non-zero when it took the voice, which ends
// the chain.
int32_t setupMetal(KitState* kit, Voice* voice, float pitchFactor, float decayFactor, float v);

// One sample of a Metal voice.
float renderMetal(const KitState* kit, Voice* voice);
