#!/usr/bin/env python3
"""How long QGIS takes to draw every line symbol of a style file.

usage: python3 bench/qgis_draw_time.py STYLE.xml [--repeat N] [--symbols PREFIX] [--every K]
           [--per-symbol K]

A benchmark, not a test (it is not in ctest): it tells whether a change to the form of the
exported symbols makes QGIS itself draw maps slower. STYLE.xml is imported into a QgsStyle, then
every line symbol is drawn, as a map render into a picture (one map unit per pixel, 96 dpi,
antialiased), along three polylines: the zigzag and the ring of tests/qgis/validate_export.py and
a seeded map-like line of about 3000 px with 200 vertices; each at @user_line_width 1 and 3.
Only QgsMapRendererCustomPainterJob.renderSynchronously is timed. The whole set is drawn N times
(default 3); the table gives per line and width the median total seconds and the spread over the
repeats, then the median of the whole totals.

--symbols PREFIX  only the symbols whose name starts with PREFIX
--every K         only every K-th symbol (in file order, from the first): a fixed sample. For the
                  742 symbols of the large benchmark file's export, --every 10 (75 of them) came
                  within 3% of a tenth of the whole.
--per-symbol K    also the K symbols slowest to draw (median over the repeats of the sum of
                  their six renders)
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "qgis"))

from qgis_python import run_under_qgis  # noqa: E402

run_under_qgis(__file__)

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

import argparse  # noqa: E402
import math  # noqa: E402
import random  # noqa: E402
import statistics  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402
import xml.etree.ElementTree as ET  # noqa: E402

from qgis.core import (  # noqa: E402
    Qgis, QgsApplication, QgsExpressionContextUtils, QgsFeature, QgsGeometry,
    QgsMapRendererCustomPainterJob, QgsPointXY, QgsSingleSymbolRenderer, QgsStyle, QgsVectorLayer,
    QgsVectorSimplifyMethod)
from qgis.PyQt.QtGui import QColor, QImage, QPainter  # noqa: E402

from qgis_validate import pixel_map_settings  # noqa: E402
from validate_export import ring, zigzag  # noqa: E402

WIDTHS = (1, 3)
MAP_LINE_SEED = 20
MAP_LINE_SIZE = (640, 480)


def map_line(seed=MAP_LINE_SEED, vertices=200, length=3000.0, size=MAP_LINE_SIZE, margin=40.0):
    """A road-like polyline: steps of 6..24 px scaled to the length, mostly gentle bends with some
    corners and a few hairpins, steered back towards the middle as it nears an edge."""
    rng = random.Random(seed)
    steps = [rng.uniform(6.0, 24.0) for _ in range(vertices - 1)]
    scale = length / sum(steps)
    w, h = size
    x, y, heading = margin, h / 2, 0.0
    pts = [(x, y)]
    for step in steps:
        kind = rng.random()
        if kind < 0.75:
            heading += rng.uniform(-15, 15)
        elif kind < 0.93:
            heading += rng.choice((-1, 1)) * rng.uniform(30, 90)
        else:
            heading += rng.choice((-1, 1)) * rng.uniform(120, 150)
        if not (margin < x < w - margin and margin < y < h - margin):
            inward = math.degrees(math.atan2(h / 2 - y, w / 2 - x))
            heading += 0.5 * ((inward - heading + 180) % 360 - 180)
        x += step * scale * math.cos(math.radians(heading))
        y += step * scale * math.sin(math.radians(heading))
        pts.append((x, y))
    return pts


def polyline_length(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


# name, picture size, points in device pixels (y down), as the validation draws them
def lines():
    return [
        ("zigzag", (310, 100), zigzag()),
        ("ring", (140, 140), ring()),
        ("map", MAP_LINE_SIZE, map_line()),
    ]


def line_layer(device_points, size, width):
    """A memory layer of one line feature, map units pixels and y up, with @user_line_width."""
    w, h = size
    layer = QgsVectorLayer("LineString", "line", "memory")
    feat = QgsFeature()
    # On pixel centres, as the validation draws by default.
    feat.setGeometry(QgsGeometry.fromPolylineXY([QgsPointXY(x + 0.5, h - y - 0.5) for x, y in device_points]))
    layer.dataProvider().addFeatures([feat])
    no_simplify = QgsVectorSimplifyMethod()
    no_simplify.setSimplifyHints(QgsVectorSimplifyMethod.NoSimplification)
    layer.setSimplifyMethod(no_simplify)
    QgsExpressionContextUtils.setLayerVariable(layer, "user_line_width", str(width))
    return layer


def timed_render(symbol, layer, settings):
    """(seconds of renderSynchronously, its errors); everything else is set up outside the clock."""
    layer.setRenderer(QgsSingleSymbolRenderer(symbol.clone()))
    size = settings.outputSize()
    img = QImage(size.width(), size.height(), QImage.Format_ARGB32_Premultiplied)
    img.fill(QColor(255, 255, 255))
    painter = QPainter(img)
    job = QgsMapRendererCustomPainterJob(settings, painter)
    start = time.perf_counter()
    job.renderSynchronously()
    seconds = time.perf_counter() - start
    painter.end()
    return seconds, [e.message for e in job.errors()]


def selected_style(path, prefix, every):
    """(the chosen top-level line symbols' names in file order, an ElementTree of the style file
    holding only them); sub-symbols are inside their layers and come with them."""
    tree = ET.parse(path)
    symbols = tree.getroot().find("symbols")
    chosen = [s for s in (symbols.findall("symbol") if symbols is not None else [])
              if s.get("type") == "line" and s.get("name", "").startswith(prefix)][::every]
    if symbols is not None:
        for s in list(symbols):
            symbols.remove(s)
        symbols.extend(chosen)
    return [s.get("name") for s in chosen], tree


def parse_args(argv):
    ap = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].replace("usage: ", "", 1),
                                 description=__doc__.split("\n\n")[0],
                                 epilog="\n\n".join(__doc__.split("\n\n")[2:]),
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("style")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--symbols", default="", metavar="PREFIX")
    ap.add_argument("--every", type=int, default=1, metavar="K")
    ap.add_argument("--per-symbol", type=int, default=0, metavar="K")
    args = ap.parse_args(argv)
    if args.repeat < 1 or args.every < 1 or args.per_symbol < 0:
        ap.error("--repeat and --every want 1 or more, --per-symbol 0 or more")
    return args


def main(argv):
    args = parse_args(argv)
    try:
        names, tree = selected_style(args.style, args.symbols, args.every)
    except (OSError, ET.ParseError) as exc:
        print(f"error: cannot read {args.style}: {exc}", file=sys.stderr)
        return 2
    if not names:
        print(f"error: {args.style} holds no line symbol named {args.symbols}...", file=sys.stderr)
        return 2
    app = QgsApplication([], False)
    app.initQgis()
    try:
        if args.every == 1 and not args.symbols:
            return run(args, args.style, names)
        with tempfile.TemporaryDirectory() as tmp:
            # QGIS imports a large style file slowly (minutes): a sample imports only itself.
            chosen = os.path.join(tmp, "chosen.xml")
            tree.write(chosen, encoding="utf-8")
            return run(args, chosen, names)
    finally:
        app.exitQgis()


def load(style_path, names):
    style = QgsStyle()
    style.createMemoryDatabase()
    start = time.perf_counter()
    if not style.importXml(style_path):
        raise RuntimeError(f"QGIS did not import {style_path}: {style.errorString()}")
    symbols = {name: style.symbol(name) for name in names}
    missing = [name for name, sym in symbols.items() if sym is None]
    if missing:
        raise RuntimeError(f"not in the imported style: {', '.join(missing[:5])}"
                           f"{' ...' if len(missing) > 5 else ''}")
    return symbols, time.perf_counter() - start


def run(args, style_path, names):
    try:
        symbols, import_seconds = load(style_path, names)
    except RuntimeError as exc:
        print(f"error: {exc}", file=sys.stderr)
        return 2
    cases = []  # (line, width, layer, settings)
    for lname, size, pts in lines():
        for width in WIDTHS:
            layer = line_layer(pts, size, width)
            cases.append((lname, width, layer, pixel_map_settings(layer, size)))

    print(f"QGIS {Qgis.QGIS_VERSION} | {args.style} | {len(names)} line symbols"
          f"{f' named {args.symbols}*' if args.symbols else ''}"
          f"{f', one in {args.every}' if args.every > 1 else ''} | import of these {import_seconds:.2f} s")
    for lname, size, pts in lines():
        print(f"  {lname}: {size[0]}x{size[1]} px, {len(pts)} vertices, {polyline_length(pts):.0f} px long")
    print(f"load average before: {' '.join(f'{v:.2f}' for v in os.getloadavg())}")

    timed_render(symbols[names[0]], cases[0][2], cases[0][3])  # first-use costs stay out of the figures
    per_case = {(lname, width): [] for lname, width, _, _ in cases}
    per_symbol = {name: [] for name in names}
    totals, errors = [], []
    for rep in range(args.repeat):
        symbol_seconds = dict.fromkeys(names, 0.0)
        total = 0.0
        for lname, width, layer, settings in cases:
            case_seconds = 0.0
            for name in names:
                seconds, errs = timed_render(symbols[name], layer, settings)
                case_seconds += seconds
                symbol_seconds[name] += seconds
                if rep == 0:
                    errors += [f"{name} along {lname} at width {width}: {e}" for e in errs]
            per_case[(lname, width)].append(case_seconds)
            total += case_seconds
        for name in names:
            per_symbol[name].append(symbol_seconds[name])
        totals.append(total)
        print(f"repeat {rep + 1}: {total:.3f} s | load average {os.getloadavg()[0]:.2f}", flush=True)

    print()
    print(f"{'line':<8} {'width':>5} {'median s':>10} {'min s':>9} {'max s':>9} {'ms/symbol':>10}")
    for (lname, width), runs in per_case.items():
        med = statistics.median(runs)
        print(f"{lname:<8} {width:>5} {med:>10.3f} {min(runs):>9.3f} {max(runs):>9.3f}"
              f" {1000 * med / len(names):>10.3f}")
    med = statistics.median(totals)
    print(f"{'total':<8} {'':>5} {med:>10.3f} {min(totals):>9.3f} {max(totals):>9.3f}"
          f" {1000 * med / len(names):>10.3f}")
    print(f"load average after: {' '.join(f'{v:.2f}' for v in os.getloadavg())}")

    if args.per_symbol:
        slowest = sorted(names, key=lambda n: statistics.median(per_symbol[n]), reverse=True)[:args.per_symbol]
        print()
        print(f"slowest {len(slowest)} symbols (median s of their {len(cases)} renders, share of the total)")
        for name in slowest:
            s = statistics.median(per_symbol[name])
            print(f"  {name:<24} {s:>9.4f} {100 * s / med:>6.1f}%")
    if errors:
        print()
        print(f"{len(errors)} render errors (first repeat):")
        for e in errors[:20]:
            print(f"  {e}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
