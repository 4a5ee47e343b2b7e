// Display texts of the instrument's parameters where the framework's own
// formatting would say too little: percentages, the tune in semitones, kit
// and sound names, and the browser's position.
#include <cstdio>
#include <cstring>
#include <string>

#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

// Rounds half away from zero before truncating, so 2.5 gives 3 and -2.5 gives -3.
int32_t roundToInt(float x) {
    return vqd::truncateToInt32(vqd::roundHalfAwayFromZero(x));
}

int32_t clampInt(int32_t x, int32_t low, int32_t high) {
    return x < low ? low : (x > high ? high : x);
}

// The text cut to at most limit bytes.
std::string cut(const char* text, std::size_t limit) {
    const std::size_t n = std::strlen(text);
    return std::string(text, n < limit ? n : limit);
}

// A name may fill its fixed field with no terminator; strnlen stops at SoundNameBytes.
std::string soundNameOf(int32_t program, int32_t pad) {
    const char* name = SoundNames[program][pad];
    return std::string(name, strnlen(name, SoundNameBytes));
}

// The program of a browser selection's kit, or -1 when it has none.
int32_t selectionProgram(SoundRef s) {
    return programOfDesign(s.kitDesign);
}

}  // namespace

// Returns true only when it has set text; false lets the framework format the value. plain is the
// plain, not the normalized, value.
bool KestruneTessaly::getParameterText(int32_t index, std::string& text, float plain) {
    char buffer[160];
    switch (index) {
        case param::Level:
        case param::Drive:
        case param::Decay:
        case param::Metal:
        case param::Space:
        case param::Snap:
        case param::Drift:
            std::snprintf(buffer, sizeof buffer, "%.0f%%", static_cast<double>(plain));
            // Texts are cut to a fixed byte limit per parameter: 23 here, 47 for the target pad,
            // 52 for the source info.
            text = cut(buffer, 23);
            return true;
        case param::Tune:
            // Keeps the sign of a small negative value ("-0.0 st").
            std::snprintf(buffer, sizeof buffer, "%+.1f st", static_cast<double>(plain));
            text = cut(buffer, 23);
            return true;
        case param::Slot: {
            // The kit name depends on the current Faction cell as well as this value, so changing
            // the faction changes the slot's text.
            const int32_t f = clampInt(intParameter(param::Faction), 0, FactionCount - 1);
            const int32_t s = clampInt(roundToInt(plain), 0, ProgramsPerFaction - 1);
            text = KitNames[f * ProgramsPerFaction + s];
            return true;
        }
        case param::TargetPad: {
            const int32_t s = clampInt(roundToInt(plain), 0, PadSlotCount - 1);
            const std::string name = soundName(currentProgramIndex(), s);
            // Shows the slot label, such as A01, then a separator and the name the slot plays in
            // the current program.
            std::snprintf(buffer, sizeof buffer, "%c%02d \xC2\xB7 %s", s < 16 ? 'A' : 'B', static_cast<int>(s % 16 + 1),
                          name.c_str());
            text = cut(buffer, 47);
            return true;
        }
        case param::Sound: {
            const SoundRef s = sourceSelection();
            const int32_t q = selectionProgram(s);
            // Gives empty text when the selection has no kit or its pad falls outside the kit.
            text = (q >= 0 && s.pad >= 0 && s.pad < PadsPerKit) ? soundNameOf(q, s.pad) : std::string();
            return true;
        }
        case param::SourceInfo: {
            const SoundRef s = sourceSelection();
            const int32_t q = selectionProgram(s);
            if (q < 0) {
                text.clear();
                return true;
            }
            const int32_t f = intParameter(param::SourceFaction);
            const int32_t g = intParameter(param::Instrument);
            int32_t groupSize = 0;
            if (f >= 0 && f < FactionCount && g >= 0 && g < CategoryCount)
                groupSize = FactionCategoryStart[f][g + 1] - FactionCategoryStart[f][g];
            std::snprintf(buffer, sizeof buffer, "%s %02d/%02d", KitNames[q],
                          static_cast<int>(intParameter(param::Sound) + 1), static_cast<int>(groupSize));
            text = cut(buffer, 52);
            return true;
        }
        case param::PairedSound: {
            const SoundRef s = sourceSelection();
            const int32_t q = selectionProgram(s);
            if (intParameter(param::Instrument) == CategoryHats && q >= 0)
                text = soundNameOf(q, s.pad == 2 ? 3 : 2);
            else
                text.clear();
            return true;
        }
        default:
            break;
    }
    if (index >= param::MapName1 && index < param::MapName1 + 16) {
        const int32_t bank = clampInt(intParameter(param::MapBank), 0, 1);
        // The field's offset plus 16 per bank gives the slot; MapName3 with bank 1 shows slot 2 +
        // 16 = 18, which is B03.
        text = soundName(currentProgramIndex(), (index - param::MapName1) + 16 * bank);
        return true;
    }
    return false;
}
