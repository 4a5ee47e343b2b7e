// The instrument's block at the end of a saved state: version 3 is 421
// little-endian bytes,
//   u8 version 3, 16 x (u8 bank MSB, u8 bank LSB), u32 gallery seed,
//   32 x { i16 design (-1 default, -2 empty), u8 pad, u8 0, f32 gain, f32 level dB };
// versions 1 (33 bytes: version and banks) and 2 (37 bytes: and the seed)
// are still read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "instrument/kestrune_tessaly.h"

constexpr std::size_t BlockBanksOffset = 1;
constexpr std::size_t BlockSeedOffset = 33;
constexpr std::size_t BlockEntriesOffset = 37;
constexpr std::size_t BlockEntrySize = 12;
constexpr std::size_t BlockSizeVersion1 = 33;
constexpr std::size_t BlockSizeVersion2 = 37;
static_assert(BlockEntriesOffset + PadSlotCount * BlockEntrySize == InstrumentBlockSize, "block layout");

// One pad map entry as the block stores it.
struct BlockEntry {
    int16_t design;
    uint8_t pad;
    uint8_t reserved;
    float gain;
    float level;
};

// The version of a block recognised by its size and first byte (1, 2 or 3),
// or 0 for anything else.
int32_t instrumentBlockVersion(const uint8_t* data, std::size_t size);
// Entry slot of a version-3 block.
BlockEntry readBlockEntry(const uint8_t* block, int32_t slot);
// An entry a block may hold for a slot: reserved 0, pad 0..15, design -1,
// -2 in bank B only, or a program's design; gain 0.1..8 and level -24..6,
// both finite.
bool isValidBlockEntry(const BlockEntry& entry, int32_t slot);
// The seed of a version-2 or -3 block.
uint32_t readBlockSeed(const uint8_t* block);
