// A host's control thread at work while its audio thread plays: parameters,
// programs, chunk saves and loads and the editor's switches arrive during
// the blocks. The audio stays finite and in range, and once the control
// thread is done, a last load leaves exactly the state it holds. (The
// reliability run builds this with ThreadSanitizer as well.)
#include <atomic>
#include <cmath>
#include <thread>

#include "instrument/kestrune_tessaly.h"
#include "tests/instrument/instrument_fixture.h"

namespace {

using ktest::InstrumentTest;
using ktest::midi;

TEST_F(InstrumentTest, ControlThreadChangesStateWhileTheAudioThreadPlays) {
    start(48000.0f, 256);
    host.setProgram(11);
    const std::vector<std::uint8_t> saved = host.getChunk();
    ASSERT_FALSE(saved.empty());

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    bool audioOk = true;
    std::thread audio([&] {
        std::vector<float> l, r;
        int b = 0;
        while (!done.load(std::memory_order_acquire) || b < 64) {
            // Events come on the audio thread, before its block, as hosts send them.
            if (b % 4 == 0) host.sendEvents({midi(0, 0x99, 36 + b % 12, 100), midi(17, 0x99, 42, 80)});
            host.processBlock(256, l, r);
            for (std::size_t i = 0; i < l.size(); ++i)
                if (!std::isfinite(l[i]) || !std::isfinite(r[i]) || std::fabs(l[i]) > 1.0f || std::fabs(r[i]) > 1.0f)
                    audioOk = false;
            blocks.store(++b, std::memory_order_release);
        }
    });

    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k <= param::Browser; ++k)
            host.setParameter(k, static_cast<float>((round * 7 + k) % 11) / 10.0f);
        host.setParameter(param::TargetPad, static_cast<float>(round % 32) / 31.0f);
        host.setParameter(param::Sound, static_cast<float>(round % 24) / 23.0f);
        host.setParameter(param::Assign, 1.0f);
        host.setParameter(param::PadLevel, static_cast<float>(round % 5) / 4.0f);
        host.setParameter(param::Audition, 1.0f);
        host.setProgram(round % 120);
        const std::vector<std::uint8_t> now = host.getChunk();
        EXPECT_FALSE(now.empty());
        EXPECT_EQ(host.setChunk(round % 2 == 0 ? saved : now), 1);
    }
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(audioOk);
    EXPECT_GE(blocks.load(), 64);

    EXPECT_EQ(host.setChunk(saved), 1);
    EXPECT_EQ(host.getChunk(), saved);
    block(256);
    for (std::size_t i = 0; i < left.size(); ++i) ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
}

}  // namespace
