// The same calls must give the same bits on x86_64, aarch64 and armhf: a
// fixed scene is rendered and hashed, and the hash is a committed constant
// that every architecture's build must reproduce.
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine/kit_bus.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"

namespace {

using enginetest::Fnv1a;
using enginetest::makeKit;

void hashPrimitives(Fnv1a* hash) {
    auto kit = makeKit(0, 44100.0f);
    for (float x : kit->sineTable) {
        hash->real(x);
    }
    for (uint32_t k = 0; k < 2000; ++k) {
        uint32_t phase = k * 2147483u + 977u;
        hash->real(sineLookup(kit->sineSegments, phase));
        float hz = 0.37f * static_cast<float>(k) * static_cast<float>(k) - 50.0f;
        hash->word(phaseIncrement(hz, kit->phasePerHz));
        float x = -0.75f + 0.00075f * static_cast<float>(k);
        hash->real(fastExp(x));
        hash->real(saturate(4.0f * x));
        hash->real(decayCoefficient(0.0004f + 0.001f * static_cast<float>(k), kit->rate));
        hash->real(onePoleCoefficient(10.0f * static_cast<float>(k), kit->invRate));
    }
    uint32_t noise = 0x2545F491u;
    for (int i = 0; i < 1000; ++i) {
        hash->real(noiseBipolar(noiseNext(&noise)));
    }
    for (int pad = 0; pad < 16; ++pad) {
        HitValues hit = kitHitValues(kit.get(), &KitDesignParams[100], static_cast<uint32_t>(pad),
                                     0.1f + 0.05f * static_cast<float>(pad), 0.3f, -0.6f, 0.9f);
        hash->real(hit.pitchFactor);
        hash->real(hit.decayFactor);
        hash->real(hit.toneAmount);
        hash->real(hit.level);
        hash->real(hit.pan);
        hash->real(hit.metalAmount);
    }
}

struct Scene {
    uint32_t design;
    float rate;
    float tempo;
};

// A kit excited straight at its bus by noise bursts and clicks, with macro,
// tempo and pad-level changes while it rings, then left to ring out.
void hashScene(const Scene& scene, Fnv1a* hash) {
    auto kit = makeKit(scene.design, scene.rate);
    kitSetTempo(kit.get(), scene.tempo);
    kitSetMacro(kit.get(), MacroDrive, 0.8f);
    kitRaiseTail(kit.get(), 0, kitBusTail(kit.get()));
    if (kit->faction == 4) {
        kitStartDuck(kit.get(), 0.9f);
    }
    float left[96];
    float right[96];
    float sendL[96];
    float sendR[96];
    uint32_t noise = 0x1234567u + scene.design;
    for (int block = 0; block < 40; ++block) {
        for (int k = 0; k < 96; ++k) {
            float burst = (block % 8 < 2) ? noiseBipolar(noiseNext(&noise)) : 0.0f;
            left[k] = 0.6f * burst + (k == 0 ? 0.9f : 0.0f);
            right[k] = -0.4f * burst;
            sendL[k] = 0.7f * burst;
            sendR[k] = 0.5f * burst + (k == 40 ? 1.0f : 0.0f);
        }
        runKitBus(kit.get(), left, right, sendL, sendR, 96);
        for (int k = 0; k < 96; ++k) {
            hash->real(left[k]);
            hash->real(right[k]);
        }
    }
    const int blocks = static_cast<int>(scene.rate * 1.5f) / 96;
    for (int block = 0; block < blocks; ++block) {
        if (block == 50) {
            kitSetMacro(kit.get(), MacroSpace, 0.9f);
            kitSetPadLevel(kit.get(), 3, 0.4f);
        }
        if (block == 200) {
            kitSetTempo(kit.get(), scene.tempo * 0.75f);
            kitSetMacro(kit.get(), MacroLevel, 0.5f);
        }
        if (block == 400) {
            kitSetMacro(kit.get(), MacroDrive, 0.1f);
        }
        renderKitBlock(kit.get(), left, right, 96);
        for (int k = 0; k < 96; ++k) {
            hash->real(left[k]);
            hash->real(right[k]);
        }
        hash->real(kit->padLevelCurrent[3]);
        hash->real(kit->duck.value);
        hash->real(kit->echoDelay[0]);
        hash->word(kit->tailCountdown);
    }
}

uint32_t fixedSceneHash() {
    Fnv1a hash;
    hashPrimitives(&hash);
    const Scene scenes[] = {
        {13, 48000.0f, 120.0f},   // faction 1: long echo
        {40, 48000.0f, 0.0f},     // faction 3: diffusion, the design's own tempo
        {49, 44100.0f, 124.0f},   // faction 4: duck
        {121, 48000.0f, 70.0f},   // faction 10: its own reverb matrix
        {144, 96000.0f, 128.0f},  // faction 12: its own reverb matrix
        {190, 22050.0f, 172.0f},  // faction 18
    };
    for (const Scene& scene : scenes) {
        hashScene(scene, &hash);
    }
    return hash.value();
}

// Committed result of the scene; a change in it is a change in the
// engine's arithmetic. The bus flushes its recursive states before they turn
// denormal, so the plug-in's flush-to-zero mode gives the same bits.
constexpr uint32_t FixedSceneHash = 4102975446u;

TEST(CrossArchitecture, FixedSceneChecksum) {
    EXPECT_EQ(fixedSceneHash(), FixedSceneHash) << "variant " << KT_VARIANT;
}

TEST(CrossArchitecture, FixedSceneChecksumWithFlushToZero) {
    vqd::ScopedFlushToZero flush;
    EXPECT_EQ(fixedSceneHash(), FixedSceneHash) << "variant " << KT_VARIANT;
}

}  // namespace
