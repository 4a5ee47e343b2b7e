// The tuned tom played through the real trigger and renderers: the voice a
// design-0 hit sets up, its pitch, attack and length, the same-tom choke,
// re-strikes, the shell resonators of models 16 and 17, and the recipe
// checks that keep a bad row from indexing past the tom tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/data/tom_tables.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "engine_test_support.h"

namespace {

using enginetest::KitPtr;
using enginetest::makeKit;

constexpr uint32_t TomPads[4] = {13, 5, 14, 6};
constexpr double Pi = 3.14159265358979323846;

struct Macros {
    float decay = 0.5f;
    float metal = 0.35f;
    float space = 0.38f;
    float tune = 0.5f;
    float snap = 0.5f;
    float drift = 0.0f;
};

KitPtr tomKit(uint32_t design, float rate, const Macros& m = Macros()) {
    KitPtr kit = makeKit(design, rate);
    kitSetMacro(kit.get(), MacroDecay, m.decay);
    kitSetMacro(kit.get(), MacroMetal, m.metal);
    kitSetMacro(kit.get(), MacroSpace, m.space);
    kitSetMacro(kit.get(), MacroTune, m.tune);
    kitSetMacro(kit.get(), MacroSnap, m.snap);
    kitSetMacro(kit.get(), MacroDrift, m.drift);
    return kit;
}

// The most recently started TunedTom voice of a pad (the one at the
// smallest position), or null.
Voice* tomVoice(KitState* kit, uint32_t pad) {
    Voice* found = nullptr;
    for (Voice& voice : kit->voices) {
        if (voice.active != 0 && voice.tunedTom.model != 0 && voice.pad == static_cast<int32_t>(pad) &&
            (found == nullptr || voice.position < found->position)) {
            found = &voice;
        }
    }
    return found;
}

int activeVoices(const KitState* kit) {
    int count = 0;
    for (const Voice& voice : kit->voices) {
        count += voice.active != 0;
    }
    return count;
}

// The model's own mono output of a copy of the voice.
std::vector<float> renderCopy(const KitState* kit, Voice voice, int32_t frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (float& sample : out) {
        sample = renderVoiceSample(kit, &voice);
    }
    return out;
}

// Magnitude of the Hann-windowed DFT of samples[from, to) at a frequency
// (the window and the rotation advance by recurrence: no trigonometry per
// sample, which keeps the emulated ARM runs short).
double magnitudeAt(const std::vector<float>& samples, size_t from, size_t to, double hz, double rate) {
    const double span = static_cast<double>(to - from);
    const std::complex<double> turn = std::polar(1.0, -2.0 * Pi * hz / rate);
    const std::complex<double> windowTurn = std::polar(1.0, 2.0 * Pi / span);
    std::complex<double> rotation = 1.0;
    std::complex<double> window = 1.0;
    std::complex<double> sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += (0.5 - 0.5 * window.real()) * static_cast<double>(samples[i]) * rotation;
        rotation *= turn;
        window *= windowTurn;
    }
    return std::abs(sum);
}

// The strongest frequency within +-6 % of a guess, in steps of 0.05 %.
double peakNear(const std::vector<float>& samples, size_t from, size_t to, double guess, double rate) {
    double best = 0.0;
    double bestHz = 0.0;
    for (double hz = guess * 0.94; hz < guess * 1.06; hz += guess * 0.0005) {
        const double m = magnitudeAt(samples, from, to, hz, rate);
        if (m > best) {
            best = m;
            bestHz = hz;
        }
    }
    return bestHz;
}

double decayCoefficientOf(double seconds, double rate) {
    return 1.0 - 4.60517 / (seconds * rate + 2.302585);
}

// ---------------------------------------------------------------------------
// Design 0 at 48 kHz, velocity 1, default macros without drift.

struct DesignZeroTom {
    double decay1, decay2;  // of the tom's model
    double decayMs;
    double attackMs;  // of the tom's variant
};

TEST(TunedTomSetup, DesignZeroVoicesAtFortyEightKilohertz) {
    const DesignZeroTom toms[4] = {
        {0.83, 0.92, 345, 0.33},  // model 5, variant 4
        {0.83, 0.92, 295, 0.33},  // model 5, variant 4
        {0.52, 0.32, 242, 0.32},  // model 3, variant 1
        {0.72, 0.38, 197, 0.31},  // model 4, variant 7
    };
    const int models[4] = {5, 5, 3, 4};
    const int variants[4] = {4, 4, 1, 7};
    const double rate = 48000.0;
    // S and M of design 0 at velocity 1 and these macros.
    const double M = 0.12 + (0.35 - 0.3) * 0.61 + 0.0082 * 82;
    const double D = 0.88 * 0.5 + 0.35 + 0.8 * 0.25;
    const double sendSpace = 1.3 * 0.38 * 0.38 + 0.83;  // faction 0

    for (int tom = 0; tom < 4; ++tom) {
        SCOPED_TRACE(testing::Message() << "tom " << tom);
        auto kit = tomKit(0, 48000.0f);
        kitTriggerPad(kit.get(), TomPads[tom], 1.0f);
        ASSERT_EQ(activeVoices(kit.get()), 1);
        Voice* voice = tomVoice(kit.get(), TomPads[tom]);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->voiceKind, TomKind);
        EXPECT_EQ(voice->tunedTom.model, models[tom]);
        EXPECT_EQ(voice->tunedTom.variant, variants[tom]);
        EXPECT_EQ(voice->tunedTom.style, 2);
        EXPECT_EQ(voice->tunedTom.restrikesLeft, 0);  // variants 4, 1 and 7 strike once
        EXPECT_EQ(voice->tunedTom.clickLevel, 0.0f);
        for (float level : voice->envelopeLevel) {
            EXPECT_EQ(level, 1.0f);
        }

        const DesignZeroTom& t = toms[tom];
        const double T0 = 1.05 * t.decayMs / 1000.0 * D;
        const double T1 = (0.48 * M + 0.78) * t.decay1 * T0;
        const double T2 = (0.6 * M + 0.75) * t.decay2 * T0;
        const double attack = std::floor(rate * 0.77 * t.attackMs / 1000.0) + 1.0;
        const double length = std::floor(std::max({T0, T1, T2}) * rate * 1.9) + attack + 2.0;
        EXPECT_NEAR(voice->attackLength, attack, 1.0);
        EXPECT_NEAR(voice->length, length, 1.0);

        const double pan = (0.00065 * 67 + 0.017) * (2 * tom - 3);
        const double level = 0.79 - 0.018 * tom;
        EXPECT_NEAR(voice->gainL, level * (1.0 - std::max(pan, 0.0)), 1e-5);
        EXPECT_NEAR(voice->gainR, level * (1.0 + std::min(pan, 0.0)), 1e-5);
        EXPECT_NEAR(voice->send, (0.06 * tom + 0.0037 * 67 + 0.27) * sendSpace, 1e-5);
        EXPECT_GE(kit->tailCountdown, static_cast<uint32_t>(voice->length) + kitBusTail(kit.get()));

        // The kit renders the voice for exactly its length.
        const int32_t length32 = voice->length;
        std::vector<float> left(static_cast<size_t>(length32 - 1));
        std::vector<float> right(left.size());
        renderKitSliced(kit.get(), left.data(), right.data(), length32 - 1);
        EXPECT_EQ(voice->active, 1);
        float one[1];
        float other[1];
        renderKitBlock(kit.get(), one, other, 1);
        EXPECT_EQ(voice->active, 0);
        EXPECT_EQ(voice->position, length32);
        EXPECT_GT(enginetest::peak(left), 0.05f);
    }
}

// The attack ramp starts at exactly 0 and rises over attackLength samples.
TEST(TunedTomSetup, AttackRampStartsAtZero) {
    for (uint32_t design : {0u, 12u, 28u, 50u, 161u}) {
        for (uint32_t pad : TomPads) {
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
            auto kit = tomKit(design, 44100.0f);
            kitTriggerPad(kit.get(), pad, 0.9f);
            Voice* voice = tomVoice(kit.get(), pad);
            ASSERT_NE(voice, nullptr);
            std::vector<float> left(200);
            std::vector<float> right(200);
            renderKitSliced(kit.get(), left.data(), right.data(), 200);
            EXPECT_EQ(left[0], 0.0f);
            EXPECT_EQ(right[0], 0.0f);
            EXPECT_GT(enginetest::peak(left, 1), 0.0f);
        }
    }
}

TEST(TunedTomSetup, VelocityAboveOneActsAsOne) {
    auto loud = tomKit(0, 48000.0f);
    auto unit = tomKit(0, 48000.0f);
    kitTriggerPad(loud.get(), 14, 1.5f);
    kitTriggerPad(unit.get(), 14, 1.0f);
    const std::vector<float> a = renderCopy(loud.get(), *tomVoice(loud.get(), 14), 6000);
    const std::vector<float> b = renderCopy(unit.get(), *tomVoice(unit.get(), 14), 6000);
    EXPECT_EQ(a, b);

    // The level grows as (0.53 v + 0.47) v.
    auto soft = tomKit(0, 48000.0f);
    kitTriggerPad(soft.get(), 14, 0.5f);
    const Voice* half = tomVoice(soft.get(), 14);
    const Voice* full = tomVoice(unit.get(), 14);
    EXPECT_NEAR((half->gainL + half->gainR) / (full->gainL + full->gainR), (0.53 * 0.5 + 0.47) * 0.5, 1e-5);
}

// A design with no tom row leaves the tom pads to the models after it.
TEST(TunedTomSetup, DesignsWithoutRowsPassThePadOn) {
    for (uint32_t design : {1u, 4u, 166u}) {
        ASSERT_EQ(TomRows[design].model[0], 0) << design;
        auto kit = tomKit(design, 48000.0f);
        for (uint32_t pad : TomPads) {
            kitTriggerPad(kit.get(), pad, 1.0f);
            EXPECT_EQ(tomVoice(kit.get(), pad), nullptr) << "design " << design << " pad " << pad;
        }
    }
}

// ---------------------------------------------------------------------------
// Pitch.

TEST(TunedTomPitch, DesignZeroNotesScaledByTune) {
    const double notes[4] = {73.416, 110.0, 146.832, 220.0};
    struct Case {
        float tune;
        double factor;
    };
    const Case cases[] = {{0.5f, 1.0}, {0.0f, 0.5}, {1.0f, 2.0}};
    const float rate = 48000.0f;
    for (const Case& c : cases) {
        for (int tom = 0; tom < 4; ++tom) {
            SCOPED_TRACE(testing::Message() << "tune " << c.tune << " tom " << tom);
            // Design 0 gates its toms; the longest decay leaves a clear
            // window between the sweep and the gate.
            Macros m;
            m.tune = c.tune;
            m.decay = 1.0f;
            auto kit = tomKit(0, rate, m);
            kitTriggerPad(kit.get(), TomPads[tom], 1.0f);
            const int32_t gateHold = tomVoice(kit.get(), TomPads[tom])->tunedTom.gateHold;
            enginetest::Stereo out = enginetest::render(kit.get(), 24000);
            const size_t from = static_cast<size_t>(0.07f * rate);
            const size_t to = std::min(static_cast<size_t>(gateHold), from + static_cast<size_t>(0.2f * rate));
            ASSERT_GT(to, from + 2000);
            const double expected = notes[tom] * c.factor;
            EXPECT_NEAR(peakNear(out.left, from, to, expected, rate) / expected, 1.0, 0.006);
        }
    }
}

// The sweep starts above the note and falls to it.
TEST(TunedTomPitch, SweepFallsToTheNote) {
    const float rate = 48000.0f;
    Macros m;
    m.decay = 1.0f;
    auto kit = tomKit(0, rate, m);
    kitTriggerPad(kit.get(), 13, 1.0f);
    Voice voice = *tomVoice(kit.get(), 13);
    const uint32_t base = voice.partialInc[0];
    uint32_t previousStep = 0xFFFFFFFFu;
    for (int i = 0; i < 9600; ++i) {
        const uint32_t before = voice.partialPhase[0];
        renderVoiceSample(kit.get(), &voice);
        const uint32_t step = voice.partialPhase[0] - before;
        EXPECT_GE(step, base);
        EXPECT_LE(step, previousStep);
        previousStep = step;
    }
    EXPECT_GT(static_cast<double>(voice.partialInc[0]) + voice.sweepDepth[0], 1.1 * base);
    EXPECT_LT(previousStep, base + base / 1000u);
}

// A partial at the band cap (low rate, high note, tune 1) gets no sweep
// rather than an upward glide, and no step ever exceeds 0.433 rate.
TEST(TunedTomPitch, SweepNeverPassesTheBandLimit) {
    const float rate = 8000.0f;
    Macros m;
    m.tune = 1.0f;
    m.snap = 1.0f;
    int capped = 0;
    for (uint32_t design = 0; design < 168; ++design) {
        if (TomRows[design].model[0] == 0) {
            continue;
        }
        for (uint32_t pad : TomPads) {
            auto kit = tomKit(design, rate, m);
            kitTriggerPad(kit.get(), pad, 1.0f);
            Voice voice = *tomVoice(kit.get(), pad);
            const double lim = 0.433 * rate * kit->phasePerHz;
            for (int k = 0; k < 4; ++k) {
                capped += voice.partialInc[k] > lim;
                EXPECT_GE(voice.sweepDepth[k], 0.0f) << design << " " << pad << " " << k;
            }
            // Variant 12 on models 16 and 17 restarts partial 1 at the
            // re-strike: look only before it there.
            const bool shell = voice.tunedTom.model == 16 || voice.tunedTom.model == 17;
            const int32_t frames =
                shell && voice.tunedTom.variant == 12 ? std::min(800, voice.tunedTom.restrikeAt) : 800;
            for (int i = 0; i < frames; ++i) {
                uint32_t before[4];
                for (int k = 0; k < 4; ++k) {
                    before[k] = voice.partialPhase[k];
                }
                renderVoiceSample(kit.get(), &voice);
                for (int k = 0; k < 4; ++k) {
                    const uint32_t step = voice.partialPhase[k] - before[k];
                    ASSERT_GE(step, voice.partialInc[k]) << design << " " << pad << " partial " << k;
                    ASSERT_LE(static_cast<double>(step), std::max(lim, double(voice.partialInc[k])) + 512.0)
                        << design << " " << pad << " partial " << k;
                }
            }
        }
    }
    EXPECT_GT(capped, 0) << "no partial reached the band cap: the case is not exercised";
}

// ---------------------------------------------------------------------------
// Chokes.

TEST(TunedTomChoke, SameTomFadesWithItsOwnTime) {
    const double seconds[4] = {0.057, 0.044, 0.031, 0.018};
    const float rate = 48000.0f;
    for (int tom = 0; tom < 4; ++tom) {
        SCOPED_TRACE(testing::Message() << "tom " << tom);
        const uint32_t pad = TomPads[tom];
        auto kit = tomKit(0, rate);
        kitTriggerPad(kit.get(), pad, 1.0f);
        enginetest::render(kit.get(), 1000);
        Voice* first = tomVoice(kit.get(), pad);
        const Voice unchoked = *first;

        // Another tom leaves it alone.
        kitTriggerPad(kit.get(), TomPads[(tom + 1) % 4], 1.0f);
        EXPECT_EQ(first->chokeMultiplier, 1.0f);
        EXPECT_EQ(first->length, unchoked.length);

        kitTriggerPad(kit.get(), pad, 1.0f);
        ASSERT_EQ(first->position, 1000);
        ASSERT_NE(tomVoice(kit.get(), pad), first);
        EXPECT_NEAR(first->chokeMultiplier, decayCoefficientOf(seconds[tom], rate), 2e-6);
        const double cut = std::floor(1.4 * seconds[tom] * rate);
        EXPECT_NEAR(first->length, 1000 + cut, 1.0);

        // Measured: 40 dB down after the choke time, relative to the same
        // voice left alone.
        const int32_t span = first->length - first->position;
        const std::vector<float> choked = renderCopy(kit.get(), *first, span);
        const std::vector<float> free = renderCopy(kit.get(), unchoked, span);
        const size_t from = static_cast<size_t>(seconds[tom] * rate);
        EXPECT_LT(enginetest::peak(choked, from), 0.0125f * enginetest::peak(free, from));
        EXPECT_GT(enginetest::peak(choked, 0, 50), 0.5f * enginetest::peak(free, 0, 50));
    }
}

// ---------------------------------------------------------------------------
// Re-strikes.

// The voice sounds exactly like its copy without re-strikes up to the first
// re-strike and differs from then on; each re-strike lifts the strike
// envelope by its variant's amount and restarts the beater oscillators.
TEST(TunedTomRestrike, VariantsStrikeAgainOnSchedule) {
    struct Case {
        uint32_t design;
        uint32_t pad;
        int variant;
        float velocity;
        int strikes;
        float lift;
    };
    const Case cases[] = {
        {12, 5, 5, 1.0f, 3, 0.3f},     // model 11, variant 5
        {38, 5, 11, 1.0f, 2, 0.25f},   // model 10, variant 11
        {15, 13, 2, 0.7f, 1, 0.22f},   // model 2, variant 2 above velocity 0.65
        {15, 13, 2, 0.65f, 0, 0.0f},   // and at it
        {33, 13, 12, 0.3f, 1, 0.22f},  // model 16, variant 12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "design " << c.design << " pad " << c.pad << " velocity " << c.velocity);
        auto kit = tomKit(c.design, 48000.0f);
        kitTriggerPad(kit.get(), c.pad, c.velocity);
        Voice voice = *tomVoice(kit.get(), c.pad);
        ASSERT_EQ(voice.tunedTom.variant, c.variant);
        ASSERT_EQ(voice.tunedTom.restrikesLeft, c.strikes);
        if (c.strikes == 0) {
            continue;
        }
        const int32_t interval = voice.tunedTom.restrikeInterval;
        ASSERT_GT(interval, 0);
        ASSERT_EQ(voice.tunedTom.restrikeAt, interval);

        Voice single = voice;
        single.tunedTom.restrikesLeft = 0;
        const int32_t frames = interval * (c.strikes + 1);
        int strikes = 0;
        bool parted = false;
        for (int32_t i = 0; i < frames; ++i) {
            const float before = voice.tunedTom.beaterEnv;
            const int32_t left = voice.tunedTom.restrikesLeft;
            const float a = renderVoiceSample(kit.get(), &voice);
            const float b = renderVoiceSample(kit.get(), &single);
            if (i < interval) {
                ASSERT_EQ(a, b) << "sample " << i;
            } else {
                parted = parted || a != b;
            }
            if (voice.tunedTom.restrikesLeft != left) {
                ++strikes;
                EXPECT_EQ(i, interval * strikes);
                EXPECT_EQ(voice.tunedTom.beaterEnv, minf(1.0f, before + c.lift) * voice.tunedTom.beaterEnvCoef);
                EXPECT_EQ(voice.tunedTom.beaterPhase1, voice.tunedTom.beaterIncrement1);
            }
        }
        EXPECT_EQ(strikes, c.strikes);
        EXPECT_EQ(voice.tunedTom.restrikesLeft, 0);
        EXPECT_TRUE(parted) << "the re-strikes changed nothing";
    }
}

// ---------------------------------------------------------------------------
// Shell resonators of models 16 and 17.

// The resonators ring at the tom's shell frequencies and follow tune by
// only 0.32 octave while the fundamental follows it fully. Each resonator's
// part of the sound is the voice minus a copy without it, measured after
// the re-strike so that the two excitations do not comb the spectrum.
TEST(TunedTomShell, ResonatorsRingAtShellFrequencies) {
    const float rate = 48000.0f;
    for (int tom = 0; tom < 4; ++tom) {
        for (float tune : {0.5f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "tom " << tom << " tune " << tune);
            Macros m;
            m.tune = tune;
            auto kit = tomKit(33, rate, m);  // model 16 and variant 12 on every tom, no style
            kitTriggerPad(kit.get(), TomPads[tom], 1.0f);
            const Voice voice = *tomVoice(kit.get(), TomPads[tom]);
            ASSERT_EQ(voice.tunedTom.model, 16);
            const size_t from = static_cast<size_t>(voice.tunedTom.restrikeAt) + 1;
            const int32_t frames = voice.tunedTom.restrikeAt + 3601;
            const std::vector<float> full = renderCopy(kit.get(), voice, frames);
            const double shift = tune == 1.0f ? 1.2483 : 1.0;  // 2^0.32
            for (int resonator = 0; resonator < 2; ++resonator) {
                Voice without = voice;
                (resonator == 0 ? without.tunedTom.resonatorAWeight : without.tunedTom.resonatorBWeight) = 0.0f;
                const std::vector<float> rest = renderCopy(kit.get(), without, frames);
                std::vector<float> shell(full.size());
                for (size_t i = 0; i < full.size(); ++i) {
                    shell[i] = full[i] - rest[i];
                }
                const double hz = TomResonatorHz[tom][resonator] * shift;
                EXPECT_NEAR(peakNear(shell, from, shell.size(), hz, rate) / hz, 1.0, 0.005)
                    << "resonator " << resonator;
                // A narrow ring: far weaker a whole tone away.
                EXPECT_GT(magnitudeAt(shell, from, shell.size(), hz, rate),
                          4.0 * magnitudeAt(shell, from, shell.size(), hz * 1.12, rate))
                    << "resonator " << resonator;
            }
            // The fundamental follows tune fully.
            const double note = 440.0 * std::pow(2.0, (TomRows[33].note[tom] - 69) / 12.0);
            EXPECT_NEAR(voice.partialInc[0] / kit->phasePerHz / note, tune == 1.0f ? 2.0 : 1.0, 0.002);
        }
    }
}

// ---------------------------------------------------------------------------
// Recipe bytes.

TomRow rowWith(const TomRow& base, void (*change)(TomRow*)) {
    TomRow row = base;
    change(&row);
    return row;
}

// A model, variant or style byte outside its table is declined before the
// kit is touched (no choke, no noise drawn, no voice, no tail).
TEST(TunedTomRecipeBytes, OutOfRangeBytesAreDeclined) {
    struct Case {
        const char* what;
        void (*change)(TomRow*);
    };
    const Case cases[] = {
        {"model 0", [](TomRow* r) { r->model[0] = 0; }},         {"model 18", [](TomRow* r) { r->model[0] = 18; }},
        {"model 255", [](TomRow* r) { r->model[0] = 255; }},     {"variant 16", [](TomRow* r) { r->variant[0] = 16; }},
        {"variant 255", [](TomRow* r) { r->variant[0] = 255; }}, {"style 8", [](TomRow* r) { r->style = 8; }},
        {"style 255", [](TomRow* r) { r->style = 255; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto kit = tomKit(0, 48000.0f);
        kitTriggerPad(kit.get(), 13, 1.0f);
        const Voice before = kit->voices[0];
        const uint32_t noise = kit->noiseState;
        const uint32_t tail = kit->tailCountdown;
        const TomRow row = rowWith(TomRows[0], c.change);
        EXPECT_EQ(setupTunedTomWithRow(kit.get(), 13, 1.0f, &row), 0);
        EXPECT_EQ(activeVoices(kit.get()), 1);
        EXPECT_EQ(kit->voices[0].chokeMultiplier, before.chokeMultiplier);
        EXPECT_EQ(kit->voices[0].length, before.length);
        EXPECT_EQ(kit->noiseState, noise);
        EXPECT_EQ(kit->tailCountdown, tail);
    }
    // The other toms of the row are still playable: only tom 0 was changed.
    auto kit = tomKit(0, 48000.0f);
    const TomRow row = rowWith(TomRows[0], [](TomRow* r) { r->model[0] = 18; });
    EXPECT_EQ(setupTunedTomWithRow(kit.get(), 5, 1.0f, &row), 1);
    EXPECT_EQ(setupTunedTomWithRow(kit.get(), 7, 1.0f, &row), 0);  // no tom pad
}

// A style amount above 100 % acts as 100 %: the crush, gate and style
// stages keep their divisors and corners in range.
TEST(TunedTomRecipeBytes, StyleAmountAboveOneActsAsOne) {
    for (uint8_t style = 0; style <= TomStyleLast; ++style) {
        for (uint8_t model : {uint8_t(5), uint8_t(11)}) {
            SCOPED_TRACE(testing::Message() << "style " << int(style) << " model " << int(model));
            TomRow over = TomRows[0];
            over.style = style;
            over.model[1] = model;
            over.styleAmount = 255;
            TomRow full = over;
            full.styleAmount = 100;
            auto a = tomKit(0, 48000.0f);
            auto b = tomKit(0, 48000.0f);
            ASSERT_EQ(setupTunedTomWithRow(a.get(), 5, 1.0f, &over), 1);
            ASSERT_EQ(setupTunedTomWithRow(b.get(), 5, 1.0f, &full), 1);
            const Voice& va = *tomVoice(a.get(), 5);
            EXPECT_GE(va.tunedTom.crushHold, 1);
            EXPECT_GE(va.tunedTom.gateHold, 0);
            const std::vector<float> x = renderCopy(a.get(), va, 4800);
            const std::vector<float> y = renderCopy(b.get(), *tomVoice(b.get(), 5), 4800);
            EXPECT_EQ(x, y);
            EXPECT_GT(enginetest::peak(x), 0.05f);
        }
    }
}

}  // namespace
