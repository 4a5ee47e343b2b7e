// Hi-hat set-up and renderer.
#include "engine/models/hi_hat.h"

#include "engine/data/hat_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/voice.h"

namespace {

// A voice on this pad plays as the open hat; the open flag changes decays, levels, filter corners,
// attack, length, send and the tempo modulator's rate.
constexpr uint32_t OpenHatPad = 3;
// Voices of this faction get a tempo-synced modulator at set-up and a swept two-stage phaser in
// the renderer.
constexpr int32_t PhaserFaction = 12;
// Partial ratios of the six metallic oscillators.
constexpr float MetalRatios[HatOscillatorCount] = {1.0f, 1.384f, 2.068f, 3.247f, 5.137f, 7.733f};

// Pattern and layer bytes select table rows; a byte past the tables counts
// as the last row.
uint32_t patternOf(const HatRow* hat) {
    return hat->strikePattern < HatPatternCount ? hat->strikePattern : HatPatternCount - 1;
}

uint32_t layerModeOf(const HatRow* hat) {
    return hat->layerMode < HatLayerModeCount ? hat->layerMode : HatLayerModeCount - 1;
}

// sqrt(rate / 32000) by three Newton steps from 1, kept in 0.92..2.45: the
// noise level stays alike across rates.
float noiseGainOf(float rate) {
    const float q = rate / 32000.0f;
    float x = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Newton steps toward the root of q; at 48000 Hz q = 1.5 and x goes 1.25, 1.225, 1.22474,
        // close to sqrt(1.5).
        x = (x + q / x) / 2.0f;
    }
    return clampf(x, 0.92f, 2.45f);
}

// Per-hit values computed once in setupHiHat and read by every set-up helper.
struct HatShape {
    float m;  // metal amount
    float b;  // brightness
    float p;  // pitch
    float T;  // main decay, s
    bool open;
};

void setupFilters(const KitState* kit, HiHatRegion& h, const HatFactionRow& H, const HatShape& s, uint32_t layer) {
    const float rate = kit->rate;
    // F2 is the noise band corner in Hz; it is capped at 0.228 of the rate for the band filter,
    // and the metal filter uses a lower share of it (0.72 open, 0.86 closed) capped at 0.205 of
    // the rate.
    const float F2 = (0.86f + 0.14f * HatMetalScale[layer]) * s.p * H.band * (0.79f + 0.41f * s.b);
    h.lowCoef = onePoleOf(kit, 9200.0f + 4600.0f * s.b);
    h.bandCoef = onePoleOf(kit, minf(F2, 0.228f * rate));
    h.metalCoef = onePoleOf(kit, minf((s.open ? 0.72f : 0.86f) * F2, 0.205f * rate));
}

void setupEnvelopes(const KitState* kit, Voice* voice, const HatFactionRow& H, const HatShape& s) {
    HiHatRegion& h = voice->hiHat;
    // Click time: a closed hat with no snap gets 0.014 s, an open one with full snap 0.053 s.
    const float T2 = (s.open ? 0.032f : 0.014f) + 0.021f * voice->snapAmount;
    const float T3 = 0.004f + 0.006f * H.shortTime;
    h.metalEnv = 1.0f;
    h.noiseEnv = 1.0f;
    h.clickEnv = 1.0f;
    h.hatStrikeEnv = 1.0f;
    h.tailEnv = 1.0f;
    h.metalDecay = decayOf(kit, (s.open ? 0.69f : 0.72f) * s.T);
    h.noiseDecay = decayOf(kit, s.T);
    h.clickDecay = decayOf(kit, T2);
    h.hatStrikeDecay = decayOf(kit, T3);
    h.tailDecay = decayCoefficient(s.open ? 0.027f : 0.007f, kit->rate);
    // tailStart is in samples: closed at 48000 Hz with T = 0.2 gives 11136, and the tail only
    // starts decaying once position passes it.
    h.tailStart = kit->rate * (s.open ? 1.65f : 1.16f) * s.T;
}

// The six oscillators: one random detune of the whole set, then six random
// start phases (raw generator states); the voice keeps the last state.
void setupOscillators(const KitState* kit, Voice* voice, const HatFactionRow& H, const HatShape& s, uint32_t layer) {
    HiHatRegion& h = voice->hiHat;
    const float z = noiseBipolar(noiseNext(&voice->noiseState));
    // The detune factor is 0.97 + 0.03 (z + 1); for z in -1..1 it spans 0.97..1.03 and moves all
    // six oscillators together.
    const float F = s.p * (0.83f + 0.33f * s.b) * H.metal * (0.97f + 0.03f * (z + 1.0f));
    // Layer 5 adds no offset and each layer step shifts by 0.5%, so layer 10 is 2.5% sharp; spread
    // stretches the upper oscillators, m = 1 putting oscillator 5 about 9% above its ratio and m =
    // 0 compressing them.
    const float o = static_cast<float>(static_cast<int32_t>(layer) - 5) * 0.005f;
    const float spread = (s.m - 0.5f) * 0.037f;
    for (int k = 0; k < HatOscillatorCount; ++k) {
        const float hz = (1.0f + o + static_cast<float>(k) * spread) * F * MetalRatios[k];
        h.hatInc[k] = bandStep(hz, kit->rate, kit->phasePerHz);
    }
    for (int k = 0; k < HatOscillatorCount; ++k) {
        h.hatPhase[k] = noiseNext(&voice->noiseState);
    }
}

void setupLevels(const KitState* kit, Voice* voice, const float* r, const HatFactionRow& H, const HatShape& s,
                 uint32_t pattern, uint32_t layer) {
    HiHatRegion& h = voice->hiHat;
    const float rate = kit->rate;
    // Below 12000 Hz the metal layer is cut to 0.63.
    const float g = rate >= 12000.0f ? 1.0f : 0.63f;
    h.noiseLevel = (s.open ? 1.61f : 1.39f) * (0.89f + 0.42f * r[DesignNoise]);
    h.metalLevel = g * H.metalLevel * (0.66f + 0.83f * s.m) * (s.open ? 0.65f : 0.71f) * HatMetalScale[layer];
    h.clickLevel = (s.open ? 0.47f : 0.79f) * (0.52f + 0.81f * voice->snapAmount) * HatClickScale[pattern];
    h.strikeTone = (layer == 4 || layer == 10) ? 1.13f : (pattern != 0 ? 0.98f : 0.83f);
    h.ringDepth = 0.09f + 0.13f * H.ring;
    h.outGain = 1.29f + 0.28f * H.shortTime;
    h.noiseGain = noiseGainOf(rate);
    // 1 at 8000 Hz and below, 0 at 14500 and above, 0.5 at 11250; the renderer uses it to favour
    // the first noise stage and thin the metal.
    h.lowRateMix = clampf((14500.0f - rate) / 6500.0f, 0.0f, 1.0f);
}

void setupStrikes(const KitState* kit, HiHatRegion& h, const HatRow* hat, uint32_t pattern) {
    const float rate = kit->rate;
    const float a = static_cast<float>(hat->articulationMs);
    if (pattern == 3) {
        // The +1 keeps the interval at least one sample; pattern 3 at 48000 Hz with 10 ms gives
        // 360 + 1 = 361.
        h.strikeInterval = static_cast<int32_t>(rate * (0.004f + 0.00035f * a)) + 1;
    } else if (pattern == 9) {
        h.strikeInterval = static_cast<int32_t>(rate * (0.005f + 0.00045f * a)) + 1;
    } else {
        h.strikeInterval = static_cast<int32_t>(rate * (0.0024f + 0.00019f * a)) + 1;
    }
    // The first retrigger comes one interval in, since the hit itself is the strike envelope
    // starting at 1.
    h.nextStrike = h.strikeInterval;
    if (pattern == 2 || pattern == 3 || pattern == 5 || pattern == 6 || pattern == 7) {
        h.strikesLeft = HatStrikeCounts[pattern - HatStrikeCountFirst];
    } else {
        // Pattern 9 gets one extra strike, every pattern not listed gets none.
        h.strikesLeft = pattern == 9 ? 1 : 0;
    }
}

void setupTempoModulator(const KitState* kit, Voice* voice, bool open) {
    const float tempo = kitTempo(kit);
    // The modulator starts a quarter turn in and runs 4 (closed) or 2 (open) cycles per beat: 120
    // bpm closed gives 8 Hz.
    voice->partialPhase[0] = QuarterTurn;
    voice->partialInc[0] = bandStep((open ? 2.0f : 4.0f) * tempo / 60.0f, kit->rate, kit->phasePerHz);
}

void setupHeader(const KitState* kit, Voice* voice, const float* r, const HatShape& s) {
    const float rate = kit->rate;
    voice->envelopeLevel[0] = 1.0f;
    voice->envelopeLevel[1] = 1.0f;
    // The +1 keeps attackLength at least 1, so attackInverse is finite.
    voice->attackLength = static_cast<int32_t>((s.open ? 0.00058f : 0.00017f) * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    // Closed at 48000 Hz with T = 0.2: 13344 + 384 = 13728 samples.
    voice->length = static_cast<int32_t>((s.open ? 1.9f : 1.39f) * rate * s.T) + static_cast<int32_t>(0.008f * rate);
    voice->send = (s.open ? 0.25f : 0.11f) * (0.65f + 0.38f * r[DesignSpace]);
}

}  // namespace

void setupHiHat(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const HatRow* hat, float pitchFactor,
                float decayFactor, float v) {
    const float* r = params->r;
    const uint32_t pattern = patternOf(hat);
    const uint32_t layer = layerModeOf(hat);
    const HatFactionRow& H = HatFactionRows[voice->faction];
    HatShape s;
    s.open = voice->pad == static_cast<int32_t>(OpenHatPad);
    s.m = clampf(0.64f * r[DesignMetal] + 0.36f * voice->metalAmount, 0.0f, 1.0f);
    s.b = clampf(0.22f * v + 0.58f * r[DesignTone] + 0.2f * s.m, 0.0f, 1.0f);
    s.p = 0.78f + 0.22f * pitchFactor;
    // The design decay factor is held in 0.78..1.34, so r[DesignHatDecay] below about 0.025
    // changes nothing.
    s.T = (0.93f + 0.13f * v) * HatDecayScale[pattern] * (s.open ? H.open : H.closed) *
          clampf(0.69f + 3.67f * r[DesignHatDecay], 0.78f, 1.34f) * decayFactor;

    setupFilters(kit, voice->hiHat, H, s, layer);
    setupEnvelopes(kit, voice, H, s);
    // This draws seven values from voice->noiseState, so the renderer's noise starts from the
    // advanced state.
    setupOscillators(kit, voice, H, s, layer);
    setupLevels(kit, voice, r, H, s, pattern, layer);
    setupStrikes(kit, voice->hiHat, hat, pattern);
    if (voice->faction == PhaserFaction) {
        setupTempoModulator(kit, voice, s.open);
    }
    setupHeader(kit, voice, r, s);
}

float renderHiHat(const KitState* kit, Voice* voice) {
    HiHatRegion& h = voice->hiHat;
    const SineSegment* sine = kit->sineSegments;
    const int32_t p = voice->position;

    // Three low-pass stages on the noise; at low rates the first stage alone.
    const float n = noiseBipolar(noiseNext(&voice->noiseState));
    // Three cascaded one-poles with the same coefficient; the second and third keep their state in
    // the common header's noiseLpHigh and noiseLpLow.
    h.noiseLp1 += h.lowCoef * (n - h.noiseLp1);
    voice->noiseLpHigh += h.lowCoef * (h.noiseLp1 - voice->noiseLpHigh);
    voice->noiseLpLow += h.lowCoef * (voice->noiseLpHigh - voice->noiseLpLow);
    const float x = voice->noiseLpLow + h.lowRateMix * (h.noiseLp1 - voice->noiseLpLow);

    // Two high-pass stages, each the input minus a one-pole low-pass at bandCoef.
    h.noiseHp[0] += h.bandCoef * (x - h.noiseHp[0]);
    const float hp = x - h.noiseHp[0];
    h.noiseHp[1] += h.bandCoef * (hp - h.noiseHp[1]);
    const float N = h.noiseGain * (hp - h.noiseHp[1]);

    float q[HatOscillatorCount];
    for (int k = 0; k < HatOscillatorCount; ++k) {
        const float s = sineLookup(sine, h.hatPhase[k]);
        // Soft shaping that flattens the peaks: s = 1 stays 1, s = 0.5 becomes 0.695.
        q[k] = s * (1.52f - 0.52f * (s * s));
        h.hatPhase[k] += h.hatInc[k];
    }
    // Products of oscillator pairs give the metallic sum and difference tones.
    const float M = 0.52f * q[0] * q[5] + 0.46f * q[1] * q[4] + 0.37f * q[2] * q[3] + 0.16f * q[5] * q[4] * q[3];

    h.metalHp[0] += h.metalCoef * (M - h.metalHp[0]);
    const float g = M - h.metalHp[0];
    h.metalHp[1] += h.metalCoef * (g - h.metalHp[1]);
    const float R = (1.0f - 0.72f * h.lowRateMix) * (g - h.metalHp[1]);

    // A pending retrigger fires once position reaches nextStrike, resetting the strike envelope to
    // 1.05 rather than adding to it.
    if (h.strikesLeft != 0 && h.nextStrike <= p) {
        h.strikesLeft -= 1;
        h.nextStrike += h.strikeInterval;
        h.hatStrikeEnv = 1.05f;
    }
    if (static_cast<float>(p) > h.tailStart) {
        h.tailEnv *= h.tailDecay;
    }
    const float ramp = p < voice->attackLength ? static_cast<float>(p) * voice->attackInverse : 1.0f;

    float y = N * h.noiseLevel * (q[1] * q[0] * h.ringDepth + 1.0f) * h.noiseEnv + R * h.metalLevel * h.metalEnv +
              (0.74f * N + 0.64f * R) * h.clickLevel * h.clickEnv +
              0.54f * h.hatStrikeEnv * (N + 0.36f * R) * h.strikeTone;

    // Two allpass-style stages whose coefficient k is swept by the tempo modulator (0.16..0.80 for
    // a sine in -1..1), the second stage using 0.75 k; the dry and phased signals are then
    // blended.
    if (voice->faction == PhaserFaction) {
        const float k = 0.48f + 0.32f * sineLookup(sine, voice->partialPhase[0]);
        const float u1 = h.phaserA - k * y;
        const float u2 = h.phaserB - 0.75f * k * u1;
        h.phaserA = y + k * u1;
        h.phaserB = u1 + 0.75f * k * u2;
        y = 0.68f * y + 0.38f * u2;
        voice->partialPhase[0] += voice->partialInc[0];
    }

    h.metalEnv *= h.metalDecay;
    h.noiseEnv *= h.noiseDecay;
    // Only the click and strike envelopes are flushed to zero below the floor; the metal, noise
    // and tail envelopes keep shrinking.
    h.clickEnv = decayThenFlush(h.clickEnv, h.clickDecay, EnvelopeFloor16);
    h.hatStrikeEnv = decayThenFlush(h.hatStrikeEnv, h.hatStrikeDecay, EnvelopeFloor16);
    // The header's envelope levels mirror the noise and click envelopes after each sample.
    voice->envelopeLevel[1] = h.clickEnv;
    voice->envelopeLevel[0] = h.noiseEnv;

    voice->position = p + 1;
    voice->chokeGain *= voice->chokeMultiplier;
    // Unlike the start, the end gets no ramp here; the tail envelope and the choke gain bring it
    // down.
    return h.tailEnv * ramp * y * h.outGain * voice->chokeGain;
}
