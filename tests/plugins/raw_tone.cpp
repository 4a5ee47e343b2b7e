// A tiny instrument written straight against the binary interface, for the
// host's own tests: a decaying sine per note-on, one parameter (gain), a
// chunk with that parameter, and a few deliberate host calls so that the
// host's recording can be checked.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/vst2.h"

using namespace vst2;

namespace {

// Per-instance state. The pending fields carry a note-on from effProcessEvents to the next
// processReplacing, which applies it at pendingFrame. The value -1 in pendingFrame or
// pendingController means nothing is waiting. chunk is the buffer that effGetChunk hands out, so
// it lives exactly as long as the Tone.
struct Tone {
    HostCallback host = nullptr;
    AEffect* effect = nullptr;
    float sampleRate = 44100.0f;
    float gain = 0.5f;
    double phase = 0.0;
    double step = 0.0;
    double level = 0.0;
    int pendingFrame = -1;
    double pendingStep = 0.0;
    double pendingLevel = 0.0;
    float chunk[2] = {0, 0};
    int pendingController = -1;
};

// Gives null for a null effect, so every entry point can be called with null and then does
// nothing.
Tone* self(AEffect* e) {
    return e ? static_cast<Tone*>(e->object) : nullptr;
}

intptr dispatcher(AEffect* e, int32 opcode, int32 index, intptr value, void* ptr, float opt) {
    Tone* t = self(e);
    if (!t) return 0;
    switch (opcode) {
        // The AEffect came from calloc, so it goes back with free, and the Tone goes back with
        // delete; after this call e points to freed memory.
        case effClose:
            std::free(e);
            delete t;
            return 1;
        case effSetSampleRate:
            t->sampleRate = opt;
            return 1;
        case effGetEffectName:
            std::strcpy(static_cast<char*>(ptr), "Raw Tone");
            return 1;
        // Any index other than 0 gets an empty name.
        case effGetParamName:
            std::strcpy(static_cast<char*>(ptr), index == 0 ? "Gain" : "");
            return 1;
        case effGetParamDisplay:
            // The display is bounded to 32 bytes; the gain shows with two decimals, so 0.5 becomes
            // "0.50".
            std::snprintf(static_cast<char*>(ptr), 32, "%.2f", t->gain);
            return 1;
        case effProcessEvents: {
            auto* list = static_cast<VstEvents*>(ptr);
            for (int32 i = 0; list && i < list->numEvents; ++i) {
                auto* m = reinterpret_cast<VstMidiEvent*>(list->events[i]);
                unsigned status = static_cast<unsigned char>(m->midiData[0]);
                int note = m->midiData[1], velocity = m->midiData[2];
                // A note-on with velocity 0 is ignored, and only the last note-on in a list is
                // kept. For example, note 81 at 48000 Hz gives 880 / 48000 ≈ 0.01833 cycles per
                // sample, using the sample rate at the time the event arrives.
                if ((status & 0xF0) == 0x90 && velocity > 0) {
                    t->pendingFrame = m->deltaFrames;
                    t->pendingStep = 440.0 * std::pow(2.0, (note - 69) / 12.0) / t->sampleRate;
                    t->pendingLevel = velocity / 127.0;
                } else if ((status & 0xF0) == 0xB0) {
                    t->pendingController = velocity;
                }
            }
            return 1;
        }
        // The chunk is two floats, 8 bytes: the gain and the fixed value 1234.5. The pointer
        // handed out stays valid until the next effGetChunk or effClose.
        case effGetChunk:
            t->chunk[0] = t->gain;
            t->chunk[1] = 1234.5f;
            *static_cast<void**>(ptr) = t->chunk;
            return sizeof t->chunk;
        case effSetChunk:
            // Only exactly 8 bytes are taken. The second float is copied but not checked, and only
            // the first one sets the gain.
            if (value != sizeof t->chunk || !ptr) return 0;
            std::memcpy(t->chunk, ptr, sizeof t->chunk);
            t->gain = t->chunk[0];
            return 1;
        case effCanDo:
            return std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ? 1 : 0;
        default:
            return 0;
    }
}

void setParameter(AEffect* e, int32 index, float value) {
    if (Tone* t = self(e); t && index == 0) t->gain = value;
}

float getParameter(AEffect* e, int32 index) {
    Tone* t = self(e);
    return t && index == 0 ? t->gain : 0.0f;
}

// Inputs are ignored: the instrument only writes its two outputs.
void processReplacing(AEffect* e, float**, float** outputs, int32 frames) {
    Tone* t = self(e);
    if (!t || !outputs) return;
    // The tempo is requested with kVstTempoValid as the mask; when the host answers 0, the flags
    // are reported as -1 and the tempo as 0.
    if (t->host) {
        // The tempo, reported back as the value of an otherwise unused call, lets
        // the host's tests see what the plug-in read.
        auto* info = reinterpret_cast<VstTimeInfo*>(t->host(e, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f));
        t->host(e, audioMasterIdle, info ? static_cast<int32>(info->flags) : -1, 0, nullptr,
                info ? static_cast<float>(info->tempo) : 0.0f);
        if (t->pendingController >= 0) {
            // A controller moves the gain from the audio thread, as a synth's MIDI
            // learn would, and tells the host.
            t->gain = t->pendingController / 127.0f;
            t->host(e, audioMasterAutomate, 0, 0, nullptr, t->gain);
            t->host(e, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
        }
    }
    // Cleared even without a host callback, so a controller never carries over into a later block.
    t->pendingController = -1;
    for (int32 i = 0; i < frames; ++i) {
        // A note whose deltaFrames lies at or beyond this block's frame count is never reached,
        // and it is dropped at the end of the block.
        if (i == t->pendingFrame) {
            t->step = t->pendingStep;
            t->level = t->pendingLevel;
            t->phase = 0.0;
            t->pendingFrame = -1;
        }
        // phase stays in [0, 1) because of the floor step below, so 2π·phase is one cycle.
        float v = static_cast<float>(std::sin(6.283185307179586 * t->phase) * t->level * t->gain);
        t->phase += t->step;
        t->phase -= std::floor(t->phase);
        // The level decays per sample: after 44100 samples it is about 0.9999^44100 ≈ 0.012 of its
        // start.
        t->level *= 0.9999;
        outputs[0][i] = v;
        outputs[1][i] = v;
    }
    t->pendingFrame = -1;
}

}  // namespace

// A host that answers 0 to audioMasterVersion gets no plug-in. With no host callback at all, the
// plug-in is still created.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallback host) {
    if (host && host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    auto* t = new (std::nothrow) Tone;
    if (!t) return nullptr;
    // calloc zero-fills, so every field not set below (numInputs, initialDelay and others) is 0.
    auto* e = static_cast<AEffect*>(std::calloc(1, sizeof(AEffect)));
    if (!e) {
        delete t;
        return nullptr;
    }
    t->host = host;
    t->effect = e;
    e->magic = kEffectMagic;
    e->dispatcher = dispatcher;
    e->setParameter = setParameter;
    e->getParameter = getParameter;
    e->processReplacing = processReplacing;
    e->numPrograms = 1;
    e->numParams = 1;
    e->numOutputs = 2;
    e->flags = effFlagsCanReplacing | effFlagsIsSynth;
    // fourCC packs the four characters into the plug-in's 32-bit identifier.
    e->uniqueID = fourCC('R', 'T', 'o', 'n');
    e->version = 1;
    e->ioRatio = 1.0f;
    e->object = t;
    return e;
}
