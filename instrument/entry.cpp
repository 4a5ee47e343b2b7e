// The library's entry point and the two callbacks the instrument puts in
// place of the framework's: the dispatcher answers the program and MIDI
// name queries itself and sees set-program, state and event calls first;
// setParameter decides which parameters the host may set at all.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "instrument/catalogue/catalogue.h"
#include "instrument/content_folder.h"
#include "instrument/kestrune_tessaly.h"

// The C++ runtime's own release of what it allocated for itself.
namespace __gnu_cxx {
void __freeres();
}

namespace {

constexpr std::size_t ProgramNameLimit = 24;
constexpr std::size_t MidiNameLimit = 63;
constexpr vst2::intptr MidiProgramAnswer = ProgramCount;
constexpr vst2::intptr MidiCategoryAnswer = FactionCount;

KestruneTessaly* instrumentOf(vst2::AEffect* effect) {
    return static_cast<KestruneTessaly*>(vqd::pluginOf(effect));
}

// A name field of 64 bytes: the text cut to 63 bytes, the rest zero.
void fillNameField(char (&field)[64], const char* text) {
    std::memset(field, 0, sizeof field);
    vqd::copyText(field, text, MidiNameLimit);
}

bool isMidiChannel(vst2::int32 index) {
    return static_cast<uint32_t>(index) <= 15u;
}

// Note-ons the host flagged as played live, kept while a target pad is
// awaited; the events themselves are queued by the framework in full.
void captureLiveNotes(KestruneTessaly& plugin, const vst2::VstEvents* list) {
    if (list == nullptr || plugin.plainValue(param::WaitingPad) < 0.5f || list->numEvents < 1) return;
    // The list declares room for two entries but holds numEvents of them.
    vst2::VstEvent* const* entries = list->events;
    for (vst2::int32 i = 0; i < list->numEvents; ++i) {
        if (plugin.liveNoteCount >= LiveNoteCapacity) return;
        const vst2::VstEvent* event = entries[i];
        if (event == nullptr || event->type != vst2::kVstMidiType) continue;
        if ((event->flags & vst2::kVstMidiEventIsRealtime) == 0) continue;
        const auto* midi = reinterpret_cast<const vst2::VstMidiEvent*>(event);
        const auto status = static_cast<uint8_t>(midi->midiData[0]);
        const auto note = static_cast<uint8_t>(midi->midiData[1]);
        const auto velocity = static_cast<uint8_t>(midi->midiData[2]);
        if (status < 0x90 || status > 0x9F || velocity == 0) continue;
        LiveNote& live = plugin.liveNotes[plugin.liveNoteCount++];
        live.deltaFrames = midi->deltaFrames < 0 ? 0 : midi->deltaFrames;
        live.status = status;
        live.note = note;
        live.velocity = velocity;
    }
}

// Every assignment and level of the pad map back to default before a
// program is selected, even the current one.
void resetPadMapForProgram(KestruneTessaly& plugin) {
    plugin.resetPadMap();
    plugin.setParameterValue(param::PadLevel, 0.0f);
    plugin.refreshMappedPads();
}

void fillMidiProgram(vst2::MidiProgramName& record, int32_t program) {
    const uint32_t design = ProgramKitDesign[program];
    record.thisProgramIndex = program;
    fillNameField(record.name, KitNames[program]);
    record.midiProgram = static_cast<char>(design % 128u);
    record.midiBankMsb = 0;
    record.midiBankLsb = static_cast<char>(design / 128u);
    record.reserved = 0;
    record.parentCategoryIndex = program / ProgramsPerFaction;
    record.flags = 0;
}

// effGetMidiProgramName (the count) and effGetCurrentMidiProgram (the
// current program): both fill the record when one is given.
vst2::intptr midiProgramName(KestruneTessaly& plugin, vst2::int32 opcode, vst2::int32 channel, void* data) {
    const bool current = opcode == vst2::effGetCurrentMidiProgram;
    if (!isMidiChannel(channel)) return current ? -1 : 0;
    auto* record = static_cast<vst2::MidiProgramName*>(data);
    int32_t program = plugin.currentProgramIndex();
    if (!current && record != nullptr) program = record->thisProgramIndex;
    if (record != nullptr && program >= 0 && program < ProgramCount) fillMidiProgram(*record, program);
    return current ? program : MidiProgramAnswer;
}

vst2::intptr midiProgramCategory(vst2::int32 channel, void* data) {
    if (!isMidiChannel(channel)) return 0;
    auto* record = static_cast<vst2::MidiProgramCategory*>(data);
    if (record == nullptr) return MidiCategoryAnswer;
    const int32_t category = record->thisCategoryIndex;
    if (category < 0 || category >= FactionCount) return MidiCategoryAnswer;
    char name[sizeof record->name];
    std::snprintf(name, sizeof name, "%s / %s", FactionNames[category], FactionDescriptions[category]);
    record->thisCategoryIndex = category;
    fillNameField(record->name, name);
    record->parentCategoryIndex = -1;
    record->flags = 0;
    return MidiCategoryAnswer;
}

vst2::intptr midiKeyName(KestruneTessaly& plugin, vst2::int32 channel, void* data) {
    auto* record = static_cast<vst2::MidiKeyName*>(data);
    if (!isMidiChannel(channel) || record == nullptr) return 0;
    int32_t program = record->thisProgramIndex;
    if (program == -1) program = plugin.currentProgramIndex();
    const int32_t key = record->thisKeyNumber;
    const bool legacy = plugin.plainValue(param::NoteMap) >= 0.5f;
    // The host's key number is any 32-bit value; only MIDI notes name a slot.
    const int32_t slot = (key >= 0 && key <= 127) ? noteToSlot(key, legacy) : -1;
    if (program < 0 || program >= ProgramCount || slot < 0 || slot >= PadSlotCount) {
        record->keyName[0] = '\0';
        return 0;
    }
    const std::string name = plugin.soundName(program, slot);
    fillNameField(record->keyName, name.c_str());
    record->reserved = 0;
    record->flags = 0;
    return 1;
}

// The editor parameters the host may set, with a finite value only.
bool isEditorParameter(vst2::int32 index) {
    return (index >= param::Terminal && index <= param::HatPart) || index == param::LoadPhoneKit ||
           index == param::MapBank || index == param::PickPad;
}

// A chunk that cannot be read to its end, also for want of memory, answers
// 0; the restore period ends all the same, or the engine would never hear
// from the parameters again.
vst2::intptr setChunk(KestruneTessaly& plugin, const void* data, vst2::intptr size) {
    if (size < 1) return 0;
    plugin.restoring.store(true, std::memory_order_release);
    bool read = false;
    try {
        read = plugin.readState(data, static_cast<std::size_t>(size));
    } catch (...) {
        read = false;
    }
    // Also after a refused chunk: momentary parameters off, displays
    // refreshed, restoring cleared.
    try {
        plugin.refreshAfterStateChange();
    } catch (...) {
        plugin.restoring.store(false, std::memory_order_release);
    }
    return read ? 1 : 0;
}

vst2::intptr dispatch(KestruneTessaly* plugin, vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index,
                      vst2::intptr value, void* data, float opt) {
    switch (opcode) {
        case vst2::effSetChunk:
            return setChunk(*plugin, data, value);
        case vst2::effProcessEvents:
            captureLiveNotes(*plugin, static_cast<const vst2::VstEvents*>(data));
            return vqd::dispatcherProc(effect, opcode, index, value, data, opt);
        case vst2::effSetProgram:
            // The full pointer-sized value: exactly the values the framework
            // selects a program for (it maps values beyond 32 bits to none).
            if (value >= 0 && value < ProgramCount) resetPadMapForProgram(*plugin);
            vqd::dispatcherProc(effect, opcode, index, value, data, opt);
            return 0;
        case vst2::effGetProgram:
            return plugin->currentProgramIndex();
        case vst2::effGetProgramName:
            if (data != nullptr) vqd::copyText(data, KitNames[plugin->currentProgramIndex()], ProgramNameLimit);
            return 0;
        case vst2::effGetMidiProgramName:
        case vst2::effGetCurrentMidiProgram:
            return midiProgramName(*plugin, opcode, index, data);
        case vst2::effGetMidiProgramCategory:
            return midiProgramCategory(index, data);
        case vst2::effGetMidiKeyName:
            return midiKeyName(*plugin, index, data);
        default:
            return vqd::dispatcherProc(effect, opcode, index, value, data, opt);
    }
}

void setParameter(KestruneTessaly* plugin, vst2::int32 index, float value) {
    if (index >= param::Level && index <= param::Browser) {
        // Taken as it comes; rounded only where it is read.
        plugin->setCellValue(index, value);
    } else if (isEditorParameter(index)) {
        const vqd::Parameter& p = plugin->parameters[static_cast<std::size_t>(index)];
        float v = value;
        if (p.kind == vqd::ParameterKind::Integer || p.kind == vqd::ParameterKind::Choice)
            v = p.toNormalized(p.toPlain(vqd::clamp01(value)));
        plugin->setCellValue(index, v);
    } else {
        // Read-only displays and the gallery: the host may not set them.
        return;
    }
    plugin->parameterChanged(index, plugin->plainValue(index));
}

// The runtime's reserve for exceptions thrown when memory runs out is taken
// when the library is loaded; a host that loads and unloads us repeatedly
// would lose it every time. It is given back at unload, but only when it is
// this library's own copy of the runtime: a shared runtime's reserve belongs
// to the whole process.
void releaseRuntimeReserve() __attribute__((destructor));
void releaseRuntimeReserve() {
    Dl_info own;
    Dl_info runtime;
    if (dladdr(reinterpret_cast<void*>(&moduleAnchor), &own) == 0 ||
        dladdr(reinterpret_cast<void*>(&__gnu_cxx::__freeres), &runtime) == 0)
        return;
    if (own.dli_fbase != nullptr && own.dli_fbase == runtime.dli_fbase) __gnu_cxx::__freeres();
}

}  // namespace

// No exception crosses into the host: a callback that cannot complete
// answers 0 and changes no more than it had changed.
vst2::intptr instrumentDispatcherProc(vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index, vst2::intptr value,
                                      void* data, float opt) {
    KestruneTessaly* plugin = instrumentOf(effect);
    if (plugin == nullptr) return 0;
    try {
        return dispatch(plugin, effect, opcode, index, value, data, opt);
    } catch (...) {
        return 0;
    }
}

void instrumentSetParameterProc(vst2::AEffect* effect, vst2::int32 index, float value) {
    KestruneTessaly* plugin = instrumentOf(effect);
    if (plugin == nullptr || !plugin->isParameter(index)) return;
    // A NaN or infinity would become a table index later.
    if (!std::isfinite(value)) return;
    try {
        setParameter(plugin, index, value);
    } catch (...) {}
}

// A plug-in that cannot be created whole is no plug-in: what was made is
// freed again and the host gets none.
extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback hostCallback) {
    if (hostCallback != nullptr && hostCallback(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    KestruneTessaly* plugin = nullptr;
    try {
        plugin = new KestruneTessaly();
    } catch (...) {
        return nullptr;
    }
    if (plugin->engine == nullptr) {
        delete plugin;
        return nullptr;
    }
    vst2::AEffect* effect = vqd::attachEffect(plugin, hostCallback);
    if (effect == nullptr) return nullptr;
    effect->dispatcher = instrumentDispatcherProc;
    effect->setParameter = instrumentSetParameterProc;
    return effect;
}
