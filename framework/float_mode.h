// Flush-to-zero for the length of a scope: denormal results become zero, so
// decaying filters and envelopes never fall into slow denormal arithmetic.
// ARM: the FZ bit (bit 24) of FPCR (aarch64) or FPSCR (armhf). x86_64, for
// native tests: MXCSR FTZ (bit 15) and DAZ (bit 6), which together behave as
// ARM's FZ does. The previous mode is restored on every exit from the scope.
#pragma once

#include <cstdint>

namespace vqd {

class ScopedFlushToZero {
  public:
    ScopedFlushToZero() : saved_(read()) { write(saved_ | kFlushBits); }
    ~ScopedFlushToZero() { write(saved_); }
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

#if defined(__aarch64__)
    using Word = std::uint64_t;
    static constexpr Word kFlushBits = Word(1) << 24;
    static Word read() {
        Word value;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
        return value;
    }
    static void write(Word value) {
        __asm__ __volatile__("msr fpcr, %0" : : "r"(value));
    }
#elif defined(__arm__)
    using Word = std::uint32_t;
    static constexpr Word kFlushBits = Word(1) << 24;
    static Word read() {
        Word value;
        __asm__ __volatile__("vmrs %0, fpscr" : "=r"(value));
        return value;
    }
    static void write(Word value) {
        __asm__ __volatile__("vmsr fpscr, %0" : : "r"(value));
    }
#elif defined(__x86_64__)
    using Word = std::uint32_t;
    static constexpr Word kFlushBits = (Word(1) << 15) | (Word(1) << 6);
    static Word read() {
        Word value;
        __asm__ __volatile__("stmxcsr %0" : "=m"(value));
        return value;
    }
    static void write(Word value) {
        __asm__ __volatile__("ldmxcsr %0" : : "m"(value));
    }
#else
#error "flush-to-zero control is defined for aarch64, armhf and x86_64"
#endif

  private:
    Word saved_;
};

}  // namespace vqd
