// What the sampled kick's tests share: the designs that play it and the
// recipe record behind a kick pad.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/kick_rows.h"

namespace kicktest {

inline std::vector<uint32_t> programDesigns() {
    std::vector<uint32_t> designs;
    for (uint32_t d = 0; d < KitDesignKickRowCount; ++d) {
        if (KitDesignKickRow[d] != 0) designs.push_back(d);
    }
    return designs;
}

inline const PcmKickRecord& recordOf(uint32_t design, int pad) {
    return PcmKickRows[KitDesignKickRow[design] - 1][pad == 8 ? 1 : 0];
}

}  // namespace kicktest
