// SnareClap: snares and claps of the snare-clap recipes.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// kind 1 (snare) or 2 (clap) marks a SnareClap voice for the render dispatch.
struct SnareClapRegion {
    int32_t kind;
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Second in the chain, given the kit's design: non-zero when it took the
// voice, which ends the chain.
int32_t setupSnareClap(KitState* kit, Voice* voice, int32_t design, float pitchFactor, float decayFactor,
                       float v);

// One sample of a SnareClap voice; also writes the voice's side.
float renderSnareClap(const KitState* kit, Voice* voice);
