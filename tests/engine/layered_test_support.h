// Helpers of the layered-voice tests: which model a voice plays as (by the
// render dispatch's markers), kits of the designs that no program selects,
// and the pads each of those designs gives the layered models.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/kit_design_tables.h"
#include "engine/models/faction_voice.h"
#include "engine/trigger.h"
#include "engine_test_support.h"
#include "program_designs.h"

namespace layeredtest {

enum class Model {
    Other,         // a model built elsewhere (sampled, recipe, kick, tonal, faction snare)
    HiHat,         // pads 2 and 3
    LowModes,      // LowKickKind
    FactionVoice,  // ids 1..10
    Layered,       // the OscillatorBank core (with the faction-voice layer for ids 11..14)
};

inline const char* nameOf(Model m) {
    switch (m) {
        case Model::HiHat:
            return "hi-hat";
        case Model::LowModes:
            return "low modes";
        case Model::FactionVoice:
            return "faction voice";
        case Model::Layered:
            return "layered";
        default:
            return "other";
    }
}

// The model the render dispatch plays a voice as.
inline Model modelOf(const Voice& v) {
    if (v.sampledStroke.strokeMarker != 0 || v.designVariant == HandPercussionVariant ||
        v.sampledKick.kickMarker != 0 || v.snareClap.kind != 0 || v.metal.model != 0 || v.tunedTom.model != 0 ||
        v.modal.model != 0 || v.pad == 0 || v.tonalA.tonalAId != 0 || v.tonalB.tonalBId != 0 ||
        v.factionSnare.snareOn != 0) {
        return Model::Other;
    }
    if (v.pad == 2 || v.pad == 3) {
        return Model::HiHat;
    }
    if (v.voiceKind == LowKickKind) {
        return Model::LowModes;
    }
    const int32_t id = v.factionVoice.factionVoiceId;
    if (id >= 1 && id < FirstLayerFactionVoiceId) {
        return Model::FactionVoice;
    }
    return Model::Layered;
}

inline int32_t factionOf(int design) {
    return static_cast<int32_t>(KitDesignFaction[design]);
}

// A kit with every macro at its default but drift 0, so that pan and pitch
// carry no random part.
inline enginetest::KitPtr steadyKit(int design, float rate) {
    enginetest::KitPtr kit = enginetest::makeKit(static_cast<uint32_t>(design), rate);
    kitSetMacro(kit.get(), MacroDrift, 0.0f);
    return kit;
}

// Strikes the pad on the kit and returns the voice the hit took (the newest
// active voice of the pad), or null.
inline Voice* strike(KitState* kit, uint32_t pad, float velocity) {
    kitTriggerPad(kit, pad, velocity);
    return enginetest::voiceOfPad(kit, pad);
}

// The model that a pad of a design plays as (one hit on a fresh kit).
inline Model modelOfPad(int design, uint32_t pad, float rate = 48000.0f) {
    enginetest::KitPtr kit = enginetest::makeKit(static_cast<uint32_t>(design), rate);
    Voice* voice = strike(kit.get(), pad, 1.0f);
    return voice == nullptr ? Model::Other : modelOf(*voice);
}

// The pads of a design that play one of the layered models.
inline std::vector<uint32_t> layeredPads(int design) {
    std::vector<uint32_t> pads;
    for (uint32_t pad = 1; pad < 16; ++pad) {
        if (modelOfPad(design, pad) != Model::Other) {
            pads.push_back(pad);
        }
    }
    return pads;
}

// Renders one voice on its own to its end (or at most limit samples).
inline std::vector<float> renderVoiceAlone(const KitState* kit, Voice* voice, int32_t limit = 1 << 30) {
    std::vector<float> out;
    while (voice->position < voice->length && static_cast<int32_t>(out.size()) < limit) {
        out.push_back(renderVoiceSample(kit, voice));
    }
    return out;
}

}  // namespace layeredtest
