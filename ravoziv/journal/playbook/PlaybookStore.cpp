// The snapshot table and its statements; see PlaybookStore.h.
#include "journal/playbook/PlaybookStore.h"

#include "core/Logging.h"
#include "journal/JournalDb.h"

#include <QDateTime>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quorvane {

namespace {

// Saves playbook documents as rows of one table in the trade journal's database. Each public call
// gets its connection from playbookDb(), which opens the journal and, the first time a connection
// name is seen, creates the table, rebuilds one without unique ids and raises the database's
// version number. Later calls skip that preparation through a set of names shared by the whole
// process. An invalid database is how that step reports failure, and the callers turn it into
// false, -1 or an empty list.
std::string pbsStd(const QString& s) { return s.toStdString(); }

// A null text goes in as the empty string: the columns are NOT NULL.
QString pbsText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Connections whose table is in place, the table-ready flag of each journal this process opened.
QSet<QString>& pbsReady() {
    static QSet<QString> ready;
    return ready;
}

bool pbsExec(QSqlDatabase& db, const QString& sql, QString* error = nullptr) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// A table from before row ids were kept unique (a plain INTEGER PRIMARY KEY gives the deleted
// newest id to the next insert, and a trade linked to the deleted snapshot would then point at
// the new one) is rebuilt with AUTOINCREMENT, its sequence raised past every id a trade or an
// open trip still names.
void pbsKeepIdsUnique(JournalDb& journal, QSqlDatabase& db) {
    {
        // The inner scope ends this query before the table is dropped below: SQLite refuses to
        // drop a table while a statement on the connection is still reading.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'playbook'")) ||
            !q.next() || q.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            return;
    }
    // The table is copied, dropped and renamed in one transaction, so a failure part way leaves
    // the old one in place.
    JournalTransaction tx(journal);
    QString error;
    // The steps stop at the first failure, whose text stays in error. Copying an empty table
    // leaves no sequence row for the update to find, so one is added at 0 when missing. The update
    // then takes the largest of the sequence and the ids named elsewhere: if the highest surviving
    // row is 4 but a trade names 7, the sequence becomes 7 and the next snapshot gets 8.
    const bool ok =
        tx.ok() &&
        pbsExec(
            db,
            QStringLiteral("CREATE TABLE playbook_rebuilt(  id INTEGER PRIMARY KEY AUTOINCREMENT,  name TEXT NOT "
                           "NULL DEFAULT '',  json TEXT NOT NULL DEFAULT '',  updated_ms INTEGER NOT NULL DEFAULT 0)"),
            &error) &&
        pbsExec(
            db,
            QStringLiteral("INSERT INTO playbook_rebuilt(id, name, json, updated_ms) SELECT id, COALESCE(name, ''), "
                           "COALESCE(json, ''), COALESCE(updated_ms, 0) FROM playbook"),
            &error) &&
        pbsExec(db, QStringLiteral("DROP TABLE playbook"), &error) &&
        pbsExec(db, QStringLiteral("ALTER TABLE playbook_rebuilt RENAME TO playbook"), &error) &&
        pbsExec(db,
                QStringLiteral("INSERT INTO sqlite_sequence(name, seq) SELECT 'playbook', 0 WHERE NOT EXISTS (SELECT 1 "
                               "FROM sqlite_sequence WHERE name = 'playbook')"),
                &error) &&
        pbsExec(db,
                QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, (SELECT COALESCE(MAX(playbook_snapshot_id), "
                               "0) FROM trades), (SELECT COALESCE(MAX(playbook_snapshot_id), 0) FROM open_trips)) "
                               "WHERE name = 'playbook'"),
                &error);
    // A commit that fails falls through to the rollback and the warning, like a failed step.
    if (ok && tx.commit()) {
        logFormatted(LogLevel::Info, "Playbook store: snapshot ids are kept unique from now on");
        return;
    }
    tx.rollback();
    // The old table still saves and loads; only the guarantee is missing, so it is said.
    logFormatted(LogLevel::Warn, "Playbook store: could not rebuild the snapshot table — {}",
                 pbsStd(error.isEmpty() ? journal.lastError() : error));
}

QSqlDatabase playbookDb(JournalDb* given) {
    JournalDb* journal = given ? given : JournalDb::instance();
    if (!journal->open())
        return QSqlDatabase();
    QSqlDatabase db = QSqlDatabase::database(journal->connectionName(), false);
    if (!db.isValid() || !db.isOpen())
        return QSqlDatabase();
    // Tested after the connection is known to be open, so a name in the set does not hide a
    // journal that has been closed.
    if (pbsReady().contains(journal->connectionName()))
        return db;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS playbook(  id INTEGER PRIMARY KEY AUTOINCREMENT,  "
                                   "name TEXT NOT NULL DEFAULT '',  json TEXT NOT NULL DEFAULT '',  updated_ms "
                                   "INTEGER NOT NULL DEFAULT 0)"))) {
            logFormatted(LogLevel::Warn, "Playbook store: create table failed — {}", pbsStd(q.lastError().text()));
            // The name is not marked ready here, so the next call tries to create the table again.
            return QSqlDatabase();
        }
    }
    // Its failure does not stop the store, and the name is still marked ready below, so the
    // rebuild is not tried again in this process.
    pbsKeepIdsUnique(*journal, db);
    bool counted = false;
    {
        QSqlQuery q(db);
        // The version is only ever raised: a database at 2 or above keeps its number, while a
        // lower one, or one that could not be read, is set to 2.
        counted = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() && q.value(0).toInt() > 1;
    }
    if (!counted) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA user_version = 2"));
    }
    pbsReady().insert(journal->connectionName());
    return db;
}

} // namespace

// Not a passive check: it opens the journal and prepares the table if that has not been done yet.
bool PlaybookStore::available(JournalDb* journal) { return playbookDb(journal).isValid(); }

QList<PlaybookSnapshot> PlaybookStore::snapshots(JournalDb* journal) {
    QList<PlaybookSnapshot> rows;
    QSqlDatabase db = playbookDb(journal);
    if (!db.isValid())
        return rows;
    QSqlQuery q(db);
    // Newest first; rows saved in the same millisecond are ordered by the higher id. A failed
    // query looks the same to the caller as an empty table.
    if (!q.exec(QStringLiteral("SELECT id, name, updated_ms FROM playbook ORDER BY updated_ms DESC, id DESC")))
        return rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    return rows;
}

qint64 PlaybookStore::save(qint64 id, const QString& name, const QString& json, JournalDb* journal) {
    QSqlDatabase db = playbookDb(journal);
    if (!db.isValid())
        return -1;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // An id of 0 or below means a new snapshot and goes straight to the insert.
    if (id > 0) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE playbook SET name = ?, json = ?, updated_ms = ? WHERE id = ?"));
        q.addBindValue(pbsText(name));
        q.addBindValue(pbsText(json));
        q.addBindValue(now);
        q.addBindValue(id);
        if (!q.exec()) {
            logFormatted(LogLevel::Warn, "Playbook store: update failed — {}", pbsStd(q.lastError().text()));
            return -1;
        }
        // No row affected means the snapshot was deleted in the meantime. The work is then
        // inserted as a new row, so the caller must go on with the returned id, which can differ
        // from the one it passed.
        if (q.numRowsAffected() > 0)
            return id;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO playbook(name, json, updated_ms) VALUES(?,?,?)"));
    q.addBindValue(pbsText(name));
    q.addBindValue(pbsText(json));
    q.addBindValue(now);
    if (!q.exec()) {
        logFormatted(LogLevel::Warn, "Playbook store: insert failed — {}", pbsStd(q.lastError().text()));
        return -1;
    }
    return q.lastInsertId().toLongLong();
}

bool PlaybookStore::load(qint64 id, QString* name, QString* json, JournalDb* journal) {
    QSqlDatabase db = playbookDb(journal);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name, json FROM playbook WHERE id = ?"));
    q.addBindValue(id);
    // A missing row and a failed query both give false, with name and json left untouched.
    if (!q.exec() || !q.next())
        return false;
    // Either output may be null when the caller needs only the other.
    if (name)
        *name = q.value(0).toString();
    if (json)
        *json = q.value(1).toString();
    return true;
}

bool PlaybookStore::remove(qint64 id, JournalDb* journal) {
    QSqlDatabase db = playbookDb(journal);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM playbook WHERE id = ?"));
    q.addBindValue(id);
    // True means the statement ran, even if no row had that id. Trades linked to the snapshot are
    // not touched here.
    return q.exec();
}

} // namespace quorvane
