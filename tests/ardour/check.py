#!/usr/bin/env python3
"""Helpers for run.sh (standard library only).

  check.py pattern PATTERN.txt            the pattern as one line for `host render --pattern`
  check.py source PATTERN.txt TEMPLATE    the Lua pattern source with the pattern's messages filled in
  check.py scan CACHE.v2i                 the scanner's record: an instrument, 0 inputs, 2 outputs, MIDI in
  check.py range SESSION.ardour FRAMES RATE   give the session a range from 0 to FRAMES
  check.py chunk SESSION.ardour [OUT]     the plug-in's saved chunk: size, program (and the bytes to OUT)
  check.py same-chunk A.ardour B.ardour   the two sessions hold byte-identical chunks
  check.py compare ARDOUR.wav HOST.wav (--offset N | --find N)
      every frame of the Ardour file against the host render shifted by the
      offset (Ardour frame k holds host frame k - offset; host frames before 0
      are silence); --find first finds the offset by cross-correlation
      (within +-4096 frames) and requires it to be N.
  check.py differ A.wav B.wav             the two renders differ (a control for the checks above)

Each command prints one line and exits 0 when the check holds, 1 when not.
"""
import base64
import hashlib
import operator
import re
import struct
import sys
import xml.etree.ElementTree as ET

SUPERCLOCK_PER_SECOND = 282240000
OFFSET_SEARCH = 4096


def fail(message):
    print(message)
    sys.exit(1)


# --- the pattern ----------------------------------------------------------

def pattern_items(path):
    items = []
    for line in open(path, encoding="utf-8"):
        items.extend(line.split("#", 1)[0].split())
    return items


def midi_messages(items):
    """(frame, bytes) in playing order, as our host reads the pattern (times in frames only)."""
    messages = []
    for item in items:
        m = re.fullmatch(r"(note|off|pc|cc):([0-9:]+)@([0-9]+)", item)
        if not m:
            fail(f"pattern: cannot read '{item}' (times must be whole frames)")
        kind, fields, frame = m.group(1), [int(f) for f in m.group(2).split(":")], int(m.group(3))
        if kind == "note" and 1 <= len(fields) <= 3:
            note, vel, ch = (fields + [100, 1][len(fields) - 1:])[:3]
            data = [0x90 | (ch - 1), note, vel]
        elif kind == "off" and 1 <= len(fields) <= 2:
            note, ch = (fields + [1])[:2]
            data = [0x80 | (ch - 1), note, 0]
        elif kind == "pc" and 1 <= len(fields) <= 2:
            program, ch = (fields + [1])[:2]
            data = [0xC0 | (ch - 1), program]
        elif kind == "cc" and 2 <= len(fields) <= 3:
            cc, value, ch = (fields + [1])[:3]
            data = [0xB0 | (ch - 1), cc, value]
        else:
            fail(f"pattern: malformed '{item}'")
        channel = fields[-1] if len(fields) == {"note": 3, "off": 2, "pc": 2, "cc": 3}[kind] else 1
        if not 1 <= channel <= 16 or not all(0 <= b <= 127 for b in data[1:]):
            fail(f"pattern: value out of range in '{item}'")
        messages.append((frame, data))
    messages.sort(key=lambda m: m[0])  # stable, as the host sorts
    return messages


def cmd_pattern(path):
    items = pattern_items(path)
    midi_messages(items)  # validates
    print(" ".join(items))


def cmd_source(path, template):
    rows = ",\n".join("\t{ %d, { %s } }" % (frame, ", ".join("0x%02X" % b for b in data))
                      for frame, data in midi_messages(pattern_items(path)))
    text = open(template, encoding="utf-8").read()
    if "@EVENTS@" not in text:
        fail("source: the template has no @EVENTS@")
    sys.stdout.write(text.replace("@EVENTS@", rows))


# --- Ardour's files -------------------------------------------------------

def cmd_scan(path):
    info = ET.parse(path).getroot().find("VST2Info")
    if info is None:
        fail(f"{path}: no VST2Info record")
    a = info.attrib
    want = {"is_instrument": "1", "category": "Instrument", "n_inputs": "0", "n_outputs": "2", "n_midi_inputs": "1"}
    wrong = {k: a.get(k) for k, v in want.items() if a.get(k) != v}
    summary = (f"'{a.get('name')}' id {a.get('id')}, category {a.get('category')}, instrument {a.get('is_instrument')}, "
               f"{a.get('n_inputs')} inputs, {a.get('n_outputs')} outputs, {a.get('n_midi_inputs')} MIDI inputs")
    if wrong:
        fail(f"scanned as {summary}; expected {want}")
    print(f"scanned as {summary}")


def cmd_range(path, frames, rate):
    """Ardour's Lua cannot set the session range, so it goes into the saved file (edited as text, so
    that nothing else in it changes)."""
    text = open(path, encoding="utf-8").read()
    if "IsSessionRange" in text:
        fail(f"{path} has a session range already")
    counter = re.search(r'(<Session [^>]*\bid-counter=")([0-9]+)"', text)
    if not counter:
        fail(f"{path}: no id-counter")
    ident = int(counter.group(2))
    end = int(frames) * SUPERCLOCK_PER_SECOND // int(rate)
    if end * int(rate) != int(frames) * SUPERCLOCK_PER_SECOND:
        fail(f"range: {frames} frames at {rate} Hz is not a whole number of superclock ticks")
    location = (f'<Location id="{ident}" name="session" start="a0" end="a{end}" flags="IsSessionRange" '
                f'locked="0" timestamp="0" cue="0"/>')
    text = text[:counter.start()] + counter.group(1) + f'{ident + 1}"' + text[counter.end():]
    if "<Locations/>" in text:
        text = text.replace("<Locations/>", f"<Locations>\n    {location}\n  </Locations>", 1)
    elif "<Locations>" in text:
        text = text.replace("<Locations>", f"<Locations>\n    {location}", 1)
    else:
        fail(f"{path}: no Locations")
    open(path, "w", encoding="utf-8").write(text)
    print(f"session range 0..{frames} frames (superclock a0..a{end})")


def saved_chunk(path):
    chunks = ET.parse(path).getroot().findall(".//Processor[@type='lxvst']/lxvst/chunk")
    if len(chunks) != 1:
        fail(f"{path}: {len(chunks)} plug-in chunks, expected 1")
    return base64.b64decode("".join(chunks[0].text.split())), chunks[0].get("program")


def cmd_chunk(path, out=None):
    data, program = saved_chunk(path)
    if out:
        open(out, "wb").write(data)
    print(f"chunk of {len(data)} bytes, program {program}, sha1 {hashlib.sha1(data).hexdigest()[:12]}")


def cmd_same_chunk(a, b):
    (da, pa), (db, pb) = saved_chunk(a), saved_chunk(b)
    if da != db:
        first = next((i for i in range(min(len(da), len(db))) if da[i] != db[i]), min(len(da), len(db)))
        fail(f"chunks differ: {len(da)} and {len(db)} bytes, first difference at byte {first}")
    if pa != pb:
        fail(f"chunks equal ({len(da)} bytes) but saved with programs {pa} and {pb}")
    print(f"byte-identical chunks of {len(da)} bytes, program {pa}")


# --- audio ----------------------------------------------------------------

def read_wav(path):
    """A 32-bit float stereo WAV as two lists."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        ident, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if ident == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
            if fmt[0] == 0xFFFE and len(body) >= 26:  # extensible: the sub-format's tag
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif ident == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        fail(f"{path}: no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if tag != 3 or channels != 2 or bits != 32:
        fail(f"{path}: not 32-bit float stereo (format {tag}, {channels} channels, {bits} bits)")
    values = struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 8 * 8])
    return list(values[0::2]), list(values[1::2]), rate


def find_offset(ardour, host, search):
    """The shift with the largest cross-correlation over a stretch around the host's first sound."""
    start = next((i for i, v in enumerate(host) if v != 0.0), None)
    if start is None:
        fail("the host render is silent")
    window = host[start:start + 8192]
    best, best_score = 0, None
    for offset in range(-search, search + 1):
        lo = start + offset
        if lo < 0 or lo + len(window) > len(ardour):
            continue
        score = sum(map(operator.mul, window, ardour[lo:lo + len(window)]))
        if best_score is None or score > best_score:
            best, best_score = offset, score
    if best_score is None or best_score <= 0.0:
        fail("no offset correlates the two renders")
    return best


def cmd_compare(ardour_path, host_path, mode, value):
    al, ar, arate = read_wav(ardour_path)
    hl, hr, hrate = read_wav(host_path)
    if arate != hrate:
        fail(f"rates differ: {arate} and {hrate}")
    offset, how = value, "given"
    if mode == "--find":
        offset, how = find_offset(al, hl, OFFSET_SEARCH), "found by cross-correlation"
        if offset != value:
            fail(f"the Ardour file is offset by {offset} frames from the host render, expected {value}")
    frames = len(al)
    if frames - offset > len(hl):
        fail(f"the host render ({len(hl)} frames) is shorter than the Ardour file ({frames}) less the offset {offset}")
    if frames == 0:
        fail(f"{ardour_path} holds no audio")
    differing, first, largest, peak = 0, None, 0.0, 0.0
    for k in range(frames):
        j = k - offset
        left, right = (hl[j], hr[j]) if j >= 0 else (0.0, 0.0)
        peak = max(peak, abs(left), abs(right))
        if al[k] != left or ar[k] != right:
            differing += 1
            first = k if first is None else first
            largest = max(largest, abs(al[k] - left), abs(ar[k] - right))
    summary = (f"{frames} frames compared (Ardour frame k = host frame k - {offset}, offset {how}), "
               f"peak {peak:.4f}")
    if differing:
        fail(f"{summary}: {differing} frames differ, first at Ardour frame {first}, largest difference {largest:.3g}")
    if peak == 0.0:
        fail(f"{summary}: both silent")
    print(f"{summary}: bit-identical, largest difference 0")


def cmd_differ(a, b):
    al, ar, _ = read_wav(a)
    bl, br, _ = read_wav(b)
    n = min(len(al), len(bl))
    differing = sum(1 for k in range(n) if al[k] != bl[k] or ar[k] != br[k])
    if differing == 0:
        fail(f"the renders are equal over {n} frames")
    print(f"the renders differ in {differing} of {n} frames")


def main(argv):
    commands = {
        "pattern": (cmd_pattern, 1), "source": (cmd_source, 2), "scan": (cmd_scan, 1), "range": (cmd_range, 3),
        "chunk": (cmd_chunk, (1, 2)), "same-chunk": (cmd_same_chunk, 2), "differ": (cmd_differ, 2),
    }
    if len(argv) >= 2 and argv[1] == "compare":
        if len(argv) != 6 or argv[4] not in ("--offset", "--find") or not re.fullmatch(r"-?[0-9]+", argv[5]):
            fail(__doc__)
        return cmd_compare(argv[2], argv[3], argv[4], int(argv[5]))
    if len(argv) < 2 or argv[1] not in commands:
        fail(__doc__)
    command, arity = commands[argv[1]]
    arities = arity if isinstance(arity, tuple) else (arity,)
    if len(argv) - 2 not in arities:
        fail(__doc__)
    command(*argv[2:])


if __name__ == "__main__":
    main(sys.argv)
