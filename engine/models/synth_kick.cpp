#include "engine/models/synth_kick.h"

#include "engine/voice.h"

void setupSynthKick(KitState* kit, float velocity) {
    (void)kit;
    (void)velocity;
}

float renderSynthKick(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
