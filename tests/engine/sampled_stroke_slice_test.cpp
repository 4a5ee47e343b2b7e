// The stroke renders a slice at a time with its voice held in locals; the
// samples, side values and state it leaves must be those of rendering the
// same voice one sample at a time, whatever the slice sizes, with the snap
// macro changed and a choke begun between slices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"
#include "sampled_stroke_test_support.h"

namespace {

using enginetest::makeKit;
using stroketest::rowOf;
using stroketest::StrokePads;
using stroketest::strokeVoiceOf;

struct Rendered {
    std::vector<float> sample;
    std::vector<float> side;
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Renders the stroke on pad of design to its end in slices cut by sizes in
// turn, each slice at once or sample by sample; the snap macro moves after
// the third slice and the voice is choked after the sixth.
Rendered renderStroke(uint32_t design, uint32_t pad, const std::vector<int32_t>& sizes, bool sliced) {
    auto kit = makeKit(design, 48000.0f);
    kitSetMacro(kit.get(), MacroSnap, 0.3f);
    kitTriggerPad(kit.get(), pad, 0.8f);
    Voice* voice = strokeVoiceOf(kit.get(), pad);
    Rendered out;
    if (voice == nullptr) {
        ADD_FAILURE() << "no stroke voice on pad " << pad << " of design " << design;
        return out;
    }
    for (size_t turn = 0; voice->position < voice->length; ++turn) {
        if (turn == 3) {
            kitSetMacro(kit.get(), MacroSnap, 0.9f);
        }
        if (turn == 6) {
            voice->chokeMultiplier = 0.9995f;
        }
        int32_t n = sizes[turn % sizes.size()];
        n = n < voice->length - voice->position ? n : voice->length - voice->position;
        const size_t at = out.sample.size();
        out.sample.resize(at + static_cast<size_t>(n));
        out.side.resize(at + static_cast<size_t>(n));
        if (sliced) {
            renderSampledStrokeSlice(kit.get(), voice, &out.sample[at], &out.side[at], n);
        } else {
            for (int32_t k = 0; k < n; ++k) {
                out.sample[at + static_cast<size_t>(k)] = renderSampledStroke(kit.get(), voice);
                out.side[at + static_cast<size_t>(k)] = voice->side;
            }
        }
    }
    return out;
}

TEST(SampledStrokeSlice, EveryArticulationGivesTheBitsOfSampleBySample) {
    vqd::ScopedFlushToZero flush;
    const std::vector<std::vector<int32_t>> partitions = {{96}, {1, 7, 96, 33, 2, 64}, {95, 1}};
    bool seen[10] = {};
    for (uint32_t design = StrokeFirstDesign; design < StrokeFirstDesign + StrokeDesignCount; ++design) {
        for (uint32_t pad : StrokePads) {
            const uint32_t articulation = rowOf(design, pad).articulation;
            if (articulation >= 10 || seen[articulation]) {
                continue;
            }
            seen[articulation] = true;
            SCOPED_TRACE(testing::Message() << "design " << design << ", pad " << pad);
            for (const std::vector<int32_t>& sizes : partitions) {
                const Rendered single = renderStroke(design, pad, sizes, false);
                const Rendered sliced = renderStroke(design, pad, sizes, true);
                ASSERT_GT(single.sample.size(), 1000u);
                EXPECT_TRUE(sameBits(sliced.sample, single.sample)) << "first slice " << sizes.front();
                EXPECT_TRUE(sameBits(sliced.side, single.side)) << "first slice " << sizes.front();
            }
        }
    }
    for (int a = 0; a < 10; ++a) {
        EXPECT_TRUE(seen[a]) << "articulation " << a;
    }
}

}  // namespace
