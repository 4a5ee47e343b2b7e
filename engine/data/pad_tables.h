// Per-pad settings of the generic trigger path, indexed by pad 0..15.
#pragma once

#include <cstdint>

constexpr int PadCount = 16;

// Voice kinds a pad's voices are given: 0 kick, 1 snare, 2 hat, 3 clap,
// 4 tom, 5 rim, 6 percussion, 8 pad-15 voice, 9 low kick.
extern const int32_t PadVoiceKind[PadCount];
extern const float PadPan[PadCount];
extern const float PadBaseLevel[PadCount];
extern const float PadFxSend[PadCount];
// Stroke slot 0..7 of the sampled-stroke pads, -1 for the other pads.
extern const int8_t PadStrokeSlot[PadCount];

// Tom 0..3 of a pad (pads 13, 5, 14 and 6, low to high), or -1.
inline int32_t tomOfPad(uint32_t pad) {
    switch (pad) {
        case 13:
            return 0;
        case 5:
            return 1;
        case 14:
            return 2;
        case 6:
            return 3;
        default:
            return -1;
    }
}
