#include "app/linepreviewdock.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/view.h"
#include "editor/viewdocument.h"
#include "penfile/samplepainter.h"
#include "platform/painterdc.h"

CLinePreviewCanvas::CLinePreviewCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(GalleryImageSize(m_scale));
    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        if (!IsCurrent())
            update();
    });
}

void CLinePreviewCanvas::SetSource(CView* view)
{
    m_view = view;
    m_drawingOn = true;
    // The window that became the source shows its first frame before the gallery draws for it.
    m_frame.start(kFrameMilliseconds);
}

void CLinePreviewCanvas::SetLineWidth(int width)
{
    m_width = width;
    update();
}

void CLinePreviewCanvas::SetScale(int scale)
{
    m_scale = scale;
    // The fixed size has to follow the scale: the scroll area around the canvas takes its scroll
    // range from it.
    setFixedSize(GalleryImageSize(m_scale));
    update();
}

const CLineStyle* CLinePreviewCanvas::CurrentStyle(PathSampleSettings& settings) const
{
    // Asked every time: the window knows its line style, which may be gone since the last.
    // Only a line style its document still holds is drawn: a closing window may point elsewhere.
    ShownSample sample = m_view ? m_view->GetShownSample() : ShownSample{};
    const CViewDocument* doc = m_view ? m_view->GetDocument() : nullptr;
    if (!doc || doc->IndexOfLineStyle(sample.style) < 0)
        sample.style = nullptr;
    settings.lineColor = sample.lineColor;
    settings.bkColor = sample.bkColor;
    settings.lineWidth = m_width;
    settings.scale = m_scale;
    return sample.style;
}

bool CLinePreviewCanvas::IsCurrent() const
{
    PathSampleSettings settings;
    const CLineStyle* style = CurrentStyle(settings);
    return m_gallery.Shows(style, settings);
}

void CLinePreviewCanvas::Refresh()
{
    if (m_frame.isActive() || IsCurrent())
        return;
    // Changes within a frame of the last paint wait for the frame's end, together.
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : kFrameMilliseconds;
    m_frame.start(static_cast<int>(std::max<qint64>(0, kFrameMilliseconds - since)));
}

void CLinePreviewCanvas::paintEvent(QPaintEvent* event)
{
    ++m_paints;
    m_sincePaint.start();
    PathSampleSettings settings;
    const CLineStyle* style = CurrentStyle(settings);
    const bool done = m_gallery.Update(style, settings, m_drawingOn ? kSliceBudget : kPaintBudget);
    m_drawingOn = !done;
    QPainter painter(this);
    const QImage& image = m_gallery.Image();
    // Until a first picture of this size is drawn, the background stands in for it.
    const QRegion uncovered = QRegion(event->rect()).subtracted(QRect(QPoint(), image.size()));
    for (const QRect& r : uncovered)
        painter.fillRect(r, ToQColor(settings.bkColor));
    if (!image.isNull())
        painter.drawImage(event->rect().topLeft(), image, event->rect());
    if (!done)
        m_frame.start(0);
}

CLinePreviewDock::CLinePreviewDock(QWidget* parent)
    : QDockWidget(tr("Line Preview"), parent), m_width(new QSpinBox), m_scale(new QSpinBox),
      m_canvas(new CLinePreviewCanvas), m_scroller(new QScrollArea)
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

    m_scroller->setWidget(m_canvas);
    m_scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroller->installEventFilter(this);
    m_canvas->installEventFilter(this);

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(controls);
    layout->addWidget(m_scroller, 1);
    setWidget(body);
    FitToGallery();
}

bool CLinePreviewDock::eventFilter(QObject* watched, QEvent* event)
{
    // A new scale resizes the gallery; a narrower dock may need the scroll bar under it.
    if ((watched == m_canvas || watched == m_scroller) && event->type() == QEvent::Resize)
        FitToGallery();
    return QDockWidget::eventFilter(watched, event);
}

void CLinePreviewDock::FitToGallery()
{
    const int frame = 2 * m_scroller->frameWidth();
    const bool scrollsSideways = m_scroller->width() - frame < m_canvas->width();
    const int bar = scrollsSideways ? m_scroller->horizontalScrollBar()->sizeHint().height() : 0;
    const int gallery = m_canvas->height() + frame + bar;
    m_scroller->setMaximumHeight(gallery);
    // The labels would let the row of controls grow: the body is bounded as a whole.
    if (QWidget* body = widget()) {
        const QLayout* layout = body->layout();
        const QMargins margins = layout->contentsMargins();
        const int controls = layout->itemAt(0)->sizeHint().height();
        const int spacing = std::max(layout->spacing(), 0);
        body->setMaximumHeight(margins.top() + controls + spacing + gallery + margins.bottom());
    }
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
    // A new selection in the list, an edit anywhere in the document (a drag step included); the
    // canvas repaints only when its picture no longer shows the window's line style.
    connect(view, &CView::commandStateChanged, m_canvas, &CLinePreviewCanvas::Refresh);
    if (CViewDocument* doc = view->GetDocument())
        connect(doc, &CViewDocument::contentsChanged, m_canvas, &CLinePreviewCanvas::Refresh);
}
