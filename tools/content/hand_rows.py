"""HandPercRows: the recipes of the six hand-percussion pads (13, 5, 14, 6,
9, 15) of the special designs 168..203.

Design 168 keeps its fixed reference row. The others are made from their
faction's character and each pad's category: the four drum pads (toms) take
skin models whose pitch rises from pad 13 to pad 6; pads 9 and 15 take
percussion models (wood, bells, steel, plucks, scrapes) or, where the pad is
a shaker, the noisy roll models.
"""

import common
from model_character import Character, around, clamp, favour, lerp, span_range, weighted

FIRST_DESIGN = 168
DESIGN_COUNT = 36
SLOT_PADS = [13, 5, 14, 6, 9, 15]

# The fixed reference row of design 168: (model, articulation, baseHz, decayMs, percent).
DESIGN168 = [
    (0, 0, 79, 280, 21), (0, 15, 109, 178, 30), (1, 17, 149, 206, 44),
    (1, 4, 203, 139, 61), (24, 7, 575, 79, 25), (34, 21, 239, 290, 65),
]

BASE_HZ_RANGE = (55, 1796)
DECAY_RANGE = (57, 761)
PERCENT_RANGE = (14, 93)

# Model kinds (HandPercModels), for reference: 0 plain skins 0, 1, 8; 1 deep
# skins 2..7, 14; 2 ringing skin 9; 3 swelling skins 10..13, 17, 18, 19;
# 4 metal skin 16; 5 bells 15, 20; 6 wood 24..27; 7 scrapes 21, 22; 8 steel
# and bronze 23, 28..32; 9 plucks 33, 34; 10 shaker rolls 35, 36; 11 talking
# skins 37..40; 12 phase-modulated bell 41; 13 crushed skins 43..46; 14 slap
# skin 47; 15 driven tone 42.
DRUM_MODELS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 37, 38, 39, 40,
               43, 44, 45, 46, 47]
PERCUSSION_MODELS = [15, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                     34, 35, 36, 41, 42]
SHAKER_MODELS = [36, 35]

# Drum models each faction reaches for, the most typical first.
FACTION_DRUM_MODELS = {
    14: [44, 43, 10, 1, 45, 17, 46, 47],   # Print-room breaks: crushed, punchy
    15: [5, 2, 14, 7, 39, 6, 0, 8],        # Outdoor drum rigs: deep open skins
    16: [3, 37, 4, 11, 40, 9, 1, 18],      # Roots, skins & steel
    17: [0, 8, 1, 12, 13, 47, 10, 6],      # Schoolyard drum crews: plain, bright
    18: [12, 13, 18, 11, 38, 9, 47, 17],   # Wingbeat breaks: swelling, high
    19: [6, 14, 7, 39, 2, 5, 37, 3],       # Wood, bronze & echo: warm, long
}
FACTION_PERCUSSION_MODELS = {
    14: [42, 21, 25, 16, 33, 36],
    15: [26, 31, 20, 33, 24, 35],
    16: [28, 29, 30, 32, 15, 16],
    17: [24, 25, 27, 35, 22, 41],
    18: [41, 15, 19, 22, 34, 36],
    19: [24, 26, 23, 30, 34, 20],
}

# Percussion frequency span (Hz) of each model group.
PERCUSSION_HZ = {
    "wood": (420, 1796), "bell": (480, 1400), "steel": (180, 900), "pluck": (110, 520),
    "scrape": (300, 1000), "roll": (300, 1100), "metal": (300, 900), "tone": (120, 420),
}
PERCUSSION_GROUP = {
    15: "bell", 20: "bell", 41: "bell", 16: "metal", 19: "scrape", 21: "scrape", 22: "scrape",
    23: "steel", 28: "steel", 29: "steel", 30: "steel", 31: "steel", 32: "steel",
    24: "wood", 25: "wood", 26: "wood", 27: "wood", 33: "pluck", 34: "pluck",
    35: "roll", 36: "roll", 42: "tone",
}

# Articulations: soft hand strokes, firm strokes, slaps and open tones,
# muted strokes, flams and rolls (strike trains).
SOFT_ARTS = [0, 1, 9, 16, 8]
FIRM_ARTS = [2, 3, 7, 14, 11, 10]
SLAP_ARTS = [4, 5, 6, 12, 22]
MUTED_ARTS = [13, 15]
TRAIN_ARTS = [17, 18, 19, 20, 21]
# Slaps that scale the two lowest modes down to 0.3 and halve the sweep.
LOW_CUTTING_SLAPS = [5, 6]
# Articulations that suit the percussion pads (and the shaker) best.
PERCUSSION_ARTS = [2, 3, 4, 7, 10, 11, 12, 18, 21, 22, 5, 13]
SHAKER_ARTS = [12, 22]


def _category(design, slot):
    return common.pad_category(common.KIT_DESIGN_PROGRAM[design], SLOT_PADS[slot])


def _articulation(rng, c, percussion):
    if percussion and rng.uniform() < 0.55:
        return rng.choice(PERCUSSION_ARTS)
    group = weighted(rng, [
        (SOFT_ARTS, 1.3 * (1.0 - c.snap) + 0.2), (FIRM_ARTS, 0.9),
        (SLAP_ARTS, 1.1 * c.snap), (MUTED_ARTS, 0.6 * c.dirt + 0.1),
        (TRAIN_ARTS, 1.2 * c.busy),
    ])
    return rng.choice(group)


def _drum_entries(rng, c, faction, design):
    """The four drum pads: one or two models, pitch rising pad by pad."""
    models = FACTION_DRUM_MODELS[faction]
    low_model = favour(rng, models)
    high_model = low_model if rng.uniform() < 0.45 else favour(rng, models)
    low_hz = lerp(58.0, 150.0, c.pitch) * rng.uniform(0.85, 1.15)
    step = lerp(1.22, 1.45, rng.uniform())
    decay_low = lerp(220.0, 700.0, c.length) * rng.uniform(0.85, 1.1)
    percent = lerp(18.0, 80.0, 0.5 * c.bright + 0.5 * c.metal)
    entries = []
    for tom in range(4):
        model = low_model if tom < 2 else high_model
        hz = low_hz * step ** tom * rng.uniform(0.97, 1.03)
        decay = decay_low * (0.86 ** tom) * rng.uniform(0.92, 1.08)
        art = _articulation(rng, c, False)
        if tom == 0 and art in SLAP_ARTS:
            # The lowest drum keeps its open bass tone: slaps go higher up.
            art = rng.choice(SOFT_ARTS)
        elif tom == 1 and art in LOW_CUTTING_SLAPS:
            # These slaps take most of the low modes away, which leaves the
            # second drum far below its siblings: it takes a firm stroke.
            art = common.Rng("hand_rows.second_drum.%d" % design).choice(FIRM_ARTS)
        entries.append([model, art, hz, decay,
                        percent + 6.0 * tom + rng.uniform(-8.0, 8.0)])
    return entries


def _percussion_entry(rng, c, faction, category):
    if category == common.SHAKER:
        model = rng.choice(SHAKER_MODELS)
        art = rng.choice(SHAKER_ARTS)
    else:
        model = favour(rng, FACTION_PERCUSSION_MODELS[faction], 2.0)
        art = _articulation(rng, c, True)
    lo, hi = PERCUSSION_HZ[PERCUSSION_GROUP[model]]
    hz = lerp(lo, hi, clamp(0.6 * c.pitch + 0.4 * rng.uniform(), 0.0, 1.0))
    decay = lerp(70.0, 420.0, 0.6 * c.length + 0.4 * rng.uniform())
    if PERCUSSION_GROUP[model] in ("steel", "bell"):
        decay *= 1.35
    percent = lerp(16.0, 88.0, 0.4 * c.bright + 0.3 * c.metal + 0.3 * rng.uniform())
    return [model, art, hz, decay, percent]


def _cover(rows, rng):
    """Every model and articulation plays somewhere: a missing one replaces a
    repeated one on a pad of its own category (rows of designs > 168)."""
    def uses():
        models, arts = {}, {}
        for d, row in rows.items():
            for s, e in enumerate(row):
                models.setdefault(e[0], []).append((d, s))
                arts.setdefault(e[1], []).append((d, s))
        return models, arts

    for model in range(48):
        models, _ = uses()
        if model in models:
            continue
        drum = model in DRUM_MODELS
        for d in sorted(rows, key=lambda x: rng.uniform()):
            if d == FIRST_DESIGN:
                continue
            slots = [0, 1, 2, 3] if drum else [4, 5]
            slots = [s for s in slots if _category(d, s) != common.SHAKER and
                     len(models[rows[d][s][0]]) > 2]
            if slots:
                s = slots[0]
                if drum:
                    # Keep the pair of toms on one model.
                    pair = [0, 1] if s < 2 else [2, 3]
                    if all(len(models[rows[d][p][0]]) > 2 for p in pair):
                        for p in pair:
                            rows[d][p][0] = model
                        break
                    continue
                old_group = PERCUSSION_GROUP[rows[d][s][0]]
                lo, hi = PERCUSSION_HZ[PERCUSSION_GROUP[model]]
                if old_group != PERCUSSION_GROUP[model]:
                    rows[d][s][2] = clamp(rows[d][s][2], lo, hi)
                rows[d][s][0] = model
                break
    for art in range(23):
        _, arts = uses()
        if art in arts:
            continue
        for d in sorted(rows, key=lambda x: rng.uniform()):
            if d == FIRST_DESIGN:
                continue
            slots = [s for s in range(6) if _category(d, s) != common.SHAKER and
                     len(arts[rows[d][s][1]]) > 3]
            if slots:
                rows[d][slots[0]][1] = art
                break


def hand_rows():
    """design -> six [model, articulation, baseHz, decayMs, percent] lists."""
    rows = {}
    for design in range(FIRST_DESIGN, FIRST_DESIGN + DESIGN_COUNT):
        if design == FIRST_DESIGN:
            rows[design] = [list(e) for e in DESIGN168]
            continue
        faction = common.faction_of_design(design)
        c = Character(design)
        rng = common.Rng("hand_rows.%d" % design)
        entries = _drum_entries(rng, c, faction, design)
        for slot in (4, 5):
            entries.append(_percussion_entry(rng, c, faction, _category(design, slot)))
        rows[design] = entries
    _cover(rows, common.Rng("hand_rows.cover"))

    generated = [d for d in rows if d != FIRST_DESIGN]
    for column, (lo, hi) in ((2, BASE_HZ_RANGE), (3, DECAY_RANGE), (4, PERCENT_RANGE)):
        for d in generated:
            for e in rows[d]:
                e[column] = int(clamp(round(e[column]), lo, hi))
        cells = [(rows[d][s], column) for d in generated for s in range(6)]
        if column == 3:
            # The shortest decay of the range goes to a muted stroke, whose
            # gate closes early anyway: an open stroke cut down to it would
            # stop in a click.
            span_range([cell for cell in cells if cell[0][1] in MUTED_ARTS], lo, None)
            span_range(cells, None, hi)
        else:
            span_range(cells, lo, hi)
    return rows


def hand_row_text(row):
    return "{{" + ", ".join("{%d, %d, %d, %d, %d, 0}" % tuple(e) for e in row) + "}}"
