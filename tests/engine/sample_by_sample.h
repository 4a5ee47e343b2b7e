// One sample at a time through the slice renderers, for the tests that step
// a voice sample by sample: each call is a slice of one.
#pragma once

#include <cstdint>

#include "engine/kit_render.h"
#include "engine/kit_state.h"

// The next sample alone of a voice, from the given slice renderer; a model
// with width also leaves the sample's side in the voice.
template <VoiceSliceRenderer renderSlice>
float renderSampleOf(const KitState* kit, Voice* voice) {
    float sample;
    float side;
    renderSlice(kit, voice, &sample, &side, 1);
    return sample;
}

// One sample of a voice from the model its markers name, and of a voice of
// each model with a slice renderer of its own.
constexpr auto renderVoiceSample = &renderSampleOf<renderVoiceSlice>;
constexpr auto renderMetal = &renderSampleOf<renderMetalSlice>;
constexpr auto renderModal = &renderSampleOf<renderModalSlice>;
constexpr auto renderHandPercussion = &renderSampleOf<renderHandPercussionSlice>;
constexpr auto renderSampledKick = &renderSampleOf<renderSampledKickSlice>;
constexpr auto renderSampledStroke = &renderSampleOf<renderSampledStrokeSlice>;
constexpr auto renderSnareClap = &renderSampleOf<renderSnareClapSlice>;
