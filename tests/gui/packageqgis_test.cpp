// File > Package for QGIS... in a map window, through the real widgets: where it is offered, the
// package it writes from the document as it stands, what it says, and what it refuses.

#include <QFile>
#include <QFileInfo>
#include <QMenuBar>

#include "app/mapview.h"
#include "app/packageqgis.h"
#include "editor/commandids.h"
#include "guifixture.h"
#include "mapdata/mapdata.h"
#include "mapfixtures.h"
#include "penfile/pendocument.h"

using namespace Cmd;

namespace {

// Each test starts with a pen file of 80 line styles, written here and opened through the File
// command, so a pen list is the active window. Both file prompts are replaced by lambdas that
// answer from the members below, which lets a test pick the package path before it runs the
// command.
class PackageForQgisTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        m_mif = QString::fromStdString(WriteMif(m_dir.path().toStdString(), "kinds", kKindsObjects, kKindsObjectCount));
        CPenDocument pens;
        pens.ReplaceLineStyles(MapTestStyles(80));
        const std::vector<std::uint8_t> bytes = pens.Store();
        QFile file(TempPath("styles.pen"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        m_nextFileName = TempPath("styles.pen");
        ASSERT_TRUE(Run(ID_FILE_OPEN));
        SetMapDataPrompt([this] { return m_mif; });
        // Keeps the suggested path for the test to check and answers with m_packagePath. An empty
        // path stands for a cancelled dialog.
        SetPackagePathPrompt([this](const QString& suggestion) {
            m_suggested = suggestion;
            return m_packagePath;
        });
    }
    // The prompts capture this fixture, so they are emptied before it goes away; otherwise a later
    // call would reach a destroyed object.
    void TearDown() override
    {
        SetMapDataPrompt({});
        SetPackagePathPrompt({});
        GuiTest::TearDown();
    }
    CMapView* Map() const { return qobject_cast<CMapView*>(Frame()->ActiveView()); }
    // Matches the item by the identity of the command's action as well as by its text, so a second
    // action with the same caption would not pass.
    bool InFileMenu(int id, const QString& text) const
    {
        for (QAction* popup : Frame()->menuBar()->actions())
            if (popup->text() == QStringLiteral("&File"))
                for (QAction* item : popup->menu()->actions())
                    if (item == Frame()->Action(id) && item->text() == text)
                        return true;
        return false;
    }

    QString m_mif;
    QString m_packagePath;
    QString m_suggested;
};

TEST_F(PackageForQgisTest, OfferedInMapWindowsOnlyAndWritesThePackage)
{
    EXPECT_TRUE(InFileMenu(ID_FILE_PACKAGE_QGIS, QStringLiteral("Package for QGIS...")));
    EXPECT_FALSE(Enabled(ID_FILE_PACKAGE_QGIS));   // the pen list has no map data
    ASSERT_TRUE(Run(ID_FILE_OPEN_MAP_DATA));
    ASSERT_NE(Map(), nullptr);
    EXPECT_TRUE(InFileMenu(ID_FILE_PACKAGE_QGIS, QStringLiteral("Package for QGIS...")));
    ASSERT_TRUE(Enabled(ID_FILE_PACKAGE_QGIS));

    // Cancelled: nothing written, nothing said.
    m_packagePath.clear();
    ASSERT_TRUE(Run(ID_FILE_PACKAGE_QGIS));
    // The suggestion is the map file's own name with the package extension, in the same folder.
    EXPECT_EQ(m_suggested, TempPath("kinds.gpkg"));
    EXPECT_FALSE(QFileInfo::exists(TempPath("kinds.gpkg")));
    EXPECT_TRUE(m_sink.messages.empty());

    m_packagePath = TempPath("out.gpkg");
    ASSERT_TRUE(Run(ID_FILE_PACKAGE_QGIS));
    // The package is read back from disk, so these checks cover what was written and not just what
    // was reported.
    const MapReadResult read = ReadMapData(m_packagePath.toStdString());
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_NE(read.data.FindLayer("kinds_lines"), nullptr);
    ASSERT_NE(read.data.FindLayer("kinds_regions"), nullptr);
    EXPECT_EQ(read.data.FindLayer("kinds_lines")->features.size(), 5u);
    EXPECT_EQ(read.data.FindLayer("kinds_regions")->features.size(), 2u);
    EXPECT_NE(read.data.FindLayer("layer_styles"), nullptr);
    // Pattern 140 is beyond the pen file and a point and a text are left out: said, once.
    ASSERT_EQ(m_sink.messages.size(), 1u);
    const std::string& said = m_sink.messages.front();
    EXPECT_NE(said.find("Packaged " + m_mif.toStdString() + " for QGIS into " + m_packagePath.toStdString()), std::string::npos)
        << said;
    EXPECT_NE(said.find("pattern 140: not in this pen file, packaged as a solid line"), std::string::npos) << said;
    EXPECT_NE(said.find("skipped: 1 feature, points are not drawn"), std::string::npos) << said;
    // Patterns that convert without loss are not listed in the message; only deviations are.
    EXPECT_EQ(said.find(": exact"), std::string::npos) << said;
}

TEST_F(PackageForQgisTest, RefusesToReplaceWhatTheMapIsMadeFrom)
{
    ASSERT_TRUE(Run(ID_FILE_OPEN_MAP_DATA));
    // The prompt only ever named the .mif. Its companion .mid holds the attribute rows, so it has
    // to be protected as well.
    const QString mid = TempPath("kinds.mid");
    QFile file(mid);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    for (const QString& target : {mid, TempPath("styles.pen")}) {
        // Cleared for each target, so the count of one below belongs to this refusal alone.
        m_sink.messages.clear();
        m_packagePath = target;
        // Run answers true although nothing is packaged: the command was available and ran, and
        // the refusal shows only in the message.
        ASSERT_TRUE(Run(ID_FILE_PACKAGE_QGIS));
        ASSERT_EQ(m_sink.messages.size(), 1u);
        EXPECT_NE(m_sink.messages.front().find("which the map is made from"), std::string::npos) << m_sink.messages.front();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(TempPath("kinds.gpkg")));
}

} // namespace
