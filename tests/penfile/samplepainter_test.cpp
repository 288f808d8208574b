#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "penfile/keptsample.h"
#include "penfile/linestyle.h"
#include "penfile/samplepainter.h"

#include "randompass.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

CLineStyle StyleOf(const Bytes& pass)
{
    CLineStyle style;
    style.AddPass(CLinePass(pass.begin(), pass.end()));
    return style;
}

// A 3 x 2 sheet of cells painted on a white image, so what a cell leaves untouched stays white.
struct Sheet {
    static constexpr int kItemHeight = 20;
    QImage image{3 * kPenListColumnWidth, 2 * kItemHeight, QImage::Format_RGB32};
    Sheet() { image.fill(Qt::white); }
    QRect Cell(int index) const { return PenListItemRect(index, 2, kItemHeight); }
};

} // namespace

TEST(SamplePainter, ItemsRunDownColumnsOf120Pixels)
{
    EXPECT_EQ(PenListItemRect(0, 4, 16), QRect(0, 0, 120, 16));
    EXPECT_EQ(PenListItemRect(3, 4, 16), QRect(0, 48, 120, 16));
    EXPECT_EQ(PenListItemRect(4, 4, 16), QRect(120, 0, 120, 16));
    EXPECT_EQ(PenListRowsPerColumn(50, 16), 3);
    EXPECT_EQ(PenListRowsPerColumn(5, 16), 1);
    EXPECT_EQ(PenListSizeFor(7, 3, 16), QSize(360, 48));
    EXPECT_EQ(PenListSizeFor(0, 3, 16), QSize(120, 48));
    EXPECT_GE(PenListItemHeight(QFont()), kPenListMinItemHeight);
}

TEST(SamplePainter, SelectedCellHasAHighlightFrameInsideTheCell)
{
    Sheet sheet;
    PenListSettings settings;
    settings.highlightColor = RGB(0, 0, 128);
    const CLineStyle style = StyleOf({1});
    const QRect cell = sheet.Cell(2);   // second column, top
    {
        QPainter painter(&sheet.image);
        PaintPenListCell(painter, cell, 2, style, settings, true);
    }
    const QColor navy(0, 0, 128);
    for (const QPoint p : {cell.topLeft(), cell.topLeft() + QPoint(1, 1), cell.topRight(), cell.bottomLeft(),
                           cell.bottomRight(), cell.bottomRight() - QPoint(1, 1), QPoint(cell.center().x(), cell.top())})
        EXPECT_EQ(sheet.image.pixelColor(p), navy) << p.x() << "," << p.y();
    EXPECT_NE(sheet.image.pixelColor(cell.topLeft() + QPoint(2, 2)), navy);
    // Nothing outside the cell.
    EXPECT_EQ(sheet.image.pixelColor(cell.left() - 1, cell.top()), QColor(Qt::white));
    EXPECT_EQ(sheet.image.pixelColor(cell.left(), cell.bottom() + 1), QColor(Qt::white));

    // Unselected, the same frame is wiped in the background colour.
    {
        QPainter painter(&sheet.image);
        PaintPenListCellFrame(painter, cell, settings, false);
    }
    EXPECT_EQ(sheet.image.pixelColor(cell.topLeft()), ToQColor(settings.bkColor));
    EXPECT_EQ(sheet.image.pixelColor(cell.bottomRight()), ToQColor(settings.bkColor));
}

TEST(SamplePainter, SampleIsClippedToItsCell)
{
    Sheet sheet;
    // Ticks 15 above and below, and a polygon reaching below the cell and far past the line's end.
    const CLineStyle style = StyleOf({3, 10, 4, 0xFF, 16, 1, 8, 30, 17, 200, 8, 30});
    const QRect cell = sheet.Cell(2);
    {
        QPainter painter(&sheet.image);
        PaintPenListCell(painter, cell, 2, style, PenListSettings{}, false);
    }
    bool drewInside = false;
    for (int y = 0; y < sheet.image.height(); ++y)
        for (int x = 0; x < sheet.image.width(); ++x) {
            const bool red = sheet.image.pixelColor(x, y) == QColor(255, 0, 0);
            if (cell.contains(x, y))
                drewInside |= red;
            else
                ASSERT_EQ(sheet.image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
        }
    EXPECT_TRUE(drewInside);
}

TEST(SamplePainter, StripFillsItsBackgroundAndDrawsAtHalfHeight)
{
    QImage image(100, kSampleStripClientHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    SampleStripSettings settings;
    settings.bkColor = RGB(10, 20, 30);
    {
        QPainter painter(&image);
        PaintSampleStrip(painter, image.rect(), nullptr, settings);
    }
    EXPECT_EQ(image.pixelColor(50, 17), QColor(10, 20, 30));   // no line style: background only

    const CLineStyle style = StyleOf({6, 3, 1});
    {
        QPainter painter(&image);
        PaintSampleStrip(painter, image.rect(), &style, settings);
    }
    for (int y = 15; y <= 19; ++y)
        EXPECT_EQ(image.pixelColor(50, y) == QColor(0, 0, 255), y >= 16 && y <= 18) << y;
}

TEST(SamplePainter, WholeListLooksLikeItsCellsPaintedOneByOne)
{
    // The CLI paints the whole list at once, the list window cell by cell: both must agree.
    std::vector<std::unique_ptr<CLineStyle>> styles;
    for (const Bytes& pass : {Bytes{1}, Bytes{}, Bytes{2, 5, 3, 5}, Bytes{3, 10, 4, 0xFF}, Bytes{10, 4, 1},
                              Bytes{20, 0, 0, 255, 16, 1, 8, 30, 17, 200, 8, 30}, Bytes{18, 2, 0xFC, 19, 5, 6, 19, 5, 0}})
        styles.push_back(std::make_unique<CLineStyle>(StyleOf(pass)));
    const QSize size(2 * kPenListColumnWidth + 30, 4 * PenListItemHeight(QFont()));
    PenListSettings settings;
    settings.lineWidth = 2;
    const int selected = 5;

    QImage whole(size, QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        PaintPenList(painter, whole.rect(), styles, settings, selected);
    }
    QImage cells(size, QImage::Format_RGB32);
    {
        QPainter painter(&cells);
        PaintPenListBackground(painter, cells.rect(), settings);
        const int h = PenListItemHeight(painter.font());
        for (int i = 0; i < static_cast<int>(styles.size()); ++i)
            PaintPenListCell(painter, PenListItemRect(i, 4, h), i, *styles[static_cast<std::size_t>(i)], settings,
                             i == selected);
    }
    EXPECT_EQ(whole, cells);
}

TEST(SamplePainter, EveryAngleTickHasTheSamePixelsStartInEndOut)
{
    // Skip 10 then '<' 3 above and 3 below, repeating. Each arm covers its start pixel and not
    // its end, like the straight pieces: so the top arm's far end is drawn, the bottom one's not.
    const CLineStyle style = StyleOf({3, 10, 13, 0x33});
    SampleStripSettings settings;
    settings.lineColor = RGB(0, 0, 0);
    settings.bkColor = RGB(255, 255, 255);
    // A 32-bit image takes the pixels directly, another format goes through the painter.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        QImage image(120, kSampleStripClientHeight, format);
        {
            QPainter painter(&image);
            PaintSampleStrip(painter, image.rect(), &style, settings);
        }
        const int y = kSampleStripClientHeight / 2;
        const auto shape = [&](int x) {
            std::string rows;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -1; dx <= 4; ++dx)
                    rows += image.pixelColor(x + dx, y + dy) == QColor(Qt::black) ? '#' : '.';
            return rows;
        };
        const std::string expected = "......"
                                     "....#."
                                     "...#.."
                                     "..#..."
                                     ".#...."
                                     "..#..."
                                     "...#.."
                                     "......"
                                     "......";
        for (int x = kSampleStripMargin + 10; x + 4 < image.width() - kSampleStripMargin; x += 10)
            EXPECT_EQ(shape(x), expected) << "tick at " << x << ", format " << format;
    }
}

CLinePass RandomPass(CRandomPass& random)
{
    const Bytes bytes = random.Next();
    return CLinePass(bytes.begin(), bytes.end());
}

// The kept strip gives the pixels of a fresh strip whatever changes between two paints: one pass
// (the split is made or reused), several, the pass count, the settings, the size.
TEST(SampleStripImage, EveryPaintEqualsAFreshStrip)
{
    CRandomPass random(4242);
    CLineStyle style;
    for (int i = 0; i < 6; ++i)
        style.AddPass(RandomPass(random));
    SampleStripSettings settings;
    QSize size(300, kSampleStripClientHeight);
    CKeptSample strip;
    for (int step = 0; step < 300; ++step) {
        const int what = random.Int(0, 99);
        if (what < 60 && !style.empty()) {
            // Mostly the same pass again, as a drag does, sometimes another one.
            const std::size_t pass = random.Chance(70) ? 1 % style.size()
                                                       : static_cast<std::size_t>(random.Int(0, static_cast<int>(style.size()) - 1));
            *style[pass] = RandomPass(random);
        } else if (what < 70) {
            for (auto& pass : style)
                if (random.Chance(50))
                    *pass = RandomPass(random);
        } else if (what < 78) {
            if (random.Chance(50) || style.empty())
                style.AddPass(RandomPass(random));
            else
                style.erase(style.begin() + random.Int(0, static_cast<int>(style.size()) - 1));
        } else if (what < 86) {
            settings.lineColor = RGB(random.Int(0, 255), random.Int(0, 255), random.Int(0, 255));
            settings.lineWidth = random.Chance(20) ? random.Int(30, 40) : random.Int(1, 7);
        } else if (what < 90) {
            settings.bkColor = RGB(random.Int(0, 255), random.Int(0, 255), random.Int(0, 255));
        } else if (what < 94) {
            size.setWidth(random.Int(1, 400));
        }
        // else: nothing changed, the kept image is shown again.
        ASSERT_TRUE(strip.UpdateStrip(size, &style, settings));
        ASSERT_EQ(strip.Image(), RenderSampleImage(style, settings, size)) << "step " << step;
    }
    ASSERT_TRUE(strip.UpdateStrip(size, nullptr, settings));
    EXPECT_TRUE(strip.Image() == [&] {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        PaintSampleStrip(painter, image.rect(), nullptr, settings);
        return image;
    }());
}
