#include "engine/models/modal.h"

#include "engine/data/kit_design_tables.h"
#include "engine/data/modal_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"
#include "engine/voice.h"

namespace {

// The recipe slot of a Modal pad, or -1.
int32_t modalSlotOfPad(uint32_t pad) {
    switch (pad) {
        case 7:
            return 0;
        case 9:
            return 1;
        case 10:
            return 2;
        case 15:
            return 3;
        default:
            return -1;
    }
}

// Models 11 and 16 alternate the polarity of their strikes and jitter their
// heights and gaps strongly.
bool isRattleModel(int32_t model) {
    return model == ModalRattleModel || model == ModalRollModel;
}

bool hasStrikeRow(int32_t model) {
    return model == ModalSlowingModel || model == ModalRattleModel || model == ModalAcceleratingModel ||
           model == ModalRollModel;
}

[[gnu::always_inline]] inline float nextModalNoise(ModalScalars* modal) {
    return noiseBipolar(noiseNext(&modal->modalNoise));
}

struct StrikeTrain {
    int32_t strikes;
    float intervalMs;
    float firstGain;
    float gainStep;
};

StrikeTrain strikeTrainOf(int32_t model, int32_t pattern, float amount, float colour) {
    StrikeTrain train = {1, 19.0f * amount + 10.0f, 1.0f, 0.63f};
    switch (pattern) {
        case ModalFlamPattern:
            train = {2, 25.0f * amount + 14.0f, 0.69f, 1.3f};
            break;
        case ModalClosingPattern:
            train = {static_cast<int32_t>(2.5f * amount) + 3, 45.0f * amount + 27.0f, 1.0f, 0.11f * colour + 0.59f};
            break;
        case ModalTriplePattern:
            train = {3, 12.0f * amount + 10.0f, 0.49f, 1.39f};
            break;
        case ModalRollPattern:
            train = {static_cast<int32_t>(5.0f * amount) + 4, 12.0f * colour + 13.0f, 0.48f, 0.96f};
            break;
        default:
            break;
    }
    if (hasStrikeRow(model)) {
        const ModalStrikeRow& row = ModalStrikeRows[model - ModalStrikeModelFirst];
        train.strikes = row.countBase + static_cast<int32_t>(colour * row.countScale);
        train.intervalMs = row.intervalSlopeMs * amount + row.intervalBaseMs;
        train.firstGain = row.firstGain;
        train.gainStep = row.gainStep;
    }
    return train;
}

// The five modes: detuned and level-spread by A, their decays tilted by M,
// and faded out towards the top of the audio band.
void setupModes(const KitState* kit, ModalRegion* modal, const ModalModelRow& row, float f, float T, float A, float M) {
    const float rate = kit->rate;
    for (int k = 0; k < 5; ++k) {
        const float kf = static_cast<float>(k);
        const bool odd = (k & 1) != 0;
        float detune = 1.0f;
        float spread = 0.0f;
        if (k > 0) {
            const float detuneTerm = (A - 0.5f) * (0.04f * kf + 0.02f);
            detune = odd ? 1.0f + detuneTerm : 1.0f - detuneTerm;
            const float spreadTerm = (2.0f * A - 1.0f) * (0.05f * kf + 0.19f);
            spread = odd ? spreadTerm : -spreadTerm;
        }
        const float fk = detune * f * row.modeRatio[k];
        const float Tk = (1.0f + 0.13f * kf * (M - 0.5f)) * T * row.modeDecay[k];
        phasorResonatorTuneInBand(&modal->modeCos[k], &modal->modeSin[k], kit->sineTable, fk, kit->phasePerHz, Tk,
                                  rate);
        const float fade = clampf((0.44f * rate - fk) / (0.1f * rate), 0.0f, 1.0f);
        modal->modeGain[k] = (1.0f + 0.22f * kf * (M - 0.5f)) * (1.0f + spread) * row.modeLevel[k] * fade;
    }
}

// The plucked body of models 8 and 9: a 112-step ring run once every
// decimation samples, so that it covers base frequencies down to 60 Hz.
void setupWaveguide(const KitState* kit, ModalRegion* modal, float f, float T, float A, float snapShaped) {
    const float period = kit->rate / maxf(60.0f, f);
    modal->decimation = static_cast<int32_t>(period / 105.0f) + 1;
    modal->decimationInverse = 1.0f / static_cast<float>(modal->decimation);
    const float steps = period / static_cast<float>(modal->decimation);
    modal->delaySteps = static_cast<int32_t>(clampf(steps, 3.0f, 109.0f));
    modal->delayFraction = clampf(steps - static_cast<float>(modal->delaySteps), 0.0f, 1.0f);
    modal->allpassCoef = 0.4f * A + 0.38f;
    modal->loopGain = clampf(1.0f - 4.3f / maxf(5.0f, T * f), 0.19f, 0.978f);
    modal->loopBlend = 0.31f * (1.0f - snapShaped) + 0.15f;
}

}  // namespace

bool modalEntryIsPlayable(const ModalEntry* entry) {
    return entry->model >= ModalModelFirst && entry->model <= ModalModelLast && entry->pattern <= ModalPatternLast;
}

int32_t setupModal(KitState* kit, uint32_t pad, float velocity) {
    const int32_t slot = modalSlotOfPad(pad);
    if (slot < 0 || !kitIsInitialised(kit) || kit->design < 0 || kit->design >= KitDesignCount || !(velocity > 0.0f)) {
        return 0;
    }
    const ModalEntry& entry = ModalRows[kit->design].slot[slot];
    // Model 0 means the pad has no modal recipe; a byte outside its table
    // would index past ModalModels or name a pattern that does not exist.
    if (!modalEntryIsPlayable(&entry)) {
        return 0;
    }
    const float baseSend = pad == 10 ? 0.48f : 0.32f;

    Voice* voice = kitStartVoice(kit, pad);
    ModalRegion* modal = &voice->modal;
    const int32_t model = entry.model;
    const int32_t pattern = entry.pattern;
    const ModalModelRow& row = ModalModels[model];
    const float rate = kit->rate;
    const float decay = kit->macros[MacroDecay];
    const float metal = kit->macros[MacroMetal];
    const float tune = kit->macros[MacroTune];
    const float snap = kit->macros[MacroSnap];
    const float drift = kit->macros[MacroDrift];

    const float v = clampf(velocity, 0.0f, 1.0f);
    const float S =
        clampf(0.28f * v + 0.0076f * static_cast<float>(entry.snapBias) + 0.31f * (snap - 0.42f), 0.08f, 1.0f);
    const float M = clampf(0.43f * (metal - 0.25f) + 0.58f * S + 0.16f, 0.08f, 1.0f);
    // Pattern 1 is the soft stroke: a darker tone filter and a longer burst.
    const float S1 = pattern == ModalSoftPattern ? 0.68f * S : S;
    const float A = static_cast<float>(entry.amount) / 100.0f;
    const float K = static_cast<float>(entry.colour) / 100.0f;
    modal->model = model;
    modal->pattern = pattern;
    modal->amountA = A;

    modal->bandLowCoef = onePoleCoefficient(2400.0f * M + 310.0f, kit->invRate);
    modal->bandHighCoef = onePoleCoefficient(9900.0f * M + 1600.0f, kit->invRate);
    modal->toneCoef = onePoleCoefficient(11000.0f * (S1 * S1) + 1000.0f, kit->invRate);

    modal->burstCoef = decayPerSample(0.011f * (1.0f - S1) + 0.0028f, rate);
    modal->transientCoef = decayPerSample(0.018f * K + 0.005f, rate);
    const float noiseSeconds = model == ModalAcceleratingModel ? 0.09f * K + 0.079f : 0.04f * K + 0.017f;
    modal->noiseEnvCoef = decayPerSample(noiseSeconds, rate);

    // One draw of the kit's noise seeds the voice's own generator (never 0).
    uint32_t seed = noiseNext(&kit->noiseState) | 1u;
    modal->modalNoise = noiseNext(&seed);
    const float z = noiseBipolar(modal->modalNoise);

    modal->noiseLevel = (0.52f * S1 + 0.62f) * (0.7f * K + 0.4f) * row.noiseWeight;
    modal->outputGain = (pad == 7 ? 0.86f : 0.82f) + (isRattleModel(model) ? 0.12f : 0.0f);
    modal->clickWeight = row.clickWeight;

    const float T = (0.21f * v + 0.84f) * static_cast<float>(entry.decayMs) / 1000.0f *
                    (0.6f * decay + 1.2f * (decay * decay) + 0.4f);
    const float f =
        fastExp((2.0f * tune - 1.0f) * 0.6931472f) * (1.0f + 0.021f * drift * z) * static_cast<float>(entry.baseHz);

    setupModes(kit, modal, row, f, T, A, M);

    const StrikeTrain train = strikeTrainOf(model, pattern, A, K);
    modal->pulsesLeft = train.strikes;
    modal->pulseInterval = static_cast<int32_t>(train.intervalMs * rate / 1000.0f) + 1;
    modal->pulseGain = train.firstGain;
    modal->pulseGainStep = train.gainStep;
    modal->nextPulse = 0;

    const float overtone = 0.3f * A + 1.32f;
    modal->harmonicFade = clampf((0.44f * rate - 3.0f * overtone * f) / (0.1f * rate), 0.0f, 1.0f);
    modal->bendDepth = model == ModalDeepBendModel ? 1.95f * K + 0.48f : 0.3f * S1 + 0.1f;
    modal->bendCoef = model == ModalFmModel ? decayPerSample(0.18f, rate) : decayPerSample(0.04f * A + 0.026f, rate);
    modal->auxIncrement[0] = bandStep(f, kit->rate, kit->phasePerHz);
    modal->auxIncrement[1] = bandStep(overtone * f, kit->rate, kit->phasePerHz);
    modal->auxCoef = decayPerSample(T, rate);
    modal->secondImpulseAt = (0.022f * A + 0.011f) * rate;

    if (model == ModalWaveguideModel || model == ModalAllpassWaveguideModel) {
        setupWaveguide(kit, modal, f, T, A, S1);
    }

    voice->voiceKind = pad == 7 ? 5 : 6;

    float lengthSeconds = 1.58f * T + train.intervalMs / 1000.0f * static_cast<float>(train.strikes) * 1.6f + 0.025f;
    if (pattern == ModalDampedPattern) {
        lengthSeconds = minf(lengthSeconds, 0.3f * T + 0.049f);
    }
    voice->length = static_cast<int32_t>(lengthSeconds * rate) + 1;
    voice->attackLength = static_cast<int32_t>(0.006f * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    modal->peakCoef = decayCoefficient(maxf(T, 0.04f), rate);

    const float pan = 0.045f * drift * z + 0.11f * (A - 0.5f) + ModalPan[slot];
    const float level = (0.5f * v + 0.5f) * v * (0.1f * S1 + 0.88f);
    voice->gainL = level * (1.0f - maxf(pan, 0.0f));
    voice->gainR = level * (1.0f + minf(pan, 0.0f));
    voice->send = baseSend + 0.12f * A;

    kitRaiseTail(kit, voice->length, kitBusTail(kit));
    return 1;
}

namespace {

// The strike impulse of this sample, or 0. A strike raises the envelopes,
// schedules the next strike and shapes the gaps by model.
template <int32_t model>
[[gnu::always_inline]] inline float strikeImpulse(ModalScalars* modal, int32_t position) {
    if (modal->pulsesLeft == 0 || position < modal->nextPulse) {
        return 0.0f;
    }
    const bool rattle = isRattleModel(model);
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
    const float* sine = kit->sineTable;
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
    const float offset = modal->bendEnv * sineLookup(kit->sineTable, modal->auxPhase[1]) *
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
    const float* sine = kit->sineTable;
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
            const float h = 0.25f * clampf(0.44f - 2.0f * step / 4294967296.0f, 0.0f, 1.0f);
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

// The common header words a modal sample reads and writes.
struct ModalVoiceWords {
    int32_t position;
    int32_t length;
    float attackInverse;
    float chokeGain;
    float chokeMultiplier;
    float peak;  // envelopeLevel[0] and [1]
};

// One sample of a modal voice of the given model whose words are held in
// modal and v.
template <int32_t model>
[[gnu::always_inline]] inline float modalSample(const KitState* kit, ModalScalars* modal, float* delayLine,
                                                ModalVoiceWords* v) {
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
    ModalScalars modal = voice->modal;
    ModalVoiceWords v = {voice->position,  voice->length,          voice->attackInverse,
                         voice->chokeGain, voice->chokeMultiplier, voice->envelopeLevel[0]};
    float* delayLine = voice->modal.delayLine;
    const float sideValue = voice->side;
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = modalSample<model>(kit, &modal, delayLine, &v);
        side[k] = sideValue;
    }
    static_cast<ModalScalars&>(voice->modal) = modal;
    voice->position = v.position;
    voice->chokeGain = v.chokeGain;
    voice->envelopeLevel[0] = v.peak;
    voice->envelopeLevel[1] = v.peak;
}

using ModalSliceRenderer = void (*)(const KitState*, Voice*, float*, float*, int32_t);

// By model; row 0 stands for a model outside the table, which takes every
// default path, as the plain model 1 does.
constexpr ModalSliceRenderer ModalSliceRenderers[ModalModelLast + 1] = {renderModelSlice<ModalModelFirst>,
                                                                        renderModelSlice<1>,
                                                                        renderModelSlice<2>,
                                                                        renderModelSlice<3>,
                                                                        renderModelSlice<4>,
                                                                        renderModelSlice<5>,
                                                                        renderModelSlice<6>,
                                                                        renderModelSlice<7>,
                                                                        renderModelSlice<8>,
                                                                        renderModelSlice<9>,
                                                                        renderModelSlice<10>,
                                                                        renderModelSlice<11>,
                                                                        renderModelSlice<12>,
                                                                        renderModelSlice<13>,
                                                                        renderModelSlice<14>,
                                                                        renderModelSlice<15>,
                                                                        renderModelSlice<16>};

}  // namespace

void renderModalSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    if (count < 1) {
        return;
    }
    const int32_t model = voice->modal.model;
    const bool known = model >= ModalModelFirst && model <= ModalModelLast;
    ModalSliceRenderers[known ? model : 0](kit, voice, sample, side, count);
}

float renderModal(const KitState* kit, Voice* voice) {
    float sample;
    float side;
    renderModalSlice(kit, voice, &sample, &side, 1);
    return sample;
}
