// Modal percussion: struck modes and waveguides on pads 7, 9, 10 and 15.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// model 1..16 (non-zero) marks a Modal voice for the render dispatch.
struct ModalRegion {
    int32_t model;
};

// Tried by kitTriggerPad for every pad that the sampled and tom models
// left, with the unclamped velocity. Returns 1 when it took the pad (its
// own chokes, allocation with kitStartVoice, set-up and kitRaiseTail all
// done), 0 when it declines and the trigger goes on.
int32_t setupModal(KitState* kit, uint32_t pad, float velocity);

// One sample of a Modal voice.
float renderModal(const KitState* kit, Voice* voice);
