#!/usr/bin/env python3
"""Check a QGIS style file of line symbols: import it, then draw every symbol.

usage: QT_QPA_PLATFORM=offscreen python3 qgis_validate.py STYLE.xml OUTDIR
           [--var NAME=VALUE]... [--user-color #RRGGBB] [--reference DIR] [--zoom N]
           [--path NAME=WxH:FILE]... [--import-only]

For every <symbol> of STYLE.xml the symbol is looked up in a QgsStyle that imported the file and
compared with the XML: the same layer classes (sub-symbols too), every attribute known to QGIS and
read back with the value written, every expression parsed (and a geometry generator's evaluated
on a straight line). Then it is drawn three ways into OUTDIR:
  NAME_preview.png   QgsSymbol.asImage, the legend / style manager preview (220 x 40)
  NAME_straight.png  a map render of one straight line from x 5 to x 215 at row 20 (220 x 40),
                     one map unit per pixel, so pixel units keep their meaning
  NAME_zigzag.png    a map render of a polyline with an open (120 deg) and a sharp (30 deg)
                     corner (310 x 100)
and all of them side by side, magnified, in OUTDIR/sheet.png.

--var NAME=VALUE     an expression variable (@NAME) for the renders, e.g. user_line_width=3
--user-color         calls QgsSymbol.setColor before drawing: unlocked layers take the colour
--reference DIR      DIR/NAME.png (220 x 40, the intended look of the straight line, white
                     background) is shown beside the renders and its ink is compared with the
                     straight render's
--zoom N             magnification of sheet.png (default 3)
--import-only        checks the import only and draws nothing
--path NAME=WxH:FILE also draws every symbol along the polyline of FILE (one "x,y" per line, in
                     the pixels of `velmora-cli render --path`, a last point repeating the first
                     closes a ring) into a WxH map, and compares it with REFERENCE/SYMBOL@NAME.png.
                     The two pixel grids are matched first with a solid line: the shift of half
                     a pixel (none, across, down or both) under which REFERENCE/@solid@NAME.png
                     agrees best with a QGIS solid line is used for every symbol on that path.

One line per symbol on standard output. Exit status: 0 all symbols imported and drawn; 1 a symbol
is missing or differs from the XML (lost layer, unknown attribute, changed value, bad expression);
2 bad usage, unreadable file or a failed import.
"""

import os
import sys

from qgis_python import run_under_qgis

run_under_qgis(__file__)

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

import argparse  # noqa: E402
import math  # noqa: E402
import xml.etree.ElementTree as ET  # noqa: E402

try:
    import numpy  # noqa: E402
except ImportError:
    numpy = None

from qgis.core import (  # noqa: E402
    Qgis, QgsApplication, QgsExpression, QgsExpressionContext, QgsExpressionContextScope,
    QgsExpressionContextUtils, QgsFeature, QgsGeometry, QgsLineSymbol, QgsMapRendererCustomPainterJob,
    QgsMapSettings, QgsPointXY, QgsProperty, QgsRectangle, QgsRenderContext,
    QgsSingleSymbolRenderer, QgsStyle, QgsVectorLayer,
    QgsVectorSimplifyMethod)
from qgis.PyQt.QtCore import QPointF, QRect, QSize, Qt  # noqa: E402
from qgis.PyQt.QtGui import QColor, QFont, QImage, QPainter  # noqa: E402

STRAIGHT_SIZE = (220, 40)
# Device pixels, y down. A one-pixel line through row 20 has its centre at y 20.5.
STRAIGHT_LINE = [(5.0, 20.5), (215.0, 20.5)]
ZIGZAG_SIZE = (310, 100)


def zigzag_points():
    """East for 90 px, an open corner (120 deg inside), 70 px, a sharp corner (30 deg inside),
    70 px, then a last leg to the right edge."""
    pts = [(10.0, 30.5), (100.0, 30.5)]
    heading = math.radians(60)  # y down: 60 deg is down and to the right
    pts.append((pts[-1][0] + 70 * math.cos(heading), pts[-1][1] + 70 * math.sin(heading)))
    heading = math.radians(270)  # straight up: 30 deg inside at the previous corner
    pts.append((pts[-1][0] + 70 * math.cos(heading), pts[-1][1] + 70 * math.sin(heading)))
    pts.append((300.0, 60.5))
    return pts


def inside_angles(pts):
    out = []
    for a, b, c in zip(pts, pts[1:], pts[2:]):
        u = (a[0] - b[0], a[1] - b[1])
        v = (c[0] - b[0], c[1] - b[1])
        cos = (u[0] * v[0] + u[1] * v[1]) / (math.hypot(*u) * math.hypot(*v))
        out.append(round(math.degrees(math.acos(max(-1.0, min(1.0, cos))))))
    return out


def read_path(spec):
    """NAME=WxH:FILE -> (name, (w, h), [(x, y)])."""
    name, sep, rest = spec.partition("=")
    size, sep2, path = rest.partition(":")
    w, x, h = size.partition("x")
    if not (sep and sep2 and x and name) or not w.isdigit() or not h.isdigit():
        raise ValueError(f"--path wants NAME=WxH:FILE, not {spec!r}")
    pts = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                a, b = line.split(",")
                pts.append((float(a), float(b)))
    return name, (int(w), int(h)), pts


GRID_SHIFTS = [(0.0, 0.0), (0.5, 0.0), (0.0, 0.5), (0.5, 0.5)]


# ---------------------------------------------------------------- the XML as written

def xml_options(layer_el):
    """The attributes a <layer> element gives: its <Option type="Map"> or its <prop k v>."""
    opts = {}
    omap = layer_el.find("Option")
    if omap is not None:
        for o in omap.findall("Option"):
            if o.get("name") is not None and o.get("value") is not None:
                opts[o.get("name")] = o.get("value")
    for p in layer_el.findall("prop"):
        opts.setdefault(p.get("k"), p.get("v"))
    return opts


def xml_symbol_tree(sym_el):
    """[(class, options, sub-symbol tree or None)] of a <symbol> element."""
    layers = []
    for lay in sym_el.findall("layer"):
        sub = lay.find("symbol")
        layers.append((lay.get("class"), xml_options(lay),
                       xml_symbol_tree(sub) if sub is not None else None))
    return layers


def read_expected(path):
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as exc:
        raise SystemExit2(f"cannot read {path}: {exc}")
    if root.tag != "qgis_style":
        raise SystemExit2(f"{path}: the root element is <{root.tag}>, not <qgis_style>")
    symbols_el = root.find("symbols")
    expected = []
    for sym in (symbols_el.findall("symbol") if symbols_el is not None else []):
        expected.append((sym.get("name"), sym.get("type"), xml_symbol_tree(sym)))
    return expected


class SystemExit2(Exception):
    pass


# ---------------------------------------------------------------- comparison with what QGIS read

def same_value(written, read):
    if written == read:
        return True
    try:
        if math.isclose(float(written), float(read), rel_tol=1e-9, abs_tol=1e-12):
            return True
    except (TypeError, ValueError):
        pass
    if "," in written or ";" in written:
        sep = ";" if ";" in written else ","
        try:
            a = [float(x) for x in written.split(sep)]
            b = [float(x) for x in str(read).split(sep)]
            return len(a) == len(b) and all(math.isclose(x, y) for x, y in zip(a, b))
        except ValueError:
            pass
    return False


def expressions_of(layer):
    """(what, expression text) of every expression the layer uses."""
    found = []
    dd = layer.dataDefinedProperties()
    for key in dd.propertyKeys():
        prop = dd.property(key)
        if prop.isActive() and prop.propertyType() == QgsProperty.ExpressionBasedProperty:
            name = type(layer).propertyDefinitions().get(key)
            found.append((f"data-defined {name.name() if name else key}", prop.expressionString()))
    if layer.layerType() == "GeometryGenerator":
        found.append(("geometry expression", layer.geometryExpression()))
    return found


def try_geometry_expression(text):
    """Evaluates a geometry generator's expression on a straight 200 px line, and when that gives
    nothing, on one of 100000 px (a pattern may start further along than 200 px)."""
    expr = QgsExpression(text)
    for length in (200, 100000):
        ctx = QgsExpressionContext()
        ctx.appendScopes(QgsExpressionContextUtils.globalProjectLayerScopes(None))
        feat = QgsFeature()
        feat.setGeometry(QgsGeometry.fromPolylineXY([QgsPointXY(0, 0), QgsPointXY(length, 0)]))
        ctx.setFeature(feat)
        value = expr.evaluate(ctx)
        if expr.hasEvalError():
            return f"does not evaluate on a line of {length} px: {expr.evalErrorString()}"
        if isinstance(value, QgsGeometry) and not value.isEmpty():
            return None
    return "gives no geometry on a straight line of 200 px or of 100000 px"


def compare_symbol(symbol, tree, where, problems):
    classes = [layer.layerType() for layer in symbol.symbolLayers()]
    wanted = [cls for cls, _, _ in tree]
    if classes != wanted:
        problems.append(f"{where}: layers {wanted} written, {classes} read")
        return
    for i, (layer, (cls, opts, subtree)) in enumerate(zip(symbol.symbolLayers(), tree)):
        at = f"{where} layer {i} ({cls})"
        props = layer.properties()
        for key, value in opts.items():
            if key not in props:
                problems.append(f"{at}: attribute {key!r} is unknown to QGIS")
            elif not same_value(value, props[key]):
                problems.append(f"{at}: {key} = {value!r} written, {props[key]!r} read")
        for what, text in expressions_of(layer):
            expr = QgsExpression(text)
            if expr.hasParserError():
                problems.append(f"{at}: {what} does not parse: "
                                f"{' '.join(expr.parserErrorString().split())}")
            elif what == "geometry expression":
                err = try_geometry_expression(text)
                if err:
                    problems.append(f"{at}: {what} {err}")
        sub = layer.subSymbol()
        if (subtree is None) != (sub is None) and subtree:
            problems.append(f"{at}: sub-symbol written but not read")
        elif sub is not None and subtree is not None:
            compare_symbol(sub, subtree, f"{at} sub-symbol", problems)


# ---------------------------------------------------------------- drawing

def variables_scope(variables):
    scope = QgsExpressionContextScope("validation")
    for name, value in variables.items():
        scope.setVariable(name, value)
    return scope


def render_preview(symbol, variables):
    w, h = STRAIGHT_SIZE
    if not variables:
        return symbol.asImage(QSize(w, h))
    img = QImage(w, h, QImage.Format_ARGB32_Premultiplied)
    img.fill(Qt.transparent)
    painter = QPainter(img)
    ctx = QgsRenderContext.fromQPainter(painter)
    ctx.setFlag(QgsRenderContext.Antialiasing, True)
    ectx = QgsExpressionContext()
    ectx.appendScopes(QgsExpressionContextUtils.globalProjectLayerScopes(None))
    ectx.appendScope(variables_scope(variables))
    ctx.setExpressionContext(ectx)
    symbol.drawPreviewIcon(painter, QSize(w, h), ctx)
    painter.end()
    return img


def pixel_map_settings(layer, size):
    """Map settings that draw layer into a picture of size, one map unit per pixel (y up), at 96 dpi,
    antialiased, on white."""
    w, h = size
    settings = QgsMapSettings()
    settings.setLayers([layer])
    settings.setOutputSize(QSize(w, h))
    settings.setOutputDpi(96)
    settings.setExtent(QgsRectangle(0, 0, w, h))
    settings.setBackgroundColor(QColor(255, 255, 255))
    settings.setFlag(QgsMapSettings.Antialiasing, True)
    return settings


def render_map(symbol, device_points, size, variables):
    """Draws one line feature with the symbol; map units are pixels, y up."""
    w, h = size
    layer = QgsVectorLayer("LineString", "line", "memory")
    feat = QgsFeature()
    feat.setGeometry(QgsGeometry.fromPolylineXY([QgsPointXY(x, h - y) for x, y in device_points]))
    layer.dataProvider().addFeatures([feat])
    no_simplify = QgsVectorSimplifyMethod()
    no_simplify.setSimplifyHints(QgsVectorSimplifyMethod.NoSimplification)
    layer.setSimplifyMethod(no_simplify)
    layer.setRenderer(QgsSingleSymbolRenderer(symbol.clone()))
    for name, value in variables.items():
        QgsExpressionContextUtils.setLayerVariable(layer, name, value)

    settings = pixel_map_settings(layer, size)
    img = QImage(w, h, QImage.Format_ARGB32_Premultiplied)
    img.fill(QColor(255, 255, 255))
    painter = QPainter(img)
    job = QgsMapRendererCustomPainterJob(settings, painter)
    job.renderSynchronously()
    painter.end()
    errors = [f"{e.layerID}: {e.message}" for e in job.errors()]
    return img, errors, settings.mapUnitsPerPixel()


def on_white(img):
    out = QImage(img.size(), QImage.Format_RGB32)
    out.fill(QColor(255, 255, 255))
    p = QPainter(out)
    p.drawImage(0, 0, img)
    p.end()
    return out


def ink(img):
    """Pixels clearly darker or more coloured than the white background."""
    img = on_white(img)
    if numpy is not None:
        img = img.convertToFormat(QImage.Format_RGB32)
        ptr = img.constBits()
        ptr.setsize(img.sizeInBytes())
        rows = numpy.frombuffer(ptr, numpy.uint8).reshape(img.height(), img.bytesPerLine())
        px = rows[:, :img.width() * 4].reshape(img.height(), img.width(), 4).astype(numpy.int32)
        dark = (255 * 3 - px[:, :, 0] - px[:, :, 1] - px[:, :, 2]) > 96
        return {(int(x), int(y)) for y, x in zip(*numpy.nonzero(dark))}
    mask = set()
    for y in range(img.height()):
        for x in range(img.width()):
            c = QColor(img.pixel(x, y))
            if (255 * 3 - c.red() - c.green() - c.blue()) > 96:
                mask.add((x, y))
    return mask


def near(mask, other):
    """The share of mask's pixels that have a pixel of other within one pixel."""
    if not mask:
        return 1.0
    hits = sum(1 for x, y in mask
               if any((x + dx, y + dy) in other for dx in (-1, 0, 1) for dy in (-1, 0, 1)))
    return hits / len(mask)


def ink_agreement(reference, drawn):
    """(overlap of the two inks, share of the intended ink with drawn ink within 1 px, share of
    the drawn ink with intended ink within 1 px)."""
    a, b = ink(reference), ink(drawn)
    union = a | b
    return (len(a & b) / len(union) if union else 1.0), near(a, b), near(b, a)


def write_sheet(path, rows, zoom):
    label_w, pad = 150, 8
    cols = max(len(images) for _, images in rows)
    col_w = [0] * cols
    for _, images in rows:
        for i, (_, img) in enumerate(images):
            col_w[i] = max(col_w[i], img.width() * zoom)
    row_h = [max(img.height() * zoom for _, img in images) + 18 for _, images in rows]
    width = label_w + sum(col_w) + pad * (cols + 1)
    height = sum(row_h) + pad * (len(rows) + 1)
    sheet = QImage(width, height, QImage.Format_RGB32)
    sheet.fill(QColor(235, 235, 235))
    p = QPainter(sheet)
    p.setFont(QFont("Sans", 9))
    y = pad
    for (name, images), rh in zip(rows, row_h):
        p.setPen(QColor(0, 0, 0))
        p.drawText(QRect(4, y, label_w - 8, rh), Qt.AlignLeft | Qt.AlignVCenter, name)
        x = label_w + pad
        for i, (title, img) in enumerate(images):
            p.drawText(QPointF(x, y + 12), title)
            big = on_white(img).scaled(img.width() * zoom, img.height() * zoom,
                                       Qt.IgnoreAspectRatio, Qt.FastTransformation)
            p.drawImage(x, y + 16, big)
            x += col_w[i] + pad
        y += rh + pad
    p.end()
    sheet.save(path)


# ---------------------------------------------------------------- main

def parse_args(argv):
    ap = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].replace("usage: ", "", 1),
                                 description=__doc__.split("\n\n")[0])
    ap.add_argument("style")
    ap.add_argument("outdir")
    ap.add_argument("--var", action="append", default=[])
    ap.add_argument("--user-color")
    ap.add_argument("--reference")
    ap.add_argument("--zoom", type=int, default=3)
    ap.add_argument("--path", action="append", default=[])
    ap.add_argument("--import-only", action="store_true")
    args = ap.parse_args(argv)
    try:
        args.paths = [read_path(p) for p in args.path]
    except (OSError, ValueError) as exc:
        ap.error(str(exc))
    variables = {}
    for item in args.var:
        name, sep, value = item.partition("=")
        if not sep or not name:
            ap.error(f"--var wants NAME=VALUE, not {item!r}")
        variables[name] = value
    if args.user_color is not None and not QColor.isValidColor(args.user_color):
        ap.error(f"--user-color: {args.user_color!r} is not a colour")
    if not 1 <= args.zoom <= 8:
        ap.error("--zoom wants 1..8")
    return args, variables


def main(argv):
    args, variables = parse_args(argv)
    try:
        expected = read_expected(args.style)
    except SystemExit2 as exc:
        print(f"error: {exc}", file=sys.stderr)
        return 2
    if not expected:
        print(f"error: {args.style} holds no <symbol>", file=sys.stderr)
        return 2
    try:
        os.makedirs(args.outdir, exist_ok=True)
    except OSError as exc:
        print(f"error: cannot make {args.outdir}: {exc}", file=sys.stderr)
        return 2

    app = QgsApplication([], False)
    app.initQgis()
    try:
        return run(args, variables, expected)
    finally:
        app.exitQgis()


def calibrate(paths, reference, variables):
    """The half-pixel shift per path under which a QGIS solid line covers our solid line best."""
    if not paths:
        return {}
    solid = QgsLineSymbol.createSimple({"line_color": "0,0,0,255", "line_width": "1", "line_width_unit": "Pixel",
                                        "capstyle": "flat", "joinstyle": "round"})
    shifts = {}
    for pname, size, pts in paths:
        ref = QImage(os.path.join(reference or "", f"@solid@{pname}.png"))
        if ref.isNull():
            continue
        best = None
        for dx, dy in GRID_SHIFTS:
            drawn, _, _ = render_map(solid, [(x + dx, y + dy) for x, y in pts], size, variables)
            iou, a, b = ink_agreement(ref, drawn)
            if best is None or iou > best[0]:
                best = (iou, a, b, (dx, dy))
        shifts[pname] = best[3]
        print(f"grid {pname}: shift {best[3][0]:g},{best[3][1]:g} | solid line overlap {best[0]:.2f},"
              f" within 1 px {best[1]:.2f} / {best[2]:.2f}")
    return shifts


def run(args, variables, expected):
    style = QgsStyle()
    style.createMemoryDatabase()
    if not style.importXml(args.style):
        print(f"error: QGIS did not import {args.style}: {style.errorString()}", file=sys.stderr)
        return 2

    zig = zigzag_points()
    print(f"QGIS {Qgis.QGIS_VERSION} | straight line 210 px"
          f" | zigzag corners {inside_angles(zig)} deg inside")
    shifts = calibrate(args.paths, args.reference, variables)
    failed = False
    rows = []
    for name, sym_type, tree in expected:
        symbol = style.symbol(name)
        if symbol is None:
            print(f"MISSING {name}: not in the imported style (QGIS dropped it)")
            failed = True
            continue
        problems = []
        if sym_type != "line":
            problems.append(f"type {sym_type!r}, not 'line'")
        compare_symbol(symbol, tree, name, problems)
        if args.user_color:
            symbol.setColor(QColor(args.user_color))
        if args.import_only:
            layers = ", ".join(layer.layerType() for layer in symbol.symbolLayers())
            failed = failed or bool(problems)
            print(f"{'BAD' if problems else 'ok '} {name}: [{layers}]")
            for prob in problems:
                print(f"    {prob}")
            continue

        preview = render_preview(symbol, variables)
        straight, errs1, mupp = render_map(symbol, STRAIGHT_LINE, STRAIGHT_SIZE, variables)
        zigzag, errs2, _ = render_map(symbol, zig, ZIGZAG_SIZE, variables)
        problems += [f"render error {e}" for e in errs1 + errs2]
        if not math.isclose(mupp, 1.0, rel_tol=1e-6):
            problems.append(f"map units per pixel is {mupp}, not 1")
        files = {"preview": preview, "straight": straight, "zigzag": zigzag}
        for kind, img in files.items():
            if not img.save(os.path.join(args.outdir, f"{name}_{kind}.png")):
                problems.append(f"cannot write {name}_{kind}.png")

        images = []
        extra = ""
        if args.reference:
            ref_path = os.path.join(args.reference, f"{name}.png")
            ref = QImage(ref_path)
            if not ref.isNull():
                images.append(("intended", ref))
                if ref.size() == straight.size():
                    iou, ref_near, drawn_near = ink_agreement(ref, straight)
                    extra = (f" | ink vs intended: overlap {iou:.2f}, within 1 px"
                             f" {ref_near:.2f} / {drawn_near:.2f}")
                else:
                    extra = " | intended picture has another size"
        images += [("preview", preview), ("straight", straight), ("zigzag", zigzag)]
        for pname, size, pts in args.paths:
            dx, dy = shifts.get(pname, (0.5, 0.5))
            drawn, errs, _ = render_map(symbol, [(x + dx, y + dy) for x, y in pts], size, variables)
            problems += [f"render error along {pname}: {e}" for e in errs]
            drawn.save(os.path.join(args.outdir, f"{name}@{pname}.png"))
            ref = QImage(os.path.join(args.reference or "", f"{name}@{pname}.png"))
            if ref.isNull() or ref.size() != drawn.size():
                extra += f" | along {pname}: no reference"
            else:
                _, ref_near, drawn_near = ink_agreement(ref, drawn)
                extra += f" | along {pname}: within 1 px {ref_near:.2f} / {drawn_near:.2f}"
                images += [(f"{pname} intended", ref), (f"{pname} QGIS", drawn)]
        rows.append((name, images))

        layers = ", ".join(layer.layerType() for layer in symbol.symbolLayers())
        if problems:
            failed = True
            print(f"BAD {name}: [{layers}]" + extra)
            for prob in problems:
                print(f"    {prob}")
        else:
            print(f"ok  {name}: [{layers}]" + extra)

    if rows:
        write_sheet(os.path.join(args.outdir, "sheet.png"), rows, args.zoom)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
