// The primary chart's drawings on a real window in skeleton mode: requests answered by the
// levels store and the window's history, whole-step undo and redo, the refusal of a step of
// another symbol, the note prompt, and the level alert without an alerts model.
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "chart/ChartParts.h"
#include "chart/ChartDrawTool.h"
#include "chart/ChartEvents.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartDock.h"
#include "chart/ChartDrawings.h"
#include "core/Logging.h"
#include "levels/DrawingHistory.h"
#include "levels/LevelBackfiller.h"
#include "levels/LevelsStore.h"
#include "data/SnapshotStore.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/commands/CommandRegistry.h"

#include <DockWidget.h>

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The id, times and flags keep their defaults, so the id seen later is one given on storing. The
// symbol is taken letter for letter, which the "nq" against "NQ" test relies on.
LevelObject dockLevel(const char* symbol, double price, LevelKind kind = LevelKind::Horizontal) {
    LevelObject o;
    o.symbol = QString::fromLatin1(symbol);
    o.kind = kind;
    o.price1 = price;
    return o;
}

// Tests emit requests on chart->events() and read the outcome from the chart's drawings,
// LevelsStore and the window's history. The next line of a test can check the result, with no
// event loop in between. The stores are process-wide singletons and outlive a test, so they are
// emptied on both sides of it.
class ChartDrawingsDockTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        SnapshotStore::instance().clear();
        LevelsStore::instance().clearForTest();
        window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        dock = new ads::CDockWidget(QStringLiteral("Chart"));
        // The link group test assigns the dock to its group by this name.
        dock->setObjectName(QStringLiteral("chartCanvasV3"));
        // The builder has to be registered before the lookup below can find it under "chartV3".
        registerChartDock(*window->core());
        const DockBuilder* builder = window->core()->dockBuilders().find(QStringLiteral("chartV3"));
        // A fatal failure here makes gtest skip the test body but still run TearDown, so no test
        // goes on with a null chart.
        ASSERT_NE(builder, nullptr);
        chart = dynamic_cast<ChartParts*>((*builder)(*window, dock));
        ASSERT_NE(chart, nullptr);
    }
    void TearDown() override {
        // The seam is a local of the note test, so its pointer must not stay behind once that body
        // has returned.
        ChartDrawingTools::setPromptSeamForTest(nullptr);
        // The window goes before the stores are emptied. Where a test has already closed it,
        // resetting the empty pointer does nothing.
        window.reset();
        LevelsStore::instance().clearForTest();
        SnapshotStore::instance().clear();
    }
    QList<double> chartPrices() const {
        QList<double> out;
        for (const LevelObject& o : chart->drawings().levels())
            out.append(o.price1);
        return out;
    }

    // The fixture deletes just the window; dock and chart are plain pointers that must not be used
    // after window.reset().
    std::unique_ptr<ShellHost> window;
    ads::CDockWidget* dock = nullptr;
    ChartParts* chart = nullptr;
};

} // namespace

TEST_F(ChartDrawingsDockTest, CreateEditAndDeleteGoThroughTheStoreAndBackToTheChart) {
    ASSERT_TRUE(chart->editsLevels());
    emit chart->events().levelCreateRequested(dockLevel("ES", 5000));
    ASSERT_EQ(chart->drawings().levels().size(), 1);
    // A copy, since the edit below changes the chart's list: this one keeps the price 5000 and the
    // id that the later requests name.
    const LevelObject stored = chart->drawings().levels().front();
    EXPECT_GE(stored.id, 1);
    EXPECT_EQ(LevelsStore::instance().byId(stored.id).price1, 5000);
    EXPECT_EQ(drawingHistoryOf(*window).undoList().size(), 1);

    LevelObject moved = stored;
    moved.price1 = 5010;
    emit chart->events().levelEditRequested(moved);
    EXPECT_EQ(chartPrices(), (QList<double>{5010}));
    emit chart->events().levelDeleteRequested(stored.id);
    EXPECT_TRUE(chart->drawings().levels().isEmpty());
    emit chart->events().levelDeleteRequested(stored.id); // no longer stored: nothing recorded
    // Create, edit and delete make three steps; the repeated delete adds none.
    EXPECT_EQ(drawingHistoryOf(*window).undoList().size(), 3);

    // Undo the delete, then the edit: whole steps through the window's history.
    emit chart->events().undoRequested();
    // The deleted level returns as it stood when it was deleted, at 5010, and not as it was first
    // drawn at 5000.
    EXPECT_EQ(chartPrices(), (QList<double>{5010}));
    emit chart->events().undoRequested();
    EXPECT_EQ(chartPrices(), (QList<double>{5000}));
    emit chart->events().redoRequested();
    EXPECT_EQ(chartPrices(), (QList<double>{5010}));
    // A drawing of another symbol is stored but not shown on this chart.
    emit chart->events().levelCreateRequested(dockLevel("NQ", 20000));
    EXPECT_EQ(chart->drawings().levels().size(), 1);
    EXPECT_EQ(LevelsStore::instance().forSymbol("NQ").size(), 1);
}

TEST_F(ChartDrawingsDockTest, AClosedWindowLeavesNoBackfillRunning) {
    // A level drawn an hour ago is scored from the recorded ticks while the chart is open...
    LevelObject level = dockLevel("ES", 5000);
    level.createdMs = QDateTime::currentMSecsSinceEpoch() - 3600000;
    emit chart->events().levelCreateRequested(level);
    // Without a backfill under way here, the checks after the window is closed would pass without
    // proving anything.
    ASSERT_TRUE(LevelBackfiller::instance().busy());
    // ...and the window that goes takes its backfills with it: none is left to ask for ticks later.
    window.reset();
    // The backfiller is a singleton and can still be asked after the window is gone. The running
    // job and the waiting ones are checked separately.
    EXPECT_FALSE(LevelBackfiller::instance().busy());
    EXPECT_EQ(LevelBackfiller::instance().queuedJobs(), 0);
}

TEST_F(ChartDrawingsDockTest, DeletingThreeWithOneGoneIsOneStepOfTwo) {
    for (double p : {5000.0, 5001.0, 5002.0})
        emit chart->events().levelCreateRequested(dockLevel("ES", p));
    ASSERT_EQ(chart->drawings().levels().size(), 3);
    QList<qint64> ids;
    for (const LevelObject& o : chart->drawings().levels())
        ids.append(o.id);
    // One of them is removed behind the chart's back.
    ASSERT_TRUE(LevelsStore::instance().remove(ids[1]));
    DrawingHistory& history = drawingHistoryOf(*window);
    const int before = int(history.undoList().size());
    emit chart->events().levelDeleteBatchRequested(ids);
    EXPECT_TRUE(chart->drawings().levels().isEmpty());
    // With three steps before, the batch adds entries 3 and 4: one for each level still stored.
    // The assertion also guards the index [before] used below.
    ASSERT_EQ(int(history.undoList().size()), before + 2);
    // Two ungrouped entries would both carry 0 and compare equal, so the shared group has to be
    // shown to be nonzero as well.
    EXPECT_NE(history.undoList().last().group, 0);
    EXPECT_EQ(history.undoList().last().group, history.undoList()[before].group);
    emit chart->events().undoRequested();
    // One undo takes back the whole group. 5001 stays away, because its removal was not part of
    // this step.
    EXPECT_EQ(chartPrices(), (QList<double>{5000, 5002}));
    emit chart->events().redoRequested();
    EXPECT_TRUE(chart->drawings().levels().isEmpty());
}

TEST_F(ChartDrawingsDockTest, BatchEditIsOneStepAndOneAnnouncement) {
    for (double p : {5000.0, 5001.0, 5002.0})
        emit chart->events().levelCreateRequested(dockLevel("ES", p));
    const QList<LevelObject> before = chart->drawings().levels();
    QList<LevelObject> after = before;
    for (LevelObject& o : after)
        o.price1 += 10;
    after.removeLast(); // lists of 3 and 2: two pairs
    // The spy starts after the three creations, so it counts the announcements of the batch alone.
    QSignalSpy changed(&LevelsStore::instance(), &LevelsStore::levelsChanged);
    emit chart->events().levelEditBatchRequested(before, after);
    EXPECT_EQ(changed.count(), 1);
    // The first two pairs move by 10; 5002 has no partner in the shorter list and keeps its price.
    EXPECT_EQ(chartPrices(), (QList<double>{5010, 5011, 5002}));
    emit chart->events().undoRequested();
    EXPECT_EQ(chartPrices(), (QList<double>{5000, 5001, 5002}));
}

TEST_F(ChartDrawingsDockTest, AStepOfAnotherSymbolIsRefusedAndLoggedCaseIgnored) {
    initLogging();
    chart->setSymbol("NQ");
    emit chart->events().levelCreateRequested(dockLevel("nq", 20000));
    // Showing a level compares symbols by exact case, while the check on an undo step ignores
    // case.
    ASSERT_TRUE(chart->drawings().levels().isEmpty()); // stored under "nq", the chart shows "NQ"
    emit chart->events().undoRequested();              // recorded for nq: applies, case ignored
    EXPECT_TRUE(LevelsStore::instance().forSymbol("nq").isEmpty());
    emit chart->events().redoRequested();
    EXPECT_EQ(LevelsStore::instance().forSymbol("nq").size(), 1);

    emit chart->events().levelCreateRequested(dockLevel("NQ", 20010));
    chart->setSymbol("ES");
    DrawingHistory& history = drawingHistoryOf(*window);
    // The depth is 2: the redone "nq" step with the "NQ" one on top. Setting the symbol directly
    // keeps the history, unlike a symbol that comes through the link group.
    const auto undoDepth = history.undoList().size();
    const qsizetype toastsBefore = ToastManager::instance().cards().size();
    emit chart->events().undoRequested();
    // Had the first undo dropped the refused step, this second one would reach the "nq" step
    // beneath it.
    emit chart->events().undoRequested();
    EXPECT_EQ(history.undoList().size(), undoDepth); // both refused, the stack intact
    // The "nq" level is stored as well, yet the count is 1: the store's lookup tells the cases
    // apart.
    EXPECT_EQ(LevelsStore::instance().forSymbol("NQ").size(), 1);
    // Ctrl+Z is not silent: the trader is told whose step is next and where to take it.
    const QList<ToastWidget*> cards = ToastManager::instance().cards();
    // The manager may hold earlier cards, so growth is checked and not an exact number; it also
    // ensures that last() below has a card to return.
    ASSERT_GT(cards.size(), toastsBefore);
    QStringList texts;
    for (QLabel* l : cards.last()->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Nothing to undo on ES")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("The last change is a drawing on NQ \u2014 switch the chart to NQ to undo it."))
        << texts.join('|').toStdString();
    // Back on its own symbol the kept step applies.
    chart->setSymbol("NQ");
    emit chart->events().undoRequested();
    EXPECT_EQ(history.undoList().size(), undoDepth - 1);
    EXPECT_TRUE(LevelsStore::instance().forSymbol("NQ").isEmpty());
    // Logging is shut down before the file is read back.
    shutdownLogging();
    QFile log(QString::fromStdString(logFilePath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("drawing undo/redo: op symbol 'NQ' != chart symbol 'ES'"));
}

TEST_F(ChartDrawingsDockTest, TextNotesAskForTheirTextAndACancelStoresNothing) {
    QString answer;
    bool accept = false;
    int asked = 0;
    ChartDrawingTools::PromptSeam seam;
    // The lambda captures by reference, so changing accept and answer between requests changes the
    // next reply without installing the seam again.
    seam.getText = [&](const QString& title, const QString& label, const QString&, bool* ok) {
        ++asked;
        EXPECT_EQ(title, "Chart Note");
        EXPECT_EQ(label, "Note text:");
        *ok = accept;
        return answer;
    };
    ChartDrawingTools::setPromptSeamForTest(&seam);
    LevelObject note = dockLevel("ES", 5000, LevelKind::Text);
    note.t1Ms = 1749650400000;
    emit chart->events().levelCreateRequested(note);
    // The first request was cancelled. This one is accepted with nothing but spaces, which counts
    // as no text: the prompt is shown both times and neither leaves a level or a step.
    accept = true;
    answer = "   ";
    emit chart->events().levelCreateRequested(note);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(LevelsStore::instance().forSymbol("ES").isEmpty());
    EXPECT_TRUE(drawingHistoryOf(*window).undoList().isEmpty());
    answer = "overnight high ";
    emit chart->events().levelCreateRequested(note);
    ASSERT_EQ(chart->drawings().levels().size(), 1);
    // The trailing space survives: blank text is refused, but accepted text is stored untrimmed.
    EXPECT_EQ(chart->drawings().levels().front().note, "overnight high ");
    // A stamped price label arrives filled and is stored without a question.
    note.note = "5000.00";
    emit chart->events().levelCreateRequested(note);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(chart->drawings().levels().size(), 2);
}

TEST_F(ChartDrawingsDockTest, ArmingWithoutAnAlertsModelSaysSoOnceAndMuteRoundTrips) {
    initLogging();
    emit chart->events().levelCreateRequested(dockLevel("ES", 5000));
    emit chart->events().levelCreateRequested(dockLevel("ES", 5001));
    const qint64 id = chart->drawings().levels().front().id;
    // Muting and arming are opposites here: muting clears alertArmed, and lifting the mute sets it
    // again.
    emit chart->events().levelMuteToggleRequested(id, true);
    EXPECT_TRUE(chart->drawings().levels().front().muted);
    EXPECT_FALSE(LevelsStore::instance().byId(id).alertArmed);
    emit chart->events().levelMuteToggleRequested(id, false);
    EXPECT_FALSE(chart->drawings().levels().front().muted);
    EXPECT_TRUE(LevelsStore::instance().byId(id).alertArmed);
    shutdownLogging();
    QFile log(QString::fromStdString(logFilePath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Two creations and an unmute leave one such line between them, not one each.
    EXPECT_EQ(text.count("levels: no alerts model"), 1);
}

TEST_F(ChartDrawingsDockTest, ToolCommandsAndTheGroupSymbolRelay) {
    struct Row {
        const char* id;
        ChartDrawTool tool;
    };
    const Row rows[] = {{"chart.levels.tool.fib", ChartDrawTool::Fib},
                        {"chart.levels.tool.pricelabel", ChartDrawTool::PriceLabel},
                        {"chart.levels.tool.text", ChartDrawTool::Text},
                        {"chart.levels.tool.select", ChartDrawTool::Select}};
    // Select comes last, so the loop leaves no drawing tool armed for the steps below.
    for (const Row& row : rows) {
        ASSERT_TRUE(CommandRegistry::instance().exec(QString::fromLatin1(row.id))) << row.id;
        EXPECT_EQ(chart->drawings().drawTool(), row.tool) << row.id;
    }

    // A symbol arriving through the chart's link group starts the history again and shows that
    // symbol's drawings.
    emit chart->events().levelCreateRequested(dockLevel("ES", 5000));
    // Put straight into the store, this level adds no step and stays off the chart while ES is
    // shown.
    LevelsStore::instance().upsert(dockLevel("NQ", 20000));
    // The history must hold something first, or finding it empty after the symbol change would
    // prove nothing.
    ASSERT_FALSE(drawingHistoryOf(*window).undoList().isEmpty());
    LinkGroupManager* groups = window->linkGroups();
    ASSERT_NE(groups, nullptr);
    // The dock joins group 2 before the symbol is published there, so that the publication reaches
    // its chart.
    groups->assign(dock->objectName(), 2);
    groups->publish(2, QStringLiteral("NQ"));
    EXPECT_EQ(chart->symbol(), "NQ");
    EXPECT_TRUE(drawingHistoryOf(*window).undoList().isEmpty());
    // The ES level is still in the store; the chart now lists the NQ one alone.
    ASSERT_EQ(chart->drawings().levels().size(), 1);
    EXPECT_EQ(chart->drawings().levels().front().price1, 20000);
}
