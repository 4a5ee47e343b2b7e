// Modal set-up: the strike train, the five modes, the noise and the
// auxiliary tones of each model, from a design's recipe and the macros.
// The renderer is in modal_render.cpp.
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
    // Maps the four Modal pads to recipe slots 0..3, which also index ModalPan.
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

// These four models take their strike train from ModalStrikeRows, indexed by model −
// ModalStrikeModelFirst.
bool hasStrikeRow(int32_t model) {
    return model == ModalSlowingModel || model == ModalRattleModel || model == ModalAcceleratingModel ||
           model == ModalRollModel;
}

struct StrikeTrain {
    int32_t strikes;
    float intervalMs;
    float firstGain;
    float gainStep;
};

StrikeTrain strikeTrainOf(int32_t model, int32_t pattern, float amount, float colour) {
    // Default: one strike, spaced 10 to 29 ms by amount, full height, each later strike at 0.63 of
    // the last.
    StrikeTrain train = {1, 19.0f * amount + 10.0f, 1.0f, 0.63f};
    switch (pattern) {
        case ModalFlamPattern:
            train = {2, 25.0f * amount + 14.0f, 0.69f, 1.3f};
            break;
        case ModalClosingPattern:
            // With amount 0.6 this gives int(1.5) + 3 = 4 strikes, 54 ms apart.
            train = {static_cast<int32_t>(2.5f * amount) + 3, 45.0f * amount + 27.0f, 1.0f, 0.11f * colour + 0.59f};
            break;
        case ModalTriplePattern:
            train = {3, 12.0f * amount + 10.0f, 0.49f, 1.39f};
            break;
        case ModalRollPattern:
            // The count grows from 4 at amount 0 to 9 at amount 1; colour sets the spacing.
            train = {static_cast<int32_t>(5.0f * amount) + 4, 12.0f * colour + 13.0f, 0.48f, 0.96f};
            break;
        default:
            break;
    }
    // A strike row replaces the whole train, including any pattern's count, with colour scaling
    // the count.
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
        // Mode 0 keeps the base frequency and level. Odd modes move up and even modes down. With A
        // = 1, mode 1 gets a detune of 1.03 and a spread of +0.24, and mode 2 gets 0.95 and −0.29.
        // A = 0.5 gives neither.
        if (k > 0) {
            const float detuneTerm = (A - 0.5f) * (0.04f * kf + 0.02f);
            detune = odd ? 1.0f + detuneTerm : 1.0f - detuneTerm;
            const float spreadTerm = (2.0f * A - 1.0f) * (0.05f * kf + 0.19f);
            spread = odd ? spreadTerm : -spreadTerm;
        }
        const float fk = detune * f * row.modeRatio[k];
        // M above 0.5 lengthens the higher modes: M = 1 scales mode 4's decay by 1.26.
        const float Tk = (1.0f + 0.13f * kf * (M - 0.5f)) * T * row.modeDecay[k];
        phasorResonatorTuneInBand(&modal->modeCos[k], &modal->modeSin[k], kit->sineSegments, fk, kit->phasePerHz, Tk,
                                  rate);
        // fade is 1 up to 0.34·rate and 0 from 0.44·rate. At 48 kHz that means full below 16.32
        // kHz and silent above 21.12 kHz.
        const float fade = clampf((0.44f * rate - fk) / (0.1f * rate), 0.0f, 1.0f);
        modal->modeGain[k] = (1.0f + 0.22f * kf * (M - 0.5f)) * (1.0f + spread) * row.modeLevel[k] * fade;
    }
}

// The plucked body of models 8 and 9: a 112-step ring run once every
// decimation samples, so that it covers base frequencies down to 60 Hz.
void setupWaveguide(const KitState* kit, ModalRegion* modal, float f, float T, float A, float snapShaped) {
    const float period = kit->rate / maxf(60.0f, f);
    // decimation keeps steps at or below about 105. At 48 kHz and 60 Hz: period 800, decimation 8,
    // 100 steps. At 1 kHz: period 48, decimation 1.
    modal->decimation = static_cast<int32_t>(period / 105.0f) + 1;
    modal->decimationInverse = 1.0f / static_cast<float>(modal->decimation);
    const float steps = period / static_cast<float>(modal->decimation);
    // The clamp to 109 leaves headroom in the 112-cell line.
    modal->delaySteps = static_cast<int32_t>(clampf(steps, 3.0f, 109.0f));
    modal->delayFraction = clampf(steps - static_cast<float>(modal->delaySteps), 0.0f, 1.0f);
    modal->allpassCoef = 0.4f * A + 0.38f;
    // T·f counts the periods in the decay. T = 0.5 s at 200 Hz gives 100 periods and a loop gain
    // of 0.957.
    modal->loopGain = clampf(1.0f - 4.3f / maxf(5.0f, T * f), 0.19f, 0.978f);
    modal->loopBlend = 0.31f * (1.0f - snapShaped) + 0.15f;
}

}  // namespace

bool modalEntryIsPlayable(const ModalEntry* entry) {
    return entry->model >= ModalModelFirst && entry->model <= ModalModelLast && entry->pattern <= ModalPatternLast;
}

int32_t setupModal(KitState* kit, uint32_t pad, float velocity) {
    const int32_t slot = modalSlotOfPad(pad);
    // !(velocity > 0) also rejects NaN. Every check comes before kitStartVoice, so a declined hit
    // allocates nothing.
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
    // Clamped to 0.08..1. With velocity 1, snapBias 0 and snap 0.42, S = 0.28.
    const float S =
        clampf(0.28f * v + 0.0076f * static_cast<float>(entry.snapBias) + 0.31f * (snap - 0.42f), 0.08f, 1.0f);
    // With metal 0.25 and S 0.28, M is about 0.32.
    const float M = clampf(0.43f * (metal - 0.25f) + 0.58f * S + 0.16f, 0.08f, 1.0f);
    // Pattern 1 is the soft stroke: a darker tone filter and a longer burst.
    const float S1 = pattern == ModalSoftPattern ? 0.68f * S : S;
    const float A = static_cast<float>(entry.amount) / 100.0f;
    const float K = static_cast<float>(entry.colour) / 100.0f;
    modal->model = model;
    modal->pattern = pattern;
    modal->amountA = A;

    // Cut-offs in Hz: M = 1 gives 2710 Hz and 11500 Hz.
    modal->bandLowCoef = onePoleCoefficient(2400.0f * M + 310.0f, kit->invRate);
    modal->bandHighCoef = onePoleCoefficient(9900.0f * M + 1600.0f, kit->invRate);
    modal->toneCoef = onePoleCoefficient(11000.0f * (S1 * S1) + 1000.0f, kit->invRate);

    // The burst lasts from 2.8 ms at S1 = 1 to 13.8 ms at S1 = 0, so the soft pattern's smaller S1
    // lengthens it.
    modal->burstCoef = decayPerSample(0.011f * (1.0f - S1) + 0.0028f, rate);
    modal->transientCoef = decayPerSample(0.018f * K + 0.005f, rate);
    const float noiseSeconds = model == ModalAcceleratingModel ? 0.09f * K + 0.079f : 0.04f * K + 0.017f;
    modal->noiseEnvCoef = decayPerSample(noiseSeconds, rate);

    // One draw of the kit's noise seeds the voice's own generator (never 0).
    uint32_t seed = noiseNext(&kit->noiseState) | 1u;
    modal->modalNoise = noiseNext(&seed);
    // This one draw sets both the pitch drift below and the pan offset.
    const float z = noiseBipolar(modal->modalNoise);

    modal->noiseLevel = (0.52f * S1 + 0.62f) * (0.7f * K + 0.4f) * row.noiseWeight;
    modal->outputGain = (pad == 7 ? 0.86f : 0.82f) + (isModalRattleModel(model) ? 0.12f : 0.0f);
    modal->clickWeight = row.clickWeight;

    // Velocity scales decayMs by 0.84 to 1.05, and the decay macro by 0.4 at 0 up to 2.2 at 1.
    const float T = (0.21f * v + 0.84f) * static_cast<float>(entry.decayMs) / 1000.0f *
                    (0.6f * decay + 1.2f * (decay * decay) + 0.4f);
    const float f = tunePitchRatio(tune) * (1.0f + 0.021f * drift * z) * static_cast<float>(entry.baseHz);

    setupModes(kit, modal, row, f, T, A, M);

    const StrikeTrain train = strikeTrainOf(model, pattern, A, K);
    modal->pulsesLeft = train.strikes;
    // The +1 keeps the gap at one sample or more. 29 ms at 48 kHz gives 1393.
    modal->pulseInterval = static_cast<int32_t>(train.intervalMs * rate / 1000.0f) + 1;
    modal->pulseGain = train.firstGain;
    modal->pulseGainStep = train.gainStep;
    // The first strike falls on the voice's first sample.
    modal->nextPulse = 0;

    const float overtone = 0.3f * A + 1.32f;
    modal->harmonicFade = clampf((0.44f * rate - 3.0f * overtone * f) / (0.1f * rate), 0.0f, 1.0f);
    modal->bendDepth = model == ModalDeepBendModel ? 1.95f * K + 0.48f : 0.3f * S1 + 0.1f;
    modal->bendCoef = model == ModalFmModel ? decayPerSample(0.18f, rate) : decayPerSample(0.04f * A + 0.026f, rate);
    modal->auxIncrement[0] = bandStep(f, kit->rate, kit->phasePerHz);
    modal->auxIncrement[1] = bandStep(overtone * f, kit->rate, kit->phasePerHz);
    modal->auxCoef = decayPerSample(T, rate);
    // In samples: 11 to 33 ms as A goes 0 to 1.
    modal->secondImpulseAt = (0.022f * A + 0.011f) * rate;

    if (model == ModalWaveguideModel || model == ModalAllpassWaveguideModel) {
        setupWaveguide(kit, modal, f, T, A, S1);
    }

    voice->voiceKind = pad == 7 ? RimKind : PercussionKind;

    // Covers the ring plus 1.6 times the strike train's span. With T = 0.5 s and one strike 20 ms
    // apart, the length is 0.847 s.
    float lengthSeconds = 1.58f * T + train.intervalMs / 1000.0f * static_cast<float>(train.strikes) * 1.6f + 0.025f;
    if (pattern == ModalDampedPattern) {
        // The damped pattern is cut short whatever its train.
        lengthSeconds = minf(lengthSeconds, 0.3f * T + 0.049f);
    }
    voice->length = static_cast<int32_t>(lengthSeconds * rate) + 1;
    voice->attackLength = static_cast<int32_t>(0.006f * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    modal->peakCoef = decayCoefficient(maxf(T, 0.04f), rate);

    const float pan = 0.045f * drift * z + 0.11f * (A - 0.5f) + ModalPan[slot];
    const float level = (0.5f * v + 0.5f) * v * (0.1f * S1 + 0.88f);
    // A positive pan lowers only the left gain and a negative pan only the right: pan 0.2 gives
    // gainL = 0.8·level and gainR = level.
    voice->gainL = level * (1.0f - maxf(pan, 0.0f));
    voice->gainR = level * (1.0f + minf(pan, 0.0f));
    voice->send = baseSend + 0.12f * A;

    // Raises the kit's tail so that it covers this voice's whole length.
    kitRaiseTail(kit, voice->length, kitBusTail(kit));
    return 1;
}
