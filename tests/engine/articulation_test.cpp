// The articulation layer: set-up from hand-made hi-hat rows, the echo's
// decimation and length, the re-strike patterns, declined rows, sweeps
// over every pattern, layer mode and post mode for finite output, and a
// checksum that every architecture must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/data/articulation_tables.h"
#include "engine/dsp.h"
#include "engine/models/articulation.h"
#include "layer_test_support.h"

namespace {

using enginetest::Fnv1a;
using enginetest::makeKit;
using layertest::hatRow;
using layertest::layerVoice;

// A layered voice of the kind's usual pad with its articulation set up.
Voice* articulated(KitState* kit, const HatRow* row, int pad, int voiceKind, int faction, float pitch = 1.0f,
                   float decay = 1.0f) {
    Voice* voice = layerVoice(kit, pad, voiceKind, faction);
    const int32_t design = kit->design;
    setupArticulation(kit, voice, row, &KitDesignParams[design], &KitDesignTunings[design], pitch, decay);
    return voice;
}

// One articulated sample of a voice at its position, the core's part
// stood in for by a decaying tone and the voice's own noise.
float articulateOne(KitState* kit, Voice* voice) {
    const float n = noiseBipolar(noiseNext(&voice->noiseState));
    const float a = 0.5f * sineLookup(kit->sineSegments, static_cast<uint32_t>(voice->position) * 23000000u) *
                    voice->envelopeLevel[0];
    const float y = applyArticulation(kit, voice, a, n);
    voice->envelopeLevel[0] *= 0.9997f;
    voice->position += 1;
    return y;
}

struct EchoCase {
    float rate;
    int ms;
    int32_t decimation;
    int32_t length;
};

// e = 1.67 ta rate; decimation = max(int(e / 119 + 0.5), 1); length =
// int(e / decimation + 0.5) within 1..128.
TEST(Articulation, EchoDecimationAndLength) {
    const EchoCase cases[] = {
        {48000.0f, 8, 5, 128},      // e = 641.28
        {44100.0f, 55, 34, 119},    // e = 4050.6
        {192000.0f, 55, 148, 119},  // e = 17635.2
        {8000.0f, 8, 1, 107},       // e = 106.88
        {8000.0f, 0, 1, 1},         // a zero time still gets one slot
    };
    for (const EchoCase& c : cases) {
        auto kit = makeKit(1, c.rate);
        const HatRow row = hatRow(0, 0, 3, 4, c.ms);
        Voice* voice = articulated(kit.get(), &row, 11, HatKind, 0);
        EXPECT_EQ(voice->articulation.artEchoDecimation, c.decimation) << c.rate << " Hz, " << c.ms << " ms";
        EXPECT_EQ(voice->articulation.artEchoLength, c.length) << c.rate << " Hz, " << c.ms << " ms";
        EXPECT_EQ(voice->articulation.artEchoStep, 1.0f / static_cast<float>(c.decimation));
    }
}

// The echo line is written once every decimation samples and read back
// length decimated steps later: its output is silent until the first
// written slot comes round again.
TEST(Articulation, EchoReturnsAfterItsLength) {
    auto kit = makeKit(1, 48000.0f);
    const HatRow row = hatRow(0, 0, 3, 4, 8);
    Voice* voice = articulated(kit.get(), &row, 11, HatKind, 0);
    const ArticulationRegion& art = voice->articulation;
    const int32_t D = art.artEchoDecimation;
    const int32_t L = art.artEchoLength;
    ASSERT_EQ(D, 5);
    ASSERT_EQ(L, 128);
    const int32_t firstReturn = (L + 1) * D - 1;
    for (int32_t i = 0; i <= firstReturn; ++i) {
        articulateOne(kit.get(), voice);
        if (i < firstReturn) {
            ASSERT_EQ(art.artEchoOut, 0.0f) << i;
            ASSERT_EQ(art.artEchoSmooth, 0.0f) << i;
        }
        ASSERT_LT(art.artEchoIndex, L);
        ASSERT_LT(art.artEchoCount, D);
    }
    EXPECT_NE(art.artEchoOut, 0.0f);
    EXPECT_EQ(art.artEchoIndex, 1);
}

// Positions of the re-strikes a pattern makes and the level each sets.
// The levels are read after the sample's decay, so they carry one
// factor of the strike coefficient.
struct Strikes {
    std::vector<int32_t> at;
    std::vector<float> level;
    float coef = 0.0f;
};

Strikes strikesOf(int pattern, float rate, int ms, int32_t samples) {
    auto kit = makeKit(1, rate);
    const HatRow row = hatRow(pattern, 0, 0, 4, ms);
    Voice* voice = articulated(kit.get(), &row, 11, HatKind, 0);
    Strikes s;
    s.coef = voice->articulation.artStrikeCoef;
    int32_t count = 0;
    for (int32_t i = 0; i < samples; ++i) {
        articulateOne(kit.get(), voice);
        if (voice->articulation.artStrikeCount != count) {
            count = voice->articulation.artStrikeCount;
            s.at.push_back(i);
            s.level.push_back(voice->articulation.artStrikeLevel);
        }
    }
    return s;
}

// Pattern 3 strikes five times: the intervals shrink by 14.5 % of the
// base interval per strike (timings 0.855, 0.71, 0.565 after the first),
// with levels alternating 0.77 and 0.91.
TEST(Articulation, PatternThreeShrinksItsIntervals) {
    const float rate = 48000.0f;
    const int32_t interval = static_cast<int32_t>(20.0f * 0.001f * rate) + 1;
    const Strikes s = strikesOf(3, rate, 20, 48000);
    ASSERT_EQ(s.at.size(), 4u) << "five strikes: the first and four re-strikes";
    int32_t next = interval;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.at[k], next) << "re-strike " << k;
        EXPECT_EQ(s.level[k], (k % 2 == 0 ? 0.77f : 0.91f) * s.coef) << "re-strike " << k;
        next += static_cast<int32_t>(static_cast<float>(interval) * (1.0f - 0.145f * static_cast<float>(k + 1))) + 1;
    }
    const int32_t gaps[3] = {s.at[1] - s.at[0], s.at[2] - s.at[1], s.at[3] - s.at[2]};
    ASSERT_EQ(interval, 961);
    EXPECT_EQ(gaps[0], 822);  // int(961 x 0.855) + 1
    EXPECT_EQ(gaps[1], 683);  // int(961 x 0.71) + 1
    EXPECT_EQ(gaps[2], 543);  // int(961 x 0.565) + 1
}

TEST(Articulation, PatternsWithOneStrikeNeverRestrike) {
    for (int pattern : {0, 1, 4, 10}) {
        auto kit = makeKit(1, 44100.0f);
        const HatRow row = hatRow(pattern, 3, 0, 4, 8);
        Voice* voice = articulated(kit.get(), &row, 11, HatKind, 0);
        const ArticulationRegion& art = voice->articulation;
        float level = art.artStrikeLevel;
        EXPECT_EQ(level, 1.0f);
        for (int32_t i = 0; i < 44100; ++i) {
            articulateOne(kit.get(), voice);
            ASSERT_EQ(art.artStrikeCount, 0) << "pattern " << pattern;
            ASSERT_LE(art.artStrikeLevel, level) << "pattern " << pattern << " sample " << i;
            level = art.artStrikeLevel;
        }
    }
}

// Counts per pattern, and the re-strike levels that the patterns give.
TEST(Articulation, RestrikeCountsAndLevels) {
    struct PatternCase {
        int pattern;
        std::vector<float> levels;  // empty: levels drawn from the noise
    } cases[] = {
        {2, {1.0f}}, {5, {0.93f}},        {6, {}},       {7, {0.68f, 0.9f, 0.68f, 0.9f}},
        {8, {1.0f}}, {9, {0.75f, 0.43f}}, {11, {0.81f}},
    };
    for (const PatternCase& c : cases) {
        const Strikes s = strikesOf(c.pattern, 48000.0f, 10, 48000);
        EXPECT_EQ(static_cast<int32_t>(s.at.size()), ArticulationStrikeCounts[c.pattern] - 1) << c.pattern;
        for (size_t k = 0; k < c.levels.size() && k < s.level.size(); ++k) {
            EXPECT_EQ(s.level[k], c.levels[k] * s.coef) << "pattern " << c.pattern << " strike " << k;
        }
        if (c.levels.empty()) {
            for (float level : s.level) {
                EXPECT_GE(level, 0.34f * s.coef);
                EXPECT_LE(level, 0.83f);
            }
        }
    }
}

// Patterns 2 and 8 hold the dry sample back until their first re-strike:
// pattern 2 by H = 0.64, pattern 8 by the ramp 0.69 q + 0.26 with
// q = position / artInterval. With the effect and layer gains at 0 and
// the gate still open, an accent-pad hat (dry duck 1, wet 0.82) plays
// a constant 1 as 1 + 0.82 (H - 1).
TEST(Articulation, PatternsTwoAndEightDuckTheDrySampleUntilTheyRestrike) {
    auto kit = makeKit(1, 48000.0f);
    for (int pattern : {2, 8}) {
        const HatRow row = hatRow(pattern, 0, 0, 11, 40, 0);
        Voice* voice = articulated(kit.get(), &row, 11, HatKind, 0);
        ArticulationRegion& art = voice->articulation;
        art.artLayerGain = 0.0f;
        const int32_t interval = art.artInterval;
        ASSERT_EQ(interval, static_cast<int32_t>(40.0f * 0.001f * 48000.0f) + 1);
        for (int32_t p : {0, interval / 4, interval / 2, interval - 1, interval, interval + 7}) {
            voice->position = p;
            float H = pattern == 2 ? 0.64f : 0.69f * (static_cast<float>(p) / static_cast<float>(interval)) + 0.26f;
            if (p >= interval) {
                H = 1.0f;
            }
            EXPECT_NEAR(applyArticulation(kit.get(), voice, 1.0f, 0.0f), 1.0f + 0.82f * (H - 1.0f), 1e-6f)
                << "pattern " << pattern << " position " << p;
        }
        EXPECT_EQ(art.artStrikeCount, 1);
    }
}

// Every design that can reach the layered voice has a recipe row whose
// bytes index the articulation tables, so none is declined; the faction
// rows that no layered voice reads are zero.
TEST(Articulation, RecipeRowsAndTablesStayInRange) {
    for (int design = 0; design < FirstSpecialDesign; ++design) {
        EXPECT_TRUE(articulationRowIsPlayable(HatRows[design])) << "design " << design;
        EXPECT_GE(HatRows[design].articulationMs, 8) << "design " << design;
        EXPECT_LE(HatRows[design].articulationMs, 55) << "design " << design;
    }
    for (int faction = 14; faction < 20; ++faction) {
        const ArticulationFactionRow& row = ArticulationFactionRows[faction];
        EXPECT_EQ(row.freqScale + row.cornerScale + row.timeScale, 0.0f) << faction;
    }
    for (int pattern = 0; pattern < ArticulationPatternCount; ++pattern) {
        EXPECT_GE(ArticulationStrikeCounts[pattern], 1) << pattern;
        EXPECT_LE(ArticulationStrikeCounts[pattern], 6) << pattern;
    }
}

// The private generator is the voice's state XOR 91AB21CD, copied without
// advancing the voice's own.
TEST(Articulation, NoiseIsACopyOfTheVoiceState) {
    auto kit = makeKit(1, 48000.0f);
    const HatRow row = hatRow(6, 0, 5);
    Voice* voice = layerVoice(kit.get(), 11, HatKind, 0);
    const uint32_t state = voice->noiseState;
    setupArticulation(kit.get(), voice, &row, &KitDesignParams[1], &KitDesignTunings[1], 1.0f, 1.0f);
    EXPECT_EQ(voice->noiseState, state);
    EXPECT_EQ(voice->articulation.artNoise, state ^ 0x91AB21CDu);
}

// Gains by pad and voiceKind, the accent pad strongest.
TEST(Articulation, GainsFollowPadAndAccent) {
    struct GainCase {
        int pad, voiceKind, accentPad;
        float dryDuck, layerGain, postGain;
    } cases[] = {
        {11, HatKind, 11, 1.0f, 0.91f, 0.92f},       {11, HatKind, 4, 0.82f, 0.58f, 0.6f},
        {4, ClapKind, 4, 1.0f, 0.91f, 0.92f},        {1, SnareKind, 4, 0.88f, 0.64f, 0.6f},
        {7, RimKind, 4, 0.67f, 0.48f, 0.6f},         {7, RimKind, 7, 1.0f, 0.91f, 0.92f},
        {13, TomKind, 4, 0.46f, 0.34f, 0.31f},       {8, LowKickKind, 4, 0.26f, 0.18f, 0.17f},
        {10, PercussionKind, 9, 0.67f, 0.48f, 0.6f},
    };
    auto kit = makeKit(1, 48000.0f);
    for (const GainCase& c : cases) {
        const HatRow row = hatRow(0, 0, 0, c.accentPad);
        Voice* voice = articulated(kit.get(), &row, c.pad, c.voiceKind, 3);
        EXPECT_EQ(voice->articulation.artDryDuck, c.dryDuck) << "pad " << c.pad;
        EXPECT_EQ(voice->articulation.artLayerGain, c.layerGain) << "pad " << c.pad;
        EXPECT_EQ(voice->articulation.artPostGain, c.postGain) << "pad " << c.pad;
    }
}

// A row whose bytes do not index their tables is declined: the layer
// passes the dry sample through and leaves the voice's length alone.
TEST(Articulation, OutOfRangeRowsAreDeclined) {
    const HatRow rows[] = {hatRow(12, 0, 0), hatRow(0, 12, 0), hatRow(0, 0, 8), hatRow(255, 255, 255)};
    auto kit = makeKit(1, 48000.0f);
    for (const HatRow& row : rows) {
        Voice* voice = articulated(kit.get(), &row, 11, HatKind, 0);
        EXPECT_EQ(voice->articulation.artRow, nullptr);
        EXPECT_EQ(voice->length, 48000);
        EXPECT_EQ(applyArticulation(kit.get(), voice, 0.25f, 0.5f), 0.25f);
    }
    EXPECT_TRUE(articulationRowIsPlayable(hatRow(11, 11, 7)));
}

// The voice is lengthened to the strikes and the effect's tail, never
// shortened.
TEST(Articulation, LengthCoversStrikesAndTail) {
    auto kit = makeKit(1, 48000.0f);
    const HatRow row = hatRow(6, 0, 3, 4, 55);
    Voice* voice = layerVoice(kit.get(), 11, HatKind, 0);
    voice->length = 10;
    setupArticulation(kit.get(), voice, &row, &KitDesignParams[1], &KitDesignTunings[1], 1.0f, 1.0f);
    const float ta = 0.055f;
    EXPECT_GE(voice->length, static_cast<int32_t>(48000.0f * (ta * 6.0f)));
    EXPECT_GE(voice->length, static_cast<int32_t>(48000.0f * (2.1f * ta + 0.11f)));
    Voice* longVoice = layerVoice(kit.get(), 11, HatKind, 0);
    longVoice->length = 400000;
    setupArticulation(kit.get(), longVoice, &row, &KitDesignParams[1], &KitDesignTunings[1], 1.0f, 1.0f);
    EXPECT_EQ(longVoice->length, 400000);
}

// The pads and voiceKinds the layer serves, with the factions that carry
// pads 1 and 4.
struct PadKind {
    int pad;
    int voiceKind;
};
const PadKind LayeredPads[] = {{11, HatKind},    {12, HatKind},  {13, TomKind}, {5, TomKind},
                               {14, TomKind},    {6, TomKind},   {7, RimKind},  {10, PercussionKind},
                               {8, LowKickKind}, {1, SnareKind}, {4, ClapKind}};

// Every pattern, layer mode and post mode at three rates, spread over the
// pads and factions: the output stays finite and bounded.
TEST(Articulation, EveryModeStaysFiniteAtEveryRate) {
    for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
        auto kit = makeKit(1, rate);
        int combination = 0;
        for (int pattern = 0; pattern < 12; ++pattern) {
            for (int layer = 0; layer < 12; ++layer) {
                for (int post = 0; post < 8; ++post, ++combination) {
                    const PadKind& pk = LayeredPads[combination % 11];
                    const int faction = combination % 14;
                    const HatRow row = hatRow(pattern, layer, post, 4 + combination % 9, 8 + combination % 48,
                                              77 + combination % 91, 52 + combination % 187);
                    Voice* voice = articulated(kit.get(), &row, pk.pad, pk.voiceKind, faction);
                    float loudest = 0.0f;
                    for (int32_t i = 0; i < 1500; ++i) {
                        const float y = articulateOne(kit.get(), voice);
                        ASSERT_TRUE(std::isfinite(y)) << pattern << "/" << layer << "/" << post << " at " << rate;
                        loudest = maxf(loudest, absf(y));
                    }
                    EXPECT_LT(loudest, 16.0f) << pattern << "/" << layer << "/" << post << " at " << rate;
                }
            }
        }
    }
}

TEST(Articulation, EveryFactionAndPadStaysFinite) {
    for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
        auto kit = makeKit(1, rate);
        for (int faction = 0; faction < 14; ++faction) {
            for (const PadKind& pk : LayeredPads) {
                const HatRow row = hatRow(faction % 12, (faction + 5) % 12, faction % 8, 12, 55, 167, 238);
                Voice* voice = articulated(kit.get(), &row, pk.pad, pk.voiceKind, faction, 1.9f, 2.4f);
                for (int32_t i = 0; i < 4000; ++i) {
                    ASSERT_TRUE(std::isfinite(articulateOne(kit.get(), voice))) << faction << " pad " << pk.pad;
                }
            }
        }
    }
}

uint32_t articulationChecksum() {
    Fnv1a hash;
    for (float rate : {44100.0f, 48000.0f}) {
        auto kit = makeKit(1, rate);
        for (int combination = 0; combination < 96; ++combination) {
            const PadKind& pk = LayeredPads[combination % 11];
            const HatRow row = hatRow(combination % 12, (combination / 12) % 12, combination % 8,
                                      combination % 3 == 0 ? pk.pad : 15, 8 + combination % 48, 100, 100);
            Voice* voice = articulated(kit.get(), &row, pk.pad, pk.voiceKind, combination % 14, 1.05f, 0.93f);
            hash.word(static_cast<uint32_t>(voice->length));
            for (int32_t i = 0; i < 2500; ++i) {
                hash.real(articulateOne(kit.get(), voice));
            }
        }
    }
    return hash.value();
}

TEST(Articulation, ChecksumIsTheSameOnEveryArchitecture) {
    EXPECT_EQ(articulationChecksum(), 494626775u) << "variant " << KT_VARIANT;
}

}  // namespace
