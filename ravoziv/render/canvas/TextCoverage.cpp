// Kept text coverages and the blend of a solid pen through them (see TextCoverage.h).
#include "render/canvas/TextCoverage.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "render/canvas/SkTextBlob.h"

namespace quorvane::canvas_detail {

namespace {

// Enough texts for every price, size and caption a ladder shows at once several times over; a
// full table starts again rather than growing with every figure a long session prints.
constexpr size_t kMaxKept = 4096;
// Past this a text is a heading, not a cell figure: it is left to Qt.
constexpr int kMaxArea = 1 << 16;

struct Key {
    uint32_t blob = 0;
    uint32_t hints = 0;
    double sx = 1, sy = 1, fx = 0, fy = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const noexcept {
        size_t h = std::hash<uint32_t>{}(k.blob);
        const auto mix = [&h](double v) {
            uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            h ^= std::hash<uint64_t>{}(bits) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        };
        mix(k.sx);
        mix(k.sy);
        mix(k.fx);
        mix(k.fy);
        return h ^ (size_t(k.hints) << 1);
    }
};

struct Entry {
    TextCoverage coverage;
    bool usable = false;
};

thread_local std::unordered_map<Key, Entry, KeyHash> t_kept;
thread_local uint64_t t_laid = 0;
thread_local bool t_suspended = false;

// The scratch one text is drawn on, cleared between draws.
struct Scratch {
    QImage image;
    QTransform map;
    QPainter::RenderHints hints;
    uint32_t ground = 0;

    bool draw(const QGlyphRun& run) {
        image.fill(ground);
        QPainter p(&image);
        p.setRenderHints(hints, true);
        p.setRenderHints(~hints, false);
        p.setTransform(map);
        p.setPen(QColor(255, 255, 255));
        p.drawGlyphRun(QPointF(0, 0), run);
        return p.end();
    }
    // The coverage of pixel (x, y), or -1 where it is not one grey coverage (a colour or
    // sub-pixel glyph).
    int coverage(int x, int y) const {
        const uint32_t v = reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x];
        const uint32_t c = v & 0xFF;
        return ((v >> 8) & 0xFF) == c && ((v >> 16) & 0xFF) == c && (v >> 24) == c ? int(c) : -1;
    }
};

bool capture(const SkTextBlob& blob, const QTransform& toDevice, QPointF frac, const QPainter& painter,
             TextCoverage& out) {
    const QGlyphRun& run = blob.glyphRun();
    if (run.flags() != QGlyphRun::GlyphRunFlags())
        return false; // lines drawn with the glyphs
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.isEmpty() || glyphs.size() != positions.size())
        return false;
    const SkRect& b = blob.bounds();
    const QTransform linear(toDevice.m11(), 0, 0, toDevice.m22(), 0, 0);
    const QRectF box = linear.mapRect(QRectF(b.fLeft, b.fTop, std::max(b.width(), blob.advance()), b.height()));
    // The bounds run from the ascent to the descent over the advance; a glyph's ink may reach a
    // little past them, so the scratch is wider and a text whose ink still meets its edge is left
    // to Qt.
    const int pad = 2 + int(std::ceil(box.height() * 0.5));
    const int x0 = int(std::floor(frac.x() + box.left())) - pad, y0 = int(std::floor(frac.y() + box.top())) - pad;
    const int x1 = int(std::ceil(frac.x() + box.right())) + pad, y1 = int(std::ceil(frac.y() + box.bottom())) + pad;
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 2 || h <= 2 || w * h > kMaxArea)
        return false;
    Scratch s{QImage(w, h, QImage::Format_ARGB32_Premultiplied),
              QTransform(toDevice.m11(), 0, 0, toDevice.m22(), frac.x() - x0, frac.y() - y0), painter.renderHints()};
    if (s.image.isNull())
        return false;

    // Each glyph on its own: Qt blends the glyphs of a run one after another, so a pixel two of
    // them reach is not one coverage.
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    std::vector<uint8_t> reached(mask.size(), 0);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        QGlyphRun one;
        one.setRawFont(run.rawFont());
        one.setGlyphIndexes({glyphs[i]});
        one.setPositions({positions[i]});
        if (!s.draw(one))
            return false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int c = s.coverage(x, y);
                if (c < 0)
                    return false;
                if (c == 0)
                    continue;
                const size_t at = size_t(y) * size_t(w) + size_t(x);
                if (reached[at] || x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    return false;
                reached[at] = 1;
                mask[at] = uint8_t(c);
            }
    }
    // White through the glyphs onto black shows whether Qt blends this face's partial coverage
    // plainly on an opaque ground: then each pixel is its coverage in every channel.
    bool gamma = false;
    s.ground = 0xff000000u;
    if (!s.draw(run))
        return false;
    for (int y = 0; y < h && !gamma; ++y)
        for (int x = 0; x < w; ++x)
            if (reinterpret_cast<const uint32_t*>(s.image.constScanLine(y))[x] !=
                (0xff000000u | uint32_t(mask[size_t(y) * size_t(w) + size_t(x)]) * 0x010101u)) {
                gamma = true;
                break;
            }
    s.ground = 0;
    // The run drawn whole must be the glyphs drawn one by one.
    if (!s.draw(run))
        return false;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = s.coverage(x, y);
            if (c != int(mask[size_t(y) * size_t(w) + size_t(x)]))
                return false;
            if (c) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    out = TextCoverage{};
    out.gammaOnOpaque = gamma;
    if (right < 0)
        return true; // nothing to lay (a space)
    out.left = x0 + left;
    out.top = y0 + top;
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    out.mask.resize(size_t(out.width) * size_t(out.height));
    out.rowSpans.resize(size_t(out.height) * 2);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* src = mask.data() + size_t(y + top) * size_t(w) + size_t(left);
        uint8_t* dst = out.mask.data() + size_t(y) * size_t(out.width);
        std::memcpy(dst, src, size_t(out.width));
        int first = 0, last = out.width;
        while (first < last && !dst[first])
            ++first;
        while (last > first && !dst[last - 1])
            --last;
        out.rowSpans[size_t(y) * 2] = uint16_t(first);
        out.rowSpans[size_t(y) * 2 + 1] = uint16_t(last);
    }
    return true;
}

// Qt's byte multiply of a pixel's four channels by an alpha, with its rounding.
inline uint32_t byteMul(uint32_t x, uint32_t a) {
    uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

} // namespace

const TextCoverage* textCoverageFor(const SkTextBlob& blob, const QTransform& toDevice, QPointF origin,
                                    const QPainter& painter) {
    const double fx = origin.x() - std::floor(origin.x()), fy = origin.y() - std::floor(origin.y());
    const Key key{blob.uniqueID(), uint32_t(painter.renderHints()), toDevice.m11(), toDevice.m22(), fx, fy};
    if (const auto it = t_kept.find(key); it != t_kept.end())
        return it->second.usable ? &it->second.coverage : nullptr;
    if (t_kept.size() >= kMaxKept)
        t_kept.clear();
    Entry entry;
    entry.usable = capture(blob, toDevice, QPointF(fx, fy), painter, entry.coverage);
    const auto placed = t_kept.emplace(key, std::move(entry)).first;
    return placed->second.usable ? &placed->second.coverage : nullptr;
}

bool blendTextCoverage(QImage& image, const QRect& clip, const TextCoverage& c, QPoint at, uint32_t src) {
    const QRect box(at.x() + c.left, at.y() + c.top, c.width, c.height);
    const QRect r = box & clip & image.rect();
    if (r.isEmpty())
        return true;
    const qsizetype stride = image.bytesPerLine() / 4;
    // The columns of each row the text covers within the clip.
    const auto span = [&](int y, int& x0, int& x1) {
        const int row = y - box.top();
        x0 = std::max(r.left(), box.left() + int(c.rowSpans[size_t(row) * 2]));
        x1 = std::min(r.right() + 1, box.left() + int(c.rowSpans[size_t(row) * 2 + 1]));
        return c.mask.data() + size_t(row) * size_t(c.width) + size_t(x0 - box.left());
    };
    if (c.gammaOnOpaque) {
        // Read only through the image's const bits: a look must not detach it.
        const auto* line = reinterpret_cast<const uint32_t*>(image.constBits()) + qsizetype(r.top()) * stride;
        for (int y = r.top(); y <= r.bottom(); ++y, line += stride) {
            int x0 = 0, x1 = 0;
            const uint8_t* m = span(y, x0, x1);
            for (int x = x0; x < x1; ++x, ++m)
                if (*m && *m != 255 && line[x] >= 0xff000000u)
                    return false;
        }
    }
    ++t_laid;
    const uint32_t srcAlpha = src >> 24;
    const uint32_t inverse = 255u - srcAlpha;
    uint32_t* line = reinterpret_cast<uint32_t*>(image.bits()) + qsizetype(r.top()) * stride;
    for (int y = r.top(); y <= r.bottom(); ++y, line += stride) {
        int x0 = 0, x1 = 0;
        const uint8_t* m = span(y, x0, x1);
        for (int x = x0; x < x1; ++x, ++m) {
            const uint32_t cov = *m;
            if (!cov)
                continue;
            uint32_t& d = line[x];
            if (cov == 255) {
                d = srcAlpha == 255 ? src : src + byteMul(d, inverse);
            } else {
                const uint32_t s = byteMul(src, cov);
                d = s + byteMul(d, 255u - (s >> 24));
            }
        }
    }
    return true;
}

void suspendTextCoverage(bool suspended) { t_suspended = suspended; }
bool textCoverageSuspended() { return t_suspended; }
void forgetTextCoverages() { t_kept.clear(); }
size_t keptTextCoverages() { return t_kept.size(); }
uint64_t textsLaidFromCoverage() { return t_laid; }

} // namespace quorvane::canvas_detail
