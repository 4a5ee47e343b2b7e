// SampledKick set-up: the recordings, layers, envelopes and levels of a
// kick hit, from its row and the macros. The slice renderer is in
// sampled_kick_render.cpp.
#include "engine/models/sampled_kick.h"

#include "engine/data/kick_models.h"
#include "engine/data/kick_rows.h"
#include "engine/data/kick_samples.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"
#include "engine/voice.h"

namespace {

// Pad 0 of this design has no velocity layer: it plays the body its recipe
// names, and its click, sub and release miss the layer's shaping.
constexpr int32_t UnlayeredKickDesign = 198;

// A layer at the start of a recording, read x recording samples per output
// sample. x is always positive, so the rounded 16.16 step goes through int32.
void startLayer(PcmLayer* layer, int32_t recording, float x) {
    const PcmDirectoryRow& row = PcmDirectory[recording];
    layer->data = &PcmSamples[row.firstSample];
    layer->position = 0;
    layer->step = static_cast<uint32_t>(static_cast<int32_t>(x * 65536.0f + 0.5f));
    layer->end = row.sampleCount * 65536u;
}

// Output samples a layer lasts before it reaches its end.
float layerSamples(const PcmLayer& layer) {
    return static_cast<float>(layer.end) / static_cast<float>(layer.step);
}

// The velocity-layered designs shape click, sub and release by velocity.
void applyVelocityLayer(const KitState* kit, const KickVelocityLayer& layer, float v, SampledKickRegion* kick) {
    const float decay = kit->macros[MacroDecay];
    const float x = clampf((v - 0.42f) / 0.54f, 0.0f, 1.0f);
    float t1 = static_cast<float>(layer.releaseMs) * 0.001f * (0.64f * decay + 0.68f);
    float t2 = static_cast<float>(layer.releaseDecayMs) * 0.001f * (0.64f * decay + 0.68f);
    switch (layer.layerMode) {
        case 0:
            kick->clickLevel *= 0.72f + 0.38f * x;
            break;
        case 1:
            kick->clickLevel *= 0.68f + 0.43f * x;
            t1 *= 1.55f - 0.57f * x;
            t2 *= 1.25f - 0.32f * x;
            break;
        case 2:
            kick->clickLevel *= 0.35f + 0.77f * x;
            t1 *= 1.15f - 0.18f * x;
            break;
        case 4:
            kick->clickLevel *= 0.46f + 0.7f * x;
            kick->subLevel *= 0.72f + 0.32f * x;
            t1 *= 0.5f + 0.62f * x;
            t2 *= 0.62f + 0.43f * x;
            break;
        case 5:
            kick->clickLevel *= 0.5f + 0.57f * x;
            t1 *= 0.62f + 0.41f * x;
            break;
        case 6:
            kick->clickLevel *= 0.58f + 0.6f * x;
            break;
        default:
            break;
    }
    if (layer.releaseMs != 0) {
        kick->releaseAt = static_cast<int32_t>(kit->rate * t1);
        kick->releaseDecay = decayPerSample(t2, kit->rate);
    }
}

}  // namespace

int32_t kickVelocityBody(int32_t sampleA, float v) {
    const int32_t a = sampleA;
    if (a == 43) {
        return v < 0.52f ? 41 : 43;
    }
    if (a == 44 || a == 45) {
        return v < 0.63f ? 44 : 45;
    }
    if (a >= 46 && a <= 48) {
        return v < 0.52f ? 46 : (v < 0.79f ? 47 : 48);
    }
    if (a == 50) {
        return v < 0.54f ? 49 : 50;
    }
    if (a >= 10 && a <= 27) {
        const int32_t soft = a - (a - 10) % 3;
        return soft + (v < 0.52f ? 0 : (v < 0.79f ? 1 : 2));
    }
    return a;
}

namespace {

// Values of the hit that several set-up steps share.
struct KickHit {
    const PcmKickRecord* rec;
    const PcmKickModel* model;
    const KickVelocityLayer* layer;  // null for designs without velocity layers
    int32_t body;                    // the body recording after velocity layering
    float velocity;                  // 0..1
    float drift;                     // (drift - 0.35) times the hit's draw
};

// Velocity layers: the designs from KickVelocityFirstDesign on, but for
// pad 0 of UnlayeredKickDesign, which has none.
const KickVelocityLayer* velocityLayerOf(int32_t design, uint32_t pad, int32_t half) {
    const bool layered = design >= KickVelocityFirstDesign && !(design == UnlayeredKickDesign && pad == 0);
    return layered ? &KickVelocityLayers[design - KickVelocityFirstDesign][half] : nullptr;
}

// Drift varies body pitch, click pitch and click level from the second of
// four draws; the kit keeps the fourth state.
float drawDrift(KitState* kit) {
    const float drift = kit->macros[MacroDrift];
    noiseNext(&kit->noiseState);
    const float n = noiseBipolar(noiseNext(&kit->noiseState));
    noiseNext(&kit->noiseState);
    noiseNext(&kit->noiseState);
    return (drift - 0.35f) * n;
}

// The recordings are at 44.1 kHz; body and low are pitched to the recipe,
// within limits that keep them sounding like their drum. The two clicks
// play at one step set by the tightness.
void startLayers(const KitState* kit, SampledKickRegion* kick, const KickHit& hit) {
    const PcmKickRecord& rec = *hit.rec;
    const float invRate = kit->invRate;
    const float tune = kit->macros[MacroTune];
    const float dn = hit.drift;
    const float pitch = tunePitchRatio(tune) * 44100.0f * invRate;
    const float pitchHz = static_cast<float>(rec.pitchHz);
    const float bodyRatio = clampf(pitchHz / PcmDirectory[hit.body].rootHz, 0.74f, 1.32f);
    const float lowRatio = clampf(pitchHz / PcmDirectory[rec.sampleD].rootHz, 0.72f, 1.28f);

    const float tightness = static_cast<float>(rec.tightness);
    const float clickStep = invRate * 44100.0f * (0.97f + 0.00075f * tightness + 0.035f * dn);
    startLayer(&kick->layers[KickBodyLayer], hit.body, bodyRatio * pitch * (1.0f + 0.017f * dn));
    startLayer(&kick->layers[KickClick1Layer], rec.sampleB, clickStep);
    startLayer(&kick->layers[KickClick2Layer], rec.sampleC, clickStep);
    startLayer(&kick->layers[KickLowLayer], rec.sampleD, pitch * lowRatio);
}

// The click blend, the low layer's share and sign, and the click's level,
// filters and envelope.
void setUpClickAndLow(const KitState* kit, SampledKickRegion* kick, const KickHit& hit) {
    const PcmKickRecord& rec = *hit.rec;
    const float invRate = kit->invRate;
    const float metal = kit->macros[MacroMetal];
    const float snap = kit->macros[MacroSnap];
    const float v = hit.velocity;
    const float tightness = static_cast<float>(rec.tightness);
    kick->clickMix = rec.sampleB == rec.sampleC ? 1.0f : clampf((v - 0.38f) / 0.48f, 0.0f, 1.0f);
    const int32_t lowMix = rec.lowMix;
    kick->lowAmount = static_cast<float>(lowMix < 0 ? -lowMix : lowMix) * 0.01f;
    kick->lowSign = lowMix < 0 ? -1.0f : 1.0f;
    kick->splitCoef = onePoleCoefficient(static_cast<float>(rec.splitHz), invRate);

    kick->clickLevel = (1.0f + 0.24f * hit.drift) * (0.51f + 0.49f * v) * (0.22f + 1.52f * snap) *
                       static_cast<float>(rec.clickPercent) * 0.01f;
    kick->clickHighCoef =
        onePoleCoefficient(hit.model->clickHighHz * (0.42f + 1.34f * metal + 0.0015f * tightness), invRate);
    kick->clickLowCoef = onePoleCoefficient(hit.model->clickLowHz * (1.18f - 0.57f * metal), invRate);

    kick->clickDecay =
        decayPerSample((0.18f * v + 0.46f * snap + 0.68f) * static_cast<float>(rec.clickMs) * 0.001f, kit->rate);
    kick->clickHold = static_cast<int32_t>((0.0027f * snap + 0.0009f) * kit->rate);
}

// The body's hold and decay, the release of the models that have one, and
// the sub, tone and drive envelopes.
void setUpEnvelopes(const KitState* kit, SampledKickRegion* kick, const KickHit& hit) {
    const PcmKickRecord& rec = *hit.rec;
    const PcmKickModel& model = *hit.model;
    const float rate = kit->rate;
    const float invRate = kit->invRate;
    const float decay = kit->macros[MacroDecay];
    const float metal = kit->macros[MacroMetal];
    const float decayMs = static_cast<float>(rec.decayMs);
    kick->mainDecay = decayPerSample((0.2f * decay + 0.14f + 5.35f * (decay * decay)) * decayMs * 0.001f, rate);
    kick->mainHold = static_cast<int32_t>((0.8f * decay + 0.6f) * rate * 0.001f * model.holdMs);

    kick->releaseAt = -1;
    if (model.hasRelease != 0.0f) {
        kick->releaseAt = static_cast<int32_t>(rate * (0.037f + (1.5f * decay + 0.32f) * decayMs * 0.36f * 0.001f));
    }
    kick->releaseDecay = decayPerSample(0.115f * decay + 0.026f, rate);

    kick->subCoef = onePoleCoefficient(165.0f, invRate);
    kick->toneCoef = onePoleCoefficient(290.0f + 355.0f * metal, invRate);
    kick->subRiseDecay = decayPerSample(0.021f, rate);
    kick->subFallDecay = decayPerSample(0.31f, rate);
    kick->driveEnvDecay = decayPerSample(0.00032f * static_cast<float>(rec.tightness) + 0.028f, rate);
    kick->subRise = 1.0f;
    kick->subFall = 1.0f;
    kick->mainEnv = 1.0f;
    kick->clickEnv = 1.0f;
    kick->driveEnv = 1.0f;
}

// Tone, sub and drive amounts and the kick's level.
void setUpLevels(const KitState* kit, SampledKickRegion* kick, const KickHit& hit) {
    const PcmKickRecord& rec = *hit.rec;
    const PcmKickModel& model = *hit.model;
    const float drive = kit->macros[MacroDrive];
    const float metal = kit->macros[MacroMetal];
    const float snap = kit->macros[MacroSnap];
    const float v = hit.velocity;
    kick->toneAmount = (0.2f * v + 0.8f) * (0.36f * snap + 0.84f + 0.23f * (metal - 0.35f));
    kick->subLevel = (0.16f * v + 0.84f) * PcmKickSubLevel[rec.kickModel];

    kick->kickDrive = model.driveDepth * (3.25f * drive + 0.009f * static_cast<float>(rec.drivePercent) + 0.43f) + 1.0f;
    kick->driveAmount = clampf(0.5f * model.driveDepth + 0.12f + 0.3f * drive, 0.0f, 1.0f);
    kick->driveBias = model.driveBias;
    kick->driveFloor = model.driveFloor;

    kick->kickLevel = 0.95f * v * (0.04f * v + 0.96f);
}

// Only the second kick of the boomier voicings feeds the reverb a little.
// The voice lasts as long as its body (and a low layer in use), and at
// least 95 ms; a dry kick only needs the bus to ring out its own short tail.
void setUpSendAndLength(KitState* kit, Voice* voice, uint32_t pad, const KickHit& hit) {
    const SampledKickRegion* kick = &voice->sampledKick;
    const float rate = kit->rate;
    const int32_t kickModel = hit.rec->kickModel;
    const bool sends = pad == 8 && kickModel >= PcmKickBoomyModelFirst && kickModel <= PcmKickBoomyModelLast;
    voice->send = sends ? 0.021f : 0.0f;

    float samples = maxf(layerSamples(kick->layers[KickBodyLayer]), 0.095f * rate);
    if (kick->lowAmount > 0.0f) {
        samples = maxf(samples, layerSamples(kick->layers[KickLowLayer]));
    }
    voice->length = static_cast<int32_t>(samples) + 2;

    const uint32_t tail = voice->send == 0.0f ? static_cast<uint32_t>(0.33f * rate) : kitBusTail(kit);
    kitRaiseTail(kit, voice->length, tail);
}

}  // namespace

int32_t setupSampledKick(KitState* kit, uint32_t pad, float velocity) {
    if (!kitIsInitialised(kit) || (pad != 0 && pad != 8) || kit->design < 0 || kit->design >= KitDesignKickRowCount) {
        return 0;
    }
    const int32_t design = kit->design;
    const int32_t kickRow = KitDesignKickRow[design];
    if (kickRow == 0) {
        return 0;
    }
    const int32_t half = pad == 8 ? 1 : 0;
    KickHit hit;
    hit.rec = &PcmKickRows[kickRow - 1][half];
    hit.model = &PcmKickModels[hit.rec->kickModel];
    hit.velocity = clampf(velocity, 0.0f, 1.0f);

    Voice* voice = kitBeginSampledKick(kit, pad, hit.velocity);
    SampledKickRegion* kick = &voice->sampledKick;

    hit.layer = velocityLayerOf(design, pad, half);
    hit.body = hit.rec->sampleA;
    if (hit.layer != nullptr && hit.layer->layerMode < KickLayerModesWithBody) {
        hit.body = kickVelocityBody(hit.body, hit.velocity);
    }

    voice->voiceKind = pad == 0 ? KickKind : LowKickKind;
    voice->gainL = 1.0f;
    voice->gainR = 1.0f;
    kick->kickMarker = 1;

    hit.drift = drawDrift(kit);
    startLayers(kit, kick, hit);
    setUpClickAndLow(kit, kick, hit);
    setUpEnvelopes(kit, kick, hit);
    setUpLevels(kit, kick, hit);
    if (hit.layer != nullptr) {
        applyVelocityLayer(kit, *hit.layer, hit.velocity, kick);
    }
    setUpSendAndLength(kit, voice, pad, hit);
    return 1;
}
