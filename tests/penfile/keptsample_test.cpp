#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "penfile/keptsample.h"
#include "penfile/linestyle.h"
#include "penfile/samplepainter.h"
#include "randompass.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

CLinePass RandomPass(CRandomPass& random)
{
    const Bytes bytes = random.Next();
    return CLinePass(bytes.begin(), bytes.end());
}

QImage FreshGallery(const CLineStyle* style, const PathSampleSettings& settings)
{
    QImage image(GalleryImageSize(settings.scale), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintGallery(painter, image.rect(), style, settings);
    return image;
}

// Brings the kept gallery up to date in slices of budget; counts the calls it took.
int UpdateInSlices(CKeptSample& gallery, const CLineStyle* style, const PathSampleSettings& settings, long budget)
{
    int calls = 1;
    while (!gallery.Update(style, settings, budget)) {
        ++calls;
        if (calls > 10000)
            break;
    }
    return calls;
}

} // namespace

// Whatever changes between two pictures (one pass as in a drag, the same pass again, another
// one, several, the pass count, the colours, the width, the scale) and whatever the budget, the
// kept gallery ends as the pixels of a fresh one, and keeps the last whole picture meanwhile.
TEST(KeptSample, GalleryEveryPictureEqualsAFreshGallery)
{
    for (const long budget : {CKeptSample::kUnlimited, 300L, 5000L}) {
        CRandomPass random(static_cast<std::uint32_t>(777 + budget));
        CLineStyle style;
        for (int i = 0; i < 5; ++i)
            style.AddPass(RandomPass(random));
        PathSampleSettings settings;
        CKeptSample gallery;
        for (int step = 0; step < 70; ++step) {
            const int what = random.Int(0, 99);
            if (what < 60 && !style.empty()) {
                const std::size_t pass = random.Chance(70) ? 1 % style.size()
                                                           : static_cast<std::size_t>(random.Int(0, static_cast<int>(style.size()) - 1));
                *style[pass] = RandomPass(random);
            } else if (what < 68) {
                for (auto& pass : style)
                    if (random.Chance(50))
                        *pass = RandomPass(random);
            } else if (what < 78) {
                if (random.Chance(50) || style.empty())
                    style.AddPass(RandomPass(random));
                else
                    style.erase(style.begin() + random.Int(0, static_cast<int>(style.size()) - 1));
            } else if (what < 84) {
                settings.lineColor = RGB(random.Int(0, 255), random.Int(0, 255), random.Int(0, 255));
                settings.lineWidth = random.Chance(20) ? random.Int(20, 30) : random.Int(1, 7);
            } else if (what < 88) {
                settings.bkColor = RGB(random.Int(0, 255), random.Int(0, 255), random.Int(0, 255));
            } else if (what < 92) {
                settings.scale = random.Int(1, 3);
            }
            // else: nothing changed, the kept picture is shown again.
            const QImage before = gallery.Image();
            const bool whole = gallery.Update(&style, settings, budget);
            if (!whole) {
                // A slice left work over: what is on show is the last whole picture, untouched.
                EXPECT_EQ(gallery.Image(), before) << "budget " << budget << ", step " << step;
                UpdateInSlices(gallery, &style, settings, budget);
            }
            ASSERT_TRUE(gallery.Shows(&style, settings));
            ASSERT_EQ(gallery.Image(), FreshGallery(&style, settings)) << "budget " << budget << ", step " << step;
        }
        EXPECT_TRUE(gallery.Update(nullptr, settings, budget) || UpdateInSlices(gallery, nullptr, settings, budget));
        EXPECT_EQ(gallery.Image(), FreshGallery(nullptr, settings));
    }
}

// A drag on one pass of many is drawn along the lines around kept layers: after the first
// change of that pass, every further one is a whole picture within a budget far below the
// passes' own, and the line style may change under a drawing in slices.
TEST(KeptSample, GalleryOnePassChangedIsDrawnAloneBetweenKeptLayers)
{
    CRandomPass random(99);
    CLineStyle style;
    for (int i = 0; i < 40; ++i)
        style.AddPass(RandomPass(random));
    PathSampleSettings settings;
    CKeptSample gallery;
    const long slice = 2000;
    EXPECT_GT(UpdateInSlices(gallery, &style, settings, slice), 3);
    EXPECT_EQ(gallery.SplitPass(), -1);
    // The first step of a drag on pass 17 makes the layers around it, in slices; the drag goes
    // on meanwhile and the drawing is not thrown away.
    *style[17] = RandomPass(random);
    ASSERT_FALSE(gallery.Update(&style, settings, slice));
    *style[17] = RandomPass(random);
    UpdateInSlices(gallery, &style, settings, slice);
    EXPECT_EQ(gallery.SplitPass(), 17);
    EXPECT_EQ(gallery.Image(), FreshGallery(&style, settings));
    for (int step = 0; step < 5; ++step) {
        *style[17] = RandomPass(random);
        // Only pass 17 is drawn: the smallest budget does it in one call.
        ASSERT_TRUE(gallery.Update(&style, settings, 1));
        ASSERT_EQ(gallery.Image(), FreshGallery(&style, settings)) << "step " << step;
    }
    // Another pass changed while a drawing of the layers is under way starts it again.
    *style[3] = RandomPass(random);
    ASSERT_FALSE(gallery.Update(&style, settings, slice));
    *style[30] = RandomPass(random);
    UpdateInSlices(gallery, &style, settings, slice);
    EXPECT_EQ(gallery.SplitPass(), 30);
    EXPECT_EQ(gallery.Image(), FreshGallery(&style, settings));
}

// The strip in slices: a large line style drawn anew over several calls, a drag on one pass of
// it, a new width and colour, each ends as the pixels of a fresh strip.
TEST(KeptSample, StripInSlicesEqualsAFreshStrip)
{
    CRandomPass random(2024);
    CLineStyle style;
    for (int i = 0; i < 60; ++i)
        style.AddPass(RandomPass(random));
    SampleStripSettings settings;
    QSize size(500, kSampleStripClientHeight);
    CKeptSample strip;
    const auto updateInSlices = [&] {
        int calls = 1;
        while (!strip.UpdateStrip(size, &style, settings, 3000) && calls < 10000)
            ++calls;
        return calls;
    };
    EXPECT_GT(updateInSlices(), 2);
    EXPECT_EQ(strip.Image(), RenderSampleImage(style, settings, size));
    for (int step = 0; step < 40; ++step) {
        const int what = random.Int(0, 9);
        if (what < 7)
            *style[what < 5 ? 7 : static_cast<std::size_t>(random.Int(0, 59))] = RandomPass(random);
        else if (what == 7)
            size.setWidth(random.Int(20, 700));
        else if (what == 8)
            settings.lineColor = RGB(random.Int(0, 255), 0, random.Int(0, 255));
        else
            settings.lineWidth = random.Int(1, 5);
        updateInSlices();
        ASSERT_TRUE(strip.ShowsStrip(size, &style, settings));
        ASSERT_EQ(strip.Image(), RenderSampleImage(style, settings, size)) << "step " << step;
    }
    // An empty strip shows nothing and has nothing left to draw.
    EXPECT_TRUE(strip.UpdateStrip(QSize(0, 0), &style, settings, 1));
    EXPECT_TRUE(strip.ShowsStrip(QSize(0, 0), &style, settings));
}
