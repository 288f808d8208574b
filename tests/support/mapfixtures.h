#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <memory>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "penfile/linestyle.h"
#include "penfile/passcodes.h"

// Map data for the tests, written as MIF/MID text; binary formats are made from it with GDAL's
// own ogr2ogr.

// The header of a MIF file with one character column; objects follow "Data".
inline std::string MifHeader(const std::string& bounds = "(0, 0) (1000, 1000)")
{
    return "Version 300\nCharset \"Neutral\"\nDelimiter \",\"\nCoordSys NonEarth Units \"m\" Bounds " + bounds
           + "\nColumns 1\n  NAME Char(20)\nData\n\n";
}

// Writes DIR/NAME.mif with the objects and DIR/NAME.mid with one row per object; the path of
// the .mif.
inline std::string WriteMif(const std::string& dir, const std::string& name, const std::string& objects, int objectCount,
                            const std::string& bounds = "(0, 0) (1000, 1000)")
{
    const std::string mif = dir + "/" + name + ".mif";
    std::ofstream(mif, std::ios::binary | std::ios::trunc) << MifHeader(bounds) << objects;
    std::ofstream mid(dir + "/" + name + ".mid", std::ios::binary | std::ios::trunc);
    for (int i = 0; i < objectCount; ++i)
        mid << "\"f" << i + 1 << "\"\n";
    return mif;
}

// The objects every kind of feature the reader meets, in this order:
//   1 a Pline with Pen (2,5,255)                      3 points, pattern 5, 2 px, blue
//   2 a Region with Pen (1,13,0), Brush (2,16776960,0) one ring, pattern 13, filled yellow
//   3 a two-section Pline with Pen (3,73,16711680)    pattern 73, 3 px, red
//   4 a Line with Pen (1,140,0)                        a pattern beyond small pen files
//   5 a Point                                          not drawn
//   6 a Pline with Pen (15,5,255)                      half a point: GDAL's w:0pt
//   7 a Region of two rings with Brush (1,...)         no fill
//   8 a Text                                           not drawn
//   9 a Pline with Pen (30,2,65280)                    2 pt, green
inline constexpr int kKindsObjectCount = 9;
inline const char* const kKindsObjects =
    "Pline 3\n10 50\n100 120\n200 50\n    Pen (2,5,255)\n"
    "Region 1\n  4\n300 300\n500 300\n500 500\n300 300\n    Pen (1,13,0)\n    Brush (2,16776960,0)\n"
    "Pline Multiple 2\n  2\n10 400\n200 400\n  3\n10 450\n100 480\n200 450\n    Pen (3,73,16711680)\n"
    "Line 10 300 200 300\n    Pen (1,140,0)\n"
    "Point 5 5\n"
    "Pline 2\n0 20\n10 30\n    Pen (15,5,255)\n"
    "Region 2\n  4\n600 600\n700 600\n700 700\n600 600\n  4\n620 620\n650 620\n650 650\n620 620\n"
    "    Pen (1,2,0)\n    Brush (1,16777215,0)\n"
    "Text \"hello\"\n    10 10 40 20\n"
    "Pline 2\n800 100\n900 100\n    Pen (30,2,65280)\n";

// Runs ogr2ogr with the arguments; true when it succeeded.
inline bool RunOgr2ogr(const QStringList& arguments, QString* error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("ogr2ogr"), arguments);
    const bool ok = process.waitForStarted(30000) && process.waitForFinished(120000)
                    && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(process.readAllStandardError()) + process.errorString();
    return ok;
}

// Converts src into out in the GDAL format named (for example "MapInfo File", "GPKG").
inline bool ConvertMapData(const std::string& src, const std::string& out, const char* format, QString* error = nullptr)
{
    return RunOgr2ogr({QStringLiteral("-f"), QString::fromLatin1(format), QString::fromStdString(out),
                       QString::fromStdString(src)},
                      error);
}

// count line styles that each draw differently: 0 and 1 empty and 2 solid as in a new file, the
// others dashes of their own lengths, every third with tick marks, every fifth with a polygon.
inline std::vector<std::unique_ptr<CLineStyle>> MapTestStyles(int count)
{
    std::vector<std::unique_ptr<CLineStyle>> styles;
    for (int i = 0; i < count; ++i) {
        auto style = std::make_unique<CLineStyle>();
        if (i == 2)
            style->AddPass(CLinePass{PassCode::DrawToEnd});
        if (i > 2) {
            const auto n = static_cast<std::uint8_t>(2 + i % 7);
            style->AddPass(CLinePass{PassCode::PenWidthUser, PassCode::PenColorUser, PassCode::Loop, PassCode::Draw, n,
                                     PassCode::Skip, 3});
            if (i % 3 == 0)
                style->AddPass(CLinePass{PassCode::Loop, PassCode::Skip, 6, PassCode::TickMark, 0x32});
            if (i % 5 == 0)
                style->AddPass(CLinePass{PassCode::Loop, PassCode::Skip, 9, PassCode::PolygonBegin, 1, 4, 8,
                                         PassCode::PolygonTick, 4, 4, 8});
        }
        styles.push_back(std::move(style));
    }
    return styles;
}
