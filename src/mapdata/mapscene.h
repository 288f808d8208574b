#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <QRegion>

#include "mapdata/mapdata.h"
#include "mapdata/mapview.h"

class CDC;
class CLineStyle;

// How a map is drawn beyond each feature's own pen.
struct MapDrawSettings {
    // Pens are screen pixels; for print this many pixels to the pixel (1..kMaxRenderScale).
    int scale = 1;
    // The pen of features without one of their own.
    MapPen defaultPen = kDefaultMapPen;
    // Every feature with this pen instead of its own.
    std::optional<MapPen> penForAll;
    // Every feature with this line style, at its own width and colour.
    std::optional<int> patternForAll;

    MapPen PenOf(const MapFeature& feature) const;
};

// What a drawing drew, and what it could not.
struct MapDrawReport {
    std::map<int, int> drawn;     // pattern to the features drawn with it
    std::map<int, int> missing;   // patterns the pen file lacks: drawn solid
    int withoutPen = 0;           // drawn with the default pen
    int points = 0;               // skipped: points and text are not drawn
    int texts = 0;
    int empty = 0;                // skipped: no geometry with two points

    int Skipped() const { return points + texts + empty; }
    // All drawn as the host GIS would: no pattern missing, nothing skipped.
    bool Complete() const { return missing.empty() && Skipped() == 0; }
    // One line each: "pattern 5: 3 features", "pattern 140: 12 features, not in this pen
    // file", the features drawn with the default pen, and the ones skipped with why.
    std::vector<std::string> Lines(const MapPen& defaultPen) const;
};

// How far a line style draws beyond its line, measured from its codes.
struct MapStyleReach {
    double offset = 0;   // the farthest a code draws from the line, in units
    int ownWidth = 0;    // the widest pen of its own
    int widthPlus = 0;   // the most it adds to the user width
};
// Of each line style of a table, in its order.
std::vector<MapStyleReach> MeasureStyleReaches(std::span<const std::unique_ptr<CLineStyle>> styles);

// The layers of map data to draw, with an index of where their features lie, so a view draws
// only the features in it. The data must outlive the scene.
class CMapScene {
public:
    // All layers of data, in their order.
    explicit CMapScene(const MapData& data);
    // The layers named, in the order named; a name the data lacks is left out (check first).
    CMapScene(const MapData& data, const std::vector<std::string>& layers);
    ~CMapScene();
    CMapScene(const CMapScene&) = delete;
    CMapScene& operator=(const CMapScene&) = delete;

    struct FeatureRef {
        int layer = 0;
        int feature = 0;
        friend auto operator<=>(const FeatureRef&, const FeatureRef&) = default;
    };

    // Of the features drawn: the layers' bounds.
    MapBounds Bounds() const;
    const std::vector<const MapLayer*>& Layers() const { return m_layers; }
    const MapFeature& Feature(FeatureRef ref) const;
    std::size_t FeatureCount() const;

    // The features whose bounds meet area, in drawing order (layer by layer, file order).
    std::vector<FeatureRef> FeaturesIn(const MapBounds& area) const;

    // Draws every feature that shows in the view, or only those meeting area (a part of the
    // view, in map coordinates, that the caller clips to), in drawing order: a region's fill,
    // then its border, feature by feature. styles[N] is pattern N. The report counts what
    // shows in the view (or the area); without dc it is only counted.
    void Draw(CDC* dc, const CMapTransform& view, std::span<const std::unique_ptr<CLineStyle>> styles,
              const MapDrawSettings& settings, MapDrawReport* report = nullptr, const MapBounds* area = nullptr) const;

    // Draws, in drawing order, only the features that may draw into region (picture pixels of
    // the view), for a redraw of part of a kept picture that the caller clips to region.
    void DrawIn(CDC* dc, const CMapTransform& view, std::span<const std::unique_ptr<CLineStyle>> styles,
                const MapDrawSettings& settings, const QRegion& region) const;

    // The picture pixels the features drawn with one of patterns may cover in the view, along
    // their lines. drawn: the reaches of the line styles a kept picture was drawn with, when
    // styles have changed since; the area then also covers what those drew.
    QRegion AreaOfPatterns(const std::set<int>& patterns, const CMapTransform& view,
                           std::span<const std::unique_ptr<CLineStyle>> styles, const MapDrawSettings& settings,
                           std::span<const MapStyleReach> drawn = {}) const;

    // The topmost feature drawn within tolerance picture pixels of picture position (x, y).
    std::optional<FeatureRef> FeatureAt(const CMapTransform& view, double x, double y, double tolerance) const;

    // How far beyond its line (in picture pixels) a feature drawn with style (none: a solid line)
    // at width and scale may draw: its offsets, twice that at sharp corners, and half its widest pen.
    static double ReachOf(const CLineStyle* style, int width, int scale);

private:
    class CIndex;
    void Init(const MapData& data, const std::vector<const MapLayer*>& layers);
    int WidestPen(const MapDrawSettings& settings) const;
    int m_widestPen = 0;
    std::vector<const MapLayer*> m_layers;
    std::vector<std::unique_ptr<CIndex>> m_indexes;
};
