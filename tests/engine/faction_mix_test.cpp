// The faction mixers on constructed bank frames: a few cases worked out by
// hand, the dead zone of faction 10, the soft clip of the driven cases,
// factionMix12's all-pass chain and a checksum of every mixer that every
// architecture must reproduce.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/dsp.h"
#include "engine/models/faction_mix.h"
#include "engine/models/plucked_string.h"
#include "layer_test_support.h"

namespace {

using enginetest::Fnv1a;
using enginetest::makeKit;
using layertest::layerVoice;
using layertest::movingFrame;
using layertest::zeroFrame;

using Mixer = float (*)(Voice*, const BankFrame&);
const Mixer Mixers[14] = {factionMix0,  factionMix1,  factionMix2,  factionMix3,      factionMix4,
                          factionMix5,  factionMix6,  factionMix7,  factionMix8,      factionMix9,
                          factionMix10, factionMix11, factionMix12, factionMixDefault};

// A voice whose gates and shaping values are all 0 but the ones a case sets.
Voice* quietVoice(KitState* kit, int voiceKind, int faction) {
    Voice* voice = layerVoice(kit, 10, voiceKind, faction);
    voice->envelopeLevel[0] = 0.0f;
    voice->envelopeLevel[1] = 0.0f;
    layertest::applyShaping(voice, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
    voice->noiseLpTone = 0.0f;
    return voice;
}

struct HandCase {
    const char* what;
    int faction;
    int voiceKind;
    float P0, P1, NB, SV, HO, X1;
    float E0, S, N, R15, D;
    float expected;
};

// Each expected value is the row of its faction's table evaluated by hand
// for the few non-zero symbols of the case.
const HandCase HandCases[] = {
    // (0.5 P0 + 0.33 P1) E0
    {"f0 rim, partials under E0", 0, RimKind, 1.0f, 1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 1.0f, 0.83f},
    // (0.64 P0 + 0.3 P1) E0 = 0.94 x 0.5
    {"f1 tom, partials under E0", 1, TomKind, 1.0f, 1.0f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 1.0f, 0.47f},
    // b S 0.32 SV with b = 0.41 N + 0.5 = 0.705 at N = 0.5
    {"f2 rim, filter under S", 2, RimKind, 0, 0, 0, 1.0f, 0, 0, 0, 1.0f, 0.5f, 0, 1.0f, 0.705f * 0.32f},
    // h sat(D 0.82 P0 E0) with h = 0.035 X1 R15 + 0.95 and sat(8.2) = 1
    {"f3 tom, clipped, h high", 3, TomKind, 1.0f, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, 1.0f, 10.0f, 0.985f},
    {"f3 tom, clipped, h low", 3, TomKind, 1.0f, 0, 0, 0, 0, -1.0f, 1.0f, 0, 0, 1.0f, 10.0f, 0.915f},
    // clap: sat(D 1.22 NB S), no factor h
    {"f3 clap, clipped", 3, ClapKind, 0, 0, 1.0f, 0, 0, 1.0f, 0, 1.0f, 0, 1.0f, 10.0f, 1.0f},
    // (0.74 NB + 0.52 P1) S
    {"f4 clap, band and partial under S", 4, ClapKind, 0, 1.0f, 0.5f, 0, 0, 0, 0, 1.0f, 0, 0, 1.0f, 0.37f + 0.52f},
    // (0.72 HO) S + (0.24 HO) E0
    {"f5 clap, hold under S and E0", 5, ClapKind, 0, 0, 0, 0, 1.0f, 0, 1.0f, 1.0f, 0, 0, 1.0f, 0.96f},
    // 0.4 q S with q = 0.77 NB (0.62 R6 + 0.51) = 0.3927 at NB = 1
    {"f7 rim, q under S", 7, RimKind, 0, 0, 1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 1.0f, 0.4f * 0.3927f},
    // 0.46 w S with w = (0.54 X0 + 0.64) NB = 0.64 at X0 = 0
    {"f8 rim, w under S", 8, RimKind, 0, 0, 1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 1.0f, 0.46f * 0.64f},
    // 0.42 a SV S with a = 0.55 N + 0.34 = 0.34
    {"f9 rim, filter under S", 9, RimKind, 0, 0, 0, 1.0f, 0, 0, 0, 1.0f, 0, 0, 1.0f, 0.42f * 0.34f},
    // a S 0.62 z, z = 2.45 (0.29 - 0.19), a = 0.47
    {"f10 clap, band past the dead zone", 10, ClapKind, 0, 0, 0.29f, 0, 0, 0, 0, 1.0f, 0, 0, 1.0f,
     0.47f * 0.62f * 0.245f},
    {"f10 clap, negative band past it", 10, ClapKind, 0, 0, -0.29f, 0, 0, 0, 0, 1.0f, 0, 0, 1.0f,
     -0.47f * 0.62f * 0.245f},
    {"f10 clap, band inside the dead zone", 10, ClapKind, 0, 0, 0.19f, 0, 0, 0, 0, 1.0f, 0, 0, 1.0f, 0.0f},
    {"f10 clap, negative band inside it", 10, ClapKind, 0, 0, -0.18f, 0, 0, 0, 0, 1.0f, 0, 0, 1.0f, 0.0f},
    // 0.72 t E0 with t = 0.54 P0 + 0.45 P1
    {"f11 rim, t under E0", 11, RimKind, 1.0f, 1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 1.0f, 0.72f * 0.99f},
    // (0.5 P0 + 0.35 P1) E0
    {"f12 rim, partials under E0", 12, RimKind, 1.0f, 1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 1.0f, 0.85f},
};

TEST(FactionMix, HandWorkedCases) {
    auto kit = makeKit(1, 48000.0f);
    for (const HandCase& c : HandCases) {
        Voice* voice = quietVoice(kit.get(), c.voiceKind, c.faction);
        voice->envelopeLevel[0] = c.E0;
        voice->strikeEnv = c.S;
        voice->snapAmount = c.N;
        voice->motionAmount = c.R15;
        voice->driveShape = c.D;
        BankFrame frame = zeroFrame();
        frame.partial[0] = c.P0;
        frame.partial[1] = c.P1;
        frame.noiseBand = c.NB;
        frame.svfOut = c.SV;
        frame.holdOut = c.HO;
        frame.extra[1] = c.X1;
        EXPECT_NEAR(Mixers[c.faction](voice, frame), c.expected, 2e-6f) << c.what;
    }
}

// Faction 13 reads the string's output L: with a five-sample line, no
// decimation and a 1 at the read position, L is 1 and the rim case gives
// 0.32 L E0.
TEST(FactionMix, DefaultMixerHearsTheString) {
    auto kit = makeKit(160, 48000.0f);
    Voice* voice = quietVoice(kit.get(), RimKind, 13);
    PluckedStringRegion& s = voice->pluckedString;
    s.stringLength = 5;
    s.stringDecimation = 1;
    s.stringStep = 1.0f;
    s.stringLine[0] = 1.0f;
    voice->envelopeLevel[0] = 1.0f;
    EXPECT_FLOAT_EQ(factionMixDefault(voice, zeroFrame()), 0.32f);
    EXPECT_EQ(s.stringIndex, 1);
}

// VoiceKinds that never reach a mixer, and 7, which no voice is given,
// give silence rather than a stray case.
TEST(FactionMix, UnreachedVoiceKindsAreSilent) {
    const int unnamedKind = 7;
    auto kit = makeKit(1, 48000.0f);
    for (int faction = 0; faction < 14; ++faction) {
        for (int kind : {int{KickKind}, unnamedKind, int{TonalKind}, int{LowKickKind}}) {
            Voice* voice = layerVoice(kit.get(), 10, kind, faction);
            EXPECT_EQ(Mixers[faction](voice, movingFrame(kit.get(), 17)), 0.0f)
                << "faction " << faction << " kind " << kind;
        }
    }
    // Snare and clap reach the mixers only in factions 3, 4, 5 and 10.
    for (int faction : {0, 1, 2, 6, 7, 8, 9, 11, 12}) {
        Voice* voice = layerVoice(kit.get(), 1, SnareKind, faction);
        EXPECT_EQ(Mixers[faction](voice, movingFrame(kit.get(), 17)), 0.0f) << "faction " << faction;
    }
}

struct DrivenCase {
    int faction;
    int voiceKind;
    float bound;  // faction 3 scales the clipped value by h <= 0.985
};

TEST(FactionMix, DrivenCasesStayInsideTheClip) {
    const DrivenCase cases[] = {{0, TomKind, 1.0f},  {0, PercussionKind, 1.0f}, {3, SnareKind, 0.985f},
                                {3, ClapKind, 1.0f}, {3, TomKind, 0.985f},      {5, SnareKind, 1.0f},
                                {8, TomKind, 1.0f},  {8, PercussionKind, 1.0f}, {10, SnareKind, 1.0f}};
    auto kit = makeKit(1, 48000.0f);
    for (const DrivenCase& c : cases) {
        Voice* voice = layerVoice(kit.get(), 10, c.voiceKind, c.faction);
        voice->driveShape = 40.0f;
        voice->motionAmount = 1.0f;
        float loudest = 0.0f;
        for (int32_t i = 0; i < 20000; ++i) {
            BankFrame frame = movingFrame(kit.get(), i);
            frame.noiseBand *= 1.6f;
            const float y = Mixers[c.faction](voice, frame);
            ASSERT_TRUE(std::isfinite(y));
            loudest = maxf(loudest, absf(y));
        }
        EXPECT_LE(loudest, c.bound + 1e-6f) << "faction " << c.faction << " kind " << c.voiceKind;
        EXPECT_GT(loudest, 0.9f * c.bound) << "a drive of 40 reaches the clip";
    }
}

// factionMix12's chain: three first-order all-passes with coefficients
// 0.87 k, 0.925 k and 0.98 k. With only the noise band set and R15 = 0,
// the hat case returns 1.14 w with w = 0.55 i + 0.59 o and i = 0.75 NB,
// k = 0.28. An impulse comes out first as -k1 k2 k3 times itself, and the
// chain passes its energy unchanged.
TEST(FactionMix, Mix12AllPassChain) {
    auto kit = makeKit(136, 48000.0f);
    Voice* voice = quietVoice(kit.get(), HatKind, 12);
    voice->envelopeLevel[0] = 1.0f;
    const double k = 0.28;
    const double k1 = 0.87 * k, k2 = 0.925 * k, k3 = 0.98 * k;
    double inEnergy = 0.0;
    double outEnergy = 0.0;
    for (int32_t n = 0; n < 400; ++n) {
        BankFrame frame = zeroFrame();
        frame.noiseBand = n == 0 ? 1.0f : 0.0f;
        const double i = 0.75 * frame.noiseBand;
        const double w = factionMix12(voice, frame) / 1.14;
        const double o = (w - 0.55 * i) / 0.59;
        if (n == 0) {
            EXPECT_NEAR(o, -k1 * k2 * k3 * 0.75, 1e-6);
            EXPECT_NEAR(voice->pluckedString.mix12State[0], 0.75 * (1.0 - k1 * k1), 1e-6);
        }
        inEnergy += i * i;
        outEnergy += o * o;
    }
    EXPECT_NEAR(outEnergy, inEnergy, 1e-5 * inEnergy);
    EXPECT_LT(std::fabs(voice->pluckedString.mix12State[2]), 1e-12);
}

// Every mixer and voiceKind over moving frames, with the string of
// faction 13 set up: the bits must be the same on every architecture.
uint32_t mixerChecksum() {
    auto kit = makeKit(160, 48000.0f);
    Fnv1a hash;
    for (int faction = 0; faction < 14; ++faction) {
        for (int kind : {SnareKind, HatKind, ClapKind, TomKind, RimKind, PercussionKind}) {
            Voice* voice = layerVoice(kit.get(), kind == TomKind ? 5 : 11, kind, faction);
            voice->noiseLpTone = 0.2f;
            if (faction == 13) {
                setupPluckedString(kit.get(), voice, &KitDesignParams[160], 1.1f);
            }
            for (int32_t i = 0; i < 3000; ++i) {
                voice->envelopeLevel[0] *= 0.9995f;
                voice->envelopeLevel[1] *= 0.999f;
                voice->strikeEnv *= 0.998f;
                hash.real(Mixers[faction](voice, movingFrame(kit.get(), i + 37 * faction)));
            }
        }
    }
    return hash.value();
}

TEST(FactionMix, ChecksumIsTheSameOnEveryArchitecture) {
    EXPECT_EQ(mixerChecksum(), 4076135024u) << "variant " << KT_VARIANT;
}

}  // namespace
