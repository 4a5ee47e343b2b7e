// The whole engine, bit for bit on every architecture: a groove over the
// main kit, remapped slots on kit instances, an audition and a stolen
// instance's fade, rendered in uneven blocks under flush-to-zero (as the
// plug-in runs it) and hashed against a committed constant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"

namespace {

using enginetest::Fnv1a;

struct FreeEngine {
    void operator()(DrumEngine* engine) const { std::free(engine); }
};

uint32_t grooveHash(uint32_t design, float rate, float* peak) {
    std::unique_ptr<DrumEngine, FreeEngine> engine(static_cast<DrumEngine*>(std::calloc(1, engineSize())));
    engineInit(engine.get(), design, rate);
    engineSetTempo(engine.get(), 97.0f);
    const float macros[8] = {0.6f, 0.3f, 0.8f, 0.7f, 0.42f, 0.9f, 0.2f, 0.8f};
    for (uint32_t m = 0; m < 8; ++m) engineSetMacro(engine.get(), m, macros[m]);
    // Bank B: sounds of other kits, at other gains, and a hi-hat pair.
    engineMapSlot(engine.get(), 16, 38, 1, 1.0f);
    engineMapSlot(engine.get(), 17, 100, 7, 0.7f);
    engineMapSlot(engine.get(), 18, 84, 2, 1.3f);
    engineMapSlot(engine.get(), 19, 84, 3, 1.3f);
    engineMapSlot(engine.get(), 20, 147, 12, 1.0f);
    engineSetSlotLevel(engine.get(), 3, 0.5f);

    Fnv1a hash;
    std::vector<float> left(512), right(512);
    const uint32_t blocks[] = {1, 64, 512, 37, 256, 96, 97, 300};
    const uint32_t stepFrames = static_cast<uint32_t>(rate / 8.0f);
    uint32_t frame = 0, nextStep = 0, step = 0, block = 0;
    while (frame < static_cast<uint32_t>(rate * 1.5f)) {
        if (frame >= nextStep) {
            engineNoteOn(engine.get(), step % 16, 0.4f + 0.04f * static_cast<float>(step % 16));
            engineNoteOn(engine.get(), 16 + step % 5, 0.9f);
            if (step == 5) engineAudition(engine.get(), 133, 9, 1.2f, 0.88f);
            if (step == 9) engineSelectKit(engine.get(), design == 0 ? 2 : 0);
            ++step;
            nextStep += stepFrames;
        }
        uint32_t n = blocks[block++ % 8];
        engineRender(engine.get(), left.data(), right.data(), n);
        for (uint32_t i = 0; i < n; ++i) {
            hash.real(left[i]);
            hash.real(right[i]);
            *peak = std::max(*peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
        }
        frame += n;
    }
    return hash.value();
}

// A change in one of these is a change in the engine's arithmetic.
TEST(EngineChecksum, GrooveRendersTheSameBitsOnEveryArchitecture) {
    vqd::ScopedFlushToZero flush;
    const struct {
        uint32_t design;
        float rate;
        uint32_t hash;
    } scenes[] = {
        {0, 44100.0f, 791719744u},
        {75, 48000.0f, 3983426414u},
        {156, 22050.0f, 1744481350u},
    };
    for (const auto& scene : scenes) {
        float peak = 0.0f;
        EXPECT_EQ(grooveHash(scene.design, scene.rate, &peak), scene.hash)
            << "design " << scene.design << " at " << scene.rate << " Hz, variant " << KT_VARIANT;
        EXPECT_GT(peak, 0.1f) << "the groove must really play";
        EXPECT_LE(peak, 1.0f);
    }
}

}  // namespace
