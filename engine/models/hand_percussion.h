// HandPercussion: resonator drums on pads 5, 6, 9, 13, 14 and 15 of the
// special designs 168..203.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

constexpr int32_t HandPercussionVariant = 89;

// A HandPercussion voice is marked by designVariant = HandPercussionVariant
// in the common header, not by a field of this region.
struct HandPercussionRegion {
    // The core touches none of its fields; they arrive with the model.
};

// Set-up of a hit on a hand-percussion pad of a special design, called by
// kitTriggerPad with the unclamped velocity (> 0). It chokes its own pad's
// voices (kitChokeVoice), takes its voice with kitStartVoice, sets
// designVariant = HandPercussionVariant, fills the voice, raises the tail
// with kitRaiseTail and returns 1; 0 leaves the hit silent.
int32_t setupHandPercussion(KitState* kit, uint32_t pad, float velocity);

// One sample of a HandPercussion voice.
float renderHandPercussion(const KitState* kit, Voice* voice);
