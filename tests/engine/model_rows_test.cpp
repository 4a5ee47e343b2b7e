// The data tables of the tuned-tom, snare-and-clap, metal and modal models:
// the fixed rows they must hold exactly, and the recipe rows of every kit
// design kept within the ranges their set-ups rely on (a model byte outside
// its table would index past it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/metal_tables.h"
#include "engine/data/modal_tables.h"
#include "engine/data/snare_clap_tables.h"
#include "engine/data/tom_tables.h"
#include "program_designs.h"

namespace {

using enginetest::ProgramDesigns;

// Expected length of every per-design row table; the ModelRows tests walk designs 0 to 203, so any
// table with a different size fails SizesMatchTheirIndexing before those loops could read past its
// end.
constexpr int DesignCount = 204;

// Linear search of ProgramDesigns: returns the index of the first entry equal to design, which is
// its program number, or -1 when no program uses that design. OnlyProgramDesignsHaveRows relies on
// the -1 case to expect an all-zero row.
int programOf(int design) {
    const int* end = std::end(ProgramDesigns);
    const int* it = std::find(std::begin(ProgramDesigns), end, design);
    return it == end ? -1 : static_cast<int>(it - std::begin(ProgramDesigns));
}

// Byte-wise test of a whole row against a zeroed copy of the same type, so a single nonzero byte
// in any field makes the row count as present.
template <typename Row>
bool isAllZero(const Row& row) {
    Row zero;
    std::memset(&zero, 0, sizeof zero);
    return std::memcmp(&row, &zero, sizeof row) == 0;
}

// Collects the values of one field over the program rows and checks that they
// lie within lo..hi and reach both ends, as the stated range of the data reads.
class Span {
  public:
    // The name is only used in failure messages; lo and hi are the inclusive bounds that each
    // value must respect and that the set as a whole must touch.
    Span(std::string name, int lo, int hi) : name_(std::move(name)), lo_(lo), hi_(hi) {}
    // Each value is checked on the spot, so a failure names the offending design. The running
    // minimum and maximum are kept for the end-of-range check in the destructor.
    void add(int design, int value) {
        EXPECT_GE(value, lo_) << name_ << " of design " << design;
        EXPECT_LE(value, hi_) << name_ << " of design " << design;
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
    // Runs when the Span leaves scope at the end of the test body, after every add. If add was
    // never called, the sentinels survive and both expectations fail, so a loop that visits no
    // rows cannot pass unnoticed.
    ~Span() {
        EXPECT_EQ(min_, lo_) << name_ << " does not reach the low end of its range";
        EXPECT_EQ(max_, hi_) << name_ << " does not reach the high end of its range";
    }

  private:
    std::string name_;
    int lo_, hi_;
    // Start values lie outside any byte or short field's range, so the first add replaces both.
    int min_ = 1 << 30, max_ = -(1 << 30);
};

// Tables indexed by model number directly carry a row 0 and have Last + 1 rows. Tables read at
// model - First have Last - First + 1 rows. If both checks pass, ModalModelLast is 16, so
// ModalStrikeRows for models 10 to 16 holds 7 rows.
TEST(ModelTables, SizesMatchTheirIndexing) {
    struct Case {
        const char* table;
        size_t size;
        size_t expected;
    };
    const Case cases[] = {
        {"TomRows", std::size(TomRows), DesignCount},
        {"TomModels (model 1..17, filler row 0)", std::size(TomModels), 18},
        {"TomVariants (variant 0..15)", std::size(TomVariants), 16},
        {"TomResonatorHz (tom 0..3)", std::size(TomResonatorHz), 4},
        {"NoteFrequencies", std::size(NoteFrequencies), 12},
        {"SnareClapRows", std::size(SnareClapRows), DesignCount},
        {"SnareModels (model 1..16, zero row 0)", std::size(SnareModels), 17},
        {"ClapModels (model 1..13, zero row 0)", std::size(ClapModels), 14},
        {"ClapStrikeLevels (model - 1)", std::size(ClapStrikeLevels), 13},
        {"ClapBodyMix (model - 1)", std::size(ClapBodyMix), 6},
        {"MetalRows", std::size(MetalRows), DesignCount},
        {"HatModels (model - 1)", std::size(HatModels), HatModelLast - HatModelFirst + 1},
        {"HatFilters (model - 1)", std::size(HatFilters), HatModelLast - HatModelFirst + 1},
        {"OpenHatDelayMix (model - 1)", std::size(OpenHatDelayMix), 8},
        {"ShakerModels (model - 9)", std::size(ShakerModels), ShakerModelLast - ShakerModelFirst + 1},
        {"ShakerRatios", std::size(ShakerRatios), 6},
        {"CymbalModels (model - 17)", std::size(CymbalModels), CymbalModelLast - CymbalModelFirst + 1},
        {"ModalRows", std::size(ModalRows), DesignCount},
        {"ModalModels (model 1..16, zero row 0)", std::size(ModalModels), 17},
        {"ModalStrikeRows (model - 10, models 10..16)", std::size(ModalStrikeRows),
         ModalModelLast - ModalStrikeModelFirst + 1},
        {"ModalPan (slot 0..3)", std::size(ModalPan), 4},
    };
    // The table name goes with each failure, since several tables share the same expected size.
    for (const Case& c : cases) EXPECT_EQ(c.size, c.expected) << c.table;
    // These tie the table sizes to the *Last constants themselves, so changing a constant without
    // its table, or the reverse, fails here.
    EXPECT_EQ(std::size(TomModels), size_t(TomModelLast + 1));
    EXPECT_EQ(std::size(TomVariants), size_t(TomVariantLast + 1));
    EXPECT_EQ(std::size(SnareModels), size_t(SnareModelLast + 1));
    EXPECT_EQ(std::size(ClapModels), size_t(ClapModelLast + 1));
    EXPECT_EQ(std::size(ModalModels), size_t(ModalModelLast + 1));
}

// Pins every field of design 0 in the four row tables, so any change to the data of the first
// program shows up as a named field.
TEST(ModelTables, DesignZeroRowsAreExact) {
    const TomRow& tom = TomRows[0];
    const int tomModel[4] = {5, 5, 3, 4}, tomVariant[4] = {4, 4, 1, 7};
    const int tomNote[4] = {38, 45, 50, 57}, tomDecay[4] = {345, 295, 242, 197};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(int(tom.model[k]), tomModel[k]) << "tom " << k;
        EXPECT_EQ(int(tom.variant[k]), tomVariant[k]) << "tom " << k;
        EXPECT_EQ(int(tom.note[k]), tomNote[k]) << "tom " << k;
        EXPECT_EQ(int(tom.decayMs[k]), tomDecay[k]) << "tom " << k;
    }
    EXPECT_EQ(int(tom.style), 2);
    EXPECT_EQ(int(tom.snapBias), 91);
    EXPECT_EQ(int(tom.tension), 60);
    EXPECT_EQ(int(tom.metalBias), 82);
    EXPECT_EQ(int(tom.styleAmount), 79);
    EXPECT_EQ(int(tom.spread), 67);

    const SnareClapRow& sc = SnareClapRows[0];
    // The initializer order is the order of scExpected, so "field i" in a failure message is
    // position i of this list.
    const int scBytes[] = {sc.snareModel, sc.snareVariant, sc.clapModel,    sc.clapVariant,  sc.baseHz,
                           sc.bodyMs,     sc.snareNoiseMs, sc.clapNoiseMs,  sc.snareTone,    sc.clapTone,
                           sc.flamMs,     sc.clapGapMs[0], sc.clapGapMs[1], sc.clapGapMs[2], sc.snareSend,
                           sc.clapSend,   sc.curvePercent, sc.reserved};
    const int scExpected[] = {3, 9, 10, 6, 174, 149, 142, 100, 73, 63, 11, 6, 8, 0, 8, 9, 79, 0};
    for (size_t i = 0; i < std::size(scExpected); ++i) EXPECT_EQ(scBytes[i], scExpected[i]) << "field " << i;

    const MetalRow& m = MetalRows[0];
    const int mBytes[] = {m.hatModel, m.metalVariant, m.shakerModel, m.cymbalModel,   m.closedDecay,  m.metalTone,
                          m.spacing,  m.grain,        m.openDecayMs, m.shakerDecayMs, m.cymbalDecayMs};
    const int mExpected[] = {5, 1, 12, 20, 50, 57, 94, 35, 355, 118, 925};
    for (size_t i = 0; i < std::size(mExpected); ++i) EXPECT_EQ(mBytes[i], mExpected[i]) << "field " << i;

    // Columns follow the order of got below: model, pattern, amount, snapBias, colour, baseHz,
    // decayMs. For example, slot 0 is model 1 at 1580 Hz with a 72 ms decay.
    const int modalExpected[4][7] = {
        {1, 0, 50, 97, 25, 1580, 72},
        {1, 5, 41, 92, 32, 376, 390},
        {5, 0, 29, 89, 21, 724, 600},
        {3, 3, 54, 88, 43, 485, 105},
    };
    for (int slot = 0; slot < 4; ++slot) {
        const ModalEntry& e = ModalRows[0].slot[slot];
        const int got[7] = {e.model, e.pattern, e.amount, e.snapBias, e.colour, e.baseHz, e.decayMs};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], modalExpected[slot][i]) << "slot " << slot << " field " << i;
        // The reserved byte sits outside got and is checked separately, so it must stay zero as
        // well.
        EXPECT_EQ(int(e.reserved), 0);
    }
}

// Exact float equality holds because each table literal is compared against the same float
// literal. A reformatted constant that rounds differently would fail.
TEST(ModelTables, FixedTablesHoldTheirRows) {
    // First, last and filler rows, and the rows read with an offset.
    const TomModelRow& filler = TomModels[0];
    EXPECT_EQ(filler.ratio[0], 1.0f);
    EXPECT_EQ(filler.sweepScale, 0.0f);
    EXPECT_EQ(filler.sweepMs, 20.0f);
    EXPECT_EQ(TomModels[13].ratio[1], 2.998f);
    EXPECT_EQ(TomModels[13].sweepScale, 0.79f);
    EXPECT_EQ(TomModels[17].fundamentalLevel, 1.0f);
    EXPECT_EQ(TomModels[17].sweepMs, 35.0f);
    EXPECT_EQ(TomVariants[0].attackMs, 1.1f);
    EXPECT_EQ(TomVariants[15].noiseHighHz, 9270.0f);
    EXPECT_EQ(TomVariants[15].beaterStrength, 0.92f);
    EXPECT_EQ(TomResonatorHz[0][0], 437.0f);
    EXPECT_EQ(TomResonatorHz[3][1], 2860.0f);

    EXPECT_EQ(SnareModels[0].gain, 0.0f);
    EXPECT_EQ(SnareModels[3].gain, 2.6f);
    EXPECT_EQ(SnareModels[16].sweepDepth, 0.067f);
    EXPECT_EQ(ClapModels[0].clapLevel, 0.0f);
    EXPECT_EQ(ClapModels[2].airScale, 0.075f);
    EXPECT_EQ(ClapModels[13].clapLevel, 2.22f);
    // Clap model m is row m - 1: model 1 starts at 1, model 13 swells to 1.
    EXPECT_EQ(ClapStrikeLevels[0][1], 0.62f);
    EXPECT_EQ(ClapStrikeLevels[12][0], 0.33f);
    EXPECT_EQ(ClapStrikeLevels[12][3], 1.0f);
    EXPECT_EQ(ClapBodyMix[0], 0.87f);
    EXPECT_EQ(ClapBodyMix[5], 0.7f);

    EXPECT_EQ(HatModels[0].ratio[5], 16.82f);
    EXPECT_EQ(HatModels[3].ratio[2], 6.219f);
    EXPECT_EQ(HatModels[7].highHz, 14200.0f);
    EXPECT_EQ(HatFilters[7].bandTilt, 0.81f);
    EXPECT_EQ(OpenHatDelayMix[3], 0.0f);          // hat model 4 has no open-hat delay
    EXPECT_EQ(ShakerModels[0].baseHz, 710.0f);    // model 9
    EXPECT_EQ(ShakerModels[7].highHz, 13400.0f);  // model 16
    EXPECT_EQ(ShakerRatios[5], 7.74f);
    EXPECT_EQ(CymbalModels[0].noiseLevel, 1.18f);  // model 17
    EXPECT_EQ(CymbalModels[5].riseMs, 112.0f);     // model 22
    EXPECT_EQ(CymbalModels[7].ratio[5], 10.19f);   // model 24

    EXPECT_EQ(ModalModels[0].modeLevel[0], 0.0f);
    EXPECT_EQ(ModalModels[5].modeRatio[0], 0.527f);
    EXPECT_EQ(ModalModels[16].modeRatio[1], 1.082f);
    EXPECT_EQ(ModalModels[16].noiseWeight, 0.29f);
    // Strike rows are read at model minus ModalStrikeModelFirst, the same offset the size check
    // above assumes.
    const ModalStrikeRow& eleven = ModalStrikeRows[11 - ModalStrikeModelFirst];
    EXPECT_EQ(eleven.countBase, 8);
    EXPECT_EQ(eleven.intervalBaseMs, 3.2f);
    const ModalStrikeRow& sixteen = ModalStrikeRows[16 - ModalStrikeModelFirst];
    EXPECT_EQ(sixteen.gainStep, 0.77f);
    EXPECT_EQ(sixteen.intervalSlopeMs, 14.0f);
    // Models 13 to 15 must share the first strike row byte for byte.
    for (int model = 13; model <= 15; ++model)
        EXPECT_EQ(
            std::memcmp(&ModalStrikeRows[model - ModalStrikeModelFirst], &ModalStrikeRows[0], sizeof(ModalStrikeRow)),
            0)
            << "model " << model;
    // The outer slots pan to mirrored positions, the same amount left and right.
    EXPECT_EQ(ModalPan[0], -0.11f);
    EXPECT_EQ(ModalPan[3], 0.11f);
}

// Frequency of a MIDI note as the tom reads NoteFrequencies.
double noteHz(int note) {
    // NoteFrequencies holds one octave of pitch classes, and the octave shift is note / 12 - 1.
    // For note 69: 69 % 12 = 9 and 69 / 12 = 5, so 27.5 * 2^4 = 440. Notes 0 to 11 get a factor of
    // 0.5.
    return NoteFrequencies[note % 12] * std::ldexp(1.0, note / 12 - 1);
}

// Checks all 128 MIDI notes against 440 * 2^((n - 69) / 12) to a relative 1e-7, so one wrong table
// entry fails every octave that uses it.
TEST(ModelTables, NoteFrequenciesAreEqualTempered) {
    EXPECT_EQ(NoteFrequencies[9], 27.5f);  // A0, so A4 is exactly 440
    EXPECT_EQ(noteHz(69), 440.0);
    for (int note = 0; note < 128; ++note) {
        const double expected = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        EXPECT_NEAR(noteHz(note) / expected, 1.0, 1e-7) << "note " << note;
    }
    // Design 0's toms at tune 0.5.
    const double tomHz[4] = {73.416, 110.0, 146.832, 220.0};
    // Notes 38, 45, 50 and 57 of design 0 give these frequencies. For example, 38 is pitch class 2
    // shifted by 2^(3 - 1) = 4 to 73.416 Hz.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(noteHz(TomRows[0].note[k]), tomHz[k], 0.001) << "tom " << k;
}

// A row is present in all four tables exactly when its design is a program, so a design that no
// program uses must stay entirely zero in every table.
TEST(ModelRows, OnlyProgramDesignsHaveRows) {
    for (int design = 0; design < DesignCount; ++design) {
        const bool program = programOf(design) >= 0;
        EXPECT_EQ(!isAllZero(TomRows[design]), program) << "TomRows " << design;
        EXPECT_EQ(!isAllZero(SnareClapRows[design]), program) << "SnareClapRows " << design;
        EXPECT_EQ(!isAllZero(MetalRows[design]), program) << "MetalRows " << design;
        EXPECT_EQ(!isAllZero(ModalRows[design]), program) << "ModalRows " << design;
    }
}

// Covers each program's four toms: model and variant within their tables, notes strictly rising,
// and note, decay and snapBias spanning exactly their stated ranges.
TEST(ModelRows, TomRowsStayInRangeAndRise) {
    Span note("note", 34, 67), decay("decayMs", 91, 845), snapBias("snapBias", 22, 100);
    for (int design : ProgramDesigns) {
        const TomRow& row = TomRows[design];
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(int(row.model[k]), TomModelFirst) << "design " << design << " tom " << k;
            EXPECT_LE(int(row.model[k]), TomModelLast) << "design " << design << " tom " << k;
            EXPECT_LE(int(row.variant[k]), TomVariantLast) << "design " << design << " tom " << k;
            note.add(design, row.note[k]);
            decay.add(design, row.decayMs[k]);
            if (k > 0) {
                // Strictly rising notes also rule out two toms sharing a pitch.
                EXPECT_LT(int(row.note[k - 1]), int(row.note[k])) << "design " << design << " tom " << k;
            }
        }
        EXPECT_LE(int(row.style), TomStyleLast) << "design " << design;
        snapBias.add(design, row.snapBias);
        // Above 100 the style's divisors can reach zero.
        for (int percent : {row.tension, row.metalBias, row.styleAmount, row.spread})
            EXPECT_LE(percent, 100) << "design " << design;
    }
}

// Both model bytes must index within their tables. Every byte field must stay within its range and
// reach both ends of it over all programs.
TEST(ModelRows, SnareClapRowsStayInRange) {
    Span baseHz("baseHz", 151, 249), bodyMs("bodyMs", 86, 303);
    Span snareNoise("snareNoiseMs", 78, 386), clapNoise("clapNoiseMs", 71, 274);
    Span snareTone("snareTone", 25, 93), clapTone("clapTone", 31, 94), flam("flamMs", 6, 23);
    Span gap1("clapGapMs[0]", 4, 16), gap2("clapGapMs[1]", 0, 24), gap3("clapGapMs[2]", 0, 24);
    Span snareSend("snareSend", 3, 68), clapSend("clapSend", 4, 78), curve("curvePercent", 70, 97);
    for (int design : ProgramDesigns) {
        const SnareClapRow& row = SnareClapRows[design];
        EXPECT_GE(int(row.snareModel), SnareModelFirst) << "design " << design;
        EXPECT_LE(int(row.snareModel), SnareModelLast) << "design " << design;
        EXPECT_GE(int(row.clapModel), ClapModelFirst) << "design " << design;
        EXPECT_LE(int(row.clapModel), ClapModelLast) << "design " << design;
        EXPECT_LE(int(row.snareVariant), SnareClapVariantLast) << "design " << design;
        EXPECT_LE(int(row.clapVariant), SnareClapVariantLast) << "design " << design;
        baseHz.add(design, row.baseHz);
        bodyMs.add(design, row.bodyMs);
        snareNoise.add(design, row.snareNoiseMs);
        clapNoise.add(design, row.clapNoiseMs);
        snareTone.add(design, row.snareTone);
        clapTone.add(design, row.clapTone);
        flam.add(design, row.flamMs);
        gap1.add(design, row.clapGapMs[0]);
        gap2.add(design, row.clapGapMs[1]);
        gap3.add(design, row.clapGapMs[2]);
        // A zero gap ends the strike list.
        if (row.clapGapMs[1] == 0) {
            // The first zero gap ends the strike list, so a zero second gap must be followed by a
            // zero third gap.
            EXPECT_EQ(int(row.clapGapMs[2]), 0) << "design " << design;
        }
        snareSend.add(design, row.snareSend);
        clapSend.add(design, row.clapSend);
        curve.add(design, row.curvePercent);
        // The reserved byte must stay zero in every program row, as it must in design 0.
        EXPECT_EQ(int(row.reserved), 0) << "design " << design;
    }
}

// The hat, shaker and cymbal model bytes must lie within their own model ranges. The decay and
// tone fields must span their stated ranges.
TEST(ModelRows, MetalRowsStayInRange) {
    Span closed("closedDecay", 32, 102), tone("metalTone", 17, 94), spacing("spacing", 29, 98);
    Span grain("grain", 31, 88), open("openDecayMs", 238, 957);
    Span shaker("shakerDecayMs", 80, 332), cymbal("cymbalDecayMs", 540, 2640);
    for (int design : ProgramDesigns) {
        const MetalRow& row = MetalRows[design];
        EXPECT_GE(int(row.hatModel), HatModelFirst) << "design " << design;
        EXPECT_LE(int(row.hatModel), HatModelLast) << "design " << design;
        EXPECT_LE(int(row.metalVariant), MetalVariantLast) << "design " << design;
        EXPECT_GE(int(row.shakerModel), ShakerModelFirst) << "design " << design;
        EXPECT_LE(int(row.shakerModel), ShakerModelLast) << "design " << design;
        EXPECT_GE(int(row.cymbalModel), CymbalModelFirst) << "design " << design;
        EXPECT_LE(int(row.cymbalModel), CymbalModelLast) << "design " << design;
        closed.add(design, row.closedDecay);
        tone.add(design, row.metalTone);
        spacing.add(design, row.spacing);
        grain.add(design, row.grain);
        open.add(design, row.openDecayMs);
        shaker.add(design, row.shakerDecayMs);
        cymbal.add(design, row.cymbalDecayMs);
    }
}

// Every slot of every program must hold a model within ModalModelFirst to ModalModelLast and a
// pattern up to ModalPatternLast, keeping the set-up's table reads in bounds.
TEST(ModelRows, ModalRowsStayInRange) {
    Span amount("amount", 8, 94), snapBias("snapBias", 22, 97), colour("colour", 10, 96);
    Span baseHz("baseHz", 141, 2040), decayMs("decayMs", 38, 1010);
    for (int design : ProgramDesigns) {
        for (int slot = 0; slot < 4; ++slot) {
            const ModalEntry& e = ModalRows[design].slot[slot];
            EXPECT_GE(int(e.model), ModalModelFirst) << "design " << design << " slot " << slot;
            EXPECT_LE(int(e.model), ModalModelLast) << "design " << design << " slot " << slot;
            EXPECT_LE(int(e.pattern), ModalPatternLast) << "design " << design << " slot " << slot;
            EXPECT_EQ(int(e.reserved), 0) << "design " << design << " slot " << slot;
            amount.add(design, e.amount);
            snapBias.add(design, e.snapBias);
            colour.add(design, e.colour);
            baseHz.add(design, e.baseHz);
            decayMs.add(design, e.decayMs);
        }
    }
}

// Factory categories of the modal pads 9, 10 and 15 that are no plain
// percussion: these programs' pads are shakers or cymbals.
struct PadException {
    // The pad number is mapped to a modal slot through slotOfPad in the test below.
    int pad;
    bool shaker;  // else cymbal
    // These are program numbers, indices into ProgramDesigns, not design numbers; the test
    // converts them before reading ModalRows.
    std::set<int> programs;
};

// Shaker pads must produce a train of strikes: model 11, 12 or 16, or pattern 6. Cymbal pads must
// ring long, bright and high: decay of at least 500 ms, colour of at least 70 and base of at least
// 1500 Hz.
TEST(ModelRows, ModalShakersRollAndCymbalsRingLong) {
    const PadException exceptions[] = {
        {9, true, {28}},
        {10, false, {23, 84, 85, 86, 88, 89, 95, 100, 104, 108, 109, 110, 112, 114, 117, 119}},
        {15, true, {14, 16, 17, 23, 26, 36, 46, 55, 73, 75, 83, 94}},
        {15, false, {27, 33, 39, 53, 59}},
    };
    // Only pads 7, 9, 10 and 15 have modal slots, 0 to 3 in that order; the -1 entries are never
    // read, since every exception names one of those pads.
    const int slotOfPad[16] = {-1, -1, -1, -1, -1, -1, -1, 0, -1, 1, 2, -1, -1, -1, -1, 3};
    int shakers = 0, cymbals = 0;
    for (const PadException& ex : exceptions) {
        for (int program : ex.programs) {
            const ModalEntry& e = ModalRows[ProgramDesigns[program]].slot[slotOfPad[ex.pad]];
            if (ex.shaker) {
                ++shakers;
                const bool train = e.model == 11 || e.model == 12 || e.model == 16;
                EXPECT_TRUE(train || e.pattern == 6) << "program " << program << " pad " << ex.pad;
            } else {
                ++cymbals;
                EXPECT_GE(int(e.decayMs), 500) << "program " << program << " pad " << ex.pad;
                EXPECT_GE(int(e.colour), 70) << "program " << program << " pad " << ex.pad;
                EXPECT_GE(int(e.baseHz), 1500) << "program " << program << " pad " << ex.pad;
            }
        }
    }
    // The totals are 1 + 12 shakers and 16 + 5 cymbals. A std::set drops a duplicated program, so
    // repeating a program in a list, or losing one, changes these counts and fails here.
    EXPECT_EQ(shakers, 13);
    EXPECT_EQ(cymbals, 21);
}

}  // namespace
