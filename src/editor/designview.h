#pragma once

#include "editor/view.h"
#include "penfile/samplepainter.h"

class CLineStyle;

// The view of a design window. For now it shows the edited line style's sample strip and its
// number; the layer canvas takes the space below the strip.
class CDesignView : public CView {
    Q_OBJECT
public:
    // Takes the line style to edit from the document's m_pStyleToOpen.
    explicit CDesignView(CViewDocument* document, QWidget* parent = nullptr);

    CLineStyle* GetLineStyle() const { return m_pLineStyle; }
    ShownSample GetShownSample() const override
    {
        return {m_pLineStyle, m_sampleSettings.lineColor, m_sampleSettings.bkColor};
    }

    void OnUpdate(CView* sender, int hint, CLineStyle* object) override;
    // The layer-wide Check Structure and Convert Ticks belong to the layer canvas; until it is
    // here they stay disabled rather than falling through to the file-wide commands.
    std::optional<bool> CommandState(int id) const override;
    QSize sizeHint() const override { return {520, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CLineStyle* m_pLineStyle;
    SampleStripSettings m_sampleSettings;
};
