// The metal model through the real engine: which pads it takes, the voice
// it sets up (lengths, gates, attacks, sends, re-strikes), its use of the
// voice's noise, its envelopes and gate while it plays, and the hi-hat
// chokes acting on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/data/metal_tables.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"

namespace {

using enginetest::voiceOfPad;

using enginetest::Fnv1a;
using enginetest::KitPtr;
using enginetest::makeKit;
using enginetest::render;

constexpr uint32_t MetalPads[4] = {2, 3, 11, 12};
constexpr uint32_t EmptyRecipeDesign = 1;  // no program: its metal recipe is empty

// A design-0 kit at 48 kHz whose hits do not vary at random.
KitPtr steadyKit(uint32_t design = 0, float rate = 48000.0f) {
    KitPtr kit = makeKit(design, rate);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    return kit;
}

uint32_t advanced(uint32_t state, int draws) {
    for (int i = 0; i < draws; ++i) {
        noiseNext(&state);
    }
    return state;
}

// The state the next generic hit hands its voice: the kit's next draw.
uint32_t nextVoiceSeed(const KitState* kit) {
    return advanced(kit->noiseState, 1);
}

TEST(MetalSetup, TakesOnlyItsPadsOfFilledRecipes) {
    auto kit = steadyKit();
    const int32_t expectedModel[4] = {5, 5, 12, 20};
    for (int i = 0; i < 4; ++i) {
        kitReset(kit.get());
        kitTriggerPad(kit.get(), MetalPads[i], 1.0f);
        Voice* voice = voiceOfPad(kit.get(), MetalPads[i]);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->metal.model, expectedModel[i]) << "pad " << MetalPads[i];
        EXPECT_EQ(voice->metal.variant, 1);
    }

    // setupMetal itself declines every other pad, and every pad of an empty
    // recipe, without touching the voice.
    auto empty = steadyKit(EmptyRecipeDesign);
    for (uint32_t pad = 0; pad < 16; ++pad) {
        for (KitState* k : {kit.get(), empty.get()}) {
            const bool metalPad = k == kit.get() && (pad == 2 || pad == 3 || pad == 11 || pad == 12);
            if (metalPad) {
                continue;
            }
            Voice voice;
            std::memset(&voice, 0x5A, sizeof voice);
            voice.pad = static_cast<int32_t>(pad);
            Voice before = voice;
            EXPECT_EQ(setupMetal(k, &voice, 1.0f, 1.0f, 1.0f), 0) << "design " << k->design << " pad " << pad;
            EXPECT_EQ(std::memcmp(&voice, &before, sizeof voice), 0) << "design " << k->design << " pad " << pad;
        }
    }

    // The special designs give the metal pads to the sampled strokes.
    auto special = steadyKit(168);
    for (uint32_t pad : MetalPads) {
        kitTriggerPad(special.get(), pad, 1.0f);
    }
    for (const Voice& voice : special->voices) {
        EXPECT_EQ(voice.metal.model, 0);
    }
}

TEST(MetalSetup, DeclinesModelBytesOutsideTheirTables) {
    struct Case {
        MetalRow row;
        int32_t closed, open, shaker, cymbal;
    };
    const Case cases[] = {
        {{5, 1, 12, 20, 50, 57, 94, 35, 355, 118, 925}, 5, 5, 12, 20},
        {{1, 0, 9, 17, 50, 57, 94, 35, 355, 118, 925}, 1, 1, 9, 17},
        {{8, 7, 16, 24, 50, 57, 94, 35, 355, 118, 925}, 8, 8, 16, 24},
        // An empty recipe declines all four pads, whatever else it holds.
        {{0, 1, 12, 20, 50, 57, 94, 35, 355, 118, 925}, 0, 0, 0, 0},
        // Each pad checks the byte that picks its row.
        {{9, 1, 0, 25, 50, 57, 94, 35, 355, 118, 925}, 0, 0, 0, 0},
        {{255, 1, 8, 16, 50, 57, 94, 35, 355, 118, 925}, 0, 0, 0, 0},
        {{3, 1, 17, 9, 50, 57, 94, 35, 355, 118, 925}, 3, 3, 0, 0},
        {{3, 1, 255, 255, 50, 57, 94, 35, 355, 118, 925}, 3, 3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(metalModelForPad(&c.row, 2), c.closed) << int(c.row.hatModel);
        EXPECT_EQ(metalModelForPad(&c.row, 3), c.open) << int(c.row.hatModel);
        EXPECT_EQ(metalModelForPad(&c.row, 11), c.shaker) << int(c.row.shakerModel);
        EXPECT_EQ(metalModelForPad(&c.row, 12), c.cymbal) << int(c.row.cymbalModel);
        for (uint32_t pad : {0u, 1u, 4u, 10u, 13u, 15u, 16u, 0xFFFFFFFFu}) {
            EXPECT_EQ(metalModelForPad(&c.row, pad), 0) << pad;
        }
    }
}

// Design 0 at 48 kHz, velocity 1, drift 0 (so tune 0.5 and decay 0.5 give
// pitch and decay factors of 1).
TEST(MetalSetup, DesignZeroVoicesAt48k) {
    struct Case {
        uint32_t pad;
        int32_t gateStart, length, attackLength;
        float send;
        int32_t restrikeInterval, restrikesLeft, secondStrike;
    };
    const Case cases[] = {
        {2, 4816, 6834, 28, 0.06869f, 113, 0, 0},
        {3, 22463, 24481, 44, 0.23812f, 113, 0, 0},
        {11, 9569, 11587, 20, 0.26f, 244, 700, 2083},
        // 48000 * 0.97125 * 1.55 is 72261 exactly: allow one either way.
        {12, 72261, 74279, 20, 0.58f, 1016, 9, 0},
    };
    for (const Case& c : cases) {
        auto kit = steadyKit();
        kitTriggerPad(kit.get(), c.pad, 1.0f);
        Voice* voice = voiceOfPad(kit.get(), c.pad);
        ASSERT_NE(voice, nullptr);
        const MetalRegion& m = voice->metal;
        EXPECT_NEAR(m.gateStart, c.gateStart, 1) << "pad " << c.pad;
        EXPECT_NEAR(voice->length, c.length, 1) << "pad " << c.pad;
        EXPECT_EQ(voice->length - m.gateStart, 2016 + 2) << "pad " << c.pad;
        EXPECT_EQ(voice->attackLength, c.attackLength) << "pad " << c.pad;
        EXPECT_FLOAT_EQ(voice->attackInverse, 1.0f / static_cast<float>(c.attackLength));
        EXPECT_NEAR(voice->send, c.send, 1e-5f) << "pad " << c.pad;
        EXPECT_EQ(m.restrikeInterval, c.restrikeInterval) << "pad " << c.pad;
        EXPECT_EQ(m.restrikeNext, c.restrikeInterval) << "pad " << c.pad;
        EXPECT_EQ(m.restrikesLeft, c.restrikesLeft) << "pad " << c.pad;
        EXPECT_EQ(m.secondStrike, c.secondStrike) << "pad " << c.pad;
        EXPECT_EQ(m.gateDecay, decayCoefficient(0.03f, 48000.0f));
        if (c.pad == 3) {
            EXPECT_EQ(m.delayTap[0], 16);
            EXPECT_EQ(m.delayTap[1], 34);
            EXPECT_EQ(m.delayTap[2], 52);
        }
        // The trigger's tail covers the voice.
        EXPECT_GE(kit->tailCountdown, static_cast<uint32_t>(voice->length));
    }
}

TEST(MetalSetup, RateCompensation) {
    struct Case {
        float rate, gain, blend;
    };
    const Case cases[] = {
        {8000.0f, 0.73f, 1.0f},      // floor of the gain; one noise stage
        {11025.0f, 0.73f, 0.5616f},  // sqrt(0.3445) = 0.587 is below the floor
        {14900.0f, 0.73f, 0.0f},    {32000.0f, 1.0f, 0.0f},
        {48000.0f, 1.22474f, 0.0f}, {192000.0f, 2.44949f, 0.0f},  // below the 2.55 cap
    };
    for (const Case& c : cases) {
        auto kit = steadyKit(0, c.rate);
        kitTriggerPad(kit.get(), 12, 1.0f);
        const Voice* voice = voiceOfPad(kit.get(), 12);
        ASSERT_NE(voice, nullptr);
        EXPECT_NEAR(voice->metal.rateGain, c.gain, 2e-5f) << c.rate;
        EXPECT_NEAR(voice->metal.rateBlend, c.blend, 1e-4f) << c.rate;
    }
}

// Partials fade out between 0.388 and 0.478 of the rate; at 8 kHz the upper
// cymbal partials lie there or beyond.
TEST(MetalSetup, PartialsNearHalfTheRateFadeOut) {
    for (float rate : {8000.0f, 22050.0f, 48000.0f}) {
        for (uint32_t pad : MetalPads) {
            auto kit = steadyKit(0, rate);
            kitTriggerPad(kit.get(), pad, 1.0f);
            const Voice* voice = voiceOfPad(kit.get(), pad);
            ASSERT_NE(voice, nullptr);
            const uint32_t capStep = phaseIncrement(0.438f * rate, kit->phasePerHz);
            for (int k = 0; k < MetalPartialCount; ++k) {
                const float weight = voice->metal.partialWeight[k];
                const uint32_t step = voice->metal.phaseStep[k];
                ASSERT_LE(step, capStep);
                if (step == capStep) {
                    // Clamped at 0.438 of the rate: at most (0.478 - 0.438) / 0.09.
                    EXPECT_LE(weight, 0.4445f) << rate << " pad " << pad << " partial " << k;
                    continue;
                }
                const float ratio = static_cast<float>(step) / kit->phasePerHz / rate;
                const float expected = ratio < 0.388f ? 1.0f : (0.478f - ratio) / 0.09f;
                EXPECT_NEAR(weight, expected, 1e-3f) << rate << " pad " << pad << " partial " << k;
            }
        }
    }
    // Design 0's cymbal at 8 kHz: its top partial (about 4.1 kHz) is silent.
    auto kit = steadyKit(0, 8000.0f);
    kitTriggerPad(kit.get(), 12, 1.0f);
    EXPECT_EQ(voiceOfPad(kit.get(), 12)->metal.partialWeight[5], 0.0f);
    EXPECT_EQ(voiceOfPad(kit.get(), 12)->metal.partialWeight[0], 1.0f);
}

// Set-up draws twelve values (a detune and a start phase per partial) and
// the modulator's phase from the voice's own noise; each sample draws one,
// a re-strike sample two more.
TEST(MetalNoise, DrawsInOrderAndCount) {
    for (uint32_t pad : MetalPads) {
        auto kit = makeKit(0, 44100.0f);
        const uint32_t seed = nextVoiceSeed(kit.get());
        kitTriggerPad(kit.get(), pad, 0.9f);
        Voice* voice = voiceOfPad(kit.get(), pad);
        ASSERT_NE(voice, nullptr);
        for (int k = 0; k < MetalPartialCount; ++k) {
            EXPECT_EQ(voice->metal.phase[k], advanced(seed, 2 * k + 2)) << "pad " << pad << " partial " << k;
        }
        EXPECT_EQ(voice->metal.lfoPhase, advanced(seed, 13));
        EXPECT_EQ(voice->noiseState, advanced(seed, 13));

        uint32_t expected = voice->noiseState;
        int restrikes = 0;
        const int samples = voice->length < 20000 ? voice->length : 20000;
        for (int s = 0; s < samples; ++s) {
            const int32_t before = voice->metal.restrikesLeft;
            renderMetal(kit.get(), voice);
            const bool restruck = voice->metal.restrikesLeft != before;
            restrikes += restruck;
            expected = advanced(expected, restruck ? 3 : 1);
            ASSERT_EQ(voice->noiseState, expected) << "pad " << pad << " sample " << s;
        }
        if (pad == 11 || pad == 12) {
            EXPECT_GT(restrikes, 0) << "pad " << pad;
        }
    }
}

// Re-strikes raise env3 to 0.6..1.08 times the strike level, first at the
// interval and then at jittered distances, never more than the count.
TEST(MetalRestrikes, FireOnScheduleWithinTheJitter) {
    struct Case {
        uint32_t design, pad;
        float drift;
    };
    const Case cases[] = {
        {0, 12, 0.0f}, {0, 12, 1.0f},   {0, 11, 0.35f}, {36, 2, 0.35f},
        {36, 3, 1.0f}, {11, 12, 0.35f}, {24, 3, 0.35f}, {3, 2, 0.35f},
    };
    ASSERT_EQ(MetalRows[11].cymbalModel, 23);  // the rolling ride
    for (const Case& c : cases) {
        auto kit = makeKit(c.design, 48000.0f);
        kitSetMacro(kit.get(), MacroDrift, c.drift);
        kitTriggerPad(kit.get(), c.pad, 1.0f);
        Voice* voice = voiceOfPad(kit.get(), c.pad);
        ASSERT_NE(voice, nullptr);
        MetalRegion& m = voice->metal;
        const int32_t interval = m.restrikeInterval;
        const int32_t planned = m.restrikesLeft;
        const float jitter = m.restrikeJitter;
        EXPECT_FLOAT_EQ(jitter, 0.31f + 0.53f * c.drift);
        ASSERT_GT(planned, 0) << "design " << c.design << " pad " << c.pad;
        std::vector<int32_t> fired;
        int32_t expectedAt = m.restrikeNext;
        for (int32_t p = 0; p < voice->length; ++p) {
            const int32_t left = m.restrikesLeft;
            renderMetal(kit.get(), voice);
            if (m.restrikesLeft != left) {
                ASSERT_EQ(p, expectedAt);
                fired.push_back(p);
                // env3 was set on this sample and then decayed once.
                const float raised = m.env[3] / m.envDecay[3];
                EXPECT_GE(raised, 0.6f * m.restrikeLevel * 0.9999f);
                EXPECT_LE(raised, 1.08f * m.restrikeLevel * 1.0001f);
                const int32_t gap = m.restrikeNext - p;
                EXPECT_GE(gap, static_cast<int32_t>((1.02f - 0.7f * jitter) * interval) + 1);
                EXPECT_LE(gap, static_cast<int32_t>((1.02f + 0.7f * jitter) * interval) + 1);
                expectedAt = m.restrikeNext;
            }
        }
        EXPECT_LE(static_cast<int32_t>(fired.size()), planned);
        if (c.design == 0 && c.pad == 12) {
            EXPECT_EQ(fired.size(), 9u);
            EXPECT_EQ(fired.front(), 1016);
        }
    }
}

// The shaker's second strike lifts env0 and env1 once, at its position.
TEST(MetalShaker, SecondStrikeLiftsTheEnvelopesOnce) {
    auto kit = steadyKit();
    kitTriggerPad(kit.get(), 11, 1.0f);
    Voice* voice = voiceOfPad(kit.get(), 11);
    ASSERT_NE(voice, nullptr);
    MetalRegion& m = voice->metal;
    ASSERT_EQ(m.secondStrike, 2083);
    int lifts = 0;
    for (int32_t p = 0; p < voice->length; ++p) {
        const float env0 = m.env[0];
        const float env1 = m.env[1];
        const float rise = m.rise;
        renderMetal(kit.get(), voice);
        if (m.env[0] > env0) {
            ++lifts;
            EXPECT_EQ(p, 2083);
            EXPECT_FLOAT_EQ(m.env[0], (env0 + m.shapeB) * m.envDecay[0]);
            EXPECT_FLOAT_EQ(m.env[1], (env1 + 0.51f * m.shapeB) * m.envDecay[1]);
            const float lowered = 0.45f * rise;
            EXPECT_FLOAT_EQ(m.rise, lowered + (1.0f - lowered) * m.riseCoef);
        }
    }
    EXPECT_EQ(lifts, 1);
}

// The first sample of every metal voice is exactly 0; the attack ramp then
// scales the voice by position / attackLength.
TEST(MetalRender, AttackRampStartsAtZero) {
    for (float rate : {8000.0f, 48000.0f, 192000.0f}) {
        for (uint32_t pad : MetalPads) {
            auto kit = makeKit(0, rate);
            kitSetMacro(kit.get(), MacroSpace, 0.0f);
            kitTriggerPad(kit.get(), pad, 0.7f);
            Voice* voice = voiceOfPad(kit.get(), pad);
            ASSERT_NE(voice, nullptr);
            Voice ramped = *voice;
            Voice flat = *voice;
            flat.attackLength = 0;
            const int32_t attack = voice->attackLength;
            ASSERT_GE(attack, 1);
            for (int32_t p = 0; p < attack + 8; ++p) {
                const float a = renderMetal(kit.get(), &ramped);
                const float b = renderMetal(kit.get(), &flat);
                if (p == 0) {
                    EXPECT_EQ(a, 0.0f);
                } else if (p < attack) {
                    const float expected = b * static_cast<float>(p) / static_cast<float>(attack);
                    EXPECT_NEAR(a, expected, 1e-5f * std::fabs(b) + 1e-12f) << rate << " pad " << pad << " p " << p;
                } else {
                    EXPECT_EQ(a, b) << rate << " pad " << pad << " p " << p;
                }
            }
            // Through the kit the first frame is silent too, the second not.
            auto stereo = render(kit.get(), 2);
            EXPECT_EQ(stereo.left[0], 0.0f) << rate << " pad " << pad;
            EXPECT_EQ(stereo.right[0], 0.0f) << rate << " pad " << pad;
            EXPECT_NE(stereo.left[1], 0.0f) << rate << " pad " << pad;
        }
    }
}

// The gate holds at 1 until gateStart, then falls by gateDecay per sample;
// the voice ends at its length and never writes side.
TEST(MetalRender, GateAndLengthEndTheVoice) {
    for (uint32_t pad : MetalPads) {
        auto kit = steadyKit();
        kitTriggerPad(kit.get(), pad, 1.0f);
        Voice* voice = voiceOfPad(kit.get(), pad);
        ASSERT_NE(voice, nullptr);
        const int32_t gateStart = voice->metal.gateStart;
        const int32_t length = voice->length;
        float loudBeforeGate = 0.0f;
        float lastLevel = 0.0f;
        int32_t rendered = 0;
        std::vector<float> left(1), right(1);
        while (voice->active != 0) {
            renderKitBlock(kit.get(), left.data(), right.data(), 1);
            rendered += 1;
            const MetalRegion& m = voice->metal;
            if (voice->active == 0) {
                break;
            }
            ASSERT_EQ(voice->position, rendered);
            EXPECT_EQ(voice->side, 0.0f);
            if (voice->position <= gateStart) {
                ASSERT_EQ(m.gate, 1.0f) << "pad " << pad << " at " << voice->position;
            } else if (voice->position == gateStart + 1) {
                EXPECT_EQ(m.gate, m.gateDecay);
            }
            EXPECT_EQ(voice->envelopeLevel[0], m.env[0] * m.gate);
            EXPECT_EQ(voice->envelopeLevel[1], m.env[1] * m.gate);
            if (voice->position == gateStart) {
                loudBeforeGate = voice->envelopeLevel[0];
            }
            lastLevel = voice->envelopeLevel[0];
        }
        EXPECT_EQ(rendered, length) << "pad " << pad;
        EXPECT_EQ(voice->position, length);
        // 42 ms of a 30 ms decay: the gate is about 56 dB down at the end.
        EXPECT_LT(lastLevel, loudBeforeGate * 0.003f) << "pad " << pad;
    }
}

// A hat hit chokes both hats (7 ms, cut at 14 ms); a shaker or cymbal hit
// chokes nothing, so its voices overlap.
TEST(MetalChokes, HatsChokeEachOtherOnly) {
    struct Case {
        uint32_t first, second;
        bool choked;
    };
    const Case cases[] = {
        {3, 2, true},    {2, 3, true},    {2, 2, true},   {3, 3, true},
        {11, 11, false}, {12, 12, false}, {12, 2, false}, {3, 12, false},
    };
    for (float rate : {44100.0f, 96000.0f}) {
        for (const Case& c : cases) {
            auto kit = steadyKit(0, rate);
            kitTriggerPad(kit.get(), c.first, 1.0f);
            Voice* first = voiceOfPad(kit.get(), c.first);
            ASSERT_NE(first, nullptr);
            render(kit.get(), 1000);
            const int32_t lengthBefore = first->length;
            kitTriggerPad(kit.get(), c.second, 0.8f);
            ASSERT_EQ(first->active, 1);
            ASSERT_EQ(first->position, 1000);
            if (c.choked) {
                const int32_t cut = static_cast<int32_t>(0.014f * rate);
                EXPECT_EQ(first->chokeMultiplier, decayCoefficient(0.007f, rate));
                EXPECT_EQ(first->length, 1000 + cut);
                // The renderer applies the multiplier every sample.
                render(kit.get(), 100);
                float expected = 1.0f;
                for (int i = 0; i < 100; ++i) {
                    expected *= first->chokeMultiplier;
                }
                EXPECT_FLOAT_EQ(first->chokeGain, expected);
                render(kit.get(), cut);
                EXPECT_EQ(first->active, 0);
            } else {
                EXPECT_EQ(first->chokeMultiplier, 1.0f);
                EXPECT_EQ(first->length, lengthBefore);
            }
        }
    }
}

// The choked open hat falls away: its level 7 ms after the choke is about
// 40 dB below the unchoked hat's.
TEST(MetalChokes, ChokedHatFallsSilent) {
    auto choked = steadyKit();
    auto unchoked = steadyKit();
    for (KitState* kit : {choked.get(), unchoked.get()}) {
        kitSetMacro(kit, MacroSpace, 0.0f);
        kitTriggerPad(kit, 3, 1.0f);
        render(kit, 2400);
    }
    kitChokeHiHats(choked.get());
    auto a = render(choked.get(), 672);
    auto b = render(unchoked.get(), 672);
    double chokedEnergy = 0.0;
    double openEnergy = 0.0;
    for (size_t i = 336; i < 672; ++i) {
        chokedEnergy += double(a.left[i]) * a.left[i];
        openEnergy += double(b.left[i]) * b.left[i];
    }
    EXPECT_GT(openEnergy, 0.0);
    EXPECT_LT(chokedEnergy, 1e-3 * openEnergy);
    EXPECT_EQ(voiceOfPad(choked.get(), 3), nullptr);
}

// The open hat's delay stays out of the sound while the hat's short
// envelope is above 0.78, and hat model 4 has none.
TEST(MetalHats, OpenHatDelayJoinsAsTheHatEnvelopeFalls) {
    for (uint32_t design : {0u, 13u}) {
        auto kit = steadyKit(design);
        kitTriggerPad(kit.get(), 3, 1.0f);
        Voice* voice = voiceOfPad(kit.get(), 3);
        ASSERT_NE(voice, nullptr);
        const bool noDelay = voice->metal.model == 4;
        Voice dry = *voice;
        dry.metal.delayMix = 0.0f;
        bool differed = false;
        for (int p = 0; p < 4000; ++p) {
            const float envBefore = voice->metal.hatEnv;
            const float withDelay = renderMetal(kit.get(), voice);
            const float without = renderMetal(kit.get(), &dry);
            if (noDelay || envBefore > 0.78f) {
                ASSERT_EQ(withDelay, without) << "design " << design << " p " << p;
            } else if (withDelay != without) {
                differed = true;
            }
        }
        EXPECT_EQ(differed, !noDelay) << "design " << design;
        if (noDelay) {
            EXPECT_EQ(voice->metal.delayWrite, 0u);
        }
    }
}

// Hat variant 5 closes the gate early (32 or 7 ms decays) but keeps the
// length: the end of the voice is silent. The kits that play their hats from
// these rows keep their open hats ringing, so the variant is set up here
// straight from the row of a sampled kit, whose hat pads play recordings.
TEST(MetalHats, EarlyGateOfVariantFive) {
    int design = FirstSpecialDesign;
    while (design < KitDesignCount && MetalRows[design].metalVariant != 5) {
        ++design;
    }
    ASSERT_LT(design, KitDesignCount) << "no row holds variant 5";
    for (uint32_t pad : {2u, 3u}) {
        auto kit = steadyKit(static_cast<uint32_t>(design));
        Voice* voice = enginetest::handVoice(kit.get(), 0, static_cast<int>(pad), 0);
        voice->noiseState = nextVoiceSeed(kit.get());
        ASSERT_NE(setupMetal(kit.get(), voice, 1.0f, 1.0f, 1.0f), 0) << "design " << design;
        const MetalRegion& m = voice->metal;
        const bool open = pad == 3;
        EXPECT_EQ(m.gateDecay, decayCoefficient(open ? 0.032f : 0.007f, 48000.0f));
        const int32_t usualGate = voice->length - 2016 - 2;
        EXPECT_NEAR(static_cast<float>(m.gateStart), usualGate * (open ? 0.49f : 0.79f) / 1.55f, 2.0f);

        const int32_t gateStart = m.gateStart;
        const int32_t length = voice->length;
        std::vector<float> out;
        for (int32_t p = 0; p < length; ++p) {
            out.push_back(renderMetal(kit.get(), voice));
        }
        const float early = enginetest::peak(out, 0, static_cast<size_t>(gateStart));
        const size_t quietFrom = static_cast<size_t>(gateStart + (open ? 0.2f : 0.05f) * 48000.0f);
        ASSERT_LT(quietFrom, out.size());
        EXPECT_LT(enginetest::peak(out, quietFrom), 0.01f * early) << "pad " << pad;
    }
}

// The same hits give the same bits on every architecture: every hat, shaker
// and cymbal model and every hat variant, with short decays so that whole
// voices are hashed.
TEST(MetalRender, SameBitsOnEveryArchitecture) {
    vqd::ScopedFlushToZero flush;
    const uint32_t designs[] = {0, 2, 3, 6, 12, 13, 17, 23, 24, 28, 36, 38, 40, 48, 49, 72, 74};
    Fnv1a hash;
    for (uint32_t design : designs) {
        auto kit = makeKit(design, 44100.0f);
        kitSetMacro(kit.get(), MacroDecay, 0.0f);
        for (uint32_t pad : MetalPads) {
            kitTriggerPad(kit.get(), pad, 0.85f);
            Voice* voice = voiceOfPad(kit.get(), pad);
            ASSERT_NE(voice, nullptr);
            Voice copy = *voice;
            const int32_t samples = copy.length < 30000 ? copy.length : 30000;
            for (int32_t p = 0; p < samples; ++p) {
                hash.real(renderMetal(kit.get(), &copy));
            }
            hash.word(copy.noiseState);
        }
        auto stereo = render(kit.get(), 4000);
        for (size_t i = 0; i < stereo.left.size(); ++i) {
            hash.real(stereo.left[i]);
            hash.real(stereo.right[i]);
        }
    }
    EXPECT_EQ(hash.value(), 0xD79A5D36u) << std::hex << hash.value();
}

}  // namespace
