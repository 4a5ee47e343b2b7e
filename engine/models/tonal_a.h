// TonalA: pitched patches of pads 9 and 15 in factions 8, 9, 11, 12 and 13.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;

// tonalAId 1..10 (non-zero) marks a TonalA voice for the render dispatch;
// kitChokeToneOnKick finds id 7 and writes its kickDuck.
struct TonalARegion {
    int32_t tonalAId;
    float kickDuck;
};

// Tried by kitTriggerPad for pads 9 and 15 after Modal declined, with the
// unclamped velocity. Returns 1 when it took the pad (its own chokes,
// allocation with kitStartVoice, set-up and kitRaiseTail done), 0 when
// the faction has no TonalA patches and the generic path goes on.
int32_t setupTonalA(KitState* kit, uint32_t pad, float velocity);

// One sample of a TonalA voice.
float renderTonalA(const KitState* kit, Voice* voice);
