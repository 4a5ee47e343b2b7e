// Shared helpers of the audio, pad map and pad editor tests: rendering
// through the real plug-in, MIDI and parameter shortcuts, what the host was
// told, and a few measurements of rendered audio.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/vst2.h"
#include "instrument/kestrune_tessaly.h"
#include "instrument_fixture.h"
#include "tools/host/vst_host.h"

namespace audiotest {

constexpr double Rate = 48000.0;
constexpr int Block = 512;

// Parameter ranges, for normalized values.
constexpr int FactionLabels = 20;
constexpr int SlotLabels = 6;
constexpr int TargetPadLabels = 32;
constexpr int CategoryLabels = 9;
constexpr int SoundLabels = 24;
constexpr float SoundNumberMax = 3264.0f;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

inline float peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0.0f;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}
inline float peak(const Stereo& s) {
    return std::max(peak(s.left), peak(s.right));
}

inline double energy(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    double e = 0.0;
    const std::size_t end = std::min(to, x.size());
    for (std::size_t i = from; i < end; ++i) e += static_cast<double>(x[i]) * x[i];
    return e;
}

inline bool allFinite(const Stereo& s) {
    for (float v : s.left) {
        if (!std::isfinite(v)) return false;
    }
    for (float v : s.right) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

inline bool sameAudio(const Stereo& a, const Stereo& b) {
    return a.left == b.left && a.right == b.right;
}

// Magnitude spectrum (bins 0..n/2) of the first n samples (n a power of
// two; shorter input is zero-padded) under a Hann window.
inline std::vector<double> spectrum(const std::vector<float>& x, std::size_t n) {
    std::vector<std::complex<double>> a(n);
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < n && i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(n));
        a[i] = x[i] * w;
    }
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    std::vector<double> mag(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) mag[k] = std::abs(a[k]);
    return mag;
}

inline double binHz(std::size_t bin, std::size_t n) {
    return static_cast<double>(bin) * Rate / static_cast<double>(n);
}

// Share of the spectral energy below hz.
inline double energyBelow(const std::vector<double>& mag, std::size_t n, double hz) {
    double low = 0.0, all = 0.0;
    for (std::size_t k = 1; k < mag.size(); ++k) {
        const double e = mag[k] * mag[k];
        all += e;
        if (binHz(k, n) < hz) low += e;
    }
    return all > 0.0 ? low / all : 0.0;
}

// Energy in a few octave bands, normalized to sum 1: a coarse timbre print.
inline std::vector<double> bandPrint(const std::vector<float>& x, std::size_t n) {
    const std::vector<double> mag = spectrum(x, n);
    const double edges[] = {0, 100, 200, 400, 800, 1600, 3200, 6400, 12800, 24000};
    std::vector<double> bands(9, 0.0);
    double all = 0.0;
    for (std::size_t k = 1; k < mag.size(); ++k) {
        const double hz = binHz(k, n);
        for (int b = 0; b < 9; ++b) {
            if (hz >= edges[b] && hz < edges[b + 1]) bands[static_cast<std::size_t>(b)] += mag[k] * mag[k];
        }
        all += mag[k] * mag[k];
    }
    for (double& b : bands) b = all > 0.0 ? b / all : 0.0;
    return bands;
}

inline double printDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] - b[i]);
    return d;
}

// The fixture: the real plug-in at 48 kHz in 512-frame blocks, with short
// ways to play notes, set parameters and read what the host was told.
class AudioTest : public ktest::InstrumentTest {
  protected:
    void SetUp() override {
        ktest::InstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        start(static_cast<float>(Rate), Block);
    }

    KestruneTessaly* plugin() { return static_cast<KestruneTessaly*>(host.effect()->object); }

    // Renders frames in blocks; events (frames relative to the start) are
    // sent before the block they fall in.
    Stereo render(int frames, const std::vector<kthost::MidiMessage>& events = {}, int blockSize = Block) {
        Stereo out;
        for (int at = 0; at < frames; at += blockSize) {
            const int n = std::min(blockSize, frames - at);
            std::vector<kthost::MidiMessage> inBlock;
            for (const kthost::MidiMessage& m : events) {
                if (m.frame >= at && m.frame < at + n) {
                    kthost::MidiMessage copy = m;
                    copy.frame -= at;
                    inBlock.push_back(copy);
                }
            }
            if (!inBlock.empty()) host.sendEvents(inBlock);
            block(n);
            out.left.insert(out.left.end(), left.begin(), left.end());
            out.right.insert(out.right.end(), right.begin(), right.end());
        }
        return out;
    }

    // Re-initialises the engine at the next block (setting the rate makes the
    // framework prepare again), so that renders start from the same state.
    void freshEngine() {
        host.mainsChanged(false);
        host.setSampleRate(static_cast<float>(Rate));
        host.mainsChanged(true);
    }

    // A note on a fresh engine, rendered for frames.
    Stereo playNote(int note, int frames = 9600, int velocity = 110) {
        freshEngine();
        return render(frames,
                      {ktest::midi(0, 0x90, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity))});
    }

    void setInt(vst2::int32 index, int k, int count) { setChoice(index, k, count); }
    int choice(vst2::int32 index, int count) { return ktest::choiceIndex(host.parameter(index), count); }
    int soundNumber(vst2::int32 index) { return static_cast<int>(std::lround(host.parameter(index) * SoundNumberMax)); }
    void press(vst2::int32 index) { host.setParameter(index, 1.0f); }

    // Selects a program through the host, as a host's program list does.
    void selectProgram(int program) {
        host.setProgram(program);
        block(Block);
    }

    // Editor selection: target slot, then the source (faction, category,
    // position); the target first because loading it moves the browser.
    void selectTarget(int slot) { setInt(param::TargetPad, slot, TargetPadLabels); }
    void selectSource(int faction, int category, int position, int hatPart = 0) {
        setInt(param::SourceFaction, faction, FactionLabels);
        setInt(param::Instrument, category, CategoryLabels);
        setInt(param::Sound, position, SoundLabels);
        setInt(param::HatPart, hatPart, 2);
    }

    // Calls of one opcode (and index, when given) since the last clearCalls.
    std::vector<kthost::HostCall> callsOf(vst2::int32 opcode, int index = -1) {
        std::vector<kthost::HostCall> out;
        for (const kthost::HostCall& c : host.calls()) {
            if (c.opcode == opcode && (index < 0 || c.index == index)) out.push_back(c);
        }
        return out;
    }

    // effGetMidiKeyName for a program (-1: the current one) and a key.
    std::string keyName(int program, int key, vst2::intptr* answer = nullptr) {
        vst2::MidiKeyName name;
        std::memset(&name, 0, sizeof name);
        name.thisProgramIndex = program;
        name.thisKeyNumber = key;
        const vst2::intptr r = host.dispatch(vst2::effGetMidiKeyName, 0, 0, &name);
        if (answer != nullptr) *answer = r;
        return std::string(name.keyName);
    }
};

}  // namespace audiotest
