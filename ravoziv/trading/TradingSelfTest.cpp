/*
 * Checks the risk lockout and the live order gate with the trader's own settings store, set aside
 * for the run and put back afterwards. One test moves a New York clock past the 18:00 roll and
 * watches a loss lock, persist and release. The other wires a LiveRoute to the lock over a
 * temporary journal and submits orders that must be refused. Order matters in both: TstRiskKeys is
 * built before the lock, and later checks lean on the settings and lock state left by earlier
 * ones. Results collect in a TstChecks, whose lines become the report and whose flag is the return
 * value.
 */
#include "trading/TradingSelfTest.h"

#include "market/NewYorkClock.h"

#include "trading/fix/FixSession.h"
#include "trading/risk/RiskLockout.h"
#include "trading/route/LiveRoute.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"

#include <QDateTime>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <utility>

namespace quorvane {

namespace {

// The risk keys as they were; put back on destruction.
class TstRiskKeys {
public:
    // Inside a group, QSettings::remove with an empty key clears the whole group. The copy has to
    // be taken first; after it the tests start with no risk keys set.
    TstRiskKeys() {
        QSettings s;
        s.beginGroup(QStringLiteral("risk"));
        for (const QString& k : s.childKeys())
            saved_.append({k, s.value(k)});
        s.remove(QString());
    }
    // Clears what the test wrote before writing the copy back, so a key the test added does not
    // survive it.
    ~TstRiskKeys() {
        QSettings s;
        s.beginGroup(QStringLiteral("risk"));
        s.remove(QString());
        for (const auto& [k, v] : saved_)
            s.setValue(k, v);
    }

private:
    QList<std::pair<QString, QVariant>> saved_;
};

struct TstChecks {
    QStringList lines;
    bool ok = true;
    // A failure sticks: ok never turns true again, while later checks still run and still add
    // their lines.
    void check(bool pass, const QString& what) {
        lines << QStringLiteral("%1 %2").arg(pass ? QStringLiteral("ok  ") : QStringLiteral("FAIL"), what);
        ok = ok && pass;
    }
};

qint64 tstNy(int y, int m, int d, int hh, int mm) {
    return newYorkMs(QDate(y, m, d), QTime(hh, mm));
}

} // namespace

// keep is declared first and so destroyed last, after both locks that read and write the risk keys
// are gone.
bool runRiskLockSelfTest(QString* report) {
    TstRiskKeys keep;
    TstChecks c;
    qint64 now = tstNy(2026, 7, 15, 15, 0);
    RiskLockout lock;
    // The clock captures now by reference, so assigning to now further down moves time for the
    // lock without another setClock call.
    lock.setClock([&] { return now; });
    QStringList toasts;
    RiskLockout::Hooks hooks;
    hooks.toast = [&](int, const QString& title, const QString&) { toasts << title; };
    lock.setHooks(hooks);

    // The two amounts count together: -300 and -199.99 make a loss of 499.99, one cent short of
    // the limit; -300 and -200 reach it exactly, and reaching it is enough to lock.
    lock.evaluate(-300, -199.99);
    c.check(!lock.locked(), QStringLiteral("a loss of 499.99 against 500 stays unlocked"));
    lock.evaluate(-300, -200);
    c.check(lock.locked(), QStringLiteral("a loss of 500 against 500 locks"));
    c.check(lock.gateRefusesEntry(QStringLiteral("Order ticket")) && toasts.value(0) == QLatin1String("RISK LOCKED"),
            QStringLiteral("the gate refuses entries while locked"));
    QSettings().setValue(QStringLiteral("risk/daily_loss_limit"), 1e9);
    // One minute before the roll, with the loss gone and the limit far out of reach, the lock must
    // still hold: only the trade day may end it.
    now = tstNy(2026, 7, 15, 17, 59);
    lock.evaluate(0, 0);
    c.check(lock.locked(), QStringLiteral("a raised limit does not release the lock before 18:00 New York"));

    // A second lock on the same clock plays the restart. It shares nothing in memory with the
    // first, so what it restores comes from the settings.
    RiskLockout restored;
    restored.setClock([&] { return now; });
    c.check(restored.restoreAtStart(-500) && restored.locked(),
            QStringLiteral("a restart on the same trade day restores the lock"));
    now = tstNy(2026, 7, 15, 18, 1);
    lock.evaluate(0, 0);
    c.check(!lock.locked() && !QSettings().contains(QStringLiteral("risk/lockout_trade_day")),
            QStringLiteral("the next trade day releases the lock and removes its keys"));
    RiskLockout afterRoll;
    afterRoll.setClock([&] { return now; });
    c.check(!afterRoll.restoreAtStart(-500), QStringLiteral("a restart after 18:00 stays unlocked"));

    if (report)
        *report = c.lines.join(QLatin1Char('\n'));
    return c.ok;
}

bool runBrokerGateSelfTest(QString* report) {
    TstRiskKeys keep;
    TstChecks c;
    // Declared before the database, so the directory and the journal in it are deleted after the
    // database object is gone.
    QTemporaryDir dir;
    JournalDb db(dir.path() + QStringLiteral("/journal.db"));
    TradeStore store(db);
    LiveRoute route(db, store);
    RiskLockout lock;
    lock.setLiveRoute(&route);
    lock.setHooks(RiskLockout::Hooks{{}, {}, {}, {}, [](int, const QString&, const QString&) {}, {}});
    route.setEntryGate(
        [&](const QString& a, const QString& s, bool b, int q) { return lock.entryRefused(a, s, b, q); });

    QSettings().setValue(QStringLiteral("risk/max_order_qty"), 5);
    QSettings().setValue(QStringLiteral("risk/max_position_qty"), 3);
    c.check(lock.capsRefuse(QStringLiteral("ES"), true, 6, false), QStringLiteral("an order of 6 breaks the cap of 5"));
    // 4 is within the order cap of 5, so the refusal has to come from the position cap of 3.
    c.check(lock.capsRefuse(QStringLiteral("ES"), true, 4, false),
            QStringLiteral("a position of 4 breaks the position cap of 3"));
    c.check(!lock.capsRefuse(QStringLiteral("ES"), true, 9, true), QStringLiteral("a reducing order passes the caps"));

    OrderIntent big{{}, QStringLiteral("Broker order"), QStringLiteral("ES"), 0, 6, 1, 5000};
    const RouteAnswer capped = route.submit(big);
    c.check(!capped.sent && route.registry().all().isEmpty(),
            QStringLiteral("a live entry over the cap is refused and leaves nothing behind"));
    // The leg and the ladder order have a quantity of 1, inside both caps, which leaves the lock
    // as the ground for refusing them.
    lock.enter(-600, 500, false);
    OrderIntent leg{{}, QStringLiteral("Options combo leg"), QStringLiteral("ES"), 1, 1, 1, 5000};
    c.check(!route.submit(leg).sent && lock.entryRefused(QStringLiteral("Ladder order"), QStringLiteral("ES"), true, 1),
            QStringLiteral("the lockout refuses broker orders, combo legs and ladder orders"));
    OrderIntent small{{}, QStringLiteral("Broker order"), QStringLiteral("ES"), 0, 1, 1, 5000};
    // With the lock released and a quantity inside both caps, the missing broker session is what
    // stops this order.
    lock.exit();
    const RouteAnswer offline = route.submit(small);
    c.check(!offline.sent && route.registry().all().isEmpty(),
            QStringLiteral("with no broker session nothing is sent or recorded"));
    // Z is no OrdStatus value in FIX; C is expired, 3 done for the day and 8 rejected, and those
    // three must end the order.
    c.check(mapFixOrdStatus('Z').status == OrderStatus::Unknown && mapFixOrdStatus('C').ends &&
                mapFixOrdStatus('3').ends && mapFixOrdStatus('8').ends,
            QStringLiteral("every OrdStatus has a place; an unknown one is never working"));

    if (report)
        *report = c.lines.join(QLatin1Char('\n'));
    return c.ok;
}

} // namespace quorvane
