// TunedTom renderer, a slice at a time. Every sample: noise filters, the
// model's body and shell mix (or the shell resonators of models 16 and 17),
// re-strikes, the beater, the style colouring, the crush stage, then the
// envelope and phase advance. Envelopes are read before this sample's decay.
#include "engine/data/tom_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/tuned_tom.h"
#include "engine/voice.h"

namespace {

// A tom voice as the renderer sees it, held in locals over a slice: the
// region and the voice fields it reads, the first group of which it also
// changes and stores back at the slice's end.
struct TomVoice {
    TunedTomRegion tt;
    uint32_t noiseState;
    uint32_t partialPhase[4];
    uint32_t extraPhase;
    float envelopeLevel[4];
    float chokeGain;
    int32_t position;

    // The fields from here on are only read while stepping, and storeTomVoice does not write them
    // back.
    uint32_t partialInc[4];
    uint32_t extraInc;
    float sweepDepth[4];
    float envelopeCoef[4];
    float chokeMultiplier;
    float attackInverse;
    int32_t attackLength;
};

// Copies the whole region but only element 0 of extraPhase and extraInc.
TomVoice loadTomVoice(const Voice* voice) {
    TomVoice v;
    v.tt = voice->tunedTom;
    v.noiseState = voice->noiseState;
    v.extraPhase = voice->extraPhase[0];
    v.chokeGain = voice->chokeGain;
    v.position = voice->position;
    v.extraInc = voice->extraInc[0];
    v.chokeMultiplier = voice->chokeMultiplier;
    v.attackInverse = voice->attackInverse;
    v.attackLength = voice->attackLength;
    for (int k = 0; k < 4; ++k) {
        v.partialPhase[k] = voice->partialPhase[k];
        v.envelopeLevel[k] = voice->envelopeLevel[k];
        v.partialInc[k] = voice->partialInc[k];
        v.sweepDepth[k] = voice->sweepDepth[k];
        v.envelopeCoef[k] = voice->envelopeCoef[k];
    }
    return v;
}

// Stores only the fields that stepTunedTom changes. Because every changing field is written back,
// cutting a run into slices leaves the same voice.
void storeTomVoice(const TomVoice& v, Voice* voice) {
    voice->tunedTom = v.tt;
    voice->noiseState = v.noiseState;
    voice->extraPhase[0] = v.extraPhase;
    voice->chokeGain = v.chokeGain;
    voice->position = v.position;
    for (int k = 0; k < 4; ++k) {
        voice->partialPhase[k] = v.partialPhase[k];
        voice->envelopeLevel[k] = v.envelopeLevel[k];
    }
}

// Everything the mixes read of one sample.
struct TomSample {
    float noise;                                   // white noise
    float lowNoise;                                // low-passed noise
    float bandNoise;                               // band of noise between the two filters
    float fundamental;                             // sine of the fundamental's phase
    float fundamentalOctave;                       // sine of twice that phase
    float partial1, partial2, partial3, partial4;  // sines of the partials
    float fundamentalEnv;                          // env0
    float sweepEnv;                                // env3
    float shellEnv1, shellEnv2;                    // env1 and env2 times their group weights
    float plainFundamental;                        // the fundamental, enveloped and weighted
};

// sin(phase0 + pm(x)): a phase modulation of the fundamental by x turns,
// kept within +-0.47 turns.
[[gnu::always_inline]] inline float modulatedFundamental(const SineSegment* sine, const TomVoice& voice, float turns) {
    // The offset goes through int32_t before joining the phase, so negative turns wrap the phase
    // backward. For example, -0.1 turns subtracts a tenth of PhaseTurn.
    const float x = clampf(turns, -0.47f, 0.47f);
    const int32_t offset = static_cast<int32_t>(x * PhaseTurn);
    return sineLookup(sine, voice.partialPhase[0] + static_cast<uint32_t>(offset));
}

// Body B and shell H of models 1..15 (any other model byte mixes nothing).
template <int model>
[[gnu::always_inline]] inline void mixModel(const SineSegment* sine, TomVoice& voice, const TomSample& s, float* body,
                                            float* shell) {
    // The template argument fixes the switch, so each instantiation keeps one case. B is the body
    // built from the fundamental and its products, and H is the shell partials weighted by E1 and
    // E2. Some models add noise gated by beaterEnv. Models 7, 8, 12 and 13 phase-modulate the
    // fundamental.
    TunedTomRegion& tt = voice.tt;
    const float e0 = s.fundamentalEnv, e3 = s.sweepEnv, E1 = s.shellEnv1, E2 = s.shellEnv2, b0 = s.plainFundamental;
    const float s0 = s.fundamental, s0x2 = s.fundamentalOctave, s1 = s.partial1, s2 = s.partial2, s3 = s.partial3,
                s4 = s.partial4;
    const float env1 = voice.envelopeLevel[1];
    float B = 0.0f;
    float H = 0.0f;
    switch (model) {
        case 1:
            B = b0 + 0.19f * s1 * e0 * (1.0f - 0.85f * e3);
            H = (0.34f * s2 + 0.19f * s3) * E1 + 0.2f * s4 * E2;
            break;
        case 2:
            B = b0 + 0.1f * e0 * s0x2 * (1.0f + 0.4f * s0);
            H = (0.42f * s1 + 0.2f * s2) * E1 + (0.23f * s3 + 0.11f * s4) * E2;
            break;
        case 3:
            B = b0 + 0.055f * e0 * s0x2;
            H = (0.49f * s1 + 0.23f * s2) * E1 + (0.25f * s3 - 0.16f * s4) * E2 + 0.28f * s.bandNoise * tt.beaterEnv;
            break;
        case 4:
            B = b0 + 0.11f * e0 * s0x2 * (1.0f - e3);
            H = (0.45f * s1 + 0.23f * s2) * E1 + (0.16f * s3 + 0.18f * s4) * E2 + 0.24f * s.lowNoise * tt.beaterEnv;
            break;
        case 5:
            B = b0 + 0.11f * e0 * (0.33f * s0 * s1 + 0.82f * s0x2);
            H = (0.48f * s1 + 0.27f * s2) * E1 + (0.28f * s3 + 0.21f * s4) * E2;
            break;
        case 6:
            B = 1.075f * b0;
            H = (0.33f * s1 + 0.18f * s2) * E1 + (0.23f * s3 + 0.14f * s4) * E2;
            break;
        case 7:
            B = e0 * (0.1f * s3 + 0.84f * modulatedFundamental(sine, voice, 0.033f * e3 * s1 * tt.modDepth));
            H = (0.19f * s1 + 0.08f * s2) * E1 + 0.1f * s4 * E2;
            break;
        case 8: {
            // The first term fades with the sweep envelope. The second uses the raw envelope level
            // 1, not its weighted shellEnv1.
            const float turns = 0.045f * s2 * tt.metalWeight * e3 + s1 * env1 * (0.32f * tt.modDepth + 0.07f);
            B = e0 * (0.3f * s0 + 0.58f * modulatedFundamental(sine, voice, turns));
            H = (0.18f * s2 + 0.11f * s3) * E1 + 0.15f * s4 * E2;
            break;
        }
        case 9:
            B = b0 + 0.12f * s4 * e0 * (1.0f - 0.52f * e3);
            H = (0.45f * s1 + 0.18f * s2) * E1 + (0.28f * s3 + 0.15f * s.bandNoise * tt.beaterEnv) * E2;
            break;
        case 10:
            B = b0 + 0.07f * e0 * s0x2;
            H = (0.4f * s1 + 0.25f * s2) * E1 +
                (0.22f * s4 + 0.45f * (0.8f * absf(s0) + 0.2f) * (0.22f * s2 * s3 + 0.68f * s.bandNoise)) * E2;
            break;
        case 11:
            B = b0 + 0.1f * e0 * s0x2;
            H = (0.41f * s1 + 0.22f * s2) * E1 + (0.22f * s3 + 0.13f * s4) * E2;
            break;
        case 12: {
            // The vibrato is the sine of lfoPhase, scaled by lfoDepth, and the whole modulation
            // follows envelope level 1.
            const float vibrato = sineLookup(sine, tt.lfoPhase);
            const float turns = env1 * (0.07f * s2 * tt.metalWeight + 0.1f * tt.lfoDepth * vibrato);
            B = e0 * (0.19f * s1 + 0.64f * modulatedFundamental(sine, voice, turns));
            H = (0.38f * s2 + 0.21f * s3) * E1 + 0.21f * s4 * E2;
            break;
        }
        case 13:
            B = e0 * (0.12f * s0x2 + 0.76f * modulatedFundamental(sine, voice, 0.043f * env1 * s2 * tt.modDepth));
            H = (0.2f * s1 + 0.16f * s2) * E1 + (0.11f * s3 + 0.57f * s.bandNoise * tt.beaterEnv) * E2;
            break;
        case 14:
            B = b0 + 0.08f * s1 * e0 * (1.0f - 0.65f * e3);
            H = (0.46f * s1 + 0.22f * s2) * E1 + (0.19f * s3 + 0.12f * s4) * E2;
            break;
        case 15:
            B = e0 * (0.76f * s0 + 0.1f * s0x2);
            H = (0.46f * s1 + 0.17f * s2) * E1 + (0.18f * s3 + 0.11f * s4) * E2 + 0.31f * s.lowNoise * tt.beaterEnv;
            break;
        default:
            break;
    }
    // Runs for any model on this path with a positive clickLevel. Three cascaded one-pole filters
    // act on the white noise, and the difference of stages 2 and 3 is a band. clickEnv decays
    // here, not in the step's envelope advance.
    if (tt.clickLevel > 0.0f) {
        tt.clickState[0] += tt.clickFilterCoef[0] * (s.noise - tt.clickState[0]);
        tt.clickState[1] += tt.clickFilterCoef[1] * (tt.clickState[0] - tt.clickState[1]);
        tt.clickState[2] += tt.clickFilterCoef[2] * (tt.clickState[1] - tt.clickState[2]);
        H += tt.clickLevel * tt.clickEnv * (tt.clickState[1] - tt.clickState[2]);
        tt.clickEnv *= tt.clickCoef;
    }
    *body = B;
    *shell = H;
}

// One step of a shell resonator; returns the new real part.
[[gnu::always_inline]] inline float stepResonator(float* state, const float* coef, float excitation) {
    // Multiplies the complex state by coef, which rotates it and scales it by the resonator radius
    // each step. The excitation enters on the imaginary part.
    const float re = state[0];
    const float im = state[1];
    float nextRe = re * coef[0] - im * coef[1];
    float nextIm = excitation + im * coef[0] + re * coef[1];
    // Not flushBelow: the pair goes to 0 together, by the sum of its magnitudes.
    if (absf(nextRe) + absf(nextIm) < EnvelopeFloor16) {
        nextRe = 0.0f;
        nextIm = 0.0f;
    }
    state[0] = nextRe;
    state[1] = nextIm;
    return nextRe;
}

// Body B and shell H of models 16 and 17: the fundamental and partials plus
// two damped resonators at fixed shell frequencies.
template <int model>
[[gnu::always_inline]] inline void mixShell(const SineSegment* sine, TomVoice& voice, const TomSample& s, float* body,
                                            float* shell) {
    TunedTomRegion& tt = voice.tt;
    const int variant = tt.variant;
    // The strike itself at position 0, a re-strike at restrikeAt.
    const bool restrike = tt.restrikesLeft != 0 && voice.position == tt.restrikeAt;
    float x = 0.0f;
    if (voice.position == 0) {
        // The strike at position 0 is a unit impulse into both resonators.
        x = 1.0f;
    } else if (restrike) {
        x = variant == TomLooseShellVariant ? 0.72f : (variant == TomGatedShellVariant ? 0.43f : 0.54f);
    }
    // The noise drive scales with one minus each envelope's coefficient. For example, coef 0.999
    // gives resonator A a weight of 22 times 0.001, which is 0.022.
    const float d = s.bandNoise * tt.beaterEnv * (0.29f * tt.snapWeight + 0.18f);
    const float driveA = x + 22.0f * (1.0f - voice.envelopeCoef[1]) * d;
    const float driveB = x + 13.0f * (1.0f - voice.envelopeCoef[2]) * d;
    const float reA = stepResonator(tt.resonatorA, tt.resonatorACoef, driveA);
    const float reB = stepResonator(tt.resonatorB, tt.resonatorBCoef, driveB);
    tt.rise += tt.riseCoef * (1.0f - tt.rise);

    float mA = 0.7f * tt.rise + 0.3f;
    float mB = 0.39f;
    if (variant == TomLooseShellVariant) {
        if (restrike) {
            // Only the loose variant restarts partial 1 and lifts envelope level 1 by 0.43, capped
            // at 1.
            voice.partialPhase[1] = 0u;
            voice.envelopeLevel[1] = minf(voice.envelopeLevel[1] + 0.43f, 1.0f);
        }
        mA = 0.87f * tt.rise + 0.13f;
        mB = 0.56f;
    } else if (variant == TomGatedShellVariant) {
        mA = 0.6f;
        mB = 0.39f;
        // The gated shell variant closes tt.gate after gateHold. TomStyleGate in applyStyle
        // multiplies the same gate.
        if (voice.position >= tt.gateHold) {
            tt.gate *= tt.gateCoef;
        }
    } else if (variant == TomBrightShellVariant) {
        mA = 0.39f * tt.rise + 0.61f;
        mB = 0.39f;
    }

    const float e0 = s.fundamentalEnv, e3 = s.sweepEnv, E1 = s.shellEnv1, E2 = s.shellEnv2;
    float B = tt.gate * mA * e0 *
              (0.11f * s.fundamentalOctave +
               0.74f * modulatedFundamental(sine, voice, 0.072f * s.partial1 * e3 * tt.modDepth));
    float H = (0.15f * s.partial3 + 0.1f * s.partial4) * E2 + E1 * (0.19f * s.partial2 + mB * s.partial1);
    if (model == TomRisingShellModel) {
        B += 0.14f * s.fundamental * e0 * tt.rise * (1.0f - e3);
    } else {
        H += 0.27f * (s.fundamental * s.partial2 + 0.6f * s.partial3) * E1 * tt.snapWeight;
    }
    // The gate scales the shell partials but not the resonator outputs.
    H = tt.gate * H + tt.resonatorAWeight * reA + tt.resonatorBWeight * reB;
    *body = B;
    *shell = H;
}

// Selects one of the sixteen beater mixes of low noise, band noise, white noise and the two beater
// sines by variant. Any other variant gives 0.
[[gnu::always_inline]] inline float beater(const TunedTomRegion& tt, const TomSample& s, float k1, float k2) {
    const float lo = s.lowNoise, band = s.bandNoise, n = s.noise, sw = tt.snapWeight;
    switch (tt.variant) {
        case 0:
            return 0.42f * lo + 0.26f * k1;
        case 1:
            return 0.53f * band + 0.42f * k1 + 0.16f * k2;
        case 2:
            return 0.23f * lo + 0.69f * k1 + 0.11f * k2;
        case 3:
            return 0.93f * lo + (0.61f * sw + 0.24f) * band + 0.2f * k1;
        case 4:
            return 0.32f * band + 0.46f * k1 + 0.49f * k2;
        case 5:
            return 0.82f * band + 0.21f * (n - band) * sw;
        case 6:
            return 0.57f * band + 0.54f * (k1 - 0.51f * k2);
        case 7:
            return 0.27f * band + 0.66f * k1 + 0.31f * k2;
        case 8:
            return 0.3f * band + 0.74f * (k1 - 0.32f * k2);
        case 9:
            return 0.31f * lo + 0.56f * k1 + 0.16f * k2 * tt.beaterEnv;
        case 10:
            return 0.57f * (n - lo) + 0.3f * k1 * k2;
        case 11:
            return 0.25f * lo + 0.47f * band + 0.35f * k1;
        case 12:
            return 0.66f * lo + 0.19f * k1;
        case 13:
            return 0.82f * lo + 0.51f * band + 0.12f * k1;
        case 14:
            return 0.52f * band + 0.36f * k1 - 0.16f * k2;
        case 15:
            return 0.23f * lo + (0.74f * sw + 1.18f) * band + 0.21f * k1 * k2;
        default:
            return 0.0f;
    }
}

[[gnu::always_inline]] inline float applyStyle(TomVoice& voice, const TomSample& s, float y) {
    TunedTomRegion& tt = voice.tt;
    const float a = tt.styleAmount;
    switch (tt.style) {
        case TomStyleDrive: {
            tt.styleState += tt.styleCoef * (y - tt.styleState);
            // The low-passed signal plus a small square term goes through saturate and is
            // crossfaded in by a.
            const float u = (0.6f * a + 0.83f) * tt.styleState + 0.09f * a * (tt.styleState * tt.styleState);
            return y * (1.0f - 0.77f * a) + 0.82f * a * saturate(u);
        }
        case TomStyleGate:
            if (voice.position >= tt.gateHold) {
                tt.gate *= tt.gateCoef;
            }
            return y * tt.gate;
        case TomStyleBright:
            tt.styleState += tt.styleCoef * (y - tt.styleState);
            // y minus the low-passed state is the high part, which is boosted and added back along
            // with an octave term.
            return y +
                   (0.075f * s.fundamentalEnv * s.fundamentalOctave * a + (1.45f * a + 0.35f) * (y - tt.styleState));
        case TomStyleOvertones:
            return y + voice.envelopeLevel[2] * (0.25f * s.partial3 + 0.13f * s.partial4) * a * (1.0f - s.sweepEnv);
        case TomStyleFold: {
            // Peaks beyond 0.68 fold back at a slope of 0.55. For example, with a 1 and y 0.8, u
            // is 1.52, which folds to 0.218, and the result is 0.256 plus 0.157, about 0.413.
            float u = y * (1.0f + 0.9f * a);
            if (u > 0.68f) {
                u = 0.68f - 0.55f * (u - 0.68f);
            }
            if (u < -0.68f) {
                u = -0.68f - 0.55f * (u + 0.68f);
            }
            return y * (1.0f - 0.68f * a) + 0.72f * a * u;
        }
        case TomStyleDark:
            tt.styleState += tt.styleCoef * (y - tt.styleState);
            return y * (1.0f - 0.78f * a) + 0.78f * a * tt.styleState;
        default:  // TomStylePlain and TomStyleCrush colour nothing here
            return y;
    }
}

// Sample-and-hold crush of model 11 and style 5.
[[gnu::always_inline]] inline float applyCrush(TunedTomRegion& tt, bool crushModel, float y) {
    const float a = tt.styleAmount;
    // A new value is taken only when crushLeft drops below 1, then it is held for crushHold
    // samples.
    if (tt.crushLeft < 1) {
        const float q = 104.0f - 78.0f * a;
        const float half = y < 0.0f ? -0.5f : 0.5f;
        // Quantises to q levels per unit, rounding half away from zero through the int cast. For
        // example, a 0.5 gives q 65, and y 0.3 gives 20/65, about 0.308.
        tt.crushHeld = static_cast<float>(static_cast<int32_t>(q * y + half)) / q;
        tt.crushLeft = tt.crushHold;
    }
    tt.crushLeft -= 1;
    // The crush model mixes in 0.53 to 0.83 of the held value. The crush style alone mixes in 0 to
    // 0.74.
    const float m = crushModel ? 0.3f * a + 0.53f : 0.74f * a;
    return y + m * (tt.crushHeld - y);
}

// One sample of the voice, scaled by its attack ramp and chokeGain. The
// model is chosen at compile time, so its mix is the only one in the loop.
template <int model>
[[gnu::always_inline]] inline float stepTunedTom(const SineSegment* sine, TomVoice& voice) {
    TunedTomRegion& tt = voice.tt;

    TomSample s;
    s.fundamental = sineLookup(sine, voice.partialPhase[0]);
    // Doubling the wrapping phase gives the octave.
    s.fundamentalOctave = sineLookup(sine, voice.partialPhase[0] * 2u);
    s.partial1 = sineLookup(sine, voice.partialPhase[1]);
    s.partial2 = sineLookup(sine, voice.partialPhase[2]);
    s.partial3 = sineLookup(sine, voice.partialPhase[3]);
    s.partial4 = sineLookup(sine, voice.extraPhase);

    // Noise and its two filters.
    s.noise = noiseBipolar(noiseNext(&voice.noiseState));
    tt.noiseHigh += tt.noiseHighCoef * (s.noise - tt.noiseHigh);
    tt.noiseLow += tt.noiseLowCoef * (s.noise - tt.noiseLow);
    s.lowNoise = tt.noiseLow;
    s.bandNoise = tt.noiseHigh - tt.noiseLow;

    // Envelope values before this sample's decay.
    s.shellEnv1 = voice.envelopeLevel[1] * tt.shellWeight1;
    s.shellEnv2 = voice.envelopeLevel[2] * tt.shellWeight2;
    s.fundamentalEnv = voice.envelopeLevel[0];
    s.sweepEnv = voice.envelopeLevel[3];
    s.plainFundamental = 0.79f * s.fundamental * s.fundamentalEnv * tt.fundamentalLevel;

    // Body and shell.
    float B;
    float H;
    // tomHasShell of the template argument is fixed per instantiation, so only one mix is compiled
    // in.
    if (tomHasShell(model)) {
        mixShell<model>(sine, voice, s, &B, &H);
    } else {
        mixModel<model>(sine, voice, s, &B, &H);
    }

    // Re-strike.
    if (tt.restrikesLeft != 0 && voice.position == tt.restrikeAt) {
        tt.beaterPhase1 = 0u;
        tt.beaterPhase2 = 0u;
        tt.restrikesLeft -= 1;
        const float lift =
            tt.variant == TomTripleRestrikeVariant ? 0.3f : (tt.variant == TomDoubleRestrikeVariant ? 0.25f : 0.22f);
        tt.beaterEnv = minf(1.0f, tt.beaterEnv + lift);
        tt.restrikeAt = voice.position + tt.restrikeInterval;
    }

    // Beater and sum.
    const float k1 = sineLookup(sine, tt.beaterPhase1);
    const float k2 = sineLookup(sine, tt.beaterPhase2);
    const float K = beater(tt, s, k1, k2);
    float y = H + B + K * tt.beaterLevel * tt.beaterEnv;

    // Colouring and crush.
    y = applyStyle(voice, s, y);
    // When the crush model also has the crush style, the crush runs once with the model's mix.
    if (model == TomCrushModel || tt.style == TomStyleCrush) {
        y = applyCrush(tt, model == TomCrushModel, y);
    }

    // Advance envelopes and phases; the sweep follows e3 before its decay.
    tt.beaterEnv *= tt.beaterEnvCoef;
    for (int k = 0; k < 4; ++k) {
        voice.envelopeLevel[k] *= voice.envelopeCoef[k];
    }
    voice.extraPhase += voice.extraInc;
    tt.beaterPhase1 += tt.beaterIncrement1;
    tt.beaterPhase2 += tt.beaterIncrement2;
    tt.lfoPhase += tt.lfoIncrement;
    for (int k = 0; k < 4; ++k) {
        // The sweep uses env3 from before its decay, truncated to a signed step added to each
        // increment, so the upward offset shrinks as env3 falls. Partial 4, on extraPhase, has no
        // sweep.
        const int32_t sweep = static_cast<int32_t>(voice.sweepDepth[k] * s.sweepEnv);
        voice.partialPhase[k] += voice.partialInc[k] + static_cast<uint32_t>(sweep);
    }
    tt.beaterEnv = flushBelow(tt.beaterEnv, EnvelopeFloor16);
    tt.gate = flushBelow(tt.gate, EnvelopeFloor16);
    // Envelope level 0 is left unflushed.
    for (int k = 1; k < 4; ++k) {
        voice.envelopeLevel[k] = flushBelow(voice.envelopeLevel[k], EnvelopeFloor16);
    }

    // Choke, attack ramp, position.
    voice.chokeGain *= voice.chokeMultiplier;
    // As in TonalB, the ramp is position times attackInverse, so position 0 is silent. chokeGain
    // is multiplied before it is applied here.
    if (voice.position < voice.attackLength) {
        y *= static_cast<float>(voice.position) * voice.attackInverse;
    }
    const float out = y * voice.chokeGain;
    voice.position += 1;
    return out;
}

template <int model>
void renderTomModelSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    const SineSegment* sine = kit->sineSegments;
    // The same side value is written beside every sample of the slice.
    const float sideValue = voice->side;  // a tom has no width
    // The voice is loaded once and stored once, so a count of 0 leaves it unchanged.
    TomVoice v = loadTomVoice(voice);
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = stepTunedTom<model>(sine, v);
        side[k] = sideValue;
    }
    storeTomVoice(v, voice);
}

// One slice renderer per model byte 0..TomModelLast; a byte outside the
// table plays as 0, which mixes no body or shell.
constexpr SliceRenderers<0, TomModelLast> TomRenderers =
    sliceRenderers<0, TomModelLast>([](auto model) { return &renderTomModelSlice<decltype(model)::value>; }, 0);

}  // namespace

void renderTunedTomSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    // The model byte is read once per slice from the voice's region.
    TomRenderers.render(voice->tunedTom.model, kit, voice, sample, side, count);
}
