// A trader's journal of many closed round trips, written straight into a journal file in one
// transaction: years of history for a test or a benchmark in seconds, not an import's minutes.
#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;

namespace quorvane {
class JournalDb;
}

namespace quorvane::testkit {

struct TripRun {
    int count = 0;
    QString symbol = QStringLiteral("ES");
    QString account = QStringLiteral("PAPER");
    // The first trip closes here, each next one `spacingMs` later; each is open for a minute.
    qint64 firstCloseMs = 0;
    qint64 spacingMs = 60000;
    // Every trip's net result in dollars: winners of `win`, every third one a loser of `loss`.
    double win = 50.0;
    double loss = -30.0;
};

// Appends the run to the journal at `path` (made when missing): one long then flat trip of one
// lot each, two fills apiece. False with *error when the file would not take them.
bool writeJournalOfTrips(const QString& path, const TripRun& run, QString* error = nullptr);
// The same into a journal already in use, on its own connection: the file its readers have open
// is the one written, even where its folder has gone since (a process's journal outlives the
// test that first opened it), and nothing is made again at its old path.
bool writeJournalOfTrips(JournalDb& db, const TripRun& run, QString* error = nullptr);

// The net result writeJournalOfTrips gives trip `index` (from 0) of a run.
double tripRunNet(const TripRun& run, int index);

// Counts, while it lives, the rows the journal's readers of closed trades take from the file
// on one connection: one row per trade and fill (a trip of two fills is two rows).
class ClosedTradeReads {
public:
    explicit ClosedTradeReads(const JournalDb& db);
    ~ClosedTradeReads();
    ClosedTradeReads(const ClosedTradeReads&) = delete;
    ClosedTradeReads& operator=(const ClosedTradeReads&) = delete;
    bool counting() const { return handle_ != nullptr; }
    qint64 rows() const { return rows_; }
    void reset() { rows_ = 0; }

private:
    static int onRow(unsigned kind, void* self, void* statement, void* unused);
    sqlite3* handle_ = nullptr;
    qint64 rows_ = 0;
};

} // namespace quorvane::testkit
