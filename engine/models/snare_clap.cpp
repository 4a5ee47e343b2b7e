// SnareClap set-up: the strikes, envelopes, filters, bursts and comb of a
// snare or clap hit, from its recipe row and the macros. The slice renderer
// is in snare_clap_render.cpp.
#include "engine/models/snare_clap.h"

#include "engine/data/kit_design_tables.h"
#include "engine/data/snare_clap_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/voice.h"

namespace {

// Pads compared with voice->pad: 1 is the snare and 4 is the clap.
constexpr int32_t SnarePad = 1;
constexpr int32_t ClapPad = 4;

// Values of the set-up that the voice does not keep.
struct SetupTimes {
    // Corner frequencies and times in seconds, which the variants and clamps adjust before they
    // become coefficients.
    float high;  // corner of the high noise low-pass, Hz
    float low;   // corner of the low noise low-pass, Hz
    float envTime;
    float bodyTime;
    float noiseTime;
};

bool inRange(int value, int first, int last) {
    return value >= first && value <= last;
}

// The model bytes index the model tables, so a byte outside its table
// declines the pad rather than reading past it.
bool recipeFits(const SnareClapRow& row, bool clap) {
    // A row with snareModel 0 declines both pads, including the clap.
    if (row.snareModel == 0) {
        return false;
    }
    if (clap) {
        // Bounds are inclusive. The variant is unsigned-compared only from above.
        return inRange(row.clapModel, ClapModelFirst, ClapModelLast) && row.clapVariant <= SnareClapVariantLast;
    }
    return inRange(row.snareModel, SnareModelFirst, SnareModelLast) && row.snareVariant <= SnareClapVariantLast;
}

// Schedules a strike ms milliseconds after the hit. Strikes that round to
// the same sample are kept one sample apart so that each one fires.
void addStrike(SnareClapRegion* sc, float ms, float level, float rate) {
    // Strikes beyond SnareClapStrikeMax are dropped silently.
    if (sc->strikeCount >= SnareClapStrikeMax) {
        return;
    }
    // Rounded to the nearest sample. For example, 10 ms at 48000 Hz gives 480.5, which becomes
    // 480.
    int32_t position = static_cast<int32_t>(ms * 0.001f * rate + 0.5f);
    if (sc->strikeCount > 0) {
        const int32_t previous = sc->strikePosition[sc->strikeCount - 1];
        // Strikes that collide are pushed forward. Two strikes at 0 ms land at samples 0 and 1,
        // and a third at 0 lands at 2.
        if (position <= previous) {
            position = previous + 1;
        }
    }
    sc->strikePosition[sc->strikeCount] = position;
    sc->strikeLevel[sc->strikeCount] = level;
    sc->strikeCount += 1;
}

void setupClap(const KitState* kit, SnareClapRegion* sc, const SnareClapRow& row, float pitchFactor, float v,
               float curve, float hz, SetupTimes* times) {
    const ClapModelRow& m = ClapModels[sc->model];
    // Thirteen rows without a filler: clap model k reads row k - 1.
    const float* baseLevels = ClapStrikeLevels[sc->model - 1];
    const float rate = kit->rate;
    const int32_t model = sc->model;
    const int32_t variant = sc->variant;

    sc->levelB = m.toneLevel;
    sc->levelC = (0.69f + 0.39f * sc->snapDepth) * m.clapLevel;
    sc->levelA = curve * m.tailLevel;

    // hz now holds the clap's spread-scaled base, from which the five partials below are derived.
    hz = hz * (0.7f + 0.35f * sc->brightness) * m.spread;
    const float ratios[5] = {2.64f, 4.07f, 5.93f, 8.03f, 0.84f};
    for (int i = 0; i < 5; ++i) {
        sc->phaseStep[i] = bandStep(ratios[i] * hz, kit->rate, kit->phasePerHz);
    }

    sc->preGain = m.gain * (0.9f + 0.36f * kit->macros[MacroDrive]);
    sc->outputGain = 1.04f;
    sc->pitchSweep = 0.09f;
    sc->airLevel = (0.78f + 0.28f * kit->macros[MacroSpace]) * m.airScale;

    if (clapHasBody(model)) {
        sc->bodyMix = ClapBodyMix[model - 1];
        sc->bodySmoothCoef = onePoleCoefficient(2700.0f + 1550.0f * sc->brightness, kit->invRate);
        // Capped at 0.54 radians per sample, whatever the pitch and the rate.
        sc->bodyFreq = minf((0.89f + 0.11f * pitchFactor) * (1050.0f + 790.0f * sc->brightness) * TwoPi / rate, 0.54f);
        sc->bodyDamp = 0.78f + 0.1f * (1.0f - sc->snapDepth);
    }

    // The hand strikes: the first at once, then one per non-zero gap.
    addStrike(sc, 0.0f, baseLevels[0], rate);
    float t = 0.0f;
    // The first zero gap ends the train, so later gaps after it are ignored.
    for (int k = 1; k <= 3 && row.clapGapMs[k - 1] != 0; ++k) {
        const float gap = static_cast<float>(row.clapGapMs[k - 1]);
        // The wide model stretches the gaps. A 10 ms gap becomes 5.64 + 5.3 = 10.94 ms.
        t += model == ClapWideModel ? 5.64f + 0.53f * gap : gap;
        // Only the second and third strikes follow velocity, from 0.74 up to 1 of their base
        // levels.
        float level = baseLevels[k] * (k <= 2 ? 0.74f + 0.26f * v : 1.0f);
        if (variant == SnareClapFlamVariant && k == 1) {
            level *= 0.6f;
        }
        if (variant == SnareClapShortGateVariant) {
            level *= 0.82f;
        }
        if (variant == SnareClapVelocityVariant) {
            level *= 0.86f + 0.2f * v;
        }
        addStrike(sc, t, level, rate);
    }
    if (variant == SnareClapLateStrikeVariant || variant == SnareClapDragVariant) {
        // The extra strike comes after the last hand strike: 14 ms for late strike and 7 ms for
        // drag.
        addStrike(sc, t + (variant == SnareClapLateStrikeVariant ? 14.0f : 7.0f), 0.26f + 0.19f * v, rate);
    }

    times->high = 7700.0f * m.spread;
    times->low = 510.0f * m.spread;
    times->envTime = m.envMs * 0.001f;
    // The tone decay follows the recipe alone, not the decay macro or drift.
    times->bodyTime = 0.02f + static_cast<float>(row.bodyMs) * 0.032f * 0.005f;
}

void setupSnare(const KitState* kit, SnareClapRegion* sc, const SnareClapRow& row, float decayFactor, float v,
                float curve, float hz, SetupTimes* times) {
    const SnareModelRow& s = SnareModels[sc->model];
    const float rate = kit->rate;
    const float snap = kit->macros[MacroSnap];
    const int32_t model = sc->model;
    const int32_t variant = sc->variant;

    sc->levelA = (0.88f + 0.23f * kit->macros[MacroMetal]) * (0.53f + 0.64f * curve) * s.noiseLevel;
    sc->levelB = (0.89f + 0.16f * v) * s.bodyLevel;
    sc->levelC = (0.46f + 0.78f * sc->snapDepth) * s.ringLevel;
    sc->pitchSweep = (0.56f + 0.62f * v) * s.sweepDepth;
    sc->outputGain = 0.98f;

    const float ratios[5] = {1.0f, s.ratio2, s.ratio3, 3.13f + 1.76f * sc->brightness, 0.52f + 1.37f * sc->brightness};
    for (int i = 0; i < 5; ++i) {
        sc->phaseStep[i] = bandStep(ratios[i] * hz, kit->rate, kit->phasePerHz);
    }

    // noiseTime was set by the caller before this call. The follower branch below scales it.
    sc->preGain = s.gain * (0.88f + 0.41f * kit->macros[MacroDrive]);

    times->high = s.highHz;
    times->low = s.lowHz;
    times->envTime = s.envMs * 0.001f;
    times->bodyTime = static_cast<float>(row.bodyMs) * 0.001f * decayFactor;

    if (model == SnareFollowerModel || model == SnareDeepFollowerModel) {
        sc->followCoef = onePoleCoefficient(8.5f + 8.0f * snap + 6.5f * sc->snapDepth, kit->invRate);
        times->noiseTime *= 1.11f;
        times->bodyTime *= 0.81f;
    }

    // The first stroke, then the flam strokes of the variant.
    const float first = (model == SnareDoubleStrokeModel && variant != SnareClapFlamVariant) ? 0.57f
                        : variant == SnareClapFlamVariant                                    ? 0.41f
                        : variant == SnareClapSoftFirstVariant                               ? 0.68f
                                                                                             : 0.99f;
    addStrike(sc, 0.0f, first, rate);
    const float b = static_cast<float>(row.flamMs);
    // With flamMs 20, flam strikes at 0, 9.6 and 20 ms, and drag strikes at 0, 9.8, 20 and 33.4
    // ms.
    if (variant == SnareClapFlamVariant) {
        addStrike(sc, 0.48f * b, 0.27f + 0.14f * v, rate);
        addStrike(sc, b, 1.0f, rate);
    } else if (variant == SnareClapDragVariant) {
        addStrike(sc, 0.49f * b, 0.39f, rate);
        addStrike(sc, b, 0.32f + 0.15f * v, rate);
        addStrike(sc, 1.67f * b, 0.22f + 0.08f * v, rate);
    } else if (model == SnareDoubleStrokeModel || variant == SnareClapSoftFirstVariant ||
               variant == SnareClapLateStrikeVariant) {
        addStrike(sc, b,
                  model == SnareDoubleStrokeModel ? 0.97f
                                                  : (variant == SnareClapSoftFirstVariant ? 0.78f : 0.43f + 0.25f * v),
                  rate);
    }
}

void applyVariantColour(SnareClapRegion* sc, SetupTimes* times) {
    // Runs for both kinds after their set-up and before setupEnvelopes, so the scaled times are
    // still clamped there.
    switch (sc->variant) {
        case SnareClapShortGateVariant:
            times->bodyTime *= 0.7f;
            times->noiseTime *= 0.71f;
            times->high *= 0.79f;
            break;
        case 11:
            sc->levelC *= 0.81f;
            times->noiseTime *= 1.18f;
            break;
        case 10:
            sc->levelB *= 1.13f;
            times->high *= 0.84f;
            break;
        case SnareClapVelocityVariant:
            sc->levelC *= 1.17f;
            times->low *= 1.23f;
            break;
        case SnareClapLongGateVariant:
        case 9:
            sc->levelB *= 1.07f;
            break;
        default:
            break;
    }
}

void setupEnvelopes(const KitState* kit, SnareClapRegion* sc, SetupTimes* times) {
    const float rate = kit->rate;
    // Body and noise times are held to 14 ms..1.25 s and 24 ms..1.65 s before they become
    // per-sample decays.
    times->bodyTime = clampf(times->bodyTime, 0.014f, 1.25f);
    times->noiseTime = clampf(times->noiseTime, 0.024f, 1.65f);
    sc->decayA = decayPerSample(times->bodyTime, rate);
    sc->decayB = decayPerSample(times->noiseTime, rate);
    // More snap shortens this envelope, and more brightness lengthens the next one.
    sc->decayC = decayPerSample(times->envTime * (1.18f - 0.37f * sc->snapDepth), rate);
    sc->decayD = decayPerSample(times->envTime * (0.96f + 0.31f * sc->brightness), rate);
    sc->decayE = decayPerSample(0.012f + 0.013f * (1.0f - sc->snapDepth), rate);
    // For example, at 48000 Hz, brightness 0 gives int(7.74) + 1 = 8 samples and brightness 1
    // gives int(2.87) + 1 = 3.
    sc->holdPeriod = static_cast<int32_t>(rate / (6200.0f + 10500.0f * sc->brightness)) + 1;
    sc->gate = 1.0f;
}

void setupFilters(const KitState* kit, SnareClapRegion* sc, float pitchFactor, const SetupTimes& times) {
    const bool clap = sc->kind == SnareClapKindClap;
    const float brightness = sc->brightness;
    // Pitch only partly moves the filters: pitchFactor 1 gives 1, and pitchFactor 2 gives 1.38.
    const float b = 0.62f + 0.38f * pitchFactor;
    const float svfHz = clap ? 630.0f + 570.0f * brightness : 360.0f + 305.0f * brightness;
    // Clamped so that the state-variable corner stays between 0.004 and 0.43.
    sc->svfFreq = clampf(TwoPiNextUp * svfHz * b / kit->rate, 0.004f, 0.43f);
    sc->svfDamp = (clap && sc->model == ClapResonantModel) ? 0.32f : 0.69f;
    const float invRate = kit->invRate;
    sc->noiseCoef[0] = onePoleCoefficient((0.53f + 0.94f * brightness) * b * times.high, invRate);
    sc->noiseCoef[1] = onePoleCoefficient((0.67f + 0.65f * brightness) * b * (clap ? 1950.0f : 2500.0f), invRate);
    sc->noiseCoef[2] = onePoleCoefficient((0.7f + 0.63f * brightness) * b * times.low, invRate);
    // The last corner follows brightness alone, not pitch or the recipe.
    sc->noiseCoef[3] = onePoleCoefficient(310.0f + 370.0f * brightness, invRate);
}

// Trains of decaying noise bursts; the gated models also close a gate after
// the noise has had its time.
void setupBursts(const KitState* kit, SnareClapRegion* sc, float noiseTime) {
    const bool clap = sc->kind == SnareClapKindClap;
    const int32_t model = sc->model;
    const bool gated = clap ? model == ClapGatedBurstModel : model == SnareGatedBurstModel;
    // Only the two gated models and the clap burst models get bursts. Every other model leaves the
    // burst fields as they were.
    if (!gated && !(clap && (model == ClapBurstModel || model == ClapLongBurstModel))) {
        return;
    }
    const float rate = kit->rate;
    const float space = kit->macros[MacroSpace];
    sc->burstsLeft = (clap && model == ClapLongBurstModel) ? 5 : 4;
    sc->burstLevel = gated ? 0.57f : 0.38f;
    // For example, 48000 Hz with brightness 0.5 gives int(648) + 1 = 649 samples between bursts.
    sc->burstInterval = static_cast<int32_t>(rate * (0.009f + 0.009f * (1.0f - sc->brightness))) + 1;
    sc->burstNext = sc->burstInterval;
    sc->burstDecay = decayPerSample(0.053f + 0.36f * noiseTime, rate);
    // Raises the air level to a floor but never lowers it.
    sc->airLevel = maxf(sc->airLevel, 0.17f + 0.14f * space);
    // Ungated burst models stop here and never set gateStart or gateDecay.
    if (!gated) {
        return;
    }
    if (sc->variant == SnareClapShortGateVariant) {
        sc->burstsLeft = 2;
        sc->burstLevel = 0.31f;
        sc->burstInterval = static_cast<int32_t>(0.0084f * rate) + 1;
        sc->burstNext = sc->burstInterval;
        sc->burstDecay = decayPerSample(0.045f + 0.14f * noiseTime, rate);
    } else if (sc->variant == SnareClapLongGateVariant) {
        sc->burstsLeft = 5;
        sc->burstInterval = static_cast<int32_t>(0.0168f * rate) + 1;
        sc->burstNext = sc->burstInterval;
        sc->burstLevel = 0.62f;
        sc->airLevel += 0.07f;
    }
    // The gate opens later with longer noise and more space. For example, noiseTime 0.3 and space
    // 0 give 48000 × 0.158 ≈ 7584 samples.
    sc->gateStart = static_cast<int32_t>(rate * (0.032f + 0.42f * noiseTime + 0.009f * space));
    sc->gateDecay = decayPerSample(0.009f + 0.012f * space, rate);
}

// The small decimated comb (either kind); returns the extra time the
// voice's length gives its tail: 0.2 s with the comb, 0.038 s without.
float setupComb(const KitState* kit, SnareClapRegion* sc) {
    if (sc->model != SnareClapCombModel) {
        return 0.038f;
    }
    const float rate = kit->rate;
    // At 48000 Hz the decimation is 10. The delay, counted in decimated samples, is then int(9.1
    // ms × 48000 / 10) = 43 for brightness 0.5, with at least 3.
    sc->combDecimation = static_cast<int32_t>(rate / 5100.0f) + 1;
    sc->combFeedback = 0.55f + 0.2f * sc->brightness;
    const int32_t delay = static_cast<int32_t>(rate * (6.1f + 6.0f * (1.0f - sc->brightness)) * 0.001f /
                                               static_cast<float>(sc->combDecimation));
    sc->combDelay = delay < 3 ? 3 : delay;
    sc->combLevel = 0.5f + 0.32f * kit->macros[MacroSpace];
    return 0.2f;
}

}  // namespace

int32_t setupSnareClap(KitState* kit, Voice* voice, int32_t design, float pitchFactor, float decayFactor, float v) {
    // A design index outside the table leaves the hit silent.
    if (design < 0 || design >= KitDesignCount) {
        return 0;
    }
    return setupSnareClapRecipe(kit, voice, SnareClapRows[design], pitchFactor, decayFactor, v);
}

int32_t setupSnareClapRecipe(KitState* kit, Voice* voice, const SnareClapRow& row, float pitchFactor, float decayFactor,
                             float v) {
    const int32_t pad = voice->pad;
    // Only pads 1 and 4 are accepted. Any other pad returns 0 with the region untouched.
    if (pad != SnarePad && pad != ClapPad) {
        return 0;
    }
    const bool clap = pad == ClapPad;
    if (!recipeFits(row, clap)) {
        return 0;
    }

    const float snap = kit->macros[MacroSnap];
    const float metal = kit->macros[MacroMetal];
    SnareClapRegion* sc = &voice->snareClap;
    sc->kind = clap ? SnareClapKindClap : SnareClapKindSnare;
    sc->model = clap ? row.clapModel : row.snareModel;
    sc->variant = clap ? row.clapVariant : row.snareVariant;
    sc->velocityCurve = static_cast<float>(row.curvePercent) * 0.01f;

    const float tone = static_cast<float>(clap ? row.clapTone : row.snareTone);
    // Velocity, snap, metal and the recipe's tone combined and held to 0..1.
    sc->brightness =
        clampf(0.29f * (v - 0.78f) + 0.2f * (snap - 0.5f) + 0.32f * (metal - 0.35f) + tone * 0.01f * 0.82f + 0.07f,
               0.0f, 1.0f);
    sc->snapDepth = clampf(0.32f * (snap - 0.25f) + 0.46f * v + 0.26f, 0.0f, 1.0f);

    // velocityCurve blends v² with v and maps the result into 0.66..1. For example, v = 0.5 with a
    // curve of 1 gives 0.25 × 0.34 + 0.66 = 0.745.
    const float curve = (sc->velocityCurve * (v * v) + (1.0f - sc->velocityCurve) * v) * 0.34f + 0.66f;
    const float hz = (0.985f + 0.026f * v) * static_cast<float>(row.baseHz) * pitchFactor;
    SetupTimes times;
    // Set before the kind's set-up because the snare follower models scale it there.
    times.noiseTime = static_cast<float>(clap ? row.clapNoiseMs : row.snareNoiseMs) * 0.001f * decayFactor;

    if (clap) {
        setupClap(kit, sc, row, pitchFactor, v, curve, hz, &times);
    } else {
        setupSnare(kit, sc, row, decayFactor, v, curve, hz, &times);
    }
    // The order matters: the variants adjust times, envelopes clamp them, filters read the
    // corners, and bursts use the clamped noise time.
    applyVariantColour(sc, &times);
    setupEnvelopes(kit, sc, &times);
    setupFilters(kit, sc, pitchFactor, times);
    setupBursts(kit, sc, times.noiseTime);
    const float tailExtra = setupComb(kit, sc);

    const float rate = kit->rate;
    // For example, a clap at 48000 Hz gives int(21.6) + 1 = 22 samples of attack.
    voice->attackLength = static_cast<int32_t>((clap ? 0.00045f : 0.00034f) * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    voice->send = static_cast<float>(clap ? row.clapSend : row.snareSend) * 0.01f;
    // The last strike is the latest one, because addStrike keeps positions rising.
    const float lastStrike = static_cast<float>(sc->strikePosition[sc->strikeCount - 1]);
    // For example, body 0.2 s, noise 0.3 s, no comb and a last strike at 0.02 s give 0.038 + 0.48
    // + 0.02 = 0.538 s, which is capped at 2.6 s.
    const float seconds = minf(tailExtra + 1.6f * maxf(times.bodyTime, times.noiseTime) + lastStrike / rate, 2.6f);
    voice->length = static_cast<int32_t>(rate * seconds);
    return 1;
}
