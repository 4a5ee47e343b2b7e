// Modal percussion: struck resonant bodies on pads 7, 9, 10 and 15. Five
// damped modes (rotating phasors) are rung by a train of strike impulses,
// with band-passed noise, a click and, for some models, an extra oscillator
// (models 6, 7, 14), an oscillator pair (13), an FM pair (15), a second
// impulse (5) or a plucked delay-line body (8, 9).
//
// Besides its region the voice uses the common header: attackLength and
// attackInverse hold the 6 ms fade at the end of the voice, and
// envelopeLevel[0] and [1] a peak follower of the strikes that only the
// allocator's loudness measure reads. A new hit never chokes an older
// Modal voice.
#pragma once

#include <cstdint>

#include "engine/data/modal_tables.h"

struct KitState;
struct Voice;

constexpr int32_t ModalDelayLineSize = 112;

// Every word of a modal voice but its delay line: the slice renderer holds
// these in locals while it runs.
struct ModalScalars {
    int32_t model;            // ModalModels row 1..16; non-zero marks a Modal voice
    int32_t pattern;          // strike pattern 0..6
    int32_t pulsesLeft;       // strikes still to come, the next one included
    int32_t pulseInterval;    // base gap in samples before the next strike
    int32_t nextPulse;        // position of the next strike
    int32_t decimation;       // samples per delay-line step (models 8, 9)
    int32_t decimationCount;  // samples since the last delay-line step
    int32_t writeIndex;       // delay-line write position 0..111
    int32_t delaySteps;       // whole part of the delay in steps, 3..109
    uint32_t modalNoise;      // the voice's own xorshift state
    uint32_t auxPhase[2];
    uint32_t auxIncrement[2];  // of f and of (0.3 A + 1.32) f
    float modeRe[5];
    float modeIm[5];
    float modeCos[5];  // r cos w
    float modeSin[5];  // r sin w
    float modeGain[5];
    float burstEnv;  // noise fed into the waveguide
    float burstCoef;
    float toneState;
    float toneCoef;
    float noiseEnv;
    float noiseEnvCoef;
    float noiseLevel;
    float bandLow;
    float bandHigh;
    float bandLowCoef;
    float bandHighCoef;
    float transientEnv;  // the click's noise part
    float transientCoef;
    float pulseGain;      // height of the next strike
    float pulseGainStep;  // its factor per strike
    float secondImpulseAt;
    float bendEnv;  // pitch bend and FM depth
    float bendCoef;
    float bendDepth;
    float auxEnv;
    float auxCoef;
    float harmonicFade;  // level of model 13's third harmonics
    float outputGain;
    float clickWeight;
    float peakCoef;
    float amountA;
    float delayFraction;
    float decimationInverse;
    float delayInput;  // excitation gathered since the last delay-line step
    float delayCurrent;
    float delayPrevious;
    float allpassState[2];
    float loopGain;
    float allpassCoef;
    float loopBlend;
};

struct ModalRegion : ModalScalars {
    float delayLine[ModalDelayLineSize];
};

// Models 11 and 16 alternate the polarity of their strikes and jitter their
// heights and gaps strongly.
constexpr bool isModalRattleModel(int32_t model) {
    return model == ModalRattleModel || model == ModalRollModel;
}

// Whether a recipe names a model and a pattern that exist (model 1..16,
// pattern 0..6); setupModal declines every other entry.
bool modalEntryIsPlayable(const ModalEntry* entry);

// Tried by kitTriggerPad for every pad that the sampled and tom models
// left, with the unclamped velocity. Takes pads 7, 9, 10 and 15 of a design
// whose recipe names a model: allocates and sets up its own voice (it
// chokes nothing) and raises the kit's tail, then returns 1. Returns 0,
// touching nothing, for other pads, a non-positive velocity, a kit without
// a design, or a recipe whose model is 0 or whose model or pattern byte
// lies outside its table.
int32_t setupModal(KitState* kit, uint32_t pad, float velocity);

// The next count samples of a Modal voice, each scaled by the end fade,
// outputGain and chokeGain, and the side value (the voice's, which Modal
// leaves as it is) beside each.
void renderModalSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);
