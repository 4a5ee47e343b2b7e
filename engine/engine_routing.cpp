// Note routing: a slot that keeps the program's own pad plays on the main
// kit, a mapped slot on a kit instance of its design (reused, taken or
// stolen), and hi-hat slots choke the hi-hats of their bank across kits.
// Auditions play on a kit of their own.
#include "engine/engine.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"

namespace {

constexpr int32_t NoInstance = -1;

// Slots 2, 3, 18 and 19: the closed and open hi-hat of either bank.
bool isHiHatSlot(int32_t slot) {
    return slot >= 0 && (slot & 14) == 2;
}

// Renders a kit that is about to be re-used a few milliseconds ahead and
// lays it into the fade ring on a ramp from its gain down to gain / frames,
// so that it dies away instead of stopping dead.
void fadeOutKit(DrumEngine* engine, KitInstance* instance) {
    const int32_t frames = static_cast<int32_t>(minf(0.005f * engine->mainKit.rate, 512.0f));
    if (frames < 1) {
        return;
    }
    float* left = engine->scratch[0];
    float* right = engine->scratch[1];
    renderKitSliced(&instance->kit, left, right, frames);
    fadeRingWrite(&engine->fadeRing, left, right, frames, instance->binding.gain);
}

// The hi-hat pads a fitting instance may still give a hi-hat slot: free,
// this slot's own, or the other hi-hat of a hi-hat pair.
bool hiHatPadsFree(const InstanceBinding& binding, int32_t slot) {
    for (int32_t pad = 2; pad <= 3; ++pad) {
        const int32_t bound = binding.padToSlot[pad];
        if (bound != -1 && bound != slot && !(isHiHatSlot(bound) && isHiHatSlot(slot))) {
            return false;
        }
    }
    return true;
}

bool instanceFits(const KitInstance& instance, const PadSlot& s, int32_t slot) {
    const InstanceBinding& binding = instance.binding;
    if (instance.kit.design != s.design || binding.gain != s.gain || binding.bank != (slot >> 4)) {
        return false;
    }
    if ((s.pad == 2 || s.pad == 3) && !hiHatPadsFree(binding, slot)) {
        return false;
    }
    const int32_t bound = binding.padToSlot[s.pad];
    if (bound == -1 || bound == slot) {
        return true;
    }
    // A pad left behind by a remapped slot is free again once the old sound
    // has died away.
    return !kitIsSounding(&instance.kit) && (binding.slotMask & (1u << bound)) == 0;
}

// Finds an instance for a mapped slot: the first that fits as it is, else
// an unbound idle one, else a new one, else the unbound one played longest
// ago, faded out. Returns NoInstance when every instance is bound.
int32_t chooseInstance(DrumEngine* engine, int32_t slot) {
    const PadSlot& s = engine->slots[slot];
    int32_t firstIdle = NoInstance;
    int32_t oldest = NoInstance;
    uint32_t oldestAge = 0;
    for (int32_t j = 0; j < engine->instanceCount; ++j) {
        const KitInstance& instance = engine->instances[j];
        if (instanceFits(instance, s, slot)) {
            return j;
        }
        if (instance.binding.slotMask != 0) {
            continue;
        }
        if (firstIdle == NoInstance && !kitIsSounding(&instance.kit)) {
            firstIdle = j;
        }
        // Unsigned: the difference stays right across a wrap of the counter.
        // Equal ages keep the lower index.
        const uint32_t age = engine->ageCounter - instance.binding.ageStamp;
        if (oldest == NoInstance || age > oldestAge) {
            oldest = j;
            oldestAge = age;
        }
    }

    int32_t taken = NoInstance;
    if (firstIdle != NoInstance) {
        taken = firstIdle;
    } else if (engine->instanceCount < EngineInstanceCount) {
        taken = engine->instanceCount;
        engine->instanceCount += 1;
    } else if (oldest != NoInstance) {
        fadeOutKit(engine, &engine->instances[oldest]);
        taken = oldest;
    } else {
        return NoInstance;
    }
    instanceTake(&engine->instances[taken], &engine->mainKit, static_cast<uint32_t>(s.design), s.gain, slot >> 4);
    return taken;
}

void bindSlot(DrumEngine* engine, int32_t slot, int32_t index) {
    PadSlot& s = engine->slots[slot];
    KitInstance& instance = engine->instances[index];
    instance.binding.slotMask |= 1u << slot;
    const int32_t previous = instance.binding.padToSlot[s.pad];
    instance.binding.padToSlot[s.pad] = slot;
    if (s.levelFactor >= 0.0f) {
        kitSetPadLevel(&instance.kit, static_cast<uint32_t>(s.pad), s.levelFactor);
    }
    // A newly bound pad starts at its level at once, even on a sounding kit.
    if (previous == -1) {
        instance.kit.padLevelCurrent[s.pad] = instance.kit.padLevelTarget[s.pad];
    }
    s.instance = index;
}

void chokeHiHatsOf(KitInstance* instance) {
    KitState* kit = &instance->kit;
    const int32_t cut = static_cast<int32_t>(0.014f * kit->rate);
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = &kit->voices[i];
        if (voice->active != 0 && static_cast<uint32_t>(voice->pad) < static_cast<uint32_t>(KitPadCount) &&
            isHiHatSlot(instance->binding.padToSlot[voice->pad])) {
            kitChokeVoice(kit, voice, 0.007f, cut);
        }
    }
}

// A hi-hat slot closes the hi-hats sounding on the kits of its bank, the
// main kit counting for bank A when the note itself goes to an instance.
// Nothing is choked across kits while no instance is in use.
void chokeHiHatsAcrossKits(DrumEngine* engine, int32_t slot, const KitState* target) {
    if (!isHiHatSlot(slot) || engine->instanceCount <= 0) {
        return;
    }
    if (slot < 16 && target != &engine->mainKit && kitIsSounding(&engine->mainKit)) {
        kitChokeHiHats(&engine->mainKit);
    }
    for (int32_t k = 0; k < engine->instanceCount; ++k) {
        KitInstance* instance = &engine->instances[k];
        if (instance->binding.bank == (slot >> 4) && kitIsSounding(&instance->kit)) {
            chokeHiHatsOf(instance);
        }
    }
}

}  // namespace

void engineNoteOn(DrumEngine* engine, uint32_t slot, float velocity) {
    if (slot >= static_cast<uint32_t>(EngineSlotCount) || !isPlayableVelocity(velocity)) {
        return;
    }
    const int32_t n = static_cast<int32_t>(slot);
    PadSlot& s = engine->slots[n];
    if (n >= 16 && s.design < 0) {
        return;
    }

    KitState* target = &engine->mainKit;
    uint32_t pad = slot;
    if (s.design >= 0) {
        int32_t index = s.instance;
        if (index < 0) {
            index = chooseInstance(engine, n);
            if (index == NoInstance) {
                return;
            }
            bindSlot(engine, n, index);
        }
        KitInstance& instance = engine->instances[index];
        engine->ageCounter += 1;
        instance.binding.ageStamp = engine->ageCounter;
        target = &instance.kit;
        pad = static_cast<uint32_t>(s.pad);
    }

    chokeHiHatsAcrossKits(engine, n, target);
    kitTriggerPad(target, pad, velocity);
}

void engineAudition(DrumEngine* engine, uint32_t design, uint32_t pad, float gain, float velocity) {
    if (!(gain >= 0.0f) || design >= static_cast<uint32_t>(KitDesignCount) ||
        pad >= static_cast<uint32_t>(KitPadCount) || !isPlayableVelocity(velocity)) {
        return;
    }
    KitInstance* audition = &engine->auditionKit;
    if (engine->auditionActive != 0 && kitIsSounding(&audition->kit)) {
        fadeOutKit(engine, audition);
    }
    instanceTake(audition, &engine->mainKit, design, minf(gain, EngineMaxSlotGain), 0);
    engine->auditionActive = 1;
    kitTriggerPad(&audition->kit, pad, velocity);
}
