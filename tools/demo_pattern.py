"""Prints the demo's MIDI pattern for the host's --pattern option: two bars
of a groove on each of a handful of programs, chosen by program change with
bank select (the MIDI program number of a kit is its design mod 128, the bank
its design / 128)."""
import sys

sys.path.insert(0, __file__.rsplit("/", 1)[0] + "/content")
from common import PROGRAM_KIT_DESIGN  # noqa: E402

PROGRAMS = [0, 20, 41, 58, 77, 86, 101, 119]  # across the factions
KICK, SNARE, CLOSED_HAT, OPEN_HAT, CLAP = 36, 37, 38, 39, 40
TOMS = [49, 41, 50, 42]  # pads 13, 5, 14, 6: low to high


def bar_events(bar, last_bar):
    ev = []
    for step in range(16):
        beat = bar * 4 + step / 4.0
        if step in (0, 6, 10):
            ev.append((beat, KICK, 118 if step == 0 else 96))
        if step in (4, 12):
            ev.append((beat, SNARE, 110))
        if step == 12:
            ev.append((beat, CLAP, 80))
        if step % 2 == 0 and step != 14:
            ev.append((beat, CLOSED_HAT, 70 + (20 if step % 4 == 0 else 0)))
        if step == 14:
            ev.append((beat, OPEN_HAT, 85))
        if last_bar and step >= 12:
            ev.append((beat, TOMS[3 - (step - 12)], 100))
    return ev


def main():
    items = []
    bar = 0
    for program in PROGRAMS:
        design = PROGRAM_KIT_DESIGN[program]
        t = "%gb" % (bar * 4)
        items += ["cc:0:0@" + t, "cc:32:%d@%s" % (design // 128, t), "pc:%d@%s" % (design % 128, t)]
        for b in range(2):
            for beat, note, vel in bar_events(bar, b == 1):
                items.append("note:%d:%d@%gb" % (note, vel, beat))
            bar += 1
    print(" ".join(items))


main()
