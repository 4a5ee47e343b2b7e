#include "tools/levels/content_engine.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/data/hat_tables.h"
#include "engine/data/kit_design_tables.h"
#include "engine/data/modal_tables.h"
#include "engine/data/tom_tables.h"
#include "engine/kit_state.h"
#include "engine/trigger.h"

namespace ktlevels {
namespace {

// The gates that shape a sound rather than end it early by accident: the
// tempo-gated note, the snare-clap recipes' gated noise, the gated toms (the
// gate style and the gated shell), the damped modal strokes, the hand
// percussion's muted strokes, the faction snares' gated bursts, the body
// layer's gate and the articulation layer's gated dry sample. The metal
// model's output gate closes only after its main decay and the recordings'
// gates are no character of theirs, so neither counts.
bool voiceIsGated(const Voice& v, int design) {
    if (v.tonalA.tonalAId == TonalAGatedNote) return true;
    if (v.snareClap.kind != 0 && v.snareClap.gateStart != 0) return true;
    if (v.tunedTom.model != 0 && (v.tunedTom.style == TomStyleGate || v.tunedTom.variant == TomGatedShellVariant)) {
        return true;
    }
    if (v.modal.model != 0 && v.modal.pattern == ModalDampedPattern) return true;
    if (v.designVariant == HandPercussionVariant && v.handPercussion.muteAt != HandPercNever) return true;
    if (v.factionSnare.burstStart != 0) return true;
    if (v.bodyLayer.bodyGateStart != 0) return true;
    const int postMode = HatRows[design].postMode;
    return v.articulation.artGateAt != 0 && (postMode == ArtPostGate || postMode == ArtPostGateFast);
}

double decibels(double gain) {
    return gain > 0.0 ? 20.0 * std::log10(gain) : -std::numeric_limits<double>::infinity();
}

}  // namespace

double designPadGainDb(int design, int pad) {
    const float* row = KitDesignPadGain[design];
    return row[0] == 0.0f ? 0.0 : decibels(row[pad]);
}

double designOutputTrimDb(int design) {
    const float trim = KitDesignOutputTrim[design];
    return trim == 0.0f ? 0.0 : decibels(trim);
}

bool padIsGated(int design, int pad) {
    // A kit of the engine's own, hit once with its initial macros: the
    // voices the pad starts tell which models play it.
    std::unique_ptr<KitState> kit(new KitState);
    std::memset(static_cast<void*>(kit.get()), 0, sizeof(KitState));
    kitInit(kit.get(), static_cast<uint32_t>(design), 48000.0f);
    kitTriggerPad(kit.get(), static_cast<uint32_t>(pad), 100.0f / 127.0f);
    for (const Voice& v : kit->voices) {
        if (v.active != 0 && v.pad == pad && voiceIsGated(v, design)) return true;
    }
    return false;
}

}  // namespace ktlevels
