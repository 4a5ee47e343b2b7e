/*
 * Checks the design and faction tables against fixed reference values and structural rules. Design
 * zero's rows, the macro defaults and a few faction and pad entries are pinned exactly. Every
 * design is then checked for its faction grouping, parameter ranges, tempo range, and drum tunings
 * that are equal-tempered notes with rising toms. Designs that isProgramDesign marks must carry
 * trims and pad gains on a quarter-decibel grid, and all other designs must hold zeros there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/faction_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/data/macro_defaults.h"
#include "engine/data/pad_tables.h"
#include "program_designs.h"

namespace {

// True when a gain is 10^(q/80) for a whole q (a quarter decibel), rounded
// to five decimals as the tables hold it.
bool onQuarterDecibelGrid(float gain) {
    // For example, 0.81752: 80 * log10 gives -7.0, so q = -7. Then 10^(-7/80) ≈ 0.817523, which
    // rounds to 0.81752, a match.
    double steps = 80.0 * std::log10(static_cast<double>(gain));
    double whole = std::round(steps);
    double exact = std::round(std::pow(10.0, whole / 80.0) * 100000.0) / 100000.0;
    return std::fabs(exact - gain) < 1e-6;
}

// True when a frequency is an equal-tempered note (A4 = 440 Hz) to three
// decimals; returns the note through the pointer.
bool isNote(float hz, int* note) {
    // For example, 36.708 Hz works out to 69 + 12 * log2(36.708 / 440) ≈ 26.0, so the note is 26,
    // and 440 * 2^(-43/12) ≈ 36.7081 matches. The note is written even when the check fails.
    double exact = 69.0 + 12.0 * std::log2(hz / 440.0);
    *note = static_cast<int>(std::lround(exact));
    double tuned = 440.0 * std::pow(2.0, (*note - 69) / 12.0);
    // The 0.0006 tolerance covers rounding to three decimals.
    return std::fabs(tuned - hz) < 0.0006;
}

TEST(KitDesignTables, FixedReferenceRowsOfDesignZero) {
    EXPECT_EQ(KitDesignOutputTrim[0], 0.81752f);
    const float params[16] = {49,    191,   101,   0.425f, 0.251f, 0.078f, 0.66f, 0.78f,
                              0.78f, 0.46f, 0.63f, 0.77f,  0.9f,   0.22f,  0.88f, 0.58f};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(KitDesignParams[0].r[i], params[i]) << i;
    }
    EXPECT_EQ(KitDesignParams[0].variant, 0);
    EXPECT_EQ(KitDesignTunings[0].lowHz, 36.708f);
    EXPECT_EQ(KitDesignTunings[0].factor, 0.71f);
    EXPECT_EQ(KitDesignTunings[0].mode, 1);
    const float toms[4] = {77.782f, 103.826f, 123.471f, 164.814f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(KitDesignTunings[0].tomHz[i], toms[i]);
    }
    const int tempi[12] = {184, 190, 186, 170, 181, 192, 176, 174, 188, 182, 180, 172};
    for (int d = 0; d < 12; ++d) {
        EXPECT_EQ(KitDesignTempo[d], tempi[d]) << d;
    }
    const float gains[16] = {0.91728f, 0.56234f, 0.39811f, 0.29854f, 0.77179f, 0.33497f, 0.48697f, 0.47315f,
                             0.81752f, 0.57876f, 0.47315f, 0.56234f, 0.24406f, 0.37584f, 0.43401f, 0.56234f};
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(KitDesignPadGain[0][p], gains[p]) << p;
    }
    const float macros[8] = {0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.35f, 0.75f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(MacroDefaults[i], macros[i]);
    }
}

TEST(KitDesignTables, FactionOfEveryDesign) {
    for (int d = 0; d < KitDesignCount; ++d) {
        // Designs 0 to 167 form 14 factions of 12 designs each; the rest form factions of 6
        // starting at faction 14.
        int expected = d < 168 ? d / 12 : 14 + (d - 168) / 6;
        EXPECT_EQ(KitDesignFaction[d], expected) << d;
    }
}

TEST(KitDesignTables, TrimAndPadGainsOfProgramsOnAQuarterDecibelGrid) {
    for (int d = 0; d < KitDesignCount; ++d) {
        if (!enginetest::isProgramDesign(d)) {
            // Non-program designs must hold exact zeros, which kitInit reads as unity.
            EXPECT_EQ(KitDesignOutputTrim[d], 0.0f) << d;
            for (int p = 0; p < 16; ++p) {
                EXPECT_EQ(KitDesignPadGain[d][p], 0.0f) << d;
            }
            continue;
        }
        const float trim = KitDesignOutputTrim[d];
        // These bounds are 10^(-11/80) and 10^(-1/80), so trims span q = -11 to -1.
        EXPECT_GE(trim, 0.7286f) << d;
        EXPECT_LE(trim, 0.9716f) << d;
        EXPECT_TRUE(onQuarterDecibelGrid(trim)) << d << " " << trim;
        for (int p = 0; p < 16; ++p) {
            const float gain = KitDesignPadGain[d][p];
            EXPECT_GE(gain, 0.141f) << d << " " << p;
            EXPECT_LE(gain, 1.372f) << d << " " << p;
            EXPECT_TRUE(onQuarterDecibelGrid(gain)) << d << " " << p << " " << gain;
        }
    }
}

TEST(KitDesignTables, ParamsWithinTheirRanges) {
    struct Range {
        float lo;
        float hi;
    };
    const Range ranges[16] = {{38, 73},        {131, 279},       {73, 161},     {0.148f, 0.985f},
                              {0.079f, 0.73f}, {0.029f, 0.185f}, {0.05f, 1.0f}, {0.05f, 1.0f},
                              {0.05f, 1.0f},   {0.05f, 1.0f},    {0.05f, 1.0f}, {0.05f, 1.0f},
                              {0.05f, 1.0f},   {0.05f, 1.0f},    {0.05f, 1.0f}, {0.05f, 1.0f}};
    for (int d = 0; d < KitDesignCount; ++d) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_GE(KitDesignParams[d].r[i], ranges[i].lo) << d << " r" << i;
            EXPECT_LE(KitDesignParams[d].r[i], ranges[i].hi) << d << " r" << i;
        }
        EXPECT_GE(KitDesignParams[d].variant, 0);
        EXPECT_LE(KitDesignParams[d].variant, 3);
    }
}

TEST(KitDesignTables, TuningsAreNotesWithRisingToms) {
    for (int d = 0; d < KitDesignCount; ++d) {
        const KitDesignTuningsRow& row = KitDesignTunings[d];
        int note = 0;
        EXPECT_GE(row.lowHz, 29.1f) << d;
        EXPECT_LE(row.lowHz, 61.7f) << d;
        EXPECT_TRUE(isNote(row.lowHz, &note)) << d << " " << row.lowHz;
        EXPECT_GE(row.factor, 0.18f) << d;
        EXPECT_LE(row.factor, 1.88f) << d;
        EXPECT_GE(row.mode, 0);
        EXPECT_LE(row.mode, 3);
        int previous = 0;
        for (int t = 0; t < 4; ++t) {
            EXPECT_GE(row.tomHz[t], 49.0f) << d;
            EXPECT_LE(row.tomHz[t], 311.1f) << d;
            EXPECT_TRUE(isNote(row.tomHz[t], &note)) << d << " " << row.tomHz[t];
            // Each tom must be a strictly higher note than the one before it.
            EXPECT_GT(note, previous) << d << " tom " << t;
            previous = note;
        }
    }
}

TEST(KitDesignTables, TempiFilledForEveryDesign) {
    for (int d = 0; d < KitDesignCount; ++d) {
        EXPECT_GE(KitDesignTempo[d], 68) << d;
        EXPECT_LE(KitDesignTempo[d], 192) << d;
    }
}

TEST(FactionTables, SpotValuesAndEchoOffFactions) {
    for (int f = 0; f < FactionCount; ++f) {
        // Exactly factions 0, 2, 7 and 17 have an echo amount of zero.
        bool off = f == 0 || f == 2 || f == 7 || f == 17;
        EXPECT_EQ(FactionEcho[f].amount == 0.0f, off) << f;
    }
    EXPECT_EQ(FactionEcho[1].amount, 1.68f);
    EXPECT_EQ(FactionEcho[6].beatsL, 0.75f);
    EXPECT_EQ(FactionEcho[6].beatsR, 0.5f);
    EXPECT_EQ(FactionReverbTimes[19][3], 0.0827f);
    EXPECT_EQ(FactionReverbReturnTrim[10], 1.44f);
    EXPECT_EQ(FactionReverbDamping[6], 1.05f);
    EXPECT_EQ(FactionStereoWidth[6], 1.54f);
    EXPECT_EQ(PadVoiceKind[8], LowKickKind);
    EXPECT_EQ(PadPan[13], -0.36f);
    EXPECT_EQ(PadFxSend[8], 0.021f);
    EXPECT_EQ(PadStrokeSlot[12], 7);
    EXPECT_EQ(PadStrokeSlot[13], -1);
}

}  // namespace
