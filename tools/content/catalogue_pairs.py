"""PairedSounds: the default sound of every bank-B pad slot.

Slot B(i + 1) offers a sound from a sibling kit of the same faction, usually
of the category of the kit's own pad i or a neighbouring one; B01 and B09
take a kick about half of the time and a low or punchy sound otherwise. The
hi-hat slots B03/B04 always take both hi-hats of one sibling kit. Eight
slots borrow from a kindred faction. The level ratio is the pad editor's
level compensation of the sound against the kit's own pad i, computed from
SoundLevel and PadReference, clamped to 0.5..2.0 and rounded to five
decimals.
"""

import math

import common
from common import KICK, SNARE, HATS, CLAP, TOMS, RIM, CYMBALS, SHAKER, PERCUSSION
from catalogue_levels import LEVEL_MAX, LEVEL_MIN, PAD_REFERENCE

# Program 0's first entries as the factory library fixes them:
# entry -> (kit design, pad, level ratio).
FIXED_PAIRS = {
    0: (3, 9, 1.25207), 1: (6, 9, 0.91507), 2: (3, 2, 0.85019), 3: (3, 3, 0.85019),
    4: (2, 9, 1.05881),
}

# Slots that borrow from a kindred faction: (program, entry) -> faction.
CROSS_FACTION = {
    (4, 9): 3,      # Boiler Teeth borrows from the garage
    (21, 13): 8,    # Spring Tank from the pit lane
    (15, 14): 16,   # Timber Run from the roots
    (39, 10): 7,    # Prism Vigil from the glassware
    (82, 12): 4,    # Catacomb Waltz from the ballroom
    (63, 6): 0,     # Tether Reel from the forge
    (104, 9): 18,   # Lunchbox Cipher from the fairies
    (118, 15): 9,   # Concrete Lotus from the wood shop
}

NEIGHBOURS = {
    KICK: [TOMS, PERCUSSION, CLAP],
    SNARE: [CLAP, RIM],
    CLAP: [SNARE, RIM],
    TOMS: [PERCUSSION, KICK],
    RIM: [SNARE, PERCUSSION],
    CYMBALS: [PERCUSSION, SHAKER],
    SHAKER: [PERCUSSION, CYMBALS],
    PERCUSSION: [RIM, SHAKER, TOMS, CYMBALS],
}


def round5(x):
    """Five decimals, half away from zero, as the pad editor rounds."""
    s = 1.0 if x >= 0 else -1.0
    y = abs(x) * 100000.0
    f = math.floor(y)
    if y - f >= 0.5:
        f += 1.0
    return s * f / 100000.0


def raw_ratio(levels, target_program, slot, source_program, source_pad):
    """The compensation of a sound placed on bank-A pad `slot` of a kit, in
    the evaluation order the pad editor uses, before clamping."""
    sl, pr = levels, PAD_REFERENCE
    cat = common.pad_category(source_program, source_pad)
    same = cat == common.pad_category(target_program, slot)
    tp, sp = target_program, source_program
    if cat == HATS:
        return math.sqrt((sl[sp][2] / sl[tp][2]) * (sl[sp][3] / sl[tp][3])) * 1.0
    if same:
        return 1.0 * (sl[sp][source_pad] / sl[tp][slot]) * (pr[slot] / pr[source_pad])
    return sl[sp][source_pad] / sl[tp][source_pad]


def level_ratio(levels, target_program, slot, source_program, source_pad):
    r = raw_ratio(levels, target_program, slot, source_program, source_pad)
    return round5(min(2.0, max(0.5, r)))


def _solve(levels, key, ratio_of, target):
    """Set levels[key] to the six-decimal figure that makes ratio_of(levels)
    round to target: the middle one of those that do (the ratio grows with
    the figure)."""
    p, pad = key

    def ratio(units):
        levels[p][pad] = units / 1e6
        return ratio_of(levels)

    lo, hi = int(round(LEVEL_MIN * 1e6)), int(round(LEVEL_MAX * 1e6))
    while lo < hi:
        mid = (lo + hi) // 2
        if ratio(mid) < target:
            lo = mid + 1
        else:
            hi = mid
    first = lo
    last = first
    while ratio(last + 1) == target:
        last += 1
    assert ratio(first) == target, key
    levels[p][pad] = ((first + last) // 2) / 1e6
    assert ratio_of(levels) == target, key


def fit_fixed_pairs(levels):
    """Make the figures of the sounds in program 0's fixed pairings agree with
    their fixed ratios."""
    kdp = common.KIT_DESIGN_PROGRAM
    for entry in (0, 1, 4):
        design, pad, ratio = FIXED_PAIRS[entry]
        sp = kdp[design]
        _solve(levels, (sp, pad), lambda l, e=entry, s=sp, d=pad: level_ratio(l, 0, e, s, d), ratio)
    design, _, ratio = FIXED_PAIRS[2]
    sp = kdp[design]
    _solve(levels, (sp, 3), lambda l: level_ratio(l, 0, 2, sp, 2), ratio)


def _wished_category(rng, program, entry):
    own = common.pad_category(program, entry)
    if entry in (0, 8):
        return KICK if rng.randint(0, 1) == 0 else rng.choice([TOMS, TOMS, PERCUSSION, CLAP, SNARE])
    if rng.randint(0, 3) == 0:
        return rng.choice(NEIGHBOURS[own])
    return own


def _pick(rng, levels, program, entry, programs, used, sibling_use):
    """A (program, pad) of the wished category from programs, not yet used,
    preferring sounds whose level the ratio can match without clamping."""
    wish = _wished_category(rng, program, entry)
    for cats in ([wish], NEIGHBOURS[common.pad_category(program, entry)] + [common.pad_category(program, entry)]):
        cands = [(q, pad) for q in programs for pad in range(16)
                 if pad not in (2, 3) and common.pad_category(q, pad) in cats and (q, pad) not in used]
        if not cands:
            continue
        fitting = [c for c in cands if 0.5 <= raw_ratio(levels, program, entry, c[0], c[1]) <= 2.0]
        cands = fitting or cands
        # The same pad number of a sibling is the most natural offer.
        same_pad = [c for c in cands if c[1] == entry]
        if same_pad and rng.randint(0, 1) == 0:
            cands = same_pad
        least = min(sibling_use.get(q, 0) for q, _ in cands)
        cands = [c for c in cands if sibling_use.get(c[0], 0) <= least + 1]
        return rng.choice(cands)
    raise RuntimeError("no paired sound for program %d entry %d" % (program, entry))


def paired_sounds(levels):
    """[program][entry] -> (kit design, pad, level ratio)."""
    kd = common.PROGRAM_KIT_DESIGN
    table = []
    for p in range(120):
        f = p // 6
        rng = common.Rng("catalogue.pairs.%d" % p)
        siblings = [q for q in range(6 * f, 6 * f + 6) if q != p]
        row = [None] * 16
        used = set()
        sibling_use = {}
        if p == 0:
            for entry, (design, pad, _) in FIXED_PAIRS.items():
                row[entry] = (common.KIT_DESIGN_PROGRAM[design], pad)
        else:
            hats = siblings[(p % 6 + 1) % 5]
            row[2], row[3] = (hats, 2), (hats, 3)
        for entry in range(16):
            if row[entry] is not None:
                used.add(row[entry])
                sibling_use[row[entry][0]] = sibling_use.get(row[entry][0], 0) + 1
        for entry in range(16):
            if row[entry] is not None:
                continue
            other = CROSS_FACTION.get((p, entry))
            programs = list(range(6 * other, 6 * other + 6)) if other is not None else siblings
            row[entry] = _pick(rng, levels, p, entry, programs, used, sibling_use)
            used.add(row[entry])
            sibling_use[row[entry][0]] = sibling_use.get(row[entry][0], 0) + 1
        out = []
        for entry, (q, pad) in enumerate(row):
            ratio = level_ratio(levels, p, entry, q, pad)
            out.append((kd[q], pad, ratio))
        if p == 0:
            for entry, fixed in FIXED_PAIRS.items():
                assert out[entry] == fixed, (entry, out[entry], fixed)
        table.append(out)
    return table
