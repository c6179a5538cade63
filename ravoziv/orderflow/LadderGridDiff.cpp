// The grid layer's changed tiles, from its pixels.
#include "orderflow/LadderGridDiff.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "render/canvas/DamageTiles.h"

namespace quorvane {

namespace {

constexpr int kTile = DamageTiles::kTile;
constexpr size_t kTileBytes = sizeof(QRgb) * kTile;
static_assert(kTileBytes == 32, "a tile's scanline is read as two 16-byte words");

// Whether a tile's width of two scanlines differs, read without a call: most scanlines the
// compare reads changed, and it reads them a tile at a time.
inline bool tileDiffers(const uchar* a, const uchar* b) {
#ifdef __SSE2__
    const __m128i lo = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    const __m128i hi = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16)));
    return _mm_movemask_epi8(_mm_and_si128(lo, hi)) != 0xFFFF;
#else
    return std::memcmp(a, b, kTileBytes) != 0;
#endif
}

} // namespace

void changedGridTiles(const QImage& now, QImage& kept, const std::vector<uint8_t>& lines,
                      const std::vector<QPoint>& reach, std::vector<uint8_t>& found, std::vector<QRect>& out) {
    const int w = now.width(), h = std::min({now.height(), int(lines.size()), int(reach.size())});
    if (w <= 0 || kept.size() != now.size() || now.depth() != 32 || kept.depth() != 32)
        return;
    const int cols = (w + kTile - 1) / kTile, whole = w / kTile;
    found.assign(size_t(cols), 0);
    uint8_t* const marks = found.data();
    int band = -1;
    bool bandChanged = false;
    const auto reportBand = [&] {
        if (!bandChanged)
            return;
        const int top = band * kTile, bottom = std::min(h, top + kTile);
        for (int t = 0; t < cols;) {
            if (!marks[t]) {
                ++t;
                continue;
            }
            int end = t;
            while (end < cols && marks[end])
                marks[end++] = 0;
            out.push_back(QRect(t * kTile, top, std::min(end * kTile, w) - t * kTile, bottom - top));
            t = end;
        }
        bandChanged = false;
    };
    for (int y = 0; y < h; ++y) {
        if (!lines[size_t(y)])
            continue;
        if (y / kTile != band) {
            reportBand();
            band = y / kTile;
        }
        const int from = std::clamp(reach[size_t(y)].x(), 0, w), to = std::clamp(reach[size_t(y)].y(), 0, w);
        if (to <= from)
            continue;
        const uchar* a = now.constScanLine(y);
        uchar* b = kept.scanLine(y);
        // Most scanlines a repainted row covers come out as they were (a row painted again for
        // a cell that reads the same): one compare of the span passes them, and nothing is copied.
        const size_t at = size_t(from) * sizeof(QRgb), span = size_t(to - from) * sizeof(QRgb);
        if (std::memcmp(a + at, b + at, span) == 0)
            continue;
        const int t0 = from / kTile, t1 = (to + kTile - 1) / kTile, full = std::min(t1, whole);
        bool differs = false;
        const uchar* pa = a + size_t(t0) * kTileBytes;
        const uchar* pb = b + size_t(t0) * kTileBytes;
        for (int t = t0; t < full; ++t, pa += kTileBytes, pb += kTileBytes) {
            if (marks[t] || !tileDiffers(pa, pb))
                continue;
            marks[t] = 1;
            differs = true;
        }
        // The last tile of a width that is no multiple of the tile's.
        if (full < t1 && !marks[full] &&
            std::memcmp(a + size_t(full) * kTileBytes, b + size_t(full) * kTileBytes,
                        size_t(w - full * kTile) * sizeof(QRgb)) != 0) {
            marks[full] = 1;
            differs = true;
        }
        bandChanged = bandChanged || differs;
        // A tile found changed on an earlier scanline of its tile row was not compared on this
        // one, which may differ there unseen: the span is copied whenever the band changed.
        if (bandChanged)
            std::memcpy(b + at, a + at, span);
    }
    reportBand();
}

} // namespace quorvane
