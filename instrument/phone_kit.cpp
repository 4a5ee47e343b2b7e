// The phone kit: read and checked once at construction, kept as a
// snapshot, applied like a state load whenever loadPhoneKit is switched on.
#include "instrument/phone_kit.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "framework/parameter.h"
#include "framework/state_chunk.h"
#include "instrument/catalogue/catalogue.h"
#include "instrument/content_folder.h"
#include "instrument/state_block.h"

// Row k must line up with row k of PhoneKitParamIndex. The ranges are the parameters' plain
// ranges, and wholeNumbers marks choice and toggle values.
const PhoneKitValue PhoneKitValueSpec[PhoneKitValueCount] = {
    {"level", 0.0f, 100.0f, false},   {"faction", 0.0f, 19.0f, true}, {"slot", 0.0f, 5.0f, true},
    {"drive", 0.0f, 100.0f, false},   {"decay", 0.0f, 100.0f, false}, {"metal", 0.0f, 100.0f, false},
    {"space", 0.0f, 100.0f, false},   {"tune", -12.0f, 12.0f, false}, {"snap", 0.0f, 100.0f, false},
    {"drift", 0.0f, 100.0f, false},   {"browser", 0.0f, 20.0f, true}, {"terminal", 0.0f, 1.0f, true},
    {"targetPad", 0.0f, 31.0f, true}, {"noteMap", 0.0f, 1.0f, true},
};

const int32_t PhoneKitParamIndex[PhoneKitValueCount] = {
    param::Level, param::Faction, param::Slot,  param::Drive,   param::Decay,    param::Metal,     param::Space,
    param::Tune,  param::Snap,    param::Drift, param::Browser, param::Terminal, param::TargetPad, param::NoteMap,
};

namespace {

// The first four bytes of every phone kit.
constexpr uint8_t Magic[4] = {'V', 'Q', 'D', 'P'};
// extraLen and a version-3 block end every phone kit.
constexpr std::size_t PhoneKitTail = 4 + InstrumentBlockSize;

// memcpy reads an unaligned word in the machine's own byte order.
uint32_t readWord(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

float readFloat(const uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Needs an exact length match, so an id that is only a prefix of a known name is not accepted;
// unknown ids give -1.
int32_t specRow(const uint8_t* id, std::size_t length) {
    for (int32_t k = 0; k < PhoneKitValueCount; ++k) {
        const char* name = PhoneKitValueSpec[k].name;
        if (std::strlen(name) == length && std::memcmp(name, id, length) == 0) return k;
    }
    return -1;
}

// The plain and the normalized value of a record must say the same.
bool valuesAgree(const PhoneKitValue& row, float plain, float normalized) {
    if (!std::isfinite(plain) || !std::isfinite(normalized)) return false;
    if (!(plain >= row.minimum && plain <= row.maximum)) return false;
    if (!(normalized >= 0.0f && normalized <= 1.0f)) return false;
    // Rebuilds the plain value from the normalized one: min + normalized * (max - min). For tune
    // (-12 to 12), normalized 0.75 gives 6. Plain 6 passes, but 6.01 fails, because the tolerance
    // is (6 + 1) * 1e-4 = 0.0007.
    float g = std::fma(normalized, row.maximum - row.minimum, row.minimum);
    if (row.wholeNumbers) {
        if (std::floor(plain) != plain) return false;
        g = vqd::roundHalfAwayFromZero(g);
    }
    return std::fabs(plain - g) <= (std::fabs(plain) + 1.0f) * 1e-4f;
}

}  // namespace

// Expects the magic bytes, version word 2, a record count, records from kStateChunkHeaderSize
// onward, and a word equal to InstrumentBlockSize followed by exactly that many block bytes. Each
// record is a length byte, the id, then the plain and normalized floats.
bool isValidPhoneKit(const uint8_t* data, std::size_t size) {
    if (data == nullptr || size < PhoneKitMinimumSize || size > PhoneKitMaximumSize) return false;
    if (std::memcmp(data, Magic, 4) != 0 || readWord(data + 4) != 2) return false;
    const uint32_t count = readWord(data + 8);
    if (count < 10 || count > PhoneKitValueCount) return false;

    bool seen[PhoneKitValueCount] = {};
    std::size_t pos = vqd::kStateChunkHeaderSize;
    uint32_t read = 0;
    while (read < count) {
        // pos never passes size, so size - pos never wraps.
        if (pos >= size) return false;
        const std::size_t idLen = data[pos];
        // A record needs its length byte, a non-empty id and two 4-byte floats inside the data.
        if (idLen == 0 || 1 + idLen + 8 > size - pos) return false;
        const int32_t row = specRow(data + pos + 1, idLen);
        // Unknown ids and repeated ids both reject the file.
        if (row < 0 || seen[row]) return false;
        seen[row] = true;
        const float plain = readFloat(data + pos + 1 + idLen);
        const float normalized = readFloat(data + pos + 1 + idLen + 4);
        if (!valuesAgree(PhoneKitValueSpec[row], plain, normalized)) return false;
        pos += 1 + idLen + 8;
        ++read;
        // Stops at the end of the data so that a short file fails the count check rather than
        // reading past the end.
        if (pos == size) break;
    }
    if (read != count) return false;
    for (int32_t k = 0; k < PhoneKitRequiredValues; ++k) {
        if (!seen[k]) return false;
    }

    // Only the tail may follow the records, with no extra bytes and none missing.
    if (size - pos != PhoneKitTail) return false;
    if (readWord(data + pos) != InstrumentBlockSize) return false;
    const uint8_t* block = data + pos + 4;
    if (block[0] != 3 || readBlockSeed(block) == 0) return false;
    // Each of the two bank bytes per MIDI channel must fit in 7 bits.
    for (std::size_t b = 0; b < 2 * MidiChannelCount; ++b) {
        if (block[BlockBanksOffset + b] >= 0x80) return false;
    }
    // Every pad slot's entry is checked against the slot it sits in.
    for (int32_t s = 0; s < PadSlotCount; ++s) {
        if (!isValidBlockEntry(readBlockEntry(block, s), s)) return false;
    }
    return true;
}

std::string phoneKitPath(const std::string& folder) {
    // An empty folder gives the relative path Content/User Kits/Phone Kit.tkz.
    std::string path = folder.empty() ? std::string("Content") : folder + "/Content";
    return path + "/User Kits/Phone Kit.tkz";
}

std::vector<uint8_t> readPhoneKitFileAt(const std::string& path) {
    // One byte more than a kit may hold tells a file that is too long.
    std::vector<uint8_t> bytes(PhoneKitMaximumSize + 1);
    const int file = openRegularFile(path);
    if (file < 0) return {};
    std::size_t count = 0;
    bool failed = false;
    while (count < bytes.size()) {
        // A read interrupted by a signal is retried. Any other error marks the read as failed, and
        // a zero return is end of file.
        const ssize_t got = ::read(file, bytes.data() + count, bytes.size() - count);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        count += static_cast<std::size_t>(got);
    }
    ::close(file);
    // A count above the maximum can only mean the file held more bytes than a kit may.
    if (count > PhoneKitMaximumSize || failed || !isValidPhoneKit(bytes.data(), count)) return {};
    bytes.resize(count);
    return bytes;
}

std::vector<uint8_t> readPhoneKitFile() {
    return readPhoneKitFileAt(phoneKitPath(contentFolder()));
}

void KestruneTessaly::takePhoneKitSnapshot() {
    const std::vector<uint8_t> bytes = readPhoneKitFile();
    // With no valid file nothing changes, and hasPhoneKit keeps whatever value it had.
    if (bytes.empty()) return;

    // Rows the file leaves out keep the values the parameters have now.
    for (int32_t k = 0; k < PhoneKitValueCount; ++k) phoneKitValues[k] = cellValue(PhoneKitParamIndex[k]);
    const vqd::StateChunk chunk = vqd::parseStateChunk(bytes.data(), bytes.size());
    for (const vqd::StateRecord& record : chunk.records) {
        for (int32_t k = 0; k < PhoneKitValueCount; ++k) {
            if (!isParameter(PhoneKitParamIndex[k])) continue;
            const std::string& id = parameters[static_cast<std::size_t>(PhoneKitParamIndex[k])].id;
            // Records are matched by the parameter's id and keep the normalized value, the same
            // form that cellValue gives.
            if (id.size() == record.idLen && std::memcmp(id.data(), record.id, record.idLen) == 0)
                phoneKitValues[k] = record.normalized;
        }
    }
    // The block is the file's last 421 bytes.
    std::memcpy(phoneKitBlock, bytes.data() + bytes.size() - InstrumentBlockSize, InstrumentBlockSize);
    hasPhoneKit = true;
}

void KestruneTessaly::applyPhoneKit() {
    // Raised before any value changes, so syncEngine leaves the engine alone while the values and
    // the block are applied.
    restoring.store(true, std::memory_order_release);
    for (int32_t k = 0; k < PhoneKitValueCount; ++k) {
        const int32_t index = PhoneKitParamIndex[k];
        setCellValue(index, vqd::clamp01(phoneKitValues[k]));
        // Each value is clamped, stored, handled as a change with its plain value, and reported to
        // the host before the block is loaded.
        parameterChanged(index, plainValue(index));
        notifyHost(index);
    }
    setState(phoneKitBlock, InstrumentBlockSize);
    refreshAfterStateChange();
}
