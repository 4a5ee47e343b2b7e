"""The 54 kick recordings of the sample bank: which drum each one is.

Shared by the sample generator (which synthesizes them) and the kick recipe
generator (which picks bodies, clicks and low samples by root pitch and
family). Only the layout facts live here; the sound lives in kick_synth.py.
"""

import math

SAMPLE_RATE = 44100
RECORDING_COUNT = 54
TOTAL_SAMPLES = 1111876

# Rows whose length is fixed; every other length is scaled so that the bank
# fills TOTAL_SAMPLES exactly.
FIXED_COUNTS = {0: 22668, 1: 30606, 53: 3748}

# Families: the beater and skin of a drum.
#   felt     soft felt beater, loose skin, round low click
#   wood     wooden beater, mid knock
#   plastic  plastic beater, bright tick
#   hard     hard beater with a noisy, saturated attack
#   boom     long, almost pure swept body with a small click
#   thud     muffled drum, short and dull
#   punch    medium beater, tight punchy body
#   clank    metal beater, inharmonic clank on the attack
#   tight    tight skin, short ring, bright beater
FAMILIES = ("felt", "wood", "plastic", "hard", "boom", "thud", "punch", "clank", "tight")

# (family, root pitch in Hz, nominal length in seconds), one per recording.
RECORDINGS = [
    ("punch", 54.0, 0.514),     # 0
    ("boom", 49.0, 0.694),      # 1
    ("felt", 43.0, 0.80),       # 2
    ("plastic", 60.0, 0.31),    # 3
    ("hard", 57.0, 0.43),       # 4
    ("thud", 52.0, 0.23),       # 5
    ("wood", 47.0, 0.56),       # 6
    ("boom", 50.0, 0.95),       # 7
    ("clank", 56.0, 0.36),      # 8
    ("felt", 45.0, 0.62),       # 9
    ("wood", 52.0, 0.44),       # 10 soft
    ("wood", 52.0, 0.46),       # 11 medium
    ("wood", 52.0, 0.48),       # 12 hard
    ("felt", 44.0, 0.66),       # 13 soft
    ("felt", 44.0, 0.69),       # 14 medium
    ("felt", 44.0, 0.72),       # 15 hard
    ("hard", 57.0, 0.38),       # 16 soft
    ("hard", 57.0, 0.40),       # 17 medium
    ("hard", 57.0, 0.42),       # 18 hard
    ("boom", 48.0, 0.82),       # 19 soft
    ("boom", 48.0, 0.86),       # 20 medium
    ("boom", 48.0, 0.90),       # 21 hard
    ("plastic", 61.0, 0.29),    # 22 soft
    ("plastic", 61.0, 0.30),    # 23 medium
    ("plastic", 61.0, 0.31),    # 24 hard
    ("clank", 55.0, 0.34),      # 25 soft
    ("clank", 55.0, 0.35),      # 26 medium
    ("clank", 55.0, 0.36),      # 27 hard
    ("boom", 41.0, 1.30),       # 28
    ("tight", 66.0, 0.25),      # 29
    ("wood", 50.0, 0.47),       # 30
    ("hard", 53.0, 0.41),       # 31
    ("thud", 58.0, 0.19),       # 32
    ("felt", 47.0, 0.63),       # 33
    ("clank", 62.0, 0.30),      # 34
    ("punch", 52.0, 0.50),      # 35
    ("boom", 44.0, 1.12),       # 36
    ("plastic", 64.0, 0.28),    # 37
    ("wood", 56.0, 0.40),       # 38
    ("felt", 42.0, 0.86),       # 39
    ("tight", 68.0, 0.21),      # 40
    ("punch", 71.3, 0.32),      # 41 soft
    ("thud", 74.5, 0.21),       # 42
    ("punch", 71.3, 0.34),      # 43 hard
    ("tight", 77.0, 0.26),      # 44 soft
    ("tight", 77.0, 0.27),      # 45 hard
    ("hard", 80.5, 0.29),       # 46 soft
    ("hard", 80.5, 0.30),       # 47 medium
    ("hard", 80.5, 0.31),       # 48 hard
    ("wood", 84.0, 0.24),       # 49 soft
    ("wood", 84.0, 0.25),       # 50 hard
    ("tight", 98.0, 0.19),      # 51
    ("thud", 136.0, 0.16),      # 52
    ("tight", 231.5, 0.085),    # 53
]
assert len(RECORDINGS) == RECORDING_COUNT

# The same drum struck soft to hard.
VELOCITY_SETS = [
    (10, 11, 12), (13, 14, 15), (16, 17, 18), (19, 20, 21), (22, 23, 24), (25, 26, 27),
    (41, 43), (44, 45), (46, 47, 48), (49, 50),
]


def velocity_set_of(row):
    """The soft-to-hard set a recording belongs to, or None."""
    for members in VELOCITY_SETS:
        if row in members:
            return members
    return None


def root_hz(row):
    return RECORDINGS[row][1]


def family(row):
    return RECORDINGS[row][0]


def sample_counts():
    """Length of every recording in samples; fills the bank exactly."""
    fixed_total = sum(FIXED_COUNTS.values())
    gaps = 1 + 3 * (RECORDING_COUNT - 1) + 2
    free_total = TOTAL_SAMPLES - gaps - fixed_total
    free_rows = [r for r in range(RECORDING_COUNT) if r not in FIXED_COUNTS]
    nominal = {r: RECORDINGS[r][2] * SAMPLE_RATE for r in free_rows}
    # fsum: exactly rounded, so the same on every Python version.
    scale = free_total / math.fsum(nominal[r] for r in free_rows)
    counts = dict(FIXED_COUNTS)
    for r in free_rows:
        counts[r] = int(nominal[r] * scale)
    # Hand the rounding remainder out one sample at a time, longest first.
    remainder = free_total - sum(counts[r] for r in free_rows)
    for r in sorted(free_rows, key=lambda r: (-nominal[r], r))[:remainder]:
        counts[r] += 1
    result = [counts[r] for r in range(RECORDING_COUNT)]
    assert sum(result) + gaps == TOTAL_SAMPLES
    assert max(result) < 65536
    return result


def first_samples(counts):
    """Start of every recording: one zero before the first, three between."""
    firsts = []
    position = 1
    for count in counts:
        firsts.append(position)
        position += count + 3
    return firsts
