/*
 * Hosts one VST 2 plug-in loaded from a shared library and plays the host side of its API. A
 * process-wide registry maps each loaded AEffect to its Host so that the single C callback can
 * route calls, and a thread-local pointer covers calls made inside VSTPluginMain, before the
 * effect exists. Host wraps the dispatcher and the direct function pointers, keeps the MIDI event
 * list alive in members between sendEvents calls, and logs every callback under its own mutex.
 * renderSequence drives a loaded plug-in block by block, slicing a sorted MIDI list into offsets
 * within each block.
 */
#include "tools/host/vst_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace kthost {
namespace {

using namespace vst2;

// Effects we host, so the one C callback finds its Host. While VSTPluginMain
// runs the effect is not known yet; the loading host answers those calls.
std::mutex gRegistryMutex;
// Guarded by gRegistryMutex; an entry is added only after a successful load and removed in close.
std::map<AEffect*, Host*> gRegistry;
// Thread-local, so only callbacks on the thread running VSTPluginMain fall back to the loading
// host.
thread_local Host* gLoading = nullptr;

// Registered effects are looked up first; an unknown effect falls back to the loading host, and
// with neither the call answers 0. The registry lock is released before onCallback, which takes
// the Host's own mutex.
intptr hostCallback(AEffect* effect, int32 opcode, int32 index, intptr value, void* ptr, float opt) {
    Host* host = nullptr;
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        auto it = gRegistry.find(effect);
        if (it != gRegistry.end()) host = it->second;
    }
    if (!host) host = gLoading;
    if (!host) return 0;
    return host->onCallback(effect, opcode, index, value, ptr, opt);
}

// Copies at most limit - 1 characters and always terminates, so a 64-byte limit leaves room for 63
// characters of text.
void copyText(void* ptr, const char* text, std::size_t limit) {
    if (!ptr) return;
    std::strncpy(static_cast<char*>(ptr), text, limit - 1);
    static_cast<char*>(ptr)[limit - 1] = '\0';
}

}  // namespace

Host::~Host() {
    close();
}

// Any plug-in already loaded is closed first, so one Host holds at most one library and one
// effect. Every failure path dlcloses the library and leaves effect_ null.
bool Host::load(const std::string& path, const HostOptions& options) {
    close();
    options_ = options;
    error_.clear();
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* why = dlerror();
        error_ = std::string("cannot load ") + path + ": " + (why ? why : "unknown error");
        return false;
    }
    using Entry = AEffect* (*)(HostCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(library_, "VSTPluginMain"));
    if (!entry) {
        error_ = "no VSTPluginMain in " + path;
        dlclose(library_);
        library_ = nullptr;
        return false;
    }
    // Set only around the entry call, because a callback made inside VSTPluginMain carries an
    // effect that is not yet registered.
    gLoading = this;
    AEffect* effect = entry(options.withCallback ? &hostCallback : nullptr);
    gLoading = nullptr;
    if (!effect) {
        error_ = "VSTPluginMain offered no plug-in";
        dlclose(library_);
        library_ = nullptr;
        return false;
    }
    if (effect->magic != kEffectMagic) {
        error_ = "not a VST 2 effect (bad magic)";
        dlclose(library_);
        library_ = nullptr;
        return false;
    }
    effect_ = effect;
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    gRegistry[effect_] = this;
    return true;
}

void Host::close() {
    if (effect_) {
        AEffect* effect = effect_;
        // effClose is sent while the effect is still registered, so callbacks during it reach this
        // Host; the library is unloaded only after the effect is dropped.
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        gRegistry.erase(effect);
        effect_ = nullptr;
    }
    if (library_) {
        dlclose(library_);
        library_ = nullptr;
    }
}

// The opcode wrappers below go through here, so without an effect they answer 0 or an empty
// string.
intptr Host::dispatch(int32 opcode, int32 index, intptr value, void* ptr, float opt) {
    if (!effect_) return 0;
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Host::open() {
    dispatch(effOpen);
}
// The rate is remembered for audioMasterGetSampleRate, which answers it truncated to an integer.
void Host::setSampleRate(float rate) {
    sampleRate_ = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}
void Host::setBlockSize(intptr frames) {
    dispatch(effSetBlockSize, 0, frames);
}
void Host::mainsChanged(bool on) {
    dispatch(effMainsChanged, 0, on ? 1 : 0);
}
void Host::setProgram(intptr program) {
    dispatch(effSetProgram, 0, program);
}
intptr Host::program() {
    return dispatch(effGetProgram);
}

namespace {
// Text queries get a large, pre-filled buffer so an overlong answer shows.
template <typename Query>
std::string textQuery(Query query) {
    // Zeroed first, so a query the plug-in ignores returns an empty string; the last byte is
    // forced to zero in case the plug-in fills all 512.
    char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    query(buffer);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}
}  // namespace

std::string Host::programName() {
    return textQuery([&](char* b) { dispatch(effGetProgramName, 0, 0, b); });
}
std::string Host::programNameIndexed(int32 program) {
    return textQuery([&](char* b) { dispatch(effGetProgramNameIndexed, program, 0, b); });
}
void Host::setParameter(int32 index, float value) {
    if (effect_ && effect_->setParameter) effect_->setParameter(effect_, index, value);
}
float Host::parameter(int32 index) {
    if (!effect_ || !effect_->getParameter) return 0.0f;
    return effect_->getParameter(effect_, index);
}
std::string Host::parameterName(int32 index) {
    return textQuery([&](char* b) { dispatch(effGetParamName, index, 0, b); });
}
std::string Host::parameterLabel(int32 index) {
    return textQuery([&](char* b) { dispatch(effGetParamLabel, index, 0, b); });
}
std::string Host::parameterDisplay(int32 index) {
    return textQuery([&](char* b) { dispatch(effGetParamDisplay, index, 0, b); });
}
intptr Host::setParameterText(int32 index, const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return dispatch(effString2Parameter, index, 0, copy.data());
}
std::string Host::effectName() {
    return textQuery([&](char* b) { dispatch(effGetEffectName, 0, 0, b); });
}
std::string Host::vendorString() {
    return textQuery([&](char* b) { dispatch(effGetVendorString, 0, 0, b); });
}
std::string Host::productString() {
    return textQuery([&](char* b) { dispatch(effGetProductString, 0, 0, b); });
}
intptr Host::canDo(const std::string& what) {
    std::vector<char> copy(what.begin(), what.end());
    copy.push_back('\0');
    return dispatch(effCanDo, 0, 0, copy.data());
}

intptr Host::sendEvents(const std::vector<MidiMessage>& events) {
    // Hosts keep the list valid until the next block has been processed, so
    // it lives in the Host until the next call.
    std::vector<VstMidiEvent>& records = eventRecords_;
    records.assign(events.size(), VstMidiEvent{});
    std::vector<VstEvent*>& list = eventList_;
    // Enough pointer-sized slots for the header followed by one event pointer per message, plus a
    // spare slot for rounding; holding pointers keeps the header pointer-aligned.
    list.assign((sizeof(VstEvents) + sizeof(VstEvent*) * events.size()) / sizeof(VstEvent*) + 1, nullptr);
    auto* header = reinterpret_cast<VstEvents*>(list.data());
    header->numEvents = static_cast<int32>(events.size());
    header->reserved = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        VstMidiEvent& e = records[i];
        std::memset(&e, 0, sizeof e);
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        // The frame is sent as deltaFrames, an offset into the coming block; renderSequence passes
        // offsets relative to the block start.
        e.deltaFrames = static_cast<int32>(events[i].frame);
        e.flags = events[i].live ? kVstMidiEventIsRealtime : 0;
        for (int b = 0; b < 3; ++b) e.midiData[b] = static_cast<char>(events[i].bytes[b]);
        header->events[i] = reinterpret_cast<VstEvent*>(&e);
    }
    return dispatch(effProcessEvents, 0, 0, header);
}

void Host::processReplacing(float** inputs, float** outputs, int32 frames) {
    if (effect_ && effect_->processReplacing) effect_->processReplacing(effect_, inputs, outputs, frames);
}

void Host::processBlock(int32 frames, std::vector<float>& left, std::vector<float>& right, bool inPlace, float fill) {
    std::size_t n = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    left.assign(n, fill);
    right.assign(n, fill);
    float* outputs[2] = {left.data(), right.data()};
    // In place, the outputs double as inputs and start at fill, so a plug-in that reads its input
    // sees that value.
    if (inPlace) {
        processReplacing(outputs, outputs, frames);
        return;
    }
    std::vector<float> inL(n, 0.0f), inR(n, 0.0f);
    float* inputs[2] = {inL.data(), inR.data()};
    processReplacing(inputs, outputs, frames);
}

std::vector<std::uint8_t> Host::getChunk(bool singleProgram) {
    void* data = nullptr;
    intptr size = dispatch(effGetChunk, singleProgram ? 1 : 0, 0, &data);
    // A non-positive size or a null pointer yields an empty vector; otherwise the bytes are copied
    // out of the plug-in's memory.
    if (size <= 0 || !data) return {};
    auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

intptr Host::setChunk(const std::vector<std::uint8_t>& data, bool singleProgram) {
    std::vector<std::uint8_t> copy = data;  // the plug-in may not keep our buffer
    return dispatch(effSetChunk, singleProgram ? 1 : 0, static_cast<intptr>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

void Host::setTimeInfo(std::optional<VstTimeInfo> info) {
    std::lock_guard<std::mutex> lock(mutex_);
    timeInfo_ = info;
}

// Fields other than rate, tempo, signature and flags stay zero from the memset, while the flags
// still mark the ppq and bar positions valid.
VstTimeInfo Host::makeTimeInfo(double tempo, bool playing, double sampleRate) {
    VstTimeInfo info;
    std::memset(&info, 0, sizeof info);
    info.sampleRate = sampleRate;
    info.tempo = tempo;
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    info.flags =
        kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid | kVstBarsValid | (playing ? kVstTransportPlaying : 0);
    return info;
}

std::vector<HostCall> Host::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::size_t Host::countCalls(int32 opcode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const HostCall& c) { return c.opcode == opcode; }));
}

void Host::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    sentMidi_.clear();
}

std::vector<MidiMessage> Host::sentMidi() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sentMidi_;
}

intptr Host::onCallback(AEffect*, int32 opcode, int32 index, intptr value, void* ptr, float opt) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(HostCall{opcode, index, value, opt, std::this_thread::get_id()});
    switch (opcode) {
        case audioMasterVersion:
            return options_.version;
        case audioMasterGetTime:
            if (!timeInfo_) return 0;
            // The stored record is copied into a member and its address returned, so the plug-in's
            // pointer stays valid until the next time query, even if setTimeInfo runs in between.
            timeInfoAnswer_ = *timeInfo_;
            return reinterpret_cast<intptr>(&timeInfoAnswer_);
        case audioMasterProcessEvents: {
            auto* list = static_cast<const VstEvents*>(ptr);
            if (!list) return 0;
            // Only non-null, MIDI-typed entries are kept; deltaFrames is stored as the frame and
            // the realtime flag as live.
            for (int32 i = 0; i < list->numEvents; ++i) {
                const VstEvent* e = list->events[i];
                if (!e || e->type != kVstMidiType) continue;
                const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
                MidiMessage msg;
                msg.frame = m->deltaFrames;
                for (int b = 0; b < 3; ++b) msg.bytes[b] = static_cast<std::uint8_t>(m->midiData[b]);
                msg.live = (m->flags & kVstMidiEventIsRealtime) != 0;
                sentMidi_.push_back(msg);
            }
            return 1;
        }
        case audioMasterGetSampleRate:
            return static_cast<intptr>(sampleRate_);
        case audioMasterGetVendorString:
            copyText(ptr, "Kestrune Test Bench", 64);
            return 1;
        case audioMasterGetProductString:
            copyText(ptr, "Test Host", 64);
            return 1;
        case audioMasterGetVendorVersion:
            return 1000;
        default:
            return 0;
    }
}

// Events are sorted on a copy, and each block then takes every pending event whose frame lies
// before the block's end.
RenderResult renderSequence(Host& host, const std::vector<MidiMessage>& events, std::int64_t totalFrames, int blockSize,
                            const std::vector<int>& blockPattern) {
    RenderResult result;
    std::vector<MidiMessage> sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.frame < b.frame; });
    result.left.reserve(static_cast<std::size_t>(std::max<std::int64_t>(totalFrames, 0)));
    result.right.reserve(result.left.capacity());
    std::size_t next = 0;
    std::size_t patternIndex = 0;
    std::vector<float> left, right;
    for (std::int64_t pos = 0; pos < totalFrames;) {
        int size = blockSize;
        // The pattern cycles: with {64, 100}, blocks are 64, 100, 64, ... frames long. Sizes below
        // 1 become 1, and the last block is cut to what remains.
        if (!blockPattern.empty()) size = blockPattern[patternIndex++ % blockPattern.size()];
        if (size < 1) size = 1;
        std::int64_t n = std::min<std::int64_t>(size, totalFrames - pos);
        std::vector<MidiMessage> block;
        // With 64-frame blocks, an event at frame 100 is sent with the second block at offset 100
        // - 64 = 36. Events at or past totalFrames are never sent.
        while (next < sorted.size() && sorted[next].frame < pos + n) {
            MidiMessage m = sorted[next++];
            // Only an event before the first block's start, that is one with a negative frame, can
            // lie behind pos, and it is clamped to offset 0.
            m.frame = m.frame < pos ? 0 : m.frame - pos;
            block.push_back(m);
        }
        // Skipped for an empty block, so the plug-in receives effProcessEvents only when the block
        // has MIDI.
        if (!block.empty()) host.sendEvents(block);
        host.processBlock(static_cast<vst2::int32>(n), left, right);
        result.left.insert(result.left.end(), left.begin(), left.end());
        result.right.insert(result.right.end(), right.begin(), right.end());
        pos += n;
    }
    return result;
}

}  // namespace kthost
