// The body layer per sample: the body signal blended into the layered
// voice, the advance of its phases, envelopes and gate, and its filter.
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/bank_frame.h"
#include "engine/models/body_layer.h"

namespace {

constexpr float SmallestNormal = 1.17549435e-38f;

// A tom's body: three swept sines, the noise band under level 2 and a
// touch of the faction's own colour.
float tomBody(const KitState* kit, const Voice* voice, const BankFrame& frame) {
    const BodyLayerRegion& body = voice->bodyLayer;
    const float m0 = body.bodyEnv[0];
    const float m1 = body.bodyEnv[1];
    const float m2 = body.bodyEnv[2];
    const float m3 = body.bodyEnv[3];
    const float su = sineLookup(kit->sineSegments, body.bodyPhase[0]);
    const float st = sineLookup(kit->sineSegments, body.bodyPhase[1]);
    const float so = sineLookup(kit->sineSegments, body.bodyPhase[2]);
    const float NB = frame.noiseBand;
    const float SV = frame.svfOut;
    const float HO = frame.holdOut;
    const float T = voice->noiseLpTone;
    const float fn = m2 * NB * body.bodyNoiseScale;
    switch (voice->faction) {
        case 0:
            return 0.48f * fn + 0.25f * m1 * so + m0 * saturate(1.8f * (0.84f * su + 0.16f * st * m1));
        case 1:
            return 0.95f * su * m0 + 0.16f * st * m1 + 0.19f * m1 * SV + 0.21f * fn;
        case 2:
            return 0.35f * fn + m0 * (0.91f * su + 0.22f * st) + 0.32f * m1 * so + 0.51f * m2 * T;
        case 3:
            return 0.92f * su * m0 + 0.3f * st * m1 + 0.22f * m2 * so + 0.55f * fn;
        case 4:
            return 0.89f * su * m0 + 0.28f * st * m1 + 0.28f * m2 * so + 0.39f * fn;
        case 5:
            return 0.98f * su * m0 + 0.3f * st * m1 + 0.28f * fn + 0.12f * m2 * HO;
        case 6:
            return 0.22f * st * m1 + 0.91f * su * m0 + 0.25f * m0 * so + 0.27f * fn;
        case 7:
            return 0.95f * su * m0 + 0.2f * st * m1 + m2 * (0.38f * so + 0.33f * NB);
        case 8:
            return saturate(1.55f * (0.94f * su * m0 + 0.29f * st * m1 + 0.62f * fn));
        case 9:
            return 0.26f * fn + m0 * (0.91f * su + 0.19f * st) + 0.35f * m1 * so + 0.28f * m2 * T;
        case 10:
            return 0.43f * fn + m0 * (0.92f * su + 0.19f * st) + 0.26f * m1 * SV;
        case 11:
            return 0.98f * su * m0 + 0.28f * st * m1 + 0.21f * m2 * so + 0.31f * fn;
        case 12:
            return 0.94f * su * m0 + 0.31f * st * m1 + 0.25f * m2 * so + 0.48f * fn;
        default:
            return 0.97f * su * m0 + 0.29f * st * m1 + 0.29f * so * m3 + 0.56f * fn;
    }
}

// The body of pads 1 and 4 in the factions where they stay layered voices;
// false for any other faction, which keeps the sample as it is.
bool strikeBody(const KitState* kit, const Voice* voice, const BankFrame& frame, float* bsig) {
    const BodyLayerRegion& body = voice->bodyLayer;
    const float m0 = body.bodyEnv[0];
    const float m1 = body.bodyEnv[1];
    const float m2 = body.bodyEnv[2];
    const float NB = frame.noiseBand;
    const float SV = frame.svfOut;
    const float P3 = frame.partial[3];
    const float S = voice->strikeEnv;
    float e = sineLookup(kit->sineSegments, body.bodyPhase[0]);
    if (voice->voiceKind == ClapKind) {
        e *= 0.65f;
    }
    const float fs = sineLookup(kit->sineSegments, body.bodyPhase[1]);
    const float l = NB * (0.63f * voice->noiseAmount + 0.75f);
    const float g = 0.61f * NB + 0.36f * fs;
    switch (voice->faction) {
        case 3:
            *bsig = saturate(1.53f * (0.42f * m0 * e + 1.09f * m1 * l + 0.49f * g * S + 0.23f * m2 * P3));
            return true;
        case 4:
            *bsig = 0.37f * m0 * e + 0.4f * m1 * l + (0.28f * fs + 0.92f * l) * S + 0.23f * m1 * SV;
            return true;
        case 5:
            *bsig = saturate(1.52f * (0.45f * m0 * e + 0.28f * fs * m1 + 1.11f * m1 * l + 0.39f * m2 * g));
            return true;
        case 10:
            *bsig = saturate(1.51f * (0.65f * m0 * e + 0.25f * m1 * fs + 1.23f * m1 * l + 0.44f * SV * body.bodyGate +
                                      0.4f * m2 * g));
            return true;
        default:
            return false;
    }
}

// bodySweep times the sweep envelope as a signed phase offset. The sweep
// is a difference of two audio-band steps, so it lies well inside int32;
// the clamp only keeps a stray value from being undefined.
uint32_t sweepOffset(float sweep, float envelope) {
    const float offset = clampf(sweep * envelope, -2147483520.0f, 2147483520.0f);
    return static_cast<uint32_t>(static_cast<int32_t>(offset));
}

}  // namespace

float renderBodyLayer(const KitState* kit, Voice* voice, const BankFrame& frame, float a) {
    const float mix = voice->bodyLayer.bodyMix;
    switch (voice->voiceKind) {
        case TomKind:
            return a + mix * (tomBody(kit, voice, frame) - a);
        case SnareKind:
        case ClapKind: {
            float bsig = 0.0f;
            if (strikeBody(kit, voice, frame, &bsig)) {
                return a + mix * (bsig - a);
            }
            return a;
        }
        case HatKind:
        case RimKind:
        case PercussionKind:
            if (voice->faction == 0) {
                return 0.7f * a + 0.36f * saturate(voice->bodyLayer.bodyDrive * a);
            }
            return a;
        default:
            return a;
    }
}

void advanceBodyLayer(Voice* voice) {
    BodyLayerRegion& body = voice->bodyLayer;
    const float sweepEnvelope = body.bodyEnv[3];
    body.bodyLfoPhase += body.bodyLfoInc;
    for (int j = 0; j < 4; ++j) {
        body.bodyEnv[j] = decayThenFlush(body.bodyEnv[j], body.bodyEnvCoef[j], EnvelopeFloor16);
    }
    for (int j = 0; j < 3; ++j) {
        body.bodyPhase[j] += body.bodyInc[j] + sweepOffset(body.bodySweep[j], sweepEnvelope);
    }
    if (body.bodyGateStart != 0 && voice->position > body.bodyGateStart) {
        body.bodyGate *= body.bodyGateCoef;
        // Kept out of the denormal range; that far down the gate adds
        // nothing a float can hold to the signals it scales.
        if (body.bodyGate < SmallestNormal) {
            body.bodyGate = 0.0f;
        }
    }
}

float svfStep(Voice* voice, float input, float scale) {
    BodyLayerRegion& body = voice->bodyLayer;
    const float k =
        clampf(body.bodySvfScale * scale * (0.29f * body.bodyBright + 0.76f + 0.08f * body.bodyEdge), 0.009f, 0.56f);
    body.bodySvfLow += k * body.bodySvfBand;
    body.bodySvfBand += k * (input - body.bodySvfLow - body.bodySvfDamping * body.bodySvfBand);
    return body.bodySvfLow;
}
