// BodyLayer: the body resonance layer of the layered voice.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;
struct KitDesignTuningsRow;

// Written by setupBodyLayer, run by renderLayeredVoice.
struct BodyLayerRegion {
    // The core touches none of its fields; they arrive with the model.
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Runs after setupArticulation; may lengthen the voice and scale its send.
void setupBodyLayer(KitState* kit, Voice* voice, const KitDesignParamsRow* params,
                    const KitDesignTuningsRow* tunings, float pitchFactor, float decayFactor);
