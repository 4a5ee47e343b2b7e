"""SoundLevel: the level figure of every factory sound.

The pad editor reads a figure as the pad's reference level divided by the
sound's loudness, so louder sounds get smaller figures. Loudness is drawn
from the faction's character (hard, dirty kits are loud; small, spacious
ones quiet) and the category (low-tuned kits push kicks and toms, bright ones
hats and cymbals, metallic ones percussion), plus a per-program lean and a
per-sound spread. The drawn figures are then spread over the full range
0.289245..2.5 so both ends occur, rounded to six decimals; the figures fixed
by the factory library are kept, and the few that the given default pairings
imply are solved for.
"""

import math

import common
from common import KICK, SNARE, HATS, CLAP, TOMS, RIM, CYMBALS, SHAKER, PERCUSSION
from model_character import FACTION_TRAITS

LEVEL_MIN = 0.289245
LEVEL_MAX = 2.5

GIVEN_LEVELS = {(0, 0): 0.713247, (0, 1): 0.562494, (0, 2): 0.695644, (0, 3): 1.048866}


def _loudness(faction, category):
    """Natural-log loudness lean of a faction's category."""
    pitch, metal, bright, length, snap, dirt, space, busy = FACTION_TRAITS[faction]
    base = 0.6 * (snap - 0.5) + 0.5 * (dirt - 0.5) - 0.3 * (space - 0.5)
    if category in (KICK, TOMS):
        base += 0.7 * (0.5 - pitch)
    elif category in (HATS, CYMBALS, SHAKER):
        base += 0.6 * (bright - 0.5)
    elif category == PERCUSSION:
        base += 0.5 * (metal - 0.5)
    elif category in (SNARE, CLAP, RIM):
        base += 0.4 * (snap - 0.5)
    return base


def micro(value):
    """Six decimals, half away from zero (figures are positive)."""
    return math.floor(value * 1e6 + 0.5) / 1e6


def drawn_levels():
    """[program][pad] figures, the given ones in place (the pairings' ones
    are fitted afterwards)."""
    logs = {}
    for p in range(120):
        f = p // 6
        rng = common.Rng("catalogue.levels.%d" % p)
        lean = rng.uniform(-0.15, 0.15)
        for pad in range(16):
            spread = rng.uniform(-0.45, 0.45) + rng.uniform(-0.45, 0.45)
            logs[(p, pad)] = -(_loudness(f, common.pad_category(p, pad)) + lean) + spread
    free = [k for k in logs if k not in GIVEN_LEVELS]
    lo = min(logs[k] for k in free)
    hi = max(logs[k] for k in free)
    a, b = math.log(LEVEL_MIN), math.log(LEVEL_MAX)
    table = [[0.0] * 16 for _ in range(120)]
    for (p, pad), v in logs.items():
        t = (v - lo) / (hi - lo)
        table[p][pad] = micro(min(LEVEL_MAX, max(LEVEL_MIN, math.exp(a + (b - a) * t))))
    for (p, pad), v in GIVEN_LEVELS.items():
        table[p][pad] = v
    return table
