// The built-in action commands on a real main window (offscreen, the catalog's panels as
// placeholders, a real depth ladder where one is needed) over sandboxed settings: the table as
// registered, every command without its target, the ladder keys gated on the focus chain, the
// focused-panel toggles, Renko, and the CSV export of a real table view through a guarded write.
#include "shell/commands/ActionCommands.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/ActionTargetsRegistration.h"
#include "chart/ChartParts.h"
#include "chart/ChartView.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartDock.h"
#include "core/MessageLog.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderWidget.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/HotkeyDispatch.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/terminal_polish.h"
#include "shell/commands/PanelCommandTable.h"
#include "shell/commands/WindowCommands.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/menus/MenuBar.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace quorvane;

namespace {

void acSettle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

int acToasts(const QString& text) {
    int n = 0;
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        n += e.text == text ? 1 : 0;
    return n;
}

const QString kLadderToast =
    QStringLiteral("Trade — Keyboard trading acts on the FOCUSED DOM ladder — click a ladder first.");

class ActionCommandsTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        CommandRegistry::instance().clearForTest();
        MessageLog::instance().clear();
    }
    void TearDown() override {
        setActionDialogs({});
        window.reset();
        core.reset();
        CommandRegistry::instance().clearForTest();
    }
    // A full start-up: the catalog, the ladder, the commands and their targets.
    ShellHost& launch(bool targets = true, bool menuBar = false) {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        if (menuBar)
            menus::registerMenus(*core);
        registerChartDock(*core);
        registerLadderDocks(*core);
        registerWorkspace(*core);
        registerCommandWiring(*core);
        if (targets)
            registerActionTargets(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        window->resize(1400, 900);
        return *window;
    }
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

TEST_F(ActionCommandsTest, EveryActionCommandIsRegisteredAsItsRowSays) {
    ShellHost& w = launch();
    const auto rows = actionCommandRows();
    QSet<QString> ids;
    for (const ActionCommandRow& row : rows) {
        SCOPED_TRACE(row.id);
        ids.insert(QLatin1String(row.id));
        EXPECT_EQ(findPanelCommandRow(row.id), nullptr) << "no id is both a panel and an action command";
        const QList<Command> all = CommandRegistry::instance().all();
        const auto it = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.id == row.id; });
        ASSERT_NE(it, all.end());
        EXPECT_EQ(it->title, QString::fromUtf8(row.title));
        EXPECT_EQ(it->category, QString::fromLatin1(row.category));
        EXPECT_EQ(it->shortcut, QString::fromLatin1(row.shortcut));
        const QString id = QString::fromLatin1(row.id);
        if (id.startsWith(QLatin1String("panel.")))
            EXPECT_EQ(it->category, QStringLiteral("Panel"));
        if (id.startsWith(QLatin1String("chart.")))
            EXPECT_EQ(it->category, QStringLiteral("Chart"));
        if (id.startsWith(QLatin1String("trade.")))
            EXPECT_EQ(it->category, QStringLiteral("Trade"));
    }
    EXPECT_EQ(ids.size(), 69);
    EXPECT_EQ(int(rows.size() + panelCommandRows().size()), 214);
    // A sample of the keys as the trader presses them.
    struct Key {
        const char* id;
        const char* key;
    };
    for (const Key& k : {Key{"app.commandLine", "Ctrl+L"}, Key{"journal.dayCard", "Ctrl+Shift+D"},
                         Key{"panel.tpo.compositeFewer", "Shift+C"}, Key{"chart.toggleRenko", "Ctrl+Shift+B"},
                         Key{"trade.dom.cancelAll", "Shift+Backspace"}, Key{"workspace.applyTemplate", "Ctrl+Shift+Y"}})
        EXPECT_EQ(findActionCommandRow(QLatin1String(k.id))->shortcut, QByteArray(k.key)) << k.id;
    EXPECT_EQ(w.keyboardBindings()->commandForKey(QStringLiteral("Ctrl+Shift+B")), QStringLiteral("chart.toggleRenko"));
}

// Each command whose target is missing: silent, or its one specified message.
TEST_F(ActionCommandsTest, WithoutTheirTargetsCommandsStaySilentOrSayTheirMessage) {
    ShellHost& w = launch(false);
    w.show();
    acSettle();
    // Nothing is focused, no table had the focus, no ladder exists, the chart has no hooks.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    struct Row {
        const char* id;
        const char* status; // the status-bar message it leaves, "" for none
        bool ladderToast;
    };
    const std::vector<Row> rows = {
        {"table.copyAll", "", false},
        {"table.exportCsv", "", false},
        {"app.commandLine", "", false},
        {"panel.dom.toggleGex", "", false},
        {"panel.tpo.cycleRenderMode", "", false},
        {"panel.footprint.toggleGex", "", false},
        {"panel.gamma.cycleView", "", false},
        {"panel.timesales.clear", "", false},
        {"chart.levels.tool.fib", "", false},
        {"chart.toggleRenko", "", false},
        {"chart.copySnapshot", "", false},
        {"chart.studies.exportTemplate", "", false},
        {"chart.studies.importTemplate", "", false},
        {"replay.instant", "Instant replay: no active symbol", false},
        {"trade.dom.buyBid", "", true},
        {"trade.dom.qtyPreset5", "", true},
        {"trade.dom.flatten", "", true},
        {"trade.flattenAll", "Not available yet", false},
        {"journal.simGym", "Not available yet", false},
    };
    bool dialogAsked = false;
    setActionDialogs({[&](QWidget*, const QString&, const QString&, const QString&) {
                          dialogAsked = true;
                          return QString();
                      },
                      [&](QWidget*, const QString&, const QString&) {
                          dialogAsked = true;
                          return QString();
                      },
                      [&](QWidget*, const QString&, const QString&) { dialogAsked = true; },
                      [&](QWidget*, const QString&, const QString&) {
                          dialogAsked = true;
                          return false;
                      }});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        MessageLog::instance().clear();
        w.statusBar()->clearMessage();
        ASSERT_TRUE(CommandRegistry::instance().exec(QLatin1String(row.id)));
        EXPECT_EQ(w.statusBar()->currentMessage(), QString::fromUtf8(row.status));
        EXPECT_EQ(acToasts(kLadderToast), row.ladderToast ? 1 : 0);
        EXPECT_FALSE(dialogAsked);
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    // With a symbol on the bus the replay needs the game film, which is not there yet.
    w.symbolBus()->setSymbol(QStringLiteral("ES"));
    CommandRegistry::instance().exec(QStringLiteral("replay.instant"));
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Not available yet"));

    // The workspace commands reach the workspace's own operations: a forced, guarded save.
    const int generation = QSettings().value(QStringLiteral("shell/wsWriteGen"), 0).toInt();
    CommandRegistry::instance().exec(QStringLiteral("workspace.save"));
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Workspace saved to user settings"));
    EXPECT_EQ(QSettings().value(QStringLiteral("shell/wsWriteGen"), 0).toInt(), generation + 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("ES"));
}

TEST_F(ActionCommandsTest, LadderKeysRunOnlyWhileALadderIsInTheFocusChain) {
    ShellHost& w = launch();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.openPanelByOpener("onAddDomV2Panel");
    acSettle();
    ads::CDockWidget* domDock = w.keyedDocks()->dockByStem("DomV2");
    ASSERT_NE(domDock, nullptr);
    auto* dom = qobject_cast<LadderWidget*>(domDock->widget());
    ASSERT_NE(dom, nullptr);
    ASSERT_NE(HotkeyDispatch::of(w), nullptr);
    ASSERT_EQ(dom->tradeQty(), 1);

    // A plain digit with the focus outside any ladder is left to the focused widget.
    QWidget outside(&w);
    outside.setFocusPolicy(Qt::StrongFocus);
    outside.show();
    outside.setFocus();
    acSettle();
    QTest::keyClick(&outside, Qt::Key_3);
    EXPECT_EQ(dom->tradeQty(), 1);
    EXPECT_EQ(acToasts(kLadderToast), 0) << "by key, without a ladder, the command does not even run";

    // The same key on the focused ladder sets its quantity.
    dom->setFocus();
    acSettle();
    ASSERT_EQ(ladderInFocusChain(), dom);
    QTest::keyClick(dom, Qt::Key_3);
    EXPECT_EQ(dom->tradeQty(), 3);
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral("trade.dom.qtyPreset3")));

    // A text field keeps its keys.
    QLineEdit field(&w);
    field.show();
    field.setFocus();
    acSettle();
    QTest::keyClick(&field, Qt::Key_5);
    EXPECT_EQ(field.text(), QStringLiteral("5"));
    EXPECT_EQ(dom->tradeQty(), 3);

    // Run another way (palette, deck) without a ladder: the warning, nothing else.
    outside.setFocus();
    acSettle();
    CommandRegistry::instance().exec(QStringLiteral("trade.dom.qtyPreset5"));
    EXPECT_EQ(dom->tradeQty(), 3);
    EXPECT_EQ(acToasts(kLadderToast), 1);

    // The ladder toggles act on the focused dock's ladder; a TPO key of the same letter does not.
    w.dockManager()->setDockWidgetFocused(domDock);
    acSettle();
    ASSERT_EQ(w.dockManager()->focusedDockWidget(), domDock);
    const bool gex = dom->isGexEnabled();
    CommandRegistry::instance().exec(QStringLiteral("panel.tpo.toggleGex"));
    EXPECT_EQ(dom->isGexEnabled(), gex);
    CommandRegistry::instance().exec(QStringLiteral("panel.dom.toggleGex"));
    EXPECT_EQ(dom->isGexEnabled(), !gex);
    CommandRegistry::instance().exec(QStringLiteral("panel.dom.toggleGex"));
    EXPECT_EQ(dom->isGexEnabled(), gex);
}

// A modal dialog blocks the window behind it, its menu and its close; Quit still reaches the
// trader: Ctrl+Q in the dialog dismisses it as its Cancel would and quits. No other hotkey runs
// while the dialog is up.
TEST_F(ActionCommandsTest, CtrlQQuitsWithAModalDialogOpen) {
    ShellHost& w = launch();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QDialog dialog(&w);
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &dialog; }, 5000));
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(dialog.isVisible()) << "Go to Symbol stays behind the dialog";
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(dialog.isVisible()) << "the dialog is dismissed";
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_FALSE(w.isVisible()) << "and the window closed";
}

// A binding is written by the key's face ("Ctrl+Shift+1", "Ctrl+K"), while the key press names
// the character the layout typed: Ctrl+Shift+1 arrives as Ctrl+Shift+! and a Cyrillic layout's
// Ctrl+K as its Cyrillic letter. The events are the platform's own (its scan codes and native
// modifiers), so this runs on the X platform of a virtual display, where the key mapper reads
// the keyboard's map; elsewhere it skips.
TEST_F(ActionCommandsTest, ABindingRunsWhenTheLayoutTypesAnotherCharacterOnItsKey) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X platform's key map (the xvfb case runs it)";
    ShellHost& w = launch();
    int shifted = 0, latin = 0;
    CommandRegistry::instance().registerCommand(
        {QStringLiteral("test.shiftedDigit"), QStringLiteral("Test: Shifted digit"), QStringLiteral("Test"),
         QStringLiteral("Ctrl+Shift+1"), [&] { ++shifted; }});
    CommandRegistry::instance().registerCommand({QStringLiteral("test.latinFace"), QStringLiteral("Test: Latin face"),
                                                 QStringLiteral("Test"), QStringLiteral("Ctrl+Alt+K"),
                                                 [&] { ++latin; }});
    ASSERT_NE(w.keyboardBindings(), nullptr);
    w.keyboardBindings()->applyHotkeyOverrides(nullptr);
    // A virtual display has no window manager to make the window active; the press is sent to
    // a widget inside it and travels up to the window as any unused key does.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWidget target(&w);
    target.show();
    acSettle();
    struct Press {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode, keysym, nativeModifiers;
        const char* text;
        int* runs;
    };
    // X key codes 10 and 45 are the 1 and K keys; native modifiers 0x1 Shift, 0x4 Control, 0x8 Alt.
    const Press presses[] = {
        {"Ctrl+Shift+1 typing !", Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10, 0x21, 0x5, "!",
         &shifted},
        {"Ctrl+Alt+K typing a Cyrillic letter", 0x41a, Qt::ControlModifier | Qt::AltModifier, 45, 0x6cb, 0xc,
         "\xd0\xba", &latin},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        const int before = *p.runs;
        QKeyEvent press(QEvent::KeyPress, p.key, p.modifiers, p.scanCode, p.keysym, p.nativeModifiers,
                        QString::fromUtf8(p.text));
        QApplication::sendEvent(&target, &press);
        EXPECT_EQ(*p.runs, before + 1);
    }
}

TEST_F(ActionCommandsTest, ChartCommandsActOnTheMainChartAndRenkoRemembersTheTimeframeItLeft) {
    ShellHost& w = launch();
    auto* chart = dynamic_cast<ChartParts*>(mainChartOf(w));
    ASSERT_NE(chart, nullptr) << "the primary chart is the main chart";
    struct Tool {
        const char* id;
        ChartDrawTool tool;
    };
    for (const Tool& t :
         {Tool{"chart.levels.tool.fib", ChartDrawTool::Fib}, Tool{"chart.levels.tool.text", ChartDrawTool::Text},
          Tool{"chart.levels.tool.pricelabel", ChartDrawTool::PriceLabel},
          Tool{"chart.levels.tool.select", ChartDrawTool::Select}}) {
        CommandRegistry::instance().exec(QLatin1String(t.id));
        EXPECT_EQ(chart->drawings().drawTool(), t.tool) << t.id;
    }
    struct Step {
        const char* before;
        const char* after;
    };
    for (const Step& s : {Step{"VOL", "K1"}, Step{"K1", "VOL"}, Step{"5m", "K1"}, Step{"K1", "5m"}}) {
        chart->setTimeframe(QString::fromLatin1(s.before));
        ASSERT_EQ(chart->timeframe(), QString::fromLatin1(s.before));
        CommandRegistry::instance().exec(QStringLiteral("chart.toggleRenko"));
        EXPECT_EQ(chart->timeframe(), QString::fromLatin1(s.after)) << s.before;
    }
    // A chart already on bricks with nothing remembered goes to the default timeframe.
    w.setProperty("actionRenkoMemory", QString());
    chart->setTimeframe(QStringLiteral("K4"));
    CommandRegistry::instance().exec(QStringLiteral("chart.toggleRenko"));
    EXPECT_EQ(chart->timeframe(), QStringLiteral("VOL"));
}

TEST_F(ActionCommandsTest, StudyTemplateImportRefusesDevicesPipesAndOversizeFilesBeforeReadingThem) {
    ShellHost& w = launch();
    auto* chart = dynamic_cast<ChartParts*>(mainChartOf(w));
    ASSERT_NE(chart, nullptr);
    QString openPath;
    QStringList alerts, confirms;
    setActionDialogs(
        {[&](QWidget*, const QString&, const QString&, const QString&) { return sandbox.path("rsi.json"); },
         [&](QWidget*, const QString&, const QString&) { return openPath; },
         [&](QWidget*, const QString& title, const QString& text) { alerts << title + ": " + text; },
         [&](QWidget*, const QString& title, const QString&) {
             confirms << title;
             return true;
         }});
    chart->studies().addStudy(QStringLiteral("rsi"));
    CommandRegistry::instance().exec(QStringLiteral("chart.studies.exportTemplate"));
    ASSERT_TRUE(QFileInfo(sandbox.path("rsi.json")).isFile()) << alerts.join('\n').toStdString();
    chart->studies().addStudy(QStringLiteral("ema"));
    const QByteArray before = chart->studies().serializeStudies();

    // Each is refused from what the path names, before a byte is read: a link to an endless
    // device, a pipe nobody writes to (either would hold the window for ever) and a file far
    // past what a template holds.
    ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(sandbox.path("zero.json")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sandbox.path("pipe.json")).constData(), 0600), 0);
    const QString big = sandbox.writeFile("big.json", QByteArray(2 * 1024 * 1024 + 1, ' '));
    struct Row {
        QString path;
        QString reason;
    };
    for (const Row& row : {Row{sandbox.path("zero.json"), "is not a regular file"},
                           Row{sandbox.path("pipe.json"), "is not a regular file"},
                           Row{big, "is 2097153 bytes, more than the 2097152 bytes"}}) {
        SCOPED_TRACE(row.path.toStdString());
        alerts.clear();
        confirms.clear();
        openPath = row.path;
        CommandRegistry::instance().exec(QStringLiteral("chart.studies.importTemplate"));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Import failed: Couldn't read %1. ").arg(row.path)))
            << alerts[0].toStdString();
        EXPECT_TRUE(alerts[0].contains(row.reason)) << alerts[0].toStdString();
        EXPECT_TRUE(confirms.isEmpty()) << "nothing is offered from a refused file";
        EXPECT_EQ(chart->studies().serializeStudies(), before);
    }

    // A missing file keeps the plain message; the template the chart wrote imports.
    alerts.clear();
    openPath = sandbox.path("gone.json");
    CommandRegistry::instance().exec(QStringLiteral("chart.studies.importTemplate"));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Import failed: Couldn't read %1.").arg(openPath)});
    alerts.clear();
    openPath = sandbox.path("rsi.json");
    CommandRegistry::instance().exec(QStringLiteral("chart.studies.importTemplate"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    EXPECT_EQ(confirms, QStringList{QStringLiteral("Import Study Template")});
    ASSERT_EQ(chart->studies().studyManager()->instances.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(chart->studies().studyManager()->instances[0].study->typeId()), QStringLiteral("rsi"));
    EXPECT_EQ(acToasts(QStringLiteral("Study template imported — rsi.json")), 1);
}

QAction* acChartMenuEntry(ShellHost& w, const QString& text) {
    for (QAction* top : w.menuBar()->actions())
        if (top->menu() && top->text() == QStringLiteral("&Chart"))
            for (QAction* a : top->menu()->actions())
                if (a->text() == text)
                    return a;
    return nullptr;
}

TEST_F(ActionCommandsTest, ChartMenuLocksTheScaleAndResetsTheViewOfTheMainChart) {
    for (const bool targets : {true, false}) {
        SCOPED_TRACE(targets ? "with targets" : "without targets");
        ShellHost& w = launch(targets, true);
        auto* chart = dynamic_cast<ChartParts*>(mainChartOf(w));
        ASSERT_NE(chart, nullptr);
        QAction* lock = acChartMenuEntry(w, QStringLiteral("&Lock Price Scale"));
        QAction* reset = acChartMenuEntry(w, QStringLiteral("&Reset View"));
        ASSERT_TRUE(lock && reset);
        EXPECT_TRUE(lock->isEnabled() && reset->isEnabled());
        EXPECT_FALSE(lock->isChecked()) << "unchecked at every start";
        lock->trigger();
        EXPECT_TRUE(lock->isChecked());
        EXPECT_EQ(chart->view().scaleLocked(), targets) << "the chart follows only through its hook";
        reset->trigger();
        EXPECT_FALSE(chart->view().scaleLocked()) << "a reset view frees the scale";
        EXPECT_TRUE(lock->isChecked()) << "the check mark is never read back";
        window.reset();
    }
}

TEST_F(ActionCommandsTest, CsvExportOfARealTableIsQuotedFormulaSafeAndChecked) {
    installTerminalPolish(qApp);
    ShellHost& w = launch();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Symbol"), QStringLiteral("Note")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("ES")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("a, \"b\"")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("=HYPERLINK(\"x\")")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("two\nlines")));
    model.setItem(2, 0, new QStandardItem(QStringLiteral("NQ")));
    model.setItem(2, 1, new QStandardItem(QStringLiteral("+SUM(A1:A9)")));
    auto* view = new QTableView(&w);
    view->setModel(&model);
    view->show();
    view->setFocus();
    acSettle();
    ASSERT_EQ(lastFocusedTable(), view);

    const QString dir = QDir::tempPath() + QStringLiteral("/csv-export");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/table.csv");
    QString asked;
    QStringList alerts;
    setActionDialogs({[&](QWidget*, const QString& caption, const QString& suggested, const QString&) {
                          asked = caption + QLatin1Char('|') + suggested;
                          return path;
                      },
                      {},
                      [&](QWidget*, const QString& title, const QString& text) { alerts << title + '|' + text; },
                      {}});
    CommandRegistry::instance().exec(QStringLiteral("table.exportCsv"));
    EXPECT_EQ(asked, QStringLiteral("Export CSV|quorvane-table.csv"));
    EXPECT_TRUE(alerts.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Symbol,Note"));
    EXPECT_EQ(lines.value(1), QStringLiteral("ES,\"a, \"\"b\"\"\""));
    EXPECT_FALSE(text.contains(QStringLiteral("\n=HYPERLINK"))) << "a formula cell is defused";
    EXPECT_FALSE(text.contains(QStringLiteral(",+SUM"))) << "a leading plus is defused";
    EXPECT_TRUE(text.contains(QStringLiteral("\"two\nlines\"")));

    // The copy puts the same table, tab-separated, on the clipboard.
    CommandRegistry::instance().exec(QStringLiteral("table.copyAll"));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Symbol\tNote\n")));

    // A write that cannot be committed is reported and leaves what was there.
    const QString blocked = dir + QStringLiteral("/missing-folder/table.csv");
    setActionDialogs({[&](QWidget*, const QString&, const QString&, const QString&) { return blocked; },
                      {},
                      [&](QWidget*, const QString& title, const QString& text) { alerts << title + '|' + text; },
                      {}});
    CommandRegistry::instance().exec(QStringLiteral("table.exportCsv"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), QStringLiteral("Export failed|Couldn't write %1.").arg(blocked));
    EXPECT_FALSE(QFile::exists(blocked));

    // The guarded writer itself: a target it cannot replace is reported, never claimed as
    // written, and what stood there stays.
    QString error;
    EXPECT_TRUE(writeFileAtomically(path, QByteArray("new"), &error));
    const QString folder = dir + QStringLiteral("/a-folder.csv");
    QDir().mkpath(folder);
    EXPECT_FALSE(writeFileAtomically(folder, QByteArray("newer"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("new"));
}

} // namespace
