// HandPercussion renderer: strikes, the noise layer, the four resonators,
// the kind's mix (with the plucked line of HandPercPluckedKind and the
// sample-and-hold of HandPercCrushedKind), the output blend, ramps and gate,
// then the envelope and phase advance. Envelopes are read before this
// sample's decay. A slice holds the voice's words in locals and stores them
// back at its end; the kind, which decides the mix, is chosen once per
// slice.
#include "engine/data/hand_perc_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/hand_percussion.h"
#include "engine/voice.h"

namespace {

// Third-oscillator offset of the kind-4 metal tone: 0.1484375 turn.
constexpr uint32_t MetalToneOffset = 0x26000000u;

constexpr int32_t HandPercLastKind = HandPercKindCount - 1;

// A hand-percussion voice as a slice sees it: its region's words but the
// plucked line and the common header words it changes, stored back at the
// slice's end.
struct HandVoice {
    HandPercScalars hp;
    uint32_t noiseState;
    int32_t position;
    uint32_t phase[3];  // partialPhase: body, second and third oscillator
    float env0;         // envelopeLevel [0], [1] and [3]
    float env1;
    float env3;
    float chokeGain;
};

// What stays the same over a slice: the header words it only reads and the
// choices its articulation and model fix.
struct HandFixed {
    const SineSegment* sine;
    float* stringLine;
    float rate;
    uint32_t inc[3];
    float envCoef0;
    float envCoef1;
    float envCoef3;
    float sweepDepth;
    int32_t attackLength;
    float attackInverse;
    int32_t length;
    float chokeMultiplier;
    float swellBodyWeight;  // kinds 3 and 4
    float openUpper;        // kind 5
    float openNoise;
    float satHissWeight;  // HandPercSaturatedKind
    float satAmount;
};

HandVoice loadHandVoice(const Voice* voice) {
    HandVoice v;
    v.hp = voice->handPercussion;
    v.noiseState = voice->noiseState;
    v.position = voice->position;
    for (int i = 0; i < 3; ++i) {
        v.phase[i] = voice->partialPhase[i];
    }
    v.env0 = voice->envelopeLevel[0];
    v.env1 = voice->envelopeLevel[1];
    v.env3 = voice->envelopeLevel[3];
    v.chokeGain = voice->chokeGain;
    return v;
}

void storeHandVoice(const HandVoice& v, Voice* voice) {
    static_cast<HandPercScalars&>(voice->handPercussion) = v.hp;
    voice->noiseState = v.noiseState;
    voice->position = v.position;
    for (int i = 0; i < 3; ++i) {
        voice->partialPhase[i] = v.phase[i];
    }
    voice->envelopeLevel[0] = v.env0;
    voice->envelopeLevel[1] = v.env1;
    voice->envelopeLevel[3] = v.env3;
    voice->chokeGain = v.chokeGain;
}

HandFixed fixedOf(const KitState* kit, Voice* voice) {
    const HandPercussionRegion& hp = voice->handPercussion;
    HandFixed f;
    f.sine = kit->sineSegments;
    f.stringLine = voice->handPercussion.stringLine;
    f.rate = kit->rate;
    for (int i = 0; i < 3; ++i) {
        f.inc[i] = voice->partialInc[i];
    }
    f.envCoef0 = voice->envelopeCoef[0];
    f.envCoef1 = voice->envelopeCoef[1];
    f.envCoef3 = voice->envelopeCoef[3];
    f.sweepDepth = voice->sweepDepth[0];
    f.attackLength = voice->attackLength;
    f.attackInverse = voice->attackInverse;
    f.length = voice->length;
    f.chokeMultiplier = voice->chokeMultiplier;

    const int a = hp.articulation;
    f.swellBodyWeight =
        (a == HandPercQuickSwellArticulation || a == HandPercPressArticulation || a == HandPercMutedArticulation)
            ? 0.72f
            : 1.0f;
    const bool open = a == HandPercOpenArticulation;
    f.openUpper = open ? 1.63f : 1.0f;
    f.openNoise = open ? 1.13f : 0.81f;
    f.satHissWeight = 0.0f;
    f.satAmount = 0.0f;
    if (hp.kind == HandPercSaturatedKind) {
        const HandPercSaturatedRow& row = HandPercSaturatedRows[hp.model - HandPercSaturatedModelFirst];
        f.satHissWeight = row.hissWeight;
        f.satAmount = row.saturation;
    }
    return f;
}

[[gnu::always_inline]] inline float nextNoise(HandVoice& v) {
    return noiseBipolar(noiseNext(&v.noiseState));
}

// A signed number of phase steps as a u32 offset. The value goes through
// int32 first, kept inside its range, so every architecture wraps alike.
[[gnu::always_inline]] inline uint32_t signedSteps(float steps) {
    const float limited = clampf(steps, -2147483520.0f, 2147483520.0f);
    return static_cast<uint32_t>(static_cast<int32_t>(limited));
}

// The strike whose time has come: raises the envelopes and schedules the
// next; returns its height x.
template <int32_t kind>
[[gnu::always_inline]] inline float strike(HandVoice& v) {
    HandPercScalars& hp = v.hp;
    float x = hp.hitGain;
    if (kind == HandPercRollKind) {
        x = hp.hitGain * (0.82f + 0.17f * nextNoise(v));
    }
    if (v.position == 0 || kind == HandPercCrushedKind || kind == HandPercRestruckKind) {
        v.phase[0] = 0u;
        v.phase[1] = 0u;
        v.env0 = x;
        v.env1 = x;
    } else if (hp.articulation != HandPercSwellArticulation) {
        v.env0 = maxf(v.env0, x);
        v.env1 = maxf(v.env1, x);
    }
    hp.hitEnv = maxf(hp.hitEnv, x);
    hp.sweepEnv = maxf(hp.sweepEnv, x);
    v.env3 = maxf(v.env3, x);

    if (hp.hitsLeft == 0) {
        hp.nextHit = HandPercNever;
        return x;
    }
    hp.hitsLeft = static_cast<uint8_t>(hp.hitsLeft - 1);
    hp.nextHit = v.position + hp.hitInterval;
    hp.hitGain = hp.hitGain * hp.hitGainStep;
    if (hp.articulation == HandPercClosingArticulation) {
        // Each hit of this articulation comes sooner than the last.
        hp.hitInterval = static_cast<int32_t>(maxf(2.0f, 0.66f * static_cast<float>(hp.hitInterval)));
    }
    if (kind == HandPercRollKind) {
        const HandPercRollRow& roll = HandPercRollRows[hp.model - HandPercRollModelFirst];
        const float z = nextNoise(v);
        hp.nextHit = hp.nextHit + static_cast<int32_t>(roll.jitter * static_cast<float>(hp.hitInterval) * z);
        if (roll.intervalFactor != 0.0f) {
            hp.hitInterval = static_cast<int32_t>(maxf(2.0f, roll.intervalFactor * static_cast<float>(hp.hitInterval)));
        }
    }
    return x;
}

// The plucked line of HandPercPluckedKind, stepped once every
// stringDecimation samples; returns the smoothed line output.
[[gnu::always_inline]] inline float pluckedLine(HandPercScalars& hp, float* line, float x, float band, float s0) {
    hp.stringCount += 1;
    hp.stringInput = hp.stringInput + (0.89f * x + hp.hitEnv * (0.5f * band + 0.18f * s0));
    if (hp.stringCount >= hp.stringDecimation) {
        int32_t r = hp.stringWrite - hp.stringDelay;
        if (r < 0) {
            r += HandPercStringSize;
        }
        const int32_t r2 = r == 0 ? HandPercStringSize - 1 : r - 1;
        const float d = 0.25f * hp.stringPrev + 0.75f * (line[r] + hp.stringFraction * (line[r2] - line[r]));
        const float oldAllpass = hp.stringAllpass;
        const float a = d - hp.stringAllpassCoef * oldAllpass;
        line[hp.stringWrite] = hp.stringInput / static_cast<float>(hp.stringDecimation) +
                               hp.stringLoopGain * (oldAllpass + hp.stringAllpassCoef * a);
        hp.stringPrev = d;
        hp.stringAllpass = a;
        hp.stringWrite = (hp.stringWrite + 1) % HandPercStringSize;
        hp.stringCount = 0;
        hp.stringInput = 0.0f;
        hp.stringLast = d;
    }
    hp.stringSmooth = hp.stringSmooth + 0.64f * (hp.stringLast - hp.stringSmooth);
    return hp.stringSmooth;
}

// What the kind mixes read of one sample.
struct HandSample {
    float strike;        // strike height
    float bandNoise;     // noise band between the two one-poles
    float noiseLayer;    // the noise layer
    float resonator[4];  // resonator outputs
    float bodySine;      // sines of oscillators 0, 1 and 2
    float secondSine;
    float thirdSine;
    float body;     // the body oscillator, enveloped
    float upper;    // resonators 2 and 3, weighted
    float tailEnv;  // env3, raised by every strike
};

[[gnu::always_inline]] inline float swellMix(HandPercScalars& hp, const HandFixed& f, const HandSample& s) {
    hp.swell = hp.swell + hp.swellCoef * (1.0f - hp.swell);
    return s.noiseLayer + s.upper + s.resonator[1] + (0.43f * hp.swell + 0.57f) * s.resonator[0] +
           s.body * hp.swell * f.swellBodyWeight;
}

[[gnu::always_inline]] inline float saturatedMix(const HandVoice& v, const HandFixed& f, const HandSample& s) {
    const HandPercScalars& hp = v.hp;
    const float P = hp.percentValue;
    return f.satHissWeight * v.env1 * hp.hiss + s.noiseLayer + s.upper + s.resonator[1] + 0.38f * s.resonator[0] +
           0.15f * s.secondSine * v.env1 +
           hp.bodyAmount * v.env0 *
               (s.bodySine + f.satAmount * (saturate((2.3f * P + 1.25f) * s.bodySine) - s.bodySine));
}

[[gnu::always_inline]] inline float crushedMix(HandPercScalars& hp, const HandSample& s) {
    const int32_t left = hp.holdLeft;
    hp.holdLeft = left - 1;
    if (left < 1) {
        const float t = clampf(
            s.noiseLayer + s.upper + s.resonator[1] + s.body + (0.42f * (1.0f - s.tailEnv) + 0.58f) * s.resonator[0],
            -1.3f, 1.3f);
        const float half = t > 0.0f ? 0.5f : (t < 0.0f ? -0.5f : 0.0f);
        hp.heldValue = static_cast<float>(static_cast<int32_t>(t * hp.quantLevels + half)) / hp.quantLevels;
        hp.holdLeft = hp.holdLength - 1;
    }
    return hp.heldValue;
}

template <int32_t kind>
[[gnu::always_inline]] inline float mix(HandVoice& v, const HandFixed& f, const HandSample& s) {
    HandPercScalars& hp = v.hp;
    const float N = s.noiseLayer, U = s.upper, B = s.body, e3 = s.tailEnv;
    const float r0 = s.resonator[0], r1 = s.resonator[1];
    const float S = hp.snapValue;
    switch (kind) {
        case 0:
            return N + U + r1 + r0 + B;
        case 1:
            return 0.81f * N + U + r1 + r0 * (1.0f - 0.83f * e3) + B;
        case 2:
            return N + U + r1 + r0 + B + 0.23f * (S + 0.42f) * hp.hitEnv * s.thirdSine;
        case 3:
            return swellMix(hp, f, s);
        case 4: {
            hp.bandFollower = hp.bandFollower + 0.23f * (maxf(s.bandNoise - 0.27f, 0.0f) - hp.bandFollower);
            const float base = swellMix(hp, f, s);
            const float tone = sineLookup(f.sine, 3u * v.phase[2] + MetalToneOffset);
            return base + (1.0f - 0.95f * e3) * (hp.metalMix + 0.48f) * v.env1 *
                              (0.41f * (s.bandNoise - hp.bandFollower) + 0.27f * (s.thirdSine + 0.33f * tone));
        }
        case 5:
            return N * f.openNoise + r1 + r0 + B + U * f.openUpper;
        case 6:
            return N + U + r1 + r0 + B * (0.54f * (1.0f - e3) + 0.46f) + 0.156f * (S + 0.4f) * hp.hitEnv * s.thirdSine;
        case 7:
            return hp.hitEnv * (0.24f * hp.hiss + hp.noiseAmount * s.bandNoise) + U + r1 + r0 +
                   B * (0.65f * (1.0f - e3) + 0.35f);
        case HandPercLongRingKind:
            return N + U + r1 + r0 + B + 0.09f * hp.hitEnv * s.thirdSine;
        case HandPercPluckedKind: {
            const float line = pluckedLine(hp, f.stringLine, s.strike, s.bandNoise, s.bodySine);
            return 0.82f * N + U + r1 + r0 + B + 1.67f * line;
        }
        case HandPercRollKind:
            return 1.14f * N + U + r1 + r0 + B;
        case HandPercSaturatedKind:
            return saturatedMix(v, f, s);
        case HandPercModulatedKind: {
            const float P = hp.percentValue;
            const float turns = s.secondSine * v.env1 * (0.31f * P + 0.075f) * (0.7f * S + 0.34f);
            const uint32_t offset = signedSteps(turns * PhaseTurn);
            return 0.78f * N + U + 0.38f * (r0 + r1) + hp.bodyAmount * v.env0 * sineLookup(f.sine, v.phase[0] + offset);
        }
        case HandPercCrushedKind:
            return crushedMix(hp, s);
        case HandPercRestruckKind:
            return N + U + r1 + r0 + B * (0.48f * (1.0f - e3) + 0.52f);
        default:  // 15
            return N + 0.4f * (r0 + r1 + U) +
                   v.env0 * (0.55f * saturate(3.35f * s.bodySine) + 0.4f * saturate(3.5f * s.secondSine));
    }
}

// One sample of a voice of the given kind whose words are held in v.
template <int32_t kind>
[[gnu::always_inline]] inline float handSample(HandVoice& v, const HandFixed& f) {
    HandPercScalars& hp = v.hp;
    HandSample s;

    s.strike = __builtin_expect(v.position < hp.nextHit, 1) ? 0.0f : strike<kind>(v);

    // Noise layer.
    const float n = nextNoise(v);
    hp.noiseHigh = hp.noiseHigh + hp.noiseHighCoef * (n - hp.noiseHigh);
    hp.noiseLow = hp.noiseLow + hp.noiseLowCoef * (n - hp.noiseLow);
    s.bandNoise = hp.noiseHigh - hp.noiseLow;
    s.noiseLayer = hp.noiseAmount * hp.hitEnv * s.bandNoise;
    hp.hiss = hp.hiss + hp.hissCoef * (n - hp.hiss);

    // Resonators, rung through their imaginary part.
    const float e = s.strike + 105.0f * s.noiseLayer / f.rate;
    for (int k = 0; k < 4; ++k) {
        const float rc = hp.modeCoef[k][0];
        const float rs = hp.modeCoef[k][1];
        const float re = hp.modeState[k][0];
        const float u = hp.modeState[k][1] - hp.modeGain[k] * e;
        hp.modeState[k][0] = rc * re - rs * u;
        hp.modeState[k][1] = rs * re + rc * u;
        s.resonator[k] = hp.modeState[k][0];
    }

    // Oscillators.
    s.bodySine = sineLookup(f.sine, v.phase[0]);
    s.secondSine = sineLookup(f.sine, v.phase[1]);
    s.thirdSine = sineLookup(f.sine, v.phase[2]);
    s.body = hp.bodyAmount * v.env0 * s.bodySine;
    s.upper = hp.upperWeight * (s.resonator[2] + s.resonator[3]);
    s.tailEnv = v.env3;

    const float y = mix<kind>(v, f, s);

    // Output blend, ramps at both ends and the gate.
    hp.outputState = hp.outputState + hp.outputCoef * (y - hp.outputState);
    float out = 0.32f * y + 0.68f * hp.outputState;
    const int32_t p = v.position;
    if (p < f.attackLength) {
        out = out * (static_cast<float>(p) * f.attackInverse);
    }
    if (p >= hp.muteAt) {
        hp.gate = hp.gate * hp.gateCoef;
    }
    const int32_t left = f.length - p;
    if (left < f.attackLength) {
        out = out * (static_cast<float>(left) * f.attackInverse);
    }

    // Advance.
    v.phase[1] += f.inc[1];
    v.phase[2] += f.inc[2];
    v.env0 = v.env0 * f.envCoef0;
    v.env1 = v.env1 * f.envCoef1;
    v.env3 = v.env3 * f.envCoef3;
    v.phase[0] += f.inc[0] + signedSteps(f.sweepDepth * hp.sweepEnv);
    hp.sweepEnv = hp.sweepEnv * hp.sweepCoef;
    hp.hitEnv = hp.hitEnv * hp.hitEnvCoef;
    v.chokeGain = v.chokeGain * f.chokeMultiplier;
    v.position = p + 1;

    // Saturated before the gate and the choke.
    return v.chokeGain * saturate(out) * hp.gate;
}

template <int32_t kind>
void renderKindSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    const HandFixed f = fixedOf(kit, voice);
    HandVoice v = loadHandVoice(voice);
    const float sideValue = voice->side;  // no width
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = handSample<kind>(v, f);
        side[k] = sideValue;
    }
    storeHandVoice(v, voice);
}

// By kind; a kind past the table's plays as the last, which takes every
// default path.
constexpr SliceRenderers<0, HandPercLastKind> KindRenderers = sliceRenderers<0, HandPercLastKind>(
    [](auto kind) { return &renderKindSlice<decltype(kind)::value>; }, HandPercLastKind);

}  // namespace

void renderHandPercussionSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    KindRenderers.render(voice->handPercussion.kind, kit, voice, sample, side, count);
}
