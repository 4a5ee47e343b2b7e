// The fixed facts of the factory library: factions, programs and their kit
// designs, category names, the category of every factory sound and the
// per-pad reference level figures.
#include "instrument/catalogue/catalogue.h"

// Strictly ascending so that program order is design order and a binary
// search finds a program from its design.
const uint32_t ProgramKitDesign[ProgramCount] = {
    0, 2, 3, 6, 8, 11,  // Industry Bros
    12, 13, 15, 17, 20, 23,  // Bioware Peddlers
    24, 26, 28, 30, 32, 33,  // Lycanthropes
    36, 38, 40, 42, 45, 47,  // Garage Mafia
    48, 49, 50, 53, 56, 59,  // Aristo Pirates
    60, 62, 65, 66, 69, 71,  // Corpocrats
    72, 74, 75, 77, 80, 83,  // Church Of Science
    84, 85, 86, 89, 90, 92,  // Pharma Warriors
    96, 98, 100, 101, 104, 106,  // Speedbike Gang
    108, 109, 111, 113, 115, 118,  // United Autists
    120, 121, 124, 126, 129, 131,  // Moon Miners
    132, 133, 135, 136, 141, 143,  // Psychommunists
    144, 146, 147, 149, 152, 154,  // LSD Radicals
    156, 158, 159, 161, 162, 167,  // Vampire Syndicate
    168, 169, 170, 171, 172, 173,  // Underdark Artists
    174, 175, 176, 177, 178, 179,  // Neohippies
    180, 181, 182, 183, 184, 185,  // Gaian Extremists
    186, 187, 188, 189, 190, 191,  // Cloned Kids
    192, 193, 194, 195, 196, 197,  // Digital Fairies
    198, 199, 200, 201, 202, 203,  // Cyber-Noir Buddhists
};

// The inverse of ProgramKitDesign; -1 for the designs no program uses.
const int8_t KitDesignProgram[KitDesignCount] = {
    0, -1, 1, 2, -1, -1, 3, -1, 4, -1, -1, 5,  // 0..11
    6, 7, -1, 8, -1, 9, -1, -1, 10, -1, -1, 11,  // 12..23
    12, -1, 13, -1, 14, -1, 15, -1, 16, 17, -1, -1,  // 24..35
    18, -1, 19, -1, 20, -1, 21, -1, -1, 22, -1, 23,  // 36..47
    24, 25, 26, -1, -1, 27, -1, -1, 28, -1, -1, 29,  // 48..59
    30, -1, 31, -1, -1, 32, 33, -1, -1, 34, -1, 35,  // 60..71
    36, -1, 37, 38, -1, 39, -1, -1, 40, -1, -1, 41,  // 72..83
    42, 43, 44, -1, -1, 45, 46, -1, 47, -1, -1, -1,  // 84..95
    48, -1, 49, -1, 50, 51, -1, -1, 52, -1, 53, -1,  // 96..107
    54, 55, -1, 56, -1, 57, -1, 58, -1, -1, 59, -1,  // 108..119
    60, 61, -1, -1, 62, -1, 63, -1, -1, 64, -1, 65,  // 120..131
    66, 67, -1, 68, 69, -1, -1, -1, -1, 70, -1, 71,  // 132..143
    72, -1, 73, 74, -1, 75, -1, -1, 76, -1, 77, -1,  // 144..155
    78, -1, 79, 80, -1, 81, 82, -1, -1, -1, -1, 83,  // 156..167
    84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95,  // 168..179
    96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107,  // 180..191
    108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,  // 192..203
};

// Indexed by program, six names per faction in faction order, so entry p belongs to faction p /
// ProgramsPerFaction; entry.cpp uses that same division for parentCategoryIndex. A name reaches
// the host limited to ProgramNameLimit (24) through effGetProgramName and cut to 63 bytes in MIDI
// program records, so a longer name here would arrive shortened. The index is the program, not the
// design: program 3, Magnet Crane, has design 6.
const char* const KitNames[ProgramCount] = {
    "Drop Hammer", "Arc Welder", "Slag Runner", "Magnet Crane", "Boiler Teeth", "Last Shift",
    "Soft Circuit", "Glass Marrow", "Pulse Vial", "Drip Dealer", "Skin Printer", "Aftercare",
    "Moonhide", "Silver Muzzle", "Night Crossing", "Timber Run", "Bone Lantern", "Pack Circle",
    "Roller Shutter", "Ratchet Radio", "Chop Shop", "Spring Tank", "Oil Slick", "Sunday Driver",
    "Gilt Cutlass", "Pearl Diver", "Velvet Mutiny", "Sunken Ballroom", "Crown Jewels", "Last Regatta",
    "Executive Access", "Proxy Vote", "White Paper", "Liquid Assets", "Closing Bell", "Hostile Takeover",
    "Glass Vespers", "Tuning Fork", "Null Gospel", "Prism Vigil", "Dark Matter", "Final Proof",
    "Capsule Corps", "Amber Ampoule", "Blister Pack", "Pulse Monitor", "Glass Mortar", "Foil Seal",
    "Kickstart Riot", "Redline Relay", "Tunnel Draft", "Piston Bloom", "Pitlane Rain", "Overdrive Mile",
    "Common Room", "Felt Mosaic", "Cork Compass", "Walnut Keys", "Copper Resonator", "Open Studio",
    "Mare Shift", "Regolith Boots", "Blue Basalt", "Tether Reel", "Hollow Bore", "Airlock Dawn",
    "Thought Assembly", "Shortwave Union", "Red Receiver", "Dream Congress", "Ghost Broadcast", "Last Transmission",
    "Liquid Lantern", "Oil Wheel", "Spiral Strobe", "Mirror Meadow", "Sugar Glass", "Violet Feedback",
    "Midnight Tithe", "No Reflection", "Coffin Lift", "Crimson Seal", "Catacomb Waltz", "Dawn Embargo",
    "Carbon Etching", "Underpass Fresco", "Wet Collodion", "Blue Hour Press", "Foundry Ballet", "Exit Through Ink",
    "Solar Caravan", "Acid Orchard", "Patchwork Rig", "Sun Tea Social", "Kite String Acid", "Last Tent Dancing",
    "Root Pressure", "Fault Choir", "Canopy Switchyard", "Peat Voltage", "Floodgate Bloom", "Basalt Stampede",
    "First Recess", "Double Dutch ROM", "Carbon Copy Club", "Four Square 160", "Lunchbox Cipher", "Afterbell Relay",
    "Pixel Pollen", "Dewpoint Breaks", "Dragonfly Cache", "Packet Sprite", "Gossamer Transit", "Firefly Buffer",
    "Rain Sutra", "Bronze Receiver", "Incense Circuit", "Alms at Midnight", "Concrete Lotus", "Last Ferry Bell",
};

// Indexed by faction; program p falls in faction p / 6, as the grouping of ProgramKitDesign shows.
// In entry 16 the empty literal after the escapes ends the hex escape: 'a' is a hex digit and
// would otherwise be read into the last escape. midiProgramCategory joins each name with the
// description of the same index.
const char* const FactionNames[FactionCount] = {
    "Industry Bros",
    "Bioware Peddlers",
    "Lycanthropes",
    "Garage Mafia",
    "Aristo Pirates",
    "Corpocrats",
    "Church Of Science",
    "Pharma Warriors",
    "Speedbike Gang",
    "United Autists",
    "Moon Miners",
    "Psychommunists",
    "LSD Radicals",
    "Vampire Syndicate",
    "Underdark Artists",
    "Neohippies",
    "Ga\xC3\xAF""an Extremists",
    "Cloned Kids",
    "Digital Fairies",
    "Cyber-Noir Buddhists",
};

// Paired with FactionNames by index: midiProgramCategory prints them as "name / description" into
// the 64-byte category name and keeps 63 bytes of it. Every pair fits. The longest is "Cyber-Noir
// Buddhists / Wood, bronze & echo" at 42 bytes; a pair past 63 bytes would be cut in the host's
// list.
const char* const FactionDescriptions[FactionCount] = {
    "Drop-forge percussion",
    "Rubber, valves & tape",
    "Hide & timber",
    "Shutters & springs",
    "Ballroom circuitry",
    "Assembly-line drums",
    "Glass & resonators",
    "Small precision drums",
    "Pit-lane breaks",
    "Hand-built drum rooms",
    "Subpressure & stone",
    "Relay & drum circuits",
    "Rolling pulse drums",
    "Velvet & chrome",
    "Print-room breaks",
    "Outdoor drum rigs",
    "Roots, skins & steel",
    "Schoolyard drum crews",
    "Wingbeat breaks",
    "Wood, bronze & echo",
};

// The order matches the SoundCategory values 0..8, since the values stored in PadCategory are used
// as indices here; reordering one without the other would relabel sounds. The array size is
// CategoryCount, so a tenth name would not compile.
const char* const CategoryNames[CategoryCount] = {
    "Kick", "Snare", "Hats", "Clap", "Toms", "Rim", "Cymbals", "Shaker", "Percussion",
};

// Pads 0..8 and 11..14 keep one category in every kit; pads 9, 10 and 15 are
// percussion except where a kit puts a shaker or a cymbal there.
namespace {
// Single-letter aliases keep each PadCategory row short enough to line up one column per pad. Y is
// cymbals and Z is shaker, with C and S being clap and snare. The anonymous namespace keeps them
// out of every other file.
constexpr uint8_t K = CategoryKick, S = CategorySnare, H = CategoryHats, C = CategoryClap,
                  T = CategoryToms, R = CategoryRim, Y = CategoryCymbals, Z = CategoryShaker,
                  P = CategoryPercussion;
}  // namespace

// Indexed [program][pad], by program and not by design. Rows differ only on pads 9, 10 and 15: row
// 23 has cymbals on pad 10 and shaker on pad 15, row 28 has shaker on pad 9, and row 27 has
// cymbals on pad 15. Every row has two kick pads (0, 8), two hats pads (2, 3) and four tom pads
// (5, 6, 13, 14). A faction's six kits therefore always hold 24 tom sounds, equal to
// MaxCategoryGroup.
const uint8_t PadCategory[ProgramCount][PadsPerKit] = {
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 0
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 1
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 2
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 3
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 4
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 5
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 6
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 7
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 8
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 9
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 10
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 11
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 12
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 13
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 14
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 15
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 16
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 17
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 18
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 19
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 20
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 21
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 22
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, Z},  // 23
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 24
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 25
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 26
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Y},  // 27
    {K, S, H, H, C, T, T, R, K, Z, P, Z, Y, T, T, P},  // 28
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 29
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 30
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 31
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 32
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Y},  // 33
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 34
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 35
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 36
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 37
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 38
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Y},  // 39
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 40
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 41
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 42
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 43
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 44
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 45
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 46
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 47
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 48
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 49
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 50
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 51
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 52
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Y},  // 53
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 54
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 55
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 56
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 57
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 58
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Y},  // 59
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 60
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 61
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 62
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 63
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 64
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 65
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 66
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 67
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 68
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 69
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 70
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 71
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 72
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 73
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 74
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 75
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 76
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 77
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 78
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 79
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 80
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 81
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 82
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 83
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 84
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 85
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 86
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 87
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 88
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 89
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 90
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 91
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 92
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 93
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, Z},  // 94
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 95
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 96
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 97
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 98
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 99
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 100
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 101
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 102
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 103
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 104
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 105
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 106
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 107
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 108
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 109
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 110
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 111
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 112
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 113
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 114
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 115
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 116
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 117
    {K, S, H, H, C, T, T, R, K, P, P, Z, Y, T, T, P},  // 118
    {K, S, H, H, C, T, T, R, K, P, Y, Z, Y, T, T, P},  // 119
};

// One figure per pad position, shared by every program, unlike SoundLevel, which has one per
// program and pad. Pad 0 has the largest figure (about 0.091) and pad 11 the smallest (about
// 0.0038), some 24 times lower. The header names these the level figures the pad editor
// compensates with.
const double PadReference[PadsPerKit] = {
    0.09124347996320308, 0.04060228202483963, 0.0076085503120602695, 0.006535934661814454,
    0.027450959797039688, 0.03585758608502472, 0.021393682210094574, 0.0197033623038336,
    0.05517545626381909, 0.019576544671922987, 0.01737810442155375, 0.003810322526642664,
    0.014569716088367296, 0.037017076133534284, 0.027528185617231863, 0.014771217107078047,
};

// Finds a program from a design number with a lower-bound binary search, relying on
// ProgramKitDesign being strictly ascending; about seven halvings cover the 120 entries. Example:
// number 5 stops at program 3 (design 6), which is not 5, so the answer is -1. Number 6 gives 3,
// and any number above 203 runs lo up to ProgramCount and also gives -1. Unlike programOfDesign it
// needs no range check on its argument, since any uint32_t simply fails to match.
int32_t programOfDesignNumber(uint32_t number) {
  // Lower bound: the first program whose design is not below number.
  int32_t lo = 0, hi = ProgramCount;
  // Invariant: every program below lo has a design under number, and every program from hi on has
  // one at or above it; the loop ends when the two meet.
  while (lo < hi) {
    // mid always lies in [lo, hi), so each pass narrows the range by at least one and the loop
    // ends.
    int32_t mid = lo + (hi - lo) / 2;
    // Both sides are uint32_t, so the comparison is unsigned and number needs no sign check.
    if (ProgramKitDesign[mid] < number)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo equals ProgramCount when every design is below number, and the first test keeps the read
  // inside the array. The equality test turns a lower bound that landed on a larger design into
  // -1.
  return (lo < ProgramCount && ProgramKitDesign[lo] == number) ? lo : -1;
}
