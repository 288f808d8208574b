#include "penfile/keptsample.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

#include "penfile/linegallery.h"
#include "penfile/linepath.h"
#include "penfile/linestyle.h"
#include "penfile/renderer.h"
#include "platform/painterdc.h"

namespace {

// The gallery's lines at a scale, as PaintGallery lays them out from the top left.
std::vector<CPolylinePath> PathsAt(int scale)
{
    static const std::vector<GalleryLine> lines = GalleryLines();
    std::vector<CPolylinePath> paths;
    std::vector<PathPoint> points;
    for (const GalleryLine& line : lines) {
        points.clear();
        for (const PathPoint& p : line.points)
            points.push_back({p.x * scale, p.y * scale});
        paths.emplace_back(points, line.closed);
    }
    return paths;
}

const std::vector<CPolylinePath>& GalleryPaths(int scale)
{
    static std::vector<std::vector<CPolylinePath>> byScale(kMaxRenderScale + 1);
    const std::size_t at = static_cast<std::size_t>(std::clamp(scale, 1, kMaxRenderScale));
    if (byScale[at].empty())
        byScale[at] = PathsAt(static_cast<int>(at));
    return byScale[at];
}

using Look = CKeptSample::Look;

std::size_t LineCount(const Look& look) { return look.strip ? 1 : GalleryPaths(look.scale).size(); }
QSize ImageSize(const Look& look) { return look.strip ? look.size : GalleryImageSize(look.scale); }

// What drawing one pass along a line costs, in units per pass byte: its length in 64 units of
// the line style (a pass runs its codes by units, however large a unit is drawn).
long LineCost(const Look& look, std::size_t line)
{
    const double length = look.strip ? look.size.width() - 2.0 * kSampleStripMargin
                                     : GalleryPaths(look.scale)[line].Length() / look.scale;
    return std::max(1L, static_cast<long>(length / 64 + 1));
}

// A painter and a batching context on image, set up as PaintGallery and PaintSampleStrip draw
// their samples.
class CSamplePainter {
public:
    explicit CSamplePainter(QImage& image) : m_painter(&image)
    {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setClipRect(image.rect(), Qt::IntersectClip);
    }
    QPainter& Painter() { return m_painter; }
    // Draws style along a line of look; the context is flushed before the painter is used again.
    void Draw(const CLineStyle& style, std::size_t line, const Look& look)
    {
        CPainterDC dc(m_painter);
        dc.SetLineBatching(true);
        if (look.strip)
            style.Draw(&dc, kSampleStripMargin, look.size.width() - kSampleStripMargin, look.size.height() / 2,
                       look.lineColor, look.lineWidth);
        else
            DrawLineStyleAlong(style, &dc, GalleryPaths(look.scale)[line], look.scale, look.lineColor,
                               look.lineWidth);
    }

private:
    QPainter m_painter;
};

// The smallest rectangle holding every pixel drawn on a transparent image.
QRect DrawnRect(const QImage& image)
{
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && row[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (row[last] == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

int PassCount(const CLineStyle* style) { return style ? static_cast<int>(style->size()) : 0; }

} // namespace

// Drawing of the layers around one pass (or of the whole picture on one layer, split -1) from a
// copy of the passes, so that the line style may change while it goes on.
struct CKeptSample::Job {
    struct Range {
        std::size_t line;
        int from;
        int to;
    };

    Look look;
    Passes passes;
    int split = -1;
    std::vector<CLineStyle> singles;   // each pass as a line style of its own
    std::vector<std::vector<Range>> plan;   // per layer, what it holds in drawing order
    std::size_t layer = 0;
    std::size_t range = 0;
    int pass = 0;
    QImage scratch;
    std::vector<Layer> done;

    // Works through the plan until about budget units are spent; true when all is drawn.
    bool Run(long budget)
    {
        long spent = 0;
        while (layer < plan.size()) {
            if (scratch.isNull())
                StartLayer();
            {
                CSamplePainter painter(scratch);
                const std::vector<Range>& ranges = plan[layer];
                for (; range < ranges.size(); ++range, pass = range < ranges.size() ? ranges[range].from : 0) {
                    const Range& r = ranges[range];
                    pass = std::max(pass, r.from);
                    for (; pass < r.to; ++pass) {
                        if (budget != kUnlimited && spent >= budget)
                            return false;
                        const std::size_t p = static_cast<std::size_t>(pass);
                        painter.Draw(singles[p], r.line, look);
                        spent += static_cast<long>(passes[p].size() + 4) * LineCost(look, r.line);
                    }
                }
            }
            EndLayer();
        }
        return true;
    }

    void StartLayer()
    {
        const QSize size = ImageSize(look);
        if (layer == 0) {
            scratch = QImage(size, QImage::Format_RGB32);
            scratch.fill(ToQColor(look.bkColor));
        } else {
            scratch = QImage(size, QImage::Format_ARGB32_Premultiplied);
            scratch.fill(Qt::transparent);
        }
        range = 0;
        pass = plan[layer].empty() ? 0 : plan[layer][0].from;
    }

    void EndLayer()
    {
        if (layer == 0) {
            done.push_back({std::move(scratch), QPoint()});
        } else {
            const QRect drawn = DrawnRect(scratch);
            done.push_back({drawn.isNull() ? QImage() : scratch.copy(drawn), drawn.topLeft()});
        }
        scratch = QImage();
        ++layer;
    }
};

CKeptSample::CKeptSample() = default;
CKeptSample::~CKeptSample() = default;

namespace {

Look GalleryLook(const CLineStyle* style, const PathSampleSettings& settings)
{
    return {false, QSize(), settings.lineColor, settings.bkColor, settings.lineWidth,
            std::clamp(settings.scale, 1, kMaxRenderScale), style != nullptr};
}

Look StripLook(QSize size, const CLineStyle* style, const SampleStripSettings& settings)
{
    return {true, size, settings.lineColor, settings.bkColor, settings.lineWidth, 1, style != nullptr};
}

} // namespace

CKeptSample::Passes CKeptSample::BytesOf(const CLineStyle* style)
{
    Passes passes;
    if (style)
        for (const auto& pass : *style)
            passes.emplace_back(pass->begin(), pass->end());
    return passes;
}

namespace {

// Whether style holds passes, leaving pass except aside (-1: none left aside).
template <class Passes>
bool SameBut(const CLineStyle* style, const Passes& passes, int except)
{
    if (PassCount(style) != static_cast<int>(passes.size()))
        return false;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        if (static_cast<int>(i) == except)
            continue;
        const CLinePass& pass = *(*style)[i];
        if (!std::equal(pass.begin(), pass.end(), passes[i].begin(), passes[i].end()))
            return false;
    }
    return true;
}

} // namespace

bool CKeptSample::ShowsLook(const Look& look, const CLineStyle* style) const
{
    return m_hasPicture && m_look == look && SameBut(style, m_shown, -1);
}

bool CKeptSample::Shows(const CLineStyle* style, const PathSampleSettings& settings) const
{
    return ShowsLook(GalleryLook(style, settings), style);
}

bool CKeptSample::ShowsStrip(QSize size, const CLineStyle* style, const SampleStripSettings& settings) const
{
    return ShowsLook(StripLook(size, style, settings), style);
}

bool CKeptSample::Update(const CLineStyle* style, const PathSampleSettings& settings, long budget)
{
    return UpdateLook(GalleryLook(style, settings), style, budget);
}

bool CKeptSample::UpdateStrip(QSize size, const CLineStyle* style, const SampleStripSettings& settings, long budget)
{
    return UpdateLook(StripLook(size, style, settings), style, budget);
}

void CKeptSample::Composite(const CLineStyle& style)
{
    const Layer& base = m_layers[0];
    if (m_image.size() != base.image.size() || m_image.format() != base.image.format())
        m_image = QImage(base.image.size(), base.image.format());
    std::memcpy(m_image.bits(), base.image.constBits(), static_cast<std::size_t>(base.image.sizeInBytes()));
    CLineStyle changed;
    changed.AddPass(*style[static_cast<std::size_t>(m_split)]);
    CSamplePainter painter(m_image);
    for (std::size_t line = 0; line < LineCount(m_layerLook); ++line) {
        painter.Draw(changed, line, m_layerLook);
        const Layer& over = m_layers[line + 1];
        if (!over.image.isNull())
            painter.Painter().drawImage(over.at, over.image);
    }
}

void CKeptSample::StartJob(const CLineStyle* style, const Look& look, int split)
{
    m_job = std::make_unique<Job>();
    Job& job = *m_job;
    job.look = look;
    job.passes = BytesOf(style);
    job.split = split;
    for (const auto& pass : job.passes) {
        job.singles.emplace_back();
        job.singles.back().AddPass(CLinePass(pass.begin(), pass.end()));
    }
    const int n = static_cast<int>(job.passes.size());
    const std::size_t lines = LineCount(look);
    if (!look.hasStyle) {
        job.plan.resize(1);
    } else if (split < 0) {
        job.plan.resize(1);
        for (std::size_t line = 0; line < lines; ++line)
            job.plan[0].push_back({line, 0, n});
    } else {
        // Before the pass on the first line; after it on one line and before it on the next;
        // after it on the last line.
        job.plan.resize(lines + 1);
        job.plan[0].push_back({0, 0, split});
        for (std::size_t line = 0; line + 1 < lines; ++line) {
            job.plan[line + 1].push_back({line, split + 1, n});
            job.plan[line + 1].push_back({line + 1, 0, split});
        }
        job.plan[lines].push_back({lines - 1, split + 1, n});
    }
}

void CKeptSample::FinishJob(const CLineStyle* style)
{
    Job& job = *m_job;
    if (job.split < 0) {
        m_image = std::move(job.done[0].image);
        m_shown = std::move(job.passes);
    } else {
        m_split = job.split;
        m_layerLook = job.look;
        m_layerPasses = std::move(job.passes);
        m_layers = std::move(job.done);
        Composite(*style);
        m_shown = BytesOf(style);
    }
    m_look = job.look;
    m_hasPicture = true;
    m_job.reset();
}

bool CKeptSample::UpdateLook(const Look& look, const CLineStyle* style, long budget)
{
    if (ShowsLook(look, style))
        return true;
    if (ImageSize(look).isEmpty()) {
        m_job.reset();
        m_image = QImage();
        m_look = look;
        m_shown = BytesOf(style);
        m_hasPicture = true;
        return true;
    }
    if (style && m_split >= 0 && m_layerLook == look && SameBut(style, m_layerPasses, m_split)) {
        Composite(*style);
        m_look = look;
        m_shown = BytesOf(style);
        return true;
    }
    // A job under way goes on while only its own pass changes (the drag it was started for).
    if (!m_job || !(m_job->look == look) || !SameBut(style, m_job->passes, m_job->split)) {
        // One pass changed since the picture on show (or since the drawing under way began):
        // keep the others around it from now on.
        const bool fromJob = m_job && m_job->look == look;
        const Passes& before = fromJob ? m_job->passes : m_shown;
        int split = -1;
        if (style && (fromJob || (m_hasPicture && m_look == look)) &&
            PassCount(style) == static_cast<int>(before.size())) {
            for (std::size_t i = 0; i < before.size(); ++i) {
                const CLinePass& pass = *(*style)[i];
                if (std::equal(pass.begin(), pass.end(), before[i].begin(), before[i].end()))
                    continue;
                split = split == -1 ? static_cast<int>(i) : -2;
            }
            split = std::max(split, -1);
        }
        StartJob(style, look, split);
    }
    if (!m_job->Run(budget))
        return false;
    FinishJob(style);
    return true;
}
