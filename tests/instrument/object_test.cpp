// The plug-in object: its parameter table and programs as the host sees
// them, its state right after construction, prepare and reset with the
// engine, the display texts, and the parameter helpers on an object of
// its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/instrument/object_support.h"

namespace ktest {
namespace {

using Kind = vqd::ParameterKind;

// One expected row of the parameter table as the host sees it, checked by expectRow; what `labels`
// means depends on `kind`, and a null `shown` skips the display check.
struct TableRow {
    int index;
    const char* name;
    Kind kind;
    int labels;  // Choice: number of labels; Integer: maximum
    const char* unit;
    bool automatable;
    const char* shown;  // display of the default value, or null when it depends on the catalogue
};

// Indices 11 to 30 (Tile 1 to 20) and 47 to 62 (Mapped pad 1 to 16) are missing here because
// ParameterTable builds those rows in loops. In this table only indices 0 to 10 are automatable.
const TableRow kTable[] = {
    {0, "Level", Kind::Float, 0, "%", true, "75%"},
    {1, "Faction", Kind::Choice, 20, "", true, nullptr},
    {2, "Kit", Kind::Choice, 6, "", true, nullptr},
    {3, "Drive", Kind::Float, 0, "%", true, "35%"},
    {4, "Decay", Kind::Float, 0, "%", true, "50%"},
    {5, "Metal", Kind::Float, 0, "%", true, "35%"},
    {6, "Space", Kind::Float, 0, "%", true, "38%"},
    {7, "Tune", Kind::Float, 0, "st", true, "+0.0 st"},
    {8, "Snap", Kind::Float, 0, "%", true, "50%"},
    {9, "Drift", Kind::Float, 0, "%", true, "35%"},
    {10, "Browser", Kind::Choice, 21, "", true, "All factions"},
    {31, "Edit sound", Kind::Choice, 2, "", false, "Off"},
    {32, "Target pad", Kind::Choice, 32, "", false, nullptr},
    {33, "Source faction", Kind::Choice, 20, "", false, nullptr},
    {34, "Instrument", Kind::Choice, 9, "", false, nullptr},
    {35, "Sound", Kind::Choice, 24, "", false, nullptr},
    {36, "Audition", Kind::Choice, 2, "", false, "Off"},
    {37, "Assign sound", Kind::Choice, 2, "", false, "Off"},
    {38, "Restore pad", Kind::Choice, 2, "", false, "Off"},
    {39, "Pad level", Kind::Float, 0, "dB", false, "0.0"},
    {40, "MIDI note map", Kind::Choice, 2, "", false, "Banks A + B"},
    {41, "Previous sound", Kind::Choice, 2, "", false, "Off"},
    {42, "Next sound", Kind::Choice, 2, "", false, "Off"},
    {43, "Hat stroke", Kind::Choice, 2, "", false, "Closed"},
    {44, "Assignable", Kind::Choice, 2, "", false, "Yes"},
    {45, "Phone kit available", Kind::Choice, 2, "", false, nullptr},
    {46, "Load phone kit", Kind::Choice, 2, "", false, "Off"},
    {63, "Pad map bank", Kind::Choice, 2, "", false, "Main drums"},
    {64, "Pick a pad", Kind::Choice, 2, "", false, "Off"},
    {65, "Waiting for pad", Kind::Choice, 2, "", false, "Off"},
    {66, "Source kit", Kind::Integer, 3264, "", false, nullptr},
    {67, "Paired sound", Kind::Integer, 3264, "", false, ""},
};

// The tests use the host and the helpers of InstrumentTest (start, block, left/right) on a plug-in
// loaded by that fixture.
class InstrumentObject : public InstrumentTest {};

// Checks one parameter through the host: its name, its unit label, effCanBeAutomated, its
// properties and, when `shown` is given, the display text of its current value.
void expectRow(kthost::Host& host, const TableRow& row) {
    // The index goes into every failure message, so a failure inside the loops below names its
    // parameter.
    SCOPED_TRACE(row.index);
    EXPECT_EQ(host.parameterName(row.index), row.name);
    EXPECT_EQ(host.parameterLabel(row.index), row.unit);
    EXPECT_EQ(host.dispatch(vst2::effCanBeAutomated, row.index), row.automatable ? 1 : 0);
    vst2::VstParameterProperties props;
    // The struct is zeroed first, so fields the plug-in leaves unwritten compare as 0; a Float row
    // expects no flags at all.
    std::memset(&props, 0, sizeof props);
    // The properties must be answered with 1 before they are read. A failing ASSERT leaves only
    // this call of expectRow.
    ASSERT_EQ(host.dispatch(vst2::effGetParameterProperties, row.index, 0, &props), 1);
    if (row.kind == Kind::Float) {
        EXPECT_EQ(props.flags, 0);
    } else {
        EXPECT_EQ(props.minInteger, 0);
        // A Choice with N labels spans 0..N-1, while an Integer row stores its maximum directly.
        // For example, Target pad with 32 labels gives maxInteger 31, and Source kit gives 3264.
        EXPECT_EQ(props.maxInteger, row.kind == Kind::Choice ? row.labels - 1 : row.labels);
    }
    if (row.shown != nullptr) {
        EXPECT_EQ(host.parameterDisplay(row.index), row.shown);
    }
}

TEST_F(InstrumentObject, ParameterTable) {
    // The loop checks the fixed rows. The two loops after it check the generated Tile rows at 10+n
    // and the Mapped pad rows at 46+n.
    for (const TableRow& row : kTable) expectRow(host, row);
    for (int n = 1; n <= 20; ++n) {
        const std::string name = "Tile " + std::to_string(n);
        expectRow(host, {10 + n, name.c_str(), Kind::Choice, 20, "", false, nullptr});
    }
    for (int n = 1; n <= 16; ++n) {
        const std::string name = "Mapped pad " + std::to_string(n);
        expectRow(host, {46 + n, name.c_str(), Kind::Integer, 3264, "", false, nullptr});
    }
    // Choice labels as the host enters them as text.
    EXPECT_EQ(host.setParameterText(param::TargetPad, "B16"), 1);
    EXPECT_EQ(host.parameter(param::TargetPad), 1.0f);
    // This puts the target back on the first pad, so later text entries start from slot 0.
    EXPECT_EQ(host.setParameterText(param::TargetPad, "A01"), 1);
    EXPECT_EQ(host.setParameterText(param::Sound, "24"), 1);
    // The program follows faction*6 + slot. With faction 0 and slot label "06" (index 5), the
    // program is 5.
    EXPECT_EQ(host.setParameterText(param::Slot, "06"), 1);
    EXPECT_EQ(host.program(), 5);
    // The slot is still 5, so faction 19 gives 19*6 + 5 = 119, the last program.
    EXPECT_EQ(host.setParameterText(param::Faction, FactionNames[19]), 1);
    EXPECT_EQ(host.program(), 119);
    // The browser and instrument labels are also accepted as their full name texts.
    EXPECT_EQ(host.setParameterText(param::Browser, FactionNames[0]), 1);
    EXPECT_EQ(host.setParameterText(param::Instrument, CategoryNames[8]), 1);
}

// The parameters' state right after construction, and that building the
// object told the host nothing.
TEST_F(InstrumentObject, FreshlyConstructed) {
    // The only host call made during construction is the version query, so nothing was automated
    // or announced.
    const std::vector<kthost::HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, vst2::audioMasterVersion);

    // After construction the sixteen bank A map names hold sound numbers 1 to 16 in slot order.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(soundNumberOf(host.parameter(param::MapName1 + i)), i + 1) << i;
    EXPECT_EQ(soundNumberOf(host.parameter(param::SourceInfo)), 33);
    EXPECT_EQ(soundNumberOf(host.parameter(param::PairedSound)), 0);
    EXPECT_EQ(host.parameter(param::CanAssign), 1.0f);
    EXPECT_EQ(host.parameter(param::WaitingPad), 0.0f);
    EXPECT_EQ(host.program(), 0);
    // These are the defaults of indices 0 to 9. Faction and Kit are at choice 0, and Tune at 0.5
    // is the centre of its range.
    const float defaults[10] = {0.75f, 0.0f, 0.0f, 0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.35f};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(host.parameter(i), defaults[i]) << i;
    // Every other editor parameter starts at 0. The exceptions skipped here either have their own
    // checks (CanAssign, map names, PadLevel), or depend on the catalogue (PhoneKitAvailable), or
    // show a sound number (SourceInfo).
    for (int i = param::Terminal; i < param::Count; ++i) {
        if (i == param::CanAssign || i == param::PhoneKitAvailable || (i >= param::MapName1 && i < param::MapBank) ||
            i == param::SourceInfo || i == param::PadLevel)
            continue;
        EXPECT_EQ(host.parameter(i), 0.0f) << i;
    }
    // PadLevel covers -24..+6 dB, so 0.8 * 30 - 24 = 0 dB. This matches the "0.0" display in the
    // table.
    EXPECT_EQ(host.parameter(param::PadLevel), 0.8f);
    // The gallery deals every faction once.
    std::vector<int> seen(20, 0);
    // Each tile's value is snapped to one of 20 choices and counted. A count of exactly 1 for
    // every faction means the twenty tiles form a permutation.
    for (int n = 0; n < 20; ++n) ++seen[static_cast<std::size_t>(choiceIndex(host.parameter(param::Gallery1 + n), 20))];
    for (int f = 0; f < 20; ++f) EXPECT_EQ(seen[static_cast<std::size_t>(f)], 1) << f;
}

TEST_F(InstrumentObject, Programs) {
    // Program names are the kit names cut to 24 characters.
    for (int p = 0; p < ProgramCount; ++p)
        EXPECT_EQ(host.programNameIndexed(p), std::string(KitNames[p]).substr(0, 24)) << p;
    // Index 120 lies past the last program, 119, and yields an empty name.
    EXPECT_EQ(host.programNameIndexed(120), "");
}

TEST_F(InstrumentObject, SelectingAProgramSetsLevelFactionSlotAndMacros) {
    start();
    // All ten performance parameters are first moved away from their defaults, so the program
    // change has something to undo.
    for (int i = 0; i < 10; ++i) host.setParameter(i, 0.9f);
    // Program 7 = faction 1 * 6 + slot 1, which the Faction and Slot checks below confirm.
    host.setProgram(7);
    EXPECT_EQ(host.program(), 7);
    EXPECT_EQ(host.parameterDisplay(param::Level), "75%");
    EXPECT_EQ(host.parameter(param::Faction), choiceValue(1, kFactionLabels));
    EXPECT_EQ(host.parameter(param::Slot), choiceValue(1, kSlotLabels));
    const char* macros[] = {"35%", "50%", "35%", "38%", "+0.0 st", "50%", "35%"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(host.parameterDisplay(param::Drive + i), macros[i]) << i;
    // The raw Tune value is checked as well, because a slightly negative value also displays as
    // "-0.0 st" and a small positive one as "+0.0 st".
    EXPECT_FLOAT_EQ(host.parameter(param::Tune), 0.5f);
}

TEST_F(InstrumentObject, DisplayTexts) {
    struct Case {
        vst2::int32 index;
        float value;
        const char* text;
    };
    // 0.355 rounds to "36%". Tune spans -12..+12 semitones and keeps the minus sign of -0.04 as
    // "-0.0 st", while PadLevel (-24..+6 dB) shows -0.04 dB as "0.0" without a sign.
    const Case cases[] = {
        {param::Level, 0.75f, "75%"},
        {param::Level, 0.0f, "0%"},
        {param::Level, 1.0f, "100%"},
        {param::Drive, 0.355f, "36%"},
        {param::Tune, rangeValue(3.0f, -12.0f, 12.0f), "+3.0 st"},
        {param::Tune, 0.0f, "-12.0 st"},
        {param::Tune, 1.0f, "+12.0 st"},
        {param::Tune, rangeValue(-0.04f, -12.0f, 12.0f), "-0.0 st"},
        {param::PadLevel, rangeValue(-0.04f, -24.0f, 6.0f), "0.0"},
        {param::PadLevel, 0.0f, "-24.0"},
    };
    // The editor is switched on before any case is set, so the editor parameters among the cases
    // are set and read with the editor on.
    host.setParameter(param::Terminal, 1.0f);
    for (const Case& c : cases) {
        host.setParameter(c.index, c.value);
        EXPECT_EQ(host.parameterDisplay(c.index), c.text) << c.index << " " << c.value;
    }
}

TEST_F(InstrumentObject, DisplayTextsOfNames) {
    // Faction 4 and slot 2 select program 4*6 + 2 = 26, whose kit name the Slot display shows, cut
    // to 31 characters.
    host.setParameter(param::Faction, choiceValue(4, kFactionLabels));
    host.setParameter(param::Slot, choiceValue(2, kSlotLabels));
    EXPECT_EQ(host.parameterDisplay(param::Faction), FactionNames[4]);
    EXPECT_EQ(host.parameterDisplay(param::Slot), std::string(KitNames[26]).substr(0, 31));

    host.setParameter(param::Terminal, 1.0f);
    // Slots 0 to 15 are bank A and slots 16 to 31 are bank B, numbered slot % 16 + 1. For example,
    // slot 17 gives "B02", followed by a separator and the factory name of that slot in program
    // 26, all cut to 31 characters.
    for (int slot : {0, 5, 17, 31}) {
        host.setParameter(param::TargetPad, choiceValue(slot, kPadLabels));
        char head[8];
        std::snprintf(head, sizeof head, "%c%02d", slot < 16 ? 'A' : 'B', slot % 16 + 1);
        const std::string expected = (std::string(head) + " \xC2\xB7 " + factorySlotName(26, slot)).substr(0, 31);
        EXPECT_EQ(host.parameterDisplay(param::TargetPad), expected) << slot;
    }
    host.setParameter(param::TargetPad, choiceValue(17, kPadLabels));
    // Only the first six bytes are compared: "B02 " and the two-byte separator, whatever the slot
    // name is.
    EXPECT_EQ(host.parameterDisplay(param::TargetPad).substr(0, 6), "B02 \xC2\xB7");

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(host.parameterDisplay(param::MapName1 + i), factorySlotName(26, i).substr(0, 31)) << i;
    // Switching MapBank to 1 makes the same sixteen map names show bank B, slots 16 to 31.
    host.setParameter(param::MapBank, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(host.parameterDisplay(param::MapName1 + i), factorySlotName(26, 16 + i).substr(0, 31)) << i;

    // Texts the framework shows itself.
    EXPECT_EQ(host.parameterDisplay(param::HatPart), "Closed");
    // A gallery tile shows some non-empty name; its exact text is not fixed here.
    EXPECT_EQ(host.parameterDisplay(param::Gallery1 + 3).empty(), false);
}

TEST_F(InstrumentObject, DisplayTextsOfTheBrowser) {
    int f = 0, g = 0;
    // This finds the first faction with at least three hi-hats; the ASSERT stops the test when no
    // faction has them.
    for (f = 0; f < FactionCount; ++f)
        if (groupSize(f, CategoryHats) >= 3) break;
    ASSERT_LT(f, FactionCount) << "catalogue not filled";
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::TargetPad, choiceValue(6, kPadLabels));
    // Faction, then instrument, then sound are set on every pass, in that order. Changing the
    // faction or the instrument moves the position back to 0 (see PositionStaysInsideTheGroup), so
    // the sound has to come last.
    for (g = 0; g < CategoryCount; ++g) {
        host.setParameter(param::SourceFaction, choiceValue(f, kFactionLabels));
        host.setParameter(param::Instrument, choiceValue(g, CategoryCount));
        const int m = groupSize(f, g);
        // Empty groups in this faction are skipped.
        if (m < 1) continue;
        // The last entry of the group is browsed, so the position counter shows m of m.
        const int k = m - 1;
        host.setParameter(param::Sound, choiceValue(k, kSoundLabels));
        const SoundRef s = groupEntry(f, g, k);
        // Sound and kit names are indexed by program, so the entry's kit design is turned into its
        // program first.
        const int q = KitDesignProgram[s.kitDesign];
        SCOPED_TRACE(g);
        EXPECT_EQ(host.parameterDisplay(param::Sound), SoundNames[q][s.pad]);
        char info[96];
        // For example, with k = 2 and m = 3 the source info is the kit name followed by " 03/03",
        // cut to 31 characters.
        std::snprintf(info, sizeof info, "%s %02d/%02d", KitNames[q], k + 1, m);
        EXPECT_EQ(host.parameterDisplay(param::SourceInfo), std::string(info).substr(0, 31));
        // Only hi-hats have a pair. The browsed hat entry is the closed stroke, so its pair is pad
        // 3 of the same program.
        if (g == CategoryHats)
            EXPECT_EQ(host.parameterDisplay(param::PairedSound), SoundNames[q][3]);
        else
            EXPECT_EQ(host.parameterDisplay(param::PairedSound), "");
    }
    // The open hi-hat shows the closed one as its pair.
    host.setParameter(param::SourceFaction, choiceValue(f, kFactionLabels));
    host.setParameter(param::Instrument, choiceValue(CategoryHats, CategoryCount));
    host.setParameter(param::Sound, choiceValue(0, kSoundLabels));
    // HatPart 1 picks the open stroke: Sound then shows pad 3, and the pair flips to the closed
    // pad 2.
    host.setParameter(param::HatPart, 1.0f);
    const SoundRef s = groupEntry(f, CategoryHats, 0);
    const int q = KitDesignProgram[s.kitDesign];
    EXPECT_EQ(host.parameterDisplay(param::Sound), SoundNames[q][3]);
    EXPECT_EQ(host.parameterDisplay(param::PairedSound), SoundNames[q][2]);
}

// The engine plays once switched on; a second prepare (after a new sample
// rate) re-initialises it completely: the render after it equals that of
// a fresh instance.
TEST_F(InstrumentObject, PrepareInitialisesTheEngine) {
    // A second plug-in instance serves as the reference for what a fresh engine renders.
    kthost::Host fresh;
    ASSERT_TRUE(fresh.load(KT_PLUGIN_PATH)) << fresh.error();
    const std::vector<kthost::MidiMessage> notes = {midi(0, 0x90, 36, 110), midi(100, 0x90, 38, 90),
                                                    midi(200, 0x90, 42, 100)};
    auto play = [&](kthost::Host& h) {
        kthost::RenderResult r = kthost::renderSequence(h, notes, 4800, 480);
        return r;
    };

    start();
    const kthost::RenderResult first = play(host);
    const Level level = measure(first.left, first.right);
    // The first render must be audible and must stay below full scale.
    EXPECT_GT(level.peak, 0.05f);
    EXPECT_LT(level.peak, 1.0f);

    // A long note rings; a new rate and switching on again silence it.
    host.sendEvents({midi(0, 0x90, 36, 127)});
    block(128);
    EXPECT_GT(measure(left, right).peak, 0.0f);
    host.mainsChanged(false);
    host.setSampleRate(48000.0f);
    host.mainsChanged(true);
    block(512);
    // After the mains cycle with a new rate, the ringing note is gone: prepare cleared every
    // voice.
    EXPECT_EQ(measure(left, right).peak, 0.0f);
    const kthost::RenderResult again = play(host);

    // The fresh instance goes through the same rate, block size and switch-on. Its two blocks
    // mirror the 128 and 512 frames the main host processed around its restart.
    fresh.open();
    fresh.setSampleRate(48000.0f);
    fresh.setBlockSize(512);
    fresh.mainsChanged(true);
    std::vector<float> l, r;
    fresh.processBlock(128, l, r);
    fresh.processBlock(512, l, r);
    const kthost::RenderResult reference = play(fresh);
    ASSERT_EQ(again.left.size(), reference.left.size());
    // The comparison is exact, sample for sample, so any state that survived prepare would show
    // up.
    EXPECT_EQ(again.left, reference.left);
    EXPECT_EQ(again.right, reference.right);
}

// prepare initialises the engine with the kit of the current program (from
// faction and slot, not the last program the host selected): switched on
// with faction 15 chosen beforehand, or chosen later and prepared again,
// the kit plays the same; a kit only selected into a running engine does
// not start from the same state.
TEST_F(InstrumentObject, PrepareLoadsTheCurrentProgram) {
    kthost::Host later;
    ASSERT_TRUE(later.load(KT_PLUGIN_PATH)) << later.error();
    const std::vector<kthost::MidiMessage> notes = {midi(0, 0x90, 36, 110), midi(50, 0x90, 37, 90)};
    // Faction 15 with slot 0 is program 90, chosen before the first prepare.
    host.setParameter(param::Faction, choiceValue(15, kFactionLabels));
    start();
    const kthost::RenderResult a = kthost::renderSequence(host, notes, 2400, 240);
    EXPECT_GT(measure(a.left, a.right).peak, 0.01f);

    // This instance starts with the default program. Faction 15 is chosen while it runs, and only
    // the second prepare loads it.
    later.open();
    later.setSampleRate(48000.0f);
    later.setBlockSize(512);
    later.mainsChanged(true);
    later.setParameter(param::Faction, choiceValue(15, kFactionLabels));
    later.mainsChanged(false);
    later.setSampleRate(48000.0f);
    later.mainsChanged(true);
    const kthost::RenderResult b = kthost::renderSequence(later, notes, 2400, 240);
    // Equal output shows that prepare built the kit from faction and slot, exactly as when the
    // faction was set before start.
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

// reset silences every voice but keeps kit and pad map.
TEST_F(InstrumentObject, ResetSilencesAndKeepsTheKit) {
    start();
    host.sendEvents({midi(0, 0x90, 36, 127)});
    block(128);
    ASSERT_GT(measure(left, right).peak, 0.0f);
    host.setProgram(0);  // the framework resets before the next block
    block(256);
    // Silence in the next block shows that the reset cut the ringing note.
    EXPECT_EQ(measure(left, right).peak, 0.0f);
    host.sendEvents({midi(0, 0x90, 36, 127)});
    block(256);
    // The same note sounds again, so the kit and pad map survived the reset.
    EXPECT_GT(measure(left, right).peak, 0.01f);
}

// The helpers on an object of the test's own, with a recording host.
struct Probe : KestruneTessaly {
    struct Change {
        int32_t index;
        float plain;
    };
    void parameterChanged(int32_t index, float plain) override {
        changes.push_back({index, plain});
        KestruneTessaly::parameterChanged(index, plain);
    }
    std::vector<Change> changes;
};

// The host callback is a plain function with no context pointer, so it records into a global that
// SetUp clears.
std::vector<kthost::HostCall> gProbeCalls;
// This host callback records each call and answers 0 to all of them.
vst2::intptr probeHost(vst2::AEffect*, vst2::int32 opcode, vst2::int32 index, vst2::intptr value, void*, float opt) {
    gProbeCalls.push_back({opcode, index, value, opt, {}});
    return 0;
}

class InstrumentObjectDirect : public ::testing::Test {
  protected:
    // The zeroed AEffect and probeHost are wired into the probe, so host calls land in
    // gProbeCalls.
    void SetUp() override {
        gProbeCalls.clear();
        std::memset(&effect, 0, sizeof effect);
        probe.effect = &effect;
        probe.hostCallback = probeHost;
    }
    // Counts the audioMasterAutomate calls for one parameter index.
    std::size_t automates(int32_t index) const {
        std::size_t n = 0;
        for (const kthost::HostCall& c : gProbeCalls)
            if (c.opcode == vst2::audioMasterAutomate && c.index == index) ++n;
        return n;
    }
    vst2::AEffect effect;
    Probe probe;
};

TEST_F(InstrumentObjectDirect, SetParameterValueSkipsUnchangedValues) {
    probe.setParameterValue(param::Sound, 3.0f);
    ASSERT_EQ(probe.intParameter(param::Sound), 3);
    probe.changes.clear();
    gProbeCalls.clear();
    // Setting 3 again, or a value a few float steps above 3, counts as unchanged: there is no
    // change callback and no host call.
    for (float v : {3.0f, 3.0000005f}) {
        probe.setParameterValue(param::Sound, v);
        EXPECT_TRUE(probe.changes.empty()) << v;
        EXPECT_TRUE(gProbeCalls.empty()) << v;
    }
    // A Choice keeps the normalized 3.1/23 but hands on the snapped 3.
    probe.setParameterValue(param::Sound, 3.1f);
    // Sound has 24 labels, so plain values span 0..23 and the stored normalized value is plain /
    // 23.
    EXPECT_EQ(probe.cellValue(param::Sound), 3.1f / 23.0f);
    ASSERT_FALSE(probe.changes.empty());
    EXPECT_EQ(probe.changes[0].index, param::Sound);
    EXPECT_EQ(probe.changes[0].plain, 3.0f);
    ASSERT_GE(automates(param::Sound), 1u);
    // The automate call comes last, after the plug-in was told of the change.
    EXPECT_EQ(gProbeCalls.back().opcode, vst2::audioMasterAutomate);
}

TEST_F(InstrumentObjectDirect, SetParameterValueStoresThenTellsThenAnnounces) {
    probe.setParameterValue(param::Level, 20.0f);
    ASSERT_EQ(probe.changes.size(), 1u);
    EXPECT_EQ(probe.changes[0].index, param::Level);
    // Level takes plain percent, so plain 20 is handed on as 20 and sent to the host normalized as
    // 0.2.
    EXPECT_FLOAT_EQ(probe.changes[0].plain, 20.0f);
    ASSERT_EQ(gProbeCalls.size(), 1u);
    EXPECT_EQ(gProbeCalls[0].opcode, vst2::audioMasterAutomate);
    EXPECT_EQ(gProbeCalls[0].index, param::Level);
    EXPECT_FLOAT_EQ(gProbeCalls[0].opt, 0.2f);
    // Out of range: nothing at all.
    probe.changes.clear();
    gProbeCalls.clear();
    // Index 68, one past the highest index (67) in the table, and index -1 are both ignored
    // without a callback.
    probe.setParameterValue(68, 1.0f);
    probe.setParameterValue(-1, 1.0f);
    EXPECT_TRUE(probe.changes.empty());
    EXPECT_TRUE(gProbeCalls.empty());
    // Without a host nothing is sent, the value is set all the same.
    probe.hostCallback = nullptr;
    probe.setParameterValue(param::Level, 40.0f);
    // Plain 40 is stored as the normalized 0.4.
    EXPECT_FLOAT_EQ(probe.cellValue(param::Level), 0.4f);
    EXPECT_TRUE(gProbeCalls.empty());
}

TEST_F(InstrumentObjectDirect, CurrentProgramIndexAndIntParameter) {
    struct Case {
        float faction, slot;
        int32_t program;
    };
    // Fractional cells snap to the nearest choice. For example, faction 2.5 and slot 0.49 become 3
    // and 0, giving 3*6 + 0 = 18, and 19.4 and 5.4 become 19 and 5, giving 119.
    const Case cases[] = {{19, 5, 119}, {0, 0, 0}, {3, 4, 22}, {2.5f, 0.49f, 18}, {19.4f, 5.4f, 119}};
    for (const Case& c : cases) {
        probe.setCellValue(param::Faction, c.faction / 19.0f);
        probe.setCellValue(param::Slot, c.slot / 5.0f);
        EXPECT_EQ(probe.currentProgramIndex(), c.program) << c.faction << " " << c.slot;
    }
    // The cell is 0.5625, which is (0.5625 - 0.5) * 24 = +1.5 semitones. intParameter rounds this
    // half away from zero to 2.
    probe.setCellValue(param::Tune, 0.5f / 24.0f * 3.0f + 0.5f);  // +1.5 st rounds away from zero
    EXPECT_EQ(probe.intParameter(param::Tune), 2);
    // The cell is 0.4375, which is -1.5 semitones and rounds to -2.
    probe.setCellValue(param::Tune, 0.5f - 0.0625f);  // -1.5 st
    EXPECT_EQ(probe.intParameter(param::Tune), -2);
    // An index outside the table reads as 0.
    EXPECT_EQ(probe.intParameter(1000), 0);
}

TEST_F(InstrumentObjectDirect, FieldsAfterConstruction) {
    // loadedProgram -1 means that no program has been loaded into the engine yet.
    EXPECT_EQ(probe.loadedProgram, -1);
    EXPECT_EQ(probe.lastTempo, -1.0f);
    EXPECT_NE(probe.engine, nullptr);
    EXPECT_EQ(probe.engineRelease, &std::free);
    EXPECT_EQ(probe.padMapVersion.load(), 1u);
    EXPECT_EQ(probe.padMapWriters.load(), 0);
    EXPECT_EQ(probe.padMapProgram.load(), 0);
    EXPECT_EQ(probe.auditionRequest.load(), 0u);
    EXPECT_FALSE(probe.restoring.load());
    EXPECT_EQ(probe.liveNoteCount, 0);
    // Every pad map entry starts on its default source, at gain 1 and 0 dB.
    for (const PadMapEntry& e : probe.padMap) {
        EXPECT_EQ(sourceCodeOfWord(e.soundAndGain.load()), SourceCodeDefault);
        EXPECT_EQ(gainOfWord(e.soundAndGain.load()), 1.0f);
        EXPECT_EQ(e.levelDb.load(), 0.0f);
    }
    EXPECT_STREQ(probe.effectName, "Kestrune Tessaly");
    EXPECT_STREQ(probe.vendorName, "Kestrune");
    EXPECT_EQ(probe.uniqueId, vst2::fourCC('K', 'R', 'X', '1'));
    EXPECT_TRUE(probe.isSynth);
    EXPECT_TRUE(probe.receivesMidi);
    EXPECT_FALSE(probe.sendsMidi);
    EXPECT_EQ(probe.sampleRate, 44100.0);
    EXPECT_EQ(probe.blockSize, 128);
    EXPECT_FALSE(probe.prepared);
    // The engine block stays zero until the first prepare.
    const auto* bytes = reinterpret_cast<const unsigned char*>(probe.engine);
    bool zero = true;
    // The scan stops at the first non-zero byte.
    for (uint32_t i = 0; i < engineSize() && zero; ++i) zero = bytes[i] == 0;
    EXPECT_TRUE(zero);
}

TEST_F(InstrumentObjectDirect, PrepareAndResetWithoutAnEngine) {
    // The engine is released by hand and the pointer is nulled, so the destructor has nothing left
    // to release (see the lifetime test).
    probe.engineRelease(probe.engine);
    probe.engine = nullptr;
    probe.setCellValue(param::Faction, 6.0f / 19.0f);
    probe.setCellValue(param::Slot, 2.0f / 5.0f);
    probe.prepare(512, 48000.0);
    // Even without an engine, prepare records the program: 6*6 + 2 = 38. lastTempo stays -1.
    EXPECT_EQ(probe.loadedProgram, 38);
    EXPECT_EQ(probe.lastTempo, -1.0f);
    probe.liveNoteCount = 5;
    probe.reset();
    // reset clears the live note count without an engine as well.
    EXPECT_EQ(probe.liveNoteCount, 0);
}

TEST_F(InstrumentObjectDirect, PrepareInitialisesAndForgetsWhatWasSent) {
    // Faction 2 with the default slot 0 is program 12.
    probe.setCellValue(param::Faction, 2.0f / 19.0f);
    probe.prepare(256, 96000.0);
    EXPECT_EQ(probe.loadedProgram, 12);
    EXPECT_EQ(probe.engine->mainKit.design, static_cast<int32_t>(ProgramKitDesign[12]));
    // Every engine slot has design -1 after prepare, so nothing that was sent to it earlier
    // remains.
    for (int32_t s = 0; s < EngineSlotCount; ++s) EXPECT_EQ(probe.engine->slots[s].design, -1) << s;
    EXPECT_EQ(probe.lastTempo, -1.0f);
}

// Counts the calls of countingRelease, which still frees the block.
int gReleased = 0;
void countingRelease(void* block) {
    ++gReleased;
    std::free(block);
}

TEST(InstrumentObjectLifetime, DestructorReleasesTheEngineThroughItsReleaseFunction) {
    gReleased = 0;
    {
        KestruneTessaly plugin;
        plugin.engineRelease = countingRelease;
    }
    // The destructor released the engine exactly once, through whatever release function was set
    // at that time.
    EXPECT_EQ(gReleased, 1);
    {
        KestruneTessaly plugin;
        plugin.engineRelease(plugin.engine);
        plugin.engine = nullptr;
        plugin.engineRelease = countingRelease;
    }
    // The count does not change when the engine is already null: the destructor calls no release
    // function then.
    EXPECT_EQ(gReleased, 1);
}

}  // namespace
}  // namespace ktest
