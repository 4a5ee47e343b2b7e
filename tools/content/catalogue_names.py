"""The 1,920 factory sound names and the browser lists sorted by them.

A name is built from its faction's words and its program's kit name around a
head word that says what the pad is (kicks end in "Kick"; the two hi-hats of
a kit share a stem and end in " CH" / " OH"). The names fixed by the factory
library are kept as they stand and reserved before any other is drawn, so a
drawn name never repeats one of them, ignoring case.
"""

import common
from common import KICK, TOMS
from catalogue_words import FACTION_WORDS, GENERIC_HEADS, KIT_THEMES

MIN_LENGTH = 7
MAX_LENGTH = 18   # a display prefixes "A01 · " and must stay within 31 bytes

KIT_NAMES = [
    "Drop Hammer", "Arc Welder", "Slag Runner", "Magnet Crane", "Boiler Teeth", "Last Shift",
    "Soft Circuit", "Glass Marrow", "Pulse Vial", "Drip Dealer", "Skin Printer", "Aftercare",
    "Moonhide", "Silver Muzzle", "Night Crossing", "Timber Run", "Bone Lantern", "Pack Circle",
    "Roller Shutter", "Ratchet Radio", "Chop Shop", "Spring Tank", "Oil Slick", "Sunday Driver",
    "Gilt Cutlass", "Pearl Diver", "Velvet Mutiny", "Sunken Ballroom", "Crown Jewels", "Last Regatta",
    "Executive Access", "Proxy Vote", "White Paper", "Liquid Assets", "Closing Bell", "Hostile Takeover",
    "Glass Vespers", "Tuning Fork", "Null Gospel", "Prism Vigil", "Dark Matter", "Final Proof",
    "Capsule Corps", "Amber Ampoule", "Blister Pack", "Pulse Monitor", "Glass Mortar", "Foil Seal",
    "Kickstart Riot", "Redline Relay", "Tunnel Draft", "Piston Bloom", "Pitlane Rain", "Overdrive Mile",
    "Common Room", "Felt Mosaic", "Cork Compass", "Walnut Keys", "Copper Resonator", "Open Studio",
    "Mare Shift", "Regolith Boots", "Blue Basalt", "Tether Reel", "Hollow Bore", "Airlock Dawn",
    "Thought Assembly", "Shortwave Union", "Red Receiver", "Dream Congress", "Ghost Broadcast", "Last Transmission",
    "Liquid Lantern", "Oil Wheel", "Spiral Strobe", "Mirror Meadow", "Sugar Glass", "Violet Feedback",
    "Midnight Tithe", "No Reflection", "Coffin Lift", "Crimson Seal", "Catacomb Waltz", "Dawn Embargo",
    "Carbon Etching", "Underpass Fresco", "Wet Collodion", "Blue Hour Press", "Foundry Ballet", "Exit Through Ink",
    "Solar Caravan", "Acid Orchard", "Patchwork Rig", "Sun Tea Social", "Kite String Acid", "Last Tent Dancing",
    "Root Pressure", "Fault Choir", "Canopy Switchyard", "Peat Voltage", "Floodgate Bloom", "Basalt Stampede",
    "First Recess", "Double Dutch ROM", "Carbon Copy Club", "Four Square 160", "Lunchbox Cipher", "Afterbell Relay",
    "Pixel Pollen", "Dewpoint Breaks", "Dragonfly Cache", "Packet Sprite", "Gossamer Transit", "Firefly Buffer",
    "Rain Sutra", "Bronze Receiver", "Incense Circuit", "Alms at Midnight", "Concrete Lotus", "Last Ferry Bell",
]
assert len(KIT_NAMES) == 120

# Names the factory library fixes, by (program, pad).
FIXED_NAMES = {}
for _pad, _name in enumerate([
        "Forging Die Kick", "Toolplate Crack", "Bolt Stack CH", "Bolt Stack OH",
        "Press Slap", "Die Barrel", "Hammer Pin", "Tong Edge", "Padded Ram Kick",
        "Choked Anvil", "Hardy Ring", "Rivet Shot Tube", "Bent Anvil China",
        "Bedplate Boom", "Piston Sleeve", "Die Rebound"]):
    FIXED_NAMES[(0, _pad)] = _name
for _pad, _name in enumerate(["Ferry Deck Kick", "Ferry Live Rimshot", "Ferry Deck CH", "Ferry Deck OH"]):
    FIXED_NAMES[(119, _pad)] = _name
# Faction 0's kicks, pad 0 and pad 8 of programs 1..5.
for _program, (_a, _b) in enumerate([
        ("Arc Driver Kick", "Copper Ground Kick"), ("Slag Press Kick", "Deadweight Kick"),
        ("Crane Brake Kick", "Chain Block Kick"), ("Steam Chest Kick", "Boiler Drum Kick"),
        ("Clockout Kick", "Last Pedal Kick")], start=1):
    FIXED_NAMES[(_program, 0)] = _a
    FIXED_NAMES[(_program, 8)] = _b
FIXED_NAMES[(2, 9)] = "Clinker Slab"
# Two toms of faction 17 whose order shows the case-blind sort.
FIXED_NAMES[(107, 13)] = "Relay Floor FM"
FIXED_NAMES[(103, 13)] = "ROM Floor"

# Tom heads that would contradict the pad's place in the kit.
_TOM_HEADS_NOT_ON_PAD = {5: {"Low Tom", "Floor", "Floor Tom"}, 13: {"High Tom", "Rack Tom"}}


def fold(name):
    """ASCII-only case folding, as the browser sort compares."""
    return name.encode("ascii").translate(_FOLD)


_FOLD = bytes((b + 32) if 65 <= b <= 90 else b for b in range(256))


def _heads(faction, category, pad):
    own = FACTION_WORDS[faction]["heads"].get(category, [])
    heads = GENERIC_HEADS[category] + own + own   # the faction's own twice as likely
    banned = _TOM_HEADS_NOT_ON_PAD.get(pad, set()) if category == TOMS else set()
    return [h for h in heads if h not in banned]


class _Program:
    """Draws the names of one program; words already used in it are avoided."""

    def __init__(self, program, taken):
        self.program = program
        self.faction = program // 6
        self.taken = taken
        self.used = {}
        self.rng = common.Rng("catalogue.names.%d" % program)
        words = FACTION_WORDS[self.faction]
        self.adjs = words["adj"]
        self.nouns = words["noun"]
        self.kit = KIT_THEMES[program]
        for pad in range(16):
            name = FIXED_NAMES.get((program, pad))
            if name:
                self._note(name)

    def _note(self, name):
        for w in name.split():
            self.used[w] = self.used.get(w, 0) + 1

    def _word_ok(self, words):
        """Each word once per program; the kit's own theme up to three times."""
        for token in words:
            limit = 3 if token in self.kit else 1
            for w in token.split():
                if self.used.get(w, 0) >= limit:
                    return False
        return True

    def _stem(self):
        r = self.rng
        kind = r.randint(0, 9)
        if kind <= 3 and self.kit:
            return [r.choice(self.kit), r.choice(self.nouns)]
        if kind <= 6:
            return [r.choice(self.adjs), r.choice(self.nouns)]
        return [r.choice(self.nouns), r.choice(self.nouns)]

    def _draw(self, category, pad):
        r = self.rng
        if category == KICK:
            return self._stem() + ["Kick"] if r.randint(0, 3) else [r.choice(self.nouns), "Kick"]
        head = r.choice(_heads(self.faction, category, pad))
        kind = r.randint(0, 9)
        if kind <= 3:
            return [r.choice(self.nouns), head]
        if kind <= 5 and self.kit:
            return [r.choice(self.kit), head]
        if kind <= 6:
            return [r.choice(self.adjs), head]
        return self._stem() + [head]

    def _fits(self, words, suffixes, head):
        names = [" ".join(words + s) for s in suffixes]
        if any(not MIN_LENGTH <= len(n) <= MAX_LENGTH for n in names):
            return None
        if any(fold(n) in self.taken for n in names):
            return None
        # A head word repeated in the stem ("Bell Bell") or in its own noun.
        low = [w.lower() for w in " ".join(words).split()]
        if len(set(low)) != len(low):
            return None
        # Nor one word grown from another ("Jeweled Jewel").
        for x in low:
            for y in low:
                if x != y and len(x) >= 4 and y.startswith(x):
                    return None
        if not self._word_ok(words[:-1] if head else words):
            return None
        return names

    def hats(self):
        for _ in range(10000):
            words = self._stem()
            names = self._fits(words, [["CH"], ["OH"]], False)
            if names:
                for n in names:
                    self.taken.add(fold(n))
                self._note(names[0])
                return names
        raise RuntimeError("no hi-hat stem for program %d" % self.program)

    def name(self, category, pad):
        for _ in range(10000):
            words = self._draw(category, pad)
            names = self._fits(words, [[]], True)
            if names:
                self.taken.add(fold(names[0]))
                self._note(names[0])
                return names[0]
        raise RuntimeError("no name for program %d pad %d" % (self.program, pad))


def sound_names():
    """[program][pad] -> name."""
    taken = {fold(n) for n in FIXED_NAMES.values()}
    assert len(taken) == len(FIXED_NAMES)
    names = [[None] * 16 for _ in range(120)]
    for (program, pad), name in FIXED_NAMES.items():
        names[program][pad] = name
    for program in range(120):
        maker = _Program(program, taken)
        if names[program][2] is None:
            names[program][2], names[program][3] = maker.hats()
        for pad in range(16):
            if names[program][pad] is None:
                names[program][pad] = maker.name(common.pad_category(program, pad), pad)
    return names


def browser_lists(names):
    """SoundRefs and FactionCategoryStart: per faction and category the
    program sounds without the open hi-hats, sorted by case-folded name."""
    refs = []
    starts = []
    for f in range(20):
        row = []
        for g in range(9):
            row.append(len(refs))
            group = []
            for p in range(6 * f, 6 * f + 6):
                for pad in range(16):
                    if pad != 3 and common.pad_category(p, pad) == g:
                        group.append((fold(names[p][pad]), common.PROGRAM_KIT_DESIGN[p] << 4 | pad))
            group.sort()
            refs.extend(e for _, e in group)
        row.append(len(refs))
        starts.append(row)
    return refs, starts
