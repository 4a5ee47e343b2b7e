/*
 * Implements the measures of rendered hits: K-weighted gated loudness and ungated energy, a 5 ms
 * RMS envelope with its cliff and T60, spectral shares from a zero-padded FFT, and the window and
 * tests of the near-twin comparison. Two biquads do the K-weighting inside weightedPower, which
 * loudness and energy share. powerSpectrum runs on fft and feeds lowShare, octaveBandShares and
 * twinWindowOf. twinWindowOf prepares each hit; twinCandidates is a necessary condition on a
 * pair's band and stretch shares, so it can screen pairs before the costlier twinCorrelation. No
 * function keeps state between calls.
 */
#include "tools/levels/content_measure.h"

#include <algorithm>
#include <cmath>

namespace ktlevels {
namespace {

constexpr double Pi = 3.14159265358979323846;

// One second-order section in transposed direct form II. z1 and z2 carry state from sample to
// sample, so each filter must see one channel's samples in order. The defaults pass the input
// through.
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    double step(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, designed for any rate from their analogue
// prototypes (at 48 kHz they give the standard's published coefficients):
// a high shelf of +4 dB around 1.7 kHz modelling the head, then a high-pass
// around 38 Hz.
Biquad headShelf(double rate) {
    // tan prewarps f0 for the bilinear transform, and vb, about the square root of vh, sets the
    // gain at the shelf's centre.
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(Pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad lowCut(double rate) {
    // Only the poles depend on the rate; the numerator stays 1, -2, 1, a double zero at DC.
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(Pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// The K-weighted signal's square, per frame.
std::vector<double> weightedPower(const float* x, std::size_t frames, double rate) {
    Biquad shelf = headShelf(rate);
    Biquad cut = lowCut(rate);
    std::vector<double> power(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The shelf runs first, then the high-pass. Both start at rest, so the first samples
        // include the filters' settling.
        const double y = cut.step(shelf.step(x[i]));
        power[i] = y * y;
    }
    return power;
}

double lufsOf(double meanPower) {
    // Zero power reads SilentLufs instead of minus infinity.
    return meanPower > 0.0 ? -0.691 + 10.0 * std::log10(meanPower) : SilentLufs;
}

// Smallest power of two at or above n: 48000 gives 65536.
std::size_t nextPowerOfTwo(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Power spectrum bins 0..N/2 of x zero-padded to a power of two; binHz is
// the bin spacing.
std::vector<double> powerSpectrum(const float* x, std::size_t frames, double rate, double* binHz) {
    // At least 2, so there is a bin beyond DC; samples past frames stay zero.
    const std::size_t n = nextPowerOfTwo(std::max<std::size_t>(frames, 2));
    std::vector<double> re(n, 0.0), im(n, 0.0);
    for (std::size_t i = 0; i < frames; ++i) re[i] = x[i];
    fft(re, im, false);
    std::vector<double> power(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        // Bins 1..N/2-1 stand for their negative-frequency twins too.
        const double weight = (k == 0 || k == n / 2) ? 1.0 : 2.0;
        power[k] = weight * (re[k] * re[k] + im[k] * im[k]);
    }
    *binHz = rate / static_cast<double>(n);
    return power;
}

}  // namespace

// First reorders both arrays into bit-reversed index order, then merges butterflies of length 2,
// 4, up to n. The twiddle cr + i·ci is advanced by multiplying with e^(±2πi/len) instead of being
// recomputed. re and im must share one power-of-two length.
void fft(std::vector<double>& re, std::vector<double>& im, bool inverse) {
    const std::size_t n = re.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        // Steps j as a bit-reversed counter: it clears the set high bits, then sets the first
        // clear one.
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Swapping only when i < j exchanges each pair once, not twice.
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = (inverse ? 2.0 : -2.0) * Pi / static_cast<double>(len);
        const double wr = std::cos(angle), wi = std::sin(angle);
        for (std::size_t start = 0; start < n; start += len) {
            double cr = 1.0, ci = 0.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::size_t a = start + k, b = a + len / 2;
                const double tr = re[b] * cr - im[b] * ci;
                const double ti = re[b] * ci + im[b] * cr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
                const double nr = cr * wr - ci * wi;
                ci = cr * wi + ci * wr;
                cr = nr;
            }
        }
    }
}

double integratedLoudness(const float* left, const float* right, std::size_t frames, double rate) {
    // At 48 kHz, 19200-sample blocks every 4800 samples, so one second gives 7 blocks, starting at
    // 0 through 28800.
    const std::size_t block = static_cast<std::size_t>(std::lround(0.4 * rate));
    const std::size_t hop = static_cast<std::size_t>(std::lround(0.1 * rate));
    if (block == 0 || hop == 0 || frames < block) return SilentLufs;
    const std::vector<double> pl = weightedPower(left, frames, rate);
    const std::vector<double> pr = weightedPower(right, frames, rate);
    // Running sums make every block one subtraction.
    std::vector<double> sum(frames + 1, 0.0);
    // Both channels' powers are summed with equal weight.
    for (std::size_t i = 0; i < frames; ++i) sum[i + 1] = sum[i] + pl[i] + pr[i];
    std::vector<double> blocks;
    for (std::size_t start = 0; start + block <= frames; start += hop) {
        blocks.push_back((sum[start + block] - sum[start]) / static_cast<double>(block));
    }
    auto gatedMean = [&](double threshold) {
        double total = 0.0;
        std::size_t count = 0;
        for (double b : blocks) {
            if (lufsOf(b) > threshold) {
                total += b;
                ++count;
            }
        }
        return count == 0 ? 0.0 : total / static_cast<double>(count);
    };
    // Blocks must first exceed -70 LUFS. The relative threshold lies 10 LU below the loudness of
    // their mean, and the result is the mean of the blocks above that.
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0) return SilentLufs;
    return lufsOf(gatedMean(lufsOf(absolute) - 10.0));
}

double weightedEnergyDb(const float* left, const float* right, std::size_t frames, double rate) {
    double sum = 0.0;
    for (const float* channel : {left, right}) {
        for (double p : weightedPower(channel, frames, rate)) sum += p;
    }
    // Dividing by the rate turns the sample sum into an integral over seconds, so the figure grows
    // with a sound's duration, not its sample count.
    return sum > 0.0 ? 10.0 * std::log10(sum / rate) : SilentLufs;
}

Envelope envelopeOf(const float* mono, std::size_t frames, double rate) {
    Envelope env;
    // 240 samples at 48 kHz. windowSeconds keeps the rounded length so that times stay exact, and
    // a trailing partial window is dropped.
    const std::size_t window = static_cast<std::size_t>(std::lround(EnvelopeWindowSeconds * rate));
    env.windowSeconds = static_cast<double>(window) / rate;
    std::vector<double> ms;
    for (std::size_t start = 0; window > 0 && start + window <= frames; start += window) {
        double s = 0.0;
        for (std::size_t i = start; i < start + window; ++i) s += static_cast<double>(mono[i]) * mono[i];
        ms.push_back(s / static_cast<double>(window));
    }
    if (ms.empty()) return env;
    // The first loudest window wins a tie; for an all-silent signal that is window 0.
    env.peakWindow = static_cast<std::size_t>(std::max_element(ms.begin(), ms.end()) - ms.begin());
    const double peak = ms[env.peakWindow];
    env.db.resize(ms.size(), FloorDb);
    // A silent signal keeps every window at FloorDb.
    if (peak <= 0.0) return env;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        if (ms[i] > 0.0) env.db[i] = std::max(FloorDb, 10.0 * std::log10(ms[i] / peak));
    }
    return env;
}

Cliff findCliff(const Envelope& envelope) {
    Cliff cliff;
    const std::vector<double>& db = envelope.db;
    // 60 ms counted in windows: 12 of 5 ms.
    const std::size_t reach = static_cast<std::size_t>(std::lround(0.060 / envelope.windowSeconds));
    for (std::size_t i = 0; i < db.size(); ++i) {
        if (db[i] <= -30.0) continue;
        double lowest = db[i];
        // Lowest level within reach windows after i; near the end, fewer windows are examined.
        for (std::size_t j = i + 1; j <= i + reach && j < db.size(); ++j) lowest = std::min(lowest, db[j]);
        // A window at -10 dB followed within 60 ms by one at -55 dB is a 45 dB cliff.
        if (db[i] - lowest > 40.0) {
            cliff.found = true;
            cliff.seconds = static_cast<double>(i) * envelope.windowSeconds;
            cliff.dropDb = db[i] - lowest;
            return cliff;
        }
    }
    return cliff;
}

double t60Seconds(const Envelope& envelope) {
    std::size_t last = envelope.peakWindow;
    for (std::size_t i = envelope.peakWindow; i < envelope.db.size(); ++i) {
        // Keeps the last window above -60 dB, not the first below it, so a dip that recovers still
        // counts toward the tail.
        if (envelope.db[i] > -60.0) last = i;
    }
    // A peak at window 2 and a last window above -60 dB at window 50 give 48 × 5 ms = 0.24 s.
    return static_cast<double>(last - envelope.peakWindow) * envelope.windowSeconds;
}

double lowShare(const float* mono, std::size_t frames, double rate) {
    // Takes only the first second, round(rate) samples.
    const std::size_t n = std::min(frames, static_cast<std::size_t>(std::lround(rate)));
    double binHz = 0.0;
    const std::vector<double> power = powerSpectrum(mono, n, rate, &binHz);
    double low = 0.0, total = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        total += power[k];
        // Bin k sits at k·binHz; with 0.73 Hz spacing, bins 0 through 273 count as low.
        if (static_cast<double>(k) * binHz < 200.0) low += power[k];
    }
    return total > 0.0 ? low / total : 0.0;
}

BandShares octaveBandShares(const float* x, std::size_t frames, double rate) {
    BandShares bands;
    double binHz = 0.0;
    const std::vector<double> power = powerSpectrum(x, frames, rate, &binHz);
    double total = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz;
        int band = 0;
        // Counts the edges 125, 250 and so on that the bin lies at or above, capped at the last
        // band: 300 Hz passes 125 and 250 and lands in band 2.
        for (double edge = 125.0; band < OctaveBandCount - 1 && hz >= edge; edge *= 2.0) ++band;
        bands.share[band] += power[k];
        total += power[k];
    }
    for (double& s : bands.share) s = total > 0.0 ? s / total : 0.0;
    return bands;
}

TwinWindow twinWindowOf(const float* mono, std::size_t frames, double rate) {
    TwinWindow w;
    // 24000 samples at 48 kHz; the vector has that length even when the hit is shorter.
    const std::size_t length = static_cast<std::size_t>(std::lround(TwinSeconds * rate));
    w.samples.assign(length, 0.0f);
    float largest = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) largest = std::max(largest, std::fabs(mono[i]));
    if (largest <= 0.0f) return w;
    std::size_t onset = 0;
    while (onset < frames && std::fabs(mono[onset]) <= 0.001f * largest) ++onset;
    for (std::size_t i = 0; i < length && onset + i < frames; ++i) {
        w.samples[i] = mono[onset + i];
        w.energy += static_cast<double>(w.samples[i]) * w.samples[i];
    }
    // Computed from the zero-filled window; a silent window leaves every share at zero.
    w.bands = octaveBandShares(w.samples.data(), w.samples.size(), rate);
    if (w.energy <= 0.0) return w;
    double binHz = 0.0;
    const std::vector<double> power = powerSpectrum(w.samples.data(), w.samples.size(), rate, &binHz);
    double total = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz;
        // Sixth-octave index from 20 Hz: 20 Hz falls in band 1 and 40 Hz in band 7. Everything
        // below 20 Hz goes to band 0, and the top band gathers all above its lower edge.
        const int band = hz < 20.0 ? 0 : std::min(TwinBandCount - 1, 1 + static_cast<int>(6.0 * std::log2(hz / 20.0)));
        w.fineBands[band] += power[k];
        total += power[k];
    }
    // total is positive here because energy is, so the shares sum to 1.
    for (double& b : w.fineBands) b /= total;
    // 2400-sample stretches at 48 kHz; if length is not a multiple of TwinSegmentCount, the
    // leftover tail samples are not counted.
    const std::size_t stretch = length / TwinSegmentCount;
    for (std::size_t i = 0; i < stretch * TwinSegmentCount; ++i) {
        w.segments[i / stretch] += static_cast<double>(w.samples[i]) * w.samples[i] / w.energy;
    }
    return w;
}

double twinCorrelation(const TwinWindow& a, const TwinWindow& b, double rate) {
    if (a.energy <= 0.0 || b.energy <= 0.0) return 0.0;
    // 96 samples each way at 48 kHz.
    const long maxLag = std::lround(TwinMaxLagSeconds * rate);
    const long n = static_cast<long>(std::min(a.samples.size(), b.samples.size()));
    const float* x = a.samples.data();
    const float* y = b.samples.data();
    double best = -1.0;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        // Keeps i so that both x[i] and y[i + lag] stay within the first n samples.
        const long from = std::max(0L, -lag), to = std::min(n, n - lag);
        // Eight partial sums in float, so the loop vectorises; each is
        // short enough that float keeps the figure to well within 1e-4.
        float part[8] = {};
        long i = from;
        for (; i + 8 <= to; i += 8) {
            for (int k = 0; k < 8; ++k) part[k] += x[i + k] * y[i + k + lag];
        }
        double s = 0.0;
        for (float p : part) s += p;
        for (; i < to; ++i) s += static_cast<double>(x[i]) * y[i + lag];
        // The signed maximum over lags counts, so a polarity-inverted copy does not read as a
        // twin.
        best = std::max(best, s);
    }
    // Normalised by each window's full energy, so two equal windows at lag 0 give 1.
    return best / std::sqrt(a.energy * b.energy);
}

bool twinCandidates(const TwinWindow& a, const TwinWindow& b) {
    if (a.energy <= 0.0 || b.energy <= 0.0) return false;
    // 2(1 - 0.95) = 0.1, times 1.5 as the lag margin: 0.15.
    const double limit = 1.5 * 2.0 * (1.0 - TwinCorrelation);
    double bands = 0.0, stretches = 0.0;
    for (int k = 0; k < TwinBandCount; ++k) {
        const double d = std::sqrt(a.fineBands[k]) - std::sqrt(b.fineBands[k]);
        bands += d * d;
    }
    for (int k = 0; k < TwinSegmentCount; ++k) {
        const double d = std::sqrt(a.segments[k]) - std::sqrt(b.segments[k]);
        stretches += d * d;
    }
    return bands < limit && stretches < limit;
}

bool sameDecay(double t60a, double t60b) {
    const double diff = std::fabs(t60a - t60b);
    // 0.50 s and 0.45 s differ by 0.05, less than 20 % of 0.50, so they match; 0.020 s and 0.045 s
    // match on the 30 ms floor.
    return diff < 0.030 || diff < 0.2 * std::max(t60a, t60b);
}

}  // namespace ktlevels
