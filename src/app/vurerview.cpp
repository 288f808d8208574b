/*
 * Shows the document's line styles in a list box and runs the edit, colour and export commands on
 * it. An edit goes to the document inside a CGestureScope and comes back through
 * OnDocumentChanged, which changes the list; the command then only sets the selection. This keeps
 * a cell's position equal to the index of its line style, which the commands rely on. The items
 * are plain pointers to line styles the document owns. Width and colours are settings of the list,
 * so changing them makes no undo step.
 */
#include "app/vurerview.h"

#include <algorithm>

#include <string>

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "app/linestylelistbox.h"
#include "app/mainframe.h"
#include "editor/linewidthdlg.h"
#include "app/vurerdoc.h"
#include "editor/commandids.h"
#include "editor/recordclipboard.h"
#include "penfile/clipboardforms.h"
#include "penfile/textform.h"
#include "platform/archive.h"
#include "platform/fileio.h"
#include "platform/messages.h"
#include "platform/strings.h"

using namespace Cmd;

CVurErView::CVurErView(CVurErDoc* document, QWidget* parent)
    : CView(document, parent), m_listBox(new CLineStyleListBox(this))
{
    m_listBox->setObjectName(QString::number(IDC_LINE_STYLE_LIST));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_listBox);
    setFocusProxy(m_listBox);
    // What can be cut, copied or modified depends on the selection, so each change of it has the
    // commands looked at again.
    connect(m_listBox, &CLineStyleListBox::selectionChanged, this, &CView::commandStateChanged);
    connect(m_listBox, &CLineStyleListBox::itemDoubleClicked, this, [this] { OnModify(); });
    connect(m_listBox, &CLineStyleListBox::moveRequested, this, &CVurErView::MoveLineStyle);
    // The items point into the document: they go with it, before an idle step of the list can
    // draw a line style that is no more.
    if (document) {
        connect(document, &CViewDocument::closed, m_listBox, &CLineStyleListBox::ResetContent);
        // Covers a document that is deleted without having announced its closing.
        connect(document, &QObject::destroyed, m_listBox, &CLineStyleListBox::ResetContent);
    }
}

// The cast holds because the constructor accepts nothing but a CVurErDoc. That may be null, so the
// result may be too.
CVurErDoc* CVurErView::GetDocument() const
{
    return static_cast<CVurErDoc*>(CView::GetDocument());
}

QSize CVurErView::sizeHint() const
{
    // Room for four columns of sixteen cells: enough to see a file at a glance.
    return {4 * kPenListColumnWidth + 4, 16 * m_listBox->ItemHeight() + 4};
}

void CVurErView::contextMenuEvent(QContextMenuEvent* event)
{
    // The Edit commands where the pointer is; a right click first selects the cell under it.
    auto* frame = qobject_cast<CMainFrame*>(window());
    // The menu borrows the main frame's actions; in any other window there is nothing to show.
    if (!frame)
        return;
    // The event's position is relative to this view, while the list looks up cells in the
    // coordinates of its viewport.
    const int hit = m_listBox->ItemFromPoint(m_listBox->viewport()->mapFrom(this, event->pos()));
    if (hit >= 0)
        m_listBox->SetCurSel(hit);
    // After the selection has changed, so that the entries are enabled for the cell just clicked.
    frame->UpdateCommandUI();
    QMenu menu(this);
    // The 0 stands for a separator.
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, 0, ID_EDIT_NEW_LINE_STYLE, ID_EDIT_MODIFY}) {
        if (id == 0)
            menu.addSeparator();
        else
            menu.addAction(frame->Action(id));
    }
    menu.exec(event->globalPos());
}

// Fills the list from scratch in the document's order, which makes cell and line style indexes
// agree. Also runs on a Reset, when the old pointers may no longer hold.
void CVurErView::OnInitialUpdate()
{
    m_listBox->ResetContent();
    if (CVurErDoc* doc = GetDocument())
        for (const auto& style : doc->LineStyles())
            m_listBox->AddItem(style.get());
    m_listBox->SetCurSel(0);
    update();
}

void CVurErView::OnDocumentChanged(const CDocumentChange& change)
{
    switch (change.kind) {
    case DocumentChangeKind::Inserted:
        m_listBox->InsertItem(change.index, change.style);
        // A line style an undo gives back is the one the user is looking for.
        if (change.restoring)
            m_listBox->SetCurSel(change.index);
        break;
    case DocumentChangeKind::Removed: {
        // Read before the item goes, since the deletion can change the selection. Redoing the
        // deletion of the last of five gives min(4, 3) = 3, the cell OnDelete chose; with a single
        // line style it gives -1, no selection.
        const bool wasCurrent = m_listBox->GetCurSel() == change.index;
        m_listBox->DeleteItem(change.index);
        // A redone deletion leaves the selection where the deletion itself left it.
        if (change.restoring && wasCurrent)
            m_listBox->SetCurSel(std::min(change.index, m_listBox->GetCount() - 1));
        break;
    }
    case DocumentChangeKind::Moved:
        // Removed first, so change.index counts positions in the list without the moved item, just
        // as MoveLineStyle computes its target.
        m_listBox->DeleteItem(change.from);
        m_listBox->InsertItem(change.index, change.style);
        break;
    // A design window's edit shows in its cell while the drag goes on.
    case DocumentChangeKind::Edited:
    case DocumentChangeKind::Contents: m_listBox->InvalidateSample(change.index); break;
    case DocumentChangeKind::Reset: OnInitialUpdate(); break;
    case DocumentChangeKind::GestureCommitted:
    case DocumentChangeKind::GestureCancelled: break;
    }
    // Sent for each kind of change, even one that leaves the selection alone: an edit can alter
    // the number of filled passes, and with it whether Copy is possible.
    emit commandStateChanged();
}

namespace {

// The "Mapinfo Line" record when there is one, else a line style in its text form; a message and
// nothing for anything else.
std::unique_ptr<CLineStyle> LineStyleFromClipboard()
{
    // The record wins over text. One that cannot be read is reported and ends the paste; the text
    // is not tried in its place.
    if (const auto bytes = RecordFromClipboard(kLineStyleFormat)) {
        try {
            return LineStyleFromBytes(*bytes);
        } catch (const CArchiveException& e) {
            ShowMessage(ArchiveExceptionText(e), MessageKind::Error);
            return nullptr;
        }
    }
    // Without text either, the paste ends with no message.
    const auto text = TextFromClipboard();
    if (!text)
        return nullptr;
    // More than the parser takes is not converted whole: it refuses the cut text as too long.
    TextFormParse parsed = ParseTextForm(text->left(static_cast<qsizetype>(kMaxTextFormBytes) + 1).toStdString(),
                                         TextFormScope::OneLineStyle);
    if (!parsed.Ok()) {
        // Only the first error is shown, with its line and column.
        const TextFormError& e = parsed.errors.front();
        const std::string where = "line " + std::to_string(e.line) + ", column " + std::to_string(e.column);
        ShowMessage(FormatString(Ids::IDS_PASTE_NOT_LINE_STYLE_TEXT, where, e.message), MessageKind::Error);
        return nullptr;
    }
    return std::move(parsed.styles.front());
}

} // namespace

bool CVurErView::HasSelection() const
{
    return m_listBox->GetCurSel() >= 0;
}

std::optional<bool> CVurErView::CommandState(int id) const
{
    switch (id) {
    case ID_EDIT_DELETE:
    case ID_EDIT_MODIFY:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT: return HasSelection() && SelectionFitsRecord();
    // New and Paste stop at the same limit, as each adds one line style.
    case ID_EDIT_NEW_LINE_STYLE: return m_listBox->GetCount() < kMaxListedLineStyles;
    case ID_EDIT_PASTE:
        // Any text enables Paste; whether it describes a line style is found out only when it is
        // pasted.
        return m_listBox->GetCount() < kMaxListedLineStyles && (ClipboardHasRecord(kLineStyleFormat) || ClipboardHasText());
    case ID_USER_LINE_WIDTH:
    case ID_LINE_COLOR:
    case ID_BACKGROUND_COLOR:
    case ID_FILE_EXPORT_QGIS: return true;
    default: return std::nullopt;
    }
}

void CVurErView::OnCommand(int id)
{
    switch (id) {
    case ID_EDIT_DELETE: OnDelete(); break;
    case ID_EDIT_MODIFY: OnModify(); break;
    case ID_EDIT_COPY: OnCopy(); break;
    case ID_EDIT_CUT: OnCut(); break;
    case ID_EDIT_NEW_LINE_STYLE: OnNewLineStyle(); break;
    case ID_EDIT_PASTE: OnPaste(); break;
    case ID_USER_LINE_WIDTH: OnLineWidth(); break;
    case ID_LINE_COLOR: OnLineColor(); break;
    case ID_BACKGROUND_COLOR: OnBackgroundColor(); break;
    case ID_FILE_EXPORT_QGIS: OnExportQgis(); break;
    default: break;
    }
}

void CVurErView::OnDelete()
{
    const int index = m_listBox->GetCurSel();
    if (index < 0)
        return;
    // Cut calls this inside a gesture of its own, so the two scopes nest.
    CGestureScope gesture(*GetDocument(), "Delete Line Style " + std::to_string(index));
    GetDocument()->DeleteLineStyle(index);
    // The count is already the one after the deletion. Of five, deleting 2 leaves four and selects
    // 2, the next one; deleting 4 selects 3; deleting the only one gives -1, no selection.
    m_listBox->SetCurSel(m_listBox->GetCount() > index ? index : index - 1);
}

void CVurErView::OnNewLineStyle()
{
    CVurErDoc* doc = GetDocument();
    CLineStyle* style = nullptr;
    {
        // The gesture ends before the design window opens, so adding the line style is a complete
        // step and later edits are not part of it.
        CGestureScope gesture(*doc, "New Line Style");
        style = doc->NewLineStyle();
    }
    m_listBox->SetCurSel(doc->IndexOfLineStyle(style));
    doc->OpenDesignWindow(doc->IndexOfLineStyle(style));
}

void CVurErView::OnModify()
{
    // A double click comes here without passing CommandState, so the selection is tested again.
    if (HasSelection())
        GetDocument()->OpenDesignWindow(m_listBox->GetCurSel());
}

bool CVurErView::SelectionFitsRecord() const
{
    const CLineStyle* style = m_listBox->GetItemData(m_listBox->GetCurSel());
    // Only passes with content count, so a line style with more than kMaxPasses passes still fits
    // if enough of them are empty.
    return style && style->NonEmptyPassCount() <= CLineStyle::kMaxPasses;
}

// Puts the line style on the clipboard as a record and as text at once. False means it was not put
// there, and OnCut then keeps the line style.
bool CVurErView::OnCopy()
{
    // A record could not count more passes: it would come back cut short.
    if (!SelectionFitsRecord())
        return false;
    const int index = m_listBox->GetCurSel();
    const CLineStyle* style = m_listBox->GetItemData(index);
    return style
        && PutRecordOnClipboard(kLineStyleFormat, LineStyleToBytes(*style),
                                QString::fromStdString(LineStyleToText(*style, index)));
}

void CVurErView::OnCut()
{
    // Opened here so that the step is named after the cut, not after the deletion inside it.
    CGestureScope gesture(*GetDocument(), "Cut Line Style " + std::to_string(m_listBox->GetCurSel()));
    if (OnCopy())
        OnDelete();
}

void CVurErView::OnPaste()
{
    std::unique_ptr<CLineStyle> style = LineStyleFromClipboard();
    if (!style)
        return;
    CVurErDoc* doc = GetDocument();
    // Kept because style is null after the move; the document now owns the object, and the pointer
    // serves only to find its index.
    CLineStyle* added = style.get();
    {
        // The number is the count before the paste: with three line styles the step is called
        // "Paste Line Style 3".
        CGestureScope gesture(*doc, "Paste Line Style " + std::to_string(doc->LineStyleCount()));
        doc->AddLineStyle(std::move(style));
    }
    m_listBox->SetCurSel(doc->IndexOfLineStyle(added));
}

void CVurErView::OnLineWidth()
{
    CLineWidthDlg dialog(this);
    dialog.m_width = m_listBox->Settings().lineWidth;
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_listBox->Settings().lineWidth = dialog.m_width;
    // Settings() hands out a reference, and writing through it tells nobody, so the list has to be
    // told.
    m_listBox->SettingsChanged();
}

void CVurErView::OnLineColor()
{
    PickColor(m_listBox->Settings().lineColor);
}

void CVurErView::OnBackgroundColor()
{
    PickColor(m_listBox->Settings().bkColor);
}

// The colour is a reference into the list's settings, so assigning to it changes them in place. A
// cancelled dialog returns an invalid colour and leaves them as they were.
void CVurErView::PickColor(COLORREF& color)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(color), this);
    if (!chosen.isValid())
        return;
    color = FromQColor(chosen);
    m_listBox->SettingsChanged();
}

// from is the index of a cell, to is the gap it was dropped in, counted before anything moves.
// With five cells the gaps run from 0 to 5, where 5 is behind the last one.
void CVurErView::MoveLineStyle(int from, int to)
{
    const int count = m_listBox->GetCount();
    if (from < 0 || from >= count || to < 0 || to > count)
        return;
    // Taking the cell out shifts the later gaps down by one: cell 1 dropped in gap 4 ends at index
    // 3. Gaps 1 and 2 both give 1, its old place.
    if (to > from)
        --to;
    // Dropped back where it was: nothing moves and the document stays unmodified.
    if (to == from)
        return;
    CVurErDoc* doc = GetDocument();
    {
        CGestureScope gesture(*doc, "Move Line Style " + std::to_string(from));
        doc->MoveLineStyle(from, to);
    }
    m_listBox->SetCurSel(to);
}

// Asks for the target, converts in memory, writes the file and then reports how exact each line
// style came out. Each failure shows its message and ends the export, so the report appears only
// for a written file.
void CVurErView::OnExportQgis()
{
    CVurErDoc* doc = GetDocument();
    if (!doc)
        return;
    // Named after the pen file, beside it; a new document after its title, in the current folder.
    const QFileInfo pen(doc->GetPathName().isEmpty() ? QDir::current().filePath(doc->GetTitle() + QStringLiteral(".pen"))
                                                     : doc->GetPathName());
    QgisExportRequest defaults;
    // Only the last extension is replaced: "roads.v2.pen" proposes "roads.v2.xml".
    defaults.path = pen.dir().filePath(pen.completeBaseName() + QStringLiteral(".xml"));
    defaults.options.prefix = DefaultQgisPrefix(pen.filePath().toStdString());
    defaults.options.tag = QgisTagFor(pen.filePath().toStdString());
    const int selection = m_listBox->GetCurSel();
    // A set m_exportAsk answers in place of the dialog, as m_exportReport does for the report
    // below.
    const std::optional<QgisExportRequest> request
        = m_exportAsk ? m_exportAsk(defaults, selection) : CExportQgisDlg::Ask(defaults, selection, window());
    if (!request || request->path.isEmpty())
        return;
    // Writing there would replace the user's line styles with the XML. A document without a path
    // has no pen file to protect.
    if (!doc->GetPathName().isEmpty() && IsSameFile(request->path.toStdString(), pen.filePath().toStdString())) {
        ShowMessage(tr("%1 is the pen file itself; choose another name for the style file.")
                        .arg(QDir::toNativeSeparators(request->path))
                        .toStdString(),
                    MessageKind::Error);
        return;
    }
    // Stays empty when the whole document is to be exported.
    std::vector<int> numbers;
    if (request->selectedOnly && selection >= 0)
        numbers.push_back(selection);
    // Done before the file is touched, so an error here leaves an existing file as it was.
    const QgisExportResult result = ExportToQgis(*doc, numbers, request->options);
    if (!result.error.empty()) {
        ShowMessage(result.error, MessageKind::Error);
        return;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(result.xml.data());
    const FileResult written = WriteFileAtomically(request->path.toStdString(), std::span(data, result.xml.size()));
    if (!written.ok) {
        ShowMessage(written.message, MessageKind::Error);
        return;
    }
    int exact = 0;
    QString report;
    for (const QgisStyleReport& r : result.reports) {
        // Whatever is not exact counts as approximate: five reports with three exact give "3
        // exact, 2 approximate".
        exact += r.Exact() ? 1 : 0;
        report += QString::fromStdString(r.Line()) + QLatin1Char('\n');
    }
    const QString summary = tr("%1 line styles written to %2: %3 exact, %4 approximate.")
                                .arg(result.reports.size())
                                .arg(QDir::toNativeSeparators(request->path))
                                .arg(exact)
                                .arg(static_cast<int>(result.reports.size()) - exact);
    if (m_exportReport)
        m_exportReport(summary, report);
    else
        CExportReportDlg::Show(summary, report, window());
}

// The line style is null without a selection. Otherwise it still belongs to the document, so the
// pointer is good only while the line style exists.
ShownSample CVurErView::GetShownSample() const
{
    const PenListSettings& settings = m_listBox->Settings();
    const int selected = m_listBox->GetCurSel();
    return {selected >= 0 ? m_listBox->GetItemData(selected) : nullptr, settings.lineColor, settings.bkColor};
}
