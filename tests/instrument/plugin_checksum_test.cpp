// The shipped plug-in, bit for bit on every architecture: a groove played
// through VSTPluginMain's AEffect with program changes, bank select, macro
// changes and a host tempo, in uneven blocks, hashed against a committed
// constant. The same constant holds for the native, aarch64 and armhf builds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "instrument_fixture.h"

namespace {

class PluginChecksum : public ktest::InstrumentTest {};

TEST_F(PluginChecksum, GrooveRendersTheSameBitsOnEveryArchitecture) {
    start(44100.0f, 300);
    host.setTimeInfo(kthost::Host::makeTimeInfo(104.0, true, 44100.0));
    // Kit 3 of faction 2, a little hotter and darker than its defaults.
    host.setParameter(1, ktest::choiceValue(2, 20));
    host.setParameter(2, ktest::choiceValue(3, 6));
    host.setParameter(3, 0.62f);  // drive
    host.setParameter(7, 0.40f);  // tune
    host.setParameter(6, 0.55f);  // space

    std::vector<kthost::MidiMessage> events;
    const std::int64_t step = 44100 / 8;
    for (int s = 0; s < 24; ++s) {
        const std::int64_t t = s * step;
        events.push_back(
            ktest::midi(t, 0x90, static_cast<std::uint8_t>(36 + s % 16), static_cast<std::uint8_t>(60 + 4 * (s % 16))));
        if (s % 4 == 0) events.push_back(ktest::midi(t, 0x90, 38, 90));  // closed hat
        if (s == 10) {
            // Bank 1, program 40: kit design 168 (faction 14).
            events.push_back(ktest::midi(t, 0xB0, 0, 0));
            events.push_back(ktest::midi(t, 0xB0, 32, 1));
            events.push_back(ktest::midi(t, 0xC0, 40));
        }
        if (s == 16) {
            events.push_back(ktest::midi(t, 0xB0, 32, 0));
            events.push_back(ktest::midi(t, 0xC0, 75));  // design 75: faction 6
        }
    }
    const std::vector<int> blocks = {300, 1, 64, 512, 37, 256, 97};
    kthost::RenderResult out = kthost::renderSequence(host, events, 44100 * 4, 300, blocks);

    ktest::SampleHash hash;
    float peak = 0.0f;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        hash.add(out.left[i]);
        hash.add(out.right[i]);
        peak = std::max(peak, std::max(std::fabs(out.left[i]), std::fabs(out.right[i])));
    }
    EXPECT_GT(peak, 0.05f) << "the groove must really play";
    EXPECT_LE(peak, 1.0f);
    // A change here is a change in the arithmetic of the engine or of the
    // plug-in's handling of the events (or in the kit content).
    EXPECT_EQ(hash.h, 2386665609u) << "variant " << KT_VARIANT;
}

}  // namespace
