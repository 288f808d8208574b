#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QSize>

#include "penfile/samplepainter.h"

class CLineStyle;

// A sample kept between paints, for the views that follow edits: the gallery of test lines (the
// Line Preview) or the straight strip of a design window. While one pass changes from paint to
// paint (a drag, an undo), the passes drawn before it and after it along each line stay in
// layers, so a paint draws that pass alone between them. Work too large for one call (a new line
// style, another pass changed, 255 full passes) is done in slices of a budget, the last whole
// picture staying on show meanwhile. The pixels are those of PaintGallery or PaintSampleStrip on
// an image of the same size: passes are drawn without smoothing, so every pixel of a layer is
// opaque or untouched.
class CKeptSample {
public:
    CKeptSample();
    ~CKeptSample();
    CKeptSample(const CKeptSample&) = delete;
    CKeptSample& operator=(const CKeptSample&) = delete;

    // Units of work: one is a pass byte drawn along 64 units of line.
    static constexpr long kUnlimited = 0;
    // The views that draw in slices draw at most one a frame.
    static constexpr int kFrameMilliseconds = 16;

    // Brings Image() up to style along the gallery with settings, drawing at most about budget
    // units (kUnlimited: all). True when Image() now shows exactly that; false when work is left
    // for the next call, Image() then being the last whole picture (or null before the first).
    bool Update(const CLineStyle* style, const PathSampleSettings& settings, long budget = kUnlimited);
    // The same for a strip of size.
    bool UpdateStrip(QSize size, const CLineStyle* style, const SampleStripSettings& settings,
                     long budget = kUnlimited);
    // Whether Image() already shows that; cheap, draws nothing.
    bool Shows(const CLineStyle* style, const PathSampleSettings& settings) const;
    bool ShowsStrip(QSize size, const CLineStyle* style, const SampleStripSettings& settings) const;

    const QImage& Image() const { return m_image; }
    // The pass the layers are split around now (-1: none), for tests of what is kept.
    int SplitPass() const { return m_split; }

    struct Look {
        bool strip = false;
        QSize size;   // the strip's; the gallery's follows from its scale
        COLORREF lineColor = 0;
        COLORREF bkColor = 0;
        int lineWidth = 0;
        int scale = 1;
        bool hasStyle = false;
        friend bool operator==(const Look&, const Look&) = default;
    };

private:
    using Passes = std::vector<std::vector<std::uint8_t>>;
    struct Layer {
        QImage image;   // null when nothing was drawn on it
        QPoint at;
    };
    struct Job;

    static Passes BytesOf(const CLineStyle* style);
    bool UpdateLook(const Look& look, const CLineStyle* style, long budget);
    bool ShowsLook(const Look& look, const CLineStyle* style) const;
    void Composite(const CLineStyle& style);
    void StartJob(const CLineStyle* style, const Look& look, int split);
    void FinishJob(const CLineStyle* style);

    // What m_image shows.
    Look m_look;
    Passes m_shown;
    QImage m_image;
    bool m_hasPicture = false;
    // Layers around pass m_split, drawn with m_layerLook from m_layerPasses (pass m_split not
    // among what they show).
    int m_split = -1;
    Look m_layerLook;
    Passes m_layerPasses;
    std::vector<Layer> m_layers;
    std::unique_ptr<Job> m_job;
};
