// LayeredVoice: the default model, a core plus layers. The core is the
// LowModes core for LowKickKind and the OscillatorBank for every other
// voiceKind; the layers are the faction mixer, the plucked string, the
// articulation, the body layer and, for factionVoiceId 11..14, the
// faction-voice layer. The OscillatorBank's oscillator, envelope and strike
// fields are the Voice's common header.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Core of every voice that no earlier model took and whose voiceKind is
// not 9: partials, extra phases, noise filters, SVF and the faction-5
// sample-and-hold. setupEnvelopeAndStrikes follows it.
void setupTonePartials(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float toneAmount, float snap, float v);

// Envelopes, strikes, attack and length (at most 7.5 s) of the
// OscillatorBank core.
void setupEnvelopeAndStrikes(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float decayFactor);

// One sample of a voice that no other marker claims; hands hi-hat,
// LowModes and faction-voice voices on to their renderers.
float renderLayeredVoice(const KitState* kit, Voice* voice);

// The body gate of the chain: scales the sample while the body layer's
// gate is in use.
float shapeVoiceGain(const Voice* voice, float sample);

// The faction-voice layer of ids 11..14 over the chain's sample q, with the
// noise sample n the core drew this sample period.
float renderFactionVoiceLayer(const KitState* kit, Voice* voice, float q, float n);

// Band-limited sawtooth of a phase and its step: the ramp 2t - 1 minus a
// polynomial residual around the wrap.
inline float polyBlepSaw(uint32_t phase, uint32_t inc) {
    const float t = static_cast<float>(phase >> 8) * 0x1p-24f;
    float dt = static_cast<float>(inc >> 8) * 0x1p-24f;
    if (dt < 1e-5f) {
        dt = 1e-5f;
    }
    float residual = 0.0f;
    if (t < dt) {
        const float x = t / dt;
        residual = 2.0f * x - x * x - 1.0f;
    } else if (t > 1.0f - dt) {
        const float x = (t - 1.0f) / dt;
        residual = x * x + 2.0f * x + 1.0f;
    }
    return 2.0f * t - 1.0f - residual;
}
