// A kit instance: a complete kit that plays the pad slots mapped to one
// other design, followed by its binding to those slots.
#pragma once

#include <cstdint>

#include "engine/kit_state.h"

struct InstanceBinding {
    uint32_t slotMask;               // bit s set while pad slot s is bound here
    uint32_t ageStamp;               // the engine's age counter at the last note played here
    int32_t bank;                    // bank of the slot that took the instance: 0 = A, 1 = B
    int32_t padToSlot[KitPadCount];  // slot bound to each pad, -1 = none; never cleared on unbinding
    int32_t levelsStale;             // set when pad levels and bus pairs must snap to their targets before it plays
    float gain;                      // output gain, the taking slot's gain (0..16)
};

struct KitInstance {
    KitState kit;
    InstanceBinding binding;
};

inline bool kitIsSounding(const KitState* kit) {
    return kit->tailCountdown != 0;
}

// Makes the instance a fresh kit of the design at the main kit's rate,
// sine table, macros and tempo, silent and with its levels at their
// targets, and gives it an empty binding of that gain and bank.
void instanceTake(KitInstance* instance, const KitState* mainKit, uint32_t design, float gain, int32_t bank);
