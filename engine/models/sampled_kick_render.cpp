// SampledKick renderer, a slice at a time: the four recordings read with
// cubic interpolation, the low-band swap, tone, sub and click layers, the
// drive and the envelopes. The voice's state is held in locals over the
// slice and stored back at its end.
#include "engine/dsp.h"
#include "engine/models/sampled_kick.h"
#include "engine/voice.h"

namespace {

// pcmRead, inlined into the slice loop.
[[gnu::always_inline]] inline float readLayer(PcmLayer* layer) {
    const uint32_t position = layer->position;
    if (position >= layer->end) {
        return 0.0f;
    }
    // The zeros around every recording make the neighbours at either end safe.
    const int16_t* x = layer->data + (position >> 16);
    const float t = static_cast<float>(static_cast<int32_t>(position & 0xFFFFu)) / 65536.0f;
    const float xm1 = static_cast<float>(x[-1]);
    const float x0 = static_cast<float>(x[0]);
    const float x1 = static_cast<float>(x[1]);
    const float x2 = static_cast<float>(x[2]);
    const float k1 = 0.5f * (x1 - xm1);
    const float k2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float k3 = 1.5f * (x0 - x1) + 0.5f * (x2 - xm1);
    layer->position = position + layer->step;
    return (x0 + t * (k1 + t * (k2 + t * k3))) / 32768.0f;
}

}  // namespace

float pcmRead(PcmLayer* layer) {
    return readLayer(layer);
}

namespace {

// A kick voice as the renderer sees it, held in locals over a slice: its
// region and the voice fields it reads, the first group of which it also
// changes and stores back at the slice's end.
struct KickVoice {
    SampledKickRegion kick;
    int32_t position;
    float chokeGain;
    float envelopeLevel[2];

    float chokeMultiplier;
};

KickVoice loadKickVoice(const Voice* voice) {
    KickVoice v;
    v.kick = voice->sampledKick;
    v.position = voice->position;
    v.chokeGain = voice->chokeGain;
    v.envelopeLevel[0] = voice->envelopeLevel[0];
    v.envelopeLevel[1] = voice->envelopeLevel[1];
    v.chokeMultiplier = voice->chokeMultiplier;
    return v;
}

void storeKickVoice(const KickVoice& v, Voice* voice) {
    voice->sampledKick = v.kick;
    voice->position = v.position;
    voice->chokeGain = v.chokeGain;
    voice->envelopeLevel[0] = v.envelopeLevel[0];
    voice->envelopeLevel[1] = v.envelopeLevel[1];
}

// One sample of the voice; driveRest is the drive's output at silence.
[[gnu::always_inline]] inline float stepSampledKick(KickVoice& voice, float driveRest) {
    SampledKickRegion* kick = &voice.kick;
    const int32_t p = voice.position;

    float a = readLayer(&kick->layers[KickBodyLayer]);

    // The body's two-pole low band is replaced, in the proportion lowAmount,
    // by the low recording's.
    if (kick->lowAmount > 0.0f) {
        const float d = readLayer(&kick->layers[KickLowLayer]);
        const float k = kick->splitCoef;
        kick->bodyLow[0] += k * (a - kick->bodyLow[0]);
        kick->bodyLow[1] += k * (kick->bodyLow[0] - kick->bodyLow[1]);
        kick->lowLow[0] += k * (d - kick->lowLow[0]);
        kick->lowLow[1] += k * (kick->lowLow[0] - kick->lowLow[1]);
        a += kick->lowAmount * (kick->lowSign * kick->lowLow[1] - kick->bodyLow[1]);
    }

    kick->toneState += kick->toneCoef * (a - kick->toneState);
    const float y = kick->toneState + kick->toneAmount * (a - kick->toneState);
    const float m = kick->mainEnv * y;

    // The sub follows the enveloped body; its envelopes are used before
    // this sample's decay.
    kick->subState += kick->subCoef * (m - kick->subState);
    const float sub = kick->subLevel * kick->subState * (1.0f - kick->subRise) * kick->subFall;
    kick->subRise *= kick->subRiseDecay;
    kick->subFall *= kick->subFallDecay;

    // Once the click has faded its recordings are no longer read.
    float click = 0.0f;
    if (kick->clickEnv > 1.5e-4f) {
        float b = readLayer(&kick->layers[KickClick1Layer]);
        if (kick->clickMix < 1.0f) {
            const float b2 = readLayer(&kick->layers[KickClick2Layer]);
            b = b2 + kick->clickMix * (b - b2);
        }
        kick->clickLow1 += kick->clickHighCoef * (b - kick->clickLow1);
        kick->clickLow2 += kick->clickLowCoef * (kick->clickLow1 - kick->clickLow2);
        click = kick->clickLevel * kick->clickEnv * (kick->clickLow1 - kick->clickLow2);
        if (p >= kick->clickHold) {
            kick->clickEnv *= kick->clickDecay;
        }
    }

    const float s = m + sub + click;

    // Asymmetric drive, offset so that silence stays silence; it relaxes
    // towards driveFloor of its amount after the attack.
    const float q = saturate(kick->kickDrive * (s + kick->driveBias)) - driveRest;
    const float amount = kick->driveAmount * (kick->driveFloor + (1.0f - kick->driveFloor) * kick->driveEnv);
    kick->driveEnv *= kick->driveEnvDecay;
    const float out = s + amount * (q - s);

    if (p == kick->releaseAt) {
        kick->mainDecay = minf(kick->mainDecay, kick->releaseDecay);
    }
    if (p >= kick->mainHold) {
        kick->mainEnv *= kick->mainDecay;
    }

    voice.position = p + 1;
    voice.envelopeLevel[0] = kick->mainEnv;
    voice.envelopeLevel[1] = kick->clickEnv;

    voice.chokeGain *= voice.chokeMultiplier;
    return voice.chokeGain * out * kick->kickLevel;
}

void renderKickSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    (void)kit;
    const float sideValue = voice->side;  // a kick has no width
    KickVoice v = loadKickVoice(voice);
    // The drive and its bias stay as they are over the slice.
    const float driveRest = saturate(v.kick.kickDrive * v.kick.driveBias);
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = stepSampledKick(v, driveRest);
        side[k] = sideValue;
    }
    storeKickVoice(v, voice);
}

// The kick has one renderer.
constexpr SliceRenderers<0, 0> KickRenderers = {{renderKickSlice}, 0};

}  // namespace

void renderSampledKickSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    KickRenderers.render(kit, voice, sample, side, count);
}
