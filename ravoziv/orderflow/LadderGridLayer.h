// The ladder's cached grid layer: the rows' cells painted once into an image that each frame
// blits at the scroll offset. Centred, it holds exactly the rows on screen and repaints only the
// rows that changed; scrolled, it holds 20 rows of margin above and below, drawn from the book.
#pragma once

#include <QPoint>
#include <QRect>

#include <QImage>

#include <cstdint>
#include <vector>

#include "orderflow/DomLadderTypes.h"
#include "render/canvas/SkRefCnt.h"

class GrDirectContext;
class SkCanvas;
class SkImage;
class SkSurface;

namespace quorvane {

class LadderBookLevels;

class LadderGridLayer {
public:
    using LadderRow = DomLadderTypes::LadderRow;
    static constexpr int kMargin = 20; // rows held above and below a scrolled view

    LadderGridLayer();
    ~LadderGridLayer();

    // The context the layer is drawn for (null on the raster path): a new one drops the surface.
    void adoptContext(GrDirectContext* context);
    // Drops the surface and its pixels (the GPU path went away or the ladder closes).
    void release();

    // Whether the surface fits a frame w wide, layerH high, of rows rowHeight high in that mode.
    bool fits(int w, int layerH, float rowHeight, bool centred) const;
    bool hasSurface() const { return bool(m_surface); }
    // A scrolled view has moved past the margin the layer holds.
    bool scrolledPast(int scrollTicks) const;
    // Compares the frame's rows with the layer's, takes the ones that changed and marks them;
    // false when the rows or the scale differ too much to patch (the caller rebuilds).
    bool sameShape(const std::vector<LadderRow>& rows, uint32_t peakMax) const;
    int takeChangedRows(const std::vector<LadderRow>& rows);
    // The largest resting peak of the rows the layer was last painted for.
    uint32_t peakMax() const { return m_peakMax; }
    void setPeakMax(uint32_t peakMax) { m_peakMax = peakMax; }
    std::vector<uint8_t>& dirtyRows() { return m_dirtyRows; }
    // For each row the last takeChangedRows marked, the fields of its book row that changed
    // (LadderRowField bits).
    const std::vector<uint32_t>& changedFields() const { return m_changedFields; }
    // For each dirty row, the columns (a bit per place in the column list) whose cells are to
    // be painted again; all bits paint the whole row.
    std::vector<uint32_t>& cellMasks() { return m_cellMasks; }
    // For each row, the columns whose cell as last painted lay within the column's own band:
    // only such a cell can be painted again on its own, its old pixels all under it.
    std::vector<uint32_t>& keptToBand() { return m_keptToBand; }
    // For each row the last paint of dirty rows reached, the device columns it painted within
    // (x, the first column, and y, the column past the last; empty when it painted nothing).
    std::vector<QPoint>& paintedSpans() { return m_paintedSpans; }

    // A rebuild: a fresh surface when the old one does not fit, the keys of what it holds, and
    // the rows it paints (the frame's when centred, else those of the book around the centre).
    void rebuild(int w, int layerH, bool fits, int scrollTicks, float rowHeight, bool centred, uint32_t peakMax);
    void takeRows(const std::vector<LadderRow>& rows) { m_rows = rows; }
    void rowsFromBook(int layerRows, int rowCount, double centerPrice, double step, const LadderBookLevels& book);
    const std::vector<LadderRow>& rows() const { return m_rows; }
    const std::vector<LadderRow>* rowsPtr() const { return &m_rows; }

    // The canvas the rows paint into, and the end of that painting (a GPU layer takes a
    // snapshot of what was painted).
    SkCanvas* canvas() const;
    // The layer's pixels on the raster path (null on the GPU path).
    const QImage& pixels() const { return m_pixels; }
    void clear();
    void endPainting();

    // Blits the layer: whole when centred, else clipped to the rows at the scroll offset.
    void blit(SkCanvas* canvas, bool centred, float rowsTop, float rowHeight, int rowCount, int width, int scrollTicks,
              double scrollFrac) const;
    // The piece `r` of a centred layer (its device pixels, the canvas unmoved) where it stands.
    void blitPiece(SkCanvas* canvas, const QRect& r) const;

    // The anchor price the rows' fade was painted for.
    double anchorPrice() const { return m_anchorPrice; }
    void setAnchorPrice(double price) { m_anchorPrice = price; }

    // A row as it was painted under another anchor's fade, kept aside. Prints that bounce between
    // the bid and the ask move the anchor to and fro, and with it the fade of every row five to
    // thirty rows away: each such row turns between two pictures, which are swapped rather than
    // painted again while nothing else in the row changes. A row stands on the layer's scanlines
    // [y0, y1), and none of its paint falls outside them.
    //
    // Keeps the scanlines of `row` as they stand, painted under `anchor`; false on the GPU path.
    bool keepFadedRow(size_t row, int y0, int y1, double anchor);
    // Lays back the picture of `row` kept under `anchor`, keeping the one it replaces as painted
    // under `shownAnchor`; false (and nothing laid) when no such picture is kept.
    bool layBackFadedRow(size_t row, int y0, int y1, double anchor, double shownAnchor);
    // The row is painted anew: what was kept aside of it no longer shows its cells.
    void forgetFadedRow(size_t row) {
        if (row < m_fadedAnchors.size())
            m_fadedAnchors[row] = 0;
    }
    // How many rows the last frame laid back rather than painted.
    int rowsLaidBack() const { return m_rowsLaidBack; }
    void setRowsLaidBack(int rows) { m_rowsLaidBack = rows; }

    uint64_t rebuilds() const { return m_rebuilds; }
    // How many rows the last frame painted into the layer (0 when it was reused whole).
    int rowsPainted() const { return m_rowsPainted; }
    void setRowsPainted(int rows) { m_rowsPainted = rows; }
    // How many cells (a column's cell of a row) the last frame painted into the layer.
    int cellsPainted() const { return m_cellsPainted; }
    void setCellsPainted(int cells) { m_cellsPainted = cells; }
    // A new scale redraws the layer at most every 50 ms of painting time (steadyMs).
    bool scaleRebuildDue(int64_t steadyMs) const { return steadyMs - m_lastScaleRebuildMs >= 50; }
    void noteScaleRebuild(int64_t steadyMs) { m_lastScaleRebuildMs = steadyMs; }
    // What the last whole rebuild cost; the frame cadence keeps well above it.
    double rebuildCostMs() const { return m_rebuildCostMs; }
    void setRebuildCostMs(double ms) { m_rebuildCostMs = ms; }

private:
    QImage m_pixels;
    int m_rowsPainted = 0;
    sk_sp<SkSurface> m_surface;
    sk_sp<SkImage> m_image;
    std::vector<LadderRow> m_rows;
    std::vector<uint8_t> m_dirtyRows;
    std::vector<uint32_t> m_changedFields, m_cellMasks, m_keptToBand;
    std::vector<QPoint> m_paintedSpans;
    int m_cellsPainted = 0;
    int m_scrollTicks = 0;
    float m_rowHeight = 0.0f;
    int m_width = 0;
    bool m_centred = true;
    GrDirectContext* m_context = nullptr;
    uint64_t m_rebuilds = 0;
    uint32_t m_peakMax = 0;
    double m_anchorPrice = 0;
    QImage m_faded;                    // rows kept aside, where they stand on the layer
    std::vector<double> m_fadedAnchors; // for each row, the anchor its kept picture was faded for (0: none)
    int m_rowsLaidBack = 0;
    std::vector<uchar> m_swapLine; // a scanline on its way between the layer and the kept rows
    int64_t m_lastScaleRebuildMs = 0;
    double m_rebuildCostMs = 0.0;
};

} // namespace quorvane
