// The library's entry point and the two callbacks the instrument puts in
// place of the framework's: the dispatcher answers the program and MIDI
// name queries itself and sees set-program, state and event calls first;
// setParameter decides which parameters the host may set at all.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

constexpr std::size_t ProgramNameLimit = 24;
constexpr std::size_t MidiNameLimit = 63;
constexpr vst2::intptr MidiProgramAnswer = ProgramCount;
constexpr vst2::intptr MidiCategoryAnswer = FactionCount;

KestruneTessaly* instrumentOf(vst2::AEffect* effect) { return static_cast<KestruneTessaly*>(vqd::pluginOf(effect)); }

// A name field of 64 bytes: the text cut to 63 bytes, the rest zero.
void fillNameField(char (&field)[64], const char* text) {
  std::memset(field, 0, sizeof field);
  vqd::copyText(field, text, MidiNameLimit);
}

bool isMidiChannel(vst2::int32 index) { return static_cast<uint32_t>(index) <= 15u; }

// Note-ons the host flagged as played live, kept while a target pad is
// awaited; the events themselves are queued by the framework in full.
void captureLiveNotes(KestruneTessaly& plugin, const vst2::VstEvents* list) {
  if (list == nullptr || plugin.plainValue(param::WaitingPad) < 0.5f || list->numEvents < 1) return;
  for (vst2::int32 i = 0; i < list->numEvents; ++i) {
    if (plugin.liveNoteCount >= LiveNoteCapacity) return;
    const vst2::VstEvent* event = list->events[i];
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

}  // namespace

vst2::intptr instrumentDispatcherProc(vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index,
                                      vst2::intptr value, void* data, float opt) {
  KestruneTessaly* plugin = instrumentOf(effect);
  if (plugin == nullptr) return 0;
  switch (opcode) {
    case vst2::effSetChunk: {
      if (value < 1) return 0;
      plugin->restoring.store(true, std::memory_order_release);
      const bool read = plugin->readState(data, static_cast<std::size_t>(value));
      // Also after a refused chunk: momentary parameters off, displays
      // refreshed, restoring cleared.
      plugin->refreshAfterStateChange();
      return read ? 1 : 0;
    }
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

void instrumentSetParameterProc(vst2::AEffect* effect, vst2::int32 index, float value) {
  KestruneTessaly* plugin = instrumentOf(effect);
  if (plugin == nullptr || !plugin->isParameter(index)) return;
  // A NaN or infinity would become a table index later.
  if (!std::isfinite(value)) return;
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

extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback hostCallback) {
  if (hostCallback != nullptr && hostCallback(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    return nullptr;
  auto* plugin = new KestruneTessaly();
  vst2::AEffect* effect = vqd::attachEffect(plugin, hostCallback);
  if (effect == nullptr) return nullptr;
  effect->dispatcher = instrumentDispatcherProc;
  effect->setParameter = instrumentSetParameterProc;
  return effect;
}
