#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAction>
#include <QFile>
#include <QMouseEvent>

#include "editor/commandids.h"
#include "editor/history.h"
#include "guifixture.h"
#include "penfile/passcodes.h"

// The application with a pen file of known line styles opened from disk, and the means to
// undo, redo and compare whole files.
class HistoryTest : public GuiTest {
protected:
    // A document's file bytes and, beside them, every pass as it is in memory (a file does not
    // keep empty passes).
    struct FileBytes {
        std::vector<std::uint8_t> file;
        std::vector<PassBytes> passes;
        bool operator==(const FileBytes&) const = default;
    };

    // Writes the line styles to a file and opens it: an unmodified document with an empty history.
    CVurErDoc* OpenStyles(const std::vector<std::vector<CLinePass>>& styles, const char* name = "styles.pen")
    {
        CPenDocument source;
        CGestureScope build(source, "Build");
        for (const auto& passes : styles) {
            auto style = std::make_unique<CLineStyle>();
            for (const CLinePass& pass : passes)
                style->AddPass(pass);
            source.AddLineStyle(std::move(style));
        }
        const QString path = TempPath(name);
        EXPECT_TRUE(WritePenFile(path.toStdString(), source).ok);
        CVurErDoc* doc = m_app->OpenDocumentFile(path);
        QApplication::processEvents();
        return doc;
    }

    // A: Draw 1. B: two neighbouring Draws (Check Structure merges them). C: a row of
    // three Tick Marks one unit apart (Convert Ticks makes a polygon of it). D: Draw 4.
    CVurErDoc* OpenFourStyles()
    {
        using namespace PassCode;
        return OpenStyles({
            {CLinePass{Draw, 1}},
            {CLinePass{Draw, 2, Draw, 3}},
            {CLinePass{TickMark, 0x33, Skip, 1, TickMark, 0x33, Skip, 1, TickMark, 0x33, Skip, 5}},
            {CLinePass{Draw, 4}},
        });
    }

    static FileBytes Bytes(const CPenDocument& doc)
    {
        FileBytes bytes{doc.Store(), {}};
        for (const auto& style : doc.LineStyles())
            bytes.passes.push_back(PassBytesOf(*style));
        return bytes;
    }

    static std::vector<std::uint8_t> ReadFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = file.readAll();
        return std::vector<std::uint8_t>(data.begin(), data.end());
    }

    QString ActionText(int id)
    {
        Frame()->UpdateCommandUI();
        return Frame()->Action(id)->text();
    }
    static QString UndoText(const char* step) { return QStringLiteral("&Undo %1\tCtrl+Z").arg(QLatin1String(step)); }
    static QString RedoText(const char* step) { return QStringLiteral("&Redo %1\tCtrl+Y").arg(QLatin1String(step)); }

    bool Undo() { return Run(Cmd::ID_EDIT_UNDO); }
    bool Redo() { return Run(Cmd::ID_EDIT_REDO); }

    void ActivatePenList(CVurErDoc* doc)
    {
        Frame()->MdiArea()->setActiveSubWindow(doc->PenListFrame());
        QApplication::processEvents();
    }

    // The pen list shows the table as it is: one cell per line style, in order.
    void ExpectListFollowsTable(const CVurErDoc* doc, const char* context)
    {
        ASSERT_NE(List(), nullptr) << context;
        ASSERT_EQ(List()->GetCount(), doc->LineStyleCount()) << context;
        for (int i = 0; i < doc->LineStyleCount(); ++i)
            EXPECT_EQ(List()->GetItemData(i), doc->LineStyleAt(i)) << context << " cell " << i;
    }

    static void SendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Drags the cell at from into the lower half of the cell at to, as the mouse does.
    void DragCell(int from, int to)
    {
        List()->SetCurSel(from);
        QWidget* viewport = List()->viewport();
        const QPoint start = List()->GetItemRect(from).center();
        const QRect target = List()->GetItemRect(to);
        const QPoint end(target.center().x(), target.bottom() - 2);
        SendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, (start + end) / 2, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, end, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, end, Qt::NoButton);
        QApplication::processEvents();
    }
};
