// The dispatcher table, setParameter and getParameter, through the test host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/framework/probe_fixture.h"

namespace {

using fwtest::MinimalTest;
using fwtest::ProbeTest;
using vst2::intptr;

// The whole name is 40 characters, so the 32-byte effect-name cut drops its tail, while the
// product string must come back whole.
const std::string kProbeName = "Framework Probe Plug-in With A Long Name";
// Long enough that the vendor string loses everything after its 64th character.
const std::string kProbeVendor = "Probe Works Vendor Name Long Enough To Be Cut At Sixty-Four Characters";
// Used twice: the indexed-program query expects its first 24 characters, and selecting program 2
// must report the same cut name.
const std::string kLongProgram = "A program name longer than twenty-four";

// One text opcode call: its opcode and index, the text it should write and what the dispatcher
// returns. Most text opcodes answer 0; the indexed program name and the plug-in name strings
// answer 1 when they write.
struct TextQuery {
    const char* what;
    vst2::int32 opcode;
    vst2::int32 index;
    std::string expected;  // empty with untouched false: the zero byte alone
    bool untouched;        // nothing at all may be written
    intptr answer;
};

// Names each parameterised case in gtest's failure output by its description instead of a byte
// dump.
void PrintTo(const TextQuery& q, std::ostream* os) {
    *os << q.what;
}

class ProbeText : public ProbeTest, public ::testing::WithParamInterface<TextQuery> {};

// The buffer is filled with 0x7F first, so any byte the plug-in touches shows. With "Init", n is
// 4: bytes 0..3 must spell the text, byte 4 must be the zero, and byte 5 must still be 0x7F. This
// proves the text is not padded past its terminator.
TEST_P(ProbeText, WritesTheTextAndOneZeroByteAndNoMore) {
    const TextQuery& q = GetParam();
    char buffer[256];
    std::memset(buffer, 0x7F, sizeof buffer);
    EXPECT_EQ(host.dispatch(q.opcode, q.index, 0, buffer), q.answer) << q.what;
    // Refused queries, such as an index past the table or -1, are checked only at byte 0, because
    // nothing at all may be written.
    if (q.untouched) {
        EXPECT_EQ(buffer[0], 0x7F) << q.what;
        return;
    }
    const std::size_t n = q.expected.size();
    EXPECT_EQ(std::string(buffer, n), q.expected) << q.what;
    EXPECT_EQ(buffer[n], '\0') << q.what;
    // The byte after the terminator catches a write of the full field width, such as a zero-filled
    // copy.
    EXPECT_EQ(buffer[n + 1], 0x7F) << q.what;
}

// Labels, names and displays are cut to 31 characters, leaving 32 bytes with the zero. Indexed
// program names are cut to 24, the effect name to 32 and the vendor to 64. The product string is
// not cut. Only the indexed program, effect, vendor and product rows answer 1.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, ProbeText,
    ::testing::Values(
        TextQuery{"program name", vst2::effGetProgramName, 0, "Init", false, 0},
        TextQuery{"unit", vst2::effGetParamLabel, probe::kLevel, "%", false, 0},
        TextQuery{"empty unit", vst2::effGetParamLabel, probe::kSteps, "", false, 0},
        TextQuery{"unit cut at 31", vst2::effGetParamLabel, probe::kVerbose,
                  std::string("a unit label forty characters long......").substr(0, 31), false, 0},
        TextQuery{"unit of no parameter", vst2::effGetParamLabel, probe::kParameterCount, "", true, 0},
        TextQuery{"unit of index -1", vst2::effGetParamLabel, -1, "", true, 0},
        TextQuery{"name", vst2::effGetParamName, probe::kMode, "Mode", false, 0},
        TextQuery{"name cut at 31", vst2::effGetParamName, probe::kVerbose,
                  std::string("A parameter name forty characters long..").substr(0, 31), false, 0},
        TextQuery{"name of no parameter", vst2::effGetParamName, 99, "", true, 0},
        TextQuery{"float display", vst2::effGetParamDisplay, probe::kLevel, "75", false, 0},
        TextQuery{"logarithmic display", vst2::effGetParamDisplay, probe::kCutoff, "1000.0", false, 0},
        TextQuery{"skewed display", vst2::effGetParamDisplay, probe::kCurve, "0.25", false, 0},
        TextQuery{"integer display", vst2::effGetParamDisplay, probe::kSteps, "5", false, 0},
        TextQuery{"choice display", vst2::effGetParamDisplay, probe::kMode, "Mode 4", false, 0},
        TextQuery{"switch display", vst2::effGetParamDisplay, probe::kPower, "Off", false, 0},
        TextQuery{"toggle display", vst2::effGetParamDisplay, probe::kToggle, "On", false, 0},
        TextQuery{"display without labels", vst2::effGetParamDisplay, probe::kEmpty, "", false, 0},
        TextQuery{"plug-in's own display", vst2::effGetParamDisplay, probe::kTune, "+0.0 semis", false, 0},
        TextQuery{"own display cut at 31", vst2::effGetParamDisplay, probe::kVerbose,
                  std::string("+0.000 and a tail that runs past the cut").substr(0, 31), false, 0},
        TextQuery{"display of no parameter", vst2::effGetParamDisplay, probe::kParameterCount, "", true, 0},
        TextQuery{"indexed program", vst2::effGetProgramNameIndexed, 1, "Bright", false, 1},
        TextQuery{"indexed program cut at 24", vst2::effGetProgramNameIndexed, 2, kLongProgram.substr(0, 24), false, 1},
        TextQuery{"indexed program past the list", vst2::effGetProgramNameIndexed, 3, "", true, 0},
        TextQuery{"indexed program -1", vst2::effGetProgramNameIndexed, -1, "", true, 0},
        TextQuery{"effect name cut at 32", vst2::effGetEffectName, 0, kProbeName.substr(0, 32), false, 1},
        TextQuery{"vendor cut at 64", vst2::effGetVendorString, 0, kProbeVendor.substr(0, 64), false, 1},
        TextQuery{"product is the whole name", vst2::effGetProductString, 0, kProbeName, false, 1}));

// Each opcode is sent with no buffer. None may crash, and each still gives its usual answer: the
// name strings and indexed program 0 still answer 1. The chunk request without a place for the
// pointer must not even ask the plug-in for its state, as the zero getStateCount shows.
TEST_F(ProbeTest, TextOpcodesWithoutDataWriteNothing) {
    EXPECT_EQ(host.dispatch(vst2::effGetProgramName), 0);
    EXPECT_EQ(host.dispatch(vst2::effGetParamDisplay, 0), 0);
    EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, 0), 1);
    EXPECT_EQ(host.dispatch(vst2::effGetEffectName), 1);
    EXPECT_EQ(host.dispatch(vst2::effGetVendorString), 1);
    EXPECT_EQ(host.dispatch(vst2::effGetProductString), 1);
    EXPECT_EQ(host.dispatch(vst2::effCanDo), 0);
    EXPECT_EQ(host.dispatch(vst2::effString2Parameter, 0), 0);
    EXPECT_EQ(host.dispatch(vst2::effGetChunk), 0);
    EXPECT_EQ(log->getStateCount, 0);
}

// Fixed answers of the dispatcher table. Only 32-bit processing is accepted: a value of 1 asks for
// 64-bit and is refused with 0. An event call without a list still answers 1. Unhandled opcodes,
// including 1000, answer 0.
TEST_F(ProbeTest, NumbersAndFlagsAnswerAsTheTableSays) {
    struct Case {
        const char* what;
        vst2::int32 opcode;
        vst2::int32 index;
        intptr value;
        intptr answer;
    };
    const Case cases[] = {
        {"program", vst2::effGetProgram, 0, 0, 0},
        {"automatable float", vst2::effCanBeAutomated, probe::kLevel, 0, 1},
        {"not automatable", vst2::effCanBeAutomated, probe::kToggle, 0, 0},
        {"automatable of no parameter", vst2::effCanBeAutomated, probe::kParameterCount, 0, 0},
        {"automatable of -1", vst2::effCanBeAutomated, -1, 0, 0},
        {"category effect", vst2::effGetPlugCategory, 0, 0, vst2::kPlugCategEffect},
        {"vendor version", vst2::effGetVendorVersion, 0, 0, 321},
        {"tail size", vst2::effGetTailSize, 0, 0, 4410},
        {"VST version", vst2::effGetVstVersion, 0, 0, 2400},
        {"32-bit precision", vst2::effSetProcessPrecision, 0, 0, 1},
        {"64-bit precision", vst2::effSetProcessPrecision, 0, 1, 0},
        {"MIDI in channels", vst2::effGetNumMidiInputChannels, 0, 0, 16},
        {"MIDI out channels", vst2::effGetNumMidiOutputChannels, 0, 0, 16},
        {"events without a list", vst2::effProcessEvents, 0, 0, 1},
        {"effOpen", vst2::effOpen, 0, 0, 0},
        {"set program name", vst2::effSetProgramName, 0, 0, 0},
        {"editor rectangle", vst2::effEditGetRect, 0, 0, 0},
        {"editor open", vst2::effEditOpen, 0, 0, 0},
        {"vendor specific", vst2::effVendorSpecific, 0, 0, 0},
        {"MIDI program name", vst2::effGetMidiProgramName, 0, 0, 0},
        {"MIDI key name", vst2::effGetMidiKeyName, 0, 0, 0},
        {"bypass", vst2::effSetBypass, 0, 1, 0},
        {"unknown opcode", 1000, 0, 0, 0},
    };
    // The value argument matters only for the precision and bypass rows; the rest pass 0.
    for (const Case& c : cases) EXPECT_EQ(host.dispatch(c.opcode, c.index, c.value), c.answer) << c.what;
}

// The canDo match is exact and case-sensitive, so "receivevstevents" and the empty string answer
// 0, not -1. The answers 1, -1 and 0 mean yes, no and unknown.
TEST_F(ProbeTest, CanDoAnswersForAnEffectThatTakesAndSendsMidi) {
    struct Case {
        const char* query;
        intptr answer;
    };
    for (const Case c : {Case{"receiveVstEvents", 1}, Case{"receiveVstMidiEvent", 1}, Case{"sendVstEvents", 1},
                         Case{"sendVstMidiEvent", 1}, Case{"receiveVstTimeInfo", 1}, Case{"bypass", -1},
                         Case{"offline", -1}, Case{"receivevstevents", 0}, Case{"", 0}, Case{"midiProgramNames", 0}})
        EXPECT_EQ(host.canDo(c.query), c.answer) << c.query;
    // Setting kEcho to 0 turns off the send answers and the MIDI output channel count. Both follow
    // that parameter's value at the moment of the query.
    host.setParameter(probe::kEcho, 0.0f);
    EXPECT_EQ(host.canDo("sendVstEvents"), -1);
    EXPECT_EQ(host.canDo("sendVstMidiEvent"), -1);
    EXPECT_EQ(host.dispatch(vst2::effGetNumMidiOutputChannels), 0);
}

// An instrument reports the synth category and 16 input channels but neither sends events nor has
// output channels.
TEST_F(MinimalTest, CanDoAnswersForAnInstrument) {
    EXPECT_EQ(host.canDo("receiveVstMidiEvent"), 1);  // receivesMidi is off: the instrument flag is enough
    EXPECT_EQ(host.canDo("sendVstEvents"), -1);
    EXPECT_EQ(host.dispatch(vst2::effGetPlugCategory), vst2::kPlugCategSynth);
    EXPECT_EQ(host.dispatch(vst2::effGetNumMidiInputChannels), 16);
    EXPECT_EQ(host.dispatch(vst2::effGetNumMidiOutputChannels), 0);
}

// With no program list, the dispatcher shows a single program named Default. Index 1 is past that
// list, so it writes nothing and answers 0. Selecting program 0 is accepted.
TEST_F(MinimalTest, WithoutProgramsThereIsOneCalledDefault) {
    EXPECT_EQ(host.programName(), "Default");
    EXPECT_EQ(host.programNameIndexed(0), "Default");
    EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, 0), 1);
    char buffer[64];
    std::memset(buffer, 0x7F, sizeof buffer);
    EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, 1, 0, buffer), 0);
    EXPECT_EQ(buffer[0], 0x7F);
    host.setProgram(0);
    EXPECT_EQ(host.program(), 0);
}

// One pin query against a named test plug-in. The label, short label and flags are checked only
// when answer is 1.
struct PinCase {
    const char* plugin;
    vst2::int32 opcode;
    vst2::int32 index;
    intptr answer;
    const char* label;
    const char* shortLabel;
    vst2::int32 flags;
};

// Prints the plug-in and pin index so each case is named in test output.
void PrintTo(const PinCase& c, std::ostream* os) {
    *os << c.plugin << " pin " << c.index;
}

class PinProperties : public ::testing::TestWithParam<PinCase> {};

// Each case loads its own host because the cases span two plug-ins. The record is filled with
// 0xEE, so a refused query shows its label untouched. An accepted one must have cleared every
// field it does not set.
TEST_P(PinProperties, NameAndPairThePins) {
    const PinCase& c = GetParam();
    kthost::Host host;
    ASSERT_TRUE(host.load(fwtest::testPlugin(c.plugin))) << host.error();
    vst2::VstPinProperties pin;
    std::memset(&pin, 0xEE, sizeof pin);
    ASSERT_EQ(host.dispatch(c.opcode, c.index, 0, &pin), c.answer);
    if (c.answer == 0) {
        EXPECT_EQ(static_cast<unsigned char>(pin.label[0]), 0xEE);
        return;
    }
    EXPECT_STREQ(pin.label, c.label);
    EXPECT_STREQ(pin.shortLabel, c.shortLabel);
    EXPECT_EQ(pin.flags, c.flags);
    EXPECT_EQ(pin.arrangementType, 0);
    // The reserved bytes must be zero, which shows the whole record is cleared, not just the named
    // fields.
    for (char byte : pin.future) EXPECT_EQ(byte, 0);
    // The last label byte is zero even for short labels, so the label is always terminated within
    // its 64 bytes.
    EXPECT_EQ(pin.label[63], 0);
}

// The probe has two inputs and the minimal plug-in none, but three outputs. The first pin of each
// set has flags 3 and later pins 1. Index -1 and the index just past the last pin both answer 0.
INSTANTIATE_TEST_SUITE_P(
    Pins, PinProperties,
    ::testing::Values(PinCase{"framework_probe", vst2::effGetInputProperties, 0, 1, "In 1", "In1", 3},
                      PinCase{"framework_probe", vst2::effGetInputProperties, 1, 1, "In 2", "In2", 1},
                      PinCase{"framework_probe", vst2::effGetInputProperties, 2, 0, "", "", 0},
                      PinCase{"framework_probe", vst2::effGetInputProperties, -1, 0, "", "", 0},
                      PinCase{"framework_minimal", vst2::effGetInputProperties, 0, 0, "", "", 0},
                      PinCase{"framework_minimal", vst2::effGetOutputProperties, 0, 1, "Out 1", "Out1", 3},
                      PinCase{"framework_minimal", vst2::effGetOutputProperties, 1, 1, "Out 2", "Out2", 1},
                      PinCase{"framework_minimal", vst2::effGetOutputProperties, 2, 1, "Out 3", "Out3", 1},
                      PinCase{"framework_minimal", vst2::effGetOutputProperties, 3, 0, "", "", 0}));

// Without a record pointer the pin query is refused with 0.
TEST_F(ProbeTest, PinPropertiesNeedARecord) {
    EXPECT_EQ(host.dispatch(vst2::effGetOutputProperties, 0), 0);
}

// Stepped kinds (steps, choice, toggle and an empty choice) answer flags 0xA with an integer range
// of 0 to their last step and a step of 1. The switch answers flags 1, and plain floats answer 0.
// The long name fits whole in the record's label, unlike effGetParamName's 31-character cut, and
// its short label keeps 7 characters.
TEST_F(ProbeTest, ParameterPropertiesDescribeTheKind) {
    struct Case {
        vst2::int32 index;
        vst2::int32 flags;
        vst2::int32 minInteger, maxInteger, step;
        const char* label;
        const char* shortLabel;
    };
    const Case cases[] = {
        {probe::kLevel, 0, 0, 0, 0, "Level", "Level"},
        {probe::kSteps, 0xA, 0, 23, 1, "Steps", "Steps"},
        {probe::kMode, 0xA, 0, 19, 1, "Mode", "Mode"},
        {probe::kToggle, 0xA, 0, 1, 1, "Toggle", "Toggle"},
        {probe::kEmpty, 0xA, 0, 0, 1, "Empty", "Empty"},
        {probe::kPower, 1, 0, 0, 0, "Power", "Power"},
        {probe::kVerbose, 0, 0, 0, 0, "A parameter name forty characters long..", "A param"},
    };
    for (const Case& c : cases) {
        vst2::VstParameterProperties props;
        std::memset(&props, 0xEE, sizeof props);
        ASSERT_EQ(host.dispatch(vst2::effGetParameterProperties, c.index, 0, &props), 1) << c.index;
        EXPECT_EQ(props.flags, c.flags) << c.index;
        EXPECT_EQ(props.minInteger, c.minInteger) << c.index;
        EXPECT_EQ(props.maxInteger, c.maxInteger) << c.index;
        EXPECT_EQ(props.stepInteger, c.step) << c.index;
        // The large step always equals the small step here.
        EXPECT_EQ(props.largeStepInteger, c.step) << c.index;
        EXPECT_STREQ(props.label, c.label);
        EXPECT_STREQ(props.shortLabel, c.shortLabel);
        EXPECT_EQ(props.stepFloat, 0.0f);
        EXPECT_EQ(props.category, 0);
        EXPECT_EQ(props.categoryLabel[0], 0);
    }
    // An out-of-range index, -1 or a null record all answer 0.
    vst2::VstParameterProperties props;
    EXPECT_EQ(host.dispatch(vst2::effGetParameterProperties, probe::kParameterCount, 0, &props), 0);
    EXPECT_EQ(host.dispatch(vst2::effGetParameterProperties, -1, 0, &props), 0);
    EXPECT_EQ(host.dispatch(vst2::effGetParameterProperties, 0, 0, nullptr), 0);
}

// Program 1 ("Bright") holds values for three cells. It sets them in index order, logs one change
// each and leaves other cells as they were. Tune's 19/24 gives plain 7, and "-6" entered later
// gives 0.25. Both fit plain = 24 × cell − 12. A program change does not raise host automation.
TEST_F(ProbeTest, ProgramSelectionSetsTheValuesItHolds) {
    host.setProgram(1);
    EXPECT_EQ(host.program(), 1);
    EXPECT_EQ(host.programName(), "Bright");
    EXPECT_EQ(host.parameter(probe::kLevel), 0.5f);
    EXPECT_EQ(host.parameter(probe::kTune), 19.0f / 24.0f);
    EXPECT_NEAR(host.parameter(probe::kCutoff), 0.86736f, 1e-4f);
    EXPECT_EQ(host.parameter(probe::kSteps), 5.0f / 23.0f);  // beyond the program's values: kept
    ASSERT_EQ(log->changeCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log->changes[i].index, i);
    EXPECT_EQ(log->changes[1].plain, 7.0f);
    // Program 2 holds no values: it renames the selection, cut to 24 characters, but touches no
    // cell.
    host.setProgram(2);
    EXPECT_EQ(host.programName(), kLongProgram.substr(0, 24));
    EXPECT_EQ(log->changeCount, 3);  // a program without values changes no cell
    EXPECT_EQ(host.countCalls(vst2::audioMasterAutomate), 0u);
}

// A refused program number must leave the selection at 1, log no change and cause no reset. The
// resets are counted after a processed block so that any reset a refused call queued would show in
// the next block.
TEST_F(ProbeTest, ProgramsOutsideTheListChangeNothing) {
    host.setProgram(1);
    block(16);
    const int resets = log->resetCount;
    std::vector<intptr> refused = {-1, 3, 1000};
#if INTPTR_MAX > INT32_MAX
    refused.push_back(static_cast<intptr>(1) << 32);  // a low half of 0 is still no program
#endif
    for (intptr value : refused) {
        host.setProgram(value);
        EXPECT_EQ(host.program(), 1) << value;
    }
    block(16);
    EXPECT_EQ(log->resetCount, resets);
    EXPECT_EQ(log->changeCount, 3);
}

// Values are clamped to 0..1. Level's plain value is 100 × cell, so 0.3 logs 30. NaN and both
// infinities are dropped, leaving Mode at its starting 3/19. Unknown indices are ignored on write
// and read as 0.
TEST_F(ProbeTest, SetParameterClampsAndDropsNonFiniteValues) {
    host.setParameter(probe::kLevel, 1.7f);
    EXPECT_EQ(host.parameter(probe::kLevel), 1.0f);
    host.setParameter(probe::kLevel, -0.5f);
    EXPECT_EQ(host.parameter(probe::kLevel), 0.0f);
    host.setParameter(probe::kLevel, 0.3f);
    EXPECT_EQ(host.parameter(probe::kLevel), 0.3f);
    ASSERT_EQ(log->changeCount, 3);
    EXPECT_EQ(log->changes[2].plain, 0.3f * 100.0f);
    for (float bad : {NAN, INFINITY, -INFINITY}) host.setParameter(probe::kMode, bad);
    EXPECT_EQ(host.parameter(probe::kMode), 3.0f / 19.0f);
    host.setParameter(probe::kParameterCount, 0.5f);
    host.setParameter(-1, 0.5f);
    EXPECT_EQ(log->changeCount, 3);
    EXPECT_EQ(host.parameter(probe::kParameterCount), 0.0f);
    EXPECT_EQ(host.parameter(-1), 0.0f);
    // The host is not told about a value it set itself.
    EXPECT_EQ(host.countCalls(vst2::audioMasterAutomate), 0u);
}

TEST_F(ProbeTest, SetParameterKeepsTheHostValueAndRoundsOnRead) {
    host.setParameter(probe::kSteps, 0.5f);
    EXPECT_EQ(host.parameter(probe::kSteps), 0.5f);
    EXPECT_EQ(host.parameterDisplay(probe::kSteps), "12");
    EXPECT_EQ(log->changes[0].plain, 12.0f);
    host.setParameter(probe::kMode, 0.5f);
    EXPECT_EQ(host.parameterDisplay(probe::kMode), "Mode 11");
}

// One text entry for a cell, with the answer expected from setParameterText.
struct TextEntry {
    vst2::int32 index;
    const char* text;
    intptr answer;
    float cell;  // the cell afterwards
};

// Names each text case by its text and parameter index.
void PrintTo(const TextEntry& e, std::ostream* os) {
    *os << "\"" << e.text << "\" on " << e.index;
}

class ProbeTextEntry : public ProbeTest, public ::testing::WithParamInterface<TextEntry> {};

// On success the cell takes the expected value and exactly one change is logged. On refusal the
// cell keeps its value and nothing is logged. Neither case notifies host automation.
TEST_P(ProbeTextEntry, SetsTheValueTheTextNames) {
    const TextEntry& e = GetParam();
    const float before = host.parameter(e.index);
    EXPECT_EQ(host.setParameterText(e.index, e.text), e.answer) << e.text;
    EXPECT_EQ(host.parameter(e.index), e.answer == 1 ? e.cell : before) << e.text;
    EXPECT_EQ(log->changeCount, e.answer == 1 ? 1 : 0) << e.text;
    EXPECT_EQ(host.countCalls(vst2::audioMasterAutomate), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProbeTextEntry,
    ::testing::Values(TextEntry{probe::kToggle, "On", 1, 1.0f}, TextEntry{probe::kToggle, "Off", 1, 0.0f},
                      TextEntry{probe::kToggle, "on", 0, 0.0f}, TextEntry{probe::kToggle, "On ", 0, 0.0f},
                      TextEntry{probe::kMode, "Mode 7", 1, 6.0f / 19.0f}, TextEntry{probe::kMode, "Mode", 0, 0.0f},
                      TextEntry{probe::kEmpty, "", 0, 0.0f}, TextEntry{probe::kLevel, "12.5dB", 1, 0.125f},
                      TextEntry{probe::kLevel, "dB", 0, 0.0f}, TextEntry{probe::kLevel, "", 0, 0.0f},
                      TextEntry{probe::kLevel, " 50", 1, 0.5f}, TextEntry{probe::kLevel, "250", 1, 1.0f},
                      TextEntry{probe::kLevel, "nan", 0, 0.0f}, TextEntry{probe::kLevel, "-inf", 0, 0.0f},
                      TextEntry{probe::kLevel, "1e300", 0, 0.0f}, TextEntry{probe::kTune, "-6", 1, 0.25f},
                      TextEntry{probe::kSteps, "11.5", 1, 0.5f}, TextEntry{probe::kPower, "0.7", 1, 1.0f},
                      TextEntry{probe::kParameterCount, "1", 0, 0.0f}, TextEntry{-1, "1", 0, 0.0f}));

// Saving asks the plug-in for its state once. Loading into a fresh instance hands that state back
// once and restores every cell. The fresh instance must then save the same bytes again. A load
// does not notify host automation.
TEST_F(ProbeTest, ChunkRoundTripIsByteExact) {
    host.setParameter(probe::kLevel, 0.123456f);
    host.setParameter(probe::kCutoff, 0.777f);
    host.setParameterText(probe::kMode, "Mode 17");
    const std::vector<std::uint8_t> chunk = host.getChunk();
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(log->getStateCount, 1);

    kthost::Host other;
    ASSERT_TRUE(other.load(fwtest::testPlugin("framework_probe"))) << other.error();
    // The probe returns its log's address through the vendor-specific opcode, so this test can
    // read the second instance's counters.
    const auto* otherLog =
        reinterpret_cast<const probe::ProbeLog*>(other.dispatch(vst2::effVendorSpecific, probe::kProbeLogRequest));
    EXPECT_EQ(other.setChunk(chunk), 1);
    EXPECT_EQ(otherLog->setStateCount, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(otherLog->setStateBytes), otherLog->setStateSize),
              "probe state");
    for (vst2::int32 i = 0; i < probe::kParameterCount; ++i) EXPECT_EQ(other.parameter(i), host.parameter(i)) << i;
    EXPECT_EQ(other.getChunk(), chunk);
    EXPECT_EQ(other.countCalls(vst2::audioMasterAutomate), 0u);
}

// Each refusal must answer 0 and leave the plug-in as it was: no cell change and no state handed
// on. The wrong-magic chunk alters byte 2, which lies inside the leading "VQDP" tag checked below.
TEST_F(ProbeTest, RefusedChunksAnswerZero) {
    const std::vector<std::uint8_t> chunk = host.getChunk();
    std::vector<std::uint8_t> wrongMagic = chunk;
    wrongMagic[2] = 'x';
    EXPECT_EQ(host.setChunk(wrongMagic), 0);
    EXPECT_EQ(host.setChunk({}), 0);
    // Eleven bytes is shorter than any chunk the probe produces, as the next test's size check
    // over 12 shows.
    EXPECT_EQ(host.setChunk(std::vector<std::uint8_t>(chunk.begin(), chunk.begin() + 11)), 0);
    // A negative size is refused before a byte is read.
    EXPECT_EQ(host.dispatch(vst2::effSetChunk, 0, -1, wrongMagic.data()), 0);
    // A null data pointer with a plausible size is refused as well.
    EXPECT_EQ(host.dispatch(vst2::effSetChunk, 0, static_cast<intptr>(chunk.size()), nullptr), 0);
    EXPECT_EQ(log->changeCount, 0);
    EXPECT_EQ(log->setStateCount, 0);
}

// effGetChunk writes the buffer's address through ptr and returns its size. The bytes are copied
// before the second request because the buffer is only held valid until the next one. A program
// request (index 1) must give the same bytes as the bank request (index 0).
TEST_F(ProbeTest, ChunkBufferStaysValidUntilTheNextRequest) {
    void* first = nullptr;
    const intptr size = host.dispatch(vst2::effGetChunk, 0, 0, &first);
    ASSERT_GT(size, 12);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::memcmp(first, "VQDP", 4), 0);
    const std::vector<std::uint8_t> copy(static_cast<std::uint8_t*>(first), static_cast<std::uint8_t*>(first) + size);
    void* second = nullptr;
    EXPECT_EQ(host.dispatch(vst2::effGetChunk, 1, 0, &second), size);
    EXPECT_EQ(std::memcmp(second, copy.data(), copy.size()), 0);
}

}  // namespace
