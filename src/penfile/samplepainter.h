#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

#include "platform/geometry.h"

class QPainter;
class CLineStyle;

// The one place that paints line-style samples on Qt: the cells of the pen list and the sample
// strip of the design window. The list widget, the design view and `velmora-cli render` all call
// these, so a sample looks the same everywhere. Only QtGui is used here.

// ---- Pen list cells ------------------------------------------------------------------------

inline constexpr int kPenListColumnWidth = 120;
// Floor of the item height; the real height follows the list's font.
inline constexpr int kPenListMinItemHeight = 16;
// The sample runs from left + kPenListSampleLeft to right - kPenListSampleRight of a cell.
inline constexpr int kPenListSampleLeft = 30;
inline constexpr int kPenListSampleRight = 10;
// Where a cell's sample area starts (a hint-1 redraw repaints only from here on, the number stays).
inline constexpr int kPenListSampleAreaLeft = 28;

// The drawing settings of one pen list; they start at these defaults for every list window.
struct PenListSettings {
    COLORREF lineColor = RGB(255, 0, 0);
    int lineWidth = 1;
    COLORREF bkColor = RGB(192, 192, 192);
    // The frame of the selected cell; a widget passes its palette's highlight colour.
    COLORREF highlightColor = RGB(0, 120, 215);
};

// Item height of the list for its font: the font's line height, at least kPenListMinItemHeight.
int PenListItemHeight(const QFont& font);
// Items per column of a multi-column list whose client area is clientHeight high (at least 1).
int PenListRowsPerColumn(int clientHeight, int itemHeight);
// Rectangle of item index when the list is scrolled to its first column.
QRect PenListItemRect(int index, int rowsPerColumn, int itemHeight);

// Fills a part of the list's client area with its background; cells have no background of their
// own and rely on this fill before they are painted.
void PaintPenListBackground(QPainter& painter, const QRect& area, const PenListSettings& settings);

// Paints one whole cell: the number at its top left in the painter's font and pen colour, the
// sample clipped to the cell, and the 2-pixel frame in the highlight colour when selected or in
// the background colour otherwise (which wipes an earlier highlight). The painter's state is
// left as it was.
void PaintPenListCell(QPainter& painter, const QRect& item, int number, const CLineStyle& style,
                      const PenListSettings& settings, bool selected);

// Paints only the frame of a cell, for a change of selection that needs no full redraw.
void PaintPenListCellFrame(QPainter& painter, const QRect& item, const PenListSettings& settings, bool selected);

// The whole list as it looks scrolled to its first column: background, then every cell that
// lies (partly) inside client. selected = -1 draws no highlight.
void PaintPenList(QPainter& painter, const QRect& client, std::span<const std::unique_ptr<CLineStyle>> styles,
                  const PenListSettings& settings, int selected = -1);
// The part of that list inside exposed (a band of a large picture): only the cells that reach
// into it are drawn, with the pixels they have in the whole list.
void PaintPenListPart(QPainter& painter, const QRect& client, const QRect& exposed,
                      std::span<const std::unique_ptr<CLineStyle>> styles, const PenListSettings& settings,
                      int selected = -1);

// Client size that shows all count items in columns of rowsPerColumn items.
QSize PenListSizeFor(int count, int rowsPerColumn, int itemHeight);

// The size that shows count items in columns of kPenListDefaultRows (fewer rows when there are
// fewer line styles), with the item height of font; a long list takes more rows, so that the
// picture grows both ways and is never wider than tall.
inline constexpr int kPenListDefaultRows = 20;
int PenListImageRows(int count, int itemHeight);
QSize PenListImageSize(int count, const QFont& font = QFont());

// The list as an image of the given size; an empty size picks PenListImageSize.
QImage RenderPenListImage(std::span<const std::unique_ptr<CLineStyle>> styles, const PenListSettings& settings,
                          QSize size = {});

// ---- Sample strip of the design window -----------------------------------------------------

// Height of the strip window with its 1-pixel border; its client area is two pixels less.
inline constexpr int kSampleStripHeight = 37;
inline constexpr int kSampleStripClientHeight = kSampleStripHeight - 2;
inline constexpr int kSampleStripMargin = 5;
inline constexpr int kSampleStripDefaultWidth = 400;

// The strip's settings; the design window's defaults.
struct SampleStripSettings {
    COLORREF lineColor = RGB(0, 0, 255);
    int lineWidth = 1;
    COLORREF bkColor = RGB(192, 192, 192);
};

// Fills client (the strip's client rectangle, with its top left at 0, 0) with the background and
// draws style, when given, from x 5 to client right - 5 at half the client height.
void PaintSampleStrip(QPainter& painter, const QRect& client, const CLineStyle* style,
                      const SampleStripSettings& settings);

// One strip as an image; an empty size gives kSampleStripDefaultWidth x kSampleStripClientHeight.
QImage RenderSampleImage(const CLineStyle& style, const SampleStripSettings& settings, QSize size = {});

// ---- Test lines: a line style along the gallery or other paths -----------------------------

struct GalleryLine;

// The settings of a picture along test lines; scale device pixels to the unit.
struct PathSampleSettings {
    COLORREF lineColor = RGB(0, 0, 255);
    int lineWidth = 1;
    COLORREF bkColor = RGB(192, 192, 192);
    int scale = 1;
};

// The gallery's size at the scale: its cells at scale 1, times the scale.
QSize GalleryImageSize(int scale);

// Fills client with the background, then draws style, when given, along each line (its points
// in pixels at scale 1, magnified by the settings' scale) from client's top left.
void PaintAlongLines(QPainter& painter, const QRect& client, const CLineStyle* style,
                     std::span<const GalleryLine> lines, const PathSampleSettings& settings);
// The same along the whole gallery.
void PaintGallery(QPainter& painter, const QRect& client, const CLineStyle* style, const PathSampleSettings& settings);
