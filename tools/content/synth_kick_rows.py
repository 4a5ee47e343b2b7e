"""SynthKickRows: the synthesized pad-0 kick of every design of factions 0..13.

Only the designs that no program plays ever sound through it (the programs
have sampled kicks), but every design below 168 keeps a recipe so that any
of them can play one; designs 168..203 keep zero rows.
"""

import common
from model_character import Character, around, clamp, favour, lerp, span_range

# Design 0's fixed reference row: decayMs, baseHz, modelA, modelB, sweep, click,
# colour, body, envelope variant.
DESIGN0 = [425, 52, 1, 7, 78, 59, 74, 78, 2]

DECAY_RANGE = (96, 478)
BASE_HZ_RANGE = (46, 66)
SWEEP_RANGE = (40, 91)
CLICK_RANGE = (32, 83)
COLOUR_RANGE = (23, 88)
BODY_RANGE = (33, 92)

# Body models each faction reaches for, the most typical first: 1 and 4 are
# biased and driven, 2 saturated harmonics, 6 short and punchy, 0, 5 and 7
# clean and round, 3 in between.
FACTION_MODELS = [
    [1, 2, 6], [4, 5, 0], [7, 5, 3], [6, 3, 2], [0, 7, 3], [6, 1, 3], [7, 0, 5],
    [6, 3, 0], [2, 1, 3], [5, 7, 0], [7, 4, 5], [1, 2, 4], [3, 6, 7], [4, 7, 5],
]

# Beater clicks: hard and short first, soft and long last.
HARD_CLICKS = [6, 3, 2, 4]
SOFT_CLICKS = [0, 7, 5, 1]

# Body envelopes: long holds and tails for long kits, short holds and drops
# for tight ones.
LONG_VARIANTS = [2, 5, 0, 4]
TIGHT_VARIANTS = [1, 3, 0, 4]


def _row(design):
    c = Character(design)
    rng = common.Rng("synth_kick_rows.%d" % design)
    faction = common.faction_of_design(design)
    model_a = favour(rng, FACTION_MODELS[faction])
    model_b = favour(rng, HARD_CLICKS if rng.uniform() < c.snap else SOFT_CLICKS)
    variant = favour(rng, LONG_VARIANTS if rng.uniform() < c.length else TIGHT_VARIANTS, 2.0)
    decay = around(rng, lerp(150, 440, c.length), 35, *DECAY_RANGE)
    base = around(rng, lerp(47, 64, c.pitch), 2, *BASE_HZ_RANGE)
    sweep = around(rng, lerp(48, 86, 0.6 * c.snap + 0.4 * (1.0 - c.pitch)), 6, *SWEEP_RANGE)
    click = around(rng, lerp(36, 80, c.snap), 6, *CLICK_RANGE)
    colour = around(rng, lerp(28, 84, clamp(0.7 * c.dirt + 0.3 * c.metal, 0.0, 1.0)), 7, *COLOUR_RANGE)
    body = around(rng, lerp(38, 88, c.length), 7, *BODY_RANGE)
    return [decay, base, model_a, model_b, sweep, click, colour, body, variant]


def synth_kick_rows():
    """design -> the nine fields of its row, for designs 0..167."""
    rows = {d: _row(d) for d in range(1, 168)}
    for field, (lo, hi) in zip((0, 1, 4, 5, 6, 7),
                               (DECAY_RANGE, BASE_HZ_RANGE, SWEEP_RANGE, CLICK_RANGE, COLOUR_RANGE, BODY_RANGE)):
        span_range([(rows[d], field) for d in sorted(rows)], lo, hi)
    rows[0] = list(DESIGN0)
    return rows


def synth_kick_row_text(row):
    return "{%s}" % ", ".join(str(v) for v in row)
