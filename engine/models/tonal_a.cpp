#include "engine/models/tonal_a.h"

#include "engine/voice.h"

int32_t setupTonalA(KitState* kit, uint32_t pad, float velocity) {
    (void)kit;
    (void)pad;
    (void)velocity;
    return 0;
}

float renderTonalA(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
