// The kick sample bank: embedded as committed, laid out as the kick voice
// reads it, and good kick recordings (pitch, attack, fade, level, velocity).
#include "engine/data/kick_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The bank is read as 44100 Hz 16-bit audio, so 32768 maps a sample to the -1..1 range.
constexpr double kRate = 44100.0;
constexpr double kFullScale = 32768.0;
constexpr double kPi = 3.14159265358979323846;

struct Recording {
    std::vector<double> x;  // in full scale units
    double rootHz;
};

Recording recording(int row) {
    const PcmDirectoryRow& d = PcmDirectory[row];
    Recording r;
    r.rootHz = d.rootHz;
    r.x.resize(d.sampleCount);
    // Samples are copied out of the shared bank starting at the directory row's first sample.
    for (uint32_t i = 0; i < d.sampleCount; ++i) r.x[i] = PcmSamples[d.firstSample + i] / kFullScale;
    return r;
}

std::vector<double> lowPass(const std::vector<double>& x, double hz) {
    // This is a one-pole smoother with k = 1 - exp(-2π hz / rate). At 1000 Hz, k is about 0.133.
    const double k = 1.0 - std::exp(-2.0 * kPi * hz / kRate);
    std::vector<double> y(x.size());
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i) y[i] = s += k * (x[i] - s);
    return y;
}

std::vector<double> highPass(const std::vector<double>& x, double hz) {
    std::vector<double> low = lowPass(x, hz);
    // The high-pass is the input minus its one-pole low-pass.
    for (size_t i = 0; i < x.size(); ++i) low[i] = x[i] - low[i];
    return low;
}

double rms(const std::vector<double>& x, size_t from, size_t to) {
    // The end is clamped to the size, and an empty range gives 0 rather than dividing by zero.
    to = std::min(to, x.size());
    double e = 0.0;
    for (size_t i = from; i < to; ++i) e += x[i] * x[i];
    return to > from ? std::sqrt(e / double(to - from)) : 0.0;
}

double peak(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    double p = 0.0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

// Times of the upward zero crossings of x in [from, to), interpolated.
std::vector<double> upwardCrossings(const std::vector<double>& x, size_t from, size_t to) {
    std::vector<double> t;
    // Scanning starts at index 1 or later so that x[i - 1] exists. The crossing is interpolated
    // linearly: -0.2 then 0.6 puts it a quarter of the way past i - 1.
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
        if (x[i - 1] < 0.0 && x[i] >= 0.0) t.push_back(double(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    return t;
}

// Pitch of the body over [from, to), from its fundamental's zero crossings.
double pitchHz(const Recording& r, size_t from, size_t to) {
    // Two low-pass passes at twice the root keep the fundamental. The pitch is crossings minus one
    // periods over their time span: 11 crossings over 8820 samples give 10 · 44100 / 8820 = 50 Hz.
    // Fewer than three crossings return 0.
    const std::vector<double> y = lowPass(lowPass(r.x, 2.0 * r.rootHz), 2.0 * r.rootHz);
    const std::vector<double> t = upwardCrossings(y, from, to);
    if (t.size() < 3) return 0.0;
    return double(t.size() - 1) * kRate / (t.back() - t.front());
}

// RMS frequency of x over [0, n): sqrt of mean squared slope over mean square.
double brightnessHz(const std::vector<double>& x, size_t n) {
    double slope = 0.0, energy = 0.0;
    for (size_t i = 1; i < std::min(n, x.size()); ++i) {
        slope += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        energy += x[i] * x[i];
    }
    // For a low sine at f, the mean squared step is about (2π f / rate)² times the mean square, so
    // the result comes out near f.
    return kRate / (2.0 * kPi) * std::sqrt(slope / energy);
}

uint64_t fnv1a(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // These are the standard 64-bit FNV-1a offset basis and prime.
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// Each set lists recordings of one drum, ordered from soft to hard.
const std::vector<std::vector<int>> kVelocitySets = {
    {10, 11, 12}, {13, 14, 15}, {16, 17, 18}, {19, 20, 21}, {22, 23, 24},
    {25, 26, 27}, {41, 43},     {44, 45},     {46, 47, 48}, {49, 50},
};

TEST(KickSampleBank, EmbeddedBankEqualsCommittedFile) {
    std::FILE* f = std::fopen(KT_SOURCE_DIR "/engine/data/kick_samples.bin", "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than expected is requested, so a longer file shows up as a larger count. Each
    // sample is two bytes.
    std::vector<unsigned char> file(2 * size_t(PcmSampleCount) + 1);
    const size_t got = std::fread(file.data(), 1, file.size(), f);
    std::fclose(f);
    ASSERT_EQ(got, 2 * size_t(PcmSampleCount));
    EXPECT_EQ(fnv1a(file.data(), got), fnv1a(PcmSamples, sizeof(PcmSamples)));
    EXPECT_EQ(std::memcmp(file.data(), PcmSamples, got), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(PcmSamples) % 4, 0u);
}

TEST(KickSampleBank, ZerosSurroundEveryRecording) {
    EXPECT_EQ(PcmSamples[0], 0);
    EXPECT_EQ(PcmDirectory[0].firstSample, 1u);
    for (int row = 0; row < PcmRecordingCount; ++row) {
        const PcmDirectoryRow& d = PcmDirectory[row];
        const uint32_t end = d.firstSample + d.sampleCount;
        // Sample 0 is zero and the first recording starts at 1. Three zeros follow each recording
        // and two follow the last, which end the bank.
        const uint32_t gap = row + 1 < PcmRecordingCount ? 3 : 2;
        if (row + 1 < PcmRecordingCount)
            EXPECT_EQ(PcmDirectory[row + 1].firstSample, end + 3) << row;
        else
            EXPECT_EQ(end + 2, PcmSampleCount);
        for (uint32_t i = end; i < end + gap; ++i) EXPECT_EQ(PcmSamples[i], 0) << row;
    }
}

TEST(KickSampleBank, DirectoryRowsCountsAndPitches) {
    const struct {
        int row;
        uint32_t first, count;
        float rootHz;
    } fixed[] = {{0, 1, 22668, 54.0f}, {1, 22672, 30606, 49.0f}, {53, 1108126, 3748, 231.5f}};
    for (const auto& f : fixed) {
        EXPECT_EQ(PcmDirectory[f.row].firstSample, f.first) << f.row;
        EXPECT_EQ(PcmDirectory[f.row].sampleCount, f.count) << f.row;
        EXPECT_EQ(PcmDirectory[f.row].rootHz, f.rootHz) << f.row;
    }
    uint64_t middle = 0;
    for (int row = 2; row <= 52; ++row) middle += PcmDirectory[row].sampleCount;
    EXPECT_EQ(middle, 1054692u);
    for (int row = 0; row < PcmRecordingCount; ++row) {
        const PcmDirectoryRow& d = PcmDirectory[row];
        // 16.16 read positions up to the end and one step past it fit 32 bits.
        EXPECT_LT(d.sampleCount, 65536u) << row;
        // This holds only when the count is at most 65533. With 65534, (65534 + 2) · 65536 equals
        // 2^32 exactly.
        EXPECT_LT(uint64_t(d.sampleCount) * 65536u + 2 * 65536u, uint64_t(1) << 32) << row;
        if (row <= 40) {
            EXPECT_GE(d.rootHz, 41.0f) << row;
            EXPECT_LE(d.rootHz, 68.0f) << row;
        } else {
            EXPECT_GE(d.rootHz, 71.3f) << row;
            EXPECT_LE(d.rootHz, 231.5f) << row;
        }
    }
}

TEST(KickSampleBank, BodySettlesOnRootPitchAfterGlidingDown) {
    double worst = 0.0;
    for (int row = 0; row < PcmRecordingCount; ++row) {
        const Recording r = recording(row);
        const size_t n = r.x.size();
        // The settled pitch is measured over 45%..85% of the recording and must be within 1% of
        // the root.
        const double settled = pitchHz(r, n * 45 / 100, n * 85 / 100);
        const double error = std::fabs(settled / r.rootHz - 1.0);
        worst = std::max(worst, error);
        EXPECT_LT(error, 0.01) << "recording " << row << " settles at " << settled << " Hz";
        // The first swing of the body is faster than the settled one.
        const std::vector<double> y = lowPass(r.x, 4.0 * r.rootHz);
        const std::vector<double> t = upwardCrossings(y, 1, n);
        ASSERT_GE(t.size(), 3u) << row;
        // The first low-passed period must be under 0.97 of the root period. At a 50 Hz root that
        // is about 855 samples.
        EXPECT_LT(t[1] - t[0], 0.97 * kRate / r.rootHz) << "recording " << row << " glides down";
    }
    RecordProperty("worstPitchErrorPercent", std::to_string(worst * 100.0));
}

TEST(KickSampleBank, EveryRecordingFadesSmoothlyToExactZero) {
    for (int row = 0; row < PcmRecordingCount; ++row) {
        const Recording r = recording(row);
        const size_t n = r.x.size();
        EXPECT_EQ(PcmSamples[PcmDirectory[row].firstSample + n - 1], 0) << row;
        // The last 1% must peak below 0.002 of full scale.
        EXPECT_LT(peak(r.x, n - n / 100), 0.002) << row;
        // Over the last 40 %, each two-cycle block peaks no higher than the last.
        const size_t block = size_t(2.0 * kRate / r.rootHz);
        double previous = 1.0;
        for (size_t from = n * 60 / 100; from + block <= n; from += block) {
            const double p = peak(r.x, from, from + block);
            EXPECT_LE(p, previous * 1.02 + 2.0 / kFullScale) << "recording " << row << " at " << from;
            previous = p;
        }
    }
}

TEST(KickSampleBank, NoDcAndPeaksNearFullScale) {
    for (int row = 0; row < PcmRecordingCount; ++row) {
        const Recording r = recording(row);
        double sum = 0.0;
        for (double v : r.x) sum += v;
        EXPECT_LT(std::fabs(sum / double(r.x.size())), 1e-4) << row;
        const double p = peak(r.x);
        EXPECT_GE(p, 0.8) << row;
        EXPECT_LE(p, 0.99) << row;
    }
}

TEST(KickSampleBank, EveryRecordingOpensWithABeaterAttack) {
    // The attack window is 441 samples.
    const size_t attack = size_t(0.010 * kRate);
    for (int row = 0; row < PcmRecordingCount; ++row) {
        const Recording r = recording(row);
        // Content above about 1 kHz: strong at the hit, gone soon after.
        const std::vector<double> high = highPass(highPass(r.x, 1000.0), 1000.0);
        const double hit = rms(high, 0, attack);
        const double later = rms(high, size_t(0.05 * kRate), size_t(0.1 * kRate));
        EXPECT_GT(hit, 0.005) << row;
        EXPECT_GT(hit, 4.0 * later) << row;
        // Read as a click layer, through a 170..6200 Hz band.
        const std::vector<double> band = highPass(lowPass(r.x, 6200.0), 170.0);
        EXPECT_GT(peak(band, 0, size_t(0.015 * kRate)), 0.1) << row;
    }
}

TEST(KickSampleBank, VelocitySetsRiseInLevelAndBrightness) {
    for (const std::vector<int>& set : kVelocitySets) {
        double lastPeak = 0.0, lastLevel = 0.0, lastBrightness = 0.0;
        for (int row : set) {
            const Recording r = recording(row);
            EXPECT_EQ(r.rootHz, PcmDirectory[set[0]].rootHz) << "recording " << row << " is the same drum";
            const double p = peak(r.x);
            const double level = rms(r.x, 0, size_t(0.1 * kRate));
            const double brightness = brightnessHz(r.x, size_t(0.03 * kRate));
            // The first row is compared against zeros. Each harder row then needs a higher peak, a
            // higher RMS over 100 ms, and brightness over 30 ms at least 5% above the previous
            // row.
            EXPECT_GT(p, lastPeak) << row;
            EXPECT_GT(level, lastLevel) << row;
            EXPECT_GT(brightness, lastBrightness * 1.05) << row;
            lastPeak = p;
            lastLevel = level;
            lastBrightness = brightness;
        }
    }
}

TEST(KickSampleBank, RecordingsDifferInLengthClickAndTone) {
    double shortest = 1e9, longest = 0.0, leastClick = 1e9, mostClick = 0.0;
    double dullest = 1e9, brightest = 0.0;
    for (int row = 0; row < PcmRecordingCount; ++row) {
        const Recording r = recording(row);
        const double seconds = double(r.x.size()) / kRate;
        const std::vector<double> high = highPass(highPass(r.x, 1000.0), 1000.0);
        const double click = rms(high, 0, size_t(0.01 * kRate));
        const double brightness = brightnessHz(r.x, size_t(0.03 * kRate));
        shortest = std::min(shortest, seconds);
        longest = std::max(longest, seconds);
        leastClick = std::min(leastClick, click);
        mostClick = std::max(mostClick, click);
        dullest = std::min(dullest, brightness);
        brightest = std::max(brightest, brightness);
    }
    // These check the spread over the whole bank: the longest recording is over 8 times the
    // shortest, and click and brightness vary by over 6 and 4 times.
    EXPECT_GT(longest / shortest, 8.0);
    EXPECT_GT(mostClick / leastClick, 6.0);
    EXPECT_GT(brightest / dullest, 4.0);
}

}  // namespace
