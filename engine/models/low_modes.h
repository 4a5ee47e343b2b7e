// LowModes: the four-mode core of the layered voice for voiceKind 9 (pad 8).
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;
struct KitDesignTuningsRow;

// Written by setupLowModes, read by renderLowModes (called by
// renderLayeredVoice).
struct LowModesRegion {
    // The core touches none of its fields; they arrive with the model.
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Core of a voiceKind-9 voice that every earlier model declined.
void setupLowModes(KitState* kit, Voice* voice, const KitDesignParamsRow* params,
                   const KitDesignTuningsRow* tunings, float pitchFactor, float decayFactor);

// One sample of a LowModes voice (called by renderLayeredVoice).
float renderLowModes(const KitState* kit, Voice* voice);
