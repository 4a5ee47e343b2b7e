// The pad editor, driven entirely by parameters: target slot, source
// browser, audition, assignment, restore, slot level, and the read-only
// displays that show the result.
#include <cmath>

#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

constexpr int32_t LastSlot = PadSlotCount - 1;
// Every level ratio is clamped to 0.5..2.0, so compensation moves a sound by at most about 6 dB
// either way.
constexpr double RatioLow = 0.5;
constexpr double RatioHigh = 2.0;

int32_t clampInt(int32_t x, int32_t low, int32_t high) {
    return x < low ? low : (x > high ? high : x);
}

// The two hi-hat pairs: 2 and 3 among the first sixteen slots, 18 and 19 among the second.
// makeAssignment gives the lower slot of a pair pad 2 and the upper one pad 3.
bool isHatSlot(int32_t slot) {
    return slot == 2 || slot == 3 || slot == 18 || slot == 19;
}
// Kick slots accept only a CategoryKick sound, in both makeAssignment and canAssignNow.
bool isKickSlot(int32_t slot) {
    return slot == 0 || slot == 8;
}

// Rounded to five decimals, halves away from zero.
double roundFive(double x) {
    return std::round(x * 100000.0) / 100000.0;
}

// The category of a pad of a kit design, or -1.
int32_t categoryOf(int32_t design, int32_t pad) {
    // An unknown design gives a negative program, and only pads 0..15 exist, so both cases give -1
    // instead of indexing PadCategory.
    const int32_t program = programOfDesign(design);
    if (program < 0 || pad < 0 || pad > 15) return -1;
    return PadCategory[program][pad];
}

// Size of the browser group of faction f and category g, 0 outside the
// tables.
int32_t groupSize(int32_t f, int32_t g) {
    if (f < 0 || f >= FactionCount || g < 0 || g >= CategoryCount) return 0;
    // FactionCategoryStart[f] holds cumulative starts into SoundRefs, so group g spans [start[g],
    // start[g+1]). For example, starts 10 and 14 give a group of 4, positions 0..3.
    return static_cast<int32_t>(FactionCategoryStart[f][g + 1]) - static_cast<int32_t>(FactionCategoryStart[f][g]);
}

}  // namespace

// The slot picks a reference sound: for slots 0..15 it is the target program's own pad, and for
// 16..31 it is the PairedSounds entry with its stored ratio g. When the source's category matches
// the reference's, the source is scaled against that reference; otherwise it is scaled against the
// target kit's sound on the same pad number.
double levelRatio(int32_t targetDesign, int32_t slot, SoundRef sound) {
    const int32_t tp = programOfDesign(targetDesign);
    // A none selection has nothing to compensate; it must not index a table.
    if (sound.kitDesign < 0 || sound.pad < 0) return 1.0;
    // A design at or past KitDesignCount would index outside KitDesignProgram.
    if (sound.kitDesign >= KitDesignCount) return 1.0;
    const int32_t sp = KitDesignProgram[sound.kitDesign];
    const int32_t cat = categoryOf(sound.kitDesign, sound.pad);
    if (cat < 0 || tp < 0) return 1.0;

    // Outside slots 0..31 both stay -1, so same is false and the target-kit branch below is used.
    int32_t refProg = -1;
    int32_t refPad = -1;
    double g = 1.0;
    if (slot >= 0 && slot < 16) {
        refProg = tp;
        refPad = slot;
    } else if (slot >= 16 && slot <= LastSlot) {
        const PairedSound& r = PairedSounds[tp][slot - 16];
        refProg = programOfDesign(r.kitDesign);
        refPad = r.pad;
        g = roundFive(static_cast<double>(r.levelRatio));
    }
    // same needs a reference inside the tables with the source's category; only then do g and the
    // reference levels apply.
    const bool same = refPad >= 0 && refPad <= 15 && refProg >= 0 && cat == PadCategory[refProg][refPad];

    double r;
    // Hats use the geometric mean of the closed-pad and open-pad ratios, so the result does not
    // depend on which hat pad was picked. For example, ratios 1.21 and 1.0 give sqrt(1.21) = 1.1.
    if (cat == CategoryHats) {
        const int32_t x = same ? refProg : tp;
        r = std::sqrt((SoundLevel[sp][2] / SoundLevel[x][2]) * (SoundLevel[sp][3] / SoundLevel[x][3])) *
            (same ? g : 1.0);
    } else if (same) {
        // For example, with g = 1, a source level of 2.0, a reference level of 1.0 and equal
        // PadReference values, r = 2.0.
        r = g * (SoundLevel[sp][sound.pad] / SoundLevel[refProg][refPad]) *
            (PadReference[refPad] / PadReference[sound.pad]);
    } else {
        // The target kit's own sound on the source's pad number.
        r = SoundLevel[sp][sound.pad] / SoundLevel[tp][sound.pad];
    }
    // For example, r = 2.6 becomes 2.0 and r = 0.3 becomes 0.5, before the five-decimal rounding.
    if (r < RatioLow) r = RatioLow;
    if (r > RatioHigh) r = RatioHigh;
    return roundFive(r);
}

int32_t makeAssignment(int32_t targetDesign, int32_t slot, SoundRef sound, SlotAssignment writes[2]) {
    // Each refusal returns 0 and leaves writes untouched, so callers must check the count before
    // reading writes.
    if (programOfDesign(targetDesign) < 0) return 0;
    if (sound.kitDesign < 0 || sound.kitDesign >= KitDesignCount || sound.pad < 0 || sound.pad > 15) return 0;
    if (programOfDesign(sound.kitDesign) < 0 || slot < 0 || slot > LastSlot) return 0;
    const int32_t cat = categoryOf(sound.kitDesign, sound.pad);
    // Only categories up to CategoryPercussion can be assigned at all. Kick and hat slots then
    // narrow that further, and every other slot takes any allowed category.
    if (cat < 0 || cat > CategoryPercussion) return 0;
    if (isKickSlot(slot) && cat != CategoryKick) return 0;
    if (isHatSlot(slot) && cat != CategoryHats) return 0;

    // One gain, computed for the requested slot, goes to every write, including both hi-hat pads.
    const float gain = static_cast<float>(levelRatio(targetDesign, slot, sound));
    if (isHatSlot(slot)) {
        // The closed and open hi-hat of one kit always travel together.
        const int32_t closed = slot < 16 ? 2 : 18;
        writes[0] = {closed, sound.kitDesign, 2, gain};
        writes[1] = {closed + 1, sound.kitDesign, 3, gain};
        return 2;
    }
    writes[0] = {slot, sound.kitDesign, sound.pad, gain};
    return 1;
}

int32_t KestruneTessaly::browserGroupSize() const {
    return groupSize(intParameter(param::SourceFaction), intParameter(param::Instrument));
}

// Reads the source browser: SourceFaction and Instrument pick a group, and Sound is the position
// inside it. It returns none when the position is outside the group.
SoundRef KestruneTessaly::sourceSelection() const {
    const int32_t g = intParameter(param::Instrument);
    const int32_t f = intParameter(param::SourceFaction);
    const int32_t k = intParameter(param::Sound);
    const int32_t m = groupSize(f, g);
    if (k < 0 || k >= m) return {-1, -1};
    const int32_t at = static_cast<int32_t>(FactionCategoryStart[f][g]) + k;
    if (at < 0 || at >= SoundRefCount) return {-1, -1};
    const uint32_t e = SoundRefs[at];
    // Entries pack design * 16 + pad. For example, 83 gives design 5, pad 3.
    SoundRef s{static_cast<int32_t>(e >> 4), static_cast<int32_t>(e & 15u)};
    // Groups list each hat kit by its closed pad, and HatPart 1 switches the selection to the open
    // pad 3.
    if (g == CategoryHats && intParameter(param::HatPart) == 1) s.pad = 3;
    return s;
}

// Checks only the slot against the browser's category, by the same rules as makeAssignment. It
// does not check that a sound is actually selected.
bool KestruneTessaly::canAssignNow() const {
    const int32_t t = intParameter(param::TargetPad);
    const int32_t cat = intParameter(param::Instrument);
    if (t < 0 || t > LastSlot || cat < 0 || cat >= CategoryCount) return false;
    if (isKickSlot(t)) return cat == CategoryKick;
    if (isHatSlot(t)) return cat == CategoryHats;
    return true;
}

void KestruneTessaly::updateCanAssign() {
    // setParameterValue stores and notifies only when the value differs, so calling this
    // repeatedly is cheap.
    setParameterValue(param::CanAssign, canAssignNow() ? 1.0f : 0.0f);
}

// Points the editor at the target slot: it shows that slot's level, then moves the source browser
// to the sound the slot plays now.
void KestruneTessaly::loadTargetPad() {
    const int32_t t = clampInt(intParameter(param::TargetPad), 0, LastSlot);
    const SoundRef sound = resolveSlot(t);
    setParameterValue(param::PadLevel, padMap[t].levelDb.load(std::memory_order_acquire));

    if (sound.kitDesign >= 0) {
        const int32_t design = sound.kitDesign;
        const int32_t pad = sound.pad;
        const int32_t p = programOfDesign(design);
        // An unknown program falls back to faction 0.
        const int32_t faction = p >= 0 ? p / ProgramsPerFaction : 0;
        const int32_t category = (pad >= 0 && pad <= 15 && p >= 0) ? PadCategory[p][pad] : -1;
        // Each of these runs its own chain: a new faction or category first
        // puts the position back to 0, the search below restores it.
        setParameterValue(param::SourceFaction, static_cast<float>(faction));
        setParameterValue(param::Instrument, static_cast<float>(category));
        setParameterValue(param::HatPart, pad == 3 ? 1.0f : 0.0f);
        if (faction < FactionCount && category >= 0 && category < CategoryCount) {
            const int32_t start = FactionCategoryStart[faction][category];
            const int32_t m = groupSize(faction, category);
            // If no entry matches, Sound keeps whatever the faction and category chains left in
            // it.
            for (int32_t k = 0; k < m && start + k < SoundRefCount; ++k) {
                const uint32_t e = SoundRefs[start + k];
                const int32_t entryDesign = static_cast<int32_t>(e >> 4);
                const int32_t entryPad = static_cast<int32_t>(e & 15u);
                // The open hi-hat is listed at its kit's closed one.
                if (entryDesign == design &&
                    (entryPad == pad || (pad == 3 && category == CategoryHats && entryPad == 2))) {
                    setParameterValue(param::Sound, static_cast<float>(k));
                    break;
                }
            }
        }
    }
    updateCanAssign();
    updateHostDisplay();
}

void KestruneTessaly::refreshMappedPads() {
    // MapBank 0 shows slots 0..15, and 1 shows slots 16..31.
    const int32_t base = 16 * clampInt(intParameter(param::MapBank), 0, 1);
    for (int32_t i = 0; i < 16; ++i) {
        const SoundRef s = resolveSlot(base + i);
        // The +1 keeps design 0, pad 0 apart from the empty value 0. For example, design 3, pad 4
        // shows as 53.
        const int32_t number = s.kitDesign < 0 ? 0 : s.kitDesign * 16 + s.pad + 1;
        setParameterValue(param::MapName1 + i, static_cast<float>(number));
    }
    updateHostDisplay();
}

void KestruneTessaly::refreshSourceInfo() {
    const SoundRef s = sourceSelection();
    const int32_t x = s.kitDesign < 0 ? 0 : s.kitDesign * 16 + s.pad + 1;
    setParameterValue(param::SourceInfo, static_cast<float>(x));
    // PairedSound repeats the selection only for hats; every other category shows 0.
    setParameterValue(param::PairedSound,
                      intParameter(param::Instrument) == CategoryHats ? static_cast<float>(x) : 0.0f);
    // These are sent even when the values did not change, unlike the setParameterValue calls
    // above.
    notifyHost(param::Sound);
    notifyHost(param::SourceInfo);
    notifyHost(param::PairedSound);
}

namespace {

// The program and browser parameters: a new program (faction or slot) puts
// the pad map back to the program's own sounds, unless a state is being
// restored.
void programParameterChanged(KestruneTessaly& plugin, int32_t index, float plain) {
    if ((index == param::Faction || index == param::Slot) && !plugin.restoring.load(std::memory_order_acquire)) {
        const int32_t program = plugin.currentProgramIndex();
        // Only a real change of program resets the map. Sending the same faction and slot again
        // keeps the user's assignments.
        if (plugin.padMapProgram.exchange(program, std::memory_order_acq_rel) != program) {
            plugin.resetPadMap();
            plugin.loadTargetPad();
            plugin.refreshMappedPads();
        }
    }
    // The Browser and Faction parameters follow each other in both directions through the gallery
    // code.
    if (index == param::Faction || index == param::Browser) plugin.galleryParameterChanged(index, plain);
}

// Stores the target pad's level, clamped to -24..+6 dB.
void storePadLevel(KestruneTessaly& plugin, float plain) {
    // A non-finite level would make the saved pad map unreadable.
    if (!std::isfinite(plain)) return;
    // For example, 9 dB is stored as 6 and -30 dB as -24.
    const float level = plain < -24.0f ? -24.0f : (plain > 6.0f ? 6.0f : plain);
    const int32_t t = clampInt(plugin.intParameter(param::TargetPad), 0, LastSlot);
    // One release store is consistent by itself: no writer count.
    plugin.padMap[t].levelDb.store(level, std::memory_order_release);
    // Bumping the version marks the pad map as changed for anything that compares versions.
    plugin.padMapVersion.fetch_add(1, std::memory_order_acq_rel);
}

// The editor's value changes. Returns true for a momentary action that was
// switched on and is still to run.
bool editorValueChanged(KestruneTessaly& plugin, int32_t index, float plain, int32_t groupSize) {
    // Switch parameters count as on from 0.5 upward.
    const bool on = plain >= 0.5f;
    switch (index) {
        case param::Terminal:
            // Switching Terminal on loads the target pad into the browser and sets WaitingPad;
            // switching it off only clears WaitingPad.
            if (on) plugin.loadTargetPad();
            plugin.setParameterValue(param::WaitingPad, on ? 1.0f : 0.0f);
            return false;
        case param::TargetPad:
            plugin.setParameterValue(param::WaitingPad, 0.0f);
            plugin.loadTargetPad();
            return false;
        case param::SourceFaction:
        case param::Instrument:
            plugin.setParameterValue(param::WaitingPad, 0.0f);
            // Moving to a new faction or category puts the position back to 0; loadTargetPad
            // relies on this before its search.
            plugin.setParameterValue(param::Sound, 0.0f);
            plugin.updateCanAssign();
            plugin.refreshSourceInfo();
            plugin.updateHostDisplay();
            return false;
        case param::Sound:
            plugin.setParameterValue(param::WaitingPad, 0.0f);
            // For example, with a group of 4 and Sound at 7, Sound is set to 3. That set re-enters
            // this case once more with an in-range value.
            if (groupSize >= 1 && plugin.intParameter(param::Sound) >= groupSize)
                plugin.setParameterValue(param::Sound, static_cast<float>(groupSize - 1));
            plugin.refreshSourceInfo();
            plugin.updateHostDisplay();
            return false;
        case param::HatPart:
            plugin.setParameterValue(param::WaitingPad, 0.0f);
            plugin.refreshSourceInfo();
            plugin.updateHostDisplay();
            return false;
        case param::Audition:
        case param::Assign:
        case param::Restore:
        case param::PreviousSound:
        case param::NextSound:
            plugin.setParameterValue(param::WaitingPad, 0.0f);
            // The action itself sets the switch back to 0. That re-enters here with on false, so
            // each press runs the action once.
            return on;
        case param::PadLevel:
            storePadLevel(plugin, plain);
            return false;
        case param::LoadPhoneKit:
            return on;
        case param::MapBank:
            plugin.refreshMappedPads();
            return false;
        case param::PickPad:
            if (on) {
                // PickPad falls back to off at once, and arms WaitingPad only while Terminal is
                // on.
                plugin.setParameterValue(param::PickPad, 0.0f);
                if (plugin.plainValue(param::Terminal) >= 0.5f) plugin.setParameterValue(param::WaitingPad, 1.0f);
            }
            return false;
        default:
            return false;
    }
}

// The previous or next sound of the browser's group, wrapping round.
void stepSound(KestruneTessaly& plugin, int32_t index, int32_t groupSize) {
    if (groupSize < 1) return;
    const int32_t k = clampInt(plugin.intParameter(param::Sound), 0, MaxCategoryGroup - 1);
    const int32_t step = index == param::NextSound ? 1 : -1;
    // For example, with a group of 4, stepping back from 0 gives (0 + 4 - 1) % 4 = 3, and stepping
    // on from 3 gives 0.
    plugin.setParameterValue(param::Sound, static_cast<float>((k + groupSize + step) % groupSize));
}

// Asks the audio thread to play the selected sound at the level it would
// have on the target pad.
void auditionSelection(KestruneTessaly& plugin, SoundRef s, int32_t t, uint32_t targetDesign) {
    if (s.kitDesign < 0 || s.pad < 0) return;
    const float ratio = static_cast<float>(levelRatio(static_cast<int32_t>(targetDesign), t, s));
    const float level = plugin.padMap[t].levelDb.load(std::memory_order_acquire);
    // Decibels become a linear factor before the ratio is applied. For example, -6 dB is about
    // 0.501, and with a ratio of 1.2 the gain is about 0.601.
    const float gain = std::pow(10.0f, level / 20.0f) * ratio;
    // The request is packed the same way as a pad map word and published with a single release
    // store.
    plugin.auditionRequest.store(packSoundAndGain(sourceCodeOf(s.kitDesign, s.pad), gain), std::memory_order_release);
}

// Puts the selected sound (and, for a hi-hat, its pair) on the target pad.
void assignSelection(KestruneTessaly& plugin, SoundRef s, int32_t t, uint32_t targetDesign) {
    SlotAssignment writes[2];
    const int32_t n = makeAssignment(static_cast<int32_t>(targetDesign), t, s, writes);
    if (n == 0) return;
    // Both hi-hat writes happen inside one writer section, so the pair changes together.
    plugin.beginPadMapWrite();
    for (int32_t i = 0; i < n; ++i) {
        plugin.storePadSound(writes[i].slot, sourceCodeOf(writes[i].kitDesign, writes[i].pad), writes[i].gainRatio);
    }
    plugin.endPadMapWrite();
    plugin.notifyHost(param::TargetPad);
    plugin.refreshMappedPads();
}

// Gives the target pad (both hi-hat pads for a hi-hat) its program's sound.
void restoreTargetPad(KestruneTessaly& plugin, int32_t t) {
    plugin.beginPadMapWrite();
    if (isHatSlot(t)) {
        const int32_t closed = t < 16 ? 2 : 18;
        // SourceCodeDefault at gain 1.0 gives the slot back the current program's own sound. For a
        // hi-hat both pads go back together.
        plugin.storePadSound(closed, SourceCodeDefault, 1.0f);
        plugin.storePadSound(closed + 1, SourceCodeDefault, 1.0f);
    } else {
        plugin.storePadSound(t, SourceCodeDefault, 1.0f);
    }
    plugin.endPadMapWrite();
    // Reloading the target pad moves the browser to the restored sound.
    plugin.loadTargetPad();
    plugin.notifyHost(param::TargetPad);
    plugin.refreshMappedPads();
}

// A momentary action, switched on: back to off first, then run.
void runMomentaryAction(KestruneTessaly& plugin, int32_t index, int32_t groupSize) {
    // The switch goes back to off first; the selection, the target slot and the target design are
    // read only after that.
    plugin.setParameterValue(index, 0.0f);
    const SoundRef s = plugin.sourceSelection();
    const int32_t t = clampInt(plugin.intParameter(param::TargetPad), 0, LastSlot);
    // currentProgramIndex clamps faction and slot, so this ProgramKitDesign index stays in range.
    const uint32_t targetDesign = ProgramKitDesign[plugin.currentProgramIndex()];
    switch (index) {
        case param::PreviousSound:
        case param::NextSound:
            stepSound(plugin, index, groupSize);
            return;
        case param::Audition:
            auditionSelection(plugin, s, t, targetDesign);
            return;
        case param::Assign:
            assignSelection(plugin, s, t, targetDesign);
            return;
        case param::Restore:
            restoreTargetPad(plugin, t);
            return;
        case param::LoadPhoneKit:
            if (plugin.hasPhoneKit) plugin.applyPhoneKit();
            return;
        default:
            return;
    }
}

}  // namespace

void KestruneTessaly::parameterChanged(int32_t index, float plain) {
    // Indices below Terminal are the program, macro, browser and gallery parameters. These are
    // handled even during a restore, which blocks only the pad map reset.
    if (index < param::Terminal) {
        programParameterChanged(*this, index, plain);
        return;
    }
    if (restoring.load(std::memory_order_acquire)) return;
    // The group size is taken before the handlers run, so it reflects the selection at the time of
    // this change.
    const int32_t groupSize = browserGroupSize();
    if (editorValueChanged(*this, index, plain, groupSize)) runMomentaryAction(*this, index, groupSize);
}
