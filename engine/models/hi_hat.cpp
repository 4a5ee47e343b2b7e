#include "engine/models/hi_hat.h"

#include "engine/voice.h"

const HatRow HatRows[204] = {};

void setupHiHat(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const HatRow* hat,
                float pitchFactor, float decayFactor, float v) {
    (void)kit;
    (void)voice;
    (void)params;
    (void)hat;
    (void)pitchFactor;
    (void)decayFactor;
    (void)v;
}

float renderHiHat(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
