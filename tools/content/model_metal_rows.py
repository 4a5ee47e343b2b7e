"""MetalRows: the hi-hat (pads 2, 3), shaker (pad 11) and cymbal (pad 12)
recipes of every program design."""

import common
from catalogue_names import sound_names
from model_character import Character, around, favour, lerp, span_range, weighted

FIELDS = [
    "hatModel", "metalVariant", "shakerModel", "cymbalModel", "closedDecay", "metalTone",
    "spacing", "grain", "openDecayMs", "shakerDecayMs", "cymbalDecayMs",
]

# The fixed reference rows of design 0.
DESIGN0 = dict(zip(FIELDS, [5, 1, 12, 20, 50, 57, 94, 35, 355, 118, 925]))

# Hat models each faction reaches for: 2 tonal, 3 and 7 chattering, 4 dark,
# 5 saturated, 6 crunchy, 1 and 8 plain bright.
FACTION_HATS = [
    [5, 1, 3], [6, 2, 4], [4, 1, 8], [3, 7, 5], [2, 8, 5], [1, 3, 6], [2, 8, 7],
    [8, 1, 7], [1, 5, 6], [4, 1, 8], [4, 6, 5], [6, 3, 2], [3, 7, 2], [5, 2, 8],
    [6, 1, 3], [1, 4, 8], [7, 5, 4], [1, 6, 3], [7, 3, 8], [2, 4, 5],
]

# Shakers are grain trains in every model; 10 and 14 fine and dense, 13 and 15
# sparse and beady, 16 crunchy.
FACTION_SHAKERS = [
    [12, 9, 16], [11, 14, 13], [15, 9, 12], [10, 16, 14], [13, 11, 15], [9, 10, 16],
    [13, 15, 10], [10, 9, 14], [9, 14, 12], [15, 12, 9], [14, 12, 11], [16, 11, 10],
    [11, 14, 10], [13, 12, 15], [16, 9, 14], [15, 14, 9], [12, 15, 10], [9, 10, 13],
    [10, 11, 16], [15, 13, 12],
]

# Cymbals: 17, 21 and 22 are noisy washes, 20, 23 and 24 rides whose partials
# carry much of the sound; the bell-like 18 and 19 belong to the glass,
# ballroom and bronze kits.
FACTION_CYMBALS = [
    [20, 17, 24], [22, 17, 24], [17, 24, 22], [23, 21, 20], [21, 18, 23], [21, 20, 17],
    [19, 18, 21], [21, 23, 17], [17, 21, 23], [24, 17, 22], [22, 24, 20], [23, 20, 21],
    [23, 22, 17], [22, 18, 24], [20, 23, 17], [17, 22, 24], [24, 20, 19], [21, 17, 23],
    [23, 21, 19], [18, 19, 22],
]

# What a kit's cymbal pad is called decides what it must sound like: the
# word in its name picks the models that fit, their order of preference, a
# span of decays (ms) and a span of brightness (metalTone).
#   crash: a wide, bright noisy bloom that rings long
#   ride: ping and bell over a long, quieter wash; a ride bell leans on the bell
#   splash: short and bright
#   china: trashy and mid-heavy (saturated or dark partials, low corners)
#   swell: a wash that rises into its bloom
CYMBAL_KINDS = {
    "crash": ([21, 17, 18], (1500, 2640), (58, 94)),
    "ride": ([24, 23, 20], (1800, 2640), (36, 70)),
    "bell": ([19, 18, 24], (1500, 2500), (60, 90)),
    "splash": ([21, 17, 19], (540, 900), (72, 94)),
    "china": ([20, 24, 23], (1000, 1900), (17, 46)),
    "swell": ([22, 17], (1800, 2640), (40, 80)),
}
KIND_WORDS = [("Bell", "bell"), ("Ride", "ride"), ("Crash", "crash"), ("Splash", "splash"),
              ("China", "china"), ("Swell", "swell")]


def cymbal_kind(program):
    """The kind of the kit's cymbal pad (pad 12) by its name, or None for a
    plain cymbal that takes its faction's usual models."""
    name = _NAMES[program][12]
    for word, kind in KIND_WORDS:
        if word in name.split():
            return kind
    return None


_NAMES = sound_names()

# The sampled kits play pads 2, 3, 11 and 12 from their recordings.
FIRST_SAMPLED_DESIGN = 168
EARLY_GATE_VARIANT = 5
DIRTY_VARIANT = 2

RANGES = {
    "closedDecay": (32, 102), "metalTone": (17, 94), "spacing": (29, 98), "grain": (31, 88),
    "openDecayMs": (238, 957), "shakerDecayMs": (80, 332), "cymbalDecayMs": (540, 2640),
}


def _cymbal(rng, c, design, faction, used):
    """Cymbal model, decay and brightness of the kit's cymbal pad; used holds
    the (kind, model) pairs the faction's earlier kits took, so kits of one
    faction with cymbals of the same kind reach for different models."""
    kind = cymbal_kind(common.KIT_DESIGN_PROGRAM[design])
    if kind is None:
        model = favour(rng, FACTION_CYMBALS[faction])
        decay = around(rng, lerp(800, 2600, c.length), 250, *RANGES["cymbalDecayMs"])
        tone = around(rng, lerp(20, 90, c.bright), 8, *RANGES["metalTone"])
        return model, decay, tone
    models, (short, long), (dark, bright) = CYMBAL_KINDS[kind]
    fresh = [m for m in models if (kind, m) not in used] or models
    model = favour(rng, fresh, 2.0)
    used.add((kind, model))
    decay = around(rng, lerp(short, long, 0.35 + 0.65 * c.length), 0.12 * (long - short), short, long)
    tone = around(rng, lerp(dark, bright, c.bright), 0.15 * (bright - dark), dark, bright)
    return model, decay, tone


def _row(design, used):
    c = Character(design)
    faction = common.faction_of_design(design)
    rng = common.Rng("model_rows.metal.%d" % design)
    r = RANGES
    row = {
        "hatModel": favour(rng, FACTION_HATS[faction]),
        "metalVariant": weighted(rng, [
            (0, 1.0), (1, 0.8 * c.bright), (2, 0.7 * c.dirt), (3, 0.5 * c.busy),
            (4, 0.6 * c.busy), (5, 0.7 * (1.0 - c.length) + 0.3 * c.dirt), (6, 0.5 * c.busy),
            (7, 0.6 * (1.0 - c.snap)),
        ]),
        "shakerModel": favour(rng, FACTION_SHAKERS[faction]),
        "cymbalModel": favour(rng, FACTION_CYMBALS[faction]),
        "closedDecay": around(rng, lerp(35, 95, c.length), 10, *r["closedDecay"]),
        "metalTone": around(rng, lerp(20, 90, c.bright), 8, *r["metalTone"]),
        "spacing": around(rng, lerp(30, 96, 0.5 * c.space + 0.5 * c.length), 20, *r["spacing"]),
        "grain": around(rng, lerp(32, 86, c.busy), 10, *r["grain"]),
        "openDecayMs": around(rng, lerp(250, 900, c.length), 70, *r["openDecayMs"]),
        "shakerDecayMs": around(rng, lerp(85, 320, c.length), 35, *r["shakerDecayMs"]),
        # Cymbals ring long in every kit.
        "cymbalDecayMs": around(rng, lerp(800, 2600, c.length), 250, *r["cymbalDecayMs"]),
    }
    if design < FIRST_SAMPLED_DESIGN and row["metalVariant"] == EARLY_GATE_VARIANT:
        # That variant closes the hats' gate at half the open hat's decay and
        # cuts it off while it still rings: the kits that play their hats
        # from these rows take the dirty colouring instead.
        row["metalVariant"] = DIRTY_VARIANT
    if design < FIRST_SAMPLED_DESIGN:
        cymbal_rng = common.Rng("model_rows.metal.cymbal.%d" % design)
        row["cymbalModel"], row["cymbalDecayMs"], row["metalTone"] = _cymbal(
            cymbal_rng, c, design, faction, used.setdefault(faction, set()))
    return row


FIRST_SAMPLED_DESIGN = 168


def metal_rows():
    """Rows by design: design 0 keeps its fixed reference rows, generated rows for the other
    program designs; the non-program designs have none (zero rows)."""
    used = {}
    generated = {d: _row(d, used) for d in common.PROGRAM_KIT_DESIGN if d != 0}
    rows = list(generated.values())
    # Pad 11 of the sampled designs plays a recorded stroke, so their shaker
    # decays never sound: the short end of the range goes there rather than
    # cutting a sounding shaker down to it.
    unheard = [generated[d] for d in generated if d >= FIRST_SAMPLED_DESIGN]
    for field, (lo, hi) in RANGES.items():
        if field == "shakerDecayMs":
            span_range([(row, field) for row in unheard], lo, None)
            span_range([(row, field) for row in rows], None, hi)
        else:
            span_range([(row, field) for row in rows], lo, hi)
    result = dict(generated)
    result[0] = DESIGN0
    return result


def metal_row_text(row):
    return "{%s}" % ", ".join(str(row[field]) for field in FIELDS)
