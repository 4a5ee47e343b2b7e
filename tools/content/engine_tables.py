"""Content of the per-design kit tables: output trim, design parameters,
tunings, own tempo and pad gains of all 204 kit designs.

Design 0's rows and the first twelve tempi are fixed; everything else is
drawn from name-seeded streams around a per-faction character, so each
table is reproducible on its own and the kits of a faction sound related.

The pad gains and output trims of the program designs are then fitted to
the measured loudness of their sounds (tools/content/pad_loudness.txt, see
tools/content/pad_levels.py). To redo that measurement and fit after sounds
have changed (from the source root, with the native build in build/native;
two passes, as the kit bus saturates a little):

    for pass in 1 2 3; do ninja -C build/native content_report && build/native/tools/content_report --machine > tools/content/pad_loudness.txt && python3 tools/gen_engine_tables.py && KT_JOBS=3 bash tools/build_variants.sh native; done
"""

from content import pad_levels
from content.common import (DESIGN_COUNT, PROGRAM_KIT_DESIGN, Rng, faction_of_design,
                            is_program_design)

PAD_COUNT = 16

# Fixed reference rows, kept exactly.
DESIGN0_OUTPUT_TRIM = 0.81752
DESIGN0_PARAMS = ([49, 191, 101, 0.425, 0.251, 0.078,
                   0.66, 0.78, 0.78, 0.46, 0.63, 0.77, 0.9, 0.22, 0.88, 0.58], 0)
DESIGN0_TUNINGS = (36.708, 0.71, 1, [77.782, 103.826, 123.471, 164.814])
FIRST_TEMPI = [184, 190, 186, 170, 181, 192, 176, 174, 188, 182, 180, 172]
DESIGN0_PAD_GAIN = [0.91728, 0.56234, 0.39811, 0.29854, 0.77179, 0.33497, 0.48697, 0.47315,
                    0.81752, 0.57876, 0.47315, 0.56234, 0.24406, 0.37584, 0.43401, 0.56234]

# Ranges of the tables (inclusive).
KICK_HZ = (38, 73)
SNARE_HZ = (131, 279)
MID_HZ = (73, 161)
KICK_DECAY = (0.148, 0.985)
SNARE_DECAY = (0.079, 0.73)
HAT_DECAY = (0.029, 0.185)
SHAPE = (0.05, 1.0)
FACTOR = (0.18, 1.88)
TEMPO = (68, 192)
# Quarter-dB steps inside the stated ranges: output trim -2.75..-0.5 dB
# (0.7286..0.9716), pad gain -17..+2.5 dB (0.141..1.372).
TRIM_STEPS = (-11, -2)
PAD_GAIN_STEPS = (-68, 10)
RECIPE_FACTIONS = 14  # factions 0..13 are built from recipes; their balance is the reference
# MIDI notes whose equal-tempered pitch lies inside the tuning ranges:
# low voices 29.1..61.7 Hz, toms 49.0..311.1 Hz.
LOW_NOTES = (22, 34)
TOM_NOTES = (32, 62)

# Character of each faction: (kick Hz, snare Hz, mid Hz, kick decay s,
# snare decay s, hat decay s, tempo range, leanings of the shaping amounts
# r6..r15 as offsets from the middle).
FACTION_CHARACTER = [
    # Drop-forge percussion: hard, driven, fast, short room.
    (50, 195, 100, 0.42, 0.25, 0.075, (168, 192), {7: 0.2, 8: 0.25, 9: -0.05, 12: 0.2}),
    # Rubber, valves & tape: warm, round, long echo.
    (46, 170, 92, 0.62, 0.36, 0.09, (92, 118), {8: 0.1, 10: -0.2, 13: 0.15}),
    # Hide & timber: organic, woody, mid tempo.
    (55, 210, 118, 0.38, 0.22, 0.06, (86, 112), {7: -0.25, 10: -0.1, 14: 0.1}),
    # Shutters & springs: snappy, metallic springs.
    (58, 230, 126, 0.3, 0.18, 0.05, (118, 136), {7: 0.15, 14: 0.2, 15: 0.1}),
    # Ballroom circuitry: four-on-the-floor, ducked pads.
    (52, 200, 108, 0.5, 0.3, 0.08, (116, 128), {6: 0.1, 9: 0.1, 11: 0.1}),
    # Assembly-line drums: mechanical, dry, tight.
    (60, 240, 132, 0.26, 0.14, 0.04, (124, 142), {9: -0.2, 12: 0.15, 15: 0.15}),
    # Glass & resonators: long rings, big space.
    (44, 182, 96, 0.7, 0.45, 0.13, (78, 100), {7: 0.25, 9: 0.3, 10: 0.2}),
    # Small precision drums: short, bright, quick.
    (64, 258, 148, 0.2, 0.11, 0.035, (138, 170), {9: -0.25, 10: 0.2, 14: 0.2}),
    # Pit-lane breaks: punchy breakbeat kits, fast.
    (54, 215, 112, 0.36, 0.2, 0.06, (160, 180), {8: 0.15, 13: 0.1, 14: 0.15}),
    # Hand-built drum rooms: natural, roomy, relaxed.
    (50, 185, 104, 0.48, 0.3, 0.085, (86, 104), {9: 0.15, 10: -0.05, 13: 0.15}),
    # Subpressure & stone: deep sub kicks, slow, long echo.
    (40, 150, 80, 0.85, 0.5, 0.12, (68, 84), {8: 0.1, 9: 0.2, 10: -0.25}),
    # Relay & drum circuits: clicky electronic, steady.
    (56, 225, 120, 0.32, 0.18, 0.05, (124, 136), {7: 0.15, 12: 0.2, 15: 0.2}),
    # Rolling pulse drums: driving pulse, mid tempo.
    (52, 205, 110, 0.44, 0.26, 0.07, (120, 132), {6: 0.15, 8: 0.1, 11: 0.15}),
    # Velvet & chrome: smooth, silky, slow.
    (47, 176, 98, 0.58, 0.38, 0.1, (82, 100), {8: -0.25, 10: -0.1, 13: 0.2}),
    # Print-room breaks: dusty boom-bap.
    (53, 196, 106, 0.46, 0.28, 0.07, (86, 98), {8: 0.1, 10: -0.15, 12: 0.1}),
    # Outdoor drum rigs: open, airy, carrying.
    (48, 180, 100, 0.56, 0.34, 0.09, (98, 120), {9: 0.15, 10: 0.1}),
    # Roots, skins & steel: skins and steel pans.
    (51, 190, 112, 0.44, 0.26, 0.08, (90, 112), {7: 0.2, 14: 0.1}),
    # Schoolyard drum crews: small, dry, lively.
    (62, 250, 140, 0.24, 0.13, 0.04, (128, 150), {9: -0.2, 14: 0.2}),
    # Wingbeat breaks: fast fluttering breaks.
    (57, 228, 124, 0.3, 0.17, 0.05, (164, 178), {13: 0.2, 14: 0.15, 15: 0.1}),
    # Wood, bronze & echo: resonant, slow, echoing.
    (45, 172, 94, 0.66, 0.42, 0.12, (70, 92), {7: 0.15, 9: 0.25, 10: -0.1}),
]
assert len(FACTION_CHARACTER) == 20


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def note_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def nearest_note(hz):
    import math
    return int(round(69 + 12 * math.log2(hz / 440.0)))


def quarter_db_gain(steps):
    """Gain of a whole number of quarter decibels, as the fixed rows hold it."""
    return round(10.0 ** (steps / 80.0), 5)


def quarter_db_steps(gain):
    import math
    return int(round(80.0 * math.log10(gain)))


def drawn_trim_steps(d):
    """A program design's own output trim in quarter dB, before the level fit."""
    if d == 0:
        return quarter_db_steps(DESIGN0_OUTPUT_TRIM)
    rng = Rng("kit_design_output_trim/%d" % d)
    # Kits that lean on drive and echo sit a little lower.
    lean = FACTION_CHARACTER[faction_of_design(d)][7].get(8, 0.0)
    centre = -6 - int(round(8 * lean))
    return clamp(centre + rng.randint(-4, 4), *TRIM_STEPS)


def output_trim():
    fitted = fitted_levels()
    rows = []
    for d in range(DESIGN_COUNT):
        if d == 0:
            rows.append(DESIGN0_OUTPUT_TRIM)
        elif not is_program_design(d):
            rows.append(0.0)
        else:
            rows.append(quarter_db_gain(fitted[d][1]))
    return rows


def design_params():
    rows = []
    for d in range(DESIGN_COUNT):
        if d == 0:
            r, variant = DESIGN0_PARAMS
            rows.append(([float(x) for x in r], variant))
            continue
        rng = Rng("kit_design_params/%d" % d)
        kick, snare, mid, kick_decay, snare_decay, hat_decay, _, lean = FACTION_CHARACTER[faction_of_design(d)]
        r0 = clamp(kick + rng.randint(-6, 6), *KICK_HZ)
        # Snare and mid bases follow the kick loosely, so a deeper kick comes
        # with a deeper kit.
        pitch = r0 / float(kick)
        r1 = clamp(int(round(snare * (0.85 + 0.15 * pitch) * rng.uniform(0.9, 1.1))), *SNARE_HZ)
        r2 = clamp(int(round(mid * (0.85 + 0.15 * pitch) * rng.uniform(0.9, 1.1))), *MID_HZ)
        # A deeper kick rings longer.
        r3 = clamp(round(kick_decay * (1.3 - 0.3 * pitch) * rng.uniform(0.8, 1.2), 3), *KICK_DECAY)
        r4 = clamp(round(snare_decay * rng.uniform(0.8, 1.2), 3), *SNARE_DECAY)
        r5 = clamp(round(hat_decay * rng.uniform(0.8, 1.2), 3), *HAT_DECAY)
        r = [float(r0), float(r1), float(r2), r3, r4, r5]
        for n in range(6, 16):
            centre = 0.5 + lean.get(n, 0.0)
            r.append(clamp(round(centre + rng.uniform(-0.3, 0.3), 2), *SHAPE))
        rows.append((r, rng.randint(0, 3)))
    return rows


def design_tunings(params):
    rows = []
    for d in range(DESIGN_COUNT):
        if d == 0:
            rows.append(DESIGN0_TUNINGS)
            continue
        rng = Rng("kit_design_tunings/%d" % d)
        r = params[d][0]
        # The low voices sit about a fourth below the kick's base.
        low = clamp(nearest_note(0.75 * r[0]) + rng.randint(-1, 1), *LOW_NOTES)
        factor = round(rng.uniform(*FACTOR), 2)
        mode = rng.randint(0, 3)
        # Toms rise in pad order 13, 5, 14, 6 around the kit's mid base.
        second = nearest_note(r[2]) + rng.randint(-1, 1)
        notes = [second - rng.choice([3, 4, 5]), second]
        notes.append(second + rng.choice([2, 3, 4]))
        notes.append(notes[2] + rng.choice([3, 4, 5]))
        shift = max(0, TOM_NOTES[0] - notes[0]) - max(0, notes[3] - TOM_NOTES[1])
        notes = [n + shift for n in notes]
        rows.append((round(note_hz(low), 3), factor, mode, [round(note_hz(n), 3) for n in notes]))
    return rows


def design_tempo():
    rows = []
    for d in range(DESIGN_COUNT):
        if d < len(FIRST_TEMPI):
            rows.append(FIRST_TEMPI[d])
            continue
        rng = Rng("kit_design_tempo/%d" % d)
        lo, hi = FACTION_CHARACTER[faction_of_design(d)][6]
        rows.append(clamp(rng.randint(lo, hi), *TEMPO))
    return rows


def drawn_pad_gain_steps(d):
    """A program design's own pad gains in quarter dB, before the level fit."""
    template = [quarter_db_steps(g) for g in DESIGN0_PAD_GAIN]
    assert [quarter_db_gain(s) for s in template] == DESIGN0_PAD_GAIN
    if d == 0:
        return template
    rng = Rng("kit_design_pad_gain/%d" % d)
    # Every kit starts from design 0's balance of kick, snare, hats and toms,
    # each pad moved by up to 2 dB and the whole kit by up to 1 dB.
    whole = rng.randint(-4, 4)
    return [clamp(s + whole + rng.randint(-8, 8), *PAD_GAIN_STEPS) for s in template]


_FITTED = []


def fitted_levels():
    """{program design: (pad gain steps, trim steps)}: the drawn rows fitted to the measurement."""
    if not _FITTED:
        base_gains = {d: [s / 4.0 for s in drawn_pad_gain_steps(d)] for d in PROGRAM_KIT_DESIGN}
        base_trims = {d: drawn_trim_steps(d) / 4.0 for d in PROGRAM_KIT_DESIGN}
        programs = pad_levels.read_measurement()
        assert sorted(e["design"] for e in programs.values()) == PROGRAM_KIT_DESIGN
        db = pad_levels.fit(programs, base_gains, base_trims, faction_of_design, RECIPE_FACTIONS, {0},
                            (PAD_GAIN_STEPS[0] / 4.0, PAD_GAIN_STEPS[1] / 4.0),
                            (TRIM_STEPS[0] / 4.0, TRIM_STEPS[1] / 4.0))
        steps = {}
        for d, (gains, trim) in db.items():
            steps[d] = ([clamp(int(round(4.0 * g)), *PAD_GAIN_STEPS) for g in gains],
                        clamp(int(round(4.0 * trim)), *TRIM_STEPS))
        _FITTED.append(steps)
    return _FITTED[0]


def design_pad_gain():
    fitted = fitted_levels()
    rows = []
    for d in range(DESIGN_COUNT):
        if d == 0:
            rows.append(list(DESIGN0_PAD_GAIN))
        elif not is_program_design(d):
            rows.append([0.0] * PAD_COUNT)
        else:
            rows.append([quarter_db_gain(s) for s in fitted[d][0]])
    return rows


def design_faction():
    return [faction_of_design(d) for d in range(DESIGN_COUNT)]


assert len(PROGRAM_KIT_DESIGN) == 120
