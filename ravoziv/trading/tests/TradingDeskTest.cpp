// The window's trading desk with a real ladder: each gate refuses a ladder order with its own
// message, a live route refuses it and no byte reaches the acceptor from any ladder action,
// the lockout reaches the ladders, the status bar and the overlay.
#include "FixTestWorld.h"
#include "GlyphRuns.h"
#include "LocalZone.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "RecordingVoice.h"
#include "SettingsText.h"

#include "core/MessageLog.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "data/SessionStats.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomRouting.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderWidget.h"
#include "OwnedLadder.h"
#include "PostedAfter.h"
#include "ProcessJournal.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionTargets.h"
#include "trading/TradingDesk.h"
#include "trading/connections/ConnectionsWindow.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/risk/RiskLockout.h"
#include "trading/route/LiveRoute.h"
#include "voice/SquawkEngine.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"
#include "journal/JournalFillQueue.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QLabel>
#include <QStatusBar>
#include <QTimeZone>
#include <QTimer>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSettings>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace quorvane;

namespace {

// A test that puts the desk in another language leaves it English, with no stored choice.
struct EnglishDeskAfter {
    ~EnglishDeskAfter() {
        setCurrentLocale(QStringLiteral("en"));
        QSettings().remove(QStringLiteral("prefs/language"));
    }
};

class TradingDeskTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        QSettings().clear();
        window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        db = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("desk/journal.db")));
        store = std::make_unique<TradeStore>(*db);
        desk = new TradingDesk(*window, *db, *store);
        // What the window's start-up wiring does for the process store, done for this one.
        QObject::connect(store.get(), &TradeStore::tradeOpened, desk,
                         [this](qint64 id) { desk->captureEntrySnapshot(id); });
        QObject::connect(store.get(), &TradeStore::tradeClosed, desk, &TradingDesk::captureBlackBox);
        dom = makeLadder(nullptr, window.get());
        wireDomTrading(*window, dom);
    }
    void TearDown() override {
        window.reset();
        store.reset();
        db.reset();
        // The paper tests book into the process journal: a crude loss left there would lock the
        // next test's desk for the day.
        testkit::emptyProcessJournal();
    }

    QString blackBoxOf(qint64 id) const {
        RoundTripTrade t;
        return store->trade(id, &t) ? t.contextJson : QString();
    }
    QStringList shown() const {
        QStringList out;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            out << e.text;
        return out;
    }
    void everyLadderAction() {
        emit dom->orderClickRequested("ES", true, 1, 5000.0, 0, 0, 0.25, 0);
        emit dom->marketOrderRequested("ES", false, 1, 0, 0, 0.25, 0);
        emit dom->stopOrderRequested("ES", true, 1, 5010.0, 4, 8, 0.25);
        emit dom->flattenRequested("ES");
        emit dom->reverseRequested("ES");
        emit dom->cancelOrderRequested(5);
        emit dom->modifyOrderRequested(5, 4999.0);
    }

    std::unique_ptr<ShellHost> window;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
    TradingDesk* desk = nullptr;
    LadderWidget* dom = nullptr;
};

} // namespace

TEST_F(TradingDeskTest, EachGateRefusesALadderOrderWithItsOwnAnswer) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* expect;
    } cases[] = {
        {"nothing in the way: the paper step's answer", [] {}, "No broker connected — nothing was sent."},
        {"order cap",
         [] { EXPECT_TRUE(testkit::choosePreference(nullptr, QStringLiteral("Risk"), "riskMaxOrder", 1)); },
         "RISK CAP — Order of 2 refused — max order size is 1 (Settings → Risk)."},
        {"lockout before the caps", [this] { desk->lockout().enter(-600, 500, false); },
         "RISK LOCKED — Ladder order refused — daily loss limit hit."},
    };
    for (const Case& c : cases) {
        c.setUp();
        MessageLog::instance().clear();
        emit dom->orderClickRequested("ES", true, 2, 5000.0, 0, 0, 0.25, 0);
        const QStringList texts = shown().filter(QString::fromUtf8(c.expect));
        EXPECT_EQ(texts.size(), 1) << c.name << ": " << shown().join(" | ").toStdString();
        EXPECT_EQ(shown().size(), 1) << c.name << ": one answer only";
    }
    MessageLog::instance().clear();
    emit dom->stopOrderRequested("ES", true, 1, 5010.0, 0, 0, 0.25);
    EXPECT_EQ(shown().filter("Ladder stop refused").size(), 1) << "the stop names its own action";
    MessageLog::instance().clear();
    emit dom->stopOrderRequested("CL", false, 1, -12.40, 0, 0, 0.01);
    EXPECT_EQ(shown().filter("Ladder stop refused").size(), 1) << "crude's stop below zero reaches the gates";
    MessageLog::instance().clear();
    emit dom->stopOrderRequested("AAPL", true, 1, -1.0, 0, 0, 0.01);
    emit dom->stopOrderRequested("ES", true, 1, 0.0, 0, 0, 0.25);
    emit dom->orderClickRequested("ES", true, 0, 5000.0, 0, 0, 0.25, 0);
    EXPECT_TRUE(shown().isEmpty()) << "bad requests are dropped without a word";
}

TEST_F(TradingDeskTest, NoLadderActionEverReachesTheBroker) {
    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    EXPECT_TRUE(desk->liveBrokerRoutingOnline());
    ASSERT_TRUE(fix.caughtUp()) << "what the logon brought has arrived before the count starts";
    const qint64 before = fix.acceptor.bytesReceived();
    const int framesBefore = static_cast<int>(fix.acceptor.received().size());
    const std::function<void()> orders[] = {
        [&] { emit dom->orderClickRequested("ES", true, 1, 5000.0, 0, 0, 0.25, 0); },
        [&] { emit dom->marketOrderRequested("ES", false, 1, 0, 0, 0.25, 0); },
        [&] { emit dom->stopOrderRequested("ES", true, 1, 5010.0, 4, 8, 0.25); },
    };
    for (const auto& order : orders) {
        MessageLog::instance().clear();
        order();
        EXPECT_EQ(shown(), QStringList{"Ladder — Live broker session open — ladder live routing is the next phase; paper "
                                       "trading is disabled meanwhile."});
    }
    everyLadderAction();
    ASSERT_TRUE(fix.caughtUp());
    int orderFrames = 0;
    for (const auto& r : fix.acceptor.received().mid(framesBefore))
        orderFrames += (r.type() == "D" || r.type() == "F" || r.type() == "G") ? 1 : 0;
    EXPECT_EQ(orderFrames, 0);
    EXPECT_EQ(fix.acceptor.bytesReceived() - before, [&] {
        qint64 n = 0;
        for (const auto& r : fix.acceptor.received().mid(framesBefore))
            n += r.raw.size();
        return n;
    }()) << "only session messages (heartbeats) went out";
    EXPECT_TRUE(desk->route().registry().all().isEmpty());
}

// The broker link drops and the live session is on its way back: a ladder click, a ladder
// market order and a hotkey market order once filled on the paper book meanwhile, and Flatten
// All said nothing of the live positions it leaves, as though the desk had gone back to paper.
// While the session is attached every one of them is refused in words that hold while it
// reconnects, and the paper book stays empty.
TEST_F(TradingDeskTest, WhileTheBrokerLinkReconnectsNoLadderOrHotkeyOrderFillsOnPaper) {
    PaperDesk& paper = PaperDesk::ensure(*window);
    paper.setStateId(QStringLiteral("link-reconnecting"));
    PaperTradingEngine& book = paper.ensurePaperEngine();
    const QString es = QStringLiteral("ES");
    paper.onLivePrints({es}, {5000.0});
    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    fix.acceptor.dropConnection();
    ASSERT_TRUE(fix.waitFor([&] { return desk->session()->state() != FixSession::State::Online; }));
    ASSERT_NE(desk->session()->state(), FixSession::State::OffLine) << "the session is on its way back";

    const std::function<void()> ladderOrders[] = {
        [&] { emit dom->orderClickRequested("ES", true, 1, 5000.0, 0, 0, 0.25, 0); },
        [&] { emit dom->marketOrderRequested("ES", false, 1, 0, 0, 0.25, 0); },
    };
    for (const auto& order : ladderOrders) {
        MessageLog::instance().clear();
        order();
        EXPECT_EQ(shown(), QStringList{"Ladder — Live broker session open — ladder live routing is the next phase; "
                                       "paper trading is disabled meanwhile."});
    }
    EXPECT_FALSE(paper.submitMarketOrder(QStringLiteral("BUY"), 1, es, false));
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Live broker session open — market BUY 1 ES NOT sent: route it from Order Entry once the "
                             "broker is online"));
    paper.onLivePrints({es}, {5000.0});
    EXPECT_TRUE(book.ordersFor(es).isEmpty());
    EXPECT_TRUE(book.fillsOfTradeDay().isEmpty()) << "nothing filled on paper";

    desk->flattenAllPositions();
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("LIVE broker positions NOT touched")))
        << window->statusBar()->currentMessage().toStdString();
    desk->setupFixSession(fix.config, false);
}

TEST_F(TradingDeskTest, LockoutReachesLaddersStatusBarAndOverlay) {
    window->resize(900, 600);
    EXPECT_FALSE(dom->riskLockedOut());
    desk->lockout().enter(-612.5, 500, false);
    EXPECT_TRUE(dom->riskLockedOut());
    ASSERT_NE(desk->riskLockButton(), nullptr);
    EXPECT_EQ(desk->riskLockButton()->text(), QStringLiteral("LOSS LIMIT · LOCKED"));
    ASSERT_NE(desk->riskLockOverlay(), nullptr);
    EXPECT_EQ(desk->riskLockOverlay()->objectName(), QStringLiteral("risk-lockout-overlay"));
    EXPECT_EQ(desk->riskLockOverlay()->geometry(), window->rect());
    EXPECT_TRUE(desk->property("riskLocked").toBool());

    // The card's adjust button opens the preferences at the Risk tab.
    QStringList opened;
    ActionTargets::of(*window->core()).openPreferencesDialog = [&opened](ShellHost&, const QString& tab) {
        opened << tab;
    };
    auto* adjust = desk->riskLockOverlay()->findChild<QPushButton*>(QStringLiteral("rl-adjust"));
    ASSERT_NE(adjust, nullptr);
    adjust->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("Risk")});
    ActionTargets::of(*window->core()).openPreferencesDialog = nullptr;

    const auto laterOwned = testkit::ownedLadder(window.get());
    LadderWidget& later = *laterOwned;
    wireDomTrading(*window, &later);
    EXPECT_TRUE(later.riskLockedOut()) << "a ladder opened later takes the lock";

    desk->lockout().exit();
    EXPECT_FALSE(dom->riskLockedOut());
    EXPECT_TRUE(desk->riskLockButton()->isHidden());
    EXPECT_TRUE(desk->riskLockOverlay()->isHidden());
}

// A paper trader long 2 ES on the ladder, the market falling under the entry: the day's result
// the status bar reads holds the open loss, and so does the loss limit it is weighed against.
// The limit counted the live book's open result alone, so a paper position $500 under water (or
// $5,000) left a $500 limit unlocked until the loss was taken.
TEST_F(TradingDeskTest, AnOpenPaperLossPastTheLimitLocksTheDesk) {
    PaperDesk& paper = PaperDesk::ensure(*window);
    paper.setStateId(QStringLiteral("desk-open-loss"));
    paper.ensurePaperEngine();
    emit dom->marketOrderRequested(QStringLiteral("ES"), true, 2, 0, 0, 0.25, 0);
    paper.onLivePrints({QStringLiteral("ES")}, {5000.0});
    ASSERT_EQ(paper.engine()->positionFor(QStringLiteral("ES")).quantity, 2);
    const double avg = paper.engine()->positionFor(QStringLiteral("ES")).averagePrice;
    const struct {
        double last;
        bool locked;
    } marks[] = {{avg - 4.25, false}, {avg - 5.0, true}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.last);
        paper.onLivePrints({QStringLiteral("ES")}, {m.last});
        const double open = (m.last - avg) * 2 * 50;
        desk->refreshAccountReadouts();
        EXPECT_EQ(window->openPnlReadout()->text(), QStringLiteral("OPEN -$%1").arg(-open, 0, 'f', 2));
        desk->evaluateRiskLockout();
        EXPECT_DOUBLE_EQ(desk->riskOpenPnl().dollars, open);
        EXPECT_EQ(desk->lockout().locked(), m.locked);
    }
    EXPECT_TRUE(dom->riskLockedOut());
    MessageLog::instance().clear();
    emit dom->marketOrderRequested(QStringLiteral("ES"), true, 1, 0, 0, 0.25, 0);
    EXPECT_EQ(shown().filter(QStringLiteral("RISK LOCKED")).size(), 1) << shown().join(" | ").toStdString();
}

// A live CL position bought below zero (2 at -12.50, crude in April 2020) with the market at
// -14.00: the status bar's OPEN and the loss limit hold its $3,000 open loss. Both read the live
// book only above zero, so the position showed "OPEN —" and a $500 limit stayed unlocked.
TEST_F(TradingDeskTest, ALiveCrudePositionBelowZeroCountsItsOpenLoss) {
    desk->route().handleExecution(FixExecution{.clOrdId = "BROKER-DESK-1",
                                               .orderId = "B-1",
                                               .execId = "CL-X1",
                                               .execType = 'F',
                                               .ordStatus = '2',
                                               .symbol = QStringLiteral("CLM6"),
                                               .side = '1',
                                               .cumQty = 2,
                                               .avgPx = -12.50,
                                               .lastPx = -12.50,
                                               .lastQty = 2});
    ASSERT_EQ(desk->route().liveBook().value(QStringLiteral("CLM6")).qty, 2);
    window->core()->receivers().summaries.call(SymAgg{QStringLiteral("CLM6"), -14.0, 1, false, -14.0, -14.0});
    ASSERT_EQ(window->lastTradePrice(QStringLiteral("CLM6")), -14.0);
    const QVariantMap exposure = desk->openExposure(QStringLiteral("CLM6"));
    EXPECT_TRUE(exposure.value(QStringLiteral("hasPnl")).toBool());
    EXPECT_DOUBLE_EQ(exposure.value(QStringLiteral("openPnl")).toDouble(), (-14.0 - -12.50) * 2 * 1000);
    desk->refreshAccountReadouts();
    EXPECT_EQ(window->openPnlReadout()->text(), QStringLiteral("OPEN -$3000.00"));
    desk->evaluateRiskLockout();
    EXPECT_DOUBLE_EQ(desk->riskOpenPnl().dollars, -3000.0);
    EXPECT_TRUE(desk->lockout().locked()) << "a $3,000 open loss is past the $500 limit";
}

// A stop-out takes the day to -$600 against a $500 limit, and the trader clicks the ladder again
// within the second before the desk's next look at the day: that entry is refused. It went, as
// the revenge trade the limit is there to stop.
TEST_F(TradingDeskTest, AnEntryRightAfterTheLossThatReachedTheLimitIsRefused) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    desk->evaluateRiskLockout();
    ASSERT_FALSE(desk->lockout().locked());
    ASSERT_TRUE(store->recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 2, 5000.0, 0, QStringLiteral("o1"), 0,
                                    QStringLiteral("PAPER"), now - 2000, QStringLiteral("PAPER"),
                                    QStringLiteral("stop-out-in"), 1));
    ASSERT_TRUE(store->recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 2, 4994.0, 0, QStringLiteral("o2"), 0,
                                    QStringLiteral("PAPER"), now - 100, QStringLiteral("PAPER"),
                                    QStringLiteral("stop-out-out"), 1));
    MessageLog::instance().clear();
    emit dom->orderClickRequested("ES", true, 1, 5000.0, 0, 0, 0.25, 0);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("RISK LOCKED — Ladder order refused — daily loss limit hit. Exits, "
                                                  "cancels and F2 flatten stay available; trading unlocks at the "
                                                  "18:00-ET session.")})
        << shown().join(" | ").toStdString();
    EXPECT_TRUE(desk->lockout().locked());
    EXPECT_TRUE(dom->riskLockedOut());
}

// The status bar's day figure and its drawdown read one trade day, the one the loss limit turns
// on at 18:00 New York, on a desk in Tokyo as on one in New York. Three ES trips: -$300 closed
// at 19:00 the evening before (in the session), +$100 at 10:30 and -$150 at 17:30. At 17:59
// the drawdown is the whole session's $350; it counted from the machine's midnight and read
// $150 (the evening trip dropped in New York, and Tokyo's midnight falls at 10:00 New York).
// From 18:00 a new trade day begins with no trips, and the drawdown read $150 from the old one.
TEST_F(TradingDeskTest, TheDrawdownCountsTheTradeDayTheDayFigureAndTheLimitCount) {
    const QTimeZone newYork("America/New_York");
    const auto nyMs = [&](int day, int hour, int minute) {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute), newYork).toMSecsSinceEpoch();
    };
    struct Trip {
        qint64 inMs, outMs;
        double exit;
    };
    const Trip trips[] = {{nyMs(8, 18, 30), nyMs(8, 19, 0), 4994.0},
                          {nyMs(9, 10, 0), nyMs(9, 10, 30), 5002.0},
                          {nyMs(9, 17, 0), nyMs(9, 17, 30), 4997.0}};
    int n = 0;
    for (const Trip& t : trips) {
        const QString id = QString::number(++n);
        ASSERT_TRUE(store->recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000.0, 0, QStringLiteral("in") + id,
                                        0, QStringLiteral("PAPER"), t.inMs, QStringLiteral("PAPER"),
                                        QStringLiteral("in-") + id, 1));
        ASSERT_TRUE(store->recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, t.exit, 0,
                                        QStringLiteral("out") + id, 0, QStringLiteral("PAPER"), t.outMs,
                                        QStringLiteral("PAPER"), QStringLiteral("out-") + id, 1));
    }
    struct Case {
        const char* zone;
        qint64 nowMs;
        QString day, drawdown;
    };
    const Case cases[] = {
        {"America/New_York", nyMs(9, 17, 59), QStringLiteral("DAY -$350.00"), QStringLiteral("DD -$350.00")},
        {"Asia/Tokyo", nyMs(9, 17, 59), QStringLiteral("DAY -$350.00"), QStringLiteral("DD -$350.00")},
        // A new session's flat day and no drawdown carry no sign: neither reads as a gain or a loss.
        {"America/New_York", nyMs(9, 18, 1), QStringLiteral("DAY $0.00"), QStringLiteral("DD $0.00")},
        {"Asia/Tokyo", nyMs(9, 18, 1), QStringLiteral("DAY $0.00"), QStringLiteral("DD $0.00")},
    };
    for (const Case& c : cases) {
        const testkit::LocalZone zone(c.zone);
        desk->lockout().setClock([now = c.nowMs] { return now; });
        // The status bar's once-a-second step.
        desk->refreshAccountReadouts();
        const QString at = QDateTime::fromMSecsSinceEpoch(c.nowMs, newYork).toString(QStringLiteral("HH:mm")) +
                           QStringLiteral(" New York, desk in ") + QLatin1String(c.zone);
        EXPECT_EQ(window->dayPnlReadout()->text().toStdString(), c.day.toStdString()) << at.toStdString();
        EXPECT_EQ(window->drawdownReadout()->text().toStdString(), c.drawdown.toStdString()) << at.toStdString();
    }
}

TEST_F(TradingDeskTest, ClosedLiveTripGetsABlackBoxWithTheChartPicture) {
    QWidget chart;
    chart.resize(160, 90);
    chart.setAutoFillBackground(true);
    QPalette pal = chart.palette();
    pal.setColor(QPalette::Window, QColor(20, 160, 90));
    chart.setPalette(pal);
    desk->setChartGrabber([&] { return &chart; });

    QSignalSpy closed(store.get(), &TradeStore::tradeClosed);
    store->recordFillAt("ES", "BUY", 1, 5000, 0, "", 0, "LIVE", 1, "", "", 0, {});
    store->recordFillAt("ES", "SELL", 1, 5001, 0, "", 0, "LIVE", 2, "", "", 0, {});
    store->recordFillAt("ES", "BUY", 1, 5000, 0, "", 0, "SIM", 1, "", "", 0, {});
    store->recordFillAt("ES", "SELL", 1, 5001, 0, "", 0, "SIM", 2, "", "", 0, {});
    ASSERT_EQ(closed.size(), 2);
    const qint64 live = closed.at(0).at(0).toLongLong();
    const qint64 sim = closed.at(1).at(0).toLongLong();

    const QJsonObject box = QJsonDocument::fromJson(blackBoxOf(live).toUtf8()).object();
    EXPECT_EQ(box["symbol"].toString(), QStringLiteral("ES"));
    EXPECT_DOUBLE_EQ(box["netPnl"].toDouble(), 50.0);
    ASSERT_TRUE(box["entry"].isObject()) << "the entry snapshot taken at the open is folded in";
    EXPECT_DOUBLE_EQ(box["entry"]["entryPx"].toDouble(), 5000);
    EXPECT_TRUE(blackBoxOf(sim).isEmpty()) << "simulated trips get no black box";

    const QString png = TradeStore::blackBoxDir() + QStringLiteral("/trade_%1.png").arg(live);
    const QImage shot(png);
    ASSERT_FALSE(shot.isNull()) << png.toStdString();
    EXPECT_EQ(shot.size(), QSize(160, 90));
    EXPECT_EQ(shot.pixelColor(80, 45), QColor(20, 160, 90));
}

TEST_F(TradingDeskTest, RouteAlarmsStayUntilAcknowledged) {
    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    OrderIntent in;
    in.symbol = QStringLiteral("ESZ6");
    in.qty = 1;
    in.price = 5000;
    const RouteAnswer a = desk->route().submit(in);
    ASSERT_TRUE(a.sent) << a.refusal.text().toStdString();
    // An OrdStatus the route does not know: news the trader must see, not an 8-second line.
    fix.acceptor.send("8", fixtest::execReport(a.clOrdId, "Z1", "0", "Z"));
    ASSERT_TRUE(fix.waitFor([&] { return desk->openAlarms().size() == 1; }));
    auto* box = qobject_cast<QMessageBox*>(desk->openAlarms().first());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Broker session"));
    EXPECT_TRUE(box->text().contains(QString::fromUtf8(a.clOrdId))) << box->text().toStdString();
    // What could take it down before the trader does, made to happen now rather than waited
    // for: the session's later traffic on the order (an ordinary acknowledgement, then a
    // heartbeat round trip behind it), the end of the status line, and any timer of the box's
    // own running out.
    // (A closed alarm deletes itself: held by a guard.)
    const QPointer<QMessageBox> shown(box);
    fix.acceptor.send("8", fixtest::execReport(a.clOrdId, "Z2", "0", "0"));
    ASSERT_TRUE(fix.caughtUp());
    window->statusBar()->clearMessage();
    if (shown)
        for (QTimer* timer : shown->findChildren<QTimer*>())
            if (timer->isActive())
                QMetaObject::invokeMethod(timer, "timeout");
    ASSERT_TRUE(testkit::ranPostedAfter());
    ASSERT_EQ(desk->openAlarms().size(), 1) << "it stays until acknowledged";
    ASSERT_TRUE(shown);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(fix.waitFor([&] { return desk->openAlarms().isEmpty(); }));

}

TEST_F(TradingDeskTest, TheBrokersLogoutReasonStaysReadableAfterTheStatusLineHasGone) {
    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    ConnectionsWindow connections(RithmicSessionConfig{}, desk->session()->config(), desk->session(), nullptr,
                                  window.get());
    auto* card = connections.findChild<QLabel*>(QStringLiteral("fixLogoutText"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->text().isEmpty());

    const QString reason =
        QStringLiteral("MsgSeqNum too low, expecting 55 — send a SequenceReset or call the desk on 312 555 0100");
    fix.acceptor.send("5", {{58, reason.toUtf8()}});
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::OffLine));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("Broker session offline")));
    // The status line is cut to the bar's width and goes after a while; wait until it has gone.
    ASSERT_TRUE(fix.waitFor([&] { return window->statusBar()->currentMessage().isEmpty(); }, 20000));
    // Whole in the session's alarm, which stays until the trader acknowledges it...
    ASSERT_TRUE(fix.waitFor([&] { return desk->openAlarms().size() == 1; }));
    auto* box = qobject_cast<QMessageBox*>(desk->openAlarms().first());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(reason)) << box->text().toStdString();
    // ...and on the FIX card of the connections window, until the broker lets the session back on.
    EXPECT_TRUE(card->text().contains(reason)) << card->text().toStdString();
    EXPECT_FALSE(card->isHidden());
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(card->text().contains(reason)) << "still there once the alarm is acknowledged";
    desk->session()->connectToBroker();
    EXPECT_TRUE(card->text().contains(reason)) << "a connect attempt is not yet a logon";
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    EXPECT_TRUE(card->text().isEmpty());
    EXPECT_TRUE(card->isHidden());
}

TEST_F(TradingDeskTest, QuittingLogsTheLiveSessionOutInOrderAndABrokerThatIsSilentCannotHoldTheQuit) {
    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    const int framesBefore = static_cast<int>(fix.acceptor.received().size());
    // The application's own quit signal, as the menu, the window's close and SIGTERM raise it.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(desk->session()->state(), FixSession::State::OffLine);
    ASSERT_TRUE(fix.waitFor([&] {
        for (const auto& r : fix.acceptor.received().mid(framesBefore))
            if (r.type() == "5")
                return true;
        return false;
    })) << "the broker got no Logout";

    // Offline already: nothing is sent and nothing waits.
    EXPECT_FALSE(desk->logoutForQuit(50));

    // A broker that went quiet: the Logout still goes out and the quit goes on after the bound.
    desk->session()->connectToBroker();
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    fix.acceptor.setSilent(true);
    const int beforeSilent = static_cast<int>(fix.acceptor.receivedOfType("5").size());
    EXPECT_FALSE(desk->logoutForQuit(200));
    EXPECT_TRUE(fix.waitFor([&] { return fix.acceptor.receivedOfType("5").size() > beforeSilent; }));
}

// A trader clicks a resting buy limit's tag on the paper ladder to cancel it, and a print has
// filled it since the frame that drew the tag: the book holds no such order, and the tag goes as
// a cancelled one goes, so nothing told the trader that the click cancelled nothing and the
// position is open. Dragging the tag to another row likewise moved nothing without a word.
TEST_F(TradingDeskTest, ALadderTagOfAnOrderThatJustFilledSaysNothingWasCancelled) {
    PaperDesk& paper = PaperDesk::ensure(*window);
    paper.setStateId(QStringLiteral("tag-after-fill"));
    paper.ensurePaperEngine();
    const auto ladderOwned = testkit::ownedLadder(window.get());
    auto* dom = dynamic_cast<DomV2Window*>(ladderOwned.get());
    ASSERT_NE(dom, nullptr);
    dom->setWindowFlag(Qt::Window);
    dom->resize(800, 1000);
    dom->show();
    QCoreApplication::processEvents();
    dom->setSymbol(QStringLiteral("ES"));
    wireDomTrading(*window, dom);
    QJsonArray bids, asks;
    for (int i = 0; i < 10; ++i) {
        bids.append(QJsonObject{{"price", 4995.00 - 0.25 * i}, {"size", 10}});
        asks.append(QJsonObject{{"price", 4995.25 + 0.25 * i}, {"size", 10}});
    }
    const auto mouse = [dom](QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, dom->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(dom, &e);
    };
    const struct {
        const char* what;
        double moveRows; // 0: a click on the tag; else a drag by that many rows
        const char* said;
    } gestures[] = {{"a click on the tag", 0, "Order not cancelled"}, {"a drag of the tag", 2, "Order not moved"}};
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.what);
        paper.onLivePrints({QStringLiteral("ES")}, {4995.0});
        dom->ingestDepthSnapshot(QStringLiteral("ES"), QJsonObject{{"bids", bids}, {"asks", asks}});
        emit dom->orderClickRequested(QStringLiteral("ES"), true, 1, 4994.0, 0, 0, 0.25, 0);
        ASSERT_EQ(paper.engine()->ordersFor(QStringLiteral("ES")).size(), 1);
        ASSERT_TRUE(dom->renderRasterFrame());
        ASSERT_EQ(dom->orderChipRects().size(), 1);
        const QPointF tag = dom->orderChipRects().at(0).first.center();
        const int before = paper.engine()->positionFor(QStringLiteral("ES")).quantity;
        // The print that fills it comes before the next frame draws the ladder without the tag.
        paper.onLivePrints({QStringLiteral("ES")}, {4993.75});
        ASSERT_TRUE(paper.engine()->ordersFor(QStringLiteral("ES")).isEmpty());
        ASSERT_EQ(paper.engine()->positionFor(QStringLiteral("ES")).quantity, before + 1);
        MessageLog::instance().clear();
        const QPointF to = tag + QPointF(0, g.moveRows * dom->rowHeight());
        mouse(QEvent::MouseButtonPress, tag, Qt::LeftButton);
        if (g.moveRows != 0)
            mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        const QStringList said = shown();
        EXPECT_TRUE(std::any_of(said.cbegin(), said.cend(),
                                [&](const QString& t) { return t.contains(QLatin1String(g.said)); }))
            << said.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(paper.engine()->positionFor(QStringLiteral("ES")).quantity, before + 1);
    }
}

TEST_F(TradingDeskTest, APaperFillShowsInTheStatusBarAndTheLaddersSessionBoxFromOneBook) {
    PaperDesk& paper = PaperDesk::ensure(*window);
    paper.setStateId(QStringLiteral("desk-test"));
    paper.ensurePaperEngine();
    const auto ladderOwned = testkit::ownedLadder(window.get());
    LadderWidget& ladder = *ladderOwned;
    ladder.setSymbol(QStringLiteral("ES"));
    wireDomTrading(*window, &ladder);
    DomLadderList list(nullptr);
    list.add(&ladder);

    desk->refreshAccountReadouts();
    EXPECT_EQ(window->positionReadout()->text(), QStringLiteral("Pos 0"));
    // Bought two on the ladder's paper route, filled by the tape, then marked two points up.
    emit ladder.marketOrderRequested(QStringLiteral("ES"), true, 2, 0, 0, 0.25, 0);
    paper.onLivePrints({QStringLiteral("ES")}, {5000.0});
    ASSERT_EQ(paper.engine()->positionFor(QStringLiteral("ES")).quantity, 2);
    const double avg = paper.engine()->positionFor(QStringLiteral("ES")).averagePrice;
    paper.onLivePrints({QStringLiteral("ES")}, {avg + 2.0});

    desk->refreshAccountReadouts();
    EXPECT_EQ(window->positionReadout()->text(), QStringLiteral("Pos 1"));
    EXPECT_EQ(window->openPnlReadout()->text(), QStringLiteral("OPEN +$200.00"));
    EXPECT_TRUE(window->dayPnlReadout()->text().startsWith(QStringLiteral("DAY +$")))
        << window->dayPnlReadout()->text().toStdString();
    pushDomSessionStats(list, window.get());
    const SymbolSessionStats& box = ladder.sessionStats();
    EXPECT_TRUE(box.hasOpenPosition) << "the session box no longer reads FLAT";
    EXPECT_EQ(box.openQty, 2);
    ASSERT_TRUE(box.hasOpenPnl);
    EXPECT_DOUBLE_EQ(box.openPnl, 200.0);

    // Flat again: both say so.
    emit ladder.flattenRequested(QStringLiteral("ES"));
    paper.onLivePrints({QStringLiteral("ES")}, {avg + 2.0});
    ASSERT_EQ(paper.engine()->positionFor(QStringLiteral("ES")).quantity, 0);
    desk->refreshAccountReadouts();
    EXPECT_EQ(window->positionReadout()->text(), QStringLiteral("Pos 0"));
    pushDomSessionStats(list, window.get());
    EXPECT_FALSE(ladder.sessionStats().hasOpenPosition);
}

// The paper hedging switch as a hand-edited settings file holds it: "no" or "off" starts the book
// netting, where Qt's own reading took those words as on and opened a second, opposite position
// instead of closing the first.
TEST_F(TradingDeskTest, AHandWrittenPaperHedgingSwitchStartsTheBookAsWritten) {
    const struct {
        const char* value;
        bool hedging;
    } rows[] = {{"no", false}, {"off", false}, {"false", false}, {"0", false},
                {"yes", true}, {"on", true},   {"true", true},   {"1", true}};
    for (const auto& row : rows) {
        testkit::writeSettingsText("[trading]\npaper_hedging_allowed=" + QByteArray(row.value) + "\n");
        QFile::remove(PaperTradingEngine::stateFilePathFor(QStringLiteral("hedging-switch")));
        const std::unique_ptr<ShellHost> started = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        PaperDesk& paper = PaperDesk::ensure(*started);
        paper.setStateId(QStringLiteral("hedging-switch"));
        EXPECT_EQ(paper.ensurePaperEngine().hedgingAllowed(), row.hedging) << row.value;
        EXPECT_EQ(paper.hedgingAllowed(), row.hedging) << row.value;
    }
}

// A paper position restored at a new start has no price until its first print: the status bar
// says its open and day figures are not known rather than "+$0.00", and prices them at the
// print.
TEST_F(TradingDeskTest, ARestoredPositionWithoutAPriceReadsNoOpenFigureUntilItsFirstPrint) {
    const QString stateId = QStringLiteral("unpriced-restart");
    QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
    {
        PaperDesk& paper = PaperDesk::ensure(*window);
        paper.setStateId(stateId);
        paper.ensurePaperEngine();
        paper.engine()->submit(QStringLiteral("ES"), true, 2, 0, true, 0, 0, 0.25);
        paper.onLivePrints({QStringLiteral("ES")}, {5000.0});
        ASSERT_EQ(paper.engine()->positionFor(QStringLiteral("ES")).quantity, 2);
    }
    // The next start on the same book, before any print of ES.
    const std::unique_ptr<ShellHost> again = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    auto* restarted = new TradingDesk(*again, *db, *store);
    PaperDesk& paper = PaperDesk::ensure(*again);
    paper.setStateId(stateId);
    paper.ensurePaperEngine();
    ASSERT_EQ(paper.engine()->positionFor(QStringLiteral("ES")).quantity, 2) << "the book came back";
    restarted->refreshAccountReadouts();
    EXPECT_EQ(again->positionReadout()->text(), QStringLiteral("Pos 1"));
    EXPECT_EQ(again->openPnlReadout()->text(), QStringLiteral("OPEN \u2014"));
    EXPECT_EQ(again->dayPnlReadout()->text(), QStringLiteral("DAY \u2014"));

    paper.onLivePrints({QStringLiteral("ES")}, {4990.0});
    restarted->refreshAccountReadouts();
    const double avg = paper.engine()->positionFor(QStringLiteral("ES")).averagePrice;
    EXPECT_EQ(again->openPnlReadout()->text(),
              QStringLiteral("OPEN -$%1").arg(std::fabs(50.0 * (4990.0 - avg) * 2), 0, 'f', 2));
    EXPECT_TRUE(again->dayPnlReadout()->text().startsWith(QStringLiteral("DAY -$")))
        << again->dayPnlReadout()->text().toStdString();
}

// A euro contract's money is euros: the status bar keeps it beside the dollars ("+$… +€…"),
// never adds FDAX's points at 25 euros into a dollar figure. Its trips' fees are the account's.
TEST_F(TradingDeskTest, AEuroContractsMoneyIsShownInEurosBesideTheDollars) {
    PaperDesk& paper = PaperDesk::ensure(*window);
    paper.setStateId(QStringLiteral("euro-beside-dollars"));
    paper.ensurePaperEngine();
    const auto figure = [](const char* sign, double v, const char* unit) {
        return QString::fromUtf8(sign) + QString::fromUtf8(unit) + QString::number(std::fabs(v), 'f', 2);
    };

    // A euro position alone reads in euros only.
    paper.engine()->submit(QStringLiteral("FDAX"), true, 1, 0, true, 0, 0, 0.5);
    paper.onLivePrints({QStringLiteral("FDAX")}, {18000.0});
    ASSERT_EQ(paper.engine()->positionFor(QStringLiteral("FDAX")).quantity, 1);
    paper.onLivePrints({QStringLiteral("FDAX")}, {18010.0});
    const double fdaxAvg = paper.engine()->positionFor(QStringLiteral("FDAX")).averagePrice;
    const double euroOpen = 25.0 * (18010.0 - fdaxAvg);
    desk->refreshAccountReadouts();
    EXPECT_EQ(window->openPnlReadout()->text(), QStringLiteral("OPEN ") + figure("+", euroOpen, "\u20ac"));
    // Under water in euros alone: both figures are painted as a loss, though no dollar is shown.
    paper.onLivePrints({QStringLiteral("FDAX")}, {17990.0});
    desk->refreshAccountReadouts();
    EXPECT_EQ(window->openPnlReadout()->text(),
              QStringLiteral("OPEN ") + figure("-", 25.0 * (17990.0 - fdaxAvg), "\u20ac"));
    EXPECT_EQ(window->dayPnlReadout()->text(), QStringLiteral("DAY ") + figure("-", 25.0 * (17990.0 - fdaxAvg), "\u20ac"));
    EXPECT_EQ(window->openPnlReadout()->palette().color(QPalette::WindowText), kShort);
    EXPECT_EQ(window->dayPnlReadout()->palette().color(QPalette::WindowText), kShort);
    paper.onLivePrints({QStringLiteral("FDAX")}, {18010.0});
    desk->refreshAccountReadouts();
    EXPECT_EQ(window->openPnlReadout()->palette().color(QPalette::WindowText), kLong);

    // With a dollar position too, each currency is its own figure.
    paper.engine()->submit(QStringLiteral("ES"), true, 1, 0, true, 0, 0, 0.25);
    paper.onLivePrints({QStringLiteral("ES")}, {5000.0});
    paper.onLivePrints({QStringLiteral("ES")}, {5001.0});
    const double esAvg = paper.engine()->positionFor(QStringLiteral("ES")).averagePrice;
    const double dollarOpen = 50.0 * (5001.0 - esAvg);
    desk->refreshAccountReadouts();
    EXPECT_EQ(window->openPnlReadout()->text(),
              QStringLiteral("OPEN ") + figure("+", dollarOpen, "$") + QLatin1Char(' ') + figure("+", euroOpen, "\u20ac"));

    // The day: a closed FDAX trip of 20 points (500 euros) with 2 dollars of fees a side, and a
    // closed ES trip of one point (50 dollars).
    ASSERT_TRUE(store->recordFill(QStringLiteral("FDAX"), QStringLiteral("BUY"), 1, 18000, 2.0, {}, 0, QStringLiteral("LIVE")));
    ASSERT_TRUE(store->recordFill(QStringLiteral("FDAX"), QStringLiteral("SELL"), 1, 18020, 2.0, {}, 0, QStringLiteral("LIVE")));
    ASSERT_TRUE(store->recordFill(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000, 0, {}, 0, QStringLiteral("LIVE")));
    ASSERT_TRUE(store->recordFill(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5001, 0, {}, 0, QStringLiteral("LIVE")));
    desk->refreshAccountReadouts();
    EXPECT_EQ(window->dayPnlReadout()->text(), QStringLiteral("DAY ") + figure("+", 50.0 - 4.0 + dollarOpen, "$") +
                                                   QLatin1Char(' ') + figure("+", 500.0 + euroOpen, "\u20ac"));
    EXPECT_EQ(window->drawdownReadout()->text(), QStringLiteral("DD -$4.00")) << "the euro trip's fees, in dollars";

    // An FDAX trip still open brings its partial exit of 4 points on one of two (100 euros) in
    // euros too.
    ASSERT_TRUE(store->recordFill(QStringLiteral("FDAX"), QStringLiteral("BUY"), 2, 18000, 0, {}, 0, QStringLiteral("LIVE")));
    ASSERT_TRUE(store->recordFill(QStringLiteral("FDAX"), QStringLiteral("SELL"), 1, 18004, 0, {}, 0, QStringLiteral("LIVE")));
    desk->refreshAccountReadouts();
    EXPECT_EQ(window->dayPnlReadout()->text(), QStringLiteral("DAY ") + figure("+", 50.0 - 4.0 + dollarOpen, "$") +
                                                   QLatin1Char(' ') + figure("+", 600.0 + euroOpen, "\u20ac"));
}

// The FIX session's state on the status line is said in the trader's language: on a German desk
// it read "Broker session online" and, after the broker's logout, "Broker session offline — …".
TEST_F(TradingDeskTest, TheFixSessionStateReadsInTheTradersLanguage) {
    setCurrentLocale(QStringLiteral("de"));
    const EnglishDeskAfter restore;
    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitFor([&] {
        return window->statusBar()->currentMessage() == QStringLiteral("Broker-Session online");
    })) << window->statusBar()->currentMessage().toStdString();
    fix.acceptor.send("5", {{58, "Trading halted"}});
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::OffLine));
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(
        QStringLiteral("Broker-Session offline — der Broker hat die Session abgemeldet: Trading halted")))
        << window->statusBar()->currentMessage().toStdString();
}

// In Arabic the status bar reads right to left and its money still paints as written: the
// sign, the dollar, then the digits ("-$50.00", never "50.00$-"). One ES trip lost a point.
TEST_F(TradingDeskTest, TheArabicStatusBarPaintsItsMoneySignFirst) {
    const QTimeZone newYork("America/New_York");
    const auto nyMs = [&](int minute) {
        return QDateTime(QDate(2026, 12, 9), QTime(11, minute), newYork).toMSecsSinceEpoch();
    };
    ASSERT_TRUE(store->recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000.0, 0, QStringLiteral("in1"), 0,
                                    QStringLiteral("PAPER"), nyMs(0), QStringLiteral("PAPER"), QStringLiteral("in-1"), 1));
    ASSERT_TRUE(store->recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 4999.0, 0, QStringLiteral("out1"), 0,
                                    QStringLiteral("PAPER"), nyMs(1), QStringLiteral("PAPER"), QStringLiteral("out-1"),
                                    1));
    desk->lockout().setClock([now = nyMs(30)] { return now; });
    setCurrentLocale(QStringLiteral("ar"));
    const EnglishDeskAfter restore;
    ASSERT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    desk->refreshAccountReadouts();
    QLabel* day = window->dayPnlReadout();
    ASSERT_NE(day, nullptr);
    ASSERT_TRUE(day->text().startsWith(tr_("DAY"))) << day->text().toStdString();
    ASSERT_TRUE(day->text().contains(QStringLiteral("-$50.00"))) << day->text().toStdString();
    day->adjustSize();
    const QImage picture = day->grab().toImage();
    const std::vector<QRect> runs = testkit::glyphRuns(picture, picture.pixel(0, 0));
    ASSERT_GE(runs.size(), 6u) << "-$50.00 and the caption";
    // Leftmost the minus, a short mark inside the dollar's height beside it.
    EXPECT_LT(runs[0].height(), runs[1].height()) << "the leftmost glyph is the sign";
    EXPECT_GT(runs[0].top(), runs[1].top()) << "the sign stands inside the dollar's height";
}

// The journal's file refuses a paper buy (a trigger aborts its checkpoint): the sale that
// follows on the tape must not be booked before it, or the journal would hold a short that the
// buy later "closes" before it opened. Both wait, in order, and go in once the file writes.
TEST_F(TradingDeskTest, APaperFillTheJournalRefusesHoldsTheLaterFillsOfItsSymbolInOrder) {
    PaperDesk& paper = PaperDesk::ensure(*window);
    paper.setStateId(QStringLiteral("refused-fill"));
    paper.ensurePaperEngine();
    TradeStore& journal = TradeStore::instance();
    JournalDb& file = *JournalDb::instance();
    ASSERT_TRUE(file.open());
    const QString symbol = QStringLiteral("ZZRF");
    struct Trigger {
        JournalDb& db;
        ~Trigger() { QSqlQuery(db.database()).exec(QStringLiteral("DROP TRIGGER IF EXISTS no_zzrf_buy")); }
    } trigger{file};
    ASSERT_TRUE(QSqlQuery(file.database())
                    .exec(QStringLiteral("CREATE TRIGGER no_zzrf_buy BEFORE INSERT ON open_trips WHEN NEW.symbol = "
                                         "'ZZRF' AND NEW.direction = 1 BEGIN SELECT RAISE(ABORT, 'refused by the "
                                         "test'); END")));
    const auto zzrfTrips = [&] {
        TradeFilter f;
        f.symbol = symbol;
        f.includeOpen = true;
        return journal.trades(f);
    };

    ASSERT_TRUE(paper.submitMarketOrder(QStringLiteral("BUY"), 1, symbol, false));
    paper.onLivePrints({symbol}, {100.0});
    ASSERT_TRUE(paper.submitMarketOrder(QStringLiteral("SELL"), 1, symbol, false));
    paper.onLivePrints({symbol}, {103.0});
    ASSERT_EQ(paper.engine()->positionFor(symbol).quantity, 0) << "the paper book itself filled both";
    ASSERT_NE(paper.journalFills(), nullptr);
    EXPECT_EQ(paper.journalFills()->waiting(), 2);
    EXPECT_TRUE(zzrfTrips().isEmpty()) << "no short was booked from the sale";

    QSqlQuery(file.database()).exec(QStringLiteral("DROP TRIGGER no_zzrf_buy"));
    paper.journalFills()->retry();
    EXPECT_EQ(paper.journalFills()->waiting(), 0);
    const QList<RoundTripTrade> trips = zzrfTrips();
    ASSERT_EQ(trips.size(), 1);
    EXPECT_EQ(trips.first().direction, 1);
    EXPECT_LE(trips.first().openMs, trips.first().closeMs);
    EXPECT_GT(trips.first().id, 0) << "in the file";
    ASSERT_EQ(trips.first().entryFills.size(), 1);
    ASSERT_EQ(trips.first().exitFills.size(), 1);
    EXPECT_EQ(trips.first().entryFills.first().qty, 1) << "the buy opened the trip";
    EXPECT_EQ(trips.first().exitFills.first().qty, -1);
}

// Crude bought on paper at 10 and flattened with the tape at -5: the journal books the sale
// at -5.005, and the trip's loss is 15.005 a barrel on 1000 barrels. It once refused the
// sale, and every later crude fill waited behind it.
TEST_F(TradingDeskTest, APaperCrudeTripClosedBelowZeroIsJournaledWithItsLoss) {
    PaperDesk& paper = PaperDesk::ensure(*window);
    paper.setStateId(QStringLiteral("crude-below-zero"));
    paper.ensurePaperEngine();
    TradeStore& journal = TradeStore::instance();
    ASSERT_TRUE(JournalDb::instance()->open());
    const QString symbol = QStringLiteral("CL");
    ASSERT_TRUE(paper.submitMarketOrder(QStringLiteral("BUY"), 1, symbol, false));
    paper.onLivePrints({symbol}, {10.0});
    paper.onLivePrints({symbol}, {-5.0});
    desk->flattenAllPositions(); // at market, half a tick through the print
    ASSERT_EQ(paper.engine()->positionFor(symbol).quantity, 0);
    ASSERT_NE(paper.journalFills(), nullptr);
    EXPECT_EQ(paper.journalFills()->waiting(), 0);
    TradeFilter f;
    f.symbol = symbol;
    f.includeOpen = true;
    const QList<RoundTripTrade> trips = journal.trades(f);
    ASSERT_EQ(trips.size(), 1);
    const RoundTripTrade& t = trips.first();
    EXPECT_FALSE(t.isOpen());
    EXPECT_DOUBLE_EQ(t.avgEntryPx(), 10.0);
    EXPECT_NEAR(t.avgExitPx(), -5.005, 1e-9);
    EXPECT_DOUBLE_EQ(t.multiplier, 1000.0);
    EXPECT_NEAR(t.grossPnl, -15005.0, 1e-6);
    EXPECT_LT(t.netPnl, -15005.0 + 1e-6) << "fees only add to the loss";
}

// A coin under a cent on paper, as the desk says it and as F2 closes it: its fill is said with
// every digit, and flatten-all sells at its own last print, not half a cent through it.
TEST_F(TradingDeskTest, ACoinUnderACentIsSaidAndFlattenedInItsOwnSteps) {
    SquawkEngine* squawk = SquawkEngine::instance();
    auto* voice = new testkit::RecordingVoice;
    squawk->setVoice(voice);
    qint64 now = 1'800'000'000'000;
    squawk->setClockForTest([&now] { return now; });
    const auto heard = [&] {
        for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
            now += squawk->pumpArmedInForTest();
            squawk->pumpForTest();
        }
        return voice->said.isEmpty() ? QString() : voice->said.last();
    };
    PaperDesk& paper = PaperDesk::ensure(*window);
    paper.setStateId(QStringLiteral("coin-under-a-cent"));
    PaperTradingEngine& engine = paper.ensurePaperEngine();
    const QString pepe = QStringLiteral("PEPEUSDT");

    paper.onLivePrints({pepe}, {0.00000905});
    ASSERT_NE(paper.ladderLimit(pepe, true, 1000, 0.00000899, 0, 0, 0.0, 0), 0u);
    paper.onLivePrints({pepe}, {0.00000899});
    ASSERT_EQ(engine.positionFor(pepe).quantity, 1000);
    EXPECT_NEAR(engine.positionFor(pepe).averagePrice, 0.00000899, 1e-14);
    const QString fill = heard();
    EXPECT_TRUE(fill.contains(QStringLiteral(" zero point zero zero zero zero zero eight nine nine"))) << fill.toStdString();

    paper.onLivePrints({pepe}, {0.000009505});
    voice->said.clear();
    desk->flattenAllPositions();
    paper.onLivePrints({pepe}, {0.000009505});
    ASSERT_EQ(engine.positionFor(pepe).quantity, 0);
    const QList<PaperFill> fills = engine.fillsSince(0);
    ASSERT_FALSE(fills.isEmpty());
    EXPECT_FALSE(fills.last().buy);
    EXPECT_NEAR(fills.last().price, 0.0000095, 1e-14) << "half a step of 1e-8 through the print";
    // Sold at 0.0000095 after buying at 0.00000899: 51 steps of 1e-8.
    const QString flat = heard();
    EXPECT_TRUE(flat.contains(QStringLiteral("plus fifty-one ticks"))) << flat.toStdString();

    // The command bar's market order and the ladder's flatten reach the book the same way.
    ASSERT_TRUE(paper.submitMarketOrder(QStringLiteral("BUY"), 1000, pepe, false));
    paper.onLivePrints({pepe}, {0.000009505});
    ASSERT_EQ(engine.positionFor(pepe).quantity, 1000);
    EXPECT_NEAR(engine.fillsSince(0).last().price, 0.00000951, 1e-14);
    paper.ladderFlatten(pepe);
    paper.onLivePrints({pepe}, {0.000009505});
    ASSERT_EQ(engine.positionFor(pepe).quantity, 0);
    EXPECT_NEAR(engine.fillsSince(0).last().price, 0.0000095, 1e-14);

    squawk->setVoice(nullptr);
    squawk->setClockForTest({});
}

// The broker-book check listed a position the broker holds with six significant digits: a
// million-lot coin position read "1e+06", 1,234,567 read "1.23457e+06". Each line reads the size
// as the positions table writes it.
TEST_F(TradingDeskTest, TheBrokerBookCheckSaysEachPositionWhole) {
    fixtest::FixWorld fix;
    desk->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*desk->session(), FixSession::State::Online));
    const struct {
        const char* symbol;
        double netQty;
        const char* said;
    } cases[] = {
        {"SHIB", 1000000, "SHIB — the broker says 1000000"},
        {"DOGE", -1234567, "DOGE — the broker says -1234567"},
        {"BTC", 2.5, "BTC — the broker says 2.5"},
    };
    FixSession::ReconcileReport report;
    for (const auto& c : cases)
        report.posMismatch.append({QString::fromLatin1(c.symbol), c.netQty, false, 0});
    emit desk->session()->reconciliationCompleted(report);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* b : window->findChildren<QMessageBox*>())
                if (b->windowTitle() == QStringLiteral("Broker book check") &&
                    b->detailedText().contains(QStringLiteral("SHIB")))
                    box = b;
            return box != nullptr;
        },
        testkit::kMustHappenMs));
    const QStringList lines = box->detailedText().split(QLatin1Char('\n'));
    for (const auto& c : cases)
        EXPECT_TRUE(lines.contains(QStringLiteral("  ") + QString::fromUtf8(c.said)))
            << c.symbol << ": " << box->detailedText().toStdString();
}
