// TunedTom set-up: everything the renderer needs is computed here once per
// hit. The slice renderer is in tuned_tom_render.cpp.
#include "engine/models/tuned_tom.h"

#include "engine/data/pad_tables.h"
#include "engine/data/tom_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"

namespace {

// Frequency of a MIDI note: NoteFrequencies[n mod 12] * 2^(n div 12 - 1).
// The power of two is built by doubling, so it is exact for every note byte.
float noteHz(uint32_t note) {
    float octave = 0.5f;
    for (uint32_t i = 0; i < note / 12u; ++i) {
        octave *= 2.0f;
    }
    return NoteFrequencies[note % 12u] * octave;
}

// A signed start phase stored as its bit pattern.
uint32_t signedPhase(float value) {
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

bool rowIsPlayable(const TomRow& row, int32_t tom) {
    const int model = row.model[tom];
    return model >= TomModelFirst && model <= TomModelLast && row.variant[tom] <= TomVariantLast &&
           row.style <= TomStyleLast;
}

// Values of the hit that several set-up steps share.
struct TomHit {
    int32_t tom;        // 0..3
    float velocity;     // clamped to 1
    float drawA;        // first bipolar draw of the kit's noise: pitch drift, re-strike jitter
    float drawB;        // second draw: metal drift, stretch, pan and start phases
    float snapAmount;   // 0..1
    float metalAmount;  // 0..1
    float decayScale;   // from the decay macro
    float tension;      // the row's tension as a share
    float styleAmount;  // 0..1
    float fundamentalHz;
    float fundamentalSeconds;  // decay time of the fundamental
    float partialSeconds[2];   // decay times of partials 1 and 2, and of partials 3 and 4
};

float tomIndex(const TomHit& hit) {
    return static_cast<float>(hit.tom);
}

// Shell resonators of models 16 and 17: two damped modes at the tom's shell
// frequencies, struck again once after a variant's interval.
void setUpShellResonators(const KitState* kit, Voice* voice, const TomHit& hit) {
    TunedTomRegion& tt = voice->tunedTom;
    const float rate = kit->rate;
    const float tune = kit->macros[MacroTune];
    const float drift = kit->macros[MacroDrift];
    const int variant = tt.variant;
    const float v = hit.velocity;
    const float S = hit.snapAmount;
    const float M = hit.metalAmount;

    float k = 0.0085f;
    float q = 0.059f;
    if (variant == TomLooseShellVariant) {
        k = 0.027f;
        q = 0.095f;
    } else if (variant == TomMediumShellVariant) {
        k = 0.0145f;
        q = 0.074f;
    } else if (variant == TomGatedShellVariant) {
        k = 0.0062f;
        q = 0.036f;
    }
    tt.restrikesLeft = 1;
    tt.restrikeInterval = static_cast<int32_t>((1.0f + 0.09f * hit.drawA) * k * rate);

    const float p = (1.0f + 0.018f * drift * hit.drawB) * fastExp(0.64f * (tune - 0.5f) * Ln2);
    // Both shell frequencies stay in the audio band, as every oscillator does.
    phasorResonatorTuneInBand(&tt.resonatorACoef[0], &tt.resonatorACoef[1], kit->sineSegments,
                              TomResonatorHz[hit.tom][0] * p, kit->phasePerHz, q * hit.decayScale, rate);
    phasorResonatorTuneInBand(&tt.resonatorBCoef[0], &tt.resonatorBCoef[1], kit->sineSegments,
                              TomResonatorHz[hit.tom][1] * p, kit->phasePerHz, 0.64f * q * hit.decayScale, rate);

    const float riseHz = variant == TomLooseShellVariant ? 15.0f : (variant == TomMediumShellVariant ? 32.0f : 77.0f);
    tt.riseCoef = onePoleCoefficient(riseHz, kit->invRate);
    tt.rise = 0.0f;
    tt.resonatorBWeight = (0.68f * v + 0.4f) * (0.28f * S + 0.2f + 0.34f * M);
    tt.resonatorAWeight = (0.54f * v + 0.57f) * (0.44f * S + 0.36f + 0.21f * M);
    if (variant == TomGatedShellVariant) {
        tt.gateHold = static_cast<int32_t>(hit.decayScale * (0.052f - 0.021f * v) * rate);
        tt.gateCoef = decayPerSample(0.014f * (1.0f - v) + 0.045f, rate);
    }
}

// Re-strikes of the other models: some variants strike two or three more
// times, others once more on hard hits.
void setUpRestrikes(const KitState* kit, Voice* voice, const TomHit& hit) {
    TunedTomRegion& tt = voice->tunedTom;
    const int variant = tt.variant;
    const float rate = kit->rate;
    if (variant == TomDoubleRestrikeVariant || variant == TomTripleRestrikeVariant) {
        tt.restrikesLeft = variant == TomDoubleRestrikeVariant ? 2 : 3;
        tt.restrikeInterval =
            static_cast<int32_t>(rate * (0.002f * hit.drawA + 0.0051f * (1.0f - hit.snapAmount) + 0.0038f));
    } else if ((variant == TomHardRestrikeVariantA || variant == TomHardRestrikeVariantB) && hit.velocity > 0.65f) {
        tt.restrikesLeft = 1;
        tt.restrikeInterval =
            static_cast<int32_t>(rate * (0.002f * hit.drawA + 0.008f * (1.0f - hit.snapAmount) + 0.007f));
    }
}

// Two draws of the kit's noise (a third seeds the voice), then the shaping
// amounts, the fundamental and the decay times of the hit. The snap and
// metal amounts are clamped: above 1 the crush divisor can reach 0 and the
// style corner and gate hold turn negative.
TomHit drawHit(KitState* kit, Voice* voice, const TomRow& row, const TomModelRow& model, int32_t tom, float velocity) {
    const float decay = kit->macros[MacroDecay];
    const float metal = kit->macros[MacroMetal];
    const float snap = kit->macros[MacroSnap];
    const float tune = kit->macros[MacroTune];
    const float drift = kit->macros[MacroDrift];

    TomHit hit;
    hit.tom = tom;
    hit.velocity = minf(velocity, 1.0f);
    hit.drawA = noiseBipolar(noiseNext(&kit->noiseState));
    hit.drawB = noiseBipolar(noiseNext(&kit->noiseState));
    voice->noiseState = noiseNext(&kit->noiseState);
    const float v = hit.velocity;

    hit.snapAmount =
        clampf((v - 0.6f) * 0.26f + (snap - 0.4f) * 0.45f + 0.008f * static_cast<float>(row.snapBias), 0.0f, 1.0f);
    hit.metalAmount = clampf(
        0.12f * v + (metal - 0.3f) * 0.61f + 0.0082f * static_cast<float>(row.metalBias) + 0.055f * drift * hit.drawB,
        0.0f, 1.0f);
    hit.decayScale = 0.88f * decay + 0.35f + 0.8f * (decay * decay);
    hit.tension = 0.011f * static_cast<float>(row.tension);
    hit.styleAmount = clampf(static_cast<float>(row.styleAmount) / 100.0f, 0.0f, 1.0f);

    hit.fundamentalHz = (1.0f + 0.023f * drift * hit.drawA) * noteHz(row.note[tom]) * tunePitchRatio(tune);

    float T0 = (0.1f * v + 0.95f) * static_cast<float>(row.decayMs[tom]) / 1000.0f * hit.decayScale;
    if (row.style == TomStyleDark) {
        T0 = T0 * (1.0f - 0.37f * hit.styleAmount);
    }
    hit.fundamentalSeconds = T0;
    const float M = hit.metalAmount;
    hit.partialSeconds[0] = (0.48f * M + 0.78f) * model.decay1 * T0;
    hit.partialSeconds[1] = (0.6f * M + 0.75f) * model.decay2 * T0;
    return hit;
}

void setUpHeader(Voice* voice, const TomRow& row, const TomHit& hit) {
    TunedTomRegion& tt = voice->tunedTom;
    voice->voiceKind = TomKind;
    voice->envelopeLevel[2] = 1.0f;
    voice->envelopeLevel[3] = 1.0f;
    tt.model = row.model[hit.tom];
    tt.variant = row.variant[hit.tom];
    tt.style = row.style;
    tt.styleAmount = hit.styleAmount;
    tt.beaterEnv = 1.0f;
    tt.gate = 1.0f;
}

// The weights of the layers the renderer mixes.
void setUpWeights(const KitState* kit, Voice* voice, const TomModelRow& model, const TomVariantRow& variant,
                  const TomHit& hit) {
    TunedTomRegion& tt = voice->tunedTom;
    const float drift = kit->macros[MacroDrift];
    const float v = hit.velocity;
    const float S = hit.snapAmount;
    const float M = hit.metalAmount;
    tt.lfoDepth = drift * (0.45f + 0.55f * hit.tension);
    tt.shellWeight1 = (0.56f * v + 0.53f) * (0.65f * M + 0.48f);
    tt.snapWeight = S * (0.6f * v + 0.45f);
    tt.beaterLevel = (0.8f * v + 0.26f) * variant.beaterStrength * (0.78f * S + 0.44f);
    tt.shellWeight2 = (0.63f * v + 0.48f) * (0.8f * M + 0.31f);
    tt.fundamentalLevel = model.fundamentalLevel;
    tt.metalWeight = 0.53f * M + 0.12f;
    tt.modDepth = 0.42f * S + 0.12f + 0.34f * tt.shellWeight1;
}

// The four envelopes (fundamental, partials 1 and 2, partials 3 and 4, the
// pitch sweep) and the noise click of model 7 on the two low toms.
void setUpEnvelopes(const KitState* kit, Voice* voice, const TomModelRow& model, const TomHit& hit) {
    TunedTomRegion& tt = voice->tunedTom;
    const float rate = kit->rate;
    const float T0 = hit.fundamentalSeconds;
    const float f = hit.fundamentalHz;
    const float v = hit.velocity;
    const float M = hit.metalAmount;
    voice->envelopeCoef[0] = decayPerSample(T0, rate);
    voice->envelopeCoef[1] = decayPerSample(hit.partialSeconds[0], rate);
    voice->envelopeCoef[2] = decayPerSample(hit.partialSeconds[1], rate);
    voice->envelopeCoef[3] =
        decayPerSample((1.17f - 0.07f * tomIndex(hit)) * (0.55f * hit.tension + 0.75f) * model.sweepMs / 1000.0f, rate);

    if (tt.model == TomClickModel && hit.tom <= 1) {
        tt.clickLevel = (0.32f * v + 0.74f) * (0.14f * M + 0.19f);
        tt.clickEnv = 1.0f;
        tt.clickFilterCoef[0] = onePoleCoefficient(M * 80.0f + 1.15f * f + 270.0f, kit->invRate);
        tt.clickFilterCoef[1] = onePoleCoefficient(1.23f * f + 560.0f, kit->invRate);
        tt.clickFilterCoef[2] = onePoleCoefficient(0.12f * f + 28.0f, kit->invRate);
        tt.clickCoef = decayPerSample((0.18f * M + 1.19f) * T0, rate);
    }
}

// The fundamental and four partials: stretched or offset ratios, a downward
// sweep and drifting start phases. The room left below the 0.433-rate step
// is floored at 0: a partial already at the band cap gets no sweep instead
// of an upward glide.
void setUpPartials(const KitState* kit, Voice* voice, const TomModelRow& model, const TomHit& hit) {
    const float rate = kit->rate;
    const float drift = kit->macros[MacroDrift];
    const float snap = kit->macros[MacroSnap];
    const float f = hit.fundamentalHz;
    const float M = hit.metalAmount;
    const float z2 = hit.drawB;

    const float stretch = 1.0f + 0.016f * drift * z2 + 0.03f * (M - 0.5f);
    const float offset = drift * (0.006f * static_cast<float>(hit.tom - 1) + 0.006f * z2);
    float ratio[4];
    for (int k = 0; k < 4; ++k) {
        const float r = model.ratio[k];
        ratio[k] = r > 1.07f ? r * stretch : r + offset;
    }
    voice->partialInc[0] = bandStep(f, rate, kit->phasePerHz);
    voice->partialInc[1] = bandStep(ratio[0] * f, rate, kit->phasePerHz);
    voice->partialInc[2] = bandStep(ratio[1] * f, rate, kit->phasePerHz);
    voice->partialInc[3] = bandStep(ratio[2] * f, rate, kit->phasePerHz);
    voice->extraInc[0] = bandStep(ratio[3] * f, rate, kit->phasePerHz);

    const float depth =
        (0.45f * snap + 0.78f) * (0.58f * hit.velocity + 0.48f) * (1.07f * hit.tension + 0.23f) * model.sweepScale;
    const float lim = 0.433f * rate * kit->phasePerHz;
    const float sweepShare[4] = {1.0f, 0.6f, 0.25f, 0.25f};
    for (int k = 0; k < 4; ++k) {
        const float inc = static_cast<float>(voice->partialInc[k]);
        const float room = maxf(lim - inc, 0.0f);
        voice->sweepDepth[k] = clampf(depth * sweepShare[k] * inc, 0.0f, room);
    }

    voice->partialPhase[0] = 0u;
    voice->partialPhase[1] = signedPhase(drift * z2 * 3e7f);
    voice->partialPhase[2] = signedPhase(drift * z2 * 6e7f);
    voice->partialPhase[3] = signedPhase(drift * z2 * 9e7f);
    voice->extraPhase[0] = signedPhase(z2 * 4.5e7f);
    voice->tunedTom.lfoPhase = signedPhase(hit.drawA * 5.2e8f);
}

// The beater: two oscillators, band-limited noise and its strike envelope,
// and the vibrato.
void setUpBeater(const KitState* kit, Voice* voice, const TomVariantRow& variant, const TomHit& hit) {
    TunedTomRegion& tt = voice->tunedTom;
    const float rate = kit->rate;
    const float tomF = tomIndex(hit);
    const float S = hit.snapAmount;
    const float M = hit.metalAmount;
    const float b = (0.17f * tomF + 1.05f) * hit.fundamentalHz + (0.42f * S + 0.75f) * variant.beaterHz;
    tt.beaterIncrement1 = bandStep(b, rate, kit->phasePerHz);
    tt.beaterIncrement2 = bandStep(1.41f * b, rate, kit->phasePerHz);
    tt.lfoIncrement = phaseIncrement(M * 7.4f + 4.0f + 2.0f * tomF, kit->phasePerHz);

    tt.noiseLowCoef = onePoleCoefficient((0.5f * S + 0.72f) * variant.noiseLowHz, kit->invRate);
    tt.noiseHighCoef = onePoleCoefficient((0.55f * S + 0.51f) * variant.noiseHighHz, kit->invRate);
    tt.beaterEnvCoef = decayPerSample((0.23f * hit.velocity + 0.85f + 0.27f * M) * variant.beaterMs / 1000.0f, rate);
}

// The style colouring's filter, sample-rate crush and closing gate.
void setUpStyle(const KitState* kit, Voice* voice, const TomHit& hit) {
    TunedTomRegion& tt = voice->tunedTom;
    const float rate = kit->rate;
    const float a = hit.styleAmount;
    const float M = hit.metalAmount;
    tt.styleCoef =
        onePoleCoefficient(1.28f * hit.fundamentalHz + 1550.0f * M + 2540.0f * (1.0f - a) + 850.0f, kit->invRate);
    tt.crushHold = static_cast<int32_t>(rate / (2800.0f * M + 12300.0f * (1.0f - a) + 6600.0f) + 0.5f);
    if (tt.crushHold < 1) {
        tt.crushHold = 1;
    }
    tt.gateHold = static_cast<int32_t>((0.47f - 0.24f * a) * hit.fundamentalSeconds * rate);
    tt.gateCoef = decayPerSample(0.044f * (1.0f - a) + 0.01f, rate);
}

// Pan, level and send; the generic per-pad tables are not used.
void setUpPanLevelSend(const KitState* kit, Voice* voice, const TomRow& row, const TomHit& hit) {
    const float drift = kit->macros[MacroDrift];
    const float space = kit->macros[MacroSpace];
    const float tomF = tomIndex(hit);
    const float v = hit.velocity;
    const float spread = static_cast<float>(row.spread);
    const float pan = 0.021f * drift * hit.drawB + (0.00065f * spread + 0.017f) * static_cast<float>(2 * hit.tom - 3);
    const float level = (0.53f * v + 0.47f) * v * (0.79f - 0.018f * tomF);
    voice->gainL = level * (1.0f - maxf(pan, 0.0f));
    voice->gainR = level * (1.0f + minf(pan, 0.0f));
    const float styleSend = row.style == TomStyleOvertones ? 1.45f : (row.style == TomStyleBright ? 0.67f : 1.0f);
    voice->send = (0.06f * tomF + 0.0037f * spread + 0.27f) * styleSend;
    const int32_t faction = kit->faction;
    if (faction == 0 || faction == 5 || faction == 7 || faction == 8) {
        voice->send *= 1.3f * (space * space) + 0.83f;
    }
}

// Attack ramp and length, from the unfloored decay times.
void setUpLength(const KitState* kit, Voice* voice, const TomVariantRow& variant, const TomHit& hit) {
    const float rate = kit->rate;
    voice->attackLength = static_cast<int32_t>(rate * (1.13f - 0.36f * hit.velocity) * variant.attackMs / 1000.0f) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    const float longest = maxf(maxf(hit.fundamentalSeconds, hit.partialSeconds[0]), hit.partialSeconds[1]);
    voice->length = static_cast<int32_t>(longest * rate * 1.9f) + voice->attackLength + 2;
}

}  // namespace

int32_t setupTunedTom(KitState* kit, uint32_t pad, float velocity) {
    return setupTunedTomWithRow(kit, pad, velocity, &TomRows[kit->design]);
}

int32_t setupTunedTomWithRow(KitState* kit, uint32_t pad, float velocity, const TomRow* recipe) {
    const int32_t tom = tomOfPad(pad);
    if (tom < 0) {
        return 0;
    }
    const TomRow& row = *recipe;
    if (row.model[tom] == 0) {
        return 0;
    }
    // A byte outside its table would index past it: such a tom is not ours.
    if (!rowIsPlayable(row, tom)) {
        return 0;
    }
    const TomModelRow& model = TomModels[row.model[tom]];
    const TomVariantRow& variant = TomVariants[row.variant[tom]];

    kitChokeTunedTom(kit, pad, static_cast<uint32_t>(tom));
    Voice* voice = kitStartVoice(kit, pad);
    const TomHit hit = drawHit(kit, voice, row, model, tom, velocity);
    setUpHeader(voice, row, hit);
    setUpWeights(kit, voice, model, variant, hit);
    setUpEnvelopes(kit, voice, model, hit);
    setUpPartials(kit, voice, model, hit);
    setUpBeater(kit, voice, variant, hit);
    setUpStyle(kit, voice, hit);
    if (tomHasShell(voice->tunedTom.model)) {
        setUpShellResonators(kit, voice, hit);
    } else {
        setUpRestrikes(kit, voice, hit);
    }
    // The first re-strike comes one interval after the hit.
    voice->tunedTom.restrikeAt = voice->tunedTom.restrikeInterval;
    setUpPanLevelSend(kit, voice, row, hit);
    setUpLength(kit, voice, variant, hit);
    // The kit rings at least as long as the voice and the bus tail.
    kitRaiseTail(kit, voice->length, kitBusTail(kit));
    return 1;
}
