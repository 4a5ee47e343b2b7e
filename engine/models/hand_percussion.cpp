// HandPercussion set-up: everything the renderer needs is computed here once
// per hit. The slice renderer is in hand_percussion_render.cpp.
#include "engine/models/hand_percussion.h"

#include "engine/data/hand_perc_tables.h"
#include "engine/data/pad_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"

namespace {

// voiceKind and same-pad choke time of each slot.
constexpr int32_t SlotVoiceKind[HandPercSlotCount] = {TomKind, TomKind,        TomKind,
                                                      TomKind, PercussionKind, PercussionKind};
// Slots 0..3 fade over 21 ms; slots 4 and 5 (pads 9 and 15) fade over 37 ms.
constexpr float SlotChokeSeconds[HandPercSlotCount] = {0.021f, 0.021f, 0.021f, 0.021f, 0.037f, 0.037f};

// A new hit fades the pad's older HandPercussion voices and cuts them after
// 1.36 times the fade time.
void chokeSamePad(KitState* kit, uint32_t pad, float seconds) {
    // The plus 1 keeps the cut above 0: 0.021 s at 48000 gives 1370 + 1 = 1371 samples.
    const int32_t cut = static_cast<int32_t>(1.36f * seconds * kit->rate) + 1;
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = &kit->voices[i];
        if (voice->active != 0 && voice->designVariant == HandPercussionVariant &&
            voice->pad == static_cast<int32_t>(pad)) {
            kitChokeVoice(kit, voice, seconds, cut);
        }
    }
}

// The strike train of an articulation (and of the HandPercRollKind rolls).
struct StrikeTrain {
    // gain, step and hits are copied to hitGain, hitGainStep and hitsLeft. ms becomes hitInterval
    // in samples.
    float gain;
    float step;
    int32_t hits;
    float ms;
};

StrikeTrain strikeTrainOf(int articulation, int kind, int model, float P) {
    // Any articulation not listed keeps hits 0 at gain 1 and 19 ms spacing.
    StrikeTrain t = {1.0f, 0.59f, 0, 19.0f};
    switch (articulation) {
        case HandPercSwellArticulation:
            t = {1.0f, 0.34f, 1, 20.0f + 5.0f * P};
            break;
        case HandPercFlamArticulation:
            // The percent lengthens the spacing: a flam at P 0.5 spaces its strikes 8 ms apart.
            t = {0.7f, 0.7f, 3, 6.0f + 4.0f * P};
            break;
        case HandPercDragArticulation:
            t = {0.42f, 2.38f, 1, 20.0f + 16.0f * P};
            break;
        case HandPercDoubleArticulation:
            t = {1.0f, 0.76f, 1, 30.0f + 26.0f * P};
            break;
        case HandPercClosingArticulation:
            t = {1.0f, 0.62f, 3, 56.0f + 34.0f * P};
            break;
        case HandPercRuffArticulation:
            t = {0.31f, 1.73f, 2, 10.0f + 7.0f * P};
            break;
        default:
            break;
    }
    // Rolls replace all four values whatever the articulation; their row is model -
    // HandPercRollModelFirst.
    if (kind == HandPercRollKind) {
        const HandPercRollRow& roll = HandPercRollRows[model - HandPercRollModelFirst];
        t.gain = 0.46f;
        t.step = 0.966f;
        t.hits = roll.hits;
        t.ms = roll.ms;
    }
    return t;
}

void setUpPluckedLine(HandPercussionRegion& hp, float rate, float f, float Tbase) {
    // Loop length in samples, with f floored at 40 Hz.
    const float L = rate / maxf(40.0f, f);
    // Decimation keeps the delay near 89 samples or less. At 48000, f 100 gives L 480, decimation
    // 6, delay 80 and fraction 0. f 440 gives L 109.1, decimation 2, delay 54 and fraction 0.55.
    hp.stringDecimation = static_cast<int32_t>(L / 89.0f) + 1;
    const float d = L / static_cast<float>(hp.stringDecimation);
    hp.stringDelay = static_cast<int32_t>(clampf(d, 3.0f, 92.0f));
    hp.stringFraction = clampf(d - static_cast<float>(hp.stringDelay), 0.0f, 1.0f);
    // Example: Tbase 0.5 s and f 100 give 1 - 4.605 / 50 = 0.908, then clamp into 0.38..0.987.
    hp.stringLoopGain = clampf(1.0f - 4.605f / maxf(8.0f, Tbase * f), 0.38f, 0.987f);
    // Reads hp.model, which setUpLayers writes, so it must run after setUpLayers.
    hp.stringAllpassCoef = HandPercStringAllpass[hp.model - HandPercPluckedModelFirst];
}

// Values of the hit that several set-up steps share.
struct HandHit {
    int32_t slot;
    int articulation;  // HandPercArticulations row
    int model;         // HandPercModels row
    int kind;          // the model's kind
    float velocity;    // 0..1
    float drift;       // the drift macro times the voice's first bipolar draw
    float percent;     // the entry's percent with drift, 0..1
    float snapAmount;
    float metalAmount;
    float decayScale;   // from velocity and the decay macro
    float baseSeconds;  // the entry's decay time, scaled
    float baseHz;       // the entry's base frequency, tuned and drifted
};

// True for crushed models and for muted or damped strokes. These get a mute point, and the last
// two also get shorter modes.
bool isMuted(const HandHit& hit) {
    return hit.kind == HandPercCrushedKind || hit.articulation == HandPercMutedArticulation ||
           hit.articulation == HandPercDampedArticulation;
}

// One draw of the kit's generator seeds the voice's own noise; its first
// draw drifts percent and pitch. Then the shaping amounts, the decay scale
// and the base frequency.
HandHit drawHit(KitState* kit, Voice* voice, const HandPercEntry& entry, int32_t slot, float velocity) {
    const HandPercModel& model = HandPercModels[entry.model];
    const HandPercArticulation& art = HandPercArticulations[entry.articulation];
    const float decay = kit->macros[MacroDecay];
    const float metal = kit->macros[MacroMetal];
    const float tune = kit->macros[MacroTune];
    const float snap = kit->macros[MacroSnap];
    const float drift = kit->macros[MacroDrift];

    HandHit hit;
    hit.slot = slot;
    hit.articulation = entry.articulation;
    hit.model = entry.model;
    hit.kind = model.kind;
    const float v = clampf(velocity, 0.0f, 1.0f);
    hit.velocity = v;
    voice->handPercussion.velocityValue = v;
    // The order of draws fixes the sound. One kit draw seeds the voice's generator, forced odd so
    // it is never zero, and the voice's first draw gives the drift.
    const uint32_t g = noiseNext(&kit->noiseState);
    voice->noiseState = g | 1u;
    const float z = noiseBipolar(noiseNext(&voice->noiseState));
    const float dz = drift * z;
    hit.drift = dz;

    // Example: percent 40 with no drift gives 0.4.
    hit.percent = clampf(static_cast<float>(entry.percent) / 100.0f + 0.065f * dz, 0.0f, 1.0f);
    // Example: velocity 1, snap 0.46 and offset 0 give 0.165.
    const float S = clampf(0.5f * (v - 0.67f) + 0.5f * (snap - 0.46f) + art.snapOffset, 0.05f, 1.0f);
    hit.snapAmount = S;
    hit.metalAmount = clampf(0.43f * metal + 0.48f * model.metalBias + 0.26f * S, 0.08f, 1.0f);

    // Example: velocity 1 and decay 0.5 give 1.05 × (0.36 + 0.38 + 0.2375) = 1.026.
    hit.decayScale = (0.16f * v + 0.89f) * (0.72f * decay + 0.38f + 0.95f * (decay * decay));
    hit.baseSeconds = hit.decayScale * static_cast<float>(entry.decayMs) / 1000.0f;
    // Drift moves the pitch by 2 percent per unit of dz.
    hit.baseHz = (1.0f + 0.02f * dz) * tunePitchRatio(tune) * static_cast<float>(entry.baseHz);
    return hit;
}

// Layer amounts, the strike envelope and the body sweep's decay.
void setUpLayers(const KitState* kit, Voice* voice, const HandHit& hit) {
    HandPercussionRegion& hp = voice->handPercussion;
    const HandPercModel& model = HandPercModels[hit.model];
    const HandPercArticulation& art = HandPercArticulations[hit.articulation];
    const float rate = kit->rate;
    const float snap = kit->macros[MacroSnap];
    const float v = hit.velocity;
    const float S = hit.snapAmount;
    const float P = hit.percent;
    hp.percentValue = P;
    hp.snapValue = S;
    // setUpPluckedLine reads hp.model later.
    hp.model = static_cast<uint8_t>(hit.model);
    hp.articulation = static_cast<uint8_t>(hit.articulation);
    hp.kind = model.kind;
    hp.bodyAmount = model.bodyLevel * art.bodyGain;
    hp.noiseAmount = (0.73f * v + 0.45f) * (0.84f * S + 0.43f) * model.noiseLevel * art.noiseGain;
    hp.hitEnvCoef = decayPerSample(art.strikeMs / 1000.0f * (0.45f * (1.0f - S) + 0.76f), rate);
    hp.upperWeight = 0.86f * hit.metalAmount + 0.32f;
    hp.sweepAmount = (0.77f * snap + 0.66f) * (0.73f * v + 0.31f) * model.sweepLevel;
    // Slap and open strokes halve the sweep.
    if (hit.articulation == HandPercSlapArticulation || hit.articulation == HandPercOpenArticulation) {
        hp.sweepAmount = hp.sweepAmount * 0.5f;
    }

    // 51 ms at P 0 down to 28 ms at P 1. Saturated models use their table time when it is
    // positive, else 63 to 100 ms.
    float Ts = 0.028f + 0.023f * (1.0f - P);
    if (hit.kind == HandPercSaturatedKind) {
        const float fixed = HandPercSaturatedRows[hit.model - HandPercSaturatedModelFirst].sweepSeconds;
        Ts = fixed > 0.0f ? fixed : 0.063f + 0.037f * P;
    }
    hp.sweepCoef = decayPerSample((0.41f * hit.decayScale + 0.78f) * Ts, rate);
}

// Envelopes (levels 0 and 1 and the choke pair are kitStartVoice's), the
// three oscillators and the body sweep, which never pushes the body past
// the 0.434-rate step.
void setUpOscillators(const KitState* kit, Voice* voice, const HandHit& hit) {
    HandPercussionRegion& hp = voice->handPercussion;
    const HandPercModel& model = HandPercModels[hit.model];
    const float rate = kit->rate;
    const float Tbase = hit.baseSeconds;
    const float f = hit.baseHz;
    const float P = hit.percent;
    voice->envelopeCoef[0] = decayPerSample(Tbase, rate);
    voice->envelopeCoef[1] = decayPerSample(0.49f * Tbase, rate);
    // Never under 12 ms.
    voice->envelopeCoef[3] = decayCoefficient(maxf(0.12f * Tbase, 0.012f), rate);

    // Modulated models derive the second ratio from the percent: 1.16 at P 0 up to 3.71 at P 1.
    const float r2 = hit.kind == HandPercModulatedKind ? 2.55f * P + 1.16f : model.ratio[0];
    voice->partialInc[0] = bandStep(f, rate, kit->phasePerHz);
    voice->partialInc[1] = bandStep(f * r2, rate, kit->phasePerHz);
    // Third partial at 2.1 to 3.85 times f, plus 212 Hz.
    voice->partialInc[2] = bandStep((1.75f * P + 2.1f) * f + 212.0f, rate, kit->phasePerHz);
    const float inc0 = static_cast<float>(voice->partialInc[0]);
    // Reads sweepAmount from setUpLayers. The depth is capped so inc0 plus depth stays at or under
    // 0.434 of the rate; if inc0 is already above that, the depth is 0.
    voice->sweepDepth[0] = minf(hp.sweepAmount * inc0, maxf(0.0f, 0.434f * rate * kit->phasePerHz - inc0));
}

// Noise and output filters, the swell and the gate.
void setUpFilters(const KitState* kit, Voice* voice, const HandHit& hit) {
    HandPercussionRegion& hp = voice->handPercussion;
    const HandPercArticulation& art = HandPercArticulations[hit.articulation];
    const float invRate = kit->invRate;
    const float metal = kit->macros[MacroMetal];
    const float S = hit.snapAmount;
    const float M = hit.metalAmount;
    const int articulation = hit.articulation;
    hp.metalMix = clampf(0.39f * metal + 0.54f * hit.percent + 0.18f, 0.0f, 1.0f);
    hp.hissCoef = onePoleCoefficient((0.5f * S + 0.7f) * (1390.0f * M + 310.0f), invRate);
    hp.noiseLowCoef = onePoleCoefficient(790.0f * S + 195.0f, invRate);
    hp.noiseHighCoef = onePoleCoefficient((0.61f * S + 0.49f) * art.noiseHz, invRate);
    hp.outputCoef = onePoleCoefficient(8000.0f * M + 590.0f + 2.0f * hit.baseHz, invRate);
    // 0.12 for the swell stroke, 0.51 for the half swell and 1 otherwise. The swell stroke's
    // follower is also the slowest, at 13 Hz.
    hp.swell = articulation == HandPercSwellArticulation
                   ? 0.12f
                   : (articulation == HandPercHalfSwellArticulation ? 0.51f : 1.0f);
    const float swellHz = articulation == HandPercSwellArticulation
                              ? 13.0f
                              : (articulation == HandPercQuickSwellArticulation ? 32.0f : 76.0f);
    hp.swellCoef = onePoleCoefficient(swellHz, invRate);
    hp.gate = 1.0f;
    hp.gateCoef = decayPerSample(0.012f * (1.0f - S) + 0.01f, kit->rate);
    // Default of no mute point. setUpMuteAndHold runs next and may replace it, so the two calls
    // must stay in this order.
    hp.muteAt = HandPercNever;
}

// The mute point of muted strokes and, for HandPercCrushedKind, the
// sample-and-hold.
void setUpMuteAndHold(const KitState* kit, Voice* voice, const HandHit& hit) {
    HandPercussionRegion& hp = voice->handPercussion;
    const float rate = kit->rate;
    if (isMuted(hit)) {
        // Fraction of baseSeconds: 0.36 when muted, 0.52 + 0.2 P otherwise. Damped at P 0.5 with
        // baseSeconds 0.3 at 48000 gives 0.62 × 0.3 × 48000 = 8928 samples; setUpStrikesAndLength
        // shifts this later.
        float m = hit.articulation == HandPercMutedArticulation ? 0.36f : 0.2f * hit.percent + 0.52f;
        if (hit.kind == HandPercCrushedKind) {
            const float later = HandPercCrushRows[hit.model - HandPercCrushModelFirst].muteLater;
            if (later != 0.0f) {
                m = m + later;
            }
        }
        hp.muteAt = static_cast<int32_t>(m * hit.baseSeconds * rate);
    }
    if (hit.kind == HandPercCrushedKind) {
        const HandPercCrushRow& crush = HandPercCrushRows[hit.model - HandPercCrushModelFirst];
        // Example: metal amount 0.5 and holdHz 4000 at 48000 give 48000 / 3920 + 0.5 = 12.7, which
        // truncates to 12. Never under 1.
        hp.holdLength =
            static_cast<int32_t>(maxf(1.0f, rate / ((0.42f * hit.metalAmount + 0.77f) * crush.holdHz) + 0.5f));
        hp.quantLevels = crush.levels;
    }
}

// The four resonators: spread in pitch and decay by the metal macro, their
// levels tilted by the articulation and faded towards the band's top.
void setUpResonators(const KitState* kit, Voice* voice, const HandHit& hit) {
    HandPercussionRegion& hp = voice->handPercussion;
    const HandPercModel& model = HandPercModels[hit.model];
    const float rate = kit->rate;
    const float metal = kit->macros[MacroMetal];
    const float S = hit.snapAmount;
    const float P = hit.percent;
    const float f = hit.baseHz;
    const int articulation = hit.articulation;
    const bool shortModes = articulation == HandPercMutedArticulation || articulation == HandPercDampedArticulation;
    for (int k = 0; k < 4; ++k) {
        const float h = HandPercModeSpread[k];
        // Metal above 0.4 lengthens the modes with a larger spread, and metal below 0.4 shortens
        // them.
        float Tk = hit.baseSeconds * HandPercModeDecay[hit.kind][k] * (1.0f + 0.52f * h * (metal - 0.4f));
        if (shortModes) {
            Tk = Tk * 0.74f;
        }
        // Snap above 0.5 and percent above 0.41 raise the spread modes.
        float gk = 1.0f + h * (0.71f * (S - 0.5f) + 1.35f * (P - 0.41f));
        if (articulation == HandPercOpenArticulation) {
            // Open strokes cut the first two modes to 0.3 and boost the last two; slap and press
            // strokes do the same, but less.
            gk = gk * (k < 2 ? 0.3f : 1.95f);
        } else if (articulation == HandPercSlapArticulation || articulation == HandPercPressArticulation) {
            gk = gk * (k < 2 ? 0.82f : 1.39f);
        }
        const float fk = f * model.ratio[k] * (1.0f + h * (0.017f * hit.drift + 0.056f * (P - 0.5f)));
        phasorResonatorTuneInBand(&hp.modeCoef[k][0], &hp.modeCoef[k][1], kit->sineSegments, fk, kit->phasePerHz, Tk,
                                  rate);
        // A mode stays at full gain up to 0.33 of the rate and falls to 0 at 0.46: fk at 0.4 of
        // the rate keeps 0.46.
        hp.modeGain[k] = clampf((0.46f * rate - fk) / (0.13f * rate), 0.0f, 1.0f) * gk * model.modeLevel[k];
    }
}

// The strike train (the first strike comes at position 0), then the length,
// shortened by a mute, and the attack ramp.
void setUpStrikesAndLength(const KitState* kit, Voice* voice, const HandHit& hit) {
    HandPercussionRegion& hp = voice->handPercussion;
    const float rate = kit->rate;
    const StrikeTrain train = strikeTrainOf(hit.articulation, hit.kind, hit.model, hit.percent);
    hp.hitGain = train.gain;
    hp.hitGainStep = train.step;
    hp.hitsLeft = static_cast<uint8_t>(train.hits);
    // The plus 1 keeps the spacing above 0 samples: 8 ms at 48000 gives 385.
    hp.hitInterval = static_cast<int32_t>(train.ms * rate / 1000.0f) + 1;
    hp.nextHit = 0;
    // Extra strikes push the sound later, so the length and any mute point move by the whole
    // train.
    const int32_t trainLength = hp.hitInterval * train.hits;

    const float lengthScale = hit.kind == HandPercLongRingKind ? 1.8f : 1.56f;
    // Example: baseSeconds 0.3 at 48000 gives (0.468 + 0.022) × 48000 = 23520, plus the train and
    // 1.
    voice->length = static_cast<int32_t>((hit.baseSeconds * lengthScale + 0.022f) * rate) + trainLength + 1;
    if (isMuted(hit)) {
        hp.muteAt = hp.muteAt + trainLength;
        // A muted voice ends 42 ms after its mute point when that comes before the full ring-out.
        const int32_t muteEnd = static_cast<int32_t>(0.042f * rate) + hp.muteAt + 1;
        if (muteEnd < voice->length) {
            voice->length = muteEnd;
        }
    }

    const float attackMs = hit.articulation == HandPercFlamArticulation ? 3.1f : 1.22f - 0.86f * hit.snapAmount;
    // Example: snap amount 0.5 gives 0.79 ms, so 37 + 1 = 38 samples.
    voice->attackLength = static_cast<int32_t>(attackMs * rate / 1000.0f) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
}

void setUpPanLevelSend(Voice* voice, const HandHit& hit) {
    const float v = hit.velocity;
    // Positive pan lowers only the left gain and negative pan only the right: pan 0.3 leaves the
    // left at 0.7 of the level.
    const float pan = 0.042f * hit.drift + HandPercPan[hit.slot];
    // 0.89 at velocity 1, and 0.445 × 0.77 = 0.34 at velocity 0.5.
    const float level = 0.89f * v * (0.46f * v + 0.54f);
    voice->gainL = level * (1.0f - maxf(pan, 0.0f));
    voice->gainR = level * (1.0f + minf(pan, 0.0f));
    // Send runs from 0.25 to 0.49 with the percent; long-ring models add 0.12.
    voice->send = 0.24f * hit.percent + 0.25f;
    if (hit.kind == HandPercLongRingKind) {
        voice->send = voice->send + 0.12f;
    }
}

}  // namespace

int32_t handPercussionSlot(uint32_t pad) {
    // The four tom pads first, then pads 9 and 15.
    const int32_t tom = tomOfPad(pad);
    if (tom >= 0) {
        return tom;
    }
    // Pads 9 and 15 become slots 4 and 5; any other pad gets -1.
    return pad == 9 ? 4 : (pad == 15 ? 5 : -1);
}

int32_t setupHandPercussion(KitState* kit, uint32_t pad, float velocity) {
    const int32_t design = kit->design;
    const int32_t slot = handPercussionSlot(pad);
    // Returns 0 for designs outside the hand-percussion range and for pads without a slot.
    if (design < HandPercDesignFirst || design >= HandPercDesignFirst + HandPercDesignCount || slot < 0) {
        return 0;
    }
    return setupHandPercussionWithEntry(kit, pad, velocity, &HandPercRows[design - HandPercDesignFirst].slot[slot]);
}

int32_t setupHandPercussionWithEntry(KitState* kit, uint32_t pad, float velocity, const HandPercEntry* entry) {
    // Checked again because the entry can be passed in directly. A bad slot, model or articulation
    // byte returns 0 before any voice is touched.
    const int32_t slot = handPercussionSlot(pad);
    // A byte outside its table would index past it.
    if (slot < 0 || entry->model >= HandPercModelCount || entry->articulation >= HandPercArticulationCount) {
        return 0;
    }
    // The choke runs before kitStartVoice, and the new voice only becomes HandPercussionVariant
    // afterwards, so its own hit never fades it.
    chokeSamePad(kit, pad, SlotChokeSeconds[slot]);
    Voice* voice = kitStartVoice(kit, pad);
    voice->designVariant = HandPercussionVariant;
    voice->voiceKind = SlotVoiceKind[slot];
    // Later steps read fields that earlier ones write (sweepAmount, hp.model, muteAt), so this
    // order must stay.
    const HandHit hit = drawHit(kit, voice, *entry, slot, velocity);
    setUpLayers(kit, voice, hit);
    setUpOscillators(kit, voice, hit);
    setUpFilters(kit, voice, hit);
    setUpMuteAndHold(kit, voice, hit);
    setUpResonators(kit, voice, hit);
    if (hit.kind == HandPercPluckedKind) {
        setUpPluckedLine(voice->handPercussion, kit->rate, hit.baseHz, hit.baseSeconds);
    }
    // Runs after setUpMuteAndHold because it shifts muteAt and uses it to shorten the length.
    setUpStrikesAndLength(kit, voice, hit);
    setUpPanLevelSend(voice, hit);
    // The kit rings at least as long as the voice and the bus tail.
    kitRaiseTail(kit, voice->length, kitBusTail(kit));
    // Always 1 once a voice has been started.
    return 1;
}
