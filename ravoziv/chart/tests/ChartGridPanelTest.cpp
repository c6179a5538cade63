// The chart grid: its templates and the panes they keep or make, the link groups between panes,
// the studies saved for the workspace, the history it asks for, the theme it hands on, and its
// dock on a window (the fetcher, the trade fan-out, the saved studies, the picture).
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartFrameCaches.h"
#include "ChartTestBars.h"
#include "HttpService.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "chart/ChartEvents.h"
#include "chart/ChartParts.h"
#include "chart/ChartPartsPointer.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartSeries.h"
#include "chart/ChartTape.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "chart/ChartTheme.h"
#include "chart/grid/ChartGridDock.h"
#include "chart/grid/ChartGridPanel.h"
#include "chart/grid/ChartLinkBus.h"
#include "core/Theme.h"
#include "data/FeedReceivers.h"
#include "data/SnapshotStore.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/TimeframeBus.h"
#include "KeptPictures.h"

#include <DockWidget.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace quorvane;
using namespace quorvane::charttest;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;

namespace {

// The condition is tested before each round, and processEvents runs here on the test's own thread,
// so timers and replies can land between two tests of it. It is asked once more after the loop, so
// something that came true in the last round still counts. That also means done can be called
// again after it has returned true, and it must not change anything.
bool gridWaitUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The symbols come in pane order, so comparing the whole list checks the number of panes and their
// places in one go.
QStringList paneSymbols(const ChartGridPanel& grid) {
    QStringList out;
    for (int i = 0; i < grid.paneCount(); ++i)
        out.append(grid.pane(i)->symbol());
    return out;
}

// A plain processEvents called from the test body does not carry out a deleteLater posted at the
// same loop level, so that event type is sent by name first. The second call then delivers
// whatever the destructors posted. Without this, a pane waiting for deletion would still look
// alive.
void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class ChartGridPanelTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // The store is one instance shared by the tests of the process. The picture test below
        // fills it with bars for the same four symbols, so it is emptied on both sides of each
        // test.
        SnapshotStore::instance().clear();
    }
    void TearDown() override {
        SnapshotStore::instance().clear();
        // A grid left alive keeps asking for its panes' history, from the next test's service.
        int alive = 0;
        // allWidgets also lists widgets that were never shown and have no parent, which is what
        // most grids here are. A grid whose deletion is still waiting in the event queue counts as
        // alive too.
        for (QWidget* w : QApplication::allWidgets())
            alive += qobject_cast<ChartGridPanel*>(w) ? 1 : 0;
        EXPECT_EQ(alive, 0) << "grids outlived the test";
    }
};

// A grid's dock made by the window's keyed docks is never placed, so no window owns it: the test
// does, the dock declared after the window it was made for.
using OwnedDock = std::unique_ptr<ads::CDockWidget>;

} // namespace

TEST_F(ChartGridPanelTest, StartsAsTwoByTwoOnFourSymbolsWithTheFirstPaneActive) {
    ChartGridPanel grid(&engine);
    EXPECT_EQ(grid.gridTemplate(), ChartGridPanel::TwoByTwo);
    EXPECT_EQ(paneSymbols(grid), QStringList({"ES", "NQ", "AAPL", "SPY"}));
    EXPECT_EQ(grid.timeframe(), QStringLiteral("1m"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid.pane(i)->timeframe(), QStringLiteral("1m")) << i;
    EXPECT_EQ(grid.activePane(), grid.pane(0));
    // An index just past the end or below zero gives a null pane, so a caller can probe without
    // checking the count first.
    EXPECT_EQ(grid.pane(4), nullptr);
    EXPECT_EQ(grid.pane(-1), nullptr);

    QSplitter* tree = grid.tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->orientation(), Qt::Vertical);
    ASSERT_EQ(tree->count(), 2);
    // Panes lie in reading order: row r holds panes r * 2 and r * 2 + 1, so row 1 holds panes 2
    // and 3.
    for (int r = 0; r < 2; ++r) {
        auto* row = qobject_cast<QSplitter*>(tree->widget(r));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->orientation(), Qt::Horizontal);
        EXPECT_EQ(row->handleWidth(), 1);
        EXPECT_FALSE(row->childrenCollapsible());
        EXPECT_EQ(row->widget(0), grid.pane(r * 2)->widget());
        EXPECT_EQ(row->widget(1), grid.pane(r * 2 + 1)->widget());
    }
    EXPECT_GE(grid.pane(0)->widget()->minimumWidth(), 220);
    EXPECT_GE(grid.pane(0)->widget()->minimumHeight(), 160);
}

TEST_F(ChartGridPanelTest, TemplateSwitchesKeepPanesAddDefaultsAndDropTheSurplus) {
    ChartGridPanel grid(&engine);
    // CL is not the symbol pane 1 starts with (NQ), so a pane kept through the switch can be told
    // from one made again with its default.
    grid.pane(1)->setSymbol(QStringLiteral("CL"));
    const ChartPartsPointer kept(*grid.pane(1));

    grid.applyTemplate(ChartGridPanel::SixByThree);
    flushDeferredDeletes();
    // New panes take their symbol from a cycle of six: ES, NQ, AAPL, SPY, ES, NQ. Pane 13 gives 13
    // % 6 = 1, so NQ, and pane 8 gives 2, so AAPL. Only pane 1 breaks the pattern, since it was
    // kept with CL.
    const QStringList wall = {"ES", "CL", "AAPL", "SPY", "ES", "NQ", "ES",   "NQ", "AAPL",
                              "SPY", "ES", "NQ", "ES", "NQ",   "AAPL", "SPY", "ES", "NQ"};
    EXPECT_EQ(paneSymbols(grid), wall);
    EXPECT_EQ(grid.pane(1), kept.get()) << "the first four panes survive the switch";
    ASSERT_EQ(grid.tree()->count(), 6);
    for (int c = 0; c < 6; ++c) {
        auto* column = qobject_cast<QSplitter*>(grid.tree()->widget(c));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->orientation(), Qt::Vertical);
        ASSERT_EQ(column->count(), 3);
        // This template fills column by column, unlike the two by two grid. Column c starts at
        // pane c * 3, so the bottom of column 5 is pane 17, the last of the 18.
        EXPECT_EQ(column->widget(2), grid.pane(c * 3 + 2)->widget());
    }

    grid.applyTemplate(ChartGridPanel::ThreeByTwo);
    flushDeferredDeletes();
    EXPECT_EQ(grid.paneCount(), 6);
    const ChartPartsPointer third(*grid.pane(3));
    // The signal is raised by hand in place of a click. It makes pane 3 active, a pane the single
    // template below has no room for.
    emit third->events().activated();
    EXPECT_EQ(grid.activePane(), third.get());
    // The pointers are gathered before the switch, because pane(i) can no longer reach the surplus
    // panes afterwards. Each pointer turns empty when its pane is deleted, which is how the
    // deletion is seen.
    QList<ChartPartsPointer> surplus;
    for (int i = 1; i < 6; ++i)
        surplus.append(ChartPartsPointer(*grid.pane(i)));

    // The count and the active pane are checked before the flush: both must be right at once, even
    // while surplus panes may still be waiting for their deletion.
    grid.applyTemplate(ChartGridPanel::Single);
    EXPECT_EQ(grid.paneCount(), 1);
    EXPECT_EQ(grid.activePane(), grid.pane(0)) << "the active pane went, so pane 0 takes over";
    flushDeferredDeletes();
    for (const ChartPartsPointer& p : surplus)
        EXPECT_FALSE(p) << "surplus panes are deleted";

    grid.applyTemplate(42);
    EXPECT_EQ(grid.paneCount(), 1) << "an unknown template is a single pane";
    // The number is kept as it was given, not turned into Single, so a caller that reads
    // gridTemplate back must expect values outside the enum.
    EXPECT_EQ(grid.gridTemplate(), 42);
}

TEST_F(ChartGridPanelTest, LinkGroupsCarrySymbolAndCrosshairOnlyWithinTheGroup) {
    ChartGridPanel grid(&engine);
    ChartParts* a = grid.pane(0);
    ChartParts* b = grid.pane(1);
    ChartParts* loose = grid.pane(2);
    // Three cases side by side: two panes sharing group 2, one in group 0, which means no group,
    // and one alone in group 3. Pane 0 is also the active pane, which matters for the announcement
    // counted below.
    a->setChartLinkGroup(2);
    b->setChartLinkGroup(2);
    loose->setChartLinkGroup(0);
    grid.pane(3)->setChartLinkGroup(3);
    QSignalSpy active(&grid, &ChartGridPanel::activeSymbolChanged);

    // One call changes two panes: pane 0 directly and pane 1 through their group. Pane 1 is not
    // active, so its change must not add a second announcement.
    a->setSymbol(QStringLiteral("CL"));
    EXPECT_EQ(b->symbol(), QStringLiteral("CL"));
    EXPECT_EQ(loose->symbol(), QStringLiteral("AAPL"));
    EXPECT_EQ(grid.pane(3)->symbol(), QStringLiteral("SPY"));
    ASSERT_EQ(active.count(), 1) << "only the active pane's change is announced";
    EXPECT_EQ(active.at(0).at(0).toString(), QStringLiteral("CL"));

    // The crosshair travels as two separate signals, a fraction and a time in milliseconds, and
    // each is checked on its own for reaching group 2 and stopping there.
    emit a->events().crosshairFractionChanged(0.4);
    EXPECT_DOUBLE_EQ(b->view().crosshairFraction(), 0.4);
    EXPECT_NE(loose->view().crosshairFraction(), 0.4);
    emit a->events().crosshairTimeChanged(1765000000000);
    EXPECT_EQ(b->view().externalCrosshairMs(), 1765000000000);
    EXPECT_NE(loose->view().externalCrosshairMs(), 1765000000000);

    // A pane outside any group publishes nothing.
    loose->setSymbol(QStringLiteral("GC"));
    EXPECT_EQ(a->symbol(), QStringLiteral("CL"));
    // The lines above check that a pane without a group sends nothing. Here the bus itself speaks
    // for group 0, so the receiving side is checked as well.
    emit grid.linkBus()->symbolChanged(0, QStringLiteral("ZN"));
    EXPECT_EQ(loose->symbol(), QStringLiteral("GC")) << "group 0 never follows";
}

TEST_F(ChartGridPanelTest, StudiesAreSavedPerPaneAndRestoredIntoTheFirstPanes) {
    QByteArray saved;
    {
        // The first grid lives only in this block; the bytes are all that passes to the second
        // one.
        ChartGridPanel grid(&engine);
        grid.applyTemplate(ChartGridPanel::Three);
        grid.pane(0)->studies().addStudy(QStringLiteral("rsi"));
        grid.pane(1)->studies().addStudy(QStringLiteral("ema"));
        grid.pane(1)->studies().addStudy(QStringLiteral("rsi"));
        grid.pane(2)->studies().addStudy(QStringLiteral("ema"));
        saved = grid.serializeStudies();
    }
    const QJsonArray doc = QJsonDocument::fromJson(saved).array();
    ASSERT_EQ(doc.size(), 3);
    EXPECT_EQ(doc.at(1).toObject().value("symbol").toString(), QStringLiteral("NQ"));
    EXPECT_EQ(doc.at(1).toObject().value("studies").toArray().size(), 2);
    EXPECT_FALSE(saved.contains('\n')) << "written compact";

    ChartGridPanel grid(&engine);
    // The saved list has three entries and this grid has four panes. The study added here would
    // vanish if a restore cleared panes for which it has no entry.
    grid.pane(3)->studies().addStudy(QStringLiteral("ema"));
    grid.restoreStudies(saved);
    EXPECT_EQ(grid.pane(0)->studies().studyCount(), 1);
    EXPECT_EQ(grid.pane(1)->studies().studyCount(), 2);
    EXPECT_EQ(grid.pane(2)->studies().studyCount(), 1);
    EXPECT_EQ(grid.pane(3)->studies().studyCount(), 1) << "the fourth pane is left as it was";

    // An empty text, a text that does not parse, and valid JSON whose root is an object where a
    // list is expected. After each one pane 1 must still hold its two studies, neither cleared nor
    // doubled.
    for (const char* bad : {"", "{not json", "{\"studies\":[]}"}) {
        grid.restoreStudies(QByteArray(bad));
        EXPECT_EQ(grid.pane(1)->studies().studyCount(), 2) << bad;
    }
}

// A saved arrangement read back: good fields are applied, a field of the wrong type or out of
// range leaves that part as the grid has it, and more saved panes than the template holds are
// left out.
TEST_F(ChartGridPanelTest, ASavedLayoutComesBackAndABadFieldLeavesItsPartAlone) {
    QJsonObject saved;
    {
        ChartGridPanel grid(&engine);
        // Each part is moved away from what a new grid has: the template, one symbol (NQ to GC),
        // one timeframe (1m to 4h), a link group and the active pane. A part the restore skipped
        // would show up as the default below.
        grid.applyTemplate(ChartGridPanel::Three);
        grid.pane(1)->setSymbol(QStringLiteral("GC"));
        grid.pane(2)->setTimeframe(QStringLiteral("4h"));
        grid.pane(2)->setChartLinkGroup(3);
        emit grid.pane(2)->events().activated();
        saved = grid.saveLayout();
    }
    {
        ChartGridPanel grid(&engine);
        ASSERT_TRUE(grid.restoreLayout(saved));
        EXPECT_EQ(grid.gridTemplate(), int(ChartGridPanel::Three));
        EXPECT_EQ(paneSymbols(grid), (QStringList{"ES", "GC", "AAPL"}));
        EXPECT_EQ(grid.pane(2)->timeframe(), QStringLiteral("4h"));
        EXPECT_EQ(grid.pane(2)->chartLinkGroup(), 3);
        EXPECT_EQ(grid.activePane(), grid.pane(2));
    }
    // The parameters are raw JSON values instead of strings and numbers, so that a row of the
    // table can put a wrong type into any field.
    const auto pane = [](const QJsonValue& symbol, const QJsonValue& tf, const QJsonValue& group) {
        return QJsonObject{{"symbol", symbol}, {"timeframe", tf}, {"linkGroup", group}};
    };
    const struct {
        const char* what;
        QJsonObject layout;
    } bad[] = {
        {"a template out of range", {{"template", 99}, {"active", 7}}},
        {"a template as text", {{"template", "3"}}},
        {"a pane of wrong types", {{"panes", QJsonArray{pane(7, true, "2")}}}},
        {"empty texts, a group the menu lacks", {{"panes", QJsonArray{pane("", "", 9)}}}},
        {"more panes than the template",
         {{"panes",
           QJsonArray{pane("", "", 0), pane("", "", 0), pane("", "", 0), pane("", "", 0), pane("CL", "", 0)}}}},
    };
    // Each layout goes to a new grid, so a part left alone means the defaults checked here. In the
    // last row no template is given, the grid keeps its four panes, and the fifth entry, CL, must
    // not appear. The returned bool is checked only for the good layout above and the empty one
    // below.
    for (const auto& c : bad) {
        ChartGridPanel grid(&engine);
        grid.restoreLayout(c.layout);
        EXPECT_EQ(grid.gridTemplate(), int(ChartGridPanel::TwoByTwo)) << c.what;
        EXPECT_EQ(paneSymbols(grid), (QStringList{"ES", "NQ", "AAPL", "SPY"})) << c.what;
        EXPECT_EQ(grid.pane(0)->timeframe(), QStringLiteral("1m")) << c.what;
        EXPECT_EQ(grid.pane(0)->chartLinkGroup(), 0) << c.what;
        EXPECT_EQ(grid.activePane(), grid.pane(0)) << c.what;
    }
    ChartGridPanel grid(&engine);
    EXPECT_FALSE(grid.restoreLayout(QJsonObject())) << "an older build's store has none";
    flushDeferredDeletes();
}

// Where the dividers stood comes back as shares of the room the grid has when laid out; a list
// that does not fit its splitter (another template's, a torn or hand-edited one) or none at all
// (an older build's layout) leaves that splitter's even split.
TEST_F(ChartGridPanelTest, SavedDividersComeBackAsSharesAndABadListLeavesTheEvenSplit) {
    // The layout is restored before the grid has its size, as the saved shares have to wait for
    // the room they divide. The sizes are copied out because the grid is gone when the lambda
    // returns.
    const auto laidOut = [this](const QJsonObject& layout) {
        auto grid = std::make_unique<ChartGridPanel>(&engine);
        grid->restoreLayout(layout);
        grid->resize(900, 640);
        grid->show();
        // The null receiver means the layout requests of all widgets. Sending them now makes the
        // splitters take their final sizes before they are read, with no need to run the event
        // loop.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QList<int>> sizes;
        for (QSplitter* s : grid->splitters())
            sizes.append(s->sizes());
        return sizes;
    };
    // An empty layout gives the yardstick: the even split as this grid really lays it out, so no
    // pixel counts are written into the test. The three lists are the outer splitter first, then
    // its two rows.
    const QList<QList<int>> even = laidOut({});
    ASSERT_EQ(even.size(), 3);
    // Only the first list is wrong here, with three sizes for an outer splitter of two parts. The
    // row lists fit and must still be applied, so each list is judged by itself: 600 to 200 is 3
    // to 1, and the check below asks for more than 2 to 1.
    const QJsonArray tooMany{QJsonArray{300, 100, 100}, QJsonArray{600, 200}, QJsonArray{200, 600}};
    const struct {
        const char* what;
        QJsonValue splits;
        bool rowsEven; // the two rows keep the even split
    } cases[] = {
        {"none, as an older build writes", QJsonValue(), true},
        {"not a list", QStringLiteral("300 100"), true},
        {"a part more than the splitter", tooMany, false},
        {"a size of zero or below", QJsonArray{QJsonArray{300, 100}, QJsonArray{0, 200}, QJsonArray{-4, 600}}, true},
        {"sizes as text", QJsonArray{QJsonArray{300, 100}, QJsonArray{"600", "200"}, QJsonArray{"a", "b"}}, true},
    };
    for (const auto& c : cases) {
        QJsonObject layout{{"template", int(ChartGridPanel::TwoByTwo)}};
        if (!c.splits.isUndefined())
            layout.insert("splits", c.splits);
        const QList<QList<int>> sizes = laidOut(layout);
        ASSERT_EQ(sizes.size(), 3) << c.what;
        // Only the rows are compared with the even split. Some cases carry a valid list for the
        // outer splitter (300 and 100), so for that one just the number of parts is checked.
        if (c.rowsEven) {
            EXPECT_EQ(sizes.at(1), even.at(1)) << c.what;
            EXPECT_EQ(sizes.at(2), even.at(2)) << c.what;
        } else {
            EXPECT_GT(sizes.at(1).at(0), 2 * sizes.at(1).at(1)) << c.what;
        }
        EXPECT_EQ(sizes.at(0).size(), 2) << c.what;
    }
    // Saved at one size and laid out at another: each splitter keeps near its shares (what lies
    // beyond the panes' minimum is shared out by them).
    const QList<QList<int>> shares =
        laidOut({{"template", int(ChartGridPanel::TwoByTwo)},
                 {"splits", QJsonArray{QJsonArray{300, 100}, QJsonArray{600, 200}, QJsonArray{200, 600}}}});
    // The saved shares are 3 to 1. A quarter of 900 pixels is 225, close to the panes' minimum
    // width of 220 or more, so the ratio may come out a little under 3 and 2.5 is enough. Down the
    // grid a quarter of 640 is 160, already the least minimum height, so there only the order of
    // the two sizes is asked.
    EXPECT_GT(double(shares.at(1).at(0)) / shares.at(1).at(1), 2.5);
    EXPECT_GT(double(shares.at(2).at(1)) / shares.at(2).at(0), 2.5);
    EXPECT_GT(shares.at(0).at(0), shares.at(0).at(1));
    flushDeferredDeletes();
}

TEST_F(ChartGridPanelTest, ATimeframeForAllAsksOnceForEachPane) {
    ChartGridPanel grid(&engine);
    // The spy starts after the grid is built, so only requests caused by the calls below are
    // counted.
    QSignalSpy asked(&grid, &ChartGridPanel::historyRequested);
    // An empty timeframe is ignored: no pane asks for history and the grid keeps the one it had.
    grid.applyTimeframeToAll(QString());
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(grid.timeframe(), QStringLiteral("1m"));

    grid.applyTimeframeToAll(QStringLiteral("5m"));
    // Four and not eight: a pane asks for itself when its timeframe changes, and the panel relays
    // that request without adding its own.
    ASSERT_EQ(asked.count(), 4);
    QStringList symbols;
    for (const QList<QVariant>& call : asked) {
        symbols.append(call.at(0).toString());
        EXPECT_EQ(call.at(1).toString(), QStringLiteral("5m"));
    }
    EXPECT_EQ(symbols, QStringList({"ES", "NQ", "AAPL", "SPY"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid.pane(i)->timeframe(), QStringLiteral("5m"));

    // The active pane alone follows the timeframe bus.
    asked.clear();
    emit grid.pane(2)->events().activated();
    grid.setActiveTimeframe(QStringLiteral("15m"));
    EXPECT_EQ(grid.pane(2)->timeframe(), QStringLiteral("15m"));
    EXPECT_EQ(grid.pane(0)->timeframe(), QStringLiteral("5m"));
    EXPECT_EQ(grid.timeframe(), QStringLiteral("15m"));
    EXPECT_EQ(asked.count(), 1) << "the pane's own request is relayed";
}

TEST_F(ChartGridPanelTest, TheSameThemeTwiceRebuildsThePanesOnce) {
    ChartGridPanel grid(&engine);
    grid.resize(900, 600);
    // A frame is prepared in each pane first so that a recorded layer exists. Otherwise the check
    // that a new theme drops it would pass without the theme doing anything.
    for (int i = 0; i < grid.paneCount(); ++i)
        grid.pane(i)->scene().prepareFrame();
    const std::optional<ChartTheme> light = ChartTheme::preset(QStringLiteral("crt"));
    ASSERT_TRUE(light.has_value());

    grid.setChartTheme(*light);
    for (int i = 0; i < grid.paneCount(); ++i) {
        EXPECT_EQ(grid.pane(i)->themeSignature(), light->signature()) << i;
        EXPECT_FALSE(grid.pane(i)->frameCaches().layerRecorded()) << "a new theme drops the layer " << i;
        // Recording the layer again sets up the second call: if the same theme were applied anew,
        // this layer would be gone.
        grid.pane(i)->scene().prepareFrame();
        ASSERT_TRUE(grid.pane(i)->frameCaches().layerRecorded());
    }
    grid.setChartTheme(*light);
    for (int i = 0; i < grid.paneCount(); ++i)
        EXPECT_TRUE(grid.pane(i)->frameCaches().layerRecorded()) << "the same theme again touches nothing " << i;

    // A pane made later starts in the panel's theme.
    grid.applyTemplate(ChartGridPanel::ThreeByTwo);
    // Pane 5 is one of the two panes this template adds to the first four, so it was not there
    // when the theme was set.
    EXPECT_EQ(grid.pane(5)->themeSignature(), light->signature());
}

TEST_F(ChartGridPanelTest, LiveTradesReachThePanesOfTheirSymbol) {
    ChartGridPanel grid(&engine);
    TradeTickList batch;
    // The print carries the contract ESZ5 while pane 0 shows ES, so a futures contract has to
    // reach the pane of its root. AAPL matches as written. Pane 1 gets no print and its last price
    // stays at 0.
    batch.append({QStringLiteral("ESZ5"), 5000.25, 3, true, 0});
    batch.append({QStringLiteral("AAPL"), 231.5, 100, false, 0});
    grid.onLiveTrades(batch);
    EXPECT_DOUBLE_EQ(grid.pane(0)->series().lastTradePrice(), 5000.25);
    EXPECT_DOUBLE_EQ(grid.pane(2)->series().lastTradePrice(), 231.5);
    EXPECT_DOUBLE_EQ(grid.pane(1)->series().lastTradePrice(), 0.0);
}

// The fan-out hands the grid the feed's batches whole: a batch of symbols no pane shows leaves
// every pane alone, its print pacing too.
TEST_F(ChartGridPanelTest, ABatchOfSymbolsNoPaneShowsLeavesThePanesPrintPacingAlone) {
    ChartGridPanel grid(&engine);
    // The mark is cleared in each pane first, so if it is set afterwards the batch must have set
    // it.
    for (int i = 0; i < 4; ++i) {
        grid.pane(i)->framePacing().noteDirty();
        grid.pane(i)->framePacing().clearPrintedSinceTickForTest();
    }
    grid.onLiveTrades({TradeTick{QStringLiteral("CL"), 71.5, 2, false, 0},
                       TradeTick{QStringLiteral("GC"), 2400, 1, true, 0},
                       TradeTick{QStringLiteral("CL"), 71.25, 1, true, 0}});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(grid.pane(i)->symbol().toStdString());
        EXPECT_FALSE(grid.pane(i)->framePacing().printedSinceTick());
        EXPECT_TRUE(grid.pane(i)->series().tape().tapePrints().empty());
    }
}

TEST_F(ChartGridPanelTest, TheDockAsksTheServiceOnceForEachPaneAndTakesTradesFromTheFanOut) {
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    // The integer division drops the seconds, which gives the start of the current minute:
    // 1749650430 / 60 * 60 is 1749650400. The last bar of the answer is then the minute trading
    // now.
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    service.setHandler("/api/chart", [lastStart](const auto&) { return HttpReply::json(wavePayload(120, lastStart)); });

    // Three panes' studies were saved with the workspace.
    QJsonArray saved;
    {
        ChartGridPanel donor(&engine);
        donor.pane(0)->studies().addStudy(QStringLiteral("rsi"));
        saved = QJsonDocument::fromJson(donor.serializeStudies()).array();
        // Dropping the fourth entry leaves a list shorter than the grid, so pane 3 must come up
        // with no studies.
        saved.removeLast();
    }
    // The studies are read from the settings while the dock is being made, so they have to be
    // stored before that.
    QSettings().setValue(QStringLiteral("studies/chartGrid"), QJsonDocument(saved).toJson(QJsonDocument::Compact));

    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerChartGrid(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    const OwnedDock dock(createChartGridDock(window));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), QStringLiteral("chartGrid"));
    // Without this flag, closing the dock only hides it, and the grid keeps its panes for the next
    // time it is opened.
    EXPECT_FALSE(dock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
    auto* grid = qobject_cast<ChartGridPanel*>(dock->widget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(ChartGridRegistry::of(window)->grid, grid);
    EXPECT_EQ(grid->pane(0)->studies().studyCount(), 1) << "the saved studies came back";
    EXPECT_EQ(grid->pane(3)->studies().studyCount(), 0);
    EXPECT_EQ(grid->timeframe(), window.timeframeBus()->timeframe());

    ASSERT_TRUE(service.waitForRequests(4, 60000));
    // Waiting for the bars as well as the requests gives a surplus request time to arrive, and the
    // list below would then show it.
    ASSERT_TRUE(gridWaitUntil([&] { return grid->pane(3)->series().barCountForTest() == 120; }));
    QStringList asked;
    // Only the part up to the first ampersand is kept, that is the path and the symbol. The list
    // is sorted since the four requests may arrive in any order.
    for (const auto& r : service.requests())
        asked.append(QString(r.target).section(QLatin1Char('&'), 0, 0));
    asked.sort();
    EXPECT_EQ(asked, QStringList({"/api/chart?symbol=AAPL", "/api/chart?symbol=ES", "/api/chart?symbol=NQ",
                                  "/api/chart?symbol=SPY"}))
        << "one history request per pane";

    TradeTickList batch;
    batch.append({QStringLiteral("NQ"), 21000.5, 2, true, 0});
    core.receivers().trades.call(batch);
    EXPECT_DOUBLE_EQ(grid->pane(1)->series().lastTradePrice(), 21000.5);

    // The dock's link group moves the active pane, and the active pane's own change is published.
    LinkGroupManager* groups = window.linkGroups();
    ASSERT_NE(groups, nullptr);
    // The dock belongs to a group as a whole, under its object name. A symbol published to that
    // group goes to the active pane alone, so pane 1 stays on NQ.
    groups->assign(QStringLiteral("chartGrid"), 3);
    groups->publish(3, QStringLiteral("CL"));
    EXPECT_EQ(grid->pane(0)->symbol(), QStringLiteral("CL"));
    EXPECT_EQ(grid->pane(1)->symbol(), QStringLiteral("NQ"));
    // The spy is made after the publish above, so the first signal it holds comes from the pane's
    // own change.
    QSignalSpy published(groups, &LinkGroupManager::groupSymbolChanged);
    grid->pane(0)->setSymbol(QStringLiteral("GC"));
    ASSERT_GE(published.count(), 1);
    EXPECT_EQ(published.first().at(0).toInt(), 3);
    EXPECT_EQ(published.first().at(1).toString(), QStringLiteral("GC"));

    // The window's own steps: the theme switch and the display clock reach the grid.
    const std::optional<ChartTheme> light = ChartTheme::preset(QStringLiteral("crt"));
    ASSERT_TRUE(light.has_value());
    // The theme is set on the window's primary chart and not on the grid. The range of switch
    // steps run next has to carry it over to the panes.
    PrimaryChartRegistry::of(window)->setChartTheme(*light);
    core.tables().themeSwitch.callRange(ThemeSwitchStep::ChartGridTheme, ThemeSwitchStep::GammaPanels, window, true);
    EXPECT_EQ(grid->pane(2)->themeSignature(), light->signature());
    EXPECT_TRUE(core.tables().displayTimezone.isFilled(DisplayTimezoneStep::RefreshChartGrid));
}

// The fan-out keeps its own record of the windows' grids: a deleted grid or a closed window
// drops out of it at once, and a grid of another core's window is never handed the batch.
TEST_F(ChartGridPanelTest, TheFanOutFeedsOnlyTheGridsStillOpenOnItsCore) {
    AppCore core(&engine, &dispatcher);
    AppCore otherCore(&engine, &dispatcher);
    for (AppCore* c : {&core, &otherCore}) {
        registerChartDock(*c);
        registerChartGrid(*c);
    }
    std::unique_ptr<ShellHost> first = testkit::makeShellWindow(&core, nullptr, true);
    std::unique_ptr<ShellHost> second = testkit::makeShellWindow(&core, nullptr, true);
    const std::unique_ptr<ShellHost> elsewhere = testkit::makeShellWindow(&otherCore, nullptr, true);
    std::vector<OwnedDock> docks;
    // The dock goes into docks, which owns it, and only the grid inside is handed back. The result
    // is null when no dock was made or its widget is of another type.
    auto gridIn = [&docks](ShellHost& w) {
        ads::CDockWidget* dock = docks.emplace_back(createChartGridDock(w)).get();
        return dock ? qobject_cast<ChartGridPanel*>(dock->widget()) : nullptr;
    };
    // These two are guarded pointers because the test deletes what they point to; the grid on the
    // other core stays until the end and needs none.
    QPointer<ChartGridPanel> closed = gridIn(*first);
    QPointer<ChartGridPanel> open = gridIn(*second);
    ChartGridPanel* foreign = gridIn(*elsewhere);
    ASSERT_TRUE(closed && open && foreign);
    // The record lists the grids in the order they were made, and the grid of the other core is
    // not among them.
    EXPECT_EQ(ChartGridRegistry::gridsOf(&core), QList<ChartGridPanel*>({closed.data(), open.data()}));

    // The record is read again with no event processed in between, so the grid has to leave it
    // during its own destruction.
    delete closed.data();
    ASSERT_TRUE(closed.isNull());
    EXPECT_EQ(ChartGridRegistry::gridsOf(&core), QList<ChartGridPanel*>({open.data()}));
    TradeTickList batch;
    batch.append({QStringLiteral("NQ"), 21000.5, 2, true, 0});
    core.receivers().trades.call(batch);
    EXPECT_DOUBLE_EQ(open->pane(1)->series().lastTradePrice(), 21000.5);
    EXPECT_DOUBLE_EQ(foreign->pane(1)->series().lastTradePrice(), 0.0) << "another core's grid";

    // A closed window takes its grid and its record with it; the next batch finds neither.
    second.reset();
    flushDeferredDeletes();
    EXPECT_TRUE(ChartGridRegistry::gridsOf(&core).isEmpty());
    // With no grid left on this core the batch must simply pass, without reaching for a deleted
    // one.
    core.receivers().trades.call(batch);
    first.reset();
    flushDeferredDeletes();
    EXPECT_TRUE(ChartGridRegistry::gridsOf(&core).isEmpty());
    EXPECT_EQ(ChartGridRegistry::gridsOf(&otherCore), QList<ChartGridPanel*>({foreign}));
}

TEST_F(ChartGridPanelTest, TwoByTwoGridPicturesInDarkAndLight) {
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    for (const char* s : {"ES", "NQ", "AAPL", "SPY"})
        SnapshotStore::instance().ingestChartJson(s, "1m", wavePayload(90, lastStart, 60, 5000.0));
    // QUORVANE_TEST_PICTURES (or QUORVANE_TEST_PNG_DIR) keeps the pictures somewhere they outlive the
    // test; otherwise they go to a folder of the test's own.
    const testkit::PictureFolder kept;
    const QString dir = qEnvironmentVariableIsSet("QUORVANE_TEST_PICTURES")
                            ? qEnvironmentVariable("QUORVANE_TEST_PICTURES")
                            : kept.path();
    for (const char* id : {"quorvane", "quorvane-light"}) {
        // The light chart theme is the one the light interface gives.
        const bool lightUi = QLatin1String(id) == QLatin1String("quorvane-light");
        applyTheme(lightUi ? Theme::Light : Theme::Dark);
        // The preset has to be read between the two applyTheme calls, as it depends on the
        // interface theme in force. The copy keeps its colours when the interface goes back to
        // dark, so both grids are built under the same interface.
        const ChartTheme theme = *ChartTheme::preset(QLatin1String(id));
        applyTheme(Theme::Dark);
        ChartGridPanel grid(&engine);
        grid.setChartTheme(theme);
        grid.resize(1200, 760);
        grid.show();
        // The grids here have no dock to fetch for them. Their 90 bars come from the store filled
        // above, and the picture is taken only when all four panes hold them.
        ASSERT_TRUE(gridWaitUntil([&] {
            for (int i = 0; i < 4; ++i)
                if (grid.pane(i)->series().barCountForTest() != 90)
                    return false;
            return true;
        }));
        QCoreApplication::processEvents();
        const QImage shot = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString path = QDir(dir).filePath(QStringLiteral("chartgrid_2x2_%1.png").arg(QLatin1String(id)));
        ASSERT_TRUE(shot.save(path));
        std::printf("grid picture: %s\n", qPrintable(path));
        // Every pane shows rising and falling candles in the theme's colours.
        for (int i = 0; i < 4; ++i) {
            ChartParts* p = grid.pane(i);
            // The plot's bounds are in the pane's own coordinates and the picture is of the whole
            // grid, so each point is shifted by the pane's corner.
            const QPoint origin = p->widget()->mapTo(&grid, QPoint(0, 0));
            int up = 0, down = 0;
            for (int y = int(p->view().layout().plotTop);
                 y < int(p->view().layout().plotTop + p->view().layout().plotHeight); ++y)
                for (int x = int(p->view().layout().plotLeft);
                     x < int(p->view().layout().plotLeft + p->view().layout().plotWidth); ++x) {
                    const QPoint at = origin + QPoint(x, y);
                    if (!shot.rect().contains(at))
                        continue;
                    // The alpha byte is forced to full on both sides, so only red, green and blue
                    // are compared. The match is exact, so blended edge pixels do not count as
                    // candle colour.
                    const uint32_t c = shot.pixel(at) | 0xFF000000u;
                    up += c == (theme.up | 0xFF000000u);
                    down += c == (theme.down | 0xFF000000u);
                }
            EXPECT_GT(up, 40) << id << " pane " << i;
            EXPECT_GT(down, 40) << id << " pane " << i;
        }
        // The pane is painted on the theme's own background. Outside regular hours the session
        // shading shifts it by a few levels, so the clock of the run must not decide this.
        ChartParts* first = grid.pane(0);
        const auto nearBg = [&](QRgb c) {
            return std::abs(qRed(c) - qRed(theme.bg)) <= 10 && std::abs(qGreen(c) - qGreen(theme.bg)) <= 10 &&
                   std::abs(qBlue(c) - qBlue(theme.bg)) <= 10;
        };
        int bg = 0;
        const QWidget* firstWidget = first->widget();
        for (int y = 0; y < firstWidget->height(); y += 2)
            for (int x = 0; x < firstWidget->width(); x += 2)
                bg += nearBg(shot.pixel(firstWidget->mapTo(&grid, QPoint(x, y))));
        // Every second pixel is read in both directions, a quarter of them all, so a sixteenth of
        // the area means a quarter of the samples. For a pane of 600 by 380 that is more than
        // 14250 out of 57000.
        EXPECT_GT(bg, firstWidget->width() * firstWidget->height() / 16) << id;
    }
}
