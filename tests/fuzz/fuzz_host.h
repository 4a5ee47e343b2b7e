// The plug-in linked into a fuzz target and driven the way a host drives it,
// through VSTPluginMain and the AEffect callbacks only. One thread; the
// transport every instance sees is one shared record. Targets keep their
// instances from input to input and restart them from a known chunk.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/state_chunk.h"
#include "framework/vst2.h"

extern "C" vst2::AEffect* VSTPluginMain(vst2::HostCallback hostCallback);

// A property every input must keep; a broken one stops the run with the
// message, which libFuzzer reports as a crash with the input saved.
#define FUZZ_CHECK(condition, message)                                                            \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", message, __FILE__, __LINE__); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace kfuzz {

// What audioMasterGetTime answers: none, or this record.
inline bool& transportKnown() {
    static bool known = false;
    return known;
}
inline vst2::VstTimeInfo& transport() {
    static vst2::VstTimeInfo info{};
    return info;
}

inline vst2::intptr hostCallback(vst2::AEffect*, vst2::int32 opcode, vst2::int32, vst2::intptr, void*, float) {
    if (opcode == vst2::audioMasterVersion) return 2400;
    if (opcode == vst2::audioMasterGetTime && transportKnown()) return reinterpret_cast<vst2::intptr>(&transport());
    return 0;
}

// Room for more events than the plug-in queues per block.
constexpr int EventCapacity = 2048;
struct EventList {
    vst2::int32 numEvents = 0;
    vst2::intptr reserved = 0;
    vst2::VstEvent* events[EventCapacity] = {};
};

// The output of every block: finite and within the limiter's ceiling.
constexpr float ClipCeiling = 1.0f;

class Instance {
  public:
    Instance() : effect_(VSTPluginMain(hostCallback)) { FUZZ_CHECK(effect_ != nullptr, "the plug-in is created"); }
    ~Instance() { dispatch(vst2::effClose); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    vst2::intptr dispatch(vst2::int32 opcode, vst2::int32 index = 0, vst2::intptr value = 0, void* ptr = nullptr,
                          float opt = 0.0f) {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }

    // Open, rate, block size, switched on.
    void start(float rate = 48000.0f, int block = 256) {
        dispatch(vst2::effOpen);
        dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(vst2::effSetBlockSize, 0, block);
        dispatch(vst2::effMainsChanged, 0, 1);
    }

    // Back to a known state between inputs without the cost of a new
    // instance (its engine alone is some 19 MB): the chunk given, the usual
    // rate and block size, prepared again, every voice off.
    void restart(const std::vector<std::uint8_t>& state) {
        dispatch(vst2::effMainsChanged, 0, 0);
        FUZZ_CHECK(setChunk(state) == 1, "the known state loads");
        start();
    }

    void setParameter(vst2::int32 index, float value) { effect_->setParameter(effect_, index, value); }
    float parameter(vst2::int32 index) { return effect_->getParameter(effect_, index); }

    std::vector<std::uint8_t> chunk() {
        void* data = nullptr;
        const vst2::intptr size = dispatch(vst2::effGetChunk, 0, 0, &data);
        FUZZ_CHECK(size > 0 && data != nullptr, "the plug-in writes a chunk");
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        return std::vector<std::uint8_t>(bytes, bytes + size);
    }
    vst2::intptr setChunk(const std::vector<std::uint8_t>& bytes) {
        return dispatch(vst2::effSetChunk, 0, static_cast<vst2::intptr>(bytes.size()),
                        const_cast<std::uint8_t*>(bytes.data()));
    }

    // Queues MIDI messages (status, data1, data2, frame, live) as one list.
    struct Midi {
        std::uint8_t bytes[3];
        std::int32_t frame;
        bool live;
    };
    void send(const std::vector<Midi>& messages) {
        records_.assign(messages.size(), vst2::VstMidiEvent{});
        list_.numEvents = 0;
        for (std::size_t i = 0; i < messages.size() && i < EventCapacity; ++i) {
            vst2::VstMidiEvent& e = records_[i];
            e.type = vst2::kVstMidiType;
            e.byteSize = sizeof e;
            e.deltaFrames = messages[i].frame;
            e.flags = messages[i].live ? vst2::kVstMidiEventIsRealtime : 0;
            for (int b = 0; b < 3; ++b) e.midiData[b] = static_cast<char>(messages[i].bytes[b]);
            list_.events[list_.numEvents++] = reinterpret_cast<vst2::VstEvent*>(&e);
        }
        dispatch(vst2::effProcessEvents, 0, 0, &list_);
    }

    // One block; every sample is checked.
    void render(int frames) {
        left_.assign(static_cast<std::size_t>(frames), 0.5f);
        right_.assign(static_cast<std::size_t>(frames), 0.5f);
        float* outputs[2] = {left_.data(), right_.data()};
        effect_->processReplacing(effect_, nullptr, outputs, frames);
        for (int i = 0; i < frames; ++i) {
            FUZZ_CHECK(std::isfinite(left_[i]) && std::isfinite(right_[i]), "every sample is finite");
            FUZZ_CHECK(std::fabs(left_[i]) <= ClipCeiling && std::fabs(right_[i]) <= ClipCeiling,
                       "every sample stays within the clip ceiling");
        }
    }

    // A few notes on the first pads, then blocks of audio.
    void play(int blocks = 2, int frames = 256) {
        send({{{0x99, 36, 110}, 0, false},
              {{0x99, 38, 90}, 3, false},
              {{0x99, 42, 70}, 7, false},
              {{0x90, 49, 127}, 11, false}});
        for (int b = 0; b < blocks; ++b) render(frames);
    }

  private:
    vst2::AEffect* effect_;
    EventList list_;
    std::vector<vst2::VstMidiEvent> records_;
    std::vector<float> left_, right_;
};

// Where two chunks of the plug-in differ, on stderr: the records by id, then
// the bytes of the blocks. Answers whether they are equal.
inline bool sameChunk(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a == b) return true;
    const vqd::StateChunk x = vqd::parseStateChunk(a.data(), a.size());
    const vqd::StateChunk y = vqd::parseStateChunk(b.data(), b.size());
    for (std::size_t i = 0; i < x.records.size() && i < y.records.size(); ++i) {
        const vqd::StateRecord& r = x.records[i];
        const vqd::StateRecord& q = y.records[i];
        if (r.plain != q.plain || r.normalized != q.normalized)
            std::fprintf(stderr, "  %.*s: %g (%g) against %g (%g)\n", static_cast<int>(r.idLen),
                         reinterpret_cast<const char*>(r.id), r.plain, r.normalized, q.plain, q.normalized);
    }
    for (std::size_t i = 0; i < x.extraLen && i < y.extraLen; ++i)
        if (x.extra[i] != y.extra[i])
            std::fprintf(stderr, "  block byte %zu: %d against %d\n", i, x.extra[i], y.extra[i]);
    if (a.size() != b.size()) std::fprintf(stderr, "  %zu bytes against %zu\n", a.size(), b.size());
    return false;
}

// A folder of its own for the run's content, so that no phone kit of the
// machine is seen: VQD_PLUGIN_FOLDER names it.
inline const std::string& contentFolder() {
    static const std::string folder = [] {
        // Outlives every static object: the folder is removed at exit.
        static char made[] = "/tmp/kt-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(made) != nullptr, "a temporary folder");
        setenv("VQD_PLUGIN_FOLDER", made, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return std::string(made);
    }();
    return folder;
}

}  // namespace kfuzz
