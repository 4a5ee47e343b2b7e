// Engine benchmark: how many times faster than real time the engine renders
// a busy groove on a few kits, at a host's usual block size. Run it on the
// target (or under qemu for a rough figure); it prints one line per kit.
//
//   engine_bench [seconds-per-kit] [rate]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/engine.h"

namespace {

const uint32_t kDesigns[] = {0, 38, 75, 100, 156};  // program kits of five factions
const uint32_t kBlock = 256;

// Sixteen steps: kick, snare, hats, toms and percussion on their own pads.
void playStep(DrumEngine* engine, int step) {
    if (step % 4 == 0) engineNoteOn(engine, 0, 1.0f);
    if (step % 8 == 4) engineNoteOn(engine, 1, 0.9f);
    engineNoteOn(engine, step % 8 == 6 ? 3 : 2, step % 2 ? 0.55f : 0.8f);
    if (step == 10) engineNoteOn(engine, 4, 0.7f);
    if (step >= 12) engineNoteOn(engine, 13 - (step - 12) % 2 * 8, 0.8f);
    if (step % 3 == 0) engineNoteOn(engine, 7 + step % 9, 0.6f);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    float rate = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 48000.0f;
    auto* engine = static_cast<DrumEngine*>(std::calloc(1, engineSize()));
    if (!engine) return 1;
    std::vector<float> left(kBlock), right(kBlock);
    const uint32_t stepFrames = static_cast<uint32_t>(rate * 60.0f / 128.0f / 4.0f);  // 16ths at 128 bpm
    double worst = 1e30;
    for (uint32_t design : kDesigns) {
        engineInit(engine, design, rate);
        engineSetTempo(engine, 128.0f);
        const uint64_t total = static_cast<uint64_t>(seconds * rate);
        uint64_t nextStep = 0;
        int step = 0;
        float peak = 0.0f;  // shows the kit really played
        auto start = std::chrono::steady_clock::now();
        for (uint64_t done = 0; done < total; done += kBlock) {
            while (nextStep < done + kBlock) {
                playStep(engine, step++ % 16);
                nextStep += stepFrames;
            }
            engineRender(engine, left.data(), right.data(), kBlock);
            for (float v : left) peak = v > peak ? v : (-v > peak ? -v : peak);
        }
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double factor = elapsed > 0 ? seconds / elapsed : 0;
        if (factor < worst) worst = factor;
        std::printf("design %3u: %.1f s of audio in %.3f s: %.1fx real time (peak %.2f)\n", design, seconds, elapsed,
                    factor, peak);
    }
    std::printf("slowest kit: %.1fx real time at %.0f Hz, blocks of %u\n", worst, rate, kBlock);
    std::free(engine);
    return 0;
}
