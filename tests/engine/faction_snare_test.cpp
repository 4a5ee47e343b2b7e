// The faction snare and clap at the end of the layered chain: which
// factions play it on pads 1 and 4, the clap's re-strikes and the faction-13
// burst train, silence at both ends, bounded output over every design,
// rate, velocity and macro extreme, and a bit checksum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/data/faction_snare_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/models/faction_snare.h"
#include "framework/float_mode.h"
#include "synth_models_test_support.h"

namespace {

using enginetest::makeKit;
using synthtest::hitPad;
using synthtest::MacroExtremes;
using synthtest::MacroSet;
using synthtest::nonProgramDesignsOf;

const int SnareFactions[] = {0, 1, 2, 6, 7, 8, 9, 11, 12, 13};

bool enables(int faction) {
    for (int f : SnareFactions) {
        if (f == faction) {
            return true;
        }
    }
    return false;
}

// Every design that nonProgramDesignsOf lists for a faction is built into a fresh kit for each
// pad, so one hit's state never carries into the next case.
TEST(FactionSnare, PlaysPadsOneAndFourOfTheEnablingFactions) {
    const float rate = 48000.0f;
    for (int faction = 0; faction < 14; ++faction) {
        for (int design : nonProgramDesignsOf(faction)) {
            for (uint32_t pad : {1u, 4u}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
                auto kit = makeKit(static_cast<uint32_t>(design), rate);
                Voice* voice = hitPad(kit.get(), pad, 0.9f);
                ASSERT_NE(voice, nullptr);
                const FactionSnareRegion& snare = voice->factionSnare;
                // For a faction outside SnareFactions only snareOn is checked, and it must be 0;
                // the send, lengths and tail go unchecked.
                if (!enables(faction)) {
                    EXPECT_EQ(snare.snareOn, 0);
                    continue;
                }
                EXPECT_EQ(snare.snareOn, 1);
                // Pad 4 plays the clap and pad 1 the snare; isClap is exactly 1 or 0.
                EXPECT_EQ(snare.isClap, pad == 4 ? 1 : 0);
                EXPECT_EQ(voice->send, FactionSnareRows[faction].send);
                // The attack is 0.6 ms truncated plus one sample: at 48 kHz, 0.0006 x 48000 = 28.8
                // gives 28, so attackLength is 29.
                EXPECT_EQ(voice->attackLength, static_cast<int32_t>(0.0006f * rate) + 1);
                // At 48 kHz the length must lie above 2400 samples (50 ms) and at most 120000 (2.5
                // s).
                EXPECT_GT(voice->length, static_cast<int32_t>(0.05f * rate));
                EXPECT_LE(voice->length, static_cast<int32_t>(2.5f * rate));
                // The kit's tailCountdown must reach at least the voice's length plus kitBusTail
                // of the kit.
                EXPECT_GE(kit->tailCountdown, static_cast<uint32_t>(voice->length) + kitBusTail(kit.get()));
            }
        }
    }
}

TEST(FactionSnare, OtherPadsAndFactionsAreLeftAlone) {
    auto kit = makeKit(1, 48000.0f);
    // Pad 7 is neither the snare nor the clap pad, so even design 1 leaves snareOn at 0.
    Voice* voice = hitPad(kit.get(), 7, 1.0f);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->factionSnare.snareOn, 0);
    for (int design : {37, 51, 61, 122}) {  // factions 3, 4, 5, 10
        auto other = makeKit(static_cast<uint32_t>(design), 48000.0f);
        Voice* snare = hitPad(other.get(), 1, 1.0f);
        // A byte copy of the voice before the call and memcmp after it require setupFactionSnare
        // to change no byte of a voice from factions 3, 4, 5 or 10.
        Voice before = *snare;
        setupFactionSnare(other.get(), snare, &KitDesignParams[design], 1.0f, 1.0f);
        EXPECT_EQ(std::memcmp(&before, snare, sizeof(Voice)), 0) << "design " << design;
    }
}

// The clap fires its first strike at once and the rest every interval;
// the last raises the noise tail from 0.2 to full.
TEST(FactionSnare, ClapRestrikesAndRaisesItsTail) {
    const float rate = 48000.0f;
    for (int faction : SnareFactions) {
        for (int design : nonProgramDesignsOf(faction)) {
            SCOPED_TRACE(testing::Message() << "design " << design);
            auto kit = makeKit(static_cast<uint32_t>(design), rate);
            Voice* voice = hitPad(kit.get(), 4, 1.0f);
            FactionSnareRegion& clap = voice->factionSnare;
            // The strike count comes from the design's row at design mod 12, so designs twelve
            // apart share it; the first strike fires at once, so strikesLeft starts at strikes -
            // 1.
            const int32_t strikes = SnareDesignRows[design % 12].strikes;
            EXPECT_EQ(clap.strikesLeft, strikes - 1);
            EXPECT_EQ(clap.env[1], 0.2f);
            const int32_t interval = clap.strikeInterval;
            std::vector<int32_t> fired;
            // Renders one sample per call until the voice's end; position - 1 is the index of the
            // sample just rendered, as each call advances position.
            while (voice->position < voice->length) {
                const int32_t before = clap.strikesLeft;
                const float noiseBefore = clap.env[1];
                renderFactionSnare(kit.get(), voice);
                if (clap.strikesLeft != before) {
                    fired.push_back(voice->position - 1);
                } else if (clap.strikesLeft != 0) {
                    EXPECT_LE(clap.env[1], noiseBefore);
                    EXPECT_LT(clap.env[1], 0.2f);
                }
            }
            ASSERT_EQ(fired.size(), static_cast<size_t>(strikes - 1));
            for (size_t i = 0; i < fired.size(); ++i) {
                // Strike i fires at (i + 1) intervals: with an interval of 480 the re-strikes land
                // on samples 480, 960, 1440 and so on.
                EXPECT_EQ(fired[i], static_cast<int32_t>(i + 1) * interval);
            }
            // After the last strike the noise tail is still above 0 at the voice's end.
            EXPECT_GT(clap.env[1], 0.0f);
        }
    }
}

// Faction 13 adds five bursts of noise and closes a gate over the tail
// from burstStart on.
TEST(FactionSnare, FactionThirteenBurstTrainEndsInAClosingGate) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    for (int design : nonProgramDesignsOf(13)) {
        for (uint32_t pad : {1u, 4u}) {
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
            auto kit = makeKit(static_cast<uint32_t>(design), rate);
            Voice* voice = hitPad(kit.get(), pad, 1.0f);
            FactionSnareRegion& snare = voice->factionSnare;
            // burstStart must be past sample 0, with all five bursts still pending at the hit.
            ASSERT_GT(snare.burstStart, 0);
            EXPECT_EQ(snare.burstsLeft, 5);
            const int32_t start = snare.burstStart;
            std::vector<float> samples;
            while (voice->position < voice->length) {
                samples.push_back(renderFactionSnare(kit.get(), voice));
                // Up to and including burstStart the tail gate stays at exactly 1.
                if (voice->position <= start) {
                    EXPECT_EQ(snare.tailGate, 1.0f);
                }
            }
            EXPECT_EQ(snare.burstsLeft, 0);
            EXPECT_LT(snare.tailGate, 0.01f);
            // The gate gets 60 ms to close: at 48 kHz gateEnd is start + 2880, and the RMS from
            // there to the end must be under 5% of the RMS before start.
            const size_t gateEnd = static_cast<size_t>(start + static_cast<int32_t>(0.06f * rate));
            EXPECT_LT(synthtest::rms(samples, gateEnd, samples.size()), 0.05 * synthtest::rms(samples, 0, start));
        }
    }
}

// Snares and claps of the faction kits: noise over a pitched body, the
// claps mostly noise (the timber faction's snare is the darkest).
TEST(FactionSnare, SoundsLikeASnareAndAClap) {
    vqd::ScopedFlushToZero flush;
    const float rate = 48000.0f;
    for (int faction : SnareFactions) {
        for (int design : nonProgramDesignsOf(faction)) {
            for (uint32_t pad : {1u, 4u}) {
                SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
                auto kit = makeKit(static_cast<uint32_t>(design), rate);
                Voice* voice = hitPad(kit.get(), pad, 1.0f);
                const std::vector<float> samples = synthtest::renderAlone(kit.get(), voice);
                // The peak must pass 0.3, and the share of the rendering between 1 and 16 kHz must
                // exceed 0.5 for the clap and 0.05 for the snare.
                EXPECT_GT(enginetest::peak(samples), 0.3f);
                EXPECT_GT(synthtest::bandShare(samples, rate, 1000.0, 16000.0), pad == 4 ? 0.5 : 0.05);
            }
        }
    }
}

TEST(FactionSnare, StartsAtExactZeroAndLeavesAnIdleKitSilent) {
    vqd::ScopedFlushToZero flush;
    for (int faction : {0, 8, 13}) {
        // Takes the third non-program design of each faction, rendered at 44.1 kHz.
        const int design = nonProgramDesignsOf(faction)[2];
        auto kit = makeKit(static_cast<uint32_t>(design), 44100.0f);
        kitTriggerPad(kit.get(), 1, 1.0f);
        kitTriggerPad(kit.get(), 4, 1.0f);
        // After the silence check at both ends, a left peak above 0.05 shows that the two hits
        // sounded.
        const enginetest::Stereo out = synthtest::expectSilentAtBothEnds(kit.get(), design);
        EXPECT_GT(enginetest::peak(out.left), 0.05f);
    }
}

// A saturated sum times the attack ramp, chokeGain and outputGain.
void expectBoundedSnare(int design, uint32_t pad, float rate, float velocity, const MacroSet& macros) {
    auto kit = makeKit(static_cast<uint32_t>(design), rate, macros);
    Voice* voice = hitPad(kit.get(), pad, velocity);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->factionSnare.snareOn, 1);
    // outputGain is the largest value the product can reach; the factor 1.0001 allows for
    // rounding.
    const float bound = 1.0001f * voice->factionSnare.outputGain;  // rounding of the product
    const std::vector<float> samples = synthtest::renderAlone(kit.get(), voice);
    EXPECT_TRUE(synthtest::finiteWithin(samples, bound)) << "design " << design << " pad " << pad << " rate " << rate
                                                         << " velocity " << velocity << " macros " << macros.name;
    // A positive peak keeps an all-zero rendering from passing the bound.
    EXPECT_GT(enginetest::peak(samples), 0.0f);
}

TEST(FactionSnare, EverySnareAndClapStaysBoundedHeavy) {
    vqd::ScopedFlushToZero flush;
    // sweepBounds runs expectBoundedSnare over the designs of SnareFactions on pads 1 and 4.
    synthtest::sweepBounds(SnareFactions, {1u, 4u}, expectBoundedSnare);
}

TEST(FactionSnare, EverySnareAndClapStaysBoundedAtTheLowestRate) {
    vqd::ScopedFlushToZero flush;
    // The same check at the lowest rate the support uses, with MacroExtremes[1] only.
    synthtest::checkBoundsAtTheLowestRate(SnareFactions, {1u, 4u}, expectBoundedSnare, MacroExtremes[1]);
}

// The layered set-ups before the faction snare may draw from the voice's
// noise; the hash starts every voice from its own fixed seed so that it
// measures this model's arithmetic alone.
uint32_t snareHash() {
    enginetest::Fnv1a hash;
    // Every fifth design on pads 1 and 4; the run index n picks the macros by n mod 4 and the
    // velocity by n mod 10, from 0.3 up to 0.3 + 0.07 x 9 = 0.93.
    synthtest::forEveryNthDesignOnPads(SnareFactions, {1u, 4u}, 5, [&](int design, uint32_t pad, int n) {
        auto kit = makeKit(static_cast<uint32_t>(design), 44100.0f, MacroExtremes[n % 4]);
        Voice* voice = hitPad(kit.get(), pad, 0.3f + 0.07f * static_cast<float>(n % 10));
        voice->noiseState = 0x2468ACE1u + static_cast<uint32_t>(n);
        // The length is hashed before the samples, so a change in length alone changes the hash.
        hash.word(static_cast<uint32_t>(voice->length));
        synthtest::hashSamples(synthtest::renderAlone(kit.get(), voice), &hash);
    });
    return hash.value();
}

// Expected value of snareHash; any change in a length, a seed or a sample bit changes it.
constexpr uint32_t FactionSnareHash = 2745564276u;

TEST(FactionSnare, RendersTheSameBitsOnEveryArchitecture) {
    vqd::ScopedFlushToZero flush;
    // KT_VARIANT names the build variant in the failure message.
    EXPECT_EQ(snareHash(), FactionSnareHash) << "variant " << KT_VARIANT;
}

}  // namespace
