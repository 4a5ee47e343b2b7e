// FactionSnare: the faction snare and clap of pads 1 and 4 at the end of the
// layered chain.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

// snareOn = 1 marks a FactionSnare voice for the render dispatch.
struct FactionSnareRegion {
    int32_t snareOn;
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Last in the layered chain: turns the voice into a FactionSnare where
// its faction enables one, else changes nothing.
void setupFactionSnare(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float decayFactor);

// One sample of a FactionSnare voice.
float renderFactionSnare(const KitState* kit, Voice* voice);
