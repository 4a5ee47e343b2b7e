// LowModes: the four-mode core of the layered voice for LowKickKind (pad 8):
// four damped phasor modes over a noise band under a strike envelope, one
// re-strike, and the body layer's oscillators mixed by faction.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;
struct KitDesignTuningsRow;

constexpr int LowModeCount = 4;

// A phasor resonator whose rotation includes its decay radius.
struct LowMode {
    float re;  // starts at the mode's level
    float im;
    float rotCos;
    float rotSin;
};

// Written by setupLowModes, read by renderLowModes (called by
// renderLayeredVoice for LowKickKind).
struct LowModesRegion {
    LowMode modes[LowModeCount];
    float bandLevel;      // band-passed noise under the strike envelope
    float toneLevel;      // modes 2 and 3 under the strike envelope
    float restrikeLevel;  // added to modes 0 and 2 and to the strike envelope
    int32_t restrikeAt;   // position of the re-strike
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; kitTriggerPad raises the tail after
// the chain. This one takes no velocity argument: it reads the header's
// velocity (clamped to 0..1), snapAmount and metalAmount.
// Core of a LowKickKind voice that every earlier model declined: writes the
// region, the noise filters, the strike envelope, attack, length and send.
void setupLowModes(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const KitDesignTuningsRow* tunings,
                   float pitchFactor, float decayFactor);

// One sample of a LowModes voice (called by renderLayeredVoice).
float renderLowModes(const KitState* kit, Voice* voice);
