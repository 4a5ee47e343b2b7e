// The articulation layer per sample: re-strikes, the strike part, the layer
// oscillators, the post effect and the wet mix with the dry sample.
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/articulation.h"
#include "engine/models/hi_hat.h"

namespace {

// Each call advances the region's own xorshift state by one step, so drawing here never shifts the
// voice's noise sequence. Only pattern 6 re-strikes and crackle bursts draw from it.
float articulationNoise(ArticulationRegion& art) {
    return noiseBipolar(noiseNext(&art.artNoise));
}

// Level and timing (a share of artInterval) of re-strike k.
struct Restrike {
    float level;
    float timing;
};

Restrike restrikeOf(ArticulationRegion& art, int pattern, int32_t k) {
    const bool even = (k % 2) == 0;
    switch (pattern) {
        case 3:
            return {even ? 0.77f : 0.91f, 1.0f - 0.145f * static_cast<float>(k + 1)};
        case 5:
            return {0.93f, 1.0f};
        case 6: {
            const float z1 = articulationNoise(art);
            const float z2 = articulationNoise(art);
            return {0.34f + 0.49f * (0.5f + 0.5f * z2), 0.32f + 0.94f * (0.5f + 0.5f * z1)};
        }
        case 7:
            return {even ? 0.68f : 0.9f, 1.0f};
        case 9:
            return {k == 0 ? 0.75f : 0.43f, 0.66f};
        case 11:
            return {0.81f, 1.0f};
        default:  // patterns 2 and 8
            return {1.0f, 1.0f};
    }
}

// At most one strike fires per sample, even when several are overdue. The +1 keeps the next strike
// at least one sample away when the timing times artInterval truncates to 0. For example, interval
// 1000 with pattern 3 at k=0 moves artNextStrike on by 855 + 1 = 856.
void restrikeWhenDue(ArticulationRegion& art, int pattern, int32_t position) {
    if (art.artStrikesLeft == 0 || position < art.artNextStrike) {
        return;
    }
    const int32_t k = art.artStrikeCount;
    // Counting before restrikeOf makes strikePartOf see restruck from the first re-strike onward.
    art.artStrikeCount = k + 1;
    const Restrike strike = restrikeOf(art, pattern, k);
    art.artStrikeLevel = strike.level;
    // Oscillator 1 restarts at QuarterTurn on even strikes and at 0 on odd ones, so successive
    // strikes start it at alternate phases.
    art.artPhase[1] = (k % 2) == 0 ? QuarterTurn : 0u;
    art.artStrikesLeft -= 1;
    art.artNextStrike += static_cast<int32_t>(static_cast<float>(art.artInterval) * strike.timing) + 1;
}

// The signals of one sample the parts below share.
struct ArtSignals {
    float a;     // dry sample
    float lp;    // low-passed dry sample
    float band;  // noise band
    float low;   // low-passed noise
    float w;     // slow modulator
    float u;     // layer oscillator 0
    float v;     // layer oscillator 1
    float Es;    // strike level
    float Ly;    // layer level
    float Pl;    // post level
};

// The strike part: dry factor H and signal G.
struct StrikePart {
    float H;
    float G;
};

// H scales the dry sample and G is added beside it. Here restruck means at least one re-strike has
// fired since the voice began. Before that, pattern 5 ducks the dry sample to 0.44 once the
// position passes half the interval.
StrikePart strikePartOf(const ArticulationRegion& art, const ArtSignals& s, int pattern, int32_t position) {
    const bool restruck = art.artStrikeCount > 0;
    const float Es = s.Es;
    switch (pattern) {
        case 0:
            return {1.0f - 0.66f * Es, (0.39f * s.low + 0.31f * s.u) * Es};
        case 1:
            return {1.0f, (1.03f * s.band + 0.71f * s.v + 0.3f * s.u * s.v) * Es};
        case 2:
            return {restruck ? 1.0f : 0.64f, (0.89f * s.band + 0.56f * s.u + 0.39f * s.v) * Es};
        case 3:
            return {1.0f - 0.23f * Es, (0.38f * s.u * s.v + 0.67f * s.band + 0.65f * s.v) * Es};
        case 4:
            return {1.0f - 0.52f * Es, (0.48f * s.low + 1.39f * s.band) * Es * (0.31f * s.w + 0.62f)};
        case 5:
            if (restruck) {
                return {1.0f, (0.95f * s.band - 0.65f * s.v) * Es};
            }
            return {position > art.artInterval / 2 ? 0.44f : 1.0f, (0.43f * s.band + 0.67f * s.u) * Es};
        case 6:
            return {1.0f, (0.43f * s.v + s.band * (0.55f * absf(s.u) + 0.49f)) * Es};
        case 7:
            return {1.0f - 0.3f * (1.0f - Es), (1.04f * s.band + 0.37f * s.u + 0.37f * s.v) * Es};
        case 8: {
            if (restruck) {
                return {1.0f, (0.83f * s.band + 0.79f * s.v) * Es};
            }
            // The dry sample and the strike ramp in over the first interval.
            const float q = static_cast<float>(position) / static_cast<float>(art.artInterval);
            // At position = interval/2, q = 0.5 gives H = 0.605. Past one interval, q keeps rising
            // above 1 until the first re-strike.
            return {0.69f * q + 0.26f, (0.5f * s.low + 0.35f * s.u) * q};
        }
        case 9:
            return {1.0f, (0.58f * s.band + 0.78f * s.u + 0.22f * s.v) * Es};
        case 10:
            return {1.0f - 0.31f * Es, (0.42f * s.u + 0.59f) * Es * (0.88f * s.band + 0.56f * s.u * s.v)};
        default:  // 11
            return {1.0f, (restruck ? 0.26f * s.band + 0.83f * s.v : 0.34f * s.low + 0.8f * s.u) * Es};
    }
}

// d is the dry sample minus its low-pass, its upper part. Terms scaled by Es follow the strike
// level and terms scaled by Ly follow the layer level.
float layerPartOf(const ArtSignals& s, int layerMode) {
    const float d = s.a - s.lp;
    const float u = s.u;
    const float v = s.v;
    const float Es = s.Es;
    const float Ly = s.Ly;
    switch (layerMode) {
        case 0:
            return 0.22f * v * Es + 0.63f * u * Ly - 0.2f * d * Ly;
        case 1:
            return (0.2f * u * v + 0.49f * u + 0.46f * v) * Ly;
        case 2:
            return 0.22f * s.low * Es + (0.59f * u + 0.24f * v) * (0.25f * s.w + 0.7f) * Ly;
        case 3:
            return (0.39f * u + 0.55f * u * v) * Ly + 0.31f * s.band * Es;
        case 4:
            return 0.16f * u * v * Es + (0.72f * absf(v) + 0.94f) * s.band * Ly;
        case 5:
            return 0.22f * u * Ly + (0.2f * s.w + 0.79f) * 0.42f * (saturate(1.9f * s.lp + 0.15f) - 0.148f) - 0.31f * d;
        case 6:
            return 0.25f * v * Es + (0.58f * s.band + 0.21f * u) * (0.51f * u + 0.68f) * Ly;
        case 7: {
            // This is a dead zone of ±0.2: band 0.3 gives b = 0.1, adding 0.22·Ly, while any band
            // inside ±0.2 adds nothing.
            float b = 0.0f;
            if (s.band > 0.2f) {
                b = s.band - 0.2f;
            } else if (s.band < -0.2f) {
                b = s.band + 0.2f;
            }
            return 0.24f * u * Es + 2.2f * b * Ly;
        }
        case 8:
            return (0.2f * u * v + 0.58f * u + 0.3f * v) * Ly;
        case 9:
            return 0.32f * s.lp + 0.49f * u * Ly - 0.38f * d * Ly + 0.13f * u * v * Es;
        case 10:
            return 0.24f * s.band * Es + (0.38f * u * v + 0.47f * u + 0.42f * v) * Ly;
        default: {  // layer mode 11: the noise band quantised to quarter steps over a square
            // The band is a difference of two low-passes of [-1, 1) noise,
            // so 4 band lies within +-8 and converts safely.
            const float steps = static_cast<float>(static_cast<int32_t>(clampf(4.0f * s.band, -8.0f, 8.0f)));
            // The cast truncates toward zero, so band 0.3 gives 4·0.3 = 1.2, then steps 1 and
            // 0.2275, plus 0.2079 signed by v.
            return (0.91f * steps / 4.0f + (v > 0.0f ? 0.2079f : -0.2079f)) * Ly;
        }
    }
}

// The echo averages artEchoDecimation inputs (artEchoStep is their reciprocal) into one line slot.
// It reads the old slot first, so the echo lags by artEchoLength writes: decimation 4 with length
// 128 delays 512 samples. Between writes artEchoOut holds. The smoothing coefficient is 0.87 at
// decimation 1 and 0.3525 at 4.
float echoStep(ArticulationRegion& art, float y) {
    art.artEchoAcc += y;
    art.artEchoCount += 1;
    // >= rather than equality keeps the index inside the line whatever the
    // stored counts.
    if (art.artEchoCount >= art.artEchoDecimation) {
        art.artEchoCount = 0;
        art.artEchoOut = art.artEchoLine[art.artEchoIndex];
        art.artEchoLine[art.artEchoIndex] = art.artEchoAcc * art.artEchoStep;
        const int32_t next = art.artEchoIndex + 1;
        art.artEchoIndex = next >= art.artEchoLength ? 0 : next;
        art.artEchoAcc = 0.0f;
    }
    art.artEchoSmooth += (0.69f * art.artEchoStep + 0.18f) * (art.artEchoOut - art.artEchoSmooth);
    return 0.73f * art.artEchoSmooth;
}

// A burst starts when the position reaches artRetrigAt while the post level exceeds 0.006. With r
// = 0.5 and interval 1000, the next burst moves 500 + 1150 + 1 = 1651 samples on, at level 0.675.
// Otherwise the stored level carries on. Storing P times artCrackleCoef makes each later sample
// decay once more; after Pl falls, the last burst only fades.
float crackleStep(ArticulationRegion& art, const ArtSignals& s, int32_t position) {
    float P;
    if (position >= art.artRetrigAt && s.Pl > 0.006f) {
        const float r = 0.5f + 0.5f * articulationNoise(art);
        art.artRetrigAt +=
            art.artInterval / 2 + static_cast<int32_t>((1.5f * r + 0.4f) * static_cast<float>(art.artInterval)) + 1;
        P = 0.49f * r + 0.43f;
    } else {
        P = art.artCrackle;
    }
    art.artCrackle = P * art.artCrackleCoef;
    return s.Pl * (0.74f * s.band + 0.66f * s.v) * P;
}

// The result N is scaled by artPostGain in applyArticulation and added to y.
float postPartOf(ArticulationRegion& art, const ArtSignals& s, float y, int postMode, int32_t position) {
    switch (postMode) {
        case ArtPostGate:
        case ArtPostGateFast:
            // Before artGateAt the gate stays at 1, so this term is zero. Afterwards it approaches
            // -0.76·y or -0.97·y, cancelling most of y; within this function the two gate modes
            // differ only in that depth.
            if (position > art.artGateAt) {
                // A closed gate leaves artGate - 1 at exactly -1 long before
                // this floor, so flushing changes no sample.
                art.artGate = decayThenFlush(art.artGate, art.artGateCoef, EnvelopeFloor15);
            }
            return (postMode == ArtPostGate ? 0.76f : 0.97f) * y * (art.artGate - 1.0f);
        case ArtPostLongTail:
            return (0.17f * s.band + 0.77f * s.u + 0.48f * s.v) * (1.0f - s.Ly) * s.Pl;
        case ArtPostEcho:
            return echoStep(art, y);
        case ArtPostRingMod:
            return 0.22f * s.w * s.v * s.Pl + (1.0f - s.Es) * (0.39f * s.w - 0.2f) * y;
        case ArtPostCrackle:
            return crackleStep(art, s, position);
        case ArtPostPhaser: {
            // Two cascaded first-order all-passes, the second at 0.73 of the first's coefficient.
            // Their output minus the input is returned. For w in [-1, 1], kp sweeps 0.13 to 0.81.
            const float kp = 0.34f * s.w + 0.47f;
            const float e1 = art.artAllpass[0] - kp * y;
            art.artAllpass[0] = y + kp * e1;
            const float e2 = art.artAllpass[1] - 0.73f * kp * e1;
            art.artAllpass[1] = e1 + 0.73f * kp * e2;
            return 0.72f * (e2 - y);
        }
        default:  // ArtPostLayered
            return (0.15f * s.u * s.v + 0.49f * s.u + 0.38f * s.v) * s.Pl;
    }
}

// Toms reach the full 0.38 while envelopeLevel[0] is at least 1/1.65, about 0.606, and fade with
// it below that. Toms and low kicks return before the accent pad check, so only other kinds can
// get 0.82.
float wetAmountOf(const Voice* voice, const HatRow& row) {
    switch (voice->voiceKind) {
        case TomKind:
            return 0.38f * minf(1.65f * voice->envelopeLevel[0], 1.0f);
        case LowKickKind:
            return 0.38f;
        default:
            break;
    }
    if (voice->pad == static_cast<int32_t>(row.accentPad)) {
        return 0.82f;
    }
    return (voice->voiceKind == SnareKind || voice->voiceKind == HatKind) ? 0.61f : 0.59f;
}

}  // namespace

// The order matters. The re-strike runs first so a new strike level is heard on this very sample.
// Phases are read before they advance, and levels decay only after use, so a strike's first sample
// sounds at full level.
float applyArticulation(const KitState* kit, Voice* voice, float a, float n) {
    ArticulationRegion& art = voice->articulation;
    if (art.artRow == nullptr) {
        return a;
    }
    const HatRow& row = *art.artRow;
    const int pattern = row.strikePattern;
    const int32_t position = voice->position;

    restrikeWhenDue(art, pattern, position);

    // The two noise low-passes are subtracted below into a band.
    art.artInputLp += art.artInputCoef * (a - art.artInputLp);
    art.artNoiseLpHigh += art.artNoiseCoefHigh * (n - art.artNoiseLpHigh);
    art.artNoiseLpLow += art.artNoiseCoefLow * (n - art.artNoiseLpLow);

    ArtSignals s;
    s.a = a;
    s.lp = art.artInputLp;
    s.band = art.artNoiseLpHigh - art.artNoiseLpLow;
    s.low = art.artNoiseLpLow;
    s.w = sineLookup(kit->sineSegments, art.artLfoPhase);
    s.u = sineLookup(kit->sineSegments, art.artPhase[0]);
    s.v = sineLookup(kit->sineSegments, art.artPhase[1]);
    art.artPhase[0] += art.artInc[0];
    art.artPhase[1] += art.artInc[1];
    art.artLfoPhase += art.artLfoInc;
    s.Es = art.artStrikeLevel;
    s.Ly = art.artLayerLevel;
    s.Pl = art.artPostLevel;

    const StrikePart strike = strikePartOf(art, s, pattern, position);
    const float K = layerPartOf(s, row.layerMode);
    // With artDryDuck 0 the dry sample passes unchanged and G drops out. With H 0.5 and duck 0.5
    // the dry factor is 0.75.
    const float y = ((strike.H - 1.0f) * art.artDryDuck + 1.0f) * a +
                    0.8f * strike.G * art.artDryDuck * art.artEffectGain + 0.65f * K * art.artLayerGain;
    const float N = postPartOf(art, s, y, row.postMode, position);

    art.artStrikeLevel = decayThenFlush(art.artStrikeLevel, art.artStrikeCoef, EnvelopeFloor15);
    art.artLayerLevel = decayThenFlush(art.artLayerLevel, art.artLayerCoef, EnvelopeFloor15);
    art.artPostLevel = decayThenFlush(art.artPostLevel, art.artPostCoef, EnvelopeFloor15);

    const float wet = wetAmountOf(voice, row);
    // This is a crossfade: wet 0 returns a, and wet 0.6 gives 0.4·a + 0.6·(y + artPostGain·N).
    return a + wet * (y + art.artPostGain * N - a);
}
