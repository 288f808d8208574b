/*
 * Builds the main window: menus, toolbar, status bar, docks and the MDI area that holds the
 * document windows. Menu, toolbar and key commands all arrive at Command, and TargetFor routes
 * them to the active view, its document, the frame or the application, whichever first knows the
 * id. Keys come through an event filter on the application and the accelerator tables. Change
 * signals go to RequestUpdateUI, and one deferred UpdateCommandUI then rereads the state of the
 * current window. That window also decides which menu is up, what the preview follows and which
 * undo stack is active.
 */
#include "app/mainframe.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QSpinBox>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QUndoGroup>
#include <QUndoView>
#include <QWhatsThis>

#include "app/commands.h"
#include "app/recentfilelist.h"
#include "app/linepreviewdock.h"
#include "app/mapview.h"
#include "app/vurerview.h"
#include "penfile/linegallery.h"
#include "penfile/renderer.h"
#include "penfile/sampleexport.h"
#include "penfile/samplepainter.h"
#include "platform/fileio.h"
#include "platform/messages.h"
#include "editor/commandids.h"
#include "editor/history.h"
#include "editor/lineframe.h"
#include "editor/view.h"
#include "editor/viewdocument.h"
#include "platform/strings.h"

using namespace Cmd;

namespace {

constexpr int kMessagePaneWidth = 300;
constexpr int kCursorPaneWidth = 50;
constexpr int kObjectPaneWidth = 150;
constexpr int kZoomPaneWidth = 45;
constexpr int kWindowListSize = 9;

QString Text(int id) { return QString::fromStdString(LoadString(id)); }

QString AppTitle() { return Text(Ids::IDR_MAINFRAME); }

// The docks' own controls keep their plain keys: Delete in the preview's width box must not
// delete the selection. Keys with Ctrl or Alt and the function keys still reach the commands.
bool IsDockControlKey(const QWidget* widget, const QKeyEvent& event)
{
    // Shift is not in the list, so typing capitals or Shift with an arrow in a dock's box stays
    // with the dock.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35)
        return false;
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (qobject_cast<const QDockWidget*>(w) != nullptr)
            return true;
    return false;
}

QLabel* MakePane(QWidget* parent, int width)
{
    auto* pane = new QLabel(parent);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setMinimumWidth(width);
    pane->setContentsMargins(3, 0, 3, 0);
    return pane;
}

// "C:\\long\\path\\file.pen" is long in a menu; the recent-file list shows the name and its folder.
QString RecentFileText(int index, const QString& path)
{
    const QFileInfo info(path);
    QString shown = QDir::toNativeSeparators(path);
    // Over 60 characters only the folder and the name are left, as in .../pens/roads.pen.
    if (shown.size() > 60)
        shown = QStringLiteral("...") + QDir::separator() + info.dir().dirName() + QDir::separator() + info.fileName();
    // Menus read a single & as the access key, so those of the path are doubled, before the
    // entry's own & is added. The path is also filled in last, so a %1 inside it is not taken for
    // a place to fill.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace

CMainFrame::CMainFrame(CCommandTarget* application, QWidget* parent)
    : QMainWindow(parent), m_application(application), m_mdiArea(new QMdiArea(this)),
      m_undoGroup(new QUndoGroup(this)), m_updateTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(AppTitle());
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    setAcceptDrops(true);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(0);
    connect(m_updateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    // Paste follows what any program puts on the clipboard.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::RequestUpdateUI);

    // Actions come first, because the toolbar and the menus look them up by id and at() throws for
    // a missing one. UpdateCommandUI reads the toolbar, the status bar and both docks, so it can
    // run only after all of these exist.
    CreateActions();
    CreateToolBar();
    CreateStatusBar();
    m_preview = new CLinePreviewDock(this);
    addDockWidget(Qt::RightDockWidgetArea, m_preview);
    connect(m_preview, &QDockWidget::visibilityChanged, this, &CMainFrame::RequestUpdateUI);
    CreateHistoryDock();
    ShowMenu(IDR_MAINFRAME);
    // Installed on the application, so eventFilter sees a key press before the widget with the
    // focus does. The accelerators depend on this, as the actions are given no shortcuts of their
    // own.
    qApp->installEventFilter(this);
    UpdateCommandUI();
    FitFirstSize();
}

void CMainFrame::FitFirstSize()
{
    // A good size for the editor, but never more than the screen has room for (its scale
    // factor included).
    QSize wanted(1000, 700);
    // A screen with 1366 x 728 pixels free allows 1229 x 655, so the window becomes 1000 x 655.
    // Without a screen the wanted size stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(wanted);
}

namespace {
const QString kLayoutSection = QStringLiteral("Main Window");
}

// Base64 keeps Qt's binary layout in a text value. An empty value leaves the built-in layout.
// restoreState finds docks and toolbars by object name, so they must exist by now, and renaming
// one loses its saved place.
void CMainFrame::RestoreLayout(const QString& settingsPath)
{
    const QByteArray geometry = QByteArray::fromBase64(ReadProfileValue(settingsPath, kLayoutSection, QStringLiteral("Geometry")).toLatin1());
    const QByteArray state = QByteArray::fromBase64(ReadProfileValue(settingsPath, kLayoutSection, QStringLiteral("Docks")).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    if (!state.isEmpty())
        restoreState(state);
    RequestUpdateUI();
}

void CMainFrame::SaveLayout(const QString& settingsPath) const
{
    WriteProfileSection(settingsPath, kLayoutSection,
                        {{QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toBase64())},
                         {QStringLiteral("Docks"), QString::fromLatin1(saveState().toBase64())}});
}

CMainFrame::~CMainFrame()
{
    // First of all, so that no key press reaches TranslateKey while the frame is being taken
    // apart.
    qApp->removeEventFilter(this);
    // The dock is hidden as the window's base goes: no word of that to what is left of the frame.
    disconnect(m_preview, nullptr, this, nullptr);
    // Hiding the panel and letting go of the histories as the window goes is no state to follow.
    m_historyDock->disconnect(this);
    m_undoGroup->disconnect(this);
}

void CMainFrame::CreateActions()
{
    for (const CommandInfo& info : CommandTable()) {
        auto* action = new QAction(this);
        const QString menuText = info.menuText ? QString::fromLatin1(info.menuText) : CommandToolTip(info.id);
        action->setText(menuText);
        action->setIconText(CommandToolTip(info.id));
        action->setToolTip(CommandToolTip(info.id));
        action->setStatusTip(CommandPrompt(info.id));
        action->setWhatsThis(CommandPrompt(info.id));
        if (info.icon)
            action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(info.icon))));
        // Menus show the key after the tab; the keys themselves go through the accelerator tables.
        action->setShortcutVisibleInContextMenu(true);
        action->setData(info.id);
        // The id is copied into the lambda, since info is only a loop reference here. A click goes
        // through Command like a key does, so the state is asked again before anything runs.
        connect(action, &QAction::triggered, this, [this, id = info.id] { Command(id); });
        m_actions[info.id] = action;
    }
    // Qt flips the mark of a checkable action on a click by itself; the update after the command
    // sets it to what is really shown.
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_LINE_PREVIEW, ID_VIEW_HISTORY, ID_VIEW_MAP_ONE_STYLE})
        m_actions[id]->setCheckable(true);
    // The Undo and Redo texts name the step they would take.
    for (auto changed : {&QUndoGroup::undoTextChanged, &QUndoGroup::redoTextChanged})
        connect(m_undoGroup, changed, this, &CMainFrame::RequestUpdateUI);
    for (auto changed : {&QUndoGroup::canUndoChanged, &QUndoGroup::canRedoChanged})
        connect(m_undoGroup, changed, this, &CMainFrame::RequestUpdateUI);
    for (int i = 0; i < kRecentFileCount; ++i) {
        auto* action = new QAction(this);
        action->setStatusTip(CommandPrompt(ID_FILE_MRU_FILE1 + i));
        connect(action, &QAction::triggered, this, [this, id = ID_FILE_MRU_FILE1 + i] { Command(id); });
        m_actions[ID_FILE_MRU_FILE1 + i] = action;
    }
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar128"));
    m_toolBar->setWindowTitle(AppTitle() + Text(Ids::IDS_TOOLBAR_SUFFIX));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setFloatable(true);
    m_toolBar->setMovable(true);
    for (int id : ToolbarResource()) {
        if (id == MenuItem::kSeparator)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_actions.at(id));
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    connect(m_toolBar, &QToolBar::visibilityChanged, this, &CMainFrame::RequestUpdateUI);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    m_messagePane = new QLabel(Text(Ids::AFX_IDS_IDLEMESSAGE), bar);
    m_messagePane->setMinimumWidth(kMessagePaneWidth);
    m_messagePane->setContentsMargins(3, 0, 3, 0);
    m_cursorPane = MakePane(bar, kCursorPaneWidth);
    m_objectPane = MakePane(bar, kObjectPaneWidth);
    bar->addWidget(m_messagePane, 0);
    bar->addWidget(m_cursorPane, 0);
    bar->addWidget(m_objectPane, 1);
    m_zoomPane = MakePane(bar, kZoomPaneWidth);
    m_zoomPane->setAlignment(Qt::AlignCenter);
    m_zoomPane->setToolTip(tr("Zoom of the design window"));
    bar->addPermanentWidget(m_zoomPane, 0);
}

void CMainFrame::CreateHistoryDock()
{
    m_historyDock = new QDockWidget(tr("History"), this);
    m_historyDock->setObjectName(QStringLiteral("HistoryDock"));
    // Made on the group, not on one stack: the list changes to another document's steps when
    // OnSubWindowActivated sets the active stack.
    m_historyView = new QUndoView(m_undoGroup, m_historyDock);
    m_historyView->setEmptyLabel(tr("<original>"));
    m_historyView->setCleanIcon(QIcon(QStringLiteral(":/icons/save.svg")));
    m_historyDock->setWidget(m_historyView);
    addDockWidget(Qt::RightDockWidgetArea, m_historyDock);
    m_historyDock->hide();
    connect(m_historyDock, &QDockWidget::visibilityChanged, this, &CMainFrame::RequestUpdateUI);
}

// Menus, the toolbar and the context menu share the same QAction objects, so one update of state
// or text reaches them all. Separators and the recent-file and new-object marks are no commands
// and have no action in m_actions.
void CMainFrame::FillMenu(QMenu* menu, const std::vector<int>& items)
{
    for (int id : items) {
        if (id == MenuItem::kSeparator) {
            menu->addSeparator();
        } else if (id == MenuItem::kRecentFiles) {
            if (m_recentFiles.isEmpty()) {
                QAction* placeholder = menu->addAction(Text(Ids::IDS_RECENT_FILE));
                placeholder->setEnabled(false);
            }
            for (int i = 0; i < m_recentFiles.size() && i < kRecentFileCount; ++i)
                menu->addAction(m_actions.at(ID_FILE_MRU_FILE1 + i));
        } else if (id == MenuItem::kNewObject) {
            // The popup is filled by the same method, so its own list must not hold kNewObject, or
            // this would never end.
            FillMenu(menu->addMenu(QString::fromLatin1(kNewObjectPopupTitle)), NewObjectPopupItems());
        } else {
            menu->addAction(m_actions.at(id));
        }
    }
}

void CMainFrame::ShowMenu(int menuId)
{
    menuBar()->clear();
    // An action of an old menu may be running right now: let the old menus go later.
    for (QMenu* menu : m_menus)
        menu->deleteLater();
    m_menus.clear();
    // Kept so that SetRecentFiles can build the same menu again and OnSubWindowActivated can tell
    // whether another is needed.
    m_menuId = menuId;
    for (const MenuPopup& popup : MenuResource(menuId)) {
        auto* menu = new QMenu(QString::fromLatin1(popup.title), this);
        FillMenu(menu, popup.items);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        // The Window menu is known by its first entry: with another command before
        // ID_WINDOW_CASCADE the list of open windows would be gone. A popup must not be empty, as
        // front() needs an entry.
        if (popup.items.front() == ID_WINDOW_CASCADE)
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
        menuBar()->addMenu(menu);
        m_menus.push_back(menu);
    }
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    // The open windows follow the arrangement commands, the current one checked.
    for (QAction* action : menu->actions()) {
        // Entries of the last opening carry this property; the fixed commands do not and stay.
        // actions() returns a list of its own, so removing from the menu inside the loop is
        // allowed.
        if (action->property("windowListEntry").toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    QAction* separator = menu->addSeparator();
    separator->setProperty("windowListEntry", true);
    for (int i = 0; i < windows.size() && i < kWindowListSize; ++i) {
        QMdiSubWindow* window = windows.at(i);
        QString title = window->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        entry->setProperty("windowListEntry", true);
        entry->setCheckable(true);
        entry->setChecked(window == m_mdiArea->currentSubWindow());
        connect(entry, &QAction::triggered, this, [this, window] {
            // The window may have been closed since the menu was filled, so the pointer is first
            // only compared with the open ones.
            if (m_mdiArea->subWindowList().contains(window))
                m_mdiArea->setActiveSubWindow(window);
        });
    }
}

QStringList CMainFrame::MenuTitles() const
{
    QStringList titles;
    for (const QMenu* menu : m_menus)
        titles << menu->title();
    return titles;
}

void CMainFrame::SetRecentFiles(const QStringList& files)
{
    m_recentFiles = files.mid(0, kRecentFileCount);
    // Entry i belongs to command ID_FILE_MRU_FILE1 + i. The frame's own CommandState does not know
    // these ids, so TargetFor does not stop at the frame for them. The menu is then rebuilt,
    // because the number of entries may differ.
    for (int i = 0; i < m_recentFiles.size(); ++i)
        m_actions.at(ID_FILE_MRU_FILE1 + i)->setText(RecentFileText(i, m_recentFiles.at(i)));
    ShowMenu(m_menuId);
    RequestUpdateUI();
}

void CMainFrame::AddChildFrame(CLineFrame* frame)
{
    m_mdiArea->addSubWindow(frame);
    connect(frame, &CLineFrame::frameTitleChanged, this, &CMainFrame::UpdateTitle);
    if (CView* view = frame->GetActiveView()) {
        connect(view, &CView::commandStateChanged, this, &CMainFrame::RequestUpdateUI);
        connect(view, &CView::statusMessage, this, &CMainFrame::ShowStatusMessage);
        connect(view, &CView::contextMenuWanted, this, &CMainFrame::ShowContextMenu);
        // A document can have several windows, each passing through here. UniqueConnection keeps
        // one connection per document, so a change does not run the slot once per window.
        if (CViewDocument* doc = view->GetDocument())
            connect(doc, &CViewDocument::modifiedChanged, this, &CMainFrame::RequestUpdateUI, Qt::UniqueConnection);
        if (CViewDocument* doc = view->GetDocument())
            connect(doc, &CViewDocument::modifiedChanged, this, &CMainFrame::UpdateTitle, Qt::UniqueConnection);
    }
    frame->setWindowIcon(QIcon(frame->MenuId() == IDR_DESIGN ? QStringLiteral(":/icons/design.svg")
                                                             : QStringLiteral(":/icons/document.svg")));
    PlaceChildFrame(frame);
    frame->show();
    m_mdiArea->setActiveSubWindow(frame);
    frame->widget()->setFocus();
}

void CMainFrame::PlaceChildFrame(CLineFrame* frame)
{
    // Before the main window is shown its MDI area has no real size yet; go by the window's.
    const QSize area = m_mdiArea->isVisible() ? m_mdiArea->viewport()->size() : size() - QSize(0, 110);
    // New windows cascade from the top left, each a title bar further down and to the right.
    constexpr int kStep = 26;
    // Zero for the first window, as the new one is already in the list.
    const int n = static_cast<int>(m_mdiArea->subWindowList().size()) - 1;
    // An area of 1000 x 600 has 600 / 3 / 26 = 7 places: the fourth window (n = 3) goes to 78, 78
    // and the eighth starts again at 0, 0.
    const int places = std::max(1, std::min(area.width(), area.height()) / 3 / kStep);
    const QPoint position((n % places) * kStep, (n % places) * kStep);
    // Like the system's default for a new child window: three quarters of the area.
    const QSize wanted = area * 0.75;
    const QSize room = QSize(area.width() - position.x(), area.height() - position.y()) - QSize(8, 8);
    frame->move(position);
    // The minimum is applied last and wins over the room. In an area of 1000 x 600 the seventh
    // window, at 156, 156, wants 750 x 450, has room for 836 x 436 and gets 750 x 436.
    frame->resize(wanted.boundedTo(room).expandedTo(QSize(240, 160)));
}

CLineFrame* CMainFrame::ActiveFrame() const
{
    // The current window stays current while the main window is inactive, unlike the active one.
    // A window that is closing has let go of its document and takes no more commands.
    auto* frame = qobject_cast<CLineFrame*>(m_mdiArea->currentSubWindow());
    return frame && frame->GetDocument() ? frame : nullptr;
}

CView* CMainFrame::ActiveView() const
{
    const CLineFrame* frame = ActiveFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

CViewDocument* CMainFrame::ActiveDocument() const
{
    const CView* view = ActiveView();
    return view ? view->GetDocument() : nullptr;
}

// The argument is not used: it can be null while the whole main window is inactive, and the
// current window then keeps its menu, preview and undo history.
void CMainFrame::OnSubWindowActivated(QMdiSubWindow*)
{
    const CLineFrame* frame = ActiveFrame();
    const int menuId = frame ? frame->MenuId() : IDR_MAINFRAME;
    if (menuId != m_menuId)
        ShowMenu(menuId);
    m_preview->Follow(ActiveView());
    CViewDocument* doc = ActiveDocument();
    QUndoStack* stack = doc ? doc->History().Stack() : nullptr;
    // setActiveStack ignores a stack that is not in the group, so it is added first; adding it
    // again does nothing. Null, with no document, turns Undo and Redo off.
    if (stack)
        m_undoGroup->addStack(stack);
    m_undoGroup->setActiveStack(stack);
    UpdateTitle();
    UpdateCommandUI();
}

void CMainFrame::UpdateTitle()
{
    const CViewDocument* doc = ActiveDocument();
    // Qt shows its modified mark in place of [*]. The title is set before setWindowModified, which
    // warns when the mark is wanted and the title has no place for it.
    const QString title = doc ? AppTitle() + QStringLiteral(" - ") + doc->GetTitle() + QStringLiteral("[*]") : AppTitle();
    if (windowTitle() != title)
        setWindowTitle(title);
    setWindowModified(doc && doc->IsModified());
}

// Asks the view, its document, the frame and the application in that order and stops at the first
// that knows the id. Knowing means any value: false from the view ends the search with a disabled
// command, while nullopt passes the question on.
CCommandTarget* CMainFrame::TargetFor(int id) const
{
    CView* view = ActiveView();
    CViewDocument* doc = view ? view->GetDocument() : nullptr;
    for (CCommandTarget* target : std::initializer_list<CCommandTarget*>{view, doc, const_cast<CMainFrame*>(this), m_application})
        if (target && target->CommandState(id).has_value())
            return target;
    return nullptr;
}

bool CMainFrame::IsCommandEnabled(int id) const
{
    const CCommandTarget* target = TargetFor(id);
    return target && target->CommandState(id).value_or(false);
}

bool CMainFrame::Command(int id)
{
    CCommandTarget* target = TargetFor(id);
    // Asked anew, because a menu or toolbar action may still look enabled from before.
    // TranslateKey uses the false to look for a reason to show.
    if (!target || !target->CommandState(id).value_or(false))
        return false;
    target->OnCommand(id);
    RequestUpdateUI();
    return true;
}

void CMainFrame::RequestUpdateUI()
{
    // Starting a running timer restarts it, so many requests in one turn of the event loop end in
    // one update.
    m_updateTimer->start();
}

void CMainFrame::UpdateCommandUI()
{
    for (auto& [id, action] : m_actions)
        action->setEnabled(IsCommandEnabled(id));
    // isVisibleTo asks whether the bar would show if the frame did. isVisible would be false for
    // all of them while the frame is hidden, as in the constructor's call.
    m_actions.at(ID_VIEW_TOOLBAR)->setChecked(m_toolBar->isVisibleTo(this));
    m_actions.at(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisibleTo(this));
    m_actions.at(ID_VIEW_LINE_PREVIEW)->setChecked(m_preview->isVisibleTo(this));
    // A closing window lets go of its document before another becomes active.
    m_preview->Follow(ActiveView());
    // After any command: colours and widths of a window change without a notice. The preview
    // paints only if its picture no longer shows the window's line style.
    m_preview->Canvas()->Refresh();
    m_actions.at(ID_VIEW_HISTORY)->setChecked(m_historyDock->isVisibleTo(this));
    bool oneStyle = false;
    UseLineStyleForAllState(ActiveView(), &oneStyle);
    m_actions.at(ID_VIEW_MAP_ONE_STYLE)->setChecked(oneStyle);
    UpdateUndoTexts();
    UpdatePanes();
}

void CMainFrame::UpdateUndoTexts()
{
    // A step called Move gives &Undo Move with Ctrl+Z after the tab; with nothing to undo, the
    // name and its space are left out. The key text is only shown, since the accelerator tables do
    // the work.
    const auto text = [](const char* verb, const QString& step, const char* keys) {
        QString named = step;
        named.replace(QLatin1Char('&'), QStringLiteral("&&"));
        return QLatin1String(verb) + (named.isEmpty() ? QString() : QLatin1Char(' ') + named) + QLatin1String(keys);
    };
    m_actions.at(ID_EDIT_UNDO)->setText(text("&Undo", m_undoGroup->undoText(), "\tCtrl+Z"));
    m_actions.at(ID_EDIT_REDO)->setText(text("&Redo", m_undoGroup->redoText(), "\tCtrl+Y"));
    const QString undoTip = m_undoGroup->undoText();
    const QString redoTip = m_undoGroup->redoText();
    m_actions.at(ID_EDIT_UNDO)->setToolTip(undoTip.isEmpty() ? CommandToolTip(ID_EDIT_UNDO) : tr("Undo %1").arg(undoTip));
    m_actions.at(ID_EDIT_REDO)->setToolTip(redoTip.isEmpty() ? CommandToolTip(ID_EDIT_REDO) : tr("Redo %1").arg(redoTip));
}

void CMainFrame::UpdatePanes()
{
    // Blank unless the active view feeds them.
    const CView* view = ActiveView();
    // No value means that the view does not feed the pane, which is then blank and disabled; an
    // empty text leaves it enabled. The zoom pane is hidden instead.
    const auto cursor = view ? view->PaneText(ID_INDICATOR_CURSOR) : std::nullopt;
    const auto object = view ? view->PaneText(ID_INDICATOR_OBJECT) : std::nullopt;
    m_cursorPane->setText(cursor.value_or(QString()));
    m_cursorPane->setEnabled(cursor.has_value());
    m_objectPane->setText(object.value_or(QString()));
    m_objectPane->setEnabled(object.has_value());
    const auto zoom = view ? view->PaneText(ID_INDICATOR_ZOOM) : std::nullopt;
    m_zoomPane->setText(zoom.value_or(QString()));
    m_zoomPane->setVisible(zoom.has_value());
}

QString CMainFrame::PaneText(int paneId) const
{
    switch (paneId) {
    case 0: return m_messagePane->text();
    case ID_INDICATOR_CURSOR: return m_cursorPane->text();
    case ID_INDICATOR_OBJECT: return m_objectPane->text();
    case ID_INDICATOR_ZOOM: return m_zoomPane->text();
    default: return {};
    }
}

QAction* CMainFrame::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// A value means that the frame takes the command, enabled or not; nullopt leaves it to the
// application, which TargetFor asks next.
std::optional<bool> CMainFrame::CommandState(int id) const
{
    switch (id) {
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_LINE_PREVIEW:
    case ID_VIEW_HISTORY:
    case ID_CONTEXT_HELP: return true;
    case ID_FILE_EXPORT_SAMPLE: return ActiveView() != nullptr;
    // A design window exports its document as the pen list does.
    case ID_FILE_EXPORT_QGIS: {
        // Reached when the active view and its document have no answer themselves, as TargetFor
        // asks those first. Without a pen list window the frame has none either.
        const CView* list = PenListOfActiveDocument();
        return list ? list->CommandState(id) : std::nullopt;
    }
    case ID_VIEW_MAP_ONE_STYLE: return UseLineStyleForAllState(ActiveView()).value_or(false);
    // Not in the middle of a gesture (a drag still held): its bytes are not a step yet.
    case ID_EDIT_UNDO: return m_undoGroup->canUndo() && !GestureOpen();
    case ID_EDIT_REDO: return m_undoGroup->canRedo() && !GestureOpen();
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_ARRANGE: return !m_mdiArea->subWindowList().isEmpty();
    default: return std::nullopt;
    }
}

CView* CMainFrame::PenListOfActiveDocument() const
{
    const CViewDocument* doc = ActiveDocument();
    if (!doc)
        return nullptr;
    for (CView* view : doc->Views())
        if (qobject_cast<CVurErView*>(view))
            return view;
    return nullptr;
}

bool CMainFrame::GestureOpen() const
{
    const CViewDocument* doc = ActiveDocument();
    return doc && doc->InGesture();
}

// Run through Command, which has already checked CommandState. The toggles use isVisibleTo as
// UpdateCommandUI does, so that the command and its check mark agree.
void CMainFrame::OnCommand(int id)
{
    switch (id) {
    case ID_VIEW_TOOLBAR: m_toolBar->setVisible(!m_toolBar->isVisibleTo(this)); break;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(!statusBar()->isVisibleTo(this)); break;
    case ID_VIEW_LINE_PREVIEW: m_preview->setVisible(!m_preview->isVisibleTo(this)); break;
    case ID_FILE_EXPORT_SAMPLE: OnExportSample(); break;
    case ID_FILE_EXPORT_QGIS:
        if (CView* list = PenListOfActiveDocument())
            list->OnCommand(id);
        break;
    case ID_VIEW_MAP_ONE_STYLE: UseLineStyleForAll(ActiveView()); break;
    case ID_VIEW_HISTORY: m_historyDock->setVisible(!m_historyDock->isVisibleTo(this)); break;
    case ID_EDIT_UNDO: m_undoGroup->undo(); break;
    case ID_EDIT_REDO: m_undoGroup->redo(); break;
    case ID_CONTEXT_HELP: QWhatsThis::enterWhatsThisMode(); break;
    case ID_WINDOW_CASCADE: m_mdiArea->cascadeSubWindows(); break;
    case ID_WINDOW_TILE_HORZ: m_mdiArea->tileSubWindows(); break;
    case ID_WINDOW_ARRANGE: ArrangeIcons(); break;
    default: break;
    }
}

void CMainFrame::ArrangeIcons()
{
    // Minimised windows line up along the bottom edge, left to right.
    const QSize area = m_mdiArea->viewport()->size();
    int x = 0;
    int y = area.height();
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // A new row starts above when the next window would stick out, but not at x = 0, where a
        // window wider than the area has to go anyway. With an area 500 wide and 300 high and
        // icons of 160 x 30, three fit at y = 270 and the fourth goes to 0, 240.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        window->move(x, y - size.height());
        x += size.width();
    }
}

bool CMainFrame::TranslateWindowKey(QKeyEvent* event)
{
    // The keys of any multiple-document program: close the active window, step through them.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool ctrlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (ctrl && (key == Qt::Key_F4 || key == Qt::Key_W)) {
        if (QMdiSubWindow* window = m_mdiArea->currentSubWindow())
            window->close();
        // Taken even with no window open, so that the key does not end up in some widget.
        return true;
    }
    // Qt reports Shift+Tab as Key_Backtab, so Ctrl+Shift+Tab is looked for under both names.
    if ((ctrl && (key == Qt::Key_Tab || key == Qt::Key_F6)) || (ctrlShift && (key == Qt::Key_Backtab || key == Qt::Key_Tab || key == Qt::Key_F6))) {
        if (ctrl)
            m_mdiArea->activateNextSubWindow();
        else
            m_mdiArea->activatePreviousSubWindow();
        return true;
    }
    return false;
}

bool CMainFrame::ReturnFromDock(QWidget* widget, const QKeyEvent& event)
{
    // Esc or F6 in a dock gives the keys back to the active window.
    const bool key = (event.key() == Qt::Key_Escape || event.key() == Qt::Key_F6)
        && !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (!key)
        return false;
    bool inDock = false;
    for (const QWidget* w = widget; w != nullptr && !inDock; w = w->parentWidget())
        inDock = qobject_cast<const QDockWidget*>(w) != nullptr;
    CView* view = ActiveView();
    if (!inDock || !view)
        return false;
    view->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool CMainFrame::TranslateKey(QKeyEvent* event)
{
    if (TranslateWindowKey(event))
        return true;
    const CLineFrame* frame = ActiveFrame();
    // The active window's table is asked first and the main table only if that has nothing, so a
    // window's meaning of a key wins.
    int command = frame ? TranslateAccelerator(frame->MenuId(), *event) : 0;
    if (!command)
        command = TranslateAccelerator(IDR_MAINFRAME, *event);
    if (!command)
        return false;
    UpdateCommandUI();
    if (!Command(command)) {
        // A key whose edit cannot happen now says why, when there is something to say.
        if (const CCommandTarget* target = TargetFor(command))
            if (const std::string why = target->RefusalText(command); !why.empty())
                ShowStatusMessage(QString::fromStdString(why));
    }
    // The key counts as used even when the command was refused, so it does not go on to the widget
    // as ordinary input.
    return true;
}

QMenu* CMainFrame::BuildContextMenu()
{
    // The design canvas's: what to add, the pass clipboard, Delete and Properties.
    UpdateCommandUI();
    auto* menu = new QMenu(this);
    // The menu deletes itself when it closes, so the returned pointer must not be used after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FillMenu(menu->addMenu(QString::fromLatin1(kNewObjectPopupTitle)), NewObjectPopupItems());
    menu->addSeparator();
    FillMenu(menu, {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, MenuItem::kSeparator, ID_EDIT_DELETE, MenuItem::kSeparator,
                    ID_EDIT_PROPERTY});
    return menu;
}

void CMainFrame::ShowContextMenu(const QPoint& global)
{
    m_contextMenu = BuildContextMenu();
    m_contextMenu->popup(global);
}

void CMainFrame::ShowStatusMessage(const QString& text)
{
    // Stays until the next message or prompt; when a prompt ends, the idle text replaces it.
    m_messagePane->setText(text);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // The window() test leaves out dialogs and floating docks, and the menu bar keeps its own
        // keys. Esc and F6 are tried before the dock check, which would otherwise leave Esc to the
        // dock's control.
        if (widget->window() == this && !qobject_cast<QMenuBar*>(widget) && ReturnFromDock(widget, *key))
            return true;
        if (widget->window() == this && !qobject_cast<QMenuBar*>(widget) && !IsDockControlKey(widget, *key)
            && TranslateKey(key))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::event(QEvent* event)
{
    // Prompts go to the message pane, which shows "Ready" when there is none.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_messagePane->setText(tip.isEmpty() ? Text(Ids::AFX_IDS_IDLEMESSAGE) : tip);
        // Not passed on: QMainWindow would show the tip with showMessage, which hides the panes on
        // the left for as long as it stands.
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        RequestUpdateUI();
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A false from the handler keeps the window open; without a handler it closes.
    if (m_closeHandler && !m_closeHandler()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit filesDropped(paths);
}

std::optional<CMainFrame::ExportSampleRequest> CMainFrame::AskExportSample(const ExportSampleChoice& initial, bool forList)
{
    // When set, this stands in for both dialogs and its answer is used as it is.
    if (m_exportPrompt)
        return m_exportPrompt(initial, forList);
    CExportSampleDlg dialog(initial, forList, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString png = tr("PNG Image (*.png)");
    const QString svg = tr("SVG Drawing (*.svg)");
    QString filter = png;
    QString path = QFileDialog::getSaveFileName(this, tr("Export Sample"), ProposedSamplePath(), png + QStringLiteral(";;") + svg,
                                                &filter);
    if (path.isEmpty())
        return std::nullopt;
    // The chosen filter adds an ending only when the name has no picture ending yet: roads with
    // the SVG filter becomes roads.svg, and roads.pen becomes roads.pen.svg.
    if (!SamplePictureFormatOf(path.toStdString()))
        path += filter == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    return ExportSampleRequest{dialog.Choice(), path};
}

QString CMainFrame::ProposedSamplePath() const
{
    const CView* view = ActiveView();
    const CViewDocument* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return QString();
    const QFileInfo file(doc->GetPathName());
    QString name = doc->GetPathName().isEmpty() ? QFileInfo(doc->GetTitle()).completeBaseName() : file.completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("sample");
    // A design window shows one line style, so its place in the document, counted from 0, goes
    // into the name: the fourth style of roads.pen gives roads-3.png. Styles are compared by
    // address, so an equal copy elsewhere is not taken for it.
    if (!qobject_cast<const CVurErView*>(view)) {
        const CLineStyle* style = view->GetShownSample().style;
        const auto& styles = doc->LineStyles();
        for (std::size_t i = 0; i < styles.size(); ++i)
            if (styles[i].get() == style)
                name += QStringLiteral("-%1").arg(i);
    }
    name += QStringLiteral(".png");
    // Beside the pen file when there is one; otherwise a bare name, leaving the folder to the
    // dialog.
    return doc->GetPathName().isEmpty() ? name : file.dir().filePath(name);
}

void CMainFrame::OnExportSample()
{
    const CView* view = ActiveView();
    if (!view)
        return;
    const bool forList = qobject_cast<const CVurErView*>(view) != nullptr;
    // The dialog starts from the preview dock's scale and width. The gallery is preset only for a
    // design window.
    const ExportSampleChoice initial{m_preview->ScaleBox()->value(), m_preview->WidthBox()->value(), !forList};
    if (const auto request = AskExportSample(initial, forList))
        ExportSample(*request);
}

bool CMainFrame::ExportSample(const ExportSampleRequest& request)
{
    CView* view = ActiveView();
    CViewDocument* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return false;
    const std::string path = request.path.toStdString();
    // The format follows from the name's ending alone, so a request from m_exportPrompt with
    // another ending fails below.
    const auto format = SamplePictureFormatOf(path);
    const auto fail = [&](const QString& reason) {
        ShowMessage(tr("Could not export %1: %2").arg(request.path, reason).toStdString(), MessageKind::Error);
        return false;
    };
    if (!format)
        return fail(tr("the name must end in .png or .svg"));
    const ShownSample sample = view->GetShownSample();
    SamplePicture picture;
    picture.format = *format;
    picture.scale = std::clamp(request.choice.scale, 1, kMaxRenderScale);
    picture.lineWidth = request.choice.width;
    picture.lineColor = sample.lineColor;
    picture.bkColor = sample.bkColor;
    std::optional<QByteArray> bytes;
    // A pen list exports all the document's line styles, a design window the one it shows. With no
    // shown style, bytes stays empty and ends in the failure below.
    if (qobject_cast<const CVurErView*>(view)) {
        bytes = EncodePenList(doc->LineStyles(), picture);
    } else if (sample.style) {
        static const std::vector<GalleryLine> gallery = GalleryLines();
        bytes = request.choice.gallery ? EncodeAlongLines(*sample.style, picture, gallery, GalleryImageSize(1))
                                       : EncodeSampleStrip(*sample.style, picture);
    }
    // The picture is complete in memory before the target is touched, so a failure up to here
    // leaves an existing file as it was.
    if (!bytes)
        return fail(tr("the picture could not be made"));
    // The pen file itself is not a picture to replace, whatever its name.
    if (!doc->GetPathName().isEmpty() && IsSameFile(path, doc->GetPathName().toStdString()))
        return fail(tr("it is the pen file itself"));
    // As every save: whole or not at all, only over a regular file, keeping its owner and rights.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->constData());
    if (const auto failure = ReplaceFile(path, std::span(data, static_cast<std::size_t>(bytes->size()))))
        return fail(QString::fromStdString(*failure));
    ShowStatusMessage(tr("Sample written to %1").arg(QDir::toNativeSeparators(request.path)));
    return true;
}
