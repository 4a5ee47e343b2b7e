// The body layer: the gate of faction-10 snares and claps, the tempo LFO,
// send scaling, lengthening, frequency limits, the tom retune, finiteness
// over every faction, pad and rate, and a checksum that every architecture
// must reproduce.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/body_tables.h"
#include "engine/data/low_mode_tables.h"
#include "engine/dsp.h"
#include "engine/models/body_layer.h"
#include "layer_test_support.h"

namespace {

using enginetest::Fnv1a;
using enginetest::makeKit;
using layertest::layerVoice;
using layertest::movingFrame;

// Sets the length before setupBodyLayer runs, because setup compares the body's decay against the
// length it finds and only ever raises it. The params and tunings rows are read from the kit's
// current design, so the kit must already have been made with the design the caller wants.
Voice* bodied(KitState* kit, int pad, int voiceKind, int faction, float pitch = 1.0f, float decay = 1.0f,
              int32_t length = 100) {
    Voice* voice = layerVoice(kit, pad, voiceKind, faction);
    voice->length = length;
    const int32_t design = kit->design;
    setupBodyLayer(kit, voice, &KitDesignParams[design], &KitDesignTunings[design], pitch, decay);
    return voice;
}

// A non-program design of each faction, so that its own rows are read.
int designOf(int faction) {
    // For example, faction 10 gives design 121 and faction 4 gives 49. These are the designs used
    // by the gate and length tests.
    return faction * 12 + 1;
}

// Faction 10's snare and clap: the gate holds at 1 up to bodyGateStart
// and then falls by bodyGateCoef per sample; shapeVoiceGain hears it.
TEST(BodyLayer, GateOfFactionTenOpensThenFalls) {
    // 121 is designOf(10), so this kit belongs to faction 10.
    const int design = 121;
    auto kit = makeKit(design, 48000.0f);
    const float* r = KitDesignParams[design].r;
    for (int pad : {1, 4}) {
        Voice* voice = bodied(kit.get(), pad, pad == 1 ? SnareKind : ClapKind, 10, 1.0f, 1.3f);
        const BodyLayerRegion& body = voice->bodyLayer;
        // The expected start is the rate times 0.115 s times a factor from the design's r[9],
        // times the decay of 1.3 passed to bodied, truncated to whole samples.
        const int32_t start = static_cast<int32_t>(48000.0f * 0.115f * (0.69f * r[9] + 0.73f) * 1.3f);
        ASSERT_EQ(body.bodyGateStart, start);
        ASSERT_GT(start, 0);
        // The loop runs three samples past the start so that it reaches the falling branch. At p
        // == start the gate still reads 1, so the hold includes the start sample. After that, each
        // advance multiplies by the coefficient exactly once, which EXPECT_EQ checks to the bit.
        for (int32_t p = 0; p <= start + 3; ++p) {
            voice->position = p;
            const float before = body.bodyGate;
            advanceBodyLayer(voice);
            if (p <= start) {
                ASSERT_EQ(body.bodyGate, 1.0f) << p;
            } else {
                ASSERT_EQ(body.bodyGate, before * body.bodyGateCoef) << p;
            }
        }
        // After three falls the gate must be below 1, so the coefficient is below 1.
        EXPECT_LT(body.bodyGate, 1.0f);
    }
    // No other faction gates its snare.
    for (int faction : {3, 4, 5}) {
        auto other = makeKit(designOf(faction), 48000.0f);
        // A bodyGateStart of 0 is taken to mean that no gate is set up for the snare.
        EXPECT_EQ(bodied(other.get(), 1, SnareKind, faction)->bodyLayer.bodyGateStart, 0) << faction;
    }
}

// The slow oscillator runs at tempo / 60 times the faction's beats, from
// the host's tempo or else the design's own.
TEST(BodyLayer, LfoFollowsTheTempo) {
    // The last case passes tempo 0, which makes setup fall back to KitDesignTempo. For example,
    // 120 BPM with 5.5 beats gives 2 × 5.5 = 11 Hz.
    struct LfoCase {
        int faction;
        float tempo;
        float beats;
    } cases[] = {{8, 120.0f, 5.5f}, {6, 90.0f, 4.0f}, {13, 150.0f, 4.0f}, {2, 100.0f, 2.0f}, {8, 0.0f, 5.5f}};
    for (const LfoCase& c : cases) {
        const int design = designOf(c.faction);
        auto kit = makeKit(design, 44100.0f);
        kitSetTempo(kit.get(), c.tempo);
        Voice* voice = bodied(kit.get(), 13, TomKind, c.faction);
        const float tempo = c.tempo > 0.0f ? c.tempo : static_cast<float>(KitDesignTempo[design]);
        EXPECT_EQ(voice->bodyLayer.bodyLfoInc, bandStep(tempo / 60.0f * c.beats, 44100.0f, kit->phasePerHz))
            << "faction " << c.faction;
        const uint32_t phase = voice->bodyLayer.bodyLfoPhase;
        advanceBodyLayer(voice);
        // The phase is uint32_t, so the advance and this comparison both wrap modulo 2^32.
        EXPECT_EQ(voice->bodyLayer.bodyLfoPhase, phase + voice->bodyLayer.bodyLfoInc);
    }
}

// Toms, rims, percussion, hats, snares and claps take the faction's send
// scale; the low kick keeps its own send.
TEST(BodyLayer, SendIsScaledByFaction) {
    struct SendCase {
        int pad, voiceKind;
        bool scaled;
    } cases[] = {{13, TomKind, true},  {7, RimKind, true},  {10, PercussionKind, true}, {11, HatKind, true},
                 {1, SnareKind, true}, {4, ClapKind, true}, {8, LowKickKind, false}};
    for (int faction : {3, 10, 13}) {
        auto kit = makeKit(designOf(faction), 48000.0f);
        for (const SendCase& c : cases) {
            Voice* voice = bodied(kit.get(), c.pad, c.voiceKind, faction);
            // The expectation assumes layerVoice leaves the send at 0.5 before setup, so the
            // unscaled case must read exactly 0.5.
            const float expected = c.scaled ? 0.5f * BodyFactionRows[faction].sendScale : 0.5f;
            EXPECT_EQ(voice->send, expected) << "faction " << faction << " pad " << c.pad;
        }
    }
}

// Toms, snares, claps and the low kick are lengthened to the body's decay;
// a voice already longer keeps its length, and the other pads are left.
TEST(BodyLayer, LengthensToTheBodyDecay) {
    const int faction = 4;
    const int design = designOf(faction);
    auto kit = makeKit(design, 48000.0f);
    const float* r = KitDesignParams[design].r;
    const KitDesignTuningsRow& tunings = KitDesignTunings[design];
    const BodyFactionRow& row = BodyFactionRows[faction];
    const float df = 1.2f;

    // k is r[3] normalised by 0.68. A negative k gives the floor 0.73, and otherwise the factor
    // rises with slope 0.58 up to k = 1, so it ranges from 0.73 to 1.31.
    const float k = r[3] / 0.68f;
    const float tomB = (1.29f - 0.17f * 2.0f) * row.tomBase * (k < 0.0f ? 0.73f : 0.58f * minf(k, 1.0f) + 0.73f);
    // The snare's factor works the same way, from r[4] / 0.62, and ranges from 0.71 to 1.53.
    const float s = r[4] / 0.62f;
    const float snareB = row.strikeBase * (s < 0.0f ? 0.71f : 0.82f * minf(s, 1.0f) + 0.71f);
    const LowModeDecayRow& decay = LowModeDecay[faction];
    // The kick's decay interpolates from the short to the long time as tunings.factor goes from
    // 0.32 to 1.80. For example, a factor of 1.06 maps to 0.5, the midpoint.
    const float kickB =
        decay.shortTime + (decay.longTime - decay.shortTime) * clampf((tunings.factor - 0.32f) / 1.48f, 0.0f, 1.0f);
    struct LengthCase {
        int pad, voiceKind;
        float B;
    } cases[] = {{14, TomKind, tomB}, {1, SnareKind, snareB}, {4, ClapKind, snareB * 0.87f}, {8, LowKickKind, kickB}};
    for (const LengthCase& c : cases) {
        // Length = (1.57·B·df + 0.065 s) × rate. For example, B = 0.5 with df = 1.2 gives 1.007 s,
        // which is 48336 samples at 48 kHz.
        const int32_t expected = static_cast<int32_t>((1.57f * c.B * df + 0.065f) * 48000.0f);
        EXPECT_EQ(bodied(kit.get(), c.pad, c.voiceKind, faction, 1.0f, df, 10)->length, expected) << "pad " << c.pad;
        // A starting length five samples beyond the body's length survives unchanged, which shows
        // that setup only raises the length.
        EXPECT_EQ(bodied(kit.get(), c.pad, c.voiceKind, faction, 1.0f, df, expected + 5)->length, expected + 5);
    }
    // Hats and rims keep even a 10-sample length, because their length is not derived from the
    // body.
    EXPECT_EQ(bodied(kit.get(), 11, HatKind, faction, 1.0f, df, 10)->length, 10);
    EXPECT_EQ(bodied(kit.get(), 7, RimKind, faction, 1.0f, df, 10)->length, 10);
}

// The body's base frequency is kept between 18 Hz and 0.285 rate.
TEST(BodyLayer, BaseFrequencyIsLimited) {
    const int design = designOf(13);
    const float lowHz = KitDesignTunings[design].lowHz;
    for (float rate : {8000.0f, 48000.0f}) {
        auto kit = makeKit(design, rate);
        // At 8 kHz the high pitch asks for 3200 Hz, and setup caps it at 0.285 × 8000 = 2280 Hz.
        // The low pitch asks for 1 Hz, and setup raises it to 18 Hz.
        const float low = 1.0f / lowHz;          // pitch that puts the kick at 1 Hz
        const float high = 0.4f * rate / lowHz;  // at 0.4 rate
        EXPECT_EQ(bodied(kit.get(), 8, LowKickKind, 13, low)->bodyLayer.bodyInc[0],
                  bandStep(18.0f, rate, kit->phasePerHz));
        EXPECT_EQ(bodied(kit.get(), 8, LowKickKind, 13, high)->bodyLayer.bodyInc[0],
                  bandStep(0.285f * rate, rate, kit->phasePerHz));
        const Voice* voice = bodied(kit.get(), 8, LowKickKind, 13, high);
        // The third body step is bounded at 0.438 of the rate, and the filter scale stays within
        // [0.001, 0.36] even at the high pitch.
        EXPECT_LE(voice->bodyLayer.bodyInc[2], bandStep(0.438f * rate, rate, kit->phasePerHz));
        EXPECT_GE(voice->bodyLayer.bodySvfScale, 0.001f);
        EXPECT_LE(voice->bodyLayer.bodySvfScale, 0.36f);
    }
}

// A tom's first partial and pitch envelope follow the body.
TEST(BodyLayer, TomFirstPartialFollowsTheBody) {
    auto kit = makeKit(designOf(6), 48000.0f);
    Voice* voice = bodied(kit.get(), 6, TomKind, 6, 1.1f);
    // For toms, setup copies the body's first step, sweep depth and envelope coefficient into the
    // voice's own partial 0, so the voice's oscillator is the body's.
    EXPECT_EQ(voice->partialInc[0], voice->bodyLayer.bodyInc[0]);
    EXPECT_EQ(voice->sweepDepth[0], voice->bodyLayer.bodySweep[0]);
    EXPECT_EQ(voice->envelopeCoef[3], voice->bodyLayer.bodyEnvCoef[3]);
    EXPECT_EQ(voice->bodyLayer.bodyMix, 0.53f);
    Voice* rim = bodied(kit.get(), 7, RimKind, 6);
    // A rim gets no such copy, and its first partial step stays 0.
    EXPECT_EQ(rim->partialInc[0], 0u);
}

// The sweep follows bodyEnv[3] before its decay, as a signed offset on
// the phase step.
TEST(BodyLayer, SweepAddsASignedPhaseOffset) {
    auto kit = makeKit(designOf(13), 48000.0f);
    Voice* voice = bodied(kit.get(), 13, TomKind, 13);
    BodyLayerRegion& body = voice->bodyLayer;
    // The test forces the sweeps and the envelope so that the offset is known. -1000.7 × 0.5 =
    // -500.35 and 2500.5 × 0.5 = 1250.25. The expected -500 and +1250 imply truncation toward
    // zero, and -500u wraps modulo 2^32.
    body.bodySweep[0] = -1000.7f;
    body.bodySweep[1] = 2500.5f;
    body.bodyEnv[3] = 0.5f;
    const uint32_t p0 = body.bodyPhase[0];
    const uint32_t p1 = body.bodyPhase[1];
    advanceBodyLayer(voice);
    EXPECT_EQ(body.bodyPhase[0], p0 + body.bodyInc[0] - 500u);
    EXPECT_EQ(body.bodyPhase[1], p1 + body.bodyInc[1] + 1250u);
}

// Factions 14 to 19 are checked to be zero by summing every field of their rows. The LFO beat
// count must be positive for all twenty factions, since the LFO step is the tempo over 60 times
// this count.
TEST(BodyLayer, RowsWithoutLayeredVoicesAreZero) {
    for (int faction = 14; faction < 20; ++faction) {
        const BodyFactionRow& row = BodyFactionRows[faction];
        EXPECT_EQ(row.strikeBase + row.strikeDecay + row.tomBase + row.reserved + row.driveOffset + row.sendScale +
                      row.brightness,
                  0.0f)
            << faction;
    }
    for (int faction = 0; faction < 20; ++faction) {
        EXPECT_GT(BodyLfoBeats[faction], 0.0f) << faction;
    }
}

// The noise generator advances exactly once.
TEST(BodyLayer, SetUpDrawsOneNoiseSample) {
    auto kit = makeKit(designOf(2), 48000.0f);
    Voice* voice = layerVoice(kit.get(), 13, TomKind, 2);
    // The test copies the noise state before setup, steps the copy once, and requires the voice's
    // state to match. More than one draw in setup would shift every later noise sample.
    uint32_t state = voice->noiseState;
    setupBodyLayer(kit.get(), voice, &KitDesignParams[designOf(2)], &KitDesignTunings[designOf(2)], 1.0f, 1.0f);
    noiseNext(&state);
    EXPECT_EQ(voice->noiseState, state);
}

// Hats, rims and percussion hear the body only in faction 0, as its drive.
TEST(BodyLayer, OtherPadsPassExceptFactionZeroDrive) {
    // For these three kinds the body is a pass-through, except in faction 0. There it mixes 0.7 of
    // the dry input with 0.36 of the saturated, driven input.
    for (int faction = 0; faction < 14; ++faction) {
        auto kit = makeKit(designOf(faction), 48000.0f);
        for (int kind : {HatKind, RimKind, PercussionKind}) {
            Voice* voice = bodied(kit.get(), kind == HatKind ? 12 : (kind == RimKind ? 7 : 10), kind, faction);
            const float a = 0.3f;
            const float y = renderBodyLayer(kit.get(), voice, movingFrame(kit.get(), 5), a);
            const float expected = faction == 0 ? 0.7f * a + 0.36f * saturate(voice->bodyLayer.bodyDrive * a) : a;
            EXPECT_EQ(y, expected) << "faction " << faction << " kind " << kind;
        }
    }
}

// BodyPads lists every kind the body layer handles. Toms appear on four pads, so each tom's own
// rows are exercised.
const struct {
    int pad;
    int voiceKind;
} BodyPads[] = {{13, TomKind}, {5, TomKind},  {14, TomKind}, {6, TomKind},         {1, SnareKind},  {4, ClapKind},
                {11, HatKind}, {12, HatKind}, {7, RimKind},  {10, PercussionKind}, {8, LowKickKind}};

// One sample of the body as the chain runs it: render, then advance.
float bodyOne(KitState* kit, Voice* voice, int32_t i) {
    // The input follows the voice's first partial under its envelope. Rendering comes before
    // advancing, so each sample is heard with the state of the previous step, as in the chain.
    const BankFrame frame = movingFrame(kit, i);
    const float a = 0.4f * frame.partial[0] * voice->envelopeLevel[0];
    float y = renderBodyLayer(kit, voice, frame, a);
    y += 0.1f * svfStep(voice, frame.noiseBand + frame.partial[2], 1.0f + 0.001f * static_cast<float>(i % 5000));
    advanceBodyLayer(voice);
    // The strike envelope, level and position are decayed or advanced here, because nothing else
    // does it outside the real chain.
    voice->strikeEnv *= 0.999f;
    voice->envelopeLevel[0] *= 0.9999f;
    voice->position += 1;
    return y;
}

// 3 rates × 14 factions × 11 pads × 3 pitches, each run for 6000 samples with a long decay of 2.4.
// Any NaN or infinity stops the run, and peaks must stay below 4.
TEST(BodyLayer, EveryFactionAndPadStaysFiniteAtEveryRate) {
    for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
        for (int faction = 0; faction < 14; ++faction) {
            auto kit = makeKit(designOf(faction), rate);
            for (const auto& bp : BodyPads) {
                for (float pitch : {0.25f, 1.0f, 4.0f}) {
                    Voice* voice = bodied(kit.get(), bp.pad, bp.voiceKind, faction, pitch, 2.4f);
                    float loudest = 0.0f;
                    for (int32_t i = 0; i < 6000; ++i) {
                        const float y = bodyOne(kit.get(), voice, i);
                        ASSERT_TRUE(std::isfinite(y)) << faction << " pad " << bp.pad << " at " << rate;
                        loudest = maxf(loudest, absf(y));
                    }
                    EXPECT_LT(loudest, 4.0f) << faction << " pad " << bp.pad << " at " << rate;
                }
            }
        }
    }
}

// The hash covers the setup results (length and send), then each sample's output and its body
// phase. The tempo differs per faction so the LFO steps differ, and a length of 10 makes the
// lengthening kinds take their length from the body.
uint32_t bodyChecksum() {
    Fnv1a hash;
    for (float rate : {44100.0f, 96000.0f}) {
        for (int faction = 0; faction < 14; ++faction) {
            auto kit = makeKit(designOf(faction), rate);
            kitSetTempo(kit.get(), 97.0f + static_cast<float>(faction));
            for (const auto& bp : BodyPads) {
                Voice* voice = bodied(kit.get(), bp.pad, bp.voiceKind, faction, 1.07f, 0.91f, 10);
                hash.word(static_cast<uint32_t>(voice->length));
                hash.real(voice->send);
                for (int32_t i = 0; i < 2000; ++i) {
                    hash.real(bodyOne(kit.get(), voice, i));
                    hash.word(voice->bodyLayer.bodyPhase[0]);
                }
            }
        }
    }
    return hash.value();
}

TEST(BodyLayer, ChecksumIsTheSameOnEveryArchitecture) {
    // The constant is committed. KT_VARIANT is printed so that a mismatch names the build that
    // produced it.
    EXPECT_EQ(bodyChecksum(), 2846550276u) << "variant " << KT_VARIANT;
}

}  // namespace
