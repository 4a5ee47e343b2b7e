// The eight kit macros and their values when a kit is initialised.
#pragma once

constexpr int MacroCount = 8;

enum MacroIndex {
    MacroDrive = 0,
    MacroDecay = 1,
    MacroMetal = 2,
    MacroSpace = 3,
    MacroTune = 4,
    MacroSnap = 5,
    MacroDrift = 6,
    MacroLevel = 7,
};

extern const float MacroDefaults[MacroCount];
