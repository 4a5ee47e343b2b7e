// PluckedString: the plucked-string layer of faction-13 layered voices.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

constexpr int32_t StringLineSize = 96;
constexpr int32_t StringShortestLine = 5;
// The line is decimated so that one period never needs more than about
// this many stored samples.
constexpr float StringSamplesPerPeriod = 90.0f;
constexpr float StringLowestHz = 24.0f;

// Written by setupPluckedString, run by factionMixDefault. The last field
// belongs to factionMix12, which keeps its all-pass chain here.
struct PluckedStringRegion {
    float stringLine[StringLineSize];  // the delay line
    float stringPrev;                  // line sample taken at the previous decimated step
    float stringFrom;                  // the two decimated samples the output runs between
    float stringTo;
    float stringOut;           // the interpolated output
    float stringFeedback;      // loop gain of the averaging feedback
    float stringDrive;         // how much of the filtered noise is fed into the line
    float stringStep;          // 1 / stringDecimation
    int32_t stringIndex;       // read and write position, 0 .. stringLength - 1
    int32_t stringLength;      // 5..96
    int32_t stringCount;       // samples into the current decimation period
    int32_t stringDecimation;  // the line advances once every this many samples
    float mix12State[3];       // factionMix12's three all-pass stages
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; kitTriggerPad raises the tail after
// the chain. This one takes no velocity argument: it reads the header's
// snapAmount, which the velocity scales, and metalAmount.
// Runs after the core for faction 13 when voiceKind is not LowKickKind.
void setupPluckedString(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor);

// One sample of the string (the input is the bank's filtered noise and the
// voice's envelope level 1); returns the interpolated output L.
float advancePluckedString(Voice* voice, float svfOut, float level1);
