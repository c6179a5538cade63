// The arming banner (why a click did not trade) and the strip beside the asks: the basket's
// legs as eased imbalance bars, or the pressure strip of book imbalance, book flow and trade
// flow, both hanging from a line at the inside market.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Translation.h"
#include "orderflow/DomSceneFrame.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "render/canvas/SkCanvas.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

constexpr uint32_t kPosBase[7] = {0xFF2D5FA8, 0xFF2D5FA8, 0xFF2D5FA8, 0xFF2D5FA8, 0xFF3F8C5C, 0xFF3F8C5C, 0xFF3F8C5C};
constexpr uint32_t kNegBase[7] = {0xFFB03060, 0xFFB03060, 0xFFB03060, 0xFFB03060, 0xFFC06868, 0xFFC06868, 0xFFC06868};
constexpr double kShade[7] = {1.0, 0.55, 0.78, 1.0, 0.55, 0.78, 1.0};

} // namespace

void DomV2Window::State::paintArmingBanner(SkCanvas* c, Frame& f) {
    if (!(armNudgeMs > 0) || f.now - armNudgeMs >= 1800)
        return;
    const QByteArray message = (riskLockedOut ? tr_("DAILY LOSS LIMIT HIT \u2014 TRADING LOCKED UNTIL NEXT SESSION")
                                              : tr_("LADDER IS SAFE \u2014 CLICK [ SAFE ] TO ARM ONE-CLICK TRADING"))
                                   .toUtf8();
    const char* text = message.constData();
    const SkFont font = makeMonoFontCrisp(10, true);
    const float tw = font.measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
    const float W = float(f.W);
    const float x0 = (W - tw) / 2 - 8;
    const SkRect box = SkRect::MakeLTRB(x0, rowsTop + 13, x0 + tw + 16, rowsTop + 32);
    c->save();
    c->clipRect(SkRect::MakeLTRB(0, rowsTop, W, rowsTop + rowHeight * float(rowCount)));
    c->drawRect(box, SkPaint(withAlpha(pal(30), 0xD8)));
    SkPaint stroke(0xFFB45F06);
    stroke.setStroke(true);
    stroke.setStrokeWidth(1);
    c->drawRect(box, stroke);
    SkPaint tp(pal(13));
    tp.setAntiAlias(true);
    c->drawSimpleText(text, std::strlen(text), SkTextEncoding::kUTF8, std::round((W - tw) / 2),
                      std::round(rowsTop + 26), font, tp);
    c->restore();
}

void DomV2Window::State::paintIndexStrip(SkCanvas* c, Frame& f) {
    const float ladderH = rowHeight * float(rowCount);
    const double step = rowStep();
    // The pressure values are kept current on every frame, whichever strip shows.
    double values[7] = {};
    {
        double bids = 0, asks = 0;
        for (const LadderRow& r : rows) {
            bids += r.bidSize;
            asks += r.askSize;
        }
        values[0] = bids + asks > 0 ? (bids - asks) / (bids + asks) : 0.0;
        const double flowScale = bookFlowScale > 0 ? bookFlowScale : 1.0;
        values[1] = std::clamp(bookFlowNear / flowScale, -1.0, 1.0);
        values[2] = std::clamp(bookFlowMid / flowScale, -1.0, 1.0);
        values[3] = std::clamp(bookFlowWide / flowScale, -1.0, 1.0);
        double f50 = 0, f200 = 0, fAll = 0;
        size_t k = 0;
        for (auto it = recentPrints.crbegin(); it != recentPrints.crend(); ++it, ++k) {
            const double v = it->buy ? it->size : -it->size;
            if (k < 50)
                f50 += v;
            if (k < 200)
                f200 += v;
            fAll += v;
        }
        tradeFlowScale = std::max({std::fabs(f50), std::fabs(f200), std::fabs(fAll), 0.999 * tradeFlowScale, 1.0});
        values[4] = std::clamp(f50 / tradeFlowScale, -1.0, 1.0);
        values[5] = std::clamp(f200 / tradeFlowScale, -1.0, 1.0);
        values[6] = std::clamp(fAll / tradeFlowScale, -1.0, 1.0);
    }
    const DomCol& col = f.ps;
    if (col.w <= 0)
        return;
    double ref = 0;
    if (bestBid > 0 && bestAsk > 0)
        ref = (bestBid + bestAsk) / 2;
    else if (bestBid > 0 || bestAsk > 0)
        ref = bestBid > 0 ? bestBid : bestAsk;
    else
        ref = centerPrice;
    const bool usable = ref > 0 && step > 0 && centerPrice > 0;
    const double r =
        usable ? rowCount / 2 + scrollTicks - (step * std::round(ref / step) - centerPrice) / step : -1000000000.0;
    const float yRef = rowsTop + rowHeight * float(r + 0.5) + rowHeight * float(scrollFrac);
    const bool visible = usable && yRef >= rowsTop - 6 && yRef <= rowsTop + ladderH + 6;

    const SkRect area = SkRect::MakeLTRB(col.x, rowsTop, col.right(), rowsTop + ladderH);
    c->drawRect(area, SkPaint(pal(38)));
    c->save();
    c->clipRect(area);
    if (mag7Enabled) {
        c->drawRect(SkRect::MakeLTRB(col.x, yRef - 0.5f, col.right(), yRef + 0.5f), SkPaint(pal(31)));
        const int n = int(mag7Legs.size());
        if (n > 0) {
            const float s = col.w / float(n);
            const float bw = std::min(s / 2, 9.0f);
            const float tbw = std::max(bw + 3, 12.0f);
            const float tbh = std::min(tbw, 13.0f);
            double k = 1.0;
            if (int(mag7LegDisplay.size()) == n) {
                double dt = mag7LastAnimMs > 0 ? double(std::min<int64_t>(f.now - mag7LastAnimMs, 400)) : 0.0;
                if (dt < 0)
                    dt = 0;
                k = 1 - std::exp(-dt / 90);
            } else {
                mag7LegDisplay.assign(size_t(n), 0.0f);
            }
            mag7LastAnimMs = f.now;
            const double norm = mag7LegNorm > 1e-9 ? mag7LegNorm : 1.0;
            bool moving = false;
            for (int i = 0; i < n; ++i) {
                const double target = std::clamp(mag7Legs[i].pressure / norm, -1.0, 1.0);
                const double display = mag7LegDisplay[size_t(i)];
                double d = display + k * (target - display);
                if (std::fabs(target - d) < 0.002)
                    d = target;
                else
                    moving = true;
                mag7LegDisplay[size_t(i)] = float(d);
            }
            animateUntilMs = moving ? f.now + 400 : 0;
            const SkFont tagFont = makeMonoFontCrisp(9, true);
            for (int i = 0; i < n; ++i) {
                const float v = mag7LegDisplay[size_t(i)];
                const float len = ladderH * 0.46f * std::fabs(v);
                const float cx = col.x + s * (float(i) + 0.5f);
                const uint32_t colour = v >= 0 ? 0xFF2C6FE0 : 0xFFC83CD0;
                if (len >= 1) {
                    const float top = v >= 0 ? yRef - len : yRef;
                    c->drawRect(SkRect::MakeLTRB(cx - bw / 2, top, cx + bw / 2, top + len),
                                SkPaint(withAlpha(colour, 0xDA)));
                }
                const float boxTop =
                    std::clamp(v >= 0 ? yRef - len - tbh : yRef + len, rowsTop, rowsTop + ladderH - tbh);
                c->drawRect(SkRect::MakeXYWH(cx - tbw / 2, boxTop, tbw, tbh), SkPaint(colour));
                const QByteArray tag = QString(mag7Legs[i].letter).toUtf8();
                SkPaint tp(0xFFFFFFFF);
                tp.setAntiAlias(true);
                const float tagW = tagFont.measureText(tag.constData(), size_t(tag.size()), SkTextEncoding::kUTF8);
                c->drawSimpleText(tag.constData(), size_t(tag.size()), SkTextEncoding::kUTF8, std::round(cx - tagW / 2),
                                  std::round(boxTop + 0.74f * tbh), tagFont, tp);
            }
        }
    } else if (visible) {
        c->drawRect(SkRect::MakeLTRB(col.x, yRef - 0.5f, col.right(), yRef + 0.5f), SkPaint(pal(31)));
        const float s = std::max((col.w - 2) / 7, 2.0f);
        const float bw = std::max(s - 0.5f, 1.0f);
        const float L = std::min(rowHeight * 10, ladderH * 0.42f);
        for (int i = 0; i < 7; ++i) {
            const double v = values[i];
            const float len = L * float(std::fabs(v));
            if (len < 1)
                continue;
            const uint32_t colour =
                withAlpha(domLerp(pal(0), v >= 0 ? kPosBase[i] : kNegBase[i], std::min(kShade[i], 1.0)), 0x99);
            const float x = col.x + 1 + s * float(i);
            c->drawRect(v >= 0 ? SkRect::MakeLTRB(x, yRef - len, x + bw, yRef)
                               : SkRect::MakeLTRB(x, yRef + 1, x + bw, yRef + 1 + len),
                        SkPaint(colour));
        }
        c->drawRect(SkRect::MakeLTRB(col.x, yRef - 0.5f, col.right(), yRef + 0.5f), SkPaint(0x7040C060));
    }
    c->restore();
    SkPaint border(pal(6));
    border.setStroke(true);
    border.setStrokeWidth(1);
    c->drawRect(area, border);
}

} // namespace quorvane
