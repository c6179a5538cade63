// The ladder's right-hand passes: the side column (whole-book profile or the basket
// footprint), the volume-bucket columns and the tape strip, the gamma levels over the rows,
// and the five-second tape-delta strip above the footer.
#include <QList>

#include <algorithm>
#include <cinttypes>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "core/Translation.h"
#include "market/FuturesSymbols.h"
#include "orderflow/DomSceneFrame.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "render/GexEdgeMarker.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkSurface.h"
#include "render/gpu/SkiaGlCanvas.h"
#include "render/canvas/SkRRect.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

// Bid and ask heat ramps of the whole-book profile, four steps each (dark, light).
constexpr uint32_t kDomGutterBidRamp[2][4] = {{0xFF1A3A6E, 0xFF20509A, 0xFF2666C4, 0xFF2C7AE0},
                                              {0xFF7C9ACA, 0xFF5D81BC, 0xFF3D67AD, 0xFF1E4E9E}};
constexpr uint32_t kDomGutterAskRamp[2][4] = {{0xFF4E100C, 0xFF701612, 0xFF921C18, 0xFFB4221E},
                                              {0xFFD07D77, 0xFFC35D55, 0xFFB53D34, 0xFFA81C12}};

struct DomGexStyle {
    const char* name;
    uint32_t light;
    uint32_t dark;
};
// Names and colours of the gamma levels by kind; anything else is a plain "GEX" level.
constexpr DomGexStyle kDomGexStyles[] = {
    {QT_TR_NOOP("Call Wall"), 0xFFB91C1C, 0xFFFF4040},   {QT_TR_NOOP("Put Wall"), 0xFF15803D, 0xFF40FF80},
    {QT_TR_NOOP("Gamma Flip"), 0xFFB45309, 0xFFFFA040},  {QT_TR_NOOP("Max Pain"), 0xFFA21CAF, 0xFFD060D0},
    {QT_TR_NOOP("Vol Trigger"), 0xFF854D0E, 0xFFFFD040}, {QT_TR_NOOP("Exp Move +"), 0xFF0F766E, 0xFF6FBFB8},
    {QT_TR_NOOP("Exp Move -"), 0xFF0F766E, 0xFF6FBFB8},  {QT_TR_NOOP("Vanna"), 0xFF6D28D9, 0xFFB08AE0},
    {QT_TR_NOOP("Charm"), 0xFF92400E, 0xFFD9B36B},
};
constexpr DomGexStyle kDomGexOther = {QT_TR_NOOP("GEX"), 0xFF5C6270, 0xFF9AA0AA};

const DomGexStyle& domGexStyle(int32_t kind) {
    return kind >= 0 && kind < int32_t(std::size(kDomGexStyles)) ? kDomGexStyles[kind] : kDomGexOther;
}

void domGutterStroke(SkCanvas* c, const SkRect& r, uint32_t colour) {
    SkPaint p(colour);
    p.setStroke(true);
    p.setStrokeWidth(1);
    c->drawRect(r, p);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Feeds from the main window.

void DomV2Window::setGexLevels(const QList<RavozivGexLevel>& levels) {
    m_d->gexLevels = levels;
    m_d->needsRepaint = true;
    update();
}

void DomV2Window::setGexStatus(const QString& status) {
    if (status == m_d->gexStatus)
        return;
    m_d->gexStatus = status;
    m_d->needsRepaint = true;
    update();
}

void DomV2Window::setMag7State(const QList<Mag7Leg>& legs, double legNorm, const QList<Mag7Candle>& candles,
                               double basketTick) {
    if (!(legNorm > 1e-9))
        legNorm = 1.0;
    if (!(basketTick > 1e-12))
        basketTick = 1.0;
    const QList<Mag7Candle> kept = m_d->minimalMode ? QList<Mag7Candle>{} : candles;
    const auto sameLegs = [&] {
        if (legs.size() != m_d->mag7Legs.size())
            return false;
        for (qsizetype i = 0; i < legs.size(); ++i) {
            const Mag7Leg& a = legs[i];
            const Mag7Leg& b = m_d->mag7Legs[i];
            if (a.symbol != b.symbol || a.letter != b.letter || a.pressure != b.pressure || a.weight != b.weight ||
                a.spare != b.spare)
                return false;
        }
        return true;
    };
    if (legNorm == m_d->mag7LegNorm && basketTick == m_d->mag7BasketTick && sameLegs() && kept == m_d->mag7Candles)
        return;
    m_d->mag7Legs = legs;
    m_d->mag7LegNorm = legNorm;
    m_d->mag7Candles = kept;
    m_d->mag7BasketTick = basketTick;
    ++m_d->mag7Version;
    if (m_d->mag7Enabled) {
        m_d->needsRepaint = true;
        update();
    }
}

void DomV2Window::setReconTapeStyle(int style) {
    style = std::clamp(style, 0, 2);
    if (style == m_d->reconTapeStyle)
        return;
    m_d->reconTapeStyle = style;
    m_d->layoutValid = false;
    update();
}

// ---------------------------------------------------------------------------------------
// Side column, volume buckets and tape strip.

void DomV2Window::State::drawSideColumnCached(SkCanvas* c, DomSideColumnCache& cache, uint64_t version, const SkRect& r,
                                              const double* extraKey, const std::function<void(SkCanvas*)>& paint) {
    uint64_t key = version;
    const auto mix = [&key](double v) { key = key * 1099511628211ULL ^ std::bit_cast<uint64_t>(v); };
    mix(r.fLeft);
    mix(r.width());
    mix(r.fTop);
    mix(r.height());
    if (extraKey)
        mix(*extraKey);
    const int left = int(std::floor(r.fLeft)), top = int(std::floor(r.fTop));
    if (!(cache.valid && cache.key == key)) {
        const int w = int(std::ceil(r.fRight)) - left, h = int(std::ceil(r.fBottom)) - top;
        if (w < 1 || h < 1) {
            cache = {};
            return;
        }
        if (!cache.surface || cache.pixels.width() != w || cache.pixels.height() != h) {
            cache.image.reset();
            cache.surface.reset();
            cache.pixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            if (cache.pixels.isNull())
                return;
            cache.surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), cache.pixels.bits(),
                                                   size_t(cache.pixels.bytesPerLine()));
            if (!cache.surface)
                return;
            // A read-only view of the layer's pixels: the blit reads them without a copy.
            cache.image = SkImage::adopt(QImage(cache.pixels.constBits(), w, h, cache.pixels.bytesPerLine(),
                                                QImage::Format_ARGB32_Premultiplied));
        }
        SkCanvas* layer = cache.surface->getCanvas();
        layer->save();
        layer->clear(SK_ColorTRANSPARENT);
        layer->translate(float(-left), float(-top));
        paint(layer);
        layer->restore();
        cache.surface->endPainting();
        cache.valid = true;
        cache.key = key;
        ++sideColumnCacheRepaints;
    }
    if (cache.image)
        c->drawImage(cache.image, float(left), float(top));
}

void DomV2Window::State::paintMag7Footprint(SkCanvas* c, const SkRect& r) {
    c->drawRect(r, SkPaint(pal(10)));
    if (mag7Candles.isEmpty())
        return;
    double maxTotal = 1.0;
    int64_t pocKey = 0;
    for (const Mag7Candle& candle : mag7Candles)
        for (auto it = candle.cbegin(); it != candle.cend(); ++it)
            if (it->first + it->second > maxTotal) {
                maxTotal = it->first + it->second;
                pocKey = it.key();
            }
    const double fadeRef = 0.6 * maxTotal;
    const SkFont font = makeMonoFontCrisp(8, false);
    const float x = r.fLeft, y = r.fTop, w = r.width(), h = r.height();
    const float centreY = y + h / 2;
    if (centreY >= y && centreY <= y + h)
        c->drawRect(SkRect::MakeLTRB(x, centreY - 0.5f, x + w, centreY + 0.5f), SkPaint(0xB082E1A2));
    c->save();
    c->clipRect(r);
    const int n = int(mag7Candles.size());
    const float colW = std::clamp((w - 6) / float(n), 26.0f, 46.0f);
    char buf[24];
    for (int i = 0; i < n; ++i) {
        const float right = x + w - 3 - float(n - 1 - i) * colW;
        if (right < x || right - colW > x + w)
            continue;
        const Mag7Candle& candle = mag7Candles[i];
        for (auto it = candle.cbegin(); it != candle.cend(); ++it) {
            const double total = it->first + it->second;
            if (total < 1)
                continue;
            const float rowTop = centreY - 13.0f * float(it.key() - pocKey) - 6.5f;
            if (rowTop < y - 13 || rowTop > y + h)
                continue;
            std::snprintf(buf, sizeof buf, "%d", int(total));
            const double ratio = total / fadeRef;
            const int alpha = ratio < 0 ? 110 : int(110 + 145 * std::min(ratio, 1.0));
            SkPaint tp(withAlpha(it->first >= it->second ? 0xFF3A78C8u : 0xFFC020C0u, alpha));
            tp.setAntiAlias(true);
            drawCachedText(c, buf, std::round(right - measureAscii(font, buf, std::strlen(buf)) - 2),
                           std::round(rowTop + 6.5f + 0.36f * 8), font, tp);
        }
    }
    c->restore();
}

void DomV2Window::State::paintDepthProfile(SkCanvas* c, Frame& f, const SkRect& r) {
    const bool light = currentThemeRef() == Theme::Light;
    const double t = tickSize > 0 ? tickSize : (baseTick > 0 ? baseTick : 0.25) * std::max(1, tickGroup);
    double lo = 1e18, hi = -1e18;
    uint32_t maxSize = 1;
    for (const auto* map : {&depthProfileBids, &depthProfileAsks})
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            const double p = double(it.key()) / 1e6;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
            maxSize = std::max(maxSize, it.value());
        }
    c->drawRect(r, SkPaint(pal(9)));
    const float availH = float(f.H - 86);
    const float S = r.width();
    depthProfileLo = lo;
    depthProfileHi = hi;
    if (!(hi > lo))
        return;
    const double range = hi - lo;
    const double invMax = 1.0 / double(maxSize);
    const float barH = t > 0 ? std::max(float(t * availH / range + 0.6), 1.0f) : 2.0f;
    c->save();
    c->clipRect(r);
    const auto paintMap = [&](const QHash<qint64, uint32_t>& map, const uint32_t* ramp) {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const double cr = std::min(double(it.value()) * invMax, 1.0);
            const int steps = int(std::ceil(4 * cr));
            const int step = steps < 1 ? 0 : std::min(steps, 4) - 1;
            const float len = std::clamp(S * float(cr), 1.0f, S);
            const float top = rowsTop + float((hi - double(it.key()) / 1e6) / range) * availH - barH / 2;
            c->drawRect(SkRect::MakeXYWH(r.fLeft, top, len, barH), SkPaint(ramp[step]));
        }
    };
    paintMap(depthProfileBids, kDomGutterBidRamp[light ? 1 : 0]);
    paintMap(depthProfileAsks, kDomGutterAskRamp[light ? 1 : 0]);
    c->restore();
}

void DomV2Window::State::paintDepthProfileOverlays(SkCanvas* c, Frame& f, const SkRect& r) {
    const double lo = depthProfileLo, hi = depthProfileHi;
    if (!(lo < hi))
        return;
    const double range = hi - lo;
    const float availH = float(f.H - 86);
    const auto yOf = [&](double p) { return rowsTop + float((hi - p) / range) * availH; };
    c->save();
    c->clipRect(r);
    if (centerPrice > 0 && !rows.empty()) {
        const float a = yOf(rows.front().price), b = yOf(rows.back().price);
        domGutterStroke(c, SkRect::MakeXYWH(r.fLeft + 0.5f, std::min(a, b), r.width() - 1, std::fabs(a - b)),
                        withAlpha(pal(13), 0xCC));
    }
    const double ref = (bestBid > 0 && bestAsk > 0) ? (bestBid + bestAsk) / 2 : centerPrice;
    if (ref >= lo && ref <= hi)
        c->drawRect(SkRect::MakeLTRB(r.fLeft, yOf(ref) - 0.5f, r.fRight, yOf(ref) + 0.5f), SkPaint(0xFFFFC24D));
    const std::vector<DomFlowMark>& marks = flowDetector.marks;
    if (!marks.empty() && lastBookChangeMs >= 1 && f.now - lastBookChangeMs <= 5000 && flowMarksMs >= 1 &&
        f.now - flowMarksMs <= 5000) {
        for (const DomFlowMark& m : marks) {
            if (m.stage == 2 && !(m.fadeFromMs >= 1 && f.now - m.fadeFromMs < flowDetector.config.fadeMs))
                continue;
            if (m.price < lo || m.price > hi)
                continue;
            const uint32_t colour = withAlpha(m.bidSide ? pal(43) : pal(46), m.stage == 1   ? 0xFF
                                                                             : m.stage == 0 ? 0xB0
                                                                                            : 0x70);
            if (m.kind == 1 && m.price2 >= lo && m.price2 <= hi) {
                const float a = yOf(m.price), b = yOf(m.price2);
                c->drawRect(SkRect::MakeXYWH(r.fRight - 4, std::min(a, b), 1, std::max(std::fabs(a - b), 1.0f)),
                            SkPaint(colour));
            }
            const float y = yOf(m.price);
            c->drawRect(SkRect::MakeLTRB(r.fRight - 5, y - 1, r.fRight - 2, y + 1), SkPaint(colour));
        }
    }
    c->restore();
}

void DomV2Window::State::paintGutter(SkCanvas* c, Frame& f) {
    const float ladderH = rowHeight * float(rowCount);
    const auto rect = [&](const DomCol& col) { return QRectF(col.x, rowsTop, col.w, ladderH); };
    lastSceneColumns = {rect(f.recon), rect(f.side), rect(f.volBuckets), rect(f.tapeStrip),
                        rect(f.ps),    f.coreX0,     f.coreEnd};
    const float S = f.side.w;
    const float availH = float(f.H - 86);
    const SkRect side = SkRect::MakeXYWH(f.side.x, rowsTop, S, availH);
    const SkFont titleFont = makeMonoFontCrisp(8.5f, false);
    const auto title = [&](const QByteArray& text) {
        domGutterStroke(c, side, pal(6));
        SkPaint tp(0xFF6A6A72);
        tp.setAntiAlias(true);
        drawCachedText(c, text.constData(), std::round(f.side.x + 2), std::round(rowsTop - 3), titleFont, tp);
    };
    const bool gpu = gpuActive && gpuCanvas;
    if (mag7Enabled && S > 4) {
        if (mag7Candles.isEmpty()) {
            paintMag7Footprint(c, side);
            mag7Cache = {};
        } else if (gpu) {
            paintMag7Footprint(c, side);
            mag7Cache.valid = false;
        } else {
            drawSideColumnCached(c, mag7Cache, mag7Version, side, nullptr,
                                 [&](SkCanvas* layer) { paintMag7Footprint(layer, side); });
        }
        title((isEurexSymbol(symbol) ? tr_("FDAX FOOTPRINT") : tr_("MAG7 FOOTPRINT")).toUtf8());
    } else if (S > 4 && (!depthProfileBids.isEmpty() || !depthProfileAsks.isEmpty())) {
        if (gpu) {
            paintDepthProfile(c, f, side);
            depthProfileCache.valid = false;
        } else {
            const double t = tickSize > 0 ? tickSize : (baseTick > 0 ? baseTick : 0.25) * std::max(1, tickGroup);
            drawSideColumnCached(c, depthProfileCache, depthProfileVersion, side, &t,
                                 [&](SkCanvas* layer) { paintDepthProfile(layer, f, side); });
        }
        paintDepthProfileOverlays(c, f, side);
        title(tr_("BOOK").toUtf8());
    }

    // Row-aligned layer: open through the gamma levels.
    c->save();
    const float frac = float(scrollFrac) * rowHeight;
    if (std::fabs(frac) > 0.01f) {
        c->clipRect(SkRect::MakeLTRB(0, rowsTop, float(f.W), rowsTop + rowHeight * float(rowCount)));
        c->translate(0, frac);
    }
    const double step = rowStep();
    // The strips beside the side column, in their order.
    for (const auto& strip : strips.columns())
        if (strip->place().w > 0)
            strip->paintOverlay(c, f);
}

// ---------------------------------------------------------------------------------------
// Gamma levels: lines inside the ladder, stacked markers at the edge beyond it.

void DomV2Window::State::paintGexLevels(SkCanvas* c, Frame& f) {
    if (!gexEnabled)
        return;
    const SkFont font(monoTypeface(), 9);
    const bool light = currentThemeRef() == Theme::Light;
    if (gexLevels.isEmpty()) {
        if (gexStatus.isEmpty())
            return;
        const QByteArray t = gexStatus.toUtf8();
        const float w = font.measureText(t.constData(), size_t(t.size()), SkTextEncoding::kUTF8);
        c->drawRoundRect(SkRect::MakeLTRB(f.coreX0, rowsTop + 2, f.coreX0 + w + 8, rowsTop + 17), 3, 3,
                         SkPaint(withAlpha(pal(24), 0xCC)));
        SkPaint tp(pal(25));
        tp.setAntiAlias(true);
        c->drawSimpleText(t.constData(), size_t(t.size()), SkTextEncoding::kUTF8, std::round(f.coreX0 + 4),
                          std::round(rowsTop + 12), font, tp);
        return;
    }
    // The lower edge is the ladder's last row: the area below it belongs to the tape-delta
    // strip, which would paint over markers placed further down.
    const float bottom = rowsTop + std::min(float(f.H - 86), rowHeight * float(rowCount));
    int above = 0, below = 0;
    for (const RavozivGexLevel& level : gexLevels) {
        if (!(level.price > 0))
            continue;
        const DomGexStyle& style = domGexStyle(level.kind);
        const uint32_t colour = light ? style.light : style.dark;
        const float yLine = priceLineY(level.price);
        if (yLine < rowsTop || yLine > bottom) {
            const bool up = yLine < rowsTop;
            drawGexEdgeMarker(c, font, tr_(style.name), level.price, colour, up, up ? above++ : below++, f.coreX0,
                              f.coreEnd, rowsTop, bottom, f.priceDecimals);
        } else {
            // The name is the trader's language; a '%' in it would be read as a conversion.
            const QByteArray name = tr_(style.name).toUtf8().replace('%', "%%");
            char format[96];
            std::snprintf(format, sizeof format, "%s  %%.%df", name.constData(), f.priceDecimals);
            drawPriceLine(c, f, level.price, colour, format, nullptr, -1);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Tape-delta strip: buy and sell volume per five seconds, their delta and its running sum.

void DomV2Window::State::paintTapeDeltaStrip(SkCanvas* c, Frame& f) {
    const float W = float(f.W);
    const float y0 = float(f.H - 14 - 46), y1 = float(f.H - 14), ym = y0 + 23;
    c->drawRect(SkRect::MakeLTRB(0, y0, W, y1), SkPaint(pal(12)));
    c->drawRect(SkRect::MakeLTRB(0, y0, W, y0 + 1), SkPaint(pal(15)));
    c->drawRect(SkRect::MakeLTRB(0, ym, W, ym + 1), SkPaint(0x40D0D0D8));

    if (!tsTrades.empty()) {
        const float R = W - 58;
        const int n = std::max(4, int((R - 4) / 26));
        int64_t latest = tsTrades.front().atMs, earliest = latest;
        for (const TsTrade& t : tsTrades) {
            latest = std::max(latest, t.atMs);
            earliest = std::min(earliest, t.atMs);
        }
        const int64_t newest = latest / 5000;
        const int64_t oldest = earliest / 5000;
        const int64_t start = tsTrades.size() >= 2048 ? std::min(newest, oldest + 1) : INT64_MIN;
        std::vector<double>& buys = scratchA;
        std::vector<double>& sells = scratchB;
        buys.assign(size_t(n), 0.0);
        sells.assign(size_t(n), 0.0);
        for (const TsTrade& t : tsTrades) {
            const int64_t i = newest - t.atMs / 5000;
            if (i >= 0 && i < n)
                (t.buy ? buys : sells)[size_t(i)] += t.size;
        }
        int count = 0;
        double sum = 0;
        std::vector<double> values;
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
                const long long d = std::llround(buy - sell);
                const float h = buy >= sell ? hb : hs;
                if (h >= 11 && d != 0) {
                    std::snprintf(buf, sizeof buf, "%+lld", d);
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
            long long cum = 0, lo = 0, hi = 0;
            std::vector<std::pair<float, long long>> points;
            for (int i = n - 1; i >= 0; --i) {
                if (newest - i < start)
                    continue;
                cum += std::llround(buys[size_t(i)] - sells[size_t(i)]);
                points.emplace_back(R - 26.0f * (float(i) + 0.5f), cum);
                lo = std::min(lo, cum);
                hi = std::max(hi, cum);
            }
            if (points.size() >= 2) {
                const double range = double(std::max(hi - lo, 1LL));
                const auto py = [&](long long v) {
                    return (y1 - 4) - float(double(v - lo) / range) * ((y1 - 4) - (y0 + 4));
                };
                SkPath path;
                path.moveTo(points.front().first, py(points.front().second));
                for (size_t k = 1; k < points.size(); ++k)
                    path.lineTo(points[k].first, py(points[k].second));
                SkPaint stroke(0x96FFFFFF);
                stroke.setStroke(true);
                stroke.setStrokeWidth(1.25f);
                stroke.setAntiAlias(true);
                c->drawPath(path, stroke);
                SkPaint dot(0xD2FFFFFF);
                dot.setAntiAlias(true);
                c->drawCircle(points.back().first, py(points.back().second), 2, dot);
            }
            char total[24];
            std::snprintf(total, sizeof total, "\xCE\x94 %+lld", cum);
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
        const char* title = titleText.constData();
        c->drawSimpleText(title, std::strlen(title), SkTextEncoding::kUTF8, 6, std::round(y0 + 11),
                          SkFont(monoTypeface(), 8.5f), tp);
    }
    // Resting peaks of the visible rows, bid side against ask side.
    const SkFont font(monoTypeface(), 9);
    const float yb = std::round(float(f.H) - 4);
    const uint64_t bid = f.visiblePeakBidTotal, ask = f.visiblePeakAskTotal;
    const double bidPct = bid + ask != 0 ? double(bid) * 100.0 / double(bid + ask) : 50.0;
    const double askPct = 100.0 - bidPct;
    const QByteArray bidBytes =
        tr_("BID %1 \u00b7 %2%").arg(qulonglong(bid)).arg(QString::number(bidPct, 'f', 0)).toUtf8();
    const QByteArray askBytes =
        tr_("%1% \u00b7 ASK %2").arg(QString::number(askPct, 'f', 0)).arg(qulonglong(ask)).toUtf8();
    const char* bidText = bidBytes.constData();
    const char* askText = askBytes.constData();
    const float wb = font.measureText(bidText, std::strlen(bidText), SkTextEncoding::kUTF8);
    const float wa = font.measureText(askText, std::strlen(askText), SkTextEncoding::kUTF8);
    SkPaint bp(toSk(kLong, 255)), sp(toSk(kShort, 255)), bar(0xFF4A4A52);
    bp.setAntiAlias(true);
    sp.setAntiAlias(true);
    bar.setAntiAlias(true);
    c->drawSimpleText(bidText, std::strlen(bidText), SkTextEncoding::kUTF8, 8, yb, font, bp);
    c->drawSimpleText("|", 1, SkTextEncoding::kUTF8, std::round(wb + 14), yb, font, bar);
    c->drawSimpleText(askText, std::strlen(askText), SkTextEncoding::kUTF8, std::round(wb + 24), yb, font, sp);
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
