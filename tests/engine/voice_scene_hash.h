// The bit check of a model's voices: in each scene (rate, macros, velocity)
// every design hits each of the model's pads twice (the second hit chokes
// the first; both keep sounding), and the sounding voices are hashed as the
// model renders them, before the kit bus, under flush-to-zero as the plug-in
// renders. The same hits must give the same hash on every architecture.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/trigger.h"
#include "engine_test_support.h"
#include "framework/float_mode.h"

namespace enginetest {

struct VoiceScene {
    float rate;
    float macros[7];  // drive, decay, metal, space, tune, snap, drift
    float velocity;
    int32_t frames;
};

inline uint32_t voiceSceneHash(const std::vector<VoiceScene>& scenes, const std::vector<uint32_t>& designs,
                               const std::vector<uint32_t>& pads) {
    vqd::ScopedFlushToZero flush;
    Fnv1a hash;
    for (const VoiceScene& scene : scenes) {
        for (uint32_t design : designs) {
            KitPtr kit = makeKit(design, scene.rate);
            for (uint32_t i = 0; i < 7; ++i) {
                kitSetMacro(kit.get(), i, scene.macros[i]);
            }
            for (uint32_t pad : pads) {
                kitTriggerPad(kit.get(), pad, scene.velocity);
                kitTriggerPad(kit.get(), pad, scene.velocity);
            }
            hashSoundingVoices(kit.get(), scene.frames, hash);
        }
    }
    return hash.value();
}

}  // namespace enginetest
