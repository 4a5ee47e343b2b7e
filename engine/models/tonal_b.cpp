#include "engine/models/tonal_b.h"

#include "engine/voice.h"

int32_t setupTonalB(KitState* kit, Voice* voice, float pitchFactor, float decayFactor, float v) {
    (void)kit;
    (void)voice;
    (void)pitchFactor;
    (void)decayFactor;
    (void)v;
    return 0;
}

float renderTonalB(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
