#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QTimer>
#include <QWidget>

#include "editor/designcanvas.h"
#include "editor/view.h"
#include "penfile/keptsample.h"
#include "penfile/samplepainter.h"

class CLineStyle;

// The strip across the top of a design window: the whole line style drawn as a sample, with the
// window's user line colour and width read from the canvas at every paint. It keeps its picture
// between paints; what a paint cannot draw within its budget (a large line style drawn anew)
// goes on in later turns of the event loop, the last whole picture staying on show.
class CLineSampleWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1233;
    // Drawing per paint in the kept sample's units: a paint after a change draws most line
    // styles whole (about a frame), the slices that go on with a larger drawing a third of that.
    // A new window's first paint draws less again: that frame also decodes, lays out and paints
    // the canvas's layers.
    static constexpr long kPaintBudget = 250000;
    static constexpr long kSliceBudget = 150000;
    static constexpr long kFirstBudget = 50000;

    explicit CLineSampleWnd(QWidget* parent = nullptr);
    // Whether the strip shows the line style as it is now (nothing left to draw).
    bool IsCurrent() const;

    CLineStyle* m_pLineStyle = nullptr;
    // The canvas whose line colour and width the strip draws with; shared, not copied.
    const CDesignCanvas* m_pColorWidth = nullptr;
    COLORREF m_bkColor = CDesignCanvas::kDefaultBkColor;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SampleStripSettings Settings() const;
    QSize ClientSize() const { return {width() - 2, height() - 2}; }

    CKeptSample m_strip;
    QTimer m_more;
    long m_budget = kFirstBudget;   // for the next paint
};

// The view of a design window: the sample strip above the canvas. Its commands act on the
// canvas's current layer, each inside one gesture of the document; every change of pass bytes is
// announced by the document, and the other views follow from its notices.
class CDesignView : public CView {
    Q_OBJECT
public:
    // Takes the line style to edit from the document's m_pStyleToOpen.
    explicit CDesignView(CViewDocument* document, QWidget* parent = nullptr);
    ~CDesignView() override;

    CLineStyle* GetLineStyle() const { return m_canvas->GetLineStyle(); }
    CDesignCanvas* Canvas() const { return m_canvas; }
    CLineSampleWnd* Sample() const { return m_sample; }
    ShownSample GetShownSample() const override;

    void OnInitialUpdate() override;
    // Bytes of this line style changed by someone else (undo, redo, a cancelled drag): the
    // layers follow. Line styles renumbered: the title follows.
    void OnDocumentChanged(const CDocumentChange& change) override;
    std::optional<QString> PaneText(int paneId) const override;
    std::optional<bool> CommandState(int id) const override;
    void OnCommand(int id) override;
    std::string RefusalText(int id) const override;
    QSize sizeHint() const override { return {640, 360}; }

    // After every change of pass bytes: the strip, and the document announces the edit.
    void OnLayerChanged();

    // The byte-changing commands; each is one gesture of the document, named for its step.
    void OnNewObject(int commandId);
    void OnDelete();
    void OnEditSelection(bool showSkips);
    void OnNewLayer();
    // The colour chooser of Line Color and Background Color: the system's, or one installed in
    // its place (tests); nothing = Cancel.
    using ColorChooser = std::function<std::optional<COLORREF>(COLORREF initial)>;
    static void SetColorChooser(ColorChooser chooser);

    void OnLineColor();
    void OnBackgroundColor();
    void OnLineWidth();

    // The pass clipboard: the current layer's pass as "Mapinfo Line Pass". A paste is always
    // appended as the last layer.
    bool CopyPass(int index);
    void OnCut();
    void PastePass();
    // The current layer's structure check and tick conversion.
    void OnCheckStructure();
    void OnConvertTicks();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void OnDetachingDocument() override;

private:
    // A gesture of this window on its line style (null without a document); the window is its
    // origin, so the notices of its own edits do not reload the layers that made them.
    std::unique_ptr<CGestureScope> OpenGesture(const std::string& label);
    // Runs edit inside one gesture.
    template <class Edit>
    void Gesture(const std::string& label, Edit&& edit);

    CLineSampleWnd* m_sample;
    CDesignCanvas* m_canvas;
};

template <class Edit>
void CDesignView::Gesture(const std::string& label, Edit&& edit)
{
    const std::unique_ptr<CGestureScope> gesture = OpenGesture(label);
    edit();
}
