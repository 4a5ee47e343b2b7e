#include "engine/models/sampled_kick.h"

#include "engine/voice.h"

int32_t setupSampledKick(KitState* kit, uint32_t pad, float velocity) {
    (void)kit;
    (void)pad;
    (void)velocity;
    return 0;
}

float renderSampledKick(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
