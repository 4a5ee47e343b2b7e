// Helpers of the tests of the models that only the designs outside the
// programs play (the synthesized kick, the faction snare and the two tonal
// voices): macro extremes, a voice rendered on its own, and measurements.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/kit_render.h"
#include "engine_harness.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "program_designs.h"

namespace synthtest {

using enginetest::applyMacros;
using enginetest::MacroExtremes;
using enginetest::MacroSet;

// The voice the last hit took: on a kit whose voices were never stolen it
// is the active voice of the pad with the highest index.
inline Voice* hitPad(KitState* kit, uint32_t pad, float velocity) {
    kitTriggerPad(kit, pad, velocity);
    return enginetest::voiceOfPad(kit, pad);
}

// The designs of a faction that no program plays.
inline std::vector<int> nonProgramDesignsOf(int faction) {
    std::vector<int> designs;
    for (int d : enginetest::nonProgramDesigns()) {
        if (d / 12 == faction) {
            designs.push_back(d);
        }
    }
    return designs;
}

// Calls each(design, pad) for every design of the factions that no program
// plays, on each of the pads.
template <typename Factions, typename Each>
void forEveryDesignOnPads(const Factions& factions, std::initializer_list<uint32_t> pads, Each each) {
    for (int faction : factions) {
        for (int design : nonProgramDesignsOf(faction)) {
            for (uint32_t pad : pads) {
                each(design, pad);
            }
        }
    }
}

// The same on every stride-th pair only, from the first; n counts the pairs
// up to and including this one.
template <typename Factions, typename Each>
void forEveryNthDesignOnPads(const Factions& factions, std::initializer_list<uint32_t> pads, int stride, Each each) {
    int n = 0;
    forEveryDesignOnPads(factions, pads, [&](int design, uint32_t pad) {
        if (n++ % stride == 0) {
            each(design, pad, n);
        }
    });
}

// Calls check(rate, velocity, macros) over the rates, velocities (beyond 1
// too) and macro extremes of the bound sweeps.
template <typename Check>
void forEveryRateVelocityAndMacros(Check check) {
    for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
        for (float velocity : {0.02f, 0.6f, 1.0f, 1.7f}) {
            for (const MacroSet& macros : MacroExtremes) {
                check(rate, velocity, macros);
            }
        }
    }
}

// Checks one hit of a design's pad for bounded output.
using BoundCheck = void (*)(int design, uint32_t pad, float rate, float velocity, const MacroSet& macros);

// The check on every design of the factions that no program plays, on each
// of the pads, at every rate, velocity and macro extreme of the sweeps.
template <typename Factions>
void sweepBounds(const Factions& factions, std::initializer_list<uint32_t> pads, BoundCheck check) {
    forEveryDesignOnPads(factions, pads, [&](int design, uint32_t pad) {
        forEveryRateVelocityAndMacros(
            [&](float rate, float velocity, const MacroSet& macros) { check(design, pad, rate, velocity, macros); });
    });
}

// The same at the lowest rate and full velocity only, with one macro set.
template <typename Factions>
void checkBoundsAtTheLowestRate(const Factions& factions, std::initializer_list<uint32_t> pads, BoundCheck check,
                                const MacroSet& macros) {
    forEveryDesignOnPads(factions, pads, [&](int design, uint32_t pad) { check(design, pad, 8000.0f, 1.0f, macros); });
}

// Bits of samples into a hash.
inline void hashSamples(const std::vector<float>& s, enginetest::Fnv1a* hash) {
    for (float x : s) {
        hash->real(x);
    }
}

enum class Side { Left, Right };

// Renders frames of the kit and hashes one side of them.
inline void hashRendered(KitState* kit, int32_t frames, Side side, enginetest::Fnv1a* hash) {
    const enginetest::Stereo out = enginetest::render(kit, frames);
    hashSamples(side == Side::Left ? out.left : out.right, hash);
}

// Renders the kit to the end of its tail, expecting exact zero on the first
// frame, no tail left and idleFrames of silence after; returns the tail.
inline enginetest::Stereo expectSilentAtBothEnds(KitState* kit, int design, int32_t idleFrames = 960) {
    const enginetest::Stereo out = enginetest::render(kit, static_cast<int32_t>(kit->tailCountdown));
    EXPECT_EQ(out.left[0], 0.0f);
    EXPECT_EQ(out.right[0], 0.0f);
    EXPECT_EQ(kit->tailCountdown, 0u);
    const enginetest::Stereo idle = enginetest::render(kit, idleFrames);
    EXPECT_TRUE(enginetest::allZero(idle.left) && enginetest::allZero(idle.right)) << "design " << design;
    return out;
}

// Renders a voice's model on its own (no pad level, gains or bus) until its
// length, as the kit's frame would call it.
inline std::vector<float> renderAlone(const KitState* kit, Voice* voice, std::vector<float>* side = nullptr) {
    std::vector<float> samples;
    while (voice->position < voice->length) {
        samples.push_back(renderVoiceSample(kit, voice));
        if (side != nullptr) {
            side->push_back(voice->side);
        }
    }
    return samples;
}

// Whether every sample is finite and within bound; names the first that is not.
inline ::testing::AssertionResult finiteWithin(const std::vector<float>& samples, float bound) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!(std::fabs(samples[i]) <= bound)) {
            return ::testing::AssertionFailure()
                   << "sample " << i << " is " << samples[i] << " (bound " << bound << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Frequency from the rising zero crossings in [from, to), interpolated.
inline double crossingFrequency(const std::vector<float>& s, double rate, size_t from, size_t to) {
    double first = -1.0;
    double last = -1.0;
    int cycles = -1;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0.0) {
                first = t;
            }
            last = t;
            ++cycles;
        }
    }
    return cycles > 0 ? rate * cycles / (last - first) : 0.0;
}

// Root-mean-square level of [from, to).
inline double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from; i < to && i < s.size(); ++i, ++n) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Share of the energy of s that lies between lo and hi Hz.
inline double bandShare(const std::vector<float>& s, double rate, double lo, double hi) {
    size_t n = 1;
    while (n < s.size()) {
        n <<= 1;
    }
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < s.size(); ++i) {
        a[i] = s[i];
    }
    enginetest::fft(a);
    double in = 0.0;
    double all = 0.0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double hz = rate * static_cast<double>(k) / static_cast<double>(n);
        const double e = std::norm(a[k]);
        all += e;
        if (hz >= lo && hz < hi) {
            in += e;
        }
    }
    return all > 0.0 ? in / all : 0.0;
}

// Frequency of the strongest spectral peak between lo and hi Hz, refined
// by a parabola through the peak bin and its neighbours.
inline double peakFrequency(const std::vector<float>& s, double rate, double lo, double hi) {
    size_t n = 1;
    while (n < s.size()) {
        n <<= 1;
    }
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < s.size(); ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * i / (s.size() - 1));
        a[i] = s[i] * window;
    }
    enginetest::fft(a);
    size_t best = 0;
    double bestMagnitude = 0.0;
    for (size_t k = 2; k + 1 < n / 2; ++k) {
        const double hz = rate * static_cast<double>(k) / static_cast<double>(n);
        if (hz < lo || hz > hi) {
            continue;
        }
        const double m = std::abs(a[k]);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = k;
        }
    }
    if (best == 0) {
        return 0.0;
    }
    const double l = std::log(std::abs(a[best - 1]) + 1e-30);
    const double c = std::log(std::abs(a[best]) + 1e-30);
    const double r = std::log(std::abs(a[best + 1]) + 1e-30);
    const double shift = 0.5 * (l - r) / (l - 2.0 * c + r);
    return rate * (static_cast<double>(best) + shift) / static_cast<double>(n);
}

}  // namespace synthtest
