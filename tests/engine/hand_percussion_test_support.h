// Helpers of the hand-percussion tests: kits with set macros, the voice a
// hit started, the model's own output of a voice and spectra.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "engine/data/hand_perc_tables.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "engine_test_support.h"

namespace handtest {

constexpr uint32_t HandPads[HandPercSlotCount] = {13, 5, 14, 6, 9, 15};
constexpr double Pi = 3.14159265358979323846;

// Drive, decay, metal, space, tune, snap, drift.
struct Macros {
    float value[7];
};
constexpr Macros Neutral = {{0.35f, 0.5f, 0.4f, 0.38f, 0.5f, 0.46f, 0.0f}};
constexpr Macros Defaults = {{0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.35f}};
constexpr Macros AllLow = {{0, 0, 0, 0, 0, 0, 0}};
constexpr Macros AllHigh = {{1, 1, 1, 1, 1, 1, 1}};
constexpr Macros Mixed = {{1, 0, 1, 0, 1, 0, 1}};
constexpr Macros OtherMix = {{0, 1, 0, 1, 0, 1, 0}};

inline void setMacros(KitState* kit, const Macros& m) {
    for (uint32_t i = 0; i < 7; ++i) {
        kitSetMacro(kit, i, m.value[i]);
    }
}

inline enginetest::KitPtr handKit(uint32_t design, float rate, const Macros& m = Neutral) {
    enginetest::KitPtr kit = enginetest::makeKit(design, rate);
    setMacros(kit.get(), m);
    return kit;
}

inline const HandPercEntry& entryOf(uint32_t design, int slot) {
    return HandPercRows[design - HandPercDesignFirst].slot[slot];
}

// The HandPercussion voice of the pad that has not rendered yet, or null.
inline Voice* startedHand(KitState* kit, uint32_t pad) {
    for (Voice& voice : kit->voices) {
        if (voice.active != 0 && voice.designVariant == HandPercussionVariant &&
            voice.pad == static_cast<int32_t>(pad) && voice.position == 0) {
            return &voice;
        }
    }
    return nullptr;
}

// The model's own mono output of a copy of the voice.
inline std::vector<float> renderCopy(const KitState* kit, Voice voice, int32_t frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (float& sample : out) {
        sample = renderVoiceSample(kit, &voice);
    }
    return out;
}

inline double decayCoefficientOf(double seconds, double rate) {
    return 1.0 - 4.60517 / (seconds * rate + 2.302585);
}

using enginetest::hannSpectrum;

// Power-weighted mean frequency of a magnitude spectrum.
inline double centroidHz(const std::vector<double>& magnitude, double binHz) {
    double weighted = 0.0;
    double total = 0.0;
    for (size_t i = 1; i < magnitude.size(); ++i) {
        const double p = magnitude[i] * magnitude[i];
        weighted += p * static_cast<double>(i) * binHz;
        total += p;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// Frequency of the strongest bin between lo and hi.
inline double strongestHz(const std::vector<double>& magnitude, double binHz, double lo, double hi) {
    size_t best = 0;
    for (size_t i = static_cast<size_t>(lo / binHz); i < magnitude.size() && i * binHz <= hi; ++i) {
        if (best == 0 || magnitude[i] > magnitude[best]) {
            best = i;
        }
    }
    return static_cast<double>(best) * binHz;
}

}  // namespace handtest
