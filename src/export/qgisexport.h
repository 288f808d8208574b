#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/qgissymbol.h"

class CLineStyle;
class CPenDocument;

// Turns line styles into QGIS line symbols: every pass into layers drawn in pass order, lengths
// in pixels (one unit of a line style is one pixel) or in millimetres at 96 dpi.

enum class QgisVersion { V3_8, V3_20, V3_22 };
enum class QgisUnits { Pixel, Millimetre };

struct QgisExportOptions {
    // What the oldest QGIS that is to read the file understands: generators need 3.22, trims
    // and dash offsets 3.20.
    QgisVersion version = QgisVersion::V3_22;
    QgisUnits units = QgisUnits::Pixel;
    std::string prefix;   // symbol names are prefix + the line style's number
    std::string tag;      // tagged on every symbol, usually the pen file's name
};

std::optional<QgisVersion> ParseQgisVersion(std::string_view text);
std::optional<QgisUnits> ParseQgisUnits(std::string_view text);

// Whether a line style maps exactly, and if not, why.
struct QgisStyleReport {
    int number = 0;
    std::string name;
    std::vector<std::string> reasons;   // none when exact

    bool Exact() const { return reasons.empty(); }
    // "NAME (line style N): exact" or "... approximate: reason; reason".
    std::string Line() const;
};

struct QgisCompiledStyle {
    QgisSymbol symbol;
    QgisStyleReport report;
};

QgisCompiledStyle CompileLineStyle(const CLineStyle& style, int number, const QgisExportOptions& options);

struct QgisExportResult {
    std::string xml;
    std::vector<QgisStyleReport> reports;
    // Why nothing can be written (then xml and reports are empty).
    std::string error;

    bool AllExact() const;
};

// The given line styles of doc (all of them when numbers is empty) as one style file.
QgisExportResult ExportToQgis(const CPenDocument& doc, const std::vector<int>& numbers,
                              const QgisExportOptions& options);

// The prefix that names symbols after their file when the user gives none ("roads_" for
// roads.pen), and the tag (the file name, without the commas that separate tags).
std::string DefaultQgisPrefix(std::string_view penFilePath);
std::string QgisTagFor(std::string_view penFilePath);
