"""Synthesis of the kick recordings: a swept, saturated body, membrane modes
and a beater attack, run through a microphone-like DC blocker.

Only IEEE additions, multiplications and divisions are used on the signal
(no libm calls), so the 16-bit result is the same on every machine.
"""

import math

from content.common import Rng
from content.kick_bank import RECORDINGS, SAMPLE_RATE, velocity_set_of

FS = float(SAMPLE_RATE)
TWO_PI = 2.0 * math.pi
LN2 = 0.6931471805599453
LN10 = 2.302585092994046

# Circular membrane modes above the fundamental, as ratios.
MEMBRANE_RATIOS = (1.594, 2.136, 2.296, 2.653, 2.918, 3.156)
# Partials of a struck metal beater, as ratios of its first partial.
CLANK_RATIOS = (1.0, 1.47, 2.09)
CLANK_LEVELS = (1.0, 0.7, 0.45)


def det_exp(x):
    """exp(x) from basic arithmetic alone, to about 1e-16 relative."""
    k = int(math.floor(x / LN2 + 0.5))
    r = x - k * LN2
    term = 1.0
    total = 1.0
    for i in range(1, 20):
        term = term * r / i
        total += term
    return math.ldexp(total, k)


def det_ln(x):
    """Natural logarithm of x > 0 from basic arithmetic alone."""
    m, e = math.frexp(x)  # x = m * 2**e, 0.5 <= m < 1
    z = (m - 1.0) / (m + 1.0)
    z2 = z * z
    term = z
    total = 0.0
    for i in range(0, 60):
        total += term / (2 * i + 1)
        term *= z2
    return 2.0 * total + e * LN2


def per_sample_decay(seconds):
    """Factor that lowers a level by 1/e over the given time."""
    return det_exp(-1.0 / (seconds * FS))


def one_pole(hz):
    return 1.0 - det_exp(-TWO_PI * hz / FS)


def saturate(x):
    """Soft clip that keeps a sine's zero crossings where they are."""
    if x >= 3.0:
        return 1.0
    if x <= -3.0:
        return -1.0
    x2 = x * x
    return x * (27.0 + x2) / (27.0 + 9.0 * x2)


# Per family: (low, high) of every drum parameter. Times in ms, levels
# relative to the body's first swing, glides as extra frequency over root.
FAMILY_RANGES = {
    "felt": dict(pulse=(0.286, 0.442), pulse_ms=(1.3, 2.2), noise=(0.08, 0.16), noise_hz=(1800, 2800),
                 noise_ms=(2.0, 3.5), knock=(0.0, 0.0), knock_hz=(900, 1200), knock_ms=(1.5, 2.5),
                 clank=(0.0, 0.0), clank_hz=(1000, 1200), clank_ms=(5, 8),
                 glide_fast=(0.9, 1.4), glide_fast_ms=(3.5, 6.0), glide_slow=(0.25, 0.45),
                 glide_slow_ms=(28, 45), drive=(0.4, 0.9), second=(0.05, 0.1), second_ms=(25, 45),
                 modes=(0.1, 0.18), modes_ms=(25, 45), punch=(0.3, 0.6), punch_ms=(50, 90),
                 tail_db=(-38, -32), attack_ms=(0.5, 0.9)),
    "wood": dict(pulse=(0.39, 0.546), pulse_ms=(0.55, 0.9), noise=(0.16, 0.28), noise_hz=(3500, 5500),
                 noise_ms=(1.8, 3.0), knock=(0.375, 0.6), knock_hz=(1300, 2200), knock_ms=(1.6, 3.0),
                 clank=(0.0, 0.0), clank_hz=(1000, 1200), clank_ms=(5, 8),
                 glide_fast=(1.2, 1.9), glide_fast_ms=(2.5, 4.5), glide_slow=(0.2, 0.4),
                 glide_slow_ms=(20, 35), drive=(0.7, 1.2), second=(0.06, 0.12), second_ms=(20, 35),
                 modes=(0.12, 0.22), modes_ms=(20, 40), punch=(0.4, 0.8), punch_ms=(35, 60),
                 tail_db=(-40, -34), attack_ms=(0.3, 0.6)),
    "plastic": dict(pulse=(0.585, 0.78), pulse_ms=(0.22, 0.4), noise=(0.28, 0.44), noise_hz=(6000, 9000),
                    noise_ms=(1.5, 2.8), knock=(0.27, 0.42), knock_hz=(2800, 4200), knock_ms=(1.0, 2.0),
                    clank=(0.0, 0.0), clank_hz=(1000, 1200), clank_ms=(5, 8),
                    glide_fast=(1.5, 2.4), glide_fast_ms=(2.0, 3.5), glide_slow=(0.15, 0.3),
                    glide_slow_ms=(15, 28), drive=(0.9, 1.5), second=(0.05, 0.1), second_ms=(15, 30),
                    modes=(0.14, 0.24), modes_ms=(15, 30), punch=(0.5, 0.9), punch_ms=(25, 45),
                    tail_db=(-42, -36), attack_ms=(0.2, 0.4)),
    "hard": dict(pulse=(0.715, 0.975), pulse_ms=(0.15, 0.3), noise=(0.5, 0.76), noise_hz=(7000, 11000),
                 noise_ms=(2.5, 4.5), knock=(0.18, 0.3), knock_hz=(2000, 3000), knock_ms=(1.2, 2.2),
                 clank=(0.0, 0.0), clank_hz=(1000, 1200), clank_ms=(5, 8),
                 glide_fast=(1.8, 2.6), glide_fast_ms=(2.0, 3.5), glide_slow=(0.25, 0.5),
                 glide_slow_ms=(18, 32), drive=(1.3, 2.0), second=(0.06, 0.12), second_ms=(18, 30),
                 modes=(0.12, 0.2), modes_ms=(15, 30), punch=(0.6, 1.0), punch_ms=(30, 50),
                 tail_db=(-40, -34), attack_ms=(0.15, 0.3)),
    "boom": dict(pulse=(0.182, 0.338), pulse_ms=(0.8, 1.5), noise=(0.04, 0.1), noise_hz=(2500, 4000),
                 noise_ms=(1.5, 2.5), knock=(0.0, 0.0), knock_hz=(900, 1200), knock_ms=(1.5, 2.5),
                 clank=(0.0, 0.0), clank_hz=(1000, 1200), clank_ms=(5, 8),
                 glide_fast=(0.6, 1.0), glide_fast_ms=(4.0, 7.0), glide_slow=(0.6, 1.1),
                 glide_slow_ms=(35, 70), drive=(0.3, 0.7), second=(0.02, 0.05), second_ms=(30, 60),
                 modes=(0.02, 0.06), modes_ms=(15, 30), punch=(0.1, 0.3), punch_ms=(80, 140),
                 tail_db=(-26, -20), attack_ms=(0.6, 1.2)),
    "thud": dict(pulse=(0.364, 0.52), pulse_ms=(1.0, 1.8), noise=(0.12, 0.22), noise_hz=(2500, 4000),
                 noise_ms=(1.5, 2.5), knock=(0.0, 0.0), knock_hz=(900, 1200), knock_ms=(1.5, 2.5),
                 clank=(0.0, 0.0), clank_hz=(1000, 1200), clank_ms=(5, 8),
                 glide_fast=(0.8, 1.2), glide_fast_ms=(3.0, 5.0), glide_slow=(0.15, 0.3),
                 glide_slow_ms=(12, 22), drive=(0.5, 1.0), second=(0.04, 0.08), second_ms=(12, 22),
                 modes=(0.06, 0.12), modes_ms=(8, 18), punch=(0.8, 1.4), punch_ms=(20, 35),
                 tail_db=(-44, -38), attack_ms=(0.4, 0.8)),
    "punch": dict(pulse=(0.494, 0.65), pulse_ms=(0.4, 0.7), noise=(0.2, 0.32), noise_hz=(4500, 7000),
                  noise_ms=(2.0, 3.5), knock=(0.21, 0.36), knock_hz=(1600, 2600), knock_ms=(1.4, 2.4),
                  clank=(0.0, 0.0), clank_hz=(1000, 1200), clank_ms=(5, 8),
                  glide_fast=(1.4, 2.2), glide_fast_ms=(2.5, 4.5), glide_slow=(0.3, 0.5),
                  glide_slow_ms=(22, 38), drive=(0.9, 1.5), second=(0.06, 0.12), second_ms=(20, 35),
                  modes=(0.1, 0.18), modes_ms=(18, 35), punch=(0.5, 0.9), punch_ms=(30, 55),
                  tail_db=(-38, -32), attack_ms=(0.25, 0.5)),
    "clank": dict(pulse=(0.585, 0.78), pulse_ms=(0.15, 0.3), noise=(0.28, 0.44), noise_hz=(6000, 9000),
                  noise_ms=(1.5, 3.0), knock=(0.0, 0.0), knock_hz=(900, 1200), knock_ms=(1.5, 2.5),
                  clank=(0.2, 0.32), clank_hz=(900, 1500), clank_ms=(8, 18),
                  glide_fast=(1.8, 2.6), glide_fast_ms=(2.0, 3.5), glide_slow=(0.2, 0.4),
                  glide_slow_ms=(18, 30), drive=(1.4, 2.2), second=(0.06, 0.12), second_ms=(15, 28),
                  modes=(0.14, 0.24), modes_ms=(15, 30), punch=(0.6, 1.0), punch_ms=(25, 45),
                  tail_db=(-40, -34), attack_ms=(0.15, 0.3)),
    "tight": dict(pulse=(0.585, 0.754), pulse_ms=(0.25, 0.45), noise=(0.24, 0.4), noise_hz=(5500, 8500),
                  noise_ms=(1.2, 2.4), knock=(0.3, 0.45), knock_hz=(3000, 4500), knock_ms=(0.9, 1.6),
                  clank=(0.0, 0.0), clank_hz=(1000, 1200), clank_ms=(5, 8),
                  glide_fast=(1.0, 1.8), glide_fast_ms=(1.5, 3.0), glide_slow=(0.1, 0.25),
                  glide_slow_ms=(8, 16), drive=(0.8, 1.4), second=(0.05, 0.1), second_ms=(10, 20),
                  modes=(0.16, 0.26), modes_ms=(12, 25), punch=(0.5, 0.9), punch_ms=(15, 30),
                  tail_db=(-42, -36), attack_ms=(0.2, 0.4)),
}


def drum_parameters(row):
    """The drum of one recording and how hard it was struck.

    Members of a velocity set share one drum (drawn from the set's first row)
    and differ only by hardness: a harder hit is louder, swings further up in
    pitch, drives the skin harder and has a brighter, stronger beater."""
    fam, root, _ = RECORDINGS[row]
    members = velocity_set_of(row)
    drum_rng = Rng("kick-drum:%d" % (members[0] if members else row))
    params = {}
    for name in sorted(FAMILY_RANGES[fam]):
        lo, hi = FAMILY_RANGES[fam][name]
        params[name] = drum_rng.uniform(lo, hi)
    params["click_amount"] = drum_rng.uniform(0.65, 1.45)
    params["mode_levels"] = [drum_rng.uniform(0.35, 1.0) for _ in MEMBRANE_RATIOS]
    params["mode_count"] = drum_rng.randint(3, len(MEMBRANE_RATIOS))
    if members:
        index = members.index(row)
        hardness = index / (len(members) - 1)
        peaks = (0.81, 0.89, 0.97) if len(members) == 3 else (0.83, 0.96)
        peak = peaks[index]
    else:
        hit_rng = Rng("kick-hit:%d" % row)
        hardness = hit_rng.uniform(0.45, 1.0)
        peak = hit_rng.uniform(0.84, 0.97)
    h = hardness
    params["pulse"] *= 0.45 + 0.55 * h
    params["pulse_ms"] *= 1.5 - 0.5 * h
    params["noise"] *= 0.35 + 0.65 * h
    params["noise_hz"] *= 0.7 + 0.45 * h
    params["knock"] *= 0.45 + 0.55 * h
    params["clank"] *= 0.45 + 0.55 * h
    params["glide_fast"] *= 0.7 + 0.45 * h
    params["glide_slow"] *= 0.85 + 0.3 * h
    params["drive"] = min(params["drive"] + 0.8 * h, 2.5)
    params["second"] *= 0.7 + 0.5 * h
    params["modes"] *= 0.7 + 0.5 * h
    params["family"] = fam
    params["root"] = root
    params["peak"] = peak
    params["hardness"] = h
    params["noise_seed"] = "kick-noise:%d" % row
    return params
