// PluckedString: the plucked-string layer of faction-13 layered voices.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

// Written by setupPluckedString, run by the faction mixer of the layered
// voice.
struct PluckedStringRegion {
    // The core touches none of its fields; they arrive with the model.
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Runs after the core for faction 13 when voiceKind is not 9.
void setupPluckedString(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor);
