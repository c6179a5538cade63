/*
 * Opens one SQLite connection under a name of its own and turns begin, commit and rollback into
 * nested savepoints on it. depth_ counts the open savepoints and names them, t0 being the
 * outermost, so calls must pair up in stack order. Work reaches the file when t0 is released, and
 * committed() follows that release.
 */
#include "trading/store/TradingDatabase.h"

#include "core/Logging.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace quorvane {

namespace {
// Qt keeps connections in one process-wide table by name, and adding a name again replaces the
// older connection, so each object takes the next number.
QAtomicInt tradingDbSerial;
}

TradingDatabase::TradingDatabase(const QString& path, QObject* parent)
    : QObject(parent), connection_(QStringLiteral("quorvane-trading-%1").arg(tradingDbSerial.fetchAndAddRelaxed(1))),
      path_(path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    open_ = db.open();
    if (!open_) {
        lastError_ = db.lastError().text();
        logFormatted(LogLevel::Error, "TradingDatabase: cannot open {}: {}", path.toStdString(),
                     lastError_.toStdString());
        return;
    }
    // Every booking must survive a power cut once it is committed.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    exec(QStringLiteral("PRAGMA busy_timeout=3000"));
}

TradingDatabase::~TradingDatabase() {
    {
        // The handle lives in its own block because removeDatabase must not run while a
        // QSqlDatabase copy still refers to the connection.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QString TradingDatabase::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/trading.sqlite");
}

TradingDatabase& TradingDatabase::instance() {
    static TradingDatabase* db = new TradingDatabase(defaultPath());
    return *db;
}

QSqlDatabase TradingDatabase::database() const { return QSqlDatabase::database(connection_, false); }

bool TradingDatabase::exec(const QString& sql) {
    if (!open_)
        return false;
    QSqlQuery q(database());
    if (!q.exec(sql)) {
        lastError_ = q.lastError().text();
        logFormatted(LogLevel::Error, "TradingDatabase: {} failed: {}", sql.left(60).toStdString(),
                     lastError_.toStdString());
        return false;
    }
    return true;
}

bool TradingDatabase::begin() {
    if (!exec(QStringLiteral("SAVEPOINT t%1").arg(depth_)))
        return false;
    // Raised only after the savepoint exists: the first begin opens t0 and leaves 1, a nested one
    // opens t1 and leaves 2.
    ++depth_;
    return true;
}

bool TradingDatabase::commit() {
    if (depth_ <= 0)
        return false;
    --depth_;
    if (!exec(QStringLiteral("RELEASE t%1").arg(depth_))) {
        exec(QStringLiteral("ROLLBACK TO t%1").arg(depth_));
        exec(QStringLiteral("RELEASE t%1").arg(depth_));
        return false;
    }
    if (depth_ == 0)
        emit committed();
    return true;
}

void TradingDatabase::rollback() {
    if (depth_ <= 0)
        return;
    --depth_;
    // ROLLBACK TO undoes the work but keeps the savepoint on SQLite's stack; the RELEASE after it
    // takes the savepoint off.
    exec(QStringLiteral("ROLLBACK TO t%1").arg(depth_));
    exec(QStringLiteral("RELEASE t%1").arg(depth_));
    if (depth_ == 0)
        emit rolledBack();
}

} // namespace quorvane
