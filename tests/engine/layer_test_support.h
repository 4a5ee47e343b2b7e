// Helpers of the layered voice's layer tests: hand-built layered voices,
// bank frames and hi-hat recipe rows.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/data/kit_design_tables.h"
#include "engine/models/bank_frame.h"
#include "engine/models/hi_hat.h"
#include "engine_test_support.h"

namespace layertest {

// The header values of a voice that shape what its layers play.
struct LayerShaping {
    float strikeEnv;
    float metalAmount;
    float noiseAmount;
    float snapAmount;
    float driveShape;
    float motionAmount;
    float velocity;
};

// The values of a middle velocity.
const LayerShaping MiddleShaping = {1.0f, 0.4f, 0.5f, 0.45f, 1.5f, 0.6f, 0.8f};

inline void applyShaping(Voice* voice, const LayerShaping& shaping) {
    voice->strikeEnv = shaping.strikeEnv;
    voice->metalAmount = shaping.metalAmount;
    voice->noiseAmount = shaping.noiseAmount;
    voice->snapAmount = shaping.snapAmount;
    voice->driveShape = shaping.driveShape;
    voice->motionAmount = shaping.motionAmount;
    voice->velocity = shaping.velocity;
}

// A voice as the trigger leaves it for the layers: header values of a
// middle velocity, envelopes at 1 and a length of one second.
inline Voice* layerVoice(KitState* kit, int pad, int voiceKind, int faction) {
    Voice* voice = enginetest::handVoice(kit, 0, pad, static_cast<int32_t>(kit->rate));
    voice->faction = faction;
    voice->voiceKind = voiceKind;
    for (float& level : voice->envelopeLevel) {
        level = 1.0f;
    }
    voice->noiseState = 0x6C8E9CF5u;
    applyShaping(voice, MiddleShaping);
    voice->send = 0.5f;
    return voice;
}

inline HatRow hatRow(int pattern, int layerMode, int postMode, int accentPad = 4, int ms = 20, int effect = 100,
                     int strikeDecay = 100) {
    HatRow row;
    row.strikePattern = static_cast<uint8_t>(pattern);
    row.layerMode = static_cast<uint8_t>(layerMode);
    row.postMode = static_cast<uint8_t>(postMode);
    row.accentPad = static_cast<uint8_t>(accentPad);
    row.articulationMs = static_cast<uint8_t>(ms);
    row.effectPercent = static_cast<uint8_t>(effect);
    row.strikeDecayPercent = static_cast<uint8_t>(strikeDecay);
    return row;
}

// A frame whose every signal moves with the sample index, inside -1..1.
// Built from the kit's own sine table and integer phases, so it has the
// same bits on every architecture.
inline BankFrame movingFrame(const KitState* kit, int32_t i) {
    const uint32_t n = static_cast<uint32_t>(i);
    const SineSegment* table = kit->sineSegments;
    BankFrame f;
    for (uint32_t j = 0; j < 4; ++j) {
        f.partial[j] = sineLookup(table, n * (9000000u * (j + 1)) + j * 0x30000000u);
    }
    f.extra[0] = sineLookup(table, n * 35000000u);
    f.extra[1] = sineLookup(table, n * 480000u + 0x28000000u);
    f.noiseBand = 0.6f * sineLookup(table, n * 254000000u) * sineLookup(table, n * 1450000u);
    f.svfOut = 0.3f * sineLookup(table, n * 75000000u + 0x50000000u);
    f.holdOut = 0.5f * sineLookup(table, n * 2060000u);
    return f;
}

inline BankFrame zeroFrame() {
    BankFrame f;
    std::memset(&f, 0, sizeof f);
    return f;
}

}  // namespace layertest
