// The factory library as the instrument knows it: factions, programs and
// their kit designs, the 1,920 named factory sounds with their categories,
// the browser lists, the default sounds of bank B and the level figures the
// pad editor compensates with. Constant tables only; the engine reads none
// of them (only design numbers, pads and pad slots cross into it).
#pragma once

#include <cstdint>

constexpr int32_t FactionCount = 20;
constexpr int32_t ProgramCount = 120;
constexpr int32_t ProgramsPerFaction = 6;
constexpr int32_t KitDesignCount = 204;
constexpr int32_t PadsPerKit = 16;
constexpr int32_t CategoryCount = 9;
constexpr int32_t SoundNameBytes = 19;           // 1..18 characters and a NUL
constexpr int32_t SoundRefsPerFaction = 90;
constexpr int32_t SoundRefCount = FactionCount * SoundRefsPerFaction;
constexpr int32_t MaxCategoryGroup = 24;         // the largest browser group

// Categories, the index into CategoryNames.
enum SoundCategory : uint8_t {
  CategoryKick = 0,
  CategorySnare = 1,
  CategoryHats = 2,
  CategoryClap = 3,
  CategoryToms = 4,
  CategoryRim = 5,
  CategoryCymbals = 6,
  CategoryShaker = 7,
  CategoryPercussion = 8,
};

// The default sound of one bank-B pad slot.
struct PairedSound {
  int32_t kitDesign;   // a program design, never the program's own
  int32_t pad;         // 0..15
  float levelRatio;    // 0.5..2.0, at most five decimals
  const char* name;    // SoundNames of that sound
};

extern const uint32_t ProgramKitDesign[ProgramCount];       // strictly ascending
extern const int8_t KitDesignProgram[KitDesignCount];       // -1: no program
extern const char* const KitNames[ProgramCount];
extern const char* const FactionNames[FactionCount];
extern const char* const FactionDescriptions[FactionCount];
extern const char* const CategoryNames[CategoryCount];
extern const char SoundNames[ProgramCount][PadsPerKit][SoundNameBytes];
extern const uint8_t PadCategory[ProgramCount][PadsPerKit];
extern const uint16_t SoundRefs[SoundRefCount];             // design << 4 | pad, grouped by category
extern const uint16_t FactionCategoryStart[FactionCount][CategoryCount + 1];
extern const PairedSound PairedSounds[ProgramCount][PadsPerKit];
extern const double SoundLevel[ProgramCount][PadsPerKit];
extern const double PadReference[PadsPerKit];

// The program whose kit design is exactly number (a lower-bound search of
// ProgramKitDesign), or -1 when number is no program design.
int32_t programOfDesignNumber(uint32_t number);

// The program of a kit design, or -1 for a design above 203 or no program.
inline int32_t programOfDesign(int32_t design) {
  if (design < 0 || design >= KitDesignCount) return -1;
  return KitDesignProgram[design];
}
