// HiHat: closed and open hi-hats of pads 2 and 3 that Metal and SnareClap
// left: band-passed noise, six ring-modulated shaped sines, a click,
// re-strikes and a tail envelope, shaped by the design's HatRows entry and
// its faction's HatFactionRows row; faction 12 adds a tempo phaser.
#pragma once

#include <cstdint>

#include "engine/data/hat_tables.h"

struct KitState;
struct Voice;
struct KitDesignParamsRow;

constexpr int HatOscillatorCount = 6;

// Hi-hat voices are reached through renderLayeredVoice, which hands pads 2
// and 3 to renderHiHat. The renderer also keeps two more noise low-pass
// stages in the header words noiseLpHigh and noiseLpLow, and faction 12's
// tempo modulator in partialPhase[0] and partialInc[0].
struct HiHatRegion {
    float lowRateMix;  // 1 at low rates, where one noise low-pass stage is enough
    uint32_t hatPhase[HatOscillatorCount];
    uint32_t hatInc[HatOscillatorCount];
    float metalEnv;
    float noiseEnv;
    float clickEnv;
    float strikeTone;
    float hatStrikeEnv;
    float tailEnv;
    float metalDecay;
    float noiseDecay;
    float clickDecay;
    float hatStrikeDecay;
    float tailDecay;
    float noiseLp1;
    float noiseHp[2];
    float metalHp[2];
    float lowCoef;
    float bandCoef;
    float metalCoef;
    float noiseLevel;
    float metalLevel;
    float clickLevel;
    float tailStart;  // in samples
    float ringDepth;
    float noiseGain;
    float outGain;
    int32_t nextStrike;
    int32_t strikesLeft;
    int32_t strikeInterval;
    float phaserA;  // faction 12's two all-pass states
    float phaserB;
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Always takes pads 2 and 3 when reached; the chain ends after it.
void setupHiHat(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const HatRow* hat, float pitchFactor,
                float decayFactor, float v);

// One sample of a hi-hat voice (called by renderLayeredVoice).
float renderHiHat(const KitState* kit, Voice* voice);
