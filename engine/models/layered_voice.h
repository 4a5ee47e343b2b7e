// LayeredVoice: the default model, every voice that no other model takes.
// renderLayeredVoice hands the hi-hat pads (2 and 3) to the hi-hat renderer,
// faction-voice ids 1..10 to the faction-voice renderer and LowKickKind to
// the LowModes core, and plays every other voice on the OscillatorBank core.
// The LowModes core blends its modes with the body layer's oscillators by a
// mix of its own and passes the result through the articulation. The
// OscillatorBank core goes through the faction mixer (whose default mixer,
// for faction 13 and above, runs the plucked string), the body layer, the
// articulation, the body gate and, for faction-voice ids 11..14, the
// faction-voice layer. The OscillatorBank's oscillator, envelope and strike
// fields are the Voice's common header.
#pragma once

struct KitState;
struct Voice;
struct KitDesignParamsRow;

// The chain set-ups work on the voice that kitTriggerPad has allocated and
// whose common header it has written; kitTriggerPad raises the tail after
// the chain.

// Core of every voice that no earlier model took and whose voiceKind is not
// LowKickKind: partials, extra phases, noise filters, SVF and the faction-5
// sample-and-hold; v is the velocity clamped to 0..1.
// setupEnvelopeAndStrikes follows it.
void setupTonePartials(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float toneAmount, float snap, float v);

// Envelopes, strikes, attack and length (at most 7.5 s) of the
// OscillatorBank core.
void setupEnvelopeAndStrikes(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float decayFactor);

// One sample of a voice that voiceModel leaves to the layered model; hands
// the hi-hat pads, LowKickKind and faction-voice ids 1..10 on to their
// renderers.
float renderLayeredVoice(const KitState* kit, Voice* voice);

// The body gate of the chain: scales the sample while the body layer's
// gate is in use.
float shapeVoiceGain(const Voice* voice, float sample);

// The faction-voice layer of ids 11..14 over the chain's sample q, with the
// noise sample n the core drew this sample period.
float renderFactionVoiceLayer(const KitState* kit, Voice* voice, float q, float n);
