// The per-model mixes of the SnareClap renderer: what each snare or clap
// model makes of the noise bands and the five oscillators of one sample.
// Inline, so that they join the renderer's slice loop with its state in
// registers.
#pragma once

#include "engine/data/snare_clap_tables.h"
#include "engine/dsp.h"
#include "engine/models/snare_clap.h"

// The signals of one sample that the mixes read.
struct SnareClapSignals {
    float mid;   // L1 - L2 of the noise low-passes
    float wide;  // L0 - L3
    float high;  // L0 - L1
    float air;   // the second noise's band; 0 without it
    float held;  // the held, crushed noise; 0 without the hold
    float band;  // band output of the middle-band filter
    float osc[5];
};

struct SnareMixParts {
    float body;
    float ring;
    float noise;
};

// Body, ring and noise of a snare model; any model outside 1..16 mixes as 12.
[[gnu::always_inline]] inline SnareMixParts snareClapSnareParts(const SineSegment* sine, const SnareClapRegion* sc,
                                                                const SnareClapSignals& in) {
    const float o0 = in.osc[0];
    const float o1 = in.osc[1];
    const float o2 = in.osc[2];
    const float o3 = in.osc[3];
    const float o4 = in.osc[4];
    const float mid = in.mid;
    const float wide = in.wide;
    const float high = in.high;
    const float h = in.held;
    const float depth = sc->snapDepth;
    const float envA = sc->envA;
    const float envE = sc->envE;
    const float n0 = 0.44f * mid + 1.42f * wide;
    const float r0 = 1.27f * high + 0.32f * o3;

    SnareMixParts p;
    switch (sc->model) {
        case 1:
            p.body = 0.77f * o0 + 0.18f * o1 + 0.11f * o2;
            p.ring = r0;
            p.noise = n0 * (0.69f + 0.64f * maxf(absf(0.8f * o1 + 0.2f * o2) * envA - 0.27f + 0.17f * depth, 0.0f));
            break;
        case 2: {
            const float s3 = sineLookup(sine, 3u * sc->phase[0]);
            p.body = 0.29f * o1 + (o0 - 0.111f * s3) * 0.91f * 0.78f;
            p.ring = 0.69f * high + 0.4f * o3;
            p.noise = 0.35f * mid + 1.72f * wide;
            break;
        }
        case 3:
            p.body = saturate(0.26f * absf(o0) + 1.82f * (0.9f * o0 + 0.22f * o1)) - 0.085f;
            p.ring = 1.23f * high + 0.37f * o2;
            p.noise = 0.81f * mid + 0.95f * wide;
            break;
        case 4:
            p.body = 0.87f * o0 + 0.17f * o1;
            p.ring = 0.62f * mid + 0.23f * o3;
            p.noise = (0.76f + 0.24f * o4) * (0.67f * mid + 1.3f * wide) * (0.47f + 0.53f * (1.0f - envE));
            break;
        case 5:
            p.body = 0.55f * o0 + 0.28f * o1 + 0.15f * o2;
            p.ring = 0.95f * high + 0.32f * o2 + 0.86f * o3;
            p.noise = n0 * (0.79f + 0.27f * absf(o1));
            break;
        case 6: {
            // Phase modulation of o0 by o1. The offset is signed and stays
            // below 2^31 in magnitude: it goes through int32 into the phase.
            const int32_t offset =
                static_cast<int32_t>(6.2e8f * o1 * (0.7f * envE + 0.2f * envA) * (0.57f + 0.63f * sc->brightness));
            p.body = 0.18f * o1 + 0.83f * sineLookup(sine, sc->phase[0] + static_cast<uint32_t>(offset));
            p.ring = 0.68f * high + 0.62f * o3;
            p.noise = n0 * (0.85f + 0.25f * o2);
            break;
        }
        case 7:
            p.body = 0.73f * o0 + 0.28f * o1;
            p.ring = 0.85f * h + 0.33f * o2;
            p.noise = 0.2f * high + 0.73f * mid + 1.4f * h;
            break;
        case 8:
            p.body = 0.8f * o0 + 0.25f * o1;
            p.ring = 1.36f * high + 0.29f * o2;
            p.noise = n0;
            break;
        case 9:
            p.body = 0.76f * o0 + 0.21f * o1 + 0.1f * o2;
            p.ring = r0;
            p.noise = 0.83f * mid + 1.04f * wide;
            break;
        case 10:
            p.body = 0.78f * o0 + 0.35f * o1;
            p.ring = 0.7f * mid + 0.53f * o2 + 0.34f * o3;
            p.noise = 0.66f * mid + 1.1f * wide;
            break;
        case 11:
            p.body = 0.79f * o0 + 0.25f * o1;
            p.ring = 1.07f * high + 0.44f * o2;
            p.noise = n0;
            break;
        case 13:
            p.body = 0.77f * o0 + 0.24f * o1;
            p.ring = 1.58f * high;
            p.noise = (0.41f * mid + 1.79f * wide) *
                      clampf(5.0f * (o4 - 0.2f + 0.52f * envE + 0.22f * depth) + 0.5f, 0.12f, 1.0f);
            break;
        case 14: {
            const float k = 0.33f - 0.39f * envE;
            const float a1 = saturate(4.0f * (o0 - k));
            const float a2 = saturate(3.0f * (o1 + 0.23f * envE));
            p.body = 0.17f * o0 + 0.67f * (0.69f * k + a1) + 0.23f * a2;
            p.ring = 1.31f * high + 0.25f * o2;
            p.noise = n0 * (0.69f + 0.39f * absf(a2));
            break;
        }
        case 15: {
            const float u = o1 * (0.61f + 0.39f * (1.0f - envE));
            p.body = 0.105f * o2 + 0.52f * o0 + 0.67f * u;
            p.ring = 0.64f * mid + 0.4f * o2 + 0.19f * o3;
            p.noise = (0.74f * mid + 0.83f * wide) *
                      (0.59f + 0.6f * envA * clampf(2.7f * (absf(0.48f * o0 + u) - 0.28f + 0.12f * depth), 0.0f, 1.0f));
            break;
        }
        case 16:
            p.body = 0.43f * o0 + 0.65f * (0.23f * o0 + 0.54f * o1 + 0.32f * o2);
            p.ring = 0.51f * mid + 0.68f * o2 + 0.28f * o3;
            p.noise = (0.4f * mid + 1.22f * wide) * (0.71f + 0.42f * absf(o1) * envA);
            break;
        default:
            p.body = 0.75f * o0 + 0.32f * o2;
            p.ring = 0.91f * high + 0.52f * o3;
            p.noise = n0 * (0.6f + 0.85f * envA * absf(o1 + 0.44f * o2));
            break;
    }
    return p;
}

struct ClapMixParts {
    float noise;  // S
    float tone;   // T
    float tail;   // K
};

// Clap noise, tone and tail of a clap model; any model outside 1..13 mixes as 12.
[[gnu::always_inline]] inline ClapMixParts snareClapClapParts(const SnareClapRegion* sc, const SnareClapSignals& in) {
    const float o0 = in.osc[0];
    const float o1 = in.osc[1];
    const float o2 = in.osc[2];
    const float o3 = in.osc[3];
    const float mid = in.mid;
    const float wide = in.wide;
    const float high = in.high;
    const float air = in.air;
    const float band = in.band;
    const float t0 = 0.58f * o0 + 0.28f * o1 + 0.14f * o2;
    const float k0 = 0.44f * mid + 1.31f * wide;

    ClapMixParts p;
    switch (sc->model) {
        case 1:
            p.noise = 1.68f * mid + 0.8f * high + 0.2f * band;
            p.tone = t0;
            p.tail = k0;
            break;
        case 2:
            p.noise = 2.02f * mid + 0.34f * high;
            p.tone = 0.42f * t0;
            p.tail = 0.43f * mid + 1.57f * wide;
            break;
        case 3:
            p.noise = 1.3f * mid + 0.39f * high + 0.99f * band;
            p.tone = 0.72f * o0 + 0.28f * o1;
            p.tail = 0.78f * wide + 0.77f * band;
            break;
        case 4:
            p.noise = 1.55f * mid + 0.54f * high + 0.25f * air;
            p.tone = t0;
            p.tail = 1.07f * wide + 0.53f * air + 0.43f * mid;
            break;
        case 5: {
            // Alternate hands: the strikes fired so far pick the colour.
            const bool even = sc->strikeIndex % 2 == 0;
            p.noise = even ? 0.61f * high + 2.15f * mid : 0.61f * high + 1.65f * mid;
            p.tone = even ? 0.67f * o1 + 0.33f * o2 : 0.72f * o0 + 0.28f * o1;
            p.tail = k0;
            break;
        }
        case 6:
            p.noise = 1.76f * mid + 0.83f * high;
            p.tone = t0;
            p.tail = 0.48f * mid + 1.37f * wide;
            break;
        case 7:
            p.noise = 0.18f * high + 1.12f * mid + 1.42f * in.held;
            p.tone = t0;
            p.tail = 0.69f * mid + 1.33f * in.held;
            break;
        case 8:
            p.noise = 1.47f * mid + 0.55f * high + 0.32f * band;
            p.tone = 0.56f * o0 + 0.35f * o1 + 0.3f * o3;
            p.tail = k0;
            break;
        case 9:
            p.noise = 1.55f * mid + 0.67f * high;
            p.tone = t0;
            p.tail = 0.72f * mid + 1.03f * wide;
            break;
        case 10:
            p.noise = 0.72f * high + mid * (1.43f + 0.35f * absf(o2));
            p.tone = 0.35f * o1 + 0.43f * o2 + 0.28f * o3;
            p.tail = k0;
            break;
        case 11:
            p.noise = high + 1.66f * mid + 0.29f * o3;
            p.tone = t0;
            p.tail = 0.33f * mid + 1.19f * wide;
            break;
        case 13:
            p.noise = 1.76f * mid + 0.64f * high;
            p.tone = t0;
            p.tail = 0.56f * mid + 1.19f * wide;
            break;
        default:
            p.noise = 0.43f * air + 1.57f * mid + 0.68f * high;
            p.tone = t0;
            p.tail = 0.44f * mid + 1.1f * wide + 0.65f * air;
            break;
    }
    return p;
}

// The snare's body, noise and ring mixed by its model; runs the follower
// of envB where the model has one.
[[gnu::always_inline]] inline float snareClapSnareMix(const SineSegment* sine, SnareClapRegion* sc,
                                                      const SnareClapSignals& in) {
    float w = 0.27f * sc->snapDepth + 0.73f;
    SnareMixParts p = snareClapSnareParts(sine, sc, in);
    // The double stroke's flam stroke brings up the noise.
    if (sc->model == SnareDoubleStrokeModel && sc->strikeIndex >= 2) {
        w = w * 1.13f;
    }
    float e = sc->envB;
    if (sc->followCoef > 0.0f) {
        // A slow follower of the noise envelope: the body swells while the
        // noise is fresh and the noise keeps the follower's slower shape.
        sc->followState += sc->followCoef * (sc->envB - sc->followState);
        p.body = p.body * (1.0f + 0.62f * maxf(sc->envB - sc->followState, 0.0f));
        e = 0.13f * sc->envB + 0.87f * sc->followState;
    }
    return p.body * sc->envA * sc->levelB + w * p.noise * e * sc->levelA + p.ring * sc->envC * sc->levelC;
}

// The clap's noise, tail and tone mixed by its model; runs the body
// resonator where the model has one.
[[gnu::always_inline]] inline float snareClapClapMix(SnareClapRegion* sc, const SnareClapSignals& in) {
    ClapMixParts p = snareClapClapParts(sc, in);
    if (sc->bodyMix > 0.0f) {
        // The body resonator on the wide band, pulled in by bodyMix.
        sc->bodyLow += sc->bodyFreq * sc->bodyBand;
        sc->bodyBand += sc->bodyFreq * (in.wide - sc->bodyLow - sc->bodyDamp * sc->bodyBand);
        sc->bodySmooth += sc->bodySmoothCoef * (sc->bodyBand - sc->bodySmooth);
        p.noise +=
            ((0.18f + 0.18f * sc->snapDepth) * in.high + 0.35f * in.mid + 2.55f * sc->bodyBand - p.noise) * sc->bodyMix;
        p.tail += (0.09f * in.high + 0.25f * in.mid + 3.1f * sc->bodySmooth - p.tail) * sc->bodyMix;
    }
    return 0.66f * p.noise * sc->envD * sc->levelC + p.tail * sc->envB * sc->levelA + p.tone * sc->envA * sc->levelB;
}

// x with the colouring of the voice's variant added (variants 0, 2 and 3
// leave it as it is).
[[gnu::always_inline]] inline float snareClapVariantExtra(const SnareClapRegion* sc, const SnareClapSignals& in,
                                                          float x) {
    const float o0 = in.osc[0];
    const float o1 = in.osc[1];
    const float o2 = in.osc[2];
    const float o3 = in.osc[3];
    const float o4 = in.osc[4];
    switch (sc->variant) {
        case SnareClapVelocityVariant:
            return x + sc->snapDepth * (0.27f * in.high + 0.19f * o3) * sc->envC;
        case SnareClapCrushVariant:
            return x + 0.64f * (in.held - 0.44f * in.wide) * sc->envB;
        case SnareClapLongGateVariant:
            return x + 0.31f * o2 * sc->envA * (0.54f + 0.46f * sc->snapDepth);
        case SnareClapShortGateVariant:
            return x + -0.13f * in.high * sc->envB;
        case SnareClapSoftFirstVariant:
            return x + 0.26f * sc->envC * (sc->strikeIndex > 1 ? o0 : o3);
        case SnareClapDragVariant:
            return x + 0.3f * absf(o2 + o4) * sc->envB * in.wide;
        case 9:
            return x + (0.22f * o1 * sc->envB * in.wide + 0.36f * o2 * o3 * sc->envC);
        case 10:
            return x + (0.17f * o1 + 0.3f * o2) * sc->envC;
        case 11:
            return x + 0.47f * (0.38f * in.mid + in.wide) * sc->envB * (1.0f - sc->envE);
        default:
            return x;
    }
}
