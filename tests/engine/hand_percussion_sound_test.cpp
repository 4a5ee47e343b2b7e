// Every hand-percussion pad of the designs 168..203 rendered through the real
// trigger and renderer: finite and within -1..1 at the rate, velocity and
// macro extremes, audible through the kit, sounding like its category (toms
// low and pitched at their recipe's base, rising pad by pad; percussion
// brighter than the low tom; the shaker noisy and bright), and bit-identical
// on every architecture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/data/hand_perc_tables.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "framework/float_mode.h"
#include "hand_percussion_test_support.h"
#include "voice_scene_hash.h"

namespace {

using enginetest::KitPtr;
using handtest::handKit;
using handtest::HandPads;
using handtest::Macros;
using handtest::startedHand;

struct SweepCounts {
    long voices = 0;
    long samples = 0;
};

// Renders the pad's new voice for up to maxSeconds, checking every sample:
// the model saturates before its gate and choke, so it never leaves -1..1.
void sweepVoice(KitState* kit, const Macros& macros, float velocity, uint32_t pad, float maxSeconds,
                SweepCounts* counts) {
    kitReset(kit);
    handtest::setMacros(kit, macros);
    const int32_t design = kit->design;
    const float rate = kit->rate;
    kitTriggerPad(kit, pad, velocity);
    Voice* voice = startedHand(kit, pad);
    ASSERT_NE(voice, nullptr) << "design " << design << " pad " << pad;
    ASSERT_GT(voice->length, voice->attackLength);
    const int32_t frames = std::min(voice->length, static_cast<int32_t>(maxSeconds * rate));
    float loudest = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        const float y = renderVoiceSample(kit, voice);
        ASSERT_TRUE(std::isfinite(y)) << "design " << design << " pad " << pad << " rate " << rate << " sample " << i;
        ASSERT_LE(std::fabs(y), 1.0f) << "design " << design << " pad " << pad << " rate " << rate;
        loudest = std::max(loudest, std::fabs(y));
    }
    EXPECT_GT(loudest, 0.0f) << "design " << design << " pad " << pad << " rate " << rate;
    counts->voices += 1;
    counts->samples += frames;
}

// All six pads at once through the kit and its bus.
void sweepKit(uint32_t design, float rate, const Macros& macros, float velocity, float seconds) {
    KitPtr kit = handKit(design, rate, macros);
    for (uint32_t pad : HandPads) {
        kitTriggerPad(kit.get(), pad, velocity);
    }
    enginetest::expectBoundedKitOutput(kit.get(), static_cast<int32_t>(seconds * rate), 0.01f);
}

TEST(HandPercSweep, EveryPadAtExtremesBriefly) {
    SweepCounts counts;
    for (uint32_t design = 168; design < 204; ++design) {
        for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
            KitPtr kit = handKit(design, rate);
            for (const Macros* macros : {&handtest::AllLow, &handtest::AllHigh}) {
                for (float velocity : {0.05f, 1.5f}) {
                    for (uint32_t pad : HandPads) {
                        sweepVoice(kit.get(), *macros, velocity, pad, 0.01f, &counts);
                    }
                }
            }
        }
    }
    for (uint32_t design : {168u, 185u, 203u}) {
        sweepKit(design, 8000.0f, handtest::AllHigh, 1.5f, 0.3f);
    }
    EXPECT_EQ(counts.voices, 36L * 3 * 2 * 2 * 6);
}

TEST(HandPercSweep, HeavyEveryPadWholeVoicesAtExtremes) {
    vqd::ScopedFlushToZero flush;
    SweepCounts counts;
    for (uint32_t design = 168; design < 204; ++design) {
        for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
            KitPtr kit = handKit(design, rate);
            for (const Macros* macros :
                 {&handtest::AllLow, &handtest::AllHigh, &handtest::Mixed, &handtest::OtherMix}) {
                for (float velocity : {0.05f, 0.6f, 1.5f}) {
                    for (uint32_t pad : HandPads) {
                        // The whole voice at 8 kHz, its first 0.25 s above.
                        sweepVoice(kit.get(), *macros, velocity, pad, rate == 8000.0f ? 1e3f : 0.25f, &counts);
                    }
                }
            }
            sweepKit(design, rate, handtest::AllHigh, 1.5f, 0.25f);
        }
    }
    EXPECT_EQ(counts.voices, 36L * 3 * 4 * 3 * 6);
}

// ---------------------------------------------------------------------------
// Category: each pad sounds like what it is.

struct PadSound {
    float kitPeak;     // through the kit and its bus
    double centroid;   // of the first 85 ms of the model's own output
    double strongest;  // strongest frequency 30 Hz .. 10 kHz in that span
};

PadSound soundOf(uint32_t design, uint32_t pad) {
    const float rate = 48000.0f;
    KitPtr kit = handKit(design, rate, handtest::Defaults);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    kitTriggerPad(kit.get(), pad, 1.0f);
    const Voice voice = *startedHand(kit.get(), pad);
    const std::vector<float> own = handtest::renderCopy(kit.get(), voice, 4096 + 240);
    const std::vector<double> magnitude = handtest::hannSpectrum(own, 240, 4096, 8192);
    const double binHz = rate / 8192.0;
    PadSound sound;
    sound.centroid = handtest::centroidHz(magnitude, binHz);
    sound.strongest = handtest::strongestHz(magnitude, binHz, 30.0, 10000.0);
    const enginetest::Stereo out = enginetest::render(kit.get(), static_cast<int32_t>(0.2f * rate));
    sound.kitPeak = std::max(enginetest::peak(out.left), enginetest::peak(out.right));
    return sound;
}

TEST(HandPercCategory, EveryPadIsAudibleAndSoundsLikeItsCategory) {
    int pitchedToms = 0;
    for (uint32_t design = 168; design < 204; ++design) {
        PadSound toms[4];
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << HandPads[slot]);
            const PadSound s = soundOf(design, HandPads[slot]);
            toms[slot] = s;
            const double base = handtest::entryOf(design, slot).baseHz;
            EXPECT_GT(s.kitPeak, 0.05f);
            // A tom: low, its energy near its base and its first partials.
            EXPECT_LT(s.centroid, 1000.0);
            EXPECT_LT(s.strongest, 5.0 * base);
            if (std::fabs(s.strongest / base - 1.0) < 0.08) {
                ++pitchedToms;
            }
        }
        for (int slot = 1; slot < 4; ++slot) {
            EXPECT_GT(toms[slot].centroid, toms[0].centroid) << "design " << design << " pad " << HandPads[slot];
        }
        for (int slot = 4; slot < 6; ++slot) {
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << HandPads[slot]);
            const PadSound s = soundOf(design, HandPads[slot]);
            EXPECT_GT(s.kitPeak, 0.05f);
            // Percussion: brighter than the low tom of its kit.
            EXPECT_GT(s.centroid, 2.0 * toms[0].centroid);
            EXPECT_GT(s.centroid, 250.0);
        }
    }
    // Most toms (at least 115 of 144) sound at their base frequency; slaps and open tones may
    // favour a partial.
    EXPECT_GE(pitchedToms, 115);
}

TEST(HandPercCategory, TheShakerPadIsNoisyAndBright) {
    // Pad 15 of design 178 is the only shaker among the hand pads.
    const PadSound shaker = soundOf(178, 15);
    EXPECT_GT(shaker.centroid, 2500.0);
    EXPECT_GT(shaker.kitPeak, 0.05f);
    const uint8_t model = handtest::entryOf(178, 5).model;
    EXPECT_EQ(HandPercModels[model].kind, 10);
}

// Bits: the same hits give the same samples on x86_64, aarch64 and armhf.

uint32_t handSceneHash() {
    std::vector<uint32_t> designs;
    for (uint32_t design = 168; design < 204; ++design) {
        designs.push_back(design);
    }
    return enginetest::voiceSceneHash(
        {
            {44100.0f, {0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.35f}, 0.8f, 1200},
            {8000.0f, {1, 1, 1, 1, 1, 1, 1}, 1.0f, 400},
            {192000.0f, {0, 0.2f, 0.9f, 0.1f, 0.15f, 0.05f, 1}, 0.3f, 1200},
        },
        designs, std::vector<uint32_t>(std::begin(HandPads), std::end(HandPads)));
}

constexpr uint32_t HandSceneHash = 2849123146u;

TEST(HandPercBits, SameOnEveryArchitecture) {
    EXPECT_EQ(handSceneHash(), HandSceneHash) << "variant " << KT_VARIANT;
}

}  // namespace
