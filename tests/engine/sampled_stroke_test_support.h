// What the sampled stroke's tests share: the stroke voice of a pad, macro
// sets, and the set-up values a hit should give, worked out from the
// recipe tables independently of the model's code.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/pad_tables.h"
#include "engine/data/stroke_rows.h"
#include "engine/data/stroke_samples.h"
#include "engine/data/stroke_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine_test_support.h"

namespace stroketest {

// The pads are listed in slot order, so PadStrokeSlot[StrokePads[slot]] == slot.
constexpr uint32_t StrokePads[8] = {1, 2, 3, 4, 7, 10, 11, 12};

// Returns the last active voice on the pad in array order that carries a nonzero stroke marker, or
// null if none does. The marker keeps other voice types on the same pad from matching.
inline Voice* strokeVoiceOf(KitState* kit, uint32_t pad) {
    Voice* found = nullptr;
    for (Voice& voice : kit->voices) {
        if (voice.active != 0 && voice.pad == static_cast<int32_t>(pad) && voice.sampledStroke.strokeMarker != 0) {
            found = &voice;
        }
    }
    return found;
}

using enginetest::Macros;
using enginetest::setMacros;
const Macros Defaults = enginetest::DefaultMacros;
// All low, all high, and two mixes.
const Macros Extremes[4] = {{0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}, {1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1, 0}};

// The design must lie within the special range and the pad must have a stroke slot; otherwise the
// indices fall outside the tables.
inline const StrokeRow& rowOf(uint32_t design, uint32_t pad) {
    return StrokeRows[design - StrokeFirstDesign][PadStrokeSlot[pad]];
}

// The set-up's values for a hit, from the recipe and the drift sample n.
struct Expected {
    float gain[3];
    int32_t delay[3];
    float step[3];
    int32_t length;
    int32_t gateAt;
    float gainL, gainR, send, level, side, brightness;
};

inline Expected expectedSetup(const KitState* kit, uint32_t pad, float velocity, float n) {
    const uint32_t j = static_cast<uint32_t>(kit->design - StrokeFirstDesign);
    const int slot = PadStrokeSlot[pad];
    const StrokeRow& row = StrokeRows[j][slot];
    const float R = kit->rate;
    // Only velocities above 1 are clamped; lower velocities pass through unchanged.
    const float v = velocity > 1.0f ? 1.0f : velocity;
    const float* m = kit->macros;
    // The drift macro scales the noise draw, so drift 0 removes every random offset below.
    const float dn = m[MacroDrift] * n;
    const float tA = StrokeTimingA[j] * 0.01f, tB = StrokeTimingB[j] * 0.01f;
    const float A = clampf(0.72f * v + 0.17f + 0.3f * (m[MacroSnap] - 0.5f), 0.0f, 1.0f);
    const float Br = clampf(0.63f * (m[MacroMetal] - 0.35f) + 0.29f * v + 0.38f * tB + 0.25f, 0.0f, 1.0f);
    float D = 0.85f * m[MacroDecay] + 0.28f + 1.15f * (m[MacroDecay] * m[MacroDecay]);
    // Tune maps to an octave either side: 0.5 gives exp(0) = 1, and 1 gives exp(ln 2) = 2.
    const float P = (1.0f + 0.02f * dn) * fastExp((2.0f * m[MacroTune] - 1.0f) * 0.6931472f);
    Expected e{};
    // By default the third layer is silent. Only articulations 4 and 7 give it a gain.
    float g[3] = {1.0f, 0.19f * A + 0.18f, 0.0f};
    int d1 = 0, d2 = 0;
    // pB and pC are the pitch ratios of the second and third layers.
    float pB = 1.0f, pC = 0.963f;
    const int art = row.articulation;
    if (art == 0) g[1] = 0.31f * (1.0f - v) + 0.13f;
    if (art == 1) {
        g[0] = 0.94f * A + 0.12f;
        g[1] = 0.97f * (1.0f - A) + 0.12f;
    }
    if (art == 2) {
        g[1] = 0.16f * A + 0.17f;
        D = 0.59f * D;
    }
    if (art == 3) {
        g[0] = 0.22f * A + 0.65f;
        g[1] = 0.65f;
        d1 = int(13.0f * tA + 11.0f + 8.0f * dn);
        pB = 1.012f;
    }
    if (art == 4) {
        g[0] = 0.77f;
        g[1] = 0.6f;
        g[2] = 0.09f * v + 0.43f;
        d1 = int(14.0f * tA + 7.0f + 3.0f * dn);
        d2 = d1 + int(24.0f * tA + 13.0f);
        pB = 0.942f;
        pC = 1.069f;
    }
    if (art == 5) {
        g[0] = 0.85f;
        g[1] = 0.33f * A + 0.4f;
        d1 = 1;
    }
    if (art == 6) {
        g[1] = 0.15f * A + 0.27f;
        D = 0.79f * D;
    }
    if (art == 7) {
        g[0] = 0.84f;
        g[1] = 0.48f;
        g[2] = 0.35f;
        d1 = int(8.0f * tB + 7.0f);
        d2 = 2 * d1 + 3;
        pB = 1.037f;
        pC = 0.97f;
    }
    if (art == 8) {
        g[0] = 0.22f * (1.0f - A) + 0.78f;
        g[1] = 0.47f * A + 0.15f;
        d1 = int(16.0f * (1.0f - v) + 8.0f);
    }
    if (art == 9) {
        g[1] = 0.25f * Br + 0.24f;
        d1 = int(6.0f * tA + 2.0f);
        D = 1.17f * D;
    }
    // The third layer replays clipA.
    const int clips[3] = {row.clipA, row.clipB, row.clipA};
    const float pitch[3] = {P, (1.0f - 0.017f * dn) * P * pB, P * pC};
    // Millisecond delays become samples, truncated toward zero.
    const int delays[3] = {0, int(float(d1) * 0.001f * R), int(float(d2) * 0.001f * R)};
    int32_t N = 0;
    for (int i = 0; i < 3; ++i) {
        e.gain[i] = g[i];
        e.delay[i] = delays[i];
        const AdpcmDirectoryRow& clip = AdpcmDirectory[clips[i]];
        e.step[i] =
            i == 2 && !(g[2] > 0.0f) ? 0.0f : clampf(float(clip.clipRate) * pitch[i] * kit->invRate, 0.025f, 10.0f);
        if (g[i] > 0.0f) {
            // Each sounding layer ends at its delay plus its codes divided by step, plus 4
            // samples. Clip 0 at step 0.5 with no delay gives 4320 / 0.5 + 4 = 8644.
            const int32_t L = delays[i] + int32_t(float(clip.sampleCount) / e.step[i]) + 4;
            N = L > N ? L : N;
        }
    }
    e.length = N + 2;
    const float share = pad == 2 ? 0.033f : pad == 3 ? 0.129f : pad == 12 ? 0.196f : 0.089f;
    // Apart from articulation 6, gateAt is N + 3, past the voice's length of N + 2, so the gate
    // never closes.
    e.gateAt = art == 6 ? int32_t(D * R * share) : N + 3;
    const float pan = StrokeSlotPan[slot] + 0.041f * dn;
    // A positive pan lowers the left gain and a negative pan lowers the right gain, by the pan's
    // size.
    e.gainL = 1.0f - (pan > 0.0f ? pan : 0.0f);
    e.gainR = 1.0f + (pan < 0.0f ? pan : 0.0f);
    e.send = (1.04f * tA + 0.18f) * StrokeSlotSend[slot];
    e.level = (0.42f * v + 0.58f) * (0.87f * v + 0.13f) * StrokeSlotLevel[slot];
    e.side = (art == 4 ? 0.28f : art == 8 ? 0.14f : 0.065f) * (0.52f * tA + 0.48f);
    e.brightness = 0.2f * A + 0.9f * Br + 0.32f;
    return e;
}

// The bipolar noise sample the next hit on the kit will draw.
inline float nextDrift(const KitState* kit) {
    // The state is copied, so the kit's noise state stays untouched.
    uint32_t state = kit->noiseState;
    return noiseBipolar(noiseNext(&state));
}

// The whole voice rendered straight from its renderer (no bus).
inline std::vector<float> voiceSamples(const KitState* kit, Voice* voice, std::vector<float>* side = nullptr) {
    std::vector<float> out;
    // Renders from the voice's current position to its length. A voice already at or past its
    // length gives an empty result.
    while (voice->position < voice->length) {
        out.push_back(renderSampledStroke(kit, voice));
        if (side != nullptr) side->push_back(voice->side);
    }
    return out;
}

}  // namespace stroketest
