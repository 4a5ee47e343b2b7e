#include "engine/kit_bus.h"

namespace {

constexpr uint32_t ReverbMask = ReverbLineSize - 1;
constexpr uint32_t EchoMask = EchoRingSize - 1;

// Recursive states below this are flushed so they never turn denormal.
float flushTiny(float x) {
    return absf(x) < 1e-21f ? 0.0f : x;
}

void glide(SmoothedValue* value, float coef) {
    value->current += coef * (value->target - value->current);
}

struct WetPair {
    float left;
    float right;
};

// The four damped line outputs of this frame.
void reverbTaps(KitState* kit, float* d) {
    for (int i = 0; i < ReverbLineCount; ++i) {
        uint32_t length = kit->reverbLength[i];
        float tap = 0.0f;
        if (static_cast<uint32_t>(kit->reverbFill) >= length) {
            tap = kit->reverbLines[i][(static_cast<uint32_t>(kit->reverbWriteIndex) - length) & ReverbMask];
        }
        float& damp = kit->reverbDampState[i];
        damp = flushTiny(damp + kit->reverbDamping * (tap - damp));
        d[i] = damp;
    }
}

WetPair reverbOutput(KitState* kit, const float* d) {
    WetPair wet;
    if (kit->faction == 10) {
        wet.left = 0.86f * d[0] + 0.34f * d[3];
        wet.right = 0.40f * d[1] + 0.74f * d[2];
        return wet;
    }
    if (kit->faction == 12) {
        wet.left = 0.66f * d[0] - 0.43f * d[2] + 0.36f * d[3];
        wet.right = -0.28f * d[0] + 0.74f * d[1] + 0.52f * d[2];
        return wet;
    }
    wet.left = 0.58f * d[0] + 0.37f * d[1] + 0.26f * d[2] - 0.17f * d[3];
    wet.right = -0.16f * d[0] + 0.54f * d[1] + 0.30f * d[2] - 0.46f * d[3];
    if (kit->faction == 3) {
        // One first-order all-pass per side diffuses the default pair.
        float& memoryL = kit->diffusionState[0];
        float& memoryR = kit->diffusionState[1];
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
float echoTap(const KitState* kit, const float* ring, float delay) {
    int32_t whole = static_cast<int32_t>(delay);
    if (kit->echoFill < whole) {
        return 0.0f;
    }
    uint32_t write = static_cast<uint32_t>(kit->echoWriteIndex);
    float a = ring[(write - static_cast<uint32_t>(whole)) & EchoMask];
    float b = kit->echoFill > whole ? ring[(write - static_cast<uint32_t>(whole) - 1u) & EchoMask] : 0.0f;
    return a + (delay - static_cast<float>(whole)) * (b - a);
}

// One decimated step of the echo: glide, taps, tone, write, advance.
void echoTick(KitState* kit) {
    for (int side = 0; side < 2; ++side) {
        kit->echoDelay[side] += 0.005f * (kit->echoDelayTarget[side] - kit->echoDelay[side]);
    }
    float tapL = echoTap(kit, kit->echoRing[0], kit->echoDelay[0]);
    float tapR = echoTap(kit, kit->echoRing[1], kit->echoDelay[1]);
    kit->echoToneState[0] += kit->echoTone * (tapL - kit->echoToneState[0]);
    kit->echoToneState[1] += kit->echoTone * (tapR - kit->echoToneState[1]);
    const float toneL = kit->echoToneState[0];
    const float toneR = kit->echoToneState[1];
    const int32_t write = kit->echoWriteIndex;
    kit->echoRing[0][write] =
        kit->echoAccum[0] * kit->echoDecimationInv + kit->echoFeedback * (0.27f * toneL + 0.73f * toneR);
    kit->echoRing[1][write] =
        kit->echoAccum[1] * kit->echoDecimationInv + kit->echoFeedback * (0.74f * toneL + 0.26f * toneR);
    kit->echoAccum[0] = 0.0f;
    kit->echoAccum[1] = 0.0f;
    kit->echoWriteIndex = static_cast<int32_t>((static_cast<uint32_t>(write) + 1u) & EchoMask);
    if (kit->echoFill < EchoRingSize) {
        kit->echoFill += 1;
    }
}

// The echo of one frame, added to the wet pair; it runs at rate / D and is
// smoothed back to the full rate by the output follower.
void runEcho(KitState* kit, float sendL, float sendR, WetPair* wet) {
    kit->echoAccum[0] += sendL;
    kit->echoAccum[1] += sendR;
    kit->echoDecimationCount += 1;
    if (kit->echoDecimationCount >= kit->echoDecimation) {
        kit->echoDecimationCount = 0;
        echoTick(kit);
    }
    float follow = minf(2.7f * kit->echoDecimationInv, 1.0f);
    kit->echoOut[0] += follow * (kit->echoToneState[0] - kit->echoOut[0]);
    kit->echoOut[1] += follow * (kit->echoToneState[1] - kit->echoOut[1]);
    wet->left += kit->echoOut[0] * kit->echoLevel;
    wet->right += kit->echoOut[1] * kit->echoLevel;
}

void reverbWrite(KitState* kit, float sendL, float sendR, const float* d) {
    const float half = 0.5f * (d[0] + d[1] + d[2] + d[3]);
    const float feedback = kit->reverbFeedback.current;
    const int32_t write = kit->reverbWriteIndex;
    kit->reverbLines[0][write] = 0.84f * sendL + feedback * (half - d[0]);
    kit->reverbLines[1][write] = 0.86f * sendR + feedback * (half - d[1]);
    kit->reverbLines[2][write] = 0.57f * sendL + 0.19f * sendR + feedback * (half - d[2]);
    kit->reverbLines[3][write] = -0.19f * sendL - 0.61f * sendR + feedback * (half - d[3]);
    if (kit->reverbFill < ReverbLineSize) {
        kit->reverbFill += 1;
    }
}

// High-pass, return level, drive, output level, DC blocker, soft clip and
// trim of one side; side 0 is left, 1 right.
float outputStage(KitState* kit, int side, float dry, float wet) {
    float& highpass = kit->wetHighpassState[side];
    highpass += kit->wetHighpassCoef * (wet - highpass);
    float x = dry + kit->reverbReturn.current * (wet - highpass);
    float y = busDrive(x, kit->driveGain.current) * kit->outputLevel.current;
    float& previousOut = kit->dcState[side];
    float& previousIn = kit->dcState[2 + side];
    float d = y - previousIn + kit->dcPole * previousOut;
    previousIn = y;
    previousOut = flushTiny(d);
    return busSoftClip(d) * kit->outputTrim;
}

}  // namespace

void runKitBus(KitState* kit, float* outL, float* outR, const float* sendL, const float* sendR, int32_t frames) {
    if (!kitIsInitialised(kit) || outL == nullptr || outR == nullptr || sendL == nullptr || sendR == nullptr) {
        return;
    }
    const float coef = kit->smoothingCoef;
    for (int32_t k = 0; k < frames; ++k) {
        glide(&kit->reverbReturn, coef);
        glide(&kit->reverbFeedback, coef);
        glide(&kit->driveGain, coef);
        glide(&kit->outputLevel, coef);

        float d[ReverbLineCount];
        reverbTaps(kit, d);
        WetPair wet = reverbOutput(kit, d);
        if (kit->echoOn > 0.0f) {
            runEcho(kit, sendL[k], sendR[k], &wet);
        }
        reverbWrite(kit, sendL[k], sendR[k], d);

        outL[k] = outputStage(kit, 0, outL[k], wet.left);
        outR[k] = outputStage(kit, 1, outR[k], wet.right);
        kit->reverbWriteIndex = static_cast<int32_t>((static_cast<uint32_t>(kit->reverbWriteIndex) + 1u) & ReverbMask);
    }
}
