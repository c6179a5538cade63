#include "trading/paper/PaperBookPublisher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/SnapshotStore.h"
#include "market/Instruments.h"
#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"
#include "core/LiveSettings.h"

namespace quorvane {

namespace {

constexpr double kPaperDefaultBalance = 100000.0;
const char* const kPaperAccountId = "PAPER";

QString paperOrderType(const QString& kind) {
    if (kind == QLatin1String("MKT"))
        return QStringLiteral("MARKET");
    if (kind == QLatin1String("STP"))
        return QStringLiteral("STOP");
    return QStringLiteral("LIMIT");
}

QByteArray paperCompact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// What the open positions are worth against their last prints, in currency.
double paperOpenPnl(const PaperPosition& p, double mult) {
    if (p.quantity == 0 || !p.hasMark())
        return 0.0;
    return (p.markPrice - p.averagePrice) * p.quantity * mult;
}

} // namespace

double paperStartingBalance() {
    bool ok = false;
    const double v =
        livesettings::value(QStringLiteral("trading/paper_starting_balance"), kPaperDefaultBalance).toDouble(&ok);
    return ok && v > 0 && std::isfinite(v) ? v : kPaperDefaultBalance;
}

PaperBookPublisher::PaperBookPublisher(PaperTradingEngine& engine, bool publishToStore, QObject* parent)
    : QObject(parent ? parent : &engine), m_engine(&engine), m_toStore(publishToStore) {
    connect(&engine, &PaperTradingEngine::orderBookChanged, this, [this] { schedule(); });
    // Every order change comes with one of the other signals; a position change on its own is a
    // print moving a mark, which may come thousands of times a batch, so it costs one flag.
    connect(&engine, &PaperTradingEngine::positionChanged, this, [this] { publishSoon(); });
    connect(&engine, &PaperTradingEngine::fillRecorded, this, [this] { schedule(); });
    connect(&engine, &PaperTradingEngine::stateRestored, this, [this] { schedule(); });
    noteOrders();
}

void PaperBookPublisher::schedule() {
    // Orders are noted as they change, so a placing time is the time the book took the order
    // and not the time of the next publication.
    noteOrders();
    publishSoon();
}

void PaperBookPublisher::publishSoon() {
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &PaperBookPublisher::publishNow, Qt::QueuedConnection);
}

void PaperBookPublisher::noteOrders() {
    if (!m_engine)
        return;
    const int64_t now = fixedOrWallNowMs();
    QSet<uint64_t> live;
    for (const QString& key : m_engine->bookKeys()) {
        for (const PaperOrder& o : m_engine->ordersFor(key)) {
            live.insert(o.id);
            SeenOrder& s = m_seen[o.id];
            // The book's own placing time, which a restart restores; an order from a book file
            // that kept no time reads as first seen by this session.
            if (s.placedMs == 0)
                s.placedMs = o.placedMs > 0 ? o.placedMs : now;
            s.symbol = key;
            s.buy = o.buy;
            s.qty = o.quantity;
            s.price = o.price;
            s.kind = o.kind;
        }
    }
    // Decided when the order leaves the book: a fill of its own, or a cancel.
    for (auto it = m_seen.begin(); it != m_seen.end(); ++it) {
        if (live.contains(it.key()) || it->filled || it->cancelled)
            continue;
        if (m_engine->hasFillOf(it.key()))
            it->filled = true;
        else
            it->cancelled = true;
    }
}

QByteArray PaperBookPublisher::positionsJson() const {
    QJsonArray rows;
    if (m_engine) {
        for (const QString& key : m_engine->bookKeys()) {
            const PaperPosition p = m_engine->positionFor(key);
            if (p.quantity == 0)
                continue;
            // A future of no known point value is listed at none: its figures are unknown, not x1.
            const double mult = pricedMultiplier(key).value_or(0.0);
            rows.append(QJsonObject{{QStringLiteral("symbol"), key},
                                    {QStringLiteral("qty"), p.quantity},
                                    {QStringLiteral("avg"), p.averagePrice},
                                    {QStringLiteral("mark"), p.hasMark() ? p.markPrice : p.averagePrice},
                                    {QStringLiteral("pnl_u"), paperOpenPnl(p, mult)},
                                    {QStringLiteral("pnl_r"), p.realized * mult},
                                    {QStringLiteral("mult"), mult}});
        }
    }
    return paperCompact(QJsonObject{{QStringLiteral("positions"), rows}});
}

QByteArray PaperBookPublisher::ordersJson() const {
    QJsonArray rows;
    if (!m_engine)
        return paperCompact(QJsonObject{{QStringLiteral("orders"), rows}});
    const auto row = [](const QString& id, const QString& symbol, bool buy, int qty, const QString& kind, double price,
                        const QString& status, double filled, double avg, int64_t placed) {
        const bool stop = kind == QLatin1String("STP");
        const bool market = kind == QLatin1String("MKT");
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("symbol"), symbol},
                           {QStringLiteral("side"), buy ? QStringLiteral("BUY") : QStringLiteral("SELL")},
                           {QStringLiteral("qty"), qty},
                           {QStringLiteral("filled"), filled},
                           {QStringLiteral("type"), paperOrderType(kind)},
                           {QStringLiteral("limit"), market || stop ? 0.0 : price},
                           {QStringLiteral("stop"), stop ? price : 0.0},
                           {QStringLiteral("avg_fill"), avg},
                           {QStringLiteral("status"), status},
                           // Paper orders rest until filled or cancelled, across restarts too.
                           {QStringLiteral("tif"), QStringLiteral("GTC")},
                           {QStringLiteral("placed_ms"), qint64(placed)}};
    };
    // Working orders, oldest first.
    QList<PaperOrder> working;
    for (const QString& key : m_engine->bookKeys())
        working.append(m_engine->ordersFor(key));
    std::sort(working.begin(), working.end(), [](const PaperOrder& a, const PaperOrder& b) { return a.id < b.id; });
    for (const PaperOrder& o : working)
        rows.append(row(QString::number(o.id), o.symbol, o.buy, o.quantity, o.kind, o.price, QStringLiteral("WORKING"),
                        0.0, 0.0, m_seen.value(o.id).placedMs));
    // The trade date's fills: a resting order's under its own id, one filled on entry under
    // its fill number.
    for (const PaperFill& f : m_engine->fillsOfTradeDay()) {
        const QString id = f.orderId != 0 ? QString::number(f.orderId) : QStringLiteral("F%1").arg(f.seq);
        const auto seen = m_seen.constFind(f.orderId);
        const bool known = f.orderId != 0 && seen != m_seen.cend();
        rows.append(row(id, f.symbol, f.buy, f.qty, f.kind, known ? seen->price : f.price, QStringLiteral("FILLED"),
                        f.qty, f.price, known ? seen->placedMs : f.ms));
    }
    QList<uint64_t> cancelled;
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it)
        if (it->cancelled)
            cancelled.append(it.key());
    std::sort(cancelled.begin(), cancelled.end());
    for (uint64_t id : cancelled) {
        const SeenOrder& s = m_seen[id];
        rows.append(row(QString::number(id), s.symbol, s.buy, s.qty, s.kind, s.price, QStringLiteral("CANCELLED"), 0.0,
                        0.0, s.placedMs));
    }
    return paperCompact(QJsonObject{{QStringLiteral("orders"), rows}});
}

QByteArray PaperBookPublisher::accountJson() const {
    double open = 0.0;
    int64_t openPositions = 0;
    double dayRealized = 0.0;
    // A contract priced in another currency (FDAX's euros) is money of that currency: kept in
    // lines of its own beside the dollar figures, which no rate here could turn it into.
    struct Other {
        double realized = 0.0;
        double open = 0.0;
        double day = 0.0;
    };
    QMap<QString, Other> other;
    if (m_engine) {
        for (const QString& key : m_engine->bookKeys()) {
            const PaperPosition p = m_engine->positionFor(key);
            const double pnl = paperOpenPnl(p, pricedMultiplier(key).value_or(0.0));
            if (const QString currency = foreignCurrencyOf(key); !currency.isEmpty()) {
                other[currency].open += pnl;
                other[currency].day += pnl;
            } else {
                open += pnl;
            }
            if (p.quantity != 0)
                ++openPositions;
        }
        for (const PaperFill& f : m_engine->fillsOfTradeDay()) {
            const double money = f.realized * pricedMultiplier(f.symbol).value_or(0.0);
            if (const QString currency = foreignCurrencyOf(f.symbol); !currency.isEmpty())
                other[currency].day += money;
            else
                dayRealized += money;
            dayRealized -= f.fee; // the account's own currency, whatever the contract's

        }
        const QMap<QString, double>& kept = m_engine->cashLedger().foreignRealized;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            other[it.key()].realized = it.value();
    }
    // Cash is the book's own running ledger: the same before and after a restart, whatever the
    // trade date.
    double cash = paperStartingBalance();
    if (m_engine) {
        const PaperTradingEngine::CashLedger& ledger = m_engine->cashLedger();
        cash = (ledger.start > 0 ? ledger.start : cash) + ledger.realized - ledger.fees;
    }
    const double equity = cash + open;
    const double day = dayRealized + open;
    const double dayStart = equity - day;
    QJsonArray others;
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        others.append(QJsonObject{{QStringLiteral("currency"), it.key()},
                                  {QStringLiteral("realized"), it->realized},
                                  {QStringLiteral("open"), it->open},
                                  {QStringLiteral("day_pnl"), it->day}});
    const QJsonObject account{{QStringLiteral("id"), QLatin1String(kPaperAccountId)},
                              {QStringLiteral("type"), QLatin1String(kPaperAccountId)},
                              {QStringLiteral("currency"), QStringLiteral("USD")},
                              {QStringLiteral("cash_balance"), cash},
                              {QStringLiteral("buying_power"), std::max(0.0, equity)},
                              {QStringLiteral("equity"), equity},
                              {QStringLiteral("day_pnl_dollars"), day},
                              {QStringLiteral("day_pnl_pct"), dayStart > 0 ? day / dayStart : 0.0},
                              {QStringLiteral("open_positions"), qint64(openPositions)},
                              {QStringLiteral("other_currencies"), others}};
    return paperCompact(QJsonObject{{QStringLiteral("account"), account}});
}

void PaperBookPublisher::publishNow() {
    m_pending = false;
    if (!m_engine)
        return;
    noteOrders();
    ++m_publishes;
    if (m_toStore) {
        SnapshotStore& store = SnapshotStore::instance();
        store.ingestPositionsJson(positionsJson());
        store.ingestOrdersJson(ordersJson());
        store.ingestAccountJson(accountJson());
    }
    emit published();
}

} // namespace quorvane
