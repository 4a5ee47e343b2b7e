// The gallery's seeds: the tiles gallery1..gallery20 show the 20 factions
// in the order a seed deals (dealGallery, makeGallerySeed in the shared
// header).
#pragma once

#include <cstdint>

// The seed a new deal uses when a fresh seed equals the current one, so
// that a redeal never repeats the order on show: 1 -> 2, else s -> s - 1.
uint32_t distinctGallerySeed(uint32_t fresh, uint32_t current);
