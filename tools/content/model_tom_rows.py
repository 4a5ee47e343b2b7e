"""TomRows: the recipes of the four tuned toms (pads 13, 5, 14, 6) of every
program design."""

import math

import common
from model_character import Character, around, clamp, favour, lerp, span_range, weighted

# The fixed reference rows of design 0.
DESIGN0 = {
    "model": [5, 5, 3, 4], "variant": [4, 4, 1, 7], "note": [38, 45, 50, 57],
    "decayMs": [345, 295, 242, 197], "style": 2, "snapBias": 91, "tension": 60,
    "metalBias": 82, "styleAmount": 79, "spread": 67,
}

# Tom models each faction reaches for, the most typical first: 16 and 17 are
# wooden shells, 7, 8, 12, 13 synthetic sweeps, 11 crushed, 3, 4, 6, 10 bright
# or clangy partials.
FACTION_MODELS = [
    [5, 3, 4, 10], [11, 2, 15, 12], [16, 17, 1, 5], [10, 3, 4, 16], [8, 7, 12, 6],
    [6, 3, 14, 4], [6, 4, 8, 3], [14, 3, 6, 1], [1, 9, 11, 5], [16, 17, 2, 14],
    [2, 13, 12, 16], [11, 7, 10, 8], [12, 13, 7, 2], [12, 17, 8, 15], [11, 15, 1, 9],
    [16, 2, 9, 17], [17, 5, 10, 16], [1, 15, 14, 11], [7, 13, 8, 6], [16, 17, 5, 4],
]

# Colouring styles (0 none, 1 saturation, 2 gate, 3 high boost, 4 partial
# emphasis, 5 crush, 6 fold, 7 low-pass) each faction reaches for.
FACTION_STYLES = [
    [2, 6, 1], [1, 7, 5], [0, 7, 3], [4, 2, 6], [3, 0, 4], [2, 6, 5], [3, 4, 0],
    [0, 3, 2], [1, 6, 2], [0, 7, 1], [7, 1, 6], [5, 6, 1], [1, 4, 7], [7, 3, 1],
    [5, 1, 6], [0, 2, 7], [4, 0, 1], [1, 5, 0], [3, 6, 4], [0, 4, 7],
]

# Beaters: soft mallets, medium sticks, hard sticks, and the rolls (re-strikes).
SOFT_VARIANTS = [0, 12, 9, 13, 2]
MEDIUM_VARIANTS = [3, 14]
HARD_VARIANTS = [1, 4, 6, 7, 8, 10, 15]
ROLL_VARIANTS = [5, 11]
# Variants with their own behaviour on the shell-resonator models 16 and 17.
SHELL_VARIANTS = [12, 13, 14]

# Semitones from tom 0 to 1, 1 to 2, 2 to 3.
INTERVALS = [
    (7, 5, 7), (5, 5, 5), (5, 4, 5), (4, 3, 5), (5, 7, 5), (3, 4, 5), (7, 7, 5),
    (4, 5, 7), (2, 3, 4), (5, 5, 7), (3, 5, 4), (4, 4, 4),
]

NOTE_RANGE = (34, 67)
DECAY_RANGE = (91, 845)
SNAP_BIAS_RANGE = (22, 100)


def _variant(rng, c, model):
    if model in (16, 17) and rng.uniform() < 0.6:
        return rng.choice(SHELL_VARIANTS)
    group = weighted(rng, [
        (SOFT_VARIANTS, 1.2 * (1.0 - c.snap)), (MEDIUM_VARIANTS, 0.6),
        (HARD_VARIANTS, 1.4 * c.snap), (ROLL_VARIANTS, 0.3 * c.busy),
    ])
    return rng.choice(group)


def _row(design):
    c = Character(design)
    faction = common.faction_of_design(design)
    rng = common.Rng("model_rows.tom.%d" % design)
    models_of = FACTION_MODELS[faction]
    primary = favour(rng, models_of)
    models = [primary if rng.uniform() < 0.7 else favour(rng, models_of) for _ in range(4)]
    first_variant = _variant(rng, c, primary)
    variants = [first_variant if rng.uniform() < 0.7 else _variant(rng, c, m) for m in models]

    steps = rng.choice(INTERVALS)
    notes = [around(rng, lerp(34, 47, c.pitch), 2, 34, 50)]
    for step in steps:
        notes.append(notes[-1] + step)
    if notes[3] > NOTE_RANGE[1]:
        notes = [n - (notes[3] - NOTE_RANGE[1]) for n in notes]

    # Lower toms ring longer.
    decay = lerp(140.0, 640.0, c.length) * rng.uniform(0.85, 1.15)
    decays = []
    for _ in range(4):
        decays.append(int(clamp(round(decay), *DECAY_RANGE)))
        decay *= rng.uniform(0.78, 0.9)

    style = favour(rng, FACTION_STYLES[faction])
    amount_centre = lerp(25, 92, c.dirt) if style != 0 else lerp(20, 60, c.dirt)
    return {
        "model": models, "variant": variants, "note": notes, "decayMs": decays,
        "style": style,
        "snapBias": around(rng, lerp(25, 97, c.snap), 8, *SNAP_BIAS_RANGE),
        "tension": around(rng, lerp(25, 85, 0.5 * c.snap + 0.5 * c.busy), 10, 0, 100),
        "metalBias": around(rng, lerp(8, 92, c.metal), 8, 0, 100),
        "styleAmount": around(rng, amount_centre, 10, 0, 100),
        "spread": around(rng, lerp(35, 80, c.space), 15, 0, 100),
    }


# The sampled kits play their toms from the hand-percussion rows: their tom
# rows are filled but never sound.
FIRST_SAMPLED_DESIGN = 168
# How far a kit's toms may move, all together, to find notes of their own.
NOTE_SHIFTS = (0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5)
NOTE_NUDGES = (1, -1, 2, -2, 3, -3)
# Neighbouring toms stay at least a whole tone apart.
MIN_INTERVAL = 2
ALL_MODELS = list(range(1, 18))


def _nudge_note(row, tom, clashes):
    """Move one tom by up to three semitones when that frees it, keeping the
    four notes in range and each a whole tone or more above the one below."""
    notes = row["note"]
    if not clashes(notes[tom]):
        return
    low = notes[tom - 1] + MIN_INTERVAL if tom > 0 else NOTE_RANGE[0]
    high = notes[tom + 1] - MIN_INTERVAL if tom < 3 else NOTE_RANGE[1]
    for delta in NOTE_NUDGES:
        note = notes[tom] + delta
        if low <= note <= high and not clashes(note):
            notes[tom] = note
            return


def _keep_toms_apart(rows):
    """A tom is a pitched drum: two kits whose toms share a model at the same
    note and decay sound alike. Each sounding kit in turn moves its four toms
    together by the fewest semitones that find notes no earlier kit of its
    faction plays and no earlier kit plays with the same model and decay,
    then gives any tom still alike another model, its faction's first."""
    def key(row, tom, note=None, model=None):
        # Toms whose decays differ by a quarter or more are told apart by ear.
        return (row["note"][tom] if note is None else note,
                row["model"][tom] if model is None else model,
                round(math.log(row["decayMs"][tom]) / math.log(1.25)))

    taken = {key(DESIGN0, tom) for tom in range(4)}
    # Inside a faction the kits are close kin, and toms of one note sound
    # alike whatever their model: a faction's kits keep to notes of their own.
    faction_notes = {(0, note) for note in DESIGN0["note"]}
    for design in sorted(rows):
        if design >= FIRST_SAMPLED_DESIGN:
            continue
        row = rows[design]
        faction = common.faction_of_design(design)
        best = None
        for shift in NOTE_SHIFTS:
            notes = [n + shift for n in row["note"]]
            if notes[0] < NOTE_RANGE[0] or notes[3] > NOTE_RANGE[1]:
                continue
            clashes = sum(key(row, tom, note=notes[tom]) in taken for tom in range(4))
            clashes += sum((faction, note) in faction_notes for note in notes)
            if best is None or clashes < best[0]:
                best = (clashes, notes)
        row["note"] = best[1]
        for tom in range(4):
            _nudge_note(row, tom, lambda n: (faction, n) in faction_notes or key(row, tom, note=n) in taken)
            if key(row, tom) in taken:
                own = FACTION_MODELS[faction]
                models = own + [m for m in ALL_MODELS if m not in own]
                free = [m for m in models if key(row, tom, model=m) not in taken]
                if free:
                    row["model"][tom] = free[0]
            taken.add(key(row, tom))
            faction_notes.add((faction, row["note"][tom]))


def tom_rows():
    """Rows by design: design 0 keeps its fixed reference rows, generated rows for the other
    program designs; the non-program designs have none (zero rows)."""
    generated = {d: _row(d) for d in common.PROGRAM_KIT_DESIGN if d != 0}
    _keep_toms_apart(generated)
    span_range([(r["note"], 0) for r in generated.values()], NOTE_RANGE[0], None)
    span_range([(r["note"], 3) for r in generated.values()], None, NOTE_RANGE[1])
    span_range([(r["decayMs"], k) for r in generated.values() for k in range(4)], *DECAY_RANGE)
    span_range([(r, "snapBias") for r in generated.values()], *SNAP_BIAS_RANGE)
    rows = dict(generated)
    rows[0] = DESIGN0
    for row in rows.values():
        assert all(a < b for a, b in zip(row["note"], row["note"][1:])), row
    return rows


def _list(values):
    return "{" + ", ".join(str(v) for v in values) + "}"


def tom_row_text(row):
    return "{%s, %s, %s, %s, %d, %d, %d, %d, %d, %d}" % (
        _list(row["model"]), _list(row["variant"]), _list(row["note"]), _list(row["decayMs"]),
        row["style"], row["snapBias"], row["tension"], row["metalBias"], row["styleAmount"],
        row["spread"])
