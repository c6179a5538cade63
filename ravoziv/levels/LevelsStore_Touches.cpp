// The levels store's touches: recording (one row per level, time and kind), reading, the
// per-symbol summaries, the backfill stamp and how far classification has reached.
#include "levels/LevelsStore.h"

#include "core/Logging.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace quorvane {

namespace {

// Stores and reads the touches recorded against chart levels, together with two time marks kept
// for each level. The methods branch on m_backed: without the file they work on hashes keyed by
// level id, otherwise they run SQL on a handle fetched through connection() for that call. Both
// touch writers share one insert statement and one binding helper, and the file readers share one
// row decoder, so column order is the contract that ties them together. Storing a new touch emits
// touchesChanged, while moving a time mark emits nothing.
std::string lstStd(const QString& s) { return s.toStdString(); }

// The row's seven columns from `first` on.
LevelTouchRow lstFromQuery(const QSqlQuery& q, int first = 0) {
    // Columns are read by position, so a SELECT that feeds this must list time, kind, price,
    // reaction, mfe, source and time at level in that order. The insert below differs: there time
    // at level comes before source. A query that leads with level_id passes 1 as first.
    LevelTouchRow r;
    r.tsMs = q.value(first).toLongLong();
    r.kind = static_cast<TouchKind>(q.value(first + 1).toInt());
    r.price = q.value(first + 2).toDouble();
    r.reactionTicks = q.value(first + 3).toDouble();
    r.mfeTicks = q.value(first + 4).toDouble();
    r.source = static_cast<TouchSource>(q.value(first + 5).toInt());
    r.timeAtLevelMs = q.value(first + 6).toLongLong();
    return r;
}

// OR IGNORE turns a clash with a uniqueness rule into a successful statement that changes no row,
// which is why the callers look at numRowsAffected as well as at exec. The placeholders are
// positional and must stay in step with lstBind.
const char* const kLstInsert =
    "INSERT OR IGNORE INTO level_touches (level_id, symbol, ts_ms, kind, price, "
    "reaction_ticks, mfe_ticks, time_at_level_ms, source) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

void lstBind(QSqlQuery& q, int64_t levelId, const QString& symbol, const LevelTouchRow& row) {
    // Each exec starts positional binding over from the first placeholder, so the bulk insert can
    // call this again and again on one prepared query.
    q.addBindValue(qlonglong(levelId));
    // Qt binds a null QString as SQL NULL, and symbol = NULL matches no row. The queries by symbol
    // make the same substitution, so rows written with a null symbol can be found again.
    q.addBindValue(symbol.isNull() ? QStringLiteral("") : symbol);
    q.addBindValue(qlonglong(row.tsMs));
    q.addBindValue(int(row.kind));
    q.addBindValue(row.price);
    q.addBindValue(row.reactionTicks);
    q.addBindValue(row.mfeTicks);
    q.addBindValue(qlonglong(row.timeAtLevelMs));
    q.addBindValue(int(row.source));
}

bool lstDuplicate(const QList<LevelTouchRow>& rows, const LevelTouchRow& row) {
    // Price, reaction and source are not compared: a second touch with the same time and kind but
    // another price counts as a duplicate, and the first one stays.
    return std::any_of(rows.begin(), rows.end(),
                       [&row](const LevelTouchRow& r) { return r.tsMs == row.tsMs && r.kind == row.kind; });
}

QList<LevelTouchRow> lstNewest(QList<LevelTouchRow> rows, int limit) {
    // Works on its own copy, so the stored list keeps its arrival order. With times 10, 30, 20 and
    // a limit of 2 the result is 30, 20. The limit must not be negative, which both callers
    // ensure.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LevelTouchRow& a, const LevelTouchRow& b) { return a.tsMs > b.tsMs; });
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

} // namespace

bool LevelsStore::recordTouch(int64_t levelId, const QString& symbol, const LevelTouchRow& row) {
    if (!m_backed) {
        // Taken by reference so the append reaches the stored list; operator[] creates an empty
        // list for a level seen for the first time.
        QList<LevelTouchRow>& list = m_touches[levelId];
        if (lstDuplicate(list, row))
            return false;
        list.append(row);
        emit touchesChanged(symbol);
        return true;
    }
    QSqlDatabase db = connection();
    // A lost handle fails the call instead of turning to m_touches: while m_backed is set the
    // readers query the file and would not see a row kept in memory.
    if (!db.isValid()) {
        logFormatted(LogLevel::Warn,
                     "Levels store: recordTouch — DB-backed store lost its handle mid-session; failing");
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QLatin1String(kLstInsert));
    lstBind(q, levelId, symbol, row);
    if (!q.exec()) {
        logFormatted(LogLevel::Warn, "Levels store: recordTouch insert failed — {}", lstStd(q.lastError().text()));
        return false;
    }
    // No error but no row added means the touch was already there. The caller gets false just as
    // for a failure, but nothing is logged and no signal goes out.
    if (q.numRowsAffected() <= 0)
        return false;
    emit touchesChanged(symbol);
    return true;
}

int LevelsStore::recordTouchesBulk(int64_t levelId, const QString& symbol, const QList<LevelTouchRow>& rows) {
    if (rows.isEmpty())
        return 0;
    int inserted = 0;
    if (!m_backed) {
        QList<LevelTouchRow>& list = m_touches[levelId];
        for (const LevelTouchRow& row : rows)
            if (!lstDuplicate(list, row)) {
                list.append(row);
                ++inserted;
            }
    } else {
        QSqlDatabase db = connection();
        if (!db.isValid()) {
            logFormatted(LogLevel::Warn,
                         "Levels store: recordTouchesBulk — DB-backed store lost its handle mid-session; failing");
            return 0;
        }
        // One transaction lets the batch be committed in one go. If it cannot begin, tx stays
        // false, the rows are inserted one by one and the commit step is skipped.
        const bool tx = db.transaction();
        if (!tx)
            logFormatted(LogLevel::Warn, "Levels store: recordTouchesBulk could not begin a transaction — inserting "
                                         "per-row in autocommit (non-atomic; re-run remains idempotent)");
        QSqlQuery q(db);
        q.prepare(QLatin1String(kLstInsert));
        for (const LevelTouchRow& row : rows) {
            lstBind(q, levelId, symbol, row);
            // A row that fails is logged and passed over, so the rest of the batch still goes in.
            if (!q.exec()) {
                logFormatted(LogLevel::Warn, "Levels store: bulk insert row failed — {}", lstStd(q.lastError().text()));
                continue;
            }
            // Counts rows really added: a batch of five with two already stored returns 3.
            if (q.numRowsAffected() > 0)
                ++inserted;
        }
        // After a failed commit the rows are rolled back, so the count gathered so far no longer
        // holds: the result is 0 and no signal is sent.
        if (tx && !db.commit()) {
            logFormatted(LogLevel::Warn, "Levels store: bulk commit failed — {}", lstStd(db.lastError().text()));
            db.rollback();
            return 0;
        }
    }
    // One signal covers the whole batch, and a batch of nothing but duplicates sends none.
    if (inserted > 0)
        emit touchesChanged(symbol);
    return inserted;
}

QList<LevelTouchRow> LevelsStore::touchesFor(int64_t levelId, int limit) const {
    QList<LevelTouchRow> out;
    // Must come before both branches: SQLite reads a negative LIMIT as no limit, and the in-memory
    // path would resize a list to a negative length.
    if (limit <= 0)
        return out;
    if (!m_backed)
        return lstNewest(m_touches.value(levelId), limit);
    QSqlDatabase db = connection();
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    // Touches with the same time are ordered by id, highest first, which also settles which of
    // them falls outside the limit.
    q.prepare(QStringLiteral("SELECT ts_ms, kind, price, reaction_ticks, mfe_ticks, source, time_at_level_ms FROM "
                             "level_touches WHERE level_id = ? ORDER BY ts_ms DESC, id DESC LIMIT ?"));
    q.addBindValue(qlonglong(levelId));
    q.addBindValue(limit);
    if (!q.exec()) {
        logFormatted(LogLevel::Warn, "Levels store: touchesFor query failed — {}", lstStd(q.lastError().text()));
        return out;
    }
    while (q.next())
        out.append(lstFromQuery(q));
    return out;
}

QHash<qint64, LevelTouchSummary> LevelsStore::summariesForSymbol(const QString& symbol) const {
    QHash<qint64, LevelTouchSummary> out;
    if (!m_backed) {
        for (const LevelObject& o : m_levels) {
            if (o.symbol != symbol || o.id == 0)
                continue;
            // A level without touches still gets an entry, with zero counts and its backfill
            // stamp.
            LevelTouchSummary s;
            s.backfilledFromMs = m_backfilledFrom.value(o.id);
            const auto it = m_touches.constFind(o.id);
            if (it != m_touches.constEnd()) {
                for (const LevelTouchRow& r : *it) {
                    ++s.touchCount;
                    if (r.kind == TouchKind::Respected)
                        ++s.respectedCount;
                    else if (r.kind == TouchKind::Broken)
                        ++s.brokenCount;
                    else if (r.kind == TouchKind::Retest)
                        ++s.retestCount;
                    // Touches need not arrive in time order, so the last one appended is not
                    // necessarily the latest.
                    s.lastTouchMs = std::max(s.lastTouchMs, r.tsMs);
                }
                s.recent = lstNewest(*it, 8);
            }
            out.insert(o.id, s);
        }
        return out;
    }
    QSqlDatabase db = connection();
    if (!db.isValid())
        return out;
    {
        QSqlQuery q(db);
        // A comparison yields 1 or 0 in SQLite, so each SUM counts the touches of one kind: kinds
        // 1, 1 and 3 give 2, 0 and 1. The literals are the TouchKind numbers as lstBind stores
        // them, so renumbering that enum would miscount rows already in the file.
        q.prepare(QStringLiteral("SELECT level_id, COUNT(*), SUM(kind = 1), SUM(kind = 2), SUM(kind = 3), MAX(ts_ms) "
                                 "FROM level_touches WHERE symbol = ? GROUP BY level_id"));
        q.addBindValue(symbol.isNull() ? QStringLiteral("") : symbol);
        if (!q.exec()) {
            logFormatted(LogLevel::Warn, "Levels store: summariesForSymbol group query failed — {}",
                         lstStd(q.lastError().text()));
        } else {
            while (q.next()) {
                LevelTouchSummary s;
                s.touchCount = q.value(1).toInt();
                s.respectedCount = q.value(2).toInt();
                s.brokenCount = q.value(3).toInt();
                s.retestCount = q.value(4).toInt();
                s.lastTouchMs = q.value(5).toLongLong();
                out.insert(q.value(0).toLongLong(), s);
            }
        }
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id, backfilled_from_ms FROM levels WHERE symbol = ?"));
    q.addBindValue(symbol.isNull() ? QStringLiteral("") : symbol);
    if (!q.exec()) {
        logFormatted(LogLevel::Warn, "Levels store: summariesForSymbol levels query failed — {}",
                     lstStd(q.lastError().text()));
        return out;
    }
    while (q.next()) {
        const int64_t id = q.value(0).toLongLong();
        // operator[] adds an entry for a level the grouped query did not return, one without
        // touches. This has to run before the recent touches are read, since those attach only to
        // entries that exist.
        out[id].backfilledFromMs = q.value(1).toLongLong();
    }
    // The newest eight touches of every level in one pass over the symbol's touches: a query a
    // level made a chart of many levels wait on thousands of statements at every new touch.
    QSqlQuery recent(db);
    // The row number restarts at 1 for each level, newest first, so a level with 20 touches yields
    // its rows 1 to 8. The outer ORDER BY matters because the loop below appends in the order
    // received.
    recent.prepare(QStringLiteral(
        "SELECT level_id, ts_ms, kind, price, reaction_ticks, mfe_ticks, source, time_at_level_ms FROM (SELECT "
        "level_id, ts_ms, kind, price, reaction_ticks, mfe_ticks, source, time_at_level_ms, ROW_NUMBER() OVER "
        "(PARTITION BY level_id ORDER BY ts_ms DESC, id DESC) AS rn FROM level_touches WHERE symbol = ?) WHERE rn <= 8 "
        "ORDER BY level_id, rn"));
    recent.addBindValue(symbol.isNull() ? QStringLiteral("") : symbol);
    if (!recent.exec()) {
        logFormatted(LogLevel::Warn, "Levels store: summariesForSymbol recent query failed — {}",
                     lstStd(recent.lastError().text()));
        return out;
    }
    while (recent.next()) {
        // Uses find rather than operator[], so a touch whose level has no entry yet is left out
        // instead of creating a summary without counts.
        const auto it = out.find(recent.value(0).toLongLong());
        if (it != out.end())
            it->recent.append(lstFromQuery(recent, 1));
    }
    return out;
}

bool LevelsStore::setBackfilledFrom(int64_t levelId, int64_t fromMs) {
    if (!m_backed) {
        // Zero means no stamp yet, so any time replaces it. After that only an earlier one does:
        // with 500 stored, 700 changes nothing and 300 takes its place.
        const int64_t stored = m_backfilledFrom.value(levelId);
        if (stored == 0 || fromMs < stored)
            m_backfilledFrom.insert(levelId, fromMs);
        return true;
    }
    QSqlDatabase db = connection();
    if (!db.isValid()) {
        logFormatted(LogLevel::Warn,
                     "Levels store: setBackfilledFrom — DB-backed store lost its handle mid-session; failing");
        return false;
    }
    QSqlQuery q(db);
    // The comparison sits in the UPDATE itself, so no separate read is needed; fromMs is bound
    // twice, as the new value and as the bound. Matching no row is no error: a later time or an
    // unknown id also returns true.
    q.prepare(QStringLiteral("UPDATE levels SET backfilled_from_ms = ? WHERE id = ? AND (backfilled_from_ms = 0 OR "
                             "backfilled_from_ms > ?)"));
    q.addBindValue(qlonglong(fromMs));
    q.addBindValue(qlonglong(levelId));
    q.addBindValue(qlonglong(fromMs));
    if (!q.exec()) {
        logFormatted(LogLevel::Warn, "Levels store: setBackfilledFrom failed — {}", lstStd(q.lastError().text()));
        return false;
    }
    return true;
}

int64_t LevelsStore::classifiedUntil(int64_t levelId) const {
    if (!m_backed)
        return m_classifiedUntil.value(levelId);
    QSqlDatabase db = connection();
    if (!db.isValid())
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT classified_until_ms FROM levels WHERE id = ?"));
    q.addBindValue(qlonglong(levelId));
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

void LevelsStore::setClassifiedUntil(int64_t levelId, int64_t untilMs) {
    if (!m_backed) {
        // An unknown level reads as 0, so a first mark is kept only when it is above zero.
        if (untilMs > m_classifiedUntil.value(levelId))
            m_classifiedUntil.insert(levelId, untilMs);
        return;
    }
    QSqlDatabase db = connection();
    if (!db.isValid())
        return;
    // Only ever forwards: a late writer never takes ground back.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE levels SET classified_until_ms = ? WHERE id = ? AND classified_until_ms < ?"));
    q.addBindValue(qlonglong(untilMs));
    q.addBindValue(qlonglong(levelId));
    q.addBindValue(qlonglong(untilMs));
    q.exec();
}

} // namespace quorvane
