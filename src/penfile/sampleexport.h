#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <memory>
#include <string_view>

#include <QByteArray>
#include <QSize>

#include "platform/geometry.h"

class CLineStyle;
class QPainter;
class QRect;
struct GalleryLine;

// Samples as picture files, PNG or SVG: the pen list, one sample strip, or a line style along
// test lines. `velmora-cli render` and the editor's Export Sample make them here, so a picture
// looks the same from either.

enum class SamplePictureFormat { Png, Svg };

// By the file name's extension (.png, .svg, any case); none for anything else.
std::optional<SamplePictureFormat> SamplePictureFormatOf(std::string_view path);

struct SamplePicture {
    SamplePictureFormat format = SamplePictureFormat::Png;
    int scale = 1;       // pixels to the unit; a list is magnified as it is
    int lineWidth = 1;
    std::optional<COLORREF> lineColor;   // none: the default of the kind of picture
    std::optional<COLORREF> bkColor;
    QSize size;          // at scale 1; empty: the kind's default
};

// A magnified picture is never larger than this a side.
inline constexpr int kMaxScaledPictureSide = 8192;
// No picture is larger than this a side.
inline constexpr int kMaxPictureSide = 16384;
// An SVG of the pen list takes about this much per cell; beyond kMaxSvgCells it is refused.
inline constexpr int kSvgBytesPerCell = 1400;
inline constexpr int kMaxSvgBytes = 32 << 20;
inline constexpr int kMaxSvgCells = kMaxSvgBytes / kSvgBytesPerCell;
// What the line styles may draw into one SVG, in units of drawing (CDrawingBudget) of at least
// this many bytes each: beyond it the SVG would be larger than kMaxSvgBytes, and is refused as
// soon as that is known.
inline constexpr int kSvgBytesPerDrawingUnit = 40;
inline constexpr int kMaxSvgDrawingUnits = kMaxSvgBytes / kSvgBytesPerDrawingUnit;
// What the line styles may draw into one PNG, in the same units: a few seconds of drawing, and
// hundreds of times what real line styles draw into the largest pictures.
inline constexpr std::int64_t kMaxPngDrawingUnits = std::int64_t{1} << 25;

// What a change of pen or brush costs in a PNG's budget: about one element more.
inline constexpr int kPngGroupUnits = 1;

// Paints into a fresh picture of size in the format; its encoded bytes, or none when encoding
// failed or the painting was over the picture's budget, which overBudget then says. A
// magnification above 1 enlarges the finished picture, pixel by pixel in a PNG.
std::optional<QByteArray> EncodePicture(SamplePictureFormat format, QSize size,
                                        const std::function<void(QPainter&, const QRect&)>& paint, int magnify = 1,
                                        bool* overBudget = nullptr);

// The size of the finished picture, scale included.
QSize PenListPictureSize(int count, const SamplePicture& picture);
QSize SampleStripPictureSize(const SamplePicture& picture);
// Whether a picture of that size may be made at the picture's scale.
bool FitsScaledPicture(QSize size, const SamplePicture& picture);
// How many cells of count line styles the picture of the pen list shows.
int PenListPictureCells(int count, const SamplePicture& picture);

// The encoded file, or none when encoding failed, a magnified picture would not fit, or the line
// styles drew more than the picture's budget (kMaxSvgDrawingUnits, kMaxPngDrawingUnits), which
// overBudget then says.
std::optional<QByteArray> EncodePenList(std::span<const std::unique_ptr<CLineStyle>> styles, const SamplePicture& picture,
                                        bool* overBudget = nullptr);
std::optional<QByteArray> EncodeSampleStrip(const CLineStyle& style, const SamplePicture& picture,
                                            bool* overBudget = nullptr);
// Along lines in pixels at scale 1, on a picture of size (at scale 1).
std::optional<QByteArray> EncodeAlongLines(const CLineStyle& style, const SamplePicture& picture,
                                           std::span<const GalleryLine> lines, QSize size, bool* overBudget = nullptr);
