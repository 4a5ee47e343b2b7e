#include "engine/kit_bus.h"

#include <cmath>

namespace {

constexpr uint32_t ReverbMask = ReverbLineSize - 1;
constexpr uint32_t EchoMask = EchoRingSize - 1;

void glide(SmoothedValue* value, float coef) {
    value->current += coef * (value->target - value->current);
}

// A pair whose glide leaves it exactly as it is: current equals a finite
// target and is not -0 (which the glide's +0 would turn into +0).
bool settled(const SmoothedValue& value) {
    return value.current == value.target && absf(value.current) < 3.0e38f &&
           !(value.current == 0.0f && std::signbit(value.current));
}

enum class ReverbVariant { Plain, Diffused, Faction10, Faction12 };

ReverbVariant reverbVariantOf(int32_t faction) {
    if (faction == 10) {
        return ReverbVariant::Faction10;
    }
    if (faction == 12) {
        return ReverbVariant::Faction12;
    }
    return faction == 3 ? ReverbVariant::Diffused : ReverbVariant::Plain;
}

// The bus state of one slice, held in locals so that it stays in registers
// across frames (the output and delay-line stores could otherwise alias the
// kit's fields); written back once at the end. Every value is computed by
// the same operations in the same order as a frame at a time on the kit.
struct BusLocals {
    SmoothedValue reverbReturn, reverbFeedback, driveGain, outputLevel;
    float damp[ReverbLineCount];
    float diffusion[2];
    float highpass[2];
    float dc[4];  // previous output left/right, previous input left/right
    uint32_t writeIndex;
    int32_t fill;
    float echoAccum[2];
    float echoToneState[2];
    float echoOut[2];
    float echoDelay[2];
    int32_t echoDecimationCount;
    int32_t echoFill;
    int32_t echoWriteIndex;
};

void loadLocals(const KitState* kit, BusLocals* b) {
    b->reverbReturn = kit->reverbReturn;
    b->reverbFeedback = kit->reverbFeedback;
    b->driveGain = kit->driveGain;
    b->outputLevel = kit->outputLevel;
    for (int i = 0; i < ReverbLineCount; ++i) {
        b->damp[i] = kit->reverbDampState[i];
    }
    for (int side = 0; side < 2; ++side) {
        b->diffusion[side] = kit->diffusionState[side];
        b->highpass[side] = kit->wetHighpassState[side];
        b->echoAccum[side] = kit->echoAccum[side];
        b->echoToneState[side] = kit->echoToneState[side];
        b->echoOut[side] = kit->echoOut[side];
        b->echoDelay[side] = kit->echoDelay[side];
    }
    for (int i = 0; i < 4; ++i) {
        b->dc[i] = kit->dcState[i];
    }
    b->writeIndex = static_cast<uint32_t>(kit->reverbWriteIndex);
    b->fill = kit->reverbFill;
    b->echoDecimationCount = kit->echoDecimationCount;
    b->echoFill = kit->echoFill;
    b->echoWriteIndex = kit->echoWriteIndex;
}

void storeLocals(KitState* kit, const BusLocals& b) {
    kit->reverbReturn = b.reverbReturn;
    kit->reverbFeedback = b.reverbFeedback;
    kit->driveGain = b.driveGain;
    kit->outputLevel = b.outputLevel;
    for (int i = 0; i < ReverbLineCount; ++i) {
        kit->reverbDampState[i] = b.damp[i];
    }
    for (int side = 0; side < 2; ++side) {
        kit->diffusionState[side] = b.diffusion[side];
        kit->wetHighpassState[side] = b.highpass[side];
        kit->echoAccum[side] = b.echoAccum[side];
        kit->echoToneState[side] = b.echoToneState[side];
        kit->echoOut[side] = b.echoOut[side];
        kit->echoDelay[side] = b.echoDelay[side];
    }
    for (int i = 0; i < 4; ++i) {
        kit->dcState[i] = b.dc[i];
    }
    kit->reverbWriteIndex = static_cast<int32_t>(b.writeIndex);
    kit->reverbFill = b.fill;
    kit->echoDecimationCount = b.echoDecimationCount;
    kit->echoFill = b.echoFill;
    kit->echoWriteIndex = b.echoWriteIndex;
}

struct WetPair {
    float left;
    float right;
};

template <ReverbVariant variant>
[[gnu::always_inline]] inline WetPair reverbOutput(float* diffusion, const float* d) {
    WetPair wet;
    if (variant == ReverbVariant::Faction10) {
        wet.left = 0.86f * d[0] + 0.34f * d[3];
        wet.right = 0.40f * d[1] + 0.74f * d[2];
        return wet;
    }
    if (variant == ReverbVariant::Faction12) {
        wet.left = 0.66f * d[0] - 0.43f * d[2] + 0.36f * d[3];
        wet.right = -0.28f * d[0] + 0.74f * d[1] + 0.52f * d[2];
        return wet;
    }
    wet.left = 0.58f * d[0] + 0.37f * d[1] + 0.26f * d[2] - 0.17f * d[3];
    wet.right = -0.16f * d[0] + 0.54f * d[1] + 0.30f * d[2] - 0.46f * d[3];
    if (variant == ReverbVariant::Diffused) {
        // One first-order all-pass per side diffuses the default pair.
        float& memoryL = diffusion[0];
        float& memoryR = diffusion[1];
        float left = wet.left;
        float right = wet.right;
        float passL = memoryL - 0.58f * left;
        memoryL = left + 0.58f * passL;
        wet.left = 0.78f * passL + 0.22f * d[3];
        float passR = memoryR + 0.44f * right;
        memoryR = right - 0.44f * passR;
        wet.right = 0.84f * passR + 0.16f * d[2];
    }
    return wet;
}

// One tap of an echo ring at a fractional delay in decimated samples.
[[gnu::always_inline]] inline float echoTap(const BusLocals& b, const float* ring, float delay) {
    int32_t whole = static_cast<int32_t>(delay);
    if (b.echoFill < whole) {
        return 0.0f;
    }
    uint32_t write = static_cast<uint32_t>(b.echoWriteIndex);
    float a = ring[(write - static_cast<uint32_t>(whole)) & EchoMask];
    float c = b.echoFill > whole ? ring[(write - static_cast<uint32_t>(whole) - 1u) & EchoMask] : 0.0f;
    return a + (delay - static_cast<float>(whole)) * (c - a);
}

// One decimated step of the echo: glide, taps, tone, write, advance.
[[gnu::always_inline]] inline void echoTick(KitState* kit, BusLocals* b) {
    for (int side = 0; side < 2; ++side) {
        b->echoDelay[side] += 0.005f * (kit->echoDelayTarget[side] - b->echoDelay[side]);
    }
    float tapL = echoTap(*b, kit->echoRing[0], b->echoDelay[0]);
    float tapR = echoTap(*b, kit->echoRing[1], b->echoDelay[1]);
    b->echoToneState[0] += kit->echoTone * (tapL - b->echoToneState[0]);
    b->echoToneState[1] += kit->echoTone * (tapR - b->echoToneState[1]);
    const float toneL = b->echoToneState[0];
    const float toneR = b->echoToneState[1];
    const int32_t write = b->echoWriteIndex;
    kit->echoRing[0][write] =
        b->echoAccum[0] * kit->echoDecimationInv + kit->echoFeedback * (0.27f * toneL + 0.73f * toneR);
    kit->echoRing[1][write] =
        b->echoAccum[1] * kit->echoDecimationInv + kit->echoFeedback * (0.74f * toneL + 0.26f * toneR);
    b->echoAccum[0] = 0.0f;
    b->echoAccum[1] = 0.0f;
    b->echoWriteIndex = static_cast<int32_t>((static_cast<uint32_t>(write) + 1u) & EchoMask);
    if (b->echoFill < EchoRingSize) {
        b->echoFill += 1;
    }
}

// The kit's constants over a slice.
struct BusConstants {
    float smoothing;
    float damping;
    uint32_t length[ReverbLineCount];
    float highpassCoef;
    float dcPole;
    float trim;
    int32_t echoDecimation;
    float echoFollow;
    float echoLevel;
    bool echo;     // the echo runs (its amount is above 0)
    bool gliding;  // a bus pair has not settled on its target
};

// High-pass, return level, drive, output level, DC blocker, soft clip and
// trim of one side; side 0 is left, 1 right. The drive's amount and make-up
// come from the current drive gain.
// Inlined into the frame loop: a call per side would spill the bus state.
[[gnu::always_inline]] inline float outputStage(const BusConstants& c, BusLocals* b, int side, float dry, float wet,
                                                float amount, float makeUp) {
    float& highpass = b->highpass[side];
    highpass += c.highpassCoef * (wet - highpass);
    float x = dry + b->reverbReturn.current * (wet - highpass);
    const float gain = b->driveGain.current;
    float y = (x + amount * (makeUp * saturate(gain * x) - x)) * b->outputLevel.current;
    float& previousOut = b->dc[side];
    float& previousIn = b->dc[2 + side];
    float d = y - previousIn + c.dcPole * previousOut;
    previousIn = y;
    previousOut = flushTiny(d, StateFloor21);
    // Inside the knee the clip passes d as it is (the same test, without the
    // magnitude).
    const float clipped = d <= 0.79f && d >= -0.79f ? d : busSoftClip(d);
    return clipped * c.trim;
}

float driveAmount(float gain) {
    return clampf(0.4f * (gain - 1.0f) + 0.035f, 0.0f, 1.0f);
}

float driveMakeUp(float gain) {
    return 1.0f / (0.17f * (gain - 1.0f) + 1.0f);
}

// The frames of a slice for one reverb variant. The settled form (every
// pair settled, every reverb line filled past its length) knows from the
// template whether the echo runs; the general form tests everything as it
// goes.
enum class BusForm { Settled, SettledWithEcho, General };

template <ReverbVariant variant, BusForm form>
void busFrames(KitState* kit, const BusConstants& constants, BusLocals* state, float* outL, float* outR,
               const float* sendL, const float* sendR, int32_t frames) {
    // Copies no store of the loop can reach, so they live in registers.
    const BusConstants c = constants;
    BusLocals local = *state;
    BusLocals* b = &local;
    const bool general = form == BusForm::General;
    const bool echo = general ? c.echo : form == BusForm::SettledWithEcho;
    const bool gliding = general && c.gliding;
    float amount = driveAmount(b->driveGain.current);
    float makeUp = driveMakeUp(b->driveGain.current);
    for (int32_t k = 0; k < frames; ++k) {
        if (gliding) {
            glide(&b->reverbReturn, c.smoothing);
            glide(&b->reverbFeedback, c.smoothing);
            glide(&b->driveGain, c.smoothing);
            glide(&b->outputLevel, c.smoothing);
            amount = driveAmount(b->driveGain.current);
            makeUp = driveMakeUp(b->driveGain.current);
        }

        // The four damped line outputs of this frame.
        float d[ReverbLineCount];
#pragma GCC unroll 4
        for (int i = 0; i < ReverbLineCount; ++i) {
            const uint32_t length = c.length[i];
            float tap = 0.0f;
            if (!general || static_cast<uint32_t>(b->fill) >= length) {
                tap = kit->reverbLines[i][(b->writeIndex - length) & ReverbMask];
            }
            float& damp = b->damp[i];
            damp = flushTiny(damp + c.damping * (tap - damp), StateFloor21);
            d[i] = damp;
        }
        WetPair wet = reverbOutput<variant>(b->diffusion, d);

        const float sL = sendL[k];
        const float sR = sendR[k];
        if (echo) {
            // The echo sums the sends over echoDecimation frames and ticks
            // once per echoDecimation frames (at most 5 kHz); the output
            // follower smooths it back to the full rate.
            b->echoAccum[0] += sL;
            b->echoAccum[1] += sR;
            b->echoDecimationCount += 1;
            if (b->echoDecimationCount >= c.echoDecimation) {
                b->echoDecimationCount = 0;
                echoTick(kit, b);
            }
            b->echoOut[0] += c.echoFollow * (b->echoToneState[0] - b->echoOut[0]);
            b->echoOut[1] += c.echoFollow * (b->echoToneState[1] - b->echoOut[1]);
            wet.left += b->echoOut[0] * c.echoLevel;
            wet.right += b->echoOut[1] * c.echoLevel;
        }

        const float half = 0.5f * (d[0] + d[1] + d[2] + d[3]);
        const float feedback = b->reverbFeedback.current;
        const uint32_t write = b->writeIndex;
        kit->reverbLines[0][write] = 0.84f * sL + feedback * (half - d[0]);
        kit->reverbLines[1][write] = 0.86f * sR + feedback * (half - d[1]);
        kit->reverbLines[2][write] = 0.57f * sL + 0.19f * sR + feedback * (half - d[2]);
        kit->reverbLines[3][write] = -0.19f * sL - 0.61f * sR + feedback * (half - d[3]);
        if (general && b->fill < ReverbLineSize) {
            b->fill += 1;
        }

        outL[k] = outputStage(c, b, 0, outL[k], wet.left, amount, makeUp);
        outR[k] = outputStage(c, b, 1, outR[k], wet.right, amount, makeUp);
        b->writeIndex = (write + 1u) & ReverbMask;
    }
    if (!general) {
        // Only the general form reads the fill as it goes.
        b->fill = b->fill + frames < ReverbLineSize ? b->fill + frames : ReverbLineSize;
    }
    *state = local;
}

template <ReverbVariant variant>
void busFramesOf(KitState* kit, const BusConstants& c, BusLocals* b, float* outL, float* outR, const float* sendL,
                 const float* sendR, int32_t frames, bool filled) {
    if (c.gliding || !filled) {
        busFrames<variant, BusForm::General>(kit, c, b, outL, outR, sendL, sendR, frames);
    } else if (c.echo) {
        busFrames<variant, BusForm::SettledWithEcho>(kit, c, b, outL, outR, sendL, sendR, frames);
    } else {
        busFrames<variant, BusForm::Settled>(kit, c, b, outL, outR, sendL, sendR, frames);
    }
}

}  // namespace

void runKitBus(KitState* kit, float* outL, float* outR, const float* sendL, const float* sendR, int32_t frames) {
    if (!kitIsInitialised(kit) || outL == nullptr || outR == nullptr || sendL == nullptr || sendR == nullptr) {
        return;
    }
    BusConstants c;
    c.smoothing = kit->smoothingCoef;
    c.damping = kit->reverbDamping;
    for (int i = 0; i < ReverbLineCount; ++i) {
        c.length[i] = kit->reverbLength[i];
    }
    c.highpassCoef = kit->wetHighpassCoef;
    c.dcPole = kit->dcPole;
    c.trim = kit->outputTrim;
    c.echoDecimation = kit->echoDecimation;
    c.echoFollow = minf(2.7f * kit->echoDecimationInv, 1.0f);
    c.echoLevel = kit->echoLevel;

    BusLocals b;
    loadLocals(kit, &b);
    // Settled pairs stay exactly where they are, so their glide is skipped.
    c.gliding =
        !(settled(b.reverbReturn) && settled(b.reverbFeedback) && settled(b.driveGain) && settled(b.outputLevel));
    c.echo = kit->echoOn > 0.0f;
    // The fill only grows: once past every line's length, every tap reads.
    bool filled = true;
    for (int i = 0; i < ReverbLineCount; ++i) {
        filled = filled && static_cast<uint32_t>(b.fill) >= c.length[i];
    }
    switch (reverbVariantOf(kit->faction)) {
        case ReverbVariant::Plain:
            busFramesOf<ReverbVariant::Plain>(kit, c, &b, outL, outR, sendL, sendR, frames, filled);
            break;
        case ReverbVariant::Diffused:
            busFramesOf<ReverbVariant::Diffused>(kit, c, &b, outL, outR, sendL, sendR, frames, filled);
            break;
        case ReverbVariant::Faction10:
            busFramesOf<ReverbVariant::Faction10>(kit, c, &b, outL, outR, sendL, sendR, frames, filled);
            break;
        case ReverbVariant::Faction12:
            busFramesOf<ReverbVariant::Faction12>(kit, c, &b, outL, outR, sendL, sendR, frames, filled);
            break;
    }
    storeLocals(kit, b);
}
