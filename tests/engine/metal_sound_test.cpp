// What the metal pads sound like through the real engine: every program's
// hats, shaker and cymbal are audible and sound their part (bright hats,
// bright cymbals, grainy shakers), their partials follow tune, and every
// recipe stays finite and bounded over rates, velocities and macro extremes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine/data/metal_tables.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"

namespace {

using enginetest::voiceOfPad;

using enginetest::KitPtr;
using enginetest::makeKit;
using enginetest::render;

constexpr uint32_t MetalPads[4] = {2, 3, 11, 12};
constexpr double Pi = 3.14159265358979323846;

// The program designs that play metal recipes (factions 0..13).
std::vector<uint32_t> metalDesigns() {
    std::vector<uint32_t> designs;
    for (uint32_t design = 0; design < static_cast<uint32_t>(FirstSpecialDesign); ++design) {
        if (MetalRows[design].hatModel != 0) {
            designs.push_back(design);
        }
    }
    return designs;
}

// Power spectrum summed over consecutive Hann windows of size n.
std::vector<double> powerSpectrum(const std::vector<float>& x, size_t n) {
    std::vector<double> power(n / 2, 0.0);
    std::vector<std::complex<double>> frame(n);
    for (size_t start = 0; start + n <= x.size(); start += n) {
        for (size_t i = 0; i < n; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2.0 * Pi * static_cast<double>(i) / static_cast<double>(n));
            frame[i] = window * x[start + i];
        }
        enginetest::fft(frame);
        for (size_t b = 0; b < n / 2; ++b) {
            power[b] += std::norm(frame[b]);
        }
    }
    return power;
}

struct Brightness {
    double aboveFourK;  // share of the power above 4 kHz
    double centroidHz;
};

Brightness brightnessOf(const std::vector<float>& x, float rate) {
    const size_t n = 2048;
    const std::vector<double> power = powerSpectrum(x, n);
    double total = 0.0;
    double above = 0.0;
    double moment = 0.0;
    for (size_t b = 1; b < power.size(); ++b) {
        const double hz = static_cast<double>(b) * rate / static_cast<double>(n);
        total += power[b];
        moment += hz * power[b];
        if (hz >= 4000.0) {
            above += power[b];
        }
    }
    return {above / total, moment / total};
}

// Frequency of the strongest line between lo and hi, refined by a parabola
// through the log power of its neighbours.
double strongestLineHz(const std::vector<float>& x, float rate, double lo, double hi) {
    const size_t n = 32768;
    const std::vector<double> power = powerSpectrum(x, n);
    const double binHz = rate / static_cast<double>(n);
    size_t best = static_cast<size_t>(lo / binHz);
    for (size_t b = best; b < power.size() - 1 && static_cast<double>(b) * binHz <= hi; ++b) {
        if (power[b] > power[best]) {
            best = b;
        }
    }
    const double a = std::log(power[best - 1]);
    const double b = std::log(power[best]);
    const double c = std::log(power[best + 1]);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double>(best) + offset) * binHz;
}

// Onsets in the envelope: local maxima of the 1 ms level that stand 20 %
// above both neighbours.
int grainCount(const std::vector<float>& x, float rate) {
    const size_t window = static_cast<size_t>(rate / 1000.0f);
    std::vector<double> level;
    for (size_t start = 0; start + window <= x.size(); start += window) {
        double sum = 0.0;
        for (size_t i = 0; i < window; ++i) {
            sum += double(x[start + i]) * x[start + i];
        }
        level.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    int count = 0;
    for (size_t i = 1; i + 1 < level.size(); ++i) {
        if (level[i] > level[i - 1] && level[i] >= level[i + 1] &&
            level[i] > 1.2 * std::fmin(level[i - 1], level[i + 1])) {
            ++count;
        }
    }
    return count;
}

// One hit rendered dry through the kit (no reverb or echo return) for its
// whole length or at most the given frames.
std::vector<float> dryHit(uint32_t design, uint32_t pad, float rate, int32_t maxFrames, float tune = 0.5f) {
    KitPtr kit = makeKit(design, rate);
    kitSetMacro(kit.get(), MacroSpace, 0.0f);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    kitSetMacro(kit.get(), MacroTune, tune);
    kitTriggerPad(kit.get(), pad, 1.0f);
    const Voice* voice = voiceOfPad(kit.get(), pad);
    if (voice == nullptr || voice->metal.model == 0) {
        return {};
    }
    const int32_t frames = voice->length < maxFrames ? voice->length : maxFrames;
    return render(kit.get(), frames).left;
}

void expectTypicalSound(uint32_t design) {
    const float rate = 48000.0f;
    for (uint32_t pad : MetalPads) {
        const std::vector<float> x = dryHit(design, pad, rate, 24576);
        ASSERT_FALSE(x.empty()) << "design " << design << " pad " << pad << " plays no metal voice";
        const float peak = enginetest::peak(x);
        EXPECT_GT(peak, 0.02f) << "design " << design << " pad " << pad;
        const Brightness bright = brightnessOf(x, rate);
        if (pad == 2 || pad == 3) {
            EXPECT_GT(bright.aboveFourK, 0.5) << "design " << design << " hat pad " << pad;
        } else if (pad == 12) {
            // The ride and bell models carry strong partials below 2 kHz, so
            // only the washes are held to the hats' bound.
            const int model = MetalRows[design].cymbalModel;
            EXPECT_GT(bright.centroidHz, 2000.0) << "design " << design << " cymbal model " << model;
            if (model == 17 || model == 21 || model == 22) {
                EXPECT_GT(bright.aboveFourK, 0.5) << "design " << design << " cymbal model " << model;
            }
        } else {
            EXPECT_GT(bright.centroidHz, 2500.0) << "design " << design << " shaker";
            EXPECT_GE(grainCount(x, rate), 20) << "design " << design << " shaker";
        }
    }
}

TEST(MetalSound, DesignZeroPadsSoundTheirPart) {
    expectTypicalSound(0);
    // Hats and shaker are short, the cymbal rings on.
    const float rate = 48000.0f;
    EXPECT_LT(dryHit(0, 2, rate, 1 << 30).size(), 0.2f * rate);
    EXPECT_GT(dryHit(0, 12, rate, 1 << 30).size(), 1.2f * rate);
}

TEST(MetalSound, EveryProgramPadSoundsItsPartHeavy) {
    const std::vector<uint32_t> designs = metalDesigns();
    ASSERT_EQ(designs.size(), 84u);
    for (uint32_t design : designs) {
        expectTypicalSound(design);
    }
}

// The partials scale with the pitch factor: design 0's cymbal (model 20)
// has its strongest line on its second partial, 1.49 times its base of
// 481 Hz times 1.0558, an octave lower at tune 0 and higher at tune 1.
TEST(MetalSound, TuneMovesThePartials) {
    const float rate = 48000.0f;
    const double middle = strongestLineHz(dryHit(0, 12, rate, 32768, 0.5f), rate, 300.0, 4000.0);
    EXPECT_NEAR(middle, 481.0 * 1.0558 * 1.49, 0.01 * 757.0);
    const double low = strongestLineHz(dryHit(0, 12, rate, 32768, 0.0f), rate, 150.0, 4000.0);
    const double high = strongestLineHz(dryHit(0, 12, rate, 32768, 1.0f), rate, 300.0, 6000.0);
    // fastExp(+-ln 2) is 2 and 0.5 within 0.05 %.
    EXPECT_NEAR(high / middle, 2.0, 0.004);
    EXPECT_NEAR(low / middle, 0.5, 0.001);
}

struct SweepResult {
    float peakVoice = 0.0f;
    float quietestVoice = 1e30f;
};

// One hit: the voice itself is stepped on a copy (finite, bounded, audible),
// the kit renders the original through its bus (finite, below the clip).
void sweepHit(KitState* kit, uint32_t design, uint32_t pad, float velocity, int32_t busFrames, SweepResult* result) {
    kitTriggerPad(kit, pad, velocity);
    Voice* voice = voiceOfPad(kit, pad);
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(voice->metal.model, 0);
    Voice copy = *voice;
    float peak = 0.0f;
    // At most 2^16 samples: whole voices at 8 kHz, the first 1.5 s at
    // 44.1 kHz and 0.34 s at 192 kHz.
    const int32_t steps = copy.length < (1 << 16) ? copy.length : (1 << 16);
    for (int32_t p = 0; p < steps; ++p) {
        const float y = renderMetal(kit, &copy);
        ASSERT_TRUE(std::isfinite(y)) << "design " << design << " pad " << pad << " rate " << kit->rate << " p " << p;
        peak = std::fmax(peak, std::fabs(y));
    }
    EXPECT_LT(peak, 6.0f) << "design " << design << " pad " << pad << " rate " << kit->rate;
    EXPECT_GT(peak, 0.01f) << "design " << design << " pad " << pad << " rate " << kit->rate;
    result->peakVoice = std::fmax(result->peakVoice, peak);
    result->quietestVoice = std::fmin(result->quietestVoice, peak);

    // The bus is the kit's business: its first frames are enough to see that
    // the voice reaches it in a sound state.
    const float limit = 0.97f * kit->outputTrim;
    const int32_t frames = busFrames < copy.length ? busFrames : copy.length;
    const auto out = render(kit, frames);
    for (int32_t i = 0; i < frames; ++i) {
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]));
        ASSERT_LT(std::fabs(out.left[i]), limit);
        ASSERT_LT(std::fabs(out.right[i]), limit);
    }
    kitReset(kit);
}

// Each rate with all macros at 0 and at 1 for the softest and the hardest
// hit, and the default macros for a medium hit.
void sweepDesign(uint32_t design, const std::vector<float>& rates, int32_t busFrames, SweepResult* result) {
    struct Setting {
        float macros;  // -1: the defaults
        float velocity;
    };
    const Setting settings[] = {{0.0f, 0.05f}, {0.0f, 1.0f}, {1.0f, 0.05f}, {1.0f, 1.0f}, {-1.0f, 0.5f}};
    for (float rate : rates) {
        KitPtr kit = makeKit(design, rate);
        for (const Setting& setting : settings) {
            for (uint32_t macro = 0; macro < MacroCount; ++macro) {
                kitSetMacro(kit.get(), macro, setting.macros < 0.0f ? MacroDefaults[macro] : setting.macros);
            }
            for (uint32_t pad : MetalPads) {
                sweepHit(kit.get(), design, pad, setting.velocity, busFrames, result);
            }
        }
    }
}

TEST(MetalSweep, DesignZeroStaysFiniteAndBounded) {
    vqd::ScopedFlushToZero flush;
    SweepResult result;
    sweepDesign(0, {8000.0f, 44100.0f, 192000.0f}, 1 << 16, &result);
}

TEST(MetalSweep, EveryRecipeRateVelocityAndMacroExtremeHeavy) {
    vqd::ScopedFlushToZero flush;
    SweepResult result;
    for (uint32_t design : metalDesigns()) {
        sweepDesign(design, {8000.0f, 44100.0f, 192000.0f}, 2048, &result);
    }
    RecordProperty("loudestVoicePeak", std::to_string(result.peakVoice));
    RecordProperty("quietestVoicePeak", std::to_string(result.quietestVoice));
}

}  // namespace
