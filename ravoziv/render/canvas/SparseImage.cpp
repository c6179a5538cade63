#include "render/canvas/SparseImage.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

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

thread_local SparseImageCounts t_counts;
thread_local int t_composingOff = 0;

} // namespace

SparseImageCounts sparseImageCounts() { return t_counts; }

SparseImageComposingOff::SparseImageComposingOff() { ++t_composingOff; }
SparseImageComposingOff::~SparseImageComposingOff() { --t_composingOff; }

SparseImage::SparseImage(sk_sp<SkImage> image) { assign(std::move(image)); }

void SparseImage::assign(sk_sp<SkImage> image) {
    m_image = std::move(image);
    m_rowStart.clear();
    m_runs.clear();
    forgetGround();
    m_composedQuads = m_blendedQuads = 0;
    m_groundWait = 0;
    if (!m_image)
        return;
    const QImage& img = m_image->qimage();
    if (img.format() != QImage::Format_ARGB32_Premultiplied || img.width() > 65535 * kChunk)
        return;
    const int width = img.width(), height = img.height();
    const int chunks = (width + kChunk - 1) / kChunk;
    m_rowStart.reserve(size_t(height) + 1);
    for (int y = 0; y < height; ++y) {
        m_rowStart.push_back(uint32_t(m_runs.size()));
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        int start = -1;
        for (int c = 0; c < chunks;) {
            const int x0 = c * kChunk, x1 = std::min(x0 + kChunk, width);
            bool any = false;
#ifdef __SSE2__
            // The picture is mostly clear: four chunks that hold nothing are passed over at once.
            // The scan is made once per raster, over every pixel of it.
            static_assert(kChunk == 8);
            if (c + 4 <= chunks && x0 + 4 * kChunk <= width) {
                const auto* at = reinterpret_cast<const __m128i*>(row + x0);
                const __m128i v = _mm_or_si128(
                    _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                 _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3))),
                    _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at + 4), _mm_loadu_si128(at + 5)),
                                 _mm_or_si128(_mm_loadu_si128(at + 6), _mm_loadu_si128(at + 7))));
                if (allZero(v)) {
                    if (start >= 0) {
                        m_runs.push_back(uint16_t(start));
                        m_runs.push_back(uint16_t(c));
                        start = -1;
                    }
                    c += 4;
                    continue;
                }
            }
            if (x1 - x0 == 8) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x0));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x0 + 4));
                any = !allZero(_mm_or_si128(a, b));
            } else
#endif
            {
                uint32_t bits = 0;
                for (int x = x0; x < x1; ++x)
                    bits |= row[x];
                any = bits != 0;
            }
            if (any && start < 0)
                start = c;
            if (!any && start >= 0) {
                m_runs.push_back(uint16_t(start));
                m_runs.push_back(uint16_t(c));
                start = -1;
            }
            ++c;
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
    forgetGround();
    return std::move(m_image);
}

void SparseImage::forgetGround() const {
    // The composed rows' buffer is kept for the next ground: rows are marked made as they are
    // composed, so what it held before is never read.
    m_ground.clear();
    m_composedMade.clear();
    m_groundArea = QRect();
    m_groundOx = 0;
}

namespace {

// Whether `a` and `b` hold the same pixels over [x0, x1).
inline bool samePixels(const uint32_t* a, const uint32_t* b, int x0, int x1) {
    int x = x0;
#ifdef __SSE2__
    for (; x + 4 <= x1; x += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(va, vb)) != 0xffff)
            return false;
    }
#endif
    for (; x < x1; ++x)
        if (a[x] != b[x])
            return false;
    return true;
}

} // namespace

// The ground is a row of the target that another row some way off repeats exactly: a row of the
// background and the columns that run down the plot, not a rule across it. It is taken on a
// placement and used from the next one at the same columns on; after a placement that found it
// under few of its pixels another is looked for.
bool SparseImage::prepareGround(const QImage& target, const QRect& area, int ox) const {
    const bool same = !m_ground.empty() && m_groundArea.left() == area.left() && m_groundArea.right() == area.right() &&
                      m_groundOx == ox;
    // The placement before found the ground under few of its pixels with content.
    const bool poor = m_composedQuads + m_blendedQuads > 64 && m_composedQuads * 2 < m_blendedQuads;
    m_composedQuads = m_blendedQuads = 0;
    if (same && !poor)
        return true;
    forgetGround();
    // A ground that did not hold (a heat that bands the plot row by row) is looked for again only
    // some placements later, rather than composing rows that are not copied on every other one.
    if (poor)
        m_groundWait = 8;
    if (m_groundWait > 0) {
        --m_groundWait;
        return false;
    }
    const int h = area.height();
    if (h < 8 || area.width() < 4)
        return false;
    const auto row = [&](int k) {
        return reinterpret_cast<const uint32_t*>(target.constScanLine(area.top() + h * k / 8));
    };
    for (int a = 1; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            if (samePixels(row(a), row(b), area.left(), area.right() + 1)) {
                m_ground.assign(row(a) + area.left(), row(a) + area.right() + 1);
                m_groundArea = area;
                m_groundOx = ox;
                m_composedMade.assign(size_t(m_image->qimage().height()), 0);
                // Grown only: filling a buffer the size of the picture with zeros that are never
                // read cost more than composing the rows a placement uses.
                if (const size_t size = size_t(m_image->qimage().height()) * size_t(area.width());
                    m_composed.size() < size)
                    m_composed.resize(size);
                return false;
            }
    return false;
}

// Row r blended over the ground, made on its first use: the same arithmetic as the placement's.
const uint32_t* SparseImage::composedRow(int r, const uint32_t* in, int ox, const QRect& area) const {
    uint32_t* row = m_composed.data() + size_t(r) * size_t(area.width()) - area.left();
    if (m_composedMade[size_t(r)])
        return row;
    m_composedMade[size_t(r)] = 1;
    const uint32_t* ground = m_ground.data() - area.left();
    const int width = m_image->qimage().width();
    for (uint32_t k = m_rowStart[size_t(r)]; k < m_rowStart[size_t(r) + 1]; k += 2) {
        const int a = m_runs[k] * kChunk, b = std::min(m_runs[k + 1] * kChunk, width);
        const int x0 = std::max(area.left(), a + ox), x1 = std::min(area.right() + 1, b + ox);
        int x = x0;
#ifdef __SSE2__
        for (; x + 4 <= x1; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (x - ox)));
            const __m128i gv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ground + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), allZero(sv) ? gv : blend4(sv, gv));
        }
#endif
        for (; x < x1; ++x)
            row[x] = in[x - ox] + byteMul(ground[x], 255 - (in[x - ox] >> 24));
    }
    return row;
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
    // Placed across on whole pixels, the picture's rows are blended once over the ground row most
    // rows beneath it share (the background and the columns shaded or ruled down the plot) and
    // copied from there wherever the row beneath is that ground again: a range that eases places
    // the same rows over the same ground frame after frame.
    const bool compose = straight && t_composingOff == 0 && prepareGround(*target.image, area, ox);
    const auto* ground = compose ? m_ground.data() - area.left() : nullptr;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int r = rowsStraight ? y - int(dy) : int(std::ceil((y + 0.5 - dy) / sy)) - 1;
        if (r < 0 || r >= height)
            continue;
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(r));
        auto* out = reinterpret_cast<uint32_t*>(bits + y * stride);
        const uint32_t* composed = compose ? composedRow(r, in, ox, area) : nullptr;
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
            if (composed) {
                // Where the pixels beneath are the ground, the row composed over it is what the
                // blend would make of them.
                uint64_t same = 0, blended = 0;
#ifdef __SSE2__
                for (; x + 4 <= x1; x += 4) {
                    auto* at = reinterpret_cast<__m128i*>(out + x);
                    const __m128i d = _mm_loadu_si128(at);
                    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ground + x));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, g)) == 0xffff) {
                        // A clear stretch is composed as the ground itself.
                        _mm_storeu_si128(at, _mm_loadu_si128(reinterpret_cast<const __m128i*>(composed + x)));
                        ++same;
                        continue;
                    }
                    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (x - ox)));
                    if (allZero(sv))
                        continue;
                    _mm_storeu_si128(at, blend4(sv, d));
                    ++blended;
                }
#endif
                for (; x < x1; ++x)
                    out[x] = out[x] == ground[x] ? composed[x] : blend(in[x - ox], out[x]);
                m_composedQuads += same;
                m_blendedQuads += blended;
                t_counts.composedQuads += same;
                t_counts.blendedQuads += blended;
                continue;
            }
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
