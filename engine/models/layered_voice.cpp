// Set-ups of the OscillatorBank core: four swept partials, two extra
// phases, three noise low-passes, a state-variable filter on the noise, the
// faction-5 sample-and-hold, then the envelopes, re-strikes and length.
// The per-sample chain is in layered_voice_render.cpp.
#include "engine/models/layered_voice.h"

#include "engine/models/layer_pads.h"

#include "engine/data/kit_design_tables.h"
#include "engine/data/layered_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/voice.h"

namespace {

// One full turn of the 32-bit phase is 2^32, so an eighth is 2^29, written here in hex.
constexpr uint32_t EighthTurn = 0x20000000u;
constexpr int32_t OffsetVariant = 3;  // starts partial 1 an eighth of a turn ahead

// The voiceKinds the core is built for; any other kind that arrives (only
// through a model that declined against its tables) is treated as
// percussion.
int32_t coreKindOf(const Voice* voice) {
    // This relies on the core kinds forming one contiguous run of values from SnareKind to
    // PercussionKind.
    const int32_t kind = voice->voiceKind;
    return kind >= SnareKind && kind <= PercussionKind ? kind : PercussionKind;
}

bool isStrikeKind(int32_t kind) {
    return kind == SnareKind || kind == ClapKind;
}

// A base frequency in Hz before the pitch factor, the faction's row of four partial ratios, and a
// raw sweep amount that sweepStrength later reshapes.
struct PartialPlan {
    float baseHz;
    const PartialRatioRow* ratios;
    float sweep;
};

// b is the tone amount passed by setupTonePartials. The faction g indexes PartialRatiosSnare,
// PartialRatiosA, HatPartialFreq and PercPartialFreq directly, so it must be a valid row of each.
PartialPlan planPartials(const KitState* kit, const Voice* voice, const float* r, float b) {
    const int32_t g = voice->faction;
    const int32_t kind = coreKindOf(voice);
    const float m = r[DesignSweep];
    const float t = static_cast<float>(layerTomIndex(voice->pad));
    PartialPlan plan;
    switch (kind) {
        case SnareKind:
        case ClapKind:
            // A clap sits 1.27 times above the snare, so a 200 Hz snare setting gives a 254 Hz
            // clap.
            plan.baseHz = kind == SnareKind ? r[DesignSnareHz] : 1.27f * r[DesignSnareHz];
            plan.ratios = &PartialRatiosSnare[g];
            plan.sweep = 0.44f * m + 0.1f;
            break;
        case HatKind:
            // Pad 12 is scaled by 0.47 and other hat pads by 0.77. With b = 0.6 the first factor
            // is 1.002, so a non-12 hat sits at about 0.77 times HatPartialFreq[g].
            plan.baseHz = (0.67f * b + 0.6f) * HatPartialFreq[g] * (voice->pad == 12 ? 0.47f : 0.77f);
            plan.ratios = &PartialRatiosA[g];
            // Only faction 1 lets the sweep macro m drive the hat sweep. Faction 2 is fixed at
            // 0.22 and every other faction stays near-static at 0.025.
            plan.sweep = g == 1 ? 1.3f * m + 0.6f : (g == 2 ? 0.22f : 0.025f);
            break;
        case TomKind: {
            plan.baseHz = KitDesignTunings[kit->design].tomHz[layerTomIndex(voice->pad)];
            plan.ratios = &PartialRatiosSnare[g];
            float w = 0.62f * m + 0.12f;
            if (g == 1) {
                w *= 1.65f;
            }
            // Higher toms sweep less: t = 0 gives a factor of 1.22 and t = 3 gives 0.59. With m =
            // 0.5, w = 0.43 becomes about 0.254 on tom 3.
            w *= 1.22f - 0.21f * t;
            if (g == 10) {
                w *= 1.34f;
            }
            if (g == 6) {
                w *= 0.33f;
            }
            plan.sweep = w;
            break;
        }
        case RimKind: {
            plan.baseHz = 3.39f * r[DesignMidHz];
            plan.ratios = &PartialRatiosA[g];
            float w = 0.14f * m + 0.025f;
            if (g == 1) {
                w *= 1.65f;
            }
            if (g == 10) {
                w *= 1.34f;
            }
            if (g == 6) {
                w *= 0.33f;
            }
            plan.sweep = w;
            break;
        }
        default:
            plan.baseHz = 1.91f * r[DesignMidHz] * PercPartialFreq[g];
            plan.ratios = &PartialRatiosA[g];
            plan.sweep = g == 1 ? 0.7f * m + 0.3f : (g == 2 ? 0.18f : 0.014f);
            break;
    }
    // This is applied after the kind's own sweep, so faction 8 multiplies whatever the switch
    // chose: hats by 2.45 and other kinds by 1.22.
    if (g == 8) {
        plan.sweep *= kind == HatKind ? 2.45f : 1.22f;
    }
    return plan;
}

// For faction 12 on hat, rim or percussion, w is replaced by a blend with m before the
// attenuations. For example, m = 0.5 and w = 0.025 give G = 0.105 + 0.033 = 0.138.
float sweepStrength(int32_t g, int32_t kind, float m, float w) {
    float G = w;
    if (g == 12 && (kind == HatKind || kind == RimKind || kind == PercussionKind)) {
        G = 0.21f * m + 1.33f * w;
    }
    if (g == 9) {
        G *= 0.55f;
    } else if (g == 13) {
        G *= 0.64f;
    } else if (g == 11) {
        G *= 0.7f;
    }
    return G;
}

// The four partials and where each sweeps to under the pitch envelope.
void setupPartials(const KitState* kit, Voice* voice, const float* r, const PartialPlan& plan, float pitchFactor,
                   float v) {
    const int32_t g = voice->faction;
    const int32_t kind = coreKindOf(voice);
    const float m = r[DesignSweep];
    const float Fp = plan.baseHz * pitchFactor;
    const float G = sweepStrength(g, kind, m, plan.sweep);
    // Velocity 0..1 maps to 0.67..1, so the softest hit still sweeps two-thirds as far as a full
    // one.
    const float vel = 0.33f * v + 0.67f;
    // This is negative, so faction 1's partials 0 and 2 get targets below their resting frequency.
    const float down = -(0.45f * m + 0.14f);
    // The stretch changes sign at a metalAmount of 0.42. Factions 5 and 6 barely stretch.
    // Elsewhere, metal 0.92 gives 0.1, so partial 3 is raised by 1 + 0.65 * 3 * 0.1 = 1.195.
    const float stretch = (g == 6 ? 0.012f : (g == 5 ? 0.018f : 0.2f)) * (voice->metalAmount - 0.42f);
    const float spread = 0.012f * m;
    for (int j = 0; j < 4; ++j) {
        const float f = (1.0f + 0.65f * static_cast<float>(j) * stretch) * Fp * plan.ratios->ratio[j];
        float s;
        switch (j) {
            case 0:
                s = g == 1 ? 1.0f + down : 1.0f + vel * G;
                break;
            case 1:
                // For partial 1, factions 8 and 12 ignore G and velocity and use a fixed downward
                // target set by m.
                s = g == 8 ? 1.0f - 0.25f * m : (g == 12 ? 1.0f - 0.47f * m : 1.0f + 0.88f * vel * G);
                break;
            case 2:
                s = g == 1 ? 1.0f + down : 1.0f + 0.76f * vel * G;
                break;
            default:
                s = g == 12 ? 1.0f - 0.47f * m : 1.0f + 0.64f * vel * G;
                break;
        }
        float target = f * s;
        // This override pins partial 1 of faction 11 at 1.052 times Fp, whatever its ratio row
        // says.
        if (j == 1 && g == 11 && (kind == TomKind || kind == RimKind || kind == PercussionKind)) {
            target = 1.052f * Fp;
        }
        // Faction 6 hats and percussion replace all earlier targets with a slight detune above f
        // that shrinks toward partial 3, giving a nearly static cluster.
        if (g == 6 && (kind == HatKind || kind == PercussionKind)) {
            target = (1.0f + static_cast<float>(3 - j) * spread) * f;
        }
        voice->partialInc[j] = bandStep(f, kit->rate, kit->phasePerHz);
        // The depth is the signed difference of two phase steps. The renderer adds depth times the
        // pitch envelope, so the partial runs at target while that envelope is 1 and settles on f
        // as it decays.
        voice->sweepDepth[j] =
            static_cast<float>(bandStep(target, kit->rate, kit->phasePerHz)) - static_cast<float>(voice->partialInc[j]);
    }
}

// Extra phase 0 colours the partials (a faction's modulator or ring), extra
// phase 1 is a slow or buzzing modulator not scaled by pitch.
void setupExtraPhases(const KitState* kit, Voice* voice, const float* r, float Fp, float pitchFactor, float b) {
    const int32_t g = voice->faction;
    const int32_t kind = coreKindOf(voice);
    const float metal = voice->metalAmount;
    // This ring frequency tracks both pitch and metal. With metal 0.5 it is 6.95 times Fp.
    const float partialRing = (5.5f * metal + 4.2f) * Fp;
    float X;
    float Y;
    // Factions 0, 1 and 6 fall to the default here. Factions 3, 4 and 5 choose by whether the kind
    // is snare or clap rather than by hat.
    switch (g) {
        case 13:
            X = (kind == HatKind ? 2340.0f : 770.0f * r[DesignSnap] + 245.0f) * pitchFactor;
            Y = 9.2f * r[DesignMotion] + 3.9f;
            break;
        case 12:
            X = (0.72f * metal + 1.24f) * Fp;
            Y = 9.7f * r[DesignMotion] + 2.3f;
            break;
        case 11:
            X = (570.0f * b + 610.0f) * pitchFactor;
            Y = 49.0f * r[DesignMotion] + 27.0f;
            break;
        case 10:
            X = (kind == HatKind ? 680.0f : 450.0f * b + 337.0f) * pitchFactor;
            Y = 28.0f * r[DesignMotion] + 12.0f;
            break;
        case 9:
            X = (1.68f * metal + 2.51f) * Fp;
            Y = 12.0f * r[DesignMotion] + 7.0f;
            break;
        case 8:
            X = (kind == HatKind ? 890.0f : 85.0f * r[DesignMotion] + 69.0f) * pitchFactor;
            Y = 53.0f * r[DesignMotion] + 21.0f;
            break;
        case 7:
            X = kind == TomKind ? partialRing : (1750.0f * r[DesignSnap] + 1650.0f) * pitchFactor;
            Y = 55.0f * r[DesignMotion] + 13.0f;
            break;
        case 5:
            X = isStrikeKind(kind) ? (1700.0f * b + 380.0f) * pitchFactor : partialRing;
            Y = 210.0f * r[DesignMotion] + 105.0f;
            break;
        case 4:
            X = isStrikeKind(kind) ? (1700.0f * b + 380.0f) * pitchFactor : partialRing;
            Y = 55.0f * r[DesignMotion] + 13.0f;
            break;
        case 3:
            X = isStrikeKind(kind) ? (124.0f * r[DesignMotion] + 101.0f) * pitchFactor : partialRing;
            Y = 3.3f * r[DesignMotion] + 3.8f;
            break;
        case 2:
            X = (kind == HatKind ? 360.0f : 53.0f * r[DesignMotion] + 32.0f) * pitchFactor;
            Y = 55.0f * r[DesignMotion] + 13.0f;
            break;
        default:
            X = partialRing;
            Y = 55.0f * r[DesignMotion] + 13.0f;
            break;
    }
    // bandStep turns a frequency in Hz into a per-sample phase increment for the kit's rate.
    voice->extraInc[0] = bandStep(X, kit->rate, kit->phasePerHz);
    voice->extraInc[1] = bandStep(Y, kit->rate, kit->phasePerHz);
}

// Hats outside factions 1, 5 and 6 start their partials at random phases so
// that repeated hits do not sound alike.
void setupStartPhases(Voice* voice) {
    const int32_t g = voice->faction;
    // Each randomised partial draws from the voice's noise generator, so these hats begin
    // rendering four draws further along the noise sequence.
    if (coreKindOf(voice) == HatKind && g != 1 && g != 5 && g != 6) {
        for (int j = 0; j < 4; ++j) {
            voice->partialPhase[j] = noiseNext(&voice->noiseState);
        }
    }
    // This runs after the randomisation, so variant 3 always fixes partial 1 at an eighth turn,
    // even on a randomised hat.
    if (voice->designVariant == OffsetVariant) {
        voice->partialPhase[1] = EighthTurn;
    }
}

void setupNoiseAndFilter(const KitState* kit, Voice* voice, const float* r, float Fp, float snap, float b) {
    const int32_t g = voice->faction;
    const int32_t kind = coreKindOf(voice);
    float low;
    float high;
    float svfBase = 310.0f;
    float svfSlope = 1.7f;
    if (kind == HatKind) {
        // Hat corners come from the faction's HatNoiseCorners row scaled by b. The renderer's
        // noise band is noiseLpHigh minus noiseLpLow, the noise between these two corners.
        low = (0.84f * b + 0.48f) * HatNoiseCorners[g].low;
        high = (0.62f * b + 0.47f) * HatNoiseCorners[g].high;
        svfBase = 800.0f;
        svfSlope = 0.57f;
    } else {
        // Outside percussion, more sustain lowers the low corner: sustain 0.5 gives 480 Hz. For
        // the high corner, b = 0.5 and snap 0.5 give 7150 * 0.93, about 6650 Hz.
        low = kind == PercussionKind ? 570.0f * b + 450.0f : 520.0f * (1.0f - r[DesignSustain]) + 220.0f;
        high = (10500.0f * b + 1900.0f) * (0.42f * snap + 0.72f);
    }
    voice->noiseCoefLow = onePoleCoefficient(low, kit->invRate);
    voice->noiseCoefHigh = onePoleCoefficient(high, kit->invRate);
    voice->noiseCoefTone = onePoleCoefficient(1200.0f * b + 140.0f, kit->invRate);

    const float metal = voice->metalAmount;
    // This is the tuning coefficient of a state-variable filter, clamped to 0.006..0.36. For a hat
    // with Fp = 1000 Hz, the base is 1370 Hz, which at 48 kHz gives about 0.179.
    voice->svfFreq = clampf((svfBase + svfSlope * Fp) * TwoPiFiveDecimals / kit->rate, 0.006f, 0.36f);
    // The depth is capped so that svfFreq plus depth stays at or below 0.56 while the pitch
    // envelope is at most 1.
    voice->svfFreqDepth = minf((2.9f * r[DesignMotion] + 0.49f) * voice->svfFreq, 0.56f - voice->svfFreq);
    // More metal means less damping: metal 0 gives 0.58 and metal 1 gives 0.2, with faction 6
    // adding 0.13 on top.
    voice->svfDamping = 0.38f * (1.0f - metal) + 0.2f;
    if (g == 6) {
        voice->svfDamping += 0.13f;
    }
    // This sets how many samples each faction-5 held value lasts, and the +1 keeps it at least 1.
    // At 48 kHz with b = 0.5 and metal 0.5 it is 48000 / 8650 truncated to 5, plus 1, giving 6.
    voice->holdReload = static_cast<int32_t>(kit->rate / (10000.0f * b + 2700.0f + 1900.0f * metal)) + 1;
}

// Envelope times of one voice in seconds before the decay macro.
struct EnvelopeTimes {
    // t0 and t1 become envelopeCoef[0] and envelopeCoef[1] and are fully scaled by the decay
    // macro.
    float t0;
    float t1;
    // The attack is in milliseconds, not seconds.
    float attackMs;
    // t2 becomes envelopeCoef[2], and tp becomes envelopeCoef[3], the envelope that drives the
    // partial sweep and the SVF cutoff. Both are only partly scaled by the decay macro.
    float t2;
    float tp;
};

EnvelopeTimes envelopeTimesOf(const Voice* voice, const float* r) {
    const int32_t kind = coreKindOf(voice);
    const bool pad12 = voice->pad == 12;
    const float t = static_cast<float>(layerTomIndex(voice->pad));
    EnvelopeTimes e;
    switch (kind) {
        case SnareKind:
            e = {0.87f * r[DesignSnareDecay], r[DesignSnareDecay], 0.26f, 0.074f * r[DesignSnap] + 0.024f,
                 0.064f * r[DesignSweep] + 0.031f};
            break;
        case HatKind:
            // Pad 12 decays about nine times longer than other hat pads, since 15.6 / 1.72 is
            // about 9.07.
            e.t0 = r[DesignHatDecay] * (pad12 ? 15.6f : 1.72f);
            e.t1 = e.t0 * (0.43f * r[DesignNoise] + 0.56f);
            e.attackMs = pad12 ? 0.83f : 0.2f;
            e.t2 = 0.033f * r[DesignSnap] + 0.011f;
            e.tp = 0.06f * r[DesignSweep] + (pad12 ? 0.15f : 0.035f);
            break;
        case ClapKind:
            e = {0.66f * r[DesignSnareDecay], 0.81f * r[DesignSnareDecay], 0.36f, 0.033f * r[DesignSnap] + 0.027f,
                 0.027f * r[DesignSweep] + 0.036f};
            break;
        case TomKind:
            e.t0 = r[DesignKickDecay] * (1.31f - 0.165f * t);
            e.t1 = 0.64f * e.t0;
            e.attackMs = 0.52f;
            e.t2 = 0.04f * r[DesignSnap] + 0.025f;
            e.tp = (1.13f - 0.1f * t) * (0.053f * r[DesignSweep] + 0.053f);
            break;
        case RimKind:
            e.t0 = 0.35f * r[DesignSnareDecay];
            e.t1 = 0.56f * e.t0;
            e.attackMs = 0.14f;
            e.t2 = 0.017f * r[DesignSnap] + 0.013f;
            e.tp = 0.031f;
            break;
        default:
            e.t0 = 1.26f * (1.25f * r[DesignSnareDecay] + 0.26f);
            e.t1 = 0.62f * e.t0;
            e.attackMs = 0.39f;
            e.t2 = 0.085f * r[DesignSnap] + 0.05f;
            e.tp = 0.089f * r[DesignSweep] + 0.055f;
            break;
    }
    // These factors apply after the switch, so only percussion is reshaped, and only in factions
    // 2, 5 and 6.
    if (kind == PercussionKind) {
        const int32_t g = voice->faction;
        if (g == 2) {
            e.t0 *= 0.53f;
            e.t1 *= 0.74f;
        } else if (g == 5) {
            e.t0 *= 0.64f;
            e.t1 *= 0.72f;
        } else if (g == 6) {
            e.t0 *= 1.74f;
            e.t1 *= 1.5f;
        }
    }
    return e;
}

// count includes the first hit, so setupEnvelopeAndStrikes keeps count - 1 as the re-strikes still
// to come.
struct StrikePlan {
    int32_t count;
    float interval;  // seconds
};

// Re-strike count and spacing, with the factions' own patterns and the
// tom-specific shaping that rides along.
StrikePlan planStrikes(Voice* voice, const float* r, EnvelopeTimes* e) {
    const int32_t g = voice->faction;
    const int32_t kind = coreKindOf(voice);
    const int32_t variant = voice->designVariant;
    StrikePlan s;
    // Later rules overwrite earlier ones. A faction-0 hat on pad 11 with variant 0 gets 1 + 1 + 2
    // = 4 hits, but a faction-7 hat replaces that count with 2 or 4.
    s.count = variant == 1 ? 2 : (variant == 2 ? 3 : 1);
    if (kind == ClapKind) {
        s.count = variant == 2 ? 4 : 3;
    }
    s.interval = 0.009f * r[DesignMotion] + 0.014f;
    if (kind == HatKind) {
        if (g == 0 || g == 2) {
            s.count += 1;
        }
        if (voice->pad == 11) {
            s.count += 2;
        }
    }
    if (kind == SnareKind && g == 4) {
        s.count = variant == 2 ? 3 : 2;
        s.interval = 0.009f * r[DesignMotion] + 0.016f;
    }
    if (g == 5 && (kind == SnareKind || kind == HatKind)) {
        s.interval = 0.013f * r[DesignMotion] + 0.008f;
    }
    if (g == 7 && (kind == HatKind || kind == RimKind)) {
        s.count = variant == 2 ? 4 : 2;
        s.interval = 0.007f * r[DesignMotion] + 0.006f;
    }
    if (g == 8 && kind == HatKind) {
        s.count = variant == 0 ? 2 : 4;
        s.interval = 0.01f * r[DesignMotion] + 0.011f;
    }
    if (g == 9 && kind == PercussionKind) {
        // Envelope times are also adjusted here through e, so this must run before the envelope
        // coefficients are computed.
        e->t2 *= 0.72f;
        e->t0 *= 1.19f;
    }
    if (g == 10 && (kind == HatKind || kind == ClapKind)) {
        s.count = variant == 2 ? 5 : 3;
        s.interval = 0.019f * r[DesignMotion] + 0.012f;
    }
    if (g == 12 && (kind == HatKind || kind == PercussionKind)) {
        e->t2 *= 1.29f;
        e->tp *= 1.69f;
    }
    if (kind == TomKind) {
        const int32_t t = layerTomIndex(voice->pad);
        const float tf = static_cast<float>(t);
        if (t == 0 || t == 2) {
            s.count = 1;
        }
        // These multiply the voice's existing amounts in place, so running the plan twice for one
        // trigger would compound them.
        voice->noiseAmount *= 0.055f * tf + 0.83f;
        voice->snapAmount *= 0.105f * tf + 0.79f;
        voice->send *= 1.07f - 0.06f * tf;
    }
    return s;
}

}  // namespace

// setupStartPhases draws from the voice's noise generator, and the setups run in this order
// because the partial plan feeds both Fp and the sweep targets.
void setupTonePartials(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float toneAmount, float snap, float v) {
    const float* r = params->r;
    // toneAmount is the b that planPartials, setupExtraPhases and setupNoiseAndFilter take.
    const PartialPlan plan = planPartials(kit, voice, r, toneAmount);
    const float Fp = plan.baseHz * pitchFactor;
    setupPartials(kit, voice, r, plan, pitchFactor, v);
    setupExtraPhases(kit, voice, r, Fp, pitchFactor, toneAmount);
    setupStartPhases(voice);
    setupNoiseAndFilter(kit, voice, r, Fp, snap, toneAmount);
}

void setupEnvelopeAndStrikes(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float decayFactor) {
    const float* r = params->r;
    const float rate = kit->rate;
    const float df = decayFactor;
    EnvelopeTimes e = envelopeTimesOf(voice, r);
    const StrikePlan s = planStrikes(voice, r, &e);

    const int32_t g = voice->faction;
    // Each re-strike sets the strike envelope to this level and then scales it. Variant 0 with
    // faction 0 gives 0.62, then about 0.459, then about 0.340.
    voice->strikeLevel = voice->designVariant == 1 ? 0.73f : 0.62f;
    voice->strikeLevelFactor = (g == 4 || g == 5) ? 0.83f : 0.74f;
    voice->strikesLeft = s.count - 1;
    voice->strikeEnv = 1.0f;
    // The +1 keeps the interval at least one sample. For example, 0.0185 s at 48 kHz gives 888 + 1
    // = 889, and the first re-strike is scheduled at that position.
    voice->strikeInterval = static_cast<int32_t>(s.interval * rate) + 1;
    voice->strikeNext = voice->strikeInterval;
    voice->strikeEnvCoef =
        decayPerSample((coreKindOf(voice) == ClapKind ? 0.03f : 0.01f) + 0.014f * r[DesignMotion], rate);

    voice->envelopeCoef[0] = decayPerSample(e.t0 * df, rate);
    voice->envelopeCoef[1] = decayPerSample(e.t1 * df, rate);
    // The decay macro only partly stretches these two: df = 1 gives a factor of 1.05 and df = 2
    // gives 1.3.
    voice->envelopeCoef[2] = decayPerSample(e.t2 * (0.25f * df + 0.8f), rate);
    voice->envelopeCoef[3] = decayPerSample(e.tp * (0.25f * df + 0.8f), rate);

    // The +1 keeps attackLength at least 1, so attackInverse stays finite. A 0.2 ms attack at 48
    // kHz gives 9 + 1 = 10 samples.
    voice->attackLength = static_cast<int32_t>(e.attackMs * 0.001f * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    // This covers 1.52 times the longer main decay, the remaining re-strikes and 60 ms, capped at
    // 7.5 s. A snare with a 0.3 s decay, df = 1 and no re-strikes gets 0.516 s, which is 24768
    // samples at 48 kHz.
    const float seconds =
        minf(1.52f * maxf(e.t0, e.t1) * df + s.interval * static_cast<float>(voice->strikesLeft) + 0.06f, 7.5f);
    voice->length = static_cast<int32_t>(rate * seconds);
}
