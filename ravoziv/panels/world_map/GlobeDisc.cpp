// See GlobeDisc.h. A pixel's coverage is the disc's radius less the distance of the pixel's
// centre, plus half a pixel, clamped to 0 ... 1: the smooth edge a rasteriser gives a circle.
#include "panels/world_map/GlobeDisc.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane::worldmap {

namespace {

// dst x c + under x (255 - c), over 255, per premultiplied channel.
inline uint32_t mix(uint32_t dst, uint32_t under, uint32_t c) {
    // Two 8-bit channels travel in one word, each with a 16-bit lane. The weights c and ic add up
    // to 255, so a lane never exceeds 255 x 255 = 65025 and cannot carry into its neighbour.
    const uint32_t ic = 255 - c;
    uint32_t rb = (dst & 0x00FF00FFu) * c + (under & 0x00FF00FFu) * ic;
    uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * c + ((under >> 8) & 0x00FF00FFu) * ic;
    // Rounded division by 255 without dividing: (t + (t >> 8) + 128) >> 8. With 200 over 100 at c
    // = 128, t = 38300 and the result is 150.
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    // Not shifted back down: the quotients already sit in the high bytes, where alpha and green
    // belong.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

bool thirtyTwoBit(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
}

} // namespace

// Rebuilds the per-row spans and edge coverages only when an argument differs; `coverage` and
// `restoreOutside` read what the last call left.
void GlobeDisc::prepare(int w, int h, double cx, double cy, double r) {
    if (w == m_w && h == m_h && cx == m_cx && cy == m_cy && r == m_r)
        return;
    m_w = w, m_h = h, m_cx = cx, m_cy = cy, m_r = r;
    m_rows.clear();
    m_edge.clear();
    const QRect square(QPoint(int(std::floor(cx - r - 1)), int(std::floor(cy - r - 1))),
                       QPoint(int(std::ceil(cx + r + 1)), int(std::ceil(cy + r + 1))));
    // Holding the square to the view keeps it a valid index range for `m_rows`; when empty, no
    // rows are made and both readers return early.
    m_bounds = square & QRect(0, 0, std::max(w, 0), std::max(h, 0));
    if (m_bounds.isEmpty())
        return;
    const int left = m_bounds.left(), end = m_bounds.right() + 1;
    const double outer = r + 0.5, inner = r - 0.5;
    m_rows.resize(size_t(m_bounds.height()));
    for (int y = m_bounds.top(); y <= m_bounds.bottom(); ++y) {
        Row& row = m_rows[size_t(y - m_bounds.top())];
        const double dy = y + 0.5 - cy;
        // A row the disc misses keeps four equal ends at `left`, so `restoreOutside` copies all of
        // it from `under`.
        row.edgeFrom = row.solidFrom = row.solidTo = row.edgeTo = left;
        row.edgeAt = m_edge.size();
        if (std::fabs(dy) >= outer)
            continue;
        // Pixel centres within `outer` of the centre are touched, within `inner` wholly covered.
        const double xo = std::sqrt(outer * outer - dy * dy);
        // Floor plus one excludes a pixel whose coverage would be exactly 0. With cx = 100, r =
        // 50.25 and dy = 0, the edge span is [49, 151) and the solid span [50, 150), leaving
        // pixels 49 and 150 part covered.
        row.edgeFrom = std::clamp(int(std::floor(cx - xo - 0.5)) + 1, left, end);
        row.edgeTo = std::clamp(int(std::ceil(cx + xo - 0.5)), row.edgeFrom, end);
        // Until a solid span is found, it is empty at `edgeTo`, which puts the whole span in the
        // first edge run.
        row.solidFrom = row.solidTo = row.edgeTo;
        if (inner > 0 && std::fabs(dy) < inner) {
            const double xi = std::sqrt(inner * inner - dy * dy);
            const int from = std::clamp(int(std::ceil(cx - xi - 0.5)), row.edgeFrom, row.edgeTo);
            const int to = std::clamp(int(std::floor(cx + xi - 0.5)) + 1, from, row.edgeTo);
            if (from < to)
                row.solidFrom = from, row.solidTo = to;
        }
        const auto edgePixel = [&](int x) {
            // In the example above, pixel 49 lies 50.5 from the centre, so it gets 50.75 - 50.5 =
            // 0.25, stored as 64.
            const double c = std::clamp(outer - std::hypot(x + 0.5 - cx, dy), 0.0, 1.0);
            m_edge.push_back(uint8_t(std::lround(c * 255)));
        };
        // Left run first, then right: the readers find the second run by skipping `solidFrom -
        // edgeFrom` entries.
        for (int x = row.edgeFrom; x < row.solidFrom; ++x)
            edgePixel(x);
        for (int x = row.solidTo; x < row.edgeTo; ++x)
            edgePixel(x);
    }
}

int GlobeDisc::coverage(int x, int y) const {
    if (!m_bounds.contains(x, y))
        return 0;
    const Row& row = m_rows[size_t(y - m_bounds.top())];
    if (x >= row.solidFrom && x < row.solidTo)
        return 255;
    if (x >= row.edgeFrom && x < row.solidFrom)
        return m_edge[row.edgeAt + size_t(x - row.edgeFrom)];
    if (x >= row.solidTo && x < row.edgeTo)
        return m_edge[row.edgeAt + size_t(row.solidFrom - row.edgeFrom) + size_t(x - row.solidTo)];
    return 0;
}

void GlobeDisc::restoreOutside(QImage& image, QPoint imageAt, const QImage& under, QPoint underAt) const {
    if (m_bounds.isEmpty() || !thirtyTwoBit(image) || !thirtyTwoBit(under))
        return;
    // The view columns and rows both images hold.
    const int colFrom = std::max({m_bounds.left(), -imageAt.x(), -underAt.x()});
    const int colTo = std::min({m_bounds.right() + 1, image.width() - imageAt.x(), under.width() - underAt.x()});
    // A view row y is row y + offset of an image, so it exists from -offset up to height - offset.
    const int rowFrom = std::max({m_bounds.top(), -imageAt.y(), -underAt.y()});
    const int rowTo = std::min({m_bounds.bottom() + 1, image.height() - imageAt.y(), under.height() - underAt.y()});
    if (colFrom >= colTo || rowFrom >= rowTo)
        return;
    for (int y = rowFrom; y < rowTo; ++y) {
        const Row& row = m_rows[size_t(y - m_bounds.top())];
        // Shifted by the offset so that view columns index both rows directly; only columns in
        // [colFrom, colTo) may be dereferenced.
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y + imageAt.y())) + imageAt.x();
        const auto* src = reinterpret_cast<const uint32_t*>(under.constScanLine(y + underAt.y())) + underAt.x();
        const auto copy = [&](int from, int to) {
            from = std::max(from, colFrom), to = std::min(to, colTo);
            if (from < to)
                std::memcpy(dst + from, src + from, size_t(to - from) * 4);
        };
        // `cov` belongs to the unclipped `from`, hence the index x - from even when the loop
        // starts further right.
        const auto blend = [&](int from, int to, const uint8_t* cov) {
            for (int x = std::max(from, colFrom); x < std::min(to, colTo); ++x) {
                const uint32_t c = cov[x - from];
                if (c != 255)
                    dst[x] = c == 0 ? src[x] : mix(dst[x], src[x], c);
            }
        };
        // The four spans run left to right and skip [solidFrom, solidTo), where the drawn picture
        // stays as it is.
        copy(m_bounds.left(), row.edgeFrom);
        blend(row.edgeFrom, row.solidFrom, m_edge.data() + row.edgeAt);
        blend(row.solidTo, row.edgeTo, m_edge.data() + row.edgeAt + size_t(row.solidFrom - row.edgeFrom));
        copy(row.edgeTo, m_bounds.right() + 1);
    }
}

} // namespace quorvane::worldmap
