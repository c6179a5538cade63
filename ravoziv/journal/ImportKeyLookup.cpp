// See ImportKeyLookup.h.
#include "journal/ImportKeyLookup.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quorvane {

namespace {

// Answers whether a journal already holds an import key, over an SQLite connection that each
// object opens, queries and removes itself. The counter gives every object its own connection
// name, since Qt would replace an existing connection of the same name. The first failure is kept
// as text and ends all further queries.
QAtomicInt lookupSerial;

} // namespace

ImportKeyLookup::ImportKeyLookup(const QString& path)
    : connection_(QStringLiteral("quorvane_journal_keys#%1").arg(lookupSerial.fetchAndAddRelaxed(1))) {
    // A missing file is no failure: has() answers false and unreadable() stays empty.
    if (!QFileInfo::exists(path))
        return;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000"));
    open_ = db.open();
    if (!open_)
        unreadable_ = db.lastError().text();
}

ImportKeyLookup::~ImportKeyLookup() {
    {
        // The inner block ends this handle's life before removeDatabase, which warns while a
        // handle is still in use.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::removeDatabase(connection_);
}

bool ImportKeyLookup::has(const QString& source, const QString& importKey) {
    // Rows without an import key store '', so an empty key identifies no fill.
    if (!open_ || !unreadable_.isEmpty() || importKey.isEmpty())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // The key's own term lets SQLite use the partial unique index on (source, import_key).
    if (!q.prepare(
            QStringLiteral("SELECT 1 FROM fills WHERE source = ? AND import_key = ? AND import_key <> '' LIMIT 1"))) {
        unreadable_ = q.lastError().text();
        return false;
    }
    q.addBindValue(source);
    q.addBindValue(importKey);
    if (!q.exec()) {
        unreadable_ = q.lastError().text();
        return false;
    }
    return q.next();
}

} // namespace quorvane
