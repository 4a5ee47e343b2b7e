#include "engine/models/faction_mix.h"

#include "engine/models/bank_frame.h"
#include "engine/voice.h"

float factionMix0(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix1(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix2(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix3(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix4(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix5(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix6(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix7(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix8(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix9(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix10(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix11(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMix12(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}

float factionMixDefault(Voice* voice, const BankFrame& frame) {
    (void)voice;
    (void)frame;
    return 0.0f;
}
