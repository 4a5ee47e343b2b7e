// The kit frame renders each voice a slice at a time. With settled pad
// levels the audio must not depend on where the slices fall: one-frame
// blocks (every sample its own slice), odd sizes and full 96-frame slices
// give the same bits, with voices starting between slices, ending inside
// them (chokes, short sounds) and a pad struck again while it sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "program_designs.h"

namespace {

using enginetest::KitPtr;
using enginetest::makeKit;
using enginetest::ProgramDesigns;

struct Hit {
    int32_t frame;
    uint32_t pad;
    float velocity;
};

// Hits on every pad, closed hats choking the open one, repeats that steal
// and choke voices.
std::vector<Hit> scene() {
    std::vector<Hit> hits;
    for (uint32_t pad = 0; pad < 16; ++pad) {
        hits.push_back({static_cast<int32_t>(pad * 37), pad, 0.4f + 0.035f * static_cast<float>(pad)});
    }
    hits.push_back({700, 3, 1.0f});
    hits.push_back({733, 2, 0.8f});  // chokes the open hat inside a slice
    hits.push_back({734, 2, 0.6f});
    hits.push_back({1001, 0, 1.0f});
    hits.push_back({1002, 1, 0.9f});
    return hits;
}

// Renders the scene in blocks cut by sizes in turn (and at every hit).
std::vector<float> render(uint32_t design, const std::vector<int32_t>& sizes, int32_t total) {
    KitPtr kit = makeKit(design, 48000.0f);
    std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
    const std::vector<Hit> hits = scene();
    size_t next = 0;
    size_t turn = 0;
    for (int32_t at = 0; at < total;) {
        while (next < hits.size() && hits[next].frame <= at) {
            kitTriggerPad(kit.get(), hits[next].pad, hits[next].velocity);
            ++next;
        }
        int32_t n = sizes[turn++ % sizes.size()];
        if (next < hits.size() && at + n > hits[next].frame) n = hits[next].frame - at;
        if (at + n > total) n = total - at;
        renderKitBlock(kit.get(), &left[static_cast<size_t>(at)], &right[static_cast<size_t>(at)], n);
        at += n;
    }
    // A kit that runs out delivers its last block in full, so the scene ends
    // while it still sounds.
    EXPECT_GT(kit->tailCountdown, 0u) << "design " << design;
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(KitSlicing, SliceBoundariesLeaveTheBitsUnchanged) {
    const std::vector<std::vector<int32_t>> partitions = {{96}, {7}, {95, 1, 13, 96, 2}, {64, 32, 96, 5}};
    const int32_t total = 48000 * 3 / 2;
    for (int i = 0; i < 120; i += 20) {
        const uint32_t design = static_cast<uint32_t>(ProgramDesigns[i]);
        const std::vector<float> single = render(design, {1}, total);
        for (const std::vector<int32_t>& sizes : partitions) {
            EXPECT_TRUE(sameBits(render(design, sizes, total), single))
                << "design " << design << ", first block size " << sizes.front();
        }
    }
}

}  // namespace
