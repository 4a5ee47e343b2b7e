"""Renders one kick recording to 16-bit samples.

The body is a sine whose pitch falls from a beater-driven peak to the root
and stays there: by 40 % of the recording the glide, the membrane modes and
the second harmonic have died away so that the late body sits exactly on the
root the directory states. A DC blocker stands in for the microphone, and a
smooth fade brings the last sample to exactly zero.
"""

import math

from content.common import Rng
from content.kick_bank import velocity_set_of
from content.kick_synth import (CLANK_LEVELS, CLANK_RATIOS, FS, LN10, MEMBRANE_RATIOS, TWO_PI,
                                det_exp, det_ln, drum_parameters, one_pole, per_sample_decay,
                                saturate)

# Share of the recording by which pitch and spectrum have settled.
SETTLE_SHARE = 0.4
# Share of the recording where the closing fade starts.
FADE_SHARE = 0.85
# Relative level a settling component may keep at the settle point.
SETTLED_LEVEL = 2e-4
# Components are dropped below this level.
FLOOR = 1e-6
# Highest swing of the beater's own sound, against the skin's 1.
BEATER_PEAK = 0.75
# Corner of the microphone's low cut.
LOW_CUT_HZ = 12.0
INFINITE = float("inf")
# Mode frequencies follow the tension glide in blocks of this many samples.
MODE_BLOCK = 32


def _settled_time_constant(seconds, level, settle_s, body_s):
    """Shortens a decay so that, relative to the body, it has fallen to
    SETTLED_LEVEL by the settle point."""
    if level <= SETTLED_LEVEL:
        return seconds
    limit = 1.0 / (1.0 / body_s + det_ln(level / SETTLED_LEVEL) / settle_s)
    return min(seconds, limit)


def _active_length(level, seconds, count):
    if level <= FLOOR:
        return 0
    return min(count, int(seconds * FS * det_ln(level / FLOOR)) + 1)


def _rotation(step):
    """cos and sin of a small angle, by their series."""
    d2 = step * step
    sin_d = step * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0 * (1.0 - d2 / 72.0))))
    cos_d = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0 * (1.0 - d2 / 56.0)))
    return cos_d, sin_d


def _glide_length(depth_fast, decay_fast, depth_slow, decay_slow, count):
    """Samples until the pitch glide is below 1e-13 of the root."""
    n = 0
    for depth, decay in ((depth_fast, decay_fast), (depth_slow, decay_slow)):
        if depth > 0.0:
            n = max(n, int(det_ln(depth / 1e-13) / (1.0 - decay)) + 1)
    return min(n, count)


def render_body(p, count, settle_s, body_s, out, env):
    """The skin's fundamental: swept down to the root, saturated while loud.
    Writes the body into out and its envelope into env; returns the per-sample
    factor of the slow glide, which the membrane modes follow."""
    root = p["root"]
    fast = p["glide_fast"]
    slow = p["glide_slow"]
    # The glide must settle against the root itself, not against the body.
    r_fast = per_sample_decay(_settled_time_constant(p["glide_fast_ms"] * 0.001, fast, settle_s, INFINITE))
    r_slow = per_sample_decay(_settled_time_constant(p["glide_slow_ms"] * 0.001, slow, settle_s, INFINITE))
    r_body = per_sample_decay(body_s)
    r_punch = per_sample_decay(p["punch_ms"] * 0.001)
    r_attack = per_sample_decay(p["attack_ms"] * 0.001)
    second = p["second"]
    r_second = per_sample_decay(_settled_time_constant(p["second_ms"] * 0.001, second, settle_s, body_s))
    punch = p["punch"]
    punch_norm = 1.0 / (1.0 + punch)
    drive = p["drive"]
    # A harder-driven skin swings as far but squarer.
    inv_drive = 1.0 / saturate(drive)
    w = TWO_PI * root / FS
    glide_end = _glide_length(fast, r_fast, slow, r_slow, count)
    settled_cos, settled_sin = _rotation(w)
    s, c = 0.0, 1.0
    e_fast = e_slow = e_body = e_punch = e_attack = e_second = 1.0
    for i in range(count):
        a = (1.0 - e_attack) * e_body * (1.0 + punch * e_punch) * punch_norm
        x = drive * a * s
        if x >= 3.0:
            y = 1.0
        elif x <= -3.0:
            y = -1.0
        else:
            x2 = x * x
            y = x * (27.0 + x2) / (27.0 + 9.0 * x2)
        out[i] = y * inv_drive + 2.0 * second * e_second * a * s * c
        env[i] = a
        if i < glide_end:
            cos_d, sin_d = _rotation(w * (1.0 + fast * e_fast + slow * e_slow))
            e_fast *= r_fast
            e_slow *= r_slow
        else:
            cos_d, sin_d = settled_cos, settled_sin
        s, c = s * cos_d + c * sin_d, c * cos_d - s * sin_d
        e_body *= r_body
        e_punch *= r_punch
        e_attack *= r_attack
        e_second *= r_second
    return r_slow


def add_modes(p, count, settle_s, body_s, r_slow, out):
    """Membrane modes: inharmonic, short, gliding with the skin's tension."""
    root = p["root"]
    slow = p["glide_slow"]
    r_attack = per_sample_decay(p["attack_ms"] * 0.001)
    for j in range(p["mode_count"]):
        level = p["modes"] * p["mode_levels"][j]
        seconds = _settled_time_constant(p["modes_ms"] * 0.001 * (1.0 - 0.08 * j), level, settle_s, body_s)
        length = _active_length(level, seconds, count)
        r = per_sample_decay(seconds)
        w = TWO_PI * root * MEMBRANE_RATIOS[j] / FS
        r_block = 1.0
        for _ in range(MODE_BLOCK):
            r_block *= r_slow
        s, c = 0.0, 1.0
        e = level
        e_attack = 1.0
        e_glide = 1.0
        for start in range(0, length, MODE_BLOCK):
            cos_d, sin_d = _rotation(w * (1.0 + slow * e_glide))
            e_glide *= r_block
            for i in range(start, min(start + MODE_BLOCK, length)):
                out[i] += (1.0 - e_attack) * e * s
                s, c = s * cos_d + c * sin_d, c * cos_d - s * sin_d
                e *= r
                e_attack *= r_attack


def add_damped_sine(level, hz, seconds, attack_s, count, out):
    length = _active_length(level, seconds, count)
    r = per_sample_decay(seconds)
    r_attack = per_sample_decay(attack_s)
    cos_d, sin_d = _rotation(TWO_PI * hz / FS)
    s, c = 0.0, 1.0
    e = level
    e_attack = 1.0
    for i in range(length):
        out[i] += (1.0 - e_attack) * e * s
        s, c = s * cos_d + c * sin_d, c * cos_d - s * sin_d
        e *= r
        e_attack *= r_attack


def add_beater(p, count, settle_s, body_s, out, trim=1.0):
    """The attack: the beater's push, its noise and its own ring."""
    amount = p["click_amount"] * trim
    width = p["pulse_ms"] * 0.001 * FS
    level = p["pulse"] * amount
    i = 0
    while i < width and i < count:
        u = i / width
        out[i] += level * 16.0 * u * u * (1.0 - u) * (1.0 - u)
        i += 1

    noise_level = p["noise"] * amount
    seconds = p["noise_ms"] * 0.001
    length = _active_length(noise_level, seconds, count)
    rng = Rng(p["noise_seed"])
    r = per_sample_decay(seconds)
    r_attack = per_sample_decay(0.0001)
    k_high = one_pole(p["noise_hz"])
    k_low = one_pole(p["noise_hz"] * 0.12)
    lp1 = lp2 = low = 0.0
    e = noise_level
    e_attack = 1.0
    for i in range(length):
        lp1 += k_high * (rng.uniform(-1.0, 1.0) - lp1)
        lp2 += k_high * (lp1 - lp2)
        low += k_low * (lp2 - low)
        out[i] += (1.0 - e_attack) * e * (lp2 - low)
        e *= r
        e_attack *= r_attack

    add_damped_sine(p["knock"] * amount, p["knock_hz"], p["knock_ms"] * 0.001, 0.00005, count, out)
    for ratio, share in zip(CLANK_RATIOS, CLANK_LEVELS):
        level = p["clank"] * amount * share
        seconds = _settled_time_constant(p["clank_ms"] * 0.001 / ratio, level, settle_s, body_s)
        add_damped_sine(level, p["clank_hz"] * ratio, seconds, 0.00005, count, out)


def beater_trim(row):
    """Keeps the beater of a drum from swinging past its skin: the hardest
    hit of the drum sets one trim for all its hits, so that a harder hit
    still has the stronger click."""
    members = velocity_set_of(row) or (row,)
    hardest = members[-1]
    p = drum_parameters(hardest)
    length = int(0.1 * FS)
    beater = [0.0] * length
    add_beater(p, length, 1.0, 1.0, beater)
    peak = max(abs(v) for v in beater)
    return min(1.0, BEATER_PEAK / peak)


def low_cut(signal):
    """Two one-pole DC blockers, as a microphone and preamp would."""
    k = det_exp(-TWO_PI * LOW_CUT_HZ / FS)
    for _ in range(2):
        x_prev = y_prev = 0.0
        for i, x in enumerate(signal):
            y_prev = x - x_prev + k * y_prev
            x_prev = x
            signal[i] = y_prev


def render_recording(row, count):
    """The 16-bit samples of one recording."""
    p = drum_parameters(row)
    settle_s = SETTLE_SHARE * count / FS
    fade_start = int(FADE_SHARE * count)
    # The body falls to tail_db by the start of the closing fade.
    body_s = (fade_start / FS) / (-p["tail_db"] * LN10 / 20.0)
    out = [0.0] * count
    env = [0.0] * count
    r_slow = render_body(p, count, settle_s, body_s, out, env)
    add_modes(p, count, settle_s, body_s, r_slow, out)
    add_beater(p, count, settle_s, body_s, out, beater_trim(row))
    low_cut(out)

    span = count - 1 - fade_start
    for i in range(fade_start, count):
        u = (i - fade_start) / span
        fade = 1.0 - u * u * (3.0 - 2.0 * u)
        out[i] *= fade
        env[i] *= fade
    # What the low cut leaves of the mean goes with the body's envelope.
    offset = math.fsum(out) / math.fsum(env)
    for i in range(count):
        out[i] -= offset * env[i]

    peak = max(abs(v) for v in out)
    scale = p["peak"] * 32767.0 / peak
    samples = []
    for v in out:
        q = int((v * scale + 0.5) // 1.0)
        samples.append(max(-32767, min(32767, q)))
    return samples
