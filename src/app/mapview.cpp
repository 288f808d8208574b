/*
 * Shows map data in a pannable, zoomable view whose lines are drawn with the line styles of an
 * open document, so that a style can be judged on a real map. Changes to the document, the
 * settings or the transform only mark a dirty region; the next paint event brings the cached
 * picture up to date through RedrawNow and copies it to the screen. Mouse, wheel and key input
 * goes through Scroll and ZoomAbout, which replace the transform and mark what must be drawn
 * again. Free functions at the end open and close map windows and force one line style on a
 * document's maps, also from its other views.
 */
#include "app/mapview.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/doctemplate.h"
#include "app/packageqgis.h"
#include "app/vurerdoc.h"
#include "editor/commandids.h"
#include "editor/lineframe.h"
#include "editor/viewdocument.h"
#include "platform/messages.h"
#include "mapdata/mappainter.h"

using namespace Cmd;

namespace {

// How far out and in the map may be zoomed, from the fitted view.
constexpr double kMinZoom = 1e-3;
constexpr double kMaxZoom = 1e6;
// A feature this near the pointer (in pixels) is the one under it.
constexpr double kPointerTolerance = 3;

// One chooser serves every map view; while it is empty, OnCommand falls back to the colour dialog.
CMapView::ColorChooser& InstalledChooser()
{
    static CMapView::ColorChooser chooser;
    return chooser;
}

MapDataPrompt& InstalledPrompt()
{
    static MapDataPrompt prompt;
    return prompt;
}

// Returns a list of its own, so callers may close views while walking it. A null document gives an
// empty list.
std::vector<CMapView*> MapViewsOf(const CViewDocument* doc)
{
    std::vector<CMapView*> maps;
    if (doc)
        for (CView* view : doc->Views())
            if (auto* map = qobject_cast<CMapView*>(view))
                maps.push_back(map);
    return maps;
}

} // namespace

// m_scene is built from *m_data, so data must not be null and m_data must be declared before
// m_scene, since members are initialised in the order of declaration.
CMapView::CMapView(CViewDocument* document, std::shared_ptr<const MapData> data, QWidget* parent)
    : CView(document, parent), m_data(std::move(data)), m_scene(*m_data)
{
    setObjectName(QStringLiteral("MapView"));
    // Without tracking, move events would arrive only while a button is down, and the position and
    // pen panes would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every exposed pixel from the cache, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(32, 32);
}

CMapView::~CMapView() = default;

void CMapView::SetColorChooser(ColorChooser chooser)
{
    InstalledChooser() = std::move(chooser);
}

std::optional<QString> CMapView::FrameTitle() const
{
    const QString data = QFileInfo(QString::fromStdString(m_data->source)).fileName();
    const CViewDocument* doc = GetDocument();
    return data + QStringLiteral(" \u2013 ") + (doc ? doc->GetTitle() : QString());
}

void CMapView::SetTransform(const CMapTransform& view)
{
    // A widget without a size yet counts as one pixel, which keeps zero out of the transform.
    m_view = view.Resized(std::max(width(), 1), std::max(height(), 1));
    // Marks the view as placed, so that the first resize keeps this transform instead of fitting
    // the data over it.
    m_fitted = true;
    InvalidateAll();
}

void CMapView::FitData()
{
    m_view = CMapTransform::Fit(DefaultMapExtent(m_scene.Bounds()), std::max(width(), 1), std::max(height(), 1));
    m_fitted = true;
    InvalidateAll();
}

void CMapView::ZoomAbout(QPointF pos, double zoom)
{
    const double fitted =
        CMapTransform::Fit(DefaultMapExtent(m_scene.Bounds()), std::max(width(), 1), std::max(height(), 1)).Scale();
    // The limits are relative to the fit at the present window size. With a fitted scale of 2, the
    // scale stays between 0.002 and 2,000,000.
    const double scale = std::clamp(m_view.Scale() * zoom, fitted * kMinZoom, fitted * kMaxZoom);
    if (scale == m_view.Scale())
        return;
    // Uses the ratio left after clamping, not the zoom asked for, so the last step stops exactly
    // at the limit.
    m_view = m_view.ZoomedAbout(pos.x(), pos.y(), scale / m_view.Scale());
    InvalidateAll();
    // The map moved under a resting pointer, so its position and feature are looked up again
    // without waiting for a mouse move.
    UpdatePointer(pos);
}

void CMapView::SetPatternForAll(std::optional<int> index)
{
    if (m_settings.patternForAll == index)
        return;
    m_settings.patternForAll = index;
    // The used patterns come from PenOf, which depends on these settings, so the kept set is stale
    // now.
    m_usedPatterns.reset();
    InvalidateAll();
    emit commandStateChanged();
}

void CMapView::SetDefaultPen(const MapPen& pen)
{
    if (m_settings.defaultPen == pen)
        return;
    m_settings.defaultPen = pen;
    m_usedPatterns.reset();
    InvalidateAll();
}

void CMapView::SetBackground(COLORREF color)
{
    if (m_background == color)
        return;
    m_background = color;
    InvalidateAll();
}

// ---- Keeping the picture ----------------------------------------------------------------------

void CMapView::Invalidate(const QRegion& region)
{
    const QRegion inside = region & rect();
    if (inside.isEmpty())
        return;
    // Gathers over several calls until RedrawNow draws it. It is kept apart from Qt's own update
    // region, which also grows when the window is merely uncovered.
    m_dirty |= inside;
    update(inside);
}

void CMapView::InvalidateAll()
{
    Invalidate(rect());
}

const std::set<int>& CMapView::UsedPatterns() const
{
    // Built on first use and kept until the pen settings change. Document edits don't touch it,
    // because it holds the numbers the features ask for, not the styles themselves.
    if (!m_usedPatterns) {
        m_usedPatterns.emplace();
        for (const MapLayer* layer : m_scene.Layers())
            for (const MapFeature& feature : layer->features)
                if (feature.kind == MapFeatureKind::Line)
                    m_usedPatterns->insert(m_settings.PenOf(feature).pattern);
    }
    return *m_usedPatterns;
}

void CMapView::InvalidatePatterns(const std::set<int>& patterns)
{
    std::set<int> used;
    for (int p : patterns)
        if (UsedPatterns().count(p))
            used.insert(p);
    const CViewDocument* doc = GetDocument();
    // The reaches measured at the last redraw go along with the current styles, since a style that
    // has just become narrower still has its wider drawing in the cache.
    if (!used.empty() && doc)
        Invalidate(m_scene.AreaOfPatterns(used, m_view, doc->LineStyles(), m_settings, m_drawnReaches));
}

void CMapView::InvalidatePatternsFrom(int first, int last)
{
    // Both ends are included: with used patterns 1, 3, 5 and 8, the range 3 to 5 gives 3 and 5.
    const std::set<int>& used = UsedPatterns();
    InvalidatePatterns(std::set<int>(used.lower_bound(first), used.upper_bound(last)));
}

void CMapView::OnDocumentChanged(const CDocumentChange& change)
{
    switch (change.kind) {
    // An edit in place (a drag in a design window) shows at once, as the design window shows it.
    case DocumentChangeKind::Edited:
    case DocumentChangeKind::Contents: InvalidatePatterns({change.index}); break;
    // Every line style after the one inserted or removed has a new number.
    case DocumentChangeKind::Inserted:
    case DocumentChangeKind::Removed: InvalidatePatternsFrom(change.index); break;
    case DocumentChangeKind::Moved:
        // A move renumbers only the styles between its two ends. Moving style 5 to place 2 changes
        // the numbers 2 to 5 and leaves the rest alone.
        InvalidatePatternsFrom(std::min(change.from, change.index), std::max(change.from, change.index));
        break;
    case DocumentChangeKind::Reset: InvalidateAll(); break;
    // A cancelled gesture's bytes come back as Contents notices of their own.
    case DocumentChangeKind::GestureCommitted:
    case DocumentChangeKind::GestureCancelled: break;
    }
}

void CMapView::RedrawNow()
{
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (m_cache.size() != size) {
        m_cache = QImage(size, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so all of it must be drawn, whatever was dirty
        // before.
        m_dirty = QRegion(m_cache.rect());
    }
    // An exposure without any change ends here and costs only the copy in paintEvent.
    if (m_dirty.isEmpty())
        return;
    const CViewDocument* doc = GetDocument();
    static const CPenDocument::LineStyleTable kNoStyles;
    const auto& styles = doc ? doc->LineStyles() : kNoStyles;
    if (m_dirty == QRegion(m_cache.rect())) {
        PaintMapImage(m_cache, m_scene, m_view, styles, m_settings, m_background);
    } else {
        // A painter clipped to a region of many pieces is slow; the features that meet the region
        // are drawn whole on a scratch picture instead, and only the region is copied over.
        if (m_scratch.size() != m_cache.size())
            m_scratch = QImage(m_cache.size(), QImage::Format_RGB32);
        PaintMapImage(m_scratch, m_scene, m_view, styles, m_settings, m_background, &m_dirty, &m_cache);
    }
    // The whole picture is now drawn with the line styles as they are.
    m_drawnReaches = MeasureStyleReaches(styles);
    m_lastRedrawn = m_dirty;
    m_dirty = QRegion();
    ++m_redraws;
}

void CMapView::paintEvent(QPaintEvent* event)
{
    RedrawNow();
    QPainter painter(this);
    for (const QRect& r : event->region())
        painter.drawImage(r, m_cache, r);
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    // The first resize is the first time the real size is known, so the data is fitted then. Later
    // ones keep the view the user has chosen.
    if (!m_fitted)
        FitData();
    else
        m_view = m_view.Resized(std::max(width(), 1), std::max(height(), 1));
    InvalidateAll();
}

void CMapView::Scroll(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_view = m_view.Panned(dx, dy);
    // A cache of another size can't be shifted to match the window, so that case redraws
    // everything.
    if (m_cache.size() == size()) {
        // The shift goes through a second image, because source and target overlap.
        QImage moved(m_cache.size(), m_cache.format());
        moved.fill(ToQColor(m_background));
        {
            QPainter painter(&moved);
            painter.drawImage(QPoint(dx, dy), m_cache);
        }
        m_cache = moved;
        // What was to be redrawn moves along; what came into view is new.
        m_dirty.translate(dx, dy);
        // Dragging a 200 by 100 window by dx = 10 adds only the strip x = 0 to 9, full height, to
        // the dirty region.
        m_dirty |= QRegion(rect()) - QRegion(rect().translated(dx, dy));
        m_dirty &= rect();
        // Every pixel on screen has moved, so the whole widget is repainted, though RedrawNow
        // draws only the dirty part.
        update();
    } else {
        InvalidateAll();
    }
}

// ---- Input --------------------------------------------------------------------------------

void CMapView::wheelEvent(QWheelEvent* event)
{
    // One notch of a common wheel is 120 units. Finer wheels send fractions: 60 gives half a step,
    // which zooms by the square root of kZoomStep.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        ZoomAbout(event->position(), std::pow(kZoomStep, steps));
    event->accept();
}

void CMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
    setFocus();
    event->accept();
}

void CMapView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_dragFrom && (event->buttons() & Qt::LeftButton)) {
        const QPoint delta = at - *m_dragFrom;
        // The start moves along, so each event scrolls only by the distance since the one before.
        m_dragFrom = at;
        Scroll(delta.x(), delta.y());
    }
    UpdatePointer(event->position());
}

void CMapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragFrom) {
        // Takes in whatever the pointer moved between the last move event and the release.
        const QPoint delta = event->position().toPoint() - *m_dragFrom;
        Scroll(delta.x(), delta.y());
        m_dragFrom.reset();
        unsetCursor();
    }
    event->accept();
}

void CMapView::keyPressEvent(QKeyEvent* event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Home: FitData(); break;
    // Accepts the equals key too, which shares a key with plus on many keyboards, so Shift isn't
    // needed.
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomAbout(centre, kKeyZoom); break;
    case Qt::Key_Minus: ZoomAbout(centre, 1 / kKeyZoom); break;
    // Returns early so that the base class alone decides whether the event is accepted.
    default: CView::keyPressEvent(event); return;
    }
    event->accept();
}

void CMapView::UpdatePointer(QPointF pos)
{
    // The pointer stands on a pixel; its centre is the position meant.
    const double x = std::floor(pos.x()) + 0.5, y = std::floor(pos.y()) + 0.5;
    const MapPoint at = m_view.ToMap(x, y);
    // Shows more decimals the further the map is zoomed in: a scale of 250 has a logarithm of
    // about 2.4 and gives 3 decimals, while scales of 1 or less give none. The lower bound of
    // 1e-12 keeps zero out of the logarithm.
    const int decimals = std::clamp(static_cast<int>(std::ceil(std::log10(std::max(m_view.Scale(), 1e-12)))), 0, 9);
    m_positionText = QStringLiteral("%1, %2").arg(at.x, 0, 'f', decimals).arg(at.y, 0, 'f', decimals);
    const auto feature = m_scene.FeatureAt(m_view, x, y, kPointerTolerance);
    // Names the feature's own pen, or the default pen where it has none, without regard to a style
    // forced on all lines.
    m_penText = feature ? std::optional<QString>(QString::fromStdString(MapPenText(m_scene.Feature(*feature).PenOr(m_settings.defaultPen))))
                        : std::nullopt;
    emit commandStateChanged();
}

std::optional<QString> CMapView::PaneText(int paneId) const
{
    // The object pane gets an empty text when no feature is near the pointer; nullopt is kept for
    // panes the map doesn't fill.
    switch (paneId) {
    case ID_INDICATOR_CURSOR: return m_positionText;
    case ID_INDICATOR_OBJECT: return m_penText.value_or(QString());
    default: return std::nullopt;
    }
}

// ---- Commands -----------------------------------------------------------------------------

std::optional<bool> CMapView::CommandState(int id) const
{
    switch (id) {
    case ID_BACKGROUND_COLOR: return true;
    // A map has no sample of its own and no line colour: its pens are the features'.
    case ID_LINE_COLOR:
    case ID_FILE_EXPORT_SAMPLE: return false;
    // Enabled only while one style is forced on all lines, since the command does nothing but lift
    // that.
    case ID_VIEW_MAP_ONE_STYLE: return m_settings.patternForAll.has_value();
    case ID_FILE_PACKAGE_QGIS: return true;
    default: return std::nullopt;
    }
}

void CMapView::OnCommand(int id)
{
    switch (id) {
    case ID_BACKGROUND_COLOR: {
        std::optional<COLORREF> chosen;
        if (InstalledChooser()) {
            chosen = InstalledChooser()(m_background);
        } else {
            const QColor color = QColorDialog::getColor(ToQColor(m_background), this);
            if (color.isValid())
                chosen = FromQColor(color);
        }
        // An empty choice means the user cancelled, and the background stays as it was.
        if (chosen)
            SetBackground(*chosen);
        break;
    }
    case ID_VIEW_MAP_ONE_STYLE: SetPatternForAll(std::nullopt); break;
    case ID_FILE_PACKAGE_QGIS: OnPackageForQgis(*this); break;
    default: break;
    }
}

// ---- Opening ------------------------------------------------------------------------------

void SetMapDataPrompt(MapDataPrompt prompt)
{
    InstalledPrompt() = std::move(prompt);
}

void OnOpenMapData(CVurErDoc& doc)
{
    QString path;
    if (InstalledPrompt()) {
        path = InstalledPrompt()();
    } else {
        QString filters;
        // Qt expects the filters in one string, separated by two semicolons.
        for (const std::string& f : MapDataFileFilters())
            filters += (filters.isEmpty() ? QString() : QStringLiteral(";;")) + QString::fromStdString(f);
        path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QObject::tr("Open Map Data"), QString(), filters);
    }
    if (!path.isEmpty())
        OpenMapWindow(doc, path);
}

CMapView* OpenMapWindow(CVurErDoc& doc, const QString& path)
{
    MapReadResult read = ReadMapData(path.toStdString());
    if (!read.ok) {
        ShowMessage(read.message, MessageKind::Error);
        return nullptr;
    }
    // Warnings don't stop the opening: the user is told, and the features that could be read are
    // shown.
    if (!read.warnings.empty()) {
        std::string text = path.toStdString() + ": some features could not be read:";
        for (const std::string& w : read.warnings)
            text += "\n" + w;
        ShowMessage(text, MessageKind::Warning);
    }
    auto* view = new CMapView(&doc, std::make_shared<const MapData>(std::move(read.data)));
    doc.GetDocTemplate()->CreateFrame(view);
    return view;
}

void CloseMapWindows(CViewDocument& doc)
{
    for (CMapView* map : MapViewsOf(&doc))
        if (CLineFrame* frame = CLineFrame::FrameOf(map))
            frame->close();
}

std::optional<bool> UseLineStyleForAllState(const CView* active, bool* checked)
{
    // Set first, so that every early return leaves a defined value.
    if (checked)
        *checked = false;
    if (!active)
        return std::nullopt;
    if (const auto* map = qobject_cast<const CMapView*>(active)) {
        if (checked)
            *checked = map->PatternForAll().has_value();
        return map->PatternForAll().has_value();
    }
    const CViewDocument* doc = active->GetDocument();
    const std::vector<CMapView*> maps = MapViewsOf(doc);
    // Looked up by the sample the active view shows; -1 stands for no document or a style that
    // isn't in its table.
    const int index = doc ? doc->IndexOfLineStyle(active->GetShownSample().style) : -1;
    if (maps.empty() || index < 0)
        return false;
    // Checked only if all maps use this very style; a map without a forced style compares unequal
    // to any index.
    if (checked)
        *checked = std::all_of(maps.begin(), maps.end(), [&](const CMapView* m) { return m->PatternForAll() == index; });
    return true;
}

void UseLineStyleForAll(CView* active)
{
    if (auto* map = qobject_cast<CMapView*>(active)) {
        map->SetPatternForAll(std::nullopt);
        return;
    }
    bool checked = false;
    // Also stops a null view. Beyond this point the view has a document, the style has an index
    // and at least one map is open.
    if (!UseLineStyleForAllState(active, &checked).value_or(false))
        return;
    const int index = active->GetDocument()->IndexOfLineStyle(active->GetShownSample().style);
    // Works as a toggle. With style 4 active and two maps, one forced to 4 and one free, the first
    // run sets both to 4 and the next frees both.
    for (CMapView* map : MapViewsOf(active->GetDocument()))
        map->SetPatternForAll(checked ? std::nullopt : std::optional<int>(index));
}
