// Where a frame changed, as a mask of 8-pixel tiles over the surface, and the rectangles that
// cover the marked tiles: a kept frame draws again only there and presents only those.
#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <span>
#include <vector>

namespace quorvane {

// The first set flag in [from, to) of a row of tile flags, else `to`: a frame marks a few
// hundred of a surface's thousands of tiles, so clear stretches are passed over eight at a time.
int nextSetTile(const uint8_t* row, int from, int to);
// The marked tiles of a `cols` x `rows` mask of `tile`-pixel tiles over `size`, as device
// rectangles: a run of tiles in a row, runs alike in consecutive rows joined (unless not
// `joinRows`, which leaves the bands of one tile row a region is set from), so that they neither
// overlap nor come out of y-x order.
std::vector<QRect> tileSpans(const uint8_t* tiles, int cols, int rows, int tile, const QSize& size,
                             bool joinRows = true);

// The logical pixels that cover device rectangles of `scale` device pixels each, within
// `bounds`, as a region. Spans as tileSpans gives them (bands of equal tops and bottoms, y-x
// sorted, apart) are taken as the region's rectangles at once: adding them one by one merges
// the region again for each, which cost a live frame more than drawing it.
QRegion logicalRegion(std::span<const QRect> deviceSpans, float scale, const QRect& bounds);

class DamageTiles {
public:
    static constexpr int kTile = 8;

    // A clear mask over `size` (a new size drops every mark).
    void reset(const QSize& size);
    QSize size() const { return m_size; }
    void clear();
    void markAll();
    void mark(const QRect& device);
    void mark(std::span<const QRect> device);
    void add(const DamageTiles& other);
    // Marks of `other` that this mask lacks, into `out` (of the same size); false when none.
    bool missingFrom(const DamageTiles& other, DamageTiles& out) const;
    bool intersects(const DamageTiles& other) const;
    // Whether any tile under `device` is marked.
    bool touches(const QRect& device) const;
    bool any() const;
    bool all() const;
    std::vector<QRect> spans() const { return spansOf(true); }
    // The same tiles as the bands of a region: one row of tiles per band.
    std::vector<QRect> bands() const { return spansOf(false); }
    // How many device pixels the marked tiles cover.
    qint64 pixels() const;

private:
    std::vector<QRect> spansOf(bool joinRows) const;
    // Takes rows [lo, hi) into the rows that may hold marks.
    void extend(int lo, int hi);

    QSize m_size;
    int m_cols = 0, m_rows = 0;
    // Every mark lies in tile rows [m_lo, m_hi) (some of them may be clear): a frame marks a few
    // rows of a mask of thousands of tiles, and each part's masks are cleared, combined and
    // scanned every frame, so only these rows are touched.
    int m_lo = 0, m_hi = 0;
    std::vector<uint8_t> m_tiles;
};

} // namespace quorvane
