// Test fixtures: the framework's test plug-ins loaded through the test host.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/plugins/framework_probe_log.h"
#include "tools/host/vst_host.h"

namespace fwtest {

// The path joins KT_TEST_PLUGIN_DIR, a slash, the name and ".so". For example, "framework_probe"
// gives "<dir>/framework_probe.so".
inline std::string testPlugin(const char* name) {
    return std::string(KT_TEST_PLUGIN_DIR) + "/" + name + ".so";
}

class ProbeTest : public ::testing::Test {
  protected:
    // If the load or the log request fails, the assertion ends the test before its body runs. The
    // log pointer comes from the probe through effVendorSpecific with kProbeLogRequest.
    void SetUp() override {
        ASSERT_TRUE(host.load(testPlugin("framework_probe"))) << host.error();
        log = reinterpret_cast<const probe::ProbeLog*>(host.dispatch(vst2::effVendorSpecific, probe::kProbeLogRequest));
        ASSERT_NE(log, nullptr);
    }

    // Each block runs through the host using the fixture's own left and right buffers.
    void block(vst2::int32 frames, bool inPlace = false, float fill = 0.0f) {
        host.processBlock(frames, left, right, inPlace, fill);
    }

    kthost::Host host;
    const probe::ProbeLog* log = nullptr;
    std::vector<float> left, right;
};

class MinimalTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(host.load(testPlugin("framework_minimal"))) << host.error(); }
    kthost::Host host;
};

// Data bytes that are not given stay 0, so a two-byte message needs only a status and data1.
inline kthost::MidiMessage midi(std::int64_t frame, std::uint8_t status, std::uint8_t data1 = 0,
                                std::uint8_t data2 = 0) {
    kthost::MidiMessage m;
    m.frame = frame;
    m.bytes[0] = status;
    m.bytes[1] = data1;
    m.bytes[2] = data2;
    return m;
}

}  // namespace fwtest
