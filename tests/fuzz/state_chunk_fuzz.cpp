// Any bytes as a state chunk through effSetChunk, then effGetChunk and a
// short render. What must hold:
// - a chunk refused before its records (too short, wrong magic) answers 0
//   and leaves the state byte for byte as it was;
// - a chunk cut inside its records answers 0 and does exactly what a whole
//   chunk of the records before the cut, without a block, does (but for
//   the gallery, which a change of the browser deals at random);
// - a whole chunk answers 1;
// - whatever came in, the plug-in's own chunk loads into another instance
//   and comes back unchanged, and the output stays finite and in range.
// The first instance's first chunk is the known state every input starts
// from.
#include "framework/state_chunk.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

// The leading records of a chunk that was cut inside them, as a whole chunk
// of its own: same version, the count of the records read, no block.
std::vector<std::uint8_t> recordsBeforeTheCut(const std::uint8_t* data, const vqd::StateChunk& view) {
    std::size_t end = vqd::kStateChunkHeaderSize;
    if (!view.records.empty()) {
        const vqd::StateRecord& last = view.records.back();
        end = static_cast<std::size_t>(last.id - data) + last.idLen + (last.hasNormalized ? 8 : 4);
    }
    std::vector<std::uint8_t> whole(data, data + end);
    const std::uint32_t count = static_cast<std::uint32_t>(view.records.size());
    std::memcpy(whole.data() + 8, &count, sizeof count);
    return whole;
}

// The chunk with the values of the gallery tiles left out. The tiles are
// dealt from the block's seed whenever a block is applied; tiles that a
// chunk without an applicable block set by their records (an older block,
// a damaged one, a cut) no longer follow the seed, and the next load deals
// them from it again.
std::vector<std::uint8_t> withoutTiles(std::vector<std::uint8_t> chunk) {
    const vqd::StateChunk view = vqd::parseStateChunk(chunk.data(), chunk.size());
    for (const vqd::StateRecord& record : view.records) {
        const std::string id(reinterpret_cast<const char*>(record.id), record.idLen);
        if (id.rfind("gallery", 0) != 0) continue;
        const std::size_t at = static_cast<std::size_t>(record.id - chunk.data()) + record.idLen;
        std::memset(chunk.data() + at, 0, record.hasNormalized ? 8 : 4);
    }
    return chunk;
}

// The chunk without the gallery at all: tiles and seed. A change of the
// browser deals the gallery again from a new, random seed; a whole chunk
// then puts its own seed in place, a chunk without a block does not.
std::vector<std::uint8_t> withoutGallery(std::vector<std::uint8_t> chunk) {
    chunk = withoutTiles(chunk);
    const vqd::StateChunk view = vqd::parseStateChunk(chunk.data(), chunk.size());
    constexpr std::size_t SeedAt = 33;
    if (view.extra != nullptr && view.extraLen >= SeedAt + 4)
        std::memset(chunk.data() + (view.extra - chunk.data()) + SeedAt, 0, 4);
    return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kfuzz::contentFolder();
    kfuzz::transportKnown() = false;
    static kfuzz::Instance plugin;
    // A twin in the same state, for the chunk cut inside its records, and
    // one more instance to load the result into.
    static kfuzz::Instance twin;
    static kfuzz::Instance other;
    static const std::vector<std::uint8_t> known = [] {
        plugin.start();
        return plugin.chunk();
    }();

    plugin.restart(known);
    FUZZ_CHECK(kfuzz::sameChunk(plugin.chunk(), known), "the plug-in's own chunk comes back unchanged");
    twin.restart(known);
    const std::vector<std::uint8_t> input(data, data + size);
    const vqd::StateChunk view = vqd::parseStateChunk(data, size);

    const vst2::intptr answer = plugin.setChunk(input);
    if (!view.recognised) {
        FUZZ_CHECK(answer == 0, "a chunk refused before its records answers 0");
        FUZZ_CHECK(kfuzz::sameChunk(plugin.chunk(), known), "a chunk refused before its records changes nothing");
    } else if (!view.complete) {
        FUZZ_CHECK(answer == 0, "a chunk cut inside its records answers 0");
        FUZZ_CHECK(twin.setChunk(recordsBeforeTheCut(data, view)) == 1, "the records before the cut load");
        FUZZ_CHECK(kfuzz::sameChunk(withoutGallery(plugin.chunk()), withoutGallery(twin.chunk())),
                   "a cut chunk applies the records before the cut and nothing else");
    } else {
        FUZZ_CHECK(answer == 1, "a whole chunk answers 1");
    }

    const std::vector<std::uint8_t> after = plugin.chunk();
    other.restart(known);
    FUZZ_CHECK(other.setChunk(after) == 1, "the chunk after any input loads into another instance");
    FUZZ_CHECK(kfuzz::sameChunk(withoutTiles(other.chunk()), withoutTiles(after)), "and comes back unchanged");
    plugin.play();
    return 0;
}
