// What the engine itself knows of a pad, for the content measurement: kept
// apart from the catalogue, whose names the engine's tables share.
#pragma once

namespace ktlevels {

// True when pad of kit design plays a model whose own gate or choke closes
// the sound on purpose, so that a fast fall at its end is the point rather
// than a cut recording.
bool padIsGated(int design, int pad);

// The gain in dB the engine gives pad of design (its KitDesignPadGain row)
// and the design's output trim.
double designPadGainDb(int design, int pad);
double designOutputTrimDb(int design);

}  // namespace ktlevels
