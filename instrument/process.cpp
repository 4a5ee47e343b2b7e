// The audio side: one host block into the engine, and the per-block
// synchronisation of program, macros, pad map and audition requests.
//
// Runs on the audio thread: nothing here allocates, locks or throws.
#include <cmath>

#include "instrument/catalogue/catalogue.h"
#include "instrument/kestrune_tessaly.h"

namespace {

// The engine is asked for at most this many frames per call.
constexpr int32_t RenderSlice = 512;
constexpr float DenormalFloor = 1e-30f;
constexpr float AuditionVelocity = 0.88f;

// A note-on with velocity 0 counts as a note-off under MIDI practice, so it is not counted here.
bool isNoteOn(const vqd::MidiEvent& e) {
    return e.status >= 0x90 && e.status <= 0x9F && e.data2 != 0;
}

}  // namespace

// Maps notes 36 to 91 to slots. The default map sends 36–51 to 0–15, 52–67 to 16–31, 68–75 to 8–15
// and 76–91 to 0–15. The legacy map sends 36–51 and 60–75 to 0–15 and nothing else. For example,
// note 64 gives slot 28 by default and slot 4 in legacy mode.
int32_t noteToSlot(int32_t note, bool legacy) {
    if (note < 36 || note > 91) return -1;
    if (note <= 51) return note - 36;
    if (note <= 59) return legacy ? -1 : note - 36;
    if (note <= 67) return legacy ? note - 60 : note - 36;
    if (note <= 75) return note - 60;
    return legacy ? -1 : note - 76;
}

void KestruneTessaly::syncEngine() {
    // While a state load is in progress the engine is not touched at all.
    if (engine == nullptr || restoring.load(std::memory_order_acquire)) return;

    const int32_t program = currentProgramIndex();
    if (program != loadedProgram) {
        engineSelectKit(engine, ProgramKitDesign[program]);
        // Zeroing the applied version makes the pad map be sent again for the new kit, unless the
        // map's own version is 0 too.
        appliedPadMapVersion = 0;
        loadedProgram = program;
    }

    for (int32_t k = 0; k < InstrumentMacroCount; ++k) {
        // Macros 0 to 6 read the seven consecutive cells from Drive to Drift, Tune among them; any
        // further macro reads Level.
        const float value = cellValue(k < 7 ? param::Drive + k : param::Level);
        // A plain comparison on purpose: a NaN always goes through again.
        if (value != lastMacro[k]) {
            engineSetMacro(engine, static_cast<uint32_t>(k), value);
            lastMacro[k] = value;
        }
    }

    // Seqlock-style copy: only a map no writer touched during the copy, and
    // one that belongs to the program the engine now plays, is applied.
    const uint32_t version = padMapVersion.load(std::memory_order_acquire);
    // When a writer is busy or nothing is new, the copy is skipped and tried again on the next
    // block.
    if (version != appliedPadMapVersion && padMapWriters.load(std::memory_order_acquire) == 0) {
        uint64_t words[PadSlotCount];
        float levels[PadSlotCount];
        for (int32_t slot = 0; slot < PadSlotCount; ++slot) {
            words[slot] = padMap[slot].soundAndGain.load(std::memory_order_acquire);
            levels[slot] = padMap[slot].levelDb.load(std::memory_order_acquire);
        }
        // The version and writer count are read again after the copy; if either moved, or the map
        // was written for another program, the copy is dropped.
        if (padMapVersion.load(std::memory_order_acquire) == version &&
            padMapWriters.load(std::memory_order_acquire) == 0 &&
            padMapProgram.load(std::memory_order_acquire) == program) {
            for (int32_t slot = 0; slot < PadSlotCount; ++slot) {
                const uint32_t code = sourceCodeOfWord(words[slot]);
                int32_t design = designOfSourceCode(code);
                int32_t pad = padOfSourceCode(code);
                float gain = gainOfWord(words[slot]);
                // Design -1 means "default": bank A plays the program's own kit at the same pad
                // with gain 1, and bank B plays the program's paired sound at its own level.
                if (design == -1) {
                    if (slot >= 16) {
                        const PairedSound& paired = PairedSounds[program][slot - 16];
                        design = paired.kitDesign;
                        pad = paired.pad;
                        gain = paired.levelRatio;
                    } else {
                        design = static_cast<int32_t>(ProgramKitDesign[program]);
                        pad = slot;
                        gain = 1.0f;
                    }
                }
                // An empty slot arrives as design -2, which the engine treats as
                // no design: its default mapping, silence for bank B.
                engineMapSlot(engine, static_cast<uint32_t>(slot), static_cast<uint32_t>(design),
                              static_cast<uint32_t>(pad), gain);
                // Decibels become a linear gain as 10^(dB / 20): 0 dB gives 1, and -6 dB gives
                // about 0.5.
                engineSetSlotLevel(engine, static_cast<uint32_t>(slot), std::pow(10.0f, levels[slot] / 20.0f));
            }
            appliedPadMapVersion = version;
        }
    }

    // The exchange takes the request and clears it in one step, so each request is auditioned
    // once.
    const uint64_t request = auditionRequest.exchange(0, std::memory_order_acq_rel);
    if (request != 0) {
        const uint32_t code = sourceCodeOfWord(request);
        engineAudition(engine, static_cast<uint32_t>(designOfSourceCode(code)),
                       static_cast<uint32_t>(padOfSourceCode(code)), gainOfWord(request), AuditionVelocity);
    }
}

void KestruneTessaly::process(vqd::ProcessContext& context) {
    if (engine == nullptr) return;

    syncEngine();

    // Counts as stopped only when the host gives time info and reports neither playing nor
    // recording.
    const bool stopped = context.hasTimeInfo && !context.playing && !context.recording;

    float tempo = 0.0f;
    // A valid tempo is clamped to the range 40 to 240, and anything else becomes 0; the engine
    // only hears about changes.
    if (context.hasTimeInfo && context.tempoValid && std::isfinite(context.tempo) && context.tempo > 0.0) {
        double t = context.tempo;
        if (t < 40.0) t = 40.0;
        if (t > 240.0) t = 240.0;
        tempo = static_cast<float>(t);
    }
    if (tempo != lastTempo) {
        engineSetTempo(engine, tempo);
        lastTempo = tempo;
    }

    // Without two output buffers nothing renders and no events are handled, although the engine
    // has already been synced.
    if (context.numOutputs < 2 || context.outputs == nullptr || context.outputs[0] == nullptr ||
        context.outputs[1] == nullptr) {
        return;
    }
    float* left = context.outputs[0];
    float* right = context.outputs[1];
    const int32_t frames = context.numFrames;

    auto render = [&](int32_t from, int32_t to) {
        // Renders in slices: 1200 frames would go out as 512, 512 and 176.
        for (int32_t k = 0; k < to - from; k += RenderSlice) {
            const int32_t n = (to - from - k) < RenderSlice ? (to - from - k) : RenderSlice;
            engineRender(engine, left + from + k, right + from + k, static_cast<uint32_t>(n));
        }
        // Written as selects so that the loop vectorises.
        for (int32_t i = from; i < to; ++i) {
            // Samples below 1e-30 in magnitude are set to zero.
            left[i] = std::fabs(left[i]) < DenormalFloor ? 0.0f : left[i];
            right[i] = std::fabs(right[i]) < DenormalFloor ? 0.0f : right[i];
        }
    };

    // The framework moves late events to the last frame; a queued live note
    // must be compared at the same place, or a late live note would sound
    // instead of picking the pad.
    auto arrivedLive = [&](const vqd::MidiEvent& e) {
        // The loop is bounded by the capacity as well as the count.
        for (int32_t i = 0; i < liveNoteCount && i < LiveNoteCapacity; ++i) {
            const LiveNote& live = liveNotes[i];
            int32_t at = live.deltaFrames < 0 ? 0 : live.deltaFrames;
            if (frames > 0 && at >= frames) at = frames - 1;
            if (at == e.deltaFrames && live.status == e.status && live.note == e.data1 && live.velocity == e.data2) {
                return true;
            }
        }
        return false;
    };

    int32_t cursor = 0;
    for (int32_t i = 0; i < context.eventCount; ++i) {
        const vqd::MidiEvent& e = context.events[i];
        // Audio is rendered up to each event before it takes effect. An event past the block is
        // clamped to its end, and an earlier one takes effect at the cursor.
        if (e.deltaFrames >= cursor) {
            const int32_t target = e.deltaFrames < frames ? e.deltaFrames : frames;
            if (target > cursor) render(cursor, target);
            cursor = target;
        }

        const int32_t channel = e.status & 0x0F;
        if (isNoteOn(e)) {
            // A NoteMap plain value of 0.5 or more selects the legacy layout.
            const int32_t slot = noteToSlot(e.data1, plainValue(param::NoteMap) >= 0.5f);
            if (slot < 0) continue;
            // While waiting for a pad, a note picks the target pad only when the transport is
            // stopped or the note matches a queued live note; otherwise it plays normally.
            if (plainValue(param::WaitingPad) >= 0.5f && (stopped || arrivedLive(e))) {
                setParameterValue(param::WaitingPad, 0.0f);
                setParameterValue(param::TargetPad, static_cast<float>(slot));
                loadTargetPad();
            } else {
                // Velocity is capped at 127 and scaled to the range 0 to 1.
                const int32_t velocity = e.data2 < 127 ? e.data2 : 127;
                engineNoteOn(engine, static_cast<uint32_t>(slot), static_cast<float>(velocity) / 127.0f);
            }
        } else if (e.status >= 0xC0 && e.status <= 0xCF) {
            if (e.data1 >= 128) continue;
            uint32_t bank = static_cast<uint32_t>(channelBank[channel].load(std::memory_order_relaxed));
            // Bank select MSB 1, LSB 0 means the same bank as LSB 1.
            if (bank == 128) bank = 1;
            // The design number is program + 128 * bank; for example, bank 1 with program 5 gives
            // 133.
            const int32_t p = programOfDesignNumber(e.data1 + 128u * bank);
            if (p < 0) continue;
            // Both cells are set quietly and then both are reported, so the host sees faction and
            // slot change together.
            if (numParameters() > 1) setParameterQuietly(param::Faction, static_cast<float>(p / ProgramsPerFaction));
            if (numParameters() > 2) setParameterQuietly(param::Slot, static_cast<float>(p % ProgramsPerFaction));
            notifyHost(param::Faction);
            notifyHost(param::Slot);
            // The new kit must be loaded before the rest of the block renders.
            syncEngine();
        } else if (e.status >= 0xB0 && e.status <= 0xBF) {
            const int32_t controller = e.data1;
            const int32_t value = e.data2;
            std::atomic<int32_t>& bank = channelBank[channel];
            if (controller == 0 && value < 128) {
                // CC 0 sets the upper part to value * 128 and keeps the low 7 bits, and CC 32
                // replaces only the low 7 bits. So CC 0 = 1 followed by CC 32 = 0 gives 128, which
                // the program change reads as bank 1.
                bank.store(value * 128 + bank.load(std::memory_order_relaxed) % 128, std::memory_order_relaxed);
            } else if (controller == 32 && value < 128) {
                bank.store((bank.load(std::memory_order_relaxed) & ~127) + value, std::memory_order_relaxed);
            } else if (controller == 120 || controller == 123) {
                // Controllers 120 and 123 both silence every sounding note.
                engineAllNotesOff(engine);
            }
        }
    }

    if (cursor < frames) render(cursor, frames);
    // The live-note queue covers only this block and is emptied once its events have been checked.
    liveNoteCount = 0;
}
