#include "engine/models/layered_voice.h"

#include "engine/voice.h"

void setupTonePartials(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float toneAmount, float snap, float v) {
    (void)kit;
    (void)voice;
    (void)params;
    (void)pitchFactor;
    (void)toneAmount;
    (void)snap;
    (void)v;
}

void setupEnvelopeAndStrikes(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float decayFactor) {
    (void)kit;
    (void)voice;
    (void)params;
    (void)decayFactor;
}

float renderLayeredVoice(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
