"""The level fit of the program kits: pad gains and output trims that put
every kit's snare, clap, hats and cymbals where the synthesized factions
put them against the kit's kick, even out its toms, and bring every kit's
groove near the median loudness of all programs.

To redo the fit after sounds have changed (from the source root, with the
native build in build/native), measure, fit and regenerate, three times,
because the kit bus saturates a little and the reference medians move with
the fit; the later passes settle both:

    for pass in 1 2 3; do ninja -C build/native content_report && build/native/tools/content_report --machine > tools/content/pad_loudness.txt && python3 tools/gen_engine_tables.py && KT_JOBS=3 bash tools/build_variants.sh native; done

tools/content/pad_loudness.txt is the measurement (content_report's
machine-readable lines): each pad's K-weighted loudness with its pad gain
and the kit's trim taken out, so it describes the sound and the fit is a
pure function of it; gen_engine_tables.py reads it, so its --check stays a
plain regeneration check.

The fit starts from each design's drawn gains and trim (its character) and
measures in quarter decibels:
- targets: for snare, clap, closed hat, open hat and cymbal, the median over
  the kits of factions 0..13 of (pad loudness - kick loudness) as measured;
- each such pad of a kit keeps its own offset from its kick where that lies
  within BALANCE_BAND_DB of the target and is brought to the band's edge
  otherwise; a snare never ends above its kick;
- each tom keeps its offset from its kit's tom median within TOM_BAND_DB,
  the second kick its offset from the first within SECOND_KICK_BAND_DB;
- where a pad would rise above the gain range, the whole kit comes down
  instead;
- the kit's groove, predicted from the measured groove and the change of
  its kick, snare and hat energies, keeps its offset from the median of all
  programs within GROOVE_BAND_DB; the shift goes to the output trim first
  (it follows the bus, so it changes no sound) and the rest to every pad,
  as far as the gain range lets the whole kit move; a kit still more than
  STRAGGLER_DB below the centre rises that far with its loudest pads held
  at the ceiling of the range;
- everything clamped to the value ranges; design 0's rows stay fixed and the
  others follow it: their groove centre moves to within FIXED_GROOVE_DB of
  its groove.
"""

import math
import os

BALANCE_CLASSES = ("snare", "clap", "closed-hat", "open-hat", "cymbal")
BALANCE_BAND_DB = 1.0
TOM_BAND_DB = 1.5
SECOND_KICK_BAND_DB = 3.0
MAIN_KICK_PAD = 0
GROOVE_BAND_DB = 1.0
FIXED_GROOVE_DB = 1.0
STRAGGLER_DB = 2.5
SILENT_LUFS = -100.0
# Hits of each pad class in the measured groove (two bars).
GROOVE_HITS = {"kick": 5, "snare": 4, "closed-hat": 15, "open-hat": 1}

MEASUREMENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pad_loudness.txt")


def read_measurement(path=MEASUREMENT):
    """{program: {"design", "pads": [(class, sound_lufs, gain_db, sound_energy_db)] * 16, "groove"}}"""
    programs = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            program, design = int(fields[1]), int(fields[2 if fields[0] == "groove" else 3])
            entry = programs.setdefault(program, {"design": design, "pads": [None] * 16, "groove": None})
            if fields[0] == "pad":
                entry["pads"][int(fields[2])] = (fields[4], float(fields[5]), float(fields[6]), float(fields[7]))
            elif fields[0] == "groove":
                entry["groove"] = float(fields[3])
    for program, entry in programs.items():
        assert None not in entry["pads"] and entry["groove"] is not None, "incomplete measurement of %d" % program
    return programs


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else 0.5 * (v[n // 2 - 1] + v[n // 2])


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def power_sum(levels):
    return 10.0 * math.log10(sum(n * 10.0 ** (db / 10.0) for n, db in levels))


def balance_targets(programs, faction_of_design, recipe_factions):
    """Median (pad - kick) per balance class over the kits of factions 0..13, as measured."""
    offsets = {c: [] for c in BALANCE_CLASSES}
    for entry in programs.values():
        if faction_of_design(entry["design"]) >= recipe_factions:
            continue
        pads = entry["pads"]
        kick = pads[0][1] + pads[0][2]
        for cls, sound, gain, _ in pads:
            if cls in offsets and sound + gain > SILENT_LUFS:
                offsets[cls].append(sound + gain - kick)
    return {c: median(v) for c, v in offsets.items() if v}


def balanced_gains(pads, base, targets, ceiling):
    """Pad gains (dB) of one kit: its drawn gains with the balance pads and toms moved into their bands.

    Where that lifts a pad above the ceiling of the gain range, the whole kit
    comes down instead, so the balance holds."""
    gains = list(base)
    played = [p[1] + base[pad] for pad, p in enumerate(pads)]
    kick = played[0]
    for pad, (cls, sound, _, _) in enumerate(pads):
        if cls not in targets or played[pad] <= SILENT_LUFS:
            continue
        offset = played[pad] - kick
        want = targets[cls] + clamp(offset - targets[cls], -BALANCE_BAND_DB, BALANCE_BAND_DB)
        if cls == "snare":
            want = min(want, 0.0)
        gains[pad] += want - offset
    for pad, (cls, _, _, _) in enumerate(pads):
        if cls == "kick" and pad != MAIN_KICK_PAD and played[pad] > SILENT_LUFS:
            offset = played[pad] - kick
            gains[pad] += clamp(offset, -SECOND_KICK_BAND_DB, SECOND_KICK_BAND_DB) - offset
    toms = [pad for pad, p in enumerate(pads) if p[0] == "tom" and played[pad] > SILENT_LUFS]
    if toms:
        middle = median([played[pad] for pad in toms])
        for pad in toms:
            gains[pad] += clamp(played[pad] - middle, -TOM_BAND_DB, TOM_BAND_DB) - (played[pad] - middle)
    excess = max(gains) - ceiling
    return [g - excess for g in gains] if excess > 0.0 else gains


def predicted_groove(entry, gains):
    """The groove loudness (at unity trim) with the given pad gains, from the measured one and
    the change of its hits' energies."""
    def levels(gain_of):
        return [(GROOVE_HITS[cls], energy + gain_of(pad, measured))
                for pad, (cls, _, measured, energy) in enumerate(entry["pads"])
                if cls in GROOVE_HITS and (cls != "kick" or pad == MAIN_KICK_PAD)]
    before = power_sum(levels(lambda pad, measured: measured))
    after = power_sum(levels(lambda pad, measured: gains[pad]))
    return entry["groove"] + after - before


def fit(programs, base_gains, base_trims, faction_of_design, recipe_factions, fixed_designs,
        gain_range_db, trim_range_db):
    """{design: (pad gains in dB, trim in dB)} for the measured program designs.

    base_gains / base_trims: the drawn rows in dB by design; fixed_designs keep theirs."""
    targets = balance_targets(programs, faction_of_design, recipe_factions)
    kits = {}
    for entry in programs.values():
        d = entry["design"]
        gains = (list(base_gains[d]) if d in fixed_designs
                 else balanced_gains(entry["pads"], base_gains[d], targets, gain_range_db[1]))
        kits[d] = [gains, base_trims[d], predicted_groove(entry, gains) + base_trims[d]]
    # The fixed kits stay where they are: the others' centre moves towards
    # them far enough that every fixed kit ends within FIXED_GROOVE_DB of it.
    middle = median([k[2] for k in kits.values()])
    for d in fixed_designs:
        if d in kits:
            middle = clamp(middle, kits[d][2] - FIXED_GROOVE_DB, kits[d][2] + FIXED_GROOVE_DB)
    result = {}
    for d, (gains, trim, groove) in kits.items():
        if d in fixed_designs:
            result[d] = (gains, trim)
            continue
        shift = middle + clamp(groove - middle, -GROOVE_BAND_DB, GROOVE_BAND_DB) - groove
        new_trim = clamp(trim + shift, *trim_range_db)
        # The rest moves every pad alike, as far as the gain range lets the
        # whole kit move.
        wanted = shift - (new_trim - trim)
        rest = clamp(wanted, gain_range_db[0] - min(gains), gain_range_db[1] - max(gains))
        gains = [g + rest for g in gains]
        # A kit the whole-kit move leaves further than STRAGGLER_DB below the
        # centre rises that far anyway, its loudest pads held at the ceiling.
        short = groove + (new_trim - trim) + rest - (middle - STRAGGLER_DB)
        if wanted > rest and short < 0.0:
            gains = [clamp(g - short, *gain_range_db) for g in gains]
        result[d] = (gains, new_trim)
    return result
