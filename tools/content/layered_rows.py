"""HatRows and FactionVoiceRows: the hi-hat and articulation recipe of every
design of factions 0..13 and the faction-voice recipes of factions 3, 4, 5
and 10.

Only the designs that are no program play these rows (the programs' pads
all belong to the sampled and recipe models), but every row of factions
0..13 is filled so that the whole table reads alike; rows of factions
14..19 stay zero.
"""

import common
from model_character import Character, around, clamp, favour, lerp, span_range, weighted

HAT_FIELDS = [
    "strikePattern", "layerMode", "postMode", "accentPad", "articulationMs",
    "effectPercent", "strikeDecayPercent",
]

FIXED_HAT_ROWS = {
    0: dict(zip(HAT_FIELDS, [11, 10, 2, 9, 28, 143, 138])),
    100: dict(zip(HAT_FIELDS, [9, 10, 3, 15, 47, 100, 100])),
}

HAT_DESIGNS = range(168)

# Strike patterns: 0, 1, 4 and 10 strike once (4 and 10 with long strike
# tails), 9 twice, 2, 5, 8 and 11 flam, 3, 6 and 7 roll.
SINGLE_PATTERNS = [0, 1, 4, 10]
FLAM_PATTERNS = [2, 5, 8, 9, 11]
ROLL_PATTERNS = [3, 6, 7]

# Layer modes by how metallic the hi-hat's oscillators sound (HatMetalScale
# above 1 rings more) and what the articulation layer adds.
METALLIC_LAYERS = [4, 10, 1, 11, 3, 7]
WOODY_LAYERS = [2, 0, 6, 5, 8, 9]

# Post modes: 0 and 2 gate, 1 a decaying layer, 3 the short echo, 4 a
# tremolo, 5 crackle, 6 a phaser, 7 a ringing layer.
ACCENT_PADS_ALL = [7, 10, 11, 12]
ACCENT_PADS_STRIKE = [4]  # the clap pad reaches the layered voice in factions 3, 4, 5 and 10
STRIKE_FACTIONS = (3, 4, 5, 10)
NO_ACCENT = [9, 15]  # pads the layered voice never plays: the accent goes unused

RANGES = {"articulationMs": (8, 55), "effectPercent": (77, 167), "strikeDecayPercent": (52, 238)}


def _mostly_hundred(rng, lo, hi, spread):
    """Most rows keep 100 %; the rest lean away within the range."""
    if rng.uniform() < 0.6:
        return 100
    return around(rng, 100, spread, lo, hi)


def _hat_row(design):
    c = Character(design)
    faction = common.faction_of_design(design)
    rng = common.Rng("layered_rows.hat.%d" % design)
    busy = c.busy
    pattern_family = weighted(rng, [
        (SINGLE_PATTERNS, 1.2 * (1.0 - busy) + 0.2),
        (FLAM_PATTERNS, 0.6 + 0.4 * c.snap),
        (ROLL_PATTERNS, 1.4 * busy),
    ])
    layers = METALLIC_LAYERS if rng.uniform() < 0.25 + 0.65 * c.metal else WOODY_LAYERS
    post = weighted(rng, [
        (0, 0.5 + 0.8 * c.snap * (1.0 - c.space)),
        (2, 0.4 + 0.6 * (1.0 - c.length)),
        (1, 0.4 + 0.5 * c.length),
        (3, 0.2 + 1.4 * c.space),
        (4, 0.3 + 0.5 * c.busy),
        (5, 0.1 + 1.3 * c.dirt),
        (6, 0.2 + 0.8 * c.space * c.metal),
        (7, 0.3 + 0.7 * c.metal),
    ])
    accents = ACCENT_PADS_ALL + (ACCENT_PADS_STRIKE if faction in STRIKE_FACTIONS else [])
    accent = rng.choice(NO_ACCENT) if rng.uniform() < 0.1 else rng.choice(accents)
    lo, hi = RANGES["articulationMs"]
    return {
        "strikePattern": rng.choice(pattern_family),
        "layerMode": favour(rng, layers, 2.0),
        "postMode": post,
        "accentPad": accent,
        # Busy kits strike in quick trains, slow ones spread their strikes.
        "articulationMs": around(rng, lerp(44, 14, busy), 8, lo, hi),
        "effectPercent": _mostly_hundred(rng, *RANGES["effectPercent"], spread=40 + 30 * c.dirt),
        "strikeDecayPercent": _mostly_hundred(rng, *RANGES["strikeDecayPercent"], spread=60 + 70 * c.length),
    }


def hat_rows():
    rows = {d: _hat_row(d) for d in HAT_DESIGNS if d not in FIXED_HAT_ROWS}
    for field, (lo, hi) in RANGES.items():
        span_range([(rows[d], field) for d in sorted(rows)], lo, hi)
    rows.update({d: dict(r) for d, r in FIXED_HAT_ROWS.items()})
    return rows


def hat_row_text(row):
    return "{%s}" % ", ".join(str(row[f]) for f in HAT_FIELDS)


# Faction voices: the groups of factions 3, 4, 5 and 10, twelve rows each
# ([group][design mod 12]).
FV_FACTIONS = [3, 4, 5, 10]
FV_FIELDS = ["frequency", "chord", "chordB", "ratio", "brightness", "decay"]

FIXED_FV_ROWS = {
    (0, 0): dict(zip(FV_FIELDS, [46.249, 1, 0, 0, 70, 33])),
    (1, 1): dict(zip(FV_FIELDS, [43.654, 6, 15, 0, 39, 75])),
}

# Roots D1..A#1 (MIDI 26..34), equal-tempered, in Hz to three decimals.
ROOTS = [round(440.0 * 2.0 ** ((note - 69) / 12.0), 3) for note in range(26, 35)]

# Chords each faction reaches for (FactionVoiceChords indices 0..12):
# shutters and springs in minor sevenths, the ballroom in major sixths and
# sevenths, the assembly line in open fourths and fifths, the miners in dark
# minor voicings.
FV_CHORDS = [
    [0, 1, 3, 9, 2],
    [7, 5, 8, 6, 12],
    [4, 10, 11, 9, 3],
    [3, 0, 2, 9, 12],
]
# Second chords of id 2 (the ballroom's pad 15), 0..15: the upper
# extensions 13..15 answer the first chord.
FV_CHORDS_B = [
    [0, 3, 9, 14],
    [15, 13, 14, 8, 6],
    [10, 4, 11, 14],
    [14, 2, 3, 0],
]
# Roots each faction favours (indices into ROOTS).
FV_ROOTS = [
    [4, 2, 6, 0, 7],
    [3, 5, 8, 1, 6],
    [0, 2, 4, 7, 5],
    [0, 1, 3, 2, 5],
]
FV_RANGES = {"brightness": (24, 96), "decay": (20, 96)}


def _fv_row(group, w):
    faction = FV_FACTIONS[group]
    design = faction * 12 + w
    c = Character(design)
    rng = common.Rng("layered_rows.faction_voice.%d.%d" % (group, w))
    return {
        "frequency": ROOTS[favour(rng, FV_ROOTS[group], 2.0)],
        "chord": favour(rng, FV_CHORDS[group], 2.0),
        "chordB": favour(rng, FV_CHORDS_B[group], 2.0),
        # Single tones sit on the root, some a fourth or fifth above.
        "ratio": weighted(rng, [(0, 3.0), (7, 1.0 + c.pitch), (5, 0.8)]),
        "brightness": around(rng, lerp(30, 90, c.bright), 10, *FV_RANGES["brightness"]),
        "decay": around(rng, lerp(24, 92, c.length), 12, *FV_RANGES["decay"]),
    }


def faction_voice_rows():
    rows = {(g, w): _fv_row(g, w) for g in range(4) for w in range(12) if (g, w) not in FIXED_FV_ROWS}
    for field, (lo, hi) in FV_RANGES.items():
        span_range([(rows[k], field) for k in sorted(rows)], lo, hi)
    rows.update({k: dict(r) for k, r in FIXED_FV_ROWS.items()})
    return rows


def faction_voice_row_text(row):
    return "{%s, %d, %d, %d, %d, %d, {0, 0, 0}}" % (
        common.f32_literal(row["frequency"]), row["chord"], row["chordB"], row["ratio"],
        row["brightness"], row["decay"])
