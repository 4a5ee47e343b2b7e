// Articulation set-up: strike pattern, layer oscillators, noise band and
// post effect of a layered voice, from the design's hi-hat recipe row. The
// per-sample layer is in articulation_render.cpp.
#include "engine/models/articulation.h"

#include "engine/data/articulation_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/hi_hat.h"
#include "engine/models/layer_pads.h"

namespace {

// XORed into the voice's noise state to seed the articulation's own generator.
constexpr uint32_t ArticulationNoiseSalt = 0x91AB21CDu;

// The voice's base time o (s) and base frequency m (Hz) of the pad.
struct ArticulationBase {
    float o;
    float m;
};

// Snare and clap take the design's snare decay and pitch. Hats split by pad: with tone 0.5 and
// frequency scale 1, pad 11 gets 0.11 s at 1170 Hz and other hats 0.28 s at 620 Hz. Toms take the
// tuning row's pitch, unscaled by the faction.
ArticulationBase baseOf(const Voice* voice, const float* r, const KitDesignTuningsRow* tunings,
                        const ArticulationFactionRow& T) {
    switch (voice->voiceKind) {
        case SnareKind:
        case ClapKind:
            return {r[DesignSnareDecay], r[DesignSnareHz] * T.freqScale};
        case HatKind:
            if (voice->pad == 11) {
                return {0.11f, 1170.0f * (0.4f * r[DesignTone] + 0.8f) * T.freqScale};
            }
            return {0.28f, 620.0f * (0.4f * r[DesignTone] + 0.8f) * T.freqScale};
        case TomKind:
            return {0.28f, tunings->tomHz[layerTomIndex(voice->pad)]};
        case RimKind:
            return {0.095f, 2.17f * r[DesignMidHz] * T.freqScale};
        case LowKickKind:
            return {0.34f, tunings->lowHz * T.freqScale};
        default:
            return {0.31f, 3.49f * r[DesignMidHz] * T.freqScale};
    }
}

void setGains(ArticulationRegion& art, const Voice* voice, const HatRow& row) {
    const bool accent = voice->pad == static_cast<int32_t>(row.accentPad);
    const int32_t kind = voice->voiceKind;
    float hd = 0.67f;
    float gd = 0.48f;
    if (accent) {
        hd = 1.0f;
        gd = 0.91f;
    } else if (kind == SnareKind) {
        hd = 0.88f;
        gd = 0.64f;
    } else if (kind == HatKind) {
        hd = 0.82f;
        gd = 0.58f;
    }
    // For LowKickKind and TomKind the kind decides the dry duck and layer gain even on the accent
    // pad; the accent's 0.92 wins only for the post gain.
    art.artDryDuck = kind == LowKickKind ? 0.26f : (kind == TomKind ? 0.46f : hd);
    art.artLayerGain = kind == LowKickKind ? 0.18f : (kind == TomKind ? 0.34f : gd);
    if (accent) {
        art.artPostGain = 0.92f;
    } else {
        art.artPostGain = kind == LowKickKind ? 0.17f : (kind == TomKind ? 0.31f : 0.6f);
    }
    // The row's effect percent scaled by snap: 50 percent gives 0.41 at snap 0 and 0.615 at snap
    // 1.
    art.artEffectGain = (0.41f * voice->snapAmount + 0.82f) * static_cast<float>(row.effectPercent) * 0.01f;
}

// The three decay times of the layer.
struct ArticulationTimes {
    float post;    // Tp
    float strike;  // Ts
    float layer;   // Tl
};

ArticulationTimes timesOf(const HatRow& row, const ArticulationFactionRow& T, float ta, float o, float df) {
    ArticulationTimes t;
    // With ta 0.02 s, o 0.28 s, a post mode that is neither long tail nor layered, and time scale
    // 1, the post time is 0.032 + 0.2212 + 0.072 = 0.3252 s.
    t.post = (ta * (row.postMode == ArtPostLongTail ? 3.5f : 1.6f) +
              o * (row.postMode == ArtPostLayered ? 1.35f : 0.79f) + 0.072f) *
             (0.38f * T.timeScale + 0.62f);
    // The pattern's strike decay is in milliseconds, scaled by the row's percent, and lengthened
    // by longer articulations and larger decay factors.
    t.strike = (0.22f * df + 0.84f) * (9.0f * ta + 0.75f) * ArticulationStrikeDecay[row.strikePattern] * 0.001f *
               static_cast<float>(row.strikeDecayPercent) * 0.01f;
    t.layer = T.timeScale * (0.49f * df + 0.58f) * (o * ArticulationLayerDecay[row.layerMode] + 0.042f);
    return t;
}

void setLevelsAndCoefficients(ArticulationRegion& art, const HatRow& row, const ArticulationTimes& t, float ta,
                              float rate) {
    art.artStrikeLevel = row.strikePattern == 2 ? 0.47f : (row.strikePattern == 8 ? 0.17f : 1.0f);
    art.artLayerLevel = 1.0f;
    art.artPostLevel = 1.0f;
    art.artGate = 1.0f;
    art.artStrikeCoef = decayPerSample(t.strike, rate);
    art.artLayerCoef = decayPerSample(t.layer, rate);
    art.artPostCoef = decayPerSample(t.post, rate);
    // Fast gates decay over 16 ms, every other post mode over 82 ms.
    art.artGateCoef = decayPerSample(row.postMode == ArtPostGateFast ? 0.016f : 0.082f, rate);
    art.artCrackleCoef = decayPerSample(0.34f * ta + 0.017f, rate);
}

void setStrikesAndOscillators(ArticulationRegion& art, const KitState* kit, const HatRow& row, float ta, float m,
                              float pitchFactor) {
    const float rate = kit->rate;
    // The +1 keeps the interval at least one sample when articulationMs is 0; 20 ms at 48000 Hz
    // gives 961.
    art.artInterval = static_cast<int32_t>(ta * rate) + 1;
    art.artNextStrike = art.artInterval;
    art.artStrikesLeft = ArticulationStrikeCounts[row.strikePattern] - 1;
    art.artStrikeCount = 0;
    const ArticulationLayerRatio& ratio = ArticulationLayerRatios[row.layerMode];
    art.artInc[0] = bandStep(ratio.ratio0 * m * pitchFactor, rate, kit->phasePerHz);
    art.artInc[1] = bandStep(ratio.ratio1 * m * pitchFactor, rate, kit->phasePerHz);
    // The LFO period is 2.5 ta + 0.03 s, 2.9 times longer for the phaser: ta 0.02 gives 12.5 Hz,
    // or about 4.31 Hz with the phaser.
    art.artLfoInc =
        bandStep(1.0f / ((2.5f * ta + 0.03f) * (row.postMode == ArtPostPhaser ? 2.9f : 1.0f)), rate, kit->phasePerHz);
    const float gateSeconds = row.postMode == ArtPostGateFast ? 1.4f * ta + 0.02f : 1.7f * ta + 0.035f;
    // Retrigger and gate share one sample count: ta 0.02 without the fast gate gives 0.069 s,
    // about 3312 samples at 48000 Hz.
    art.artRetrigAt = static_cast<int32_t>(rate * gateSeconds);
    art.artGateAt = art.artRetrigAt;
}

void setFilters(ArticulationRegion& art, const KitState* kit, const HatRow& row, const ArticulationFactionRow& T,
                float m, float tone) {
    const bool bright = row.layerMode == 1 || row.layerMode == 10;
    // With m 620 Hz and a layer mode other than 1 or 10, X is 1560.6 Hz. That gives corners of
    // about 1108 Hz for the input and 972 Hz for the low noise band.
    const float X = m * (bright ? 3.1f : 1.63f) + 550.0f;
    art.artInputCoef = onePoleCoefficient(0.71f * X, kit->invRate);
    art.artNoiseCoefLow = onePoleCoefficient(0.45f * X + 270.0f, kit->invRate);
    art.artNoiseCoefHigh = onePoleCoefficient(T.cornerScale * (X + 3900.0f * tone + 1600.0f), kit->invRate);
}

// The echo of ArtPostEcho runs decimated so that 1.67 articulation times
// fit into its 128-entry line.
void sizeTheEcho(ArticulationRegion& art, float ta, float rate) {
    const float e = 1.67f * ta * rate;
    // Dividing by 119 aims the length at about 119 entries: ta 0.02 at 48000 Hz gives e 1603.2,
    // decimation 13 and length 123. A very short e rounds to 0 and takes 1.
    int32_t decimation = static_cast<int32_t>(e / 119.0f + 0.5f);
    if (decimation < 1) {
        decimation = 1;
    }
    art.artEchoDecimation = decimation;
    art.artEchoStep = 1.0f / static_cast<float>(decimation);
    int32_t length = static_cast<int32_t>(e / static_cast<float>(decimation) + 0.5f);
    if (length < 1) {
        length = 1;
    }
    // Rounding the decimation down can push the length past the line: e 178 rounds to decimation 1
    // and would give length 178, which is clamped here.
    if (length > ArticulationEchoSize) {
        length = ArticulationEchoSize;
    }
    art.artEchoLength = length;
}

void lengthenForTheLayer(Voice* voice, const HatRow& row, const ArticulationTimes& t, float ta, float o, float rate) {
    // The voice must last through every strike and its decay. Long tail, crackle and layered posts
    // also need 1.49 post times, and the echo needs 2.1 articulation times plus o.
    float A = ta * static_cast<float>(ArticulationStrikeCounts[row.strikePattern]) + t.strike;
    if (row.postMode == ArtPostLongTail || row.postMode == ArtPostCrackle || row.postMode == ArtPostLayered) {
        A = maxf(A, 1.49f * t.post);
    }
    if (row.postMode == ArtPostEcho) {
        A = maxf(A, 2.1f * ta + o);
    }
    const int32_t length = static_cast<int32_t>(rate * A);
    // The length only ever grows, so a longer length set earlier for the voice stays.
    if (length > voice->length) {
        voice->length = length;
    }
}

}  // namespace

bool articulationRowIsPlayable(const HatRow& row) {
    // Each field indexes a table; a row out of range makes setupArticulation return with the voice
    // untouched.
    return row.strikePattern < ArticulationPatternCount && row.layerMode < ArticulationLayerModeCount &&
           row.postMode < ArticulationPostModeCount;
}

void setupArticulation(KitState* kit, Voice* voice, const HatRow* hat, const KitDesignParamsRow* params,
                       const KitDesignTuningsRow* tunings, float pitchFactor, float decayFactor) {
    if (kit == nullptr || voice == nullptr || hat == nullptr || params == nullptr || tunings == nullptr ||
        voice->faction < 0 || voice->faction >= 20 || !articulationRowIsPlayable(*hat)) {
        return;
    }
    const HatRow& row = *hat;
    const float* r = params->r;
    const ArticulationFactionRow& T = ArticulationFactionRows[voice->faction];
    const float rate = kit->rate;
    const float ta = static_cast<float>(row.articulationMs) * 0.001f;
    ArticulationRegion& art = voice->articulation;

    art.artRow = hat;
    // A private generator seeded from the voice's, which is not advanced.
    art.artNoise = voice->noiseState ^ ArticulationNoiseSalt;
    const ArticulationBase base = baseOf(voice, r, tunings, T);
    setGains(art, voice, row);
    // Runs before the coefficients and the final length, both of which read its three times.
    const ArticulationTimes times = timesOf(row, T, ta, base.o, decayFactor);
    setLevelsAndCoefficients(art, row, times, ta, rate);
    setStrikesAndOscillators(art, kit, row, ta, base.m, pitchFactor);
    setFilters(art, kit, row, T, base.m, r[DesignTone]);
    sizeTheEcho(art, ta, rate);
    lengthenForTheLayer(voice, row, times, ta, base.o, rate);
}
