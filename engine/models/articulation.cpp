#include "engine/models/articulation.h"

#include "engine/voice.h"

void setupArticulation(KitState* kit, Voice* voice, const HatRow* hat, const KitDesignParamsRow* params,
                       const KitDesignTuningsRow* tunings, float pitchFactor, float decayFactor) {
    (void)kit;
    (void)voice;
    (void)hat;
    (void)params;
    (void)tunings;
    (void)pitchFactor;
    (void)decayFactor;
}

float applyArticulation(const KitState* kit, Voice* voice, float a, float n) {
    (void)kit;
    (void)voice;
    (void)n;
    return a;
}
