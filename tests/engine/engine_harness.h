// Helpers of the engine-level tests: engines on the heap as their owner
// allocates them, rendering them in blocks, and comparing what they play.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/trigger.h"
#include "engine_test_support.h"

namespace enginetest {

struct FreeEngine {
    void operator()(DrumEngine* engine) const { std::free(engine); }
};
using EnginePtr = std::unique_ptr<DrumEngine, FreeEngine>;

// Zero-filled as the owner obtains it, then initialised.
inline EnginePtr makeEngine(uint32_t design, float rate = 48000.0f) {
    EnginePtr engine(static_cast<DrumEngine*>(std::calloc(1, engineSize())));
    engineInit(engine.get(), design, rate);
    return engine;
}

// Renders frames samples through engineRender in calls of at most block.
inline Stereo renderEngine(DrumEngine* engine, int32_t frames, int32_t block = EngineMaxFrames) {
    Stereo out;
    out.left.assign(static_cast<size_t>(frames), 0.0f);
    out.right.assign(static_cast<size_t>(frames), 0.0f);
    for (int32_t at = 0; at < frames; at += block) {
        int32_t n = frames - at < block ? frames - at : block;
        engineRender(engine, out.left.data() + at, out.right.data() + at, static_cast<uint32_t>(n));
    }
    return out;
}

inline float stereoPeak(const Stereo& s) {
    float l = peak(s.left);
    float r = peak(s.right);
    return l > r ? l : r;
}

// Bit-for-bit equality of two renders (0 and -0 count as equal), naming the
// first sample that differs.
inline ::testing::AssertionResult sameSamples(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return ::testing::AssertionFailure() << "sample " << i << ": " << a[i] << " vs " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameStereo(const Stereo& a, const Stereo& b) {
    ::testing::AssertionResult left = sameSamples(a.left, b.left);
    if (!left) {
        return left << " (left)";
    }
    ::testing::AssertionResult right = sameSamples(a.right, b.right);
    if (!right) {
        return right << " (right)";
    }
    return ::testing::AssertionSuccess();
}

// A sounding kit's DC blocker remembers its last output; a value left
// there decays audibly through the rest of the bus, so mixing can be heard
// on any kit, whether or not its sound models play yet. A large value
// lands just under the bus limit (0.97 times the design's trim).
inline void holdBusOutput(KitState* kit, float value) {
    kit->dcState[0] = value;
    kit->dcState[1] = -value;
}

// Whether the sampled kick of a design plays yet (the other pads' models
// are tested where they are built).
inline bool kickSounds(uint32_t design, uint32_t pad = 0) {
    KitPtr kit = makeKit(design, 48000.0f);
    kitTriggerPad(kit.get(), pad, 1.0f);
    return stereoPeak(render(kit.get(), 4800)) > 0.0f;
}

}  // namespace enginetest
