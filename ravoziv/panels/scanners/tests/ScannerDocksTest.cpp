// The scanner group's docks in a real main window: the feed slots open the real panels, a row
// click publishes its symbol to the dock's link group (the global symbol when the dock has none),
// each penny list opens one panel that a second open only surfaces, and the trial-setbacks
// catalog row builds the real panel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <DockWidget.h>

#include <memory>

#include "LocaleScope.h"
#include "RecordingVoice.h"
#include "ScannerTestKit.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/Translation.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWiring.h"
#include "panels/CatalogRegistration.h"
#include "panels/scanners/ScannerDocks.h"
#include "panels/scanners/BreadthScannerWindow.h"
#include "panels/scanners/ScannerWindow.h"
#include "panels/scanners/SectorHeatmapWindow.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/menus/MenuBar.h"
#include "voice/SquawkEngine.h"

using namespace quorvane;
using namespace quorvane::scannertest;

namespace {

class ScannerDocksTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // The panels are fed by hand here.
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
        window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        registerScanners(*window->core());
        window->show();
    }
    void TearDown() override { window.reset(); }

    template <typename Panel>
    Panel* open(const char* slot, const char* key) {
        EXPECT_TRUE(window->openPanelByOpener(slot)) << slot;
        ads::CDockWidget* dock = window->dockForKey(QString::fromLatin1(key));
        EXPECT_NE(dock, nullptr) << key;
        return dock ? qobject_cast<Panel*>(dock->widget()) : nullptr;
    }

    // Feeds the panel rows, paints it and presses on row i.
    static void clickRow(FeedPanel* panel, int i) {
        QMetaObject::invokeMethod(panel, "onFetched", Qt::DirectConnection,
                                  Q_ARG(QByteArray, goodReply(panel->feed()->spec(), 4)));
        panel->ensureContentCache(1.0);
        ASSERT_GT(panel->hitList().size(), i);
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->hitList().at(i).first.center());
    }

    QString globalSymbol() const { return window->symbolBus()->symbol(); }

    // A core of the test's own, for a window with the menus; it outlives the window.
    std::unique_ptr<AppCore> menuCore;
    std::unique_ptr<ShellHost> window;
};

} // namespace

TEST_F(ScannerDocksTest, ARowClickPublishesToTheDocksLinkGroup) {
    struct Case {
        const char* slot;
        const char* key;
        const char* objectName;
    };
    const Case cases[] = {
        {"onAddHaltsPanel", "halts", "halts-panel"},
        {"onAddCatalystFeedPanel", "catalysts", "catalyst-feed-panel"},
        {"onAddIntelScreenPanel", "intelScreen", "intel-screen-panel"},
        {"onAddIpoPipelinePanel", "ipoPipeline", "ipo-pipeline-panel"},
        {"onAddCorpActionsFeedPanel", "corpActions", "corp-actions-feed-panel"},
    };
    LinkGroupManager* groups = window->linkGroups();
    ASSERT_NE(groups, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto* panel = open<FeedPanel>(c.slot, c.key);
        ASSERT_NE(panel, nullptr) << "the real panel, not a placeholder";
        ads::CDockWidget* dock = window->dockForKey(QString::fromLatin1(c.key));
        EXPECT_EQ(dock->objectName(), QString::fromLatin1(c.objectName));

        // A dock in no group of its own publishes to group 1, the global symbol.
        window->symbolBus()->setSymbol(QStringLiteral("ES"));
        clickRow(panel, 1);
        EXPECT_EQ(globalSymbol(), tickerOf(1));

        // In group 3 only group 3 hears of it.
        groups->assign(dock->objectName(), 3);
        clickRow(panel, 2);
        EXPECT_EQ(groups->symbolForGroup(3), tickerOf(2));
        EXPECT_EQ(globalSymbol(), tickerOf(1));

        // In group "None" a click changes nothing.
        groups->assign(dock->objectName(), 0);
        clickRow(panel, 3);
        EXPECT_EQ(globalSymbol(), tickerOf(1));
        EXPECT_EQ(groups->symbolForGroup(3), tickerOf(2));

        // A press on the header band is no row.
        groups->assign(dock->objectName(), 1);
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(40, 10));
        EXPECT_EQ(globalSymbol(), tickerOf(1));
    }
}

TEST_F(ScannerDocksTest, ThePennyBoardsRowClickSetsTheGlobalSymbol) {
    auto* board = open<PennyScannerWindow>("onAddPennyScannerPanel", "pennyScanner");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(window->dockForKey(QStringLiteral("pennyScanner"))->objectName(), "penny-scanner-panel");
    board->onFetched(goodReply(*feedSpec("pennyScanner"), 4));
    board->resize(900, 520);
    board->grab();
    ASSERT_GT(board->clickTargets().size(), 2);
    QTest::mouseClick(board, Qt::LeftButton, {}, board->clickTargets().at(2).first.center());
    EXPECT_EQ(globalSymbol(), board->clickTargets().at(2).second);
}

TEST_F(ScannerDocksTest, EachPennyListOpensOnePanelAndAReopenOnlySurfacesIt) {
    QHash<QString, ScannerPanelWindow*> panels;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [key, title] : KeyedDocks::scannerPresets()) {
            SCOPED_TRACE(key.toStdString());
            window->onOpenScannerPanel(key, title);
            ads::CDockWidget* dock = window->keyedDocks()->scannerPresetDock(key);
            ASSERT_NE(dock, nullptr);
            EXPECT_EQ(dock->objectName(), QStringLiteral("scanner-%1").arg(key));
            EXPECT_EQ(dock->windowTitle(), title);
            EXPECT_FALSE(dock->isClosed());
            auto* panel = qobject_cast<ScannerPanelWindow*>(dock->widget());
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->listKey(), key);
            if (round == 0) {
                EXPECT_FALSE(panels.contains(key));
                panels.insert(key, panel);
                dock->toggleView(false);
            } else {
                EXPECT_EQ(panels.value(key), panel) << "reopened, never doubled";
            }
        }
    }
    EXPECT_EQ(window->findChildren<ScannerPanelWindow*>().size(), 6);

    // A list panel's row click reaches the global symbol too.
    ScannerPanelWindow* losers = panels.value(QStringLiteral("losers"));
    losers->resize(320, 240);
    clickRow(losers, 0);
    EXPECT_EQ(globalSymbol(), tickerOf(0));
}

TEST_F(ScannerDocksTest, TheCalendarAndScannerSlotsOpenTheRealPanels) {
    EXPECT_NE(open<FdaCatalystWindow>("onAddFdaCatalystPanel", "fdaCatalysts"), nullptr);
    EXPECT_NE(open<PredictionMarketsWindow>("onAddPredictionMarketsPanel", "predictionMarkets"), nullptr);
    EXPECT_NE(open<OpexWindow>("onAddOpexPanel", "opex"), nullptr);
    auto* premarket = open<PreMarketScannerWindow>("onAddPreMarketScannerPanel", "preMarketScanner");
    ASSERT_NE(premarket, nullptr);
    auto* earnings = open<EarningsCalendarWindow>("onAddEarningsCalendarPanel", "earningsCalendar");
    ASSERT_NE(earnings, nullptr);

    // The symbol-bus panels set the window's symbol.
    premarket->onFetched(goodReply(premarket->feed()->spec(), 3));
    premarket->ensureContentCache(1.0);
    ASSERT_GT(premarket->rowHeight(), 0);
    QTest::mouseClick(premarket, Qt::LeftButton, {}, QPoint(40, premarket->rowsTop() + premarket->rowHeight() / 2));
    EXPECT_EQ(globalSymbol(), premarket->rows().at(premarket->shownRows().at(0)).symbol);
}

// The catalog's "trialSetbacks" row builds the real panel through the catalog hook.
TEST_F(ScannerDocksTest, TheTrialSetbacksCatalogRowOpensTheRealPanel) {
    buildPanelCatalog(*window->core());
    ads::CDockWidget* dock = window->openPanel(QStringLiteral("trialSetbacks"));
    ASSERT_NE(dock, nullptr);
    auto* panel = dock->findChild<TrialSetbacksWindow*>();
    ASSERT_NE(panel, nullptr) << "the real panel, not a placeholder";
    EXPECT_EQ(panel->status(), QStringLiteral("Loading\u2026"));
}

// The trader's way in: the "Penny Scanner &Panels" entries of the panel menu open the real list
// panels.
TEST_F(ScannerDocksTest, ThePennyPanelsMenuOpensTheRealListPanels) {
    window.reset();
    menuCore = std::make_unique<AppCore>(&engine, &dispatcher);
    buildPanelCatalog(*menuCore);
    menus::registerMenus(*menuCore);
    registerScanners(*menuCore);
    window = testkit::makeShellWindow(menuCore.get(), nullptr, true);
    QAction* losers = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == QLatin1String("Top Losers"))
            losers = action;
    ASSERT_NE(losers, nullptr) << "the menu entry exists";
    losers->trigger();
    ads::CDockWidget* dock = window->keyedDocks()->scannerPresetDock(QStringLiteral("losers"));
    ASSERT_NE(dock, nullptr);
    auto* panel = qobject_cast<ScannerPanelWindow*>(dock->widget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->listKey(), "losers");
    EXPECT_EQ(panel->title(), "Top Losers");
}

// The rule-based scanner opens in its dock with the window's symbol bus: a row click sets the
// window's symbol.
TEST_F(ScannerDocksTest, TheScannerSlotOpensTheRuleBasedScannerOnTheWindowsSymbol) {
    auto* scanner = open<ScannerWindow>("onAddScannerPanel", "scanner");
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(window->dockForKey(QStringLiteral("scanner"))->objectName(), "scanner-panel");
    scanner->onMoversFetched(R"({"rows":[{"symbol":"AAA","sector":"Tech","last_price":10,"change_pct":0.05,)"
                             R"("volume":1000,"gap_pct":0.01},{"symbol":"BBB","sector":"Tech","last_price":5,)"
                             R"("change_pct":0.01,"volume":1000,"gap_pct":0.0}]})");
    ASSERT_EQ(scanner->proxy()->rowCount(), 2);
    const QModelIndex second = scanner->proxy()->index(1, 0);
    QApplication::processEvents();
    QTest::mouseClick(scanner->table()->viewport(), Qt::LeftButton, {}, scanner->table()->visualRect(second).center());
    EXPECT_EQ(globalSymbol(), "BBB");
}

// The breadth panel opens in its dock with the window's symbol bus: a sector cell gives its fund.
TEST_F(ScannerDocksTest, TheBreadthSlotOpensTheBreadthPanelOnTheWindowsSymbol) {
    auto* breadth = open<BreadthScannerWindow>("onAddBreadthScannerPanel", "breadth");
    ASSERT_NE(breadth, nullptr);
    breadth->recompute(R"({"stocks":[{"symbol":"AAA","sector":"Energy","price":99.9,"fiftyTwoWeekHigh":100,)"
                       R"("fiftyTwoWeekLow":50,"changePercent":1}]})");
    breadth->grab();
    ASSERT_FALSE(breadth->rowHits().empty());
    EXPECT_EQ(breadth->rowHits().front().symbol, "XLE");
    QTest::mouseClick(breadth, Qt::LeftButton, {}, breadth->rowHits().front().rect.center());
    EXPECT_EQ(globalSymbol(), "XLE");
}

// The heat map opens on the window's engine: with no proxy bars it shows no tile values.
TEST_F(ScannerDocksTest, TheHeatmapSlotOpensTheSectorHeatmapOnTheEngine) {
    auto* heatmap = open<SectorHeatmapWindow>("onAddSectorHeatmapPanel", "sectorHeatmap");
    ASSERT_NE(heatmap, nullptr);
    EXPECT_EQ(heatmap->aggregates().size(), 11u);
}

// A rule hit lands in the window's alert log as a fire while the window has an alerts panel;
// without one it is dropped.
TEST_F(ScannerDocksTest, AScannerHitReachesTheAlertLogOnlyWithAnAlertsPanel) {
    registerAlertsAndLevels(*window->core());
    auto* scanner = open<ScannerWindow>("onAddScannerPanel", "scanner");
    ASSERT_NE(scanner, nullptr);
    emit scanner->scanHit(QStringLiteral("AAA"), QStringLiteral("HIT  AAA  [Chg% > 3]"));
    EXPECT_EQ(AlertsWiring::of(*window)->model(), nullptr) << "no alerts panel was opened for it";

    ASSERT_TRUE(window->openPanelByOpener("onAddAlertsPanel"));
    AlertsModel* model = AlertsWiring::of(*window)->model();
    ASSERT_NE(model, nullptr);
    QSignalSpy fired(model, &AlertsModel::externalAlertFired);
    emit scanner->scanHit(QStringLiteral("AAA BBB"), QStringLiteral("HIT  AAA BBB  [Chg% > 3]"));
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(0).toString(), "AAA BBB");
    EXPECT_EQ(fired.at(0).at(1).toString(), "HIT  AAA BBB  [Chg% > 3]");
    EXPECT_TRUE(model->lastFireSummary().contains("AAA BBB")) << model->lastFireSummary().toStdString();
}

// A rule hit is said in the desk language: the symbols and that the scanner hit, never the log's
// English line that names the symbols again with the rule's figures.
TEST_F(ScannerDocksTest, AScannerHitIsSpokenInTheDeskLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    registerAlertsAndLevels(*window->core());
    auto* scanner = open<ScannerWindow>("onAddScannerPanel", "scanner");
    ASSERT_NE(scanner, nullptr);
    ASSERT_TRUE(window->openPanelByOpener("onAddAlertsPanel"));
    SquawkEngine* squawk = SquawkEngine::instance();
    auto* voice = new testkit::RecordingVoice;
    squawk->setVoice(voice);
    qint64 now = 1'800'000'000'000;
    squawk->setClockForTest([&now] { return now; });
    struct Restore {
        SquawkEngine* squawk;
        ~Restore() {
            squawk->setVoice(nullptr);
            squawk->setClockForTest({});
        }
    } restore{squawk};
    const struct {
        const char* code;
        const char* said;
    } desks[] = {
        {"en", "ZZA ZZB — scanner hit."},
        {"de", "ZZA ZZB — Scanner-Treffer."},
        {"ja", "ZZA ZZB — スキャナーのヒット。"},
        {"ar", "ZZA ZZB — إشارة من الماسح."},
    };
    for (const auto& desk : desks) {
        setCurrentLocale(QString::fromLatin1(desk.code));
        voice->said.clear();
        // Symbols of this test's own: a hit of another test may still wait under its key.
        emit scanner->scanHit(QStringLiteral("ZZA ZZB"), QStringLiteral("HIT  ZZA ZZB  [Chg% > 3]"));
        for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
            now += squawk->pumpArmedInForTest();
            squawk->pumpForTest();
        }
        ASSERT_EQ(voice->said.size(), 1) << desk.code;
        EXPECT_EQ(voice->said.last().toStdString(), desk.said) << desk.code;
        // The next desk's hit is a new one, past the repeat window of this one.
        now += 60000;
    }
}
