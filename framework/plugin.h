// vqd::Plugin: everything a VST 2 plug-in needs that has nothing to do with
// what it does. A plug-in derives from it, sets its identity and adds its
// parameters and programs in its constructor, and overrides the virtual
// operations. The library's entry point creates the object, allocates the
// AEffect zero-filled with calloc (effClose frees it with free), stores the
// object in AEffect::object and fills in the four callbacks below.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/parameter.h"
#include "framework/process_context.h"
#include "framework/program.h"
#include "framework/vst2.h"

namespace vqd {

constexpr std::int32_t kMaxMidiEvents = 1024;

// A VstEvents list with room for a whole block of events.
struct VstEventsBlock {
    vst2::int32 numEvents = 0;
    vst2::intptr reserved = 0;
    vst2::VstEvent* events[kMaxMidiEvents] = {};
};
static_assert(offsetof(VstEventsBlock, numEvents) == offsetof(vst2::VstEvents, numEvents), "VstEvents layout");
static_assert(offsetof(VstEventsBlock, reserved) == offsetof(vst2::VstEvents, reserved), "VstEvents layout");
static_assert(offsetof(VstEventsBlock, events) == offsetof(vst2::VstEvents, events), "VstEvents layout");

// A parameter's normalized value, shared by the control and audio threads
// without locks: relaxed atomic loads and stores.
using ValueCell = std::atomic<float>;
static_assert(ValueCell::is_always_lock_free, "value cells must not take locks");

class Plugin {
  public:
    Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Virtual operations, in this order (the destructor fills two slots).
    virtual ~Plugin();
    virtual void prepare(std::int32_t maxBlock, double sampleRate);
    virtual void reset();
    virtual void process(ProcessContext& context) = 0;
    virtual void parameterChanged(std::int32_t index, float plain);
    virtual void getState(std::vector<std::uint8_t>& bytes);
    virtual void setState(const std::uint8_t* data, std::size_t size);
    virtual bool getParameterText(std::int32_t index, std::string& text, float plain);

    // Building, during construction.
    std::int32_t addParameter(const Parameter& parameter);
    void addProgram(std::string name, std::vector<float> values);

    std::int32_t numParameters() const { return static_cast<std::int32_t>(parameters.size()); }
    std::int32_t numPrograms() const { return static_cast<std::int32_t>(programs.size()); }
    bool isParameter(std::int32_t index) const { return index >= 0 && index < numParameters(); }

    // Value cells. cellValue answers 0 for an index that is no parameter;
    // setCellValue stores the value clamped to 0..1 and ignores such an index.
    float cellValue(std::int32_t index) const;
    void setCellValue(std::int32_t index, float normalized);
    float plainValue(std::int32_t index) const;  // toPlain of the cell

    void selectProgram(std::int32_t index);
    std::string parameterDisplay(std::int32_t index);
    void setParameterPlain(std::int32_t index, float plain);
    void resume();

    // Queues the MIDI events of a host event list (effProcessEvents); a
    // missing list counts as an empty one.
    void queueEvents(const vst2::VstEvents* list);

    // Runs one block around process(). Called with frames >= 1.
    void processBlock(float** inputs, float** outputs, std::int32_t frames);

    // The state chunk: writeState builds it in chunkBuffer; readState applies
    // one and answers whether it was read to its end.
    const std::vector<std::uint8_t>& writeState();
    bool readState(const void* data, std::size_t size);

    // Calls the host when both the callback and the AEffect exist, else 0.
    vst2::intptr callHost(vst2::int32 opcode, vst2::int32 index, vst2::intptr value, void* ptr, float opt);

    // Fields, in this order.
    vst2::AEffect* effect = nullptr;
    vst2::HostCallback hostCallback = nullptr;
    const char* effectName = nullptr;
    const char* vendorName = nullptr;
    std::int32_t uniqueId = 0;
    std::int32_t vendorVersion = 0;
    bool isSynth = false;
    std::int32_t numInputs = 0;
    std::int32_t numOutputs = 0;
    bool receivesMidi = false;
    bool sendsMidi = false;
    std::int32_t initialDelay = 0;
    std::int32_t tailSize = 0;
    std::vector<Parameter> parameters;
    std::vector<std::unique_ptr<ValueCell>> valueCells;
    std::vector<Program> programs;
    std::int32_t currentProgram = 0;
    double sampleRate = 44100.0;
    std::int32_t blockSize = 128;
    bool prepared = false;
    std::atomic<bool> stateChanged{false};
    std::vector<std::uint8_t> chunkBuffer;
    MidiEvent midiIn[kMaxMidiEvents];
    std::int32_t midiInCount = 0;
    MidiEvent midiOut[kMaxMidiEvents];
    vst2::VstMidiEvent vstOutEvents[kMaxMidiEvents];
    vst2::VstEvent* vstOutPointers[kMaxMidiEvents];
    VstEventsBlock vstOutList;
    std::int32_t midiOutCount = 0;
};

// The AEffect callbacks. Each finds the plug-in through AEffect::object and
// does nothing (answering 0) when the effect or its object is none. No
// exception leaves them: a call that cannot complete answers 0 (a block:
// silence).
vst2::intptr dispatcherProc(vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index, vst2::intptr value,
                            void* data, float opt);
void setParameterProc(vst2::AEffect* effect, vst2::int32 index, float value);
float getParameterProc(vst2::AEffect* effect, vst2::int32 index);
void processReplacingProc(vst2::AEffect* effect, float** inputs, float** outputs, vst2::int32 frames);

// Copies at most limit characters of text (none: the empty text) and a
// terminating zero, limit + 1 bytes at most: the host's text fields.
void copyText(void* data, const char* text, std::size_t limit);
void copyText(void* data, const std::string& text, std::size_t limit);

// The plug-in behind an AEffect, or none.
Plugin* pluginOf(vst2::AEffect* effect);

// The AEffect a host receives for a constructed plug-in: allocated
// zero-filled with calloc (effClose frees it), filled from the plug-in's
// fields with the four callbacks above, and attached to the plug-in
// together with the host callback. If the allocation fails the plug-in is
// deleted and none is returned.
vst2::AEffect* attachEffect(Plugin* plugin, vst2::HostCallback hostCallback);

}  // namespace vqd
