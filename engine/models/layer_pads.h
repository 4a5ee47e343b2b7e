// Pad helpers shared by the layers of the layered voice.
#pragma once

#include <cstdint>

// Tom 0..3 of a tom pad (13, 5, 14, 6), 0 for any other pad so that a
// four-entry table is never read out of range.
inline int32_t layerTomIndex(int32_t pad) {
    switch (pad) {
        case 5:
            return 1;
        case 14:
            return 2;
        case 6:
            return 3;
        default:
            return 0;
    }
}
