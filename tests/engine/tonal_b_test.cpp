// The second tonal voice, pads 9 and 15 of factions 0, 1, 2, 6 and 7:
// which patch plays where, what it keeps of the header, its stereo side,
// its restrikes and pitch, silence at both ends, bounded output over every
// design, rate, velocity and macro extreme, and a bit checksum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine/data/pad_tables.h"
#include "engine/data/tonal_b_tables.h"
#include "engine/models/hi_hat.h"
#include "engine/models/tonal_b.h"
#include "framework/float_mode.h"
#include "synth_models_test_support.h"

namespace {

using enginetest::makeKit;
using synthtest::hitPad;
using synthtest::MacroExtremes;
using synthtest::MacroSet;
using synthtest::nonProgramDesignsOf;

// These are exactly the factions whose entry in the groups table of expectedId is not -1, in group
// order 0 to 4.
const int TonalBFactions[] = {0, 1, 2, 6, 7};

// Maps a faction to its tonal group and gives pad 9 the odd id 2g+1 and pad 15 the even id 2g+2;
// factions marked -1 get id 0, meaning no patch. For example, faction 6 is group 3, so pad 9 gets
// id 7 and pad 15 gets id 8. The faction must lie in 0..13 because it indexes the fixed table.
int32_t expectedId(int faction, uint32_t pad) {
    const int groups[14] = {0, 1, 2, -1, -1, -1, 3, 4, -1, -1, -1, -1, -1, -1};
    const int group = groups[faction];
    return group < 0 ? 0 : 2 * group + (pad == 9 ? 1 : 2);
}

// By expectedId these are the ids of pad 15 in factions 0, 1 and 6; the left/right test asserts
// exactly that pairing.
bool writesSide(int32_t id) {
    return id == TonalBStereoSaws || id == TonalBChordPad || id == TonalBWideChord;
}

// Every recipe byte lies within its stated range (the variant indexes the
// per-variant tables); the two reference rows are exact.
TEST(TonalB, RecipeRowsStayInTheirRanges) {
    // Widens the row's six fields to int in the order used by lo and hi, so byte fields compare as
    // numbers and print readably.
    auto fields = [](const TonalRowB& row) {
        return std::vector<int>{row.rootNote,  row.variant,    row.percentA9,
                                row.percentB9, row.percentA15, row.percentB15};
    };
    // Two fixed rows pin the table's layout and field order, which range checks alone could not
    // catch.
    EXPECT_EQ(fields(TonalRowsB[0][0]), (std::vector<int>{38, 0, 67, 57, 72, 49}));
    EXPECT_EQ(fields(TonalRowsB[3][5]), (std::vector<int>{43, 5, 86, 30, 97, 65}));
    // The bounds are indexed by field position; the variant's upper bound follows
    // TonalVariantCountB because the variant indexes the per-variant tables.
    const int lo[6] = {31, 0, 21, 18, 31, 15};
    const int hi[6] = {43, TonalVariantCountB - 1, 97, 96, 97, 90};
    for (int g = 0; g < TonalGroupCountB; ++g) {
        for (int i = 0; i < TonalRowsPerGroupB; ++i) {
            const std::vector<int> v = fields(TonalRowsB[g][i]);
            for (int k = 0; k < 6; ++k) {
                EXPECT_GE(v[k], lo[k]) << "group " << g << " row " << i << " field " << k;
                EXPECT_LE(v[k], hi[k]) << "group " << g << " row " << i << " field " << k;
            }
        }
    }
}

// Runs over all 14 factions, not only the tonal ones, so factions without a group must yield id 0
// on both pads.
TEST(TonalB, PatchesByPadAndFaction) {
    for (int faction = 0; faction < 14; ++faction) {
        for (int design : nonProgramDesignsOf(faction)) {
            for (uint32_t pad : {9u, 15u}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
                auto kit = makeKit(static_cast<uint32_t>(design), 48000.0f);
                Voice* voice = hitPad(kit.get(), pad, 0.8f);
                ASSERT_NE(voice, nullptr);
                EXPECT_EQ(voice->tonalB.tonalBId, expectedId(faction, pad));
            }
        }
    }
}

// The header's pan stays; the patch replaces send, attack and length.
TEST(TonalB, KeepsTheHeaderPanAndReplacesSendAndLength) {
    for (int faction : TonalBFactions) {
        for (int design : nonProgramDesignsOf(faction)) {
            for (uint32_t pad : {9u, 15u}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
                auto kit = makeKit(static_cast<uint32_t>(design), 48000.0f);
                // Drift is zeroed so that the header values recomputed below can be compared to
                // the voice with exact equality.
                kitSetMacro(kit.get(), MacroDrift, 0.0f);
                Voice* voice = hitPad(kit.get(), pad, 1.0f);
                const HitValues hit = kitHitValues(kit.get(), &KitDesignParams[design], pad, 1.0f, 0.0f, 0.0f, 0.0f);
                // Pan only attenuates one side. For example, level 0.8 with pan 0.2 gives gainL
                // 0.64 and gainR 0.8; pan -0.2 gives 0.8 and 0.64.
                EXPECT_EQ(voice->gainL, hit.level * (1.0f - maxf(hit.pan, 0.0f)));
                EXPECT_EQ(voice->gainR, hit.level * (1.0f + minf(hit.pan, 0.0f)));
                // Requires a nonzero header pan on every tonal pad, since equal gains would mean a
                // centred voice.
                EXPECT_NE(voice->gainL, voice->gainR);
                // The patch's own send must differ from the pad's default, showing that it was
                // replaced.
                EXPECT_NE(voice->send, PadFxSend[pad]);
                EXPECT_GT(voice->send, 0.0f);
                EXPECT_GT(voice->length, static_cast<int32_t>(0.1f * kit->rate));
                EXPECT_GE(voice->attackLength, 1);
                // The tail countdown must cover the whole voice plus the bus tail, or the kit
                // could stop rendering while the voice still sounds.
                EXPECT_GE(kit->tailCountdown, static_cast<uint32_t>(voice->length) + kitBusTail(kit.get()));
            }
        }
    }
}

TEST(TonalB, OtherPadsAndFactionsAreLeftToTheChain) {
    auto kit = makeKit(1, 48000.0f);
    Voice* voice = hitPad(kit.get(), 10, 1.0f);
    Voice before = *voice;
    // Pad 10 has no tonal patch: the setup reports 0 and the voice must stay byte-for-byte as the
    // chain left it.
    EXPECT_EQ(setupTonalB(kit.get(), voice, 1.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(std::memcmp(&before, voice, sizeof(Voice)), 0);
    // The hit on pad 9 goes to whatever model the chain picks; setupTonalB must decline it and
    // leave it untouched.
    for (int design : {37, 51, 61, 97, 122}) {  // factions 3, 4, 5, 8, 10
        auto other = makeKit(static_cast<uint32_t>(design), 48000.0f);
        Voice* tone = hitPad(other.get(), 9, 1.0f);
        Voice copy = *tone;
        EXPECT_EQ(setupTonalB(other.get(), tone, 1.0f, 1.0f, 1.0f), 0) << "design " << design;
        EXPECT_EQ(std::memcmp(&copy, tone, sizeof(Voice)), 0) << "design " << design;
    }
}

// Ids 2, 4 and 8 spread across the stereo field; the others stay mono.
TEST(TonalB, StereoPatchesWriteASideSignal) {
    // Flush-to-zero makes denormal handling the same on every architecture the test runs on.
    vqd::ScopedFlushToZero flush;
    for (int faction : TonalBFactions) {
        for (int design : nonProgramDesignsOf(faction)) {
            for (uint32_t pad : {9u, 15u}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
                auto kit = makeKit(static_cast<uint32_t>(design), 44100.0f);
                Voice* voice = hitPad(kit.get(), pad, 1.0f);
                const int32_t id = voice->tonalB.tonalBId;
                std::vector<float> side;
                synthtest::renderAlone(kit.get(), voice, &side);
                if (writesSide(id)) {
                    // Stereo patches must put real energy into the side buffer, above 0.01 peak
                    // rather than merely nonzero.
                    EXPECT_GT(enginetest::peak(side), 0.01f);
                } else {
                    // Mono patches must leave the side buffer exactly zero, not just quiet.
                    EXPECT_TRUE(enginetest::allZero(side));
                }
            }
        }
    }
}

// Through the kit, with no effects return: a stereo patch differs between
// left and right by more than its pan, a mono one only by its pan gains.
TEST(TonalB, StereoPatchesDifferBetweenLeftAndRight) {
    vqd::ScopedFlushToZero flush;
    // Pad 15 of these factions carries ids 2, 4 and 8, the three stereo patches.
    for (int faction : {0, 1, 6}) {
        const int design = nonProgramDesignsOf(faction)[0];
        SCOPED_TRACE(testing::Message() << "design " << design);
        auto kit = makeKit(static_cast<uint32_t>(design), 44100.0f);
        kitSetMacro(kit.get(), MacroSpace, 0.0f);
        kitSetMacro(kit.get(), MacroDrive, 0.0f);
        enginetest::render(kit.get(), 96);
        Voice* voice = hitPad(kit.get(), 15, 1.0f);
        ASSERT_TRUE(writesSide(voice->tonalB.tonalBId));
        const float gainL = voice->gainL;
        const float gainR = voice->gainR;
        const enginetest::Stereo out = enginetest::render(kit.get(), 8820);
        double difference = 0.0;
        double level = 0.0;
        for (size_t i = 0; i < out.left.size(); ++i) {
            // Dividing each channel by its pan gain removes the pan, so a mono patch would give l
            // equal to r and a difference near zero.
            const double l = out.left[i] / gainL;
            const double r = out.right[i] / gainR;
            difference += (l - r) * (l - r);
            level += l * l;
        }
        // The stereo spread must carry at least 0.1 % of the left channel's energy.
        EXPECT_GT(difference, 0.001 * level);
    }
}

// The restriking patches (ids 6 and 10) keep their last partial silent
// until the restrike, which also raises the noise; id 5 never restrikes.
TEST(TonalB, RestrikeWakesTheLastPartial) {
    // Pad 15 of factions 2 and 7 carries ids 6 and 10.
    for (int faction : {2, 7}) {
        for (int design : nonProgramDesignsOf(faction)) {
            SCOPED_TRACE(testing::Message() << "design " << design);
            auto kit = makeKit(static_cast<uint32_t>(design), 48000.0f);
            Voice* voice = hitPad(kit.get(), 15, 1.0f);
            TonalBRegion& t = voice->tonalB;
            ASSERT_TRUE(t.tonalBId == TonalBStruckBar || t.tonalBId == TonalBChime);
            // restrikeAtB counts samples; the loop below renders exactly that many with the last
            // partial held at level 0.
            const int32_t at = t.restrikeAtB;
            ASSERT_GT(at, 0);
            const TonalPartial& last = t.partial[t.partialCount - 1];
            for (int32_t p = 0; p < at; ++p) {
                renderTonalB(kit.get(), voice);
                ASSERT_EQ(last.level, 0.0f);
            }
            // The next sample is the restrike itself, which wakes the partial.
            renderTonalB(kit.get(), voice);
            EXPECT_GT(last.level, 0.2f);
            // Restarted from 0 and advanced once (id 6 bends it a little further).
            EXPECT_GE(last.phase, last.increment);
            EXPECT_LT(last.phase, 2u * last.increment);
            // Pad 9 of faction 2 is id 5, and -1 marks a patch without a restrike.
            if (faction == 2) {
                Voice* mallet = hitPad(kit.get(), 9, 1.0f);
                EXPECT_EQ(mallet->tonalB.restrikeAtB, -1);
            }
        }
    }
}

// Patches 3, 7 and 9 sound at the row's root note, raised by tune alone.
TEST(TonalB, NotesSoundAtTheirRoot) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    for (int faction : {1, 6, 7}) {
        // The same faction-to-group mapping as expectedId: 1 to 1, 6 to 3, 7 to 4.
        const int group = faction == 1 ? 1 : (faction == 6 ? 3 : 4);
        for (int design : nonProgramDesignsOf(faction)) {
            for (float tune : {0.5f, 0.3f}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " tune " << tune);
                auto kit = makeKit(static_cast<uint32_t>(design), rate);
                kitSetMacro(kit.get(), MacroTune, tune);
                Voice* voice = hitPad(kit.get(), 9, 1.0f);
                const std::vector<float> samples = synthtest::renderAlone(kit.get(), voice);
                // The row is chosen by design % 12 within the group.
                const int note = TonalRowsB[group][design % 12].rootNote;
                // Converts the MIDI note to Hz and scales it by 2^(2·tune−1), since 0.6931472 is
                // ln 2. For note 43 that is about 98.0 Hz at tune 0.5 and about 74.3 Hz at tune
                // 0.3.
                const double root =
                    440.0 * std::pow(2.0, (note - 69) / 12.0) * fastExp((2.0f * tune - 1.0f) * 0.6931472f);
                // The search stops at 1.5 times the root so a stronger upper partial cannot be
                // mistaken for the fundamental; the tolerance is 2 %.
                EXPECT_NEAR(synthtest::peakFrequency(samples, rate, 20.0, 1.5 * root), root, 0.02 * root);
            }
        }
    }
}

TEST(TonalB, StartsAtExactZeroAndLeavesAnIdleKitSilent) {
    vqd::ScopedFlushToZero flush;
    for (int faction : TonalBFactions) {
        // Needs at least four non-program designs in each tonal faction.
        const int design = nonProgramDesignsOf(faction)[3];
        auto kit = makeKit(static_cast<uint32_t>(design), 48000.0f);
        kitTriggerPad(kit.get(), 9, 1.0f);
        kitTriggerPad(kit.get(), 15, 1.0f);
        const enginetest::Stereo out = synthtest::expectSilentAtBothEnds(kit.get(), design);
        // Ensures the two hits actually sounded, so silence at both ends is not satisfied
        // trivially.
        EXPECT_GT(enginetest::peak(out.left), 0.01f);
    }
}

// The amplitude never exceeds gainB; the patch itself stays within twice
// its unit range (saturated saws, ladders of bounded input, or partial
// sums with levels below 1).
void expectBoundedTone(int design, uint32_t pad, float rate, float velocity, const MacroSet& macros) {
    auto kit = makeKit(static_cast<uint32_t>(design), rate, macros);
    Voice* voice = hitPad(kit.get(), pad, velocity);
    ASSERT_NE(voice, nullptr);
    // Only tonal pads may be passed in; id 0 would make gainB meaningless as a bound.
    ASSERT_NE(voice->tonalB.tonalBId, 0);
    const float bound = 2.0f * voice->tonalB.gainB;
    std::vector<float> side;
    const std::vector<float> samples = synthtest::renderAlone(kit.get(), voice, &side);
    EXPECT_TRUE(synthtest::finiteWithin(samples, bound)) << "design " << design << " pad " << pad << " rate " << rate
                                                         << " velocity " << velocity << " macros " << macros.name;
    EXPECT_TRUE(synthtest::finiteWithin(side, bound)) << "side of design " << design << " pad " << pad;
    // A nonzero peak keeps the bound from passing on a silent voice.
    EXPECT_GT(enginetest::peak(samples), 0.0f);
}

TEST(TonalB, EveryPatchStaysBoundedHeavy) {
    vqd::ScopedFlushToZero flush;
    synthtest::sweepBounds(TonalBFactions, {9u, 15u}, expectBoundedTone);
}

TEST(TonalB, EveryPatchStaysBoundedAtTheLowestRate) {
    vqd::ScopedFlushToZero flush;
    // Only the second macro extreme is used at the lowest rate.
    synthtest::checkBoundsAtTheLowestRate(TonalBFactions, {9u, 15u}, expectBoundedTone, MacroExtremes[1]);
}

// The hash sets every voice up again with one fixed hi-hat row, so that it
// measures this model's arithmetic and not the hi-hat content.
uint32_t tonalHash() {
    // The hat row is fixed data passed to every setup below.
    const HatRow hat = {11, 10, 2, 9, 28, 143, 138};
    enginetest::Fnv1a hash;
    // Every third design on both pads; n drives the macros, velocity, pitch and decay so that
    // different cases vary.
    synthtest::forEveryNthDesignOnPads(TonalBFactions, {9u, 15u}, 3, [&](int design, uint32_t pad, int n) {
        auto kit = makeKit(static_cast<uint32_t>(design), 44100.0f, MacroExtremes[n % 4]);
        // Velocity cycles through 0.3 to 0.84 in steps of 0.06.
        Voice* voice = hitPad(kit.get(), pad, 0.3f + 0.06f * static_cast<float>(n % 10));
        // Clears the state left by the hit's own setup, so the hash depends only on
        // setupTonalBWithHat and its inputs.
        std::memset(&voice->tonalB, 0, sizeof(voice->tonalB));
        voice->side = 0.0f;
        // Pitch spans 0.93 to 1.03 and decay spans 0.8 to 1.04.
        const float pitch = 0.93f + 0.01f * static_cast<float>(n % 11);
        const float decay = 0.8f + 0.04f * static_cast<float>(n % 7);
        EXPECT_EQ(setupTonalBWithHat(kit.get(), voice, &hat, pitch, decay, voice->velocity), 1);
        // The voice length is hashed as well, so a change in length is caught even if the rendered
        // samples match.
        hash.word(static_cast<uint32_t>(voice->length));
        std::vector<float> side;
        synthtest::hashSamples(synthtest::renderAlone(kit.get(), voice, &side), &hash);
        synthtest::hashSamples(side, &hash);
    });
    return hash.value();
}

// Any change to the model's arithmetic or to the hashed cases changes this value on every
// architecture.
constexpr uint32_t TonalBHash = 2275137197u;

TEST(TonalB, RendersTheSameBitsOnEveryArchitecture) {
    vqd::ScopedFlushToZero flush;
    // Prints the build variant so a mismatch can be traced to the build that produced it.
    EXPECT_EQ(tonalHash(), TonalBHash) << "variant " << KT_VARIANT;
}

}  // namespace
