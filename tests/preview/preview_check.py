#!/usr/bin/env python3
# Checks the SVG preview with a real XML parser and, with "render", a real renderer's pixels.
#
#   preview_check.py xml CONVERTER BOARD...   well-formed, a group per net, one shape per record, titles as the netlist says
#   preview_check.py render CONVERTER         rsvg-convert to PNG: colours, sides, rings, y up, turns, hostile names,
#                                             and the preview of a strict netlist
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def convert(converter, folder, board_bytes, name="board", options=()):
    """Writes the board, runs the converter with --preview; gives (netlist bytes, svg bytes)."""
    with open(os.path.join(folder, name + ".pcb"), "wb") as f:
        f.write(board_bytes)
    run = subprocess.run([converter, "-q", "--preview", *options, "--", name + ".pcb"], cwd=folder,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(run.returncode == 0, f"{name}: status {run.returncode}: {run.stderr!r}")
    with open(os.path.join(folder, name + ".ipc"), "rb") as f:
        netlist = f.read()
    with open(os.path.join(folder, name + ".svg"), "rb") as f:
        svg = f.read()
    return netlist, svg


def records(netlist):
    return [line for line in netlist.split(b"\r\n") if line[:3] in (b"317", b"327")]


def shown(raw):
    """A name as the preview shows it: UTF-8 where it is valid UTF-8, Latin-1 otherwise."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("latin-1")


def expected_titles(record):
    """The net group's title and the pad's title of a record whose fields keep to their columns; None for a wider one."""
    if len(record) != 74:
        return None
    net = record[3:17].rstrip(b" ")
    reference = record[20:26].rstrip(b" ")
    pin = record[27:31].rstrip(b" ")
    access = record[39:41]
    side = {b"317": "both sides"}.get(record[:3]) or \
        {b"01": "top", b"02": "bottom"}.get(access, "no copper layer named")

    def mm(field):
        sign = "-" if field.startswith(b"-") else ""
        value = abs(int(field))
        return f"{sign}{value // 1000}.{value % 1000:03d}"

    return (shown(net) if net else None,
            f"{shown(reference)}-{shown(pin)}, {side}, x {mm(record[42:49])} y {mm(record[50:57])} mm"
            + ("" if net else ", no net"))


def classes(element):
    return element.get("class", "").split()


def pads_of(pads):
    """(group, ringed, shape) for each pad, in the file's order: a ring is a stroke under the pad's
    fill, or on bottom copper a rectangle of its own before it."""
    found = []
    for group in pads:
        ringed = False
        for shape in group:
            if shape.tag == SVG + "title":
                continue
            if "g" in classes(shape):
                ringed = True
                continue
            found.append((group, ringed or "w" in classes(shape), shape))
            ringed = False
    return found


def clipped_records(netlist):
    """(reference, pin) as written of each record a strict netlist clipped: those of its C  CLIP lines."""
    return {tuple(line.split()[2:4]) for line in netlist.split(b"\r\n") if line.startswith(b"C  CLIP ")}


def without_original(title):
    """A strict preview's title without the original names behind an alias: "U$1-$001 (U100963-LONG), top"."""
    return re.sub(r"^(\S+?-\S+?) \(.*?\)(, )", r"\1\2", title)


def check_xml(name, netlist, svg, strict=False):
    try:
        root = ET.fromstring(svg)
    except ET.ParseError as error:
        failures.append(f"{name}: not well-formed: {error}")
        return None
    check(root.tag == SVG + "svg", f"{name}: the root is {root.tag}")
    # Nothing that runs or reaches out, anywhere.
    for element in root.iter():
        check(element.tag not in (SVG + "script", SVG + "foreignObject", SVG + "a", SVG + "image"),
              f"{name}: a {element.tag} element")
        for attribute in element.attrib:
            check(not attribute.startswith("on") and "href" not in attribute, f"{name}: attribute {attribute}")
    for part in ("references", "legend"):
        check(root.find(SVG + f"g[@id='{part}']") is not None, f"{name}: no {part} group")
    pads = root.find(SVG + "g[@id='pads']")
    check(pads is not None, f"{name}: no pads group")
    if pads is None:
        return root
    found = pads_of(pads)
    lines = records(netlist)
    check(len(found) == len(lines), f"{name}: {len(found)} shapes for {len(lines)} records")
    groups = [group for group in pads]
    nets = {record[3:17].rstrip(b" ") for record in lines if len(record) == 74 and record[3:17].strip()}
    lone = sum(1 for record in lines if len(record) == 74 and not record[3:17].strip())
    if all(len(record) == 74 for record in lines):
        check(len(groups) == len(nets) + lone, f"{name}: {len(groups)} groups for {len(nets)} nets and {lone} lone pads")
    clipped = clipped_records(netlist)
    for (group, ringed, shape), record in zip(found, lines):
        title = shape.find(SVG + "title")
        check(title is not None, f"{name}: a shape without a title")
        expected = expected_titles(record)
        if title is not None and expected is not None:
            net, pad = expected
            text = title.text
            if strict:
                # The names as written, the originals behind; the true size of a clipped record last.
                text = re.sub(r", clipped to 9999.*$", "", without_original(text))
            check(text == pad, f"{name}: title {title.text!r}, expected {pad!r}")
            group_title = group.find(SVG + "title")
            if net is None:
                check(classes(group) == ["n"] and len([s for s in group if s.tag != SVG + "title"]) <= 2,
                      f"{name}: a pad without a net is not grey and alone: {pad!r}")
            else:
                shown_net = group_title is not None and group_title.text
                if strict and shown_net:
                    shown_net = re.sub(r" \(.*\)$", "", shown_net)
                check(shown_net == net, f"{name}: {pad!r} is in the group of {shown_net!r}, not {net!r}")
        if strict:
            key = (record[20:26].rstrip(b" "), record[27:31].rstrip(b" "))
            check(ringed == (key in clipped), f"{name}: red ring does not match the record's clipping: {record!r}")
        else:
            check(ringed == (len(record) != 74), f"{name}: red ring does not match the record's width: {record!r}")
    return root


def run_xml(converter, boards):
    with tempfile.TemporaryDirectory() as folder:
        for board in boards:
            # Case boards written for the one-argument form may end inside a
            # component, which the conventional form refuses as cut short: close it.
            with open(board, "rb") as f:
                netlist, svg = convert(converter, folder, f.read() + b"\nEndComp::\n")
            check_xml(board, netlist, svg)


# --- rendering -----------------------------------------------------------------------------

def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG, as rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


class Picture:
    """A rendered preview, addressed in board millimetres through the SVG's viewBox."""

    def __init__(self, root, png):
        self.rows = read_png(png)
        self.view = [float(v) for v in root.get("viewBox").split()]

    def at(self, x_mm, y_mm):
        vx, vy, vw, vh = self.view
        height, width = len(self.rows), len(self.rows[0])
        px = int((x_mm * 1000 - vx) / vw * width)
        py = int((-y_mm * 1000 - vy) / vh * height)  # y up on the board, down in the picture
        return self.rows[py][px]


def colour(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def near(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


PALETTE = ["#aa210e", "#e6864c", "#aa6f0e", "#e6d24c", "#96aa0e", "#ace64c", "#48aa0e", "#60e64c",
           "#0eaa21", "#4ce686", "#0eaa6f", "#4ce6d2", "#0e96aa", "#4cace6", "#0e48aa", "#4c60e6",
           "#210eaa", "#864ce6", "#6f0eaa", "#d24ce6", "#aa0e96", "#e64cac", "#aa0e48", "#e64c60"]


def fnv_colour(net):
    h = 2166136261
    for byte in net:
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return colour(PALETTE[h % len(PALETTE)])


def tint(c):
    """A bottom pad's fill: its net's colour at 30 % over white."""
    return tuple(round(0.3 * p + 0.7 * 255) for p in c)


def distance(a, b):
    return sum((p - q) ** 2 for p, q in zip(a, b)) ** 0.5


HEADER = b"Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n"
WHITE = (255, 255, 255)
GREY = colour("#a0a0a0")
RED = colour("#e00000")


def run_render(converter):
    if shutil.which("rsvg-convert") is None:
        print("rsvg-convert is not installed (Debian: librsvg2-bin)")
        sys.exit(77)
    board = HEADER + (
        b"Component:: P1: U1\n"
        # 4 mm by 1 mm on top at (10, 10); the same at (10, 20), higher on the board.
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 10,10 Size: 4,1 Pin: 1 Signal: LOW\n'
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 10,20 Size: 4,1 Pin: 2 Signal: HIGH\n'
        # Bottom copper: an outline only.
        b'Pad:: Layer: "Bottom Copper" Type: S1 Center: 20,10 Size: 4,4 Pin: 3 Signal: LOW\n'
        # Turned a quarter: 4 mm along y, 1 mm along x.
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 20,20 Size: 4,1 Rotation: 90\xb0 Pin: 4 Signal: TURN\n'
        # An eighth of a turn, counter-clockwise: along the rising diagonal.
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 30,20 Size: 4,1 Rotation: 45\xb0 Pin: 8 Signal: TURN\n'
        # Mirrored to the left of the origin; and no net: grey.
        b'Pad:: Layer: "Top Copper" Type: S1 Center: -10,10 Size: 2,2 Pin: 5 Signal: LOW\n'
        b'Pad:: Layer: "Top Copper" Type: S1 Center: -10,20 Size: 2,2 Pin: 6\n'
        # Through-hole: the pad around a white hole.
        b"Pad:: Type: T1 Center: 0,30 Size: 3 Hole: 1.5 Pin: 7 Signal: HIGH\n"
        # Hostile names still draw.
        b"Pad:: Type: S1 Layer: \"Top Copper\" Center: 0,0 Size: 2,2 Pin: <&\"'> "
        b"Signal: </title><script>alert(1)</script>]]>\x01\xe9\n"
        # Two nets side by side, 1 mm apart.
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 40,10 Size: 2,2 Pin: 9 Signal: NEXT1\n'
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 43,10 Size: 2,2 Pin: 10 Signal: NEXT2\n'
        # On the bottom with a name wider than its columns: ringed.
        b'Pad:: Layer: "Bottom Copper" Type: S1 Center: 40,20 Size: 4,4 Pin: 11 Signal: A_NET_NAME_TOO_WIDE\n'
        b"EndComp::\n")
    with tempfile.TemporaryDirectory() as folder:
        netlist, svg = convert(converter, folder, board)
        root = check_xml("render board", netlist, svg)
        subprocess.run(["rsvg-convert", "-w", "1600", "-o", os.path.join(folder, "board.png"),
                        os.path.join(folder, "board.svg")], check=True)
        picture = Picture(root, os.path.join(folder, "board.png"))
        low, high, turn = fnv_colour(b"LOW"), fnv_colour(b"HIGH"), fnv_colour(b"TURN")
        expectations = [
            ((10, 10), low, "a top pad's net colour at its centre"),
            ((11.5, 10), low, "and along its length"),
            ((10, 20), high, "a pad with larger y is higher in the picture"),
            ((10, 15), WHITE, "nothing between pads"),
            ((15, 25), WHITE, "nothing where there is no pad"),
            ((20, 10), tint(low), "a bottom pad is tinted with its net's colour"),
            ((20, 21.5), turn, "a turned pad lies along y"),
            ((21.5, 20), WHITE, "and not along x"),
            ((31.2, 21.2), turn, "a pad turned by 45 degrees lies along the rising diagonal"),
            ((31.2, 18.8), WHITE, "and not along the falling one"),
            ((-10, 10), low, "a pad left of the origin"),
            ((-10, 20), GREY, "a pad without a net is grey"),
            ((0, 30), WHITE, "a through-hole pad's hole"),
            ((0, 31.2), high, "around it the pad"),
        ]
        for (x, y), expected, what in expectations:
            got = picture.at(x, y)
            check(near(got, expected), f"{what}: at ({x}, {y}) mm {got}, expected {expected}")
        # The dashed outline is a few pixels wide, its edges blended: some pixel
        # along the pad's right edge has nearly the net's colour, some the tint between dashes.
        edge = [picture.at(22 + i / 1000, 8 + j / 10) for i in range(-40, 41, 10) for j in range(41)]
        check(any(near(p, low, 24) for p in edge), f"a bottom pad is outlined in its net's colour: {edge}")
        check(any(near(p, tint(low), 12) for p in edge), f"a bottom pad's outline is dashed: {edge}")
        # Neighbouring nets: their colours are told apart.
        next1, next2 = fnv_colour(b"NEXT1"), fnv_colour(b"NEXT2")
        check(distance(next1, next2) > 60, f"NEXT1 and NEXT2 have like colours: {next1} {next2}")
        check(near(picture.at(40, 10), next1) and near(picture.at(43, 10), next2),
              f"nets side by side: {picture.at(40, 10)} {picture.at(43, 10)}, expected {next1} {next2}")
        # The wide bottom pad keeps its tint and dashed outline inside a red ring.
        wide = fnv_colour(b"A_NET_NAME_TOO_WIDE")
        check(near(picture.at(40, 20), tint(wide)), f"a ringed bottom pad's tint: {picture.at(40, 20)}")
        inside = [picture.at(42 + i / 1000, 18 + j / 10) for i in range(-40, 41, 10) for j in range(41)]
        check(any(near(p, wide, 24) for p in inside), f"a ringed bottom pad keeps its dashed outline: {inside}")
        ring = [picture.at(42 + i / 1000, 20) for i in range(0, 601, 10)]
        check(any(near(p, RED, 24) for p in ring), f"no red ring beside the wide pad: {ring}")
        check(not any(near(p, RED, 60) for p in inside + [picture.at(40 + i / 10, 20) for i in range(-19, 20)]),
              "the ring covers the pad")
        # The hostile names are text in a title, never an element.
        titles = [t.text for t in root.iter(SVG + "title")]
        check("</title><script>alert(1)</script>]]>\\x01\u00e9" in titles and
              "U1-<&\"'>, top, x 0.000 y 0.000 mm, wider than its columns" in titles,
              f"hostile title not shown as text: {titles}")
    run_strict_render(converter)


def run_strict_render(converter):
    """The preview of a strict netlist: rings only where it clipped, names as it writes them."""
    board = HEADER + (
        b"Component:: P1: CONNECTOR_MAIN_1\n"
        # A net, reference and pin given aliases: no ring.
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 10,10 Size: 4,4 Pin: LONGPIN Signal: A_NET_NAME_TOO_WIDE\n'
        # A pad without Pin, its component's second, written .002: no ring either.
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 20,10 Size: 4,4 Signal: GND\n'
        # 12 mm wide: written 9999, ringed.
        b'Pad:: Layer: "Top Copper" Type: S1 Center: 40,10 Size: 12,4 Pin: 3 Signal: GND\n'
        # A hole of 10.5 mm: written 9999, ringed.
        b"Pad:: Type: T1 Center: 40,30 Size: 12 Hole: 10.5 Pin: 4 Signal: GND\n"
        b"EndComp::\n")
    with tempfile.TemporaryDirectory() as folder:
        netlist, svg = convert(converter, folder, board, options=("--strict-columns",))
        root = check_xml("strict board", netlist, svg, strict=True)
        if root is None:
            return
        titles = [t.text for t in root.iter(SVG + "title")]
        for title in ("CO$1-$001 (CONNECTOR_MAIN_1-LONGPIN), top, x 10.000 y 10.000 mm",
                      "CO$1-.002 (CONNECTOR_MAIN_1-.#002), top, x 20.000 y 10.000 mm",
                      "CO$1-3 (CONNECTOR_MAIN_1-3), top, x 40.000 y 10.000 mm, clipped to 9999: size 12.000 x "
                      "4.000 mm",
                      "NNAME1 (A_NET_NAME_TOO_WIDE)"):
            check(title in titles, f"strict board: no title {title!r} in {titles}")
        legend = root.find(SVG + "g[@id='legend']")
        words = [t.text for t in legend.iter(SVG + "text")] if legend is not None else []
        check("clipped to 9999" in words and "wider than its columns" not in words, f"strict legend: {words}")
        subprocess.run(["rsvg-convert", "-w", "1600", "-o", os.path.join(folder, "board.png"),
                        os.path.join(folder, "board.svg")], check=True)
        picture = Picture(root, os.path.join(folder, "board.png"))
        beside = lambda x, y: [picture.at(x + i / 1000, y) for i in range(0, 601, 10)]
        check(any(near(p, RED, 24) for p in beside(46, 10)), "no red ring beside the clipped pad")
        check(not any(near(p, RED, 60) for p in beside(12, 10) + beside(22, 10)),
              "a red ring beside a pad the strict netlist did not clip")


def main():
    mode, converter = sys.argv[1], sys.argv[2]
    if mode == "xml":
        run_xml(converter, sys.argv[3:])
    else:
        run_render(converter)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


main()
