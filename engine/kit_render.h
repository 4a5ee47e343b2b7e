// Rendering a kit: its voices through their models' renderers into a dry
// mix and effect sends, then through the kit bus.
#pragma once

#include <cstdint>

#include "engine/kit_state.h"

// One call renders at most this many frames (its working buffers' size).
constexpr int32_t MaxKitBlockFrames = 96;

// Overwrites outL[0..frames) and outR[0..frames) with the kit's audio and
// advances the kit by frames samples. Returns without effect for a null
// kit or buffer or a frame count outside 1..96; a kit that was never
// initialised renders silence.
void renderKitBlock(KitState* kit, float* outL, float* outR, int32_t frames);

// Renders any number of frames in slices of at most 96.
void renderKitSliced(KitState* kit, float* outL, float* outR, int32_t frames);

// Sets the current values of the four bus pairs and of every pad level to
// their targets, as an idle kit reaches them.
void kitSnapLevels(KitState* kit);

// The sound models a voice can play, named by its markers and header (see
// voiceModel).
enum class VoiceModel {
    SampledStroke,
    HandPercussion,
    SampledKick,
    SnareClap,
    Metal,
    TunedTom,
    Modal,
    SynthKick,
    TonalA,
    TonalB,
    FactionSnare,
    // Every voice left over: renderLayeredVoice plays the OscillatorBank
    // core and hands hi-hat, LowModes and faction voices on.
    Layered,
};

// The model a voice plays: its region markers, designVariant and pad,
// tested in a fixed order (the first that holds wins; engine/voice.h lists
// it), and Layered when none holds.
VoiceModel voiceModel(const Voice* voice);

// Renders the voice's next count (1..96) samples and the side value left
// after each.
void renderVoiceSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);
