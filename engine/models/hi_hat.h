// HiHat: closed and open hi-hats of pads 2 and 3 that Metal and SnareClap
// left.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

// The hi-hat recipe of one kit design (seven bytes; zero for designs
// 168..203). The hi-hat, TonalB and the Articulation layer read it.
struct HatRow {
    uint8_t strikePattern;  // 0..11
    uint8_t layerMode;      // 0..11
    uint8_t postMode;
    uint8_t accentPad;
    uint8_t articulationMs;  // 8..55
    uint8_t effectPercent;
    uint8_t strikeDecayPercent;
};
static_assert(sizeof(HatRow) == 7, "HatRow is stored as seven bytes");

// Indexed by kit design 0..203. Its rows come with the hi-hat model; until
// then every row is zero.
extern const HatRow HatRows[204];

// Hi-hat voices are reached through renderLayeredVoice, which hands pads 2
// and 3 to renderHiHat.
struct HiHatRegion {
    // The core touches none of its fields; they arrive with the model.
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Always takes pads 2 and 3 when reached; the chain ends after it.
void setupHiHat(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const HatRow* hat,
                float pitchFactor, float decayFactor, float v);

// One sample of a hi-hat voice (called by renderLayeredVoice).
float renderHiHat(const KitState* kit, Voice* voice);
