"""Shared facts and helpers for the content generators under tools/.

Every generator draws its values from a named Rng stream so that each table
is reproducible on its own and adding a table never shifts another.
Python standard library only; output must be byte-identical on every run.
"""

# Kit design of each program, in program order (faction * 6 + slot).
PROGRAM_KIT_DESIGN = [
    0, 2, 3, 6, 8, 11,
    12, 13, 15, 17, 20, 23,
    24, 26, 28, 30, 32, 33,
    36, 38, 40, 42, 45, 47,
    48, 49, 50, 53, 56, 59,
    60, 62, 65, 66, 69, 71,
    72, 74, 75, 77, 80, 83,
    84, 85, 86, 89, 90, 92,
    96, 98, 100, 101, 104, 106,
    108, 109, 111, 113, 115, 118,
    120, 121, 124, 126, 129, 131,
    132, 133, 135, 136, 141, 143,
    144, 146, 147, 149, 152, 154,
    156, 158, 159, 161, 162, 167,
    168, 169, 170, 171, 172, 173,
    174, 175, 176, 177, 178, 179,
    180, 181, 182, 183, 184, 185,
    186, 187, 188, 189, 190, 191,
    192, 193, 194, 195, 196, 197,
    198, 199, 200, 201, 202, 203,
]
assert len(PROGRAM_KIT_DESIGN) == 120
assert PROGRAM_KIT_DESIGN == sorted(set(PROGRAM_KIT_DESIGN))

DESIGN_COUNT = 204
KIT_DESIGN_PROGRAM = [-1] * DESIGN_COUNT
for _p, _d in enumerate(PROGRAM_KIT_DESIGN):
    KIT_DESIGN_PROGRAM[_d] = _p

FACTION_NAMES = [
    "Industry Bros", "Bioware Peddlers", "Lycanthropes", "Garage Mafia",
    "Aristo Pirates", "Corpocrats", "Church Of Science", "Pharma Warriors",
    "Speedbike Gang", "United Autists", "Moon Miners", "Psychommunists",
    "LSD Radicals", "Vampire Syndicate", "Underdark Artists", "Neohippies",
    "Ga\u00efan Extremists", "Cloned Kids", "Digital Fairies", "Cyber-Noir Buddhists",
]

# One line on each faction's sound, for generators that shape values by it.
FACTION_CHARACTER = [
    "Drop-forge percussion", "Rubber, valves & tape", "Hide & timber",
    "Shutters & springs", "Ballroom circuitry", "Assembly-line drums",
    "Glass & resonators", "Small precision drums", "Pit-lane breaks",
    "Hand-built drum rooms", "Subpressure & stone", "Relay & drum circuits",
    "Rolling pulse drums", "Velvet & chrome", "Print-room breaks",
    "Outdoor drum rigs", "Roots, skins & steel", "Schoolyard drum crews",
    "Wingbeat breaks", "Wood, bronze & echo",
]


def faction_of_design(design):
    """Factions 0..13 own twelve designs each, factions 14..19 six each."""
    if design < 168:
        return design // 12
    return 14 + (design - 168) // 6


def is_program_design(design):
    return KIT_DESIGN_PROGRAM[design] >= 0


CATEGORY_NAMES = ["Kick", "Snare", "Hats", "Clap", "Toms", "Rim", "Cymbals", "Shaker", "Percussion"]
KICK, SNARE, HATS, CLAP, TOMS, RIM, CYMBALS, SHAKER, PERCUSSION = range(9)

_FIXED_CATEGORY = {0: KICK, 1: SNARE, 2: HATS, 3: HATS, 4: CLAP, 5: TOMS, 6: TOMS, 7: RIM,
                   8: KICK, 11: SHAKER, 12: CYMBALS, 13: TOMS, 14: TOMS}
_PAD9_SHAKER = {28}
_PAD10_CYMBALS = {23, 84, 85, 86, 88, 89, 95, 100, 104, 108, 109, 110, 112, 114, 117, 119}
_PAD15_SHAKER = {14, 16, 17, 23, 26, 36, 46, 55, 73, 75, 83, 94}
_PAD15_CYMBALS = {27, 33, 39, 53, 59}


def pad_category(program, pad):
    """Category of a factory sound (program 0..119, pad 0..15)."""
    if pad in _FIXED_CATEGORY:
        return _FIXED_CATEGORY[pad]
    if pad == 9 and program in _PAD9_SHAKER:
        return SHAKER
    if pad == 10 and program in _PAD10_CYMBALS:
        return CYMBALS
    if pad == 15:
        if program in _PAD15_SHAKER:
            return SHAKER
        if program in _PAD15_CYMBALS:
            return CYMBALS
    return PERCUSSION


class Rng:
    """xorshift64* stream seeded from a name: stable across Python versions."""

    def __init__(self, name):
        h = 0xCBF29CE484222325
        for b in name.encode("utf-8"):
            h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
        self.state = h or 0x9E3779B97F4A7C15

    def next_u64(self):
        x = self.state
        x ^= (x >> 12)
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= (x >> 27)
        self.state = x
        return (x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF

    def uniform(self, lo=0.0, hi=1.0):
        return lo + (hi - lo) * ((self.next_u64() >> 11) / float(1 << 53))

    def randint(self, lo, hi):
        """Whole number in lo..hi inclusive."""
        span = hi - lo + 1
        return lo + (self.next_u64() >> 11) % span

    def choice(self, seq):
        return seq[self.randint(0, len(seq) - 1)]

    def shuffle(self, items):
        for i in range(len(items) - 1, 0, -1):
            j = self.randint(0, i)
            items[i], items[j] = items[j], items[i]


def write_or_check(path, content, check):
    """Write a generated file (text or bytes), or with check compare it to
    what is committed.

    Returns True when the file is (or now is) up to date."""
    data = content.encode("utf-8") if isinstance(content, str) else content
    if check:
        try:
            with open(path, "rb") as f:
                old = f.read()
        except OSError:
            print("missing generated file: %s" % path)
            return False
        if old != data:
            print("generated file differs from its generator: %s" % path)
            return False
        return True
    with open(path, "wb") as f:
        f.write(data)
    return True


def f32(value):
    """The nearest 32-bit float of value, as a Python float."""
    import struct
    return struct.unpack("<f", struct.pack("<f", value))[0]


def f32_literal(value):
    """The shortest C++ float literal that reads back as the nearest f32 of value."""
    v = f32(value)
    for digits in range(1, 10):
        text = "%.*g" % (digits, v)
        if f32(float(text)) == v:
            break
    if "e" not in text and "." not in text:
        text += ".0"
    return text + "f"
