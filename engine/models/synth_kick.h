// SynthKick: the synthesized kick of pad 0 in designs without a sampled kick.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// A pad-0 voice that no earlier marker claims renders as a SynthKick.
struct SynthKickRegion {
    uint32_t phase;
    uint32_t phaseStep;
    uint32_t clickNoise;  // the click's own noise, seeded per design
    float sweep[2];       // pitch-sweep offsets in phase-step units
    float sweepDecay[2];
    float bodyEnv;
    float toneEnv;
    float harmonicEnv;
    float bodyDecay;
    float toneDecay;
    float harmonicDecay;
    float bodyMix;  // weight of bodyEnv against toneEnv
    float rampStep;
    float kickDrive;
    float makeup;            // 1 / saturate(kickDrive)
    float harmonicLevel[4];  // 2nd, 3rd, 5th and 7th harmonics
    float bias;
    float biasOut;  // saturate(bias * kickDrive)
    float clickLevel;
    float clickNoiseLevel;
    float clickEnv[3];
    float clickDecay[3];
    float clickLowpass[2];
    float clickCoef[2];
    float shapeLowpass;  // one-pole on the mix of model 4
    float shapeCoef;
    float altBodyDecay;      // body decay from switchPosition on
    int32_t model;           // the row's modelA
    int32_t holdLength;      // samples before bodyEnv decays
    int32_t switchPosition;  // -1 = never
};

// Takes pad 0 completely, with the unclamped velocity: its own pad-0 choke
// (kitChokeSynthKickPad), allocation with kitStartVoice, set-up and
// kitRaiseTail. kitTriggerPad has already run the kick duck (faction 4)
// and kitChokeToneOnKick (faction 12) and ends the hit after it. A design
// without a recipe, or whose recipe names a model outside the tables,
// leaves the kit unchanged.
void setupSynthKick(KitState* kit, float velocity);

// One sample of a SynthKick voice.
float renderSynthKick(const KitState* kit, Voice* voice);
