#pragma once

#include <functional>

#include <QString>

class CMapView;

// File > Package for QGIS... in a map window: its map data with the line styles of its pen
// document (as they stand, unsaved edits included) into a GeoPackage that QGIS opens with them.
// The save dialog is replaceable for tests: it gets the suggested path, an empty answer cancels.
using PackagePathPrompt = std::function<QString(const QString& suggestion)>;
void SetPackagePathPrompt(PackagePathPrompt prompt);
void OnPackageForQgis(CMapView& view);
