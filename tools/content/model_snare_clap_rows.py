"""SnareClapRows: the snare (pad 1) and clap (pad 4) recipes of every program
design."""

import common
from model_character import Character, around, favour, lerp, span_range, weighted

FIELDS = [
    "snareModel", "snareVariant", "clapModel", "clapVariant", "baseHz", "bodyMs",
    "snareNoiseMs", "clapNoiseMs", "snareTone", "clapTone", "flamMs", "clapGapMs",
    "snareSend", "clapSend", "curvePercent",
]

# The fixed reference rows of design 0.
DESIGN0 = dict(zip(FIELDS, [3, 9, 10, 6, 174, 149, 142, 100, 73, 63, 11, [6, 8, 0], 8, 9, 79]))

# Snare models each faction reaches for, the most typical first: 3 and 14
# saturated bodies, 7 crushed, 8 rattling bursts, 9 comb, 5 and 16 ringing,
# 13 gated, 15 low-toned.
FACTION_SNARES = [
    [3, 16, 9, 1], [2, 14, 7, 15], [10, 15, 1, 5], [8, 9, 16, 4], [6, 13, 12, 5],
    [13, 4, 11, 3], [5, 16, 9, 6], [4, 11, 1, 13], [3, 1, 8, 11], [1, 10, 11, 15],
    [15, 14, 10, 2], [7, 13, 12, 6], [12, 8, 2, 6], [14, 5, 2, 16], [7, 3, 8, 11],
    [1, 10, 5, 9], [9, 16, 10, 4], [11, 1, 7, 13], [6, 12, 13, 8], [10, 5, 16, 15],
]

# Clap models: 1, 2, 5 plain hands, 3 resonant, 4, 6, 12 burst tails, 7 crushed,
# 8 and 10 tonal, 9 comb, 11 bright, 13 swelling.
FACTION_CLAPS = [
    [10, 1, 6], [3, 5, 8], [1, 2, 9], [6, 4, 12, 9], [8, 11, 10], [11, 6, 4], [3, 9, 10],
    [11, 2, 1], [1, 5, 12], [1, 2, 13], [3, 12, 13], [7, 4, 11], [13, 5, 12], [10, 8, 13],
    [7, 5, 1], [2, 1, 9], [4, 9, 6], [5, 11, 2], [12, 13, 8], [9, 3, 10],
]

RANGES = {
    "baseHz": (151, 249), "bodyMs": (86, 303), "snareNoiseMs": (78, 386),
    "clapNoiseMs": (71, 274), "snareTone": (25, 93), "clapTone": (31, 94),
    "flamMs": (6, 23), "snareSend": (3, 68), "clapSend": (4, 78), "curvePercent": (70, 97),
}
FIRST_GAP_RANGE = (4, 16)
LATER_GAP_MAX = 24


def _variant(rng, c):
    """Variants 0..11 weighed by the kit's character; the same weights serve
    the snare (flams 2, 3, 7, 8) and the clap (extra strikes 2, 8)."""
    return weighted(rng, [
        (0, 0.8), (1, 0.8 * c.bright), (2, 0.5 * c.busy), (3, 0.4 * c.busy),
        (4, 0.9 * c.dirt), (5, 0.5 * c.metal), (6, 0.8 * (1.0 - c.length)),
        (7, 0.4 * c.busy), (8, 0.4 * c.busy), (9, 0.5), (10, 0.7 * (1.0 - c.bright)),
        (11, 0.7 * c.length),
    ])


def _gaps(rng, c):
    count = weighted(rng, [(1, 0.2), (2, 0.5 + 0.2 * (1.0 - c.busy)), (3, 0.3 + 0.6 * c.busy)])
    gaps = [around(rng, lerp(5, 14, 1.0 - c.snap), 2, *FIRST_GAP_RANGE)]
    while len(gaps) < count:
        gaps.append(around(rng, gaps[-1] * rng.uniform(1.0, 1.6) + 1, 1, 5, LATER_GAP_MAX))
    return gaps + [0] * (3 - len(gaps))


# The sampled kits play pads 1 and 4 from their recordings: their rows are
# filled but never sound.
FIRST_SAMPLED_DESIGN = 168
# A snare cracks when its body sits above the low end: the oscillators of the
# kits that sound these rows start above 200 Hz (drift and a soft hit lower
# them by well under 2 %), and the low-toned model 15, whose second
# oscillator rings at 0.73 of the base, is left to the toms.
CRACKING_BASE_HZ = (210, 249)
LOW_TONED_SNARE = 15


def _snare_model(rng, design, faction):
    models = FACTION_SNARES[faction]
    if design < FIRST_SAMPLED_DESIGN:
        models = [m for m in models if m != LOW_TONED_SNARE]
    return favour(rng, models)


def _base_hz(rng, c, design):
    if design < FIRST_SAMPLED_DESIGN:
        return around(rng, lerp(214, 245, c.pitch), 6, *CRACKING_BASE_HZ)
    return around(rng, lerp(155, 245, c.pitch), 12, *RANGES["baseHz"])


# Variant 6 shortens the clap's noise to 0.71 of its time; below this many
# milliseconds (before that cut) the hand strikes die in a click rather than
# a decay, so a sounding clap of that variant draws at least this much.
SHORTENING_CLAP_VARIANT = 6
SHORTEST_SHORTENED_CLAP_NOISE_MS = 106


def _ring_out_clap(rng, row, design):
    if (design < FIRST_SAMPLED_DESIGN and row["clapVariant"] == SHORTENING_CLAP_VARIANT and
            row["clapNoiseMs"] < SHORTEST_SHORTENED_CLAP_NOISE_MS):
        row["clapNoiseMs"] = around(rng, SHORTEST_SHORTENED_CLAP_NOISE_MS + 6, 6,
                                    SHORTEST_SHORTENED_CLAP_NOISE_MS, RANGES["clapNoiseMs"][1])
    return row


def _row(design):
    c = Character(design)
    faction = common.faction_of_design(design)
    rng = common.Rng("model_rows.snare_clap.%d" % design)
    r = RANGES
    return _ring_out_clap(rng, {
        "snareModel": _snare_model(rng, design, faction),
        "snareVariant": _variant(rng, c),
        "clapModel": favour(rng, FACTION_CLAPS[faction]),
        "clapVariant": _variant(rng, c),
        "baseHz": _base_hz(rng, c, design),
        "bodyMs": around(rng, lerp(90, 290, c.length), 25, *r["bodyMs"]),
        "snareNoiseMs": around(rng, lerp(85, 370, 0.7 * c.length + 0.3 * (1.0 - c.snap)), 30,
                               *r["snareNoiseMs"]),
        "clapNoiseMs": around(rng, lerp(75, 260, c.length), 25, *r["clapNoiseMs"]),
        "snareTone": around(rng, lerp(28, 90, c.bright), 8, *r["snareTone"]),
        "clapTone": around(rng, lerp(33, 92, c.bright), 8, *r["clapTone"]),
        "flamMs": around(rng, lerp(7, 21, 0.5 + 0.5 * (c.length - c.snap)), 3, *r["flamMs"]),
        "clapGapMs": _gaps(rng, c),
        "snareSend": around(rng, lerp(4, 60, c.space), 6, *r["snareSend"]),
        "clapSend": around(rng, lerp(5, 70, c.space), 6, *r["clapSend"]),
        "curvePercent": around(rng, lerp(72, 95, c.snap), 5, *r["curvePercent"]),
    }, design)


def snare_clap_rows():
    """Rows by design: design 0 keeps its fixed reference rows, generated rows for the other
    program designs; the non-program designs have none (zero rows)."""
    generated = {d: _row(d) for d in common.PROGRAM_KIT_DESIGN if d != 0}
    rows = list(generated.values())
    for field, (lo, hi) in RANGES.items():
        if field == "clapNoiseMs":
            # The shortest clap noise of the range goes to a row that never
            # sounds, so no sounding clap is cut down to it.
            silent = [row for d, row in generated.items() if d >= FIRST_SAMPLED_DESIGN]
            span_range([(row, field) for row in silent], lo, None)
            span_range([(row, field) for row in rows], None, hi)
        else:
            span_range([(row, field) for row in rows], lo, hi)
    span_range([(row["clapGapMs"], 0) for row in rows], *FIRST_GAP_RANGE)
    for k in (1, 2):
        span_range([(row["clapGapMs"], k) for row in rows if row["clapGapMs"][k]],
                   None, LATER_GAP_MAX)
    result = dict(generated)
    result[0] = DESIGN0
    return result


def snare_clap_row_text(row):
    values = []
    for field in FIELDS:
        value = row[field]
        values.append("{%s}" % ", ".join(str(v) for v in value) if isinstance(value, list)
                      else str(value))
    return "{%s, 0}" % ", ".join(values)
