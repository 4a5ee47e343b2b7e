"""ModalRows: the modal-percussion recipes of pads 7, 9, 10 and 15 of every
program design, shaped by what each pad is (rim, percussion, cymbal, shaker)."""

import common
from model_character import Character, around, clamp, favour, lerp, span_range, weighted

SLOT_PADS = [7, 9, 10, 15]
FIELDS = ["model", "pattern", "amount", "snapBias", "colour", "baseHz", "decayMs"]

# The fixed reference rows of design 0, slots 0..3.
DESIGN0 = [
    dict(zip(FIELDS, [1, 0, 50, 97, 25, 1580, 72])),
    dict(zip(FIELDS, [1, 5, 41, 92, 32, 376, 390])),
    dict(zip(FIELDS, [5, 0, 29, 89, 21, 724, 600])),
    dict(zip(FIELDS, [3, 3, 54, 88, 43, 485, 105])),
]

# Rim pads: short, bright bars and blocks.
FACTION_RIMS = [
    [1, 3, 4], [6, 13], [3, 10], [4, 10], [13, 6], [3, 1], [5, 4], [3, 1], [3, 6], [3, 10],
    [13, 3], [13, 6], [6, 13], [4, 5], [3, 6], [3, 10], [4, 3], [3, 1], [6, 13], [3, 5],
]

# Percussion pads: 1 and 5 anvils and bars, 3, 6 and 10 wood, 4 and 16 cowbell
# beats, 8 and 9 plucked bodies, 13 and 15 tonal pairs and bells, 14 bending
# skins, 2 and 7 noisy plates.
FACTION_PERCUSSION = [
    [1, 5, 3, 4, 10], [13, 14, 6, 7, 2], [3, 6, 10, 14, 9], [8, 9, 16, 4, 10],
    [15, 13, 5, 6], [10, 4, 3, 1, 16], [5, 15, 4, 1], [3, 10, 1, 6], [6, 7, 10, 14, 3],
    [3, 9, 14, 6, 8], [14, 8, 2, 13, 15], [13, 7, 16, 10, 6], [14, 10, 13, 6, 16],
    [15, 5, 4, 13, 2], [6, 7, 10, 3], [3, 14, 9, 10, 8], [14, 9, 5, 4, 8], [3, 10, 6, 7],
    [16, 10, 13, 6], [5, 15, 3, 9, 4],
]

# Cymbal pads: dense inharmonic plates with a strong noise layer; model 2
# keeps the most energy in its upper modes, 7 is the noisiest.
CYMBAL_MODELS = [2, 7]

# Shaker pads: the strike-train models 11, 12 and 16, or a noisy plate rolled
# with pattern 6.
TRAIN_MODELS = [11, 12, 16]
ROLLED_MODELS = [7, 2]
WAVEGUIDE_MODELS = (8, 9)

RANGES = {
    "amount": (8, 94), "snapBias": (22, 97), "colour": (10, 96), "baseHz": (141, 2040),
    "decayMs": (38, 1010),
}

# Pattern 5 cuts the voice short on purpose (a choked hit); every other
# pattern lets the body ring out, and a body shorter than about a tenth of a
# second falls so steeply that it ends in a click instead of a decay. The
# shortest ring-out each kind of pad draws from (milliseconds):
CHOKED_PATTERN = 5
SHORTEST_RING_MS = {"rim": 85, "percussion": 110, "shaker": 130}


def _ring_out(rng, entry, kind):
    """Lengthens a decay that would die in a click, unless the pattern chokes
    the hit anyway; the spread keeps the lengthened pads apart."""
    shortest = SHORTEST_RING_MS[kind]
    if entry["pattern"] != CHOKED_PATTERN and entry["decayMs"] < shortest:
        entry["decayMs"] = around(rng, shortest + 0.25 * entry["decayMs"], 6, shortest, 1010)
    return entry


def _rim(rng, c, faction):
    return _ring_out(rng, {
        "model": favour(rng, FACTION_RIMS[faction]),
        "pattern": weighted(rng, [(0, 1.0), (1, 0.4), (2, 0.1 + 0.3 * c.busy), (5, 0.35)]),
        "amount": rng.randint(15, 80),
        "snapBias": around(rng, lerp(55, 97, c.snap), 6, 22, 97),
        "colour": around(rng, lerp(12, 45, c.dirt), 8, 10, 96),
        "baseHz": around(rng, lerp(800, 1900, c.pitch), 150, 141, 2040),
        "decayMs": around(rng, lerp(45, 170, c.length), 20, 38, 1010),
    }, "rim")


def _percussion(rng, c, faction, taken):
    choices = [m for m in FACTION_PERCUSSION[faction] if m not in taken]
    model = favour(rng, choices or FACTION_PERCUSSION[faction])
    if model in WAVEGUIDE_MODELS:
        hz = lerp(150, 420, c.pitch) * 2.0 ** rng.uniform(-0.5, 0.5)
    else:
        hz = lerp(220, 1100, c.pitch) * 2.0 ** rng.uniform(-0.9, 0.9)
    return _ring_out(rng, {
        "model": model,
        "pattern": weighted(rng, [
            (0, 1.0), (1, 0.3), (2, 0.25 + 0.3 * c.busy), (3, 0.2 + 0.4 * c.busy),
            (4, 0.15 + 0.3 * c.busy), (5, 0.3), (6, 0.1 + 0.3 * c.busy),
        ]),
        "amount": rng.randint(10, 90),
        "snapBias": around(rng, lerp(35, 92, c.snap), 10, 22, 97),
        "colour": around(rng, lerp(15, 70, 0.5 * c.dirt + 0.5 * c.busy), 12, 10, 96),
        "baseHz": int(clamp(round(hz), 141, 2040)),
        "decayMs": around(rng, lerp(90, 600, c.length), 80, 38, 1010),
    }, "percussion")


def _cymbal(rng, c):
    # Long and noisy: high colour (noise level and decay), long decays, base
    # frequencies near the top of the range and a low amount, which favours
    # the upper modes.
    return {
        "model": favour(rng, CYMBAL_MODELS),
        "pattern": 0,
        "amount": rng.randint(8, 22),
        "snapBias": around(rng, lerp(70, 97, c.snap), 6, 22, 97),
        "colour": around(rng, 85, 10, 70, 96),
        "baseHz": around(rng, lerp(1880, 2040, c.bright), 60, 1850, 2040),
        "decayMs": around(rng, lerp(650, 1010, c.length), 100, 500, 1010),
    }


def _shaker(rng, c):
    model = weighted(rng, [(11, 1.0), (12, 1.0), (16, 0.7), (None, 1.0)])
    if model is None:
        model, pattern = favour(rng, ROLLED_MODELS), 6
    else:
        pattern = weighted(rng, [(0, 1.0), (6, 0.5)])
    return _ring_out(rng, {
        "model": model,
        "pattern": pattern,
        "amount": rng.randint(15, 75),
        "snapBias": around(rng, lerp(45, 92, c.snap), 8, 22, 97),
        "colour": around(rng, lerp(45, 92, c.busy), 10, 10, 96),
        "baseHz": around(rng, lerp(1100, 2040, c.bright), 200, 800, 2040),
        "decayMs": around(rng, lerp(40, 130, c.length), 20, 38, 1010),
    }, "shaker")


def _row(design):
    c = Character(design)
    faction = common.faction_of_design(design)
    program = common.KIT_DESIGN_PROGRAM[design]
    entries = []
    taken = []
    for slot, pad in enumerate(SLOT_PADS):
        rng = common.Rng("model_rows.modal.%d.%d" % (design, slot))
        category = common.pad_category(program, pad)
        if category == common.RIM:
            entry = _rim(rng, c, faction)
        elif category == common.CYMBALS:
            entry = _cymbal(rng, c)
        elif category == common.SHAKER:
            entry = _shaker(rng, c)
        else:
            entry = _percussion(rng, c, faction, taken)
            taken.append(entry["model"])
        entries.append(entry)
    return entries


# The sampled kits play pads 7, 9, 10 and 15 from recordings and hand
# percussion: their modal rows are filled but never sound.
FIRST_SAMPLED_DESIGN = 168
# Two bars or blocks of one model within this ratio of pitch, and of decays
# within the other, sound alike.
RIM_PITCH_APART = 1.03
RIM_DECAY_APART = 1.25


def _alike(a, b):
    def near(x, y, ratio):
        return max(x, y) < ratio * min(x, y)
    return (a["model"] == b["model"] and near(a["baseHz"], b["baseHz"], RIM_PITCH_APART) and
            near(a["decayMs"], b["decayMs"], RIM_DECAY_APART))


def _keep_rims_apart(rows):
    """A rim click is short and plain, so two kits whose rims share a model
    at nearly one pitch and decay sound the same: each sounding kit in turn
    raises (or, at the top of the range, lowers) its rim until it stands
    apart."""
    rims = [DESIGN0[0]]
    for design in sorted(rows):
        if design >= FIRST_SAMPLED_DESIGN:
            continue
        entry = rows[design][0]
        if common.pad_category(common.KIT_DESIGN_PROGRAM[design], SLOT_PADS[0]) != common.RIM:
            continue
        lo, hi = RANGES["baseHz"]
        for step in (RIM_PITCH_APART, 1.0 / RIM_PITCH_APART):
            while (any(_alike(r, entry) for r in rims) and lo <= round(entry["baseHz"] * step) <= hi):
                entry["baseHz"] = int(round(entry["baseHz"] * step))
        rims.append(entry)


def modal_rows():
    """Rows by design (four entries each): design 0 keeps its fixed reference rows, generated rows
    for the other program designs; the non-program designs have none."""
    generated = {d: _row(d) for d in common.PROGRAM_KIT_DESIGN if d != 0}
    _keep_rims_apart(generated)
    entries = [e for row in generated.values() for e in row]
    for field, (lo, hi) in RANGES.items():
        if field == "decayMs":
            # The shortest decay of the range goes to a row that never sounds,
            # so no sounding pad is cut down to it.
            silent = [e for d, row in generated.items() if d >= FIRST_SAMPLED_DESIGN for e in row]
            span_range([(e, field) for e in silent], lo, None)
            span_range([(e, field) for e in entries], None, hi)
        else:
            span_range([(e, field) for e in entries], lo, hi)
    result = dict(generated)
    result[0] = DESIGN0
    return result


def modal_row_text(row):
    return "{{%s}}" % ", ".join(
        "{%d, %d, %d, %d, %d, 0, %d, %d}" % tuple(e[f] for f in FIELDS) for e in row)
