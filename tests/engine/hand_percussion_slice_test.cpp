// A hand-percussion voice renders a slice at a time, holding its words in
// locals between the slice's first and last sample. Uneven slices must give
// the bits of sample-by-sample rendering and leave the voice exactly as it
// leaves it, through strikes, rolls, the plucked line, the hold, the mute
// gate, chokes and the fade at the voice's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "framework/float_mode.h"
#include "hand_percussion_test_support.h"

namespace {

using enginetest::bitsOf;
using handtest::HandPads;

struct SliceScene {
    float rate;
    const handtest::Macros* macros;
    float velocity;
    int32_t maxFrames;  // rendered of each voice at most
};

// Renders a copy of the voice sample by sample and another in uneven
// slices; every sample, side value and the whole voice after each slice
// must agree. Returns the samples rendered.
long expectSlicesMatchSamples(const KitState* kit, const Voice& start, int32_t maxFrames) {
    const int32_t slices[] = {1, 96, 37, 64, 5, 96, 2, 71};
    Voice single = start;
    Voice sliced = start;
    const int32_t frames = std::min(start.length - start.position, maxFrames);
    int32_t done = 0;
    bool sounded = false;
    for (size_t turn = 0; done < frames; ++turn) {
        const int32_t count = std::min(slices[turn % std::size(slices)], frames - done);
        float sample[MaxKitBlockFrames];
        float side[MaxKitBlockFrames];
        renderVoiceSlice(kit, &sliced, sample, side, count);
        for (int32_t k = 0; k < count; ++k) {
            const float expected = renderVoiceSample(kit, &single);
            EXPECT_EQ(bitsOf(sample[k]), bitsOf(expected)) << "sample " << done + k;
            EXPECT_EQ(bitsOf(side[k]), bitsOf(single.side)) << "sample " << done + k;
            if (::testing::Test::HasFailure()) {
                return done;
            }
            sounded = sounded || sample[k] != 0.0f;
        }
        done += count;
        EXPECT_EQ(std::memcmp(&single, &sliced, sizeof(Voice)), 0) << "voice words differ after sample " << done;
    }
    EXPECT_TRUE(sounded);
    return done;
}

TEST(HandPercSlice, UnevenSlicesMatchSampleBySample) {
    vqd::ScopedFlushToZero flush;
    // Whole voices at 8 kHz (their ends and chokes fall inside slices), the
    // first 0.1 s of each at 44.1 kHz.
    const SliceScene scenes[] = {
        {8000.0f, &handtest::AllHigh, 1.5f, 1 << 30},
        {8000.0f, &handtest::OtherMix, 0.3f, 1 << 30},
        {44100.0f, &handtest::Defaults, 0.8f, 4410},
    };
    long voices = 0;
    for (const SliceScene& scene : scenes) {
        for (uint32_t design = HandPercDesignFirst; design < HandPercDesignFirst + HandPercDesignCount; ++design) {
            enginetest::KitPtr kit = handtest::handKit(design, scene.rate, *scene.macros);
            for (uint32_t pad : HandPads) {
                // The second hit chokes the first: both voices are checked.
                kitTriggerPad(kit.get(), pad, scene.velocity);
                kitTriggerPad(kit.get(), pad, scene.velocity);
            }
            for (const Voice& voice : kit->voices) {
                if (voice.active == 0) {
                    continue;
                }
                ASSERT_EQ(voiceModel(&voice), VoiceModel::HandPercussion);
                SCOPED_TRACE(::testing::Message() << "design " << design << " pad " << voice.pad << " rate "
                                                  << scene.rate << " choked " << (voice.chokeMultiplier != 1.0f));
                expectSlicesMatchSamples(kit.get(), voice, scene.maxFrames);
                ASSERT_FALSE(::testing::Test::HasFailure());
                voices += 1;
            }
        }
    }
    EXPECT_EQ(voices, 3L * HandPercDesignCount * 12);
}

}  // namespace
