/*
 * Hands out the kit's voices: a free voice if one exists, otherwise the quietest sounding one,
 * taken at once. kitStartVoice then wipes the chosen voice and sets it to full gain for a pad, and
 * kitRaiseTail keeps the kit's tail countdown at the longest pending need.
 */
#include <cstring>

#include "engine/trigger.h"

Voice* kitAllocVoice(KitState* kit) {
    for (int i = 0; i < VoiceCount; ++i) {
        if (kit->voices[i].active == 0) {
            return &kit->voices[i];
        }
    }
    // All sound: steal the quietest at once, without a fade.
    int chosen = 0;
    // Starts high so the first voice measured usually wins; if every voice measures 100 or more,
    // voice 0 is stolen.
    float quietest = 100.0f;
    for (int i = 0; i < VoiceCount; ++i) {
        const Voice& voice = kit->voices[i];
        float loudness =
            voice.chokeGain * maxf(voice.envelopeLevel[0], voice.envelopeLevel[1]) * (voice.gainL + voice.gainR);
        if (loudness < quietest) {
            quietest = loudness;
            chosen = i;
        }
    }
    return &kit->voices[chosen];
}

Voice* kitStartVoice(KitState* kit, uint32_t pad) {
    Voice* voice = kitAllocVoice(kit);
    // Clears every field of a stolen voice, so nothing of its previous note survives.
    std::memset(voice, 0, sizeof(Voice));
    voice->active = 1;
    voice->pad = static_cast<int32_t>(pad);
    voice->faction = kit->faction;
    voice->chokeGain = 1.0f;
    voice->chokeMultiplier = 1.0f;
    voice->envelopeLevel[0] = 1.0f;
    voice->envelopeLevel[1] = 1.0f;
    return voice;
}

void kitRaiseTail(KitState* kit, int32_t length, uint32_t tail) {
    uint32_t needed = static_cast<uint32_t>(length) + tail;
    // Only ever raises the countdown: a shorter request leaves a longer running tail in place.
    if (needed > kit->tailCountdown) {
        kit->tailCountdown = needed;
    }
}
