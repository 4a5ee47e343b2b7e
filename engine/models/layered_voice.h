// LayeredVoice: the default model, the OscillatorBank core with its layers.
// Its oscillator, envelope and strike fields are the Voice's common header.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Core of every voice that no earlier model took and whose voiceKind is
// not 9; setupEnvelopeAndStrikes follows it and sets the voice's length.
void setupTonePartials(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float toneAmount, float snap, float v);

// Envelopes, strikes, attack and length of the OscillatorBank core.
void setupEnvelopeAndStrikes(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float decayFactor);

// One sample of a voice that no other marker claims; hands hi-hat,
// LowModes and faction-voice voices on to their renderers.
float renderLayeredVoice(const KitState* kit, Voice* voice);
