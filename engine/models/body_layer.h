// BodyLayer: the body resonance layer of the layered voice.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;
struct KitDesignTuningsRow;
struct BankFrame;

// Written by setupBodyLayer, run by renderLayeredVoice.
// renderLowModes builds its sound from these fields too, and
// shapeVoiceGain reads the gate.
struct BodyLayerRegion {
    uint32_t bodyPhase[3];
    uint32_t bodyLfoPhase;
    uint32_t bodyInc[3];
    uint32_t bodyLfoInc;
    float bodySweep[3];  // phase step at full sweep minus bodyInc, in phase units
    float bodyEnv[4];    // levels of oscillators 0..2 and the sweep envelope; 1 at the start
    float bodyGate;      // 1 at the start
    float bodySvfScale;
    float bodyBright;
    float bodyNoiseScale;
    float bodyEnvCoef[4];
    float bodyGateCoef;
    float bodySvfLow;
    float bodySvfBand;
    float bodySvfDamping;
    float bodyDrive;
    float bodyEdge;
    float bodyMix;
    int32_t bodyGateStart;  // position after which bodyGate decays; 0 = no gate
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; kitTriggerPad raises the tail after
// the chain. This one takes no velocity argument: it reads the header's
// snapAmount, which the velocity scales, and metalAmount.
// Runs after setupArticulation; may lengthen the voice and scale its send.
void setupBodyLayer(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const KitDesignTuningsRow* tunings,
                    float pitchFactor, float decayFactor);

// Blends the body signal into the layered voice's sample a.
float renderBodyLayer(const KitState* kit, Voice* voice, const BankFrame& frame, float a);

// Advances the body phases, envelopes and gate by one sample.
void advanceBodyLayer(Voice* voice);

// One step of the body's state-variable filter; returns its low-pass output.
float svfStep(Voice* voice, float input, float scale);
