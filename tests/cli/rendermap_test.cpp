// velmora-cli render-map through the real GDAL: the picture, the report, the exit codes and the
// messages, and that nothing is written on a failure.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "densetickstext.h"
#include "mapfixtures.h"
#include "penfile/pendocument.h"

namespace {

// The picture's colour where nothing is drawn and no --background is given. The comparisons are
// exact, so a pixel blended at the edge of a line would not pass for white or red.
const QColor kWhite(255, 255, 255);
// The colour of the MIF pens written as 16711680, which is 255 * 65536: red 255, green 0, blue 0.
const QColor kRed(255, 0, 0);

// Gives each test a temporary directory of its own with a MIF map and a pen file in it. GoogleTest
// builds a new fixture object for each test, so names such as row.png can recur between tests
// without one seeing the other's output.
class CliRenderMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp, and GoogleTest then does not run the test body, so no
        // test works with paths into a directory that was never made.
        ASSERT_TRUE(m_dir.isValid());
        m_kinds = WriteMif(Dir(), "kinds", kKindsObjects, kKindsObjectCount);
        // With 80 styles the file has the patterns the tests expect to find, up to 73, but not 140
        // or 200, which must be reported as missing. Changing the count can turn one into the
        // other.
        m_pens = PenFile("styles.pen", 80);
    }
    std::string Dir() const { return m_dir.path().toStdString(); }
    std::string Path(const std::string& name) const { return Dir() + "/" + name; }
    // A pen file of count line styles (see MapTestStyles).
    std::string PenFile(const std::string& name, int count) const
    {
        CPenDocument doc;
        // The document exists just to produce the bytes: the styles go in, Store gives the file's
        // contents, and the tests hand the command the path alone.
        doc.ReplaceLineStyles(MapTestStyles(count));
        const std::string path = Path(name);
        WriteTestFile(path, doc.Store());
        return path;
    }
    // QImage reports a file it cannot read as a null image and not as an error, so callers check
    // isNull or the size before they trust a pixel.
    static QImage Load(const std::string& path) { return QImage(QString::fromStdString(path)); }

    // Owns the directory and removes it with its contents when the fixture is destroyed; m_kinds
    // and m_pens are paths inside it.
    QTemporaryDir m_dir;
    std::string m_kinds;
    std::string m_pens;
};

TEST_F(CliRenderMap, DrawsAndReportsPatternsMissingAndFeaturesSkipped)
{
    const std::string out = Path("kinds.png");
    const CliRun run = RunCli({"render-map", m_kinds, "--pens", m_pens, "-o", out, "--size", "400x300"});
    // Exit code 1 stands for a picture that was written although something in the map could not be
    // drawn as asked: here pattern 140 is missing and a point and a text are skipped. Refusals
    // give 2 and complete drawings 0.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The whole list is compared, so the order counts too: patterns by rising number, then the
    // skipped kinds. An extra line fails the test as well.
    EXPECT_EQ(CliLines(run.out), (std::vector<std::string>{"pattern 2: 2 features", "pattern 5: 2 features",
                                                            "pattern 13: 1 feature", "pattern 73: 1 feature",
                                                            "pattern 140: 1 feature, not in this pen file",
                                                            "skipped: 1 feature, points are not drawn",
                                                            "skipped: 1 feature, text is not drawn"}));
    const QImage image = Load(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 300));
    // The region is filled yellow.
    bool yellow = false;
    // Both loops stop at the first yellow pixel. The search leaves open where the region lies, so
    // the test does not depend on how the map is placed in the picture.
    for (int y = 0; y < image.height() && !yellow; ++y)
        for (int x = 0; x < image.width() && !yellow; ++x)
            yellow = image.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_TRUE(yellow);
}

TEST_F(CliRenderMap, ExitsZeroWhenEveryFeatureHasItsOwnLineStyle)
{
    // A MIF pen is width, pattern, colour, so Pen (2,5,255) is pattern 5 at width 2. The --pen
    // option below has the pattern first: 7,2 is pattern 7 at width 2. The last argument is the
    // number of objects in the text.
    const std::string mif = WriteMif(Dir(), "lines", "Pline 3\n10 50\n100 120\n200 50\n    Pen (2,5,255)\n"
                                                     "Line 10 300 200 300\n    Pen (1,2,16711680)\n", 2);
    const std::string svg = Path("lines.svg");
    const CliRun run = RunCli({"render-map", mif, "--pens", m_pens, "--output", svg});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared: nothing about skipped features or missing pens may follow, and
    // a count of one is written without the plural s.
    EXPECT_EQ(run.out, "pattern 2: 1 feature\npattern 5: 1 feature\n");
    const std::vector<std::uint8_t> bytes = ReadTestFile(svg);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("<svg"), std::string::npos);

    // Every feature with one pen: a pattern beyond the file is missing for all of them.
    const CliRun all = RunCli({"render-map", mif, "--pens", m_pens, "-o", Path("all.png"), "--pen", "200,1,#00ff00"});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.out, "pattern 200: 2 features, not in this pen file\n");
    // The same map with a pattern the file has: both features move to pattern 7, their own
    // patterns 5 and 2 are no longer reported, and the exit code is back to 0.
    const CliRun mine = RunCli({"render-map", mif, "--pens", m_pens, "-o", Path("all.png"), "--pen", "7,2,#00ff00"});
    EXPECT_EQ(mine.exitCode, 0);
    EXPECT_EQ(mine.out, "pattern 7: 2 features\n");
}

TEST_F(CliRenderMap, TheExtentMapsOntoThePictureExactly)
{
    // A red solid line (pattern 2, 1 pixel) through the centres of one row of pixels.
    struct Case {
        const char* extent;
        const char* size;
        int row;           // the pixel row the line lies in
        // The range is half open. In the first case, 20 and 180 mean that pixels 20 to 179 are red
        // while 19 and 180 stay white.
        int first, end;    // its first pixel and the pixel of its end, left out as GDI leaves it
    };
    // The line runs from (10.25, 24.75) to (90.25, 24.75).
    const Case cases[] = {
        // 2 pixels to the unit: y = (50 - 24.75) * 2 = 50.5, x from 20.5 to 180.5.
        {"0,0,100,50", "200x100", 50, 20, 180},
        // Widened to -50..150 across 200 pixels: 1 pixel to the unit.
        {"0,0,100,100", "200x100", 75, 60, 140},
        // Heightened to -37.375..62.625 on 400 pixels: 4 to the unit, y = (62.625 - 24.75) * 4.
        {"0,0.125,100,25.125", "400x400", 151, 41, 361},
    };
    // The quarter units keep the line off pixel borders in y at all three scales: its y comes to
    // 50.5, 75.25 and 151.5, which lie in rows 50, 75 and 151.
    const std::string mif = WriteMif(Dir(), "row", "Line 10.25 24.75 90.25 24.75\n    Pen (1,2,16711680)\n", 1);
    // The smaller of the two scales wins and the extent grows about its centre on the other axis.
    // In the second case min(200/100, 100/100) is 1 pixel to the unit, so x runs from 10.25 + 50 =
    // 60.25 to 140.25 and y is 100 - 24.75 = 75.25. In the third min(400/100, 400/25) is 4, so x
    // runs from 10.25 * 4 = 41 to 361.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extent) + " on " + c.size);
        const std::string out = Path("row.png");
        const CliRun run = RunCli({"render-map", mif, "--pens", m_pens, "-o", out, "--extent", c.extent, "--size", c.size});
        // Has to be fatal: the cases share row.png, and after a failed run the checks below could
        // read the picture of the case before.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QImage image = Load(out);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(c.first, c.row), kRed);
        EXPECT_EQ(image.pixelColor(c.end - 1, c.row), kRed);
        EXPECT_EQ(image.pixelColor((c.first + c.end) / 2, c.row), kRed);
        // One pixel outside each end must be white, which catches a line that is shifted or one
        // pixel too long; the two red checks at the ends catch one that is too short.
        EXPECT_EQ(image.pixelColor(c.first - 1, c.row), kWhite);
        EXPECT_EQ(image.pixelColor(c.end, c.row), kWhite);
        // The rows above and below must be pure white, so the line is one pixel thick and has no
        // smoothed edge.
        EXPECT_EQ(image.pixelColor((c.first + c.end) / 2, c.row - 1), kWhite);
        EXPECT_EQ(image.pixelColor((c.first + c.end) / 2, c.row + 1), kWhite);
    }
}

TEST_F(CliRenderMap, ScaleWidensThePensAndBackgroundFills)
{
    const std::string mif = WriteMif(Dir(), "row", "Line 10.25 24.75 90.25 24.75\n    Pen (1,2,16711680)\n", 1);
    const std::string out = Path("row.png");
    // Draws the map with some extra options and returns how many pixels of column 100 are red,
    // which is the thickness of the line, and the colour at (5, 5), far from the line in row 50.
    // The line covers pixels 20 to 179, so column 100 crosses it near its middle.
    const auto redRows = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"render-map", mif, "--pens", m_pens, "-o", out, "--extent", "0,0,100,50",
                                         "--size", "200x100"};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun run = RunCli(args);
        // Not fatal, because the ASSERT macros return without a value and cannot be used in a
        // lambda that returns one. If no picture can be loaded, its height is 0, the count stays 0
        // and the comparisons below fail.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const QImage image = Load(out);
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += image.pixelColor(100, y) == kRed;
        return std::make_pair(rows, image.pixelColor(5, 5));
    };
    EXPECT_EQ(redRows({}), std::make_pair(1, kWhite));
    // The pen is 1 pixel wide, so a scale of 3 gives 3 red rows; the extent and the size of the
    // picture stay as they were.
    EXPECT_EQ(redRows({"--scale", "3"}), std::make_pair(3, kWhite));
    EXPECT_EQ(redRows({"--background", "#102030"}), std::make_pair(1, QColor(0x10, 0x20, 0x30)));
}

TEST_F(CliRenderMap, LayersAreChosenByName)
{
    const std::string gpkg = Path("two.gpkg");
    // These lines have no Pen clause, so the command has to fall back on its default pen, which
    // the report below names.
    const std::string second = WriteMif(Dir(), "second", "Line 0 0 10 10\nLine 0 10 10 0\n", 2);
    QString error;
    // This must come first: it creates the GeoPackage, and the -update run after it adds the
    // second layer to a file that already exists.
    ASSERT_TRUE(ConvertMapData(m_kinds, gpkg, "GPKG", &error)) << error.toStdString();
    ASSERT_TRUE(RunOgr2ogr({QStringLiteral("-update"), QStringLiteral("-f"), QStringLiteral("GPKG"), QString::fromStdString(gpkg),
                            QString::fromStdString(second)},
                           &error))
        << error.toStdString();
    const CliRun one = RunCli({"render-map", gpkg, "--pens", m_pens, "-o", Path("one.png"), "--layer", "second"});
    // Falling back on the default pen is reported but does not count as something missing, so the
    // exit code stays 0.
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, "pattern 2: 2 features\n2 features without a pen of their own, drawn with Pen (1, 2, #000000)\n");
    // Gives the option twice and in both spellings, as two arguments and joined by an equals sign;
    // both layers must be drawn.
    const CliRun both = RunCli({"render-map", gpkg, "--pens", m_pens, "-o", Path("both.png"), "--layer", "second",
                                "--layer=kinds"});
    EXPECT_EQ(both.exitCode, 1) << both.err;
    // The 9 are the 2 lines of second and the 7 features of kinds that the first test reports with
    // a pattern (2 + 2 + 1 + 1 + 1). In the GeoPackage they all count under pattern 2 and no
    // longer under patterns of their own.
    EXPECT_EQ(CliLines(both.out).front(), "pattern 2: 9 features");
}

TEST_F(CliRenderMap, FailuresSayWhyAndWriteNothing)
{
    const std::string out = Path("kept.png");
    // Stands for an earlier output. The bytes are no valid picture, so they cannot be mistaken for
    // something the command drew.
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    const std::string missing = Path("missing.tab");
    struct Case {
        // The arguments after render-map, which the loop puts in front.
        std::vector<std::string> args;
        // Left empty where the wording is not pinned down, as for the pen file that does not
        // exist; the loop then asks just for some message.
        std::string message;   // the first line on standard error
    };
    // Each entry has one fault and is otherwise a usable call, so the message can come from that
    // fault alone. Several values lie outside a stated range: a side of 0 or 9000 for 1 to 8192, a
    // width of 300 for 0 to 255, a scale of 9 for 1 to 8.
    const std::vector<Case> cases = {
        {{missing, "--pens", m_pens, "-o", out},
         "velmora-cli render-map: " + missing + ": cannot read map data: " + missing + ": No such file or directory"},
        {{m_pens, "--pens", m_pens, "-o", out},
         "velmora-cli render-map: " + m_pens + ": cannot read map data: `" + m_pens
             + "' not recognized as a supported file format."},
        {{m_kinds, "--pens", m_pens, "-o", out, "--layer", "roads"},
         "velmora-cli render-map: no layer roads in " + m_kinds + " (it has kinds)"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--extent", "0,0,10"},
         "velmora-cli render-map: --extent wants MINX,MINY,MAXX,MAXY with MINX < MAXX and MINY < MAXY, not 0,0,10"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--extent", "10,0,0,10"},
         "velmora-cli render-map: --extent wants MINX,MINY,MAXX,MAXY with MINX < MAXX and MINY < MAXY, not 10,0,0,10"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--extent", "0,0,nan,10"},
         "velmora-cli render-map: --extent wants MINX,MINY,MAXX,MAXY with MINX < MAXX and MINY < MAXY, not 0,0,nan,10"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--size", "0x10"},
         "velmora-cli render-map: --size wants WxH with each side from 1 to 8192, not 0x10"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--size", "9000x10"},
         "velmora-cli render-map: --size wants WxH with each side from 1 to 8192, not 9000x10"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--pen", "5,1"},
         "velmora-cli render-map: --pen wants N,W,#RRGGBB (a pattern, a width from 0 to 255, a colour), not 5,1"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--pen", "5,300,#ff0000"},
         "velmora-cli render-map: --pen wants N,W,#RRGGBB (a pattern, a width from 0 to 255, a colour), not 5,300,#ff0000"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--pen", "-1,1,#ff0000"},
         "velmora-cli render-map: --pen wants N,W,#RRGGBB (a pattern, a width from 0 to 255, a colour), not -1,1,#ff0000"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--scale", "9"},
         "velmora-cli render-map: --scale wants a whole number from 1 to 8, not 9"},
        {{m_kinds, "--pens", m_pens, "-o", out, "--background", "red"},
         "velmora-cli render-map: --background wants a colour as #RRGGBB, not red"},
        {{m_kinds, "-o", out}, "velmora-cli render-map: --pens FILE.pen is needed"},
        {{m_kinds, "--pens", m_pens}, "velmora-cli render-map: -o OUT.png or -o OUT.svg is needed"},
        {{m_kinds, "--pens", m_pens, "-o", Path("out.jpg")}, "velmora-cli render-map: OUT must end in .png or .svg: " + Path("out.jpg")},
        {{m_kinds, "--pens", m_pens, "-o", out, "--layer"}, "velmora-cli render-map: option --layer needs a value"},
        {{"--pens", m_pens, "-o", out}, "velmora-cli render-map: expected one DATA"},
        {{m_kinds, "--pens", Path("none.pen"), "-o", out}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Written anew for each case, so a case that damaged the file cannot make the next ones
        // fail too.
        WriteTestFile(out, old);
        std::vector<std::string> args = {"render-map"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_FALSE(run.crashed);
        EXPECT_TRUE(run.out.empty()) << run.out;
        // Fatal because the line after it takes the first line of the message, and front() on an
        // empty list is undefined.
        ASSERT_FALSE(run.err.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(CliLines(run.err).front(), c.message);
        }
        EXPECT_EQ(ReadTestFile(out), old);
        // The .jpg case names another output than the rest, so the check of the kept file would
        // not notice it being created.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("out.jpg"))));
    }
}

// A map drawn with a line style that draws without end is refused in bounded time, as a PNG
// once its drawing passes what the lines of the map may draw, as an SVG once it would pass the
// size an SVG may have, and the output kept; the same map with the sample line styles is drawn.
TEST_F(CliRenderMap, EndlessDrawingIsRefusedAndRealStylesDrawn)
{
    // Six points make long lines across a square of 1000 units; both diagonals and the last, level
    // line pass through the centre (500, 500), which the final check relies on.
    const std::string map = WriteMif(Dir(), "long", "Pline 6\n0 0\n1000 1000\n0 1000\n1000 0\n0 500\n1000 500\n"
                                                     "    Pen (1,2,0)\n", 1);
    const std::string endless = Path("endless.pen");
    const std::string source = Path("endless.txt");
    const std::string text = DenseTicksText(false);
    WriteTestFile(source, std::vector<std::uint8_t>(text.begin(), text.end()));
    // Builds the pen file with the program's own asm command from the text. All that follows needs
    // this file, so a failure here ends the test.
    const CliRun assembled = RunCli({"asm", source, "-o", endless});
    ASSERT_EQ(assembled.exitCode, 0) << assembled.err;
    // VELMORA_SOURCE_DIR must be a string literal, as it is joined to the rest of the path at
    // compile time.
    const std::string sample = VELMORA_SOURCE_DIR "/res/samples/sample.pen";
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    struct Case {
        std::string out;
        std::string message;
    };
    const std::vector<Case> refused = {
        {Path("long.png"), "velmora-cli render-map: line style 0 draws more than 36539322 elements into this map "
                           "picture, too many to draw: draw less with --size or --scale, or with another line style by --pen"},
        {Path("long.svg"), "velmora-cli render-map: an SVG of this map would be larger than 32 MiB: write a PNG, or "
                           "draw less with --size or --scale, or with another line style by --pen"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.out);
        WriteTestFile(c.out, old);
        // The --pen option replaces the map's own pattern 2 by line style 0, the one the assembled
        // file supplies and the first message names.
        const CliRun run = RunCli({"render-map", map, "--pens", endless, "-o", c.out, "--size", "1000x1000", "--pen",
                                   "0,1,#000000"}, 60000);
        EXPECT_FALSE(run.crashed) << run.err;
        EXPECT_EQ(run.exitCode, 2) << run.err;
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(CliLines(run.err).front(), c.message);
        EXPECT_EQ(ReadTestFile(c.out), old);
    }
    // Must follow the refusals: each output still holds the old bytes, so finding others there
    // shows that this run wrote it. Without --pen the map's pattern 2 is taken from the sample
    // file. The messages of the cases are not used here.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.out);
        const CliRun run = RunCli({"render-map", map, "--pens", sample, "-o", c.out, "--size", "1000x1000"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(ReadTestFile(c.out), old);
    }
    const QImage drawn = Load(Path("long.png"));
    // A null image has size 0 by 0, so this also covers a picture that cannot be read and keeps
    // the pixel below within bounds.
    ASSERT_EQ(drawn.size(), QSize(1000, 1000));
    EXPECT_NE(drawn.pixelColor(500, 500), kWhite);
}

TEST_F(CliRenderMap, HelpAndTheCommandList)
{
    const CliRun help = RunCli({"render-map", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the help begins with the usage line.
    EXPECT_EQ(help.out.rfind("usage: velmora-cli render-map DATA --pens FILE.pen -o OUT.png|OUT.svg [--layer NAME]...", 0), 0u);
    const CliRun list = RunCli({"--help"});
    EXPECT_NE(list.out.find("  render-map     draw map data"), std::string::npos) << list.out;
}

} // namespace
