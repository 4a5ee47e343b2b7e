/*
 * Tests the kit's output bus, runKitBus, which takes a dry stereo mix plus a stereo send and
 * leaves the processed output in the dry buffers. BusRun holds four buffers of the whole run and
 * feeds them to the bus in blocks of at most 96 frames, the way a host would. Most tests build a
 * kit with makeKit, set macros or tempo, and render one short block so the smoothed bus pairs
 * reach their targets before measuring. The checks then read the output buffers and the kit's
 * reverb, echo, drive and level fields. Three small helpers find the first nonzero sample, the
 * loudest sample in a range and the summed energy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/faction_tables.h"
#include "engine/kit_bus.h"
#include "engine_test_support.h"

namespace {

using enginetest::makeKit;
using enginetest::peak;

// A run of the bus over whole buffers: dry mix and sends in, output out.
struct BusRun {
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> sendL;
    std::vector<float> sendR;

    explicit BusRun(size_t frames)
        : left(frames, 0.0f), right(frames, 0.0f), sendL(frames, 0.0f), sendR(frames, 0.0f) {}

    void run(KitState* kit) {
        // Blocks are 96 frames, and the last one is whatever remains: 4000 frames run as 41 full
        // blocks (3936 frames) and a final block of 64.
        for (size_t at = 0; at < left.size(); at += 96) {
            int32_t n = static_cast<int32_t>(std::min<size_t>(96, left.size() - at));
            runKitBus(kit, &left[at], &right[at], &sendL[at], &sendR[at], n);
        }
    }
};

// Returns samples.size() when every sample is exactly zero, so a silent buffer never matches an
// index inside it.
size_t firstNonZero(const std::vector<float>& samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0.0f) {
            return i;
        }
    }
    return samples.size();
}

// Scans the half-open range [from, to). The strict comparison keeps the earliest of equally loud
// samples, and an empty range returns from without reading it.
size_t loudestIn(const std::vector<float>& samples, size_t from, size_t to) {
    size_t best = from;
    for (size_t i = from; i < to; ++i) {
        if (std::fabs(samples[i]) > std::fabs(samples[best])) {
            best = i;
        }
    }
    return best;
}

// Sums squares in double over [from, to), so long runs of small floats do not lose precision.
double energy(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return sum;
}

// Each design here comes from a different faction: 0, 40, 121 and 145 fall in factions 0, 3, 10
// and 12. A unit impulse in both sends must first reach the output exactly at the shortest line
// length that side reads. This shows a line is never read before it has been written past its own
// length.
TEST(KitBusReverb, LinesAreReadOnlyOnceWrittenPastTheirLength) {
    const uint32_t designs[] = {0, 40, 121, 145};
    for (uint32_t design : designs) {
        auto kit = makeKit(design, 48000.0f);
        BusRun bus(4000);
        bus.sendL[0] = 1.0f;
        bus.sendR[0] = 1.0f;
        bus.run(kit.get());
        // Each side hears the lines its output matrix takes.
        const uint32_t* length = kit->reverbLength;
        uint32_t left = std::min(std::min(length[0], length[1]), std::min(length[2], length[3]));
        uint32_t right = left;
        if (kit->faction == 10) {
            left = std::min(length[0], length[3]);
            right = std::min(length[1], length[2]);
        }
        EXPECT_EQ(firstNonZero(bus.left), static_cast<size_t>(left)) << design;
        EXPECT_EQ(firstNonZero(bus.right), static_cast<size_t>(right)) << design;
    }
}

// Design 121 is faction 10. The sine and cosine sends fill the lines with clearly nonzero audio
// before the reset.
TEST(KitBusReverb, OldLineContentsStayUnreadAfterAClear) {
    auto kit = makeKit(121, 48000.0f);
    BusRun loud(6000);
    for (size_t i = 0; i < 3000; ++i) {
        loud.sendL[i] = std::sin(0.05f * static_cast<float>(i));
        loud.sendR[i] = std::cos(0.07f * static_cast<float>(i));
    }
    loud.run(kit.get());
    ASSERT_GT(peak(loud.left), 0.01f);
    // After the reset the run feeds only zeros. Any nonzero output in the next 20000 frames could
    // only come from line contents written before the reset.
    kitReset(kit.get());
    BusRun quiet(20000);
    quiet.run(kit.get());
    EXPECT_EQ(peak(quiet.left), 0.0f);
    EXPECT_EQ(peak(quiet.right), 0.0f);
}

// Space at 0 must take the reverb return to exactly zero. The test still expects the bus to keep
// writing its lines and the echo ring.
TEST(KitBusReverb, SpaceZeroLetsNothingWetThrough) {
    auto kit = makeKit(13, 48000.0f);
    kitSetMacro(kit.get(), MacroSpace, 0.0f);
    enginetest::render(kit.get(), 96);  // the idle kit takes its targets
    ASSERT_EQ(kit->reverbReturn.current, 0.0f);
    BusRun bus(30000);
    for (size_t i = 0; i < 2000; ++i) {
        bus.sendL[i] = 0.8f;
        bus.sendR[i] = -0.6f;
    }
    bus.run(kit.get());
    EXPECT_EQ(peak(bus.left), 0.0f);
    EXPECT_EQ(peak(bus.right), 0.0f);
    // The lines are still written.
    EXPECT_EQ(kit->reverbFill, ReverbLineSize);
    EXPECT_GT(kit->echoFill, 0);
}

// Design 40 is the only one here in faction 3, and 190 falls in faction 17. A single impulse
// decides whether diffusionState ever leaves zero.
TEST(KitBusReverb, DiffusionRunsInFactionThreeOnly) {
    struct Case {
        uint32_t design;
        bool diffuses;
    };
    const Case cases[] = {{40, true}, {0, false}, {121, false}, {145, false}, {190, false}};
    for (const Case& c : cases) {
        auto kit = makeKit(c.design, 48000.0f);
        BusRun bus(3000);
        bus.sendL[0] = 1.0f;
        bus.run(kit.get());
        bool touched = kit->diffusionState[0] != 0.0f || kit->diffusionState[1] != 0.0f;
        EXPECT_EQ(touched, c.diffuses) << c.design;
    }
}

TEST(KitBusReverb, EveryFactionRingsOutAtFullSpace) {
    for (uint32_t faction = 0; faction < FactionCount; ++faction) {
        // This inverts the faction rule: factions below 14 own 12 designs each, later factions own
        // 6 each starting at design 168. For example, faction 3 maps to design 36 and faction 15
        // to design 174.
        uint32_t design = faction < 14 ? faction * 12 : 168 + (faction - 14) * 6;
        auto kit = makeKit(design, 48000.0f);
        kitSetMacro(kit.get(), MacroSpace, 1.0f);
        kitSetTempo(kit.get(), 180.0f);
        enginetest::render(kit.get(), 96);
        // Three seconds at 48 kHz is 144000 frames. The fixed seed makes the 4800-frame (100 ms)
        // noise burst the same on every run.
        BusRun bus(48000 * 3);
        uint32_t noise = 12345u;
        for (size_t i = 0; i < 4800; ++i) {
            bus.sendL[i] = 0.5f * noiseBipolar(noiseNext(&noise));
            bus.sendR[i] = 0.5f * noiseBipolar(noiseNext(&noise));
        }
        bus.run(kit.get());
        // This compares the first half second with the last half second: the late window must hold
        // under a tenth of the early energy on both channels together.
        double early = energy(bus.left, 0, 24000) + energy(bus.right, 0, 24000);
        double late = energy(bus.left, 120000, 144000) + energy(bus.right, 120000, 144000);
        EXPECT_GT(early, 0.0) << faction;
        EXPECT_LT(late, 0.1 * early) << faction;
    }
}

TEST(KitBusEcho, RepeatsArriveOnTheBeat) {
    struct Case {
        float tempo;
        size_t left;  // samples: beats * 60 / tempo * rate
        size_t right;
    };
    // Faction 1 at 48 kHz: 0.75 and 1 beat.
    const Case cases[] = {{120.0f, 18000, 24000}, {160.0f, 13500, 18000}};
    // Worked through the field comment: at 120 bpm, 0.75 beat is 0.75 * 60 / 120 * 48000 = 18000
    // and one beat is 24000; at 160 bpm they are 13500 and 18000.
    for (const Case& c : cases) {
        auto kit = makeKit(13, 48000.0f);
        kitSetTempo(kit.get(), c.tempo);
        BusRun bus(c.right + 6000);
        bus.sendL[0] = 1.0f;
        bus.sendR[0] = 1.0f;
        bus.run(kit.get());
        // The repeat is the loudest thing after the reverb has died down;
        // decimation, tone filter and output follower delay it a little.
        size_t left = loudestIn(bus.left, c.left - 4000, c.left + 4000);
        size_t right = loudestIn(bus.right, c.right - 4000, c.right + 4000);
        // The repeat may arrive late by up to 119 samples but never early.
        EXPECT_GE(left, c.left) << c.tempo;
        EXPECT_LT(left, c.left + 120) << c.tempo;
        EXPECT_GE(right, c.right) << c.tempo;
        EXPECT_LT(right, c.right + 120) << c.tempo;
        // The window 4000 to 1000 samples before the nominal delay holds only reverb tail, and the
        // repeat must be over 20 times its peak.
        EXPECT_GT(std::fabs(bus.left[left]), 20.0f * peak(bus.left, c.left - 4000, c.left - 1000)) << c.tempo;
    }
}

TEST(KitBusEcho, RingStaysSilentUntilFilledPastTheDelay) {
    auto kit = makeKit(13, 48000.0f);
    kitSetTempo(kit.get(), 120.0f);
    // Old ring contents from before a clear are never read.
    for (float& sample : kit->echoRing[0]) {
        sample = 0.9f;
    }
    for (float& sample : kit->echoRing[1]) {
        sample = -0.9f;
    }
    // At 120 bpm the longer delay is 24000 frames, so 30000 frames of silent input read past both
    // delays even though the run never writes anything.
    BusRun bus(30000);
    bus.run(kit.get());
    EXPECT_EQ(peak(bus.left), 0.0f);
    EXPECT_EQ(peak(bus.right), 0.0f);
}

TEST(KitBusEcho, DelaysGlideOnceTheEchoHoldsSomething) {
    auto kit = makeKit(13, 48000.0f);
    kitSetTempo(kit.get(), 120.0f);
    BusRun bus(960);
    bus.sendL[0] = 1.0f;
    bus.run(kit.get());
    // Because the echo now holds something, the tempo change below sets only the targets, and
    // echoDelay itself must not jump.
    ASSERT_GT(kit->echoFill, 0);
    const float before = kit->echoDelay[0];
    kitSetTempo(kit.get(), 60.0f);
    EXPECT_EQ(kit->echoDelay[0], before);
    // Halving the tempo doubles the delay in samples.
    EXPECT_EQ(kit->echoDelayTarget[0], 2.0f * before);
    // One decimated tick moves it by 0.5 % of the way.
    BusRun tick(10);
    // At 48 kHz echoDecimation is 10, so ten frames give exactly one decimated tick. The expected
    // value is before + 0.005 * before.
    tick.run(kit.get());
    EXPECT_EQ(kit->echoDelay[0], before + 0.005f * (2.0f * before - before));
}

TEST(KitBusEcho, EchoOffFactionsLeaveTheEchoAlone) {
    const uint32_t designs[] = {0, 24, 84, 186};  // factions 0, 2, 7, 17
    for (uint32_t design : designs) {
        auto kit = makeKit(design, 48000.0f);
        ASSERT_EQ(kit->echoOn, 0.0f);
        // A planted nonzero sample shows the ring is neither cleared nor rewritten while the echo
        // is off.
        kit->echoRing[0][5] = 0.25f;
        // This snapshot covers the raw bytes of KitState from the start of echoRing up to, but not
        // including, tempo. Every echo field laid out in between must stay unchanged.
        std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(&kit->echoRing),
                                          reinterpret_cast<unsigned char*>(&kit->tempo));
        BusRun bus(5000);
        for (size_t i = 0; i < 5000; ++i) {
            bus.sendL[i] = 0.3f;
            bus.sendR[i] = -0.3f;
        }
        bus.run(kit.get());
        std::vector<unsigned char> after(reinterpret_cast<unsigned char*>(&kit->echoRing),
                                         reinterpret_cast<unsigned char*>(&kit->tempo));
        EXPECT_EQ(before, after) << design;
        EXPECT_EQ(kit->echoFill, 0);
        EXPECT_EQ(kit->echoDecimationCount, 0);
    }
}

// The bus's first frame after a reset, with no return and a low output
// level (inside the clip's knee): the dry input x through the drive at the
// kit's gain g, x + amount * (makeUp * saturate(g x) - x) with amount =
// clamp(0.4 (g - 1) + 0.035, 0, 1) and makeUp = 1 / (0.17 (g - 1) + 1), then
// the output level and the trim. The DC blocker passes a first frame as it
// is. Left plays x, right -x: the drive is odd.
TEST(KitBusDrive, FirstFrameIsTheDriveCurveAtTheKitsGain) {
    const float drives[] = {0.0f, 0.3f, 0.6f, 1.0f};
    const float inputs[] = {0.0f, 0.05f, 0.3f, 1.0f, 2.0f, 5.0f};
    for (float drive : drives) {
        auto kit = makeKit(13, 48000.0f);
        kitSetMacro(kit.get(), MacroSpace, 0.0f);
        kitSetMacro(kit.get(), MacroLevel, 0.05f);
        kitSetMacro(kit.get(), MacroDrive, drive);
        enginetest::render(kit.get(), 96);  // the idle kit takes its targets
        ASSERT_EQ(kit->reverbReturn.current, 0.0f);
        // After the settling render the gain must sit exactly on its target. Drive 0 gives g = 1,
        // which makes amount 0.035 and makeUp 1.
        const float g = kit->driveGain.current;
        ASSERT_EQ(g, kit->driveGain.target);
        if (drive == 0.0f) {
            ASSERT_EQ(g, 1.0f);
        } else {
            ASSERT_GT(g, 1.0f);
        }
        const float amount = clampf(0.4f * (g - 1.0f) + 0.035f, 0.0f, 1.0f);
        const float makeUp = 1.0f / (0.17f * (g - 1.0f) + 1.0f);
        const float level = kit->outputLevel.current;
        for (float x : inputs) {
            // Resetting before each input makes every frame a first frame after reset, so the DC
            // blocker passes it unchanged.
            kitReset(kit.get());
            BusRun bus(1);
            bus.left[0] = x;
            bus.right[0] = -x;
            bus.run(kit.get());
            const float y = (x + amount * (makeUp * saturate(g * x) - x)) * level;
            // The expected output must stay within 0.79, where busSoftClip returns its input
            // unchanged, so the clip drops out of the formula.
            ASSERT_LE(std::fabs(y), 0.79f) << drive << " " << x;
            EXPECT_EQ(bus.left[0], y * kit->outputTrim) << drive << " " << x;
            EXPECT_EQ(bus.right[0], -bus.left[0]) << drive << " " << x;
        }
    }
}

// At unity gain the drive still bends a full-scale input a little:
// 1 - 0.035 (1 - saturate(1)) = 0.99222.
TEST(KitBusDrive, UnityGainBendsFullScaleSlightly) {
    auto kit = makeKit(13, 48000.0f);
    kitSetMacro(kit.get(), MacroSpace, 0.0f);
    kitSetMacro(kit.get(), MacroDrive, 0.0f);
    kitSetMacro(kit.get(), MacroLevel, 0.05f);
    enginetest::render(kit.get(), 96);
    kitReset(kit.get());
    BusRun bus(1);
    bus.left[0] = 1.0f;
    bus.run(kit.get());
    // Dividing out the output level and trim leaves the drive stage alone.
    const float drive = bus.left[0] / (kit->outputLevel.current * kit->outputTrim);
    // The test takes saturate(1) as 28/36, so the drive gives 1 - 0.035 * (8/36).
    EXPECT_NEAR(drive, 1.0f - 0.035f * (1.0f - 28.0f / 36.0f), 1e-6f);
    EXPECT_NEAR(drive, 0.99222f, 1e-5f);
    // The right input is zero, and a zero input must come out as exactly zero.
    EXPECT_EQ(bus.right[0], 0.0f);
}

TEST(KitBusDrive, SoftClipKnee) {
    // Up to 0.79 the clip is the identity. At 1 the knee adds 0.18 * 0.21 / 0.39 ≈ 0.0969, giving
    // 0.8869.
    EXPECT_NEAR(busSoftClip(1.0f), 0.79f + 0.18f * 0.21f / 0.39f, 1e-6f);
    EXPECT_NEAR(busSoftClip(1.0f), 0.8869f, 1e-4f);
    EXPECT_EQ(busSoftClip(0.79f), 0.79f);
    EXPECT_EQ(busSoftClip(-0.5f), -0.5f);
    EXPECT_EQ(busSoftClip(-1.0f), -busSoftClip(1.0f));
    float previous = 0.79f;
    // Inputs grow by 10 % from 0.8 to beyond 1000 (about 75 steps). The output must never fall and
    // must stay under 0.97.
    for (float x = 0.8f; x < 1000.0f; x *= 1.1f) {
        float y = busSoftClip(x);
        ASSERT_LT(y, 0.97f) << x;
        ASSERT_GE(y, previous) << x;
        previous = y;
    }
}

TEST(KitBusDrive, LoudInputNeverReachesTheClipCeiling) {
    auto kit = makeKit(13, 48000.0f);
    kitSetMacro(kit.get(), MacroDrive, 1.0f);
    kitSetMacro(kit.get(), MacroLevel, 1.0f);
    kitSetMacro(kit.get(), MacroSpace, 1.0f);
    BusRun bus(48000);
    uint32_t noise = 777u;
    for (size_t i = 0; i < bus.left.size(); ++i) {
        // Noise scaled by 40 drives the bus far past full scale on both the dry path and the
        // sends.
        float x = 40.0f * noiseBipolar(noiseNext(&noise));
        bus.left[i] = x;
        bus.right[i] = -x;
        bus.sendL[i] = x;
        bus.sendR[i] = x;
    }
    bus.run(kit.get());
    // The output must stay under the clip's 0.97 ceiling times the trim, yet come within 10 % of
    // it.
    const float ceiling = 0.97f * kit->outputTrim;
    EXPECT_LT(peak(bus.left), ceiling);
    EXPECT_LT(peak(bus.right), ceiling);
    EXPECT_GT(peak(bus.left), 0.9f * ceiling);
}

TEST(KitBusOutput, DcIsBlockedAndAToneKeepsItsLevel) {
    // Design 0 is faction 0, which has no echo. With space 0, nothing from the reverb or echo adds
    // to the output.
    auto kit = makeKit(0, 48000.0f);
    kitSetMacro(kit.get(), MacroSpace, 0.0f);
    kitSetMacro(kit.get(), MacroDrive, 0.0f);
    enginetest::render(kit.get(), 96);
    BusRun bus(96000);
    for (size_t i = 0; i < bus.left.size(); ++i) {
        bus.left[i] = 0.2f;
        bus.right[i] = 0.1f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / 48000.0f);
    }
    bus.run(kit.get());
    // The first frame passes the DC blocker as it is: 0.2 times the gain of about 0.7235 is about
    // 0.145.
    EXPECT_GT(bus.left[0], 0.1f);
    // The last 6000 frames of the constant 0.2 input must have decayed below 1e-6.
    EXPECT_LT(peak(bus.left, 90000), 1e-6f);
    // Unity drive (amount 0.035), level 1.18 * 0.75 and trim 0.81752.
    const float gain = 1.18f * 0.75f * 0.81752f;
    // The expected peak is 0.1 * 0.7235 ≈ 0.0724, with 0.002 of slack.
    EXPECT_NEAR(peak(bus.right, 90000), 0.1f * gain, 0.002f);
}

TEST(KitBusOutput, BusPairsGlideToTheirTargets) {
    auto kit = makeKit(13, 48000.0f);
    kitSetMacro(kit.get(), MacroLevel, 0.1f);
    const float start = kit->outputLevel.current;
    BusRun bus(1);
    bus.run(kit.get());
    // One frame moves the level by exactly smoothingCoef times the remaining distance. After
    // another 20000 frames it must be within 1e-5 of the target.
    EXPECT_EQ(kit->outputLevel.current, start + kit->smoothingCoef * (kit->outputLevel.target - start));
    BusRun longer(20000);
    longer.run(kit.get());
    EXPECT_NEAR(kit->outputLevel.current, kit->outputLevel.target, 1e-5f);
}

}  // namespace
