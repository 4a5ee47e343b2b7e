// FactionVoice renderer of ids 1..10: four-note chords with band-limited
// harmonics (pad 9 and id 2) or one pitched tone with its overtones
// (pad 15), through a tone low-pass and the rise, hold and release tail.
#include "engine/data/faction_voice_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/faction_voice.h"
#include "engine/voice.h"

namespace {

// A phase offset given in phase units joins the phase through int32.
uint32_t offsetPhase(uint32_t phase, float offset) {
    // The float goes through int32, so a negative offset moves the phase back: -1000 gives phase -
    // 1000, modulo 2^32.
    return phase + static_cast<uint32_t>(static_cast<int32_t>(offset));
}

// Harmonics 2, 3 and 5 come from multiplied phases, which wrap modulo 2^32, each scaled by the
// per-note gain from setupChord. e1 (env1) scales most upper terms, so they fall as it decays.
float chordNote(const SineSegment* sine, const FactionVoiceRegion& fv, int j, uint32_t ph, float e1, float b) {
    const float fj = static_cast<float>(j);
    const float s1 = sineLookup(sine, ph);
    const float s2 = fv.gain2[j] * sineLookup(sine, 2u * ph);
    const float s3 = fv.gain3[j] * sineLookup(sine, 3u * ph);
    const float s5 = fv.gain5[j] * sineLookup(sine, 5u * ph);
    switch (fv.factionVoiceId) {
        case 1:
            // j tilts id 1's weights: higher notes get less of harmonics 2 and 3 and more of the
            // fundamental.
            return (0.36f - 0.055f * fj) * (0.18f + 0.82f * e1) * s3 + (0.73f + 0.09f * fj) * s1 +
                   (0.43f - 0.08f * fj) * (0.12f + 0.88f * e1) * s2 - (0.17f + 0.016f * fj) * e1 * s5;
        case 2:
            return 0.1f * e1 * s3 + 0.54f * s1 - 0.65f * polyBlepSaw(ph, fv.fvInc[j]) + (0.16f + 0.14f * b) * s2;
        case 3: {
            // Phase-modulation depth in phase units, driven by the third harmonic and scaled by
            // e1. Lower brightness deepens it.
            const float pm = e1 * (2.6e8f + 1.9e8f * (1.0f - b)) * s3;
            return (0.05f + 0.14f * b) * s3 + (0.08f + 0.22f * b) * s2 + (0.12f + 0.15f * b) * s1 +
                   (0.88f - 0.27f * b) * sineLookup(sine, offsetPhase(ph, pm)) + 0.065f * e1 * s5;
        }
        case 5:
            return (0.2f + 0.08f * b) * s3 + 0.82f * s1 + (0.17f + 0.28f * b) * s2 + 0.15f * e1 * s5;
        case 7:
            return 0.16f * e1 * s3 + 0.88f * s1 + (0.13f + 0.11f * b) * s2;
        default:
            // Ids 9 and any other chord id: a sine plus a band-limited saw.
            return 0.41f * s1 - 0.77f * polyBlepSaw(ph, fv.fvInc[j]) + 0.15f * e1 * s3;
    }
}

// Tone low-pass weights (A + B e1) of each chord id.
void chordLowpass(int32_t id, float* A, float* B) {
    switch (id) {
        case 1:
            *A = 0.56f, *B = 0.44f;
            break;
        case 2:
            *A = 0.16f, *B = 0.78f;
            break;
        case 3:
            *A = 0.56f, *B = 0.37f;
            break;
        case 7:
            *A = 0.15f, *B = 0.45f;
            break;
        case 9:
            *A = 0.17f, *B = 0.82f;
            break;
        default:
            *A = 0.54f, *B = 0.43f;
            break;
    }
}

float renderChord(const KitState* kit, Voice* voice) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const SineSegment* sine = kit->sineSegments;
    const float e1 = fv.fvLevel[1];
    const float b = fv.fvBright;
    float acc = 0.0f;
    for (int j = 0; j < FactionVoiceNoteCount; ++j) {
        // A note sounds and advances only once position reaches its noteStart; this is what strums
        // id 1.
        if (fv.noteStart[j] <= voice->position) {
            acc += chordNote(sine, fv, j, fv.fvPhase[j], e1, b) * FactionVoiceNoteLevels[j];
            fv.fvPhase[j] += fv.fvInc[j];
        }
    }
    if (fv.factionVoiceId == 1) {
        // Id 1 adds the noise minus its own low-pass, so only the part above fvNoiseCoef2's corner
        // remains, shaped by env2.
        const float n = noiseBipolar(noiseNext(&voice->noiseState));
        fv.fvNoiseLp2 += fv.fvNoiseCoef2 * (n - fv.fvNoiseLp2);
        acc += fv.env2 * (0.11f + 0.08f * b) * (n - fv.fvNoiseLp2);
    }
    float A;
    float B;
    chordLowpass(fv.factionVoiceId, &A, &B);
    fv.fvNoiseLp += fv.fvNoiseCoef * (A + B * e1) * (acc - fv.fvNoiseLp);
    return fv.fvNoiseLp;
}

float renderSingleTone(const KitState* kit, Voice* voice) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const SineSegment* sine = kit->sineSegments;
    const float e1 = fv.fvLevel[1];
    const float b = fv.fvBright;
    const uint32_t p0 = fv.fvPhase[0];
    // All partials are read before any phase advances, so each sample uses this step's phases.
    const float t0 = sineLookup(sine, p0);
    const float t1 = sineLookup(sine, fv.fvPhase[1]);
    const float t2 = sineLookup(sine, fv.fvPhase[2]);
    const float t3 = sineLookup(sine, fv.fvPhase[3]);
    const float t4 = sineLookup(sine, fv.fvPhase[4]);
    const float h5 = sineLookup(sine, 5u * p0);
    float x;
    switch (fv.factionVoiceId) {
        case 4:
            x = 0.72f * t0 + (0.15f + 0.1f * b) * t4 + (0.12f + 0.15f * e1) * t1 + 0.07f * (0.4f + 0.6f * e1) * t3 +
                (0.03f + 0.024f * e1) * h5;
            break;
        case 6:
            // Id 6 phase-modulates the fundamental with the 2F partial, by an amount that fades
            // with e1.
            x = 0.72f * sineLookup(sine, offsetPhase(p0, 3.3e8f * t4 * e1)) + (0.17f + 0.14f * e1) * t4 +
                0.12f * e1 * t1 + 0.1f * e1 * t3 + (0.026f + 0.035f * e1) * h5;
            break;
        case 8: {
            // The modulator term runs from 0 to 1, so swell moves between 0.36 + 0.15 e1 and 0.86
            // + 0.15 e1.
            const float swell = 0.36f + 0.15f * e1 + 0.5f * (0.5f * sineLookup(sine, fv.fvPhase[5]) + 0.5f);
            x = 0.84f * t0 + 0.105f * t4 + (0.041f + 0.029f * b) * h5 +
                swell * (0.056f * t3 + (0.066f + 0.045f * b) * (t1 + t2)) + 0.031f * sineLookup(sine, 6u * p0);
            break;
        }
        default:
            x = 0.64f * t0 + 0.13f * t4 - 0.47f * polyBlepSaw(p0, fv.fvInc[0]) + 0.14f * e1 * t1;
            break;
    }
    // All six phases advance, the modulator included.
    for (int k = 0; k < 6; ++k) {
        fv.fvPhase[k] += fv.fvInc[k];
    }
    fv.fvNoiseLp += fv.fvNoiseCoef * (x - fv.fvNoiseLp);
    return fv.fvNoiseLp;
}

}  // namespace

float renderFactionVoice(const KitState* kit, Voice* voice) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const float s = isSingleToneId(fv.factionVoiceId) ? renderSingleTone(kit, voice) : renderChord(kit, voice);

    const int32_t p = voice->position;
    // riseLevel moves before amp is formed, so the very first sample already carries one step of
    // rise.
    fv.riseLevel += fv.riseCoef * (1.0f - fv.riseLevel);
    // holdEnv stays at 1 until position reaches fvHold.
    if (p >= fv.fvHold) {
        fv.holdEnv *= fv.holdDecay;
    }
    // amp uses env0 before it decays, so the first sample plays env0 at 1.
    const float amp = fv.riseLevel * fv.fvLevel[0] * fv.holdEnv;
    fv.fvLevel[0] *= fv.fvLevelCoef[0];
    fv.fvLevel[1] = decayThenFlush(fv.fvLevel[1], fv.fvLevelCoef[1], EnvelopeFloor18);
    fv.env2 = decayThenFlush(fv.env2, fv.dec2, EnvelopeFloor18);
    voice->position = p + 1;
    voice->envelopeLevel[0] = amp;
    voice->envelopeLevel[1] = amp;
    // chokeGain is multiplied by chokeMultiplier on every sample.
    voice->chokeGain *= voice->chokeMultiplier;
    return voice->chokeGain * amp * s * fv.fvOutLevel;
}
