// The journal database's record operations: tags, closed round trips with their fills and
// tags, open-trip checkpoints and day notes.
#include "journal/JournalDb.h"

#include "core/Logging.h"
#include "journal/SharedTexts.h"
#include "journal/SqliteStatement.h"
#include "journal/TradeRowColumns.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorvane {

namespace {

// Reads and writes the journal's SQLite rows for tags, trades with their fills, open trips and day
// notes. Operations open the journal first and answer with false, -1, 0 or an empty result when
// that or a statement fails. The helpers below keep both directions alike: NaN against NULL, id
// lists against comma text, null strings against empty ones. Bulk trade work goes through
// SqliteStatement, smaller work through QSqlQuery. The id that insertTrade returns is what the
// update, delete and load-after calls take, and deletes that touch several tables run inside a
// JournalTransaction.
std::string jrStd(const QString& s) { return s.toStdString(); }

// NaN is "not set" in memory and NULL on disk.
QVariant jrOptional(double v) { return std::isnan(v) ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v); }

// A null QVariant converts to 0.0, which would read as a planned stop at price 0, so NULL is
// tested first and turned back into NaN.
double jrReadOptional(const QVariant& v) {
    return v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toDouble();
}

// Ids 3, 8 and 12 become "3,8,12". An empty list gives an empty text, which jrParseIdList reads
// back as an empty list; callers pass the result through jrText so that it never reaches the
// column as NULL.
QString jrIdList(const QList<int>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// A piece that is not a decimal int is passed over instead of failing the whole list: "4,,x,9"
// gives 4 and 9. Order and repeated ids are kept.
QList<int> jrParseIdList(const QString& text) {
    QList<int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.toInt(&ok, 10);
        if (ok)
            out << v;
    }
    return out;
}

// Text columns are NOT NULL: an empty string is written as ''.
QVariant jrText(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

} // namespace

// An empty list can mean no groups, a journal that did not open or a failed query; the caller
// cannot tell these apart from the result.
QList<TagGroup> JournalDb::loadTagGroups() {
    QList<TagGroup> out;
    if (!open())
        return out;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT id, name, exclusive FROM tag_groups ORDER BY id")))
        return out;
    while (q.next())
        out << TagGroup{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() != 0};
    return out;
}

// Returns the id that the database gave the row, or -1. Tags name their group by this id, so a
// group has to be inserted before the tags that point to it.
int JournalDb::insertTagGroup(const QString& name, bool exclusive) {
    if (!open())
        return -1;
    // Prepared once: a new journal's default taxonomy is four groups and 21 tags in a row.
    QSqlQuery& q = prepared(QStringLiteral("INSERT INTO tag_groups(name, exclusive) VALUES(?,?)"));
    q.addBindValue(jrText(name));
    q.addBindValue(exclusive ? 1 : 0);
    if (!q.exec())
        return -1;
    return q.lastInsertId().toInt();
}

// Rows come grouped by kind and, within a kind, by id. As with the groups, a failed read looks the
// same as an empty table.
QList<JournalTag> JournalDb::loadTags() {
    QList<JournalTag> out;
    if (!open())
        return out;
    QSqlQuery q(database());
    if (!q.exec(
            QStringLiteral("SELECT id, name, group_id, color_index, score, kind, level FROM tags ORDER BY kind, id")))
        return out;
    while (q.next()) {
        JournalTag t;
        t.id = q.value(0).toInt();
        t.name = q.value(1).toString();
        t.groupId = q.value(2).toInt();
        t.colorIndex = q.value(3).toInt();
        t.score = q.value(4).toInt();
        // The kind is kept on disk as its enum number, written by insertTag. Renumbering
        // JournalTag::Kind would change the meaning of rows already stored, and the cast does not
        // check the range.
        t.kind = static_cast<JournalTag::Kind>(q.value(5).toInt());
        t.level = q.value(6).toInt();
        out << t;
    }
    return out;
}

// tag.id is not read: the database picks the id, and the caller has to take it from the return
// value. -1 means nothing was inserted.
int JournalDb::insertTag(const JournalTag& tag) {
    if (!open())
        return -1;
    QSqlQuery& q = prepared(
        QStringLiteral("INSERT INTO tags(name, group_id, color_index, score, kind, level) VALUES(?,?,?,?,?,?)"));
    q.addBindValue(jrText(tag.name));
    q.addBindValue(tag.groupId);
    q.addBindValue(tag.colorIndex);
    q.addBindValue(tag.score);
    q.addBindValue(static_cast<int>(tag.kind));
    q.addBindValue(tag.level);
    if (!q.exec())
        return -1;
    return q.lastInsertId().toInt();
}

// Removes the tag together with its links to trades, so that no closed trade keeps an id that
// loadTags no longer returns. Tag ids held as text in open trips and day notes are not touched
// here.
bool JournalDb::deleteTag(int id) {
    if (!open())
        return false;
    JournalTransaction tx(*this);
    QSqlQuery a(database());
    a.prepare(QStringLiteral("DELETE FROM tags WHERE id = ?"));
    a.addBindValue(id);
    QSqlQuery b(database());
    b.prepare(QStringLiteral("DELETE FROM trade_tags WHERE tag_id = ?"));
    b.addBindValue(id);
    // The chain stops at the first failure, so the commit is reached only after both deletes have
    // run.
    return a.exec() && b.exec() && tx.commit();
}

// Writes the trade row first, because its new id is the key of the fills and tag links that
// follow. t.id is not read; the caller gets the id back, or -1. With ownSavepoint false the
// caller's transaction has to cover the call and be rolled back on -1, since rows written before
// the failure are not undone here.
qint64 JournalDb::insertTrade(const RoundTripTrade& t, bool ownSavepoint) {
    if (!open())
        return -1;
    // A trade without all of its fills is not a trade: the row, its fills and its tags land
    // together or not at all, whatever the caller's own transaction does.
    std::optional<JournalTransaction> tx;
    // tx stays empty when the caller asked for no savepoint; the last line tells the two cases
    // apart by that.
    if (ownSavepoint && !tx.emplace(*this).ok())
        return -1;
    // Common exit for a refused statement: the error text is taken from the statement that failed,
    // logged with the step's name, and -1 is handed back for the caller to return.
    const auto refused = [this](const SqliteStatement& q, const char* what, qint64 id) {
        lastError_ = q.error();
        logFormatted(LogLevel::Warn, "Journal DB {} failed (trade {}) — {}", what, id, jrStd(lastError_));
        return qint64(-1);
    };
    // Values are bound by position, so the chain of calls below has to follow this column list
    // exactly. A new column needs its name, one more question mark and its bind call at the same
    // place in all three.
    SqliteStatement& q = raw(
        "INSERT INTO trades(account, symbol, direction, qty_max, multiplier, gross_pnl, fees, net_pnl, open_ms, "
        "close_ms, planned_stop, planned_target, initial_risk, r_multiple, mfe, mae, time_to_mfe_ms, time_to_mae_ms, "
        "rating, note, screenshots, playbook_snapshot_id, playbook_node_id, playbook_label, playbook_color_index, "
        "context_json, gamma_sign, gamma_zero_dte, gamma_wall_dist) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    q.text(t.account)
        .text(t.symbol)
        .integer(t.direction)
        .real(t.qtyMax)
        .real(t.multiplier)
        .real(t.grossPnl)
        .real(t.fees)
        .real(t.netPnl)
        .integer(t.openMs)
        .integer(t.closeMs)
        .optional(t.plannedStop)
        .optional(t.plannedTarget)
        .optional(t.initialRisk)
        .optional(t.rMultiple)
        .real(t.mfe)
        .real(t.mae)
        .integer(t.timeToMfeMs)
        .integer(t.timeToMaeMs)
        .integer(t.rating)
        .text(t.note)
        .text(t.screenshots.join(QLatin1Char('\n')))
        .integer(t.playbookSnapshotId)
        .integer(t.playbookNodeId)
        .text(t.playbookLabel)
        .integer(t.playbookColorIndex)
        .text(t.contextJson)
        .integer(t.gammaSign)
        .optional(t.gammaZeroDte)
        .optional(t.gammaWallDist);
    if (!q.run())
        return refused(q, "insertTrade", 0);
    // Read before the fills go in: each later insert moves the connection's last row id on to its
    // own row.
    const qint64 id = q.lastInsertId();
    SqliteStatement& f =
        raw("INSERT INTO fills(trade_id, unix_ms, price, qty, fee, order_id, intent_price, is_exit, source, "
            "import_key, fee_source) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    // The loop counter doubles as the is_exit flag: pass 0 writes the entry fills, pass 1 the exit
    // fills. Within each list the fills are inserted in list order, and loading falls back on that
    // order when two fills have the same time.
    for (int exit = 0; exit < 2; ++exit)
        for (const TradeFill& fill : exit ? t.exitFills : t.entryFills) {
            f.integer(id)
                .integer(fill.unixMs)
                .real(fill.price)
                .integer(fill.qty)
                .real(fill.fee)
                .text(fill.orderId)
                .real(fill.intentPrice)
                .integer(exit)
                .text(fill.source)
                .text(fill.importKey)
                .integer(static_cast<int>(fill.feeSource));
            // One refused fill gives up the whole trade. Returning here leaves tx without a
            // commit, so with an own savepoint the trade row does not stay behind with part of its
            // fills.
            if (!f.run())
                return refused(f, "fill insert", id);
        }
    // A new id has no tags yet: nothing to clear first.
    SqliteStatement& g = raw("INSERT OR IGNORE INTO trade_tags(trade_id, tag_id) VALUES(?,?)");
    // OR IGNORE passes over a pair that would break a uniqueness rule of the table, so such a
    // repeat does not cost the trade. Other errors still refuse it.
    for (int tag : t.tagIds)
        if (!g.integer(id).integer(tag).run())
            return refused(g, "tag insert", id);
    // The id is returned only once the own savepoint, if there is one, has been committed; a
    // failed commit gives -1 although the inserts themselves ran.
    return !tx || tx->commit() ? id : -1;
}

// Replaces the trade's whole tag set: the old links go first, then the given ones are written. An
// empty list therefore clears the tags and still returns true.
bool JournalDb::setTradeTags(qint64 tradeId, const QList<int>& tagIds) {
    if (!open())
        return false;
    QSqlQuery& del = prepared(QStringLiteral("DELETE FROM trade_tags WHERE trade_id = ?"));
    del.addBindValue(tradeId);
    if (!del.exec()) {
        lastError_ = del.lastError().text();
        logFormatted(LogLevel::Warn, "Journal DB setTradeTags delete: {}", jrStd(lastError_));
        return false;
    }
    QSqlQuery& ins = prepared(QStringLiteral("INSERT OR IGNORE INTO trade_tags(trade_id, tag_id) VALUES(?,?)"));
    // The statement is reused for each tag, and both values are bound anew on every round, the
    // trade id included.
    for (int tag : tagIds) {
        ins.addBindValue(tradeId);
        ins.addBindValue(tag);
        if (!ins.exec()) {
            lastError_ = ins.lastError().text();
            logFormatted(LogLevel::Warn, "Journal DB setTradeTags insert: {}", jrStd(lastError_));
            return false;
        }
    }
    return true;
}

namespace {

// Runs one statement with its values bound in list order, so the list has to match the question
// marks. The error text is copied out before the local query ends. True means the statement ran,
// not that a row changed: an UPDATE for an id that does not exist also succeeds.
bool jrRun(QSqlDatabase db, const QString& sql, const QList<QVariant>& values, QString* error) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

// Rating and note are written together, so a caller changing one of them has to pass the current
// value of the other.
bool JournalDb::updateJudgment(qint64 id, int rating, const QString& note) {
    return open() && jrRun(database(), QStringLiteral("UPDATE trades SET rating = ?, note = ? WHERE id = ?"),
                           {rating, jrText(note), id}, &lastError_);
}

// insertTrade writes the screenshots column as paths joined by newlines; the text passed here
// replaces that whole column, so it has to be in the same joined form and hold the entries that
// should stay.
bool JournalDb::updateBlackBox(qint64 id, const QString& screenshots, const QString& contextJson) {
    return open() &&
           jrRun(database(), QStringLiteral("UPDATE trades SET screenshots = ?, context_json = ? WHERE id = ?"),
                 {jrText(screenshots), jrText(contextJson), id}, &lastError_);
}

// A NaN distance or zero-DTE value is stored as NULL, which also clears an earlier number. The
// sign has no such "not set" form and is written as given.
bool JournalDb::updateGammaRegime(qint64 id, int gammaSign, double zeroDte, double wallDist) {
    return open() &&
           jrRun(
               database(),
               QStringLiteral("UPDATE trades SET gamma_sign = ?, gamma_zero_dte = ?, gamma_wall_dist = ? WHERE id = ?"),
               {gammaSign, jrOptional(zeroDte), jrOptional(wallDist), id}, &lastError_);
}

// The label and colour are stored in the trade row beside the snapshot and node ids, and all four
// are overwritten in one statement, so they cannot end up describing different nodes.
bool JournalDb::updatePlaybookLink(qint64 id, qint64 snapshotId, int nodeId, const QString& label, int colorIndex) {
    return open() && jrRun(database(),
                           QStringLiteral("UPDATE trades SET playbook_snapshot_id = ?, playbook_node_id = ?, "
                                          "playbook_label = ?, playbook_color_index = ? WHERE id = ?"),
                           {snapshotId, nodeId, jrText(label), colorIndex, id}, &lastError_);
}

// Returns true for an id that has no rows, since deleting nothing is not an error in SQL.
bool JournalDb::deleteTrade(qint64 id) {
    if (!open())
        return false;
    JournalTransaction tx(*this);
    // The dependent rows go before the trade itself, so no step leaves fills or tag links without
    // their trade. A failure at any step returns before the commit.
    for (const char* sql : {"DELETE FROM fills WHERE trade_id = ?", "DELETE FROM trade_tags WHERE trade_id = ?",
                            "DELETE FROM trades WHERE id = ?"}) {
        if (!jrRun(database(), QString::fromLatin1(sql), {id}, &lastError_)) {
            logFormatted(LogLevel::Warn, "Journal DB deleteTrade: {} — {}", sql, jrStd(lastError_));
            return false;
        }
    }
    return tx.commit();
}

// Ids that SQLite assigns by itself start at 1, so "after 0" takes in the whole table.
QList<RoundTripTrade> JournalDb::loadTrades() { return loadTradesAfter(0); }

// Loads in three passes: trade rows in id order, then their fills, then their tags, each limited
// to ids above afterId. The id order of the result is what lets the second and third pass find
// their trade, so sorting by closing time has to stay the last step.
QList<RoundTripTrade> JournalDb::loadTradesAfter(qint64 afterId) {
    QList<RoundTripTrade> out;
    if (!open())
        return out;
    SharedTexts shared;
    SqliteStatement& q =
        raw("SELECT id, account, symbol, direction, qty_max, multiplier, gross_pnl, fees, net_pnl, open_ms, close_ms, "
            "planned_stop, planned_target, initial_risk, r_multiple, mfe, mae, time_to_mfe_ms, time_to_mae_ms, rating, "
            "note, screenshots, playbook_snapshot_id, playbook_node_id, playbook_label, playbook_color_index, "
            "context_json, gamma_sign, gamma_zero_dte, gamma_wall_dist FROM trades WHERE id > ? ORDER BY id");
    if (!q.prepared())
        return out;
    // Read in the order they were written, which is nearly always closing order already, and
    // put in closing order here: a sort of the rows in SQLite cost more than the read.
    SqliteStatement& n = raw("SELECT COUNT(*) FROM trades WHERE id > ?");
    // The count serves only to reserve the list once. If it cannot be read, the rows are still
    // loaded and the list grows as it goes.
    n.integer(afterId);
    if (n.nextRow()) {
        out.reserve(n.integerAt(0));
        n.finish();
    }
    q.integer(afterId);
    while (q.nextRow()) {
        RoundTripTrade t;
        readTradeColumns(q, shared, t);
        out << t;
    }
    // With no newer trades, the fill and tag queries are not run at all.
    if (out.isEmpty())
        return out;
    // A trade's fills in the order they were written (its index's order), then by time.
    SqliteStatement& f = raw("SELECT trade_id, unix_ms, price, qty, fee, order_id, intent_price, is_exit, source, "
                             "import_key, fee_source FROM fills WHERE trade_id > ? ORDER BY trade_id, id");
    // Trades in id order and fills by trade id: each fill's trade is found walking along.
    const auto byId = [&out](qint64 id) -> RoundTripTrade* {
        // The binary search holds only while the list is still sorted by id. The tags need it
        // because they arrive in rowid order, in which trade ids may jump back and forth.
        const auto it =
            std::lower_bound(out.begin(), out.end(), id, [](const RoundTripTrade& t, qint64 v) { return t.id < v; });
        return it != out.end() && it->id == id ? &*it : nullptr;
    };
    if (f.prepared()) {
        f.integer(afterId);
        // Fills come sorted by trade id like the trades, so this index only moves forward and one
        // pass serves both lists.
        qsizetype walk = 0;
        while (f.nextRow()) {
            const qint64 tradeId = f.integerAt(0);
            // With trades 3 and 7 and fills of 3, 3, 5 and 7: both fills of 3 match at index 0,
            // the fill of 5 moves the index to trade 7, does not match and is skipped, and the
            // fill of 7 then matches there.
            while (walk < out.size() && out[walk].id < tradeId)
                ++walk;
            if (walk >= out.size() || out[walk].id != tradeId)
                continue;
            appendFillColumns(f, 1, shared, out[walk]);
        }
    }
    // Rowid order gives a trade its tags back in the order their links were inserted, which
    // setTradeTags and insertTrade take from the caller's list.
    SqliteStatement& g = raw("SELECT trade_id, tag_id FROM trade_tags WHERE trade_id > ? ORDER BY rowid");
    if (g.prepared()) {
        g.integer(afterId);
        while (g.nextRow())
            if (RoundTripTrade* t = byId(g.integerAt(0)))
                t->tagIds << int(g.integerAt(1));
    }
    // Oldest close first, equal closes by id; fills by time, equal times by id.
    const auto filledEarlier = [](const TradeFill& a, const TradeFill& b) { return a.unixMs < b.unixMs; };
    // The sort has to be stable, since the fills already stand in id order and equal times must
    // keep it. Lists already in time order are only checked, not moved.
    for (RoundTripTrade& t : out)
        for (QList<TradeFill>* list : {&t.entryFills, &t.exitFills})
            if (!std::is_sorted(list->cbegin(), list->cend(), filledEarlier))
                std::stable_sort(list->begin(), list->end(), filledEarlier);
    const auto closedEarlier = [](const RoundTripTrade& a, const RoundTripTrade& b) { return a.closeMs < b.closeMs; };
    // Stable for the same reason: trades closed in the same millisecond stay in id order. The
    // pointers that byId gave out would not survive this step.
    if (!std::is_sorted(out.cbegin(), out.cend(), closedEarlier))
        std::stable_sort(out.begin(), out.end(), closedEarlier);
    return out;
}

// Gives the mark for a later loadTradesAfter: if it returns 41, that call brings trade 42 and
// onwards. A failed read also gives 0, which makes such a call load everything.
qint64 JournalDb::lastTradeId() {
    if (!open())
        return 0;
    // MAX over an empty table is NULL; COALESCE turns it into 0.
    SqliteStatement& q = raw("SELECT COALESCE(MAX(id), 0) FROM trades");
    if (!q.nextRow())
        return 0;
    const qint64 id = q.integerAt(0);
    q.finish();
    return id;
}

// Tells whether a fill of a closed trade already carries this key from this source. Fills of trips
// still open live in open_trips and are not looked at. An empty key never counts as known, so
// fills without a key are not taken for repeats of one another.
bool JournalDb::hasImportKey(const QString& source, const QString& importKey) {
    if (!open() || importKey.isEmpty())
        return false;
    // The key's own term lets SQLite use the partial unique index on (source, import_key).
    SqliteStatement& q = raw("SELECT 1 FROM fills WHERE source = ? AND import_key = ? AND import_key <> '' LIMIT 1");
    q.text(source).text(importKey);
    // Only a found row leaves the statement part way through, so finish() is needed just in that
    // case.
    const bool found = q.nextRow();
    if (found)
        q.finish();
    return found;
}

// Stores the current state of a trip that has not closed yet, one row per trip key, so it can be
// called again and again as the trip goes on.
bool JournalDb::saveOpenTrip(const OpenTripRow& row) {
    if (!open())
        return false;
    const RoundTripTrade& t = row.trade;
    // The first save of a key inserts; later ones meet the conflict and overwrite the other
    // columns with the new values, which SQLite offers under the name excluded. A column added to
    // the insert but not to the update part would keep its first value for good.
    QSqlQuery& q = prepared(QStringLiteral(
        "INSERT INTO open_trips(trip_key, account, symbol, direction, qty_max, multiplier, fees, open_ms, "
        "planned_stop, planned_target, mfe, mae, time_to_mfe_ms, time_to_mae_ms, rating, note, tag_ids, "
        "playbook_snapshot_id, playbook_node_id, playbook_label, playbook_color_index, pos_qty, avg_open_px, "
        "realized_pts, fills_json, entry_json) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
        "ON CONFLICT(trip_key) DO UPDATE SET account=excluded.account, symbol=excluded.symbol, "
        "direction=excluded.direction, qty_max=excluded.qty_max, multiplier=excluded.multiplier, fees=excluded.fees, "
        "open_ms=excluded.open_ms, planned_stop=excluded.planned_stop, planned_target=excluded.planned_target, "
        "mfe=excluded.mfe, mae=excluded.mae, time_to_mfe_ms=excluded.time_to_mfe_ms, "
        "time_to_mae_ms=excluded.time_to_mae_ms, rating=excluded.rating, note=excluded.note, "
        "tag_ids=excluded.tag_ids, playbook_snapshot_id=excluded.playbook_snapshot_id, "
        "playbook_node_id=excluded.playbook_node_id, playbook_label=excluded.playbook_label, "
        "playbook_color_index=excluded.playbook_color_index, pos_qty=excluded.pos_qty, "
        "avg_open_px=excluded.avg_open_px, realized_pts=excluded.realized_pts, fills_json=excluded.fills_json, "
        "entry_json=excluded.entry_json"));
    // The order has to follow the column list above. The plain numbers are wrapped in QVariant
    // because a braced list in a range-for needs one common type.
    for (const QVariant& v : {jrText(row.tripKey),
                              jrText(t.account),
                              jrText(t.symbol),
                              QVariant(t.direction),
                              QVariant(t.qtyMax),
                              QVariant(t.multiplier),
                              QVariant(t.fees),
                              QVariant(t.openMs),
                              jrOptional(t.plannedStop),
                              jrOptional(t.plannedTarget),
                              QVariant(t.mfe),
                              QVariant(t.mae),
                              QVariant(t.timeToMfeMs),
                              QVariant(t.timeToMaeMs),
                              QVariant(t.rating),
                              jrText(t.note),
                              jrText(jrIdList(t.tagIds)),
                              QVariant(t.playbookSnapshotId),
                              QVariant(t.playbookNodeId),
                              jrText(t.playbookLabel),
                              QVariant(t.playbookColorIndex),
                              QVariant(row.posQty),
                              QVariant(row.avgOpenPx),
                              QVariant(row.realizedPts),
                              jrText(row.fillsJson),
                              jrText(row.entryJson)})
        q.addBindValue(v);
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        logFormatted(LogLevel::Warn, "Journal DB saveOpenTrip failed — {}", jrStd(lastError_));
        return false;
    }
    return true;
}

// Run once a trip no longer needs its checkpoint. A key without a row still gives true.
bool JournalDb::deleteOpenTrip(const QString& tripKey) {
    if (!open())
        return false;
    QSqlQuery& q = prepared(QStringLiteral("DELETE FROM open_trips WHERE trip_key = ?"));
    q.addBindValue(jrText(tripKey));
    if (q.exec())
        return true;
    lastError_ = q.lastError().text();
    return false;
}

// Reads back what saveOpenTrip wrote, by column position, so the SELECT list and the numbers below
// have to change together. There is no ORDER BY: callers cannot count on an order of the trips.
QList<JournalDb::OpenTripRow> JournalDb::loadOpenTrips() {
    QList<OpenTripRow> out;
    if (!open())
        return out;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral(
            "SELECT trip_key, account, symbol, direction, qty_max, multiplier, fees, open_ms, planned_stop, "
            "planned_target, mfe, mae, time_to_mfe_ms, time_to_mae_ms, rating, note, tag_ids, playbook_snapshot_id, "
            "playbook_node_id, playbook_label, playbook_color_index, pos_qty, avg_open_px, realized_pts, fills_json, "
            "entry_json FROM open_trips")))
        return out;
    while (q.next()) {
        OpenTripRow r;
        r.tripKey = q.value(0).toString();
        RoundTripTrade& t = r.trade;
        t.account = q.value(1).toString();
        t.symbol = q.value(2).toString();
        t.direction = q.value(3).toInt();
        t.qtyMax = q.value(4).toDouble();
        t.multiplier = q.value(5).toDouble();
        t.fees = q.value(6).toDouble();
        t.openMs = q.value(7).toLongLong();
        t.plannedStop = jrReadOptional(q.value(8));
        t.plannedTarget = jrReadOptional(q.value(9));
        t.mfe = q.value(10).toDouble();
        t.mae = q.value(11).toDouble();
        t.timeToMfeMs = q.value(12).toLongLong();
        t.timeToMaeMs = q.value(13).toLongLong();
        t.rating = q.value(14).toInt();
        t.note = q.value(15).toString();
        // Open trips keep their tags as comma text in their own row, unlike closed trades, whose
        // tags are rows of trade_tags.
        t.tagIds = jrParseIdList(q.value(16).toString());
        t.playbookSnapshotId = q.value(17).toLongLong();
        t.playbookNodeId = q.value(18).toInt();
        t.playbookLabel = q.value(19).toString();
        t.playbookColorIndex = q.value(20).toInt();
        r.posQty = q.value(21).toInt();
        r.avgOpenPx = q.value(22).toDouble();
        r.realizedPts = q.value(23).toDouble();
        r.fillsJson = q.value(24).toString();
        r.entryJson = q.value(25).toString();
        out << r;
    }
    return out;
}

// The result always carries the requested date. Without a stored row, or on a failure, the other
// fields keep their defaults, so a day never saved looks like an empty one.
TradingDay JournalDb::loadDay(const QDate& date) {
    TradingDay d;
    d.date = date;
    if (!open() || !date.isValid())
        return d;
    QSqlQuery q(database());
    q.prepare(QStringLiteral(
        "SELECT note, rating, day_tag_ids, plan_bias, plan_levels, plan_risk, plan_setups, review_mistake, "
        "review_strength, review_lesson, matched_plan FROM day_notes WHERE date = ?"));
    q.addBindValue(date.toString(Qt::ISODate));
    // The date is matched as ISO text (yyyy-MM-dd), the same form that saveDay writes. At most one
    // row is read.
    if (!q.exec() || !q.next())
        return d;
    d.note = q.value(0).toString();
    d.rating = q.value(1).toInt();
    d.dayTagIds = jrParseIdList(q.value(2).toString());
    d.planBias = q.value(3).toString();
    d.planLevels = q.value(4).toString();
    d.planRisk = q.value(5).toString();
    d.planSetups = q.value(6).toString();
    d.reviewMistake = q.value(7).toString();
    d.reviewStrength = q.value(8).toString();
    d.reviewLesson = q.value(9).toString();
    d.matchedPlan = q.value(10).toInt() != 0;
    return d;
}

// Writes the whole day at once: the first save inserts, a later one for the same date replaces
// every other column. A caller changing one field should start from loadDay, or the rest is
// overwritten with defaults.
bool JournalDb::saveDay(const TradingDay& d) {
    if (!open() || !d.date.isValid())
        return false;
    // The values follow the column list, with the date first as the conflict key. An invalid date
    // was refused above, since its text would be empty.
    return jrRun(
        database(),
        QStringLiteral("INSERT INTO day_notes(date, note, rating, day_tag_ids, plan_bias, plan_levels, plan_risk, "
                       "plan_setups, review_mistake, review_strength, review_lesson, matched_plan) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(date) DO UPDATE SET note=excluded.note, "
                       "rating=excluded.rating, day_tag_ids=excluded.day_tag_ids, plan_bias=excluded.plan_bias, "
                       "plan_levels=excluded.plan_levels, plan_risk=excluded.plan_risk, "
                       "plan_setups=excluded.plan_setups, review_mistake=excluded.review_mistake, "
                       "review_strength=excluded.review_strength, review_lesson=excluded.review_lesson, "
                       "matched_plan=excluded.matched_plan"),
        {d.date.toString(Qt::ISODate), jrText(d.note), d.rating, jrText(jrIdList(d.dayTagIds)), jrText(d.planBias),
         jrText(d.planLevels), jrText(d.planRisk), jrText(d.planSetups), jrText(d.reviewMistake),
         jrText(d.reviewStrength), jrText(d.reviewLesson), d.matchedPlan ? 1 : 0},
        &lastError_);
}

} // namespace quorvane
