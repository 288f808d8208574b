// Alt and a letter reach one thing in the main window: a menu of the bar or a dock's field,
// never both, and within a menu each letter picks one item.
#include <map>

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>

#include "app/linepreviewdock.h"
#include "designfixture.h"

using namespace Cmd;

namespace {

// The letter after a single '&' ("&&" is a plain ampersand), upper case; none when there is none.
QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return {};
}

// Every mnemonic Alt reaches without a menu open: the bar's titles and the docks' labels and buttons.
std::multimap<QChar, QString> TopLevelMnemonics(CMainFrame* frame)
{
    std::multimap<QChar, QString> found;
    for (const QAction* action : frame->menuBar()->actions())
        if (const QChar m = Mnemonic(action->text()); !m.isNull())
            found.emplace(m, QStringLiteral("menu ") + action->text());
    for (const QDockWidget* dock : frame->findChildren<QDockWidget*>()) {
        for (const QLabel* label : dock->findChildren<QLabel*>())
            if (const QChar m = Mnemonic(label->text()); !m.isNull())
                found.emplace(m, dock->windowTitle() + QStringLiteral(": ") + label->text());
        for (const QAbstractButton* button : dock->findChildren<QAbstractButton*>())
            if (const QChar m = Mnemonic(button->text()); !m.isNull())
                found.emplace(m, dock->windowTitle() + QStringLiteral(": ") + button->text());
    }
    return found;
}

QStringList Collisions(const std::multimap<QChar, QString>& found)
{
    QStringList out;
    for (auto it = found.begin(); it != found.end();) {
        const auto range = found.equal_range(it->first);
        if (std::distance(range.first, range.second) > 1) {
            QStringList names;
            for (auto n = range.first; n != range.second; ++n)
                names << n->second;
            out << QString(it->first) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
        }
        it = range.second;
    }
    return out;
}

// Collisions inside one popup and its submenus, each submenu on its own.
void MenuCollisions(const QMenu* menu, QStringList& out)
{
    std::multimap<QChar, QString> found;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (const QChar m = Mnemonic(action->text()); !m.isNull())
            found.emplace(m, action->text());
        if (action->menu())
            MenuCollisions(action->menu(), out);
    }
    for (const QString& c : Collisions(found))
        out << menu->title() + QStringLiteral(" ") + c;
}

class MnemonicTest : public DesignTest {
protected:
    // Puts up the menu of the given id: none open, a pen list, a design window.
    void ShowMenuOf(int menuId)
    {
        if (menuId == IDR_PENTYPE) {
            ASSERT_TRUE(Run(ID_FILE_NEW));
        } else if (menuId == IDR_DESIGN) {
            OpenDesign({CLinePass{2, 5}});
        }
        Frame()->UpdateCommandUI();
        ASSERT_EQ(Frame()->CurrentMenuId(), menuId);
    }
};

} // namespace

TEST_F(MnemonicTest, NoTwoMnemonicsOfTheMainWindowCollide)
{
    for (int menuId : {IDR_MAINFRAME, IDR_PENTYPE, IDR_DESIGN}) {
        SCOPED_TRACE(menuId);
        ShowMenuOf(menuId);
        // Every dock shown, as a user may have them.
        for (QDockWidget* dock : Frame()->findChildren<QDockWidget*>())
            dock->show();
        QApplication::processEvents();
        EXPECT_EQ(Collisions(TopLevelMnemonics(Frame())).join(QStringLiteral("; ")).toStdString(), "");
        QStringList inMenus;
        for (const QAction* action : Frame()->menuBar()->actions())
            if (action->menu())
                MenuCollisions(action->menu(), inMenus);
        EXPECT_EQ(inMenus.join(QStringLiteral("; ")).toStdString(), "");
        TearDown();
        SetUp();
    }
}

TEST_F(MnemonicTest, AltWOpensTheWindowMenuWithTheLinePreviewShown)
{
    ShowMenuOf(IDR_DESIGN);
    CLinePreviewDock* dock = Frame()->LinePreview();
    ASSERT_TRUE(dock->isVisibleTo(Frame()));
    Frame()->activateWindow();
    Canvas()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Canvas(), Qt::Key_W, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_FALSE(dock->WidthBox()->hasFocus());
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("&Window"));
    popup->close();
    // The dock's own mnemonic still reaches its field.
    QTest::keyClick(Canvas(), Qt::Key_D, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(dock->WidthBox()->hasFocus());
}
