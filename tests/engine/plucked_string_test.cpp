// The plucked string of faction-13 layered voices: line sizing over rates
// and frequencies, the pluck's noise draws, the decimated interpolation and
// a voice whose string was never set up.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/dsp.h"
#include "engine/models/faction_mix.h"
#include "engine/models/plucked_string.h"
#include "layer_test_support.h"

namespace {

using enginetest::makeKit;
using layertest::layerVoice;

// r2 such that the percussion pad's string (3.76 r2) sits at pitchFactor Hz.
KitDesignParamsRow stringParams() {
    KitDesignParamsRow row;
    std::memset(&row, 0, sizeof row);
    row.r[2] = 1.0f / 3.76f;
    row.r[12] = 0.5f;
    row.r[14] = 0.3f;
    return row;
}

struct SizingCase {
    float rate;
    float hz;
    int32_t decimation;
    int32_t length;
};

TEST(PluckedString, LineSizeFollowsRateAndFrequency) {
    const SizingCase cases[] = {
        {48000.0f, 24.0f, 23, 87},   // period 2000: 23 samples per step, 86.96 steps
        {48000.0f, 10.0f, 23, 87},   // below 24 Hz the string stays at 24 Hz
        {192000.0f, 24.0f, 89, 90},  // period 8000: 8000 / 89 = 89.9
        {44100.0f, 441.0f, 2, 50},   // period 100
        {48000.0f, 4000.0f, 1, 12},  // period 12: no decimation
        {48000.0f, 9600.0f, 1, 5},   // rate / 5 exactly
        {48000.0f, 20000.0f, 1, 5},  // above rate / 5: still 5 samples
        {8000.0f, 3000.0f, 1, 5},
    };
    const KitDesignParamsRow params = stringParams();
    for (const SizingCase& c : cases) {
        auto kit = makeKit(160, c.rate);
        Voice* voice = layerVoice(kit.get(), 10, PercussionKind, 13);
        setupPluckedString(kit.get(), voice, &params, c.hz);
        const PluckedStringRegion& s = voice->pluckedString;
        EXPECT_EQ(s.stringDecimation, c.decimation) << c.rate << " Hz rate, " << c.hz << " Hz";
        EXPECT_EQ(s.stringLength, c.length) << c.rate << " Hz rate, " << c.hz << " Hz";
        EXPECT_EQ(s.stringStep, 1.0f / static_cast<float>(c.decimation));
        EXPECT_FLOAT_EQ(s.stringFeedback, 0.06f * 0.5f + 0.925f + 0.006f * voice->metalAmount);
        EXPECT_EQ(s.stringDrive, 0.0012f);
        EXPECT_EQ(s.stringIndex, 0);
        EXPECT_EQ(s.stringCount, 0);
    }
}

TEST(PluckedString, PluckDrawsOneNoiseSamplePerElement) {
    auto kit = makeKit(160, 48000.0f);
    const KitDesignParamsRow params = stringParams();
    Voice* voice = layerVoice(kit.get(), 10, PercussionKind, 13);
    uint32_t state = voice->noiseState;
    setupPluckedString(kit.get(), voice, &params, 24.0f);
    const PluckedStringRegion& s = voice->pluckedString;
    ASSERT_EQ(s.stringLength, 87);
    const float peak = 0.17f * (1.0f - 0.3f) + 0.19f;
    for (int32_t j = 0; j < s.stringLength; ++j) {
        const float n = noiseBipolar(noiseNext(&state));
        const float p = static_cast<float>(j) / 87.0f;
        const float tri = p < peak ? p / peak : (1.0f - p) / (1.0f - peak);
        EXPECT_EQ(s.stringLine[j], 0.83f * (2.0f * tri - 1.0f) + (0.25f * voice->snapAmount + 0.07f) * n) << j;
    }
    EXPECT_EQ(voice->noiseState, state) << "the voice keeps the state after the last draw";
    EXPECT_EQ(s.stringLine[87], 0.0f) << "nothing is written past the line";
}

// Each pad's base frequency: the hat pads, a tom of the design's tunings,
// the rim and the percussion pad.
TEST(PluckedString, BaseFrequencyFollowsThePad) {
    auto kit = makeKit(160, 48000.0f);
    const KitDesignParamsRow& params = KitDesignParams[160];
    const float* r = params.r;
    struct PadCase {
        int pad;
        int voiceKind;
        float hz;
    } cases[] = {
        {11, HatKind, 780.0f * (1.0f + 0.34f * r[10])},
        {12, HatKind, 425.0f * (1.0f + 0.34f * r[10])},
        {5, TomKind, 1.501f * KitDesignTunings[160].tomHz[1]},
        {6, TomKind, 1.501f * KitDesignTunings[160].tomHz[3]},
        {7, RimKind, 2.25f * r[2]},
        {10, PercussionKind, 3.76f * r[2]},
    };
    for (const PadCase& c : cases) {
        Voice* voice = layerVoice(kit.get(), c.pad, c.voiceKind, 13);
        setupPluckedString(kit.get(), voice, &params, 1.0f);
        const float period = 48000.0f / maxf(c.hz, 24.0f);
        const int32_t decimation = static_cast<int32_t>(period / 90.0f) + 1;
        EXPECT_EQ(voice->pluckedString.stringDecimation, decimation) << "pad " << c.pad;
        int32_t length = static_cast<int32_t>(period / static_cast<float>(decimation) + 0.25f);
        length = length < 5 ? 5 : (length > 96 ? 96 : length);
        EXPECT_EQ(voice->pluckedString.stringLength, length) << "pad " << c.pad;
    }
}

// Without decimation the string's output is the line sample read in that
// sample; with decimation D it walks in D equal steps from the previous
// decimated sample to the one just read.
TEST(PluckedString, OutputInterpolatesBetweenDecimatedSamples) {
    for (int32_t decimation : {1, 4}) {
        auto kit = makeKit(160, 48000.0f);
        Voice* voice = layerVoice(kit.get(), 10, PercussionKind, 13);
        PluckedStringRegion& s = voice->pluckedString;
        s.stringLength = 6;
        s.stringDecimation = decimation;
        s.stringStep = 1.0f / static_cast<float>(decimation);
        s.stringFeedback = 0.9f;
        s.stringDrive = 0.0f;
        for (int j = 0; j < 6; ++j) {
            s.stringLine[j] = 0.1f * static_cast<float>(j + 1);
        }
        float from = 0.0f;
        for (int32_t step = 0; step < 12; ++step) {
            const int32_t index = step % 6;
            const float read = step < 6 ? 0.1f * static_cast<float>(index + 1) : s.stringLine[index];
            for (int32_t m = 0; m < decimation; ++m) {
                const float out = advancePluckedString(voice, 0.0f, 1.0f);
                const float expected = from + (read - from) * (static_cast<float>(m + 1) / decimation);
                EXPECT_NEAR(out, expected, 1e-6f) << "decimation " << decimation << " step " << step;
                EXPECT_EQ(s.stringOut, out);
            }
            from = read;
        }
        EXPECT_EQ(s.stringIndex, 0);
        EXPECT_EQ(s.stringCount, 0);
    }
}

// The averaging feedback: each decimated step writes feedback times the
// mean of the sample read and the one before it, plus the filtered noise
// under envelope level 1.
TEST(PluckedString, FeedbackAveragesSuccessiveSamples) {
    auto kit = makeKit(160, 48000.0f);
    Voice* voice = layerVoice(kit.get(), 10, PercussionKind, 13);
    PluckedStringRegion& s = voice->pluckedString;
    s.stringLength = 5;
    s.stringDecimation = 1;
    s.stringStep = 1.0f;
    s.stringFeedback = 0.5f;
    s.stringDrive = 0.25f;
    s.stringLine[0] = 1.0f;
    s.stringLine[1] = 0.5f;
    advancePluckedString(voice, 0.2f, 1.0f);
    EXPECT_FLOAT_EQ(s.stringLine[0], 0.5f * (1.0f + 0.0f) * 0.5f + (0.2f - 0.3f * 1.0f) * 0.25f * 1.0f);
    advancePluckedString(voice, 0.2f, 0.5f);
    EXPECT_FLOAT_EQ(s.stringLine[1], 0.5f * (0.5f + 1.0f) * 0.5f + (0.2f - 0.3f * 0.5f) * 0.25f * 0.5f);
    EXPECT_EQ(s.stringPrev, 0.5f);
}

// A faction-13 voice whose string was never set up (length and decimation
// 0) must not walk out of its line.
TEST(PluckedString, UnsetStringStaysInsideItsLine) {
    auto kit = makeKit(160, 48000.0f);
    Voice* voice = layerVoice(kit.get(), 10, PercussionKind, 13);
    const BankFrame frame = layertest::movingFrame(kit.get(), 3);
    for (int i = 0; i < 500; ++i) {
        factionMixDefault(voice, frame);
        ASSERT_EQ(voice->pluckedString.stringIndex, 0);
        ASSERT_EQ(voice->pluckedString.stringCount, 0);
    }
}

}  // namespace
