// Every program selected through the host plays its pads as their kind of
// drum: each pad of all 120 programs is audible, finite and bounded, kicks
// sit low, hi-hats high, shakers and cymbals bright; in factions 0..13 the
// toms ring at their tuned notes, rising in the order the engine's tom rows
// give them, and in factions 14..19 (recorded strokes and hand drums) the
// hand toms sit low and the strokes of the hi-hats and shakers high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio_support.h"
#include "engine/data/metal_tables.h"
#include "engine/data/tom_tables.h"
#include "instrument/catalogue/catalogue.h"

namespace {

using audiotest::AudioTest;
using audiotest::binHz;
using audiotest::Stereo;

constexpr int HitFrames = 14400;  // 0.3 s at 48 kHz
constexpr std::size_t FftSize = 16384;
constexpr int FirstHandPercussionProgram = 84;  // factions 14..19: strokes and hand percussion

// Tom 0..3 of a tom row are pads 13, 5, 14 and 6; their notes rise in
// that order.
constexpr int TomPadsRising[4] = {13, 5, 14, 6};

double noteHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct Measure {
    float peak = 0.0f;
    bool finite = true;
    double below200 = 0.0;  // share of the spectral power
    double above4k = 0.0;
    double centroidHz = 0.0;
    double strongestHz = 0.0;  // strongest line between 30 Hz and 2 kHz
    double prominence = 0.0;   // its magnitude over the median there
};

Measure measure(const Stereo& s) {
    Measure m;
    m.peak = audiotest::peak(s);
    m.finite = audiotest::allFinite(s);
    std::vector<float> mono(s.left.size());
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (s.left[i] + s.right[i]);
    const std::vector<double> mag = audiotest::spectrum(mono, FftSize);
    m.below200 = audiotest::energyBelow(mag, FftSize, 200.0);
    m.above4k = 1.0 - audiotest::energyBelow(mag, FftSize, 4000.0);
    double moment = 0.0, total = 0.0;
    std::size_t best = 0;
    std::vector<double> band;
    for (std::size_t k = 1; k < mag.size(); ++k) {
        const double hz = binHz(k, FftSize);
        moment += hz * mag[k] * mag[k];
        total += mag[k] * mag[k];
        if (hz > 30.0 && hz < 2000.0) {
            band.push_back(mag[k]);
            if (best == 0 || mag[k] > mag[best]) best = k;
        }
    }
    m.centroidHz = total > 0.0 ? moment / total : 0.0;
    m.strongestHz = binHz(best, FftSize);
    std::nth_element(band.begin(), band.begin() + static_cast<std::ptrdiff_t>(band.size() / 2), band.end());
    const double median = band[band.size() / 2];
    m.prominence = median > 0.0 ? mag[best] / median : 0.0;
    return m;
}

// Washes and chinas: most of their energy above 4 kHz, a dark kit's splash
// and a china's trash a little less.
constexpr double CymbalAbove4kShare = 0.4;

class ProgramPads : public AudioTest {
  protected:
    // Factions 14..19: recorded kicks and strokes, synthesized hand drums.
    static void checkStrokeOrHandPad(int pad, const Measure& m) {
        switch (pad) {
            case 0:
            case 8:
                EXPECT_GT(m.below200, 0.8) << "a kick sits low";
                break;
            case 1:
                EXPECT_GT(m.centroidHz, 1000.0) << "a snare cracks";
                EXPECT_LT(m.below200, 0.5);
                break;
            case 2:
            case 3:
            case 11:
                EXPECT_GT(m.above4k, 0.5) << "hi-hats and shakers are bright";
                EXPECT_LT(m.below200, 0.05);
                break;
            case 12:
                // A china's trash reaches down into the mids.
                EXPECT_GT(m.above4k, CymbalAbove4kShare) << "cymbals are bright";
                EXPECT_LT(m.below200, 0.05);
                break;
            case 5:
            case 6:
            case 13:
            case 14:
                EXPECT_LT(m.centroidHz, 1000.0) << "a hand tom sits low";
                break;
            default:
                break;
        }
    }

    // One pad, alone: everything before is silenced at the same frame.
    Measure hit(int program, int pad) {
        const auto velocity = static_cast<std::uint8_t>(100 + (program + 3 * pad) % 28);
        return measure(render(HitFrames, {ktest::midi(0, 0xB0, 123, 0),
                                          ktest::midi(0, 0x90, static_cast<std::uint8_t>(36 + pad), velocity)}));
    }

    void checkProgram(int program) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        host.setProgram(program);
        ASSERT_EQ(host.program(), program);
        const uint32_t design = ProgramKitDesign[program];
        const bool synthesized = program < FirstHandPercussionProgram;
        double tomHz[16] = {};
        for (int pad = 0; pad < 16; ++pad) {
            SCOPED_TRACE(testing::Message() << "pad " << pad);
            const Measure m = hit(program, pad);
            ASSERT_TRUE(m.finite);
            EXPECT_GT(m.peak, 0.02f) << "audible";
            EXPECT_LT(m.peak, 1.0f) << "bounded";
            if (!synthesized) {
                checkStrokeOrHandPad(pad, m);
                continue;
            }
            switch (pad) {
                case 0:
                case 8:
                    EXPECT_GT(m.below200, 0.8) << "a kick sits low";
                    break;
                case 2:
                case 3:
                    EXPECT_GT(m.above4k, 0.5) << "a hi-hat is bright";
                    break;
                case 11:
                    EXPECT_GT(m.centroidHz, 2500.0) << "a shaker is bright";
                    EXPECT_LT(m.below200, 0.05);
                    break;
                case 12: {
                    // Ride and bell cymbals carry strong partials below 2 kHz; the
                    // washes are held to the hats' bound.
                    const int model = MetalRows[design].cymbalModel;
                    EXPECT_GT(m.centroidHz, 2000.0) << "cymbal model " << model;
                    EXPECT_LT(m.below200, 0.05);
                    if (model == 17 || model == 21 || model == 22) {
                        EXPECT_GT(m.above4k, CymbalAbove4kShare) << "cymbal model " << model;
                    }
                    break;
                }
                case 5:
                case 6:
                case 13:
                case 14:
                    EXPECT_GT(m.prominence, 20.0) << "a tom is pitched";
                    tomHz[pad] = m.strongestHz;
                    break;
                default:
                    break;
            }
        }
        if (!synthesized) return;
        for (int t = 0; t < 4; ++t) {
            const int pad = TomPadsRising[t];
            const double expected = noteHz(TomRows[design].note[t]);
            EXPECT_LT(std::fabs(12.0 * std::log2(tomHz[pad] / expected)), 1.0)
                << "tom pad " << pad << " at " << tomHz[pad] << " Hz, its note at " << expected << " Hz";
            if (t > 0) {
                EXPECT_GT(tomHz[pad], tomHz[TomPadsRising[t - 1]]) << "pad " << pad;
            }
        }
    }
};

// A few programs of both kinds, for every build.
TEST_F(ProgramPads, SampleProgramsSoundAsTheirPads) {
    for (int program : {0, 41, 83, 84, 119}) checkProgram(program);
}

TEST_F(ProgramPads, EveryProgramSoundsAsItsPadsHeavy) {
    for (int program = 0; program < ProgramCount; ++program) checkProgram(program);
}

}  // namespace
