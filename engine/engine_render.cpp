// The engine's block: the main kit, every sounding kit instance and the
// audition kit, the fade ring, and the final limiter where sources meet.
#include "engine/engine.h"
#include "engine/kit_render.h"

namespace {

struct MixCount {
    int32_t sources;
    bool hot;  // a sounding kit of gain above 1 may pass the limit on its own
};

// Adds a sounding kit instance at its gain; an idle one only catches up
// with the level and bus targets that changed while it was idle.
void mixInstance(DrumEngine* engine, KitInstance* instance, float* left, float* right, int32_t frames,
                 MixCount* count) {
    KitState* kit = &instance->kit;
    InstanceBinding* binding = &instance->binding;
    if (!kitIsSounding(kit)) {
        if (binding->levelsStale != 0) {
            kitSnapLevels(kit);
            binding->levelsStale = 0;
        }
        return;
    }
    float* scratchLeft = engine->scratch[0];
    float* scratchRight = engine->scratch[1];
    renderKitSliced(kit, scratchLeft, scratchRight, frames);
    if (!kitIsSounding(kit)) {
        binding->levelsStale = 1;
    }
    const float gain = binding->gain;
    for (int32_t k = 0; k < frames; ++k) {
        left[k] += scratchLeft[k] * gain;
        right[k] += scratchRight[k] * gain;
    }
    count->hot = count->hot || gain > 1.0f;
    count->sources += 1;
}

}  // namespace

void engineRender(DrumEngine* engine, float* left, float* right, uint32_t frames) {
    if (left == nullptr || right == nullptr || frames < 1u || frames > static_cast<uint32_t>(EngineMaxFrames)) {
        return;
    }
    const int32_t n = static_cast<int32_t>(frames);
    MixCount count{kitIsSounding(&engine->mainKit) ? 1 : 0, false};

    // The main kit always writes the buffers, silence while it is idle.
    renderKitSliced(&engine->mainKit, left, right, n);
    for (int32_t j = 0; j < engine->instanceCount; ++j) {
        mixInstance(engine, &engine->instances[j], left, right, n, &count);
    }
    if (engine->auditionActive != 0) {
        mixInstance(engine, &engine->auditionKit, left, right, n, &count);
    }
    if (fadeRingPlay(&engine->fadeRing, left, right, n)) {
        count.sources += 1;
    }

    // A lone kit has already been limited by its own bus.
    if (count.sources > 1 || count.hot) {
        for (int32_t k = 0; k < n; ++k) {
            left[k] = engineSoftClip(left[k]);
            right[k] = engineSoftClip(right[k]);
        }
    }
}
