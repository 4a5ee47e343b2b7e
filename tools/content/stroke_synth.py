"""Synthesis of the stroke clips and their IMA ADPCM encoding.

Every clip starts on its attack and fades to silence at its last sample.
Only IEEE additions, multiplications and divisions are used on the signal
(sines and exponentials come from series), so the bank comes out the same
on every machine.
"""

import math

from content import common
from content import stroke_bank as bank
from content.kick_synth import det_exp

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

def snare(n, fs, rng):
    f0 = rng.uniform(165.0, 245.0)
    tone_t = rng.uniform(0.035, 0.08)
    noise_t = rng.uniform(0.06, 0.13)
    tone_mix = rng.uniform(0.25, 0.5)
    glide = decay_factor(0.012, fs)
    modes = [(1.0, 1.0), (1.59, 0.55), (2.14, 0.3)]
    phases = [0.0] * 3
    band = Biquad("band", rng.uniform(1800.0, 4200.0), 0.8, fs)
    high = Biquad("high", rng.uniform(3500.0, 6000.0), 0.7, fs)
    noise = Noise(rng)
    tone_d, noise_d = decay_factor(tone_t, fs), decay_factor(noise_t, fs)
    env_t, env_n, bend = 1.0, 1.0, 0.6
    out = []
    for k in range(n):
        tone = 0.0
        for m, (ratio, level) in enumerate(modes):
            phases[m] += f0 * ratio * (1.0 + bend) / fs
            phases[m] -= math.floor(phases[m])
            tone += level * det_sin(TWO_PI * phases[m])
        bend *= glide
        w = noise()
        hiss = 1.6 * band(w) + 0.7 * high(w)
        click = 0.8 if k < int(0.0008 * fs) else 0.0
        out.append(tone_mix * env_t * tone + (1.0 - tone_mix) * env_n * hiss + click * w)
        env_t *= tone_d
        env_n *= noise_d
    return out


def rim(n, fs, rng):
    modes = [Mode(rng.uniform(420.0, 620.0), rng.uniform(0.018, 0.035), fs, 1.0),
             Mode(rng.uniform(1500.0, 1900.0), rng.uniform(0.012, 0.025), fs, 0.7),
             Mode(rng.uniform(2600.0, 3400.0), rng.uniform(0.006, 0.012), fs, 0.4)]
    band = Biquad("band", rng.uniform(2500.0, 4500.0), 1.2, fs)
    noise = Noise(rng)
    click_d = decay_factor(0.002, fs)
    click = 1.0
    out = []
    for _ in range(n):
        s = sum(m() for m in modes)
        out.append(s + 1.2 * click * band(noise()))
        click *= click_d
    return out


def shaker(n, fs, rng):
    h1 = Biquad("high", rng.uniform(4500.0, 7000.0), 0.7, fs)
    h2 = Biquad("high", rng.uniform(4500.0, 7000.0), 0.7, fs)
    noise = Noise(rng)
    rise = int(rng.uniform(0.003, 0.008) * fs)
    d = decay_factor(rng.uniform(0.025, 0.05), fs)
    back = int(rng.uniform(0.045, 0.08) * fs)
    back_level = rng.uniform(0.3, 0.6)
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


def metal(n, fs, rng, base, hp_hz, band_hz, seconds, noise_mix, attack=0.0):
    steps = squares([base * r * rng.uniform(0.98, 1.02) for r in HAT_RATIOS], fs)
    phases = [rng.uniform(0.0, 1.0) for _ in steps]
    h1, h2 = Biquad("high", hp_hz, 0.7, fs), Biquad("high", hp_hz, 0.7, fs)
    band = Biquad("band", band_hz, 0.9, fs)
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
        x = (1.0 - noise_mix) * s / 6.0 + noise_mix * noise()
        y = h2(h1(x)) + 0.6 * band(x)
        a = (k + 1) / float(rise) if k < rise else 1.0
        out.append(a * env * y)
        env *= d
    return out


def closed_hat(n, fs, rng):
    return metal(n, fs, rng, rng.uniform(310.0, 420.0), rng.uniform(6500.0, 8000.0), rng.uniform(8500.0, 10500.0),
                 rng.uniform(0.012, 0.025), rng.uniform(0.3, 0.5))


def open_hat(n, fs, rng):
    return metal(n, fs, rng, rng.uniform(310.0, 420.0), rng.uniform(6000.0, 7500.0), rng.uniform(8000.0, 10000.0),
                 rng.uniform(0.09, 0.16), rng.uniform(0.3, 0.5), attack=0.001)


def splash(n, fs, rng):
    return metal(n, fs, rng, rng.uniform(420.0, 560.0), rng.uniform(4000.0, 5500.0), rng.uniform(6000.0, 8000.0),
                 rng.uniform(0.13, 0.19), rng.uniform(0.4, 0.6), attack=0.002)


def cymbal(n, fs, rng):
    # Two clusters multiplied give the dense, clangorous spectrum of a
    # larger plate.
    a = metal(n, fs, rng, rng.uniform(250.0, 330.0), rng.uniform(3000.0, 4000.0), rng.uniform(5000.0, 7000.0),
              rng.uniform(0.2, 0.3), rng.uniform(0.45, 0.6), attack=0.003)
    b = metal(n, fs, rng, rng.uniform(500.0, 700.0), rng.uniform(5000.0, 6500.0), rng.uniform(7000.0, 9000.0),
              rng.uniform(0.08, 0.12), 0.3, attack=0.001)
    return [x + 0.6 * y for x, y in zip(a, b)]


def clap(n, fs, rng):
    band = Biquad("band", rng.uniform(1000.0, 1800.0), 1.4, fs)
    band2 = Biquad("band", rng.uniform(2000.0, 3000.0), 1.2, fs)
    noise = Noise(rng)
    bursts = [0]
    for _ in range(int(rng.uniform(2.0, 4.0))):
        bursts.append(bursts[-1] + int(rng.uniform(0.007, 0.012) * fs))
    burst_d = decay_factor(rng.uniform(0.003, 0.005), fs)
    tail_d = decay_factor(rng.uniform(0.04, 0.08), fs)
    fall = rng.uniform(0.7, 0.85)
    env, tail, level = 0.0, 0.0, 1.0
    out = []
    for k in range(n):
        if k in bursts:
            env = level
            level *= fall
            if k == bursts[-1]:
                tail = 0.3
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
            partials = [(rng.uniform(800.0, 1300.0), rng.uniform(0.025, 0.04), 1.0)]
            partials.append((partials[0][0] * 2.7, 0.012, 0.4))
        elif kind == "clave":
            partials = [(rng.uniform(2200.0, 2700.0), rng.uniform(0.03, 0.05), 1.0)]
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
    jingle = metal(n, fs, rng, rng.uniform(1100.0, 1400.0), 7000.0, 9000.0, rng.uniform(0.05, 0.08), 0.6)
    return jingle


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


def render_clip(row, count):
    """16-bit target samples of one clip: peak-normalised, DC-free start,
    faded to exactly 0 over its last fifth."""
    kind, rate = bank.CLIPS[row]
    fs = float(rate)
    rng = common.Rng("stroke_synth.clip.%d" % row)
    if kind == bank.SNARE:
        x = snare(count, fs, rng)
    elif kind == bank.RIM:
        x = rim(count, fs, rng)
    elif kind == bank.SHAKER:
        x = shaker(count, fs, rng)
    elif kind == bank.CLOSED_HAT:
        x = closed_hat(count, fs, rng)
    elif kind == bank.OPEN_HAT:
        x = open_hat(count, fs, rng)
    elif kind == bank.SPLASH:
        x = splash(count, fs, rng)
    elif kind == bank.CYMBAL:
        x = cymbal(count, fs, rng)
    elif kind == bank.CLAP:
        x = clap(count, fs, rng)
    elif kind == bank.PERC:
        x = perc(count, fs, rng, bank.PERC_KINDS[row - bank.clip_rows(bank.PERC)[0]])
    else:
        x = room(count, fs, rng)
    fade = max(count // 5, 1)
    for k in range(count - fade, count):
        t = (count - 1 - k) / float(fade)  # 1 .. 0
        x[k] *= t * t
    peak = max(abs(v) for v in x) or 1.0
    target = rng.uniform(0.66, 0.82) * 32767.0
    return [int(math.floor(v / peak * target + 0.5)) for v in x]


def clip_codes(row, count):
    return encode(render_clip(row, count))
