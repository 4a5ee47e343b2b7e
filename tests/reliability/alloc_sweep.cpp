// Running out of memory anywhere in creating the plug-in, saving its state
// or loading one. The program's own allocator (it replaces malloc and its
// kin for the whole process, the plug-in included) fails exactly the n-th
// allocation of one step, for every n the step makes. What must hold for
// every n: no exception reaches the host (it would end this program); a
// creation either gives no plug-in or a working one; a chunk is either
// refused (0) or complete; a refused load leaves a plug-in that takes the
// next chunk whole and plays; and whatever was allocated is freed again.
//
//   alloc_sweep <plug-in file>
#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/vst2.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

// Allocations counted while armed, the one to fail, and the blocks alive.
long gCalls = 0;
long gFailAt = 0;  // the allocation to fail, counted from 1; none while 0
bool gCounting = false;
long gLive = 0;

// True when this allocation is to fail.
bool failNow() {
    if (!gCounting) return false;
    ++gCalls;
    if (gCalls != gFailAt) return false;
    errno = ENOMEM;
    return true;
}

void* counted(void* block) {
    if (block != nullptr) ++gLive;
    return block;
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    return failNow() ? nullptr : counted(__libc_malloc(size));
}
void* calloc(std::size_t count, std::size_t size) {
    return failNow() ? nullptr : counted(__libc_calloc(count, size));
}
void* realloc(void* block, std::size_t size) {
    if (block == nullptr) return malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    if (failNow()) return nullptr;
    return __libc_realloc(block, size);
}
void free(void* block) {
    if (block == nullptr) return;
    --gLive;
    __libc_free(block);
}
void* memalign(std::size_t alignment, std::size_t size) {
    return failNow() ? nullptr : counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* block = memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}
}

namespace {

using Entry = vst2::AEffect* (*)(vst2::HostCallback);
Entry gEntry = nullptr;
int gFailures = 0;

void check(bool condition, const char* what, long n) {
    if (condition) return;
    std::printf("FAILED: %s (allocation %ld)\n", what, n);
    ++gFailures;
}

vst2::intptr host(vst2::AEffect*, vst2::int32 opcode, vst2::int32, vst2::intptr, void*, float) {
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

vst2::intptr dispatch(vst2::AEffect* e, vst2::int32 opcode, vst2::intptr value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
    return e->dispatcher(e, opcode, 0, value, ptr, opt);
}

// Counts (and with failAt, fails) the allocations of one step.
template <typename Step>
long countedStep(long failAt, Step step) {
    gCalls = 0;
    gFailAt = failAt;
    gCounting = true;
    step();
    gCounting = false;
    gFailAt = 0;
    return gCalls;
}

vst2::AEffect* create() {
    vst2::AEffect* e = gEntry(host);
    if (e == nullptr) return nullptr;
    dispatch(e, vst2::effOpen);
    dispatch(e, vst2::effSetSampleRate, 0, nullptr, 48000.0f);
    dispatch(e, vst2::effSetBlockSize, 256);
    dispatch(e, vst2::effMainsChanged, 1);
    return e;
}

std::vector<std::uint8_t> chunkOf(vst2::AEffect* e) {
    void* data = nullptr;
    const vst2::intptr size = dispatch(e, vst2::effGetChunk, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    return std::vector<std::uint8_t>(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

vst2::intptr load(vst2::AEffect* e, const std::vector<std::uint8_t>& chunk) {
    return dispatch(e, vst2::effSetChunk, static_cast<vst2::intptr>(chunk.size()),
                    const_cast<std::uint8_t*>(chunk.data()));
}

// A note on the first pad: the plug-in plays it, finite and in range.
bool plays(vst2::AEffect* e) {
    vst2::VstMidiEvent note{};
    note.type = vst2::kVstMidiType;
    note.byteSize = sizeof note;
    note.midiData[0] = static_cast<char>(0x99);
    note.midiData[1] = 36;
    note.midiData[2] = 110;
    vst2::VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<vst2::VstEvent*>(&note);
    dispatch(e, vst2::effProcessEvents, 0, &list);
    static float left[1024], right[1024];
    float* outputs[2] = {left, right};
    double energy = 0.0;
    for (int b = 0; b < 4; ++b) {
        e->processReplacing(e, nullptr, outputs, 256);
        for (int i = 0; i < 256; ++i) {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]) || std::fabs(left[i]) > 1.0f) return false;
            energy += static_cast<double>(left[i]) * left[i];
        }
    }
    return energy > 0.0;
}

void close(vst2::AEffect* e) {
    dispatch(e, vst2::effClose);
}

// A state with something in every part: a program, macros, a level.
std::vector<std::uint8_t> referenceChunk() {
    vst2::AEffect* e = create();
    dispatch(e, vst2::effSetProgram, 7);
    for (vst2::int32 k = 3; k <= 9; ++k) e->setParameter(e, k, 0.1f * static_cast<float>(k));
    std::vector<std::uint8_t> chunk = chunkOf(e);
    close(e);
    return chunk;
}

void sweepCreation() {
    vst2::AEffect* made = nullptr;
    const long count = countedStep(0, [&] { made = gEntry(host); });
    check(made != nullptr, "a creation without failures gives a plug-in", 0);
    if (made != nullptr) close(made);
    int none = 0;
    int created = 0;
    for (long n = 1; n <= count; ++n) {
        const long live = gLive;
        vst2::AEffect* e = nullptr;
        countedStep(n, [&] { e = gEntry(host); });
        if (e == nullptr) {
            ++none;
        } else {
            ++created;
            dispatch(e, vst2::effSetSampleRate, 0, nullptr, 48000.0f);
            dispatch(e, vst2::effMainsChanged, 1);
            check(plays(e), "a plug-in created despite a failure plays", n);
            close(e);
        }
        if (gLive != live) std::printf("  %ld blocks more after allocation %ld\n", gLive - live, n);
        check(gLive == live, "a creation frees what it made", n);
    }
    std::printf("creation: %ld allocations, each failed once: %d gave no plug-in, %d a working one\n", count, none,
                created);
}

void sweepSave() {
    long count = 0;
    {
        vst2::AEffect* e = create();
        count = countedStep(0, [&] {
            void* data = nullptr;
            dispatch(e, vst2::effGetChunk, 0, &data);
        });
        close(e);
    }
    int refused = 0;
    for (long n = 1; n <= count; ++n) {
        const long live = gLive;
        {
            vst2::AEffect* e = create();
            void* data = nullptr;
            vst2::intptr size = 0;
            countedStep(n, [&] { size = dispatch(e, vst2::effGetChunk, 0, &data); });
            if (size == 0) ++refused;
            std::vector<std::uint8_t> got;
            if (size > 0 && data != nullptr)
                got.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
            const std::vector<std::uint8_t> whole = chunkOf(e);
            check(size == 0 || got == whole, "a chunk is refused or complete", n);
            check(!whole.empty(), "the next save succeeds", n);
            close(e);
        }
        check(gLive == live, "a save frees what it made", n);
    }
    std::printf("save: %ld allocations, each failed once: %d refused, %ld complete\n", count, refused, count - refused);
}

void sweepLoad(const std::vector<std::uint8_t>& reference) {
    long count = 0;
    {
        vst2::AEffect* e = create();
        count = countedStep(0, [&] { load(e, reference); });
        close(e);
    }
    int refused = 0;
    for (long n = 1; n <= count; ++n) {
        const long live = gLive;
        vst2::AEffect* e = create();
        vst2::intptr answer = -1;
        countedStep(n, [&] { answer = load(e, reference); });
        check(answer == 0 || answer == 1, "a load answers 0 or 1", n);
        if (answer == 0) ++refused;
        if (answer == 1) check(chunkOf(e) == reference, "a load that answers 1 is complete", n);
        check(load(e, reference) == 1 && chunkOf(e) == reference, "the next load is whole", n);
        check(plays(e), "and the plug-in plays", n);
        close(e);
        check(gLive == live, "a load frees what it made", n);
    }
    std::printf("load: %ld allocations, each failed once: %d refused, %ld complete\n", count, refused, count - refused);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: alloc_sweep <plug-in file>\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    gEntry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
    if (gEntry == nullptr) return 2;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Whatever the system sets up once, on first use, is set up before the
    // counts start: also what the first exception of the process sets up
    // (the unwinder's tables).
    close(create());
    vst2::AEffect* first = nullptr;
    countedStep(1, [&] { first = gEntry(host); });
    if (first != nullptr) close(first);
    const std::vector<std::uint8_t> reference = referenceChunk();
    sweepCreation();
    sweepSave();
    sweepLoad(reference);
    std::printf("allocation sweep: %s\n", gFailures == 0 ? "passed" : "FAILED");
    return gFailures == 0 ? 0 : 1;
}
