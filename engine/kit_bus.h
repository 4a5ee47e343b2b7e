// The per-kit output chain, run sample by sample after the kit's voices:
// reverb and echo on the sends, a 100 Hz high-pass on their return, drive,
// output level, DC blocker, soft clip and the design's output trim.
#pragma once

#include <cstdint>

#include "engine/kit_state.h"

// Runs the bus over frames samples: reads the dry mix in outL/outR and the
// sends, and overwrites outL/outR with the kit's output.
void runKitBus(KitState* kit, float* outL, float* outR, const float* sendL, const float* sendR, int32_t frames);

// Passes |x| up to 0.79 and bends louder values towards 0.97.
inline float busSoftClip(float x) {
    return softKnee(x, 0.79f, 0.18f);
}
