"""Auditions a sampled-kick recipe as the engine plays it, so that the
recipe generator can hear when two kicks would sound the same.

The voice is rendered dry, at the default macros and velocity 100, in double
precision and at a low rate (the kick's body and most of its click lie far
below it): close to the engine's sound, not bit for bit. Two renders are
alike the way the content report calls two hits twins: their normalized
cross-correlation over the first half second (best offset within 2 ms) and
their time to fall 60 dB below the peak.
"""

import math
import operator
import os
import struct

from content.kick_bank import RECORDING_COUNT, TOTAL_SAMPLES, first_samples, sample_counts

RATE = 12000.0
# The correlation runs on the render averaged over this many samples (3 kHz).
DECIMATE = 4
WINDOW_S = 0.5
LAG_S = 0.002
ENVELOPE_S = 0.005
FLOOR_DB = -60.0
# A cliff: a window above CLIFF_TOP_DB re the peak followed within CLIFF_S by
# one more than CLIFF_DROP_DB below it. The audition keeps a margin under the
# report's 40 dB, since it is close to the engine's sound but not exact.
CLIFF_TOP_DB = -32.0
CLIFF_DROP_DB = 34.0
CLIFF_S = 0.06
MEASURED_VELOCITY = 100.0 / 127.0
# Rendered past the voice's end, for the bus's DC blocker to ring out.
BUS_TAIL_S = 0.25
# Default macros: drive, decay, metal, tune, snap (drift at its centre adds nothing).
DRIVE, DECAY, METAL, SNAP = 0.35, 0.5, 0.35, 0.5

# PcmKickModels: clickLowHz, clickHighHz, holdMs, driveDepth, driveFloor, driveBias, hasRelease;
# and PcmKickSubLevel.
MODELS = ((330, 4200, 23, 0.64, 0.13, 0.02, 0), (260, 3000, 29, 0.43, 0.1, 0.016, 0),
          (240, 3400, 40, 0.2, 0.06, 0.01, 0), (315, 5000, 14, 0.48, 0.08, 0.005, 0),
          (220, 6200, 32, 0.56, 0.16, 0.025, 1), (170, 5200, 27, 0.32, 0.09, 0.016, 0),
          (285, 4900, 19, 0.78, 0.22, 0.035, 0), (230, 5100, 28, 1.94, 0.5, 0.06, 0),
          (340, 4550, 12, 0.46, 0.055, 0.011, 0))
SUB_LEVEL = (0.55, 0.56, 0.32, 0.82, 0.46, 0.86, 0.7, 0.41, 0.66)

_BANK = []


def _bank():
    """The committed recordings, one list of floats each."""
    if not _BANK:
        path = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                            "engine", "data", "kick_samples.bin")
        with open(path, "rb") as f:
            data = struct.unpack("<%dh" % TOTAL_SAMPLES, f.read())
        counts = sample_counts()
        for row, first in enumerate(first_samples(counts)):
            _BANK.append([v / 32768.0 for v in data[first - 1:first + counts[row] + 2]])
        assert len(_BANK) == RECORDING_COUNT
    return _BANK


def velocity_body(a, v):
    """The member of a soft-to-hard set the engine plays for body a at velocity v."""
    if a == 43:
        return 41 if v < 0.52 else 43
    if a in (44, 45):
        return 44 if v < 0.63 else 45
    if 46 <= a <= 48:
        return 46 if v < 0.52 else (47 if v < 0.79 else 48)
    if a == 50:
        return 49 if v < 0.54 else 50
    if 10 <= a <= 27:
        soft = a - (a - 10) % 3
        return soft + (0 if v < 0.52 else (1 if v < 0.79 else 2))
    return a


def _one_pole(hz):
    w = min(hz / RATE, 0.44) * 6.2831855
    w = w * (w * 0.5 + 1.0)
    return w / (w + 1.0)


def _decay(seconds):
    return 1.0 - 4.60517 / (max(seconds, 0.0004) * RATE + 2.302585)


def _saturate(x):
    if x >= 3.0:
        return 1.0
    if x <= -3.0:
        return -1.0
    x2 = x * x
    return x * (x2 + 27.0) / (9.0 * x2 + 27.0)


class _Layer:
    """A recording read with the engine's four-point cubic at a fixed step."""

    def __init__(self, row, step):
        self.data = _bank()[row]  # one zero before, two after
        self.end = len(self.data) - 3
        self.position = 0.0
        self.step = step

    def read(self):
        p = self.position
        if p >= self.end:
            return 0.0
        i = int(p)
        t = p - i
        xm1, x0, x1, x2 = self.data[i], self.data[i + 1], self.data[i + 2], self.data[i + 3]
        k1 = 0.5 * (x1 - xm1)
        k2 = xm1 - 2.5 * x0 + 2.0 * x1 - 0.5 * x2
        k3 = 1.5 * (x0 - x1) + 0.5 * (x2 - xm1)
        self.position = p + self.step
        return x0 + t * (k1 + t * (k2 + t * k3))


def _release(rec, layer, decay_s):
    """(sample, decay coefficient) of the switch to a faster decay, or None."""
    release = None
    if MODELS[rec["kickModel"]][6]:
        release = (int(RATE * (0.037 + (1.5 * DECAY + 0.32) * decay_s * 0.36)), _decay(0.115 * DECAY + 0.026))
    if layer is not None and layer[1] != 0:
        x = min(1.0, max(0.0, (MEASURED_VELOCITY - 0.42) / 0.54))
        t1 = layer[1] * 0.001 * (0.64 * DECAY + 0.68)
        t2 = layer[2] * 0.001 * (0.64 * DECAY + 0.68)
        f1, f2 = {1: (1.55 - 0.57 * x, 1.25 - 0.32 * x), 2: (1.15 - 0.18 * x, 1.0),
                  4: (0.5 + 0.62 * x, 0.62 + 0.43 * x), 5: (0.62 + 0.41 * x, 1.0)}.get(layer[0], (1.0, 1.0))
        release = (int(RATE * t1 * f1), _decay(t2 * f2))
    return release


def _click_scale(layer):
    if layer is None:
        return 1.0
    x = min(1.0, max(0.0, (MEASURED_VELOCITY - 0.42) / 0.54))
    return {0: 0.72 + 0.38 * x, 1: 0.68 + 0.43 * x, 2: 0.35 + 0.77 * x, 4: 0.46 + 0.7 * x, 5: 0.5 + 0.57 * x,
            6: 0.58 + 0.6 * x}.get(layer[0], 1.0)


def render(rec, layer):
    """The dry kick of a recipe record (a dict of its fields) with its
    velocity layer (or None), until its body and low recordings end, and
    the bus's DC blocker after it."""
    from content.kick_bank import root_hz
    v = MEASURED_VELOCITY
    model = MODELS[rec["kickModel"]]
    body_row = rec["sampleA"] if layer is None or layer[0] >= 3 else velocity_body(rec["sampleA"], v)
    pitch = 44100.0 / RATE
    body = _Layer(body_row, min(1.32, max(0.74, rec["pitchHz"] / root_hz(body_row))) * pitch)
    low_ratio = min(1.28, max(0.72, rec["pitchHz"] / root_hz(rec["sampleD"])))
    low = _Layer(rec["sampleD"], pitch * low_ratio)
    click_step = 44100.0 / RATE * (0.97 + 0.00075 * rec["tightness"])
    click1 = _Layer(rec["sampleB"], click_step)
    click2 = _Layer(rec["sampleC"], click_step)
    click_mix = 1.0 if rec["sampleB"] == rec["sampleC"] else min(1.0, max(0.0, (v - 0.38) / 0.48))
    low_amount = abs(rec["lowMix"]) * 0.01
    low_sign = -1.0 if rec["lowMix"] < 0 else 1.0
    split = _one_pole(rec["splitHz"])
    click_level = (0.51 + 0.49 * v) * (0.22 + 1.52 * SNAP) * rec["clickPercent"] * 0.01 * _click_scale(layer)
    click_high = _one_pole(model[1] * (0.42 + 1.34 * METAL + 0.0015 * rec["tightness"]))
    click_low = _one_pole(model[0] * (1.18 - 0.57 * METAL))
    click_decay = _decay((0.18 * v + 0.46 * SNAP + 0.68) * rec["clickMs"] * 0.001)
    click_hold = int((0.0027 * SNAP + 0.0009) * RATE)
    decay_s = rec["decayMs"] * 0.001
    main_decay = _decay((0.2 * DECAY + 0.14 + 5.35 * DECAY * DECAY) * decay_s)
    main_hold = int((0.8 * DECAY + 0.6) * RATE * 0.001 * model[2])
    release = _release(rec, layer, decay_s)
    sub_coef = _one_pole(165.0)
    tone_coef = _one_pole(290.0 + 355.0 * METAL)
    sub_rise_decay = _decay(0.021)
    sub_fall_decay = _decay(0.31)
    drive_env_decay = _decay(0.00032 * rec["tightness"] + 0.028)
    tone_amount = (0.2 * v + 0.8) * (0.36 * SNAP + 0.84 + 0.23 * (METAL - 0.35))
    sub_level = (0.16 * v + 0.84) * SUB_LEVEL[rec["kickModel"]]
    if layer is not None and layer[0] == 4:
        sub_level *= 0.72 + 0.32 * min(1.0, max(0.0, (v - 0.42) / 0.54))
    gain = model[3] * (3.25 * DRIVE + 0.009 * rec["drivePercent"] + 0.43) + 1.0
    drive_amount = min(1.0, 0.5 * model[3] + 0.12 + 0.3 * DRIVE)
    floor, bias = model[4], model[5]
    bias_out = _saturate(gain * bias)
    length = int(max(body.end / body.step, low.end / low.step if low_amount > 0.0 else 0.0, 0.095 * RATE)) + 2

    out = []
    body_low0 = body_low1 = low_low0 = low_low1 = tone = sub_state = c1 = c2 = 0.0
    main_env = click_env = drive_env = sub_rise = sub_fall = 1.0
    for p in range(length):
        a = body.read()
        if low_amount > 0.0:
            d = low.read()
            body_low0 += split * (a - body_low0)
            body_low1 += split * (body_low0 - body_low1)
            low_low0 += split * (d - low_low0)
            low_low1 += split * (low_low0 - low_low1)
            a += low_amount * (low_sign * low_low1 - body_low1)
        tone += tone_coef * (a - tone)
        m = main_env * (tone + tone_amount * (a - tone))
        sub_state += sub_coef * (m - sub_state)
        s = m + sub_level * sub_state * (1.0 - sub_rise) * sub_fall
        sub_rise *= sub_rise_decay
        sub_fall *= sub_fall_decay
        if click_env > 1.5e-4:
            b = click1.read()
            if click_mix < 1.0:
                b2 = click2.read()
                b = b2 + click_mix * (b - b2)
            c1 += click_high * (b - c1)
            c2 += click_low * (c1 - c2)
            s += click_level * click_env * (c1 - c2)
            if p >= click_hold:
                click_env *= click_decay
        q = _saturate(gain * (s + bias)) - bias_out
        share = drive_amount * (floor + (1.0 - floor) * drive_env)
        drive_env *= drive_env_decay
        out.append(s + share * (q - s))
        if release is not None and p == release[0]:
            main_decay = min(main_decay, release[1])
        if p >= main_hold:
            main_env *= main_decay
    return _bus_dc_blocker(out + [0.0] * int(BUS_TAIL_S * RATE))


def _bus_dc_blocker(signal):
    """The kit bus's DC blocker: it lets the offset of the asymmetric drive
    die away slowly after the kick, which can set the kick's -60 dB time."""
    pole = 1.0 - 37.699112 / RATE
    previous_in = previous_out = 0.0
    out = []
    for y in signal:
        previous_out = y - previous_in + pole * previous_out
        previous_in = y
        out.append(previous_out)
    return out


# Pad 8 of these kick models feeds the kit's reverb a little.
SENDING_MODELS = (4, 5, 6)


def sends(rec, pad):
    return pad == 8 and rec["kickModel"] in SENDING_MODELS


class Heard:
    """What the likeness test needs of one render. A kick that feeds the
    reverb is heard dry here: its room tail may set its time to -60 dB, so
    any other kick counts as being as long as it."""

    def __init__(self, signal, reverb=False):
        self.reverb = reverb
        body = signal[:int(WINDOW_S * RATE)]
        self.power = sum(x * x for x in body) / (WINDOW_S * RATE)  # mean square of the first half second
        n = int(ENVELOPE_S * RATE)
        windows = [math.sqrt(sum(x * x for x in signal[i:i + n]) / n) for i in range(0, len(signal) - n + 1, n)]
        peak = max(windows)
        top = windows.index(peak)
        floor = peak * 10.0 ** (FLOOR_DB / 20.0)
        last = max(i for i in range(top, len(windows)) if windows[i] > floor)
        self.t60 = (last - top) * ENVELOPE_S
        self.cliff = has_cliff(windows, peak)
        limit = max(abs(x) for x in signal) * 0.01
        onset = next(i for i, x in enumerate(signal) if abs(x) >= limit)
        span = int(WINDOW_S * RATE) // DECIMATE
        self.lag = int(LAG_S * RATE) // DECIMATE
        padded = [0.0] * (self.lag * DECIMATE) + signal[onset:] + [0.0] * (int(WINDOW_S * RATE) + 2 * self.lag * DECIMATE)
        self.wave = [sum(padded[i * DECIMATE:(i + 1) * DECIMATE]) for i in range(span + 2 * self.lag)]
        self.core = self.wave[self.lag:self.lag + span]
        self.energy = sum(x * x for x in self.core)
        self.shifted_energy = [sum(x * x for x in self.wave[lag:lag + span]) for lag in range(2 * self.lag + 1)]


def has_cliff(windows, peak):
    """Whether the envelope (RMS windows of ENVELOPE_S) falls off a cliff:
    the sound dies within a few windows instead of fading."""
    tiny = peak * 1e-9
    levels = [20.0 * math.log10(max(w, tiny) / peak) for w in windows]
    reach = int(round(CLIFF_S / ENVELOPE_S))
    for i, level in enumerate(levels):
        if level > CLIFF_TOP_DB and min(levels[i + 1:i + 1 + reach] or [level]) < level - CLIFF_DROP_DB:
            return True
    return False


def same_decay(a, b, share, seconds):
    if a.reverb or b.reverb:
        return True
    gap = abs(a.t60 - b.t60)
    return gap < share * max(a.t60, b.t60) or gap < seconds


def _shifted_correlation(a, b):
    span = len(a.core)
    best = -1.0
    for lag in range(2 * b.lag + 1):
        part = b.wave[lag:lag + span]
        energy = b.shifted_energy[lag]
        if energy > 0.0 and a.energy > 0.0:
            best = max(best, sum(map(operator.mul, a.core, part)) / math.sqrt(a.energy * energy))
    return best


def correlation(a, b):
    """Best normalized cross-correlation of the two windows within the lag.
    An offset that cuts into one hit's onset scores differently from the
    opposite offset, so both hits take a turn as the one shifted."""
    return max(_shifted_correlation(a, b), _shifted_correlation(b, a))
