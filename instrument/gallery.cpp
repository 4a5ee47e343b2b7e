// The gallery shuffle and the browser: the tiles are dealt from a seed kept
// in the saved state, and the browser follows the faction both ways.
#include "instrument/gallery.h"

#include <chrono>

#include "framework/parameter.h"
#include "instrument/kestrune_tessaly.h"

namespace {

// Shared by every instance in the process, so that two instances created
// within the same clock tick still get different seeds.
std::atomic<uint32_t> seedCounter{0};

uint32_t xorshift(uint32_t g) {
    g ^= g << 13;
    g ^= g >> 17;
    g ^= g << 5;
    return g;
}

int32_t rounded(float plain) {
    return vqd::truncateToInt32(vqd::roundHalfAwayFromZero(plain));
}

}  // namespace

uint32_t makeGallerySeed() {
    const uint64_t t = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    const uint32_t k = seedCounter.fetch_add(0x9E3779B9u, std::memory_order_relaxed);
    const uint32_t h = static_cast<uint32_t>(t >> 32) ^ static_cast<uint32_t>(t & 0xFFFFFFFFu);
    uint32_t x = k ^ h;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    // The finalizer maps only 0 to 0.
    return k == h ? 1u : x;
}

uint32_t distinctGallerySeed(uint32_t fresh, uint32_t current) {
    if (fresh != current) return fresh;
    return fresh == 1u ? 2u : fresh - 1u;
}

void dealGallery(uint32_t seed, int32_t order[GalleryTileCount]) {
    for (int32_t i = 0; i < GalleryTileCount; ++i) order[i] = i;
    // xorshift stays at 0 forever: seed 0 deals nothing rather than never end.
    if (seed == 0) return;
    uint32_t g = seed;
    for (uint32_t n = GalleryTileCount; n >= 2; --n) {
        // Draws in the incomplete top range are thrown away, so every j is
        // equally likely.
        const uint32_t limit = n * (0xFFFFFFFFu / n);
        do {
            g = xorshift(g);
        } while (!(g - 1u < limit));
        const uint32_t j = (g - 1u) % n;
        const int32_t swap = order[n - 1];
        order[n - 1] = order[j];
        order[j] = swap;
    }
}

void KestruneTessaly::shuffleGallery(uint32_t seed, bool notify) {
    // The seed is never 0 (it would deal nothing and is no saved seed).
    if (seed == 0) return;
    gallerySeed.store(seed, std::memory_order_release);
    // Another deal may store its seed meanwhile: deal again until the tiles
    // match the last stored seed.
    uint32_t dealt;
    do {
        dealt = gallerySeed.load(std::memory_order_acquire);
        int32_t order[GalleryTileCount];
        dealGallery(dealt, order);
        for (int32_t i = 0; i < GalleryTileCount; ++i)
            setParameterQuietly(param::Gallery1 + i, static_cast<float>(order[i]));
    } while (gallerySeed.load(std::memory_order_acquire) != dealt);

    if (!notify) return;
    for (int32_t i = 0; i < GalleryTileCount; ++i) notifyHost(param::Gallery1 + i);
    updateHostDisplay();
}

void KestruneTessaly::galleryParameterChanged(int32_t index, float plain) {
    if (index == param::Faction) {
        const int32_t faction = rounded(plain);
        const int32_t browser = intParameter(param::Browser);
        // "All factions" stays where it is.
        if (browser != 0 && browser != faction + 1) {
            setParameterQuietly(param::Browser, static_cast<float>(faction + 1));
            notifyHost(param::Browser);
        }
        return;
    }
    if (index != param::Browser) return;

    const int32_t value = rounded(plain);
    const int32_t old = lastBrowser.exchange(value, std::memory_order_relaxed);
    if (value == 0 && old != 0) {
        // Back to "All factions": a new deal, never the order on show.
        const uint32_t seed = distinctGallerySeed(makeGallerySeed(), gallerySeed.load(std::memory_order_relaxed));
        shuffleGallery(seed, true);
    } else if (value >= 1 && intParameter(param::Faction) != value - 1) {
        setParameterQuietly(param::Faction, static_cast<float>(value - 1));
        notifyHost(param::Faction);
    }
}
