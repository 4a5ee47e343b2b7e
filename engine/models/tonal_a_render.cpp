// The per-sample renderer of TonalA: the patch's own sample, then the tail
// that every patch shares (attack ramp, hold and release, saturation and a
// fade over the last 1/360 s).
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/tonal_a.h"
#include "engine/voice.h"

namespace {

// Evaluates the band-limited saw at the current phase without moving it; the oscillators are
// advanced once per sample in renderTonalA.
float saw(const TonalOscillator& osc) {
    return polyBlepSaw24(osc.phase, osc.dt, osc.invDt);
}

// A pulse made from two band-limited saws, the second read offset ahead in phase; the offset sets
// where the second edge falls in the cycle, and both saws use the same dt so both edges get the
// same correction.
float pulse(const TonalOscillator& osc, uint32_t offset) {
    return polyBlepSaw24(osc.phase, osc.dt, osc.invDt) - polyBlepSaw24(osc.phase + offset, osc.dt, osc.invDt);
}

// A signed phase offset of up to half a cycle either way, through int32 so
// that negative values wrap alike on every architecture.
uint32_t pm(float x) {
    return static_cast<uint32_t>(static_cast<int32_t>(clampf(x, -0.48f, 0.48f) * PhaseTurn));
}

// Truncates toward zero through int32 so that a negative product such as 3.1e8 times a negative
// lfo becomes the matching wrapped uint32 phase offset.
uint32_t signedOffset(float x) {
    return static_cast<uint32_t>(static_cast<int32_t>(x));
}

// The lowpass and bandpass outputs of one runFilter step.
struct FilterOut {
    float low;
    float band;
};

// Zero-delay state-variable filter; filterState holds its two integrators.
FilterOut runFilter(TonalARegion* t, float input, float gRaw) {
    // Whatever the envelope and lfo terms add up to, the coefficient used stays within
    // 0.00003..0.82.
    const float g = clampf(gRaw, 0.00003f, 0.82f);
    float& s1 = t->filterState[0];
    float& s2 = t->filterState[1];
    // Solves the filter's feedback loop in closed form from the two integrator states; a larger
    // filterDamping enlarges the denominator and lowers the band output.
    const float band = (s1 + g * (input - s2)) / (1.0f + g * (g + t->filterDamping));
    const float low = s2 + g * band;
    // Trapezoidal state update: each integrator becomes twice its new output minus its old value,
    // so callers that read filterState[0] after this call get the updated state, not band.
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    return {low, band};
}

// Unsigned addition wraps at 2^32, one cycle, so the phase never needs an explicit modulo.
void advance(TonalOscillator* osc) {
    osc->phase += osc->increment;
}

float sawsSample(const SineSegment* sine, TonalARegion* t, float lfo, int32_t id) {
    // colourA sets the drive into saturate; the pulse's weight falls with env1 to 0.58 of its
    // starting value.
    const float x = (0.67f * t->colourA + 1.3f) *
                    (0.55f * saw(t->osc[0]) + 0.5f * saw(t->osc[1]) +
                     0.16f * (0.42f * t->env1 + 0.58f) * pulse(t->osc[3], 1493172224u));  // 0.34765625 cycle
    const float input = saturate(x);
    // With modDepthA zero this reduces to filterBase + 0.93 * filterDepth * env1, a plain envelope
    // sweep; modDepthA adds an lfo offset and an lfo wobble on the sweep.
    const float gRaw =
        t->filterBase + t->filterDepth * ((lfo + 1.0f) * t->modDepthA * 0.13f + t->env1 * (lfo * t->modDepthA + 0.93f));
    const FilterOut f = runFilter(t, input, gRaw);
    const float sub = sineLookup(sine, t->osc[2].phase);
    // Only id 1 gets the first mix; id 2 takes the other, with a louder sine sub.
    return id == TonalADetunedSaws ? 0.92f * f.low + 0.19f * sub : 0.8f * f.low + 0.39f * sub;
}

float resonantBellSample(const SineSegment* sine, Voice* voice, TonalARegion* t) {
    float noise = 0.0f;
    // Once env2 drops to 0.001 or below, the noise generator and its smoother stop being stepped.
    if (t->env2 > 0.001f) {
        const float n = noiseBipolar(noiseNext(&voice->noiseState));
        t->smooth += t->smoothCoef * (n - t->smooth);
        noise = t->modDepthA * t->env2 * (0.27f * n + 0.73f * t->smooth);
    }
    // As env1 decays to zero, a falls to 0.52 and b to 0.25, so the upper partial groups fade
    // below the first.
    const float a = 0.48f * t->env1 + 0.52f;
    const float b = 0.75f * t->env1 + 0.25f;
    const float* level = t->partialLevel;
    const uint32_t p0 = t->osc[0].phase;
    const float sum =
        level[0] * sineLookup(sine, p0) +
        a * (level[1] * sineLookup(sine, t->osc[1].phase) + level[2] * sineLookup(sine, t->osc[2].phase)) +
        b * (level[3] * sineLookup(sine, t->osc[3].phase) + level[4] * sineLookup(sine, t->osc[4].phase) +
             level[5] * sineLookup(sine, t->osc[5].phase)) +
        (0.23f * t->env1 + 0.77f) * (0.5f * t->toneA + 0.62f) *
            (0.166f * sineLookup(sine, 5u * p0) - 0.107f * sineLookup(sine, 7u * p0));
    // The low integrator uses the band value of the previous sample before band is updated, a
    // two-integrator resonator driven by the partial sum and the noise.
    t->resonatorLow += t->resonatorCoef * t->resonatorBand;
    t->resonatorBand += t->resonatorCoef * (0.31f * sum + noise - t->resonatorLow - 0.91f * t->resonatorBand);
    return 0.85f * sum + 0.9f * noise + 0.34f * t->resonatorBand;
}

// Notes not yet struck keep their phase; the caller advances only osc5 (which
// this patch does not read) and the modulator osc6.
float strummedChordSample(const SineSegment* sine, const Voice* voice, TonalARegion* t, float lfo) {
    float acc = 0.0f;
    for (int j = 0; j < 5; ++j) {
        // Note j starts j * strumSamples after the voice; with strumSamples 100, note 3 begins at
        // position 300 and e counts samples from there.
        const int32_t e = voice->position - j * t->strumSamples;
        if (e < 0) {
            continue;
        }
        TonalOscillator& osc = t->osc[j];
        // Each note gets its own attack ramp measured from its own start.
        const float r = minf(1.0f, static_cast<float>(e) * voice->attackInverse);
        const float w2 = sineLookup(sine, 2u * osc.phase);
        const float w7 = sineLookup(sine, 7u * osc.phase);
        const float m =
            w2 * (t->env1 * (0.13f * t->toneA + 0.03f) + 0.018f) + t->env2 * w7 * (0.048f * t->colourA + 0.019f);
        acc += t->partialLevel[j] * r * (0.085f * t->env1 * w2 + sineLookup(sine, osc.phase + pm(m)));
        // Only struck notes advance, so each note starts from its set-up phase when it is struck.
        advance(&osc);
    }
    t->smooth += t->smoothCoef * (acc - t->smooth);
    // A tremolo whose depth is modDepthA: the gain is 1 at lfo -1 and 1 - modDepthA at lfo 1.
    return 1.25f * t->smooth * (1.0f - t->modDepthA * (0.5f * lfo + 0.5f));
}

float fmToneSample(const SineSegment* sine, TonalARegion* t) {
    const uint32_t p1 = t->osc[1].phase;
    // The modulator osc1 plus its second harmonic scaled by colourA; the index grows with env1
    // through modDepthA.
    const float m = (0.035f * t->colourA + 0.064f + t->modDepthA * t->env1) *
                    (sineLookup(sine, p1) + 0.14f * t->colourA * sineLookup(sine, 2u * p1));
    const uint32_t p0 = t->osc[0].phase;
    // A one-pole smoother over a sine from osc2, a plain osc0 sine and the phase-modulated osc0.
    t->smooth += t->smoothCoef * ((0.42f * t->env1 + 0.58f) * 0.097f * sineLookup(sine, t->osc[2].phase) +
                                  0.2f * sineLookup(sine, p0) + 0.75f * sineLookup(sine, p0 + pm(m)) - t->smooth);
    return t->smooth;
}

// osc0's own advance is swept by env2; the caller skips it.
float pulseLeadSample(const SineSegment* sine, TonalARegion* t, float lfo) {
    TonalOscillator& o0 = t->osc[0];
    const uint32_t p0 = o0.phase;
    // The pulse's second edge moves with the lfo.
    const float p = pulse(o0, 1610612736u + signedOffset(3.1e8f * lfo));  // 0.375 cycle
    const float m = t->env1 * t->modDepthA * sineLookup(sine, t->osc[1].phase);
    const float input = 0.17f * sineLookup(sine, t->osc[2].phase) + 0.51f * p + 0.34f * sineLookup(sine, p0 + pm(m));
    const float gRaw = t->filterBase + t->env1 * (0.88f + 0.11f * lfo) * t->filterDepth;
    const FilterOut f = runFilter(t, input, gRaw);
    // Adds a share of the increment that env2 sets: with env2 1 and colourA 0 the step is 12%
    // larger, and the pitch glides back to the base as env2 decays.
    const float sweep = t->env2 * (0.12f + 0.31f * t->colourA) * static_cast<float>(o0.increment);
    // osc0 is advanced here from its pre-read phase, which is why the loop in renderTonalA starts
    // at 1 for this patch.
    o0.phase = p0 + o0.increment + static_cast<uint32_t>(static_cast<int32_t>(sweep));
    return 0.77f * f.low + 0.29f * t->filterState[0];
}

float gatedNoteSample(const SineSegment* sine, TonalARegion* t) {
    const float input = 0.88f * saw(t->osc[0]) + 0.21f * sineLookup(sine, t->osc[1].phase);
    const float gRaw = t->filterBase + t->filterDepth * t->env1;
    const FilterOut f = runFilter(t, input, gRaw);
    // The smoother's coefficient follows the filter coefficient, scaled by 2.25 and capped at 1.
    t->smooth += minf(2.25f * gRaw, 1.0f) * (f.low - t->smooth);
    // The gain is 1 - kickDuck; whatever kitChokeToneOnKick writes shrinks by kickDuckDecay every
    // sample, so the note comes back.
    const float s = (1.0f - t->kickDuck) * (0.23f * f.low + 0.77f * t->smooth);
    t->kickDuck *= t->kickDuckDecay;
    return s;
}

float fmSawSample(const SineSegment* sine, TonalARegion* t, float lfo) {
    const float m = t->env2 * t->modDepthA * sineLookup(sine, t->osc[1].phase);
    // osc0 is heard both as a saw and as a sine phase-modulated by osc1 under env2.
    const float input =
        0.58f * saw(t->osc[0]) + 0.38f * sineLookup(sine, t->osc[0].phase + pm(m)) + 0.13f * t->env1 * saw(t->osc[2]);
    const float gRaw = t->filterBase + (0.12f * lfo + 0.84f) * t->env1 * t->filterDepth;
    const FilterOut f = runFilter(t, input, gRaw);
    return 0.69f * f.low + 0.47f * t->filterState[0];
}

float pulseBassSample(const SineSegment* sine, TonalARegion* t) {
    const float input = 0.58f * saw(t->osc[0]) - 0.28f * sineLookup(sine, t->osc[0].phase) +
                        0.61f * t->modDepthA * pulse(t->osc[1], 1761607680u);  // 0.41015625 cycle
    const float gRaw = t->filterBase + t->filterDepth * t->env1;
    return 0.98f * runFilter(t, input, gRaw).low;
}

// A short modulated delay at a decimated rate, read before this sample's write.
float chorus(TonalARegion* t, float low, float lfo) {
    // d is the delay in line slots; i is its whole part. For example, with chorusWrite 2 and i 5,
    // r is -3 + 96 = 93.
    const float d = (0.00265f * lfo + 0.0118f) * t->chorusRate;
    const int32_t i = static_cast<int32_t>(d);
    int32_t r = t->chorusWrite - i;
    if (r < 0) {
        r += TonalChorusSize;
    }
    // r1 is the slot one older, wrapping from 0 to 95.
    const int32_t r1 = r == 0 ? TonalChorusSize - 1 : r - 1;
    const float y0 = t->chorusLine[r];
    const float y1 = t->chorusLine[r1];
    t->chorusAccum += low;
    t->chorusCount += 1;
    // The line stores one scaled sum per chorusDecimation input samples, so it runs at a decimated
    // rate.
    if (t->chorusCount >= t->chorusDecimation) {
        t->chorusLine[t->chorusWrite] = t->chorusAccum * t->chorusInvDecimation;
        t->chorusCount = 0;
        t->chorusAccum = 0.0f;
        t->chorusWrite = t->chorusWrite == TonalChorusSize - 1 ? 0 : t->chorusWrite + 1;
    }
    // The fractional part of d interpolates between r and r1, and a one-pole with coefficient 2.25
    // * chorusInvDecimation, capped at 1, eases the steps of the decimated line.
    t->chorusOut +=
        minf(1.0f, 2.25f * t->chorusInvDecimation) * (y0 + (d - static_cast<float>(i)) * (y1 - y0) - t->chorusOut);
    return t->chorusOut;
}

float chorusChordSample(TonalARegion* t, float lfo) {
    // All four chord notes share one pulse offset that moves with the lfo.
    const uint32_t o = 1895825408u + signedOffset(1.6e8f * lfo);  // 0.44140625 cycle
    float input = 0.0f;
    for (int j = 0; j < 4; ++j) {
        input += t->partialLevel[j] * (0.76f * saw(t->osc[j]) + 0.37f * pulse(t->osc[j], o));
    }
    // osc4 adds a quiet saw under the four notes.
    input += 0.12f * saw(t->osc[4]);
    const float gRaw = t->filterBase + t->filterDepth * t->env1;
    const float low = runFilter(t, input, gRaw).low;
    const float wet = chorus(t, low, lfo);
    return 1.25f * (0.86f * low + 0.24f * wet);
}

}  // namespace

float renderTonalA(const KitState* kit, Voice* voice) {
    TonalARegion* t = &voice->tonalA;
    const SineSegment* sine = kit->sineSegments;
    const int32_t id = t->tonalAId;
    const int32_t p = voice->position;
    // The lfo is read once, before any oscillator of this sample moves.
    const float lfo = sineLookup(sine, t->osc[6].phase);

    float s;
    // Any id outside 1..9 falls through to the chorus chord.
    switch (id) {
        case TonalADetunedSaws:
        case TonalASawBass:
            s = sawsSample(sine, t, lfo, id);
            break;
        case TonalAResonantBell:
            s = resonantBellSample(sine, voice, t);
            break;
        case TonalAStrummedChord:
            s = strummedChordSample(sine, voice, t, lfo);
            break;
        case TonalAFmTone:
            s = fmToneSample(sine, t);
            break;
        case TonalAPulseLead:
            s = pulseLeadSample(sine, t, lfo);
            break;
        case TonalAGatedNote:
            s = gatedNoteSample(sine, t);
            break;
        case TonalAFmSaw:
            s = fmSawSample(sine, t, lfo);
            break;
        case TonalAPulseBass:
            s = pulseBassSample(sine, t);
            break;
        default:
            s = chorusChordSample(t, lfo);
            break;
    }
    // Every oscillator moves on after it was read; the strummed notes and the
    // swept pulse have moved their own.
    const int first = id == TonalAStrummedChord ? 5 : (id == TonalAPulseLead ? 1 : 0);
    for (int k = first; k < 7; ++k) {
        advance(&t->osc[k]);
    }

    // The ramp rises from 0 at position 0 to 1 at attackLength.
    const float ramp = p < voice->attackLength ? static_cast<float>(p) * voice->attackInverse : 1.0f;
    // envelopeLevel[0] stays put until holdSamples, then decays by releaseDecayA each sample.
    if (p >= t->holdSamples) {
        voice->envelopeLevel[0] *= t->releaseDecayA;
    }
    // The patches above read env1 and env2 before this update, so each sample uses the values of
    // the step before.
    t->env1 = decayThenFlush(t->env1, t->env1Decay, EnvelopeFloor18);
    t->env2 = decayThenFlush(t->env2, t->env2Decay, EnvelopeFloor18);
    voice->position = p + 1;
    voice->chokeGain *= voice->chokeMultiplier;
    const float y = saturate(s * t->voiceDrive);
    // The fade reaches 1 once length - p is rate / 360 samples or more; at 48000 Hz that is the
    // last 133.3 samples.
    const float fade = minf(1.0f, static_cast<float>(voice->length - p) * 360.0f / kit->rate);
    return fade * voice->chokeGain * ramp * y * voice->envelopeLevel[0];
}
