#include "editor/designview.h"

#include <QPaintEvent>
#include <QPainter>

#include "editor/commandids.h"
#include "editor/lineframe.h"
#include "editor/viewdocument.h"

CDesignView::CDesignView(CViewDocument* document, QWidget* parent)
    : CView(document, parent), m_pLineStyle(document ? document->m_pStyleToOpen : nullptr)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void CDesignView::OnUpdate(CView*, int hint, CLineStyle*)
{
    if (hint == Hint::kLineStylesMoved) {
        if (CLineFrame* frame = CLineFrame::FrameOf(this))
            frame->OnUpdateFrameTitle(true);
        update();
    } else if (hint != Hint::kLineStyleChanged) {
        update();
    }
}

std::optional<bool> CDesignView::CommandState(int id) const
{
    if (id == Cmd::ID_CHECK_STRUCTURE || id == Cmd::ID_CONVERT_TICKS)
        return false;
    return CView::CommandState(id);
}

void CDesignView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect strip(0, 0, width(), kSampleStripHeight);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    painter.save();
    painter.translate(1, 1);
    PaintSampleStrip(painter, QRect(0, 0, width() - 2, kSampleStripClientHeight), m_pLineStyle, m_sampleSettings);
    painter.restore();

    const QRect canvas(0, kSampleStripHeight, width(), height() - kSampleStripHeight);
    painter.fillRect(canvas, ToQColor(m_sampleSettings.bkColor));
    const CViewDocument* doc = GetDocument();
    const int number = doc ? doc->IndexOfLineStyle(m_pLineStyle) : -1;
    painter.setPen(palette().color(QPalette::WindowText));
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    painter.setFont(font);
    painter.drawText(canvas, Qt::AlignCenter, tr("Line style %1").arg(number));
}
