// Tables of the layered voice's OscillatorBank core and its LowModes
// re-strike, indexed by faction 0..19 (rows 14..19 are zero: those
// factions never reach the layered voice).
#pragma once

// Frequency ratios of the four partials; ratio[0] is 1 in every used row.
struct PartialRatioRow {
    float ratio[4];
};

// Corners of the hat partials' noise band, in Hz.
struct HatNoiseCornerRow {
    float low;
    float high;
};

// Seconds from the start of a LowModes voice to its re-strike, by the
// design's tuning mode 0..3.
constexpr int RestrikeDelayCount = 4;
extern const float RestrikeDelay[RestrikeDelayCount];

// SnareKind, ClapKind and TomKind (snare-like bodies and toms).
extern const PartialRatioRow PartialRatiosSnare[20];
// HatKind, RimKind and PercussionKind.
extern const PartialRatioRow PartialRatiosA[20];
// Base frequency of the hat partials, Hz.
extern const float HatPartialFreq[20];
// Percussion base frequency as a factor of the design's mid frequency.
extern const float PercPartialFreq[20];
extern const HatNoiseCornerRow HatNoiseCorners[20];
