// Measures of rendered drum hits, shared by the content report and the
// content test so both judge the factory content by one definition:
// BS.1770 K-weighted gated loudness, the 5 ms envelope with its cliffs and
// T60, the low share and octave-band shares of a hit's energy, and the
// near-twin comparison of two hits.
#pragma once

#include <cstddef>
#include <vector>

namespace ktlevels {

// K-weighted, gated integrated loudness of a stereo signal in LUFS: 400 ms
// blocks every 100 ms, an absolute gate at -70 LUFS and a relative gate
// 10 LU below the loudness of the blocks above it. The K-weighting filters
// are designed for the given rate. A signal shorter than one block, or one
// with no block above the absolute gate, reads SilentLufs.
constexpr double SilentLufs = -200.0;
double integratedLoudness(const float* left, const float* right, std::size_t frames, double rate);

// The K-weighted energy of a stereo signal, ungated, in dB (the sum over
// both channels of the squared weighted samples, per second of the rate):
// what a sound adds to the loudness of a longer passage it plays in.
double weightedEnergyDb(const float* left, const float* right, std::size_t frames, double rate);

// RMS of the signal in consecutive 5 ms windows, in dB re the loudest window
// (a silent window reads FloorDb). peakWindow is that loudest window.
constexpr double EnvelopeWindowSeconds = 0.005;
constexpr double FloorDb = -200.0;
struct Envelope {
    std::vector<double> db;
    std::size_t peakWindow = 0;
    double windowSeconds = EnvelopeWindowSeconds;
};
Envelope envelopeOf(const float* mono, std::size_t frames, double rate);

// A cliff: a window above -30 dB re the peak followed within 60 ms by a
// window more than 40 dB below it. seconds is the start of the first such
// window, drop the largest fall found there.
struct Cliff {
    bool found = false;
    double seconds = 0.0;
    double dropDb = 0.0;
};
Cliff findCliff(const Envelope& envelope);

// Seconds from the peak window to the last window above -60 dB.
double t60Seconds(const Envelope& envelope);

// Share of the energy in the first second of the signal (from its first
// sample) below 200 Hz, from the power spectrum of that second
// (rectangular window, zero-padded FFT): every bin whose centre lies below
// 200 Hz counts as low.
double lowShare(const float* mono, std::size_t frames, double rate);

// Energy shares of octave bands (below 125 Hz, 125..250, ..., 4k..8k, above
// 8 kHz: OctaveBandCount bands), summing to 1 (all zero for silence).
constexpr int OctaveBandCount = 8;
struct BandShares {
    double share[OctaveBandCount] = {};
};
BandShares octaveBandShares(const float* x, std::size_t frames, double rate);

// The stretch of a hit the twin comparison looks at: TwinSeconds from its
// onset (the first sample above -60 dB re its largest sample), with the
// spectrum the correlation and the pre-selection use.
constexpr double TwinSeconds = 0.5;
constexpr double TwinMaxLagSeconds = 0.002;
constexpr double TwinCorrelation = 0.95;
constexpr int TwinBandCount = 48;     // sixth-octave bands from 20 Hz, the first from 0
constexpr int TwinSegmentCount = 10;  // 50 ms stretches
struct TwinWindow {
    std::vector<float> samples;  // TwinSeconds from the onset, zero after the end
    double energy = 0.0;
    BandShares bands;
    double fineBands[TwinBandCount] = {};    // energy shares
    double segments[TwinSegmentCount] = {};  // energy shares
};
TwinWindow twinWindowOf(const float* mono, std::size_t frames, double rate);

// Best normalized cross-correlation of two windows over lags within
// +-TwinMaxLagSeconds (1 for two equal windows, 0 when one is silent).
double twinCorrelation(const TwinWindow& a, const TwinWindow& b, double rate);

// A necessary condition for a correlation above TwinCorrelation: two unit
// signals correlating by c differ by an energy of 2(1 - c), and summed over
// any split into orthogonal parts (frequency bands by Parseval, stretches of
// time) the parts' root-energy differences cannot exceed that: the squared
// Hellinger sums of the band shares and of the stretch shares stay below
// it, with a margin for the lag's edge.
bool twinCandidates(const TwinWindow& a, const TwinWindow& b);

// T60s that count as the same decay: within 20 % of the longer or 30 ms.
bool sameDecay(double t60a, double t60b);

// In-place radix-2 FFT of a power-of-two length (re, im), forward with
// inverse false; the inverse is unscaled.
void fft(std::vector<double>& re, std::vector<double>& im, bool inverse);

}  // namespace ktlevels
