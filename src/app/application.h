#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "app/helpwindow.h"
#include "app/recentfilelist.h"
#include "editor/commandtarget.h"

class CMainFrame;
class CSingleInstance;
class CVurErDoc;
class CVurErDocTemplate;

struct AppOptions {
    // The INI file with the recent-file list; empty keeps nothing between runs.
    QString settingsPath;
    bool showMainWindow = true;
};

// The application: start-up, the document template, the main frame, the recent-file list and
// the commands no window handles (New, Open, recent files, Exit, About, Help).
class CLineStylesApp : public QObject, public CCommandTarget {
    Q_OBJECT
public:
    explicit CLineStylesApp(AppOptions options = {});
    ~CLineStylesApp() override;

    // arguments: the command line without the program name. False ends the program.
    bool InitInstance(const QStringList& arguments);

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    CVurErDocTemplate* DocTemplate() const { return m_template; }
    const CRecentFileList& RecentFiles() const { return m_recentFiles; }

    CVurErDoc* OnFileNew();
    CVurErDoc* OnFileOpen();
    CVurErDoc* OpenDocumentFile(const QString& path);
    // What became of the index-th file of OpenFiles: failure empty when it opened, else why not
    // (the message the user was shown, told before the box waits for OK).
    using OpenAnswer = std::function<void(int index, const QString& failure)>;
    // Files from the hand-over socket or dropped on the window: opened in order, once no modal
    // window is up and no other open is under way. Files still waiting when the program closes
    // are answered as not opened.
    void OpenFiles(const QStringList& paths, const OpenAnswer& answer = {});
    // Files handed over by later starts open here, and each is answered (instance outlives this).
    void AcceptHandOvers(CSingleInstance& instance);
    void OnAppAbout();
    void OnHelp();
    CHelpWindow* HelpWindow() const { return m_helpWindow; }

    // The INI file next to the user's other settings, named after the program.
    static QString DefaultSettingsPath();

    std::optional<bool> CommandState(int id) const override;
    void OnCommand(int id) override;

private:
    void OpenPendingFiles();
    void OpenRecentFile(int index);
    void AddRecentFile(const QString& path);
    bool CloseAll();

    AppOptions m_options;
    CRecentFileList m_recentFiles;
    std::unique_ptr<CMainFrame> m_mainFrame;
    CVurErDocTemplate* m_template = nullptr;
    QPointer<CHelpWindow> m_helpWindow;
    struct PendingFile {
        QString path;
        std::function<void(const QString& failure)> answer;   // may be empty
    };
    void AnswerPendingAsClosed();

    std::vector<PendingFile> m_pendingFiles;
    bool m_closing = false;   // the frame has agreed to close: nothing opens any more
    bool m_openingFiles = false;
    QTimer m_pendingTimer;
};
