// What the instrument's dispatcher answers itself: the current program from
// faction and slot, set-program with its pad map reset, the MIDI program,
// category and key names, and state chunks under the restoring flag; and
// which parameters the host may set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "tests/instrument/object_support.h"

namespace ktest {
namespace {

// A fixture that opens and starts the instrument before each test, so every query below runs on a
// switched-on plug-in.
class InstrumentHostQueries : public InstrumentTest {
  protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        start();
    }

    // Passes the MIDI channel in the index slot and the record as the pointer, with value 0, as
    // the MIDI program and key queries below expect.
    vst2::intptr query(vst2::int32 opcode, vst2::int32 channel, void* record) {
        return host.dispatch(opcode, channel, 0, record);
    }

    // A browser group with at least n entries (category Kick upwards).
    bool findGroup(int n, int& faction, int& category) {
        // Searches faction by faction, then category by category. On success, faction and category
        // are left at the first match. On failure they end at FactionCount and CategoryCount,
        // which are out of range, so callers must check the result.
        for (faction = 0; faction < FactionCount; ++faction)
            for (category = 0; category < CategoryCount; ++category)
                if (groupSize(faction, category) >= n) return true;
        return false;
    }
};

TEST_F(InstrumentHostQueries, CurrentProgramComesFromFactionAndSlot) {
    // A direct setProgram is reported as is. After that, the current program is read as faction ×
    // 6 + slot: faction 3 with slot 4 gives 22, and both at 1.0 give 19 × 6 + 5 = 119.
    host.setProgram(50);
    EXPECT_EQ(host.program(), 50);
    host.setParameter(param::Faction, choiceValue(3, kFactionLabels));
    host.setParameter(param::Slot, choiceValue(4, kSlotLabels));
    EXPECT_EQ(host.program(), 22);
    EXPECT_EQ(host.programName(), std::string(KitNames[22]).substr(0, 24));
    host.setParameter(param::Faction, 1.0f);
    host.setParameter(param::Slot, 1.0f);
    EXPECT_EQ(host.program(), 119);
    EXPECT_EQ(host.programName(), std::string(KitNames[119]).substr(0, 24));
    // Raw host values are rounded where they are read: 0.5 of 20 labels is 9.5.
    host.setParameter(param::Faction, 0.5f);
    host.setParameter(param::Slot, 0.0f);
    // A faction of 0.5 is 9.5, which rounds up to 10; with slot 0 this gives 10 × 6 = 60.
    EXPECT_EQ(host.program(), 60);
}

TEST_F(InstrumentHostQueries, ProgramNameIsCutTo24Characters) {
    for (int p = 0; p < ProgramCount; ++p) {
        host.setParameter(param::Faction, choiceValue(p / 6, kFactionLabels));
        host.setParameter(param::Slot, choiceValue(p % 6, kSlotLabels));
        char buffer[64];
        // Filling the buffer with 'x' first means a missing terminator would show up as extra
        // characters in the compared string.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(host.dispatch(vst2::effGetProgramName, 0, 0, buffer), 0);
        const std::string expected = std::string(KitNames[p]).substr(0, 24);
        EXPECT_EQ(std::string(buffer), expected) << p;
    }
    // A null buffer is answered with 0 without writing anything.
    EXPECT_EQ(host.dispatch(vst2::effGetProgramName, 0, 0, nullptr), 0);
}

TEST_F(InstrumentHostQueries, SetProgramClearsThePadMapAndSelects) {
    ASSERT_GE(groupSize(1, CategoryToms), 1) << "catalogue not filled";
    // On program 0: one assignment and a level on slot A06.
    const int assigned = assignThroughEditor(host, 5, 1, CategoryToms, 0);
    // Sets −6 dB in the range −24 to 6, which is (−6 + 24) / 30 = 0.6 normalized, so the reset to
    // 0 dB (0.8) below is a visible change.
    host.setParameter(param::PadLevel, rangeValue(-6.0f, -24.0f, 6.0f));
    ASSERT_EQ(mappedNumbers(host)[5], assigned);

    host.clearCalls();
    host.setProgram(7);
    EXPECT_EQ(host.program(), 7);
    // setProgram resets the pad level with at least one announcement and restores the factory map
    // of program 7: bank 0 holds slots 0 to 15, and bank 1 (MapBank 1.0) holds slots 16 to 31.
    EXPECT_EQ(host.parameter(param::PadLevel), rangeValue(0.0f, -24.0f, 6.0f));
    EXPECT_GE(automateCount(host, param::PadLevel), 1u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mappedNumbers(host)[i], factorySlotNumber(7, i)) << i;
    host.setParameter(param::MapBank, 1.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mappedNumbers(host)[i], factorySlotNumber(7, 16 + i)) << i;
    host.setParameter(param::MapBank, 0.0f);

    // The reset also happens for the program that is current already.
    const int again = assignThroughEditor(host, 5, 1, CategoryToms, 0);
    ASSERT_EQ(mappedNumbers(host)[5], again);
    // Choosing program 7 while it is already current still clears the fresh assignment on slot 5.
    host.setProgram(7);
    EXPECT_EQ(mappedNumbers(host)[5], factorySlotNumber(7, 5));
    EXPECT_EQ(host.program(), 7);
}

TEST_F(InstrumentHostQueries, SetProgramOutOfRangeChangesNothing) {
    ASSERT_GE(groupSize(1, CategoryToms), 1) << "catalogue not filled";
    host.setProgram(9);
    const int assigned = assignThroughEditor(host, 5, 1, CategoryToms, 0);
    host.setParameter(param::Level, 0.2f);
    host.setParameter(param::PadLevel, rangeValue(-6.0f, -24.0f, 6.0f));
    const float padLevel = host.parameter(param::PadLevel);
    // 120 is one past the last program, and INT32_MIN is the lowest 32-bit value. Every value in
    // the list must leave the program, the map, both levels and the host calls untouched.
    std::vector<vst2::intptr> values = {120, -1, 1000, std::numeric_limits<vst2::int32>::min()};
    if (sizeof(vst2::intptr) == 8) {
        // Beyond 32 bits: the low half would name program 7.
        values.push_back(static_cast<vst2::intptr>((static_cast<std::int64_t>(1) << 32) + 7));
        values.push_back(static_cast<vst2::intptr>(-(static_cast<std::int64_t>(1) << 32) + 7));
    }
    for (vst2::intptr v : values) {
        host.clearCalls();
        host.setProgram(v);
        EXPECT_EQ(host.program(), 9) << v;
        EXPECT_EQ(mappedNumbers(host)[5], assigned) << v;
        EXPECT_EQ(host.parameter(param::PadLevel), padLevel) << v;
        EXPECT_EQ(host.parameter(param::Level), 0.2f) << v;
        EXPECT_EQ(host.countCalls(vst2::audioMasterAutomate), 0u) << v;
    }
}

// Selecting the current program again on a default map announces nothing:
// values that do not change are not sent.
TEST_F(InstrumentHostQueries, SetProgramOnAnUnchangedMapAnnouncesNothing) {
    host.clearCalls();
    host.setProgram(0);
    EXPECT_EQ(host.countCalls(vst2::audioMasterAutomate), 0u);
    // The default map of program 0 reads sound numbers 1 to 16 in order.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mappedNumbers(host)[i], i + 1);
}

TEST_F(InstrumentHostQueries, CurrentMidiProgram) {
    host.setProgram(7);
    vst2::MidiProgramName record;
    // The 0x5A fill makes any field the plug-in leaves unwritten, or any name padding it skips,
    // stand out.
    std::memset(&record, 0x5A, sizeof record);
    record.thisProgramIndex = 99;  // ignored: the current program is reported
    EXPECT_EQ(query(vst2::effGetCurrentMidiProgram, 0, &record), 7);
    const uint32_t design = ProgramKitDesign[7];
    EXPECT_EQ(record.thisProgramIndex, 7);
    EXPECT_EQ(std::string(record.name), std::string(KitNames[7]).substr(0, 63));
    for (std::size_t i = std::strlen(record.name); i < sizeof record.name; ++i) EXPECT_EQ(record.name[i], 0) << i;
    // The kit design is split across two fields: the low 7 bits (design % 128) go into midiProgram
    // and the rest into the bank LSB, with the MSB zero. Parent category 1 is program 7's faction
    // (7 / 6).
    EXPECT_EQ(static_cast<unsigned char>(record.midiProgram), design % 128);
    EXPECT_EQ(record.midiBankMsb, 0);
    EXPECT_EQ(static_cast<unsigned char>(record.midiBankLsb), design / 128);
    EXPECT_EQ(record.reserved, 0);
    EXPECT_EQ(record.parentCategoryIndex, 1);
    EXPECT_EQ(record.flags, 0);

    // Channel 15 is still accepted, even with a null record. Channels 16, −1 and 1000 answer −1
    // and leave every byte of the record as it was.
    EXPECT_EQ(query(vst2::effGetCurrentMidiProgram, 15, nullptr), 7);
    vst2::MidiProgramName untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    for (vst2::int32 channel : {16, -1, 1000}) {
        vst2::MidiProgramName r = untouched;
        EXPECT_EQ(query(vst2::effGetCurrentMidiProgram, channel, &r), -1) << channel;
        EXPECT_EQ(std::memcmp(&r, &untouched, sizeof r), 0) << channel;
    }
}

TEST_F(InstrumentHostQueries, MidiProgramNameOfAnyProgram) {
    for (int p : {0, 57, 119}) {
        vst2::MidiProgramName record;
        std::memset(&record, 0x5A, sizeof record);
        record.thisProgramIndex = p;
        // The answer is always the program count of 120, whatever index is asked. The parent
        // category is the faction p / 6, so 57 gives 9.
        EXPECT_EQ(query(vst2::effGetMidiProgramName, 3, &record), 120);
        EXPECT_EQ(record.thisProgramIndex, p);
        EXPECT_EQ(std::string(record.name), std::string(KitNames[p]).substr(0, 63));
        EXPECT_EQ(static_cast<unsigned char>(record.midiProgram), ProgramKitDesign[p] % 128);
        EXPECT_EQ(static_cast<unsigned char>(record.midiBankLsb), ProgramKitDesign[p] / 128);
        EXPECT_EQ(record.parentCategoryIndex, p / 6);
    }
    EXPECT_EQ(query(vst2::effGetMidiProgramName, 0, nullptr), 120);
    vst2::MidiProgramName untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    // Out-of-range program indexes still answer 120 but leave the record byte for byte unchanged;
    // channel 16 answers 0 and leaves it unchanged too.
    for (vst2::int32 program : {120, -1, 5000}) {
        vst2::MidiProgramName r = untouched;
        r.thisProgramIndex = program;
        vst2::MidiProgramName expected = r;
        EXPECT_EQ(query(vst2::effGetMidiProgramName, 0, &r), 120) << program;
        EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0) << program;
    }
    vst2::MidiProgramName r = untouched;
    r.thisProgramIndex = 3;
    EXPECT_EQ(query(vst2::effGetMidiProgramName, 16, &r), 0);
    EXPECT_EQ(r.midiBankMsb, untouched.midiBankMsb);
}

TEST_F(InstrumentHostQueries, MidiProgramCategory) {
    for (int cat : {0, 19}) {
        vst2::MidiProgramCategory record;
        std::memset(&record, 0x5A, sizeof record);
        record.thisCategoryIndex = cat;
        EXPECT_EQ(query(vst2::effGetMidiProgramCategory, 0, &record), 20);
        // A category name is the faction name, " / " and its description, cut to 63 characters.
        // Categories are top level, so the parent is −1.
        const std::string expected = (std::string(FactionNames[cat]) + " / " + FactionDescriptions[cat]).substr(0, 63);
        EXPECT_EQ(record.thisCategoryIndex, cat);
        EXPECT_EQ(std::string(record.name), expected);
        for (std::size_t i = std::strlen(record.name); i < sizeof record.name; ++i) EXPECT_EQ(record.name[i], 0) << i;
        EXPECT_EQ(record.parentCategoryIndex, -1);
        EXPECT_EQ(record.flags, 0);
    }
    vst2::MidiProgramCategory untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    // Categories 20 and −1 answer 20 without touching the record; channel 16 answers 0.
    for (vst2::int32 cat : {20, -1}) {
        vst2::MidiProgramCategory r = untouched;
        r.thisCategoryIndex = cat;
        const vst2::MidiProgramCategory expected = r;
        EXPECT_EQ(query(vst2::effGetMidiProgramCategory, 0, &r), 20);
        EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
    }
    EXPECT_EQ(query(vst2::effGetMidiProgramCategory, 0, nullptr), 20);
    vst2::MidiProgramCategory r = untouched;
    r.thisCategoryIndex = 2;
    EXPECT_EQ(query(vst2::effGetMidiProgramCategory, 16, &r), 0);
    EXPECT_EQ(r.parentCategoryIndex, untouched.parentCategoryIndex);
}

TEST_F(InstrumentHostQueries, MidiKeyNames) {
    host.setProgram(13);
    struct Case {
        int program;
        int key;
        bool legacy;
        int slot;  // -1: no name
    };
    // Program −1 means the current program, 13. With the default note map, keys 36 to 51 name
    // slots 0 to 15 and 52 to 67 name slots 16 to 31. Keys 68 and 76 to 91 name bank-A slots again
    // (68 → 8, 76 → 0, 91 → 15). With the legacy map, 60 names slot 0 and 52 names nothing. For
    // program 42, key 60 names slot 24.
    const Case cases[] = {
        {-1, 36, false, 0},       {-1, 51, false, 15}, {-1, 52, false, 16},  {-1, 67, false, 31},  {-1, 68, false, 8},
        {-1, 76, false, 0},       {-1, 91, false, 15}, {-1, 20, false, -1},  {-1, 35, false, -1},  {-1, 92, false, -1},
        {-1, 60, true, 0},        {-1, 52, true, -1},  {-1, 127, false, -1}, {-1, 128, false, -1}, {-1, -1, false, -1},
        {-1, 1 << 20, false, -1}, {42, 36, false, 0},  {42, 60, false, 24},  {120, 36, false, -1}, {-2, 36, false, -1},
    };
    for (const Case& c : cases) {
        host.setParameter(param::NoteMap, c.legacy ? 1.0f : 0.0f);
        vst2::MidiKeyName record;
        std::memset(&record, 0x5A, sizeof record);
        record.thisProgramIndex = c.program;
        record.thisKeyNumber = c.key;
        const vst2::intptr answer = query(vst2::effGetMidiKeyName, 0, &record);
        const int program = c.program == -1 ? 13 : c.program;
        // A key without a name answers 0, empties the name and leaves flags at their 0x5A fill. A
        // named key answers 1 and zeroes reserved and flags.
        if (c.slot < 0) {
            EXPECT_EQ(answer, 0) << c.program << " " << c.key;
            EXPECT_EQ(record.keyName[0], 0) << c.program << " " << c.key;
            EXPECT_EQ(record.flags, 0x5A5A5A5A);
        } else {
            EXPECT_EQ(answer, 1) << c.program << " " << c.key;
            EXPECT_EQ(std::string(record.keyName), factorySlotName(program, c.slot)) << c.program << " " << c.key;
            EXPECT_FALSE(std::string(record.keyName).empty());
            EXPECT_EQ(record.reserved, 0);
            EXPECT_EQ(record.flags, 0);
        }
    }
    host.setParameter(param::NoteMap, 0.0f);
    vst2::MidiKeyName record{};
    record.thisProgramIndex = -1;
    record.thisKeyNumber = 36;
    // Channel 16 and a null record both answer 0.
    EXPECT_EQ(query(vst2::effGetMidiKeyName, 16, &record), 0);
    EXPECT_EQ(query(vst2::effGetMidiKeyName, 0, nullptr), 0);
}

// A reassigned slot names its new sound for the current program only.
TEST_F(InstrumentHostQueries, MidiKeyNameFollowsThePadMap) {
    ASSERT_GE(groupSize(1, CategoryToms), 1) << "catalogue not filled";
    assignThroughEditor(host, 5, 1, CategoryToms, 0);
    const SoundRef s = groupEntry(1, CategoryToms, 0);
    vst2::MidiKeyName record{};
    record.thisProgramIndex = -1;
    record.thisKeyNumber = 41;
    // Key 41 is slot 5 (41 − 36). For the current program it names the assigned catalogue sound,
    // while an explicit program 1 still names its factory sound.
    EXPECT_EQ(query(vst2::effGetMidiKeyName, 0, &record), 1);
    EXPECT_EQ(std::string(record.keyName), SoundNames[KitDesignProgram[s.kitDesign]][s.pad]);
    record.thisProgramIndex = 1;
    EXPECT_EQ(query(vst2::effGetMidiKeyName, 0, &record), 1);
    EXPECT_EQ(std::string(record.keyName), factorySlotName(1, 5));
}

TEST_F(InstrumentHostQueries, SetParameterTakesMacrosAsTheyCome) {
    struct Case {
        vst2::int32 index;
        float value;
        float stored;
    };
    const Case cases[] = {
        {param::Level, 1.7f, 1.0f},      {param::Level, -0.3f, 0.0f},  {param::Level, 0.123f, 0.123f},
        {param::Tune, 0.4999f, 0.4999f}, {param::Drift, 0.01f, 0.01f}, {param::Slot, 0.3f, 0.3f},
        {param::Faction, 0.51f, 0.51f},
    };
    // Macro parameters are stored exactly as given, only clamped to 0..1 and not snapped to steps.
    // Setting them from the host makes no automate echo.
    for (const Case& c : cases) {
        host.clearCalls();
        host.setParameter(c.index, c.value);
        EXPECT_EQ(host.parameter(c.index), c.stored) << c.index << " " << c.value;
        EXPECT_EQ(automateCount(host, c.index), 0u) << c.index;
    }
}

TEST_F(InstrumentHostQueries, SetParameterSnapsEditorChoices) {
    int f = 0, g = 0;
    // Needs a group with at least 13 entries because Sound 0.5 rounds to entry 12, which must
    // exist.
    ASSERT_TRUE(findGroup(13, f, g)) << "catalogue not filled";
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::SourceFaction, choiceValue(f, kFactionLabels));
    host.setParameter(param::Instrument, choiceValue(g, CategoryCount));
    // 0.5 of 24 labels is 11.5, which rounds to 12: stored as the step 12/23.
    host.setParameter(param::Sound, 0.5f);
    EXPECT_EQ(host.parameter(param::Sound), 12.0f / 23.0f);
    // 0.5 of 20 labels: 10/19.
    host.setParameter(param::SourceFaction, 0.5f);
    EXPECT_EQ(host.parameter(param::SourceFaction), 10.0f / 19.0f);

    struct Case {
        vst2::int32 index;
        float value;
        float stored;
    };
    const Case cases[] = {
        {param::NoteMap, 0.7f, 1.0f},
        {param::NoteMap, 0.2f, 0.0f},
        {param::MapBank, 0.6f, 1.0f},
        {param::MapBank, 0.3f, 0.0f},
        {param::HatPart, 1.6f, 1.0f},
        {param::HatPart, -2.0f, 0.0f},
        {param::Terminal, 0.4f, 0.0f},
        {param::TargetPad, 0.5f, 16.0f / 31.0f},
        // A Float is not snapped, only clamped.
        {param::PadLevel, 0.3f, 0.3f},
        {param::PadLevel, 1.5f, 1.0f},
    };
    for (const Case& c : cases) {
        host.setParameter(c.index, c.value);
        EXPECT_EQ(host.parameter(c.index), c.stored) << c.index << " " << c.value;
    }
}

TEST_F(InstrumentHostQueries, SetParameterDropsNonFiniteValues) {
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::PadLevel, 0.25f);
    host.setParameter(param::Level, 0.4f);
    host.setParameter(param::Faction, choiceValue(4, kFactionLabels));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const vst2::int32 indices[] = {param::PadLevel, param::Level,   param::Faction,
                                   param::Sound,    param::NoteMap, param::Tune};
    for (vst2::int32 index : indices) {
        for (float v : {nan, inf, -inf}) {
            const float before = host.parameter(index);
            host.setParameter(index, v);
            EXPECT_EQ(host.parameter(index), before) << index << " " << v;
        }
    }
    EXPECT_EQ(host.program(), 24);
    EXPECT_EQ(host.parameterDisplay(param::Level), "40%");
}

TEST_F(InstrumentHostQueries, SetParameterDropsReadOnlyParameters) {
    const vst2::int32 indices[] = {param::Gallery1,
                                   12,
                                   30,
                                   param::CanAssign,
                                   param::PhoneKitAvailable,
                                   param::MapName1,
                                   55,
                                   62,
                                   param::WaitingPad,
                                   param::SourceInfo,
                                   param::PairedSound,
                                   68,
                                   1000,
                                   -1};
    // Each index gets a value on the opposite side of 0.5 from its current one, so any write would
    // show. The display is compared only inside 0..67. Indexes 68, 1000 and −1 must be ignored
    // too, and nothing may call the host.
    for (vst2::int32 index : indices) {
        const float before = host.parameter(index);
        const std::string shown = index >= 0 && index < 68 ? host.parameterDisplay(index) : std::string();
        host.clearCalls();
        host.setParameter(index, before < 0.5f ? 0.9f : 0.1f);
        EXPECT_EQ(host.parameter(index), before) << index;
        if (index >= 0 && index < 68) {
            EXPECT_EQ(host.parameterDisplay(index), shown) << index;
        }
        EXPECT_TRUE(host.calls().empty()) << index;
    }
}

TEST_F(InstrumentHostQueries, RefusedChunkKeepsParametersAndEndsRestoring) {
    ASSERT_GE(groupSize(1, CategoryToms), 1) << "catalogue not filled";
    host.setParameter(param::Level, 0.3f);
    host.setParameter(param::Faction, choiceValue(2, kFactionLabels));
    std::vector<std::uint8_t> chunk = host.getChunk();
    ASSERT_GT(chunk.size(), 4u);
    // Changing the first byte makes setChunk refuse the chunk with 0. All 68 parameter values then
    // stay as they were, and the trigger parameters read 0.
    chunk[0] = 'X';
    std::vector<float> before;
    for (int i = 0; i < 68; ++i) before.push_back(host.parameter(i));
    EXPECT_EQ(host.setChunk(chunk), 0);
    for (int i = 0; i < 68; ++i) EXPECT_EQ(host.parameter(i), before[i]) << i;
    for (int i : {param::Audition, param::Assign, param::Restore, param::PreviousSound, param::NextSound,
                  param::LoadPhoneKit, param::PickPad})
        EXPECT_EQ(host.parameter(i), 0.0f) << i;

    // Restoring is over: a program change through faction resets the map again.
    const int assigned = assignThroughEditor(host, 5, 1, CategoryToms, 0);
    ASSERT_EQ(mappedNumbers(host)[5], assigned);
    host.setParameter(param::Faction, choiceValue(3, kFactionLabels));
    // Faction 3 with slot 0 is program 18. The map resets to its factory sound, which shows that
    // the restoring flag was cleared after the refusal.
    EXPECT_EQ(mappedNumbers(host)[5], factorySlotNumber(18, 5));
}

TEST_F(InstrumentHostQueries, ChunkOfNoSizeIsRefusedBeforeAnythingChanges) {
    const std::vector<std::uint8_t> chunk = host.getChunk();
    host.setParameter(param::Level, 0.3f);
    // A size of 0, a negative size and a null pointer are each refused before any change. Terminal
    // still works afterwards, so the restoring state was not left on.
    EXPECT_EQ(host.dispatch(vst2::effSetChunk, 0, 0, const_cast<std::uint8_t*>(chunk.data())), 0);
    EXPECT_EQ(host.dispatch(vst2::effSetChunk, 0, -5, const_cast<std::uint8_t*>(chunk.data())), 0);
    EXPECT_EQ(host.dispatch(vst2::effSetChunk, 0, 64, nullptr), 0);
    EXPECT_EQ(host.parameter(param::Level), 0.3f);
    host.setParameter(param::Terminal, 1.0f);
    EXPECT_EQ(host.parameter(param::WaitingPad), 1.0f);
}

TEST_F(InstrumentHostQueries, ChunkRoundTrip) {
    host.setParameter(param::Level, 0.3f);
    host.setParameter(param::Faction, choiceValue(5, kFactionLabels));
    host.setParameter(param::Tune, 0.25f);
    const std::vector<std::uint8_t> chunk = host.getChunk();
    host.setProgram(3);
    ASSERT_NE(host.parameter(param::Level), 0.3f);
    EXPECT_EQ(host.setChunk(chunk), 1);
    EXPECT_EQ(host.parameter(param::Level), 0.3f);
    EXPECT_EQ(host.parameter(param::Tune), 0.25f);
    // The round trip brings back faction 5 with slot 0, which is program 30. The half chunk
    // answers 0 yet still applies Level, which lies within the part it holds.
    EXPECT_EQ(host.program(), 30);
    // A cut-short chunk applies what it holds and answers 0.
    host.setProgram(3);
    std::vector<std::uint8_t> cut(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(chunk.size() / 2));
    EXPECT_EQ(host.setChunk(cut), 0);
    EXPECT_EQ(host.parameter(param::Level), 0.3f);
}

// While a target pad is awaited during playback, only a note the host
// flagged as played live picks it; the others play.
TEST_F(InstrumentHostQueries, LiveNotesPickTheTargetPadDuringPlayback) {
    host.setTimeInfo(kthost::Host::makeTimeInfo(120.0, true));
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::PickPad, 1.0f);
    ASSERT_EQ(host.parameter(param::WaitingPad), 1.0f);

    // A note not flagged as live plays normally (a nonzero peak) and leaves the pad pick waiting.
    host.sendEvents({midi(10, 0x90, 40, 100, false)});
    block(256);
    EXPECT_EQ(host.parameter(param::WaitingPad), 1.0f);
    EXPECT_GT(measure(left, right).peak, 0.0f);

    // Live flag but velocity 0, or a note-off: not captured.
    host.sendEvents({midi(0, 0x90, 41, 0, true), midi(1, 0x80, 41, 100, true)});
    block(256);
    EXPECT_EQ(host.parameter(param::WaitingPad), 1.0f);

    // A live note-on, here on status 0x99, picks the pad: key 43 is slot 7 (43 − 36), and waiting
    // ends.
    host.sendEvents({midi(20, 0x99, 43, 90, true)});
    block(256);
    EXPECT_EQ(host.parameter(param::WaitingPad), 0.0f);
    EXPECT_EQ(host.parameter(param::TargetPad), choiceValue(7, kPadLabels));
}

}  // namespace
}  // namespace ktest
