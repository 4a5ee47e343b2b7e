// The pad map: its packed entries, the writer protocol that publishes it to
// the audio thread, and what each slot plays.
#include <cstring>

#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

bool isSlot(int32_t slot) {
    return slot >= 0 && slot < PadSlotCount;
}

}  // namespace

uint64_t packSoundAndGain(uint32_t sourceCode, float gainRatio) {
    uint32_t bits;
    std::memcpy(&bits, &gainRatio, sizeof bits);
    return static_cast<uint64_t>(sourceCode) | (static_cast<uint64_t>(bits) << 32);
}

uint32_t sourceCodeOfWord(uint64_t soundAndGain) {
    return static_cast<uint32_t>(soundAndGain);
}

float gainOfWord(uint64_t soundAndGain) {
    const uint32_t bits = static_cast<uint32_t>(soundAndGain >> 32);
    float gain;
    std::memcpy(&gain, &bits, sizeof gain);
    return gain;
}

// A reader that sees no writer and the same version before and after its
// copy has a consistent map: writers count up first and raise the version
// last.
void KestruneTessaly::beginPadMapWrite() {
    padMapWriters.fetch_add(1, std::memory_order_acq_rel);
}

void KestruneTessaly::endPadMapWrite() {
    padMapVersion.fetch_add(1, std::memory_order_acq_rel);
    padMapWriters.fetch_sub(1, std::memory_order_acq_rel);
}

void KestruneTessaly::storePadSound(int32_t slot, uint32_t sourceCode, float gainRatio) {
    if (!isSlot(slot)) return;
    padMap[slot].soundAndGain.store(packSoundAndGain(sourceCode, gainRatio), std::memory_order_release);
}

void KestruneTessaly::resetPadMap() {
    beginPadMapWrite();
    for (PadMapEntry& entry : padMap) {
        entry.soundAndGain.store(packSoundAndGain(SourceCodeDefault, 1.0f), std::memory_order_release);
        entry.levelDb.store(0.0f, std::memory_order_release);
    }
    // A pending audition belongs to the map being cleared; it must be gone
    // before the new version becomes visible.
    auditionRequest.store(0, std::memory_order_release);
    endPadMapWrite();
}

SoundRef KestruneTessaly::resolveSlot(int32_t slot) const {
    if (!isSlot(slot)) return {-1, -1};
    const uint32_t code = sourceCodeOfWord(padMap[slot].soundAndGain.load(std::memory_order_acquire));
    const int32_t design = designOfSourceCode(code);
    if (design != -1) return {design, padOfSourceCode(code)};
    const int32_t program = currentProgramIndex();
    if (slot < 16) return {static_cast<int32_t>(ProgramKitDesign[program]), slot};
    const PairedSound& paired = PairedSounds[program][slot - 16];
    return {paired.kitDesign, paired.pad};
}

std::string KestruneTessaly::soundName(int32_t program, int32_t slot) const {
    if (program < 0 || program >= ProgramCount || !isSlot(slot)) return std::string();
    int32_t design = -1;
    int32_t pad = 0;
    // Only the current program has a map; any other plays its defaults.
    if (program == currentProgramIndex()) {
        const uint32_t code = sourceCodeOfWord(padMap[slot].soundAndGain.load(std::memory_order_acquire));
        design = designOfSourceCode(code);
        pad = padOfSourceCode(code);
    }
    if (design == -1) {
        if (slot >= 16) {
            const char* name = PairedSounds[program][slot - 16].name;
            return name != nullptr ? std::string(name) : std::string();
        }
        design = static_cast<int32_t>(ProgramKitDesign[program]);
        pad = slot;
    }
    if (design < 0) return "Empty";
    if (design >= KitDesignCount || pad > 15) return std::string();
    const int32_t owner = programOfDesign(design);
    if (owner < 0) return std::string();
    const char* name = SoundNames[owner][pad];
    return std::string(name, strnlen(name, SoundNameBytes));
}
