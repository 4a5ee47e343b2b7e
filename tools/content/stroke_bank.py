"""The stroke clip bank: what each of the 86 IMA ADPCM clips is, its rate
and its length, and the directory that packs them.

The first two rows and the last are fixed, as are the bank's size and its
mix of rates. The long plates take the lowest rate and the longest clips, so
that they can ring out within the bank; the other lengths follow each clip's
kind and are scaled so that the clips fill the bank exactly.
"""

from content import common

CLIP_COUNT = 86
BANK_BYTES = 206626  # the clips back to back, then one pad byte
MIN_COUNT = 1434
MAX_COUNT = 12090
FIXED_ROWS = {0: (0, 4320, 24000), 1: (2160, 4488, 24000), 85: (204717, 3815, 22050)}
# The row whose length pins the bank's shortest clip (the longest plates
# take the longest length).
SHORTEST_ROW = 29

SNARE, RIM, SHAKER, CLOSED_HAT, OPEN_HAT, CLAP, PERC, ROOM = (
    "snare", "rim", "shaker", "closed hat", "open hat", "clap", "perc", "room")
# The plates, by the kind of cymbal they are.
CRASH, SWELL, RIDE, CHINA, SPLASH = "crash", "swell", "ride", "china", "splash"
PLATES = (CRASH, SWELL, RIDE, CHINA, SPLASH)

# Percussion clips by kind, in row order.
PERC_KINDS = ("cowbell", "woodblock", "clave", "tambourine", "cowbell", "woodblock", "agogo", "tambourine",
              "clave", "agogo")


def _kinds():
    kinds = [None] * CLIP_COUNT

    def put(rows, kind, rate):
        for row in rows:
            assert kinds[row] is None, row
            kinds[row] = (kind, rate)

    put(range(0, 11), SNARE, 24000)
    put((18, 19, 78, 79, 82, 83, 84), SNARE, 24000)
    put(list(range(11, 18)) + [20], RIM, 24000)
    put(list(range(21, 27)) + [28], SHAKER, 28000)
    put((27,), SHAKER, 26000)
    put((29, 30, 31, 32, 34, 35), CLOSED_HAT, 30000)
    put((37, 39, 41, 42, 45), CLOSED_HAT, 28000)
    put((33, 36, 38, 40, 43, 44, 80), OPEN_HAT, 28000)
    put((49, 51, 73), CRASH, 22050)
    put((46, 47, 74), SWELL, 22050)
    put((52, 76), RIDE, 22050)
    put((50, 53, 75), CHINA, 22050)
    put((48, 54, 77), SPLASH, 22050)
    put((55, 56, 57, 58), CLAP, 24000)
    put((59, 60, 61, 62, 81), CLAP, 22050)
    put(range(63, 71), PERC, 28000)
    put((71, 72), PERC, 22050)
    put((85,), ROOM, 22050)
    assert None not in kinds
    return kinds


CLIPS = _kinds()
assert len(CLIPS) == CLIP_COUNT

# Lengths of the plates, in codes: the long ones take the most the bank
# allows, the splashes are short by nature.
PLATE_COUNTS = {CRASH: MAX_COUNT, SWELL: MAX_COUNT, RIDE: MAX_COUNT, CHINA: 9000, SPLASH: 7600}

# Length range of the short kinds, in seconds: long enough for their quiet
# tails to ring out.
SHORT_SECONDS = {RIM: (0.12, 0.135), SHAKER: (0.12, 0.145), CLOSED_HAT: (0.05, 0.08), PERC: (0.11, 0.14)}
# Short clips that the fixed recipe plays with a shortened body, which need
# more room to ring out, and how much more.
ROOMY_ROWS = (11, 20, 26, 27)
ROOMY_SHORT = 1.3
# Nominal length range of the other kinds, scaled to fill the bank.
SECONDS = {SNARE: (0.22, 0.3), OPEN_HAT: (0.34, 0.42), CLAP: (0.22, 0.3)}


def clip_rows(kind):
    return [row for row, (k, _) in enumerate(CLIPS) if k == kind]


def plate_rows():
    return [row for row, (k, _) in enumerate(CLIPS) if k in PLATES]


def _counts():
    rng = common.Rng("stroke_bank.lengths")
    counts = {row: FIXED_ROWS[row][1] for row in FIXED_ROWS}
    counts[SHORTEST_ROW] = MIN_COUNT
    for row in plate_rows():
        counts[row] = PLATE_COUNTS[CLIPS[row][0]]
    nominal = {}
    for row, (kind, rate) in enumerate(CLIPS):
        if row not in counts and kind in SHORT_SECONDS:
            lo, hi = SHORT_SECONDS[kind]
            room = ROOMY_SHORT if row in ROOMY_ROWS else 1.0
            counts[row] = 2 * int(rng.uniform(lo, hi) * room * rate / 2.0 + 0.5)
    for row, (kind, rate) in enumerate(CLIPS):
        if row not in counts:
            lo, hi = SECONDS[kind]
            nominal[row] = rng.uniform(lo, hi) * rate
    free = sorted(nominal)
    budget = FIXED_ROWS[85][0] - sum((counts[row] + 1) // 2 for row in counts if row != 85)
    scale = budget / sum(nominal[row] / 2.0 for row in free)
    lo_b, hi_b = (MIN_COUNT + 1) // 2, MAX_COUNT // 2
    halves = {row: min(max(int(nominal[row] / 2.0 * scale + 0.5), lo_b), hi_b) for row in free}
    # Spread the rounding left over, one byte at a time, over the longest clips.
    order = sorted(free, key=lambda r: -halves[r])
    i = 0
    while sum(halves.values()) != budget:
        row = order[i % len(order)]
        halves[row] += 1 if sum(halves.values()) < budget else -1
        i += 1
    for row in free:
        counts[row] = 2 * halves[row]
    return [counts[row] for row in range(CLIP_COUNT)]


def directory():
    """(byteOffset, sampleCount, clipRate) per clip."""
    counts = _counts()
    rows = []
    offset = 0
    for row in range(CLIP_COUNT):
        rows.append((offset, counts[row], CLIPS[row][1]))
        offset += (counts[row] + 1) // 2
    assert offset + 1 == BANK_BYTES
    for row, fixed in FIXED_ROWS.items():
        assert rows[row] == fixed, (row, rows[row], fixed)
    assert min(counts) == MIN_COUNT and max(counts) == MAX_COUNT
    return rows
