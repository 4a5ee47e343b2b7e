// The layered voice and its cores on the designs that no program selects:
// which model takes each pad, the first sample, mono voices, idle kits, the
// tables' ranges, a bounded sweep over rates, velocities and macros, and
// the bits every architecture must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/data/faction_voice_tables.h"
#include "engine/data/hat_tables.h"
#include "engine/data/kick_rows.h"
#include "engine/data/layered_tables.h"
#include "engine/data/low_mode_tables.h"
#include "engine/models/layered_voice.h"
#include "engine/models/low_modes.h"
#include "engine_harness.h"
#include "framework/float_mode.h"
#include "layered_test_support.h"

namespace {

using enginetest::MacroExtremes;
using enginetest::MacroSet;
using layeredtest::Model;
using layeredtest::modelOf;
using layeredtest::nameOf;

// One expected outcome for a struck pad: the model name that nameOf(modelOf) must report, and the
// voiceKind and factionVoiceId the note-on must leave on the voice.
struct PadCase {
    uint32_t pad;
    Model model;
    int32_t voiceKind;
    int32_t factionVoiceId;
};

// A design and the pads checked on it. dispatchCases appends CommonPads to every list, so a design
// listed with {} is checked on the common pads alone.
struct DesignCase {
    int design;
    std::vector<PadCase> pads;
};

// A few designs of several factions, through the engine's note-on: the
// hi-hats, pad 8's low modes, the OscillatorBank pads, and the faction
// voices and layers of factions 3, 4, 5 and 10.
const std::vector<PadCase> CommonPads = {
    {2, Model::HiHat, HatKind, 0},           {3, Model::HiHat, HatKind, 0},    {8, Model::LowModes, LowKickKind, 0},
    {5, Model::Layered, TomKind, 0},         {6, Model::Layered, TomKind, 0},  {7, Model::Layered, RimKind, 0},
    {10, Model::Layered, PercussionKind, 0}, {11, Model::Layered, HatKind, 0}, {12, Model::Layered, HatKind, 0},
    {13, Model::Layered, TomKind, 0},        {14, Model::Layered, TomKind, 0},
};

// The designs with their own pads add pads 1, 4, 9 and 15. Pads 1 and 4 carry id 0 or an id in
// 11..14 and are still expected as Layered, while pads 9 and 15 carry ids 1..10 and are expected
// as FactionVoice, which is the split modelOf makes at FirstLayerFactionVoiceId.
std::vector<DesignCase> dispatchCases() {
    std::vector<DesignCase> cases = {
        {1, {}},    // faction 0
        {14, {}},   // faction 1
        {145, {}},  // faction 12
        {157, {}},  // faction 13
        {37,
         {{1, Model::Layered, SnareKind, 14},
          {4, Model::Layered, ClapKind, 11},
          {9, Model::FactionVoice, PercussionKind, 5},
          {15, Model::FactionVoice, TonalKind, 6}}},
        {51,
         {{1, Model::Layered, SnareKind, 0},
          {4, Model::Layered, ClapKind, 0},
          {9, Model::FactionVoice, PercussionKind, 1},
          {15, Model::FactionVoice, TonalKind, 2}}},
        {61,
         {{1, Model::Layered, SnareKind, 0},
          {4, Model::Layered, ClapKind, 12},
          {9, Model::FactionVoice, PercussionKind, 3},
          {15, Model::FactionVoice, TonalKind, 4}}},
        {70,
         {{1, Model::Layered, SnareKind, 0},
          {4, Model::Layered, ClapKind, 0},
          {9, Model::FactionVoice, PercussionKind, 9},
          {15, Model::FactionVoice, TonalKind, 10}}},
        {122,
         {{1, Model::Layered, SnareKind, 13},
          {4, Model::Layered, ClapKind, 0},
          {9, Model::FactionVoice, PercussionKind, 7},
          {15, Model::FactionVoice, TonalKind, 8}}},
    };
    // Taken by reference so the append changes the returned cases; each design's own pads come
    // first in its list, followed by the eleven common ones.
    for (DesignCase& c : cases) {
        c.pads.insert(c.pads.end(), CommonPads.begin(), CommonPads.end());
    }
    return cases;
}

// Before any pad expectation, each design must be one no program selects and must have kick row 0.
// Comparing the names rather than the enum makes a failure print which model was taken.
TEST(LayeredDispatch, EachPadOfNonProgramDesignsGoesToItsModel) {
    for (const DesignCase& c : dispatchCases()) {
        ASSERT_FALSE(enginetest::isProgramDesign(c.design));
        ASSERT_EQ(KitDesignKickRow[c.design], 0);
        for (const PadCase& p : c.pads) {
            SCOPED_TRACE(testing::Message() << "design " << c.design << " pad " << p.pad);
            // A fresh engine for every pad, so no earlier hit can change which voice the pad takes
            // or what state that voice starts from.
            enginetest::EnginePtr engine = enginetest::makeEngine(static_cast<uint32_t>(c.design), 48000.0f);
            engineNoteOn(engine.get(), p.pad, 0.8f);
            // The voice is looked up in the engine's main kit, because engineNoteOn routes the
            // note there.
            Voice* voice = enginetest::voiceOfPad(&engine->mainKit, p.pad);
            ASSERT_NE(voice, nullptr);
            EXPECT_STREQ(nameOf(modelOf(*voice)), nameOf(p.model));
            EXPECT_EQ(voice->voiceKind, p.voiceKind);
            EXPECT_EQ(voice->factionVoice.factionVoiceId, p.factionVoiceId);
            EXPECT_GT(voice->length, 0);
        }
    }
}

// The ramp starts every layered, low-mode and hi-hat voice at exactly 0;
// the faction voices rise within a few milliseconds from almost nothing.
TEST(LayeredRender, FirstSampleOfEveryVoiceIsSilent) {
    vqd::ScopedFlushToZero flush;
    for (int design : enginetest::nonProgramDesigns()) {
        // layeredPads strikes every pad 1..15 once on its own fresh kit and keeps those whose
        // model is not Other, so the hi-hat, low-mode, faction-voice and layered pads are all
        // tested here.
        for (uint32_t pad : layeredtest::layeredPads(design)) {
            auto kit = enginetest::makeKit(static_cast<uint32_t>(design), 48000.0f);
            Voice* voice = layeredtest::strike(kit.get(), pad, 1.0f);
            ASSERT_NE(voice, nullptr);
            const Model model = modelOf(*voice);
            const float first = renderVoiceSample(kit.get(), voice);
            // Faction voices only need to be below 0.01 in magnitude on the first sample; every
            // other model must give exactly 0.
            if (model == Model::FactionVoice) {
                EXPECT_LT(std::fabs(first), 0.01f) << "design " << design << " pad " << pad;
            } else {
                EXPECT_EQ(first, 0.0f) << "design " << design << " pad " << pad << " " << nameOf(model);
            }
            // One rendered sample advances the position from 0 to 1 and leaves no side signal.
            EXPECT_EQ(voice->position, 1);
            EXPECT_EQ(voice->side, 0.0f);
        }
    }
}

// Each kit must be exactly silent before any hit, and again after pad 12 and hi-hat pad 3 have
// been struck and the kit has been rendered in blocks of 4096 until tailCountdown reaches 0. The
// 44.1 kHz rate is unlike the other tests.
TEST(LayeredRender, IdleKitsRenderExactZeros) {
    for (int design : {1, 37, 122, 157}) {
        auto kit = enginetest::makeKit(static_cast<uint32_t>(design), 44100.0f);
        EXPECT_TRUE(enginetest::allZero(enginetest::render(kit.get(), 960).left)) << design;
        layeredtest::strike(kit.get(), 12, 1.0f);
        layeredtest::strike(kit.get(), 3, 1.0f);
        while (kit->tailCountdown > 0) {
            enginetest::render(kit.get(), 4096);
        }
        const enginetest::Stereo after = enginetest::render(kit.get(), 960);
        EXPECT_TRUE(enginetest::allZero(after.left) && enginetest::allZero(after.right)) << design;
    }
}

// With space 0 nothing of the stereo reverb comes back, so a voice without
// pan or side plays the same bits on both channels: pad 8 (no pan without
// drift) and the single-tone faction voices (their pan is removed).
TEST(LayeredRender, CentredVoicesPlayTheSameOnBothSides) {
    vqd::ScopedFlushToZero flush;
    const struct {
        int design;
        uint32_t pad;
    } cases[] = {{1, 8}, {14, 8}, {37, 8}, {122, 8}, {157, 8}, {37, 15}, {61, 15}, {70, 15}, {122, 15}};
    for (const auto& c : cases) {
        enginetest::EnginePtr engine = enginetest::makeEngine(static_cast<uint32_t>(c.design), 48000.0f);
        engineSetMacro(engine.get(), MacroSpace, 0.0f);
        engineSetMacro(engine.get(), MacroDrift, 0.0f);
        enginetest::renderEngine(engine.get(), 64);  // the idle kit takes the new return level at once
        engineNoteOn(engine.get(), c.pad, 1.0f);
        const enginetest::Stereo out = enginetest::renderEngine(engine.get(), 24000);
        // The peak check keeps a silent render, which is trivially equal on both sides, from
        // passing.
        EXPECT_TRUE(enginetest::sameSamples(out.left, out.right)) << "design " << c.design << " pad " << c.pad;
        EXPECT_GT(enginetest::peak(out.left), 0.0f) << "design " << c.design << " pad " << c.pad;
    }
}

// Runs at the lowest and highest rates with decay at its maximum. The send formula is checked
// directly: with r[9] = 0.5 it gives 0.05 + 0.035 = 0.085. restrikeAt must fall inside the voice.
TEST(LowModes, ReplacesTheSendAndCapsTheLength) {
    for (int design : enginetest::nonProgramDesigns()) {
        for (float rate : {8000.0f, 192000.0f}) {
            auto kit = enginetest::makeKit(static_cast<uint32_t>(design), rate);
            kitSetMacro(kit.get(), MacroDecay, 1.0f);
            Voice* voice = layeredtest::strike(kit.get(), 8, 1.0f);
            ASSERT_NE(voice, nullptr);
            ASSERT_EQ(voice->voiceKind, LowKickKind);
            const float* r = KitDesignParams[design].r;
            EXPECT_FLOAT_EQ(voice->send, 0.1f * r[9] + 0.035f) << design;
            EXPECT_GE(voice->lowModes.restrikeAt, 1);
            EXPECT_LE(voice->lowModes.restrikeAt, voice->length);
            EXPECT_GE(voice->attackLength, 1);
        }
    }
}

// A tuning mode outside 0..3 (a corrupt or future content byte) plays as
// mode 3 instead of reading past the re-strike table.
TEST(LowModes, TuningModeOutsideTheTableCountsAsTheLastMode) {
    auto kit = enginetest::makeKit(1, 48000.0f);
    // A copy of the row, so that changing mode leaves the shared table untouched.
    KitDesignTuningsRow tunings = KitDesignTunings[1];
    Voice a;
    Voice b;
    // Both voices start from the same all-zero state, so the only input that differs between them
    // is the tuning mode.
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    a.voiceKind = b.voiceKind = LowKickKind;
    a.faction = b.faction = 0;
    // Voice a, set up with mode 3, is the reference for the modes above the table.
    tunings.mode = 3;
    setupLowModes(kit.get(), &a, &KitDesignParams[1], &tunings, 1.0f, 1.0f);
    for (int32_t mode : {4, 255, -7}) {
        tunings.mode = mode;
        setupLowModes(kit.get(), &b, &KitDesignParams[1], &tunings, 1.0f, 1.0f);
        // Modes 4 and 255 must give the same restrikeAt as mode 3. Mode -7 is instead expected at
        // the first re-strike delay, scaled by 48000 and by 0.39 * r[15] + 0.88, so negative modes
        // land on entry 0.
        EXPECT_EQ(b.lowModes.restrikeAt, mode < 0 ? static_cast<int32_t>(48000.0f * RestrikeDelay[0] *
                                                                         (0.39f * KitDesignParams[1].r[15] + 0.88f))
                                                  : a.lowModes.restrikeAt);
        EXPECT_TRUE(std::isfinite(b.lowModes.restrikeLevel));
    }
}

TEST(LayeredTables, RowsOfFactionsWithoutLayeredVoicesAreZero) {
    for (int f = 14; f < 20; ++f) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(PartialRatiosSnare[f].ratio[i], 0.0f);
            EXPECT_EQ(PartialRatiosA[f].ratio[i], 0.0f);
        }
        EXPECT_EQ(HatPartialFreq[f], 0.0f);
        EXPECT_EQ(PercPartialFreq[f], 0.0f);
        EXPECT_EQ(HatNoiseCorners[f].low + HatNoiseCorners[f].high, 0.0f);
        EXPECT_EQ(LowModeRows[f].ratio1 + LowModeDecay[f].longTime, 0.0f);
        EXPECT_EQ(HatFactionRows[f].closed + HatFactionRows[f].band, 0.0f);
    }
    for (int f = 0; f < 14; ++f) {
        EXPECT_EQ(PartialRatiosSnare[f].ratio[0], 1.0f);
        EXPECT_EQ(PartialRatiosA[f].ratio[0], 1.0f);
        EXPECT_GT(LowModeDecay[f].longTime, LowModeDecay[f].shortTime);
    }
}

// The content bytes the models use as indices or ranges stay inside them.
TEST(LayeredTables, HatRowsStayInTheirRanges) {
    // Rows 0 and 100 are compared byte for byte against fixed literals, so any change to those two
    // rows shows up here.
    const HatRow design0 = {11, 10, 2, 9, 28, 143, 138};
    const HatRow design100 = {9, 10, 3, 15, 47, 100, 100};
    EXPECT_EQ(std::memcmp(&HatRows[0], &design0, sizeof(HatRow)), 0);
    EXPECT_EQ(std::memcmp(&HatRows[100], &design100, sizeof(HatRow)), 0);
    int hundreds = 0;
    // Designs 0..167 have content; rows 168..203 must be all zero.
    for (int d = 0; d < 168; ++d) {
        const HatRow& h = HatRows[d];
        SCOPED_TRACE(testing::Message() << "design " << d);
        EXPECT_LE(h.strikePattern, 11);
        EXPECT_LE(h.layerMode, 11);
        EXPECT_LE(h.postMode, 7);
        const uint8_t a = h.accentPad;
        EXPECT_TRUE(a == 4 || a == 7 || a == 9 || a == 10 || a == 11 || a == 12 || a == 15);
        EXPECT_GE(h.articulationMs, 8);
        EXPECT_LE(h.articulationMs, 55);
        EXPECT_GE(h.effectPercent, 77);
        EXPECT_LE(h.effectPercent, 167);
        EXPECT_GE(h.strikeDecayPercent, 52);
        EXPECT_LE(h.strikeDecayPercent, 238);
        hundreds += (h.effectPercent == 100 ? 1 : 0) + (h.strikeDecayPercent == 100 ? 1 : 0);
    }
    // There are two fields per design, so at most 336 can be 100; more than 168 means most of them
    // are exactly 100.
    EXPECT_GT(hundreds, 168);  // mostly 100
    const HatRow zero = {};
    for (int d = 168; d < 204; ++d) {
        EXPECT_EQ(std::memcmp(&HatRows[d], &zero, sizeof(HatRow)), 0) << d;
    }
}

TEST(LayeredTables, FactionVoiceRowsStayInTheirRanges) {
    const FactionVoiceRow& a = FactionVoiceRows[0][0];
    const FactionVoiceRow& b = FactionVoiceRows[1][1];
    // Exact float equality holds only as long as the table stores these same literals.
    EXPECT_EQ(a.frequency, 46.249f);
    EXPECT_EQ(a.chord, 1);
    EXPECT_EQ(a.chordB + a.ratio, 0);
    EXPECT_EQ(a.brightness, 70);
    EXPECT_EQ(a.decay, 33);
    EXPECT_EQ(b.frequency, 43.654f);
    EXPECT_EQ(b.chord, 6);
    EXPECT_EQ(b.chordB, 15);
    EXPECT_EQ(b.ratio, 0);
    EXPECT_EQ(b.brightness, 39);
    EXPECT_EQ(b.decay, 75);
    for (int g = 0; g < FactionVoiceGroupCount; ++g) {
        for (int w = 0; w < 12; ++w) {
            const FactionVoiceRow& row = FactionVoiceRows[g][w];
            SCOPED_TRACE(testing::Message() << "group " << g << " row " << w);
            // An equal-tempered note D1..A#1.
            const double semitones = 12.0 * std::log2(row.frequency / 440.0) + 69.0;
            EXPECT_NEAR(semitones, std::round(semitones), 1e-3);
            EXPECT_GE(std::round(semitones), 26.0);
            EXPECT_LE(std::round(semitones), 34.0);
            EXPECT_LE(row.chord, 12);
            EXPECT_LE(row.chordB, 15);
            EXPECT_TRUE(row.ratio == 0 || row.ratio == 5 || row.ratio == 7);
            EXPECT_GE(row.brightness, 24);
            EXPECT_LE(row.brightness, 96);
            EXPECT_GE(row.decay, 20);
            EXPECT_LE(row.decay, 96);
            EXPECT_EQ(row.reserved[0] + row.reserved[1] + row.reserved[2], 0);
        }
    }
    for (int c = 0; c < FactionVoiceChordCount; ++c) {
        for (int j = 0; j < FactionVoiceNoteCount; ++j) {
            // Chord entries index FactionVoiceRatios, so each must be below its count.
            EXPECT_LT(FactionVoiceChords[c][j], FactionVoiceRatioCount);
        }
    }
    for (int k = 0; k < FactionVoiceRatioCount; ++k) {
        // Ratio k is k equal-tempered semitones: k = 7 gives about 1.4983 and k = 12 gives 2.
        EXPECT_NEAR(FactionVoiceRatios[k], std::pow(2.0, k / 12.0), 1e-6);
    }
}

// Every layered pad of the design struck at once and rendered through the
// bus: finite, below the bus ceiling, audible, and the same bits again.
uint32_t renderSweepCase(int design, const std::vector<uint32_t>& pads, float rate, float velocity,
                         const MacroSet& macros, int32_t frames) {
    auto kit = enginetest::makeKit(static_cast<uint32_t>(design), rate, macros);
    for (uint32_t pad : pads) {
        kitTriggerPad(kit.get(), pad, velocity);
    }
    const enginetest::Stereo out = enginetest::render(kit.get(), frames);
    // The limit follows the kit's outputTrim rather than a fixed full scale.
    const float ceiling = 0.97f * kit->outputTrim;
    enginetest::Fnv1a hash;
    for (const std::vector<float>* side : {&out.left, &out.right}) {
        for (float s : *side) {
            // The negated comparison also fails on NaN, which a plain greater-or-equal test would
            // let through.
            if (!(std::fabs(s) < ceiling)) {
                ADD_FAILURE() << "design " << design << " rate " << rate << " velocity " << velocity << " macros "
                              << macros.name << ": sample " << s;
                return 0;
            }
            // Left samples are hashed first and then right ones, so swapping the channels changes
            // the hash.
            hash.real(s);
        }
    }
    EXPECT_GT(enginetest::peak(out.left) + enginetest::peak(out.right), 0.0f)
        << "design " << design << " rate " << rate << " velocity " << velocity << " macros " << macros.name;
    return hash.value();
}

void sweep(const std::vector<float>& rates, const std::vector<float>& velocities, int macroCount, float seconds) {
    vqd::ScopedFlushToZero flush;
    for (int design : enginetest::nonProgramDesigns()) {
        const std::vector<uint32_t> pads = layeredtest::layeredPads(design);
        ASSERT_FALSE(pads.empty()) << design;
        for (float rate : rates) {
            // For example, 0.15 s at 8 kHz gives 1200 frames, and at 192 kHz gives 28800.
            const int32_t frames = static_cast<int32_t>(seconds * rate);
            for (float velocity : velocities) {
                for (int m = 0; m < macroCount; ++m) {
                    const uint32_t first = renderSweepCase(design, pads, rate, velocity, MacroExtremes[m], frames);
                    // Rendering twice from fresh kits is done only for the first macro set, which
                    // keeps the cost down while still catching state that leaks between runs.
                    if (m == 0) {
                        const uint32_t again = renderSweepCase(design, pads, rate, velocity, MacroExtremes[m], frames);
                        EXPECT_EQ(first, again) << "design " << design << " rate " << rate;
                    }
                }
            }
        }
    }
}

TEST(LayeredSweep, EveryLayeredPadStaysBoundedAtAllRatesHeavy) {
    // Three rates times three velocities times four macro sets, for every design. Velocity 1.5
    // drives the voices beyond a full-strength hit.
    sweep({8000.0f, 44100.0f, 192000.0f}, {0.01f, 1.0f, 1.5f}, 4, 0.15f);
}

TEST(LayeredSweep, EveryLayeredPadStaysBoundedAtTheLowestRate) {
    // Half a second at 8 kHz, which is 4000 frames per case, using only the first two macro sets.
    sweep({8000.0f}, {1.0f}, 2, 0.5f);
}

// Each layered voice on its own over its whole length with the longest
// decays: finite from the first sample to the last, and its envelopes
// flushed or far down by the end.
TEST(LayeredSweep, EveryLayeredVoiceStaysFiniteToItsEnd) {
    vqd::ScopedFlushToZero flush;
    for (int design : enginetest::nonProgramDesigns()) {
        for (uint32_t pad : layeredtest::layeredPads(design)) {
            auto kit = enginetest::makeKit(static_cast<uint32_t>(design), 22050.0f, MacroExtremes[1]);
            Voice* voice = layeredtest::strike(kit.get(), pad, 1.0f);
            // No limit is passed, so rendering runs until position reaches length.
            const std::vector<float> samples = layeredtest::renderVoiceAlone(kit.get(), voice);
            float largest = 0.0f;
            for (float s : samples) {
                ASSERT_TRUE(std::isfinite(s)) << "design " << design << " pad " << pad;
                largest = std::fmax(largest, std::fabs(s));
            }
            EXPECT_LT(largest, 8.0f) << "design " << design << " pad " << pad;
            // 8.5 s at 22050 Hz is 187425 samples; a longer voice fails.
            EXPECT_LE(samples.size(), static_cast<size_t>(8.5f * 22050.0f)) << "design " << design << " pad " << pad;
        }
    }
}

// Per model, a fixed set of hits rendered voice by voice and hashed: the
// committed values are what every architecture must reproduce.
uint32_t modelChecksum(Model model) {
    vqd::ScopedFlushToZero flush;
    enginetest::Fnv1a hash;
    // Ten designs of the dispatch cases minus design 1's neighbours are not used; these nine at
    // two rates, pads 1..15, fresh kit per pad.
    const int designs[] = {1, 14, 37, 51, 61, 70, 122, 145, 157};
    for (int design : designs) {
        for (float rate : {11025.0f, 48000.0f}) {
            for (uint32_t pad = 1; pad < 16; ++pad) {
                auto kit = enginetest::makeKit(static_cast<uint32_t>(design), rate);
                // Fixed tempo, drift and metal values bring the tempo- and drift-dependent paths
                // into the hash while keeping the result repeatable.
                kitSetTempo(kit.get(), 97.0f);
                kitSetMacro(kit.get(), MacroDrift, 0.8f);
                kitSetMacro(kit.get(), MacroMetal, 0.7f);
                Voice* voice = layeredtest::strike(kit.get(), pad, 0.9f);
                // Hits that take another model, or no voice at all, add nothing, so each checksum
                // covers only its own model's voices.
                if (voice == nullptr || modelOf(*voice) != model) {
                    continue;
                }
                // Length and send go into the hash before the samples, so a change in either one
                // alters the hash even when the first 12000 samples are unchanged.
                hash.word(static_cast<uint32_t>(voice->length));
                hash.real(voice->send);
                for (float s : layeredtest::renderVoiceAlone(kit.get(), voice, 12000)) {
                    hash.real(s);
                }
            }
        }
    }
    return hash.value();
}

TEST(LayeredChecksum, EveryModelRendersTheCommittedBits) {
    // Any change to a model's rendering, to its tables, or to the order of designs, rates and pads
    // in modelChecksum changes these values. KT_VARIANT is printed to tell builds apart.
    EXPECT_EQ(modelChecksum(Model::HiHat), 2329656506u) << "hi-hat, variant " << KT_VARIANT;
    EXPECT_EQ(modelChecksum(Model::FactionVoice), 1259688523u) << "faction voice, variant " << KT_VARIANT;
    EXPECT_EQ(modelChecksum(Model::LowModes), 895858740u) << "low modes, variant " << KT_VARIANT;
    EXPECT_EQ(modelChecksum(Model::Layered), 949752308u) << "layered, variant " << KT_VARIANT;
}

}  // namespace
