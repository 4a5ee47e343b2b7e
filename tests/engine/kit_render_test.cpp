/*
 * Exercises renderKitBlock and renderKitSliced on kits built by makeKit(design, rate), with voices
 * placed by hand through handVoice or started by kitTriggerPad, and then checks both the returned
 * audio and the kit's state fields. The tests cover several cases: an idle kit writes exact
 * silence and snaps its smoothed values, bad arguments change nothing, voices stop at their
 * lengths, the tail countdown ends cleanly, pad levels glide, and the duck envelope runs only on a
 * faction-four kit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/kit_bus.h"
#include "engine/trigger.h"
#include "engine_test_support.h"

namespace {

using enginetest::allZero;
using enginetest::blankKit;
using enginetest::handVoice;
using enginetest::makeKit;
using enginetest::render;

TEST(RenderKitBlock, IdleKitIsExactSilenceAndSnapsEverything) {
    auto kit = makeKit(13, 48000.0f);
    // Each smoothed value starts away from its target, so the test can see that a silent block
    // jumps it straight to the target instead of gliding sample by sample.
    kit->driveGain.current = 3.0f;
    kit->reverbReturn.current = 0.0f;
    kit->padLevelCurrent[6] = 0.1f;
    float left[96];
    float right[96];
    // The buffers are prefilled with 1 and -1, so any frame left unwritten would fail the
    // exact-zero check.
    for (int i = 0; i < 96; ++i) {
        left[i] = 1.0f;
        right[i] = -1.0f;
    }
    renderKitBlock(kit.get(), left, right, 96);
    for (int i = 0; i < 96; ++i) {
        ASSERT_EQ(left[i], 0.0f);
        ASSERT_EQ(right[i], 0.0f);
    }
    EXPECT_EQ(kit->driveGain.current, kit->driveGain.target);
    EXPECT_EQ(kit->reverbReturn.current, kit->reverbReturn.target);
    EXPECT_EQ(kit->padLevelCurrent[6], kit->padLevelTarget[6]);
    EXPECT_EQ(kit->tailCountdown, 0u);
}

// A voice and a nonzero countdown are in place, yet no call may advance the voice, decrement the
// countdown or touch the 0.5 fill.
TEST(RenderKitBlock, BadCallsHaveNoEffect) {
    auto kit = makeKit(0, 48000.0f);
    handVoice(kit.get(), 0, 1, 1000);
    kit->tailCountdown = 5000;
    float left[200];
    float right[200];
    for (int i = 0; i < 200; ++i) {
        left[i] = right[i] = 0.5f;
    }
    // Counts of zero or less, and the block sizes 97 and 200, all fall outside what one block
    // accepts.
    const int32_t counts[] = {0, -1, 97, 200};
    for (int32_t frames : counts) {
        renderKitBlock(kit.get(), left, right, frames);
    }
    renderKitBlock(kit.get(), nullptr, right, 10);
    renderKitBlock(kit.get(), left, nullptr, 10);
    renderKitBlock(nullptr, left, right, 10);
    EXPECT_EQ(kit->tailCountdown, 5000u);
    EXPECT_EQ(kit->voices[0].position, 0);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(left[i], 0.5f);
        ASSERT_EQ(right[i], 0.5f);
    }
    // A kit that was never initialised plays silence and stays untouched.
    auto blank = blankKit();
    blank->tailCountdown = 100;
    renderKitBlock(blank.get(), left, right, 50);
    // Only the 50 requested frames are zeroed; frame 50 keeps its 0.5, and the countdown of 100 is
    // not spent.
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(right[49], 0.0f);
    EXPECT_EQ(left[50], 0.5f);
    EXPECT_EQ(blank->tailCountdown, 100u);
}

// Voice lengths and start positions differ here: ending has 10 of its 110 frames left, done sits
// exactly at its length, over starts past its length, and running has 904 frames to spare. Only
// running survives the 96-frame block, and the finished voices keep the positions checked below.
TEST(RenderKitBlock, VoicesRenderExactlyTheirRemainingSamples) {
    auto kit = makeKit(1, 48000.0f);
    kit->tailCountdown = 100000;
    Voice* ending = handVoice(kit.get(), 0, 7, 110);
    ending->position = 100;
    Voice* done = handVoice(kit.get(), 1, 7, 50);
    done->position = 50;
    Voice* running = handVoice(kit.get(), 2, 7, 1000);
    Voice* over = handVoice(kit.get(), 3, 7, 40);
    over->position = 60;
    render(kit.get(), 96);
    EXPECT_EQ(ending->position, 110);
    EXPECT_EQ(ending->active, 0);
    EXPECT_EQ(done->position, 50);
    EXPECT_EQ(done->active, 0);
    EXPECT_EQ(over->position, 60);
    EXPECT_EQ(over->active, 0);
    EXPECT_EQ(running->position, 96);
    EXPECT_EQ(running->active, 1);
}

TEST(RenderKitBlock, TailCountdownEndsInSilence) {
    // A hit makes the kit sound for the voice's length plus the bus tail;
    // the block that reaches the end is delivered, then the kit is idle.
    const float rates[] = {44100.0f, 48000.0f};
    for (float rate : rates) {
        auto kit = makeKit(1, rate);
        kitTriggerPad(kit.get(), 10, 1.0f);
        Voice* voice = &kit->voices[0];
        const uint32_t tail = kit->tailCountdown;
        ASSERT_EQ(tail, static_cast<uint32_t>(voice->length) + kitBusTail(kit.get()));
        // At least 2.55 seconds of frames; the last check below shows why, since design 0's bus
        // tail alone is 122400 frames, which is 2.55 s at 48000 Hz.
        ASSERT_GE(tail, static_cast<uint32_t>(2.55f * rate));

        // tail - 1 frames leave exactly 1 on the countdown. The single frame after that ends it,
        // which must also deactivate the voice and empty the reverb.
        render(kit.get(), static_cast<int32_t>(tail) - 1);
        EXPECT_EQ(kit->tailCountdown, 1u);
        render(kit.get(), 1);
        EXPECT_EQ(kit->tailCountdown, 0u);
        EXPECT_EQ(kit->voices[0].active, 0);
        EXPECT_EQ(kit->reverbFill, 0);
        auto after = render(kit.get(), 96);
        EXPECT_TRUE(allZero(after.left));
        EXPECT_TRUE(allZero(after.right));
    }
    auto design0 = makeKit(1, 48000.0f);
    EXPECT_EQ(kitBusTail(design0.get()), 122400u);
}

// A countdown of 50 is shorter than the 96-frame block, yet frame 60 still carries sound. The
// block is rendered in full, and the bus state (echo and reverb fill, DC filter) is cleared only
// afterwards.
TEST(RenderKitBlock, ShortCountdownDeliversTheWholeBlock) {
    auto kit = makeKit(13, 48000.0f);
    kit->tailCountdown = 50;
    kit->echoFill = 77;
    kit->reverbFill = 99;
    // Ring the bus so that the block has something to deliver.
    float left[96] = {};
    float right[96] = {};
    float sendL[96] = {};
    float sendR[96] = {};
    left[0] = 0.5f;
    // One frame of impulse through the bus leaves echo and reverb ringing, so the following block
    // has nonzero output to deliver.
    runKitBus(kit.get(), left, right, sendL, sendR, 1);
    renderKitBlock(kit.get(), left, right, 96);
    EXPECT_NE(left[60], 0.0f);
    EXPECT_EQ(kit->tailCountdown, 0u);
    EXPECT_EQ(kit->echoFill, 0);
    EXPECT_EQ(kit->reverbFill, 0);
    EXPECT_EQ(kit->dcState[0], 0.0f);
}

// 200 frames split as 96 + 96 + 8. With a countdown of 193, the first two slices leave 1 and the
// third ends it and the voice. With a countdown of 100000, the same 200 frames leave 99800 and
// move the voice to 200.
TEST(RenderKitSliced, SlicesOfNinetySix) {
    auto kit = makeKit(1, 48000.0f);
    kit->tailCountdown = 193;
    Voice* voice = handVoice(kit.get(), 0, 5, 100000);
    // 96 + 96 leave 1; the slice of 8 ends the countdown.
    render(kit.get(), 200);
    EXPECT_EQ(kit->tailCountdown, 0u);
    EXPECT_EQ(voice->active, 0);

    auto other = makeKit(1, 48000.0f);
    other->tailCountdown = 100000;
    Voice* running = handVoice(other.get(), 0, 5, 100000);
    render(other.get(), 200);
    EXPECT_EQ(other->tailCountdown, 99800u);
    EXPECT_EQ(running->position, 200);

    std::vector<float> left(10, 0.5f);
    std::vector<float> right(10, 0.5f);
    // A zero or negative count, a null buffer or a null kit must neither spend the countdown nor
    // write the buffer.
    renderKitSliced(other.get(), left.data(), right.data(), 0);
    renderKitSliced(other.get(), left.data(), right.data(), -3);
    renderKitSliced(other.get(), nullptr, right.data(), 10);
    renderKitSliced(nullptr, left.data(), right.data(), 10);
    EXPECT_EQ(other->tailCountdown, 99800u);
    EXPECT_EQ(left[0], 0.5f);
}

TEST(RenderKitBlock, PadLevelGlidesOnASoundingKit) {
    auto kit = makeKit(1, 48000.0f);
    kit->tailCountdown = 1000000;
    // kitSetPadLevel moves only the target; the current level stays at 1 until rendering glides
    // it.
    kitSetPadLevel(kit.get(), 4, 0.5f);
    EXPECT_EQ(kit->padLevelCurrent[4], 1.0f);
    EXPECT_EQ(kit->padLevelTarget[4], 0.5f);

    // One block glides by the smoothing coefficient, sample by sample.
    float expected = 1.0f;
    // This reproduces the renderer's per-sample step, current += coef * (target - current), 96
    // times. The exact equality checked below requires the renderer to do the same float
    // operations in the same order.
    for (int k = 0; k < 96; ++k) {
        expected += kit->smoothingCoef * (0.5f - expected);
    }
    render(kit.get(), 96);
    EXPECT_EQ(kit->padLevelCurrent[4], expected);
    EXPECT_EQ(kit->padLevelCurrent[3], 1.0f);

    // It lands exactly on the target once within 2e-5, in about
    // ln(0.5 / 2e-5) / k samples.
    int blocks = 1;
    while (kit->padLevelCurrent[4] != 0.5f && blocks < 1000) {
        render(kit.get(), 96);
        ++blocks;
    }
    EXPECT_EQ(kit->padLevelCurrent[4], 0.5f);
    const double samples = std::log(0.5 / 2e-5) / kit->smoothingCoef;
    // The block count may differ from the predicted sample count by up to two blocks, because the
    // snap can only be observed at block boundaries.
    EXPECT_NEAR(blocks * 96.0, samples, 96.0 * 2);
}

// Design 51 is a faction-4 kit. The duck's attack counts down by rendered frames, the value rises
// toward depth during the attack, and after 48000 more frames it has released to exactly 0.
TEST(RenderKitBlock, DuckEnvelopeOfAFactionFourKit) {
    auto kit = makeKit(51, 48000.0f);
    kit->tailCountdown = 1000000;
    kitStartDuck(kit.get(), 1.0f);
    const int32_t attack = kit->duck.attackLeft;
    ASSERT_GT(attack, 96);
    render(kit.get(), 96);
    EXPECT_EQ(kit->duck.attackLeft, attack - 96);
    EXPECT_GT(kit->duck.value, 0.5f);
    EXPECT_LT(kit->duck.value, kit->duck.depth);
    // After the attack the duck releases to exactly 0.
    render(kit.get(), 48000);
    EXPECT_EQ(kit->duck.value, 0.0f);

    // Other factions never run it.
    auto plain = makeKit(1, 48000.0f);
    plain->tailCountdown = 1000000;
    kitStartDuck(plain.get(), 1.0f);
    render(plain.get(), 96);
    EXPECT_EQ(plain->duck.value, 0.0f);
    // kitStartDuck wrote the same attackLeft on the plain kit, but rendering never decremented it,
    // so the duck is started yet not run outside faction 4.
    EXPECT_EQ(plain->duck.attackLeft, attack);
}

}  // namespace
