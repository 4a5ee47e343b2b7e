#include "engine/models/low_modes.h"

#include "engine/voice.h"

void setupLowModes(KitState* kit, Voice* voice, const KitDesignParamsRow* params,
                   const KitDesignTuningsRow* tunings, float pitchFactor, float decayFactor) {
    (void)kit;
    (void)voice;
    (void)params;
    (void)tunings;
    (void)pitchFactor;
    (void)decayFactor;
}

float renderLowModes(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
