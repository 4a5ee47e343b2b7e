/*
 * Cuts short and fades the voices of a kit when a new strike must silence them. Each helper picks
 * the active voices it targets (one pad, both hi-hat pads 2 and 3, tuned toms on a pad, or gated
 * tonal notes) and passes them to kitChokeVoice, which sets a fade multiplier and moves the
 * voice's end closer. Times in seconds become sample counts through kit->rate. kitBeginSampledKick
 * chokes its own pad, then on pad 0 ducks faction 4 or chokes tonal notes in faction 12, and only
 * then starts the new voice.
 */
#include "engine/data/kit_design_tables.h"
#include "engine/trigger.h"

namespace {

// Truncates toward zero: 0.009 s at 44100 Hz gives 396 samples, and callers that add 1 get a cut
// of at least one sample.
int32_t samplesOf(const KitState* kit, float seconds) {
    return static_cast<int32_t>(seconds * kit->rate);
}

}  // namespace

// The multiplier is overwritten, unlike in kitChokeToneOnKick. The length can only shrink, to
// position plus cut, so a voice that was already due to end within the cut keeps its own end.
void kitChokeVoice(const KitState* kit, Voice* voice, float seconds, int32_t cut) {
    // The multiplier is written even when the voice already ends sooner.
    voice->chokeMultiplier = decayCoefficient(seconds, kit->rate);
    if (voice->position + cut < voice->length) {
        voice->length = voice->position + cut;
    }
}

void kitChokePad(KitState* kit, uint32_t pad, float seconds, int32_t cut) {
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = &kit->voices[i];
        if (voice->active != 0 && voice->pad == static_cast<int32_t>(pad)) {
            kitChokeVoice(kit, voice, seconds, cut);
        }
    }
}

// Both hi-hat pads are cut together, whichever of them was struck.
void kitChokeHiHats(KitState* kit) {
    int32_t cut = samplesOf(kit, 0.014f);
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = &kit->voices[i];
        if (voice->active != 0 && (voice->pad == 2 || voice->pad == 3)) {
            kitChokeVoice(kit, voice, 0.007f, cut);
        }
    }
}

// Lower tom numbers fade for longer. Tom 0 gives 0.057 s and, at 48000 Hz, a cut of 3830 samples,
// while tom 3 gives 0.018 s and 1209. Only voices with a nonzero tunedTom.model are touched, so
// other voices on the pad keep ringing.
void kitChokeTunedTom(KitState* kit, uint32_t pad, uint32_t tom) {
    float seconds = 0.018f + 0.013f * static_cast<float>(3 - static_cast<int32_t>(tom));
    int32_t cut = static_cast<int32_t>(1.4f * seconds * kit->rate);
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = &kit->voices[i];
        if (voice->active != 0 && voice->tunedTom.model != 0 && voice->pad == static_cast<int32_t>(pad)) {
            kitChokeVoice(kit, voice, seconds, cut);
        }
    }
}

void kitChokeSynthKickPad(KitState* kit) {
    kitChokePad(kit, 0, 0.004f, samplesOf(kit, 0.009f) + 1);
}

// The new voice is started after the choke loop, so that loop cannot catch it.
Voice* kitBeginSampledKick(KitState* kit, uint32_t pad, float v) {
    kitChokePad(kit, pad, 0.0065f, samplesOf(kit, 0.012f) + 1);
    if (pad == 0) {
        if (kit->faction == 4) {
            kitStartDuck(kit, v);
        } else if (kit->faction == 12) {
            kitChokeToneOnKick(kit);
        }
    }
    return kitStartVoice(kit, pad);
}

// Does nothing for an uninitialised kit or a design outside 0..KitDesignCount-1. Depth grows with
// velocity, reaching 0.81 at v = 1. The attack lasts 0.011 + 0.012·v s, which is 749 samples at v
// = 0.5 and 44100 Hz. The release spans 0.63 · 60 / kitTempo s.
void kitStartDuck(KitState* kit, float v) {
    if (!kitIsInitialised(kit) || kit->design < 0 || kit->design >= KitDesignCount) {
        return;
    }
    kit->duck.release = decayPerSample(0.63f * 60.0f / kitTempo(kit), kit->rate);
    kit->duck.depth = 0.39f + 0.42f * v;
    kit->duck.attackCoef = onePoleCoefficient(212.0f, kit->invRate);
    kit->duck.attackLeft = samplesOf(kit, 0.011f + 0.012f * v);
}

void kitChokeToneOnKick(KitState* kit) {
    if (!kitIsInitialised(kit)) {
        return;
    }
    // At 48000 Hz the cut below is 0.0038 · 48000 · 1.55 = 282.72, truncated to 282, plus 1, so
    // 283 samples.
    float multiplier = decayCoefficient(0.0038f, kit->rate);
    int32_t cut = static_cast<int32_t>(0.0038f * kit->rate * 1.55f) + 1;
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = &kit->voices[i];
        if (voice->active == 0 || voice->tonalA.tonalAId != TonalAGatedNote) {
            continue;
        }
        if (voice->position == 0) {
            // Not yet rendered: it starts lowered instead of being cut.
            voice->tonalA.kickDuck = 0.88f;
        } else {
            // minf keeps whichever fade is faster, so this never slows an earlier, stronger choke.
            voice->chokeMultiplier = minf(voice->chokeMultiplier, multiplier);
            if (voice->position + cut < voice->length) {
                voice->length = voice->position + cut;
            }
        }
    }
}
