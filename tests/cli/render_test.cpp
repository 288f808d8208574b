#include <gtest/gtest.h>

#include <random>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "cli/command.h"
#include "cli_runner.h"
#include "densetickstext.h"
#include "support/craftedfiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The colours expected without options: grey background, red lines in the list and blue lines in
// the strip of a single style.
const QColor kGrey(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Line styles 0 and 1 empty, 2 a solid line.
const Bytes kNewDocument = {'P', 'E', 'N', '2', 26, 0, 3, 0, 14, 0, 17, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0};
// Line style 0 dashes 2, 5, 3, 5; line style 1 points past the end of the file.
const Bytes kDamaged = {'P', 'E', 'N', '2', 0, 0, 2, 0, 12, 0, 99, 0, 1, 0, 0, 5, 2, 5, 3, 5, 0};

// GoogleTest builds a new fixture for each test, so every test has its own directory, which is
// deleted with the fixture. Tests can reuse file names, and one of them relies on counting the
// files there.
class CliRender : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.path().toStdString() + "/" + name; }
    // A second call with the default name overwrites the first file. Pass another name when two
    // inputs must exist side by side.
    std::string Input(const Bytes& bytes, const char* name = "in.pen") const
    {
        const std::string path = Path(name);
        WriteTestFile(path, bytes);
        return path;
    }
    // QImage does not throw on an unreadable file but becomes null with size 0x0, so assert on
    // isNull or the size before looking at pixels.
    static QImage Load(const std::string& path) { return QImage(QString::fromStdString(path)); }

    QTemporaryDir m_dir;
};

// How many pixels of row y have colour c.
int CountInRow(const QImage& image, int y, const QColor& c)
{
    int n = 0;
    // Only exact matches count; a pixel blended from line and background would count as neither.
    for (int x = 0; x < image.width(); ++x)
        n += image.pixelColor(x, y) == c;
    return n;
}

// Finds the cell number. Lightness runs from 0 to 255; the grey background has 192 and pure red
// about 127, so with a limit of 100 neither the background nor the line can pass for text.
bool HasDarkPixel(const QImage& image, const QRect& area)
{
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 100)
                return true;
    return false;
}

} // namespace

TEST_F(CliRender, NewDocumentAsThePenListShowsIt)
{
    const std::string out = Path("list.png");
    const CliRun run = RunCli({"render", Input(kNewDocument), out});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const QImage image = Load(out);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 120);
    ASSERT_EQ(image.height() % 3, 0);
    // The cell height is not fixed by the test but taken as a third of the picture, one part for
    // each of the three line styles.
    const int h = image.height() / 3;
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        // Integer division picks the middle row: a cell 15 high has its line on row 7 of the cell.
        const int lineY = cell * h + h / 2;
        // Every cell shows its number; only cell 2 a line, red, one pixel, from 30 to 10 before the right.
        EXPECT_TRUE(HasDarkPixel(image, QRect(2, cell * h, 26, h)));
        // The line covers x from 30 to 109, which is 120 - 10 - 30 = 80 pixels; the checks after
        // the loop pin both ends.
        EXPECT_EQ(CountInRow(image, lineY, kRed), cell == 2 ? 80 : 0);
        // Column 60 lies within the line, so background right above and below it shows that the
        // line is one pixel thick.
        EXPECT_EQ(image.pixelColor(60, lineY - 1), kGrey);
        EXPECT_EQ(image.pixelColor(60, lineY + 1), kGrey);
    }
    EXPECT_EQ(image.pixelColor(30, 2 * h + h / 2), kRed);
    EXPECT_EQ(image.pixelColor(110, 2 * h + h / 2), kGrey);
    // No cell is selected: the frames are drawn in the background colour.
    EXPECT_EQ(image.pixelColor(0, 0), kGrey);
    // The first and last pixel of the picture are corners of the first and last cell, where a
    // frame would show.
    EXPECT_EQ(image.pixelColor(119, image.height() - 1), kGrey);
}

TEST_F(CliRender, OptionsChangeColoursWidthAndSize)
{
    const std::string out = Path("list.png");
    const CliRun run = RunCli({"render", Input(kNewDocument), out, "--color", "#00ff00", "--background", "#102030",
                               "--width", "3", "--size", "250x100"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const QImage image = Load(out);
    ASSERT_EQ(image.size(), QSize(250, 100));
    EXPECT_EQ(image.pixelColor(200, 90), QColor(0x10, 0x20, 0x30));
    // Column 60 crosses all the cells but only style 2 draws, so the number of green rows is the
    // thickness of that one line and must equal --width.
    int greenRows = 0;
    for (int y = 0; y < image.height(); ++y)
        greenRows += image.pixelColor(60, y) == QColor(0, 255, 0);
    EXPECT_EQ(greenRows, 3);
}

TEST_F(CliRender, OneStyleAsTheSampleStrip)
{
    const std::string out = Path("strip.png");
    const CliRun run = RunCli({"render", Input(kNewDocument), out, "--style", "2"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const QImage image = Load(out);
    ASSERT_EQ(image.height(), 35);
    // From 5 to 5 before the right edge, at half the height.
    EXPECT_EQ(CountInRow(image, 17, kBlue), image.width() - 10);
    EXPECT_EQ(image.pixelColor(5, 17), kBlue);
    EXPECT_EQ(image.pixelColor(4, 17), kGrey);
    EXPECT_EQ(CountInRow(image, 16, kBlue), 0);

    // An empty line style gives an empty strip.
    ASSERT_EQ(RunCli({"render", Input(kNewDocument), out, "--style", "0", "--size", "64x20"}).exitCode, kExitOk);
    const QImage empty = Load(out);
    ASSERT_EQ(empty.size(), QSize(64, 20));
    EXPECT_EQ(CountInRow(empty, 10, kGrey), 64);
}

// Reads the output as XML to its end. A syntax error also ends the loop, because atEnd is then
// true, and hasError tells the two endings apart afterwards.
TEST_F(CliRender, SvgIsAWellFormedDrawingOfTheRequestedSize)
{
    const std::string out = Path("list.svg");
    const CliRun run = RunCli({"render", Input(kNewDocument), out, "--size", "240x48"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const Bytes bytes = ReadTestFile(out);
    QXmlStreamReader xml(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    // The viewBox check sits inside the loop and would be skipped without an svg element; this
    // flag makes sure that it ran.
    bool sawSvg = false;
    bool sawRed = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("svg")) {
            sawSvg = true;
            EXPECT_EQ(xml.attributes().value(QLatin1String("viewBox")).toString(), QStringLiteral("0 0 240 48"));
        }
        // The red sample, stroked or filled.
        for (const char* paint : {"stroke", "fill"})
            if (xml.isStartElement() && xml.attributes().value(QLatin1String(paint)) == QLatin1String("#ff0000"))
                sawRed = true;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(sawSvg);
    EXPECT_TRUE(sawRed);
}

// The damaged entry still leaves a picture: the exit code reports findings, the message goes to
// standard error, and line style 0 is drawn as usual. The offset is printed in hexadecimal, so the
// table's 99 appears as 63.
TEST_F(CliRender, DamagedFileIsDrawnAsLoadedWithItsMessage)
{
    const std::string out = Path("list.png");
    const CliRun run = RunCli({"render", Input(kDamaged), out});
    EXPECT_EQ(run.exitCode, kExitFindings);
    EXPECT_NE(run.err.find("Pen 1 has wrong offset: 63"), std::string::npos) << run.err;
    const QImage image = Load(out);
    ASSERT_FALSE(image.isNull());
    // The file has two line styles, so a cell is half the picture.
    const int h = image.height() / 2;
    EXPECT_EQ(CountInRow(image, h / 2, kRed), 40);   // eight dashes of 5 between 30 and 110
}

// Every case must end in an error and leave the bytes at the output path as they were, including
// the cases whose arguments do not name that path.
TEST_F(CliRender, FailuresWriteNothingAndKeepAnOldOutput)
{
    const std::string out = Path("old.png");
    const Bytes old = {'o', 'l', 'd'};
    WriteTestFile(out, old);
    const std::string in = Input(kNewDocument);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    // Each entry holds the full command line and a fragment that must occur in the error text. The
    // file has line styles 0 to 2, so 3 is the first number beyond them, and "0x10" is a size of
    // zero by ten, not a hexadecimal number. The bad input gets its own name so that in.pen stays
    // usable for the other cases.
    const std::vector<Case> cases = {
        {"missing input", {"render", Path("nothing.pen"), out}, "nothing.pen"},
        {"not a pen file", {"render", Input({'x', 'y', 'z', 'w', 0, 0, 0, 0, 0}, "bad.pen"), out},
         "Unexpected file format."},
        {"no such line style", {"render", in, out, "--style", "3"}, "no line style 3"},
        {"bad colour", {"render", in, out, "--color", "red"}, "#RRGGBB"},
        {"bad background", {"render", in, out, "--background", "#12345"}, "#RRGGBB"},
        {"width out of range", {"render", in, out, "--width", "8"}, "--width"},
        {"bad size", {"render", in, out, "--size", "0x10"}, "--size"},
        {"huge size", {"render", in, out, "--size", "100000x10"}, "--size"},
        {"unknown format", {"render", in, Path("out.bmp")}, ".png or .svg"},
        {"missing output", {"render", in}, "expected IN and OUT"},
        {"unknown option", {"render", in, out, "--colour", "#ffffff"}, "unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, kExitError);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(ReadTestFile(out), old);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("out.bmp"))));

    // A directory that does not exist: an error, and no stray temporary file anywhere near.
    const CliRun run = RunCli({"render", in, Path("no/such/dir/list.png")});
    EXPECT_EQ(run.exitCode, kExitError);
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3);   // in, bad, old
}

TEST_F(CliRender, HelpNamesTheOptions)
{
    const CliRun run = RunCli({"render", "--help"});
    EXPECT_EQ(run.exitCode, kExitOk);
    for (const char* option : {"--style", "--color", "--width", "--background", "--size", "--scale", "--path"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

namespace {

// Returns the path so that a file can be written and named in one expression.
std::string WriteText(const std::string& path, const std::string& text)
{
    WriteTestFile(path, Bytes(text.begin(), text.end()));
    return path;
}

// Counts exact matches in a rectangle, last row and column included. The area must lie inside the
// image, since QImage gives an invalid colour for positions outside it.
int CountIn(const QImage& image, const QRect& area, const QColor& c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == c;
    return n;
}

} // namespace

// Spelling out a straight path and a scale of 1 must change nothing. The files are compared byte
// for byte, once for the whole list and once for a single style. The input is the damaged one, so
// success here means kExitFindings.
TEST_F(CliRender, StraightPathDrawsWhatRenderDrewBefore)
{
    const std::string in = Input(kDamaged);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--style", "0"}}) {
        std::vector<std::string> plain = {"render", in, Path("plain.png")};
        std::vector<std::string> straight = {"render", in, Path("straight.png"), "--path", "straight", "--scale", "1"};
        plain.insert(plain.end(), extra.begin(), extra.end());
        straight.insert(straight.end(), extra.begin(), extra.end());
        ASSERT_EQ(RunCli(plain).exitCode, kExitFindings);
        ASSERT_EQ(RunCli(straight).exitCode, kExitFindings);
        EXPECT_EQ(ReadTestFile(Path("plain.png")), ReadTestFile(Path("straight.png")));
    }
}

// Scale works differently on the two kinds of picture. The list is enlarged pixel by pixel, each
// becoming a 3x3 block, while the strip is drawn with a wider pen, which shows in the line's ends
// reaching past their scaled positions.
TEST_F(CliRender, ScaleMagnifiesTheListAndDrawsTheStripLarger)
{
    const std::string in = Input(kNewDocument);
    ASSERT_EQ(RunCli({"render", in, Path("one.png")}).exitCode, kExitOk);
    ASSERT_EQ(RunCli({"render", in, Path("three.png"), "--scale", "3"}).exitCode, kExitOk);
    const QImage one = Load(Path("one.png"));
    const QImage three = Load(Path("three.png"));
    ASSERT_EQ(three.size(), one.size() * 3);
    // Looks at every third row and seventh column. The point (3x + 2, 3y + 1) lies off the corner
    // of its block, so a picture merely shifted by a pixel or two is likely to fail.
    for (int y = 0; y < one.height(); y += 3)
        for (int x = 0; x < one.width(); x += 7)
            ASSERT_EQ(three.pixelColor(3 * x + 2, 3 * y + 1), one.pixelColor(x, y)) << x << "," << y;

    // The strip's line from 5 to 5 before the end, three pixels to the unit and three thick; a
    // wide pen's ends reach half its width further.
    ASSERT_EQ(RunCli({"render", in, Path("strip.png"), "--style", "2", "--size", "100x20", "--scale", "3"}).exitCode,
              kExitOk);
    const QImage strip = Load(Path("strip.png"));
    ASSERT_EQ(strip.size(), QSize(300, 60));
    // Half of 20 is 10, times 3 is row 30; a pen three thick covers rows 29 to 31.
    for (const int y : {29, 30, 31})
        EXPECT_EQ(CountInRow(strip, y, kBlue), 286 - 14 + 1) << y;   // 15 to 285, and a pixel beyond each
    // Counts cannot be negative, so a sum of zero means that both rows beside the line are free of
    // blue.
    EXPECT_EQ(CountInRow(strip, 28, kBlue) + CountInRow(strip, 32, kBlue), 0);
    EXPECT_EQ(strip.pixelColor(14, 30), kBlue);
    EXPECT_EQ(strip.pixelColor(13, 30), kGrey);
}

// Expects eight cells in two columns and four rows. At scale 2 a cell is 400x160 pixels, so the
// picture is 800x640. The colour is set to red, which is why the counts look for red and not for
// the strip's blue.
TEST_F(CliRender, GalleryDrawsTheStyleInEveryCell)
{
    const CliRun run = RunCli({"render", Input(kNewDocument), Path("gallery.png"), "--style", "2", "--path", "gallery",
                               "--scale", "2", "--color", "#ff0000"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const QImage image = Load(Path("gallery.png"));
    ASSERT_EQ(image.size(), QSize(800, 640));
    for (int cell = 0; cell < 8; ++cell) {
        // Cells are numbered row by row: cell 5 is in column 1 and row 2, so its corner is at
        // (400, 320).
        const QRect area((cell % 2) * 400, (cell / 2) * 160, 400, 160);
        // A lower bound only, so the test shows that each cell has a drawing without fixing its
        // shape.
        EXPECT_GT(CountIn(image, area, kRed), 300) << "cell " << cell;
        // The margin stays clear.
        EXPECT_EQ(CountIn(image, QRect(area.topLeft(), QSize(400, 8)), kRed), 0) << "cell " << cell;
    }
}

// The same three points are given once as plain coordinate lines with a comment and once as a
// LINESTRING broken over two lines; both must give the same picture. File coordinates are pixels
// at scale 1 and are multiplied along with the size at scale 2.
TEST_F(CliRender, FilePathIsDrawnInPixelsAtScaleOne)
{
    const std::string in = Input(kNewDocument);
    for (const char* text : {"# an L\n10,10\n90,10\n90,50\n", "LINESTRING (10 10, 90 10,\n 90 50)"}) {
        SCOPED_TRACE(text);
        const std::string path = WriteText(Path("line.txt"), text);
        ASSERT_EQ(RunCli({"render", in, Path("one.png"), "--style", "2", "--path", path}).exitCode, kExitOk);
        const QImage one = Load(Path("one.png"));
        // Without --size the picture holds the line and the margin beside it.
        ASSERT_EQ(one.size(), QSize(102, 62));
        EXPECT_EQ(one.pixelColor(50, 10), kBlue);
        EXPECT_EQ(one.pixelColor(90, 30), kBlue);
        EXPECT_EQ(one.pixelColor(50, 30), kGrey);
        // 80 pixels across and 40 down make 120, with the corner counted once. That is one fewer
        // than a line including both end points would have.
        EXPECT_EQ(CountIn(one, one.rect(), kBlue), 120);

        ASSERT_EQ(RunCli({"render", in, Path("two.png"), "--style", "2", "--path", path, "--scale", "2",
                          "--size", "120x70"}).exitCode, kExitOk);
        const QImage two = Load(Path("two.png"));
        ASSERT_EQ(two.size(), QSize(240, 140));
        // The points checked at scale 1, doubled: (50, 10) becomes (100, 20), and (90, 30) becomes
        // (180, 60).
        EXPECT_EQ(two.pixelColor(100, 20), kBlue);
        EXPECT_EQ(two.pixelColor(180, 60), kBlue);
        EXPECT_EQ(two.pixelColor(100, 60), kGrey);
    }
}

TEST_F(CliRender, BadPathsNameTheirPlaceAndWriteNothing)
{
    const std::string out = Path("old.png");
    const Bytes old = {'o', 'l', 'd'};
    WriteTestFile(out, old);
    const std::string in = Input(kNewDocument);
    const std::string word = WriteText(Path("word.txt"), "10,20\n\nten,5\n");
    const std::string missing = WriteText(Path("missing.txt"), "10,20\n30\n");
    const std::string range = WriteText(Path("range.txt"), "10,20\n30,9000\n");
    const std::string single = WriteText(Path("single.txt"), "# one\n10,20\n");
    const std::string wkt = WriteText(Path("bad.wkt"), "LINESTRING (1 2,\n3 x)");
    // The messages contain paths of the temporary directory and are built at run time, so they are
    // held as strings and not as pointers to literals.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The size limit applies after scaling: 2000x10 at scale 8 becomes 16000x80, and its width is
    // over 8192.
    const std::vector<Case> cases = {
        {{"--path", word}, word + ":3: not a number: 'ten'"},
        {{"--path", missing}, missing + ":2: missing y coordinate"},
        {{"--path", range}, range + ":2: value out of range (-8192 to 8192): '9000'"},
        {{"--path", single}, single + ":2: a path needs at least two different points"},
        {{"--path", wkt}, wkt + ":2: not a number: 'x'"},
        {{"--path", Path("none.txt")}, Path("none.txt") + ": no such file"},
        {{"--path", m_dir.path().toStdString()}, m_dir.path().toStdString() + ": not a regular file"},
        {{"--path", "zigzog"}, "--path wants straight, zigzag, arc, ring, gallery or a file, not zigzog"},
        {{"--path", "gallery", "--style", ""}, "--style"},
        {{"--scale", "0"}, "--scale wants a whole number from 1 to 8, not 0"},
        {{"--scale", "9"}, "--scale wants a whole number from 1 to 8, not 9"},
        {{"--scale", "8", "--size", "2000x10"}, "at --scale 8 the picture would be 16000x80, more than 8192 pixels a side"},
    };
    for (const Case& c : cases) {
        // A line style is already given here, so that a case fails for its own reason and not
        // because a shape needs --style. The case's arguments come last.
        std::vector<std::string> args = {"render", in, out, "--style", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.message);
        const CliRun run = RunCli(args);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, kExitError);
        // With the command's prefix in front, the text must be the start of the message and not
        // just occur somewhere in it.
        EXPECT_NE(run.err.find("velmora-cli render: " + c.message), std::string::npos) << run.err;
        EXPECT_EQ(ReadTestFile(out), old);
    }
    // A shape draws one line style.
    const CliRun list = RunCli({"render", in, out, "--path", "ring"});
    EXPECT_EQ(list.exitCode, kExitError);
    EXPECT_NE(list.err.find("--path ring draws one line style: add --style N"), std::string::npos) << list.err;
    EXPECT_EQ(ReadTestFile(out), old);
}

namespace {

// count table entries all pointing at one empty record: the most line styles a file holds.
Bytes ManyEmptyStyles(std::uint32_t count)
{
    Bytes file = {'P', 'E', 'N', '2', 0, 0, 0xFF, 0xFF};
    const auto put = [&](std::uint32_t v) {
        file.push_back(static_cast<std::uint8_t>(v & 0xFF));
        file.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    put(count & 0xFFFF);
    put(count >> 16);
    for (std::uint32_t i = 0; i < count; ++i)
        put(10);
    return file;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory does not fit an address-space limit.
const std::vector<std::string> kLimitedMemory;
// An unoptimised, instrumented build draws several times slower: the time bounds are for hangs.
constexpr int kDrawingTimeoutMs = 180000;
#else
constexpr int kDrawingTimeoutMs = 20000;
// Qt Gui with its fonts takes a few hundred megabytes of address space; the picture little.
const std::vector<std::string> kLimitedMemory = {"/bin/sh", "-c", "ulimit -v 800000 && exec \"$0\" \"$@\""};
#endif

} // namespace

// The whole of the largest file: a picture that grows both ways (never wider than tall), drawn
// and encoded band by band within bounded memory; every cell's number whole, five digits too;
// as an SVG, refused with the reason rather than a file no viewer opens.
TEST_F(CliRender, LargestFileIsAGridOfCellsInBoundedMemory)
{
    const std::string in = Input(ManyEmptyStyles(65534));
    const CliRun png = RunCli({"render", in, Path("all.png")}, 60000, kLimitedMemory);
    ASSERT_FALSE(png.crashed) << png.err;
    ASSERT_EQ(png.exitCode, 0) << png.err;
    // Larger than Qt reads by default.
    QImageReader::setAllocationLimit(0);
    const QImage all = Load(Path("all.png"));
    ASSERT_FALSE(all.isNull());
    EXPECT_LE(all.width(), all.height());
    EXPECT_GT(all.width(), all.height() / 2);
    EXPECT_LE(all.height(), 16384);
    EXPECT_EQ(all.width() % 120, 0);
    // The last cell, 65533, at the bottom of the last column (the cells fill it from the top):
    // its digits run past the 28 pixels a number had.
    const int rows = static_cast<int>((65534 + all.width() / 120 - 1) / (all.width() / 120));
    ASSERT_GT(rows, 0);
    const int itemHeight = all.height() / rows;
    const int lastRow = 65533 % rows;
    const QRect number(all.width() - 120 + 2, lastRow * itemHeight + 2, 50, itemHeight - 4);
    EXPECT_TRUE(HasDarkPixel(all, QRect(number.left(), number.top(), 26, number.height())));
    EXPECT_TRUE(HasDarkPixel(all, QRect(number.left() + 28, number.top(), 14, number.height())));

    const CliRun svg = RunCli({"render", in, Path("all.svg")}, 60000, kLimitedMemory);
    ASSERT_FALSE(svg.crashed) << svg.err;
    EXPECT_EQ(svg.exitCode, 2);
    EXPECT_TRUE(svg.err.find("an SVG of 65534 line styles would be larger than") != std::string::npos) << svg.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("all.svg"))));
    // A part of it fits.
    const CliRun part = RunCli({"render", in, Path("part.svg"), "--size", "1200x800"}, 60000, kLimitedMemory);
    EXPECT_EQ(part.exitCode, 0) << part.err;
}

namespace {

std::string PointLines(const std::vector<std::pair<double, double>>& points)
{
    std::string text;
    for (const auto& [x, y] : points)
        text += std::to_string(x) + "," + std::to_string(y) + "\n";
    return text;
}

} // namespace

// Every pixel of a path is walked by every pass: the length of the path, and the passes times
// the length, are bounded before anything is drawn.
TEST_F(CliRender, PathsLongerThanTheBoundAreRefusedAtOnce)
{
    const std::string in = Input(kNewDocument);
    // One line style of 255 passes.
    const std::string heavy = Input(crafted::SharedRecord(1, 255, 2), "heavy.pen");
    std::vector<std::pair<double, double>> zigzag, random, sideways;
    for (int i = 0; i < 10000; ++i)
        zigzag.emplace_back(i % 2 ? 8192 : 0, i % 2 ? 8192 : 0);
    std::mt19937 rng(23);
    for (int i = 0; i < 100000; ++i)
        random.emplace_back(rng() % 8193, rng() % 8193);
    // 70,000 pixels: short for one pass, far too long for 255.
    for (int i = 0; i < 11; ++i)
        sideways.emplace_back(i % 2 ? 7000 : 0, 10);
    struct Case {
        const char* what;
        std::string pen;
        std::string out;
        std::string path;
        std::string message;
    };
    const std::string zigzagPath = WriteText(Path("zigzag.txt"), PointLines(zigzag));
    const std::string randomPath = WriteText(Path("random.txt"), PointLines(random));
    const std::string sidewaysPath = WriteText(Path("sideways.txt"), PointLines(sideways));
    const std::vector<Case> cases = {
        {"corner to corner as SVG", in, Path("out.svg"), zigzagPath,
         zigzagPath + ":92: the path is longer than 1048576 pixels in all"},
        {"random points as PNG", in, Path("out.png"), randomPath, ":the path is longer than 1048576 pixels in all"},
        {"255 passes along 70000 pixels", heavy, Path("out.svg"), sidewaysPath,
         "line style 0 has 255 passes: drawn along " + sidewaysPath
             + " that is 17850000 pixels of line, more than 2088960"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = RunCli({"render", c.pen, c.out, "--style", c.pen == in ? "2" : "0", "--path", c.path}, kDrawingTimeoutMs);
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, kExitError);
        const std::string message = c.message[0] == ':' ? c.message.substr(1) : "velmora-cli render: " + c.message;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(c.out)));
    }
    // Just within the bounds: drawn, and the picture stays small. 122 times across: 999424 pixels;
    // 8000 pixels for 255 passes.
    zigzag.resize(123);
    for (auto& p : zigzag)
        p.second = 10;
    const CliRun near = RunCli({"render", in, Path("near.svg"), "--style", "2", "--path",
                                WriteText(Path("near.txt"), PointLines(zigzag))}, kDrawingTimeoutMs);
    ASSERT_EQ(near.exitCode, kExitOk) << near.err;
    EXPECT_LT(QFileInfo(QString::fromStdString(Path("near.svg"))).size(), 32 << 20);
    sideways.resize(2);
    sideways.back().first = 8000;
    const CliRun heavyNear = RunCli({"render", heavy, Path("heavy.png"), "--style", "0", "--path",
                                     WriteText(Path("sideways.txt"), PointLines(sideways))}, kDrawingTimeoutMs);
    EXPECT_EQ(heavyNear.exitCode, kExitOk) << heavyNear.err;
}

// A line style that draws without end is refused in bounded memory and time, and nothing is
// written: an SVG, which keeps every element it is given, as soon as it would pass the size an SVG
// may have; a PNG, which holds only its pixels, once its drawing passes what can be drawn in
// reasonable time; a named shape as large as a picture may be, as a path file is. The same style
// on the plain strip as a PNG, and the sample file along the largest shapes, are drawn as before.
TEST_F(CliRender, EndlessDrawingIsRefusedEarly)
{
    const std::string ticks = Path("ticks.pen"), colours = Path("colours.pen");
    for (const auto& [pen, withColours] : {std::pair{ticks, false}, std::pair{colours, true}}) {
        const CliRun assembled = RunCli({"asm", WriteText(pen + ".txt", DenseTicksText(withColours)), "-o", pen});
        ASSERT_EQ(assembled.exitCode, kExitOk) << assembled.err;
    }
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    };
    const std::string svg = Path("out.svg"), png = Path("out.png");
    const char* oneStyle = "an SVG of this line style would be larger than 32 MiB";
    const char* tooMany = "line style 0 draws more than 33554432 elements into this picture";
    const std::vector<Case> cases = {
        {"the sample strip", {"render", ticks, svg, "--style", "0"}, oneStyle},
        {"with colour changes", {"render", colours, svg, "--style", "0"}, oneStyle},
        {"wide pens at scale 8", {"render", ticks, svg, "--style", "0", "--scale", "8"}, oneStyle},
        {"along the gallery", {"render", ticks, svg, "--style", "0", "--path", "gallery"}, oneStyle},
        {"the whole file", {"render", ticks, svg}, "an SVG of these line styles would be larger than 32 MiB"},
        {"the widest strip as PNG", {"render", ticks, png, "--style", "0", "--size", "8192x35"}, tooMany},
        {"wide pens at scale 8 as PNG", {"render", ticks, png, "--style", "0", "--scale", "8"}, tooMany},
        {"along the gallery as PNG", {"render", ticks, png, "--style", "0", "--path", "gallery"}, tooMany},
        {"the largest ring", {"render", ticks, png, "--style", "0", "--path", "ring", "--size", "8192x8192"},
         "line style 0 has 255 passes: drawn along ring of 8192x8192 that is 6538764 pixels of line, more than 2088960"},
    };
    WriteText(svg, "kept");
    WriteText(png, "kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = RunCli(c.args, kDrawingTimeoutMs, kLimitedMemory);
        ASSERT_FALSE(run.crashed) << run.err;
        EXPECT_EQ(run.exitCode, kExitError);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        QFile kept(QString::fromStdString(c.args[2]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    }
    for (const std::string& pen : {ticks, colours}) {
        const CliRun strip = RunCli({"render", pen, Path("strip.png"), "--style", "0"}, kDrawingTimeoutMs, kLimitedMemory);
        EXPECT_EQ(strip.exitCode, kExitOk) << strip.err;
        const QImage drawn = Load(Path("strip.png"));
        ASSERT_FALSE(drawn.isNull());
        EXPECT_NE(drawn.pixelColor(200, 17), QColor(192, 192, 192));
    }
    const std::string sample = VELMORA_SOURCE_DIR "/res/samples/sample.pen";
    for (const char* shape : {"ring", "gallery", "zigzag"}) {
        SCOPED_TRACE(shape);
        const CliRun large = RunCli({"render", sample, Path("large.png"), "--style", "13", "--path", shape, "--size",
                                     "8192x8192", "--width", "7"}, kDrawingTimeoutMs);
        EXPECT_EQ(large.exitCode, kExitOk) << large.err;
    }
}

// Without --size the picture holds the whole path, also where it runs below 0.
TEST_F(CliRender, NegativeCoordinatesAreMovedIntoThePicture)
{
    const std::string in = Input(kNewDocument);
    struct Case {
        const char* text;
        QSize size;
        std::vector<QPoint> ends;   // where the path's first and last points land
    };
    const std::vector<Case> cases = {
        // Each side: the path, and the margin of 12 pixels before and after it.
        {"-100,-100\n-50,-20\n", QSize(74, 104), {{12, 12}, {62, 92}}},
        {"-100,50\n300,50\n", QSize(424, 62), {{12, 50}, {412, 50}}},
        {"LINESTRING (-8000 0, 0 -20, 100 30)", QSize(8124, 74), {{12, 32}, {8112, 62}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string out = Path("neg.png");
        const CliRun run = RunCli({"render", in, out, "--style", "2", "--path", WriteText(Path("neg.txt"), c.text)});
        ASSERT_EQ(run.exitCode, kExitOk) << run.err;
        const QImage image = Load(out);
        ASSERT_EQ(image.size(), c.size);
        for (const QPoint& end : c.ends)
            EXPECT_TRUE(CountIn(image, QRect(end - QPoint(1, 1), QSize(3, 3)), kBlue) > 0) << end.x() << "," << end.y();
    }
    // A path wider than the largest picture cannot be shown whole.
    const std::string wide = WriteText(Path("wide.txt"), "-8000,0\n8000,0\n");
    const CliRun run = RunCli({"render", in, Path("wide.png"), "--style", "2", "--path", wide});
    EXPECT_EQ(run.exitCode, kExitError);
    EXPECT_NE(run.err.find(wide + ": the path spans 16000x0 pixels, more than 8192 a side"), std::string::npos) << run.err;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("wide.png"))));
}
