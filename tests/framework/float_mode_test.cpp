// Flush-to-zero: denormals vanish inside the guard, and the caller's mode
// comes back however the scope is left.
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/float_mode.h"

namespace {

using vqd::ScopedFlushToZero;

float tinyProduct() {
    volatile float a = 1e-30f;
    volatile float b = 1e-10f;
    return a * b;  // 1e-40 is below the smallest normal float
}

float denormalTimesOne() {
    volatile float d = 1e-40f;
    volatile float one = 1.0f;
    return d * one;
}

TEST(FlushToZero, DenormalResultsAndInputsBecomeZeroInsideTheScope) {
    EXPECT_NE(tinyProduct(), 0.0f);
    EXPECT_NE(denormalTimesOne(), 0.0f);
    {
        ScopedFlushToZero ftz;
        EXPECT_EQ(tinyProduct(), 0.0f);
        EXPECT_EQ(denormalTimesOne(), 0.0f);
        EXPECT_EQ(1e-30f * 1e-3f > 0.0f, true);  // normal results are untouched
    }
    EXPECT_NE(tinyProduct(), 0.0f);
}

TEST(FlushToZero, RestoresTheCallersModeOnEveryExit) {
    const auto before = ScopedFlushToZero::read();
    {
        ScopedFlushToZero ftz;
        EXPECT_EQ(ScopedFlushToZero::read() & ScopedFlushToZero::kFlushBits, ScopedFlushToZero::kFlushBits);
        {
            ScopedFlushToZero nested;  // already on: leaving it keeps the outer scope's mode
        }
        EXPECT_EQ(ScopedFlushToZero::read() & ScopedFlushToZero::kFlushBits, ScopedFlushToZero::kFlushBits);
    }
    EXPECT_EQ(ScopedFlushToZero::read(), before);

    try {
        ScopedFlushToZero ftz;
        throw std::runtime_error("leave by exception");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(ScopedFlushToZero::read(), before);

    // A caller that already runs with flush-to-zero keeps it afterwards.
    ScopedFlushToZero::write(before | ScopedFlushToZero::kFlushBits);
    { ScopedFlushToZero ftz; }
    EXPECT_EQ(ScopedFlushToZero::read(), before | ScopedFlushToZero::kFlushBits);
    ScopedFlushToZero::write(before);
}

}  // namespace
