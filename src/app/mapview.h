#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>

#include "editor/view.h"
#include "mapdata/mapdata.h"
#include "mapdata/mapscene.h"
#include "mapdata/mapview.h"

class CVurErDoc;

// A map window: map data drawn with the line styles of its pen document, feature by feature
// as the host GIS draws them. It keeps the picture between paints and, when a line style
// changes, redraws only where features drawn with it lie.
class CMapView : public CView {
    Q_OBJECT
public:
    CMapView(CViewDocument* document, std::shared_ptr<const MapData> data, QWidget* parent = nullptr);
    ~CMapView() override;

    const MapData& Data() const { return *m_data; }
    const CMapScene& Scene() const { return m_scene; }

    // "roads.tab – sample.pen".
    std::optional<QString> FrameTitle() const override;

    const CMapTransform& Transform() const { return m_view; }
    void SetTransform(const CMapTransform& view);
    // Home: the whole data in the window.
    void FitData();
    // zoom times larger, the map point under pos staying there.
    void ZoomAbout(QPointF pos, double zoom);

    // Every feature with line style index (View > Use this line style for all), or each with
    // its own pen.
    void SetPatternForAll(std::optional<int> index);
    std::optional<int> PatternForAll() const { return m_settings.patternForAll; }
    // The pen of features without one of their own.
    void SetDefaultPen(const MapPen& pen);
    const MapDrawSettings& Settings() const { return m_settings; }

    COLORREF Background() const { return m_background; }
    void SetBackground(COLORREF color);

    // What the last paint redrew of the kept picture (empty: it only showed it again), and how
    // many paints redrew anything; tests and benchmarks look.
    const QRegion& LastRedrawn() const { return m_lastRedrawn; }
    int RedrawCount() const { return m_redraws; }
    // Brings the kept picture up to date now, as the next paint would.
    void RedrawNow();
    const QImage& Picture() const { return m_cache; }

    void OnDocumentChanged(const CDocumentChange& change) override;
    std::optional<QString> PaneText(int paneId) const override;

    std::optional<bool> CommandState(int id) const override;
    void OnCommand(int id) override;

    // The colour dialog, replaceable for tests.
    using ColorChooser = std::function<std::optional<COLORREF>(COLORREF initial)>;
    static void SetColorChooser(ColorChooser chooser);

    // How far the wheel and +/- zoom, per step.
    static constexpr double kZoomStep = 1.25;
    static constexpr double kKeyZoom = 2.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The kept picture must be redrawn over region (widget pixels).
    void Invalidate(const QRegion& region);
    void InvalidateAll();
    // The patterns from index on: their line styles were renumbered.
    void InvalidatePatternsFrom(int first, int last = kMaxMapPattern);
    void InvalidatePatterns(const std::set<int>& patterns);
    // The map moved by (dx, dy) pixels: the kept picture moves along, the new edges are redrawn.
    void Scroll(int dx, int dy);
    void UpdatePointer(QPointF pos);
    const std::set<int>& UsedPatterns() const;

    std::shared_ptr<const MapData> m_data;
    CMapScene m_scene;
    CMapTransform m_view;
    bool m_fitted = false;   // no size yet: fit at the first resize
    MapDrawSettings m_settings;
    COLORREF m_background = RGB(255, 255, 255);
    QImage m_cache;
    QImage m_scratch;   // where a part of the picture is redrawn before it is copied in
    QRegion m_dirty;
    // How far the line styles the kept picture was drawn with reach: an edit redraws where the
    // old line style drew as well as where the new one will.
    std::vector<MapStyleReach> m_drawnReaches;
    QRegion m_lastRedrawn;
    int m_redraws = 0;
    mutable std::optional<std::set<int>> m_usedPatterns;
    std::optional<QPoint> m_dragFrom;
    QString m_positionText;
    std::optional<QString> m_penText;
};

// File > Open Map Data...: asks for a file and opens it in a map window of doc. The file
// dialog is replaceable for tests (an empty answer is a cancel).
using MapDataPrompt = std::function<QString()>;
void SetMapDataPrompt(MapDataPrompt prompt);
void OnOpenMapData(CVurErDoc& doc);
// Opens path in a new map window of doc; null (and GDAL's reason shown) when it cannot be read.
CMapView* OpenMapWindow(CVurErDoc& doc, const QString& path);

// The map windows of doc close with its pen list.
void CloseMapWindows(CViewDocument& doc);

// View > Use this line style for all, from the window active (a design window or the pen
// list): its line style for every map window of its document, or back to their own pens when
// they use it already. None when active shows no line style.
std::optional<bool> UseLineStyleForAllState(const CView* active, bool* checked = nullptr);
void UseLineStyleForAll(CView* active);
