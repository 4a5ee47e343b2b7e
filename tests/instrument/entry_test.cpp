// VSTPluginMain and the AEffect the instrument presents.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/instrument/object_support.h"

namespace ktest {
namespace {

// A default load answers the version question with 2400. Every AEffect field is pinned, and
// processReplacing is the only audio entry point offered.
TEST(InstrumentEntry, AEffectFieldsForAVersion2400Host) {
    kthost::Host host;
    ASSERT_TRUE(host.load(KT_PLUGIN_PATH)) << host.error();
    const vst2::AEffect* e = host.effect();
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->numPrograms, 120);
    EXPECT_EQ(e->numParams, 68);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags, 0x130);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->realQualities, 0);
    EXPECT_EQ(e->offQualities, 0);
    EXPECT_EQ(e->reserved1, 0);
    EXPECT_EQ(e->reserved2, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_NE(e->object, nullptr);
    EXPECT_EQ(e->user, nullptr);
    // Four characters are packed into the ID, with the first one in the highest byte.
    EXPECT_EQ(e->uniqueID, ('K' << 24) | ('R' << 16) | ('X' << 8) | '1');
    EXPECT_EQ(e->version, 1200);
    EXPECT_NE(e->dispatcher, nullptr);
    EXPECT_NE(e->setParameter, nullptr);
    EXPECT_NE(e->getParameter, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_EQ(e->process, nullptr);
    EXPECT_EQ(e->processDoubleReplacing, nullptr);
    for (char c : e->future) EXPECT_EQ(c, 0);

    // The version question is the only call until the host starts talking.
    const std::vector<kthost::HostCall> calls = host.calls();
    // Exactly one host call happens during loading, with zero index and value.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, vst2::audioMasterVersion);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_EQ(calls[0].value, 0);

    EXPECT_EQ(host.effectName(), "Kestrune Tessaly");
    EXPECT_EQ(host.vendorString(), "Kestrune");
    EXPECT_EQ(host.dispatch(vst2::effGetVendorVersion), 1200);
    EXPECT_EQ(host.dispatch(vst2::effGetPlugCategory), vst2::kPlugCategSynth);
    // The instrument accepts MIDI but answers -1, a definite no, to sending it.
    EXPECT_EQ(host.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.canDo("sendVstMidiEvent"), -1);
}

// A host that reports version 0 is refused. Loading fails and leaves no effect, after the version
// was asked once.
TEST(InstrumentEntry, AHostAnsweringVersionZeroGetsNoPlugin) {
    kthost::Host host;
    kthost::HostOptions options;
    options.version = 0;
    EXPECT_FALSE(host.load(KT_PLUGIN_PATH, options));
    EXPECT_EQ(host.effect(), nullptr);
    EXPECT_EQ(host.countCalls(vst2::audioMasterVersion), 1u);
}

// With no callback installed, host.calls() records nothing. Even so, choosing faction 2 still
// moves the program to 12, and a note at velocity 120 is audible.
TEST(InstrumentEntry, WithoutACallbackThePluginIsCreatedAndPlays) {
    kthost::Host host;
    kthost::HostOptions options;
    options.withCallback = false;
    ASSERT_TRUE(host.load(KT_PLUGIN_PATH, options)) << host.error();
    EXPECT_EQ(host.effect()->numParams, 68);
    host.open();
    host.setSampleRate(48000.0f);
    host.setBlockSize(512);
    host.mainsChanged(true);
    // Changes the instrument announces itself have nowhere to go: no crash.
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::Faction, choiceValue(2, kFactionLabels));
    EXPECT_EQ(host.program(), 12);
    host.sendEvents({midi(0, 0x90, 36, 120)});
    std::vector<float> left, right;
    host.processBlock(512, left, right);
    EXPECT_GT(measure(left, right).peak, 0.01f);
    EXPECT_TRUE(host.calls().empty());
}

// The two callbacks the instrument installs answer 0 and touch nothing
// without an effect or an object.
TEST(InstrumentEntry, CallbacksWithoutEffectOrObjectDoNothing) {
    kthost::Host host;
    ASSERT_TRUE(host.load(KT_PLUGIN_PATH)) << host.error();
    vst2::AEffect* e = host.effect();
    // The copy keeps the real function pointers but clears object. Each call below is therefore
    // made once with a null effect and once with an effect that has no instrument behind it.
    vst2::AEffect orphan;
    std::memcpy(&orphan, e, sizeof orphan);
    orphan.object = nullptr;
    char name[64] = "untouched";
    for (vst2::AEffect* target : {static_cast<vst2::AEffect*>(nullptr), &orphan}) {
        EXPECT_EQ(e->dispatcher(target, vst2::effGetProgram, 0, 0, nullptr, 0.0f), 0);
        EXPECT_EQ(e->dispatcher(target, vst2::effGetProgramName, 0, 0, name, 0.0f), 0);
        EXPECT_EQ(e->dispatcher(target, vst2::effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
        EXPECT_EQ(e->dispatcher(target, vst2::effSetProgram, 0, 7, nullptr, 0.0f), 0);
        e->setParameter(target, param::Level, 0.1f);
    }
    // The name buffer, the Level default of 0.75 and program 0 all show that none of the calls
    // wrote anything.
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(host.parameter(param::Level), 0.75f);
    EXPECT_EQ(host.program(), 0);
}

// The framework still answers what the instrument does not.
TEST(InstrumentEntry, OtherOpcodesReachTheFramework) {
    kthost::Host host;
    ASSERT_TRUE(host.load(KT_PLUGIN_PATH)) << host.error();
    // These answers come from the framework rather than the instrument: version 2400, names cut to
    // 24 characters, and 16 MIDI input channels.
    EXPECT_EQ(host.dispatch(vst2::effGetVstVersion), 2400);
    EXPECT_EQ(host.parameterName(param::Level), "Level");
    EXPECT_EQ(host.programNameIndexed(7), std::string(KitNames[7]).substr(0, 24));
    EXPECT_EQ(host.dispatch(vst2::effGetNumMidiInputChannels), 16);
    // A missing event list is an empty one.
    EXPECT_EQ(host.dispatch(vst2::effProcessEvents, 0, 0, nullptr), 1);
}

}  // namespace
}  // namespace ktest
