/*
 * Turns MIDI into MidiMessage lists stamped with absolute sample frames, and back again.
 * parsePattern reads the text item format, converts each @time to a frame, builds the status byte
 * from kind and channel, and sorts the result by frame. readMidiFile collects channel messages and
 * tempo events from the track chunks by tick, merges them in tick and then file order, and walks
 * that list with the tempo map to turn ticks into seconds and then frames. writeMidiFile does the
 * reverse at a fixed 480 ticks per quarter and one constant tempo, producing a single-track file.
 */
#include "tools/host/midi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kthost {
namespace {

// Frames beyond this are refused as times: far past any render, and still
// exact in a double and clear of overflow in a 64-bit frame.
constexpr double MaxEventFrame = 9007199254740992.0;  // 2^53

// Accepts only a whole base-10 string inside [lo, hi]; trailing characters or an empty string
// fail, and out is left untouched on failure.
bool parseInt(const std::string& s, long lo, long hi, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A trailing 's' means seconds and 'b' means beats; anything else is read as a plain frame count.
// Fractions are allowed in every unit, and the result is rounded to the nearest frame.
bool parseTime(const std::string& s, double sampleRate, double tempo, std::int64_t& frame) {
    if (s.empty()) return false;
    char unit = s.back();
    std::string number = (unit == 's' || unit == 'b') ? s.substr(0, s.size() - 1) : s;
    if (number.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(number.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v) || v < 0.0) return false;
    double frames = v;
    if (unit == 's') frames = v * sampleRate;
    // At 120 bpm and 48000 Hz, "2b" gives 2 * 60 / 120 * 48000 = 48000 frames; "0.5s" at the same
    // rate gives 24000.
    if (unit == 'b') frames = v * 60.0 / tempo * sampleRate;
    // Written as a negated <= so that NaN or infinity, as a zero tempo can give, fails too, as
    // does any frame past 2^53.
    if (!(frames <= MaxEventFrame)) return false;
    frame = static_cast<std::int64_t>(std::llround(frames));
    return true;
}

// Empty fields between separators are kept, so "cc::5" yields an empty field that parseInt
// rejects; a trailing separator adds no field.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

}  // namespace

// Appends to out rather than replacing it, and stops at the first bad item with a message naming
// it; items appended before the failure stay in out, unsorted.
bool parsePattern(const std::string& text, double sampleRate, double tempo, std::vector<MidiMessage>& out,
                  std::string& error) {
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        std::size_t at = item.find('@');
        if (at == std::string::npos) {
            error = "missing @time in '" + item + "'";
            return false;
        }
        MidiMessage m;
        if (!parseTime(item.substr(at + 1), sampleRate, tempo, m.frame)) {
            error = "bad time in '" + item + "'";
            return false;
        }
        std::vector<std::string> f = split(item.substr(0, at), ':');
        long a = 0, b = 0, ch = 1;
        bool ok = !f.empty();
        const std::string kind = ok ? f[0] : "";
        // True when field i is absent, which leaves ch at 1, or when it holds a channel from 1 to
        // 16; each kind's size check bounds which indices can exist.
        auto channelAt = [&](std::size_t i) { return f.size() <= i || parseInt(f[i], 1, 16, ch); };
        if (kind == "note" && f.size() >= 2 && f.size() <= 4) {
            b = 100;
            ok = parseInt(f[1], 0, 127, a) && (f.size() < 3 || parseInt(f[2], 0, 127, b)) && channelAt(3);
            // Channel 1 to 16 becomes the low nibble 0 to 15: a note on channel 10 gives 0x90 | 9
            // = 0x99.
            m.bytes[0] = static_cast<std::uint8_t>(0x90 | (ch - 1));
        } else if (kind == "off" && f.size() >= 2 && f.size() <= 3) {
            ok = parseInt(f[1], 0, 127, a) && channelAt(2);
            m.bytes[0] = static_cast<std::uint8_t>(0x80 | (ch - 1));
        } else if (kind == "pc" && f.size() >= 2 && f.size() <= 3) {
            ok = parseInt(f[1], 0, 127, a) && channelAt(2);
            m.bytes[0] = static_cast<std::uint8_t>(0xC0 | (ch - 1));
            m.length = 2;
        } else if (kind == "cc" && f.size() >= 3 && f.size() <= 4) {
            ok = parseInt(f[1], 0, 127, a) && parseInt(f[2], 0, 127, b) && channelAt(3);
            m.bytes[0] = static_cast<std::uint8_t>(0xB0 | (ch - 1));
        } else {
            ok = false;
        }
        if (!ok) {
            error = "malformed item '" + item + "'";
            return false;
        }
        m.bytes[1] = static_cast<std::uint8_t>(a);
        m.bytes[2] = static_cast<std::uint8_t>(m.length == 2 ? 0 : b);
        out.push_back(m);
    }
    // Stable, so items at the same frame keep their text order, e.g. a note-off written before a
    // note-on at one time is sent first; messages out held before the call are sorted in too.
    std::stable_sort(out.begin(), out.end(),
                     [](const MidiMessage& x, const MidiMessage& y) { return x.frame < y.frame; });
    return true;
}

namespace {

// Bounded cursor over data from pos up to end; a read past end sets failed and yields zero instead
// of throwing, so callers check failed after a run of reads.
struct Reader {
    const std::vector<std::uint8_t>& data;
    std::size_t pos;
    std::size_t end;
    bool failed = false;
    std::uint8_t byte() {
        if (pos >= end) {
            failed = true;
            return 0;
        }
        return data[pos++];
    }
    std::uint32_t be(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | byte();
        return v;
    }
    // Variable-length quantity of seven bits per byte, with the high bit set on all but the last
    // byte. Bytes 0x81 0x48 give (1 << 7) | 0x48 = 200. More than four bytes sets failed.
    std::uint32_t varLen() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        failed = true;
        return v;
    }
};

// Event gathered before tempo conversion: tick is absolute within its own track, and order is one
// sequence number running across all tracks.
struct TimedEvent {
    std::uint64_t tick;
    int order;  // keeps file order among equal ticks
    MidiMessage message;
    std::uint32_t tempo;  // microseconds per quarter for tempo events, else 0
};

}  // namespace

bool readMidiFile(const std::string& path, double sampleRate, std::vector<MidiMessage>& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Reader header{data, 0, data.size()};
    if (header.be(4) != 0x4D546864u || header.be(4) < 6) {
        error = "not a standard MIDI file";
        return false;
    }
    std::uint32_t format = header.be(2);
    std::uint32_t tracks = header.be(2);
    std::uint32_t division = header.be(2);
    // A set top bit in division selects SMPTE timing, which is refused along with format 2 and a
    // zero division, which would be divided by below.
    if (header.failed || format > 1 || (division & 0x8000u) || division == 0) {
        error = "unsupported MIDI file (type 0 or 1 with ticks per quarter only)";
        return false;
    }
    // Chunk reading starts at byte 14: 8 bytes of id and length, plus the 6 bytes of format, track
    // count and division.
    std::size_t pos = 14;
    std::vector<TimedEvent> events;
    int order = 0;
    for (std::uint32_t t = 0; t < tracks; ++t) {
        Reader chunk{data, pos, data.size()};
        std::uint32_t id = chunk.be(4);
        std::uint32_t length = chunk.be(4);
        // Compared against the remaining size by subtraction, so a huge length cannot overflow pos
        // + length.
        if (chunk.failed || length > data.size() - chunk.pos) {
            error = "truncated MIDI track";
            return false;
        }
        std::size_t trackEnd = chunk.pos + length;
        pos = trackEnd;
        if (id != 0x4D54726Bu) continue;  // skip unknown chunks
        Reader r{data, chunk.pos, trackEnd};
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        // A track ends at its chunk length, at an end-of-track meta event, or at the first read
        // error.
        while (r.pos < trackEnd && !r.failed) {
            tick += r.varLen();
            std::uint8_t status = r.byte();
            if (status == 0xFF) {
                std::uint8_t type = r.byte();
                std::uint32_t len = r.varLen();
                if (len > trackEnd - r.pos) {
                    r.failed = true;
                    break;
                }
                // A tempo meta event becomes a TimedEvent with an empty message and its
                // microseconds-per-quarter value; other meta events are skipped by their length.
                if (type == 0x51 && len == 3) {
                    std::uint32_t tempo = r.be(3);
                    events.push_back(TimedEvent{tick, order++, MidiMessage{}, tempo});
                } else {
                    r.pos += len;
                }
                if (type == 0x2F) break;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                std::uint32_t len = r.varLen();
                if (len > trackEnd - r.pos) {
                    r.failed = true;
                    break;
                }
                r.pos += len;
                continue;
            }
            std::uint8_t first;
            // A status byte starts a message and becomes the running status; a data byte here
            // reuses the last status and is itself the first data byte. A data byte before any
            // status is an error.
            if (status & 0x80) {
                running = status;
                first = r.byte();
            } else {
                if (!running) {
                    r.failed = true;
                    break;
                }
                first = status;
                status = running;
            }
            MidiMessage m;
            m.bytes[0] = status;
            m.bytes[1] = first;
            std::uint8_t kind = status & 0xF0;
            // Program change and channel pressure carry one data byte; every other channel status
            // reads a second one.
            if (kind == 0xC0 || kind == 0xD0) {
                m.length = 2;
            } else {
                m.bytes[2] = r.byte();
            }
            events.push_back(TimedEvent{tick, order++, m, 0});
        }
        if (r.failed) {
            error = "malformed MIDI track";
            return false;
        }
    }
    // Merges the tracks by tick, then by order, so events at one tick keep the sequence in which
    // they were read, track by track.
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // Walk the merged list with the tempo map.
    double seconds = 0.0;
    std::uint64_t lastTick = 0;
    double secondsPerTick = 0.5 / division;  // 120 bpm until a tempo event
    for (const TimedEvent& e : events) {
        // Time accumulates span by span, so each tempo applies only to the ticks after its own
        // event. With tempo 500000 and division 480, 480 ticks add 0.5 s.
        seconds += static_cast<double>(e.tick - lastTick) * secondsPerTick;
        lastTick = e.tick;
        if (e.tempo) {
            secondsPerTick = e.tempo / 1e6 / division;
            continue;
        }
        MidiMessage m = e.message;
        // Also refuses NaN; on this failure, messages already appended stay in out.
        if (!(seconds * sampleRate <= MaxEventFrame)) {
            error = "MIDI file too long";
            return false;
        }
        m.frame = static_cast<std::int64_t>(std::llround(seconds * sampleRate));
        out.push_back(m);
    }
    return true;
}

bool writeMidiFile(const std::string& path, const std::vector<MidiMessage>& events, double sampleRate, double tempo,
                   std::string& error) {
    const std::uint32_t division = 480;
    std::vector<std::uint8_t> track;
    // Collects 7-bit groups low group first, then pushes them reversed so the most significant
    // group leads; 200 becomes 0x81 0x48.
    auto varLen = [&](std::uint32_t v) {
        std::uint8_t bytes[4];
        int n = 0;
        bytes[n++] = v & 0x7F;
        while (v >>= 7) bytes[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
        while (n) track.push_back(bytes[--n]);
    };
    // Microseconds per quarter: 120 bpm gives 500000, stored as three big-endian bytes in the
    // tempo meta event.
    std::uint32_t usPerQuarter = static_cast<std::uint32_t>(std::lround(60e6 / tempo));
    varLen(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(usPerQuarter >> 16),
                               static_cast<std::uint8_t>(usPerQuarter >> 8), static_cast<std::uint8_t>(usPerQuarter)});
    std::vector<MidiMessage> sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.frame < b.frame; });
    std::uint64_t lastTick = 0;
    for (const MidiMessage& m : sorted) {
        // At 48000 Hz and 120 bpm, frame 24000 is 0.5 s, one beat, so it lands at 480 ticks.
        double ticks = static_cast<double>(m.frame) / sampleRate * (tempo / 60.0) * division;
        std::uint64_t tick = static_cast<std::uint64_t>(std::llround(ticks));
        if (tick < lastTick) tick = lastTick;
        varLen(static_cast<std::uint32_t>(tick - lastTick));
        lastTick = tick;
        // Only length bytes are written, so a program change has no third byte; running status is
        // not used.
        for (int b = 0; b < m.length; ++b) track.push_back(m.bytes[b]);
    }
    varLen(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> file = {'M',
                                      'T',
                                      'h',
                                      'd',
                                      0,
                                      0,
                                      0,
                                      6,
                                      0,
                                      0,
                                      0,
                                      1,
                                      static_cast<std::uint8_t>(division >> 8),
                                      static_cast<std::uint8_t>(division)};
    std::uint32_t n = static_cast<std::uint32_t>(track.size());
    // The track chunk length is the big-endian size of the finished track, so the track must be
    // complete before this point.
    file.insert(file.end(), {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                             static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    file.insert(file.end(), track.begin(), track.end());
    std::ofstream outFile(path, std::ios::binary);
    if (!outFile.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace kthost
