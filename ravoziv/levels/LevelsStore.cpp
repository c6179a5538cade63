// The levels store: connection, schema steps and the level rows; see LevelsStore.h. Touches
// are in LevelsStore_Touches.cpp, the scorecards in LevelScorecards.cpp.
#include "levels/LevelsStore.h"

#include "core/Logging.h"
#include "journal/JournalDb.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {

// A level written for the first time from memory keeps the times it was drawn and last moved
// at, where the write itself would stamp it with the time of writing.
bool keepLevelTimes(QSqlDatabase& db, int64_t id, int64_t createdMs, int64_t updatedMs) {
    QSqlQuery times(db);
    times.prepare(QStringLiteral("UPDATE levels SET created_ms = ?, updated_ms = ? WHERE id = ?"));
    times.addBindValue(qlonglong(createdMs));
    times.addBindValue(qlonglong(updatedMs));
    times.addBindValue(qlonglong(id));
    return times.exec();
}

std::string lsStd(const QString& s) { return s.toStdString(); }

int64_t lsNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

const char* const kLsSelectColumns = "id, symbol, kind, price1, price2, t1_ms, t2_ms, color_index, alert_armed, muted, "
                                     "note, created_ms, updated_ms, price3, t3_ms, params_json, line_width, line_style";

LevelObject lsFromQuery(const QSqlQuery& q) {
    LevelObject o;
    o.id = q.value(0).toLongLong();
    o.symbol = q.value(1).toString();
    o.kind = static_cast<LevelKind>(q.value(2).toInt());
    o.price1 = q.value(3).toDouble();
    o.price2 = q.value(4).toDouble();
    o.t1Ms = q.value(5).toLongLong();
    o.t2Ms = q.value(6).toLongLong();
    o.colorIndex = q.value(7).toInt();
    o.alertArmed = q.value(8).toLongLong() != 0;
    o.muted = q.value(9).toLongLong() != 0;
    o.note = q.value(10).toString();
    o.createdMs = q.value(11).toLongLong();
    o.updatedMs = q.value(12).toLongLong();
    o.price3 = q.value(13).toDouble();
    o.t3Ms = q.value(14).toLongLong();
    o.paramsJson = q.value(15).toString();
    o.lineWidth = q.value(16).toInt();
    o.lineStyle = q.value(17).toInt();
    return o;
}

// Text columns are NOT NULL: an empty text goes in as the empty string, never as NULL.
QString lsText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

QStringList lsColumns(QSqlDatabase& db) {
    QStringList names;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA table_info(levels)")))
        while (q.next())
            names.append(q.value(1).toString());
    return names;
}

void lsSetVersion(QSqlDatabase& db, int version) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Another program holds the file for the moment: a write to try again, not a fault.
bool lsHeld(const QSqlQuery& q) {
    const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
    return code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */;
}

bool lsFinite(const LevelObject& o) {
    return std::isfinite(o.price1) && std::isfinite(o.price2) && std::isfinite(o.price3);
}

} // namespace

LevelsStore& LevelsStore::instance() {
    static LevelsStore* store = new LevelsStore(JournalDb::instance());
    return *store;
}

LevelsStore::LevelsStore(JournalDb* journal, QObject* parent) : QObject(parent), m_journal(journal) {
    qRegisterMetaType<LevelObject>();
    QSqlDatabase db = connection();
    m_backed = db.isValid() && db.isOpen();
    if (m_backed)
        return;
    m_waitingForFile = journal && (journal->heldAtOpen() || journal->folderRefused());
    if (!m_waitingForFile) {
        logFormatted(LogLevel::Warn,
                     "Levels store: SQLite driver unavailable — levels persist in memory for this session only");
        return;
    }
    // Not the driver's fault, and not for the whole session: what is drawn now is kept here and
    // written into the file once it is free, so no level drawn meanwhile is lost.
    logFormatted(LogLevel::Warn,
                 "Levels store: {} — levels drawn meanwhile are kept and written into it once it is free",
                 lsStd(journal->writeRefusal()));
    // Ids minted now are kept when they go into the file (the charts, the undo steps and the
    // alerts hold them), so they start far above any the file has given: its own count grows
    // from 1, and a later wait starts above this one (a thousand ids per millisecond of time).
    m_nextId = lsNowMs() * 1000;
    m_retry = new QTimer(this);
    m_retry->setInterval(5000);
    connect(m_retry, &QTimer::timeout, this, [this] { adoptFileOnceFree(); });
    m_retry->start();
}

bool LevelsStore::adoptFileOnceFree() {
    if (m_backed || !m_waitingForFile)
        return m_backed;
    if (!m_journal->isOpen() && !m_journal->openOnceFree())
        return false;
    QSqlDatabase db = connection();
    if (!db.isValid() || !db.isOpen())
        return false;
    // What was drawn meanwhile goes in whole or not at all: a file taken again halfway keeps
    // everything in memory for the next try.
    if (!QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    const QList<LevelObject> levels = m_levels;
    const QHash<int64_t, QList<LevelTouchRow>> touches = m_touches;
    const QHash<int64_t, int64_t> backfilled = m_backfilledFrom;
    const QHash<int64_t, int64_t> classified = m_classifiedUntil;
    const bool wasSuppressed = suppressLevelsChanged;
    suppressLevelsChanged = true;
    m_backed = true;
    bool ok = true;
    QSet<QString> symbols;
    for (const LevelObject& kept : levels) {
        // Kept under its id unless the file already has one by that id (then a new one).
        LevelObject level = kept;
        {
            QSqlQuery taken(db);
            taken.prepare(QStringLiteral("SELECT 1 FROM levels WHERE id = ?"));
            taken.addBindValue(qlonglong(kept.id));
            if (!taken.exec() || taken.next())
                level.id = 0;
        }
        const int64_t id = upsert(level);
        if (id < 0) {
            ok = false;
            break;
        }
        ok = keepLevelTimes(db, id, kept.createdMs, kept.updatedMs);
        for (const LevelTouchRow& row : touches.value(kept.id))
            if (ok)
                recordTouch(id, kept.symbol, row);
        if (ok && backfilled.contains(kept.id))
            ok = setBackfilledFrom(id, backfilled.value(kept.id));
        if (ok && classified.contains(kept.id))
            setClassifiedUntil(id, classified.value(kept.id));
        if (!ok)
            break;
        symbols.insert(kept.symbol);
    }
    suppressLevelsChanged = wasSuppressed;
    if (!ok || !QSqlQuery(db).exec(QStringLiteral("COMMIT"))) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        m_backed = false;
        logFormatted(LogLevel::Warn, "Levels store: the journal's file could not take the levels drawn meanwhile — "
                                     "they are kept and tried again");
        return false;
    }
    m_waitingForFile = false;
    if (m_retry)
        m_retry->stop();
    m_levels.clear();
    m_touches.clear();
    m_backfilledFrom.clear();
    m_classifiedUntil.clear();
    logFormatted(LogLevel::Info,
                 "Levels store: the journal's file is free — {} level(s) drawn meanwhile written into it",
                 levels.size());
    // The charts read again: the file's own levels show now, the kept ones among them.
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT DISTINCT symbol FROM levels")))
            while (q.next())
                symbols.insert(q.value(0).toString());
    }
    if (!suppressLevelsChanged)
        for (const QString& symbol : std::as_const(symbols))
            emit levelsChanged(symbol);
    return true;
}

LevelsStore::~LevelsStore() = default;

QSqlDatabase LevelsStore::connection() const {
    if (!m_journal || !m_journal->open())
        return QSqlDatabase();
    QSqlDatabase db = QSqlDatabase::database(m_journal->connectionName(), true);
    if (!db.isValid() || !db.isOpen())
        return QSqlDatabase();
    if (m_schemaReady)
        return db;
    if (!prepareSchema(db))
        return QSqlDatabase();
    m_schemaReady = true;
    return db;
}

namespace {

// The schema's statements in one commit where no transaction is open already: a fresh journal
// otherwise pays a flush to disk for each of them before the first frame. Undone whole when a
// step fails, so the next start finds the file as it was and tries again.
class SchemaTransaction {
public:
    explicit SchemaTransaction(QSqlDatabase& db) : m_db(db), m_own(QSqlQuery(db).exec(QStringLiteral("BEGIN"))) {}
    ~SchemaTransaction() {
        if (m_own)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    bool commit() {
        if (m_own && QSqlQuery(m_db).exec(QStringLiteral("COMMIT")))
            m_own = false;
        return !m_own;
    }

private:
    QSqlDatabase& m_db;
    bool m_own;
};

} // namespace

bool LevelsStore::prepareSchema(QSqlDatabase& db) const {
    SchemaTransaction transaction(db);
    {
        QSqlQuery q(db);
        // A new table has every column at once, in the places the additions below give an older
        // one: each added column made SQLite read the journal's whole schema again, seven times
        // (10 M instructions) on a first start while the chart's dock was being built.
        if (!q.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS levels (id INTEGER PRIMARY KEY AUTOINCREMENT, symbol TEXT NOT NULL, kind "
                "INTEGER NOT NULL DEFAULT 0, price1 REAL NOT NULL DEFAULT 0, price2 REAL NOT NULL DEFAULT 0, t1_ms "
                "INTEGER NOT NULL DEFAULT 0, t2_ms INTEGER NOT NULL DEFAULT 0, color_index INTEGER NOT NULL DEFAULT "
                "-1, "
                "alert_armed INTEGER NOT NULL DEFAULT 1, muted INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT "
                "'', created_ms INTEGER NOT NULL DEFAULT 0, updated_ms INTEGER NOT NULL DEFAULT 0, backfilled_from_ms "
                "INTEGER NOT NULL DEFAULT 0, price3 REAL NOT NULL DEFAULT 0, t3_ms INTEGER NOT NULL DEFAULT 0, "
                "params_json TEXT NOT NULL DEFAULT '', line_width INTEGER NOT NULL DEFAULT 0, line_style INTEGER NOT "
                "NULL DEFAULT 0, classified_until_ms INTEGER NOT NULL DEFAULT 0)"))) {
            logFormatted(LogLevel::Warn, "Levels store: create table failed — {}", lsStd(q.lastError().text()));
            return false;
        }
    }
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_levels_symbol ON levels(symbol)")))
            logFormatted(LogLevel::Warn, "Levels store: create index failed — {}", lsStd(q.lastError().text()));
    }
    int v = 0;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            v = q.value(0).toInt();
    }
    // The counter is shared with the journal, which treats 5 and 6 as its own 4 and enters its
    // later steps by the numbers below them: this store raises it only to 5 or 6, and only
    // above what it read, so no journal step is ever skipped and nothing is ever lowered.
    if (v <= 4)
        lsSetVersion(db, 5);
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS level_touches (id INTEGER PRIMARY KEY AUTOINCREMENT, level_id INTEGER NOT "
                "NULL, symbol TEXT NOT NULL, ts_ms INTEGER NOT NULL, kind INTEGER NOT NULL, price REAL NOT NULL "
                "DEFAULT "
                "0, reaction_ticks REAL NOT NULL DEFAULT 0, mfe_ticks REAL NOT NULL DEFAULT 0, time_at_level_ms "
                "INTEGER NOT NULL DEFAULT 0, source INTEGER NOT NULL DEFAULT 0, UNIQUE(level_id, ts_ms, kind))"))) {
            logFormatted(LogLevel::Warn, "Levels store: create level_touches failed — {}", lsStd(q.lastError().text()));
            return false;
        }
    }
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_level_touches_level_id ON level_touches(level_id)")))
            logFormatted(LogLevel::Warn, "Levels store: create touches index failed — {}", lsStd(q.lastError().text()));
    }
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_level_touches_symbol ON level_touches(symbol)")))
            logFormatted(LogLevel::Warn, "Levels store: create touches symbol index failed — {}",
                         lsStd(q.lastError().text()));
    }
    QStringList cols = lsColumns(db);
    bool backfillColumn = cols.contains(QStringLiteral("backfilled_from_ms"));
    if (!backfillColumn) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("ALTER TABLE levels ADD COLUMN backfilled_from_ms INTEGER NOT NULL DEFAULT 0")))
            backfillColumn = true;
        else
            logFormatted(LogLevel::Warn, "Levels store: add backfilled_from_ms failed — {}",
                         lsStd(q.lastError().text()));
    }
    if (backfillColumn && v <= 5)
        lsSetVersion(db, 6);
    // The later columns are added by name; their version numbers (7, 8) belong to the
    // journal's own steps, so no number is written for them.
    struct Column {
        const char* name;
        const char* type;
    };
    const Column later[] = {
        {"price3", "REAL NOT NULL DEFAULT 0"},        {"t3_ms", "INTEGER NOT NULL DEFAULT 0"},
        {"params_json", "TEXT NOT NULL DEFAULT ''"},  {"line_width", "INTEGER NOT NULL DEFAULT 0"},
        {"line_style", "INTEGER NOT NULL DEFAULT 0"}, {"classified_until_ms", "INTEGER NOT NULL DEFAULT 0"}};
    cols = lsColumns(db);
    for (const Column& c : later) {
        if (cols.contains(QLatin1String(c.name)))
            continue;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("ALTER TABLE levels ADD COLUMN %1 %2")
                        .arg(QLatin1String(c.name), QLatin1String(c.type))))
            logFormatted(LogLevel::Warn, "Levels store: add {} failed — {}", c.name, lsStd(q.lastError().text()));
    }
    return transaction.commit();
}

int64_t LevelsStore::memoryNextId() { return m_nextId++; }

void LevelsStore::keepPending(LevelObject level, int64_t now) {
    // A new level's id is given now, far above the file's own count, and kept when it is
    // written: the chart, its undo steps and its alert hold it from this moment.
    if (level.id <= 0) {
        m_nextPendingId = std::max(m_nextPendingId, lsNowMs() * 1000);
        level.id = m_nextPendingId++;
        level.createdMs = now;
    } else if (const auto kept = m_pending.constFind(level.id); kept != m_pending.constEnd()) {
        level.createdMs = kept->createdMs;
    } else if (level.createdMs < 1) {
        level.createdMs = now;
    }
    level.updatedMs = now;
    m_pending.insert(level.id, level);
    if (takesNoWrite()) {
        // A damaged or read-only file takes nothing this session: what is drawn stays on the
        // chart, with its alert, rather than vanishing as it is drawn.
        logFormatted(LogLevel::Warn, "Levels store: {} — level {} of {} is kept for this session only",
                     lsStd(m_journal->writeRefusal()), level.id, lsStd(level.symbol));
        return;
    }
    logFormatted(LogLevel::Warn,
                 "Levels store: another program holds journal.db — level {} of {} is kept and written "
                 "once it is free ({} waiting)",
                 level.id, lsStd(level.symbol), m_pending.size());
    if (!m_pendingRetry) {
        m_pendingRetry = new QTimer(this);
        m_pendingRetry->setInterval(2000);
        connect(m_pendingRetry, &QTimer::timeout, this, [this] {
            if (m_pending.isEmpty() || !writePending())
                return;
            m_pendingRetry->stop();
        });
    }
    m_pendingRetry->start();
}

bool LevelsStore::takesNoWrite() const { return m_journal && !m_journal->writeRefusal().isEmpty(); }

bool LevelsStore::writePending() {
    if (m_pending.isEmpty())
        return true;
    if (takesNoWrite())
        return false;
    QSqlDatabase db = connection();
    if (!db.isValid() || !QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    const QHash<int64_t, LevelObject> waiting = std::exchange(m_pending, {});
    const bool wasSuppressed = suppressLevelsChanged;
    suppressLevelsChanged = true;
    bool ok = true;
    QSet<QString> symbols;
    for (const LevelObject& level : waiting) {
        // Under its own id (an update, or an insert under the id it was given).
        if (upsert(level) != level.id || !m_pending.isEmpty()) {
            ok = false;
            break;
        }
        if (!keepLevelTimes(db, level.id, level.createdMs, level.updatedMs)) {
            ok = false;
            break;
        }
        symbols.insert(level.symbol);
    }
    suppressLevelsChanged = wasSuppressed;
    if (!ok || !QSqlQuery(db).exec(QStringLiteral("COMMIT"))) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        m_pending = waiting;
        return false;
    }
    logFormatted(LogLevel::Info, "Levels store: journal.db is free — {} kept level(s) written into it", waiting.size());
    if (!suppressLevelsChanged)
        for (const QString& symbol : std::as_const(symbols))
            emit levelsChanged(symbol);
    return true;
}

QList<LevelObject> LevelsStore::forSymbol(const QString& symbol) const {
    QList<LevelObject> out;
    if (!m_backed) {
        for (const LevelObject& o : m_levels)
            if (o.symbol == symbol)
                out.append(o);
        return out;
    }
    QSqlDatabase db = connection();
    if (!db.isValid()) {
        logFormatted(LogLevel::Warn, "Levels store: forSymbol — DB-backed store lost its handle mid-session; returning "
                                     "empty (no mem fallback so ids never collide with disk)");
        return out;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM levels WHERE symbol = ? ORDER BY created_ms ASC, id ASC")
                  .arg(QLatin1String(kLsSelectColumns)));
    q.addBindValue(lsText(symbol));
    bool whole = q.exec();
    while (whole && q.next())
        out.append(lsFromQuery(q));
    if (!whole || q.lastError().isValid()) {
        logFormatted(LogLevel::Warn, "Levels store: forSymbol query failed — {}", lsStd(q.lastError().text()));
        // One damaged page of the file failed the whole read, and every level of the symbol
        // left the chart with its alert: each level that can still be read is read on its own.
        out = readEachPastDamage(db, symbol);
    }
    for (LevelObject& o : out)
        if (const auto kept = m_pending.constFind(o.id); kept != m_pending.constEnd())
            o = *kept;
    for (const LevelObject& kept : m_pending)
        if (kept.symbol == symbol &&
            std::none_of(out.cbegin(), out.cend(), [&kept](const LevelObject& o) { return o.id == kept.id; }))
            out.append(kept);
    return out;
}

QList<LevelObject> LevelsStore::readEachPastDamage(const QSqlDatabase& db, const QString& symbol) const {
    QList<LevelObject> out;
    // The symbol's index alone names its levels: its pages are apart from the rows'.
    QSqlQuery ids(db);
    ids.prepare(QStringLiteral("SELECT id FROM levels INDEXED BY idx_levels_symbol WHERE symbol = ?"));
    ids.addBindValue(lsText(symbol));
    int named = 0;
    if (ids.exec())
        while (ids.next()) {
            ++named;
            const LevelObject o = byId(ids.value(0).toLongLong());
            if (o.id > 0)
                out.append(o);
        }
    std::sort(out.begin(), out.end(), [](const LevelObject& a, const LevelObject& b) {
        return a.createdMs != b.createdMs ? a.createdMs < b.createdMs : a.id < b.id;
    });
    logFormatted(LogLevel::Warn, "Levels store: {} of {} level(s) of {} read past the damage ({})", out.size(), named,
                 lsStd(symbol), lsStd(ids.lastError().text()));
    return out;
}

LevelObject LevelsStore::byId(int64_t id) const {
    if (id <= 0)
        return LevelObject{};
    if (!m_backed) {
        for (const LevelObject& o : m_levels)
            if (o.id == id)
                return o;
        return LevelObject{};
    }
    if (const auto kept = m_pending.constFind(id); kept != m_pending.constEnd())
        return *kept;
    QSqlDatabase db = connection();
    if (!db.isValid())
        return LevelObject{};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM levels WHERE id = ?").arg(QLatin1String(kLsSelectColumns)));
    q.addBindValue(qlonglong(id));
    if (q.exec() && q.next())
        return lsFromQuery(q);
    return LevelObject{};
}

int64_t LevelsStore::upsert(LevelObject level) {
    // A price that is not a number could neither be drawn nor stored in a NOT NULL column.
    if (!lsFinite(level)) {
        logFormatted(LogLevel::Warn, "Levels store: refused level {} of {} — a price is not finite", level.id,
                     lsStd(level.symbol));
        return -1;
    }
    const int64_t now = lsNowMs();
    int64_t id = -1;
    if (!m_backed) {
        if (level.id <= 0) {
            level.id = memoryNextId();
            level.createdMs = level.updatedMs = now;
            m_levels.append(level);
            id = level.id;
        } else {
            for (LevelObject& o : m_levels)
                if (o.id == level.id) {
                    const int64_t created = o.createdMs;
                    o = level;
                    o.createdMs = created;
                    o.updatedMs = now;
                    id = o.id;
                    break;
                }
            if (id < 0) {
                if (level.createdMs < 1)
                    level.createdMs = now;
                level.updatedMs = now;
                m_levels.append(level);
                m_nextId = std::max(m_nextId, level.id + 1);
                id = level.id;
            }
        }
    } else if (!m_pending.isEmpty() && !writePending()) {
        // The file is still held: this one waits behind the others, in the order drawn.
        keepPending(level, now);
        id = level.id > 0 ? level.id : m_nextPendingId - 1;
    } else {
        QSqlDatabase db = connection();
        if (!db.isValid()) {
            logFormatted(LogLevel::Warn, "Levels store: upsert — DB-backed store lost its handle mid-session; failing "
                                         "(no mem fallback so ids never collide with disk)");
            return -1;
        }
        const auto bindFields = [&level](QSqlQuery& q) {
            q.addBindValue(lsText(level.symbol));
            q.addBindValue(int(level.kind));
            q.addBindValue(level.price1);
            q.addBindValue(level.price2);
            q.addBindValue(level.price3);
            q.addBindValue(qlonglong(level.t1Ms));
            q.addBindValue(qlonglong(level.t2Ms));
            q.addBindValue(qlonglong(level.t3Ms));
            q.addBindValue(level.colorIndex);
            q.addBindValue(level.alertArmed ? 1 : 0);
            q.addBindValue(level.muted ? 1 : 0);
            q.addBindValue(lsText(level.note));
            q.addBindValue(lsText(level.paramsJson));
            q.addBindValue(level.lineWidth);
            q.addBindValue(level.lineStyle);
        };
        if (level.id > 0) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE levels SET symbol = ?, kind = ?, price1 = ?, price2 = ?, price3 = ?, "
                                     "t1_ms = ?, t2_ms = ?, t3_ms = ?, color_index = ?, alert_armed = ?, muted = ?, "
                                     "note = ?, params_json = ?, line_width = ?, line_style = ?, updated_ms = ? WHERE "
                                     "id = ?"));
            bindFields(q);
            q.addBindValue(qlonglong(now));
            q.addBindValue(qlonglong(level.id));
            if (!q.exec()) {
                logFormatted(LogLevel::Warn, "Levels store: update failed — {}", lsStd(q.lastError().text()));
                if (!lsHeld(q) && !takesNoWrite())
                    return -1;
                keepPending(level, now);
                id = level.id;
            } else if (q.numRowsAffected() > 0) {
                id = level.id;
            }
        }
        if (id < 0) {
            QSqlQuery q(db);
            const bool explicitId = level.id > 0;
            q.prepare(
                QStringLiteral("INSERT INTO levels (%1symbol, kind, price1, price2, price3, t1_ms, t2_ms, t3_ms, "
                               "color_index, alert_armed, muted, note, params_json, line_width, line_style, "
                               "created_ms, updated_ms) VALUES (%2?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?)")
                    .arg(explicitId ? QStringLiteral("id, ") : QString(),
                         explicitId ? QStringLiteral("?, ") : QString()));
            if (explicitId)
                q.addBindValue(qlonglong(level.id));
            bindFields(q);
            q.addBindValue(qlonglong(explicitId && level.createdMs >= 1 ? level.createdMs : now));
            q.addBindValue(qlonglong(now));
            if (!q.exec()) {
                logFormatted(LogLevel::Warn, "Levels store: insert failed — {}", lsStd(q.lastError().text()));
                if (!lsHeld(q) && !takesNoWrite())
                    return -1;
                keepPending(level, now);
                id = explicitId ? level.id : m_nextPendingId - 1;
            } else {
                id = explicitId ? level.id : q.lastInsertId().toLongLong();
            }
        }
    }
    if (!suppressLevelsChanged)
        emit levelsChanged(level.symbol);
    return id;
}

bool LevelsStore::remove(int64_t id) {
    QString symbol;
    if (!m_backed) {
        bool found = false;
        for (qsizetype i = 0; i < m_levels.size(); ++i)
            if (m_levels[i].id == id) {
                symbol = m_levels[i].symbol;
                m_levels.removeAt(i);
                found = true;
                break;
            }
        if (!found)
            return false;
        m_touches.remove(id);
        m_backfilledFrom.remove(id);
        m_classifiedUntil.remove(id);
    } else if (m_pending.contains(id) && !writePending()) {
        // Not in the file yet: taken back where it waits.
        symbol = m_pending.take(id).symbol;
    } else {
        QSqlDatabase db = connection();
        if (!db.isValid()) {
            logFormatted(LogLevel::Warn, "Levels store: remove — DB-backed store lost its handle mid-session; failing");
            return false;
        }
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT symbol FROM levels WHERE id = ?"));
            q.addBindValue(qlonglong(id));
            if (q.exec() && q.next())
                symbol = q.value(0).toString();
        }
        const bool tx = db.transaction();
        const auto fail = [&db, tx] {
            if (tx)
                db.rollback();
            return false;
        };
        QSqlQuery del(db);
        del.prepare(QStringLiteral("DELETE FROM levels WHERE id = ?"));
        del.addBindValue(qlonglong(id));
        if (!del.exec()) {
            logFormatted(LogLevel::Warn, "Levels store: delete failed — {}", lsStd(del.lastError().text()));
            return fail();
        }
        if (del.numRowsAffected() <= 0)
            return fail();
        QSqlQuery touches(db);
        touches.prepare(QStringLiteral("DELETE FROM level_touches WHERE level_id = ?"));
        touches.addBindValue(qlonglong(id));
        if (!touches.exec()) {
            logFormatted(LogLevel::Warn, "Levels store: cascade-delete touches failed — {}",
                         lsStd(touches.lastError().text()));
            return fail();
        }
        if (tx && !db.commit()) {
            logFormatted(LogLevel::Warn, "Levels store: remove commit failed — {}", lsStd(db.lastError().text()));
            db.rollback();
            return false;
        }
    }
    if (!suppressLevelsChanged)
        emit levelsChanged(symbol);
    return true;
}

int LevelsStore::removeBatch(const QList<int64_t>& ids, QSet<int64_t>* removed) {
    if (ids.isEmpty())
        return 0;
    const bool wasSuppressed = suppressLevelsChanged;
    suppressLevelsChanged = true;
    QString symbol;
    bool captured = false;
    int count = 0;
    for (int64_t id : ids) {
        if (!captured) {
            const LevelObject o = byId(id);
            if (o.id > 0) {
                symbol = o.symbol;
                captured = true;
            }
        }
        if (remove(id)) {
            ++count;
            if (removed)
                removed->insert(id);
        }
    }
    suppressLevelsChanged = wasSuppressed;
    if (count > 0 && captured && !suppressLevelsChanged)
        emit levelsChanged(symbol);
    return count;
}

namespace {

bool lsSetFlag(LevelsStore& store, QList<LevelObject>& memory, bool backed, QSqlDatabase db, int64_t id,
               const char* column, bool value, const char* lostLine, QString* symbol) {
    const int64_t now = lsNowMs();
    if (!backed) {
        for (LevelObject& o : memory)
            if (o.id == id) {
                if (qstrcmp(column, "muted") == 0)
                    o.muted = value;
                else
                    o.alertArmed = value;
                o.updatedMs = now;
                *symbol = o.symbol;
                return true;
            }
        return false;
    }
    Q_UNUSED(store);
    if (!db.isValid()) {
        logFormatted(LogLevel::Warn, "{}", lostLine);
        return false;
    }
    QSqlQuery read(db);
    read.prepare(QStringLiteral("SELECT symbol FROM levels WHERE id = ?"));
    read.addBindValue(qlonglong(id));
    if (read.exec() && read.next())
        *symbol = read.value(0).toString();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE levels SET %1 = ?, updated_ms = ? WHERE id = ?").arg(QLatin1String(column)));
    q.addBindValue(value ? 1 : 0);
    q.addBindValue(qlonglong(now));
    q.addBindValue(qlonglong(id));
    return q.exec() && q.numRowsAffected() > 0;
}

} // namespace

bool LevelsStore::setMuted(int64_t id, bool muted) {
    QString symbol;
    if (!lsSetFlag(*this, m_levels, m_backed, m_backed ? connection() : QSqlDatabase(), id, "muted", muted,
                   "Levels store: setMuted — DB-backed store lost its handle mid-session; failing", &symbol))
        return false;
    emit levelsChanged(symbol);
    return true;
}

bool LevelsStore::setArmed(int64_t id, bool armed) {
    QString symbol;
    if (!lsSetFlag(*this, m_levels, m_backed, m_backed ? connection() : QSqlDatabase(), id, "alert_armed", armed,
                   "Levels store: setArmed — DB-backed store lost its handle mid-session; failing", &symbol))
        return false;
    emit levelsChanged(symbol);
    return true;
}

void LevelsStore::clearForTest() {
    m_levels.clear();
    m_touches.clear();
    m_backfilledFrom.clear();
    m_classifiedUntil.clear();
    m_nextId = 1;
    suppressLevelsChanged = false;
    if (!m_backed)
        return;
    QSqlDatabase db = connection();
    if (!db.isValid())
        return;
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM level_touches"));
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM levels"));
}

} // namespace quorvane
