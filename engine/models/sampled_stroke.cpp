#include "engine/models/sampled_stroke.h"

#include "engine/voice.h"

int32_t setupSampledStroke(KitState* kit, uint32_t pad, float velocity) {
    (void)kit;
    (void)pad;
    (void)velocity;
    return 0;
}

float renderSampledStroke(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
