// Masks of 8-pixel tiles a frame changed, and the rectangles that cover them.
#include "render/canvas/DamageTiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane {

// Keeps one byte of 0 or 1 per tile and turns marked tiles into rectangles. reset() sizes the
// grid, mark() and add() set flags, the comparisons read two masks in words, and spansOf() hands
// the rows in use to tileSpans(), whose device rectangles logicalRegion() can round out to logical
// ones. The methods share the row range m_lo to m_hi, end exclusive: tiles outside it are zero and
// get skipped, so code that sets a flag must also widen it.
int nextSetTile(const uint8_t* row, int from, int to) {
    while (from + 8 <= to) {
        uint64_t word;
        std::memcpy(&word, row + from, sizeof word);
        if (word)
            break;
        from += 8;
    }
    while (from < to && !row[from])
        ++from;
    return from;
}

// With 8-pixel tiles on a 20x20 surface and rows 110, 110, 010, joining gives 16x16 at (0, 0) and
// 8x4 at (8, 16); without it the first comes out as two 16x8 bands. Tiles that stick out over the
// right or bottom edge are cut there.
std::vector<QRect> tileSpans(const uint8_t* tiles, int cols, int rows, int tile, const QSize& size, bool joinRows) {
    std::vector<QRect> out;
    if (!tiles || cols <= 0 || rows <= 0)
        return out;
    if (!joinRows) {
        // A region's bands: each tile row's runs as they come, nothing to join or hold open.
        for (int ty = 0; ty < rows; ++ty) {
            const uint8_t* line = tiles + size_t(ty) * size_t(cols);
            const int y0 = ty * tile, y1 = std::min((ty + 1) * tile, size.height());
            for (int tx = nextSetTile(line, 0, cols); tx < cols; tx = nextSetTile(line, tx, cols)) {
                int end = tx;
                while (end < cols && line[end])
                    ++end;
                const int x0 = tx * tile, x1 = std::min(end * tile, size.width());
                out.push_back(QRect(x0, y0, x1 - x0, y1 - y0));
                tx = end;
            }
        }
        return out;
    }
    struct Run {
        int x0, x1;
    };
    std::vector<Run> open, row;
    std::vector<int> openTop;
    const auto closeRuns = [&](int bottomRow) {
        for (size_t i = 0; i < open.size(); ++i) {
            const int x0 = open[i].x0 * tile, x1 = std::min(open[i].x1 * tile, size.width());
            const int y0 = openTop[i] * tile, y1 = std::min(bottomRow * tile, size.height());
            out.push_back(QRect(x0, y0, x1 - x0, y1 - y0));
        }
        open.clear();
        openTop.clear();
    };
    // One pass beyond the last row finds no runs, so it differs from whatever is still open and
    // flushes the final band.
    for (int ty = 0; ty <= rows; ++ty) {
        row.clear();
        if (ty < rows) {
            const uint8_t* line = tiles + size_t(ty) * size_t(cols);
            for (int tx = nextSetTile(line, 0, cols); tx < cols; tx = nextSetTile(line, tx, cols)) {
                int end = tx;
                while (end < cols && line[end])
                    ++end;
                row.push_back({tx, end});
                tx = end;
            }
        }
        // A band goes on while its row repeats the runs exactly; otherwise it ends here.
        bool same = row.size() == open.size();
        for (size_t i = 0; same && i < row.size(); ++i)
            same = row[i].x0 == open[i].x0 && row[i].x1 == open[i].x1;
        if (joinRows && same && !open.empty())
            continue;
        closeRuns(ty);
        open = row;
        openTop.assign(row.size(), ty);
    }
    return out;
}

// Rounds outward so that a partly covered logical pixel is included: at scale 1.5, device columns
// 8 to 15 run from floor(5.33) = 5 to ceil(10.67) = 11, end exclusive. A scale of zero or less
// counts as 1.
QRegion logicalRegion(std::span<const QRect> deviceSpans, float scale, const QRect& bounds) {
    const float s = scale > 0 ? scale : 1.0f;
    std::vector<QRect> rects;
    rects.reserve(deviceSpans.size());
    for (const QRect& d : deviceSpans) {
        const int l = int(std::floor(float(d.left()) / s)), t = int(std::floor(float(d.top()) / s));
        const int r = int(std::ceil(float(d.right() + 1) / s)), b = int(std::ceil(float(d.bottom() + 1) / s));
        const QRect q = QRect(l, t, r - l, b - t).intersected(bounds);
        if (!q.isEmpty())
            rects.push_back(q);
    }
    // At a density that does not divide the tiles, neighbouring bands can come to overlap once
    // rounded out to whole logical pixels: then the region is merged rectangle by rectangle.
    bool banded = true;
    // QRegion::setRects needs rectangles already sorted, of equal height within a band and with a
    // gap between neighbours. At scale 1.5, device rows 8-15 and 16-23 become 5-10 and 10-15,
    // share row 10 and fail this test.
    for (size_t i = 1; i < rects.size() && banded; ++i) {
        const QRect &p = rects[i - 1], &q = rects[i];
        banded = q.top() == p.top() ? q.bottom() == p.bottom() && q.left() > p.right() + 1 : q.top() > p.bottom();
    }
    QRegion region;
    if (banded) {
        region.setRects(rects.data(), int(rects.size()));
        return region;
    }
    for (const QRect& q : rects)
        region += q;
    return region;
}

// Rounds the tile counts up, so a width of 20 gives 3 columns, the last one partly outside the
// surface. Earlier marks are dropped.
void DamageTiles::reset(const QSize& size) {
    m_size = size;
    m_cols = size.width() > 0 ? (size.width() + kTile - 1) / kTile : 0;
    m_rows = size.height() > 0 ? (size.height() + kTile - 1) / kTile : 0;
    m_tiles.assign(size_t(m_cols) * size_t(m_rows), 0);
    m_lo = m_hi = 0;
}

void DamageTiles::extend(int lo, int hi) {
    if (lo >= hi)
        return;
    // An empty range is replaced, not joined: a minimum taken with its 0 would stretch it to the
    // top row.
    if (m_lo >= m_hi) {
        m_lo = lo;
        m_hi = hi;
        return;
    }
    m_lo = std::min(m_lo, lo);
    m_hi = std::max(m_hi, hi);
}

// Zeroing the rows in range is enough because no flag is set outside them.
void DamageTiles::clear() {
    if (m_lo < m_hi)
        std::fill(m_tiles.begin() + ptrdiff_t(m_lo) * m_cols, m_tiles.begin() + ptrdiff_t(m_hi) * m_cols, uint8_t(0));
    m_lo = m_hi = 0;
}

void DamageTiles::markAll() {
    std::fill(m_tiles.begin(), m_tiles.end(), uint8_t(1));
    m_lo = 0;
    m_hi = m_rows;
}

// Marks whole tiles: a rectangle over pixel columns 6 to 9 sets tile columns 0 and 1. Cutting it
// to the surface first keeps the indices inside the grid.
void DamageTiles::mark(const QRect& r) {
    const QRect device = r & QRect(QPoint(0, 0), m_size);
    if (device.isEmpty())
        return;
    const int c0 = device.left() / kTile, c1 = device.right() / kTile;
    const int r0 = device.top() / kTile, r1 = device.bottom() / kTile;
    for (int ty = r0; ty <= r1; ++ty)
        std::fill_n(m_tiles.data() + size_t(ty) * size_t(m_cols) + c0, c1 - c0 + 1, uint8_t(1));
    extend(r0, r1 + 1);
}

void DamageTiles::mark(std::span<const QRect> device) {
    for (const QRect& r : device)
        mark(r);
}

namespace {

// The masks are combined eight tiles at a time over tile rows [lo, hi): a frame combines each
// part's mask with the cut.
template <class Op>
void eachWord(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int cols, int lo, int hi, Op op) {
    if (lo >= hi)
        return;
    const size_t n = size_t(hi) * size_t(cols);
    size_t i = size_t(lo) * size_t(cols);
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (!op(i, size_t(8), x, y))
            return;
    }
    // Up to seven remaining tiles go singly, since a full word would read beyond the last row
    // asked for.
    for (; i < n; ++i)
        if (!op(i, size_t(1), uint64_t(a[i]), uint64_t(b[i])))
            return;
}

} // namespace

// Grids of different tile counts cannot be matched tile by tile, so everything is marked, erring
// towards too much damage. Otherwise only the other mask's row range can add anything.
void DamageTiles::add(const DamageTiles& other) {
    if (other.m_tiles.size() != m_tiles.size())
        return markAll();
    uint8_t* out = m_tiles.data();
    eachWord(m_tiles, other.m_tiles, m_cols, other.m_lo, other.m_hi,
             [&](size_t i, size_t width, uint64_t x, uint64_t y) {
                 if (y) {
                     const uint64_t v = x | y;
                     std::memcpy(out + i, &v, width);
                 }
                 return true;
             });
    extend(other.m_lo, other.m_hi);
}

// `out` must be neither this mask nor `other`, as it is cleared before they are read. With
// different tile counts all of it is marked and the answer is true.
bool DamageTiles::missingFrom(const DamageTiles& other, DamageTiles& out) const {
    if (out.m_size != m_size || out.m_tiles.size() != m_tiles.size())
        out.reset(m_size);
    else
        out.clear();
    if (other.m_tiles.size() != m_tiles.size()) {
        out.markAll();
        return true;
    }
    bool found = false;
    uint8_t* dst = out.m_tiles.data();
    eachWord(m_tiles, other.m_tiles, m_cols, other.m_lo, other.m_hi,
             [&](size_t i, size_t width, uint64_t x, uint64_t y) {
                 // Flags are 0 or 1 a byte: what `other` has and this lacks.
                 const uint64_t v = y & ~x;
                 if (v) {
                     std::memcpy(dst + i, &v, width);
                     found = true;
                 }
                 return true;
             });
    if (found)
        out.extend(other.m_lo, other.m_hi);
    return found;
}

// A tile can be set in both masks only where their row ranges overlap, so just those rows are
// compared, up to the first hit. Masks of different tile counts count as meeting.
bool DamageTiles::intersects(const DamageTiles& other) const {
    if (other.m_tiles.size() != m_tiles.size())
        return true;
    bool met = false;
    eachWord(m_tiles, other.m_tiles, m_cols, std::max(m_lo, other.m_lo), std::min(m_hi, other.m_hi),
             [&](size_t, size_t, uint64_t x, uint64_t y) {
                 met = (x & y) != 0;
                 return !met;
             });
    return met;
}

// Answers by tile, not by pixel: a mark at pixel 0 makes a rectangle at pixel 5 of the same tile
// touch.
bool DamageTiles::touches(const QRect& r) const {
    const QRect device = r & QRect(QPoint(0, 0), m_size);
    if (device.isEmpty())
        return false;
    const int c0 = device.left() / kTile, c1 = device.right() / kTile;
    // With nothing marked, m_hi - 1 is -1 and the loop does not run.
    const int r0 = std::max(device.top() / kTile, m_lo), r1 = std::min(device.bottom() / kTile, m_hi - 1);
    for (int ty = r0; ty <= r1; ++ty) {
        const uint8_t* row = m_tiles.data() + size_t(ty) * size_t(m_cols);
        if (nextSetTile(row, c0, c1 + 1) <= c1)
            return true;
    }
    return false;
}

bool DamageTiles::any() const {
    if (m_lo >= m_hi)
        return false;
    const int from = m_lo * m_cols, to = m_hi * m_cols;
    return nextSetTile(m_tiles.data(), from, to) < to;
}

std::vector<QRect> DamageTiles::spansOf(bool joinRows) const {
    if (m_lo >= m_hi)
        return {};
    // The rows that may hold marks, as a mask of their own, placed back where they lie.
    const int top = m_lo * kTile;
    // The height passed is what remains below `top`, so the last band is still cut at the
    // surface's bottom edge.
    std::vector<QRect> out = tileSpans(m_tiles.data() + size_t(m_lo) * size_t(m_cols), m_cols, m_hi - m_lo, kTile,
                                       QSize(m_size.width(), m_size.height() - top), joinRows);
    for (QRect& r : out)
        r.translate(0, top);
    return out;
}

qint64 DamageTiles::pixels() const {
    qint64 sum = 0;
    for (const QRect& r : bands())
        sum += qint64(r.width()) * r.height();
    return sum;
}

// Rows outside the range are known to be unmarked, which settles the answer without a scan; a grid
// without tiles answers true.
bool DamageTiles::all() const {
    if (!m_tiles.empty() && (m_lo > 0 || m_hi < m_rows))
        return false;
    return std::all_of(m_tiles.begin(), m_tiles.end(), [](uint8_t t) { return t != 0; });
}

} // namespace quorvane
