/*
 * Runs the packaging command of a map window: it gets a target path, checks it against the files
 * the map is made from, runs the export and reports the outcome in one message. A prompt installed
 * beforehand takes the place of the save dialog. An empty path ends the command silently, and a
 * path that is one of the inputs ends it with an error, both before the export is called.
 */
#include "app/packageqgis.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "app/mapview.h"
#include "editor/viewdocument.h"
#include "export/qgispackage.h"
#include "platform/fileio.h"
#include "platform/messages.h"

namespace {

PackagePathPrompt& InstalledPrompt()
{
    // Empty until a prompt is set; the command tests for that and falls back to the file dialog.
    static PackagePathPrompt prompt;
    return prompt;
}

} // namespace

void SetPackagePathPrompt(PackagePathPrompt prompt)
{
    InstalledPrompt() = std::move(prompt);
}

void OnPackageForQgis(CMapView& view)
{
    const CViewDocument* doc = view.GetDocument();
    if (!doc)
        return;
    const QString source = QString::fromStdString(view.Data().source);
    const QFileInfo data(source);
    // Next to the data, with just the last suffix replaced: "roads.v2.tab" suggests
    // "roads.v2.gpkg".
    const QString suggestion = data.dir().filePath(data.completeBaseName() + QStringLiteral(".gpkg"));
    const QString path = InstalledPrompt()
                             ? InstalledPrompt()(suggestion)
                             : QFileDialog::getSaveFileName(QApplication::activeWindow(), QObject::tr("Package for QGIS"),
                                                            suggestion, QObject::tr("GeoPackage (*.gpkg)"));
    if (path.isEmpty())
        return;
    // The package replaces the file chosen: never one the map or its line styles come from.
    std::vector<std::string> inputs = MapDataFiles(view.Data().source);
    inputs.push_back(view.Data().source);
    if (!doc->GetPathName().isEmpty())
        inputs.push_back(doc->GetPathName().toStdString());
    for (const std::string& input : inputs) {
        if (IsSameFile(input, path.toStdString())) {
            ShowMessage("Cannot write \"" + path.toStdString() + "\": it is " + input + ", which the map is made from.",
                        MessageKind::Error);
            return;
        }
    }
    const QgisPackageResult result = PackageForQgis(view.Data().source, *doc, path.toStdString(), {});
    if (!result.ok) {
        ShowMessage(result.message, MessageKind::Error);
        return;
    }
    std::string text = "Packaged " + view.Data().source + " for QGIS into " + path.toStdString() + ".";
    if (!result.complete) {
        text += "\nQGIS does not draw all of it as this map window does:";
        for (const std::string& line : result.warnings)
            text += "\n" + line;
        // The warnings are shown whole, but these lines are filtered by their wording, so the
        // phrases must match the text the export writes. The break keeps a line that holds two of
        // them from appearing twice.
        for (const std::string& line : result.lines)
            for (const char* finding : {"approximate", "not in this pen file", "skipped", "without a pen"})
                if (line.find(finding) != std::string::npos) {
                    text += "\n" + line;
                    break;
                }
    }
    ShowMessage(text, result.complete ? MessageKind::Information : MessageKind::Warning);
}
