// Journal dictation in the whole terminal's window, on the real journal: a bare command arms the
// next line for 59,999 ms and not a millisecond more, any line spends the arming, the review goes
// to the open trade first, then today's last closed one, else the day note; a save appends after
// a blank line, and a trade that is gone by the time of the save leaves the note on the day note.
#include <algorithm>

#include <QSettings>

#include <gtest/gtest.h>

#include "CopilotKit.h"
#include "core/DeskDay.h"
#include "core/Translation.h"
#include "journal/TradeStore.h"
#include "journal/gallery/JournalDictationDialog.h"
#include "market/NewYorkClock.h"
#include "LocalZone.h"
#include "trading/risk/RiskLockout.h"
#include "voicedesk/JournalDictation.h"

using namespace quorvane;
using namespace quorvane::copilotkit;

namespace {

class JournalDictationDeskTest : public CopilotFixture {
protected:
    // A LIVE trade of its own symbol; closed `closedAfter` ms after it opened when above 0.
    qint64 trade(const QString& symbol, qint64 openedMs, qint64 closedAfter = 0, const QString& account = "LIVE") {
        TradeStore& store = TradeStore::instance();
        const QString key = QStringLiteral("%1-%2").arg(symbol).arg(openedMs);
        store.recordFillAt(symbol, "BUY", 2, 100, 0, QString(), 0, account, openedMs, QString(), key + "-in", 0,
                           QString());
        if (closedAfter > 0)
            store.recordFillAt(symbol, "SELL", 2, 101, 0, QString(), 0, account, openedMs + closedAfter, QString(),
                               key + "-out", 0, QString());
        for (const RoundTripTrade& t : store.trades(TradeFilter()))
            if (t.symbol == symbol && t.openMs == openedMs)
                return t.id;
        return 0;
    }
};

} // namespace

TEST_F(JournalDictationDeskTest, ArmingAndItsSixtySeconds) {
    makeWindow();
    now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_TRUE(copilot->tryJournalDictation("journal note", true));
    EXPECT_TRUE(toasted("JOURNAL — Go ahead: hold push-to-talk and say the note."));
    EXPECT_EQ(copilot->dictationDialog(), nullptr);
    now += 59999;
    EXPECT_TRUE(copilot->tryJournalDictation("  faded   the   open  ", true));
    ASSERT_NE(copilot->dictationDialog(), nullptr);
    EXPECT_EQ(copilot->dictationDialog()->text(), "faded the open") << "the heard line, whitespace simplified";
    copilot->dictationDialog()->close();

    EXPECT_TRUE(copilot->tryJournalDictation("journal note", true));
    now += 60000;
    EXPECT_FALSE(copilot->tryJournalDictation("faded the open", true)) << "too late: an ordinary line";
    EXPECT_EQ(copilot->dictationArmedMs(), 0);

    // Any line spends the arming, even an empty one, which is then parsed as any line.
    copilot->tryJournalDictation("journal note", false);
    EXPECT_TRUE(toasted("JOURNAL — Type the note on the next line."));
    EXPECT_FALSE(copilot->tryJournalDictation("", false));
    EXPECT_EQ(copilot->dictationArmedMs(), 0);
    // While armed, another journal command is the note itself.
    copilot->tryJournalDictation("journal note", false);
    EXPECT_TRUE(copilot->tryJournalDictation("journal note", false));
    ASSERT_NE(copilot->dictationDialog(), nullptr);
    EXPECT_EQ(copilot->dictationDialog()->text(), "journal note");

    // A re-record from a typed review asks to type again.
    MessageLog::instance().clear();
    copilot->dictationDialog()->pressRerecordForTest();
    EXPECT_TRUE(toasted("JOURNAL — Type the note on the next line."));
    EXPECT_GT(copilot->dictationArmedMs(), 0);
}

TEST_F(JournalDictationDeskTest, TheTargetAndTheSave) {
    makeWindow();
    // The journal is one per process: trades other cases left behind are not this case's.
    TradeStore& store = TradeStore::instance();
    for (const RoundTripTrade& t : store.trades(TradeFilter()))
        if (t.closeMs <= 0)
            store.recordFillAt(t.symbol, t.direction > 0 ? "SELL" : "BUY", int(t.qtyMax), 1, 0, QString(), 0, t.account,
                               QDateTime::currentMSecsSinceEpoch() - 7200000, QString(),
                               QStringLiteral("dictation-flatten-%1").arg(t.id), 0, QString());
    for (const RoundTripTrade& t : store.trades(TradeFilter()))
        store.removeTrade(t.id);
    ASSERT_TRUE(store.trades(TradeFilter()).isEmpty());
    // "Today" is the futures trade day, which opens at 17:00 Chicago: in its first hours a clock
    // an hour back is yesterday's. The case runs two hours into the trade day at the earliest.
    now = QDateTime::currentMSecsSinceEpoch();
    now = std::max(now, RiskLockout::riskTradeDayStartMs(now) + 2 * 3600000);
    const qint64 dayStart = RiskLockout::riskTradeDayStartMs(now);
    // Only a simulator trade: the day note.
    trade("DICTSIM", now - 600000, 0, "SIM");
    copilot->openJournalDictation("calm session", true);
    EXPECT_EQ(copilot->dictationTarget(), 0);
    copilot->dictationDialog()->close();

    const qint64 closedToday = trade("DICTCL", dayStart + 60000, 120000);
    const qint64 open = trade("DICTOP", dayStart + 30000);
    ASSERT_NE(open, 0);
    ASSERT_NE(closedToday, 0);
    copilot->openJournalDictation("entered early", true);
    EXPECT_EQ(copilot->dictationTarget(), open) << "the open trade first";
    ASSERT_TRUE(TradeStore::instance().setNote(open, "Held too long"));
    copilot->dictationDialog()->pressSaveForTest();
    RoundTripTrade saved;
    ASSERT_TRUE(TradeStore::instance().trade(open, &saved));
    EXPECT_EQ(saved.note, "Held too long\n\nentered early");
    EXPECT_TRUE(toasted("JOURNAL — Saved on the DICTOP trade."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(copilot->dictationDialog(), nullptr) << "the dialog closes itself and is deleted";

    // The open trade closed: today's last closed trade is the target; its blank note takes the note alone.
    TradeStore::instance().recordFillAt("DICTOP", "SELL", 2, 99, 0, QString(), 0, "LIVE", now, QString(), "dictop-out",
                                        0, QString());
    copilot->openJournalDictation("scaled out", false);
    const qint64 target = copilot->dictationTarget();
    qint64 closedOp = 0;
    for (const RoundTripTrade& t : TradeStore::instance().trades(TradeFilter()))
        if (t.symbol == "DICTOP" && t.closeMs > 0)
            closedOp = t.id;
    ASSERT_NE(closedOp, 0);
    EXPECT_EQ(target, closedOp) << "closed last of today's trades (it keeps a stored id of its own once closed)";
    // The trade is gone before the save: the note goes to today's day note.
    ASSERT_TRUE(TradeStore::instance().removeTrade(target));
    const QDate today = deskDateOf(now);
    const QString dayBefore = TradeStore::instance().day(today).note;
    copilot->dictationDialog()->pressSaveForTest();
    EXPECT_EQ(TradeStore::instance().day(today).note, journal_dictation::appendNote(dayBefore, "scaled out"));
    EXPECT_TRUE(toasted("JOURNAL — Saved on today's day note."));
}

// A Tokyo trader's note at 19:45 on New York's Monday, when Tokyo's own date is already Tuesday:
// with no trade to take it, it lands on Monday's day note, the day the journal shows the session on.
TEST_F(JournalDictationDeskTest, TheDayNoteIsTheDesksDayFarFromNewYork) {
    const testkit::LocalZone machine("Asia/Tokyo");
    makeWindow();
    const QDate monday(2040, 1, 9);
    now = newYorkMs(monday, QTime(19, 45));
    TradeStore& store = TradeStore::instance();
    const QString mondayBefore = store.day(monday).note;
    const QString tuesdayBefore = store.day(monday.addDays(1)).note;
    copilot->openJournalDictation("faded the close", false);
    ASSERT_EQ(copilot->dictationTarget(), 0) << "no trade on that day: the day note";
    copilot->dictationDialog()->pressSaveForTest();
    EXPECT_TRUE(toasted("JOURNAL — Saved on today's day note."));
    EXPECT_EQ(store.day(monday).note, journal_dictation::appendNote(mondayBefore, "faded the close"));
    EXPECT_EQ(store.day(monday.addDays(1)).note, tuesdayBefore) << "Tokyo's Tuesday is not the desk's day";
}
