// The gallery deal, its seeds, and the browser following the faction.
#include <set>

#include "instrument/gallery.h"
#include "instrument/kestrune_tessaly.h"
#include "tests/instrument/state_support.h"

namespace {

using kstate::DealSeed1;
using kstate::DealSeed12345;
using kstate::FirstTile;
using kstate::Tiles;

// Copies the dealt array into a vector so that whole orders can be compared with EXPECT_EQ and
// printed when they differ.
std::vector<int> deal(uint32_t seed) {
    int32_t order[GalleryTileCount];
    dealGallery(seed, order);
    return std::vector<int>(order, order + GalleryTileCount);
}

// Pins the exact orders for seeds 1 and 12345 against the tables from the state support header, so
// any change to the shuffle's arithmetic fails here even if the result is still a valid
// permutation.
TEST(GalleryDeal, KnownSeedsDealTheirOrder) {
    EXPECT_EQ(deal(1), std::vector<int>(DealSeed1, DealSeed1 + Tiles));
    EXPECT_EQ(deal(12345), std::vector<int>(DealSeed12345, DealSeed12345 + Tiles));
}

TEST(GalleryDeal, EverySeedDealsEachFactionOnce) {
    for (uint32_t seed : {2u, 3u, 7u, 0x9E3779B9u, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 123456789u}) {
        const std::vector<int> order = deal(seed);
        EXPECT_TRUE(kstate::holdsEachFactionOnce(order)) << "seed " << seed;
        EXPECT_EQ(order, deal(seed)) << "the same seed deals the same order";
    }
    EXPECT_NE(deal(2), deal(3));
}

TEST(GalleryDeal, SeedZeroEndsWithTheUnshuffledOrder) {
    // xorshift never leaves 0; the deal must still end.
    const std::vector<int> order = deal(0);
    // The result for seed 0 is the identity order, so tile i holds faction i for every i from 0 to
    // Tiles-1.
    for (int i = 0; i < Tiles; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(GallerySeed, RedealNeverRepeatsTheCurrentSeed) {
    EXPECT_EQ(distinctGallerySeed(1, 1), 2u);
    EXPECT_EQ(distinctGallerySeed(7, 7), 6u);
    EXPECT_EQ(distinctGallerySeed(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFEu);
    EXPECT_EQ(distinctGallerySeed(5, 7), 5u);
    EXPECT_EQ(distinctGallerySeed(1, 2), 1u);
}

TEST(GallerySeed, FreshSeedsAreNeverZeroAndDiffer) {
    std::set<uint32_t> seeds;
    // The seeds are drawn in a tight loop, so many calls fall in the same clock tick, yet all 1000
    // must be nonzero and distinct; a zero seed would deal the unshuffled order.
    for (int i = 0; i < 1000; ++i) {
        const uint32_t seed = makeGallerySeed();
        EXPECT_NE(seed, 0u);
        seeds.insert(seed);
    }
    // The shared counter keeps seeds of the same clock tick apart.
    EXPECT_EQ(seeds.size(), 1000u);
}

// Browser and faction are read back as choice indices of 21 and 20 labels. The tests show browser
// 0 as "All factions" and browser k+1 as faction k. The seed is read from the extra block of the
// saved state chunk.
class GalleryTest : public ktest::InstrumentTest {
  protected:
    uint32_t currentSeed() { return kstate::seedOf(kstate::extraOf(host.getChunk())); }
    void setBrowser(int value) { setChoice(param::Browser, value, 21); }
    int browser() { return ktest::choiceIndex(host.parameter(param::Browser), 21); }
    int faction() { return ktest::choiceIndex(host.parameter(param::Faction), 20); }
    // Counts the recorded audioMasterAutomate calls for one parameter index, so a test can tell
    // which parameter the plug-in announced to the host.
    std::size_t automations(vst2::int32 index) {
        std::size_t n = 0;
        for (const kthost::HostCall& c : kstate::callsOf(host, vst2::audioMasterAutomate))
            if (c.index == index) ++n;
        return n;
    }
};

// Right after open, the saved seed is already nonzero and the tiles the host reads match a fresh
// deal of that seed.
TEST_F(GalleryTest, ConstructionDealsFromTheSavedSeed) {
    host.open();
    const uint32_t seed = currentSeed();
    EXPECT_NE(seed, 0u);
    EXPECT_EQ(kstate::tiles(host), deal(seed));
}

TEST_F(GalleryTest, BrowserSelectsTheFactionOnce) {
    start();
    host.clearCalls();
    // Browser 3 selects faction 2. The faction is announced once, and the browser is not echoed
    // back because it already matches.
    setBrowser(3);
    EXPECT_EQ(faction(), 2);
    EXPECT_EQ(browser(), 3);
    EXPECT_EQ(automations(param::Faction), 1u);
    EXPECT_EQ(automations(param::Browser), 0u) << "the browser is already in step";

    host.clearCalls();
    const uint32_t seed = currentSeed();
    // Setting the same browser value again makes no host calls at all and keeps the seed, so no
    // redeal happens.
    setBrowser(3);
    EXPECT_EQ(host.calls().size(), 0u);
    EXPECT_EQ(faction(), 2);
    EXPECT_EQ(currentSeed(), seed);
}

TEST_F(GalleryTest, ReturnToAllFactionsRedealsAndAnnouncesEveryTile) {
    start();
    setBrowser(3);
    const uint32_t before = currentSeed();
    host.clearCalls();
    // Moving the browser from a faction (3) back to 0 redeals with a new nonzero seed. The tiles
    // then match deal(after), and the selected faction is left as it was.
    setBrowser(0);

    const uint32_t after = currentSeed();
    EXPECT_NE(after, before);
    EXPECT_NE(after, 0u);
    EXPECT_EQ(kstate::tiles(host), deal(after));
    EXPECT_EQ(faction(), 2) << "the faction stays";

    // The 20 tiles in order with their cells, then one redraw.
    const std::vector<kthost::HostCall> calls = host.calls();
    std::vector<kthost::HostCall> tileCalls;
    std::size_t lastTile = 0;
    // Collects the automate calls whose index lies in the tile range and remembers where the last
    // one sits in the call list, so the call right after it can be checked.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].opcode == vst2::audioMasterAutomate && calls[i].index >= FirstTile &&
            calls[i].index < FirstTile + Tiles) {
            tileCalls.push_back(calls[i]);
            lastTile = i;
        }
    }
    // There must be exactly Tiles announcements, in index order, and each must carry the value the
    // host now reads for that tile.
    ASSERT_EQ(tileCalls.size(), static_cast<std::size_t>(Tiles));
    for (int i = 0; i < Tiles; ++i) {
        EXPECT_EQ(tileCalls[static_cast<std::size_t>(i)].index, FirstTile + i);
        EXPECT_FLOAT_EQ(tileCalls[static_cast<std::size_t>(i)].opt, host.parameter(FirstTile + i));
    }
    // The call directly after the last tile must be the display update, so it comes after every
    // tile has been announced.
    ASSERT_LT(lastTile + 1, calls.size());
    EXPECT_EQ(calls[lastTile + 1].opcode, vst2::audioMasterUpdateDisplay);

    // 0 to 0 again: nothing at all.
    host.clearCalls();
    // A second move from 0 to 0 is no change: there is no redeal and no host call.
    setBrowser(0);
    EXPECT_EQ(host.calls().size(), 0u);
    EXPECT_EQ(currentSeed(), after);
}

TEST_F(GalleryTest, FactionMovesABrowserThatShowsAFaction) {
    start();
    setBrowser(3);
    host.clearCalls();
    // While the browser shows a faction, changing the faction to 5 moves the browser to 6 with one
    // announcement.
    setChoice(param::Faction, 5, 20);
    EXPECT_EQ(browser(), 6);
    EXPECT_EQ(automations(param::Browser), 1u);

    setBrowser(0);
    host.clearCalls();
    const uint32_t seed = currentSeed();
    // With the browser on "All factions", a faction change leaves it at 0, announces nothing for
    // it and does not redeal.
    setChoice(param::Faction, 9, 20);
    EXPECT_EQ(browser(), 0) << "All factions stays";
    EXPECT_EQ(automations(param::Browser), 0u);
    EXPECT_EQ(currentSeed(), seed);
}

TEST_F(GalleryTest, MidiProgramChangeMovesTheBrowserOnTheAudioThread) {
    start();
    setBrowser(3);
    // One block is run before the calls are cleared, so the later checks see only what the program
    // change causes.
    block(64);
    host.clearCalls();
    // Program 43 (faction 7, slot 1) has design 85, bank 0.
    host.sendEvents({ktest::midi(0, 0xC0, 85)});
    // The program change is handled during this block, and faction 7 and browser 8 are read only
    // after it.
    block(64);
    EXPECT_EQ(faction(), 7);
    EXPECT_EQ(browser(), 8);
    EXPECT_GE(automations(param::Browser), 1u);
}

TEST_F(GalleryTest, StateSeedDealsWhateverTheTileRecordsHeld) {
    host.open();
    kstate::Block block;
    block.seed = 12345;
    // Builds a chunk whose extra block carries seed 12345, from the current state.
    std::vector<uint8_t> chunk = kstate::withExtra(host.getChunk(), block.bytes());
    // Tile records that disagree with the seed: all faction 0.
    for (int i = 1; i <= Tiles; ++i) chunk = kstate::withRecord(chunk, "gallery" + std::to_string(i), 0.0f, 0.0f);
    // Once setChunk accepts the chunk, the tiles come from the seed alone, matching the seed-12345
    // table and not the faction-0 records.
    EXPECT_EQ(host.setChunk(chunk), 1);
    EXPECT_EQ(kstate::tiles(host), std::vector<int>(DealSeed12345, DealSeed12345 + Tiles));
    EXPECT_EQ(currentSeed(), 12345u);
}

TEST_F(GalleryTest, RestoredBrowserIsNoReturnToAllFactions) {
    host.open();
    setBrowser(3);
    // A state whose browser shows "All factions" while the last value seen
    // was 3: the tiles end on the block's seed, and the restored browser is
    // what the next change is measured against.
    kstate::Block block;
    block.seed = 12345;
    std::vector<uint8_t> chunk = kstate::withExtra(host.getChunk(), block.bytes());
    chunk = kstate::withRecord(chunk, "browser", 0.0f, 0.0f);
    // Restoring a browser of 0 while the last browser seen was 3 must not count as a return to
    // "All factions": the seed stays 12345 and is not replaced by a fresh one.
    ASSERT_EQ(host.setChunk(chunk), 1);
    EXPECT_EQ(currentSeed(), 12345u);

    // ... and no later move from 0 to 0 either.
    host.clearCalls();
    setBrowser(0);
    EXPECT_EQ(currentSeed(), 12345u);
    EXPECT_EQ(host.calls().size(), 0u);
}

}  // namespace
