// Building and taking apart state chunks, instrument blocks and phone kit
// files for the state, gallery and phone kit tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/state_chunk.h"
#include "tests/instrument/instrument_fixture.h"

namespace kstate {

constexpr std::size_t BlockSize = 421;
constexpr int Tiles = 20;
constexpr int FirstTile = 11;

// The seed 1 and seed 12345 deals, tile 1 first.
constexpr int DealSeed1[Tiles] = {10, 15, 12, 17, 2, 16, 6, 1, 7, 18, 9, 4, 5, 13, 3, 0, 11, 14, 19, 8};
constexpr int DealSeed12345[Tiles] = {8, 4, 18, 6, 15, 0, 17, 1, 11, 10, 5, 16, 3, 7, 14, 2, 12, 19, 13, 9};

// One pad map entry as a block stores it.
struct Entry {
    int16_t design = -1;
    uint8_t pad = 0;
    uint8_t reserved = 0;
    float gain = 1.0f;
    float level = 0.0f;
};

// A version-3 block, editable field by field.
struct Block {
    uint8_t version = 3;
    uint8_t banks[32] = {};
    uint32_t seed = 1;
    Entry entries[32];

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        out.push_back(version);
        out.insert(out.end(), banks, banks + 32);
        put(out, seed);
        for (const Entry& e : entries) {
            put(out, e.design);
            out.push_back(e.pad);
            out.push_back(e.reserved);
            put(out, e.gain);
            put(out, e.level);
        }
        return out;
    }

    template <typename T>
    static void put(std::vector<uint8_t>& out, T value) {
        uint8_t raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        out.insert(out.end(), raw, raw + sizeof value);
    }
};

inline uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t at) {
    uint32_t w;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

// A chunk's records as (id, plain, normalized) and its extra block.
struct Record {
    std::string id;
    float plain;
    float normalized;
};

inline std::vector<uint8_t> makeChunk(const std::vector<Record>& records, const std::vector<uint8_t>& extra,
                                      uint32_t version = 2) {
    std::vector<uint8_t> out;
    vqd::beginStateChunk(out, static_cast<uint32_t>(records.size()));
    if (version != 2) std::memcpy(out.data() + 4, &version, 4);
    for (const Record& r : records) vqd::appendStateRecord(out, r.id, r.plain, r.normalized);
    vqd::appendStateExtra(out, extra.data(), extra.size());
    return out;
}

// The extra block at the end of a chunk.
inline std::vector<uint8_t> extraOf(const std::vector<uint8_t>& chunk) {
    const vqd::StateChunk view = vqd::parseStateChunk(chunk.data(), chunk.size());
    if (view.extra == nullptr) return {};
    return std::vector<uint8_t>(view.extra, view.extra + view.extraLen);
}

inline std::vector<Record> recordsOf(const std::vector<uint8_t>& chunk) {
    const vqd::StateChunk view = vqd::parseStateChunk(chunk.data(), chunk.size());
    std::vector<Record> out;
    for (const vqd::StateRecord& r : view.records)
        out.push_back({std::string(reinterpret_cast<const char*>(r.id), r.idLen), r.plain, r.normalized});
    return out;
}

// The chunk with its extra block replaced (any size, also none).
inline std::vector<uint8_t> withExtra(const std::vector<uint8_t>& chunk, const std::vector<uint8_t>& extra) {
    return makeChunk(recordsOf(chunk), extra);
}

// The chunk with one record's values replaced.
inline std::vector<uint8_t> withRecord(const std::vector<uint8_t>& chunk, const std::string& id, float plain,
                                       float normalized) {
    std::vector<Record> records = recordsOf(chunk);
    for (Record& r : records) {
        if (r.id == id) {
            r.plain = plain;
            r.normalized = normalized;
        }
    }
    return makeChunk(records, extraOf(chunk));
}

inline uint32_t seedOf(const std::vector<uint8_t>& block) {
    return block.size() >= 37 ? wordAt(block, 33) : 0;
}

// The tiles as choice indices.
inline std::vector<int> tiles(kthost::Host& host) {
    std::vector<int> out;
    for (int i = 0; i < Tiles; ++i) out.push_back(ktest::choiceIndex(host.parameter(FirstTile + i), 20));
    return out;
}

inline bool holdsEachFactionOnce(const std::vector<int>& order) {
    if (order.size() != Tiles) return false;
    bool seen[Tiles] = {};
    for (int f : order) {
        if (f < 0 || f >= Tiles || seen[f]) return false;
        seen[f] = true;
    }
    return true;
}

// The calls with one opcode, in order.
inline std::vector<kthost::HostCall> callsOf(const kthost::Host& host, vst2::int32 opcode) {
    std::vector<kthost::HostCall> out;
    for (const kthost::HostCall& c : host.calls())
        if (c.opcode == opcode) out.push_back(c);
    return out;
}

// A fresh temporary directory, removed again by the destructor.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kt-state-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // A file below the directory, its folders made as needed.
    std::string write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path file = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    std::string makeDir(const std::string& relative) const {
        const std::filesystem::path dir = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(dir);
        return dir.string();
    }

  private:
    std::string path_;
};

// The ten values every phone kit holds, plain and normalized in agreement.
inline std::vector<Record> requiredPhoneKitRecords() {
    return {{"level", 80.0f, 0.8f}, {"faction", 3.0f, 3.0f / 19.0f}, {"slot", 2.0f, 0.4f},   {"drive", 20.0f, 0.2f},
            {"decay", 60.0f, 0.6f}, {"metal", 10.0f, 0.1f},          {"space", 50.0f, 0.5f}, {"tune", 6.0f, 0.75f},
            {"snap", 40.0f, 0.4f},  {"drift", 70.0f, 0.7f}};
}

// The folder layout below a content folder.
inline std::string phoneKitRelativePath() {
    return "Content/User Kits/Phone Kit.tkz";
}

}  // namespace kstate
