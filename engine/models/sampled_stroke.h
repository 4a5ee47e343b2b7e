// SampledStroke: IMA ADPCM strokes on pads 1, 2, 3, 4, 7, 10, 11 and 12
// of the special designs 168..203.
//
// A stroke voice plays up to three layers of the clip bank (the first clip,
// the second clip, the first clip again), each at its own pitch, gain and
// start delay, so that one hit sounds as a single, layered, flam-like or
// drag-like stroke. The sum is split at a brightness-dependent corner, its
// upper part lifted by a short snap transient, softly driven, enveloped and
// panned; the difference between the layers forms a stereo side signal.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// One clip of AdpcmSamples being decoded and read at a fractional rate.
struct AdpcmLayer {
    const uint8_t* data;   // first byte of the clip in AdpcmSamples
    uint32_t nibbleCount;  // codes in the clip
    uint32_t nibblePos;    // codes decoded so far
    int32_t predictor;     // -32768..32767
    int32_t stepIndex;     // 0..88
    float previous;        // the decoded sample before current
    float current;         // the latest decoded sample
    float fraction;        // position between previous (0) and current (1)
    float step;            // advance of fraction per output sample, 0.025..10
};

// strokeMarker = 1 marks a SampledStroke voice; the dispatch tests it first.
struct SampledStrokeRegion {
    AdpcmLayer layers[3];
    int32_t startDelay[3];  // samples before each layer starts; the first is 0
    int32_t gateAt;         // position from which gateEnv falls
    uint8_t strokeMarker;
    int8_t strokeSlot;     // 0..7
    uint8_t articulation;  // 0..9
    float layerGain[3];    // a layer with gain 0 is silent
    float splitCoef;
    float splitState;
    float brightness;
    float strokeDrive;
    float strokeLevel;
    float bodyDecay;
    float bodyEnv;  // starts 1
    float gateEnv;  // starts 1
    float gateDecay;
    float sideAmount;
    float snapEnv;  // starts 1
    float snapDecay;
};

// Set-up of a hit on a stroke pad (PadStrokeSlot 0..7) of a special design,
// called by kitTriggerPad with the unclamped velocity (> 0), after the
// hi-hat choke on pads 2 and 3. It takes its voice with kitStartVoice,
// fills it (strokeMarker = 1, voiceKind, gains, send, length), raises the
// tail with kitRaiseTail and returns 1; 0 leaves the hit silent. The
// renderer reads the kit's snap macro on every slice, so a change of snap
// reaches a sounding stroke from the next block on.
int32_t setupSampledStroke(KitState* kit, uint32_t pad, float velocity);

// The next count samples of a SampledStroke voice and the side value it
// writes after each. The voice's state is held in locals over the slice,
// and any cut of a voice into slices gives the same samples and side values
// and leaves the same voice.
void renderSampledStrokeSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);

// Starts a zero-filled layer on clip 0..85 at a pitch factor and decodes
// the clip's first code, so the layer glides from 0 to it over one step.
void startAdpcmLayer(AdpcmLayer* layer, int32_t clip, const KitState* kit, float pitch);

// Decodes the layer's next code (IMA ADPCM, integer arithmetic); 0 and no
// change once every code of the clip is used.
float adpcmDecodeNext(AdpcmLayer* layer);
