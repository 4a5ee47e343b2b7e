// The synthesized kick of pad 0 in the designs without a sampled kick:
// its set-up values, its pitch and tail, its silence at both ends, bounded
// output over every design, rate, velocity and macro extreme, and the same
// bits on every architecture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/data/kick_rows.h"
#include "engine/data/kit_design_tables.h"
#include "engine/data/synth_kick_tables.h"
#include "engine/models/synth_kick.h"
#include "framework/float_mode.h"
#include "synth_models_test_support.h"

namespace {

using enginetest::makeKit;
using enginetest::voiceOfPad;
using synthtest::MacroExtremes;
using synthtest::MacroSet;
using synthtest::Side;

// Every value but the bounds the bodies reach: the biased saturator's
// makeup, the harmonics and the click together stay below this.
constexpr float KickBound = 2.0f;

// Every design of factions 0..13 has a recipe within the stated ranges and
// the special designs none; design 0's recipe is the reference row.
TEST(SynthKick, RecipeRowsStayInTheirRanges) {
    const SynthKickRow& zero = SynthKickRows[0];
    const int expected[10] = {425, 52, 1, 7, 78, 59, 74, 78, 2};
    const int got[10] = {zero.decayMs,       zero.baseHz,       zero.modelA,
                         zero.modelB,        zero.sweepPercent, zero.clickPercent,
                         zero.colourPercent, zero.bodyPercent,  zero.envelopeVariant};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(got[i], expected[i]) << "field " << i;
    }
    for (int d = 0; d < KitDesignCount; ++d) {
        SCOPED_TRACE(testing::Message() << "design " << d);
        const SynthKickRow& row = SynthKickRows[d];
        if (d >= FirstSpecialDesign) {
            const SynthKickRow empty = {};
            EXPECT_EQ(std::memcmp(&row, &empty, sizeof row), 0);
            continue;
        }
        EXPECT_GE(row.decayMs, 96);
        EXPECT_LE(row.decayMs, 478);
        EXPECT_GE(row.baseHz, 46);
        EXPECT_LE(row.baseHz, 66);
        EXPECT_LT(row.modelA, SynthKickModelCount);
        EXPECT_LT(row.modelB, SynthKickModelCount);
        EXPECT_GE(row.sweepPercent, 40);
        EXPECT_LE(row.sweepPercent, 91);
        EXPECT_GE(row.clickPercent, 32);
        EXPECT_LE(row.clickPercent, 83);
        EXPECT_GE(row.colourPercent, 23);
        EXPECT_LE(row.colourPercent, 88);
        EXPECT_GE(row.bodyPercent, 33);
        EXPECT_LE(row.bodyPercent, 92);
        EXPECT_LE(row.envelopeVariant, SynthKickEnvelopeVariantLast);
    }
}

TEST(SynthKick, DesignZeroSetUpAt48kHz) {
    auto kit = makeKit(0, 48000.0f);
    setupSynthKick(kit.get(), 1.0f);
    Voice* voice = voiceOfPad(kit.get(), 0);
    ASSERT_NE(voice, nullptr);
    const SynthKickRegion& kick = voice->synthKick;
    // 425 ms at decay 0.5: T = 0.425 s; variant 2 adds 722 samples of hold.
    EXPECT_EQ(kick.holdLength, 1292);
    EXPECT_EQ(voice->attackLength, 25);
    EXPECT_NEAR(voice->length, 47806, 1);
    EXPECT_NEAR(kick.switchPosition, 8024, 1);
    EXPECT_EQ(kick.model, 1);
    EXPECT_EQ(voice->voiceKind, KickKind);
    EXPECT_EQ(voice->send, 0.0f);
    EXPECT_FLOAT_EQ(voice->gainL, 0.965f);
    EXPECT_EQ(voice->gainL, voice->gainR);
    EXPECT_EQ(kick.phaseStep, phaseIncrement(52.0f, kit->phasePerHz));
    EXPECT_EQ(kit->tailCountdown, static_cast<uint32_t>(voice->length + 15360));
}

TEST(SynthKick, VelocityAboveOneIsClampedForTheGains) {
    auto kit = makeKit(0, 48000.0f);
    setupSynthKick(kit.get(), 1.7f);
    Voice* voice = voiceOfPad(kit.get(), 0);
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->gainL, 0.965f);
}

TEST(SynthKick, ANewHitChokesTheSoundingKick) {
    auto kit = makeKit(1, 48000.0f);
    kitTriggerPad(kit.get(), 0, 0.8f);
    Voice* first = voiceOfPad(kit.get(), 0);
    ASSERT_NE(first, nullptr);
    enginetest::render(kit.get(), 960);
    const int32_t position = first->position;
    kitTriggerPad(kit.get(), 0, 0.8f);
    EXPECT_EQ(first->chokeMultiplier, decayCoefficient(0.004f, 48000.0f));
    EXPECT_EQ(first->length, position + static_cast<int32_t>(0.009f * 48000.0f) + 1);
    Voice* second = voiceOfPad(kit.get(), 0);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->chokeMultiplier, 1.0f);
}

// The click noise starts from the design's own seed on every hit, so with
// drift 0 (which leaves the kit's noise unheard) two hits play alike.
TEST(SynthKick, EveryHitOfADesignPlaysTheSameClick) {
    vqd::ScopedFlushToZero flush;
    for (int design : {1, 64, 166}) {
        auto kit = makeKit(static_cast<uint32_t>(design), 44100.0f);
        kitSetMacro(kit.get(), MacroDrift, 0.0f);
        Voice* first = synthtest::hitPad(kit.get(), 0, 0.7f);
        const std::vector<float> a = synthtest::renderAlone(kit.get(), first);
        Voice* second = synthtest::hitPad(kit.get(), 0, 0.7f);
        ASSERT_NE(second, first);
        const std::vector<float> b = synthtest::renderAlone(kit.get(), second);
        EXPECT_TRUE(enginetest::sameSamples(a, b)) << "design " << design;
    }
}

// Through kitTriggerPad, every design outside the programs plays pad 0 as a
// synthesized kick whose sweep settles on the tuned root within 150 ms,
// and whose kit stays awake for exactly its length plus 0.32 s.
TEST(SynthKick, EveryNonProgramKickSettlesAtItsTunedRoot) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    for (float tune : {0.5f, 0.25f, 0.8f}) {
        for (int design : enginetest::nonProgramDesigns()) {
            SCOPED_TRACE(testing::Message() << "design " << design << " tune " << tune);
            ASSERT_EQ(KitDesignKickRow[design], 0);
            auto kit = makeKit(static_cast<uint32_t>(design), rate);
            kitSetMacro(kit.get(), MacroTune, tune);
            kitSetMacro(kit.get(), MacroDrift, 0.0f);
            Voice* voice = synthtest::hitPad(kit.get(), 0, 0.9f);
            ASSERT_NE(voice, nullptr);
            ASSERT_EQ(voice->sampledKick.kickMarker, 0);
            ASSERT_NE(voice->synthKick.phaseStep, 0u);
            EXPECT_EQ(kit->tailCountdown, static_cast<uint32_t>(voice->length) + static_cast<uint32_t>(0.32f * rate));

            std::vector<float> samples;
            size_t settled = 0;
            while (voice->position < voice->length) {
                samples.push_back(renderSynthKick(kit.get(), voice));
                if (settled == 0 && voice->synthKick.sweep[0] == 0.0f && voice->synthKick.sweep[1] == 0.0f) {
                    settled = samples.size();
                }
            }
            ASSERT_GT(settled, 0u);
            EXPECT_LT(static_cast<double>(settled) / rate, 0.15);
            const double root = SynthKickRows[design].baseHz * fastExp((2.0f * tune - 1.0f) * 0.6931472f);
            const double measured =
                synthtest::crossingFrequency(samples, rate, settled, settled + static_cast<size_t>(0.1 * rate));
            EXPECT_NEAR(measured, root, 0.01 * root);
        }
    }
}

// Electronic kicks: most of the energy below 200 Hz, a body that lasts
// between a tenth and a little over a second, and a click that is heard.
TEST(SynthKick, NonProgramKicksSoundLikeKicks) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    for (int design : enginetest::nonProgramDesigns()) {
        SCOPED_TRACE(testing::Message() << "design " << design);
        auto kit = makeKit(static_cast<uint32_t>(design), rate);
        Voice* voice = synthtest::hitPad(kit.get(), 0, 1.0f);
        ASSERT_NE(voice, nullptr);
        const std::vector<float> samples = synthtest::renderAlone(kit.get(), voice);
        const double seconds = static_cast<double>(samples.size()) / rate;
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 1.3);
        EXPECT_GT(synthtest::bandShare(samples, rate, 20.0, 200.0), 0.8);
        EXPECT_GT(enginetest::peak(samples), 0.5f);
        const std::vector<float> attack(samples.begin(), samples.begin() + static_cast<size_t>(0.004f * rate));
        EXPECT_GT(synthtest::bandShare(attack, rate, 1000.0, 12000.0), 0.005);
    }
}

TEST(SynthKick, StartsAtExactZeroAndLeavesAnIdleKitSilent) {
    vqd::ScopedFlushToZero flush;
    auto kit = makeKit(1, 44100.0f);
    kitTriggerPad(kit.get(), 0, 1.0f);
    const enginetest::Stereo out = synthtest::expectSilentAtBothEnds(kit.get(), 1, 4410);
    EXPECT_GT(enginetest::peak(out.left), 0.1f);
}

void expectBoundedKick(int design, float rate, float velocity, const MacroSet& macros) {
    auto kit = makeKit(static_cast<uint32_t>(design), rate, macros);
    Voice* voice = synthtest::hitPad(kit.get(), 0, velocity);
    ASSERT_NE(voice, nullptr);
    const std::vector<float> samples = synthtest::renderAlone(kit.get(), voice);
    EXPECT_TRUE(synthtest::finiteWithin(samples, KickBound))
        << "design " << design << " rate " << rate << " velocity " << velocity << " macros " << macros.name;
    EXPECT_GT(enginetest::peak(samples), 0.0f);
}

TEST(SynthKick, EveryKickStaysBoundedHeavy) {
    vqd::ScopedFlushToZero flush;
    for (int design : enginetest::nonProgramDesigns()) {
        synthtest::forEveryRateVelocityAndMacros([&](float rate, float velocity, const MacroSet& macros) {
            expectBoundedKick(design, rate, velocity, macros);
        });
    }
}

TEST(SynthKick, EveryKickStaysBoundedAtTheLowestRate) {
    vqd::ScopedFlushToZero flush;
    for (int design : enginetest::nonProgramDesigns()) {
        expectBoundedKick(design, 8000.0f, 1.0f, MacroExtremes[1]);
    }
}

uint32_t kickHash() {
    enginetest::Fnv1a hash;
    const std::vector<int> designs = enginetest::nonProgramDesigns();
    for (size_t i = 0; i < designs.size(); i += 7) {
        auto kit = makeKit(static_cast<uint32_t>(designs[i]), 44100.0f, MacroExtremes[i % 4]);
        Voice* voice = synthtest::hitPad(kit.get(), 0, 0.3f + 0.05f * static_cast<float>(i % 10));
        hash.word(static_cast<uint32_t>(voice->length));
        synthtest::hashSamples(synthtest::renderAlone(kit.get(), voice), &hash);
    }
    // Through the kit: two overlapping hits, the second choking the first.
    auto kit = makeKit(25, 22050.0f);
    kitTriggerPad(kit.get(), 0, 1.0f);
    synthtest::hashRendered(kit.get(), 3000, Side::Left, &hash);
    kitTriggerPad(kit.get(), 0, 0.5f);
    synthtest::hashRendered(kit.get(), 20000, Side::Right, &hash);
    return hash.value();
}

constexpr uint32_t KickHash = 1090873561u;

TEST(SynthKick, RendersTheSameBitsOnEveryArchitecture) {
    vqd::ScopedFlushToZero flush;
    EXPECT_EQ(kickHash(), KickHash) << "variant " << KT_VARIANT;
}

}  // namespace
