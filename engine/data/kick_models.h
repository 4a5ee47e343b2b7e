// The sampled kick's nine voicings and the level of their sub layer.
#pragma once

// One voicing of the sampled kick, chosen by a recipe's kickModel.
struct PcmKickModel {
    float clickLowHz;   // low corner of the click band
    float clickHighHz;  // high corner of the click band
    float holdMs;       // hold of the main envelope
    float driveDepth;
    float driveFloor;   // share of the drive amount left after the attack
    float driveBias;    // offset that makes the drive asymmetric
    float hasRelease;   // non-zero: the main decay switches to a faster release
};
static_assert(sizeof(PcmKickModel) == 28, "kick models are seven floats");

constexpr int PcmKickModelCount = 9;

// The boomier voicings: on the second kick pad they feed the reverb a little.
constexpr int PcmKickBoomyModelFirst = 4;
constexpr int PcmKickBoomyModelLast = 6;

// Velocity-layer modes below this also pick the body recording by velocity.
constexpr int KickLayerModesWithBody = 3;

extern const PcmKickModel PcmKickModels[PcmKickModelCount];
// Level of the sub layer, per kick model.
extern const float PcmKickSubLevel[PcmKickModelCount];
