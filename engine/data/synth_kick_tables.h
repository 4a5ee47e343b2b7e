// Tables of the synthesized kick: the per-design recipes of pad 0 and the
// two model tables a recipe selects.
#pragma once

#include <cstdint>

// Recipe of one kit design's synthesized kick, as stored (10 bytes).
struct SynthKickRow {
    uint16_t decayMs;         // body decay; 0 = no recipe (designs 168..203)
    uint8_t baseHz;           // fundamental before tuning
    uint8_t modelA;           // SynthKickModelA row; also selects the mix
    uint8_t modelB;           // SynthKickModelB row
    uint8_t sweepPercent;     // depth of the pitch sweep
    uint8_t clickPercent;     // click bias
    uint8_t colourPercent;    // drive and upper-harmonic colour
    uint8_t bodyPercent;      // body length and lower-harmonic weight
    uint8_t envelopeVariant;  // body envelope variant 0..5
};
static_assert(sizeof(SynthKickRow) == 10, "SynthKickRow is stored as 10 bytes");

struct SynthKickModelARow {
    float driveBase;
    float h2Level;
    float h3Level;
    float h5Level;
    float sweep1Ms;
    float sweep2Ms;
    float holdMs;
    float toneMs;
};

struct SynthKickModelBRow {
    float clickMs;
    float clickHighHz;
    float clickLowHz;
    float noiseLevel;
    float clickLevel;
};

constexpr int SynthKickModelCount = 8;
constexpr int SynthKickEnvelopeVariantLast = 5;

// Indexed by kit design 0..203.
extern const SynthKickRow SynthKickRows[204];
extern const SynthKickModelARow SynthKickModelA[SynthKickModelCount];
extern const SynthKickModelBRow SynthKickModelB[SynthKickModelCount];
