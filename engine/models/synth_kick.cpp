/*
 * Builds and plays the synthesized kick. setupSynthKick checks the design's row, chokes the pad
 * and starts a pad-0 voice. It then fills that voice's SynthKickRegion through the set-up helpers,
 * which all share one KickShape derived from the row and the macros. renderSynthKick reads and
 * advances that region once per sample. A swept sine phase feeds a biased saturator and sine
 * lookups at harmonic multiples. mixByModel blends these under the body and tone envelopes, then a
 * three-envelope click and a band of filtered noise are added.
 */
#include "engine/models/synth_kick.h"

#include "engine/data/synth_kick_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"
#include "engine/voice.h"

namespace {

// The body mixes, by the row's modelA: how much of the pure sine, the
// biased saturator and the harmonics each model blends; the saturated and
// shaped models have a structure of their own.
enum KickMix : int32_t {
    RoundMix = 0,
    DrivenMix = 1,
    SaturatedHarmonicsMix = 2,
    BrightHarmonicsMix = 3,
    ShapedMix = 4,
    WarmMix = 5,
    PunchyMix = 6,
    CleanMix = 7,
};

// The driven and shaped mixes bias the saturator harder, for a lopsided,
// thicker body.
bool hasFullBias(int32_t model) {
    // setupDriveAndHarmonics scales the bias by 1 for these two models and by 0.31 for every
    // other.
    return model == DrivenMix || model == ShapedMix;
}

// Values of row.envelopeVariant. applyEnvelopeVariant acts on ShortHold through BodyHeavy;
// PlainHold keeps what setupBodyEnvelopes wrote.
enum EnvelopeVariant : int32_t {
    PlainHold = 0,
    ShortHold = 1,
    LongHoldSoftTail = 2,
    HoldThenDrop = 3,
    TwoStageBody = 4,
    BodyHeavy = 5,
};

// A zero decayMs marks a design with no kick recipe. The two model checks guard the
// SynthKickModelA and SynthKickModelB lookups in setupSynthKick.
bool isPlayableRow(const SynthKickRow& row) {
    return row.decayMs != 0 && row.modelA < SynthKickModelCount && row.modelB < SynthKickModelCount &&
           row.envelopeVariant <= SynthKickEnvelopeVariantLast;
}

// Row percentages scaled by 0.01, with h also shifted by the snap macro and clamped to 0..1.
// Filled once in setupSynthKick and read by every set-up helper.
struct KickShape {
    float sw;  // sweep depth
    float h;   // click hardness
    float G;   // colour
    float Q;   // body
    float T;   // body decay, s
};

// Gain rises faster than velocity: v = 1 gives 0.965, and v = 0.5 gives 0.965 · 0.5 · 0.71 ≈
// 0.343. The send is zero for the kick.
Voice* startKickVoice(KitState* kit, float v) {
    Voice* voice = kitStartVoice(kit, 0);
    voice->voiceKind = KickKind;
    voice->send = 0.0f;
    const float gain = 0.965f * v * (0.42f + 0.58f * v);
    voice->gainL = gain;
    voice->gainR = gain;
    return voice;
}

// sweep[0] and sweep[1] are offsets added to phaseStep each sample. sweep[0] is a fixed depth in
// Hz scaled by velocity, sweep amount and tune; for v = 1, sw = 0 and unity tune it is 27 Hz worth
// of phase. sweep[1] is a share of the tuned frequency f, 1.9% of f at sw = 0.
void setupPitch(const KitState* kit, SynthKickRegion* kick, const SynthKickRow& row, const SynthKickModelARow& a,
                const KickShape& k, float v) {
    const float rate = kit->rate;
    const float tune = kit->macros[MacroTune];
    const float g = tunePitchRatio(tune);
    const float f = g * static_cast<float>(row.baseHz);
    kick->phaseStep = bandStep(f, rate, kit->phasePerHz);
    const float perHz = kit->phasePerHz;
    kick->sweep[0] = perHz * (0.78f + 0.22f * v) * (27.0f + 88.0f * k.sw) * g;
    kick->sweep[1] = (0.019f + 0.065f * k.sw) * perHz * f;
    kick->sweepDecay[0] = decayPerSample((0.86f + 0.25f * k.sw) * a.sweep1Ms * 0.001f, rate);
    kick->sweepDecay[1] = decayPerSample(a.sweep2Ms * 0.001f, rate);
}

// holdLength is holdMs scaled by body: with Q = 0.5, holdMs = 10 and rate 48000 it is 0.945 · 48 ·
// 10 ≈ 453 samples.
void setupBodyEnvelopes(const KitState* kit, SynthKickRegion* kick, const SynthKickModelARow& a, const KickShape& k) {
    const float rate = kit->rate;
    const float Q = k.Q;
    const float T = k.T;
    kick->bodyEnv = 1.0f;
    kick->toneEnv = 1.0f;
    kick->harmonicEnv = 1.0f;
    kick->bodyDecay = decayPerSample(T, rate);
    kick->toneDecay = decayPerSample((0.72f + 0.46f * Q) * a.toneMs * 0.001f, rate);
    kick->harmonicDecay = decayPerSample(0.028f + 0.031f * Q + 0.018f * k.h, rate);
    kick->bodyMix = 0.6f + 0.26f * Q;
    kick->switchPosition = -1;
    kick->holdLength = static_cast<int32_t>((0.61f + 0.67f * Q) * rate * 0.001f * a.holdMs);
}

// Must run after setupBodyEnvelopes, since it overwrites or extends that function's hold, mix and
// decay values. Each switchPosition here is measured from the holdLength as already adjusted.
void applyEnvelopeVariant(const KitState* kit, SynthKickRegion* kick, int32_t variant, const KickShape& k) {
    const float rate = kit->rate;
    const float Q = k.Q;
    const float T = k.T;
    switch (variant) {
        case ShortHold:
            // A fixed 4 ms hold replaces the model's hold, and the lower bodyMix shifts weight
            // toward the tone envelope.
            kick->holdLength = static_cast<int32_t>(0.004f * rate);
            kick->bodyMix = 0.4f + 0.14f * Q;
            kick->toneDecay = decayPerSample(0.02f + 0.009f * Q, rate);
            break;
        case LongHoldSoftTail:
            // With T = 0.5 s at 48 kHz this adds 48000 · 0.017 = 816 samples of hold. The body
            // then switches to a 0.65 · T decay 0.165 s (7920 samples) after the hold ends.
            kick->holdLength += static_cast<int32_t>(rate * (0.004f + 0.026f * T));
            kick->switchPosition = kick->holdLength + static_cast<int32_t>(0.33f * T * rate);
            kick->altBodyDecay = decayPerSample(0.65f * T, rate);
            break;
        case HoldThenDrop:
            kick->switchPosition = kick->holdLength + static_cast<int32_t>(0.37f * T * rate);
            kick->altBodyDecay = decayPerSample(0.04f + 0.06f * T, rate);
            break;
        case TwoStageBody:
            // The body starts on a 0.55 · T decay and changes to 1.28 · T once 0.16 · T has passed
            // after the hold.
            kick->bodyMix = 0.86f;
            kick->switchPosition = kick->holdLength + static_cast<int32_t>(0.16f * T * rate);
            kick->bodyDecay = decayPerSample(0.55f * T, rate);
            kick->altBodyDecay = decayPerSample(1.28f * T, rate);
            break;
        case BodyHeavy:
            kick->bodyMix = 0.93f;
            kick->holdLength += static_cast<int32_t>(0.006f * rate);
            kick->toneDecay = decayPerSample(0.065f, rate);
            break;
        // PlainHold and any other value keep the values set by setupBodyEnvelopes.
        default:
            break;
    }
}

void setupDriveAndHarmonics(const KitState* kit, SynthKickRegion* kick, const SynthKickModelARow& a,
                            const KickShape& k) {
    const float G = k.G;
    const float Q = k.Q;
    // makeup undoes the saturator's gain at full input, so a unit sine comes back near unit level.
    // biasOut is the saturator's output at zero input; renderSynthKick subtracts it to centre w.
    kick->kickDrive = a.driveBase * (0.73f + 0.57f * G + 0.39f * kit->macros[MacroDrive]);
    kick->makeup = 1.0f / saturate(kick->kickDrive);
    // Reads kick->model, which setupSynthKick sets before any helper runs.
    kick->bias = (hasFullBias(kick->model) ? 1.0f : 0.31f) * (0.022f + 0.089f * G);
    kick->biasOut = saturate(kick->bias * kick->kickDrive);
    kick->harmonicLevel[0] = (0.72f + 0.49f * Q) * a.h2Level;
    kick->harmonicLevel[1] = (0.73f + 0.45f * G) * a.h3Level;
    kick->harmonicLevel[2] = (1.1f + 0.45f * G) * a.h5Level;
    // The 7th-harmonic level depends only on colour and click hardness, not on the model row.
    kick->harmonicLevel[3] = (0.046f + 0.06f * G) * (0.84f + 0.32f * k.h);
}

void setupClick(const KitState* kit, SynthKickRegion* kick, const SynthKickModelBRow& b, const KickShape& k, float v,
                float n) {
    const float rate = kit->rate;
    const float invRate = kit->invRate;
    const float h = k.h;
    const float m = 0.73f + 0.76f * kit->macros[MacroMetal];
    kick->shapeCoef = onePoleCoefficient((930.0f + 1280.0f * (1.0f - k.G)) * m, invRate);

    // Drift at or below 0.35 leaves j at 1. At drift 1, j ranges over 1 ± 0.085 according to the
    // per-hit draw n.
    const float j = 1.0f + 0.085f * n * maxf((kit->macros[MacroDrift] - 0.35f) / 0.65f, 0.0f);
    kick->clickLevel = (0.69f + 0.31f * v) * (0.25f + 0.67f * h) * b.clickLevel * j;
    kick->clickNoiseLevel = (0.64f + 0.36f * v) * (0.22f + 0.77f * h) * b.noiseLevel * j;

    kick->clickEnv[0] = 1.0f;
    kick->clickEnv[1] = 1.0f;
    kick->clickEnv[2] = 1.0f;
    // Harder clicks are shorter: h = 0 gives 1.16 · clickMs and h = 1 gives 0.85 · clickMs.
    const float tc = (1.16f - 0.31f * h) * b.clickMs * 0.001f;
    kick->clickDecay[0] = decayPerSample(0.37f * tc, rate);
    kick->clickDecay[1] = decayPerSample(1.02f * tc, rate);
    kick->clickDecay[2] = decayPerSample(2.76f * tc, rate);
    kick->clickCoef[0] = onePoleCoefficient((0.79f + 0.3f * h) * m * b.clickHighHz, invRate);
    kick->clickCoef[1] = onePoleCoefficient((0.86f + 0.23f * h) * b.clickLowHz, invRate);
}

}  // namespace

// Every check comes before the choke, the voice start and the noise draws. A rejected hit
// therefore leaves the voices and kit->noiseState as they were.
void setupSynthKick(KitState* kit, float velocity) {
    if (!kitIsInitialised(kit) || kit->design < 0 || kit->design >= KitDesignCount) {
        return;
    }
    const int32_t design = kit->design;
    const SynthKickRow& row = SynthKickRows[design];
    if (!isPlayableRow(row)) {
        return;
    }
    const SynthKickModelARow& a = SynthKickModelA[row.modelA];
    const SynthKickModelBRow& b = SynthKickModelB[row.modelB];
    const float rate = kit->rate;
    // The helpers receive only this clamped velocity.
    const float v = clampf(velocity, 0.0f, 1.0f);

    kitChokeSynthKickPad(kit);
    Voice* voice = startKickVoice(kit, v);
    SynthKickRegion* kick = &voice->synthKick;
    kick->model = row.modelA;

    // Drift varies the click from the second of four draws.
    noiseNext(&kit->noiseState);
    // Each played kick advances the kit noise by exactly four steps, whichever draw is used.
    const float n = noiseBipolar(noiseNext(&kit->noiseState));
    noiseNext(&kit->noiseState);
    noiseNext(&kit->noiseState);
    // The same click noise on every hit of a design.
    kick->clickNoise = (static_cast<uint32_t>(design + 1) * 0x9E3779B9u) ^ 2769414579u;

    const float decay = kit->macros[MacroDecay];
    KickShape k;
    k.sw = static_cast<float>(row.sweepPercent) * 0.01f;
    // For example, clickPercent 50 and snap 0.5 give 0.3 + 0.305 − 0.11 = 0.495.
    k.h = clampf(static_cast<float>(row.clickPercent) * 0.01f * 0.6f + 0.61f * kit->macros[MacroSnap] - 0.11f, 0.0f,
                 1.0f);
    k.G = static_cast<float>(row.colourPercent) * 0.01f;
    k.Q = static_cast<float>(row.bodyPercent) * 0.01f;
    // The decay macro scales the row's time by 0.42 at 0, by 1.0 at 0.5 (0.42 + 0.46 + 0.12) and
    // by 1.82 at 1.
    k.T = static_cast<float>(row.decayMs) * 0.001f * (0.42f + 0.92f * decay + 0.48f * (decay * decay));

    setupPitch(kit, kick, row, a, k, v);
    setupBodyEnvelopes(kit, kick, a, k);
    // The variant must come after the body envelopes and before the final length, which reads
    // holdLength.
    applyEnvelopeVariant(kit, kick, row.envelopeVariant, k);
    setupDriveAndHarmonics(kit, kick, a, k);
    setupClick(kit, kick, b, k, v, n);

    // The attack lasts 0.31 ms at h = 1 up to 0.74 ms at h = 0, plus one sample: at 48 kHz that is
    // 15 to 36 samples. The +1 keeps rampStep finite.
    voice->attackLength = static_cast<int32_t>(((1.0f - k.h) * 0.00043f + 0.00031f) * rate) + 1;
    kick->rampStep = 1.0f / static_cast<float>(voice->attackLength);
    voice->attackInverse = kick->rampStep;
    // Covers 2.28 body decay times plus the variant-adjusted hold, with two spare samples.
    voice->length = static_cast<int32_t>(rate * k.T * 2.28f) + kick->holdLength + 2;
    // The kick's own ring-out in place of the bus tail.
    kitRaiseTail(kit, voice->length, static_cast<uint32_t>(static_cast<int32_t>(0.32f * rate)));
}

namespace {

// ShapedMix also advances shapeLowpass, so this must run once per rendered sample.
float mixByModel(SynthKickRegion* kick, float s, float w, float h23, float h57, float e) {
    const float hEnv = kick->harmonicEnv;
    switch (kick->model) {
        case DrivenMix:
            return e * (1.06f * h57 + (0.34f * s + 0.66f * w + 0.79f * h23));
        case SaturatedHarmonicsMix:
            return e * (h57 + 0.68f * (s + 0.69f * h23) +
                        kick->makeup * 0.32f * saturate(kick->kickDrive * (s + 0.58f * h23)));
        case BrightHarmonicsMix:
            return e * (h57 + (0.44f * s + 0.56f * w + (0.57f + 0.48f * hEnv) * h23));
        case ShapedMix: {
            const float t = h57 + 0.85f * h23 + w;
            kick->shapeLowpass += kick->shapeCoef * (t - kick->shapeLowpass);
            return e * (0.2f * t + (0.24f * s + 0.56f * kick->shapeLowpass));
        }
        case WarmMix:
            return e * (h57 + (0.82f * s + 0.18f * w + (0.63f + 0.53f * kick->toneEnv) * h23));
        case PunchyMix:
            return e * ((0.93f + 0.3f * hEnv) * h57 + (0.74f * s + 0.26f * w + (0.56f + 0.68f * hEnv) * h23));
        case CleanMix:
            return e * (h57 + (0.85f * s + 0.15f * w + 0.76f * h23));
        default:  // RoundMix, and any other
            return e * (h57 + (0.73f * s + 0.27f * w + 0.91f * h23));
    }
}

}  // namespace

// Output is built from the state left by the previous sample, and only then are phase, sweeps,
// envelopes and position advanced. The first sample therefore uses the set-up values unchanged.
float renderSynthKick(const KitState* kit, Voice* voice) {
    SynthKickRegion* kick = &voice->synthKick;
    const SineSegment* sine = kit->sineSegments;
    const int32_t p = voice->position;
    const uint32_t phase = kick->phase;

    const float s = sineLookup(sine, phase);
    const float u = saturate(kick->kickDrive * (s + kick->bias));
    const float w = kick->makeup * (u - kick->biasOut);
    // Integer multiples of the phase reuse the one sine table; the unsigned products wrap modulo
    // 2^32.
    const float s2 = sineLookup(sine, 2u * phase);
    const float s3 = sineLookup(sine, 3u * phase);
    const float s5 = sineLookup(sine, 5u * phase);
    const float s7 = sineLookup(sine, 7u * phase);

    // With bodyMix 0.6 the envelope is 0.6 · bodyEnv + 0.4 · toneEnv.
    const float e = kick->bodyEnv * kick->bodyMix + (1.0f - kick->bodyMix) * kick->toneEnv;
    // As the harmonic envelope falls, the 2nd harmonic drops to 0.44 of its level while the 3rd
    // stays fixed.
    const float h23 = (0.44f + 0.56f * kick->harmonicEnv) * s2 * kick->harmonicLevel[0] + s3 * kick->harmonicLevel[1];
    const float h57 = (0.61f + 0.69f * kick->harmonicEnv) * (s5 * kick->harmonicLevel[2] + s7 * kick->harmonicLevel[3]);
    const float x = mixByModel(kick, s, w, h23, h57, e);

    // The click noise advances one step per sample from its per-design seed, so every hit of a
    // design repeats the same noise.
    const float k = noiseBipolar(noiseNext(&kick->clickNoise));
    kick->clickLowpass[0] += kick->clickCoef[0] * (k - kick->clickLowpass[0]);
    kick->clickLowpass[1] += kick->clickCoef[1] * (k - kick->clickLowpass[1]);

    // The ramp runs from 0 at p = 0 to (attackLength − 1) / attackLength, then holds at 1.
    const float a = p < voice->attackLength ? static_cast<float>(p) * kick->rampStep : 1.0f;

    // The sweep offsets are positive and far below 2^31.
    kick->phase =
        phase + kick->phaseStep + static_cast<uint32_t>(static_cast<int32_t>(kick->sweep[0] + kick->sweep[1]));
    for (int i = 0; i < 2; ++i) {
        kick->sweep[i] *= kick->sweepDecay[i];
        // A sweep below 0.01 is cut to zero, which ends it instead of letting it shrink without
        // end.
        if (kick->sweep[i] < 0.01f) {
            kick->sweep[i] = 0.0f;
        }
    }

    // Both this test and the hold test use the position before the increment, so the switch takes
    // effect on this sample's decay.
    if (p == kick->switchPosition) {
        kick->bodyDecay = kick->altBodyDecay;
    }
    if (p >= kick->holdLength) {
        kick->bodyEnv *= kick->bodyDecay;
    }
    // The click reads this sample's envelopes, captured before the decay below.
    const float c0 = kick->clickEnv[0];
    const float c1 = kick->clickEnv[1];
    const float c2 = kick->clickEnv[2];
    kick->toneEnv = decayThenFlush(kick->toneEnv, kick->toneDecay, EnvelopeFloor16);
    kick->harmonicEnv = decayThenFlush(kick->harmonicEnv, kick->harmonicDecay, EnvelopeFloor16);
    for (int i = 0; i < 3; ++i) {
        kick->clickEnv[i] = decayThenFlush(kick->clickEnv[i], kick->clickDecay[i], EnvelopeFloor16);
    }
    voice->envelopeLevel[0] = kick->bodyEnv;
    voice->envelopeLevel[1] = kick->toneEnv;

    // chokeGain falls geometrically once a choke lowers chokeMultiplier, for example through
    // chokeSameId.
    voice->chokeGain *= voice->chokeMultiplier;
    voice->position = p + 1;

    // c0 decays fastest, so c1 − c0 is a rising-then-falling pulse; the later c2 − c1 difference
    // is subtracted at 0.374.
    const float click = ((c1 - c0) - 0.374f * (c2 - c1)) * kick->clickLevel;
    // The noise band fades with the slowest click envelope.
    const float band = kick->clickNoiseLevel * (kick->clickLowpass[0] - kick->clickLowpass[1]) * c2;
    return 0.96f * a * voice->chokeGain * (x + click + band);
}
