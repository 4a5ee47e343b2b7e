#include "engine/engine_instance.h"

#include <cstring>

#include "engine/kit_render.h"

void instanceTake(KitInstance* instance, const KitState* mainKit, uint32_t design, float gain, int32_t bank) {
    // Only the rate constants, the sine table, the macros and the tempo come
    // from the main kit; selecting the design rebuilds the rest and silences
    // the kit. Its delay lines keep old contents, which their fill counters
    // leave unread.
    KitState* kit = &instance->kit;
    kit->rate = mainKit->rate;
    kit->invRate = mainKit->invRate;
    kit->phasePerHz = mainKit->phasePerHz;
    kit->smoothingCoef = mainKit->smoothingCoef;
    kit->dcPole = mainKit->dcPole;
    kit->wetHighpassCoef = mainKit->wetHighpassCoef;
    std::memcpy(kit->sineTable, mainKit->sineTable, sizeof(kit->sineTable));
    std::memcpy(kit->sineSegments, mainKit->sineSegments, sizeof(kit->sineSegments));
    std::memcpy(kit->macros, mainKit->macros, sizeof(kit->macros));
    kit->tempo = mainKit->tempo;
    kit->design = -1;
    kitSelectDesign(kit, design);
    kitSnapLevels(kit);

    InstanceBinding* binding = &instance->binding;
    for (int p = 0; p < KitPadCount; ++p) {
        binding->padToSlot[p] = -1;
    }
    binding->levelsStale = 0;
    binding->gain = gain;
    binding->bank = bank;
    binding->slotMask = 0;
}
