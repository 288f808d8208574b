#include "app/linepreviewdock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/view.h"
#include "editor/viewdocument.h"
#include "penfile/samplepainter.h"

CLinePreviewCanvas::CLinePreviewCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(GalleryImageSize(m_scale));
}

void CLinePreviewCanvas::SetLineWidth(int width)
{
    m_width = width;
    update();
}

void CLinePreviewCanvas::SetScale(int scale)
{
    m_scale = scale;
    setFixedSize(GalleryImageSize(m_scale));
    update();
}

void CLinePreviewCanvas::paintEvent(QPaintEvent*)
{
    ++m_paints;
    // Asked at every paint: the window knows its line style, which may be gone since the last.
    // Only a line style its document still holds is drawn: a closing window may point elsewhere.
    ShownSample sample = m_view ? m_view->GetShownSample() : ShownSample{};
    const CViewDocument* doc = m_view ? m_view->GetDocument() : nullptr;
    if (!doc || doc->IndexOfLineStyle(sample.style) < 0)
        sample.style = nullptr;
    PathSampleSettings settings;
    settings.lineColor = sample.lineColor;
    settings.bkColor = sample.bkColor;
    settings.lineWidth = m_width;
    settings.scale = m_scale;
    QPainter painter(this);
    PaintGallery(painter, rect(), sample.style, settings);
}

CLinePreviewDock::CLinePreviewDock(QWidget* parent)
    : QDockWidget(tr("Line Preview"), parent), m_width(new QSpinBox), m_scale(new QSpinBox),
      m_canvas(new CLinePreviewCanvas)
{
    setObjectName(QStringLiteral("LinePreview"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);

    m_width->setRange(1, 7);
    m_width->setValue(1);
    m_scale->setRange(kMinScale, kMaxScale);
    m_scale->setValue(1);
    m_scale->setSuffix(QStringLiteral("\u00d7"));
    connect(m_width, &QSpinBox::valueChanged, m_canvas, &CLinePreviewCanvas::SetLineWidth);
    connect(m_scale, &QSpinBox::valueChanged, m_canvas, &CLinePreviewCanvas::SetScale);

    auto* controls = new QHBoxLayout;
    // Mnemonics the menu bars leave free: Alt+W is the Window menu's.
    auto* widthLabel = new QLabel(tr("Wi&dth:"));
    widthLabel->setBuddy(m_width);
    auto* scaleLabel = new QLabel(tr("&Scale:"));
    scaleLabel->setBuddy(m_scale);
    controls->addWidget(widthLabel);
    controls->addWidget(m_width);
    controls->addSpacing(12);
    controls->addWidget(scaleLabel);
    controls->addWidget(m_scale);
    controls->addStretch(1);

    auto* scroller = new QScrollArea;
    scroller->setWidget(m_canvas);
    scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(controls);
    layout->addWidget(scroller, 1);
    setWidget(body);
}

void CLinePreviewDock::Follow(CView* view)
{
    if (view == m_view)
        return;
    if (m_view) {
        disconnect(m_view, nullptr, m_canvas, nullptr);
        if (CViewDocument* doc = m_view->GetDocument())
            disconnect(doc, nullptr, m_canvas, nullptr);
    }
    m_view = view;
    m_canvas->SetSource(view);
    if (!view)
        return;
    // A new selection in the list, an edit anywhere in the document (a drag step included).
    const auto redraw = [canvas = m_canvas] { canvas->update(); };
    connect(view, &CView::commandStateChanged, m_canvas, redraw);
    if (CViewDocument* doc = view->GetDocument())
        connect(doc, &CViewDocument::contentsChanged, m_canvas, redraw);
}
