// MIDI for the test host: messages placed at sample frames, from a small
// text pattern or from a standard MIDI file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kthost {

struct MidiMessage {
    std::int64_t frame = 0;  // absolute sample frame
    std::uint8_t bytes[3] = {0, 0, 0};
    int length = 3;
    bool live = false;  // sent with the "played live" event flag
};

// Text pattern: whitespace-separated items, each
//   note:N[:vel[:ch]]@T   note-on of note N (velocity 100, channel 1 by default)
//   off:N[:ch]@T          note-off
//   pc:N[:ch]@T           program change
//   cc:C:V[:ch]@T         controller
// where T is a time in frames ("480"), seconds ("0.5s") or beats at the
// given tempo ("2b"). Returns false with a message on a malformed item.
bool parsePattern(const std::string& text, double sampleRate, double tempo, std::vector<MidiMessage>& out,
                  std::string& error);

// Standard MIDI file, type 0 or 1: all tracks merged, tempo map applied.
bool readMidiFile(const std::string& path, double sampleRate, std::vector<MidiMessage>& out, std::string& error);

// Write a type 0 file (tests use it to make fixtures).
bool writeMidiFile(const std::string& path, const std::vector<MidiMessage>& events, double sampleRate, double tempo,
                   std::string& error);

}  // namespace kthost
