// The sampled stroke's tables, its IMA ADPCM decoder and layers, the voice
// its set-up builds through kitTriggerPad, its renderer and its chokes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"
#include "sampled_stroke_test_support.h"

namespace {

using enginetest::makeKit;
using stroketest::Defaults;
using stroketest::expectedSetup;
using stroketest::nextDrift;
using stroketest::rowOf;
using stroketest::setMacros;
using stroketest::StrokePads;
using stroketest::strokeVoiceOf;

constexpr uint32_t FirstDesign = 168;
constexpr uint32_t LastDesign = 203;

// Each of the eight slots must map back from its pad through PadStrokeSlot, and its kind must
// agree with the pad's own voice kind. Exact float equality holds because the expected values are
// the same literals that the tables hold.
TEST(SampledStrokeTables, PerSlotTablesHoldTheirFixedRows) {
    const int32_t kinds[8] = {SnareKind, HatKind, HatKind, ClapKind, RimKind, PercussionKind, HatKind, HatKind};
    const float levels[8] = {1.12f, 0.7f, 0.8f, 1.05f, 0.82f, 0.78f, 0.73f, 0.82f};
    const float pans[8] = {-0.025f, 0.13f, 0.17f, 0.035f, -0.13f, 0.19f, 0.23f, -0.17f};
    const float sends[8] = {0.7f, 0.15f, 0.35f, 0.79f, 0.26f, 0.59f, 0.22f, 0.63f};
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(PadStrokeSlot[StrokePads[slot]], slot);
        EXPECT_EQ(StrokeSlotVoiceKind[slot], kinds[slot]);
        EXPECT_EQ(StrokeSlotVoiceKind[slot], PadVoiceKind[StrokePads[slot]]);
        EXPECT_EQ(StrokeSlotLevel[slot], levels[slot]);
        EXPECT_EQ(StrokeSlotPan[slot], pans[slot]);
        EXPECT_EQ(StrokeSlotSend[slot], sends[slot]);
    }
}

// The first, middle and last entries of the IMA step table are pinned. Every other entry is
// checked only for strict growth and a bounded ratio to the one before.
TEST(SampledStrokeTables, ImaTablesArePublishedOnes) {
    EXPECT_EQ(ImaStepTable[0], 7);
    EXPECT_EQ(ImaStepTable[44], 494);
    EXPECT_EQ(ImaStepTable[88], 32767);
    for (int i = 1; i < ImaStepCount; ++i) {
        EXPECT_GT(ImaStepTable[i], ImaStepTable[i - 1]) << i;
        // Each step is about 1.1 times the one before.
        EXPECT_LT(ImaStepTable[i], ImaStepTable[i - 1] * 1.2 + 2) << i;
    }
    // The index table holds the eight adjustments for a code's magnitude bits (code & 7). memcmp
    // compares these eight bytes as stored.
    const int8_t index[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    EXPECT_EQ(std::memcmp(ImaIndexTable, index, sizeof index), 0);
}

// The directory must lay the 86 clips end to end in the sample bank, and its rates and lengths
// must fall into known buckets.
TEST(SampledStrokeTables, DirectoryPacksTheBank) {
    EXPECT_EQ(AdpcmClipCount, 86);
    EXPECT_EQ(AdpcmSampleBytes, 206626u);
    // Rows 0 and 1 and the last row (85) are pinned. The second row's offset of 2160 is just clip
    // 0's 4320 codes packed two per byte.
    const AdpcmDirectoryRow fixed[3] = {{0, 4320, 24000}, {2160, 4488, 24000}, {204717, 3815, 22050}};
    for (int k : {0, 1, 2}) {
        // k == 2 picks the final row, 85, rather than row 2.
        const AdpcmDirectoryRow& row = AdpcmDirectory[k == 2 ? 85 : k];
        EXPECT_EQ(row.byteOffset, fixed[k].byteOffset);
        EXPECT_EQ(row.sampleCount, fixed[k].sampleCount);
        EXPECT_EQ(row.clipRate, fixed[k].clipRate);
    }
    int rates[5] = {0, 0, 0, 0, 0};
    uint32_t shortest = 99999, longest = 0;
    for (int k = 0; k < AdpcmClipCount; ++k) {
        const AdpcmDirectoryRow& row = AdpcmDirectory[k];
        // Two codes fit in each byte, rounded up for odd counts. The last clip's 3815 codes take
        // 1908 bytes, so 204717 + 1908 = 206625.
        const uint32_t bytes = (row.sampleCount + 1u) / 2u;
        const uint32_t next = k + 1 < AdpcmClipCount ? AdpcmDirectory[k + 1].byteOffset : AdpcmSampleBytes - 1;
        EXPECT_EQ(row.byteOffset + bytes, next) << k;
        shortest = std::min<uint32_t>(shortest, row.sampleCount);
        longest = std::max<uint32_t>(longest, row.sampleCount);
        const int rate = row.clipRate;
        // Any rate outside the five buckets gives -1, and the assertion below stops the test on
        // it.
        const int which = rate == 22050   ? 0
                          : rate == 24000 ? 1
                          : rate == 26000 ? 2
                          : rate == 28000 ? 3
                          : rate == 30000 ? 4
                                          : -1;
        ASSERT_GE(which, 0) << k;
        rates[which] += 1;
        // An odd clip leaves its last high nibble empty.
        if (row.sampleCount % 2 == 1) {
            // next - 1 is the clip's last byte, and its high nibble would be the code after the
            // clip's final one.
            EXPECT_EQ(AdpcmSamples[next - 1] >> 4, 0) << k;
        }
    }
    EXPECT_EQ(shortest, 1434u);
    EXPECT_EQ(longest, 12090u);
    // The bucket counts add up to all 86 clips (22 + 30 + 1 + 27 + 6).
    const int mix[5] = {22, 30, 1, 27, 6};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rates[i], mix[i]) << i;
    EXPECT_EQ(AdpcmSamples[AdpcmSampleBytes - 1], 0);
}

TEST(SampledStrokeTables, RecipesWithinRangesAndDesign168Fixed) {
    // These are design 168's {clipA, clipB, articulation} for slots 0 to 7.
    const uint8_t fixedRow[8][3] = {{0, 2, 1},   {42, 34, 2}, {33, 43, 2}, {55, 57, 2},
                                    {11, 20, 2}, {47, 46, 0}, {27, 26, 2}, {51, 49, 2}};
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(StrokeRows[0][slot].clipA, fixedRow[slot][0]);
        EXPECT_EQ(StrokeRows[0][slot].clipB, fixedRow[slot][1]);
        EXPECT_EQ(StrokeRows[0][slot].articulation, fixedRow[slot][2]);
    }
    // Timing values are stored as integers; expectedSetup scales them by 0.01 (15 becomes tA
    // 0.15).
    EXPECT_EQ(StrokeTimingA[0], 15);
    EXPECT_EQ(StrokeTimingB[0], 37);
    EXPECT_EQ(StrokeFirstDesign, 168);
    EXPECT_EQ(StrokeDesignCount, 36);
    int lowA = 100, highA = 0, lowB = 100, highB = 0;
    for (int j = 0; j < StrokeDesignCount; ++j) {
        for (int slot = 0; slot < 8; ++slot) {
            const StrokeRow& row = StrokeRows[j][slot];
            // clipA never reaches 85 and clipB stays within the 86 clips. Articulations stay
            // within the ten cases, 0 to 9, that expectedSetup handles.
            EXPECT_LE(row.clipA, 84) << j << " " << slot;
            EXPECT_LE(row.clipB, 85) << j << " " << slot;
            EXPECT_LE(row.articulation, 9) << j << " " << slot;
        }
        lowA = std::min<int>(lowA, StrokeTimingA[j]);
        highA = std::max<int>(highA, StrokeTimingA[j]);
        lowB = std::min<int>(lowB, StrokeTimingB[j]);
        highB = std::max<int>(highB, StrokeTimingB[j]);
    }
    EXPECT_EQ(lowA, 9);
    EXPECT_EQ(highA, 91);
    EXPECT_EQ(lowB, 32);
    EXPECT_EQ(highB, 78);
}

// A layer over hand-made codes.
AdpcmLayer layerOver(const uint8_t* data, uint32_t codes) {
    // The value-initialised layer starts with predictor 0 and nibblePos 0, and its step index
    // starts at ImaFirstStepIndex, as a fresh decoder does.
    AdpcmLayer layer{};
    layer.data = data;
    layer.nibbleCount = codes;
    layer.stepIndex = ImaFirstStepIndex;
    return layer;
}

// The published decoding step, written out independently.
void referenceStep(int32_t* predictor, int32_t* index, uint32_t code) {
    // diff adds step/8 to step, step/2 and step/4 for code bits 2, 1 and 0. The sum is formed in
    // 64 bits so the clamp to the 16-bit range cannot overflow.
    const int32_t s = ImaStepTable[*index];
    int32_t diff = (s >> 3) + ((code & 4) ? s : 0) + ((code & 2) ? s >> 1 : 0) + ((code & 1) ? s >> 2 : 0);
    int64_t p = (code & 8) ? int64_t(*predictor) - diff : int64_t(*predictor) + diff;
    *predictor = int32_t(p < -32768 ? -32768 : p > 32767 ? 32767 : p);
    // The index moves by the magnitude's table entry and is held within 0 to 88. The sign bit
    // never affects it.
    int32_t i = *index + ImaIndexTable[code & 7];
    *index = i < 0 ? 0 : i > 88 ? 88 : i;
}

TEST(SampledStrokeDecoder, SignOnlyCodeThenHighNibble) {
    // The low nibble is 8, the sign bit with magnitude 0. The high nibble is 3.
    const uint8_t data[1] = {0x08 | 0x30};
    AdpcmLayer layer = layerOver(data, 2);
    // The low nibble decodes first.
    const float first = adpcmDecodeNext(&layer);
    // A sign-only code subtracts step/8. 61 is 494 >> 3, so the starting index is 44, and
    // magnitude 0 then moves it down by 1 to 43.
    EXPECT_EQ(first, -61.0f / 32768.0f);
    EXPECT_EQ(layer.predictor, -61);
    EXPECT_EQ(layer.stepIndex, 43);
    // nibblePos counts the codes consumed so far.
    EXPECT_EQ(layer.nibblePos, 1u);
    // High nibble 3: step 449, diff 56 + 224 + 112.
    EXPECT_EQ(adpcmDecodeNext(&layer), float(-61 + 56 + 224 + 112) / 32768.0f);
    EXPECT_EQ(layer.stepIndex, 42);
    // Every code used: 0 and nothing moves.
    const AdpcmLayer before = layer;
    // Once nibblePos reaches nibbleCount, decoding returns 0 and leaves every byte of the layer
    // unchanged.
    EXPECT_EQ(adpcmDecodeNext(&layer), 0.0f);
    EXPECT_EQ(std::memcmp(&before, &layer, sizeof layer), 0);
}

TEST(SampledStrokeDecoder, MatchesReferenceAndClamps) {
    // Runs of the largest positive, largest negative and smallest codes,
    // then a mixed pattern: the predictor pins at both ends and the index at 0 and 88.
    std::vector<uint8_t> data;
    // 0x77 puts magnitude 7 in both nibbles: each code adds the largest positive step and raises
    // the index by 8, so the predictor reaches 32767 and the index 88.
    for (int i = 0; i < 40; ++i) data.push_back(0x77);
    // 0xFF is the sign bit plus magnitude 7, which drives the predictor down to -32768.
    for (int i = 0; i < 60; ++i) data.push_back(0xFF);
    // Code 0 lowers the index by 1 each time, so 160 of them pull it down to 0.
    for (int i = 0; i < 80; ++i) data.push_back(0x00);
    // i * 37 + 11 wraps in uint8_t, which gives a spread of codes.
    for (int i = 0; i < 256; ++i) data.push_back(uint8_t(i * 37 + 11));
    AdpcmLayer layer = layerOver(data.data(), uint32_t(data.size() * 2));
    int32_t predictor = 0, index = ImaFirstStepIndex;
    bool sawTop = false, sawBottom = false, sawIndex0 = false, sawIndex88 = false;
    for (uint32_t k = 0; k < data.size() * 2; ++k) {
        // Even k reads the low nibble and odd k the high nibble, the same order the decoder uses.
        const uint32_t code = (k & 1) ? data[k >> 1] >> 4 : data[k >> 1] & 15;
        referenceStep(&predictor, &index, code);
        // Exact equality holds because the output is the clamped predictor divided by 32768.
        ASSERT_EQ(adpcmDecodeNext(&layer), float(predictor) / 32768.0f) << k;
        ASSERT_EQ(layer.predictor, predictor) << k;
        ASSERT_EQ(layer.stepIndex, index) << k;
        sawTop |= predictor == 32767;
        sawBottom |= predictor == -32768;
        sawIndex0 |= index == 0;
        sawIndex88 |= index == 88;
    }
    EXPECT_TRUE(sawTop && sawBottom && sawIndex0 && sawIndex88);
}

TEST(SampledStrokeLayer, StartsOnTheClipAtItsRate) {
    auto kit = makeKit(168, 48000.0f);
    struct Case {
        int clip;
        float pitch;
        float step;
    };
    // step is clipRate × pitch × invRate, held within 0.025 to 10. 24000 × 100 / 48000 = 50 is
    // capped to 10, and 24000 × 0.0001 / 48000 = 0.00005 is raised to 0.025.
    const Case cases[] = {
        {0, 1.0f, 0.5f},                             // 24000 Hz at 48 kHz
        {85, 1.0f, 22050.0f * 1.0f * kit->invRate},  // 22050 Hz
        {0, 100.0f, 10.0f},                          // capped
        {0, 0.0001f, 0.025f},                        // floored
    };
    for (const Case& c : cases) {
        AdpcmLayer layer{};
        startAdpcmLayer(&layer, c.clip, kit.get(), c.pitch);
        EXPECT_EQ(layer.step, c.step) << c.clip << " " << c.pitch;
        EXPECT_EQ(layer.data, AdpcmSamples + AdpcmDirectory[c.clip].byteOffset);
        EXPECT_EQ(layer.nibbleCount, AdpcmDirectory[c.clip].sampleCount);
        // Starting a layer decodes the first code into current, so nibblePos is 1. previous is 0,
        // so playback rises from silence toward that sample.
        EXPECT_EQ(layer.nibblePos, 1u);
        EXPECT_EQ(layer.previous, 0.0f);
        EXPECT_EQ(layer.fraction, 0.0f);
        // A fresh layer over the same codes, after one decode, must agree with the started layer's
        // decoder state.
        AdpcmLayer fresh = layerOver(layer.data, layer.nibbleCount);
        EXPECT_EQ(layer.current, adpcmDecodeNext(&fresh));
        EXPECT_EQ(layer.predictor, fresh.predictor);
        EXPECT_EQ(layer.stepIndex, fresh.stepIndex);
    }
}

TEST(SampledStrokeLayer, HalfStepInterpolatesBetweenDecodedSamples) {
    // Design 168 pad 10 starts on clip 47 (22.05 kHz): at 44.1 kHz its step
    // is 0.5 and its layer reads 0, c1/2, c1, (c1+c2)/2, c2, ...
    auto kit = makeKit(168, 44100.0f);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    kitTriggerPad(kit.get(), 10, 1.0f);
    Voice* voice = strokeVoiceOf(kit.get(), 10);
    ASSERT_NE(voice, nullptr);
    AdpcmLayer& layer = voice->sampledStroke.layers[0];
    EXPECT_EQ(layer.step, 0.5f);
    AdpcmLayer shadow = layerOver(layer.data, layer.nibbleCount);
    // decoded[0] is the 0 that a started layer holds as previous.
    std::vector<float> decoded = {0.0f};
    for (int i = 0; i < 8; ++i) decoded.push_back(adpcmDecodeNext(&shadow));
    for (int k = 0; k < 14; ++k) {
        const float want =
            (k % 2 == 0) ? decoded[k / 2] : decoded[k / 2] + 0.5f * (decoded[k / 2 + 1] - decoded[k / 2]);
        // The interpolated value is read before each render, so k = 0 checks the state the set-up
        // left.
        EXPECT_EQ(layer.previous + layer.fraction * (layer.current - layer.previous), want) << k;
        renderSampledStroke(kit.get(), voice);
    }
}

// Every stroke pad of every special design at 48 kHz (and the rate ends),
// at drift 0 and with drift: the voice is what the recipe gives.
TEST(SampledStrokeSetup, VoiceFollowsTheRecipe) {
    const stroketest::Macros sets[] = {
        {0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.0f}, Defaults, stroketest::Extremes[1], stroketest::Extremes[2]};
    // Each trigger that passes every check counts once, and the total is compared at the end of
    // the test.
    int checked = 0;
    for (float rate : {48000.0f, 8000.0f, 192000.0f}) {
        for (uint32_t design = FirstDesign; design <= LastDesign; ++design) {
            for (const stroketest::Macros& macros : sets) {
                for (uint32_t pad : StrokePads) {
                    for (float velocity : {0.3f, 1.0f, 1.7f}) {
                        SCOPED_TRACE(testing::Message()
                                     << "design " << design << " pad " << pad << " rate " << rate << " v " << velocity);
                        auto kit = makeKit(design, rate);
                        setMacros(kit.get(), macros);
                        // This is the noise draw the hit is about to make. It has to be read
                        // before kitTriggerPad advances noiseState, so that expectedSetup sees the
                        // same n.
                        const float n = nextDrift(kit.get());
                        const stroketest::Expected e = expectedSetup(kit.get(), pad, velocity, n);
                        // The countdown is saved before the hit, because the hit may only raise
                        // it.
                        const uint32_t tail = kit->tailCountdown;
                        kitTriggerPad(kit.get(), pad, velocity);
                        Voice* voice = strokeVoiceOf(kit.get(), pad);
                        ASSERT_NE(voice, nullptr);
                        const SampledStrokeRegion& s = voice->sampledStroke;
                        const StrokeRow& row = rowOf(design, pad);
                        ASSERT_EQ(s.strokeSlot, PadStrokeSlot[pad]);
                        ASSERT_EQ(s.articulation, row.articulation);
                        ASSERT_EQ(voice->voiceKind, PadVoiceKind[pad]);
                        for (int i = 0; i < 3; ++i) {
                            ASSERT_EQ(s.layerGain[i], e.gain[i]) << i;
                            ASSERT_EQ(s.startDelay[i], e.delay[i]) << i;
                            ASSERT_EQ(s.layers[i].step, e.step[i]) << i;
                        }
                        ASSERT_EQ(voice->length, e.length);
                        ASSERT_EQ(s.gateAt, e.gateAt);
                        ASSERT_EQ(voice->gainL, e.gainL);
                        ASSERT_EQ(voice->gainR, e.gainR);
                        ASSERT_EQ(voice->send, e.send);
                        ASSERT_EQ(s.strokeLevel, e.level);
                        ASSERT_EQ(s.sideAmount, e.side);
                        ASSERT_EQ(s.brightness, e.brightness);
                        ASSERT_EQ(s.bodyEnv, 1.0f);
                        ASSERT_EQ(s.gateEnv, 1.0f);
                        ASSERT_EQ(s.snapEnv, 1.0f);
                        ASSERT_EQ(voice->envelopeLevel[0], 1.0f);
                        ASSERT_EQ(voice->envelopeLevel[1], 1.0f);
                        ASSERT_EQ(voice->chokeGain, 1.0f);
                        ASSERT_EQ(voice->metalAmount, 0.0f);
                        ASSERT_EQ(voice->designVariant, 0);
                        // A third layer only when it sounds.
                        if (!(s.layerGain[2] > 0.0f)) {
                            ASSERT_EQ(s.layers[2].data, nullptr);
                        }
                        // The hit raises tailCountdown to at least the voice's length plus the bus
                        // tail and never lowers an existing longer tail.
                        ASSERT_EQ(kit->tailCountdown, std::max(tail, uint32_t(voice->length) + kitBusTail(kit.get())));
                        ++checked;
                    }
                }
            }
        }
    }
    // 3 rates × 36 designs × 4 macro sets × 8 pads × 3 velocities = 10368 hits.
    EXPECT_EQ(checked, 3 * 36 * 4 * 8 * 3);
}

TEST(SampledStrokeSetup, OneNoiseDrawPerHit) {
    auto kit = makeKit(180, 48000.0f);
    // This shadow copy of the noise state is advanced once per hit and must track the kit's noise
    // state exactly.
    uint32_t state = kit->noiseState;
    for (uint32_t pad : StrokePads) {
        kitTriggerPad(kit.get(), pad, 0.8f);
        noiseNext(&state);
        EXPECT_EQ(kit->noiseState, state) << pad;
    }
}

TEST(SampledStrokeSetup, EdgeValuesAt48k) {
    // Pad 1 at drift 0 sits at -0.025.
    auto kit = makeKit(168, 48000.0f);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    kitTriggerPad(kit.get(), 1, 1.0f);
    Voice* voice = strokeVoiceOf(kit.get(), 1);
    ASSERT_NE(voice, nullptr);
    // A negative pan leaves the left gain at 1 and takes the pan off the right gain (1 - 0.025).
    EXPECT_EQ(voice->gainL, 1.0f);
    EXPECT_EQ(voice->gainR, 0.975f);
    // Design 168's timing A of 15 gives tA 0.15, and slot 0's send is 0.7.
    EXPECT_EQ(voice->send, (1.04f * (15.0f * 0.01f) + 0.18f) * 0.7f);
    // Clip 0 at 24 kHz: step 0.5, so 4320 codes last 8640 samples; the
    // crossfaded second layer (clip 2) plays alongside from the start.
    EXPECT_EQ(voice->sampledStroke.layers[0].step, 0.5f);
    // Design 168 slot 0 uses articulation 1, which delays no layer.
    EXPECT_EQ(voice->sampledStroke.startDelay[1], 0);

    // Delayed strokes at drift 0: articulation 3 trunc(13 tA + 11) ms,
    // articulation 4 e = trunc(14 tA + 7) ms then trunc(24 tA + 13) ms more,
    // articulation 7 e = trunc(8 tB + 7) and 2e + 3 ms.
    int seen[10] = {};
    for (uint32_t design = FirstDesign; design <= LastDesign; ++design) {
        for (uint32_t pad : StrokePads) {
            const int art = rowOf(design, pad).articulation;
            if (art != 3 && art != 4 && art != 7) continue;
            auto k = makeKit(design, 48000.0f);
            kitSetMacro(k.get(), MacroDrift, 0.0f);
            kitTriggerPad(k.get(), pad, 0.9f);
            const SampledStrokeRegion& s = strokeVoiceOf(k.get(), pad)->sampledStroke;
            // Both timing tables are indexed by design - 168.
            const float tA = StrokeTimingA[design - 168] * 0.01f, tB = StrokeTimingB[design - 168] * 0.01f;
            int d1 = 0, d2 = 0;
            if (art == 3) d1 = int(13.0f * tA + 11.0f);
            if (art == 4) {
                d1 = int(14.0f * tA + 7.0f);
                d2 = d1 + int(24.0f * tA + 13.0f);
                // Articulation 4's third layer replays clipA at 1.069 times the base pitch.
                EXPECT_EQ(s.layers[2].step,
                          AdpcmDirectory[rowOf(design, pad).clipA].clipRate * (1.0f * 1.069f) / 48000.0f);
            }
            if (art == 7) {
                d1 = int(8.0f * tB + 7.0f);
                d2 = 2 * d1 + 3;
            }
            // Delays are whole milliseconds truncated before conversion, and 48 samples make one
            // millisecond at 48 kHz. Layers without a delay expect 0.
            EXPECT_EQ(s.startDelay[1], d1 * 48) << design << " " << pad;
            EXPECT_EQ(s.startDelay[2], d2 * 48) << design << " " << pad;
            seen[art] += 1;
        }
    }
    // Each of the three delayed articulations must occur in at least one design, so none of the
    // checks above goes untested.
    EXPECT_GT(seen[3], 0);
    EXPECT_GT(seen[4], 0);
    EXPECT_GT(seen[7], 0);
}

TEST(SampledStrokeSetup, ArticulationSixClosesTheGateEarly) {
    // Design 176 pad 2 gates; with decay chosen so that D is 1 before the
    // articulation's 0.79, the gate closes trunc(0.79 * R * 0.033) after the hit.
    ASSERT_EQ(rowOf(176, 2).articulation, 6);
    auto kit = makeKit(176, 48000.0f);
    // This decay makes D round to exactly 1.0f, so gateAt depends on the articulation's 0.79
    // alone.
    const float decay = 0.50374192f;
    kitSetMacro(kit.get(), MacroDecay, decay);
    const float D = 0.85f * decay + 0.28f + 1.15f * (decay * decay);
    ASSERT_EQ(D, 1.0f);
    kitTriggerPad(kit.get(), 2, 1.0f);
    Voice* voice = strokeVoiceOf(kit.get(), 2);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->sampledStroke.gateAt, int32_t(0.79f * D * 48000.0f * 0.033f));
    // 0.79 × 48000 × 0.033 = 1251.36, which truncates to 1251.
    EXPECT_NEAR(voice->sampledStroke.gateAt, 1251, 1);
    // Before gateAt the gate stays open; from it on it falls every sample.
    const int32_t at = voice->sampledStroke.gateAt;
    while (voice->position < at) renderSampledStroke(kit.get(), voice);
    EXPECT_EQ(voice->sampledStroke.gateEnv, 1.0f);
    renderSampledStroke(kit.get(), voice);
    // The render at gateAt multiplies the gate by gateDecay once, starting from 1.
    EXPECT_EQ(voice->sampledStroke.gateEnv, voice->sampledStroke.gateDecay);
    // 1440 further samples (30 ms) take the gate below 1e-3.
    for (int i = 0; i < int(0.03f * 48000.0f); ++i) renderSampledStroke(kit.get(), voice);
    EXPECT_LT(voice->sampledStroke.gateEnv, 1e-3f);
}

TEST(SampledStrokeSetup, OnlyStrokePadsOfSpecialDesigns) {
    // Non-stroke pads, ordinary designs and silly arguments build no stroke voice.
    for (uint32_t pad = 0; pad < 16; ++pad) {
        auto kit = makeKit(190, 44100.0f);
        // A stroke voice is built only for pads that have a stroke slot, and only those return 1.
        EXPECT_EQ(setupSampledStroke(kit.get(), pad, 1.0f), PadStrokeSlot[pad] >= 0 ? 1 : 0) << pad;
    }
    auto ordinary = makeKit(100, 44100.0f);
    // Design 100 lies outside 168 to 203, so it builds no stroke voice even on a stroke pad.
    EXPECT_EQ(setupSampledStroke(ordinary.get(), 1, 1.0f), 0);
    kitTriggerPad(ordinary.get(), 1, 1.0f);
    EXPECT_EQ(strokeVoiceOf(ordinary.get(), 1), nullptr);
    EXPECT_EQ(setupSampledStroke(nullptr, 1, 1.0f), 0);
    auto blank = enginetest::blankKit();
    EXPECT_EQ(setupSampledStroke(blank.get(), 1, 1.0f), 0);
    auto kit = makeKit(190, 44100.0f);
    // Pad 16 is one past the last pad. After the refused call, no voice in the kit is active.
    EXPECT_EQ(setupSampledStroke(kit.get(), 16, 1.0f), 0);
    for (const Voice& v : kit->voices) EXPECT_EQ(v.active, 0);
}

TEST(SampledStrokeRender, FirstSampleSilentSnapLiveAndVoiceEnds) {
    // The renders here are compared exactly, so the float mode is held fixed for the whole test.
    vqd::ScopedFlushToZero flush;
    for (uint32_t pad : StrokePads) {
        SCOPED_TRACE(pad);
        auto kit = makeKit(185, 48000.0f);
        kitTriggerPad(kit.get(), pad, 1.0f);
        Voice* voice = strokeVoiceOf(kit.get(), pad);
        ASSERT_NE(voice, nullptr);
        // The copy is taken before any render, so it starts in the same state as the voice.
        Voice copy = *voice;
        // The first sample is silent because every layer starts with previous 0 and fraction 0.
        EXPECT_EQ(renderSampledStroke(kit.get(), voice), 0.0f);
        EXPECT_EQ(voice->side, 0.0f);
        EXPECT_EQ(voice->position, 1);
        // The same voice with snap changed half-way differs from then on,
        // and only from then on.
        auto other = makeKit(185, 48000.0f);
        // The twin renders against a second kit of the same design and rate, so the only later
        // difference is that kit's snap macro.
        Voice* twin = &copy;
        // One render brings the twin to position 1, level with the voice.
        renderSampledStroke(other.get(), twin);
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(renderSampledStroke(kit.get(), voice), renderSampledStroke(other.get(), twin)) << i;
        }
        kitSetMacro(other.get(), MacroSnap, 1.0f);
        int differ = 0;
        for (int i = 0; i < 200; ++i)
            differ += renderSampledStroke(kit.get(), voice) != renderSampledStroke(other.get(), twin);
        // More than 150 of the 200 samples after the change must differ.
        EXPECT_GT(differ, 150);
        // The voice runs to its length and the kit ends it there.
        auto whole = makeKit(185, 48000.0f);
        kitTriggerPad(whole.get(), pad, 1.0f);
        const int32_t length = strokeVoiceOf(whole.get(), pad)->length;
        // The voice must survive length - 1 samples and be gone after the length-th.
        enginetest::render(whole.get(), length - 1);
        ASSERT_NE(strokeVoiceOf(whole.get(), pad), nullptr);
        enginetest::render(whole.get(), 1);
        EXPECT_EQ(strokeVoiceOf(whole.get(), pad), nullptr);
    }
}

TEST(SampledStrokeRender, LayersWaitForTheirDelayAndSideFollowsTheLayers) {
    vqd::ScopedFlushToZero flush;
    // An articulation-4 stroke: three layers, two of them delayed.
    uint32_t design = 0, pad = 0;
    // Pad 0 is not a stroke pad, so pad staying 0 means no articulation-4 stroke was found. The
    // outer loop stops at the first match.
    for (uint32_t d = FirstDesign; d <= LastDesign && pad == 0; ++d) {
        for (uint32_t p : StrokePads) {
            if (rowOf(d, p).articulation == 4) {
                design = d;
                pad = p;
                break;
            }
        }
    }
    ASSERT_NE(pad, 0u);
    auto kit = makeKit(design, 48000.0f);
    kitTriggerPad(kit.get(), pad, 0.8f);
    Voice* voice = strokeVoiceOf(kit.get(), pad);
    SampledStrokeRegion& s = voice->sampledStroke;
    ASSERT_GT(s.startDelay[1], 0);
    ASSERT_GT(s.startDelay[2], s.startDelay[1]);
    // The side signal is the layers' difference scaled by the same gain as
    // the output: check it against the outputs reconstructed from a copy.
    Voice shadow = *voice;
    for (int32_t p = 0; p < s.startDelay[2] + 500; ++p) {
        float out[3];
        for (int i = 0; i < 3; ++i) {
            AdpcmLayer& L = shadow.sampledStroke.layers[i];
            // A layer adds nothing until position reaches its start delay.
            out[i] = p >= shadow.sampledStroke.startDelay[i]
                         ? shadow.sampledStroke.layerGain[i] * (L.previous + L.fraction * (L.current - L.previous))
                         : 0.0f;
        }
        // The gain is read before rendering, from the voice's current envelopes.
        const float g = voice->chokeGain * voice->sampledStroke.gateEnv * voice->sampledStroke.bodyEnv *
                        voice->sampledStroke.strokeLevel;
        // nibblePos is recorded before the render. A value still at 1 means only the start-up
        // decode has run.
        const uint32_t used1 = s.layers[1].nibblePos, used2 = s.layers[2].nibblePos;
        renderSampledStroke(kit.get(), voice);
        renderSampledStroke(kit.get(), &shadow);
        if (p < s.startDelay[1]) {
            ASSERT_EQ(used1, 1u) << p;
        }
        if (p < s.startDelay[2]) {
            ASSERT_EQ(used2, 1u) << p;
        }
        // The side signal is layer 1 minus a quarter of layer 0 and three quarters of layer 2,
        // scaled by sideAmount and the output gain.
        ASSERT_EQ(voice->side, s.sideAmount * g * (out[1] - 0.25f * out[0] - 0.75f * out[2])) << p;
    }
    // By the end, the latest layer has decoded more than 100 codes, so it really did start.
    EXPECT_GT(s.layers[2].nibblePos, 100u);
}

TEST(SampledStrokeChoke, HatPadsChokeEachOtherOthersRing) {
    // Pads 2 and 3 choke each other's and their own voices (7 ms, cut at
    // 14 ms); the other stroke pads let earlier hits ring on.
    for (uint32_t first : StrokePads) {
        for (uint32_t second : StrokePads) {
            auto kit = makeKit(172, 48000.0f);
            kitTriggerPad(kit.get(), first, 1.0f);
            // 96 samples, 2 ms at 48 kHz, pass before the second hit.
            enginetest::render(kit.get(), 96);
            Voice* voice = strokeVoiceOf(kit.get(), first);
            ASSERT_NE(voice, nullptr);
            const int32_t length = voice->length;
            kitTriggerPad(kit.get(), second, 1.0f);
            // This also covers a pad retriggering itself: 2 after 2, and 3 after 3.
            const bool hats = (first == 2 || first == 3) && (second == 2 || second == 3);
            if (hats) {
                EXPECT_EQ(voice->chokeMultiplier, decayCoefficient(0.007f, 48000.0f)) << first << " " << second;
                // A choke shortens the voice to 96 + 672 samples (14 ms) unless it already ends
                // sooner.
                EXPECT_EQ(voice->length, std::min(length, 96 + int32_t(0.014f * 48000.0f))) << first << " " << second;
            } else {
                EXPECT_EQ(voice->chokeMultiplier, 1.0f) << first << " " << second;
                EXPECT_EQ(voice->length, length) << first << " " << second;
            }
        }
    }
}

}  // namespace
