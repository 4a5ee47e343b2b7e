#include "engine/data/kit_design_tables.h"
#include "engine/kit_state.h"

void kitSetMacro(KitState* kit, uint32_t index, float value) {
    if (!kitIsInitialised(kit) || index >= static_cast<uint32_t>(MacroCount) || value != value) {
        return;
    }
    value = clampf(value, 0.0f, 1.0f);
    if (value == kit->macros[index]) {
        return;
    }
    kit->macros[index] = value;
    // Only these three shape the bus. The set-ups read the macros when a pad is
    // hit; the stroke renderer (snap) and the snare/clap and faction snare
    // bursts (space) also read them as they play.
    if (index == MacroDrive || index == MacroSpace || index == MacroLevel) {
        kitUpdateDerived(kit);
    }
}

void kitSetPadLevel(KitState* kit, uint32_t pad, float level) {
    if (!kitIsInitialised(kit) || pad >= static_cast<uint32_t>(KitPadCount) || !(level >= 0.0f)) {
        return;
    }
    const float* gains = KitDesignPadGain[kit->design];
    float gain = gains[0] > 0.0f ? gains[pad] : 1.0f;
    kit->padLevelTarget[pad] = minf(level, 2.0f) * gain;
    if (kit->tailCountdown == 0) {
        kit->padLevelCurrent[pad] = kit->padLevelTarget[pad];
    }
}

void kitSetTempo(KitState* kit, float bpm) {
    if (!kitIsInitialised(kit) || kit->design < 0 || kit->design >= KitDesignCount) {
        return;
    }
    float tempo = bpm > 0.0f ? clampf(bpm, 40.0f, 240.0f) : 0.0f;
    if (tempo == kit->tempo) {
        return;
    }
    kit->tempo = tempo;
    kitUpdateEchoDelays(kit);
    // A longer echo must not be cut off; an idle kit stays idle.
    if (kit->tailCountdown != 0) {
        uint32_t tail = kitBusTail(kit);
        if (tail > kit->tailCountdown) {
            kit->tailCountdown = tail;
        }
    }
}

uint32_t kitBusTail(const KitState* kit) {
    if (!kitIsInitialised(kit)) {
        return 0;
    }
    float tail = 2.55f * kit->rate;
    if (kit->echoOn > 0.0f && kit->reverbReturn.target > 1e-4f) {
        float repeats = kit->echoFeedback > 0.5f ? 11.0f : (kit->echoFeedback > 0.39f ? 8.0f : 6.0f);
        float longest = maxf(kit->echoDelayTarget[0], kit->echoDelayTarget[1]);
        float echoTail = 0.1f * kit->rate + longest * static_cast<float>(kit->echoDecimation) * repeats;
        if (echoTail > tail) {
            tail = echoTail;
        }
    }
    return static_cast<uint32_t>(tail);
}
