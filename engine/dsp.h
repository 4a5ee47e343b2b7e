// The engine's arithmetic primitives, in 32-bit float and 32-bit unsigned
// arithmetic, so that a kit renders the same bits on every architecture and
// no mathematics library is called on the audio path. Every exponential,
// sine and random value of the engine comes from these, and most
// coefficients; a model tuned on a form of its own writes that form out
// from the same float operations instead (a filter's 2 pi f / rate with one
// of the three 2 pi below, a square root by Newton steps).
#pragma once

#include <cstdint>

// Entries of a kit's sine table: one turn of 1024 steps plus a guard entry
// (0) so that interpolation may always read the entry after the index.
constexpr int SineTableSize = 1025;

// One turn of a 32-bit phase, 2^32 (exact in float and double).
constexpr float PhaseTurn = 4294967296.0f;

// A quarter turn of a 32-bit phase, 2^30: the sine of phase + QuarterTurn is
// the cosine of phase.
constexpr uint32_t QuarterTurn = 0x40000000u;

// 2 pi as three different floats: the sounds tuned on one of the two that
// miss the nearest float keep it.
constexpr float TwoPi = 6.2831855f;            // the float nearest 2 pi
constexpr float TwoPiNextUp = 6.283186f;       // the float after TwoPi
constexpr float TwoPiFiveDecimals = 6.28318f;  // 2 pi cut after five decimals, 11 floats below TwoPi

// The share of its level that an envelope falling by about 40 dB in the
// given time loses per sample (4.60517 = ln 100, 2.302585 = ln 10).
inline float decayFraction(float seconds, float rate) {
    return 4.60517f / (seconds * rate + 2.302585f);
}

// Per-sample multiplier that lets an envelope fall by about 40 dB in the
// given time.
inline float decayCoefficient(float seconds, float rate) {
    return 1.0f - decayFraction(seconds, rate);
}

// Magnitude without a library call.
inline float absf(float x) {
    return x < 0.0f ? -x : x;
}

inline float minf(float a, float b) {
    return b < a ? b : a;
}

inline float maxf(float a, float b) {
    return b > a ? b : a;
}

inline float clampf(float x, float lo, float hi) {
    if (x < lo) {
        return lo;
    }
    if (x > hi) {
        return hi;
    }
    return x;
}

// Decay times shorter than this are raised to it before they become
// coefficients, so that no envelope falls faster than the engine can hear.
constexpr float ShortestDecaySeconds = 0.0004f;

// Oscillator frequencies are kept below this share of the sample rate.
constexpr float HighestFrequencyShare = 0.438f;

// Coefficient k of a one-pole smoother y += k * (x - y) with the given
// corner. The normalised corner is capped at 0.44 so that k stays below 1.
inline float onePoleCoefficient(float hz, float invRate) {
    float normalised = hz * invRate;
    if (!(normalised < 0.44f)) {
        normalised = 0.44f;
    }
    float w = normalised * TwoPi;
    w = w * (w * 0.5f + 1.0f);
    return w / (w + 1.0f);
}

// e^x by its fifth-order Taylor polynomial, good within about +-0.7.
inline float fastExp(float x) {
    return 1.0f + x * (1.0f + x * (0.5f + x * (0.16666667f + x * (0.041666668f + x * 0.008333333f))));
}

constexpr float Ln2 = 0.6931472f;

// The pitch ratio of the tune macro, 2^(2 tune - 1): an octave down at 0,
// none at 0.5, an octave up at 1.
inline float tunePitchRatio(float tune) {
    return fastExp((2.0f * tune - 1.0f) * Ln2);
}

// One xorshift32 step; the new state is stored and returned.
inline uint32_t noiseNext(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

// The bipolar white-noise sample of a noise state: [-1, 1) in 2^-23 steps.
inline float noiseBipolar(uint32_t state) {
    return static_cast<float>(static_cast<int32_t>(state >> 8)) * 0x1p-23f - 1.0f;
}

// Phase step of a frequency. Callers clamp the frequency to the audio band;
// the conversion itself is total so that a stray value can never be
// undefined: NaN and negative products give 0, products of 2^32 and more
// the largest step, and every other product is truncated exactly.
inline uint32_t phaseIncrement(float hz, float phasePerHz) {
    float step = hz * phasePerHz;
    if (!(step > 0.0f)) {
        return 0u;
    }
    if (step >= PhaseTurn) {
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(step);
}

// The per-sample decay multiplier of a time, raised to the shortest decay
// first: the form most set-ups use (chokes and a few fixed times take
// decayCoefficient as it is).
inline float decayPerSample(float seconds, float rate) {
    return decayCoefficient(maxf(seconds, ShortestDecaySeconds), rate);
}

// A frequency clamped to the audio band 0..0.438 * rate.
inline float audioBandHz(float hz, float rate) {
    return clampf(hz, 0.0f, HighestFrequencyShare * rate);
}

// The phase step of a frequency clamped to the audio band 0..0.438 * rate.
inline uint32_t bandStep(float hz, float rate, float phasePerHz) {
    return phaseIncrement(audioBandHz(hz, rate), phasePerHz);
}

// One step of the sine table as the lookup reads it: the entry, and the
// difference to the next entry scaled by 2^-22, the weight of one unit of
// the phase's 22-bit fraction.
struct SineSegment {
    float start;
    float slope;
};

constexpr int SineSegmentCount = SineTableSize - 1;

// Fills the segments from a sine table of SineTableSize entries.
inline void buildSineSegments(SineSegment* segments, const float* table) {
    for (int k = 0; k < SineSegmentCount; ++k) {
        segments[k].start = table[k];
        segments[k].slope = (table[k + 1] - table[k]) * 0x1p-22f;
    }
}

// Interpolated sine of a phase: the top 10 bits index the table, the low
// 22 bits interpolate towards the next entry. The cosine is the sine of
// phase + 2^30. The result is a + (f * 2^-22) * (b - a) to the bit: the
// power of two moves exactly from the fraction to the slope (every nonzero
// slope stays far from the denormal range), so the product rounds the same
// real number.
inline float sineLookup(const SineSegment* sine, uint32_t phase) {
    const SineSegment& segment = sine[phase >> 22];
    return segment.start + static_cast<float>(static_cast<int32_t>(phase & 0x3FFFFFu)) * segment.slope;
}

// Floors of decaying levels: a level that falls below its floor is set to 0
// so that it ends instead of running on through the denormals. The models
// were tuned with different floors, and each keeps the one it has.
constexpr float EnvelopeFloor15 = 1e-15f;
constexpr float EnvelopeFloor16 = 1e-16f;
constexpr float EnvelopeFloor18 = 1e-18f;
// The kit bus's signed filter and reverb states.
constexpr float StateFloor21 = 1e-21f;

// A level below the floor becomes 0.
inline float flushBelow(float level, float floor) {
    return level < floor ? 0.0f : level;
}

// The next value of a decaying level: multiplied first, then the product is
// compared with the floor.
inline float decayThenFlush(float level, float coefficient, float floor) {
    return flushBelow(level * coefficient, floor);
}

// The next value of a decaying level with the test first: a level at or
// below the floor becomes 0, a higher one is multiplied (so the product may
// stay below the floor for one sample). Not decayThenFlush: the test sees
// the old level, and the samples differ.
inline float flushThenDecay(float level, float coefficient, float floor) {
    return level > floor ? level * coefficient : 0.0f;
}

// A signed state flushed to 0 when its magnitude is below the floor. Two
// comparisons give the same result as absf(x) < floor for every x, NaN too.
inline float flushTiny(float x, float floor) {
    return x < floor && x > -floor ? 0.0f : x;
}

// Three polyBLEP sawtooths, -1..1 over a turn with a polynomial correction
// within one step of the wrap. They round differently, and the sounds that
// use each were tuned on it, so all three stay.
//
// polyBlepSaw24 (TonalA): from the phase's top 24 bits, with the step's
// share of a turn dt and its reciprocal worked out once per note.
inline float polyBlepSaw24(uint32_t phase, float dt, float invDt) {
    const float t = static_cast<float>(phase >> 8) * 0x1p-24f;
    float s = 2.0f * t - 1.0f;
    if (t < dt) {
        const float a = 1.0f - t * invDt;
        s += a * a;
    } else if (t > 1.0f - dt) {
        const float a = (t - 1.0f) * invDt + 1.0f;
        s -= a * a;
    }
    return s;
}

// polyBlepSaw32 (TonalB): from the whole phase and the integer step, the
// distance to the wrap divided by the step on every sample that needs it.
inline float polyBlepSaw32(uint32_t phase, uint32_t step) {
    float s = static_cast<float>(phase) * 0x1p-31f - 1.0f;
    const uint32_t toWrap = 0u - phase;
    if (phase < step) {
        const float t = static_cast<float>(phase) / static_cast<float>(step);
        s -= 2.0f * t - t * t - 1.0f;
    } else if (toWrap < step) {
        const float t = -static_cast<float>(toWrap) / static_cast<float>(step);
        s -= t * t + 2.0f * t + 1.0f;
    }
    return s;
}

// polyBlepSaw (the LowModes core's body saws and the faction voices): from
// the phase's top 24 bits like polyBlepSaw24, but with the share dt taken
// from the step's top 24 bits on every sample (at least 1e-5 of a turn), the
// distance to the wrap divided by dt, and the residual subtracted from the
// ramp in one step.
inline float polyBlepSaw(uint32_t phase, uint32_t inc) {
    const float t = static_cast<float>(phase >> 8) * 0x1p-24f;
    float dt = static_cast<float>(inc >> 8) * 0x1p-24f;
    if (dt < 1e-5f) {
        dt = 1e-5f;
    }
    float residual = 0.0f;
    if (t < dt) {
        const float x = t / dt;
        residual = 2.0f * x - x * x - 1.0f;
    } else if (t > 1.0f - dt) {
        const float x = (t - 1.0f) / dt;
        residual = x * x + 2.0f * x + 1.0f;
    }
    return 2.0f * t - 1.0f - residual;
}

// Odd soft limiter with slope 1 at 0 that meets +-1 continuously at +-3.
inline float saturate(float x) {
    if (x >= 3.0f) {
        return 1.0f;
    }
    if (x <= -3.0f) {
        return -1.0f;
    }
    float squared = x * x;
    return x * (squared + 27.0f) / (9.0f * squared + 27.0f);
}

// A damped rotating phasor: one mode of frequency f and decay time T is the
// state (re, im) turned every sample by the coefficient pair
// (cr, ci) = decayCoefficient(T) * (cos w, sin w).
struct PhasorResonator {
    float re;
    float im;
    float cr;
    float ci;
};

// Sets the coefficient pair of a resonator given as loose fields; the
// frequency must already lie in the audio band.
inline void phasorResonatorTune(float* cr, float* ci, const SineSegment* sine, float hz, float phasePerHz,
                                float seconds, float rate) {
    float radius = decayCoefficient(seconds, rate);
    uint32_t step = phaseIncrement(hz, phasePerHz);
    *cr = radius * sineLookup(sine, step + QuarterTurn);
    *ci = radius * sineLookup(sine, step);
}

inline void phasorResonatorTune(PhasorResonator* mode, const SineSegment* sine, float hz, float phasePerHz,
                                float seconds, float rate) {
    phasorResonatorTune(&mode->cr, &mode->ci, sine, hz, phasePerHz, seconds, rate);
}

// The form the modal, hand-percussion and tuned-tom models tune their
// resonators in: the frequency clamped to the audio band, the decay time
// raised to the shortest decay. (LowModes turns its modes by a rotation of
// its own, normalised to unit length.)
inline void phasorResonatorTuneInBand(float* cr, float* ci, const SineSegment* sine, float hz, float phasePerHz,
                                      float seconds, float rate) {
    phasorResonatorTune(cr, ci, sine, audioBandHz(hz, rate), phasePerHz, maxf(seconds, ShortestDecaySeconds), rate);
}

// One sample of a resonator given as loose fields, with an excitation e
// (0 on most samples, a strike value on strike samples).
inline void phasorResonatorStep(float cr, float ci, float* re, float* im, float excitation) {
    float r = *re + excitation;
    float oldIm = *im;
    *re = cr * r - ci * oldIm;
    *im = ci * r + cr * oldIm;
}

inline void phasorResonatorStep(PhasorResonator* mode, float excitation) {
    phasorResonatorStep(mode->cr, mode->ci, &mode->re, &mode->im, excitation);
}

// Soft knee: |x| up to knee passes; above it the excess e bends towards
// knee + range as knee + range * e / (e + range), never reaching it.
inline float softKnee(float x, float knee, float range) {
    float magnitude = absf(x);
    if (magnitude <= knee) {
        return x;
    }
    float excess = magnitude - knee;
    float bent = knee + range * excess / (excess + range);
    return x < 0.0f ? -bent : bent;
}
