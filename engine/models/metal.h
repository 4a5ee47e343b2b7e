// Metal: the closed and open hi-hats (pads 2, 3), the shaker (pad 11) and
// the cymbal (pad 12) of the designs with a metal recipe. One engine plays
// all four: six inharmonic sine partials, noise split into a low and a high
// band, four decaying envelopes and a rising one, an output gate that
// closes after the main decay, and random re-strikes of envelope 3. The
// hats add two resonant band-passes, a noise shaper and, on the open hat, a
// three-tap feedback delay.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct MetalRow;

constexpr int MetalPartialCount = 6;
constexpr int MetalDelaySize = 256;  // a power of two: indices wrap by mask

// Every word of a metal voice but its delay line: the slice renderer holds
// these in locals while it runs.
struct MetalScalars {
    uint32_t phase[MetalPartialCount];  // random at the start
    uint32_t phaseStep[MetalPartialCount];
    uint32_t lfoPhase;  // random at the start
    uint32_t lfoStep;
    float partialWeight[MetalPartialCount];  // fades partials out near the rate's half
    float env[4];                            // all start at 1
    float rise;                              // rises from 0 towards 1
    float envDecay[4];
    float riseCoef;
    float noiseLowpass[2];  // second stage, first stage
    float bandLow;
    float bandHigh;
    float toneLowpass;  // hat partial low-pass
    float noiseCoef;
    float bandCoef;
    float toneCoef;
    float rateGain;   // keeps the noise level alike across rates
    float rateBlend;  // 1 at low rates, where one noise low-pass stage is enough
    float noiseLevel;
    float toneLevel;
    float extraLevel;
    float outputGain;
    float restrikeJitter;
    float holdSmooth;
    float heldValue;
    float restrikeLevel;
    float shapeA;  // the meaning of the three shapes depends on the pad
    float shapeB;
    float shapeC;
    float gate;  // starts at 1, falls from gateStart
    float gateDecay;
    int32_t model;    // hat 1..8, shaker 9..16, cymbal 17..24; non-zero marks a Metal voice
    int32_t variant;  // 0..7, colours the hats
    int32_t restrikeNext;
    int32_t restrikeInterval;  // mean spacing in samples
    int32_t restrikesLeft;
    int32_t secondStrike;  // position of the shaker's second strike, 0 = none
    int32_t gateStart;
    int32_t holdCountdown;
    int32_t holdPeriod;  // sample-and-hold of the noise, 0 = none
    float svf1G;
    float svf1K;
    float svf1H;
    float svf1State[2];
    float svf2G;
    float svf2K;
    float svf2H;
    float svf2State[2];
    float hatCoef;
    float hatLowpass[2];  // first stage, second stage
    float hatEnv;         // the hat's short envelope, starts at 1
    float hatEnvDecay;
    float hatDry;
    float hatNoise;
    float hatTilt;
    float holdLowpass;  // held noise low-pass of hat model 6
    float delayMix;
    uint32_t delayWrite;  // 0..255
    int32_t delayTap[3];
};

struct MetalRegion : MetalScalars {
    float delayLine[MetalDelaySize];
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// First in the chain: takes pads 2, 3, 11 and 12 of a design whose metal
// recipe is filled and returns non-zero, which ends the chain. Any other pad,
// an empty recipe or a recipe whose model byte for the pad lies outside its
// table is declined with 0 and the voice left untouched.
int32_t setupMetal(KitState* kit, Voice* voice, float pitchFactor, float decayFactor, float v);

// The model a metal recipe plays on a pad: 0 when the pad declines (it is no
// metal pad, the recipe is empty, or the pad's model byte lies outside its
// table).
int32_t metalModelForPad(const MetalRow* row, uint32_t pad);

// The next count samples of a Metal voice, and the side value (the voice's,
// which Metal leaves as it is) beside each.
void renderMetalSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);
