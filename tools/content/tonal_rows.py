"""TonalRowsA and TonalRowsB: the recipes of the two tonal voices of pads 9
and 15, five faction groups of twelve rows each, indexed by design mod 12.

TonalRowsA serves factions 8, 9, 11, 12 and 13 (groups 0..4), TonalRowsB
factions 0, 1, 2, 6 and 7. Each faction keeps its notes near a home key so
that its kits sound related, and shapes tone, colour and motion from its
character.
"""

import common
from model_character import FACTION_TRAITS, around, clamp, lerp, span_range

FACTIONS_A = [8, 9, 11, 12, 13]
FACTIONS_B = [0, 1, 2, 6, 7]

# Fixed rows: (group, row) -> fields.
FIXED_A = {(0, 0): [29, 0, 142, 606, 76, 63, 74, 0], (3, 3): [36, 7, 65, 150, 94, 86, 92, 0]}
FIXED_B = {(0, 0): [38, 0, 67, 57, 72, 49], (3, 5): [43, 5, 86, 30, 97, 65]}

ROOT_A = (27, 36)
DECAY9_A = (103, 409)
GATE_A = (65, 86)  # group 3: gate in percent of a sixteenth
DECAY15_A = (150, 1124)
TONE_A = (32, 94)
COLOUR_A = (31, 87)
MOTION_A = (29, 94)
# Interval bytes: semitones above the root for groups 0, 2 and 3; the row's
# own chord (group 1) or voicing (group 4) for the others.
INTERVALS_A = {0: [0, 3, 5, 7], 2: [0, 3, 5, 7, 10], 3: [0, 3, 5, 7, 10]}

ROOT_B = (31, 43)
VARIANT_B = (0, 5)
PERCENT_B = [(21, 97), (18, 96), (31, 97), (15, 90)]  # A and B of pad 9, A and B of pad 15

# Home notes per group: a key the faction's rows gather round.
HOME_A = [29, 31, 33, 34, 28]
HOME_B = [38, 36, 35, 40, 41]


def _traits(faction):
    return dict(zip(("pitch", "metal", "bright", "length", "snap", "dirt", "space", "busy"),
                    FACTION_TRAITS[faction]))


def _row_a(group, index):
    faction = FACTIONS_A[group]
    c = _traits(faction)
    rng = common.Rng("tonal_rows_a.%d.%d" % (group, index))
    root = around(rng, HOME_A[group] + rng.choice([0, 0, 2, -2, 3, 5]), 1, *ROOT_A)
    if group in INTERVALS_A:
        interval = rng.choice(INTERVALS_A[group])
    else:
        interval = index
    if group == 3:
        decay9 = around(rng, lerp(GATE_A[0], GATE_A[1], c["length"]), 8, *GATE_A)
    else:
        decay9 = around(rng, lerp(140, 380, c["length"]), 60, *DECAY9_A)
    decay15 = around(rng, lerp(300, 1000, c["length"]), 180, *DECAY15_A)
    tone = around(rng, lerp(36, 90, c["bright"]), 12, *TONE_A)
    colour = around(rng, lerp(34, 84, clamp(0.5 * c["dirt"] + 0.5 * c["metal"], 0.0, 1.0)), 12, *COLOUR_A)
    motion = around(rng, lerp(32, 90, c["busy"]), 14, *MOTION_A)
    return [root, interval, decay9, decay15, tone, colour, motion, 0]


def _row_b(group, index):
    faction = FACTIONS_B[group]
    c = _traits(faction)
    rng = common.Rng("tonal_rows_b.%d.%d" % (group, index))
    root = around(rng, HOME_B[group] + rng.choice([0, 0, 2, -2, 3, -5]), 1, *ROOT_B)
    variant = rng.randint(*VARIANT_B)
    a9 = around(rng, lerp(28, 92, c["bright"]), 12, *PERCENT_B[0])
    b9 = around(rng, lerp(24, 90, c["length"]), 12, *PERCENT_B[1])
    a15 = around(rng, lerp(36, 94, c["bright"]), 12, *PERCENT_B[2])
    b15 = around(rng, lerp(20, 86, c["length"]), 12, *PERCENT_B[3])
    return [root, variant, a9, b9, a15, b15]


def _fields(rows, fixed, field):
    return [(rows[k], field) for k in sorted(rows) if k not in fixed]


def tonal_rows_a():
    rows = {(g, i): _row_a(g, i) for g in range(5) for i in range(12)}
    span_range(_fields(rows, FIXED_A, 0), *ROOT_A)
    plain = {k: r for k, r in rows.items() if k[0] != 3}
    gated = {k: r for k, r in rows.items() if k[0] == 3}
    span_range(_fields(plain, FIXED_A, 2), *DECAY9_A)
    span_range(_fields(gated, FIXED_A, 2), *GATE_A)
    span_range(_fields(rows, FIXED_A, 3), *DECAY15_A)
    for field, (lo, hi) in ((4, TONE_A), (5, COLOUR_A), (6, MOTION_A)):
        span_range(_fields(rows, FIXED_A, field), lo, hi)
    rows.update({k: list(v) for k, v in FIXED_A.items()})
    return rows


def tonal_rows_b():
    rows = {(g, i): _row_b(g, i) for g in range(5) for i in range(12)}
    span_range(_fields(rows, FIXED_B, 0), *ROOT_B)
    for field, (lo, hi) in enumerate(PERCENT_B, start=2):
        span_range(_fields(rows, FIXED_B, field), lo, hi)
    rows.update({k: list(v) for k, v in FIXED_B.items()})
    return rows


def row_text(row):
    return "{%s}" % ", ".join(str(v) for v in row)
