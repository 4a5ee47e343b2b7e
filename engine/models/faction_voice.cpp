// FactionVoice set-up: the id of the pad, then either a chord or single
// tone of its own (ids 1..10) or the fields of the faction-voice layer that
// the layered voice plays (ids 11..14). The renderer is in
// faction_voice_render.cpp.
#include "engine/models/faction_voice.h"

#include "engine/data/faction_voice_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"
#include "engine/voice.h"

namespace {

// Fade time in seconds that chokeSameId passes to kitChokeVoice for older voices of a retriggered
// single-tone id.
constexpr float SameIdChokeSeconds = 0.021f;
// chokeSameId turns this into the cut point in samples: at a rate of 48000 it is 1584 samples.
constexpr float SameIdCutSeconds = 0.033f;
// Id 1 staggers its chord notes through noteStart, and id 2 reads the row's chordB. Id 8 runs its
// modulator at a quarter of the beat rate and lowers its tone low-pass corner.
constexpr int32_t StrummedChordId = 1;
constexpr int32_t SecondChordId = 2;
constexpr int32_t SlowModulatorId = 8;

// Row group of a faction in FactionVoiceRows. Any other faction gives -1, and setupFactionVoice
// then declines the voice.
int32_t groupOf(int32_t faction) {
    switch (faction) {
        case 3:
            return 0;
        case 4:
            return 1;
        case 5:
            return 2;
        case 10:
            return 3;
        default:
            return -1;
    }
}

// Per-sample phase step of hz, from bandStep with the kit's rate and its phase units per hertz.
uint32_t incOf(const KitState* kit, float hz) {
    return bandStep(hz, kit->rate, kit->phasePerHz);
}

// Indices from content bytes, kept inside their tables.
uint32_t safeIndex(uint32_t index, uint32_t count) {
    // Clamps an index to the last entry: index 9 with count 6 gives 5. Count must be above 0.
    return index < count ? index : count - 1;
}

// Harmonic k of a note at f: full below 0.34 of the rate, fading to 0 at 0.46.
float harmonicGain(float k, float f, float rate) {
    // Example at a rate of 48000: k = 5 and f = 4000 give k f / rate = 0.417, so (0.46 - 0.417) /
    // 0.12 = 0.36. With k = 3 and f = 5000 the value clamps to 1.
    return clampf((0.46f - k * f / rate) / 0.12f, 0.0f, 1.0f);
}

// d scales the times and b is the brightness. Both levels, env2 and holdEnv start at 1, and
// renderFactionVoice multiplies them down by the coefficients set here.
void setupEnvelopes(const KitState* kit, Voice* voice, const FactionVoiceParamRow& P, const KitDesignParamsRow* params,
                    float d, float b) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const float rate = kit->rate;
    fv.fvLevel[0] = 1.0f;
    fv.fvLevel[1] = 1.0f;
    fv.env2 = 1.0f;
    fv.holdEnv = 1.0f;
    fv.fvLevelCoef[0] = decayOf(kit, P.env0Time * d);
    fv.fvLevelCoef[1] = decayOf(kit, (0.66f + 0.52f * d) * P.env1Time);
    // Id 1's noise burst lasts 9 ms at b = 0 and up to 21 ms at b = 1, whatever the decay factor.
    fv.dec2 = decayOf(kit, 0.009f + 0.012f * b);
    // Stored as one minus a decay coefficient because the renderer adds riseCoef times the
    // distance to 1. riseLevel therefore climbs from 0 towards 1.
    fv.riseCoef = 1.0f - decayOf(kit, 2.0f * P.riseTime);
    const float release = P.releaseTime * (0.53f + 0.47f * d);
    fv.holdDecay = decayOf(kit, release);
    fv.fvHold = static_cast<int32_t>(P.holdTime * d * rate);
    // Length covers the hold, 1.9 release times (the same release as above) and 5 ms. Example:
    // holdTime 0.2, d 1 and releaseTime 0.5 at 48000 give 48000 × 1.155 = 55440 samples.
    voice->length = static_cast<int32_t>(rate * (P.holdTime * d + 1.9f * P.releaseTime * (0.53f + 0.47f * d) + 0.005f));
    fv.fvOutLevel = P.level * (0.86f + 0.12f * params->r[DesignSustain]);
    voice->send = P.send;
}

// A retriggered tone fades the older voices of its id so the line stays
// monophonic. The new voice is already active and is left alone.
void chokeSameId(KitState* kit, Voice* voice) {
    // Matches on the id alone, so every other active voice of that id is faded, on any pad.
    const int32_t id = voice->factionVoice.factionVoiceId;
    const int32_t cut = static_cast<int32_t>(SameIdCutSeconds * kit->rate);
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* other = &kit->voices[i];
        if (other != voice && other->active != 0 && other->factionVoice.factionVoiceId == id) {
            kitChokeVoice(kit, other, SameIdChokeSeconds, cut);
        }
    }
}

void setupSingleTone(KitState* kit, Voice* voice, const FactionVoiceRow& row, float pitchFactor, float b) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const int32_t id = fv.factionVoiceId;
    const float F = row.frequency * pitchFactor * FactionVoiceRatios[safeIndex(row.ratio, FactionVoiceRatioCount)];
    fv.fvInc[0] = incOf(kit, F);
    // fvInc[1] and fvInc[2] sit just below and just above 3F, and b widens both, so they beat.
    // fvInc[3] is 4F and fvInc[4] is 2F. The modulator fvInc[5] was set by setupOwnVoice.
    fv.fvInc[1] = incOf(kit, 3.0f * F * (0.993f + 0.003f * b));
    fv.fvInc[2] = incOf(kit, 3.0f * F * (1.003f + 0.004f * b));
    fv.fvInc[3] = incOf(kit, 4.0f * F);
    fv.fvInc[4] = incOf(kit, 2.0f * F);
    // Replaces the corner that setupOwnVoice wrote: 700 Hz plus 270 b, or 370 Hz plus 270 b for id
    // 8.
    fv.fvNoiseCoef = onePoleOf(kit, (id == SlowModulatorId ? 370.0f : 700.0f) + 270.0f * b);
    // Both channels take the louder gain, so the tone plays centred at that level.
    const float gain = maxf(voice->gainL, voice->gainR);
    voice->gainL = gain;
    voice->gainR = gain;
    // Runs after the voice is set up; the loop skips the new voice by pointer.
    chokeSameId(kit, voice);
}

void setupChord(const KitState* kit, Voice* voice, const FactionVoiceRow& row, float pitchFactor, float b) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const int32_t id = fv.factionVoiceId;
    const float rate = kit->rate;
    const uint32_t chord = safeIndex(id == SecondChordId ? row.chordB : row.chord, FactionVoiceChordCount);
    const uint8_t* K = FactionVoiceChords[chord];
    const float base = 4.0f * row.frequency * pitchFactor;
    for (int j = 0; j < FactionVoiceNoteCount; ++j) {
        const float f = base * FactionVoiceRatios[safeIndex(K[j], FactionVoiceRatioCount)];
        fv.fvInc[j] = incOf(kit, f);
        fv.gain2[j] = harmonicGain(2.0f, f, rate);
        fv.gain3[j] = harmonicGain(3.0f, f, rate);
        fv.gain5[j] = harmonicGain(5.0f, f, rate);
        if (id == StrummedChordId) {
            // Note j of id 1 waits j steps, each 1.4 ms plus 2.8 ms times (1 - b). At b = 0.5 and
            // a rate of 48000 a step is 134.4 samples, so note 2 starts at sample 268.
            fv.noteStart[j] = static_cast<int32_t>(((1.0f - b) * 0.0028f + 0.0014f) * rate * static_cast<float>(j));
        } else {
            // The other chord ids start all notes together from fixed table phases.
            fv.fvPhase[j] = FactionVoiceChordPhases[j];
        }
    }
}

int32_t setupOwnVoice(KitState* kit, Voice* voice, const KitDesignParamsRow* params, const FactionVoiceRow& row,
                      float pitchFactor, float decayFactor, float b) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const int32_t id = fv.factionVoiceId;
    const FactionVoiceParamRow& P = FactionVoiceParams[id - 1];
    // Example: decay byte 50 gives 0.76 + 0.24 = 1.0, which is then multiplied by decayFactor.
    const float d = (0.76f + 0.0048f * static_cast<float>(row.decay)) * decayFactor;
    setupEnvelopes(kit, voice, P, params, d, b);
    // These corners serve chords; setupSingleTone later overwrites fvNoiseCoef for single tones.
    // fvNoiseCoef2 is the low-pass of id 1's noise.
    fv.fvNoiseCoef = onePoleOf(kit, 1400.0f + 6000.0f * b);
    fv.fvNoiseCoef2 = onePoleOf(kit, 880.0f + 930.0f * b);
    // Modulator at half the beat rate, or a quarter for id 8: 120 BPM gives 1 Hz, or 0.5 Hz for id
    // 8.
    fv.fvInc[5] = incOf(kit, (id == SlowModulatorId ? 0.25f : 0.5f) * kitTempo(kit) / 60.0f);
    if (isSingleToneId(id)) {
        setupSingleTone(kit, voice, row, pitchFactor, b);
    } else {
        setupChord(kit, voice, row, pitchFactor, b);
    }
    // Always 1, so the voice is taken.
    return 1;
}

// Tone frequencies (Hz before the pitch factor), decay times (s before the
// decay factor), noise corners (Hz), burst times (s) and send of the layer.
struct LayerRow {
    float tone0;
    // Each *Bright field is added, times b, to the field before it.
    float tone0Bright;
    float tone1;
    float tone1Bright;
    float level0Time;
    float level0Bright;
    float level1Time;
    float level1Bright;
    float burstTime;
    float noiseHz;
    float noiseBright;
    float noise2Hz;
    float noise2Bright;
    float burstA;
    float burstABright;
    float burstB;
    float burstBBright;
    float send;
};

// Rows for ids 11..14 in order, indexed by id - FirstLayerFactionVoiceId.
const LayerRow LayerRows[4] = {
    // id 11
    {535.0f, 242.0f, 1100.0f, 460.0f, 0.052f, 0.026f, 0.033f, 0.0f, 0.029f, 3700.0f, 2000.0f, 750.0f, 350.0f, 0.006f,
     0.006f, 0.015f, 0.006f, 0.35f},
    // id 12
    {322.0f, 62.0f, 679.0f, 144.0f, 0.102f, 0.043f, 0.081f, 0.0f, 0.051f, 2200.0f, 1600.0f, 485.0f, 180.0f, 0.009f,
     0.005f, 0.02f, 0.007f, 0.55f},
    // id 13
    {143.0f, 34.0f, 254.0f, 45.0f, 0.235f, 0.092f, 0.22f, 0.095f, 0.078f, 3400.0f, 1800.0f, 400.0f, 140.0f, 0.011f,
     0.007f, 0.055f, 0.017f, 0.97f},
    // id 14
    {192.0f, 60.0f, 855.0f, 300.0f, 0.093f, 0.028f, 0.052f, 0.0f, 0.033f, 3900.0f, 1700.0f, 520.0f, 210.0f, 0.005f,
     0.003f, 0.013f, 0.003f, 0.37f},
};

// Writes only the fv* fields and the send; length, attack and the rest of the voice keep their
// values.
void setupLayer(const KitState* kit, Voice* voice, float pitchFactor, float decayFactor, float b) {
    FactionVoiceRegion& fv = voice->factionVoice;
    const LayerRow& L = LayerRows[fv.factionVoiceId - FirstLayerFactionVoiceId];
    const float F = pitchFactor;
    const float D = decayFactor;
    const float rate = kit->rate;
    // Example for id 11 with b = 0.5 and pitch factor 1: 535 + 121 = 656 Hz.
    fv.fvInc[0] = incOf(kit, (L.tone0 + L.tone0Bright * b) * F);
    fv.fvInc[1] = incOf(kit, (L.tone1 + L.tone1Bright * b) * F);
    fv.fvLevelCoef[0] = decayOf(kit, (L.level0Time + L.level0Bright * b) * D);
    fv.fvLevelCoef[1] = decayOf(kit, (L.level1Time + L.level1Bright * b) * D);
    fv.fvBurstCoef = decayOf(kit, L.burstTime * D);
    fv.fvNoiseCoef = onePoleOf(kit, L.noiseHz + L.noiseBright * b);
    fv.fvNoiseCoef2 = onePoleOf(kit, L.noise2Hz + L.noise2Bright * b);
    // Burst times in samples from the start: id 11 at b = 0 and a rate of 48000 gives 288 and 720.
    fv.fvBurstAtA = static_cast<int32_t>((L.burstA + L.burstABright * b) * rate);
    fv.fvBurstAtB = static_cast<int32_t>((L.burstB + L.burstBBright * b) * rate);
    voice->send = L.send;
    fv.fvLevel[0] = 1.0f;
    fv.fvLevel[1] = 1.0f;
    fv.fvBurst = 1.0f;
}

}  // namespace

int32_t factionVoiceIdOf(int32_t faction, uint32_t pad, int32_t design) {
    // Designs repeat in twelves, and the first ten of each twelve count as early: design 21
    // (remainder 9) is early, design 22 is not.
    const bool early = design % 12 <= 9;
    switch (faction) {
        case 3:
            return pad == 1 ? 14 : pad == 4 ? 11 : pad == 9 ? 5 : pad == 15 ? 6 : 0;
        case 4:
            return pad == 9 ? 1 : pad == 15 ? 2 : 0;
        case 5:
            if (pad == 4) {
                return early ? 12 : 0;
            }
            // In late designs, faction 5 uses ids 9 and 10 in place of 3 and 4.
            return pad == 9 ? (early ? 3 : 9) : pad == 15 ? (early ? 4 : 10) : 0;
        case 10:
            return pad == 1 ? 13 : pad == 9 ? 7 : pad == 15 ? 8 : 0;
        default:
            return 0;
    }
}

int32_t setupFactionVoice(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                          float decayFactor, float v) {
    const int32_t id = factionVoiceIdOf(voice->faction, static_cast<uint32_t>(voice->pad), kit->design);
    const int32_t group = groupOf(voice->faction);
    if (id == 0 || group < 0) {
        return 0;
    }
    FactionVoiceRegion& fv = voice->factionVoice;
    fv.factionVoiceId = id;
    const FactionVoiceRow& row = FactionVoiceRows[group][kit->design % 12];
    // Velocity above 0.7, the row's brightness byte and the header's metal and snap amounts all
    // raise b. Example: v 0.7, byte 50, metal 0.5 and snap 0.5 give 0.37 + 0.1 + 0.05 = 0.52.
    const float b = clampf(0.14f * (v - 0.7f) + 0.0074f * static_cast<float>(row.brightness) +
                               0.2f * voice->metalAmount + 0.1f * voice->snapAmount,
                           0.0f, 1.0f);
    fv.fvBright = b;
    // Layer ids return 0 after writing their fields.
    if (id >= FirstLayerFactionVoiceId) {
        setupLayer(kit, voice, pitchFactor, decayFactor, b);
        return 0;
    }
    return setupOwnVoice(kit, voice, params, row, pitchFactor, decayFactor, b);
}
