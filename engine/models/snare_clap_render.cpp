// SnareClap renderer, a slice at a time: the scheduled strikes, the noise
// bands and their filters, the model's mix and extras, the comb, the bursts
// and the gate, then the envelope and phase advance. The voice's own fields
// are held in locals over the slice and stored back at its end.
#include "engine/data/snare_clap_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/snare_clap.h"
#include "engine/models/snare_clap_mix.h"
#include "engine/voice.h"

namespace {

// Re-raises the envelopes for the strike due at this sample.
void fireStrike(SnareClapRegion* sc) {
    const float a = sc->strikeLevel[sc->strikeIndex];
    if (sc->kind == SnareClapKindClap) {
        sc->envD = maxf(0.2f * sc->envD, a);
        sc->envC = maxf(0.32f * sc->envC, a);
        sc->envA = maxf(0.45f * sc->envA, a);
        sc->envE = maxf(sc->envE, 0.75f * a);
        const bool last = sc->strikeIndex == sc->strikeCount - 1;
        const float tail = last ? (sc->model == ClapWideModel ? 1.0f : 0.74f) : a * (0.2f + 0.1f * sc->snapDepth);
        sc->envB = maxf(0.7f * sc->envB, tail);
    } else {
        float t = sc->model == SnareSnapModel ? a * (0.43f + 0.57f * sc->snapDepth) : a;
        if (sc->variant == SnareClapSoftFirstVariant && sc->strikeIndex == 0) {
            t *= 0.4f;
        }
        sc->envA = maxf(sc->envA, t);
        sc->envC = maxf(sc->envC, a);
        sc->envE = maxf(sc->envE, a);
        sc->envB = maxf(sc->envB, a * (0.72f + 0.28f * sc->snapDepth));
    }
    sc->strikeIndex += 1;
}

// The small comb, fed at the decimated rate; returns x with its output added.
float runComb(SnareClapRegion* sc, float x, float high) {
    if (sc->combDecimation != 0) {
        sc->combCount += 1;
        sc->combSum += 0.69f * x + 0.25f * high * sc->envC;
        if (sc->combCount >= sc->combDecimation) {
            int32_t read = sc->combWrite - sc->combDelay;
            if (read < 0) {
                read += SnareClapCombSize;
            }
            sc->combLowpass += 0.52f * (sc->combLine[read] - sc->combLowpass);
            const float z = sc->combAllpass - 0.45f * sc->combLowpass;
            sc->combAllpass = sc->combLowpass + 0.45f * z;
            sc->combLine[sc->combWrite] = sc->combSum / static_cast<float>(sc->combDecimation) + sc->combFeedback * z;
            sc->combWrite = (sc->combWrite + 1) % SnareClapCombSize;
            sc->combOut = z;
            sc->combSum = 0.0f;
            sc->combCount = 0;
        }
    }
    return x + sc->combOut * sc->combLevel;
}

// A snare or clap voice as the renderer sees it, held in locals over a
// slice: its region and the voice fields it reads; the region and the
// fields it changes are stored back at the slice's end.
struct SnareClapVoice {
    SnareClapRegion sc;
    uint32_t noiseState;
    int32_t position;
    float chokeGain;
    float chokeMultiplier;
    float attackInverse;
    int32_t attackLength;
    float side;
    float envelopeLevel[2];
};

SnareClapVoice loadSnareClapVoice(const Voice* voice) {
    SnareClapVoice v;
    v.sc = voice->snareClap;
    v.noiseState = voice->noiseState;
    v.position = voice->position;
    v.chokeGain = voice->chokeGain;
    v.chokeMultiplier = voice->chokeMultiplier;
    v.attackInverse = voice->attackInverse;
    v.attackLength = voice->attackLength;
    v.side = voice->side;
    v.envelopeLevel[0] = voice->envelopeLevel[0];
    v.envelopeLevel[1] = voice->envelopeLevel[1];
    return v;
}

void storeSnareClapVoice(const SnareClapVoice& v, Voice* voice) {
    voice->snareClap = v.sc;
    voice->noiseState = v.noiseState;
    voice->position = v.position;
    voice->chokeGain = v.chokeGain;
    voice->side = v.side;
    voice->envelopeLevel[0] = v.envelopeLevel[0];
    voice->envelopeLevel[1] = v.envelopeLevel[1];
}

// One sample of the voice; also sets its side.
[[gnu::always_inline]] inline float stepSnareClap(const KitState* kit, SnareClapVoice& voice) {
    SnareClapRegion* sc = &voice.sc;
    const int32_t p = voice.position;

    if (sc->strikeIndex < sc->strikeCount && sc->strikePosition[sc->strikeIndex] == p) {
        fireStrike(sc);
    }

    // White noise into four low-passes; the bands are their differences.
    const float n = noiseBipolar(noiseNext(&voice.noiseState));
    for (int k = 0; k < 4; ++k) {
        sc->noiseLowpass[k] += sc->noiseCoef[k] * (n - sc->noiseLowpass[k]);
    }
    SnareClapSignals in;
    in.air = 0.0f;
    if (sc->airLevel > 0.0f) {
        const float m = noiseBipolar(noiseNext(&voice.noiseState));
        sc->airLowpass[0] += sc->noiseCoef[0] * (m - sc->airLowpass[0]);
        sc->airLowpass[1] += sc->noiseCoef[2] * (m - sc->airLowpass[1]);
        in.air = sc->airLowpass[0] - sc->airLowpass[1];
    }
    const float* lowpass = sc->noiseLowpass;
    in.mid = lowpass[1] - lowpass[2];
    in.wide = lowpass[0] - lowpass[3];
    in.high = lowpass[0] - lowpass[1];

    // Sample-and-hold crush of the noise.
    in.held = 0.0f;
    if (sc->variant == SnareClapCrushVariant || sc->model == SnareCrushModel) {
        if (sc->holdCountdown < 1) {
            sc->holdCountdown = sc->holdPeriod;
            const float crushed = 26.0f * (0.25f * in.mid + 0.75f * in.wide);
            sc->heldValue = static_cast<float>(static_cast<int32_t>(crushed)) / 26.0f;
        }
        sc->holdCountdown -= 1;
        in.held = sc->heldValue;
    }

    sc->svfLow += sc->svfFreq * sc->svfBand;
    sc->svfBand += sc->svfFreq * (in.mid - sc->svfLow - sc->svfDamp * sc->svfBand);
    in.band = sc->svfBand;

    for (int i = 0; i < 5; ++i) {
        in.osc[i] = sineLookup(kit->sineSegments, sc->phase[i]);
    }

    float x = sc->kind == SnareClapKindClap ? snareClapClapMix(sc, in) : snareClapSnareMix(kit->sineSegments, sc, in);
    x = snareClapVariantExtra(sc, in, x);
    float y = sc->airLevel * in.air * (0.53f * sc->envB + 0.71f * sc->envD);

    // The swelling clap rises into its last strike.
    if (sc->kind == SnareClapKindClap && sc->model == ClapSwellModel) {
        const int32_t last = sc->strikePosition[sc->strikeCount - 1];
        if (p < last) {
            const float ratio = static_cast<float>(p) / static_cast<float>(last);
            const float r = ratio * ratio * (0.83f + 0.37f * sc->snapDepth);
            x += (0.58f * in.mid + 0.69f * in.wide) * r;
            y += in.air * sc->airLevel * r;
        }
    }

    x = runComb(sc, x, in.high);

    if (sc->burstInterval != 0) {
        float e = sc->burstEnv;
        if (sc->burstsLeft != 0 && p >= sc->burstNext) {
            e += sc->burstLevel;
            sc->burstsLeft -= 1;
            sc->burstNext += sc->burstInterval;
            sc->burstLevel *= 0.73f;
        }
        float u = 1.32f * in.mid + 0.77f * in.wide + 0.29f * in.air;
        if (sc->gateStart != 0) {
            if (sc->variant == SnareClapLongGateVariant) {
                u += 0.18f * in.high + 0.46f * in.osc[2] * sc->envA;
            } else if (sc->variant == SnareClapShortGateVariant) {
                u = 1.52f * in.mid + 0.22f * in.wide + 0.14f * in.air;
            }
        }
        sc->burstEnv = flushThenDecay(e, sc->burstDecay, EnvelopeFloor15);
        // The space macro is read live, so a change reaches a sounding burst train.
        const float k = e * (0.79f + 0.36f * kit->macros[MacroSpace]);
        x += k * u;
        y += k * in.air * sc->airLevel;
    }

    if (sc->gateStart != 0 && p >= sc->gateStart) {
        sc->gate = flushThenDecay(sc->gate, sc->gateDecay, EnvelopeFloor15);
    }

    // The sweep raises every oscillator by the same ratio; its offset is
    // below 2^31, so the signed conversion is exact on every target.
    const float sweep = sc->pitchSweep * sc->envE;
    for (int i = 0; i < 5; ++i) {
        const uint32_t step = sc->phaseStep[i];
        const int32_t raise = static_cast<int32_t>(static_cast<float>(step) * sweep);
        sc->phase[i] += step + static_cast<uint32_t>(raise);
    }

    // chokeGain is read before this sample's update.
    const float attack = p < voice.attackLength ? static_cast<float>(p) * voice.attackInverse : 1.0f;
    const float g = attack * sc->outputGain * sc->gate * voice.chokeGain;
    const float sample = g * saturate(sc->preGain * x);
    voice.side = g * saturate(sc->preGain * y);
    voice.position = p + 1;
    voice.chokeGain *= voice.chokeMultiplier;

    sc->envA = flushThenDecay(sc->envA, sc->decayA, EnvelopeFloor15);
    sc->envB = flushThenDecay(sc->envB, sc->decayB, EnvelopeFloor15);
    sc->envC = flushThenDecay(sc->envC, sc->decayC, EnvelopeFloor15);
    sc->envD = flushThenDecay(sc->envD, sc->decayD, EnvelopeFloor15);
    sc->envE = flushThenDecay(sc->envE, sc->decayE, EnvelopeFloor15);
    voice.envelopeLevel[0] = maxf(sc->envA, sc->envD) * sc->gate;
    voice.envelopeLevel[1] = maxf(sc->envB, sc->burstEnv) * sc->gate;
    return sample;
}

void renderSnareClapVoiceSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    SnareClapVoice v = loadSnareClapVoice(voice);
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = stepSnareClap(kit, v);
        side[k] = v.side;
    }
    storeSnareClapVoice(v, voice);
}

// The snare and the clap share one renderer.
constexpr SliceRenderers<0, 0> SnareClapRenderers = {{renderSnareClapVoiceSlice}, 0};

}  // namespace

void renderSnareClapSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    SnareClapRenderers.render(kit, voice, sample, side, count);
}
