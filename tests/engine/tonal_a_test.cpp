// The first tonal voice, pads 9 and 15 of factions 8, 9, 11, 12 and 13:
// which patch plays where, its chokes and kick duck, its tempo-gated note,
// its pitch and stereo image, silence at both ends, bounded output over
// every design, rate, velocity and macro extreme, and a bit checksum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine/data/tonal_a_tables.h"
#include "engine/models/tonal_a.h"
#include "framework/float_mode.h"
#include "synth_models_test_support.h"

namespace {

using enginetest::makeKit;
using synthtest::hitPad;
using synthtest::MacroExtremes;
using synthtest::MacroSet;
using synthtest::nonProgramDesignsOf;
using synthtest::Side;

const int TonalAFactions[] = {8, 9, 11, 12, 13};

// The id of pads 9 and 15 by faction; 0 where TonalA declines.
int32_t expectedId(int faction, uint32_t pad) {
    const int groups[14] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, -1, 2, 3, 4};
    const int group = groups[faction];
    return group < 0 ? 0 : 2 * group + (pad == 9 ? 1 : 2);
}

// Every recipe byte lies within its stated range and, for the chord and
// voicing groups, indexes its table; the two reference rows are exact.
TEST(TonalA, RecipeRowsStayInTheirRanges) {
    auto same = [](const TonalRowA& row, const int(&v)[8]) {
        const int got[8] = {row.rootNote,    row.interval,      row.decay9Ms,      row.decay15Ms,
                            row.tonePercent, row.colourPercent, row.motionPercent, row.reserved};
        for (int i = 0; i < 8; ++i) {
            if (got[i] != v[i]) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(same(TonalRowsA[0][0], {29, 0, 142, 606, 76, 63, 74, 0}));
    EXPECT_TRUE(same(TonalRowsA[3][3], {36, 7, 65, 150, 94, 86, 92, 0}));
    for (int g = 0; g < TonalGroupCount; ++g) {
        for (int i = 0; i < TonalRowsPerGroup; ++i) {
            SCOPED_TRACE(testing::Message() << "group " << g << " row " << i);
            const TonalRowA& row = TonalRowsA[g][i];
            EXPECT_GE(row.rootNote, 27);
            EXPECT_LE(row.rootNote, 36);
            switch (g) {
                case 0:
                    EXPECT_TRUE(row.interval == 0 || row.interval == 3 || row.interval == 5 || row.interval == 7);
                    break;
                case 1:
                case 4:
                    EXPECT_EQ(row.interval, i);
                    break;
                default:
                    EXPECT_TRUE(row.interval == 0 || row.interval == 3 || row.interval == 5 || row.interval == 7 ||
                                row.interval == 10);
                    break;
            }
            EXPECT_GE(row.decay9Ms, g == 3 ? 65 : 103);
            EXPECT_LE(row.decay9Ms, g == 3 ? 86 : 409);
            EXPECT_GE(row.decay15Ms, 150);
            EXPECT_LE(row.decay15Ms, 1124);
            EXPECT_GE(row.tonePercent, 32);
            EXPECT_LE(row.tonePercent, 94);
            EXPECT_GE(row.colourPercent, 31);
            EXPECT_LE(row.colourPercent, 87);
            EXPECT_GE(row.motionPercent, 29);
            EXPECT_LE(row.motionPercent, 94);
            EXPECT_EQ(row.reserved, 0);
        }
    }
    for (const auto& chord : TonalChordsA) {
        for (uint8_t k : chord) {
            EXPECT_LE(k, 21);
        }
    }
}

TEST(TonalA, PatchesByPadAndFaction) {
    for (int faction = 0; faction < 14; ++faction) {
        for (int design : nonProgramDesignsOf(faction)) {
            for (uint32_t pad : {9u, 15u}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
                auto kit = makeKit(static_cast<uint32_t>(design), 48000.0f);
                Voice* voice = hitPad(kit.get(), pad, 0.8f);
                ASSERT_NE(voice, nullptr);
                EXPECT_EQ(voice->tonalA.tonalAId, expectedId(faction, pad));
                if (expectedId(faction, pad) != 0) {
                    EXPECT_EQ(voice->voiceKind, TonalKind);
                    EXPECT_EQ(voice->gainL, voice->gainR);
                    EXPECT_EQ(voice->envelopeLevel[1], 0.0f);
                    EXPECT_GE(kit->tailCountdown, static_cast<uint32_t>(voice->length) + kitBusTail(kit.get()));
                }
            }
        }
    }
}

TEST(TonalA, FactionTenAndOtherPadsAreRefused) {
    auto kit = makeKit(122, 48000.0f);  // faction 10
    ASSERT_EQ(kit->faction, 10);
    EXPECT_EQ(setupTonalA(kit.get(), 9, 1.0f), 0);
    EXPECT_EQ(setupTonalA(kit.get(), 15, 1.0f), 0);
    EXPECT_EQ(kit->tailCountdown, 0u);
    for (const Voice& voice : kit->voices) {
        EXPECT_EQ(voice.active, 0);
    }
    // Any pad but 15 plays pad 9's patch.
    auto other = makeKit(97, 48000.0f);  // faction 8
    EXPECT_EQ(setupTonalA(other.get(), 3, 1.0f), 1);
    EXPECT_EQ(enginetest::voiceOfPad(other.get(), 9)->tonalA.tonalAId, TonalADetunedSaws);
}

// A retrigger of the same pad fades the older voice of its id (6 ms, or
// 19 ms for the two chord patches) and cuts it 1.55 times that later;
// the other pad's voice plays on.
TEST(TonalA, SameIdRetriggerChokesTheOlderVoice) {
    const float rate = 48000.0f;
    const struct {
        int design;
        uint32_t pad;
        float seconds;
    } cases[] = {{97, 9, 0.006f}, {110, 15, 0.019f}, {157, 15, 0.019f}, {145, 9, 0.006f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "design " << c.design << " pad " << c.pad);
        auto kit = makeKit(static_cast<uint32_t>(c.design), rate);
        const uint32_t otherPad = c.pad == 9 ? 15 : 9;
        Voice* other = hitPad(kit.get(), otherPad, 0.8f);
        Voice* old = hitPad(kit.get(), c.pad, 0.8f);
        ASSERT_NE(old, nullptr);
        enginetest::render(kit.get(), 960);
        const int32_t position = old->position;
        const int32_t otherLength = other->length;
        Voice* fresh = hitPad(kit.get(), c.pad, 0.8f);
        ASSERT_NE(fresh, old);
        EXPECT_EQ(old->chokeMultiplier, decayCoefficient(c.seconds, rate));
        EXPECT_EQ(old->length, position + static_cast<int32_t>(c.seconds * rate * 1.55f) + 1);
        EXPECT_EQ(other->chokeMultiplier, 1.0f);
        EXPECT_EQ(other->length, otherLength);
        EXPECT_EQ(fresh->chokeMultiplier, 1.0f);
    }
}

// The gated note of faction 12 (id 7) lasts a share of a sixteenth note of
// the kit's tempo, or of the design's own tempo while the host gives none.
TEST(TonalA, GatedNoteFollowsTheTempo) {
    const float rate = 48000.0f;
    for (int design : nonProgramDesignsOf(12)) {
        SCOPED_TRACE(testing::Message() << "design " << design);
        auto lengthAt = [&](float tempo) {
            auto kit = makeKit(static_cast<uint32_t>(design), rate);
            kitSetTempo(kit.get(), tempo);
            Voice* voice = hitPad(kit.get(), 9, 1.0f);
            EXPECT_EQ(voice->tonalA.tonalAId, TonalAGatedNote);
            return voice->length;
        };
        const int32_t at120 = lengthAt(120.0f);
        const int32_t at60 = lengthAt(60.0f);
        EXPECT_LE(at120, static_cast<int32_t>(0.12275f * rate) + 1);
        EXPECT_GT(at120, static_cast<int32_t>(0.49f * 1.27f * 0.125f * rate));
        // Twice as long at half the tempo, but for the fixed 2 ms of a gate
        // shorter than the longest.
        EXPECT_LE(at60 - 1, 2 * (at120 - 1) + 2);
        EXPECT_GE(at60 - 1, 2 * (at120 - 1) - static_cast<int32_t>(0.002f * rate) - 2);
        EXPECT_EQ(lengthAt(0.0f), lengthAt(static_cast<float>(KitDesignTempo[design])));
    }
}

// A kick on pad 0 of a faction-12 kit lowers a gated note that has not
// sounded yet and fades one that has; a note struck just after a kick
// starts ducked by the kick's age.
TEST(TonalA, GatedNoteGivesWayToTheKick) {
    const float rate = 48000.0f;
    const int design = 145;
    {
        auto kit = makeKit(design, rate);
        Voice* note = hitPad(kit.get(), 9, 1.0f);
        EXPECT_EQ(note->tonalA.kickDuck, 0.0f);
        kitTriggerPad(kit.get(), 0, 1.0f);
        EXPECT_EQ(note->tonalA.kickDuck, 0.88f);
        EXPECT_EQ(note->chokeMultiplier, 1.0f);
    }
    {
        auto kit = makeKit(design, rate);
        Voice* note = hitPad(kit.get(), 9, 1.0f);
        enginetest::render(kit.get(), 480);
        const int32_t position = note->position;
        kitTriggerPad(kit.get(), 0, 1.0f);
        EXPECT_EQ(note->chokeMultiplier, decayCoefficient(0.0038f, rate));
        EXPECT_EQ(note->length, position + static_cast<int32_t>(0.0038f * rate * 1.55f) + 1);
    }
    for (int32_t age : {0, 240, 1200}) {
        auto kit = makeKit(design, rate);
        kitTriggerPad(kit.get(), 0, 1.0f);
        if (age > 0) {
            enginetest::render(kit.get(), age);
        }
        Voice* note = hitPad(kit.get(), 9, 1.0f);
        const float expected = 0.88f * clampf(1.0f - static_cast<float>(age) * kit->invRate / 0.021f, 0.0f, 1.0f);
        EXPECT_EQ(note->tonalA.kickDuck, expected) << "kick age " << age;
    }
}

// The single-note patches sound at the row's root note, raised by tune.
TEST(TonalA, NotesSoundAtTheirRoot) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    const struct {
        int faction;
        uint32_t pad;
        int group;
    } patches[] = {{8, 15, 0}, {12, 9, 3}, {13, 9, 4}};
    for (const auto& patch : patches) {
        for (int design : nonProgramDesignsOf(patch.faction)) {
            for (float tune : {0.5f, 0.7f}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " pad " << patch.pad << " tune " << tune);
                auto kit = makeKit(static_cast<uint32_t>(design), rate);
                kitSetTempo(kit.get(), 60.0f);
                kitSetMacro(kit.get(), MacroTune, tune);
                Voice* voice = hitPad(kit.get(), patch.pad, 1.0f);
                ASSERT_NE(voice, nullptr);
                const std::vector<float> samples = synthtest::renderAlone(kit.get(), voice);
                const int note = TonalRowsA[patch.group][design % 12].rootNote;
                const double root =
                    32.703197 * std::pow(2.0, (note - 24) / 12.0) * fastExp((2.0f * tune - 1.0f) * 0.6931472f);
                const std::vector<float> body(samples.begin() + samples.size() / 8,
                                              samples.begin() + samples.size() / 2);
                EXPECT_NEAR(synthtest::peakFrequency(body, rate, 20.0, 400.0), root, 0.02 * root);
            }
        }
    }
}

// With no pan and no effects return, a TonalA voice is the same on both
// sides, sample for sample.
TEST(TonalA, CentredVoiceIsEqualOnBothSides) {
    vqd::ScopedFlushToZero flush;
    for (int faction : TonalAFactions) {
        const int design = nonProgramDesignsOf(faction)[0];
        for (uint32_t pad : {9u, 15u}) {
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
            auto kit = makeKit(static_cast<uint32_t>(design), 44100.0f);
            kitSetMacro(kit.get(), MacroSpace, 0.0f);
            enginetest::render(kit.get(), 96);  // idle: the return lands on 0
            kitTriggerPad(kit.get(), pad, 1.0f);
            const enginetest::Stereo out = enginetest::render(kit.get(), 22050);
            EXPECT_TRUE(enginetest::sameSamples(out.left, out.right));
            EXPECT_GT(enginetest::peak(out.left), 0.01f);
        }
    }
}

TEST(TonalA, StartsAtExactZeroAndLeavesAnIdleKitSilent) {
    vqd::ScopedFlushToZero flush;
    for (int faction : TonalAFactions) {
        const int design = nonProgramDesignsOf(faction)[1];
        auto kit = makeKit(static_cast<uint32_t>(design), 48000.0f);
        Voice* voice = hitPad(kit.get(), 15, 1.0f);
        ASSERT_NE(voice->tonalA.tonalAId, 0);
        synthtest::expectSilentAtBothEnds(kit.get(), design);
    }
}

// The tail saturates, fades and scales by envelopes that never exceed 1.
void expectBoundedTone(int design, uint32_t pad, float rate, float velocity, const MacroSet& macros) {
    auto kit = makeKit(static_cast<uint32_t>(design), rate, macros);
    Voice* voice = hitPad(kit.get(), pad, velocity);
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(voice->tonalA.tonalAId, 0);
    const std::vector<float> samples = synthtest::renderAlone(kit.get(), voice);
    EXPECT_TRUE(synthtest::finiteWithin(samples, 1.0f)) << "design " << design << " pad " << pad << " rate " << rate
                                                        << " velocity " << velocity << " macros " << macros.name;
    EXPECT_GT(enginetest::peak(samples), 0.0f) << "design " << design << " pad " << pad << " rate " << rate;
    EXPECT_EQ(samples.back() == 0.0f || std::fabs(samples.back()) < 0.05f, true);
}

TEST(TonalA, EveryPatchStaysBoundedHeavy) {
    vqd::ScopedFlushToZero flush;
    synthtest::sweepBounds(TonalAFactions, {9u, 15u}, expectBoundedTone);
}

TEST(TonalA, EveryPatchStaysBoundedAtTheLowestRate) {
    vqd::ScopedFlushToZero flush;
    synthtest::checkBoundsAtTheLowestRate(TonalAFactions, {9u, 15u}, expectBoundedTone, MacroExtremes[2]);
}

uint32_t tonalHash() {
    enginetest::Fnv1a hash;
    synthtest::forEveryNthDesignOnPads(TonalAFactions, {9u, 15u}, 3, [&](int design, uint32_t pad, int n) {
        auto kit = makeKit(static_cast<uint32_t>(design), 44100.0f, MacroExtremes[n % 4]);
        Voice* voice = hitPad(kit.get(), pad, 0.35f + 0.06f * static_cast<float>(n % 10));
        hash.word(static_cast<uint32_t>(voice->length));
        hash.real(voice->gainL);
        synthtest::hashSamples(synthtest::renderAlone(kit.get(), voice), &hash);
    });
    // Through the kit: a retriggered chord, a gated note under a kick.
    auto kit = makeKit(110, 22050.0f);
    kitTriggerPad(kit.get(), 15, 1.0f);
    synthtest::hashRendered(kit.get(), 2000, Side::Left, &hash);
    kitTriggerPad(kit.get(), 15, 0.7f);
    kitTriggerPad(kit.get(), 9, 0.9f);
    synthtest::hashRendered(kit.get(), 30000, Side::Right, &hash);
    auto gated = makeKit(145, 48000.0f);
    kitSetTempo(gated.get(), 128.0f);
    kitTriggerPad(gated.get(), 9, 1.0f);
    kitTriggerPad(gated.get(), 0, 1.0f);
    synthtest::hashRendered(gated.get(), 12000, Side::Left, &hash);
    return hash.value();
}

constexpr uint32_t TonalAHash = 4136908803u;

TEST(TonalA, RendersTheSameBitsOnEveryArchitecture) {
    vqd::ScopedFlushToZero flush;
    EXPECT_EQ(tonalHash(), TonalAHash) << "variant " << KT_VARIANT;
}

}  // namespace
