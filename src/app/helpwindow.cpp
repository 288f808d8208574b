/*
 * Shows the built-in manual in a window of its own, with a text browser as its centre and a small
 * navigation bar. The pages come from the program's resources, and the browser keeps the history
 * that drives Back and Forward.
 */
#include "app/helpwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QIcon>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolBar>

#include "platform/strings.h"

CHelpWindow::CHelpWindow(QWidget* parent) : QMainWindow(parent), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QString::fromStdString(LoadString(Ids::IDS_HELP_TITLE)));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // Closing destroys the window, so it must be created with new, and a holder needs a guarded
    // pointer such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Links out of the manual open in the desktop's browser, never inside the help window.
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(true);
    m_browser->setSearchPaths({QStringLiteral(":/manual")});
    m_browser->setSource(QUrl(QStringLiteral("qrc:/manual/index.html")));
    setCentralWidget(m_browser);

    QToolBar* bar = addToolBar(tr("Navigation"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* back = bar->addAction(tr("Back"), m_browser, &QTextBrowser::backward);
    QAction* forward = bar->addAction(tr("Forward"), m_browser, &QTextBrowser::forward);
    bar->addAction(tr("Contents"), m_browser, &QTextBrowser::home);
    // There is no history yet, so both start disabled; the browser's signals switch them from then
    // on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
    resize(720, 640);
}
