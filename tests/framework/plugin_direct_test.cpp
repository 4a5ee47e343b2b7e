// The callbacks and the process wrapper driven directly, for what a host
// library cannot send: an AEffect without object, damaged event lists, a
// plug-in that throws from process, and effClose's release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "framework/float_mode.h"
#include "framework/plugin.h"

namespace {

// Direct's destructor and recordingHost write these globals. Every test in the process shares
// them, so each test that reads one resets it first.
int gDestroyed = 0;
std::vector<vst2::int32> gHostOpcodes;
std::int32_t gSentEvents = 0;

// Every opcode the plug-in sends is logged. For audioMasterProcessEvents, the event count of the
// outgoing list is also stored.
vst2::intptr recordingHost(vst2::AEffect*, vst2::int32 opcode, vst2::int32, vst2::intptr, void* ptr, float) {
    gHostOpcodes.push_back(opcode);
    if (opcode == vst2::audioMasterProcessEvents) gSentEvents = static_cast<const vst2::VstEvents*>(ptr)->numEvents;
    return 0;
}

// Direct has two inputs, two outputs and one default parameter. Its process records the event
// count and the float mode it was called under. It can throw on request, and otherwise it sets
// midiOutCount to emit without writing any samples.
class Direct final : public vqd::Plugin {
  public:
    Direct() {
        numOutputs = 2;
        numInputs = 2;
        vqd::Parameter p;
        p.id = "p";
        addParameter(p);
    }
    ~Direct() override { ++gDestroyed; }
    void process(vqd::ProcessContext& context) override {
        ++processCalls;
        eventsSeen = context.eventCount;
        fpInside = vqd::ScopedFlushToZero::read();
        if (throwFromProcess) throw std::runtime_error("process failed");
        midiOutCount = emit;
    }
    void reset() override { ++resets; }
    bool throwFromProcess = false;
    std::int32_t emit = 0;
    int processCalls = 0;
    int resets = 0;
    std::int32_t eventsSeen = -1;
    vqd::ScopedFlushToZero::Word fpInside = 0;
};

// A heap-allocated Direct and a zeroed calloc'd AEffect are linked both ways, so the callbacks
// find the plug-in through effect->object. The destructor only sends effClose, which deletes the
// plug-in and frees the effect, as EffectClose checks. Nothing is freed here.
struct Attached {
    Direct* plugin = new Direct();
    vst2::AEffect* effect = static_cast<vst2::AEffect*>(std::calloc(1, sizeof(vst2::AEffect)));
    Attached() {
        effect->object = plugin;
        plugin->effect = effect;
    }
    ~Attached() {
        if (effect != nullptr) vqd::dispatcherProc(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    }
};

// This runs with both a null AEffect and one whose object is null. Every opcode from 0 to 80 must
// answer 0, and neither the text buffer nor the output samples may change.
TEST(CallbacksWithoutObject, DoNothingAndAnswerZero) {
    vst2::AEffect empty{};
    char buffer[256] = {};
    float samples[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float* outputs[2] = {samples, samples + 4};
    for (vst2::AEffect* effect : {static_cast<vst2::AEffect*>(nullptr), &empty}) {
        for (vst2::int32 opcode = 0; opcode <= 80; ++opcode) {
            EXPECT_EQ(vqd::dispatcherProc(effect, opcode, 0, 1, buffer, 44100.0f), 0) << opcode;
        }
        vqd::setParameterProc(effect, 0, 0.5f);
        EXPECT_EQ(vqd::getParameterProc(effect, 0), 0.0f);
        vqd::processReplacingProc(effect, nullptr, outputs, 4);
    }
    for (char c : buffer) ASSERT_EQ(c, 0);
    for (float s : samples) ASSERT_EQ(s, 1.0f);
}

TEST(EffectClose, DeletesThePluginAndFreesTheEffect) {
    gDestroyed = 0;
    { Attached a; }
    EXPECT_EQ(gDestroyed, 1);  // leaks of either show under the sanitizers
}

TEST(EventQueue, SkipsMissingAndForeignEntries) {
    Attached a;
    vst2::VstMidiEvent note{};
    note.type = vst2::kVstMidiType;
    note.byteSize = sizeof note;
    note.deltaFrames = 4;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 61;
    note.midiData[2] = 99;
    vst2::VstEvent sysex{};
    sysex.type = vst2::kVstSysExType;
    struct {
        vst2::int32 numEvents;
        vst2::intptr reserved;
        vst2::VstEvent* events[4];
    } list{4, 0, {nullptr, &sysex, reinterpret_cast<vst2::VstEvent*>(&note), nullptr}};
    EXPECT_EQ(vqd::dispatcherProc(a.effect, vst2::effProcessEvents, 0, 0, &list, 0.0f), 1);
    ASSERT_EQ(a.plugin->midiInCount, 1);
    EXPECT_EQ(a.plugin->midiIn[0].deltaFrames, 4);
    EXPECT_EQ(a.plugin->midiIn[0].status, 0x90);
    EXPECT_EQ(a.plugin->midiIn[0].data1, 61);
    EXPECT_EQ(a.plugin->midiIn[0].data2, 99);
    // A negative count and a null list are still answered with 1. They add nothing and leave the
    // note queued before them in place.
    list.numEvents = -7;
    EXPECT_EQ(vqd::dispatcherProc(a.effect, vst2::effProcessEvents, 0, 0, &list, 0.0f), 1);
    EXPECT_EQ(vqd::dispatcherProc(a.effect, vst2::effProcessEvents, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(a.plugin->midiInCount, 1);
}

// The exception stays inside the plug-in: the host gets a silent block and
// its own float mode back.
TEST(ProcessWrapper, RestoresTheFloatModeWhenProcessThrows) {
    using Fz = vqd::ScopedFlushToZero;
    Attached a;
    a.plugin->throwFromProcess = true;
    std::vector<float> l(16, 2.0f), r(16, 2.0f);
    float* outputs[2] = {l.data(), r.data()};
    // The flush bits are cleared first, so the test shows both that the wrapper turned them on
    // inside process and that it turned them off again after the throw.
    const Fz::Word before = Fz::read() & ~Fz::kFlushBits;
    Fz::write(before);
    EXPECT_NO_THROW(vqd::processReplacingProc(a.effect, nullptr, outputs, 16));
    EXPECT_EQ(Fz::read(), before);
    EXPECT_EQ(a.plugin->fpInside & Fz::kFlushBits, Fz::kFlushBits);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(l[i] == 0.0f && r[i] == 0.0f) << i;
}

// Without an output list, process is not called, the plug-in is not prepared, and pending MIDI
// input stays queued.
TEST(ProcessWrapper, NoOutputListMeansNoBlock) {
    Attached a;
    a.plugin->midiInCount = 1;
    vqd::processReplacingProc(a.effect, nullptr, nullptr, 16);
    EXPECT_EQ(a.plugin->processCalls, 0);
    EXPECT_FALSE(a.plugin->prepared);
    EXPECT_EQ(a.plugin->midiInCount, 1);
}

// Without a host callback the block still runs, and the emitted MIDI is not sent anywhere. The
// outputs were filled with 2.0 and come back 0 even though Direct writes no samples.
TEST(ProcessWrapper, WithoutHostCallbackTheBlockRunsOnDefaults) {
    Attached a;
    a.plugin->sendsMidi = true;
    a.plugin->emit = 3;
    std::vector<float> l(16, 2.0f), r(16, 2.0f);
    float* outputs[2] = {l.data(), r.data()};
    vqd::processReplacingProc(a.effect, nullptr, outputs, 16);
    EXPECT_EQ(a.plugin->processCalls, 1);
    for (float s : l) ASSERT_EQ(s, 0.0f);
}

// One set flag must lead to exactly one reset over two blocks, and the flag must be cleared again.
TEST(ProcessWrapper, StateChangedLeadsToOneReset) {
    Attached a;
    std::vector<float> l(8), r(8);
    float* outputs[2] = {l.data(), r.data()};
    a.plugin->stateChanged.store(true);
    vqd::processReplacingProc(a.effect, nullptr, outputs, 8);
    vqd::processReplacingProc(a.effect, nullptr, outputs, 8);
    EXPECT_EQ(a.plugin->resets, 1);
    EXPECT_FALSE(a.plugin->stateChanged.load());
}

// The plug-in asks to emit 5000 events, but the host receives at most kMaxMidiEvents. midiOutCount
// is 0 again after sending.
TEST(ProcessWrapper, MidiOutNeverReadsPastItsQueue) {
    Attached a;
    a.plugin->hostCallback = recordingHost;
    a.plugin->sendsMidi = true;
    a.plugin->emit = 5000;
    gSentEvents = 0;
    std::vector<float> l(8), r(8);
    float* outputs[2] = {l.data(), r.data()};
    vqd::processReplacingProc(a.effect, nullptr, outputs, 8);
    EXPECT_EQ(gSentEvents, vqd::kMaxMidiEvents);
    EXPECT_EQ(a.plugin->midiOutCount, 0);
}

// Direct sets neither sendsMidi nor a name. Event queries answer -1, there are no MIDI input
// channels, and the category is 1.
TEST(Capabilities, AnEffectWithoutMidiRefusesEvents) {
    Attached a;
    char query[] = "receiveVstEvents";
    EXPECT_EQ(vqd::dispatcherProc(a.effect, vst2::effCanDo, 0, 0, query, 0.0f), -1);
    char midiQuery[] = "receiveVstMidiEvent";
    EXPECT_EQ(vqd::dispatcherProc(a.effect, vst2::effCanDo, 0, 0, midiQuery, 0.0f), -1);
    EXPECT_EQ(vqd::dispatcherProc(a.effect, vst2::effGetNumMidiInputChannels, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(vqd::dispatcherProc(a.effect, vst2::effGetPlugCategory, 0, 0, nullptr, 0.0f), 1);
    // No names set: the texts are empty.
    char name[80];
    // The 0x7F fill shows that only the terminating zero is written into the name buffer.
    std::memset(name, 0x7F, sizeof name);
    EXPECT_EQ(vqd::dispatcherProc(a.effect, vst2::effGetEffectName, 0, 0, name, 0.0f), 1);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(name[1], 0x7F);
}

// Direct's parameter keeps the default range, where plain and normalized values agree. 7 clamps to
// 1, NaN becomes 0, and index 5 does not exist, so the write is ignored and the read answers 0.
TEST(ParameterPaths, PlainValuesAreStoredNormalized) {
    Attached a;
    a.plugin->setParameterPlain(0, 0.25f);
    EXPECT_EQ(a.plugin->cellValue(0), 0.25f);
    a.plugin->setParameterPlain(0, 7.0f);
    EXPECT_EQ(a.plugin->cellValue(0), 1.0f);
    a.plugin->setParameterPlain(0, NAN);
    EXPECT_EQ(a.plugin->cellValue(0), 0.0f);
    a.plugin->setParameterPlain(5, 0.5f);  // no such parameter
    EXPECT_EQ(a.plugin->cellValue(5), 0.0f);
}

}  // namespace
