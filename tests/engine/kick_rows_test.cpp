// The sampled kick's recipes: the fixed reference rows, every record within
// its ranges, bodies the kick can pitch without hitting its clamps, and the
// design-to-row map.
#include "engine/data/kick_models.h"
#include "engine/data/kick_rows.h"
#include "engine/data/kick_samples.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Designs are numbered 0..203.
constexpr int kDesignCount = 204;

// The order of fields is the order of the limits table and of the expected vectors below.
std::vector<int> fields(const PcmKickRecord& r) {
    return {r.sampleA,   r.sampleB,      r.sampleC, r.kickModel, r.pitchHz, r.clickPercent, r.clickMs,
            r.tightness, r.drivePercent, r.sampleD, r.splitHz,   r.lowMix,  r.decayMs};
}

// The body recording a velocity-layered kick plays for a hit of velocity v.
int velocityBody(int a, float v) {
    // Velocity picks a body from a soft-to-hard set, and the thresholds are strict. For a in
    // 10..27 the sets are groups of three, and a - (a - 10) % 3 is the group's first member. For a
    // = 14 that is 13: v = 0.3 gives 13, 0.6 gives 14 and 0.9 gives 15. A v of exactly 0.52
    // already takes the harder body.
    if (a == 43) return v < 0.52f ? 41 : 43;
    if (a == 44 || a == 45) return v < 0.63f ? 44 : 45;
    if (a >= 46 && a <= 48) return v < 0.52f ? 46 : v < 0.79f ? 47 : 48;
    if (a == 50) return v < 0.54f ? 49 : 50;
    if (a >= 10 && a <= 27) return a - (a - 10) % 3 + (v < 0.52f ? 0 : v < 0.79f ? 1 : 2);
    return a;
}

bool velocityLayered(int design, int pad) {
    // Designs from KickVelocityFirstDesign on are layered, except pad 0 of design 198.
    return design >= KickVelocityFirstDesign && !(design == 198 && pad == 0);
}

const KickVelocityLayer& layerOf(int design, int pad) {
    // Pad 8 reads the row's second layer. Any other pad reads the first.
    return KickVelocityLayers[design - KickVelocityFirstDesign][pad == 8 ? 1 : 0];
}

// Every (design, pad, record) that the kick plays.
struct KickPad {
    int design;
    int pad;
    const PcmKickRecord* record;
};

// A KitDesignKickRow of 0 means the design has no program. Otherwise the value minus one indexes
// PcmKickRows, whose two records serve pad 0 and pad 8.
std::vector<KickPad> kickPads() {
    std::vector<KickPad> pads;
    for (int design = 0; design < kDesignCount; ++design) {
        if (KitDesignKickRow[design] == 0) continue;
        const PcmKickRecord* row = PcmKickRows[KitDesignKickRow[design] - 1];
        pads.push_back({design, 0, &row[0]});
        pads.push_back({design, 8, &row[1]});
    }
    return pads;
}

TEST(KickRecipes, DesignedRowsAreKeptExactly) {
    EXPECT_EQ(fields(PcmKickRows[0][0]), (std::vector<int>{35, 18, 16, 7, 51, 58, 21, 72, 91, 35, 94, 0, 235}));
    EXPECT_EQ(fields(PcmKickRows[0][1]), (std::vector<int>{11, 27, 25, 5, 58, 43, 34, 56, 30, 7, 145, 70, 105}));
    const int layers[3][6] = {{2, 37, 16, 6, 0, 0}, {0, 0, 0, 1, 57, 22}, {1, 90, 31, 2, 38, 18}};
    for (int i = 0; i < 3; ++i) {
        const KickVelocityLayer* row = KickVelocityLayers[i];
        const int got[6] = {row[0].layerMode, row[0].releaseMs, row[0].releaseDecayMs,
                            row[1].layerMode, row[1].releaseMs, row[1].releaseDecayMs};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], layers[i][k]) << "design " << 168 + i << " byte " << k;
    }
    // There are 120 program rows of 28 bytes for the two records. Layers are 36 rows of 6 bytes,
    // which the messages label as designs 168 + i.
    EXPECT_EQ(sizeof(PcmKickRows), 120u * 28u);
    EXPECT_EQ(sizeof(KickVelocityLayers), 36u * 6u);
}

TEST(KickRecipes, EveryRecordStaysWithinItsRanges) {
    const struct {
        const char* name;
        int lo, hi;
    } limits[] = {{"sampleA", 0, 52},       {"sampleB", 0, 53},        {"sampleC", 6, 49},   {"kickModel", 0, 8},
                  {"pitchHz", 41, 74},      {"clickPercent", 24, 166}, {"clickMs", 5, 37},   {"tightness", 35, 80},
                  {"drivePercent", 14, 99}, {"sampleD", 0, 50},        {"splitHz", 94, 193}, {"lowMix", -84, 89},
                  {"decayMs", 95, 465}};
    // limits[f] names and bounds field f of fields().
    for (int row = 0; row < PcmKickRowCount; ++row)
        for (int pad = 0; pad < 2; ++pad) {
            const std::vector<int> v = fields(PcmKickRows[row][pad]);
            for (size_t f = 0; f < v.size(); ++f) {
                EXPECT_GE(v[f], limits[f].lo) << "row " << row << " pad " << pad * 8 << " " << limits[f].name;
                EXPECT_LE(v[f], limits[f].hi) << "row " << row << " pad " << pad * 8 << " " << limits[f].name;
            }
        }
}

TEST(KickRecipes, BodyAndLowPitchRatiosStayInsideTheClamps) {
    // The velocities bracket each threshold in velocityBody (0.52, 0.63 and 0.79), so every body a
    // hit can choose is checked.
    const float velocities[] = {0.0f, 0.3f, 0.51f, 0.52f, 0.53f, 0.6f, 0.63f, 0.7f, 0.79f, 0.9f, 1.0f};
    for (const KickPad& k : kickPads()) {
        const PcmKickRecord& r = *k.record;
        std::vector<int> bodies = {r.sampleA};
        // A layer mode under 3 means velocity chooses the body. Otherwise only sampleA plays.
        if (velocityLayered(k.design, k.pad) && layerOf(k.design, k.pad).layerMode < 3) {
            bodies.clear();
            for (float v : velocities) bodies.push_back(velocityBody(r.sampleA, v));
        }
        for (int body : bodies) {
            // The hit pitch over the body's root must stay within 0.74..1.32. For example, 51 Hz
            // against a 54 Hz root gives 0.944.
            const float ratio = float(r.pitchHz) / PcmDirectory[body].rootHz;
            EXPECT_GE(ratio, 0.74f) << "design " << k.design << " pad " << k.pad << " body " << body;
            EXPECT_LE(ratio, 1.32f) << "design " << k.design << " pad " << k.pad << " body " << body;
        }
        // A nonzero lowMix brings in sampleD, which is held to the slightly narrower 0.72..1.28.
        if (r.lowMix != 0) {
            const float ratio = float(r.pitchHz) / PcmDirectory[r.sampleD].rootHz;
            EXPECT_GE(ratio, 0.72f) << "design " << k.design << " pad " << k.pad;
            EXPECT_LE(ratio, 1.28f) << "design " << k.design << " pad " << k.pad;
        }
    }
}

TEST(KickRecipes, VelocityPickedBodiesComeFromSoftToHardSets) {
    int layered = 0;
    for (const KickPad& k : kickPads()) {
        if (!velocityLayered(k.design, k.pad) || layerOf(k.design, k.pad).layerMode >= 3) continue;
        ++layered;
        const int a = k.record->sampleA;
        // A soft hit (0.2) and a hard hit (0.95) must land on different recordings of the same
        // root pitch. At least 21 pads must be layered this way.
        const int soft = velocityBody(a, 0.2f), hard = velocityBody(a, 0.95f);
        EXPECT_NE(soft, hard) << "design " << k.design << " pad " << k.pad << " body " << a;
        EXPECT_EQ(PcmDirectory[soft].rootHz, PcmDirectory[hard].rootHz) << "design " << k.design;
    }
    EXPECT_GT(layered, 20);
}

TEST(KickRecipes, VelocityLayersAreValidAndReleasesPaired) {
    for (int i = 0; i < KickVelocityLayerCount; ++i)
        for (int pad = 0; pad < 2; ++pad) {
            const KickVelocityLayer& l = KickVelocityLayers[i][pad];
            EXPECT_LE(l.layerMode, 6) << "design " << 168 + i;
            // A release time and a release decay are either both zero or both set.
            EXPECT_EQ(l.releaseMs == 0, l.releaseDecayMs == 0) << "design " << 168 + i << " pad " << pad * 8;
        }
}

TEST(KickRecipes, KitDesignKickRowIsProgramPlusOne) {
    const struct {
        int design, row;
    } known[] = {{0, 1},   {1, 0},    {2, 2},    {3, 3},     {4, 0},    {11, 6},
                 {166, 0}, {167, 84}, {168, 85}, {198, 115}, {203, 120}};
    for (const auto& k : known) EXPECT_EQ(KitDesignKickRow[k.design], k.row) << "design " << k.design;
    // Program designs ascend, so the rows count up 1..120 in design order,
    // six programs to each faction.
    int expected = 1;
    int perFaction[20] = {};
    for (int design = 0; design < kDesignCount; ++design) {
        if (KitDesignKickRow[design] == 0) continue;
        EXPECT_EQ(KitDesignKickRow[design], expected) << "design " << design;
        ++expected;
        // Designs below 168 form factions of 12 (0..13), and later ones factions of 6 (14..19).
        // Design 167 maps to 13, 168 to 14 and 203 to 19. After 120 rows, expected reaches 121.
        ++perFaction[design < 168 ? design / 12 : 14 + (design - 168) / 6];
    }
    EXPECT_EQ(expected, 121);
    for (int f = 0; f < 20; ++f) EXPECT_EQ(perFaction[f], 6) << "faction " << f;
}

TEST(KickRecipes, HardFactionKicksAreHarderThanSmoothOnes) {
    // Programs 0..5 are the hard, clanky forge kits; 78..83 the smooth velvet ones.
    auto average = [](int firstProgram, int (*field)(const PcmKickRecord&)) {
        double sum = 0.0;
        for (int p = firstProgram; p < firstProgram + 6; ++p)
            sum += field(PcmKickRows[p][0]) + field(PcmKickRows[p][1]);
        return sum / 12.0;
    };
    auto drive = [](const PcmKickRecord& r) { return int(r.drivePercent); };
    auto click = [](const PcmKickRecord& r) { return int(r.clickPercent); };
    auto tight = [](const PcmKickRecord& r) { return int(r.tightness); };
    EXPECT_GT(average(0, drive), average(78, drive) + 20.0);
    EXPECT_GT(average(0, click), average(78, click) + 30.0);
    EXPECT_GT(average(0, tight), average(78, tight) + 10.0);
}

TEST(KickRecipes, KickModelsAsDesigned) {
    const PcmKickModel& released = PcmKickModels[4];
    EXPECT_EQ(released.clickLowHz, 220.0f);
    EXPECT_EQ(released.clickHighHz, 6200.0f);
    EXPECT_EQ(released.holdMs, 32.0f);
    EXPECT_EQ(released.driveDepth, 0.56f);
    EXPECT_EQ(released.driveFloor, 0.16f);
    EXPECT_EQ(released.driveBias, 0.025f);
    EXPECT_EQ(PcmKickModels[7].driveDepth, 1.94f);
    EXPECT_EQ(PcmKickModels[8].driveFloor, 0.055f);
    EXPECT_EQ(PcmKickSubLevel[0], 0.55f);
    EXPECT_EQ(PcmKickSubLevel[5], 0.86f);
    EXPECT_EQ(PcmKickSubLevel[8], 0.66f);
    for (int m = 0; m < PcmKickModelCount; ++m) {
        // Only model 4 switches to a release; every click band lies in 170..6200 Hz.
        EXPECT_EQ(PcmKickModels[m].hasRelease != 0.0f, m == 4) << m;
        EXPECT_GE(PcmKickModels[m].clickLowHz, 170.0f) << m;
        EXPECT_LE(PcmKickModels[m].clickHighHz, 6200.0f) << m;
        EXPECT_LT(PcmKickModels[m].clickLowHz, PcmKickModels[m].clickHighHz) << m;
        EXPECT_GT(PcmKickSubLevel[m], 0.0f) << m;
    }
}

}  // namespace
