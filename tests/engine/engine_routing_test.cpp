/*
 * Checks how engineNoteOn routes slots: unmapped slots 0 to 15 play the main kit's pads, and
 * mapped slots bind to kit instances that are shared, reused, taken when idle or stolen by age,
 * alongside hi-hat choking across kits and the checks on auditions. A slot's instance is read from
 * engine->slots, and each instance's binding holds its slot mask, pad-to-slot table, gain, bank,
 * age stamp and stale-levels flag. Each note that takes or replays an instance advances ageCounter
 * and stamps that instance; main-kit notes leave the counter alone. Stealing a sounding instance
 * writes its weighted output into the 512-frame fade ring.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/data/kit_design_tables.h"
#include "engine/engine.h"
#include "engine_harness.h"

namespace {

using enginetest::blankKit;
using enginetest::handVoice;
using enginetest::holdBusOutput;
using enginetest::KitPtr;
using enginetest::makeEngine;
using enginetest::makeKit;
using enginetest::render;

// A NaN stands in for a velocity or gain that must be rejected.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

constexpr uint32_t MainDesign = 0;
constexpr uint32_t OtherDesign = 2;
constexpr uint32_t ThirdDesign = 3;
constexpr uint32_t SnarePad = 1;  // raises the kit's tail on every design below 168

// Designs below 168, the main design first: the stealing tests need 38.
uint32_t designNumber(int32_t i) {
    // designNumber(i) is 4 * i, so takeEveryInstance's i + 1 covers 4 to 144 and designNumber(37)
    // = 148 is a design no instance holds, which forces a steal.
    return static_cast<uint32_t>(i * 4);
}

int32_t boundInstance(const DrumEngine* engine, uint32_t slot) {
    return engine->slots[slot].instance;
}

// Every note here uses velocity 0.8, after the mapping.
void mapAndPlay(DrumEngine* engine, uint32_t slot, uint32_t design, uint32_t pad, float gain = 1.0f) {
    engineMapSlot(engine, slot, design, pad, gain);
    engineNoteOn(engine, slot, 0.8f);
}

// Takes all 36 instances, every one sounding: 32 slots mapped to designs
// 4, 8, ..., 128 and then slots 0..3 remapped to 132..144, leaving
// instances 0..3 unbound. Stamps run from the counter's start + 1 upwards.
void takeEveryInstance(DrumEngine* engine) {
    // For i = 32 to 35, i % 32 remaps slots 0 to 3, so the instances they held lose their binding
    // yet keep sounding, and each new design still needs a fresh instance.
    for (int32_t i = 0; i < EngineInstanceCount; ++i) {
        mapAndPlay(engine, static_cast<uint32_t>(i % EngineSlotCount), designNumber(i + 1), SnarePad);
    }
    ASSERT_EQ(engine->instanceCount, EngineInstanceCount);
    for (int32_t j = 0; j < EngineInstanceCount; ++j) {
        ASSERT_NE(engine->instances[j].kit.tailCountdown, 0u) << j;
        // The first four instances must be unbound (slot mask 0) and all others bound.
        ASSERT_EQ(engine->instances[j].binding.slotMask == 0, j < 4) << j;
    }
}

TEST(EngineNoteOn, OwnPadsPlayOnTheMainKit) {
    // Each of pads 0 to 15 is compared with a standalone kit triggered the same way; no instance
    // is taken and the age counter stays 0.
    for (uint32_t slot = 0; slot < 16; ++slot) {
        auto engine = makeEngine(MainDesign);
        engineNoteOn(engine.get(), slot, 0.7f);
        KitPtr expected = makeKit(MainDesign, 48000.0f);
        kitTriggerPad(expected.get(), slot, 0.7f);
        EXPECT_EQ(engine->mainKit.tailCountdown, expected->tailCountdown) << slot;
        EXPECT_EQ(engine->mainKit.noiseState, expected->noiseState) << slot;
        for (int v = 0; v < VoiceCount; ++v) {
            EXPECT_EQ(engine->mainKit.voices[v].active, expected->voices[v].active) << slot;
            EXPECT_EQ(engine->mainKit.voices[v].pad, expected->voices[v].pad) << slot;
            EXPECT_EQ(engine->mainKit.voices[v].length, expected->voices[v].length) << slot;
        }
        EXPECT_EQ(engine->instanceCount, 0);
        EXPECT_EQ(engine->ageCounter, 0u);
    }
}

TEST(EngineNoteOn, IgnoresBadNotesAndEmptyBankBSlots) {
    // Unmapped bank-B slots 16 and 31, out-of-range slots 32 and 0xFFFFFFFF, and zero, negative,
    // NaN or infinite velocities are all ignored. Slot 20 is mapped in every engine, so in its
    // cases only the velocity can reject it.
    const struct {
        uint32_t slot;
        float velocity;
    } ignored[] = {{16, 1.0f},
                   {31, 1.0f},
                   {32, 1.0f},
                   {0xFFFFFFFFu, 1.0f},
                   {1, 0.0f},
                   {1, -0.5f},
                   {1, Nan},
                   {20, Nan},
                   {20, std::numeric_limits<float>::infinity()}};
    for (const auto& note : ignored) {
        auto engine = makeEngine(MainDesign);
        engineMapSlot(engine.get(), 20, OtherDesign, SnarePad, 1.0f);
        engineNoteOn(engine.get(), note.slot, note.velocity);
        EXPECT_EQ(engineTailSamples(engine.get()), 0u) << note.slot << " " << note.velocity;
        EXPECT_EQ(engine->instanceCount, 0);
        EXPECT_EQ(engine->ageCounter, 0u);
    }
}

// Tempo, macros and a slot level are set before the slot is mapped; the instance must then equal a
// kit built fresh with the same tempo and macros.
TEST(EngineNoteOn, TakenInstanceIsAFreshKitOfTheDesign) {
    auto engine = makeEngine(MainDesign, 44100.0f);
    engineSetTempo(engine.get(), 133.0f);
    engineSetMacro(engine.get(), MacroSpace, 0.9f);
    engineSetMacro(engine.get(), MacroTune, 0.2f);
    engineSetSlotLevel(engine.get(), 6, 0.5f);
    mapAndPlay(engine.get(), 6, OtherDesign, 11, 3.0f);
    ASSERT_EQ(boundInstance(engine.get(), 6), 0);
    const KitInstance& instance = engine->instances[0];

    // The same kit, built on its own.
    KitPtr expected = makeKit(OtherDesign, 44100.0f);
    kitSetTempo(expected.get(), 133.0f);
    kitSetMacro(expected.get(), MacroSpace, 0.9f);
    kitSetMacro(expected.get(), MacroTune, 0.2f);
    const KitState& kit = instance.kit;
    EXPECT_EQ(kit.design, static_cast<int32_t>(OtherDesign));
    EXPECT_EQ(kit.faction, expected->faction);
    EXPECT_EQ(kit.rate, 44100.0f);
    EXPECT_EQ(kit.invRate, expected->invRate);
    EXPECT_EQ(kit.dcPole, expected->dcPole);
    EXPECT_EQ(0, std::memcmp(kit.sineTable, expected->sineTable, sizeof kit.sineTable));
    EXPECT_EQ(0, std::memcmp(kit.sineSegments, expected->sineSegments, sizeof kit.sineSegments));
    EXPECT_EQ(0, std::memcmp(kit.macros, expected->macros, sizeof kit.macros));
    EXPECT_EQ(kit.tempo, 133.0f);
    EXPECT_EQ(kit.outputTrim, expected->outputTrim);
    // Smoothed values start at their targets, so a taken instance does not glide in from defaults.
    EXPECT_EQ(kit.reverbReturn.current, expected->reverbReturn.target);
    EXPECT_EQ(kit.reverbFeedback.current, expected->reverbFeedback.target);
    EXPECT_EQ(kit.outputLevel.current, expected->outputLevel.target);
    EXPECT_EQ(kit.echoDelayTarget[0], expected->echoDelayTarget[0]);
    EXPECT_EQ(kit.echoDelayTarget[1], expected->echoDelayTarget[1]);
    for (int i = 0; i < ReverbLineCount; ++i) {
        EXPECT_EQ(kit.reverbLength[i], expected->reverbLength[i]);
    }
    // Pad levels are the design's gains, the bound pad at its slot's level.
    for (int p = 0; p < KitPadCount; ++p) {
        // The 0.5 slot level applies only to pad 11, the pad bound to slot 6.
        const float level = (p == 11 ? 0.5f : 1.0f) * expected->padLevelTarget[p];
        EXPECT_EQ(kit.padLevelTarget[p], level) << p;
        EXPECT_EQ(kit.padLevelCurrent[p], level) << p;
    }
    // The binding keeps gain 3 as given, bank 0 for slot 6, and stamp 1 from the first advance of
    // the counter.
    EXPECT_EQ(instance.binding.slotMask, 1u << 6);
    EXPECT_EQ(instance.binding.gain, 3.0f);
    EXPECT_EQ(instance.binding.bank, 0);
    EXPECT_EQ(instance.binding.levelsStale, 0);
    EXPECT_EQ(instance.binding.ageStamp, 1u);
    EXPECT_EQ(engine->ageCounter, 1u);
    for (int p = 0; p < KitPadCount; ++p) {
        EXPECT_EQ(instance.binding.padToSlot[p], p == 11 ? 6 : -1);
    }
}

// Two mappings played in order, A then B, and whether B must land on A's instance.
struct ShareCase {
    const char* what;
    uint32_t slotA, designA, padA;
    float gainA;
    uint32_t slotB, designB, padB;
    float gainB;
    bool shared;
};

TEST(EngineNoteOn, SlotsShareAnInstanceOnlyWhenTheyFit) {
    // Sharing needs the same design, gain and bank and a free pad. Hat pads 2 and 3 share only
    // when the hat slots 2 and 3 of one bank (18 and 19 in bank B) hold them; a hat pad on any
    // other slot keeps to its own instance. A hat slot's instance still accepts non-hat pads from
    // other slots.
    const ShareCase cases[] = {
        {"same design, gain and bank", 4, OtherDesign, 6, 1.0f, 7, OtherDesign, 9, 1.0f, true},
        {"different gains", 4, OtherDesign, 6, 1.0f, 7, OtherDesign, 9, 1.5f, false},
        {"different designs", 4, OtherDesign, 6, 1.0f, 7, ThirdDesign, 9, 1.0f, false},
        {"different banks", 4, OtherDesign, 4, 1.0f, 20, OtherDesign, 4, 1.0f, false},
        {"same pad", 4, OtherDesign, 6, 1.0f, 7, OtherDesign, 6, 1.0f, false},
        {"a hi-hat pair", 2, OtherDesign, 2, 1.0f, 3, OtherDesign, 3, 1.0f, true},
        {"a hi-hat pair in bank B", 18, OtherDesign, 2, 1.0f, 19, OtherDesign, 3, 1.0f, true},
        {"a hat pad next to another slot's hat", 2, OtherDesign, 3, 1.0f, 7, OtherDesign, 2, 1.0f, false},
        {"another slot's hat pad next to a hat", 7, OtherDesign, 3, 1.0f, 2, OtherDesign, 2, 1.0f, false},
        {"a hat slot's other pads", 2, OtherDesign, 2, 1.0f, 7, OtherDesign, 9, 1.0f, true},
        {"the main design at another gain", 5, MainDesign, 5, 1.5f, 6, MainDesign, 6, 1.5f, true},
    };
    for (const ShareCase& c : cases) {
        auto engine = makeEngine(MainDesign);
        mapAndPlay(engine.get(), c.slotA, c.designA, c.padA, c.gainA);
        mapAndPlay(engine.get(), c.slotB, c.designB, c.padB, c.gainB);
        const int32_t a = boundInstance(engine.get(), c.slotA);
        const int32_t b = boundInstance(engine.get(), c.slotB);
        ASSERT_EQ(a, 0) << c.what;
        EXPECT_EQ(b, c.shared ? 0 : 1) << c.what;
        EXPECT_EQ(engine->instanceCount, c.shared ? 1 : 2) << c.what;
        const InstanceBinding& binding = engine->instances[b].binding;
        EXPECT_NE(binding.slotMask & (1u << c.slotB), 0u) << c.what;
        EXPECT_EQ(binding.padToSlot[c.padB], static_cast<int32_t>(c.slotB)) << c.what;
        // The bank is the slot's high bits: slot >> 4 gives 0 for 0 to 15 and 1 for 16 to 31.
        EXPECT_EQ(binding.bank, static_cast<int32_t>(c.slotB >> 4)) << c.what;
    }
}

// Two takes and one replay advance the counter to 3; only the replayed instance 0 takes the new
// stamp, while instance 1 keeps 2.
TEST(EngineNoteOn, BoundSlotStaysOnItsInstanceAndAges) {
    auto engine = makeEngine(MainDesign);
    mapAndPlay(engine.get(), 8, OtherDesign, 0);
    mapAndPlay(engine.get(), 9, ThirdDesign, 0);
    engineNoteOn(engine.get(), 8, 0.5f);
    EXPECT_EQ(boundInstance(engine.get(), 8), 0);
    EXPECT_EQ(engine->instanceCount, 2);
    EXPECT_EQ(engine->ageCounter, 3u);
    EXPECT_EQ(engine->instances[0].binding.ageStamp, 3u);
    EXPECT_EQ(engine->instances[1].binding.ageStamp, 2u);
}

// A pad newly bound on an instance that already sounds starts at its full level: current equals
// target, so there is no glide up from zero.
TEST(EngineNoteOn, NewlyBoundPadStartsAtItsLevelOnASoundingInstance) {
    auto engine = makeEngine(MainDesign);
    mapAndPlay(engine.get(), 4, OtherDesign, SnarePad);
    KitState* kit = &engine->instances[0].kit;
    ASSERT_NE(kit->tailCountdown, 0u);
    const float gain = KitDesignPadGain[OtherDesign][7];

    engineMapSlot(engine.get(), 5, OtherDesign, 7, 1.0f);
    engineSetSlotLevel(engine.get(), 5, 0.5f);
    engineNoteOn(engine.get(), 5, 0.8f);
    ASSERT_EQ(boundInstance(engine.get(), 5), 0);
    EXPECT_EQ(kit->padLevelTarget[7], 0.5f * gain);
    EXPECT_EQ(kit->padLevelCurrent[7], 0.5f * gain);

    // Bound again to the pad it had, the slot's new level glides in.
    engineMapSlot(engine.get(), 5, OtherDesign, 7, 1.25f);
    engineMapSlot(engine.get(), 5, OtherDesign, 7, 1.0f);
    engineSetSlotLevel(engine.get(), 5, 0.25f);
    engineNoteOn(engine.get(), 5, 0.8f);
    ASSERT_EQ(boundInstance(engine.get(), 5), 0);
    EXPECT_EQ(kit->padLevelTarget[7], 0.25f * gain);
    EXPECT_EQ(kit->padLevelCurrent[7], 0.5f * gain);
}

// While instance 0 sounds, slot 4's old pad 6 stays reserved, so slot 9 needs instance 1; once all
// notes are off, slot 10 reuses that pad on instance 0 without a third instance.
TEST(EngineNoteOn, LeftBehindPadIsReusedOnlyOnceTheInstanceIsIdle) {
    auto engine = makeEngine(MainDesign);
    mapAndPlay(engine.get(), 4, OtherDesign, 6);
    engineMapSlot(engine.get(), 4, ThirdDesign, 6, 1.0f);  // unbinds, instance 0 rings on
    // While instance 0 sounds, its pad 6 still belongs to slot 4's old sound.
    mapAndPlay(engine.get(), 9, OtherDesign, 6);
    EXPECT_EQ(boundInstance(engine.get(), 9), 1);

    engineAllNotesOff(engine.get());
    mapAndPlay(engine.get(), 10, OtherDesign, 6);
    EXPECT_EQ(boundInstance(engine.get(), 10), 0);
    EXPECT_EQ(engine->instanceCount, 2);
    EXPECT_EQ(engine->instances[0].binding.padToSlot[6], 10);
}

// Remapping slot 4 to 999 unbinds instance 0, and kitReset makes it idle; the bank-B slot 20 then
// rebuilds it for design 3, clears its old pad table, and queues no fade.
TEST(EngineNoteOn, IdleUnboundInstanceIsTakenForAnotherDesign) {
    auto engine = makeEngine(MainDesign);
    mapAndPlay(engine.get(), 4, OtherDesign, SnarePad, 2.0f);
    mapAndPlay(engine.get(), 5, OtherDesign, 7, 0.5f);
    engineMapSlot(engine.get(), 4, 999, 0, 1.0f);  // instance 0 unbound
    kitReset(&engine->instances[0].kit);
    mapAndPlay(engine.get(), 20, ThirdDesign, 9, 1.5f);
    EXPECT_EQ(boundInstance(engine.get(), 20), 0);
    EXPECT_EQ(engine->instanceCount, 2);
    const KitInstance& taken = engine->instances[0];
    EXPECT_EQ(taken.kit.design, static_cast<int32_t>(ThirdDesign));
    EXPECT_EQ(taken.binding.gain, 1.5f);
    EXPECT_EQ(taken.binding.bank, 1);
    EXPECT_EQ(taken.binding.slotMask, 1u << 20);
    EXPECT_EQ(taken.binding.padToSlot[SnarePad], -1);
    EXPECT_EQ(engine->fadeRing.pending, 0);
}

TEST(EngineNoteOn, FullEngineStealsTheUnboundInstancePlayedLongestAgo) {
    auto engine = makeEngine(MainDesign);
    takeEveryInstance(engine.get());
    // Instance 0 was played first; give it a sound to fade and a gain.
    KitInstance* oldest = &engine->instances[0];
    holdBusOutput(&oldest->kit, 0.5f);
    oldest->binding.gain = 2.0f;
    KitPtr before = blankKit();
    std::memcpy(before.get(), &oldest->kit, sizeof(KitState));
    // Starting at 500, the 240 fade frames wrap the 512-frame ring: frame 12 lands at index 0.
    engine->fadeRing.readIndex = 500;  // the fade wraps around the ring

    mapAndPlay(engine.get(), 4, designNumber(37), SnarePad);
    EXPECT_EQ(boundInstance(engine.get(), 4), 0);
    EXPECT_EQ(oldest->kit.design, static_cast<int32_t>(designNumber(37)));
    EXPECT_EQ(engine->instanceCount, EngineInstanceCount);
    EXPECT_EQ(engine->instances[4].binding.slotMask, 0u);  // slot 4 left it

    // 5 ms at 48000 Hz, from the old gain down to gain / 240.
    ASSERT_EQ(engine->fadeRing.pending, 240);
    const enginetest::Stereo fade = render(before.get(), 240);
    for (int32_t k = 0; k < 240; ++k) {
        const int32_t at = (500 + k) & 511;
        const float weight = (2.0f * static_cast<float>(240 - k)) / 240.0f;
        EXPECT_EQ(engine->fadeRing.ring[0][at], fade.left[k] * weight) << k;
        EXPECT_EQ(engine->fadeRing.ring[1][at], fade.right[k] * weight) << k;
    }
    EXPECT_NE(engine->fadeRing.ring[0][500], 0.0f);
    // The frame after the fade, index 740 & 511 = 228, stays zero.
    EXPECT_EQ(engine->fadeRing.ring[0][(500 + 240) & 511], 0.0f);
}

TEST(EngineNoteOn, FadeLengthFollowsTheRate) {
    struct Case {
        float rate;
        int32_t frames;
    };
    // The fade lasts 5 ms capped at 512 frames: 44100 Hz gives 220 (from 220.5), 8000 Hz gives 40,
    // and 102400 and 192000 Hz both give 512.
    const Case cases[] = {{48000.0f, 240}, {44100.0f, 220}, {8000.0f, 40}, {102400.0f, 512}, {192000.0f, 512}};
    for (const Case& c : cases) {
        auto engine = makeEngine(MainDesign, c.rate);
        takeEveryInstance(engine.get());
        // The new fade replaces the shorter pending one outright, and the engine's tail covers at
        // least its length.
        engine->fadeRing.pending = 30;  // an earlier, shorter fade
        mapAndPlay(engine.get(), 4, designNumber(37), SnarePad);
        EXPECT_EQ(engine->fadeRing.pending, c.frames) << c.rate;
        EXPECT_EQ(engineTailSamples(engine.get()) >= static_cast<uint32_t>(c.frames), true);
    }
}

TEST(EngineNoteOn, AgesCompareAcrossTheCounterWrap) {
    // The counter passes its wrap (or the signed limit) during the takes:
    // instances 0..3 get the stamps start + 1 .. start + 4, and instance 0
    // stays the oldest however the raw stamps compare.
    const uint32_t starts[] = {0xFFFFFFFDu, 0x7FFFFFFDu};
    for (uint32_t start : starts) {
        auto engine = makeEngine(MainDesign);
        // From 0xFFFFFFFD the four stamps are 0xFFFFFFFE, 0xFFFFFFFF, 0 and 1, so instance 0 has
        // the largest raw stamp yet stays the oldest; 36 takes and one steal leave the counter at
        // start + 37.
        engine->ageCounter = start;
        takeEveryInstance(engine.get());
        EXPECT_EQ(engine->instances[0].binding.ageStamp, start + 1u);
        EXPECT_EQ(engine->instances[3].binding.ageStamp, start + 4u);
        mapAndPlay(engine.get(), 4, designNumber(37), SnarePad);
        EXPECT_EQ(boundInstance(engine.get(), 4), 0) << start;
        EXPECT_EQ(engine->ageCounter, start + 37u);
    }

    // Equal ages keep the lower index.
    auto tie = makeEngine(MainDesign);
    takeEveryInstance(tie.get());
    // Two stamps of 0 are older than those of instances 0 and 1; the tie between 2 and 3 goes to
    // index 2.
    tie->instances[2].binding.ageStamp = 0;
    tie->instances[3].binding.ageStamp = 0;
    mapAndPlay(tie.get(), 4, designNumber(37), SnarePad);
    EXPECT_EQ(boundInstance(tie.get(), 4), 2);
}

// Instance 1 has design 2, gain 1, bank A and pad 9 free, so slot 6 shares it rather than
// rebuilding the idle unbound instance 0, which keeps design 3.
TEST(EngineNoteOn, FittingInstanceBeatsAnIdleOne) {
    auto engine = makeEngine(MainDesign);
    mapAndPlay(engine.get(), 4, ThirdDesign, SnarePad);
    mapAndPlay(engine.get(), 5, OtherDesign, SnarePad);
    engineMapSlot(engine.get(), 4, 999, 0, 1.0f);
    kitReset(&engine->instances[0].kit);  // instance 0: unbound and idle
    mapAndPlay(engine.get(), 6, OtherDesign, 9);
    EXPECT_EQ(boundInstance(engine.get(), 6), 1);
    EXPECT_EQ(engine->instances[0].kit.design, static_cast<int32_t>(ThirdDesign));
}

// A long hi-hat voice, as a hat on that kit would leave one sounding.
Voice* sustainedHat(KitState* kit, int pad) {
    // Length 1000000 at position 500 keeps the voice sounding and gives a known base for the
    // choked length.
    Voice* voice = handVoice(kit, 20, pad, 1000000);
    voice->position = 500;
    return voice;
}

// A choked voice has its decay multiplier for 0.007 at the kit's rate, and its length cut to 500 +
// 0.014 * rate: 1172 at 48000 Hz.
bool isChoked(const KitState* kit, const Voice* voice) {
    return voice->chokeMultiplier == decayCoefficient(0.007f, kit->rate) &&
           voice->length == 500 + static_cast<int32_t>(0.014f * kit->rate);
}

// The main kit's open hat on slot 3 chokes only hats held by bank-A hat slots; instance 1's pad 3
// sits on slot 6 and the bank-B hat is out of reach. Slot 19 chokes bank B only once it is mapped.
TEST(EngineHiHatChoke, HatSlotChokesTheHatsOfItsBank) {
    auto engine = makeEngine(MainDesign);
    mapAndPlay(engine.get(), 2, OtherDesign, 2);   // instance 0, bank A hat
    mapAndPlay(engine.get(), 6, ThirdDesign, 3);   // instance 1, bank A, not a hat slot
    mapAndPlay(engine.get(), 18, OtherDesign, 2);  // instance 2, bank B hat
    Voice* bankAHat = sustainedHat(&engine->instances[0].kit, 2);
    Voice* notAHatSlot = sustainedHat(&engine->instances[1].kit, 3);
    Voice* bankBHat = sustainedHat(&engine->instances[2].kit, 2);

    engineNoteOn(engine.get(), 3, 1.0f);  // the main kit's open hat
    EXPECT_TRUE(isChoked(&engine->instances[0].kit, bankAHat));
    EXPECT_FALSE(isChoked(&engine->instances[1].kit, notAHatSlot));
    EXPECT_EQ(notAHatSlot->chokeMultiplier, 1.0f);
    EXPECT_EQ(bankBHat->chokeMultiplier, 1.0f);

    engineNoteOn(engine.get(), 19, 1.0f);  // empty slot: nothing at all
    EXPECT_EQ(bankBHat->chokeMultiplier, 1.0f);
    engineMapSlot(engine.get(), 19, ThirdDesign, 3, 1.0f);
    engineNoteOn(engine.get(), 19, 1.0f);
    EXPECT_TRUE(isChoked(&engine->instances[2].kit, bankBHat));
}

// The snare note keeps the main kit sounding, so its hat can be choked. Only a bank-A hat slot
// played on an instance reaches the main kit's hats; bank B and a non-hat slot mapped to pad 3 do
// not.
TEST(EngineHiHatChoke, MainKitHatsOnlyForBankANotesOnInstances) {
    struct Case {
        const char* what;
        uint32_t slot;
        bool mapped;
        bool chokesMain;
    };
    const Case cases[] = {
        {"bank-A hat note on an instance", 3, true, true},
        {"bank-B hat note", 19, true, false},
        {"bank-A note that is no hat", 5, true, false},
    };
    for (const Case& c : cases) {
        auto engine = makeEngine(MainDesign);
        mapAndPlay(engine.get(), 22, ThirdDesign, SnarePad);  // one instance in use
        engineNoteOn(engine.get(), SnarePad, 1.0f);           // the main kit sounds
        Voice* mainHat = sustainedHat(&engine->mainKit, 2);
        if (c.mapped) {
            engineMapSlot(engine.get(), c.slot, OtherDesign, 3, 1.0f);
        }
        engineNoteOn(engine.get(), c.slot, 1.0f);
        EXPECT_EQ(isChoked(&engine->mainKit, mainHat), c.chokesMain) << c.what;
    }
}

// Neither the main kit's hat on slot 2 nor the instance hats on slot 3, mapped to two designs for
// two instances, shorten the audition's voice.
TEST(EngineHiHatChoke, AuditionHatsAreNeverChoked) {
    auto engine = makeEngine(MainDesign);
    engineAudition(engine.get(), OtherDesign, 2, 1.0f, 0.88f);
    Voice* auditionHat = sustainedHat(&engine->auditionKit.kit, 2);
    engineNoteOn(engine.get(), 2, 1.0f);
    mapAndPlay(engine.get(), 3, OtherDesign, 3);
    mapAndPlay(engine.get(), 3, ThirdDesign, 3);
    EXPECT_EQ(engine->instanceCount, 2);
    EXPECT_EQ(auditionHat->chokeMultiplier, 1.0f);
    EXPECT_EQ(auditionHat->length, 1000000);
}

// After kitReset the instance is idle, so its hat voice is skipped even though slot 3 chokes hats
// in bank A.
TEST(EngineHiHatChoke, IdleInstancesAreLeftAlone) {
    auto engine = makeEngine(MainDesign);
    mapAndPlay(engine.get(), 2, OtherDesign, 2);
    kitReset(&engine->instances[0].kit);
    Voice* hat = sustainedHat(&engine->instances[0].kit, 2);
    engineNoteOn(engine.get(), 3, 1.0f);
    EXPECT_EQ(hat->chokeMultiplier, 1.0f);
}

TEST(EngineAudition, IgnoresBadRequests) {
    const struct {
        uint32_t design;
        uint32_t pad;
        float gain;
        float velocity;
    } ignored[] = {{OtherDesign, SnarePad, -1.0f, 0.88f},
                   {OtherDesign, SnarePad, Nan, 0.88f},
                   {204, SnarePad, 1.0f, 0.88f},
                   {OtherDesign, 16, 1.0f, 0.88f},
                   {OtherDesign, SnarePad, 1.0f, 0.0f},
                   {OtherDesign, SnarePad, 1.0f, Nan},
                   {OtherDesign, SnarePad, 1.0f, std::numeric_limits<float>::infinity()}};
    for (const auto& a : ignored) {
        auto engine = makeEngine(MainDesign);
        engineAudition(engine.get(), a.design, a.pad, a.gain, a.velocity);
        EXPECT_EQ(engine->auditionActive, 0) << a.design << " " << a.pad << " " << a.gain << " " << a.velocity;
        EXPECT_EQ(engineTailSamples(engine.get()), 0u);
    }
}

// The audition takes no instance, leaves the counter and the main kit untouched, and copies the
// engine's macros. Its gain of 40 is held at 16, and slot 1's 0.25 level is ignored in favour of
// the design's own pad gain.
TEST(EngineAudition, PlaysOnItsOwnKitWithTheDesignsLevels) {
    auto engine = makeEngine(MainDesign);
    engineSetSlotLevel(engine.get(), SnarePad, 0.25f);
    engineSetMacro(engine.get(), MacroDecay, 0.8f);
    engineAudition(engine.get(), OtherDesign, SnarePad, 40.0f, 0.88f);
    const KitInstance& audition = engine->auditionKit;
    EXPECT_EQ(engine->auditionActive, 1);
    EXPECT_EQ(engine->instanceCount, 0);
    EXPECT_EQ(engine->ageCounter, 0u);
    EXPECT_EQ(engine->mainKit.tailCountdown, 0u);
    EXPECT_NE(audition.kit.tailCountdown, 0u);
    EXPECT_EQ(audition.kit.design, static_cast<int32_t>(OtherDesign));
    EXPECT_EQ(audition.kit.macros[MacroDecay], 0.8f);
    EXPECT_EQ(audition.binding.gain, 16.0f);
    EXPECT_EQ(audition.binding.bank, 0);
    EXPECT_EQ(audition.binding.slotMask, 0u);
    EXPECT_EQ(audition.kit.padLevelTarget[SnarePad], KitDesignPadGain[OtherDesign][SnarePad]);
}

// Only a sounding audition is faded: the first has nothing to replace, the second queues 240
// frames, and after all notes off a new audition queues none.
TEST(EngineAudition, FadesOutOnlyASoundingPreviousAudition) {
    auto engine = makeEngine(MainDesign);
    engineAudition(engine.get(), OtherDesign, SnarePad, 1.0f, 0.88f);
    EXPECT_EQ(engine->fadeRing.pending, 0);
    engineAudition(engine.get(), ThirdDesign, SnarePad, 1.0f, 0.88f);
    EXPECT_EQ(engine->fadeRing.pending, 240);
    EXPECT_EQ(engine->auditionKit.kit.design, static_cast<int32_t>(ThirdDesign));

    engineAllNotesOff(engine.get());
    engineAudition(engine.get(), OtherDesign, SnarePad, 1.0f, 0.88f);
    EXPECT_EQ(engine->fadeRing.pending, 0);
}

}  // namespace
