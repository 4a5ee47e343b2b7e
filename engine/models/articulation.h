// Articulation: the re-strike and gate layer of the layered voice.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;
struct KitDesignTuningsRow;
struct HatRow;

// Written by setupArticulation, run by the OscillatorBank core of
// renderLayeredVoice and by renderLowModes.
struct ArticulationRegion {
    const HatRow* artRow;  // the design's hi-hat recipe row; null = the layer passes the sample through
    uint32_t artPhase[2];  // the two layer oscillators
    uint32_t artLfoPhase;  // the slow modulator
    uint32_t artInc[2];
    uint32_t artLfoInc;
    uint32_t artNoise;      // a private xorshift state
    int32_t artInterval;    // samples between strikes
    int32_t artNextStrike;  // position of the next strike
    int32_t artStrikesLeft;
    int32_t artStrikeCount;  // strikes done
    int32_t artRetrigAt;     // position of the next crackle
    int32_t artGateAt;       // position after which the gate closes
    float artStrikeLevel;
    float artLayerLevel;
    float artPostLevel;
    float artGate;  // 1 at the start
    float artCrackle;
    float artStrikeCoef;
    float artLayerCoef;
    float artPostCoef;
    float artGateCoef;
    float artCrackleCoef;
    float artNoiseLpHigh;
    float artNoiseLpLow;
    float artInputLp;
    float artNoiseCoefLow;
    float artNoiseCoefHigh;
    float artInputCoef;
    float artEffectGain;
    float artDryDuck;
    float artLayerGain;
    float artPostGain;
    float artEchoStep;  // 1 / artEchoDecimation
    float artAllpass[2];
    float artEchoLine[128];
    float artEchoSmooth;
    float artEchoOut;
    float artEchoAcc;
    int32_t artEchoLength;      // 1..128
    int32_t artEchoDecimation;  // at least 1
    int32_t artEchoCount;
    int32_t artEchoIndex;
};

constexpr int32_t ArticulationEchoSize = 128;

// The post effects a recipe row selects.
enum ArticulationPostMode {
    ArtPostGate = 0,      // the dry sample gated after artGateAt
    ArtPostLongTail = 1,  // the layer oscillators as the layer level fades
    ArtPostGateFast = 2,  // a faster, deeper gate
    ArtPostEcho = 3,      // the decimated echo
    ArtPostRingMod = 4,   // the slow modulator against the layer
    ArtPostCrackle = 5,   // randomly re-triggered bursts of the noise band
    ArtPostPhaser = 6,    // two all-passes swept by the slow modulator
    ArtPostLayered = 7,   // the layer oscillators under the post level
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; kitTriggerPad raises the tail after
// the chain. This one takes no velocity argument: it reads the header's
// snapAmount, which the velocity scales.
// Runs for every voice that reached the layered core (LowModes or the
// OscillatorBank); may lengthen it.
// A row whose pattern, layer mode or post mode lies outside its table is
// declined: artRow stays null and the layer leaves the sample alone.
void setupArticulation(KitState* kit, Voice* voice, const HatRow* hat, const KitDesignParamsRow* params,
                       const KitDesignTuningsRow* tunings, float pitchFactor, float decayFactor);

// The articulated sample from the dry sample a and the noise sample n that
// the core drew this sample period.
float applyArticulation(const KitState* kit, Voice* voice, float a, float n);

// True when the row's pattern, layer mode and post mode index their tables.
bool articulationRowIsPlayable(const HatRow& row);
