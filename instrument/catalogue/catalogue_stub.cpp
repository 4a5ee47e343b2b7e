// Placeholder: replaced by the real implementation.
#include "instrument/catalogue/catalogue.h"
// Every table below is zero-initialised: every name pointer is null, every design number and
// category is 0, and KitDesignProgram maps each design in range to program 0 rather than -1.
const uint32_t ProgramKitDesign[ProgramCount] = {};
const int8_t KitDesignProgram[KitDesignCount] = {};
const char* const KitNames[ProgramCount] = {};
const char* const FactionNames[FactionCount] = {};
const char* const FactionDescriptions[FactionCount] = {};
const char* const CategoryNames[CategoryCount] = {};
const char SoundNames[ProgramCount][PadsPerKit][SoundNameBytes] = {};
const uint8_t PadCategory[ProgramCount][PadsPerKit] = {};
const uint16_t SoundRefs[SoundRefCount] = {};
const uint16_t FactionCategoryStart[FactionCount][CategoryCount + 1] = {};
const PairedSound PairedSounds[ProgramCount][PadsPerKit] = {};
const double SoundLevel[ProgramCount][PadsPerKit] = {};
const double PadReference[PadsPerKit] = {};
// Answers -1 for any number, even 0.
int32_t programOfDesignNumber(uint32_t) { return -1; }
