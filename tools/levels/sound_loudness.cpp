// Measures how loud every factory sound plays in the engine: for each
// program and pad a fresh engine with the instrument's default macros plays
// the pad once at velocity 100 and the RMS of both channels over the first
// half second is the sound's loudness. The catalogue generator turns these
// figures into the level figures the pad editor compensates with.
//
//   sound_loudness                 print "program pad design loudness" lines
//   sound_loudness --check FILE    compare with a committed measurement
//
// The engine's arithmetic is bit-exact across architectures, so the text is
// the same everywhere; a difference means the engine's sound has changed
// and the measurement (and the catalogue) must be redone.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "instrument/catalogue/catalogue.h"

namespace {

// The instrument's default macro cells, as it sends them to engine macros
// 0..7: drive, decay, metal, space, tune, snap, drift, level.
constexpr float DefaultMacros[8] = {0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.35f, 0.75f};

constexpr float Rate = 48000.0f;
constexpr uint32_t BlockFrames = 480;
constexpr uint32_t WindowBlocks = 50;  // 0.5 s: the body of a sound, not its room tail
constexpr float Velocity = 100.0f / 127.0f;

double loudness(DrumEngine* engine, uint32_t design, uint32_t pad) {
    std::memset(static_cast<void*>(engine), 0, engineSize());
    engineInit(engine, design, Rate);
    for (uint32_t k = 0; k < 8; ++k) engineSetMacro(engine, k, DefaultMacros[k]);
    engineNoteOn(engine, pad, Velocity);
    float left[BlockFrames];
    float right[BlockFrames];
    double sum = 0.0;
    for (uint32_t b = 0; b < WindowBlocks; ++b) {
        engineRender(engine, left, right, BlockFrames);
        for (uint32_t i = 0; i < BlockFrames; ++i) {
            sum += static_cast<double>(left[i]) * left[i];
            sum += static_cast<double>(right[i]) * right[i];
        }
    }
    return std::sqrt(sum / (2.0 * BlockFrames * WindowBlocks));
}

std::vector<std::string> measure() {
    DrumEngine* engine = static_cast<DrumEngine*>(std::calloc(1, engineSize()));
    if (engine == nullptr) return {};
    std::vector<std::string> lines;
    lines.reserve(ProgramCount * PadsPerKit);
    for (int p = 0; p < ProgramCount; ++p) {
        for (int pad = 0; pad < PadsPerKit; ++pad) {
            char text[96];
            std::snprintf(text, sizeof text, "%d %d %u %.9g", p, pad, ProgramKitDesign[p],
                          loudness(engine, ProgramKitDesign[p], static_cast<uint32_t>(pad)));
            lines.emplace_back(text);
        }
    }
    std::free(engine);
    return lines;
}

std::vector<std::string> readLines(const char* path, bool* ok) {
    std::vector<std::string> lines;
    FILE* f = std::fopen(path, "r");
    *ok = f != nullptr;
    if (f == nullptr) return lines;
    std::string line;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

int check(const char* path) {
    bool ok = false;
    const std::vector<std::string> committed = readLines(path, &ok);
    if (!ok) {
        std::printf("cannot read %s\n", path);
        return 1;
    }
    const std::vector<std::string> now = measure();
    size_t differing = 0;
    const size_t n = now.size() > committed.size() ? now.size() : committed.size();
    for (size_t i = 0; i < n; ++i) {
        const char* a = i < committed.size() ? committed[i].c_str() : "(none)";
        const char* b = i < now.size() ? now[i].c_str() : "(none)";
        if (std::strcmp(a, b) != 0) {
            if (differing < 10) std::printf("line %zu: committed \"%s\", measured \"%s\"\n", i + 1, a, b);
            ++differing;
        }
    }
    if (differing != 0) {
        std::printf("%zu of %zu lines differ: remeasure (see tools/content/catalogue_levels.py)\n", differing, n);
        return 1;
    }
    std::printf("%zu sounds as committed\n", n);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: sound_loudness [--check FILE]\n");
        return 2;
    }
    const std::vector<std::string> lines = measure();
    if (lines.empty()) return 1;
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return 0;
}
