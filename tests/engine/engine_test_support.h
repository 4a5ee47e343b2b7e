// Shared helpers of the engine tests: kits on the heap, hand-set-up voices,
// rendering into buffers and measuring them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/kit_render.h"
#include "engine/kit_state.h"
#include "sample_by_sample.h"

namespace enginetest {

struct FreeKit {
    void operator()(KitState* kit) const { std::free(kit); }
};
using KitPtr = std::unique_ptr<KitState, FreeKit>;

// A zero-filled kit record as an owner allocates it (of kitStateSize()
// bytes), not yet initialised.
inline KitPtr blankKit() {
    return KitPtr(static_cast<KitState*>(std::calloc(1, kitStateSize())));
}

inline KitPtr makeKit(uint32_t design, float rate) {
    KitPtr kit = blankKit();
    kitInit(kit.get(), design, rate);
    return kit;
}

// Settings of all eight macros at once, at the corners the sweeps visit.
struct MacroSet {
    const char* name;
    float values[MacroCount];  // drive, decay, metal, space, tune, snap, drift, level
};

const MacroSet MacroExtremes[] = {
    {"all 0", {0, 0, 0, 0, 0, 0, 0, 0}},
    {"all 1", {1, 1, 1, 1, 1, 1, 1, 1}},
    {"long, high, drifting", {1, 1, 0, 1, 1, 0, 1, 1}},
    {"short, low, hard", {0, 0, 1, 0, 0, 1, 1, 0.5f}},
};

inline void applyMacros(KitState* kit, const MacroSet& macros) {
    for (uint32_t m = 0; m < MacroCount; ++m) {
        kitSetMacro(kit, m, macros.values[m]);
    }
}

inline KitPtr makeKit(uint32_t design, float rate, const MacroSet& macros) {
    KitPtr kit = makeKit(design, rate);
    applyMacros(kit.get(), macros);
    return kit;
}

// An active voice set up by hand on a free slot: no model marker, unit gains.
inline Voice* handVoice(KitState* kit, int index, int pad, int32_t length) {
    Voice* voice = &kit->voices[index];
    std::memset(voice, 0, sizeof(Voice));
    voice->active = 1;
    voice->pad = pad;
    voice->faction = kit->faction;
    voice->length = length;
    voice->chokeGain = 1.0f;
    voice->chokeMultiplier = 1.0f;
    voice->envelopeLevel[0] = 1.0f;
    voice->envelopeLevel[1] = 1.0f;
    voice->gainL = 1.0f;
    voice->gainR = 1.0f;
    return voice;
}

// The active voice of the pad with the highest index, or null.
inline Voice* voiceOfPad(KitState* kit, uint32_t pad) {
    Voice* found = nullptr;
    for (Voice& voice : kit->voices) {
        if (voice.active != 0 && voice.pad == static_cast<int32_t>(pad)) {
            found = &voice;
        }
    }
    return found;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Renders frames samples in slices of at most 96 through renderKitBlock.
inline Stereo render(KitState* kit, int32_t frames) {
    Stereo out;
    out.left.assign(static_cast<size_t>(frames), 0.0f);
    out.right.assign(static_cast<size_t>(frames), 0.0f);
    renderKitSliced(kit, out.left.data(), out.right.data(), frames);
    return out;
}

inline float peak(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    float best = 0.0f;
    for (size_t i = from; i < samples.size() && i < to; ++i) {
        float magnitude = samples[i] < 0.0f ? -samples[i] : samples[i];
        if (magnitude > best) {
            best = magnitude;
        }
    }
    return best;
}

// Renders a kit for frames and checks its output: every sample finite and
// below 0.97 of the design's trim (the bus keeps it there), and at least
// minPeak loud on the left.
inline void expectBoundedKitOutput(KitState* kit, int32_t frames, float minPeak) {
    const Stereo out = render(kit, frames);
    const float bound = 0.97f * kit->outputTrim;
    for (size_t i = 0; i < out.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << kit->design << " " << kit->rate;
        ASSERT_LT(std::fabs(out.left[i]), bound) << kit->design << " " << kit->rate;
        ASSERT_LT(std::fabs(out.right[i]), bound) << kit->design << " " << kit->rate;
    }
    EXPECT_GT(peak(out.left), minPeak) << kit->design << " " << kit->rate;
}

inline bool allZero(const std::vector<float>& samples) {
    for (float s : samples) {
        if (s != 0.0f) {
            return false;
        }
    }
    return true;
}

// In-place radix-2 FFT (size a power of two), for spectra of rendered audio.
inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2.0 * 3.14159265358979323846 / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= turn;
            }
        }
    }
}

// Magnitudes of the Hann-windowed samples[from, from + span) zero-padded to
// size (a power of two of at least span).
inline std::vector<double> hannSpectrum(const std::vector<float>& samples, size_t from, size_t span, size_t size) {
    std::vector<std::complex<double>> bins(size);
    for (size_t i = 0; i < span && from + i < samples.size(); ++i) {
        const double w =
            0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * static_cast<double>(i) / static_cast<double>(span));
        bins[i] = w * samples[from + i];
    }
    fft(bins);
    std::vector<double> magnitude(bins.size() / 2);
    for (size_t i = 0; i < magnitude.size(); ++i) {
        magnitude[i] = std::abs(bins[i]);
    }
    return magnitude;
}

inline uint32_t bitsOf(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// FNV-1a over 32-bit words, fed byte by byte in little-endian order so the
// same values hash alike on every architecture.
class Fnv1a {
  public:
    void word(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash_ ^= (value >> (8 * i)) & 0xFFu;
            hash_ *= 0x01000193u;
        }
    }
    void real(float value) { word(bitsOf(value)); }
    uint32_t value() const { return hash_; }

  private:
    uint32_t hash_ = 0x811C9DC5u;
};

// The seven macros a voice reads (level is the bus's), in engine order.
struct Macros {
    float drive, decay, metal, space, tune, snap, drift;
};
constexpr Macros DefaultMacros = {0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.35f};

inline void setMacros(KitState* kit, const Macros& m) {
    kitSetMacro(kit, MacroDrive, m.drive);
    kitSetMacro(kit, MacroDecay, m.decay);
    kitSetMacro(kit, MacroMetal, m.metal);
    kitSetMacro(kit, MacroSpace, m.space);
    kitSetMacro(kit, MacroTune, m.tune);
    kitSetMacro(kit, MacroSnap, m.snap);
    kitSetMacro(kit, MacroDrift, m.drift);
}

// Every sounding voice of a kit into a hash: its length, gains and send,
// then frames of its model's raw output.
inline void hashSoundingVoices(KitState* kit, int32_t frames, Fnv1a& hash) {
    for (Voice& voice : kit->voices) {
        if (voice.active == 0) {
            continue;
        }
        hash.word(static_cast<uint32_t>(voice.length));
        hash.real(voice.gainL);
        hash.real(voice.gainR);
        hash.real(voice.send);
        for (int32_t i = 0; i < frames; ++i) {
            hash.real(renderVoiceSample(kit, &voice));
        }
    }
}

}  // namespace enginetest
