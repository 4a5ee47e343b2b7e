#include "engine/models/snare_clap.h"

#include "engine/voice.h"

int32_t setupSnareClap(KitState* kit, Voice* voice, int32_t design, float pitchFactor, float decayFactor,
                       float v) {
    (void)kit;
    (void)voice;
    (void)design;
    (void)pitchFactor;
    (void)decayFactor;
    (void)v;
    return 0;
}

float renderSnareClap(const KitState* kit, Voice* voice) {
    (void)kit;
    voice->position += 1;
    return 0.0f;
}
