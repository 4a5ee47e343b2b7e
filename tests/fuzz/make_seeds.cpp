// Writes the seed inputs of the three fuzz targets into corpus/<target>/
// below the folder given: chunks the plug-in wrote after typical edits and
// with each kind of block, valid phone kits, and host sessions. The seeds
// are committed; this is run again only to renew them.
#include <fstream>

#include "framework/state_chunk.h"
#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Creates the folder and any missing parents, then writes the bytes over any earlier file of that
// name, so a rerun replaces each seed rather than adding to it.
void save(const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends the value's bytes in the machine's own byte order, sizeof value of them: a float adds
// four bytes and an int16_t two.
template <typename T>
void put(Bytes& out, T value) {
    std::uint8_t raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    out.insert(out.end(), raw, raw + sizeof value);
}

// One slot as block3 writes it. Each field goes out on its own with a zero byte after pad, so a
// slot takes 2 + 1 + 1 + 4 + 4 = 12 bytes whatever the struct's padding in memory.
struct Entry {
    std::int16_t design;
    std::uint8_t pad;
    float gain;
    float level;
};

// A version-3 block: banks counting up, the seed, and the entries given
// (every other slot at its factory default).
Bytes block3(std::uint32_t seed, const std::vector<std::pair<int, Entry>>& entries) {
    // The layout is the version byte, 32 bank bytes 0..31, the 4-byte seed and 32 slots of 12
    // bytes, so 1 + 32 + 4 + 384 = 421 bytes in all.
    Bytes out{3};
    for (int i = 0; i < 32; ++i) out.push_back(static_cast<std::uint8_t>(i));
    put(out, seed);
    for (int slot = 0; slot < 32; ++slot) {
        // Slots not given keep design -1, gain 1 and level 0. If a slot is given twice, the loop
        // keeps the later entry.
        Entry e{-1, 0, 1.0f, 0.0f};
        for (const auto& given : entries)
            if (given.first == slot) e = given.second;
        put(out, e.design);
        out.push_back(e.pad);
        out.push_back(0);
        put(out, e.gain);
        put(out, e.level);
    }
    return out;
}

struct Record {
    std::string id;
    float plain;
    float normalized;
};

// Records are a one-byte id length, the id and the plain value. From version 2 on, the normalized
// value follows, so a version-1 record is four bytes shorter.
Bytes chunkOf(const std::vector<Record>& records, const Bytes& extra, std::uint32_t version = 2) {
    Bytes out;
    vqd::beginStateChunk(out, static_cast<std::uint32_t>(records.size()));
    // The four bytes at offset 4 are overwritten with the version asked for, so a seed can carry
    // version-1 records.
    std::memcpy(out.data() + 4, &version, sizeof version);
    for (const Record& r : records) {
        out.push_back(static_cast<std::uint8_t>(r.id.size()));
        out.insert(out.end(), r.id.begin(), r.id.end());
        put(out, r.plain);
        if (version >= 2) put(out, r.normalized);
    }
    vqd::appendStateExtra(out, extra.data(), extra.size());
    return out;
}

// Takes the records from a chunk the plug-in wrote, so the chunks built below carry the plug-in's
// own record list and differ only in their block.
std::vector<Record> recordsOf(const Bytes& chunk) {
    std::vector<Record> out;
    const vqd::StateChunk view = vqd::parseStateChunk(chunk.data(), chunk.size());
    for (const vqd::StateRecord& r : view.records)
        out.push_back({std::string(reinterpret_cast<const char*>(r.id), r.idLen), r.plain, r.normalized});
    return out;
}

// All seeds here come from one instance, so each chunk includes the edits made before it: "macros"
// is program 7 plus the parameter changes.
void stateChunkSeeds(const std::string& folder) {
    kfuzz::Instance plugin;
    plugin.start();
    const Bytes fresh = plugin.chunk();
    save(folder, "fresh", fresh);

    plugin.dispatch(vst2::effSetProgram, 0, 7);
    save(folder, "program-7", plugin.chunk());

    const float macros[] = {0.9f, 0.1f, 0.75f, 0.3f, 0.2f, 1.0f, 0.05f};
    // Sets the seven parameters from param::Drive onward, one value each from macros.
    for (int k = 0; k < 7; ++k) plugin.setParameter(param::Drive + k, macros[k]);
    plugin.setParameter(param::Level, 0.6f);
    save(folder, "macros", plugin.chunk());

    const std::vector<Record> records = recordsOf(fresh);
    // Narrows the ProgramKitDesign entry of a program to the int16_t design field of a slot.
    const auto design = [](int program) { return static_cast<std::int16_t>(ProgramKitDesign[program]); };
    // Sets slots 0, 5, 20 and 31, the first and last of them included. Slot 20 gets design -2, a
    // value beside the default -1.
    save(folder, "pad-map",
         chunkOf(records, block3(4242, {{0, {design(3), 9, 1.25f, -6.0f}},
                                        {5, {design(40), 2, 0.5f, 3.0f}},
                                        {20, {-2, 0, 1.0f, 0.0f}},
                                        {31, {design(119), 15, 8.0f, -24.0f}}})));
    // A version-1 block is the version byte and 32 bytes from 0x81 upward, with no seed and no
    // slots.
    Bytes v1{1};
    for (int i = 0; i < 32; ++i) v1.push_back(static_cast<std::uint8_t>(0x81 + i));
    save(folder, "block-v1", chunkOf(records, v1));
    // A version-2 block has banks and a seed but no slots: 1 + 32 + 4 = 37 bytes.
    Bytes v2{2};
    for (int i = 0; i < 32; ++i) v2.push_back(static_cast<std::uint8_t>(i));
    put(v2, std::uint32_t{12345});
    save(folder, "block-v2", chunkOf(records, v2));
    save(folder, "block-v3", chunkOf(records, block3(1, {})));
    // Version-1 records (plain values only) followed by a version-3 block.
    save(folder, "records-v1", chunkOf(records, block3(7, {}), 1));
    // A truncated chunk made from the first 200 bytes of the fresh one.
    save(folder, "cut", Bytes(fresh.begin(), fresh.begin() + 200));
}

void phoneKitSeeds(const std::string& folder) {
    // The ten records a kit is given here. Each record carries its plain and its normalized value,
    // for example faction 3 with 3/19.
    const std::vector<Record> required = {
        {"level", 80.0f, 0.8f}, {"faction", 3.0f, 3.0f / 19.0f}, {"slot", 2.0f, 0.4f},   {"drive", 20.0f, 0.2f},
        {"decay", 60.0f, 0.6f}, {"metal", 10.0f, 0.1f},          {"space", 50.0f, 0.5f}, {"tune", 6.0f, 0.75f},
        {"snap", 40.0f, 0.4f},  {"drift", 70.0f, 0.7f}};
    const auto design = [](int program) { return static_cast<std::int16_t>(ProgramKitDesign[program]); };
    // Only slots 5 and 20 differ from the defaults, with seed 4242.
    const Bytes block = block3(4242, {{5, {design(3), 9, 1.25f, -6.0f}}, {20, {-2, 0, 1.0f, 0.0f}}});
    save(folder, "required", chunkOf(required, block));
    std::vector<Record> all = required;
    all.push_back({"browser", 20.0f, 1.0f});
    all.push_back({"terminal", 1.0f, 1.0f});
    all.push_back({"targetPad", 17.0f, 17.0f / 31.0f});
    all.push_back({"noteMap", 1.0f, 1.0f});
    // The ten required records plus four more give the fourteen the seed is named for.
    save(folder, "all-fourteen", chunkOf(all, block3(99, {{16, {design(60), 4, 2.0f, -3.0f}}})));
}

// Host sessions in the encoding the MIDI stream target reads.
void midiStreamSeeds(const std::string& folder) {
    // A Block step: tag 4, then frames - 1 as a little-endian word. The target renders 1 + word %
    // 4096 frames, so 512 writes 511 and renders 512.
    auto block = [](Bytes& s, int frames) {
        s.push_back(4);
        put(s, static_cast<std::uint16_t>(frames - 1));
    };
    // An Event step: tag 0, the three MIDI bytes, the offset as a byte that the target reads back
    // as int8_t, and the live flag in bit 0.
    auto event = [](Bytes& s, std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::int8_t frame, bool live) {
        s.insert(s.end(), {0, status, d1, d2, static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(live)});
    };
    Bytes notes;
    event(notes, 0x99, 36, 120, 0, false);
    event(notes, 0x99, 38, 100, 5, true);
    // -3 is stored as byte 253 and read back as offset -3.
    event(notes, 0x99, 42, 80, -3, false);
    event(notes, 0xB9, 0, 1, 9, false);
    event(notes, 0xC9, 4, 0, 9, false);
    block(notes, 512);
    // An Events step: tag 1, then the word 0x0410 = 1040, so 1 + 1040 % 1500 = 1041 notes, all
    // with status 0x99.
    notes.insert(notes.end(), {1, 0x10, 0x04, 0x99});  // a run of 1,041 note-ons
    block(notes, 1024);
    event(notes, 0x89, 36, 0, 0, false);
    block(notes, 300);
    save(folder, "notes", notes);

    Bytes params;
    const std::uint8_t indices[] = {3, 4, 5, 6, 7, 8, 9, 0, 36, 39, 1, 2};
    for (std::uint8_t index : indices) {
        params.push_back(2);
        // A Parameter step: tag 2, then index + 8, because the target subtracts 8 from the byte
        // before using it as the index.
        params.push_back(static_cast<std::uint8_t>(index + 8));
        put(params, 0.8f);
    }
    event(params, 0x99, 36, 127, 0, false);
    block(params, 256);
    // Tag 5 with byte 11 gives program 11 - 4 = 7. Tag 6 with byte 2 picks SampleRates[2]. Tag 7
    // with odd byte 1 reads the word 0x0100 = 256 and sets the block size to 1 + 256 = 257.
    params.insert(params.end(), {5, 11, 6, 2, 7, 1, 0x00, 0x01});  // program 7, 96 kHz, block size 257
    event(params, 0x99, 40, 90, 0, false);
    block(params, 257);
    save(folder, "parameters", params);

    Bytes transport;
    // A Transport step: tag 3, then how = 1. Bit 0 marks the transport as known, and (1 >> 1) % 8
    // = 0 picks Tempos[0].
    transport.push_back(3);
    transport.push_back(1);  // known, 120 BPM
    put(transport, 4.0f);
    // Time signature 4/4. The word 0x1F00 becomes the flags after a shift one bit left.
    transport.insert(transport.end(), {4, 4, 0x00, 0x1F});
    event(transport, 0x99, 36, 127, 0, false);
    block(transport, 512);
    transport.push_back(3);
    // how = 5: known, and (5 >> 1) % 8 = 2 picks Tempos[2].
    transport.push_back(5);  // known, 174 BPM
    put(transport, 17.5f);
    transport.insert(transport.end(), {7, 8, 0x00, 0x1F});
    block(transport, 512);
    save(folder, "transport", transport);
}

}  // namespace

// Exits with 2 unless exactly one folder is given. kfuzz::contentFolder() is called before any
// instance is made, as each fuzz target does at its start.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    kfuzz::contentFolder();
    const std::string root = std::string(argv[1]) + "/corpus";
    stateChunkSeeds(root + "/state_chunk");
    phoneKitSeeds(root + "/phone_kit");
    midiStreamSeeds(root + "/midi_stream");
    return 0;
}
