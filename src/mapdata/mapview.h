#pragma once

#include "mapdata/mapdata.h"
#include "penfile/linepath.h"

// Where map coordinates land on a picture: one scale for both axes, y up on the map and down
// on the picture. Picture positions are in pixel-edge coordinates: the centre of pixel (i, j) is
// (i + 0.5, j + 0.5).
class CMapTransform {
public:
    CMapTransform() = default;
    // centre at the middle of a width x height picture, scale pixels to the map unit.
    CMapTransform(MapPoint centre, double scale, int width, int height);

    // The extent onto the picture exactly; an extent of another aspect is widened about its
    // centre to keep one scale. An extent without width and height is a unit square.
    static CMapTransform Fit(const MapBounds& extent, int width, int height);

    PathPoint ToPixel(MapPoint p) const
    {
        return {(p.x - m_minX) * m_scale - m_originX, (m_maxY - p.y) * m_scale - m_originY};
    }
    MapPoint ToMap(double x, double y) const
    {
        return {m_minX + (x + m_originX) / m_scale, m_maxY - (y + m_originY) / m_scale};
    }

    // The part of the picture in rect as a picture of its own: positions in it are exactly the
    // picture's less rect's corner, so parts drawn apart join without a seam.
    CMapTransform Part(int left, int top, int width, int height) const;
    // The whole picture a part belongs to, in the part's positions (for a whole picture, itself).
    double PictureLeft() const { return -m_originX; }
    double PictureTop() const { return -m_originY; }
    int PictureWidth() const { return m_pictureWidth > 0 ? m_pictureWidth : m_width; }
    int PictureHeight() const { return m_pictureHeight > 0 ? m_pictureHeight : m_height; }

    // The whole picture on the map.
    MapBounds Extent() const;
    MapPoint Centre() const { return ToMap(m_width / 2.0, m_height / 2.0); }
    double Scale() const { return m_scale; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The same map at zoom times the scale, the map point under (x, y) staying there.
    CMapTransform ZoomedAbout(double x, double y, double zoom) const;
    // The map moved by (dx, dy) picture pixels.
    CMapTransform Panned(double dx, double dy) const;
    // The same centre and scale on a picture of another size.
    CMapTransform Resized(int width, int height) const;

private:
    double m_minX = 0;
    double m_maxY = 1;
    double m_scale = 1;
    int m_width = 1;
    int m_height = 1;
    int m_originX = 0;   // a part's corner in the whole picture
    int m_originY = 0;
    int m_pictureWidth = 0;   // a part's whole picture; 0: not a part
    int m_pictureHeight = 0;
};

// The extent a map shows by default: the data's extent grown by 2% about its centre (a data set
// without extent shows the unit square).
MapBounds DefaultMapExtent(const MapBounds& data);
