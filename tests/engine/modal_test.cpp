// Modal percussion: the set-up's voices for design 0, its declines, its
// noise use, and the sound it renders: pitch, tuning, strike trains, the
// end fade, band-edge fades, the waveguide body and bit-exact results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine/kit_bus.h"
#include "framework/float_mode.h"
#include "modal_test_support.h"

namespace {

using enginetest::blankKit;
using enginetest::Fnv1a;
using modaltest::entryOf;
using modaltest::hit;
using modaltest::quietKit;
using modaltest::renderVoice;

// Design 0 at 48 kHz, velocity 1, default macros but drift 0.
TEST(ModalSetup, DesignZeroVoicesAt48k) {
    struct Case {
        uint32_t pad;
        int32_t length;
        int32_t voiceKind;
        int32_t strikes;
        int32_t pulseInterval;
        float send;
        float gainL;
        float gainR;
        float outputGain;
    };
    const Case cases[] = {
        {7, 8432, RimKind, 1, 937, 0.38f, 0.98f, 0.8722f, 0.86f},
        {9, 8249, PercussionKind, 1, 854, 0.3692f, 0.98f, 0.842898f, 0.82f},
        {10, 50171, PercussionKind, 1, 745, 0.5148f, 0.844215f, 0.97812f, 0.82f},
        {15, 25321, PercussionKind, 4, 2463, 0.3848f, 0.86555f, 0.97736f, 0.82f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        auto kit = quietKit(0, 48000.0f);
        Voice* voice = hit(kit.get(), c.pad, 1.0f);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->modal.model, entryOf(0, c.pad).model);
        EXPECT_EQ(voice->length, c.length);
        EXPECT_NEAR(voice->attackLength, 289, 1);  // 0.006 * 48000 is a whole number
        EXPECT_EQ(voice->voiceKind, c.voiceKind);
        EXPECT_EQ(voice->pad, static_cast<int32_t>(c.pad));
        EXPECT_EQ(voice->faction, 0);
        EXPECT_EQ(voice->modal.pulsesLeft, c.strikes);
        EXPECT_EQ(voice->modal.pulseInterval, c.pulseInterval);
        EXPECT_NEAR(voice->send, c.send, 1e-6f);
        EXPECT_NEAR(voice->gainL, c.gainL, 1e-6f);
        EXPECT_NEAR(voice->gainR, c.gainR, 1e-6f);
        EXPECT_NEAR(voice->modal.outputGain, c.outputGain, 1e-7f);
        EXPECT_EQ(voice->chokeGain, 1.0f);
        EXPECT_EQ(voice->chokeMultiplier, 1.0f);
        EXPECT_EQ(voice->envelopeLevel[0], 1.0f);
        EXPECT_EQ(voice->envelopeLevel[1], 1.0f);
        EXPECT_EQ(kit->tailCountdown, static_cast<uint32_t>(c.length) + kitBusTail(kit.get()));
    }
}

TEST(ModalSetup, DeclinesWithoutTouchingTheKit) {
    struct Case {
        int design;
        uint32_t pad;
        float velocity;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case
        cases
            [] =
                {
                    {0, 0, 1.0f},  {0, 1, 1.0f},   {0, 2, 1.0f},  {0, 5, 1.0f},  {0, 8, 1.0f},
                    {0, 11, 1.0f}, {0, 12, 1.0f},  {0, 13, 1.0f}, {0, 14, 1.0f}, {0, 16, 1.0f},
                    {1, 7, 1.0f},  {165, 9, 1.0f},  // designs that are no program have no recipe
                    {0, 7, 0.0f},  {0, 9, -0.5f},  {0, 10, nan},
                };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "design " << c.design << " pad " << c.pad << " velocity " << c.velocity);
        auto kit = quietKit(c.design, 48000.0f);
        std::vector<unsigned char> before(sizeof(KitState));
        std::memcpy(before.data(), kit.get(), sizeof(KitState));
        EXPECT_EQ(setupModal(kit.get(), c.pad, c.velocity), 0);
        EXPECT_EQ(std::memcmp(before.data(), kit.get(), sizeof(KitState)), 0);
    }
    EXPECT_EQ(setupModal(nullptr, 7, 1.0f), 0);
    auto blank = blankKit();
    EXPECT_EQ(setupModal(blank.get(), 7, 1.0f), 0);
    EXPECT_EQ(blank->voices[0].active, 0);
}

// A recipe whose model or pattern byte lies outside its table would read
// past ModalModels: it is declined rather than played.
TEST(ModalSetup, RecipeBytesOutsideTheirTablesAreNotPlayed) {
    struct Case {
        uint8_t model;
        uint8_t pattern;
        bool playable;
    };
    const Case cases[] = {
        {0, 0, false}, {1, 0, true},  {16, 0, true}, {17, 0, false},  {255, 0, false},
        {1, 6, true},  {16, 6, true}, {1, 7, false}, {5, 255, false},
    };
    for (const Case& c : cases) {
        ModalEntry entry = {c.model, c.pattern, 50, 50, 50, 0, 500, 200};
        EXPECT_EQ(modalEntryIsPlayable(&entry), c.playable) << int(c.model) << "/" << int(c.pattern);
    }
    // Every recipe the kits hold is either absent (model 0) or playable.
    for (int design = 0; design < KitDesignCount; ++design) {
        for (const ModalEntry& entry : ModalRows[design].slot) {
            EXPECT_TRUE(entry.model == 0 || modalEntryIsPlayable(&entry)) << "design " << design;
        }
    }
}

// The set-up takes one draw of the kit's noise and seeds the voice's own
// generator from it, so later hits on the kit follow a known sequence.
TEST(ModalSetup, TakesOneDrawOfTheKitNoise) {
    auto kit = quietKit(0, 44100.0f);
    uint32_t expected = kit->noiseState;
    const uint32_t draw = noiseNext(&expected);
    uint32_t voiceSeed = draw | 1u;
    noiseNext(&voiceSeed);
    Voice* voice = hit(kit.get(), 10, 0.8f);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(kit->noiseState, expected);
    EXPECT_EQ(voice->modal.modalNoise, voiceSeed);
}

// The model receives the velocity as it came and clamps it itself.
TEST(ModalSetup, VelocityAboveOneActsAsOne) {
    auto a = quietKit(0, 48000.0f);
    auto b = quietKit(0, 48000.0f);
    kitSetMacro(a.get(), MacroDrift, 0.8f);
    kitSetMacro(b.get(), MacroDrift, 0.8f);
    for (uint32_t pad : modaltest::ModalPads) {
        Voice* loud = hit(a.get(), pad, 1.5f);
        Voice* full = hit(b.get(), pad, 1.0f);
        ASSERT_NE(loud, nullptr);
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(std::memcmp(loud, full, sizeof(Voice)), 0) << "pad " << pad;
    }
}

// A new hit on a Modal pad leaves the older voice ringing untouched.
TEST(ModalSetup, NewHitDoesNotChokeTheOlderVoice) {
    auto kit = quietKit(0, 48000.0f);
    Voice* first = hit(kit.get(), 10, 1.0f);
    ASSERT_NE(first, nullptr);
    const int32_t length = first->length;
    modaltest::renderLeft(kit.get(), 4800);
    Voice* second = hit(kit.get(), 10, 1.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->active, 1);
    EXPECT_EQ(first->length, length);
    EXPECT_EQ(first->chokeMultiplier, 1.0f);
    EXPECT_EQ(first->chokeGain, 1.0f);
    const float late = enginetest::peak(modaltest::renderLeft(kit.get(), 40000));
    EXPECT_GT(late, 0.01f);
    EXPECT_EQ(first->active, 1);
}

// Design 0's pad 7 sounds at its base frequency, an octave lower at tune 0
// and an octave higher at tune 1.
TEST(ModalRender, DesignZeroPad7StrongestLineFollowsTune) {
    vqd::ScopedFlushToZero flush;
    const struct {
        float tune;
        double hz;
    } cases[] = {{0.0f, 790.0}, {0.5f, 1580.0}, {1.0f, 3160.0}};
    for (const auto& c : cases) {
        auto kit = quietKit(0, 48000.0f);
        kitSetMacro(kit.get(), MacroTune, c.tune);
        ASSERT_NE(hit(kit.get(), 7, 1.0f), nullptr);
        const std::vector<float> out = modaltest::renderLeft(kit.get(), 8432);
        EXPECT_NEAR(modaltest::strongestLine(out, 48000.0, 100.0, 20000.0), c.hz, 0.01 * c.hz) << "tune " << c.tune;
    }
}

// The voice sounds from its first sample (the first strike falls on
// position 0) to its length; its last attackLength samples are the same
// voice rendered without an end, scaled by a linear fade to 0.
TEST(ModalRender, SoundsToItsLengthWithAnEndFade) {
    vqd::ScopedFlushToZero flush;
    for (uint32_t pad : modaltest::ModalPads) {
        SCOPED_TRACE(pad);
        auto kit = quietKit(0, 48000.0f);
        Voice* voice = hit(kit.get(), pad, 1.0f);
        ASSERT_NE(voice, nullptr);
        const int32_t length = voice->length;
        const int32_t fadeLength = voice->attackLength;

        Voice faded = *voice;
        Voice endless = *voice;
        endless.length = 2 * length;
        const std::vector<float> samples = renderVoice(kit.get(), &faded);
        ASSERT_EQ(samples.size(), static_cast<size_t>(length));
        EXPECT_NE(samples[0], 0.0f);
        for (int32_t p = 0; p < length; ++p) {
            const float open = renderModal(kit.get(), &endless);
            const double fade = std::min(1.0, static_cast<double>(length - p) / fadeLength);
            ASSERT_NEAR(samples[p], open * fade, 1e-6 * std::fabs(open) + 1e-30) << "position " << p;
        }

        const std::vector<float> first = modaltest::renderLeft(kit.get(), length - 1);
        EXPECT_NE(first[0], 0.0f);
        EXPECT_EQ(voice->active, 1);
        modaltest::renderLeft(kit.get(), 1);
        EXPECT_EQ(voice->active, 0);
    }
}

// Strike positions of a voice, found while rendering it sample by sample.
std::vector<int32_t> strikePositions(const KitState* kit, Voice* voice, std::vector<float>* samples) {
    std::vector<int32_t> positions;
    while (voice->position < voice->length) {
        const int32_t before = voice->modal.pulsesLeft;
        const int32_t position = voice->position;
        const float s = renderModal(kit, voice);
        if (samples != nullptr) {
            samples->push_back(s);
        }
        if (voice->modal.pulsesLeft != before) {
            positions.push_back(position);
        }
    }
    return positions;
}

// Strike trains: how many strikes come and how the gaps run, from the
// pattern or the model's own train.
TEST(ModalRender, StrikeTrainsKeepTheirSpacing) {
    vqd::ScopedFlushToZero flush;
    struct Case {
        const char* what;
        int design;
        uint32_t pad;
        int32_t strikes;
        double gapFactor;  // the base gap's change per strike, in whole samples
        double jitter;     // largest relative deviation of a gap
    };
    const Case cases[] = {
        {"pattern 3 accelerates", 0, 15, 4, 0.73, 0.06}, {"model 12 accelerates", 56, 9, 14, 0.947, 0.06},
        {"model 10 slows down", 6, 10, 5, 1.082, 0.06},  {"model 11 rattles", 32, 15, 16, 1.0, 0.67},
        {"model 16 rattles", 40, 10, 5, 1.0, 0.67},      {"pattern 6 rolls", 90, 15, 5, 1.0, 0.06},
        {"pattern 2 flams", 38, 9, 2, 1.0, 0.06},        {"single stroke", 0, 7, 1, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto kit = quietKit(c.design, 48000.0f);
        Voice* voice = hit(kit.get(), c.pad, 1.0f);
        ASSERT_NE(voice, nullptr);
        double gap = voice->modal.pulseInterval;
        const std::vector<int32_t> strikes = strikePositions(kit.get(), voice, nullptr);
        ASSERT_EQ(static_cast<int32_t>(strikes.size()), c.strikes);
        EXPECT_EQ(strikes[0], 0);
        for (size_t i = 1; i < strikes.size(); ++i) {
            const double ratio = (strikes[i] - strikes[i - 1]) / gap;
            EXPECT_GE(ratio, 1.0 - c.jitter - 0.002) << "gap " << i;
            EXPECT_LE(ratio, 1.0 + c.jitter + 0.002) << "gap " << i;
            gap = std::floor(gap * c.gapFactor);
        }
    }
}

// Each strike of design 0's pad 15 rings the body up again.
TEST(ModalRender, EachStrikeRaisesTheLevel) {
    vqd::ScopedFlushToZero flush;
    auto kit = quietKit(0, 48000.0f);
    Voice* voice = hit(kit.get(), 15, 1.0f);
    ASSERT_NE(voice, nullptr);
    std::vector<float> samples;
    const std::vector<int32_t> strikes = strikePositions(kit.get(), voice, &samples);
    ASSERT_EQ(strikes.size(), 4u);
    for (size_t i = 1; i < strikes.size(); ++i) {
        const size_t at = static_cast<size_t>(strikes[i]);
        const float before = enginetest::peak(samples, at - 192, at);
        const float after = enginetest::peak(samples, at, at + 192);
        EXPECT_GT(after, 1.2f * before) << "strike " << i;
    }
}

// The peak follower that the allocator weighs starts at 1, falls by its
// coefficient every sample and is raised again by each strike.
TEST(ModalRender, PeakFollowerTracksTheStrikes) {
    vqd::ScopedFlushToZero flush;
    auto kit = quietKit(0, 48000.0f);
    Voice* voice = hit(kit.get(), 15, 1.0f);
    ASSERT_NE(voice, nullptr);
    const float coef = voice->modal.peakCoef;
    float expected = 1.0f;
    float strikeHeight = voice->modal.pulseGain;
    int strikes = 0;
    for (int32_t p = 0; p < 3000; ++p) {
        const int32_t before = voice->modal.pulsesLeft;
        renderModal(kit.get(), voice);
        expected *= coef;
        if (voice->modal.pulsesLeft != before) {
            expected = std::fmax(expected, strikeHeight);
            strikeHeight *= voice->modal.pulseGainStep;
            ++strikes;
        }
        ASSERT_NEAR(voice->envelopeLevel[0], expected, 1e-5f * expected + 1e-7f) << "position " << p;
        ASSERT_EQ(voice->envelopeLevel[0], voice->envelopeLevel[1]);
    }
    EXPECT_EQ(strikes, 2);
}

// A mode above 0.44 of the rate gets no gain: at 8 kHz the upper modes of
// design 0's pad 7 (4.3 kHz and more) would otherwise ring at the band edge,
// where their clamped frequency lies; at 48 kHz the first of them sounds.
std::vector<double> designZeroPad7Spectrum(float rate) {
    auto kit = quietKit(0, rate);
    Voice* voice = hit(kit.get(), 7, 1.0f);
    EXPECT_NE(voice, nullptr);
    return voice == nullptr ? std::vector<double>() : modaltest::powerSpectrum(renderVoice(kit.get(), voice), 1 << 15);
}

TEST(ModalRender, ModesAboveTheBandAreSilent) {
    vqd::ScopedFlushToZero flush;
    const std::vector<double> low = designZeroPad7Spectrum(8000.0f);
    const double lowBase = modaltest::lineLevel(low, 8000.0, 1580.0, 20.0);
    EXPECT_LT(modaltest::lineLevel(low, 8000.0, 0.438 * 8000.0, 20.0), 1e-4 * lowBase);

    const std::vector<double> high = designZeroPad7Spectrum(48000.0f);
    const double highBase = modaltest::lineLevel(high, 48000.0, 1580.0, 20.0);
    EXPECT_GT(modaltest::lineLevel(high, 48000.0, 2.72 * 1580.0, 30.0), 0.005 * highBase);
}

// The delay-line body of model 8 sounds at the recipe's base frequency (its
// modes lie at 0.74, 1.41, ... times it), at low and high rates alike: the
// line is decimated so that it always spans the period.
TEST(ModalRender, WaveguideBodySoundsAtTheBaseFrequency) {
    vqd::ScopedFlushToZero flush;
    const struct {
        int design;
        uint32_t pad;
    } cases[] = {{36, 10}, {38, 15}, {120, 10}, {42, 9}};
    for (const auto& c : cases) {
        const ModalEntry& entry = entryOf(c.design, c.pad);
        ASSERT_EQ(entry.model, 8);
        for (float rate : {22050.0f, 48000.0f, 192000.0f}) {
            SCOPED_TRACE(testing::Message() << "design " << c.design << " pad " << c.pad << " rate " << rate);
            auto kit = quietKit(c.design, rate);
            Voice* voice = hit(kit.get(), c.pad, 1.0f);
            ASSERT_NE(voice, nullptr);
            ASSERT_EQ(voice->modal.model, entry.model);
            std::vector<float> samples = renderVoice(kit.get(), voice);
            samples.resize(std::min(samples.size(), static_cast<size_t>(rate)));
            const double hz = modaltest::strongestLine(samples, rate, 60.0, 4000.0);
            EXPECT_NEAR(hz, entry.baseHz, 0.03 * entry.baseHz);
        }
    }
}

// One voice of every model rendered and hashed: the committed value must
// come out on every architecture, with and without flush-to-zero.
uint32_t modelsHash() {
    Fnv1a hash;
    bool seen[ModalModelLast + 1] = {};
    for (int design : modaltest::FactionProgramDesigns) {
        for (uint32_t pad : modaltest::ModalPads) {
            const int model = entryOf(design, pad).model;
            if (seen[model]) {
                continue;
            }
            seen[model] = true;
            auto kit = enginetest::makeKit(static_cast<uint32_t>(design), 44100.0f);
            kitSetMacro(kit.get(), MacroDrift, 0.9f);
            kitSetMacro(kit.get(), MacroTune, 0.62f);
            Voice* voice = hit(kit.get(), pad, 0.83f);
            if (voice == nullptr) {
                ADD_FAILURE() << "design " << design << " pad " << pad;
                continue;
            }
            while (voice->position < voice->length) {
                hash.real(renderModal(kit.get(), voice));
            }
            hash.word(static_cast<uint32_t>(voice->length));
            hash.word(voice->modal.auxPhase[0]);
            hash.word(voice->modal.modalNoise);
        }
    }
    for (int model = ModalModelFirst; model <= ModalModelLast; ++model) {
        EXPECT_TRUE(seen[model]) << "no program pad plays model " << model;
    }
    return hash.value();
}

constexpr uint32_t ModelsHash = 1266122785u;

TEST(ModalRender, SameBitsOnEveryArchitecture) {
    EXPECT_EQ(modelsHash(), ModelsHash) << "variant " << KT_VARIANT;
}

TEST(ModalRender, SameBitsOnEveryArchitectureWithFlushToZero) {
    vqd::ScopedFlushToZero flush;
    EXPECT_EQ(modelsHash(), ModelsHash) << "variant " << KT_VARIANT;
}

}  // namespace
