// Every pad of the 84 designs that no program selects plays at engine
// level, through the engine's note-on, as its kind of drum: audible, finite
// and bounded; kicks low, hi-hats, shakers and cymbals bright, toms pitched
// at their tuned notes and rising in the order the design's tunings give
// them. A sweep strikes all 16 pads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine_harness.h"
#include "framework/float_mode.h"
#include "program_designs.h"

namespace {

constexpr float Rate = 48000.0f;
constexpr int32_t HitFrames = 14400;  // 0.3 s
constexpr size_t FftSize = 16384;

// Tom 0..3 of a design's tunings are pads 13, 5, 14 and 6, rising.
constexpr uint32_t TomPadsRising[4] = {13, 5, 14, 6};

struct Measure {
    float peak = 0.0f;
    bool finite = true;
    double below200 = 0.0;  // shares of the spectral power
    double above4k = 0.0;
    double centroidHz = 0.0;
    double strongestHz = 0.0;  // strongest line between 30 Hz and 2 kHz
    double prominence = 0.0;   // its magnitude over the median there
};

Measure measure(const enginetest::Stereo& s) {
    Measure m;
    m.peak = enginetest::stereoPeak(s);
    std::vector<std::complex<double>> a(FftSize);
    for (size_t i = 0; i < s.left.size(); ++i) {
        m.finite = m.finite && std::isfinite(s.left[i]) && std::isfinite(s.right[i]);
        if (i < FftSize) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * i / (FftSize - 1));
            a[i] = w * 0.5 * (s.left[i] + s.right[i]);
        }
    }
    enginetest::fft(a);
    double total = 0.0, low = 0.0, high = 0.0, moment = 0.0;
    size_t best = 0;
    std::vector<double> band;
    for (size_t k = 1; k < FftSize / 2; ++k) {
        const double hz = k * Rate / FftSize;
        const double mag = std::abs(a[k]);
        const double power = mag * mag;
        total += power;
        moment += hz * power;
        low += hz < 200.0 ? power : 0.0;
        high += hz >= 4000.0 ? power : 0.0;
        if (hz > 30.0 && hz < 2000.0) {
            band.push_back(mag);
            if (best == 0 || mag > std::abs(a[best])) {
                best = k;
            }
        }
    }
    if (total > 0.0) {
        m.below200 = low / total;
        m.above4k = high / total;
        m.centroidHz = moment / total;
    }
    m.strongestHz = best * Rate / FftSize;
    std::nth_element(band.begin(), band.begin() + static_cast<std::ptrdiff_t>(band.size() / 2), band.end());
    const double median = band[band.size() / 2];
    m.prominence = median > 0.0 ? std::abs(a[best]) / median : 0.0;
    return m;
}

Measure hit(int design, uint32_t pad) {
    enginetest::EnginePtr engine = enginetest::makeEngine(static_cast<uint32_t>(design), Rate);
    engineNoteOn(engine.get(), pad, 0.85f);
    return measure(enginetest::renderEngine(engine.get(), HitFrames));
}

// The layered shakers and cymbals of the darker factions (rubber and tape,
// hide and timber) centre lower than the programs' metal ones, near 1.3 to
// 2.5 kHz, with their tonal partials below 1 kHz.
void checkPad(uint32_t pad, const Measure& m) {
    switch (pad) {
        case 0:
        case 8:
            EXPECT_GT(m.below200, 0.8) << "a kick sits low";
            break;
        case 2:
        case 3:
            EXPECT_GT(m.above4k, 0.5) << "a hi-hat is bright";
            EXPECT_LT(m.below200, 0.05);
            break;
        case 11:
            EXPECT_GT(m.centroidHz, 1500.0) << "a shaker is bright";
            EXPECT_LT(m.below200, 0.1);
            break;
        case 12:
            EXPECT_GT(m.centroidHz, 1200.0) << "a cymbal is bright";
            EXPECT_LT(m.below200, 0.05);
            break;
        case 5:
        case 6:
        case 13:
        case 14:
            EXPECT_GT(m.prominence, 20.0) << "a tom is pitched";
            break;
        default:
            break;
    }
}

void checkDesign(int design) {
    SCOPED_TRACE(testing::Message() << "design " << design << " faction " << int(KitDesignFaction[design]));
    double tomHz[16] = {};
    for (uint32_t pad = 0; pad < 16; ++pad) {
        SCOPED_TRACE(testing::Message() << "pad " << pad);
        const Measure m = hit(design, pad);
        ASSERT_TRUE(m.finite);
        EXPECT_GT(m.peak, 0.02f) << "audible";
        EXPECT_LT(m.peak, 0.97f) << "bounded";
        checkPad(pad, m);
        tomHz[pad] = m.strongestHz;
    }
    for (int t = 0; t < 4; ++t) {
        const uint32_t pad = TomPadsRising[t];
        const double expected = KitDesignTunings[design].tomHz[t];
        EXPECT_LT(std::fabs(12.0 * std::log2(tomHz[pad] / expected)), 1.0)
            << "tom pad " << pad << " at " << tomHz[pad] << " Hz, its tuning " << expected << " Hz";
        if (t > 0) {
            EXPECT_GT(tomHz[pad], tomHz[TomPadsRising[t - 1]]) << "pad " << pad;
        }
    }
}

TEST(NonProgramDesigns, SampleDesignsSoundAsTheirPads) {
    vqd::ScopedFlushToZero flush;
    for (int design : {1, 14, 37, 51, 61, 70, 122, 145, 157}) {
        checkDesign(design);
    }
}

TEST(NonProgramDesigns, EveryDesignSoundsAsItsPadsHeavy) {
    vqd::ScopedFlushToZero flush;
    for (int design : enginetest::nonProgramDesigns()) {
        checkDesign(design);
    }
}

// All 16 pads at once, at two rates, with the macros at both extremes and
// a second round of hits while the first still sounds: finite and below the
// bus ceiling throughout.
TEST(NonProgramDesigns, AllPadsTogetherStayBounded) {
    vqd::ScopedFlushToZero flush;
    for (int design : enginetest::nonProgramDesigns()) {
        for (float rate : {8000.0f, 44100.0f}) {
            for (float macro : {0.0f, 1.0f}) {
                enginetest::EnginePtr engine = enginetest::makeEngine(static_cast<uint32_t>(design), rate);
                for (uint32_t m = 0; m < 7; ++m) {
                    engineSetMacro(engine.get(), m, macro);
                }
                for (uint32_t pad = 0; pad < 16; ++pad) {
                    engineNoteOn(engine.get(), pad, 1.0f);
                }
                enginetest::Stereo first = enginetest::renderEngine(engine.get(), static_cast<int32_t>(0.08f * rate));
                for (uint32_t pad = 0; pad < 16; ++pad) {
                    engineNoteOn(engine.get(), 15 - pad, 0.5f);
                }
                enginetest::Stereo second = enginetest::renderEngine(engine.get(), static_cast<int32_t>(0.12f * rate));
                for (const enginetest::Stereo* s : {&first, &second}) {
                    for (const std::vector<float>* side : {&s->left, &s->right}) {
                        for (float x : *side) {
                            ASSERT_TRUE(std::isfinite(x)) << "design " << design << " rate " << rate;
                            ASSERT_LT(std::fabs(x), 0.97f) << "design " << design << " rate " << rate;
                        }
                    }
                }
                EXPECT_GT(enginetest::stereoPeak(first), 0.05f) << "design " << design << " rate " << rate;
            }
        }
    }
}

}  // namespace
