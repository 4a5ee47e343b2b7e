// The articulation, body and string layers as the engine's note path sets
// them up, on the designs no program selects: every layered voice carries
// its design's hi-hat recipe row and a running body, faction 13 plucks its
// string, and faction 10's snare and clap are gated by the body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine/models/articulation.h"
#include "engine/models/body_layer.h"
#include "engine/models/plucked_string.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "program_designs.h"

namespace {

using enginetest::makeKit;
using enginetest::voiceOfPad;

// Pads that reach the layered chain in every faction 0..13, and the two
// that do so in factions 3, 4, 5 and 10.
const uint32_t EveryFactionPads[] = {5, 6, 7, 8, 10, 11, 12, 13, 14};
bool keepsSnareAndClap(int faction) {
    return faction == 3 || faction == 4 || faction == 5 || faction == 10;
}

// A voice that went through the whole layered chain: no model before the
// core claimed it, and it is neither a faction snare nor a faction voice.
bool isLayered(const Voice& v) {
    return v.sampledStroke.strokeMarker == 0 && v.sampledKick.kickMarker == 0 && v.snareClap.kind == 0 &&
           v.metal.model == 0 && v.tunedTom.model == 0 && v.modal.model == 0 && v.tonalA.tonalAId == 0 &&
           v.tonalB.tonalBId == 0 && v.factionSnare.snareOn == 0 &&
           (v.factionVoice.factionVoiceId == 0 || v.factionVoice.factionVoiceId >= 11);
}

TEST(LayerVoice, EveryLayeredVoiceCarriesItsLayers) {
    int voices = 0;
    for (int design : enginetest::nonProgramDesigns()) {
        const int faction = KitDesignFaction[design];
        std::vector<uint32_t> pads(std::begin(EveryFactionPads), std::end(EveryFactionPads));
        if (keepsSnareAndClap(faction)) {
            pads.push_back(1);
            pads.push_back(4);
        }
        for (uint32_t pad : pads) {
            auto kit = makeKit(static_cast<uint32_t>(design), 48000.0f);
            kitTriggerPad(kit.get(), pad, 0.9f);
            Voice* voice = voiceOfPad(kit.get(), pad);
            ASSERT_NE(voice, nullptr);
            if (!isLayered(*voice)) {
                continue;
            }
            ++voices;
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
            const ArticulationRegion& art = voice->articulation;
            EXPECT_EQ(art.artRow, &HatRows[design]);
            EXPECT_GE(art.artEchoLength, 1);
            EXPECT_LE(art.artEchoLength, ArticulationEchoSize);
            EXPECT_GE(art.artInterval, 1);
            const float ta = static_cast<float>(HatRows[design].articulationMs) * 0.001f;
            EXPECT_GE(voice->length, static_cast<int32_t>(48000.0f * ta));
            EXPECT_EQ(voice->bodyLayer.bodyEnv[0], 1.0f);
            EXPECT_GT(voice->bodyLayer.bodyEnvCoef[0], 0.0f);
            if (faction == 13 && voice->voiceKind != LowKickKind) {
                EXPECT_GE(voice->pluckedString.stringLength, StringShortestLine);
                EXPECT_LE(voice->pluckedString.stringLength, StringLineSize);
            } else {
                EXPECT_EQ(voice->pluckedString.stringLength, 0);
            }
            // Rendered alone the voice starts at exactly 0 and stays finite.
            EXPECT_EQ(renderVoiceSample(kit.get(), voice), 0.0f);
            for (int i = 1; i < 4000 && voice->position < voice->length; ++i) {
                ASSERT_TRUE(std::isfinite(renderVoiceSample(kit.get(), voice))) << i;
            }
        }
    }
    EXPECT_GT(voices, 500);
}

// Faction 10's pad 1 and 4 voices: after bodyGateStart the body gate
// closes and the voice falls towards 0.39 of what it would play ungated.
TEST(LayerVoice, FactionTenGateShapesSnareAndClap) {
    int gated = 0;
    for (int design : enginetest::nonProgramDesigns()) {
        if (KitDesignFaction[design] != 10) {
            continue;
        }
        for (uint32_t pad : {1u, 4u}) {
            auto kit = makeKit(static_cast<uint32_t>(design), 48000.0f);
            kitTriggerPad(kit.get(), pad, 1.0f);
            Voice* voice = voiceOfPad(kit.get(), pad);
            ASSERT_NE(voice, nullptr);
            if (!isLayered(*voice)) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "design " << design << " pad " << pad);
            const int32_t start = voice->bodyLayer.bodyGateStart;
            ASSERT_GT(start, 0);
            Voice ungated = *voice;
            ungated.bodyLayer.bodyGateStart = 0;
            const int32_t end = std::min(voice->length, start + 4800);
            double gatedEnergy = 0.0;
            double ungatedEnergy = 0.0;
            for (int32_t i = 0; i < end; ++i) {
                const float g = renderVoiceSample(kit.get(), voice);
                const float u = renderVoiceSample(kit.get(), &ungated);
                if (i <= start) {
                    ASSERT_EQ(g, u) << i;
                } else if (i > start + 2400) {
                    gatedEnergy += static_cast<double>(g) * g;
                    ungatedEnergy += static_cast<double>(u) * u;
                }
            }
            EXPECT_LT(gatedEnergy, 0.6 * ungatedEnergy);
            ++gated;
        }
    }
    EXPECT_GT(gated, 0);
}

}  // namespace
