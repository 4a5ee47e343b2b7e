// PluckedString set-up and its per-sample step: a decimated delay line with
// averaging feedback, read between two decimated samples by linear
// interpolation so that low strings need no more than 96 stored samples.
#include "engine/models/plucked_string.h"

#include "engine/data/kit_design_tables.h"
#include "engine/dsp.h"
#include "engine/kit_state.h"
#include "engine/models/layer_pads.h"

namespace {

// The string's base frequency for the voice's pad, before the pitch factor.
float stringBaseHz(const KitState* kit, const Voice* voice, const float* r) {
    switch (voice->voiceKind) {
        case HatKind:
            return (voice->pad == 12 ? 425.0f : 780.0f) * (1.0f + 0.34f * r[DesignTone]);
        case TomKind:
            return 1.501f * KitDesignTunings[kit->design].tomHz[layerTomIndex(voice->pad)];
        case RimKind:
            return 2.25f * r[DesignMidHz];
        case PercussionKind:
            return 3.76f * r[DesignMidHz];
        default:
            // Snare and clap pads: these become faction snares and the
            // string is never heard.
            return 1.61f * r[DesignSnareHz];
    }
}

void sizeTheLine(PluckedStringRegion& s, float rate, float hz) {
    // NaN falls to the lowest string too.
    const float f = hz > StringLowestHz ? hz : StringLowestHz;
    const float period = rate / f;
    s.stringDecimation = static_cast<int32_t>(period / StringSamplesPerPeriod) + 1;
    s.stringStep = 1.0f / static_cast<float>(s.stringDecimation);
    int32_t length = static_cast<int32_t>(period / static_cast<float>(s.stringDecimation) + 0.25f);
    if (length < StringShortestLine) {
        length = StringShortestLine;
    }
    if (length > StringLineSize) {
        length = StringLineSize;
    }
    s.stringLength = length;
}

// A triangle pluck with its peak placed by the design's DesignSnap,
// roughened by one noise draw per element from the voice's own generator.
void pluckTheLine(PluckedStringRegion& s, Voice* voice, const float* r) {
    const float peak = 0.17f * (1.0f - r[DesignSnap]) + 0.19f;
    const float roughness = 0.25f * voice->snapAmount + 0.07f;
    const float length = static_cast<float>(s.stringLength);
    for (int32_t j = 0; j < s.stringLength; ++j) {
        const float p = static_cast<float>(j) / length;
        const float tri = p < peak ? p / peak : (1.0f - p) / (1.0f - peak);
        const float n = noiseBipolar(noiseNext(&voice->noiseState));
        s.stringLine[j] = 0.83f * (2.0f * tri - 1.0f) + roughness * n;
    }
}

}  // namespace

void setupPluckedString(KitState* kit, Voice* voice, const KitDesignParamsRow* params, float pitchFactor) {
    if (kit == nullptr || voice == nullptr || params == nullptr) {
        return;
    }
    const float* r = params->r;
    PluckedStringRegion& s = voice->pluckedString;
    sizeTheLine(s, kit->rate, stringBaseHz(kit, voice, r) * pitchFactor);
    s.stringFeedback = 0.06f * r[DesignSustain] + 0.925f + 0.006f * voice->metalAmount;
    s.stringDrive = 0.0012f;
    pluckTheLine(s, voice, r);
}

float advancePluckedString(Voice* voice, float svfOut, float level1) {
    PluckedStringRegion& s = voice->pluckedString;
    // The wraps test >= rather than equality so that a voice whose string
    // was never set up (length and decimation 0) stays inside the line.
    if (s.stringCount == 0) {
        const float h = s.stringLine[s.stringIndex];
        s.stringLine[s.stringIndex] =
            s.stringFeedback * (h + s.stringPrev) * 0.5f + (svfOut - 0.3f * h) * s.stringDrive * level1;
        s.stringFrom = s.stringTo;
        s.stringPrev = h;
        s.stringTo = h;
        const int32_t next = s.stringIndex + 1;
        s.stringIndex = next >= s.stringLength ? 0 : next;
    }
    const int32_t m = s.stringCount;
    s.stringCount = m + 1 >= s.stringDecimation ? 0 : m + 1;
    const float out = s.stringFrom + (s.stringTo - s.stringFrom) * s.stringStep * static_cast<float>(m + 1);
    s.stringOut = out;
    return out;
}
