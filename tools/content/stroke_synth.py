"""Synthesis of the stroke clips and their IMA ADPCM encoding.

Every clip starts on its attack and fades to silence at its last sample.
Only IEEE additions, multiplications and divisions are used on the signal
(sines and exponentials come from series), so the bank comes out the same
on every machine.
"""

import math

from content import common
from content import stroke_bank as bank
from content import stroke_rows as rows
from content.kick_synth import det_exp, det_ln

PI = math.pi
TWO_PI = 2.0 * math.pi

STEP_TABLE = (
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88,
    97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
    724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660,
    4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
    18500, 20350, 22385, 24623, 27086, 29794, 32767)
INDEX_TABLE = (-1, -1, -1, -1, 2, 4, 6, 8)
FIRST_STEP_INDEX = 44


def det_sin(x):
    """sin(x) from basic arithmetic alone."""
    k = int(math.floor(x / TWO_PI + 0.5))
    r = x - k * TWO_PI  # -pi..pi
    term = r
    total = r
    r2 = r * r
    for i in range(1, 16):
        term = -term * r2 / ((2 * i) * (2 * i + 1))
        total += term
    return total


def det_cos(x):
    return det_sin(x + 0.5 * PI)


# ---- decoding and encoding ------------------------------------------------

def decode_step(predictor, index, code):
    """One code through the engine's decoder: the new predictor and index."""
    s = STEP_TABLE[index]
    diff = s >> 3
    if code & 4:
        diff += s
    if code & 2:
        diff += s >> 1
    if code & 1:
        diff += s >> 2
    predictor = predictor - diff if code & 8 else predictor + diff
    predictor = min(max(predictor, -32768), 32767)
    index = min(max(index + INDEX_TABLE[code & 7], 0), 88)
    return predictor, index


def encode(samples):
    """Closed-loop encoder: each code is chosen against the decoder's own
    clamped state, so the decoder reproduces exactly what was aimed at."""
    predictor, index = 0, FIRST_STEP_INDEX
    codes = []
    for target in samples:
        best = None
        s = STEP_TABLE[index]
        diff = target - predictor
        code = 0
        if diff < 0:
            code = 8
            diff = -diff
        if diff >= s:
            code |= 4
            diff -= s
        if diff >= s >> 1:
            code |= 2
            diff -= s >> 1
        if diff >= s >> 2:
            code |= 1
        # The quantiser's pick and its neighbours in magnitude: keep the
        # one the decoder lands closest to the target with.
        for c in (code, (code & 8) | max((code & 7) - 1, 0), (code & 8) | min((code & 7) + 1, 7)):
            p, i = decode_step(predictor, index, c)
            err = abs(p - target)
            if best is None or err < best[0]:
                best = (err, c, p, i)
        _, code, predictor, index = best
        codes.append(code)
    return codes


def decode(codes):
    predictor, index = 0, FIRST_STEP_INDEX
    out = []
    for code in codes:
        predictor, index = decode_step(predictor, index, code)
        out.append(predictor)
    return out


def pack(codes):
    """Two codes per byte, the earlier in the low four bits."""
    data = bytearray((len(codes) + 1) // 2)
    for k, code in enumerate(codes):
        data[k >> 1] |= code << (4 * (k & 1))
    return bytes(data)


# ---- building blocks -------------------------------------------------------

class Biquad:
    """Second-order section (band-pass with unit peak, or high-pass)."""

    def __init__(self, kind, hz, q, fs):
        w = TWO_PI * min(hz, 0.45 * fs) / fs
        cw, sw = det_cos(w), det_sin(w)
        alpha = sw / (2.0 * q)
        a0 = 1.0 + alpha
        if kind == "band":
            b = (alpha, 0.0, -alpha)
        elif kind == "high":
            b = ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0)
        else:
            b = ((1.0 - cw) / 2.0, 1.0 - cw, (1.0 - cw) / 2.0)
        self.b = (b[0] / a0, b[1] / a0, b[2] / a0)
        self.a = (-2.0 * cw / a0, (1.0 - alpha) / a0)
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        b0, b1, b2 = self.b
        a1, a2 = self.a
        y = b0 * x + b1 * self.x1 + b2 * self.x2 - a1 * self.y1 - a2 * self.y2
        self.x2, self.x1, self.y2, self.y1 = self.x1, x, self.y1, y
        return y


class Mode:
    """A decaying sine from a rotating phasor, optionally gliding down from
    a higher start pitch."""

    def __init__(self, hz, seconds, fs, level=1.0):
        self.c, self.s = det_cos(TWO_PI * hz / fs), det_sin(TWO_PI * hz / fs)
        self.r = det_exp(-1.0 / (seconds * fs))
        self.re, self.im = 0.0, level

    def __call__(self):
        re = self.r * (self.c * self.re - self.s * self.im)
        im = self.r * (self.s * self.re + self.c * self.im)
        self.re, self.im = re, im
        return im


def decay_factor(seconds, fs):
    return det_exp(-1.0 / (seconds * fs))


class Noise:
    def __init__(self, rng):
        self.rng = rng

    def __call__(self):
        return self.rng.uniform(-1.0, 1.0)


def squares(freqs, fs):
    """Phase steps of a set of square oscillators (metallic cluster)."""
    return [f / fs for f in freqs]


# ---- the kinds ---------------------------------------------------------------
#
# Each kind gives its raw signal; render_clip then rings it down over the
# clip's length and brings it to its kind's loudness.

def snare(n, fs, rng):
    # A tuned head under a bright wire rattle; the head stays above 180 Hz
    # and the wires carry most of the energy, so the snare cracks.
    f0 = rng.uniform(180.0, 240.0)
    tone_t = rng.uniform(0.03, 0.055)
    noise_t = rng.uniform(0.07, 0.12)
    tone_mix = rng.uniform(0.32, 0.45)
    glide = decay_factor(0.01, fs)
    modes = [(1.0, 1.0), (1.59, 0.6), (2.14, 0.35), (2.65, 0.2)]
    phases = [0.0] * len(modes)
    band = Biquad("band", rng.uniform(1800.0, 3400.0), 0.7, fs)
    high = Biquad("high", rng.uniform(3000.0, 5000.0), 0.7, fs)
    low_cut = Biquad("high", 260.0, 0.7, fs)
    noise = Noise(rng)
    tone_d, noise_d = decay_factor(tone_t, fs), decay_factor(noise_t, fs)
    env_t, env_n, bend = 1.0, 1.0, 0.5
    out = []
    for k in range(n):
        tone = 0.0
        for m, (ratio, level) in enumerate(modes):
            phases[m] += f0 * ratio * (1.0 + bend) / fs
            phases[m] -= math.floor(phases[m])
            tone += level * det_sin(TWO_PI * phases[m])
        bend *= glide
        w = noise()
        hiss = 1.5 * band(w) + 0.9 * high(w) + 0.35 * low_cut(w)
        click = 0.8 if k < int(0.0008 * fs) else 0.0
        out.append(tone_mix * env_t * tone + (1.0 - tone_mix) * env_n * hiss + click * w)
        env_t *= tone_d
        env_n *= noise_d
    return out


def rim(n, fs, rng):
    modes = [Mode(rng.uniform(420.0, 620.0), rng.uniform(0.03, 0.045), fs, 1.0),
             Mode(rng.uniform(1500.0, 1900.0), rng.uniform(0.022, 0.032), fs, 0.7),
             Mode(rng.uniform(2600.0, 3400.0), rng.uniform(0.015, 0.022), fs, 0.4)]
    band = Biquad("band", rng.uniform(2500.0, 4500.0), 1.2, fs)
    noise = Noise(rng)
    click_d = decay_factor(0.002, fs)
    click = 1.0
    out = []
    for _ in range(n):
        s = sum(m() for m in modes)
        out.append(s + 0.8 * click * band(noise()))
        click *= click_d
    return out


def shaker(n, fs, rng):
    h1 = Biquad("high", rng.uniform(4500.0, 7000.0), 0.7, fs)
    h2 = Biquad("high", rng.uniform(4500.0, 7000.0), 0.7, fs)
    noise = Noise(rng)
    rise = int(rng.uniform(0.003, 0.008) * fs)
    d = decay_factor(rng.uniform(0.04, 0.06), fs)
    back = int(rng.uniform(0.045, 0.07) * fs)
    back_level = rng.uniform(0.3, 0.55)
    env, env2 = 0.0, 0.0
    out = []
    for k in range(n):
        if k < rise:
            env = (k + 1) / float(rise)
        else:
            env *= d
        if k == back:
            env2 = back_level
        env2 *= d
        out.append((env + env2) * h2(h1(noise())))
    return out


HAT_RATIOS = (1.0, 1.3427, 1.6177, 1.9093, 2.2231, 2.6403)


def metal(n, fs, rng, base, hp_hz, band_hz, seconds, noise_mix, attack=0.0, ratios=HAT_RATIOS, band_q=0.9):
    steps = squares([base * r * rng.uniform(0.98, 1.02) for r in ratios], fs)
    phases = [rng.uniform(0.0, 1.0) for _ in steps]
    h1, h2 = Biquad("high", hp_hz, 0.7, fs), Biquad("high", hp_hz, 0.7, fs)
    band = Biquad("band", band_hz, band_q, fs)
    noise = Noise(rng)
    d = decay_factor(seconds, fs)
    rise = int(attack * fs)
    env = 1.0
    out = []
    for k in range(n):
        s = 0.0
        for i, step in enumerate(steps):
            phases[i] += step
            if phases[i] >= 1.0:
                phases[i] -= 1.0
            s += 1.0 if phases[i] < 0.5 else -1.0
        x = (1.0 - noise_mix) * s / len(steps) + noise_mix * noise()
        y = h2(h1(x)) + 0.6 * band(x)
        a = (k + 1) / float(rise) if k < rise else 1.0
        out.append(a * env * y)
        env *= d
    return out


def closed_hat(n, fs, rng):
    return metal(n, fs, rng, rng.uniform(310.0, 420.0), rng.uniform(6500.0, 8000.0), rng.uniform(8500.0, 10500.0),
                 rng.uniform(0.02, 0.03), rng.uniform(0.35, 0.55))


def open_hat(n, fs, rng):
    return metal(n, fs, rng, rng.uniform(310.0, 420.0), rng.uniform(6000.0, 7500.0), rng.uniform(8000.0, 10000.0),
                 rng.uniform(0.25, 0.4), rng.uniform(0.3, 0.5), attack=0.001)


def splash(n, fs, rng):
    # Small and thin: bright, quick to bloom and quick to die.
    return metal(n, fs, rng, rng.uniform(480.0, 620.0), rng.uniform(4500.0, 5500.0), rng.uniform(7500.0, 9000.0),
                 rng.uniform(0.6, 0.9), rng.uniform(0.45, 0.6), attack=0.001)


def _plate(n, fs, rng, low, high, attack, sustain):
    # Two clusters added give the dense, clangorous spectrum of a larger
    # plate; the high one fades first, so the wash darkens as it rings.
    a = metal(n, fs, rng, rng.uniform(*low[0]), rng.uniform(*low[1]), rng.uniform(*low[2]), sustain,
              rng.uniform(0.5, 0.65), attack=attack)
    b = metal(n, fs, rng, rng.uniform(*high[0]), rng.uniform(*high[1]), rng.uniform(*high[2]), 0.35 * sustain,
              0.4, attack=0.001)
    return [x + 0.7 * y for x, y in zip(a, b)]


def crash(n, fs, rng):
    # Wide band, fast bloom, long.
    return _plate(n, fs, rng, ((230.0, 310.0), (2200.0, 3000.0), (4500.0, 6500.0)),
                  ((520.0, 700.0), (5000.0, 6000.0), (7500.0, 9000.0)), 0.002, 2.0)


def swell(n, fs, rng):
    # A soft-mallet crash: darker, a slower bloom and a long wash.
    return _plate(n, fs, rng, ((180.0, 240.0), (1500.0, 2100.0), (3200.0, 4500.0)),
                  ((400.0, 520.0), (3800.0, 4800.0), (6000.0, 7500.0)), 0.008, 3.0)


def ride(n, fs, rng):
    # A stick ping and a bell over a quiet wash that rings longest.
    f = rng.uniform(620.0, 820.0)
    bell = [Mode(f, 0.5, fs, 1.0), Mode(f * 2.32, 0.35, fs, 0.7), Mode(f * 3.94, 0.25, fs, 0.45),
            Mode(f * 5.81, 0.15, fs, 0.3)]
    ping_band = Biquad("band", rng.uniform(3800.0, 5200.0), 2.0, fs)
    noise = Noise(rng)
    ping_d = decay_factor(0.012, fs)
    wash = metal(n, fs, rng, rng.uniform(300.0, 380.0), rng.uniform(3500.0, 4500.0), rng.uniform(6000.0, 8000.0),
                 2.5, 0.55, attack=0.001)
    bell_level = rng.uniform(0.15, 0.25)
    ping = 1.0
    out = []
    for k in range(n):
        b = sum(m() for m in bell)
        out.append(0.8 * wash[k] + bell_level * b + 0.7 * ping * ping_band(noise()))
        ping *= ping_d
    return out


def china(n, fs, rng):
    # Trashy and mid-heavy: an inharmonic cluster low in the spectrum,
    # folded against itself, through a narrow mid band.
    ratios = (1.0, 1.137, 1.482, 1.791, 2.083, 2.455, 2.917, 3.318)
    a = metal(n, fs, rng, rng.uniform(260.0, 340.0), rng.uniform(900.0, 1300.0), rng.uniform(2200.0, 3200.0), 1.5,
              rng.uniform(0.35, 0.45), attack=0.001, ratios=ratios, band_q=1.6)
    b = metal(n, fs, rng, rng.uniform(430.0, 520.0), rng.uniform(1800.0, 2500.0), rng.uniform(3500.0, 4500.0), 0.6,
              0.3, attack=0.001, ratios=ratios)
    out = []
    for x, y in zip(a, b):
        s = x + 0.6 * y
        out.append(s + 1.5 * s * y)
    return out


def clap(n, fs, rng):
    band = Biquad("band", rng.uniform(1000.0, 1800.0), 1.4, fs)
    band2 = Biquad("band", rng.uniform(2000.0, 3000.0), 1.2, fs)
    noise = Noise(rng)
    bursts = [0]
    for _ in range(int(rng.uniform(2.0, 4.0))):
        bursts.append(bursts[-1] + int(rng.uniform(0.007, 0.012) * fs))
    burst_d = decay_factor(rng.uniform(0.004, 0.006), fs)
    tail_d = decay_factor(rng.uniform(0.06, 0.1), fs)
    fall = rng.uniform(0.8, 0.9)
    env, tail, level = 0.0, 0.0, 1.0
    out = []
    for k in range(n):
        if k in bursts:
            env = level
            level *= fall
            if k == bursts[-1]:
                tail = 0.45
        w = noise()
        out.append((env + tail) * (band(w) + 0.5 * band2(w)))
        env *= burst_d
        tail *= tail_d
    return out


def perc(n, fs, rng, kind):
    noise = Noise(rng)
    if kind == "cowbell":
        f = rng.uniform(520.0, 600.0)
        steps = squares([f, f * 1.48], fs)
        band = Biquad("band", f * 1.48, 2.5, fs)
        d = decay_factor(rng.uniform(0.05, 0.08), fs)
        phases, env, out = [0.0, 0.0], 1.0, []
        for _ in range(n):
            s = 0.0
            for i, step in enumerate(steps):
                phases[i] += step
                if phases[i] >= 1.0:
                    phases[i] -= 1.0
                s += 1.0 if phases[i] < 0.5 else -1.0
            out.append(env * band(s))
            env *= d
        return out
    if kind in ("woodblock", "clave", "agogo"):
        if kind == "woodblock":
            partials = [(rng.uniform(800.0, 1300.0), rng.uniform(0.035, 0.05), 1.0)]
            partials.append((partials[0][0] * 2.7, 0.015, 0.4))
        elif kind == "clave":
            partials = [(rng.uniform(2200.0, 2700.0), rng.uniform(0.04, 0.06), 1.0)]
        else:
            f = rng.uniform(650.0, 900.0)
            partials = [(f, rng.uniform(0.08, 0.12), 1.0), (f * 2.05, 0.05, 0.5), (f * 3.3, 0.03, 0.25)]
        modes = [Mode(f, t, fs, lv) for f, t, lv in partials]
        click_d = decay_factor(0.0015, fs)
        band = Biquad("band", 3000.0, 1.0, fs)
        click, out = 1.0, []
        for _ in range(n):
            out.append(sum(m() for m in modes) + 0.6 * click * band(noise()))
            click *= click_d
        return out
    # Tambourine: jingles as bursts of bright noise over a ringing cluster.
    return metal(n, fs, rng, rng.uniform(1100.0, 1400.0), 7000.0, 9000.0, rng.uniform(0.06, 0.09), 0.6)


def room(n, fs, rng):
    band = Biquad("band", 1200.0, 0.7, fs)
    noise = Noise(rng)
    rise = int(0.002 * fs)
    d = decay_factor(0.045, fs)
    env, out = 0.0, []
    for k in range(n):
        env = (k + 1) / float(rise) if k < rise else env * d
        out.append(env * band(noise()))
    return out


# ---- shaping -----------------------------------------------------------------

# How each kind rings down over its clip: the depth reached at the last
# sample (dB) and the curve's power (above 1 the sound holds its body longer
# and falls faster late, always smoothly).
RING_DOWN = {
    bank.SNARE: (64.0, 1.3), bank.RIM: (50.0, 1.0), bank.SHAKER: (62.0, 1.2), bank.CLOSED_HAT: (60.0, 1.0),
    bank.OPEN_HAT: (64.0, 1.5), bank.CLAP: (64.0, 1.3), bank.PERC: (62.0, 1.1), bank.ROOM: (62.0, 1.0),
    bank.CRASH: (66.0, 1.9), bank.SWELL: (66.0, 1.8), bank.RIDE: (66.0, 2.1), bank.CHINA: (66.0, 1.8),
    bank.SPLASH: (66.0, 2.6),
}

# Loudness of each kind's clip (K-weighted mean square over 400 ms, dB re
# full scale), where a recorded library would put it against its kicks.
LOUDNESS = {
    bank.SNARE: -14.0, bank.RIM: -20.0, bank.SHAKER: -19.0, bank.CLOSED_HAT: -17.0, bank.OPEN_HAT: -13.0,
    bank.CLAP: -16.0, bank.PERC: -19.0, bank.ROOM: -20.0, bank.CRASH: -11.0, bank.SWELL: -11.0, bank.RIDE: -12.0,
    bank.CHINA: -11.0, bank.SPLASH: -12.0,
}
CEILING = 0.85  # highest peak of a clip, re full scale (the coder may overshoot it a little)


LN10 = det_ln(10.0)


def db_to_gain(db):
    return det_exp(db / 20.0 * LN10)


def to_db(power):
    return 10.0 * det_ln(max(power, 1e-30)) / LN10


def det_tan(x):
    return det_sin(x) / det_cos(x)


def det_tanh(x):
    e = det_exp(-2.0 * abs(x))
    t = (1.0 - e) / (1.0 + e)
    return t if x >= 0.0 else -t


def _k_weighting(fs):
    """The two sections of the loudness meter's frequency weighting."""
    k = det_tan(PI * 1681.974450955533 / fs)
    q = 0.7071752369554196
    vh = db_to_gain(3.999843853973347)
    vb = det_exp(0.4996667741545416 * det_ln(vh))
    a0 = 1.0 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)
    k = det_tan(PI * 38.13547087602444 / fs)
    q = 0.5003270373238773
    a0 = 1.0 + k / q + k * k
    high = (1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)
    return shelf, high


def loudness(x, fs):
    """K-weighted mean square of the clip over a 400 ms block, in dB."""
    y = list(x)
    for b0, b1, b2, a1, a2 in _k_weighting(fs):
        x1 = x2 = y1 = y2 = 0.0
        for i, v in enumerate(y):
            out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, out
            y[i] = out
    energy = sum(v * v for v in y)
    return to_db(energy / (0.4 * fs))


def ring_down(x, depth_db, power):
    """Shapes the clip to fall smoothly to depth_db below its start at its
    last sample, then to exactly 0 over the last hundredth."""
    n = len(x)
    scale = -depth_db / 20.0 * LN10
    fade = max(n // 100, 1)
    for k in range(n):
        t = k / float(n - 1)
        x[k] *= det_exp(scale * det_exp(power * det_ln(t))) if k > 0 else 1.0
        if k >= n - fade:
            x[k] *= (n - 1 - k) / float(fade)
    return x


def envelope_db(x, fs):
    """RMS in 5 ms windows, dB re the loudest window."""
    w = max(int(0.005 * fs), 1)
    levels = []
    for i in range(0, len(x) - w + 1, w):
        e = sum(v * v for v in x[i:i + w]) / w
        levels.append(to_db(e))
    top = max(levels)
    return [v - top for v in levels], w


def cliffs(x, fs, start_db=-30.0, fall_db=40.0):
    """Windows above start_db that a window within 60 ms (or the silence
    after the clip) lies more than fall_db below: a sound that stops instead
    of ringing out."""
    levels, w = envelope_db(x, fs)
    levels += [-300.0] * int(0.06 * fs / w)
    reach = int(0.06 * fs / w)
    found = 0
    for i, v in enumerate(levels):
        if v > start_db and any(u < v - fall_db for u in levels[i + 1:i + 1 + reach]):
            found += 1
    return found


# How far the voice's own body envelope pulls a clip down by its end at the
# default decay, in dB: the full body, and the shortened one (articulation
# 2, which the recipes give the short kinds only in the fixed design).
BODY_FALL_DB = 10.0
SHORT_BODY_FALL_DB = 21.0


def with_body_fall(x, fall_db):
    n = len(x)
    scale = -fall_db / 20.0 * LN10 / float(max(n - 1, 1))
    return [v * det_exp(scale * k) for k, v in enumerate(x)]


def follow_curve(x, fs, depth_db):
    """Gives a short clip a set ring-down: from its loudest window it falls
    evenly to 33 dB below it 65 ms before its end, then on to depth_db, the
    fine structure of the sound kept."""
    n = len(x)
    w = max(int(0.005 * fs), 1)
    rms = []
    for i in range(0, n, w):
        seg = x[i:i + w]
        rms.append(max(math.sqrt(sum(v * v for v in seg) / len(seg)), 1e-12))
    top = max(rms)
    start = (rms.index(top) + 0.5) * w
    knee = n - 1 - 0.065 * fs
    assert knee > start + 0.02 * fs, "clip too short for its ring-down"
    out = []
    for k in range(n):
        if k <= start:
            out.append(x[k])
            continue
        db = -33.0 * (k - start) / (knee - start) if k <= knee else -33.0 - (depth_db - 33.0) * (k - knee) / (n - 1 - knee)
        pos = k / float(w) - 0.5
        i = min(max(int(math.floor(pos)), 0), len(rms) - 1)
        j = min(i + 1, len(rms) - 1)
        f = min(max(pos - i, 0.0), 1.0)
        level = rms[i] + f * (rms[j] - rms[i])
        gain = min(db_to_gain(db) * top / level, db_to_gain(30.0))
        out.append(x[k] * gain)
    fade = max(n // 100, 1)
    for k in range(n - fade, n):
        out[k] *= (n - 1 - k) / float(fade)
    return out


# The steepest fall within 60 ms a shaped clip may show (dB), with a margin
# under the 40 dB that reads as a stop: the margins a kind tries in turn, the
# best curve within the last one kept when none is met. The rim and
# percussion clips are so short that the voice's snap transient and layering
# steepen their first tens of milliseconds by several dB more, so they try
# for a wider margin first; a rim, rung down less deep, keeps to it, while a
# percussion clip that cannot meet it takes the usual one.
CLIFF_FALL_DB = (38.0,)
SHORT_CLIFF_FALL_DB = {bank.RIM: (33.0,), bank.PERC: (33.0, 38.0)}


def shaped(x, fs, kind, body_fall_db=BODY_FALL_DB):
    """The clip rung down over its length and brought to its loudness: the
    curve of its kind, made more concave (an earlier fall, a longer quiet
    tail) where the sound would otherwise stop short; a margin is kept for
    the voice's own envelope."""
    for fall_db in SHORT_CLIFF_FALL_DB.get(kind, CLIFF_FALL_DB):
        found, y = _shaped_within(x, fs, kind, body_fall_db, fall_db)
        if found == 0:
            break
    return y


def _shaped_within(x, fs, kind, body_fall_db, fall_db):
    """(cliffs left, clip) of the best curve whose falls stay within fall_db."""
    depth, power = RING_DOWN[kind]
    # The sound's own fall counts towards the depth.
    levels, _ = envelope_db(x, fs)
    depth = max(depth + levels[-1], 6.0)
    best = None
    while power > 0.1:
        y = level_to(ring_down(list(x), depth, power), fs, LOUDNESS[kind])
        if kind == bank.CLOSED_HAT:
            return 0, y
        found = cliffs(with_body_fall(y, body_fall_db), fs, -31.0, fall_db)
        if best is None or found < best[0]:
            best = (found, y)
        if found == 0:
            return 0, y
        power *= 0.8
    y = level_to(follow_curve(x, fs, RING_DOWN[kind][0]), fs, LOUDNESS[kind])
    found = cliffs(with_body_fall(y, body_fall_db), fs, -31.0, fall_db)
    return (found, y) if found < best[0] else best


KNEE = 0.5 * CEILING  # where the rounding off of the peaks begins


def soft_knee(v):
    """Unchanged up to the knee, then bending smoothly (slope 1 at the knee)
    towards the ceiling, which it never reaches."""
    a = abs(v)
    if a <= KNEE:
        return v
    bent = KNEE + (CEILING - KNEE) * det_tanh((a - KNEE) / (CEILING - KNEE))
    return bent if v > 0.0 else -bent


def level_to(x, fs, target_db):
    """Brings the clip to its loudness; where that would pass the ceiling,
    the peaks are rounded off softly, as a mastered recording's are."""
    peak = max(abs(v) for v in x) or 1.0
    y = [v / peak * CEILING for v in x]
    for _ in range(8):
        gain = db_to_gain(target_db - loudness(y, fs))
        if abs(gain - 1.0) < 0.01:
            break
        y = [soft_knee(v * gain) for v in y]
    return y


def raw_clip(row, count):
    kind, rate = bank.CLIPS[row]
    fs = float(rate)
    rng = common.Rng("stroke_synth.clip.%d" % row)
    makers = {bank.SNARE: snare, bank.RIM: rim, bank.SHAKER: shaker, bank.CLOSED_HAT: closed_hat,
              bank.OPEN_HAT: open_hat, bank.CLAP: clap, bank.ROOM: room, bank.CRASH: crash, bank.SWELL: swell,
              bank.RIDE: ride, bank.CHINA: china, bank.SPLASH: splash}
    if kind == bank.PERC:
        x = perc(count, fs, rng, bank.PERC_KINDS[row - bank.clip_rows(bank.PERC)[0]])
    else:
        x = makers[kind](count, fs, rng)
    return x, fs, kind


def render_clip(row, count):
    """16-bit target samples of one clip: rung down to silence over its
    length and brought to its kind's loudness."""
    x, fs, kind = raw_clip(row, count)
    fall = SHORT_BODY_FALL_DB if row in rows.short_body_clips() else BODY_FALL_DB
    x = shaped(x, fs, kind, fall)
    return [int(math.floor(v * 32767.0 + 0.5)) for v in x]


DECODED_CEILING = 0.93 * 32768.0  # the coder's overshoot on steep attacks stays below this


def clip_codes(row, count):
    target = render_clip(row, count)
    while True:
        codes = encode(target)
        if max(abs(v) for v in decode(codes)) < DECODED_CEILING:
            return codes
        target = [int(math.floor(v * 0.97 + 0.5)) for v in target]
