#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include "app/exportsampledlg.h"
#include "editor/commandtarget.h"

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QUndoGroup;
class QUndoView;
class CLineFrame;
class CLinePreviewDock;
class CView;
class CViewDocument;

// The main window: MDI area, menus 128-130 switched with the kind of the active child window,
// toolbar 128, status bar with the message pane and the two design-window panes, and the
// accelerator tables. Commands go to the active view, then its document, then the frame itself,
// then the application.
class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(CCommandTarget* application, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_mdiArea; }
    void AddChildFrame(CLineFrame* frame);
    CLineFrame* ActiveFrame() const;
    CView* ActiveView() const;
    CViewDocument* ActiveDocument() const;

    QAction* Action(int id) const;
    bool IsCommandEnabled(int id) const;
    // Runs the command if it is enabled now; answers whether it ran.
    bool Command(int id);
    // Recomputes enabled and checked states of every action and the status panes.
    void UpdateCommandUI();
    // The same, soon: coalesces bursts of changes.
    void RequestUpdateUI();

    // The menu now shown: 128 without a child window, else the active frame's.
    int CurrentMenuId() const { return m_menuId; }
    QStringList MenuTitles() const;
    QToolBar* ToolBar() const { return m_toolBar; }
    // Undo and redo act on the history of the active window's document.
    QUndoGroup* UndoGroup() const { return m_undoGroup; }
    QDockWidget* HistoryDock() const { return m_historyDock; }
    QUndoView* HistoryView() const { return m_historyView; }
    // The text of a status pane (0 = message pane); empty when the pane is blank.
    QString PaneText(int paneId) const;
    // Says in the message pane what was refused and why, until the next prompt.
    void ShowStatusMessage(const QString& text);
    // The context menu of a design window's canvas; the one last shown (tests).
    void ShowContextMenu(const QPoint& global);
    QMenu* BuildContextMenu();
    QMenu* ContextMenu() const { return m_contextMenu; }

    void SetRecentFiles(const QStringList& files);

    // Asked before the window closes (the documents' save questions).
    void SetCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

    void ArrangeIcons();

    // The window's size and place and its docks' visibility and places, kept in the program's
    // INI file between runs. Without a saved layout the window fits the screen's free area.
    void RestoreLayout(const QString& settingsPath);
    void SaveLayout(const QString& settingsPath) const;

    CLinePreviewDock* LinePreview() const { return m_preview; }

    // File > Export Sample: what to draw and where, asked of the user (the dialog, then a file
    // dialog); tests answer it themselves. Nothing: the user cancelled.
    struct ExportSampleRequest {
        ExportSampleChoice choice;
        QString path;
    };
    using ExportSamplePrompt = std::function<std::optional<ExportSampleRequest>(const ExportSampleChoice&, bool forList)>;
    void SetExportSamplePrompt(ExportSamplePrompt prompt) { m_exportPrompt = std::move(prompt); }
    // Writes the active window's sample as the request says; false (and a message) on failure.
    // The status bar names the written file.
    bool ExportSample(const ExportSampleRequest& request);
    // The file the save dialog proposes: the document's base name, then for one line style its
    // number, beside the pen file when it has one.
    QString ProposedSamplePath() const;

    // The frame's own commands: toolbar and status bar toggles, window arrangement, context help.
    std::optional<bool> CommandState(int id) const override;
    void OnCommand(int id) override;

signals:
    void filesDropped(const QStringList& paths);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void FitFirstSize();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateHistoryDock();
    void UpdateUndoTexts();
    bool GestureOpen() const;
    CView* PenListOfActiveDocument() const;
    void PlaceChildFrame(CLineFrame* frame);
    void ShowMenu(int menuId);
    void FillMenu(QMenu* menu, const std::vector<int>& items);
    void FillWindowList(QMenu* menu);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void UpdateTitle();
    void UpdatePanes();
    CCommandTarget* TargetFor(int id) const;
    bool TranslateKey(QKeyEvent* event);
    bool TranslateWindowKey(QKeyEvent* event);
    bool ReturnFromDock(QWidget* widget, const QKeyEvent& event);

    CCommandTarget* m_application;
    QMdiArea* m_mdiArea;
    QToolBar* m_toolBar = nullptr;
    QUndoGroup* m_undoGroup;
    QDockWidget* m_historyDock = nullptr;
    QUndoView* m_historyView = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_cursorPane = nullptr;
    QLabel* m_objectPane = nullptr;
    QLabel* m_zoomPane = nullptr;
    QPointer<QMenu> m_contextMenu;
    std::map<int, QAction*> m_actions;
    std::vector<QMenu*> m_menus;
    int m_menuId = 0;
    QStringList m_recentFiles;
    QTimer* m_updateTimer;
    std::function<bool()> m_closeHandler;
    CLinePreviewDock* m_preview = nullptr;
    ExportSamplePrompt m_exportPrompt;
    std::optional<ExportSampleRequest> AskExportSample(const ExportSampleChoice& initial, bool forList);
    void OnExportSample();
};
