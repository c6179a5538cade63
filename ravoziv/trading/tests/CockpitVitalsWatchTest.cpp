// The cockpit vitals in a real window over the process journal: an entry booked through the
// store is judged through the journal's reaction table, a run of quick entries and an upsized
// entry after a loss reach the status chip, the toasts and the entry snapshot's lines, a
// scale-in is judged again only when it adds, order moves are counted and stated against the
// fit made on its own thread from a filmed session, and a trader with too little history, or
// with the switch off, sees nothing.
#include "trading/risk/CockpitVitalsWatch.h"

#include "core/SessionEventLog.h"
#include "journal/JournalWiring.h"
#include "journal/TradeStore.h"
#include "market/NewYorkClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"

#include "LocaleScope.h"
#include "ProcessJournal.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "WsGateway.h"

#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

constexpr qint64 kMinute = 60000;

class CockpitVitalsWatchTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        QSettings().clear();
        // What any other suite left in the process journal would be history to this test's
        // baseline, and an open ES trip of theirs, younger than this test's, would take its order
        // moves: each test starts from an empty book, whatever ran before it.
        testkit::emptyProcessJournal();
        ASSERT_TRUE(TradeStore::instance().trades(TradeFilter{}).isEmpty()) << "a test starts from an empty book";
        registerJournal(core);
        registerCockpitVitals(core);
        tradeStoreReactions(core).opened.fill(TradeOpenedReaction::EntrySnapshot, [this](ShellHost& w, qint64 id) {
            if (CockpitVitalsWatch* watch = CockpitVitalsWatch::of(w))
                snapshotLines.insert(id, watch->takeLinesAtOpen(id));
        });
        window = testkit::makeShellWindow(&core, nullptr, true);
        core.tables().wire.callRange(WireStep::TradeStoreSignals, WireStep::FolderImportAndFrecency, *window);
        watch = &CockpitVitalsWatch::ensure(*window);
        watch->setClock([this] { return now; });
    }
    // Each test books on an account of its own in a month of its own.
    void enterEra(int era) {
        account = QStringLiteral("PAPER-%1").arg(era).toLatin1();
        dayStart = futuresTradeDayStartMs(QDateTime::currentMSecsSinceEpoch() - era * 30LL * 24 * 3600000);
        now = dayStart + 16 * 3600000LL; // 10:00 New York
    }
    qint64 morning() const { return dayStart + 16 * 3600000LL; }
    void TearDown() override {
        // No trip of this test stays open for the next one's order moves to land on.
        const QHash<QString, TradeStore::OpenTrade> open = TradeStore::instance().openTrips();
        for (const TradeStore::OpenTrade& trip : open)
            if (trip.trade.account == QLatin1String(account) && trip.posQty != 0)
                fill(trip.posQty > 0 ? "SELL" : "BUY", std::abs(trip.posQty), 5000, now + 1000);
        window.reset();
        TerminalFixture::TearDown();
    }

    // One fill at `ms`, with the window's clock at that moment.
    void fill(const char* side, int qty, double price, qint64 ms) {
        now = ms;
        ASSERT_TRUE(TradeStore::instance().recordFillAt(QStringLiteral("ES"), QString::fromLatin1(side), qty, price, 0,
                                                        QString(), 0, QString::fromLatin1(account), ms, QString(),
                                                        QString(), 0));
    }
    // Six sessions of six ES trips, the last three with an order move on every third trip
    // filmed by the session log, the first session's entry two lots.
    // The history is booked with the vitals off, so its own entries are not judged.
    QList<qint64> bookHistory(int sessions, int from = 0) {
        QSettings().setValue(QStringLiteral("risk/vitals_enabled"), false);
        QList<qint64> entries;
        const qint64 first = dayStart - (9 * 24 + 8) * 3600000LL;
        const int entryMin[6] = {0, 30, 60, 90, 120, 150};
        const bool win[6] = {true, false, true, false, true, false};
        for (int s = from; s < from + sessions; ++s)
            for (int i = 0; i < 6; ++i) {
                const qint64 open = first + s * 24 * 3600000LL + entryMin[i] * kMinute;
                fill("BUY", i == 0 ? 2 : 1, 5000, open);
                fill("SELL", i == 0 ? 2 : 1, win[i] ? 5005 : 4995, open + 10 * kMinute);
                entries.append(open);
            }
        QSettings().remove(QStringLiteral("risk/vitals_enabled"));
        return entries;
    }
    qint64 openTradeId() const {
        TradeFilter f;
        f.account = QString::fromLatin1(account);
        for (const RoundTripTrade& t : TradeStore::instance().trades(f))
            if (t.closeMs < 1)
                return t.id;
        return 0;
    }

    AppCore core{&engine, &dispatcher};
    std::unique_ptr<ShellHost> window;
    CockpitVitalsWatch* watch = nullptr;
    qint64 now = 0;
    qint64 dayStart = 0;
    QByteArray account;
    QHash<qint64, QList<QString>> snapshotLines;
};

TEST_F(CockpitVitalsWatchTest, QuickEntriesAndAnUpsizedEntryAfterALossAreStatedOnTheChip) {
    enterEra(1);
    bookHistory(6);
    const qint64 e = morning();
    fill("BUY", 1, 5000, e);
    const qint64 first = openTradeId();
    ASSERT_NE(first, 0);
    EXPECT_EQ(watch->baseline().trades, 36) << "only this test's trades are history";
    EXPECT_EQ(watch->baseline().sessions, 6);
    EXPECT_TRUE(snapshotLines.value(first).isEmpty()) << "the day's first entry is at the trader's pace";
    EXPECT_EQ(watch->chip(), nullptr) << "no chip before the first fact";

    fill("SELL", 1, 5001, e + 20000);
    fill("BUY", 1, 5001, e + 40000);
    fill("SELL", 1, 5002, e + 60000);
    fill("BUY", 1, 5002, e + 80000);
    const qint64 third = openTradeId();
    EXPECT_EQ(snapshotLines.value(third),
              QList<QString>{QStringLiteral("3 entries in 1 min · your median gap 30 min")});
    ASSERT_NE(watch->chip(), nullptr);
    EXPECT_TRUE(watch->chip()->isVisibleTo(window.get()));
    EXPECT_EQ(watch->chip()->text(), QStringLiteral("3 entries in 1 min · your median gap 30 min"));
    EXPECT_EQ(watch->chip()->toolTip(),
              QStringLiteral("Measured against your own 36 trades over 6 sessions before today. Click to dismiss."));

    fill("SELL", 1, 4990, e + 100000);
    fill("BUY", 2, 4990, e + 120000);
    const qint64 upsized = openTradeId();
    EXPECT_EQ(snapshotLines.value(upsized),
              (QList<QString>{QStringLiteral("4 entries in 2 min · your median gap 30 min"),
                              QStringLiteral("ES size 2 right after a loss · your median after a loss 1")}));
    EXPECT_EQ(watch->chip()->text(), QStringLiteral("4 entries in 2 min · your median gap 30 min   |   ES size 2 "
                                                    "right after a loss · your median after a loss 1"));
    // A scale-in is judged again only when it adds, and never restates the pace.
    now = e + 125000;
    EXPECT_TRUE(watch->evaluateCockpitVitals(upsized, false).isEmpty()) << "the same size";
    fill("BUY", 1, 4990, e + 130000);
    EXPECT_TRUE(watch->evaluateCockpitVitals(upsized, false).isEmpty()) << "already judged at 3 by the update";
    // An entry judged more than two minutes after it opened says nothing.
    now = e + 130000 + 120001;
    EXPECT_TRUE(watch->evaluateCockpitVitals(upsized, true).isEmpty());

    // A click dismisses the chip.
    watch->chip()->click();
    EXPECT_FALSE(watch->chip()->isVisibleTo(window.get()));
}

// A run of quick entries is counted in the form the trader's language gives the count: the
// third, the fifth and the eleventh entry of the run, each a round trip twenty seconds long.
TEST_F(CockpitVitalsWatchTest, QuickEntriesAreCountedInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int era;
        const char* third;
        const char* fifth;
        const char* eleventh;
    };
    const Said cases[] = {
        {"de", 11, "3 Einstiege in 1 Min. \u00b7 dein Median-Abstand 30 Min.",
         "5 Einstiege in 3 Min. \u00b7 dein Median-Abstand 30 Min.",
         "11 Einstiege in 7 Min. \u00b7 dein Median-Abstand 30 Min."},
        {"ar", 12,
         "3 \u0639\u0645\u0644\u064a\u0627\u062a \u062f\u062e\u0648\u0644 \u0641\u064a 1 \u062f \u00b7 "
         "\u0627\u0644\u0641\u0627\u0635\u0644 \u0627\u0644\u0648\u0633\u064a\u0637 \u0644\u062f\u064a\u0643 30 \u062f",
         "5 \u0639\u0645\u0644\u064a\u0627\u062a \u062f\u062e\u0648\u0644 \u0641\u064a 3 \u062f \u00b7 "
         "\u0627\u0644\u0641\u0627\u0635\u0644 \u0627\u0644\u0648\u0633\u064a\u0637 \u0644\u062f\u064a\u0643 30 \u062f",
         "11 \u0639\u0645\u0644\u064a\u0629\u064e \u062f\u062e\u0648\u0644 \u0641\u064a 7 \u062f \u00b7 "
         "\u0627\u0644\u0641\u0627\u0635\u0644 \u0627\u0644\u0648\u0633\u064a\u0637 \u0644\u062f\u064a\u0643 30 "
         "\u062f"},
        {"ja", 13,
         "1\u5206\u30673\u56de\u30a8\u30f3\u30c8\u30ea\u30fc \u00b7 "
         "\u3044\u3064\u3082\u306e\u9593\u9694\u306e\u4e2d\u592e\u5024 30\u5206",
         "3\u5206\u30675\u56de\u30a8\u30f3\u30c8\u30ea\u30fc \u00b7 "
         "\u3044\u3064\u3082\u306e\u9593\u9694\u306e\u4e2d\u592e\u5024 30\u5206",
         "7\u5206\u306711\u56de\u30a8\u30f3\u30c8\u30ea\u30fc \u00b7 "
         "\u3044\u3064\u3082\u306e\u9593\u9694\u306e\u4e2d\u592e\u5024 30\u5206"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(c.locale);
        testkit::emptyProcessJournal(); // the run of the language before is no history of this one
        enterEra(c.era);
        bookHistory(6);
        setCurrentLocale(QString::fromLatin1(c.locale));
        const qint64 e = morning();
        QList<QList<QString>> said;
        for (int k = 0; k < 11; ++k) {
            fill("BUY", 1, 5000, e + k * 40000);
            said.append(snapshotLines.value(openTradeId()));
            fill("SELL", 1, 5000, e + k * 40000 + 20000);
        }
        EXPECT_EQ(said.value(2), QList<QString>{QString::fromUtf8(c.third)});
        EXPECT_EQ(said.value(4), QList<QString>{QString::fromUtf8(c.fifth)});
        EXPECT_EQ(said.value(10), QList<QString>{QString::fromUtf8(c.eleventh)});
        setCurrentLocale(QStringLiteral("en"));
    }
}

TEST_F(CockpitVitalsWatchTest, TooLittleHistoryOrTheSwitchOffStatesNothing) {
    enterEra(2);
    bookHistory(4);
    const qint64 e = morning();
    for (int i = 0; i < 3; ++i) {
        fill("BUY", 1, 5000, e + i * 20000);
        fill("SELL", 1, 4990, e + i * 20000 + 5000);
    }
    fill("BUY", 3, 4990, e + 70000);
    EXPECT_EQ(watch->baseline().sessions, 4);
    EXPECT_TRUE(snapshotLines.value(openTradeId()).isEmpty()) << "four sessions: never a guess";
    EXPECT_EQ(watch->chip(), nullptr);

    fill("SELL", 3, 4991, e + 80000);
    bookHistory(2, 4); // enough history now, but the trader switched the vitals off
    ASSERT_TRUE(testkit::choosePreference(nullptr, QStringLiteral("Risk"), "riskVitals", false));
    fill("BUY", 1, 5000, e + 90000);
    fill("SELL", 1, 4990, e + 95000);
    fill("BUY", 3, 4990, e + 100000);
    EXPECT_TRUE(watch->evaluateCockpitVitals(openTradeId(), true).isEmpty());
    EXPECT_EQ(watch->chip(), nullptr);
}

TEST_F(CockpitVitalsWatchTest, OrderMovesAreCountedAndStatedAgainstTheFilmedFit) {
    enterEra(3);
    const QList<qint64> entries = bookHistory(6);
    const QString film = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/film");
    QDir(film).removeRecursively();
    SessionEventLog& log = SessionEventLog::instance();
    log.beginSession(dayStart - 20 * 24 * 3600000LL, film);
    for (qsizetype i = 0; i < 30; ++i) {
        log.record({entries.at(i) + 3, SessionEventKind::Fill, QStringLiteral("es"), QStringLiteral("BUY 1"), {}});
        if (i % 3 == 0)
            log.record({entries.at(i) + kMinute,
                        SessionEventKind::OrderModify,
                        QStringLiteral("ES"),
                        QStringLiteral("move #7 -> 4996.00"),
                        {}});
    }
    const qint64 e = morning();
    QSignalSpy fitted(watch, &CockpitVitalsWatch::moveFitFinished);
    fill("BUY", 1, 5000, e); // judged at the open: the baseline fits and the move fit starts
    const qint64 id = openTradeId();
    EXPECT_TRUE(watch->moveFitBusy());
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return fitted.count() == 1; }, 5000));
    EXPECT_EQ(watch->moveBaseline().samples, 30);
    EXPECT_EQ(watch->moveBaseline().p90, 1);

    QStringList chipTexts;
    for (int n = 1; n <= 7; ++n) {
        // The first move comes as the ladders hand it over, the rest straight to the watch.
        if (n == 1)
            ActionTargets::of(core).orderMoved(*window, QStringLiteral("ES"));
        else
            watch->noteVitalsMove(QStringLiteral(" es "));
        chipTexts << (watch->chip() && watch->chip()->isVisibleTo(window.get()) ? watch->chip()->text() : QString());
        if (watch->chip())
            watch->chip()->hide();
    }
    EXPECT_EQ(watch->moveCount(id), 7);
    const QString third = QStringLiteral("3 order moves on this ES trade · 9 in 10 of your trades have 1 or fewer");
    const QString sixth = QStringLiteral("6 order moves on this ES trade · 9 in 10 of your trades have 1 or fewer");
    EXPECT_EQ(chipTexts, (QStringList{"", "", third, "", "", sixth, ""}));
}

} // namespace
