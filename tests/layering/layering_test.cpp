// The layers of the program include one way only: platform <- penfile <- design <- check <-
// editor (with the check's results dialog) <- app; the QGIS export stands beside the check, on the
// pass bytes alone; the command-line tool uses the core alone, and the core knows no widgets.

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace fs = std::filesystem;

namespace {

constexpr int kCoreTop = 3;   // platform, penfile, design, check without its dialogs, export, mapdata

// The level of a path below src/ ("design/layer.h"); nothing for a path outside the layers.
std::optional<int> LevelOf(const std::string& path)
{
    // Folders with the same number may include each other, since only a higher target counts as a
    // violation: check, export and mapdata all stand at 3. The cli folder has no level and is told
    // apart by IsCli.
    static const std::map<std::string, int> kLevels = {{"platform", 0}, {"penfile", 1}, {"design", 2},
                                                       {"check", 3},    {"export", 3},  {"mapdata", 3}, {"editor", 4},
                                                       {"app", 5}};
    // Must come before the lookup by first folder, which would give "check/ui/dlg.h" the 3 of
    // check instead of the 4 of the editor.
    if (path.rfind("check/ui/", 0) == 0)
        return 4;
    // A name without a folder, such as "layer.h", gets no level, and so no order is checked for
    // it.
    const auto slash = path.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto it = kLevels.find(path.substr(0, slash));
    return it != kLevels.end() ? std::optional<int>(it->second) : std::nullopt;
}

bool IsCli(const std::string& path) { return path.rfind("cli/", 0) == 0; }

// GDAL's own headers: the map data library reads GDAL, nothing else does.
bool IsGdalHeader(const std::string& name)
{
    // The whole name must match: gdal_priv.h and ogr_featurestyle.h do, while a path with a folder
    // in front does not.
    static const std::regex kGdal(R"(^(gdal[a-z_]*|ogr[a-z_]*|cpl_[a-z_]*)\.h$)");
    return std::regex_match(name, kGdal);
}

// The headers Qt Widgets provides, by the name they are included with.
std::set<std::string> WidgetHeaders(const fs::path& dir)
{
    std::set<std::string> names;
    // With an error code a missing folder gives an empty set instead of an exception. The caller
    // has to check for that, since with an empty set no include would ever count as a widget
    // header.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        names.insert(entry.path().filename().string());
    return names;
}

// One line per include under srcRoot that runs against the layer order.
std::vector<std::string> LayeringViolations(const fs::path& srcRoot, const std::set<std::string>& widgetHeaders)
{
    // Group 1 is the opening sign, which tells < from a quote, and group 2 the name. Blanks are
    // allowed before and after the #; a line that begins with // does not match.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> violations;
    for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        // generic_string() uses forward slashes on every platform, which the prefix tests and
        // LevelOf rely on.
        const std::string file = fs::relative(entry.path(), srcRoot).generic_string();
        const std::optional<int> level = LevelOf(file);
        const bool cli = IsCli(file);
        // The tool has no level of its own, so it is added to the core by name.
        const bool core = cli || (level && *level <= kCoreTop);
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, kInclude))
                continue;
            const std::string target = m[2];
            const std::string where = file + ":" + std::to_string(number) + " includes " + target;
            // An include in angle brackets is checked for GDAL and for widgets, and can break both
            // rules at once. It never reaches the layer order, which is for the program's own
            // quoted includes.
            if (m[1] == "<") {
                if (IsGdalHeader(target) && file.rfind("mapdata/", 0) != 0)
                    violations.push_back(where + ": GDAL is read in mapdata alone");
                if (core && widgetHeaders.count(target))
                    violations.push_back(where + ": the core knows no widgets");
                continue;
            }
            const std::optional<int> targetLevel = LevelOf(target);
            // At most one of these is reported for an include, the first that fits. A target
            // without a level passes the last two.
            if (IsCli(target) && !cli)
                violations.push_back(where + ": only the command-line tool uses its own files");
            else if (cli && targetLevel && *targetLevel > kCoreTop)
                violations.push_back(where + ": the command-line tool uses the core alone");
            else if (level && targetLevel && *targetLevel > *level)
                violations.push_back(where + ": an include against the layer order");
        }
    }
    return violations;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the scan reads it.
    std::ofstream(path) << text;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST(Layering, EveryIncludeOfTheProgramFollowsTheLayerOrder)
{
    const std::set<std::string> widgets = WidgetHeaders(VELMORA_QT_WIDGETS_DIR);
    // Without this check a wrong folder would give an empty set and the widget rule would pass
    // unseen.
    ASSERT_TRUE(widgets.count("QWidget")) << "no Qt Widgets headers in " << VELMORA_QT_WIDGETS_DIR;
    const std::vector<std::string> violations = LayeringViolations(fs::path(VELMORA_SOURCE_DIR) / "src", widgets);
    EXPECT_TRUE(violations.empty()) << Joined(violations);
}

TEST(Layering, UpwardIncludesAreFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path src = fs::path(dir.path().toStdString()) / "src";
    WriteFile(src / "penfile/a.cpp", "#include \"penfile/b.h\"\n#include \"design/layer.h\"\n#include <QString>\n");
    WriteFile(src / "editor/b.h", "#pragma once\n  #  include \"app/mainframe.h\"\n#include \"check/ui/dlg.h\"\n");
    WriteFile(src / "cli/c.cpp", "#include \"check/documentcheck.h\"\n#include \"editor/view.h\"\n");
    WriteFile(src / "design/d.h", "#include <QWidget>\n#include <QRegion>\n");
    // Nothing is expected from this file: check/ui is above the core, so it may use widgets, and
    // it shares the editor's level.
    WriteFile(src / "check/ui/dlg.cpp", "#include <QDialog>\n#include \"editor/view.h\"\n");
    WriteFile(src / "check/e.cpp", "#include \"check/ui/dlg.h\"\n#include \"cli/command.h\"\n");
    WriteFile(src / "mapdata/m.cpp", "#include <gdal_priv.h>\n#include <ogrsf_frmts.h>\n#include \"editor/view.h\"\n");
    WriteFile(src / "app/f.cpp", "#include <ogr_featurestyle.h>\n#include \"mapdata/mapdata.h\"\n");

    const std::vector<std::string> found = LayeringViolations(src, {"QWidget", "QDialog"});
    // The order in which a folder is walked is not specified, so the findings are compared as
    // sets.
    const std::set<std::string> got(found.begin(), found.end());
    const std::set<std::string> expected = {
        "penfile/a.cpp:2 includes design/layer.h: an include against the layer order",
        "editor/b.h:2 includes app/mainframe.h: an include against the layer order",
        "cli/c.cpp:2 includes editor/view.h: the command-line tool uses the core alone",
        "design/d.h:1 includes QWidget: the core knows no widgets",
        "check/e.cpp:1 includes check/ui/dlg.h: an include against the layer order",
        "check/e.cpp:2 includes cli/command.h: only the command-line tool uses its own files",
        "mapdata/m.cpp:3 includes editor/view.h: an include against the layer order",
        "app/f.cpp:1 includes ogr_featurestyle.h: GDAL is read in mapdata alone",
    };
    EXPECT_EQ(got, expected) << Joined(found);
}
