#!/usr/bin/env python3
"""Exports pen files with velmora-cli export-qgis and checks the result under real QGIS.

usage: validate_export.py --cli VELMORA_CLI --out DIR [--seed N] [--random N]

For every pen file below: the style file must import with every layer and attribute intact
(qgis_validate.py, exit 0), and every line style the export reports exact must draw under QGIS
like `velmora-cli render --path` of the same style along the same polylines (straight, a zigzag
with 120 and 30 degree corners, a ring), at user widths 1 and 3: at least 98% of each picture's
ink within one pixel of the other's. Then random well-formed line styles, and the same
comparison of the random styles reported exact; and every random style must import without
losing a layer, for every QGIS version the exporter writes for.

Exit 0 passed, 1 failed, 77 skipped (no python3 on PATH can import PyQGIS).
"""

import argparse
import math
import os
import random
import re
import struct
import subprocess
import sys

from qgis_python import python_with_qgis

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
VALIDATOR = os.path.join(HERE, "qgis_validate.py")
THRESHOLD = 0.98
SKIPPED = 77


# ---------------------------------------------------------------- pen files

def pen_file(styles):
    """The bytes of a pen file holding the line styles, each a list of passes (lists of bytes)."""
    records = []
    for passes in styles:
        body = bytes([len(passes), 0, 0])
        for codes in passes:
            body += bytes([len(codes) + 1]) + bytes(codes) + b"\0"
        records.append(body)
    base = 8 + 2 * len(records)
    offsets, at = [], base
    for r in records:
        offsets.append(at)
        at += len(r)
    head = b"PEN2" + struct.pack("<HH", at & 0xFFFF, len(records)) + b"".join(struct.pack("<H", o) for o in offsets)
    return head + b"".join(records)


# Line styles that take each road through the exporter: first dashes, trims, end codes, ticks,
# angle ticks, polygons, polylines, colour and width changes inside a repetition, wide pens.
CASES = [
    [[2, 10, 5, 2, 3, 3, 3]],
    [[3, 5, 5, 2, 4, 3, 4]],
    [[23, 6, 4, 0x22, 3, 6, 4, 0x22]],
    [[1], [15, 4, 0x44]],
    [[1], [4, 0x33, 3, 10]],
    [[1], [13, 0x33, 3, 10]],
    [[1], [14, 0x44, 3, 12]],
    [[1], [13, 0x31, 3, 10]],
    [[1], [14, 0x13, 3, 10]],
    [[22, 16, 1, 2, 4, 17, 10, 2, 4]],
    [[20, 0, 0, 255, 16, 1, 2, 4, 17, 10, 2, 4, 3, 5]],
    [[7, 200, 0, 0, 21, 16, 2, 0, 0, 17, 3, 4, 4, 17, 3, 0, 0, 3, 4]],
    [[1], [18, 2, 0, 19, 5, 4, 19, 5, 0, 3, 2]],
    [[7, 255, 0, 0, 2, 5, 7, 0, 0, 255, 2, 5, 3, 5]],
    [[10, 2, 2, 6, 3, 3]],
    [[9, 11, 3, 2, 10, 3, 2]],
    [[2, 5, 3, 5, 1]],
    [[24, 20, 2, 10]],
    [[6, 3, 2, 8, 3, 6]],
    [[6, 5, 1], [7, 255, 255, 255, 6, 1, 2, 4, 3, 4]],
    [[2, 5, 7, 255, 0, 0, 3, 5]],
    [[2, 8, 4, 0x33, 3, 4]],
    [[3, 2, 5, 16, 1, 3, 0, 17, 4, 0, 0xFA, 3, 6]],
    [],
]


def random_pass(rng):
    """A well-formed pass of random codes, at most 254 bytes."""
    codes = []
    while len(codes) < rng.randint(2, 60):
        c = rng.choice([1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 21, 22, 23, 24])
        if c in (1, 5, 8, 9, 15, 21, 22):
            piece = [c]
        elif c in (7, 20):
            piece = [c] + [rng.randrange(256) for _ in range(3)]
        elif c == 16:
            k = rng.randint(1, 4)
            piece = [16, k, rng.randrange(256), rng.randrange(256)]
            for _ in range(k):
                piece += [17, rng.randint(0, 20), rng.randrange(256), rng.randrange(256)]
        elif c == 18:
            k = rng.randint(1, 4)
            piece = [18, k, rng.randrange(256)]
            for _ in range(k):
                piece += [19, rng.randint(0, 20), rng.randrange(256)]
        else:
            piece = [c, rng.randrange(256) if c not in (2, 3) else rng.randint(0, 30)]
        if len(codes) + len(piece) > 254:
            break
        codes += piece
    return codes


# ---------------------------------------------------------------- paths

def zigzag():
    """East for 90 px, a 120 degree corner, 70 px, a 30 degree corner, 70 px, a last leg."""
    pts = [(10.0, 30.0), (100.0, 30.0)]
    pts.append((pts[-1][0] + 70 * math.cos(math.radians(60)), pts[-1][1] + 70 * math.sin(math.radians(60))))
    pts.append((pts[-1][0], pts[-1][1] - 70))
    pts.append((300.0, 60.0))
    return pts


def ring():
    """A circle of radius 50 in 48 segments, run anticlockwise on screen, closed."""
    pts = [(70 + 50 * math.cos(2 * math.pi * i / 48), 70 - 50 * math.sin(2 * math.pi * i / 48)) for i in range(48)]
    return pts + [pts[0]]


# name, picture size, points in render --path pixels
PATHS = [
    ("straight", (220, 40), [(5.0, 20.0), (215.0, 20.0)]),
    ("zigzag", (310, 100), zigzag()),
    ("ring", (140, 140), ring()),
]
WIDTHS = (1, 3)


def write_paths(outdir):
    specs = []
    for name, (w, h), pts in PATHS:
        path = os.path.join(outdir, f"path_{name}.txt")
        with open(path, "w") as f:
            f.write("".join(f"{x:.4f},{y:.4f}\n" for x, y in pts))
        specs.append((name, f"{w}x{h}", path))
    return specs


# ---------------------------------------------------------------- running

def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


LINE = re.compile(r"^(ok|BAD|MISSING)\s+(\S+?):")
ALONG = re.compile(r"along (\S+): within 1 px ([0-9.]+) / ([0-9.]+)")
REPORT = re.compile(r"^(\S+) \(line style (\d+)\): (exact|approximate)")


def export(cli, pen, xml, extra=()):
    res = run([cli, "export-qgis", pen, "-o", xml, *extra])
    if res.returncode not in (0, 1):
        raise RuntimeError(f"export-qgis {pen} failed ({res.returncode}): {res.stderr}")
    reports = {}
    for line in res.stdout.splitlines():
        m = REPORT.match(line)
        if m:
            reports[m.group(1)] = (int(m.group(2)), m.group(3) == "exact", line)
    return reports


def validate(xml, outdir, extra=()):
    res = run([sys.executable, VALIDATOR, xml, outdir, *extra], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    lines = {}
    for line in res.stdout.splitlines():
        m = LINE.match(line)
        if m:
            lines[m.group(2)] = (m.group(1), line)
    return res, lines


def render_references(cli, pen, numbers, refdir, width, paths, failures):
    os.makedirs(refdir, exist_ok=True)
    jobs = [(sym, number) for sym, number in numbers]
    for sym, number in jobs:
        for pname, size, path in paths:
            res = run([cli, "render", pen, os.path.join(refdir, f"{sym}@{pname}.png"), "--style", str(number),
                       "--color", "#000000", "--background", "#ffffff", "--width", str(width), "--size", size,
                       "--path", path])
            if res.returncode not in (0, 1):
                failures.append(f"render {pen} --style {number} --path {pname}: {res.stderr.strip()}")


def compare(cli, pen, name, outdir, paths, solid, failures, tally, extra=()):
    """Exports pen, checks the import, and compares every style along every path at every width.
    tally collects (symbol, path, width, exact, agreement) rows."""
    xml = os.path.join(outdir, name + ".xml")
    reports = export(cli, pen, xml, extra)
    exact = {sym for sym, (_, ok, _) in reports.items() if ok}
    for width in WIDTHS:
        ref = os.path.join(outdir, f"{name}_ref_w{width}")
        render_references(cli, pen, [(sym, n) for sym, (n, _, _) in reports.items()], ref, width, paths, failures)
        render_references(cli, solid, [("@solid", 0)], ref, 1, paths, failures)
        specs = [f"--path={pname}={size}:{path}" for pname, size, path in paths]
        res, lines = validate(xml, os.path.join(outdir, f"{name}_w{width}"),
                              ["--reference", ref, "--var", f"user_line_width={width}", *specs])
        if res.returncode != 0:
            failures.append(f"{name} (width {width}): qgis_validate.py exit {res.returncode}\n{res.stdout}{res.stderr}")
        for line in res.stdout.splitlines():
            if line.startswith("grid "):
                print(f"  w{width} {line}")
        for sym in reports:
            status, line = lines.get(sym, ("MISSING", f"{sym}: no line from qgis_validate.py"))
            if status != "ok":
                failures.append(line)
                continue
            found = {m.group(1): min(float(m.group(2)), float(m.group(3))) for m in ALONG.finditer(line)}
            for pname, _, _ in paths:
                agree = found.get(pname)
                tally.append((f"{name}:{sym}", pname, width, sym in exact, agree))
                if sym in exact and (agree is None or agree < THRESHOLD):
                    failures.append(f"{name} width {width} along {pname}: {sym} is reported exact but draws "
                                    f"otherwise ({agree}): {reports[sym][2]}")
    for sym, (_, _, line) in sorted(reports.items(), key=lambda kv: kv[1][0]):
        print("  " + line)
    return reports


def check_imports(cli, pen, outdir, count, failures, seed):
    for version in ("3.22", "3.20", "3.8"):
        for units in ("pixel", "mm"):
            xml = os.path.join(outdir, f"random_{version}_{units}.xml")
            export(cli, pen, xml, ["--qgis-version", version, "--units", units])
            res, lines = validate(xml, os.path.join(outdir, f"random_{version}_{units}"), ["--import-only"])
            bad = [line for status, line in lines.values() if status != "ok"]
            print(f"  random seed {seed}, {count} line styles, QGIS {version}, {units}: "
                  f"{len(lines) - len(bad)} of {count} imported whole")
            if res.returncode != 0 or len(lines) != count or bad:
                failures.append(f"random seed {seed}, {version}, {units}: exit {res.returncode}\n"
                                + "\n".join(bad) + res.stderr)


def random_pen(outdir, seed, count):
    rng = random.Random(seed)
    styles = [[random_pass(rng) for _ in range(rng.randint(1, 3))] for _ in range(count)]
    pen = os.path.join(outdir, "random.pen")
    with open(pen, "wb") as f:
        f.write(pen_file(styles))
    return pen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--seed", type=int, default=15)
    ap.add_argument("--random", type=int, default=40)
    args = ap.parse_args()
    if python_with_qgis() is None:
        print("skipped: no python3 on PATH can import PyQGIS (scripts/install-deps --qgis installs it)")
        return SKIPPED
    os.makedirs(args.out, exist_ok=True)
    cases = os.path.join(args.out, "cases.pen")
    with open(cases, "wb") as f:
        f.write(pen_file(CASES))
    solid = os.path.join(args.out, "solid.pen")
    with open(solid, "wb") as f:
        f.write(pen_file([[[1]]]))
    paths = write_paths(args.out)
    failures, tally = [], []
    rand = random_pen(args.out, args.seed, args.random)
    for pen in (os.path.join(SOURCE, "res", "samples", "sample.pen"),
                os.path.join(SOURCE, "tests", "data", "qgis-examples.pen"), cases, rand):
        print(pen)
        name = os.path.splitext(os.path.basename(pen))[0]
        compare(args.cli, pen, name, args.out, paths, solid, failures, tally)
    check_imports(args.cli, rand, args.out, args.random, failures, args.seed)
    exact = [t for t in tally if t[3]]
    agreeing = [t for t in exact if t[4] is not None and t[4] >= THRESHOLD]
    print(f"ink agreement of the styles reported exact: {len(agreeing)} of {len(exact)} cases"
          f" (style x path x width) at >= {THRESHOLD} both ways; {len(tally) - len(exact)} approximate cases")
    for f in failures:
        print("FAIL " + f)
    print("passed" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
