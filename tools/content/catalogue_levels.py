"""SoundLevel: the level figure of every factory sound.

To redo the figures after the engine's sounds have changed (from the source
root, with the native build in build/native):

    ninja -C build/native sound_loudness && build/native/tools/sound_loudness > tools/content/sound_loudness.txt && python3 tools/gen_catalogue.py

ctest's generated.sound_loudness fails while the committed measurement is
out of date.

The pad editor reads a figure as the pad's reference level divided by the
sound's loudness, so louder sounds get smaller figures. The loudness is
measured: tools/levels/sound_loudness plays every sound once in the engine
with the instrument's default macros and takes the RMS of its first half
second (tools/content/sound_loudness.txt). A figure is PadReference[pad]
over that loudness, clamped to 0.289245..2.5 and rounded to six decimals.

A sound that plays (nearly) silent has no loudness to go by; it keeps a
figure drawn from the faction's character (hard, dirty kits are loud; small,
spacious ones quiet; low-tuned kits push kicks and toms, bright ones hats
and cymbals, metallic ones percussion), so its compensation stays plausible.
The figures fixed by the factory library are kept, and the few that the
fixed default pairings of program 0 imply are solved for afterwards (catalogue_pairs).
"""

import math
import os

import common
from common import KICK, SNARE, HATS, CLAP, TOMS, RIM, CYMBALS, SHAKER, PERCUSSION
from model_character import FACTION_TRAITS

LEVEL_MIN = 0.289245
LEVEL_MAX = 2.5

PAD_REFERENCE = [
    0.09124347996320308, 0.04060228202483963, 0.0076085503120602695, 0.006535934661814454,
    0.027450959797039688, 0.03585758608502472, 0.021393682210094574, 0.0197033623038336,
    0.05517545626381909, 0.019576544671922987, 0.01737810442155375, 0.003810322526642664,
    0.014569716088367296, 0.037017076133534284, 0.027528185617231863, 0.014771217107078047,
]

FIXED_LEVELS = {(0, 0): 0.713247, (0, 1): 0.562494, (0, 2): 0.695644, (0, 3): 1.048866}

# Below this RMS (about -80 dBFS) a sound counts as silent.
LOUDNESS_FLOOR = 1e-4

LOUDNESS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sound_loudness.txt")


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
    """[program][pad] figures drawn from the factions' character and spread
    over the full range, the fixed ones in place."""
    logs = {}
    for p in range(120):
        f = p // 6
        rng = common.Rng("catalogue.levels.%d" % p)
        lean = rng.uniform(-0.15, 0.15)
        for pad in range(16):
            spread = rng.uniform(-0.45, 0.45) + rng.uniform(-0.45, 0.45)
            logs[(p, pad)] = -(_loudness(f, common.pad_category(p, pad)) + lean) + spread
    free = [k for k in logs if k not in FIXED_LEVELS]
    lo = min(logs[k] for k in free)
    hi = max(logs[k] for k in free)
    a, b = math.log(LEVEL_MIN), math.log(LEVEL_MAX)
    table = [[0.0] * 16 for _ in range(120)]
    for (p, pad), v in logs.items():
        t = (v - lo) / (hi - lo)
        table[p][pad] = micro(min(LEVEL_MAX, max(LEVEL_MIN, math.exp(a + (b - a) * t))))
    for (p, pad), v in FIXED_LEVELS.items():
        table[p][pad] = v
    return table


def measured_loudness(path=LOUDNESS_FILE):
    """[program][pad] RMS loudness from the committed measurement, whose
    lines read "program pad design loudness"."""
    table = [[None] * 16 for _ in range(120)]
    with open(path) as f:
        for number, line in enumerate(f, 1):
            p, pad, design, value = line.split()
            p, pad, design = int(p), int(pad), int(design)
            if not (0 <= p < 120 and 0 <= pad < 16) or table[p][pad] is not None:
                raise ValueError("%s:%d: bad or repeated sound" % (path, number))
            if design != common.PROGRAM_KIT_DESIGN[p]:
                raise ValueError("%s:%d: design %d is not program %d's" % (path, number, design, p))
            table[p][pad] = float(value)
    if any(v is None for row in table for v in row):
        raise ValueError("%s: not every sound is measured" % path)
    return table


def measured_level(pad, loudness):
    """The figure of a sound of this loudness on this pad, or None when it
    is too quiet to measure."""
    if not loudness >= LOUDNESS_FLOOR:
        return None
    return micro(min(LEVEL_MAX, max(LEVEL_MIN, PAD_REFERENCE[pad] / loudness)))


def sound_levels():
    """[program][pad] figures: measured, drawn for silent sounds, the fixed
    ones in place (the pairings' ones are fitted afterwards)."""
    loudness = measured_loudness()
    table = drawn_levels()
    for p in range(120):
        for pad in range(16):
            if (p, pad) in FIXED_LEVELS:
                continue
            level = measured_level(pad, loudness[p][pad])
            if level is not None:
                table[p][pad] = level
    return table
