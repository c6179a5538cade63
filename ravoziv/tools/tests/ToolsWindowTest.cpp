// The small tools on a real window and against the kit's loopback service: the command line,
// the symbol search's remote rows and stars, the tour's stored state, the spotlight, the
// object tree's requests and the bug report.
#include <gtest/gtest.h>

#include <stdexcept>

#include <DockAreaTitleBar.h>
#include <DockAreaWidget.h>

#include <QAction>
#include <QAbstractItemView>
#include <QCompleter>
#include <QApplication>
#include <QMenuBar>
#include <QClipboard>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QGuiApplication>
#include <FloatingDockContainer.h>
#include <functional>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <DockManager.h>
#include <DockWidget.h>

#include <string>
#include <utility>

#include "LocaleScope.h"
#include "HttpService.h"
#include "chart/OwnedChart.h"
#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "WallMonitors.h"
#include "account/AccountWiring.h"
#include "app/Subsystems.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/docks/KeyedDocks.h"
#include "chart/ChartParts.h"
#include "chart/ChartEvents.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "chart/StudyConfigDialog.h"
#include "studies/StudyManager.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWiring.h"
#include "services/AuthManager.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "market/SymbolUniverse.h"
#include "shell/windows/SymbolSearchDialog.h"
#include "orderflow/DomLadderRules.h"
#include "render/PerfOverlay.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuChrome.h"
#include "shell/startup/FirstVoyageHooks.h"
#include "tools/BugReportDialog.h"
#include "tools/WelcomeChooser.h"
#include "render/mnemonics.h"
#include "shell/commands/CommandRegistry.h"
#include "tools/FirstVoyage.h"
#include "tools/MnemonicBar.h"
#include "journal/import/CsvImportDialog.h"
#include "shell/commands/WallLayoutManager.h"
#include "shell/workspace/WallLayoutsWindow.h"
#include "tools/ObjectTreeWindow.h"
#include "tools/SpotlightOverlay.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"

namespace quorvane {
namespace {

// Closes whatever modal message a tool raises, so a test is never left waiting on it.
class ModalCloser {
public:
    ModalCloser() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class ToolsWindowTest : public testkit::TerminalFixture {
protected:
    ShellHost& launch() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        window->resize(1400, 900);
        window->show();
        QApplication::processEvents();
        return *window;
    }
    void TearDown() override {
        window.reset();
        core.reset();
    }
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

// A symbol with a verb sets the symbol and opens the verb's panel through its catalog row, also
// when the trader had closed that panel.
TEST_F(ToolsWindowTest, SymbolVerbsOpenTheirPanelsByOpener) {
    ShellHost& w = launch();
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    const std::pair<const char*, const char*> verbs[] = {
        {"es chart", "onAddChartCanvasV3Panel"}, {"nq dom", "onAddDomV2Panel"},
        {"cl fp", "onAddFootprintV2Panel"},      {"gc footprint", "onAddFootprintV2Panel"},
        {"es tpo", "onAddTpoV2Panel"},           {"aapl quote", "onAddSymbolQuotePanel"},
    };
    for (const auto& [line, opener] : verbs) {
        SCOPED_TRACE(line);
        const PanelRow* row = w.core()->panels().findByOpener(opener);
        ASSERT_NE(row, nullptr);
        if (ads::CDockWidget* open = w.dockManager()->findDockWidget(row->objectName))
            open->toggleView(false);
        EXPECT_TRUE(bar->tryExecute(QString::fromLatin1(line)));
        EXPECT_EQ(w.symbolBus()->symbol(), QString::fromLatin1(line).section(QLatin1Char(' '), 0, 0).toUpper());
        ads::CDockWidget* dock = w.dockManager()->findDockWidget(row->objectName);
        ASSERT_NE(dock, nullptr);
        EXPECT_FALSE(dock->isClosed());
    }
}

// Typing a symbol in the command line asks the service, and its answer drops down under the
// line; the list is made for that first answer, not with the line. Arrow and Enter take the row
// the trader moved to.
TEST_F(ToolsWindowTest, TheCommandLineListsTheServicesSymbolsAndAKeyTakesOne) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    service.setHandler(QStringLiteral("/api/panels/symbol-search"), [](const testkit::HttpRequestRecord& r) {
        const QJsonArray rows{QJsonObject{{"ticker", "QXRZ"}, {"name", "Remote Co"}},
                              QJsonObject{{"ticker", "QXAB"}, {"name", "Another Co"}}};
        return testkit::HttpReply::json(
            QJsonDocument(QJsonObject{{"query", r.queryItem("q")}, {"rows", rows}}).toJson(QJsonDocument::Compact));
    });
    qputenv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    ShellHost& w = launch();
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    const auto listWindows = [] {
        QList<QWidget*> lists;
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->isWindow() && qobject_cast<QAbstractItemView*>(widget))
                lists << widget;
        return lists;
    };
    const QList<QWidget*> before = listWindows();

    bar->setFocus();
    QTest::keyClicks(bar, QStringLiteral("qx"));
    QAbstractItemView* shown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
            return shown && shown->isVisible();
        },
        5000));
    EXPECT_EQ(shown, bar->suggestionCompleter()->popup());
    EXPECT_FALSE(before.contains(shown)) << "the list is made for the first answer";
    ASSERT_EQ(shown->model()->rowCount(), 2);
    EXPECT_EQ(shown->model()->index(0, 0).data().toString(), QStringLiteral("QXRZ  \u2014  Remote Co"));

    QTest::keyClick(shown, Qt::Key_Down);
    QTest::keyClick(shown, Qt::Key_Down);
    QTest::keyClick(shown, Qt::Key_Return);
    EXPECT_EQ(bar->text(), QStringLiteral("QXAB "));
    EXPECT_FALSE(shown->isVisible());
    qunsetenv("QUORVANE_BACKEND_URL");
}

// On a German desk the command line's alert takes its price as the desk writes it: "5046,25" was
// no number and the line was refused, and "18.500" on NQ armed an alert at 18.5 that fired at
// once. Thousands in threes and the terminal's own point read too, by the symbol's digits;
// a figure that is none still refuses the line. Crude takes a line under zero; a share's there is
// refused and said.
TEST_F(ToolsWindowTest, OnAGermanDeskTheCommandLinesAlertTakesADecimalComma) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    ShellHost& w = launch();
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    AlertsModel* model = AlertsWiring::of(w)->ensureModel();
    ASSERT_NE(model, nullptr);
    // The confirmation writes the price in the symbol's own digits: a coin's four figures, where
    // two decimals said "SHIB >= 0.00".
    const struct {
        const char* line;
        double armed; // 0: refused
        const char* said;
    } cases[] = {{"alert es 5046,25", 5046.25, "5046.25"},
                 {"alert nq 21.354,5", 21354.5, "21354.50"},
                 {"alert cl 72.05", 72.05, "72.05"},
                 // A point that may group thousands reads by the symbol's digits: the index
                 // future's two hold no three decimals, the yen's tenth of a pip does.
                 {"alert nq 18.500", 18500, "18500.00"},
                 {"alert usdjpy 157.325", 157.325, "157.325"},
                 {"alert shib 0.00001234", 0.00001234, "0.00001234"},
                 {"alert aapl -5", 0, "-5.00"},
                 {"alert cl -5,5", -5.5, "-5.50"},
                 {"alert gc 2,6,6", 0, ""},
                 // A word the number reader takes for a figure is no price: "does not trade at nan".
                 {"alert aapl nan", 0, "nan"},
                 {"alert aapl -inf", 0, "nan"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const qsizetype before = model->entries().size();
        EXPECT_EQ(bar->tryExecute(QString::fromLatin1(c.line)), c.armed != 0);
        if (c.armed == 0) {
            EXPECT_EQ(model->entries().size(), before);
            if (QLatin1String(c.said) == QLatin1String("nan"))
                EXPECT_EQ(w.statusBar()->currentMessage(),
                          tr_("Alert not armed: no price to alert %1 at").arg(QStringLiteral("AAPL")));
            else if (*c.said)
                EXPECT_EQ(w.statusBar()->currentMessage(),
                          tr_("Alert not armed: %1 does not trade at %2").arg(QStringLiteral("AAPL"), QLatin1String(c.said)));
            continue;
        }
        ASSERT_EQ(model->entries().size(), before + 1);
        const QString symbol = QString::fromLatin1(c.line).section(QLatin1Char(' '), 1, 1).toUpper();
        const auto rule = std::find_if(model->entries().cbegin(), model->entries().cend(),
                                       [&](const AlertEntry& e) { return e.symbol == symbol; });
        ASSERT_NE(rule, model->entries().cend());
        EXPECT_DOUBLE_EQ(rule->threshold, c.armed);
        const QString said = w.statusBar()->currentMessage();
        EXPECT_TRUE(said.endsWith(QLatin1Char(' ') + QLatin1String(c.said))) << said.toStdString();
    }
}

TEST_F(ToolsWindowTest, CommandLineRunsWhatItCanAndNeverTurnsCommandWordsIntoSymbols) {
    ShellHost& w = launch();
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr) << "the command line sits in the marquee under the name the focus command finds";
    w.symbolBus()->setSymbol(QStringLiteral("NQ"));

    EXPECT_EQ(bar->computeGhost(QStringLiteral("es ch")), QStringLiteral("ART"));
    struct Case {
        const char* line;
        bool runs;
        const char* symbolAfter;
    };
    const Case cases[] = {
        {"buy 100", false, "NQ"}, // a command word without its arguments
        {"BUY", false, "NQ"},
        {"sell 2", false, "NQ"},
        {"alert es", false, "NQ"},
        {"layout", false, "NQ"},
        {"theme", false, "NQ"},
        {"tf", false, "NQ"},
        {"layout No Such Desk", false, "NQ"}, // a layout nobody saved changed nothing
        {"theme purple", false, "NQ"},
        {"ES=F", false, "NQ"},              // no symbol token
        {"buy 5000000000 es", false, "NQ"}, // beyond any size
        {"buy 0 es", false, "NQ"},
        {"tf 7m", false, "NQ"},
        {"es ch", false, "NQ"}, // an unfinished verb opens nothing, so the line did not run
        {"es", true, "ES"},
        {"tf 1H", true, "ES"},
        {"buy 5 es", true, "ES"}, // the paper desk's market road
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(bar->tryExecute(QString::fromLatin1(c.line)), c.runs);
        EXPECT_EQ(w.symbolBus()->symbol(), QString::fromLatin1(c.symbolAfter));
    }
    EXPECT_EQ(w.timeframeBus()->timeframe(), QStringLiteral("1h")) << "the frame is passed in its own spelling";
    EXPECT_FALSE(bar->tryExecute(QStringLiteral("sell %1 es").arg(tradeQtyCap() + 1)))
        << "above the cap: refused whole";

    // A price, a stop or an order type after the symbol asks for an order the line does not send,
    // a direction after an alert's price for an alert it does not arm: refused whole and said,
    // never sent as a market order that fills at once. The key the placeholder names may follow.
    struct Order {
        const char* line;
        bool sent;
    };
    const Order orders[] = {{"buy 5 es 5850", false},     {"sell 2 nq stop 18000", false}, {"buy 1 es lmt 5850", false},
                            {"buy 1 es @ 5850", false},   {"buy 1 es <GO>", true},         {"sell 1 es go", true},
                            {"alert es 5800 below", false}, {"alert es 5850 <GO>", true},
                            {"alert es 5851 go", true}};
    for (const Order& o : orders) {
        SCOPED_TRACE(o.line);
        w.statusBar()->clearMessage();
        EXPECT_EQ(bar->tryExecute(QString::fromLatin1(o.line)), o.sent);
        if (!o.sent) {
            EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral(" not taken")))
                << w.statusBar()->currentMessage().toStdString();
            // The line arms on the side the market travels to, above or below: a refusal that
            // said it armed price-above alerts only sent the trader to the dialog for a level
            // under the market the line would have armed.
            if (QLatin1String(o.line).startsWith(QLatin1String("alert"))) {
                EXPECT_FALSE(w.statusBar()->currentMessage().contains(QStringLiteral("above")))
                    << w.statusBar()->currentMessage().toStdString();
            }
        }
    }

    struct Query {
        const char* text;
        const char* part;
    };
    const Query queries[] = {{"es ch", "es"},  {"es", "es"},   {"  ", ""},
                             {"buy 5 es", ""}, {"tf 5m", ""},  {"apple inc", "apple inc"},
                             {"nq dom", "nq"}, {"nq fo", "nq"},  {"es <CHART>", "es"},
                             {"es <ch", "es"}};
    for (const Query& q : queries)
        EXPECT_EQ(bar->symbolQueryPart(QString::fromLatin1(q.text)), QString::fromLatin1(q.part)) << q.text;
    const Query ghosts[] = {{"es ch", "ART"},     {"es d", "OM"},     {"es t", "PO"},
                            {"es fo", "OTPRINT"}, {"es chart", ""},   {"es ", ""},
                            {"es", ""},           {"ES=F ch", ""}, {"es c x", ""}};
    for (const Query& g : ghosts)
        EXPECT_EQ(bar->computeGhost(QString::fromLatin1(g.text)), QString::fromLatin1(g.part)) << g.text;

    // The placeholder's own example, typed as it reads: the verb in its key's brackets opens the chart.
    if (ads::CDockWidget* open = w.keyedDocks()->dockByStem("ChartCanvasV3"))
        open->closeDockWidget();
    EXPECT_TRUE(bar->tryExecute(QStringLiteral("nq <CHART>")));
    EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("NQ"));
    ads::CDockWidget* chart = w.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(chart, nullptr) << "\"nq <CHART>\" opened no chart";
    EXPECT_FALSE(chart->isClosed());
}

// A line typed with a slip, through the keys: a misspelt or unfinished verb, a misspelt order
// word and a size the line cannot read are refused and said. The text stays to be mended, the
// linked panels keep their symbol, no panel opens and no order leaves; the trader's own spelling
// of the slip is named.
TEST_F(ToolsWindowTest, ACommandLineWithASlipIsSaidAndChangesNothing) {
    ShellHost& w = launch();
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    w.symbolBus()->setSymbol(QStringLiteral("NQ"));
    if (ads::CDockWidget* open = w.keyedDocks()->dockByStem("ChartCanvasV3"))
        open->closeDockWidget();
    PaperDesk* desk = PaperDesk::of(w);
    ASSERT_NE(desk, nullptr);
    PaperTradingEngine& book = desk->ensurePaperEngine();
    QSignalSpy booked(&book, &PaperTradingEngine::orderBookChanged);
    QSignalSpy fills(&book, &PaperTradingEngine::filled);
    QSignalSpy refusedByBook(&book, &PaperTradingEngine::orderRefused);

    struct Slip {
        const char* line;
        const char* named; // the word the message names
    };
    const Slip slips[] = {
        {"es chrt", "\"chrt\""},       {"es ch", "\"ch\""},           {"by 100 es", "\"100\""},
        {"es chart now", "\"now\""},   {"apple inc", "\"inc\""},      {"buy 1,000 es", "\"1,000\""},
        {"buy 1k es", "\"1k\""},       {"sell 2.5 es", "\"2.5\""},    {"buy 0 es", "\"0\""},
        {"buy 5000000000 es", "\"5000000000\""},
        // Each of these only flashed red: the trader was left to guess which word was wrong.
        {"tf 2h", "\"2h\""},         {"theme blue", "\"blue\""},  {"alert es abc", "\"abc\""},
        {"layout my desk", "\"my desk\""}, {"buy", "\"buy\""},    {"alert es", "\"alert\""},
        {"es=f", "\"es=f\""},        {"^vix chart", "\"^vix\""},
    };
    for (const Slip& s : slips) {
        SCOPED_TRACE(s.line);
        bar->setFocus();
        bar->clear();
        w.statusBar()->clearMessage();
        QTest::keyClicks(bar, QString::fromLatin1(s.line));
        QTest::keyClick(bar, Qt::Key_Escape); // the suggestions list, if one dropped down
        QTest::keyClick(bar, Qt::Key_Return);
        EXPECT_EQ(bar->text(), QString::fromLatin1(s.line)) << "the line stays to be mended";
        EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("NQ"));
        const QString said = w.statusBar()->currentMessage();
        EXPECT_TRUE(said.contains(QString::fromLatin1(s.named)) && said.contains(QStringLiteral("NOT sent")) !=
                                                                       said.contains(QStringLiteral("not run")))
            << said.toStdString();
        EXPECT_FALSE(said.startsWith(QStringLiteral("> "))) << said.toStdString();
    }
    ads::CDockWidget* chart = w.keyedDocks()->dockByStem("ChartCanvasV3");
    EXPECT_TRUE(chart == nullptr || chart->isClosed()) << "a slip opened a chart";
    EXPECT_EQ(booked.count() + fills.count() + refusedByBook.count(), 0) << "a slip reached the book";

    // The whole lines still run, the key the placeholder names may close a symbol's line.
    for (const char* line : {"es <GO>", "es chart <GO>"}) {
        SCOPED_TRACE(line);
        bar->clear();
        QTest::keyClicks(bar, QString::fromLatin1(line));
        QTest::keyClick(bar, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Return);
        EXPECT_TRUE(bar->text().isEmpty());
        EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("ES"));
    }
    chart = w.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->isClosed());
}

// A panel's word whose command fails (its panel could not be made) is said as failed and is no
// symbol: "POS" fell through to the symbol path, switched every linked panel to "POS" and wrote
// "> POS" over the failure.
TEST_F(ToolsWindowTest, ACommandWordWhoseCommandFailsIsNoSymbol) {
    ShellHost& w = launch();
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    w.symbolBus()->setSymbol(QStringLiteral("NQ"));
    CommandRegistry& registry = CommandRegistry::instance();
    const QString id = mnemonics::commandIdFor(u"POS");
    ASSERT_TRUE(registry.contains(id));
    Command failing;
    for (const Command& c : registry.all())
        if (c.id == id)
            failing = c;
    failing.action = [] { throw std::runtime_error("the panel could not be made"); };
    registry.registerCommand(failing);
    bar->setFocus();
    bar->clear();
    QTest::keyClicks(bar, QStringLiteral("pos"));
    QTest::keyClick(bar, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Return);
    EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("NQ")) << "the word is no symbol";
    const QString said = w.statusBar()->currentMessage();
    EXPECT_TRUE(said.contains(QStringLiteral("failed"))) << said.toStdString();
    EXPECT_FALSE(said.startsWith(QStringLiteral("> "))) << said.toStdString();
}

// The desk's own symbol forms typed on the command line: its crypto symbols as it writes them or as
// a venue does, and a share class. Each reaches the linked panels in the desk's form and takes its
// verb; a mark at an end, two marks together or another sign still name no symbol.
TEST_F(ToolsWindowTest, TheCommandLineTakesTheDesksCryptoAndShareClassSymbols) {
    ShellHost& w = launch();
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    if (ads::CDockWidget* open = w.keyedDocks()->dockByStem("ChartCanvasV3"))
        open->closeDockWidget();
    struct Line {
        const char* typed;
        const char* symbol; // after the line; empty: refused, the symbol kept
    };
    const Line lines[] = {
        {"btc-perp chart", "BTC-PERP"}, {"eth/usd", "ETH-PERP"}, {"BTC-USD", "BTC-PERP"}, {"brk.b", "BRK.B"},
        {"-es", ""},                    {"es-", ""},             {"es--z", ""},           {"a..b", ""},
        {"x:btc", ""},                  {"^vix", ""},            {"es=f", ""},            {"/", ""},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.typed);
        w.symbolBus()->setSymbol(QStringLiteral("NQ"));
        testkit::typeAndRun(bar, QString::fromLatin1(l.typed));
        const bool runs = *l.symbol != '\0';
        EXPECT_EQ(bar->text().isEmpty(), runs);
        EXPECT_EQ(w.symbolBus()->symbol(), QString::fromLatin1(runs ? l.symbol : "NQ"));
    }
    ads::CDockWidget* chart = w.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(chart, nullptr) << "\"btc-perp chart\" opened no chart";
    EXPECT_FALSE(chart->isClosed());
    EXPECT_EQ(bar->computeGhost(QStringLiteral("btc-perp ch")), QStringLiteral("ART"));
}

TEST(PerfOverlaySwitch, PerfOneShowsTheOverlayAtStart) {
    QWidget host;
    host.resize(900, 600);
    host.show();
    qputenv("QUORVANE_PERF", "1");
    auto* shown = new PerfOverlay(nullptr, &host);
    qputenv("QUORVANE_PERF", "yes");
    auto* hidden = new PerfOverlay(nullptr, &host);
    qunsetenv("QUORVANE_PERF");
    QApplication::processEvents();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible()) << "only \"1\" turns it on";
}

// A name a trader typed that holds a percent sign before a digit ("50%1R" for half off at 1R)
// reads as typed where the terminal says it back: its marker is never filled by the figure meant
// for the text after it. One row for each kind of text: a symbol on the command line, a symbol
// asked of the service (percent-encoded, "BRK/B" holds "%2F"), a file's name in the import, a wall
// layout's name on the status line.
TEST_F(ToolsWindowTest, ATypedNameWithAPercentSignReadsAsTypedInWhatTheTerminalSays) {
    ShellHost& w = launch();
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    const auto statusAfter = [&](const std::function<void()>& act) {
        w.statusBar()->clearMessage();
        act();
        return w.statusBar()->currentMessage();
    };
    const struct Row {
        const char* what;
        std::function<QString()> said;
        QRegularExpression reads;
    } rows[] = {
        {"a symbol typed in the symbol search, as the service is asked for it",
         [&] {
             testkit::HttpService service;
             if (!service.start())
                 return QString();
             service.setHandler(QStringLiteral("/api/panels/symbol-search"), [](const testkit::HttpRequestRecord& r) {
                 return testkit::HttpReply::json(
                     QJsonDocument(QJsonObject{{"query", r.queryItem("q")}, {"rows", QJsonArray{}}})
                         .toJson(QJsonDocument::Compact));
             });
             qputenv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
             SymbolSearchDialog dialog(w.symbolBus(), &w);
             dialog.inputField()->setText(QStringLiteral("BRK/B"));
             // The command line asks the same service as it is typed in, for 12 rows: the
             // dialog's request is the one for its 25.
             const auto dialogs = [&] {
                 QList<testkit::HttpRequestRecord> out;
                 for (const testkit::HttpRequestRecord& r :
                      service.requestsFor(QStringLiteral("/api/panels/symbol-search")))
                     if (r.queryItem("limit") == QLatin1String("25"))
                         out << r;
                 return out;
             };
             const bool asked = QTest::qWaitFor([&] { return !dialogs().isEmpty(); }, 5000);
             qunsetenv("QUORVANE_BACKEND_URL");
             if (!asked)
                 return QString();
             const testkit::HttpRequestRecord r = dialogs().last();
             return QStringLiteral("q=%1 limit=%2").arg(r.queryItem("q"), r.queryItem("limit"));
         },
         QRegularExpression(QStringLiteral("^q=BRK/B limit=25$"))},
        {"a symbol the command line refuses",
         [&] {
             return statusAfter([&] {
                 bar->setFocus();
                 QTest::keyClicks(bar, QStringLiteral("buy 99999999 x%2y"));
                 QTest::keyClick(bar, Qt::Key_Return);
             });
         },
         QRegularExpression(QStringLiteral("^BUY 99999999 X%2Y NOT sent — above the order cap of \\d+$"))},
        {"a file's name in the import",
         [&] {
             CsvImportDialog d(&w);
             d.loadFile(sandbox.writeFile(QStringLiteral("in/Took 50%1R.csv"),
                                          "Time,Symbol,Side,Qty,Price,Commission\n"
                                          "2026-03-02 14:00:00,ES,Buy,1,5000.25,1.10\n"
                                          "2026-03-02 14:05:00,ES,Sell,1,5001.25,1.10\n"));
             // The file is read on a worker: the label is written when it has caught up.
             while (d.busy()) {
                 QSignalSpy caughtUp(&d, &CsvImportDialog::settled);
                 if (!caughtUp.wait(60000))
                     break;
             }
             return d.findChild<QLabel*>(QStringLiteral("fileLabel"))->text();
         },
         QRegularExpression(QStringLiteral("^Took 50%1R\\.csv  \\(3 rows\\)$"))},
        {"a wall layout's name when a monitor is gone",
         [&] {
             testkit::WallMonitors monitors = testkit::wallMonitors();
             WallLayoutManager manager(testkit::wallHooksOver(w, monitors), &w);
             workspace::connectWallReports(w, manager);
             ads::CDockWidget* watch = w.dockForKey(QStringLiteral("watchlist"));
             if (!watch)
                 return QString();
             ads::CFloatingDockContainer* floating = w.dockManager()->addDockWidgetFloating(watch);
             floating->setGeometry(QRect(40, 40, 300, 200));
             floating->show();
             QApplication::processEvents();
             const QString name = QStringLiteral("Left 50%1 & right %2");
             if (!manager.captureLayout(name))
                 return QString();
             monitors.plugged = {monitors.here};
             return statusAfter([&] { manager.applyLayout(name); });
         },
         QRegularExpression(QStringLiteral("^Wall layout \"Left 50%1 & right %2\" applied — 1 folded, 0 lost$"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString said = row.said();
        EXPECT_TRUE(row.reads.match(said).hasMatch()) << said.toStdString();
    }
}

// The title bars of the panels docked in the window, in its coordinates.
QList<QRect> panelTitles(ShellHost& w) {
    QList<QRect> titles;
    for (const ads::CDockAreaWidget* area : w.findChildren<ads::CDockAreaWidget*>()) {
        const QWidget* bar = area->titleBar();
        if (area->isVisible() && area->window() == &w && bar && bar->isVisible())
            titles.append(QRect(bar->mapTo(&w, QPoint(0, 0)), bar->size()));
    }
    return titles;
}

// At the window's right edge and over no panel's title, nor the heading and column heads a
// panel draws under its title (the band below the title bar).
bool placedClearOfTitles(ShellHost& w, const PerfOverlay& overlay) {
    if (!overlay.isVisible() || overlay.geometry().right() != w.width() - 9)
        return false;
    for (const QRect& title : panelTitles(w))
        if (overlay.geometry().intersects(title.adjusted(0, 0, 0, 60)))
            return false;
    return true;
}

std::string titlesText(ShellHost& w) {
    std::string text;
    for (const QRect& t : panelTitles(w))
        text += " " + std::to_string(t.x()) + "," + std::to_string(t.y()) + " " + std::to_string(t.width()) + "x" +
                std::to_string(t.height());
    return text;
}

TEST_F(ToolsWindowTest, ThePerformanceOverlayWaitsForF12AndCountsHeartbeats) {
    ShellHost& w = launch();
    auto* overlay = w.findChild<PerfOverlay*>(QStringLiteral("perfOverlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible()) << "hidden until asked for";
    QTest::keyClick(&w, Qt::Key_F12);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->refreshTimer()->isActive());
    EXPECT_TRUE(placedClearOfTitles(w, *overlay))
        << "at " << overlay->y() << " right " << overlay->geometry().right() << "; titles" << titlesText(w);
    EXPECT_FALSE(panelTitles(w).isEmpty()) << "the desk has panels";
    emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(overlay->heartbeatCount(), 1);
    QTest::keyClick(&w, Qt::Key_F12);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->refreshTimer()->isActive()) << "no refresh while hidden";
}

// Launched with QUORVANE_PERF=1 the overlay shows from the start, placed as F12 places it: clear
// of the panel titles in the window's corner, and so again once the window is made smaller.
TEST_F(ToolsWindowTest, ThePerformanceOverlayShownAtStartKeepsOffThePanelTitles) {
    sandbox.setEnv("QUORVANE_PERF", "1");
    ShellHost& w = launch();
    auto* overlay = w.findChild<PerfOverlay*>(QStringLiteral("perfOverlay"));
    ASSERT_NE(overlay, nullptr);
    ASSERT_FALSE(panelTitles(w).isEmpty()) << "the desk has panels";
    EXPECT_TRUE(QTest::qWaitFor([&] { return placedClearOfTitles(w, *overlay); }, 10000))
        << (overlay->isVisible() ? "shown" : "hidden") << " at " << overlay->y() << " right "
        << overlay->geometry().right() << "; titles" << titlesText(w);
    w.resize(1100, 760);
    EXPECT_TRUE(QTest::qWaitFor([&] { return placedClearOfTitles(w, *overlay); }, 10000))
        << "after the window shrank: at " << overlay->y() << " right " << overlay->geometry().right() << "; titles"
        << titlesText(w);
}

TEST_F(ToolsWindowTest, TheWelcomeAndBugReportEntriesComeAlive) {
    ModalCloser closer;
    ShellHost& w = launch();
    QAction* welcome = menus::findEntry(w.menuBar(), QStringLiteral("&Welcome — choose your desk…"));
    QAction* bug = menus::findEntry(w.menuBar(), QStringLiteral("&Report a Bug..."));
    ASSERT_NE(welcome, nullptr);
    ASSERT_NE(bug, nullptr);
    EXPECT_TRUE(welcome->isEnabled());
    EXPECT_TRUE(bug->isEnabled());
    welcome->trigger();
    ASSERT_NE(FirstVoyage::sharedChooser(), nullptr);
    EXPECT_EQ(FirstVoyage::sharedChooser()->parentWidget(), &w);
    welcome->trigger();
    EXPECT_EQ(w.findChildren<WelcomeChooser*>().size(), 1) << "a second ask raises the open chooser";
    FirstVoyage::sharedChooser()->done(true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FirstVoyage::sharedChooser(), nullptr);
    bug->trigger();
    EXPECT_EQ(w.findChildren<BugReportDialog*>().size(), 1);
}

TEST_F(ToolsWindowTest, SymbolSearchDropsStaleRepliesClearsOnEmptyAndKeepsStars) {
    {
        SymbolSearchDialog dialog(nullptr);
        dialog.inputField()->setText(QStringLiteral("zq"));
        const auto rows = [&] {
            QStringList out;
            for (int i = 0; i < dialog.list()->count(); ++i)
                out << dialog.list()->item(i)->data(Qt::UserRole).toString();
            return out;
        };
        dialog.onRemoteReply(R"({"query":"z","rows":[{"ticker":"ZQSTALE","name":"late"}]})");
        EXPECT_FALSE(rows().contains(QStringLiteral("ZQSTALE"))) << "a reply to an earlier text is dropped";
        dialog.onRemoteReply(R"({"query":"ZQ","rows":[{"ticker":"zqfresh","name":"Fresh Co"}]})");
        EXPECT_TRUE(rows().contains(QStringLiteral("ZQFRESH")));
        EXPECT_GT(remoteSymbolCount(), 0);
        dialog.onRemoteReply(R"({"query":"zq","rows":[]})");
        EXPECT_FALSE(rows().contains(QStringLiteral("ZQFRESH")))
            << "a current reply without rows clears the remote set";
        EXPECT_GT(remoteSymbolCount(), 0) << "what the service taught stays learned";

        dialog.inputField()->setText(QStringLiteral("NQ"));
        dialog.list()->setCurrentRow(0);
        dialog.toggleStarCurrent();
        EXPECT_EQ(dialog.starred(), QStringList{QStringLiteral("NQ")});
    }
    SymbolSearchDialog again(nullptr);
    EXPECT_EQ(again.starred(), QStringList{QStringLiteral("NQ")}) << "stars survive a new dialog";
    ASSERT_GT(again.list()->count(), 0);
    EXPECT_EQ(again.list()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("NQ")) << "starred first";
    QSettings().setValue(QLatin1String(SymbolSearchDialog::kStarredKey), QStringList{" es ", "ES", "", "nq"});
    EXPECT_EQ(SymbolSearchDialog::loadStarred(), (QStringList{"ES", "NQ"}));
}

// The service's answer to a symbol search: one remote row for the query asked.
testkit::HttpReply oneRemoteRow(const testkit::HttpRequestRecord& r, const char* ticker) {
    return testkit::HttpReply::json(
        QJsonDocument(QJsonObject{{"query", r.queryItem("q")},
                                  {"rows", QJsonArray{QJsonObject{{"ticker", ticker}, {"name", "Remote Co"}}}}})
            .toJson(QJsonDocument::Compact));
}

bool listsSymbol(const SymbolSearchDialog& dialog, const char* symbol) {
    for (int i = 0; i < dialog.list()->count(); ++i)
        if (dialog.list()->item(i)->data(Qt::UserRole).toString() == QLatin1String(symbol))
            return true;
    return false;
}

TEST_F(ToolsWindowTest, SymbolSearchAsksTheServiceAndShowsItsRows) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    service.setHandler(QStringLiteral("/api/panels/symbol-search"),
                       [](const testkit::HttpRequestRecord& r) { return oneRemoteRow(r, "QXRZ"); });
    qputenv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    SymbolSearchDialog dialog(nullptr);
    dialog.inputField()->setText(QStringLiteral("qx"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listsSymbol(dialog, "QXRZ"); }, 5000));
    ASSERT_FALSE(service.requests().isEmpty());
    EXPECT_EQ(service.requests().last().queryItem("limit"), QStringLiteral("25"));
    qunsetenv("QUORVANE_BACKEND_URL");
}

// The symbol service down while the trader searches: the dialog says so under the list, which keeps
// the built-in hits and the typed symbol, and the note goes with the service's next answer.
TEST_F(ToolsWindowTest, SymbolSearchSaysTheServiceIsNotAnsweringUntilItAnswers) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    bool down = true;
    service.setHandler(QStringLiteral("/api/panels/symbol-search"), [&down](const testkit::HttpRequestRecord& r) {
        return down ? testkit::HttpReply::withStatus(503) : oneRemoteRow(r, "QXRV");
    });
    qputenv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    SymbolSearchDialog dialog(nullptr);
    dialog.show();
    QTest::keyClicks(dialog.inputField(), QStringLiteral("es"));
    const auto noted = [&] { return dialog.statusLabel()->text().contains(QStringLiteral("not answering")); };
    ASSERT_TRUE(QTest::qWaitFor(noted, 30000)) << dialog.statusLabel()->text().toStdString();
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("503"))) << dialog.statusLabel()->text().toStdString();
    ASSERT_GT(dialog.list()->count(), 0);
    EXPECT_EQ(dialog.list()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("ES")) << "the built-in hits stay";
    QTest::keyClicks(dialog.inputField(), QStringLiteral("z"));
    EXPECT_TRUE(noted()) << "said until the service answers";
    QApplication::processEvents(); // the layout's pass for the longer note
    const QLabel* note = dialog.statusLabel();
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the note's lines are cut";
    EXPECT_LE(note->geometry().bottom(), dialog.height());

    down = false;
    dialog.inputField()->clear();
    QTest::keyClicks(dialog.inputField(), QStringLiteral("qx"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listsSymbol(dialog, "QXRV"); }, 10000));
    EXPECT_FALSE(noted()) << dialog.statusLabel()->text().toStdString();
    qunsetenv("QUORVANE_BACKEND_URL");
}

// The tour's card keeps off the buttons on screen: a panel's BACKUP & EXPORT button where the
// last step's card would go sends the card to another corner of the window.
TEST_F(ToolsWindowTest, TheTourCardKeepsOffAPanelsButton) {
    ShellHost& w = launch();
    FirstVoyageHooks hooks;
    hooks.deskSymbol = [] { return QStringLiteral("ES"); };
    qputenv("QUORVANE_FIRST_VOYAGE", "1");
    FirstVoyage* tour = FirstVoyage::maybeStart(&w, hooks);
    qunsetenv("QUORVANE_FIRST_VOYAGE");
    ASSERT_NE(tour, nullptr);
    tour->beginArc();
    ASSERT_NE(tour->card(), nullptr);
    const QRect usual = tour->card()->geometry();
    ASSERT_FALSE(usual.isEmpty());

    // A panel's button in the corner the card takes (the window's own coordinates, as the card's).
    ASSERT_EQ(tour->card()->parentWidget(), &w);
    auto* backup = new QPushButton(QStringLiteral("BACKUP & EXPORT"), &w);
    backup->setGeometry(QRect(usual.center(), QSize(150, 26)));
    backup->show();
    backup->raise();
    tour->reposition();
    const QRect button = backup->geometry();
    ASSERT_TRUE(usual.intersects(button)) << "the button sits where the card would go";
    EXPECT_FALSE(tour->card()->geometry().intersects(button)) << "the card covers the button";
    EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(tour->card()->geometry()));
    QPointer<FirstVoyage> guard(tour);
    tour->finish();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// In Japanese the tour's card counts its steps in Japanese and its sentences, which have no
// blanks, wrap inside the card.
TEST_F(ToolsWindowTest, TheJapaneseTourCardCountsInJapaneseAndKeepsItsTextInside) {
    setCurrentLocale(QStringLiteral("ja"));
    const i18n_testing::EnglishAfterScope backToEnglish;
    ShellHost& w = launch();
    FirstVoyageHooks hooks;
    hooks.deskSymbol = [] { return QStringLiteral("ES"); };
    qputenv("QUORVANE_FIRST_VOYAGE", "1");
    FirstVoyage* tour = FirstVoyage::maybeStart(&w, hooks);
    qunsetenv("QUORVANE_FIRST_VOYAGE");
    ASSERT_NE(tour, nullptr);
    tour->beginArc();
    VoyageCard* card = tour->card();
    ASSERT_NE(card, nullptr);
    QStringList counters;
    for (int step = 1; step <= 4; ++step)
        counters << tr_("STEP %1 OF %2").arg(step).arg(4);
    ASSERT_NE(counters.first(), QStringLiteral("STEP 1 OF 4")) << "Japanese has the counter's row";
    EXPECT_TRUE(counters.contains(card->counter)) << card->counter.toStdString();
    ASSERT_GE(card->lines.size(), 2);
    const QFontMetrics metrics(uiFont(9));
    for (const QString& line : card->lines)
        EXPECT_LE(metrics.horizontalAdvance(line), card->width() - 24) << line.toStdString(); // the text row
    if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
        w.grab().save(dir + QStringLiteral("/tour-card-ja.png"));
    const QStringList misfits = testkit::misfitCaptions(card);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    tour->finish();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A trader who switched the desk to Arabic with the tour's card on screen kept reading the step in
// English ("YOUR SYMBOL", "STEP 1 OF 4") under an Arabic header and Arabic buttons: the card kept
// the texts it was filled with. The step is laid out again in the language switched to, and in
// each language its buttons stand side by side.
TEST_F(ToolsWindowTest, TheTourCardFollowsALanguageSwitchedWhileItIsShown) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    ShellHost& w = launch();
    FirstVoyageHooks hooks;
    hooks.deskSymbol = [] { return QStringLiteral("ES"); };
    hooks.anchorFor = [&w](const QString& key) -> QWidget* { return key == QLatin1String("chart") ? &w : nullptr; };
    hooks.askForSymbol = [] {};
    qputenv("QUORVANE_FIRST_VOYAGE", "1");
    QPointer<FirstVoyage> tour(FirstVoyage::maybeStart(&w, hooks));
    qunsetenv("QUORVANE_FIRST_VOYAGE");
    ASSERT_FALSE(tour.isNull());
    tour->beginArc();
    VoyageCard* card = tour->card();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->title, QStringLiteral("YOUR SYMBOL"));
    const QStringList english = card->lines;
    ASSERT_TRUE(menus::switchLanguage(w, QStringLiteral("ar")));
    const QString title = tr_("YOUR SYMBOL");
    ASSERT_NE(title, QStringLiteral("YOUR SYMBOL")) << "Arabic has the step's row";
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->title == title; }, testkit::kMustHappenMs))
        << card->title.toStdString();
    EXPECT_EQ(card->counter, tr_("STEP %1 OF %2").arg(1).arg(4));
    EXPECT_NE(card->lines, english);
    EXPECT_EQ(card->lines.join(QLatin1Char(' ')).simplified(),
              tr_("Put the symbol you actually trade on the chart. The ladder, the tape and every linked panel "
                  "follow the same one - you set it once, here.")
                  .simplified());
    EXPECT_EQ(card->height(), 14 * int(card->lines.size()) + 118) << "sized for the new lines";
    EXPECT_EQ(tour->stepIndex(), 0) << "the same step";
    // Every language the desk offers: the step's three buttons side by side on the card, each
    // caption whole. In German, French and Portuguese SKIP lay over NEXT and cut both.
    for (const LocaleInfo& info : kLocales) {
        SCOPED_TRACE(info.code);
        menus::switchLanguage(w, QString::fromLatin1(info.code));
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->title == tr_("YOUR SYMBOL"); }, testkit::kMustHappenMs));
        const QRect action = card->actionButton()->geometry(), next = card->nextButton()->geometry(),
                    skip = card->skipButton()->geometry();
        EXPECT_FALSE(card->actionButton()->isHidden());
        EXPECT_LT(action.right(), next.left());
        EXPECT_LT(next.right(), skip.left()) << card->nextButton()->text().toStdString() << " under "
                                             << card->skipButton()->text().toStdString();
        EXPECT_TRUE(card->rect().contains(action) && card->rect().contains(skip));
        const QStringList misfits = testkit::misfitCaptions(card);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(card->geometry()));
    }
    tour->finish();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ToolsWindowTest, AForcedTourStoresNothingAndAGivenUpTourStaysPending) {
    ShellHost& w = launch();
    QSettings settings;
    settings.remove(QLatin1String(FirstVoyage::kSentinelKey));
    FirstVoyageHooks hooks;
    hooks.deskSymbol = [] { return QStringLiteral("ES"); };
    {
        qputenv("QUORVANE_FIRST_VOYAGE", "1");
        // The forced rule is read at each start, whatever tours the process started before it.
        FirstVoyage* tour = FirstVoyage::maybeStart(&w, hooks);
        qunsetenv("QUORVANE_FIRST_VOYAGE");
        ASSERT_NE(tour, nullptr);
        EXPECT_TRUE(tour->isForced());
        tour->beginArc();
        ASSERT_NE(tour->card(), nullptr);
        EXPECT_EQ(tour->card()->counter, QStringLiteral("STEP 4 OF 4")) << "no anchors hook: straight to the last step";
        EXPECT_EQ(tour->card()->nextButton()->text(), QStringLiteral("DONE"));
        EXPECT_TRUE(tour->card()->actionButton()->isHidden());
        QPointer<FirstVoyage> guard(tour);
        tour->finish();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_FALSE(settings.contains(QLatin1String(FirstVoyage::kSentinelKey))) << "a forced tour stores nothing";
        EXPECT_FALSE(settings.contains(QStringLiteral("prefs/first_run_archetype")));
    }
    // A window that never shows: the tour polls 150 times, then gives up and leaves the state.
    settings.setValue(QLatin1String(FirstVoyage::kSentinelKey), QLatin1String(FirstVoyage::kPending));
    QWidget hidden;
    QPointer<FirstVoyage> tour(FirstVoyage::maybeStart(&hidden, hooks));
    ASSERT_FALSE(tour.isNull());
    for (int i = 0; i < FirstVoyage::kMaxPolls; ++i)
        tour->tick();
    EXPECT_EQ(tour->ticks(), 150);
    EXPECT_TRUE(tour->tickTimer()->isActive()) << "still polling after 150 polls";
    tour->tick();
    EXPECT_FALSE(tour->tickTimer()->isActive());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tour.isNull()) << "the 151st poll gives up";
    EXPECT_EQ(settings.value(QLatin1String(FirstVoyage::kSentinelKey)).toString(),
              QLatin1String(FirstVoyage::kPending));
}

// A new trader opened the menu's Welcome before the tour's first poll and read it slowly: the
// tour waited behind it and gave up at the 151st poll (5 minutes), so the trader never got it.
// The trader is there; only a window that never comes up runs the tour out of polls.
TEST_F(ToolsWindowTest, TheTourWaitsBehindTheMenusWelcomeHoweverLongItIsRead) {
    ShellHost& w = launch();
    FirstVoyageHooks hooks;
    hooks.applyDeskPreset = [](const QString&) {};
    // Forced, as the other tours here.
    qputenv("QUORVANE_FIRST_VOYAGE", "1");
    QPointer<FirstVoyage> tour(FirstVoyage::maybeStart(&w, hooks));
    qunsetenv("QUORVANE_FIRST_VOYAGE");
    ASSERT_FALSE(tour.isNull());
    FirstVoyage::promptWelcome(&w, {}, {}, {});
    QPointer<WelcomeChooser> menus(FirstVoyage::sharedChooser());
    ASSERT_FALSE(menus.isNull());
    for (int i = 0; i < 2 * FirstVoyage::kMaxPolls; ++i)
        tour->tick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(tour.isNull()) << "ten minutes on the menu's Welcome lost the tour";
    EXPECT_TRUE(tour->tickTimer()->isActive());
    EXPECT_EQ(tour->chooser(), nullptr) << "no second chooser over the one being read";
    menus->done(true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(menus.isNull());
    tour->tick();
    ASSERT_NE(tour->chooser(), nullptr) << "the tour's own chooser comes once the menu's is answered";
    EXPECT_TRUE(tour->chooser()->isVisible());
    tour->chooser()->done(true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(tour.isNull());
    EXPECT_TRUE(tour->isRunning()) << "the arc follows";
    tour->finish();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tour.isNull());
}

// The extras question on the real first-launch path: not on the very first launch (the tour
// greets that one), once on the next, and never again once answered, over the same settings.
TEST_F(ToolsWindowTest, TheExtrasQuestionIsAskedOnceAndNeverAgainAfterARestart) {
    QSettings settings;
    settings.setValue(QLatin1String(FirstVoyage::kSentinelKey), QLatin1String(FirstVoyage::kDone));
    for (const char* key :
         {"prefs/has_launched_before", "prefs/extras_asked", "prefs/want_gamma", "prefs/want_footprint",
          "prefs/want_tpo", "squawk/shipwatch_enabled", "prefs/trader_markets", "prefs/trader_symbols"})
        settings.remove(QLatin1String(key));
    const auto restart = [this]() -> ShellHost& {
        window.reset();
        core.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShellHost& w = launch();
        w.maybeGreetOnFirstLaunch();
        return w;
    };

    restart();
    EXPECT_EQ(FirstVoyage::sharedChooser(), nullptr) << "a first launch gets no extras question";
    EXPECT_TRUE(settings.value(QStringLiteral("prefs/has_launched_before")).toBool());

    ShellHost& asked = restart();
    WelcomeChooser* chooser = FirstVoyage::sharedChooser();
    ASSERT_NE(chooser, nullptr) << "a returning trader who never answered is asked";
    EXPECT_EQ(chooser->parentWidget(), &asked);
    EXPECT_TRUE(chooser->extrasOnly());
    EXPECT_EQ(chooser->page(), WelcomeChooser::Page::Extras);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_FALSE(chooser->isWindow()) << "inside the terminal's window, not a window of its own";
    ASSERT_NE(asked.menuBar(), nullptr);
    EXPECT_FALSE(chooser->geometry().intersects(asked.menuBar()->geometry())) << "the menu bar stays uncovered";
    EXPECT_NEAR(chooser->geometry().center().x(), asked.width() / 2, 1) << "centred over the window";
    EXPECT_EQ(chooser->extrasPicks(), QSet<int>{WelcomeChooser::kVeylorExtra});
    chooser->back();
    EXPECT_EQ(chooser->page(), WelcomeChooser::Page::Extras) << "there is no page before it";
    // The page is drawn for a person once its entry has played out (its steps ride the
    // animation's ticks, however late they come).
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->entryProgress() >= 1.0 && chooser->staggerProgress() >= 1.0; },
                                testkit::kMustHappenMs));
    asked.grab().save(sandbox.path(QStringLiteral("extras-question.png")));
    EXPECT_FALSE(settings.contains(QStringLiteral("prefs/extras_asked"))) << "nothing stored while it is open";

    chooser->clickTarget(WelcomeChooser::Target(WelcomeChooser::TargetChoice0));     // GAMMA
    chooser->clickTarget(WelcomeChooser::Target(WelcomeChooser::TargetChoice0 + 2)); // TPO
    chooser->clickTarget(WelcomeChooser::Target(WelcomeChooser::TargetChoice0 + 2)); // TPO again: off
    EXPECT_EQ(chooser->extrasPicks(), (QSet<int>{0, WelcomeChooser::kVeylorExtra}));
    QPointer<WelcomeChooser> guard(chooser);
    chooser->clickTarget(WelcomeChooser::TargetContinue);
    EXPECT_TRUE(chooser->finished()) << "continue on the only page answers it";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the answer takes the chooser away";
    EXPECT_EQ(FirstVoyage::sharedChooser(), nullptr);
    EXPECT_TRUE(settings.value(QStringLiteral("prefs/extras_asked")).toBool());
    EXPECT_TRUE(settings.value(QStringLiteral("prefs/want_gamma")).toBool());
    EXPECT_FALSE(settings.value(QStringLiteral("prefs/want_footprint"), true).toBool());
    EXPECT_FALSE(settings.value(QStringLiteral("prefs/want_tpo"), true).toBool());
    EXPECT_TRUE(settings.value(QStringLiteral("squawk/shipwatch_enabled")).toBool());
    EXPECT_FALSE(settings.contains(QStringLiteral("prefs/trader_markets"))) << "the markets were not asked";
    EXPECT_FALSE(settings.contains(QStringLiteral("prefs/trader_symbols")));

    ShellHost& again = restart();
    EXPECT_EQ(FirstVoyage::sharedChooser(), nullptr) << "answered once: never asked again";
    EXPECT_TRUE(again.findChildren<WelcomeChooser*>().isEmpty());
}

// The window's session decides when the tour may start: signed in (the world's keychain holds a
// session) it starts at the first poll; signed out the sign-in gate holds it until the trader
// signs in again; where nothing is ready and nothing is in the way it waits five polls.
TEST_F(ToolsWindowTest, TheTourWaitsForTheSignIn) {
    ShellHost& w = launch();
    AuthManager* auth = authManagerOf(core.get());
    ASSERT_NE(auth, nullptr);
    ASSERT_TRUE(auth->isSignedIn()) << "the session restored from the keychain";
    FirstVoyageHooks hooks = startup::buildFirstVoyageHooks(w);
    ASSERT_TRUE(hooks.accountReady);
    EXPECT_TRUE(hooks.accountReady());
    hooks.applyDeskPreset = {}; // straight to the arc: no chooser in between
    const auto forcedTour = [&](QWidget* host) {
        qputenv("QUORVANE_FIRST_VOYAGE", "1");
        FirstVoyage* tour = FirstVoyage::maybeStart(host, hooks);
        qunsetenv("QUORVANE_FIRST_VOYAGE");
        return QPointer<FirstVoyage>(tour);
    };
    const auto endTour = [](QPointer<FirstVoyage>& tour) {
        if (tour)
            tour->finish();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    QPointer<FirstVoyage> ready = forcedTour(&w);
    ASSERT_FALSE(ready.isNull());
    ready->tick();
    EXPECT_TRUE(ready->isRunning()) << "signed in: the first poll starts";
    endTour(ready);

    const QString session = auth->accessToken();
    auth->clearToken();
    ASSERT_FALSE(auth->isSignedIn());
    EXPECT_FALSE(hooks.accountReady()) << "nobody signed in";
    QPointer<FirstVoyage> gated = forcedTour(&w);
    ASSERT_FALSE(gated.isNull());
    for (int i = 0; i < 8; ++i)
        gated->tick();
    EXPECT_FALSE(gated->isRunning()) << "the sign-in gate holds the tour";
    auth->signInWithTokens(session, QStringLiteral("refresh"), 3600);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000));
    EXPECT_TRUE(hooks.accountReady());
    gated->tick();
    EXPECT_TRUE(gated->isRunning()) << "signed in again: the next poll starts";
    endTour(gated);

    hooks.accountReady = [] { return false; };
    QWidget host;
    host.resize(600, 400);
    host.show();
    QPointer<FirstVoyage> waiting = forcedTour(&host);
    ASSERT_FALSE(waiting.isNull());
    for (int i = 0; i < 4; ++i) {
        waiting->tick();
        EXPECT_FALSE(waiting->isRunning()) << "poll " << i + 1 << " waits for the account";
    }
    waiting->tick();
    EXPECT_TRUE(waiting->isRunning()) << "the fifth poll starts without it";
    endTour(waiting);
}

TEST_F(ToolsWindowTest, TheArcWalksTheWindowsOwnPanels) {
    ShellHost& w = launch();
    qputenv("QUORVANE_FIRST_VOYAGE", "1");
    FirstVoyage* tour = FirstVoyage::maybeStart(&w, startup::buildFirstVoyageHooks(w));
    qunsetenv("QUORVANE_FIRST_VOYAGE");
    ASSERT_NE(tour, nullptr);
    QPointer<FirstVoyage> guard(tour);
    tour->beginArc();
    ASSERT_NE(tour->card(), nullptr);
    EXPECT_EQ(tour->card()->counter, QStringLiteral("STEP 1 OF 4"));
    EXPECT_EQ(tour->card()->title, QStringLiteral("YOUR SYMBOL"));
    EXPECT_FALSE(tour->card()->actionButton()->isHidden()) << "the symbol switcher hook is there";
    EXPECT_EQ(tour->card()->symbol, w.symbolBus()->symbol());
    ASSERT_NE(tour->ring(), nullptr);
    EXPECT_TRUE(tour->ring()->isVisible()) << "a ring around the chart";
    EXPECT_TRUE(tour->card()->isVisible());
    EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(tour->card()->geometry())) << "the card stays in the window";
    w.symbolBus()->setSymbol(QStringLiteral("CL"));
    QMetaObject::invokeMethod(tour->card()->nextButton(), "click");
    ASSERT_FALSE(guard.isNull());
    EXPECT_NE(tour->stepIndex(), 0);
    while (guard && tour->stepIndex() < 3)
        QMetaObject::invokeMethod(tour->card()->nextButton(), "click");
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(tour->card()->counter, QStringLiteral("STEP 4 OF 4"));
    EXPECT_EQ(tour->card()->nextButton()->text(), QStringLiteral("DONE"));
    EXPECT_FALSE(tour->ring()->isVisible()) << "the last step points at nothing";
    w.grab().save(sandbox.path(QStringLiteral("tour.png")));
    QMetaObject::invokeMethod(tour->card()->nextButton(), "click");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "DONE ends the tour";
}

TEST_F(ToolsWindowTest, SpotlightPassesClicksAndGoesAway) {
    QWidget host;
    host.resize(800, 500);
    auto* button = new QPushButton(QStringLiteral("under"), &host);
    button->setGeometry(300, 200, 200, 100);
    host.show();
    auto* overlay = new SpotlightOverlay(&host);
    overlay->spotlight(button->geometry(), 0);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_EQ(overlay->dismissTimer()->interval(), 8000) << "gone after 8 s by default";
    EXPECT_EQ(host.childAt(button->geometry().center()), button) << "the overlay takes no clicks";
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    overlay->spotlight(button->geometry(), 30);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 2000));
}

TEST_F(ToolsWindowTest, ObjectTreeHandsMuteAndDeleteToTheChartsOwnPath) {
    ShellHost& w = launch();
    ChartParts* chart = partsOf(PrimaryChartRegistry::of(w)->primary());
    ASSERT_NE(chart, nullptr);
    ads::CDockWidget* dock = w.openPanel(QStringLiteral("objectTree"));
    ASSERT_NE(dock, nullptr);
    auto* tree = qobject_cast<ObjectTreeWindow*>(dock->widget());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->canvas(), chart) << "bound to the main chart";

    LevelObject level;
    level.symbol = chart->symbol();
    level.kind = LevelKind::Horizontal;
    level.price1 = 5000;
    const qint64 id = LevelsStore::instance().upsert(level);
    ASSERT_GT(id, 0);
    tree->refreshAll();
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < tree->drawingsRoot()->childCount(); ++i)
        if (tree->drawingsRoot()->child(i)->data(0, ObjectTreeWindow::kIdRole).toLongLong() == id)
            row = tree->drawingsRoot()->child(i);
    ASSERT_NE(row, nullptr);
    QSignalSpy mutes(&chart->events(), &ChartEvents::levelMuteToggleRequested);
    QSignalSpy deletes(&chart->events(), &ChartEvents::levelDeleteRequested);
    tree->onItemClicked(row, 1);
    ASSERT_EQ(mutes.count(), 1);
    EXPECT_EQ(mutes.first().at(0).toLongLong(), id);
    EXPECT_TRUE(mutes.first().at(1).toBool());
    EXPECT_TRUE(LevelsStore::instance().byId(id).muted) << "the chart's path did the store work";
    tree->refreshAll();
    for (int i = 0; i < tree->drawingsRoot()->childCount(); ++i)
        if (tree->drawingsRoot()->child(i)->data(0, ObjectTreeWindow::kIdRole).toLongLong() == id)
            row = tree->drawingsRoot()->child(i);
    tree->onItemClicked(row, 2);
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.first().at(0).toLongLong(), id);
    EXPECT_EQ(LevelsStore::instance().byId(id).id, 0) << "deleted through the chart";

    // A rebuilt primary chart takes the tree along; the old one hears nothing more.
    const OwnedChart rebuilt(&engine);
    emit PrimaryChartRegistry::of(w)->chartBuilt(rebuilt.get());
    EXPECT_EQ(tree->canvas(), rebuilt.get());
    QSignalSpy newDeletes(&rebuilt->events(), &ChartEvents::levelDeleteRequested);
    emit tree->levelDeleteRequested(77);
    EXPECT_EQ(newDeletes.count(), 1);
    EXPECT_EQ(deletes.count(), 1) << "the first chart is unbound";
}

// The object tree over the primary chart, whose studies are cleared first; null (with a failure
// said) when either is missing.
ObjectTreeWindow* objectTreeOverClearedChart(ShellHost& w, ChartParts*& chart) {
    chart = partsOf(PrimaryChartRegistry::of(w)->primary());
    ads::CDockWidget* dock = w.openPanel(QStringLiteral("objectTree"));
    auto* tree = dock ? qobject_cast<ObjectTreeWindow*>(dock->widget()) : nullptr;
    if (!chart || !tree) {
        ADD_FAILURE() << "no chart or no object tree";
        return nullptr;
    }
    chart->studies().clearStudies();
    return tree;
}

// A chart with hundreds of drawings: muting or deleting one from the tree, or a drawing placed on
// another chart, keeps the list where the trader scrolled it and the drawing picked.
TEST_F(ToolsWindowTest, ObjectTreeKeepsItsPlaceAndPickThroughEdits) {
    ShellHost& w = launch();
    ChartParts* chart = nullptr;
    ObjectTreeWindow* tree = objectTreeOverClearedChart(w, chart);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree->window()));
    const QString symbol = chart->symbol();
    LevelsStore& store = LevelsStore::instance();
    constexpr int kDrawings = 300;
    store.suppressLevelsChanged = true;
    for (int i = 0; i < kDrawings; ++i) {
        LevelObject level;
        level.symbol = symbol;
        level.kind = LevelKind::Horizontal;
        level.price1 = 5000 + i;
        ASSERT_GT(store.upsert(level), 0);
    }
    store.suppressLevelsChanged = false;
    emit store.levelsChanged(symbol);
    QApplication::processEvents();
    ASSERT_EQ(tree->drawingCount(), kDrawings);
    QTreeWidget* view = tree->tree();
    const auto idAt = [tree](int row) { return tree->drawingsRoot()->child(row)->data(0, ObjectTreeWindow::kIdRole).toLongLong(); };
    const auto rowOf = [tree](qint64 id) {
        for (int i = 0; i < tree->drawingsRoot()->childCount(); ++i)
            if (tree->drawingsRoot()->child(i)->data(0, ObjectTreeWindow::kIdRole).toLongLong() == id)
                return tree->drawingsRoot()->child(i);
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    const qint64 picked = idAt(250);
    view->setCurrentItem(tree->drawingsRoot()->child(250));
    view->scrollToItem(tree->drawingsRoot()->child(250));
    QApplication::processEvents();
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the list is longer than its window";

    const auto expectKept = [&](const char* after) {
        SCOPED_TRACE(after);
        QApplication::processEvents();
        ASSERT_NE(view->currentItem(), nullptr);
        EXPECT_EQ(view->currentItem()->data(0, ObjectTreeWindow::kIdRole).toLongLong(), picked);
        EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    };
    tree->onItemClicked(rowOf(picked), 1); // mute through the chart
    ASSERT_TRUE(store.byId(picked).muted);
    EXPECT_EQ(rowOf(picked)->text(1), QStringLiteral("MUTED"));
    expectKept("muted");

    LevelObject elsewhere;
    elsewhere.symbol = symbol + QStringLiteral("X");
    elsewhere.kind = LevelKind::Horizontal;
    elsewhere.price1 = 10;
    ASSERT_GT(store.upsert(elsewhere), 0);
    expectKept("a drawing on another chart");

    const qint64 above = idAt(10);
    tree->onItemClicked(rowOf(above), 2); // delete one above it through the chart
    ASSERT_EQ(store.byId(above).id, 0);
    EXPECT_EQ(tree->drawingCount(), kDrawings - 1);
    EXPECT_EQ(rowOf(above), nullptr);
    ASSERT_NE(view->currentItem(), nullptr);
    EXPECT_EQ(view->currentItem()->data(0, ObjectTreeWindow::kIdRole).toLongLong(), picked)
        << "the picked drawing, not the one that moved into its row";

    tree->onItemClicked(rowOf(picked), 2);
    EXPECT_EQ(rowOf(picked), nullptr);
    EXPECT_TRUE(view->currentItem() == nullptr ||
                view->currentItem()->data(0, Qt::UserRole).toInt() != ObjectTreeWindow::DrawingRow)
        << "a deleted drawing leaves no neighbour picked in its place";
}

// A chart that keeps a study whose plug-in did not load still shows its own studies as shown or
// hidden in the tree; the kept one has no row.
TEST_F(ToolsWindowTest, ObjectTreeShowsEachStudysStateBesideAStudyTheChartKeepsForItsPlugin) {
    ShellHost& w = launch();
    ChartParts* chart = nullptr;
    ObjectTreeWindow* tree = objectTreeOverClearedChart(w, chart);
    ASSERT_NE(tree, nullptr);
    chart->studies().restoreStudies(QByteArray(R"([{"type":"ema","pane":0,"vis":false,"inputs":{}},)"
                                               R"({"type":"tree_test_absent","pane":1,"vis":true,"inputs":{}},)"
                                               R"({"type":"rsi","pane":1,"vis":true,"inputs":{}}])"));
    tree->refreshAll();
    ASSERT_EQ(tree->studyCount(), 2);
    QStringList states;
    for (int i = 0; i < tree->studiesRoot()->childCount(); ++i)
        if (tree->studiesRoot()->child(i)->data(0, Qt::UserRole).toInt() == ObjectTreeWindow::StudyRow)
            states.append(tree->studiesRoot()->child(i)->text(1));
    EXPECT_EQ(states, (QStringList{QStringLiteral("HIDDEN"), QStringLiteral("ON")}));
}

// Studies go to the bound chart itself: × removes the instance from the chart's list, a double
// click opens that instance's settings over the tree and an edit there reaches the chart live.
TEST_F(ToolsWindowTest, ObjectTreeRemovesAndConfiguresStudiesOnTheChart) {
    ShellHost& w = launch();
    ChartParts* chart = nullptr;
    ObjectTreeWindow* tree = objectTreeOverClearedChart(w, chart);
    ASSERT_NE(tree, nullptr);
    const quint64 ema = chart->studies().addStudy(QStringLiteral("ema"));
    const quint64 rsi = chart->studies().addStudy(QStringLiteral("rsi"));
    ASSERT_NE(ema, 0u);
    ASSERT_NE(rsi, 0u);
    tree->refreshAll();
    const auto rowOf = [tree](quint64 id) -> QTreeWidgetItem* {
        for (int i = 0; i < tree->studiesRoot()->childCount(); ++i) {
            QTreeWidgetItem* row = tree->studiesRoot()->child(i);
            if (row->data(0, Qt::UserRole).toInt() == ObjectTreeWindow::StudyRow &&
                row->data(0, ObjectTreeWindow::kIdRole).toULongLong() == id)
                return row;
        }
        return nullptr;
    };
    ASSERT_NE(rowOf(ema), nullptr);
    ASSERT_NE(rowOf(rsi), nullptr);
    EXPECT_EQ(tree->studyCount(), 2);

    // The settings: the dialog is modal over the tree and edits the instance of the row.
    const auto periodOf = [chart](quint64 id) {
        for (const studies::InputRow& row : chart->studies().studyInputs(id))
            if (row.spec.key == "period")
                return row.value.intValue;
        return std::int64_t(-1);
    };
    const auto emaPeriod = periodOf(ema);
    const auto rsiPeriod = periodOf(rsi);
    ASSERT_GT(emaPeriod, 0);
    bool opened = false;
    QTimer::singleShot(0, tree, [&] {
        auto* dialog = qobject_cast<StudyConfigDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no settings dialog";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        opened = true;
        EXPECT_EQ(dialog->parentWidget(), tree);
        QSpinBox* spin = dialog->findChild<QSpinBox*>();
        ASSERT_NE(spin, nullptr);
        spin->setValue(int(emaPeriod) + 5);
        dialog->accept();
    });
    tree->onItemDoubleClicked(rowOf(ema), 0);
    EXPECT_TRUE(opened);
    EXPECT_EQ(periodOf(ema), emaPeriod + 5) << "the edit reached the chart's study";
    EXPECT_EQ(periodOf(rsi), rsiPeriod) << "the other study is untouched";
    ASSERT_NE(rowOf(ema), nullptr) << "rows rebuilt after the dialog";
    tree->onItemDoubleClicked(rowOf(ema), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "only the name column opens the settings";

    // Removal: other columns do nothing, × takes the study off the chart and the row away.
    tree->onItemClicked(rowOf(rsi), 0);
    EXPECT_EQ(chart->studies().studyCount(), 2);
    tree->onItemClicked(rowOf(rsi), 2);
    EXPECT_EQ(chart->studies().studyCount(), 1);
    const auto left = chart->studies().activeStudies();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().second, ema);
    EXPECT_EQ(rowOf(rsi), nullptr);
    EXPECT_EQ(tree->studyCount(), 1);
    EXPECT_TRUE(tree->footer()->text().contains(QStringLiteral("1 study ·"))) << tree->footer()->text().toStdString();
}

TEST_F(ToolsWindowTest, BugReportPostsSortedKeysWithoutTokenAndAFailureKeepsTheText) {
    ModalCloser closer;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    service.setHandler(QStringLiteral("/ravoziv/bug-report"),
                       [](const testkit::HttpRequestRecord&) { return testkit::HttpReply::json(R"({"ok":true})"); });
    qputenv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    {
        BugReportDialog dialog(nullptr);
        dialog.descriptionBox()->setPlainText(QStringLiteral("the ladder froze"));
        dialog.emailField()->setText(QStringLiteral(" me@example.com "));
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        QSignalSpy done(&dialog, &BugReportDialog::sendFinished);
        dialog.onSendReport();
        ASSERT_TRUE(done.wait(5000));
        EXPECT_TRUE(done.first().at(0).toBool());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"))
            << "a sent report stays off the clipboard";
    }
    ASSERT_EQ(service.requests().size(), 1);
    const testkit::HttpRequestRecord& r = service.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(r.header("x-quorvane-ravoziv"), "1");
    EXPECT_FALSE(r.hasHeader("authorization"));
    EXPECT_FALSE(r.hasHeader("cookie"));
    EXPECT_FALSE(r.body.contains(testkit::WorldKeychain::worldToken().toUtf8()));
    const QByteArray body = r.body;
    const QList<QByteArray> order{"\"appVersion\"", "\"description\"", "\"systemInfo\"", "\"userEmail\"",
                                  "\"userName\""};
    qsizetype last = -1;
    for (const QByteArray& key : order) {
        const qsizetype at = body.indexOf(key);
        ASSERT_GT(at, last) << key.constData() << " in " << body.constData();
        last = at;
    }
    EXPECT_EQ(QJsonDocument::fromJson(body).object().value("userEmail").toString(), QStringLiteral("me@example.com"));

    // A service that is not there: the whole report waits on the clipboard.
    qputenv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    BugReportDialog dialog(nullptr);
    dialog.descriptionBox()->setPlainText(QStringLiteral("orders vanished"));
    QSignalSpy done(&dialog, &BugReportDialog::sendFinished);
    dialog.onSendReport();
    ASSERT_TRUE(done.wait(8000));
    EXPECT_FALSE(done.first().at(0).toBool());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("orders vanished")));
    EXPECT_EQ(dialog.descriptionBox()->toPlainText(), QStringLiteral("orders vanished")) << "the text is kept";
    qunsetenv("QUORVANE_BACKEND_URL");
}

TEST(BugReportText, VersionLineAndLogTailFromTheEnd) {
    testkit::Sandbox sandbox;
    QByteArray log;
    for (int i = 0; i < 20000; ++i)
        log += "line " + QByteArray::number(i) + "\n";
    log += "\n\n";
    const QString path = sandbox.writeFile(QStringLiteral("big.log"), log);
    const QString tail = BugReportDialog::readLogTail(path, 3);
    EXPECT_EQ(tail, QStringLiteral("line 19997\nline 19998\nline 19999\n"));
    EXPECT_EQ(BugReportDialog::readLogTail(sandbox.path("none.log"), 3), QStringLiteral("(log file not found)\n"));
    BugReportDialog dialog(nullptr);
    const QString info = dialog.buildSystemInfo();
    EXPECT_TRUE(info.contains(QStringLiteral("App version: ") + QStringLiteral(QUORVANE_APP_VERSION)))
        << info.toStdString();
}

} // namespace
} // namespace quorvane
