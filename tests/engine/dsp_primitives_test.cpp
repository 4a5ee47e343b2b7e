/*
 * Checks the engine's DSP primitives: the segmented sine table read by a 32-bit phase, the
 * saturator, decay and one-pole coefficients, the fast exponential, xorshift noise,
 * phase-increment conversion, the phasor resonator, envelope and state floors, and three polyBLEP
 * saws. Many checks use EXPECT_EQ or memcmp, so they pin the exact float arithmetic, not just its
 * shape. Kits are made only for their sine tables and rate constants.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/dsp.h"
#include "engine_test_support.h"

namespace {

using enginetest::makeKit;

// These are used to show that phase-increment conversion is defined even for non-finite input.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(SineLookup, KeyPhasesOfTheRotatedTable) {
    auto kit = makeKit(0, 48000.0f);
    const SineSegment* sine = kit->sineSegments;
    // Phase 0 must read exactly 0, not merely a value near it.
    EXPECT_EQ(sineLookup(sine, 0u), 0.0f);
    // The table is built by rotation in single precision, within 1e-5 of sin.
    EXPECT_NEAR(sineLookup(sine, 0x40000000u), 1.0f, 1e-5f);
    EXPECT_NEAR(sineLookup(sine, 0x80000000u), 0.0f, 1e-5f);
    EXPECT_NEAR(sineLookup(sine, 0xC0000000u), -1.0f, 1e-5f);
    // The last phase interpolates towards the guard entry 0.
    EXPECT_NEAR(sineLookup(sine, 0xFFFFFFFFu), 0.0f, 1e-5f);
    // The top 10 bits of the phase pick one of 1024 segments, since index << 22 leaves 22 bits of
    // fraction. Entry 1024 is the guard that the last segment reads as its end point.
    EXPECT_EQ(kit->sineTable[1024], 0.0f);
}

// The segments' pre-scaled slopes give the two-point interpolation of the
// table to the bit, at every entry and across the whole fraction.
TEST(SineLookup, SegmentsInterpolateTheTableBitForBit) {
    auto kit = makeKit(0, 48000.0f);
    const float* table = kit->sineTable;
    // The fixed fractions cover the edges, a third, a half and two thirds, and the top of the 22
    // bits. The remaining trials take 22 random bits from an LCG with noise >> 10.
    const uint32_t fractions[] = {0u, 1u, 2u, 3u, 0x155555u, 0x200000u, 0x2AAAABu, 0x3FFFFEu, 0x3FFFFFu};
    uint32_t noise = 0x2545F491u;
    int mismatches = 0;
    for (uint32_t index = 0; index < static_cast<uint32_t>(SineSegmentCount); ++index) {
        for (int trial = 0; trial < 64; ++trial) {
            noise = noise * 1664525u + 1013904223u;
            const uint32_t fraction = trial < 9 ? fractions[trial] : noise >> 10;
            const uint32_t phase = (index << 22) | fraction;
            const float a = table[index];
            const float b = table[index + 1];
            // The fraction goes through int32 to float before scaling by 2^-22. memcmp then
            // requires identical bits, so even a signed-zero difference counts as a mismatch.
            const float expected = a + static_cast<float>(static_cast<int32_t>(fraction)) * 0x1p-22f * (b - a);
            const float got = sineLookup(kit->sineSegments, phase);
            mismatches += std::memcmp(&expected, &got, sizeof got) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SineLookup, FollowsTheSineEverywhere) {
    auto kit = makeKit(0, 48000.0f);
    double worst = 0.0;
    for (uint32_t k = 0; k < 4096; ++k) {
        // The 4096 phases are spaced 2^20 apart and offset by 12345, so they fall inside segments,
        // not on table entries. The comparison is made against a double-precision sine.
        uint32_t phase = k * 1048576u + 12345u;
        double exact = std::sin(6.283185307179586 * static_cast<double>(phase) / 4294967296.0);
        worst = std::fmax(worst, std::fabs(sineLookup(kit->sineSegments, phase) - exact));
    }
    EXPECT_LT(worst, 3e-5);
    // The cosine is a quarter turn ahead, with wrap-around.
    EXPECT_NEAR(sineLookup(kit->sineSegments, 0u + 0x40000000u), 1.0f, 1e-5f);
    // 0xC0000000 + 0x40000000 wraps to 0, so this reads phase 0.
    EXPECT_NEAR(sineLookup(kit->sineSegments, 0xC0000000u + 0x40000000u), 0.0f, 1e-5f);
}

TEST(Saturate, EdgeValues) {
    struct Case {
        float in;
        float out;
    };
    // Inputs at or beyond ±3 clamp to ±1, including huge values.
    const Case cases[] = {{3.0f, 1.0f}, {-3.0f, -1.0f}, {3.5f, 1.0f}, {1e30f, 1.0f}, {-7.0f, -1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(saturate(c.in), c.out) << c.in;
    }
    // At 0.5 the curve gives 0.5 × 27.25 / 29.25 ≈ 0.4658. The function is odd, as the next check
    // shows.
    EXPECT_NEAR(saturate(0.5f), 0.5f * 27.25f / 29.25f, 1e-6f);
    EXPECT_NEAR(saturate(0.5f), 0.4658f, 1e-4f);
    EXPECT_EQ(saturate(-0.5f), -saturate(0.5f));
    // Continuous at the knee and slope 1 at 0.
    EXPECT_NEAR(saturate(2.9999f), 1.0f, 1e-6f);
    EXPECT_NEAR(saturate(1e-3f) / 1e-3f, 1.0f, 1e-5f);
}

TEST(DecayCoefficient, ShortestTimeAtTheLowestRateStaysPositive) {
    float k = decayCoefficient(0.0004f, 8000.0f);
    // At 8 kHz, 0.4 ms is 3.2 samples. The expected coefficient, 1 − 4.60517 / 5.502585, is about
    // 0.163, so even this shortest time stays positive.
    EXPECT_NEAR(k, 1.0f - 4.60517f / 5.502585f, 1e-6f);
    EXPECT_GT(k, 0.16f);
    EXPECT_LT(k, 0.17f);
    // A longer time or a higher rate both mean more samples per decay, so the coefficient rises
    // toward 1.
    EXPECT_GT(decayCoefficient(0.001f, 8000.0f), k);
    EXPECT_GT(decayCoefficient(0.0004f, 48000.0f), k);
}

TEST(DecayCoefficient, FallsFortyDecibelsInItsTime) {
    const float rate = 48000.0f;
    // 0.25 s at 48 kHz is 12000 samples. Multiplying by the coefficient that many times should
    // leave about 0.01, which is −40 dB.
    float k = decayCoefficient(0.25f, rate);
    float level = 1.0f;
    for (int i = 0; i < 12000; ++i) {
        level *= k;
    }
    EXPECT_NEAR(20.0 * std::log10(level), -40.0, 0.5);
}

TEST(OnePoleCoefficient, CapsAtTheNormalisedCorner) {
    const float invRate = 1.0f / 48000.0f;
    // The corner is capped at 0.44 of the rate, about 0.868. Any higher frequency, even 1e9 Hz,
    // returns the same value, and 0 Hz returns 0.
    float capped = onePoleCoefficient(0.44f * 48000.0f, invRate);
    EXPECT_NEAR(capped, 0.868f, 0.001f);
    EXPECT_EQ(onePoleCoefficient(30000.0f, invRate), capped);
    EXPECT_EQ(onePoleCoefficient(1e9f, invRate), capped);
    EXPECT_LT(capped, 1.0f);
    EXPECT_LT(onePoleCoefficient(100.0f, invRate), onePoleCoefficient(1000.0f, invRate));
    EXPECT_EQ(onePoleCoefficient(0.0f, invRate), 0.0f);
}

TEST(FastExp, ExactAtZeroAndCloseOverTheTuneRange) {
    // It is exact at 0, within 0.05 % at ±ln 2, and within 0.15 % of std::exp across ±0.7.
    EXPECT_EQ(fastExp(0.0f), 1.0f);
    EXPECT_NEAR(fastExp(0.6931472f), 2.0f, 2.0f * 0.0005f);
    EXPECT_NEAR(fastExp(-0.6931472f), 0.5f, 0.5f * 0.0005f);
    for (float x = -0.7f; x <= 0.7f; x += 0.05f) {
        EXPECT_NEAR(fastExp(x) / std::exp(x), 1.0, 0.0015) << x;
    }
}

TEST(NoiseNext, XorshiftStepsAndSamples) {
    uint32_t state = 1u;
    // 1 ^ 1<<13 = 0x2001; ^ >>17 leaves it; ^ <<5 gives 0x42021.
    EXPECT_EQ(noiseNext(&state), 0x42021u);
    EXPECT_EQ(state, 0x42021u);
    // The mapping is consistent with scaling the top 24 bits: 0 gives −1, the midpoint 0, and all
    // ones 1 − 2^−23. Output stays in [−1, 1).
    EXPECT_EQ(noiseBipolar(0xFFFFFFFFu), 1.0f - 0x1p-23f);
    EXPECT_EQ(noiseBipolar(0u), -1.0f);
    EXPECT_EQ(noiseBipolar(0x80000000u), 0.0f);

    // Never 0 from a non-zero state, always within [-1, 1), roughly centred.
    uint32_t x = 0x9E3779B9u;
    double sum = 0.0;
    for (int i = 0; i < 100000; ++i) {
        uint32_t next = noiseNext(&x);
        ASSERT_NE(next, 0u);
        float s = noiseBipolar(next);
        ASSERT_GE(s, -1.0f);
        ASSERT_LT(s, 1.0f);
        sum += s;
    }
    EXPECT_NEAR(sum / 100000.0, 0.0, 0.01);
}

TEST(PhaseIncrement, ConversionIsTotal) {
    // At 48 kHz one Hz is 2^32 / 48000 of a turn per sample.
    const float phasePerHz = 4294967296.0f / 48000.0f;
    struct Case {
        float hz;
        uint32_t step;
    };
    // NaN of either sign, negative values and −∞ give 0. +∞ and anything at or above a full turn
    // per sample saturate to 0xFFFFFFFF instead of overflowing.
    const Case cases[] = {
        {Nan, 0u},  {-Nan, 0u},         {-100.0f, 0u},           {-Inf, 0u},
        {0.0f, 0u}, {Inf, 0xFFFFFFFFu}, {48000.0f, 0xFFFFFFFFu}, {1e12f, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phaseIncrement(c.hz, phasePerHz), c.step) << c.hz;
    }
}

TEST(PhaseIncrement, InBandProductsTruncateExactly) {
    const float rates[] = {8000.0f, 44100.0f, 48000.0f, 192000.0f};
    for (float rate : rates) {
        // For in-band frequencies the result must equal the float product truncated, with the
        // double cast used only to make the truncation exact.
        const float phasePerHz = (1.0f / rate) * 4294967296.0f;
        const float frequencies[] = {0.001f, 1.0f, 49.0f, 440.0f, 1000.5f, 0.25f * rate, 0.438f * rate};
        for (float hz : frequencies) {
            float product = hz * phasePerHz;
            uint32_t expected = static_cast<uint32_t>(static_cast<double>(product));
            EXPECT_EQ(phaseIncrement(hz, phasePerHz), expected) << rate << " " << hz;
        }
        // 1 kHz turns the phase once per millisecond.
        uint32_t step = phaseIncrement(1000.0f, phasePerHz);
        // Multiplying the step back by the rate over 2^32 recovers 1 kHz within 0.01 Hz.
        EXPECT_NEAR(static_cast<double>(step) * rate / 4294967296.0, 1000.0, 0.01);
    }
}

TEST(PhasorResonator, RingsAtItsFrequencyAndDecays) {
    auto kit = makeKit(0, 48000.0f);
    // The resonator is tuned to 1 kHz with a 0.1 s decay, struck once with 1, then fed zeros for
    // the rest of 0.1 s.
    PhasorResonator mode = {0.0f, 0.0f, 0.0f, 0.0f};
    phasorResonatorTune(&mode, kit->sineSegments, 1000.0f, kit->phasePerHz, 0.1f, kit->rate);
    phasorResonatorStep(&mode, 1.0f);
    int crossings = 0;
    float previous = mode.im;
    float early = 0.0f;
    float late = 0.0f;
    for (int i = 1; i < 4800; ++i) {
        phasorResonatorStep(&mode, 0.0f);
        if ((previous < 0.0f) != (mode.im < 0.0f)) {
            ++crossings;
        }
        previous = mode.im;
        if (i < 480) {
            early = std::fmax(early, std::fabs(mode.im));
        }
        if (i >= 4320) {
            late = std::fmax(late, std::fabs(mode.im));
        }
    }
    // 1 kHz over 0.1 s: about 200 zero crossings; 40 dB down after 0.1 s.
    EXPECT_NEAR(crossings, 200, 2);
    // The level in the last 480 samples is compared with the first 480.
    EXPECT_NEAR(20.0 * std::log10(late / early), -36.0, 4.0);
}

TEST(PhasorResonator, StepUsesTheOldState) {
    float re = 1.0f;
    float im = 0.5f;
    // If im were computed first and fed into re, re would come out as 0.75 − 0.8 × 1.3 = −0.29,
    // not 0.35.
    phasorResonatorStep(0.6f, 0.8f, &re, &im, 0.25f);
    // r = 1.25: re = 0.6 * 1.25 - 0.8 * 0.5; im = 0.8 * 1.25 + 0.6 * 0.5.
    EXPECT_FLOAT_EQ(re, 0.35f);
    EXPECT_FLOAT_EQ(im, 1.3f);
}

}  // namespace

// The floors' two orders: decayThenFlush tests the product, flushThenDecay
// the old level, so a level just above the floor is kept by one and cut by
// the other only a sample later.
TEST(EnvelopeFloors, EachOrderTestsItsOwnValue) {
    const float floor = EnvelopeFloor16;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A level exactly at the floor is kept, and anything below it, including negatives, becomes 0.
    EXPECT_EQ(flushBelow(floor, floor), floor);
    EXPECT_EQ(flushBelow(0.99f * floor, floor), 0.0f);
    EXPECT_EQ(flushBelow(-1.0f, floor), 0.0f);

    // 1.5 × floor halves to 0.75 × floor, which is under the floor, so it is cut. 2 × floor halves
    // to exactly the floor, which is kept.
    EXPECT_EQ(decayThenFlush(1.5f * floor, 0.5f, floor), 0.0f);
    EXPECT_EQ(decayThenFlush(2.0f * floor, 0.5f, floor), floor);
    EXPECT_EQ(decayThenFlush(0.25f, 0.5f, floor), 0.125f);

    // Here the old level is tested, so 1.5 × floor survives and decays to 0.75 × floor, to be cut
    // a sample later. A NaN level is cut to 0 in this order.
    EXPECT_EQ(flushThenDecay(1.5f * floor, 0.5f, floor), 1.5f * floor * 0.5f);
    EXPECT_EQ(flushThenDecay(floor, 0.5f, floor), 0.0f);
    EXPECT_EQ(flushThenDecay(nan, 0.5f, floor), 0.0f);
    EXPECT_EQ(flushThenDecay(0.25f, 0.5f, floor), 0.125f);
}

// The two-sided flush of signed states keeps NaN and everything at or
// beyond the floor on either side.
TEST(EnvelopeFloors, SignedStatesFlushOnBothSides) {
    const float floor = StateFloor21;
    // Only magnitudes below the floor are zeroed. NaN fails every comparison, so it passes through
    // unchanged.
    EXPECT_EQ(flushTiny(0.5f * floor, floor), 0.0f);
    EXPECT_EQ(flushTiny(-0.5f * floor, floor), 0.0f);
    EXPECT_EQ(flushTiny(floor, floor), floor);
    EXPECT_EQ(flushTiny(-floor, floor), -floor);
    EXPECT_TRUE(std::isnan(flushTiny(std::numeric_limits<float>::quiet_NaN(), floor)));
}

// The three saws run from -1 to 1 over a turn, are corrected only within
// one step of the wrap, and meet the jump halfway at the wrap itself.
TEST(PolyBlepSaw, EverySawIsCorrectedOnlyNearTheWrap) {
    // With a step of 2^24 there are 256 steps per turn. Sampling the middle of each step puts only
    // k = 0 and k = 255 within one step of the wrap.
    const uint32_t step = 1u << 24;  // 1/256 turn
    const float dt = static_cast<float>(step) / PhaseTurn;
    const float invDt = 1.0f / dt;
    EXPECT_EQ(polyBlepSaw24(0u, dt, invDt), 0.0f);
    EXPECT_EQ(polyBlepSaw32(0u, step), 0.0f);
    EXPECT_EQ(polyBlepSaw(0u, step), 0.0f);
    for (uint32_t k = 0; k < 256; ++k) {
        const uint32_t phase = k * step + step / 2;
        const float saw24 = polyBlepSaw24(phase, dt, invDt);
        const float saw32 = polyBlepSaw32(phase, step);
        const float saw = polyBlepSaw(phase, step);
        // The 24-bit ramp uses phase >> 8, while the 32-bit saw ramps over the full phase scaled
        // by 2^−31.
        const float ramp24 = 2.0f * (static_cast<float>(phase >> 8) * 0x1p-24f) - 1.0f;
        EXPECT_LE(std::fabs(saw24), 1.0f) << k;
        EXPECT_LE(std::fabs(saw32), 1.0f) << k;
        EXPECT_LE(std::fabs(saw), 1.0f) << k;
        // Away from the wrap, each saw must equal its plain ramp to the bit. Next to the wrap,
        // each must differ from the ramp, proving that the correction is applied there.
        if (k > 0 && k < 255) {
            EXPECT_EQ(saw24, ramp24) << k;
            EXPECT_EQ(saw32, static_cast<float>(phase) * 0x1p-31f - 1.0f) << k;
            EXPECT_EQ(saw, ramp24) << k;
        } else {
            EXPECT_NE(saw24, ramp24) << k;
            EXPECT_NE(saw32, static_cast<float>(phase) * 0x1p-31f - 1.0f) << k;
            EXPECT_NE(saw, ramp24) << k;
        }
    }
}
