// The fade-out ring: a stolen or replaced kit is rendered a few milliseconds
// ahead into this overlap-add ring with a falling gain, and the engine's
// render plays it out over the following frames. Played samples are set
// back to 0, so fades written at the same position add up.
#pragma once

#include <cstdint>

constexpr int32_t FadeRingFrames = 512;  // a power of two: positions wrap by mask

struct FadeRing {
    float ring[2][FadeRingFrames];  // left ring, then right ring
    int32_t readIndex;              // 0..511: the position played next
    int32_t pending;                // 0..512: frames still to play from readIndex
};

// Empties the ring: both channels, the read position and the pending count.
void fadeRingClear(FadeRing* fade);

// Adds frames (1..512) samples of a kit's output, weighted by the linear
// ramp (gain * (frames - k)) / frames, starting at the read position, and
// makes at least that many frames pending.
void fadeRingWrite(FadeRing* fade, const float* left, const float* right, int32_t frames, float gain);

// Adds up to frames pending samples to the outputs, clearing what it plays.
// Returns true when anything was pending.
bool fadeRingPlay(FadeRing* fade, float* left, float* right, int32_t frames);
