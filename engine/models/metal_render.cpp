// Metal renderer: a slice of a hat, shaker or cymbal voice. The noise, the
// re-strikes, the partials and the tail are shared; each pad family mixes
// them its own way. The family and its model are chosen once per slice, and
// the voice's words are held in locals over the slice and stored back at its
// end.
#include "engine/data/metal_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/metal.h"
#include "engine/voice.h"

namespace {

// Pad numbers that renderMetalSlice switches on; every pad other than these three renders as a
// closed hat.
constexpr int32_t ShakerPad = 11;
constexpr int32_t CymbalPad = 12;
constexpr int32_t OpenHatPad = 3;

// The two noise bands of one sample.
struct NoiseBands {
    float white;  // the raw bipolar draw
    float n1;     // high band
    float n2;     // low-weighted band
};

// A metal voice as a slice sees it: its region's words but the delay line
// and the common header words it reads, the first group of which it also
// changes and stores back at the slice's end.
struct MetalVoice {
    uint32_t noiseState;
    int32_t position;
    float chokeGain;
    int32_t attackLength;
    float attackInverse;
    float chokeMultiplier;
    // A copy of only the MetalScalars part of the region. The delay line stays in the voice and is
    // worked on in place through a separate pointer.
    MetalScalars metal;
};

// Copies the words the slice changes and also attackLength, attackInverse and chokeMultiplier. The
// slice only reads those three, so storeMetalVoice does not write them back.
MetalVoice loadMetalVoice(const Voice* voice) {
    MetalVoice v;
    v.metal = voice->metal;
    v.noiseState = voice->noiseState;
    v.position = voice->position;
    v.chokeGain = voice->chokeGain;
    v.attackLength = voice->attackLength;
    v.attackInverse = voice->attackInverse;
    v.chokeMultiplier = voice->chokeMultiplier;
    return v;
}

void storeMetalVoice(const MetalVoice& v, Voice* voice) {
    // Assigning through the base reference overwrites only the scalar words and leaves the
    // region's delay line as the slice wrote it.
    static_cast<MetalScalars&>(voice->metal) = v.metal;
    voice->noiseState = v.noiseState;
    voice->position = v.position;
    voice->chokeGain = v.chokeGain;
    // What the last sample left, as every sample leaves it.
    voice->envelopeLevel[0] = v.metal.env[0] * v.metal.gate;
    voice->envelopeLevel[1] = v.metal.env[1] * v.metal.gate;
}

// One generator draw feeds two cascaded one-pole lowpasses. Their blend then goes through a low
// state and a second state built on what the low state leaves, and the two bands are formed from
// these.
[[gnu::always_inline]] inline NoiseBands drawNoise(MetalScalars& m, uint32_t* noiseState) {
    NoiseBands bands;
    bands.white = noiseBipolar(noiseNext(noiseState));
    // lp2 filters the new lp1 of this same sample, so the two stages run in series without a
    // sample of delay.
    float lp1 = m.noiseLowpass[1] + m.noiseCoef * (bands.white - m.noiseLowpass[1]);
    float lp2 = m.noiseLowpass[0] + m.noiseCoef * (lp1 - m.noiseLowpass[0]);
    m.noiseLowpass[1] = lp1;
    m.noiseLowpass[0] = lp2;
    // Low rates keep more of the first stage: their band is narrow already.
    float a = lp2 + m.rateBlend * (lp1 - lp2);
    m.bandLow += m.bandCoef * (a - m.bandLow);
    // Uses bandLow as just updated, so bandHigh works on what the low state has not yet taken.
    m.bandHigh += m.bandCoef * (a - m.bandLow - m.bandHigh);
    bands.n1 = m.rateGain * (a - m.bandLow - 0.56f * m.bandHigh);
    bands.n2 = m.rateGain * (a - 0.55f * m.bandLow);
    return bands;
}

// Sample-and-hold of the white noise; 0 when the voice holds nothing.
[[gnu::always_inline]] inline float heldNoise(MetalScalars& m, float white) {
    // A holdPeriod of 0 turns the hold off and leaves every hold word untouched.
    if (m.holdPeriod == 0) {
        return 0.0f;
    }
    // With holdPeriod 3 and a countdown of 0, the countdown goes 3→2, then 1, then 0, and the
    // fourth call takes a new value: one new value every 3 calls.
    if (m.holdCountdown < 1) {
        m.heldValue = white;
        m.holdCountdown = m.holdPeriod;
    }
    m.holdCountdown -= 1;
    // holdSmooth closes 49% of the gap each call, so the returned difference jumps at each new
    // held value and then shrinks by a factor of 0.51 per sample.
    m.holdSmooth += 0.49f * (m.heldValue - m.holdSmooth);
    return m.heldValue - m.holdSmooth;
}

// Re-raises env3 to a random height and schedules the next re-strike at a
// jittered distance.
[[gnu::always_inline]] inline void restrike(MetalScalars& m, uint32_t* noiseState, int32_t position) {
    // Nothing is drawn until a re-strike is due. On a re-strike sample the two extra draws advance
    // the shared noise state, and drawNoise sees a shifted sequence from then on.
    if (m.restrikesLeft == 0 || position < m.restrikeNext) {
        return;
    }
    m.restrikesLeft -= 1;
    float r1 = noiseBipolar(noiseNext(noiseState));
    float r2 = noiseBipolar(noiseNext(noiseState));
    // For draws r1 in -1..1, the new env3 height runs from 0.6 to 1.08 times restrikeLevel.
    m.env[3] = (0.6f + 0.48f * (0.5f + 0.5f * r1)) * m.restrikeLevel;
    // The factor is 1.02 ± 0.7·restrikeJitter. With jitter 0.5 it lies between 0.67 and 1.37 of
    // restrikeInterval.
    float spread = 1.02f + m.restrikeJitter * (1.4f * (0.5f + 0.5f * r2) - 0.7f);
    // Advances from the previous schedule, not from position, so late re-strikes do not drift. The
    // +1 still moves it on when the product truncates to 0.
    m.restrikeNext += static_cast<int32_t>(spread * static_cast<float>(m.restrikeInterval)) + 1;
}

// model is a template constant, so the switch folds away. base weighs the three lowest partials,
// and shimmer weighs all six. z is the noise term on env0, t the tone term on env1, and x the
// extra term on env2.
template <int32_t model>
[[gnu::always_inline]] inline float cymbalSample(const KitState* kit, const MetalScalars& m, const float* q,
                                                 const NoiseBands& noise) {
    const float n1 = noise.n1;
    const float n2 = noise.n2;
    const float* env = m.env;
    const float rise = m.rise;
    float base = 0.64f * q[0] + 0.26f * q[1] + 0.17f * q[2];
    float shimmer = 0.25f * q[0] + 0.24f * q[1] + 0.19f * q[2] + 0.21f * q[3] + 0.16f * q[4] + 0.15f * q[5];
    float nz = 0.64f * n2 + 0.36f * n1;
    float x = env[2] * m.extraLevel * (base + n1 * (0.13f + 0.39f * m.shapeA));
    float z;
    float t;
    switch (model) {
        case 18:
            z = env[0] * nz * (0.4f + 0.6f * rise);
            t = env[1] * (0.74f * base + 0.39f * shimmer);
            break;
        case 19:
            z = env[0] * (0.3f * n2 + 0.7f * n1);
            t = env[1] * (0.77f * base + 0.28f * q[2] + 0.2f * q[3]);
            break;
        case 20:
            z = env[0] * nz * (0.58f + 0.14f * absf(q[0] - q[1]) + 0.43f * env[3]);
            t = env[1] * saturate(1.64f * (0.39f * (q[0] - q[1]) + 0.29f * (q[2] + q[3]) + 0.24f * q[4] * q[5]));
            break;
        case 21:
            z = env[0] * (0.26f * n2 + 0.74f * n1);
            t = env[1] * (0.87f * shimmer + 0.23f * q[2] * q[5]);
            break;
        case 22:
            z = env[0] * nz * (0.11f + 0.89f * rise);
            t = env[1] * rise * (shimmer + 0.22f * q[1] * q[5]);
            break;
        case 23:
            z = env[0] * (0.34f * n2 + 0.66f * n1) * (0.65f + 0.85f * env[3]);
            t = env[1] * (0.65f * base + 0.52f * shimmer + 0.24f * env[3] * q[2] * q[4]);
            break;
        case 24:
            z = env[0] * (0.79f * n2 + 0.21f * n1) * (0.55f + 0.45f * rise);
            x = 0.75f * x + 0.15f * n2 * env[3];
            t = env[1] * (0.44f * (q[0] * q[3] - q[1] * q[2]) + 0.32f * base + 0.42f * shimmer + 0.15f * q[1] * q[5]);
            break;
        // Takes every model not listed, including the family's fallback model.
        default:
            z = env[0] * nz * (0.24f + 0.76f * rise);
            t = env[1] * (0.84f * shimmer + 0.27f * q[2] * q[5]) * (0.53f + 0.47f * rise);
            break;
    }
    // For a lookup between -1 and 1, this moves only the noise term by up to ±5.5%.
    float wobble = 1.0f + 0.055f * sineLookup(kit->sineSegments, m.lfoPhase);
    return x + m.toneLevel * t + m.noiseLevel * z * wobble;
}

// riseNow receives the rise value the tail continues from: the second strike
// lowers it.
template <int32_t model>
[[gnu::always_inline]] inline float shakerSample(const KitState* kit, MetalScalars& m, const float* q,
                                                 const NoiseBands& noise, float hn, int32_t position, float* riseNow) {
    // e3 and o are read before any second-strike change. The model terms below therefore use the
    // re-struck envelope as it stood at the start of the sample.
    const float n1 = noise.n1;
    const float n2 = noise.n2;
    const float e3 = m.env[3];
    const float o = sineLookup(kit->sineSegments, m.lfoPhase);
    const float env0Before = m.env[0];
    float rise = m.rise;
    // Fires on the one sample whose position equals secondStrike; a secondStrike of 0 never fires.
    // The lowered rise goes out through riseNow, and metalSample lets it recover from there.
    if (m.secondStrike != 0 && position == m.secondStrike) {
        m.env[0] += m.shapeB;
        m.env[1] += 0.51f * m.shapeB;
        rise = 0.45f * m.rise;
    }
    float t;
    float z;
    switch (model) {
        case 10:
            t = e3 * (0.4f * q[2] + 0.2f * q[3] + 0.28f * q[4]);
            z = (0.32f + 0.91f * e3) * n1;
            break;
        case 11: {
            // g is 1 at o = 0 and falls to 0 once |o| reaches 1/3.6 ≈ 0.28, so model 11 swells
            // near the zero crossings of its LFO. At o = 0.1, g = 0.64.
            float g = maxf(1.0f - 3.6f * absf(o), 0.0f);
            t = (0.23f * q[3] + 0.54f * q[0] * q[2]) * (0.32f + 0.12f * e3 + 0.75f * g);
            z = (0.45f * n2 + 0.55f * n1) * (0.36f + 1.26f * g);
            break;
        }
        case 12:
            t = e3 * (0.56f * q[0] + 0.27f * q[1] + 0.24f * q[3]);
            z = (0.11f + 1.31f * e3) * n2;
            break;
        case 13:
            t = (0.42f * q[0] + 0.24f * q[3] + 0.37f * q[2] * q[4] + 0.18f * q[5]) * (0.41f + 0.87f * e3);
            z = (0.28f * n2 + 0.72f * n1) * (0.45f + 0.85f * e3);
            break;
        case 14:
            t = e3 * (0.41f * q[1] + 0.34f * q[3]);
            z = (0.62f * n2 + 0.38f * n1) * (0.79f + 0.29f * e3 + 0.08f * o);
            break;
        case 15:
            t = (0.42f * q[0] + 0.3f * q[1] + 0.34f * q[3] - 0.23f * q[4] + 0.18f * q[5]) * (0.44f + 0.87f * e3);
            z = 0.69f * (0.35f + 0.91f * e3) * n1;
            break;
        case 16:
            t = e3 * (0.35f * q[0] + 0.29f * q[2] + 0.29f * q[1] * q[4]);
            z = (0.15f + 1.43f * e3) * (0.81f * n1 + 0.31f * hn);
            break;
        default:
            t = e3 * (0.49f * q[0] + 0.28f * q[1] + 0.19f * q[3]);
            z = (0.24f + 1.26f * e3) * (0.44f * n2 + 0.56f * n1);
            break;
    }
    *riseNow = rise;
    // The noise term keeps the values from before a second strike.
    return m.rise * env0Before * m.noiseLevel * z + rise * m.env[1] * m.toneLevel * t +
           m.env[2] * m.extraLevel * (0.23f * q[2] + n1 * (0.28f + 0.24f * m.shapeA));
}

// One step of a trapezoidal state-variable filter; returns its band output.
[[gnu::always_inline]] inline float bandPass(float g, float k, float h, float* state, float x) {
    // m1 and m2 are the band and low outputs of the trapezoidal integrators. Each state then
    // becomes twice its new output minus its old value, which is the trapezoidal update.
    float m1 = h * (state[0] + g * (x - state[1]));
    float m2 = state[1] + g * m1;
    state[0] = 2.0f * m1 - state[0];
    state[1] = 2.0f * m2 - state[1];
    return k * m1;
}

// A soft limiter: about 5× gain near zero, and it tends to ±1.2 for large inputs. For x = 0.24 the
// result is 0.6.
[[gnu::always_inline]] inline float shapeLimit(float x) {
    return 1.2f * x / (absf(x) + 0.24f);
}

// The open hat's three-tap feedback delay, which opens as the hat's short
// envelope falls below 0.78.
[[gnu::always_inline]] inline float openHatDelay(MetalScalars& m, float* delayLine, float h) {
    // The & mask wrapping works only if MetalDelaySize is a power of two. Unsigned subtraction of
    // a tap then lands in range even when the tap exceeds j.
    const uint32_t j = m.delayWrite;
    const uint32_t mask = MetalDelaySize - 1;
    float t0 = delayLine[(j - static_cast<uint32_t>(m.delayTap[2])) & mask];
    float t1 = delayLine[(j - static_cast<uint32_t>(m.delayTap[1])) & mask];
    float t2 = delayLine[(j - static_cast<uint32_t>(m.delayTap[0])) & mask];
    // The new cell is written before the index advances. Only t0 and t1 are fed back, with the
    // negative weight on t1.
    delayLine[j & mask] = h + 0.54f * t0 - 0.18f * t1;
    // kappa is 0 while hatEnv ≥ 0.78 and reaches delayMix once hatEnv ≤ about 0.36. At hatEnv 0.6
    // it is 0.432·delayMix.
    float kappa = clampf(2.4f * (0.78f - m.hatEnv), 0.0f, 1.0f) * m.delayMix;
    m.delayWrite = (j + 1u) & mask;
    // Crossfades from the dry h to the tap mix by kappa. The make-up factor is 1 at kappa 0, about
    // 1.16 at 0.5 and 1.064 at 1.
    return (h + (0.55f * h - 0.31f * t2 + 0.45f * t1 + 0.43f * t0 - h) * kappa) *
           (1.0f + kappa * (0.064f + 0.51f * (1.0f - kappa)));
}

template <int32_t model, bool open>
[[gnu::always_inline]] inline float hatSample(const KitState* kit, MetalScalars& m, float* delayLine, const float* q,
                                              const NoiseBands& noise, float hn) {
    const float n1 = noise.n1;
    const float n2 = noise.n2;
    const float* env = m.env;

    // Two lowpass stages in series on the high band, sharing hatCoef. l1 and l2 are both used in
    // the mix below.
    float l1 = m.hatLowpass[0] + m.hatCoef * (n1 - m.hatLowpass[0]);
    float l2 = m.hatLowpass[1] + m.hatCoef * (l1 - m.hatLowpass[1]);
    m.hatLowpass[0] = l1;
    m.hatLowpass[1] = l2;

    float b1 = bandPass(m.svf1G, m.svf1K, m.svf1H, m.svf1State, n2);
    float b2 = bandPass(m.svf2G, m.svf2K, m.svf2H, m.svf2State, n1);

    // mix follows hatEnv from 0.49·hatNoise to hatNoise, plus 0.065. It sets how much raw n1
    // replaces the filtered l2.
    float mix = m.hatNoise * (0.49f + 0.51f * m.hatEnv) + 0.065f;
    float h = b2 * (0.73f + 0.31f * m.hatTilt) + b1 * (0.31f - 0.13f * m.hatTilt) +
              0.64f * (0.19f * l1 + mix * n1 + (0.81f - mix) * l2);
    float h2 = 0.4f * b2 + 0.37f * b1 + 0.56f * l2;

    float partials;
    switch (model) {
        case 2:
            partials = 0.6f * shapeLimit(q[0]) * shapeLimit(q[5]) + 0.46f * shapeLimit(q[1]) * shapeLimit(q[4]) +
                       0.34f * shapeLimit(q[2]) * shapeLimit(q[3]);
            break;
        case 3:
            partials = 0.25f * q[0] + 0.18f * q[2] + 0.29f * q[3] + 0.28f * q[1] * q[4] - 0.15f * q[5];
            h = h * (0.79f + m.shapeC * env[3]);
            break;
        case 4: {
            partials = 0.18f * q[0] + 0.23f * q[2] + 0.2f * q[3] + 0.25f * q[1] * q[4] - 0.14f * q[5];
            float o = sineLookup(kit->sineSegments, m.lfoPhase);
            h = (0.64f * h + 0.36f * h2) * (0.89f + 0.13f * (o * o));
            break;
        }
        case 5:
            partials = saturate(1.63f * (0.37f * (q[0] - q[1]) + 0.24f * (q[2] + q[3]) + 0.24f * q[4] * q[5]));
            h = h * (0.84f + 0.18f * absf(q[0] - q[1]));
            break;
        case 6:
            partials = 0.3f * q[2] + 0.21f * q[3] * q[4] + 0.44f * q[1] * q[5];
            // Model 6 alone uses holdLowpass, a lowpass of the held noise that is added more
            // strongly while hatEnv is high.
            m.holdLowpass += m.hatCoef * (hn - m.holdLowpass);
            h = 0.89f * h + (0.15f + 0.25f * m.hatEnv) * m.holdLowpass;
            break;
        case 7:
            partials = 0.18f * q[4] + 0.24f * q[2] + 0.26f * q[0] * q[3] + 0.32f * q[1] * q[5];
            h = h * (0.68f + 0.16f * absf(q[0] - q[1]) + 0.49f * env[3]);
            break;
        case 8:
            partials = 0.16f * q[0] + 0.27f * q[1] + 0.31f * q[2] + 0.29f * q[3] - 0.19f * q[4] + 0.12f * q[5];
            break;
        default:
            partials = 0.31f * q[0] + 0.24f * q[1] + 0.19f * q[2] + 0.18f * q[3] + 0.12f * q[4] * q[5];
            h = h * (0.86f + 0.17f * absf(q[1] + q[2]));
            break;
    }

    // Tracks the partials so that hp below can take away part of their low content.
    m.toneLowpass += m.toneCoef * (partials - m.toneLowpass);

    float alpha = 0.76f;
    float beta = 0.85f;
    float gamma = 0.15f;
    float hd = h;
    // Open hats keep more of the lowpassed partials in hp. They also make the noise term follow
    // rise (0.13 + 0.87·rise instead of 0.85 + 0.15·rise). Only open hats touch the delay line.
    if constexpr (open) {
        alpha = 0.5f;
        beta = 0.13f;
        gamma = 0.87f;
        // The wobble model leaves hd as the dry h.
        if constexpr (model != HatWobbleModel) {
            hd = openHatDelay(m, delayLine, h);
        }
    }

    // rateBlend 1 cuts hp to 45%.
    float hp = (1.0f - 0.55f * m.rateBlend) * (partials - alpha * m.toneLowpass);
    // sigma runs from hatDry up to hatDry + 0.34·(1 − hatDry) while hatEnv is at 1. It is read
    // before hatEnv decays.
    float sigma = m.hatDry + 0.34f * m.hatEnv * (1.0f - m.hatDry);
    float x = env[2] * m.extraLevel * (0.23f * b2 + 0.33f * b1 + 0.28f * hp + h * (0.33f + 0.2f * m.shapeA));
    if (m.variant == MetalNoisyVariant) {
        x = x + 0.17f * h2 * env[2];
    }

    // hatEnv decays only after this sample's kappa, mix and sigma have read it.
    m.hatEnv = decayThenFlush(m.hatEnv, m.hatEnvDecay, EnvelopeFloor16);

    // sigma crossfades the ring from the band outputs to hp.
    const float ring = (0.88f + 0.1f * q[1] * q[4]) * (0.68f * b1 + 0.57f * b2) * (1.0f - sigma) + sigma * hp;
    return env[0] * m.shapeB * env[3] * (0.15f * b2 + 0.55f * h + 0.17f * hp) +
           env[0] * (beta + gamma * m.rise) * hd * m.noiseLevel + env[1] * m.toneLevel * ring + x;
}

enum class MetalFamily { Cymbal, Shaker, ClosedHat, OpenHat };

// Picks the family's sample function at compile time. Only the shaker path writes *rise; the
// others leave it as metalSample set it.
template <MetalFamily family, int32_t model>
[[gnu::always_inline]] inline float familySample(const KitState* kit, MetalScalars& m, float* delayLine, const float* q,
                                                 const NoiseBands& noise, float hn, int32_t position, float* rise) {
    if constexpr (family == MetalFamily::Cymbal) {
        return cymbalSample<model>(kit, m, q, noise);
    } else if constexpr (family == MetalFamily::Shaker) {
        return shakerSample<model>(kit, m, q, noise, hn, position, rise);
    } else {
        return hatSample<model, family == MetalFamily::OpenHat>(kit, m, delayLine, q, noise, hn);
    }
}

// One sample of a metal voice of the given family and model whose words
// are held in v (m is v.metal).
template <MetalFamily family, int32_t model>
[[gnu::always_inline]] inline float metalSample(const KitState* kit, MetalScalars& m, float* delayLine, MetalVoice& v) {
    // The order of draws matters. drawNoise takes one draw each sample, and restrike may take two
    // after it, so the noise sequence depends on this order.
    const int32_t p = v.position;

    NoiseBands noise = drawNoise(m, &v.noiseState);
    float hn = heldNoise(m, noise.white);
    restrike(m, &v.noiseState, p);

    float q[MetalPartialCount];
    // Each partial uses its phase from the start of the sample, then steps it for the next.
    for (int k = 0; k < MetalPartialCount; ++k) {
        q[k] = m.partialWeight[k] * sineLookup(kit->sineSegments, m.phase[k]);
        m.phase[k] += m.phaseStep[k];
    }

    // Stays m.rise unless the shaker's second strike lowers it.
    float rise = m.rise;
    float y = familySample<family, model>(kit, m, delayLine, q, noise, hn, p, &rise);

    // rise moves towards 1 by riseCoef per sample. From 0.45 with riseCoef 0.01 it reaches 0.4555.
    m.rise = rise + (1.0f - rise) * m.riseCoef;
    // The gate holds until gateStart, then falls geometrically.
    if (p >= m.gateStart) {
        m.gate *= m.gateDecay;
    }
    // A linear ramp: with attackLength 100 and attackInverse 0.01, sample 50 is scaled by 0.5.
    float attack = p < v.attackLength ? static_cast<float>(p) * v.attackInverse : 1.0f;
    m.lfoPhase += m.lfoStep;
    // Envelopes decay after use, so the sample at position p uses the values left by p − 1.
    for (int i = 0; i < 4; ++i) {
        m.env[i] *= m.envDecay[i];
    }
    // Only the re-struck and the extra envelopes are floored.
    m.env[2] = flushBelow(m.env[2], EnvelopeFloor16);
    m.env[3] = flushBelow(m.env[3], EnvelopeFloor16);
    v.position = p + 1;
    // The choke multiplies every sample, so its fall compounds per sample.
    v.chokeGain *= v.chokeMultiplier;
    return v.chokeGain * m.gate * attack * m.outputGain * y;
}

template <MetalFamily family, int32_t model>
void renderModelSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    MetalVoice v = loadMetalVoice(voice);
    float* delayLine = voice->metal.delayLine;
    const float sideValue = voice->side;  // no width
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = metalSample<family, model>(kit, v.metal, delayLine, v);
        side[k] = sideValue;
    }
    storeMetalVoice(v, voice);
}

// The slice renderers of a family's models first..last; a model outside
// them plays as the first, which takes every default path of the family.
template <MetalFamily family, int32_t first, int32_t last>
constexpr SliceRenderers<first, last> familyRenderers() {
    // Each model in first..last gets its own instantiation, so every per-model switch is resolved
    // at compile time.
    return sliceRenderers<first, last>([](auto model) { return &renderModelSlice<family, decltype(model)::value>; },
                                       first);
}

constexpr auto CymbalRenderers = familyRenderers<MetalFamily::Cymbal, CymbalModelFirst, CymbalModelLast>();
constexpr auto ShakerRenderers = familyRenderers<MetalFamily::Shaker, ShakerModelFirst, ShakerModelLast>();
// Open and closed hats share the model range and differ only in the open flag passed to hatSample.
constexpr auto OpenHatRenderers = familyRenderers<MetalFamily::OpenHat, HatModelFirst, HatModelLast>();
constexpr auto ClosedHatRenderers = familyRenderers<MetalFamily::ClosedHat, HatModelFirst, HatModelLast>();

}  // namespace

void renderMetalSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    // The model number comes from the region; the pad alone picks the family table.
    const int32_t model = voice->metal.model;
    switch (voice->pad) {
        case CymbalPad:
            return CymbalRenderers.render(model, kit, voice, sample, side, count);
        case ShakerPad:
            return ShakerRenderers.render(model, kit, voice, sample, side, count);
        case OpenHatPad:
            return OpenHatRenderers.render(model, kit, voice, sample, side, count);
        default:
            return ClosedHatRenderers.render(model, kit, voice, sample, side, count);
    }
}
