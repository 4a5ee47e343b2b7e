// The sampled kick's set-up through kitTriggerPad: the voice it builds for
// the designed recipes, its steps, lengths, tails and sends, the velocity
// layers, the chokes of its own pad, and which layers it actually reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/data/kick_models.h"
#include "engine/data/kick_rows.h"
#include "engine/data/kick_samples.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "sampled_kick_test_support.h"

namespace {

using kicktest::programDesigns;
using kicktest::recordOf;

using enginetest::makeKit;

// The three output rates the sweeps use. Recordings are read as 44.1 kHz material, so one output
// sample advances a layer by 44100 / rate recording samples at a unit pitch ratio: 5.5125 at 8
// kHz, about 0.23 at 192 kHz.
const float Rates[] = {8000.0f, 44100.0f, 192000.0f};

// Scans every voice and keeps the last active one on the pad that carries the kick marker. While a
// choked voice is still fading beside a new hit on the same pad, both match, and the one later in
// kit->voices wins. Returns nullptr when no voice matches.
Voice* kickVoiceOf(KitState* kit, int pad) {
    Voice* found = nullptr;
    for (Voice& voice : kit->voices) {
        if (voice.active != 0 && voice.pad == pad && voice.sampledKick.kickMarker != 0) {
            found = &voice;
        }
    }
    return found;
}

// A fresh kit of the design with one kick on the pad.
struct Hit {
    // Owns the kit; voice points into its voices, so it is valid only while this kit lives.
    enginetest::KitPtr kit;
    // nullptr when the trigger left no kick voice on the pad.
    Voice* voice;
};

// Sets tune and drift before the trigger, because the set-up reads the macros when it builds the
// voice: a later kitSetMacro would not change the steps these tests inspect. The defaults 0.5 and
// 0.35 are the centre the step and drift tests treat as the unvaried hit.
Hit hitKick(uint32_t design, float rate, int pad, float velocity, float tune = 0.5f, float drift = 0.35f) {
    Hit hit{makeKit(design, rate), nullptr};
    kitSetMacro(hit.kit.get(), MacroTune, tune);
    kitSetMacro(hit.kit.get(), MacroDrift, drift);
    kitTriggerPad(hit.kit.get(), static_cast<uint32_t>(pad), velocity);
    hit.voice = kickVoiceOf(hit.kit.get(), pad);
    return hit;
}

// Pads with a velocity-layer row: every design from KickVelocityFirstDesign on, except design
// 198's pad 0, which the layer tests expect to play its plain recipe.
bool layeredPad(uint32_t design, int pad) {
    return design >= KickVelocityFirstDesign && !(design == 198 && pad == 0);
}

// Row by the design's offset from the first layered design, column 1 for pad 8 and 0 for any other
// pad. The subtraction is unsigned, so callers must first check the design with layeredPad or
// against KickVelocityFirstDesign.
const KickVelocityLayer& layerOf(uint32_t design, int pad) {
    return KickVelocityLayers[design - KickVelocityFirstDesign][pad == 8 ? 1 : 0];
}

// Identifies a layer's recording by pointer identity: a layer matches a directory row only if it
// begins at that row's first sample. A layer that starts anywhere else, such as part way into a
// recording, yields -1.
int recordingOf(const PcmLayer& layer) {
    for (int row = 0; row < PcmRecordingCount; ++row) {
        if (layer.data == &PcmSamples[PcmDirectory[row].firstSample]) return row;
    }
    return -1;
}

// For example, a ratio of 1.5 clamped to [0.74, 1.32] gives 1.32.
double clampTo(double x, double lo, double hi) {
    return std::fmin(std::fmax(x, lo), hi);
}

// A step in 16.16 fixed point, rounded to nearest. Design 0 pad 0 at 48 kHz reads 51/52 *
// 44100/48000 = 0.90108 recording samples per output sample, which gives floor(59053.3 + 0.5) =
// 59053. Callers allow ±1 because the engine's own rounding may land on the neighbour.
double expectedStep(double x) {
    return std::floor(x * 65536.0 + 0.5);
}

// Renders the voice's own samples straight through its renderer.
void renderVoice(KitState* kit, Voice* voice, int32_t samples) {
    // Advances only this voice's positions and envelopes, with nothing from the bus; the output is
    // discarded.
    for (int32_t i = 0; i < samples; ++i) renderSampledKick(kit, voice);
}

// Pins every field that design 0's two kick recipes set at 48 kHz, for a full-velocity hit on pad
// 0 and a half-velocity hit on pad 8.
TEST(SampledKickSetup, DesignZeroAt48kHz) {
    struct Case {
        int pad;
        float velocity;
        int voiceKind;
        float send;
        int body, click1, click2, low;
        double bodyStep, clickStep, lowStep;  // before rounding
        float clickMix, lowAmount, clickLevel, kickLevel, kickDrive, subLevel;
        int32_t length;              // body (pad 0) or low layer (pad 8) samples + 2
        uint32_t dryTail;            // 0.33 s, or 0 for the bus tail
        double mainHold, clickHold;  // exact products
    };
    // Recipes of design 0: pad 0 plays recording 35 (root 52 Hz) at 51 Hz
    // with kick model 7; pad 8 recording 11 (52 Hz) at 58 Hz with model 5
    // and recording 7 (50 Hz) as its low layer.
    const double rateRatio = 44100.0 / 48000.0;
    // Worked values: pad 0's click step is 0.91875 * (0.97 + 0.00075 * 72) = 0.91875 * 1.024 ≈
    // 0.9408. Its dry tail is 0.33 * 48000 = 15840 samples, its main hold 48 * 28 = 1344 and its
    // click hold 0.00225 * 48000 = 108 samples. Pad 8 sends, so it expects the bus tail instead of
    // a dry one.
    const Case cases[] = {
        {0,
         1.0f,
         KickKind,
         0.0f,
         35,
         18,
         16,
         35,
         51.0 / 52.0 * rateRatio,
         rateRatio * (0.97 + 0.00075 * 72),
         51.0 / 52.0 * rateRatio,
         1.0f,
         0.0f,
         0.98f * 0.58f,
         0.95f,
         1.94f * 2.3865f + 1.0f,
         0.41f,
         24906,
         15840,
         1.0 * 48 * 28,
         0.00225 * 48000},
        {8,
         0.5f,
         LowKickKind,
         0.021f,
         11,
         27,
         25,
         7,
         58.0 / 52.0 * rateRatio,
         rateRatio * (0.97 + 0.00075 * 56),
         58.0 / 50.0 * rateRatio,
         0.25f,
         0.7f,
         0.755f * 0.98f * 0.43f,
         0.95f * 0.5f * 0.98f,
         0.32f * 1.8375f + 1.0f,
         0.92f * 0.86f,
         40008,
         0,
         1.0 * 48 * 27,
         0.00225 * 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        Hit hit = hitKick(0, 48000.0f, c.pad, c.velocity);
        ASSERT_NE(hit.voice, nullptr);
        const Voice& v = *hit.voice;
        const SampledKickRegion& k = v.sampledKick;
        EXPECT_EQ(k.kickMarker, 1);
        EXPECT_EQ(v.voiceKind, c.voiceKind);
        EXPECT_EQ(v.gainL, 1.0f);
        EXPECT_EQ(v.gainR, 1.0f);
        EXPECT_EQ(v.send, c.send);
        EXPECT_EQ(v.attackLength, 0);
        EXPECT_EQ(v.side, 0.0f);
        EXPECT_EQ(v.chokeGain, 1.0f);
        EXPECT_EQ(v.chokeMultiplier, 1.0f);
        EXPECT_EQ(recordingOf(k.layers[KickBodyLayer]), c.body);
        EXPECT_EQ(recordingOf(k.layers[KickClick1Layer]), c.click1);
        EXPECT_EQ(recordingOf(k.layers[KickClick2Layer]), c.click2);
        EXPECT_EQ(recordingOf(k.layers[KickLowLayer]), c.low);
        // The end is the body recording's sample count in 16.16 units, so a layer stops once its
        // position reaches the whole recording.
        EXPECT_EQ(k.layers[KickBodyLayer].end, PcmDirectory[c.body].sampleCount * 65536u);
        EXPECT_NEAR(k.layers[KickBodyLayer].step, expectedStep(c.bodyStep), 1.0);
        EXPECT_NEAR(k.layers[KickClick1Layer].step, expectedStep(c.clickStep), 1.0);
        // Both click layers share one step, so the crossfade between them stays phase-aligned.
        EXPECT_EQ(k.layers[KickClick2Layer].step, k.layers[KickClick1Layer].step);
        EXPECT_NEAR(k.layers[KickLowLayer].step, expectedStep(c.lowStep), 1.0);
        EXPECT_FLOAT_EQ(k.clickMix, c.clickMix);
        EXPECT_FLOAT_EQ(k.lowAmount, c.lowAmount);
        EXPECT_EQ(k.lowSign, 1.0f);
        EXPECT_NEAR(k.clickLevel, c.clickLevel, 1e-5f);
        EXPECT_NEAR(k.kickLevel, c.kickLevel, 1e-6f);
        EXPECT_NEAR(k.kickDrive, c.kickDrive, 1e-5f);
        EXPECT_NEAR(k.subLevel, c.subLevel, 1e-6f);
        EXPECT_EQ(v.length, c.length);
        // The kit keeps counting down for the voice plus its tail: 24906 + 15840 for the dry pad
        // 0, and 40008 plus kitBusTail for the sending pad 8.
        const uint32_t tail = c.dryTail != 0 ? c.dryTail : kitBusTail(hit.kit.get());
        EXPECT_NEAR(hit.kit->tailCountdown, double(c.length) + tail, 1.0);
        EXPECT_NEAR(k.mainHold, c.mainHold, 1.0);
        EXPECT_NEAR(k.clickHold, c.clickHold, 1.0);
        // -1 marks a voice without a release: neither of these recipes switches its main decay
        // part way.
        EXPECT_EQ(k.releaseAt, -1);
        // Every envelope and sub gain starts at unity, so the first rendered sample is shaped only
        // by the recordings and levels.
        EXPECT_EQ(k.mainEnv, 1.0f);
        EXPECT_EQ(k.clickEnv, 1.0f);
        EXPECT_EQ(k.driveEnv, 1.0f);
        EXPECT_EQ(k.subRise, 1.0f);
        EXPECT_EQ(k.subFall, 1.0f);
        EXPECT_EQ(v.envelopeLevel[0], 1.0f);
        EXPECT_EQ(v.envelopeLevel[1], 1.0f);
    }
}

// For each rate, program and pad, the expected body ratio uses the recording actually chosen,
// because velocity layers may swap the body away from the recipe's sampleA. The low ratio always
// uses the recipe's sampleD root. The clamps differ: 0.74 to 1.32 for the body, 0.72 to 1.28 for
// the low layer.
TEST(SampledKickSetup, BodyStepMatchesPitchAtTuneCentre) {
    // At tune 0.5 and drift 0.35 the body is read rBody * 44100 / rate
    // recording samples per output sample, the low layer likewise and the
    // clicks at their own fixed rate.
    for (float rate : Rates) {
        for (uint32_t design : programDesigns()) {
            for (int pad : {0, 8}) {
                Hit hit = hitKick(design, rate, pad, 0.7f);
                ASSERT_NE(hit.voice, nullptr) << design;
                const PcmKickRecord& r = recordOf(design, pad);
                const SampledKickRegion& k = hit.voice->sampledKick;
                const int body = recordingOf(k.layers[KickBodyLayer]);
                const double bodyRatio = clampTo(r.pitchHz / double(PcmDirectory[body].rootHz), 0.74, 1.32);
                const double lowRatio = clampTo(r.pitchHz / double(PcmDirectory[r.sampleD].rootHz), 0.72, 1.28);
                const double perSample = 44100.0 / rate;
                EXPECT_NEAR(k.layers[KickBodyLayer].step, expectedStep(bodyRatio * perSample), 1.0) << design;
                EXPECT_NEAR(k.layers[KickLowLayer].step, expectedStep(lowRatio * perSample), 1.0) << design;
                EXPECT_NEAR(k.layers[KickClick1Layer].step, expectedStep(perSample * (0.97 + 0.00075 * r.tightness)),
                            1.0)
                    << design;
            }
        }
    }
}

// Only recipes whose pitch equals the body's root exactly, compared as float; at 44.1 kHz those
// must read exactly one recording sample per output sample. The count check makes sure the filter
// still selects some hits.
TEST(SampledKickSetup, BodyStepIsOneAt44kHzWhenPitchEqualsRoot) {
    int found = 0;
    for (uint32_t design : programDesigns()) {
        for (int pad : {0, 8}) {
            Hit hit = hitKick(design, 44100.0f, pad, 1.0f);
            const PcmKickRecord& r = recordOf(design, pad);
            const int body = recordingOf(hit.voice->sampledKick.layers[KickBodyLayer]);
            if (float(r.pitchHz) != PcmDirectory[body].rootHz) continue;
            ++found;
            EXPECT_EQ(hit.voice->sampledKick.layers[KickBodyLayer].step, 65536u) << design;
        }
    }
    EXPECT_GT(found, 3);
}

TEST(SampledKickSetup, TuneScalesTheBodyAndLowButNotTheClick) {
    struct Case {
        float tune;
        double factor;
    };
    // Each factor equals 2^(2·(tune − 0.5)): tune 0.25 gives 2^-0.5 ≈ 0.7071, so the macro spans
    // two octaves down and up about the centre.
    const Case cases[] = {{0.0f, 0.5}, {0.25f, 0.7071}, {1.0f, 2.0}};
    // The reference hit uses hitKick's default tune of 0.5 on design 0's pad 8 at 44.1 kHz. The
    // 0.002 tolerance absorbs the rounding of both steps to whole 16.16 units.
    Hit centre = hitKick(0, 44100.0f, 8, 1.0f);
    for (const Case& c : cases) {
        Hit hit = hitKick(0, 44100.0f, 8, 1.0f, c.tune);
        const SampledKickRegion& k = hit.voice->sampledKick;
        const SampledKickRegion& k0 = centre.voice->sampledKick;
        EXPECT_NEAR(double(k.layers[KickBodyLayer].step) / k0.layers[KickBodyLayer].step, c.factor, 0.002) << c.tune;
        EXPECT_NEAR(double(k.layers[KickLowLayer].step) / k0.layers[KickLowLayer].step, c.factor, 0.002) << c.tune;
        EXPECT_EQ(k.layers[KickClick1Layer].step, k0.layers[KickClick1Layer].step) << c.tune;
    }
}

// A trigger advances the kit's noise state by exactly four noiseNext draws. On the steady kit,
// with its macros left as makeKit sets them, two hits still give the same body step.
TEST(SampledKickSetup, DriftDrawsFourNoiseStatesAndVariesOnlyWhenAwayFromCentre) {
    auto steady = makeKit(0, 44100.0f);
    uint32_t expected = steady->noiseState;
    for (int i = 0; i < 4; ++i) noiseNext(&expected);
    kitTriggerPad(steady.get(), 0, 1.0f);
    EXPECT_EQ(steady->noiseState, expected);
    const uint32_t firstStep = kickVoiceOf(steady.get(), 0)->sampledKick.layers[KickBodyLayer].step;
    kitTriggerPad(steady.get(), 0, 1.0f);
    EXPECT_EQ(kickVoiceOf(steady.get(), 0)->sampledKick.layers[KickBodyLayer].step, firstStep);

    // Full drift: every hit differs a little in body pitch, click pitch and
    // click level, within the drift's depth.
    auto drifting = makeKit(0, 44100.0f);
    // Full drift: each hit's body step stays within 0.017 * 0.65 of the steady step as a ratio.
    // Its click level stays within 0.24 * 0.65 of 0.98 * 0.58, which is design 0 pad 0's
    // full-velocity click level from the 48 kHz case.
    kitSetMacro(drifting.get(), MacroDrift, 1.0f);
    std::vector<uint32_t> steps;
    for (int i = 0; i < 6; ++i) {
        kitTriggerPad(drifting.get(), 0, 1.0f);
        const SampledKickRegion& k = kickVoiceOf(drifting.get(), 0)->sampledKick;
        steps.push_back(k.layers[KickBodyLayer].step);
        EXPECT_NEAR(double(k.layers[KickBodyLayer].step) / firstStep, 1.0, 0.017 * 0.65 + 1e-4);
        EXPECT_NEAR(k.clickLevel / (0.98f * 0.58f), 1.0f, 0.24f * 0.65f + 1e-4f);
    }
    // Successive draws must actually move the pitch, so the first three hits' steps differ
    // pairwise.
    EXPECT_NE(steps[0], steps[1]);
    EXPECT_NE(steps[1], steps[2]);
}

// Compares every byte of the two voices, padding included, so even fields no other test names must
// be written identically when a velocity of 1.5 is clamped to 1.
TEST(SampledKickSetup, VelocityAboveOneActsAsOne) {
    Hit hard = hitKick(168, 48000.0f, 0, 1.0f);
    Hit over = hitKick(168, 48000.0f, 0, 1.5f);
    EXPECT_EQ(std::memcmp(hard.voice, over.voice, sizeof(Voice)), 0);
    EXPECT_EQ(hard.kit->tailCountdown, over.kit->tailCountdown);
}

// 0.021 is the only send value expected, and the dry tail is uint32_t(0.33f * rate). The count of
// sending hits across all three rates guards that the sending branch is really exercised.
TEST(SampledKickSetup, SendAndTailByPadAndModel) {
    // Pad 0 is dry and rings out for 0.33 s after its voice; pad 8 of the
    // boomy models 4, 5 and 6 feeds the bus and waits for its whole tail.
    int sending = 0;
    for (float rate : Rates) {
        for (uint32_t design : programDesigns()) {
            for (int pad : {0, 8}) {
                Hit hit = hitKick(design, rate, pad, 0.8f);
                const int model = recordOf(design, pad).kickModel;
                const bool sends = pad == 8 && (model == 4 || model == 5 || model == 6);
                sending += sends;
                EXPECT_EQ(hit.voice->send, sends ? 0.021f : 0.0f) << design << " pad " << pad;
                const uint32_t tail = sends ? kitBusTail(hit.kit.get()) : uint32_t(0.33f * rate);
                EXPECT_EQ(hit.kit->tailCountdown, uint32_t(hit.voice->length) + tail) << design << " pad " << pad;
            }
        }
    }
    EXPECT_GT(sending, 30);
}

// Expected length = floor(max(body end / step, low end / step if lowMix is nonzero, 0.095 * rate))
// + 2, within one sample. At 44.1 kHz the floor term alone gives 4189 + 2 = 4191 samples. Tune 0
// and 1 push the step to both extremes.
TEST(SampledKickSetup, LengthCoversBodyLowLayerInUseAndAMinimum) {
    for (float rate : Rates) {
        for (float tune : {0.0f, 1.0f}) {
            for (uint32_t design : programDesigns()) {
                for (int pad : {0, 8}) {
                    Hit hit = hitKick(design, rate, pad, 1.0f, tune);
                    const SampledKickRegion& k = hit.voice->sampledKick;
                    auto lasts = [](const PcmLayer& l) { return double(l.end) / l.step; };
                    double samples = std::fmax(lasts(k.layers[KickBodyLayer]), 0.095 * rate);
                    if (recordOf(design, pad).lowMix != 0) samples = std::fmax(samples, lasts(k.layers[KickLowLayer]));
                    EXPECT_NEAR(hit.voice->length, std::floor(samples) + 2.0, 1.0) << design << " pad " << pad;
                    EXPECT_GE(hit.voice->length, int32_t(0.095f * rate) + 2);
                }
            }
        }
    }
}

TEST(SampledKickSetup, ReadPositionsNeverWrap) {
    // The fastest step any hit makes (8 kHz, tune 1, the widest pitch ratio,
    // full drift) stays below 16 recording samples, so a position just below
    // a recording's end plus one step still fits 32 bits.
    Hit fastest = hitKick(0, 8000.0f, 0, 1.0f, 1.0f, 1.0f);
    // 1.32 * 2 * 5.5125 * (1 + 0.01105) ≈ 14.71 recording samples, times 65536: the widest ratio,
    // an octave up from the centre tune, the 8 kHz rate and full drift's largest excursion.
    const double maxStep = 1.32 * 2.0 * 44100.0 / 8000.0 * (1.0 + 0.017 * 0.65) * 65536.0;
    EXPECT_LT(fastest.voice->sampledKick.layers[KickBodyLayer].step, maxStep);
    EXPECT_LT(maxStep, 16.0 * 65536.0);
    // Each recording therefore needs sampleCount + 16 < 65536 samples for a position one step past
    // its end to stay below 2^32.
    for (int row = 0; row < PcmRecordingCount; ++row) {
        EXPECT_LT(uint64_t(PcmDirectory[row].sampleCount + 16u) * 65536u, uint64_t(1) << 32) << row;
    }
}

// Neighbouring cases bracket the thresholds to within 0.01 of velocity: recording 43 picks 41 at
// 0.51 but stays 43 at 0.52, and 44 stays at 0.62 but becomes 45 at 0.63.
TEST(SampledKickSetup, VelocityBodyPicksTheMemberOfItsSet) {
    struct Case {
        int sampleA;
        float velocity;
        int body;
    };
    const Case cases[] = {
        {12, 0.5f, 10},
        {12, 0.9f, 12},
        {10, 0.52f, 11},
        {11, 0.51f, 10},
        {11, 0.79f, 12},
        {27, 0.78f, 26},
        {25, 0.0f, 25},
        {43, 0.51f, 41},
        {43, 0.52f, 43},
        {44, 0.62f, 44},
        {44, 0.63f, 45},
        {45, 0.1f, 44},
        {46, 0.99f, 48},
        {48, 0.6f, 47},
        {47, 0.3f, 46},
        {50, 0.53f, 49},
        {50, 0.54f, 50},
        // Recordings outside the sets, and the soft members 41 and 49 named
        // as such, stay as they are.
        {41, 1.0f, 41},
        {49, 1.0f, 49},
        {9, 0.2f, 9},
        {28, 0.2f, 28},
        {42, 1.0f, 42},
        {0, 0.9f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kickVelocityBody(c.sampleA, c.velocity), c.body) << c.sampleA << " at " << c.velocity;
    }
}

// A pad picks by velocity only when layeredPad holds and its layer mode is below 3; every other
// pad keeps sampleA at every velocity. The flag confirms the program list includes the design 198
// exception, and the swap count confirms the picking actually changes bodies.
TEST(SampledKickSetup, VelocityLayersChooseTheBodyOnlyWhereTheyApply) {
    // Through the engine: layered pads with a mode below 3 play the member
    // for the velocity; every other pad plays its recipe's body.
    int swapped = 0;
    bool sawUnlayered198 = false;
    for (uint32_t design : programDesigns()) {
        for (int pad : {0, 8}) {
            const PcmKickRecord& r = recordOf(design, pad);
            const bool picks = layeredPad(design, pad) && layerOf(design, pad).layerMode < 3;
            sawUnlayered198 |= design == 198 && pad == 0;
            for (float velocity : {0.2f, 0.6f, 0.95f}) {
                Hit hit = hitKick(design, 44100.0f, pad, velocity);
                const int body = recordingOf(hit.voice->sampledKick.layers[KickBodyLayer]);
                const int expected = picks ? kickVelocityBody(r.sampleA, velocity) : r.sampleA;
                EXPECT_EQ(body, expected) << "design " << design << " pad " << pad << " v " << velocity;
                swapped += body != r.sampleA;
            }
        }
    }
    EXPECT_TRUE(sawUnlayered198);
    EXPECT_GT(swapped, 20);
}

TEST(SampledKickSetup, VelocityLayerModesShapeClickSubAndRelease) {
    // The layer factors against the same hit without layering, for every
    // layered pad and mode present, at a soft and a hard velocity.
    struct Mode {
        float click0, click1;  // factor at x = 0 and its slope
        float sub0, sub1;
        float t10, t11, t20, t21;
    };
    // Each factor is linear in x, as a + b·x. With x = clamp((v − 0.42) / 0.54, 0, 1), v = 0.75
    // gives x ≈ 0.611, so mode 0 scales the click by 0.72 + 0.38 * 0.611 ≈ 0.952. v = 0.3 gives x
    // = 0 and v = 1 clamps to x = 1.
    const Mode modes[7] = {
        {0.72f, 0.38f, 1, 0, 1, 0, 1, 0},
        {0.68f, 0.43f, 1, 0, 1.55f, -0.57f, 1.25f, -0.32f},
        {0.35f, 0.77f, 1, 0, 1.15f, -0.18f, 1, 0},
        {1, 0, 1, 0, 1, 0, 1, 0},
        {0.46f, 0.7f, 0.72f, 0.32f, 0.5f, 0.62f, 0.62f, 0.43f},
        {0.5f, 0.57f, 1, 0, 0.62f, 0.41f, 1, 0},
        {0.58f, 0.6f, 1, 0, 1, 0, 1, 0},
    };
    const float rate = 48000.0f;
    bool seen[7] = {};
    // Walks every design index from the first layered one up to the row count, not only the
    // program designs, and skips designs whose kick row is 0.
    for (uint32_t design = KickVelocityFirstDesign; design < KitDesignKickRowCount; ++design) {
        if (KitDesignKickRow[design] == 0) continue;
        for (int pad : {0, 8}) {
            if (!layeredPad(design, pad)) continue;
            const KickVelocityLayer& layer = layerOf(design, pad);
            const Mode& m = modes[layer.layerMode];
            seen[layer.layerMode] = true;
            const PcmKickRecord& r = recordOf(design, pad);
            const PcmKickModel& model = PcmKickModels[r.kickModel];
            for (float v : {0.3f, 0.75f, 1.0f}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad << " v " << v);
                Hit hit = hitKick(design, rate, pad, v);
                const SampledKickRegion& k = hit.voice->sampledKick;
                const float x = std::fmin(std::fmax((v - 0.42f) / 0.54f, 0.0f), 1.0f);
                // The unlayered levels: the click rises from 0.51 to 1 of 0.98 * clickPercent /
                // 100 with velocity, and the sub rises from 0.84 to 1 of the model's sub level.
                const float plainClick = (0.51f + 0.49f * v) * 0.98f * r.clickPercent * 0.01f;
                const float plainSub = (0.16f * v + 0.84f) * PcmKickSubLevel[r.kickModel];
                EXPECT_NEAR(k.clickLevel, plainClick * (m.click0 + m.click1 * x), 1e-5f);
                EXPECT_NEAR(k.subLevel, plainSub * (m.sub0 + m.sub1 * x), 1e-5f);
                // Release timing has three branches. A layer's own release times come first.
                // Failing that, a model with a release gets a fixed 0.115 * 0.5 + 0.026 = 0.0835 s
                // decay. Otherwise there is no release, marked by -1.
                if (layer.releaseMs != 0) {
                    const double t1 = layer.releaseMs * 0.001 * (m.t10 + m.t11 * x);
                    const double t2 = layer.releaseDecayMs * 0.001 * (m.t20 + m.t21 * x);
                    // A real release, never an instant cut.
                    EXPECT_GT(t2, 0.005);
                    EXPECT_NEAR(k.releaseAt, rate * t1, 1.5);
                    EXPECT_NEAR(k.releaseDecay, decayCoefficient(float(t2), rate), 2e-6f);
                } else if (model.hasRelease != 0.0f) {
                    EXPECT_GT(k.releaseAt, 0);
                    EXPECT_FLOAT_EQ(k.releaseDecay, decayCoefficient(0.115f * 0.5f + 0.026f, rate));
                } else {
                    EXPECT_EQ(k.releaseAt, -1);
                }
            }
        }
    }
    // The designed layers alone cover modes 0, 1, 2 and 6.
    for (int mode : {0, 1, 2, 6}) EXPECT_TRUE(seen[mode]) << mode;
}

// At full velocity x = 1, so mode 2 scales the release time by 1.15 − 0.18 = 0.97 and the decay
// time by 1. That gives releaseAt ≈ 48000 * 0.037 * 0.97 ≈ 1723 samples and a 16 ms decay.
TEST(SampledKickSetup, DesignedLayerRelease) {
    // Design 168 pad 0: mode 2, release after 37 ms into a 16 ms decay; at
    // full velocity t1 = 0.037 * 0.97.
    Hit hit = hitKick(168, 48000.0f, 0, 1.0f);
    const SampledKickRegion& k = hit.voice->sampledKick;
    EXPECT_NEAR(k.releaseAt, 48000.0 * 0.037 * 0.97, 1.0);
    EXPECT_NEAR(k.releaseDecay, decayCoefficient(0.016f, 48000.0f), 1e-6f);
    // Rendering past releaseAt switches the main decay to the faster one.
    const float before = k.mainDecay;
    ASSERT_GT(before, k.releaseDecay);
    // k refers to the live voice, so each read below sees the state after rendering. The switch
    // happens on the sample after releaseAt samples, not on the last of them.
    renderVoice(hit.kit.get(), hit.voice, k.releaseAt);
    EXPECT_EQ(k.mainDecay, before);
    renderVoice(hit.kit.get(), hit.voice, 1);
    EXPECT_EQ(k.mainDecay, k.releaseDecay);
    // 16 ms after the hold the envelope is down by 40 dB.
    renderVoice(hit.kit.get(), hit.voice, k.mainHold + int32_t(0.016f * 48000.0f));
    EXPECT_LT(k.mainEnv, 0.011f);
}

// Only designs below the layered ones whose model has a release; the layered designs take their
// release from the layer table instead. Example: decayMs 200 at 44.1 kHz gives 44100 * (0.037 +
// 0.07704) ≈ 5029 samples.
TEST(SampledKickSetup, ReleaseModelSwitchesAtItsComputedPosition) {
    int found = 0;
    for (uint32_t design : programDesigns()) {
        if (design >= KickVelocityFirstDesign) continue;
        for (int pad : {0, 8}) {
            const PcmKickRecord& r = recordOf(design, pad);
            if (PcmKickModels[r.kickModel].hasRelease == 0.0f) continue;
            ++found;
            Hit hit = hitKick(design, 44100.0f, pad, 1.0f);
            const SampledKickRegion& k = hit.voice->sampledKick;
            EXPECT_NEAR(k.releaseAt, 44100.0 * (0.037 + 1.07 * r.decayMs * 0.36 * 0.001), 1.0) << design;
            const float slow = k.mainDecay;
            renderVoice(hit.kit.get(), hit.voice, k.releaseAt + 1);
            // After the switch the main decay is the smaller of the recipe's own coefficient and
            // the release coefficient.
            EXPECT_EQ(k.mainDecay, std::fmin(slow, k.releaseDecay)) << design;
        }
    }
    EXPECT_GT(found, 5);
}

// After 2000 rendered samples, a recipe with lowMix 0 leaves its low layer at position 0. Any
// other recipe has advanced it exactly 2000 steps, with no layer ending inside that span. lowSign
// follows the sign of lowMix.
TEST(SampledKickLayers, LowMixZeroNeverReadsTheLowLayer) {
    int withLow = 0, withoutLow = 0;
    for (uint32_t design : programDesigns()) {
        for (int pad : {0, 8}) {
            Hit hit = hitKick(design, 44100.0f, pad, 1.0f);
            const PcmKickRecord& r = recordOf(design, pad);
            const SampledKickRegion& k = hit.voice->sampledKick;
            renderVoice(hit.kit.get(), hit.voice, 2000);
            if (r.lowMix == 0) {
                ++withoutLow;
                EXPECT_EQ(k.lowAmount, 0.0f);
                EXPECT_EQ(k.layers[KickLowLayer].position, 0u) << design << " pad " << pad;
            } else {
                ++withLow;
                EXPECT_EQ(k.layers[KickLowLayer].position, 2000u * k.layers[KickLowLayer].step) << design;
                EXPECT_EQ(k.lowSign, r.lowMix < 0 ? -1.0f : 1.0f);
            }
        }
    }
    EXPECT_GT(withLow, 20);
    EXPECT_GT(withoutLow, 20);
}

// The velocities 0.5 and 0.9 fall either side of the 0.86 threshold below which the second click
// is crossfaded in, on recipes whose two click recordings differ.
TEST(SampledKickLayers, SecondClickIsReadOnlyWhileItIsMixedIn) {
    // The second click sounds only on softer hits of records whose two
    // clicks differ; the clicks stop being read once their envelope fades.
    int same = 0, crossfaded = 0;
    for (uint32_t design : programDesigns()) {
        for (int pad : {0, 8}) {
            const PcmKickRecord& r = recordOf(design, pad);
            for (float velocity : {0.5f, 0.9f}) {
                Hit hit = hitKick(design, 44100.0f, pad, velocity);
                const SampledKickRegion& k = hit.voice->sampledKick;
                const bool mixed = r.sampleB != r.sampleC && velocity < 0.86f;
                EXPECT_EQ(k.clickMix < 1.0f, mixed);
                renderVoice(hit.kit.get(), hit.voice, 200);
                EXPECT_EQ(k.layers[KickClick1Layer].position, 200u * k.layers[KickClick1Layer].step);
                EXPECT_EQ(k.layers[KickClick2Layer].position, mixed ? 200u * k.layers[KickClick2Layer].step : 0u)
                    << design << " pad " << pad;
                (r.sampleB == r.sampleC ? same : crossfaded) += 1;

                // Render until the click has faded; from then on its layers stand still.
                int32_t guard = hit.voice->length;
                while (k.clickEnv > 1.5e-4f && guard-- > 0) renderSampledKick(hit.kit.get(), hit.voice);
                const uint32_t stopped = k.layers[KickClick1Layer].position;
                renderVoice(hit.kit.get(), hit.voice, 100);
                EXPECT_EQ(k.layers[KickClick1Layer].position, stopped);
            }
        }
    }
    EXPECT_GT(same, 10);
    EXPECT_GT(crossfaded, 10);
}

// Uses pcmRead directly on a hand-built layer {data, position, step, end}: each read returns the
// sample at the current position and then advances by one step.
TEST(SampledKickLayers, PcmReadInterpolatesAndStopsAtTheEnd) {
    const PcmDirectoryRow& row = PcmDirectory[5];
    const int16_t* data = &PcmSamples[row.firstSample];
    PcmLayer layer{data, 0u, 65536u, row.sampleCount * 65536u};
    // Integer positions give the stored samples.
    for (uint32_t i = 0; i < 50; ++i) EXPECT_EQ(pcmRead(&layer), data[i] / 32768.0f) << i;
    // Half-way positions give the four-point cubic.
    layer.position = 100u * 65536u + 32768u;
    layer.step = 65536u;
    const float xm1 = data[99], x0 = data[100], x1 = data[101], x2 = data[102];
    // At a fraction of 0.5 the four-point cubic weights the neighbours −1, 9, 9, −1 over 16, and
    // the read still moves the position on by one step.
    const float cubic = (-xm1 + 9.0f * x0 + 9.0f * x1 - x2) / 16.0f / 32768.0f;
    EXPECT_NEAR(pcmRead(&layer), cubic, 1e-6f);
    EXPECT_EQ(layer.position, 101u * 65536u + 32768u);
    // The last sample reads the zeros after it; at the end the layer stops.
    layer.position = (row.sampleCount - 1) * 65536u + 40000u;
    layer.step = 30000u;
    EXPECT_TRUE(std::isfinite(pcmRead(&layer)));
    const uint32_t last = layer.position;
    ASSERT_GE(last, layer.end);
    EXPECT_EQ(pcmRead(&layer), 0.0f);
    EXPECT_EQ(pcmRead(&layer), 0.0f);
    EXPECT_EQ(layer.position, last);
}

// Both pads are struck and 500 samples rendered before the pad is struck again. The choked voice's
// length becomes 500 + int32_t(0.012f * rate) + 1 (1030 at 44.1 kHz) and it fades with a 6.5 ms
// choke coefficient. The other pad's voice is left exactly as it was.
TEST(SampledKickChoke, SamePadChokesItsOwnVoiceOnly) {
    for (float rate : Rates) {
        for (int pad : {0, 8}) {
            SCOPED_TRACE(testing::Message() << rate << " pad " << pad);
            auto kit = makeKit(0, rate);
            kitTriggerPad(kit.get(), 0, 1.0f);
            kitTriggerPad(kit.get(), 8, 1.0f);
            enginetest::render(kit.get(), 500);
            Voice* first = kickVoiceOf(kit.get(), pad);
            Voice* other = kickVoiceOf(kit.get(), 8 - pad);
            const int32_t otherLength = other->length;
            kitTriggerPad(kit.get(), static_cast<uint32_t>(pad), 0.7f);
            EXPECT_EQ(first->chokeMultiplier, decayCoefficient(0.0065f, rate));
            EXPECT_EQ(first->length, 500 + int32_t(0.012f * rate) + 1);
            EXPECT_EQ(other->chokeMultiplier, 1.0f);
            EXPECT_EQ(other->length, otherLength);
            // The new hit took another voice; the choked one fades and ends.
            Voice* second = kickVoiceOf(kit.get(), pad);
            ASSERT_NE(second, first);
            EXPECT_EQ(second->position, 0);
            // Rendering exactly the choke span ends the old voice with its choke gain below 0.02,
            // while the new hit plays on.
            enginetest::render(kit.get(), int32_t(0.012f * rate) + 1);
            EXPECT_EQ(first->active, 0);
            EXPECT_LT(first->chokeGain, 0.02f);
            EXPECT_EQ(second->active, 1);
        }
    }
}

// Calls setupSampledKick directly: designs 1, 4 and 166 have no kick row and return 0 without
// activating a voice or starting a tail. So do pad 1 on design 0 and a null kit.
TEST(SampledKickChoke, DesignsWithoutAKickRowDecline) {
    for (uint32_t design : {1u, 4u, 166u}) {
        auto kit = makeKit(design, 44100.0f);
        ASSERT_EQ(KitDesignKickRow[design], 0);
        EXPECT_EQ(setupSampledKick(kit.get(), 0, 1.0f), 0);
        EXPECT_EQ(setupSampledKick(kit.get(), 8, 1.0f), 0);
        for (const Voice& voice : kit->voices) EXPECT_EQ(voice.active, 0);
        EXPECT_EQ(kit->tailCountdown, 0u);
    }
    auto kit = makeKit(0, 44100.0f);
    EXPECT_EQ(setupSampledKick(kit.get(), 1, 1.0f), 0);
    EXPECT_EQ(setupSampledKick(nullptr, 0, 1.0f), 0);
}

}  // namespace
