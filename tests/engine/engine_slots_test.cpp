/*
 * Tests the drum engine's slot routing and its engine-wide controls. Init and kit selection return
 * every slot to its default. Mapping normalises a slot's design, pad and gain, and slot levels,
 * macros and tempo reach each kit in use. The tail length is the largest of all sounding parts.
 * Each test builds a fresh engine with makeEngine, plays notes so that slots bind to kit
 * instances, and then reads the engine's public fields directly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/data/kit_design_tables.h"
#include "engine/engine.h"
#include "engine_harness.h"

namespace {

using enginetest::makeEngine;

// Bad inputs that the engine is expected to reject or clamp rather than store.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Three distinct design numbers, so a mapping to OtherDesign or ThirdDesign is never the main
// kit's own design.
constexpr uint32_t MainDesign = 0;
constexpr uint32_t OtherDesign = 2;
constexpr uint32_t ThirdDesign = 3;
constexpr uint32_t SnarePad = 1;  // raises the kit's tail on every design below 168

// Default slot state: no design (-1), no instance, unit gain and level factor, and pad equal to
// the slot index masked by 15, so slot 20 defaults to pad 4.
void expectDefaultSlots(const DrumEngine* engine) {
    for (int32_t s = 0; s < EngineSlotCount; ++s) {
        const PadSlot& slot = engine->slots[s];
        EXPECT_EQ(slot.design, -1) << s;
        EXPECT_EQ(slot.pad, s & 15) << s;
        EXPECT_EQ(slot.instance, -1) << s;
        EXPECT_EQ(slot.gain, 1.0f) << s;
        EXPECT_EQ(slot.levelFactor, 1.0f) << s;
    }
}

// Maps a slot and plays it, so that it is bound to a sounding instance.
void playMapped(DrumEngine* engine, uint32_t slot, uint32_t design, uint32_t pad, float gain = 1.0f) {
    // Both checks make sure the note really took an instance and started a tail, so later checks
    // of the binding are meaningful.
    engineMapSlot(engine, slot, design, pad, gain);
    engineNoteOn(engine, slot, 0.8f);
    ASSERT_GE(engine->slots[slot].instance, 0);
    ASSERT_NE(engine->instances[engine->slots[slot].instance].kit.tailCountdown, 0u);
}

// Expected pad level of a design at slot level 1. The design's row of KitDesignPadGain is used
// only when its pad-0 entry is positive; otherwise every pad is 1.
float padGain(uint32_t design, uint32_t pad) {
    return KitDesignPadGain[design][0] > 0.0f ? KitDesignPadGain[design][pad] : 1.0f;
}

TEST(EngineInit, FreshRouting) {
    auto engine = makeEngine(MainDesign);
    // Re-initialising an engine already made for MainDesign must succeed (return 1) and take the
    // new design and rate.
    EXPECT_EQ(engineInit(engine.get(), OtherDesign, 44100.0f), 1);
    EXPECT_EQ(engine->mainKit.design, static_cast<int32_t>(OtherDesign));
    EXPECT_EQ(engine->mainKit.rate, 44100.0f);
    expectDefaultSlots(engine.get());
    EXPECT_EQ(engine->instanceCount, 0);
    EXPECT_EQ(engine->auditionActive, 0);
    EXPECT_EQ(engine->ageCounter, 0u);
    EXPECT_EQ(engine->fadeRing.pending, 0);
    EXPECT_EQ(engine->fadeRing.readIndex, 0);
    EXPECT_EQ(engineTailSamples(engine.get()), 0u);
}

// Design and rate fall back independently: a bad design keeps the given rate, and a bad rate keeps
// the given design.
TEST(EngineInit, FallsBackForBadDesignOrRate) {
    struct Case {
        uint32_t design;
        float rate;
        int32_t usedDesign;
        float usedRate;
    };
    // 204 and all-ones fall back to design 0 while 203 is kept. Rates 7999 and NaN become 48000,
    // while 8000 and 192000 are kept as given.
    const Case cases[] = {
        {204, 48000.0f, 0, 48000.0f}, {0xFFFFFFFFu, 96000.0f, 0, 96000.0f}, {203, 7999.0f, 203, 48000.0f},
        {50, Nan, 50, 48000.0f},      {8, 192000.0f, 8, 192000.0f},         {8, 8000.0f, 8, 8000.0f},
    };
    for (const Case& c : cases) {
        auto engine = makeEngine(c.design, c.rate);
        EXPECT_EQ(engine->mainKit.design, c.usedDesign) << c.design;
        EXPECT_EQ(engine->mainKit.rate, c.usedRate) << c.rate;
    }
}

// Init on a busy engine clears all of it: a bound slot with gain 2, a changed level, an audition
// and a main-kit note.
TEST(EngineInit, ReturnsEverythingInUse) {
    auto engine = makeEngine(MainDesign);
    playMapped(engine.get(), 4, OtherDesign, 6, 2.0f);
    engineSetSlotLevel(engine.get(), 7, 0.5f);
    engineAudition(engine.get(), ThirdDesign, SnarePad, 1.0f, 0.88f);
    engineNoteOn(engine.get(), 1, 1.0f);
    engineInit(engine.get(), MainDesign, 48000.0f);
    expectDefaultSlots(engine.get());
    EXPECT_EQ(engine->instanceCount, 0);
    EXPECT_EQ(engine->auditionActive, 0);
    EXPECT_EQ(engine->ageCounter, 0u);
    EXPECT_EQ(engineTailSamples(engine.get()), 0u);
}

// A real design change stops everything at once. The tail is 0 right after the call, with no fade
// left pending.
TEST(EngineSelectKit, AnotherDesignResetsRoutingAndSilencesAtOnce) {
    auto engine = makeEngine(MainDesign);
    engineNoteOn(engine.get(), SnarePad, 1.0f);
    playMapped(engine.get(), 20, OtherDesign, 3);
    engineAudition(engine.get(), ThirdDesign, SnarePad, 1.0f, 0.88f);
    engineSetSlotLevel(engine.get(), 5, 0.25f);
    ASSERT_NE(engineTailSamples(engine.get()), 0u);

    engineSelectKit(engine.get(), OtherDesign);
    EXPECT_EQ(engine->mainKit.design, static_cast<int32_t>(OtherDesign));
    EXPECT_EQ(engineTailSamples(engine.get()), 0u);
    expectDefaultSlots(engine.get());
    EXPECT_EQ(engine->instanceCount, 0);
    EXPECT_EQ(engine->auditionActive, 0);
    // The slot levels return to 1 along with the new design's pad levels.
    for (uint32_t p = 0; p < 16; ++p) {
        // Slot 5's level of 0.25 no longer applies, so each target is the new design's plain pad
        // gain.
        EXPECT_EQ(engine->mainKit.padLevelTarget[p], padGain(OtherDesign, p));
    }
}

// The current design and the out-of-range designs must leave the tail, the instance count, slot
// 9's binding and slot 3's level untouched.
TEST(EngineSelectKit, SameOrInvalidDesignChangesNothing) {
    const uint32_t ignored[] = {MainDesign, 204, 0xFFFFFFFFu};
    for (uint32_t design : ignored) {
        auto engine = makeEngine(MainDesign);
        engineNoteOn(engine.get(), SnarePad, 1.0f);
        playMapped(engine.get(), 9, OtherDesign, 9, 0.5f);
        engineSetSlotLevel(engine.get(), 3, 0.5f);
        const uint32_t tail = engineTailSamples(engine.get());
        const PadSlot mapped = engine->slots[9];

        engineSelectKit(engine.get(), design);
        EXPECT_EQ(engine->mainKit.design, static_cast<int32_t>(MainDesign));
        EXPECT_EQ(engineTailSamples(engine.get()), tail) << design;
        EXPECT_EQ(engine->instanceCount, 1);
        EXPECT_EQ(engine->slots[9].design, mapped.design);
        EXPECT_EQ(engine->slots[9].instance, mapped.instance);
        EXPECT_EQ(engine->slots[3].levelFactor, 0.5f);
    }
}

// One mapping call: its inputs, then the design, pad and gain the slot should hold afterwards.
struct MapCase {
    uint32_t slot;
    uint32_t design;
    uint32_t pad;
    float gain;
    int32_t storedDesign;
    int32_t storedPad;
    float storedGain;
};

// Worked examples: slot 20 with design 999 stores pad 20 & 15 = 4. Slot 21 mapped to the main
// kit's pad 5 stays explicit even though its default pad is also 5, because the own-pad collapse
// is tested only for slot 5.
TEST(EngineMapSlot, NormalisesTheMapping) {
    const MapCase cases[] = {
        // An unknown design or pad gives the default: own pad, or empty in bank B.
        {5, 999, 3, 1.5f, -1, 5, 1.0f},
        {20, 999, 3, 1.5f, -1, 4, 1.0f},
        {5, OtherDesign, 16, 1.0f, -1, 5, 1.0f},
        // The main kit's own pad of this slot at gain 1 is the default...
        {5, MainDesign, 5, 1.0f, -1, 5, 1.0f},
        // ...but not at another gain, nor on another pad or slot.
        {5, MainDesign, 5, 1.5f, static_cast<int32_t>(MainDesign), 5, 1.5f},
        {5, MainDesign, 6, 1.0f, static_cast<int32_t>(MainDesign), 6, 1.0f},
        {21, MainDesign, 5, 1.0f, static_cast<int32_t>(MainDesign), 5, 1.0f},
        // The own-pad test sees the gain as passed, before NaN becomes 1.
        {5, MainDesign, 5, Nan, static_cast<int32_t>(MainDesign), 5, 1.0f},
        // Gains: negative and NaN become 1, the cap is 16.
        {7, OtherDesign, 2, -1.0f, static_cast<int32_t>(OtherDesign), 2, 1.0f},
        {7, OtherDesign, 2, Nan, static_cast<int32_t>(OtherDesign), 2, 1.0f},
        {7, OtherDesign, 2, 40.0f, static_cast<int32_t>(OtherDesign), 2, 16.0f},
        {7, OtherDesign, 2, Inf, static_cast<int32_t>(OtherDesign), 2, 16.0f},
        {7, OtherDesign, 2, 0.0f, static_cast<int32_t>(OtherDesign), 2, 0.0f},
        {31, 203, 15, 16.0f, 203, 15, 16.0f},
    };
    // Every case starts from a fresh engine, so no earlier mapping can leak in, and a mapping
    // alone never binds an instance.
    for (const MapCase& c : cases) {
        auto engine = makeEngine(MainDesign);
        engineMapSlot(engine.get(), c.slot, c.design, c.pad, c.gain);
        const PadSlot& s = engine->slots[c.slot];
        EXPECT_EQ(s.design, c.storedDesign) << c.slot << " " << c.design << " " << c.pad << " " << c.gain;
        EXPECT_EQ(s.pad, c.storedPad) << c.slot << " " << c.design << " " << c.pad << " " << c.gain;
        EXPECT_EQ(s.gain, c.storedGain) << c.slot << " " << c.design << " " << c.pad << " " << c.gain;
        EXPECT_EQ(s.instance, -1);
    }
    // Slot 32 is out of range; the call must change no slot at all.
    auto engine = makeEngine(MainDesign);
    engineMapSlot(engine.get(), 32, OtherDesign, 1, 1.0f);
    expectDefaultSlots(engine.get());
}

// Remapping with identical values keeps the instance. Changing only the gain, from 1.5 to 1.25,
// unbinds it.
TEST(EngineMapSlot, SameValuesKeepTheBindingAndAnyChangeUnbinds) {
    auto engine = makeEngine(MainDesign);
    playMapped(engine.get(), 5, OtherDesign, 7, 1.5f);
    const int32_t bound = engine->slots[5].instance;
    // Slot 5's bit in the instance's slotMask, which is 32.
    const uint32_t bit = 1u << 5;

    engineMapSlot(engine.get(), 5, OtherDesign, 7, 1.5f);
    EXPECT_EQ(engine->slots[5].instance, bound);
    EXPECT_EQ(engine->instances[bound].binding.slotMask, bit);

    engineMapSlot(engine.get(), 5, OtherDesign, 7, 1.25f);
    EXPECT_EQ(engine->slots[5].instance, -1);
    EXPECT_EQ(engine->slots[5].gain, 1.25f);
    EXPECT_EQ(engine->instances[bound].binding.slotMask, 0u);
    // The pad entry is left behind; only the mask says it is free.
    EXPECT_EQ(engine->instances[bound].binding.padToSlot[7], 5);

    playMapped(engine.get(), 5, OtherDesign, 7, 1.25f);
    const int32_t again = engine->slots[5].instance;
    // An invalid design reverts the slot to default and clears its bit in the instance it was
    // bound to.
    engineMapSlot(engine.get(), 5, 999, 0, 1.0f);
    EXPECT_EQ(engine->slots[5].design, -1);
    EXPECT_EQ(engine->slots[5].instance, -1);
    EXPECT_EQ(engine->instances[again].binding.slotMask, 0u);
}

// While slot 6 plays another design, its level of 0.5 does not reach the main kit's pad 6. Mapping
// back to the own pad at gain 1 applies it again.
TEST(EngineMapSlot, ReturningToTheOwnPadRestoresTheSlotLevel) {
    auto engine = makeEngine(MainDesign);
    engineMapSlot(engine.get(), 6, OtherDesign, 6, 1.0f);
    engineSetSlotLevel(engine.get(), 6, 0.5f);
    // Mapped away, the main kit's pad 6 no longer follows the slot.
    EXPECT_EQ(engine->mainKit.padLevelTarget[6], padGain(MainDesign, 6));
    engineMapSlot(engine.get(), 6, MainDesign, 6, 1.0f);
    EXPECT_EQ(engine->mainKit.padLevelTarget[6], 0.5f * padGain(MainDesign, 6));
    // With the main kit silent, the current level jumps straight to the target instead of gliding.
    EXPECT_EQ(engine->mainKit.padLevelCurrent[6], 0.5f * padGain(MainDesign, 6));
}

TEST(EngineSetSlotLevel, StoresCappedLevelsAndIgnoresBadOnes) {
    struct Case {
        float level;
        float stored;
    };
    // Level 0 is kept, 3 and Inf cap at 2, and negative and NaN levels fall back to 1. The main
    // kit's pad target is then the stored level times padGain.
    const Case cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f},  {2.0f, 2.0f}, {3.0f, 2.0f},
                          {Inf, 2.0f},  {-1.0f, 1.0f}, {Nan, 1.0f}};
    for (const Case& c : cases) {
        auto engine = makeEngine(MainDesign);
        engineSetSlotLevel(engine.get(), 4, c.level);
        EXPECT_EQ(engine->slots[4].levelFactor, c.stored) << c.level;
        EXPECT_EQ(engine->mainKit.padLevelTarget[4], c.stored * padGain(MainDesign, 4)) << c.level;
    }
    auto engine = makeEngine(MainDesign);
    // Slot 32 is out of range, so every slot keeps its default.
    engineSetSlotLevel(engine.get(), 32, 0.5f);
    expectDefaultSlots(engine.get());
}

TEST(EngineSetSlotLevel, ReachesThePadTheSlotPlays) {
    auto engine = makeEngine(MainDesign);
    // A sounding main kit glides to the new level.
    engineNoteOn(engine.get(), SnarePad, 1.0f);
    engineSetSlotLevel(engine.get(), SnarePad, 0.5f);
    EXPECT_EQ(engine->mainKit.padLevelTarget[SnarePad], 0.5f * padGain(MainDesign, SnarePad));
    // The main kit is sounding, so only the target moves; the current level still holds the old
    // value and glides toward it.
    EXPECT_EQ(engine->mainKit.padLevelCurrent[SnarePad], padGain(MainDesign, SnarePad));

    // A bound slot sets its instance's pad, not the main kit's pad of that number.
    playMapped(engine.get(), 9, OtherDesign, 12);
    KitState* instance = &engine->instances[engine->slots[9].instance].kit;
    engineSetSlotLevel(engine.get(), 9, 1.5f);
    // Slot 9 plays pad 12 of OtherDesign, so the level lands on pad 12 of that instance.
    EXPECT_EQ(instance->padLevelTarget[12], 1.5f * padGain(OtherDesign, 12));
    EXPECT_EQ(engine->mainKit.padLevelTarget[9], padGain(MainDesign, 9));

    // An unbound mapped slot changes no kit until its next note.
    engineMapSlot(engine.get(), 10, ThirdDesign, 12, 1.0f);
    engineSetSlotLevel(engine.get(), 10, 0.25f);
    EXPECT_EQ(engine->mainKit.padLevelTarget[10], padGain(MainDesign, 10));
    engineNoteOn(engine.get(), 10, 1.0f);
    KitState* third = &engine->instances[engine->slots[10].instance].kit;
    EXPECT_EQ(third->padLevelTarget[12], 0.25f * padGain(ThirdDesign, 12));
    // On the note-on, the newly bound instance applies the stored 0.25 at once to both target and
    // current.
    EXPECT_EQ(third->padLevelCurrent[12], 0.25f * padGain(ThirdDesign, 12));

    // An empty bank-B slot keeps the level for later and touches nothing.
    engineSetSlotLevel(engine.get(), 16, 0.75f);
    EXPECT_EQ(engine->slots[16].levelFactor, 0.75f);
    // Slot 16 would default to pad 0, but a bank-B slot without a mapping plays nothing, so the
    // main kit's pad 0 keeps its gain.
    EXPECT_EQ(engine->mainKit.padLevelTarget[0], padGain(MainDesign, 0));
}

TEST(EngineSetMacro, ReachesEveryKitInUseAndMarksIdleInstances) {
    auto engine = makeEngine(MainDesign);
    playMapped(engine.get(), 4, OtherDesign, SnarePad);  // stays sounding
    playMapped(engine.get(), 5, ThirdDesign, SnarePad);  // silenced below
    engineAudition(engine.get(), OtherDesign, SnarePad, 1.0f, 0.88f);
    KitInstance* sounding = &engine->instances[engine->slots[4].instance];
    KitInstance* idle = &engine->instances[engine->slots[5].instance];
    // kitReset silences this instance and the audition kit, so they count as idle when the macro
    // arrives.
    kitReset(&idle->kit);
    kitReset(&engine->auditionKit.kit);

    engineSetMacro(engine.get(), MacroDrive, 0.9f);
    EXPECT_EQ(engine->mainKit.macros[MacroDrive], 0.9f);
    EXPECT_EQ(sounding->kit.macros[MacroDrive], 0.9f);
    EXPECT_EQ(idle->kit.macros[MacroDrive], 0.9f);
    EXPECT_EQ(engine->auditionKit.kit.macros[MacroDrive], 0.9f);
    // Only the idle kits get levelsStale set; the sounding instance stays at 0.
    EXPECT_EQ(sounding->binding.levelsStale, 0);
    EXPECT_EQ(idle->binding.levelsStale, 1);
    EXPECT_EQ(engine->auditionKit.binding.levelsStale, 1);
}

TEST(EngineSetMacro, IgnoredCallStillMarksIdleInstances) {
    const struct {
        uint32_t index;
        float value;
    } ignored[] = {{9, 0.5f}, {8, 0.5f}, {MacroTune, Nan}};
    for (const auto& call : ignored) {
        auto engine = makeEngine(MainDesign);
        playMapped(engine.get(), 4, OtherDesign, SnarePad);
        KitInstance* instance = &engine->instances[0];
        kitReset(&instance->kit);
        float before[MacroCount];
        for (int i = 0; i < MacroCount; ++i) {
            before[i] = instance->kit.macros[i];
        }
        engineSetMacro(engine.get(), call.index, call.value);
        for (int i = 0; i < MacroCount; ++i) {
            EXPECT_EQ(instance->kit.macros[i], before[i]);
            EXPECT_EQ(engine->mainKit.macros[i], MacroDefaults[i]);
        }
        // Even a rejected call marks the silenced instance stale.
        EXPECT_EQ(instance->binding.levelsStale, 1) << call.index;
    }
}

TEST(EngineSetTempo, ReachesEveryKitInUse) {
    auto engine = makeEngine(MainDesign);
    playMapped(engine.get(), 4, OtherDesign, SnarePad);
    engineSetTempo(engine.get(), 300.0f);
    // 300 is capped at 240 on every kit in use.
    EXPECT_EQ(engine->mainKit.tempo, 240.0f);
    EXPECT_EQ(engine->instances[0].kit.tempo, 240.0f);
    // The audition kit joins once an audition has been started...
    engineAudition(engine.get(), ThirdDesign, SnarePad, 1.0f, 0.88f);
    EXPECT_EQ(engine->auditionKit.kit.tempo, 240.0f);
    engineSetTempo(engine.get(), 90.0f);
    EXPECT_EQ(engine->mainKit.tempo, 90.0f);
    EXPECT_EQ(engine->instances[0].kit.tempo, 90.0f);
    EXPECT_EQ(engine->auditionKit.kit.tempo, 90.0f);
    // ...and a newly taken instance starts at the main kit's tempo.
    playMapped(engine.get(), 5, ThirdDesign, SnarePad);
    // A freshly taken instance copies the main kit's tempo of 90.
    EXPECT_EQ(engine->instances[engine->slots[5].instance].kit.tempo, 90.0f);
}

TEST(EngineTailSamples, LargestOfEverySoundingPart) {
    auto engine = makeEngine(MainDesign);
    EXPECT_EQ(engineTailSamples(engine.get()), 0u);
    engineNoteOn(engine.get(), SnarePad, 1.0f);
    EXPECT_EQ(engineTailSamples(engine.get()), engine->mainKit.tailCountdown);

    playMapped(engine.get(), 4, OtherDesign, SnarePad);
    // The tail is the maximum over all parts, so raising one instance's countdown by 1000 raises
    // the result by the same amount.
    engine->instances[0].kit.tailCountdown = engine->mainKit.tailCountdown + 1000;
    EXPECT_EQ(engineTailSamples(engine.get()), engine->mainKit.tailCountdown + 1000);

    engineAudition(engine.get(), ThirdDesign, SnarePad, 1.0f, 0.88f);
    engine->auditionKit.kit.tailCountdown = 0xF0000000u;  // compared unsigned
    EXPECT_EQ(engineTailSamples(engine.get()), 0xF0000000u);

    // After all notes off nothing sounds, yet pending fade samples still count: 100 pending gives
    // a tail of 100.
    engineAllNotesOff(engine.get());
    EXPECT_EQ(engineTailSamples(engine.get()), 0u);
    engine->fadeRing.pending = 100;
    EXPECT_EQ(engineTailSamples(engine.get()), 100u);
}

// engineAllNotesOff silences voices and empties the fade ring but keeps instances, bindings, the
// audition and the slot levels.
TEST(EngineAllNotesOff, SilencesEveryKitAndKeepsTheRouting) {
    auto engine = makeEngine(MainDesign);
    engineNoteOn(engine.get(), SnarePad, 1.0f);
    playMapped(engine.get(), 4, OtherDesign, SnarePad, 0.5f);
    playMapped(engine.get(), 21, ThirdDesign, 2);
    engineAudition(engine.get(), OtherDesign, 3, 2.0f, 0.88f);
    engineAudition(engine.get(), OtherDesign, 3, 2.0f, 0.88f);  // fades the first out
    engineSetSlotLevel(engine.get(), 4, 0.5f);
    // The second audition must have queued a fade, so emptying the fade ring is actually
    // exercised.
    ASSERT_GT(engine->fadeRing.pending, 0);

    engineAllNotesOff(engine.get());
    EXPECT_EQ(engineTailSamples(engine.get()), 0u);
    EXPECT_EQ(engine->fadeRing.pending, 0);
    EXPECT_EQ(engine->fadeRing.readIndex, 0);
    for (int32_t j = 0; j < engine->instanceCount; ++j) {
        // Every instance is marked stale along with being silenced.
        EXPECT_EQ(engine->instances[j].binding.levelsStale, 1);
        for (int v = 0; v < VoiceCount; ++v) {
            EXPECT_EQ(engine->instances[j].kit.voices[v].active, 0);
        }
    }
    EXPECT_EQ(engine->instanceCount, 2);
    EXPECT_EQ(engine->auditionActive, 1);
    EXPECT_EQ(engine->slots[4].design, static_cast<int32_t>(OtherDesign));
    // Instances are numbered in the order slots first played: slot 4 took instance 0 and slot 21
    // took instance 1.
    EXPECT_EQ(engine->slots[4].instance, 0);
    EXPECT_EQ(engine->slots[21].instance, 1);
    EXPECT_EQ(engine->slots[4].levelFactor, 0.5f);
    EXPECT_EQ(engine->mainKit.design, static_cast<int32_t>(MainDesign));
}

}  // namespace
