// TonalA: pitched patches of pads 9 and 15 in factions 8, 9, 11, 12 and 13.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// One of the seven oscillators of a TonalA voice.
struct TonalOscillator {
    uint32_t phase;  // 2^32 per cycle
    uint32_t increment;
    float dt;  // increment / 2^32
    float invDt;
};

constexpr int TonalChorusSize = 96;

// tonalAId 1..10 (non-zero) marks a TonalA voice for the render dispatch;
// kitChokeToneOnKick finds id 7 and writes its kickDuck.
struct TonalARegion {
    TonalOscillator osc[7];  // osc6 is the slow modulator of the ids that have one
    float partialLevel[6];   // partials or chord notes (ids 3, 4, 10)
    int32_t tonalAId;
    int32_t holdSamples;   // envelopeLevel[0] stays 1 this long
    int32_t strumSamples;  // delay between chord notes (id 4)
    int32_t chorusDecimation;
    int32_t chorusWrite;  // 0..95
    int32_t chorusCount;
    float toneA;
    float motionA;
    float colourA;
    float env1;
    float env1Decay;
    float env2;
    float env2Decay;
    float releaseDecayA;  // of envelopeLevel[0] after the hold
    float filterBase;
    float filterDepth;
    float filterDamping;
    float filterState[2];
    float resonatorLow;  // id 3
    float resonatorBand;
    float resonatorCoef;
    float smooth;
    float smoothCoef;
    float kickDuck;  // id 7: lowered under a kick that just struck
    float kickDuckDecay;
    float modDepthA;
    float voiceDrive;
    float chorusLine[TonalChorusSize];  // id 10
    float chorusAccum;
    float chorusOut;
    float chorusInvDecimation;
    float chorusRate;
};

// Tried by kitTriggerPad for pads 9 and 15 after Modal declined, with the
// unclamped velocity (any pad but 15 counts as pad 9). Returns 1 when it
// took the pad (its own chokes, allocation with kitStartVoice, set-up and
// kitRaiseTail done), 0 when the faction has no TonalA patches, or the
// design's row names a note or chord outside the tables, and the generic
// path goes on.
int32_t setupTonalA(KitState* kit, uint32_t pad, float velocity);

// One sample of a TonalA voice.
float renderTonalA(const KitState* kit, Voice* voice);

// The ten patches (tonalAId): two per faction group, pad 9 then pad 15.
enum TonalAPatch : int32_t {
    TonalADetunedSaws = 1,    // group 0, pad 9: detuned saws an octave up through a swept filter
    TonalASawBass = 2,        // group 0, pad 15: the same at the root
    TonalAResonantBell = 3,   // group 1, pad 9: stretched partials, a resonator and noise
    TonalAStrummedChord = 4,  // group 1, pad 15: five phase-modulated notes, strummed
    TonalAFmTone = 5,         // group 2, pad 9
    TonalAPulseLead = 6,      // group 2, pad 15: swept pulse with phase modulation
    TonalAGatedNote = 7,      // group 3, pad 9: tempo-gated, ducked under the kick
    TonalAFmSaw = 8,          // group 3, pad 15
    TonalAPulseBass = 9,      // group 4, pad 9
    TonalAChorusChord = 10,   // group 4, pad 15: four-note voicing through a chorus
};
