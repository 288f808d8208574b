/*
 * Builds a fresh application for a GUI test and takes it down afterwards, with helpers to reach
 * its window and run commands. SetUp wires the program to m_sink and m_nextFileName, through which
 * a test reads messages and scripts file names. A test may call TearDown and SetUp itself to start
 * again; the directory, captured messages and file name then carry over.
 */
#pragma once

#include <memory>

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/doctemplate.h"
#include "app/linestylelistbox.h"
#include "app/mainframe.h"
#include "app/vurerdoc.h"
#include "app/vurerview.h"
#include "editor/designview.h"
#include "editor/history.h"
#include "editor/lineframe.h"
#include "platform/messages.h"

// The real application with its main window, offscreen; messages and questions go to a
// capturing sink, the file dialogs answer from a script.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Installed before the application exists, so messages from its start-up are captured too.
        m_scopedSink = std::make_unique<CScopedMessageSink>(m_sink);
        m_app = std::make_unique<CLineStylesApp>(AppOptions{m_dir.filePath(QStringLiteral("velmora.ini")), true});
        ASSERT_TRUE(m_app->InitInstance({}));
        // Reads m_nextFileName at each prompt, so a test can change it between commands.
        m_app->DocTemplate()->SetFileNamePrompt([this](bool, const QString&) { return m_nextFileName; });
        QApplication::processEvents();
    }

    void TearDown() override
    {
        m_app->DocTemplate()->CloseAllDocuments();
        QApplication::processEvents();
        m_app.reset();
        QApplication::processEvents();
        // Released after the application, so messages during shutdown still reach m_sink.
        m_scopedSink.reset();
    }

    CMainFrame* Frame() const { return m_app->MainFrame(); }
    // Null while another kind of view is active; List() passes that on.
    CVurErView* PenList() const { return qobject_cast<CVurErView*>(Frame()->ActiveView()); }
    CLineStyleListBox* List() const { return PenList() ? PenList()->ListBox() : nullptr; }
    int WindowCount() const { return static_cast<int>(Frame()->MdiArea()->subWindowList().size()); }
    // Runs a command the way a menu click does: only while it is enabled.
    bool Run(int id)
    {
        Frame()->UpdateCommandUI();
        const bool ran = Frame()->Command(id);
        QApplication::processEvents();
        return ran;
    }
    bool Enabled(int id) const { return Frame()->IsCommandEnabled(id); }
    QString TempPath(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    CCapturingSink m_sink;
    std::unique_ptr<CScopedMessageSink> m_scopedSink;
    std::unique_ptr<CLineStylesApp> m_app;
    QString m_nextFileName;
};
