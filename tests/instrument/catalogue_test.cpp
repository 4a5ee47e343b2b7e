// The factory catalogue's tables, read directly: the fixed facts as the
// library states them, and every rule the content tables must keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio_support.h"
#include "instrument/catalogue/catalogue.h"
#include "tests/engine/program_designs.h"

namespace {

// Each name field is SoundNameBytes wide and need not end in a zero, so strnlen bounds the read to
// the field.
std::string name(int program, int pad) {
    return std::string(SoundNames[program][pad], strnlen(SoundNames[program][pad], SoundNameBytes));
}

// Only ASCII A..Z are lowered. Other bytes, including those of multi-byte UTF-8 letters, pass
// through unchanged.
std::string folded(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Byte-wise after folding A..Z; a prefix sorts first.
bool foldedLess(const std::string& a, const std::string& b) {
    // Bytes are compared as unsigned, so anything above 0x7F sorts after ASCII. Example: "Relay
    // Floor FM" and "ROM Floor" fold to "relay..." and "rom...", and 'e' < 'o' puts Relay first.
    const std::string fa = folded(a), fb = folded(b);
    return std::lexicographical_compare(fa.begin(), fa.end(), fb.begin(), fb.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// The size check comes first, so the offset s.size()-tail.size() cannot wrap around.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A browser entry packs a kit design above four pad bits: entry 50 is design 3, pad 2. Designs
// without a program map to -1.
int programOfEntry(uint16_t e) {
    return KitDesignProgram[e >> 4];
}
std::string nameOfEntry(uint16_t e) {
    return name(programOfEntry(e), e & 15);
}

}  // namespace

// ---------------------------------------------------------------------------
// Programs and kit designs

TEST(CatalogueDesigns, InverseTablesAgree) {
    for (int p = 0; p < ProgramCount; ++p) {
        // Program-to-design must be inverted exactly by the design table and must rise strictly
        // from program to program.
        EXPECT_EQ(KitDesignProgram[ProgramKitDesign[p]], p) << p;
        if (p > 0) {
            EXPECT_LT(ProgramKitDesign[p - 1], ProgramKitDesign[p]) << p;
        }
    }
    // Unused designs hold -1 and are skipped; exactly 120 designs must carry a program, each in
    // range and pointing back to itself.
    int programs = 0;
    for (int d = 0; d < KitDesignCount; ++d) {
        if (KitDesignProgram[d] == -1) continue;
        ++programs;
        ASSERT_GE(KitDesignProgram[d], 0);
        ASSERT_LT(KitDesignProgram[d], ProgramCount);
        EXPECT_EQ(ProgramKitDesign[KitDesignProgram[d]], static_cast<uint32_t>(d));
    }
    EXPECT_EQ(programs, 120);
}

TEST(CatalogueDesigns, DesignsLieInTheirFactionsBlock) {
    for (int p = 0; p < ProgramCount; ++p) {
        // Factions 0..13 may pick any design in their own block of twelve. Later factions take
        // consecutive designs from 168, six each.
        const int f = p / ProgramsPerFaction;
        const uint32_t d = ProgramKitDesign[p];
        // Example: program 13 is in faction 2, so its design must lie in 24..35. Program 119 is in
        // faction 19 at slot 5, so it must be design 168+30+5 = 203.
        if (f < 14) {
            EXPECT_GE(d, static_cast<uint32_t>(12 * f)) << p;
            EXPECT_LE(d, static_cast<uint32_t>(12 * f + 11)) << p;
        } else {
            EXPECT_EQ(d, static_cast<uint32_t>(168 + 6 * (f - 14) + p % 6)) << p;
        }
    }
}

TEST(CatalogueDesigns, EveryProgramPlaysTheEnginesProgramDesign) {
    // The catalogue and the engine tests' own design list must agree program by program.
    for (int p = 0; p < ProgramCount; ++p)
        EXPECT_EQ(ProgramKitDesign[p], static_cast<uint32_t>(enginetest::ProgramDesigns[p])) << p;
}

TEST(CatalogueDesigns, ProgramSearchFindsExactDesignsOnly) {
    struct Case {
        uint32_t number;
        int32_t program;
    };
    // Design 1 is a gap and 204 lies past the last design, 203. The huge values check that none of
    // them is turned into a valid program.
    const Case cases[] = {{0, 0},    {1, -1},    {2, 1},    {11, 5},   {12, 6},           {167, 83},
                          {168, 84}, {203, 119}, {204, -1}, {255, -1}, {0x7FFFFFFFu, -1}, {0xFFFFFFFFu, -1}};
    for (const Case& c : cases) EXPECT_EQ(programOfDesignNumber(c.number), c.program) << c.number;
    for (int d = 0; d < KitDesignCount; ++d)
        EXPECT_EQ(programOfDesignNumber(static_cast<uint32_t>(d)), KitDesignProgram[d]) << d;
    // The signed lookup rejects -1 and 204 the same way, and finds 203 and the gap at 1 as the
    // unsigned one does.
    EXPECT_EQ(programOfDesign(-1), -1);
    EXPECT_EQ(programOfDesign(204), -1);
    EXPECT_EQ(programOfDesign(203), 119);
    EXPECT_EQ(programOfDesign(1), -1);
}

TEST(CatalogueDesigns, SoundNumbersOfTheFirstAndLastSound) {
    // Sound numbers count from 1 in design order, sixteen per design. Design 0 pad 0 is 1, and
    // design 203 pad 15 is 203*16+16 = 3264, the SoundNumberMax of the audio tests.
    auto soundNumber = [](uint32_t design, int pad) { return design * 16 + static_cast<uint32_t>(pad) + 1; };
    EXPECT_EQ(soundNumber(ProgramKitDesign[0], 0), 1u);
    EXPECT_EQ(soundNumber(ProgramKitDesign[119], 15), 3264u);
    // Going back, (3264-1)/16 = 203 recovers the design of the last program.
    EXPECT_EQ(KitDesignProgram[(3264 - 1) / 16], 119);
}

// ---------------------------------------------------------------------------
// Texts

TEST(CatalogueTexts, FactionsAndDescriptions) {
    const char* const names[FactionCount] = {"Industry Bros",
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
                                             "Ga\xC3\xAF"
                                             "an Extremists",
                                             "Cloned Kids",
                                             "Digital Fairies",
                                             "Cyber-Noir Buddhists"};
    const char* const descriptions[FactionCount] = {
        "Drop-forge percussion", "Rubber, valves & tape", "Hide & timber",       "Shutters & springs",
        "Ballroom circuitry",    "Assembly-line drums",   "Glass & resonators",  "Small precision drums",
        "Pit-lane breaks",       "Hand-built drum rooms", "Subpressure & stone", "Relay & drum circuits",
        "Rolling pulse drums",   "Velvet & chrome",       "Print-room breaks",   "Outdoor drum rigs",
        "Roots, skins & steel",  "Schoolyard drum crews", "Wingbeat breaks",     "Wood, bronze & echo"};
    // Names and descriptions are compared byte for byte, in faction order.
    for (int f = 0; f < FactionCount; ++f) {
        EXPECT_STREQ(FactionNames[f], names[f]) << f;
        EXPECT_STREQ(FactionDescriptions[f], descriptions[f]) << f;
    }
    // The one non-ASCII letter is two bytes of UTF-8.
    EXPECT_EQ(std::strlen(FactionNames[16]), 17u);
    // Every other faction name must be plain ASCII: a byte of 0x80 or more reads as a negative
    // signed char.
    for (int f = 0; f < FactionCount; ++f)
        for (const char* c = FactionNames[f]; *c; ++c)
            if (f != 16) {
                EXPECT_GT(static_cast<signed char>(*c), 0) << f;
            }
}

TEST(CatalogueTexts, ProgramNamesRowByRow) {
    const char* const rows[FactionCount][ProgramsPerFaction] = {
        {"Drop Hammer", "Arc Welder", "Slag Runner", "Magnet Crane", "Boiler Teeth", "Last Shift"},
        {"Soft Circuit", "Glass Marrow", "Pulse Vial", "Drip Dealer", "Skin Printer", "Aftercare"},
        {"Moonhide", "Silver Muzzle", "Night Crossing", "Timber Run", "Bone Lantern", "Pack Circle"},
        {"Roller Shutter", "Ratchet Radio", "Chop Shop", "Spring Tank", "Oil Slick", "Sunday Driver"},
        {"Gilt Cutlass", "Pearl Diver", "Velvet Mutiny", "Sunken Ballroom", "Crown Jewels", "Last Regatta"},
        {"Executive Access", "Proxy Vote", "White Paper", "Liquid Assets", "Closing Bell", "Hostile Takeover"},
        {"Glass Vespers", "Tuning Fork", "Null Gospel", "Prism Vigil", "Dark Matter", "Final Proof"},
        {"Capsule Corps", "Amber Ampoule", "Blister Pack", "Pulse Monitor", "Glass Mortar", "Foil Seal"},
        {"Kickstart Riot", "Redline Relay", "Tunnel Draft", "Piston Bloom", "Pitlane Rain", "Overdrive Mile"},
        {"Common Room", "Felt Mosaic", "Cork Compass", "Walnut Keys", "Copper Resonator", "Open Studio"},
        {"Mare Shift", "Regolith Boots", "Blue Basalt", "Tether Reel", "Hollow Bore", "Airlock Dawn"},
        {"Thought Assembly", "Shortwave Union", "Red Receiver", "Dream Congress", "Ghost Broadcast",
         "Last Transmission"},
        {"Liquid Lantern", "Oil Wheel", "Spiral Strobe", "Mirror Meadow", "Sugar Glass", "Violet Feedback"},
        {"Midnight Tithe", "No Reflection", "Coffin Lift", "Crimson Seal", "Catacomb Waltz", "Dawn Embargo"},
        {"Carbon Etching", "Underpass Fresco", "Wet Collodion", "Blue Hour Press", "Foundry Ballet",
         "Exit Through Ink"},
        {"Solar Caravan", "Acid Orchard", "Patchwork Rig", "Sun Tea Social", "Kite String Acid", "Last Tent Dancing"},
        {"Root Pressure", "Fault Choir", "Canopy Switchyard", "Peat Voltage", "Floodgate Bloom", "Basalt Stampede"},
        {"First Recess", "Double Dutch ROM", "Carbon Copy Club", "Four Square 160", "Lunchbox Cipher",
         "Afterbell Relay"},
        {"Pixel Pollen", "Dewpoint Breaks", "Dragonfly Cache", "Packet Sprite", "Gossamer Transit", "Firefly Buffer"},
        {"Rain Sutra", "Bronze Receiver", "Incense Circuit", "Alms at Midnight", "Concrete Lotus", "Last Ferry Bell"}};
    // Program p is row p/6, column p%6, with six programs per faction.
    for (int p = 0; p < ProgramCount; ++p) EXPECT_STREQ(KitNames[p], rows[p / 6][p % 6]) << p;
}

TEST(CatalogueTexts, CategoryNamesInIndexOrder) {
    const char* const expected[CategoryCount] = {"Kick", "Snare",   "Hats",   "Clap",      "Toms",
                                                 "Rim",  "Cymbals", "Shaker", "Percussion"};
    for (int g = 0; g < CategoryCount; ++g) EXPECT_STREQ(CategoryNames[g], expected[g]) << g;
}

// ---------------------------------------------------------------------------
// Categories and reference figures

TEST(CatalogueCategories, FixedPadsAndTheExceptions) {
    // 255 marks pads 9, 10 and 15, whose category varies by program. Every other pad has the same
    // category in all programs.
    const uint8_t fixed[PadsPerKit] = {CategoryKick,    CategorySnare, CategoryHats, CategoryHats,
                                       CategoryClap,    CategoryToms,  CategoryToms, CategoryRim,
                                       CategoryKick,    255,           255,          CategoryShaker,
                                       CategoryCymbals, CategoryToms,  CategoryToms, 255};
    const std::set<int> pad9Shaker = {28};
    const std::set<int> pad10Cymbals = {23, 84, 85, 86, 88, 89, 95, 100, 104, 108, 109, 110, 112, 114, 117, 119};
    const std::set<int> pad15Shaker = {14, 16, 17, 23, 26, 36, 46, 55, 73, 75, 83, 94};
    const std::set<int> pad15Cymbals = {27, 33, 39, 53, 59};
    for (int p = 0; p < ProgramCount; ++p) {
        for (int pad = 0; pad < PadsPerKit; ++pad) {
            uint8_t want = fixed[pad];
            // Pad 9 is Shaker only in program 28. Pad 10 is Cymbals in sixteen programs. Pad 15 is
            // Shaker in twelve programs and Cymbals in five. Otherwise these pads are Percussion.
            if (pad == 9) want = pad9Shaker.count(p) ? CategoryShaker : CategoryPercussion;
            if (pad == 10) want = pad10Cymbals.count(p) ? CategoryCymbals : CategoryPercussion;
            if (pad == 15)
                want = pad15Shaker.count(p)    ? CategoryShaker
                       : pad15Cymbals.count(p) ? CategoryCymbals
                                               : CategoryPercussion;
            EXPECT_EQ(PadCategory[p][pad], want) << "program " << p << " pad " << pad;
        }
    }
}

TEST(CatalogueCategories, PadReferenceDigitsKeptExactly) {
    const double expected[PadsPerKit] = {
        0.09124347996320308,  0.04060228202483963,  0.0076085503120602695, 0.006535934661814454,
        0.027450959797039688, 0.03585758608502472,  0.021393682210094574,  0.0197033623038336,
        0.05517545626381909,  0.019576544671922987, 0.01737810442155375,   0.003810322526642664,
        0.014569716088367296, 0.037017076133534284, 0.027528185617231863,  0.014771217107078047};
    // The test uses exact equality, so the references must keep every digit; level figures and
    // pairing ratios divide by them.
    for (int pad = 0; pad < PadsPerKit; ++pad) EXPECT_EQ(PadReference[pad], expected[pad]) << pad;
}

// ---------------------------------------------------------------------------
// Sound names

TEST(CatalogueNames, FixedNamesKept) {
    const char* const program0[PadsPerKit] = {"Forging Die Kick", "Toolplate Crack", "Bolt Stack CH", "Bolt Stack OH",
                                              "Press Slap",       "Die Barrel",      "Hammer Pin",    "Tong Edge",
                                              "Padded Ram Kick",  "Choked Anvil",    "Hardy Ring",    "Rivet Shot Tube",
                                              "Bent Anvil China", "Bedplate Boom",   "Piston Sleeve", "Die Rebound"};
    for (int pad = 0; pad < PadsPerKit; ++pad) EXPECT_EQ(name(0, pad), program0[pad]) << pad;
    const char* const program119[4] = {"Ferry Deck Kick", "Ferry Live Rimshot", "Ferry Deck CH", "Ferry Deck OH"};
    for (int pad = 0; pad < 4; ++pad) EXPECT_EQ(name(119, pad), program119[pad]) << pad;
    EXPECT_EQ(name(2, 9), "Clinker Slab");
    // Reading the same name through design 3 shows that design 3 belongs to program 2.
    EXPECT_EQ(name(KitDesignProgram[3], 9), "Clinker Slab");
}

TEST(CatalogueNames, EveryFieldIsAPaddedPrintableName) {
    for (int p = 0; p < ProgramCount; ++p) {
        for (int pad = 0; pad < PadsPerKit; ++pad) {
            const char* field = SoundNames[p][pad];
            const size_t n = strnlen(field, SoundNameBytes);
            SCOPED_TRACE("program " + std::to_string(p) + " pad " + std::to_string(pad));
            // A name must be strictly shorter than its field, so it has at least one terminating
            // zero, and every byte after it must be zero too.
            ASSERT_LT(n, static_cast<size_t>(SoundNameBytes));
            EXPECT_GE(n, 7u);
            EXPECT_LE(n, 18u);
            for (size_t i = n; i < static_cast<size_t>(SoundNameBytes); ++i) EXPECT_EQ(field[i], '\0');
            // Only printable ASCII, 0x20..0x7E, is allowed within the name.
            for (size_t i = 0; i < n; ++i) EXPECT_TRUE(field[i] >= 0x20 && field[i] <= 0x7E) << i;
            const std::string s = name(p, pad);
            EXPECT_NE(s.front(), ' ');
            EXPECT_NE(s.back(), ' ');
            EXPECT_EQ(s.find("  "), std::string::npos) << s;
            // Fits the display's "A01 · " prefix (seven bytes) within 31 bytes.
            EXPECT_LE(7 + s.size(), 31u);
        }
    }
}

TEST(CatalogueNames, AllDistinctIgnoringCase) {
    std::set<std::string> seen;
    for (int p = 0; p < ProgramCount; ++p)
        for (int pad = 0; pad < PadsPerKit; ++pad)
            EXPECT_TRUE(seen.insert(folded(name(p, pad))).second) << name(p, pad);
    // 120 programs of 16 pads give 1920 names, all distinct even when case is ignored.
    EXPECT_EQ(seen.size(), 1920u);
}

TEST(CatalogueNames, HiHatsShareAStemAndOnlyKicksAreKicks) {
    for (int p = 0; p < ProgramCount; ++p) {
        // Pads 2 and 3 are a kit's closed and open hat and must share the name before " CH" and "
        // OH".
        const std::string closed = name(p, 2), open = name(p, 3);
        ASSERT_TRUE(endsWith(closed, " CH")) << closed;
        ASSERT_TRUE(endsWith(open, " OH")) << open;
        EXPECT_EQ(closed.substr(0, closed.size() - 3), open.substr(0, open.size() - 3)) << p;
        for (int pad = 0; pad < PadsPerKit; ++pad) {
            const std::string s = name(p, pad);
            const bool kick = PadCategory[p][pad] == CategoryKick;
            // A name ends in " Kick" exactly when the pad is in the Kick category, and no other
            // sound may contain the word.
            EXPECT_EQ(endsWith(s, " Kick"), kick) << s;
            if (!kick) {
                EXPECT_EQ(s.find("Kick"), std::string::npos) << s;
            }
            if (pad != 2 && pad != 3) {
                EXPECT_FALSE(endsWith(s, " CH") || endsWith(s, " OH")) << s;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Browser lists

TEST(CatalogueBrowser, ListsFollowFromNamesAndCategories) {
    // Rebuilds the browser from scratch. For each faction and category, it gathers the pads of the
    // faction's six programs in that category, skips the open hat (pad 3), packs design<<4|pad,
    // sorts case-blind by name and appends. starts records each group's offset plus a closing end
    // per faction. std::sort is not stable, but the names are distinct, so the order is fully
    // fixed.
    std::vector<uint16_t> refs;
    uint16_t starts[FactionCount][CategoryCount + 1];
    for (int f = 0; f < FactionCount; ++f) {
        for (int g = 0; g < CategoryCount; ++g) {
            starts[f][g] = static_cast<uint16_t>(refs.size());
            std::vector<uint16_t> group;
            for (int p = 6 * f; p < 6 * f + 6; ++p)
                for (int pad = 0; pad < PadsPerKit; ++pad)
                    if (pad != 3 && PadCategory[p][pad] == g)
                        group.push_back(static_cast<uint16_t>(ProgramKitDesign[p] << 4 | static_cast<uint32_t>(pad)));
            std::sort(group.begin(), group.end(),
                      [](uint16_t a, uint16_t b) { return foldedLess(nameOfEntry(a), nameOfEntry(b)); });
            refs.insert(refs.end(), group.begin(), group.end());
        }
        starts[f][CategoryCount] = static_cast<uint16_t>(refs.size());
    }
    ASSERT_EQ(refs.size(), static_cast<size_t>(SoundRefCount));
    // The committed tables must match the rebuild entry for entry, starts included.
    for (int i = 0; i < SoundRefCount; ++i) EXPECT_EQ(SoundRefs[i], refs[i]) << i;
    for (int f = 0; f < FactionCount; ++f)
        for (int g = 0; g <= CategoryCount; ++g) EXPECT_EQ(FactionCategoryStart[f][g], starts[f][g]) << f << "/" << g;
}

TEST(CatalogueBrowser, GroupSizesAndFactionZero) {
    int largest = 0;
    for (int f = 0; f < FactionCount; ++f) {
        const uint16_t* s = FactionCategoryStart[f];
        auto size = [s](int g) { return s[g + 1] - s[g]; };
        SCOPED_TRACE(f);
        // Each faction holds 90 entries: six kits of 15 pads once the open hat is left out.
        EXPECT_EQ(s[0], 90 * f);
        EXPECT_EQ(s[CategoryCount], 90 * (f + 1));
        // The fixed pads give each kit two kicks (pads 0 and 8), four toms (5, 6, 13 and 14), and
        // one each of snare, closed hat, clap and rim. The remaining five pads (9, 10, 11, 12 and
        // 15) make the 30 entries split among cymbals, shaker and percussion.
        EXPECT_EQ(size(CategoryKick), 12);
        EXPECT_EQ(size(CategorySnare), 6);
        EXPECT_EQ(size(CategoryHats), 6);
        EXPECT_EQ(size(CategoryClap), 6);
        EXPECT_EQ(size(CategoryToms), 24);
        EXPECT_EQ(size(CategoryRim), 6);
        EXPECT_GE(size(CategoryCymbals), 6);
        EXPECT_LE(size(CategoryCymbals), 11);
        EXPECT_GE(size(CategoryShaker), 6);
        EXPECT_LE(size(CategoryShaker), 9);
        EXPECT_GE(size(CategoryPercussion), 13);
        EXPECT_LE(size(CategoryPercussion), 18);
        EXPECT_EQ(size(CategoryCymbals) + size(CategoryShaker) + size(CategoryPercussion), 30);
        for (int g = 0; g < CategoryCount; ++g) largest = std::max(largest, size(g));
    }
    // MaxCategoryGroup must equal the largest group found over all factions.
    EXPECT_EQ(largest, MaxCategoryGroup);
    const uint16_t starts0[CategoryCount + 1] = {0, 12, 18, 24, 30, 54, 60, 66, 72, 90};
    for (int g = 0; g <= CategoryCount; ++g) EXPECT_EQ(FactionCategoryStart[0][g], starts0[g]) << g;
    // Faction 0's kicks in case-blind name order: entry 0 is design 0 pad 0, and entry 136 is
    // design 8 pad 8.
    const uint16_t kicks0[12] = {32, 136, 104, 176, 40, 96, 56, 0, 184, 8, 48, 128};
    const char* const kickNames0[12] = {"Arc Driver Kick", "Boiler Drum Kick",   "Chain Block Kick",
                                        "Clockout Kick",   "Copper Ground Kick", "Crane Brake Kick",
                                        "Deadweight Kick", "Forging Die Kick",   "Last Pedal Kick",
                                        "Padded Ram Kick", "Slag Press Kick",    "Steam Chest Kick"};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(SoundRefs[k], kicks0[k]) << k;
        EXPECT_EQ(nameOfEntry(SoundRefs[k]), kickNames0[k]) << k;
    }
}

TEST(CatalogueBrowser, EntriesBelongToTheirGroupAndOpenHatsAreLeftOut) {
    std::set<uint16_t> seen;
    for (int f = 0; f < FactionCount; ++f) {
        for (int g = 0; g < CategoryCount; ++g) {
            // Walks each group through the start table and checks every entry from its own side: a
            // program of this faction, a pad of this category, never pad 3, only pad 2 among hats,
            // no entry twice, and names strictly rising.
            for (int i = FactionCategoryStart[f][g]; i < FactionCategoryStart[f][g + 1]; ++i) {
                const uint16_t e = SoundRefs[i];
                const int p = programOfEntry(e), pad = e & 15;
                ASSERT_GE(p, 0) << i;
                EXPECT_EQ(p / 6, f) << i;
                EXPECT_EQ(PadCategory[p][pad], g) << i;
                EXPECT_NE(pad, 3) << i;
                if (g == CategoryHats) {
                    EXPECT_EQ(pad, 2) << i;
                }
                EXPECT_TRUE(seen.insert(e).second) << i;
                if (i > FactionCategoryStart[f][g]) {
                    EXPECT_TRUE(foldedLess(nameOfEntry(SoundRefs[i - 1]), nameOfEntry(e))) << i;
                }
            }
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(SoundRefCount));  // every sound but the open hats, once
}

TEST(CatalogueBrowser, CaseBlindOrderPutsRelayBeforeRom) {
    // Plain byte order would put "ROM Floor" first ('O' < 'e').
    EXPECT_LT(std::strcmp("ROM Floor", "Relay Floor FM"), 0);
    // Faction 17 has both names among its toms.
    const int f = 17;
    int relay = -1, rom = -1;
    for (int i = FactionCategoryStart[f][CategoryToms]; i < FactionCategoryStart[f][CategoryToms + 1]; ++i) {
        if (nameOfEntry(SoundRefs[i]) == "Relay Floor FM") relay = i;
        if (nameOfEntry(SoundRefs[i]) == "ROM Floor") rom = i;
    }
    ASSERT_GE(relay, 0);
    ASSERT_GE(rom, 0);
    // Case-blind order must put Relay before ROM, against the plain byte order checked above.
    EXPECT_LT(relay, rom);
    // A prefix sorts before the longer name.
    EXPECT_TRUE(foldedLess("Die", "die Rebound"));
    EXPECT_FALSE(foldedLess("die Rebound", "Die"));
}

// ---------------------------------------------------------------------------
// Paired sounds

namespace {

// Rounds to five decimals, with halves going away from zero as std::round does.
double round5(double x) {
    return std::round(x * 100000.0) / 100000.0;
}

// The level compensation of a sound placed on the kit's own pad `slot`, as
// the pad editor computes it for a bank-A slot.
double compensation(int tp, int slot, int sp, int spad) {
    // Three rules apply, then the result is clamped to 0.5..2 and rounded. Hats take the geometric
    // mean of the source-over-target level ratios of the closed and open hat. A sound of the
    // slot's own category scales its level ratio by the pad references of slot and source pad. Any
    // other sound compares its level with the target kit's level at the source pad's index.
    // Example: a raw ratio of 3.1 gives 2.0, and 0.3 gives 0.5.
    const auto& SL = SoundLevel;
    const auto& PR = PadReference;
    const int cat = PadCategory[sp][spad];
    const bool same = cat == PadCategory[tp][slot];
    double r;
    if (cat == CategoryHats)
        r = std::sqrt((SL[sp][2] / SL[tp][2]) * (SL[sp][3] / SL[tp][3])) * 1.0;
    else if (same)
        r = 1.0 * (SL[sp][spad] / SL[tp][slot]) * (PR[slot] / PR[spad]);
    else
        r = SL[sp][spad] / SL[tp][spad];
    return round5(std::min(2.0, std::max(0.5, r)));
}

}  // namespace

TEST(CataloguePairs, FixedEntriesOfProgramZero) {
    struct Fixed {
        int design, pad;
        float ratio;
    };
    // Program 0's first five entries are fixed. Float ratios compare exactly, as stored.
    const Fixed fixedPairs[5] = {
        {3, 9, 1.25207f}, {6, 9, 0.91507f}, {3, 2, 0.85019f}, {3, 3, 0.85019f}, {2, 9, 1.05881f}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(PairedSounds[0][i].kitDesign, fixedPairs[i].design) << i;
        EXPECT_EQ(PairedSounds[0][i].pad, fixedPairs[i].pad) << i;
        EXPECT_EQ(PairedSounds[0][i].levelRatio, fixedPairs[i].ratio) << i;
    }
    EXPECT_STREQ(PairedSounds[0][0].name, "Clinker Slab");
}

TEST(CataloguePairs, EveryEntryIsAFactorySoundOfAnotherProgram) {
    int sameFaction = 0;
    // Each entry must name a real sound of a different program, with a pad in 0..15 and the
    // factory name. No sound may appear twice in one program's list, and hats may appear only in
    // slots 2 and 3. All but 8 of the 1920 entries must come from the same faction.
    for (int p = 0; p < ProgramCount; ++p) {
        std::set<int> offered;
        for (int i = 0; i < PadsPerKit; ++i) {
            const PairedSound& s = PairedSounds[p][i];
            SCOPED_TRACE("program " + std::to_string(p) + " entry " + std::to_string(i));
            const int q = programOfDesign(s.kitDesign);
            ASSERT_GE(q, 0);
            ASSERT_GE(s.pad, 0);
            ASSERT_LE(s.pad, 15);
            EXPECT_NE(q, p);
            EXPECT_EQ(s.name, SoundNames[q][s.pad]);
            if (q / 6 == p / 6) ++sameFaction;
            // design*16+pad is a unique key because pad is below 16.
            EXPECT_TRUE(offered.insert(s.kitDesign * 16 + s.pad).second);  // no sound twice in one bank
            if (i != 2 && i != 3) {
                EXPECT_NE(PadCategory[q][s.pad], CategoryHats);
            }
        }
    }
    EXPECT_EQ(sameFaction, 1912);
}

TEST(CataloguePairs, HiHatSlotsTakeBothHatsOfOneKit) {
    for (int p = 0; p < ProgramCount; ++p) {
        // Slots 2 and 3 must take the closed and open hat of one kit, with one shared ratio.
        const PairedSound& c = PairedSounds[p][2];
        const PairedSound& o = PairedSounds[p][3];
        EXPECT_EQ(c.kitDesign, o.kitDesign) << p;
        EXPECT_EQ(c.pad, 2) << p;
        EXPECT_EQ(o.pad, 3) << p;
        EXPECT_EQ(c.levelRatio, o.levelRatio) << p;
    }
}

TEST(CataloguePairs, RatiosHaveFiveDecimalsAndCompensateLevel) {
    // Each ratio must lie in 0.5..2 and survive rounding to five decimals unchanged. It must also
    // equal what compensation gives for target program p, slot i, and the source's program and
    // pad.
    for (int p = 0; p < ProgramCount; ++p) {
        for (int i = 0; i < PadsPerKit; ++i) {
            const PairedSound& s = PairedSounds[p][i];
            const float r = s.levelRatio;
            SCOPED_TRACE("program " + std::to_string(p) + " entry " + std::to_string(i));
            EXPECT_GE(r, 0.5f);
            EXPECT_LE(r, 2.0f);
            EXPECT_EQ(static_cast<float>(round5(static_cast<double>(r))), r);
            EXPECT_EQ(static_cast<float>(compensation(p, i, KitDesignProgram[s.kitDesign], s.pad)), r);
        }
    }
}

TEST(CataloguePairs, FirstAndNinthSlotsVaryInCategory) {
    std::set<int> categories;
    int kicks = 0;
    // Slots 0 and 8 are kick pads in every kit. Their paired sounds must still span at least three
    // categories, include some kicks, and not all be kicks.
    for (int p = 0; p < ProgramCount; ++p) {
        for (int i : {0, 8}) {
            const int c = PadCategory[KitDesignProgram[PairedSounds[p][i].kitDesign]][PairedSounds[p][i].pad];
            categories.insert(c);
            if (c == CategoryKick) ++kicks;
        }
    }
    EXPECT_GE(categories.size(), 3u);
    EXPECT_GT(kicks, 0);
    EXPECT_LT(kicks, 2 * ProgramCount);
}

// ---------------------------------------------------------------------------
// Level figures

TEST(CatalogueLevels, RangeSixDecimalsAndFixedFigures) {
    // Figures must lie in 0.289245..2.5 with at most six decimals. Program 0's first four figures
    // are fixed.
    for (int p = 0; p < ProgramCount; ++p) {
        for (int pad = 0; pad < PadsPerKit; ++pad) {
            const double v = SoundLevel[p][pad];
            EXPECT_GE(v, 0.289245) << p << "/" << pad;
            EXPECT_LE(v, 2.5) << p << "/" << pad;
            EXPECT_EQ(std::round(v * 1e6) / 1e6, v) << p << "/" << pad;
        }
    }
    const double fixedFigures[4] = {0.713247, 0.562494, 0.695644, 1.048866};
    for (int pad = 0; pad < 4; ++pad) EXPECT_EQ(SoundLevel[0][pad], fixedFigures[pad]) << pad;
}

namespace {

// The committed loudness measurement, [program][pad]; empty when unreadable.
std::vector<std::vector<double>> measuredLoudness() {
    // Each line gives program, pad, design and value. Any index out of range, a design that is not
    // the program's, or a count other than 1920 lines empties the table, and the callers'
    // assertions then fail. Pads never given keep -1, and strtod reads an unparsable value as 0.
    std::vector<std::vector<double>> table(ProgramCount, std::vector<double>(PadsPerKit, -1.0));
    std::ifstream in(std::string(KT_SOURCE_DIR) + "/tools/content/sound_loudness.txt");
    if (!in) return {};
    int p = 0, pad = 0, design = 0, lines = 0;
    std::string value;
    while (in >> p >> pad >> design >> value) {
        if (p < 0 || p >= ProgramCount || pad < 0 || pad >= PadsPerKit) return {};
        if (design != static_cast<int>(ProgramKitDesign[p])) return {};
        table[static_cast<std::size_t>(p)][static_cast<std::size_t>(pad)] = std::strtod(value.c_str(), nullptr);
        ++lines;
    }
    if (lines != ProgramCount * PadsPerKit) return {};
    return table;
}

// Sounds quieter than this are treated as silent and are not checked.
constexpr double LoudnessFloor = 1e-4;

}  // namespace

// A figure is the pad's reference over the measured loudness, clamped and
// rounded to six decimals; only the fixed figures of program 0, those its fixed pairings
// pin down and silent sounds are exempt. Drawn figures would miss nearly
// every one of these.
TEST(CatalogueLevels, FiguresFollowTheMeasuredLoudness) {
    const auto loudness = measuredLoudness();
    ASSERT_FALSE(loudness.empty()) << "tools/content/sound_loudness.txt unreadable or incomplete";
    // Program 0's pads 0..3 hold fixed figures. Entries 0, 1 and 4 of its fixed pairs pin the
    // figures of their source sounds, and the hat pair pins the open hat of entry 2's kit.
    std::set<std::pair<int, int>> exempt = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
    for (int entry : {0, 1, 4})
        exempt.insert({KitDesignProgram[PairedSounds[0][entry].kitDesign], PairedSounds[0][entry].pad});
    exempt.insert({KitDesignProgram[PairedSounds[0][2].kitDesign], 3});
    int measured = 0;
    for (int p = 0; p < ProgramCount; ++p) {
        for (int pad = 0; pad < PadsPerKit; ++pad) {
            const double l = loudness[static_cast<std::size_t>(p)][static_cast<std::size_t>(pad)];
            // !(l >= LoudnessFloor) also skips the -1 of unmeasured pads and any NaN.
            if (exempt.count({p, pad}) != 0 || !(l >= LoudnessFloor)) continue;
            // Example: pad 0's reference, about 0.09124348, over a loudness of 0.1 gives
            // 0.9124348, which rounds half up to 0.912435.
            const double r = std::min(2.5, std::max(0.289245, PadReference[pad] / l));
            EXPECT_EQ(SoundLevel[p][pad], std::floor(r * 1e6 + 0.5) / 1e6) << p << "/" << pad;
            ++measured;
        }
    }
    // At least 480 sounds, four per program on average, must reach the check.
    EXPECT_GE(measured, ProgramCount * 4);
}

namespace {

// The audio fixture with the real plug-in at 48 kHz, used here only to play single sounds.
class CatalogueLoudnessTest : public audiotest::AudioTest {};

}  // namespace

// The measurement plays each sound as the plug-in does with its default
// parameters: a note on the pad at velocity 100 on a fresh engine gives the
// committed loudness over the first half second.
TEST_F(CatalogueLoudnessTest, MeasurementMatchesThePlugInsOwnPlaying) {
    const auto loudness = measuredLoudness();
    ASSERT_FALSE(loudness.empty());
    struct Case {
        int program, pad;
    };
    const Case cases[] = {{0, 0}, {0, 3}, {37, 9}, {71, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE("program " + std::to_string(c.program) + " pad " + std::to_string(c.pad));
        // Selecting the program renders one block. playNote then resets the engine, so each sound
        // starts from the same state.
        selectProgram(c.program);
        // Pad k plays on key 36+k. 24000 frames is half a second.
        const audiotest::Stereo out = playNote(36 + c.pad, 24000, 100);
        ASSERT_EQ(out.left.size(), 24000u);
        // Both channels together give 48000 samples, so the square root of the summed energy over
        // 48000 is the RMS over all samples.
        const double rms = std::sqrt((audiotest::energy(out.left) + audiotest::energy(out.right)) / 48000.0);
        const double expected = loudness[static_cast<std::size_t>(c.program)][static_cast<std::size_t>(c.pad)];
        // The tolerance is relative: one part in a million of the committed figure.
        EXPECT_NEAR(rms, expected, expected * 1e-6);
    }
}
