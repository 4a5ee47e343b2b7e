// The drum instrument: a vqd::Plugin that owns one drum engine, the pad map
// with its editor, the live-note queue and the phone kit snapshot, and
// declares the 68 parameters and 120 programs.
//
// Threads: the host's control thread calls the dispatcher and setParameter,
// its audio thread processReplacing. Value cells are plain relaxed floats;
// the pad map, the audition request, the restoring flag and the gallery
// seed are handed over with the atomics noted at each field.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "framework/plugin.h"

// Parameter indices.
namespace param {
enum : int32_t {
    Level = 0,
    Faction = 1,
    Slot = 2,
    Drive = 3,  // Drive..Drift are engine macros 0..6
    Decay = 4,
    Metal = 5,
    Space = 6,
    Tune = 7,
    Snap = 8,
    Drift = 9,
    Browser = 10,
    Gallery1 = 11,  // gallery1..gallery20 = 11..30
    Terminal = 31,
    TargetPad = 32,
    SourceFaction = 33,
    Instrument = 34,
    Sound = 35,
    Audition = 36,
    Assign = 37,
    Restore = 38,
    PadLevel = 39,
    NoteMap = 40,
    PreviousSound = 41,
    NextSound = 42,
    HatPart = 43,
    CanAssign = 44,
    PhoneKitAvailable = 45,
    LoadPhoneKit = 46,
    MapName1 = 47,  // mapName1..mapName16 = 47..62
    MapBank = 63,
    PickPad = 64,
    WaitingPad = 65,
    SourceInfo = 66,
    PairedSound = 67,
    Count = 68,
};
}  // namespace param

constexpr int32_t GalleryTileCount = 20;
constexpr int32_t PadSlotCount = 32;
constexpr int32_t MidiChannelCount = 16;
constexpr int32_t InstrumentMacroCount = 8;
constexpr int32_t LiveNoteCapacity = 1024;
constexpr int32_t PhoneKitValueCount = 14;
constexpr std::size_t InstrumentBlockSize = 421;

// sourceCode of a pad map entry: 16 factory default, 0 empty, else
// (design + 2) * 16 + pad.
constexpr uint32_t SourceCodeDefault = 16;
constexpr uint32_t SourceCodeEmpty = 0;
inline uint32_t sourceCodeOf(int32_t design, int32_t pad) {
    return static_cast<uint32_t>((design + 2) * 16 + pad);
}
inline int32_t designOfSourceCode(uint32_t code) {
    return static_cast<int32_t>(code >> 4) - 2;
}
inline int32_t padOfSourceCode(uint32_t code) {
    return static_cast<int32_t>(code & 15u);
}

// One pad slot of the pad map.
struct PadMapEntry {
    std::atomic<uint64_t> soundAndGain{0};  // bits 0..31 sourceCode, 32..63 the bits of gainRatio (f32)
    std::atomic<float> levelDb{0.0f};       // -24..6
};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the pad map must not take locks");

uint64_t packSoundAndGain(uint32_t sourceCode, float gainRatio);
uint32_t sourceCodeOfWord(uint64_t soundAndGain);
float gainOfWord(uint64_t soundAndGain);

// A note-on the host flagged as played live, queued by effProcessEvents.
struct LiveNote {
    int32_t deltaFrames;  // >= 0
    uint8_t status;       // 0x90..0x9F
    uint8_t note;
    uint8_t velocity;  // never 0
};

// A factory sound; none is (-1, -1).
struct SoundRef {
    int32_t kitDesign;
    int32_t pad;
};

// One write of an assignment.
struct SlotAssignment {
    int32_t slot;
    int32_t kitDesign;
    int32_t pad;
    float gainRatio;
};

// Pad slot 0..31 of a MIDI note, or -1; legacy is the "Legacy A mirrors" map.
int32_t noteToSlot(int32_t note, bool legacy);
// Level-compensation gain (0.5..2.0, five decimals) of a sound in a pad slot
// of a kit.
double levelRatio(int32_t targetDesign, int32_t slot, SoundRef sound);
// The writes an assignment makes: 0 (refused), 1, or 2 for the hi-hat pair.
int32_t makeAssignment(int32_t targetDesign, int32_t slot, SoundRef sound, SlotAssignment writes[2]);
// A fresh gallery seed, never 0.
uint32_t makeGallerySeed();
// The tile order a seed deals (each faction once).
void dealGallery(uint32_t seed, int32_t order[GalleryTileCount]);

class KestruneTessaly : public vqd::Plugin {
  public:
    KestruneTessaly();
    ~KestruneTessaly() override;

    void prepare(int32_t maxBlock, double sampleRate) override;
    void reset() override;
    void process(vqd::ProcessContext& context) override;
    void parameterChanged(int32_t index, float plain) override;
    void getState(std::vector<uint8_t>& bytes) override;
    void setState(const uint8_t* data, std::size_t size) override;
    bool getParameterText(int32_t index, std::string& text, float plain) override;

    // Parameters (instrument.cpp).
    void addToggleParameter(const std::string& id, const std::string& name);
    int32_t currentProgramIndex() const;
    int32_t intParameter(int32_t index) const;
    // As if the user had changed it: store, parameterChanged, then
    // audioMasterAutomate; nothing when the value does not change.
    void setParameterValue(int32_t index, float plain);
    // Store and parameterChanged, without telling the host.
    void setParameterQuietly(int32_t index, float plain);
    void notifyHost(int32_t index);  // audioMasterAutomate with the cell
    void updateHostDisplay();        // audioMasterUpdateDisplay

    // Audio side (process.cpp).
    void syncEngine();

    // Pad map (pad_map.cpp): the writer protocol and the slots' sounds.
    void beginPadMapWrite();
    void endPadMapWrite();
    void storePadSound(int32_t slot, uint32_t sourceCode, float gainRatio);  // release store
    // Every entry back to default, levels to 0 and the audition request
    // cleared, under the writer protocol.
    void resetPadMap();
    // The sound a slot of the current program plays: default resolved.
    SoundRef resolveSlot(int32_t slot) const;
    std::string soundName(int32_t program, int32_t slot) const;

    // Pad editor (pad_editor.cpp).
    SoundRef sourceSelection() const;
    int32_t browserGroupSize() const;  // M
    void loadTargetPad();
    void updateCanAssign();
    bool canAssignNow() const;
    void refreshMappedPads();
    void refreshSourceInfo();

    // Gallery and browser (gallery.cpp).
    void shuffleGallery(uint32_t seed, bool notify);
    void galleryParameterChanged(int32_t index, float plain);

    // State (state_block.cpp).
    void refreshAfterStateChange();

    // Phone kit (phone_kit.cpp).
    void takePhoneKitSnapshot();
    void applyPhoneKit();

    // Fields, in this order.
    std::atomic<uint32_t> gallerySeed{1};
    std::atomic<int32_t> lastBrowser{0};
    int32_t loadedProgram = -1;
    float lastTempo = -1.0f;
    std::atomic<int32_t> channelBank[MidiChannelCount] = {};
    float lastMacro[InstrumentMacroCount] = {};
    DrumEngine* engine = nullptr;
    void (*engineRelease)(void*) = nullptr;
    PadMapEntry padMap[PadSlotCount];
    std::atomic<int32_t> padMapWriters{0};
    std::atomic<uint32_t> padMapVersion{1};
    std::atomic<bool> restoring{false};
    std::atomic<int32_t> padMapProgram{0};
    std::atomic<uint64_t> auditionRequest{0};
    uint32_t appliedPadMapVersion = 0;
    LiveNote liveNotes[LiveNoteCapacity] = {};
    int32_t liveNoteCount = 0;
    float phoneKitValues[PhoneKitValueCount] = {};
    uint8_t phoneKitBlock[InstrumentBlockSize] = {};
    bool hasPhoneKit = false;
};

// The plug-in's dispatcher and setParameter callbacks (entry.cpp).
vst2::intptr instrumentDispatcherProc(vst2::AEffect* effect, vst2::int32 opcode, vst2::int32 index, vst2::intptr value,
                                      void* data, float opt);
void instrumentSetParameterProc(vst2::AEffect* effect, vst2::int32 index, float value);
