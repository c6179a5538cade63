// The ladder's cached grid layer: its surface, the rows it holds and what they were drawn for.
#include "orderflow/LadderGridLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "orderflow/DomClock.h"
#include "orderflow/LadderBookLevels.h"
#include "orderflow/LadderColumn.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkSurface.h"

namespace quorvane {

// Owns one raster buffer, m_pixels, that is reached by two routes: m_surface wraps its bytes for
// painting and m_image reads them for the blits. A frame that fits() and sameShape() accept is
// patched through takeChangedRows(); otherwise rebuild() records the new geometry, takeRows() or
// rowsFromBook() supplies the rows, and painting runs from canvas() to endPainting(). rebuild()
// must precede rowsFromBook(), which reads the scroll position it stored. m_faded is a second
// buffer of the same size, through which rows are swapped between two fades instead of being
// painted again.
LadderGridLayer::LadderGridLayer() = default;
LadderGridLayer::~LadderGridLayer() = default;

void LadderGridLayer::adoptContext(GrDirectContext* context) {
    if (context == m_context)
        return;
    // Without a surface fits() answers false, which is what leads to a fresh one for the new
    // context.
    m_surface.reset();
    m_image.reset();
    m_context = context;
}

void LadderGridLayer::release() {
    // Surface and image point into m_pixels without owning its bytes, so they go before the buffer
    // does.
    m_surface.reset();
    m_image.reset();
    m_pixels = QImage();
    m_faded = QImage();
    m_fadedAnchors.clear();
    m_context = nullptr;
}

// Row height is compared as well as layer height, since 20 rows of 10 px and 10 rows of 20 px are
// equally tall.
bool LadderGridLayer::fits(int w, int layerH, float rowHeight, bool centred) const {
    return m_surface && m_surface->width() == w && m_surface->height() == layerH && m_rowHeight == rowHeight &&
           m_width == m_surface->width() && m_centred == centred;
}

// A layer drawn at scroll 5 serves -15 to 25; at 26 the view would need a row beyond the margin.
bool LadderGridLayer::scrolledPast(int scrollTicks) const { return std::abs(scrollTicks - m_scrollTicks) > kMargin; }

bool LadderGridLayer::sameShape(const std::vector<LadderRow>& rows, uint32_t peakMax) const {
    return peakMax == m_peakMax && m_rows.size() == rows.size();
}

// Rows are compared by index with no bounds check, so sameShape() must have held for the same
// `rows`. Returns the number of rows marked.
int LadderGridLayer::takeChangedRows(const std::vector<LadderRow>& rows) {
    m_dirtyRows.assign(rows.size(), 0);
    m_changedFields.assign(rows.size(), 0);
    int dirty = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!(rows[i] == m_rows[i])) {
            const LadderRow& a = rows[i];
            const LadderRow& b = m_rows[i];
            uint32_t fields = 0;
            if (!(a.price == b.price))
                fields |= kRowPrice;
            if (a.bidSize != b.bidSize)
                fields |= kRowBidSize;
            if (a.askSize != b.askSize)
                fields |= kRowAskSize;
            if (a.bidPeak != b.bidPeak || a.askPeak != b.askPeak)
                fields |= kRowPeaks;
            if (a.bidAdded != b.bidAdded || a.askAdded != b.askAdded || a.bidChange != b.bidChange ||
                a.askChange != b.askChange)
                fields |= kRowChanges;
            // A row can compare unequal while none of the fields tested above differ; it then
            // counts as changed in all of them.
            m_changedFields[i] = fields ? fields : kAllRowFields;
            // Has to follow the field tests, because `b` refers to this very element.
            m_rows[i] = rows[i];
            m_dirtyRows[i] = 1;
            ++dirty;
        }
    return dirty;
}

void LadderGridLayer::rebuild(int w, int layerH, bool fits, int scrollTicks, float rowHeight, bool centred,
                              uint32_t peakMax) {
    ++m_rebuilds;
    if (!fits || !m_surface) {
        // Both let go of the old buffer before the assignment to m_pixels frees it.
        m_image.reset();
        m_surface.reset();
        // The new pixels are uninitialised until cleared or painted. If the allocation fails there
        // is no surface, and canvas() returns null.
        m_pixels = QImage(w, layerH, QImage::Format_ARGB32_Premultiplied);
        if (!m_pixels.isNull())
            m_surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, layerH), m_pixels.bits(),
                                               size_t(m_pixels.bytesPerLine()));
        if (m_surface)
            // A read-only view of the layer's own pixels: the blit reads what the rows painted
            // without copying the layer each frame.
            m_image = SkImage::adopt(
                QImage(m_pixels.constBits(), w, layerH, m_pixels.bytesPerLine(), QImage::Format_ARGB32_Premultiplied));
    }
    // The rows are painted afresh: nothing kept aside shows them.
    m_fadedAnchors.clear();
    m_scrollTicks = scrollTicks;
    m_rowHeight = rowHeight;
    m_width = w;
    m_centred = centred;
    m_peakMax = peakMax;
}

void LadderGridLayer::rowsFromBook(int layerRows, int rowCount, double centerPrice, double step,
                                   const LadderBookLevels& book) {
    m_rows.assign(size_t(layerRows), LadderRow{});
    // Row 0 holds the highest price. With rowCount 10, scroll 0, centre 100 and step 0.25, row 0
    // is 106.25 and row 25 is 100.
    for (int j = 0; j < layerRows; ++j)
        m_rows[size_t(j)].price = centerPrice + step * double(m_scrollTicks + rowCount / 2 + kMargin - j);
    // The inverse of the price formula above, rounded to the nearest row: in that example 100.5
    // gives 5 - 2 + 20 = 23. Returns false, leaving `j` alone, for prices outside the layer.
    // `step` must not be zero.
    const auto rowOf = [&](qint64 k, int& j) {
        const long long v =
            std::llround((rowCount / 2 + m_scrollTicks) - (domKeyPrice(k) - centerPrice) / step) + kMargin;
        if (v < 0 || v >= layerRows)
            return false;
        j = int(v);
        return true;
    };
    // Several book levels can round to one row when the step is coarser than their spacing, so
    // sizes add up: 40 and 70 show as 110.
    for (auto it = book.bidSizes().cbegin(); it != book.bidSizes().cend(); ++it) {
        int j = 0;
        if (it.value() >= 1 && rowOf(it.key(), j))
            m_rows[size_t(j)].bidSize += uint32_t(it.value());
    }
    for (auto it = book.askSizes().cbegin(); it != book.askSizes().cend(); ++it) {
        int j = 0;
        if (it.value() >= 1 && rowOf(it.key(), j))
            m_rows[size_t(j)].askSize += uint32_t(it.value());
    }
    // Peaks sharing a row take the largest instead of the sum: 40 and 70 give 70.
    for (auto it = book.bidPeaks().cbegin(); it != book.bidPeaks().cend(); ++it) {
        int j = 0;
        if (rowOf(it.key(), j))
            m_rows[size_t(j)].bidPeak = std::max(m_rows[size_t(j)].bidPeak, it.value());
    }
    for (auto it = book.askPeaks().cbegin(); it != book.askPeaks().cend(); ++it) {
        int j = 0;
        if (rowOf(it.key(), j))
            m_rows[size_t(j)].askPeak = std::max(m_rows[size_t(j)].askPeak, it.value());
    }
}

SkCanvas* LadderGridLayer::canvas() const {
    SkCanvas* c = m_surface ? m_surface->getCanvas() : nullptr;
    // The rows' figures are the same few texts at new fades and on new bars: each is laid from
    // the coverage Qt gave its glyphs once.
    if (c)
        c->setTextByCoverage(true);
    return c;
}

// Anchor 0 is refused because it marks a row with nothing kept. Each row is copied to the same
// scanlines it has on the layer, so one m_faded serves all rows.
bool LadderGridLayer::keepFadedRow(size_t row, int y0, int y1, double anchor) {
    if (m_pixels.isNull() || row >= m_rows.size() || y0 < 0 || y1 > m_pixels.height() || y0 >= y1 || anchor == 0)
        return false;
    if (m_faded.size() != m_pixels.size() || m_faded.format() != m_pixels.format())
        m_faded = QImage(m_pixels.size(), m_pixels.format());
    if (m_faded.isNull())
        return false;
    // Runs on the first keep after a rebuild, which emptied the list; every row starts with
    // nothing kept.
    if (m_fadedAnchors.size() != m_rows.size())
        m_fadedAnchors.assign(m_rows.size(), 0);
    const size_t bytes = size_t(m_pixels.width()) * sizeof(QRgb);
    for (int y = y0; y < y1; ++y)
        std::memcpy(m_faded.scanLine(y), m_pixels.constScanLine(y), bytes);
    m_fadedAnchors[row] = anchor;
    return true;
}

bool LadderGridLayer::layBackFadedRow(size_t row, int y0, int y1, double anchor, double shownAnchor) {
    if (m_pixels.isNull() || row >= m_fadedAnchors.size() || anchor == 0 || m_fadedAnchors[row] != anchor ||
        m_faded.size() != m_pixels.size() || y0 < 0 || y1 > m_pixels.height() || y0 >= y1)
        return false;
    // The surface paints into these very bytes: they are written in place, never through a
    // detaching accessor.
    auto* bits = const_cast<uchar*>(m_pixels.constBits());
    const qsizetype stride = m_pixels.bytesPerLine();
    const size_t bytes = size_t(m_pixels.width()) * sizeof(QRgb);
    m_swapLine.resize(bytes);
    for (int y = y0; y < y1; ++y) {
        uchar* shown = bits + qsizetype(y) * stride;
        uchar* kept = m_faded.scanLine(y);
        std::memcpy(m_swapLine.data(), shown, bytes);
        std::memcpy(shown, kept, bytes);
        std::memcpy(kept, m_swapLine.data(), bytes);
    }
    // The kept scanlines now hold the replaced picture, so the label has to change with them.
    m_fadedAnchors[row] = shownAnchor;
    return true;
}

void LadderGridLayer::clear() {
    if (m_surface)
        m_surface->getCanvas()->clear(SK_ColorTRANSPARENT);
}

// Needs a surface. On the raster path m_image already views the painted bytes; with a context it
// is replaced by a new snapshot.
void LadderGridLayer::endPainting() {
    m_surface->endPainting();
    if (m_context)
        m_image = m_surface->makeImageSnapshot();
}

void LadderGridLayer::blit(SkCanvas* canvas, bool centred, float rowsTop, float rowHeight, int rowCount, int width,
                           int scrollTicks, double scrollFrac) const {
    if (!m_image)
        return;
    const float ladderH = rowHeight * float(rowCount);
    // Offsets of a hundredth of a pixel or less count as none.
    const float fracOff = std::fabs(scrollFrac * rowHeight) > 0.01f ? float(scrollFrac) * rowHeight : 0.0f;
    if (centred) {
        canvas->drawImage(m_image, 0, 0);
        return;
    }
    canvas->save();
    canvas->clipRect(SkRect::MakeLTRB(0, rowsTop, float(width), rowsTop + ladderH));
    // Puts the layer row for the current scroll at rowsTop. Drawn at scroll 5 and shown at 8 with
    // 10 px rows, the layer moves up (20 + 5 - 8) * 10 = 170 px.
    const float y = rowsTop - float(kMargin + m_scrollTicks - scrollTicks) * rowHeight + fracOff;
    canvas->drawImage(m_image, 0, y);
    canvas->restore();
}

void LadderGridLayer::blitPiece(SkCanvas* canvas, const QRect& r) const {
    if (!m_image)
        return;
    // Cut to the image so that source and destination stay the same rectangle, pixel for pixel.
    const QRect piece = r & QRect(0, 0, m_image->width(), m_image->height());
    if (piece.isEmpty())
        return;
    const SkRect at = SkRect::MakeXYWH(float(piece.x()), float(piece.y()), float(piece.width()), float(piece.height()));
    canvas->drawImageRect(m_image.get(), at, at, SkSamplingOptions(), nullptr, SkCanvas::kStrict_SrcRectConstraint);
}

} // namespace quorvane
