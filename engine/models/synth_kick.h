// SynthKick: the synthesized kick of pad 0 in designs without a sampled kick.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// A pad-0 voice that no earlier marker claims renders as a SynthKick.
struct SynthKickRegion {
    // The core touches none of its fields; they arrive with the model.
};

// Takes pad 0 completely, with the unclamped velocity: its own pad-0 choke
// (kitChokeSynthKickPad), allocation with kitStartVoice, set-up and
// kitRaiseTail. kitTriggerPad has already run the kick duck (faction 4)
// and kitChokeToneOnKick (faction 12) and ends the hit after it.
void setupSynthKick(KitState* kit, float velocity);

// One sample of a SynthKick voice.
float renderSynthKick(const KitState* kit, Voice* voice);
