/*
 * Sets up a TonalB voice for pad 9 or 15 in a faction that has TonalB patches. It picks a
 * TonalRowsB row by faction group and design, then mixes velocity, design parameters, the hi-hat
 * row and kit macros into three controls, X, Y and Z, that each patch set-up reads through Patch.
 * The chosen set-up writes partials, filter, noise band and modulation fields into the
 * TonalBRegion and returns a Shape in seconds. applyShape then converts that Shape into per-sample
 * decays, sample counts, the attack ramp, gain, send and length. setupTonalB only supplies the
 * design's own hi-hat row to setupTonalBWithHat.
 */
#include "engine/models/tonal_b.h"

#include "engine/data/kit_design_tables.h"
#include "engine/data/tonal_b_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/hi_hat.h"
#include "engine/voice.h"

namespace {

// Any other faction makes setupTonalBWithHat return 0.
bool hasTonalB(int32_t faction) {
    return faction == 0 || faction == 1 || faction == 2 || faction == 6 || faction == 7;
}

// N(m): the equal-tempered frequency of note m (note 69 = 440 Hz).
float noteHz(uint32_t m) {
    // For m = 69 the octave is 5 and the scale 1 << 4 = 16, so entry 9 of the table is multiplied
    // by 16; octave 0 takes half the entry.
    const uint32_t octave = m / 12u;
    const float scale = octave == 0u ? 0.5f : static_cast<float>(1u << (octave - 1u));
    return NoteFrequenciesB[m % 12u] * scale;
}

// The inputs every patch set-up reads; X and Y are clamped to 0..1, and Z is at most 1.
struct Patch {
    const KitState* kit;
    Voice* voice;
    TonalBRegion* t;
    const TonalRowB* row;
    float pitchFactor;
    float decayFactor;
    float pitchT;  // the tune macro alone
    float rootT;
    float X;  // toneB
    float Y;  // brightB
    float Z;
};

// The envelope times, hold, attack, gain, send and length of a patch, in s.
struct Shape {
    // applyShape turns t1, t2 and t3 into the decays of the amplitude, modulation and noise
    // envelopes; gain and send are plain factors, not seconds.
    float t1;
    float t2;
    float t3;
    float hold;
    float attack;
    float gain;
    float send;
    float length;
};

// Converts hz to a phase increment and seconds to a per-sample multiplier, and sets the start
// phase.
void setPartial(const Patch& p, int k, float hz, float level, float decaySeconds, uint32_t phase) {
    TonalPartial& partial = p.t->partial[k];
    partial.increment = bandStep(hz, p.kit->rate, p.kit->phasePerHz);
    partial.level = level;
    partial.decay = decayPerSample(decaySeconds, p.kit->rate);
    partial.phase = phase;
}

// A partial whose level never decays (the patches outside the bank).
void setTone(const Patch& p, int k, float hz, float level, uint32_t phase) {
    // Writes no decay, so the partial keeps whatever decay it already held.
    TonalPartial& partial = p.t->partial[k];
    partial.increment = bandStep(hz, p.kit->rate, p.kit->phasePerHz);
    partial.level = level;
    partial.phase = phase;
}

// Stores the low cutoff's coefficient and the difference up to the high cutoff's, not the high
// coefficient itself.
void setLadder(const Patch& p, float low, float high, float resonance) {
    const float invRate = p.kit->invRate;
    p.t->filterBase = onePoleCoefficient(low, invRate);
    p.t->filterSpan = onePoleCoefficient(high, invRate) - onePoleCoefficient(low, invRate);
    p.t->resonance = resonance;
}

// Two one-pole coefficients whose lowpass outputs are subtracted to give the noise band.
void setNoiseBand(const Patch& p, float high, float low) {
    p.t->noiseCoefB[0] = onePoleCoefficient(high, p.kit->invRate);
    p.t->noiseCoefB[1] = onePoleCoefficient(low, p.kit->invRate);
}

Shape setupBell(const Patch& p) {
    const float X = p.X;
    // The fundamental is 3.6 to 4.5 times the root note's frequency as Y runs over 0..1.
    const float F = (3.6f + 0.9f * p.Y) * noteHz(p.row->rootNote) * p.pitchFactor;
    const float d = (0.125f + 0.21f * p.Z) * p.decayFactor;
    // The variant has been checked against TonalVariantCountB before any set-up runs.
    const float* R = TonalPartialRatiosB[p.row->variant];
    // Only the three upper partials follow X, each scaled by X + 0.33.
    const float levels[5] = {0.45f, 0.35f, 0.28f * (X + 0.33f), 0.27f * (X + 0.33f), 0.2f * (X + 0.33f)};
    const float times[5] = {d * 1.0f, d * 0.76f, d * 0.56f, d * 0.36f, d * 0.23f};
    for (int k = 0; k < 5; ++k) {
        setPartial(p, k, F * R[k], levels[k], times[k], 0);
    }
    p.t->partialCount = 5;
    setNoiseBand(p, 4800.0f + 4100.0f * X, 360.0f);
    // There is no hold: t1 is 1.32 d and the length is 1.7 t1 + 12 ms.
    return {1.32f * d, 0.048f, 0.007f + 0.009f * p.Y, 0.0f,
            0.00042f,  1.0f,   0.3f + 0.17f * p.Z,    1.7f * 1.32f * d + 0.012f};
}

Shape setupStereoSaws(const Patch& p) {
    const float X = p.X;
    const int variant = p.row->variant;
    // f is an octave above the tuned root, so tone 0 at f / 2 sits on the root itself.
    const float f = 2.0f * p.rootT;
    const float det = 0.0045f + 0.007f * X + 0.0025f * p.voice->motionAmount;
    const float q = TonalRatioB[variant];
    setTone(p, 0, f / 2.0f, 1.0f, 1073741824u);
    setTone(p, 1, f * (1.0f - det), 1.0f, 1907289853u);
    setTone(p, 2, f * (1.0f + det), 1.0f, 2740837882u);
    setTone(p, 3, f * q * (1.0f - 1.35f * det), 1.0f, 3574385911u);
    setTone(p, 4, f * q * (1.0f + 1.35f * det), 1.0f, 112966644u);
    // Tone 5 runs at 0.86 to 2.25 Hz as Y goes from 0 to 1, a sub-audio rate.
    setTone(p, 5, 0.86f + 1.39f * p.Y, 1.0f, 0);
    p.t->tbModB = TonalPulseB[variant];
    p.t->tbModA = 0.34f * X + TonalBendB[variant];
    p.t->width = 0.47f + 0.33f * X;
    setLadder(p, 620.0f + 570.0f * X, 2650.0f + 4200.0f * X, 0.58f);
    const float t1 = (0.14f + 0.16f * p.Z) * p.decayFactor;
    const float hold = 0.022f + 0.03f * p.Z;
    // With Z 0 and decayFactor 1: t1 0.14, hold 0.022, length 0.022 + 0.238 + 0.012 = 0.272 s.
    return {t1, 0.088f + 0.13f * p.Z, 0.019f, hold, 0.002f, 1.26f, 0.14f + 0.12f * p.Z, hold + 1.7f * t1 + 0.012f};
}

Shape setupOrgan(const Patch& p) {
    const float X = p.X;
    const int variant = p.row->variant;
    const float* P = TonalPartialLevelsB[variant];
    for (int k = 0; k < 4; ++k) {
        // The first two harmonics keep their table levels; the rest are scaled by 0.43 + 0.91 X.
        const float level = k < 2 ? P[k] : (0.43f + 0.91f * X) * P[k];
        setTone(p, k, static_cast<float>(k + 1) * p.rootT, level, static_cast<uint32_t>(k) * 356170961u);
    }
    setTone(p, 4, p.rootT * TonalRatioB3[variant], (0.43f + 0.91f * X) * P[4], 4u * 356170961u);
    setNoiseBand(p, 3000.0f + 3600.0f * X, 460.0f);
    const float t1 = (0.16f + 0.21f * p.Z) * p.decayFactor;
    const float hold = 0.026f + 0.034f * p.Z;
    return {
        t1, 0.099f, 0.01f, hold, 0.0025f + 0.002f * (1.0f - X), 1.03f, 0.08f + 0.085f * p.Z, hold + 1.7f * t1 + 0.012f};
}

Shape setupChord(const Patch& p, int32_t id) {
    const float X = p.X;
    const float Y = p.Y;
    const bool wide = id == TonalBWideChord;
    // The wide chord's rows start at index 6; each row holds semitone offsets added two octaves
    // above the root.
    const uint8_t* chord = TonalChordsB[(wide ? 6 : 0) + p.row->variant];
    const float det = wide ? 0.0044f + 0.0068f * Y : 0.00075f + 0.0017f * Y;
    const float spread[4] = {1.0f, 1.05f, 1.1f, 1.15f};
    const float levels[4] = {1.0f, 0.8f, 0.68f, 0.52f};
    const uint32_t rightOffset = wide ? 283333175u : 30291235u;
    // Each note becomes a pair in partials 2j and 2j + 1; the right one is detuned up, more for
    // the higher notes through spread, and starts rightOffset ahead in phase.
    for (uint32_t j = 0; j < 4; ++j) {
        // The chords follow only the tune macro through pitchT, not pitchFactor.
        const float f = noteHz(p.row->rootNote + 24u + chord[j]) * p.pitchT;
        const uint32_t left = 1073741824u + j * 564363989u;
        setTone(p, static_cast<int>(2 * j), f * (1.0f - det), levels[j], left);
        setTone(p, static_cast<int>(2 * j + 1), f * (1.0f + det * spread[j]), levels[j], left + rightOffset);
    }
    p.t->tbModA = 0.21f + 0.28f * X;
    if (!wide) {
        p.t->width = 0.32f;
        setLadder(p, 260.0f + 380.0f * X, 1050.0f + 3700.0f * X, 0.89f + 0.22f * Y);
        const float t1 = (0.13f + 0.17f * p.Z) * p.decayFactor;
        const float hold = 0.018f + 0.026f * p.Z;
        return {t1, 0.085f + 0.105f * p.Z, 0.019f, hold, 0.0023f, 2.2f, 1.22f + 0.2f * p.Z, hold + 1.7f * t1 + 0.012f};
    }
    p.t->width = 0.83f;
    setLadder(p, 670.0f + 770.0f * X, 3300.0f + 5400.0f * X, 0.44f);
    const float t1 = (0.29f + 0.33f * p.Z) * p.decayFactor;
    const float hold = 0.045f + 0.074f * p.Z;
    return {t1,
            0.23f + 0.21f * p.Z,
            0.031f,
            hold,
            0.004f + 0.006f * (1.0f - X),
            1.85f,
            0.49f + 0.13f * p.Z,
            hold + 1.7f * t1 + 0.012f};
}

Shape setupBentPartials(const Patch& p, int32_t id) {
    const float X = p.X;
    const bool bar = id == TonalBStruckBar;
    const uint32_t n = p.row->rootNote;
    // The bar sits 28 semitones above the root, the mallet 19.
    const float F = noteHz(n + (bar ? 28u : 19u)) * p.pitchFactor;
    // u centres the variant on 2.5: variant 0 gives -0.045 and variant 5 gives +0.045.
    const float u = 0.018f * (static_cast<float>(p.row->variant) - 2.5f);
    const float d = bar ? (0.078f + 0.095f * p.Z) * p.decayFactor : (0.27f + 0.26f * p.Z) * p.decayFactor;
    const float w = 0.53f + 0.73f * X;
    const float ratios[5] = {1.0f, 1.56f + u, 2.03f - 0.4f * u, 2.62f + 1.3f * u, 3.83f + u};
    const float times[5] = {d * 1.0f, d * 0.62f, d * 0.46f, d * 0.35f, d * 0.2f};
    const float mallet[5] = {0.81f, 0.29f, 0.19f * w, 0.094f * w, 0.075f * w};
    const float struck[5] = {0.26f, 0.31f, 0.3f * w, 0.27f * w, 0.23f * w};
    for (int k = 0; k < 5; ++k) {
        const float hz = k == 0 ? F : F * ratios[k];
        setPartial(p, k, hz, bar ? struck[k] : mallet[k], times[k], 0);
    }
    TonalBRegion* t = p.t;
    t->restrikeLevelB = 0.38f + 0.31f * X;
    const float rate = p.kit->rate;
    const float t1 = 1.65f * d;
    const float length = 1.7f * 1.65f * d + 0.012f;
    if (!bar) {
        t->partialCount = 5;
        // -1 means the mallet has no restrike.
        t->restrikeAtB = -1;
        t->tbModA = 0.049f + 0.095f * X;
        setNoiseBand(p, 2300.0f + 2900.0f * X, 440.0f);
        return {t1, 0.045f, 0.013f, 0.0f, 0.00085f, 1.01f, 0.34f, length};
    }
    // The bar's sixth partial starts at level 0.
    setPartial(p, 5, 1.87f * F, 0.0f, 0.37f * d, 0);
    t->partialCount = 6;
    // The restrike position is in samples; with Y 0 at 48000 Hz it is 163.
    t->restrikeAtB = static_cast<int32_t>((0.0034f + 0.0022f * p.Y) * rate);
    t->tbModA = 0.07f + 0.04f * p.Y;
    setNoiseBand(p, 4300.0f + 4500.0f * X, 780.0f);
    return {t1, 0.013f, 0.017f + 0.011f * p.Z, 0.0f, 0.00048f, 1.2f, 0.22f, length};
}

Shape setupBass(const Patch& p, int32_t id) {
    const float X = p.X;
    const int variant = p.row->variant;
    const bool triangle = id == TonalBTriangleBass;
    setTone(p, 0, p.rootT, 1.0f, 2147483648u);
    // The triangle bass puts its second tone an octave up; the pulse bass takes a ratio from the
    // variant's table.
    setTone(p, 1, triangle ? 2.0f * p.rootT : p.rootT * TonalRatioB7[variant], 1.0f, 1238023085u);
    p.t->tbModA = 0.09f * p.Y + TonalPulseB7[variant];
    p.t->tbModB = TonalHarmonicB[variant];
    if (!triangle) {
        setLadder(p, 190.0f + 205.0f * X, 1280.0f + 2900.0f * X, 0.91f + 0.38f * p.Y);
        const float t1 = (0.105f + 0.08f * p.Z) * p.decayFactor;
        const float hold = 0.022f + 0.025f * p.Z;
        return {t1, 0.06f + 0.062f * p.Z, 0.011f, hold, 0.0013f, 1.33f, 0.037f, hold + 1.7f * t1 + 0.012f};
    }
    setLadder(p, 115.0f + 90.0f * X, 520.0f + 1220.0f * X, 0.34f);
    const float t1 = (0.1f + 0.116f * p.Z) * p.decayFactor;
    const float hold = 0.008f + 0.018f * p.Z;
    return {t1,     0.048f + 0.045f * p.Z,    0.013f, hold, 0.0018f + 0.0018f * (1.0f - X), 1.18f,
            0.022f, hold + 1.7f * t1 + 0.012f};
}

Shape setupChime(const Patch& p) {
    const float X = p.X;
    const float Y = p.Y;
    // The fundamental sits 34 semitones above the root, scaled by 0.88 to 1.10 as Y goes from 0 to
    // 1.
    const float F = (0.88f + 0.22f * Y) * noteHz(p.row->rootNote + 34u) * p.pitchFactor;
    const float d = (0.045f + 0.074f * p.Z) * p.decayFactor;
    const float u = static_cast<float>(p.row->variant);
    // The fifth partial lies below the fundamental at 0.61 F and starts at level 0.
    const float hz[5] = {F, F * (1.52f + 0.095f * u), F * (2.74f - 0.055f * u), F * (4.01f + 0.11f * u), 0.61f * F};
    const float levels[5] = {0.57f, 0.38f, 0.29f * (X + 0.43f), 0.18f * (X + 0.43f), 0.0f};
    const float times[5] = {d * 1.0f, d * 0.62f, d * 0.43f, d * 0.27f, d * 0.88f};
    for (int k = 0; k < 5; ++k) {
        setPartial(p, k, hz[k], levels[k], times[k], 0);
    }
    TonalBRegion* t = p.t;
    t->partialCount = 5;
    t->restrikeLevelB = 0.32f + 0.27f * X + 0.11f * Y;
    t->restrikeAtB = static_cast<int32_t>((0.006f + 0.004f * Y + 0.012f * p.Z) * p.kit->rate);
    setNoiseBand(p, 3100.0f + 4900.0f * X, 660.0f + 460.0f * Y);
    return {1.85f * d, 0.021f, 0.006f + 0.007f * X,  0.0f,
            0.00045f,  1.16f,  0.065f + 0.04f * p.Z, 1.7f * 1.85f * d + 0.012f};
}

// Id 10, and any id not listed, gets the chime.
Shape setupPatch(const Patch& p, int32_t id) {
    switch (id) {
        case TonalBBell:
            return setupBell(p);
        case TonalBStereoSaws:
            return setupStereoSaws(p);
        case TonalBOrgan:
            return setupOrgan(p);
        case TonalBChordPad:
        case TonalBWideChord:
            return setupChord(p, id);
        case TonalBBentMallet:
        case TonalBStruckBar:
            return setupBentPartials(p, id);
        case TonalBPulseBass:
        case TonalBTriangleBass:
            return setupBass(p, id);
        default:
            return setupChime(p);
    }
}

void applyShape(const KitState* kit, Voice* voice, const Shape& s) {
    TonalBRegion* t = &voice->tonalB;
    const float rate = kit->rate;
    t->ampDecayB = decayPerSample(s.t1, rate);
    t->modDecayB = decayPerSample(s.t2, rate);
    t->noiseDecayB = decayPerSample(s.t3, rate);
    t->holdSamples = static_cast<int32_t>(s.hold * rate);
    // The + 1 keeps attackLength at least 1, so attackInverse is finite; for example, 0.002 s at
    // 48000 Hz gives 96 + 1 = 97.
    voice->attackLength = static_cast<int32_t>(s.attack * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    t->gainB = s.gain;
    voice->send = s.send;
    voice->length = static_cast<int32_t>(s.length * rate);
}

}  // namespace

int32_t setupTonalB(KitState* kit, Voice* voice, float pitchFactor, float decayFactor, float v) {
    if (!kitIsInitialised(kit) || kit->design < 0 || kit->design >= KitDesignCount) {
        return 0;
    }
    return setupTonalBWithHat(kit, voice, &HatRows[kit->design], pitchFactor, decayFactor, v);
}

int32_t setupTonalBWithHat(KitState* kit, Voice* voice, const HatRow* hatRow, float pitchFactor, float decayFactor,
                           float v) {
    // The checks are repeated because this function can be called directly with any hat row.
    if (!kitIsInitialised(kit) || voice == nullptr || hatRow == nullptr || kit->design < 0 ||
        kit->design >= KitDesignCount) {
        return 0;
    }
    const int32_t pad = voice->pad;
    if ((pad != 9 && pad != 15) || !hasTonalB(voice->faction)) {
        return 0;
    }
    const int32_t design = kit->design;
    // The row is picked by faction group and by design modulo 12.
    const int32_t group = TonalGroupB[voice->faction];
    const TonalRowB& row = TonalRowsB[group][design % 12];
    const HatRow& hat = *hatRow;
    // Nothing has been written to the voice yet, so returning 0 here leaves it untouched for the
    // rest of the chain.
    if (row.variant >= TonalVariantCountB || hat.layerMode >= TonalLayerModeCount) {
        return 0;
    }
    // Group g gives id 2g + 1 on pad 9 and 2g + 2 on pad 15; for example, group 3 on pad 15 is id
    // 8.
    const int32_t id = 2 * group + (pad == 9 ? 1 : 2);
    const float pA = static_cast<float>(pad == 9 ? row.percentA9 : row.percentA15);
    const float pB = static_cast<float>(pad == 9 ? row.percentB9 : row.percentB15);
    const float s = TonalHatScale[hat.layerMode];
    const float* r = KitDesignParams[design].r;
    const float* macros = kit->macros;

    TonalBRegion* t = &voice->tonalB;
    t->tonalBId = id;
    // Velocity counts relative to 0.78, and the snap and metal macros relative to 0.5 and 0.35,
    // before the clamp to 0..1.
    t->toneB =
        clampf(0.27f * (v - 0.78f) + 0.0064f * pA + 0.16f * r[DesignTone] + 0.12f * s + 0.08f * voice->metalAmount +
                   0.25f * (macros[MacroSnap] - 0.5f) + 0.15f * (macros[MacroMetal] - 0.35f),
               0.0f, 1.0f);
    t->brightB =
        clampf(0.54f * s + 0.24f * r[DesignDrift] + 0.22f * static_cast<float>(hat.effectPercent) / 160.0f, 0.0f, 1.0f);
    const float Z = minf(0.0084f * pB + 0.16f * minf(static_cast<float>(hat.strikeDecayPercent) / 150.0f, 1.0f), 1.0f);
    // All three envelopes start at full level; applyShape sets only their decays.
    t->ampEnvB = 1.0f;
    t->modEnvB = 1.0f;
    t->noiseEnvB = 1.0f;

    Patch p;
    p.kit = kit;
    p.voice = voice;
    p.t = t;
    p.row = &row;
    p.pitchFactor = pitchFactor;
    p.decayFactor = decayFactor;
    p.pitchT = tunePitchRatio(macros[MacroTune]);
    // rootT includes the tune macro but not pitchFactor, which only the set-ups that read it
    // apply.
    p.rootT = noteHz(row.rootNote) * p.pitchT;
    p.X = t->toneB;
    p.Y = t->brightB;
    p.Z = Z;
    applyShape(kit, voice, setupPatch(p, id));
    return 1;
}
