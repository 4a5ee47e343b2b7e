// The snare (pad 1) and clap (pad 4) model's set-up through the real
// trigger: what it declines, the strikes it schedules, lengths and decays.
#include <gtest/gtest.h>

#include "snare_clap_test_support.h"

namespace {

using namespace snareclaptest;

// Design 0's snare at 48 kHz and velocity 1 must resolve to model 3, variant 9, with a single
// strike at 0.
TEST(SnareClapSetup, DesignZeroSnareAt48k) {
    auto kit = steadyKit(0, 48000.0f);
    Voice* voice = hit(kit.get(), SnarePad, 1.0f);
    const SnareClapRegion& sc = voice->snareClap;
    ASSERT_EQ(sc.kind, SnareClapKindSnare);
    EXPECT_EQ(sc.model, 3);
    EXPECT_EQ(sc.variant, 9);
    EXPECT_EQ(voice->attackLength, 17);
    // 48000 × (0.038 + 0.2384) = 13267.2.
    EXPECT_NEAR(voice->length, 13267, 1);  // 48000 * (0.038 + 1.6 * 0.149)
    EXPECT_FLOAT_EQ(voice->send, 0.08f);
    ASSERT_EQ(sc.strikeCount, 1);
    EXPECT_EQ(sc.strikePosition[0], 0);
    EXPECT_FLOAT_EQ(sc.strikeLevel[0], 0.99f);
    EXPECT_NEAR(sc.brightness, 0.29 * 0.22 + 0.73 * 0.82 + 0.07, 1e-5);
    EXPECT_NEAR(sc.snapDepth, 0.8, 1e-5);
    // The expected value is about 2.661, and the pitch sweep below about 0.614.
    EXPECT_NEAR(sc.preGain, 2.6 * (0.88 + 0.41 * 0.35), 1e-5);
    EXPECT_FLOAT_EQ(sc.outputGain, 0.98f);
    EXPECT_NEAR(sc.pitchSweep, 1.18 * 0.52, 1e-6);
    // The snare gets no air level, which matches the zero side the render tests check.
    EXPECT_EQ(sc.airLevel, 0.0f);
    // The fundamental: (0.985 + 0.026 v) * baseHz at tune 0.5.
    EXPECT_NEAR(sc.phaseStep[0] / kit->phasePerHz, 1.011 * 174.0, 0.01);
}

TEST(SnareClapSetup, DesignZeroClapAt48k) {
    auto kit = steadyKit(0, 48000.0f);
    Voice* voice = hit(kit.get(), ClapPad, 1.0f);
    const SnareClapRegion& sc = voice->snareClap;
    ASSERT_EQ(sc.kind, SnareClapKindClap);
    EXPECT_EQ(sc.model, 10);
    EXPECT_EQ(sc.variant, 6);
    EXPECT_EQ(voice->attackLength, 22);
    // Noise 100 ms * 0.71 (variant 6) rules; the last strike comes 14 ms in.
    EXPECT_NEAR(voice->length, 7948, 1);
    EXPECT_FLOAT_EQ(voice->send, 0.09f);
    ASSERT_EQ(sc.strikeCount, 3);
    // At 48 kHz these are 0, 6 and 14 ms.
    const int32_t positions[] = {0, 288, 672};
    // Clap model 10's own levels 1, 0.43, 0.65, the later two times 0.82 (variant 6).
    const float levels[] = {1.0f, 0.43f * 0.82f, 0.65f * 0.82f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sc.strikePosition[k], positions[k]) << k;
        EXPECT_NEAR(sc.strikeLevel[k], levels[k], 1e-6) << k;
    }
    EXPECT_GT(sc.airLevel, 0.0f);
    EXPECT_FLOAT_EQ(sc.outputGain, 1.04f);
    EXPECT_FLOAT_EQ(sc.pitchSweep, 0.09f);
}

// Thirteen rows of strike levels serve clap models 1..13: each model reads
// its own row (model 13 the last one, not a row past the table).
TEST(SnareClapSetup, ClapStrikesUseTheirModelsLevels) {
    auto kit = steadyKit(0, 48000.0f);
    for (int model = ClapModelFirst; model <= ClapModelLast; ++model) {
        // Gaps of 6, 8 and 10 ms give each model four strikes, which reads every column of its
        // row.
        SnareClapRow row = recipe(3, 0, model, 0);
        row.clapGapMs[0] = 6;
        row.clapGapMs[1] = 8;
        row.clapGapMs[2] = 10;
        Voice* voice = recipeVoice(kit.get(), ClapPad, row, 1.0f);
        ASSERT_NE(voice, nullptr) << model;
        const SnareClapRegion& sc = voice->snareClap;
        ASSERT_EQ(sc.strikeCount, 4) << model;
        // The later-strike scale is 0.74 + 0.26 v, which is 1 at velocity 1. The test expects it
        // only on the middle two strikes, with the first and last equal to the table exactly.
        const float s = 0.74f + 0.26f * 1.0f;
        EXPECT_EQ(sc.strikeLevel[0], ClapStrikeLevels[model - 1][0]) << model;
        EXPECT_NEAR(sc.strikeLevel[1], ClapStrikeLevels[model - 1][1] * s, 1e-6) << model;
        EXPECT_NEAR(sc.strikeLevel[2], ClapStrikeLevels[model - 1][2] * s, 1e-6) << model;
        EXPECT_EQ(sc.strikeLevel[3], ClapStrikeLevels[model - 1][3]) << model;
    }
    for (int design : ProgramDesigns) {
        auto programKit = steadyKit(static_cast<uint32_t>(design), 44100.0f);
        Voice* voice = hit(programKit.get(), ClapPad, 0.7f);
        ASSERT_EQ(voice->snareClap.kind, SnareClapKindClap) << design;
        // At velocity 0.7 the first strike still takes its model's table value unscaled.
        EXPECT_EQ(voice->snareClap.strikeLevel[0], ClapStrikeLevels[SnareClapRows[design].clapModel - 1][0]) << design;
    }
}

TEST(SnareClapSetup, DeclinesWithoutTouchingTheVoice) {
    struct Case {
        const char* what;
        uint32_t pad;
        int32_t design;
        SnareClapRow row;
        bool useRow;
    };
    const Case cases[] = {
        {"pad 0", 0, 0, {}, false},
        {"pad 2", 2, 0, {}, false},
        {"pad 5", 5, 0, {}, false},
        {"pad 15", 15, 0, {}, false},
        {"empty row of design 1, snare", SnarePad, 1, {}, false},
        {"empty row of design 1, clap", ClapPad, 1, {}, false},
        {"design -1", SnarePad, -1, {}, false},
        {"design 204", ClapPad, 204, {}, false},
        {"snareModel 0 declines the clap too", ClapPad, 0, recipe(0, 0, 10, 0), true},
        {"snareModel 0, snare", SnarePad, 0, recipe(0, 0, 10, 0), true},
        {"snareModel 17", SnarePad, 0, recipe(17, 0, 10, 0), true},
        {"snareModel 255", SnarePad, 0, recipe(255, 0, 10, 0), true},
        {"snareVariant 12", SnarePad, 0, recipe(3, 12, 10, 0), true},
        {"clapModel 0", ClapPad, 0, recipe(3, 0, 0, 0), true},
        {"clapModel 14", ClapPad, 0, recipe(3, 0, 14, 0), true},
        {"clapModel 200", ClapPad, 0, recipe(3, 0, 200, 0), true},
        {"clapVariant 12", ClapPad, 0, recipe(3, 0, 10, 12), true},
    };
    auto kit = steadyKit(0, 48000.0f);
    for (const Case& c : cases) {
        // The voice is filled with marker values (123 and a noise state of 77) so that any write
        // during a declined set-up shows up. The byte compare checks the whole Voice.
        Voice* voice = enginetest::handVoice(kit.get(), 0, static_cast<int>(c.pad), 123);
        voice->noiseState = 77u;
        const Voice before = *voice;
        const uint32_t kitNoise = kit->noiseState;
        const int32_t took = c.useRow ? setupSnareClapRecipe(kit.get(), voice, c.row, 1.0f, 1.0f, 1.0f)
                                      : setupSnareClap(kit.get(), voice, c.design, 1.0f, 1.0f, 1.0f);
        // A decline must return 0, change no byte of the voice and leave the kit's noise state
        // unchanged.
        EXPECT_EQ(took, 0) << c.what;
        EXPECT_TRUE(sameBytes(*voice, before)) << c.what;
        EXPECT_EQ(kit->noiseState, kitNoise) << c.what;
    }
    // A byte in range on the other pad's columns does not matter.
    EXPECT_NE(recipeVoice(kit.get(), SnarePad, recipe(3, 0, 200, 12), 1.0f), nullptr);
    EXPECT_NE(recipeVoice(kit.get(), ClapPad, recipe(3, 12, 10, 0), 1.0f), nullptr);
    EXPECT_NE(recipeVoice(kit.get(), ClapPad, recipe(17, 0, 10, 0), 1.0f), nullptr);
}

// Designs 168..203 give pads 1 and 4 to the sampled strokes first.
TEST(SnareClapSetup, SpecialDesignsNeverReachTheModel) {
    // For every design from FirstSpecialDesign up to KitDesignCount and both pads, no voice may
    // carry a snare-clap kind after the trigger.
    for (uint32_t design = FirstSpecialDesign; design < KitDesignCount; ++design) {
        for (uint32_t pad : {SnarePad, ClapPad}) {
            auto kit = steadyKit(design, 44100.0f);
            kitTriggerPad(kit.get(), pad, 1.0f);
            for (const Voice& voice : kit->voices) {
                EXPECT_EQ(voice.snareClap.kind, 0) << design << " pad " << pad;
            }
        }
    }
}

TEST(SnareClapSetup, StrikesAreScheduledInOrder) {
    struct Case {
        const char* what;
        uint32_t pad;
        SnareClapRow row;
        float rate;
        std::vector<int32_t> positions;
    };
    // A first gap of 0 ends the gap list, so only one strike comes from the gaps and the 9 ms gap
    // is never read.
    SnareClapRow oneHand = recipe(3, 0, 10, 0);
    oneHand.clapGapMs[0] = 0;
    oneHand.clapGapMs[1] = 9;  // unreachable behind the 0 that ends the list
    SnareClapRow oneHandV2 = oneHand;
    oneHandV2.clapVariant = 2;
    SnareClapRow oneHandV8 = oneHand;
    oneHandV8.clapVariant = 8;
    SnareClapRow twoGapsV8 = recipe(3, 0, 10, 8);  // gaps 6, 8: the extra strike 7 ms after 14
    SnareClapRow zeroFlam = recipe(3, 3, 10, 0);
    zeroFlam.flamMs = 0;                       // three strokes computed at 0 ms
    SnareClapRow flam8 = recipe(3, 8, 10, 0);  // flam 11 ms: 5.39, 11, 18.37 ms
    SnareClapRow model2 = recipe(3, 0, 2, 0);  // gaps 5.64 + 0.53 * gap
    // Variant 2 adds a strike at 14 ms (672) and variant 8 one at 7 ms (336). Model 2's gaps
    // become 8.82 and 9.88 ms, landing at 423 and 898. Flam 8 at 8 kHz gives 43, 88 and 147.
    const Case cases[] = {
        {"first gap 0", ClapPad, oneHand, 48000.0f, {0}},
        {"first gap 0, variant 2", ClapPad, oneHandV2, 48000.0f, {0, 672}},
        {"first gap 0, variant 8", ClapPad, oneHandV8, 48000.0f, {0, 336}},
        {"variant 8 after the gaps", ClapPad, twoGapsV8, 48000.0f, {0, 288, 672, 1008}},
        {"clap model 2 stretches the gaps", ClapPad, model2, 48000.0f, {0, 423, 898}},
        {"coinciding strokes", SnarePad, zeroFlam, 48000.0f, {0, 1, 2}},
        {"flam of variant 8", SnarePad, flam8, 48000.0f, {0, 259, 528, 882}},
        {"flam of variant 8 at 8 kHz", SnarePad, flam8, 8000.0f, {0, 43, 88, 147}},
    };
    for (const Case& c : cases) {
        auto kit = steadyKit(0, c.rate);
        Voice* voice = recipeVoice(kit.get(), c.pad, c.row, 1.0f);
        ASSERT_NE(voice, nullptr) << c.what;
        const SnareClapRegion& sc = voice->snareClap;
        ASSERT_EQ(sc.strikeCount, static_cast<int32_t>(c.positions.size())) << c.what;
        for (size_t k = 0; k < c.positions.size(); ++k) {
            // The first strike and every 8 kHz position must match exactly. Others may be off by
            // one sample from rounding.
            EXPECT_NEAR(sc.strikePosition[k], c.positions[k], k == 0 || c.rate == 8000.0f ? 0 : 1)
                << c.what << " strike " << k;
        }
    }
    // Every program recipe at every rate: first at 0, strictly increasing.
    for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
        for (int design : ProgramDesigns) {
            for (uint32_t pad : {SnarePad, ClapPad}) {
                auto kit = steadyKit(static_cast<uint32_t>(design), rate);
                const SnareClapRegion& sc = hit(kit.get(), pad, 1.0f)->snareClap;
                ASSERT_GE(sc.strikeCount, 1);
                ASSERT_LE(sc.strikeCount, SnareClapStrikeMax);
                EXPECT_EQ(sc.strikePosition[0], 0);
                for (int k = 1; k < sc.strikeCount; ++k) {
                    EXPECT_GT(sc.strikePosition[k], sc.strikePosition[k - 1]) << design << " pad " << pad;
                }
            }
        }
    }
}

TEST(SnareClapSetup, LengthsStayWithinTheirBounds) {
    for (float rate : {8000.0f, 44100.0f, 48000.0f, 192000.0f}) {
        // The bounds are rate × 0.0764 and rate × 2.6; at 48 kHz that is 3667 and 124800 frames.
        // They must hold at both decay extremes with full drift.
        const int32_t shortest = static_cast<int32_t>(rate * (0.038f + 1.6f * 0.024f));
        const int32_t longest = static_cast<int32_t>(rate * 2.6f);
        for (float decay : {0.0f, 1.0f}) {
            for (int design : ProgramDesigns) {
                for (uint32_t pad : {SnarePad, ClapPad}) {
                    auto kit = steadyKit(static_cast<uint32_t>(design), rate);
                    kitSetMacro(kit.get(), MacroDecay, decay);
                    kitSetMacro(kit.get(), MacroDrift, 1.0f);
                    const Voice* voice = hit(kit.get(), pad, 1.0f);
                    EXPECT_GE(voice->length, shortest) << design << " pad " << pad << " at " << rate;
                    EXPECT_LE(voice->length, longest) << design << " pad " << pad << " at " << rate;
                    // The last strike must fall before the voice ends, or it would never sound.
                    EXPECT_GT(voice->length, voice->snareClap.strikePosition[voice->snareClap.strikeCount - 1]);
                }
            }
        }
    }
    // Model 9's comb keeps its delay within 3..87 decimated samples at any rate.
    for (float rate = 8000.0f; rate <= 192000.0f; rate += 1733.0f) {
        auto kit = steadyKit(0, rate);
        for (float snap : {0.0f, 1.0f}) {
            kitSetMacro(kit.get(), MacroSnap, snap);
            kitSetMacro(kit.get(), MacroMetal, snap);
            for (uint32_t pad : {SnarePad, ClapPad}) {
                const float v = snap == 0.0f ? 0.01f : 1.0f;
                Voice* voice = recipeVoice(kit.get(), pad, recipe(9, 0, 9, 0), v);
                ASSERT_NE(voice, nullptr);
                EXPECT_GE(voice->snareClap.combDelay, 3) << rate;
                EXPECT_LT(voice->snareClap.combDelay, SnareClapCombSize) << rate;
                EXPECT_GE(voice->snareClap.combDecimation, 1) << rate;
            }
        }
    }
}

// The clap's tone decay comes from the recipe alone; its noise decay and
// the snare's body follow the decay macro.
TEST(SnareClapSetup, ClapToneDecayIgnoresTheDecayMacro) {
    // Each decay setting gets its own kit. The reset between the clap and the snare makes the
    // snare land in voices[0] as well.
    float clapTone[2], clapNoise[2], snareBody[2];
    const float decays[2] = {0.0f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        auto kit = steadyKit(0, 48000.0f);
        kitSetMacro(kit.get(), MacroDecay, decays[i]);
        const SnareClapRegion clap = hit(kit.get(), ClapPad, 1.0f)->snareClap;
        kitReset(kit.get());
        const SnareClapRegion snare = hit(kit.get(), SnarePad, 1.0f)->snareClap;
        clapTone[i] = clap.decayA;
        clapNoise[i] = clap.decayB;
        snareBody[i] = snare.decayA;
    }
    // The clap's tone decay must be identical at both decay settings. Its noise decay and the
    // snare body's decay must grow with the macro.
    EXPECT_EQ(clapTone[0], clapTone[1]);
    EXPECT_LT(clapNoise[0], clapNoise[1]);
    EXPECT_LT(snareBody[0], snareBody[1]);
}

}  // namespace
