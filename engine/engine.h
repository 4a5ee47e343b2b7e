// The drum engine as its owner sees it: one fixed-size record holding the
// main kit, the kit instances that play pad slots mapped to other designs,
// the audition kit, the 32 pad slots, a render scratch buffer and the fade
// ring, and the operations that drive it.
//
// The owner obtains the record zero-filled (engineSize bytes) and calls
// engineInit before anything else; every operation expects a valid engine.
// Nothing here allocates, locks or reports errors: bad slots, pads, designs,
// NaN and out-of-range values are ignored or replaced by defaults.
#pragma once

#include <cstdint>

#include "engine/engine_instance.h"
#include "engine/fade_ring.h"
#include "engine/kit_state.h"

constexpr int32_t EngineInstanceCount = 36;
constexpr int32_t EngineSlotCount = 32;   // A01..A16 = 0..15, B01..B16 = 16..31
constexpr int32_t EngineMaxFrames = 512;  // one engineRender call
constexpr float EngineMaxSlotGain = 16.0f;
constexpr float EngineMaxSlotLevel = 2.0f;

// The routing of one pad slot.
struct PadSlot {
    int32_t design;     // design the slot plays, or -1 for the main kit's own pad
    int32_t pad;        // 0..15
    int32_t instance;   // kit instance the slot is bound to, -1 = none
    float gain;         // 0..16: gain of the slot's kit instance
    float levelFactor;  // 0..2: the slot's level
};

struct DrumEngine {
    KitState mainKit;
    KitInstance instances[EngineInstanceCount];  // 0 .. instanceCount - 1 are in use
    KitInstance auditionKit;
    int32_t auditionActive;  // 1 from the first audition until the next engineInit or engineSelectKit
    PadSlot slots[EngineSlotCount];
    int32_t instanceCount;              // 0..36; taken in index order, returned all at once
    uint32_t ageCounter;                // raised by every note played on a kit instance; wraps
    float scratch[2][EngineMaxFrames];  // one kit instance's output, left then right
    FadeRing fadeRing;
};

uint32_t engineSize();

// Initialises the main kit (design 0 for one above 203, 48000 Hz for a rate
// outside 8000..192000) and returns every slot to its default and every
// instance; the instance kits themselves are set up when taken. Returns 1.
int32_t engineInit(DrumEngine* engine, uint32_t design, float rate);
// Loads another design into the main kit and resets all routing, slot
// levels included; ignored for a design above 203 or the current one.
void engineSelectKit(DrumEngine* engine, uint32_t design);
// Passes the tempo to every kit in use.
void engineSetTempo(DrumEngine* engine, float bpm);
// Sets macro 0..7 on every kit in use; idle instances (and an idle audition
// kit) are marked to snap their levels before they play again.
void engineSetMacro(DrumEngine* engine, uint32_t index, float value);
// Sets a slot's linear level (capped at 2) and applies it to the pad the
// slot plays now, if any.
void engineSetSlotLevel(DrumEngine* engine, uint32_t slot, float level);
// Maps a slot to a design's pad with an instance gain (capped at 16, 1 for
// NaN or negative), or back to its default for an invalid design or pad or
// for the main kit's own pad of that slot at gain 1. The slot is bound to
// an instance at its next note.
void engineMapSlot(DrumEngine* engine, uint32_t slot, uint32_t design, uint32_t pad, float gain);
// Samples until the whole engine is silent; 0 when it is.
uint32_t engineTailSamples(const DrumEngine* engine);
// Silences every kit and the fade ring at once; routing, designs, macros
// and levels stay.
void engineAllNotesOff(DrumEngine* engine);

// Plays a note on a slot at a velocity above 0 (0..1 from the instrument).
void engineNoteOn(DrumEngine* engine, uint32_t slot, float velocity);
// Plays one pad of any design on the audition kit at an output gain
// (capped at 16); a sounding previous audition is faded out.
void engineAudition(DrumEngine* engine, uint32_t design, uint32_t pad, float gain, float velocity);
// Writes frames (1..512) stereo samples of every sounding kit and the fade
// ring; ignored, with the buffers untouched, for null buffers or another
// frame count.
void engineRender(DrumEngine* engine, float* left, float* right, uint32_t frames);

// The engine's final limiter: |x| up to 0.97 passes, louder values bend
// towards 1 without reaching it.
inline float engineSoftClip(float x) {
    return softKnee(x, 0.97f, 0.03f);
}
