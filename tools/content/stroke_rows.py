"""The stroke recipes of the special designs 168..203: per pad the two clips
and the articulation, and the design's two timing percentages.

Each stroke slot draws its clips from the kind of sound its pad plays (a
cymbal pad from the kind of plate its name asks for); a design's faction
character leans the articulation towards single strokes
or towards flams and drags, and sets the timings.
"""

import os
import sys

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
# The open hat, the rim, the percussion and the shaker keep their whole body
# (no shortened body, no early gate), so that they ring out.
SINGLE = {0: (0, 1, 2, 9), 1: (0, 1, 2, 6), 2: (0, 1, 9), 3: (1, 2), 4: (0, 1), 5: (0, 1, 9), 6: (0, 1),
          7: (0, 1, 2, 9)}
MULTI = {0: (3, 4, 5, 8), 1: (5, 7), 2: (5,), 3: (3, 5, 7, 8), 4: (3, 5, 8), 5: (3, 4, 7), 6: (5, 7), 7: (5,)}


# The plate a cymbal pad's name asks for: its first clip's kind, and the
# kinds its second clip may come from.
PLATE_BY_WORD = (
    ("Gong Crash", bank.SWELL, (bank.CHINA, bank.CRASH)),
    ("Ride", bank.RIDE, (bank.CRASH, bank.RIDE)),
    ("China", bank.CHINA, (bank.CHINA, bank.SPLASH)),
    ("Splash", bank.SPLASH, (bank.SPLASH, bank.CHINA)),
    ("Swell", bank.SWELL, (bank.SWELL, bank.CRASH)),
    ("Crash", bank.CRASH, (bank.CRASH, bank.SWELL)),
    ("Cymbal", bank.CRASH, (bank.CRASH, bank.SWELL, bank.RIDE)),
)
# Articulations that ring a plate out (no shortened body, no gate).
PLATE_SINGLE = (0, 1, 9)
PLATE_MULTI = (5,)
# Articulations whose second clip sounds loud enough to tell two pads that
# share their first clip apart.
MIXED = (1, 3, 4, 5, 7, 8, 9)

_NAMES = []


def sound_name(program, pad):
    if not _NAMES:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import catalogue_names
        _NAMES.extend(catalogue_names.sound_names())
    return _NAMES[program][pad]


def plate_pools(program, pad):
    name = sound_name(program, pad)
    for word, first, second in PLATE_BY_WORD:
        if word in name:
            return bank.clip_rows(first), sum((bank.clip_rows(k) for k in second), [])
    raise ValueError("no plate for %r" % name)


def _pools(design):
    snares = bank.clip_rows(bank.SNARE)
    closed = bank.clip_rows(bank.CLOSED_HAT)
    opened = bank.clip_rows(bank.OPEN_HAT)
    claps = bank.clip_rows(bank.CLAP)
    rims = bank.clip_rows(bank.RIM)
    shakers = bank.clip_rows(bank.SHAKER)
    percs = bank.clip_rows(bank.PERC)
    room = bank.clip_rows(bank.ROOM)
    program = common.KIT_DESIGN_PROGRAM[design]
    pad10 = plate_pools(program, 10) if common.pad_category(program, 10) == common.CYMBALS else (percs, percs)
    return [
        (snares, snares + room),
        (closed, closed),
        (opened, opened),
        (claps, claps + room),
        (rims, rims),
        pad10,
        (shakers, shakers),
        plate_pools(program, 12),
    ]


def _articulations(slot, plate):
    if plate:
        return PLATE_SINGLE, PLATE_MULTI
    return SINGLE[slot], MULTI[slot]


def all_rows():
    """Every design's rows. Across the designs each slot spreads its first
    clips evenly, never repeats a pair of clips, and where a first clip
    comes back it takes a second clip and an articulation that set the two
    pads apart."""
    rows = {design: list(FIXED_ROWS[design]) for design in FIXED_ROWS}
    used_pairs = [set() for _ in SLOT_PADS]
    uses = [dict() for _ in SLOT_PADS]
    for design, fixed in FIXED_ROWS.items():
        for slot, (a, b, _) in enumerate(fixed):
            used_pairs[slot].add((a, b))
            uses[slot][a] = uses[slot].get(a, 0) + 1
    for design in range(FIRST_DESIGN, FIRST_DESIGN + DESIGN_COUNT):
        if design in rows:
            continue
        rng = common.Rng("stroke_rows.%d" % design)
        busy = FACTION_LEAN[common.faction_of_design(design) - 14][0]
        design_rows = []
        taken = set()
        for slot, (first, second) in enumerate(_pools(design)):
            plate = slot == 7 or (slot == 5 and first[0] in bank.plate_rows())
            first = [c for c in first if c <= 84 and (not plate or c not in taken)]
            order = list(first)
            rng.shuffle(order)
            a = min(order, key=lambda c: uses[slot].get(c, 0))
            others = [c for c in second if c != a and (a, c) not in used_pairs[slot] and c not in taken]
            others = others or [c for c in second if c != a] or second
            b = rng.choice(others)
            single, multi = _articulations(slot, plate)
            articulation = rng.choice(multi if rng.uniform() < busy * 0.8 else single)
            if uses[slot].get(a, 0) > 0 and articulation not in MIXED:
                articulation = rng.choice([x for x in single + multi if x in MIXED])
            uses[slot][a] = uses[slot].get(a, 0) + 1
            used_pairs[slot].add((a, b))
            if plate:
                taken.update((a, b))
            design_rows.append((a, b, articulation))
        rows[design] = design_rows
    return [rows[FIRST_DESIGN + j] for j in range(DESIGN_COUNT)]


SHORT_BODY = 2  # the articulation that shortens the body


_SHORT_BODY_CLIPS = []


def short_body_clips():
    """Clips some recipe plays with the shortened body."""
    if not _SHORT_BODY_CLIPS:
        _SHORT_BODY_CLIPS.append({clip for design_rows in all_rows() for a, b, art in design_rows
                                  if art == SHORT_BODY for clip in (a, b)})
    return _SHORT_BODY_CLIPS[0]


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


def all_timings():
    return [design_timing(FIRST_DESIGN + j) for j in range(DESIGN_COUNT)]
