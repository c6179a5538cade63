// Chart feed decisions; see ChartFeedRules.h.
#include "options/gex/ChartFeedRules.h"
#include "market/JournalRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace quorvane {

// Decides when a chart asks for depth history and week levels, builds the request paths and reads
// the levels reply; it sends nothing itself. The two request rules hold no state: the marker
// passed in tells what was last asked, and the returned one belongs in the next call. Basket
// backfill does keep state, and runs from begin through one deliver per leg to takeIfEnough.
std::optional<HeatHistoryRequest> heatHistoryRequest(bool heatmapEnabled, const QString& marker, const QString& symbol,
                                                     int64_t nowMs, int64_t firstBarMs) {
    if (!heatmapEnabled || symbol.isEmpty())
        return std::nullopt;
    // This marker ends the requests for the symbol for good; the function only reads it and never
    // returns it.
    if (marker == symbol + QStringLiteral("@ok"))
        return std::nullopt;
    // One attempt per five-minute slot of the clock, not five minutes after the last: attempts at
    // 10:04:59 and 10:05:00 are both allowed.
    const QString attempt = symbol + QLatin1Char('@') + QString::number(nowMs / 300000);
    if (marker == attempt)
        return std::nullopt;
    HeatHistoryRequest r;
    r.marker = attempt;
    r.toMs = nowMs;
    r.fromMs = nowMs - 86400000;
    // The window starts at the first bar but spans one to seven days: a bar an hour old still
    // gives one day, one ten days old gives seven.
    if (firstBarMs > 0)
        r.fromMs = std::clamp<int64_t>(firstBarMs, nowMs - 604800000, nowMs - 86400000);
    r.timeoutMs = nowMs - r.fromMs <= 86460000 ? 25000 : 90000;
    // The three-argument arg() fills in one pass, so an escape such as %26 in the encoded symbol
    // is not taken for a place marker.
    r.path = QStringLiteral("/replay/depth/episodes?symbol=%1&from=%2&to=%3")
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(symbol)), QString::number(r.fromMs), QString::number(nowMs));
    return r;
}

// Has no finished state: a new marker falls due in each ten-minute slot, even after a success.
std::optional<QString> periodLevelsMarker(const QString& marker, const QString& symbol, int64_t nowMs) {
    if (symbol.isEmpty())
        return std::nullopt;
    const QString next = symbol + QLatin1Char('@') + QString::number(nowMs / 600000);
    if (marker == next)
        return std::nullopt;
    return next;
}

// "&" in a symbol (M&M) would split the query and "#" cut it short: the service would answer
// for another symbol, and the chart would draw that symbol's week levels as its own.
QString periodLevelsPath(const QString& symbol) {
    return QStringLiteral("/api/chart/levels?symbol=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(symbol)));
}

// Null means the body is not a JSON object; an object without usable levels gives an empty list
// instead.
std::optional<QList<ChartPeriodLevel>> parsePeriodLevels(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    QList<ChartPeriodLevel> out;
    const struct {
        const char* member;
        const char* prefix;
        int kind;
    } groups[] = {{"pw", "PW", 0}, {"cw", "CW", 1}};
    for (const auto& g : groups) {
        const QJsonValue v = o.value(QLatin1String(g.member));
        if (!v.isObject())
            continue;
        const QJsonObject w = v.toObject();
        for (const char* key : {"poc", "vah", "val"}) {
            const QJsonValue n = w.value(QLatin1String(key));
            // Bad values are skipped one by one: a pw group with poc 101.5 and vah 0 yields just
            // "PW POC".
            if (n.isDouble() && n.toDouble() > 0)
                out.append(
                    ChartPeriodLevel{n.toDouble(), QByteArray(g.prefix) + ' ' + QByteArray(key).toUpper(), g.kind});
        }
    }
    const QJsonValue open = o.value(QLatin1String("weekOpen"));
    if (open.isDouble() && open.toDouble() > 0)
        out.append(ChartPeriodLevel{open.toDouble(), QByteArrayLiteral("wk-Op"), 2});
    return out;
}

bool accountGetsMechanicalTags(const QString& account) {
    return !account.trimmed().isEmpty() && !isDrillAccount(account);
}

int mechanicalTagColour(const QString& tagName) {
    const struct {
        const char* name;
        int colour;
    } rows[] = {{"At my level", 0}, {"Gave it back", 1}, {"Chased", 2}, {"Into the wall", 7}};
    for (const auto& r : rows)
        if (tagName == QLatin1String(r.name))
            return r.colour;
    return 3;
}

// 0 means refused, and leaves a round already running untouched. A new number makes late answers
// to the previous round stale.
int BasketBackfillRounds::begin(const QStringList& legs) {
    if (legs.isEmpty() || legs.size() > 7)
        return 0;
    m_ticks.clear();
    m_pending = int(legs.size());
    return ++m_round;
}

// A failed leg counts down too, so the round still ends; true comes only with the last answer.
bool BasketBackfillRounds::deliver(int round, const QString& symbol, const HistoricalTickList& ticks, bool ok) {
    if (round != m_round || m_pending <= 0)
        return false;
    if (ok)
        m_ticks.insert(symbol, ticks);
    --m_pending;
    return m_pending <= 0;
}

QHash<QString, HistoricalTickList> BasketBackfillRounds::takeIfEnough() {
    m_pending = 0;
    int withTicks = 0;
    for (auto it = m_ticks.cbegin(); it != m_ticks.cend(); ++it)
        withTicks += it.value().isEmpty() ? 0 : 1;
    QHash<QString, HistoricalTickList> out;
    // Four legs with ticks are enough, so a basket of seven survives three failures, while one of
    // three legs always gives an empty result.
    if (withTicks >= 4)
        out = m_ticks;
    m_ticks.clear();
    return out;
}

} // namespace quorvane
