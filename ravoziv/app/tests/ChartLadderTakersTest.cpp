// The requests the primary chart and the primary ladder send out of their menus, handles and
// chips, in the full window the terminal builds: every one has a taker, and the ones that move
// money or the window's symbol do what the trader asked (a paper order dragged or clicked on the
// chart reaches the paper book and, moved, the vitals as a ladder's move does; the ladder's
// session chip flips the window between the US and the Eurex session; the studies button opens
// the Custom Studies menu).
#include "app/Subsystems.h"
#include "chart/Chart.h"
#include "chart/ChartEvents.h"
#include "chart/ChartDock.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionTargets.h"
#include "shell/menus/MenuBar.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"

#include "ShellWindows.h"
#include "SignalReceivers.h"
#include "TerminalWorld.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

class ChartLadderTakersTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        if (window->symbolBus())
            window->symbolBus()->setSymbol(QStringLiteral("ES"));
    }
    void TearDown() override {
        window.reset();
        core.reset();
    }
    Chart* chart() {
        if (!PrimaryChartRegistry::of(*window)->primary())
            window->openPanel(QStringLiteral("chartV3"));
        return PrimaryChartRegistry::of(*window)->primary();
    }
    LadderWidget* ladder() {
        DomLadderList* list = domLadders(*core);
        if (!list || !list->primary())
            window->openPanel(QStringLiteral("domV2"));
        list = domLadders(*core);
        return list ? list->primary() : nullptr;
    }

    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

// The signals named "...Requested" that the class itself declares, without a receiver.
QStringList untakenRequests(const QObject* object) {
    QStringList untaken;
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Signal || !m.name().endsWith("Requested"))
            continue;
        if (!testkit::signalHasReceiver(object, m))
            untaken << QString::fromLatin1(m.methodSignature());
    }
    return untaken;
}

TEST_F(ChartLadderTakersTest, EveryRequestOfThePrimaryChartAndLadderHasATaker) {
    Chart* c = chart();
    LadderWidget* dom = ladder();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(dom, nullptr);
    const struct {
        const char* name;
        const QObject* object;
    } hosts[] = {{"primary chart", &c->events()}, {"primary ladder", dom}};
    for (const auto& h : hosts) {
        const QStringList untaken = untakenRequests(h.object);
        EXPECT_TRUE(untaken.isEmpty()) << h.name << " requests nobody takes:\n"
                                       << untaken.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ChartLadderTakersTest, APaperOrderMovedOrClickedOnTheChartReachesTheBookAndTheVitals) {
    Chart* c = chart();
    ASSERT_NE(c, nullptr);
    c->setSymbol(QStringLiteral("ES"));
    PaperTradingEngine& book = PaperDesk::ensure(*window).ensurePaperEngine();
    book.onLiveTrade(QStringLiteral("ES"), 5010.0);
    const quint64 id = book.submit(QStringLiteral("ES"), true, 1, 5000.0, false, 0, 0, 0.25);
    ASSERT_NE(id, 0u);

    ActionTargets& targets = ActionTargets::of(*core);
    QStringList moved;
    const auto vitals = targets.orderMoved;
    targets.orderMoved = [&moved, vitals](ShellHost& w, const QString& symbol) {
        moved << symbol;
        if (vitals)
            vitals(w, symbol);
    };

    emit c->events().modifyOrderRequested(id, 4990.0);
    QList<PaperOrder> orders = book.ordersFor(QStringLiteral("ES"));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_DOUBLE_EQ(orders.first().price, 4990.0);
    EXPECT_EQ(moved, QStringList{QStringLiteral("ES")}) << "a move the book took counts for the vitals";

    // A handle the book does not know moves nothing and counts nothing.
    emit c->events().modifyOrderRequested(id + 1000, 4980.0);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_DOUBLE_EQ(book.ordersFor(QStringLiteral("ES")).first().price, 4990.0);

    emit c->events().cancelOrderRequested(id);
    EXPECT_TRUE(book.ordersFor(QStringLiteral("ES")).isEmpty());
    EXPECT_EQ(moved.size(), 1) << "a cancel is not a move";
}

// The chart header's studies button pops the Custom Studies menu up where it was pressed.
TEST_F(ChartLadderTakersTest, TheStudiesButtonPopsTheCustomStudiesMenuUp) {
    Chart* c = chart();
    ASSERT_NE(c, nullptr);
    QAction* top = menus::findEntry(window->menuBar(), QStringLiteral("Custom &Studies"));
    ASSERT_TRUE(top && top->menu());
    EXPECT_FALSE(top->menu()->isVisible());
    emit c->events().studiesMenuRequested(QPoint(120, 140));
    EXPECT_TRUE(top->menu()->isVisible());
    EXPECT_EQ(top->menu()->pos(), QPoint(120, 140));
    top->menu()->hide();
}

TEST_F(ChartLadderTakersTest, ThePrimaryLaddersSessionChipFlipsTheWindow) {
    LadderWidget* dom = ladder();
    ASSERT_NE(dom, nullptr);
    SymbolBus* bus = window->symbolBus();
    ASSERT_NE(bus, nullptr);
    bus->setSymbol(QStringLiteral("ES"));
    emit dom->sessionFlipRequested();
    EXPECT_EQ(bus->symbol(), QStringLiteral("FDAX"));
    emit dom->sessionFlipRequested();
    EXPECT_EQ(bus->symbol(), QStringLiteral("ES"));
}

} // namespace
} // namespace quorvane
