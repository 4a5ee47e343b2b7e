/*
 * Tests the kit's control calls: kitInit, kitSelectDesign, kitSetMacro, kitSetPadLevel,
 * kitSetTempo, kitBusTail and kitReset. Each test builds a kit with makeKit or blankKit, makes the
 * calls, and compares the kit's fields with values recomputed from the design and faction tables.
 * Together they fix which settings survive a design change or a reset, and how bad rates, indices,
 * null kits and NaN are clamped or ignored. They also check that pad levels and echo delays jump
 * to their targets on an idle kit but glide once the kit is sounding. Finally, a kit never passed
 * through kitInit is left byte for byte untouched by every call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/data/faction_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/trigger.h"
#include "engine_test_support.h"

namespace {

using enginetest::blankKit;
using enginetest::makeKit;

// Used to check that NaN rates, macros, pad levels and tempi are rejected or clamped.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

// A design of each faction, including the special ones.
const uint32_t SampleDesigns[] = {0, 13, 40, 51, 121, 145, 167, 168, 185, 203};

// Holds the requested rate, the rate the kit actually uses, and the expected echo decimation. The
// tail tests reuse it and leave the decimation at 0.
struct RateCase {
    float requested;
    float used;
    int32_t decimation;
};

// Rates from 8000 to 192000 Hz are kept. A rate just outside that range, NaN, a negative rate or
// zero all fall back to 48000.
TEST(KitInit, RatesAndTheirConstants) {
    const RateCase cases[] = {
        {8000.0f, 8000.0f, 2},      {44100.0f, 44100.0f, 9},   {48000.0f, 48000.0f, 10},
        {192000.0f, 192000.0f, 39}, {7999.0f, 48000.0f, 10},   {192001.0f, 48000.0f, 10},
        {Nan, 48000.0f, 10},        {-44100.0f, 48000.0f, 10}, {0.0f, 48000.0f, 10},
    };
    for (const RateCase& c : cases) {
        auto kit = makeKit(0, c.requested);
        EXPECT_EQ(kit->rate, c.used) << c.requested;
        EXPECT_EQ(kit->invRate, 1.0f / c.used);
        // 4294967296 is 2^32, so phasePerHz is the 32-bit phase step per sample for one hertz.
        EXPECT_EQ(kit->phasePerHz, (1.0f / c.used) * 4294967296.0f);
        EXPECT_EQ(kit->echoDecimation, c.decimation) << c.requested;
        EXPECT_EQ(kit->echoDecimationInv, 1.0f / static_cast<float>(c.decimation));
        // At 48 kHz this is about 1 - 0.000785 = 0.999215.
        EXPECT_NEAR(kit->dcPole, 1.0f - 37.699112f / c.used, 1e-6f);
        EXPECT_EQ(kit->smoothingCoef, onePoleCoefficient(44.0f, kit->invRate));
        EXPECT_EQ(kit->wetHighpassCoef, onePoleCoefficient(100.0f, kit->invRate));
    }
}

TEST(KitInit, SelectsTheDesignAndStartsIdle) {
    for (uint32_t design : SampleDesigns) {
        auto kit = makeKit(design, 48000.0f);
        EXPECT_EQ(kit->design, static_cast<int32_t>(design));
        EXPECT_EQ(kit->faction, KitDesignFaction[design]);
        EXPECT_EQ(kit->tailCountdown, 0u);
        EXPECT_EQ(kit->tempo, 0.0f);
        for (int i = 0; i < MacroCount; ++i) {
            EXPECT_EQ(kit->macros[i], MacroDefaults[i]);
        }
        EXPECT_EQ(kit->driveGain.current, kit->driveGain.target);
        EXPECT_EQ(kit->outputLevel.current, kit->outputLevel.target);
        EXPECT_EQ(kit->reverbReturn.current, kit->reverbReturn.target);
        EXPECT_EQ(kit->reverbFeedback.current, kit->reverbFeedback.target);
        // The seed depends only on the design, and the +1 keeps design 0's product nonzero.
        EXPECT_EQ(kit->noiseState, ((design + 1u) * 0x9E3779B9u) ^ 1989919361u);
        for (int i = 0; i < VoiceCount; ++i) {
            EXPECT_EQ(kit->voices[i].active, 0);
        }
    }
    // Design 204 and the largest uint32 are both out of range, and either falls back to design 0.
    auto fallback = makeKit(204, 48000.0f);
    EXPECT_EQ(fallback->design, 0);
    auto far = makeKit(0xFFFFFFFFu, 48000.0f);
    EXPECT_EQ(far->design, 0);
}

TEST(KitInit, OutputTrimAndPadLevelsOfTheDesign) {
    auto program = makeKit(0, 48000.0f);
    EXPECT_EQ(program->outputTrim, 0.81752f);
    for (int p = 0; p < KitPadCount; ++p) {
        EXPECT_EQ(program->padLevelTarget[p], KitDesignPadGain[0][p]);
        EXPECT_EQ(program->padLevelCurrent[p], KitDesignPadGain[0][p]);
    }
    // Design 1 is no program: its trim and pad gains count as 1.
    auto other = makeKit(1, 48000.0f);
    EXPECT_EQ(other->outputTrim, 1.0f);
    for (int p = 0; p < KitPadCount; ++p) {
        EXPECT_EQ(other->padLevelTarget[p], 1.0f);
        EXPECT_EQ(other->padLevelCurrent[p], 1.0f);
    }
}

TEST(KitInit, BusTargetsOfDesignZero) {
    auto kit = makeKit(0, 48000.0f);
    const float* r = KitDesignParams[0].r;
    EXPECT_EQ(kit->outputLevel.target, 1.18f * 0.75f);
    // With r[8] = 0.78 and r[9] = 0.46 from design 0's row: driveGain = 0.35^3 * 3.6 * 0.9282 + 1
    // ≈ 1.1433, and reverbFeedback = 0.0437 + 0.0644 + 0.27 = 0.3781.
    EXPECT_EQ(kit->driveGain.target, 0.35f * (0.35f * (0.35f * (3.6f * (0.19f * r[8] + 0.78f)))) + 1.0f);
    EXPECT_EQ(kit->reverbFeedback.target, 0.115f * 0.38f + (0.14f * r[9] + 0.27f));
    EXPECT_EQ(kit->echoOn, 0.0f);
    for (int i = 0; i < ReverbLineCount; ++i) {
        EXPECT_EQ(kit->reverbLength[i] & 1u, 1u);
        uint32_t expected = static_cast<uint32_t>(FactionReverbTimes[0][i] * 48000.0f * (0.16f * r[9] + 0.87f));
        // The length is the faction's time times the rate times the design scale (0.9436 for
        // design 0). OR-ing in 1 makes it odd.
        EXPECT_EQ(kit->reverbLength[i], expected | 1u);
    }
}

TEST(KitInit, ReverbLinesAlwaysOddAndInsideTheirMemory) {
    const float rates[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    // One blank kit is initialised again for every rate and design, so kitInit must fully rewrite
    // a kit that already holds another design.
    auto kit = blankKit();
    for (float rate : rates) {
        for (uint32_t design = 0; design < KitDesignCount; ++design) {
            kitInit(kit.get(), design, rate);
            for (int i = 0; i < ReverbLineCount; ++i) {
                ASSERT_EQ(kit->reverbLength[i] & 1u, 1u);
                ASSERT_LT(kit->reverbLength[i], static_cast<uint32_t>(ReverbLineSize)) << design << " " << rate;
            }
            ASSERT_LT(kit->reverbFeedback.target, 1.0f);
        }
    }
}

TEST(KitSelectDesign, SameOrInvalidDesignChangesNothing) {
    auto kit = makeKit(0, 48000.0f);
    Voice* voice = enginetest::handVoice(kit.get(), 0, 1, 1000);
    kit->tailCountdown = 5000;
    // Selecting the current design again, or the invalid 204, must leave the sounding voice and
    // the tail alone.
    kitSelectDesign(kit.get(), 0);
    kitSelectDesign(kit.get(), 204);
    EXPECT_EQ(voice->active, 1);
    EXPECT_EQ(kit->tailCountdown, 5000u);
    EXPECT_EQ(kit->design, 0);

    // The 0.5 scaling on pad 3 does not survive the change: after it every pad sits exactly on
    // design 13's gain, with current equal to target.
    kitSetPadLevel(kit.get(), 3, 0.5f);
    kitSelectDesign(kit.get(), 13);
    EXPECT_EQ(voice->active, 0);
    EXPECT_EQ(kit->tailCountdown, 0u);
    EXPECT_EQ(kit->design, 13);
    EXPECT_EQ(kit->faction, 1);
    for (int p = 0; p < KitPadCount; ++p) {
        EXPECT_EQ(kit->padLevelCurrent[p], kit->padLevelTarget[p]);
        EXPECT_EQ(kit->padLevelTarget[p], KitDesignPadGain[13][p]);
    }
}

TEST(KitSelectDesign, KeepsTempoMacrosAndSineTable) {
    auto kit = makeKit(0, 44100.0f);
    kitSetTempo(kit.get(), 100.0f);
    kitSetMacro(kit.get(), MacroTune, 0.8f);
    // The sine table and segments depend only on the rate, so a design change must leave them as
    // they were.
    float sine = kit->sineTable[100];
    SineSegment segment = kit->sineSegments[100];
    kitSelectDesign(kit.get(), 20);
    EXPECT_EQ(kit->tempo, 100.0f);
    EXPECT_EQ(kit->macros[MacroTune], 0.8f);
    EXPECT_EQ(kit->sineTable[100], sine);
    EXPECT_EQ(kit->sineSegments[100].start, segment.start);
    EXPECT_EQ(kit->sineSegments[100].slope, segment.slope);
    EXPECT_EQ(kit->rate, 44100.0f);
}

TEST(KitSetMacro, OnlyDriveSpaceAndLevelMoveTheBus) {
    struct Case {
        uint32_t index;
        bool movesBus;
    };
    // All eight macros are set to 0.7. Only drive, space and level may change a bus target on
    // design 13.
    const Case cases[] = {{MacroDrive, true}, {MacroDecay, false}, {MacroMetal, false}, {MacroSpace, true},
                          {MacroTune, false}, {MacroSnap, false},  {MacroDrift, false}, {MacroLevel, true}};
    for (const Case& c : cases) {
        auto kit = makeKit(13, 48000.0f);
        const float drive = kit->driveGain.target;
        const float level = kit->outputLevel.target;
        const float ret = kit->reverbReturn.target;
        kitSetMacro(kit.get(), c.index, 0.7f);
        EXPECT_EQ(kit->macros[c.index], 0.7f);
        bool moved =
            kit->driveGain.target != drive || kit->outputLevel.target != level || kit->reverbReturn.target != ret;
        EXPECT_EQ(moved, c.movesBus) << c.index;
    }
}

TEST(KitSetMacro, ClampsAndIgnoresBadCalls) {
    auto kit = makeKit(0, 48000.0f);
    kitSetMacro(kit.get(), MacroDecay, 1.5f);
    EXPECT_EQ(kit->macros[MacroDecay], 1.0f);
    kitSetMacro(kit.get(), MacroDecay, -0.2f);
    EXPECT_EQ(kit->macros[MacroDecay], 0.0f);
    kitSetMacro(kit.get(), MacroDecay, Nan);
    // After NaN the macro still reads 0.
    EXPECT_EQ(kit->macros[MacroDecay], 0.0f);
    // Index 8 is past the last macro, and the loop below checks that the call wrote nothing.
    kitSetMacro(kit.get(), 8, 0.3f);
    for (int i = 0; i < MacroCount; ++i) {
        EXPECT_EQ(kit->macros[i], i == MacroDecay ? 0.0f : MacroDefaults[i]);
    }
    // A null kit must simply return.
    kitSetMacro(nullptr, 0, 0.5f);

    // Storing the same value again recomputes nothing: a target that was
    // changed behind the kit's back survives the second call.
    kitSetMacro(kit.get(), MacroLevel, 0.5f);
    kit->outputLevel.target = 123.0f;
    kitSetMacro(kit.get(), MacroLevel, 0.5f);
    EXPECT_EQ(kit->outputLevel.target, 123.0f);
}

TEST(KitSetMacro, SpaceZeroSilencesTheReturn) {
    auto kit = makeKit(13, 48000.0f);
    kitSetMacro(kit.get(), MacroSpace, 0.0f);
    EXPECT_EQ(kit->reverbReturn.target, 0.0f);
}

TEST(KitSetPadLevel, SetsTargetsAndActsAtOnceOnAnIdleKit) {
    auto kit = makeKit(0, 48000.0f);
    // The pad level scales the design's gain and is capped at 2, so 3.0 gives twice the table
    // gain. On an idle kit, current follows the target at once.
    kitSetPadLevel(kit.get(), 4, 3.0f);
    EXPECT_EQ(kit->padLevelTarget[4], 2.0f * KitDesignPadGain[0][4]);
    EXPECT_EQ(kit->padLevelCurrent[4], kit->padLevelTarget[4]);
    kitSetPadLevel(kit.get(), 4, 0.5f);
    EXPECT_EQ(kit->padLevelTarget[4], 0.5f * KitDesignPadGain[0][4]);

    const float before = kit->padLevelTarget[4];
    // A negative level, NaN, pad 16 and a null kit are all ignored.
    kitSetPadLevel(kit.get(), 4, -1.0f);
    kitSetPadLevel(kit.get(), 4, Nan);
    kitSetPadLevel(kit.get(), 16, 1.0f);
    kitSetPadLevel(nullptr, 4, 1.0f);
    EXPECT_EQ(kit->padLevelTarget[4], before);

    // A sounding kit keeps the current level until rendering glides it.
    kit->tailCountdown = 10000;
    const float current = kit->padLevelCurrent[4];
    kitSetPadLevel(kit.get(), 4, 1.0f);
    EXPECT_EQ(kit->padLevelTarget[4], KitDesignPadGain[0][4]);
    EXPECT_EQ(kit->padLevelCurrent[4], current);

    auto other = makeKit(1, 48000.0f);
    kitSetPadLevel(other.get(), 7, 0.25f);
    // Design 1's gains count as 1, so the target is the raw scale.
    EXPECT_EQ(other->padLevelTarget[7], 0.25f);
}

TEST(KitSetTempo, ClampsAndFallsBackToTheDesignTempo) {
    struct Case {
        float bpm;
        float stored;
    };
    // Tempi are clamped to 40 to 240 bpm. Zero, negative or NaN tempi store 0, and the delays then
    // use the design's own tempo.
    const Case cases[] = {{300.0f, 240.0f}, {20.0f, 40.0f}, {0.0f, 0.0f}, {-5.0f, 0.0f}, {Nan, 0.0f}, {128.0f, 128.0f}};
    for (const Case& c : cases) {
        auto kit = makeKit(13, 48000.0f);
        // Setting 99 first makes each case a real change, since repeating the same tempo is a
        // no-op.
        kitSetTempo(kit.get(), 99.0f);
        kitSetTempo(kit.get(), c.bpm);
        EXPECT_EQ(kit->tempo, c.stored) << c.bpm;
        float tempo = c.stored > 0.0f ? c.stored : static_cast<float>(KitDesignTempo[13]);
        // perBeat is the length of one beat in decimated samples. For example, 128 bpm at 48 kHz
        // gives 48000 * 60 * 0.1 / 128 = 2250, so beatsL 0.75 becomes 1687.5, inside the 1 to 8189
        // clamp.
        float perBeat = 48000.0f * 60.0f * kit->echoDecimationInv / tempo;
        EXPECT_EQ(kit->echoDelayTarget[0], clampf(FactionEcho[1].beatsL * perBeat, 1.0f, 8189.0f));
        EXPECT_EQ(kit->echoDelayTarget[1], clampf(FactionEcho[1].beatsR * perBeat, 1.0f, 8189.0f));
        // The echo holds nothing yet, so the delays follow at once.
        EXPECT_EQ(kit->echoDelay[0], kit->echoDelayTarget[0]);
    }
}

TEST(KitSetTempo, SameTempoTwiceDoesNothing) {
    auto kit = makeKit(13, 48000.0f);
    kitSetTempo(kit.get(), 120.0f);
    // The target is planted by hand, and it survives only if the repeated tempo recomputes
    // nothing.
    kit->echoDelayTarget[0] = 5.0f;
    kitSetTempo(kit.get(), 120.0f);
    EXPECT_EQ(kit->echoDelayTarget[0], 5.0f);
}

TEST(KitSetTempo, LengthensASoundingTailOnly) {
    auto idle = makeKit(13, 48000.0f);
    kitSetTempo(idle.get(), 60.0f);
    // An idle kit stays idle: a tempo change never starts a tail.
    EXPECT_EQ(idle->tailCountdown, 0u);

    auto sounding = makeKit(13, 48000.0f);
    kitSetTempo(sounding.get(), 180.0f);
    sounding->tailCountdown = 1000;
    kitSetTempo(sounding.get(), 60.0f);
    // Slowing from 180 to 60 bpm stretches the echo, so the countdown grows to the new bus tail.
    EXPECT_EQ(sounding->tailCountdown, kitBusTail(sounding.get()));
    EXPECT_GT(sounding->tailCountdown, 1000u);
    // A shorter tail never shortens the countdown.
    sounding->tailCountdown = 4000000;
    kitSetTempo(sounding.get(), 200.0f);
    EXPECT_EQ(sounding->tailCountdown, 4000000u);
}

TEST(KitBusTail, ReverbTailWithoutEcho) {
    // Faction 0 has no echo; 2.55 * rate in single precision.
    const RateCase cases[] = {{48000.0f, 48000.0f, 0}, {44100.0f, 44100.0f, 0}, {8000.0f, 8000.0f, 0}};
    // 2.55 s times the rate, in float: 122400, 112455 and 20400 frames.
    const uint32_t expected[] = {122400u, 112455u, 20400u};
    for (int i = 0; i < 3; ++i) {
        auto kit = makeKit(0, cases[i].requested);
        EXPECT_EQ(kitBusTail(kit.get()), expected[i]);
    }
    // With space 0 the echo of faction 1 cannot be heard: the reverb tail.
    auto dry = makeKit(13, 48000.0f);
    kitSetMacro(dry.get(), MacroSpace, 0.0f);
    EXPECT_EQ(kitBusTail(dry.get()), 122400u);
}

TEST(KitBusTail, EchoTailAtFortyFourPointOne) {
    // Faction 1: beats 0.75 and 1, feedback 0.54 (11 repeats), D = 9.
    auto kit = makeKit(13, 44100.0f);
    kitSetTempo(kit.get(), 120.0f);
    EXPECT_EQ(kit->echoDecimation, 9);
    // At 44.1 kHz, one beat at 120 bpm is 44100 * 60 / 9 / 120 = 2450 decimated samples, and 0.75
    // beat is 1837.5.
    EXPECT_NEAR(kit->echoDelayTarget[0], 1837.5f, 0.01f);
    EXPECT_NEAR(kit->echoDelayTarget[1], 2450.0f, 0.01f);
    uint32_t tail = kitBusTail(kit.get());
    // 0.1 * 44100 + 2450 * 9 * 11 = 4410 + 242550 = 246960 frames, allowing 4 frames of float
    // rounding.
    EXPECT_NEAR(static_cast<double>(tail), 0.1 * 44100 + 2450.0 * 9 * 11, 4.0);
    EXPECT_GT(tail, 112455u);
}

TEST(KitReset, SilencesButKeepsTheKit) {
    auto kit = makeKit(13, 48000.0f);
    kitSetTempo(kit.get(), 90.0f);
    kitSetMacro(kit.get(), MacroDrive, 0.9f);
    kitSetPadLevel(kit.get(), 2, 0.3f);
    enginetest::handVoice(kit.get(), 5, 1, 100000);
    kit->tailCountdown = 50000;
    // Every state field is dirtied by hand so the checks below prove the reset cleared it.
    kit->reverbFill = 300;
    kit->echoFill = 20;
    kit->echoDelay[0] = 3.0f;
    kit->dcState[1] = 0.25f;
    kit->duck.value = 0.4f;
    kit->reverbLines[2][17] = 0.5f;
    const uint32_t noise = kit->noiseState;

    kitReset(kit.get());
    EXPECT_EQ(kit->voices[5].active, 0);
    EXPECT_EQ(kit->tailCountdown, 0u);
    EXPECT_EQ(kit->reverbFill, 0);
    EXPECT_EQ(kit->echoFill, 0);
    // After the reset the echo holds nothing, so the delay snaps to its target instead of gliding.
    EXPECT_EQ(kit->echoDelay[0], kit->echoDelayTarget[0]);
    EXPECT_EQ(kit->dcState[1], 0.0f);
    EXPECT_EQ(kit->duck.value, 0.0f);
    // The lines are not cleared; their fill counter keeps them unread.
    EXPECT_EQ(kit->reverbLines[2][17], 0.5f);
    EXPECT_EQ(kit->design, 13);
    EXPECT_EQ(kit->tempo, 90.0f);
    EXPECT_EQ(kit->macros[MacroDrive], 0.9f);
    EXPECT_EQ(kit->padLevelTarget[2], 0.3f * KitDesignPadGain[13][2]);
    EXPECT_EQ(kit->noiseState, noise);
    // A null kit must simply return.
    kitReset(nullptr);
}

TEST(KitState, UninitialisedKitsAreIgnored) {
    // A blank kit has never passed through kitInit. Every call below must leave it identical to a
    // second blank kit, and the tail reads 0.
    auto kit = blankKit();
    kitSelectDesign(kit.get(), 3);
    kitSetMacro(kit.get(), 0, 0.5f);
    kitSetPadLevel(kit.get(), 0, 1.0f);
    kitSetTempo(kit.get(), 120.0f);
    kitReset(kit.get());
    kitUpdateDerived(kit.get());
    kitTriggerPad(kit.get(), 1, 1.0f);
    EXPECT_EQ(kitBusTail(kit.get()), 0u);
    auto zero = blankKit();
    EXPECT_EQ(std::memcmp(kit.get(), zero.get(), sizeof(KitState)), 0);
    // A null kit must simply return.
    kitInit(nullptr, 0, 48000.0f);
}

}  // namespace
