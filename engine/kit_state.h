// One complete, independently playable drum kit and the operations that
// set it up and control it. Every operation takes the kit by pointer and
// ignores a null kit, a kit that was never initialised and bad arguments.
#pragma once

#include <cstdint>

#include "engine/data/macro_defaults.h"
#include "engine/dsp.h"
#include "engine/voice.h"

constexpr int KitPadCount = 16;
constexpr int ReverbLineCount = 4;
constexpr int ReverbLineSize = 16384;  // a power of two: indices wrap by mask
constexpr int EchoRingSize = 8192;     // a power of two: indices wrap by mask
constexpr float EchoDelayMax = 8189.0f;
constexpr float MinSampleRate = 8000.0f;
constexpr float MaxSampleRate = 192000.0f;
constexpr float FallbackSampleRate = 48000.0f;

// The kit's side-chain duck, started by faction-4 kicks.
struct DuckEnvelope {
    float value;       // current duck amount; the duck gain is 1 - value
    float depth;       // target of the attack
    float attackCoef;  // approach coefficient during the attack
    float release;     // per-sample multiplier after the attack
    int32_t attackLeft;
};

// A value that glides to its target while the kit sounds.
struct SmoothedValue {
    float current;
    float target;
};

struct KitState {
    float rate;  // Hz, 8000..192000; 0 in a kit never initialised
    float invRate;
    float phasePerHz;     // 2^32 / rate
    float smoothingCoef;  // one-pole at 44 Hz: pad levels and the four bus pairs
    float dcPole;         // pole of the DC blocker
    DuckEnvelope duck;
    int32_t design;   // 0..203; -1 until the first selection
    int32_t faction;  // 0..19
    uint32_t noiseState;
    float macros[MacroCount];
    float sineTable[SineTableSize];
    SineSegment sineSegments[SineSegmentCount];  // the table as sineLookup reads it
    float padLevelCurrent[KitPadCount];
    float padLevelTarget[KitPadCount];  // level 0..2 times the design's pad gain
    float outputTrim;
    SmoothedValue driveGain;
    SmoothedValue outputLevel;
    SmoothedValue reverbReturn;  // level of the wet return (reverb and echo)
    SmoothedValue reverbFeedback;
    float reverbDamping;
    float dcState[4];  // previous output left/right, previous input left/right
    float wetHighpassState[2];
    float wetHighpassCoef;
    int32_t reverbWriteIndex;                // 0..16383
    int32_t reverbFill;                      // samples written since the last clear, at most 16384
    uint32_t tailCountdown;                  // samples until the kit is silent; 0 = idle
    uint32_t reverbLength[ReverbLineCount];  // always odd
    float reverbDampState[ReverbLineCount];
    float diffusionState[2];  // faction-3 all-pass memories
    float echoRing[2][EchoRingSize];
    float echoDelayTarget[2];  // decimated samples, 1..8189
    float echoDelay[2];        // gliding towards the targets
    float echoAccum[2];
    float echoToneState[2];
    float echoOut[2];
    float echoOn;  // the faction's echo amount; 0 switches the echo off
    float echoLevel;
    float echoFeedback;
    float echoTone;
    float echoDecimationInv;
    float tempo;             // BPM 40..240, or 0 while the host gives none
    int32_t echoDecimation;  // the echo runs once every this many samples
    int32_t echoDecimationCount;
    int32_t echoFill;  // decimated samples written since the last clear, at most 8192
    int32_t echoWriteIndex;
    Voice voices[VoiceCount];
    float reverbLines[ReverbLineCount][ReverbLineSize];
};

// True for a kit that kitInit has set up (a zero-filled record has rate 0).
inline bool kitIsInitialised(const KitState* kit) {
    return kit != nullptr && kit->rate >= MinSampleRate;
}

// The one-pole coefficient of a corner and the per-sample decay multiplier
// of a time at the kit's rate, the forms the model set-ups use.
inline float onePoleOf(const KitState* kit, float hz) {
    return onePoleCoefficient(hz, kit->invRate);
}

inline float decayOf(const KitState* kit, float seconds) {
    return decayPerSample(seconds, kit->rate);
}

// Sets the current values of the four bus pairs (drive, output level,
// reverb return and feedback) to their targets.
inline void kitSnapBusPairs(KitState* kit) {
    kit->driveGain.current = kit->driveGain.target;
    kit->outputLevel.current = kit->outputLevel.target;
    kit->reverbReturn.current = kit->reverbReturn.target;
    kit->reverbFeedback.current = kit->reverbFeedback.target;
}

// Initialises the whole record at a rate (48000 when outside 8000..192000)
// and selects the design (design 0 when above 203).
void kitInit(KitState* kit, uint32_t design, float rate);
// Switches to another design, silencing the kit; ignored for a design above
// 203 or equal to the current one.
void kitSelectDesign(KitState* kit, uint32_t design);
// Recomputes the bus targets from the macros, the design and the faction.
void kitUpdateDerived(KitState* kit);
// Sets macro 0..7 (clamped to 0..1); drive, space and level update the bus.
void kitSetMacro(KitState* kit, uint32_t index, float value);
// Sets a pad's level target (level clamped to 2, times the design's pad gain).
void kitSetPadLevel(KitState* kit, uint32_t pad, float level);
// Sets the tempo (clamped to 40..240; 0 or less means none) and the echo delays.
void kitSetTempo(KitState* kit, float bpm);
// The tempo the kit plays at: the host's, or the design's own while the
// host gives none. For a kit with a design selected.
float kitTempo(const KitState* kit);
// Samples the kit bus needs to ring out.
uint32_t kitBusTail(const KitState* kit);
// Silences the kit, keeping design, macros, levels and tempo.
void kitReset(KitState* kit);
uint32_t kitStateSize();

// Ends every voice and clears the bus memories and counters; the delay lines
// themselves are left, their fill counters keep old contents unread.
void kitSilence(KitState* kit);
// Recomputes the echo delay targets from the tempo (or the design's own);
// an empty echo takes them at once.
void kitUpdateEchoDelays(KitState* kit);
