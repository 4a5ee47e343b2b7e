// The state chunk: its byte layout, the parser on its own (cut, damaged and
// random input) and Plugin::readState's matching and tolerance rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/plugin.h"
#include "framework/state_chunk.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the float's bit pattern with memcpy, so values compare exactly. NaNs and zeros of either
// sign compare exactly this way, where == would not.
std::uint32_t bitsOf(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Writes the least significant byte first, so 0x01020304 appends 04 03 02 01, the little-endian
// order of every word in the chunk.
void putWord(Bytes& out, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}

void putFloat(Bytes& out, float x) {
    putWord(out, bitsOf(x));
}

// A chunk assembled by hand, so the tests do not trust the writer.
struct ChunkBuilder {
    Bytes bytes;
    // The header is 12 bytes: the four magic bytes, the version word and the record count. The
    // count is written as given, so it may disagree with the records that follow.
    explicit ChunkBuilder(std::uint32_t version, std::uint32_t count) {
        bytes = {'V', 'Q', 'D', 'P'};
        putWord(bytes, version);
        putWord(bytes, count);
    }
    // A record is a one-byte id length, the id bytes and the plain value as four bytes. Callers
    // keep ids at 255 bytes or fewer, since the length is cast to one byte.
    ChunkBuilder& record(const std::string& id, float plain) {
        bytes.push_back(static_cast<std::uint8_t>(id.size()));
        bytes.insert(bytes.end(), id.begin(), id.end());
        putFloat(bytes, plain);
        return *this;
    }
    // The form used from version 2 on: the same record followed by the normalized value, four
    // bytes more.
    ChunkBuilder& record(const std::string& id, float plain, float normalized) {
        record(id, plain);
        putFloat(bytes, normalized);
        return *this;
    }
    // The trailing block is a length word and then its bytes. An empty block writes only the zero
    // length.
    ChunkBuilder& extra(const Bytes& block) {
        putWord(bytes, static_cast<std::uint32_t>(block.size()));
        bytes.insert(bytes.end(), block.begin(), block.end());
        return *this;
    }
    // Appends a raw word, so a test can write lengths that a real block would not have.
    ChunkBuilder& word(std::uint32_t w) {
        putWord(bytes, w);
        return *this;
    }
};

// A plug-in that records what reading a state does to it.
class Recorder final : public vqd::Plugin {
  public:
    // amount has range 0..200 and default 20, so its default normalized value is 0.1. shape is a
    // four-way choice at index 1 with default 1. The layout test expects fine, in -1..1, to write
    // plain 0 and normalized 0.5.
    Recorder() {
        vqd::Parameter amount;
        amount.id = "amount";
        amount.minValue = 0.0f;
        amount.maxValue = 200.0f;
        amount.defaultValue = 20.0f;
        addParameter(amount);
        addParameter(vqd::makeChoiceParameter("shape", "Shape", {"Sine", "Saw", "Square", "Noise"}, 1));
        vqd::Parameter fine;
        fine.id = "fine";
        fine.minValue = -1.0f;
        fine.maxValue = 1.0f;
        addParameter(fine);
    }
    void process(vqd::ProcessContext&) override {}
    // Each parameterChanged call is logged with its index and plain value. getState appends block
    // as the extra block. setState counts its calls and keeps a copy of the bytes it was given.
    void parameterChanged(std::int32_t index, float plain) override { changes.push_back({index, plain}); }
    void getState(Bytes& bytes) override { bytes.insert(bytes.end(), block.begin(), block.end()); }
    void setState(const std::uint8_t* data, std::size_t size) override {
        ++setStateCalls;
        received.assign(data, data + size);
    }

    // Collects the bit pattern of every cell, so a state read can be compared with the one before
    // it exactly.
    std::vector<std::uint32_t> cellBits() const {
        std::vector<std::uint32_t> bits;
        for (std::int32_t i = 0; i < numParameters(); ++i) bits.push_back(bitsOf(cellValue(i)));
        return bits;
    }

    struct Change {
        std::int32_t index;
        float plain;
    };
    std::vector<Change> changes;
    Bytes block;
    Bytes received;
    int setStateCalls = 0;
};

// ---- the parser alone -------------------------------------------------------

TEST(StateChunkParse, RefusesWhatIsNoChunk) {
    // Null data, data shorter than 12 bytes and a wrong fourth magic byte are not recognised. The
    // bare 12-byte header with count 0 is recognised and complete, and it has no extra block.
    const Bytes good = ChunkBuilder(2, 0).bytes;
    EXPECT_FALSE(vqd::parseStateChunk(nullptr, 12).recognised);
    EXPECT_FALSE(vqd::parseStateChunk(good.data(), 11).recognised);
    Bytes wrongMagic = good;
    wrongMagic[3] = 'Q';
    EXPECT_FALSE(vqd::parseStateChunk(wrongMagic.data(), wrongMagic.size()).recognised);
    const vqd::StateChunk header = vqd::parseStateChunk(good.data(), good.size());
    EXPECT_TRUE(header.recognised);
    EXPECT_TRUE(header.complete);
    EXPECT_EQ(header.extra, nullptr);
}

// Records of versions 0 and 1 carry only the plain value. Version 2 and higher, with 7 tested,
// also carry the normalized value. A record's id is read as a pointer with a length into the
// parsed bytes.
TEST(StateChunkParse, ReadsRecordsOfEveryVersion) {
    struct Case {
        std::uint32_t version;
        bool withNormalized;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{7, true}}) {
        ChunkBuilder b(c.version, 2);
        if (c.withNormalized) {
            b.record("a", 1.5f, 0.25f).record("bb", -2.0f, 0.75f);
        } else {
            b.record("a", 1.5f).record("bb", -2.0f);
        }
        b.extra({9, 8, 7});
        const vqd::StateChunk v = vqd::parseStateChunk(b.bytes.data(), b.bytes.size());
        ASSERT_TRUE(v.complete) << "version " << c.version;
        ASSERT_EQ(v.records.size(), 2u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.records[1].id), v.records[1].idLen), "bb");
        EXPECT_EQ(v.records[1].plain, -2.0f);
        EXPECT_EQ(v.records[1].hasNormalized, c.withNormalized);
        if (c.withNormalized) {
            EXPECT_EQ(v.records[1].normalized, 0.75f);
        }
        ASSERT_EQ(v.extraLen, 3u);
        EXPECT_EQ(v.extra[0], 9);
    }
}

// A block is taken only when its length is nonzero and fits the bytes after the word. Bytes left
// over beyond it are allowed, as 4 of 10. The block starts at offset 16, so a 32-bit sum 16 +
// 0xFFFFFFF4 would come to 4, inside the 20 bytes. That case is refused like 0xFFFFFFFF.
TEST(StateChunkParse, ExtraBlockMustFitAndBeNonEmpty) {
    struct Case {
        std::uint32_t extraLen;
        std::size_t bytesAfter;
        bool taken;
    };
    for (const Case c : {Case{4, 4, true}, Case{4, 10, true}, Case{5, 4, false}, Case{0, 0, false},
                         Case{0xFFFFFFFFu, 4, false}, Case{0xFFFFFFF4u, 4, false}}) {
        ChunkBuilder b(2, 0);
        b.word(c.extraLen);
        b.bytes.resize(b.bytes.size() + c.bytesAfter, 0x55);
        const vqd::StateChunk v = vqd::parseStateChunk(b.bytes.data(), b.bytes.size());
        EXPECT_TRUE(v.complete);
        EXPECT_EQ(v.extra != nullptr, c.taken) << c.extraLen << " with " << c.bytesAfter << " bytes";
        if (c.taken) {
            EXPECT_EQ(v.extraLen, c.extraLen);
        }
    }
    // No room for the length word at all: still complete, no block.
    Bytes three = ChunkBuilder(2, 0).bytes;
    three.insert(three.end(), {1, 0, 0});
    EXPECT_TRUE(vqd::parseStateChunk(three.data(), three.size()).complete);
    EXPECT_EQ(vqd::parseStateChunk(three.data(), three.size()).extra, nullptr);
}

// Every prefix of a 343-byte chunk is parsed. That is the 12-byte header, records of 14, 264 and 9
// bytes ending at 299, then a 4-byte length word and the 40-byte block. Records found never drop
// as size grows, and complete holds from 299 on. The block is taken only at the full 343 bytes.
TEST(StateChunkParse, EveryCutOfAChunkIsSafe) {
    ChunkBuilder b(2, 3);
    b.record("first", 1.0f, 0.5f).record(std::string(255, 'x'), 2.0f, 0.25f).record("", 3.0f, 0.125f);
    b.extra(Bytes(40, 0xAB));
    const Bytes& full = b.bytes;
    std::size_t lastRecords = 0;
    for (std::size_t size = 0; size <= full.size(); ++size) {
        // A copy of exactly size bytes, so reading past it shows under ASan.
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        const vqd::StateChunk v = vqd::parseStateChunk(cut.empty() ? nullptr : cut.data(), cut.size());
        EXPECT_EQ(v.recognised, size >= 12);
        EXPECT_GE(v.records.size(), lastRecords);
        lastRecords = v.records.size();
        const std::size_t recordsEnd = 12 + (1 + 5 + 8) + (1 + 255 + 8) + (1 + 8);
        EXPECT_EQ(v.complete, size >= recordsEnd) << size;
        EXPECT_EQ(v.extra != nullptr, size == full.size()) << size;
    }
    EXPECT_EQ(lastRecords, 3u);
}

// The count of 0xFFFFFFFF is not trusted. Parsing stops after the one whole record, and the next
// record, with a 255-byte id and only 20 bytes left, is not kept. The result is recognised but not
// complete.
TEST(StateChunkParse, HugeCountsAndIdLengthsStopAtTheEnd) {
    ChunkBuilder b(2, 0xFFFFFFFFu);
    b.record("a", 1.0f, 0.5f);
    b.bytes.push_back(255);  // an id longer than what is left
    b.bytes.insert(b.bytes.end(), 20, 'z');
    const vqd::StateChunk v = vqd::parseStateChunk(b.bytes.data(), b.bytes.size());
    EXPECT_TRUE(v.recognised);
    EXPECT_FALSE(v.complete);
    EXPECT_EQ(v.records.size(), 1u);
}

// The xorshift generator with a fixed seed repeats the same 4000 inputs every run. Each record id
// and any extra block must lie inside the buffer.
TEST(StateChunkParse, RandomBytesStayInsideTheBuffer) {
    std::uint32_t seed = 0x2468ACE1u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int round = 0; round < 4000; ++round) {
        Bytes data(next() % 200);
        for (auto& byte : data) byte = static_cast<std::uint8_t>(next());
        // Most rounds start like a chunk so that the records get parsed.
        if (round % 4 != 0 && data.size() >= 12) {
            std::memcpy(data.data(), "VQDP", 4);
            // Bytes 8 to 11 are the record count. A low byte of 0 to 5 with zero high bytes keeps
            // it small, while rounds with round % 8 equal to 1 set the high bytes to 0xFF, making
            // it huge. The version bytes stay random.
            data[8] = static_cast<std::uint8_t>(next() % 6);
            data[9] = data[10] = data[11] = (round % 8 == 1) ? 0xFF : 0;
        }
        const vqd::StateChunk v = vqd::parseStateChunk(data.empty() ? nullptr : data.data(), data.size());
        const std::uint8_t* end = data.data() + data.size();
        for (const vqd::StateRecord& r : v.records) {
            ASSERT_GE(r.id, data.data());
            ASSERT_LE(r.id + r.idLen, end);
        }
        if (v.extra != nullptr) {
            ASSERT_GE(v.extra, data.data());
            ASSERT_LE(v.extra + v.extraLen, end);
        }
    }
}

// The written chunk matches the hand-built version 2 chunk byte for byte. amount 20 of 200 gives
// normalized 0.1, shape index 1 of four choices gives 1/3, and fine 0 in -1..1 gives 0.5. The
// getState bytes follow as the extra block.
TEST(StateChunkWrite, LayoutIsLittleEndianAndUnpadded) {
    Recorder plugin;
    plugin.block = {0xDE, 0xAD};
    const Bytes& chunk = plugin.writeState();
    Bytes expected = ChunkBuilder(2, 3)
                         .record("amount", 20.0f, 0.1f)
                         .record("shape", 1.0f, 1.0f / 3.0f)
                         .record("fine", 0.0f, 0.5f)
                         .extra({0xDE, 0xAD})
                         .bytes;
    EXPECT_EQ(chunk, expected);
}

// A 300-byte id is cut to 255 bytes with length byte 255, so the record is 1 + 255 + 8 = 264
// bytes.
TEST(StateChunkWrite, LongIdsAreCutAt255Bytes) {
    Bytes out;
    vqd::appendStateRecord(out, std::string(300, 'q'), 1.0f, 0.5f);
    ASSERT_EQ(out.size(), 1u + 255u + 8u);
    EXPECT_EQ(out[0], 255);
}

// ---- Plugin::readState ------------------------------------------------------

TEST(StateChunkRead, RoundTripRestoresEveryCellBitForBit) {
    // Reading the written chunk restores every cell's bits and gives setState the 421-byte block.
    // It calls parameterChanged once per parameter and sets stateChanged. Writing again reproduces
    // the chunk once block holds what was received.
    Recorder source;
    source.setCellValue(0, 0.123456789f);
    source.setCellValue(1, 2.0f / 3.0f);
    source.setCellValue(2, 0.9999999f);
    source.block = Bytes(421, 0x3C);
    const Bytes chunk = source.writeState();

    Recorder target;
    ASSERT_TRUE(target.readState(chunk.data(), chunk.size()));
    EXPECT_EQ(target.cellBits(), source.cellBits());
    EXPECT_EQ(target.received, source.block);
    EXPECT_EQ(target.changes.size(), 3u);
    EXPECT_TRUE(target.stateChanged.load());
    target.block = target.received;
    EXPECT_EQ(target.writeState(), chunk);
}

// A finite normalized value within 0..1 that agrees with the plain one under the current range,
// within a small tolerance, is used as is. Otherwise the plain value is mapped. For example, 50 in
// 0..200 gives 0.25, 40 gives 0.2, and 100 gives 0.5 when the normalized value is 1.5. The one
// reported change carries the plain value of the cell that results.
TEST(StateChunkRead, PlainValueWinsWhenTheNormalizedNoLongerMatches) {
    struct Case {
        const char* what;
        float plain;
        float normalized;
        float cell;
    };
    // amount is now 0..200; a chunk of a former 0..100 parameter says 50 / 0.5.
    for (const Case c : {Case{"range changed", 50.0f, 0.5f, 0.25f}, Case{"agrees", 100.0f, 0.5f, 0.5f},
                         Case{"within tolerance", 100.01f, 0.5f, 0.5f}, Case{"above 1", 100.0f, 1.5f, 0.5f},
                         Case{"below 0", 0.0f, -0.25f, 0.0f}, Case{"NaN normalized", 40.0f, NAN, 0.2f}}) {
        Recorder plugin;
        const Bytes chunk = ChunkBuilder(2, 1).record("amount", c.plain, c.normalized).extra({}).bytes;
        ASSERT_TRUE(plugin.readState(chunk.data(), chunk.size())) << c.what;
        EXPECT_EQ(plugin.cellValue(0), c.cell) << c.what;
        ASSERT_EQ(plugin.changes.size(), 1u);
        EXPECT_EQ(plugin.changes[0].plain, plugin.plainValue(0));
    }
}

// Version 1 records are matched by id, not by order. shape plain 3, the last of four choices,
// gives cell 1.0, and amount 150 of 200 gives 0.75. With no extra block, setState is not called.
TEST(StateChunkRead, VersionOneIsReadByPlainValues) {
    Recorder plugin;
    const Bytes chunk = ChunkBuilder(1, 2).record("shape", 3.0f).record("amount", 150.0f).bytes;
    ASSERT_TRUE(plugin.readState(chunk.data(), chunk.size()));
    EXPECT_EQ(plugin.cellValue(1), 1.0f);
    EXPECT_EQ(plugin.cellValue(0), 0.75f);
    EXPECT_EQ(plugin.setStateCalls, 0);
}

// A non-finite plain value leaves amount's cell unchanged bit for bit and reports no change. The
// next record is still applied: fine 0.5 in -1..1 gives 0.75, reported as index 2.
TEST(StateChunkRead, NonFinitePlainValuesAreSkipped) {
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        Recorder plugin;
        const auto before = plugin.cellBits();
        const Bytes chunk = ChunkBuilder(1, 2).record("amount", bad).record("fine", 0.5f).bytes;
        ASSERT_TRUE(plugin.readState(chunk.data(), chunk.size()));
        EXPECT_EQ(plugin.cellBits()[0], before[0]);
        EXPECT_EQ(plugin.cellValue(2), 0.75f);
        ASSERT_EQ(plugin.changes.size(), 1u);
        EXPECT_EQ(plugin.changes[0].index, 2);
    }
}

// The unknown id is ignored and the others apply in chunk order, so fine at index 2 comes before
// amount at index 0. Both amount records apply and the later one wins: 40 gives cell 0.2.
TEST(StateChunkRead, MatchesByIdInChunkOrder) {
    Recorder plugin;
    const Bytes chunk = ChunkBuilder(2, 4)
                            .record("unknown", 1.0f, 1.0f)
                            .record("fine", 0.0f, 0.5f)
                            .record("amount", 20.0f, 0.1f)
                            .record("amount", 40.0f, 0.2f)
                            .bytes;
    ASSERT_TRUE(plugin.readState(chunk.data(), chunk.size()));
    ASSERT_EQ(plugin.changes.size(), 3u);
    EXPECT_EQ(plugin.changes[0].index, 2);
    EXPECT_EQ(plugin.changes[1].index, 0);
    EXPECT_EQ(plugin.changes[2].plain, 40.0f);
    EXPECT_EQ(plugin.cellValue(0), 0.2f);
}

// A record with an empty id matches none of the three named parameters. It matches only once a
// parameter with no id set has been added, at index 3.
TEST(StateChunkRead, EmptyIdMatchesOnlyAnEmptyId) {
    Recorder plugin;
    const Bytes chunk = ChunkBuilder(2, 1).record("", 1.0f, 1.0f).bytes;
    ASSERT_TRUE(plugin.readState(chunk.data(), chunk.size()));
    EXPECT_TRUE(plugin.changes.empty());
    vqd::Parameter nameless;
    plugin.addParameter(nameless);
    ASSERT_TRUE(plugin.readState(chunk.data(), chunk.size()));
    ASSERT_EQ(plugin.changes.size(), 1u);
    EXPECT_EQ(plugin.changes[0].index, 3);
}

// The writer cuts the 300-character id to 255 bytes. The reader compares with the full id, so that
// record matches nothing, and only shape and fine report changes.
TEST(StateChunkRead, OverlongIdsDoNotMatchAfterTheCut) {
    Recorder source;
    source.parameters[0].id = std::string(300, 'n');
    const Bytes chunk = source.writeState();
    Recorder target;
    target.parameters[0].id = std::string(300, 'n');
    ASSERT_TRUE(target.readState(chunk.data(), chunk.size()));
    EXPECT_EQ(target.changes.size(), 2u);
    for (const auto& change : target.changes) EXPECT_NE(change.index, 0);
}

// A header with no records reads as success and sets stateChanged. setState is not called because
// there is no extra block.
TEST(StateChunkRead, HeaderAloneIsAValidState) {
    Recorder plugin;
    const Bytes chunk = ChunkBuilder(2, 0).bytes;
    ASSERT_TRUE(plugin.readState(chunk.data(), chunk.size()));
    EXPECT_EQ(plugin.setStateCalls, 0);
    EXPECT_TRUE(plugin.stateChanged.load());
}

TEST(StateChunkRead, CutInsideTheRecordsKeepsTheRecordsBefore) {
    Recorder plugin;
    Bytes chunk = ChunkBuilder(2, 2).record("amount", 100.0f, 0.5f).record("fine", 1.0f, 1.0f).bytes;
    chunk.resize(chunk.size() - 4);  // the last record loses its normalized value
    EXPECT_FALSE(plugin.readState(chunk.data(), chunk.size()));
    EXPECT_EQ(plugin.cellValue(0), 0.5f);
    EXPECT_EQ(plugin.cellValue(2), 0.5f);
    EXPECT_EQ(plugin.setStateCalls, 0);
    EXPECT_FALSE(plugin.stateChanged.load());
}

// The 19-byte cut is the header plus 7 bytes, inside the 15-byte amount record, so none of these
// inputs holds a whole record. Each one returns false and leaves cells, changes, setState and
// stateChanged untouched.
TEST(StateChunkRead, DamagedChunksChangeNothing) {
    Recorder reference;
    reference.block = Bytes(16, 7);
    const Bytes good = reference.writeState();
    std::vector<Bytes> damaged;
    Bytes wrongMagic = good;
    wrongMagic[0] = 'v';
    damaged.push_back(wrongMagic);
    for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{11}, std::size_t{12 + 7}})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    Bytes hugeCount = ChunkBuilder(2, 0xFFFFFFFFu).bytes;
    damaged.push_back(hugeCount);
    Bytes hugeId = ChunkBuilder(2, 1).bytes;
    hugeId.push_back(255);
    hugeId.insert(hugeId.end(), 30, 'a');
    damaged.push_back(hugeId);

    for (const Bytes& chunk : damaged) {
        Recorder plugin;
        const auto before = plugin.cellBits();
        EXPECT_FALSE(plugin.readState(chunk.empty() ? nullptr : chunk.data(), chunk.size())) << chunk.size();
        EXPECT_EQ(plugin.cellBits(), before);
        EXPECT_TRUE(plugin.changes.empty());
        EXPECT_EQ(plugin.setStateCalls, 0);
        EXPECT_FALSE(plugin.stateChanged.load());
    }
}

// The 0xFFFFFFF0 length does not fit the 4 bytes after it, so only the block is skipped. The
// record still applies, setState is not called and the read still succeeds.
TEST(StateChunkRead, HugeExtraLengthSkipsOnlyTheBlock) {
    Recorder plugin;
    const Bytes chunk = ChunkBuilder(2, 1).record("fine", 0.0f, 0.5f).word(0xFFFFFFF0u).word(0).bytes;
    EXPECT_TRUE(plugin.readState(chunk.data(), chunk.size()));
    EXPECT_EQ(plugin.setStateCalls, 0);
    EXPECT_EQ(plugin.cellValue(2), 0.5f);
}

// One plug-in reads 2000 seeded chunks of version 0 to 2, with random bytes after the three real
// ids. Each chunk is resized to between 0 and 7 bytes past its length, so it is cut or padded with
// zeros. Whatever readState returns, every cell must stay within 0..1 and every reported plain
// value must be finite.
TEST(StateChunkRead, RandomBytesNeverLeaveACellOutOfRange) {
    std::uint32_t seed = 0x13579BDFu;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    Recorder plugin;
    for (int round = 0; round < 2000; ++round) {
        ChunkBuilder b(next() % 3, 3);
        const char* ids[] = {"amount", "shape", "fine"};
        for (int r = 0; r < 3; ++r) {
            Bytes raw(8);
            for (auto& byte : raw) byte = static_cast<std::uint8_t>(next());
            b.bytes.push_back(static_cast<std::uint8_t>(std::strlen(ids[r])));
            b.bytes.insert(b.bytes.end(), ids[r], ids[r] + std::strlen(ids[r]));
            b.bytes.insert(b.bytes.end(), raw.begin(), raw.end());
        }
        b.bytes.resize(next() % (b.bytes.size() + 8));
        plugin.readState(b.bytes.empty() ? nullptr : b.bytes.data(), b.bytes.size());
        for (std::int32_t i = 0; i < plugin.numParameters(); ++i) {
            const float cell = plugin.cellValue(i);
            ASSERT_TRUE(cell >= 0.0f && cell <= 1.0f) << "round " << round << " cell " << i << " = " << cell;
        }
        for (const auto& change : plugin.changes) ASSERT_TRUE(std::isfinite(change.plain));
    }
}

}  // namespace
