#include "editor/designview.h"

#include <QColorDialog>
#include <QPaintEvent>
#include <QPainter>

#include "design/layer.h"
#include "editor/commandids.h"
#include "editor/lineframe.h"
#include "editor/linewidthdlg.h"
#include "editor/viewdocument.h"
#include "penfile/linestyle.h"
#include "penfile/samplepainter.h"

using namespace Cmd;

// ---- Sample strip ---------------------------------------------------------------------------

CLineSampleWnd::CLineSampleWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kControlId));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CLineSampleWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A one-pixel border around a client area two pixels smaller.
    painter.setPen(QColor(0, 0, 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    SampleStripSettings settings;
    settings.bkColor = m_bkColor;
    if (m_pColorWidth) {
        settings.lineColor = m_pColorWidth->m_lineColor;
        settings.lineWidth = m_pColorWidth->m_lineWidth;
    }
    painter.translate(1, 1);
    PaintSampleStrip(painter, QRect(0, 0, width() - 2, height() - 2), m_pLineStyle, settings);
}

// ---- View -----------------------------------------------------------------------------------

CDesignView::CDesignView(CViewDocument* document, QWidget* parent)
    : CView(document, parent), m_sample(new CLineSampleWnd(this)), m_canvas(new CDesignCanvas(this))
{
    CLineStyle* style = document ? document->m_pStyleToOpen : nullptr;
    m_canvas->m_pLineStyle = style;
    m_sample->m_pLineStyle = style;
    m_sample->m_pColorWidth = m_canvas;
    m_sample->m_bkColor = m_canvas->m_bkColor;
    setFocusProxy(m_canvas);
    connect(m_canvas, &CDesignCanvas::layerChanged, this, &CDesignView::OnLayerChanged);
    connect(m_canvas, &CDesignCanvas::stateChanged, this, &CView::commandStateChanged);
    // The window has its content from the start: the document creates it with its line style.
    OnInitialUpdate();
}

void CDesignView::OnInitialUpdate()
{
    m_canvas->FillFromLineStyle();
}

void CDesignView::resizeEvent(QResizeEvent*)
{
    m_sample->setGeometry(0, 0, width(), kSampleStripHeight);
    m_canvas->setGeometry(0, kSampleStripHeight, width(), std::max(0, height() - kSampleStripHeight));
}

void CDesignView::OnUpdate(CView*, int hint, CLineStyle*)
{
    if (hint == Hint::kLineStylesMoved) {
        if (CLineFrame* frame = CLineFrame::FrameOf(this))
            frame->OnUpdateFrameTitle(true);
    } else if (hint != Hint::kLineStyleChanged) {
        m_sample->update();
        m_canvas->viewport()->update();
    }
}

void CDesignView::OnLayerChanged()
{
    m_sample->update();
    if (CViewDocument* doc = GetDocument()) {
        doc->SetModifiedFlag(true);
        doc->UpdateAllViews(this, Hint::kLineStyleChanged, GetLineStyle());
    }
    emit commandStateChanged();
}

std::optional<QString> CDesignView::PaneText(int paneId) const
{
    if (paneId == ID_INDICATOR_CURSOR)
        return m_canvas->CursorPaneText();
    if (paneId == ID_INDICATOR_OBJECT)
        return m_canvas->ObjectPaneText();
    return std::nullopt;
}

std::optional<bool> CDesignView::CommandState(int id) const
{
    switch (id) {
    // The layer-wide Check Structure and Convert Ticks are not the file-wide ones of the pen list.
    case ID_CHECK_STRUCTURE:
    case ID_CONVERT_TICKS: return false;
    case ID_NEW_LAYER:
    case ID_LINE_COLOR:
    case ID_BACKGROUND_COLOR:
    case ID_USER_LINE_WIDTH: return true;
    default: return CView::CommandState(id);
    }
}

void CDesignView::OnCommand(int id)
{
    switch (id) {
    case ID_NEW_LAYER: OnNewLayer(); break;
    case ID_LINE_COLOR: OnLineColor(); break;
    case ID_BACKGROUND_COLOR: OnBackgroundColor(); break;
    case ID_USER_LINE_WIDTH: OnLineWidth(); break;
    default: break;
    }
}

void CDesignView::OnNewLayer()
{
    CLineStyle* style = GetLineStyle();
    if (!style)
        return;
    m_canvas->AddLayerItem(style->AddPass());
    m_canvas->SetCurSel(m_canvas->GetCount() - 1);
    if (CViewDocument* doc = GetDocument())
        doc->SetModifiedFlag(true);
}

void CDesignView::OnLineColor()
{
    const QColor chosen = QColorDialog::getColor(ToQColor(m_canvas->m_lineColor), this);
    if (!chosen.isValid())
        return;
    m_canvas->m_lineColor = FromQColor(chosen);
    m_canvas->SettingsChanged();
    m_sample->update();
}

void CDesignView::OnBackgroundColor()
{
    const QColor chosen = QColorDialog::getColor(ToQColor(m_canvas->m_bkColor), this);
    if (!chosen.isValid())
        return;
    m_canvas->m_bkColor = FromQColor(chosen);
    m_sample->m_bkColor = m_canvas->m_bkColor;
    m_canvas->viewport()->update();
    m_sample->update();
}

void CDesignView::OnLineWidth()
{
    CLineWidthDlg dialog(this);
    dialog.m_width = m_canvas->m_lineWidth;
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_canvas->m_lineWidth = dialog.m_width;
    m_canvas->SettingsChanged();
    m_sample->update();
}
