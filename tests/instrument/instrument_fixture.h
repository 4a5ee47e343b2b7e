// The real instrument, loaded through VSTPluginMain by our test host.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/vst2.h"
#include "tools/host/vst_host.h"

namespace ktest {

// Normalized value of choice index k of a parameter with count labels.
inline float choiceValue(int k, int count) {
    return static_cast<float>(k) / static_cast<float>(count - 1);
}
// Normalized value of v in a plain range.
inline float rangeValue(float v, float lo, float hi) {
    return (v - lo) / (hi - lo);
}
// Choice index of a normalized value, rounded half away from zero.
inline int choiceIndex(float normalized, int count) {
    return static_cast<int>(std::lround(normalized * static_cast<float>(count - 1)));
}

inline kthost::MidiMessage midi(std::int64_t frame, std::uint8_t status, std::uint8_t data1 = 0, std::uint8_t data2 = 0,
                                bool live = false) {
    kthost::MidiMessage m;
    m.frame = frame;
    m.bytes[0] = status;
    m.bytes[1] = data1;
    m.bytes[2] = data2;
    m.live = live;
    return m;
}

// FNV-1a over the bits of rendered samples, byte by byte.
struct SampleHash {
    std::uint32_t h = 2166136261u;
    void add(float x) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xFFu;
            h *= 16777619u;
        }
    }
};

class InstrumentTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(host.load(KT_PLUGIN_PATH)) << host.error(); }

    // The usual start: rate, block size, switched on.
    void start(float rate = 48000.0f, int block = 512) {
        host.open();
        host.setSampleRate(rate);
        host.setBlockSize(block);
        host.mainsChanged(true);
    }

    // A Choice or toggle set from the host by its index.
    void setChoice(vst2::int32 index, int k, int count) { host.setParameter(index, choiceValue(k, count)); }

    void block(vst2::int32 frames) { host.processBlock(frames, left, right); }

    kthost::Host host;
    std::vector<float> left, right;
};

}  // namespace ktest
