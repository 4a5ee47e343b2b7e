// HandPercussion per-sample renderer: strikes, the noise layer, the four
// resonators, the kind's mix (with the plucked line of kind 9 and the
// sample-and-hold of kind 13), the output blend, ramps and gate, then the
// envelope and phase advance. Envelopes are read before this sample's decay.
#include "engine/data/hand_perc_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/hand_percussion.h"

namespace {

// Third-oscillator offset of the kind-4 metal tone: 0.1484375 turn.
constexpr uint32_t MetalToneOffset = 0x26000000u;

float nextNoise(Voice* voice) {
    return noiseBipolar(noiseNext(&voice->noiseState));
}

// A signed number of phase steps as a u32 offset. The value goes through
// int32 first, kept inside its range, so every architecture wraps alike.
uint32_t signedSteps(float steps) {
    const float limited = clampf(steps, -2147483520.0f, 2147483520.0f);
    return static_cast<uint32_t>(static_cast<int32_t>(limited));
}

// A strike when its time has come; returns its height x (0 between
// strikes).
float strike(Voice* voice) {
    HandPercussionRegion& hp = voice->handPercussion;
    if (voice->position < hp.nextHit) {
        return 0.0f;
    }
    float x = hp.hitGain;
    if (hp.kind == HandPercRollKind) {
        x = hp.hitGain * (0.82f + 0.17f * nextNoise(voice));
    }
    if (voice->position == 0 || hp.kind == HandPercCrushedKind || hp.kind == HandPercRestruckKind) {
        voice->partialPhase[0] = 0u;
        voice->partialPhase[1] = 0u;
        voice->envelopeLevel[0] = x;
        voice->envelopeLevel[1] = x;
    } else if (hp.articulation != HandPercSwellArticulation) {
        voice->envelopeLevel[0] = maxf(voice->envelopeLevel[0], x);
        voice->envelopeLevel[1] = maxf(voice->envelopeLevel[1], x);
    }
    hp.hitEnv = maxf(hp.hitEnv, x);
    hp.sweepEnv = maxf(hp.sweepEnv, x);
    voice->envelopeLevel[3] = maxf(voice->envelopeLevel[3], x);

    if (hp.hitsLeft == 0) {
        hp.nextHit = HandPercNever;
        return x;
    }
    hp.hitsLeft = static_cast<uint8_t>(hp.hitsLeft - 1);
    hp.nextHit = voice->position + hp.hitInterval;
    hp.hitGain = hp.hitGain * hp.hitGainStep;
    if (hp.articulation == HandPercClosingArticulation) {
        // Each hit of this articulation comes sooner than the last.
        hp.hitInterval = static_cast<int32_t>(maxf(2.0f, 0.66f * static_cast<float>(hp.hitInterval)));
    }
    if (hp.kind == HandPercRollKind) {
        const HandPercRollRow& roll = HandPercRollRows[hp.model - HandPercRollModelFirst];
        const float z = nextNoise(voice);
        hp.nextHit = hp.nextHit + static_cast<int32_t>(roll.jitter * static_cast<float>(hp.hitInterval) * z);
        if (roll.intervalFactor != 0.0f) {
            hp.hitInterval = static_cast<int32_t>(maxf(2.0f, roll.intervalFactor * static_cast<float>(hp.hitInterval)));
        }
    }
    return x;
}

// The plucked line of kind 9, stepped once every stringDecimation samples;
// returns the smoothed line output.
float pluckedLine(HandPercussionRegion& hp, float x, float band, float s0) {
    hp.stringCount += 1;
    hp.stringInput = hp.stringInput + (0.89f * x + hp.hitEnv * (0.5f * band + 0.18f * s0));
    if (hp.stringCount >= hp.stringDecimation) {
        int32_t r = hp.stringWrite - hp.stringDelay;
        if (r < 0) {
            r += HandPercStringSize;
        }
        const int32_t r2 = r == 0 ? HandPercStringSize - 1 : r - 1;
        const float* line = hp.stringLine;
        const float d = 0.25f * hp.stringPrev + 0.75f * (line[r] + hp.stringFraction * (line[r2] - line[r]));
        const float oldAllpass = hp.stringAllpass;
        const float a = d - hp.stringAllpassCoef * oldAllpass;
        hp.stringLine[hp.stringWrite] = hp.stringInput / static_cast<float>(hp.stringDecimation) +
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

float swellMix(HandPercussionRegion& hp, const HandSample& s) {
    hp.swell = hp.swell + hp.swellCoef * (1.0f - hp.swell);
    const int a = hp.articulation;
    const float k =
        (a == HandPercQuickSwellArticulation || a == HandPercPressArticulation || a == HandPercMutedArticulation)
            ? 0.72f
            : 1.0f;
    return s.noiseLayer + s.upper + s.resonator[1] + (0.43f * hp.swell + 0.57f) * s.resonator[0] +
           s.body * hp.swell * k;
}

float saturatedMix(const Voice* voice, const HandPercussionRegion& hp, const HandSample& s) {
    const HandPercSaturatedRow& row = HandPercSaturatedRows[hp.model - HandPercSaturatedModelFirst];
    const float a1 = row.hissWeight;
    const float a3 = row.saturation;
    const float env0 = voice->envelopeLevel[0];
    const float env1 = voice->envelopeLevel[1];
    const float P = hp.percentValue;
    return a1 * env1 * hp.hiss + s.noiseLayer + s.upper + s.resonator[1] + 0.38f * s.resonator[0] +
           0.15f * s.secondSine * env1 +
           hp.bodyAmount * env0 * (s.bodySine + a3 * (saturate((2.3f * P + 1.25f) * s.bodySine) - s.bodySine));
}

float crushedMix(HandPercussionRegion& hp, const HandSample& s) {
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

float mix(const KitState* kit, Voice* voice, const HandSample& s) {
    HandPercussionRegion& hp = voice->handPercussion;
    const float N = s.noiseLayer, U = s.upper, B = s.body, e3 = s.tailEnv;
    const float r0 = s.resonator[0], r1 = s.resonator[1];
    const float S = hp.snapValue;
    switch (hp.kind) {
        case 0:
            return N + U + r1 + r0 + B;
        case 1:
            return 0.81f * N + U + r1 + r0 * (1.0f - 0.83f * e3) + B;
        case 2:
            return N + U + r1 + r0 + B + 0.23f * (S + 0.42f) * hp.hitEnv * s.thirdSine;
        case 3:
            return swellMix(hp, s);
        case 4: {
            hp.bandFollower = hp.bandFollower + 0.23f * (maxf(s.bandNoise - 0.27f, 0.0f) - hp.bandFollower);
            const float base = swellMix(hp, s);
            const float tone = sineLookup(kit->sineSegments, 3u * voice->partialPhase[2] + MetalToneOffset);
            return base + (1.0f - 0.95f * e3) * (hp.metalMix + 0.48f) * voice->envelopeLevel[1] *
                              (0.41f * (s.bandNoise - hp.bandFollower) + 0.27f * (s.thirdSine + 0.33f * tone));
        }
        case 5: {
            const bool open = hp.articulation == HandPercOpenArticulation;
            const float k1 = open ? 1.63f : 1.0f;
            const float k2 = open ? 1.13f : 0.81f;
            return N * k2 + r1 + r0 + B + U * k1;
        }
        case 6:
            return N + U + r1 + r0 + B * (0.54f * (1.0f - e3) + 0.46f) + 0.156f * (S + 0.4f) * hp.hitEnv * s.thirdSine;
        case 7:
            return hp.hitEnv * (0.24f * hp.hiss + hp.noiseAmount * s.bandNoise) + U + r1 + r0 +
                   B * (0.65f * (1.0f - e3) + 0.35f);
        case HandPercLongRingKind:
            return N + U + r1 + r0 + B + 0.09f * hp.hitEnv * s.thirdSine;
        case HandPercPluckedKind: {
            const float line = pluckedLine(hp, s.strike, s.bandNoise, s.bodySine);
            return 0.82f * N + U + r1 + r0 + B + 1.67f * line;
        }
        case HandPercRollKind:
            return 1.14f * N + U + r1 + r0 + B;
        case HandPercSaturatedKind:
            return saturatedMix(voice, hp, s);
        case HandPercModulatedKind: {
            const float P = hp.percentValue;
            const float turns = s.secondSine * voice->envelopeLevel[1] * (0.31f * P + 0.075f) * (0.7f * S + 0.34f);
            const uint32_t offset = signedSteps(turns * 4294967296.0f);
            return 0.78f * N + U + 0.38f * (r0 + r1) +
                   hp.bodyAmount * voice->envelopeLevel[0] *
                       sineLookup(kit->sineSegments, voice->partialPhase[0] + offset);
        }
        case HandPercCrushedKind:
            return crushedMix(hp, s);
        case HandPercRestruckKind:
            return N + U + r1 + r0 + B * (0.48f * (1.0f - e3) + 0.52f);
        default:  // 15
            return N + 0.4f * (r0 + r1 + U) +
                   voice->envelopeLevel[0] *
                       (0.55f * saturate(3.35f * s.bodySine) + 0.4f * saturate(3.5f * s.secondSine));
    }
}

}  // namespace

float renderHandPercussion(const KitState* kit, Voice* voice) {
    HandPercussionRegion& hp = voice->handPercussion;
    HandSample s;

    // Strike.
    s.strike = strike(voice);

    // Noise layer.
    const float n = nextNoise(voice);
    hp.noiseHigh = hp.noiseHigh + hp.noiseHighCoef * (n - hp.noiseHigh);
    hp.noiseLow = hp.noiseLow + hp.noiseLowCoef * (n - hp.noiseLow);
    s.bandNoise = hp.noiseHigh - hp.noiseLow;
    s.noiseLayer = hp.noiseAmount * hp.hitEnv * s.bandNoise;
    hp.hiss = hp.hiss + hp.hissCoef * (n - hp.hiss);

    // Resonators, rung through their imaginary part.
    const float e = s.strike + 105.0f * s.noiseLayer / kit->rate;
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
    s.bodySine = sineLookup(kit->sineSegments, voice->partialPhase[0]);
    s.secondSine = sineLookup(kit->sineSegments, voice->partialPhase[1]);
    s.thirdSine = sineLookup(kit->sineSegments, voice->partialPhase[2]);
    s.body = hp.bodyAmount * voice->envelopeLevel[0] * s.bodySine;
    s.upper = hp.upperWeight * (s.resonator[2] + s.resonator[3]);
    s.tailEnv = voice->envelopeLevel[3];

    // The kind's mix.
    const float y = mix(kit, voice, s);

    // Output blend, ramps at both ends and the gate.
    hp.outputState = hp.outputState + hp.outputCoef * (y - hp.outputState);
    float out = 0.32f * y + 0.68f * hp.outputState;
    if (voice->position < voice->attackLength) {
        out = out * (static_cast<float>(voice->position) * voice->attackInverse);
    }
    if (voice->position >= hp.muteAt) {
        hp.gate = hp.gate * hp.gateCoef;
    }
    const int32_t left = voice->length - voice->position;
    if (left < voice->attackLength) {
        out = out * (static_cast<float>(left) * voice->attackInverse);
    }

    // Advance.
    voice->partialPhase[1] += voice->partialInc[1];
    voice->partialPhase[2] += voice->partialInc[2];
    voice->envelopeLevel[0] = voice->envelopeLevel[0] * voice->envelopeCoef[0];
    voice->envelopeLevel[1] = voice->envelopeLevel[1] * voice->envelopeCoef[1];
    voice->envelopeLevel[3] = voice->envelopeLevel[3] * voice->envelopeCoef[3];
    voice->partialPhase[0] += voice->partialInc[0] + signedSteps(voice->sweepDepth[0] * hp.sweepEnv);
    hp.sweepEnv = hp.sweepEnv * hp.sweepCoef;
    hp.hitEnv = hp.hitEnv * hp.hitEnvCoef;
    voice->chokeGain = voice->chokeGain * voice->chokeMultiplier;
    voice->position += 1;

    // Saturated before the gate and the choke.
    return voice->chokeGain * saturate(out) * hp.gate;
}
