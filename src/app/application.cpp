/*
 * Starts the program, runs its application-wide commands and opens documents. Files dropped on the
 * window or handed over by later starts go through one queue, which is worked off in order while
 * no modal window is up, no other queued open runs and the program is not closing. A queued file
 * may carry a callback, called with an empty text on success and the reason on failure.
 * InitInstance must come before any open, since it creates the frame and the template.
 */
#include "app/application.h"

#include <utility>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/aboutdlg.h"
#include "app/doctemplate.h"
#include "app/helpwindow.h"
#include "app/mainframe.h"
#include "app/resources.h"
#include "app/singleinstance.h"
#include "app/vurerdoc.h"
#include "editor/commandids.h"
#include "platform/messages.h"

using namespace Cmd;

CLineStylesApp::CLineStylesApp(AppOptions options)
    : m_options(std::move(options)), m_recentFiles(m_options.settingsPath, kRecentFileCount)
{
    VelmoraInitResources();
    // While a modal window is up, pending files are looked at again this often.
    m_pendingTimer.setInterval(100);
    // The timer fires once per wait; OpenPendingFiles starts it again if a modal window is still
    // up.
    m_pendingTimer.setSingleShot(true);
    connect(&m_pendingTimer, &QTimer::timeout, this, &CLineStylesApp::OpenPendingFiles);
}

CLineStylesApp::~CLineStylesApp()
{
    // Set before the answers go out: files queued from inside a callback are then answered too,
    // not opened.
    m_closing = true;
    AnswerPendingAsClosed();
    // The help window is created without a parent, so it is deleted here; the QPointer is null if
    // it has already gone.
    if (m_helpWindow)
        delete m_helpWindow.data();
}

QString CLineStylesApp::DefaultSettingsPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("velmora.ini"));
}

bool CLineStylesApp::InitInstance(const QStringList& arguments)
{
    m_recentFiles.Load();
    m_mainFrame = std::make_unique<CMainFrame>(this);
    m_template = new CVurErDocTemplate(m_mainFrame.get());
    connect(m_template, &CVurErDocTemplate::recentFileUsed, this, &CLineStylesApp::AddRecentFile);
    connect(m_template, &CVurErDocTemplate::documentsChanged, m_mainFrame.get(), &CMainFrame::RequestUpdateUI);
    connect(m_mainFrame.get(), &CMainFrame::filesDropped, this, [this](const QStringList& paths) { OpenFiles(paths); });
    m_mainFrame->SetCloseHandler([this] {
        // A refused close returns before m_closing is set, so the queue goes on working.
        if (!CloseAll())
            return false;
        m_closing = true;
        AnswerPendingAsClosed();
        return true;
    });
    m_mainFrame->SetRecentFiles(m_recentFiles.Files());

    // Without a file the program starts with no document at all.
    for (const QString& argument : arguments) {
        // Arguments with a leading dash are skipped, so a file named "-x" has to be given as
        // "./-x".
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        // The first file that fails ends the start: later arguments are not tried and the frame is
        // not shown.
        if (!OpenDocumentFile(argument))
            return false;
    }
    if (m_options.showMainWindow)
        m_mainFrame->show();
    m_mainFrame->UpdateCommandUI();
    return true;
}

CVurErDoc* CLineStylesApp::OnFileNew()
{
    return m_template->OpenNewDocument();
}

CVurErDoc* CLineStylesApp::OnFileOpen()
{
    const QString path = m_template->PromptOpenFileName();
    // Null stands both for a prompt that gave no path and for a file that did not open.
    return path.isEmpty() ? nullptr : OpenDocumentFile(path);
}

CVurErDoc* CLineStylesApp::OpenDocumentFile(const QString& path)
{
    return m_template->OpenDocumentFile(path);
}

namespace {

// Passes every message on, and tells the first error to whoever waits for the file before the
// box waits for its OK.
class CAnsweringSink : public CMessageSink {
public:
    CAnsweringSink(CMessageSink& next, std::function<void(const QString&)> onError)
        : m_next(next), m_onError(std::move(onError))
    {
    }
    void Show(const std::string& text, MessageKind kind) override
    {
        // The exchange empties m_onError before calling it, so a second error, even one raised
        // inside the callback, is only passed on. Answered() reads that same emptiness.
        if (kind == MessageKind::Error && m_onError)
            std::exchange(m_onError, nullptr)(QString::fromStdString(text));
        m_next.Show(text, kind);
    }
    Answer Ask(const std::string& text, Buttons buttons) override { return m_next.Ask(text, buttons); }
    void Beep() override { m_next.Beep(); }
    bool Answered() const { return !m_onError; }

private:
    CMessageSink& m_next;
    std::function<void(const QString&)> m_onError;
};

} // namespace

void CLineStylesApp::OpenFiles(const QStringList& paths, const OpenAnswer& answer)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        PendingFile file{paths.at(i), {}};
        // The index counts within this call's list, not within the queue, so it fits the caller's
        // paths even when other files are already waiting.
        if (answer)
            file.answer = [answer, index = static_cast<int>(i)](const QString& failure) { answer(index, failure); };
        m_pendingFiles.push_back(std::move(file));
    }
    if (m_closing)
        AnswerPendingAsClosed();
    else
        OpenPendingFiles();
}

void CLineStylesApp::AcceptHandOvers(CSingleInstance& instance)
{
    // Request 0 gets no answer; any other number is kept with each of its files and goes back with
    // the result.
    connect(&instance, &CSingleInstance::filesReceived, this, [this, &instance](const QStringList& files, quint64 request) {
        if (request == 0)
            OpenFiles(files);
        else
            OpenFiles(files, [&instance, request](int index, const QString& failure) { instance.Answer(request, index, failure); });
    });
}

void CLineStylesApp::AnswerPendingAsClosed()
{
    // The queue is emptied before the first callback runs, so one that adds files does not change
    // the vector being walked.
    std::vector<PendingFile> pending = std::exchange(m_pendingFiles, {});
    for (const PendingFile& file : pending)
        if (file.answer)
            file.answer(QStringLiteral("Velmora closed before it opened \"%1\".").arg(file.path));
}

// Files handed over or dropped while a message box or dialog is up wait until it has closed,
// and those that arrive while files are being opened wait for them: an open is never entered
// from inside another.
void CLineStylesApp::OpenPendingFiles()
{
    if (m_pendingFiles.empty() || m_openingFiles || m_closing)
        return;
    if (QApplication::activeModalWidget()) {
        // Starting a running QTimer would restart its interval, and files arriving in quick
        // succession could keep putting the check off.
        if (!m_pendingTimer.isActive())
            m_pendingTimer.start();
        return;
    }
    m_openingFiles = true;
    // Both conditions are tested each round because a message box shown during an open runs an
    // event loop, in which files can arrive or the program can close.
    while (!m_pendingFiles.empty() && !m_closing) {
        // Taken off the queue before it is opened, so that closing in the meantime does not answer
        // it a second time.
        PendingFile file = std::move(m_pendingFiles.front());
        m_pendingFiles.erase(m_pendingFiles.begin());
        if (!file.answer) {
            OpenDocumentFile(file.path);
            continue;
        }
        CAnsweringSink sink(GetMessageSink(), file.answer);
        bool opened = false;
        {
            CScopedMessageSink scope(sink);
            opened = OpenDocumentFile(file.path) != nullptr;
        }
        // If an error was shown, the sink has already answered. Otherwise success sends an empty
        // text, and a failure without a message sends a general one.
        if (!sink.Answered())
            file.answer(opened ? QString() : QStringLiteral("Velmora could not open \"%1\".").arg(file.path));
    }
    m_openingFiles = false;
    if (m_mainFrame && !m_closing) {
        m_mainFrame->raise();
        m_mainFrame->activateWindow();
    }
}

void CLineStylesApp::OpenRecentFile(int index)
{
    const QStringList& files = m_recentFiles.Files();
    if (index < 0 || index >= files.size())
        return;
    // A copy, since opening can change the list through AddRecentFile.
    const QString path = files.at(index);
    // A file that no longer opens leaves the list, as it always has.
    if (!OpenDocumentFile(path)) {
        m_recentFiles.Remove(index);
        m_mainFrame->SetRecentFiles(m_recentFiles.Files());
    }
}

void CLineStylesApp::AddRecentFile(const QString& path)
{
    m_recentFiles.Add(path);
    m_mainFrame->SetRecentFiles(m_recentFiles.Files());
}

bool CLineStylesApp::CloseAll()
{
    // All saving is settled before the first document closes, so a refusal leaves every document
    // open.
    if (!m_template->SaveAllModified())
        return false;
    m_template->CloseAllDocuments();
    if (m_helpWindow)
        m_helpWindow->close();
    return true;
}

void CLineStylesApp::OnAppAbout()
{
    CAboutDlg dialog(m_mainFrame.get());
    dialog.exec();
}

void CLineStylesApp::OnHelp()
{
    // One window is reused; if it has been deleted, the QPointer is null and a new one is made.
    if (!m_helpWindow)
        m_helpWindow = new CHelpWindow;
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

std::optional<bool> CLineStylesApp::CommandState(int id) const
{
    // With two recent files, the first two ids give true and the third gives false.
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount)
        return id - ID_FILE_MRU_FILE1 < m_recentFiles.Files().size();
    switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_APP_EXIT:
    case ID_APP_ABOUT:
    case ID_HELP_FINDER:
    case ID_HELP:
    case ID_DEFAULT_HELP: return true;
    // No value, as opposed to false, marks a command that is not handled here.
    default: return std::nullopt;
    }
}

void CLineStylesApp::OnCommand(int id)
{
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount) {
        OpenRecentFile(id - ID_FILE_MRU_FILE1);
        return;
    }
    switch (id) {
    case ID_FILE_NEW: OnFileNew(); break;
    case ID_FILE_OPEN: OnFileOpen(); break;
    // Exit goes through the frame's close, and so through the close handler set in InitInstance.
    case ID_APP_EXIT: m_mainFrame->close(); break;
    case ID_APP_ABOUT: OnAppAbout(); break;
    case ID_HELP_FINDER:
    case ID_HELP:
    case ID_DEFAULT_HELP: OnHelp(); break;
    default: break;
    }
}
