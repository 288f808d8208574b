#!/usr/bin/env python3
"""Packages a MIF layer with velmora-cli package-qgis and checks it under real QGIS.

usage: validate_package.py --cli VELMORA_CLI --out DIR [--seed N] [--features N]

A seeded MIF layer (regions first, then lines; 20 patterns of a pen file whose line styles the
export reports exact, pen widths 1 to 3, several colours) is packaged. Every GeoPackage layer must
open in QGIS with its default style applied: a rule-based renderer with one rule per pattern the
layer uses, filtered on "mi_pen_pattern". Drawn by QGIS over the same extent and size as
`velmora-cli render-map` draws the MIF (one map unit per pixel), at least 98% of each picture's
ink must lie within one pixel of the other's; the figures are printed for the whole map and for
the lines alone.

Exit 0 passed, 1 failed, 77 skipped (no python3 on PATH can import PyQGIS).
"""

import os
import sys

from qgis_python import run_under_qgis

SKIPPED = 77


def skip():
    print("skipped: no python3 on PATH can import PyQGIS (scripts/install-deps --qgis installs it)")
    sys.exit(SKIPPED)


run_under_qgis(__file__, skip)

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

import argparse  # noqa: E402
import random  # noqa: E402
import re  # noqa: E402
import subprocess  # noqa: E402

import numpy  # noqa: E402
from qgis.core import (  # noqa: E402
    QgsApplication, QgsMapRendererCustomPainterJob, QgsMapSettings, QgsRectangle, QgsVectorLayer,
    QgsVectorSimplifyMethod)
from qgis.PyQt.QtCore import QSize  # noqa: E402
from qgis.PyQt.QtGui import QColor, QImage, QPainter  # noqa: E402

import validate_export  # noqa: E402  (the pen files of its cases)

THRESHOLD = 0.98
SIZE = (1600, 1200)
PATTERNS = 20
COLOURS = [0x000000, 0xFF0000, 0x0000FF, 0x008000, 0x804000, 0x800080]
BRUSHES = [0xFFFF80, 0xC0FFC0, 0xC0E0FF]
REPORT = re.compile(r"^(\S+) \(line style (\d+)\): (exact|approximate)")


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True)


def exact_patterns(cli, pen, outdir):
    """The line styles of pen the export reports exact, with at least one pass."""
    res = run([cli, "export-qgis", pen, "-o", os.path.join(outdir, "styles.xml")])
    exact = []
    for line in res.stdout.splitlines():
        m = REPORT.match(line)
        if m and m.group(3) == "exact":
            exact.append(int(m.group(2)))
    return [n for n in exact if n < len(validate_export.CASES) and validate_export.CASES[n]]


def write_mif(path, rng, count, patterns):
    """count features: a tenth regions, the rest polylines of 2 to 5 points, each with a pen."""
    w, h = SIZE
    lines = ["Version 300", 'Charset "Neutral"', 'Delimiter ","',
             f"CoordSys NonEarth Units \"m\" Bounds (0, 0) ({w}, {h})", "Columns 1", "  NAME Char(20)", "Data", ""]
    regions = count // 10

    def pen():
        return f"    Pen ({rng.randint(1, 3)},{rng.choice(patterns)},{rng.choice(COLOURS)})"

    for i in range(count):
        if i < regions:
            x, y = rng.uniform(40, w - 160), rng.uniform(40, h - 160)
            rw, rh = rng.uniform(40, 120), rng.uniform(40, 120)
            ring = [(x, y), (x + rw, y), (x + rw * 0.7, y + rh), (x, y + rh * 0.8), (x, y)]
            lines += ["Region 1", f"  {len(ring)}"] + [f"{px:.1f} {py:.1f}" for px, py in ring] + [pen()]
            if i % 3:
                lines.append(f"    Brush (2,{rng.choice(BRUSHES)},0)")
            else:
                lines.append("    Brush (1,16777215,0)")
        else:
            n = rng.randint(2, 5)
            x, y = rng.uniform(30, w - 30), rng.uniform(30, h - 30)
            pts = [(x, y)]
            for _ in range(n - 1):
                x = min(max(x + rng.uniform(-90, 90), 10), w - 10)
                y = min(max(y + rng.uniform(-90, 90), 10), h - 10)
                pts.append((x, y))
            lines += [f"Pline {n}"] + [f"{px:.1f} {py:.1f}" for px, py in pts] + [pen()]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.splitext(path)[0] + ".mid", "w") as f:
        f.write("".join(f'"f{i + 1}"\n' for i in range(count)))


def image_ink(img):
    """A boolean array: pixels clearly darker or more coloured than the white background."""
    img = img.convertToFormat(QImage.Format_RGB32)
    w, h = img.width(), img.height()
    ptr = img.constBits()
    ptr.setsize(img.sizeInBytes())
    arr = numpy.frombuffer(ptr, numpy.uint8).reshape(h, img.bytesPerLine())[:, :w * 4].reshape(h, w, 4)
    darkness = 255 * 3 - arr[:, :, 0].astype(int) - arr[:, :, 1] - arr[:, :, 2]
    return darkness > 96


def near(mask, other):
    """The share of mask's pixels with a pixel of other within one pixel (8-neighbourhood)."""
    if not mask.any():
        return 1.0
    grown = other.copy()
    padded = numpy.pad(other, 1)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            grown |= padded[1 + dy:1 + dy + other.shape[0], 1 + dx:1 + dx + other.shape[1]]
    return float((mask & grown).sum()) / float(mask.sum())


def render_qgis(layers):
    w, h = SIZE
    settings = QgsMapSettings()
    settings.setLayers(layers)
    settings.setOutputSize(QSize(w, h))
    settings.setOutputDpi(96)
    settings.setExtent(QgsRectangle(0, 0, w, h))
    settings.setBackgroundColor(QColor(255, 255, 255))
    settings.setFlag(QgsMapSettings.Antialiasing, True)
    img = QImage(w, h, QImage.Format_ARGB32_Premultiplied)
    img.fill(QColor(255, 255, 255))
    painter = QPainter(img)
    job = QgsMapRendererCustomPainterJob(settings, painter)
    job.renderSynchronously()
    painter.end()
    return img, [f"{e.layerID}: {e.message}" for e in job.errors()]


def open_layer(gpkg, name, failures):
    layer = QgsVectorLayer(f"{gpkg}|layername={name}", name, "ogr")
    if not layer.isValid():
        failures.append(f"{name}: QGIS cannot open it")
        return None
    no_simplify = QgsVectorSimplifyMethod()
    no_simplify.setSimplifyHints(QgsVectorSimplifyMethod.NoSimplification)
    layer.setSimplifyMethod(no_simplify)
    renderer = layer.renderer()
    used = sorted({f["mi_pen_pattern"] for f in layer.getFeatures()})
    if renderer is None or renderer.type() != "RuleRenderer":
        failures.append(f"{name}: the default style was not applied (renderer {renderer and renderer.type()})")
        return layer
    rules = renderer.rootRule().children()
    filters = [r.filterExpression() for r in rules]
    wanted = [f'"mi_pen_pattern" = {p}' for p in used]
    if sorted(filters) != sorted(wanted) or any(r.symbol() is None for r in rules):
        failures.append(f"{name}: rules {filters}, wanted one per pattern {wanted}")
    print(f"  {name}: {layer.featureCount()} features, rule-based renderer with {len(rules)} rules "
          f"for the {len(used)} patterns used")
    return layer


def compare(what, ours_png, drawn, outdir, failures):
    ours = QImage(ours_png)
    if ours.isNull():
        failures.append(f"{what}: render-map wrote no picture")
        return
    drawn.save(os.path.join(outdir, what.replace(" ", "_") + "_qgis.png"))
    a, b = image_ink(ours), image_ink(drawn)
    ours_near, qgis_near = near(a, b), near(b, a)
    print(f"  {what}: ink {int(a.sum())} px ours, {int(b.sum())} px QGIS; within 1 px "
          f"{ours_near:.4f} / {qgis_near:.4f}")
    if min(ours_near, qgis_near) < THRESHOLD:
        failures.append(f"{what}: QGIS draws the package otherwise than render-map "
                        f"(within 1 px {ours_near:.4f} / {qgis_near:.4f})")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--seed", type=int, default=20)
    ap.add_argument("--features", type=int, default=1000)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    app = QgsApplication([], False)
    app.initQgis()
    failures = []

    pen = os.path.join(args.out, "cases.pen")
    with open(pen, "wb") as f:
        f.write(validate_export.pen_file(validate_export.CASES))
    patterns = exact_patterns(args.cli, pen, args.out)[:PATTERNS]
    if len(patterns) < PATTERNS:
        failures.append(f"only {len(patterns)} exact line styles in {pen}, {PATTERNS} wanted")
    rng = random.Random(args.seed)
    mif = os.path.join(args.out, "map.mif")
    write_mif(mif, rng, args.features, patterns)
    gpkg = os.path.join(args.out, "map.gpkg")
    res = run([args.cli, "package-qgis", mif, "--pens", pen, "-o", gpkg])
    print(f"package-qgis exit {res.returncode}: " + "; ".join(res.stdout.splitlines()[:3]) + " ...")
    if res.returncode != 0:
        failures.append(f"package-qgis exit {res.returncode} for exact patterns only\n{res.stdout}{res.stderr}")
    w, h = SIZE
    ours = os.path.join(args.out, "map_ours.png")
    res = run([args.cli, "render-map", mif, "--pens", pen, "-o", ours, "--extent", f"0,0,{w},{h}", "--size", f"{w}x{h}"])
    if res.returncode != 0:
        failures.append(f"render-map exit {res.returncode}: {res.stderr}")

    regions = open_layer(gpkg, "map_regions", failures)
    lines = open_layer(gpkg, "map_lines", failures)
    if regions and lines:
        # QGIS draws the first layer of the list on top.
        drawn, errors = render_qgis([lines, regions])
        failures += errors
        compare("whole map", ours, drawn, args.out, failures)
        # The lines alone, against render-map of the lines alone (the fills dominate the ink).
        only = os.path.join(args.out, "lines_ours.mif")
        with open(mif) as f:
            text = f.read()
        head, _, body = text.partition("Data\n\n")
        objects = re.split(r"\n(?=Region|Pline)", body.strip("\n"))
        kept = [o for o in objects if o.startswith("Pline")]
        with open(only, "w") as f:
            f.write(head + "Data\n\n" + "\n".join(kept) + "\n")
        with open(os.path.splitext(only)[0] + ".mid", "w") as f:
            f.write("".join(f'"l{i}"\n' for i in range(len(kept))))
        only_png = os.path.join(args.out, "lines_ours.png")
        res = run([args.cli, "render-map", only, "--pens", pen, "-o", only_png, "--extent", f"0,0,{w},{h}",
                   "--size", f"{w}x{h}"])
        if res.returncode != 0:
            failures.append(f"render-map of the lines exit {res.returncode}: {res.stderr}")
        drawn, errors = render_qgis([lines])
        failures += errors
        compare("lines", only_png, drawn, args.out, failures)
    for f in failures:
        print("FAIL " + f)
    print("passed" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    code = main()
    # PyQGIS may crash tearing down layers and the application at exit: leave without it.
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(code)
