// The four AEffect callbacks and the dispatcher's opcode table.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/plugin.h"

namespace vqd {

// Copies at most limit characters and always writes a terminating zero, so data must hold limit +
// 1 bytes; a null text yields an empty string. Example: limit 7 with "Output12" copies "Output1".
void copyText(void* data, const char* text, std::size_t limit) {
    char* out = static_cast<char*>(data);
    std::size_t n = 0;
    if (text != nullptr) {
        while (n < limit && text[n] != '\0') ++n;
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
}

void copyText(void* data, const std::string& text, std::size_t limit) {
    copyText(data, text.c_str(), limit);
}

namespace {

// Each limit counts characters before the terminating zero that copyText adds.
constexpr std::int32_t kProgramNameLimit = 24;
constexpr std::int32_t kParameterTextLimit = 31;
constexpr std::int32_t kEffectNameLimit = 32;
constexpr std::int32_t kVendorTextLimit = 64;
constexpr std::int32_t kPropertyLabelLimit = 63;
constexpr std::int32_t kShortLabelLimit = 7;

// A host's pointer-sized value as a 32-bit index; values beyond 32 bits
// name no index at all rather than whatever their low half says.
std::int32_t indexFromValue(vst2::intptr value) {
    if (value < INT32_MIN || value > INT32_MAX) return -1;
    return static_cast<std::int32_t>(value);
}

// MIDI message length from its status byte: program change and channel pressure (0xC0..0xDF) take
// 2 bytes, other channel messages 3. Among system messages, song position takes 3, time code
// quarter frame and song select take 2, and the rest take 1. A data byte below 0x80 in the status
// slot also lands in the 3-byte branch.
std::uint8_t messageLength(std::uint8_t status) {
    if (status < 0xF0) return (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
    if (status == 0xF2) return 3;
    if (status == 0xF1 || status == 0xF3) return 2;
    return 1;
}

const char* programName(const Plugin& plugin, std::int32_t index) {
    // The index is not checked here; both callers range-check it against numPrograms first.
    return plugin.programs[static_cast<std::size_t>(index)].name.c_str();
}

// Fills a pin description numbered from 1. For example, output index 2 with "Out" gets the label
// "Out 3" and the short label "Out3". An index outside 0..count-1 or a null data returns 0 and
// leaves data untouched.
vst2::intptr pinProperties(void* data, std::int32_t index, std::int32_t count, const char* word) {
    if (index < 0 || data == nullptr || index >= count) return 0;
    auto* pin = static_cast<vst2::VstPinProperties*>(data);
    std::memset(pin, 0, sizeof *pin);
    char text[80];
    std::snprintf(text, sizeof text, "%s %d", word, static_cast<int>(index) + 1);
    copyText(pin->label, text, kPropertyLabelLimit);
    std::snprintf(text, sizeof text, "%s%d", word, static_cast<int>(index) + 1);
    copyText(pin->shortLabel, text, kShortLabelLimit);
    // Pins pair up as stereo pairs; a last odd pin is mono.
    pin->flags =
        (index % 2 == 0 && index + 1 < count) ? (vst2::kVstPinIsActive | vst2::kVstPinIsStereo) : vst2::kVstPinIsActive;
    return 1;
}

// Integer and Choice parameters report a whole-number range with step 1, truncated from minValue
// and maxValue; for a Choice built by makeChoiceParameter this is 0 to the last label index.
// Switch gets only the switch flag and Float gets no flags.
vst2::intptr parameterProperties(const Plugin& plugin, std::int32_t index, void* data) {
    if (index < 0 || data == nullptr || index >= plugin.numParameters()) return 0;
    const Parameter& p = plugin.parameters[static_cast<std::size_t>(index)];
    auto* props = static_cast<vst2::VstParameterProperties*>(data);
    std::memset(props, 0, sizeof *props);
    copyText(props->label, p.name, kPropertyLabelLimit);
    copyText(props->shortLabel, p.name, kShortLabelLimit);
    if (p.kind == ParameterKind::Integer || p.kind == ParameterKind::Choice) {
        props->flags |= vst2::kVstParameterUsesIntegerMinMax | vst2::kVstParameterUsesIntStep;
        props->minInteger = truncateToInt32(p.minValue);
        props->maxInteger = truncateToInt32(p.maxValue);
        props->stepInteger = 1;
        props->largeStepInteger = 1;
    } else if (p.kind == ParameterKind::Switch) {
        props->flags |= vst2::kVstParameterIsSwitch;
    }
    return 1;
}

// Answers the host's capability queries with 1 for yes, -1 for no and 0 for any query not listed.
// A synth claims MIDI input even when receivesMidi is false, time info is always accepted, and
// bypass and offline are always declined.
vst2::intptr canDo(const Plugin& plugin, const char* query) {
    if (query == nullptr) return 0;
    const vst2::intptr receives = (plugin.isSynth || plugin.receivesMidi) ? 1 : -1;
    const vst2::intptr sends = plugin.sendsMidi ? 1 : -1;
    if (std::strcmp(query, "receiveVstEvents") == 0) return receives;
    if (std::strcmp(query, "receiveVstMidiEvent") == 0) return receives;
    if (std::strcmp(query, "sendVstEvents") == 0) return sends;
    if (std::strcmp(query, "sendVstMidiEvent") == 0) return sends;
    if (std::strcmp(query, "receiveVstTimeInfo") == 0) return 1;
    if (std::strcmp(query, "bypass") == 0) return -1;
    if (std::strcmp(query, "offline") == 0) return -1;
    return 0;
}

// Sets a parameter from text typed at the host. A Choice needs an exact, case-sensitive match with
// one label and stores that label's index. Other kinds parse a leading number with strtod, so "440
// Hz" sets 440, while text with no number returns 0 and changes nothing.
vst2::intptr textToValue(Plugin& plugin, std::int32_t index, const char* text) {
    if (index < 0 || text == nullptr || index >= plugin.numParameters()) return 0;
    const Parameter& p = plugin.parameters[static_cast<std::size_t>(index)];
    if (p.kind == ParameterKind::Choice) {
        if (p.labels.empty()) return 0;
        const std::size_t length = std::strlen(text);
        for (std::size_t i = 0; i < p.labels.size(); ++i) {
            // Comparing sizes first keeps "Lo" from matching the label "Low" by prefix.
            if (p.labels[i].size() == length && std::memcmp(p.labels[i].data(), text, length) == 0) {
                // The index goes through setParameterPlain, which normalizes it, stores it and
                // reports the plain value back to the plug-in.
                plugin.setParameterPlain(index, static_cast<float>(i));
                return 1;
            }
        }
        return 0;
    }
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // end stays at text only when no number could be read at all.
    if (end == text) return 0;
    // "nan", "inf" and numbers beyond the float range set nothing.
    const float value =
        std::isfinite(number) && std::fabs(number) <= static_cast<double>(FLT_MAX) ? static_cast<float>(number) : NAN;
    if (!std::isfinite(value)) return 0;
    plugin.setParameterPlain(index, value);
    return 1;
}

// Without programs, the plug-in presents one program named "Default" at index 0, matching the
// numPrograms of 1 that attachEffect reports. A valid index returns 1 even when data is null.
vst2::intptr programNameIndexed(const Plugin& plugin, std::int32_t index, void* data) {
    if (index < 0) return 0;
    const char* name = nullptr;
    if (plugin.numPrograms() == 0) {
        if (index != 0) return 0;
        name = "Default";
    } else {
        if (index >= plugin.numPrograms()) return 0;
        name = programName(plugin, index);
    }
    if (data != nullptr) copyText(data, name, kProgramNameLimit);
    return 1;
}

}  // namespace

// The plug-in is found through the effect's object field, which attachEffect sets.
Plugin* pluginOf(vst2::AEffect* effect) {
    return effect == nullptr ? nullptr : static_cast<Plugin*>(effect->object);
}

// Builds the zero-filled AEffect the host sees and links it both ways with the plug-in. It takes
// ownership of plugin: if allocation fails, the plug-in is deleted and null is returned; otherwise
// effClose later deletes both.
vst2::AEffect* attachEffect(Plugin* plugin, vst2::HostCallback hostCallback) {
    auto* effect = static_cast<vst2::AEffect*>(std::calloc(1, sizeof(vst2::AEffect)));
    if (effect == nullptr) {
        delete plugin;
        return nullptr;
    }
    effect->magic = vst2::kEffectMagic;
    effect->dispatcher = dispatcherProc;
    effect->setParameter = setParameterProc;
    effect->getParameter = getParameterProc;
    effect->processReplacing = processReplacingProc;
    // A plug-in without programs still reports one.
    effect->numPrograms = plugin->numPrograms() > 0 ? plugin->numPrograms() : 1;
    effect->numParams = plugin->numParameters();
    effect->numInputs = plugin->numInputs;
    effect->numOutputs = plugin->numOutputs;
    // Chunks always carry state, and only synths add the synth flag.
    effect->flags =
        vst2::effFlagsCanReplacing | vst2::effFlagsProgramChunks | (plugin->isSynth ? vst2::effFlagsIsSynth : 0);
    effect->initialDelay = plugin->initialDelay;
    effect->ioRatio = 1.0f;
    effect->object = plugin;
    effect->uniqueID = plugin->uniqueId;
    effect->version = plugin->vendorVersion;
    // callHost answers 0 until both of these links are set.
    plugin->effect = effect;
    plugin->hostCallback = hostCallback;
    return effect;
}

// Copies MIDI events from the host's list into midiIn, skipping null and non-MIDI entries. Once
// kMaxMidiEvents are queued, the rest of the list is dropped. midiInCount is not reset here, so
// calls accumulate until resume sets it to 0.
void Plugin::queueEvents(const vst2::VstEvents* list) {
    if (list == nullptr) return;
    // The list declares room for two entries but holds numEvents of them.
    vst2::VstEvent* const* entries = list->events;
    for (vst2::int32 i = 0; i < list->numEvents; ++i) {
        const vst2::VstEvent* event = entries[i];
        if (event == nullptr || event->type != vst2::kVstMidiType) continue;
        if (midiInCount >= kMaxMidiEvents) return;
        const auto* midi = reinterpret_cast<const vst2::VstMidiEvent*>(event);
        MidiEvent& queued = midiIn[midiInCount++];
        // A negative offset is moved to the block's first frame.
        queued.deltaFrames = midi->deltaFrames < 0 ? 0 : midi->deltaFrames;
        queued.status = static_cast<std::uint8_t>(midi->midiData[0]);
        queued.data1 = static_cast<std::uint8_t>(midi->midiData[1]);
        queued.data2 = static_cast<std::uint8_t>(midi->midiData[2]);
        // For example, status 0xC3 (program change) gives length 2.
        queued.length = messageLength(queued.status);
    }
}

namespace {

// Answers one host opcode, and any opcode not handled answers 0. validParameter is worked out once
// for the opcodes that take a parameter index.
vst2::intptr dispatch(Plugin* plugin, vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index, vst2::intptr value,
                      void* data, float opt) {
    Plugin& p = *plugin;
    const bool validParameter = p.isParameter(index);
    switch (opcode) {
        case vst2::effClose:
            // Frees both the plug-in and the effect and returns at once; neither may be touched
            // afterwards.
            delete plugin;
            std::free(effect);
            return 0;
        case vst2::effSetProgram:
            // A value beyond 32 bits becomes -1, which selectProgram ignores.
            p.selectProgram(indexFromValue(value));
            return 0;
        case vst2::effGetProgram:
            return p.currentProgram;
        case vst2::effGetProgramName:
            if (data != nullptr) {
                // The name stays empty when currentProgram lies outside the program list.
                const char* name = "";
                if (p.numPrograms() == 0) {
                    name = "Default";
                } else if (p.currentProgram >= 0 && p.currentProgram < p.numPrograms()) {
                    name = programName(p, p.currentProgram);
                }
                copyText(data, name, kProgramNameLimit);
            }
            return 0;
        case vst2::effGetParamLabel:
            if (validParameter && data != nullptr)
                copyText(data, p.parameters[static_cast<std::size_t>(index)].unit, kParameterTextLimit);
            return 0;
        case vst2::effGetParamDisplay:
            if (validParameter && data != nullptr) copyText(data, p.parameterDisplay(index), kParameterTextLimit);
            return 0;
        case vst2::effGetParamName:
            if (validParameter && data != nullptr)
                copyText(data, p.parameters[static_cast<std::size_t>(index)].name, kParameterTextLimit);
            return 0;
        case vst2::effSetSampleRate:
            // Changing the rate or block size marks the plug-in unprepared, so the next resume
            // calls prepare again with the new values.
            p.prepared = false;
            p.sampleRate = static_cast<double>(opt);
            return 0;
        case vst2::effSetBlockSize:
            p.blockSize = static_cast<std::int32_t>(value);
            p.prepared = false;
            return 0;
        case vst2::effMainsChanged:
            // Only switching on does work; switching off is ignored.
            if (value != 0) p.resume();
            return 0;
        case vst2::effGetChunk: {
            if (data == nullptr) return 0;
            // The host receives a pointer into the vector that writeState returns by reference,
            // written through data as a void**, and the result is that vector's size.
            const std::vector<std::uint8_t>& chunk = p.writeState();
            *static_cast<void**>(data) = const_cast<std::uint8_t*>(chunk.data());
            return static_cast<vst2::intptr>(chunk.size());
        }
        case vst2::effSetChunk:
            // A negative size is no size at all.
            return p.readState(data, value < 0 ? 0 : static_cast<std::size_t>(value)) ? 1 : 0;
        case vst2::effProcessEvents:
            p.queueEvents(static_cast<const vst2::VstEvents*>(data));
            // Reports success even for events dropped because the queue is full.
            return 1;
        case vst2::effCanBeAutomated:
            return validParameter && p.parameters[static_cast<std::size_t>(index)].automatable ? 1 : 0;
        case vst2::effString2Parameter:
            return textToValue(p, index, static_cast<const char*>(data));
        case vst2::effGetProgramNameIndexed:
            return programNameIndexed(p, index, data);
        case vst2::effGetInputProperties:
            return pinProperties(data, index, p.numInputs, "In");
        case vst2::effGetOutputProperties:
            return pinProperties(data, index, p.numOutputs, "Out");
        case vst2::effGetPlugCategory:
            return p.isSynth ? vst2::kPlugCategSynth : vst2::kPlugCategEffect;
        case vst2::effGetEffectName:
            if (data != nullptr) copyText(data, p.effectName, kEffectNameLimit);
            return 1;
        case vst2::effGetVendorString:
            if (data != nullptr) copyText(data, p.vendorName, kVendorTextLimit);
            return 1;
        case vst2::effGetProductString:
            // The product string repeats the effect name, with the longer vendor limit.
            if (data != nullptr) copyText(data, p.effectName, kVendorTextLimit);
            return 1;
        case vst2::effGetVendorVersion:
            return p.vendorVersion;
        case vst2::effCanDo:
            return canDo(p, static_cast<const char*>(data));
        case vst2::effGetTailSize:
            return p.tailSize;
        case vst2::effGetParameterProperties:
            return parameterProperties(p, index, data);
        case vst2::effGetVstVersion:
            // Reports VST version 2.4.
            return 2400;
        case vst2::effSetProcessPrecision:
            // Only 32-bit float processing (value 0) is accepted.
            return value == 0 ? 1 : 0;
        case vst2::effGetNumMidiInputChannels:
            // Offers all 16 MIDI channels when MIDI is taken in, and none otherwise.
            return (p.isSynth || p.receivesMidi) ? 16 : 0;
        case vst2::effGetNumMidiOutputChannels:
            return p.sendsMidi ? 16 : 0;
        default:
            return 0;
    }
}

// A block that cannot be completed plays silence rather than half of one.
void silence(const Plugin& plugin, float** outputs, vst2::int32 frames) {
    // Clears each output channel the plug-in declares, skipping null channel pointers.
    if (outputs == nullptr) return;
    for (std::int32_t c = 0; c < plugin.numOutputs; ++c) {
        if (outputs[c] != nullptr) std::memset(outputs[c], 0, static_cast<std::size_t>(frames) * sizeof(float));
    }
}

}  // namespace

// No exception crosses into the host: a callback that cannot complete
// answers 0.
vst2::intptr dispatcherProc(vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index, vst2::intptr value,
                            void* data, float opt) {
    Plugin* plugin = pluginOf(effect);
    // A null effect, or one without a plug-in, answers 0.
    if (plugin == nullptr) return 0;
    try {
        return dispatch(plugin, effect, opcode, index, value, data, opt);
    } catch (...) {
        return 0;
    }
}

// Stores the host's normalized value, which setCellValue clamps to 0..1, then reports the
// resulting plain value. Exceptions are swallowed because this callback has no way to return an
// error.
void setParameterProc(vst2::AEffect* effect, vst2::int32 index, float value) {
    Plugin* plugin = pluginOf(effect);
    if (plugin == nullptr || !plugin->isParameter(index)) return;
    // A NaN or infinity from the host would become a table index later.
    if (!std::isfinite(value)) return;
    try {
        plugin->setCellValue(index, value);
        plugin->parameterChanged(index, plugin->plainValue(index));
    } catch (...) {}
}

float getParameterProc(vst2::AEffect* effect, vst2::int32 index) {
    Plugin* plugin = pluginOf(effect);
    if (plugin == nullptr) return 0.0f;
    // cellValue answers 0 for an index that is not a parameter.
    return plugin->cellValue(index);
}

void processReplacingProc(vst2::AEffect* effect, float** inputs, float** outputs, vst2::int32 frames) {
    Plugin* plugin = pluginOf(effect);
    // Blocks of zero or negative length do nothing.
    if (plugin == nullptr || frames < 1) return;
    try {
        plugin->processBlock(inputs, outputs, frames);
    } catch (...) {
        silence(*plugin, outputs, frames);
    }
}

}  // namespace vqd
