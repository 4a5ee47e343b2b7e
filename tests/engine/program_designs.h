// The kit designs that the 120 programs play, in program order, and the 84
// designs of factions 0..13 that no program selects (reached through the
// engine's own operations only). One list for every test of the engine and
// the instrument.
#pragma once

#include <vector>

namespace enginetest {

constexpr int ProgramDesigns[120] = {
    0,   2,   3,   6,   8,   11,  12,  13,  15,  17,  20,  23,  24,  26,  28,  30,  32,  33,  36,  38,
    40,  42,  45,  47,  48,  49,  50,  53,  56,  59,  60,  62,  65,  66,  69,  71,  72,  74,  75,  77,
    80,  83,  84,  85,  86,  89,  90,  92,  96,  98,  100, 101, 104, 106, 108, 109, 111, 113, 115, 118,
    120, 121, 124, 126, 129, 131, 132, 133, 135, 136, 141, 143, 144, 146, 147, 149, 152, 154, 156, 158,
    159, 161, 162, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183,
    184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203,
};

// Programs 0..83 play the designs of factions 0..13 (designs 0..167), the
// designs whose pads reach the tom, snare-and-clap, metal and modal models.
constexpr int FactionProgramCount = 84;

// A run of ProgramDesigns, usable in range loops and by index.
struct DesignList {
    const int* first;
    int count;
    constexpr const int* begin() const { return first; }
    constexpr const int* end() const { return first + count; }
    constexpr int operator[](int i) const { return first[i]; }
};

constexpr DesignList FactionProgramDesigns = {ProgramDesigns, FactionProgramCount};

inline bool isProgramDesign(int design) {
    for (int d : ProgramDesigns) {
        if (d == design) {
            return true;
        }
    }
    return false;
}

// Designs 0..167 outside the programs, ascending (six per faction).
inline std::vector<int> nonProgramDesigns() {
    std::vector<int> designs;
    for (int d = 0; d < 168; ++d) {
        if (!isProgramDesign(d)) {
            designs.push_back(d);
        }
    }
    return designs;
}

}  // namespace enginetest
