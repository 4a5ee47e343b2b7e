// A small VST 2 host of our own: loads a plug-in file, answers its callbacks
// like a real host and records what the plug-in asks of it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/vst2.h"
#include "tools/host/midi.h"

namespace kthost {

// One call the plug-in made to the host callback.
struct HostCall {
    vst2::int32 opcode = 0;
    vst2::int32 index = 0;
    vst2::intptr value = 0;
    float opt = 0.0f;
    std::thread::id thread;
};

struct HostOptions {
    vst2::intptr version = 2400;  // answer to audioMasterVersion (0: refuse)
    bool withCallback = true;     // false: VSTPluginMain receives no callback
};

class Host {
  public:
    Host() = default;
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // dlopen the file and call VSTPluginMain. False with a message in error()
    // when the file does not load, has no entry point or offers no plug-in.
    bool load(const std::string& path, const HostOptions& options = {});
    const std::string& error() const { return error_; }
    vst2::AEffect* effect() const { return effect_; }

    // Raw dispatcher access.
    vst2::intptr dispatch(vst2::int32 opcode, vst2::int32 index = 0, vst2::intptr value = 0, void* ptr = nullptr,
                          float opt = 0.0f);

    // The usual host conversation.
    void open();
    void setSampleRate(float rate);
    void setBlockSize(vst2::intptr frames);
    void mainsChanged(bool on);
    void setProgram(vst2::intptr program);
    vst2::intptr program();
    std::string programName();
    std::string programNameIndexed(vst2::int32 program);
    void setParameter(vst2::int32 index, float value);
    float parameter(vst2::int32 index);
    std::string parameterName(vst2::int32 index);
    std::string parameterLabel(vst2::int32 index);
    std::string parameterDisplay(vst2::int32 index);
    // Opcode 27: a value given as text. Returns the dispatcher's answer.
    vst2::intptr setParameterText(vst2::int32 index, const std::string& text);
    std::string effectName();
    std::string vendorString();
    std::string productString();
    vst2::intptr canDo(const std::string& what);

    // Queue MIDI events for the next processReplacing (effProcessEvents).
    vst2::intptr sendEvents(const std::vector<MidiMessage>& events);
    // processReplacing with caller-owned buffers.
    void processReplacing(float** inputs, float** outputs, vst2::int32 frames);
    // One block into fresh stereo buffers: separate zero-filled inputs and
    // outputs, or with inPlace the same two buffers as inputs and outputs,
    // pre-filled with fill.
    void processBlock(vst2::int32 frames, std::vector<float>& left, std::vector<float>& right, bool inPlace = false,
                      float fill = 0.0f);

    // State chunks: a copy of the plug-in's buffer; setChunk answers what the
    // dispatcher answered.
    std::vector<std::uint8_t> getChunk(bool singleProgram = false);
    vst2::intptr setChunk(const std::vector<std::uint8_t>& data, bool singleProgram = false);

    // effClose and dlclose. Safe to call twice; the destructor calls it.
    void close();

    // What the host reports to audioMasterGetTime: none (a null answer) or
    // this record. Settable at any time.
    void setTimeInfo(std::optional<vst2::VstTimeInfo> info);
    static vst2::VstTimeInfo makeTimeInfo(double tempo, bool playing, double sampleRate = 48000.0);

    // Everything the plug-in called, in order, and the count of one opcode.
    std::vector<HostCall> calls() const;
    std::size_t countCalls(vst2::int32 opcode) const;
    void clearCalls();
    // MIDI the plug-in sent back through audioMasterProcessEvents.
    std::vector<MidiMessage> sentMidi() const;

    // Called from the C callback.
    vst2::intptr onCallback(vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index, vst2::intptr value, void* ptr,
                            float opt);

  private:
    void* library_ = nullptr;
    vst2::AEffect* effect_ = nullptr;
    std::string error_;
    HostOptions options_;
    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::vector<MidiMessage> sentMidi_;
    std::optional<vst2::VstTimeInfo> timeInfo_;
    vst2::VstTimeInfo timeInfoAnswer_{};
    float sampleRate_ = 44100.0f;
    std::vector<vst2::VstMidiEvent> eventRecords_;
    std::vector<vst2::VstEvent*> eventList_;  // pointer-aligned storage of the VstEvents header
};

// Render a whole MIDI sequence through a loaded, switched-on plug-in in
// blocks of blockSize frames (or the sizes of blockPattern in turn, when
// given): events are sent per block with their offsets inside it.
struct RenderResult {
    std::vector<float> left;
    std::vector<float> right;
};
RenderResult renderSequence(Host& host, const std::vector<MidiMessage>& events, std::int64_t totalFrames, int blockSize,
                            const std::vector<int>& blockPattern = {});

}  // namespace kthost
