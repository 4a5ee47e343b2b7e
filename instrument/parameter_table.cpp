/*
 * Builds the instrument's parameter list and its program list by appending to the plug-in. The
 * order of the add calls becomes the parameter index order, so every call must stay at the place
 * the param:: indices expect. Small helpers fill numeric and choice parameters with linear scaling
 * and set whether the host may automate them. The sound controls are automatable, while the
 * editing, browsing and display controls are not. Each program stores plain values in the order of
 * the first ten parameters, with faction and kit slot worked out from the program number.
 */
#include "instrument/parameter_table.h"

#include <cstdio>
#include <string>
#include <vector>

#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

// Fills every field of a numeric parameter; skew 1 with logarithmic off keeps the plain range
// linear from minValue to maxValue.
vqd::Parameter numberParameter(vqd::ParameterKind kind, const char* id, const char* name, float minValue,
                               float maxValue, float defaultValue, const char* unit, uint32_t decimals,
                               bool automatable) {
    vqd::Parameter p;
    p.kind = kind;
    p.id = id;
    p.name = name;
    p.unit = unit;
    p.minValue = minValue;
    p.maxValue = maxValue;
    p.defaultValue = defaultValue;
    p.skew = 1.0f;
    p.logarithmic = false;
    p.decimals = decimals;
    p.automatable = automatable;
    return p;
}

// A macro shown in percent.
vqd::Parameter percent(const char* id, const char* name, float defaultValue) {
    return numberParameter(vqd::ParameterKind::Float, id, name, 0.0f, 100.0f, defaultValue, "%", 0, true);
}

// A read-only sound number (0 none, else design * 16 + pad + 1).
vqd::Parameter soundNumber(const std::string& id, const std::string& name) {
    // Not automatable and capped at 3264, which is 203 * 16 + 15 + 1 under the formula above:
    // design 203, pad 15.
    return numberParameter(vqd::ParameterKind::Integer, id.c_str(), name.c_str(), 0.0f, 3264.0f, 0.0f, "", 0, false);
}

vqd::Parameter choice(const char* id, const char* name, std::vector<std::string> labels, int32_t defaultIndex,
                      bool automatable) {
    vqd::Parameter p = vqd::makeChoiceParameter(id, name, std::move(labels), defaultIndex);
    p.automatable = automatable;
    return p;
}

// One label per faction, in FactionNames order, so a choice index is a faction index.
std::vector<std::string> factionLabels() {
    return std::vector<std::string>(FactionNames, FactionNames + FactionCount);
}

}  // namespace

void addInstrumentParameters(KestruneTessaly& plugin) {
    plugin.addParameter(percent("level", "Level", 75.0f));
    plugin.addParameter(choice("faction", "Faction", factionLabels(), 0, true));
    // Together with Faction this picks the program: faction * ProgramsPerFaction + slot, as the
    // display text and addInstrumentPrograms both compute.
    plugin.addParameter(choice("slot", "Kit", {"01", "02", "03", "04", "05", "06"}, 0, true));
    plugin.addParameter(percent("drive", "Drive", 35.0f));
    plugin.addParameter(percent("decay", "Decay", 50.0f));
    plugin.addParameter(percent("metal", "Metal", 35.0f));
    plugin.addParameter(percent("space", "Space", 38.0f));
    plugin.addParameter(numberParameter(vqd::ParameterKind::Float, "tune", "Tune", -12.0f, 12.0f, 0.0f, "st", 1, true));
    plugin.addParameter(percent("snap", "Snap", 50.0f));
    plugin.addParameter(percent("drift", "Drift", 35.0f));

    // "All factions" takes index 0, so faction f sits at browser index f + 1.
    std::vector<std::string> browserLabels{"All factions"};
    for (int32_t f = 0; f < FactionCount; ++f) browserLabels.emplace_back(FactionNames[f]);
    plugin.addParameter(choice("browser", "Browser", browserLabels, 0, true));

    for (int32_t n = 1; n <= GalleryTileCount; ++n) {
        const std::string number = std::to_string(n);
        plugin.addParameter(vqd::makeChoiceParameter("gallery" + number, "Tile " + number, factionLabels(), 0));
        // back() is the parameter appended just above, so automation is switched off after it is
        // added.
        plugin.parameters.back().automatable = false;
    }

    plugin.addToggleParameter("terminal", "Edit sound");
    std::vector<std::string> padLabels;
    for (int32_t s = 0; s < PadSlotCount; ++s) {
        char label[8];
        // Slots 0 to 15 become A01 to A16 and 16 to 31 become B01 to B16; for example s = 17 gives
        // 'B' and 17 % 16 + 1 = 2, so "B02". The 8-byte buffer holds the four characters plus the
        // terminator.
        std::snprintf(label, sizeof label, "%c%02d", s < 16 ? 'A' : 'B', static_cast<int>(s % 16 + 1));
        padLabels.emplace_back(label);
    }
    plugin.addParameter(choice("targetPad", "Target pad", padLabels, 0, false));
    plugin.addParameter(choice("sourceFaction", "Source faction", factionLabels(), 0, false));
    plugin.addParameter(choice("instrument", "Instrument",
                               std::vector<std::string>(CategoryNames, CategoryNames + CategoryCount), 0, false));
    std::vector<std::string> soundLabels;
    // Labels start at 1 while the stored choice index starts at 0; the source display adds 1 back.
    for (int32_t k = 1; k <= MaxCategoryGroup; ++k) soundLabels.push_back(std::to_string(k));
    plugin.addParameter(choice("sound", "Sound", soundLabels, 0, false));
    plugin.addToggleParameter("audition", "Audition");
    plugin.addToggleParameter("assign", "Assign sound");
    plugin.addToggleParameter("restore", "Restore pad");
    plugin.addParameter(
        numberParameter(vqd::ParameterKind::Float, "padLevel", "Pad level", -24.0f, 6.0f, 0.0f, "dB", 1, false));
    plugin.addParameter(choice("noteMap", "MIDI note map", {"Banks A + B", "Legacy A mirrors"}, 0, false));
    plugin.addToggleParameter("previousSound", "Previous sound");
    plugin.addToggleParameter("nextSound", "Next sound");
    plugin.addParameter(choice("hatPart", "Hat stroke", {"Closed", "Open"}, 0, false));
    // Defaults to index 1, "Yes".
    plugin.addParameter(choice("canAssign", "Assignable", {"No", "Yes"}, 1, false));
    plugin.addToggleParameter("phoneKitAvailable", "Phone kit available");
    plugin.addToggleParameter("loadPhoneKit", "Load phone kit");
    // Sixteen read-only fields show one bank at a time; mapBank chooses whether they show slots 0
    // to 15 or 16 to 31.
    for (int32_t n = 1; n <= 16; ++n) {
        const std::string number = std::to_string(n);
        plugin.addParameter(soundNumber("mapName" + number, "Mapped pad " + number));
    }
    plugin.addParameter(choice("mapBank", "Pad map bank", {"Main drums", "Extra drums"}, 0, false));
    plugin.addToggleParameter("pickPad", "Pick a pad");
    plugin.addToggleParameter("waitingPad", "Waiting for pad");
    plugin.addParameter(soundNumber("sourceInfo", "Source kit"));
    plugin.addParameter(soundNumber("pairedSound", "Paired sound"));
}

void addInstrumentPrograms(KestruneTessaly& plugin) {
    for (int32_t p = 0; p < ProgramCount; ++p) {
        // The ten values equal the defaults of the first ten parameters, except faction and slot,
        // which come from p. With six kits per faction, program 13 would be faction 2, slot 1.
        plugin.addProgram(
            KitNames[p], {75.0f, static_cast<float>(p / ProgramsPerFaction), static_cast<float>(p % ProgramsPerFaction),
                          35.0f, 50.0f, 35.0f, 38.0f, 0.0f, 50.0f, 35.0f});
    }
}
