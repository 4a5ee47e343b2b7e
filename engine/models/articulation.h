// Articulation: the re-strike and gate layer of the layered voice.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;
struct KitDesignTuningsRow;
struct HatRow;

// Written by setupArticulation, run by renderLayeredVoice.
struct ArticulationRegion {
    // The core touches none of its fields; they arrive with the model.
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Runs for every voice that reached the layered chain; may lengthen it.
void setupArticulation(KitState* kit, Voice* voice, const HatRow* hat, const KitDesignParamsRow* params,
                       const KitDesignTuningsRow* tunings, float pitchFactor, float decayFactor);
