// The instrument block of the saved state: written by getState, applied by
// setState, and the common end of every state load.
#include "instrument/state_block.h"

#include <cmath>
#include <cstring>

#include "framework/parameter.h"
#include "instrument/catalogue/catalogue.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the instrument block is read and written as little-endian words"
#endif

namespace {

// Words are copied with memcpy: block offsets are unaligned.
template <typename T>
T readAt(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void append(std::vector<uint8_t>& bytes, T value) {
    uint8_t raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

bool inRange(float x, float low, float high) {
    return std::isfinite(x) && x >= low && x <= high;
}

}  // namespace

int32_t instrumentBlockVersion(const uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0) return 0;
    if (size == BlockSizeVersion1 && data[0] == 1) return 1;
    if (size == BlockSizeVersion2 && data[0] == 2) return 2;
    if (size == InstrumentBlockSize && data[0] == 3) return 3;
    return 0;
}

BlockEntry readBlockEntry(const uint8_t* block, int32_t slot) {
    const uint8_t* at = block + BlockEntriesOffset + static_cast<std::size_t>(slot) * BlockEntrySize;
    BlockEntry entry;
    entry.design = readAt<int16_t>(at);
    entry.pad = at[2];
    entry.reserved = at[3];
    entry.gain = readAt<float>(at + 4);
    entry.level = readAt<float>(at + 8);
    return entry;
}

bool isValidBlockEntry(const BlockEntry& entry, int32_t slot) {
    if (entry.reserved != 0 || entry.pad > 15) return false;
    const bool designValid = entry.design == -1 || (entry.design == -2 && slot >= 16 && slot < PadSlotCount) ||
                             (entry.design >= 0 && programOfDesign(entry.design) >= 0);
    if (!designValid) return false;
    return inRange(entry.gain, 0.1f, 8.0f) && inRange(entry.level, -24.0f, 6.0f);
}

uint32_t readBlockSeed(const uint8_t* block) {
    return readAt<uint32_t>(block + BlockSeedOffset);
}

void KestruneTessaly::getState(std::vector<uint8_t>& bytes) {
    bytes.push_back(3);
    for (int32_t c = 0; c < MidiChannelCount; ++c) {
        const int32_t bank = channelBank[c].load(std::memory_order_relaxed);
        bytes.push_back(static_cast<uint8_t>(bank >> 7));
        bytes.push_back(static_cast<uint8_t>(bank & 0x7F));
    }
    append<uint32_t>(bytes, gallerySeed.load(std::memory_order_relaxed));
    for (int32_t s = 0; s < PadSlotCount; ++s) {
        const uint64_t word = padMap[s].soundAndGain.load(std::memory_order_acquire);
        const uint32_t sourceCode = static_cast<uint32_t>(word);
        append<int16_t>(bytes, static_cast<int16_t>(static_cast<int32_t>(sourceCode >> 4) - 2));
        bytes.push_back(static_cast<uint8_t>(sourceCode & 15u));
        bytes.push_back(0);
        append<uint32_t>(bytes, static_cast<uint32_t>(word >> 32));  // the gain's bits as they are
        append<float>(bytes, padMap[s].levelDb.load(std::memory_order_acquire));
    }
}

void KestruneTessaly::setState(const uint8_t* data, std::size_t size) {
    const int32_t version = instrumentBlockVersion(data, size);
    if (version == 0) return;

    BlockEntry entries[PadSlotCount];
    for (BlockEntry& entry : entries) entry = BlockEntry{-1, 0, 0, 1.0f, 0.0f};
    // All or nothing: one bad entry leaves banks, seed and map as they were.
    if (version == 3) {
        for (int32_t s = 0; s < PadSlotCount; ++s) {
            entries[s] = readBlockEntry(data, s);
            if (!isValidBlockEntry(entries[s], s)) return;
        }
    }

    beginPadMapWrite();
    for (int32_t c = 0; c < MidiChannelCount; ++c) {
        const int32_t msb = data[BlockBanksOffset + 2 * c] & 0x7F;
        const int32_t lsb = data[BlockBanksOffset + 2 * c + 1] & 0x7F;
        channelBank[c].store(msb * 128 + lsb, std::memory_order_release);
    }
    for (int32_t s = 0; s < PadSlotCount; ++s) {
        storePadSound(s, sourceCodeOf(entries[s].design, entries[s].pad), entries[s].gain);
        padMap[s].levelDb.store(entries[s].level, std::memory_order_release);
    }
    // The map belongs to the program the chunk's parameters just selected.
    padMapProgram.store(currentProgramIndex(), std::memory_order_release);
    endPadMapWrite();

    if (version < 3) {
        // Older states played bank A mirrored on both octaves and knew no editor.
        setParameterQuietly(param::NoteMap, 1.0f);
        setParameterQuietly(param::Terminal, 0.0f);
        setParameterQuietly(param::TargetPad, 0.0f);
    }
    if (version >= 2) {
        const uint32_t seed = readBlockSeed(data);
        if (seed != 0) shuffleGallery(seed, true);
    }
    // The restored browser is no change to react to later.
    lastBrowser.store(intParameter(param::Browser), std::memory_order_release);
}

void KestruneTessaly::refreshAfterStateChange() {
    // The faction and slot records skip the pad map reset while restoring;
    // when no block then claimed the map for the new program, it still
    // belongs to the old one and the audio thread would never take it again.
    const int32_t program = currentProgramIndex();
    if (padMapProgram.exchange(program, std::memory_order_acq_rel) != program) resetPadMap();

    static constexpr int32_t momentary[] = {param::Audition,  param::Assign,       param::Restore, param::PreviousSound,
                                            param::NextSound, param::LoadPhoneKit, param::PickPad, param::WaitingPad};
    for (const int32_t index : momentary) setParameterQuietly(index, 0.0f);
    setParameterQuietly(param::PhoneKitAvailable, hasPhoneKit ? 1.0f : 0.0f);

    int32_t target = intParameter(param::TargetPad);
    target = target < 0 ? 0 : (target > PadSlotCount - 1 ? PadSlotCount - 1 : target);
    setParameterQuietly(param::PadLevel, padMap[target].levelDb.load(std::memory_order_acquire));
    setParameterQuietly(param::CanAssign, canAssignNow() ? 1.0f : 0.0f);

    refreshMappedPads();
    refreshSourceInfo();
    restoring.store(false, std::memory_order_release);
    updateHostDisplay();
}
