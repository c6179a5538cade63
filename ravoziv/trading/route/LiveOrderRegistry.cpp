/*
 * Keeps the live route's orders, booked executions, pending requests and position book in the
 * journal's SQLite tables, so they can be read back after a restart. The constructor brings the
 * schema up to date first, because the other methods query its tables and columns directly. Rows
 * become structs through helpers that read by column position, and a failed read mostly looks like
 * an empty result. An execution is recognised by its ExecID, its order and its trade date
 * together: chainRoot follows replaced orders back to the first one, sameOrder compares on that
 * basis, and the lookups and lot counts build on sameOrder.
 */
#include "trading/route/LiveOrderRegistry.h"

#include "journal/JournalDb.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace quorvane {

namespace {

// The order here is a contract: regOrderFrom reads by these positions and regOrderValues binds in
// the same sequence. A new column has to be added in all three places, along with a placeholder in
// insert and the table definition.
const char* kRegColumns =
    "clordid, intent_key, symbol, side, qty, ord_type, price, stop_px, status, fix_status, acked, "
    "cum_qty, avg_px, orig_clordid, replaced_by, created_ms, updated_ms, tif";

RegisteredOrder regOrderFrom(const QSqlQuery& q) {
    RegisteredOrder o;
    o.clOrdId = q.value(0).toByteArray();
    o.intentKey = q.value(1).toString();
    o.symbol = q.value(2).toString();
    o.side = q.value(3).toInt();
    o.qty = q.value(4).toDouble();
    o.ordType = q.value(5).toInt();
    o.price = q.value(6).toDouble();
    o.stopPx = q.value(7).toDouble();
    // The status is stored as the enum's number, so renumbering OrderStatus would change the
    // meaning of rows already on disk.
    o.status = static_cast<OrderStatus>(q.value(8).toInt());
    const QString fs = q.value(9).toString();
    // An empty text stands for no FIX status yet and reads as 0; regOrderValues and update write 0
    // back as empty text.
    o.fixStatus = fs.isEmpty() ? 0 : fs.at(0).toLatin1();
    o.acked = q.value(10).toInt() != 0;
    o.cumQty = q.value(11).toDouble();
    o.avgPx = q.value(12).toDouble();
    o.origClOrdId = q.value(13).toByteArray();
    o.replacedBy = q.value(14).toByteArray();
    o.createdMs = q.value(15).toLongLong();
    o.updatedMs = q.value(16).toLongLong();
    // NULL means the time in force is unknown and becomes -1, since 0 is a value the column can
    // really hold. regOrderValues turns any negative value back into NULL.
    o.timeInForce = q.value(17).isNull() ? -1 : q.value(17).toInt();
    return o;
}

QList<QVariant> regOrderValues(const RegisteredOrder& o) {
    // An empty intent key is bound as NULL because the column is UNIQUE: SQLite lets many rows
    // hold NULL, but a second row with an empty text would be refused.
    return {QString::fromUtf8(o.clOrdId),
            o.intentKey.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(o.intentKey),
            o.symbol,
            o.side,
            o.qty,
            o.ordType,
            o.price,
            o.stopPx,
            static_cast<int>(o.status),
            o.fixStatus ? QString(QLatin1Char(o.fixStatus)) : QString(),
            o.acked ? 1 : 0,
            o.cumQty,
            o.avgPx,
            QString::fromUtf8(o.origClOrdId),
            QString::fromUtf8(o.replacedBy),
            o.createdMs,
            o.updatedMs,
            o.timeInForce < 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(o.timeInForce)};
}

} // namespace

LiveOrderRegistry::LiveOrderRegistry(JournalDb& db) : db_(db) { ensureSchema(); }

// Can run on each start: tables are only created when absent, and a column is only added after
// table_info shows it is missing. The steps for route_execs depend on their order, because the
// rebuild has to come before cum_qty is added.
void LiveOrderRegistry::ensureSchema() {
    // One commit for the whole schema: the journal flushes each commit to the disk, and on a new
    // profile the window's start would otherwise wait for one flush per table (a statement that
    // fails inside it is undone alone, as it was on its own).
    JournalTransaction tx(db_);
    db_.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS route_meta (key TEXT PRIMARY KEY, value TEXT)"));
    db_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS route_orders (clordid TEXT PRIMARY KEY, intent_key TEXT UNIQUE, symbol TEXT, side "
        "INTEGER, qty REAL, ord_type INTEGER, price REAL, stop_px REAL, status INTEGER, fix_status TEXT, acked "
        "INTEGER, cum_qty REAL, avg_px REAL, orig_clordid TEXT, replaced_by TEXT, created_ms INTEGER, updated_ms "
        "INTEGER, tif INTEGER)"));
    // Databases written before the time in force was kept gain the column; their rows read as unknown.
    bool hasTif = false;
    {
        // Column 1 of table_info is the column's name. The inner block destroys the query before
        // the ALTER below, as a statement still open on the table can make SQLite refuse a schema
        // change.
        QSqlQuery cols(db_.database());
        if (cols.exec(QStringLiteral("PRAGMA table_info(route_orders)")))
            while (cols.next())
                hasTif = hasTif || cols.value(1).toString() == QLatin1String("tif");
    }
    if (!hasTif)
        db_.exec(QStringLiteral("ALTER TABLE route_orders ADD COLUMN tif INTEGER"));
    // The three-part key lets one ExecID stand on several orders or dates while refusing a true
    // repeat. The key columns default to empty text and not NULL, since SQLite treats NULLs in a
    // key as different from each other and would let duplicates in.
    db_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS route_execs (exec_id TEXT, clordid TEXT, exec_type TEXT, symbol TEXT, buy INTEGER, "
        "qty INTEGER, price REAL, ref_exec_id TEXT, reversed INTEGER DEFAULT 0, order_key TEXT NOT NULL DEFAULT '', "
        "trade_date TEXT NOT NULL DEFAULT '', PRIMARY KEY (exec_id, order_key, trade_date))"));
    // Databases that keyed an execution on its ExecID alone move over with their order as the
    // key and no date: a replay of one of those fills still finds it.
    bool hasOrderKey = false;
    {
        QSqlQuery cols(db_.database());
        if (cols.exec(QStringLiteral("PRAGMA table_info(route_execs)")))
            while (cols.next())
                hasOrderKey = hasOrderKey || cols.value(1).toString() == QLatin1String("order_key");
    }
    // SQLite cannot change a primary key in place, so the old table is renamed, a new one created,
    // the rows copied across and the old one dropped.
    if (!hasOrderKey) {
        JournalTransaction tx(db_);
        db_.exec(QStringLiteral("ALTER TABLE route_execs RENAME TO route_execs_by_id"));
        db_.exec(QStringLiteral(
            "CREATE TABLE route_execs (exec_id TEXT, clordid TEXT, exec_type TEXT, symbol TEXT, buy INTEGER, qty "
            "INTEGER, price REAL, ref_exec_id TEXT, reversed INTEGER DEFAULT 0, order_key TEXT NOT NULL DEFAULT '', "
            "trade_date TEXT NOT NULL DEFAULT '', PRIMARY KEY (exec_id, order_key, trade_date))"));
        // There is no column list, so the eleven selected values must match the new table's eleven
        // columns in number and order. That holds because cum_qty is added only further down. A
        // row without a ClOrdID gets an empty order key.
        db_.exec(QStringLiteral("INSERT INTO route_execs SELECT exec_id, clordid, exec_type, symbol, buy, qty, price, "
                                "ref_exec_id, reversed, COALESCE(clordid, ''), '' FROM route_execs_by_id"));
        db_.exec(QStringLiteral("DROP TABLE route_execs_by_id"));
        tx.commit();
    }
    // The CumQty a fill was booked with came later: older bookings read as unknown.
    bool hasCumQty = false;
    {
        QSqlQuery cols(db_.database());
        if (cols.exec(QStringLiteral("PRAGMA table_info(route_execs)")))
            while (cols.next())
                hasCumQty = hasCumQty || cols.value(1).toString() == QLatin1String("cum_qty");
    }
    // Also runs on a new database, as the CREATE above leaves cum_qty out. Rows that predate the
    // column hold NULL, which regExecutionsFrom reads as -1.
    if (!hasCumQty)
        db_.exec(QStringLiteral("ALTER TABLE route_execs ADD COLUMN cum_qty REAL"));
    db_.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS route_pending (new_clordid TEXT PRIMARY KEY, orig_clordid TEXT, "
                       "is_replace INTEGER, price REAL, stop_px REAL)"));
    db_.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS live_book (symbol TEXT PRIMARY KEY, qty INTEGER, avg_price REAL, broker_pnl REAL, "
        "has_broker_pnl INTEGER, broker_owned INTEGER)"));
    tx.commit();
}

// Hands out the next order number and stores its successor first. 0 is never a usable number: it
// tells the caller that the counter could not be saved and no order should take an id from this
// call.
quint64 LiveOrderRegistry::takeOrderNumber() {
    QSqlQuery q(db_.database());
    quint64 next = 0;
    if (q.exec(QStringLiteral("SELECT value FROM route_meta WHERE key='next_order'")) && q.next())
        next = q.value(0).toULongLong();
    // A database made afresh still never repeats an earlier id: numbers start from the clock
    // in tenths of a second.
    const quint64 floor = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch() / 100);
    // The clock is used only when the stored counter is missing, unreadable or zero. At
    // 1,700,000,000,000 ms the first number is 17,000,000,000 and 17,000,000,001 is stored for the
    // next call.
    if (next == 0)
        next = floor;
    QSqlQuery up(db_.database());
    up.prepare(QStringLiteral("INSERT OR REPLACE INTO route_meta (key, value) VALUES ('next_order', ?)"));
    up.addBindValue(QString::number(next + 1));
    // Returning the number after a failed write would let the next call hand out the same one
    // again. A stop after a good write only leaves a gap.
    if (!up.exec())
        return 0;
    return next;
}

// A plain INSERT, so a ClOrdID or a non-empty intent key already in the table makes it fail and
// return false, leaving the earlier row as it was. This is what keeps one intent from being
// registered twice.
bool LiveOrderRegistry::insert(const RegisteredOrder& order) {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("INSERT INTO route_orders (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                  .arg(QLatin1String(kRegColumns)));
    for (const QVariant& v : regOrderValues(order))
        q.addBindValue(v);
    return q.exec();
}

// Writes only what changes over an order's life. Intent key, symbol, side, order type, original
// ClOrdID, creation time and time in force keep the values insert gave them, and updated_ms comes
// from the clock, not from the struct.
bool LiveOrderRegistry::update(const RegisteredOrder& order) {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("UPDATE route_orders SET status=?, fix_status=?, acked=?, cum_qty=?, avg_px=?, qty=?, "
                             "price=?, stop_px=?, replaced_by=?, updated_ms=? WHERE clordid=?"));
    for (const QVariant& v :
         {QVariant(static_cast<int>(order.status)),
          QVariant(order.fixStatus ? QString(QLatin1Char(order.fixStatus)) : QString()), QVariant(order.acked ? 1 : 0),
          QVariant(order.cumQty), QVariant(order.avgPx), QVariant(order.qty), QVariant(order.price),
          QVariant(order.stopPx), QVariant(QString::fromUtf8(order.replacedBy)),
          QVariant(QDateTime::currentMSecsSinceEpoch()), QVariant(QString::fromUtf8(order.clOrdId))})
        q.addBindValue(v);
    // An UPDATE that matches no row still succeeds in SQL, so the row count is what reveals an
    // unknown ClOrdID. SQLite counts a matched row even when its values stay the same.
    return q.exec() && q.numRowsAffected() == 1;
}

std::optional<RegisteredOrder> LiveOrderRegistry::byClOrdId(const QByteArray& clOrdId) const {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT %1 FROM route_orders WHERE clordid=?").arg(QLatin1String(kRegColumns)));
    q.addBindValue(QString::fromUtf8(clOrdId));
    if (q.exec() && q.next())
        return regOrderFrom(q);
    return std::nullopt;
}

std::optional<RegisteredOrder> LiveOrderRegistry::byIntentKey(const QString& intentKey) const {
    // Orders without an intent key are stored with NULL, so an empty key identifies none of them.
    if (intentKey.isEmpty())
        return std::nullopt;
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT %1 FROM route_orders WHERE intent_key=?").arg(QLatin1String(kRegColumns)));
    q.addBindValue(intentKey);
    if (q.exec() && q.next())
        return regOrderFrom(q);
    return std::nullopt;
}

// Oldest first; rowid settles orders created in the same millisecond.
QList<RegisteredOrder> LiveOrderRegistry::all() const {
    QList<RegisteredOrder> out;
    QSqlQuery q(db_.database());
    if (q.exec(
            QStringLiteral("SELECT %1 FROM route_orders ORDER BY created_ms, rowid").arg(QLatin1String(kRegColumns))))
        while (q.next())
            out.append(regOrderFrom(q));
    return out;
}

QList<RegisteredOrder> LiveOrderRegistry::openOrders() const {
    QList<RegisteredOrder> out;
    for (const RegisteredOrder& o : all())
        if (orderStatusIsOpen(o.status))
            out.append(o);
    return out;
}

// Moves orders still in PendingNew without an acknowledgement to Unknown, because whether they
// arrived cannot be told from the table. Acknowledged orders and other statuses stay untouched.
// Returns how many changed, and 0 also when the statement fails.
int LiveOrderRegistry::markUnansweredUnknown() {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("UPDATE route_orders SET status=? WHERE acked=0 AND status=?"));
    q.addBindValue(static_cast<int>(OrderStatus::Unknown));
    q.addBindValue(static_cast<int>(OrderStatus::PendingNew));
    return q.exec() ? q.numRowsAffected() : 0;
}

namespace {

// A missing date on either side counts as a match, so rows carried over without a date are still
// found by a report that has one.
bool regSameDay(const BookedExecution& b, const ExecutionKey& k) {
    return b.tradeDate.isEmpty() || k.tradeDate.isEmpty() || b.tradeDate == k.tradeDate;
}

} // namespace

// Follows origClOrdId back from a replaced order to the first one. With C replacing B and B
// replacing A, C gives A. If A is not registered the result is B, the oldest id found, and if C
// itself is unknown the result is empty.
QByteArray LiveOrderRegistry::chainRoot(const QByteArray& clOrdId) const {
    QByteArray id = clOrdId;
    QByteArray root;
    // A chain is a handful of replaces; the bound only stops a damaged row pointing at itself.
    for (int hop = 0; hop < 64 && !id.isEmpty(); ++hop) {
        const std::optional<RegisteredOrder> o = byClOrdId(id);
        if (!o)
            break;
        root = o->clOrdId;
        id = o->origClOrdId;
    }
    return root;
}

// Decides whether a booking belongs to the order a report names. When the report is tied to one of
// our orders, k.ourOrder must be the first id of its chain, as it is compared with a chain root;
// an id from the middle would not match.
bool LiveOrderRegistry::sameOrder(const BookedExecution& b, const ExecutionKey& k) const {
    if (!k.ourOrder.isEmpty()) {
        // Bookings made since orders are keyed by their chain carry the chain's first id as
        // their key; older ones are found through their ClOrdID.
        QByteArray root = chainRoot(b.clOrdId);
        if (root.isEmpty())
            root = chainRoot(b.orderKey);
        // A root that was found settles the answer, even if the ids below would say otherwise.
        // Only bookings whose ids are both unregistered fall through to the plain comparison.
        if (!root.isEmpty())
            return root == k.ourOrder;
    }
    // Two empty ids must not count as equal, or bookings that lack an id would all match each
    // other. Keys are also compared crosswise with ClOrdIDs, since a booking without a key of its
    // own is stored with its ClOrdID as the key.
    const auto eq = [](const QByteArray& a, const QByteArray& c) { return !a.isEmpty() && a == c; };
    return eq(b.orderKey, k.orderKey) || eq(b.clOrdId, k.clOrdId) || eq(b.clOrdId, k.origClOrdId) ||
           eq(b.orderKey, k.clOrdId) || eq(b.clOrdId, k.orderKey);
}

namespace {

// regExecutionsFrom reads by these positions, so both must change together.
const char* kExecColumns =
    "exec_id, clordid, exec_type, symbol, buy, qty, price, ref_exec_id, reversed, order_key, trade_date, cum_qty";

QList<BookedExecution> regExecutionsFrom(QSqlQuery& q) {
    QList<BookedExecution> out;
    while (q.next()) {
        BookedExecution e;
        e.execId = q.value(0).toByteArray();
        e.clOrdId = q.value(1).toByteArray();
        const QString t = q.value(2).toString();
        e.execType = t.isEmpty() ? 0 : t.at(0).toLatin1();
        e.symbol = q.value(3).toString();
        e.buy = q.value(4).toInt() != 0;
        e.qty = q.value(5).toInt();
        e.price = q.value(6).toDouble();
        e.refExecId = q.value(7).toByteArray();
        e.reversed = q.value(8).toInt() != 0;
        e.orderKey = q.value(9).toByteArray();
        e.tradeDate = q.value(10).toString();
        // -1 marks an unknown CumQty, keeping it apart from a real 0.
        e.cumQty = q.value(11).isNull() ? -1 : q.value(11).toDouble();
        out.append(e);
    }
    return out;
}

} // namespace

// Can return several bookings, because one ExecID may appear on different orders or dates; callers
// narrow them down with sameOrder and regSameDay.
QList<BookedExecution> LiveOrderRegistry::executionsWithId(const QByteArray& execId) const {
    QSqlQuery q(db_.database());
    q.prepare(
        QStringLiteral("SELECT %1 FROM route_execs WHERE exec_id=? ORDER BY rowid").arg(QLatin1String(kExecColumns)));
    q.addBindValue(QString::fromUtf8(execId));
    if (!q.exec())
        return {};
    return regExecutionsFrom(q);
}

// Sums the lots that still stand on an order. Fills of 2 and 3 with the 3 reversed give 2. Trade
// dates are not compared, so an order filled over several days adds up, and a failed query gives 0
// just like an order without fills.
int LiveOrderRegistry::bookedOnOrder(const ExecutionKey& key) const {
    // Every booking that may name the order (its key, or one of the ClOrdIDs the report gives);
    // sameOrder then keeps those of this very order, whatever id of its chain they were made under.
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT %1 FROM route_execs WHERE order_key IN (?, ?) OR clordid IN (?, ?) ORDER BY rowid")
                  .arg(QLatin1String(kExecColumns)));
    // The bind order follows the placeholders: the first two ids are for order_key, the last two
    // for clordid.
    for (const QByteArray& id : {key.orderKey, key.clOrdId, key.clOrdId, key.origClOrdId})
        q.addBindValue(QString::fromUtf8(id));
    if (!q.exec())
        return 0;
    int lots = 0;
    for (const BookedExecution& b : regExecutionsFrom(q))
        if (!b.reversed && b.qty > 0 && sameOrder(b, key))
            lots += b.qty;
    return lots;
}

// Matches the ExecID on any order and any date; the overload taking a key asks for this very
// execution.
bool LiveOrderRegistry::hasExecution(const QByteArray& execId) const { return !executionsWithId(execId).isEmpty(); }

bool LiveOrderRegistry::hasExecution(const ExecutionKey& key) const { return execution(key).has_value(); }

// A reversed booking is returned too, with its flag set, so a replay of a fill that was later
// reversed is still recognised as known.
std::optional<BookedExecution> LiveOrderRegistry::execution(const ExecutionKey& key) const {
    for (const BookedExecution& b : executionsWithId(key.execId))
        if (sameOrder(b, key) && regSameDay(b, key))
            return b;
    return std::nullopt;
}

// Finds a clash: the same ExecID on a matching date, but booked on another order. A missing date
// counts as matching here as well.
std::optional<BookedExecution> LiveOrderRegistry::sameExecIdOnOtherOrder(const ExecutionKey& key) const {
    for (const BookedExecution& b : executionsWithId(key.execId))
        if (!sameOrder(b, key) && regSameDay(b, key))
            return b;
    return std::nullopt;
}

// The primary key makes a repeat of the same ExecID, order key and date fail, so false can mean
// already booked as well as a database error. COALESCE is needed because a null QString is bound
// as NULL, which the NOT NULL columns would reject.
bool LiveOrderRegistry::insertExecution(const BookedExecution& e) {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("INSERT INTO route_execs (exec_id, clordid, exec_type, symbol, buy, qty, price, "
                             "ref_exec_id, reversed, order_key, trade_date, cum_qty) VALUES "
                             "(?,?,?,?,?,?,?,?,?,COALESCE(?, ''),COALESCE(?, ''),?)"));
    // An unset exec type is stored as a question mark and reads back as that character, not as 0.
    // An empty order key is replaced by the ClOrdID.
    for (const QVariant& v :
         {QVariant(QString::fromUtf8(e.execId)), QVariant(QString::fromUtf8(e.clOrdId)),
          QVariant(QString(QLatin1Char(e.execType ? e.execType : '?'))), QVariant(e.symbol), QVariant(e.buy ? 1 : 0),
          QVariant(e.qty), QVariant(e.price), QVariant(QString::fromUtf8(e.refExecId)), QVariant(e.reversed ? 1 : 0),
          QVariant(QString::fromUtf8(e.orderKey.isEmpty() ? e.clOrdId : e.orderKey)), QVariant(e.tradeDate),
          e.cumQty < 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(e.cumQty)})
        q.addBindValue(v);
    return q.exec();
}

// Flags the row and keeps it, so the execution remains known while bookedOnOrder and standingFills
// leave it out. The booking should be one read back from the table: its order key must equal the
// stored one, which insertExecution may have filled from the ClOrdID.
bool LiveOrderRegistry::markReversed(const BookedExecution& e) {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("UPDATE route_execs SET reversed=1 WHERE exec_id=? AND order_key=COALESCE(?, '') AND "
                             "trade_date=COALESCE(?, '')"));
    q.addBindValue(QString::fromUtf8(e.execId));
    q.addBindValue(QString::fromUtf8(e.orderKey));
    q.addBindValue(e.tradeDate);
    return q.exec() && q.numRowsAffected() == 1;
}

// Keyed by the request's own new ClOrdID; a second request under the same id overwrites the first.
bool LiveOrderRegistry::insertPending(const PendingRequest& r) {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO route_pending (new_clordid, orig_clordid, is_replace, price, "
                             "stop_px) VALUES (?,?,?,?,?)"));
    for (const QVariant& v : {QVariant(QString::fromUtf8(r.newClOrdId)), QVariant(QString::fromUtf8(r.origClOrdId)),
                              QVariant(r.replace ? 1 : 0), QVariant(r.price), QVariant(r.stopPx)})
        q.addBindValue(v);
    return q.exec();
}

std::optional<LiveOrderRegistry::PendingRequest> LiveOrderRegistry::pending(const QByteArray& newClOrdId) const {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral(
        "SELECT new_clordid, orig_clordid, is_replace, price, stop_px FROM route_pending WHERE new_clordid=?"));
    q.addBindValue(QString::fromUtf8(newClOrdId));
    if (!q.exec() || !q.next())
        return std::nullopt;
    return PendingRequest{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toInt() != 0,
                          q.value(3).toDouble(), q.value(4).toDouble()};
}

// True for a pending request of either kind on this order, replace or not. A failed query also
// reads as none pending.
bool LiveOrderRegistry::hasPendingFor(const QByteArray& origClOrdId) const {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT 1 FROM route_pending WHERE orig_clordid=? LIMIT 1"));
    q.addBindValue(QString::fromUtf8(origClOrdId));
    return q.exec() && q.next();
}

void LiveOrderRegistry::removePending(const QByteArray& newClOrdId) {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("DELETE FROM route_pending WHERE new_clordid=?"));
    q.addBindValue(QString::fromUtf8(newClOrdId));
    q.exec();
}

// Unreversed fills of one symbol in booking order, which matters to anyone applying them in turn,
// since applyLiveFillToBook's average depends on the sequence. Only ExecID, symbol, side, quantity
// and price are filled in.
QList<BookedExecution> LiveOrderRegistry::standingFills(const QString& symbol) const {
    QList<BookedExecution> out;
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT exec_id, buy, qty, price FROM route_execs WHERE symbol=? AND reversed=0 AND qty>0 "
                             "ORDER BY rowid"));
    // The lookup is in upper case while insertExecution stores the symbol as given, so bookings
    // need an upper-case symbol to be found here.
    q.addBindValue(symbol.toUpper());
    if (!q.exec())
        return out;
    while (q.next()) {
        BookedExecution e;
        e.execId = q.value(0).toByteArray();
        e.symbol = symbol.toUpper();
        e.buy = q.value(1).toInt() != 0;
        e.qty = q.value(2).toInt();
        e.price = q.value(3).toDouble();
        out.append(e);
    }
    return out;
}

// The selected columns follow the member order of LivePosition, which is filled by position. A
// failed query gives an empty book, the same as having no positions.
LiveBookMap LiveOrderRegistry::loadBook() const {
    LiveBookMap book;
    QSqlQuery q(db_.database());
    if (q.exec(
            QStringLiteral("SELECT symbol, qty, avg_price, broker_pnl, has_broker_pnl, broker_owned FROM live_book")))
        while (q.next())
            book.insert(q.value(0).toString(),
                        LivePosition{q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toDouble(),
                                     q.value(4).toInt() != 0, q.value(5).toInt() != 0});
    return book;
}

bool LiveOrderRegistry::saveBookEntry(const QString& symbol, const LiveBookMap& book) {
    const QString key = symbol.toUpper();
    QSqlQuery q(db_.database());
    const auto it = book.constFind(key);
    // applyLiveFillToBook erases a position that goes flat, so a symbol absent from the book means
    // its row must go. After long 2 and a sell of 2, this deletes the row; otherwise loadBook
    // would bring the old position back.
    if (it == book.constEnd()) {
        q.prepare(QStringLiteral("DELETE FROM live_book WHERE symbol=?"));
        q.addBindValue(key);
        return q.exec();
    }
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO live_book (symbol, qty, avg_price, broker_pnl, has_broker_pnl, "
                             "broker_owned) VALUES (?,?,?,?,?,?)"));
    for (const QVariant& v : {QVariant(key), QVariant(it->qty), QVariant(it->avgPrice), QVariant(it->brokerOpenPnl),
                              QVariant(it->hasBrokerPnl ? 1 : 0), QVariant(it->brokerOwned ? 1 : 0)})
        q.addBindValue(v);
    return q.exec();
}

// Anything but a stored 1 counts as not verified, including a missing row and a failed query.
bool LiveOrderRegistry::bookVerified() const {
    QSqlQuery q(db_.database());
    return q.exec(QStringLiteral("SELECT value FROM route_meta WHERE key='book_verified'")) && q.next() &&
           q.value(0).toString() == QLatin1String("1");
}

void LiveOrderRegistry::setBookVerified(bool verified) {
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO route_meta (key, value) VALUES ('book_verified', ?)"));
    q.addBindValue(verified ? QStringLiteral("1") : QStringLiteral("0"));
    q.exec();
}

} // namespace quorvane
