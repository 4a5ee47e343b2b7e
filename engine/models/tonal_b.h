// TonalB: pitched patches of pads 9 and 15 in factions 0, 1, 2, 6 and 7.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// tonalBId 1..10 (non-zero) marks a TonalB voice for the render dispatch.
// The stereo side signal that ids 2, 4 and 8 write is the Voice's own
// side field, shared by every model, not a field of this region.
struct TonalBRegion {
    int32_t tonalBId;
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Tried after Metal and SnareClap: non-zero when it took the voice, which
// ends the chain.
int32_t setupTonalB(KitState* kit, Voice* voice, float pitchFactor, float decayFactor, float v);

// One sample of a TonalB voice; may write the voice's side.
float renderTonalB(const KitState* kit, Voice* voice);
