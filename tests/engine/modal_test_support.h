// Helpers of the modal-percussion tests: starting a Modal voice on a kit,
// rendering it on its own or through the kit, and measuring spectra.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "engine/data/modal_tables.h"
#include "engine/models/modal.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "program_designs.h"

namespace modaltest {

using enginetest::KitPtr;
using enginetest::makeKit;
// The designs whose pads 7, 9, 10 and 15 reach the modal model through
// kitTriggerPad.
using enginetest::FactionProgramDesigns;

constexpr uint32_t ModalPads[4] = {7, 9, 10, 15};

inline int slotOfPad(uint32_t pad) {
    return pad == 7 ? 0 : pad == 9 ? 1 : pad == 10 ? 2 : 3;
}

inline const ModalEntry& entryOf(int design, uint32_t pad) {
    return ModalRows[design].slot[slotOfPad(pad)];
}

// A kit with drift 0 (no random pitch or pan) and, unless asked, no reverb
// or echo return, so the kit output is the dry voice through the bus.
inline KitPtr quietKit(int design, float rate, float space = 0.0f) {
    KitPtr kit = makeKit(static_cast<uint32_t>(design), rate);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    kitSetMacro(kit.get(), MacroSpace, space);
    return kit;
}

// Hits the pad through kitTriggerPad and returns the voice it started (the
// one that was inactive before and is active now), or null.
inline Voice* hit(KitState* kit, uint32_t pad, float velocity) {
    bool wasActive[VoiceCount];
    for (int i = 0; i < VoiceCount; ++i) {
        wasActive[i] = kit->voices[i].active != 0;
    }
    kitTriggerPad(kit, pad, velocity);
    for (int i = 0; i < VoiceCount; ++i) {
        if (!wasActive[i] && kit->voices[i].active != 0) {
            return &kit->voices[i];
        }
    }
    return nullptr;
}

// The voice's own samples from its position to its end, straight from the
// renderer (no pan, pad level or bus).
inline std::vector<float> renderVoice(const KitState* kit, Voice* voice) {
    std::vector<float> out;
    while (voice->position < voice->length) {
        out.push_back(renderModal(kit, voice));
    }
    return out;
}

// Left channel of the kit's output.
inline std::vector<float> renderLeft(KitState* kit, int32_t frames) {
    return enginetest::render(kit, frames).left;
}

// Power spectrum of the samples (Hann window, zero-padded to a power of two
// of at least minSize): bin k is k * rate / size Hz.
inline std::vector<double> powerSpectrum(const std::vector<float>& samples, size_t minSize = 1) {
    size_t size = 1;
    while (size < samples.size() || size < minSize) {
        size <<= 1;
    }
    std::vector<std::complex<double>> a(size);
    const double n = static_cast<double>(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
        a[i] = w * samples[i];
    }
    for (size_t i = 1, j = 0; i < size; ++i) {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t len = 2; len <= size; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < size; i += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    std::vector<double> power(size / 2);
    for (size_t k = 0; k < size / 2; ++k) {
        power[k] = std::norm(a[k]);
    }
    return power;
}

// Frequency of the strongest spectral line between lo and hi Hz.
inline double strongestLine(const std::vector<float>& samples, double rate, double lo, double hi) {
    const std::vector<double> power = powerSpectrum(samples, 1 << 16);
    const double binHz = rate / (2.0 * static_cast<double>(power.size()));
    size_t best = 0;
    for (size_t k = 1; k + 1 < power.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz;
        if (hz >= lo && hz <= hi && (best == 0 || power[k] > power[best])) {
            best = k;
        }
    }
    return static_cast<double>(best) * binHz;
}

// Largest power within +-width Hz of a frequency.
inline double lineLevel(const std::vector<double>& power, double rate, double hz, double width) {
    const double binHz = rate / (2.0 * static_cast<double>(power.size()));
    double best = 0.0;
    for (size_t k = 0; k < power.size(); ++k) {
        const double at = static_cast<double>(k) * binHz;
        if (at >= hz - width && at <= hz + width && power[k] > best) {
            best = power[k];
        }
    }
    return best;
}

// Share of the signal's energy above a frequency.
inline double energyAbove(const std::vector<float>& samples, double rate, double hz) {
    const std::vector<double> power = powerSpectrum(samples);
    const double binHz = rate / (2.0 * static_cast<double>(power.size()));
    double total = 0.0;
    double above = 0.0;
    for (size_t k = 1; k < power.size(); ++k) {
        total += power[k];
        if (static_cast<double>(k) * binHz > hz) {
            above += power[k];
        }
    }
    return total > 0.0 ? above / total : 0.0;
}

// Spectral centroid in Hz.
inline double centroid(const std::vector<float>& samples, double rate) {
    const std::vector<double> power = powerSpectrum(samples);
    const double binHz = rate / (2.0 * static_cast<double>(power.size()));
    double total = 0.0;
    double weighted = 0.0;
    for (size_t k = 1; k < power.size(); ++k) {
        total += power[k];
        weighted += power[k] * static_cast<double>(k) * binHz;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

}  // namespace modaltest
