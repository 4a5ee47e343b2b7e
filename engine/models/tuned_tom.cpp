// TunedTom set-up: everything the renderer needs is computed here once per
// hit. The per-sample renderer is in tuned_tom_render.cpp.
#include "engine/models/tuned_tom.h"

#include "engine/data/tom_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"

namespace {

constexpr float Ln2 = 0.6931472f;

// Tom 0..3 of a pad, or -1 for a pad that is no tom.
int32_t tomOfPad(uint32_t pad) {
    switch (pad) {
        case 13:
            return 0;
        case 5:
            return 1;
        case 14:
            return 2;
        case 6:
            return 3;
        default:
            return -1;
    }
}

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
    float v;
    float z1;
    float z2;
    float S;
    float M;
    float D;
    float t;
    float a;
    float f;
    float T0;
};

void setUpShellResonators(const KitState* kit, Voice* voice, const TomHit& hit, int32_t tom) {
    TunedTomRegion& tt = voice->tunedTom;
    const float rate = kit->rate;
    const float tune = kit->macros[MacroTune];
    const float drift = kit->macros[MacroDrift];
    const int variant = tt.variant;
    const float v = hit.v;
    const float S = hit.S;
    const float M = hit.M;

    float k = 0.0085f;
    float q = 0.059f;
    if (variant == 12) {
        k = 0.027f;
        q = 0.095f;
    } else if (variant == 13) {
        k = 0.0145f;
        q = 0.074f;
    } else if (variant == 14) {
        k = 0.0062f;
        q = 0.036f;
    }
    tt.restrikesLeft = 1;
    tt.restrikeInterval = static_cast<int32_t>((1.0f + 0.09f * hit.z1) * k * rate);

    const float p = (1.0f + 0.018f * drift * hit.z2) * fastExp(0.64f * (tune - 0.5f) * Ln2);
    // Both shell frequencies stay in the audio band, as every oscillator does.
    phasorResonatorTuneInBand(&tt.resonatorACoef[0], &tt.resonatorACoef[1], kit->sineTable, TomResonatorHz[tom][0] * p,
                              kit->phasePerHz, q * hit.D, rate);
    phasorResonatorTuneInBand(&tt.resonatorBCoef[0], &tt.resonatorBCoef[1], kit->sineTable, TomResonatorHz[tom][1] * p,
                              kit->phasePerHz, 0.64f * q * hit.D, rate);

    const float riseHz = variant == 12 ? 15.0f : (variant == 13 ? 32.0f : 77.0f);
    tt.riseCoef = onePoleCoefficient(riseHz, kit->invRate);
    tt.rise = 0.0f;
    tt.resonatorBWeight = (0.68f * v + 0.4f) * (0.28f * S + 0.2f + 0.34f * M);
    tt.resonatorAWeight = (0.54f * v + 0.57f) * (0.44f * S + 0.36f + 0.21f * M);
    if (variant == 14) {
        tt.gateHold = static_cast<int32_t>(hit.D * (0.052f - 0.021f * v) * rate);
        tt.gateCoef = decayPerSample(0.014f * (1.0f - v) + 0.045f, rate);
    }
}

void setUpRestrikes(const KitState* kit, Voice* voice, const TomHit& hit) {
    TunedTomRegion& tt = voice->tunedTom;
    const int variant = tt.variant;
    const float rate = kit->rate;
    if (variant == 11 || variant == 5) {
        tt.restrikesLeft = variant == 11 ? 2 : 3;
        tt.restrikeInterval = static_cast<int32_t>(rate * (0.002f * hit.z1 + 0.0051f * (1.0f - hit.S) + 0.0038f));
    } else if ((variant == 2 || variant == 9) && hit.v > 0.65f) {
        tt.restrikesLeft = 1;
        tt.restrikeInterval = static_cast<int32_t>(rate * (0.002f * hit.z1 + 0.008f * (1.0f - hit.S) + 0.007f));
    }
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

    const float rate = kit->rate;
    const float decay = kit->macros[MacroDecay];
    const float metal = kit->macros[MacroMetal];
    const float snap = kit->macros[MacroSnap];
    const float tune = kit->macros[MacroTune];
    const float drift = kit->macros[MacroDrift];
    const float space = kit->macros[MacroSpace];
    const float tomF = static_cast<float>(tom);

    // 1, 2: choke the same tom, then take and zero a voice.
    kitChokeTunedTom(kit, pad, static_cast<uint32_t>(tom));
    Voice* voice = kitStartVoice(kit, pad);
    TunedTomRegion& tt = voice->tunedTom;

    // 3: two noise samples; the third state goes on in the kit and the voice.
    TomHit hit;
    hit.v = minf(velocity, 1.0f);
    hit.z1 = noiseBipolar(noiseNext(&kit->noiseState));
    hit.z2 = noiseBipolar(noiseNext(&kit->noiseState));
    voice->noiseState = noiseNext(&kit->noiseState);
    const float v = hit.v;
    const float z1 = hit.z1;
    const float z2 = hit.z2;

    // 4: shaping values. The amount is clamped: above 1 the crush divisor
    // can reach 0 and the style corner and gate hold turn negative.
    hit.S = clampf((v - 0.6f) * 0.26f + (snap - 0.4f) * 0.45f + 0.008f * static_cast<float>(row.snapBias), 0.0f,
                   1.0f);
    hit.M = clampf(0.12f * v + (metal - 0.3f) * 0.61f + 0.0082f * static_cast<float>(row.metalBias) +
                       0.055f * drift * z2,
                   0.0f, 1.0f);
    hit.D = 0.88f * decay + 0.35f + 0.8f * (decay * decay);
    hit.t = 0.011f * static_cast<float>(row.tension);
    hit.a = clampf(static_cast<float>(row.styleAmount) / 100.0f, 0.0f, 1.0f);
    const float S = hit.S;
    const float M = hit.M;
    const float D = hit.D;
    const float t = hit.t;
    const float a = hit.a;

    // 5: fundamental.
    hit.f = (1.0f + 0.023f * drift * z1) * noteHz(row.note[tom]) * fastExp((2.0f * tune - 1.0f) * Ln2);
    const float f = hit.f;

    // 6: decay times.
    float T0 = (0.1f * v + 0.95f) * static_cast<float>(row.decayMs[tom]) / 1000.0f * D;
    if (row.style == 7) {
        T0 = T0 * (1.0f - 0.37f * a);
    }
    hit.T0 = T0;
    const float T1 = (0.48f * M + 0.78f) * model.decay1 * T0;
    const float T2 = (0.6f * M + 0.75f) * model.decay2 * T0;

    // 7: header.
    voice->voiceKind = 4;
    voice->envelopeLevel[2] = 1.0f;
    voice->envelopeLevel[3] = 1.0f;
    tt.model = row.model[tom];
    tt.variant = row.variant[tom];
    tt.style = row.style;
    tt.styleAmount = a;
    tt.beaterEnv = 1.0f;
    tt.gate = 1.0f;

    // 8: weights.
    tt.lfoDepth = drift * (0.45f + 0.55f * t);
    tt.shellWeight1 = (0.56f * v + 0.53f) * (0.65f * M + 0.48f);
    tt.snapWeight = S * (0.6f * v + 0.45f);
    tt.beaterLevel = (0.8f * v + 0.26f) * variant.beaterStrength * (0.78f * S + 0.44f);
    tt.shellWeight2 = (0.63f * v + 0.48f) * (0.8f * M + 0.31f);
    tt.fundamentalLevel = model.fundamentalLevel;
    tt.metalWeight = 0.53f * M + 0.12f;
    tt.modDepth = 0.42f * S + 0.12f + 0.34f * tt.shellWeight1;

    // 9: envelope coefficients.
    voice->envelopeCoef[0] = decayPerSample(T0, rate);
    voice->envelopeCoef[1] = decayPerSample(T1, rate);
    voice->envelopeCoef[2] = decayPerSample(T2, rate);
    voice->envelopeCoef[3] = decayPerSample((1.17f - 0.07f * tomF) * (0.55f * t + 0.75f) * model.sweepMs / 1000.0f, rate);

    // 10: the noise click of model 7 on the two low toms.
    if (tt.model == 7 && tom <= 1) {
        tt.clickLevel = (0.32f * v + 0.74f) * (0.14f * M + 0.19f);
        tt.clickEnv = 1.0f;
        tt.clickFilterCoef[0] = onePoleCoefficient(M * 80.0f + 1.15f * f + 270.0f, kit->invRate);
        tt.clickFilterCoef[1] = onePoleCoefficient(1.23f * f + 560.0f, kit->invRate);
        tt.clickFilterCoef[2] = onePoleCoefficient(0.12f * f + 28.0f, kit->invRate);
        tt.clickCoef = decayPerSample((0.18f * M + 1.19f) * T0, rate);
    }

    // 11: partial frequencies.
    const float stretch = 1.0f + 0.016f * drift * z2 + 0.03f * (M - 0.5f);
    const float offset = drift * (0.006f * static_cast<float>(tom - 1) + 0.006f * z2);
    float ratio[4];
    for (int k = 0; k < 4; ++k) {
        const float r = model.ratio[k];
        ratio[k] = r > 1.07f ? r * stretch : r + offset;
    }
    voice->partialInc[0] = bandStep(f, kit->rate, kit->phasePerHz);
    voice->partialInc[1] = bandStep(ratio[0] * f, kit->rate, kit->phasePerHz);
    voice->partialInc[2] = bandStep(ratio[1] * f, kit->rate, kit->phasePerHz);
    voice->partialInc[3] = bandStep(ratio[2] * f, kit->rate, kit->phasePerHz);
    voice->extraInc[0] = bandStep(ratio[3] * f, kit->rate, kit->phasePerHz);

    // 12: pitch sweep. The room left below the 0.433-rate step is floored at
    // 0: a partial already at the band cap gets no sweep instead of an
    // upward glide.
    const float depth = (0.45f * snap + 0.78f) * (0.58f * v + 0.48f) * (1.07f * t + 0.23f) * model.sweepScale;
    const float lim = 0.433f * rate * kit->phasePerHz;
    const float sweepShare[4] = {1.0f, 0.6f, 0.25f, 0.25f};
    for (int k = 0; k < 4; ++k) {
        const float inc = static_cast<float>(voice->partialInc[k]);
        const float room = maxf(lim - inc, 0.0f);
        voice->sweepDepth[k] = clampf(depth * sweepShare[k] * inc, 0.0f, room);
    }

    // 13: start phases.
    voice->partialPhase[0] = 0u;
    voice->partialPhase[1] = signedPhase(drift * z2 * 3e7f);
    voice->partialPhase[2] = signedPhase(drift * z2 * 6e7f);
    voice->partialPhase[3] = signedPhase(drift * z2 * 9e7f);
    voice->extraPhase[0] = signedPhase(z2 * 4.5e7f);
    tt.lfoPhase = signedPhase(z1 * 5.2e8f);

    // 14: beater oscillators and vibrato.
    const float b = (0.17f * tomF + 1.05f) * f + (0.42f * S + 0.75f) * variant.beaterHz;
    tt.beaterIncrement1 = bandStep(b, kit->rate, kit->phasePerHz);
    tt.beaterIncrement2 = bandStep(1.41f * b, kit->rate, kit->phasePerHz);
    tt.lfoIncrement = phaseIncrement(M * 7.4f + 4.0f + 2.0f * tomF, kit->phasePerHz);

    // 15: noise filters and the strike envelope.
    tt.noiseLowCoef = onePoleCoefficient((0.5f * S + 0.72f) * variant.noiseLowHz, kit->invRate);
    tt.noiseHighCoef = onePoleCoefficient((0.55f * S + 0.51f) * variant.noiseHighHz, kit->invRate);
    tt.beaterEnvCoef = decayPerSample((0.23f * v + 0.85f + 0.27f * M) * variant.beaterMs / 1000.0f, rate);

    // 16: style filter, crush and gate.
    tt.styleCoef = onePoleCoefficient(1.28f * f + 1550.0f * M + 2540.0f * (1.0f - a) + 850.0f, kit->invRate);
    tt.crushHold = static_cast<int32_t>(rate / (2800.0f * M + 12300.0f * (1.0f - a) + 6600.0f) + 0.5f);
    if (tt.crushHold < 1) {
        tt.crushHold = 1;
    }
    tt.gateHold = static_cast<int32_t>((0.47f - 0.24f * a) * T0 * rate);
    tt.gateCoef = decayPerSample(0.044f * (1.0f - a) + 0.01f, rate);

    // 17, 18: re-strikes, or the shell resonators of models 16 and 17.
    if (tt.model == 16 || tt.model == 17) {
        setUpShellResonators(kit, voice, hit, tom);
    } else {
        setUpRestrikes(kit, voice, hit);
    }
    // 19: the first re-strike comes one interval after the hit.
    tt.restrikeAt = tt.restrikeInterval;

    // 20: pan, level and send; the generic per-pad tables are not used.
    const float spread = static_cast<float>(row.spread);
    const float pan = 0.021f * drift * z2 + (0.00065f * spread + 0.017f) * static_cast<float>(2 * tom - 3);
    const float level = (0.53f * v + 0.47f) * v * (0.79f - 0.018f * tomF);
    voice->gainL = level * (1.0f - maxf(pan, 0.0f));
    voice->gainR = level * (1.0f + minf(pan, 0.0f));
    const float styleSend = row.style == 4 ? 1.45f : (row.style == 3 ? 0.67f : 1.0f);
    voice->send = (0.06f * tomF + 0.0037f * spread + 0.27f) * styleSend;
    const int32_t faction = kit->faction;
    if (faction == 0 || faction == 5 || faction == 7 || faction == 8) {
        voice->send *= 1.3f * (space * space) + 0.83f;
    }

    // 21, 22: attack ramp and length (from the unfloored times).
    voice->attackLength = static_cast<int32_t>(rate * (1.13f - 0.36f * v) * variant.attackMs / 1000.0f) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    voice->length =
        static_cast<int32_t>(maxf(maxf(T0, T1), T2) * rate * 1.9f) + voice->attackLength + 2;

    // 23: the kit rings at least as long as the voice and the bus tail.
    kitRaiseTail(kit, voice->length, kitBusTail(kit));
    return 1;
}
