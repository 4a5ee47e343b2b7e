// Every tom of every program design, rendered through the real trigger and
// renderer: finite and bounded at the rate, velocity and macro extremes,
// pitched like a tom, and bit-identical on every architecture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <vector>

#include "engine/data/tom_tables.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"
#include "voice_scene_hash.h"

namespace {

using enginetest::KitPtr;
using enginetest::makeKit;

constexpr uint32_t TomPads[4] = {13, 5, 14, 6};
constexpr double Pi = 3.14159265358979323846;
// Far above any tom (about 3.7 at the loudest corner) yet low enough to
// catch a runaway filter or resonator.
constexpr float VoiceBound = 8.0f;

std::vector<uint32_t> tomDesigns() {
    std::vector<uint32_t> designs;
    for (uint32_t design = 0; design < 168; ++design) {
        if (TomRows[design].model[0] != 0) {
            designs.push_back(design);
        }
    }
    return designs;
}

// The first designs that together use every model, variant and style.
std::vector<uint32_t> coveringDesigns() {
    bool model[TomModelLast + 1] = {};
    bool variant[TomVariantLast + 1] = {};
    bool style[TomStyleLast + 1] = {};
    std::vector<uint32_t> designs;
    for (uint32_t design : tomDesigns()) {
        const TomRow& row = TomRows[design];
        bool adds = !style[row.style];
        for (int tom = 0; tom < 4; ++tom) {
            adds = adds || !model[row.model[tom]] || !variant[row.variant[tom]];
        }
        if (adds) {
            designs.push_back(design);
            style[row.style] = true;
            for (int tom = 0; tom < 4; ++tom) {
                model[row.model[tom]] = true;
                variant[row.variant[tom]] = true;
            }
        }
    }
    return designs;
}

void setMacros(KitState* kit, const float (&macros)[7]) {
    for (uint32_t i = 0; i < 7; ++i) {
        kitSetMacro(kit, i, macros[i]);
    }
}

Voice* startedTom(KitState* kit, uint32_t pad) {
    for (Voice& voice : kit->voices) {
        if (voice.active != 0 && voice.tunedTom.model != 0 && voice.pad == static_cast<int32_t>(pad) &&
            voice.position == 0) {
            return &voice;
        }
    }
    return nullptr;
}

// Drive, decay, metal, space, tune, snap, drift.
constexpr float MacrosLow[7] = {0, 0, 0, 0, 0, 0, 0};
constexpr float MacrosHigh[7] = {1, 1, 1, 1, 1, 1, 1};
constexpr float MacrosMixed[7] = {1, 0, 1, 0, 1, 0, 1};
constexpr float MacrosOtherMix[7] = {0, 1, 0, 1, 0, 1, 0};

struct SweepCounts {
    long voices = 0;
    long samples = 0;
};

// Renders a tom's voice on a silenced kit of the design for up to
// maxSeconds, checking every sample.
void sweepVoice(KitState* kit, const float (&macros)[7], float velocity, uint32_t pad, float maxSeconds,
                SweepCounts* counts) {
    kitReset(kit);
    setMacros(kit, macros);
    const uint32_t design = static_cast<uint32_t>(kit->design);
    const float rate = kit->rate;
    kitTriggerPad(kit, pad, velocity);
    Voice* voice = startedTom(kit, pad);
    ASSERT_NE(voice, nullptr) << "design " << design << " pad " << pad;
    ASSERT_GT(voice->length, voice->attackLength);
    const int32_t frames = std::min(voice->length, static_cast<int32_t>(maxSeconds * rate));
    float loudest = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        const float y = renderVoiceSample(kit, voice);
        ASSERT_TRUE(std::isfinite(y)) << "design " << design << " pad " << pad << " rate " << rate << " sample " << i;
        ASSERT_LT(std::fabs(y), VoiceBound)
            << "design " << design << " pad " << pad << " rate " << rate << " velocity " << velocity;
        loudest = std::max(loudest, std::fabs(y));
    }
    EXPECT_GT(loudest, 0.0f) << "design " << design << " pad " << pad << " rate " << rate;
    counts->voices += 1;
    counts->samples += frames;
}

// All four toms at once through the kit and its bus, which keeps the output
// below 0.97 of the design's trim.
void sweepKit(uint32_t design, float rate, const float (&macros)[7], float velocity, float seconds) {
    KitPtr kit = makeKit(design, rate);
    setMacros(kit.get(), macros);
    for (uint32_t pad : TomPads) {
        kitTriggerPad(kit.get(), pad, velocity);
    }
    enginetest::expectBoundedKitOutput(kit.get(), static_cast<int32_t>(seconds * rate), 0.001f);
}

TEST(TunedTomSweep, CoveringDesignsAtExtremes) {
    const std::vector<uint32_t> designs = coveringDesigns();
    ASSERT_LT(designs.size(), 30u);
    SweepCounts counts;
    for (uint32_t design : designs) {
        for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
            KitPtr kit = makeKit(design, rate);
            for (const auto* macros : {&MacrosLow, &MacrosHigh}) {
                for (float velocity : {0.05f, 1.5f}) {
                    for (uint32_t pad : TomPads) {
                        sweepVoice(kit.get(), *macros, velocity, pad, 0.04f, &counts);
                    }
                }
            }
        }
    }
    for (uint32_t design : {0u, 28u, 161u}) {
        sweepKit(design, 8000.0f, MacrosHigh, 1.5f, 0.3f);
    }
    EXPECT_GT(counts.voices, 0);
}

TEST(TunedTomSweep, HeavyEveryProgramDesignAtExtremes) {
    SweepCounts counts;
    for (uint32_t design : tomDesigns()) {
        for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
            KitPtr kit = makeKit(design, rate);
            for (const auto* macros : {&MacrosLow, &MacrosHigh, &MacrosMixed, &MacrosOtherMix}) {
                for (float velocity : {0.05f, 0.6f, 1.5f}) {
                    for (uint32_t pad : TomPads) {
                        // The whole voice at 8 kHz, its first 0.3 s above.
                        sweepVoice(kit.get(), *macros, velocity, pad, rate == 8000.0f ? 1e3f : 0.3f, &counts);
                    }
                }
            }
            sweepKit(design, rate, MacrosHigh, 1.5f, 0.25f);
        }
    }
    EXPECT_EQ(counts.voices, 84L * 3 * 4 * 3 * 4);
}

// ---------------------------------------------------------------------------
// Category: a tom is a pitched drum. Its fundamental is the strongest part
// of its spectrum, or close to it, and stands far above the spectrum's
// median; it sits in the low register and rises from tom 0 to tom 3.

TEST(TunedTomCategory, EveryTomIsPitchedAndLow) {
    const float rate = 48000.0f;
    const double binHz = rate / 8192.0;
    for (uint32_t design : tomDesigns()) {
        KitPtr kit = makeKit(design, rate);
        kitSetMacro(kit.get(), MacroDrift, 0.0f);
        double previous = 0.0;
        for (int tom = 0; tom < 4; ++tom) {
            SCOPED_TRACE(testing::Message() << "design " << design << " tom " << tom);
            kitReset(kit.get());
            kitTriggerPad(kit.get(), TomPads[tom], 1.0f);
            Voice voice = *startedTom(kit.get(), TomPads[tom]);
            // From 30 ms (past most of the beater) for 100 ms.
            const size_t from = static_cast<size_t>(0.03f * rate);
            const size_t span = static_cast<size_t>(0.1f * rate);
            std::vector<float> samples(from + span);
            for (float& s : samples) {
                s = renderVoiceSample(kit.get(), &voice);
            }
            const std::vector<double> magnitude = enginetest::hannSpectrum(samples, from, span, 8192);

            const double note = 440.0 * std::pow(2.0, (TomRows[design].note[tom] - 69) / 12.0);
            EXPECT_GT(note, previous);
            EXPECT_GE(note, 50.0);
            EXPECT_LE(note, 450.0);
            previous = note;
            const size_t noteBin = static_cast<size_t>(note / binHz + 0.5);
            double atNote = 0.0;
            for (size_t b = noteBin - 2; b <= noteBin + 2; ++b) {
                atNote = std::max(atNote, magnitude[b]);
            }
            std::vector<double> band(magnitude.begin() + static_cast<long>(40.0 / binHz),
                                     magnitude.begin() + static_cast<long>(8000.0 / binHz));
            const double strongest = *std::max_element(band.begin(), band.end());
            std::nth_element(band.begin(), band.begin() + static_cast<long>(band.size() / 2), band.end());
            const double median = band[band.size() / 2];
            EXPECT_GT(atNote, 0.5 * strongest);
            EXPECT_GT(atNote, 20.0 * median);
        }
    }
}

// Bits: the same hits give the same samples on x86_64, aarch64 and armhf.

uint32_t tomSceneHash() {
    return enginetest::voiceSceneHash(
        {
            {44100.0f, {0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.35f}, 0.8f, 1500},
            {8000.0f, {1, 1, 1, 1, 1, 1, 1}, 1.0f, 400},
            {192000.0f, {0, 0.2f, 0.9f, 0.1f, 0.15f, 0.05f, 1}, 0.3f, 1500},
        },
        tomDesigns(), std::vector<uint32_t>(std::begin(TomPads), std::end(TomPads)));
}

constexpr uint32_t TomSceneHash = 2896489641u;

TEST(TunedTomBits, SameOnEveryArchitecture) {
    EXPECT_EQ(tomSceneHash(), TomSceneHash) << "variant " << KT_VARIANT;
}

}  // namespace
