// LowModes set-up and renderer. The modes are tuned from the design's low
// frequency and its faction's ratios; the body layer's oscillators supply
// the tonal colour that factionBlend, the core's own mix per faction (not
// the OscillatorBank's faction mixer), adds on top.
#include "engine/models/low_modes.h"

#include "engine/data/kit_design_tables.h"
#include "engine/data/layered_tables.h"
#include "engine/data/low_mode_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/articulation.h"
#include "engine/models/body_layer.h"
#include "engine/voice.h"

namespace {

// The tuning mode selects a re-strike delay; a content byte outside 0..3
// counts as the nearest mode instead of reading past the table.
int32_t safeMode(const KitDesignTuningsRow* tunings) {
    // With four restrike delays, a mode byte of 7 becomes 3 and a byte of -2 becomes 0, so every
    // later use of mode, as an index into RestrikeDelay and RestrikeScale or in the comparisons in
    // tuneModes, stays inside 0..3.
    int32_t mode = tunings->mode;
    if (mode < 0) {
        return 0;
    }
    return mode >= RestrikeDelayCount ? RestrikeDelayCount - 1 : mode;
}

// The decay base between the faction's short and long time, chosen by the
// design's tuning factor.
float baseDecayOf(int32_t faction, const KitDesignTuningsRow* tunings, float decayFactor) {
    const LowModeDecayRow& d = LowModeDecay[faction];
    // The factor maps linearly from 0.32..1.80 onto 0..1, with values outside clamped. For
    // example, a factor of 1.06 gives u = 0.5, so the base lies halfway between the faction's
    // short and long time before decayFactor scales it.
    float u = clampf((tunings->factor - 0.32f) / 1.48f, 0.0f, 1.0f);
    return (d.shortTime + (d.longTime - d.shortTime) * u) * decayFactor;
}

// Frequencies, decay radii and levels of the four modes. The rotation is
// normalised to unit length by one Newton step so the table's
// interpolation error does not change a mode's decay.
void tuneModes(const KitState* kit, Voice* voice, const float* r, const KitDesignTuningsRow* tunings, float pitchFactor,
               float baseDecay, int32_t mode) {
    const LowModeRow& row = LowModeRows[voice->faction];
    const float metal = voice->metalAmount;
    // Mode 0 sits on lowHz itself and the other three on the faction's ratios above it.
    const float ratio[LowModeCount] = {1.0f, row.ratio1, row.ratio2, row.ratio3};
    // These scale each mode's decay time relative to mode 0. Mode 1 follows sustain, mode 2
    // follows the voice's metal amount and mode 3 follows snap.
    const float decayScale[LowModeCount] = {1.0f, 0.08f * r[DesignSustain] + 0.75f, 0.19f * metal + 0.37f,
                                            0.13f * r[DesignSnap] + 0.35f};
    // This is the starting amplitude of each mode before the snap and restrike-mode adjustments
    // below. Mode 1 falls as snap rises, and mode 2 takes its level straight from the faction row.
    float level[LowModeCount] = {0.1f * r[DesignSustain] + 0.78f, 0.15f * (1.0f - r[DesignSnap]) + 0.19f, row.level2,
                                 0.095f * metal + 0.255f};
    const float lowHz = tunings->lowHz;
    for (int i = 0; i < LowModeCount; ++i) {
        float f = lowHz * pitchFactor * ratio[i];
        if (i >= 1) {
            // Modes 1 to 3 are spread by the design's metal value around 0.5. At r[DesignMetal] =
            // 1, mode 3 is raised by 1 + 0.025 * 3 * 0.5, which is 3.75%, while 0.5 leaves every
            // mode on its ratio.
            f = f * (1.0f + 0.025f * static_cast<float>(i) * (r[DesignMetal] - 0.5f));
        }
        // Mode 3 is kept above 184 Hz times pitchFactor. With lowHz 50, pitchFactor 1 and a mode-3
        // frequency of 150 Hz, it is moved to 184 + 0.39 * 50, which is 203.5 Hz.
        if (i == 3 && f < 184.0f * pitchFactor) {
            f = 184.0f * pitchFactor + 0.39f * lowHz * pitchFactor;
        }
        // The increment is the mode's phase advance per sample, and the sine and cosine looked up
        // from it form the rotation by that angle.
        uint32_t inc = bandStep(f, kit->rate, kit->phasePerHz);
        float sv = sineLookup(kit->sineSegments, inc);
        float cv = sineLookup(kit->sineSegments, inc + QuarterTurn);
        // The factor (3 - s² - c²) / 2 corrects the rotation's length to 1. If the table gives sv²
        // + cv² = 1.02, the factor is 0.99, and sqrt(1.02) * 0.99 ≈ 0.9999. The rotation's
        // magnitude therefore equals the decay radius alone.
        float radius = decayPerSample(baseDecay * decayScale[i], kit->rate) * (3.0f - sv * sv - cv * cv) / 2.0f;
        LowMode& m = voice->lowModes.modes[i];
        // phasorResonatorStep multiplies re and im by this scaled rotation each sample, so the
        // phasor turns at f while shrinking by the radius.
        m.rotCos = cv * radius;
        m.rotSin = sv * radius;

        if (i >= 2) {
            // Modes 2 and 3 gain with snap, from ×0.73 at snap 0 to ×1.22 at snap 1.
            level[i] *= 0.49f * voice->snapAmount + 0.73f;
        }
        // Restrike mode 3 lifts mode 1 by 30%, and mode 0 (the shortest delay) softens mode 3 by
        // 18%.
        if (i == 1 && mode == 3) {
            level[i] *= 1.3f;
        }
        if (i == 3 && mode == 0) {
            level[i] *= 0.82f;
        }
        // The phasor starts at angle zero with its full level on re. Because renderLowModes
        // outputs im, each mode's output begins at 0 and rises as a sine.
        m.re = level[i];
        m.im = 0.0f;
    }
}

// These levels are fixed per hit; renderLowModes scales the band and tone levels by strikeEnv each
// sample.
void setStrikeLevels(Voice* voice, const float* r, int32_t mode) {
    const LowModeRow& row = LowModeRows[voice->faction];
    LowModesRegion& lm = voice->lowModes;
    static const float RestrikeScale[RestrikeDelayCount] = {0.31f, 0.71f, 1.0f, 1.0f};
    // Velocity scales the noise band from ×0.45 at velocity 0 to ×1.0 at velocity 1, on top of the
    // design's noise amount.
    lm.bandLevel = row.bandLevel * (0.71f * r[DesignNoise] + 0.4f) * (0.55f * voice->velocity + 0.45f);
    lm.toneLevel = row.toneLevel * (0.58f * voice->snapAmount + 0.39f);
    // The restrike is quieter for the short delays (×0.31 for mode 0 and ×0.71 for mode 1) and
    // full for modes 2 and 3.
    lm.restrikeLevel = row.restrikeLevel * RestrikeScale[mode];
}

void setNoiseFilters(const KitState* kit, Voice* voice, const float* r) {
    // Over r from 0 to 1, the low pole runs 150..480 Hz, the high pole 980..4580 Hz and the tone
    // pole 85..330 Hz. renderLowModes subtracts the low output from the high one to get a band
    // between them.
    voice->noiseCoefLow = onePoleCoefficient(330.0f * r[DesignSnap] + 150.0f, kit->invRate);
    voice->noiseCoefHigh = onePoleCoefficient(3600.0f * r[DesignTone] + 980.0f, kit->invRate);
    voice->noiseCoefTone = onePoleCoefficient(245.0f * r[DesignTone] + 85.0f, kit->invRate);
}

void setTiming(const KitState* kit, Voice* voice, const float* r, float baseDecay, int32_t mode) {
    const float rate = kit->rate;
    // Envelope 0 follows the base decay and envelope 1 falls 0.32 times as long, so it dies first.
    voice->envelopeCoef[0] = decayPerSample(baseDecay, rate);
    voice->envelopeCoef[1] = decayPerSample(0.32f * baseDecay, rate);
    // This is the restrike's sample position: the delay for the mode, stretched ×0.88..×1.27 by
    // motion and truncated. renderLowModes tests for equality, so the restrike fires once.
    voice->lowModes.restrikeAt = static_cast<int32_t>(rate * RestrikeDelay[mode] * (0.39f * r[DesignMotion] + 0.88f));
    // The attack runs from 0.6 ms at snap 1 to 2.7 ms at snap 0, and the +1 keeps it from being 0
    // so attackInverse stays finite. At 48 kHz with snap 0, 0.0027 * 48000 = 129.6, which
    // truncates to 129, plus 1 gives 130 samples.
    voice->attackLength = static_cast<int32_t>(((1.0f - r[DesignSnap]) * 0.0021f + 0.0006f) * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    voice->strikeEnv = 1.0f;
    voice->strikeEnvCoef = decayPerSample((1.0f - r[DesignSnap]) * 0.033f + 0.016f, rate);
    // For example, a base decay of 1 s gives a length of 1.62 s. The 7.5 s cap bounds long decays.
    voice->length = static_cast<int32_t>(minf(1.56f * baseDecay + 0.06f, 7.5f) * rate);
}

// The faction's blend of the mode mix v with the body oscillators.
float factionBlend(Voice* voice, const SineSegment* sine, const float y[LowModeCount], float v, float n) {
    // H and K are body envelopes 0 and 1, and E, F and J are sines at body phases 0, 1 and 2. G is
    // the fifth harmonic of phase 0 (5 × phase wraps round), and L is the body LFO mapped to 0..1.
    // The body state is only read here; renderLowModes advances it afterwards.
    const BodyLayerRegion& body = voice->bodyLayer;
    const float H = body.bodyEnv[0];
    const float K = body.bodyEnv[1];
    const float E = sineLookup(sine, body.bodyPhase[0]);
    const float F = sineLookup(sine, body.bodyPhase[1]);
    const float G = sineLookup(sine, 5u * body.bodyPhase[0]);
    const float J = sineLookup(sine, body.bodyPhase[2]);
    const float L = 0.5f + 0.5f * sineLookup(sine, body.bodyLfoPhase);
    // This is noise, mostly the high-pole output, under body envelope 2 and the body's noise
    // scale. Only factions 3, 5 and 7 and the default case use it.
    const float u = (0.19f * n + 0.34f * voice->noiseLpHigh) * body.bodyEnv[2] * body.bodyNoiseScale;
    const float T = voice->noiseLpTone;
    // Each faction mixes v with its own body terms, and a faction outside 0..12 takes the default
    // mix. Factions 2, 7, 9, 10, 12 and the default also tap individual modes through y.
    switch (voice->faction) {
        case 0:
            return H * (0.31f * E + 0.13f * F) + 0.75f * saturate(1.76f * v);
        case 1:
            return 0.7f * v + H * (0.52f * E + 0.08f * F) + 0.08f * K * J;
        case 2:
            return 0.19f * y[2] + 0.84f * v + 0.25f * H * E + 0.22f * K * T;
        case 3:
            return 0.66f * v + 0.44f * H * E + 0.25f * K * F + u;
        case 4:
            return 0.69f * v + 0.38f * H * saturate(1.46f * (E + 0.2f * F)) + 0.16f * K * J;
        case 5:
            return 0.73f * v + 0.44f * H * E + 0.2f * K * F + 0.5f * u;
        case 6:
            return 0.68f * v + 0.45f * H * E + 0.26f * K * F + 0.12f * K * J;
        case 7:
            return 0.31f * y[3] + 0.71f * v + 0.42f * H * E + 0.74f * u;
        case 8: {
            float saws =
                polyBlepSaw(body.bodyPhase[0], body.bodyInc[0]) + polyBlepSaw(body.bodyPhase[1], body.bodyInc[1]);
            float lp = svfStep(voice, saws, 7.0f * K + 1.9f + 5.4f * L);
            return 0.62f * v + H * (0.38f * E + 0.42f * lp);
        }
        case 9:
            return 0.21f * y[2] + 0.82f * v + 0.25f * H * E + 0.2f * K * T;
        case 10:
            return 0.67f * v + H * (0.48f * E + 0.17f * F + 0.24f * G * L) + 0.1f * y[3];
        case 11:
            return 0.66f * v + H * (0.52f * E + 0.13f * F) + 0.16f * K * J;
        case 12: {
            float lp = svfStep(voice, 0.24f * J + polyBlepSaw(body.bodyPhase[0], body.bodyInc[0]), 19.0f * K + 1.6f);
            return 0.12f * K * F + 0.49f * y[0] + 0.66f * v + H * (0.3f * E + 0.54f * (0.63f * K + 0.37f) * lp);
        }
        default:
            return 0.19f * y[2] + 0.78f * v + H * (0.3f * E + 0.14f * F) + 0.39f * u;
    }
}

// Products of the modes that give each faction its growl.
float modeProducts(int32_t faction, const float y[LowModeCount], float motionAmount) {
    // Every faction gets the y0·y1 product, whose sum and difference frequencies grow with motion.
    // Factions 1, 12, 8 and 11 add further mode products.
    float a = y[0] * y[1] * (0.35f * motionAmount + 0.23f);
    if (faction == 1 || faction == 12) {
        a += 0.49f * y[1] * y[2];
    }
    if (faction == 8) {
        a += 0.48f * y[3] * (y[1] - y[2]);
    }
    if (faction == 11) {
        a += 0.24f * y[0] * (y[1] + y[2]);
    }
    return a;
}

}  // namespace

void setupLowModes(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const KitDesignTuningsRow* tunings,
                   float pitchFactor, float decayFactor) {
    // The order of steps matters. mode and baseDecay are computed once and shared by the tuning,
    // strike and timing steps.
    const float* r = params->r;
    const int32_t mode = safeMode(tunings);
    const float baseDecay = baseDecayOf(voice->faction, tunings, decayFactor);
    tuneModes(kit, voice, r, tunings, pitchFactor, baseDecay, mode);
    setStrikeLevels(voice, r, mode);
    setNoiseFilters(kit, voice, r);
    setTiming(kit, voice, r, baseDecay, mode);
    // The reverb send runs from 0.035 to 0.135 as space goes from 0 to 1.
    voice->send = 0.1f * r[DesignSpace] + 0.035f;
}

float renderLowModes(const KitState* kit, Voice* voice) {
    LowModesRegion& lm = voice->lowModes;
    const SineSegment* sine = kit->sineSegments;
    float excite0 = 0.0f;
    float excite2 = 0.0f;
    // Because this tests for equality against the position, the restrike kick lands on one sample
    // only. It adds to the strike envelope and excites mode 0, and mode 2 at 63%.
    if (voice->position == lm.restrikeAt) {
        voice->strikeEnv += lm.restrikeLevel;
        excite0 = lm.restrikeLevel;
        excite2 = 0.63f * lm.restrikeLevel;
    }

    // One noise sample per call feeds all three one-pole filters and is also passed on to
    // factionBlend and applyArticulation.
    const float n = noiseBipolar(noiseNext(&voice->noiseState));
    voice->noiseLpHigh += voice->noiseCoefHigh * (n - voice->noiseLpHigh);
    voice->noiseLpLow += voice->noiseCoefLow * (n - voice->noiseLpLow);
    voice->noiseLpTone += voice->noiseCoefTone * (n - voice->noiseLpTone);

    const float excite[LowModeCount] = {excite0, 0.0f, excite2, 0.0f};
    float y[LowModeCount];
    for (int i = 0; i < LowModeCount; ++i) {
        LowMode& m = lm.modes[i];
        // Only modes 0 and 2 are ever excited, and only at the restrike; otherwise each mode just
        // rings down from its initial level.
        phasorResonatorStep(m.rotCos, m.rotSin, &m.re, &m.im, excite[i]);
        y[i] = m.im;
    }

    const float S = voice->strikeEnv;
    // Subtracting the low-pole output from the high-pole output leaves noise between the two
    // cutoffs.
    const float band = voice->noiseLpHigh - voice->noiseLpLow;
    float v = S * (lm.bandLevel * band + lm.toneLevel * (y[2] + 0.67f * y[3]));
    if (voice->faction == 7) {
        v += 0.31f * S * band;
    }
    if (voice->faction == 10) {
        v += 0.42f * S * voice->noiseLpTone;
    }
    const float A = modeProducts(voice->faction, y, voice->motionAmount);
    // The plain mode sum plus the faction's products is saturated with a drive of 0.97, rising to
    // 1.27 as driveShape goes from 0 to 1.
    v += saturate((y[0] + y[1] + y[2] + y[3] + A) * (0.3f * voice->driveShape + 0.97f));

    const float a = factionBlend(voice, sine, y, v, n);
    const BodyLayerRegion& body = voice->bodyLayer;
    // This is the same fifth harmonic factionBlend uses, read again before advanceBodyLayer moves
    // the phase. It adds a little extra under body envelope 0.
    const float G = sineLookup(sine, 5u * body.bodyPhase[0]);
    const float o = applyArticulation(kit, voice, a + 0.1f * body.bodyEnv[0] * G, n);
    // The body level is read before advanceBodyLayer, so the output gain matches the sample just
    // mixed.
    const float bodyLevel = body.bodyEnv[0];
    advanceBodyLayer(voice);

    const int32_t p = voice->position;
    // During the attack, the ramp is p / attackLength; with 130 samples, position 65 gives 0.5.
    const float ramp = p < voice->attackLength ? static_cast<float>(p) * voice->attackInverse : 1.0f;
    voice->chokeGain *= voice->chokeMultiplier;
    voice->envelopeLevel[0] *= voice->envelopeCoef[0];
    voice->envelopeLevel[1] *= voice->envelopeCoef[1];
    // Each envelope steps once per sample after the mix. The strike envelope also goes through
    // decayThenFlush with EnvelopeFloor18.
    voice->strikeEnv = decayThenFlush(voice->strikeEnv, voice->strikeEnvCoef, EnvelopeFloor18);
    voice->position = p + 1;
    // The output follows the body envelope only once it drops below 1/12; above that it is capped
    // at 1.
    return o * minf(12.0f * bodyLevel, 1.0f) * ramp * voice->chokeGain;
}
