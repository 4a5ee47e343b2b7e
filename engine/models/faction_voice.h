// FactionVoice: chords and pitched tones of pads 1, 4, 9 and 15 in
// factions 3, 4, 5 and 10. Ids 1..10 are voices of their own (additive
// chords or single tones); ids 11..14 are a layer over the layered voice,
// which renderFactionVoiceLayer plays from the fields named fv* below.
#pragma once

#include <cstdint>

struct KitState;
struct Voice;
struct KitDesignParamsRow;

constexpr int32_t FirstLayerFactionVoiceId = 11;  // ids 11..14 continue as a layered voice
constexpr int32_t LastFactionVoiceId = 14;

// factionVoiceId 1..14 (0 = none). The kit's mix (mixSamples in
// engine/kit_render.cpp) reads it: ids 1 and 2 are lowered by the kit's duck
// envelope.
struct FactionVoiceRegion {
    uint32_t fvPhase[6];  // tone phases 0..4, modulator phase 5; the layer uses 0 and 1
    uint32_t fvInc[6];
    int32_t factionVoiceId;
    int32_t noteStart[4];  // position at which chord note j starts sounding
    int32_t fvHold;        // samples before holdEnv starts to fall
    int32_t fvBurstAtA;
    int32_t fvBurstAtB;
    float fvLevel[2];  // env0 and env1 of ids 1..10; the layer's two tone levels
    float env2;        // id 1's noise burst
    float riseLevel;   // starts 0
    float holdEnv;
    float fvLevelCoef[2];  // dec0 and dec1
    float dec2;
    float riseCoef;
    float holdDecay;
    float fvOutLevel;
    float fvBright;  // 0..1
    float gain2[4];  // per-note levels of harmonics 2, 3 and 5, faded out near the rate's half
    float gain3[4];
    float gain5[4];
    float fvNoiseLp;     // the tone low-pass of ids 1..10; the layer's wider noise low-pass
    float fvNoiseCoef;   // its coefficient
    float fvNoiseLp2;    // id 1's noise low-pass; the layer's narrower one (its noise band lies between the two)
    float fvNoiseCoef2;  // its coefficient
    float fvBurst;       // ids 11..14
    float fvBurstCoef;
};

// A chain set-up works on the voice that kitTriggerPad has allocated and
// whose common header it has written; v is the velocity clamped to 0..1.
// kitTriggerPad raises the tail after the chain.
// Tried after TonalB: 1 when it took the voice (ids 1..10), which ends the
// chain; 0 for ids 11..14 (whose fields it has written) and when the pad
// and faction give no id, and the chain goes on.
int32_t setupFactionVoice(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor,
                          float decayFactor, float v);

// One sample of a faction voice of ids 1..10 (called by renderLayeredVoice).
float renderFactionVoice(const KitState* kit, Voice* voice);

// Ids 4, 6, 8 and 10 play one pitched tone with its overtones; the other
// ids below FirstLayerFactionVoiceId play chords.
inline bool isSingleToneId(int32_t id) {
    return id == 4 || id == 6 || id == 8 || id == 10;
}

// The id a pad of a design gets (0 = none): pads 1, 4, 9 and 15 of
// factions 3, 4, 5 and 10.
int32_t factionVoiceIdOf(int32_t faction, uint32_t pad, int32_t design);
