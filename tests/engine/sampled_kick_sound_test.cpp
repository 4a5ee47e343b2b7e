// The sampled kick as heard: rendered through the kit and measured for its
// pitch, spectrum, click, decay and bus sends, swept over every program,
// rate, velocity and macro extreme, and checked bit for bit across
// architectures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/data/kick_rows.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "sampled_kick_test_support.h"
#include "framework/float_mode.h"

namespace {

using kicktest::programDesigns;
using kicktest::recordOf;

using enginetest::Fnv1a;
using enginetest::makeKit;
using enginetest::Stereo;

constexpr double Pi = 3.14159265358979323846;

Voice* kickVoiceOf(KitState* kit, int pad) {
    for (Voice& voice : kit->voices) {
        if (voice.active != 0 && voice.pad == pad && voice.sampledKick.kickMarker != 0) return &voice;
    }
    return nullptr;
}

using enginetest::Macros;
using enginetest::setMacros;
const Macros Defaults = enginetest::DefaultMacros;

// One kick on a fresh kit, rendered through the bus. A dry kick is
// rendered until the kit falls idle, plus one block that must be silent; a
// kick that feeds the reverb only until 0.1 s after its voice.
struct Rendered {
    std::vector<float> out;  // left channel (kicks sit in the centre)
    std::vector<float> right;
    int32_t length;  // the voice's length
    float send;
    bool idleAfter;  // dry kicks: the kit was idle after its tail
};

Rendered renderKick(uint32_t design, float rate, int pad, float velocity, const Macros& macros = Defaults) {
    auto kit = makeKit(design, rate);
    setMacros(kit.get(), macros);
    kitTriggerPad(kit.get(), static_cast<uint32_t>(pad), velocity);
    Rendered r;
    const Voice* voice = kickVoiceOf(kit.get(), pad);
    r.length = voice != nullptr ? voice->length : 0;
    r.send = voice != nullptr ? voice->send : 0.0f;
    const int32_t frames =
        r.send == 0.0f ? static_cast<int32_t>(kit->tailCountdown) : r.length + static_cast<int32_t>(0.1f * rate);
    Stereo s = enginetest::render(kit.get(), frames);
    r.out = std::move(s.left);
    r.right = std::move(s.right);
    Stereo after = enginetest::render(kit.get(), 96);
    r.idleAfter = kit->tailCountdown == 0 && enginetest::allZero(after.left) && enginetest::allZero(after.right);
    return r;
}

// Second-order low-pass sections (Butterworth Q), run twice for a steep
// 24 dB/octave split.
std::vector<double> lowPass(const std::vector<float>& x, double hz, double rate) {
    const double w = 2.0 * Pi * hz / rate;
    const double alpha = std::sin(w) / (2.0 * 0.70710678);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 - std::cos(w)) / 2.0 / a0, b1 = (1.0 - std::cos(w)) / a0, b2 = b0;
    const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<double> y(x.begin(), x.end());
    for (int pass = 0; pass < 2; ++pass) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

std::vector<double> highPart(const std::vector<float>& x, double hz, double rate) {
    std::vector<double> low = lowPass(x, hz, rate);
    for (size_t i = 0; i < x.size(); ++i) low[i] = x[i] - low[i];
    return low;
}

template <typename T>
double energy(const std::vector<T>& x, size_t from = 0, size_t to = SIZE_MAX) {
    double e = 0.0;
    for (size_t i = from; i < x.size() && i < to; ++i) e += double(x[i]) * double(x[i]);
    return e;
}

template <typename T>
double rms(const std::vector<T>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    return to > from ? std::sqrt(energy(x, from, to) / double(to - from)) : 0.0;
}

// Pitch over [from, to) from the upward zero crossings of the low-passed signal.
double pitchHz(const std::vector<float>& x, double rate, double expectedHz, size_t from, size_t to) {
    const std::vector<double> y = lowPass(x, 1.6 * expectedHz, rate);
    std::vector<double> t;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < y.size(); ++i) {
        if (y[i - 1] < 0.0 && y[i] >= 0.0) t.push_back(double(i - 1) + y[i - 1] / (y[i - 1] - y[i]));
    }
    if (t.size() < 4) return 0.0;
    return double(t.size() - 1) * rate / (t.back() - t.front());
}

// The pad's kick of every program, at 44.1 kHz: silence at the first frame,
// most energy below 250 Hz, a click at the hit, a decay to silence, and an
// idle kit once a dry kick's tail has run out.
void checkEveryProgramSoundsLikeAKick(int pad) {
    vqd::ScopedFlushToZero flush;  // as the plug-in renders
    const float rate = 44100.0f;
    const size_t clickEnd = size_t(0.012 * rate);
    double lowestShare = 1.0, weakestClick = 1e9;
    for (uint32_t design : programDesigns()) {
        SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
        const Rendered r = renderKick(design, rate, pad, 1.0f);
        ASSERT_GT(r.length, 0);
        EXPECT_EQ(r.out[0], 0.0f);
        EXPECT_EQ(r.right[0], 0.0f);
        const double peak = enginetest::peak(r.out);
        EXPECT_GT(peak, 0.3);
        const double share = energy(lowPass(r.out, 250.0, rate)) / energy(r.out);
        lowestShare = std::min(lowestShare, share);
        EXPECT_GT(share, 0.6);
        // Above 1 kHz the hit is loud and stands out of what follows.
        const std::vector<double> high = highPart(r.out, 1000.0, rate);
        const double hit = rms(high, 0, clickEnd);
        const double click = hit / (rms(high, size_t(0.06 * rate), size_t(0.11 * rate)) + 1e-9);
        weakestClick = std::min(weakestClick, click);
        EXPECT_GT(hit, 0.1 * peak);
        EXPECT_GT(click, 2.5);
        // The last tenth of the voice is far below its peak; a dry kick
        // leaves next to nothing in the bus after its voice.
        const size_t n = size_t(r.length);
        EXPECT_LT(enginetest::peak(r.out, n - n / 10, n), 0.01 * peak);
        if (r.send == 0.0f) {
            EXPECT_LT(enginetest::peak(r.out, n + size_t(0.1 * rate)), 1e-4 * peak);
            EXPECT_TRUE(r.idleAfter);
        }
    }
    testing::Test::RecordProperty("lowestShareBelow250Hz", std::to_string(lowestShare));
    testing::Test::RecordProperty("weakestClickRatio", std::to_string(weakestClick));
}

TEST(SampledKickSound, EveryProgramPadZeroSoundsLikeAKick) {
    checkEveryProgramSoundsLikeAKick(0);
}

TEST(SampledKickSound, EveryProgramPadEightSoundsLikeAKick) {
    checkEveryProgramSoundsLikeAKick(8);
}

// Whether a hit falls off a cliff: a 5 ms RMS window above -30 dB re the
// loudest one followed within 60 ms by a window more than 40 dB below it.
// A dry render runs until the kit is idle and is heard followed by silence;
// a render cut short while the reverb still rings is not.
bool fallsOffACliff(const std::vector<float>& x, double rate, bool silenceAfter) {
    const size_t n = size_t(0.005 * rate);
    std::vector<double> levels;
    for (size_t i = 0; i + n <= x.size(); i += n) levels.push_back(rms(x, i, i + n));
    if (silenceAfter) levels.resize(levels.size() + 12, 0.0);
    const double peak = *std::max_element(levels.begin(), levels.end());
    for (size_t i = 0; i + 12 < levels.size(); ++i) {
        if (levels[i] <= peak * 0.0316227766) continue;
        for (size_t j = i + 1; j <= i + 12; ++j) {
            if (levels[j] < levels[i] * 0.01) return true;
        }
    }
    return false;
}

struct Pad {
    uint32_t design;
    int pad;
    bool operator==(const Pad& other) const { return design == other.design && pad == other.pad; }
};
// Design 170's pad 8 keeps its designed velocity layer, whose release cuts
// the kick within 60 ms of the hit.
const Pad FixedLayerCliffs[] = {{170, 8}};

// Every program's kicks, struck at velocity 100 at 48 kHz, fade out rather
// than stop: even the tightest kick takes its time to die away.
TEST(SampledKickSound, EveryProgramKickFadesWithoutACliff) {
    vqd::ScopedFlushToZero flush;  // as the plug-in renders
    const float rate = 48000.0f;
    for (uint32_t design : programDesigns()) {
        for (int pad : {0, 8}) {
            // The designed cliff also shows that the measure finds one.
            const bool designed = std::find(std::begin(FixedLayerCliffs), std::end(FixedLayerCliffs),
                                            Pad{design, pad}) != std::end(FixedLayerCliffs);
            const Rendered r = renderKick(design, rate, pad, 100.0f / 127.0f);
            EXPECT_EQ(fallsOffACliff(r.out, rate, r.send == 0.0f), designed) << "design " << design << " pad " << pad;
        }
    }
}

TEST(SampledKickSound, BodyPitchFollowsRecipeTuneAndRate) {
    vqd::ScopedFlushToZero flush;  // as the plug-in renders
    // Design 0's kicks: pad 0 at 51 Hz, pad 8 at 58 Hz (its low layer is
    // pitched to the same note). A long decay keeps the settled body loud.
    struct Case {
        int pad;
        float tune;
        double hz;
    };
    const Case cases[] = {{0, 0.5f, 51.0}, {0, 0.0f, 25.5}, {0, 1.0f, 102.0}, {8, 0.5f, 58.0}, {8, 1.0f, 116.0}};
    Macros macros = Defaults;
    macros.decay = 1.0f;
    for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
        for (const Case& c : cases) {
            macros.tune = c.tune;
            const Rendered r = renderKick(0, rate, c.pad, 1.0f, macros);
            // The recordings settle on their root from 40 % of their length.
            const size_t n = size_t(r.length);
            const double hz = pitchHz(r.out, rate, c.hz, n * 45 / 100, n * 80 / 100);
            EXPECT_NEAR(hz / c.hz, 1.0, 0.015) << "pad " << c.pad << " tune " << c.tune << " rate " << rate;
        }
    }
}

TEST(SampledKickSound, PadZeroSendsNothingToTheBus) {
    vqd::ScopedFlushToZero flush;  // as the plug-in renders
    // space changes only what the sends feed: pad-0 kicks come out bit for
    // bit the same at space 0 and 1; pad-8 kicks that send do not.
    Macros dry = Defaults, wet = Defaults;
    dry.space = 0.0f;
    wet.space = 1.0f;
    int sendingDiffer = 0;
    for (uint32_t design : programDesigns()) {
        for (int pad : {0, 8}) {
            const Rendered a = renderKick(design, 8000.0f, pad, 1.0f, dry);
            const Rendered b = renderKick(design, 8000.0f, pad, 1.0f, wet);
            const int model = recordOf(design, pad).kickModel;
            const bool sends = pad == 8 && (model == 4 || model == 5 || model == 6);
            if (!sends) {
                EXPECT_EQ(a.out, b.out) << "design " << design << " pad " << pad;
                EXPECT_EQ(a.right, b.right) << "design " << design << " pad " << pad;
            } else {
                sendingDiffer += a.out != b.out;
            }
        }
    }
    EXPECT_GT(sendingDiffer, 30);
}

TEST(SampledKickSound, VelocityRaisesLevelAndClick) {
    // Harder hits are louder and, against the body, clickier: for a plain
    // recipe (design 0) and a velocity-layered one (design 168 pad 0).
    const float rate = 44100.0f;
    for (uint32_t design : {0u, 168u, 180u}) {
        double lastPeak = 0.0, lastClick = 0.0;
        for (float velocity : {0.25f, 0.6f, 1.0f}) {
            const Rendered r = renderKick(design, rate, 0, velocity);
            const double peak = enginetest::peak(r.out);
            const double click = rms(highPart(r.out, 1000.0, rate), 0, size_t(0.012 * rate)) / peak;
            EXPECT_GT(peak, lastPeak * 1.2) << design << " v " << velocity;
            EXPECT_GT(click, lastClick) << design << " v " << velocity;
            lastPeak = peak;
            lastClick = click;
        }
    }
}

TEST(SampledKickSound, DecayMacroLengthensTheBody) {
    const float rate = 44100.0f;
    auto lateOf = [&](const Rendered& r) {
        return rms(r.out, size_t(0.25 * rate), size_t(0.3 * rate)) / enginetest::peak(r.out);
    };
    Macros shortDecay = Defaults, longDecay = Defaults;
    shortDecay.decay = 0.0f;
    longDecay.decay = 1.0f;
    for (uint32_t design : {0u, 50u, 120u, 190u}) {
        EXPECT_GT(lateOf(renderKick(design, rate, 0, 1.0f, longDecay)),
                  10.0 * lateOf(renderKick(design, rate, 0, 1.0f, shortDecay)))
            << design;
    }
}

// Raw samples of one kick voice, straight from its renderer (no bus).
std::vector<float> voiceSamples(KitState* kit, int pad) {
    Voice* voice = kickVoiceOf(kit, pad);
    std::vector<float> out;
    if (voice == nullptr) return out;
    out.reserve(size_t(voice->length));
    while (voice->position < voice->length) out.push_back(renderSampledKick(kit, voice));
    return out;
}

TEST(SampledKickSound, ClickIsABandPassedTransientScaledBySnap) {
    // The click layer's share of a kick: the same voice rendered with and
    // without it, both without the drive so that the difference is the
    // click alone. It sounds at the hit only, mostly above the body, and
    // snap raises it.
    const float rate = 44100.0f;
    auto clickOf = [&](uint32_t design, float snap) {
        auto kit = makeKit(design, rate);
        kitSetMacro(kit.get(), MacroSnap, snap);
        kitTriggerPad(kit.get(), 0, 1.0f);
        Voice* voice = kickVoiceOf(kit.get(), 0);
        voice->sampledKick.driveAmount = 0.0f;
        Voice silent = *voice;
        silent.sampledKick.clickLevel = 0.0f;
        std::vector<float> with, without;
        for (int i = 0; i < int(0.2 * rate); ++i) {
            with.push_back(renderSampledKick(kit.get(), voice));
            without.push_back(renderSampledKick(kit.get(), &silent));
        }
        for (size_t i = 0; i < with.size(); ++i) with[i] -= without[i];
        return with;
    };
    for (uint32_t design : {0u, 50u, 120u, 190u}) {
        SCOPED_TRACE(design);
        const std::vector<float> click = clickOf(design, 0.5f);
        const double total = energy(click);
        EXPECT_GT(energy(click, 0, size_t(0.015 * rate)), 0.9 * total);
        EXPECT_GT(rms(click, 0, size_t(0.012 * rate)), 0.03);
        // Its band starts a few hundred hertz up, where the body has little.
        EXPECT_LT(energy(lowPass(click, 150.0, rate)), 0.7 * total);
        EXPECT_GT(rms(clickOf(design, 1.0f), 0, size_t(0.012 * rate)),
                  4.0 * rms(clickOf(design, 0.0f), 0, size_t(0.012 * rate)));
    }
}

struct SweepResult {
    int renders = 0;
    float loudest = 0.0f;
};

// Every program's kicks at the rates, velocities and macro sets: the voice
// must exist, give finite samples within bounds, and (through the bus)
// finite output below the soft clip's ceiling.
void sweep(const std::vector<float>& rates, const std::vector<float>& velocities, const std::vector<Macros>& macroSets,
           bool throughBus, SweepResult* result) {
    for (float rate : rates) {
        for (uint32_t design : programDesigns()) {
            for (int pad : {0, 8}) {
                for (float velocity : velocities) {
                    for (const Macros& macros : macroSets) {
                        SCOPED_TRACE(testing::Message()
                                     << "design " << design << " pad " << pad << " rate " << rate << " v " << velocity);
                        auto kit = makeKit(design, rate);
                        setMacros(kit.get(), macros);
                        kitTriggerPad(kit.get(), static_cast<uint32_t>(pad), velocity);
                        ++result->renders;
                        if (throughBus) {
                            const Voice* voice = kickVoiceOf(kit.get(), pad);
                            ASSERT_NE(voice, nullptr);
                            Stereo s = enginetest::render(kit.get(), voice->length);
                            const float ceiling = 0.97f * kit->outputTrim;
                            for (size_t i = 0; i < s.left.size(); ++i) {
                                ASSERT_TRUE(std::isfinite(s.left[i]) && std::isfinite(s.right[i])) << i;
                                ASSERT_LT(std::fabs(s.left[i]), ceiling) << i;
                                ASSERT_LT(std::fabs(s.right[i]), ceiling) << i;
                            }
                            continue;
                        }
                        const std::vector<float> samples = voiceSamples(kit.get(), pad);
                        ASSERT_FALSE(samples.empty());
                        float loudest = 0.0f;
                        for (float s : samples) {
                            ASSERT_TRUE(std::isfinite(s));
                            loudest = std::max(loudest, std::fabs(s));
                        }
                        EXPECT_LT(loudest, 3.0f);
                        EXPECT_GT(loudest, velocity * 0.05f);
                        result->loudest = std::max(result->loudest, loudest);
                    }
                }
            }
        }
    }
}

// All low, all high, and two mixes (the first with tune 1, the second with
// tune 0).
const std::vector<Macros> Extremes = {
    {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}, {1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1, 0}};

TEST(SampledKickSweep, AllProgramsAtTheRateExtremesStayFiniteAndBounded) {
    vqd::ScopedFlushToZero flush;
    SweepResult result;
    sweep({8000.0f}, {1.0f}, {Extremes[0], Extremes[1]}, false, &result);
    sweep({192000.0f}, {1.0f}, {Extremes[2]}, false, &result);
    sweep({8000.0f}, {1.0f}, {Extremes[1]}, true, &result);
    RecordProperty("loudestVoiceSample", std::to_string(result.loudest));
    EXPECT_EQ(result.renders, 120 * 2 * 4);
}

TEST(SampledKickSweep, HeavyAllProgramsRatesVelocitiesAndMacros) {
    vqd::ScopedFlushToZero flush;
    SweepResult result;
    const std::vector<float> rates = {8000.0f, 44100.0f, 192000.0f};
    sweep(rates, {0.01f, 0.6f, 1.0f}, Extremes, false, &result);
    sweep(rates, {1.0f}, {Extremes[1]}, true, &result);
    RecordProperty("loudestVoiceSample", std::to_string(result.loudest));
    EXPECT_EQ(result.renders, 3 * 120 * 2 * 13);
}

TEST(SampledKickCrossArchitecture, VoiceChecksumWithFlushToZero) {
    // Raw kick samples of a fixed set of hits, hashed: every architecture's
    // build must give these bits.
    vqd::ScopedFlushToZero flush;
    Fnv1a hash;
    struct Scene {
        uint32_t design;
        float rate;
        float velocity;
        Macros macros;
    };
    const Scene scenes[] = {
        {0, 44100.0f, 1.0f, Defaults},
        {0, 48000.0f, 0.4f, {0.9f, 0.2f, 0.7f, 0.38f, 0.8f, 0.1f, 0.95f}},
        {50, 8000.0f, 0.7f, {0.1f, 0.9f, 0.1f, 0.38f, 0.2f, 0.9f, 0.0f}},
        {168, 96000.0f, 0.55f, Defaults},
        {198, 22050.0f, 0.9f, {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f}},
        {203, 192000.0f, 1.0f, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Scene& scene : scenes) {
        for (int pad : {0, 8}) {
            auto kit = makeKit(scene.design, scene.rate);
            setMacros(kit.get(), scene.macros);
            kitTriggerPad(kit.get(), static_cast<uint32_t>(pad), scene.velocity);
            hash.word(static_cast<uint32_t>(kickVoiceOf(kit.get(), pad)->length));
            for (float s : voiceSamples(kit.get(), pad)) hash.real(s);
        }
    }
    EXPECT_EQ(hash.value(), 4217227851u);
}

}  // namespace
