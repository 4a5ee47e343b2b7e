// The per-sample renderer of TonalB: the patch's own sample (an additive
// bank, saws and pulses through ladders, or harmonics), then the shared
// tail that ramps, holds and scales it.
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/tonal_b.h"
#include "engine/voice.h"

namespace {

// The difference of two band-limited saws, the second shifted by offset, is a pulse whose width is
// set by offset. Both saws use the same step inc for their edge corrections.
float pulseB(uint32_t phase, uint32_t offset, uint32_t inc) {
    return polyBlepSaw32(phase, inc) - polyBlepSaw32(phase + offset, inc);
}

// A share of a cycle (0 up to, not including, 1) as a phase offset.
uint32_t cycleOffset(float share) {
    // The upper clamp keeps the product below one full PhaseTurn, so it fits the uint32_t. For
    // example, a share of 0.25 gives a quarter of PhaseTurn.
    return static_cast<uint32_t>(clampf(share, 0.0f, 0.99999994f) * PhaseTurn);
}

// A non-negative share of a step, below 2^31.
uint32_t stepShare(float x) {
    // The conversion goes through int32_t and truncates toward zero, so it is only defined for x
    // from 0 up to, but not including, 2^31.
    return static_cast<uint32_t>(static_cast<int32_t>(x));
}

// Two cascaded one-pole stages in state a then b, with the difference of the stages fed back by
// resonance. The second stage is returned. Each channel passes its own state pair.
float ladder(const TonalBRegion* t, float* a, float* b, float input) {
    // The coefficient is rebuilt on every call from the current modEnvB, which renderTonalB decays
    // after each sample, so the cutoff moves with the mod envelope.
    const float g = t->filterBase + t->modEnvB * t->filterSpan;
    *a += g * (input - t->resonance * (*a - *b) - *a);
    *b += g * (*a - *b);
    return *b;
}

// Draws one white-noise sample from the voice's noise state and runs it through two one-pole
// low-passes with different coefficients. Their difference keeps the band between the two corners.
float noiseBand(Voice* voice, TonalBRegion* t) {
    const float n = noiseBipolar(noiseNext(&voice->noiseState));
    t->noiseLpB[0] += t->noiseCoefB[0] * (n - t->noiseLpB[0]);
    t->noiseLpB[1] += t->noiseCoefB[1] * (n - t->noiseLpB[1]);
    return t->noiseLpB[0] - t->noiseLpB[1];
}

// Sums the partial sines at their current phases, then advances every phase and decays every
// level. Only the bent mallet and the struck bar bend pitch, by tbModA times modEnvB, so the bend
// fades with the mod envelope.
float partialBank(const SineSegment* sine, const Voice* voice, TonalBRegion* t) {
    const int32_t id = t->tonalBId;
    const bool bent = id == TonalBBentMallet || id == TonalBStruckBar;
    const float g2 = bent ? t->tbModA * t->modEnvB : 0.0f;
    const int32_t count = t->partialCount;
    // The re-strike fires on exactly one sample, when position equals restrikeAtB. It resets the
    // noise envelope and restarts the last partial, which needs count of at least 1. With toneB
    // 0.5 the new level is 0.285 for the bar and 0.42 for the chime.
    if ((id == TonalBStruckBar || id == TonalBChime) && voice->position == t->restrikeAtB) {
        t->noiseEnvB = t->restrikeLevelB;
        TonalPartial& last = t->partial[count - 1];
        last.phase = 0;
        last.level = id == TonalBStruckBar ? 0.22f + 0.13f * t->toneB : 0.35f + 0.14f * t->toneB;
    }
    float sum = 0.0f;
    for (int32_t k = 0; k < count; ++k) {
        sum += t->partial[k].level * sineLookup(sine, t->partial[k].phase);
    }
    for (int32_t k = 0; k < count; ++k) {
        TonalPartial& partial = t->partial[k];
        // The bend adds a share of each step. For example, g2 0.1 on an increment of 1000000 adds
        // 100000. g2 times the increment must stay within stepShare's range.
        partial.phase += partial.increment + stepShare(g2 * static_cast<float>(partial.increment));
        // Each level decays by its own per-sample factor, with EnvelopeFloor16 as the floor
        // argument.
        partial.level = flushThenDecay(partial.level, partial.decay, EnvelopeFloor16);
    }
    return sum;
}

// The default path of renderTonalB, so it serves every id without its own case. noiseBand runs on
// every call, so the noise state advances even when noiseEnvB has decayed. Bell, bent mallet and
// struck bar weight the noise by toneB; any other id uses brightB.
float bankSample(const SineSegment* sine, Voice* voice, TonalBRegion* t) {
    const float sum = partialBank(sine, voice, t);
    const float band = noiseBand(voice, t);
    const float X = t->toneB;
    const float Y = t->brightB;
    switch (t->tonalBId) {
        case TonalBBell:
            return 0.79f * sum + t->noiseEnvB * band * (0.43f * X + 0.32f);
        case TonalBBentMallet:
            return 0.9f * sum + t->noiseEnvB * band * (0.2f * X + 0.12f);
        case TonalBStruckBar:
            return 0.74f * sum + t->noiseEnvB * band * (0.66f * X + 0.79f);
        default:
            return 0.8f * sum + t->noiseEnvB * band * (0.48f * Y + 0.49f);
    }
}

// Adds the plain, unbent increment to each of the first count partials.
void advanceAll(TonalBRegion* t, int count) {
    for (int k = 0; k < count; ++k) {
        t->partial[k].phase += t->partial[k].increment;
    }
}

// Partial 0 is the sub, partials 1 to 4 are saw-plus-pulse voices, and partial 5 is a sine LFO
// that moves the pulse width. The increments of partials 0 to 4 are bent by modEnvB times tbModA.
// The same bent steps drive both the edge corrections and the phase advance.
float stereoSawsSample(const SineSegment* sine, Voice* voice, TonalBRegion* t) {
    TonalPartial* q = t->partial;
    const float lfo = sineLookup(sine, q[5].phase);
    // The pulse width comes from tbModB plus the LFO and brightB. cycleOffset clamps the result to
    // under one cycle.
    const uint32_t offset = cycleOffset(t->tbModB + 0.068f * lfo + 0.061f * t->brightB);
    uint32_t inc[5];
    for (int k = 0; k < 5; ++k) {
        inc[k] = q[k].increment + stepShare(t->modEnvB * t->tbModA * static_cast<float>(q[k].increment));
    }
    const float sub = 0.3f * polyBlepSaw32(q[0].phase, inc[0]) + 0.7f * sineLookup(sine, q[0].phase);
    float u[5];
    for (int k = 1; k < 5; ++k) {
        u[k] = 0.57f * polyBlepSaw32(q[k].phase, inc[k]) + 0.43f * pulseB(q[k].phase, offset, inc[k]);
    }
    // u[1] and u[2] swap their 0.49 and 0.13 weights between the channels, u[3] feeds only the
    // left and u[4] only the right. The sub is equal in both.
    const float left = 0.31f * sub + 0.49f * u[1] + 0.13f * u[2] + 0.22f * u[3];
    const float right = 0.31f * sub + 0.13f * u[1] + 0.49f * u[2] + 0.22f * u[4];
    const float bL = ladder(t, &t->filterState[0], &t->filterState[1], left);
    const float bR = ladder(t, &t->filterState[2], &t->filterState[3], right);
    for (int k = 0; k < 5; ++k) {
        q[k].phase += inc[k];
    }
    q[5].phase += q[5].increment;
    const float yL = saturate(1.54f * bL);
    const float yR = saturate(1.54f * bR);
    // The mid is returned and the side is width times half the difference. renderTonalB later
    // scales both by the same amp.
    voice->side = t->width * (yL - yR) / 2.0f;
    return (yL + yR) / 2.0f;
}

float organSample(const SineSegment* sine, Voice* voice, TonalBRegion* t) {
    const TonalPartial* q = t->partial;
    // The fifth sine is scaled by modEnvB, so it fades as that envelope decays. The sum is gained
    // by 1.23 before saturate.
    const float x = 1.23f * (q[0].level * sineLookup(sine, q[0].phase) + q[1].level * sineLookup(sine, q[1].phase) +
                             q[2].level * sineLookup(sine, q[2].phase) + q[3].level * sineLookup(sine, q[3].phase) +
                             t->modEnvB * q[4].level * sineLookup(sine, q[4].phase));
    const float band = noiseBand(voice, t);
    advanceAll(t, 5);
    // The noise band is added after saturate, so it is never clipped.
    return saturate(x) + 0.11f * t->noiseEnvB * band;
}

// Partial 2j is the left saw and partial 2j+1 the right saw of pair j. Only ChordPad blends in the
// saw minus its shifted copy, a pulse of width tbModA. WideChord keeps plain saws.
float chordSample(Voice* voice, TonalBRegion* t) {
    const bool notched = t->tonalBId == TonalBChordPad;
    const uint32_t offset = cycleOffset(t->tbModA);
    float sumL = 0.0f;
    float sumR = 0.0f;
    for (int j = 0; j < 4; ++j) {
        const TonalPartial& l = t->partial[2 * j];
        const TonalPartial& r = t->partial[2 * j + 1];
        float wL = polyBlepSaw32(l.phase, l.increment);
        float wR = polyBlepSaw32(r.phase, r.increment);
        if (notched) {
            wL = 0.41f * wL + 0.59f * (wL - polyBlepSaw32(l.phase + offset, l.increment));
            wR = 0.41f * wR + 0.59f * (wR - polyBlepSaw32(r.phase + offset, r.increment));
        }
        sumL += l.level * wL;
        sumR += r.level * wR;
    }
    const float bL = ladder(t, &t->filterState[0], &t->filterState[1], 0.365f * sumL);
    const float bR = ladder(t, &t->filterState[2], &t->filterState[3], 0.365f * sumR);
    advanceAll(t, 8);
    voice->side = t->width * (bL - bR) / 2.0f;
    return (bL + bR) / 2.0f;
}

// A mono mix through the left ladder state only. It does not write voice->side, so renderTonalB
// scales whatever side the voice already holds.
float pulseBassSample(const SineSegment* sine, TonalBRegion* t) {
    const TonalPartial* q = t->partial;
    const float x = 0.75f * polyBlepSaw32(q[0].phase, q[0].increment) +
                    0.22f * pulseB(q[1].phase, cycleOffset(t->tbModA), q[1].increment) -
                    0.23f * sineLookup(sine, q[0].phase);
    const float bL = ladder(t, &t->filterState[0], &t->filterState[1], x);
    advanceAll(t, 2);
    return bL;
}

float triangleBassSample(const SineSegment* sine, TonalBRegion* t) {
    const TonalPartial* q = t->partial;
    const uint32_t p0 = q[0].phase;
    // The phase as a share of the cycle gives a triangle peaking at 1 at share 0.5 and reaching -1
    // at 0 and 1. For example, share 0.25 gives 0.
    const float tri = 1.0f - 4.0f * absf(static_cast<float>(p0) * 0x1p-32f - 0.5f);
    // Multiplying the wrapping phase by an integer gives the phase of that harmonic.
    const float h = 0.21f * sineLookup(sine, 3u * p0) + 0.135f * sineLookup(sine, 4u * p0 + 603979776u) +
                    0.096f * sineLookup(sine, 5u * p0) + 0.06f * sineLookup(sine, 7u * p0);
    const float x = 0.72f * sineLookup(sine, p0 - 1073741824u) - 0.27f * tri +
                    t->modEnvB * (0.07f + 0.2f * t->toneB) * pulseB(q[1].phase, 1506593997u, q[1].increment);
    const float bL = ladder(t, &t->filterState[0], &t->filterState[1], x);
    advanceAll(t, 2);
    // The harmonics are added after the ladder, so they are unfiltered. Their level follows toneB,
    // tbModB and modEnvB, with a floor of 0.25 on the envelope term.
    return (0.52f + 0.64f * t->toneB) * (0.25f + 0.75f * t->modEnvB) * t->tbModB * h + bL;
}

}  // namespace

// Renders the model's sample first, then the shared tail. amp uses ampEnvB, modEnvB and noiseEnvB
// as they stand before this sample's decays. Those decays only affect the next sample.
float renderTonalB(const KitState* kit, Voice* voice) {
    TonalBRegion* t = &voice->tonalB;
    const SineSegment* sine = kit->sineSegments;
    float s;
    switch (t->tonalBId) {
        case TonalBStereoSaws:
            s = stereoSawsSample(sine, voice, t);
            break;
        case TonalBOrgan:
            s = organSample(sine, voice, t);
            break;
        case TonalBChordPad:
        case TonalBWideChord:
            s = chordSample(voice, t);
            break;
        case TonalBPulseBass:
            s = pulseBassSample(sine, t);
            break;
        case TonalBTriangleBass:
            s = triangleBassSample(sine, t);
            break;
        default:
            s = bankSample(sine, voice, t);
            break;
    }

    const int32_t p = voice->position;
    // The ramp is position times attackInverse until attackLength. For example, if attackLength is
    // 4 and attackInverse is 0.25, positions 0 to 3 give 0, 0.25, 0.5 and 0.75, so the first
    // sample is silent.
    const float ramp = p < voice->attackLength ? static_cast<float>(p) * voice->attackInverse : 1.0f;
    const float amp = voice->chokeGain * ramp * t->gainB * t->ampEnvB;
    voice->side *= amp;
    // ampEnvB holds its value until position reaches holdSamples.
    if (p >= t->holdSamples) {
        t->ampEnvB = flushThenDecay(t->ampEnvB, t->ampDecayB, EnvelopeFloor16);
    }
    voice->envelopeLevel[0] = t->ampEnvB;
    voice->position = p + 1;
    // chokeGain has already been applied to this sample through amp. The multiplier takes effect
    // from the next sample.
    voice->chokeGain *= voice->chokeMultiplier;
    t->modEnvB = flushThenDecay(t->modEnvB, t->modDecayB, EnvelopeFloor16);
    t->noiseEnvB = flushThenDecay(t->noiseEnvB, t->noiseDecayB, EnvelopeFloor16);
    voice->envelopeLevel[1] = t->noiseEnvB;
    return s * amp;
}
