// A hit on a pad: kitTriggerPad chooses the sound model, applies the chokes
// the hit causes, takes a voice, writes its common header and runs the
// model set-ups, then extends the kit's tail countdown.
//
// The models are tried in a fixed order; the first that accepts the pad
// takes the hit:
//   1. pads 0 and 8: setupSampledKick (declines without a sampled-kick row);
//   2. designs 168..203: stroke pads go to setupSampledStroke (pads 2 and 3
//      after the hi-hat choke), hand pads to setupHandPercussion, and the
//      hit ends; pads 0 and 8 go on with step 4;
//   3. designs below 168, tom pads 13, 5, 14, 6: setupTunedTom;
//   4. setupModal;
//   5. pad 0: the kick duck (faction 4), kitChokeToneOnKick (faction 12),
//      then setupSynthKick takes the hit;
//   6. pads 9 and 15: setupTonalA;
//   7. the generic path: hi-hat choke (pads 2, 3) or the faction-12 pad-8
//      choke, kitAllocVoice, the header, then the chain on that voice:
//      setupMetal, setupSnareClap, setupHiHat (pads 2, 3), setupTonalB,
//      setupFactionVoice, the layered core (setupLowModes for LowKickKind,
//      else setupTonePartials and setupEnvelopeAndStrikes),
//      setupPluckedString (faction 13, not LowKickKind), setupArticulation,
//      setupBodyLayer, setupFactionSnare; and finally the tail.
// The set-ups of steps 1 to 6 receive the velocity as it came (finite,
// above 0); the kick duck and the chain receive it clamped to 0..1. A
// set-up that takes the pad itself (steps 1 to 6) allocates its own voice
// with kitStartVoice and raises the tail with kitRaiseTail.
#pragma once

#include <cstdint>

#include "engine/data/kit_design_tables.h"
#include "engine/kit_state.h"

// Starts the pad's sound. Ignored for a kit never initialised or without a
// design, a pad above 15 and a velocity that is not a finite value above 0;
// a velocity above 1 is kept as it is for the self-allocating set-ups and
// clamped to 1 for the rest.
void kitTriggerPad(KitState* kit, uint32_t pad, float velocity);

// Finite and above 0: NaN and infinity fail one of the comparisons.
inline bool isPlayableVelocity(float velocity) {
    return velocity > 0.0f && velocity <= 3.4028235e38f;
}

// The voice a new hit uses: the first inactive one, else the quietest
// (chokeGain * max of the first two envelope levels * (gainL + gainR)),
// strictly below 100 and the earlier one on a tie; voice 0 when none is.
Voice* kitAllocVoice(KitState* kit);

// Takes a voice by the kitAllocVoice rule, zero-fills it and writes the
// header every model starts from: active, pad, the kit's faction,
// chokeGain = chokeMultiplier = 1, envelopeLevel[0] = envelopeLevel[1] = 1.
Voice* kitStartVoice(KitState* kit, uint32_t pad);

// tailCountdown = max(tailCountdown, length + tail) in 32-bit unsigned sums.
void kitRaiseTail(KitState* kit, int32_t length, uint32_t tail);

// A choke of one active voice: its chokeMultiplier becomes the decay
// coefficient of the time, and its length is cut to position + cut when
// that is shorter (a choke never lengthens a voice).
void kitChokeVoice(const KitState* kit, Voice* voice, float seconds, int32_t cut);
// Chokes every active voice of the pad.
void kitChokePad(KitState* kit, uint32_t pad, float seconds, int32_t cut);
// Pads 2 and 3 choke each other and themselves: 7 ms, cut at 14 ms.
void kitChokeHiHats(KitState* kit);
// The same-tom choke of a TunedTom hit on tom 0..3 (pads 13, 5, 14, 6).
void kitChokeTunedTom(KitState* kit, uint32_t pad, uint32_t tom);
// The pad-0 choke of a SynthKick hit.
void kitChokeSynthKickPad(KitState* kit);
// The SampledKick path before its set-up: the same-pad choke, then on pad
// 0 the duck (faction 4) or the tone choke (faction 12), then the voice,
// started as by kitStartVoice. v is the velocity clamped to 0..1.
Voice* kitBeginSampledKick(KitState* kit, uint32_t pad, float v);

// Starts the kit's duck envelope for a kick of velocity v (0..1); the duck
// continues from its current value.
void kitStartDuck(KitState* kit, float v);
// Fades the kit's TonalAGatedNote (id 7) voices under a new kick (or,
// before their first sample, lowers them through their kickDuck).
void kitChokeToneOnKick(KitState* kit);

// The values of a generic hit that the header and the chain set-ups use.
struct HitValues {
    float pitchFactor;
    float decayFactor;
    float toneAmount;
    float level;
    float pan;
    float metalAmount;
};

// Computes them from the kit's macros, the design's row, the pad, the
// clamped velocity v and the three bipolar noise samples of the hit.
HitValues kitHitValues(const KitState* kit, const KitDesignParamsRow* params, uint32_t pad, float v, float pitchNoise,
                       float decayNoise, float panNoise);
