/*
 * Writes and reads 32-bit IEEE float stereo WAV files, built by hand in little-endian byte order,
 * and summarises a stereo signal's peak, RMS and finiteness. The writer assembles the whole file
 * in one byte vector and writes it in one call: the RIFF header, an 18-byte fmt chunk, a fact
 * chunk holding the frame count, then interleaved left/right samples. The reader loads a file
 * whole and walks its chunk list. It accepts only format 3, two channels and 32 bits, and it only
 * reads a data chunk that comes after the fmt chunk. The writer and summarize both take the
 * shorter channel's length as the frame count.
 */
#include "tools/host/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kthost {
namespace {

// Appends v least significant byte first, as RIFF stores its integers; put16 does the same with
// two bytes.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Reads four bytes at p as a little-endian unsigned value; the caller must make sure four bytes
// are there.
std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

bool writeWavFloatStereo(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                         int sampleRate) {
    // Samples past the shorter channel's end are dropped. Each frame is two 4-byte floats, so 1000
    // frames give 8000 data bytes.
    std::size_t frames = std::min(left.size(), right.size());
    std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * 8);
    std::vector<std::uint8_t> b;
    b.reserve(58 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The header is 58 bytes (12 RIFF, 26 fmt, 12 fact, 8 data header), and the RIFF size leaves
    // out its own first 8 bytes, hence 50 plus the data.
    put32(b, 50 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 18);
    put16(b, 3);  // IEEE float
    put16(b, 2);
    put32(b, static_cast<std::uint32_t>(sampleRate));
    // Byte rate, then block align: two channels of four bytes make 8 bytes a frame, so 48000 Hz
    // gives 384000 bytes a second.
    put32(b, static_cast<std::uint32_t>(sampleRate) * 8);
    put16(b, 8);
    put16(b, 32);
    put16(b, 0);
    b.insert(b.end(), {'f', 'a', 'c', 't'});
    put32(b, 4);
    put32(b, static_cast<std::uint32_t>(frames));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (std::size_t i = 0; i < frames; ++i) {
        for (float v : {left[i], right[i]}) {
            std::uint32_t bits;
            // Copies the float's bit pattern instead of converting its value, and put32 then lays
            // those bits out little-endian.
            std::memcpy(&bits, &v, 4);
            put32(b, bits);
        }
    }
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size())));
}

bool readWavFloatStereo(const std::string& path, std::vector<float>& left, std::vector<float>& right, int& sampleRate) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
    bool haveFormat = false;
    for (std::size_t pos = 12; pos + 8 <= b.size();) {
        std::uint32_t size = get32(&b[pos + 4]);
        // A chunk that claims more bytes than remain rejects the whole file.
        if (size > b.size() - pos - 8) return false;
        const std::uint8_t* body = &b[pos + 8];
        // The fmt body needs 16 bytes to hold the format tag, channels, rate and bits fields; a
        // shorter fmt chunk is skipped like an unknown chunk.
        if (!std::memcmp(&b[pos], "fmt ", 4) && size >= 16) {
            unsigned format = body[0] | body[1] << 8, channels = body[2] | body[3] << 8,
                     bits = body[14] | body[15] << 8;
            if (format != 3 || channels != 2 || bits != 32) return false;
            sampleRate = static_cast<int>(get32(body + 4));
            haveFormat = true;
        } else if (!std::memcmp(&b[pos], "data", 4) && haveFormat) {
            // A data size that is not a multiple of 8 loses its trailing partial frame.
            std::size_t frames = size / 8;
            left.resize(frames);
            right.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                std::memcpy(&left[i], body + 8 * i, 4);
                std::memcpy(&right[i], body + 8 * i + 4, 4);
            }
            return true;
        }
        // Chunks are padded to an even length, so a 7-byte chunk moves pos on by 16.
        pos += 8 + size + (size & 1);
    }
    // Reached when no data chunk follows a valid fmt chunk; left and right are then untouched,
    // though sampleRate may already be set.
    return false;
}

SignalSummary summarize(const std::vector<float>& left, const std::vector<float>& right) {
    SignalSummary s;
    s.frames = std::min(left.size(), right.size());
    double sum = 0.0;
    // A non-finite sample clears finite and is left out of peak and sum, but the mean still
    // divides by all 2·frames samples; two frames of (1, -1) give rms 1 and peak 1.
    for (std::size_t i = 0; i < s.frames; ++i) {
        for (float v : {left[i], right[i]}) {
            if (!std::isfinite(v)) {
                s.finite = false;
                continue;
            }
            s.peak = std::max(s.peak, std::fabs(v));
            sum += static_cast<double>(v) * v;
        }
    }
    s.rms = s.frames ? std::sqrt(sum / (2.0 * s.frames)) : 0.0;
    return s;
}

}  // namespace kthost
