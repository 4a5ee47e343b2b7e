"""The stroke clip bank: what each of the 86 IMA ADPCM clips is, its rate
and its length, and the directory that packs them.

The first two rows and the last are fixed, as are the bank's size and its
mix of rates; the other lengths follow each clip's kind and are scaled so
that the clips fill the bank exactly.
"""

from content import common

CLIP_COUNT = 86
BANK_BYTES = 206626  # the clips back to back, then one pad byte
MIN_COUNT = 1434
MAX_COUNT = 12090
FIXED_ROWS = {0: (0, 4320, 24000), 1: (2160, 4488, 24000), 85: (204717, 3815, 22050)}
# Rows whose lengths pin the bank's shortest and longest clip.
SHORTEST_ROW = 80
LONGEST_ROW = 54

SNARE, RIM, SHAKER, CLOSED_HAT, OPEN_HAT, SPLASH, CYMBAL, CLAP, PERC, ROOM = (
    "snare", "rim", "shaker", "closed hat", "open hat", "splash", "cymbal", "clap", "perc", "room")

# Percussion clips by kind, in the order of rows 63..72.
PERC_KINDS = ("cowbell", "woodblock", "clave", "tambourine", "cowbell", "woodblock", "agogo", "tambourine",
              "clave", "agogo")


def _kinds():
    kinds = []
    kinds += [(SNARE, 24000)] * 11          # 0..10
    kinds += [(RIM, 24000)] * 10            # 11..20
    kinds += [(SHAKER, 28000)] * 6          # 21..26
    kinds += [(SHAKER, 26000)]              # 27
    kinds += [(SHAKER, 24000)] * 5          # 28..32
    for row in range(33, 46):               # 33..45
        kinds.append((OPEN_HAT if row in (33, 36, 39, 43, 45) else CLOSED_HAT, 28000))
    kinds += [(SPLASH, 28000)] * 3          # 46..48
    kinds += [(CYMBAL, 30000)] * 6          # 49..54
    kinds += [(CLAP, 24000)] * 4            # 55..58
    kinds += [(CLAP, 22050)] * 4            # 59..62
    kinds += [(PERC, 22050)] * 10           # 63..72
    kinds += [(SNARE, 22050)] * 7           # 73..79
    for row in range(80, 85):               # 80..84
        kinds.append((OPEN_HAT if row in (81, 83) else CLOSED_HAT, 28000))
    kinds += [(ROOM, 22050)]                # 85
    return kinds


CLIPS = _kinds()
assert len(CLIPS) == CLIP_COUNT

# Nominal length range of each kind, in seconds.
SECONDS = {
    SNARE: (0.19, 0.3), RIM: (0.07, 0.12), SHAKER: (0.12, 0.22), CLOSED_HAT: (0.06, 0.1),
    OPEN_HAT: (0.3, 0.42), SPLASH: (0.34, 0.42), CYMBAL: (0.36, 0.4), CLAP: (0.18, 0.3),
    PERC: (0.09, 0.24), ROOM: (0.17, 0.17),
}


def clip_rows(kind):
    return [row for row, (k, _) in enumerate(CLIPS) if k == kind]


def _counts():
    rng = common.Rng("stroke_bank.lengths")
    nominal = {}
    for row, (kind, rate) in enumerate(CLIPS):
        lo, hi = SECONDS[kind]
        nominal[row] = rng.uniform(lo, hi) * rate
    counts = {row: FIXED_ROWS[row][1] for row in FIXED_ROWS}
    counts[SHORTEST_ROW] = MIN_COUNT
    counts[LONGEST_ROW] = MAX_COUNT
    free = [row for row in range(CLIP_COUNT) if row not in counts]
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
