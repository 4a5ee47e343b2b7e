// SampledKick: layered 16-bit PCM kicks on pads 0 and 8 of the designs
// that have a sampled-kick row.
//
// A kick voice plays up to four recordings of PcmSamples: a body pitched to
// the recipe's kick pitch, a low recording whose low band can replace the
// body's, and two click recordings crossfaded by velocity and band-passed.
// A 165 Hz sub layer, a tone filter, an asymmetric drive that relaxes after
// the attack and a hold-then-decay envelope finish it.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// One recording read at a 16.16 fixed-point rate. end is sampleCount *
// 65536; every recording is shorter than 65536 samples, so it fits 32 bits.
struct PcmLayer {
    const int16_t* data;  // first sample of the recording in PcmSamples
    uint32_t position;    // read position, 16.16, in recording samples
    uint32_t step;        // position increment per output sample, 16.16
    uint32_t end;
};

// The layers of a kick voice, in their order in the region.
enum SampledKickLayer { KickBodyLayer = 0, KickClick1Layer = 1, KickClick2Layer = 2, KickLowLayer = 3 };

// kickMarker = 1 marks a SampledKick voice for the render dispatch.
struct SampledKickRegion {
    int32_t kickMarker;
    int32_t releaseAt;   // position where the main decay may switch to releaseDecay, -1 = never
    int32_t clickHold;   // samples before the click envelope decays
    int32_t mainHold;    // samples before the main envelope decays
    PcmLayer layers[4];  // body, click1, click2, low
    float clickMix;      // crossfade of the click layers, 1 = click1 only
    float lowAmount;     // 0..0.89
    float lowSign;       // +-1
    float splitCoef;
    float bodyLow[2];  // two one-pole stages on the body recording
    float lowLow[2];   // two one-pole stages on the low recording
    float subState;
    float subCoef;
    float subLevel;
    float subRise;  // swell-in envelope of the sub layer, starts 1
    float subFall;  // fade-out envelope of the sub layer, starts 1
    float subRiseDecay;
    float subFallDecay;
    float mainEnv;  // starts 1
    float mainDecay;
    float releaseDecay;
    float clickEnv;  // starts 1
    float clickDecay;
    float clickLevel;
    float clickLow1;  // click band states
    float clickLow2;
    float clickHighCoef;
    float clickLowCoef;
    float toneState;
    float toneCoef;
    float toneAmount;
    float kickLevel;
    float kickDrive;  // gain into the saturator
    float driveAmount;
    float driveBias;
    float driveEnv;  // starts 1
    float driveEnvDecay;
    float driveFloor;
};

// Set-up of a hit on pad 0 or 8, called first by kitTriggerPad with the
// unclamped velocity (> 0). It declines (returns 0) when the design has no
// sampled-kick row, and the trigger goes on. Otherwise it takes the pad:
// kitBeginSampledKick runs the pad choke, the duck or tone choke of pad 0
// and the allocation, the set-up fills the voice (kickMarker = 1, voiceKind
// KickKind on pad 0 and LowKickKind on pad 8, gains, send, length), raises
// the tail with kitRaiseTail (0.33 s of samples in place of kitBusTail when
// the send is 0) and returns 1.
int32_t setupSampledKick(KitState* kit, uint32_t pad, float velocity);

// The next count samples of a SampledKick voice, each scaled by its level
// and chokeGain, and the side value (the voice's, which a kick leaves as it
// is) beside each. The voice's state is held in locals over the slice, and
// any cut of a voice into slices gives the same samples and leaves the same
// voice.
void renderSampledKickSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count);

// One four-point cubic sample of a layer, advancing it by its step; 0 and
// no move once the layer has reached its end.
float pcmRead(PcmLayer* layer);

// The body recording a velocity-layered kick plays: a recording of a
// soft-to-hard set is swapped for the member that suits velocity v (0..1);
// any other recording stays.
int32_t kickVelocityBody(int32_t sampleA, float v);
