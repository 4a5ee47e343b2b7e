#!/usr/bin/env python3
"""Generates the sampled kick's recipes: engine/data/kick_rows.h/.cpp with
PcmKickRows (one pair of pad 0 / pad 8 records per program),
KickVelocityLayers (designs 168..203) and KitDesignKickRow.

Each faction's twelve kicks (two per kit) are laid out over the faction's
pitch and decay ranges, and every recipe is auditioned (rendered from the
committed sample bank by content/kick_audition.py) and redrawn while it
sounds like another kick of its faction or, less strictly, of any kit. The
auditions take a few minutes.

    python3 tools/gen_kick_rows.py           write the files
    python3 tools/gen_kick_rows.py --check   compare them, exit 1 on a difference
"""

import os
import sys

from content.common import PROGRAM_KIT_DESIGN, DESIGN_COUNT, Rng, faction_of_design, write_or_check
from content.kick_bank import VELOCITY_SETS, family, root_hz, velocity_set_of
from content.kick_audition import (MEASURED_VELOCITY, Heard, correlation, render, same_decay, sends,
                                  velocity_body)
from content.kick_recipes import BODY_CLAMP, LIMITS, LOW_CLAMP, PREFERRED_RATIO, PROFILES, VELOCITY_BODIES

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "engine", "data")

FIELDS = ("sampleA", "sampleB", "sampleC", "kickModel", "pitchHz", "clickPercent", "clickMs", "tightness",
          "drivePercent", "sampleD", "splitHz", "lowMix", "decayMs")
LAYERED_FIRST_DESIGN = 168
LAYERED_DESIGNS = DESIGN_COUNT - LAYERED_FIRST_DESIGN

# Program 0's kicks, as designed.
FIXED_KICKS = {0: ((35, 18, 16, 7, 51, 58, 21, 72, 91, 35, 94, 0, 235),
                   (11, 27, 25, 5, 58, 43, 34, 56, 30, 7, 145, 70, 105))}
# Velocity layers of designs 168..170, as designed: (layerMode, releaseMs, releaseDecayMs) per pad.
FIXED_LAYERS = {168: ((2, 37, 16), (6, 0, 0)), 169: ((0, 0, 0), (1, 57, 22)), 170: ((1, 90, 31), (2, 38, 18))}
RELEASE_FADE_MS = 80
# The one pad of the layered designs that ignores its layer bytes.
UNLAYERED_PAD = (198, 0)
# The second kicks (pad 8) reach this far above a faction's pitch range.
SECOND_KICK_RISE_HZ = 6
# Kicks per faction (six kits, two kick pads each) and the step through the
# decays that pairs neighbouring pitches with distant decays (coprime to GRID).
GRID = 12
DECAY_STRIDE = 5
# Two hits are twins when their waveforms correlate above TWIN_CORRELATION
# and their times to -60 dB differ by less than TWIN_T60_SHARE (or
# TWIN_T60_S). Inside a faction the test keeps a margin, since the audition
# is close to the engine's sound but not exact.
TWIN_CORRELATION = 0.95
TWIN_T60_SHARE = 0.2
TWIN_T60_S = 0.03
FACTION_MARGIN = 0.15
KIT_MARGIN = 0.05
# Attempts at a kick clear of every other; beyond them, only of its faction.
ATTEMPTS = 32
MOST_ATTEMPTS = 80
# A likeness inside a faction weighs as much as this many across factions,
# a kick far louder or quieter than today's kicks as LEVEL_CLASH: the mean
# square of its first half second, dry, within -18.5..-10.5 dB of full scale.
FACTION_CLASH = 100
LEVEL_POWER = (0.01412537544622754, 0.08912509381337455)
LEVEL_CLASH = 10
# A kick that falls off a cliff (dies within a few windows instead of fading)
# weighs more than any likeness, and every attempt that found one lengthens
# the next attempts' decay by CLIFF_STRETCH of the cell's.
CLIFF_CLASH = 1000
CLIFF_STRETCH = 0.2
# After this many attempts with a cliff, each further one also slows the
# fade of the pad's velocity-layer release by RELEASE_EASE_MS (a designed
# layer stays as it is).
CLIFF_PATIENCE = 40
RELEASE_EASE_MS = 20


def make_layer(design, pad):
    profile = PROFILES[faction_of_design(design)]
    rng = Rng("kick-layers:%d:%d" % (design, pad))
    mode = rng.randint(0, 2) if rng.uniform() < profile["layered"] else rng.randint(3, 6)
    if rng.uniform() < 0.5:
        return (mode, 0, 0)
    release = rng.randint(30, 100)
    # The release fades (40 dB over 80 ms or more) rather than cuts the kick.
    release_decay = int(RELEASE_FADE_MS + release * rng.uniform(0.3, 0.8))
    return (mode, release, release_decay)


def ratio_ok(pitch, row, window):
    return window[0] <= pitch / root_hz(row) <= window[1]


def choose_body(rng, pitch, families, velocity_only, used_drums):
    """A body that suits the pitch, from a drum the faction has not used yet
    where one fits."""
    pool = VELOCITY_BODIES if velocity_only else range(0, 51)
    for window, by_family in ((PREFERRED_RATIO, True), (PREFERRED_RATIO, False), (BODY_CLAMP, False)):
        found = [r for r in pool if ratio_ok(pitch, r, window) and (not by_family or family(r) in families)]
        fresh = [r for r in found if drum_of(r) not in used_drums]
        if fresh or found:
            return rng.choice(fresh or found)
    raise ValueError("no body for %d Hz" % pitch)


def choose_clicks(rng, families, used_pairs):
    """Click 1 sounds on hard hits, click 2 on soft ones: mostly the hard and
    the soft hit of one drum; a pair the faction already has is drawn again
    once."""
    for _ in range(2):
        pair = draw_clicks(rng, families)
        if pair not in used_pairs:
            break
    return pair


def draw_clicks(rng, families):
    sets = [s for s in VELOCITY_SETS if family(s[0]) in families] or VELOCITY_SETS
    roll = rng.uniform()
    if roll < 0.7:
        members = rng.choice(sets)
        return members[-1], members[0]
    if roll < 0.85:
        single = [r for r in range(6, 50) if family(r) in families] or list(range(6, 50))
        row = rng.choice(single)
        return row, row
    loose = [r for r in range(0, 54) if family(r) in families and velocity_set_of(r) is None]
    members = rng.choice(sets)
    return (rng.choice(loose) if loose else members[-1]), members[0]


def choose_low(rng, pitch, chance, low_range):
    """The low sample: a deep drum pitched to the kick; (sampleD, lowMix)."""
    if rng.uniform() >= chance:
        return None, 0
    deep = [r for r in range(0, 51) if ratio_ok(pitch, r, PREFERRED_RATIO) and family(r) in ("boom", "felt")]
    row = rng.choice(deep or [r for r in range(0, 51) if ratio_ok(pitch, r, PREFERRED_RATIO)])
    amount = rng.randint(low_range[0], low_range[1])
    if rng.uniform() < 0.2:
        amount = -min(amount, -LIMITS["lowMix"][0])
    return row, amount


def spread(lo, hi, count):
    """count values evenly over lo..hi, rounded."""
    return [int(lo + (hi - lo) * i / (count - 1) + 0.5) for i in range(count)]


def geometric_spread(lo, hi, count):
    return [int(lo * (hi / lo) ** (i / (count - 1)) + 0.5) for i in range(count)]


def faction_grid(faction):
    """Pitch and decay of the faction's twelve kicks: every kick its own
    pitch step and its own decay step, and neighbouring pitches far apart in
    decay, so that no two kicks of a faction share both."""
    profile = PROFILES[faction]
    low, high = profile["pitch"]
    pitches = spread(low, min(LIMITS["pitchHz"][1], high + SECOND_KICK_RISE_HZ), GRID)
    decays = geometric_spread(*profile["decay"], GRID)
    drives = spread(*profile["drive"], GRID)
    rng = Rng("kick-grid:%d" % faction)
    offset = rng.randint(0, GRID - 1)
    rng.shuffle(drives)
    cells = [dict(pitch=pitches[i], decay=decays[(DECAY_STRIDE * i + offset) % GRID], drive=drives[i])
             for i in range(GRID)]
    # Each kit takes a low and a high cell: its second kick (pad 8) sits
    # half the faction's pitch range above its first.
    order = list(range(GRID // 2))
    rng.shuffle(order)
    return [(cells[k], cells[k + GRID // 2]) for k in order]


def drum_of(row):
    members = velocity_set_of(row)
    return members[0] if members else row


def played_body(row, layer):
    """The body the engine plays at the auditioned velocity."""
    if layer is None or layer[0] >= 3:
        return row
    return velocity_body(row, MEASURED_VELOCITY)


def twins(a, b, margin):
    """Two kicks heard as one: their waveforms alike and as long as each other."""
    return same_decay(a, b, TWIN_T60_SHARE + margin, TWIN_T60_S + margin * 0.1) and \
        correlation(a, b) > TWIN_CORRELATION - margin * 0.1


def make_kick(program, pad, cell, layer, faction_heard, all_heard, used):
    """One pad's record from its grid cell, auditioned; redrawn while it
    falls off a cliff or sounds like a kick already made in its faction or,
    less strictly, in another one. Returns the record and the pad's velocity
    layer, whose release a kick that keeps stopping dead may have eased."""
    profile = PROFILES[program // 6]
    rng = Rng("kick-rows:%d:%d" % (program, pad))
    lo, hi = LIMITS["pitchHz"]
    low_chance = profile["low"][0 if pad == 0 else 1]
    velocity_only = layer is not None and layer[0] < 3
    best = None
    cliffs = 0
    easable = layer is not None and layer[1] != 0 and PROGRAM_KIT_DESIGN[program] not in FIXED_LAYERS
    for attempt in range(MOST_ATTEMPTS):
        if easable and cliffs >= CLIFF_PATIENCE:
            layer = (layer[0], layer[1], min(255, layer[2] + RELEASE_EASE_MS))
        # Later attempts stray further from the cell.
        reach = min(1.0, attempt / ATTEMPTS)
        pitch = max(lo, min(hi, cell["pitch"] + int(rng.uniform(-4.0, 4.0) * reach)))
        decay = int(cell["decay"] * (1.0 + rng.uniform(-0.35, 0.5) * reach + CLIFF_STRETCH * cliffs))
        decay = max(LIMITS["decayMs"][0], min(LIMITS["decayMs"][1], decay))
        body = choose_body(rng, pitch, profile["bodies"], velocity_only, used["drums"])
        click1, click2 = choose_clicks(rng, profile["clicks"], used["clicks"])
        low, low_mix = choose_low(rng, pitch, low_chance, profile["low"][2:])
        model = profile["models"][(used["models"] + rng.randint(0, 1)) % len(profile["models"])]
        rec = dict(sampleA=body, sampleB=click1, sampleC=click2, kickModel=model,
                   pitchHz=pitch, clickPercent=rng.randint(*profile["click"]),
                   clickMs=rng.randint(*profile["click_ms"]), tightness=rng.randint(*profile["tight"]),
                   drivePercent=cell["drive"], sampleD=body if low is None else low,
                   splitHz=rng.randint(*profile["split"]), lowMix=low_mix, decayMs=decay)
        heard = Heard(render(rec, layer), sends(rec, pad))
        clashes = FACTION_CLASH * sum(1 for other in faction_heard if twins(heard, other, FACTION_MARGIN)) + \
            sum(1 for other in all_heard if twins(heard, other, KIT_MARGIN)) + \
            (0 if LEVEL_POWER[0] <= heard.power <= LEVEL_POWER[1] else LEVEL_CLASH) + \
            (CLIFF_CLASH if heard.cliff else 0)
        cliffs += 1 if heard.cliff else 0
        if best is None or clashes < best[0]:
            best = (clashes, rec, heard, layer)
        if best[0] == 0 or (attempt >= ATTEMPTS and best[0] < FACTION_CLASH):
            break
    _, rec, heard, layer = best
    faction_heard.append(heard)
    all_heard.append(heard)
    used["drums"].add(drum_of(played_body(rec["sampleA"], layer)))
    used["clicks"].add((rec["sampleB"], rec["sampleC"]))
    used["models"] += 1
    return rec, layer


def build_tables():
    layers = []
    for design in range(LAYERED_FIRST_DESIGN, DESIGN_COUNT):
        layers.append(FIXED_LAYERS.get(design) or (make_layer(design, 0), make_layer(design, 8)))
    kicks = []
    all_sounds = []
    for faction in range(len(PROFILES)):
        grid = faction_grid(faction)
        sounds = []
        used = dict(drums=set(), clicks=set(), models=0)
        programs = range(faction * 6, faction * 6 + 6)
        # The designed kicks are placed first, so that the others keep clear of them.
        for program in programs:
            for slot, rec in enumerate(FIXED_KICKS.get(program, ())):
                layer = layer_of(layers, program, slot)
                sounds.append(Heard(render(dict(zip(FIELDS, rec)), layer), sends(dict(zip(FIELDS, rec)), (0, 8)[slot])))
                all_sounds.append(sounds[-1])
                used["drums"].add(drum_of(played_body(rec[0], layer)))
        for program, cells in zip(programs, grid):
            if program in FIXED_KICKS:
                kicks.append(tuple(dict(zip(FIELDS, r)) for r in FIXED_KICKS[program]))
                continue
            pads = []
            for slot, pad in enumerate((0, 8)):
                rec, layer = make_kick(program, pad, cells[slot], layer_of(layers, program, slot), sounds, all_sounds,
                                       used)
                set_layer(layers, program, slot, layer)
                pads.append(rec)
            kicks.append(tuple(pads))
    kick_row = [0] * DESIGN_COUNT
    for program, design in enumerate(PROGRAM_KIT_DESIGN):
        kick_row[design] = program + 1
    return kicks, layers, kick_row


def layer_of(layers, program, slot):
    """The velocity layer of a program's kick pad, or None."""
    design = PROGRAM_KIT_DESIGN[program]
    if design < LAYERED_FIRST_DESIGN or (design, (0, 8)[slot]) == UNLAYERED_PAD:
        return None
    return layers[design - LAYERED_FIRST_DESIGN][slot]


def set_layer(layers, program, slot, layer):
    if layer is not None:
        index = PROGRAM_KIT_DESIGN[program] - LAYERED_FIRST_DESIGN
        pads = list(layers[index])
        pads[slot] = layer
        layers[index] = tuple(pads)


def check_limits(kicks):
    for pads in kicks:
        for rec in pads:
            for name, (lo, hi) in LIMITS.items():
                assert lo <= rec[name] <= hi, (name, rec)
            assert ratio_ok(rec["pitchHz"], rec["sampleA"], BODY_CLAMP), rec
            assert rec["lowMix"] == 0 or ratio_ok(rec["pitchHz"], rec["sampleD"], LOW_CLAMP), rec


HEADER = """\
// Generated by tools/gen_kick_rows.py; do not edit.
#pragma once

#include <cstdint>

// One pad's recipe for a sampled kick: which recordings it layers and how.
struct PcmKickRecord {
    uint8_t sampleA;       // body recording, row of PcmDirectory
    uint8_t sampleB;       // click recording for hard hits
    uint8_t sampleC;       // click recording for soft hits
    uint8_t kickModel;     // row of PcmKickModels and PcmKickSubLevel
    uint8_t pitchHz;       // pitch of the body and low recordings
    uint8_t clickPercent;  // click level
    uint8_t clickMs;       // click decay time
    uint8_t tightness;     // percent: click pitch and brightness, drive relaxation
    uint8_t drivePercent;  // added to the drive gain
    uint8_t sampleD;       // low recording
    uint8_t splitHz;       // corner of the low-band split
    int8_t lowMix;         // signed percent of the low recording's low band; 0 = none
    uint16_t decayMs;      // main decay time
};
static_assert(sizeof(PcmKickRecord) == 14, "kick records are 14 bytes");

// Velocity shaping of one kick pad of a layered design.
struct KickVelocityLayer {
    uint8_t layerMode;       // below 3: the body recording is picked by velocity
    uint8_t releaseMs;       // 0 = keep the model's release
    uint8_t releaseDecayMs;  // 0 exactly when releaseMs is 0
};
static_assert(sizeof(KickVelocityLayer) == 3, "velocity layers are 3 bytes");

constexpr int PcmKickRowCount = %(rows)d;
constexpr int KickVelocityFirstDesign = %(first)d;
constexpr int KickVelocityLayerCount = %(layers)d;
constexpr int KitDesignKickRowCount = %(designs)d;

// Per row: [0] is the record of pad 0, [1] that of pad 8.
extern const PcmKickRecord PcmKickRows[PcmKickRowCount][2];
// Designs KickVelocityFirstDesign.. in order; [0] pad 0, [1] pad 8.
extern const KickVelocityLayer KickVelocityLayers[KickVelocityLayerCount][2];
// Per kit design: 1 + its row of PcmKickRows, or 0 when it has no sampled kick.
extern const uint8_t KitDesignKickRow[KitDesignKickRowCount];
"""


def source(kicks, layers, kick_row):
    out = ["// Generated by tools/gen_kick_rows.py; do not edit.\n",
           '#include "engine/data/kick_rows.h"\n\n',
           "const PcmKickRecord PcmKickRows[PcmKickRowCount][2] = {\n"]
    for program, pads in enumerate(kicks):
        recs = ", ".join("{%s}" % ", ".join(str(rec[f]) for f in FIELDS) for rec in pads)
        out.append("    {%s},  // program %d, design %d\n" % (recs, program, PROGRAM_KIT_DESIGN[program]))
    out.append("};\n\nconst KickVelocityLayer KickVelocityLayers[KickVelocityLayerCount][2] = {\n")
    for index, pads in enumerate(layers):
        recs = ", ".join("{%d, %d, %d}" % pad for pad in pads)
        out.append("    {%s},  // design %d\n" % (recs, LAYERED_FIRST_DESIGN + index))
    out.append("};\n\nconst uint8_t KitDesignKickRow[KitDesignKickRowCount] = {\n")
    for start in range(0, DESIGN_COUNT, 12):
        chunk = kick_row[start:start + 12]
        out.append("    %s,  // designs %d..%d\n" % (", ".join(str(v) for v in chunk), start,
                                                     start + len(chunk) - 1))
    out.append("};\n")
    return "".join(out)


def main():
    check = "--check" in sys.argv[1:]
    kicks, layers, kick_row = build_tables()
    check_limits(kicks)
    header = HEADER % dict(rows=len(kicks), first=LAYERED_FIRST_DESIGN, layers=LAYERED_DESIGNS,
                           designs=DESIGN_COUNT)
    ok = write_or_check(os.path.join(DATA, "kick_rows.h"), header, check)
    ok = write_or_check(os.path.join(DATA, "kick_rows.cpp"), source(kicks, layers, kick_row), check) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
