#include "engine/models/faction_voice.h"

#include "engine/voice.h"

int32_t setupFactionVoice(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                          float decayFactor, float v) {
    (void)kit;
    (void)voice;
    (void)params;
    (void)pitchFactor;
    (void)decayFactor;
    (void)v;
    return 0;
}

float renderFactionVoice(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
