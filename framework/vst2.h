// Our own definitions of the VST 2 binary interface: the records, opcodes
// and constants this project uses. Written from the published facts of the
// interface; natural alignment, platform C ABI.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst2 {

using int16 = std::int16_t;
using int32 = std::int32_t;
using intptr = std::intptr_t;

// Declared ahead because the callback types below take an AEffect pointer.
struct AEffect;

using HostCallback = intptr (*)(AEffect* effect, int32 opcode, int32 index, intptr value, void* ptr, float opt);
using DispatcherProc = intptr (*)(AEffect* effect, int32 opcode, int32 index, intptr value, void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32 frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32 frames);
using SetParameterProc = void (*)(AEffect* effect, int32 index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32 index);

// Four-character code, first character in the most significant byte.
constexpr int32 fourCC(char a, char b, char c, char d) {
    // Each character goes through unsigned char first. A character above 127 then fills only its
    // own byte instead of sign-extending across the higher ones.
    return static_cast<int32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32 kEffectMagic = fourCC('V', 's', 't', 'P');  // 0x56737450

// The record that host and plug-in share. Its size and offsets are checked at the end of this file
// for both pointer widths, so reordering or retyping a member fails the build.
struct AEffect {
    int32 magic;
    DispatcherProc dispatcher;
    ProcessProc process;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32 numPrograms;
    int32 numParams;
    int32 numInputs;
    int32 numOutputs;
    int32 flags;
    // The two reserved fields are pointer-wide, which is why initialDelay sits at 80 on LP64 but
    // at 48 on ILP32.
    intptr reserved1;
    intptr reserved2;
    int32 initialDelay;
    int32 realQualities;
    int32 offQualities;
    float ioRatio;
    // Holds the Plugin that pluginOf finds for each callback.
    void* object;
    void* user;
    int32 uniqueID;
    int32 version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    // Pads the record to its full size: 192 bytes on LP64 and 144 on ILP32.
    char future[56];
};

// AEffect flags.
enum : int32 {
    // Single bits, combined with | into AEffect::flags.
    effFlagsHasEditor = 1,
    effFlagsCanReplacing = 16,
    effFlagsProgramChunks = 32,
    effFlagsIsSynth = 256,
    effFlagsNoSoundInStop = 512,
    effFlagsCanDoubleReplacing = 4096,
};

// Host opcodes.
enum : int32 {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    // processBlock passes the wanted validity bits as the value and reads a non-zero answer as a
    // VstTimeInfo address.
    audioMasterGetTime = 7,
    // processBlock sends its outgoing MIDI through this, with a VstEvents list as ptr.
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Plug-in opcodes.
enum : int32 {
    // These numbers are the host's, and the gaps are opcodes not listed here, so a value must
    // never be renumbered.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in categories.
enum : int32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Event types and flags.
enum : int32 {
    // processBlock stamps outgoing events with kVstMidiType, so the host reads them as
    // VstMidiEvent.
    kVstMidiType = 1,
    kVstAudioType = 2,
    kVstVideoType = 3,
    kVstParameterType = 4,
    kVstTriggerType = 5,
    kVstSysExType = 6,
};
enum : int32 { kVstMidiEventIsRealtime = 1 };

// The generic event. Its first four int32 fields match those of VstMidiEvent, and both records are
// 32 bytes, which lets processBlock hand a VstMidiEvent through a VstEvent pointer.
struct VstEvent {
    int32 type;
    int32 byteSize;
    int32 deltaFrames;
    int32 flags;
    char data[16];
};

struct VstMidiEvent {
    int32 type;
    int32 byteSize;
    int32 deltaFrames;
    int32 flags;
    int32 noteLength;
    int32 noteOffset;
    // Holds the status byte and two data bytes. processBlock value-initialises the record, so the
    // fourth byte stays 0.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Declared with two entries; hosts allocate it longer.
struct VstEvents {
    int32 numEvents;
    intptr reserved;
    VstEvent* events[2];
};

// Eight doubles fill bytes 0 to 63 and six int32 fields fill 64 to 87, giving the 88 bytes
// asserted below.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    int32 smpteOffset;
    int32 smpteFrameRate;
    int32 samplesToNextClock;
    int32 flags;
};

// VstTimeInfo flags; the same bits ask audioMasterGetTime for fields.
enum : int32 {
    // readTimeInfo reads bits 2, 4 and 8 as transport state without requesting them. Bits 512 to
    // 8192 gate the fields it copies.
    kVstTransportChanged = 1,
    kVstTransportPlaying = 2,
    kVstTransportCycleActive = 4,
    kVstTransportRecording = 8,
    kVstAutomationWriting = 64,
    kVstAutomationReading = 128,
    kVstNanosValid = 256,
    kVstPpqPosValid = 512,
    kVstTempoValid = 1024,
    kVstBarsValid = 2048,
    kVstCyclePosValid = 4096,
    kVstTimeSigValid = 8192,
    kVstSmpteValid = 16384,
    kVstClockValid = 32768,
};

// 64 + 4 + 4 + 8 + 48 bytes make 128, which puts shortLabel at 72.
struct VstPinProperties {
    char label[64];
    int32 flags;
    int32 arrangementType;
    char shortLabel[8];
    char future[48];
};
enum : int32 {
    kVstPinIsActive = 1,
    kVstPinIsStereo = 2,
    kVstPinUseSpeaker = 4,
};

// Three floats and label take 76 bytes. Five int32 fields bring shortLabel to 96, four int16
// fields bring categoryLabel to 112, and the rest ends at 152.
struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    int32 flags;
    int32 minInteger;
    int32 maxInteger;
    int32 stepInteger;
    int32 largeStepInteger;
    char shortLabel[8];
    int16 displayIndex;
    int16 category;
    int16 numParametersInCategory;
    int16 reserved;
    char categoryLabel[24];
    char future[16];
};
enum : int32 {
    kVstParameterIsSwitch = 1,
    kVstParameterUsesIntegerMinMax = 2,
    kVstParameterUsesFloatStep = 4,
    kVstParameterUsesIntStep = 8,
    kVstParameterSupportsDisplayIndex = 16,
    kVstParameterSupportsDisplayCategory = 32,
    kVstParameterCanRamp = 64,
};

// 4 + 64 bytes put midiProgram at 68. The four chars end at 72, and two int32 fields end at 80.
struct MidiProgramName {
    int32 thisProgramIndex;
    char name[64];
    char midiProgram;
    char midiBankMsb;
    char midiBankLsb;
    char reserved;
    int32 parentCategoryIndex;
    int32 flags;
};

// 4 + 64 + 4 + 4 = 76 bytes, with no padding.
struct MidiProgramCategory {
    int32 thisCategoryIndex;
    char name[64];
    int32 parentCategoryIndex;
    int32 flags;
};

// Two int32 fields put keyName at 8, and 8 + 64 + 8 makes 80.
struct MidiKeyName {
    int32 thisProgramIndex;
    int32 thisKeyNumber;
    char keyName[64];
    int32 reserved;
    int32 flags;
};

// The layouts hosts rely on, for both pointer widths.
constexpr bool kLP64 = sizeof(void*) == 8;
// Only 8-byte and 4-byte pointers are handled. kLP64 picks between the two expected layouts.
static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "LP64 or ILP32 only");
// On LP64, magic plus 4 bytes of padding reach 8, four pointers 40, and five int32 fields 60.
// Padding reaches 64, two intptr 80, three int32 and a float 96, and two pointers 112. Two int32
// reach 120, two pointers 136, and 56 future bytes 192. ILP32 needs no padding and ends at 144.
static_assert(sizeof(AEffect) == (kLP64 ? 192 : 144), "AEffect size");
static_assert(offsetof(AEffect, dispatcher) == (kLP64 ? 8 : 4), "AEffect.dispatcher");
static_assert(offsetof(AEffect, numPrograms) == (kLP64 ? 40 : 20), "AEffect.numPrograms");
static_assert(offsetof(AEffect, flags) == (kLP64 ? 56 : 36), "AEffect.flags");
static_assert(offsetof(AEffect, reserved1) == (kLP64 ? 64 : 40), "AEffect.reserved1");
static_assert(offsetof(AEffect, initialDelay) == (kLP64 ? 80 : 48), "AEffect.initialDelay");
static_assert(offsetof(AEffect, ioRatio) == (kLP64 ? 92 : 60), "AEffect.ioRatio");
static_assert(offsetof(AEffect, object) == (kLP64 ? 96 : 64), "AEffect.object");
static_assert(offsetof(AEffect, uniqueID) == (kLP64 ? 112 : 72), "AEffect.uniqueID");
static_assert(offsetof(AEffect, processReplacing) == (kLP64 ? 120 : 80), "AEffect.processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == (kLP64 ? 128 : 84), "AEffect.processDoubleReplacing");
static_assert(offsetof(AEffect, future) == (kLP64 ? 136 : 88), "AEffect.future");
// Both event records are 32 bytes at either pointer width, since they hold no pointers.
static_assert(sizeof(VstEvent) == 32, "VstEvent size");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent.midiData");
static_assert(offsetof(VstEvents, events) == (kLP64 ? 16 : 8), "VstEvents.events");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo size");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo.tempo");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo.timeSigNumerator");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo.flags");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties size");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties.shortLabel");
static_assert(sizeof(VstParameterProperties) == 152, "VstParameterProperties size");
static_assert(offsetof(VstParameterProperties, flags) == 76, "VstParameterProperties.flags");
static_assert(offsetof(VstParameterProperties, shortLabel) == 96, "VstParameterProperties.shortLabel");
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112, "VstParameterProperties.categoryLabel");
static_assert(sizeof(MidiProgramName) == 80, "MidiProgramName size");
static_assert(offsetof(MidiProgramName, midiProgram) == 68, "MidiProgramName.midiProgram");
static_assert(offsetof(MidiProgramName, parentCategoryIndex) == 72, "MidiProgramName.parentCategoryIndex");
static_assert(sizeof(MidiProgramCategory) == 76, "MidiProgramCategory size");
static_assert(sizeof(MidiKeyName) == 80, "MidiKeyName size");
static_assert(offsetof(MidiKeyName, keyName) == 8, "MidiKeyName.keyName");

}  // namespace vst2
