// The menu bar over a real skeleton window with the real panel catalog: the tree against its
// tables, every Add Panel entry opening one dock, unique keys, the Presets and Window menus
// wired to the workspace, Help's crash-log folder, the timeframe entries, and the language
// and theme round trips with the translator's dump.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QTest>
#include <QUrl>

#include <DockManager.h>
#include <DockWidget.h>

#include <memory>

#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/CrashLogger.h"
#include "core/GlobalStyleSheet.h"
#include "core/InlineStyleSheets.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WorkspacePresets.h"
#include "panels/CatalogRegistration.h"
#include "core/AppVersion.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"
#include "trading/panels/TradingPanels.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/menus/LazySubMenu.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuChrome.h"
#include "shell/menus/MenuTables.h"

using namespace quorvane;

#include "MenuBarTestKit.h"
#include "RecordingVoice.h"
#include "voice/SquawkEngine.h"

namespace {

void settle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Opens a menu and closes it again, as a trader glancing at it does: the sub-menus it holds are
// made as it is about to show.
QMenu* opened(QMenu* menu) {
    if (menu) {
        menu->popup(QPoint(0, 0));
        menu->hide();
    }
    return menu;
}

QMenu* subMenu(QMenu* parent, const QString& title) {
    for (QAction* a : opened(parent)->actions())
        if (a->menu() && a->property("i18nEnglish").toString() == title)
            return a->menu();
    return nullptr;
}

QMenu* topMenu(QMenuBar* bar, const QString& title) {
    for (QAction* a : bar->actions())
        if (a->menu() && a->property("i18nEnglish").toString() == title)
            return a->menu();
    return nullptr;
}

QStringList entryTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("---") : a->property("i18nEnglish").toString());
    return out;
}

// Every leaf entry below a menu, depth first in menu order.
void leaves(QMenu* menu, QList<QAction*>* out) {
    for (QAction* a : opened(menu)->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            leaves(a->menu(), out);
        else
            out->append(a);
    }
}

int dockCount(ShellHost& w) { return int(w.dockManager()->dockWidgetsMap().size()); }

class MenuBarTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        setCurrentLocale(QStringLiteral("en"));
        applyTheme(Theme::Dark);
    }
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        applyTheme(Theme::Dark);
        menus::setDeskSwitcher({});
        qunsetenv("QUORVANE_DEV_PANELS");
    }
    // The window with the catalog's panels, and the trading panels when asked for; with
    // deferBodies a dock's body is built when the desk first shows it, as at a real start.
    std::unique_ptr<ShellHost> window(bool tradingPanels = false, bool deferBodies = false) {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        core->setDeferUnshownPanels(deferBodies);
        buildPanelCatalog(*core);
        if (tradingPanels)
            registerTradingPanels(*core);
        menus::registerMenus(*core);
        auto w = testkit::makeShellWindow(core.get(), nullptr, true);
        w->resize(1400, 900);
        return w;
    }
    std::unique_ptr<AppCore> core;
};

TEST_F(MenuBarTest, TreeFollowsItsTablesWithCatalogEntriesFirst) {
    qunsetenv("QUORVANE_DEV_PANELS");
    auto w = window();
    QMenuBar* bar = w->menuBar();
    QStringList tops;
    for (QAction* a : bar->actions())
        tops << a->property("i18nEnglish").toString();
    EXPECT_EQ(tops, (QStringList{"&File", "&Edit", "&Add Panel", "&Chart", "&Journal", "&Tools", "&Presets", "&Window",
                                 "Custom &Studies", "&Broker", "&Help"}));

    QMenu* add = topMenu(bar, QStringLiteral("&Add Panel"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(entryTexts(add), (QStringList{"&Trading", "&Charts", "&Indicators", "Order &Flow", "&Options", "&Stocks",
                                            "&Risk", "&Quant", "&Performance", "&Macro", "&Workflow"}));
    const QStringList trading = entryTexts(subMenu(add, QStringLiteral("&Trading")));
    EXPECT_EQ(trading.size(), 14);
    EXPECT_EQ(trading.mid(12), (QStringList{"Brac&ket Templates", "Trade &Plan Checklist"}));
    EXPECT_EQ(entryTexts(subMenu(add, QStringLiteral("&Performance"))).size(), 2);

    // Eight filing entries, the only separator of the tree, then the other 22.
    const QStringList stocks = entryTexts(subMenu(add, QStringLiteral("&Stocks")));
    ASSERT_EQ(stocks.size(), 31);
    EXPECT_EQ(stocks.indexOf(QStringLiteral("---")), 8);
    EXPECT_EQ(stocks.lastIndexOf(QStringLiteral("---")), 8);

    // Catalog panels of a sub-menu's category stand above its fixed entries, in catalog order.
    QStringList workflowCatalog;
    for (const PanelRow& row : core->panels().rows())
        if (row.place == PanelPlace::OnDemand && row.category == QLatin1String("Workflow"))
            workflowCatalog << row.menuText;
    const QStringList workflow = entryTexts(subMenu(add, QStringLiteral("&Workflow")));
    ASSERT_GE(workflow.size(), workflowCatalog.size() + 20);
    EXPECT_EQ(workflow.mid(0, workflowCatalog.size()), workflowCatalog);
    EXPECT_EQ(workflow.value(workflowCatalog.size()), QStringLiteral("Morning &Packet (pre-session briefing)"))
        << "without the developer switch the diagnostics entry is absent";

    QMenu* macro = subMenu(add, QStringLiteral("&Macro"));
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(entryTexts(macro).size(), 10);
    QMenu* catalysts = subMenu(macro, QStringLiteral("Ca&talysts && Securities"));
    ASSERT_NE(catalysts, nullptr);
    const QStringList cat = entryTexts(catalysts);
    EXPECT_EQ(cat.mid(cat.size() - 2),
              (QStringList{"Pre&diction Markets", QString::fromLatin1(menus::kScannerPresetsTitle)}));
    EXPECT_EQ(entryTexts(subMenu(catalysts, QString::fromLatin1(menus::kScannerPresetsTitle))),
              (QStringList{"Top Gainers", "Pre-Market", "Low Float", "Most Active", "Top Losers", "Vol Spike (RVOL)"}));
}

TEST_F(MenuBarTest, DeveloperPanelSwitchWithAnEmptyValueAddsItsEntries) {
    qputenv("QUORVANE_DEV_PANELS", QByteArray());
    ASSERT_TRUE(qEnvironmentVariableIsSet("QUORVANE_DEV_PANELS"));
    auto w = window();
    QMenu* add = topMenu(w->menuBar(), QStringLiteral("&Add Panel"));
    const QStringList trading = entryTexts(subMenu(add, QStringLiteral("&Trading")));
    EXPECT_EQ(trading.mid(12), (QStringList{"Brac&ket Templates", "TWAP / V&WAP Slicer", "Trade &Plan Checklist"}));
    EXPECT_EQ(entryTexts(subMenu(add, QStringLiteral("&Performance"))).mid(0, 2),
              (QStringList{"Bac&ktest", "&Backtest Results (Sharpe/Sortino/DD)"}));
}

TEST_F(MenuBarTest, EveryAddPanelEntryOpensOneDockAndASecondTriggerNone) {
    auto w = window();
    QList<QAction*> entries;
    leaves(topMenu(w->menuBar(), QStringLiteral("&Add Panel")), &entries);
    int opened = 0;
    int waiting = 0;
    for (QAction* entry : entries) {
        const QString name = entry->property("i18nEnglish").toString();
        if (!entry->isEnabled()) {
            // A waiting entry says why it does nothing.
            EXPECT_EQ(entry->toolTip(), tr_(menus::kNotAvailableYet)) << name.toStdString();
            ++waiting;
            continue;
        }
        const int before = dockCount(*w);
        entry->trigger();
        settle();
        const int first = dockCount(*w);
        entry->trigger();
        settle();
        EXPECT_LE(first - before, 1) << name.toStdString();
        EXPECT_EQ(dockCount(*w), first) << "a second trigger added a dock: " << name.toStdString();
        opened += first - before;
    }
    EXPECT_GT(opened, 300);
    EXPECT_EQ(waiting, 0) << "every entry is built, the co-pilot's chat among them";
}

TEST_F(MenuBarTest, NoTwoActionsOrShortcutsOfTheWindowShareAKey) {
    auto w = window();
    QHash<QString, QString> owner;
    auto claim = [&](const QKeySequence& key, const QString& who) {
        if (key.isEmpty())
            return;
        const QString text = key.toString(QKeySequence::PortableText);
        EXPECT_FALSE(owner.contains(text))
            << text.toStdString() << " is held by " << owner.value(text).toStdString() << " and " << who.toStdString();
        owner.insert(text, who);
    };
    for (QAction* a : w->findChildren<QAction*>())
        for (const QKeySequence& key : a->shortcuts())
            claim(key, a->text());
    for (QShortcut* s : w->findChildren<QShortcut*>())
        claim(s->key(), s->objectName());
    EXPECT_EQ(owner.value(QStringLiteral("Ctrl+Shift+L")), QStringLiteral("themeShortcut"));
    EXPECT_EQ(owner.value(QStringLiteral("Ctrl+Alt+Shift+L")), QStringLiteral("A&lerts"));
}

TEST_F(MenuBarTest, PresetsByGroupDeskKeysAndTheWindowMenu) {
    auto w = window();
    QMenu* presets = topMenu(w->menuBar(), QStringLiteral("&Presets"));
    ASSERT_NE(presets, nullptr);
    const QList<QPair<QString, int>> groups{{"&Trading", 17},        {"&Event Days", 4},     {"&Stocks", 8},
                                            {"&Macro && Rates", 19}, {"&Global Macro", 14},  {"&Research", 9},
                                            {"&Order Flow", 7},      {"&Options && Vol", 4}, {"Re&view", 1}};
    int total = 0;
    for (const auto& [title, count] : groups) {
        QMenu* group = subMenu(presets, title);
        ASSERT_NE(group, nullptr) << title.toStdString();
        EXPECT_EQ(group->actions().size(), count) << title.toStdString();
        total += count;
    }
    EXPECT_EQ(total, int(workspacePresets().size()));
    EXPECT_EQ(subMenu(presets, QStringLiteral("&Other")), nullptr);
    // A label with a single ampersand shows it instead of taking it for an access letter.
    QMenu* research = subMenu(presets, QStringLiteral("&Research"));
    QStringList shown;
    for (QAction* a : research->actions())
        shown << a->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("M&&A && Catalysts")));

    // Restore Previous stands disabled while no backup exists.
    QAction* previous = menus::findEntry(w->menuBar(), QStringLiteral("Restore &Previous Workspace"));
    ASSERT_NE(previous, nullptr);
    EXPECT_FALSE(previous->isEnabled());

    // Ctrl+4 reaches the desk switch from a floating panel, another top-level window.
    QList<int> desks;
    menus::setDeskSwitcher([&desks](ShellHost&, int n) { desks << n; });
    w->show();
    QWidget floating;
    floating.resize(200, 120);
    floating.show();
    floating.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&floating));
    QTest::keyClick(&floating, Qt::Key_4, Qt::ControlModifier);
    settle();
    EXPECT_EQ(desks, QList<int>{4});
}

TEST_F(MenuBarTest, CrashLogFolderExistsBeforeItIsOpened) {
    auto w = window();
    menus_test::UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDir(crashLogDir()).removeRecursively();
    ASSERT_FALSE(QDir(crashLogDir()).exists());
    QAction* open = menus::findEntry(w->menuBar(), QStringLiteral("Open &Crash Log Folder"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(QDir(catcher.urls.first().toLocalFile()).absolutePath(), QDir(crashLogDir()).absolutePath());
    EXPECT_TRUE(catcher.existed.first());
}

TEST_F(MenuBarTest, TimeframeEntrySurfacesAClosedChartDockFirst) {
    auto w = window();
    w->show();
    settle();
    w->keyedDocks()->openByStem("ChartCanvasV3");
    ads::CDockWidget* chart = w->keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    chart->closeDockWidget();
    settle();
    ASSERT_TRUE(chart->isClosed());
    QMenu* timeframes = subMenu(topMenu(w->menuBar(), QStringLiteral("&Chart")), QStringLiteral("&Timeframe"));
    ASSERT_NE(timeframes, nullptr);
    EXPECT_EQ(entryTexts(timeframes), menus::timeframeTokens());
    QAction* hour = timeframes->actions().at(5);
    ASSERT_EQ(hour->text(), QStringLiteral("1h"));
    hour->trigger();
    settle();
    EXPECT_FALSE(chart->isClosed());
    EXPECT_EQ(w->keyedDocks()->dockByStem("ChartCanvasV3"), chart) << "no second chart dock";
}

// One entry as the trader meets it: source, shown text, key, state and tips.
QString describe(QAction* a) {
    if (a->isSeparator())
        return QStringLiteral("---");
    return QStringList{a->property("i18nEnglish").toString(),
                       a->text(),
                       a->shortcut().toString(QKeySequence::PortableText),
                       a->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"),
                       a->isCheckable() ? QStringLiteral("check") : QString(),
                       a->toolTip(),
                       a->statusTip(),
                       menus::opensSubMenu(a) ? QStringLiteral(">") : QString()}
        .join(QLatin1Char('|'));
}

// The tree below a list of entries read without opening anything: a sub-menu not opened yet is
// read through the entries it waits with.
void walkUnopened(const QList<QAction*>& entries, const QString& path, QStringList* out) {
    for (QAction* a : entries) {
        out->append(path + describe(a));
        if (menus::opensSubMenu(a))
            walkUnopened(menus::subMenuEntries(a), path + a->property("i18nEnglish").toString() + " > ", out);
    }
}

// The same tree as the trader reads it, opening each menu on the way.
void walkOpened(QMenu* menu, const QString& path, QStringList* out) {
    for (QAction* a : opened(menu)->actions()) {
        out->append(path + describe(a));
        if (a->menu())
            walkOpened(a->menu(), path + a->property("i18nEnglish").toString() + " > ", out);
    }
}

// Every entry below a top menu that opens a sub-menu whose menu is not made yet.
QStringList unmadeSubMenus(QMenu* top) {
    QStringList out;
    QList<QAction*> stack = top->actions();
    while (!stack.isEmpty()) {
        QAction* a = stack.takeFirst();
        if (menus::opensSubMenu(a) && !a->menu())
            out << a->property("i18nEnglish").toString();
        stack += menus::subMenuEntries(a);
    }
    return out;
}

// A desk that never opens Add Panel, the preset groups or the timeframes never holds their
// sub-menus' widgets; opened, each shows the entries it waited with, in the same order with the
// same texts, keys, states and tips.
TEST_F(MenuBarTest, SubMenusAreMadeWhenTheirMenuFirstOpensWithTheEntriesTheyWaitedWith) {
    const struct {
        const char* top;
        int unmade; // sub-menus not made before the menu is opened
    } cases[] = {{"&Add Panel", 22}, {"&Presets", 9}, {"&Chart", 1}};
    auto w = window(true);
    w->show();
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        QMenu* top = topMenu(w->menuBar(), QString::fromLatin1(c.top));
        ASSERT_NE(top, nullptr);
        const QStringList unmade = unmadeSubMenus(top);
        EXPECT_EQ(unmade.size(), c.unmade) << unmade.join(QLatin1String(", ")).toStdString();
        QStringList before;
        walkUnopened(top->actions(), QString(), &before);
        QStringList after;
        walkOpened(top, QString(), &after);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(unmadeSubMenus(top).isEmpty()) << "every sub-menu opened is made";
        EXPECT_GT(before.size(), c.unmade);
    }
    // Add Panel's sub-menus show the tool tips their entries carry, as Add Panel does.
    QMenu* trading = subMenu(topMenu(w->menuBar(), QStringLiteral("&Add Panel")), QStringLiteral("&Trading"));
    ASSERT_NE(trading, nullptr);
    EXPECT_TRUE(trading->toolTipsVisible());
}

// Every key of an Add Panel entry fires its entry from the window while no menu holding it was
// ever opened.
TEST_F(MenuBarTest, AKeyOfAnEntryWhoseSubMenuWasNeverOpenedFires) {
    auto w = window(true);
    w->show();
    settle();
    QMenu* add = topMenu(w->menuBar(), QStringLiteral("&Add Panel"));
    ASSERT_NE(add, nullptr);
    QList<QAction*> keyed;
    QList<QAction*> stack = add->actions();
    while (!stack.isEmpty()) {
        QAction* a = stack.takeFirst();
        if (!a->isSeparator() && !menus::opensSubMenu(a) && !a->shortcut().isEmpty() && a->isEnabled())
            keyed << a;
        stack += menus::subMenuEntries(a);
    }
    ASSERT_GE(keyed.size(), 30) << "Add Panel's entries carry their keys";
    for (QAction* a : std::as_const(keyed)) {
        const std::string name = a->property("i18nEnglish").toString().toStdString();
        SCOPED_TRACE(name + " " + a->shortcut().toString().toStdString());
        // A panel opened by the key before may float in a window of its own and take the focus.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QSignalSpy fired(a, &QAction::triggered);
        QTest::keySequence(w.get(), a->shortcut());
        EXPECT_EQ(fired.size(), 1);
    }
    EXPECT_EQ(unmadeSubMenus(add).size(), 22) << "a key opens no menu";
}

// The trader's language reaches the entries of a sub-menu not opened yet, chosen before the
// window was built or switched while the sub-menu waits; opened, it shows that language, and a
// switch afterwards reaches the made menu's title too.
TEST_F(MenuBarTest, ASubMenuOpenedFirstAfterALanguageChoiceShowsThatLanguage) {
    const QHash<QString, QString> fr{
        {QStringLiteral("&Trading"), QStringLiteral("&Négoce")},
        {QStringLiteral("&Stocks"), QStringLiteral("&Actions")},
        {QStringLiteral("Every scanned stock scored 0-100 with the components printed"),
         QStringLiteral("Chaque action notée de 0 à 100")},
        {QStringLiteral("&Event Days"), QStringLiteral("Jours d'&événements")},
    };
    i18n_testing::overrideTables({{QStringLiteral("fr"), fr}});
    struct Restore {
        ~Restore() { i18n_testing::overrideTables({}); }
    } restore;
    const struct {
        const char* name;
        bool chosenBeforeTheWindow;
    } cases[] = {{"chosen before the window", true}, {"switched while the sub-menus wait", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrentLocale(QString::fromLatin1(c.chosenBeforeTheWindow ? "fr" : "en"));
        auto w = window();
        w->show();
        settle();
        if (!c.chosenBeforeTheWindow)
            ASSERT_TRUE(menus::chooseLanguage(*w, QStringLiteral("fr")));
        QMenu* add = topMenu(w->menuBar(), QStringLiteral("&Add Panel"));
        ASSERT_EQ(unmadeSubMenus(add).size(), 22);
        QMenu* trading = subMenu(add, QStringLiteral("&Trading"));
        ASSERT_NE(trading, nullptr);
        EXPECT_EQ(trading->title(), QStringLiteral("&Négoce"));
        EXPECT_EQ(trading->menuAction()->text(), QStringLiteral("&Négoce"));
        QAction* intel = nullptr;
        for (QAction* a : subMenu(add, QStringLiteral("&Stocks"))->actions())
            if (a->property("i18nEnglish").toString() == QStringLiteral("&Intel Screen — the scored morning screen"))
                intel = a;
        ASSERT_NE(intel, nullptr);
        EXPECT_EQ(intel->statusTip(), QStringLiteral("Chaque action notée de 0 à 100"));
        QMenu* events = subMenu(topMenu(w->menuBar(), QStringLiteral("&Presets")), QStringLiteral("&Event Days"));
        ASSERT_NE(events, nullptr);
        EXPECT_EQ(events->title(), QStringLiteral("Jours d'&événements"));

        ASSERT_TRUE(menus::chooseLanguage(*w, QStringLiteral("en")));
        EXPECT_EQ(trading->title(), QStringLiteral("&Trading"));
        EXPECT_EQ(events->title(), QStringLiteral("&Event Days"));
        EXPECT_EQ(intel->statusTip(), QStringLiteral("Every scanned stock scored 0-100 with the components printed"));
    }
}

struct Snapshot {
    QHash<QAction*, QStringList> actions;
    QHash<ads::CDockWidget*, QString> docks;
};

Snapshot snapshot(ShellHost& w) {
    Snapshot s;
    for (QAction* a : w.menuBar()->findChildren<QAction*>())
        s.actions.insert(a, {a->text(), a->statusTip(), a->toolTip()});
    for (ads::CDockWidget* d : w.dockManager()->dockWidgetsMap())
        s.docks.insert(d, d->windowTitle());
    return s;
}

TEST_F(MenuBarTest, LanguageRoundTripRestoresEveryTextExactly) {
    auto w = window();
    w->show();
    w->keyedDocks()->openByStem("Orders");
    w->keyedDocks()->openByStem("TimeSales");
    // A dock that keeps no English source keeps its title through every switch.
    auto* plain = new ads::CDockWidget(QStringLiteral("Zebra Feed"));
    plain->setObjectName(QStringLiteral("zebraFeed"));
    plain->setWidget(new QLabel(QStringLiteral("zebra")));
    w->dockManager()->addDockWidget(ads::RightDockWidgetArea, plain);
    settle();
    QAction* monitor = nullptr;
    for (QAction* a : w->menuBar()->findChildren<QAction*>())
        if (a->property("i18nDynamic").toBool())
            monitor = a;
    ASSERT_NE(monitor, nullptr) << "the per-monitor entries are dynamic";
    const QString monitorText = monitor->text();
    const Snapshot english = snapshot(*w);

    // Choosing the current language does nothing.
    EXPECT_FALSE(menus::chooseLanguage(*w, QStringLiteral("en")));

    // A French table with a text, a status tip, an own tool tip and a dock title.
    const QHash<QString, QString> fr{
        {QStringLiteral("&File"), QStringLiteral("&Fichier")},
        {QStringLiteral("&Help"), QStringLiteral("&Aide")},
        {QStringLiteral("Every scanned stock scored 0-100 with the components printed"),
         QStringLiteral("Chaque action notée de 0 à 100")},
        {QString::fromLatin1(menus::kNotAvailableYet), QStringLiteral("Pas encore disponible")},
        {QStringLiteral("Orders"), QStringLiteral("Ordres")},
    };
    i18n_testing::overrideTables({{QStringLiteral("fr"), fr}});
    struct Restore {
        ~Restore() { i18n_testing::overrideTables({}); }
    } restore;

    ASSERT_TRUE(menus::chooseLanguage(*w, QStringLiteral("fr")));
    EXPECT_EQ(menus::langLabel(*w)->text(), QStringLiteral("Français ▾"));
    const Snapshot french = snapshot(*w);
    int changed = 0;
    for (auto it = english.actions.cbegin(); it != english.actions.cend(); ++it)
        changed += french.actions.value(it.key()) != it.value();
    EXPECT_GT(changed, 10) << "French shows translated menus";
    EXPECT_EQ(topMenu(w->menuBar(), QStringLiteral("&File"))->title(), QStringLiteral("&Fichier"));
    EXPECT_EQ(menus::findEntry(w->menuBar(), QStringLiteral("Sign &out"))->toolTip(),
              QStringLiteral("Pas encore disponible"));
    EXPECT_EQ(menus::findEntry(w->menuBar(), QStringLiteral("&Intel Screen — the scored morning screen"))->statusTip(),
              QStringLiteral("Chaque action notée de 0 à 100"));
    EXPECT_EQ(w->keyedDocks()->dockByStem("Orders")->windowTitle(), QStringLiteral("Ordres"));
    EXPECT_EQ(monitor->text(), monitorText);
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("Zebra Feed"));

    ASSERT_TRUE(menus::chooseLanguage(*w, QStringLiteral("en")));
    const Snapshot back = snapshot(*w);
    for (auto it = english.actions.cbegin(); it != english.actions.cend(); ++it)
        EXPECT_EQ(back.actions.value(it.key()), it.value()) << it.value().value(0).toStdString();
    EXPECT_EQ(back.docks, english.docks);
    EXPECT_EQ(menus::langLabel(*w)->text(), QStringLiteral("EN ▾"));
}

// A switch at run time reaches the widgets inside the panels too, not only the menus and the
// dock titles: the watchlist's buttons read in each language chosen and in English again, and a
// text that is data (the list's symbol field) is left as typed.
TEST_F(MenuBarTest, ALiveSwitchReachesTheButtonsInsideThePanels) {
    auto w = window(true);
    w->show();
    w->keyedDocks()->openByStem("Watchlist");
    settle();
    ads::CDockWidget* dock = w->keyedDocks()->dockByStem("Watchlist");
    ASSERT_NE(dock, nullptr);
    QPushButton* refresh = nullptr;
    for (QPushButton* b : dock->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Refresh"))
            refresh = b;
    ASSERT_NE(refresh, nullptr) << "the watchlist shows its Refresh button in English";
    const struct {
        const char* code;
        const char* refresh;
    } cases[] = {{"de", "Aktualisieren"}, {"ja", "\u66f4\u65b0"}, {"ar", "\u062a\u062d\u062f\u064a\u062b"},
                 {"en", "Refresh"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(menus::chooseLanguage(*w, QString::fromLatin1(c.code)));
        EXPECT_EQ(refresh->text(), QString::fromUtf8(c.refresh));
    }
}

// A trader who chose his language before this start sees a panel opened now in it: its title
// and buttons, built in English, are translated as the dock comes up.
TEST_F(MenuBarTest, APanelOpenedInTheTradersLanguageShowsItsWordsInIt) {
    setCurrentLocale(QStringLiteral("ja"));
    // As the terminal starts: a dock's body is built when the desk first shows it.
    auto w = window(true, true);
    w->show();
    w->keyedDocks()->openByStem("Watchlist");
    ads::CDockWidget* dock = w->keyedDocks()->dockByStem("Watchlist");
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock->widget() && !dock->widget()->findChildren<QPushButton*>().isEmpty(); },
                                10000))
        << "the watchlist's body is built once shown";
    settle();
    QStringList english;
    for (QLabel* label : dock->widget()->findChildren<QLabel*>())
        if (label->text() == QLatin1String("Watchlist"))
            english << label->text();
    for (QPushButton* b : dock->widget()->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Refresh") || b->text() == QLatin1String("+ Add"))
            english << b->text();
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('|')).toStdString();
}

// The language and theme corner of the menu bar shows its captions whole after every switch
// at run time, in each language and both themes: each label as wide and as tall as its text
// asks, the corner wholly inside the bar, its text on the line of the menu titles.
TEST_F(MenuBarTest, TheLanguageAndThemeCornerFitsAfterEverySwitch) {
    auto w = window();
    w->resize(1400, 900);
    w->show();
    settle();
    const auto cutCorner = [&](const char* when) {
        QStringList cut;
        QWidget* corner = w->menuBar()->cornerWidget(Qt::TopRightCorner);
        if (!corner || !corner->isVisible())
            return QStringList{QStringLiteral("%1: no corner").arg(QLatin1String(when))};
        if (!w->menuBar()->rect().contains(corner->geometry()))
            cut << QStringLiteral("%1: the corner (%2,%3 %4x%5) leaves the bar (%6x%7)")
                       .arg(QLatin1String(when))
                       .arg(corner->x())
                       .arg(corner->y())
                       .arg(corner->width())
                       .arg(corner->height())
                       .arg(w->menuBar()->width())
                       .arg(w->menuBar()->height());
        for (QLabel* label : {menus::langLabel(*w), menus::themeLabel(*w)}) {
            const QSize wanted = label->sizeHint();
            const QRect shown = label->geometry().intersected(corner->rect());
            if (shown.width() < wanted.width() || shown.height() < wanted.height())
                cut << QStringLiteral("%1: \"%2\" shown %3x%4 of %5x%6")
                           .arg(QLatin1String(when), label->text())
                           .arg(shown.width())
                           .arg(shown.height())
                           .arg(wanted.width())
                           .arg(wanted.height());
            // On the menu titles' line, not pressed against the bar's top edge.
            const QRect title = w->menuBar()->actionGeometry(w->menuBar()->actions().first());
            const int centre = label->mapTo(w->menuBar(), label->contentsRect().center()).y();
            if (std::abs(centre - title.center().y()) > 1)
                cut << QStringLiteral("%1: \"%2\" centred at y %3, the menu titles at %4")
                           .arg(QLatin1String(when), label->text())
                           .arg(centre)
                           .arg(title.center().y());
        }
        return cut;
    };
    menus::setUiTheme(*w, false, false);
    settle();
    QStringList cut = cutCorner("en");
    for (const char* code : {"de", "ja", "ar", "fr", "ko", "en"}) {
        menus::chooseLanguage(*w, QString::fromLatin1(code));
        settle();
        cut << cutCorner(code);
        menus::setUiTheme(*w, true, false);
        settle();
        cut << cutCorner((QByteArray(code) + " light").constData());
        menus::setUiTheme(*w, false, false);
        settle();
        cut << cutCorner((QByteArray(code) + " dark again").constData());
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
        w->menuBar()->grab().save(dir + QStringLiteral("/menubar-corner.png"));
}

namespace {
// Counts the bar's questions whether the Alt key opens it, answering as the style it stands in for.
class AltAsksCounter : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            ++asks;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
    mutable int asks = 0;
};
} // namespace

// The bar watches its window for the Alt key. The window's repaint requests, queued calls and
// timers — dozens a second on a live desk — carry no key, so the bar lets them pass without asking
// its style (under the style sheet a rule lookup each); the Alt key still opens the bar.
TEST_F(MenuBarTest, TheBarLetsItsWindowsRepaintsPassUnaskedAndTheAltKeyStillOpensIt) {
    auto w = window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    settle();
    QMenuBar* bar = w->menuBar();
    auto* counter = new AltAsksCounter;
    counter->setParent(bar);
    bar->setStyle(counter);
    settle();
    counter->asks = 0;

    for (int i = 0; i < 20; ++i) {
        QEvent repaint(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(w.get(), &repaint);
        QTimerEvent timer(1);
        QCoreApplication::sendEvent(w.get(), &timer);
        QMetaObject::invokeMethod(w.get(), [] {}, Qt::QueuedConnection);
    }
    QCoreApplication::sendPostedEvents(w.get(), QEvent::MetaCall);
    EXPECT_EQ(counter->asks, 0) << "the bar asked its style on events that carry no key";

    ASSERT_EQ(bar->activeAction(), nullptr);
    QTest::keyClick(w.get(), Qt::Key_Alt);
    EXPECT_GT(counter->asks, 0) << "the Alt key reached the bar's watch unasked";
    EXPECT_EQ(bar->activeAction(), bar->actions().value(0)) << "the Alt key did not open the bar on its first menu";
}

// The voice confirms a switch in the language just chosen, once; choosing the current
// language again says nothing.
TEST_F(MenuBarTest, ChoosingALanguageSpeaksItsConfirmationInThatLanguage) {
    auto w = window();
    SquawkEngine* squawk = SquawkEngine::instance();
    auto* voice = new testkit::RecordingVoice;
    squawk->setVoice(voice);
    qint64 now = 1'800'000'000'000;
    squawk->setClockForTest([&now] { return now; });
    // The squawk as a new trader has it: lines an earlier test queued and what it left in the
    // settings go.
    squawk->stopTalking();
    squawk->reloadConfig();
    struct Restore {
        SquawkEngine* squawk;
        ~Restore() {
            squawk->setVoice(nullptr);
            squawk->setClockForTest({});
            i18n_testing::overrideTables({});
        }
    } restore{squawk};
    const QString line = QString::fromLatin1(menus::kLanguageConfirmationLine);
    const QString french = QStringLiteral("Va pour le français. Je le parlerai désormais.");
    i18n_testing::overrideTables({{QStringLiteral("fr"), {{line, french}}}});
    const auto pumped = [&] {
        for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
            now += squawk->pumpArmedInForTest();
            squawk->pumpForTest();
        }
        return voice->said;
    };

    ASSERT_TRUE(menus::chooseLanguage(*w, QStringLiteral("fr")));
    EXPECT_EQ(pumped(), QStringList{french});
    EXPECT_FALSE(menus::chooseLanguage(*w, QStringLiteral("fr")));
    EXPECT_EQ(pumped(), QStringList{french}) << "the current language again says nothing";
}

// The language corner's tip tells the trader what a switch translates, in the language switched
// to: column headings are among what is translated (an Arabic or a Japanese trader reads bid and
// ask in his words), tickers and exchange codes are not.
TEST_F(MenuBarTest, TheLanguageTipSaysWhatASwitchTranslates) {
    auto w = window();
    struct Case {
        const char* locale;
        const char* tip;
    };
    const Case cases[] = {
        {"ar", "اللغة. اللوحات والقوائم وعناوين الأعمدة والواجهة مترجمة؛ أما رموز الأسهم ورموز البورصات فتبقى كما "
               "هي، وكذلك المصطلحات الإنجليزية التي يستعملها متداولو كل لغة كما هي."},
        {"ja", "言語。パネル、メニュー、列見出し、画面枠は翻訳されます。ティッカーと取引所コードはそのまま、各言語の"
               "トレーダーが英語のまま使う業界用語もそのままです。"},
        {"en", "Language. Panels, menus, column headings and the chrome are translated; tickers and exchange codes "
               "stay as they are, as does the English desk jargon that a language's traders use themselves."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.locale);
        menus::chooseLanguage(*w, QString::fromLatin1(k.locale));
        ASSERT_EQ(currentLocale(), QString::fromLatin1(k.locale));
        EXPECT_EQ(menus::langLabel(*w)->toolTip().toStdString(), std::string(k.tip));
    }
}

TEST(StyleSheetScaling, PointSizesOnly) {
    struct Case {
        const char* sheet;
        double scale;
        const char* expected;
    };
    const Case cases[] = {
        {"QLabel { font-size:11pt; }", 0.85, "QLabel { font-size: 9pt; }"},
        {"QLabel { font-size: 9.5pt; }", 0.85, "QLabel { font-size: 8pt; }"},
        {"QLabel { font-size:11pt; }", 1.0005, "QLabel { font-size:11pt; }"},
        {"QLabel { font-size: 5pt; }", 1.2, "QLabel { font-size: 7pt; }"},
        {"QLabel { font-size: 12px; margin: 3pt; }", 1.5, "QLabel { font-size: 12px; margin: 3pt; }"},
        {"a { font-size:10pt } b { font-size:  20pt }", 1.5, "a { font-size: 15pt } b { font-size: 30pt }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleStyleSheetFonts(QString::fromLatin1(c.sheet), c.scale), QString::fromLatin1(c.expected))
            << c.sheet << " at " << c.scale;
}

QRgb centrePixel(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

TEST_F(MenuBarTest, ThemeRoundTripRestoresAuthoredSheetsAndLeavesTheStoreWithoutPersist) {
    auto w = window();
    w->show();
    settle();
    QSettings second(QStringLiteral("Quorvane"), QStringLiteral("Terminal"));
    second.setValue(QStringLiteral("ui/theme"), QStringLiteral("dark"));
    second.sync();

    // A status chip whose sheet is set in code through the one setter.
    auto* chip = new QLabel(w.get());
    chip->resize(60, 20);
    setAuthoredStyleSheet(chip, QStringLiteral("QLabel { background: #0a0a0c; color: #f0f0f0; }"));
    chip->show();
    settle();
    EXPECT_LT(qGray(centrePixel(chip)), 60) << "dark chip";

    // The status bar's once-a-second tick authors the session label's sheet the first time it
    // runs; run it before the snapshot so a tick that lands inside the round trip (a slow build)
    // writes what the snapshot already holds.
    w->refreshQuickStats();
    settle();
    QHash<QWidget*, QString> sheets;
    for (QWidget* widget : QApplication::allWidgets())
        sheets.insert(widget, widget->styleSheet());

    menus::setUiTheme(*w, true, false);
    settle();
    EXPECT_GT(qGray(centrePixel(chip)), 180) << "the chip follows light mode";
    EXPECT_EQ(menus::themeLabel(*w)->text(), tr_("◑ LIGHT"));
    // The code changes the chip while light is active; going back must not restore the old sheet.
    setAuthoredStyleSheet(chip, QStringLiteral("QLabel { background: #14141a; color: #f0f0f0; }"));
    sheets.insert(chip, QStringLiteral("QLabel { background: #14141a; color: #f0f0f0; }"));
    // A lamp coloured while light is active comes back with its latest state.
    ShellHost::setLedState(w->feedLed(), 1);
    const QString lampAuthored = w->feedLed()->property(kAuthoredQssProp).toString();

    menus::setUiTheme(*w, false, false);
    settle();
    for (auto it = sheets.cbegin(); it != sheets.cend(); ++it)
        if (it.key() != w->feedLed() && QApplication::allWidgets().contains(it.key()))
            EXPECT_EQ(it.key()->styleSheet(), it.value()) << it.key()->metaObject()->className();
    EXPECT_EQ(w->feedLed()->styleSheet(), lampAuthored);
    EXPECT_EQ(menus::themeLabel(*w)->text(), tr_("◐ DARK"));
    second.sync();
    EXPECT_EQ(second.value(QStringLiteral("ui/theme")).toString(), QStringLiteral("dark"));

    menus::setUiTheme(*w, true, true);
    second.sync();
    EXPECT_EQ(second.value(QStringLiteral("ui/theme")).toString(), QStringLiteral("light"));

    // The theme key toggles back and stores the choice.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(currentThemeRef(), Theme::Dark);
    second.sync();
    EXPECT_EQ(second.value(QStringLiteral("ui/theme")).toString(), QStringLiteral("dark"));
}

TEST_F(MenuBarTest, ThemeSwitchRunsThePaletteStepsInOrderAfterTheStyleKit) {
    core = std::make_unique<AppCore>(&engine, &dispatcher);
    buildPanelCatalog(*core);
    menus::registerMenus(*core);
    QStringList ran;
    const auto record = [&ran](const char* name) {
        return [&ran, name](ShellHost&, bool light) {
            // Each step sees the style kit already switched, so it reads the new palette.
            ran << QStringLiteral("%1:%2:%3")
                       .arg(QLatin1String(name), light ? QStringLiteral("light") : QStringLiteral("dark"),
                            currentThemeRef() == Theme::Light ? QStringLiteral("L") : QStringLiteral("D"));
        };
    };
    auto& table = core->tables().themeSwitch;
    table.fill(ThemeSwitchStep::WorldMap, record("map"));
    table.fill(ThemeSwitchStep::ChartTheme, record("chart"));
    table.fill(ThemeSwitchStep::HeaderPalette, record("headers"));
    table.fill(ThemeSwitchStep::LadderPalette, record("ladder"));
    auto w = testkit::makeShellWindow(core.get(), nullptr, true);
    menus::setUiTheme(*w, true, false);
    menus::setUiTheme(*w, false, false);
    EXPECT_EQ(ran, QStringList({"chart:light:L", "ladder:light:L", "headers:light:L", "map:light:L", "chart:dark:D",
                                "ladder:dark:D", "headers:dark:D", "map:dark:D"}));
}

TEST_F(MenuBarTest, AboutTextCarriesVersionAndBuildUnchangedInEveryLanguage) {
    const QString english = menus::aboutBoxText();
    EXPECT_TRUE(english.contains(QStringLiteral("<td>&nbsp;%1</td>").arg(QLatin1String(kAppVersion))));
    // The build's own stamp ("Dec 28 2026 23:59:58"): this test may be built on another day
    // than the menus it reads, so it matches the stamp's form, not its own build date.
    static const QRegularExpression stamp(
        QStringLiteral("<td>&nbsp;[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}</td>"));
    EXPECT_TRUE(stamp.match(english).hasMatch()) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("One terminal, one data spine.")));
    // The geography's credit and the licence its conversion asks to be carried in every copy.
    EXPECT_TRUE(english.contains(QStringLiteral("Made with Natural Earth.")));
    EXPECT_TRUE(english.contains(QStringLiteral("Copyright 2013-2019 Michael Bostock")));
    EXPECT_TRUE(english.contains(QStringLiteral("this permission notice appear in all copies")));
    setCurrentLocale(QStringLiteral("fr"));
    EXPECT_EQ(menus::aboutBoxText(), english);
}

TEST_F(MenuBarTest, DumpMarksEnglishPoisonedKeysAndSkipsLongTexts) {
    auto w = window();
    QMenu* file = topMenu(w->menuBar(), QStringLiteral("&File"));
    QAction* korean = file->addAction(QStringLiteral("파일"));
    korean->setProperty("i18nEnglish", QStringLiteral("파일"));
    const QString path = sandbox.path(QStringLiteral("menus.tsv"));
    ASSERT_TRUE(menus::writeMenuDump(w->menuBar(), path));
    const QStringList lines = QString::fromUtf8(testkit::Sandbox::readFile(path)).split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 100);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("# Quorvane desktop — strings shown in locale: en")));
    int poisoned = 0;
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        if (fields[0] == QStringLiteral("파일")) {
            EXPECT_EQ(fields[2], QStringLiteral("POISONED-KEY"));
            ++poisoned;
        } else {
            EXPECT_EQ(fields[2], QStringLiteral("UNTRANSLATED")) << line.toStdString();
        }
    }
    EXPECT_EQ(poisoned, 1);
    EXPECT_TRUE(lines.at(lines.size() - 2).startsWith(QStringLiteral("# menu strings translated: 0  still english: ")));

    QLabel longLabel(QString(241, QLatin1Char('x')));
    QLabel shortLabel(QStringLiteral("Orders"));
    longLabel.show();
    shortLabel.show();
    const QString widgets = sandbox.path(QStringLiteral("menus.tsv.widgets.tsv"));
    ASSERT_TRUE(menus::writeWidgetDump(widgets));
    const QString text = QString::fromUtf8(testkit::Sandbox::readFile(widgets));
    EXPECT_FALSE(text.contains(QString(241, QLatin1Char('x'))));
    EXPECT_TRUE(text.contains(QStringLiteral("Orders\tlabel\t")));
}

TEST_F(MenuBarTest, DumpCountsRowsKeptInEnglishAsTranslated) {
    setCurrentLocale(QStringLiteral("de"));
    ASSERT_TRUE(isKeptEnglish(QStringLiteral("&Chart"))) << "German keeps the chart menu's English";
    auto w = window();
    const QString path = sandbox.path(QStringLiteral("menus-de.tsv"));
    ASSERT_TRUE(menus::writeMenuDump(w->menuBar(), path));
    const QStringList lines = QString::fromUtf8(testkit::Sandbox::readFile(path)).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("in locale: de")));
    EXPECT_TRUE(lines.contains(QStringLiteral("&Chart\t&Chart\tok\t(menubar)")));
    int translated = 0;
    int english = 0;
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_GE(fields.size(), 3);
        if (fields[2] == QLatin1String("UNTRANSLATED")) {
            ++english;
            EXPECT_FALSE(isKeptEnglish(fields[0])) << line.toStdString();
        } else {
            ++translated;
        }
    }
    EXPECT_GT(translated, 500);
    EXPECT_TRUE(
        lines.at(lines.size() - 2)
            .startsWith(
                QStringLiteral("# menu strings translated: %1  still english: %2").arg(translated).arg(english)));

    // A widget showing a kept text is translated, not missing from the catalogue.
    QLabel kept(QStringLiteral("Chart"));
    kept.show();
    ASSERT_TRUE(isKeptEnglish(QStringLiteral("Chart")));
    const QString widgets = sandbox.path(QStringLiteral("menus-de.tsv.widgets.tsv"));
    ASSERT_TRUE(menus::writeWidgetDump(widgets));
    EXPECT_TRUE(
        QString::fromUtf8(testkit::Sandbox::readFile(widgets)).contains(QStringLiteral("\nChart\tlabel\tok\n")));
}

} // namespace

