/*
 * Keeps an overlap-add stereo ring in which fadeRingWrite adds a falling-ramp fade starting at the
 * read position and fadeRingPlay adds pending samples to the output, zeroes them and moves the
 * read position on.
 */
#include "engine/fade_ring.h"

#include <cstring>

namespace {

// 511, valid as a wrap mask only because the ring size is a power of two.
constexpr uint32_t FadeRingMask = FadeRingFrames - 1;

int32_t ringPosition(int32_t index, int32_t offset) {
    return static_cast<int32_t>((static_cast<uint32_t>(index) + static_cast<uint32_t>(offset)) & FadeRingMask);
}

}  // namespace

void fadeRingClear(FadeRing* fade) {
    std::memset(fade, 0, sizeof(FadeRing));
}

void fadeRingWrite(FadeRing* fade, const float* left, const float* right, int32_t frames, float gain) {
    if (frames < 1 || frames > FadeRingFrames) {
        return;
    }
    const float length = static_cast<float>(frames);
    for (int32_t k = 0; k < frames; ++k) {
        // For frames = 4 and gain 1 the weights are 1, 0.75, 0.5 and 0.25.
        const float weight = (gain * static_cast<float>(frames - k)) / length;
        const int32_t at = ringPosition(fade->readIndex, k);
        fade->ring[0][at] += left[k] * weight;
        fade->ring[1][at] += right[k] * weight;
    }
    // Pending keeps the longest write, so a shorter fade never cuts an earlier longer one short.
    if (frames > fade->pending) {
        fade->pending = frames;
    }
}

bool fadeRingPlay(FadeRing* fade, float* left, float* right, int32_t frames) {
    if (fade->pending <= 0) {
        return false;
    }
    const int32_t count = fade->pending < frames ? fade->pending : frames;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t at = fade->readIndex;
        left[k] += fade->ring[0][at];
        right[k] += fade->ring[1][at];
        fade->ring[0][at] = 0.0f;
        fade->ring[1][at] = 0.0f;
        fade->readIndex = ringPosition(at, 1);
    }
    fade->pending -= count;
    return true;
}
