// Helpers of the snare-and-clap tests: steady kits, voices set up from
// recipe rows, rendering a voice alone, and spectral measurements.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine/data/snare_clap_tables.h"
#include "engine/models/snare_clap.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "program_designs.h"

namespace snareclaptest {

using enginetest::KitPtr;
using enginetest::makeKit;

constexpr uint32_t SnarePad = 1;
constexpr uint32_t ClapPad = 4;

// The program designs of factions 0..13, whose pads 1 and 4 play this model.
constexpr enginetest::DesignList ProgramDesigns = enginetest::FactionProgramDesigns;

// A kit whose hits carry no drift: pitch and decay factors then come from
// tune and decay alone (both exactly 1 at the defaults).
inline KitPtr steadyKit(uint32_t design, float rate) {
    KitPtr kit = makeKit(design, rate);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    return kit;
}

// The voice the last hit started on a kit that had no other voice.
inline Voice* hit(KitState* kit, uint32_t pad, float velocity) {
    kitTriggerPad(kit, pad, velocity);
    return &kit->voices[0];
}

// A voice set up from a recipe row on a kit, as the chain would start it.
inline Voice* recipeVoice(KitState* kit, uint32_t pad, const SnareClapRow& row, float velocity) {
    Voice* voice = enginetest::handVoice(kit, 0, static_cast<int>(pad), 0);
    voice->noiseState = 0x9E3779B9u;
    for (float& level : voice->envelopeLevel) {
        level = 1.0f;
    }
    return setupSnareClapRecipe(kit, voice, row, 1.0f, 1.0f, velocity) != 0 ? voice : nullptr;
}

// Design 0's row with other model and variant bytes.
inline SnareClapRow recipe(int snareModel, int snareVariant, int clapModel, int clapVariant) {
    SnareClapRow row = SnareClapRows[0];
    row.snareModel = static_cast<uint8_t>(snareModel);
    row.snareVariant = static_cast<uint8_t>(snareVariant);
    row.clapModel = static_cast<uint8_t>(clapModel);
    row.clapVariant = static_cast<uint8_t>(clapVariant);
    return row;
}

struct VoiceAudio {
    std::vector<float> mono;
    std::vector<float> side;
};

// Runs a copy of the voice through its renderer alone, frame by frame.
inline VoiceAudio renderVoice(const KitState* kit, Voice voice, int32_t frames) {
    VoiceAudio out;
    out.mono.resize(static_cast<size_t>(frames));
    out.side.resize(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) {
        out.mono[static_cast<size_t>(i)] = renderSnareClap(kit, &voice);
        out.side[static_cast<size_t>(i)] = voice.side;
    }
    return out;
}

inline double power(const std::vector<float>& x, size_t from, size_t to, double hz, double rate) {
    const double w = 2.0 * M_PI * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i) {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The frequency of the strongest line between lo and hi, in quarter-hertz steps.
inline double strongestLine(const std::vector<float>& x, size_t from, size_t to, double lo, double hi, double rate) {
    double best = lo;
    double bestPower = -1.0;
    for (double f = lo; f <= hi; f += 0.25) {
        const double p = power(x, from, to, f, rate);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

inline double rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Shares of the energy below about 400 Hz and above about 2 kHz (two
// one-pole stages each).
struct Balance {
    double low;
    double high;
};

inline Balance spectralBalance(const std::vector<float>& x, double rate) {
    const double kLow = 1.0 - std::exp(-2.0 * M_PI * 400.0 / rate);
    const double kHigh = 1.0 - std::exp(-2.0 * M_PI * 2000.0 / rate);
    double l1 = 0.0, l2 = 0.0, h1 = 0.0, h2 = 0.0;
    double low = 0.0, high = 0.0, total = 0.0;
    for (float s : x) {
        l1 += kLow * (s - l1);
        l2 += kLow * (l1 - l2);
        h1 += kHigh * (s - h1);
        h2 += kHigh * (h1 - h2);
        low += l2 * l2;
        high += (s - h2) * (s - h2);
        total += static_cast<double>(s) * s;
    }
    return {low / total, high / total};
}

inline bool sameBytes(const Voice& a, const Voice& b) {
    return std::memcmp(&a, &b, sizeof(Voice)) == 0;
}

}  // namespace snareclaptest
