#include "engine/models/plucked_string.h"

#include "engine/voice.h"

void setupPluckedString(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor) {
    (void)kit;
    (void)voice;
    (void)params;
    (void)pitchFactor;
}
