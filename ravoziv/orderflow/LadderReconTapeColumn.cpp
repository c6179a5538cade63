// The reconstructed tape's cells, drawn from the tape levels the trade ingest keeps.
#include "orderflow/LadderReconTapeColumn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

float LadderReconTapeColumn::width(const LadderFrameView& view, float) const {
    return (view.reconTapeEnabled && !view.minimalMode) ? std::max(std::min(view.C * 0.11f, 58.0f), 46.0f) : 0.0f;
}

void LadderReconTapeColumn::paintCell(SkCanvas* c, const LadderFrameView& f, const LadderRowCell& cell) {
    const DomCol& col = place();
    if (!(col.w > 0) || !f.reconTapeLevels)
        return;
    const double price = cell.row->price;
    const float y = cell.y;
    const float rh = f.rowHeight;
    const double b = (f.tickSize > 0 ? f.tickSize : 0.25) * f.reconTapeGroupTicks;
    const auto it = f.reconTapeLevels->constFind(domPriceKey(b > 0 ? b * std::round(price / b) : price));
    if (it == f.reconTapeLevels->cend())
        return;
    const DomLadderTypes::RTapeLevel& lv = *it;
    const uint64_t window = uint64_t(f.tapeFadePrints) * (lv.big ? 3u : 1u);
    const uint64_t age = uint64_t(f.printSeq - lv.lastSeq);
    if (window == 0 || age >= window)
        return;
    const double L = 1.0 - double(age) / double(window);
    const double a = std::max(f.avgPrintSize, 1e-9);
    const double s = lv.lastSize < 0.5 * a ? 0.6 : (lv.lastSize <= 3 * a ? 0.85 : 1.0);
    const double ref = (f.bestBid > 0 && f.bestAsk > 0) ? (f.bestBid + f.bestAsk) / 2
                       : f.lastTradePrice > 0           ? f.lastTradePrice
                                                        : price;
    const bool below = price < ref;
    const uint32_t sc = below ? pal(50) : pal(52);
    const bool newest = lv.touchSeq == f.printSeq;
    const float y0 = y + 0.5f, h = rh - 1, yc = y0 + h / 2, u = col.w / 5;
    const int style = f.reconTapeStyle;

    // Text decision.
    const bool emphasised = lv.big || style == 1;
    bool text = false;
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
        block = hasSecond ? w1 + w2 + 5 : w1;
    }

    if (style == 2) { // comet streaks from the aggressor's end
        const double k = newest ? 1.0 : std::clamp(0.65 * L + 0.35, 0.0, 1.0);
        for (int j = 0; j < 5; ++j) {
            const double fall = 1 - 0.2 * j;
            const int alpha = int(s * k * fall * fall * 235);
            if (alpha <= 4)
                continue;
            const float sx = lv.lastBuy ? col.right() - float(j + 1) * u : col.x + float(j) * u;
            c->drawRect(SkRect::MakeXYWH(sx + 0.25f, y0, u - 0.5f, h), SkPaint(withAlpha(sc, alpha)));
        }
    } else if (style == 1) { // blocks sized by the level's volume
        const double fr = f.reconTapeScale > 0 ? std::clamp(lv.volume / f.reconTapeScale, 0.0, 1.0) : 0.0;
        const double t = std::clamp(0.55 * fr + 0.45, 0.0, 1.0);
        uint32_t colour = below ? domLerp(pal(41), pal(42), t) : domLerp(pal(44), pal(45), t);
        if (lv.big)
            colour = domLerp(colour, sc, 0.35);
        if (newest)
            colour = domLerp(colour, 0xFFFFFFFF, 0.25);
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
    const bool gold = f.reconTapeMax > 0 && lv.volume >= f.reconTapeMax - 0.5;
    SkPaint tp(withAlpha(gold ? pal(61) : 0xFFFFFFFFu, alpha));
    tp.setAntiAlias(true);
    const float x1 = style == 1 ? col.x + 3 : style == 0 ? col.right() - block - 3 : col.x + (col.w - block) / 2;
    const float baseline = std::round(y + f.gridFontPx);
    drawCachedText(c, first, x1, baseline, font, tp);
    if (hasSecond) {
        SkPaint dp(withAlpha(lv.delta >= 0 ? 0xFF3B82F6u : 0xFFEF4444u, alpha));
        dp.setAntiAlias(true);
        const float x2 = style == 1 ? col.right() - w2 - 3 : x1 + w1 + 5;
        drawCachedText(c, second, x2, baseline, regular, dp);
    }
}

} // namespace quorvane
