// Per-pad settings of the generic trigger path, indexed by pad 0..15.
#pragma once

#include <cstdint>

constexpr int PadCount = 16;

// What a voice plays, kept in Voice::voiceKind: the layered models pick
// their partials, envelopes and layers by it. Declared here, beside the
// per-pad table, so that the data tables can name the kinds too.
enum VoiceKind : int32_t {
    KickKind = 0,
    SnareKind = 1,
    HatKind = 2,
    ClapKind = 3,
    TomKind = 4,
    RimKind = 5,
    PercussionKind = 6,
    // 7 is given to no voice.
    TonalKind = 8,    // the pitched voices of pads 9 and 15
    LowKickKind = 9,  // pad 8, the LowModes core
};

// The voice kind of each pad's voices.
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
