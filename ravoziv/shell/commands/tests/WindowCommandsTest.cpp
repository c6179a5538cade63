// The window's start-up commands over real skeleton windows and the real panel catalog: the
// catalog and built-in panel commands, the six open rules on placeholder docks, the developer
// switches, the mnemonic check, the Add Panel harvest over a fixture menu, and a key override
// of a harvested command after a full start-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <memory>

#include "LocaleScope.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/MessageLog.h"
#include "core/QtOwnTexts.h"
#include "core/Translation.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellTables.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/DeskWiring.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/commands/MidiDeck.h"
#include "shell/commands/PanelCommandTable.h"
#include "shell/commands/WallLayoutManager.h"
#include "shell/commands/WindowCommands.h"
#include "shell/docks/KeyedDocks.h"

using namespace quorvane;

namespace {

// Handling one event can post others, so a single pass may leave a new dock half laid out. Four
// passes are a fixed bound, not a wait until the queue is empty.
void settle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Warnings written to the Qt message log while an instance lives.
class WarningTap {
public:
    // Qt takes a plain function as its handler, with no instance to pass along, so the lines live
    // in a static list. It is emptied here so that a tap starts without the lines of an earlier
    // one.
    WarningTap() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WarningTap::handle);
    }
    // Puts back the handler that was in place at construction, so taps that overlap must end in
    // the reverse order of their start.
    ~WarningTap() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Other message types are dropped, and nothing is passed on to the previous handler while
        // the tap lives.
        if (type == QtWarningMsg)
            s_lines.append(text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// The engine, dispatcher and sandbox that the tests use are inherited. The command registry is one
// instance for the whole process, which is why it is emptied both before and after a test.
class WindowCommandsTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        reg().clearForTest();
        sandbox.setEnv("QUORVANE_DEV_PANELS", QByteArray());
    }
    void TearDown() override { reg().clearForTest(); }
    static CommandRegistry& reg() { return CommandRegistry::instance(); }

    // Builds a window with its panel catalog but registers no commands, so a test can add catalog
    // entries or commands first. The caller owns the window, and a test that checks where docks
    // sit must ask for it shown, since positions are compared after layout.
    std::unique_ptr<ShellHost> skeleton(bool shown) {
        auto window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        // The catalog has to be filled before registerCommands, which makes commands from its
        // rows.
        buildPanelCatalog(*window->core());
        window->resize(1400, 900);
        if (shown) {
            window->show();
            settle();
        }
        return window;
    }
    // Returns a copy, so later changes in the registry do not show in it. An unknown id gives a
    // default Command with an empty id, which makes the callers' comparisons fail instead of
    // crashing.
    static Command command(const char* id) {
        for (const Command& c : reg().all())
            if (c.id == QLatin1String(id))
                return c;
        return {};
    }
    // Null when no dock of that name is registered, so callers assert on the result or on
    // docksNamed before they use it.
    static ads::CDockWidget* named(ShellHost& w, const char* objectName) {
        return w.dockManager()->findDockWidget(QLatin1String(objectName));
    }
    // Compares each dock's own objectName, not the key it is filed under.
    static int docksNamed(ShellHost& w, const char* objectName) {
        int n = 0;
        for (ads::CDockWidget* d : w.dockManager()->dockWidgetsMap())
            n += d->objectName() == QLatin1String(objectName) ? 1 : 0;
        return n;
    }
    // Where a docked dock sits in the window, by its centre.
    static QPoint centreIn(ShellHost& w, ads::CDockWidget* dock) { return dock->mapTo(&w, dock->rect().center()); }
};

} // namespace

TEST(PanelCommandTable, EveryRowOpensAKnownPanelUnderAUniqueId) {
    // The table checks need neither an engine nor a dispatcher, nor a window.
    AppCore core(nullptr, nullptr);
    QSet<QString> ids;
    QHash<QString, int> perCategory;
    for (const PanelCommandRow& row : panelCommandRows()) {
        // An id is the registry key and a later registration replaces an earlier one, so a
        // repeated id would silently cost a row its command.
        EXPECT_FALSE(ids.contains(QLatin1String(row.id))) << row.id;
        ids.insert(QLatin1String(row.id));
        // A row is tied to its panel only by this composed name: a stem Foo looks for
        // onAddFooPanel. The temporary byte array lives until the call returns, which keeps the
        // pointer valid.
        EXPECT_NE(core.panels().findByOpener((QByteArray("onAdd") + row.stem + "Panel").constData()), nullptr) << row.id;
        ++perCategory[QLatin1String(row.category)];
        const QString title = QString::fromUtf8(row.title);
        // The category stands twice in a row, as its own field and as the title's prefix, for
        // example "View: ", and the two must agree.
        EXPECT_TRUE(title.startsWith(QLatin1String(row.category) + QLatin1String(": "))) << row.id;
        // A docked panel needs a side to go to; rows under the other rules may leave the area at
        // None.
        if (row.rule == PanelOpenRule::Docked)
            EXPECT_NE(row.area, PanelCommandArea::None) << row.id;
    }
    // The counts are exact, 145 rows in these three categories, so adding or removing a row means
    // changing a number here.
    EXPECT_EQ(perCategory.value("View"), 125);
    EXPECT_EQ(perCategory.value("Macro"), 17);
    EXPECT_EQ(perCategory.value("Chart"), 3);
}

TEST(MenuText, MnemonicsAndSlugs) {
    // A single & marks the next letter and disappears, while a doubled one stands for a real &. In
    // "&&&" the first two give "&" and the third, with nothing after it, is dropped. The slug
    // keeps only lower-case a to z and digits, so "xyz_09" becomes "xyz09" and "&&&" leaves
    // nothing.
    struct Case {
        const char* text;
        const char* resolved;
        const char* slug;
    } cases[] = {
        {"Rates && Cur&ve (table)", "Rates & Curve (table)", "ratescurvetable"},
        {"&Add Panel", "Add Panel", "addpanel"},
        {"Toggle Credit Board (table)", "Toggle Credit Board (table)", "togglecreditboardtable"},
        {"β-Weighted Δ", "β-Weighted Δ", "weighted"},
        {"&&&", "&", ""},
        {"", "", ""},
        // Menus in the trader's language: a letter kept is one that lowers to a plain one (the
        // Kelvin sign, the dotted capital I); any other, and a character outside the basic
        // plane, goes whole.
        {"Über 24 Stunden", "Über 24 Stunden", "ber24stunden"},
        {"\u212A-Means \u0130ndex", "\u212A-Means \u0130ndex", "kmeansindex"},
        {"\U0001F4C8 Chart &2", "\U0001F4C8 Chart 2", "chart2"},
        {"ＡＢＣ xyz_09", "ＡＢＣ xyz_09", "xyz09"},
        // A CJK or Arabic entry's access key after its words goes with its brackets.
        {"宏观(&M)", "宏观", "m"},
        {"الخيارات (&O)", "الخيارات", "o"},
        {"Bid (&&) Ask", "Bid (&) Ask", "bidask"},
    };
    for (const Case& c : cases) {
        // The texts hold characters beyond Latin-1, so they are decoded as UTF-8 on both sides of
        // the comparison.
        EXPECT_EQ(resolveMnemonics(QString::fromUtf8(c.text)), QString::fromUtf8(c.resolved)) << c.text;
        // The slug is taken from the raw text, not from the resolved label: "宏观(&M)" still yields
        // "m", although its resolved label has no plain letter left.
        EXPECT_EQ(menuSlug(QString::fromUtf8(c.text)), QString::fromUtf8(c.slug)) << c.text;
    }
}

TEST_F(WindowCommandsTest, RegistrationBuildsCatalogAndPanelCommandsAndBuiltInsWin) {
    auto window = skeleton(false);
    // A catalog entry under a key that a built-in command also uses: the built-in replaces it.
    // (A window panel's own key is refused by the one table before it gets that far.)
    PanelRow clash;
    clash.key = QStringLiteral("watchlist");
    clash.title = QStringLiteral("Catalog FX Strength");
    clash.objectName = QStringLiteral("fx-strength-catalog-panel");
    // The test opens no panel, so an empty factory is enough for the row.
    clash.factory = [](AppCore&, QWidget*) -> QWidget* { return nullptr; };
    clash.place = PanelPlace::OnDemand;
    clash.menuText = QStringLiteral("&FX Strength");
    clash.category = QStringLiteral("Workflow");
    // Only the key changes between the refused and the accepted attempt, so the refusal came from
    // the key and not from another field of the row.
    ASSERT_FALSE(window->core()->panels().add(clash));
    clash.key = QStringLiteral("fxStrength");
    ASSERT_TRUE(window->core()->panels().add(clash));

    registerCommands(*window);

    // Catalog commands: "Workflow" entries are panels, everything else macro; no category, no command.
    int workflow = 0, other = 0;
    for (const PanelRow& entry : window->core()->panels().rows()) {
        // A command id is the fixed prefix plus the catalog key: fxStrength becomes
        // view.panel.fxStrength.
        const Command c = command(("view.panel." + entry.key).toUtf8().constData());
        if (entry.category.isEmpty() || entry.key == QLatin1String("fxStrength")) {
            // A row without a category gets no command of its own; one found under its id must
            // come from the built-in table.
            if (entry.category.isEmpty())
                EXPECT_TRUE(c.id.isEmpty() || findPanelCommandRow(c.id.toUtf8().constData()))
                    << entry.key.toStdString();
            continue;
        }
        if (findPanelCommandRow(c.id.toUtf8().constData()))
            continue; // a built-in of the same id took its place
        const bool isWorkflow = entry.category == QLatin1String("Workflow");
        workflow += isWorkflow ? 1 : 0;
        other += isWorkflow ? 0 : 1;
        EXPECT_EQ(c.category, isWorkflow ? QStringLiteral("Panels") : QStringLiteral("Macro"));
        // The title is built from the menu text without its mnemonic marks, so "&Some Panel" in
        // Workflow would read "Panels: Toggle Some Panel".
        EXPECT_EQ(c.title, (isWorkflow ? QStringLiteral("Panels: Toggle ") : QStringLiteral("Macro: Toggle ")) +
                               resolveMnemonics(entry.menuText));
        EXPECT_TRUE(c.shortcut.isEmpty());
    }
    // Without these two counts the loop would also pass if it skipped every row.
    EXPECT_GT(workflow, 0);
    EXPECT_GT(other, 0);

    const Command watchlist = command("view.panel.watchlist");
    EXPECT_EQ(watchlist.title, QStringLiteral("View: Toggle Watchlist"));
    EXPECT_EQ(watchlist.category, QStringLiteral("View"));
    EXPECT_EQ(watchlist.shortcut, QStringLiteral("Ctrl+Shift+W"));

    // The category does not follow from the id: three rows start with view.panel but belong to
    // Macro, Chart and View in turn, and chart.mode.footprint has another prefix altogether.
    struct Expect {
        const char* id;
        const char* title;
        const char* category;
        const char* shortcut;
    } expects[] = {
        {"view.panel.marketClock", "View: Toggle Market Clock", "View", "Ctrl+Shift+M"},
        {"view.panel.codex", "View: Toggle Ship's Codex (databank)", "View", "Shift+F1"},
        {"view.panel.spreadChart", "View: Toggle Spread Chart (Pair trading)", "View", "Ctrl+Alt+/"},
        {"view.panel.betaDelta", "View: Toggle β-Weighted Δ Exposure", "View", ""},
        {"view.panel.netLiquidity", "Macro: Toggle Net Liquidity (Fed B/S − TGA − RRP)", "Macro", ""},
        {"view.panel.macd", "Chart: Add MACD Study", "Chart", ""},
        {"chart.mode.footprint", "Chart: Open Footprint (volume-by-price)", "Chart", "Ctrl+Shift+F"},
    };
    for (const Expect& e : expects) {
        const Command c = command(e.id);
        EXPECT_EQ(c.title, QString::fromUtf8(e.title)) << e.id;
        EXPECT_EQ(c.category, QString::fromUtf8(e.category)) << e.id;
        EXPECT_EQ(c.shortcut, QString::fromUtf8(e.shortcut)) << e.id;
        // A command can be registered with an empty action, as the mnemonic test does, so a
        // matching title alone does not prove that it can run.
        EXPECT_TRUE(static_cast<bool>(c.action)) << e.id;
    }
}

TEST_F(WindowCommandsTest, DeveloperCommandsFollowTheirSwitches) {
    // With the switch on from the start the diagnostics command would be registered, and the
    // checks for its absence could not hold.
    if (qEnvironmentVariableIsSet("QUORVANE_DEV"))
        GTEST_SKIP() << "this process started with the developer switch";
    auto window = skeleton(false);
    // The developer switch is read once per process; setting it later changes nothing.
    ASSERT_FALSE(KeyedDocks::developerSwitch());
    // The assertion before this has already made the process read its switch, so the value set
    // here comes too late to count.
    sandbox.setEnv("QUORVANE_DEV", "1");
    registerCommands(*window);
    EXPECT_FALSE(reg().contains(QStringLiteral("view.panel.kitchenSink")));
    for (const char* id : {"view.panel.backtest", "view.panel.backtestResults", "view.panel.twapSlicer"})
        EXPECT_FALSE(reg().contains(QLatin1String(id))) << id;

    // The panels switch is read at registration, an empty value counting as set.
    qputenv("QUORVANE_DEV_PANELS", QByteArray());
    // The same window is registered a second time. Commands are replaced by id, so repeating the
    // call is allowed and only picks up what the switch adds.
    registerCommands(*window);
    // Taken back right after registration, because the variable belongs to the process and would
    // otherwise reach the tests that follow.
    qunsetenv("QUORVANE_DEV_PANELS");
    for (const char* id : {"view.panel.backtest", "view.panel.backtestResults", "view.panel.twapSlicer"})
        EXPECT_TRUE(reg().contains(QLatin1String(id))) << id;
    EXPECT_FALSE(reg().contains(QStringLiteral("view.panel.kitchenSink")));
}

// Run by its own CTest case, in a process started with QUORVANE_DEV set.
TEST_F(WindowCommandsTest, DeveloperSwitchSetAtStartRegistersDiagnostics) {
    // The counterpart of the skip in the test before: a given process runs the body of only one of
    // the two.
    if (!qEnvironmentVariableIsSet("QUORVANE_DEV"))
        GTEST_SKIP() << "needs a process started with QUORVANE_DEV";
    // Shown, because this test opens the panel and does not stop at its registration.
    auto window = skeleton(true);
    registerCommands(*window);
    const Command c = command("view.panel.kitchenSink");
    EXPECT_EQ(c.title, QStringLiteral("View: Toggle Engine Diagnostics"));
    EXPECT_EQ(c.shortcut, QStringLiteral("Ctrl+Shift+K"));
    ASSERT_TRUE(reg().exec(c.id));
    settle();
    ads::CDockWidget* diagnostics = named(*window, "engine-ffi-diagnostics");
    ASSERT_NE(diagnostics, nullptr);
    EXPECT_FALSE(diagnostics->isClosed());
}

TEST_F(WindowCommandsTest, MnemonicCheckNamesTheCodesThatDispatchNowhere) {
    auto window = skeleton(false);
    // The theme toggle is an action command; its stand-in leaves only the panels switch's gap.
    reg().registerCommand(Command{QStringLiteral("view.theme.toggle"),
                                  QStringLiteral("View: Toggle light / dark"),
                                  QStringLiteral("View"),
                                  QString(),
                                  {}});
    {
        WarningTap tap;
        registerCommands(*window);
        const QStringList mnemonicLines = tap.lines().filter(QStringLiteral("[mnemonics]"));
        // An assertion rather than an expectation, since the next check takes the first line and
        // needs the list not to be empty.
        ASSERT_EQ(mnemonicLines.size(), 1);
        // The check runs as part of registerCommands. BT is left over because its command comes
        // only with the panels switch, as the last block of this test shows.
        EXPECT_EQ(mnemonicLines.first(), QStringLiteral("[mnemonics] 1 typed code(s) dispatch nowhere: BT"));
    }
    // Taking out two registered commands leaves two more codes without a target, which brings the
    // count from 1 to 3.
    reg().unregister(QStringLiteral("view.theme.toggle"));
    reg().unregister(QStringLiteral("view.panel.notes"));
    {
        WarningTap tap;
        // Called directly, without registering again, since registration would bring the notes
        // command back. The missing codes are both returned and logged, in the same order.
        EXPECT_EQ(checkMnemonicCodes(), (QStringList{"BT", "NOTE", "LITE"}));
        EXPECT_EQ(tap.lines().filter(QStringLiteral("[mnemonics]")),
                  QStringList{"[mnemonics] 3 typed code(s) dispatch nowhere: BT NOTE LITE"});
    }
    qputenv("QUORVANE_DEV_PANELS", "1");
    reg().registerCommand(Command{QStringLiteral("view.theme.toggle"),
                                  QStringLiteral("View: Toggle light / dark"),
                                  QStringLiteral("View"),
                                  QString(),
                                  {}});
    {
        WarningTap tap;
        // Registration restores the notes command and, with the switch on, adds the target of BT.
        // With the theme toggle put back by hand no code is left over, and then nothing is logged
        // at all.
        registerCommands(*window);
        EXPECT_TRUE(tap.lines().filter(QStringLiteral("[mnemonics]")).isEmpty());
    }
    qunsetenv("QUORVANE_DEV_PANELS");
}

TEST_F(WindowCommandsTest, SixOpenRulesCreateOncePlaceAsTheRuleSaysAndNeverHide) {
    auto window = skeleton(true);
    registerCommands(*window);
    ShellHost& w = *window;
    // A dock in the centre that the sides are judged against.
    auto* anchor = new ads::CDockWidget(QStringLiteral("Anchor"));
    // The dock manager files a dock under its object name when it is added, so the name has to be
    // set before that.
    anchor->setObjectName(QStringLiteral("test-anchor"));
    anchor->setWidget(new QWidget);
    w.dockManager()->addDockWidget(ads::CenterDockWidgetArea, anchor);
    settle();

    struct Rule {
        const char* id;
        const char* objectName;
        // Anywhere means that no position is checked, only that the dock exists once, is open and
        // is the current tab.
        enum { RightSide, LeftSide, BottomSide, Floating, Anywhere } where;
    } rules[] = {
        {"view.panel.marketClock", "market-clock-panel", Rule::RightSide},    // docked, Right
        {"view.panel.watchlist", "watchlist-panel", Rule::LeftSide},          // docked, Left
        {"view.panel.positions", "positions-panel", Rule::BottomSide},        // docked, Bottom
        {"view.panel.fundamentals", "fundamentals-panel", Rule::Floating},    // on demand
        {"view.panel.orders", "orders-panel", Rule::Anywhere},                // opener
        {"view.panel.cryptoFunding", "crypto-funding-panel", Rule::Floating}, // shown, on demand
        {"view.panel.spreadChart", "spread-chart-panel", Rule::Anywhere},     // shown, Centre
        {"view.panel.chartCanvas", "chartCanvasV3", Rule::Anywhere},          // main chart
        {"view.panel.tradeGallery", "trade-gallery-panel", Rule::BottomSide}, // no journal: bottom
    };
    // All rules share one window and run in this order, so later panels open among the earlier
    // ones. None of them opens the journal, which the last row relies on.
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.id);
        // The first run creates the panel. The second must find the same one and leave it open,
        // although the titles say Toggle.
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(reg().exec(QLatin1String(r.id)));
            settle();
            // Asserted before the lookup, so that the dock used below is not null.
            ASSERT_EQ(docksNamed(w, r.objectName), 1) << "created once";
            ads::CDockWidget* dock = named(w, r.objectName);
            EXPECT_FALSE(dock->isClosed()) << "a Toggle never hides";
            // Being open is not enough: a dock that shares its area with others must also be the
            // tab in front.
            EXPECT_TRUE(dock->isCurrentTab());
            // Measured anew on each run, because every dock that opens at a side resizes and
            // shifts the centre.
            const QPoint mid = centreIn(w, anchor);
            switch (r.where) {
            case Rule::RightSide:
                EXPECT_FALSE(dock->isFloating());
                EXPECT_GT(centreIn(w, dock).x(), mid.x());
                break;
            case Rule::LeftSide:
                EXPECT_FALSE(dock->isFloating());
                EXPECT_LT(centreIn(w, dock).x(), mid.x());
                break;
            case Rule::BottomSide:
                EXPECT_FALSE(dock->isFloating());
                // Window coordinates grow downwards, so a larger y means below the anchor.
                EXPECT_GT(centreIn(w, dock).y(), mid.y());
                break;
            case Rule::Floating:
                EXPECT_TRUE(dock->isFloating());
                break;
            case Rule::Anywhere:
                break;
            }
        }
    }

    // Closed, then run again: the same dock comes back.
    ads::CDockWidget* clock = named(w, "market-clock-panel");
    // Closing hides the dock but keeps the object, so comparing the pointer afterwards tells a
    // reopened dock from a newly made one.
    clock->closeDockWidget();
    settle();
    ASSERT_TRUE(clock->isClosed());
    reg().exec(QStringLiteral("view.panel.marketClock"));
    settle();
    EXPECT_EQ(named(w, "market-clock-panel"), clock);
    EXPECT_FALSE(clock->isClosed());

    // Two commands on one panel share its dock.
    for (const auto& [a, b, objectName] :
         {std::tuple{"view.panel.news", "view.panel.newsFeed", "news-feed-panel"},
          std::tuple{"chart.mode.footprint", "view.panel.footprintV2", "footprint-v2-panel"}}) {
        // Both commands run before any events are handled, so the second has to find the dock that
        // the first made within its own call.
        reg().exec(QLatin1String(a));
        reg().exec(QLatin1String(b));
        settle();
        EXPECT_EQ(docksNamed(w, objectName), 1) << objectName;
    }
}

TEST_F(WindowCommandsTest, TradeGalleryJoinsTheJournalWhenItExists) {
    auto window = skeleton(true);
    registerCommands(*window);
    // The order matters. With the journal already there the gallery becomes a tab in the same
    // area; without it the gallery goes to the bottom, as in the test of the open rules.
    reg().exec(QStringLiteral("view.panel.journal"));
    reg().exec(QStringLiteral("view.panel.tradeGallery"));
    settle();
    ads::CDockWidget* journal = named(*window, "journal-board-panel");
    ads::CDockWidget* gallery = named(*window, "trade-gallery-panel");
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(gallery, nullptr);
    // Two docks are tabs of one group exactly when they share the dock area, so comparing the
    // pointers is enough.
    EXPECT_EQ(gallery->dockAreaWidget(), journal->dockAreaWidget());
    EXPECT_TRUE(gallery->isCurrentTab());
}

namespace {

// An Add Panel menu as the menus build it: direct entries, submenus, a nested submenu, a
// separator, an entry a panel command already covers and one slug met twice.
struct FixtureMenu {
    explicit FixtureMenu(QMenuBar* bar) {
        // An entry outside Add Panel, which the harvest must leave alone.
        bar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"));
        QMenu* add = bar->addMenu(QStringLiteral("&Add Panel"));
        gamma = add->addAction(QStringLiteral("&Gamma Lab"));
        add->addSeparator();
        // The spaces around the label must be trimmed before it is compared with the existing
        // command titles.
        add->addAction(QStringLiteral("  &Watchlist  ")); // covered by "View: Toggle Watchlist"
        add->addAction(QStringLiteral("&&"));             // no label left
        QMenu* rates = add->addMenu(QStringLiteral("&Rates && Credit"));
        curve = rates->addAction(QStringLiteral("Curve &Board"));
        curve->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
        // Differs from the entry under Flows by one space; both give the slug duppanel.
        rates->addAction(QStringLiteral("Dup Panel"));
        rates->addMenu(QStringLiteral("&Deep"))->addAction(QStringLiteral("Swap Board"));
        QMenu* flows = add->addMenu(QStringLiteral("F&lows"));
        flows->addAction(QStringLiteral("Dup  Panel"));
    }
    // The menus own the actions. These pointers only borrow them, so the fixture object itself may
    // be gone while the menus live on.
    QAction* gamma = nullptr;
    QAction* curve = nullptr;
};

} // namespace

TEST_F(WindowCommandsTest, HarvestRegistersUncoveredAddPanelEntries) {
    auto window = skeleton(false);
    EXPECT_EQ(harvestPanelMenuCommands(*window), 0) << "no menu bar: nothing";
    // QMainWindow::menuBar() makes a bar when there is none, so the harvest has to look for one in
    // another way. menuWidget() looks without creating.
    EXPECT_EQ(window->menuWidget(), nullptr) << "the harvest never makes a menu bar";
    // Comes before the harvest, which leaves out entries that a registered command already covers.
    registerCommands(*window);
    const int before = reg().all().size();
    QMenuBar* bar = window->menuBar();
    bar->addMenu(QStringLiteral("&File"));
    EXPECT_EQ(harvestPanelMenuCommands(*window), 0) << "no Add Panel menu: nothing";
    EXPECT_EQ(reg().all().size(), before);

    FixtureMenu menu(bar);
    // Of the seven entries under Add Panel, Watchlist is covered, "&&" has no label left and the
    // two Dup entries share one id, which leaves four.
    EXPECT_EQ(harvestPanelMenuCommands(*window), 4);
    EXPECT_FALSE(reg().contains(QStringLiteral("view.panel.menu.watchlist")));

    // The title names only the top submenu, while the category gives the whole path, as in "Rates
    // & Credit > Deep". Spaces inside a label are kept.
    struct Harvested {
        const char* id;
        const char* title;
        const char* category;
        const char* shortcut;
    } expects[] = {
        {"view.panel.menu.gammalab", "Add Panel: Open Gamma Lab", "Add Panel", ""},
        {"view.panel.menu.curveboard", "Rates & Credit: Open Curve Board", "Rates & Credit", "Ctrl+K"},
        {"view.panel.menu.swapboard", "Rates & Credit: Open Swap Board", "Rates & Credit > Deep", ""},
        // The last submenu is walked first, so its entry wins the shared slug.
        {"view.panel.menu.duppanel", "Flows: Open Dup  Panel", "Flows", ""},
    };
    for (const Harvested& h : expects) {
        const Command c = command(h.id);
        EXPECT_EQ(c.title, QString::fromUtf8(h.title)) << h.id;
        EXPECT_EQ(c.category, QString::fromUtf8(h.category)) << h.id;
        EXPECT_EQ(c.shortcut, QString::fromUtf8(h.shortcut)) << h.id;
    }

    int triggered = 0;
    QObject::connect(menu.gamma, &QAction::triggered, [&] { ++triggered; });
    EXPECT_TRUE(reg().exec(QStringLiteral("view.panel.menu.gammalab")));
    EXPECT_EQ(triggered, 1);
    // The command outlives its menu entry, so it has to notice that the action is gone. Running it
    // still reports success but triggers nothing, and the count stays at 1.
    delete menu.gamma;
    EXPECT_TRUE(reg().exec(QStringLiteral("view.panel.menu.gammalab"))) << "still a command, now inert";
    EXPECT_EQ(triggered, 1);
}

// An entry harvested on a German desk keeps its key as the key map and the stored overrides
// write it ("Ctrl+K"), not as Qt's German words show it ("Strg+K"): read back on an English desk,
// the shown form no longer parsed and the entry lost its key.
TEST_F(WindowCommandsTest, AHarvestedKeyIsKeptInTheFormEveryDeskReads) {
    // Without Qt's German texts the shown form would be "Ctrl+K" as well, and the test could not
    // tell the two forms apart.
    if (qtTextsFile(QStringLiteral("de")).isEmpty())
        GTEST_SKIP() << "Qt's translations are not installed in " << qtTextsFolder().toStdString()
                     << " (Debian: qt6-translations-l10n)";
    // Declared before the window and the menu, so it is destroyed after them, also when an
    // assertion ends the test early.
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    auto window = skeleton(false);
    registerCommands(*window);
    FixtureMenu menu(window->menuBar());
    ASSERT_EQ(harvestPanelMenuCommands(*window), 4);
    EXPECT_EQ(command("view.panel.menu.curveboard").shortcut, QStringLiteral("Ctrl+K"));
}

TEST_F(WindowCommandsTest, OverridesOfLateCommandsWorkAfterStartUp) {
    // Overrides are filed by command id and are stored here before their commands exist. The id
    // late-wall belongs to a layout that gets its name only near the end of the test.
    QSettings settings;
    settings.setValue(QStringLiteral("hotkeys/view.panel.menu.gammalab"), QStringLiteral("Ctrl+Alt+Shift+9"));
    settings.setValue(QStringLiteral("hotkeys/view.panel.watchlist"), QStringLiteral("Ctrl+Alt+Shift+8"));
    settings.setValue(QStringLiteral("hotkeys/layout.wall.pre-wall"), QStringLiteral("Ctrl+Alt+Shift+7"));
    settings.setValue(QStringLiteral("hotkeys/layout.wall.live-wall"), QStringLiteral("Ctrl+Alt+Shift+6"));
    settings.setValue(QStringLiteral("hotkeys/layout.wall.late-wall"), QStringLiteral("Ctrl+Alt+Shift+5"));
    settings.sync();
    {
        // A wall layout stored by an earlier run.
        WallLayoutHooks hooks;
        // A fixed dock state takes the place of a real window, so a layout can be captured without
        // one.
        hooks.saveDockState = [] { return QByteArray("<?xml version=\"1.0\"?><state/>"); };
        WallLayoutManager earlier(hooks);
        ASSERT_TRUE(earlier.captureLayout(QStringLiteral("Pre Wall")));
    }
    // Drops the commands registered so far, so that what the key map finds below comes from the
    // window's own start-up.
    reg().clearForTest();
    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    registerCommandWiring(core);
    // Filled before the window is made, because the start-up steps run while it is being built.
    // The FixtureMenu is a temporary and dies at once; its menus stay with the bar.
    core.tables().skeleton.fill(SkeletonStep::MenuBar, [](ShellHost& w) { FixtureMenu{w.menuBar()}; });
    // Declared after the core, so the window is destroyed first and the core outlives it.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    settle();
    KeyboardBindings* keys = window.keyboardBindings();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->commandForKey(QStringLiteral("Ctrl+Alt+Shift+9")), QStringLiteral("view.panel.menu.gammalab"));
    EXPECT_EQ(keys->commandForKey(QStringLiteral("Ctrl+Alt+Shift+8")), QStringLiteral("view.panel.watchlist"));
    // No override is stored for this command, so its key shows that defaults survive next to the
    // overrides.
    EXPECT_EQ(keys->commandForKey(QStringLiteral("Ctrl+Alt+D")), QStringLiteral("view.panel.domV2"));
    // The wall layout commands are registered after the keyboard hints; the last rebuild of the
    // start-up wiring binds their overrides.
    EXPECT_EQ(keys->commandForKey(QStringLiteral("Ctrl+Alt+Shift+7")), QStringLiteral("layout.wall.pre-wall"));

    // Capture, rename and delete each rebuild the map.
    WallLayoutManager* walls = wallLayoutsOf(window);
    ASSERT_NE(walls, nullptr);
    // The key was stored before this layout existed. Capturing registers the command, and the map
    // must then pick up the waiting override.
    ASSERT_TRUE(walls->captureLayout(QStringLiteral("Live Wall")));
    EXPECT_EQ(keys->commandForKey(QStringLiteral("Ctrl+Alt+Shift+6")), QStringLiteral("layout.wall.live-wall"));
    ASSERT_TRUE(walls->renameLayout(QStringLiteral("Live Wall"), QStringLiteral("Late Wall")));
    // An override belongs to an id and does not move with a rename: the key 6 of live-wall goes
    // free and the key 5 stored for late-wall takes effect.
    EXPECT_TRUE(keys->commandForKey(QStringLiteral("Ctrl+Alt+Shift+6")).isEmpty());
    EXPECT_EQ(keys->commandForKey(QStringLiteral("Ctrl+Alt+Shift+5")), QStringLiteral("layout.wall.late-wall"));
    ASSERT_TRUE(walls->deleteLayout(QStringLiteral("Late Wall")));
    EXPECT_TRUE(keys->commandForKey(QStringLiteral("Ctrl+Alt+Shift+5")).isEmpty());

    // A layout captured from the window applies to it again once start-up is complete.
    ASSERT_TRUE(window.isStartupComplete());
    ASSERT_TRUE(walls->captureLayout(QStringLiteral("Desk")));
    // Created after the capture, so the count covers only the one apply.
    QSignalSpy applied(walls, &WallLayoutManager::layoutApplied);
    EXPECT_TRUE(walls->applyLayout(QStringLiteral("Desk")));
    EXPECT_EQ(applied.count(), 1);
}

TEST_F(WindowCommandsTest, DeckOnTheWindowShowsFiredPadsAndRefusesWithoutAnArmedLadder) {
    // Set before the deck is first touched in this test.
    sandbox.setEnv("QUORVANE_MIDIDECK_FILE", sandbox.path(QStringLiteral("window-deck.json")).toUtf8());
    QString reason;
    // A null window is treated like one without an armed ladder: refused, with the reason filled
    // in.
    EXPECT_FALSE(windowTradeGate(nullptr, &reason));
    EXPECT_EQ(reason, QStringLiteral("ARM a DOM ladder first — the deck never bypasses ARM"));

    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    registerCommandWiring(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    settle();
    MidiDeck& deck = MidiDeck::instance();
    // The deck is one instance for the whole process, so the probe, the bindings and the gate set
    // during this test are taken off again at its end.
    deck.setActiveProbe([] { return true; });
    int trades = 0;
    // The action counts into a local variable, so it must not run once the test body has ended.
    reg().registerCommand(Command{QStringLiteral("trade.dom.buyBid"), QStringLiteral("Trade: Buy bid"),
                                  QStringLiteral("Trade"), QString(), [&trades] { ++trades; }});
    deck.clearBindings();
    ASSERT_TRUE(deck.bind(MidiSignal{MidiMsgKind::Note, 0, 36}, QStringLiteral("trade.dom.buyBid")));
    ASSERT_TRUE(deck.bind(MidiSignal{MidiMsgKind::Note, 0, 37}, QStringLiteral("view.panel.watchlist")));
    ASSERT_TRUE(deck.bindDeadMan(MidiSignal{MidiMsgKind::Note, 0, 44}));
    QSignalSpy refused(&deck, &MidiDeck::commandRefused);
    // Emptied so that the messages searched for below can only come from this test.
    MessageLog::instance().clear();
    auto toastTexts = [] {
        QStringList texts;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            texts.append(e.text);
        return texts;
    };
    // The byte 0x90 is a MIDI note-on for channel 0, followed by the note 44 and the velocity 100;
    // a velocity of 0 would mean a release. Messages only wait in the queue until drainQueue
    // handles them.
    deck.enqueueFromCallbackForWin32(0x90, 44, 100);
    deck.drainQueue();
    EXPECT_TRUE(window.statusBar()->currentMessage().endsWith(QStringLiteral("DEAD-MAN HELD")));
    // The dead-man pad is already held, so the refusal must come from the missing ladder and not
    // from the dead-man rule.
    deck.enqueueFromCallbackForWin32(0x90, 36, 100);
    deck.drainQueue();
    EXPECT_EQ(trades, 0) << "no ladder of this window is armed";
    // Asserted first because the next check reads the first signal, whose second argument is the
    // reason.
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][1].toString(), QStringLiteral("ARM a DOM ladder first — the deck never bypasses ARM"));
    EXPECT_TRUE(toastTexts().contains(
        QStringLiteral("Deck — ✗ trade.dom.buyBid — ARM a DOM ladder first — the deck never bypasses ARM")));
    // This pad is bound to a panel command, not a trade, so it fires although no ladder is armed.
    deck.enqueueFromCallbackForWin32(0x90, 37, 100);
    deck.drainQueue();
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("● PAD  view.panel.watchlist"));
    // A release with a reason is a toast; a plain release only clears the status bar.
    deck.beginLearn();
    // No release message was sent for pad 44; starting to learn lets go of the dead-man by itself.
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Deck — Dead-man released — learning a new pad")));
    // Leaves learning mode, which would otherwise stay on in the shared deck.
    deck.cancelLearn();
    deck.clearBindings();
    deck.setActiveProbe({});
    // The refusal above shows that start-up installed a gate for this window. It is removed while
    // the window still exists, so the deck does not keep it afterwards.
    deck.setTradeGate({});
}
