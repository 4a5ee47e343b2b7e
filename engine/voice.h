// One sounding voice of a kit: a private region per sound model, then the
// common header that the trigger writes and the render frame reads.
//
// A voice is zero-filled when it is taken, so every region starts at zero.
// voiceModel (engine/kit_render.cpp) names a voice's model by these tests,
// in this order, the first that holds winning: a non-zero strokeMarker
// (SampledStroke); designVariant == HandPercussionVariant in the header
// (HandPercussion); a non-zero kickMarker (SampledKick), kind (SnareClap),
// metal.model (Metal), tunedTom.model (TunedTom) or modal.model (Modal);
// pad 0 (SynthKick, the only model left on that pad); a non-zero tonalAId
// (TonalA), tonalBId (TonalB) or snareOn (FactionSnare); and Layered for
// every voice left over, which renderLayeredVoice hands on by pad, voiceKind
// and factionVoiceId. The regions never overlap: the dispatch reads several
// models' markers on every voice, and no set-up writes another model's
// marker.
//
// Renderer contract. renderKitBlock renders each active voice once per
// block: mixVoice calls renderVoiceSlice, which calls the slice renderer of
// the model voiceModel names, with count = min(length - position, frames)
// when that is at least 1 (frames is 1..96, so count is too), and mixes the
// slice afterwards. A renderer may assume an active voice that voiceModel
// gives to its model, and a kit that stays as it is over the slice (const
// to it; macros and triggers change it between blocks only). It writes
// sample[0..count), the voice's mono samples already scaled by the model's
// own envelopes, level and chokeGain, and side[0..count), the voice's side
// after each sample (a model with width writes side every sample, the
// others leave it as it is). It leaves the voice as count samples one at a
// time would: position advanced by count, chokeGain multiplied by
// chokeMultiplier once per sample. A count below 1 renders nothing and
// leaves the voice as it is. It never changes active, length, pad, the
// markers, gains or send: the frame reads them after the slice and ends the
// voice. A model with compile-time instances chooses one per slice through
// SliceRenderers (below). The models without a slice renderer of their own
// give one sample per call (position advanced by 1) and renderVoiceSlice
// calls them count times, copying side after each: TonalB writes side every
// sample; SynthKick, TonalA, FactionSnare and the layered renderers never
// write it, so it stays 0.
//
// Two duties that every renderer has:
// - envelopeLevel[0] and [1] are the voice's loudness by which kitAllocVoice
//   steals (chokeGain * the larger of the two * (gainL + gainR)): a renderer
//   writes there its voice's level after each sample, or leaves them as they
//   start. SampledKick: mainEnv and clickEnv. SnareClap: max(envA, envD) and
//   max(envB, burstEnv), each times the gate. Metal: env[0] and env[1] times
//   the gate. TunedTom: its fundamental and partial-1/2 envelopes. Modal: a
//   peak follower of its strikes, in both. HandPercussion: its body and
//   second-oscillator envelopes, raised by each strike. SynthKick: bodyEnv and
//   toneEnv. TonalA: the note's level, and the 0 its set-up wrote. TonalB:
//   ampEnvB and noiseEnvB. Layered: the core's envelopes 0 and 1
//   (OscillatorBank, LowModes), noiseEnv and clickEnv (HiHat), the faction
//   voice's amplitude in both (FactionVoice ids 1..10). SampledStroke and
//   FactionSnare write neither and keep the starting 1, so the allocator
//   weighs them at their full gains for as long as they sound.
// - chokeGain *= chokeMultiplier happens once per sample. SampledStroke,
//   SnareClap and TonalB scale the sample by chokeGain before that
//   sample's multiply; every other renderer scales it after. Each keeps its
//   order: moving the multiply shifts a choked voice's fade by one sample
//   and changes its bits, and with them the committed hashes.
//
// Adding a model takes, besides its files in engine/models and its tables
// in engine/data (the build finds every .cpp under engine/ by pattern):
// - its region in Voice and its header's include above it, with a marker
//   that only its set-up makes non-zero;
// - its VoiceModel value (engine/kit_render.h);
// - its test in voiceModel: before the pad-0 test if it plays pad 0, else
//   anywhere before the Layered fallback (a marker is 0 on every other
//   model's voice);
// - its case in renderVoiceSlice (engine/kit_render.cpp, beside
//   voiceModel): its slice renderer, or renderSliceOf<its per-sample
//   renderer>;
// - its set-up's place in kitTriggerPad's order (engine/trigger.cpp, listed
//   in engine/trigger.h): a model that takes the pad itself joins
//   tryModelsBeforeChain, starts its voice with kitStartVoice and raises the
//   tail with kitRaiseTail; one that fills the generic voice joins runChain
//   and returns non-zero when it took the voice;
// - its tests in tests/engine (every *_test.cpp there is built), with a
//   hash of its voices' bits.
// SampledKick is the one to copy: its own marker, one slice renderer (a
// table of one) that holds the voice in locals over the slice, writes
// envelopeLevel[0..1] every sample and takes chokeGain after the multiply,
// and a set-up that takes the pad itself.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/data/pad_tables.h"
#include "engine/models/articulation.h"
#include "engine/models/body_layer.h"
#include "engine/models/faction_snare.h"
#include "engine/models/faction_voice.h"
#include "engine/models/hand_percussion.h"
#include "engine/models/hi_hat.h"
#include "engine/models/low_modes.h"
#include "engine/models/metal.h"
#include "engine/models/modal.h"
#include "engine/models/plucked_string.h"
#include "engine/models/sampled_kick.h"
#include "engine/models/sampled_stroke.h"
#include "engine/models/snare_clap.h"
#include "engine/models/synth_kick.h"
#include "engine/models/tonal_a.h"
#include "engine/models/tonal_b.h"
#include "engine/models/tuned_tom.h"

struct Voice {
    SampledStrokeRegion sampledStroke;
    HandPercussionRegion handPercussion;
    SampledKickRegion sampledKick;
    SnareClapRegion snareClap;
    TunedTomRegion tunedTom;
    MetalRegion metal;
    ModalRegion modal;
    FactionVoiceRegion factionVoice;
    TonalBRegion tonalB;
    // Stereo difference sample shared by every model: a renderer with width
    // writes it every sample; the mix adds it on the left and subtracts it
    // on the right. Models without width leave it at 0.
    float side;
    TonalARegion tonalA;
    ArticulationRegion articulation;
    PluckedStringRegion pluckedString;
    BodyLayerRegion bodyLayer;
    HiHatRegion hiHat;
    SynthKickRegion synthKick;
    FactionSnareRegion factionSnare;
    LowModesRegion lowModes;

    // Common header.
    int32_t active;         // 1 while the voice sounds
    int32_t pad;            // pad 0..15 that started it
    int32_t faction;        // the kit's faction at the trigger
    int32_t voiceKind;      // a VoiceKind (engine/data/pad_tables.h)
    int32_t designVariant;  // generic path: the design's variant 0..3; HandPercussionVariant; else 0
    int32_t position;       // samples rendered so far
    int32_t length;         // position at which the voice ends; chokes only shorten it
    int32_t attackLength;   // attack ramp in samples (0 = none)

    // Strike and hold counters of the layered models.
    int32_t strikeNext;
    int32_t strikeInterval;
    int32_t strikesLeft;
    int32_t holdCount;
    int32_t holdReload;

    uint32_t noiseState;  // the voice's own xorshift32 state

    // Oscillator block (the OscillatorBank; other models keep their own
    // oscillators in the same words).
    uint32_t partialPhase[4];
    uint32_t extraPhase[2];
    uint32_t partialInc[4];
    uint32_t extraInc[2];
    float sweepDepth[4];

    float envelopeLevel[4];  // [0], [1] start at 1 (all four on the generic path); the allocator weighs those two

    // Envelope block of the layered models (others reuse the same words).
    float envelopeCoef[4];
    float strikeEnv;
    float strikeEnvCoef;
    float strikeLevel;
    float strikeLevelFactor;
    float noiseLpHigh;
    float noiseLpLow;
    float noiseLpTone;
    float holdSmooth;
    float noiseCoefLow;
    float noiseCoefHigh;
    float noiseCoefTone;
    float holdValue;
    float svfLow;
    float svfBand;
    float svfFreq;
    float svfFreqDepth;
    float svfDamping;

    // Shaping values of the generic trigger path.
    float metalAmount;
    float noiseAmount;  // the design's noise amount, scaled by velocity
    float snapAmount;
    float driveShape;
    float motionAmount;  // the design's motion amount as it is
    float variantTilt;
    float velocity;  // the velocity clamped to 0..1

    float attackInverse;  // 1 / attackLength, set with it
    float gainL;
    float gainR;
    float send;             // into the reverb and echo
    float chokeGain;        // 1 at the start, multiplied by chokeMultiplier every sample
    float chokeMultiplier;  // 1 until the voice is choked
};

static_assert(std::is_trivially_copyable<Voice>::value, "voices are zero-filled and copied as bytes");

constexpr int VoiceCount = 32;

struct KitState;

// A renderer of a voice's next count samples and side values.
using VoiceSliceRenderer = void (*)(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);

// A model's slice renderers: one compile-time instance per value first..last
// of the voice field that chooses the model's code (a model byte, a kind),
// so the choice is made once per slice; fallback is the value whose instance
// plays a value outside first..last. HandPercussion, Metal, Modal and
// TunedTom build theirs with sliceRenderers (below); the kick, the stroke and
// the snare/clap write their tables of one renderer out as literals.
template <int32_t first, int32_t last>
struct SliceRenderers {
    VoiceSliceRenderer instance[last - first + 1];
    int32_t fallback;

    // The voice's next count samples from the instance for value; a count
    // below 1 renders nothing.
    void render(int32_t value, const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) const {
        if (count < 1) {
            return;
        }
        const int32_t chosen = value >= first && value <= last ? value : fallback;
        instance[chosen - first](kit, voice, sample, side, count);
    }

    // A model with one renderer has a table of one and no field to choose by.
    void render(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) const {
        static_assert(first == last, "a table of several renderers is chosen by a value");
        render(first, kit, voice, sample, side, count);
    }
};

// The table of instanceOf(std::integral_constant<int32_t, v>()) for every v
// in first..last: instanceOf names the model's instance for v, as in
// [](auto model) { return &renderModelSlice<decltype(model)::value>; }.
template <int32_t first, int32_t last, typename InstanceOf, int32_t... offset>
constexpr SliceRenderers<first, last> sliceRenderersOf(InstanceOf instanceOf, int32_t fallback,
                                                       std::integer_sequence<int32_t, offset...>) {
    return {{instanceOf(std::integral_constant<int32_t, first + offset>())...}, fallback};
}

template <int32_t first, int32_t last, typename InstanceOf>
constexpr SliceRenderers<first, last> sliceRenderers(InstanceOf instanceOf, int32_t fallback) {
    return sliceRenderersOf<first, last>(instanceOf, fallback, std::make_integer_sequence<int32_t, last - first + 1>());
}
