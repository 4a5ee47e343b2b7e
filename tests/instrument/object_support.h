// Helpers for the tests of the plug-in object, its entry point and the
// host queries: plain values of the instrument's parameters as the host
// sees them, the factory names a slot should show, and pad assignments
// made through the pad editor's parameters.
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"
#include "tests/instrument/instrument_fixture.h"

namespace ktest {

constexpr int kFactionLabels = 20;
constexpr int kSlotLabels = 6;
constexpr int kPadLabels = 32;
constexpr int kSoundLabels = 24;
constexpr float kSoundNumberMax = 3264.0f;

// A read-only sound number as the host reads it (Integer 0..3264).
inline int soundNumberOf(float normalized) {
    return static_cast<int>(std::lround(normalized * kSoundNumberMax));
}

// The factory name of a pad slot of a program (default pad map).
inline std::string factorySlotName(int program, int slot) {
    if (slot < 16) return SoundNames[program][slot];
    return PairedSounds[program][slot - 16].name;
}

// The factory sound number of a pad slot of a program.
inline int factorySlotNumber(int program, int slot) {
    if (slot < 16) return static_cast<int>(ProgramKitDesign[program]) * 16 + slot + 1;
    const PairedSound& paired = PairedSounds[program][slot - 16];
    return paired.kitDesign * 16 + paired.pad + 1;
}

// The browser group (faction, category) as the pad editor lists it.
inline int groupSize(int faction, int category) {
    return FactionCategoryStart[faction][category + 1] - FactionCategoryStart[faction][category];
}
inline SoundRef groupEntry(int faction, int category, int k) {
    const uint16_t e = SoundRefs[FactionCategoryStart[faction][category] + k];
    return SoundRef{e >> 4, e & 15};
}

// Assigns entry k of a browser group to a pad slot with the editor's
// parameters, as a user would; returns the sound number it should show.
inline int assignThroughEditor(kthost::Host& host, int slot, int faction, int category, int k) {
    host.setParameter(param::Terminal, 1.0f);
    host.setParameter(param::TargetPad, choiceValue(slot, kPadLabels));
    host.setParameter(param::SourceFaction, choiceValue(faction, kFactionLabels));
    host.setParameter(param::Instrument, choiceValue(category, CategoryCount));
    host.setParameter(param::Sound, choiceValue(k, kSoundLabels));
    host.setParameter(param::Assign, 1.0f);
    const SoundRef s = groupEntry(faction, category, k);
    return s.kitDesign * 16 + s.pad + 1;
}

// The shown bank's mapped sound numbers, mapName1..mapName16.
inline std::vector<int> mappedNumbers(kthost::Host& host) {
    std::vector<int> numbers;
    for (int i = 0; i < 16; ++i) numbers.push_back(soundNumberOf(host.parameter(param::MapName1 + i)));
    return numbers;
}

// The number of audioMasterAutomate calls for one parameter.
inline std::size_t automateCount(const kthost::Host& host, vst2::int32 index) {
    std::size_t n = 0;
    for (const kthost::HostCall& call : host.calls())
        if (call.opcode == vst2::audioMasterAutomate && call.index == index) ++n;
    return n;
}

// Peak and energy of a stereo render.
struct Level {
    float peak = 0.0f;
    double energy = 0.0;
};
inline Level measure(const std::vector<float>& left, const std::vector<float>& right) {
    Level level;
    for (std::size_t i = 0; i < left.size(); ++i) {
        level.peak = std::fmax(level.peak, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
        level.energy += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
    }
    return level;
}

}  // namespace ktest
