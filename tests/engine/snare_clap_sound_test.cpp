// The audio of the snare and clap model: timing, pitch, spectrum, chokes,
// noise use, bounds over every model and program pad, and the same bits on
// every architecture.
#include <gtest/gtest.h>

#include "snare_clap_test_support.h"

namespace {

using namespace snareclaptest;
using enginetest::Fnv1a;
using enginetest::peak;

// For every program design and both pads, the first sample is exactly zero and the second is not.
// This holds in the voice's own mono and side and in the kit's stereo output. Rendering
// attackLength + 1 frames takes the voice through its whole attack.
TEST(SnareClapRender, AttackStartsAtExactlyZero) {
    for (int design : ProgramDesigns) {
        for (uint32_t pad : {SnarePad, ClapPad}) {
            auto kit = steadyKit(static_cast<uint32_t>(design), 44100.0f);
            Voice* voice = hit(kit.get(), pad, 1.0f);
            const int32_t attack = voice->attackLength;
            const VoiceAudio dry = renderVoice(kit.get(), *voice, attack + 1);
            EXPECT_EQ(dry.mono[0], 0.0f) << design << " pad " << pad;
            EXPECT_EQ(dry.side[0], 0.0f) << design << " pad " << pad;
            EXPECT_NE(dry.mono[1], 0.0f) << design << " pad " << pad;
            // renderVoice ran on a copy of the voice, so the kit's own voice is still untouched at
            // its start. The kit render therefore begins from the same first sample.
            const enginetest::Stereo out = enginetest::render(kit.get(), 4);
            EXPECT_EQ(out.left[0], 0.0f) << design << " pad " << pad;
            EXPECT_EQ(out.right[0], 0.0f) << design << " pad " << pad;
        }
    }
}

TEST(SnareClapRender, VoiceSoundsForExactlyItsLength) {
    for (uint32_t pad : {SnarePad, ClapPad}) {
        auto kit = steadyKit(0, 48000.0f);
        // With space at 0 the test drives only the voice itself, and that voice's length sets when
        // it stops.
        kitSetMacro(kit.get(), MacroSpace, 0.0f);
        Voice* voice = hit(kit.get(), pad, 1.0f);
        const int32_t length = voice->length;
        // After length - 1 frames the voice must still be active. The single extra frame must
        // bring position to exactly length and clear active, with no frame early or late.
        const enginetest::Stereo first = enginetest::render(kit.get(), length - 1);
        EXPECT_EQ(voice->active, 1) << pad;
        EXPECT_GT(peak(first.left), 0.2f) << pad;
        enginetest::render(kit.get(), 1);
        EXPECT_EQ(voice->active, 0) << pad;
        EXPECT_EQ(voice->position, length) << pad;
    }
}

// The body's fundamental is (0.985 + 0.026 v) * baseHz, scaled by tune
// (an octave down at 0, up at 1).
TEST(SnareClapRender, SnareBodyPitchFollowsTune) {
    struct Case {
        float tune;
        double hz;
    };
    // At velocity 1 the factor 0.985 + 0.026 is 1.011, giving a base of about 175.91 Hz. The cases
    // expect about 87.96 Hz at tune 0 and about 351.8 Hz at tune 1. They use the same fastExp so
    // that its approximation cancels.
    const double base = 1.011 * 174.0;
    const Case cases[] = {
        {0.0f, base * fastExp(-0.6931472f)},
        {0.5f, base},
        {1.0f, base * fastExp(0.6931472f)},
    };
    const float rate = 48000.0f;
    for (const Case& c : cases) {
        auto kit = steadyKit(0, rate);
        kitSetMacro(kit.get(), MacroSpace, 0.0f);
        kitSetMacro(kit.get(), MacroTune, c.tune);
        hit(kit.get(), SnarePad, 1.0f);
        const enginetest::Stereo out = enginetest::render(kit.get(), 12000);
        // From 30 ms, when the pitch sweep has settled.
        const double line = strongestLine(out.left, 1440, 12000, c.hz * 0.7, c.hz * 1.3, rate);
        EXPECT_NEAR(line, c.hz, 0.01 * c.hz) << "tune " << c.tune;
    }
}

// Right after the strike every oscillator runs about 1 + pitchSweep above
// its pitch and glides down onto it within a few tens of milliseconds.
TEST(SnareClapRender, PitchSweepsDownAfterTheStrike) {
    auto kit = steadyKit(0, 48000.0f);
    // The voice is a copy, so rendering it directly leaves the kit's voice alone. Each ratio is
    // the phase advance divided by the nominal step. The unsigned subtraction stays correct when
    // the 32-bit phase wraps.
    Voice voice = *hit(kit.get(), SnarePad, 1.0f);
    const double step = voice.snareClap.phaseStep[0];
    const double sweep = voice.snareClap.pitchSweep;
    std::vector<double> ratio;
    for (int i = 0; i < 4800; ++i) {
        const uint32_t before = voice.snareClap.phase[0];
        renderSnareClap(kit.get(), &voice);
        ratio.push_back(static_cast<uint32_t>(voice.snareClap.phase[0] - before) / step);
    }
    // The first advance already carries one factor of 0.99 on the sweep. By sample 240 (5 ms) the
    // ratio must have fallen, and by sample 4799 (100 ms) it must sit within 1e-4 of the plain
    // pitch.
    EXPECT_NEAR(ratio[0], 1.0 + sweep * 0.99, 1e-3);
    EXPECT_LT(ratio[240], ratio[0]);
    EXPECT_NEAR(ratio[4799], 1.0, 1e-4);
    // The glide must never rise again at any sample. The 1e-9 slack absorbs rounding in the
    // division.
    for (size_t i = 1; i < ratio.size(); ++i) {
        EXPECT_LE(ratio[i], ratio[i - 1] + 1e-9) << i;
    }
}

// One noise draw per sample, two while the second ("air") noise is on.
TEST(SnareClapRender, DrawsItsNoiseFromItsOwnState) {
    struct Case {
        const char* what;
        uint32_t pad;
        SnareClapRow row;
        int drawsPerSample;
    };
    // Snare model 8 is paired with clap model 10, but only the snare columns act on the snare pad.
    const Case cases[] = {
        {"design 0 snare", SnarePad, SnareClapRows[0], 1},
        {"design 0 clap", ClapPad, SnareClapRows[0], 2},
        {"snare model 8 (bursts bring the air noise)", SnarePad, recipe(8, 0, 10, 0), 2},
    };
    for (const Case& c : cases) {
        auto kit = steadyKit(0, 48000.0f);
        Voice* voice = recipeVoice(kit.get(), c.pad, c.row, 1.0f);
        ASSERT_NE(voice, nullptr) << c.what;
        // The expected state starts from the voice's own noiseState and advances by the case's
        // number of draws after every sample. Any extra or missing draw shows at the first sample
        // where they part.
        uint32_t expected = voice->noiseState;
        const uint32_t kitNoise = kit->noiseState;
        for (int i = 0; i < 500; ++i) {
            renderSnareClap(kit.get(), voice);
            for (int k = 0; k < c.drawsPerSample; ++k) {
                noiseNext(&expected);
            }
            ASSERT_EQ(voice->noiseState, expected) << c.what << " sample " << i;
        }
        // The kit's noise state must stay unchanged, so the renderer draws only from the voice.
        EXPECT_EQ(kit->noiseState, kitNoise) << c.what;
    }
}

TEST(SnareClapRender, AirNoiseGivesWidth) {
    auto kit = steadyKit(0, 48000.0f);
    // Design 0's snare must have exactly zero side over its whole length.
    Voice* snare = hit(kit.get(), SnarePad, 1.0f);
    const VoiceAudio dry = renderVoice(kit.get(), *snare, snare->length);
    EXPECT_EQ(peak(dry.side), 0.0f);
    // The reset empties the kit so that the clap hit lands in voices[0], which is the slot hit
    // returns.
    kitReset(kit.get());
    Voice* clap = hit(kit.get(), ClapPad, 1.0f);
    const VoiceAudio wide = renderVoice(kit.get(), *clap, clap->length);
    // The clap's side must be clearly present but below its mono peak.
    EXPECT_GT(peak(wide.side), 0.02f);
    EXPECT_LT(peak(wide.side), peak(wide.mono));
}

// Snare model 8 and clap model 6 close a gate once their noise has had its
// time: about 40 dB within 9..13 ms.
TEST(SnareClapRender, GateClosesTheBurstTrain) {
    for (uint32_t pad : {SnarePad, ClapPad}) {
        auto kit = steadyKit(0, 48000.0f);
        // Recipe snare model 8 with clap model 6 gives each pad its gated model. The asserts make
        // sure the gate starts after the first sample and that 30 ms of audio follows it.
        Voice* voice = recipeVoice(kit.get(), pad, recipe(8, 0, 6, 0), 1.0f);
        ASSERT_NE(voice, nullptr);
        const int32_t gateStart = voice->snareClap.gateStart;
        ASSERT_GT(gateStart, 0);
        ASSERT_GT(voice->length, gateStart + 1440);
        const VoiceAudio dry = renderVoice(kit.get(), *voice, voice->length);
        const size_t g = static_cast<size_t>(gateStart);
        // At 48 kHz, the before window covers the 10 ms up to the gate, and the after window
        // covers 20..30 ms past it. Requiring the ratio to be below 0.01 means a drop of more than
        // 40 dB.
        const double before = rms(dry.mono, g - 480, g);
        const double after = rms(dry.mono, g + 960, g + 1440);
        EXPECT_GT(before, 1e-3) << pad;
        EXPECT_LT(after, 0.01 * before) << pad;
    }
}

// A snare is a pitched body with noise; a clap is noise, struck more than once.
TEST(SnareClapRender, ProgramPadsSoundLikeTheirCategory) {
    const float rate = 48000.0f;
    // The window is 96 samples, 2 ms at 48 kHz, and serves as the span on each side of a strike.
    const size_t window = static_cast<size_t>(0.002f * rate);
    for (int design : ProgramDesigns) {
        for (uint32_t pad : {SnarePad, ClapPad}) {
            auto kit = steadyKit(static_cast<uint32_t>(design), rate);
            Voice* voice = hit(kit.get(), pad, 1.0f);
            const SnareClapRegion sc = voice->snareClap;
            const VoiceAudio dry = renderVoice(kit.get(), *voice, voice->length);
            EXPECT_GT(peak(dry.mono), 0.5f) << design << " pad " << pad;
            const Balance balance = spectralBalance(dry.mono, rate);
            // The snare needs energy in both the low band (body) and the high band (noise), while
            // a clap must be mostly high.
            if (pad == SnarePad) {
                EXPECT_GT(balance.low, 0.05) << "snare body of design " << design;
                EXPECT_GT(balance.high, 0.1) << "snare noise of design " << design;
                continue;
            }
            EXPECT_GT(balance.high, 0.3) << "clap of design " << design;
            EXPECT_GT(balance.high, balance.low) << "clap of design " << design;
            double strongestRise = 0.0;
            // For each strike after the first, the rise is the RMS of the 2 ms after it divided by
            // the 2 ms before it. The best rise must exceed 1.25, and a clap with a single strike
            // skips this check.
            for (int k = 1; k < sc.strikeCount; ++k) {
                const size_t p = static_cast<size_t>(sc.strikePosition[k]);
                strongestRise = std::fmax(strongestRise, rms(dry.mono, p, p + window) / rms(dry.mono, p - window, p));
            }
            if (sc.strikeCount > 1) {
                EXPECT_GT(strongestRise, 1.25) << "clap strikes of design " << design;
            }
        }
    }
}

// A choke fades the voice through chokeGain, which the renderer reads
// before advancing it: the sample after the choke is still at full level.
TEST(SnareClapRender, ChokeFadesThroughChokeGain) {
    for (uint32_t pad : {SnarePad, ClapPad}) {
        auto kit = steadyKit(0, 48000.0f);
        // The free voice runs 300 samples and is then copied, so both voices continue from
        // identical state.
        Voice free = *hit(kit.get(), pad, 1.0f);
        for (int i = 0; i < 300; ++i) {
            renderSnareClap(kit.get(), &free);
        }
        Voice choked = free;
        const int32_t lengthBefore = choked.length;
        kitChokeVoice(kit.get(), &choked, 0.01f, 480);
        const double multiplier = choked.chokeMultiplier;
        // With 0.01 s at 48 kHz the multiplier is about 0.990452 per sample. Length is capped at
        // the current position plus 480, here 780, unless the voice was already shorter.
        EXPECT_NEAR(multiplier, 1.0 - 4.60517 / (0.01 * 48000.0 + 2.302585), 1e-6);
        EXPECT_EQ(choked.length, std::min(lengthBefore, 300 + 480));
        double expectedGain = 1.0;
        // Sample i of the choked voice must equal the free sample times multiplier^i. That makes
        // the first ratio 1, and after 200 samples it is about 0.147. Zero free samples are
        // skipped to avoid dividing by zero.
        for (int i = 0; i < 200; ++i) {
            const float a = renderSnareClap(kit.get(), &free);
            const float b = renderSnareClap(kit.get(), &choked);
            if (a != 0.0f) {
                EXPECT_NEAR(b / a, expectedGain, 1e-4 * expectedGain + 1e-6) << "pad " << pad << " sample " << i;
            }
            expectedGain *= multiplier;
        }
    }
}

// The model has no choke of its own: a second hit takes a new voice and
// leaves the first one sounding.
TEST(SnareClapRender, NoSamePadChoke) {
    for (uint32_t pad : {SnarePad, ClapPad}) {
        auto kit = steadyKit(0, 48000.0f);
        // The 96 frames rendered between the hits let the first voice run before the second
        // trigger. The first voice must keep its active flag, a chokeMultiplier of 1 and its
        // length, and the second hit must take slot 1.
        kitTriggerPad(kit.get(), pad, 1.0f);
        enginetest::render(kit.get(), 96);
        const int32_t length = kit->voices[0].length;
        kitTriggerPad(kit.get(), pad, 1.0f);
        EXPECT_EQ(kit->voices[0].active, 1);
        EXPECT_EQ(kit->voices[0].chokeMultiplier, 1.0f);
        EXPECT_EQ(kit->voices[0].length, length);
        EXPECT_EQ(kit->voices[1].snareClap.kind, pad == SnarePad ? SnareClapKindSnare : SnareClapKindClap);
    }
}

// Every model with every variant, at the rate extremes and macro extremes:
// finite samples within the output gain.
void checkRecipeGrid(const std::vector<float>& rates, const std::vector<float>& velocities, int32_t maxFrames) {
    for (float rate : rates) {
        for (float extreme : {0.0f, 1.0f}) {
            auto kit = steadyKit(0, rate);
            // All macros are set together to 0 or to 1, so each model meets both ends of every
            // macro at once.
            for (int m = 0; m < MacroCount; ++m) {
                kitSetMacro(kit.get(), static_cast<uint32_t>(m), extreme);
            }
            for (uint32_t pad : {SnarePad, ClapPad}) {
                const int models = pad == SnarePad ? SnareModelLast : ClapModelLast;
                for (int model = 1; model <= models; ++model) {
                    for (int variant = 0; variant <= SnareClapVariantLast; ++variant) {
                        for (float v : velocities) {
                            // A snare model is paired with clap model 10, and a clap model with
                            // snare model 3. Each pad then gets a row whose other columns are in
                            // range.
                            const SnareClapRow row =
                                pad == SnarePad ? recipe(model, variant, 10, 0) : recipe(3, 0, model, variant);
                            Voice* voice = recipeVoice(kit.get(), pad, row, v);
                            ASSERT_NE(voice, nullptr);
                            // saturate may land one rounding step above 1.
                            const float bound = voice->snareClap.outputGain * 1.000001f;
                            // maxFrames caps the render: 2400 frames in the light test, and
                            // effectively the whole voice in the heavy one.
                            const int32_t frames = std::min(voice->length, maxFrames);
                            const VoiceAudio dry = renderVoice(kit.get(), *voice, frames);
                            bool finite = true;
                            for (int32_t i = 0; i < frames; ++i) {
                                finite = finite && std::isfinite(dry.mono[i]) && std::isfinite(dry.side[i]);
                            }
                            EXPECT_TRUE(finite) << "pad " << pad << " model " << model << " variant " << variant;
                            EXPECT_LE(peak(dry.mono), bound) << "pad " << pad << " model " << model;
                            EXPECT_LE(peak(dry.side), bound) << "pad " << pad << " model " << model;
                            // A peak above zero requires that every model, variant, rate, macro
                            // setting and velocity produces sound.
                            EXPECT_GT(peak(dry.mono), 0.0f) << "pad " << pad << " model " << model;
                        }
                    }
                }
            }
        }
    }
}

TEST(SnareClapRender, EveryModelAndVariantStaysBounded) {
    checkRecipeGrid({8000.0f, 44100.0f}, {1.0f}, 2400);
}

TEST(SnareClapRender, EveryModelAndVariantStaysBoundedHeavy) {
    checkRecipeGrid({8000.0f, 44100.0f, 192000.0f}, {0.02f, 0.6f, 1.0f}, 1 << 30);
}

// The program pads through the whole engine: finite, audible, below the
// bus's soft-clip ceiling.
void checkProgramPads(const std::vector<float>& rates, const std::vector<float>& velocities,
                      const std::vector<float>& macroSettings) {
    for (float rate : rates) {
        for (float setting : macroSettings) {
            for (int design : ProgramDesigns) {
                for (uint32_t pad : {SnarePad, ClapPad}) {
                    for (float v : velocities) {
                        // makeKit keeps the default drift, unlike steadyKit. A fresh kit per case
                        // makes voices[0] the voice of this hit.
                        auto kit = makeKit(static_cast<uint32_t>(design), rate);
                        // A setting of -1 leaves every macro at its default. Otherwise all macros
                        // take the setting and level is then forced to 0.75.
                        if (setting >= 0.0f) {
                            for (int m = 0; m < MacroCount; ++m) {
                                kitSetMacro(kit.get(), static_cast<uint32_t>(m), setting);
                            }
                            kitSetMacro(kit.get(), MacroLevel, 0.75f);
                        }
                        kitTriggerPad(kit.get(), pad, v);
                        const Voice* voice = &kit->voices[0];
                        ASSERT_NE(voice->snareClap.kind, 0) << design;
                        const int32_t frames = voice->length;
                        const enginetest::Stereo out = enginetest::render(kit.get(), frames);
                        const float ceiling = 0.97f * kit->outputTrim;
                        bool finite = true;
                        for (int32_t i = 0; i < frames; ++i) {
                            finite = finite && std::isfinite(out.left[i]) && std::isfinite(out.right[i]);
                        }
                        const char* where = pad == SnarePad ? "snare" : "clap";
                        EXPECT_TRUE(finite) << where << " of design " << design << " at " << rate;
                        EXPECT_LT(peak(out.left), ceiling) << where << " of design " << design;
                        EXPECT_LT(peak(out.right), ceiling) << where << " of design " << design;
                        // The audible floor scales with velocity, for example 0.0002 at velocity
                        // 0.05.
                        EXPECT_GT(peak(out.left), 0.004f * v) << where << " of design " << design << " at " << rate;
                    }
                }
            }
        }
    }
}

TEST(SnareClapRender, ProgramPadsPlayThroughTheKit) {
    checkProgramPads({44100.0f}, {1.0f}, {-1.0f});
}

TEST(SnareClapRender, ProgramPadsSweepHeavy) {
    checkProgramPads({8000.0f, 44100.0f, 192000.0f}, {0.05f, 0.5f, 1.0f}, {-1.0f, 0.0f, 1.0f});
}

// A fixed scene of every model and variant, hashed: every architecture's
// build must give these bits.
TEST(SnareClapRender, SameBitsOnEveryArchitecture) {
    Fnv1a hash;
    // Snap 0.8 and drive 0.6 are fixed, and every voice is struck at 0.9 so the scene is identical
    // on every run.
    auto kit = steadyKit(0, 44100.0f);
    kitSetMacro(kit.get(), MacroSnap, 0.8f);
    kitSetMacro(kit.get(), MacroDrive, 0.6f);
    for (uint32_t pad : {SnarePad, ClapPad}) {
        const int models = pad == SnarePad ? SnareModelLast : ClapModelLast;
        for (int model = 1; model <= models; ++model) {
            for (int variant = 0; variant <= SnareClapVariantLast; ++variant) {
                const SnareClapRow row = pad == SnarePad ? recipe(model, variant, 10, 0) : recipe(3, 0, model, variant);
                Voice* voice = recipeVoice(kit.get(), pad, row, 0.9f);
                ASSERT_NE(voice, nullptr);
                // The hash covers each voice's length and 1500 samples of its mono and side.
                // Changing any bit of any of these changes the value below.
                hash.word(static_cast<uint32_t>(voice->length));
                const VoiceAudio dry = renderVoice(kit.get(), *voice, 1500);
                for (size_t i = 0; i < dry.mono.size(); ++i) {
                    hash.real(dry.mono[i]);
                    hash.real(dry.side[i]);
                }
            }
        }
    }
    // This value is tied to the exact output, so every intended change to the model's audio or
    // lengths has to come with a new value here.
    EXPECT_EQ(hash.value(), 266421521u);
}

}  // namespace
