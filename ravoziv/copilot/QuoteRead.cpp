// The co-pilot tools' pure parts; see QuoteRead.h.
#include "copilot/QuoteRead.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/numtext.h"
#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"
#include "market/NormalizedSymbol.h"
#include "market/PriceText.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "voice/VoiceTools.h"

namespace quorvane::copilottools {

namespace {

// Turns recent bars and a clock time into the plain text facts and panel keys a quote answer is
// built from. Whether an instrument counts as a future is decided first, because that picks both
// the session a bar is grouped under and the trading hours that apply. The fact block takes the
// last bar's session as the current one, sums the bars of that session and looks backwards for the
// close before it. The functions keep no state between calls, so the caller supplies the bars, the
// time and the market status.
bool futuresKind(const QString& instrument, const QDate& nyDate) {
    // A bare root ("ES", "CL") reads as a plain ticker to the generic normaliser.
    if (isFuturesRootSymbol(instrument))
        return true;
    const AssetClass kind = normalizeSymbol(instrument, SourcePlatform::Generic, nyDate).assetClass;
    return kind == AssetClass::Future || kind == AssetClass::FutureOption;
}

QDate qdateOf(const std::chrono::year_month_day& d) {
    return QDate(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())));
}

} // namespace

qint64 sessionDayOf(const QString& instrument, qint64 barTime) {
    // Reduces both accepted units to seconds: 1704205800000 is divided down to 1704205800, while
    // 1704205800 is taken as it is.
    const qint64 sec = barTime > 1000000000000LL ? barTime / 1000 : barTime;
    const NewYorkTime ny = newYorkTime(sec);
    const std::chrono::year_month_day day = futuresKind(instrument, qdateOf(ny.date)) ? futuresTradeDay(sec) : ny.date;
    // Counts days from 1970-01-01, so 2 January 2024 gives 19724 and sessions can be compared as
    // plain integers.
    return std::chrono::sys_days(day).time_since_epoch().count();
}

bool marketOpenNow(const QString& instrument, qint64 nowUtcMs) {
    // Crypto is settled before any New York time is worked out, since neither the futures nor the
    // cash calendar applies to it.
    if (isCryptoSymbol(instrument))
        return true;
    const NewYorkTime ny = newYorkTime(nowUtcMs / 1000);
    const int y = int(ny.date.year()), mo = int(unsigned(ny.date.month())), d = int(unsigned(ny.date.day()));
    const int wd = int(ny.weekday.iso_encoding());
    const int hour = ny.minute / 60, minute = ny.minute % 60;
    if (futuresKind(instrument, qdateOf(ny.date)))
        return usFuturesSessionOpen(y, mo, d, wd, hour, minute);
    return isCashSessionAt(ny);
}

// One match of the three is enough. The comparisons are exact and case-sensitive, so "vix" in
// lower case gets the symbol quote panel.
QString quotePanelKey(const QString& tool, const QString& metric, const QString& instrument) {
    if (tool == QLatin1String("macro_outlook") || metric == QLatin1String("vix_term_structure") ||
        instrument == QLatin1String("VIX"))
        return QStringLiteral("volTerm");
    return QStringLiteral("symbolQuote");
}

QString composeQuoteFacts(const QString& instrument, const std::vector<QuorvaneBar>& bars, bool marketOpen) {
    if (bars.empty())
        return QString();
    // Bars must come oldest first: the last one supplies the price and decides which session is
    // current.
    const QuorvaneBar& last = bars.back();
    const qint64 lastDay = sessionDayOf(instrument, last.time);
    // The close of the latest bar of an earlier session; none among the bars leaves the change
    // out rather than quoting an intraday close as the previous one.
    bool havePrev = false;
    double prev = 0;
    // Walking back from the newest bar makes the first hit the final bar of the nearest earlier
    // session, even across a weekend or holiday gap.
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
        if (sessionDayOf(instrument, it->time) < lastDay) {
            prev = it->close;
            havePrev = true;
            break;
        }
    double high = last.high, low = last.low, volume = 0, delta = 0;
    for (const QuorvaneBar& b : bars) {
        // Bars of earlier sessions may be in the list for the previous close; counting them here
        // would mix their range and volume into the current session. The totals cover just the
        // bars passed in.
        if (sessionDayOf(instrument, b.time) != lastDay)
            continue;
        high = std::max(high, b.high);
        low = std::min(low, b.low);
        volume += b.volume;
        delta += b.buy_volume - b.sell_volume;
    }
    const double lastDelta = last.buy_volume - last.sell_volume;
    QString out;
    const auto line = [&out](const char* key, const QString& value) {
        out += QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char('\n');
    };
    line("symbol", instrument);
    line("market_status", marketOpen ? QStringLiteral("open") : QStringLiteral("closed"));
    line("last", voicetools::priceStr(last.close));
    if (havePrev) {
        const double change = last.close - prev;
        // A previous close of 5000 and a last price of 5025 give a change of 25 and 0.50 percent.
        // The test on prev avoids a division by zero, and an unchanged price is reported as "up".
        const double pct = prev > 0 ? change / prev * 100.0 : 0.0;
        line("prev_close", voicetools::priceStr(prev));
        line("change_abs", voicetools::priceStr(change));
        line("change_pct", numtext::number(pct, 'f', 2));
        line("direction", change >= 0 ? QStringLiteral("up") : QStringLiteral("down"));
    }
    line("window_high", voicetools::priceStr(high));
    line("window_low", voicetools::priceStr(low));
    line("session_volume", numtext::number(volume, 'f', 0));
    line("net_delta", numtext::number(delta, 'f', 0));
    line("last_bar_delta", numtext::number(lastDelta, 'f', 0));
    // A session with a single price has no range to divide by, so both lines are left out. With a
    // low of 100, a high of 110 and a last price of 108 the position is 80, which reads as near
    // the highs.
    if (high > low) {
        const double p = (last.close - low) / (high - low) * 100.0;
        line("day_range_position_pct", numtext::number(p, 'f', 0));
        line("regime", p >= 70   ? QStringLiteral("near session highs")
                       : p <= 30 ? QStringLiteral("near session lows")
                                 : QStringLiteral("mid-range"));
    }
    // Net delta as a share of volume: 90 on 1000 is 0.09 and reads as buyers in control, 50 on
    // 1000 is balanced. Without volume there is no ratio and no line.
    if (volume > 0) {
        const double lean = delta / volume;
        line("tape", lean > 0.08    ? QStringLiteral("buyers in control")
                     : lean < -0.08 ? QStringLiteral("sellers in control")
                                    : QStringLiteral("balanced order flow"));
    }
    return out;
}

QString setAlertReply(const QString& instrument, bool levelRead, double level) {
    // The level is written as the dialog and every panel write the instrument's prices: rounded
    // to two decimals or none, 6E's 1.08455 was confirmed as "1.08" and a coin's 0.00001234 as
    // "0.00", levels the dialog does not hold.
    if (levelRead && level > 0)
        return QStringLiteral("I've opened the alert dialog for %1 at %2 — confirm it to arm the alert.")
            .arg(instrument, priceStrForSymbol(level, instrument));
    // Also reached when a level was read but is 0 or below, so the sentence never names such a
    // price.
    return QStringLiteral("I've opened the alert dialog for %1 — set your level and confirm to arm it.")
        .arg(instrument);
}

double dataAgeMinutes(const QString& updatedAt, qint64 nowUtcMs) {
    QDateTime at = QDateTime::fromString(updatedAt, Qt::ISODateWithMs);
    // The second format is tried only after the first fails to parse; text that fits neither ends
    // in -1.
    if (!at.isValid())
        at = QDateTime::fromString(updatedAt, Qt::ISODate);
    if (!at.isValid())
        return -1;
    const qint64 ms = nowUtcMs - at.toMSecsSinceEpoch();
    // Since -1 stands for "no age", callers must test for a negative result before using it. A
    // time equal to now also gives -1, and 90000 ms gives 1.5.
    return ms > 0 ? double(ms) / 60000.0 : -1;
}

} // namespace quorvane::copilottools
