// The reconstructed tape's cells, drawn from the tape levels the trade ingest keeps.
#include "orderflow/LadderReconTapeColumn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

float LadderReconTapeColumn::width(const LadderFrameView& view, float) const {
    return (m_shown && !view.minimalMode) ? std::max(std::min(view.C * 0.11f, 58.0f), 46.0f) : 0.0f;
}

namespace {
// Buckets untouched for this many fade spans are dropped.
constexpr int64_t kReconKeepFactor = 10;
} // namespace

void LadderReconTapeColumn::setSymbolRules(int groupTicks, double bigPrintSize, bool adaptiveBigPrint) {
    m_groupTicks = groupTicks;
    m_bigPrintSize = bigPrintSize;
    m_adaptiveBigPrint = adaptiveBigPrint;
}

void LadderReconTapeColumn::addPrint(double price, double size, bool buy, double tick, int64_t seq,
                                     double avgPrintSize, int64_t fadePrints) {
    // The first print of a bucket creates its level. litAt and paintCell find it again by rounding
    // the row's price to the nearest multiple of tick times group: with a 0.25 tick and 4 ticks,
    // rows 99.50 to 100.25 all read bucket 100.
    DomLadderTypes::RTapeLevel& level = m_levels[domBucketKey(price, tick * m_groupTicks)];
    level.lastSeq = level.touchSeq = seq;
    level.lastBuy = buy;
    level.lastSize = size;
    level.volume += size;
    level.delta += buy ? size : -size;
    const double threshold = m_adaptiveBigPrint ? std::max(40.0 * avgPrintSize, 1e-9) : m_bigPrintSize;
    // Volume adds up over the bucket's whole life, not one fade, so small prints can make it big
    // too; it then stays big until it is dropped, even if the threshold rises.
    if (!level.big && level.volume >= threshold)
        level.big = true;
    // The sweep walks the whole map, so it runs once in 256 prints. With fadePrints 30, a bucket
    // last hit at 200 goes at 512 (312 > 300). Ten spans exceed the three a big bucket stays lit,
    // so no lit bucket is lost.
    if (seq % 256 == 0) {
        const int64_t keep = fadePrints * kReconKeepFactor;
        for (auto it = m_levels.begin(); it != m_levels.end();)
            it = (seq - it->lastSeq > keep) ? m_levels.erase(it) : std::next(it);
    }
}

uint64_t LadderReconTapeColumn::inputsKey(const LadderFrameView& f) const {
    // The side of the reference (the inside market's mid, else the last print) picks a cell's
    // colour; the mean print size its weight.
    uint64_t h = 14695981039346656037ull;
    // FNV-1a over the raw bytes, in order, so a swapped bid and ask give another key.
    const auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    const double values[] = {f.bestBid, f.bestAsk, f.lastTradePrice, f.avgPrintSize, f.tickSize};
    const int64_t counts[] = {f.tapeFadePrints, m_style, m_groupTicks};
    mix(values, sizeof values);
    mix(counts, sizeof counts);
    return h;
}

bool LadderReconTapeColumn::litAt(const LadderFrameView& f, double price, int64_t seq) const {
    const double b = (f.tickSize > 0 ? f.tickSize : 0.25) * m_groupTicks;
    const auto it = m_levels.constFind(domPriceKey(b > 0 ? b * std::round(price / b) : price));
    // A print after `seq` has overwritten lastSeq, so the state at `seq` is no longer known and
    // the answer is dark.
    if (it == m_levels.cend() || seq < it->lastSeq)
        return false;
    // With a fade of 20, a bucket last hit at 100 is lit through 119, a big one through 159.
    const uint64_t window = uint64_t(f.tapeFadePrints) * (it->big ? 3u : 1u);
    return uint64_t(seq - it->lastSeq) < window;
}

void LadderReconTapeColumn::markDirtyRows(const LadderFrameView& f, std::vector<uint8_t>& dirty, int& count) {
    const uint64_t key = inputsKey(f);
    if (!(place().w > 0) || (f.printSeq == m_paintedSeq && key == m_paintedKey))
        return;
    // A bucket lit then and dark now is cleared; a bucket lit now fades on (or was printed on).
    const std::vector<DomLadderTypes::LadderRow>& rows = *f.layerRows;
    // Last hit at 100 with a fade of 20, painted at 118, now 121: dark now but lit at 118, so the
    // row is redrawn once to clear it. Rows already marked are skipped, so count rises once per
    // row.
    for (size_t i = 0; i < rows.size() && i < dirty.size(); ++i)
        if (!dirty[i] && (litAt(f, rows[i].price, f.printSeq) || litAt(f, rows[i].price, m_paintedSeq))) {
            dirty[i] = 1;
            ++count;
        }
    // Stored after the loop, since litAt needs the previous paint's count there.
    m_paintedSeq = f.printSeq;
    m_paintedKey = key;
}

void LadderReconTapeColumn::layerRebuilt(const LadderFrameView& f, bool) {
    m_paintedSeq = f.printSeq;
    m_paintedKey = inputsKey(f);
}

// Runs before the cells: paintCell sizes the blocks by m_scale and picks the gold figure by m_max.
// Both start at zero, so an early return leaves no scale from the last paint.
void LadderReconTapeColumn::beginPaint(const LadderFrameView& f, size_t) {
    m_scale = m_max = 0;
    if (!(place().w > 0) || m_levels.isEmpty())
        return;
    std::vector<double> alive;
    for (const DomLadderTypes::RTapeLevel& lv : m_levels) {
        const uint64_t window = uint64_t(f.tapeFadePrints) * (lv.big ? 3u : 1u);
        // Unsigned, so a level whose count is ahead of the frame's wraps to a huge age and is left
        // out.
        if (uint64_t(f.printSeq - lv.lastSeq) < window && lv.volume > 0) {
            alive.push_back(lv.volume);
            m_max = std::max(m_max, lv.volume);
        }
    }
    // A percentile rather than the maximum keeps one outsized bucket from shrinking the other
    // blocks; paintCell clamps volumes above it to full width.
    m_scale = alive.empty() ? 0.0 : domPercentile(alive, 0.9);
}

void LadderReconTapeColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const DomCol& col = place();
    if (!(col.w > 0))
        return;
    const double price = cell.row->price;
    const float y = cell.y;
    const float rh = f.rowHeight;
    const double b = (f.tickSize > 0 ? f.tickSize : 0.25) * m_groupTicks;
    const auto it = m_levels.constFind(domPriceKey(b > 0 ? b * std::round(price / b) : price));
    if (it == m_levels.cend())
        return;
    const DomLadderTypes::RTapeLevel& lv = *it;
    const uint64_t window = uint64_t(f.tapeFadePrints) * (lv.big ? 3u : 1u);
    const uint64_t age = uint64_t(f.printSeq - lv.lastSeq);
    if (window == 0 || age >= window)
        return;
    const double L = 1.0 - double(age) / double(window);
    const double a = std::max(f.avgPrintSize, 1e-9);
    const double s = lv.lastSize < 0.5 * a ? 0.6 : (lv.lastSize <= 3 * a ? 0.85 : 1.0);
    // A quote of zero counts as absent. With no quotes and no last trade, the cell's own price is
    // the reference, so it takes the colour for not below.
    const double ref = (f.bestBid != 0 && f.bestAsk != 0) ? (f.bestBid + f.bestAsk) / 2
                       : f.lastTradePrice != 0            ? f.lastTradePrice
                                                        : price;
    const bool below = price < ref;
    const uint32_t sc = below ? pal(50) : pal(52);
    const bool newest = lv.touchSeq == f.printSeq;
    const float y0 = y + 0.5f, h = rh - 1, yc = y0 + h / 2, u = col.w / 5;
    const int style = m_style;

    // Text decision.
    const bool emphasised = lv.big || style == 1;
    bool text = false;
    // Blocks and big buckets keep their figure until they go dark; others lose it near half life:
    // with a window of 20, age 8 (L 0.6) shows it, age 10 (0.5) does not.
    if (rh >= 10 && lv.volume >= 1)
        text = emphasised || L > 0.55;
    const float fs = std::min(rh - 2, 9.5f);
    const SkFont font = makeMonoFontCrisp(fs, lv.big && emphasised);
    const SkFont regular = makeMonoFontCrisp(fs, false);
    char first[16], second[16];
    float w1 = 0, w2 = 0, block = 0;
    bool hasSecond = false;
    if (text) {
        domCompactVolume(first, sizeof first, "", lv.volume, false);
        w1 = measureAscii(font, first, std::strlen(first));
        hasSecond = col.w >= 52 && emphasised && std::fabs(lv.delta) >= 1;
        if (hasSecond) {
            domCompactVolume(second, sizeof second, "", lv.delta, false);
            w2 = measureAscii(regular, second, std::strlen(second));
        }
        // Measured before any drawing, because the etch ends its trail short of this block and the
        // text is placed from it.
        block = hasSecond ? w1 + w2 + 5 : w1;
    }

    if (style == 2) { // comet streaks from the aggressor's end
        const double k = newest ? 1.0 : std::clamp(0.65 * L + 0.35, 0.0, 1.0);
        for (int j = 0; j < 5; ++j) {
            // The squared fall gives, at full strength, alphas 235, 150, 84, 37 and 9 from the
            // aggressor's end.
            const double fall = 1 - 0.2 * j;
            const int alpha = int(s * k * fall * fall * 235);
            if (alpha <= 4)
                continue;
            const float sx = lv.lastBuy ? col.right() - float(j + 1) * u : col.x + float(j) * u;
            c->drawRect(SkRect::MakeXYWH(sx + 0.25f, y0, u - 0.5f, h), SkPaint(withAlpha(sc, alpha)));
        }
    } else if (style == 1) { // blocks sized by the level's volume
        const double fr = m_scale > 0 ? std::clamp(lv.volume / m_scale, 0.0, 1.0) : 0.0;
        const double t = std::clamp(0.55 * fr + 0.45, 0.0, 1.0);
        uint32_t colour = below ? domLerp(pal(41), pal(42), t) : domLerp(pal(44), pal(45), t);
        if (lv.big)
            colour = domLerp(colour, sc, 0.35);
        if (newest)
            colour = domLerp(colour, 0xFFFFFFFF, 0.25);
        // At m_scale 200 a volume of 100 fills half the width; the floor keeps a tiny volume
        // visible.
        const float bw = std::max((col.w - 2) * float(fr), 4.0f);
        c->drawRect(SkRect::MakeLTRB(col.x + 1, y0, col.x + 1 + bw, y0 + h),
                    SkPaint(withAlpha(colour, int((0.38 * L + 0.62) * 255))));
    } else { // phosphor etch: a band, a trail and a head that leave room for the text
        uint32_t band = domLerp(pal(26), sc, std::clamp(0.5 * s * L + 0.28, 0.0, 1.0));
        if (lv.big)
            band = domLerp(band, sc, 0.35);
        const float tb = std::max(float(0.75 * L + 0.25) * h, 1.5f);
        c->drawRect(SkRect::MakeLTRB(col.x, yc - tb / 2, col.right(), yc + tb / 2),
                    SkPaint(withAlpha(band, int(std::clamp(0.5 * L + 0.28, 0.0, 0.85) * 255))));
        // The head stops clear of the text, but at least 3 px in, so the trail from col.x + 1
        // never gets a negative width.
        const float xt = std::max((text ? col.right() - block - 4 : col.right()) - 4, col.x + 3);
        const float d = newest ? 2.5f : std::max(1.6f * float(L), 1.0f);
        const int trailAlpha = newest ? 0xF0 : int(std::clamp(L, 0.0, 1.0) * 210);
        const uint32_t trail =
            newest ? withAlpha(0xFFFFFFFF, 0xF0) : withAlpha(domLerp(sc, 0xFFFFFFFF, 0.4), trailAlpha);
        c->drawRect(SkRect::MakeLTRB(col.x + 1, yc - d / 2, xt, yc + d / 2), SkPaint(trail));
        const float side = std::max(d + 1.5f, 2.0f);
        c->drawRect(SkRect::MakeXYWH(xt - side / 2, yc - side / 2, side, side),
                    SkPaint(newest ? 0xFFFFFFFFu : withAlpha(sc, std::min(trailAlpha, 215) + 40)));
    }

    if (!text)
        return;
    const int alpha = int(std::clamp(0.5 * L + 0.5, 0.0, 1.0) * 235);
    // Half a unit of slack lets near ties for the largest turn gold too: with m_max 120, volumes
    // from 119.5.
    const bool gold = m_max > 0 && lv.volume >= m_max - 0.5;
    SkPaint tp(withAlpha(gold ? pal(61) : 0xFFFFFFFFu, alpha));
    tp.setAntiAlias(true);
    const float x1 = style == 1 ? col.x + 3 : style == 0 ? col.right() - block - 3 : col.x + (col.w - block) / 2;
    const float baseline = std::round(y + f.gridFontPx);
    drawCachedText(c, first, x1, baseline, font, tp);
    if (hasSecond) {
        SkPaint dp(withAlpha(lv.delta >= 0 ? 0xFF3B82F6u : 0xFFEF4444u, alpha));
        dp.setAntiAlias(true);
        // Blocks push the delta to the right edge; elsewhere it follows the first figure by the 5
        // px counted in block.
        const float x2 = style == 1 ? col.right() - w2 - 3 : x1 + w1 + 5;
        drawCachedText(c, second, x2, baseline, regular, dp);
    }
}

LadderColumnHeader LadderReconTapeColumn::header(const LadderFrameView&) const {
    if (place().w <= 0)
        return {};
    return {translatedName("TAPE"), 2, false};
}

} // namespace quorvane
