// TunedTom: pitched toms on pads 13, 5, 14 and 6 (toms 0..3) of the designs
// below 168. A fundamental at the recipe's note, four inharmonic partials
// from one of 17 tom models with a short downward sweep, a beater transient
// of band-limited noise and two oscillators, optional re-strikes, one of
// eight style colourings and, for models 16 and 17, two shell resonators.
//
// Besides its region the voice uses the common oscillator block
// (partialPhase[0..3] and extraPhase[0] are the fundamental, partials 1..3
// and partial 4; sweepDepth[0..3] the sweep of the first four),
// envelopeLevel / envelopeCoef[0..3] (env0 fundamental, env1 partials 1 and
// 2, env2 partials 3 and 4, env3 the pitch sweep) and noiseState.
#pragma once

#include <cstdint>

struct KitState;
struct TomRow;
struct Voice;

struct TunedTomRegion {
    uint8_t model;    // TomModels row 1..17; non-zero marks a TunedTom voice
    uint8_t variant;  // TomVariants row 0..15
    uint8_t style;    // colouring 0..7 of the design
    float lfoDepth;   // vibrato depth of model 12
    float shellWeight1;
    float snapWeight;
    float beaterLevel;
    float beaterEnv;  // strike envelope, raised by re-strikes
    float beaterEnvCoef;
    float noiseLowCoef;
    float noiseHighCoef;
    float noiseHigh;
    float noiseLow;
    float shellWeight2;
    float fundamentalLevel;
    float styleAmount;  // 0..1
    float styleCoef;
    float styleState;
    float crushHeld;
    float gate;  // starts 1
    float gateCoef;
    float metalWeight;
    float modDepth;
    float clickLevel;  // 0 unless the model-7 click is used
    float clickEnv;
    float clickCoef;
    float clickState[3];
    float clickFilterCoef[3];
    uint32_t beaterPhase1;
    uint32_t beaterIncrement1;
    uint32_t beaterPhase2;
    uint32_t beaterIncrement2;
    uint32_t lfoPhase;
    uint32_t lfoIncrement;
    int32_t restrikesLeft;
    int32_t restrikeAt;  // position of the next re-strike
    int32_t restrikeInterval;
    int32_t crushHold;  // samples per held value, at least 1
    int32_t crushLeft;
    int32_t gateHold;     // position from which the gate closes
    float resonatorA[2];  // real and imaginary state (models 16, 17)
    float resonatorB[2];
    float resonatorACoef[2];  // r cos w, r sin w
    float resonatorBCoef[2];
    float resonatorAWeight;
    float resonatorBWeight;
    float riseCoef;
    float rise;  // rises from 0 towards 1 (models 16, 17)
};

// Set-up of a hit on a tom pad of a design below 168, called by
// kitTriggerPad with the unclamped velocity (> 0). It declines (returns 0)
// when the pad is no tom pad, when the design's tom row plays no model on
// that tom, or when the row's model, variant or style byte lies outside its
// table; the trigger then goes on. Otherwise it chokes the same tom
// (kitChokeTunedTom), takes its voice with kitStartVoice, fills it, raises
// the tail with kitRaiseTail and returns 1.
int32_t setupTunedTom(KitState* kit, uint32_t pad, float velocity);

// The same set-up with the recipe row passed in instead of read from TomRows:
// the row's bytes are checked the same way before anything is touched.
int32_t setupTunedTomWithRow(KitState* kit, uint32_t pad, float velocity, const TomRow* row);

// The next count samples of a TunedTom voice, each scaled by its attack ramp
// and chokeGain, and the side value (the voice's, which a tom leaves as it
// is) beside each. The model's code is chosen once per slice; the voice's
// state is held in locals over the slice, and any cut of a voice into
// slices gives the same samples and leaves the same voice.
void renderTunedTomSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);
