// The content measurement on signals whose figures are known: the loudness
// meter against the checks of its standard, the envelope's cliff and T60,
// the low share and the near-twin comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/levels/content_measure.h"

namespace {

using namespace ktlevels;

constexpr double Rate = 48000.0;
constexpr double Pi = 3.14159265358979323846;

std::vector<float> sine(double hz, double amplitude, double seconds, double rate = Rate) {
    std::vector<float> x(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * Pi * hz * static_cast<double>(i) / rate));
    }
    return x;
}

// Deterministic white noise in -1..1.
std::vector<float> noise(std::size_t frames, std::uint32_t seed) {
    std::vector<float> x(frames);
    for (float& v : x) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        v = static_cast<float>(seed) / 2147483648.0f - 1.0f;
    }
    return x;
}

// x faded by an exponential falling dbPerSecond.
std::vector<float> decaying(std::vector<float> x, double dbPerSecond) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] *= static_cast<float>(std::pow(10.0, -dbPerSecond * static_cast<double>(i) / Rate / 20.0));
    }
    return x;
}

TEST(ContentMeasure, LoudnessMeetsTheStandardsSineChecks) {
    struct Case {
        const char* what;
        double hz, amplitude, rate;
        bool bothChannels;
        double lufs;
    } cases[] = {
        // A full-scale 997 Hz sine in one channel reads -3.01 LUFS.
        {"0 dBFS, one channel, 48 kHz", 997.0, 1.0, 48000.0, false, -3.01},
        // The K-weighting is 0 dB at 997 Hz after the -0.691 offset, so a
        // -20 dBFS sine in both channels reads -20 LUFS, at any rate.
        {"-20 dBFS, stereo, 48 kHz", 997.0, 0.1, 48000.0, true, -20.0},
        {"-20 dBFS, stereo, 44.1 kHz", 997.0, 0.1, 44100.0, true, -20.0},
        {"-20 dBFS, stereo, 96 kHz", 997.0, 0.1, 96000.0, true, -20.0},
        {"-20 dBFS, stereo, 1 kHz", 1000.0, 0.1, 48000.0, true, -20.0},
    };
    for (const Case& c : cases) {
        const std::vector<float> tone = sine(c.hz, c.amplitude, 5.0, c.rate);
        const std::vector<float> silence(tone.size(), 0.0f);
        const double lufs =
            integratedLoudness(tone.data(), c.bothChannels ? tone.data() : silence.data(), tone.size(), c.rate);
        EXPECT_NEAR(lufs, c.lufs, 0.02) << c.what;
    }
}

TEST(ContentMeasure, LoudnessWeightsAndGates) {
    // The K-weighting lifts the highs by about 4 dB (less the 0.691 offset)
    // and cuts the lowest lows.
    const std::vector<float> high = sine(8000.0, 0.1, 3.0);
    const std::vector<float> low = sine(25.0, 0.1, 3.0);
    EXPECT_NEAR(integratedLoudness(high.data(), high.data(), high.size(), Rate), -16.7, 0.2);
    EXPECT_LT(integratedLoudness(low.data(), low.data(), low.size(), Rate), -25.0);

    // One loud second and three quiet ones 30 dB down: the relative gate
    // drops the quiet blocks, so the whole reads close to the loud second.
    std::vector<float> x = sine(997.0, 0.1, 4.0);
    for (std::size_t i = static_cast<std::size_t>(Rate); i < x.size(); ++i) x[i] *= 0.0316228f;
    const double lufs = integratedLoudness(x.data(), x.data(), x.size(), Rate);
    EXPECT_GT(lufs, -21.5);
    EXPECT_LT(lufs, -20.0);

    // Silence, or less than one block, reads as silent.
    const std::vector<float> quiet(static_cast<std::size_t>(Rate), 0.0f);
    EXPECT_EQ(integratedLoudness(quiet.data(), quiet.data(), quiet.size(), Rate), SilentLufs);
    EXPECT_EQ(integratedLoudness(x.data(), x.data(), 1000, Rate), SilentLufs);
}

TEST(ContentMeasure, EnvelopeFindsCliffsAndT60) {
    // 60 dB per second: T60 of one second, no cliff.
    const std::vector<float> smooth = decaying(noise(static_cast<std::size_t>(3 * Rate), 7u), 60.0);
    const Envelope a = envelopeOf(smooth.data(), smooth.size(), Rate);
    EXPECT_NEAR(t60Seconds(a), 1.0, 0.05);
    EXPECT_FALSE(findCliff(a).found);

    // The same sound held and cut at 0.3 s: a cliff there, a short T60.
    std::vector<float> cut = smooth;
    for (std::size_t i = static_cast<std::size_t>(0.3 * Rate); i < cut.size(); ++i) cut[i] = 0.0f;
    const Envelope b = envelopeOf(cut.data(), cut.size(), Rate);
    const Cliff cliff = findCliff(b);
    ASSERT_TRUE(cliff.found);
    EXPECT_NEAR(cliff.seconds, 0.3, 0.07);
    EXPECT_GT(cliff.dropDb, 40.0);
    EXPECT_NEAR(t60Seconds(b), 0.3, 0.015);

    // Cut once it is below -30 dB re its peak: no cliff, as defined.
    std::vector<float> late = smooth;
    for (std::size_t i = static_cast<std::size_t>(0.6 * Rate); i < late.size(); ++i) late[i] = 0.0f;
    EXPECT_FALSE(findCliff(envelopeOf(late.data(), late.size(), Rate)).found);

    // A fall of 50 dB over 100 ms is steep but no cliff; over 40 ms it is.
    for (double fallSeconds : {0.1, 0.04}) {
        std::vector<float> x = noise(static_cast<std::size_t>(Rate), 3u);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = static_cast<double>(i) / Rate - 0.2;
            const double db = t <= 0.0 ? 0.0 : std::max(-50.0 * t / fallSeconds, -120.0);
            x[i] *= static_cast<float>(std::pow(10.0, db / 20.0));
        }
        EXPECT_EQ(findCliff(envelopeOf(x.data(), x.size(), Rate)).found, fallSeconds < 0.06) << fallSeconds;
    }
}

TEST(ContentMeasure, LowShareSplitsAt200Hz) {
    const std::vector<float> low = sine(100.0, 0.5, 1.5);
    const std::vector<float> high = sine(1000.0, 0.5, 1.5);
    std::vector<float> both(low.size());
    for (std::size_t i = 0; i < both.size(); ++i) both[i] = low[i] + high[i];
    EXPECT_GT(lowShare(low.data(), low.size(), Rate), 0.99);
    EXPECT_LT(lowShare(high.data(), high.size(), Rate), 0.01);
    EXPECT_NEAR(lowShare(both.data(), both.size(), Rate), 0.5, 0.01);
    // Only the first second counts.
    std::vector<float> late = high;
    late.insert(late.end(), low.begin(), low.end());
    EXPECT_LT(lowShare(late.data(), late.size(), Rate), 0.01);

    const std::vector<float> mid = sine(700.0, 0.5, 1.0);
    std::vector<float> pair(mid.size());
    for (std::size_t i = 0; i < pair.size(); ++i) pair[i] = low[i] + mid[i];
    const BandShares bands = octaveBandShares(pair.data(), pair.size(), Rate);
    EXPECT_NEAR(bands.share[0], 0.5, 0.01);  // below 125 Hz
    EXPECT_NEAR(bands.share[3], 0.5, 0.01);  // 500 Hz..1 kHz
}

TEST(ContentMeasure, NearTwinsNeedTheSameWaveAndDecay) {
    const std::vector<float> hit = decaying(noise(static_cast<std::size_t>(Rate), 11u), 40.0);
    // The same hit a millisecond later with a little noise on top.
    std::vector<float> later(48, 0.0f);
    const std::vector<float> dirt = noise(hit.size(), 5u);
    for (std::size_t i = 0; i < hit.size(); ++i) later.push_back(hit[i] + 0.05f * dirt[i]);
    later.resize(hit.size());
    // Another noise with the same spectrum and decay.
    const std::vector<float> other = decaying(noise(static_cast<std::size_t>(Rate), 99u), 40.0);

    const TwinWindow a = twinWindowOf(hit.data(), hit.size(), Rate);
    const TwinWindow b = twinWindowOf(later.data(), later.size(), Rate);
    const TwinWindow c = twinWindowOf(other.data(), other.size(), Rate);
    EXPECT_NEAR(twinCorrelation(a, a, Rate), 1.0, 1e-5);
    EXPECT_GT(twinCorrelation(a, b, Rate), TwinCorrelation);
    EXPECT_TRUE(twinCandidates(a, b));
    EXPECT_LT(twinCorrelation(a, c, Rate), 0.2);
    EXPECT_TRUE(twinCandidates(a, c));  // the cheap features cannot tell them apart; the correlation does

    // A kick-like sine and the noise: far apart in their bands.
    const std::vector<float> tone = decaying(sine(60.0, 0.5, 1.0), 40.0);
    const TwinWindow d = twinWindowOf(tone.data(), tone.size(), Rate);
    EXPECT_FALSE(twinCandidates(a, d));

    EXPECT_TRUE(sameDecay(1.0, 0.85));
    EXPECT_FALSE(sameDecay(1.0, 0.75));
    EXPECT_TRUE(sameDecay(0.05, 0.075));
    EXPECT_FALSE(sameDecay(0.05, 0.085));
}

}  // namespace
