// The hand-percussion model through the real trigger and renderer: its
// tables, the voice a design-168 hit sets up at 48 kHz, the same-pad choke,
// strike trains and rolls, the sample-and-hold of kind 13, the mute, the
// resonator cut-off near the top of the band, and the entry checks that
// keep a bad recipe from indexing past the model tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/hand_perc_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "hand_percussion_test_support.h"

namespace {

using enginetest::KitPtr;
using handtest::handKit;
using handtest::HandPads;
using handtest::startedHand;

// ---------------------------------------------------------------------------
// Tables.

TEST(HandPercTables, FixedRowOfDesign168) {
    const HandPercEntry fixedRow[6] = {
        {0, 0, 79, 280, 21, 0},  {0, 15, 109, 178, 30, 0}, {1, 17, 149, 206, 44, 0},
        {1, 4, 203, 139, 61, 0}, {24, 7, 575, 79, 25, 0},  {34, 21, 239, 290, 65, 0},
    };
    // Fields run model, articulation, baseHz, decayMs, percent, reserved, as the entries built by
    // hand further down use them; these are design 168's six slots in slot order, slots 0..3 being
    // the toms and 4..5 the percussion pads. memcmp compares the raw bytes, so every field of
    // every slot must match exactly.
    EXPECT_EQ(std::memcmp(HandPercRows[0].slot, fixedRow, sizeof fixedRow), 0);
}

TEST(HandPercTables, FixedModelAndModeTables) {
    // One kind per model index, 48 in all, the same count as the bad model index 48 that setup
    // rejects further down. Later tests depend on it: model 34 is kind 9, models 35 and 36 kind
    // 10, 43..46 kind 13, 47 kind 14.
    const int kinds[HandPercModelCount] = {0, 0, 1, 1,  1,  1,  1,  1,  0,  2,  3,  3,  3,  3,  1,  5,
                                           4, 3, 3, 3,  5,  7,  7,  8,  6,  6,  6,  6,  8,  8,  8,  8,
                                           8, 9, 9, 10, 10, 11, 11, 11, 11, 12, 15, 13, 13, 13, 13, 14};
    for (int m = 0; m < HandPercModelCount; ++m) {
        EXPECT_EQ(HandPercModels[m].kind, kinds[m]) << "model " << m;
    }
    // Exact equality against float literals, so the tables must hold these very values and not
    // something computed to be close to them.
    EXPECT_EQ(HandPercModels[0].ratio[3], 3.52f);
    EXPECT_EQ(HandPercModels[38].sweepLevel, 1.48f);
    EXPECT_EQ(HandPercModels[47].metalBias, 0.53f);
    EXPECT_EQ(HandPercModels[28].ratio[0], 1.016f);
    EXPECT_EQ(HandPercArticulations[0].noiseHz, 1800.0f);
    EXPECT_EQ(HandPercArticulations[17].strikeMs, 75.0f);
    EXPECT_EQ(HandPercArticulations[22].bodyGain, 0.42f);
    EXPECT_EQ(HandPercModeDecay[4][2], 1.02f);
    EXPECT_EQ(HandPercModeDecay[15][3], 0.25f);
    EXPECT_EQ(HandPercModeSpread[3], 0.73f);
    EXPECT_EQ(HandPercPan[0], -0.13f);
    EXPECT_EQ(HandPercPan[5], 0.15f);
}

TEST(HandPercTables, RowsWithinRangesAndCoveringEveryModelAndArticulation) {
    bool model[HandPercModelCount] = {};
    bool articulation[HandPercArticulationCount] = {};
    // Each minimum starts far above and each maximum at or below any value the tables can hold, so
    // the first entry replaces them.
    int lowHz = 100000, highHz = 0, lowMs = 100000, highMs = 0, lowPercent = 1000, highPercent = 0;
    for (int row = 0; row < HandPercDesignCount; ++row) {
        for (int slot = 0; slot < HandPercSlotCount; ++slot) {
            const HandPercEntry& e = HandPercRows[row].slot[slot];
            SCOPED_TRACE(testing::Message() << "design " << row + 168 << " slot " << slot);
            // ASSERT rather than EXPECT, so an out-of-range index stops the loop before it is used
            // to index model[] or articulation[].
            ASSERT_LT(e.model, HandPercModelCount);
            ASSERT_LT(e.articulation, HandPercArticulationCount);
            EXPECT_EQ(e.reserved, 0);
            model[e.model] = true;
            articulation[e.articulation] = true;
            lowHz = std::min<int>(lowHz, e.baseHz);
            highHz = std::max<int>(highHz, e.baseHz);
            lowMs = std::min<int>(lowMs, e.decayMs);
            highMs = std::max<int>(highMs, e.decayMs);
            lowPercent = std::min<int>(lowPercent, e.percent);
            highPercent = std::max<int>(highPercent, e.percent);
        }
        // The four drum pads rise in pitch from pad 13 to pad 6.
        for (int slot = 1; slot < 4; ++slot) {
            EXPECT_GT(HandPercRows[row].slot[slot].baseHz, HandPercRows[row].slot[slot - 1].baseHz)
                << "design " << row + 168;
        }
    }
    // The exact extremes over all 36 rows pin the ranges. Editing the entry that holds an extreme,
    // or adding a new one, changes these numbers. The later tests pick 55 and 1796 Hz to reach the
    // bottom and top of the band.
    EXPECT_EQ(lowHz, 55);
    EXPECT_EQ(highHz, 1796);
    EXPECT_EQ(lowMs, 57);
    EXPECT_EQ(highMs, 761);
    EXPECT_EQ(lowPercent, 14);
    EXPECT_EQ(highPercent, 93);
    // A model or articulation that no design uses would only ever be reached by the hand-built
    // entries, so coverage is checked here.
    for (int m = 0; m < HandPercModelCount; ++m) {
        EXPECT_TRUE(model[m]) << "model " << m << " is never played";
    }
    for (int a = 0; a < HandPercArticulationCount; ++a) {
        EXPECT_TRUE(articulation[a]) << "articulation " << a << " is never played";
    }
}

// ---------------------------------------------------------------------------
// Which pads reach the model.

TEST(HandPercTrigger, EveryHandPadOfEverySpecialDesignPlaysIt) {
    // Each pad is triggered at velocity 0.8 without a reset, so up to six voices of the design
    // sound together and startedHand must find the new one among them.
    for (uint32_t design = 168; design < 204; ++design) {
        KitPtr kit = handKit(design, 48000.0f);
        for (uint32_t pad : HandPads) {
            kitTriggerPad(kit.get(), pad, 0.8f);
            Voice* voice = startedHand(kit.get(), pad);
            ASSERT_NE(voice, nullptr) << "design " << design << " pad " << pad;
            // handPercussionSlot maps a hand pad to its slot 0..5 and gives a negative value for
            // any other pad, as the next test relies on.
            const int slot = handPercussionSlot(pad);
            const HandPercEntry& e = handtest::entryOf(design, slot);
            EXPECT_EQ(voice->handPercussion.model, e.model);
            EXPECT_EQ(voice->handPercussion.articulation, e.articulation);
            EXPECT_EQ(voice->handPercussion.kind, HandPercModels[e.model].kind);
            // Slots 0..3 set up toms and slots 4..5 percussion, whatever the model.
            EXPECT_EQ(voice->voiceKind, slot < 4 ? TomKind : PercussionKind);
            EXPECT_GT(voice->length, voice->attackLength);
        }
    }
}

TEST(HandPercTrigger, OtherPadsAndDesignsNeverPlayIt) {
    for (uint32_t design : {0u, 100u, 167u, 168u, 203u}) {
        KitPtr kit = handKit(design, 48000.0f);
        for (uint32_t pad = 0; pad < 16; ++pad) {
            // A hand voice is expected only for designs 168 and up on a mapped pad. Designs 0, 100
            // and 167 must never start one on any pad, and 168 and 203 only on the six hand pads.
            const bool hand = design >= 168 && handPercussionSlot(pad) >= 0;
            // Resetting before each pad keeps voices left over from earlier pads out of the check.
            kitReset(kit.get());
            kitTriggerPad(kit.get(), pad, 1.0f);
            for (const Voice& voice : kit->voices) {
                if (voice.active != 0) {
                    EXPECT_EQ(voice.designVariant == HandPercussionVariant, hand)
                        << "design " << design << " pad " << pad;
                }
            }
        }
    }
}

TEST(HandPercTrigger, SetUpDeclinesWhatIsNotItsOwn) {
    KitPtr low = handKit(167, 48000.0f);
    // Setup returns 0 and does nothing for a design below 168, and for any pad without a slot,
    // including 16 and 1000, which lie past the 16 pads.
    EXPECT_EQ(setupHandPercussion(low.get(), 13, 1.0f), 0);
    KitPtr kit = handKit(170, 48000.0f);
    for (uint32_t pad : {0u, 1u, 2u, 7u, 8u, 16u, 1000u}) {
        EXPECT_EQ(setupHandPercussion(kit.get(), pad, 1.0f), 0) << pad;
    }
    // Model 48 is one past the 48 models, and articulation 23 is beyond the last articulation the
    // tables test reads (22). Setup must reject both before reading any table.
    const HandPercEntry badModel = {48, 0, 100, 200, 50, 0};
    const HandPercEntry badArticulation = {0, 23, 100, 200, 50, 0};
    const uint32_t noise = kit->noiseState;
    EXPECT_EQ(setupHandPercussionWithEntry(kit.get(), 13, 1.0f, &badModel), 0);
    EXPECT_EQ(setupHandPercussionWithEntry(kit.get(), 13, 1.0f, &badArticulation), 0);
    // A declined setup must not draw from the kit generator, start the bus tail or switch a voice
    // on. Otherwise a rejected entry would still shift the randomness of every later hit.
    EXPECT_EQ(kit->noiseState, noise);
    EXPECT_EQ(kit->tailCountdown, 0u);
    for (const Voice& voice : kit->voices) {
        EXPECT_EQ(voice.active, 0);
    }
}

// ---------------------------------------------------------------------------
// Design 168 at 48 kHz, velocity 1, decay 0.5, tune 0.5, snap 0.46, metal
// 0.4, no drift: the values of every slot worked out from the recipe.

struct Expected {
    int32_t length;
    int32_t attackLength;
    int32_t hitsLeft;
    int32_t hitInterval;
    int32_t muteAt;  // -1: none
};

// Works the setup out again in double precision for velocity 1 and decay 0.5. At v = 1 the snap
// term with 0.46 vanishes, so S = clamp(0.165 + snapOffset, 0.05, 1). D = 1.05 * 0.9775 =
// 1.026375, so slot 0 (decayMs 280) has Tbase = 0.287385 s.
Expected expectedOf(const HandPercEntry& e, double rate) {
    const HandPercModel& m = HandPercModels[e.model];
    const HandPercArticulation& a = HandPercArticulations[e.articulation];
    const int kind = m.kind;
    const double v = 1.0, decay = 0.5;
    const double P = e.percent / 100.0;
    const double S = std::min(1.0, std::max(0.05, 0.5 * (v - 0.67) + 0.5 * (0.46 - 0.46) + a.snapOffset));
    const double D = (0.16 * v + 0.89) * (0.72 * decay + 0.38 + 0.95 * decay * decay);
    const double Tbase = D * e.decayMs / 1000.0;
    // Design 168 uses the trains of articulations 17 and 21.
    double ms = 19;
    int hits = 0;
    // hitsLeft counts the strikes after the first: articulation 17 has 3 here and 4 in all in the
    // train test below. Slot 2 (percent 44) gets ms = 7.76, hitInterval int(372.48) + 1 = 373 and
    // a train of 1119 frames.
    if (e.articulation == 17) {
        hits = 3;
        ms = 6 + 4 * P;
    } else if (e.articulation == 21) {
        hits = 2;
        ms = 10 + 7 * P;
    }
    Expected x;
    x.hitsLeft = hits;
    x.hitInterval = static_cast<int32_t>(ms * rate / 1000.0) + 1;
    const int32_t train = x.hitInterval * hits;
    // Kind 8 rings for 1.8 times Tbase and every other kind for 1.56 times, plus 22 ms and the
    // whole train. Slot 0: (0.287385 * 1.56 + 0.022) * 48000 = 22575.39, so the length is 22576.
    x.length = static_cast<int32_t>((Tbase * (kind == 8 ? 1.8 : 1.56) + 0.022) * rate) + train + 1;
    x.muteAt = -1;
    // A mute comes from articulation 13 (at 0.36 of Tbase), from articulation 15 or from kind 13
    // (at 0.2P + 0.52), counted after the train. The voice then ends at most 42 ms later.
    if (e.articulation == 13 || e.articulation == 15 || kind == 13) {
        const double mute = e.articulation == 13 ? 0.36 : 0.2 * P + 0.52;
        x.muteAt = static_cast<int32_t>(mute * Tbase * rate) + train;
        x.length = std::min(x.length, static_cast<int32_t>(0.042 * rate) + x.muteAt + 1);
    }
    // Articulation 17 has a fixed 3.1 ms attack, which is int(148.8) + 1 = 149 frames at 48 kHz.
    // Other attacks shorten as snap rises.
    const double attackMs = e.articulation == 17 ? 3.1 : 1.22 - 0.86 * S;
    x.attackLength = static_cast<int32_t>(attackMs * rate / 1000.0) + 1;
    return x;
}

TEST(HandPercSetup, Design168VoicesAtFortyEightKilohertz) {
    const float rate = 48000.0f;
    for (int slot = 0; slot < HandPercSlotCount; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        // A fresh kit for each slot gives every slot the same starting generator state and no
        // earlier voices.
        KitPtr kit = handKit(168, rate);
        const uint32_t pad = HandPads[slot];
        const uint32_t kitNoise = kit->noiseState;
        kitTriggerPad(kit.get(), pad, 1.0f);
        const Voice* voice = startedHand(kit.get(), pad);
        ASSERT_NE(voice, nullptr);
        const HandPercussionRegion& hp = voice->handPercussion;
        const HandPercEntry& e = handtest::entryOf(168, slot);
        const Expected x = expectedOf(e, rate);

        // One draw of the kit's generator; the voice goes on from it.
        uint32_t g = kitNoise;
        // The trigger draws once from the kit generator. The voice seeds its own generator with
        // that draw, made odd by the OR with 1, and advances it once before rendering.
        g = noiseNext(&g);
        EXPECT_EQ(kit->noiseState, g);
        uint32_t own = g | 1u;
        noiseNext(&own);
        EXPECT_EQ(voice->noiseState, own);

        EXPECT_EQ(voice->designVariant, 89);
        EXPECT_EQ(voice->pad, static_cast<int32_t>(pad));
        EXPECT_EQ(voice->faction, 14);
        EXPECT_EQ(voice->voiceKind, slot < 4 ? TomKind : PercussionKind);
        EXPECT_EQ(voice->chokeGain, 1.0f);
        EXPECT_EQ(voice->chokeMultiplier, 1.0f);
        EXPECT_EQ(voice->envelopeLevel[0], 1.0f);
        EXPECT_EQ(voice->envelopeLevel[1], 1.0f);
        EXPECT_EQ(voice->envelopeLevel[3], 0.0f);
        EXPECT_EQ(hp.hitEnv, 0.0f);
        EXPECT_EQ(hp.sweepEnv, 0.0f);
        EXPECT_EQ(hp.gate, 1.0f);
        EXPECT_EQ(hp.nextHit, 0);
        EXPECT_EQ(hp.percentValue, static_cast<float>(e.percent) / 100.0f);
        EXPECT_EQ(hp.velocityValue, 1.0f);

        // A tolerance of one frame allows for float and double rounding at the truncation.
        EXPECT_NEAR(voice->length, x.length, 1);
        EXPECT_EQ(voice->attackLength, x.attackLength);
        EXPECT_FLOAT_EQ(voice->attackInverse, 1.0f / static_cast<float>(x.attackLength));
        EXPECT_EQ(hp.hitsLeft, x.hitsLeft);
        EXPECT_EQ(hp.hitInterval, x.hitInterval);
        // Expected marks "no mute" as -1, but the voice holds HandPercNever.
        EXPECT_NEAR(hp.muteAt, x.muteAt < 0 ? HandPercNever : x.muteAt, 1);

        // No drift: the pan is the slot's offset, the level 0.89 at full velocity.
        const double pan = HandPercPan[slot];
        // A positive pan lowers only the left gain and a negative pan only the right one. Slot 0's
        // pan of -0.13 gives gainL 0.89 and gainR 0.89 * 0.87 = 0.7743.
        EXPECT_NEAR(voice->gainL, 0.89 * (1.0 - std::max(pan, 0.0)), 1e-6);
        EXPECT_NEAR(voice->gainR, 0.89 * (1.0 + std::min(pan, 0.0)), 1e-6);
        // The send grows with the recipe percent: slot 0 (21 %) sends 0.24 * 0.21 + 0.25 = 0.3004.
        EXPECT_NEAR(voice->send, 0.24 * e.percent / 100.0 + 0.25, 1e-6);
        // The kit's tail must outlast this voice and then the bus tail, or the kit could stop
        // rendering while the voice still rings.
        EXPECT_GE(kit->tailCountdown, static_cast<uint32_t>(voice->length) + kitBusTail(kit.get()));

        // Body at the base frequency, its sweep inside the band.
        const double inc0 = static_cast<double>(voice->partialInc[0]);
        // Tolerance of 2 phase units per sample. The next check keeps the start increment plus the
        // sweep depth within 0.434 of the 2^32 phase range.
        EXPECT_NEAR(inc0, e.baseHz * kit->phasePerHz, 2.0);
        EXPECT_GE(voice->sweepDepth[0], 0.0f);
        EXPECT_LE(voice->sweepDepth[0] + inc0, 0.434 * 4294967296.0 + 1.0);
        // D = (0.16 + 0.89) (0.72 * 0.5 + 0.38 + 0.95 * 0.25) at velocity 1 and decay 0.5.
        EXPECT_NEAR(voice->envelopeCoef[0], handtest::decayCoefficientOf((1.05 * 0.9775) * e.decayMs / 1000.0, rate),
                    1e-6);
    }
}

TEST(HandPercRender, FirstSampleIsSilentAndTheStrikeStartsTheEnvelopes) {
    KitPtr kit = handKit(168, 48000.0f);
    kitTriggerPad(kit.get(), 13, 1.0f);
    // The test renders a copy of the voice, so the kit's own slot stays as the trigger left it.
    Voice voice = *startedHand(kit.get(), 13);
    const float hitCoef = voice.handPercussion.hitEnvCoef;
    const float sweepCoef = voice.handPercussion.sweepCoef;
    const float env3Coef = voice.envelopeCoef[3];
    // The attack ramp starts at 0.
    EXPECT_EQ(renderHandPercussion(kit.get(), &voice), 0.0f);
    EXPECT_EQ(voice.position, 1);
    // The first strike (height 1) raised the envelopes, which then decayed once.
    EXPECT_EQ(voice.handPercussion.hitEnv, hitCoef);
    EXPECT_EQ(voice.handPercussion.sweepEnv, sweepCoef);
    EXPECT_EQ(voice.envelopeLevel[3], env3Coef);
    EXPECT_EQ(voice.handPercussion.nextHit, HandPercNever);
    EXPECT_EQ(voice.side, 0.0f);
    EXPECT_NE(renderHandPercussion(kit.get(), &voice), 0.0f);
}

// ---------------------------------------------------------------------------
// Chokes.

TEST(HandPercChoke, SecondHitFadesAndCutsTheFirst) {
    const float rate = 48000.0f;
    struct Case {
        uint32_t pad;
        float seconds;
    };
    // Pads 13 and 6 fade over 21 ms, pads 9 and 15 over 37 ms. In this test the two durations are
    // tied to the pads.
    for (const Case c : {Case{13, 0.021f}, Case{6, 0.021f}, Case{9, 0.037f}, Case{15, 0.037f}}) {
        SCOPED_TRACE(testing::Message() << "pad " << c.pad);
        KitPtr kit = handKit(180, rate);
        // A voice of the same pad that is no HandPercussion voice stays.
        Voice* stranger = enginetest::handVoice(kit.get(), 31, static_cast<int>(c.pad), 100000);
        kitTriggerPad(kit.get(), c.pad, 1.0f);
        const uint32_t other = c.pad == 13 ? 5u : 13u;
        // A hit on another hand pad must leave the first voice alone, since the choke works per
        // pad.
        kitTriggerPad(kit.get(), other, 1.0f);
        // 480 frames (10 ms) move the first voice on, so the cut is measured from a non-zero
        // position.
        enginetest::render(kit.get(), 480);
        Voice* first = nullptr;
        for (Voice& voice : kit->voices) {
            if (voice.active != 0 && voice.designVariant == 89 && voice.pad == static_cast<int32_t>(c.pad)) {
                first = &voice;
            }
        }
        ASSERT_NE(first, nullptr);
        const int32_t position = first->position;
        const int32_t oldLength = first->length;
        kitTriggerPad(kit.get(), c.pad, 1.0f);
        EXPECT_EQ(first->chokeMultiplier, decayCoefficient(c.seconds, rate));
        // After the choke the voice may last 1.36 fade times more. For 21 ms at 48 kHz that is
        // int(1370.88) + 1 = 1371 frames past its position, unless it would end sooner anyway.
        const int32_t cut = static_cast<int32_t>(1.36f * c.seconds * rate) + 1;
        EXPECT_EQ(first->length, std::min(oldLength, position + cut));
        EXPECT_EQ(stranger->chokeMultiplier, 1.0f);
        EXPECT_EQ(stranger->length, 100000);
        Voice* otherVoice = nullptr;
        for (Voice& voice : kit->voices) {
            if (voice.active != 0 && voice.pad == static_cast<int32_t>(other)) {
                otherVoice = &voice;
            }
        }
        ASSERT_NE(otherVoice, nullptr);
        EXPECT_EQ(otherVoice->chokeMultiplier, 1.0f);
        // The choking hit still starts its own voice on the same pad.
        ASSERT_NE(startedHand(kit.get(), c.pad), nullptr);
    }
}

TEST(HandPercChoke, ChokedVoiceFadesByItsMultiplier) {
    KitPtr kit = handKit(168, 48000.0f);
    kitTriggerPad(kit.get(), 14, 1.0f);
    Voice voice = *startedHand(kit.get(), 14);
    for (int i = 0; i < 100; ++i) {
        renderHandPercussion(kit.get(), &voice);
    }
    // chokeGain starts at 1 and is multiplied by chokeMultiplier once per rendered sample, so it
    // falls geometrically after a choke.
    const float multiplier = decayCoefficient(0.021f, 48000.0f);
    voice.chokeMultiplier = multiplier;
    renderHandPercussion(kit.get(), &voice);
    EXPECT_EQ(voice.chokeGain, multiplier);
    renderHandPercussion(kit.get(), &voice);
    EXPECT_EQ(voice.chokeGain, multiplier * multiplier);
}

// ---------------------------------------------------------------------------
// Strike trains.

// Positions at which the voice struck (hitsLeft fell or the train ended).
std::vector<int32_t> strikePositions(const KitState* kit, Voice voice, int32_t frames, std::vector<float>* heights) {
    // The voice is taken by value, so the caller's copy is untouched. The loop stops at the
    // voice's end even if frames is larger.
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < frames && voice.position < voice.length; ++i) {
        const int32_t next = voice.handPercussion.nextHit;
        const float gain = voice.handPercussion.hitGain;
        const int32_t position = voice.position;
        const uint32_t noise = voice.noiseState;
        renderHandPercussion(kit, &voice);
        // nextHit is read before the render that handles it, so a position at or past it is the
        // sample on which a strike fired.
        if (position >= next) {
            positions.push_back(position);
            if (heights != nullptr) {
                // The kind-10 height draws the first noise sample of the strike.
                uint32_t state = noise;
                const float z = noiseBipolar(noiseNext(&state));
                heights->push_back(voice.handPercussion.kind == 10 ? gain * (0.82f + 0.17f * z) : gain);
            }
        }
    }
    return positions;
}

Voice startWith(KitState* kit, uint32_t pad, const HandPercEntry& entry) {
    kitReset(kit);
    // Sets up an arbitrary entry at velocity 1 on a freshly reset kit. The return of 1 confirms
    // that a voice started, so startedHand can be dereferenced.
    EXPECT_EQ(setupHandPercussionWithEntry(kit, pad, 1.0f, &entry), 1);
    return *startedHand(kit, pad);
}

TEST(HandPercStrikes, TrainsOfEveryArticulation) {
    const float rate = 48000.0f;
    KitPtr kit = handKit(170, rate);
    struct Case {
        uint8_t articulation;
        int hits;  // strikes in all
        float gain, step;
        double ms0, msP;
    };
    // The interval is ms0 + msP * P with P = 0.5 from percent 50. Articulation 17: 8 ms makes
    // int(384) + 1 = 385 frames, so strikes fall at 0, 385, 770 and 1155 with heights 0.7, 0.49,
    // 0.343 and 0.2401.
    const Case cases[] = {
        {0, 1, 1.0f, 0.59f, 19, 0},    {9, 2, 1.0f, 0.34f, 20, 5},   {17, 4, 0.7f, 0.7f, 6, 4},
        {18, 2, 0.42f, 2.38f, 20, 16}, {19, 2, 1.0f, 0.76f, 30, 26}, {21, 3, 0.31f, 1.73f, 10, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "articulation " << int(c.articulation));
        const HandPercEntry entry = {0, c.articulation, 150, 400, 50, 0};
        Voice voice = startWith(kit.get(), 5, entry);
        const int32_t interval = static_cast<int32_t>((c.ms0 + c.msP * 0.5) * rate / 1000.0) + 1;
        EXPECT_EQ(voice.handPercussion.hitInterval, interval);
        std::vector<float> heights;
        const std::vector<int32_t> at = strikePositions(kit.get(), voice, voice.length, &heights);
        ASSERT_EQ(static_cast<int>(at.size()), c.hits);
        float height = c.gain;
        for (int k = 0; k < c.hits; ++k) {
            EXPECT_EQ(at[k], k * interval);
            EXPECT_FLOAT_EQ(heights[k], height);
            height *= c.step;
        }
    }
}

TEST(HandPercStrikes, LaterStrikesRaiseResetOrSpareTheEnvelopes) {
    const float rate = 48000.0f;
    KitPtr kit = handKit(170, rate);
    struct Case {
        uint8_t model;
        uint8_t articulation;
        const char* rule;  // "max", "reset" (kinds 13, 14) or "keep" (articulation 9)
    };
    // Models 47 (kind 14) and 43 (kind 13) restart the body at each later strike. Model 0 takes
    // the larger of the envelope and the height, and articulation 9 leaves the body envelope
    // alone.
    for (const Case c : {Case{0, 19, "max"}, Case{47, 19, "reset"}, Case{43, 19, "reset"}, Case{0, 9, "keep"}}) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model) << " articulation " << int(c.articulation));
        const HandPercEntry entry = {c.model, c.articulation, 150, 400, 50, 0};
        Voice voice = startWith(kit.get(), 13, entry);
        // The first strike is at position 0, so the second falls at hitInterval. The loop stops
        // just before it.
        const int32_t second = voice.handPercussion.hitInterval;
        while (voice.position < second) {
            renderHandPercussion(kit.get(), &voice);
        }
        const float height = voice.handPercussion.hitGain;
        const float env0 = voice.envelopeLevel[0];
        const float hit = voice.handPercussion.hitEnv;
        // This render handles the second strike and decays once, so each expected value is the
        // post-strike level times its coefficient.
        renderHandPercussion(kit.get(), &voice);
        const float coef0 = voice.envelopeCoef[0];
        const std::string rule = c.rule;
        if (rule == "max") {
            EXPECT_EQ(voice.envelopeLevel[0], maxf(env0, height) * coef0);
            EXPECT_NE(voice.partialPhase[1], voice.partialInc[1]);
        } else if (rule == "reset") {
            EXPECT_EQ(voice.envelopeLevel[0], height * coef0);
            // The second oscillator restarted from phase 0 on this strike.
            EXPECT_EQ(voice.partialPhase[1], voice.partialInc[1]);
        } else {
            EXPECT_EQ(voice.envelopeLevel[0], env0 * coef0);
        }
        // The hit envelope follows the max rule under every case.
        EXPECT_EQ(voice.handPercussion.hitEnv, maxf(hit, height) * voice.handPercussion.hitEnvCoef);
        // Articulations 19 and 9 strike twice in all, so no strike remains after the second.
        EXPECT_EQ(voice.handPercussion.nextHit, HandPercNever);
    }
}

TEST(HandPercStrikes, ArticulationTwentyComesCloserEachTime) {
    const float rate = 8000.0f;
    KitPtr kit = handKit(170, rate);
    const HandPercEntry entry = {0, 20, 150, 400, 0, 0};
    Voice voice = startWith(kit.get(), 13, entry);
    const std::vector<int32_t> at = strikePositions(kit.get(), voice, voice.length, nullptr);
    ASSERT_EQ(at.size(), 4u);
    // At 8 kHz and percent 0 the first gap is int(56 * 8) + 1 = 449. Each later gap is 0.66 of the
    // previous one, truncated and never under 2: 296 and then 195.
    int32_t interval = static_cast<int32_t>(56.0 * rate / 1000.0) + 1;
    EXPECT_EQ(at[1] - at[0], interval);
    for (size_t k = 2; k < at.size(); ++k) {
        interval = static_cast<int32_t>(std::max(2.0f, 0.66f * static_cast<float>(interval)));
        EXPECT_EQ(at[k] - at[k - 1], interval);
    }
}

TEST(HandPercStrikes, RollsOfKindTenJitterAndTighten) {
    KitPtr kit = handKit(178, 48000.0f);
    struct Case {
        uint8_t model;
        size_t hits;
        double ms;
        double jitter;
    };
    for (const Case c : {Case{35, 12, 7.3, 0.09}, Case{36, 19, 4.9, 0.31}}) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model));
        // Articulation 3 on these models makes kind-10 rolls. The entry gives hitGain 0.46 falling
        // by 0.966 per strike.
        const HandPercEntry entry = {c.model, 3, 700, 300, 50, 0};
        Voice voice = startWith(kit.get(), 15, entry);
        EXPECT_EQ(voice.handPercussion.hitGain, 0.46f);
        EXPECT_EQ(voice.handPercussion.hitGainStep, 0.966f);
        std::vector<float> heights;
        const std::vector<int32_t> at = strikePositions(kit.get(), voice, voice.length, &heights);
        ASSERT_EQ(at.size(), c.hits);
        // Model 35 nominally spaces strikes int(7.3 * 48) + 1 = 351 frames apart. No gap may
        // exceed that stretched by the 9 % jitter, plus one frame.
        const double nominal = static_cast<int32_t>(c.ms * 48.0) + 1;
        bool uneven = false;
        for (size_t k = 1; k < at.size(); ++k) {
            const double gap = at[k] - at[k - 1];
            EXPECT_GT(gap, 0.0);
            EXPECT_LE(gap, nominal * (1.0 + c.jitter) + 1.0);
            uneven = uneven || at[k] - at[k - 1] != at[1] - at[0];
        }
        // With jitter, at least one gap must differ from the first.
        EXPECT_TRUE(uneven);
        // Heights vary around the falling 0.46 * 0.966^k.
        bool varied = false;
        for (size_t k = 0; k < heights.size(); ++k) {
            const double nominalHeight = 0.46 * std::pow(0.966, static_cast<double>(k));
            EXPECT_GE(heights[k], 0.64 * nominalHeight - 1e-6);
            EXPECT_LE(heights[k], nominalHeight * 1.0 + 1e-6);
            // At least one height must be more than 2 % away from 0.82 of the nominal, which shows
            // that the noise draw reaches the heights.
            varied = varied || std::fabs(heights[k] / nominalHeight - 0.82) > 0.02;
        }
        EXPECT_TRUE(varied);
        if (c.model == 35) {
            // Each gap is 3 % tighter, give or take the jitter.
            const double early = at[3] - at[0];
            const double late = at[11] - at[8];
            EXPECT_LT(late, early * 0.95);
        }
    }
}

// ---------------------------------------------------------------------------
// Kind 13: quantised and held.

TEST(HandPercHold, KindThirteenQuantisesAndHolds) {
    const float rate = 48000.0f;
    KitPtr kit = handKit(170, rate);
    struct Case {
        uint8_t model;
        float levels;
        float q;
    };
    for (const Case c : {Case{43, 1700, 16800}, Case{44, 105, 11900}, Case{45, 12, 5900}, Case{46, 2000, 24500}}) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model));
        const HandPercEntry entry = {c.model, 2, 150, 400, 50, 0};
        Voice voice = startWith(kit.get(), 14, entry);
        const HandPercussionRegion& hp = voice.handPercussion;
        EXPECT_EQ(hp.quantLevels, c.levels);
        // M mixes the metal macro (0.4), the model's metalBias and the snap, clamped to 0.08..1.
        // The hold then rounds rate / ((0.42M + 0.77) q). For model 43 at 48 kHz this gives 2 to 4
        // samples over that range of M.
        const float M =
            clampf(0.43f * 0.4f + 0.48f * HandPercModels[c.model].metalBias + 0.26f * hp.snapValue, 0.08f, 1.0f);
        EXPECT_EQ(hp.holdLength, static_cast<int32_t>(maxf(1.0f, rate / ((0.42f * M + 0.77f) * c.q) + 0.5f)));
        EXPECT_NE(hp.muteAt, HandPercNever);
        int changes = 0;
        int32_t lastChange = -1;
        float held = 0.0f;
        for (int i = 0; i < 4800; ++i) {
            const int32_t position = voice.position;
            renderHandPercussion(kit.get(), &voice);
            const float steps = hp.heldValue * c.levels;
            // The held value must be a whole multiple of 1/levels, with a tolerance that grows
            // with the step count.
            EXPECT_NEAR(steps, std::round(steps), 1e-3 * std::max(1.0f, std::fabs(steps)));
            if (hp.heldValue != held) {
                if (lastChange >= 0) {
                    // A new value may appear only a whole number of hold lengths after the last
                    // one.
                    EXPECT_EQ((position - lastChange) % hp.holdLength, 0);
                }
                lastChange = position;
                held = hp.heldValue;
                ++changes;
            }
        }
        // More than ten changes within 0.1 s show that the hold keeps sampling rather than
        // freezing.
        EXPECT_GT(changes, 10);
    }
}

// ---------------------------------------------------------------------------
// The mute closes the gate and ends the voice soon after.

TEST(HandPercMute, GateClosesFromMuteAt) {
    const float rate = 48000.0f;
    KitPtr kit = handKit(170, rate);
    for (uint8_t articulation : {13, 15}) {
        SCOPED_TRACE(testing::Message() << "articulation " << int(articulation));
        const HandPercEntry entry = {2, articulation, 150, 600, 50, 0};
        Voice voice = startWith(kit.get(), 5, entry);
        const HandPercussionRegion& hp = voice.handPercussion;
        ASSERT_NE(hp.muteAt, HandPercNever);
        // Here the 42 ms cap decides the end: int(0.042 * 48000) = 2016, so the voice lasts muteAt
        // + 2017 frames.
        EXPECT_EQ(voice.length, static_cast<int32_t>(0.042f * rate) + hp.muteAt + 1);
        while (voice.position < hp.muteAt) {
            renderHandPercussion(kit.get(), &voice);
            ASSERT_EQ(hp.gate, 1.0f);
        }
        renderHandPercussion(kit.get(), &voice);
        // The first sample from muteAt multiplies the gate by gateCoef once. By the end of the
        // voice it must be under 1e-3.
        EXPECT_EQ(hp.gate, hp.gateCoef);
        while (voice.position < voice.length) {
            renderHandPercussion(kit.get(), &voice);
        }
        EXPECT_LT(hp.gate, 1e-3f);
    }
    // Articulation 2 on model 2 (kind 1) matches none of the mute rules, so it never mutes.
    const HandPercEntry open = {2, 2, 150, 600, 50, 0};
    EXPECT_EQ(startWith(kit.get(), 5, open).handPercussion.muteAt, HandPercNever);
}

// ---------------------------------------------------------------------------
// Resonators near the top of the band.

TEST(HandPercModes, GainFallsFromAThirdOfTheRateAndVanishesPastPointFourSix) {
    const float rate = 8000.0f;
    KitPtr kit = handKit(190, rate);
    for (uint16_t hz : {200, 500, 800, 1200, 1796}) {
        const HandPercEntry entry = {27, 2, hz, 200, 50, 0};
        Voice voice = startWith(kit.get(), 9, entry);
        const HandPercussionRegion& hp = voice.handPercussion;
        for (int k = 0; k < 4; ++k) {
            const double h = HandPercModeSpread[k];
            // At P = 0.5 the spread term of fk vanishes, leaving fk = hz * ratio[k].
            const double P = 0.5, S = hp.snapValue;
            const double fk = hz * HandPercModels[27].ratio[k] * (1.0 + h * 0.056 * (P - 0.5));
            double g = 1.0 + h * (0.71 * (S - 0.5) + 1.35 * (P - 0.41));
            // The cut is 1 up to 0.33 of the rate and falls linearly to 0 at 0.46. At 8 kHz that
            // runs from 2640 to 3680 Hz, so a mode at 3160 Hz keeps half its gain.
            const double cut = std::min(1.0, std::max(0.0, (0.46 * rate - fk) / (0.13 * rate)));
            EXPECT_NEAR(hp.modeGain[k], cut * g * HandPercModels[27].modeLevel[k], 1e-5) << hz << " " << k;
            if (fk >= 0.46 * rate) {
                EXPECT_EQ(hp.modeGain[k], 0.0f);
            }
            if (fk <= 0.33 * rate) {
                EXPECT_GT(hp.modeGain[k], 0.0f);
            }
            // Coefficients of a stable resonator.
            const double radius = std::hypot(hp.modeCoef[k][0], hp.modeCoef[k][1]);
            EXPECT_LT(radius, 1.0);
        }
    }
}

// ---------------------------------------------------------------------------
// The plucked line of kind 9.

TEST(HandPercString, LineCoversLowNotesByDecimation) {
    struct Case {
        float rate;
        uint16_t hz;
    };
    for (const Case c : {Case{8000, 239}, Case{48000, 55}, Case{192000, 55}, Case{192000, 1796}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz rate, " << c.hz << " Hz");
        KitPtr kit = handKit(168, c.rate);
        const HandPercEntry entry = {34, 2, c.hz, 300, 50, 0};
        Voice voice = startWith(kit.get(), 15, entry);
        const HandPercussionRegion& hp = voice.handPercussion;
        // L is the period in samples, with notes under 40 Hz treated as 40 Hz. One decimation step
        // is added for each 89 samples. At 192 kHz a 55 Hz note has L = 3490.9, decimation 40 and
        // about 87 samples per step. At 8 kHz and 239 Hz, L = 33.5 gives decimation 1.
        const float L = c.rate / maxf(40.0f, static_cast<float>(c.hz));
        EXPECT_EQ(hp.stringDecimation, static_cast<int32_t>(L / 89.0f) + 1);
        EXPECT_GE(hp.stringDelay, 3);
        EXPECT_LE(hp.stringDelay, 92);
        EXPECT_EQ(hp.stringAllpassCoef, 0.67f);
        EXPECT_GE(hp.stringLoopGain, 0.38f);
        EXPECT_LE(hp.stringLoopGain, 0.987f);
        // The whole voice is rendered, so the loop gain and allpass must stay finite and below 1
        // over every sample of the note.
        const std::vector<float> out = handtest::renderCopy(kit.get(), voice, voice.length);
        float loudest = 0.0f;
        for (float s : out) {
            ASSERT_TRUE(std::isfinite(s));
            loudest = std::max(loudest, std::fabs(s));
        }
        EXPECT_GT(loudest, 0.05f);
        EXPECT_LE(loudest, 1.0f);
    }
}

}  // namespace
