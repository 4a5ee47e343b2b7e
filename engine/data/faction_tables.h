// Kit bus settings of each of the 20 factions: echo, reverb and stereo
// width. Indexed by faction 0..19.
#pragma once

constexpr int FactionCount = 20;

struct FactionEchoRow {
    float beatsL;    // left echo delay in beats
    float beatsR;    // right echo delay in beats
    float amount;    // echo level; 0 switches the echo off
    float feedback;
    float tone;      // one-pole coefficient of the echo tone filter
};

extern const FactionEchoRow FactionEcho[FactionCount];
extern const float FactionReverbTimes[FactionCount][4];  // seconds, one per reverb line
extern const float FactionReverbReturn[FactionCount];
extern const float FactionReverbFeedback[FactionCount];
extern const float FactionReverbDamping[FactionCount];  // scales the damping corner
extern const float FactionReverbReturnTrim[FactionCount];

// Scales every generic voice's pan.
extern const float FactionStereoWidth[FactionCount];
