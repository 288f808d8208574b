#include "mapdata/mappainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "platform/painterdc.h"

namespace {

constexpr int kMaxThreads = 16;
// The picture is drawn in tiles, several for each thread, so that threads that finish early, or
// start late on a busy machine, take the tiles left; squarish, as every feature that meets a tile
// is drawn there whole and a tile's cost grows with its edges. The tiles follow the picture's size
// alone, so that they, and with them the picture, do not depend on the number of threads, and a
// redrawn part meets the tiles of the whole.
constexpr int kTargetTiles = 32;
constexpr int kMinTileSide = 128;

struct TileGrid {
    int side = 0;
    int cols = 0;
    int rows = 0;

    TileGrid(int width, int height)
    {
        const double area = double(std::max(width, 1)) * std::max(height, 1);
        side = std::max(kMinTileSide, static_cast<int>(std::ceil(std::sqrt(area / kTargetTiles))));
        cols = (width + side - 1) / side;
        rows = (height + side - 1) / side;
    }
    int Count() const { return cols * rows; }
    QRect Tile(int index, int width, int height) const
    {
        const int left = index % cols * side, top = index / cols * side;
        return QRect(left, top, std::min(side, width - left), std::min(side, height - top));
    }
};

// Threads kept from one picture to the next: starting them anew for each picture costs more than
// a small redraw. One picture at a time uses them; another caller meanwhile draws on its own
// thread, which is only slower.
class CWorkers {
public:
    static CWorkers& Shared()
    {
        static CWorkers workers;
        return workers;
    }

    // Runs work on the calling thread and on up to helpers kept threads at once; work returns
    // when nothing is left for it to do. Returns when every run of it has returned.
    void Run(int helpers, const std::function<void()>& work)
    {
        std::unique_lock busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock() || helpers <= 0) {
            work();
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            while (static_cast<int>(m_threads.size()) < helpers)
                m_threads.emplace_back([this] { Serve(); });
            m_work = &work;
            m_wanted = helpers;
            m_running = 0;
            ++m_generation;
        }
        m_wake.notify_all();
        work();
        std::unique_lock lock(m_mutex);
        // Helpers that had not started yet are no longer wanted: the work is done.
        m_wanted = 0;
        m_done.wait(lock, [this] { return m_running == 0; });
        m_work = nullptr;
    }

    ~CWorkers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    CWorkers() = default;

    void Serve()
    {
        std::uint64_t seen = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || (m_generation != seen && m_wanted > 0); });
            if (m_stop)
                return;
            seen = m_generation;
            --m_wanted;
            ++m_running;
            const std::function<void()>* work = m_work;
            lock.unlock();
            (*work)();
            lock.lock();
            if (--m_running == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_busy;   // held by the picture being drawn
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    const std::function<void()>* m_work = nullptr;
    std::uint64_t m_generation = 0;
    int m_wanted = 0;    // helpers still to join the current work
    int m_running = 0;   // helpers in it now
    bool m_stop = false;
};

} // namespace

void PaintMap(QPainter& painter, const CMapScene& scene, const CMapTransform& view,
              std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings, COLORREF background,
              MapDrawReport* report, const MapBounds* area)
{
    QRect fill(0, 0, view.Width(), view.Height());
    if (area) {
        const PathPoint a = view.ToPixel({area->minX, area->maxY});
        const PathPoint b = view.ToPixel({area->maxX, area->minY});
        fill = (QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)) & QRectF(fill)).toAlignedRect();
    }
    painter.fillRect(fill, ToQColor(background));
    CPainterDC dc(painter);
    dc.SetLineBatching(true);
    scene.Draw(&dc, view, styles, settings, report, area);
    dc.Flush();
}

void PaintMapImage(QImage& image, const CMapScene& scene, const CMapTransform& view,
                   std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings,
                   COLORREF background, const QRegion* region, QImage* regionInto, CDrawingBudget* budget)
{
    if (image.isNull() || image.depth() != 32)
        return;
    if (regionInto && (!region || regionInto->size() != image.size() || regionInto->format() != image.format()))
        regionInto = nullptr;
    // Taken here, on this thread: the first write access may copy a shared image.
    uchar* const into = regionInto ? regionInto->bits() : nullptr;
    const int width = std::min(image.width(), view.Width());
    const int height = std::min(image.height(), view.Height());
    // Each tile paints on an image of its own over the tile's pixels of the one image.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const QImage::Format format = image.format();
    const TileGrid grid(image.width(), image.height());
    const int tiles = grid.Count();
    std::atomic<int> next{0};
    const std::function<void()> work = [&] {
        for (int index = next++; index < tiles && !(budget && budget->Spent()); index = next++) {
            const QRect tile = grid.Tile(index, image.width(), image.height()) & QRect(0, 0, width, height);
            QRegion part(tile);
            if (region)
                part &= *region;
            if (part.isEmpty())
                continue;
            QImage tileImage(bits + tile.top() * stride + tile.left() * 4, tile.width(), tile.height(), stride, format);
            const CMapTransform tileView = view.Part(tile.left(), tile.top(), tile.width(), tile.height());
            const QRegion inTile = part.translated(-tile.topLeft());
            QPainter painter(&tileImage);
            painter.fillRect(inTile.boundingRect(), ToQColor(background));
            CPainterDC dc(painter);
            if (budget)
                dc.SetDrawingBudget(budget);
            dc.SetLineBatching(true);
            scene.DrawIn(&dc, tileView, styles, settings, inTile);
            dc.Flush();
            if (into)
                for (const QRect& r : part)
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        std::memcpy(into + y * stride + r.left() * 4, bits + y * stride + r.left() * 4,
                                    static_cast<std::size_t>(r.width()) * 4);
        }
    };
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(kMaxThreads, tiles));
    CWorkers::Shared().Run(threads - 1, work);
}

std::int64_t MapPictureDrawingUnits(const CMapScene& scene, const CMapTransform& view)
{
    // A real line style draws a few elements a pass for each pixel of its line; one that draws
    // without end, tens of thousands. A feature meeting the view counts whole.
    constexpr double kUnitsPerLinePixel = 512;
    double pixels = 0;
    for (const CMapScene::FeatureRef ref : scene.FeaturesIn(view.Extent())) {
        const MapFeature& feature = scene.Feature(ref);
        if (feature.kind != MapFeatureKind::Line)
            continue;
        for (const MapPart& part : feature.parts) {
            const std::size_t count = part.points.size();
            for (std::size_t i = 1; i <= count && count > 1; ++i) {
                if (i == count && !part.ring)
                    break;
                const PathPoint a = view.ToPixel(part.points[i - 1]), b = view.ToPixel(part.points[i % count]);
                pixels += std::hypot(b.x - a.x, b.y - a.y);
            }
        }
    }
    constexpr double kMostUnits = double(std::int64_t{1} << 62);
    // Written so that a length that is not a number (a point of such coordinates) counts as the most.
    const double units = pixels * kUnitsPerLinePixel;
    return kMaxPngDrawingUnits + static_cast<std::int64_t>(units < kMostUnits ? units : kMostUnits);
}

std::optional<QByteArray> EncodeMapPicture(SamplePictureFormat format, const CMapScene& scene, const CMapTransform& view,
                                           std::span<const std::unique_ptr<CLineStyle>> styles,
                                           const MapDrawSettings& settings, COLORREF background, MapDrawReport* report,
                                           bool* overBudget)
{
    if (overBudget)
        *overBudget = false;
    if (format == SamplePictureFormat::Svg)
        return EncodePicture(format, QSize(view.Width(), view.Height()), [&](QPainter& painter, const QRect&) {
            PaintMap(painter, scene, view, styles, settings, background, report);
        }, 1, overBudget);
    if (report)
        scene.Draw(nullptr, view, styles, settings, report);
    QImage image(view.Width(), view.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    CDrawingBudget budget(MapPictureDrawingUnits(scene, view), kPngGroupUnits);
    PaintMapImage(image, scene, view, styles, settings, background, nullptr, nullptr, &budget);
    if (budget.Spent()) {
        if (overBudget)
            *overBudget = true;
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}
