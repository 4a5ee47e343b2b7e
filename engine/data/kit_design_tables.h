// Per-design tables of the 204 built-in kit designs, indexed by design
// 0..203. Designs 0..167 belong to factions 0..13 (12 each), 168..203 to
// factions 14..19 (6 each). The values come from tools/gen_engine_tables.py.
#pragma once

#include <cstdint>

constexpr int KitDesignCount = 204;
// Designs from here on are the special kits of factions 14..19.
constexpr int FirstSpecialDesign = 168;

// Kick, snare and mid/tom base frequencies (r0..r2, Hz), kick, snare and hat
// decay times (r3..r5, s), shaping amounts r6..r15 (0..1) and the variant.
struct KitDesignParamsRow {
    float r[16];  // indexed by KitDesignParam
    int32_t variant;  // 0..3
};

// The slots of KitDesignParamsRow::r. The shaping amounts are named for what
// they drive in most of the models that read them.
enum KitDesignParam : int {
    DesignKickHz = 0,
    DesignSnareHz = 1,      // snares and claps
    DesignMidHz = 2,        // rims and percussion
    DesignKickDecay = 3,    // the layered toms scale it too
    DesignSnareDecay = 4,   // also rims and percussion
    DesignHatDecay = 5,
    DesignNoise = 6,        // level of the noise band and bursts
    DesignMetal = 7,        // inharmonic spread; the metal macro adds to it
    DesignDrive = 8,        // saturation; the drive macro adds to it
    DesignSpace = 9,        // reverb size and the sends and gates that go with it
    DesignTone = 10,        // brightness of filters and the reverb's damping
    DesignSweep = 11,       // depth and time of the pitch sweeps
    DesignSustain = 12,     // lengthens decays and string feedback
    DesignDrift = 13,       // depth of the drift macro's random detune
    DesignSnap = 14,        // attack sharpness; the snap macro adds to it
    DesignMotion = 15,      // rate and depth of modulators, re-strike spacing
};

// What the layered voices are tuned to.
struct KitDesignTuningsRow {
    float lowHz;     // base of the low voices
    float factor;
    int32_t mode;    // 0..3
    float tomHz[4];  // toms of pads 13, 5, 14 and 6, rising
};

extern const uint8_t KitDesignFaction[KitDesignCount];
// Last gain of the kit bus; 0 (in the designs that are no program) counts as 1.
extern const float KitDesignOutputTrim[KitDesignCount];
extern const KitDesignParamsRow KitDesignParams[KitDesignCount];
extern const KitDesignTuningsRow KitDesignTunings[KitDesignCount];
// The design's own tempo in BPM, used while the host gives none.
extern const uint8_t KitDesignTempo[KitDesignCount];
// Gain of each pad; a row starting with 0 counts as 1 for every pad.
extern const float KitDesignPadGain[KitDesignCount][16];
