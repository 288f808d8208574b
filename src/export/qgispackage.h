#pragma once

#include <map>
#include <string>
#include <vector>

#include "export/qgisexport.h"
#include "mapdata/gpkgwriter.h"

class CPenDocument;

// Map data packaged for QGIS: a GeoPackage whose layers open with the pen file's line styles on
// their features. Each layer's default style is a rule-based renderer with one rule per pattern
// it uses; a rule's symbol is the export of that line style, its width and colour taken from
// the feature's pen fields instead of @user_line_width and the symbol's colour.

struct QgisPackageOptions {
    QgisUnits units = QgisUnits::Pixel;
    std::vector<std::string> layers;   // these source layers; none: all
};

struct QgisPackageResult {
    bool ok = false;
    std::string message;   // why nothing was written
    std::vector<std::string> warnings;
    // The report: the layers written, the features per pattern as render-map counts them, then
    // each pattern's line style as export-qgis reports it (a missing one as a solid line).
    std::vector<std::string> lines;
    // Every pattern in the pen file and exact, every feature packaged with a pen of its own
    // or the default one, nothing left out.
    bool complete = false;
};

QgisPackageResult PackageForQgis(const std::string& data, const CPenDocument& doc, const std::string& out,
                                 const QgisPackageOptions& options);

// The default style of one packaged layer (a QGIS layer style file, .qml). reports gets the
// export's report of every pattern that is a line style of doc, keyed by pattern.
std::string QgisPackageStyle(const PackagedLayer& layer, const CPenDocument& doc, QgisUnits units,
                             std::map<int, QgisStyleReport>* reports = nullptr);

// symbol with every @user_line_width read from the pen width field and every layer in the
// user colour (unlocked) coloured from the pen colour field, sub-symbols included.
void DriveSymbolFromPenFields(QgisSymbol& symbol);
