// What the journal's tests share: a store over a real journal file in a sandbox, reopened on
// demand as a restart would, and a few fill shorthands.
#pragma once

#include "Sandbox.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QTimeZone>
#include <QSqlQuery>
#include <QSemaphore>

#include <atomic>
#include <memory>
#include <utility>

namespace quorvane::journaltest {

// The journal's days are New York's on the exchange clock a new trader starts with: today's date
// and an instant of a New York date's wall clock, written out from the exchange-time rule.
inline QDate newYorkToday() { return newYorkDate(fixedOrWallNowMs()); }
inline QDateTime newYorkAt(const QDate& date, const QTime& time = QTime(0, 0)) {
    return QDateTime::fromMSecsSinceEpoch(newYorkMs(date, time), QTimeZone::utc());
}

// A page two thirds into a closed journal file overwritten: the file still opens, and its check
// at the open finds the damage. False when the file could not be written.
inline bool damagePageTwoThirdsIn(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(f.size() / 4096 * 2 / 3 * 4096 + 100) &&
           f.write(QByteArray(3000, 'Z')) == 3000;
}

// The SHA-256 of a file's bytes (empty when it cannot be read): a file not changed by a byte.
inline QByteArray fileDigest(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

struct StoreWorld {
    testkit::Sandbox box;
    QString path = box.path(QStringLiteral("data/journal.db"));
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;

    StoreWorld() { reopen(); }
    // A quit and a start on the same file.
    void reopen() {
        store.reset();
        db.reset();
        db = std::make_unique<JournalDb>(path);
        store = std::make_unique<TradeStore>(*db);
    }
    // A real refusal by the file: a trigger that aborts the statements it matches.
    bool refuse(const QString& name, const QString& table, const QString& when, const char* op = "INSERT") {
        QSqlQuery q(db->database());
        return q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, "
                                     "'refused by the test'); END")
                          .arg(name, QLatin1String(op), table, when));
    }
    bool allow(const QString& name) {
        QSqlQuery q(db->database());
        return q.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    }
    int count(const QString& sql) {
        QSqlQuery q(db->database());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    bool fill(const char* symbol, const char* side, int qty, double price, qint64 ms, const char* account = "LIVE",
              double fee = 0, const QString& key = QString(), const QString& source = QString(), int feeSource = 1,
              const QString& scope = QString()) {
        return store->recordFillAt(QString::fromLatin1(symbol), QString::fromLatin1(side), qty, price, fee,
                                   QStringLiteral("O%1").arg(ms), 0.0, QString::fromLatin1(account), ms, source, key,
                                   feeSource, scope);
    }
    QList<RoundTripTrade> closed() const {
        TradeFilter f;
        f.includeOpen = false;
        return store->closedAscending(f);
    }
};

// An import whose fills come in two windows with the test in between: the batch books the
// first, then waits inside its transaction (the file's write lock held) until the test lets it
// go on, and then ends as the test says (its end, or a file that could not be read further).
class GatedImportFeed : public TradeStore::ImportFeed {
public:
    explicit GatedImportFeed(QList<TradeStore::ImportedFill> first) : first_(std::move(first)) {}
    Pull next(QList<TradeStore::ImportedFill>* out) override {
        if (!served_) {
            served_ = true;
            *out = first_;
            return Pull::Fills;
        }
        inside_.release();
        gate_.acquire();
        out->clear();
        return failed_ ? Pull::Failed : Pull::End;
    }
    QString error() const override { return failed_ ? QStringLiteral("the file went away mid-read") : QString(); }
    // Until the batch waits inside its transaction, at most `ms`.
    bool waitInside(int ms = 60000) { return inside_.tryAcquire(1, ms); }
    void letGo(bool fail = false) {
        failed_ = fail;
        gate_.release();
    }

private:
    QList<TradeStore::ImportedFill> first_;
    bool served_ = false;
    std::atomic<bool> failed_{false};
    QSemaphore inside_;
    QSemaphore gate_;
};

} // namespace quorvane::journaltest
