// The fourteen faction mixers. Each computes a few faction terms from the
// bank frame and the voice, then picks by voiceKind one weighted sum in
// which every term is gated by envelope level 0, level 1 or the strike
// envelope. Driven cases pass the sum times driveShape through saturate.
// Products are evaluated left to right as they read, in 32-bit float.
// VoiceKinds that never reach a mixer give 0.
#include "engine/models/faction_mix.h"

#include "engine/dsp.h"
#include "engine/models/bank_frame.h"
#include "engine/models/plucked_string.h"
#include "engine/voice.h"

namespace {

// The mixers' symbols, read once when the mixer runs.
struct Mix {
    float P0, P1, P2, P3;  // partial sines
    float X0, X1;          // extra sines
    float NB;              // noise band
    float SV;              // state-variable filter output
    float HO;              // faction-5 hold output
    float E0, E1;          // envelope levels 0 and 1
    float S;               // strike envelope
    float T;               // tone low-pass of the noise
    float M;               // metal amount
    float Noise;           // noise amount: the design's DesignNoise, scaled by velocity
    float N;               // snap amount
    float D;               // drive shape
    float Motion;          // motion amount: the design's DesignMotion as it is
    float V;               // velocity
    // Holds voiceKind. Each mixer's switch compares it against the kind constants, and a kind with
    // no case of its own falls to default.
    int32_t kind;
};

// Builds the snapshot at the start of every mixer call, before factionMix12 steps its all-pass
// states and factionMixDefault advances the string, so the formulas read the values from that
// point.
Mix mixOf(const Voice* voice, const BankFrame& f) {
    Mix m;
    m.P0 = f.partial[0];
    m.P1 = f.partial[1];
    m.P2 = f.partial[2];
    m.P3 = f.partial[3];
    m.X0 = f.extra[0];
    m.X1 = f.extra[1];
    m.NB = f.noiseBand;
    m.SV = f.svfOut;
    m.HO = f.holdOut;
    // Only levels 0 and 1 of envelopeLevel are read by any mixer.
    m.E0 = voice->envelopeLevel[0];
    m.E1 = voice->envelopeLevel[1];
    m.S = voice->strikeEnv;
    m.T = voice->noiseLpTone;
    m.M = voice->metalAmount;
    m.Noise = voice->noiseAmount;
    m.N = voice->snapAmount;
    m.D = voice->driveShape;
    m.Motion = voice->motionAmount;
    m.V = voice->velocity;
    m.kind = voice->voiceKind;
    return m;
}

// One first-order all-pass stage of factionMix12's chain.
float allpassStage(float* state, float coefficient, float x) {
    // Computes e from the stored value before overwriting it, which gives (z^-1 - c)/(1 - c z^-1).
    // The magnitude is 1 at every frequency, and the stage stays bounded only while |coefficient|
    // < 1. Example with state 0, coefficient 0.5 and x 1: e is -0.5 and the state becomes 0.75,
    // which comes out as e on the next sample if x is then 0.
    const float e = *state - coefficient * x;
    *state = x + coefficient * e;
    return e;
}

}  // namespace

// Faction 0 has cases only for hat, tom, rim and percussion, so snare and clap return 0. Hat and
// percussion multiply partial pairs (P0*P2, P1*P3, X0*P1), which yields sum and difference
// frequencies instead of plain sines. Tom and percussion are the driven cases.
float factionMix0(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    switch (m.kind) {
        case HatKind:
            // The strike weight is 0.42*N + 0.2, so snap 0 still leaves 0.2. With N 0.5, S 1, P3 1
            // and NB 0, the first term is 0.41 * 0.7 = 0.287.
            return (0.42f * m.N + 0.2f) * m.S * (0.7f * m.P3 + 0.41f * m.NB) +
                   m.E0 *
                       ((0.29f * m.M + 0.24f) * (m.P0 * m.P2 + 0.63f * m.P1 * m.P3) + (0.53f * m.Noise + 0.55f) * m.NB);
        case TomKind:
            // The noise band enters only as 0.36*N*NB*S, so a snap amount of 0 removes the noise
            // from the tom altogether.
            return saturate(m.D *
                            (0.69f * m.P0 * m.E0 + (0.32f * m.P1 + 0.23f * m.P2) * m.E1 + 0.36f * m.N * m.NB * m.S));
        case RimKind:
            return (0.5f * m.P0 + 0.33f * m.P1) * m.E0 + m.N * m.S * (0.59f * m.P3 + 0.45f * m.NB);
        case PercussionKind:
            return saturate(m.D * ((0.46f * m.P0 + 0.35f * m.P1) * m.E0 + (0.38f * m.P2 + 0.29f * m.P3) * m.E1 +
                                   (m.N + 0.2f) * m.S * (0.44f * m.X0 * m.P1 + 0.36f * m.NB)));
        default:
            return 0.0f;
    }
}

// a rises with the metal amount and weights only P3. b rises with motion and weights only the
// filter output SV, which the hat mixes under E0 and the tom only under the strike.
float factionMix1(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.5f * m.M + 0.22f;
    const float b = 0.6f * m.Motion + 0.45f;
    switch (m.kind) {
        case HatKind:
            return m.E0 * (0.37f * m.P0 + 0.17f * m.P2 + 0.25f * b * m.SV + (0.44f * m.Noise + 0.41f) * m.NB) +
                   m.S * (0.32f * m.P1 + 0.41f * a * m.P3);
        case TomKind:
            return (0.64f * m.P0 + 0.3f * m.P1) * m.E0 + 0.25f * m.P2 * m.E1 + 0.32f * b * m.SV * m.S;
        case RimKind:
            return (0.55f * m.P0 + 0.34f * m.P2) * m.E0 + (0.43f * m.P3 + 0.34f * m.SV) * m.S;
        case PercussionKind:
            return (0.53f * m.P0 + 0.26f * m.P2) * m.E0 + (0.25f * m.P1 + 0.43f * a * m.P3) * m.E1 + 0.23f * m.SV * m.S;
        default:
            return 0.0f;
    }
}

// a = 0.26*X0*Motion + 0.7 multiplies the tom's E0 partials by the extra sine, a level wobble
// whose depth grows with motion. With motion 0 it is a flat 0.7, and with motion 1 it swings
// between 0.44 and 0.96 if X0 spans -1 to 1. b, from snap, scales the strike term of every case.
float factionMix2(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.26f * m.X0 * m.Motion + 0.7f;
    const float b = 0.41f * m.N + 0.5f;
    switch (m.kind) {
        case HatKind:
            return m.E0 *
                       ((0.16f * m.M + 0.08f) * m.P0 * m.P1 + (0.58f * m.Noise + 0.72f) * (0.3f * m.X1 + 0.7f) * m.NB) +
                   b * m.S * (0.27f * m.NB + 0.48f * m.SV + 0.22f * m.P2);
        case TomKind:
            return a * (0.67f * m.P0 + 0.34f * m.P1) * m.E0 + 0.31f * m.P2 * m.E1 +
                   b * m.S * (0.31f * m.P3 + 0.36f * m.T);
        case RimKind:
            return (0.46f * m.P0 + 0.31f * m.P1) * m.E0 + b * m.S * (0.51f * m.P3 + 0.32f * m.SV);
        case PercussionKind:
            return (0.57f * m.P0 + 0.25f * m.P2) * m.E0 + (0.38f * m.P1 + 0.22f * m.P3) * m.E1 + 0.38f * b * m.SV * m.S;
        default:
            return 0.0f;
    }
}

// Faction 3 is the first mixer with snare and clap cases. h = 0.035*X1*Motion + 0.95 multiplies
// snare and tom after saturate, so it moves their level slightly without changing where the
// clipping sets in.
float factionMix3(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float b = 0.56f * m.N + 0.34f;
    const float h = 0.035f * m.X1 * m.Motion + 0.95f;
    switch (m.kind) {
        case SnareKind:
            // The E1 noise weight rises as velocity falls: V 1 gives 0.93*Noise + 0.82, and V 0
            // adds another 0.37. absf(X0) keeps the extra sine from flipping the noise band's
            // sign, so its scale never drops below 0.61.
            return h * saturate(m.D * (b * m.S * (0.43f * m.NB + 0.44f * m.P2) + (0.46f * m.P0 + 0.23f * m.P1) * m.E0 +
                                       ((0.58f * absf(m.X0) + 0.61f) * m.NB + 0.26f * m.SV) * m.E1 *
                                           (0.93f * m.Noise + 0.82f + 0.37f * (1.0f - m.V))));
        case HatKind:
            return 0.32f * b * m.P3 * m.S + m.E0 * ((0.19f * m.X1 + 0.78f) * (0.67f * m.Noise + 1.14f) * m.NB +
                                                    (0.2f * m.M + 0.13f) * (m.P0 * m.P3 + 0.66f * m.P1 * m.P2));
        case ClapKind:
            // The clap weights the noise band 1.22 under the strike, its largest weight in this
            // mixer, and only 0.38 under E0.
            return saturate(m.D * ((1.22f * m.NB + 0.42f * m.SV) * m.S + (0.38f * m.NB + 0.26f * m.P0) * m.E0));
        case TomKind:
            return h * saturate(m.D *
                                (0.82f * m.P0 * m.E0 + (0.26f * m.P1 + 0.17f * m.P2) * m.E1 + 0.47f * b * m.NB * m.S));
        case RimKind:
            return (0.56f * m.P0 + 0.27f * m.P1) * m.E0 + b * m.S * (0.42f * m.P3 + 0.44f * m.NB);
        case PercussionKind:
            return (0.46f * m.P0 + 0.37f * m.P1) * m.E0 + (0.27f * m.P2 + 0.29f * m.P3 + 0.36f * m.NB) * m.E1 +
                   0.33f * m.X0 * m.P2 * m.S;
        default:
            return 0.0f;
    }
}

// a grows with snap and scales only strike terms, and b grows with metal. The snare's strike term
// carries the noise band at unit weight on top of its E1 noise.
float factionMix4(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.57f * m.N + 0.26f;
    const float b = 0.43f * m.M + 0.34f;
    switch (m.kind) {
        case SnareKind:
            return (0.37f * m.P0 + 0.23f * m.P1) * m.E0 + (0.62f * m.Noise + 0.44f) * m.NB * m.E1 +
                   a * m.S * (m.NB + 0.43f * m.P2 + 0.22f * m.P3);
        case HatKind:
            return m.E0 * ((0.44f * m.Noise + 0.47f) * m.NB + b * (0.48f * m.P0 + 0.31f * m.P2)) +
                   a * m.S * (0.33f * m.NB + 0.48f * m.P1);
        case ClapKind:
            return (0.74f * m.NB + 0.52f * m.P1 + 0.23f * m.P3) * m.S + (0.31f * m.P0 + 0.29f * m.SV) * m.E0;
        case TomKind:
            return (0.66f * m.P0 + 0.32f * m.P1) * m.E0 + (0.28f * m.P2 + 0.13f * m.P3) * m.E1 + 0.34f * a * m.NB * m.S;
        case RimKind:
            return (0.53f * m.P0 + 0.25f * m.P1) * m.E0 + (0.46f * m.P3 + 0.29f * m.NB) * m.S;
        case PercussionKind:
            return (0.5f * m.P0 + 0.36f * m.P1) * m.E0 + b * (0.47f * m.P2 + 0.38f * m.P3) * m.E1 +
                   0.23f * a * m.NB * m.S;
        default:
            return 0.0f;
    }
}

// Every case reads the hold output HO, and snare and clap mix it under the strike alongside the
// noise band. b, from metal, scales HO in the snare's E1 term and the hat's E0 term.
float factionMix5(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.54f * m.N + 0.34f;
    const float b = 0.48f * m.M + 0.46f;
    switch (m.kind) {
        case SnareKind:
            return saturate(m.D * (0.36f * m.P0 * m.E0 + (0.67f * m.HO + 0.54f * m.NB + 0.3f * m.P2) * m.S +
                                   (0.66f * b * m.HO + (0.38f * m.Noise + 0.27f) * m.NB) * m.E1));
        case HatKind:
            return m.E0 * (0.74f * b * m.HO + 0.24f * m.NB + 0.15f * m.P0 * m.P1) +
                   a * m.S * (0.33f * m.HO + 0.53f * m.P2);
        case ClapKind:
            return (0.72f * m.HO + 0.88f * m.NB + 0.21f * m.P2) * m.S + (0.24f * m.HO + 0.22f * m.P0) * m.E0;
        case TomKind:
            return (0.76f * m.P0 + 0.19f * m.P1) * m.E0 + 0.29f * m.P2 * m.E1 + 0.25f * m.HO * m.S;
        case RimKind:
            return (0.61f * m.P0 + 0.23f * m.P2) * m.E0 + (0.49f * m.HO + 0.18f * m.P3) * m.S;
        case PercussionKind:
            return (0.54f * m.P0 + 0.34f * m.P1) * m.E0 + (0.26f * m.P3 + 0.12f * m.HO) * m.E1 + 0.35f * m.HO * m.S;
        default:
            return 0.0f;
    }
}

// Faction 6 reads no snap amount: its strike terms carry fixed weights, and a, from metal, is the
// only derived term.
float factionMix6(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.4f * m.M + 0.45f;
    switch (m.kind) {
        case HatKind:
            return m.E0 * ((0.27f * m.Noise + 0.27f) * m.NB + a * (0.51f * m.P0 + 0.31f * m.P1 + 0.19f * m.P2)) +
                   (0.28f * m.P3 + 0.11f * m.SV) * m.S;
        case TomKind:
            return (0.66f * m.P0 + 0.35f * m.P1) * m.E0 + (0.21f * m.P2 + 0.13f * m.P3) * m.E1 + 0.21f * m.SV * m.S;
        case RimKind:
            return (0.55f * m.P0 + 0.35f * m.P1) * m.E0 + 0.28f * m.P2 * m.E1 + 0.29f * m.P3 * m.S;
        case PercussionKind:
            return (0.56f * m.P0 + 0.43f * m.P1) * m.E0 + a * (0.38f * m.P2 + 0.22f * m.P3) * m.E1 + 0.17f * m.SV * m.S;
        default:
            return 0.0f;
    }
}

// q is computed before the switch and shared by all four cases. With noise amount 0 its scale is
// 0.51, rising to 1.13 at noise amount 1.
float factionMix7(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.53f * m.N + 0.44f;
    const float q = (0.28f * m.P2 * m.P3 + 0.77f * m.NB) * (0.62f * m.Noise + 0.51f);
    switch (m.kind) {
        case HatKind:
            return (q + 0.12f * m.P1) * m.E0 + a * m.S * (0.25f * m.NB + 0.48f * m.P3 + 0.55f * m.X0);
        case TomKind:
            return (0.79f * m.P0 + 0.17f * m.P1) * m.E0 + 0.24f * m.P2 * m.E1 + a * m.S * (0.36f * m.P3 + 0.31f * q);
        case RimKind:
            return (0.5f * m.P0 + 0.38f * m.P2) * m.E0 + (0.4f * q + 0.43f * m.X0) * m.S;
        case PercussionKind:
            return (0.53f * m.P0 + 0.23f * m.P2) * m.E0 + (0.36f * m.P1 + 0.23f * m.P3) * m.E1 +
                   a * m.S * (0.25f * q + 0.32f * m.X0);
        default:
            return 0.0f;
    }
}

// w joins the P1*P3 product with a noise band scaled by X0, and it appears only under the strike.
// Tom and percussion pass their sums through the drive.
float factionMix8(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.48f * m.N + 0.48f;
    const float w = 0.36f * m.P1 * m.P3 + (0.54f * m.X0 + 0.64f) * m.NB;
    switch (m.kind) {
        case HatKind:
            return m.E0 * ((0.36f * m.M + 0.2f) * m.P1 * m.P3 +
                           (0.24f * m.X1 + 0.83f) * (0.65f * m.Noise + 0.68f) * m.NB) +
                   a * m.S * (0.24f * m.X0 + 0.52f * m.P2);
        case TomKind:
            return saturate(m.D *
                            (0.35f * w * m.S + 0.78f * m.P0 * m.E0 + (0.27f * m.P1 + 0.18f * m.X0 * m.P2) * m.E1));
        case RimKind:
            return 0.46f * w * m.S + (0.48f * m.P0 + 0.39f * m.P1) * m.E0 + 0.4f * m.P2 * m.P3 * m.E1;
        case PercussionKind:
            return saturate(m.D * (0.35f * w * m.S + (0.43f * m.P0 + 0.36f * m.P1) * m.E0 +
                                   (0.25f * m.P1 * m.P3 + 0.33f * m.P2) * m.E1));
        default:
            return 0.0f;
    }
}

// u mixes P1, its product with P2 and X0, and w mixes the filter output with the noise band. The
// hat scales w by noise amount and u by metal, while the tom uses w only under the strike.
float factionMix9(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.55f * m.N + 0.34f;
    const float u = 0.55f * m.P1 + 0.31f * m.P1 * m.P2 + 0.17f * m.X0;
    const float w = 0.65f * m.SV + 0.58f * m.NB;
    switch (m.kind) {
        case HatKind:
            return m.E0 * ((0.58f * m.Noise + 0.57f) * w + (0.27f * m.M + 0.14f) * u) +
                   a * m.S * (0.42f * m.P0 + 0.29f * m.P2);
        case TomKind:
            return (0.8f * m.P0 + 0.18f * m.P1) * m.E0 + (0.24f * m.P2 + 0.14f * u) * m.E1 + 0.26f * a * w * m.S;
        case RimKind:
            return (0.59f * m.P0 + 0.21f * m.P1) * m.E0 + 0.27f * m.P2 * m.E1 + 0.42f * a * m.SV * m.S;
        case PercussionKind:
            return (0.56f * m.P0 + 0.26f * m.P1) * m.E0 + (0.4f * u + 0.18f * m.P3) * m.E1 +
                   a * m.S * (0.18f * m.P2 + 0.25f * m.SV);
        default:
            return 0.0f;
    }
}

float factionMix10(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.51f * m.N + 0.47f;
    // A dead zone: noise bands within +-0.19 contribute nothing through z.
    float z = 0.0f;
    if (m.NB > 0.19f) {
        // The ramps meet the dead zone at 0: NB 0.5 gives 2.45 * 0.31 = 0.7595, NB -1 gives
        // -1.9845, and NB 0.1 gives 0.
        z = 2.45f * (m.NB - 0.19f);
    } else if (m.NB < -0.19f) {
        z = 2.45f * (m.NB + 0.19f);
    }
    // y is shared by the snare and percussion E1 terms.
    const float y = m.P0 * m.P1 + 0.39f * m.P2;
    switch (m.kind) {
        case SnareKind:
            // The snare puts the dead-zoned noise z under the strike and the filter output SV
            // under E1, all through the drive.
            return saturate(m.D * ((0.4f * m.P0 + 0.23f * m.P1) * m.E0 + (0.46f * y + 0.53f * m.SV) * m.E1 +
                                   a * m.S * (1.14f * z + 0.35f * m.P3)));
        case HatKind:
            return m.E0 * (0.17f * m.P2 + (0.69f * m.Noise + 0.6f) * (0.32f * m.X1 + 0.7f) * z) +
                   a * m.S * (0.73f * m.SV + 0.32f * m.P3);
        case ClapKind:
            return 0.32f * m.P0 * m.E0 + a * m.S * (0.32f * m.P2 + 0.62f * z + 0.86f * m.SV);
        case TomKind:
            return (0.74f * m.P0 + 0.25f * m.P1) * m.E0 + (0.28f * m.P2 + 0.17f * m.SV) * m.E1 + 0.34f * a * z * m.S;
        case RimKind:
            return (0.49f * m.P0 + 0.25f * m.P1) * m.E0 + 0.23f * m.P3 * m.E1 + (0.44f * z + 0.55f * m.X0) * m.S;
        case PercussionKind:
            return (0.51f * m.P0 + 0.31f * m.P1) * m.E0 + (0.26f * m.P2 + 0.18f * y) * m.E1 +
                   a * m.S * (0.55f * z + 0.27f * m.X0);
        default:
            return 0.0f;
    }
}

// t, r and q are built before the switch. t, a two-partial blend, enters rim and percussion under
// E0. r, a filter and noise blend, enters the hat under E0 and rim and percussion under the
// strike. q enters tom and percussion under E1.
float factionMix11(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    const float a = 0.54f * m.N + 0.42f;
    const float t = 0.54f * m.P0 + 0.45f * m.P1;
    const float r = 0.35f * m.SV + (0.54f * m.X0 + 0.62f) * m.NB;
    const float q = 0.49f * m.SV + (0.33f * m.X0 + 0.31f * m.P2) * (0.3f * m.X1 + 0.6f);
    switch (m.kind) {
        case HatKind:
            return m.E0 * (0.19f * m.P1 * m.P2 + (0.61f * m.Noise + 0.76f) * r) +
                   a * m.S * (0.25f * m.NB + 0.47f * m.X0);
        case TomKind:
            return (0.7f * m.P0 + 0.28f * m.P1) * m.E0 + (0.26f * m.P2 + 0.16f * q) * m.E1 + 0.38f * a * m.NB * m.S;
        case RimKind:
            return 0.72f * t * m.E0 + 0.29f * m.P2 * m.E1 + 0.43f * r * m.S;
        case PercussionKind:
            return 0.75f * t * m.E0 + (0.18f * q + 0.39f * m.P2 + 0.21f * m.P3) * m.E1 + 0.3f * r * m.S;
        default:
            return 0.0f;
    }
}

// state points at three floats in the voice's plucked-string region. They are the chain's only
// memory and carry from one sample to the next.
float factionMix12(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    // Three all-pass stages run every sample, whichever case is chosen.
    float* state = voice->pluckedString.mix12State;
    const float i = (0.37f * m.Noise + 0.75f) * m.NB + 0.29f * m.P1 * m.P3;
    // With motion 0, k is 0.28 and the three stages use 0.2436, 0.259 and 0.2744. Motion and X1
    // raise all three together.
    const float k = 0.29f * m.Motion * (m.X1 + 1.0f) + 0.28f;
    // Each stage's output feeds the next, starting with state[0].
    float e = allpassStage(&state[0], 0.87f * k, i);
    e = allpassStage(&state[1], 0.925f * k, e);
    const float o = allpassStage(&state[2], 0.98f * k, e);
    // Summing the dry input with its all-passed copy makes the level depend on frequency, since
    // the all-pass changes only phase. w is used by every case.
    const float w = 0.55f * i + 0.59f * o;
    const float y = m.P0 * m.P1 + 0.45f * m.P3 * m.X0;
    switch (m.kind) {
        case HatKind:
            return m.E0 * (1.14f * w + 0.23f * m.P1 * m.P2) + (0.33f * m.P3 + 0.29f * m.X0) * m.S;
        case TomKind:
            return (0.75f * m.P0 + 0.22f * m.P1) * m.E0 + (0.17f * y + 0.27f * m.P2) * m.E1 + 0.29f * w * m.S;
        case RimKind:
            return (0.5f * m.P0 + 0.35f * m.P1) * m.E0 + (0.33f * w + 0.42f * m.P3) * m.S;
        case PercussionKind:
            return (0.52f * m.P0 + 0.3f * m.P1) * m.E0 + (0.27f * y + 0.34f * m.P2) * m.E1 + 0.27f * w * m.S;
        default:
            return 0.0f;
    }
}

// Serves faction 13 and above. The string sample L, fed with SV and E1, appears in every case: the
// hat under the strike, the tom under E1, and rim and percussion under E0.
float factionMixDefault(Voice* voice, const BankFrame& frame) {
    const Mix m = mixOf(voice, frame);
    // The string runs every sample, whichever case is chosen.
    const float L = advancePluckedString(voice, m.SV, m.E1);
    // u blends the noise band with the noise tone low-pass, scaled by noise amount. v blends P3
    // with the P1*P2 product and is weighted by metal only in the hat.
    const float u = (0.42f * m.Noise + 0.58f) * (0.66f * m.NB + 0.4f * m.T);
    const float v = 0.54f * m.P3 + 0.42f * m.P1 * m.P2;
    switch (m.kind) {
        case HatKind:
            return m.E0 * (0.86f * u + (0.26f * m.M + 0.23f) * v) + m.S * (0.29f * L + 0.26f * m.X0);
        case TomKind:
            return (0.75f * m.P0 + 0.19f * m.P1) * m.E0 + (0.29f * L + 0.17f * m.P2) * m.E1 + 0.32f * u * m.S;
        case RimKind:
            return (0.38f * m.P0 + 0.32f * L) * m.E0 + (0.33f * m.NB + 0.56f * v) * m.S;
        case PercussionKind:
            return (0.37f * m.P0 + 0.24f * m.P1 + 0.61f * L) * m.E0 + 0.27f * v * m.E1 + 0.19f * m.SV * m.S;
        default:
            return 0.0f;
    }
}
