// The hi-hat of pads 2 and 3 on the designs without a metal recipe: its
// rate-dependent noise, its closed and open lengths, the re-strikes of its
// patterns, the choke between the two pads and what it sounds like.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "engine/data/hat_tables.h"
#include "engine/models/hi_hat.h"
#include "engine_harness.h"
#include "framework/float_mode.h"
#include "layered_test_support.h"

namespace {

using layeredtest::Model;

// Strikes the pad through the engine's note-on at velocity 0.9, then returns the main kit's voice
// for that pad. The result may be null, which is why every caller asserts on it.
Voice* hatOf(enginetest::EnginePtr& engine, uint32_t pad) {
    engineNoteOn(engine.get(), pad, 0.9f);
    return enginetest::voiceOfPad(&engine->mainKit, pad);
}

// Through the engine's note-on at four rates: the low-rate blend of the
// noise stages, the noise gain (the square root of rate / 32000 by three
// Newton steps, kept in 0.92..2.45) and the metal level's low-rate cut.
TEST(HiHat, NoiseFollowsTheSampleRate) {
    // Expected values at each rate. The mix values fit (14500 - rate) / 6500 kept in 0..1: 8000
    // gives 1, 11025 gives 3475/6500, and 44100 gives 0. For the gain, 44100 / 32000 = 1.378 has a
    // square root of 1.1739, which lies inside the range. At 8000 the root is 0.5, raised to 0.92.
    // At 192000 the expected value is the 2.45 bound.
    const struct {
        float rate;
        float lowRateMix;
        float noiseGain;
    } cases[] = {
        {8000.0f, 1.0f, 0.92f},
        {11025.0f, 3475.0f / 6500.0f, 0.92f},
        {44100.0f, 0.0f, 1.1739357f},
        {192000.0f, 0.0f, 2.45f},
    };
    for (int design : {1, 37, 145}) {
        float metalAt44100 = 0.0f;
        // The 44100 case runs first so that metalAt44100 is set before the two low-rate cases
        // compare against it. The value resets for each design only.
        for (const auto& c : {cases[2], cases[0], cases[1], cases[3]}) {
            SCOPED_TRACE(testing::Message() << "design " << design << " rate " << c.rate);
            enginetest::EnginePtr engine = enginetest::makeEngine(static_cast<uint32_t>(design), c.rate);
            // Drift is zeroed before any hit, so each rate's voices are set up from the same macro
            // settings.
            engineSetMacro(engine.get(), MacroDrift, 0.0f);
            for (uint32_t pad : {2u, 3u}) {
                Voice* voice = hatOf(engine, pad);
                ASSERT_NE(voice, nullptr);
                ASSERT_EQ(layeredtest::modelOf(*voice), Model::HiHat);
                EXPECT_NEAR(voice->hiHat.lowRateMix, c.lowRateMix, 1e-6f);
                EXPECT_NEAR(voice->hiHat.noiseGain, c.noiseGain, 2e-6f);
                if (pad == 2 && c.rate == 44100.0f) {
                    metalAt44100 = voice->hiHat.metalLevel;
                }
                // Only pad 2 is checked. Both 8000 and 11025 fall under 12000 and so expect 0.63
                // of the 44100 metal level.
                if (pad == 2 && c.rate < 12000.0f) {
                    EXPECT_NEAR(voice->hiHat.metalLevel, 0.63f * metalAt44100, 1e-6f);
                }
            }
        }
    }
}

// The main decay T of a hat from its design's row, the faction's times and
// the kit's macros (decay 0.5 and drift 0 give a decay factor of 1).
double hatDecay(int design, bool open, double v) {
    // T = (0.93 + 0.13 v) · pattern scale · faction open or closed time · shape. Shape is 0.69 +
    // 3.67 r5 kept in 0.78..1.34: r5 = 0 gives 0.69, raised to 0.78, and r5 = 0.1 gives 1.057. A
    // hit of v = 1 scales by 1.06.
    const HatRow& hat = HatRows[design];
    const HatFactionRow& H = HatFactionRows[layeredtest::factionOf(design)];
    const double r5 = KitDesignParams[design].r[5];
    const double shape = std::fmin(std::fmax(0.69 + 3.67 * r5, 0.78), 1.34);
    return (0.93 + 0.13 * v) * HatDecayScale[hat.strikePattern] * (open ? H.open : H.closed) * shape;
}

TEST(HiHat, ClosedAndOpenLengthsFollowTheDecay) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    for (int design : enginetest::nonProgramDesigns()) {
        SCOPED_TRACE(testing::Message() << "design " << design);
        for (uint32_t pad : {2u, 3u}) {
            auto kit = layeredtest::steadyKit(design, rate);
            Voice* voice = layeredtest::strike(kit.get(), pad, 1.0f);
            ASSERT_NE(voice, nullptr);
            const bool open = pad == 3;
            const double T = hatDecay(design, open, 1.0);
            // The length is 1.39 (closed) or 1.9 (open) decay lengths plus a fixed 0.008 s, which
            // is 384 frames at 48000. For example, a closed hat with T = 0.1 expects 6672 + 384 =
            // 7056 frames, within 2.
            const double expected = (open ? 1.9 : 1.39) * rate * T + std::floor(0.008 * rate);
            EXPECT_NEAR(voice->length, expected, 2.0);
            // The tail starts at a shorter multiple of T and carries no fixed offset.
            EXPECT_NEAR(voice->hiHat.tailStart, (open ? 1.65 : 1.16) * rate * T, 1.0);
            const double seconds = voice->length / static_cast<double>(rate);
            if (open) {
                EXPECT_GT(seconds, 0.2);
                EXPECT_LT(seconds, 2.8);
            } else {
                EXPECT_GT(seconds, 0.04);
                EXPECT_LT(seconds, 0.2);
            }
            // The voice plays exactly to its length and ends there.
            const int32_t length = voice->length;
            // One frame short of the length the voice is still active. Two more frames pass the
            // end, and position must then stop exactly at the length.
            enginetest::render(kit.get(), length - 1);
            EXPECT_EQ(voice->active, 1);
            enginetest::render(kit.get(), 2);
            EXPECT_EQ(voice->active, 0);
            EXPECT_EQ(voice->position, length);
        }
    }
}

TEST(HiHat, ClosedHatChokesTheOpenOne) {
    auto kit = layeredtest::steadyKit(37, 48000.0f);
    Voice* open = layeredtest::strike(kit.get(), 3, 1.0f);
    ASSERT_NE(open, nullptr);
    // 960 frames is 20 ms at 48000. The closed hit then sets the open voice's choke factor to a 7
    // ms decay and cuts its length to at most 672 frames (14 ms) past that point.
    enginetest::render(kit.get(), 960);
    layeredtest::strike(kit.get(), 2, 1.0f);
    EXPECT_EQ(open->chokeMultiplier, decayCoefficient(0.007f, 48000.0f));
    EXPECT_LE(open->length, 960 + static_cast<int32_t>(0.014f * 48000.0f));
}

// Counts the re-strikes of a hat set up by hand with a given pattern.
int countStrikes(int design, uint32_t pattern, int32_t* firstAt) {
    // The hat is struck normally, then set up again on the same voice from a copy of the design's
    // row. Only the strike pattern differs, so only the pattern's re-strikes are measured.
    auto kit = layeredtest::steadyKit(design, 48000.0f);
    Voice* voice = layeredtest::strike(kit.get(), 3, 1.0f);
    HatRow row = HatRows[design];
    row.strikePattern = static_cast<uint8_t>(pattern);
    const HitValues hit = kitHitValues(kit.get(), &KitDesignParams[design], 3, 1.0f, 0.0f, 0.0f, 0.0f);
    setupHiHat(kit.get(), voice, &KitDesignParams[design], &row, hit.pitchFactor, hit.decayFactor, 1.0f);
    int strikes = 0;
    *firstAt = -1;
    // A re-strike is any sample on which the strike envelope rises above its previous value.
    // firstAt takes the position before that sample's render and stays -1 if nothing rises.
    float before = voice->hiHat.hatStrikeEnv;
    while (voice->position < voice->length) {
        const int32_t p = voice->position;
        renderVoiceSample(kit.get(), voice);
        if (voice->hiHat.hatStrikeEnv > before) {
            strikes += 1;
            if (*firstAt < 0) {
                *firstAt = p;
            }
        }
        before = voice->hiHat.hatStrikeEnv;
    }
    return strikes;
}

TEST(HiHat, PatternsStrikeTheirCount) {
    // Expected re-strike counts, indexed by pattern.
    const int expected[HatPatternCount] = {0, 0, 1, 3, 0, 1, 3, 3, 0, 1, 0, 0};
    for (int design : {1, 61, 157}) {
        for (uint32_t pattern = 0; pattern < HatPatternCount; ++pattern) {
            int32_t firstAt = 0;
            EXPECT_EQ(countStrikes(design, pattern, &firstAt), expected[pattern])
                << "design " << design << " pattern " << pattern;
            if (expected[pattern] > 0) {
                const float ms = HatRows[design].articulationMs;
                // The first re-strike's delay depends on the pattern. Pattern 3 with
                // articulationMs 10 gives 0.004 + 0.0035 = 0.0075 s, which is 360 frames at 48000,
                // so the rise is seen at 361.
                const float base = pattern == 3 ? 0.004f + 0.00035f * ms
                                                : (pattern == 9 ? 0.005f + 0.00045f * ms : 0.0024f + 0.00019f * ms);
                EXPECT_EQ(firstAt, static_cast<int32_t>(48000.0f * base) + 1);
            }
        }
    }
}

// A pattern or layer byte past the tables plays as the last row.
TEST(HiHat, OutOfRangeRowBytesPlayAsTheLastRow) {
    // Both voices are zeroed, including their padding, and given the same pad and noise seed. The
    // row bytes are therefore the only difference, and a whole-struct memcmp shows the setups
    // match.
    auto kit = layeredtest::steadyKit(1, 48000.0f);
    const HitValues hit = kitHitValues(kit.get(), &KitDesignParams[1], 2, 1.0f, 0.0f, 0.0f, 0.0f);
    HatRow last = HatRows[1];
    // 11 is used here as the last pattern and the last layer mode.
    last.strikePattern = 11;
    last.layerMode = 11;
    HatRow wild = last;
    wild.strikePattern = 200;
    wild.layerMode = 255;
    Voice a;
    Voice b;
    for (Voice* v : {&a, &b}) {
        std::memset(v, 0, sizeof(Voice));
        v->pad = 2;
        v->noiseState = 0x1234567u;
    }
    setupHiHat(kit.get(), &a, &KitDesignParams[1], &last, hit.pitchFactor, hit.decayFactor, 1.0f);
    setupHiHat(kit.get(), &b, &KitDesignParams[1], &wild, hit.pitchFactor, hit.decayFactor, 1.0f);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(Voice)), 0);
}

double centroid(const std::vector<float>& samples, float rate) {
    // The FFT size is the next power of two at or above the length, capped at 16384. Samples past
    // the cap are dropped and shorter input is zero-padded. At 48000, 16384 points give bins of
    // about 2.93 Hz.
    size_t n = 1;
    while (n < samples.size() && n < 16384) {
        n <<= 1;
    }
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n && i < samples.size(); ++i) {
        a[i] = samples[i];
    }
    enginetest::fft(a);
    double weighted = 0.0;
    double total = 0.0;
    // The loop skips bin 0 (DC) and covers bins up to half the size. Bin k sits at k · rate / n
    // Hz. Silence returns 0.
    for (size_t k = 1; k < n / 2; ++k) {
        const double power = std::norm(a[k]);
        weighted += power * k * rate / n;
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// Hats sound like hats: bright (most energy high up), audible, the open one
// ringing on after the closed one has stopped.
TEST(HiHat, SoundsBrightAndOpensUp) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    for (int design : enginetest::nonProgramDesigns()) {
        SCOPED_TRACE(testing::Message() << "design " << design);
        double energy[2] = {0.0, 0.0};
        for (uint32_t pad : {2u, 3u}) {
            // makeKit is used here, not steadyKit, so the hats play with the kit's own macros.
            auto kit = enginetest::makeKit(static_cast<uint32_t>(design), rate);
            Voice* voice = layeredtest::strike(kit.get(), pad, 1.0f);
            const std::vector<float> samples = layeredtest::renderVoiceAlone(kit.get(), voice);
            EXPECT_GT(enginetest::peak(samples), 0.05f) << "pad " << pad;
            EXPECT_LT(enginetest::peak(samples), 4.0f) << "pad " << pad;
            EXPECT_GT(centroid(samples, rate), 4000.0) << "pad " << pad;
            // Energy is summed only after 0.15 s (7200 frames). The open hat must then hold over
            // ten times the closed hat's energy.
            for (size_t i = static_cast<size_t>(0.15f * rate); i < samples.size(); ++i) {
                energy[pad - 2] += static_cast<double>(samples[i]) * samples[i];
            }
        }
        EXPECT_GT(energy[1], 10.0 * energy[0]);
    }
}

}  // namespace
