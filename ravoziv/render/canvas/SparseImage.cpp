#include "render/canvas/SparseImage.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "render/canvas/SkCanvas.h"

namespace quorvane {

namespace {

// Qt's premultiplied byte multiply, so a blended pixel comes out as Qt's source-over makes it.
inline uint32_t byteMul(uint32_t x, uint32_t a) {
    uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u);
    x &= 0xff00ff00u;
    return x | t;
}

#ifdef __SSE2__
// Four pixels at once, the same arithmetic: source plus the target times the source's missing
// alpha, channel by channel in 16-bit lanes.
inline __m128i blend4(__m128i s, __m128i d) {
    const __m128i mask = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x0080);
    __m128i ia = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    ia = _mm_shufflelo_epi16(ia, _MM_SHUFFLE(2, 2, 0, 0));
    ia = _mm_shufflehi_epi16(ia, _MM_SHUFFLE(2, 2, 0, 0));
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), ia);
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, mask), ia);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_andnot_si128(mask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
    return _mm_add_epi32(s, _mm_or_si128(ag, rb));
}

inline bool allZero(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xffff; }
#endif

} // namespace

SparseImage::SparseImage(sk_sp<SkImage> image) : m_image(std::move(image)) {
    if (!m_image)
        return;
    const QImage& img = m_image->qimage();
    if (img.format() != QImage::Format_ARGB32_Premultiplied || img.width() > 65535 * kChunk) {
        m_rowStart.clear();
        return;
    }
    const int chunks = (img.width() + kChunk - 1) / kChunk;
    m_rowStart.reserve(size_t(img.height()) + 1);
    for (int y = 0; y < img.height(); ++y) {
        m_rowStart.push_back(uint32_t(m_runs.size()));
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        int start = -1;
        for (int c = 0; c < chunks; ++c) {
            const int x0 = c * kChunk, x1 = std::min(x0 + kChunk, img.width());
            uint32_t any = 0;
            for (int x = x0; x < x1; ++x)
                any |= row[x];
            if (any && start < 0)
                start = c;
            if (!any && start >= 0) {
                m_runs.push_back(uint16_t(start));
                m_runs.push_back(uint16_t(c));
                start = -1;
            }
        }
        if (start >= 0) {
            m_runs.push_back(uint16_t(start));
            m_runs.push_back(uint16_t(chunks));
        }
    }
    m_rowStart.push_back(uint32_t(m_runs.size()));
}

sk_sp<SkImage> SparseImage::release() {
    m_rowStart.clear();
    m_runs.clear();
    return std::move(m_image);
}

void SparseImage::draw(SkCanvas* canvas, float left, float top) const {
    if (!canvas || !m_image)
        return;
    SkCanvas::RasterTarget target;
    const QImage& src = m_image->qimage();
    QTransform t;
    const bool direct =
        !m_rowStart.empty() && canvas->rasterTarget(target) &&
        (t = QTransform::fromTranslate(left, top) * target.toPixels.qtransform()).type() <= QTransform::TxScale &&
        t.m11() > 0 && t.m22() > 0;
    if (!direct) {
        canvas->drawImage(m_image, left, top);
        return;
    }
    const double sx = t.m11(), sy = t.m22(), dx = t.dx(), dy = t.dy();
    if (sx == 1 && sy == 1 && dx == std::floor(dx) && dy == std::floor(dy)) {
        // A plain copy: Qt's own blend of a whole image is vectorised wider than this one.
        canvas->drawImage(m_image, left, top);
        return;
    }
    const QRect area =
        QRectF(dx, dy, sx * src.width(), sy * src.height()).toAlignedRect() & target.clip & target.image->rect();
    if (area.isEmpty())
        return;
    uchar* bits = target.image->bits();
    const qsizetype stride = target.image->bytesPerLine();
    const int width = src.width(), height = src.height();
    // Source-over with Qt's arithmetic, without a branch: a clear source leaves the pixel as it
    // was, an opaque one replaces it.
    const auto blend = [](uint32_t s, uint32_t d) { return s + byteMul(d, 255 - (s >> 24)); };
    // Columns map one to one when the picture is not stretched across and lies on whole pixels:
    // each row is then one contiguous blend.
    const bool straight = sx == 1 && dx == std::floor(dx);
    // The source column of every target column: the one under its centre, a centre on the edge
    // between two going to the first as in Qt's stretch; the runs keep to the columns inside the
    // picture, so the clamp only settles rounding at its edges.
    std::vector<int> column;
    if (!straight) {
        column.resize(size_t(area.width()));
        for (int x = area.left(); x <= area.right(); ++x)
            column[size_t(x - area.left())] = std::clamp(int(std::ceil((x + 0.5 - dx) / sx)) - 1, 0, width - 1);
    }
    const int ox = int(dx);
    const bool rowsStraight = sy == 1 && dy == std::floor(dy);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int r = rowsStraight ? y - int(dy) : int(std::ceil((y + 0.5 - dy) / sy)) - 1;
        if (r < 0 || r >= height)
            continue;
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(r));
        auto* out = reinterpret_cast<uint32_t*>(bits + y * stride);
        for (uint32_t k = m_rowStart[size_t(r)]; k < m_rowStart[size_t(r) + 1]; k += 2) {
            // The target columns whose centres fall inside the run.
            const int a = m_runs[k] * kChunk, b = std::min(m_runs[k + 1] * kChunk, width);
            int x0, x1;
            if (straight) {
                x0 = std::max(area.left(), a + ox);
                x1 = std::min(area.right() + 1, b + ox);
            } else {
                x0 = std::max(area.left(), int(std::floor(a * sx + dx - 0.5)) + 1);
                x1 = std::min(area.right() + 1, int(std::floor(b * sx + dx - 0.5)) + 1);
            }
            int x = x0;
            if (straight) {
#ifdef __SSE2__
                for (; x + 4 <= x1; x += 4) {
                    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (x - ox)));
                    if (allZero(sv))
                        continue;
                    auto* at = reinterpret_cast<__m128i*>(out + x);
                    _mm_storeu_si128(at, blend4(sv, _mm_loadu_si128(at)));
                }
#endif
                for (; x < x1; ++x)
                    out[x] = blend(in[x - ox], out[x]);
                continue;
            }
            const int* cols = column.data();
            const int base = area.left();
#ifdef __SSE2__
            for (; x + 4 <= x1; x += 4) {
                const __m128i sv = _mm_set_epi32(int(in[cols[x + 3 - base]]), int(in[cols[x + 2 - base]]),
                                                 int(in[cols[x + 1 - base]]), int(in[cols[x - base]]));
                if (allZero(sv))
                    continue;
                auto* at = reinterpret_cast<__m128i*>(out + x);
                _mm_storeu_si128(at, blend4(sv, _mm_loadu_si128(at)));
            }
#endif
            for (; x < x1; ++x)
                out[x] = blend(in[cols[x - base]], out[x]);
        }
    }
}

} // namespace quorvane
