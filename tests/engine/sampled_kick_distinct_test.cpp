// The kicks of a faction are its own, and each one its own: no two of a
// faction's twelve kick pads (two per kit) sound the same. Heard as a user
// auditions a pad: one hit at velocity 100 with the default macros, 48 kHz,
// through the kit's bus. Two hits are the same sound when their waveforms
// correlate above 0.95 (first half second from the onset, best offset
// within 2 ms) and they take as long to fall 60 dB below their peak (within
// 20 % or 30 ms).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"
#include "sampled_kick_test_support.h"

namespace {

constexpr float Rate = 48000.0f;
constexpr int32_t Frames = 3 * 48000;
constexpr int32_t Window = 24000;  // 0.5 s
constexpr int32_t MaxLag = 96;     // 2 ms
constexpr int32_t EnvelopeWindow = 240;

struct Hit {
    int design;
    int pad;
    double t60;
    std::vector<float> wave;  // MaxLag samples before the onset, then Window + MaxLag from it
    std::vector<double> prefixEnergy;
};

Hit hear(uint32_t design, int pad) {
    auto kit = enginetest::makeKit(design, Rate);
    enginetest::setMacros(kit.get(), enginetest::DefaultMacros);
    kitTriggerPad(kit.get(), static_cast<uint32_t>(pad), 100.0f / 127.0f);
    const enginetest::Stereo s = enginetest::render(kit.get(), Frames);
    std::vector<float> mono(Frames);
    for (int32_t i = 0; i < Frames; ++i) mono[i] = 0.5f * (s.left[i] + s.right[i]);

    std::vector<double> windows;
    for (int32_t w = 0; w + EnvelopeWindow <= Frames; w += EnvelopeWindow) {
        double e = 0.0;
        for (int32_t i = w; i < w + EnvelopeWindow; ++i) e += double(mono[i]) * mono[i];
        windows.push_back(std::sqrt(e / EnvelopeWindow));
    }
    const size_t top = size_t(std::max_element(windows.begin(), windows.end()) - windows.begin());
    size_t last = top;
    for (size_t w = top; w < windows.size(); ++w) {
        if (windows[w] > windows[top] * 1e-3) last = w;
    }
    Hit hit{int(design), pad, double(last - top) * EnvelopeWindow / Rate, {}, {}};

    float peak = 0.0f;
    for (float x : mono) peak = std::max(peak, std::fabs(x));
    int32_t onset = 0;
    while (onset < Frames && std::fabs(mono[onset]) < 0.01f * peak) ++onset;
    hit.wave.assign(size_t(Window + 2 * MaxLag), 0.0f);
    for (int32_t i = 0; i < Window + 2 * MaxLag; ++i) {
        const int32_t k = onset - MaxLag + i;
        if (k >= 0 && k < Frames) hit.wave[size_t(i)] = mono[k];
    }
    hit.prefixEnergy.assign(hit.wave.size() + 1, 0.0);
    for (size_t i = 0; i < hit.wave.size(); ++i)
        hit.prefixEnergy[i + 1] = hit.prefixEnergy[i] + double(hit.wave[i]) * hit.wave[i];
    return hit;
}

bool sameDecay(const Hit& a, const Hit& b) {
    const double gap = std::fabs(a.t60 - b.t60);
    return gap < 0.2 * std::max(a.t60, b.t60) || gap < 0.03;
}

// a's window against b's at every offset within the lag.
double correlation(const Hit& a, const Hit& b) {
    const double energyA = a.prefixEnergy[MaxLag + Window] - a.prefixEnergy[MaxLag];
    double best = -1.0;
    for (int32_t lag = -MaxLag; lag <= MaxLag; ++lag) {
        const float* x = &a.wave[MaxLag];
        const float* y = &b.wave[size_t(MaxLag + lag)];
        double sum = 0.0;
        for (int32_t i = 0; i < Window; ++i) sum += double(x[i]) * y[i];
        const double energyB = b.prefixEnergy[size_t(MaxLag + lag + Window)] - b.prefixEnergy[size_t(MaxLag + lag)];
        if (energyA > 0.0 && energyB > 0.0) best = std::max(best, sum / std::sqrt(energyA * energyB));
    }
    return best;
}

TEST(SampledKickDistinct, HeavyNoTwoKicksOfAFactionSoundTheSame) {
    vqd::ScopedFlushToZero flush;  // as the plug-in renders
    const std::vector<uint32_t> designs = kicktest::programDesigns();
    ASSERT_EQ(designs.size(), 120u);
    double closest = -1.0;
    for (size_t faction = 0; faction < 20; ++faction) {
        std::vector<Hit> hits;
        for (size_t k = faction * 6; k < faction * 6 + 6; ++k) {
            for (int pad : {0, 8}) hits.push_back(hear(designs[k], pad));
        }
        for (size_t i = 0; i < hits.size(); ++i) {
            for (size_t j = i + 1; j < hits.size(); ++j) {
                if (!sameDecay(hits[i], hits[j])) continue;
                const double c = std::max(correlation(hits[i], hits[j]), correlation(hits[j], hits[i]));
                closest = std::max(closest, c);
                EXPECT_LT(c, 0.95) << "design " << hits[i].design << " pad " << hits[i].pad << " and design "
                                   << hits[j].design << " pad " << hits[j].pad << " (t60 " << hits[i].t60 << " s, "
                                   << hits[j].t60 << " s)";
            }
        }
    }
    RecordProperty("closestKicksOfAFaction", std::to_string(closest));
}

}  // namespace
