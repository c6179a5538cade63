// Kept text coverages and the blend of a solid pen through them (see TextCoverage.h).
#include "render/canvas/TextCoverage.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "render/canvas/SkTextBlob.h"
#include "render/canvas/ThreadCache.h"

namespace quorvane::canvas_detail {

namespace {

// Enough glyphs for every face, size and place between pixels a ladder draws several times over;
// a full table starts again rather than growing.
constexpr size_t kMaxKept = 4096;
// Past this a text is a heading, not a cell figure: it is left to Qt.
constexpr int kMaxArea = 1 << 16;

// A glyph of a face under a painter's hints and scale, at one place between pixels.
struct Key {
    uint32_t face = 0;
    uint32_t hints = 0;
    double sx = 1, sy = 1, fx = 0, fy = 0;
    uint32_t glyph = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const noexcept {
        size_t h = std::hash<uint64_t>{}((uint64_t(k.face) << 32) | k.glyph);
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
struct Laying {
    const TextCoverage* coverage;
    QPoint at;
};
thread_local std::vector<Laying> t_laying;
thread_local uint64_t t_laid = 0;
thread_local bool t_suspended = false;

// The scratch one text is drawn on, cleared between draws.
struct Scratch {
    QImage image;
    QTransform map;
    QPainter::RenderHints hints;
    uint32_t ground = 0;
    QColor pen = QColor(255, 255, 255);
    QPointF at;

    bool draw(const QGlyphRun& run) {
        image.fill(ground);
        QPainter p(&image);
        p.setRenderHints(hints, true);
        p.setRenderHints(~hints, false);
        p.setTransform(map);
        p.setPen(pen);
        p.drawGlyphRun(at, run);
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

// Qt's byte multiply of a pixel's four channels by an alpha, with its rounding.
inline uint32_t byteMul(uint32_t x, uint32_t a) {
    uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Qt's plain blend of the premultiplied pen `src` through coverage `cov` (1-255).
inline uint32_t blendPlain(uint32_t d, uint32_t src, uint32_t cov) {
    if (cov == 255)
        return src >= 0xff000000u ? src : src + byteMul(d, 255u - (src >> 24));
    const uint32_t s = byteMul(src, cov);
    return s + byteMul(d, 255u - (s >> 24));
}

inline uint32_t div65535(uint64_t x) { return uint32_t((x + (x >> 16) + 0x8000) >> 16); }

// A gamma's tables as Qt's raster engine keeps them for text: 16-bit linear values over 4,080
// steps of the 8-bit range (255 x 16), scaled to 255 x 256.
struct GammaLut {
    double gamma = 0;
    uint16_t toLinear[4081] = {};
    uint16_t fromLinear[4081] = {};

    // The same, read the way the blend reads them: an 8-bit channel's linear value, and a linear
    // value's 8-bit channel.
    uint16_t linear8[256] = {};
    uint8_t narrow16[65538] = {}; // two rounded halves may sum one past 65535

    explicit GammaLut(double g) : gamma(g) {
        for (int i = 0; i <= 4080; ++i) {
            toLinear[i] = uint16_t(std::lround(std::pow(i / 4080.0, g) * 65280.0));
            fromLinear[i] = uint16_t(std::lround(std::pow(i / 4080.0, 1.0 / g) * 65280.0));
        }
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t v = toLinear[c << 4];
            linear8[c] = uint16_t(v + (v >> 8));
        }
        for (uint32_t v = 0; v < 65538; ++v)
            narrow16[v] = uint8_t((uint32_t(fromLinear[std::min<uint32_t>((v - (v >> 8)) >> 4, 4080)]) + 0x80) >> 8);
    }
    uint32_t linear(uint32_t c8) const { return linear8[c8]; }
    uint32_t narrow(uint32_t v16) const { return narrow16[v16]; }
    // Qt's blend of an opaque `s` over an opaque `d` through coverage `cov` (1-254), channel by
    // channel in linear light.
    uint32_t blend(uint32_t d, uint32_t s, uint32_t cov) const {
        const uint32_t c16 = cov * 257u;
        uint32_t out = 0xff000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t sl = linear((s >> shift) & 0xFF), dl = linear((d >> shift) & 0xFF);
            out |= narrow(div65535(uint64_t(sl) * c16) + div65535(uint64_t(dl) * (65535u - c16))) << shift;
        }
        return out;
    }
};

// The blend of a pen through a glyph's coverage as Qt gives it for a face it blends in linear
// light: plain at full coverage or over a see-through pixel; over an opaque one the pen is first
// laid whole, then blended towards the ground by the coverage.
inline uint32_t blendTextPixel(uint32_t d, uint32_t src, uint32_t cov, const GammaLut* lut) {
    if (!lut || cov == 255 || d < 0xff000000u)
        return blendPlain(d, src, cov);
    return lut->blend(d, src >= 0xff000000u ? src : blendPlain(d, src, 255), cov);
}

// The gamma this process's Qt blends text with, found once from a face that is so blended: the
// first of a few usual gammas (Qt's own default text gamma, 1.7, first) whose blend gives every
// pixel of white drawn through the glyphs onto black. It is read from Qt's drawing alone, on
// whatever screen the terminal runs. Null when none does: such texts are left to Qt on opaque
// grounds.
std::mutex g_gammaLock;
bool g_gammaSought = false;
const GammaLut* g_gamma = nullptr;

const GammaLut* gammaFrom(const std::vector<uint8_t>& mask, const QImage& whiteOnBlack) {
    std::lock_guard<std::mutex> hold(g_gammaLock);
    if (g_gammaSought)
        return g_gamma;
    static const double kGammas[] = {1.7, 2.2, 1.8, 2.0, 2.31, 1.2, 1.4, 1.5, 1.6, 1.9, 2.1, 2.4, 2.5};
    const int w = whiteOnBlack.width(), h = whiteOnBlack.height();
    for (const double g : kGammas) {
        auto lut = std::make_unique<GammaLut>(g);
        bool all = true;
        for (int y = 0; y < h && all; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(whiteOnBlack.constScanLine(y));
            for (int x = 0; x < w && all; ++x)
                if (const uint32_t c = mask[size_t(y) * size_t(w) + size_t(x)])
                    all = row[x] == blendTextPixel(0xff000000u, 0xffffffffu, c, lut.get());
        }
        if (all) {
            g_gamma = lut.release(); // kept for the process
            break;
        }
    }
    g_gammaSought = true;
    return g_gamma;
}

// How Qt blends a face's partial coverage over an opaque pixel, found from its first glyph that
// has any: plainly, in linear light through the gamma found (and checked on that glyph), or not
// known (its texts are left to Qt).
enum class Blend : uint8_t { Unknown, Plain, Linear, LeftToQt };

struct FaceBlend {
    Key face; // the face's index, hints and scale (no place, no glyph)
    Blend blend = Blend::Unknown;
};
thread_local std::vector<FaceBlend> t_facesBlend;

FaceBlend& faceBlendFor(const Key& face) {
    for (FaceBlend& f : t_facesBlend)
        if (f.face == face)
            return f;
    t_facesBlend.push_back({face, Blend::Unknown});
    return t_facesBlend.back();
}

// The faces met on this thread: a glyph's key names its face by its place here.
thread_local ThreadCache<std::vector<QRawFont>> t_faceCache;

uint32_t faceIndex(const QRawFont& font) {
    std::vector<QRawFont>& t_faces = t_faceCache.get();
    for (size_t i = 0; i < t_faces.size(); ++i)
        if (t_faces[i] == font)
            return uint32_t(i);
    if (t_faces.size() >= 64) {
        // A face table this long is a view that sets many sizes: start again, with the glyphs.
        t_faces.clear();
        t_kept.clear();
        t_facesBlend.clear();
    }
    t_faces.push_back(font);
    return uint32_t(t_faces.size() - 1);
}

// Draws one glyph with Qt where a text would lay it and keeps its coverage; false when it cannot
// be kept (colour or sub-pixel glyphs, ink past the scratch's edge, lines drawn with the run).
bool capture(const QGlyphRun& run, quint32 glyph, QPointF local, const QTransform& toDevice, QPointF device,
             const QPainter& painter, FaceBlend& face, TextCoverage& out) {
    const QRawFont font = run.rawFont();
    const QRectF ink = QTransform(toDevice.m11(), 0, 0, toDevice.m22(), 0, 0).mapRect(font.boundingRect(glyph));
    const int pad = 3 + int(std::ceil(std::max(ink.height(), ink.width()) * 0.5));
    const double fx = device.x() - std::floor(device.x()), fy = device.y() - std::floor(device.y());
    const int x0 = int(std::floor(fx + ink.left())) - pad, y0 = int(std::floor(fy + ink.top())) - pad;
    const int x1 = int(std::ceil(fx + ink.right())) + pad, y1 = int(std::ceil(fy + ink.bottom())) + pad;
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 2 || h <= 2 || w * h > kMaxArea)
        return false;
    // The scratch's map is the painter's, moved by whole pixels so the glyph lands inside it: the
    // glyph keeps its place between pixels, and with it its coverage.
    const double toX = std::floor(device.x()) + x0, toY = std::floor(device.y()) + y0;
    Scratch s{QImage(w, h, QImage::Format_ARGB32_Premultiplied),
              QTransform(toDevice.m11(), 0, 0, toDevice.m22(), toDevice.dx() - toX, toDevice.dy() - toY),
              painter.renderHints()};
    if (s.image.isNull())
        return false;
    QGlyphRun one;
    one.setRawFont(font);
    one.setGlyphIndexes({glyph});
    one.setPositions({QPointF(0, 0)});
    s.at = local;
    s.pen = QColor(255, 255, 255);
    if (!s.draw(one))
        return false;
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    bool partial = false;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = s.coverage(x, y);
            if (c < 0)
                return false;
            if (!c)
                continue;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                return false;
            mask[size_t(y) * size_t(w) + size_t(x)] = uint8_t(c);
            partial = partial || c != 255;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (partial && face.blend == Blend::Unknown) {
        // White through the glyph onto black: each pixel its coverage in every channel where Qt
        // blends the face plainly.
        s.ground = 0xff000000u;
        if (!s.draw(one))
            return false;
        bool plain = true;
        for (int y = 0; y < h && plain; ++y)
            for (int x = 0; x < w; ++x)
                if (reinterpret_cast<const uint32_t*>(s.image.constScanLine(y))[x] !=
                    (0xff000000u | uint32_t(mask[size_t(y) * size_t(w) + size_t(x)]) * 0x010101u)) {
                    plain = false;
                    break;
                }
        face.blend = plain ? Blend::Plain : Blend::LeftToQt;
        if (!plain) {
            // In linear light: with the gamma found, the glyph laid in a tinted and a faded pen
            // onto a dark and a light ground must be what Qt draws.
            const GammaLut* lut = gammaFrom(mask, s.image);
            bool matched = lut != nullptr;
            static const uint32_t kChecks[][2] = {
                {0xffe0b040u, 0xff2a3b4cu}, {0xd148c0ffu, 0xfff4f5f7u}, {0x8effffffu, 0xff0b0e14u}};
            for (const auto& check : kChecks) {
                if (!matched)
                    break;
                s.ground = check[1];
                s.pen = QColor::fromRgba(check[0]);
                if (!s.draw(one))
                    return false;
                const uint32_t src = qtPen(check[0]);
                for (int y = 0; y < h && matched; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(s.image.constScanLine(y));
                    for (int x = 0; x < w; ++x) {
                        const uint32_t c = mask[size_t(y) * size_t(w) + size_t(x)];
                        if (row[x] != (c ? blendTextPixel(check[1], src, c, lut) : check[1])) {
                            matched = false;
                            break;
                        }
                    }
                }
            }
            if (matched)
                face.blend = Blend::Linear;
        }
    }
    out = TextCoverage{};
    if (right < 0)
        return true; // no ink (a space)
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

// A device rectangle as edges, one past the last pixel: the blends compare plain integers.
struct Edges {
    int x0, y0, x1, y1;
};

// The pixels a linear-light blend gave lately, by what it was given: a text laid again on the
// same rows and in the same pen meets the same few grounds, pens and coverages.
struct LinearMemo {
    uint32_t d = 0, src = 0, cov = 0, out = 0; // cov 0: empty
};
constexpr int kMemoBits = 12;
// Made on a thread's first laid text: threads that never lay one carry none of it.
thread_local std::unique_ptr<LinearMemo[]> t_memo;

// Lays one glyph's coverage at `at` (the whole pixel of its origin) within `room`.
void blendGlyph(uint32_t* bits, qsizetype stride, const Edges& room, const TextCoverage& c, QPoint at, uint32_t src,
                const GammaLut* lut, LinearMemo* memo) {
    const int bx = at.x() + c.left, by = at.y() + c.top;
    const int y0 = std::max(room.y0, by), y1 = std::min(room.y1, by + c.height);
    if (y0 >= y1 || std::max(room.x0, bx) >= std::min(room.x1, bx + c.width))
        return;
    const uint32_t srcAlpha = src >> 24;
    const uint32_t inverse = 255u - srcAlpha;
    const uint16_t* linear = lut ? lut->linear8 : nullptr;
    const uint8_t* narrow = lut ? lut->narrow16 : nullptr;
    uint32_t* line = bits + qsizetype(y0) * stride;
    for (int y = y0; y < y1; ++y, line += stride) {
        const int row = y - by;
        const int x0 = std::max(room.x0, bx + int(c.rowSpans[size_t(row) * 2]));
        const int x1 = std::min(room.x1, bx + int(c.rowSpans[size_t(row) * 2 + 1]));
        const uint8_t* m = c.mask.data() + size_t(row) * size_t(c.width) + size_t(x0 - bx);
        for (int x = x0; x < x1; ++x, ++m) {
            const uint32_t cov = *m;
            if (!cov)
                continue;
            uint32_t& d = line[x];
            if (cov == 255) {
                d = srcAlpha == 255 ? src : src + byteMul(d, inverse);
            } else if (linear && d >= 0xff000000u) {
                LinearMemo& e = memo[((d * 0x9E3779B1u) ^ (cov * 0x85EBCA77u)) >> (32 - kMemoBits)];
                if (e.cov == cov && e.d == d && e.src == src) {
                    d = e.out;
                    continue;
                }
                e.d = d;
                e.src = src;
                e.cov = cov;
                // In linear light, channel by channel, from the pen laid whole.
                const uint32_t s = srcAlpha == 255 ? src : src + byteMul(d, inverse);
                const uint64_t c16 = cov * 257u, rest = 65535u - c16;
                uint32_t out = 0xff000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const uint64_t v = uint64_t(linear[(s >> shift) & 0xFF]) * c16;
                    const uint64_t w = uint64_t(linear[(d >> shift) & 0xFF]) * rest;
                    const uint32_t b =
                        uint32_t((v + (v >> 16) + 0x8000) >> 16) + uint32_t((w + (w >> 16) + 0x8000) >> 16);
                    out |= uint32_t(narrow[b]) << shift;
                }
                d = e.out = out;
            } else {
                const uint32_t s = byteMul(src, cov);
                d = s + byteMul(d, 255u - (s >> 24));
            }
        }
    }
}

} // namespace

bool layTextByCoverage(QImage& image, const QRect* clips, int clipCount, const SkTextBlob& blob,
                       const QTransform& toDevice, QPointF origin, const QPainter& painter, uint32_t src) {
    const QGlyphRun& run = blob.glyphRun();
    if (run.flags() != QGlyphRun::GlyphRunFlags())
        return false; // lines drawn with the glyphs
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.size() != positions.size())
        return false;
    const uint32_t face = faceIndex(run.rawFont());
    const uint32_t hints = uint32_t(painter.renderHints());
    FaceBlend& blend = faceBlendFor(Key{face, hints, toDevice.m11(), toDevice.m22(), 0, 0, 0});
    // Every glyph is found (or kept now) before one pixel is written: a text is laid whole or
    // left to Qt whole.
    t_laying.clear();
    if (t_kept.size() + size_t(glyphs.size()) > kMaxKept)
        t_kept.clear();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPointF local = origin + positions[i];
        const QPointF device = toDevice.map(local);
        const double fx = device.x() - std::floor(device.x()), fy = device.y() - std::floor(device.y());
        const Key key{face, hints, toDevice.m11(), toDevice.m22(), fx, fy, glyphs[i]};
        auto it = t_kept.find(key);
        if (it == t_kept.end()) {
            Entry entry;
            entry.usable = capture(run, glyphs[i], local, toDevice, device, painter, blend, entry.coverage);
            it = t_kept.emplace(key, std::move(entry)).first;
        }
        if (!it->second.usable)
            return false;
        t_laying.push_back({&it->second.coverage, QPoint(int(std::floor(device.x())), int(std::floor(device.y())))});
    }
    if (blend.blend == Blend::LeftToQt)
        return false;
    const GammaLut* lut = blend.blend == Blend::Linear ? g_gamma : nullptr;
    ++t_laid;
    // Glyph after glyph, as Qt blends them: where two reach one pixel, the second blends over
    // the first. The clip's rectangles do not overlap, so each pixel is laid once a glyph.
    // The ink's box: only the clip's rectangles that meet it are walked.
    Edges ink{image.width(), image.height(), 0, 0};
    for (const Laying& l : t_laying)
        if (l.coverage->width) {
            ink.x0 = std::min(ink.x0, l.at.x() + l.coverage->left);
            ink.y0 = std::min(ink.y0, l.at.y() + l.coverage->top);
            ink.x1 = std::max(ink.x1, l.at.x() + l.coverage->left + l.coverage->width);
            ink.y1 = std::max(ink.y1, l.at.y() + l.coverage->top + l.coverage->height);
        }
    ink = {std::max(ink.x0, 0), std::max(ink.y0, 0), std::min(ink.x1, image.width()), std::min(ink.y1, image.height())};
    if (ink.x0 >= ink.x1 || ink.y0 >= ink.y1)
        return true;
    uint32_t* bits = reinterpret_cast<uint32_t*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    if (!t_memo)
        t_memo = std::make_unique<LinearMemo[]>(size_t(1) << kMemoBits);
    LinearMemo* memo = t_memo.get();
    for (int k = 0; k < clipCount; ++k) {
        const QRect& r = clips[k];
        const Edges room{std::max(ink.x0, r.x()), std::max(ink.y0, r.y()), std::min(ink.x1, r.x() + r.width()),
                         std::min(ink.y1, r.y() + r.height())};
        if (room.x0 >= room.x1 || room.y0 >= room.y1)
            continue;
        for (const Laying& l : t_laying)
            if (l.coverage->width)
                blendGlyph(bits, stride, room, *l.coverage, l.at, src, lut, memo);
    }
    return true;
}

uint32_t qtPen(uint32_t argb) {
    const uint32_t a16 = (argb >> 24) * 257u;
    const auto channel = [a16](uint32_t c8) {
        const uint64_t x = uint64_t(c8 * 257u) * a16;
        const uint32_t p16 = uint32_t((x + (x >> 16) + 0x8000) >> 16);
        const uint32_t t = p16 + 128;
        return (t - (t >> 8)) >> 8;
    };
    const uint32_t t = a16 + 128;
    const uint32_t a8 = (t - (t >> 8)) >> 8;
    return (a8 << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) |
           channel(argb & 0xFF);
}

void suspendTextCoverage(bool suspended) { t_suspended = suspended; }
bool textCoverageSuspended() { return t_suspended; }
void forgetTextCoverages() {
    t_kept.clear();
    t_faceCache.get().clear();
    t_facesBlend.clear();
}
size_t keptTextCoverages() { return t_kept.size(); }
uint64_t textsLaidFromCoverage() { return t_laid; }

} // namespace quorvane::canvas_detail
