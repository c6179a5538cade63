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

#include <sqlite3.h>

#include <cstring>

namespace quorvane::testkit {

// Every third trip loses: with a win of 100 and a loss of -50, six trips net 300.
double tripRunNet(const TripRun& run, int index) { return index % 3 == 2 ? run.loss : run.win; }

bool writeJournalOfTrips(const QString& path, const TripRun& run, QString* error) {
    JournalDb db(path);
    return writeJournalOfTrips(db, run, error);
}

bool writeJournalOfTrips(JournalDb& db, const TripRun& run, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!db.open())
        return fail(QStringLiteral("the journal did not open: %1").arg(db.lastError()));
    const QVariant handle = db.database().driver()->handle();
    // The type name is checked before the cast below, which would read a wrong pointer from any
    // other driver's handle.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return fail(QStringLiteral("the journal connection has no SQLite handle"));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    // A symbol without a positive multiplier counts as 1, which also keeps the division for the
    // exit price valid.
    const double multiplier = contractMultiplier(run.symbol) > 0 ? contractMultiplier(run.symbol) : 1.0;
    QSqlQuery begin(db.database());
    // One transaction spans the run, so the inserts are not committed one by one.
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(begin.lastError().text());
    {
        SqliteStatement trade(h, "INSERT INTO trades(account, symbol, direction, qty_max, multiplier, gross_pnl, fees, "
                                 "net_pnl, open_ms, close_ms) VALUES(?,?,1,1,?,?,0,?,?,?)");
        SqliteStatement fill(h, "INSERT INTO fills(trade_id, unix_ms, price, qty, is_exit) VALUES(?,?,?,?,?)");
        for (int i = 0; i < run.count; ++i) {
            // The index is widened first, so a long run's offset does not overflow an int.
            const qint64 closeMs = run.firstCloseMs + qint64(i) * run.spacingMs;
            const qint64 openMs = closeMs - 60000;
            const double net = tripRunNet(run, i);
            // Entries step by 0.25 from 5000 to 5099.75 and then start again.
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
            // Read before the fills go in, since both must carry this trade's id.
            const qint64 id = trade.lastInsertId();
            // The exit price is worked back from the net. At index 4 the entry is 5001; a win of
            // 100 at a multiplier of 50 puts the exit at 5003, and 2 points times 50 is 100 again.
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

ClosedTradeReads::ClosedTradeReads(const JournalDb& db) {
    const QSqlDatabase connection = db.database();
    const QVariant h = connection.isValid() ? connection.driver()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        handle_ = *static_cast<sqlite3* const*>(h.constData());
    // SQLite calls back for each row a statement yields and keeps this object's address, so the
    // object must stay in place until its destructor. A connection has one trace callback; this
    // replaces an earlier one.
    if (handle_)
        sqlite3_trace_v2(handle_, SQLITE_TRACE_ROW, &ClosedTradeReads::onRow, this);
}

ClosedTradeReads::~ClosedTradeReads() {
    // An empty mask ends the tracing before the address goes stale, so the connection must still
    // be open here.
    if (handle_)
        sqlite3_trace_v2(handle_, 0, nullptr, nullptr);
}

int ClosedTradeReads::onRow(unsigned, void* self, void* statement, void*) {
    // The closed-trade readers select a trade's columns with its fills, "SELECT t.id, ...".
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    // Compares the 11 characters of the prefix exactly, so a reader whose SQL starts differently,
    // even in case or spacing, is not counted.
    if (sql && std::strncmp(sql, "SELECT t.id", 11) == 0)
        ++static_cast<ClosedTradeReads*>(self)->rows_;
    return 0;
}

} // namespace quorvane::testkit
