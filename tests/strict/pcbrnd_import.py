#!/usr/bin/env python3
# Imports strict-column netlists into pcb-rnd, an independent fixed-column reader; checks every name and number.
#
#   pcbrnd_import.py CONVERTER GENERATOR [BOARD...]
#
# Boards: one built here that takes every path of the strict layout (aliases,
# escapes, generated pins past 1000, clipped sizes), a 20,000-pad board from
# the benchmark generator, and each BOARD given. The truth for each board comes
# from a small reader of the board text of its own; the netlist is read twice:
# by pcb-rnd for the names (its 3.0.6 overflows coordinates above 2.147 mm in
# CUST 1), and by a column slicer here for the numbers.
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import Counter

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


# --- the board's truth -------------------------------------------------------------------

WHITE = b"\t\n\v\f\r "
NUMBER = re.compile(rb"[\t\n\v\f\r ]*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)")


class Pad:
    def __init__(self, reference):
        self.reference = reference
        self.net = b""
        self.pin = None  # None: a generated name, numbered by `index`
        self.index = 0
        self.kind = None  # "surface" or "through"
        self.layer = 0
        self.x = self.y = 1e100
        self.size = (0.0, 0.0)
        self.hole = 0.0
        self.rotation = 0.0

    def original_pin(self):
        return self.pin if self.pin is not None else b".#%03d" % self.index


def scan_numbers(line, pos):
    """A numeric list at pos: ([(value, mark)], position behind its terminating byte)."""
    values = []
    while True:
        match = NUMBER.match(line, pos)
        if not match:
            raise ValueError(f"no number at {line[pos:pos + 20]!r}")
        value, pos = float(match.group(1)), match.end()
        mark = b""
        for candidate in (b"\xb0", b'"', b"mm"):
            if line.startswith(candidate, pos):
                mark, pos = candidate, pos + len(candidate)
                break
        values.append((value, mark))
        if pos < len(line) and line[pos:pos + 1] in (b",", b";"):
            pos += 1
            continue
        if pos < len(line) and 0x20 < line[pos] < 0x80:
            raise ValueError(f"unknown unit at {line[pos:pos + 20]!r}")
        return values, pos + 1


def scan_text(line, pos):
    if line[pos:pos + 1] == b'"':
        close = line.find(b'"', pos + 1)
        if 1 < close - pos <= 256:
            end = close + 1
            while end < len(line) and line[end] in WHITE:
                end += 1
            return line[pos + 1:close], end
    end = pos
    while end < len(line) and line[end] not in WHITE:
        end += 1
    text = line[pos:end]
    while end < len(line) and line[end] in WHITE:
        end += 1
    return text, end


def parameters(line, pos, numeric):
    """(name, value) for each parameter; a numeric name's value is a list of (value, mark)."""
    while pos < len(line):
        while pos < len(line) and line[pos] in WHITE:
            pos += 1
        colon = line.index(b":", pos)
        name, pos = line[pos:colon], colon + 1
        while pos < len(line) and line[pos] in WHITE:
            pos += 1
        value, pos = scan_numbers(line, pos) if name in numeric else scan_text(line, pos)
        yield name, value


def read_board(data):
    """The pads the converter records, in input order: the board format's own rules, for well-formed boards."""
    data = data.split(b"\x1a")[0].replace(b"\r\n", b"\n")
    lines = data.split(b"\n")[1:]
    scale, need_type, need_unit, at = 0.0, True, True, 0
    while at < len(lines) and (need_type or need_unit):
        line = lines[at]
        at += 1
        file_type = re.match(rb"File[\t\n\v\f\r ]*Type:[\t\n\v\f\r ]*(\S+)", line)
        if file_type:
            need_type = False
            if file_type.group(1) != b"PCB":
                raise ValueError("not a PCB data file")
        elif line.startswith(b"Units::"):
            for name, value in parameters(line, 7, {b"Default"}):
                if name == b"Default":
                    scale = length(value, scale)[0]
                    need_unit = False
    pads, pad, index = [], None, 0
    reference = b""
    for line in lines[at:]:
        if line.startswith(b"Component::"):
            for name, value in parameters(line, 11, {b"Rotation"}):
                if name == b"P1":
                    reference, index = value, 0
        elif not reference:
            continue
        elif line.startswith(b"EndComp::"):
            reference = b""
        elif line.startswith(b"Pad::"):
            pad = Pad(reference)
            for name, value in parameters(line, 5, {b"Center", b"Rotation", b"Size", b"Hole"}):
                if name == b"Layer":
                    pad.layer = {b"Top Copper": 1, b"Bottom Copper": 2}.get(value, pad.layer)
                elif name == b"Type":
                    pad.kind = {b"S": "surface", b"T": "through"}[value[:1]] if value not in (b"T0", b"T3") \
                        else pad.kind
                elif name == b"Center":
                    pad.x, pad.y = length(value, scale)
                elif name == b"Rotation":
                    pad.rotation = value[0][0] if value[0][1] == b"\xb0" else value[0][0] * 360
                elif name == b"Size":
                    sizes = length(value, scale)
                    pad.size = (sizes[0], sizes[-1])
                elif name == b"Hole":
                    pad.hole = length(value, scale)[0]
                elif name == b"Pin":
                    pad.pin = value
                elif name == b"Signal":
                    pad.net = value
            index += 1
            pad.index = index
            if pad.kind:
                pads.append(pad)
    return pads


def length(values, scale):
    return [v if mark == b"mm" else v * 25.4 if mark == b'"' else v * scale for v, mark in values]


# --- what the strict layout must say -----------------------------------------------------

def whole(value):
    """Rounded half away from zero on the exact double, as the netlist rounds."""
    magnitude = abs(value)
    rounded = math.floor(magnitude)
    rounded += 1 if magnitude - rounded >= 0.5 else 0
    return -rounded if value < 0 else rounded


def thousandths(millimetres):
    return whole(millimetres * 1000.0)


def generated_pin(index):
    if index <= 999:
        return b".%03d" % index
    digits = b"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    v = index - 1000
    return b"." + bytes([0x41 + v // 1296, digits[v % 1296 // 36], digits[v % 36]])


def expected_pin(pad):
    """The pin as the strict netlist names it once aliases are resolved."""
    return pad.pin if pad.pin is not None else generated_pin(pad.index)


# --- reading the strict netlist back, column by column ----------------------------------

def unescape(text, where):
    out, at = bytearray(), 0
    while at < len(text):
        if text[at:at + 1] != b"\\":
            out.append(text[at])
            at += 1
        elif text[at + 1:at + 2] == b"\\":
            out.append(0x5C)
            at += 2
        elif re.fullmatch(rb"x[0-9A-Fa-f]{2}", text[at + 1:at + 4]):
            out.append(int(text[at + 2:at + 4], 16))
            at += 4
        else:
            check(False, f"{where}: a backslash that starts no escape in {text!r}")
            return bytes(out)
    return bytes(out)


class Netlist:
    """A strict netlist sliced at the fixed columns, its aliases resolved."""

    def __init__(self, name, data, title):
        self.name = name
        self.nets = {}  # NNAME<n> -> escaped name, continuation lines appended
        self.net_order = []
        self.references = {}  # alias -> escaped original, chunks appended
        self.pins = {}  # (reference as written, alias) -> escaped original
        self.clips = {}  # (reference as written, pin as written) -> {field: value}
        self.records = []
        self.last = None  # the alias whose chunks a REF or PIN line may continue
        check(data.endswith(b"\r\n"), f"{name}: the last line has no CR LF")
        lines = data.split(b"\r\n")[:-1]
        for number, line in enumerate(lines, 1):
            check(len(line) <= 80 and all(0x20 <= b <= 0x7E for b in line),
                  f"{name}:{number}: longer than 80 columns or not printable ASCII: {line!r}")
        header = [b"P  JOB", b"P  UNITS CUST 1", None, b"P  VER IPC-D-356A", b"P  IMAGE PRIMARY"]
        for number, (line, want) in enumerate(zip(lines, header), 1):
            if want is None:
                # The default layout's words in front of a name that fits behind them, else the name cut to fit.
                fits = len(title) <= 80 - len(b"P  TITLE Testpoint Report for ")
                check(line == b"P  TITLE Testpoint Report for " + title if fits else
                      line.startswith(b"P  TITLE ") and title.startswith(line[9:]) and len(line) > 9,
                      f"{name}:{number}: title {line!r} for {title!r}")
            else:
                check(line == want, f"{name}:{number}: header {line!r}, expected {want!r}")
        check(lines[-1:] == [b"999"], f"{name}: the last line is not 999")
        seen_record = False
        for number, line in enumerate(lines[5:-1], 6):
            where = f"{name}:{number}"
            if line[:3] in (b"317", b"327"):
                seen_record = True
                self.record(line, number, where)
            elif check(not seen_record, f"{where}: a line after the records: {line!r}"):
                self.alias(line, where)
        for alias, text in self.nets.items():
            self.nets[alias] = unescape(text, f"{name}: {alias}")
        for alias, text in self.references.items():
            self.references[alias] = unescape(text, f"{name}: reference {alias}")
        for key, text in self.pins.items():
            self.pins[key] = unescape(text, f"{name}: pin {key}")
        check(len(set(self.references.values())) == len(self.references),
              f"{name}: two reference aliases stand for one original")

    def alias(self, line, where):
        if line[:8] in (b"P  NNAME", b"C  NNAME"):
            alias = line[3:13].rstrip(b" ")
            check(re.fullmatch(rb"NNAME[1-9][0-9]*", alias) is not None and line[13:14] == b" "
                  and len(line) > 14, f"{where}: a net alias line out of its columns: {line!r}")
            if line[:1] == b"P":
                check(alias not in self.nets, f"{where}: {alias!r} declared twice")
                self.nets[alias] = line[14:]
                self.net_order.append(alias)
            elif check(self.net_order[-1:] == [alias], f"{where}: a continuation of another alias: {line!r}"):
                self.nets[alias] += line[14:]
            return
        words = line[3:].split(b" ")
        if line[:7] == b"C  REF " and check(len(words) == 3, f"{where}: {line!r}"):
            alias = words[1]
            check(alias not in self.references or self.last == ("REF", alias),
                  f"{where}: reference alias {alias!r} declared again apart from its chunks")
            self.references[alias] = self.references.get(alias, b"") + words[2]
            self.last = ("REF", alias)
        elif line[:7] == b"C  PIN " and check(len(words) == 4, f"{where}: {line!r}"):
            key = (words[1], words[2])
            check(key not in self.pins or self.last == ("PIN", key),
                  f"{where}: pin alias {key!r} declared again apart from its chunks")
            self.pins[key] = self.pins.get(key, b"") + words[3]
            self.last = ("PIN", key)
        elif line[:8] == b"C  CLIP ":
            self.clip(line, words, where)
        else:
            check(False, f"{where}: an unknown line before the records: {line!r}")

    def clip(self, line, words, where):
        # C  CLIP <reference as written> <pin as written> <D|X|Y> <true value in thousandths>
        if check(len(words) == 5 and words[3] in (b"D", b"X", b"Y") and
                 re.fullmatch(rb"\d+|\d(\.\d+)?e\+\d+", words[4]) is not None, f"{where}: {line!r}"):
            values = self.clips.setdefault((words[1], words[2]), {})
            check(words[3] not in values, f"{where}: a value clipped twice: {line!r}")
            values[words[3]] = float(words[4])

    def record(self, line, number, where):
        through = line[:3] == b"317"
        fixed = {17: b"   ", 26: b"-", 31: b" ", 37: b"P", 38: b"A", 41: b"X", 49: b"Y", 57: b"X", 62: b"Y",
                 67: b"R", 71: b" S0"}
        fixed[32] = b"D" if through else b"     "
        layout = len(line) == 74 and all(line[at:at + len(text)] == text for at, text in fixed.items())
        numbers = (line[42:49], line[50:57], line[58:62], line[63:67], line[68:71])
        numbers += (line[33:37],) if through else ()
        layout = layout and all(re.fullmatch(rb"[+-]\d{6}", n) for n in numbers[:2]) \
            and all(n.isdigit() for n in numbers[2:]) and line[39:41] in (b"00", b"01", b"02")
        if not check(layout, f"{where}: a record out of its columns: {line!r}"):
            return
        net, reference, pin = (line[3:17].rstrip(b" "), line[20:26].rstrip(b" "), line[27:31].rstrip(b" "))
        for text in (net, reference, pin):
            check(text and b" " not in text, f"{where}: a name empty or with a blank in its columns: {line!r}")
        self.records.append({
            "number": number, "line": line, "through": through, "access": int(line[39:41]),
            "net": net, "reference": reference, "pin": pin,
            "x": int(line[42:49]), "y": int(line[50:57]), "sx": int(line[58:62]), "sy": int(line[63:67]),
            "rotation": int(line[68:71]), "hole": int(line[33:37]) if through else None})

    def net(self, written):
        return self.nets.get(written, written)

    def reference(self, written):
        return self.references.get(written, written)

    def pin(self, reference, written):
        return self.pins.get((reference, written), written)


# --- the comparisons ---------------------------------------------------------------------

def check_records(netlist, pads):
    """The sliced records against the board's pads, in the netlist's order (by original names)."""
    name = netlist.name
    order = sorted(pads, key=lambda p: (p.net, p.reference, p.original_pin()))
    if not check(len(order) == len(netlist.records),
                 f"{name}: {len(netlist.records)} records for {len(order)} pads"):
        return
    written_net = {}
    used_aliases = []
    for pad, record in zip(order, netlist.records):
        where = f"{name}:{record['number']}"
        net = netlist.net(record["net"]) if record["net"] != b"N/C" else b""
        names = (net, netlist.reference(record["reference"]),
                 netlist.pin(record["reference"], record["pin"]))
        truth = (pad.net, pad.reference, expected_pin(pad))
        check(names == truth, f"{where}: names {names!r} after the aliases, expected {truth!r}")
        check(record["reference"] not in netlist.references
              or re.fullmatch(rb"[A-Za-z]{0,2}\$\d+", record["reference"]),
              f"{where}: reference alias {record['reference']!r} not of the form letters, $, number")
        # One net is written one way throughout, and an alias is used for one net only.
        check(written_net.setdefault(pad.net, record["net"]) == record["net"],
              f"{where}: net {pad.net!r} written both {written_net[pad.net]!r} and {record['net']!r}")
        if record["net"] in netlist.nets and record["net"] not in used_aliases:
            used_aliases.append(record["net"])
        side = 0 if record["through"] else pad.layer
        check((record["through"], record["access"]) == (pad.kind == "through", side),
              f"{where}: kind or access side, expected {pad.kind} on layer {pad.layer}")
        clip = netlist.clips.get((record["reference"], record["pin"]), {})
        values = {"x": thousandths(pad.x), "y": thousandths(pad.y),
                  "sx": thousandths(pad.size[0]), "sy": thousandths(pad.size[1]),
                  "rotation": whole(pad.rotation) % 360}
        if pad.kind == "through":
            values["hole"] = thousandths(pad.hole)
        fields = {"sx": b"X", "sy": b"Y", "hole": b"D"}
        check(set(clip) == {fields[f] for f, want in values.items() if f in fields and want > 9999},
              f"{where}: CLIP lines for {sorted(clip)}, not for the fields of 10 mm or more")
        for field, want in values.items():
            if field in fields and want > 9999:
                check(record[field] == 9999, f"{where}: {field} {record[field]}, expected 9999 for {want}")
                clipped = clip.get(fields[field])
                check(clipped == want,
                      f"{where}: {field} {want} clipped, but the CLIP line says {clipped}")
            else:
                check(record[field] == want, f"{where}: {field} {record[field]}, expected {want}")
    check(used_aliases == netlist.net_order and
          netlist.net_order == [b"NNAME%d" % n for n in range(1, len(netlist.net_order) + 1)],
          f"{name}: net aliases {netlist.net_order[:5]!r}... not declared NNAME1, 2, ... in the records' order")


def tedax_words(line):
    words, word, at = [], bytearray(), 0
    while at < len(line):
        c = line[at]
        if c == 0x5C and at + 1 < len(line):
            word.append(line[at + 1])
            at += 2
            continue
        if c in b" \t":
            if word:
                words.append(bytes(word))
            word = bytearray()
        else:
            word.append(c)
        at += 1
    if word:
        words.append(bytes(word))
    return words


def import_into_pcbrnd(folder, netlist_path, pads_too):
    """pcb-rnd's reading: its W:/E: lines, and (net, reference, pin) of each connection it made, with
    (side, plated) of each pad it placed when pads_too. Without pads it reads only the names, which
    on 20,000 pads is a second instead of tens."""
    if pads_too:
        actions = f"LoadIpc356From({netlist_path})\nExport(tedax-etest)\n"
    else:
        actions = f"LoadIpc356From({netlist_path}, nopad, nosubc)\nSaveTedax(netlist, unknown.etest.tdx)\n"
    run = subprocess.run(["pcb-rnd", "--gui", "batch"], cwd=folder, env=dict(os.environ, HOME=folder),
                         input=actions.encode(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    said = [line for line in run.stdout.split(b"\n") if line[:2] in (b"W:", b"E:")]
    check(run.returncode == 0, f"pcb-rnd status {run.returncode}")
    pads = []
    path = os.path.join(folder, "unknown.etest.tdx")
    if check(os.path.exists(path), "pcb-rnd wrote no tEDAx file"):
        with open(path, "rb") as f:
            for line in f.read().split(b"\n"):
                words = tedax_words(line)
                if words[:1] == [b"pad"]:
                    pads.append((words[1], words[2], words[3], words[6].decode(), words[11] == b"plated"))
                elif words[:1] == [b"conn"]:
                    pads.append((words[1], words[2], words[3]))
        os.remove(path)
    return pads, said


def check_import(netlist, pads, imported, said, pads_too):
    name = netlist.name
    # A centre left of or below the origin lies outside every board pcb-rnd can have (its board
    # starts at 0,0), so its extents warning is the one message such a record may bring.
    outside = {r["number"] for r in netlist.records if r["x"] < 0 or r["y"] < 0}
    for line in said:
        extents = re.match(rb"W: Test feature ended up out of the board extents in .*:(\d+) ", line)
        check(extents and int(extents.group(1)) in outside, f"{name}: pcb-rnd says {line.decode('latin-1')}")
    got = Counter((netlist.net(n), netlist.reference(r), netlist.pin(r, p)) + tuple(rest)
                  for n, r, p, *rest in imported)
    want = Counter((p.net, p.reference, expected_pin(p)) + (
        ("both" if p.kind == "through" or p.layer == 0 else ("top", "bottom")[p.layer - 1], p.kind == "through")
        if pads_too else ()) for p in pads if p.net)
    missing, unexpected = list((want - got).elements())[:5], list((got - want).elements())[:5]
    check(got == want, f"{name}: pcb-rnd read {sum(got.values())} pads, {sum(want.values())} expected; "
                       f"missing {missing}, unexpected {unexpected}")
    return sum(got.values()), sum(want.values())


def run_board(converter, folder, name, board_bytes, pads_too=True):
    path = os.path.join(folder, name + ".pcb")
    with open(path, "wb") as f:
        f.write(board_bytes)
    out = os.path.join(folder, name + ".ipc")
    run = subprocess.run([converter, "-q", "--strict-columns", "-o", out, "--", path],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if not check(run.returncode == 0, f"{name}: converter status {run.returncode}: {run.stderr[-2000:]!r}"):
        return
    with open(out, "rb") as f:
        netlist = Netlist(name, f.read(), (name + ".ipc").encode())
    pads = read_board(board_bytes)
    check_records(netlist, pads)
    scratch = os.path.join(folder, "pcb-rnd")
    os.makedirs(scratch, exist_ok=True)
    imported, said = import_into_pcbrnd(scratch, out, pads_too)
    read, expected = check_import(netlist, pads, imported, said, pads_too)
    print(f"{name}: {len(pads)} pads, {expected} with a net; pcb-rnd read {read}, "
          f"{len(said)} W:/E: lines; {len(netlist.nets)} net, {len(netlist.references)} reference, "
          f"{len(netlist.pins)} pin aliases, {len(netlist.clips)} clipped pads")


# --- the board that takes every path ------------------------------------------------------

def rich_board():
    """Every alias, escape, generated name and clipped value of the strict layout, in one board."""
    lines = [b"Contents: CIRCAD Version 6.0 Data File.", b"File Type: PCB", b"Units:: Default: 1mm"]
    x = 0

    def pad(net=None, pin=None, kind=b"S1", layer=b'"Top Copper"', size=b"1,0.5", hole=None, rotation=None,
            at=None):
        nonlocal x
        x += 1
        fields = [b"Pad::", b"Layer: " + layer if layer else b"", b"Type: " + kind,
                  b"Center: " + (at or b"%d.%03d,%d.5" % (x // 100, x % 100 * 7, x % 50))]
        fields += [b"Size: " + size] if size else []
        fields += [b"Hole: " + hole] if hole else []
        fields += [b"Rotation: " + rotation] if rotation else []
        fields += [b"Pin: " + pin] if pin is not None else []
        fields += [b"Signal: " + net] if net is not None else []
        lines.append(b" ".join(f for f in fields if f))

    def component(reference, *pads):
        lines.append(b"Component:: P1: " + reference + b" Rotation: 0.25")
        for arguments in pads:
            pad(**arguments)
        lines.append(b"EndComp::")

    long_net = b"A_LONG_NET_" + bytes(range(0x21, 0x7F)).replace(b'"', b"") + b"_END"
    component(b"R1",
              dict(net=b"GND", pin=b"1"), dict(net=b"A_B.C+D-E/F", pin=b"2"),  # plain, every kept punctuation
              dict(net=b"EXACTLY_14_CHR", pin=b"3"), dict(net=b"FIFTEEN_CHARS_X", pin=b"4"),
              dict(net=b'"A NET WITH BLANKS"', pin=b"5"), dict(net=b'" LEAD AND TRAIL "', pin=b"6"),
              dict(net=b"\xb5V\xe9\xff", pin=b"7"), dict(net=b"BACK\\SLASH", pin=b"8"),
              dict(net=b"NNAME3", pin=b"9"), dict(net=b"NNAME1", pin=b"10"), dict(net=b"N/C", pin=b"11"),
              dict(net=b"NNAME", pin=b"12"), dict(net=b"Q!#$%&'()*,:;<=>?@[]^`{|}~", pin=b"13"),
              dict(net=long_net, pin=b"14"), dict(net=b'"' + b"B" * 65 + b' "', pin=b"15"),
              dict(net=b"C" * 66, pin=b"16"), dict(net=b"D" * 67, pin=b"17"), dict(net=b"E" * 255, pin=b"18"),
              dict(pin=b"19"), dict(net=b"GND", pin=b"20", layer=b'"Bottom Copper"'),
              dict(net=b"GND", pin=b"21", layer=None), dict(net=b"GND", pin=b"22", layer=b"Inner"))
    # References: kept, too long, colliding when cut, with characters a reader refuses, looking like aliases.
    for reference in (b"U100963", b"U100964", b"U$1", b"U$2", b"ABCDEF", b"ABCDEFG", b"R-1", b"Q#1",
                      b'"A B"', b"\xb5C1", b"CONNECTOR12", b"$1", b"_:.*", b"X" * 127, b"9"):
        component(reference, dict(net=b"GND", pin=b"1"), dict(net=b"VCC", pin=b"2"))
    # Pins: kept, too long, refused characters, one literally the first alias, and two equal keys.
    component(b"J2", *[dict(net=b"SIG", pin=pin) for pin in (
        b"1", b"A12", b"ABCD", b"ABCDE", b"P-1", b'"P 1"', b"\xb5\xb0", b"$001", b"$002", b"#1", b"P" * 127,
        b".#01", b"999", b"1000")], dict(net=b"SIG", pin=b"1", at=b"5,5"))
    # Generated names past 999, 1000, the last of the first letter (2295) and the first of the next;
    # an unrecorded pad still takes its number.
    many = [dict(net=b"BUS%d" % (k % 7) if k % 13 else None, kind=b"T0" if k == 500 else b"S1",
                 rotation=(b"0.5", b"-90\xb0", b"450\xb0", b"359.5\xb0", b"-0.5\xb0", b"0.75")[k % 6] if k % 5 == 0
                 else None) for k in range(1, 2301)]
    component(b"U7", *many)
    # Numbers: clipped sizes and holes, the value that rounds to 10 mm, the largest centre, rounding.
    component(b"M1",
              dict(net=b"BIG", pin=b"1", size=b"12.5,10"), dict(net=b"BIG", pin=b"2", size=b"9.999,9.9996"),
              dict(net=b"BIG", pin=b"3", kind=b"T1", layer=None, size=b"20", hole=b"10.2"),
              dict(net=b"BIG", pin=b"4", kind=b"T2", size=b"1.7", hole=b"9.9994"),
              dict(net=b"BIG", pin=b"5", kind=b"T1", size=b"0.0375\"", hole=b"0.04\"", at=b"999.999,999.9994"),
              dict(net=b"BIG", pin=b"6", at=b"0.0005,0.0004"),
              dict(net=b"BIG", pin=b"7", size=b"0.9525mm,0.0375\""),
              dict(net=b"BIG", pin=b"8", at=b"-999.999,-0.0001"), dict(net=b"BIG", pin=b"9", at=b"1,-5"))
    return b"\r\n".join(lines) + b"\r\n"


def main():
    converter, generator, boards = sys.argv[1], sys.argv[2], sys.argv[3:]
    if shutil.which("pcb-rnd") is None:
        print("pcb-rnd is not installed (Debian: pcb-rnd); the strict netlists are not imported")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as folder:
        run_board(converter, folder, "every-rule", rich_board())
        generated = subprocess.run([generator, "20000", "1"], stdout=subprocess.PIPE, check=True).stdout
        run_board(converter, folder, "generated-20000", generated, pads_too=False)
        for board in boards:
            with open(board, "rb") as f:
                run_board(converter, folder, os.path.splitext(os.path.basename(board))[0], f.read())
    for failure in failures[:200]:
        print("FAIL:", failure)
    if len(failures) > 200:
        print(f"... and {len(failures) - 200} more")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
