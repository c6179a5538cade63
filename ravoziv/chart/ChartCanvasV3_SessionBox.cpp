// Two small scene-tail notices: the session statistics box (relative volume, VIX, average range,
// volatility) in the top right of the price pane, and the one-line price-limit notice at its
// bottom left, which names the daily limit rule and says that no limit lines are drawn.
#include "chart/ChartCanvasV3.h"

#include "chart/ChartCornerBox.h"

#include "core/Translation.h"
#include "engine_bridge/EngineHandle.h"
#include "market/FuturesSymbols.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"

#include "quorvane_engine.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace quorvane {

namespace {

// The label stays a proper em dash in every language.
const QString& sessionBoxDash() {
    static const QString dash(QChar(0x2014));
    return dash;
}

// Mixes one value into a running hash. The multiplier is odd, so for a given h two different
// values of v cannot give the same result. The outcome depends on the order of the calls, so the
// fields of a key must be mixed in a fixed order.
uint64_t sessionBoxMix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

// Folds the bytes in one at a time. The uint8_t cast keeps bytes above 0x7f from being
// sign-extended, so a translated title in UTF-8 hashes alike whether char is signed or not.
uint64_t sessionBoxFnv(const QByteArray& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char ch : bytes)
        h = sessionBoxMix(h, uint8_t(ch));
    return h;
}

} // namespace

// ---------------------------------------------------------------- session statistics

// The day whose 18:00 New York reopen starts the futures session (the day before its trade day).
int64_t ChartCanvasV3::sessionDayOf(int64_t startSec) {
    // The result is a day number counted from 1970-01-01, not a time. A trade day of 1970-01-05 is
    // day 4 and gives 3. computeSessionFigures compares these numbers for equality to tell which
    // bars share a session.
    return std::chrono::sys_days{futuresTradeDay(startSec)}.time_since_epoch().count() - 1;
}

// Works out the three figures independently of each other: one that lacks its inputs keeps its
// default while the others are still filled in. The rows must run from oldest to newest, since the
// volume part finds its days by walking neighbouring bars.
ChartCanvasV3::SessionFigures ChartCanvasV3::computeSessionFigures(const QuorvaneChartV2HaBar* r, uint64_t n,
                                                                   double tick) {
    SessionFigures f;
    // The lower bound of 15 also keeps the unsigned n - 15 and n - 1 below from wrapping around.
    if (!r || n < 15)
        return f;
    // Rows without a positive raw high or low fall back to their ha_ values.
    const auto hiOf = [&](uint64_t i) { return r[i].high > 0 ? r[i].high : r[i].ha_high; };
    const auto loOf = [&](uint64_t i) { return r[i].low > 0 ? r[i].low : r[i].ha_low; };
    // Times above 10^12 are taken as milliseconds and the rest as seconds: 1,700,000,000,000
    // becomes 1,700,000,000.
    const auto sec = [&](uint64_t i) { return r[i].time > 1000000000000LL ? r[i].time / 1000 : r[i].time; };

    // Average range over the 20 bars before the last.
    const uint64_t from = n < 21 ? 0 : n - 21;
    double sum = 0;
    int count = 0;
    // With n = 100 this covers bars 79 to 98, which is 20 bars. With n = 15 it starts at 0 and
    // covers 14. The last bar stays out, and a bar whose high is under its low is not counted.
    for (uint64_t i = from; i < n - 1; ++i)
        if (hiOf(i) >= loOf(i)) {
            sum += hiOf(i) - loOf(i);
            ++count;
        }
    // An average range of 5.0 with a tick of 0.25 gives 20 ticks.
    if (count > 0 && tick > 0)
        f.averageRangeTicks = sum / count / tick;

    // Average true range of the last 14 bars as a share of the last close.
    const double lastClose = r[n - 1].ha_close;
    if (lastClose > 0) {
        double trSum = 0;
        int trCount = 0;
        // With n = 100 this runs over bars 85 to 98, the 14 before the last one. With n = 15 it
        // starts at 1, because every bar needs the close of the bar before it, and 13 bars are
        // averaged.
        for (uint64_t k = n - 15 == 0 ? 1 : n - 15; k <= n - 2; ++k) {
            const double prev = r[k - 1].close > 0 ? r[k - 1].close : r[k - 1].ha_close;
            // The gaps to the previous close count as range too: high 105 and low 103 after a
            // close of 100 give max(2, 5, 3) = 5.
            const double tr = std::max({hiOf(k) - loOf(k), std::abs(hiOf(k) - prev), std::abs(loOf(k) - prev)});
            // Absolute values are among the candidates, so this test fails only for NaN, which
            // would otherwise spoil the whole sum.
            if (tr >= 0) {
                trSum += tr;
                ++trCount;
            }
        }
        // An average true range of 50 on a last close of 5000 gives 1 percent.
        if (trCount > 0)
            f.volatilityPct = trSum / trCount / lastClose * 100;
    }

    // Today's volume against the same stretch of the earlier session days.
    const int64_t today = sessionDayOf(sec(n - 1));
    double todayVolume = 0;
    uint64_t todayFirst = n - 1;
    // Walks back from the newest bar until the session day changes. The index is tested before it
    // is decremented, so the loop also ends properly at bar 0. Afterwards todayFirst is the first
    // loaded bar of today's session.
    for (uint64_t i = n; i-- > 0 && sessionDayOf(sec(i)) == today;) {
        todayVolume += r[i].volume;
        todayFirst = i;
    }
    // Measured between bar times, from today's first loaded bar to the newest one, not from the
    // clock.
    const int64_t elapsed = sec(n - 1) - sec(todayFirst);
    double total = 0;
    int days = 0;
    uint64_t i = 0;
    // Each round uses up one earlier session day: it adds the bars within the elapsed time of that
    // day's first bar, then passes over the rest. The second inner loop takes whatever the first
    // leaves of the day, so every round moves i forward.
    while (i < todayFirst) {
        const int64_t day = sessionDayOf(sec(i));
        const int64_t dayStart = sec(i);
        double acc = 0;
        while (i < todayFirst && sessionDayOf(sec(i)) == day && sec(i) - dayStart <= elapsed)
            acc += r[i++].volume;
        total += acc;
        ++days;
        while (i < todayFirst && sessionDayOf(sec(i)) == day) // the day's later bars
            ++i;
    }
    // One earlier day is too thin a comparison, so two are required. With 900 and 1100 contracts
    // on the earlier days and 1200 today, the figure is 1200 / 1000 * 100 = 120.
    if (days >= 2 && total > 0 && todayVolume > 0)
        f.relativeVolume = todayVolume / (total / days) * 100;
    return f;
}

// The order must match the labels in drawSessionStats, which pairs the two lists by index. Figures
// below zero and a VIX of zero or less mean missing and show the dash; NaN fails the comparisons
// as well and ends up there too.
QStringList ChartCanvasV3::sessionStatsValues(const SessionFigures& f, double vix) {
    const QString& dash = sessionBoxDash();
    return {f.relativeVolume >= 0 ? QString::number(f.relativeVolume, 'f', 0) : dash,
            vix > 0 ? QString::number(vix, 'f', 2) : dash,
            f.averageRangeTicks >= 0 ? tr_("%1 ticks").arg(QString::number(f.averageRangeTicks, 'f', 1)) : dash,
            f.volatilityPct >= 0 ? QStringLiteral("%1%").arg(QString::number(f.volatilityPct, 'f', 2)) : dash};
}

void ChartCanvasV3::drawSessionStats(SkCanvas* c) const {
    // Cleared before any early return, so a box that is not drawn leaves no rectangle behind. The
    // trend table's placement reads this one and takes right <= left as no box.
    std::fill(std::begin(m_sessionStatsBox), std::end(m_sessionStatsBox), 0.0f);
    m_boxTitle[int(FoldingBox::SessionStats)] = QRectF();
    if (!m_workspace || !(m_plotWidth > 0))
        return;
    // The figures scan the loaded rows, so they are recomputed when the data generation or the
    // clock minute changes and reused on the frames between.
    const uint64_t key = sessionBoxMix(sessionBoxMix(0x5e55, m_dataGeneration), uint64_t(nowMs() / 60000));
    if (key != m_sessionStatsKey) {
        m_sessionStatsKey = key;
        m_sessionFigures = computeSessionFigures(rows(), rowCount(), m_tickSize);
    }
    double vix = 0;
    // An engine fault must not escape painting; the row then shows the dash.
    if (m_engine) {
        try {
            // This is read on every call, outside the memo above, and only the newest bar's close
            // is used.
            const std::vector<QuorvaneBar> bars = m_engine->getDecimatedBars(2, sessionBoxFnv("VIX"));
            if (!bars.empty() && bars.back().close > 0)
                vix = bars.back().close;
        } catch (...) {
            vix = 0;
        }
    }
    const QStringList values = sessionStatsValues(m_sessionFigures, vix);
    const QStringList labels = {QStringLiteral("RVOL"), QStringLiteral("VIX"), tr_("Avg Range"), tr_("Volatility")};
    const SkFont font(monoTypeface(), 9);
    std::array<QByteArray, 4> l8, v8;
    const QByteArray title8 = tr_("Session Stats").toUtf8();
    float wl = 0, wv = 0;
    for (int i = 0; i < 4; ++i) {
        l8[size_t(i)] = labels[i].toUtf8();
        v8[size_t(i)] = values[i].toUtf8();
        wl = std::max(wl, measureAscii(font, l8[size_t(i)].constData(), size_t(l8[size_t(i)].size())));
        wv = std::max(wv, measureAscii(font, v8[size_t(i)].constData(), size_t(v8[size_t(i)].size())));
    }
    // A title row the trader clicks to fold the box to it; folded, only that row is drawn.
    constexpr float titleH = 17;
    const bool folded = isBoxFolded(FoldingBox::SessionStats);
    // The 21 is 7 pixels at each side and at least 7 between the widest label and the widest
    // value: widths of 60 and 50 give 131. The title needs its own width plus the two side
    // margins. Folding does not change the width, so the title row stays in place.
    const float w = std::max(wl + wv + 21, measureAscii(font, title8.constData(), size_t(title8.size())) + 14);
    // 17 pixels folded, and 17 + 52 + 5 = 74 with the four rows.
    const float h = folded ? titleH : titleH + 4 * 13 + 5;
    // Its corner of the plot at most; on a chart too small for that the box is left out rather
    // than laid over the candles.
    if (!fitsChartCorner(w, h, m_plotWidth, m_plotHeight))
        return;
    float anchor = m_plotLeft + m_plotWidth;
    const EdgeLanes e = arbitrateEdgeLanes();
    // A ladder lane standing against the plot's right edge, within a pixel, pushes the box to its
    // left.
    if (e.mode != 0 && e.ladderRect[0] < e.ladderRect[2] && e.ladderRect[2] >= anchor - 1)
        anchor = e.ladderRect[0];
    const float left = anchor - kChartBoxGap - w, top = m_plotTop + 24;
    if (left < m_plotLeft + kChartBoxGap)
        return;
    // Published only once every reason to leave the box out has been passed, so the rectangles
    // describe a box that is really painted.
    m_sessionStatsBox[0] = left;
    m_sessionStatsBox[1] = top;
    m_sessionStatsBox[2] = left + w;
    m_sessionStatsBox[3] = top + h;
    m_boxTitle[int(FoldingBox::SessionStats)] = QRectF(left, top, w, titleH);
    // Works in scene coordinates, so the same code serves the direct path and the cached image.
    const auto paint = [&](SkCanvas* canvas) {
        SkPaint fill(SkColorSetA(m_theme.bgPanel, 0xe6));
        canvas->drawRect(SkRect::MakeLTRB(left, top, left + w, top + h), fill);
        SkPaint rim(m_theme.borderStrong);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(1);
        canvas->drawRect(SkRect::MakeLTRB(left, top, left + w, top + h), rim);
        SkPaint titleInk(m_theme.fgSecondary);
        titleInk.setAntiAlias(true);
        drawCachedText(canvas, title8.constData(), left + 7, top + 12.5f, font, titleInk);
        if (folded)
            return;
        canvas->drawRect(SkRect::MakeLTRB(left + 1, top + titleH - 1, left + w - 1, top + titleH), SkPaint(m_theme.borderStrong));
        SkPaint labelInk(SkColorSetA(m_theme.fgMuted, 0xe6));
        labelInk.setAntiAlias(true);
        SkPaint valueInk(m_theme.fgSecondary);
        valueInk.setAntiAlias(true);
        for (int i = 0; i < 4; ++i) {
            // The baselines lie 28.5, 41.5, 54.5 and 67.5 pixels below the top of the 74 pixel
            // box.
            const float y = top + titleH + 11.5f + 13.0f * float(i);
            drawCachedText(canvas, l8[size_t(i)].constData(), left + 7, y, font, labelInk);
            const float vw = measureAscii(font, v8[size_t(i)].constData(), size_t(v8[size_t(i)].size()));
            drawCachedText(canvas, v8[size_t(i)].constData(), left + w - 7 - vw, y, font, valueInk);
        }
    };
    // The box changes with its figures, not with the prints under it: painted once into an image
    // of its own at the canvas's device scale and whole-pixel origin (so its pixels are those
    // painted in place), then only copied on every frame.
    const SkMatrix matrix = c->getTotalMatrix();
    const float kx = matrix.getScaleX(), ky = matrix.getScaleY();
    // The image is placed by multiplying scene coordinates with the scale. That holds only without
    // translation, rotation, shear or mirroring, so any other matrix paints directly.
    const bool plainScale =
        matrix.qtransform().type() <= QTransform::TxScale && kx > 0 && ky > 0 && matrix.getTranslateX() == 0 &&
        matrix.getTranslateY() == 0;
    if (!plainScale) {
        paint(c);
        return;
    }
    // One extra device pixel at the left and top and two at the right and bottom leave room for
    // the rim's outer half. For left 100.3, width 131 and scale 2, ox is 200 - 1 = 199 and iw is
    // 463 + 2 - 199 = 266.
    const int ox = int(std::floor(left * kx)) - 1, oy = int(std::floor(top * ky)) - 1;
    const int iw = int(std::ceil((left + w) * kx)) + 2 - ox, ih = int(std::ceil((top + h) * ky)) + 2 - oy;
    // Whatever paint() uses must enter this key, or an outdated picture stays on screen. Folding
    // enters through h, which is 17 or 74.
    uint64_t imageKey = sessionBoxMix(sessionBoxMix(1469598103934665603ull, m_themeSignature), sessionBoxFnv(title8));
    for (int i = 0; i < 4; ++i)
        imageKey = sessionBoxMix(sessionBoxMix(imageKey, sessionBoxFnv(l8[size_t(i)])), sessionBoxFnv(v8[size_t(i)]));
    // The exact bits are hashed, so a shift by a fraction of a pixel repaints the image too.
    for (const float v : {left, top, w, h, kx, ky})
        imageKey = sessionBoxMix(imageKey, uint64_t(std::bit_cast<uint32_t>(v)));
    if (!m_sessionBoxImage || imageKey != m_sessionBoxImageKey) {
        // The old image goes first and the key is stored only on success. A failed attempt
        // therefore leaves no image, falls back to direct painting below and is tried again on the
        // next call.
        m_sessionBoxImage.reset();
        QImage pixels(iw, ih, QImage::Format_ARGB32_Premultiplied);
        if (!pixels.isNull()) {
            pixels.fill(Qt::transparent);
            if (sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(iw, ih), pixels.bits(),
                                                                  size_t(pixels.bytesPerLine()))) {
                SkCanvas* box = surface->getCanvas();
                // A scene point p lands at p * scale - origin: left 100.3 at scale 2 with ox 199
                // falls on 1.6, inside the margin.
                box->translate(-float(ox), -float(oy));
                box->scale(kx, ky);
                paint(box);
                // The surface draws into the memory of pixels, so painting must be finished and
                // the surface released before the image is moved away.
                surface->endPainting();
                surface.reset();
                m_sessionBoxImage = SkImage::adopt(std::move(pixels));
                m_sessionBoxImageKey = imageKey;
            }
        }
    }
    if (!m_sessionBoxImage) {
        paint(c);
        return;
    }
    // The image is already in device pixels; under the canvas's own matrix it would be scaled a
    // second time.
    c->save();
    c->resetMatrix();
    c->drawImage(m_sessionBoxImage, float(ox), float(oy));
    c->restore();
}

// ---------------------------------------------------------------- price limits

bool priceLimitRuleForSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty() || !isFuturesContractSymbol(s))
        return false;
    static const QStringList roots = {QStringLiteral("ES"),  QStringLiteral("MES"), QStringLiteral("NQ"),
                                      QStringLiteral("MNQ"), QStringLiteral("RTY"), QStringLiteral("M2K"),
                                      QStringLiteral("YM"),  QStringLiteral("MYM")};
    // Accepts the bare root or the root with up to three more characters: ESZ25 has three and
    // matches, ESZ2025 has five and does not.
    for (const QString& root : roots)
        if (s == root || (s.startsWith(root) && s.size() - root.size() <= 3))
            return true;
    return false;
}

// Returns four wordings from the fullest to the shortest, in both branches. drawPriceLimits relies
// on that order and treats index 3 as the last resort.
QList<QByteArray> ChartCanvasV3::priceLimitTexts(const QString& symbol, int64_t utcSec) {
    const QString P = tr_("PRICE LIMITS") + QStringLiteral("  ");
    const QString sym = symbol.trimmed().toUpper();
    const QString rule = QStringLiteral("-7 / -13 / -20%");
    const QString dot = QStringLiteral(" \u00b7 ");
    QStringList t;
    if (priceLimitRuleForSymbol(symbol)) {
        // The session phase changes only the first wording; the shorter ones read the same day and
        // night.
        const bool open = sessionPhaseAt(utcSec, false, &isUsMarketHoliday) == PhaseRegular;
        t << P + sym + QStringLiteral("  ") + tr_("%1 is the published rule").arg(rule) + dot +
                 tr_("set off the cash index, not this contract") + dot +
                 (open ? tr_("I don't receive the levels, so I draw none")
                       : tr_("overnight band differs and I receive neither, so I draw none"))
          << P + tr_("%1 rule").arg(rule) + dot + tr_("set off the cash index") + dot +
                 tr_("I don't receive the levels, so I draw none")
          << P + tr_("%1 rule").arg(rule) + dot + tr_("levels not on this feed - none drawn") << tr_("NO LIMIT LEVELS");
    } else {
        t << P + tr_("no published rule I can name for %1").arg(sym) << P + tr_("no published rule for %1").arg(sym)
          << P + tr_("no rule for this symbol") << tr_("NO LIMIT RULE");
    }
    QList<QByteArray> out;
    for (const QString& s : t)
        out.append(s.toUtf8());
    return out;
}

void ChartCanvasV3::refreshPriceLimitMemo() const {
    const int64_t now = nowMs();
    uint64_t key = sessionBoxMix(1469598103934665603ull, qHash(m_symbol));
    // The minute is part of the key because the first wording depends on the session phase, which
    // changes with the clock while symbol and locale stay the same.
    key = sessionBoxMix(key, uint64_t(now / 60000));
    key = sessionBoxMix(key, qHash(currentLocale()));
    if (key == 0)
        key = 1;
    if (key == m_priceLimitKey)
        return;
    m_priceLimitKey = key;
    m_priceLimitTexts = priceLimitTexts(m_symbol, now / 1000);
}

void ChartCanvasV3::drawPriceLimits(SkCanvas* c) const {
    if (!m_priceLimitsEnabled || !(m_plotWidth > 1) || !(m_plotHeight > 0))
        return;
    refreshPriceLimitMemo();
    const EdgeLanes e = arbitrateEdgeLanes();
    const float right = e.rightLimitX > 0 ? e.rightLimitX : m_plotLeft + m_plotWidth - 4;
    // With the ladder at position 2 and its lane laid out, the notice starts just right of it
    // instead of at the plot's edge.
    const float left = e.mode != 0 && std::clamp(m_gammaLadderPos, 0, 2) == 2 && e.ladderRect[0] < e.ladderRect[2]
                           ? e.ladderRect[2] + 2
                           : m_plotLeft;
    const SkFont font(monoTypeface(), 8);
    const float room = right - left - 8;
    const QByteArray* chosen = nullptr;
    float width = 0;
    const auto measure = [&](const QByteArray& t) { return measureAscii(font, t.constData(), size_t(t.size())); };
    // Takes the first of the three fuller wordings that fits the room.
    for (int i = 0; i < std::min<int>(3, int(m_priceLimitTexts.size())) && !chosen; ++i)
        if (!m_priceLimitTexts[i].isEmpty() && measure(m_priceLimitTexts[i]) <= room) {
            chosen = &m_priceLimitTexts[i];
            width = measure(*chosen);
        }
    // The shortest wording is taken without measuring it against the room; the clip below cuts off
    // what is too long.
    if (!chosen && m_priceLimitTexts.size() > 3 && !m_priceLimitTexts[3].isEmpty()) {
        chosen = &m_priceLimitTexts[3];
        width = measure(*chosen);
    }
    if (!chosen)
        for (const QByteArray& t : m_priceLimitTexts)
            if (!t.isEmpty()) {
                chosen = &t;
                width = measure(t);
            }
    if (!chosen)
        return;
    const float bottom = m_plotTop + m_plotHeight;
    // The plate is 12 pixels high and leaves 3 pixels either side of the text, but it stops at the
    // right limit even when the text is wider.
    const SkRect back = SkRect::MakeLTRB(left, bottom - 14, std::min(right, left + width + 6), bottom - 2);
    SkPaint fill(SkColorSetA(m_theme.bgPanel, 0xd8));
    c->drawRect(back, fill);
    c->save();
    c->clipRect(back);
    SkPaint ink(SkColorSetA(m_theme.fgDimmed, 0xc8));
    ink.setAntiAlias(true);
    drawCachedText(c, chosen->constData(), left + 3, bottom - 5, font, ink);
    c->restore();
}

} // namespace quorvane
