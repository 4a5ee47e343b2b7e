// Modal renderer: slices of a voice of one model, its words held in locals
// over the slice; the model's own paths are chosen when the slice starts.
#include "engine/data/modal_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/modal.h"
#include "engine/voice.h"

namespace {

[[gnu::always_inline]] inline float nextModalNoise(ModalScalars* modal) {
    return noiseBipolar(noiseNext(&modal->modalNoise));
}

// The strike impulse of this sample, or 0. A strike raises the envelopes,
// schedules the next strike and shapes the gaps by model.
template <int32_t model>
[[gnu::always_inline]] inline float strikeImpulse(ModalScalars* modal, int32_t position) {
    if (modal->pulsesLeft == 0 || position < modal->nextPulse) {
        return 0.0f;
    }
    const bool rattle = isModalRattleModel(model);
    float x = modal->pulseGain;
    if (rattle) {
        x = modal->pulseGain * (0.8f + 0.2f * nextModalNoise(modal));
    }
    modal->burstEnv = maxf(modal->burstEnv, x);
    modal->transientEnv = maxf(modal->transientEnv, x);
    modal->noiseEnv = maxf(modal->noiseEnv, x);
    modal->auxEnv = maxf(modal->auxEnv, x);
    modal->bendEnv = maxf(modal->bendEnv, x);
    modal->pulseGain *= modal->pulseGainStep;
    modal->pulsesLeft -= 1;
    if (modal->pulsesLeft != 0) {
        const float z = nextModalNoise(modal);
        const float jitter = rattle ? 0.67f : 0.06f;
        const float interval = static_cast<float>(modal->pulseInterval);
        modal->nextPulse = position + static_cast<int32_t>(maxf(2.0f, (1.0f + jitter * z) * interval));
        if constexpr (model == ModalAcceleratingModel) {
            modal->pulseInterval = static_cast<int32_t>(maxf(2.0f, 0.947f * interval));
        } else if constexpr (model == ModalSlowingModel) {
            modal->pulseInterval += static_cast<int32_t>(0.082f * interval);
        } else if (modal->pattern == ModalClosingPattern) {
            modal->pulseInterval = static_cast<int32_t>(maxf(2.0f, 0.73f * interval));
        }
    }
    if (rattle && (modal->pulsesLeft & 1) != 0) {
        x = -x;
    }
    return x;
}

[[gnu::always_inline]] inline float sumOfModes(ModalScalars* modal, float excitation) {
    for (int k = 0; k < 5; ++k) {
        phasorResonatorStep(modal->modeCos[k], modal->modeSin[k], &modal->modeRe[k], &modal->modeIm[k],
                            excitation * modal->modeGain[k]);
    }
    return modal->modeIm[0] + modal->modeIm[1] + modal->modeIm[2] + modal->modeIm[3] + modal->modeIm[4];
}

// The bent step of the auxiliary oscillator, before its 1.85e9 limit.
[[gnu::always_inline]] inline float bentAuxStep(const ModalScalars* modal) {
    return static_cast<float>(modal->auxIncrement[0]) * (1.0f + modal->bendDepth * modal->bendEnv);
}

[[gnu::always_inline]] inline void advanceBentAux(ModalScalars* modal, float step) {
    modal->auxPhase[0] += static_cast<uint32_t>(minf(step, 1.85e9f));
}

// Model 13: two detuned oscillators with their third harmonics, smoothed.
[[gnu::always_inline]] inline float pairTone(const KitState* kit, ModalScalars* modal) {
    const SineSegment* sine = kit->sineSegments;
    modal->auxPhase[0] += modal->auxIncrement[0];
    modal->auxPhase[1] += modal->auxIncrement[1];
    const uint32_t p0 = modal->auxPhase[0];
    const uint32_t p1 = modal->auxPhase[1];
    const float o = sineLookup(sine, p0) + 0.73f * sineLookup(sine, p1) +
                    0.22f * modal->harmonicFade * (sineLookup(sine, 3u * p0) + 0.73f * sineLookup(sine, 3u * p1));
    modal->toneState += 0.35f * modal->bandLowCoef * (o - modal->toneState);
    return o;
}

// Model 15: the carrier's phase offset by the modulator, signed, so it goes
// float -> int32 -> u32 before it meets the phase.
[[gnu::always_inline]] inline uint32_t fmCarrierPhase(const KitState* kit, ModalScalars* modal) {
    modal->auxPhase[0] += modal->auxIncrement[0];
    modal->auxPhase[1] += modal->auxIncrement[1];
    const float offset = modal->bendEnv * sineLookup(kit->sineSegments, modal->auxPhase[1]) *
                         (0.43f * modal->amountA + 0.25f) * 1073741824.0f;
    return modal->auxPhase[0] + static_cast<uint32_t>(static_cast<int32_t>(offset));
}

// Models 8 and 9: the decimated delay line, linearly interpolated back up to
// the full rate and smoothed by the tone one-pole; returns toneState.
template <int32_t model>
[[gnu::always_inline]] inline float waveguideTone(ModalScalars* modal, float* line, float x, float band) {
    modal->decimationCount += 1;
    modal->delayInput += x + 0.13f * band * modal->decimationInverse * modal->burstEnv;
    if (modal->decimationCount >= modal->decimation) {
        int32_t r = modal->writeIndex - modal->delaySteps;
        if (r < 0) {
            r += ModalDelayLineSize;
        }
        const int32_t r2 = r == 0 ? ModalDelayLineSize - 1 : r - 1;
        const float dl = line[r] + modal->delayFraction * (line[r2] - line[r]);
        float w = dl + modal->loopBlend * (modal->delayCurrent - dl);
        if constexpr (model == ModalAllpassWaveguideModel) {
            float* s = modal->allpassState;
            const float u = w - modal->allpassCoef * s[0];
            const float w1 = s[0] + modal->allpassCoef * u;
            s[0] = u;
            const float t = w1 + 0.53f * s[1];
            w = s[1] - 0.53f * t;
            s[1] = t;
        }
        line[modal->writeIndex] = modal->delayInput + w * modal->loopGain;
        modal->delayInput = 0.0f;
        modal->writeIndex = (modal->writeIndex + 1) % ModalDelayLineSize;
        modal->delayPrevious = modal->delayCurrent;
        modal->delayCurrent = dl;
        modal->decimationCount = 0;
    }
    const float o = modal->delayPrevious + (modal->delayCurrent - modal->delayPrevious) * modal->decimationInverse *
                                               static_cast<float>(modal->decimationCount);
    modal->toneState += modal->toneCoef * (o - modal->toneState);
    return modal->toneState;
}

// The body of the sample, by model.
template <int32_t model>
[[gnu::always_inline]] inline float modalBody(const KitState* kit, ModalScalars* modal, float* delayLine, float x,
                                              float band, float noise, float click, float sum) {
    const SineSegment* sine = kit->sineSegments;
    switch (model) {
        case ModalNoisyModel:
            return click + 0.93f * sum + noise * (0.55f * sum + 1.0f);
        case ModalToneModel:
            modal->toneState += modal->bandLowCoef * (x - modal->toneState);
            return noise + click + 0.89f * sum + 0.38f * modal->toneState;
        case ModalSoftNoiseModel:
            return 0.55f * noise + click + sum;
        case ModalBentToneModel:
        case ModalSoftBentToneModel: {
            advanceBentAux(modal, bentAuxStep(modal));
            const float a = modal->auxEnv * sineLookup(sine, modal->auxPhase[0]);
            if constexpr (model == ModalBentToneModel) {
                return 0.78f * noise + click + 0.78f * sum + 0.36f * a;
            }
            return 1.35f * noise + click + 0.66f * sum + 0.13f * a;
        }
        case ModalWaveguideModel:
        case ModalAllpassWaveguideModel: {
            const float tone = waveguideTone<model>(modal, delayLine, x, band);
            return noise + 0.72f * click + sum + tone * (model == ModalAllpassWaveguideModel ? 1.35f : 1.82f);
        }
        case ModalPairToneModel: {
            const float o = pairTone(kit, modal);
            return click + 0.5f * sum + 0.52f * modal->auxEnv * (o - 0.6f * modal->toneState);
        }
        case ModalDeepBendModel: {
            const float step = bentAuxStep(modal);
            advanceBentAux(modal, step);
            // The second harmonic's level comes from the unlimited step.
            const float h = 0.25f * clampf(0.44f - 2.0f * step / PhaseTurn, 0.0f, 1.0f);
            const uint32_t p0 = modal->auxPhase[0];
            const float a14 = 0.61f * modal->auxEnv * (0.75f * sineLookup(sine, p0) + h * sineLookup(sine, 2u * p0));
            return noise + click + 0.52f * sum + a14;
        }
        case ModalFmModel: {
            const uint32_t carrier = fmCarrierPhase(kit, modal);
            return noise + click + 0.81f * sum + 0.31f * modal->auxEnv * sineLookup(sine, carrier);
        }
        default:  // the plain, double-strike, slowing, rattle, accelerating and roll models
            return noise + click + sum;
    }
}

// A modal voice as a slice sees it: its region's words but the delay line
// and the common header words it reads, the first group of which it also
// changes and stores back at the slice's end.
struct ModalVoice {
    ModalScalars modal;
    int32_t position;
    float chokeGain;
    float peak;  // envelopeLevel[0] and [1]

    int32_t length;
    float attackInverse;
    float chokeMultiplier;
};

ModalVoice loadModalVoice(const Voice* voice) {
    ModalVoice v;
    v.modal = voice->modal;
    v.position = voice->position;
    v.chokeGain = voice->chokeGain;
    v.peak = voice->envelopeLevel[0];
    v.length = voice->length;
    v.attackInverse = voice->attackInverse;
    v.chokeMultiplier = voice->chokeMultiplier;
    return v;
}

void storeModalVoice(const ModalVoice& v, Voice* voice) {
    static_cast<ModalScalars&>(voice->modal) = v.modal;
    voice->position = v.position;
    voice->chokeGain = v.chokeGain;
    voice->envelopeLevel[0] = v.peak;
    voice->envelopeLevel[1] = v.peak;
}

// One sample of a modal voice of the given model whose words are held in
// v (modal is &v->modal).
template <int32_t model>
[[gnu::always_inline]] inline float modalSample(const KitState* kit, ModalScalars* modal, float* delayLine,
                                                ModalVoice* v) {
    const int32_t position = v->position;

    float x = strikeImpulse<model>(modal, position);
    if (model == ModalDoubleStrikeModel && position == static_cast<int32_t>(modal->secondImpulseAt)) {
        x += 0.13f * modal->amountA + 0.11f;
    }

    const float n = nextModalNoise(modal);
    modal->bandLow += modal->bandLowCoef * (n - modal->bandLow);
    modal->bandHigh += modal->bandHighCoef * (n - modal->bandHigh);
    const float band = modal->bandHigh - modal->bandLow;

    const float click = modal->clickWeight * (0.23f * x + modal->transientEnv * band);
    const float noise = modal->noiseEnv * modal->noiseLevel * band;

    float excitation = x;
    if constexpr (model == ModalNoisyModel || model == ModalFmModel) {
        excitation += 0.021f * noise;
    } else if constexpr (model == ModalAcceleratingModel) {
        excitation += 0.044f * noise;
    }
    const float sum = sumOfModes(modal, excitation);
    const float y = modalBody<model>(kit, modal, delayLine, x, band, noise, click, sum);

    v->peak = maxf(v->peak * modal->peakCoef, absf(x));
    modal->burstEnv *= modal->burstCoef;
    modal->transientEnv *= modal->transientCoef;
    modal->noiseEnv *= modal->noiseEnvCoef;
    modal->bendEnv *= modal->bendCoef;
    modal->auxEnv *= modal->auxCoef;
    v->chokeGain *= v->chokeMultiplier;
    v->position = position + 1;

    const float endFade = minf(1.0f, v->attackInverse * static_cast<float>(v->length - position));
    return v->chokeGain * endFade * modal->outputGain * saturate(y);
}

// A slice of a voice of one model: the model's paths are chosen when the
// slice starts, its words held in locals until it ends.
template <int32_t model>
void renderModelSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    ModalVoice v = loadModalVoice(voice);
    float* delayLine = voice->modal.delayLine;
    const float sideValue = voice->side;  // no width
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = modalSample<model>(kit, &v.modal, delayLine, &v);
        side[k] = sideValue;
    }
    storeModalVoice(v, voice);
}

// By model; a model outside the table takes every default path, as the
// plain model 1 does.
constexpr SliceRenderers<ModalModelFirst, ModalModelLast> ModalRenderers =
    sliceRenderers<ModalModelFirst, ModalModelLast>(
        [](auto model) { return &renderModelSlice<decltype(model)::value>; }, ModalModelFirst);

}  // namespace

void renderModalSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    ModalRenderers.render(voice->modal.model, kit, voice, sample, side, count);
}
