// Tables of the faction snare and clap: one row per faction and the
// per-design scales of both.
#pragma once

#include <cstdint>

#include "engine/data/faction_tables.h"

struct FactionSnareRow {
    float baseHz;     // 0 = the faction has no faction snare
    float toneTime;   // s
    float noiseTime;  // s
    float lowHz;      // noise corners
    float highHz;
    float toneLevel;
    float noiseLevel;
    float ringLevel;
    float gain;
    float send;
    float burstMs;  // 0 = no burst train
};

// Stored as 20 bytes.
struct SnareDesignRow {
    float pitchScale;
    float ratioScale;
    float filterScale;
    int32_t gapMs;    // clap strike spacing
    int32_t strikes;  // clap strikes, the first included
};
static_assert(sizeof(SnareDesignRow) == 20, "SnareDesignRow is stored as 20 bytes");

// Indexed by faction 0..19.
extern const FactionSnareRow FactionSnareRows[FactionCount];
// Indexed by kit design mod 12.
extern const SnareDesignRow SnareDesignRows[12];
