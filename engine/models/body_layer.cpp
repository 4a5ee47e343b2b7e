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

float renderBodyLayer(const KitState* kit, Voice* voice, const BankFrame& frame, float a) {
    (void)kit;
    (void)voice;
    (void)frame;
    return a;
}

void advanceBodyLayer(Voice* voice) {
    (void)voice;
}

float svfStep(Voice* voice, float input, float scale) {
    (void)voice;
    (void)input;
    (void)scale;
    return 0.0f;
}
