// A map drawn with the renderer: its calls are the renderer's own along each feature's path on
// the picture, features in file order, culled to the view.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QImage>
#include <QPainter>

#include "mapdata/mapdata.h"
#include "mapdata/mappainter.h"
#include "mapdata/mapscene.h"
#include "mapdata/mapview.h"
#include "mapfixtures.h"
#include "penfile/linepath.h"
#include "penfile/renderer.h"
#include "platform/recordingdc.h"

namespace {

using Call = CRecordingDC::Call;
using Styles = std::vector<std::unique_ptr<CLineStyle>>;

// Compares two recordings call by call. The sizes are asserted first, so that the loop never reads
// past the shorter one. The brush counts only for polygons, the calls that fill.
void ExpectSameCalls(const std::vector<Call>& got, const std::vector<Call>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].points, want[i].points);
        EXPECT_EQ(got[i].pen, want[i].pen);
        if (got[i].kind == CRecordingDC::Kind::Polygon) {
            EXPECT_EQ(got[i].brush, want[i].brush);
        }
    }
}

// Takes map points to the coordinates the renderer works in. The expected calls in this file are
// built from these points, so the half pixel taken off here has to agree with what the scene does.
std::vector<PathPoint> OnPicture(const CMapTransform& view, const std::vector<MapPoint>& points)
{
    std::vector<PathPoint> out;
    for (const MapPoint& p : points) {
        const PathPoint q = view.ToPixel(p);
        // The renderer lights the pixel at each whole coordinate: a pixel's centre is its position.
        out.push_back({q.x - 0.5, q.y - 0.5});
    }
    return out;
}

// Rounds halves up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round
// would give -3. Points on both sides of zero are thus rounded the same way.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// What drawing the features of layer one by one with the renderer gives, as the map should draw
// them: a fill polygon, then each line along its own path.
std::vector<Call> ExpectedCalls(const MapLayer& layer, const CMapTransform& view, const Styles& styles,
                                const MapDrawSettings& settings)
{
    CRecordingDC dc;
    for (const MapFeature& f : layer.features) {
        // Points and texts are not drawn, so they add no calls.
        if (f.kind != MapFeatureKind::Line)
            continue;
        // PenOf has the settings' overrides and default pen worked in, so the code below needs no
        // case for them.
        const MapPen pen = settings.PenOf(f);
        if (f.fill) {
            // All rings go into one Polygon call. Each ring is closed with its own first point,
            // and each one after the first then goes back to the very first point: rings A B C and
            // D E F give A B C A D E F D A. The links between rings are run both ways and so
            // enclose nothing. A part must have at least one point, since polygon[start] is read.
            std::vector<POINT> polygon;
            for (const MapPart& part : f.parts) {
                const std::size_t start = polygon.size();
                for (const PathPoint& p : OnPicture(view, part.points))
                    polygon.push_back({Round(p.x), Round(p.y)});
                polygon.push_back(polygon[start]);
                if (start > 0)
                    polygon.push_back(polygon[0]);
            }
            const HGDIOBJ brush = dc.CreateSolidBrush(*f.fill);
            dc.SelectObject(brush);
            // No outline comes with the fill: the border is drawn afterwards by the line style.
            dc.SelectStockObject(NULL_PEN);
            dc.Polygon(polygon.data(), static_cast<int>(polygon.size()));
            // Stock objects are selected again before the brush is deleted, because GDI does not
            // allow deleting an object that is still selected. The calls follow the same order
            // with the pen below.
            dc.SelectStockObject(BLACK_PEN);
            dc.SelectStockObject(BLACK_BRUSH);
            dc.DeleteObject(brush);
        }
        // Each part is drawn as a path of its own, so the pattern starts afresh on it.
        for (const MapPart& part : f.parts) {
            const std::vector<PathPoint> points = OnPicture(view, part.points);
            // The pattern number is the index into the styles. One past the end, such as 140 with
            // 80 styles, falls through to a solid line.
            if (pen.pattern < static_cast<int>(styles.size())) {
                DrawLineStyleAlong(*styles[static_cast<std::size_t>(pen.pattern)], &dc, CPolylinePath(points, part.ring),
                                   settings.scale, pen.color, pen.width);
            } else {
                std::vector<POINT> line;
                for (const PathPoint& p : points)
                    line.push_back({Round(p.x), Round(p.y)});
                // At scale 1 the width is passed on as it is, even 0. At a larger scale it counts
                // as at least 1 before it is multiplied, so width 0 at scale 3 gives 3 pixels.
                const HGDIOBJ solid = dc.CreatePen(pen.color, settings.scale == 1 ? pen.width : std::max(pen.width, 1) * settings.scale);
                dc.SelectObject(solid);
                dc.Polyline(line.data(), static_cast<int>(line.size()));
                dc.SelectStockObject(BLACK_PEN);
                dc.DeleteObject(solid);
            }
        }
    }
    return dc.calls;
}

// Fixture for the tests on a small map with features of several kinds. SetUp writes it as a MIF
// file to a temporary folder and reads it back, so the tests work on data that went through the
// reader. The file stays in the folder for the length of the test, where the conversion test picks
// it up again.
class MapDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const MapReadResult read = ReadMapData(WriteMif(dir.path().toStdString(), "kinds", kKindsObjects, kKindsObjectCount));
        ASSERT_TRUE(read.ok) << read.message;
        data = read.data;
    }
    QTemporaryDir dir;
    MapData data;
    Styles styles = MapTestStyles(80);   // patterns up to 79: 140 is missing
};

TEST_F(MapDrawing, CallsAreTheRenderersAlongEachFeaturesPath)
{
    const CMapScene scene(data);
    struct Case {
        MapBounds extent;
        int width, height, scale;
    };
    // The cases vary the extent, the picture's shape and the scale together: a wide and a tall
    // picture at scale 1, a fixed extent larger than the default at scale 2, and a square extent
    // on a wide 257x131 picture at scale 3.
    const Case cases[] = {
        {DefaultMapExtent(scene.Bounds()), 640, 480, 1},
        {DefaultMapExtent(scene.Bounds()), 300, 700, 1},
        {MapBounds{-100, -100, 1100, 800}, 1200, 900, 2},
        {MapBounds{0, 0, 1000, 1000}, 257, 131, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " scale " + std::to_string(c.scale));
        const CMapTransform view = CMapTransform::Fit(c.extent, c.width, c.height);
        MapDrawSettings settings;
        settings.scale = c.scale;
        CRecordingDC dc;
        MapDrawReport report;
        scene.Draw(&dc, view, styles, settings, &report);
        ExpectSameCalls(dc.calls, ExpectedCalls(data.layers[0], view, styles, settings));
        // Every pen and brush the scene created must have been deleted again.
        EXPECT_EQ(dc.LiveObjectCount(), 0);
    }
}

TEST_F(MapDrawing, EachSectionAndRingStartsItsOwnPatternAndRingsClose)
{
    // Feature 3 has two sections; feature 7 two rings.
    const CMapTransform view = CMapTransform::Fit(DefaultMapExtent(data.Bounds()), 500, 500);
    // The features are numbered from 1 in the comments and from 0 in the vector, so feature 3 is
    // index 2.
    const MapFeature& sections = data.layers[0].features[2];
    // The feature is drawn alone in a map of its own, then each of its sections is drawn directly
    // with the renderer. The layer needs the bounds as well as the feature, since the scene draws
    // only what lies in view.
    CRecordingDC whole, first, second;
    MapLayer one;
    one.features = {sections};
    one.bounds = sections.bounds;
    MapData only;
    only.layers = {one};
    CMapScene(only).Draw(&whole, view, styles, {});
    const CLineStyle& style = *styles[73];
    DrawLineStyleAlong(style, &first, CPolylinePath(OnPicture(view, sections.parts[0].points), false), 1, RGB(255, 0, 0), 3);
    DrawLineStyleAlong(style, &second, CPolylinePath(OnPicture(view, sections.parts[1].points), false), 1, RGB(255, 0, 0), 3);
    // The two recordings put end to end equal the scene's calls only if the second section starts
    // its pattern anew. A pattern carried over from the first section would shift its pieces.
    std::vector<Call> both = first.calls;
    both.insert(both.end(), second.calls.begin(), second.calls.end());
    ExpectSameCalls(whole.calls, both);

    // A ring's line runs on through its first point: the last piece ends where the first began.
    const MapFeature& rings = data.layers[0].features[6];
    CRecordingDC ring;
    DrawLineStyleAlong(*styles[2], &ring, CPolylinePath(OnPicture(view, rings.parts[0].points), true), 1, 0, 1);
    ASSERT_FALSE(ring.calls.empty());
    // The ring's first point on the picture, with the same half pixel and rounding as the expected
    // calls.
    const POINT start{Round(view.ToPixel(rings.parts[0].points[0]).x - 0.5), Round(view.ToPixel(rings.parts[0].points[0]).y - 0.5)};
    EXPECT_EQ(ring.calls.back().points.back(), start);
    EXPECT_EQ(ring.Of(CRecordingDC::Kind::Line).size(), 3u);
}

TEST_F(MapDrawing, AMissingPatternIsDrawnSolidAndReported)
{
    const CMapScene scene(data);
    const CMapTransform view = CMapTransform::Fit(DefaultMapExtent(scene.Bounds()), 800, 600);
    CRecordingDC dc;
    MapDrawReport report;
    scene.Draw(&dc, view, styles, {}, &report);
    // A solid line is recorded as a Polyline call, which sets the fallback apart from the pieces
    // of a line style.
    const std::vector<Call> polylines = dc.Of(CRecordingDC::Kind::Polyline);
    const std::vector<PathPoint> line = OnPicture(view, data.layers[0].features[3].parts[0].points);
    const std::vector<POINT> expected = {{Round(line[0].x), Round(line[0].y)}, {Round(line[1].x), Round(line[1].y)}};
    ASSERT_FALSE(polylines.empty());
    EXPECT_EQ(polylines.back().points, expected);
    EXPECT_EQ(polylines.back().pen, (CDC::Pen{RGB(0, 0, 0), 1, false}));

    EXPECT_EQ(report.missing, (std::map<int, int>{{140, 1}}));
    // The feature with the missing pattern is counted here too, because it was drawn, though
    // solid. The counts add up to 7 lines and regions; the one point and the one text are counted
    // apart.
    EXPECT_EQ(report.drawn, (std::map<int, int>{{2, 2}, {5, 2}, {13, 1}, {73, 1}, {140, 1}}));
    EXPECT_EQ(report.points, 1);
    EXPECT_EQ(report.texts, 1);
    EXPECT_FALSE(report.Complete());
    EXPECT_EQ(report.Lines(kDefaultMapPen),
              (std::vector<std::string>{"pattern 2: 2 features", "pattern 5: 2 features", "pattern 13: 1 feature",
                                        "pattern 73: 1 feature", "pattern 140: 1 feature, not in this pen file",
                                        "skipped: 1 feature, points are not drawn",
                                        "skipped: 1 feature, text is not drawn"}));

    // With pattern 140 in the file, it is drawn as the line style.
    const Styles more = MapTestStyles(141);
    // MapTestStyles(141) holds patterns 0 to 140, so the last index is the one that was missing.
    MapDrawReport full;
    CRecordingDC again;
    scene.Draw(&again, view, more, {}, &full);
    EXPECT_TRUE(full.missing.empty());
    ExpectSameCalls(again.calls, ExpectedCalls(data.layers[0], view, more, {}));
}

TEST_F(MapDrawing, OnePenForAllAndOnePatternForAll)
{
    const CMapScene scene(data);
    const CMapTransform view = CMapTransform::Fit(DefaultMapExtent(scene.Bounds()), 640, 480);
    MapDrawSettings all;
    // Replaces pattern, width and colour alike, so all 7 drawn features are counted under pattern
    // 9, whatever pens they have.
    all.penForAll = MapPen{9, 2, RGB(1, 2, 3)};
    CRecordingDC dc;
    MapDrawReport report;
    scene.Draw(&dc, view, styles, all, &report);
    ExpectSameCalls(dc.calls, ExpectedCalls(data.layers[0], view, styles, all));
    EXPECT_EQ(report.drawn, (std::map<int, int>{{9, 7}}));

    MapDrawSettings pattern;
    pattern.patternForAll = 12;
    // Only the pattern is replaced: the feature keeps its own width 3 and red. A feature without a
    // pen, below, gets width 1 and black with the pattern 12.
    EXPECT_EQ(pattern.PenOf(data.layers[0].features[2]), (MapPen{12, 3, RGB(255, 0, 0)}));
    MapFeature bare;
    EXPECT_EQ(pattern.PenOf(bare), (MapPen{12, 1, RGB(0, 0, 0)}));
}

TEST_F(MapDrawing, FeaturesWithoutAPenUseTheDefaultPen)
{
    // The features come back from the GeoPackage without pens, which gives the default pen
    // something to do. The source is the MIF file that SetUp left in the folder.
    const std::string gpkg = dir.path().toStdString() + "/kinds.gpkg";
    QString error;
    ASSERT_TRUE(ConvertMapData(dir.path().toStdString() + "/kinds.mif", gpkg, "GPKG", &error)) << error.toStdString();
    const MapReadResult read = ReadMapData(gpkg);
    ASSERT_TRUE(read.ok) << read.message;
    const CMapScene scene(read.data);
    const CMapTransform view = CMapTransform::Fit(DefaultMapExtent(scene.Bounds()), 640, 480);
    MapDrawSettings settings;
    // Other values than the built-in default, so that a scene that ignored the setting would not
    // pass.
    settings.defaultPen = MapPen{7, 2, RGB(0, 128, 0)};
    CRecordingDC dc;
    MapDrawReport report;
    scene.Draw(&dc, view, styles, settings, &report);
    ExpectSameCalls(dc.calls, ExpectedCalls(read.data.layers[0], view, styles, settings));
    EXPECT_EQ(report.withoutPen, 7);
    EXPECT_EQ(report.drawn, (std::map<int, int>{{7, 7}}));
    // The pen is written with the width first, then the pattern, then the colour in hex, so
    // MapPen{7, 2, ...} reads as (2, 7, ...).
    EXPECT_EQ(report.Lines(settings.defaultPen)[1], "7 features without a pen of their own, drawn with Pen (2, 7, #008000)");
}

TEST(MapExtent, MapsOntoThePictureExactlyAndWidensToOneScale)
{
    struct Case {
        MapBounds extent;
        int w, h;
        MapPoint point;
        PathPoint expected;
    };
    // The map's y grows upwards and the picture's downwards. In the third case 100x50 units fall
    // on 200x100 pixels, 2 pixels to a unit, so the point (25, 40) lands at x = 25 * 2 = 50 and y
    // = (50 - 40) * 2 = 20. In the last case the width alone gives 10 pixels to a unit, and y = 5
    // is put at half the height, 25.
    const Case cases[] = {
        // Same aspect: the extent's corners are the picture's.
        {{0, 0, 100, 50}, 200, 100, {0, 50}, {0, 0}},
        {{0, 0, 100, 50}, 200, 100, {100, 0}, {200, 100}},
        {{0, 0, 100, 50}, 200, 100, {25, 40}, {50, 20}},
        {{-10, -20, 10, 20}, 100, 200, {0, 0}, {50, 100}},
        {{1000, 5000, 1010, 5010}, 10, 10, {1000.25, 5009.75}, {0.25, 0.25}},
        // Too wide for the picture: taller about its centre (y from -50 to 150 on 100 px).
        {{0, 0, 200, 100}, 100, 100, {0, 150}, {0, 0}},
        {{0, 0, 200, 100}, 100, 100, {100, 50}, {50, 50}},
        {{0, 0, 200, 100}, 100, 100, {200, 0}, {100, 75}},
        // Too tall: wider about its centre (x from -150 to 250 on 400 px).
        {{0, 0, 100, 100}, 400, 100, {0, 100}, {150, 0}},
        {{0, 0, 100, 100}, 400, 100, {-150, 0}, {0, 100}},
        // No height: the width decides.
        {{0, 5, 10, 5}, 100, 50, {0, 5}, {0, 25}},
    };
    for (const Case& c : cases) {
        const CMapTransform t = CMapTransform::Fit(c.extent, c.w, c.h);
        const PathPoint p = t.ToPixel(c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.w << "x" << c.h << " at " << c.point.x << "," << c.point.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.w << "x" << c.h << " at " << c.point.x << "," << c.point.y;
        // ToMap must undo ToPixel, for points outside the original extent as well.
        const MapPoint back = t.ToMap(p.x, p.y);
        EXPECT_NEAR(back.x, c.point.x, 1e-9);
        EXPECT_NEAR(back.y, c.point.y, 1e-9);
    }
    // The default extent is the data's grown by 2%, 1% on each side.
    const MapBounds e = DefaultMapExtent({0, 0, 100, 200});
    EXPECT_NEAR(e.minX, -1, 1e-12);
    EXPECT_NEAR(e.maxX, 101, 1e-12);
    EXPECT_NEAR(e.minY, -2, 1e-12);
    EXPECT_NEAR(e.maxY, 202, 1e-12);
    // Empty data still gives an extent with a size, so a view can be fitted to a map without
    // features.
    EXPECT_EQ(DefaultMapExtent({}), (MapBounds{0, 0, 1, 1}));
}

TEST(MapExtent, ZoomKeepsThePointUnderThePointerAndPanMovesByPixels)
{
    const CMapTransform t = CMapTransform::Fit({0, 0, 100, 100}, 200, 200);
    for (const double zoom : {2.0, 0.5, 1.25}) {
        // At 2 pixels to a unit, pixel (37, 151) shows the map point (18.5, 24.5). That point must
        // stay under the pixel at each zoom while the scale is multiplied by the factor.
        const CMapTransform z = t.ZoomedAbout(37, 151, zoom);
        const MapPoint before = t.ToMap(37, 151);
        const MapPoint after = z.ToMap(37, 151);
        EXPECT_NEAR(before.x, after.x, 1e-9);
        EXPECT_NEAR(before.y, after.y, 1e-9);
        EXPECT_DOUBLE_EQ(z.Scale(), t.Scale() * zoom);
    }
    // The map point (50, 50) is at pixel (100, 100) before the move. Panning shifts the picture's
    // content by the given pixels, so it ends at (110, 80).
    const CMapTransform p = t.Panned(10, -20);
    const PathPoint moved = p.ToPixel({50, 50});
    EXPECT_NEAR(moved.x, 110, 1e-9);
    EXPECT_NEAR(moved.y, 80, 1e-9);
}

// Many small lines and a few long ones, at random.
MapData RandomLayer(int count, unsigned seed)
{
    // A fixed seed makes the layer the same at each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, 1000), step(-20, 20);
    MapLayer layer;
    layer.name = "random";
    for (int i = 0; i < count; ++i) {
        MapFeature f;
        f.kind = MapFeatureKind::Line;
        f.fid = i;
        MapPart part;
        MapPoint p{at(random), at(random)};
        // Every 50th feature is a single segment between two random places, which may cross the
        // whole map. The others have four points, each at most 20 units from the last in x and in
        // y. In 5000 features 100 are long, so a search has to deal with both large and small
        // bounds.
        const int n = i % 50 == 0 ? 2 : 4;
        for (int k = 0; k < n; ++k) {
            part.points.push_back(p);
            // The bounds take in the point before p moves on, so the place worked out after the
            // last point is not counted.
            f.bounds.Include(p);
            p = i % 50 == 0 ? MapPoint{at(random), at(random)} : MapPoint{p.x + step(random), p.y + step(random)};
        }
        f.parts.push_back(part);
        // The patterns run from 3 to 12, so a caller needs at least 13 styles to have none
        // missing.
        f.pen = MapPen{3 + i % 10, 1, RGB(0, 0, 0)};
        // Must come before the feature is moved into the layer, after which f is no longer to be
        // read.
        layer.bounds.Include(f.bounds);
        layer.features.push_back(std::move(f));
    }
    MapData data;
    data.layers.push_back(std::move(layer));
    return data;
}

TEST(MapScene, FindsExactlyTheFeaturesInAnAreaInFileOrder)
{
    const MapData data = RandomLayer(5000, 7);
    const CMapScene scene(data);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(-100, 1100), size(0, 300);
    for (int trial = 0; trial < 200; ++trial) {
        // Areas start up to 100 units outside the data and are at most 300 units on a side, so
        // some lie partly or wholly off the map and may find nothing.
        const double x = at(random), y = at(random);
        const MapBounds area{x, y, x + size(random), y + size(random)};
        std::vector<CMapScene::FeatureRef> expected;
        // Tests every feature in turn, which gives the right answer without any index and in file
        // order. The comparison below is of whole lists, so a wrong order or a feature found twice
        // fails as well.
        for (int i = 0; i < 5000; ++i)
            if (data.layers[0].features[static_cast<std::size_t>(i)].bounds.Intersects(area))
                expected.push_back({0, i});
        EXPECT_EQ(scene.FeaturesIn(area), expected) << "area " << x << "," << y;
    }
}

TEST(MapScene, AZoomedViewDrawsOnlyWhatShows)
{
    const MapData data = RandomLayer(5000, 3);
    const CMapScene scene(data);
    const Styles styles = MapTestStyles(20);
    const CMapTransform fitted = CMapTransform::Fit(DefaultMapExtent(scene.Bounds()), 1000, 1000);
    // Ten times closer about the picture's centre shows a tenth of the extent each way, about a
    // hundredth of its area.
    const CMapTransform zoomed = fitted.ZoomedAbout(500, 500, 10);
    MapDrawReport all, some;
    CRecordingDC a, b;
    scene.Draw(&a, fitted, styles, {}, &all);
    scene.Draw(&b, zoomed, styles, {}, &some);
    int drawnAll = 0, drawnSome = 0;
    for (const auto& [pattern, n] : all.drawn)
        drawnAll += n;
    for (const auto& [pattern, n] : some.drawn)
        drawnSome += n;
    EXPECT_EQ(drawnAll, 5000);
    // Drawn: the features within their line style's reach of the picture, no others.
    const MapBounds shown = zoomed.Extent();
    int near = 0;
    for (const MapFeature& f : data.layers[0].features) {
        // ReachOf is in pixels, here for width 1 at scale 1, and the bounds are in map units, so
        // the reach is divided by the scale. The feature's bounds are widened by it because a line
        // just outside the picture may still have parts of its pattern inside.
        const double margin = CMapScene::ReachOf(styles[static_cast<std::size_t>(f.pen->pattern)].get(), 1, 1) / zoomed.Scale();
        near += MapBounds{f.bounds.minX - margin, f.bounds.minY - margin, f.bounds.maxX + margin, f.bounds.maxY + margin}
                        .Intersects(shown) ? 1 : 0;
    }
    EXPECT_EQ(drawnSome, near);
    EXPECT_GT(drawnSome, 0);
    // A bound well above what shows and far below 5000: it fails if culling is lost, even if the
    // count above were wrong in the same way.
    EXPECT_LT(drawnSome, 500);
}

TEST(MapScene, DeepZoomStaysBounded)
{
    // A line across the data seen a millionfold: cut to the picture instead of drawn for miles.
    MapLayer layer;
    MapFeature f;
    f.kind = MapFeatureKind::Line;
    f.parts.push_back({{{0, 0}, {1000, 1000}}, false});
    f.bounds = {0, 0, 1000, 1000};
    f.pen = MapPen{5, 1, 0};
    layer.features.push_back(f);
    layer.bounds = f.bounds;
    MapData data;
    data.layers.push_back(layer);
    const CMapScene scene(data);
    const Styles styles = MapTestStyles(10);
    // 0.0002 units on 200 pixels make a million pixels to a unit, so the whole line would be a
    // thousand million pixels long each way.
    const CMapTransform deep = CMapTransform::Fit({499.9999, 499.9999, 500.0001, 500.0001}, 200, 200);
    CRecordingDC dc;
    scene.Draw(&dc, deep, styles, {});
    // Enough pieces to show that the line is there, and few enough to show that its pattern was
    // not walked from end to end.
    EXPECT_GT(dc.Of(CRecordingDC::Kind::Line).size(), 10u);
    EXPECT_LT(dc.calls.size(), 10000u);
    // The pieces drawn cross the picture's middle.
    bool crosses = false;
    // The line runs through the map point (500, 500), which is pixel (100, 100). A piece that ends
    // within 10 pixels of it shows that the cut kept the right part of the line.
    for (const Call& c : dc.Of(CRecordingDC::Kind::Line))
        for (const POINT& p : c.points)
            crosses = crosses || (std::abs(p.x - 100) < 10 && std::abs(p.y - 100) < 10);
    EXPECT_TRUE(crosses);
}

TEST(MapScene, AreaOfPatternsCoversTheirFeaturesOnly)
{
    MapLayer layer;
    // Adds a line along the diagonal of b, from its lower left to its upper right, so the bounds
    // are exactly those of the line.
    const auto add = [&](MapBounds b, int pattern) {
        MapFeature f;
        f.kind = MapFeatureKind::Line;
        f.parts.push_back({{{b.minX, b.minY}, {b.maxX, b.maxY}}, false});
        f.bounds = b;
        f.pen = MapPen{pattern, 1, 0};
        layer.features.push_back(f);
        layer.bounds.Include(b);
    };
    add({0, 0, 10, 10}, 5);
    add({990, 990, 1000, 1000}, 6);
    MapData data;
    data.layers.push_back(layer);
    const CMapScene scene(data);
    // 2 pixels to a unit with y turned over: the first line runs from pixel (0, 2000) to (20,
    // 1980), the second from (1980, 20) to (2000, 0).
    const CMapTransform view = CMapTransform::Fit({0, 0, 1000, 1000}, 2000, 2000);
    const Styles styles = MapTestStyles(10);
    const QRegion five = scene.AreaOfPatterns({5}, view, styles, {});
    const QRegion six = scene.AreaOfPatterns({6}, view, styles, {});
    // Pattern 5 lies at the bottom left, 6 at the top right, each with its reach around it.
    const int reach = static_cast<int>(CMapScene::ReachOf(styles[5].get(), 1, 1));
    EXPECT_GT(reach, 8);   // line style 5 has a polygon 4 units above and below
    // The points checked are the middle of the line, a place one pixel inside the reach beyond its
    // upper end, the middle of the picture, and a place 40 pixels further out than the reach. The
    // area may thus be somewhat larger than the reach, but not smaller.
    EXPECT_TRUE(five.contains(QPoint(10, 1990)));
    EXPECT_TRUE(five.contains(QPoint(20 + reach - 1, 1980 - reach + 1)));
    EXPECT_FALSE(five.contains(QPoint(1000, 1000)));
    EXPECT_FALSE(five.contains(QPoint(20 + reach + 40, 1980 - reach - 40)));
    EXPECT_TRUE(six.contains(QPoint(1990, 10)));
    EXPECT_FALSE(six.contains(QPoint(10, 1990)));
    // No feature uses pattern 7, so there is nothing to redraw.
    EXPECT_TRUE(scene.AreaOfPatterns({7}, view, styles, {}).isEmpty());
    MapDrawSettings all;
    // With one pattern for all, both features are drawn with 5, so the area must follow the pen in
    // use and not the feature's own.
    all.patternForAll = 5;
    const QRegion both = scene.AreaOfPatterns({5}, view, styles, all);
    EXPECT_TRUE(both.contains(QPoint(1990, 10)) && both.contains(QPoint(10, 1990)));
    EXPECT_FALSE(both.contains(QPoint(1000, 1000)));
}

TEST(MapScene, AreaOfPatternsFollowsTheLinesAndWhatTheOldLineStyleDrew)
{
    // A long diagonal line: the area runs along it, not over the whole of its bounds.
    MapFeature f;
    f.kind = MapFeatureKind::Line;
    f.parts.push_back({{{100, 100}, {900, 900}}, false});
    f.bounds = {100, 100, 900, 900};
    f.pen = MapPen{2, 1, 0};
    MapData data;
    data.layers.push_back({});
    data.layers[0].features.push_back(f);
    data.layers[0].bounds = f.bounds;
    const CMapScene scene(data);
    // One pixel to a unit with y turned over: the line goes from pixel (100, 900) to (900, 100),
    // so x + y = 1000 along it. That puts (500, 500) and (150, 850) on the line and (850, 850) far
    // off it.
    const CMapTransform view = CMapTransform::Fit({0, 0, 1000, 1000}, 1000, 1000);
    const Styles styles = MapTestStyles(10);
    const QRegion area = scene.AreaOfPatterns({2}, view, styles, {});
    EXPECT_TRUE(area.contains(QPoint(500, 500)));
    EXPECT_TRUE(area.contains(QPoint(150, 850)));
    EXPECT_FALSE(area.contains(QPoint(850, 850)));   // a corner of the bounds, far from the line
    EXPECT_FALSE(area.contains(QPoint(540, 500)));

    // The picture kept was drawn when line style 2 was 41 pixels wide: where that reached is
    // redrawn too.
    Styles wide = MapTestStyles(10);
    // Only the reaches of the old styles are handed over; the scene still gets the present ones.
    // The point (520, 500), 20 pixels to the right of the line, is about 14 from it and so within
    // half of the 41 pixels.
    wide[2] = std::make_unique<CLineStyle>();
    wide[2]->AddPass(CLinePass{PassCode::PenWidthOwn, 41, PassCode::DrawToEnd});
    const QRegion both = scene.AreaOfPatterns({2}, view, styles, {}, MeasureStyleReaches(wide));
    EXPECT_TRUE(both.contains(QPoint(520, 500)));
    EXPECT_TRUE(both.contains(area.boundingRect().center()));
    EXPECT_FALSE(both.contains(QPoint(850, 850)));
}

TEST_F(MapDrawing, FeatureAtFindsTheTopmostLineOrRegionUnderThePoint)
{
    const CMapScene scene(data);
    // One pixel to a unit, so the tolerance of 3 pixels used below is also 3 map units.
    const CMapTransform view = CMapTransform::Fit({0, 0, 1000, 1000}, 1000, 1000);
    // Gives the number of the feature found, counted from 1 as in the file, or 0 for none.
    const auto at = [&](double x, double y) {
        const PathPoint p = view.ToPixel({x, y});
        const auto found = scene.FeatureAt(view, p.x, p.y, 3);
        return found ? found->feature + 1 : 0;
    };
    EXPECT_EQ(at(100, 120), 1);   // a vertex of the Pline
    EXPECT_EQ(at(55, 85), 1);     // on its first segment
    EXPECT_EQ(at(100, 200), 0);
    EXPECT_EQ(at(450, 350), 2);   // inside the filled region
    EXPECT_EQ(at(100, 400), 3);   // the first section
    EXPECT_EQ(at(645, 630), 0);   // inside the hole of an unfilled region
    EXPECT_EQ(at(650, 640), 7);   // on the hole's border
}

TEST_F(MapDrawing, BandsOnThreadsPaintThePictureOfOnePainter)
{
    // Its patterns end at 12, so the 20 styles cover them and no line falls back to solid.
    const MapData random = RandomLayer(3000, 5);
    const Styles many = MapTestStyles(20);
    struct Case {
        const MapData* data;
        const Styles* styles;
        int width, height, scale;
        double zoom;
    };
    const Case cases[] = {
        {&data, &styles, 640, 480, 1, 1}, {&data, &styles, 333, 517, 2, 1}, {&random, &many, 800, 600, 1, 1},
        {&random, &many, 700, 450, 1, 7.5}, {&random, &many, 300, 200, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const CMapScene scene(*c.data);
        // The zoom is about a point off the centre, so the view is not symmetrical; a zoom of 1
        // leaves the fitted view.
        const CMapTransform view = CMapTransform::Fit(DefaultMapExtent(scene.Bounds()), c.width, c.height)
                                       .ZoomedAbout(c.width / 3.0, c.height / 2.0, c.zoom);
        MapDrawSettings settings;
        settings.scale = c.scale;
        // The reference picture, painted in one go. The block ends the painter before the pixels
        // are read.
        QImage serial(c.width, c.height, QImage::Format_RGB32);
        {
            QPainter painter(&serial);
            PaintMap(painter, scene, view, *c.styles, settings, RGB(250, 250, 240));
        }
        QImage banded(c.width, c.height, QImage::Format_RGB32);
        PaintMapImage(banded, scene, view, *c.styles, settings, RGB(250, 250, 240));
        // The same calls reach the painter; where a slanted line crosses from one band into the
        // next, the painter's own clipping may put one of its pixels one over.
        int moved = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                moved += banded.pixel(x, y) != serial.pixel(x, y);
        // The limit is one pixel in ten thousand, rounded down: 48 for 800x600 and 6 for 300x200.
        EXPECT_LE(moved, c.width * c.height / 10000) << moved << " pixels";
        // The small map has to match exactly; the allowance is only for the random lines.
        if (c.data == &data) {
            EXPECT_EQ(moved, 0);
        }
        // Only a region: its pixels are those of the whole picture in bands, so a redrawn part
        // joins the rest without a seam.
        const QRegion region = QRegion(10, 20, c.width / 2, 70) | QRegion(c.width / 3, c.height / 2, 90, c.height / 2);
        // Filled with black first, so a pixel of the region that is left unpainted shows up
        // against the light background.
        QImage part(c.width, c.height, QImage::Format_RGB32);
        part.fill(Qt::black);
        PaintMapImage(part, scene, view, *c.styles, settings, RGB(250, 250, 240), &region);
        int differing = 0;
        // Walks the rectangles of the region, which do not overlap and here lie inside the
        // picture. QRect's bottom() and right() are the last row and column inside it, hence the
        // <=. The comparison is with the banded picture, which the part has to join, and allows no
        // difference.
        for (const QRect& r : region)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    differing += part.pixel(x, y) != banded.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
