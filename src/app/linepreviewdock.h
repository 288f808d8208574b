#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "penfile/keptsample.h"

class QScrollArea;
class QSpinBox;
class CView;
class CLinePreviewCanvas;

// The "Line Preview" dock: the line style of the active window (a design window's, or the pen
// list's selected cell) along the gallery of test lines, with the window's colours and a width
// and scale of its own. It follows the window's document, so it redraws on every edit.
class CLinePreviewDock : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 4;

    explicit CLinePreviewDock(QWidget* parent = nullptr);

    // Shows what view is about from now on; null shows nothing.
    void Follow(CView* view);
    CView* Followed() const { return m_view; }

    QSpinBox* WidthBox() const { return m_width; }
    QSpinBox* ScaleBox() const { return m_scale; }
    CLinePreviewCanvas* Canvas() const { return m_canvas; }
    QScrollArea* Scroller() const { return m_scroller; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The gallery's area is never taller than the gallery (and the scroll bar under it when the
    // dock is narrower): the dock has no empty space under the lines.
    void FitToGallery();

    QPointer<CView> m_view;
    QSpinBox* m_width;
    QSpinBox* m_scale;
    CLinePreviewCanvas* m_canvas;
    QScrollArea* m_scroller;
};

// The gallery itself, as large as the scale makes it. It keeps its picture between paints and
// follows changes at most once a frame: a change asks for a paint only when the picture no
// longer shows the line style, and what a paint cannot draw within its budget (a large line
// style drawn anew) goes on in later turns of the event loop, after the input.
class CLinePreviewCanvas : public QWidget {
    Q_OBJECT
public:
    // Drawing per paint, in the kept sample's units: a paint after a change draws about 15 full
    // passes (the whole of most line styles, within a frame); the first paint for another window
    // (a frame after it became the source, so that the window paints first) and the slices that
    // go on with a larger drawing in later turns less than half of that, to let the window and
    // the input through.
    static constexpr long kPaintBudget = 200000;
    static constexpr long kSliceBudget = 80000;
    static constexpr int kFrameMilliseconds = CKeptSample::kFrameMilliseconds;

    explicit CLinePreviewCanvas(QWidget* parent = nullptr);
    void SetSource(CView* view);
    void SetLineWidth(int width);
    void SetScale(int scale);
    int Scale() const { return m_scale; }
    int LineWidth() const { return m_width; }
    // How many times the gallery was painted, for tests of what triggers a redraw.
    int PaintCount() const { return m_paints; }
    // Whether the picture shows the line style as it is now (nothing left to draw).
    bool IsCurrent() const;
    // The line style or the table may have changed: a paint follows at the next frame if the
    // picture no longer shows what the window is about.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the window is about now, with this gallery's settings.
    const CLineStyle* CurrentStyle(PathSampleSettings& settings) const;

    QPointer<CView> m_view;
    int m_width = 1;
    int m_scale = 1;
    int m_paints = 0;
    CKeptSample m_gallery;
    QTimer m_frame;
    QElapsedTimer m_sincePaint;
    bool m_drawingOn = false;   // the last paint left work for the next
};
