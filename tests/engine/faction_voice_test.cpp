// The faction voices of factions 3, 4, 5 and 10: which pad gets which id,
// the band limit of the chord harmonics, the same-id choke of the single
// tones, the strum of id 1 and the layer of ids 11..14.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/data/faction_voice_tables.h"
#include "engine/models/faction_voice.h"
#include "engine_harness.h"
#include "framework/float_mode.h"
#include "layered_test_support.h"

namespace {

using layeredtest::Model;

TEST(FactionVoice, IdsByFactionPadAndDesign) {
    struct Case {
        int32_t faction;
        uint32_t pad;
        int32_t early;  // design mod 12 <= 9
        int32_t late;   // design mod 12 of 10 or 11
    };
    // Per faction and pad, the id at design mod 12 of 9 and of 10; only faction 5 on pads 4, 9 and
    // 15 changes id between the two, and factions 0 and 12 give 0.
    const Case cases[] = {
        {3, 1, 14, 14},  {3, 4, 11, 11}, {3, 9, 5, 5},  {3, 15, 6, 6},  {4, 1, 0, 0}, {4, 4, 0, 0},
        {4, 9, 1, 1},    {4, 15, 2, 2},  {5, 1, 0, 0},  {5, 4, 12, 0},  {5, 9, 3, 9}, {5, 15, 4, 10},
        {10, 1, 13, 13}, {10, 4, 0, 0},  {10, 9, 7, 7}, {10, 15, 8, 8}, {0, 9, 0, 0}, {12, 15, 0, 0},
    };
    for (const Case& c : cases) {
        // The design is built as faction x 12 plus 9 or 10, so design mod 12 is 9 or 10.
        EXPECT_EQ(factionVoiceIdOf(c.faction, c.pad, c.faction * 12 + 9), c.early) << c.faction << " " << c.pad;
        EXPECT_EQ(factionVoiceIdOf(c.faction, c.pad, c.faction * 12 + 10), c.late) << c.faction << " " << c.pad;
    }
    // Every other pad of these four factions gets id 0 at design mod 12 = 0.
    for (int32_t faction : {3, 4, 5, 10}) {
        for (uint32_t pad : {0u, 2u, 3u, 5u, 6u, 7u, 8u, 10u, 11u, 12u, 13u, 14u}) {
            EXPECT_EQ(factionVoiceIdOf(faction, pad, faction * 12), 0);
        }
    }
}

// Harmonic k of a chord note at f keeps gain 1 while k f is at most 0.34 of
// the rate, fades linearly to 0 at 0.46 and stays 0 above.
TEST(FactionVoice, ChordHarmonicsFadeOutNearHalfTheRate) {
    int fading = 0;
    for (float rate : {8000.0f, 11025.0f, 22050.0f, 48000.0f}) {
        for (int design : enginetest::nonProgramDesigns()) {
            for (uint32_t pad : {9u, 15u}) {
                auto kit = enginetest::makeKit(static_cast<uint32_t>(design), rate);
                // The tune macro is set to 1.0 in every kit before the strike.
                kitSetMacro(kit.get(), MacroTune, 1.0f);
                Voice* voice = layeredtest::strike(kit.get(), pad, 1.0f);
                const int32_t id = voice->factionVoice.factionVoiceId;
                // Only faction-voice chords are checked: voices of another model and the
                // single-tone ids 4, 6, 8 and 10 are skipped.
                if (layeredtest::modelOf(*voice) != Model::FactionVoice || id == 4 || id == 6 || id == 8 || id == 10) {
                    continue;
                }
                const FactionVoiceRegion& fv = voice->factionVoice;
                for (int j = 0; j < FactionVoiceNoteCount; ++j) {
                    // Dividing the note's phase increment by phasePerHz turns it back into a
                    // frequency in Hz.
                    const double f = fv.fvInc[j] / static_cast<double>(kit->phasePerHz);
                    const float gains[3] = {fv.gain2[j], fv.gain3[j], fv.gain5[j]};
                    const double ks[3] = {2.0, 3.0, 5.0};
                    for (int h = 0; h < 3; ++h) {
                        // share is the harmonic's frequency over the rate: a 2 kHz note's third
                        // harmonic at 48 kHz gives 6000 / 48000 = 0.125, so its gain must be
                        // exactly 1.
                        const double share = ks[h] * f / rate;
                        SCOPED_TRACE(testing::Message() << "rate " << rate << " design " << design << " note " << j
                                                        << " harmonic " << ks[h] << " at " << share);
                        // The edges 0.3399 and 0.4601 keep float rounding at 0.34 and 0.46 out of
                        // the exact checks.
                        if (share <= 0.3399) {
                            EXPECT_EQ(gains[h], 1.0f);
                        } else if (share >= 0.4601) {
                            EXPECT_EQ(gains[h], 0.0f);
                        } else {
                            // Inside the band the gain is (0.46 - share) / 0.12: at share 0.40
                            // that is 0.5.
                            EXPECT_NEAR(gains[h], (0.46 - share) / 0.12, 2e-3);
                            fading += 1;
                        }
                    }
                }
            }
        }
    }
    // At least one harmonic must land inside the fade band, or the linear part went untested.
    EXPECT_GT(fading, 0);
}

// Retriggering a single tone fades the older voice of the same id over 21
// ms and ends it within 33 ms; chords overlap freely.
TEST(FactionVoice, SingleTonesChokeTheirOwnIdAndChordsOverlap) {
    const float rate = 48000.0f;
    for (int design : {37, 61, 70, 122}) {
        auto kit = enginetest::makeKit(static_cast<uint32_t>(design), rate);
        Voice* first = layeredtest::strike(kit.get(), 15, 1.0f);
        ASSERT_EQ(layeredtest::modelOf(*first), Model::FactionVoice);
        EXPECT_EQ(first->gainL, first->gainR);  // the pan is removed
        Voice* chord = layeredtest::strike(kit.get(), 9, 1.0f);
        ASSERT_EQ(layeredtest::modelOf(*chord), Model::FactionVoice);
        // 480 samples, 10 ms at 48 kHz, pass before the retrigger.
        enginetest::render(kit.get(), 480);
        Voice* second = layeredtest::strike(kit.get(), 15, 1.0f);
        ASSERT_NE(second, first);
        // The older voice gets the 21 ms decay coefficient, and its length is cut to 480 + 1584 =
        // 2064 samples, 0.033 x 48000 being 1584.
        EXPECT_EQ(first->chokeMultiplier, decayCoefficient(0.021f, rate)) << design;
        EXPECT_EQ(first->length, 480 + static_cast<int32_t>(0.033f * rate)) << design;
        EXPECT_EQ(second->chokeMultiplier, 1.0f);
        EXPECT_GT(second->length, static_cast<int32_t>(0.033f * rate));
        // Striking pad 9 again must leave the first chord's chokeMultiplier at 1.
        layeredtest::strike(kit.get(), 9, 1.0f);
        EXPECT_EQ(chord->chokeMultiplier, 1.0f) << design;
    }
}

// Id 1's chord notes enter one by one; a note's phase stays still before
// its start.
TEST(FactionVoice, StrummedChordEntersNoteByNote) {
    for (int design : enginetest::nonProgramDesigns()) {
        // Only faction 4 designs are used; by the id table, their pad 9 gives id 1 at design mod
        // 12 of both 9 and 10.
        if (layeredtest::factionOf(design) != 4) {
            continue;
        }
        auto kit = enginetest::makeKit(static_cast<uint32_t>(design), 48000.0f);
        Voice* voice = layeredtest::strike(kit.get(), 9, 0.7f);
        const FactionVoiceRegion& fv = voice->factionVoice;
        ASSERT_EQ(fv.factionVoiceId, 1);
        // The gap in samples is 1.4 ms plus up to 2.8 ms more as fvBright falls from 1 to 0: at
        // fvBright 0.5, 0.0028 s x 48000 = 134.4, and note j must start within one sample of j
        // gaps.
        const float gap = ((1.0f - fv.fvBright) * 0.0028f + 0.0014f) * 48000.0f;
        for (int j = 1; j < FactionVoiceNoteCount; ++j) {
            EXPECT_NEAR(fv.noteStart[j], gap * j, 1.0) << design;
        }
        // Renders up to note 3's start; at every step, each note not yet past its start must still
        // have phase 0.
        while (voice->position < fv.noteStart[3]) {
            for (int j = 0; j < FactionVoiceNoteCount; ++j) {
                if (voice->position <= fv.noteStart[j]) {
                    ASSERT_EQ(fv.fvPhase[j], 0u) << design << " note " << j;
                }
            }
            renderVoiceSample(kit.get(), voice);
        }
        // One sample past its start, note 3's phase must have moved from 0.
        renderVoiceSample(kit.get(), voice);
        EXPECT_NE(fv.fvPhase[3], 0u);
    }
}

// Ids 11..14 leave the voice to the layered chain and play over it.
TEST(FactionVoice, LayerIdsContinueAsLayeredVoices) {
    vqd::ScopedFlushToZero flush;
    const struct {
        int design;
        uint32_t pad;
        int32_t id;
    } cases[] = {{37, 1, 14}, {37, 4, 11}, {61, 4, 12}, {122, 1, 13}};
    for (const auto& c : cases) {
        auto kit = enginetest::makeKit(static_cast<uint32_t>(c.design), 48000.0f);
        Voice* voice = layeredtest::strike(kit.get(), c.pad, 1.0f);
        ASSERT_EQ(layeredtest::modelOf(*voice), Model::Layered);
        const FactionVoiceRegion& fv = voice->factionVoice;
        EXPECT_EQ(fv.factionVoiceId, c.id);
        // Right after the strike, level 0 and the burst are exactly 1, burst B lies above burst A
        // and the second increment above the first.
        EXPECT_EQ(fv.fvLevel[0], 1.0f);
        EXPECT_EQ(fv.fvBurst, 1.0f);
        EXPECT_GT(fv.fvBurstAtB, fv.fvBurstAtA);
        EXPECT_GT(fv.fvInc[1], fv.fvInc[0]);
        const std::vector<float> samples = layeredtest::renderVoiceAlone(kit.get(), voice);
        EXPECT_GT(enginetest::peak(samples), 0.01f) << c.design << " pad " << c.pad;
        // After rendering, the second level must have decayed below 1e-3.
        EXPECT_LT(fv.fvLevel[1], 1e-3f);
    }
}

// Every chord and tone id is audible, stays bounded and ends silent.
TEST(FactionVoice, EveryIdPlaysAndStaysBounded) {
    vqd::ScopedFlushToZero flush;
    // Counts voices per id 0..10; only ids 1..10 are checked at the end.
    std::vector<int> seen(11, 0);
    for (float rate : {8000.0f, 48000.0f, 192000.0f}) {
        for (int design : enginetest::nonProgramDesigns()) {
            for (uint32_t pad : {9u, 15u}) {
                auto kit = enginetest::makeKit(static_cast<uint32_t>(design), rate);
                Voice* voice = layeredtest::strike(kit.get(), pad, 1.0f);
                if (layeredtest::modelOf(*voice) != Model::FactionVoice) {
                    continue;
                }
                seen[voice->factionVoice.factionVoiceId] += 1;
                const std::vector<float> samples = layeredtest::renderVoiceAlone(kit.get(), voice);
                float largest = 0.0f;
                for (float s : samples) {
                    ASSERT_TRUE(std::isfinite(s));
                    largest = std::fmax(largest, std::fabs(s));
                }
                // Each voice must peak above 0.02 and below 1.5, and its last sample must be under
                // 5% of that peak.
                EXPECT_GT(largest, 0.02f) << "design " << design << " pad " << pad << " rate " << rate;
                EXPECT_LT(largest, 1.5f) << "design " << design << " pad " << pad << " rate " << rate;
                EXPECT_LT(std::fabs(samples.back()), 0.05f * largest) << "design " << design << " pad " << pad;
            }
        }
    }
    // Each id from 1 to 10 must turn up at least once over all rates, designs and both pads.
    for (int id = 1; id <= 10; ++id) {
        EXPECT_GT(seen[id], 0) << "id " << id;
    }
}

}  // namespace
