/*
 * Books fills into round trips in the trips and fills tables and reads them back as trades. A fill
 * passes through recordFillAt, which rejects bad or repeated input, opens a transaction, lets
 * bookInto net the quantity into the open trip for the same account, symbol and tag, and then
 * writes the fill rows. Opened and closed notices wait in pendingSignals_ until the database
 * reports a commit; a rollback drops them. Brackets that arrive before their trip wait in memory
 * until bookInto opens one. Entry context is handed out once, for the last closed trip only.
 */
#include "trading/store/TradeStore.h"

#include "core/Logging.h"
#include "market/Instruments.h"
#include "trading/store/TradingDatabase.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace quorvane {

namespace {

int tsSign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// A multiplier that is not above zero falls back to 1, so gross then counts plain price points
// instead of coming out as zero or with its sign turned.
double tsMultiplier(const QString& symbol) {
    const double m = contractMultiplier(symbol);
    return m > 0 ? m : 1.0;
}

// The import_key column is UNIQUE, and SQLite lets many NULLs stand in such a column but only one
// empty string. Without this, the second fill that has no key would fail to insert.
QVariant tsNullIfEmpty(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

} // namespace

TradeStore::TradeStore(TradingDatabase& db, QObject* parent) : QObject(parent), db_(db) {
    // The tables have to exist before the update at the end of this constructor runs on trips.
    ensureSchema();
    // Listeners hear of a trip only after its rows are committed, so a slot that reads the trip
    // back finds it.
    connect(&db_, &TradingDatabase::committed, this, &TradeStore::flushSignals);
    connect(&db_, &TradingDatabase::rolledBack, this, [this] { pendingSignals_.clear(); });
    // A trip still open from an earlier run lost whatever entry context it never stored.
    db_.exec(QStringLiteral("UPDATE trips SET entry_lost=1 WHERE closed=0 AND (entry_context IS NULL OR "
                            "entry_context='')"));
}

TradeStore::~TradeStore() = default;

TradeStore& TradeStore::instance() {
    // Created on first use and never deleted, so no destructor runs for it during program exit.
    static TradeStore* store = new TradeStore(TradingDatabase::instance());
    return *store;
}

// IF NOT EXISTS leaves a table that is already there untouched: a column added to these strings
// does not reach an existing database by itself.
void TradeStore::ensureSchema() {
    db_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS trips (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL, symbol TEXT "
        "NOT "
        "NULL, tag TEXT NOT NULL DEFAULT '', direction INTEGER, position INTEGER, avg_price REAL, max_qty INTEGER, "
        "gross REAL DEFAULT 0, fees REAL DEFAULT 0, open_ms INTEGER, close_ms INTEGER DEFAULT 0, closed INTEGER "
        "DEFAULT 0, entry_context TEXT, entry_lost INTEGER DEFAULT 0, black_box TEXT, screenshots TEXT, "
        "planned_stop REAL DEFAULT 0, planned_target REAL DEFAULT 0)"));
    db_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS fills (id INTEGER PRIMARY KEY AUTOINCREMENT, trip_id INTEGER, symbol TEXT, side "
        "TEXT, qty INTEGER, price REAL, fee REAL, fee_source INTEGER, order_id TEXT, intent_price REAL, account TEXT, "
        "source TEXT, time_ms INTEGER, import_key TEXT UNIQUE, entry INTEGER)"));
    // Covers the four columns by which bookInto looks up the open trip for every fill.
    db_.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS trips_open ON trips(closed, account, symbol, tag)"));
}

void TradeStore::flushSignals() {
    // The list is emptied before the first emit, so a slot that books another fill appends to a
    // fresh list and not to the one being walked. Order is kept: on a flip the close is told
    // before the new open.
    const auto pending = std::exchange(pendingSignals_, {});
    for (const auto& [closed, id] : pending) {
        if (closed)
            emit tradeClosed(id);
        else
            emit tradeOpened(id);
    }
}

bool TradeStore::recordFill(const QString& symbol, const QString& side, int qty, double price, double fee,
                            const QString& orderId, double intentPrice, const QString& source, int feeSource,
                            const QString& importKey) {
    // The source doubles as the account here, the time is now, and the null tag becomes the empty
    // one in recordFillAt.
    return recordFillAt(symbol, side, qty, price, fee, orderId, intentPrice, source,
                        QDateTime::currentMSecsSinceEpoch(), source, importKey, feeSource, QString());
}

bool TradeStore::hasImportKey(const QString& importKey) const {
    // A fill without a key is never taken for a repeat, so callers that want protection against
    // double booking must pass one.
    if (importKey.isEmpty())
        return false;
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT 1 FROM fills WHERE import_key=?"));
    q.addBindValue(importKey);
    return q.exec() && q.next();
}

// Nets one signed quantity into the open trip, or opens a trip if there is none. It writes several
// rows without a transaction of its own, so the caller must hold one. At most one trip is closed
// per call; what exceeds its position comes back in restOut for the caller to book again. False
// means a statement failed.
bool TradeStore::bookInto(const QString& account, const QString& symbol, const QString& tag, int signedQty,
                          double price, double fee, qint64 timeMs, qint64* tripOut, bool* closedOut, int* restOut) {
    *closedOut = false;
    *restOut = 0;
    QSqlDatabase sql = db_.database();
    QSqlQuery find(sql);
    find.prepare(QStringLiteral("SELECT id, position, avg_price, gross, fees, max_qty FROM trips WHERE closed=0 AND "
                                "account=? AND symbol=? AND tag=? ORDER BY id LIMIT 1"));
    find.addBindValue(account);
    find.addBindValue(symbol);
    find.addBindValue(tag);
    if (!find.exec()) {
        return false;
    }
    // Opening only when no open trip matches keeps one open trip per account, symbol and tag. The
    // sign of this first fill fixes the trip's direction for good.
    if (!find.next()) {
        QSqlQuery ins(sql);
        ins.prepare(QStringLiteral("INSERT INTO trips (account, symbol, tag, direction, position, avg_price, max_qty, "
                                   "fees, open_ms) VALUES (?,?,?,?,?,?,?,?,?)"));
        for (const QVariant& v :
             {QVariant(account), QVariant(symbol), QVariant(tag), QVariant(tsSign(signedQty)), QVariant(signedQty),
              QVariant(price), QVariant(std::abs(signedQty)), QVariant(fee), QVariant(timeMs)})
            ins.addBindValue(v);
        if (!ins.exec()) {
            return false;
        }
        *tripOut = ins.lastInsertId().toLongLong();
        pendingSignals_.append({false, *tripOut});
        // Walking from the end keeps the indexes still to be visited valid when an entry is
        // removed. The tag plays no part in the match.
        for (qsizetype i = pendingBrackets_.size() - 1; i >= 0; --i) {
            const PendingBracket& b = pendingBrackets_.at(i);
            if (b.account == account && b.symbol == symbol) {
                QSqlQuery up(sql);
                up.prepare(QStringLiteral("UPDATE trips SET planned_stop=?, planned_target=? WHERE id=?"));
                up.addBindValue(b.stop);
                up.addBindValue(b.target);
                up.addBindValue(*tripOut);
                up.exec();
                pendingBrackets_.removeAt(i);
            }
        }
        return true;
    }
    const qint64 id = find.value(0).toLongLong();
    const int pos = find.value(1).toInt();
    const double avg = find.value(2).toDouble();
    double gross = find.value(3).toDouble();
    double fees = find.value(4).toDouble();
    int maxQty = find.value(5).toInt();
    *tripOut = id;
    int newPos = pos + signedQty;
    double newAvg = avg;
    // An open trip never has position 0, since reaching 0 closes it, so the signs differ only when
    // the fill reduces the trip.
    if (tsSign(signedQty) == tsSign(pos)) {
        // Average weighted by quantity: long 2 at 100 plus a buy of 1 at 103 gives (200 + 103) / 3
        // = 101.
        newAvg = (avg * std::abs(pos) + price * std::abs(signedQty)) / std::abs(newPos);
        fees += fee;
    } else {
        // Long 3 at 100, sell 5 at 102: closing is 3, gross grows by 3 * 2 * multiplier, the trip
        // takes 3/5 of the fee, its position becomes 0 and the rest is 2. For a short the sign of
        // pos turns the price difference round, so a fall in price is a gain. The average stays as
        // it was, because a reduction does not change the entry price.
        const int closing = std::min(std::abs(signedQty), std::abs(pos));
        gross += closing * (price - avg) * tsSign(pos) * tsMultiplier(symbol);
        fees += fee * closing / std::abs(signedQty);
        newPos = pos + tsSign(signedQty) * closing;
        *restOut = std::abs(signedQty) - closing;
    }
    // Keeps the largest size the trip ever had, which the position no longer shows once the trip
    // is reduced or closed.
    maxQty = std::max(maxQty, std::abs(newPos));
    QSqlQuery up(sql);
    const bool closes = newPos == 0;
    up.prepare(QStringLiteral("UPDATE trips SET position=?, avg_price=?, gross=?, fees=?, max_qty=?, closed=?, "
                              "close_ms=? WHERE id=?"));
    for (const QVariant& v : {QVariant(newPos), QVariant(newAvg), QVariant(gross), QVariant(fees), QVariant(maxQty),
                              QVariant(closes ? 1 : 0), QVariant(closes ? timeMs : 0), QVariant(id)})
        up.addBindValue(v);
    if (!up.exec())
        return false;
    if (closes) {
        *closedOut = true;
        pendingSignals_.append({true, id});
    }
    return true;
}

// Returns true only if the whole fill was committed. False covers invalid input, a closed
// database, a repeated import key and a failed statement alike, so a caller cannot tell a
// duplicate from an error by the result.
bool TradeStore::recordFillAt(const QString& symbolIn, const QString& side, int qty, double price, double fee,
                              const QString& orderId, double intentPrice, const QString& account, qint64 timeMs,
                              const QString& source, const QString& importKey, int feeSource, const QString& tripTag) {
    const QString symbol = symbolIn.trimmed().toUpper();
    // Written as !(price > 0) so that NaN is refused too, which price <= 0 would let through.
    if (qty <= 0 || !(price > 0) || symbol.isEmpty() || !db_.isOpen())
        return false;
    if (hasImportKey(importKey))
        return false;
    // Case is ignored, and any text other than BUY is booked as a sell.
    const bool buy = side.compare(QStringLiteral("BUY"), Qt::CaseInsensitive) == 0;
    const int signedQty = buy ? qty : -qty;
    TradingTransaction tx(db_);
    if (!tx.ok())
        return false;
    qint64 trip = 0;
    bool closed = false;
    int rest = 0;
    // SQLite keeps a null text apart from an empty one; trips without a tag use the empty one.
    const QString tag = tripTag.isNull() ? QStringLiteral("") : tripTag;
    if (!bookInto(account, symbol, tag, signedQty, price, fee, timeMs, &trip, &closed, &rest)) {
        return false;
    }
    QSqlQuery ins(db_.database());
    ins.prepare(QStringLiteral("INSERT INTO fills (trip_id, symbol, side, qty, price, fee, fee_source, order_id, "
                               "intent_price, account, source, time_ms, import_key, entry) VALUES "
                               "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // The part that belongs to the first trip. With qty 5, rest 2 and fee 5, this row gets 3 lots
    // and a fee of 3, and the second row below gets 2 and 2, so both rows add up to the original
    // fill.
    const int entryQty = qty - rest;
    for (const QVariant& v :
         {QVariant(trip), QVariant(symbol), QVariant(buy ? QStringLiteral("BUY") : QStringLiteral("SELL")),
          QVariant(entryQty), QVariant(price), QVariant(fee * entryQty / qty), QVariant(feeSource), QVariant(orderId),
          QVariant(intentPrice), QVariant(account), QVariant(source), QVariant(timeMs), tsNullIfEmpty(importKey),
          QVariant(closed || rest > 0 ? 0 : 1)})
        ins.addBindValue(v);
    if (!ins.exec()) {
        logFormatted(LogLevel::Error, "TradeStore: fill not booked: {}", ins.lastError().text().toStdString());
        return false;
    }
    // The entry flag of a fill that reduced is corrected by the trip's direction below.
    if (rest > 0) {
        // A flip: the rest opens the next trip at the same price.
        const double restFee = fee * rest / qty;
        qint64 next = 0;
        bool nextClosed = false;
        int nextRest = 0;
        // The first trip is closed by now, so this call finds no open one and inserts a new trip
        // in the opposite direction.
        if (!bookInto(account, symbol, tag, buy ? rest : -rest, price, restFee, timeMs, &next, &nextClosed, &nextRest))
            return false;
        QSqlQuery second(db_.database());
        // The import key stays with the first row only: the same key twice would break the UNIQUE
        // rule. Its presence there is enough for hasImportKey to know the whole fill.
        second.prepare(
            QStringLiteral("INSERT INTO fills (trip_id, symbol, side, qty, price, fee, fee_source, order_id, "
                           "intent_price, account, source, time_ms, import_key, entry) VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,NULL,1)"));
        for (const QVariant& v :
             {QVariant(next), QVariant(symbol), QVariant(buy ? QStringLiteral("BUY") : QStringLiteral("SELL")),
              QVariant(rest), QVariant(price), QVariant(restFee), QVariant(feeSource), QVariant(orderId),
              QVariant(intentPrice), QVariant(account), QVariant(source), QVariant(timeMs)})
            second.addBindValue(v);
        if (!second.exec())
            return false;
    }
    {
        // Entry fills are those in the trip's own direction.
        QSqlQuery fix(db_.database());
        // Both sides of the comparison are 0 or 1: a SELL in a short trip gives 0 = 0, hence an
        // entry, while a BUY in it gives 1 = 0, hence an exit. This sets the flag right for a
        // partial reduction, which was inserted as an entry because the trip did not close.
        fix.prepare(QStringLiteral("UPDATE fills SET entry = CASE WHEN (side='BUY') = ((SELECT direction FROM trips "
                                   "WHERE trips.id=fills.trip_id) > 0) THEN 1 ELSE 0 END WHERE trip_id=?"));
        fix.addBindValue(trip);
        fix.exec();
    }
    // Set ahead of the commit, so that a slot reacting to tradeClosed can already call
    // takeEntryContext, which answers for this id alone.
    if (closed)
        lastClosedId_ = trip;
    return tx.commit();
}

// Stores the planned stop and target on the open trips of the account and symbol, whatever their
// tag. One of the two prices is enough; a missing one is stored as 0.
void TradeStore::recordBracket(const QString& symbolIn, double stop, double target, const QString& account,
                               const QString&) {
    const QString symbol = symbolIn.trimmed().toUpper();
    if (symbol.isEmpty() || (!(stop > 0) && !(target > 0)))
        return;
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("UPDATE trips SET planned_stop=?, planned_target=? WHERE closed=0 AND account=? AND "
                             "symbol=?"));
    q.addBindValue(stop > 0 ? stop : 0.0);
    q.addBindValue(target > 0 ? target : 0.0);
    q.addBindValue(account);
    q.addBindValue(symbol);
    if (q.exec() && q.numRowsAffected() > 0)
        return;
    // No open trip took the plan, so it waits for the fill that opens one. This list lives in
    // memory only and does not outlast the process.
    pendingBrackets_.append({account, symbol, stop > 0 ? stop : 0.0, target > 0 ? target : 0.0});
}

// Net result already realized by partial exits of trips still open: a trip with gross 50 and fees
// 4 counts 46. Price moves on the remaining position are not in it. COALESCE turns the NULL sum of
// no rows into 0.
double TradeStore::openRealizedNet(const QString& excludedAccount) const {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(gross - fees), 0) FROM trips WHERE closed=0 AND account<>?"));
    q.addBindValue(excludedAccount);
    return q.exec() && q.next() ? q.value(0).toDouble() : 0.0;
}

void TradeStore::setBlackBox(qint64 id, const QStringList& screenshots, const QString& json) {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("UPDATE trips SET black_box=?, screenshots=? WHERE id=?"));
    q.addBindValue(json);
    // The list shares one text column, one entry per line, so an entry must not contain a line
    // break itself.
    q.addBindValue(screenshots.join(QLatin1Char('\n')));
    q.addBindValue(id);
    q.exec();
}

QString TradeStore::blackBoxOf(qint64 id) const {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT black_box FROM trips WHERE id=?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

void TradeStore::setEntryContext(qint64 id, const QString& json) {
    // An empty text would otherwise erase a context stored earlier and also clear the mark that it
    // was lost.
    if (json.isEmpty())
        return;
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("UPDATE trips SET entry_context=?, entry_lost=0 WHERE id=?"));
    q.addBindValue(json);
    q.addBindValue(id);
    q.exec();
}

// Returns the context and whether it was lost, then clears both, so a second call for the same
// trip gives an empty text and false. Older trips and ids not above zero give the same answer.
QPair<QString, bool> TradeStore::takeEntryContext(qint64 id) {
    if (id != lastClosedId_ || id <= 0)
        return {QString(), false};
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT entry_context, entry_lost FROM trips WHERE id=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return {QString(), false};
    QPair<QString, bool> out{q.value(0).toString(), q.value(1).toInt() != 0};
    QSqlQuery clear(db_.database());
    clear.prepare(QStringLiteral("UPDATE trips SET entry_context=NULL, entry_lost=0 WHERE id=?"));
    clear.addBindValue(id);
    clear.exec();
    return out;
}

namespace {

// tsTripFrom reads these columns by position, so a change of order or a new column here needs the
// same change there.
const char* kTsTripColumns = "id, account, symbol, tag, direction, max_qty, position, avg_price, gross, fees, open_ms, "
                             "close_ms, closed, planned_stop, planned_target";

RoundTripTrade tsTripFrom(const QSqlQuery& q) {
    RoundTripTrade t;
    t.id = q.value(0).toLongLong();
    t.account = q.value(1).toString();
    t.symbol = q.value(2).toString();
    t.tag = q.value(3).toString();
    t.direction = q.value(4).toInt();
    t.maxQty = q.value(5).toInt();
    // Signed, unlike maxQty: negative while a short is open and 0 once the trip is closed.
    t.openQty = q.value(6).toInt();
    t.avgPrice = q.value(7).toDouble();
    t.grossPnl = q.value(8).toDouble();
    t.fees = q.value(9).toDouble();
    // The net is not a column; it is worked out on each read, so it cannot drift from gross and
    // fees.
    t.netPnl = t.grossPnl - t.fees;
    t.openMs = q.value(10).toLongLong();
    t.closeMs = q.value(11).toLongLong();
    t.open = q.value(12).toInt() == 0;
    t.plannedStop = q.value(13).toDouble();
    t.plannedTarget = q.value(14).toDouble();
    return t;
}

// Splits the trip's fills into entries and exits by the stored flag, in the order they were
// booked. Quantities come out signed, with sells negative. If the query fails, both lists are left
// as they were.
void tsLoadFills(const QSqlDatabase& db, RoundTripTrade* t) {
    QSqlQuery f(db);
    f.prepare(QStringLiteral("SELECT side, qty, price, time_ms, fee, entry FROM fills WHERE trip_id=? ORDER BY id"));
    f.addBindValue(t->id);
    if (!f.exec())
        return;
    while (f.next()) {
        const int q = f.value(1).toInt();
        TradeFill fill{f.value(2).toDouble(), f.value(0).toString() == QLatin1String("BUY") ? q : -q,
                       f.value(3).toLongLong(), f.value(4).toDouble()};
        (f.value(5).toInt() != 0 ? t->entryFills : t->exitFills).append(fill);
    }
}

} // namespace

// A null out is allowed and turns the call into a test of whether the trip exists.
bool TradeStore::trade(qint64 id, RoundTripTrade* out) const {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT %1 FROM trips WHERE id=?").arg(QLatin1String(kTsTripColumns)));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    if (out) {
        *out = tsTripFrom(q);
        tsLoadFills(db_.database(), out);
    }
    return true;
}

QList<RoundTripTrade> TradeStore::trades(const TradeFilter& filter) const {
    QList<RoundTripTrade> out;
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT %1 FROM trips WHERE account<>? AND (closed=1 OR ?) ORDER BY id")
                  .arg(QLatin1String(kTsTripColumns)));
    // With no account to exclude, a control character is bound instead. A null QString would bind
    // as SQL NULL, and account<>NULL is true for no row, which would empty the result.
    q.addBindValue(filter.excludedAccount.isEmpty() ? QStringLiteral("\x01") : filter.excludedAccount);
    // Bound as 1, the OR holds for every row and open trips come along; as 0, only closed ones
    // pass.
    q.addBindValue(filter.includeOpen ? 1 : 0);
    if (!q.exec())
        return out;
    while (q.next()) {
        RoundTripTrade t = tsTripFrom(q);
        // Runs one more query per trip, so the cost of a call grows with the number of trips
        // returned.
        tsLoadFills(db_.database(), &t);
        out.append(t);
    }
    return out;
}

} // namespace quorvane
