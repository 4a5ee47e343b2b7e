// Modal percussion over every program pad: what each pad sounds like for
// its factory category, and finite, bounded output over rates, velocities
// and macro extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "framework/float_mode.h"
#include "modal_test_support.h"

namespace {

using enginetest::MacroExtremes;
using enginetest::MacroSet;
using modaltest::entryOf;
using modaltest::FactionProgramDesigns;
using modaltest::hit;
using modaltest::ModalPads;
using modaltest::renderVoice;

enum class Category { Rim, Cymbals, Shaker, Percussion };

// The factory category of a modal pad of program 0..83 (pad 7 is always the
// rim; pads 9, 10 and 15 are percussion but for these programs).
Category categoryOf(int program, uint32_t pad) {
    static const std::set<int> pad9Shaker = {28};
    static const std::set<int> pad10Cymbals = {23};
    static const std::set<int> pad15Shaker = {14, 16, 17, 23, 26, 36, 46, 55, 73, 75, 83};
    static const std::set<int> pad15Cymbals = {27, 33, 39, 53, 59};
    if (pad == 7) {
        return Category::Rim;
    }
    if (pad == 9 && pad9Shaker.count(program) != 0) {
        return Category::Shaker;
    }
    if (pad == 10 && pad10Cymbals.count(program) != 0) {
        return Category::Cymbals;
    }
    if (pad == 15 && pad15Shaker.count(program) != 0) {
        return Category::Shaker;
    }
    if (pad == 15 && pad15Cymbals.count(program) != 0) {
        return Category::Cymbals;
    }
    return Category::Percussion;
}

int countStrikes(const KitState* kit, Voice* voice, std::vector<float>* samples) {
    int strikes = 0;
    while (voice->position < voice->length) {
        const int32_t before = voice->modal.pulsesLeft;
        samples->push_back(renderModal(kit, voice));
        strikes += voice->modal.pulsesLeft != before ? 1 : 0;
    }
    return strikes;
}

// Every program pad plays through kitTriggerPad and sounds like its
// category: rims short and bright; cymbals long, with a crash centred above
// 3 kHz and nothing below 1.5 kHz (the recipes' base frequencies stop at
// 2040 Hz, so the ringing modes cannot lie mostly above 4 kHz); shakers as
// trains of strikes; and everything audible.
TEST(ModalSound, ProgramPadsSoundLikeTheirCategory) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    for (int program = 0; program < enginetest::FactionProgramCount; ++program) {
        const int design = FactionProgramDesigns[program];
        for (uint32_t pad : ModalPads) {
            SCOPED_TRACE(testing::Message() << "program " << program << " design " << design << " pad " << pad);
            auto kit = modaltest::quietKit(design, rate);
            Voice* voice = hit(kit.get(), pad, 1.0f);
            ASSERT_NE(voice, nullptr);
            ASSERT_NE(voice->modal.model, 0);
            std::vector<float> samples;
            const int strikes = countStrikes(kit.get(), voice, &samples);
            const double seconds = static_cast<double>(samples.size()) / rate;
            EXPECT_GT(enginetest::peak(samples), 0.1f);
            switch (categoryOf(program, pad)) {
                case Category::Rim:
                    EXPECT_LT(seconds, 0.4);
                    EXPECT_GT(modaltest::centroid(samples, rate), 800.0);
                    break;
                case Category::Cymbals: {
                    EXPECT_GT(seconds, 1.0);
                    const std::vector<float> attack(samples.begin(), samples.begin() + 4800);
                    EXPECT_GT(modaltest::centroid(attack, rate), 3000.0);
                    samples.resize(32768);
                    EXPECT_GT(modaltest::energyAbove(samples, rate, 1500.0), 0.95);
                    EXPECT_GT(modaltest::centroid(samples, rate), 2000.0);
                    break;
                }
                case Category::Shaker:
                    EXPECT_GE(strikes, 4);
                    break;
                case Category::Percussion:
                    break;
            }
        }
    }
}

// Renders one voice on its own and checks every sample: finite and within
// the renderer's bound (a saturated body times the end fade and
// outputGain, which stays below 1).
void expectBoundedVoice(int design, uint32_t pad, float rate, float velocity, const MacroSet& macros) {
    auto kit = enginetest::makeKit(static_cast<uint32_t>(design), rate, macros);
    Voice* voice = hit(kit.get(), pad, velocity);
    ASSERT_NE(voice, nullptr) << "design " << design << " pad " << pad;
    ASSERT_GT(voice->length, 0);
    const float bound = voice->modal.outputGain;
    ASSERT_LT(bound, 1.0f);
    float largest = 0.0f;
    while (voice->position < voice->length) {
        const float s = renderModal(kit.get(), voice);
        if (!(std::fabs(s) <= bound)) {
            ADD_FAILURE() << "design " << design << " pad " << pad << " rate " << rate << " velocity " << velocity
                          << " macros " << macros.name << ": sample " << s << " at " << voice->position - 1;
            return;
        }
        largest = std::max(largest, std::fabs(s));
    }
    EXPECT_GT(largest, 0.0f) << "design " << design << " pad " << pad << " rate " << rate;
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(std::isfinite(voice->modal.modeRe[k]) && std::isfinite(voice->modal.modeIm[k]));
    }
}

TEST(ModalSweep, EveryProgramPadStaysBoundedAtAllRatesHeavy) {
    vqd::ScopedFlushToZero flush;
    for (int design : FactionProgramDesigns) {
        for (uint32_t pad : ModalPads) {
            for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
                for (float velocity : {0.02f, 0.6f, 1.0f, 1.7f}) {
                    for (const MacroSet& macros : MacroExtremes) {
                        expectBoundedVoice(design, pad, rate, velocity, macros);
                    }
                }
            }
        }
    }
}

// The same at the lowest rate, where the band-edge fades and the waveguide's
// shortest delay matter most, and for a handful of designs at the highest.
TEST(ModalSweep, EveryProgramPadStaysBoundedAtTheRateExtremes) {
    vqd::ScopedFlushToZero flush;
    for (int design : FactionProgramDesigns) {
        for (uint32_t pad : ModalPads) {
            expectBoundedVoice(design, pad, 8000.0f, 1.0f, MacroExtremes[2]);
        }
    }
    for (int design : {0, 36, 47, 121, 167}) {
        for (uint32_t pad : ModalPads) {
            expectBoundedVoice(design, pad, 192000.0f, 0.5f, MacroExtremes[3]);
        }
    }
}

// Through the whole kit: all four modal pads of each program struck at
// once, rendered with the bus. The output stays finite and below the soft
// clip's ceiling.
TEST(ModalSweep, KitOutputStaysBelowTheClipCeiling) {
    vqd::ScopedFlushToZero flush;
    for (int design : FactionProgramDesigns) {
        for (const MacroSet& macros : {MacroExtremes[1], MacroExtremes[2]}) {
            auto kit = enginetest::makeKit(static_cast<uint32_t>(design), 22050.0f, macros);
            for (uint32_t pad : ModalPads) {
                ASSERT_NE(hit(kit.get(), pad, 1.0f), nullptr);
            }
            const enginetest::Stereo out = enginetest::render(kit.get(), 22050);
            const float ceiling = 0.97f * KitDesignOutputTrim[design];
            for (const std::vector<float>* side : {&out.left, &out.right}) {
                for (float s : *side) {
                    ASSERT_TRUE(std::isfinite(s)) << "design " << design;
                    ASSERT_LT(std::fabs(s), ceiling) << "design " << design << " macros " << macros.name;
                }
            }
            EXPECT_GT(enginetest::peak(out.left), 0.01f) << "design " << design;
        }
    }
}

}  // namespace
