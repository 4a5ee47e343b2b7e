#include "engine/models/body_layer.h"

#include "engine/voice.h"

void setupBodyLayer(KitState* kit, Voice* voice, const KitDesignParamsRow* params,
                    const KitDesignTuningsRow* tunings, float pitchFactor, float decayFactor) {
    (void)kit;
    (void)voice;
    (void)params;
    (void)tunings;
    (void)pitchFactor;
    (void)decayFactor;
}
