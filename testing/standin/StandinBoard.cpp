// Board presets priced from the simulated market: the listed US equities as they stand, and the
// Amsterdam and Shanghai names as simulated quiet equities of their own.
#include "StandinBoard.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "StandinMarket.h"
#include "StandinTradeDay.h"
#include "market/NewYorkClock.h"

namespace quorvane::standin {
namespace {

// Builds two JSON documents: the list of board presets and the board of one preset. boardJson
// finds the preset, then fills its rows either from the equity snapshots it is given or by quoting
// simulated symbols through dailyQuote, which advances each symbol's market before reading it.
// Both routes end in priced, which decides what fields a row carries. The breadth counts are taken
// afterwards from the finished rows, so they agree with the percentages sent.
constexpr int kBoardPollMs = 5000;

struct BoardPreset {
    const char* id;
    const char* label;
    const char* region;
};
// boardJson compares these ids again as literals. A preset added here without a branch of its own
// there falls to the last branch and is served from the caller's codes.
constexpr BoardPreset kBoardPresets[] = {
    {"my-list", "MY LIST", "US"},
    {"us-live", "US LIVE", "US"},
    {"eu-ams", "AMSTERDAM AEX", "EUROPE"},
    {"cn-main", "SHANGHAI MAIN", "CHINA"},
};

// Texts are UTF-8 and must be converted with fromUtf8, as the Shanghai names are not ASCII.
struct BoardName {
    const char* ticker;
    const char* name;
    const char* group;
};
constexpr BoardName kAmsterdam[] = {
    {"ASML", "ASML Holding", "Tech"},    {"ADYEN", "Adyen", "Tech"},         {"INGA", "ING Groep", "Banks"},
    {"PHIA", "Philips", "Health"},       {"HEIA", "Heineken", "Staples"},    {"UNA", "Unilever", "Staples"},
    {"AD", "Ahold Delhaize", "Staples"}, {"WKL", "Wolters Kluwer", "Media"}, {"ABN", "ABN AMRO", "Banks"},
    {"KPN", "KPN", "Telecom"},
};
constexpr BoardName kShanghai[] = {
    {"600519", "贵州茅台", "Staples"}, {"601318", "中国平安", "Financials"}, {"600036", "招商银行", "Banks"},
    {"601398", "工商银行", "Banks"},   {"600900", "长江电力", "Utilities"},  {"601012", "隆基绿能", "Energy"},
    {"600276", "恒瑞医药", "Health"},  {"601888", "中国中免", "Consumer"},
};

// The exchange's wall clock: New York by the market rules' own offset, the others by their zone.
QString exchangeStamp(const char* exchange, const QDateTime& wall) {
    return QStringLiteral("%1 %2").arg(QLatin1String(exchange), wall.toString(QStringLiteral("HH:mm:ss")));
}

QDateTime newYorkWall(int64_t nowNs) { return newYorkDateTime(nowNs / 1000000); }

// Takes an IANA zone id, so 01:30 UTC reads 09:30 for "Asia/Shanghai".
QDateTime zoneWall(const char* zone, int64_t nowNs) {
    return QDateTime::fromMSecsSinceEpoch(nowNs / 1000000, QTimeZone(zone));
}

// Leaves out what is not known instead of sending zero: without a positive last price the row has
// neither "last" nor "chg_pct". Prices keep three decimals and percentages two: last 103 against a
// previous close of 99 gives 4.04.
QJsonObject priced(const QString& ticker, const QString& name, const QString& group, const char* currency, double last,
                   double prevClose, double turnover) {
    QJsonObject row{{"ticker", ticker}, {"name", name}, {"group", group}, {"ccy", currency}};
    if (last > 0) {
        row.insert("last", std::round(last * 1000) / 1000);
        if (prevClose > 0)
            row.insert("chg_pct", std::round((last / prevClose - 1.0) * 10000) / 100);
    }
    if (turnover > 0)
        row.insert("turnover", std::round(turnover));
    return row;
}

// Turnover is estimated as the day's volume times the last price, not summed trade by trade. The
// market is not const because quoting advances it.
QJsonObject simulated(Market& market, const QString& ticker, const QString& name, const QString& group,
                      const char* currency, int64_t nowNs) {
    const DailyQuote q = dailyQuote(market.symbol(ticker), nowNs);
    return priced(ticker, name, group, currency, q.last, q.prevClose, q.day.volume * q.last);
}

} // namespace

DailyQuote dailyQuote(SymbolMarket& m, int64_t nowNs) {
    const int64_t nowSec = nowNs / 1000000000;
    // The day the quote tells is the instrument's trading day, as the daily bars are cut.
    const int64_t today = tradeDayOf(m.kind(), nowSec).startSec;
    // Must come before the price and the bars are read, or both would describe an earlier moment.
    m.advanceTo(nowNs, nullptr);
    DailyQuote q;
    q.last = m.lastPrice();
    // Stands in when today has no bar yet: a flat day at the last price with no volume.
    q.day = Bar{today, q.last, q.last, q.last, q.last, 0};
    // Reaching 60 seconds past now keeps the range from being empty in the first second of the
    // day.
    for (const Bar& b : m.timeBars(SymbolMarket::kDaySec, today, nowSec + 60))
        if (b.time == today)
            q.day = b;
    // The close before is the last day's that traded: over a weekend or a holiday, the days
    // between have no minutes.
    int64_t before = today;
    // Steps back one trading day at a time, at most seven, and stops at the first positive close.
    // One second before a day's start lies in the day before it, which gives the next range. If no
    // close turns up, priced leaves out the change.
    for (int back = 0; back < 7 && q.prevClose <= 0; ++back) {
        const int64_t from = tradeDayOf(m.kind(), before - 1).startSec;
        for (const Bar& b : m.timeBars(SymbolMarket::kDaySec, from, before)) {
            q.prevClose = b.close;
            q.prevVolume = b.volume;
        }
        before = from;
    }
    return q;
}

QByteArray boardCatalogueJson() {
    QJsonArray presets;
    for (const BoardPreset& p : kBoardPresets)
        presets.append(QJsonObject{{"id", p.id}, {"label", p.label}, {"region", p.region}});
    return QJsonDocument(QJsonObject{{"presets", presets}}).toJson(QJsonDocument::Compact);
}

// The codes matter only to the personal list and the snapshots only to "us-live". An unknown
// preset yields a document with just an "error" member.
QByteArray boardJson(const QString& preset, const QStringList& codes, const QList<EquitySnapshot>& equities,
                     Market& market, int64_t nowNs) {
    const BoardPreset* chosen = nullptr;
    for (const BoardPreset& p : kBoardPresets)
        if (preset == QLatin1String(p.id))
            chosen = &p;
    if (!chosen)
        return QJsonDocument(QJsonObject{{"error", QStringLiteral("unknown board preset %1").arg(preset)}})
            .toJson(QJsonDocument::Compact);
    QJsonArray rows;
    QString stamp;
    QString hint;
    if (preset == QLatin1String("us-live")) {
        // Sorting pointers leaves the caller's list in its order and copies no snapshots; they
        // stay valid because the list outlives this block.
        QList<const EquitySnapshot*> names;
        for (const EquitySnapshot& e : equities)
            names.append(&e);
        // Largest gain first and deepest fall last; names with equal change keep their incoming
        // order.
        std::stable_sort(names.begin(), names.end(),
                         [](const EquitySnapshot* a, const EquitySnapshot* b) { return a->change > b->change; });
        for (const EquitySnapshot* e : names)
            rows.append(priced(e->symbol, e->symbol, e->sector, "USD", e->last, e->prevClose, e->volume * e->last));
        stamp = exchangeStamp("NYSE/Nasdaq", newYorkWall(nowNs));
    } else if (preset == QLatin1String("eu-ams")) {
        for (const BoardName& n : kAmsterdam)
            rows.append(simulated(market, QString::fromUtf8(n.ticker), QString::fromUtf8(n.name),
                                  QString::fromUtf8(n.group), "EUR", nowNs));
        stamp = exchangeStamp("Euronext Amsterdam", zoneWall("Europe/Amsterdam", nowNs));
    } else if (preset == QLatin1String("cn-main")) {
        for (const BoardName& n : kShanghai)
            rows.append(simulated(market, QString::fromUtf8(n.ticker), QString::fromUtf8(n.name),
                                  QString::fromUtf8(n.group), "CNY", nowNs));
        stamp = exchangeStamp("SSE", zoneWall("Asia/Shanghai", nowNs));
    } else {
        // Codes are trimmed and upper-cased, blanks are skipped, and a repeated code gives a
        // repeated row.
        for (const QString& code : codes)
            if (!code.trimmed().isEmpty())
                rows.append(simulated(market, code.trimmed().toUpper(), QString(), QString(), "", nowNs));
        if (rows.isEmpty())
            hint = QStringLiteral("MY LIST is empty: right-click a name on any board, or type a code and press +.");
    }
    // An unchanged name enters none of the three counts, so they can add up to less than "total".
    // The rounded figure decides: a rise of 0.004% was sent as 0 and counts as unchanged.
    int advancing = 0, declining = 0, noPrice = 0;
    for (const QJsonValue& v : rows) {
        const QJsonValue change = v.toObject().value("chg_pct");
        if (!change.isDouble())
            ++noPrice;
        else if (change.toDouble() > 0)
            ++advancing;
        else if (change.toDouble() < 0)
            ++declining;
    }
    QJsonObject board{
        {"label", chosen->label},
        {"rows", rows},
        {"breadth", QJsonObject{{"advancing", advancing}, {"declining", declining}, {"no_price", noPrice}}},
        {"poll_ms", kBoardPollMs},
        {"total", rows.size()},
        {"sorted_by", preset == QLatin1String("us-live") ? "move" : ""}};
    // The stamp and the hint are left out when empty; the personal list has no exchange stamp.
    if (!stamp.isEmpty())
        board.insert("exchange_stamp", stamp);
    if (!hint.isEmpty())
        board.insert("empty_hint", hint);
    return QJsonDocument(board).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
