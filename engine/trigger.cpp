/*
 * Turns a pad hit into a sounding voice. kitTriggerPad checks its inputs, then lets
 * tryModelsBeforeChain hand the hit to a model that starts its own voice. Failing that, the
 * generic path applies chokes, starts a voice and draws four values from the kit's shared
 * noiseState in a fixed order. It then computes HitValues with kitHitValues, writes the header
 * with writeHeader, fills the voice with runChain and raises the kit's tail.
 */
#include "engine/trigger.h"

#include "engine/data/faction_tables.h"
#include "engine/data/pad_tables.h"
#include "engine/models/layered_voice.h"

namespace {

bool isStrokePad(uint32_t pad) {
    // A negative slot marks a pad with no stroke; pad is below KitPadCount because kitTriggerPad
    // checks it first.
    return PadStrokeSlot[pad] >= 0;
}

bool isHandPercussionPad(uint32_t pad) {
    return handPercussionSlot(pad) >= 0;
}

bool isTomPad(uint32_t pad) {
    return tomOfPad(pad) >= 0;
}

bool isHiHatPad(uint32_t pad) {
    return pad == 2 || pad == 3;
}

// The models tried before the generic chain, in their order: returns true
// when a model took the hit.
bool tryModelsBeforeChain(KitState* kit, uint32_t pad, float velocity, float v) {
    // On a special design, a pad that is neither a stroke pad nor a hand pad falls through to
    // setupModal and the later steps.
    const bool special = kit->design >= FirstSpecialDesign;
    // These set-ups receive the unclamped velocity; only the duck below uses the clamped v.
    if ((pad == 0 || pad == 8) && setupSampledKick(kit, pad, velocity) != 0) {
        return true;
    }
    if (special) {
        if (isStrokePad(pad)) {
            if (isHiHatPad(pad)) {
                // The choke runs before the new stroke starts, so only older hi-hat voices are
                // cut.
                kitChokeHiHats(kit);
            }
            setupSampledStroke(kit, pad, velocity);
            return true;
        }
        if (isHandPercussionPad(pad)) {
            setupHandPercussion(kit, pad, velocity);
            return true;
        }
    } else if (isTomPad(pad) && setupTunedTom(kit, pad, velocity) != 0) {
        return true;
    }
    if (setupModal(kit, pad, velocity) != 0) {
        return true;
    }
    // Pad 0 never reaches the generic path: setupSynthKick takes it unconditionally.
    if (pad == 0) {
        if (kit->faction == 4) {
            kitStartDuck(kit, v);
        }
        if (kit->faction == 12) {
            kitChokeToneOnKick(kit);
        }
        setupSynthKick(kit, velocity);
        return true;
    }
    if ((pad == 9 || pad == 15) && setupTonalA(kit, pad, velocity) != 0) {
        return true;
    }
    return false;
}

void writeHeader(KitState* kit, Voice* voice, uint32_t pad, const KitDesignParamsRow* params, float v,
                 const HitValues& hit) {
    const float* r = params->r;
    const float drive = kit->macros[MacroDrive];
    const float snap = kit->macros[MacroSnap];
    const int32_t variant = params->variant;

    voice->metalAmount = hit.metalAmount;
    // Example: v = 1 and r[DesignNoise] = 0.5 give (0.65 + 0.38) * 0.5 = 0.515.
    voice->noiseAmount = (0.65f + 0.38f * v) * r[DesignNoise];
    // Example: r[DesignSnap] = 0.5 and snap = 0.5 give 0.305 + 0.39 - 0.14 = 0.555 inside the
    // clamp, then scaled by 0.57..1.0 with velocity.
    voice->snapAmount = (0.57f + 0.43f * v) * clampf(0.61f * r[DesignSnap] + 0.78f * snap - 0.14f, 0.0f, 1.0f);
    voice->driveShape = 0.9f + 0.64f * r[DesignDrive] + 0.64f * drive;
    voice->motionAmount = r[DesignMotion];
    voice->variantTilt = variant == 0 ? -0.1f : (variant == 3 ? 0.23f : 0.0f);
    voice->velocity = v;
    // Linear balance: pan 0.5 gives gainL = 0.5 * level and gainR = level; pan -0.5 halves gainR
    // instead, and pan 0 leaves both at level.
    voice->gainL = hit.level * (1.0f - maxf(hit.pan, 0.0f));
    voice->gainR = hit.level * (1.0f + minf(hit.pan, 0.0f));
    voice->send = PadFxSend[pad];
}

void runChain(KitState* kit, Voice* voice, uint32_t pad, const KitDesignParamsRow* params, float v,
              const HitValues& hit) {
    const int32_t design = kit->design;
    const KitDesignTuningsRow* tunings = &KitDesignTunings[design];
    const HatRow* hat = &HatRows[design];
    const float pitch = hit.pitchFactor;
    const float decay = hit.decayFactor;

    // Order matters: the first set-up that returns non-zero owns the voice and the rest are
    // skipped.
    if (setupMetal(kit, voice, pitch, decay, v) != 0) {
        return;
    }
    if (setupSnareClap(kit, voice, design, pitch, decay, v) != 0) {
        return;
    }
    if (isHiHatPad(pad)) {
        setupHiHat(kit, voice, params, hat, pitch, decay, v);
        return;
    }
    if (setupTonalB(kit, voice, pitch, decay, v) != 0) {
        return;
    }
    if (setupFactionVoice(kit, voice, params, pitch, decay, v) != 0) {
        return;
    }
    // Nothing else took the voice: it is a layered voice.
    if (voice->voiceKind == LowKickKind) {
        setupLowModes(kit, voice, params, tunings, pitch, decay);
    } else {
        setupTonePartials(kit, voice, params, pitch, hit.toneAmount, kit->macros[MacroSnap], v);
        setupEnvelopeAndStrikes(kit, voice, params, decay);
    }
    // The plucked string is layered onto every non-LowKickKind voice of faction 13 that reaches
    // this point.
    if (kit->faction == 13 && voice->voiceKind != LowKickKind) {
        setupPluckedString(kit, voice, params, pitch);
    }
    setupArticulation(kit, voice, hat, params, tunings, pitch, decay);
    setupBodyLayer(kit, voice, params, tunings, pitch, decay);
    setupFactionSnare(kit, voice, params, pitch, decay);
}

}  // namespace

HitValues kitHitValues(const KitState* kit, const KitDesignParamsRow* params, uint32_t pad, float v, float pitchNoise,
                       float decayNoise, float panNoise) {
    const float* r = params->r;
    const float decay = kit->macros[MacroDecay];
    const float metal = kit->macros[MacroMetal];
    const float tune = kit->macros[MacroTune];
    const float snap = kit->macros[MacroSnap];
    const float drift = kit->macros[MacroDrift];
    // Example: drift = 0.5 and r[DesignDrift] = 0.5 give 0.5 * (0.46 + 0.08) = 0.27; with drift at
    // 0 the noise has no effect.
    const float driftDepth = drift * (0.92f * r[DesignDrift] + 0.08f);

    HitValues hit;
    hit.metalAmount = clampf(r[DesignMetal] + 1.18f * (metal - 0.35f), 0.0f, 1.0f);
    hit.pitchFactor = tunePitchRatio(tune) * (1.0f + 0.023f * driftDepth * pitchNoise);
    // The macro polynomial runs from 0.3 at decay 0 to 2.2 at decay 1.
    hit.decayFactor = (1.0f + 0.093f * driftDepth * decayNoise) * (decay * decay + 0.9f * decay + 0.3f);
    hit.toneAmount =
        clampf(r[DesignTone] + 0.22f * (hit.metalAmount - r[DesignMetal]) + 0.25f * (v - 0.78f) + 0.14f * (snap - 0.5f),
               0.0f, 1.0f);
    // Example: v = 1 gives the full PadBaseLevel; v = 0.5 gives (0.285 + 0.43) * 0.5 = 0.3575 of
    // it.
    hit.level = (0.57f * v + 0.43f) * v * PadBaseLevel[pad];
    hit.pan = (PadPan[pad] + 0.1f * driftDepth * panNoise) * FactionStereoWidth[kit->faction];
    return hit;
}

void kitTriggerPad(KitState* kit, uint32_t pad, float velocity) {
    // Every rejected hit returns before any choke, voice or noise draw, so it leaves the kit
    // unchanged.
    if (!kitIsInitialised(kit) || pad >= static_cast<uint32_t>(KitPadCount) || !isPlayableVelocity(velocity) ||
        kit->design < 0 || kit->design >= KitDesignCount) {
        return;
    }
    const float v = minf(velocity, 1.0f);
    if (tryModelsBeforeChain(kit, pad, velocity, v)) {
        return;
    }

    // The generic path. All chokes run before the voice is taken, so a
    // choked voice may still be the one that is reused.
    if (isHiHatPad(pad)) {
        kitChokeHiHats(kit);
    } else if (pad == 8 && kit->faction == 12) {
        // The cut is given in samples: at a rate of 48000 it is 432 samples, with a 4 ms choke
        // time.
        kitChokePad(kit, 8, 0.004f, static_cast<int32_t>(0.009f * kit->rate));
    }

    const KitDesignParamsRow* params = &KitDesignParams[kit->design];
    Voice* voice = kitStartVoice(kit, pad);
    voice->voiceKind = PadVoiceKind[pad];
    voice->designVariant = params->variant;
    // kitStartVoice sets only levels 0 and 1; the generic path also starts levels 2 and 3 at 1.
    voice->envelopeLevel[2] = 1.0f;
    voice->envelopeLevel[3] = 1.0f;

    // The voice keeps the first draw; the next three vary pitch, decay and pan.
    voice->noiseState = noiseNext(&kit->noiseState);
    float pitchNoise = noiseBipolar(noiseNext(&kit->noiseState));
    float decayNoise = noiseBipolar(noiseNext(&kit->noiseState));
    float panNoise = noiseBipolar(noiseNext(&kit->noiseState));

    HitValues hit = kitHitValues(kit, params, pad, v, pitchNoise, decayNoise, panNoise);
    writeHeader(kit, voice, pad, params, v, hit);
    runChain(kit, voice, pad, params, v, hit);
    // The tail must outlast this voice's length by the bus tail, so that effects can ring out.
    kitRaiseTail(kit, voice->length, kitBusTail(kit));
}
