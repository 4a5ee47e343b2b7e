// A metal or modal voice whose model field names no model of its table
// plays the default paths of its renderer, which are those of the first
// model of its table; a hand-percussion kind past its table plays the last
// kind's. The slice renderers choose their model's code once per slice from
// that field, so a stray value must land on the same paths.
#include <gtest/gtest.h>

#include "engine/data/metal_tables.h"
#include "engine/data/modal_tables.h"
#include "engine/kit_render.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "hand_percussion_test_support.h"

namespace {

using enginetest::bitsOf;
using enginetest::makeKit;
using enginetest::voiceOfPad;

struct StrayModelCase {
    uint32_t pad;
    int32_t firstModel;  // the model whose paths a stray value takes
};

// Renders two copies of one voice, one whose model field names the model
// whose paths a stray value takes and one whose field lies outside the
// table, in uneven slices, and compares every sample's bits.
void expectStrayPlaysAs(const KitState* kit, Voice* first, Voice* stray) {
    const int32_t slices[] = {1, 96, 37, 64, 5, 96};
    bool sounded = false;
    for (int round = 0; round < 40; ++round) {
        for (int32_t count : slices) {
            float a[MaxKitBlockFrames];
            float b[MaxKitBlockFrames];
            float sideA[MaxKitBlockFrames];
            float sideB[MaxKitBlockFrames];
            renderVoiceSlice(kit, first, a, sideA, count);
            renderVoiceSlice(kit, stray, b, sideB, count);
            for (int32_t k = 0; k < count; ++k) {
                ASSERT_EQ(bitsOf(a[k]), bitsOf(b[k])) << "sample " << first->position - count + k;
                sounded = sounded || a[k] != 0.0f;
            }
        }
    }
    EXPECT_TRUE(sounded);
    EXPECT_EQ(first->position, stray->position);
    EXPECT_EQ(bitsOf(first->envelopeLevel[0]), bitsOf(stray->envelopeLevel[0]));
}

TEST(StrayModelSlice, MetalFamiliesPlayTheirFirstModel) {
    const StrayModelCase cases[] = {
        {2, HatModelFirst}, {3, HatModelFirst}, {11, ShakerModelFirst}, {12, CymbalModelFirst}};
    for (const StrayModelCase& c : cases) {
        auto kit = makeKit(0, 48000.0f);
        kitTriggerPad(kit.get(), c.pad, 0.9f);
        Voice* voice = voiceOfPad(kit.get(), c.pad);
        ASSERT_NE(voice, nullptr) << "pad " << c.pad;
        ASSERT_EQ(voiceModel(voice), VoiceModel::Metal);
        Voice first = *voice;
        Voice stray = *voice;
        first.metal.model = c.firstModel;
        stray.metal.model = CymbalModelLast + 40;
        SCOPED_TRACE(c.pad);
        expectStrayPlaysAs(kit.get(), &first, &stray);
    }
}

TEST(StrayModelSlice, ModalPlaysThePlainModel) {
    const uint32_t pads[] = {7, 9, 10, 15};
    for (uint32_t pad : pads) {
        auto kit = makeKit(0, 48000.0f);
        kitTriggerPad(kit.get(), pad, 0.9f);
        Voice* voice = voiceOfPad(kit.get(), pad);
        ASSERT_NE(voice, nullptr) << "pad " << pad;
        ASSERT_EQ(voiceModel(voice), VoiceModel::Modal);
        Voice first = *voice;
        Voice stray = *voice;
        first.modal.model = ModalModelFirst;
        stray.modal.model = -3;
        SCOPED_TRACE(pad);
        expectStrayPlaysAs(kit.get(), &first, &stray);
    }
}

TEST(StrayModelSlice, HandPercussionPlaysTheLastKind) {
    enginetest::KitPtr kit = handtest::handKit(HandPercDesignFirst, 48000.0f);
    kitTriggerPad(kit.get(), handtest::HandPads[0], 0.9f);
    const Voice* voice = handtest::startedHand(kit.get(), handtest::HandPads[0]);
    ASSERT_NE(voice, nullptr);
    Voice last = *voice;
    Voice stray = *voice;
    last.handPercussion.kind = HandPercKindCount - 1;
    stray.handPercussion.kind = 200;
    expectStrayPlaysAs(kit.get(), &last, &stray);
    EXPECT_EQ(stray.handPercussion.kind, 200);
}

}  // namespace
