/*
 * Exercises kitTriggerPad and the helpers behind it, by comparing voice and kit fields against
 * expressions built from the design, pad and faction tables. The areas covered are rejection of
 * bad hits, the header a generic hit writes, kitHitValues under the tune and drift macros, the
 * hi-hat, kick, tom and tone chokes, the faction-4 duck start, voice allocation and stealing,
 * kitStartVoice, and kitRaiseTail. Tests place voices directly into chosen slots with handVoice
 * and then trigger or call the helper under test, so each check reads one slot's fields.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/data/faction_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/data/pad_tables.h"
#include "engine/trigger.h"
#include "engine_test_support.h"

namespace {

using enginetest::handVoice;
using enginetest::makeKit;

// Non-finite velocities, including a negated NaN, must be rejected just like zero and negative
// ones.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Designs that are no program have no recipes for the sampled models, so
// their pads take the generic path: 1 (faction 0), 51 (faction 4),
// 145 (faction 12).
constexpr uint32_t GenericDesign = 1;
constexpr uint32_t DuckDesign = 51;
constexpr uint32_t ToneChokeDesign = 145;

// Returns the highest-indexed active voice, or null. On a freshly reset kit after one hit, that is
// the voice the hit started.
Voice* lastStarted(KitState* kit) {
    Voice* found = nullptr;
    for (int i = 0; i < VoiceCount; ++i) {
        if (kit->voices[i].active != 0) {
            found = &kit->voices[i];
        }
    }
    return found;
}

int activeCount(const KitState* kit) {
    int count = 0;
    for (int i = 0; i < VoiceCount; ++i) {
        count += kit->voices[i].active != 0;
    }
    return count;
}

// A rejected hit must start no voice, raise no countdown and draw no noise, so the checks run
// before anything is consumed. Pad 16 lies past the sixteen pads 0..15, and a null kit must simply
// return.
TEST(KitTriggerPad, IgnoresBadHits) {
    const float velocities[] = {0.0f, -0.5f, Nan, -Nan, Inf, -Inf};
    for (float velocity : velocities) {
        auto kit = makeKit(GenericDesign, 48000.0f);
        const uint32_t noise = kit->noiseState;
        kitTriggerPad(kit.get(), 1, velocity);
        EXPECT_EQ(activeCount(kit.get()), 0) << velocity;
        EXPECT_EQ(kit->tailCountdown, 0u);
        EXPECT_EQ(kit->noiseState, noise);
    }
    auto kit = makeKit(GenericDesign, 48000.0f);
    kitTriggerPad(kit.get(), 16, 1.0f);
    EXPECT_EQ(activeCount(kit.get()), 0);
    kitTriggerPad(nullptr, 1, 1.0f);
}

TEST(KitTriggerPad, GenericHeader) {
    auto kit = makeKit(GenericDesign, 48000.0f);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    const float* r = KitDesignParams[GenericDesign].r;
    const uint32_t pads[] = {1, 4, 7, 10, 11, 12};
    // The kit draws four noise values per generic hit.
    for (uint32_t pad : pads) {
        // Resetting before each pad makes every hit start from the same noise state, so the four
        // expected draws can be replayed on a copy.
        kitReset(kit.get());
        uint32_t expectedNoise = kit->noiseState;
        noiseNext(&expectedNoise);
        noiseNext(&expectedNoise);
        noiseNext(&expectedNoise);
        noiseNext(&expectedNoise);

        kitTriggerPad(kit.get(), pad, 0.8f);
        Voice* voice = lastStarted(kit.get());
        ASSERT_NE(voice, nullptr) << pad;
        EXPECT_EQ(voice->pad, static_cast<int32_t>(pad));
        EXPECT_EQ(voice->faction, 0);
        EXPECT_EQ(voice->voiceKind, PadVoiceKind[pad]);
        EXPECT_EQ(voice->designVariant, KitDesignParams[GenericDesign].variant);
        EXPECT_EQ(kit->noiseState, expectedNoise);
        EXPECT_EQ(voice->velocity, 0.8f);
        EXPECT_EQ(voice->noiseAmount, (0.65f + 0.38f * 0.8f) * r[DesignNoise]);
        EXPECT_EQ(voice->motionAmount, r[DesignMotion]);
        EXPECT_EQ(voice->chokeMultiplier, 1.0f);

        // Without drift the pan is exactly the pad's, widened by the faction.
        float level = (0.57f * 0.8f + 0.43f) * 0.8f * PadBaseLevel[pad];
        float pan = PadPan[pad] * FactionStereoWidth[0];
        // A positive pan lowers only the left gain, and a negative pan lowers only the right. For
        // example, pan 0.5 gives gainL = 0.5 * level and gainR = level.
        EXPECT_EQ(voice->gainL, level * (1.0f - maxf(pan, 0.0f)));
        EXPECT_EQ(voice->gainR, level * (1.0f + minf(pan, 0.0f)));
        // The tail covers the voice and the bus.
        EXPECT_EQ(kit->tailCountdown, static_cast<uint32_t>(voice->length) + kitBusTail(kit.get()));
    }
}

// The countdown is only ever raised: one hit's voice length plus bus tail falls well short of
// 5000000, so the value stays unchanged.
TEST(KitTriggerPad, TailCountdownNeverDecreases) {
    auto kit = makeKit(GenericDesign, 48000.0f);
    kit->tailCountdown = 5000000;
    kitTriggerPad(kit.get(), 1, 1.0f);
    EXPECT_EQ(kit->tailCountdown, 5000000u);
}

TEST(KitHitValues, NeutralMacrosGiveUnitFactors) {
    auto kit = makeKit(0, 48000.0f);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    const KitDesignParamsRow* row = &KitDesignParams[0];
    // tune 0.5 and decay 0.5 (0.25 + 0.45 + 0.3): both factors exactly 1.
    HitValues hit = kitHitValues(kit.get(), row, 1, 1.0f, 0.9f, -0.7f, 0.4f);
    EXPECT_EQ(hit.pitchFactor, 1.0f);
    EXPECT_EQ(hit.decayFactor, 1.0f);
    EXPECT_EQ(hit.pan, PadPan[1] * FactionStereoWidth[0]);

    kitSetMacro(kit.get(), MacroTune, 1.0f);
    // Tune 1 gives exp(ln 2), a pitch factor of 2, one octave up. Tune 0 gives roughly 0.5, one
    // octave down, within the approximation's error.
    EXPECT_EQ(kitHitValues(kit.get(), row, 1, 1.0f, 0.9f, 0.0f, 0.0f).pitchFactor, fastExp(0.6931472f));
    kitSetMacro(kit.get(), MacroTune, 0.0f);
    EXPECT_NEAR(kitHitValues(kit.get(), row, 1, 1.0f, 0.9f, 0.0f, 0.0f).pitchFactor, 0.5f, 0.0005f);
}

TEST(KitHitValues, DriftVariesPitchDecayAndPan) {
    auto kit = makeKit(0, 48000.0f);
    kitSetMacro(kit.get(), MacroDrift, 1.0f);
    const KitDesignParamsRow* row = &KitDesignParams[0];
    // The drift depth is never below 0.08, even when the row's value is 0.
    const float depth = 0.92f * row->r[13] + 0.08f;
    // The last three arguments act as drift draws in -1..1. At the extremes, pitch moves by 2.3%
    // of depth, decay by 9.3%, and pan by 0.1 * depth * width on each side, which gives the 0.2
    // spread checked below.
    HitValues up = kitHitValues(kit.get(), row, 5, 0.5f, 1.0f, 1.0f, 1.0f);
    HitValues down = kitHitValues(kit.get(), row, 5, 0.5f, -1.0f, -1.0f, -1.0f);
    EXPECT_NEAR(up.pitchFactor, 1.0f + 0.023f * depth, 1e-6f);
    EXPECT_NEAR(down.pitchFactor, 1.0f - 0.023f * depth, 1e-6f);
    EXPECT_NEAR(up.decayFactor, 1.0f + 0.093f * depth, 1e-6f);
    EXPECT_NEAR(up.pan - down.pan, 0.2f * depth * FactionStereoWidth[0], 1e-6f);
}

TEST(KitTriggerPad, RepeatedHitsVaryWithDriftOnly) {
    auto drifting = makeKit(GenericDesign, 48000.0f);
    kitSetMacro(drifting.get(), MacroDrift, 1.0f);
    kitTriggerPad(drifting.get(), 7, 1.0f);
    kitTriggerPad(drifting.get(), 7, 1.0f);
    // Pad 7 pans left, so its right gain carries the pan.
    EXPECT_NE(drifting->voices[0].gainR, drifting->voices[1].gainR);

    auto steady = makeKit(GenericDesign, 48000.0f);
    kitSetMacro(steady.get(), MacroDrift, 0.0f);
    kitTriggerPad(steady.get(), 7, 1.0f);
    kitTriggerPad(steady.get(), 7, 1.0f);
    EXPECT_EQ(steady->voices[0].gainL, steady->voices[1].gainL);
    EXPECT_EQ(steady->voices[0].gainR, steady->voices[1].gainR);
    // Even without drift, each voice gets its own noise state, so repeated hits still differ in
    // their noise.
    EXPECT_NE(steady->voices[0].noiseState, steady->voices[1].noiseState);
}

TEST(KitTriggerPad, VelocityAboveOneIsClampedForTheHeader) {
    auto kit = makeKit(GenericDesign, 48000.0f);
    kitTriggerPad(kit.get(), 10, 1.5f);
    Voice* voice = lastStarted(kit.get());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->velocity, 1.0f);
}

// Two kits with the same design, rate and hit sequence must match byte for byte. No hidden source
// of randomness may enter a hit.
TEST(KitTriggerPad, FreshKitsAreDeterministic) {
    auto a = makeKit(GenericDesign, 44100.0f);
    auto b = makeKit(GenericDesign, 44100.0f);
    const uint32_t pads[] = {1, 2, 3, 7, 10, 11, 12, 2, 4};
    for (KitState* kit : {a.get(), b.get()}) {
        float velocity = 0.3f;
        for (uint32_t pad : pads) {
            kitTriggerPad(kit, pad, velocity);
            velocity += 0.07f;
        }
    }
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(KitState)), 0);
}

// victimPad is the pad of the hand-placed voices, and hitPad is the pad struck. seconds sets the
// choke multiplier's decay time, and cutSeconds plus cutExtra gives how many frames past the
// current position the voice may still sound.
struct ChokeCase {
    const char* name;
    uint32_t design;
    int victimPad;
    uint32_t hitPad;
    float seconds;
    float cutSeconds;
    int32_t cutExtra;
};

TEST(KitChokes, WriteMultiplierAndLength) {
    const ChokeCase cases[] = {
        {"closed hat chokes open", GenericDesign, 3, 2, 0.007f, 0.014f, 0},
        {"open hat chokes closed", GenericDesign, 2, 3, 0.007f, 0.014f, 0},
        {"hat chokes itself", GenericDesign, 2, 2, 0.007f, 0.014f, 0},
        {"faction 12 pad 8", ToneChokeDesign, 8, 8, 0.004f, 0.009f, 0},
        {"stroke hat on a special design", 185, 3, 2, 0.007f, 0.014f, 0},
    };
    const float rates[] = {44100.0f, 48000.0f};
    for (float rate : rates) {
        for (const ChokeCase& c : cases) {
            auto kit = makeKit(c.design, rate);
            Voice* victim = handVoice(kit.get(), 0, c.victimPad, 100000);
            victim->position = 500;
            Voice* shortVictim = handVoice(kit.get(), 1, c.victimPad, 510);
            shortVictim->position = 500;
            kitTriggerPad(kit.get(), c.hitPad, 0.9f);
            // At 48000 Hz a hat cut is int(0.014 * 48000) = 672 frames, so the long victim's
            // length becomes 500 + 672 = 1172.
            const int32_t cut = static_cast<int32_t>(c.cutSeconds * rate) + c.cutExtra;
            EXPECT_EQ(victim->chokeMultiplier, decayCoefficient(c.seconds, rate)) << c.name;
            EXPECT_EQ(victim->length, 500 + cut) << c.name;
            // A choke never lengthens, but it still sets the multiplier.
            EXPECT_EQ(shortVictim->length, 510) << c.name;
            EXPECT_EQ(shortVictim->chokeMultiplier, decayCoefficient(c.seconds, rate)) << c.name;
        }
    }
}

// A hat hit leaves alone voices on unrelated pads and inactive voices on the choked pad. Pad 8
// chokes only on a faction-12 design.
TEST(KitChokes, OtherPadsAndInactiveVoicesAreLeftAlone) {
    auto kit = makeKit(GenericDesign, 48000.0f);
    Voice* other = handVoice(kit.get(), 0, 11, 100000);
    Voice* idle = handVoice(kit.get(), 31, 3, 100000);
    idle->active = 0;
    kitTriggerPad(kit.get(), 2, 1.0f);
    EXPECT_EQ(other->chokeMultiplier, 1.0f);
    EXPECT_EQ(other->length, 100000);
    EXPECT_EQ(idle->chokeMultiplier, 1.0f);
    EXPECT_EQ(idle->length, 100000);
    // Pad 8 outside faction 12 chokes nothing.
    Voice* low = handVoice(kit.get(), 2, 8, 100000);
    kitTriggerPad(kit.get(), 8, 1.0f);
    EXPECT_EQ(low->chokeMultiplier, 1.0f);
}

TEST(KitChokes, PadHelpersForTheSelfAllocatingModels) {
    struct Case {
        const char* name;
        void (*choke)(KitState*);
        int pad;
        float seconds;
        int32_t cut;  // at 48 kHz
    };
    const Case cases[] = {
        // 0.009f * 48000 rounds to just below 432 in single precision.
        {"synth kick", [](KitState* kit) { kitChokeSynthKickPad(kit); }, 0, 0.004f, 431 + 1},
        {"sampled kick pad 8", [](KitState* kit) { kitBeginSampledKick(kit, 8, 1.0f); }, 8, 0.0065f, 576 + 1},
        {"tuned tom 0", [](KitState* kit) { kitChokeTunedTom(kit, 13, 0); }, 13, 0.057f, 3830},
        {"tuned tom 3", [](KitState* kit) { kitChokeTunedTom(kit, 6, 3); }, 6, 0.018f, 1209},
    };
    for (const Case& c : cases) {
        auto kit = makeKit(GenericDesign, 48000.0f);
        Voice* victim = handVoice(kit.get(), 0, c.pad, 1000000);
        victim->position = 100;
        // Every victim is marked with tunedTom.model 3, so the tom chokes recognise it; the kick
        // helpers are expected to choke it by pad alone.
        victim->tunedTom.model = 3;
        c.choke(kit.get());
        EXPECT_EQ(victim->chokeMultiplier, decayCoefficient(c.seconds, 48000.0f)) << c.name;
        EXPECT_EQ(victim->length, 100 + c.cut) << c.name;
    }
    // The tom choke touches TunedTom voices only.
    auto kit = makeKit(GenericDesign, 48000.0f);
    // This voice keeps whatever tunedTom.model handVoice leaves, so the tom choke must skip it.
    Voice* notTom = handVoice(kit.get(), 0, 13, 1000000);
    kitChokeTunedTom(kit.get(), 13, 0);
    EXPECT_EQ(notTom->chokeMultiplier, 1.0f);
}

// Only voices whose tonalAId is 7 react to the kick. One that has not played yet (position 0) gets
// kickDuck 0.88 and no cut. Playing ones are cut and take the smaller of their current multiplier
// and the fade, so 0.5 stays while 1.0 drops to the fade.
TEST(KitChokeToneOnKick, FadesOrLowersIdSevenVoices) {
    auto kit = makeKit(ToneChokeDesign, 48000.0f);
    Voice* unplayed = handVoice(kit.get(), 0, 9, 20000);
    unplayed->tonalA.tonalAId = 7;
    Voice* playing = handVoice(kit.get(), 1, 15, 20000);
    playing->tonalA.tonalAId = 7;
    playing->position = 1000;
    playing->chokeMultiplier = 0.5f;
    Voice* sharper = handVoice(kit.get(), 2, 15, 20000);
    sharper->tonalA.tonalAId = 7;
    sharper->position = 1000;
    Voice* otherId = handVoice(kit.get(), 3, 9, 20000);
    otherId->tonalA.tonalAId = 8;
    otherId->position = 1000;

    // A pad-0 hit of a faction-12 kit that no model takes.
    kitTriggerPad(kit.get(), 0, 1.0f);
    const float fade = decayCoefficient(0.0038f, 48000.0f);
    // 0.0038 * 48000 * 1.55 is about 282.7, truncated to 282; adding 1 gives a cut of 283 frames,
    // so the playing voice ends at 1283.
    const int32_t cut = static_cast<int32_t>(0.0038f * 48000.0f * 1.55f) + 1;
    EXPECT_EQ(unplayed->tonalA.kickDuck, 0.88f);
    EXPECT_EQ(unplayed->chokeMultiplier, 1.0f);
    EXPECT_EQ(unplayed->length, 20000);
    EXPECT_EQ(playing->chokeMultiplier, 0.5f);  // the smaller one stays
    EXPECT_EQ(playing->length, 1000 + cut);
    EXPECT_EQ(sharper->chokeMultiplier, fade);
    EXPECT_EQ(otherId->chokeMultiplier, 1.0f);
    EXPECT_EQ(otherId->length, 20000);
}

// On faction 4, a pad-0 hit starts the duck. Release lasts 0.63 beats at the design's tempo, with
// a floor of 0.0004 s. Depth is 0.39 + 0.42 * velocity, and the attack lasts (0.011 + 0.012 *
// velocity) seconds, which is 0.017 * 48000 = 816 frames at velocity 0.5.
TEST(KitStartDuck, FactionFourKicksStartTheDuck) {
    auto kit = makeKit(DuckDesign, 48000.0f);
    kit->duck.value = 0.3f;
    kitTriggerPad(kit.get(), 0, 0.5f);
    const float tempo = static_cast<float>(KitDesignTempo[DuckDesign]);
    EXPECT_EQ(kit->duck.release, decayCoefficient(maxf(0.63f * 60.0f / tempo, 0.0004f), 48000.0f));
    EXPECT_EQ(kit->duck.depth, 0.39f + 0.42f * 0.5f);
    EXPECT_EQ(kit->duck.attackCoef, onePoleCoefficient(212.0f, kit->invRate));
    EXPECT_EQ(kit->duck.attackLeft, static_cast<int32_t>((0.011f + 0.012f * 0.5f) * 48000.0f));
    // A new kick continues from the current duck.
    EXPECT_EQ(kit->duck.value, 0.3f);

    kitSetTempo(kit.get(), 120.0f);
    // Velocity 2 is clamped to 1 for the duck, so depth becomes 0.81. At 120 BPM the release time
    // is 0.315 s.
    kitTriggerPad(kit.get(), 0, 2.0f);
    EXPECT_EQ(kit->duck.release, decayCoefficient(0.63f * 60.0f / 120.0f, 48000.0f));
    EXPECT_EQ(kit->duck.depth, 0.39f + 0.42f * 1.0f);

    // Other factions leave the duck alone.
    auto plain = makeKit(GenericDesign, 48000.0f);
    kitTriggerPad(plain.get(), 0, 1.0f);
    EXPECT_EQ(plain->duck.attackLeft, 0);
    EXPECT_EQ(plain->duck.depth, 0.0f);
}

// Fills every slot with an active pad-11 voice whose two gains are half the given loudness, so
// each voice's share in the steal choice is set directly.
void fillWithLoudness(KitState* kit, const float* loudness) {
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = handVoice(kit, i, 11, 1000000);
        voice->gainL = loudness[i] * 0.5f;
        voice->gainR = loudness[i] * 0.5f;
    }
}

// With every slot busy except 17 and 23, the search in index order returns 17.
TEST(KitAllocVoice, TakesTheFirstFreeVoice) {
    auto kit = makeKit(GenericDesign, 48000.0f);
    for (int i = 0; i < VoiceCount; ++i) {
        handVoice(kit.get(), i, 11, 1000);
    }
    kit->voices[17].active = 0;
    kit->voices[23].active = 0;
    EXPECT_EQ(kitAllocVoice(kit.get()), &kit->voices[17]);
}

TEST(KitAllocVoice, StealsTheQuietest) {
    float loudness[VoiceCount];
    for (int i = 0; i < VoiceCount; ++i) {
        loudness[i] = 1.0f + 0.1f * static_cast<float>(i);
    }
    auto kit = makeKit(GenericDesign, 48000.0f);
    loudness[12] = 0.2f;
    fillWithLoudness(kit.get(), loudness);
    EXPECT_EQ(kitAllocVoice(kit.get()), &kit->voices[12]);

    // The loudness weighs the choke gain and the larger of two envelopes.
    kit->voices[20].chokeGain = 0.01f;
    EXPECT_EQ(kitAllocVoice(kit.get()), &kit->voices[20]);
    kit->voices[20].chokeGain = 1.0f;
    kit->voices[25].envelopeLevel[0] = 0.01f;
    kit->voices[25].envelopeLevel[1] = 0.02f;
    EXPECT_EQ(kitAllocVoice(kit.get()), &kit->voices[25]);

    // Equal candidates resolve to the lower-numbered voice.
    loudness[12] = 0.2f;
    loudness[5] = 0.2f;
    loudness[30] = 0.2f;
    auto tied = makeKit(GenericDesign, 48000.0f);
    fillWithLoudness(tied.get(), loudness);
    EXPECT_EQ(kitAllocVoice(tied.get()), &tied->voices[5]);

    // Nothing below the bound of 100: voice 0.
    float loud[VoiceCount];
    for (float& value : loud) {
        value = 150.0f;
    }
    // Every voice here sits above the steal bound, including voice 9 at 101, so allocation falls
    // back to slot 0 instead of the quietest.
    loud[9] = 101.0f;
    auto hot = makeKit(GenericDesign, 48000.0f);
    fillWithLoudness(hot.get(), loud);
    EXPECT_EQ(kitAllocVoice(hot.get()), &hot->voices[0]);
}

// On a full kit, the hit lands in the quietest slot (14) straight away: the voice restarts at
// position 0 and the active count stays at VoiceCount.
TEST(KitAllocVoice, AHitOnAFullKitReplacesTheQuietestAtOnce) {
    float loudness[VoiceCount];
    for (int i = 0; i < VoiceCount; ++i) {
        loudness[i] = 2.0f;
    }
    loudness[14] = 0.5f;
    auto kit = makeKit(GenericDesign, 48000.0f);
    fillWithLoudness(kit.get(), loudness);
    kitTriggerPad(kit.get(), 7, 1.0f);
    EXPECT_EQ(kit->voices[14].pad, 7);
    EXPECT_EQ(kit->voices[14].position, 0);
    EXPECT_EQ(activeCount(kit.get()), VoiceCount);
}

// Design 145 is faction 12, which kitStartVoice copies into the voice. The reused free slot must
// lose every field from its last use (metal model, side) and come back with chokeGain 1,
// envelopeLevel[1] 1 and envelopeLevel[2] 0.
TEST(KitStartVoice, ZeroFillsAndWritesTheCommonHeader) {
    auto kit = makeKit(ToneChokeDesign, 48000.0f);
    Voice* old = handVoice(kit.get(), 0, 4, 100);
    old->active = 0;
    old->metal.model = 5;
    old->side = 0.3f;
    Voice* voice = kitStartVoice(kit.get(), 9);
    EXPECT_EQ(voice, old);
    EXPECT_EQ(voice->active, 1);
    EXPECT_EQ(voice->pad, 9);
    EXPECT_EQ(voice->faction, 12);
    EXPECT_EQ(voice->metal.model, 0);
    EXPECT_EQ(voice->side, 0.0f);
    EXPECT_EQ(voice->chokeGain, 1.0f);
    EXPECT_EQ(voice->envelopeLevel[1], 1.0f);
    EXPECT_EQ(voice->envelopeLevel[2], 0.0f);

    kit->tailCountdown = 10;
    // kitRaiseTail keeps the larger of the current countdown and the sum of its two arguments. 500
    // + 1000 = 1500 raises it from 10, while 10 + 10 = 20 leaves 1500 in place.
    kitRaiseTail(kit.get(), 500, 1000);
    EXPECT_EQ(kit->tailCountdown, 1500u);
    kitRaiseTail(kit.get(), 10, 10);
    EXPECT_EQ(kit->tailCountdown, 1500u);
}

}  // namespace
