/*
 * Checks the engine's output path: the soft clip on the summed bus, rejected render calls, mapped
 * slots and auditions that match a main kit of their design bit for bit, slot levels, the fade of
 * a replaced audition, all-notes-off, and idle instances catching up with their level targets.
 * Most tests render a fresh engine playing only a main-kit note as the reference, then compare
 * with sameStereo after scaling by the gain and, where that gain or a sum passes the limit,
 * passing it through engineSoftClip. Tests that rely on the sampled kick skip when design 2's kick
 * renders silent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine_harness.h"

namespace {

using enginetest::blankKit;
using enginetest::KitPtr;
using enginetest::makeEngine;
using enginetest::render;
using enginetest::renderEngine;
using enginetest::sameStereo;
using enginetest::Stereo;
using enginetest::stereoPeak;

// MainDesign builds every engine here; KickDesign is the design whose kick the skip check probes.
constexpr uint32_t MainDesign = 0;
constexpr uint32_t KickDesign = 2;
// 4800 frames is 0.1 s at makeEngine's default 48000 Hz.
constexpr int32_t KickFrames = 4800;

// Expands to a plain if statement in the test body, so GTEST_SKIP returns from that test. Only pad
// 0 of the design is probed.
#define SKIP_UNLESS_KICKS_SOUND(design)                                            \
    if (!enginetest::kickSounds(design)) {                                         \
        GTEST_SKIP() << "the sampled kick of design " << (design) << " is silent"; \
    }

// One float multiply per sample, the same product an instance gain must yield for the bit-for-bit
// comparisons to hold. Both channels are assumed to have the same length.
Stereo scaled(const Stereo& s, float gain) {
    Stereo out = s;
    for (size_t i = 0; i < s.left.size(); ++i) {
        out.left[i] = s.left[i] * gain;
        out.right[i] = s.right[i] * gain;
    }
    return out;
}

// The expected output of a limited bus: engineSoftClip applied to each sample of each channel.
Stereo softClipped(const Stereo& s) {
    Stereo out = s;
    for (size_t i = 0; i < s.left.size(); ++i) {
        out.left[i] = engineSoftClip(s.left[i]);
        out.right[i] = engineSoftClip(s.right[i]);
    }
    return out;
}

// What the main kit of a design plays for one pad.
Stereo mainKitNote(uint32_t design, uint32_t pad, float velocity, int32_t block) {
    // The block size is passed through so the reference and the compared render split their frames
    // the same way.
    auto engine = makeEngine(design);
    engineNoteOn(engine.get(), pad, velocity);
    return renderEngine(engine.get(), KickFrames, block);
}

TEST(EngineSoftClip, PassesUpToTheThresholdAndBendsTowardsOne) {
    struct Case {
        float in;
        float out;
    };
    // Values up to the 0.97 threshold in either sign must come back unchanged, the threshold
    // itself included.
    const Case exact[] = {{0.9f, 0.9f}, {-0.9f, -0.9f}, {0.97f, 0.97f}, {0.0f, 0.0f}, {-0.97f, -0.97f}};
    for (const Case& c : exact) {
        EXPECT_EQ(engineSoftClip(c.in), c.out) << c.in;
    }
    // Past the threshold the curve is odd-symmetric, which is checked exactly, and 1.5 lands near
    // 0.99839.
    EXPECT_NEAR(engineSoftClip(1.5f), 0.99839f, 1e-5f);
    EXPECT_NEAR(engineSoftClip(-1.5f), -0.99839f, 1e-5f);
    EXPECT_EQ(engineSoftClip(-1.5f), -engineSoftClip(1.5f));
    EXPECT_LT(engineSoftClip(1000.0f), 1.0f);
    // Sweeps 0.98 to 8 in steps of 0.01: each output may drop at most 1e-7 below the one before
    // and must stay under 1.
    float previous = 0.97f;
    for (float x = 0.98f; x < 8.0f; x += 0.01f) {
        float y = engineSoftClip(x);
        EXPECT_GT(y, previous - 1e-7f) << x;
        EXPECT_LT(y, 1.0f) << x;
        previous = y;
    }
}

TEST(EngineRender, BadCallsLeaveTheBuffersAndTheEngineAlone) {
    auto engine = makeEngine(MainDesign);
    engineNoteOn(engine.get(), 1, 1.0f);
    // The countdown is captured after the note so any rejected call that still rendered would show
    // up as a smaller value.
    const uint32_t tail = engine->mainKit.tailCountdown;
    std::vector<float> left(600, 7.0f);
    std::vector<float> right(600, 7.0f);
    // Zero frames and any count above 512 are rejected, including counts that read as negative
    // when taken as signed 32-bit values.
    const uint32_t badCounts[] = {0u, 513u, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t frames : badCounts) {
        engineRender(engine.get(), left.data(), right.data(), frames);
    }
    // A null buffer on either side is rejected even with a valid count of 64.
    engineRender(engine.get(), nullptr, right.data(), 64);
    engineRender(engine.get(), left.data(), nullptr, 64);
    engineRender(engine.get(), nullptr, nullptr, 64);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 7.0f) << i;
        ASSERT_EQ(right[i], 7.0f) << i;
    }
    EXPECT_EQ(engine->mainKit.tailCountdown, tail);

    // 1 and 512 frames are both whole calls.
    engineRender(engine.get(), left.data(), right.data(), 1);
    // A 1-frame render writes only index 0, so index 1 still holds the 7.0 fill.
    EXPECT_EQ(left[1], 7.0f);
    engineRender(engine.get(), left.data(), right.data(), 512);
    EXPECT_EQ(left[512], 7.0f);
    // Each rendered frame lowers the countdown by one: 1 + 512 = 513 frames.
    EXPECT_EQ(engine->mainKit.tailCountdown, tail - 513u);
}

// One mapping case: the design and pad bound to a slot, the note's velocity and the block size
// used for both renders.
struct MappedKick {
    uint32_t design;
    uint32_t pad;
    uint32_t slot;
    float velocity;
    int32_t block;
};

TEST(EngineRender, MappedSlotPlaysExactlyWhatTheMainKitOfItsDesignPlays) {
    SKIP_UNLESS_KICKS_SOUND(KickDesign);
    // The slots cover bank A (0 to 15) and bank B (16 to 31), and uneven blocks such as 37 show
    // the output does not depend on where blocks split.
    const MappedKick cases[] = {
        {KickDesign, 0, 5, 1.0f, 512}, {KickDesign, 8, 20, 0.3f, 100}, {48, 0, 0, 0.7f, 96}, {168, 8, 31, 1.0f, 37},
        {203, 0, 9, 0.5f, 512},        {MainDesign, 8, 24, 0.9f, 200},  // the main design itself, on a bank-B instance
    };
    for (const MappedKick& c : cases) {
        const Stereo reference = mainKitNote(c.design, c.pad, c.velocity, c.block);
        // An audible reference keeps the equality below from passing on two silent renders.
        ASSERT_GT(stereoPeak(reference), 0.1f) << c.design;

        auto engine = makeEngine(MainDesign);
        engineMapSlot(engine.get(), c.slot, c.design, c.pad, 1.0f);
        engineNoteOn(engine.get(), c.slot, c.velocity);
        // The mapped note must take exactly one instance.
        ASSERT_EQ(engine->instanceCount, 1);
        EXPECT_TRUE(sameStereo(renderEngine(engine.get(), KickFrames, c.block), reference))
            << "design " << c.design << " pad " << c.pad << " slot " << c.slot;

        auto half = makeEngine(MainDesign);
        engineMapSlot(half.get(), c.slot, c.design, c.pad, 0.5f);
        engineNoteOn(half.get(), c.slot, c.velocity);
        // At gain 0.5 the render must equal the reference times 0.5, sample for sample.
        EXPECT_TRUE(sameStereo(renderEngine(half.get(), KickFrames, c.block), scaled(reference, 0.5f)))
            << "design " << c.design << " at gain 0.5";
    }
}

// Gain 2 pushes the peak above 1 (asserted below), so the output must equal the clipped doubled
// reference and stay strictly under 1.
TEST(EngineRender, InstanceGainAboveOneIsLimited) {
    SKIP_UNLESS_KICKS_SOUND(KickDesign);
    const Stereo reference = mainKitNote(KickDesign, 0, 1.0f, 512);
    auto engine = makeEngine(MainDesign);
    engineMapSlot(engine.get(), 3, KickDesign, 0, 2.0f);
    engineNoteOn(engine.get(), 3, 1.0f);
    const Stereo loud = scaled(reference, 2.0f);
    ASSERT_GT(stereoPeak(loud), 1.0f);
    const Stereo out = renderEngine(engine.get(), KickFrames);
    EXPECT_TRUE(sameStereo(out, softClipped(loud)));
    EXPECT_LT(stereoPeak(out), 1.0f);
}

// The expected result is the clip of the summed kicks, not the sum of two clipped kicks, so the
// sources are limited as one bus.
TEST(EngineRender, SoundingSourcesAreLimitedTogether) {
    SKIP_UNLESS_KICKS_SOUND(KickDesign);
    // The main kit's kick alone, the mapped kick alone, then both.
    const Stereo mainAlone = mainKitNote(MainDesign, 0, 1.0f, 512);
    auto mappedEngine = makeEngine(MainDesign);
    engineMapSlot(mappedEngine.get(), 5, KickDesign, 0, 1.0f);
    engineNoteOn(mappedEngine.get(), 5, 1.0f);
    const Stereo mappedAlone = renderEngine(mappedEngine.get(), KickFrames);

    auto both = makeEngine(MainDesign);
    engineMapSlot(both.get(), 5, KickDesign, 0, 1.0f);
    engineNoteOn(both.get(), 0, 1.0f);
    engineNoteOn(both.get(), 5, 1.0f);
    Stereo sum = mainAlone;
    for (size_t i = 0; i < sum.left.size(); ++i) {
        sum.left[i] = mainAlone.left[i] + mappedAlone.left[i];
        sum.right[i] = mainAlone.right[i] + mappedAlone.right[i];
    }
    // The sum must pass 0.97 so the clip actually bends samples and the test can tell
    // summing-then-clipping apart.
    ASSERT_GT(stereoPeak(sum), 0.97f);
    EXPECT_TRUE(sameStereo(renderEngine(both.get(), KickFrames), softClipped(sum)));
}

// An audition of pad 8 at gain 1 and velocity 0.88 must match a main-kit note of that design at
// the same velocity.
TEST(EngineAudition, SoundsLikeANoteOnAKitOfTheDesign) {
    SKIP_UNLESS_KICKS_SOUND(KickDesign);
    const uint32_t designs[] = {KickDesign, 48, 185};
    for (uint32_t design : designs) {
        const Stereo reference = mainKitNote(design, 8, 0.88f, 512);
        auto engine = makeEngine(MainDesign);
        engineSetSlotLevel(engine.get(), 8, 0.1f);  // slot levels do not reach auditions
        engineAudition(engine.get(), design, 8, 1.0f, 0.88f);
        EXPECT_TRUE(sameStereo(renderEngine(engine.get(), KickFrames), reference)) << design;

        // Above gain 1 an audition is limited even when nothing else sounds.
        auto loud = makeEngine(MainDesign);
        engineAudition(loud.get(), design, 8, 2.0f, 0.88f);
        EXPECT_TRUE(sameStereo(renderEngine(loud.get(), KickFrames), softClipped(scaled(reference, 2.0f)))) << design;
    }
}

// Slot level 0 is set three ways: on main-kit slot 0, on slot 8 after it is mapped but before a
// note binds it, and on slot 24 while its gain-3 instance sounds.
TEST(EngineRender, SlotLevelZeroIsExactSilence) {
    SKIP_UNLESS_KICKS_SOUND(KickDesign);
    auto engine = makeEngine(MainDesign);
    engineSetSlotLevel(engine.get(), 0, 0.0f);
    engineMapSlot(engine.get(), 8, KickDesign, 8, 1.0f);
    engineSetSlotLevel(engine.get(), 8, 0.0f);  // before the slot is bound
    engineMapSlot(engine.get(), 24, KickDesign, 0, 3.0f);
    engineNoteOn(engine.get(), 24, 1.0f);
    engineSetSlotLevel(engine.get(), 24, 0.0f);  // bound, on an instance that now sounds
    // All notes off makes the instance idle; the 1-frame render then applies its stale levels
    // before the new notes.
    engineAllNotesOff(engine.get());
    renderEngine(engine.get(), 1);  // the idle instance takes its levels here
    engineNoteOn(engine.get(), 0, 1.0f);
    engineNoteOn(engine.get(), 8, 1.0f);
    engineNoteOn(engine.get(), 24, 1.0f);
    // A non-zero tail proves the notes started, so the silence comes from the levels alone.
    ASSERT_NE(engineTailSamples(engine.get()), 0u);
    const Stereo out = renderEngine(engine.get(), KickFrames);
    EXPECT_TRUE(enginetest::allZero(out.left));
    EXPECT_TRUE(enginetest::allZero(out.right));
}

// The first audition plays at gain 4 for 300 frames; a copy of its kit rendered on its own gives
// the next 240 frames it would have played.
TEST(EngineRender, FadeOfAReplacedAuditionPlaysOut) {
    SKIP_UNLESS_KICKS_SOUND(KickDesign);
    auto engine = makeEngine(MainDesign);
    engineAudition(engine.get(), KickDesign, 0, 4.0f, 1.0f);
    renderEngine(engine.get(), 300);
    KitPtr before = blankKit();
    std::memcpy(before.get(), &engine->auditionKit.kit, sizeof(KitState));
    const Stereo old = render(before.get(), 240);

    // The new audition is inaudible at gain 0: what plays is the fade.
    engineAudition(engine.get(), KickDesign, 0, 0.0f, 1.0f);
    // Replacing a sounding audition queues a 240-frame fade, 5 ms at 48000 Hz.
    ASSERT_EQ(engine->fadeRing.pending, 240);
    Stereo expected;
    expected.left.assign(400, 0.0f);
    expected.right.assign(400, 0.0f);
    // The weight falls from 4 at k = 0 to 2 at k = 120 and 4/240 at k = 239; each weighted sample
    // is clipped, and frames 240 to 399 stay zero.
    for (int32_t k = 0; k < 240; ++k) {
        const float weight = (4.0f * static_cast<float>(240 - k)) / 240.0f;
        expected.left[k] = engineSoftClip(old.left[k] * weight);
        expected.right[k] = engineSoftClip(old.right[k] * weight);
    }
    ASSERT_GT(stereoPeak(scaled(old, 4.0f)), 1.0f);  // the fade needs the limiter
    // Rendering in blocks of 100 makes the fade cross block boundaries at frames 100 and 200.
    const Stereo out = renderEngine(engine.get(), 400, 100);
    EXPECT_TRUE(sameStereo(out, expected));
    EXPECT_EQ(engine->fadeRing.pending, 0);
    // The whole fade is consumed: nothing pending and the read index moved on by 240.
    EXPECT_EQ(engine->fadeRing.readIndex, 240);
}

// The main kit, two instances, an audition and a pending fade all sound before all notes off;
// afterwards the tail is 0, 1024 frames are exact zeros, and a later note plays again.
TEST(EngineRender, AllNotesOffSilencesEveryKitAndTheFadeAtOnce) {
    SKIP_UNLESS_KICKS_SOUND(KickDesign);
    auto engine = makeEngine(MainDesign);
    engineMapSlot(engine.get(), 5, KickDesign, 0, 1.0f);
    engineMapSlot(engine.get(), 21, 48, 8, 0.7f);
    engineNoteOn(engine.get(), 0, 1.0f);
    engineNoteOn(engine.get(), 5, 1.0f);
    engineNoteOn(engine.get(), 21, 1.0f);
    engineAudition(engine.get(), 185, 0, 1.0f, 0.88f);
    renderEngine(engine.get(), 64);
    engineAudition(engine.get(), 185, 8, 1.0f, 0.88f);
    ASSERT_GT(engine->fadeRing.pending, 0);
    ASSERT_GT(stereoPeak(renderEngine(engine.get(), 64)), 0.0f);

    engineAllNotesOff(engine.get());
    EXPECT_EQ(engineTailSamples(engine.get()), 0u);
    const Stereo out = renderEngine(engine.get(), 1024);
    EXPECT_TRUE(enginetest::allZero(out.left));
    EXPECT_TRUE(enginetest::allZero(out.right));
    // Everything plays again afterwards.
    engineNoteOn(engine.get(), 5, 1.0f);
    EXPECT_GT(stereoPeak(renderEngine(engine.get(), 512)), 0.0f);
}

TEST(EngineRender, IdleInstanceCatchesUpWithItsTargetsAtTheNextRender) {
    // At 8000 Hz the tail ends in fewer renders; the loop stops after 200 renders of 512 frames at
    // most.
    auto engine = makeEngine(MainDesign, 8000.0f);
    engineMapSlot(engine.get(), 4, KickDesign, 1, 1.0f);
    engineNoteOn(engine.get(), 4, 1.0f);
    KitInstance* instance = &engine->instances[0];
    ASSERT_NE(instance->kit.tailCountdown, 0u);
    // It goes idle during a render and is marked then.
    for (int i = 0; i < 200 && instance->kit.tailCountdown != 0; ++i) {
        renderEngine(engine.get(), 512);
    }
    ASSERT_EQ(instance->kit.tailCountdown, 0u);
    // The instance is marked stale when it goes idle, and the next render clears the mark.
    EXPECT_EQ(instance->binding.levelsStale, 1);
    renderEngine(engine.get(), 1);
    EXPECT_EQ(instance->binding.levelsStale, 0);

    // Macro changes on an idle instance mark it stale and leave current short of target; one
    // rendered frame then sets current to target with no glide.
    engineSetMacro(engine.get(), MacroDrive, 1.0f);
    engineSetMacro(engine.get(), MacroLevel, 0.2f);
    EXPECT_EQ(instance->binding.levelsStale, 1);
    EXPECT_NE(instance->kit.driveGain.current, instance->kit.driveGain.target);
    renderEngine(engine.get(), 1);
    EXPECT_EQ(instance->binding.levelsStale, 0);
    EXPECT_EQ(instance->kit.driveGain.current, instance->kit.driveGain.target);
    EXPECT_EQ(instance->kit.outputLevel.current, instance->kit.outputLevel.target);

    // A note that comes before that render starts from the old values and
    // glides, as the main kit does.
    engineSetMacro(engine.get(), MacroLevel, 0.9f);
    // Here the note comes before any render, so the level starts at its old value and glides
    // towards the new target.
    engineNoteOn(engine.get(), 4, 1.0f);
    EXPECT_NE(instance->kit.outputLevel.current, instance->kit.outputLevel.target);
}

}  // namespace
