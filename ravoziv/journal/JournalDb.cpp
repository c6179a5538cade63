// The journal database: connection, pragmas, schema steps and seeding; see JournalDb.h.
#include "journal/JournalDb.h"

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "journal/archive/JournalArchive.h"
#include "journal/SqliteStatement.h"
#include "journal/archive/JournalBackup.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace quorvane {

namespace {

QAtomicInt journalDbSerial;

// The first column of every row of one statement on an SQLite file, read through a read-only,
// immutable handle: nothing is written, not even a lock or a shared-memory file. False when
// the file cannot be read that way.
bool jdbColumnOf(const QString& path, const char* sql, QStringList* out) {
    QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    uri += QStringLiteral("?immutable=1");
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    bool ok = rc == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK;
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(st)) == SQLITE_ROW)
        out->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    ok = ok && step == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close_v2(h);
    return ok;
}

// The columns every journal's trades table has had from its first step on: an unmarked file
// whose trades table lacks one of them is someone else's.
const char* const kJdbTradeColumns[] = {"id",        "account", "symbol",  "direction", "qty_max", "multiplier",
                                        "gross_pnl", "fees",    "net_pnl", "open_ms",   "close_ms"};

// The window's connection never waits for a lock: the statement fails at once and a thread of
// the journal's waits for the lock instead.
int jdbRefuseToWait(void* journal, int attempt) {
    if (attempt == 0)
        QMetaObject::invokeMethod(static_cast<JournalDb*>(journal), &JournalDb::waitForWriteLock, Qt::QueuedConnection);
    return 0;
}

bool jdbOnWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A name beside the file that no earlier set-aside file holds.
QString jdbAsideName(const QString& path) { return unusedRejectedName(path, {QStringLiteral("-wal")}); }

std::string jdbStd(const QString& s) { return s.toStdString(); }

// The file moved to `aside` whole, its log and shared-memory companions with it; false when
// the file itself could not be moved.
bool jdbMoveAside(const QString& path, const QString& aside) {
    bool moved = QFile::rename(path, aside);
    for (const char* companion : {"-wal", "-shm"}) {
        const QString c = path + QLatin1String(companion);
        if (moved && QFileInfo::exists(c))
            moved = QFile::rename(c, aside + QLatin1String(companion));
    }
    return moved;
}

// The first 100 bytes of the database's first page as its write-ahead log beside it last
// committed them, read from the log file alone (no connection, no lock, nothing written); empty
// when the log holds no committed first page. A frame counts when its salts are the log's and
// its running checksum holds, up to the last frame that ends a transaction.
QByteArray jdbLoggedFirstPage(const QString& path) {
    QFile f(path + QStringLiteral("-wal"));
    if (!f.open(QIODevice::ReadOnly) || f.size() < 32)
        return {};
    const QByteArray header = f.read(32);
    const auto be32 = [](const char* p) { return qFromBigEndian<quint32>(p); };
    const quint32 magic = be32(header.constData());
    if (magic != 0x377f0682 && magic != 0x377f0683)
        return {};
    const bool bigEndianSums = magic & 1;
    const quint32 pageSize = be32(header.constData() + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return {};
    quint32 s0 = 0;
    quint32 s1 = 0;
    const auto sum = [&](const char* data, qsizetype bytes) {
        for (qsizetype i = 0; i + 8 <= bytes; i += 8) {
            const quint32 a = bigEndianSums ? be32(data + i) : qFromLittleEndian<quint32>(data + i);
            const quint32 b = bigEndianSums ? be32(data + i + 4) : qFromLittleEndian<quint32>(data + i + 4);
            s0 += a + s1;
            s1 += b + s0;
        }
    };
    sum(header.constData(), 24);
    if (s0 != be32(header.constData() + 24) || s1 != be32(header.constData() + 28))
        return {};
    QByteArray committed;
    QByteArray pending;
    for (;;) {
        const QByteArray frame = f.read(24 + pageSize);
        if (frame.size() < qsizetype(24 + pageSize))
            break;
        const char* h = frame.constData();
        if (be32(h + 8) != be32(header.constData() + 16) || be32(h + 12) != be32(header.constData() + 20))
            break;
        sum(h, 8);
        sum(h + 24, pageSize);
        if (s0 != be32(h + 16) || s1 != be32(h + 20))
            break;
        if (be32(h) == 1)
            pending = frame.mid(24, 100);
        if (be32(h + 4) != 0 && !pending.isEmpty()) // the frame that ends a transaction
            committed = pending;
    }
    return committed;
}

// A migration statement that adds a column the file already has is the step having run
// before (a counter lowered by hand, an interrupted upgrade): that is not a failure.
bool jdbDuplicateColumn(const QSqlError& e) {
    return e.text().contains(QLatin1String("duplicate column"), Qt::CaseInsensitive);
}

struct MigrationStep {
    int number;
    int enterAbove; // entered when the version read is above this and below the step
    QList<const char*> statements;
};

const QList<MigrationStep>& jdbSteps() {
    static const QList<MigrationStep> steps = {
        {1,
         -1000000,
         {"CREATE TABLE IF NOT EXISTS trades (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL DEFAULT "
          "'PAPER', symbol TEXT NOT NULL, direction INTEGER NOT NULL, qty_max REAL NOT NULL DEFAULT 0, multiplier REAL "
          "NOT NULL DEFAULT 1, gross_pnl REAL NOT NULL DEFAULT 0, fees REAL NOT NULL DEFAULT 0, net_pnl REAL NOT NULL "
          "DEFAULT 0, open_ms INTEGER NOT NULL DEFAULT 0, close_ms INTEGER NOT NULL DEFAULT 0, planned_stop REAL, "
          "planned_target REAL, initial_risk REAL, r_multiple REAL, mfe REAL NOT NULL DEFAULT 0, mae REAL NOT NULL "
          "DEFAULT 0, time_to_mfe_ms INTEGER NOT NULL DEFAULT 0, time_to_mae_ms INTEGER NOT NULL DEFAULT 0, rating "
          "INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '', screenshots TEXT NOT NULL DEFAULT '')",
          "CREATE TABLE IF NOT EXISTS fills (id INTEGER PRIMARY KEY AUTOINCREMENT, trade_id INTEGER NOT NULL, unix_ms "
          "INTEGER NOT NULL, price REAL NOT NULL, qty INTEGER NOT NULL, fee REAL NOT NULL DEFAULT 0, order_id TEXT NOT "
          "NULL DEFAULT '', intent_price REAL NOT NULL DEFAULT 0, is_exit INTEGER NOT NULL DEFAULT 0)",
          "CREATE INDEX IF NOT EXISTS idx_fills_trade ON fills(trade_id)",
          "CREATE TABLE IF NOT EXISTS tag_groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, exclusive "
          "INTEGER NOT NULL DEFAULT 0)",
          "CREATE TABLE IF NOT EXISTS tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, group_id INTEGER "
          "NOT NULL DEFAULT 0, color_index INTEGER NOT NULL DEFAULT 3, score INTEGER NOT NULL DEFAULT 0, kind INTEGER "
          "NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 0)",
          "CREATE TABLE IF NOT EXISTS trade_tags (trade_id INTEGER NOT NULL, tag_id INTEGER NOT NULL, PRIMARY "
          "KEY(trade_id, tag_id))",
          "CREATE TABLE IF NOT EXISTS day_notes (date TEXT PRIMARY KEY, note TEXT NOT NULL DEFAULT '', rating INTEGER "
          "NOT NULL DEFAULT 0, day_tag_ids TEXT NOT NULL DEFAULT '')"}},
        {3,
         0,
         {"ALTER TABLE fills ADD COLUMN source TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE fills ADD COLUMN import_key TEXT NOT NULL DEFAULT ''",
          "CREATE UNIQUE INDEX IF NOT EXISTS idx_fills_import_key ON fills(source, import_key) WHERE import_key <> "
          "''"}},
        {4,
         2,
         {"ALTER TABLE trades ADD COLUMN playbook_snapshot_id INTEGER NOT NULL DEFAULT -1",
          "ALTER TABLE trades ADD COLUMN playbook_node_id INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE trades ADD COLUMN playbook_label TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE trades ADD COLUMN playbook_color_index INTEGER NOT NULL DEFAULT -1"}},
        {7, 3, {"ALTER TABLE trades ADD COLUMN context_json TEXT NOT NULL DEFAULT ''"}},
        {8,
         6,
         {"CREATE TABLE IF NOT EXISTS open_trips (trip_key TEXT PRIMARY KEY, account TEXT NOT NULL, symbol TEXT NOT "
          "NULL, direction INTEGER NOT NULL, qty_max REAL NOT NULL DEFAULT 0, multiplier REAL NOT NULL DEFAULT 1, fees "
          "REAL NOT NULL DEFAULT 0, open_ms INTEGER NOT NULL DEFAULT 0, planned_stop REAL, planned_target REAL, mfe "
          "REAL "
          "NOT NULL DEFAULT 0, mae REAL NOT NULL DEFAULT 0, time_to_mfe_ms INTEGER NOT NULL DEFAULT 0, time_to_mae_ms "
          "INTEGER NOT NULL DEFAULT 0, rating INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '', tag_ids TEXT "
          "NOT NULL DEFAULT '', playbook_snapshot_id INTEGER NOT NULL DEFAULT -1, playbook_node_id INTEGER NOT NULL "
          "DEFAULT 0, playbook_label TEXT NOT NULL DEFAULT '', playbook_color_index INTEGER NOT NULL DEFAULT -1, "
          "pos_qty INTEGER NOT NULL, avg_open_px REAL NOT NULL, realized_pts REAL NOT NULL DEFAULT 0, fills_json TEXT "
          "NOT NULL DEFAULT '')"}},
        {9, 7, {"ALTER TABLE fills ADD COLUMN fee_source INTEGER NOT NULL DEFAULT 0"}},
        {10, 8, {"ALTER TABLE open_trips ADD COLUMN entry_json TEXT NOT NULL DEFAULT ''"}},
        {11,
         9,
         {"ALTER TABLE day_notes ADD COLUMN plan_bias TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE day_notes ADD COLUMN plan_levels TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE day_notes ADD COLUMN plan_risk TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE day_notes ADD COLUMN plan_setups TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE day_notes ADD COLUMN review_mistake TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE day_notes ADD COLUMN review_strength TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE day_notes ADD COLUMN review_lesson TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE day_notes ADD COLUMN matched_plan INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE trades ADD COLUMN gamma_sign INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE trades ADD COLUMN gamma_zero_dte REAL", "ALTER TABLE trades ADD COLUMN gamma_wall_dist REAL"}},
    };
    return steps;
}

// A new journal made at the latest version at once: the tables as the steps above leave them,
// each column where its step appended it. Adding a column makes SQLite read the whole schema
// again, so walking a new file through every step cost a first start 17 M instructions before
// its window showed; this costs a tenth of that. A new step changes both lists.
const QList<const char*>& jdbFreshSchema() {
    static const QList<const char*> statements = {
        "CREATE TABLE trades (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL DEFAULT 'PAPER', symbol "
        "TEXT NOT NULL, direction INTEGER NOT NULL, qty_max REAL NOT NULL DEFAULT 0, multiplier REAL NOT NULL DEFAULT "
        "1, gross_pnl REAL NOT NULL DEFAULT 0, fees REAL NOT NULL DEFAULT 0, net_pnl REAL NOT NULL DEFAULT 0, open_ms "
        "INTEGER NOT NULL DEFAULT 0, close_ms INTEGER NOT NULL DEFAULT 0, planned_stop REAL, planned_target REAL, "
        "initial_risk REAL, r_multiple REAL, mfe REAL NOT NULL DEFAULT 0, mae REAL NOT NULL DEFAULT 0, time_to_mfe_ms "
        "INTEGER NOT NULL DEFAULT 0, time_to_mae_ms INTEGER NOT NULL DEFAULT 0, rating INTEGER NOT NULL DEFAULT 0, "
        "note TEXT NOT NULL DEFAULT '', screenshots TEXT NOT NULL DEFAULT '', playbook_snapshot_id INTEGER NOT NULL "
        "DEFAULT -1, playbook_node_id INTEGER NOT NULL DEFAULT 0, playbook_label TEXT NOT NULL DEFAULT '', "
        "playbook_color_index INTEGER NOT NULL DEFAULT -1, context_json TEXT NOT NULL DEFAULT '', gamma_sign INTEGER "
        "NOT NULL DEFAULT 0, gamma_zero_dte REAL, gamma_wall_dist REAL)",
        "CREATE TABLE fills (id INTEGER PRIMARY KEY AUTOINCREMENT, trade_id INTEGER NOT NULL, unix_ms INTEGER NOT "
        "NULL, price REAL NOT NULL, qty INTEGER NOT NULL, fee REAL NOT NULL DEFAULT 0, order_id TEXT NOT NULL DEFAULT "
        "'', intent_price REAL NOT NULL DEFAULT 0, is_exit INTEGER NOT NULL DEFAULT 0, source TEXT NOT NULL DEFAULT "
        "'', import_key TEXT NOT NULL DEFAULT '', fee_source INTEGER NOT NULL DEFAULT 0)",
        // The readers' index too (ensureReadIndexes adds it to older files): made after the open
        // switched to synced commits, it cost a new journal a flush to the disk of its own.
        "CREATE INDEX idx_trades_close ON trades(close_ms, id)",
        "CREATE INDEX idx_fills_trade ON fills(trade_id)",
        "CREATE UNIQUE INDEX idx_fills_import_key ON fills(source, import_key) WHERE import_key <> ''",
        "CREATE TABLE tag_groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, exclusive INTEGER NOT NULL "
        "DEFAULT 0)",
        "CREATE TABLE tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, group_id INTEGER NOT NULL "
        "DEFAULT 0, color_index INTEGER NOT NULL DEFAULT 3, score INTEGER NOT NULL DEFAULT 0, kind INTEGER NOT NULL "
        "DEFAULT 0, level INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE trade_tags (trade_id INTEGER NOT NULL, tag_id INTEGER NOT NULL, PRIMARY KEY(trade_id, tag_id))",
        "CREATE TABLE day_notes (date TEXT PRIMARY KEY, note TEXT NOT NULL DEFAULT '', rating INTEGER NOT NULL "
        "DEFAULT 0, day_tag_ids TEXT NOT NULL DEFAULT '', plan_bias TEXT NOT NULL DEFAULT '', plan_levels TEXT NOT "
        "NULL DEFAULT '', plan_risk TEXT NOT NULL DEFAULT '', plan_setups TEXT NOT NULL DEFAULT '', review_mistake "
        "TEXT NOT NULL DEFAULT '', review_strength TEXT NOT NULL DEFAULT '', review_lesson TEXT NOT NULL DEFAULT '', "
        "matched_plan INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE open_trips (trip_key TEXT PRIMARY KEY, account TEXT NOT NULL, symbol TEXT NOT NULL, direction "
        "INTEGER NOT NULL, qty_max REAL NOT NULL DEFAULT 0, multiplier REAL NOT NULL DEFAULT 1, fees REAL NOT NULL "
        "DEFAULT 0, open_ms INTEGER NOT NULL DEFAULT 0, planned_stop REAL, planned_target REAL, mfe REAL NOT NULL "
        "DEFAULT 0, mae REAL NOT NULL DEFAULT 0, time_to_mfe_ms INTEGER NOT NULL DEFAULT 0, time_to_mae_ms INTEGER NOT "
        "NULL DEFAULT 0, rating INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '', tag_ids TEXT NOT NULL "
        "DEFAULT '', playbook_snapshot_id INTEGER NOT NULL DEFAULT -1, playbook_node_id INTEGER NOT NULL DEFAULT 0, "
        "playbook_label TEXT NOT NULL DEFAULT '', playbook_color_index INTEGER NOT NULL DEFAULT -1, pos_qty INTEGER "
        "NOT NULL, avg_open_px REAL NOT NULL, realized_pts REAL NOT NULL DEFAULT 0, fills_json TEXT NOT NULL DEFAULT "
        "'', entry_json TEXT NOT NULL DEFAULT '')",
    };
    return statements;
}

} // namespace

struct JournalDb::Statements {
    QHash<QString, QSqlQuery> bySql;
    sqlite3* handle = nullptr;
    QHash<const char*, std::shared_ptr<SqliteStatement>> raw;
};

JournalDb::JournalDb(const QString& path, QObject* parent)
    : QObject(parent), path_(path),
      connection_(QStringLiteral("quorvane_journal#%1").arg(journalDbSerial.fetchAndAddRelaxed(1))),
      statements_(std::make_unique<Statements>()) {}

JournalDb::~JournalDb() {
    stopLockWait();
    statements_.reset();
    if (!openAttempted_)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QString JournalDb::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal.db");
}

JournalDb* JournalDb::instance() {
    static JournalDb* db = [] {
        auto* d = new JournalDb(defaultPath());
        d->connection_ = QStringLiteral("quorvane_journal");
        d->processJournal_ = true;
        return d;
    }();
    return db;
}

QSqlDatabase JournalDb::database() const { return QSqlDatabase::database(connection_, false); }

QString JournalDb::sideJournalPath(const QString& path) {
    const QFileInfo fi(path);
    return fi.absoluteDir().filePath(QStringLiteral("%1-v%2.%3")
                                         .arg(fi.completeBaseName())
                                         .arg(kSchemaVersion)
                                         .arg(fi.suffix().isEmpty() ? QStringLiteral("db") : fi.suffix()));
}

QString JournalDb::restoreTargetFor(const QString& path) {
    bool newer = false;
    refusalOf(path, &newer);
    if (!newer)
        return path;
    // Staged by a newer version (its archive is of its own version): its own journal's.
    bool stagedNewer = false;
    refusalOf(JournalArchive::pendingRestoreDir() + QStringLiteral("/journal.db"), &stagedNewer);
    return stagedNewer ? path : sideJournalPath(path);
}

QString JournalDb::refusalOf(const QString& path, bool* newer, qint32* versionOut) {
    if (newer)
        *newer = false;
    if (versionOut)
        *versionOut = 0;
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return QString();
    if (!fi.isFile())
        return QStringLiteral("it is not a regular file");
    if (fi.size() == 0)
        return QString();
    QFile f(path);
    // A file that cannot be read is no verdict: the open says what is wrong with it.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray head = f.read(100);
    f.close();
    static const QByteArray kMagic("SQLite format 3\0", 16);
    if (head.size() < 100 || !head.startsWith(kMagic))
        return QStringLiteral("it is not an SQLite database");
    // A journal whose program is still running, or quit without a checkpoint, holds its newest
    // header in the log beside it: the main file's may be years behind (or empty).
    if (const QByteArray logged = jdbLoggedFirstPage(path); logged.startsWith(kMagic))
        head = logged;
    const qint32 version = qFromBigEndian<qint32>(head.constData() + 60);
    if (versionOut)
        *versionOut = version;
    const qint32 mark = qFromBigEndian<qint32>(head.constData() + 68);
    if (mark != 0 && mark != kApplicationId)
        return QStringLiteral("it is another program's SQLite database (application id %1)").arg(mark);
    // A journal numbered past this version is the newer version's: never this build's to change.
    const auto newerJournal = [&] {
        if (newer)
            *newer = true;
        return QStringLiteral("it is a journal of a newer version (%1; this version reads up to %2)")
            .arg(version)
            .arg(kSchemaVersion);
    };
    if (mark == kApplicationId && version > kSchemaVersion)
        return newerJournal();
    if (version < 0)
        return QStringLiteral("it is another program's SQLite database (version %1)").arg(version);
    if (mark == kApplicationId)
        return QString();
    QStringList tables;
    // Unreadable pages: the file is the journal's as far as its header says; the store reports
    // what it cannot read or write.
    if (!jdbColumnOf(path, "SELECT name FROM sqlite_master WHERE type='table'", &tables))
        return QString();
    tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("sqlite_")); });
    const QString named = tables.mid(0, 3).join(QStringLiteral(", "));
    // A journal made before the mark holds its trades table from the first step on (files
    // older than the counter too), with the journal's own columns; a table of that name with
    // other columns is another program's, and so is a file with tables but not that one.
    if (tables.contains(QStringLiteral("trades"))) {
        QStringList columns;
        if (!jdbColumnOf(path, "SELECT name FROM pragma_table_info('trades')", &columns))
            return QString();
        for (const char* c : kJdbTradeColumns)
            if (!columns.contains(QLatin1String(c)))
                return QStringLiteral("it is another program's SQLite database (tables %1; its trades table is "
                                      "not the journal's)")
                    .arg(named);
        return version > kSchemaVersion ? newerJournal() : QString();
    }
    if (version == 0 && !tables.isEmpty())
        return QStringLiteral("it is another program's SQLite database (tables %1)").arg(named);
    if (version > 0)
        return QStringLiteral("it is an SQLite database without the journal's tables");
    return QString();
}

bool JournalDb::open() {
    if (openAttempted_)
        return open_;
    openAttempted_ = true;
    if (openFile() || !unreadable_)
        return open_;
    // Damaged past reading: where it lies it shows nothing, takes no fill of this session, and
    // blocks the restore of the backup the trader is sent to (its book cannot be archived
    // first). Set aside unchanged, for whoever recovers it, and a new journal books the session.
    unreadable_ = false;
    const QString damage = writeRefusal_;
    const QString earlier = setAsideNotice_;
    QSqlDatabase::removeDatabase(connection_);
    const QString aside = jdbAsideName(path_);
    if (!jdbMoveAside(path_, aside)) {
        logFormatted(LogLevel::Warn,
                     "Journal DB: {} cannot be read and could not be set aside — journal "
                     "persistence disabled this session",
                     jdbStd(path_));
        return false;
    }
    writeRefusal_.clear();
    lastError_.clear();
    logFormatted(LogLevel::Warn, "Journal DB: {} cannot be read ({}) — set aside unchanged as {}; a new journal starts",
                 jdbStd(path_), jdbStd(damage), jdbStd(aside));
    if (!openFile())
        return false;
    const QString what = damagedAtOlderVersion_
                             ? QStringLiteral("%1 is damaged, and it was written by an older version whose journal "
                                              "cannot be brought up to date while it is damaged (%2).")
                             : QStringLiteral("%1 is damaged so badly that none of it could be read (%2).");
    damagedAtOlderVersion_ = false;
    setAsideNotice_ = (earlier.isEmpty() ? QString() : earlier + QLatin1Char(' ')) +
                      what.arg(QDir::toNativeSeparators(path_), damage) +
                      QStringLiteral(" It was set aside unchanged as %1 and a new journal was started, so what you "
                                     "book now is kept. Restore your latest backup (Journal · Backup & Export) to "
                                     "bring its history back.")
                          .arg(QFileInfo(aside).fileName());
    return true;
}

bool JournalDb::openFile() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        logFormatted(LogLevel::Warn,
                     "Journal DB: QSQLITE driver unavailable — journal persistence disabled this session");
        return false;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // A restore staged last session goes in before this file is opened: the database is never
    // swapped under an open connection.
    if (processJournal_ && JournalArchive::hasPendingRestore()) {
        const QString target = restoreTargetFor(path_);
        if (JournalArchive::applyPendingRestore(target))
            logFormatted(LogLevel::Info, "Journal DB: a staged restore was applied before opening {}", jdbStd(target));
    }
    // Check what the file is before anything changes in it (the write-ahead switch alone
    // rewrites its header). A newer version's journal stays where that version looks for it,
    // untouched: moved aside, its history was found there by neither version, and written by
    // this one, it could take rows its own version cannot read. This build keeps a journal of
    // its own beside it instead, the same one at every start, so nothing booked here is lost.
    bool newer = false;
    qint32 newerVersion = 0;
    QString why = refusalOf(path_, &newer, &newerVersion);
    QString newerNotice;
    if (newer) {
        newerJournalPath_ = path_;
        path_ = sideJournalPath(path_);
        newerNotice = QStringLiteral("%1 was written by a newer version of the terminal (journal version %2; this "
                                     "version reads up to %3). It was left exactly as it is and nothing is written "
                                     "into it; this version keeps what you book in %4 beside it. Start the newer "
                                     "version again to see that journal's history.")
                          .arg(QDir::toNativeSeparators(newerJournalPath_))
                          .arg(newerVersion)
                          .arg(kSchemaVersion)
                          .arg(QFileInfo(path_).fileName());
        setAsideNotice_ = newerNotice;
        logFormatted(LogLevel::Warn, "Journal DB: {} left untouched — {}; this version keeps its journal in {}",
                     jdbStd(newerJournalPath_), jdbStd(why), jdbStd(path_));
        why = refusalOf(path_, &newer);
        if (newer) {
            // Never this build's either: nothing is opened, and both files stay as they are.
            lastError_ = QStringLiteral("journal.db and %1 were both written by a newer version")
                             .arg(QFileInfo(path_).fileName());
            setAsideNotice_ = newerNotice + QStringLiteral(" %1 is a newer version's too, so this session keeps its "
                                                           "journal in memory only.")
                                                .arg(QFileInfo(path_).fileName());
            return false;
        }
    }
    // A file that is not a journal this build reads is moved aside whole, companions included,
    // and a new journal starts in its place.
    if (!why.isEmpty()) {
        const QString aside = jdbAsideName(path_);
        if (!jdbMoveAside(path_, aside)) {
            lastError_ = QStringLiteral("journal.db is not a journal this version can read (%1) and could not be "
                                        "set aside")
                             .arg(why);
            setAsideNotice_ = (newerNotice.isEmpty() ? QString() : newerNotice + QLatin1Char(' ')) +
                              QStringLiteral("%1 is not a journal this version can read (%2). It could not be moved "
                                             "aside, so it was left as it is and this session keeps its journal in "
                                             "memory only.")
                                  .arg(QDir::toNativeSeparators(path_), why);
            logFormatted(LogLevel::Warn, "Journal DB: {} is not a journal ({}) and could not be set aside — "
                         "journal persistence disabled this session", jdbStd(path_), jdbStd(why));
            return false;
        }
        setAsideNotice_ = (newerNotice.isEmpty() ? QString() : newerNotice + QLatin1Char(' ')) +
                          QStringLiteral("%1 is not a journal this version can read (%2). It was set aside "
                                         "unchanged as %3 and a new journal was started.")
                              .arg(QDir::toNativeSeparators(path_), why, QFileInfo(aside).fileName());
        logFormatted(LogLevel::Warn, "Journal DB: {} set aside unchanged as {} — {}; a new journal starts",
                     jdbStd(path_), jdbStd(aside), jdbStd(why));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    if (!db.open()) {
        lastError_ = db.lastError().text();
        logFormatted(LogLevel::Warn, "Journal DB: open failed at {} — {}", jdbStd(path_), jdbStd(lastError_));
        return false;
    }
    open_ = true;
    // The window's thread never waits for a lock, not even for the first read of the file: the
    // driver's own wait (five seconds) held the window that long when another program had it.
    if (sqlite3* h = jdbOnWindowThread() ? handle() : nullptr)
        sqlite3_busy_handler(h, &jdbRefuseToWait, this);
    else
        exec(QStringLiteral("PRAGMA busy_timeout=3000"));
    // Before anything writes into it: a file this process may not write, or one whose pages
    // are damaged, keeps its history readable and takes no write (a write into a damaged
    // b-tree can spread the damage to pages that were sound).
    checkWritable();
    if (folderRefused_ || heldAtOpen_) {
        // Not a byte of it is touched: it is opened again once its folder can be written and
        // no other program holds it.
        open_ = false;
        statements_ = std::make_unique<Statements>();
        db.close();
        lastError_ = writeRefusal_;
        return false;
    }
    // A committed booking survives a power cut. A writer on another thread that finds the
    // file busy waits a moment before its statement fails; the window's thread never waits.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // The schema steps and the first tags need no flush of their own: a step a power cut takes
    // back is entered again at the next open (its counter moves in its transaction), and the
    // first flushed commit after them carries them to the disk with it. A new journal would
    // otherwise wait for a dozen flushes before the window shows.
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (!migrate()) {
        // Half a schema would take writes it cannot read back: the session runs from memory
        // and the next start tries the step again. A damaged file whose schema cannot even be
        // read is another matter (open sets it aside).
        open_ = false;
        unreadable_ = damaged_;
        if (damaged_) {
            QSqlQuery q(db);
            const int version = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
            damagedAtOlderVersion_ = version > 0 && version < kSchemaVersion;
        }
        statements_ = std::make_unique<Statements>();
        db.close();
        logFormatted(LogLevel::Warn,
                     "Journal DB: schema upgrade of {} stopped — journal persistence disabled this "
                     "session",
                     jdbStd(path_));
        return false;
    }
    seedTaxonomyIfEmpty();
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // An old "trading.sqlite" beside a newer version's journal is that version's to take in.
    if (newerJournalPath_.isEmpty())
        convertLeastFormFile();
    ensureReadIndexes();
    logFormatted(LogLevel::Info, "Journal DB open at {}", jdbStd(path_));
    if (processJournal_)
        JournalBackup::instance()->arm();
    return true;
}

namespace {
// Qt's SQLite driver hands out the connection it opened.
sqlite3* jdbHandleOf(const QSqlDatabase& db) {
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.constData());
    return nullptr;
}
} // namespace

sqlite3* JournalDb::handle() const { return jdbHandleOf(database()); }

void JournalDb::checkWritable() {
    damaged_ = false;
    sqlite3* h = handle();
    QSqlQuery check(database());
    QStringList problems;
    bool unread = false;
    // The quick check reads every page once (no index cross-check): a few milliseconds for a
    // journal of some thousand trades.
    if (check.exec(QStringLiteral("PRAGMA quick_check(3)"))) {
        while (check.next())
            problems << check.value(0).toString();
    } else {
        problems << check.lastError().databaseText();
        unread = true;
    }
    // A journal in write-ahead mode keeps its log and index beside it: in a folder this
    // process cannot write, SQLite cannot even read it. That is the folder's doing, not damage.
    const QString folder = QFileInfo(path_).absolutePath();
    const int code = unread ? check.lastError().nativeErrorCode().toInt() & 0xff : SQLITE_OK;
    if (unread && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) &&
        ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0) {
        folderRefused_ = true;
        writeRefusal_ = QStringLiteral("the folder that holds journal.db (%1) cannot be written, so the journal can "
                                       "neither read nor keep anything there; journal.db itself was left as it is. "
                                       "What you book is held and written once the folder can be written")
                            .arg(QDir::toNativeSeparators(folder));
        logFormatted(LogLevel::Warn, "Journal DB: {} not opened — {} ({})", jdbStd(path_), jdbStd(writeRefusal_),
                     jdbStd(problems.join(QStringLiteral("; "))));
        return;
    }
    // Another program holding the file locked (a tool that opened it exclusively, a copy in the
    // middle of its commit) is no damage either: told "damaged, restore a backup", a trader
    // could put an old backup over a sound journal. Nothing is read or written now; the next
    // write that is tried opens it, once the lock is gone.
    if (unread && (code == SQLITE_BUSY || code == SQLITE_LOCKED)) {
        heldAtOpen_ = true;
        writeRefusal_ = QStringLiteral("another program holds journal.db locked (%1), so the journal could not be "
                                       "read; the file was left as it is. What you book is held and written once "
                                       "the other program lets go of it")
                            .arg(QDir::toNativeSeparators(path_));
        logFormatted(LogLevel::Warn, "Journal DB: {} not opened — {} ({})", jdbStd(path_), jdbStd(writeRefusal_),
                     jdbStd(problems.join(QStringLiteral("; "))));
        return;
    }
    damaged_ = !(problems.size() == 1 && problems.first() == QLatin1String("ok"));
    if (damaged_) {
        QSqlQuery(database()).exec(QStringLiteral("PRAGMA query_only=1"));
        writeRefusal_ = QStringLiteral("journal.db is damaged (%1); its trades are shown as far as they can be "
                                       "read, and nothing is written into it until it is restored from a backup")
                            .arg(problems.join(QStringLiteral("; ")).left(200));
    } else if (h && sqlite3_db_readonly(h, "main") == 1) {
        writeRefusal_ = QStringLiteral("journal.db is read-only to this terminal (%1); make it writable and "
                                       "start again")
                            .arg(QDir::toNativeSeparators(path_));
    }
    if (!writeRefusal_.isEmpty())
        logFormatted(LogLevel::Warn, "Journal DB: {} takes no write this session — {}", jdbStd(path_),
                     jdbStd(writeRefusal_));
}

bool JournalDb::exec(const QString& sql) {
    if (!open())
        return false;
    QSqlQuery q(database());
    if (!q.exec(sql)) {
        lastError_ = q.lastError().text();
        logFormatted(LogLevel::Warn, "Journal DB: {} failed — {}", jdbStd(sql.left(60)), jdbStd(lastError_));
        return false;
    }
    return true;
}

SqliteStatement& JournalDb::raw(const char* sql) {
    auto it = statements_->raw.find(sql);
    if (it == statements_->raw.end()) {
        if (!statements_->handle)
            statements_->handle = handle();
        it = statements_->raw.insert(sql, std::make_shared<SqliteStatement>(statements_->handle, sql));
    }
    return **it;
}

QSqlQuery& JournalDb::prepared(const QString& sql) {
    auto it = statements_->bySql.find(sql);
    if (it == statements_->bySql.end()) {
        it = statements_->bySql.insert(sql, QSqlQuery(database()));
        it->prepare(sql);
    }
    return *it;
}

bool JournalDb::beginTransaction() {
    if (!open())
        return false;
    QSqlQuery& q = prepared(QStringLiteral("SAVEPOINT jt%1").arg(depth_));
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return false;
    }
    ++depth_;
    return true;
}

bool JournalDb::commitTransaction() {
    if (!open_ || depth_ <= 0)
        return false;
    --depth_;
    QSqlQuery& q = prepared(QStringLiteral("RELEASE jt%1").arg(depth_));
    if (!q.exec()) {
        // A commit that did not reach the file leaves nothing half-done behind it.
        lastError_ = q.lastError().text();
        logFormatted(LogLevel::Warn, "Journal DB commit failed — {}", jdbStd(lastError_));
        QSqlQuery undo(database());
        undo.exec(QStringLiteral("ROLLBACK TO jt%1").arg(depth_));
        undo.exec(QStringLiteral("RELEASE jt%1").arg(depth_));
        emit transactionRolledBack(depth_);
        return false;
    }
    if (depth_ == 0)
        emit transactionCommitted();
    else
        emit transactionReleased(depth_);
    return true;
}

void JournalDb::rollbackTransaction() {
    if (!open_ || depth_ <= 0)
        return;
    --depth_;
    prepared(QStringLiteral("ROLLBACK TO jt%1").arg(depth_)).exec();
    prepared(QStringLiteral("RELEASE jt%1").arg(depth_)).exec();
    emit transactionRolledBack(depth_);
}

bool JournalDb::migrate() {
    QSqlDatabase db = database();
    int version = 0;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            version = q.value(0).toInt();
    }
    // A file without a single table (a new one, or an empty one) is made at the latest version
    // in one step; a file with tables, even unmarked and uncounted, walks the steps.
    bool bare = false;
    if (version == 0) {
        QSqlQuery q(db);
        bare = q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next() && q.value(0).toInt() == 0;
    }
    const QList<MigrationStep> fresh = {{kSchemaVersion, -1000000, jdbFreshSchema()}};
    for (const MigrationStep& step : bare ? fresh : jdbSteps()) {
        if (version >= step.number || version <= step.enterAbove)
            continue;
        // One step is one transaction: the counter moves only with everything the step made.
        QSqlQuery t(db);
        if (!t.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            logFormatted(LogLevel::Warn, "Journal DB migrate v{}: {} — {}", step.number, "BEGIN",
                         jdbStd(t.lastError().text()));
            return false;
        }
        bool ok = true;
        for (const char* sql : step.statements) {
            QSqlQuery q(db);
            if (q.exec(QString::fromLatin1(sql)))
                continue;
            if (jdbDuplicateColumn(q.lastError())) {
                logFormatted(LogLevel::Info, "Journal DB migrate v{}: {} — {} (the step ran before)", step.number, sql,
                             jdbStd(q.lastError().text()));
                continue;
            }
            logFormatted(LogLevel::Warn, "Journal DB migrate v{}: {} — {}", step.number, sql,
                         jdbStd(q.lastError().text()));
            ok = false;
            break;
        }
        QSqlQuery v(db);
        ok = ok && v.exec(QStringLiteral("PRAGMA user_version = %1").arg(step.number));
        QSqlQuery end(db);
        if (!ok || !end.exec(QStringLiteral("COMMIT"))) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
        version = step.number;
    }
    // The file is a journal now: it carries the journal's mark from here on.
    QSqlQuery mark(db);
    if (!mark.exec(QStringLiteral("PRAGMA application_id")) || !mark.next() || mark.value(0).toInt() != kApplicationId)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
    return true;
}

bool JournalDb::openOnceFree() {
    if (open_ || !(folderRefused_ || heldAtOpen_))
        return open_;
    const QString folder = QFileInfo(path_).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0)
        return false;
    const bool wasHeld = heldAtOpen_;
    const QString refusal = writeRefusal_;
    QSqlDatabase::removeDatabase(connection_);
    openAttempted_ = false;
    folderRefused_ = false;
    heldAtOpen_ = false;
    writeRefusal_.clear();
    lastError_.clear();
    if (!open()) {
        // Still held (or refused for another reason now): said as the open found it.
        if (lastError_.isEmpty())
            lastError_ = writeRefusal_.isEmpty() ? refusal : writeRefusal_;
        return false;
    }
    logFormatted(LogLevel::Info, "Journal DB: {} — the journal is open",
                 wasHeld ? "no other program holds journal.db any more" : "the folder of journal.db can be written again");
    return true;
}

void JournalDb::waitForWriteLock() {
    if (!open_ || (lockWaiter_ && lockWaiter_->isRunning()))
        return;
    stopLockWait();
    const QByteArray path = QFile::encodeName(path_);
    lockWaiter_ = QThread::create([this, path] {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            // A short wait at a time, so a quit is never held longer than that.
            sqlite3_busy_timeout(h, 200);
            while (!stopLockWait_.load()) {
                const int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                if (rc == SQLITE_OK) {
                    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
                    break;
                }
                if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
                    break; // not a lock: the writes themselves say what it is
            }
        }
        sqlite3_close_v2(h);
    });
    lockWaiter_->setObjectName(QStringLiteral("journal-lock-wait"));
    connect(lockWaiter_, &QThread::finished, this, [this] {
        if (stopLockWait_.load())
            return;
        logFormatted(LogLevel::Info, "Journal DB: the lock on {} is free — the waiting writes go now", jdbStd(path_));
        emit writeLockReleased();
    });
    logFormatted(LogLevel::Warn,
                 "Journal DB: another connection holds {} locked — the window's writes wait in memory, the "
                 "journal-lock-wait thread waits for the lock",
                 jdbStd(path_));
    lockWaiter_->start();
}

void JournalDb::stopLockWait() {
    if (!lockWaiter_)
        return;
    stopLockWait_.store(true);
    lockWaiter_->wait();
    delete lockWaiter_;
    lockWaiter_ = nullptr;
    stopLockWait_.store(false);
}

void JournalDb::defaultTaxonomy(QList<TagGroup>* groups, QList<JournalTag>* tags) {
    if (!groups || !tags)
        return;
    groups->clear();
    tags->clear();
    const struct {
        const char* name;
        bool exclusive;
    } kGroups[] = {{"Setup", false}, {"Mistake", false}, {"Emotion", true}, {"Context", false}};
    for (int i = 0; i < 4; ++i)
        groups->append(TagGroup{i + 1, QString::fromLatin1(kGroups[i].name), kGroups[i].exclusive});
    const struct {
        const char* name;
        int group;
        int color;
        int score;
    } kTags[] = {{"Breakout", 1, 4, 0},    {"Pullback", 1, 8, 0},     {"Reversal", 1, 5, 0},
                 {"Range Fade", 1, 10, 0}, {"Trend Follow", 1, 9, 0}, {"News Play", 1, 7, 0},
                 {"Chased", 2, 7, -1},     {"Early Entry", 2, 2, -1}, {"Late Exit", 2, 11, -1},
                 {"Oversized", 2, 6, -2},  {"Moved Stop", 2, 5, -2},  {"Revenge Trade", 2, 1, -2},
                 {"Confident", 3, 0, 1},   {"Neutral", 3, 3, 0},      {"Fearful", 3, 2, -1},
                 {"FOMO", 3, 7, -1},       {"Tilt", 3, 1, -2},        {"Trend Day", 4, 9, 0},
                 {"Chop", 4, 3, 0},        {"High Vol", 4, 6, 0},     {"News Day", 4, 10, 0}};
    int id = 1;
    for (const auto& t : kTags) {
        JournalTag tag;
        tag.id = id++;
        tag.name = QString::fromLatin1(t.name);
        tag.groupId = t.group;
        tag.colorIndex = t.color;
        tag.score = t.score;
        tag.kind = static_cast<JournalTag::Kind>(t.group - 1);
        tags->append(tag);
    }
}

void JournalDb::seedTaxonomyIfEmpty() {
    QSqlQuery count(database());
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM tags")) || !count.next() || count.value(0).toInt() > 0)
        return;
    QList<TagGroup> groups;
    QList<JournalTag> tags;
    defaultTaxonomy(&groups, &tags);
    // The whole taxonomy or none of it: a start cut short half-way would leave a few tags, and a
    // table with any tag is never seeded again. One commit, too, instead of one per tag.
    QSqlQuery begin(database());
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        logFormatted(LogLevel::Warn, "Journal DB: tag taxonomy not seeded — {}", jdbStd(begin.lastError().text()));
        return;
    }
    const QList<TagGroup> existing = loadTagGroups();
    QHash<int, int> mapped;
    bool ok = true;
    for (const TagGroup& g : groups) {
        int used = -1;
        for (const TagGroup& e : existing)
            if (e.name.compare(g.name, Qt::CaseInsensitive) == 0 && e.id > 0) {
                used = e.id;
                break;
            }
        if (used < 0)
            used = insertTagGroup(g.name, g.exclusive);
        ok = ok && used >= 0;
        mapped.insert(g.id, used);
    }
    for (JournalTag t : tags) {
        t.groupId = mapped.value(t.groupId, 0);
        ok = ok && insertTag(t) >= 0;
    }
    QSqlQuery commit(database());
    if (!ok || !commit.exec(QStringLiteral("COMMIT"))) {
        const QString why = ok ? commit.lastError().text() : QStringLiteral("a tag could not be written");
        logFormatted(LogLevel::Warn, "Journal DB: tag taxonomy not seeded — {}", jdbStd(why));
        QSqlQuery(database()).exec(QStringLiteral("ROLLBACK"));
        return;
    }
    logFormatted(LogLevel::Info, "Journal DB: seeded default tag taxonomy ({} tags)", tags.size());
}

bool JournalDb::snapshotTo(const QString& path, QString* error, bool damagedToo) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!open())
        return fail(QStringLiteral("the journal database is closed"));
    if (depth_ > 0)
        return fail(QStringLiteral("a journal write is in flight"));
    // Said as it is: the refusal a book that takes no write gives the copy reads as a folder
    // without write permission, and sends the trader to the wrong fix.
    if (damaged_ && !damagedToo)
        return fail(QStringLiteral("journal.db is damaged, and a copy of it would pass for a good archive; restore it "
                                   "from a backup (the restore keeps a copy of the damaged book first)"));
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 already exists").arg(QDir::toNativeSeparators(path)));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlQuery q(database());
    // The target is a bound value, never spliced into the statement.
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(QDir::fromNativeSeparators(path));
    // A damaged journal takes no write (query only), which refuses a copy of it too; the copy
    // is the only thing this statement writes, and the way its restore keeps the book it
    // replaces.
    const bool lift = damaged_ && damagedToo;
    if (lift)
        QSqlQuery(database()).exec(QStringLiteral("PRAGMA query_only=0"));
    const bool copied = q.exec();
    if (lift)
        QSqlQuery(database()).exec(QStringLiteral("PRAGMA query_only=1"));
    if (copied) {
        if (QFileInfo::exists(path))
            return true;
        return fail(QStringLiteral("the snapshot file was never created"));
    }
    const QString text = q.lastError().text();
    QFile::remove(path);
    // The copy statement reads the book row by row and stops at the first damaged page. The
    // copy a restore keeps of the book it replaces is then taken page for page, as the book
    // lies on disk, damage and all: the restore is there to mend that book, and whoever
    // recovers it later needs every page that still reads.
    if (damagedToo && copyPages(database(), path)) {
        logFormatted(LogLevel::Warn, "Journal DB snapshot copied page for page → {} — the copy statement failed: {}",
                     jdbStd(path), jdbStd(text));
        return true;
    }
    logFormatted(LogLevel::Warn, "Journal DB snapshot failed → {} — {}", jdbStd(path), jdbStd(text));
    QFile::remove(path);
    return fail(text);
}

bool JournalDb::copyPages(const QSqlDatabase& db, const QString& path) {
    sqlite3* source = jdbHandleOf(db);
    if (!source)
        return false;
    sqlite3* target = nullptr;
    bool ok = sqlite3_open_v2(QDir::fromNativeSeparators(path).toUtf8().constData(), &target,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* copy = sqlite3_backup_init(target, "main", source, "main");
        ok = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
        ok = sqlite3_backup_finish(copy) == SQLITE_OK && ok;
    }
    sqlite3_close_v2(target);
    if (!ok)
        QFile::remove(path);
    return ok && QFileInfo::exists(path);
}

int JournalDb::countRows(RowCount which) const {
    if (!open_)
        return 0;
    const char* table = "trades";
    const char* sql = "SELECT COUNT(*) FROM trades";
    switch (which) {
    case RowCount::Trades:
        break;
    case RowCount::Fills:
        table = "fills";
        sql = "SELECT COUNT(*) FROM fills";
        break;
    case RowCount::OpenTrips:
        table = "open_trips";
        sql = "SELECT COUNT(*) FROM open_trips";
        break;
    case RowCount::Playbooks:
        table = "playbook";
        sql = "SELECT COUNT(*) FROM playbook";
        break;
    case RowCount::Levels:
        table = "levels";
        sql = "SELECT COUNT(*) FROM levels";
        break;
    case RowCount::ArmedLevels:
        table = "levels";
        sql = "SELECT COUNT(*) FROM levels WHERE alert_armed <> 0";
        break;
    case RowCount::LevelTouches:
        table = "level_touches";
        sql = "SELECT COUNT(*) FROM level_touches";
        break;
    }
    QSqlQuery exists(database());
    exists.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    exists.addBindValue(QString::fromLatin1(table));
    if (!exists.exec() || !exists.next())
        return 0;
    QSqlQuery q(database());
    if (!q.exec(QString::fromLatin1(sql)) || !q.next())
        return 0;
    return q.value(0).toInt();
}

} // namespace quorvane
