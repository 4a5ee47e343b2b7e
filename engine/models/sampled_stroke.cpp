/*
 * Sets up and renders SampledStroke voices. setupSampledStroke finds the pad's slot and the
 * design's row, then derives a snap-dependent attack A, a brightness Br, a decay scale D and a
 * pitch P from the velocity, the macros and one noise draw. articulate turns these into layer
 * gains, delays and pitches, which startAdpcmLayer applies to up to three layers. The longest
 * sounding layer then fixes the voice's length and envelopes. renderSampledStrokeSlice copies the
 * voice into a StrokeVoice, steps it sample by sample with stepLayer pulling codes through
 * decodeNext, and stores it back; the kit's snap macro is read again on every slice.
 */
#include "engine/models/sampled_stroke.h"

#include "engine/data/pad_tables.h"
#include "engine/data/stroke_rows.h"
#include "engine/data/stroke_samples.h"
#include "engine/data/stroke_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"
#include "engine/voice.h"

namespace {

// Inclusive bounds: a value of lo or hi is returned unchanged.
int32_t clampInt(int32_t x, int32_t lo, int32_t hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

// How long the gated articulation stays open, as a share of D seconds.
float gateShareOfPad(uint32_t pad) {
    // Pads 2, 3 and 12 have their own shares, and every other pad uses 0.089. For example, D =
    // 0.78 at 48 kHz on pad 3 gives a gate after about 0.78 × 48000 × 0.129 ≈ 4830 samples.
    switch (pad) {
        case 2:
            return 0.033f;
        case 3:
            return 0.129f;
        case 12:
            return 0.196f;
        default:
            return 0.089f;
    }
}

// What an articulation changes: layer gains, delays (ms), pitches and D.
struct Articulated {
    // Gains of layers 0, 1 and 2. Layer 2 stays silent at its default of 0 unless the articulation
    // gives it a gain.
    float gain[3];
    int32_t layer1DelayMs;  // start of layer 1 after the hit
    int32_t layer2DelayMs;  // start of layer 2
    float layer1Pitch;      // playback-rate factors of layers 1 and 2
    float layer2Pitch;
    float decay;  // the decay scale D after the articulation
};

// Starts from defaults and overrides only what the articulation's case sets. Delays are truncated
// to whole milliseconds, so a negative dn can shorten them. For example, flam with tA = 0.5 and dn
// = 0 gives layer 1 at int(7 + 7) = 14 ms and layer 2 at 14 + int(12 + 13) = 39 ms.
Articulated articulate(int32_t articulation, float v, float A, float Br, float D, float tA, float tB, float dn) {
    Articulated a = {{1.0f, 0.19f * A + 0.18f, 0.0f}, 0, 0, 1.0f, 0.963f, D};
    switch (articulation) {
        case 0:
            a.gain[1] = 0.31f * (1.0f - v) + 0.13f;
            break;
        case 1:
            a.gain[0] = 0.94f * A + 0.12f;
            a.gain[1] = 0.97f * (1.0f - A) + 0.12f;
            break;
        case 2:
            a.gain[1] = 0.16f * A + 0.17f;
            // Shortens D before it reaches the gate point, the body decay and nothing else.
            a.decay = 0.59f * D;
            break;
        case 3:
            a.gain[0] = 0.22f * A + 0.65f;
            a.gain[1] = 0.65f;
            a.layer1DelayMs = static_cast<int32_t>(13.0f * tA + 11.0f + 8.0f * dn);
            a.layer1Pitch = 1.012f;
            break;
        case StrokeFlamArticulation: {
            a.gain[0] = 0.77f;
            a.gain[1] = 0.6f;
            a.gain[2] = 0.09f * v + 0.43f;
            const int32_t e = static_cast<int32_t>(14.0f * tA + 7.0f + 3.0f * dn);
            a.layer1DelayMs = e;
            a.layer2DelayMs = e + static_cast<int32_t>(24.0f * tA + 13.0f);
            a.layer1Pitch = 0.942f;
            a.layer2Pitch = 1.069f;
            break;
        }
        case 5:
            a.gain[0] = 0.85f;
            a.gain[1] = 0.33f * A + 0.4f;
            a.layer1DelayMs = 1;
            break;
        case StrokeGatedArticulation:
            a.gain[1] = 0.15f * A + 0.27f;
            a.decay = 0.79f * D;
            break;
        case 7: {
            a.gain[0] = 0.84f;
            a.gain[1] = 0.48f;
            a.gain[2] = 0.35f;
            const int32_t e = static_cast<int32_t>(8.0f * tB + 7.0f);
            a.layer1DelayMs = e;
            // With tB = 0.5, e = int(11) = 11, so layer 2 starts at 2 × 11 + 3 = 25 ms.
            a.layer2DelayMs = 2 * e + 3;
            a.layer1Pitch = 1.037f;
            a.layer2Pitch = 0.97f;
            break;
        }
        case StrokeDragArticulation:
            a.gain[0] = 0.22f * (1.0f - A) + 0.78f;
            a.gain[1] = 0.47f * A + 0.15f;
            a.layer1DelayMs = static_cast<int32_t>(16.0f * (1.0f - v) + 8.0f);
            break;
        case 9:
            a.gain[1] = 0.25f * Br + 0.24f;
            a.layer1DelayMs = static_cast<int32_t>(6.0f * tA + 2.0f);
            a.decay = 1.17f * D;
            break;
        // Unknown articulations keep the defaults: layer 0 at full gain, layer 1 at 0.19A + 0.18
        // and no delays.
        default:
            break;
    }
    return a;
}

}  // namespace

namespace {

// adpcmDecodeNext, inlined into the slice loop.
[[gnu::always_inline]] inline float decodeNext(AdpcmLayer* layer) {
    // A finished clip returns 0 without touching predictor or stepIndex, so repeated calls stay at
    // 0.
    if (layer->nibblePos >= layer->nibbleCount) {
        return 0.0f;
    }
    // Two codes per byte, the low nibble first: code 0 is byte 0's low nibble and code 1 is its
    // high nibble.
    const uint32_t byte = layer->data[layer->nibblePos >> 1];
    const uint32_t code = (layer->nibblePos & 1u) == 0 ? (byte & 0xFu) : (byte >> 4);
    layer->nibblePos += 1;
    const int32_t s = ImaStepTable[layer->stepIndex];
    // The three magnitude bits add step, step/2 and step/4 onto step/8. Bit 3 makes the difference
    // negative.
    int32_t diff = s >> 3;
    if ((code & 4u) != 0) {
        diff += s;
    }
    if ((code & 2u) != 0) {
        diff += s >> 1;
    }
    if ((code & 1u) != 0) {
        diff += s >> 2;
    }
    const int32_t predicted = (code & 8u) != 0 ? layer->predictor - diff : layer->predictor + diff;
    // The predictor is held to 16 bits, and stepIndex to the table's bounds, so a long run of
    // large codes cannot leave the table.
    layer->predictor = clampInt(predicted, -32768, 32767);
    layer->stepIndex = clampInt(layer->stepIndex + ImaIndexTable[code & 7u], 0, ImaStepCount - 1);
    return static_cast<float>(layer->predictor) / 32768.0f;
}

}  // namespace

float adpcmDecodeNext(AdpcmLayer* layer) {
    return decodeNext(layer);
}

void startAdpcmLayer(AdpcmLayer* layer, int32_t clip, const KitState* kit, float pitch) {
    // clip is used directly as a directory index and is not checked here.
    const AdpcmDirectoryRow& row = AdpcmDirectory[clip];
    layer->data = AdpcmSamples + row.byteOffset;
    layer->nibbleCount = row.sampleCount;
    layer->stepIndex = ImaFirstStepIndex;
    // The step is the clip's rate relative to the kit's rate, times pitch. For example, clipRate
    // 22050 at 44100 Hz with pitch 1 gives 0.5, which is one new code every two output samples.
    layer->step = clampf(static_cast<float>(row.clipRate) * pitch * kit->invRate, 0.025f, 10.0f);
    // Decoding the first code here makes current the clip's first sample and nibblePos 1, before
    // any output is produced.
    layer->current = adpcmDecodeNext(layer);
}

int32_t setupSampledStroke(KitState* kit, uint32_t pad, float velocity) {
    // A hit is declined before a voice is taken when the kit is uninitialised, the pad is out of
    // range or the design is not a stroke design.
    if (!kitIsInitialised(kit) || pad >= static_cast<uint32_t>(PadCount) || kit->design < StrokeFirstDesign ||
        kit->design >= StrokeFirstDesign + StrokeDesignCount) {
        return 0;
    }
    const int32_t slot = PadStrokeSlot[pad];
    if (slot < 0 || slot >= StrokeSlotCount) {
        return 0;
    }
    // j is the design's index within the stroke designs. It selects the row and the timing tables.
    const int32_t j = kit->design - StrokeFirstDesign;
    const StrokeRow& row = StrokeRows[j][slot];
    const float R = kit->rate;
    const float iR = kit->invRate;
    const float v = clampf(velocity, 0.0f, 1.0f);
    const float drive = kit->macros[MacroDrive];
    const float decay = kit->macros[MacroDecay];
    const float metal = kit->macros[MacroMetal];
    const float snap = kit->macros[MacroSnap];
    const float tune = kit->macros[MacroTune];
    const float drift = kit->macros[MacroDrift];

    Voice* voice = kitStartVoice(kit, pad);
    SampledStrokeRegion* s = &voice->sampledStroke;
    voice->voiceKind = StrokeSlotVoiceKind[slot];
    s->strokeMarker = 1;
    s->strokeSlot = static_cast<int8_t>(slot);
    s->articulation = row.articulation;
    s->bodyEnv = 1.0f;
    s->gateEnv = 1.0f;
    s->snapEnv = 1.0f;

    // One draw of the kit's noise varies pitch, delays and pan.
    const float dn = drift * noiseBipolar(noiseNext(&kit->noiseState));

    const float tA = static_cast<float>(StrokeTimingA[j]) * 0.01f;
    const float tB = static_cast<float>(StrokeTimingB[j]) * 0.01f;
    // Velocity plus snap, held to 0..1. For example, v = 1 with snap 0.5 gives 0.89.
    const float A = clampf(0.72f * v + 0.17f + 0.3f * (snap - 0.5f), 0.0f, 1.0f);
    // For example, metal 0.35, v = 1 and tB = 0 give 0.29 + 0.25 = 0.54.
    const float Br = clampf(0.63f * (metal - 0.35f) + 0.29f * v + 0.38f * tB + 0.25f, 0.0f, 1.0f);
    // Quadratic in the decay macro. For example, decay 0.5 gives 0.425 + 0.28 + 0.2875 ≈ 0.99.
    const float D0 = 0.85f * decay + 0.28f + 1.15f * (decay * decay);
    const float P = (1.0f + 0.02f * dn) * tunePitchRatio(tune);

    const Articulated a = articulate(row.articulation, v, A, Br, D0, tA, tB, dn);
    const float D = a.decay;
    for (int i = 0; i < 3; ++i) {
        s->layerGain[i] = a.gain[i];
    }
    s->startDelay[0] = 0;
    // Millisecond delays become samples by truncation. For example, 14 ms at 48000 Hz gives 672.
    s->startDelay[1] = static_cast<int32_t>(static_cast<float>(a.layer1DelayMs) * 0.001f * R);
    s->startDelay[2] = static_cast<int32_t>(static_cast<float>(a.layer2DelayMs) * 0.001f * R);

    startAdpcmLayer(&s->layers[0], row.clipA, kit, P);
    startAdpcmLayer(&s->layers[1], row.clipB, kit, (1.0f - 0.017f * dn) * P * a.layer1Pitch);
    // Layer 2 replays clip A and is decoded only when the articulation gave it a gain.
    if (s->layerGain[2] > 0.0f) {
        startAdpcmLayer(&s->layers[2], row.clipA, kit, P * a.layer2Pitch);
    }

    // The voice lasts until its longest sounding layer has glided to 0.
    int32_t N = 0;
    for (int i = 0; i < 3; ++i) {
        if (s->layerGain[i] > 0.0f) {
            const AdpcmLayer& layer = s->layers[i];
            // The layer ends once every code is used, which takes nibbleCount / step samples after
            // its delay. For example, 8000 codes at step 0.5 give 16000 samples, plus 4 samples of
            // margin.
            const int32_t L =
                s->startDelay[i] + static_cast<int32_t>(static_cast<float>(layer.nibbleCount) / layer.step) + 4;
            N = L > N ? L : N;
        }
    }
    voice->length = N + 2;

    // Non-gated strokes put gateAt at N + 3. That is past the length N + 2, so gateEnv does not
    // fall while the voice sounds.
    s->gateAt = row.articulation == StrokeGatedArticulation ? static_cast<int32_t>(D * R * gateShareOfPad(pad)) : N + 3;
    // The body decays over a time proportional to the voice's length in seconds, N / R, with at
    // least 0.023 s.
    s->bodyDecay = decayPerSample(maxf((3.4f * (D * D) + 0.76f) * static_cast<float>(N) * iR, 0.023f), R);
    s->gateDecay = decayPerSample(0.008f * (1.0f - snap) + 0.01f, R);
    s->snapDecay = decayPerSample(0.011f * (1.0f - snap) + 0.013f, R);

    s->splitCoef = onePoleCoefficient(1600.0f + 6050.0f * Br, iR);
    s->brightness = 0.2f * A + 0.9f * Br + 0.32f;
    s->strokeDrive = 0.43f * drive + 0.86f;
    // Velocity enters twice. v = 1 gives 1 × 1 and v = 0 gives 0.58 × 0.13 ≈ 0.075 of the slot's
    // level.
    s->strokeLevel = (0.42f * v + 0.58f) * (0.87f * v + 0.13f) * StrokeSlotLevel[slot];

    // Flam and drag get wider sides than the other articulations.
    const float b = row.articulation == StrokeFlamArticulation
                        ? 0.28f
                        : (row.articulation == StrokeDragArticulation ? 0.14f : 0.065f);
    s->sideAmount = b * (0.52f * tA + 0.48f);

    const float pan = StrokeSlotPan[slot] + 0.041f * dn;
    // Only one side is lowered. A pan of 0.3 gives L 0.7 and R 1, and a pan of -0.2 gives L 1 and
    // R 0.8.
    voice->gainL = 1.0f - maxf(pan, 0.0f);
    voice->gainR = 1.0f + minf(pan, 0.0f);
    voice->send = (1.04f * tA + 0.18f) * StrokeSlotSend[slot];

    kitRaiseTail(kit, voice->length, kitBusTail(kit));
    return 1;
}

namespace {

// A stroke voice as the renderer sees it, held in locals over a slice: its
// region and the voice words it changes, stored back at the slice's end,
// and the choke's multiplier, which it only reads.
struct StrokeVoice {
    // A copy of the region. Changes reach the voice only through storeStrokeVoice.
    SampledStrokeRegion stroke;
    int32_t position;
    float chokeGain;
    // Side value of the latest sample, written by stepSampledStroke.
    float side;

    float chokeMultiplier;
};

StrokeVoice loadStrokeVoice(const Voice* voice) {
    StrokeVoice v;
    v.stroke = voice->sampledStroke;
    v.position = voice->position;
    v.chokeGain = voice->chokeGain;
    v.side = voice->side;
    v.chokeMultiplier = voice->chokeMultiplier;
    return v;
}

// chokeMultiplier is not written back, because the slice only reads it.
void storeStrokeVoice(const StrokeVoice& v, Voice* voice) {
    voice->sampledStroke = v.stroke;
    voice->position = v.position;
    voice->chokeGain = v.chokeGain;
    voice->side = v.side;
}

// One layer's interpolated sample at position p, scaled by its gain; 0 for
// a silent layer or one still waiting for its start.
[[gnu::always_inline]] inline float stepLayer(AdpcmLayer& layer, float gain, int32_t startDelay, int32_t p) {
    // The negated test also rejects a NaN gain. Before its delay, a layer neither outputs nor
    // advances, so its timeline starts at startDelay.
    if (!(gain > 0.0f) || p < startDelay) {
        return 0.0f;
    }
    const float out = gain * (layer.previous + layer.fraction * (layer.current - layer.previous));
    layer.fraction += layer.step;
    // A loop rather than a test, because a step above 1 needs several codes per sample. For
    // example, step 2.5 decodes two or three codes each sample.
    while (layer.fraction >= 1.0f) {
        layer.fraction -= 1.0f;
        layer.previous = layer.current;
        layer.current = decodeNext(&layer);
    }
    return out;
}

// One sample of the voice; snapDepth is how far the snap macro lifts the
// upper band at the start of the snap envelope.
[[gnu::always_inline]] inline float stepSampledStroke(StrokeVoice& voice, float snapDepth) {
    SampledStrokeRegion& s = voice.stroke;
    const int32_t p = voice.position;

    float out[3];
    out[0] = stepLayer(s.layers[0], s.layerGain[0], s.startDelay[0], p);
    out[1] = stepLayer(s.layers[1], s.layerGain[1], s.startDelay[1], p);
    out[2] = stepLayer(s.layers[2], s.layerGain[2], s.startDelay[2], p);

    const float sum = out[0] + out[1] + out[2];
    // The one-pole low band of the sum. Everything above it is what brightness and snap scale.
    s.splitState += s.splitCoef * (sum - s.splitState);
    // From gateAt on, the gate decays before it is used, so the sample at gateAt is already
    // reduced.
    if (p >= s.gateAt) {
        s.gateEnv *= s.gateDecay;
    }
    // For example, snapDepth 0.59 lifts the upper band by 1.59 at the hit. The lift fades towards
    // 1 as snapEnv decays.
    const float y = s.splitState + s.brightness * (sum - s.splitState) * (1.0f + snapDepth * s.snapEnv);
    const float yd = y * s.strokeDrive;
    const float g = voice.chokeGain * s.gateEnv * s.bodyEnv * s.strokeLevel;
    // Soft clip of the driven signal. yd = 1 gives 1 / 1.18 ≈ 0.85.
    const float result = g * yd / (1.0f + 0.18f * absf(yd));
    // The side is layer 1 against a mix of layers 0 and 2, under the same gain as the sample.
    voice.side = s.sideAmount * g * (out[1] - 0.25f * out[0] - 0.75f * out[2]);

    // Envelopes and the choke are advanced only after their use, so the first sample has them at
    // their starting values.
    s.snapEnv *= s.snapDecay;
    s.bodyEnv *= s.bodyDecay;
    voice.chokeGain *= voice.chokeMultiplier;
    voice.position = p + 1;
    return result;
}

void renderStrokeSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    StrokeVoice v = loadStrokeVoice(voice);
    // The macros only change between blocks.
    const float snapDepth = 1.18f * (kit->macros[MacroSnap] - 0.5f);
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = stepSampledStroke(v, snapDepth);
        side[k] = v.side;
    }
    storeStrokeVoice(v, voice);
}

// The stroke has one renderer.
constexpr SliceRenderers<0, 0> StrokeRenderers = {{renderStrokeSlice}, 0};

}  // namespace

void renderSampledStrokeSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    StrokeRenderers.render(kit, voice, sample, side, count);
}
