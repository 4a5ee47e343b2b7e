// Metal set-up: the shared partial bank, noise filters and envelopes, then
// the values each pad family (cymbal, shaker, closed and open hat) gives
// them. The slice renderer is in metal_render.cpp.
#include "engine/models/metal.h"

#include "engine/data/macro_defaults.h"
#include "engine/data/metal_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/voice.h"

namespace {

// These pad numbers decide which family setup a metal voice gets and which model byte of the
// recipe is read.
constexpr uint32_t ClosedHatPad = 2;
constexpr uint32_t OpenHatPad = 3;
constexpr uint32_t ShakerPad = 11;
constexpr uint32_t CymbalPad = 12;

// The rate at which the rise approaches 1: the share decayPerSample takes
// from 1, not 1 minus its multiplier (which rounds differently).
float riseCoefficientOf(const KitState* kit, float seconds) {
    // The time is floored at ShortestDecaySeconds before decayFraction converts it to a per-sample
    // rate.
    return decayFraction(maxf(seconds, ShortestDecaySeconds), kit->rate);
}

// Six partials from the voice's own noise: per partial a detune draw and a
// start phase, then one more draw for the modulator's start phase.
void setupPartials(const KitState* kit, Voice* voice, float baseHz, const float* ratio, float detune) {
    // Each partial takes two draws from the voice's noise, one for detune and one for start phase,
    // and the LFO takes a thirteenth. Reordering the draws changes the sound for the same noise
    // state.
    MetalRegion& m = voice->metal;
    const float rate = kit->rate;
    // For example, at 48 kHz a 20 kHz partial has hz / rate of 0.417, so its weight is (0.478 -
    // 0.417) / 0.09 ≈ 0.68.
    for (int k = 0; k < MetalPartialCount; ++k) {
        float n = noiseBipolar(noiseNext(&voice->noiseState));
        m.phase[k] = noiseNext(&voice->noiseState);
        // The bipolar draw shifts each partial by up to ±detune of its frequency. A detune of 0.02
        // moves it by up to 2%.
        float hz = baseHz * ratio[k] * (1.0f + detune * n);
        m.phaseStep[k] = bandStep(hz, kit->rate, kit->phasePerHz);
        // Fades a partial out between 0.388 and 0.478 of the rate.
        m.partialWeight[k] = clampf((0.478f - hz / rate) / 0.09f, 0.0f, 1.0f);
    }
    m.lfoPhase = noiseNext(&voice->noiseState);
}

void setupCommon(const KitState* kit, Voice* voice, const MetalRow& row, int32_t model) {
    MetalRegion& m = voice->metal;
    const float rate = kit->rate;
    m.model = model;
    m.variant = row.metalVariant;
    // The restrike jitter grows from 0.31 to 0.84 with the drift macro.
    m.restrikeJitter = 0.31f + 0.53f * kit->macros[MacroDrift];

    // sqrt(rate / 32000) by three Newton steps.
    float q = rate / 32000.0f;
    // (1 + q) / 2 is the first Newton estimate from 1. At 48 kHz, q = 1.5, the estimate is 1.25,
    // and the three steps reach about 1.2247, which is √1.5.
    float s = (1.0f + q) / 2.0f;
    for (int i = 0; i < 3; ++i) {
        s = (s + q / s) / 2.0f;
    }
    // The clamp bounds the gain between the values √q takes near 17 kHz and 208 kHz.
    m.rateGain = clampf(s, 0.73f, 2.55f);
    // The blend is 1 at or below 8000 Hz and 0 at or above 14900 Hz. At 11450 Hz it is 0.5.
    m.rateBlend = clampf((14900.0f - rate) / 6900.0f, 0.0f, 1.0f);

    // All four decay envelopes start full, the rise starts at 0, and the output gate starts open
    // with a 30 ms close once gateStart is reached.
    for (int i = 0; i < 4; ++i) {
        m.env[i] = 1.0f;
    }
    m.rise = 0.0f;
    m.gate = 1.0f;
    m.gateDecay = decayPerSample(0.03f, kit->rate);
}

void setNoiseFilters(const KitState* kit, MetalRegion& m, float highHz, float lowHz) {
    const float rate = kit->rate;
    // Each cutoff is capped at a fixed share of the rate (0.417, 0.175 and 0.18), so high designs
    // at low rates stay in range. The tone pole follows 0.69 of the low cutoff.
    m.noiseCoef = onePoleOf(kit, minf(highHz, 0.417f * rate));
    m.bandCoef = onePoleOf(kit, minf(lowHz, 0.175f * rate));
    m.toneCoef = onePoleOf(kit, minf(0.69f * lowHz, 0.18f * rate));
}

// Callers always pass a count of at least 1, which keeps the inverse finite.
void setAttack(Voice* voice, int32_t samples) {
    voice->attackLength = samples;
    voice->attackInverse = 1.0f / static_cast<float>(samples);
}

// The voice ends 42 ms (and two samples) after its gate starts to close.
int32_t lengthAfterGate(const KitState* kit, int32_t gateStart) {
    // For example, at 48 kHz this adds 2016 + 2 samples to gateStart.
    return static_cast<int32_t>(0.042f * kit->rate) + gateStart + 2;
}

void setupCymbal(const KitState* kit, Voice* voice, const MetalRow& row, float pitch, float decay, float v) {
    MetalRegion& m = voice->metal;
    // metalModelForPad has already checked that the model lies between CymbalModelFirst and
    // CymbalModelLast, so this index stays in the table.
    const CymbalModelRow& c = CymbalModels[row.cymbalModel - CymbalModelFirst];
    const float rate = kit->rate;
    const float metal = voice->metalAmount;
    const float snap = voice->snapAmount;
    const float drift = kit->macros[MacroDrift];
    const int32_t model = m.model;

    // The brightness d comes from velocity, metal amount and the recipe's tone percent. With v =
    // 1, metal 0.5 and metalTone 50, it is 0.11 + 0.175 + 0.28 = 0.565.
    float d = clampf(0.11f * v + 0.35f * metal + static_cast<float>(row.metalTone) * 0.56f * 0.01f, 0.0f, 1.0f);
    // w runs from 0.81 to 1.16 and scales both the partials' base frequency and the high noise
    // cutoff.
    float w = 0.81f + 0.35f * d;
    setupPartials(kit, voice, c.baseHz * w * pitch, c.ratio, 0.009f + 0.015f * drift);

    float lo = (0.79f + 0.44f * d) * c.lowHz;
    setNoiseFilters(kit, m, w * c.highHz, lo);

    float t = (0.9f + 0.15f * v) * static_cast<float>(row.cymbalDecayMs) * 0.001f * decay;
    // The two long-ring models ring at 0.98 of the main time, the wash model at 1.15, and the
    // others at 0.63. The wash model also doubles envelope 2's time through u.
    float ring = (model == CymbalLongRingModel || model == CymbalLongRingModelB)
                     ? 0.98f
                     : (model == CymbalWashModel ? 1.15f : 0.63f);
    float u = model == CymbalWashModel ? 2.1f : 1.0f;
    // Envelope 0 is the main decay, envelope 1 the ring, envelope 2 a short snap-dependent burst
    // and envelope 3 a click of about 7.5 to 12.5 ms.
    m.envDecay[0] = decayPerSample(t, kit->rate);
    m.envDecay[1] = decayPerSample(ring * t, kit->rate);
    m.envDecay[2] = decayPerSample(u * (0.036f + 0.038f * snap), kit->rate);
    m.envDecay[3] = decayPerSample(0.0075f + 0.005f * (1.0f - d), kit->rate);
    m.riseCoef = riseCoefficientOf(kit, (1.19f - 0.32f * v) * c.riseMs * 0.001f);

    setAttack(voice, static_cast<int32_t>(0.0004f * rate) + 1);

    m.noiseLevel = c.noiseLevel * (0.95f + 0.37f * d);
    m.toneLevel = c.toneLevel * (0.85f + 0.3f * metal);
    m.extraLevel = c.extraLevel * (0.49f + 0.85f * snap);
    m.outputGain = 0.9f + 0.15f * d;
    m.shapeA = 0.18f + 0.18f * v;

    // The recipe's spacing percent sets the restrike interval. Spacing 50 gives 0.007 + 0.008 = 15
    // ms, which at 48 kHz is 720 + 1 samples.
    m.restrikeInterval = static_cast<int32_t>(rate * (static_cast<float>(row.spacing) * 0.014f * 0.01f + 0.008f)) + 1;
    m.restrikeNext = m.restrikeInterval;
    // Only the rivet and sizzle models restrike, 104 and 9 times respectively.
    m.restrikesLeft = model == CymbalRivetModel ? 104 : (model == CymbalSizzleModel ? 9 : 0);
    m.restrikeLevel = 0.54f;

    // The gate begins closing at 1.55 times the longer of the main and ring times. With t = 2 s
    // and ring 0.98, that is at 3.1 s.
    m.gateStart = static_cast<int32_t>(rate * maxf(t, ring * t) * 1.55f);
    voice->length = lengthAfterGate(kit, m.gateStart);

    // The LFO runs from 4.1 Hz to 10.5 Hz as d goes from 0 to 1.
    m.lfoStep = bandStep(4.1f + 6.4f * d, kit->rate, kit->phasePerHz);
    voice->send = c.sendLevel;
}

void setupShaker(const KitState* kit, Voice* voice, const MetalRow& row, float pitch, float decay, float v) {
    MetalRegion& m = voice->metal;
    const ShakerModelRow& s = ShakerModels[row.shakerModel - ShakerModelFirst];
    const float rate = kit->rate;
    const float metal = voice->metalAmount;
    const float snap = voice->snapAmount;
    const float drift = kit->macros[MacroDrift];
    const int32_t model = m.model;

    // Unlike the cymbal and hats, the shaker's brightness ignores velocity.
    float d = clampf(0.36f * metal + static_cast<float>(row.metalTone) * 0.64f * 0.01f, 0.0f, 1.0f);
    setupPartials(kit, voice, s.baseHz * (0.79f + 0.37f * d) * pitch, ShakerRatios, 0.014f + 0.016f * drift);
    setNoiseFilters(kit, m, (0.77f + 0.46f * d) * s.highHz, (0.76f + 0.48f * d) * s.lowHz);

    // The grain percent becomes 0..1, and sparse is its complement. Sparser grain lengthens
    // envelopes 2 and 3 and the second strike's delay.
    float grain = static_cast<float>(row.grain) * 0.01f;
    float sparse = 1.0f - grain;
    float t = (0.88f + 0.21f * v) * static_cast<float>(row.shakerDecayMs) * 0.001f * decay;
    m.envDecay[0] = decayPerSample(t, kit->rate);
    m.envDecay[1] = decayPerSample(0.79f * t, kit->rate);
    m.envDecay[2] = decayPerSample(0.01f + 0.01f * sparse, kit->rate);
    m.envDecay[3] = decayPerSample(0.0036f + 0.0068f * sparse, kit->rate);
    m.riseCoef = riseCoefficientOf(kit, (1.46f - 0.71f * v) * s.riseMs * 0.001f);

    setAttack(voice, static_cast<int32_t>(0.0004f * rate) + 1);

    m.noiseLevel = (1.0f + 0.36f * d) * s.noiseLevel;
    m.toneLevel = (0.81f + 0.44f * metal) * s.toneLevel;
    m.extraLevel = 0.22f + 0.32f * snap;
    m.outputGain = 1.4f;
    m.restrikeLevel = 0.5f + 0.42f * grain;
    m.shapeA = 0.26f + 0.46f * grain;

    m.gateStart = static_cast<int32_t>(rate * t * 1.55f);
    // The shaker has a fixed budget of 700 restrikes, and their spacing is set below.
    m.restrikesLeft = 700;
    voice->length = lengthAfterGate(kit, m.gateStart);

    // The model's grain time shrinks as grain, velocity and snap rise. At grain 1, v 1 and snap 1,
    // the divisor is 1.56 × 1.3 = 2.028.
    float spacing = rate * s.grainMs * 0.001f / ((0.64f + 0.92f * grain) * (0.73f + 0.42f * v + 0.15f * snap));
    m.restrikeInterval = static_cast<int32_t>(spacing) + 1;
    m.restrikeNext = m.restrikeInterval;

    m.lfoStep = bandStep((0.88f + 0.16f * pitch) * (75.0f + 123.0f * grain), kit->rate, kit->phasePerHz);

    // A shaker model gets either a second strike, placed 24 to 39% into its main decay, or, for
    // the crush model, a noise sample-and-hold. It cannot get both.
    if (shakerHasSecondStrike(model)) {
        m.secondStrike = static_cast<int32_t>((0.24f + 0.15f * sparse) * t * rate);
        m.shapeB = 0.36f + 0.27f * snap;
    } else if (model == ShakerCrushModel) {
        // For example, at 48 kHz with d = 0 the hold period is 48000 / 7700 ≈ 6.2, which becomes 6
        // + 1 = 7 samples.
        m.holdPeriod = static_cast<int32_t>(rate / (7700.0f + 6900.0f * d)) + 1;
    }
    voice->send = s.sendLevel;
}

// The tangent of pi * hz / rate through the sine table, the cosine kept
// away from 0.
float prewarpedGain(const KitState* kit, float hz) {
    // Half the phase step is the angle π · hz / rate, and sine over cosine gives its tangent. The
    // 0.15 floor bounds the quotient if the angle nears a quarter turn.
    uint32_t half = bandStep(hz, kit->rate, kit->phasePerHz) / 2u;
    return sineLookup(kit->sineSegments, half) / maxf(sineLookup(kit->sineSegments, half + QuarterTurn), 0.15f);
}

void setupHatFilters(const KitState* kit, MetalRegion& m, const HatFilterRow& f, float scale) {
    const float rate = kit->rate;
    float g1 = prewarpedGain(kit, minf(scale * f.band1Hz, 0.365f * rate));
    float g2 = prewarpedGain(kit, minf(scale * f.band2Hz, 0.365f * rate));
    m.svf1G = g1;
    // g is the prewarped tangent and K is 1/Q. H = 1 / (1 + g(g + K)) is the normalising factor a
    // state-variable filter step uses.
    m.svf1K = 1.0f / f.band1Q;
    m.svf1H = 1.0f / (g1 * (m.svf1K + g1) + 1.0f);
    m.svf2G = g2;
    m.svf2K = 1.0f / f.band2Q;
    m.svf2H = 1.0f / (g2 * (m.svf2K + g2) + 1.0f);
}

// Applies the recipe's variant and then the hat model's own re-strike habits.
void colourHat(const KitState* kit, MetalRegion& m, int32_t hatModel, bool open, float mainTime, float d) {
    const float rate = kit->rate;
    // The variant acts on levels setupHat has just written, so its factors multiply those values
    // rather than replacing the table's.
    switch (m.variant) {
        case MetalBrightVariant:
            m.toneLevel *= 1.14f;
            m.extraLevel *= 1.29f;
            break;
        case MetalNoisyVariant:
            m.extraLevel *= 0.56f;
            m.noiseLevel *= 1.13f;
            m.shapeA *= 0.59f;
            break;
        case MetalRestrikeVariant:
            // The restrike variant gives one extra strike, at twice the usual interval.
            m.restrikesLeft = 1;
            m.restrikeNext = 2 * m.restrikeInterval;
            break;
        case MetalRattleVariant:
            m.restrikeLevel = 0.32f;
            m.restrikesLeft = 4;
            m.extraLevel *= 0.48f;
            break;
        case MetalEarlyGateVariant:
            // An earlier, faster gate; the length stays.
            m.gateStart = static_cast<int32_t>((open ? 0.49f : 0.79f) * mainTime * rate);
            m.gateDecay = decayPerSample(open ? 0.032f : 0.007f, kit->rate);
            break;
        case MetalTripleVariant:
            m.restrikeNext = m.restrikeInterval;
            m.restrikesLeft = 3;
            m.restrikeLevel = 0.71f;
            break;
        case MetalDarkVariant:
            m.extraLevel *= 0.53f;
            m.shapeA *= 0.71f;
            break;
        default:
            break;
    }
    // The hat model's habits run after the variant. The loose model adds to whatever restrike
    // count the variant left, while the rattle model replaces it.
    if (hatModel == HatLooseModel) {
        m.restrikesLeft += open ? 11 : 2;
        m.restrikeLevel = 0.41f;
    } else if (hatModel == HatCrushModel) {
        m.holdPeriod = static_cast<int32_t>(rate / (5800.0f + 7800.0f * d)) + 1;
    } else if (hatModel == HatRattleModel) {
        m.restrikesLeft = open ? 23 : 4;
        m.shapeC += 0.24f;
        m.restrikeInterval = static_cast<int32_t>((open ? 0.014f : 0.0046f) * rate) + 1;
    }
}

void setupHat(const KitState* kit, Voice* voice, const MetalRow& row, float pitch, float decay, float v, bool open) {
    MetalRegion& m = voice->metal;
    const int32_t hatModel = m.model;
    const HatModelRow& h = HatModels[hatModel - HatModelFirst];
    const HatFilterRow& f = HatFilters[hatModel - HatModelFirst];
    const float rate = kit->rate;
    const float metal = voice->metalAmount;
    const float snap = voice->snapAmount;
    const float drift = kit->macros[MacroDrift];
    const float tone = static_cast<float>(row.metalTone) * 0.01f;

    // Hats never go fully dark.
    float d =
        clampf(0.17f * (v - 0.65f) + 0.32f * metal + static_cast<float>(row.metalTone) * 0.72f * 0.01f, 0.03f, 1.0f);
    float hi = h.highHz * (0.8f + 0.34f * d);
    // The open hat's low band sits at 0.88 of the table value and the closed hat's at 1.08, and
    // both scale with pitch by between 0.74 and 1.0.
    float lo = (open ? 0.88f : 1.08f) * h.lowHz * (0.72f + 0.53f * d) * (0.74f + 0.26f * pitch);
    setNoiseFilters(kit, m, hi, lo);
    setupPartials(kit, voice, (0.83f + 0.34f * d) * h.baseHz * pitch, h.ratio, 0.006f + 0.011f * drift);

    // The recipe's spacing percent acts as openness w, and closedness is its complement. Both
    // shape timing, rise and the shapes.
    float w = static_cast<float>(row.spacing) * 0.01f;
    float closedness = 1.0f - w;
    // The open hat times from openDecayMs. The closed hat times from closedDecay × 1.065 ms plus a
    // 9 ms floor, both then scaled by velocity and decayFactor.
    float t =
        open ? (0.93f + 0.11f * v) * (0.81f + 0.13f * closedness) * static_cast<float>(row.openDecayMs) * 0.001f * decay
             : (0.93f + 0.11f * v) * (static_cast<float>(row.closedDecay) * 0.001f * 1.065f + 0.009f) * decay;
    float riseTime = open ? 0.012f + 0.014f * closedness : 0.0019f + 0.0023f * closedness;
    // The rattle variant and the wobble model slow the rise by 2.25 times.
    if (m.variant == MetalRattleVariant || hatModel == HatWobbleModel) {
        riseTime *= 2.25f;
    }
    m.riseCoef = riseCoefficientOf(kit, riseTime);
    m.envDecay[0] = decayPerSample(t, kit->rate);
    m.envDecay[1] = decayPerSample((open ? 0.71f : 0.6f) * t, kit->rate);
    m.envDecay[2] = decayPerSample((open ? 1.4f : 1.0f) * (0.0075f + 0.01f * snap), kit->rate);
    m.envDecay[3] = decayPerSample(0.0043f + 0.005f * closedness, kit->rate);

    m.noiseLevel = (0.83f + 0.33f * d) * (open ? 1.62f : 1.28f) * h.noiseLevel;
    m.toneLevel = (0.81f + 0.46f * metal) * (open ? 0.69f : 0.76f) * h.toneLevel;
    m.extraLevel = (open ? 0.6f : 0.92f) * (0.45f + 0.76f * snap) * h.extraLevel;
    m.shapeA = 0.14f + 0.3f * snap;
    m.shapeB = 0.35f + 0.39f * w;
    m.shapeC = 0.08f + 0.22f * closedness;
    m.restrikeLevel = 0.55f;
    m.restrikesLeft = 0;
    m.outputGain = 1.22f + 0.13f * d;

    // One scale from pitch, velocity and brightness moves both band-passes together, each capped
    // at 0.365 of the rate inside.
    setupHatFilters(kit, m, f, (0.91f + 0.09f * pitch) * (0.94f + 0.08f * v) * (0.9f + 0.18f * d));

    m.hatCoef = onePoleOf(kit, minf((1200.0f + 0.52f * h.highHz) * (0.87f + 0.24f * d), 0.385f * rate));
    m.hatEnv = 1.0f;
    m.hatEnvDecay = decayPerSample((open ? 0.081f : 0.036f) * (0.85f + 0.28f * snap), kit->rate);

    m.restrikeInterval = static_cast<int32_t>((0.0021f + 0.0041f * closedness) * rate) + 1;
    m.restrikeNext = m.restrikeInterval;
    m.gateStart = static_cast<int32_t>(rate * t * 1.55f);
    voice->length = lengthAfterGate(kit, m.gateStart);

    // The wobble model's LFO is slow, at 13 to 30 Hz. The others run at 45 Hz for the open hat and
    // 91 Hz for the closed hat, plus up to 75 Hz with openness.
    float lfoHz = hatModel == HatWobbleModel ? 13.0f + 17.0f * w : (open ? 45.0f : 91.0f) + 75.0f * w;
    m.lfoStep = bandStep(lfoHz, rate, kit->phasePerHz);

    m.hatDry = f.dryMix;
    m.hatNoise = (0.76f + 0.37f * v) * f.noiseMix;
    m.hatTilt = f.bandTilt;

    if (open) {
        m.delayMix = OpenHatDelayMix[hatModel - HatModelFirst];
        float a = rate / (0.88f + 0.12f * pitch);
        // Each tap is a delay in samples rounded to nearest, and lower pitch lengthens all three.
        // At 48 kHz with pitch 1 and tone 0, the first tap is 12 samples.
        m.delayTap[0] = static_cast<int32_t>((0.00025f + 0.00015f * tone) * a + 0.5f);
        m.delayTap[1] = static_cast<int32_t>((0.00053f + 0.00019f * w) * a + 0.5f);
        m.delayTap[2] = static_cast<int32_t>((0.001f + 0.00017f * (1.0f - tone)) * a + 0.5f);
    }

    // Softer hits get a longer attack, up to 0.55 ms more at velocity 0, on top of a base of 0.91
    // ms for the open hat or 0.57 ms for the closed hat.
    setAttack(voice, static_cast<int32_t>(rate * ((1.0f - v) * 0.00055f + (open ? 0.00091f : 0.00057f))) + 1);

    // colourHat must run last, since it scales and overrides the values above. The early-gate
    // variant reads t to move gateStart while leaving the length.
    colourHat(kit, m, hatModel, open, t, d);
    voice->send = (open ? 0.26f : 0.075f) * (0.7f + 0.3f * d);
}

}  // namespace

int32_t metalModelForPad(const MetalRow* row, uint32_t pad) {
    // A zero hat model byte marks an empty recipe, and that declines every pad, including the
    // shaker and cymbal.
    if (row->hatModel == 0) {
        return 0;
    }
    // A pad that is no metal pad leaves model, first and last at 0, so the range test below
    // returns 0.
    int32_t model = 0;
    int32_t first = 0;
    int32_t last = 0;
    if (pad == ClosedHatPad || pad == OpenHatPad) {
        model = row->hatModel;
        first = HatModelFirst;
        last = HatModelLast;
    } else if (pad == ShakerPad) {
        model = row->shakerModel;
        first = ShakerModelFirst;
        last = ShakerModelLast;
    } else if (pad == CymbalPad) {
        model = row->cymbalModel;
        first = CymbalModelFirst;
        last = CymbalModelLast;
    }
    // A byte outside its table would index past it: the pad is declined.
    return model >= first && model <= last ? model : 0;
}

int32_t setupMetal(KitState* kit, Voice* voice, float pitchFactor, float decayFactor, float v) {
    const uint32_t pad = static_cast<uint32_t>(voice->pad);
    const MetalRow& row = MetalRows[kit->design];
    const int32_t model = metalModelForPad(&row, pad);
    if (model == 0) {
        return 0;
    }
    // setupCommon has to run before the family setups because it writes m.model and m.variant,
    // which they read. A declined pad returns above before anything in the voice is written.
    setupCommon(kit, voice, row, model);
    if (pad == CymbalPad) {
        setupCymbal(kit, voice, row, pitchFactor, decayFactor, v);
    } else if (pad == ShakerPad) {
        setupShaker(kit, voice, row, pitchFactor, decayFactor, v);
    } else {
        // Only pads 2 and 3 reach this branch, and the open flag separates them.
        setupHat(kit, voice, row, pitchFactor, decayFactor, v, pad == OpenHatPad);
    }
    return 1;
}
