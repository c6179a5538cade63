// See JournalOfTrips.h.
#include "JournalOfTrips.h"

#include "journal/JournalDb.h"
#include "journal/SqliteStatement.h"
#include "market/Instruments.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quorvane::testkit {

double tripRunNet(const TripRun& run, int index) { return index % 3 == 2 ? run.loss : run.win; }

bool writeJournalOfTrips(const QString& path, const TripRun& run, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    JournalDb db(path);
    if (!db.open())
        return fail(QStringLiteral("the journal did not open: %1").arg(db.lastError()));
    const QVariant handle = db.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return fail(QStringLiteral("the journal connection has no SQLite handle"));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    const double multiplier = contractMultiplier(run.symbol) > 0 ? contractMultiplier(run.symbol) : 1.0;
    QSqlQuery begin(db.database());
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(begin.lastError().text());
    {
        SqliteStatement trade(h, "INSERT INTO trades(account, symbol, direction, qty_max, multiplier, gross_pnl, fees, "
                                 "net_pnl, open_ms, close_ms) VALUES(?,?,1,1,?,?,0,?,?,?)");
        SqliteStatement fill(h, "INSERT INTO fills(trade_id, unix_ms, price, qty, is_exit) VALUES(?,?,?,?,?)");
        for (int i = 0; i < run.count; ++i) {
            const qint64 closeMs = run.firstCloseMs + qint64(i) * run.spacingMs;
            const qint64 openMs = closeMs - 60000;
            const double net = tripRunNet(run, i);
            const double entry = 5000.0 + (i % 400) * 0.25;
            if (!trade.text(run.account)
                     .text(run.symbol)
                     .real(multiplier)
                     .real(net)
                     .real(net)
                     .integer(openMs)
                     .integer(closeMs)
                     .run())
                return fail(trade.error());
            const qint64 id = trade.lastInsertId();
            if (!fill.integer(id).integer(openMs).real(entry).integer(1).integer(0).run() ||
                !fill.integer(id).integer(closeMs).real(entry + net / multiplier).integer(-1).integer(1).run())
                return fail(fill.error());
        }
    }
    QSqlQuery commit(db.database());
    if (!commit.exec(QStringLiteral("COMMIT")))
        return fail(commit.lastError().text());
    return true;
}

} // namespace quorvane::testkit
