// What a host that rescans does, for memcheck: loads the plug-in file,
// creates the plug-in, renders a few drum hits with parameter and program
// changes, saves and restores its chunk, closes it and unloads the file;
// several times over. Nothing may be lost, and every sample is finite.
//
//   render_cycle <plug-in file> [loads]
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/vst2.h"

namespace {

// Answers only the version query (2400); every other request gets 0.
vst2::intptr host(vst2::AEffect*, vst2::int32 opcode, vst2::int32, vst2::intptr, void*, float) {
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

// Always sends index 0, which is enough for the opcodes this program uses.
vst2::intptr dispatch(vst2::AEffect* e, vst2::int32 opcode, vst2::intptr value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
    return e->dispatcher(e, opcode, 0, value, ptr, opt);
}

// Renders fixed 512-frame blocks into static buffers with no inputs. It stops with false at the
// first non-finite sample in either channel.
bool render(vst2::AEffect* e, int blocks) {
    static float left[512], right[512];
    float* outputs[2] = {left, right};
    for (int b = 0; b < blocks; ++b) {
        e->processReplacing(e, nullptr, outputs, 512);
        for (int i = 0; i < 512; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return false;
    }
    return true;
}

// Three notes on MIDI channel 10 (status 0x99), at frames 0, 100 and 200, with pitches note,
// note+2 and note+4. The local struct has the layout of VstEvents but room for three pointers, and
// the events are on the stack only for the duration of this dispatch.
void hit(vst2::AEffect* e, int note, int velocity) {
    vst2::VstMidiEvent events[3] = {};
    struct {
        vst2::int32 numEvents;
        vst2::intptr reserved;
        vst2::VstEvent* events[3];
    } list{3, 0, {}};
    for (int k = 0; k < 3; ++k) {
        events[k].type = vst2::kVstMidiType;
        events[k].byteSize = sizeof events[k];
        events[k].deltaFrames = 100 * k;
        events[k].midiData[0] = static_cast<char>(0x99);
        events[k].midiData[1] = static_cast<char>(note + 2 * k);
        events[k].midiData[2] = static_cast<char>(velocity);
        list.events[k] = reinterpret_cast<vst2::VstEvent*>(&events[k]);
    }
    dispatch(e, vst2::effProcessEvents, 0, &list);
}

// One whole lifecycle. It is false when the entry point or the plug-in is missing, or when a
// render or the restore fails. The library is closed in every case.
bool session(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    auto entry = reinterpret_cast<vst2::AEffect* (*)(vst2::HostCallback)>(dlsym(library, "VSTPluginMain"));
    vst2::AEffect* e = entry != nullptr ? entry(host) : nullptr;
    bool ok = e != nullptr;
    if (ok) {
        dispatch(e, vst2::effOpen);
        dispatch(e, vst2::effSetSampleRate, 0, nullptr, 48000.0f);
        dispatch(e, vst2::effSetBlockSize, 512);
        dispatch(e, vst2::effMainsChanged, 1);
        hit(e, 36, 120);
        ok = render(e, 8);
        // Parameter 3 and program 17 are changed before the save, and program 3 is set after it,
        // so a working restore has a different state to undo.
        e->setParameter(e, 3, 0.9f);
        dispatch(e, vst2::effSetProgram, 17);
        void* data = nullptr;
        const vst2::intptr size = dispatch(e, vst2::effGetChunk, 0, &data);
        // The chunk is copied before program 3 is set, because the plug-in's buffer belongs to it
        // and may change.
        std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
        dispatch(e, vst2::effSetProgram, 3);
        // The restore counts only if the plug-in answers exactly 1.
        ok = ok && dispatch(e, vst2::effSetChunk, static_cast<vst2::intptr>(chunk.size()), chunk.data()) == 1;
        hit(e, 38, 90);
        ok = ok && render(e, 8);
        // Processing is switched off before closing, in the order a host uses.
        dispatch(e, vst2::effMainsChanged, 0);
        dispatch(e, vst2::effClose);
    }
    dlclose(library);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_cycle <plug-in file> [loads]\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, and then the loop runs no session and reports
    // success.
    const int loads = argc > 2 ? std::atoi(argv[2]) : 3;
    for (int i = 0; i < loads; ++i) {
        // Stops at the first failing session, which is numbered from 1.
        if (!session(argv[1])) {
            std::printf("render cycle %d failed\n", i + 1);
            return 1;
        }
    }
    std::printf("%d loads rendered and unloaded\n", loads);
    return 0;
}
