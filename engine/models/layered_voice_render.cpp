// The layered voice's per-sample chain: the sub-dispatch to the hi-hat,
// LowModes and faction-voice renderers, then the OscillatorBank core with
// its faction mixer, body, articulation, gate and faction-voice layers.
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/articulation.h"
#include "engine/models/bank_frame.h"
#include "engine/models/body_layer.h"
#include "engine/models/faction_mix.h"
#include "engine/models/faction_voice.h"
#include "engine/models/hi_hat.h"
#include "engine/models/layered_voice.h"
#include "engine/models/low_modes.h"
#include "engine/voice.h"

namespace {

// Only this faction's frame receives a sample-and-hold value; every other faction's holdOut stays
// 0.
constexpr int32_t SampleAndHoldFaction = 5;

using FactionMixer = float (*)(Voice*, const BankFrame&);

constexpr FactionMixer FactionMixers[] = {
    factionMix0, factionMix1, factionMix2, factionMix3,  factionMix4,  factionMix5,  factionMix6,
    factionMix7, factionMix8, factionMix9, factionMix10, factionMix11, factionMix12,
};
// The bound comes from the table itself, so adding a mixer widens the range that mixFaction
// checks.
constexpr int32_t MixerCount = static_cast<int32_t>(sizeof(FactionMixers) / sizeof(FactionMixers[0]));

float mixFaction(Voice* voice, const BankFrame& frame) {
    const int32_t g = voice->faction;
    if (g >= 0 && g < MixerCount) {
        return FactionMixers[g](voice, frame);
    }
    return factionMixDefault(voice, frame);
}

// The faction-5 square, a held +-0.78 from the noise's sign renewed every
// holdReload samples; returns its high-passed form.
float sampleAndHold(Voice* voice, float n) {
    // A count below 1 renews the value, so a zeroed count renews on the first sample. With
    // holdReload 6, a new sign is taken every 6 samples.
    if (voice->holdCount < 1) {
        voice->holdValue = n < 0.0f ? -0.78f : 0.78f;
        voice->holdCount = voice->holdReload;
    }
    voice->holdCount -= 1;
    // A one-pole low-pass with noiseCoefLow follows the held value, and subtracting it leaves the
    // high-passed square.
    voice->holdSmooth += voice->noiseCoefLow * (voice->holdValue - voice->holdSmooth);
    return voice->holdValue - voice->holdSmooth;
}

void restrike(Voice* voice) {
    // The strike fires only on an exact position match. Since position rises by one each sample,
    // each scheduled index is hit once; with interval 889 the strikes fall at 889, 1778 and so on.
    if (voice->strikesLeft >= 1 && voice->position == voice->strikeNext) {
        voice->strikesLeft -= 1;
        voice->strikeEnv = voice->strikeLevel;
        voice->strikeNext = voice->position + voice->strikeInterval;
        voice->strikeLevel *= voice->strikeLevelFactor;
    }
}

// Partials glide by their sweep depth under the pitch envelope; the signed
// offset joins the unsigned phase through int32, wrapping modulo 2^32.
void advancePhases(Voice* voice, float modEnv) {
    for (int j = 0; j < 4; ++j) {
        // The product is truncated toward zero and must fit in int32 before it joins the unsigned
        // phase.
        const int32_t sweep = static_cast<int32_t>(voice->sweepDepth[j] * modEnv);
        voice->partialPhase[j] += voice->partialInc[j] + static_cast<uint32_t>(sweep);
    }
    for (int j = 0; j < 2; ++j) {
        voice->extraPhase[j] += voice->extraInc[j];
    }
}

void decayEnvelopes(Voice* voice) {
    voice->envelopeLevel[0] *= voice->envelopeCoef[0];
    voice->envelopeLevel[1] *= voice->envelopeCoef[1];
    // envelopeLevel[2] is not decayed here because renderOscillatorBank decays it earlier, before
    // the body layer reads it. The flush below still covers all four levels.
    voice->envelopeLevel[3] *= voice->envelopeCoef[3];
    voice->strikeEnv *= voice->strikeEnvCoef;
    voice->chokeGain *= voice->chokeMultiplier;
    for (int i = 0; i < 4; ++i) {
        voice->envelopeLevel[i] = flushBelow(voice->envelopeLevel[i], EnvelopeFloor18);
    }
    voice->strikeEnv = flushBelow(voice->strikeEnv, EnvelopeFloor18);
}

float renderOscillatorBank(const KitState* kit, Voice* voice) {
    const SineSegment* sine = kit->sineSegments;
    const float n = noiseBipolar(noiseNext(&voice->noiseState));
    voice->noiseLpHigh += voice->noiseCoefHigh * (n - voice->noiseLpHigh);
    voice->noiseLpLow += voice->noiseCoefLow * (n - voice->noiseLpLow);
    voice->noiseLpTone += voice->noiseCoefTone * (n - voice->noiseLpTone);

    const float modEnv = voice->envelopeLevel[3];
    // The pitch envelope raises the SVF cutoff together with the partial sweep, so both fall back
    // as it decays.
    const float f = voice->svfFreq + modEnv * voice->svfFreqDepth;
    // The low output is updated from the previous band value first, and the band is then updated
    // from the new low value.
    voice->svfLow += f * voice->svfBand;
    voice->svfBand += f * (n - voice->svfLow - voice->svfDamping * voice->svfBand);

    BankFrame frame;
    for (int j = 0; j < 4; ++j) {
        frame.partial[j] = sineLookup(sine, voice->partialPhase[j]);
    }
    for (int j = 0; j < 2; ++j) {
        frame.extra[j] = sineLookup(sine, voice->extraPhase[j]);
    }
    frame.noiseBand = voice->noiseLpHigh - voice->noiseLpLow;
    frame.svfOut = 0.55f * voice->svfBand;
    frame.holdOut = 0.0f;
    if (voice->faction == SampleAndHoldFaction) {
        frame.holdOut = sampleAndHold(voice, n);
    }
    restrike(voice);

    float a = mixFaction(voice, frame);
    // The variant tilt fades with envelope 1, so it shapes the body rather than the attack.
    a += (0.58f * frame.partial[1] - 0.48f * frame.partial[2]) * voice->variantTilt * voice->envelopeLevel[1];
    voice->envelopeLevel[2] *= voice->envelopeCoef[2];
    // Phases advance only after the frame was read, so this sample used the previous phases and
    // the current pitch envelope.
    advancePhases(voice, modEnv);

    a = renderBodyLayer(kit, voice, frame, a);
    a = applyArticulation(kit, voice, a, n);
    a = shapeVoiceGain(voice, a);
    if (voice->factionVoice.factionVoiceId >= FirstLayerFactionVoiceId) {
        a = renderFactionVoiceLayer(kit, voice, a, n);
    }
    advanceBodyLayer(voice);

    const int32_t p = voice->position;
    // The ramp starts at 0 on the first sample. With attackLength 10, sample 5 is at 0.5.
    const float ramp = p < voice->attackLength ? static_cast<float>(p) * voice->attackInverse : 1.0f;
    decayEnvelopes(voice);
    // Position rises last, so re-strikes and faction-voice bursts in this sample compared against
    // the old position.
    voice->position = p + 1;
    return a * ramp * voice->chokeGain;
}

}  // namespace

float renderLayeredVoice(const KitState* kit, Voice* voice) {
    // The pad is checked before the kind, so pads 2 and 3 always reach renderHiHat whatever their
    // voiceKind.
    if (voice->pad == 2 || voice->pad == 3) {
        return renderHiHat(kit, voice);
    }
    if (voice->voiceKind == LowKickKind) {
        return renderLowModes(kit, voice);
    }
    const int32_t id = voice->factionVoice.factionVoiceId;
    if (id >= 1 && id < FirstLayerFactionVoiceId) {
        return renderFactionVoice(kit, voice);
    }
    return renderOscillatorBank(kit, voice);
}

float shapeVoiceGain(const Voice* voice, float sample) {
    // A gate of 0 leaves 0.39 of the sample and a gate of 1 leaves all of it.
    if (voice->bodyLayer.bodyGateStart != 0) {
        return sample * (0.61f * voice->bodyLayer.bodyGate + 0.39f);
    }
    return sample;
}

float renderFactionVoiceLayer(const KitState* kit, Voice* voice, float q, float n) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const int32_t id = fv.factionVoiceId;
    const int32_t p = voice->position;
    // Bursts start at exact positions. Check B follows check A, so if both positions are equal,
    // B's level is the one that stands.
    if (p == fv.fvBurstAtA) {
        fv.fvBurst = id == 11 ? 0.67f : 0.78f;
    }
    if (p == fv.fvBurstAtB) {
        fv.fvBurst = id == 13 ? 0.28f : 0.63f;
    }
    fv.fvNoiseLp += fv.fvNoiseCoef * (n - fv.fvNoiseLp);
    // Two cascaded low-passes of the same noise; their difference d keeps the band between the two
    // cutoffs.
    fv.fvNoiseLp2 += fv.fvNoiseCoef2 * (fv.fvNoiseLp - fv.fvNoiseLp2);
    const float d = fv.fvNoiseLp - fv.fvNoiseLp2;
    const float s0 = sineLookup(kit->sineSegments, fv.fvPhase[0]);
    const float s1 = sineLookup(kit->sineSegments, fv.fvPhase[1]);
    const float L0 = fv.fvLevel[0];
    const float L1 = fv.fvLevel[1];
    const float M = fv.fvBurst;
    float y;
    switch (id) {
        case 14:
            y = 0.53f * q + 0.4f * L0 * s0 + 0.34f * L1 * s1 + d * (0.4f * L1 + 0.63f * M);
            break;
        case 12:
            y = 0.39f * q + L0 * (0.19f * s0 + 0.14f * s1) + saturate(d * (0.83f * L1 + 1.07f * M));
            break;
        case 11:
            y = 0.44f * q + L0 * (0.4f * s0 + 0.21f * s1) + 0.93f * d * M;
            break;
        default:
            y = 0.49f * q + L0 * (0.58f * s0 + 0.22f * s1) + d * (0.78f * L1 + 0.56f * M);
            break;
    }
    // The burst and levels decay after this sample's mix, so a burst set this sample is heard at
    // full level once.
    fv.fvBurst = decayThenFlush(fv.fvBurst, fv.fvBurstCoef, EnvelopeFloor18);
    for (int j = 0; j < 2; ++j) {
        fv.fvLevel[j] = decayThenFlush(fv.fvLevel[j], fv.fvLevelCoef[j], EnvelopeFloor18);
        fv.fvPhase[j] += fv.fvInc[j];
    }
    return y;
}
