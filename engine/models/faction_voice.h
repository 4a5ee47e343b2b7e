// FactionVoice: chords and pitched tones of pads 1, 4, 9 and 15 in
// factions 3, 4, 5 and 10.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

// factionVoiceId 1..14 (0 = none). renderKitBlock reads it: ids 1 and 2
// are lowered by the kit's duck envelope in the mix.
struct FactionVoiceRegion {
    int32_t factionVoiceId;
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Tried after TonalB: 1 when it took the voice (ids 1..10), which ends the
// chain; 0 for ids 11..14 (whose fields it has written) and when the pad
// and faction give no id, and the chain goes on.
int32_t setupFactionVoice(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                          float decayFactor, float v);

// One sample of a faction voice of ids 1..10 (called by renderLayeredVoice).
float renderFactionVoice(const KitState* kit, Voice* voice);
