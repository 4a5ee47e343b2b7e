/*
 * Sets up and renders the per-faction snare and clap for pads 1 and 4. setupFactionSnare fills the
 * voice's FactionSnareRegion from the faction row, a design row and the design parameters. Its
 * steps must run in the order shown, because setupStrikes lowers the clap's noise envelope after
 * every envelope has been reset to 1. renderFactionSnare then makes one sample per call. One noise
 * draw feeds four one-pole low-passes whose differences form two noise bands, three swept sines
 * add tone and ring, and the voice position triggers the clap re-strikes and the optional burst
 * train. Every envelope is read for the current sample before it decays for the next.
 */
#include "engine/models/faction_snare.h"

#include "engine/data/faction_snare_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/voice.h"

namespace {

constexpr int32_t SnarePad = 1;
constexpr int32_t ClapPad = 4;
// This faction's snare has a wider upper partial and a fixed clap spacing.
constexpr int32_t WideRatioFaction = 11;

enum Envelope { ToneEnv = 0, NoiseEnv = 1, RingEnv = 2, ClapEnv = 3 };

struct Snare {
    const KitState* kit;
    const FactionSnareRow* w;
    const SnareDesignRow* k;
    const float* r;
    float P;
    float D;
    float v;
    bool clap;
};

void setupPitch(const Snare& s, FactionSnareRegion* f, int32_t faction) {
    const KitState* kit = s.kit;
    // Example: baseHz 200, pitch factor 1, snap 0.5 and pitchScale 1 give 200 * 1.0 * 1.01 = 202
    // Hz.
    const float f0 = s.w->baseHz * s.P * (0.95f + 0.1f * s.r[DesignSnap]) * (0.96f + 0.05f * s.k->pitchScale);
    const float f1 = f0 * (2.64f + 0.42f * s.r[DesignMetal]);
    const float f2 = f0 * (faction == WideRatioFaction ? 1.82f : 1.51f + 0.18f * s.k->ratioScale);
    f->phaseStep[0] = bandStep(f0, kit->rate, kit->phasePerHz);
    // phaseStep[1] takes f2 and phaseStep[2] takes f1. The render mixes phase[1] into the tone and
    // uses phase[2], the higher f1, for the snare ring.
    f->phaseStep[1] = bandStep(f2, kit->rate, kit->phasePerHz);
    f->phaseStep[2] = bandStep(f1, kit->rate, kit->phasePerHz);
}

void setupLevels(const Snare& s, FactionSnareRegion* f, const Voice* voice) {
    const KitState* kit = s.kit;
    const float invRate = kit->invRate;
    const float* r = s.r;
    const float v = s.v;
    // In the render, b1 is noiseLowpass[1] minus [0], a band from lowHz up to the high corner, and
    // the clap's 0.77 lowers its bottom edge. b2 is [2] minus [3], the band between the 360 +
    // 360*noise corner and the tone corner.
    f->noiseCoef[0] = onePoleCoefficient((s.clap ? 0.77f : 1.0f) * s.w->lowHz, invRate);
    f->noiseCoef[1] =
        onePoleCoefficient(s.w->highHz * s.k->filterScale * (0.64f + 0.49f * v + 0.16f * voice->metalAmount), invRate);
    f->noiseCoef[2] = onePoleCoefficient(s.k->filterScale * (1600.0f + 760.0f * r[DesignTone]), invRate);
    f->noiseCoef[3] = onePoleCoefficient(360.0f + 360.0f * r[DesignNoise], invRate);
    f->toneLevel = (s.clap ? 0.16f : 1.0f) * s.w->toneLevel;
    f->noiseLevel = (0.62f + 0.41f * v) * (0.79f + 0.3f * r[DesignNoise]) * s.w->noiseLevel;
    f->ringLevel = s.w->ringLevel * (voice->snapAmount + 0.51f);
    f->preGain = s.w->gain * (0.86f + 0.28f * kit->macros[MacroDrive]);
    f->clapLevel = 0.72f + 0.28f * v;
    f->snareOn = 1;
    f->isClap = s.clap ? 1 : 0;
}

// Returns the extra seconds the clap's re-strikes add to the voice.
float setupStrikes(const Snare& s, FactionSnareRegion* f, int32_t faction) {
    const float rate = s.kit->rate;
    if (!s.clap) {
        f->outputGain = 0.91f;
        f->envDecay[ClapEnv] = decayPerSample(0.014f, rate);
        return 0.0f;
    }
    // The noise tail waits at 0.2 for the last strike.
    f->env[NoiseEnv] = 0.2f;
    // The onset is the first strike, since env[ClapEnv] starts at 1, and the remaining strikes - 1
    // come one interval apart. With a single strike, the noise envelope stays at 0.2.
    f->strikesLeft = s.k->strikes - 1;
    f->outputGain = 0.87f;
    // The + 1 keeps the interval at least one sample. At 48000 Hz the wide faction gets 577
    // samples, and a 10 ms gap with decay factor 1 gives 481.
    f->strikeInterval = faction == WideRatioFaction
                            ? static_cast<int32_t>(0.012f * rate) + 1
                            : static_cast<int32_t>(rate * 0.001f * static_cast<float>(s.k->gapMs) * s.D) + 1;
    f->strikeNext = f->strikeInterval;
    f->envDecay[ClapEnv] = decayPerSample(0.009f + 0.004f * s.r[DesignSnap], rate);
    return static_cast<float>(s.k->strikes) * static_cast<float>(f->strikeInterval) / rate;
}

// A train of five noise bursts under a gate that closes from burstStart.
float setupBursts(const Snare& s, FactionSnareRegion* f, float E) {
    const float rate = s.kit->rate;
    const float* r = s.r;
    // Measured in samples and stretched by the decay factor. If it truncates to 0, the render
    // treats the bursts as off.
    f->burstStart = static_cast<int32_t>(rate * (s.w->burstMs + 35.0f * r[DesignSpace]) * 0.001f * s.D);
    f->burstLevel = 0.78f;
    f->burstInterval = static_cast<int32_t>(rate * (0.014f + 0.005f * r[DesignMotion])) + 1;
    f->burstNext = f->burstInterval;
    f->burstsLeft = 5;
    f->burstDecay = decayPerSample(0.078f + 0.042f * r[DesignSpace], rate);
    f->tailGateDecay = decayPerSample(0.017f + 0.011f * r[DesignSpace], rate);
    return maxf(E, static_cast<float>(f->burstStart) / rate + 0.08f);
}

}  // namespace

void setupFactionSnare(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                       float decayFactor) {
    if (!kitIsInitialised(kit) || voice == nullptr || params == nullptr || kit->design < 0 ||
        kit->design >= KitDesignCount) {
        return;
    }
    const int32_t pad = voice->pad;
    const int32_t faction = voice->faction;
    if ((pad != SnarePad && pad != ClapPad) || faction < 0 || faction >= FactionCount) {
        return;
    }
    const FactionSnareRow& w = FactionSnareRows[faction];
    // A zero baseHz marks a faction without its own snare row, and the voice is left as it was.
    if (w.baseHz == 0.0f) {
        return;
    }
    const float rate = kit->rate;
    Snare s;
    s.kit = kit;
    s.w = &w;
    // The design folds into 0..11, so designs twelve apart share a snare row.
    s.k = &SnareDesignRows[kit->design % 12];
    s.r = params->r;
    s.P = pitchFactor;
    s.D = decayFactor;
    s.v = voice->velocity;
    s.clap = pad == ClapPad;

    FactionSnareRegion* f = &voice->factionSnare;
    setupPitch(s, f, faction);
    for (float& e : f->env) {
        e = 1.0f;
    }
    f->tailGate = 1.0f;
    f->sweepEnv = 1.0f;
    const float l = (0.82f + 0.34f * s.r[DesignSustain]) * s.D;
    const float T0 = w.toneTime * s.k->pitchScale * l;
    const float T1 = w.noiseTime * s.k->ratioScale * l;
    f->sweepDecay = decayPerSample(0.013f + 0.009f * (1.0f - s.v), rate);
    f->sweepDepth = 0.18f + 0.3f * s.v + 0.18f * s.r[DesignSweep];
    f->envDecay[ToneEnv] = decayPerSample(T0, rate);
    f->envDecay[NoiseEnv] = decayPerSample(T1, rate);
    f->envDecay[RingEnv] = decayPerSample(0.006f + 0.005f * (1.0f - s.r[DesignSnap]), rate);
    setupLevels(s, f, voice);
    const float extra = setupStrikes(s, f, faction);

    voice->send = w.send;
    // The voice lasts for the longer of the tone and noise decays plus the clap's re-strikes,
    // raised to the burst gate's end when there is one.
    float E = maxf(T0, T1) + extra;
    if (w.burstMs != 0.0f) {
        E = setupBursts(s, f, E);
    }
    // The attack is 0.6 ms plus one sample, so the ramp is never zero length: 29 samples at 48000
    // Hz.
    voice->attackLength = static_cast<int32_t>(0.0006f * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    // Example: E of 0.3 s gives 0.505 s, which is 24240 samples at 48000 Hz. Any E above about
    // 1.55 s is held at 2.5 s.
    voice->length = static_cast<int32_t>(rate * minf(1.6f * E + 0.025f, 2.5f));
}

float renderFactionSnare(const KitState* kit, Voice* voice) {
    FactionSnareRegion* f = &voice->factionSnare;
    const SineSegment* sine = kit->sineSegments;
    const int32_t p = voice->position;

    const float n = noiseBipolar(noiseNext(&voice->noiseState));
    for (int i = 0; i < 4; ++i) {
        f->noiseLowpass[i] += f->noiseCoef[i] * (n - f->noiseLowpass[i]);
    }
    const float b1 = f->noiseLowpass[1] - f->noiseLowpass[0];
    const float b2 = f->noiseLowpass[2] - f->noiseLowpass[3];

    // The sweep adds at most two thirds of a step, far below 2^31.
    const float q = f->sweepEnv * f->sweepDepth;
    for (int i = 0; i < 3; ++i) {
        const uint32_t step = f->phaseStep[i];
        // Example: step 1000 with q 0.5 advances 1500, so each sine starts above its pitch and
        // falls to it as sweepEnv decays.
        f->phase[i] += step + static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(step) * q));
    }

    float t;
    if (f->isClap == 0) {
        t = f->ringLevel * f->env[RingEnv] * (1.65f * b1 + 0.4f * sineLookup(sine, f->phase[2]));
    } else {
        if (f->strikesLeft != 0 && p >= f->strikeNext) {
            f->strikesLeft -= 1;
            f->strikeNext += f->strikeInterval;
            // A re-strike restarts the clap envelope at 0.81 rather than the onset's 1, and the
            // last one also restores the noise tail to full.
            f->env[ClapEnv] = 0.81f;
            if (f->strikesLeft == 0) {
                f->env[NoiseEnv] = 1.0f;
            }
        }
        t = (0.6f * b1 + 2.25f * b2) * f->env[ClapEnv] * f->clapLevel;
    }
    float y = f->env[ToneEnv] * f->toneLevel *
                  (0.78f * sineLookup(sine, f->phase[0]) + 0.22f * sineLookup(sine, f->phase[1])) +
              t + (1.59f * b1 + 0.5f * b2) * f->noiseLevel * f->env[NoiseEnv];

    if (f->burstStart != 0) {
        if (f->burstsLeft != 0 && p >= f->burstNext) {
            f->burstsLeft -= 1;
            f->burstNext += f->burstInterval;
            // Each burst stacks onto what is left of the previous one, with levels running 0.78,
            // 0.632, 0.512, 0.415 and 0.336.
            f->burstEnv += f->burstLevel;
            f->burstLevel *= 0.81f;
        }
        if (p >= f->burstStart) {
            f->tailGate *= f->tailGateDecay;
        }
        const float gate = f->tailGate;
        const float e = f->burstEnv;
        f->burstEnv *= f->burstDecay;
        // The gate scales the whole sample, tone and noise as well as the bursts, so the voice
        // fades from burstStart.
        y = gate * (y + (0.52f * b1 + 2.3f * b2) * e * (0.57f + 0.29f * kit->macros[MacroSpace]));
    }

    f->sweepEnv *= f->sweepDecay;
    for (int i = 0; i < 4; ++i) {
        f->env[i] *= f->envDecay[i];
    }
    const float a = p < voice->attackLength ? static_cast<float>(p) * voice->attackInverse : 1.0f;
    voice->position = p + 1;
    voice->chokeGain *= voice->chokeMultiplier;
    return a * voice->chokeGain * f->outputGain * saturate(f->preGain * y);
}
