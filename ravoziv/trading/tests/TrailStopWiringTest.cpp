// The trailing stop in the window, against the real paper desk fed by the kit's gateway and
// armed by a real ladder: the bracket's stop walked up one modify per improvement and never
// down, a refusal of the book, a stop that stops working, the lockout refused and answered,
// all with the dock hidden; and with the FIX route online the broker receives nothing of it.
#include "trading/planning/PlanningWiring.h"

#include <DockWidget.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QSettings>
#include <QSignalSpy>

#include <vector>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include "FixTestWorld.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "data/BarCache.h"
#include "data/SnapshotStore.h"
#include "film/FilmRoom.h"
#include "film/GameFilmWindow.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomRouting.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/PanelDocks.h"
#include "trading/TradingDesk.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/panels/OrderEntryWindow.h"
#include "trading/panels/TradingPanels.h"
#include "trading/planning/PositionSizingWindow.h"
#include "trading/planning/TrailStopWindow.h"
#include "trading/risk/RiskLockout.h"

using namespace quorvane;

namespace {

class TrailStopWiringTest : public testkit::TerminalFixture {
protected:
    // The real paper desk publishes its working orders to the process snapshot store: left there,
    // they are the rows of the next test's orders panel.
    // A dock built here is never placed, so its window does not own it: left alive, its armed
    // ladder would still be a ladder of the application in the next test.
    void TearDown() override {
        SnapshotStore::instance().clear();
        for (const QPointer<ads::CDockWidget>& dock : m_docks)
            delete dock.data();
    }
    QWidget* build(AppCore& core, ShellHost& window, const char* key) {
        ads::CDockWidget* dock = window.panelDocks()->newDock(QString::fromLatin1(key));
        m_docks.emplace_back(dock);
        const DockBuilder* builder = core.dockBuilders().find(QString::fromLatin1(key));
        EXPECT_NE(builder, nullptr) << key;
        return builder ? (*builder)(window, dock) : nullptr;
    }
    // A click on the ladder's ARM switch once it is laid out and painted at a ladder's size, as a
    // shown one would be: its parents too, or their layouts hand the ladder its floor again.
    static bool clickArm(LadderWidget* ladder) {
        const QSize oldSize = ladder->size();
        for (QWidget* w = ladder; w; w = w->parentWidget())
            w->resize(800, 1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ladder->resize(800, 1000);
        QResizeEvent resized(ladder->size(), oldSize);
        QCoreApplication::sendEvent(ladder, &resized);
        if (!ladder->renderRasterFrame() || ladder->hitRect(DomLadderTypes::Hit::Arm).isEmpty())
            return false;
        const QPointF at = ladder->hitRect(DomLadderTypes::Hit::Arm).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, ladder->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(ladder, &e);
        }
        return true;
    }
    void print(double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                .arg(price, 0, 'f', 2));
    }

private:
    std::vector<QPointer<ads::CDockWidget>> m_docks;
};

// Thirty one-minute bars ending at `nowMs` whose lows are all `low`: the swing-low trail sits at it.
std::vector<QuorvaneBar> wiringBars(double low, int64_t nowMs) {
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < 30; ++i) {
        QuorvaneBar b{};
        b.time = nowMs / 1000 - 60 * (29 - i);
        b.low = low;
        b.open = b.close = low + 5;
        b.high = low + 6;
        bars.push_back(b);
    }
    return bars;
}

TEST_F(TrailStopWiringTest, TheRealPaperDeskWalksItsStopAndNothingReachesTheBroker) {
    QSettings().clear();
    QFile::remove(PaperTradingEngine::stateFilePathFor(QStringLiteral("trailwire")));
    BarCache::instance().clearForTest();
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    registerPaper(core);
    registerPlanning(core);
    for (const char* key : {"trailStop", "positionSizing", "bracketTemplate", "tradePlan", "twapSlicer"})
        EXPECT_NE(core.dockBuilders().find(QString::fromLatin1(key)), nullptr) << key;
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    PaperDesk* desk = PaperDesk::of(window);
    ASSERT_NE(desk, nullptr);
    desk->setStateId(QStringLiteral("trailwire"));
    JournalDb db(sandbox.path(QStringLiteral("trail/journal.db")));
    TradeStore store(db);
    auto* trading = new TradingDesk(window, db, store);

    auto* dom = qobject_cast<LadderWidget*>(build(core, window, "domV2"));
    ASSERT_NE(dom, nullptr);
    auto* trail = qobject_cast<TrailStopWindow*>(build(core, window, "trailStop"));
    ASSERT_NE(trail, nullptr);
    auto* wiring = trail->findChild<TrailStopWiring*>();
    ASSERT_NE(wiring, nullptr);
    int64_t offset = 0;
    double low = 4992;
    trail->setClockForTest([&offset] { return QDateTime::currentMSecsSinceEpoch() + offset; });
    trail->setBarSourceForTest(
        [&](int, uint64_t) { return wiringBars(low, QDateTime::currentMSecsSinceEpoch() + offset); });
    trail->methodCombo()->setCurrentIndex(3);
    std::vector<std::pair<quint64, double>> requests;
    QObject::connect(trail, &TrailStopWindow::modifyOrderRequested, trail,
                     [&requests](quint64 id, double price) { requests.emplace_back(id, price); });
    QSignalSpy answers(wiring, &TrailStopWiring::modifyAnswered);

    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ASSERT_EQ(trail->symbol(), QStringLiteral("ES"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); }, 5000));

    // A long of 1 from the ladder with a bracket 40 ticks either side: the stop rests at 4990.
    emit dom->marketOrderRequested(QStringLiteral("ES"), true, 1, 40, 40, 0.25, 0);
    print(5000.00);
    PaperTradingEngine* book = desk->engine();
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(
        testkit::WsGateway::waitFor([&] { return book->positionFor(QStringLiteral("ES")).quantity == 1; }, 5000));
    const auto stopPrice = [&] {
        for (const PaperOrder& o : book->ordersFor(QStringLiteral("ES")))
            if (o.kind == QLatin1String("STP"))
                return o.price;
        return 0.0;
    };
    ASSERT_DOUBLE_EQ(stopPrice(), 4990.0);
    EXPECT_EQ(trail->gateVerdict(), QStringLiteral("off - trailing is opt-in"));

    // The FIX route comes online after the entry; nothing the trail does reaches it.
    fixtest::FixWorld fix;
    trading->setupFixSession(fix.config, true);
    ASSERT_TRUE(fix.waitState(*trading->session(), FixSession::State::Online));
    const int framesBefore = static_cast<int>(fix.acceptor.received().size());

    // The ladder, holding a book, is armed by its own chip; the trail hears it.
    QJsonArray bids, asks;
    for (int i = 0; i < 10; ++i) {
        bids.append(QJsonObject{{"price", 5000.75 - 0.25 * i}, {"size", 10 + i}});
        asks.append(QJsonObject{{"price", 5001.00 + 0.25 * i}, {"size", 10 + i}});
    }
    dom->ingestDepthSnapshot(QStringLiteral("ES"), QJsonObject{{"bids", bids}, {"asks", asks}});
    QSignalSpy armSpy(dom, &LadderWidget::armedChanged);
    ASSERT_TRUE(clickArm(dom));
    ASSERT_TRUE(dom->armed());
    EXPECT_EQ(armSpy.count(), 1);
    EXPECT_FALSE(trail->isVisible()) << "the trail's dock is not shown";

    trail->trailCheck()->setChecked(true);
    ASSERT_EQ(requests.size(), 1u) << trail->gateVerdict().toStdString();
    EXPECT_DOUBLE_EQ(stopPrice(), 4992.0);
    EXPECT_EQ(trail->movesSent(), 1);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_TRUE(answers.at(0).at(1).toBool());

    // Better levels walk it up, one modify each; a worse one never brings it down.
    struct Step {
        double low;
        double stop;
        std::size_t requests;
    };
    const Step steps[] = {{4995, 4995, 2}, {4993, 4995, 2}, {4996.5, 4996.5, 3}, {4980, 4996.5, 3}};
    for (const Step& s : steps) {
        offset += 2500;
        low = s.low;
        print(5001.00);
        ASSERT_TRUE(testkit::WsGateway::waitFor(
            [&] { return book->positionFor(QStringLiteral("ES")).markPrice == 5001.0; }, 5000));
        BarCache::instance().clearForTest();
        trail->recompute();
        EXPECT_EQ(requests.size(), s.requests) << s.low << " " << trail->gateVerdict().toStdString();
        EXPECT_DOUBLE_EQ(stopPrice(), s.stop) << s.low;
    }
    EXPECT_EQ(trail->movesSent(), 3);
    EXPECT_TRUE(trail->trailArmed());

    // An order the book does not hold: refused by the book and answered once.
    const int before = answers.count();
    wiring->onModify(987654, 4997.0);
    ASSERT_EQ(answers.count(), before + 1);
    EXPECT_FALSE(answers.last().at(1).toBool());
    EXPECT_EQ(answers.last().at(2).toString(), QStringLiteral("the paper book refused the modify"));

    // The stop is cancelled at the book: trailing goes off and names why.
    const quint64 stopId = trail->protectiveStopId();
    ASSERT_NE(stopId, 0u);
    ASSERT_TRUE(desk->ladderCancel(stopId));
    EXPECT_FALSE(trail->trailArmed());
    EXPECT_EQ(trail->disarmReason(), QStringLiteral("the protective stop is no longer working"));

    // Under the lockout the wiring refuses without touching the book, and still answers.
    const QList<PaperOrder> ordersBefore = book->ordersFor(QStringLiteral("ES"));
    trading->lockout().enter(-600, 500, false);
    ASSERT_TRUE(trading->riskLocked());
    EXPECT_EQ(trail->gateVerdict().left(3), QStringLiteral("off"));
    const quint64 target = ordersBefore.isEmpty() ? 1 : ordersBefore.front().id;
    wiring->onModify(target, 5003.0);
    EXPECT_FALSE(answers.last().at(1).toBool());
    EXPECT_EQ(answers.last().at(2).toString(), QStringLiteral("risk lockout - nothing leaves the terminal"));
    const QList<PaperOrder> ordersAfter = book->ordersFor(QStringLiteral("ES"));
    ASSERT_EQ(ordersAfter.size(), ordersBefore.size());
    for (qsizetype i = 0; i < ordersAfter.size(); ++i)
        EXPECT_DOUBLE_EQ(ordersAfter[i].price, ordersBefore[i].price);

    // With the paper desk gone the request is still answered, once.
    trading->lockout().exit();
    const int beforeGone = answers.count();
    delete desk;
    wiring->onModify(target, 5003.0);
    ASSERT_EQ(answers.count(), beforeGone + 1);
    EXPECT_EQ(answers.last().at(2).toString(), QStringLiteral("the paper desk is gone"));

    ASSERT_TRUE(fix.caughtUp());
    for (const auto& r : fix.acceptor.received().mid(framesBefore))
        EXPECT_TRUE(r.type() == "0" || r.type() == "1" || r.type() == "5")
            << "the broker received " << r.type().toStdString();
    trading->setupFixSession(fix.config, false);
}

// A drill in the film room armed on ES trades the film's own book: it never arms a trail that
// walks the live paper desk's stop on ES, nor keeps one running once the live ladder is disarmed.
TEST_F(TrailStopWiringTest, ADrillsArmedLadderNeverArmsTheLiveTrail) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    registerPaper(core);
    registerPlanning(core);
    registerFilmRoom(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    const int64_t from = QDateTime::currentMSecsSinceEpoch() - 3600000;
    window.openGameFilm("es", from, from + 600000, true, "drill", false, 0);
    GameFilmWindow* film = nullptr;
    for (const ExtraPanel& record : window.panelDocks()->extraPanels().records())
        if (auto* f = qobject_cast<GameFilmWindow*>(record.widget))
            film = f;
    ASSERT_NE(film, nullptr);
    LadderWidget* drill = film->ladder();
    ASSERT_EQ(drill->symbol(), QStringLiteral("ES"));
    ASSERT_TRUE(clickArm(drill));
    ASSERT_TRUE(drill->armed()) << "the drill's ladder is armed for the drill";
    auto* trail = qobject_cast<TrailStopWindow*>(build(core, window, "trailStop"));
    ASSERT_NE(trail, nullptr);
    auto* wiring = trail->findChild<TrailStopWiring*>();
    ASSERT_NE(wiring, nullptr);
    // The trail follows the window's symbol once it is built.
    core.symbolBus()->setSymbol(QStringLiteral("NQ"));
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ASSERT_EQ(trail->symbol(), QStringLiteral("ES"));

    EXPECT_FALSE(wiring->laddersArmed()) << "the drill armed the live trail";
    // A ladder of the window's own on ES, wired to its trading as the docks wire theirs.
    LadderWidget* live = makeLadder(nullptr, &window);
    live->setSymbol(QStringLiteral("ES"));
    wireDomTrading(window, live);
    ASSERT_TRUE(clickArm(live));
    ASSERT_TRUE(live->armed());
    EXPECT_TRUE(wiring->laddersArmed()) << "the live ladder arms it";
    ASSERT_TRUE(clickArm(live));
    ASSERT_FALSE(live->armed());
    EXPECT_TRUE(drill->armed());
    EXPECT_FALSE(wiring->laddersArmed()) << "the live ladder disarmed, the trail ran on by the drill's";
}

TEST_F(TrailStopWiringTest, TheSizerHandsItsCountToTheTicketOfTheSameInstrumentOnly) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    registerPlanning(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.symbolBus()->setSymbol(QStringLiteral("AAPL"));
    auto* ticket = qobject_cast<OrderEntryWindow*>(build(core, window, "orderEntry"));
    ASSERT_NE(ticket, nullptr);
    auto* sizer = qobject_cast<PositionSizingWindow*>(build(core, window, "positionSizing"));
    ASSERT_NE(sizer, nullptr);
    ticket->symbolBox()->setEditText(QStringLiteral("AAPL"));
    sizer->sendButton()->click();
    EXPECT_EQ(ticket->qtyBox()->value(), 250);

    // The desk moves to ES while the ticket still shows AAPL: 5 ES never become 5 AAPL.
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ASSERT_EQ(sizer->shares(), 5);
    sizer->sendButton()->click();
    EXPECT_EQ(ticket->qtyBox()->value(), 250);
    EXPECT_TRUE(ticket->logText().contains(QStringLiteral("not applied")));
    ticket->symbolBox()->setEditText(QStringLiteral("ES"));
    sizer->sendButton()->click();
    EXPECT_EQ(ticket->qtyBox()->value(), 5);
}

} // namespace
