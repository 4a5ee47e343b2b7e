// Tables of the body layer of the layered voice.
#pragma once

// Per-faction body recipe; rows 14..19 are zero.
struct BodyFactionRow {
    float strikeBase;  // body decay base of pads 1 and 4, s
    float strikeDecay; // level-1 time of pads 1 and 4, s
    float tomBase;     // body decay base of the toms, s
    float reserved;    // read by none of the voices that reach the body
    float driveOffset;
    float sendScale;
    float brightness;
};

extern const BodyFactionRow BodyFactionRows[20];
// Cycles per beat of the body's tempo-synced oscillator, by faction.
extern const float BodyLfoBeats[20];
