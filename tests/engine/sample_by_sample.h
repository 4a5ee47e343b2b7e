// One sample at a time through the slice renderers, for the tests that step
// a voice sample by sample: each call is a slice of one.
#pragma once

#include <cstdint>

#include "engine/kit_render.h"
#include "engine/kit_state.h"

// The next sample alone of a voice, from the given slice renderer.
inline float renderOneSample(VoiceSliceRenderer renderSlice, const KitState* kit, Voice* voice) {
    float sample;
    float side;
    renderSlice(kit, voice, &sample, &side, 1);
    return sample;
}

// One sample of a voice from the model its markers name.
inline float renderVoiceSample(const KitState* kit, Voice* voice) {
    return renderOneSample(renderVoiceSlice, kit, voice);
}

// One sample of a voice of the named model; a model with width also leaves
// the sample's side in the voice.
inline float renderMetal(const KitState* kit, Voice* voice) {
    return renderOneSample(renderMetalSlice, kit, voice);
}

inline float renderModal(const KitState* kit, Voice* voice) {
    return renderOneSample(renderModalSlice, kit, voice);
}

inline float renderHandPercussion(const KitState* kit, Voice* voice) {
    return renderOneSample(renderHandPercussionSlice, kit, voice);
}

inline float renderSampledKick(const KitState* kit, Voice* voice) {
    return renderOneSample(renderSampledKickSlice, kit, voice);
}

inline float renderSampledStroke(const KitState* kit, Voice* voice) {
    return renderOneSample(renderSampledStrokeSlice, kit, voice);
}

inline float renderSnareClap(const KitState* kit, Voice* voice) {
    return renderOneSample(renderSnareClapSlice, kit, voice);
}
