#include "engine/kit_render.h"

#include <cstring>

#include "engine/kit_bus.h"
#include "engine/models/layered_voice.h"

namespace {

// Block-local working memory: the fixed sizes are why one call renders at
// most 96 frames.
struct BlockScratch {
    float sendL[MaxKitBlockFrames];
    float sendR[MaxKitBlockFrames];
    float duckGain[MaxKitBlockFrames];
    float padRamp[KitPadCount][MaxKitBlockFrames];
    bool padMoving[KitPadCount];
};

// Glides every pad whose level differs from its target, frame by frame, and
// lands it on the target when the block leaves it within 2e-5.
void rampPadLevels(KitState* kit, BlockScratch* scratch, int32_t frames) {
    const float coef = kit->smoothingCoef;
    for (int p = 0; p < KitPadCount; ++p) {
        float current = kit->padLevelCurrent[p];
        const float target = kit->padLevelTarget[p];
        scratch->padMoving[p] = current != target;
        if (!scratch->padMoving[p]) {
            continue;
        }
        for (int32_t k = 0; k < frames; ++k) {
            current += coef * (target - current);
            scratch->padRamp[p][k] = current;
        }
        if (absf(current - target) < 2e-5f) {
            current = target;
        }
        kit->padLevelCurrent[p] = current;
    }
}

void runDuck(KitState* kit, BlockScratch* scratch, int32_t frames) {
    DuckEnvelope& duck = kit->duck;
    for (int32_t k = 0; k < frames; ++k) {
        if (duck.attackLeft > 0) {
            duck.attackLeft -= 1;
            duck.value += duck.attackCoef * (duck.depth - duck.value);
        } else {
            duck.value *= duck.release;
            if (duck.value < 1e-5f) {
                duck.value = 0.0f;
            }
        }
        scratch->duckGain[k] = 1.0f - duck.value;
    }
}

// A slice of one model's samples and side values, its renderer called
// directly (a call the compiler may inline).
template <float (*render)(const KitState*, Voice*)>
void renderSliceOf(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        sample[k] = render(kit, voice);
        side[k] = voice->side;
    }
}

}  // namespace

// The voice's next count samples from the model voiceModel names. A model
// with a renderer of its own for a whole slice takes its case here.
void renderVoiceSlice(const KitState* kit, Voice* voice, float* sample, float* side, int32_t count) {
    switch (voiceModel(voice)) {
        case VoiceModel::SampledStroke:
            return renderSampledStrokeSlice(kit, voice, sample, side, count);
        case VoiceModel::HandPercussion:
            return renderHandPercussionSlice(kit, voice, sample, side, count);
        case VoiceModel::SampledKick:
            return renderSampledKickSlice(kit, voice, sample, side, count);
        case VoiceModel::SnareClap:
            return renderSnareClapSlice(kit, voice, sample, side, count);
        case VoiceModel::Metal:
            return renderMetalSlice(kit, voice, sample, side, count);
        case VoiceModel::TunedTom:
            return renderTunedTomSlice(kit, voice, sample, side, count);
        case VoiceModel::Modal:
            return renderModalSlice(kit, voice, sample, side, count);
        case VoiceModel::SynthKick:
            return renderSliceOf<renderSynthKick>(kit, voice, sample, side, count);
        case VoiceModel::TonalA:
            return renderSliceOf<renderTonalA>(kit, voice, sample, side, count);
        case VoiceModel::TonalB:
            return renderSliceOf<renderTonalB>(kit, voice, sample, side, count);
        case VoiceModel::FactionSnare:
            return renderSliceOf<renderFactionSnare>(kit, voice, sample, side, count);
        case VoiceModel::Layered:
            return renderSliceOf<renderLayeredVoice>(kit, voice, sample, side, count);
    }
}

namespace {

// The pad level of frame k (its ramp while the pad moves, the duck on the
// ducked faction voices) times each side's gain, the pan law of the mix.
void mixSamples(const KitState* kit, const Voice* voice, BlockScratch* scratch, const float* sample, const float* side,
                float* outL, float* outR, int32_t count) {
    const int32_t pad = voice->pad;
    const bool ducked = voice->factionVoice.factionVoiceId == 1 || voice->factionVoice.factionVoiceId == 2;
    const float gainL = voice->gainL;
    const float gainR = voice->gainR;
    const float send = voice->send;
    float* sendL = scratch->sendL;
    float* sendR = scratch->sendR;
    if (!scratch->padMoving[pad] && !ducked) {
        const float level = kit->padLevelCurrent[pad];
        const float levelL = level * gainL;
        const float levelR = level * gainR;
        for (int32_t k = 0; k < count; ++k) {
            float a = (sample[k] + side[k]) * levelL;
            float b = (sample[k] - side[k]) * levelR;
            outL[k] += a;
            outR[k] += b;
            sendL[k] += a * send;
            sendR[k] += b * send;
        }
        return;
    }
    for (int32_t k = 0; k < count; ++k) {
        float level = scratch->padMoving[pad] ? scratch->padRamp[pad][k] : kit->padLevelCurrent[pad];
        if (ducked) {
            level *= scratch->duckGain[k];
        }
        float a = (sample[k] + side[k]) * (level * gainL);
        float b = (sample[k] - side[k]) * (level * gainR);
        outL[k] += a;
        outR[k] += b;
        sendL[k] += a * send;
        sendR[k] += b * send;
    }
}

// Renders the voice's samples of this slice with one renderer, chosen once:
// no renderer writes a marker the choice reads, nor the voice's gains or
// send, so the per-sample choice and loads of the frame would give the same
// values every sample. The samples and side values go to slice buffers first
// and are mixed afterwards; each frame's sum still adds the voices in index
// order, since the caller mixes voice after voice.
void mixVoice(const KitState* kit, Voice* voice, BlockScratch* scratch, float* outL, float* outR, int32_t frames) {
    int32_t remaining = voice->length - voice->position;
    int32_t count = remaining < frames ? remaining : frames;
    if (count >= 1) {
        float sample[MaxKitBlockFrames];
        float side[MaxKitBlockFrames];
        renderVoiceSlice(kit, voice, sample, side, count);
        mixSamples(kit, voice, scratch, sample, side, outL, outR, count);
    }
    if (voice->position >= voice->length) {
        voice->active = 0;
    }
}

}  // namespace

void kitSnapLevels(KitState* kit) {
    kitSnapBusPairs(kit);
    for (int p = 0; p < KitPadCount; ++p) {
        kit->padLevelCurrent[p] = kit->padLevelTarget[p];
    }
}

VoiceModel voiceModel(const Voice* voice) {
    if (voice->sampledStroke.strokeMarker != 0) {
        return VoiceModel::SampledStroke;
    }
    if (voice->designVariant == HandPercussionVariant) {
        return VoiceModel::HandPercussion;
    }
    if (voice->sampledKick.kickMarker != 0) {
        return VoiceModel::SampledKick;
    }
    if (voice->snareClap.kind != 0) {
        return VoiceModel::SnareClap;
    }
    if (voice->metal.model != 0) {
        return VoiceModel::Metal;
    }
    if (voice->tunedTom.model != 0) {
        return VoiceModel::TunedTom;
    }
    if (voice->modal.model != 0) {
        return VoiceModel::Modal;
    }
    // A pad-0 voice that no sampled or set-up model claimed is a SynthKick.
    if (voice->pad == 0) {
        return VoiceModel::SynthKick;
    }
    if (voice->tonalA.tonalAId != 0) {
        return VoiceModel::TonalA;
    }
    if (voice->tonalB.tonalBId != 0) {
        return VoiceModel::TonalB;
    }
    if (voice->factionSnare.snareOn != 0) {
        return VoiceModel::FactionSnare;
    }
    return VoiceModel::Layered;
}

void renderKitBlock(KitState* kit, float* outL, float* outR, int32_t frames) {
    if (kit == nullptr || outL == nullptr || outR == nullptr || frames < 1 || frames > MaxKitBlockFrames) {
        return;
    }
    const size_t bytes = sizeof(float) * static_cast<size_t>(frames);
    std::memset(outL, 0, bytes);
    std::memset(outR, 0, bytes);
    if (!kitIsInitialised(kit)) {
        return;
    }
    if (kit->tailCountdown == 0) {
        kitSnapLevels(kit);
        return;
    }

    BlockScratch scratch;
    std::memset(scratch.sendL, 0, bytes);
    std::memset(scratch.sendR, 0, bytes);
    rampPadLevels(kit, &scratch, frames);
    if (kit->faction == 4) {
        runDuck(kit, &scratch, frames);
    } else {
        for (int32_t k = 0; k < frames; ++k) {
            scratch.duckGain[k] = 1.0f;
        }
    }

    for (int i = 0; i < VoiceCount; ++i) {
        Voice* voice = &kit->voices[i];
        if (voice->active != 0) {
            mixVoice(kit, voice, &scratch, outL, outR, frames);
        }
    }

    runKitBus(kit, outL, outR, scratch.sendL, scratch.sendR, frames);

    if (kit->tailCountdown > static_cast<uint32_t>(frames)) {
        kit->tailCountdown -= static_cast<uint32_t>(frames);
    } else {
        // The block just rendered is delivered in full; the kit is idle now.
        kitSilence(kit);
    }
}

void renderKitSliced(KitState* kit, float* outL, float* outR, int32_t frames) {
    if (kit == nullptr || outL == nullptr || outR == nullptr) {
        return;
    }
    while (frames > 0) {
        int32_t slice = frames < MaxKitBlockFrames ? frames : MaxKitBlockFrames;
        renderKitBlock(kit, outL, outR, slice);
        outL += slice;
        outR += slice;
        frames -= slice;
    }
}
