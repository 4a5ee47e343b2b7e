/*
 * Starts a tonal voice on pad 9 or 15 for factions 8 to 13, except 10. The faction picks a group,
 * and the pad picks one of that group's two patch ids. Older voices of the same id are choked
 * first; for the gated note, the age of the youngest pad-0 voice is measured at the same time.
 * setupCommon sets the tone, colour, motion and drive values that each per-id set-up reads. That
 * set-up fills the oscillators, filter and mod depth, and setupEnvelopeAndLength turns the id's
 * Shape into envelope decays, length, gain and send. A Patch carries the per-hit values through
 * these steps, and only the gated note rewrites its Q.
 */
#include "engine/models/tonal_a.h"

#include "engine/data/kit_design_tables.h"
#include "engine/data/tonal_a_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"
#include "engine/voice.h"

namespace {

constexpr int32_t FirstTonalFaction = 8;
constexpr int32_t LastTonalFaction = 13;
// Lies inside the tonal range but has no patch.
constexpr int32_t FactionWithoutTonal = 10;

// A phase given in cycles; every phase of the patches is exact in 32 bits.
constexpr uint32_t cycles(double c) {
    return static_cast<uint32_t>(c * static_cast<double>(PhaseTurn));
}

// Per-hit values for the set-up helpers. v is the clamped velocity, root the tuned root in Hz, and
// sixteenth is 15 / tempo seconds.
struct Patch {
    const KitState* kit;
    const TonalRowA* row;
    int32_t design;
    int32_t pad;
    float v;
    float root;
    float sixteenth;
    float Q;  // decay time, s
};

// R(k): the frequency ratio of k semitones.
float semitones(uint32_t k) {
    // For example, k = 14 gives SemitoneRatios[2] · 2, one octave plus two semitones.
    return SemitoneRatios[k % 12u] * static_cast<float>(1u << (k / 12u));
}

void setOsc(const KitState* kit, TonalOscillator* osc, float hz, uint32_t phase) {
    osc->increment = bandStep(hz, kit->rate, kit->phasePerHz);
    osc->dt = static_cast<float>(osc->increment) / PhaseTurn;
    // dt is the increment as a share of a turn. Clamping dt at 1e-6 caps invDt at 1e6, so a zero
    // increment never divides by zero.
    osc->invDt = 1.0f / maxf(osc->dt, 1e-6f);
    osc->phase = phase;
}

// Filter coefficient of a corner in Hz.
float filterGain(const KitState* kit, float hz) {
    const float share = hz / kit->rate;
    // Shares below 0.00001 are raised to it and shares above 0.213 are capped. For example, 1 kHz
    // at 48 kHz gives x ≈ 0.0654 and a result of ≈ 0.0656.
    const float x = share < 0.00001f ? 3.1415927f * 0.00001f : 3.1415927f * minf(share, 0.213f);
    return x * (0.38f * (x * x) + 1.0f);
}

void setFilter(const KitState* kit, TonalARegion* t, float low, float high, float damping) {
    t->filterBase = filterGain(kit, low);
    // The depth is never negative: a high corner below the low one gives no sweep.
    t->filterDepth = maxf(filterGain(kit, high) - filterGain(kit, low), 0.0f);
    t->filterDamping = damping;
}

// Whether the row's bytes lie inside the tables the patch reads.
bool rowFits(const TonalRowA& row, int32_t id) {
    // A root below the lowest note would make a negative offset, which turns into a huge value
    // when cast to uint32 for semitones.
    if (row.rootNote < TonalLowestRootNote) {
        return false;
    }
    // Only the two chord ids index a chord or voicing table with interval.
    if (id == TonalAStrummedChord || id == TonalAChorusChord) {
        return row.interval < TonalChordRowCount;
    }
    return true;
}

// The same id fades under its new note; an id-7 note measures how recently
// a kick struck.
float chokeSameId(KitState* kit, int32_t id) {
    // Chords fade over 19 ms and other ids over 6 ms. A same-id voice that would outlast 1.55
    // times that time is cut: at 48 kHz a 6 ms cut is 447 samples from now.
    const float seconds = (id == TonalAStrummedChord || id == TonalAChorusChord) ? 0.019f : 0.006f;
    const float multiplier = decayCoefficient(seconds, kit->rate);
    const int32_t cut = static_cast<int32_t>(seconds * kit->rate * 1.55f) + 1;
    // Stays at 2 s when no pad-0 voice is active, which gives the gated note no duck.
    float kickAge = 2.0f;
    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = &kit->voices[i];
        if (voice->active == 0) {
            continue;
        }
        if (voice->tonalA.tonalAId == id) {
            voice->chokeMultiplier = minf(voice->chokeMultiplier, multiplier);
            if (voice->position + cut < voice->length) {
                voice->length = voice->position + cut;
            }
        }
        if (id == TonalAGatedNote && voice->pad == 0) {
            kickAge = minf(kickAge, static_cast<float>(voice->position) * kit->invRate);
        }
    }
    return kickAge;
}

// Each macro is centred (metal at 0.35, velocity at 0.74, snap at 0.5, drift at 0.35), so at those
// values the row percentages pass through. The results are clamped to 0..1; voiceDrive is not.
void setupCommon(const Patch& p, TonalARegion* t) {
    const float* macros = p.kit->macros;
    const float metal = macros[MacroMetal];
    const TonalRowA& row = *p.row;
    t->toneA = clampf(static_cast<float>(row.tonePercent) / 100.0f + 0.34f * (metal - 0.35f) + 0.22f * (p.v - 0.74f) +
                          0.15f * (macros[MacroSnap] - 0.5f),
                      0.0f, 1.0f);
    t->colourA = clampf(static_cast<float>(row.colourPercent) / 100.0f + 0.17f * (metal - 0.35f), 0.0f, 1.0f);
    t->motionA =
        clampf(static_cast<float>(row.motionPercent) / 100.0f + 0.32f * (macros[MacroDrift] - 0.35f), 0.0f, 1.0f);
    t->voiceDrive = 1.02f + 0.34f * KitDesignParams[p.design].r[DesignDrive] + 0.3f * macros[MacroDrive];
    t->env1 = 1.0f;
    t->env2 = 1.0f;
}

void setupSaws(const Patch& p, TonalARegion* t, int32_t id) {
    const KitState* kit = p.kit;
    const float drift = kit->macros[MacroDrift];
    // Detuned saws sound an octave up plus the row interval, and the saw bass sits at the root.
    // For example, colour 0.5 and drift 0.35 give det ≈ 0.0057, spreading osc[0] and osc[1] about
    // ±0.57%.
    const float f = id == TonalADetunedSaws ? 2.0f * p.root * semitones(p.row->interval) : p.root;
    const float det = (0.006f * t->colourA + 0.002f) * (1.0f + 0.42f * drift);
    setOsc(kit, &t->osc[0], f * (1.0f - det), cycles(0.2109375));
    setOsc(kit, &t->osc[1], f * (1.0f + det), id == TonalADetunedSaws ? cycles(0.41015625) : cycles(0.31640625));
    setOsc(kit, &t->osc[2], f, 0);
    setOsc(kit, &t->osc[3], 2.003f * f, cycles(0.75));
    if (id == TonalADetunedSaws) {
        // osc[6] runs at a low rate in Hz: 2.1 to 6 Hz here, and 0.58 to 2.48 Hz for the bass.
        setOsc(kit, &t->osc[6], 2.1f + 3.9f * t->motionA, cycles(0.109375));
        setFilter(kit, t, 185.0f + 590.0f * t->toneA, 1050.0f + 4100.0f * t->toneA, 0.96f - 0.3f * t->motionA);
    } else {
        setOsc(kit, &t->osc[6], 0.58f + 1.9f * t->motionA, cycles(0.109375));
        setFilter(kit, t, 95.0f + 290.0f * t->toneA, 580.0f + 2450.0f * t->toneA, 0.96f - 0.3f * t->motionA);
    }
    t->modDepthA = 0.15f + 0.29f * t->motionA;
}

void setupResonantBell(const Patch& p, TonalARegion* t) {
    const KitState* kit = p.kit;
    const float B = 0.000055f * (t->colourA + 0.4f);
    for (int k = 1; k <= 6; ++k) {
        const float kf = static_cast<float>(k);
        // Partial k sits at k · root, stretched by 1 + k²·B, so higher partials go progressively
        // sharp.
        setOsc(kit, &t->osc[k - 1], kf * p.root * (1.0f + kf * kf * B), 0);
    }
    const float* P = TonalPartialsA[(p.design % 12) % 4];
    t->partialLevel[0] = P[0];
    // The first partial keeps its table level; the others scale with velocity and tone.
    for (int k = 2; k <= 6; ++k) {
        t->partialLevel[k - 1] = P[k - 1] * (0.67f + 0.19f * p.v + 0.48f * t->toneA);
    }
    t->smoothCoef = onePoleCoefficient(1080.0f + 2100.0f * t->toneA, kit->invRate);
    t->resonatorCoef = clampf(TwoPi * (168.0f + 177.0f * t->colourA) / kit->rate, 0.002f, 0.29f);
    t->modDepthA = 0.12f + 0.35f * p.v;
}

void setupStrummedChord(const Patch& p, TonalARegion* t) {
    const KitState* kit = p.kit;
    const uint8_t* chord = TonalChordsA[p.row->interval];
    // Five chord notes two octaves up. Each level is full up to 0.25 of the sample rate and fades
    // to zero at 0.43.
    for (int j = 0; j < 5; ++j) {
        const float f = 4.0f * p.root * semitones(chord[j]);
        setOsc(kit, &t->osc[j], f, 0);
        t->partialLevel[j] = TonalChordLevels[j] * clampf((0.43f - f / kit->rate) / 0.18f, 0.0f, 1.0f);
    }
    setOsc(kit, &t->osc[6], 3.9f + 2.2f * t->motionA, cycles(0.51953125));
    t->smoothCoef = onePoleCoefficient(2300.0f + 4500.0f * t->toneA, kit->invRate);
    t->strumSamples = static_cast<int32_t>((0.00045f + 0.00165f * t->colourA) * kit->rate);
    t->modDepthA = 0.08f + 0.1f * t->motionA;
}

void setupFmTone(const Patch& p, TonalARegion* t) {
    const KitState* kit = p.kit;
    const int32_t slot = p.design % 12;
    // Slots 5 and 8 sound an octave up; the modulator ratio comes from slot % 4.
    const float f = (slot == 5 || slot == 8 ? 2.0f : 1.0f) * p.root;
    setOsc(kit, &t->osc[0], f, 0);
    setOsc(kit, &t->osc[1], f * TonalModRatiosA[slot % 4], 0);
    setOsc(kit, &t->osc[2], 2.001f * f, 0);
    t->smoothCoef = onePoleCoefficient(1150.0f + 3800.0f * t->toneA, kit->invRate);
    t->modDepthA = (0.65f + 0.38f * p.v) * (0.105f + 0.215f * t->colourA);
}

void setupPulseLead(const Patch& p, TonalARegion* t) {
    const KitState* kit = p.kit;
    // The sub oscillator at 0.502 · f sits just above an octave below the two detuned leads.
    const float f = 4.0f * p.root * semitones(p.row->interval);
    setOsc(kit, &t->osc[0], f, cycles(0.09375));
    setOsc(kit, &t->osc[1], f * (1.0f + 0.003f * t->colourA), cycles(0.171875));
    setOsc(kit, &t->osc[2], 0.502f * f, 0);
    setOsc(kit, &t->osc[6], 3.2f + 2.7f * t->motionA, cycles(0.125));
    setFilter(kit, t, 290.0f + 380.0f * t->toneA, 1550.0f + 2950.0f * t->toneA, 0.48f + 0.12f * (1.0f - t->colourA));
    t->modDepthA = 0.09f + 0.14f * t->motionA;
}

// Takes the Patch by pointer because it replaces Q. The gate becomes a 0.49 to 0.92 share of a
// sixteenth: decay9Ms 70 with decay 0.5 gives 0.7.
void setupGatedNote(Patch* p, TonalARegion* t, float kickAge) {
    const KitState* kit = p->kit;
    const float decay = kit->macros[MacroDecay];
    setOsc(kit, &t->osc[0], p->root, 0);
    setOsc(kit, &t->osc[1], p->root, cycles(0.5));
    setFilter(kit, t, 135.0f + 225.0f * t->toneA, 1550.0f + 2900.0f * t->toneA, 0.78f - 0.22f * t->colourA);
    p->Q = p->sixteenth * clampf(static_cast<float>(p->row->decay9Ms) * 0.01f * (0.72f + 0.56f * decay), 0.49f, 0.92f);
    // The duck is 0.88 when a kick struck just now and falls linearly to zero for kicks 21 ms old
    // or more.
    t->kickDuck = 0.88f * clampf(1.0f - kickAge / 0.021f, 0.0f, 1.0f);
    t->kickDuckDecay = decayCoefficient(0.033f, kit->rate);
}

void setupFmSaw(const Patch& p, TonalARegion* t) {
    const KitState* kit = p.kit;
    const float f = 4.0f * p.root * semitones(p.row->interval);
    setOsc(kit, &t->osc[0], f, cycles(0.19921875));
    setOsc(kit, &t->osc[1], 2.002f * f, 0);
    setOsc(kit, &t->osc[2], 1.5006f * f, cycles(0.125));
    setOsc(kit, &t->osc[6], 2.6f + 5.0f * t->motionA, cycles(0.375));
    setFilter(kit, t, 320.0f + 440.0f * t->toneA, 1800.0f + 4800.0f * t->toneA, 0.28f + 0.14f * (1.0f - t->colourA));
    t->modDepthA = 0.054f + 0.14f * t->colourA;
}

void setupPulseBass(const Patch& p, TonalARegion* t) {
    const KitState* kit = p.kit;
    // A root oscillator and an octave above it, started at different phases.
    setOsc(kit, &t->osc[0], p.root, cycles(0.28125));
    setOsc(kit, &t->osc[1], 2.0f * p.root, cycles(0.75390625));
    setFilter(kit, t, 125.0f + 280.0f * t->toneA, 740.0f + 2100.0f * t->toneA, 0.98f - 0.19f * t->colourA);
    t->modDepthA = 0.34f + 0.33f * t->colourA + 0.11f * p.v;
}

// Reached for every id without its own case.
void setupChorusChord(const Patch& p, TonalARegion* t) {
    const KitState* kit = p.kit;
    const float rate = kit->rate;
    const float drift = kit->macros[MacroDrift];
    const uint8_t* voicing = TonalVoicingsA[p.row->interval];
    // The second and fourth notes go flat and sharp by an amount that grows with drift.
    const float detune[4] = {1.0f, 1.0f - 0.0012f * (drift + 0.6f), 1.0f, 1.0f + 0.0017f * (drift + 0.6f)};
    float f0 = 0.0f;
    for (int j = 0; j < 4; ++j) {
        const float f = 4.0f * p.root * semitones(voicing[j]);
        if (j == 0) {
            f0 = f;
        }
        setOsc(kit, &t->osc[j], f * detune[j], static_cast<uint32_t>(j + 1) * 655360000u);  // (j + 1) * 625/4096
        // Levels are full up to 0.30 of the sample rate and fade to zero at 0.45.
        t->partialLevel[j] = TonalVoicingLevels[j] * clampf((0.45f - f / rate) / 0.15f, 0.0f, 1.0f);
    }
    setOsc(kit, &t->osc[4], f0 * (1.0025f + 0.003f * t->colourA), cycles(0.567169189453125));
    setOsc(kit, &t->osc[6], 0.55f + 0.6f * t->motionA, cycles(0.03125));
    setFilter(kit, t, 390.0f + 520.0f * t->toneA, 1640.0f + 3100.0f * t->toneA, 1.15f - 0.29f * t->colourA);
    // The chorus runs at a reduced rate near 4.7 kHz: at 48 kHz the step is 11 samples and
    // chorusRate ≈ 4364 Hz.
    t->chorusDecimation = static_cast<int32_t>(rate / 4700.0f) + 1;
    t->chorusInvDecimation = 1.0f / static_cast<float>(t->chorusDecimation);
    t->chorusRate = rate / static_cast<float>(t->chorusDecimation);
}

// t1 and t2 are the decay times in seconds of env1 and env2; level scales the gain, and send is
// the voice's send.
struct Shape {
    float attack;  // s
    float hold;    // share of Q
    float t1;
    float t2;
    float level;
    float send;
};

// The gated note ties its main decay to the sixteenth rather than to Q. The default covers every
// id without its own case.
Shape shapeOf(int32_t id, const Patch& p, const TonalARegion* t) {
    const float Q = p.Q;
    const float tone = t->toneA;
    const float colour = t->colourA;
    switch (id) {
        case TonalADetunedSaws:
            return {0.0015f, 0.19f, 0.57f * Q, 0.042f, 0.76f, 0.11f};
        case TonalASawBass:
            return {0.0045f, 0.26f, 0.69f * Q, 0.042f, 0.74f, 0.055f};
        case TonalAResonantBell:
            return {0.0017f, 0.045f, 0.24f * Q, 0.013f + 0.009f * (1.0f - tone), 0.72f, 0.12f};
        case TonalAStrummedChord:
            return {0.0022f, 0.065f, 0.28f * Q, 0.118f + 0.072f * tone, 0.88f, 0.48f};
        case TonalAFmTone:
            return {0.0015f, 0.095f, 0.52f * Q, 0.021f, 0.7f, 0.033f};
        case TonalAPulseLead:
            return {0.0025f, 0.16f, 0.67f * Q, 0.05f + 0.03f * colour, 0.7f, 0.22f};
        case TonalAGatedNote:
            return {0.00085f + 0.00085f * (1.0f - p.kit->macros[MacroSnap]),
                    0.23f + 0.13f * colour,
                    (0.29f + 0.25f * tone) * p.sixteenth,
                    0.01f,
                    0.82f,
                    0.008f};
        case TonalAFmSaw:
            return {0.0017f, 0.04f, 0.62f * Q, 0.034f, 0.69f, 0.36f};
        case TonalAPulseBass:
            return {0.0028f, 0.2f, 0.51f * Q, 0.043f, 0.76f, 0.055f};
        default:
            return {0.01f + 0.014f * (1.0f - tone), 0.22f, 0.77f * Q, 0.084f, 0.88f, 0.52f};
    }
}

void setupEnvelopeAndLength(KitState* kit, Voice* voice, const Patch& p, int32_t id) {
    TonalARegion* t = &voice->tonalA;
    const float rate = kit->rate;
    const float Q = p.Q;
    const Shape s = shapeOf(id, p, t);
    voice->attackLength = static_cast<int32_t>(s.attack * rate) + 1;
    voice->attackInverse = 1.0f / static_cast<float>(voice->attackLength);
    // The hold is a share of Q, and the release decays over the remaining share.
    t->holdSamples = static_cast<int32_t>(s.hold * Q * rate);
    t->env1Decay = decayPerSample(s.t1, rate);
    t->env2Decay = decayPerSample(s.t2, rate);
    t->releaseDecayA = decayPerSample((1.0f - s.hold) * Q, rate);
    // The gated note ends before 0.982 of a sixteenth. For the others, attack 0.0015, Q 0.5 and
    // hold 0.19 give 0.0015 + 0.5 · 1.3726 + 0.008 ≈ 0.696 s.
    const float seconds = id == TonalAGatedNote ? minf(1.27f * Q + 0.002f, 0.982f * p.sixteenth)
                                                : s.attack + Q * (1.46f - 0.46f * s.hold) + 0.008f;
    voice->length = static_cast<int32_t>(rate * seconds) + 1;
    // v = 1 gives the full shape level, and v = 0.5 gives 0.37 of it.
    const float level = (0.52f * p.v + 0.48f) * p.v * s.level;
    voice->gainL = level;
    voice->gainR = level;
    voice->send = s.send;
}

}  // namespace

// Returns 1 when a voice starts. Every return of 0 happens before any choke or voice change.
int32_t setupTonalA(KitState* kit, uint32_t pad, float velocity) {
    if (!kitIsInitialised(kit) || kit->design < 0 || kit->design >= KitDesignCount) {
        return 0;
    }
    const int32_t faction = kit->faction;
    if (faction < FirstTonalFaction || faction > LastTonalFaction || faction == FactionWithoutTonal) {
        return 0;
    }
    const int32_t group = TonalGroupA[faction - FirstTonalFaction];
    // Any pad other than 15 plays, and is started on, pad 9's patch.
    const int32_t padOfPatch = pad == 15 ? 15 : 9;
    // For example, group 2 on pad 15 gives id 6 and on any other pad id 5.
    const int32_t id = 2 * group + (padOfPatch == 9 ? 1 : 2);
    const int32_t design = kit->design;
    const TonalRowA& row = TonalRowsA[group][design % 12];
    if (!rowFits(row, id)) {
        return 0;
    }

    const float kickAge = chokeSameId(kit, id);
    Voice* voice = kitStartVoice(kit, static_cast<uint32_t>(padOfPatch));
    voice->envelopeLevel[1] = 0.0f;  // only the first level follows the note
    voice->voiceKind = TonalKind;
    // Seeds the voice's noise from the kit's, advancing the kit noise by one step.
    voice->noiseState = noiseNext(&kit->noiseState);
    TonalARegion* t = &voice->tonalA;
    t->tonalAId = id;

    const float decay = kit->macros[MacroDecay];
    const float tempo = kitTempo(kit);
    const float pitch = tunePitchRatio(kit->macros[MacroTune]);
    Patch p;
    p.kit = kit;
    p.row = &row;
    p.design = design;
    p.pad = padOfPatch;
    p.v = clampf(velocity, 0.0f, 1.0f);
    // The root is 32.703197 Hz raised by the row's semitone offset above the lowest root, then
    // scaled by the tune ratio.
    p.root = 32.703197f * semitones(static_cast<uint32_t>(row.rootNote - TonalLowestRootNote)) * pitch;
    p.sixteenth = 15.0f / tempo;
    const uint16_t decayMs = padOfPatch == 9 ? row.decay9Ms : row.decay15Ms;
    // For example, decay 0.5 and decayMs 400 give (0.45 + 0.55) · 0.4 = 0.4 s.
    p.Q = (0.9f * decay + 0.55f) * static_cast<float>(decayMs) * 0.001f;

    // Must run before the per-id set-ups, which read toneA, colourA and motionA.
    setupCommon(p, t);
    switch (id) {
        case TonalADetunedSaws:
        case TonalASawBass:
            setupSaws(p, t, id);
            break;
        case TonalAResonantBell:
            setupResonantBell(p, t);
            break;
        case TonalAStrummedChord:
            setupStrummedChord(p, t);
            break;
        case TonalAFmTone:
            setupFmTone(p, t);
            break;
        case TonalAPulseLead:
            setupPulseLead(p, t);
            break;
        case TonalAGatedNote:
            setupGatedNote(&p, t, kickAge);
            break;
        case TonalAFmSaw:
            setupFmSaw(p, t);
            break;
        case TonalAPulseBass:
            setupPulseBass(p, t);
            break;
        default:
            setupChorusChord(p, t);
            break;
    }
    // Runs after the per-id set-up so that it sees the gated note's rewritten Q.
    setupEnvelopeAndLength(kit, voice, p, id);
    kitRaiseTail(kit, voice->length, kitBusTail(kit));
    return 1;
}
