// The per-model mixes of the SnareClap renderer: what each snare or clap
// model makes of the noise bands and the five oscillators of one sample.
#pragma once

#include "engine/models/snare_clap.h"

// The signals of one sample that the mixes read.
struct SnareClapSignals {
    float mid;   // L1 - L2 of the noise low-passes
    float wide;  // L0 - L3
    float high;  // L0 - L1
    float air;   // the second noise's band; 0 without it
    float held;  // the held, crushed noise; 0 without the hold
    float band;  // band output of the middle-band filter
    float osc[5];
};

// The snare's body, noise and ring mixed by its model; runs the follower
// of envB where the model has one.
float snareClapSnareMix(const float* sineTable, SnareClapRegion* sc, const SnareClapSignals& in);

// The clap's noise, tail and tone mixed by its model; runs the body
// resonator where the model has one.
float snareClapClapMix(SnareClapRegion* sc, const SnareClapSignals& in);

// x with the colouring of the voice's variant added (variants 0, 2 and 3
// leave it as it is).
float snareClapVariantExtra(const SnareClapRegion* sc, const SnareClapSignals& in, float x);
