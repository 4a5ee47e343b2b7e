"""The stroke recipes of the special designs 168..203: per pad the two clips
and the articulation, and the design's two timing percentages.

Each stroke slot draws its clips from the kind of sound its pad plays;
a design's faction character leans the articulation towards single strokes
or towards flams and drags, and sets the timings.
"""

from content import common
from content import stroke_bank as bank

FIRST_DESIGN = 168
DESIGN_COUNT = 36
SLOT_PADS = (1, 2, 3, 4, 7, 10, 11, 12)

FIXED_ROWS = {168: [(0, 2, 1), (42, 34, 2), (33, 43, 2), (55, 57, 2), (11, 20, 2), (47, 46, 0), (27, 26, 2),
                    (51, 49, 2)]}
FIXED_TIMING = {168: (15, 37)}
TIMING_A = (9, 91)
TIMING_B = (32, 78)
# Designs that reach the ends of the timing ranges.
TIMING_ENDS = {171: (9, 78), 190: (91, 32)}

# (traits from the faction character: busy, bright, space), one row per
# faction 14..19.
FACTION_LEAN = [
    (0.50, 0.50, 0.30),  # Print-room breaks
    (0.35, 0.50, 0.85),  # Outdoor drum rigs
    (0.40, 0.50, 0.50),  # Roots, skins & steel
    (0.45, 0.55, 0.30),  # Schoolyard drum crews
    (0.75, 0.75, 0.45),  # Wingbeat breaks
    (0.30, 0.50, 0.85),  # Wood, bronze & echo
]

# Single-stroke and multi-stroke articulations each slot may take.
SINGLE = {0: (0, 1, 2, 9), 1: (0, 1, 2, 6), 2: (0, 1, 2, 9), 3: (1, 2), 4: (0, 1, 2), 5: (0, 1, 2, 9),
          6: (0, 1, 2, 6), 7: (0, 1, 2, 9)}
MULTI = {0: (3, 4, 5, 8), 1: (5, 7), 2: (5,), 3: (3, 5, 7, 8), 4: (3, 5, 8), 5: (3, 4, 7), 6: (5, 7), 7: (5,)}


def _pools(design):
    snares = bank.clip_rows(bank.SNARE)
    closed = bank.clip_rows(bank.CLOSED_HAT)
    opened = bank.clip_rows(bank.OPEN_HAT)
    claps = bank.clip_rows(bank.CLAP)
    rims = bank.clip_rows(bank.RIM)
    shakers = bank.clip_rows(bank.SHAKER)
    plates = bank.clip_rows(bank.SPLASH) + bank.clip_rows(bank.CYMBAL)
    percs = bank.clip_rows(bank.PERC)
    room = bank.clip_rows(bank.ROOM)
    program = common.KIT_DESIGN_PROGRAM[design]
    pad10 = plates if common.pad_category(program, 10) == common.CYMBALS else percs
    return [
        (snares, snares + room),
        (closed, closed),
        (opened, opened + closed),
        (claps, claps + room),
        (rims, rims),
        (pad10, pad10),
        (shakers, shakers),
        (plates, plates),
    ]


def design_rows(design):
    if design in FIXED_ROWS:
        return FIXED_ROWS[design]
    rng = common.Rng("stroke_rows.%d" % design)
    busy = FACTION_LEAN[common.faction_of_design(design) - 14][0]
    rows = []
    for slot, (first, second) in enumerate(_pools(design)):
        first = [c for c in first if c <= 84]
        a = rng.choice(first)
        others = [c for c in second if c != a] or second
        b = rng.choice(others)
        multi = rng.uniform() < busy * 0.8
        articulation = rng.choice(MULTI[slot] if multi else SINGLE[slot])
        rows.append((a, b, articulation))
    return rows


def design_timing(design):
    if design in FIXED_TIMING:
        return FIXED_TIMING[design]
    if design in TIMING_ENDS:
        return TIMING_ENDS[design]
    rng = common.Rng("stroke_rows.timing.%d" % design)
    _, bright, space = FACTION_LEAN[common.faction_of_design(design) - 14]
    lo, hi = TIMING_A
    a = int(lo + (hi - lo) * min(max(space + rng.uniform(-0.3, 0.3), 0.0), 1.0) + 0.5)
    lo, hi = TIMING_B
    b = int(lo + (hi - lo) * min(max(bright + rng.uniform(-0.3, 0.3), 0.0), 1.0) + 0.5)
    return a, b


def all_rows():
    return [design_rows(FIRST_DESIGN + j) for j in range(DESIGN_COUNT)]


def all_timings():
    return [design_timing(FIRST_DESIGN + j) for j in range(DESIGN_COUNT)]
