// The strip along the bottom of the ladder: buy and sell volume of the prints per five seconds
// with their delta and its running sum, over the footer's resting peaks of the visible rows,
// bid side against ask side.
#include "orderflow/LadderTsDeltaBand.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderFrameKeep.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;
using TsTrade = DomLadderTypes::TsTrade;

namespace {
// The palette entries the strip draws with; the last two slots hold the long and short colours.
constexpr int kStripColours[] = {6, 12, 14, 15, 41, 42, 43, 44, 45, 46, 50, 52, 53, 60};
static_assert(kStripColours[1] == 12, "the strip's ground");
} // namespace

void LadderTsDeltaBand::tally(const LadderFrameView& f) {
    StripKey& k = m_next;
    k.width = f.W;
    k.height = f.H;
    k.buys.clear();
    k.sells.clear();
    k.slotCount = 0;
    k.newest = 0;
    k.start = INT64_MIN;
    k.locale = currentLocale();
    k.face = monoTypeface().get();
    static_assert(std::size(kStripColours) + 2 == std::tuple_size_v<decltype(k.colours)>);
    for (size_t i = 0; i < std::size(kStripColours); ++i)
        k.colours[i] = pal(kStripColours[i]);
    k.colours[14] = toSk(kLong, 255);
    k.colours[15] = toSk(kShort, 255);
    if (!f.tsTrades || f.tsTrades->empty())
        return;
    Tallied& kept = m_tallied;
    if (f.tsTradesVersion != 0 && kept.version == f.tsTradesVersion && kept.tape == f.tsTrades && kept.width == f.W) {
        k.slotCount = kept.slotCount;
        k.newest = kept.newest;
        k.start = kept.start;
        k.buys = kept.buys;
        k.sells = kept.sells;
        return;
    }
    const std::deque<TsTrade>& tsTrades = *f.tsTrades;
    const float R = float(f.W) - 58;
    const int n = std::max(4, int((R - 4) / 26));
    int64_t latest = tsTrades.front().atMs, earliest = latest;
    for (const TsTrade& t : tsTrades) {
        latest = std::max(latest, t.atMs);
        earliest = std::min(earliest, t.atMs);
    }
    k.slotCount = n;
    k.newest = latest / 5000;
    const int64_t oldest = earliest / 5000;
    k.start = tsTrades.size() >= 2048 ? std::min(k.newest, oldest + 1) : INT64_MIN;
    k.buys.assign(size_t(n), 0.0);
    k.sells.assign(size_t(n), 0.0);
    for (const TsTrade& t : tsTrades) {
        const int64_t i = k.newest - t.atMs / 5000;
        if (i >= 0 && i < n)
            (t.buy ? k.buys : k.sells)[size_t(i)] += t.size;
    }
    kept.tape = f.tsTrades;
    kept.version = f.tsTradesVersion;
    kept.width = f.W;
    kept.slotCount = k.slotCount;
    kept.newest = k.newest;
    kept.start = k.start;
    kept.buys = k.buys;
    kept.sells = k.sells;
}

uint64_t LadderTsDeltaBand::drawKey(const LadderFrameView& f) {
    tally(f);
    const StripKey& k = m_next;
    uint64_t h = 14695981039346656037ull;
    const auto add = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    for (const int v : {k.width, k.height, k.slotCount, f.W, f.H})
        add(&v, sizeof v);
    for (const int64_t v : {k.newest, k.start})
        add(&v, sizeof v);
    add(k.buys.data(), k.buys.size() * sizeof(double));
    add(k.sells.data(), k.sells.size() * sizeof(double));
    add(k.colours.data(), sizeof k.colours);
    add(k.locale.constData(), size_t(k.locale.size()) * sizeof(QChar));
    add(&k.face, sizeof k.face);
    return h ? h : 1;
}

void LadderTsDeltaBand::paint(SkCanvas* c, const LadderFrameView& f) {
    tally(f);
    // One item: a cut that reaches only the peaks' tiles below leaves the strip in place.
    if (drawsItem(f.keep))
        paintStripOrPicture(c, f);
}

void LadderTsDeltaBand::paintStripOrPicture(SkCanvas* c, const LadderFrameView& f) {
    const float y0 = float(f.H - 14 - 46);
    const SkMatrix matrix = c->getTotalMatrix();
    const QTransform& t = matrix.qtransform();
    // The strip changes with a new five-second tally, far less often than the book repaints the
    // ladder: its picture is kept and laid back while the tally, the size and the look hold.
    // Kept pixels are a paint's only on a whole-pixel placement; a caption check watching the
    // canvas sees the figures only when they are drawn.
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || f.W < 1 ||
        SkDrawnTextWatched()) {
        paintStrip(c, m_next, y0);
    } else {
        if (m_picture.isNull() || !(m_next == m_shown)) {
            // A print in the newest slot changes only the strip's right end: the columns left of
            // it keep their pixels, and the picture is drawn again from there under a clip.
            const bool kept = !m_picture.isNull() && m_picture.width() == f.W && m_picture.height() == 46;
            const int from = kept ? changedFrom(m_shown, m_next) : 0;
            std::swap(m_shown, m_next);
            ++m_stripPaints;
            if (m_picture.width() != f.W || m_picture.height() != 46)
                m_picture = QImage(f.W, 46, QImage::Format_ARGB32_Premultiplied);
            else
                m_picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
            if (from > 0) {
                ++m_stripEndPaints;
                for (int y = 0; y < 46; ++y) {
                    auto* row = reinterpret_cast<uint32_t*>(m_picture.scanLine(y));
                    std::fill(row + from, row + f.W, 0u);
                }
            } else {
                m_picture.fill(Qt::transparent);
            }
            sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(f.W, 46), m_picture.bits(),
                                                              size_t(m_picture.bytesPerLine()));
            if (surface) {
                SkCanvas* pc = surface->getCanvas();
                pc->translate(0, -y0);
                if (from > 0)
                    pc->clipRect(SkRect::MakeLTRB(float(from), y0, float(f.W), y0 + 46));
                paintStrip(pc, m_shown, y0, from);
                surface->endPainting();
            }
            // An opaque ground covers every pixel of the picture in whole pixels, and nothing
            // drawn over an opaque pixel leaves it less so: the picture is then opaque, and laid
            // as such it is copied rather than blended, the same pixels at a fraction of the work.
            if (SkColorGetA(m_shown.colours[1]) == 0xFF)
                m_picture.reinterpretAsFormat(QImage::Format_RGB32);
        }
        // Kept, only where the cut reaches it: its other rows show the same pixels already.
        drawImageWithinCut(c, SkImage::adopt(m_picture).get(), 0, int(y0), f.keep);
    }
}

namespace {
// What of the strip follows from the whole tally rather than a slot of its own.
struct StripShape {
    int count = 0;
    double scale = 0, lo = 0, hi = 0, cum = 0;
    std::vector<bool> spikes; // per slot, the newest first
};

StripShape shapeOf(const std::vector<double>& buys, const std::vector<double>& sells, int n, int64_t newest,
                   int64_t start) {
    StripShape s;
    double sum = 0;
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        if (newest - i >= start && (buys[size_t(i)] > 0 || sells[size_t(i)] > 0)) {
            ++s.count;
            sum += buys[size_t(i)] + sells[size_t(i)];
            if (buys[size_t(i)] > 0)
                values.push_back(buys[size_t(i)]);
            if (sells[size_t(i)] > 0)
                values.push_back(sells[size_t(i)]);
        }
    if (s.count == 0)
        return s;
    const size_t idx = std::min(values.size() - 1, size_t(std::ceil(0.9 * double(values.size()))));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(idx), values.end());
    s.scale = std::max(values[idx], 1.0);
    const double spikeLevel = 3 * sum / s.count;
    s.spikes.assign(size_t(n), false);
    for (int i = 0; i < n; ++i)
        s.spikes[size_t(i)] = buys[size_t(i)] + sells[size_t(i)] > spikeLevel && s.count >= 6;
    for (int i = n - 1; i >= 0; --i) {
        if (newest - i < start)
            continue;
        s.cum += std::round(buys[size_t(i)] - sells[size_t(i)]);
        s.lo = std::min(s.lo, s.cum);
        s.hi = std::max(s.hi, s.cum);
    }
    return s;
}

// Where the strip's running total begins, as the strip draws it.
float totalLeft(float W, double cum) {
    char total[24];
    numtext::format(total, sizeof total, "\xCE\x94 %+.0f", cum);
    const SkFont tf = makeMonoFontCrisp(10, true);
    return std::round(W - 4 - tf.measureText(total, std::strlen(total), SkTextEncoding::kUTF8));
}
} // namespace

int LadderTsDeltaBand::changedFrom(const StripKey& a, const StripKey& b) {
    const int n = a.slotCount;
    if (n < 3 || a.width != b.width || a.height != b.height || n != b.slotCount || a.newest != b.newest ||
        a.start != b.start || a.colours != b.colours || a.locale != b.locale || a.face != b.face ||
        a.buys.size() != size_t(n) || b.buys.size() != size_t(n) || a.sells.size() != size_t(n) ||
        b.sells.size() != size_t(n) || !std::equal(a.buys.begin() + 1, a.buys.end(), b.buys.begin() + 1) ||
        !std::equal(a.sells.begin() + 1, a.sells.end(), b.sells.begin() + 1))
        return 0;
    const StripShape sa = shapeOf(a.buys, a.sells, n, a.newest, a.start);
    const StripShape sb = shapeOf(b.buys, b.sells, n, b.newest, b.start);
    // A new scale, spike level or range of the running sum moves every slot's bar, figure or
    // point: the strip is drawn whole.
    if (sa.count == 0 || sb.count == 0 || sa.scale != sb.scale || sa.lo != sb.lo || sa.hi != sb.hi ||
        !std::isfinite(sa.hi - sa.lo) || !std::equal(sa.spikes.begin() + 1, sa.spikes.end(), sb.spikes.begin() + 1))
        return 0;
    // The newest slot's column, the line's last segment and the join at its start (half a slot
    // further left, a miter at most a few pixels past it) lie right of the slot before's left
    // edge; the running total's figure may reach further.
    const float W = float(a.width), R = W - 58;
    const float left = std::min({R - 52 - 2, totalLeft(W, sa.cum) - 4, totalLeft(W, sb.cum) - 4});
    return left > 0 ? int(std::floor(left)) : 0;
}

void LadderTsDeltaBand::strokeRunningSum(SkCanvas* c, const SkPath& line, float dotX, float dotY) {
    SkPaint stroke(0x96FFFFFF);
    stroke.setStroke(true);
    stroke.setStrokeWidth(1.25f);
    stroke.setAntiAlias(true);
    c->drawPath(line, stroke);
    SkPaint dot(0xD2FFFFFF);
    dot.setAntiAlias(true);
    c->drawCircle(dotX, dotY, 2, dot);
}

void LadderTsDeltaBand::paintStrip(SkCanvas* c, const StripKey& k, float y0, int from) {
    const int width = k.width;
    const std::vector<double>& buys = k.buys;
    const std::vector<double>& sells = k.sells;
    const float W = float(width);
    const float y1 = y0 + 46, ym = y0 + 23;
    // The ground's rules lie on whole pixels: from `from` on they cover the same pixels.
    const float x0 = float(from);
    c->drawRect(SkRect::MakeLTRB(x0, y0, W, y1), SkPaint(pal(12)));
    c->drawRect(SkRect::MakeLTRB(x0, y0, W, y0 + 1), SkPaint(pal(15)));
    c->drawRect(SkRect::MakeLTRB(x0, ym, W, ym + 1), SkPaint(0x40D0D0D8));

    if (k.slotCount > 0) {
        const float R = W - 58;
        const int n = k.slotCount;
        const int64_t newest = k.newest;
        const int64_t start = k.start;
        int count = 0;
        double sum = 0;
        std::vector<double>& values = m_values;
        values.clear();
        for (int i = 0; i < n; ++i)
            if (newest - i >= start && (buys[size_t(i)] > 0 || sells[size_t(i)] > 0)) {
                ++count;
                sum += buys[size_t(i)] + sells[size_t(i)];
                if (buys[size_t(i)] > 0)
                    values.push_back(buys[size_t(i)]);
                if (sells[size_t(i)] > 0)
                    values.push_back(sells[size_t(i)]);
            }
        if (count > 0) {
            const size_t idx = std::min(values.size() - 1, size_t(std::ceil(0.9 * double(values.size()))));
            std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(idx), values.end());
            const double scale = std::max(values[idx], 1.0);
            const double spikeLevel = 3 * sum / count;
            const SkFont regular = makeMonoFontCrisp(9, false), bold = makeMonoFontCrisp(9, true);
            char buf[16];
            for (int i = 0; i < n; ++i) {
                const float gx = R - 26.0f * float(i + 1);
                // A slot's rule, bars and figure stay within its column and a pixel past it.
                if (gx + 28 < x0)
                    break;
                const int64_t bucket = newest - i;
                c->drawRect(SkRect::MakeLTRB(gx, y0 + 1, gx + 1, y1 - 1),
                            SkPaint((bucket * 5000) % 60000 == 0 ? pal(15) : pal(6)));
                const double buy = buys[size_t(i)], sell = sells[size_t(i)];
                if (bucket < start || buy + sell <= 0)
                    continue;
                const double total = buy + sell;
                const bool spike = total > spikeLevel && count >= 6;
                const double imbalance = std::fabs(buy - sell) / total;
                float hb = 0, hs = 0;
                if (buy > 0) {
                    const double t = std::min(buy / scale, 1.0);
                    uint32_t colour = domLerp(pal(41), pal(42), t);
                    if (imbalance >= 0.3 && buy >= sell)
                        colour = domLerp(colour, pal(50), 0.28);
                    hb = std::max(20.0f * float(t), 2.0f);
                    c->drawRect(SkRect::MakeLTRB(gx + 1, ym - hb, gx + 26, ym), SkPaint(colour));
                    c->drawRect(SkRect::MakeLTRB(gx + 1, ym - hb, gx + 26, ym - hb + 1), SkPaint(pal(43)));
                }
                if (sell > 0) {
                    const double t = std::min(sell / scale, 1.0);
                    uint32_t colour = domLerp(pal(44), pal(45), t);
                    if (imbalance >= 0.3 && buy < sell)
                        colour = domLerp(colour, pal(52), 0.28);
                    hs = std::max(20.0f * float(t), 2.0f);
                    c->drawRect(SkRect::MakeLTRB(gx + 1, ym, gx + 26, ym + hs), SkPaint(colour));
                    c->drawRect(SkRect::MakeLTRB(gx + 1, ym + hs - 1, gx + 26, ym + hs), SkPaint(pal(46)));
                }
                // Whole contracts, kept as a double: a slot's delta from outside can be beyond any
                // integer (1e308), and its figure then shows compact rather than a wrapped count.
                const double d = std::round(buy - sell);
                const float h = buy >= sell ? hb : hs;
                if (h >= 11 && d != 0) {
                    numtext::format(buf, sizeof buf, "%+.0f", d);
                    const SkFont& font = spike ? bold : regular;
                    const float w = measureAscii(font, buf, std::strlen(buf));
                    if (w <= 23) {
                        SkPaint tp(spike ? pal(60) : pal(53));
                        tp.setAntiAlias(true);
                        drawCachedText(c, buf, std::round(gx + (26 - w) / 2),
                                       std::round(buy >= sell ? ym - h / 2 + 3.5f : ym + h / 2 + 3.5f), font, tp);
                    }
                }
            }
            // Cumulative delta from the oldest slot to the newest.
            double cum = 0, lo = 0, hi = 0;
            std::vector<std::pair<float, double>> points;
            for (int i = n - 1; i >= 0; --i) {
                if (newest - i < start)
                    continue;
                cum += std::round(buys[size_t(i)] - sells[size_t(i)]);
                points.emplace_back(R - 26.0f * (float(i) + 0.5f), cum);
                lo = std::min(lo, cum);
                hi = std::max(hi, cum);
            }
            if (points.size() >= 2 && std::isfinite(hi - lo)) {
                const double range = std::max(hi - lo, 1.0);
                const auto py = [&](double v) {
                    return (y1 - 4) - float(double(v - lo) / range) * ((y1 - 4) - (y0 + 4));
                };
                // A stroke's pixels follow from the segments and joins beside them: the line may
                // start two slots left of `from`, its cap and first join then far from the clip.
                size_t first = 0;
                while (first + 2 < points.size() && points[first + 2].first < x0 - 26)
                    ++first;
                SkPath path;
                path.moveTo(points[first].first, py(points[first].second));
                for (size_t k = first + 1; k < points.size(); ++k)
                    path.lineTo(points[k].first, py(points[k].second));
                // A quiet stretch of the running sum is a shallow line: its smoothed edge puts a
                // span a pixel on a scanline, and Qt blends a scanline of more than about 95
                // spans on its worker pool and waits for it, on two cores behind the ladder's own
                // work. One pool thread paints the line and its dot in one go: the same pixels,
                // half the wait for a whole strip.
                const float dotX = points.back().first, dotY = py(points.back().second);
                runOnOnePoolThread(c->qpainter(), [&] { strokeRunningSum(c, path, dotX, dotY); });
            }
            char total[24];
            numtext::format(total, sizeof total, "\xCE\x94 %+.0f", cum);
            const SkFont tf = makeMonoFontCrisp(10, true);
            const float tw = tf.measureText(total, std::strlen(total), SkTextEncoding::kUTF8);
            SkPaint tp(toSk(cum < 0 ? kShort : kLong, 255));
            tp.setAntiAlias(true);
            c->drawSimpleText(total, std::strlen(total), SkTextEncoding::kUTF8, std::round(W - 4 - tw),
                              std::round(ym + 3.5f), tf, tp);
        }
    }
    {
        SkPaint tp(pal(14));
        tp.setAntiAlias(true);
        const QByteArray titleText = tr_("T&S \u0394 \u00b7 5s").toUtf8();
        // Through the label path: a translation in another script gets a face that draws it.
        drawCachedText(c, titleText.constData(), 6, std::round(y0 + 11), SkFont(monoTypeface(), 8.5f), tp);
    }
}

uint64_t LadderFooterPeaksBand::drawKey(const LadderFrameView& f) {
    uint64_t h = 14695981039346656037ull;
    const auto add = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    for (const int v : {f.W, f.H})
        add(&v, sizeof v);
    for (const uint64_t v : {f.visiblePeakBidTotal, f.visiblePeakAskTotal})
        add(&v, sizeof v);
    // The look, as the strip takes it: the long and short colours follow the theme apart from
    // the ladder's palette.
    for (const uint32_t v : {pal(50), pal(52), toSk(kLong, 255), toSk(kShort, 255)})
        add(&v, sizeof v);
    const QString locale = currentLocale();
    add(locale.constData(), size_t(locale.size()) * sizeof(QChar));
    const void* face = monoTypeface().get();
    add(&face, sizeof face);
    return h ? h : 1;
}

void LadderFooterPeaksBand::paint(SkCanvas* c, const LadderFrameView& f) {
    const float W = float(f.W);
    const SkFont font(monoTypeface(), 9);
    const float yb = std::round(float(f.H) - 4);
    const uint64_t bid = f.visiblePeakBidTotal, ask = f.visiblePeakAskTotal;
    const double bidPct = bid + ask != 0 ? double(bid) * 100.0 / double(bid + ask) : 50.0;
    const double askPct = 100.0 - bidPct;
    const QByteArray bidBytes =
        tr_("BID %1 \u00b7 %2%").arg(qulonglong(bid)).arg(numtext::number(bidPct, 'f', 0)).toUtf8();
    const QByteArray askBytes =
        tr_("%1% \u00b7 ASK %2").arg(numtext::number(askPct, 'f', 0)).arg(qulonglong(ask)).toUtf8();
    const char* bidText = bidBytes.constData();
    const char* askText = askBytes.constData();
    const float wb = measureAscii(font, bidText, std::strlen(bidText));
    const float wa = measureAscii(font, askText, std::strlen(askText));
    SkPaint bp(toSk(kLong, 255)), sp(toSk(kShort, 255)), bar(0xFF4A4A52);
    bp.setAntiAlias(true);
    sp.setAntiAlias(true);
    bar.setAntiAlias(true);
    drawCachedText(c, bidText, 8, yb, font, bp);
    c->drawSimpleText("|", 1, SkTextEncoding::kUTF8, std::round(wb + 14), yb, font, bar);
    drawCachedText(c, askText, std::round(wb + 24), yb, font, sp);
    if (bid + ask != 0) {
        const float x0 = wb + 24 + wa + 14, x1 = W - 10;
        if (x1 - x0 > 60) {
            const float xs = x0 + (x1 - x0) * float(bidPct / 100.0);
            const float base = float(f.H - 4);
            c->drawRect(SkRect::MakeLTRB(x0, base - 6.5f, xs, base - 2.5f), SkPaint(withAlpha(pal(50), 0xC8)));
            c->drawRect(SkRect::MakeLTRB(xs, base - 6.5f, x1, base - 2.5f), SkPaint(withAlpha(pal(52), 0xC8)));
            c->drawRect(SkRect::MakeLTRB(xs - 0.5f, base - 7.5f, xs + 0.5f, base - 1.5f), SkPaint(0xD2FFFFFF));
        }
    }
}

} // namespace quorvane
