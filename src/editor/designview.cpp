/*
 * Joins a canvas and the sample strip above it into a design window, and turns command ids into
 * edits of the canvas. An edit of pass bytes runs inside a gesture that names this view as its
 * origin; the canvas signals the layer change, the strip repaints and the document announces the
 * edit. A contents notice that stems from this view is dropped, while one from elsewhere makes the
 * canvas follow the new bytes. The strip draws within a budget per paint and finishes larger
 * pictures on a timer.
 */
#include "editor/designview.h"

#include <algorithm>

#include <QColorDialog>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>

#include "design/layer.h"
#include "penfile/passcodes.h"
#include "platform/strings.h"
#include "editor/commandids.h"
#include "editor/lineframe.h"
#include "editor/linewidthdlg.h"
#include "editor/recordclipboard.h"
#include "penfile/clipboardforms.h"
#include "editor/viewdocument.h"
#include "penfile/linestyle.h"
#include "penfile/samplepainter.h"

using namespace Cmd;

namespace {

// The New Object commands: the code each inserts and the kind whose insertion it asks about.
struct NewObjectCommand {
    int id;
    // Goes to InsertObject and to the byte count in RefusalText, while kind answers whether the
    // insertion is allowed; the two are not interchangeable.
    int code;
    int kind;
    int nameId;
};

// Ids must stay unique, because the lookup stops at the first match. The last row pairs unlike
// names on purpose of the data: Draw Tools is asked about as DrawTools but inserted with the
// PenWidthUser code.
constexpr NewObjectCommand kNewObjectCommands[] = {
    {ID_NEW_DRAW, PassCode::Draw, DesignKind::Draw, Ids::IDS_DRAW},
    {ID_NEW_TICK_MARK, PassCode::TickMark, DesignKind::TickMark, Ids::IDS_TICK_MARK},
    {ID_NEW_ANGLE_TICK_LEFT, PassCode::AngleTickLeft, DesignKind::AngleTickLeft, Ids::IDS_ANGLE_TICK_LEFT},
    {ID_NEW_ANGLE_TICK_RIGHT, PassCode::AngleTickRight, DesignKind::AngleTickRight, Ids::IDS_ANGLE_TICK_RIGHT},
    {ID_NEW_POLYGON_BEGIN, PassCode::PolygonBegin, DesignKind::PolygonBegin, Ids::IDS_POLYGON_BEGIN},
    {ID_NEW_POLYGON_TICK, PassCode::PolygonTick, DesignKind::PolygonTick, Ids::IDS_POLYGON_TICK},
    {ID_NEW_POLYLINE_BEGIN, PassCode::PolylineBegin, DesignKind::PolylineBegin, Ids::IDS_POLYLINE_BEGIN},
    {ID_NEW_POLYLINE_POINT, PassCode::PolylinePoint, DesignKind::PolylinePoint, Ids::IDS_POLYLINE_POINT},
    {ID_NEW_DRAW_TO_END, PassCode::DrawToEnd, DesignKind::DrawToEnd, Ids::IDS_DRAW_TO_END},
    {ID_NEW_SKIP_TO_END, PassCode::SkipToEnd, DesignKind::SkipToEnd, Ids::IDS_SKIP_TO_END},
    {ID_NEW_LOOP, PassCode::Loop, DesignKind::Loop, Ids::IDS_LOOP},
    {ID_NEW_DRAW_TOOLS, PassCode::PenWidthUser, DesignKind::DrawTools, Ids::IDS_DRAW_TOOLS},
};

// Null means the id is no New Object command, which OnCommand and CommandState use to move on to
// their switches. The pointer refers to the constant table, so callers may keep it.
const NewObjectCommand* FindNewObjectCommand(int id)
{
    for (const NewObjectCommand& c : kNewObjectCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::string NameOf(const CDesignObject& object) { return LoadString(object.GetNameId()); }

// One chooser serves all design windows. As a static inside the function it is built on first use,
// so it exists whenever SetColorChooser is called.
CDesignView::ColorChooser& InstalledChooser()
{
    static CDesignView::ColorChooser chooser;
    return chooser;
}

// An installed chooser takes the place of the dialog entirely and is not given the parent. An
// invalid QColor is how Qt reports Cancel; it becomes nullopt, so callers can tell it from a
// chosen black.
std::optional<COLORREF> ChooseColor(COLORREF initial, QWidget* parent)
{
    if (InstalledChooser())
        return InstalledChooser()(initial);
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
    if (!chosen.isValid())
        return std::nullopt;
    return FromQColor(chosen);
}

} // namespace

// ---- Sample strip ---------------------------------------------------------------------------

CLineSampleWnd::CLineSampleWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kControlId));
    // Qt no longer clears the background before a paint, so paintEvent has to cover the border and
    // the client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Single shot, since each paint that leaves work over starts the timer again; a finished
    // picture lets the repainting stop.
    m_more.setSingleShot(true);
    connect(&m_more, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Read afresh by both the paint and IsCurrent, so the two compare the same values. Without a
// canvas the line colour and width keep the defaults of SampleStripSettings.
SampleStripSettings CLineSampleWnd::Settings() const
{
    SampleStripSettings settings;
    settings.bkColor = m_bkColor;
    if (m_pColorWidth) {
        settings.lineColor = m_pColorWidth->GetLineColor();
        settings.lineWidth = m_pColorWidth->GetLineWidth();
    }
    return settings;
}

bool CLineSampleWnd::IsCurrent() const
{
    const QSize client = ClientSize();
    // A strip with no client area counts as current, because paintEvent returns before drawing any
    // sample for it.
    return client.isEmpty() || m_strip.ShowsStrip(client, m_pLineStyle, Settings());
}

void CLineSampleWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A one-pixel border around a client area two pixels smaller.
    painter.setPen(QColor(0, 0, 0));
    // With a one-pixel pen drawRect reaches one pixel past the given width and height. In a strip
    // 640 wide the border lies on columns 0 and 639, and the 638 client columns run from 1 to 638.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const SampleStripSettings settings = Settings();
    const QSize client = ClientSize();
    if (client.isEmpty())
        return;
    QElapsedTimer painting;
    painting.start();
    const bool done = m_strip.UpdateStrip(client, m_pLineStyle, settings, m_budget);
    // The budget chosen here is for the next paint. A new strip starts with 50000; if that leaves
    // work over, the following slices get 150000 each, and once a picture is done the next paint
    // may use 250000.
    m_budget = done ? kPaintBudget : kSliceBudget;
    const QImage& image = m_strip.Image();
    // Until a first picture of this size is drawn, the background stands in for what is missing.
    if (image.size() != client)
        painter.fillRect(QRect(QPoint(1, 1), client), ToQColor(settings.bkColor));
    if (!image.isNull())
        painter.drawImage(1, 1, image, 0, 0, client.width(), client.height());
    // The next slice after the rest of this frame: the canvas and the input go first.
    if (!done)
        m_more.start(static_cast<int>(std::max<qint64>(0, CKeptSample::kFrameMilliseconds - painting.elapsed())));
}

// ---- View -----------------------------------------------------------------------------------

CDesignView::CDesignView(CViewDocument* document, QWidget* parent)
    : CView(document, parent), m_sample(new CLineSampleWnd(this)), m_canvas(new CDesignCanvas(this))
{
    CLineStyle* style = document ? document->m_pStyleToOpen : nullptr;
    m_canvas->SetLineStyle(style);
    m_sample->m_pLineStyle = style;
    // The strip holds a pointer to the canvas, so line colour and width need no copying later; the
    // background is a copy, which OnBackgroundColor has to renew.
    m_sample->m_pColorWidth = m_canvas;
    m_sample->m_bkColor = m_canvas->GetBkColor();
    setFocusProxy(m_canvas);
    connect(m_canvas, &CDesignCanvas::layerChanged, this, &CDesignView::OnLayerChanged);
    connect(m_canvas, &CDesignCanvas::stateChanged, this, &CView::commandStateChanged);
    connect(m_canvas, &CDesignCanvas::refused, this, &CView::statusMessage);
    connect(m_canvas, &CDesignCanvas::contextMenuWanted, this, &CView::contextMenuWanted);
    connect(m_canvas, &CDesignCanvas::editRequested, this, [this] { OnEditSelection(false); });
    // A drag holds its gesture from the press to the release.
    m_canvas->SetGestureOpener([this](const std::string& label) { return OpenGesture(label); });
    // The window has its content from the start: the document creates it with its line style.
    OnInitialUpdate();
}

// The canvas is a child widget and outlives this destructor's body. An open drag gesture names
// this view as its origin, so it is ended while the view is still whole.
CDesignView::~CDesignView()
{
    m_canvas->EndDragGesture();
}

// An open gesture refers to the document, so it has to end before the view lets go of it.
void CDesignView::OnDetachingDocument()
{
    m_canvas->EndDragGesture();
}

// The gesture lasts as long as the returned scope: Gesture drops it after one edit, a drag keeps
// it until the release. With no document the result is null and Gesture still runs the edit.
std::unique_ptr<CGestureScope> CDesignView::OpenGesture(const std::string& label)
{
    CViewDocument* doc = GetDocument();
    if (!doc)
        return nullptr;
    return std::make_unique<CGestureScope>(*doc, label, GetLineStyle(), this);
}

void CDesignView::OnInitialUpdate()
{
    m_canvas->FillFromLineStyle();
}

void CDesignView::resizeEvent(QResizeEvent*)
{
    m_sample->setGeometry(0, 0, width(), kSampleStripHeight);
    // A window lower than the strip gives the canvas height 0 instead of a negative one.
    m_canvas->setGeometry(0, kSampleStripHeight, width(), std::max(0, height() - kSampleStripHeight));
}

ShownSample CDesignView::GetShownSample() const
{
    return {GetLineStyle(), m_canvas->GetLineColor(), m_canvas->GetBkColor()};
}

void CDesignView::OnLayerChanged()
{
    m_sample->update();
    // The announcement needs both a document and a line style; without them the strip and the
    // command states are still refreshed.
    if (CViewDocument* doc = GetDocument(); doc && GetLineStyle())
        doc->AnnounceEdit(*GetLineStyle());
    emit commandStateChanged();
}

std::optional<QString> CDesignView::PaneText(int paneId) const
{
    if (paneId == ID_INDICATOR_CURSOR)
        return m_canvas->CursorPaneText();
    if (paneId == ID_INDICATOR_OBJECT)
        return m_canvas->ObjectPaneText();
    if (paneId == ID_INDICATOR_ZOOM)
        return m_canvas->ZoomText();
    return std::nullopt;
}

void CDesignView::OnDocumentChanged(const CDocumentChange& change)
{
    // Line styles inserted, removed or moved renumber this one (an undone deletion too).
    if (change.kind == DocumentChangeKind::Inserted || change.kind == DocumentChangeKind::Removed
        || change.kind == DocumentChangeKind::Moved) {
        if (CLineFrame* frame = CLineFrame::FrameOf(this))
            frame->OnUpdateFrameTitle(true);
        // The position of the line style may have changed but not its passes, so layers and strip
        // stay as they are.
        return;
    }
    // This window's own edits are on its layers already.
    if (change.kind != DocumentChangeKind::Contents || change.style != GetLineStyle() || change.origin == this)
        return;
    // OnLayerChanged is not called for this, as it would announce the document's own change back
    // to it.
    m_canvas->FollowPasses(change.before, change.after);
    m_sample->update();
    emit commandStateChanged();
}

// New Object ids are looked up first and answered by the canvas for their kind. Ids unknown to
// both the table and the switch go to the base class.
std::optional<bool> CDesignView::CommandState(int id) const
{
    if (const NewObjectCommand* c = FindNewObjectCommand(id))
        return m_canvas->CanInsert(c->kind);
    switch (id) {
    case ID_EDIT_DELETE: return m_canvas->CurrentLayer() != nullptr;
    case ID_NEW_LAYER: return m_canvas->CanAddLayer();
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_CHECK_STRUCTURE:
    case ID_CONVERT_TICKS: return m_canvas->IsLayerSelected();
    case ID_EDIT_PASTE: return ClipboardHasRecord(kLinePassFormat);
    case ID_VIEW_ZOOM_IN: return m_canvas->Zoom() < CDesignCanvas::kMaxZoom;
    case ID_VIEW_ZOOM_OUT: return m_canvas->Zoom() > CDesignCanvas::kMinZoom;
    // Actual size is the smallest zoom, so this command has nothing to do once Zoom Out has
    // reached its end.
    case ID_VIEW_ZOOM_ACTUAL: return m_canvas->Zoom() != CDesignCanvas::kMinZoom;
    case ID_EDIT_PROPERTY:
    case ID_EDIT_MODIFY:
    case ID_NEXT_OBJECT:
    case ID_PREV_OBJECT:
    case ID_LINE_COLOR:
    case ID_BACKGROUND_COLOR:
    // Enabled even without a layer; OnEditSelection checks for one itself.
    case ID_USER_LINE_WIDTH: return true;
    default: return CView::CommandState(id);
    }
}

// Explains a disabled New Object command. The text is empty for other commands, without a current
// layer, and when the insertion is possible after all.
std::string CDesignView::RefusalText(int id) const
{
    const NewObjectCommand* c = FindNewObjectCommand(id);
    const CLayer* layer = m_canvas->CurrentLayer();
    if (!c || !layer || m_canvas->CanInsert(c->kind))
        return {};
    const std::string name = LoadString(c->nameId);
    // CanInsert has already said no. If the layer's rules forbid the kind, the reason is its end
    // marker or the selected group; if they allow it, what remains is reported as lack of room.
    if (!layer->InsertAllowed(c->kind)) {
        const bool endMarker = c->kind == DesignKind::DrawToEnd || c->kind == DesignKind::SkipToEnd || c->kind == DesignKind::Loop;
        if (endMarker && layer->GetEndMarker())
            return FormatString(Ids::IDS_REFUSED_END_MARKER, name);
        const int kind = layer->GetSelection()->GetKind();
        const bool polygon = kind == DesignKind::PolygonBegin || kind == DesignKind::PolygonTick;
        // Names what the group does take rather than what was refused: with a PolygonBegin
        // selected, a refused Draw yields the text with the polygon tick's name.
        return FormatString(Ids::IDS_REFUSED_IN_GROUP, LoadString(polygon ? Ids::IDS_POLYGON_TICK : Ids::IDS_POLYLINE_POINT));
    }
    int needed = CLayer::InsertedByteCount(c->code);
    // These two are reported with one byte more than InsertedByteCount gives, so a count of 1
    // would appear as 2; Loop is not raised.
    if (c->code == PassCode::DrawToEnd || c->code == PassCode::SkipToEnd)
        ++needed;
    // Each arg call fills the lowest numbered placeholder left, so the order must stay name, bytes
    // needed, bytes left.
    return QString::fromStdString(LoadString(Ids::IDS_REFUSED_NO_ROOM))
        .arg(QString::fromStdString(name))
        .arg(needed)
        .arg(layer->BytesLeft())
        .toStdString();
}

// Does not consult CommandState, so handlers that need a layer or room check again. Zooming and
// moving the selection go straight to the canvas, with no gesture.
void CDesignView::OnCommand(int id)
{
    if (FindNewObjectCommand(id)) {
        OnNewObject(id);
        return;
    }
    switch (id) {
    case ID_EDIT_DELETE: OnDelete(); break;
    case ID_EDIT_COPY: CopyPass(m_canvas->GetCurSel()); break;
    case ID_EDIT_CUT: OnCut(); break;
    case ID_EDIT_PASTE: PastePass(); break;
    case ID_CHECK_STRUCTURE: OnCheckStructure(); break;
    case ID_CONVERT_TICKS: OnConvertTicks(); break;
    case ID_EDIT_PROPERTY: OnEditSelection(false); break;
    case ID_EDIT_MODIFY: OnEditSelection(true); break;
    case ID_NEXT_OBJECT: m_canvas->SelectNeighbour(true); break;
    case ID_PREV_OBJECT: m_canvas->SelectNeighbour(false); break;
    case ID_NEW_LAYER: OnNewLayer(); break;
    case ID_LINE_COLOR: OnLineColor(); break;
    case ID_BACKGROUND_COLOR: OnBackgroundColor(); break;
    case ID_USER_LINE_WIDTH: OnLineWidth(); break;
    case ID_VIEW_ZOOM_IN: m_canvas->ZoomBy(1); break;
    case ID_VIEW_ZOOM_OUT: m_canvas->ZoomBy(-1); break;
    case ID_VIEW_ZOOM_ACTUAL: m_canvas->ZoomToActualSize(); break;
    default: break;
    }
}

void CDesignView::OnNewObject(int commandId)
{
    const NewObjectCommand* c = FindNewObjectCommand(commandId);
    if (!c || !m_canvas->CanInsert(c->kind))
        return;
    Gesture("Add " + LoadString(c->nameId), [&] { m_canvas->InsertObject(c->code); });
}

void CDesignView::OnDelete()
{
    const CLayer* layer = m_canvas->CurrentLayer();
    if (!layer)
        return;
    // The label is built before the edit runs, while the selected object still exists to be named.
    Gesture("Delete " + NameOf(*layer->GetSelection()), [&] { m_canvas->DeleteSelection(); });
}

// Property and the canvas's own edit request pass false, Modify passes true. The gesture stays
// open for the whole EditSelection call, so its changes form one step.
void CDesignView::OnEditSelection(bool showSkips)
{
    const CLayer* layer = m_canvas->CurrentLayer();
    if (!layer)
        return;
    Gesture(NameOf(*layer->GetSelection()) + " Properties", [&] { m_canvas->EditSelection(showSkips); });
}

void CDesignView::OnNewLayer()
{
    if (!m_canvas->CanAddLayer())
        return;
    Gesture("New Layer", [&] { m_canvas->AddNewLayer(); });
}

// Passing an empty function brings the system dialog back, since ChooseColor tests for one.
void CDesignView::SetColorChooser(ColorChooser chooser) { InstalledChooser() = std::move(chooser); }

// The colour is kept by the canvas and not in the passes, so there is no gesture; the strip reads
// it at its next paint.
void CDesignView::OnLineColor()
{
    const std::optional<COLORREF> chosen = ChooseColor(m_canvas->GetLineColor(), this);
    if (!chosen)
        return;
    m_canvas->SetLineColor(*chosen);
    m_sample->update();
}

void CDesignView::OnBackgroundColor()
{
    const std::optional<COLORREF> chosen = ChooseColor(m_canvas->GetBkColor(), this);
    if (!chosen)
        return;
    m_canvas->SetBkColor(*chosen);
    // Without this the strip would go on painting the old background, as it does not read that
    // colour from the canvas.
    m_sample->m_bkColor = *chosen;
    m_sample->update();
}

void CDesignView::OnLineWidth()
{
    CLineWidthDlg dialog(this);
    dialog.m_width = m_canvas->GetLineWidth();
    // The canvas's width is changed only on acceptance; Cancel leaves it and the strip alone.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_canvas->SetLineWidth(dialog.m_width);
    m_sample->update();
}
