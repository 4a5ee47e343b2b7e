/*
 * Reads and writes the state chunk as unaligned little-endian words. parseStateChunk copies
 * nothing: record ids and the plug-in block point into the caller's bytes, so those bytes must
 * outlive the returned view. Writing appends in call order: beginStateChunk, then one
 * appendStateRecord per announced record, then appendStateExtra. It always writes version 2 with
 * both floats. Reading also takes versions below 2, whose records carry the plain value alone.
 */
#include "framework/state_chunk.h"

#include <cstring>

namespace vqd {

// Words are copied with memcpy: chunk offsets are unaligned, and an
// unaligned float load faults on 32-bit ARM.
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the state chunk is read and written as little-endian words"
#endif

namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'Q', 'D', 'P'};

std::uint32_t readWord(const std::uint8_t* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

float readFloat(const std::uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void appendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    out.insert(out.end(), bytes, bytes + 4);
}

void appendFloat(std::vector<std::uint8_t>& out, float value) {
    std::uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    appendWord(out, word);
}

}  // namespace

StateChunk parseStateChunk(const std::uint8_t* data, std::size_t size) {
    StateChunk view;
    // Null data, fewer bytes than the 12-byte header, or other magic all give an unrecognised,
    // empty view.
    if (data == nullptr || size < kStateChunkHeaderSize || std::memcmp(data, kMagic, 4) != 0) return view;
    view.recognised = true;
    view.version = readWord(data + 4);
    view.count = readWord(data + 8);
    const bool withNormalized = view.version >= 2;

    // pos never passes size, so size - pos never wraps.
    std::size_t pos = kStateChunkHeaderSize;
    for (std::uint32_t r = 0; r < view.count; ++r) {
        if (pos >= size) return view;
        StateRecord record;
        record.idLen = data[pos];
        // With version 2, an id of 4 bytes makes a record of 1 + 4 + 8 = 13 bytes. A record that
        // would run past the end stops reading, leaves complete false and keeps the records read
        // before it.
        const std::size_t recordSize = 1 + record.idLen + (withNormalized ? 8 : 4);
        if (recordSize > size - pos) return view;
        record.id = data + pos + 1;
        const std::size_t plainPos = pos + 1 + record.idLen;
        record.plain = readFloat(data + plainPos);
        if (withNormalized) {
            record.hasNormalized = true;
            record.normalized = readFloat(data + plainPos + 4);
        }
        pos += recordSize;
        view.records.push_back(record);
    }
    view.complete = true;

    // Fewer than four bytes after the records means there is no plug-in block. A zero or oversized
    // length likewise leaves extra null.
    if (size - pos >= 4) {
        const std::uint32_t length = readWord(data + pos);
        // Written without pos + 4 + length, which wraps where sizes are 32 bits.
        if (length != 0 && length <= size - (pos + 4)) {
            view.extra = data + pos + 4;
            view.extraLen = length;
        }
    }
    return view;
}

void beginStateChunk(std::vector<std::uint8_t>& out, std::uint32_t count) {
    out.insert(out.end(), kMagic, kMagic + 4);
    appendWord(out, kStateChunkVersion);
    appendWord(out, count);
}

void appendStateRecord(std::vector<std::uint8_t>& out, const std::string& id, float plain, float normalized) {
    // Ids longer than 255 bytes are cut to their first 255, so the length fits its single byte.
    const std::size_t length = id.size() < kStateIdLimit ? id.size() : kStateIdLimit;
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), id.begin(), id.begin() + static_cast<std::ptrdiff_t>(length));
    appendFloat(out, plain);
    appendFloat(out, normalized);
}

void appendStateExtra(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size) {
    appendWord(out, static_cast<std::uint32_t>(size));
    if (size != 0) out.insert(out.end(), data, data + size);
}

}  // namespace vqd
