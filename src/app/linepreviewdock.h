#pragma once

#include <QDockWidget>
#include <QPointer>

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

private:
    QPointer<CView> m_view;
    QSpinBox* m_width;
    QSpinBox* m_scale;
    CLinePreviewCanvas* m_canvas;
};

// The gallery itself, as large as the scale makes it.
class CLinePreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CLinePreviewCanvas(QWidget* parent = nullptr);
    void SetSource(CView* view) { m_view = view; update(); }
    void SetLineWidth(int width);
    void SetScale(int scale);
    int Scale() const { return m_scale; }
    int LineWidth() const { return m_width; }
    // How many times the gallery was painted, for tests of what triggers a redraw.
    int PaintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CView> m_view;
    int m_width = 1;
    int m_scale = 1;
    int m_paints = 0;
};
