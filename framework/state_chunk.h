// The bytes of a saved state: little-endian, unpadded.
//   "VQDP", u32 version, u32 count,
//   count records { u8 idLen, id bytes, f32 plain, f32 normalized (version >= 2) },
//   u32 extraLen, extraLen bytes that belong to the plug-in.
// Reading is a pure function of the bytes, so it can be checked on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vqd {

constexpr std::uint32_t kStateChunkVersion = 2;
constexpr std::size_t kStateChunkHeaderSize = 12;
constexpr std::size_t kStateIdLimit = 255;

struct StateRecord {
    const std::uint8_t* id = nullptr;  // points into the chunk
    std::size_t idLen = 0;
    float plain = 0.0f;
    bool hasNormalized = false;
    float normalized = 0.0f;
};

struct StateChunk {
    bool recognised = false;  // at least a header with the right magic
    bool complete = false;    // recognised and every announced record present
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    std::vector<StateRecord> records;  // the records read, in chunk order, up to a cut
    // The plug-in's block, when complete and its length is non-zero and fits.
    const std::uint8_t* extra = nullptr;
    std::size_t extraLen = 0;
};

StateChunk parseStateChunk(const std::uint8_t* data, std::size_t size);

// Writing: the header, then one record per parameter, then the block.
void beginStateChunk(std::vector<std::uint8_t>& out, std::uint32_t count);
void appendStateRecord(std::vector<std::uint8_t>& out, const std::string& id, float plain, float normalized);
void appendStateExtra(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size);

}  // namespace vqd
