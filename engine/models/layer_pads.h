// Pad helpers shared by the layers of the layered voice.
#pragma once

#include <cstdint>

#include "engine/data/pad_tables.h"

// Tom 0..3 of a tom pad (13, 5, 14, 6), 0 for any other pad so that a
// four-entry table is never read out of range.
inline int32_t layerTomIndex(int32_t pad) {
    const int32_t tom = tomOfPad(static_cast<uint32_t>(pad));
    return tom < 0 ? 0 : tom;
}
