// FactionSnare: the faction snare and clap of pads 1 and 4 at the end of the
// layered chain.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

// snareOn = 1 marks a FactionSnare voice for the render dispatch.
struct FactionSnareRegion {
    uint32_t phase[3];  // fundamental, upper partial, ring partial
    uint32_t phaseStep[3];
    int32_t snareOn;
    int32_t isClap;          // pad 4
    int32_t strikeInterval;  // clap re-strikes
    int32_t strikesLeft;
    int32_t strikeNext;
    int32_t burstStart;  // position from which the closing gate falls; 0 = no bursts
    int32_t burstInterval;
    int32_t burstNext;
    int32_t burstsLeft;
    float env[4];  // tone, noise, ring and clap envelopes
    float burstEnv;
    float tailGate;
    float sweepEnv;
    float sweepDepth;
    float envDecay[4];
    float burstDecay;
    float tailGateDecay;
    float sweepDecay;
    float burstLevel;
    float noiseLowpass[4];
    float noiseCoef[4];
    float toneLevel;
    float noiseLevel;
    float ringLevel;
    float preGain;
    float clapLevel;
    float outputGain;
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; kitTriggerPad raises the tail after
// the chain. This one takes no velocity argument: it reads the header's
// velocity (clamped to 0..1), snapAmount and metalAmount.
// Last in the layered chain: turns the voice of pad 1 or 4 into a
// FactionSnare where its faction enables one (replacing its send, attack
// and length), else changes nothing.
void setupFactionSnare(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float decayFactor);

// One sample of a FactionSnare voice.
float renderFactionSnare(const KitState* kit, Voice* voice);
