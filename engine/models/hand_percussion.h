// HandPercussion: resonator drums on pads 13, 5, 14, 6, 9 and 15 of the
// special designs 168..203. Each pad's recipe picks one of 48 models (in 16
// kinds that decide the mix) and one of 23 articulations. Four damped
// resonators rung by strikes and noise, a body oscillator with a short
// downward sweep, two further oscillators and three noise one-poles make
// the sound; by kind a plucked line, a sample-and-hold stage, saturation or
// phase modulation colour it; a closing gate, an output low-pass blend and
// a saturator finish it.
//
// Besides its region the voice uses the common oscillator block
// (partialPhase / partialInc [0..2]: body, second and third oscillator;
// sweepDepth[0]: the body's sweep), envelopeLevel / envelopeCoef [0], [1]
// and [3], and noiseState.
#pragma once

#include <cstdint>

struct HandPercEntry;
struct KitState;
struct Voice;

constexpr int32_t HandPercussionVariant = 89;
constexpr int HandPercStringSize = 96;

// The region's words but its plucked line, which a renderer holds in locals
// over a slice.
struct HandPercScalars {
    uint8_t model;
    uint8_t articulation;
    uint8_t kind;
    uint8_t hitsLeft;     // further strikes still to come
    int32_t nextHit;      // position of the next strike; HandPercNever = none
    int32_t hitInterval;  // samples between strikes
    int32_t muteAt;       // position from which the gate closes; HandPercNever = never
    int32_t holdLength;   // HandPercCrushedKind: samples per held value
    int32_t holdLeft;
    float modeGain[4];  // input gain of each resonator
    float snapValue;
    float percentValue;
    float velocityValue;
    float hitGain;  // height of the next strike
    float hitGainStep;
    float noiseHigh;
    float noiseLow;
    float hiss;
    float hitEnv;  // strike envelope, starts 0
    float hitEnvCoef;
    float noiseAmount;
    float sweepEnv;  // body sweep envelope, starts 0
    float sweepCoef;
    float metalMix;  // kind-4 weight
    float bodyAmount;
    float sweepAmount;
    float upperWeight;  // weight of resonators 2 and 3
    float swell;        // rise towards 1 (kinds 3, 4)
    float swellCoef;
    float outputState;
    float outputCoef;
    float heldValue;  // HandPercCrushedKind
    float quantLevels;
    float gate;  // starts 1
    float gateCoef;
    float bandFollower;  // kind 4
    float noiseHighCoef;
    float noiseLowCoef;
    float hissCoef;
    float modeState[4][2];  // re, im
    float modeCoef[4][2];   // r cos w, r sin w
    int32_t stringWrite;
    int32_t stringDelay;  // 3..92
    int32_t stringCount;
    int32_t stringDecimation;
    float stringFraction;
    float stringLoopGain;
    float stringAllpassCoef;
    float stringInput;
    float stringLast;
    float stringPrev;
    float stringAllpass;
    float stringSmooth;
};

// A HandPercussion voice is marked by designVariant = HandPercussionVariant
// in the common header, not by a field of this region.
struct HandPercussionRegion : HandPercScalars {
    float stringLine[HandPercStringSize];  // HandPercPluckedKind
};

constexpr int32_t HandPercNever = (1 << 30) - 1;

// Slot 0..5 of a hand-percussion pad (13, 5, 14, 6, 9, 15), -1 otherwise.
int32_t handPercussionSlot(uint32_t pad);

// Set-up of a hit on a hand-percussion pad of a special design, called by
// kitTriggerPad with the unclamped velocity (> 0). It chokes its own pad's
// HandPercussion voices, takes its voice with kitStartVoice, sets
// designVariant = HandPercussionVariant, fills the voice, raises the tail
// with kitRaiseTail and returns 1. It returns 0 without touching the kit
// for a design outside 168..203 or a pad that is not one of the six.
int32_t setupHandPercussion(KitState* kit, uint32_t pad, float velocity);

// The same set-up with the recipe entry passed in instead of read from
// HandPercRows. An entry whose model or articulation lies outside its
// table is refused (0) before anything is touched.
int32_t setupHandPercussionWithEntry(KitState* kit, uint32_t pad, float velocity, const HandPercEntry* entry);

// The voice's next count samples, each gated, saturated and scaled by
// chokeGain; the model writes no side signal, so side[k] is the voice's.
void renderHandPercussionSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);
