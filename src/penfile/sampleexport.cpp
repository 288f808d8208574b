#include "penfile/sampleexport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <zlib.h>

#include <QBuffer>
#include <QThread>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "penfile/linegallery.h"
#include "penfile/linestyle.h"
#include "penfile/samplepainter.h"
#include "platform/dc.h"

namespace {

// The colours of a PNG with a palette, shared by the bands encoded at once: at most 256, each
// index fixed once given. Each band keeps the indices it met in a small hash of its own, so the
// lock is taken only for a colour new to the band.
class CSharedPalette {
public:
    // The index of c, given now if new; -1 once the palette is full.
    int IndexOf(QRgb c)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find(m_colors.begin(), m_colors.end(), c);
        if (found != m_colors.end())
            return static_cast<int>(found - m_colors.begin());
        if (m_colors.size() == 256)
            return -1;
        m_colors.push_back(c);
        return static_cast<int>(m_colors.size()) - 1;
    }
    std::vector<QRgb> Colors() const
    {
        const std::lock_guard lock(m_mutex);
        return m_colors;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QRgb> m_colors;
};

// One part of the picture's rows as a piece of the PNG's one deflate stream (8 bits a sample,
// no filter), compressed for speed: samples are runs of a few colours, which run-length
// matching compresses nearly as well as the thorough levels, many times faster. The pieces of
// the parts, each ended on a byte boundary, make one stream in turn (as pigz does). With a
// palette a pixel is one byte instead of three.
class CPngPart {
public:
    CPngPart(int width, CSharedPalette* palette, bool last) : m_width(width), m_palette(palette), m_last(last)
    {
        m_ok = deflateInit2(&m_z, 1, Z_DEFLATED, -15, 8, Z_RLE) == Z_OK;
        m_row.resize(1 + (palette ? 1 : 3) * static_cast<std::size_t>(width));
    }
    ~CPngPart() { deflateEnd(&m_z); }
    CPngPart(const CPngPart&) = delete;
    CPngPart& operator=(const CPngPart&) = delete;

    // The first rows of image (32-bit RGB, as wide as the picture); false once the palette is full.
    bool AddRows(const QImage& image, int rows)
    {
        for (int y = 0; y < rows && m_ok; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            std::uint8_t* out = m_row.data();
            *out++ = 0;   // no filter
            if (m_palette) {
                QRgb last = ~(in[0] | 0xFF000000u);
                std::uint8_t index = 0;
                for (int x = 0; x < m_width; ++x) {
                    const QRgb c = in[x] | 0xFF000000u;
                    if (c != last) {
                        const int found = IndexOf(c);
                        if (found < 0)
                            return m_ok = false;
                        index = static_cast<std::uint8_t>(found);
                        last = c;
                    }
                    *out++ = index;
                }
            } else {
                for (int x = 0; x < m_width; ++x, out += 3) {
                    out[0] = static_cast<std::uint8_t>(qRed(in[x]));
                    out[1] = static_cast<std::uint8_t>(qGreen(in[x]));
                    out[2] = static_cast<std::uint8_t>(qBlue(in[x]));
                }
            }
            m_adler = adler32_z(m_adler, m_row.data(), m_row.size());
            m_length += m_row.size();
            Deflate(m_row.data(), m_row.size(), Z_NO_FLUSH);
        }
        return m_ok;
    }
    bool End()
    {
        Deflate(nullptr, 0, m_last ? Z_FINISH : Z_SYNC_FLUSH);
        return m_ok;
    }
    const std::vector<std::uint8_t>& Compressed() const { return m_compressed; }
    uLong Adler() const { return m_adler; }
    std::size_t Length() const { return m_length; }

private:
    int IndexOf(QRgb c)
    {
        std::size_t slot = (c * 2654435761u >> 20) & (kSlots - 1);
        for (;; slot = (slot + 1) & (kSlots - 1)) {
            if (m_slots[slot].index < 0)
                break;
            if (m_slots[slot].color == c)
                return m_slots[slot].index;
        }
        const int index = m_palette->IndexOf(c);
        if (index >= 0)
            m_slots[slot] = {c, index};
        return index;
    }
    void Deflate(const std::uint8_t* data, std::size_t size, int flush)
    {
        if (!m_ok)
            return;
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = static_cast<uInt>(size);
        int result = Z_OK;
        do {
            m_z.next_out = m_buffer.data();
            m_z.avail_out = static_cast<uInt>(m_buffer.size());
            result = deflate(&m_z, flush);
            if (result == Z_STREAM_ERROR) {
                m_ok = false;
                return;
            }
            m_compressed.insert(m_compressed.end(), m_buffer.data(), m_buffer.data() + (m_buffer.size() - m_z.avail_out));
        } while (m_z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }

    int m_width;
    CSharedPalette* m_palette;
    bool m_last;
    z_stream m_z{};
    bool m_ok = false;
    uLong m_adler = adler32(0, nullptr, 0);
    std::size_t m_length = 0;
    // A hash of the palette: four times its size, so that probes stay short.
    static constexpr std::size_t kSlots = 1024;
    struct Slot {
        QRgb color = 0;
        int index = -1;
    };
    std::array<Slot, kSlots> m_slots{};
    std::vector<std::uint8_t> m_row;
    std::vector<std::uint8_t> m_compressed;
    std::array<std::uint8_t, 1 << 16> m_buffer{};
};

void PutBig(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

void PngChunk(QByteArray& out, const char* type, const std::uint8_t* data, std::size_t size)
{
    std::uint8_t word[4];
    PutBig(word, static_cast<std::uint32_t>(size));
    out.append(reinterpret_cast<const char*>(word), 4);
    out.append(type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) {
        out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        crc = crc32(crc, data, static_cast<uInt>(size));
    }
    PutBig(word, static_cast<std::uint32_t>(crc));
    out.append(reinterpret_cast<const char*>(word), 4);
}

// The PNG file of the parts, in order.
QByteArray PngFile(QSize size, const std::vector<QRgb>* palette, const std::vector<std::unique_ptr<CPngPart>>& parts)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    std::array<std::uint8_t, 13> header{};
    PutBig(header.data(), static_cast<std::uint32_t>(size.width()));
    PutBig(header.data() + 4, static_cast<std::uint32_t>(size.height()));
    header[8] = 8;                  // bits per sample
    header[9] = palette ? 3 : 2;    // palette or RGB
    PngChunk(out, "IHDR", header.data(), header.size());
    if (palette) {
        std::vector<std::uint8_t> plte;
        for (const QRgb c : *palette)
            plte.insert(plte.end(), {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                     static_cast<std::uint8_t>(qBlue(c))});
        if (plte.empty())
            plte.assign(3, 0);
        PngChunk(out, "PLTE", plte.data(), plte.size());
    }
    // One zlib stream: its header, the parts' deflate pieces, the checksum of all rows.
    std::vector<std::uint8_t> stream = {0x78, 0x01};
    uLong adler = adler32(0, nullptr, 0);
    for (const auto& part : parts) {
        stream.insert(stream.end(), part->Compressed().begin(), part->Compressed().end());
        adler = adler32_combine(adler, part->Adler(), static_cast<z_off_t>(part->Length()));
    }
    std::uint8_t word[4];
    PutBig(word, static_cast<std::uint32_t>(adler));
    stream.insert(stream.end(), word, word + 4);
    for (std::size_t at = 0; at < stream.size(); at += 1 << 20)
        PngChunk(out, "IDAT", stream.data() + at, std::min<std::size_t>(1 << 20, stream.size() - at));
    PngChunk(out, "IEND", nullptr, 0);
    return out;
}

// Rows of a large picture drawn at a time: a band of it per thread is all that is ever held.
constexpr int kBandRows = 256;
constexpr int kMaxEncodeThreads = 4;

// A buffer that takes no more than a limit and remembers that it refused.
class CBoundedBuffer : public QIODevice {
public:
    explicit CBoundedBuffer(QByteArray& bytes) : m_bytes(bytes) {}
    bool Overflowed() const { return m_overflowed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_overflowed || m_bytes.size() + size > kMaxSvgBytes) {
            m_overflowed = true;
            return -1;
        }
        m_bytes.append(data, size);
        return size;
    }

private:
    QByteArray& m_bytes;
    bool m_overflowed = false;
};

// An SVG keeps every element until it is finished, so what may be drawn into it is bounded from
// the first element on: a hostile line style could otherwise fill memory long before the bytes
// are counted. The budget lets through every drawing whose SVG fits kMaxSvgBytes.
class CBudgetedSvgGenerator : public QSvgGenerator, public CDrawingBudget {
public:
    CBudgetedSvgGenerator() : CDrawingBudget(kMaxSvgDrawingUnits) {}
};

// Pixels are cheap to hold, but a line style may ask for more than can be drawn in reasonable
// time: the images of one PNG spend from one budget.
class CBudgetedImage : public QImage, public CDrawingBudget {
public:
    CBudgetedImage(QSize size, CDrawingBudget& whole) : QImage(size, QImage::Format_RGB32), CDrawingBudget(whole) {}
};

// Paints into a fresh picture of the given size in the requested format; its encoded bytes (none
// when encoding failed, or the drawing was over its budget, as overBudget then says). paint gets
// the whole picture's rectangle and the part of it wanted now; it may paint more. A magnification
// above 1 enlarges the finished picture, pixel by pixel in a PNG.
template <typename Paint>
std::optional<QByteArray> Encode(SamplePictureFormat format, QSize size, Paint&& paint, int magnify = 1,
                                 bool inBands = true, bool* overBudget = nullptr)
{
    const auto refused = [&](const CDrawingBudget& budget) {
        if (overBudget)
            *overBudget = budget.Spent();
        return budget.Spent();
    };
    QByteArray bytes;
    if (format == SamplePictureFormat::Svg) {
        CBoundedBuffer buffer(bytes);
        buffer.open(QIODevice::WriteOnly);
        CBudgetedSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size * magnify);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The same text size as in the PNG pictures and on screen.
        svg.setResolution(QImage(1, 1, QImage::Format_RGB32).logicalDpiX());
        QPainter painter;
        if (!painter.begin(&svg))
            return std::nullopt;
        paint(painter, QRect(QPoint(0, 0), size), QRect(QPoint(0, 0), size));
        painter.end();
        if (refused(svg) || buffer.Overflowed())
            return std::nullopt;
        return bytes;
    }
    const QSize picture = size * magnify;
    if (magnify > 1 || !inBands) {
        CDrawingBudget budget(kMaxPngDrawingUnits, kPngGroupUnits);
        CBudgetedImage painted(size, budget);
        {
            QPainter painter(&painted);
            paint(painter, QRect(QPoint(0, 0), size), painted.rect());
        }
        if (refused(budget))
            return std::nullopt;
        const QImage image = painted.scaled(picture, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        for (const bool usePalette : {true, false}) {
            CSharedPalette palette;
            std::vector<std::unique_ptr<CPngPart>> parts;
            parts.push_back(std::make_unique<CPngPart>(picture.width(), usePalette ? &palette : nullptr, true));
            if (parts[0]->AddRows(image, image.height()) && parts[0]->End()) {
                const std::vector<QRgb> colors = palette.Colors();
                return PngFile(picture, usePalette ? &colors : nullptr, parts);
            }
        }
        return std::nullopt;
    }
    // Band after band, each painted as its part of the whole picture; the bands split among a
    // few threads (painting on images is safe in any thread), each with its own piece of the
    // stream.
    const int bands = (size.height() + kBandRows - 1) / kBandRows;
    const int threads = std::clamp(QThread::idealThreadCount(), 1, std::min(kMaxEncodeThreads, bands));
    for (const bool usePalette : {true, false}) {
        // Each try draws everything again.
        CDrawingBudget budget(kMaxPngDrawingUnits, kPngGroupUnits);
        CSharedPalette palette;
        std::vector<std::unique_ptr<CPngPart>> parts;
        for (int t = 0; t < threads; ++t)
            parts.push_back(std::make_unique<CPngPart>(size.width(), usePalette ? &palette : nullptr, t + 1 == threads));
        std::atomic<bool> failed = false;
        const auto work = [&](int t) {
            const int first = bands * t / threads, last = bands * (t + 1) / threads;
            CBudgetedImage band(QSize(size.width(), std::min(size.height(), kBandRows)), budget);
            if (band.isNull()) {
                failed = true;
                return;
            }
            for (int b = first; b < last && !failed; ++b) {
                const int top = b * kBandRows;
                const int rows = std::min(kBandRows, size.height() - top);
                {
                    QPainter painter(&band);
                    painter.translate(0, -top);
                    paint(painter, QRect(QPoint(0, 0), size), QRect(0, top, size.width(), rows));
                }
                if (budget.Spent() || !parts[static_cast<std::size_t>(t)]->AddRows(band, rows))
                    failed = true;
            }
            if (!failed && !parts[static_cast<std::size_t>(t)]->End())
                failed = true;
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(work, t);
        work(0);
        for (std::thread& worker : workers)
            worker.join();
        if (refused(budget))
            return std::nullopt;
        if (!failed) {
            const std::vector<QRgb> colors = palette.Colors();
            return PngFile(size, usePalette ? &colors : nullptr, parts);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> EncodePicture(SamplePictureFormat format, QSize size,
                                        const std::function<void(QPainter&, const QRect&)>& paint, int magnify,
                                        bool* overBudget)
{
    // Painted once and whole: a painting that knows no parts would be run for every band.
    return Encode(format, size, [&](QPainter& painter, const QRect& client, const QRect&) { paint(painter, client); },
                  magnify, false, overBudget);
}

std::optional<SamplePictureFormat> SamplePictureFormatOf(std::string_view path)
{
    const QString lower = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return SamplePictureFormat::Png;
    if (lower.endsWith(QLatin1String(".svg")))
        return SamplePictureFormat::Svg;
    return std::nullopt;
}

QSize PenListPictureSize(int count, const SamplePicture& r)
{
    return (r.size.isEmpty() ? PenListImageSize(count) : r.size) * r.scale;
}

QSize SampleStripPictureSize(const SamplePicture& r)
{
    return (r.size.isEmpty() ? QSize(kSampleStripDefaultWidth, kSampleStripClientHeight) : r.size) * r.scale;
}

bool FitsScaledPicture(QSize size, const SamplePicture& r)
{
    const int side = r.scale <= 1 ? kMaxPictureSide : kMaxScaledPictureSide;
    return size.width() <= side && size.height() <= side;
}

int PenListPictureCells(int count, const SamplePicture& r)
{
    const QSize size = r.size.isEmpty() ? PenListImageSize(count) : r.size;
    const int itemHeight = PenListItemHeight(QFont());
    const qint64 rows = PenListRowsPerColumn(size.height(), itemHeight);
    const qint64 columns = (size.width() + kPenListColumnWidth - 1) / kPenListColumnWidth;
    return static_cast<int>(std::min<qint64>(count, rows * columns));
}

std::optional<QByteArray> EncodePenList(std::span<const std::unique_ptr<CLineStyle>> styles, const SamplePicture& r,
                                        bool* overBudget)
{
    if (!FitsScaledPicture(PenListPictureSize(static_cast<int>(styles.size()), r), r))
        return std::nullopt;
    if (r.format == SamplePictureFormat::Svg && PenListPictureCells(static_cast<int>(styles.size()), r) > kMaxSvgCells)
        return std::nullopt;
    PenListSettings settings;
    settings.lineColor = r.lineColor.value_or(settings.lineColor);
    settings.bkColor = r.bkColor.value_or(settings.bkColor);
    settings.lineWidth = r.lineWidth;
    const QSize size = r.size.isEmpty() ? PenListImageSize(static_cast<int>(styles.size())) : r.size;
    return Encode(r.format, size, [&](QPainter& painter, const QRect& client, const QRect& exposed) {
        painter.setFont(QFont());
        PaintPenListPart(painter, client, exposed, styles, settings);
    }, r.scale, true, overBudget);
}

std::optional<QByteArray> EncodeAlongLines(const CLineStyle& style, const SamplePicture& r,
                                           std::span<const GalleryLine> lines, QSize size, bool* overBudget)
{
    if (!FitsScaledPicture(size * r.scale, r))
        return std::nullopt;
    PathSampleSettings settings;
    settings.lineColor = r.lineColor.value_or(settings.lineColor);
    settings.bkColor = r.bkColor.value_or(settings.bkColor);
    settings.lineWidth = r.lineWidth;
    settings.scale = r.scale;
    // Painted whole: only the pen list knows how to paint a band of itself.
    return Encode(r.format, size * r.scale, [&](QPainter& painter, const QRect& client, const QRect&) {
        PaintAlongLines(painter, client, &style, lines, settings);
    }, 1, false, overBudget);
}

std::optional<QByteArray> EncodeSampleStrip(const CLineStyle& style, const SamplePicture& r, bool* overBudget)
{
    SampleStripSettings settings;
    settings.lineColor = r.lineColor.value_or(settings.lineColor);
    settings.bkColor = r.bkColor.value_or(settings.bkColor);
    settings.lineWidth = r.lineWidth;
    const QSize size = r.size.isEmpty() ? QSize(kSampleStripDefaultWidth, kSampleStripClientHeight) : r.size;
    if (r.scale == 1)
        return Encode(r.format, size, [&](QPainter& painter, const QRect& client, const QRect&) {
            PaintSampleStrip(painter, client, &style, settings);
        }, 1, false, overBudget);
    // Larger, the strip is its straight line drawn at the scale.
    const RECT client = FromQRect(QRect(QPoint(0, 0), size));
    const double y = client.Height() / 2;
    const GalleryLine line{LineShape::Straight,
                           {{double(kSampleStripMargin), y}, {double(client.right - kSampleStripMargin), y}}};
    return EncodeAlongLines(style, r, {&line, 1}, size, overBudget);
}

