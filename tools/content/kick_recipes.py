"""How each faction's kick is built from the sample bank: one profile per
faction (FACTION_CHARACTER in common.py), with sub-ranges of every recipe
field, the kick models that suit it and the drum families it takes its
bodies and clicks from.
"""

# Field ranges every recipe must stay within.
LIMITS = dict(sampleA=(0, 52), sampleB=(0, 53), sampleC=(6, 49), kickModel=(0, 8), pitchHz=(41, 74),
              clickPercent=(24, 166), clickMs=(5, 37), tightness=(35, 80), drivePercent=(14, 99),
              sampleD=(0, 50), splitHz=(94, 193), lowMix=(-84, 89), decayMs=(95, 465))
BODY_CLAMP = (0.74, 1.32)
LOW_CLAMP = (0.72, 1.28)
# Bodies and low samples are kept this close to their recorded pitch.
PREFERRED_RATIO = (0.82, 1.22)

# Body recordings the velocity layers can swap between, and the member each
# chosen body starts from (any member picks the whole set).
VELOCITY_BODIES = tuple(range(10, 28)) + (43, 44, 45, 46, 47, 48, 50)


def _profile(models, pitch, click, click_ms, tight, drive, decay, bodies, clicks, low, split, layered=0.5):
    return dict(models=models, pitch=pitch, click=click, click_ms=click_ms, tight=tight, drive=drive,
                decay=decay, bodies=bodies, clicks=clicks, low=low, split=split, layered=layered)


# low: (chance of a low sample on pad 0, on pad 8, lowest and highest |lowMix|).
PROFILES = [
    # Drop-forge percussion: hard, clanky, driven, short.
    _profile([7, 6, 0], (46, 56), (110, 166), (8, 20), (62, 80), (70, 99), (150, 300),
             ("punch", "hard", "clank"), ("clank", "hard"), (0.3, 0.6, 40, 75), (100, 140)),
    # Rubber, valves & tape: warm, soft beater, saturated and long.
    _profile([2, 1, 5], (44, 54), (40, 80), (14, 30), (38, 55), (45, 75), (240, 420),
             ("boom", "felt"), ("felt", "wood"), (0.5, 0.7, 40, 75), (110, 160)),
    # Hide & timber: acoustic, wooden beater, little drive.
    _profile([1, 2], (48, 60), (60, 110), (10, 24), (45, 65), (14, 40), (180, 320),
             ("wood", "felt", "punch"), ("wood", "felt"), (0.2, 0.5, 30, 60), (120, 170)),
    # Shutters & springs: snappy and bright.
    _profile([3, 8, 0], (52, 64), (90, 140), (6, 16), (60, 78), (35, 65), (120, 240),
             ("tight", "plastic", "punch"), ("plastic", "tight", "clank"), (0.25, 0.5, 30, 60), (130, 180)),
    # Ballroom circuitry: smooth electronic boom with a release.
    _profile([4, 5], (44, 54), (45, 90), (10, 26), (40, 60), (25, 55), (280, 465),
             ("boom",), ("plastic", "punch"), (0.6, 0.8, 45, 85), (100, 150)),
    # Assembly-line drums: mechanical, tight, punchy.
    _profile([8, 3, 0], (50, 62), (100, 150), (6, 14), (65, 80), (50, 80), (110, 220),
             ("punch", "tight", "hard"), ("hard", "plastic"), (0.3, 0.5, 35, 65), (120, 170)),
    # Glass & resonators: clean bright click over a ringing body.
    _profile([3, 5], (54, 68), (80, 130), (8, 18), (55, 75), (14, 35), (200, 380),
             ("tight", "wood", "boom"), ("plastic", "tight"), (0.3, 0.5, 30, 60), (140, 193)),
    # Small precision drums: tight, short, high.
    _profile([8, 3], (56, 74), (70, 120), (5, 12), (65, 80), (20, 45), (95, 250),
             ("tight", "thud", "plastic"), ("tight", "plastic"), (0.15, 0.4, 25, 50), (150, 193)),
    # Pit-lane breaks: punchy break kick.
    _profile([0, 1, 6], (50, 60), (90, 140), (10, 22), (50, 70), (55, 85), (150, 280),
             ("punch", "wood", "hard"), ("wood", "hard", "punch"), (0.3, 0.6, 35, 70), (110, 160)),
    # Hand-built drum rooms: natural acoustic kick.
    _profile([1, 2], (46, 58), (50, 100), (14, 30), (40, 60), (14, 40), (220, 380),
             ("felt", "wood"), ("felt", "wood"), (0.2, 0.5, 30, 60), (110, 160)),
    # Subpressure & stone: deep, long, mostly sub.
    _profile([5, 4, 2], (41, 48), (24, 70), (14, 34), (35, 50), (30, 60), (320, 465),
             ("boom", "felt"), ("felt", "boom"), (0.85, 0.9, 60, 89), (94, 130)),
    # Relay & drum circuits: electronic, clicky.
    _profile([0, 6, 3], (48, 60), (100, 160), (5, 14), (60, 80), (45, 75), (140, 260),
             ("boom", "punch", "tight"), ("plastic", "clank", "tight"), (0.4, 0.6, 40, 75), (110, 170)),
    # Rolling pulse drums: smooth and rolling.
    _profile([4, 5, 1], (46, 56), (50, 95), (12, 28), (42, 60), (25, 55), (220, 380),
             ("boom", "punch"), ("wood", "felt", "punch"), (0.5, 0.7, 40, 75), (100, 150)),
    # Velvet & chrome: smooth, soft click, little drive.
    _profile([2, 5], (44, 54), (24, 60), (18, 37), (35, 48), (14, 32), (260, 440),
             ("felt", "boom"), ("felt",), (0.5, 0.6, 30, 60), (100, 140)),
    # Print-room breaks: gritty, driven breaks.
    _profile([0, 7, 6], (50, 62), (90, 150), (8, 20), (55, 75), (60, 95), (130, 260),
             ("punch", "hard", "wood"), ("hard", "wood"), (0.3, 0.5, 35, 70), (120, 170), layered=0.35),
    # Outdoor drum rigs: big and open.
    _profile([1, 4, 5], (42, 52), (60, 110), (12, 28), (42, 62), (30, 60), (300, 465),
             ("boom", "felt", "wood"), ("wood", "felt", "punch"), (0.5, 0.7, 40, 80), (100, 150), layered=0.6),
    # Roots, skins & steel: acoustic skins, a steel edge.
    _profile([2, 1, 6], (46, 58), (70, 120), (10, 24), (45, 68), (25, 55), (200, 360),
             ("felt", "wood", "clank"), ("clank", "wood"), (0.3, 0.5, 30, 65), (110, 160), layered=0.7),
    # Schoolyard drum crews: punchy, hip.
    _profile([0, 6, 5], (46, 58), (80, 130), (10, 22), (50, 70), (50, 85), (180, 340),
             ("punch", "boom", "hard"), ("hard", "punch", "plastic"), (0.5, 0.7, 40, 80), (100, 150)),
    # Wingbeat breaks: light and quick.
    _profile([3, 8], (56, 70), (70, 120), (6, 14), (58, 78), (20, 50), (110, 220),
             ("tight", "plastic", "punch"), ("tight", "plastic"), (0.2, 0.4, 25, 55), (140, 193), layered=0.4),
    # Wood, bronze & echo: wooden beater, a bronze clank.
    _profile([1, 5, 2], (46, 58), (60, 110), (12, 26), (45, 65), (20, 50), (240, 400),
             ("wood", "felt", "clank"), ("wood", "clank"), (0.35, 0.6, 30, 65), (110, 160), layered=0.65),
]
assert len(PROFILES) == 20
