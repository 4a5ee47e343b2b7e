// BodyLayer set-up: three swept sines, a tempo-synced slow oscillator, four
// envelopes, a state-variable filter and a gate, from the faction's body
// row. The per-sample steps are in body_layer_render.cpp.
#include "engine/models/body_layer.h"

#include "engine/data/body_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/data/low_mode_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/layer_pads.h"

namespace {

constexpr float BodyLowestHz = 18.0f;
// At a rate of 48000 the body frequency is capped at 13680 Hz.
constexpr float BodyHighestShare = 0.285f;

// What the voice kind gives the body: decay base B, the times of levels 1
// and 2 and of the sweep envelope, the sweep amount, the two frequency
// ratios and the base frequency.
struct BodyShape {
    // Kinds without a shape keep these defaults: Fb 0 becomes 18 Hz in bodyBaseHz, all times are
    // 0, and the voice is not lengthened.
    float B = 0.0f;
    float H1 = 0.0f;
    float H2 = 0.0f;
    float H3 = 0.0f;
    float G = 0.0f;
    float Q1 = 1.0f;
    float Q2 = 1.0f;
    float Fb = 0.0f;
    bool lengthens = false;
};

// This sets bodyMix to 0.6, which tomShape later overrides, so it must run first. The final call
// advances the voice's noise state by one step and discards the value.
void setCommonFields(BodyLayerRegion& body, const KitState* kit, Voice* voice, const float* r,
                     const BodyFactionRow& row) {
    body.bodyEdge = clampf(0.59f * r[DesignMotion] + 0.41f * r[DesignDrift], 0.0f, 1.0f);
    body.bodyMix = 0.6f;
    body.bodyDrive = row.driveOffset + 0.43f * r[DesignDrive] + 0.79f + 0.57f * kit->macros[MacroDrive];
    body.bodyBright = clampf(0.23f * voice->snapAmount + 0.6f * r[DesignTone] + 0.17f * row.brightness, 0.0f, 1.0f);
    body.bodyNoiseScale = 0.61f * voice->snapAmount + 0.48f;
    noiseNext(&voice->noiseState);
}

BodyShape lowKickShape(const Voice* voice, const float* r, const KitDesignTuningsRow* tunings, float pitchFactor) {
    const int32_t f = voice->faction;
    const LowModeDecayRow& decay = LowModeDecay[f];
    BodyShape s;
    // Tuning factor 0.32 selects the faction's short decay and 1.80 its long one, clamped between
    // them. A factor of 1.06 lands midway.
    s.B = decay.shortTime + (decay.longTime - decay.shortTime) * clampf((tunings->factor - 0.32f) / 1.48f, 0.0f, 1.0f);
    s.H1 = 0.46f * s.B;
    s.H2 = 0.038f * r[DesignSnap] + 0.028f;
    s.H3 = 0.032f * r[DesignSweep] + 0.022f;
    s.G = f == 12 ? 0.24f : (f == 10 ? 0.14f : 0.33f);
    s.Q1 = (f == 8 || f == 10) ? 1.014f : 2.0f;
    s.Q2 = f == 8 ? 1.995f : 3.0f;
    s.Fb = tunings->lowHz * pitchFactor;
    s.lengthens = true;
    return s;
}

BodyShape tomShape(BodyLayerRegion& body, Voice* voice, const float* r, const KitDesignTuningsRow* tunings,
                   const BodyFactionRow& row, float pitchFactor) {
    const int32_t f = voice->faction;
    const int32_t t = layerTomIndex(voice->pad);
    const float k = r[DesignKickDecay] / 0.68f;
    BodyShape s;
    // The base falls by 0.17 per tom index, so tom 0 gives 1.29 and tom 2 gives 0.95. The
    // kick-decay factor spans 0.73 to 1.31: k = 0.5 gives 1.02, and any negative k gives 0.73.
    s.B = (1.29f - 0.17f * static_cast<float>(t)) * row.tomBase * (k < 0.0f ? 0.73f : 0.58f * minf(k, 1.0f) + 0.73f);
    s.H1 = 0.46f * s.B;
    s.H2 = 0.016f * voice->snapAmount + 0.023f;
    s.H3 = (f == 13 ? 0.09f : 0.046f) + 0.025f * r[DesignSweep];
    s.G = (f == 13 ? 2.18f : (f == 10 ? 1.63f : 1.0f)) * (0.44f * r[DesignSweep] + 0.18f);
    s.Q1 = (f == 2 || f == 9) ? 1.43f : (f == 13 ? 1.99f : 1.57f);
    s.Q2 = f == 6 ? 2.0f : 2.53f;
    s.Fb = tunings->tomHz[t] * pitchFactor;
    s.lengthens = true;
    voice->send *= row.sendScale;
    body.bodyMix = f == 13 ? 0.76f : 0.53f;
    return s;
}

// Pads 1 and 4 of the factions whose snare and clap stay layered voices.
BodyShape strikeShape(BodyLayerRegion& body, Voice* voice, const KitState* kit, const float* r,
                      const BodyFactionRow& row, float pitchFactor, float df) {
    const bool clap = voice->voiceKind == ClapKind;
    const float sr = r[DesignSnareDecay] / 0.62f;
    // The scale runs from 0.71 to 1.53, like the tom factor.
    const float scale = sr < 0.0f ? 0.71f : 0.82f * minf(sr, 1.0f) + 0.71f;
    BodyShape s;
    s.B = row.strikeBase * scale;
    if (clap) {
        s.B *= 0.87f;
    }
    if (voice->faction == 10) {
        s.Fb = (0.39f * r[DesignSnareHz] + 94.0f) * pitchFactor;
        // The gate start is a sample count. At rate 48000 with space 0 and df 1 it is
        // 48000·0.115·0.73, truncated to 4029. Other factions do not write it here.
        body.bodyGateStart = static_cast<int32_t>(kit->rate * 0.115f * (0.69f * r[DesignSpace] + 0.73f) * df);
    } else {
        s.Fb = r[DesignSnareHz] * pitchFactor;
        if (clap) {
            s.Fb *= 1.22f;
        }
    }
    s.H1 = row.strikeDecay * (0.36f * r[DesignNoise] + 0.74f);
    if (clap) {
        s.H1 *= 1.08f;
    }
    s.H2 = 0.016f * voice->snapAmount + 0.023f;
    s.H3 = 0.047f * r[DesignSweep] + 0.039f;
    s.G = 0.39f * r[DesignSweep] + 0.12f;
    s.Q1 = 0.29f * r[DesignMetal] + 1.52f;
    s.Q2 = 0.82f * r[DesignMetal] + 2.37f;
    s.lengthens = true;
    voice->send *= row.sendScale;
    return s;
}

// The body frequency: 18 Hz at the least (NaN included), 0.285 rate at most.
float bodyBaseHz(float Fb, float rate) {
    return Fb >= BodyLowestHz ? minf(Fb, BodyHighestShare * rate) : BodyLowestHz;
}

// The sweep fields hold the step difference to a raised frequency, with depth shrinking on higher
// partials (G, 0.73·G, 0.48·G). With G 0.33 and O 50 Hz, oscillator 0 sweeps from 66.5 Hz. The LFO
// runs at tempo/60 beats per second times the faction's entry, so 120 gives 2 Hz times that entry.
void setOscillators(BodyLayerRegion& body, const KitState* kit, const Voice* voice, const BodyShape& s, float O) {
    const float rate = kit->rate;
    const float perHz = kit->phasePerHz;
    body.bodyInc[0] = bandStep(O, rate, perHz);
    body.bodyInc[1] = bandStep(s.Q1 * O, rate, perHz);
    body.bodyInc[2] = bandStep(s.Q2 * O, rate, perHz);
    body.bodySweep[0] =
        static_cast<float>(bandStep((s.G + 1.0f) * O, rate, perHz)) - static_cast<float>(body.bodyInc[0]);
    body.bodySweep[1] = static_cast<float>(bandStep((0.73f * s.G + 1.0f) * s.Q1 * O, rate, perHz)) -
                        static_cast<float>(body.bodyInc[1]);
    body.bodySweep[2] = static_cast<float>(bandStep((0.48f * s.G + 1.0f) * s.Q2 * O, rate, perHz)) -
                        static_cast<float>(body.bodyInc[2]);
    const float tempo = kitTempo(kit);
    body.bodyLfoInc = bandStep(tempo / 60.0f * BodyLfoBeats[voice->faction], rate, perHz);
}

void setEnvelopes(BodyLayerRegion& body, const Voice* voice, const BodyShape& s, const float* r, float df, float rate) {
    for (float& level : body.bodyEnv) {
        level = 1.0f;
    }
    body.bodyGate = 1.0f;
    // Only B follows df fully. At df 2, H1 grows by 1.33, H2 by 1.21 and H3 by 1.26.
    body.bodyEnvCoef[0] = decayPerSample(s.B * df, rate);
    body.bodyEnvCoef[1] = decayPerSample(s.H1 * (0.27f * df + 0.79f), rate);
    body.bodyEnvCoef[2] = decayPerSample(s.H2 * (0.18f * df + 0.85f), rate);
    body.bodyEnvCoef[3] = decayPerSample(s.H3 * (0.21f * df + 0.84f), rate);
    body.bodyGateCoef = decayPerSample((voice->faction == 13 ? 0.026f : 0.031f) + 0.011f * r[DesignSpace], rate);
}

void setFilter(BodyLayerRegion& body, const Voice* voice, const float* r, float O, float rate) {
    // Damping is 0.36 at full metal and 0.74 at none. With O 100 Hz at 48000, the scale is about
    // 0.0131.
    body.bodySvfDamping =
        0.38f * (1.0f - clampf(0.57f * r[DesignMetal] + 0.43f * voice->metalAmount, 0.0f, 1.0f)) + 0.36f;
    body.bodySvfScale = clampf(TwoPi * O / rate, 0.001f, 0.36f);
}

// A tom's first partial and pitch envelope follow the body.
void retuneTheTom(Voice* voice) {
    const BodyLayerRegion& body = voice->bodyLayer;
    voice->partialInc[0] = body.bodyInc[0];
    voice->sweepDepth[0] = body.bodySweep[0];
    voice->envelopeCoef[3] = body.bodyEnvCoef[3];
}

void lengthenForTheBody(Voice* voice, const BodyShape& s, float df, float rate) {
    // The length only ever rises. With B 0.4, df 1 and rate 48000, it reaches (0.628 +
    // 0.065)·48000 = 33264 samples.
    const int32_t length = static_cast<int32_t>((1.57f * s.B * df + 0.065f) * rate);
    if (length > voice->length) {
        voice->length = length;
    }
}

}  // namespace

void setupBodyLayer(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const KitDesignTuningsRow* tunings,
                    float pitchFactor, float decayFactor) {
    // Faction must index the 20 rows of BodyFactionRows; otherwise, or on any null pointer, the
    // body fields are left unwritten.
    if (kit == nullptr || voice == nullptr || params == nullptr || tunings == nullptr || voice->faction < 0 ||
        voice->faction >= 20) {
        return;
    }
    const float* r = params->r;
    const float rate = kit->rate;
    const BodyFactionRow& row = BodyFactionRows[voice->faction];
    BodyLayerRegion& body = voice->bodyLayer;

    setCommonFields(body, kit, voice, r, row);
    BodyShape shape;
    switch (voice->voiceKind) {
        case LowKickKind:
            shape = lowKickShape(voice, r, tunings, pitchFactor);
            break;
        case TomKind:
            shape = tomShape(body, voice, r, tunings, row, pitchFactor);
            break;
        case SnareKind:
        case ClapKind:
            shape = strikeShape(body, voice, kit, r, row, pitchFactor, decayFactor);
            break;
        default:
            // Hats, rims and percussion hear only the faction-0 drive of
            // the body; their send follows the faction.
            voice->send *= row.sendScale;
            break;
    }
    const float O = bodyBaseHz(shape.Fb, rate);
    setOscillators(body, kit, voice, shape, O);
    setEnvelopes(body, voice, shape, r, decayFactor, rate);
    setFilter(body, voice, r, O, rate);
    if (voice->voiceKind == TomKind) {
        retuneTheTom(voice);
    }
    if (shape.lengthens) {
        lengthenForTheBody(voice, shape, decayFactor, rate);
    }
}
