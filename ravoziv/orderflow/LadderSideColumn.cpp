// The side column right of the ladder core: the whole book as a profile of resting sizes
// (bids and asks in heat ramps) over the price range the book spans, or the basket's
// footprint while the basket is shown, each painted into a layer of its own on a CPU canvas.
#include "orderflow/LadderSideColumn.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomFlowDetector.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderFlowMarks.h"
#include "orderflow/LadderFrameKeep.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

// Bid and ask heat ramps of the whole-book profile, four steps each (dark, light).
constexpr uint32_t kDomGutterBidRamp[2][4] = {{0xFF1A3A6E, 0xFF20509A, 0xFF2666C4, 0xFF2C7AE0},
                                              {0xFF7C9ACA, 0xFF5D81BC, 0xFF3D67AD, 0xFF1E4E9E}};
// The four steps match the factor 4 and the upper bound of 4 in paintBook's step calculation, so a
// change in their number has to be made in both places.
constexpr uint32_t kDomGutterAskRamp[2][4] = {{0xFF4E100C, 0xFF701612, 0xFF921C18, 0xFFB4221E},
                                              {0xFFD07D77, 0xFFC35D55, 0xFFB53D34, 0xFFA81C12}};

void domGutterStroke(SkCanvas* c, const SkRect& r, uint32_t colour) {
    SkPaint p(colour);
    p.setStroke(true);
    p.setStrokeWidth(1);
    c->drawRect(r, p);
}

} // namespace

LadderSideColumn::LadderSideColumn() = default;
LadderSideColumn::~LadderSideColumn() = default;

// Only the flags drop; surfaces and pixels are kept, and the next drawCached repaints into them if
// the size still fits.
void LadderSideColumn::invalidateLayers() {
    m_basketLayer.valid = false;
    m_bookLayer.valid = false;
}

double LadderSideColumn::profileTick(const LadderFrameView& f) {
    // The grouping applies only to the fallback: without a tick size, a base tick of 0.25 grouped
    // by 4 gives 1.0, while a tick size that is set is taken as it is.
    return f.tickSize > 0 ? f.tickSize : (f.baseTick > 0 ? f.baseTick : 0.25) * std::max(1, f.tickGroup);
}

// Paints into the cached layer only when the key changes, then blits the layer. Whatever the paint
// callback depends on has to show in the version, the rectangle or the extra key, or the layer
// must be invalidated by hand.
void LadderSideColumn::drawCached(SkCanvas* c, Layer& cache, uint64_t version, const SkRect& r, const double* extraKey,
                                  const std::function<void(SkCanvas*)>& paint) {
    uint64_t key = version;
    // The exact bits of each value go in, so even the smallest move or resize gives a new key;
    // multiplying first makes the order of the values count.
    const auto mix = [&key](double v) { key = key * 1099511628211ULL ^ std::bit_cast<uint64_t>(v); };
    mix(r.fLeft);
    mix(r.width());
    mix(r.fTop);
    mix(r.height());
    if (extraKey)
        mix(*extraKey);
    // The layer is rounded outward to whole pixels: a rectangle from 100.4 to 160.2 gets a left
    // edge of 100 and a width of 61, so no partly covered pixel is lost.
    const int left = int(std::floor(r.fLeft)), top = int(std::floor(r.fTop));
    // A caption check watching the canvas sees the layer's figures only when they are drawn.
    if (!(cache.valid && cache.key == key) || SkDrawnTextWatched()) {
        const int w = int(std::ceil(r.fRight)) - left, h = int(std::ceil(r.fBottom)) - top;
        // With no area to draw, the layer's memory is given up as well.
        if (w < 1 || h < 1) {
            cache = {};
            return;
        }
        if (!cache.surface || cache.pixels.width() != w || cache.pixels.height() != h) {
            // The image and the surface both point into the pixels, so they have to go before the
            // pixel buffer is replaced.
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
        // A reused buffer still holds the previous drawing.
        layer->clear(SK_ColorTRANSPARENT);
        // The callback goes on using the ladder's own coordinates: with a left edge of 100, x =
        // 100 lands on the layer's first pixel column.
        layer->translate(float(-left), float(-top));
        paint(layer);
        layer->restore();
        cache.surface->endPainting();
        // The layer counts as valid only now that it has been painted in full.
        cache.valid = true;
        cache.key = key;
        ++m_cacheRepaints;
    }
    if (cache.image)
        c->drawImage(cache.image, float(left), float(top));
}

bool LadderSideColumn::setBasket(const QList<Mag7Candle>& candles, double basketTick) {
    // The version rises only on a real change, so handing in the same candles again costs no
    // repaint.
    if (basketTick == m_basketTick && candles == m_basket)
        return false;
    m_basket = candles;
    m_basketTick = basketTick;
    ++m_basketVersion;
    return true;
}

void LadderSideColumn::paintBasket(SkCanvas* c, const LadderFrameView& f, const SkRect& r) {
    const QList<Mag7Candle>& mag7Candles = m_basket;
    c->drawRect(r, SkPaint(pal(10)));
    if (mag7Candles.isEmpty())
        return;
    // Starting at 1 keeps the fade's divisor above zero. The price with the largest single total
    // in any candle becomes the row at mid-height; on a tie the first one found stays.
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
    // Columns fill from the right, with the last candle outermost. At a width of 206, ten candles
    // would get 20 pixels each and are held to 26, so the first ones fall off the left edge and
    // are skipped below.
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
            // Each key step is a row of 13 pixels counted from the busiest price, higher keys
            // upward: a key two above it is centred 26 pixels over the middle line.
            const float rowTop = centreY - 13.0f * float(it.key() - pocKey) - 6.5f;
            if (rowTop < y - 13 || rowTop > y + h)
                continue;
            std::snprintf(buf, sizeof buf, "%d", int(total));
            const double ratio = total / fadeRef;
            // Full strength is reached at 60% of the largest total: with a maximum of 500 the
            // reference is 300, so a total of 150 gets an alpha of 182 and anything from 300 up
            // gets 255.
            const int alpha = ratio < 0 ? 110 : int(110 + 145 * std::min(ratio, 1.0));
            SkPaint tp(withAlpha(it->first >= it->second ? 0xFF3A78C8u : 0xFFC020C0u, alpha));
            tp.setAntiAlias(true);
            // Figures are aligned to the right, 2 pixels inside their column; the 0.36 of the font
            // size lowers the baseline so that the digits sit around the row's middle.
            drawCachedText(c, buf, std::round(right - measureAscii(font, buf, std::strlen(buf)) - 2),
                           std::round(rowTop + 6.5f + 0.36f * 8), font, tp);
        }
    }
    c->restore();
}

void LadderSideColumn::paintBook(SkCanvas* c, const LadderFrameView& f, const SkRect& r) {
    const bool light = f.light;
    const double t = profileTick(f);
    const QHash<qint64, uint32_t>& depthProfileBids = *f.depthProfileBids;
    const QHash<qint64, uint32_t>& depthProfileAsks = *f.depthProfileAsks;
    const float rowsTop = f.rowsTop;
    // The limits start inverted, so an empty book fails the range check below just as a book with
    // a single price does, and only the background is painted.
    double lo = 1e18, hi = -1e18;
    uint32_t maxSize = 1;
    for (const auto* map : {&depthProfileBids, &depthProfileAsks})
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            const double p = domKeyPrice(it.key());
            lo = std::min(lo, p);
            hi = std::max(hi, p);
            maxSize = std::max(maxSize, it.value());
        }
    c->drawRect(r, SkPaint(pal(9)));
    const float availH = float(f.H - 86);
    const float S = r.width();
    // Kept for paintBookOverlays, which also runs on frames that reuse the layer and has to place
    // prices on the same scale.
    m_profileLo = lo;
    m_profileHi = hi;
    if (!(hi > lo))
        return;
    const double range = hi - lo;
    const double invMax = 1.0 / double(maxSize);
    // A bar is one tick high plus a little overlap: a tick of 0.25 over a range of 50 and 800
    // pixels gives 4.6. Wide ranges still get at least one pixel.
    const float barH = t > 0 ? std::max(float(t * availH / range + 0.6), 1.0f) : 2.0f;
    c->save();
    c->clipRect(r);
    // In price order: bars taller than a row overlap, and the hash's order would stack them
    // differently from run to run.
    const auto paintMap = [&](const QHash<qint64, uint32_t>& map, const uint32_t* ramp) {
        // The scratch vector is a member, so its memory is reused from one paint to the next.
        m_byPrice.clear();
        m_byPrice.reserve(size_t(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            m_byPrice.emplace_back(it.key(), it.value());
        std::sort(m_byPrice.begin(), m_byPrice.end());
        for (const auto& [key, size] : m_byPrice) {
            const double cr = std::min(double(size) * invMax, 1.0);
            // The share of the largest size picks the ramp step: with a maximum of 400, a size of
            // 90 takes the first step and 210 the third. A size of zero still takes the first
            // step, one pixel long.
            const int steps = int(std::ceil(4 * cr));
            const int step = steps < 1 ? 0 : std::min(steps, 4) - 1;
            const float len = std::clamp(S * float(cr), 1.0f, S);
            // The highest price sits at the top of the rows and the lowest at the bottom of the
            // available height, each bar centred on its price.
            const float top = rowsTop + float((hi - domKeyPrice(key)) / range) * availH - barH / 2;
            c->drawRect(SkRect::MakeXYWH(r.fLeft, top, len, barH), SkPaint(ramp[step]));
        }
    };
    paintMap(depthProfileBids, kDomGutterBidRamp[light ? 1 : 0]);
    // Asks go on second, so they cover the bids where bars overlap.
    paintMap(depthProfileAsks, kDomGutterAskRamp[light ? 1 : 0]);
    c->restore();
}

void LadderSideColumn::paintBookOverlays(SkCanvas* c, const LadderFrameView& f, const SkRect& r) {
    const double lo = m_profileLo, hi = m_profileHi;
    const float rowsTop = f.rowsTop;
    const double centerPrice = f.centerPrice, bestBid = f.bestBid, bestAsk = f.bestAsk;
    const std::vector<DomLadderTypes::LadderRow>& rows = *f.rows;
    // Without a price range from paintBook there is no scale to place anything on.
    if (!(lo < hi))
        return;
    const double range = hi - lo;
    const float availH = float(f.H - 86);
    const auto yOf = [&](double p) { return rowsTop + float((hi - p) / range) * availH; };
    c->save();
    c->clipRect(r);
    if (f.centred && !rows.empty()) {
        // The box marks the part of the book that the ladder's rows show. Its half-pixel inset
        // keeps the one-pixel stroke inside the column's sides.
        const float a = yOf(rows.front().price), b = yOf(rows.back().price);
        domGutterStroke(c, SkRect::MakeXYWH(r.fLeft + 0.5f, std::min(a, b), r.width() - 1, std::fabs(a - b)),
                        withAlpha(pal(13), 0xCC));
    }
    // A quote of 0 counts as missing; unless both sides are there, the line falls back to the
    // frame's centre price.
    const double ref = (bestBid != 0 && bestAsk != 0) ? (bestBid + bestAsk) / 2 : centerPrice;
    if (ref >= lo && ref <= hi)
        c->drawRect(SkRect::MakeLTRB(r.fLeft, yOf(ref) - 0.5f, r.fRight, yOf(ref) + 0.5f), SkPaint(0xFFFFC24D));
    if (flowMarksFresh(f)) {
        for (const DomFlowMark& m : *f.flowMarks) {
            if (!flowMarkShows(f, m))
                continue;
            if (m.price < lo || m.price > hi)
                continue;
            const uint32_t colour = withAlpha(m.bidSide ? pal(43) : pal(46), m.stage == 1   ? 0xFF
                                                                             : m.stage == 0 ? 0xB0
                                                                                            : 0x70);
            // The span line needs both ends within the profile's range; otherwise only the short
            // dash at the first price is drawn.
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

// Sums up what the overlay would show as one number, so equal keys stand for an equal picture. Its
// branches follow those of paintOverlay, and something new read there has to be mixed in here too.
uint64_t LadderSideColumn::prepareOverlay(const LadderFrameView& f) {
    if (!f.depthProfileBids || !f.depthProfileAsks || !f.rows)
        return 1; // nothing drawn
    uint64_t key = 14695981039346656037ull;
    const auto mix = [&key](const auto& v) {
        // Values are hashed byte by byte, so a type with padding must not be passed in: its unused
        // bytes could change the key by themselves.
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof v; ++i)
            key = (key ^ p[i]) * 1099511628211ull;
    };
    const float S = place().w;
    mix(place().x);
    mix(S);
    mix(f.rowsTop);
    mix(f.H);
    if (f.mag7Enabled && S > 4) {
        // The candles' layer is drawn from the basket alone.
        mix(1);
        mix(m_basket.isEmpty());
        mix(m_basketVersion);
        mix(f.eurexBasket);
    } else if (S > 4 && (!f.depthProfileBids->isEmpty() || !f.depthProfileAsks->isEmpty())) {
        // The marks beside the profile, as the paint reads them.
        const bool marksShown = flowMarksFresh(f);
        mix(marksShown);
        if (marksShown)
            mixFlowMarksInSight(f, mix);
        // The constants 1, 2 and 3 keep the basket, the book and the empty column apart.
        mix(2);
        mix(f.depthProfileVersion);
        // The derived tick goes in rather than its sources, so a change that leaves the bar height
        // alone keeps the key.
        mix(profileTick(f));
        mix(f.light);
        mix(f.centerPrice);
        // The first and last rows are enough, since the box spans just these two prices.
        mix(f.rows->empty() ? 0.0 : f.rows->front().price);
        mix(f.rows->empty() ? 0.0 : f.rows->back().price);
        mix(f.bestBid);
        mix(f.bestAsk);
    } else {
        mix(3);
    }
    // Zero is never returned; a hash that comes out as 0 becomes 1.
    return key ? key : 1;
}

void LadderSideColumn::paintOutline(SkCanvas* c, const LadderFrameView& f, const SkRect& r) {
    // Cut, the stroke walks the cut's spans down the whole column, many times the work of filling
    // its few pixels within the cut: the pixels it covers are filled instead.
    if (f.keep && f.keep->roundTiles() && c->getTotalMatrix().isIdentity() && m_outline.find(r, pal(6))) {
        // The runs are whole device pixels, which is why this path is taken only under an identity
        // matrix; otherwise the plain stroke at the end does the work.
        const SkPaint edge(pal(6));
        for (const QRect& run : m_outline.rects())
            fillPiecesWithinCut(
                c, SkRect::MakeXYWH(float(run.x()), float(run.y()), float(run.width()), float(run.height())), edge,
                f.keep);
        ++m_outlinesLaid;
        return;
    }
    domGutterStroke(c, r, pal(6));
}

void LadderSideColumn::paintOverlay(SkCanvas* c, const LadderFrameView& f) {
    if (!f.depthProfileBids || !f.depthProfileAsks || !f.rows)
        return;
    const float rowsTop = f.rowsTop;
    const float S = place().w;
    const float availH = float(f.H - 86);
    const SkRect side = SkRect::MakeXYWH(place().x, rowsTop, S, availH);
    const SkFont titleFont = makeMonoFontCrisp(8.5f, false);
    // The outline goes on together with the title, after the content, so it lies over the bars and
    // is absent when the column has nothing to show.
    const auto title = [&](const QByteArray& text) {
        paintOutline(c, f, side);
        SkPaint tp(0xFF6A6A72);
        tp.setAntiAlias(true);
        drawCachedText(c, text.constData(), std::round(place().x + 2), std::round(rowsTop - 3), titleFont, tp);
    };
    const bool gpu = f.gpu;
    if (f.mag7Enabled && S > 4) {
        if (m_basket.isEmpty()) {
            paintBasket(c, f, side);
            // An empty basket is just a background fill, drawn directly, so its layer's memory is
            // released.
            m_basketLayer = {};
        } else if (gpu) {
            paintBasket(c, f, side);
            // The GPU path draws straight to the canvas; marking the layer invalid makes a later
            // switch to the CPU path repaint it.
            m_basketLayer.valid = false;
        } else {
            drawCached(c, m_basketLayer, m_basketVersion, side, nullptr,
                       [&](SkCanvas* layer) { paintBasket(layer, f, side); });
        }
        title((f.eurexBasket ? tr_("FDAX FOOTPRINT") : tr_("MAG7 FOOTPRINT")).toUtf8());
    } else if (S > 4 && (!f.depthProfileBids->isEmpty() || !f.depthProfileAsks->isEmpty())) {
        if (gpu) {
            paintBook(c, f, side);
            m_bookLayer.valid = false;
        } else {
            // Bar heights depend on the tick, which can change while the book's version stands
            // still, so it joins the key.
            const double t = profileTick(f);
            drawCached(c, m_bookLayer, f.depthProfileVersion, side, &t,
                       [&](SkCanvas* layer) { paintBook(layer, f, side); });
        }
        // Drawn outside the layer because quotes, rows and flow marks can move while the book
        // stays the same. It has to follow the book, whose paint sets the price range.
        paintBookOverlays(c, f, side);
        title(tr_("BOOK").toUtf8());
    }
}

} // namespace quorvane
