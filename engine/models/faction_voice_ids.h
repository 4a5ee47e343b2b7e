// The faction-voice ids of the set-up and the renderer alike.
#pragma once

#include <cstdint>

// Ids 4, 6, 8 and 10 play one pitched tone with its overtones; the other
// ids below FirstLayerFactionVoiceId play chords.
inline bool isSingleToneId(int32_t id) {
    return id == 4 || id == 6 || id == 8 || id == 10;
}
