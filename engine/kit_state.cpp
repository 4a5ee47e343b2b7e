/*
 * Sets up and maintains a KitState. kitInit zero-fills the record, derives the rate's coefficients
 * and the sine table, then selects a design. kitSelectDesign silences the kit, loads the design's
 * trim, faction, pad gains and noise seed, and calls kitUpdateDerived. kitUpdateDerived turns the
 * macros and design parameters into bus targets, reverb line lengths and echo settings, then
 * kitUpdateEchoDelays converts the tempo into decimated delays. kitSilence ends the voices and
 * clears the filter states and counters.
 */
#include "engine/kit_state.h"

#include <cstring>

#include "engine/data/faction_tables.h"
#include "engine/data/kit_design_tables.h"

namespace {

// The corner of the output's DC blocker, whose pole is 1 - 2 pi * 6 / rate.
constexpr float DcBlockerHz = 6.0f;
// Any change to TwoPi or DcBlockerHz that moves this float product stops the build, since dcPole
// is computed from exactly this product.
static_assert(-(TwoPi * DcBlockerHz) == -37.699112f, "the pole's factor the kits were tuned on");

// One turn of the sine table by single-precision rotation: the cosine and
// sine of 2 pi / 1024 turn (x, y) one step per entry.
void buildSineTable(float* table) {
    float x = 0.0f;
    float y = 1.0f;
    for (int k = 0; k < SineTableSize - 1; ++k) {
        table[k] = x;
        float nextX = 0.99998116f * x + 0.0061358847f * y;
        float nextY = 0.99998116f * y - 0.0061358847f * x;
        x = nextX;
        y = nextY;
    }
    table[SineTableSize - 1] = 0.0f;
}

}  // namespace

void kitInit(KitState* kit, uint32_t design, float rate) {
    if (kit == nullptr) {
        return;
    }
    std::memset(kit, 0, sizeof(KitState));
    // The comparison also sends NaN to the fallback.
    kit->rate = (rate >= MinSampleRate && rate <= MaxSampleRate) ? rate : FallbackSampleRate;
    kit->invRate = 1.0f / kit->rate;
    kit->phasePerHz = kit->invRate * PhaseTurn;
    kit->smoothingCoef = onePoleCoefficient(44.0f, kit->invRate);
    // At 48000 Hz the pole is 1 - 37.699112 / 48000, about 0.9992146; lower rates move it further
    // below 1.
    kit->dcPole = kit->invRate * -(TwoPi * DcBlockerHz) + 1.0f;
    kit->wetHighpassCoef = onePoleCoefficient(100.0f, kit->invRate);
    buildSineTable(kit->sineTable);
    buildSineSegments(kit->sineSegments, kit->sineTable);
    for (int i = 0; i < MacroCount; ++i) {
        kit->macros[i] = MacroDefaults[i];
    }
    // The memset left design at 0, and -1 stops kitSelectDesign from ignoring a request for design
    // 0 as already selected. kitSelectDesign also needs the rate set above to pass its
    // initialisation check.
    kit->design = -1;
    kitSelectDesign(kit, design < static_cast<uint32_t>(KitDesignCount) ? design : 0u);
    // kitUpdateDerived only sets targets, so without this the bus pairs would start from the
    // zeroed current values and glide up.
    kitSnapBusPairs(kit);
}

void kitSelectDesign(KitState* kit, uint32_t design) {
    if (!kitIsInitialised(kit) || design >= static_cast<uint32_t>(KitDesignCount) ||
        static_cast<int32_t>(design) == kit->design) {
        return;
    }
    // This also sets tailCountdown to 0, so the next block snaps every level to the new design's
    // targets instead of gliding.
    kitSilence(kit);
    float trim = KitDesignOutputTrim[design];
    kit->outputTrim = trim > 0.0f ? trim : 1.0f;
    kit->design = static_cast<int32_t>(design);
    kit->faction = KitDesignFaction[design];
    const float* gains = KitDesignPadGain[design];
    for (int p = 0; p < KitPadCount; ++p) {
        float level = gains[0] > 0.0f ? gains[p] : 1.0f;
        kit->padLevelCurrent[p] = level;
        kit->padLevelTarget[p] = level;
    }
    kit->noiseState = ((design + 1u) * 0x9E3779B9u) ^ 1989919361u;
    kitUpdateDerived(kit);
}

float kitTempo(const KitState* kit) {
    return kit->tempo > 0.0f ? kit->tempo : static_cast<float>(KitDesignTempo[kit->design]);
}

void kitUpdateEchoDelays(KitState* kit) {
    if (!kitIsInitialised(kit) || kit->design < 0 || kit->design >= KitDesignCount) {
        return;
    }
    const FactionEchoRow& echo = FactionEcho[kit->faction];
    // Decimated samples per beat. At 48000 Hz the decimation is 10, so 120 BPM gives 48000 * 60 *
    // 0.1 / 120 = 2400. This reads echoDecimationInv, which kitUpdateDerived sets before calling
    // here.
    float perBeat = kit->rate * 60.0f * kit->echoDecimationInv / kitTempo(kit);
    kit->echoDelayTarget[0] = clampf(echo.beatsL * perBeat, 1.0f, EchoDelayMax);
    kit->echoDelayTarget[1] = clampf(echo.beatsR * perBeat, 1.0f, EchoDelayMax);
    if (kit->echoFill == 0) {
        kit->echoDelay[0] = kit->echoDelayTarget[0];
        kit->echoDelay[1] = kit->echoDelayTarget[1];
    }
}

void kitUpdateDerived(KitState* kit) {
    if (!kitIsInitialised(kit) || kit->design < 0 || kit->design >= KitDesignCount) {
        return;
    }
    const int32_t f = kit->faction;
    const float* r = KitDesignParams[kit->design].r;
    const float drive = kit->macros[MacroDrive];
    const float space = kit->macros[MacroSpace];
    const float level = kit->macros[MacroLevel];

    kit->outputLevel.target = 1.18f * level;
    // 1 plus drive cubed times a design-scaled slope: drive 0 gives 1, and drive 1 with design
    // value 0 gives 1 + 3.6 * 0.78 = 3.808.
    kit->driveGain.target = drive * (drive * (drive * (3.6f * (0.19f * r[DesignDrive] + 0.78f)))) + 1.0f;
    kit->reverbFeedback.target = 0.115f * space + (0.14f * r[DesignSpace] + FactionReverbFeedback[f]);
    kit->reverbDamping =
        onePoleCoefficient(FactionReverbDamping[f] * (5900.0f * r[DesignTone] + 1900.0f), kit->invRate);

    // The smallest decimation that keeps the echo at or below 5000 Hz: 48000 gives 10, and 44100
    // gives 9 (4900 Hz).
    int32_t decimation = static_cast<int32_t>(kit->rate / 5000.0f);
    if (static_cast<float>(decimation) * 5000.0f < kit->rate) {
        decimation += 1;
    }
    kit->echoDecimation = decimation;
    kit->echoDecimationInv = 1.0f / static_cast<float>(decimation);

    for (int i = 0; i < ReverbLineCount; ++i) {
        float samples = FactionReverbTimes[f][i] * kit->rate * (0.16f * r[DesignSpace] + 0.87f);
        // Setting the low bit turns an even count such as 2400 into 2401.
        kit->reverbLength[i] = static_cast<uint32_t>(samples) | 1u;
    }

    const FactionEchoRow& echo = FactionEcho[f];
    kit->echoOn = echo.amount;
    kit->echoLevel = echo.amount;
    kit->echoFeedback = echo.feedback;
    kit->echoTone = echo.tone;
    kitUpdateEchoDelays(kit);

    // Space 0 makes this target 0, which kitBusTail treats as no echo tail.
    kit->reverbReturn.target = FactionReverbReturn[f] *
                               ((1.0f + 0.34f * space) * (space * (0.8f * r[DesignSpace] + 0.22f))) *
                               ((0.5f * space + 0.5f) * FactionReverbReturnTrim[f]);
}

void kitSilence(KitState* kit) {
    for (int i = 0; i < VoiceCount; ++i) {
        kit->voices[i].active = 0;
    }
    kit->duck.value = 0.0f;
    kit->duck.attackLeft = 0;
    std::memset(kit->reverbDampState, 0, sizeof(kit->reverbDampState));
    std::memset(kit->diffusionState, 0, sizeof(kit->diffusionState));
    std::memset(kit->wetHighpassState, 0, sizeof(kit->wetHighpassState));
    std::memset(kit->dcState, 0, sizeof(kit->dcState));
    std::memset(kit->echoAccum, 0, sizeof(kit->echoAccum));
    std::memset(kit->echoToneState, 0, sizeof(kit->echoToneState));
    std::memset(kit->echoOut, 0, sizeof(kit->echoOut));
    kit->echoDelay[0] = kit->echoDelayTarget[0];
    kit->echoDelay[1] = kit->echoDelayTarget[1];
    kit->echoDecimationCount = 0;
    kit->echoFill = 0;
    kit->echoWriteIndex = 0;
    kit->reverbWriteIndex = 0;
    kit->reverbFill = 0;
    kit->tailCountdown = 0;
}

void kitReset(KitState* kit) {
    if (!kitIsInitialised(kit)) {
        return;
    }
    kitSilence(kit);
}

uint32_t kitStateSize() {
    return static_cast<uint32_t>(sizeof(KitState));
}
