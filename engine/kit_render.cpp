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
// lands it on the target once it is within 2e-5.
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

void mixVoice(const KitState* kit, Voice* voice, BlockScratch* scratch, float* outL, float* outR, int32_t frames) {
    int32_t remaining = voice->length - voice->position;
    int32_t count = remaining < frames ? remaining : frames;
    const int32_t pad = voice->pad;
    const bool ducked = voice->factionVoice.factionVoiceId == 1 || voice->factionVoice.factionVoiceId == 2;
    for (int32_t k = 0; k < count; ++k) {
        float s = renderVoiceSample(kit, voice);
        float level = scratch->padMoving[pad] ? scratch->padRamp[pad][k] : kit->padLevelCurrent[pad];
        if (ducked) {
            level *= scratch->duckGain[k];
        }
        float a = (s + voice->side) * (level * voice->gainL);
        float b = (s - voice->side) * (level * voice->gainR);
        outL[k] += a;
        outR[k] += b;
        scratch->sendL[k] += a * voice->send;
        scratch->sendR[k] += b * voice->send;
    }
    if (voice->position >= voice->length) {
        voice->active = 0;
    }
}

}  // namespace

void kitSnapLevels(KitState* kit) {
    kit->driveGain.current = kit->driveGain.target;
    kit->outputLevel.current = kit->outputLevel.target;
    kit->reverbReturn.current = kit->reverbReturn.target;
    kit->reverbFeedback.current = kit->reverbFeedback.target;
    for (int p = 0; p < KitPadCount; ++p) {
        kit->padLevelCurrent[p] = kit->padLevelTarget[p];
    }
}

float renderVoiceSample(const KitState* kit, Voice* voice) {
    if (voice->sampledStroke.strokeMarker != 0) {
        return renderSampledStroke(kit, voice);
    }
    if (voice->designVariant == HandPercussionVariant) {
        return renderHandPercussion(kit, voice);
    }
    if (voice->sampledKick.kickMarker != 0) {
        return renderSampledKick(kit, voice);
    }
    if (voice->snareClap.kind != 0) {
        return renderSnareClap(kit, voice);
    }
    if (voice->metal.model != 0) {
        return renderMetal(kit, voice);
    }
    if (voice->tunedTom.model != 0) {
        return renderTunedTom(kit, voice);
    }
    if (voice->modal.model != 0) {
        return renderModal(kit, voice);
    }
    // A pad-0 voice that no sampled or set-up model claimed is a SynthKick.
    if (voice->pad == 0) {
        return renderSynthKick(kit, voice);
    }
    if (voice->tonalA.tonalAId != 0) {
        return renderTonalA(kit, voice);
    }
    if (voice->tonalB.tonalBId != 0) {
        return renderTonalB(kit, voice);
    }
    if (voice->factionSnare.snareOn != 0) {
        return renderFactionSnare(kit, voice);
    }
    return renderLayeredVoice(kit, voice);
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
