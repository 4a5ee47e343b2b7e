#include "engine/models/faction_snare.h"

#include "engine/voice.h"

void setupFactionSnare(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float decayFactor) {
    (void)kit;
    (void)voice;
    (void)params;
    (void)pitchFactor;
    (void)decayFactor;
}

float renderFactionSnare(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
