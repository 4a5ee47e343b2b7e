// The sampled strokes as heard: the clip bank decoded by the engine's own
// decoder, every stroke pad of the special designs measured for the sound
// its pad stands for, sweeps over rates, velocities and macro extremes, and
// a checksum that every architecture must reproduce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"
#include "sampled_stroke_test_support.h"

namespace {

using enginetest::makeKit;
using stroketest::Defaults;
using stroketest::Extremes;
using stroketest::Macros;
using stroketest::setMacros;
using stroketest::StrokePads;
using stroketest::strokeVoiceOf;

// Each clip is decoded from its directory entry by hand: the layer starts at the clip's byte
// offset, is given the clip's sample count, and starts from the first IMA step index. Every
// decoded sample goes into x.
TEST(SampledStrokeBank, EveryClipStartsOnItsAttackAndFadesToSilence) {
    for (int clip = 0; clip < AdpcmClipCount; ++clip) {
        SCOPED_TRACE(clip);
        AdpcmLayer layer{};
        layer.data = AdpcmSamples + AdpcmDirectory[clip].byteOffset;
        layer.nibbleCount = AdpcmDirectory[clip].sampleCount;
        layer.stepIndex = ImaFirstStepIndex;
        std::vector<float> x;
        for (uint32_t k = 0; k < layer.nibbleCount; ++k) x.push_back(adpcmDecodeNext(&layer));
        // One more decode after the last counted nibble must give exactly 0, so a layer read past
        // its count goes silent instead of reading the next clip's bytes.
        EXPECT_EQ(adpcmDecodeNext(&layer), 0.0f);
        const float peak = enginetest::peak(x);
        // The peak must sit between 0.5 and 0.95, loud enough to be used but with headroom below
        // full scale.
        EXPECT_GT(peak, 0.5f);
        EXPECT_LT(peak, 0.95f);
        // The loudest part comes within the first 12 ms.
        const size_t attack = size_t(0.012 * AdpcmDirectory[clip].clipRate);
        EXPECT_GT(enginetest::peak(x, 0, attack), 0.6f * peak);
        // The first sample must be near zero so the clip does not start with a click.
        EXPECT_LT(std::fabs(x[0]), 0.05f);
        // The last hundredth is near silence and the last sample is 0.
        EXPECT_LT(enginetest::peak(x, x.size() - x.size() / 100), 0.01f * peak);
        EXPECT_LT(std::fabs(x.back()), 2e-4f);
        // The mean is summed in double. Its size must stay under 2 % of the peak, which bounds any
        // DC offset in the clip.
        double mean = 0.0;
        for (float v : x) mean += v;
        EXPECT_LT(std::fabs(mean / double(x.size())), 0.02 * peak);
    }
}

// Holds the figures one stroke render is judged by. peak is the largest absolute sample.
struct Measure {
    double centroid;  // Hz, energy-weighted over the whole voice
    double t90;       // seconds until 90 % of the energy
    double share;     // share of the energy in the band asked for
    float peak;
};

// Measures a render. The input is zero-padded to a power of two and transformed. Bin 0 (DC) and
// the bins from n/2 up are left out of all three energy sums, so centroid and share cover only
// positive frequencies below Nyquist.
Measure measure(const std::vector<float>& x, double rate, double bandLo, double bandHi) {
    size_t n = 1;
    while (n < x.size()) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    enginetest::fft(a);
    double total = 0.0, weighted = 0.0, band = 0.0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double e = std::norm(a[k]);
        // Bin k stands for k·rate/n Hz. At 44100 Hz with n = 4096, bin 1 is about 10.8 Hz.
        const double hz = double(k) * rate / double(n);
        total += e;
        weighted += e * hz;
        if (hz >= bandLo && hz < bandHi) band += e;
    }
    Measure m{};
    // An all-zero input gives total = 0, so centroid and share come out NaN and fail every
    // comparison made on them.
    m.centroid = weighted / total;
    m.share = band / total;
    // t90 is the time of the first sample at which the running energy reaches 90 % of the whole.
    // An empty input leaves it at its zero start value.
    double sum = 0.0, all = 0.0;
    for (float v : x) all += double(v) * v;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += double(x[i]) * x[i];
        if (sum >= 0.9 * all) {
            m.t90 = double(i) / rate;
            break;
        }
    }
    m.peak = enginetest::peak(x);
    return m;
}

// Builds a fresh kit at the given rate, sets the macros, hits the pad and renders the stroke voice
// to its end. It returns an empty vector when the pad has no stroke voice, which the callers'
// length and peak checks then catch.
std::vector<float> strokeOf(uint32_t design, uint32_t pad, float rate, float velocity, const Macros& macros) {
    auto kit = makeKit(design, rate);
    setMacros(kit.get(), macros);
    kitTriggerPad(kit.get(), pad, velocity);
    Voice* voice = strokeVoiceOf(kit.get(), pad);
    return voice != nullptr ? stroketest::voiceSamples(kit.get(), voice) : std::vector<float>();
}

// The catalogue calls pad 10 a cymbal on these programs (design - 84).
bool padTenIsCymbal(uint32_t design) {
    // The entries are program numbers, that is design minus 84. Design 168 maps to 84 and counts
    // as a cymbal. The subtraction is unsigned, so a design below 84 wraps to a huge value that is
    // never found.
    const uint32_t programs[] = {84, 85, 86, 88, 89, 95, 100, 104, 108, 109, 110, 112, 114, 117, 119};
    return std::find(std::begin(programs), std::end(programs), design - 84) != std::end(programs);
}

TEST(SampledStrokeSound, EveryPadSoundsLikeItsCategory) {
    vqd::ScopedFlushToZero flush;
    const float rate = 44100.0f;
    Macros macros = Defaults;
    macros.drift = 0.0f;
    for (uint32_t design = 168; design <= 203; ++design) {
        // Indexed by pad number and filled only for the pads in StrokePads. The category checks
        // below read pads 1, 2, 3, 4, 7, 10, 11 and 12, so each of these must be a stroke pad.
        Measure m[16];
        for (uint32_t pad : StrokePads) {
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
            const std::vector<float> x = strokeOf(design, pad, rate, 1.0f, macros);
            ASSERT_GT(x.size(), size_t(0.02 * rate));
            // The band whose energy share is measured depends on the pad. Pad 4 (clap) uses
            // 600–4000 Hz, pad 1 (snare body) uses 0–500 Hz, and every other pad uses 4000 Hz up
            // to 22050 Hz, which is Nyquist at this rate.
            m[pad] = measure(x, rate,
                             pad == 4   ? 600.0
                             : pad == 1 ? 0.0
                                        : 4000.0,
                             pad == 4   ? 4000.0
                             : pad == 1 ? 500.0
                                        : 22050.0);
            EXPECT_GT(m[pad].peak, 0.15f);
            EXPECT_LT(m[pad].peak, 1.5f);
            // The hit is at the start: most of the energy early.
            EXPECT_LT(m[pad].t90, 0.4);
            // Records each pad's centroid and t90 in the test output under a key such as d168p1,
            // so the measured sounds can be read without failing.
            RecordProperty(
                "d" + std::to_string(design) + "p" + std::to_string(pad),
                std::to_string(int(m[pad].centroid)) + " Hz " + std::to_string(int(1000 * m[pad].t90)) + " ms");
            // The voice fades out before it ends.
            EXPECT_LT(enginetest::peak(x, x.size() - x.size() / 50), 0.02f * m[pad].peak);
        }
        // Category checks compare pads of one design against each other, so they run only after
        // every pad of that design has been measured.
        SCOPED_TRACE(testing::Message() << "design " << design);
        // Snare: a body below 500 Hz under a broad rattle.
        EXPECT_GT(m[1].share, 0.03);
        EXPECT_GT(m[1].centroid, 1200.0);
        EXPECT_LT(m[1].centroid, 5000.0);
        // Hats: bright; the open one rings longer than the closed one.
        EXPECT_GT(m[2].centroid, 5000.0);
        EXPECT_GT(m[2].share, 0.7);
        EXPECT_LT(m[2].t90, 0.08);
        EXPECT_GT(m[3].centroid, 5000.0);
        // The open hat's time to 90 % energy must exceed the closed hat's by at least 20 %.
        EXPECT_GT(m[3].t90, m[2].t90 * 1.2);
        // Clap: mid-band noise.
        EXPECT_GT(m[4].share, 0.5);
        EXPECT_LT(m[4].centroid, 4500.0);
        // Rim: short.
        EXPECT_LT(m[7].t90, 0.06);
        // Shaker and cymbals: bright; cymbals ring.
        EXPECT_GT(m[11].centroid, 4500.0);
        EXPECT_GT(m[12].centroid, 3500.0);
        EXPECT_GT(m[12].t90, 0.09);
        // The cymbal on pad 12 must also ring at least three times as long as the closed hat.
        EXPECT_GT(m[12].t90, 3.0 * m[2].t90);
        if (padTenIsCymbal(design)) {
            EXPECT_GT(m[10].centroid, 3500.0);
            EXPECT_GT(m[10].t90, 0.09);
        } else {
            // Bells, blocks and tambourines: short.
            EXPECT_LT(m[10].t90, 0.15);
        }
    }
}

// Runs on the first, a middle and the last design of the 168–203 range. A full-velocity hit must
// peak at more than twice a 0.2 hit. Decay at 1 must leave more than 1.5 times the second-half
// energy of decay at 0.
TEST(SampledStrokeSound, VelocityLouderDecayLongerSpaceSends) {
    vqd::ScopedFlushToZero flush;
    const float rate = 44100.0f;
    Macros macros = Defaults;
    macros.drift = 0.0f;
    for (uint32_t design : {168u, 180u, 203u}) {
        for (uint32_t pad : StrokePads) {
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
            const float soft = enginetest::peak(strokeOf(design, pad, rate, 0.2f, macros));
            const float hard = enginetest::peak(strokeOf(design, pad, rate, 1.0f, macros));
            EXPECT_GT(hard, 2.0f * soft);
            Macros shortDecay = macros, longDecay = macros;
            shortDecay.decay = 0.0f;
            longDecay.decay = 1.0f;
            // The second half is taken of each render's own length, so a longer decay also counts
            // through a longer voice.
            auto late = [&](const std::vector<float>& x) {
                double e = 0.0;
                for (size_t i = x.size() / 2; i < x.size(); ++i) e += double(x[i]) * x[i];
                return e;
            };
            EXPECT_GT(late(strokeOf(design, pad, rate, 1.0f, longDecay)),
                      1.5 * late(strokeOf(design, pad, rate, 1.0f, shortDecay)));
        }
    }
}

// Collects results across several sweep calls: the count of renders and the loudest voice sample
// seen in the non-bus runs.
struct SweepResult {
    int renders = 0;
    float loudest = 0.0f;
};

void sweep(const std::vector<float>& rates, const std::vector<float>& velocities, const std::vector<Macros>& sets,
           bool throughBus, SweepResult* result) {
    for (float rate : rates) {
        for (uint32_t design = 168; design <= 203; ++design) {
            for (uint32_t pad : StrokePads) {
                for (float velocity : velocities) {
                    for (const Macros& macros : sets) {
                        SCOPED_TRACE(testing::Message()
                                     << "design " << design << " pad " << pad << " rate " << rate << " v " << velocity);
                        auto kit = makeKit(design, rate);
                        setMacros(kit.get(), macros);
                        kitTriggerPad(kit.get(), pad, velocity);
                        Voice* voice = strokeVoiceOf(kit.get(), pad);
                        // A failed ASSERT returns from sweep itself and drops every remaining
                        // combination. The render count then falls short of the test's expected
                        // total.
                        ASSERT_NE(voice, nullptr);
                        ++result->renders;
                        if (throughBus) {
                            enginetest::Stereo s = enginetest::render(kit.get(), voice->length);
                            const float ceiling = 0.97f * kit->outputTrim;
                            for (size_t i = 0; i < s.left.size(); ++i) {
                                ASSERT_TRUE(std::isfinite(s.left[i]) && std::isfinite(s.right[i])) << i;
                                ASSERT_LT(std::fabs(s.left[i]), ceiling) << i;
                                ASSERT_LT(std::fabs(s.right[i]), ceiling) << i;
                            }
                            // Bus renders skip the voice-level bounds and do not update loudest.
                            continue;
                        }
                        std::vector<float> side;
                        const std::vector<float> x = stroketest::voiceSamples(kit.get(), voice, &side);
                        float loudest = 0.0f;
                        for (size_t i = 0; i < x.size(); ++i) {
                            ASSERT_TRUE(std::isfinite(x[i]) && std::isfinite(side[i])) << i;
                            loudest = std::max(loudest, std::fabs(x[i]));
                            ASSERT_LT(std::fabs(side[i]), 0.5f) << i;
                        }
                        EXPECT_LT(loudest, 3.0f);
                        // The lower bound caps velocity at 1. A 2.5 hit must exceed 0.02 and a
                        // 0.01 hit must exceed 0.0002.
                        EXPECT_GT(loudest, std::min(velocity, 1.0f) * 0.02f);
                        result->loudest = std::max(result->loudest, loudest);
                    }
                }
            }
        }
    }
}

TEST(SampledStrokeSweep, AllDesignsAtTheRateExtremesStayFiniteAndBounded) {
    vqd::ScopedFlushToZero flush;
    SweepResult result;
    sweep({8000.0f}, {1.0f}, {Extremes[0], Extremes[1]}, false, &result);
    sweep({192000.0f}, {1.0f}, {Extremes[2]}, false, &result);
    sweep({8000.0f}, {1.0f}, {Extremes[1]}, true, &result);
    RecordProperty("loudestVoiceSample", std::to_string(result.loudest));
    // 36 designs × 8 pads × 4 macro runs (two extremes at 8 kHz, one at 192 kHz, one through the
    // bus) at one velocity = 1152 renders.
    EXPECT_EQ(result.renders, 36 * 8 * 4);
}

TEST(SampledStrokeSweep, HeavyAllDesignsRatesVelocitiesAndMacros) {
    vqd::ScopedFlushToZero flush;
    SweepResult result;
    const std::vector<float> rates = {8000.0f, 44100.0f, 192000.0f};
    std::vector<Macros> sets(std::begin(Extremes), std::end(Extremes));
    sets.push_back(Defaults);
    sweep(rates, {0.01f, 0.6f, 1.0f, 2.5f}, sets, false, &result);
    sweep(rates, {1.0f}, {Extremes[1]}, true, &result);
    RecordProperty("loudestVoiceSample", std::to_string(result.loudest));
    // Per rate and per design pad there are 4 velocities × 5 macro sets plus 1 bus render, giving
    // 21. Times 3 rates, 36 designs and 8 pads.
    EXPECT_EQ(result.renders, 3 * 36 * 8 * 21);
}

TEST(SampledStrokeCrossArchitecture, VoiceChecksumWithFlushToZero) {
    // Raw stroke samples and sides of a fixed set of hits, hashed: every
    // architecture's build must give these bits.
    vqd::ScopedFlushToZero flush;
    // The hash folds, for each scene and then each pad in order, the voice length, then all
    // samples, then all sides. Reordering scenes, pads or the folds changes the value.
    enginetest::Fnv1a hash;
    struct Scene {
        uint32_t design;
        float rate;
        float velocity;
        Macros macros;
    };
    // Each macro list gives its seven values in the field order of Macros. The scenes cover rates
    // from 8 kHz to 192 kHz and velocities from 0.4 to 1.
    const Scene scenes[] = {
        {168, 44100.0f, 1.0f, Defaults},
        {172, 48000.0f, 0.4f, {0.9f, 0.2f, 0.7f, 0.38f, 0.8f, 0.1f, 0.95f}},
        {180, 8000.0f, 0.7f, {0.1f, 0.9f, 0.1f, 0.38f, 0.2f, 0.9f, 0.0f}},
        {187, 96000.0f, 0.55f, Defaults},
        {196, 22050.0f, 0.9f, {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f}},
        {203, 192000.0f, 1.0f, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Scene& scene : scenes) {
        for (uint32_t pad : StrokePads) {
            auto kit = makeKit(scene.design, scene.rate);
            setMacros(kit.get(), scene.macros);
            kitTriggerPad(kit.get(), pad, scene.velocity);
            Voice* voice = strokeVoiceOf(kit.get(), pad);
            ASSERT_NE(voice, nullptr);
            // Hashing the length first means a change in voice length alters the checksum even
            // when the samples that overlap agree.
            hash.word(static_cast<uint32_t>(voice->length));
            std::vector<float> side;
            for (float s : stroketest::voiceSamples(kit.get(), voice, &side)) hash.real(s);
            for (float s : side) hash.real(s);
        }
    }
    // A fixed value, so any change to the stroke arithmetic, the bank, or the order of
    // floating-point operations on any architecture fails here.
    EXPECT_EQ(hash.value(), 2551796502u);
}

}  // namespace
