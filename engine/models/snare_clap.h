// SnareClap: the snare (pad 1) and clap (pad 4) of the snare-clap recipes.
// Five swept sines, one white noise split into bands by four one-pole
// low-passes, a state-variable filter on the middle band and up to six
// scheduled strikes that re-raise five envelopes; the recipe's model and
// variant choose the mix and the extras (sample-and-hold, a second "air"
// noise for the side signal, noise bursts with a gate, a small decimated
// comb, the clap's body resonator).
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

constexpr int32_t SnareClapKindSnare = 1;
constexpr int32_t SnareClapKindClap = 2;
constexpr int SnareClapStrikeMax = 6;
constexpr int SnareClapCombSize = 88;

struct SnareClapRegion {
    uint32_t phase[5];                           // oscillators o0..o4
    uint32_t phaseStep[5];                       // their steps before the pitch sweep
    int32_t kind;                                // 1 snare, 2 clap; non-zero marks the voice for this renderer
    int32_t model;                               // snare model 1..16 or clap model 1..13
    int32_t variant;                             // 0..11
    int32_t strikeCount;                         // scheduled strikes 1..6
    int32_t strikeIndex;                         // the next strike to fire
    int32_t strikePosition[SnareClapStrikeMax];  // strictly increasing, the first 0
    int32_t holdCountdown;
    int32_t holdPeriod;
    int32_t gateStart;  // position from which the gate decays; 0 = never
    int32_t burstNext;
    int32_t burstInterval;  // 0 = no bursts
    int32_t burstsLeft;
    int32_t combDelay;       // decimated samples 3..87
    int32_t combDecimation;  // 0 = no comb
    int32_t combCount;
    int32_t combWrite;  // 0..87
    float strikeLevel[SnareClapStrikeMax];

    // Envelope levels and their per-sample multipliers. Snare: A body,
    // B noise, C ring, E pitch sweep (D stays 0). Clap: A tone, B tail
    // noise, C extras, D clap noise, E pitch sweep.
    float envA;
    float decayA;
    float envB;
    float decayB;
    float envC;
    float decayC;
    float envD;
    float decayD;
    float envE;
    float decayE;

    float pitchSweep;  // relative pitch raise of all oscillators at envE = 1
    float gate;
    float gateDecay;
    float burstEnv;
    float burstDecay;
    float burstLevel;  // what the next burst adds
    float brightness;
    float snapDepth;
    float velocityCurve;
    float levelA;  // snare: noise; clap: tail noise
    float levelB;  // snare: body; clap: tone
    float levelC;  // snare: ring; clap: clap noise
    float preGain;
    float outputGain;
    float airLevel;  // 0 = no second noise draw
    float noiseLowpass[4];
    float noiseCoef[4];
    float airLowpass[2];
    float heldValue;
    float svfLow;
    float svfBand;
    float svfFreq;
    float svfDamp;
    float bodyLow;
    float bodyBand;
    float bodyFreq;
    float bodyDamp;
    float bodyMix;  // 0 = no body resonator
    float bodySmooth;
    float bodySmoothCoef;
    float followState;
    float followCoef;  // 0 = no follower of envB
    float combLine[SnareClapCombSize];
    float combSum;
    float combLowpass;
    float combFeedback;
    float combOut;
    float combAllpass;
    float combLevel;
};

struct SnareClapRow;

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Second in the chain, given the kit's design: non-zero when it took the
// voice, which ends the chain. It declines, changing nothing, a design
// outside 0..203 and whatever setupSnareClapRecipe declines.
int32_t setupSnareClap(KitState* kit, Voice* voice, int32_t design, float pitchFactor, float decayFactor, float v);

// The same set-up from a recipe row. It declines, changing nothing, every
// pad but 1 and 4, an empty row (snareModel 0) and a row whose model or
// variant byte for the pad lies outside its table.
int32_t setupSnareClapRecipe(KitState* kit, Voice* voice, const SnareClapRow& row, float pitchFactor, float decayFactor,
                             float v);

// The next count samples of a SnareClap voice and the side value it writes
// after each. The voice's own fields are held in locals over the slice, and
// any cut of a voice into slices gives the same samples and side values and
// leaves the same voice.
void renderSnareClapSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);
