// The header's live readout (see ChartHeaderReadout.h).
#include "chart/ChartHeaderReadout.h"

#include "chart/ChartShapedText.h"
#include "chart/ChartTheme.h"
#include "core/Translation.h"
#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"
#include "selftest/FixedClock.h"

#include "core/numtext.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>

namespace quorvane {
namespace {

SkColor headerWithAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

SkFont headerMono(float size) { return SkFont(monoTypeface(), size); }

} // namespace

bool ChartHeaderReadout::headerStale(bool film, bool lastBarCurrent, int64_t tfMs, int64_t nowMs, int64_t lastBarMs) {
    if (film)
        return false;
    return !lastBarCurrent || (tfMs > 999 && (nowMs - lastBarMs) / 1000 > std::max<int64_t>(7200, 3 * tfMs / 1000));
}

const char* ChartHeaderReadout::headerSessionState(const QString& symbol, int64_t utcSec) {
    if (isCryptoSymbol(symbol))
        return "24/7";
    // The session phase is the exchange's (market/), on the futures clock for a contract.
    switch (sessionPhaseAt(utcSec, isFuturesContractSymbol(symbol), &isUsMarketHoliday)) {
    case PhasePreMarket:
        return QT_TR_NOOP("PRE");
    case PhaseRegular:
        return QT_TR_NOOP("RTH");
    case PhaseAfterHours:
        return QT_TR_NOOP("POST");
    case PhaseOvernight:
        return QT_TR_NOOP("GLOBEX");
    default:
        return QT_TR_NOOP("CLOSED");
    }
}

void ChartHeaderReadout::paint(SkCanvas* canvas, const ChartHeaderInputs& in, ChartShapedText& text) {
    const auto* r = in.rows;
    const uint64_t count = in.rowCount;
    if (!(in.headerRightEdge > 0) || !r || count == 0)
        return;
    const ChartTheme& theme = *in.theme;
    using ShapedText = ChartShapedText::ShapedText;
    const SkFont font = headerMono(10), pillFont = headerMono(9);
    const int d = in.decimals;
    const auto& lastRow = r[count - 1];
    const double p = in.lastTradePrice > 0 ? in.lastTradePrice : (lastRow.close > 0 ? lastRow.close : lastRow.ha_close);
    const auto& firstRow = r[std::min(in.visibleFirst, count - 1)];
    const double q = firstRow.close > 0 ? firstRow.close : firstRow.ha_close;
    const double c = p - q;
    const double pct = q != 0 ? c / q * 100 : 0;
    float x = in.headerRightEdge;
    const float R = std::min(in.hintLeftEdge, float(in.width)) - 12;
    const float y = 17;
    char buf[96];
    const auto draw = [&](const ShapedText& t, float at, float baseline, uint32_t color) {
        if (!t.blob)
            return;
        SkPaint ink(color);
        ink.setAntiAlias(true);
        canvas->drawTextBlob(t.blob, at, baseline, ink);
    };
    numtext::format(buf, sizeof buf, "%.*f", d, p);
    const ShapedText price = text.shaped(font, 0, buf);
    draw(price, x, y, theme.fg);
    x += price.width + 8;

    const int64_t now = in.nowMs;
    const int64_t lastMs = lastRow.time > 1000000000000LL ? lastRow.time : lastRow.time * 1000;
    const bool bucket = in.bucketCurrent;
    const bool stale = headerStale(in.filmMode, bucket, in.tfDurationMs, now, lastMs);
    QByteArray pill;
    uint32_t pillColor = theme.accent;
    if (in.loading && stale && now - in.loadStartMs <= 14999) {
        pill = tr_("LOADING %1...").arg(in.timeframe.toUpper()).toUtf8();
    } else if (stale) {
        const long long a = std::max<long long>(0, (now - lastMs) / 1000);
        char age[32];
        if (a <= 5399)
            std::snprintf(age, sizeof age, "%lldm", a / 60);
        else if (a < 172800)
            std::snprintf(age, sizeof age, "%lldh", a / 3600);
        else
            std::snprintf(age, sizeof age, "%lldd", a / 86400);
        pill = tr_("STALE %1").arg(QString::fromLatin1(age)).toUtf8();
        pillColor = isStandardTimeWeekend(now) ? theme.accent : theme.down;
    }
    float e = 0;
    ShapedText pillText;
    if (!pill.isEmpty()) {
        pillText = text.shaped(pillFont, 1, pill.constData());
        e = pillText.width + 12;
    }
    numtext::format(buf, sizeof buf, "%+.*f (%+.2f%%)", d, c, pct);
    const ShapedText change = text.shaped(font, 0, buf);
    if (x + change.width + (pill.isEmpty() ? 0 : e + 12) <= R) {
        draw(change, x, y, c >= 0 ? theme.up : theme.down);
        x += change.width + 12;
    }
    if (!pill.isEmpty() && x + e <= R) {
        const SkRect box = SkRect::MakeLTRB(x, 5, x + pillText.width + 12, 19);
        canvas->drawRect(box, SkPaint(headerWithAlpha(pillColor, 0x22)));
        SkPaint rim(headerWithAlpha(pillColor, 0x88));
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(1);
        canvas->drawRect(box, rim);
        draw(pillText, x + 6, 17, pillColor);
        x += e + 10;
    }
    if (!in.filmMode && bucket && in.tfDurationMs <= 86399999) {
        const int64_t end = in.lastBarEndMs;
        if (end > 0) {
            const int64_t fixed = fixedNowMsRef();
            const int64_t clock = fixed != 0 ? fixed : now;
            const long long s = std::max<long long>(0, (end - clock + 999) / 1000);
            if (end - clock < 3599001)
                std::snprintf(buf, sizeof buf, "\xC2\xB7 %lld:%02lld", s / 60, s % 60);
            else
                std::snprintf(buf, sizeof buf, "\xC2\xB7 %lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
            const ShapedText countdown = text.shaped(font, 0, buf);
            if (x + countdown.width <= R)
                draw(countdown, x, y, theme.fgDimmed);
        }
    }
}

} // namespace quorvane
