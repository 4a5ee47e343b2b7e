#!/usr/bin/env python3
"""Generate the factory sound catalogue's content tables: SoundNames,
SoundLevel, PairedSounds and the browser lists (SoundRefs,
FactionCategoryStart) derived from the names.

The entries the factory library fixes are kept as they stand; the level
figures follow the measured loudness (tools/content/sound_loudness.txt), the
rest is drawn from each faction's words and character. With --check,
compare with the committed files instead.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "content"))

import common  # noqa: E402
import catalogue_emit as emit  # noqa: E402
from catalogue_levels import sound_levels  # noqa: E402
from catalogue_names import browser_lists, sound_names  # noqa: E402
from catalogue_pairs import fit_fixed_pairs, paired_sounds  # noqa: E402

OUT = os.path.join(os.path.dirname(HERE), "instrument", "catalogue")


def outputs():
    names = sound_names()
    levels = sound_levels()
    fit_fixed_pairs(levels)
    pairs = paired_sounds(levels)
    refs, starts = browser_lists(names)
    return {
        "sound_names.cpp": emit.sound_names_file(names),
        "sound_levels.cpp": emit.sound_levels_file(levels),
        "paired_sounds.cpp": emit.paired_sounds_file(pairs, names),
        "browser_lists.cpp": emit.browser_lists_file(refs, starts),
    }


def main(argv):
    check = "--check" in argv[1:]
    ok = True
    for name, text in outputs().items():
        ok = common.write_or_check(os.path.join(OUT, name), text, check) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
