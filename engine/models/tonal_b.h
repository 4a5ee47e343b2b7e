// TonalB: pitched patches of pads 9 and 15 in factions 0, 1, 2, 6 and 7.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct HatRow;

// One of the eight partials of a TonalB voice.
struct TonalPartial {
    uint32_t phase;  // 2^32 per cycle
    uint32_t increment;
    float level;
    float decay;  // the level's per-sample multiplier
};

// tonalBId 1..10 (non-zero) marks a TonalB voice for the render dispatch.
// The stereo side signal that ids 2, 4 and 8 write is the Voice's own
// side field, shared by every model, not a field of this region.
struct TonalBRegion {
    TonalPartial partial[8];
    int32_t tonalBId;
    int32_t partialCount;  // partials of the additive bank (ids 1, 5, 6, 10)
    int32_t holdSamples;
    int32_t restrikeAtB;  // position of the one restrike of ids 6 and 10; -1 = none
    float ampEnvB;
    float ampDecayB;
    float modEnvB;
    float modDecayB;
    float noiseEnvB;
    float noiseDecayB;
    float toneB;
    float brightB;
    float gainB;
    float width;
    float restrikeLevelB;
    float filterBase;
    float filterSpan;
    float resonance;
    float filterState[4];  // left stages 1 and 2, right stages 1 and 2
    float noiseLpB[2];     // their difference is a band of the voice's noise
    float noiseCoefB[2];
    float tbModA;
    float tbModB;
};

// The ten patches (tonalBId): two per faction group, pad 9 then pad 15.
enum TonalBPatch : int32_t {
    TonalBBell = 1,          // faction 0, pad 9: inharmonic partials and a noise band
    TonalBStereoSaws = 2,    // faction 0, pad 15: detuned saws and pulses, a ladder per side
    TonalBOrgan = 3,         // faction 1, pad 9: harmonics through a saturator
    TonalBChordPad = 4,      // faction 1, pad 15: four-note chord, stereo
    TonalBBentMallet = 5,    // faction 2, pad 9: partials bent by the modulation envelope
    TonalBStruckBar = 6,     // faction 2, pad 15: high partials with one restrike
    TonalBPulseBass = 7,     // faction 6, pad 9
    TonalBWideChord = 8,     // faction 6, pad 15: chord with wide detune, stereo
    TonalBTriangleBass = 9,  // faction 7, pad 9: triangle and harmonics
    TonalBChime = 10,        // faction 7, pad 15: high partials with one restrike
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Tried after Metal and SnareClap: non-zero when it took the voice, which
// ends the chain. A row whose variant or hi-hat layer mode lies outside
// the tables leaves the voice to the rest of the chain.
int32_t setupTonalB(KitState* kit, Voice* voice, float pitchFactor, float decayFactor, float v);

// The same with the hi-hat row given (setupTonalB passes the design's).
int32_t setupTonalBWithHat(KitState* kit, Voice* voice, const HatRow* hat, float pitchFactor, float decayFactor,
                           float v);

// One sample of a TonalB voice; ids 2, 4 and 8 write the voice's side.
float renderTonalB(const KitState* kit, Voice* voice);
