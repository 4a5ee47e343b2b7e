// Engine set-up and control: size, initialisation, kit selection, tempo,
// macros, slot levels and mappings, the tail query and all-notes-off.
#include <cstring>

#include "engine/data/kit_design_tables.h"
#include "engine/engine.h"

namespace {

// Every slot to its default and every instance, the audition and the fade
// ring given back; the instance kits keep stale contents until taken.
void resetRouting(DrumEngine* engine) {
    for (int32_t s = 0; s < EngineSlotCount; ++s) {
        engine->slots[s] = PadSlot{-1, s & 15, -1, 1.0f, 1.0f};
    }
    engine->auditionActive = 0;
    engine->instanceCount = 0;
    engine->ageCounter = 0;
    fadeRingClear(&engine->fadeRing);
}

// The slot's level on the pad it plays now, if it plays one.
void applySlotLevel(DrumEngine* engine, uint32_t slot) {
    const PadSlot& s = engine->slots[slot];
    if (s.instance >= 0) {
        kitSetPadLevel(&engine->instances[s.instance].kit, static_cast<uint32_t>(s.pad), s.levelFactor);
    } else if (slot < 16 && s.design < 0) {
        kitSetPadLevel(&engine->mainKit, slot, s.levelFactor);
    }
}

// A kit instance that goes on idle must reach its new bus targets before it
// plays again, whether or not this change moved them.
void markIdleStale(KitInstance* instance) {
    if (!kitIsSounding(&instance->kit)) {
        instance->binding.levelsStale = 1;
    }
}

}  // namespace

uint32_t engineSize() {
    return static_cast<uint32_t>(sizeof(DrumEngine));
}

int32_t engineInit(DrumEngine* engine, uint32_t design, float rate) {
    kitInit(&engine->mainKit, design, rate);
    resetRouting(engine);
    return 1;
}

void engineSelectKit(DrumEngine* engine, uint32_t design) {
    if (design >= static_cast<uint32_t>(KitDesignCount) || static_cast<int32_t>(design) == engine->mainKit.design) {
        return;
    }
    kitSelectDesign(&engine->mainKit, design);
    resetRouting(engine);
}

void engineSetTempo(DrumEngine* engine, float bpm) {
    kitSetTempo(&engine->mainKit, bpm);
    if (engine->auditionActive != 0) {
        kitSetTempo(&engine->auditionKit.kit, bpm);
    }
    for (int32_t j = 0; j < engine->instanceCount; ++j) {
        kitSetTempo(&engine->instances[j].kit, bpm);
    }
}

void engineSetMacro(DrumEngine* engine, uint32_t index, float value) {
    kitSetMacro(&engine->mainKit, index, value);
    if (engine->auditionActive != 0) {
        kitSetMacro(&engine->auditionKit.kit, index, value);
        markIdleStale(&engine->auditionKit);
    }
    for (int32_t j = 0; j < engine->instanceCount; ++j) {
        kitSetMacro(&engine->instances[j].kit, index, value);
        markIdleStale(&engine->instances[j]);
    }
}

void engineSetSlotLevel(DrumEngine* engine, uint32_t slot, float level) {
    if (slot >= static_cast<uint32_t>(EngineSlotCount) || !(level >= 0.0f)) {
        return;
    }
    engine->slots[slot].levelFactor = minf(level, EngineMaxSlotLevel);
    applySlotLevel(engine, slot);
}

void engineMapSlot(DrumEngine* engine, uint32_t slot, uint32_t design, uint32_t pad, float gain) {
    if (slot >= static_cast<uint32_t>(EngineSlotCount)) {
        return;
    }
    // The main kit's own pad at unit gain is the default mapping. This test
    // sees the gain as given, before a NaN or negative one becomes 1.
    const bool ownPad = static_cast<int32_t>(design) == engine->mainKit.design && pad == slot && gain == 1.0f;
    int32_t mappedDesign = static_cast<int32_t>(design);
    int32_t mappedPad = static_cast<int32_t>(pad);
    if (design >= static_cast<uint32_t>(KitDesignCount) || pad >= static_cast<uint32_t>(KitPadCount) || ownPad) {
        mappedDesign = -1;
        mappedPad = static_cast<int32_t>(slot & 15);
        gain = 1.0f;
    }
    if (!(gain >= 0.0f)) {
        gain = 1.0f;
    }
    gain = minf(gain, EngineMaxSlotGain);

    PadSlot& s = engine->slots[slot];
    if (s.design == mappedDesign && s.pad == mappedPad && s.gain == gain) {
        return;
    }
    if (s.instance >= 0) {
        engine->instances[s.instance].binding.slotMask &= ~(1u << slot);
    }
    s.design = mappedDesign;
    s.pad = mappedPad;
    s.gain = gain;
    s.instance = -1;
    if (slot < 16 && mappedDesign < 0) {
        applySlotLevel(engine, slot);
    }
}

uint32_t engineTailSamples(const DrumEngine* engine) {
    uint32_t tail = engine->mainKit.tailCountdown;
    const uint32_t pending = static_cast<uint32_t>(engine->fadeRing.pending);
    if (pending > tail) {
        tail = pending;
    }
    for (int32_t j = 0; j < engine->instanceCount; ++j) {
        if (engine->instances[j].kit.tailCountdown > tail) {
            tail = engine->instances[j].kit.tailCountdown;
        }
    }
    if (engine->auditionActive != 0 && engine->auditionKit.kit.tailCountdown > tail) {
        tail = engine->auditionKit.kit.tailCountdown;
    }
    return tail;
}

void engineAllNotesOff(DrumEngine* engine) {
    kitReset(&engine->mainKit);
    if (engine->auditionActive != 0) {
        kitReset(&engine->auditionKit.kit);
    }
    for (int32_t j = 0; j < engine->instanceCount; ++j) {
        kitReset(&engine->instances[j].kit);
        engine->instances[j].binding.levelsStale = 1;
    }
    fadeRingClear(&engine->fadeRing);
}
