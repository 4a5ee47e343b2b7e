// Tables of the layered voice's LowModes core (pad 8, LowKickKind), by
// faction; rows 14..19 are zero.
#pragma once

struct LowModeRow {
    float ratio1;
    float ratio2;
    float ratio3;
    float level2;
    float bandLevel;
    float toneLevel;
    float restrikeLevel;
};

// Decay times in seconds between which the design's tuning factor chooses.
struct LowModeDecayRow {
    float shortTime;
    float longTime;
};

extern const LowModeRow LowModeRows[20];
extern const LowModeDecayRow LowModeDecay[20];
