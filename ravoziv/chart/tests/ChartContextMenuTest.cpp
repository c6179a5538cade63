// The chart's right-click menu as a table of chart states: which entries appear, which are
// checked or enabled, what their prompts set, and the order labels written as the symbol's
// prices are so the label shows the price actually sent.
#include "chart/ChartEvents.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartGexData.h"
#include "chart/CompareLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartModes.h"
#include "chart/ChartView.h"
#include "chart/ChartScene.h"
#include "chart/ChartOverlays.h"
#include "ChartMenusFixture.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"
#include "chart/ChartSeries.h"
#include "chart/menus/ChartContextMenu.h"
#include "chart/GexLevelsLayer.h"
#include "core/Translation.h"
#include "market/PriceText.h"
#include "shell/windows/SymbolSearchDialog.h"
#include "ChartMenuAccess.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <iterator>

using namespace quorvane;
using namespace quorvane::charttest;

namespace {

// Each test builds a chart, picks a point on its widget, and reads the menu built for that point
// as a list of texts or as single actions found by a path such as "Timeframe/5m". Most menus are
// built through menuAt and never popped up; actions are triggered directly, and their effect is
// read from the chart or from a signal spy. A menu reflects the chart at the moment it was built,
// so a test that changes state builds a new one before looking again. Some entries exist only
// while something is connected to their signal, and a QSignalSpy counts as such a receiver, which
// makes the order of spy and menu matter.
class ChartContextMenuTest : public ChartMenusTestBase {
protected:
    void TearDown() override {
        // The hook is static and outlives the test, while the lambda installed in the right-click
        // test captures locals by reference. Left in place, it would be called with dangling
        // references by a later right click.
        ChartContextMenu::setExecHookForTest(nullptr);
        ChartMenusTestBase::TearDown();
    }
    // A y in the plot whose price is `price` exactly, or -1.
    float cmYForPrice(const ChartParts& c, double price) const {
        for (float y = c.view().layout().plotTop + 1; y < c.view().layout().plotTop + c.view().layout().plotHeight;
             y += 0.25f)
            if (std::abs(c.drawings().levelPriceAtY(y) - price) < 1e-9)
                return y;
        return -1;
    }
    // The coordinates are cut to whole pixels, so this is not exactly the middle price. Tests
    // therefore ask levelPriceAtY for the price at this same y instead of working one out from the
    // range.
    QPoint plotMiddle(const ChartParts& c) const {
        return QPoint(int(c.view().layout().plotLeft + c.view().layout().plotWidth / 2),
                      int(c.view().layout().plotTop + c.view().layout().plotHeight / 2));
    }
    // Runs the two steps of a click, measure and then build, with the same point given in widget
    // and in global coordinates. The caller owns the menu; in a chained call such as
    // menuEntry(*menuAt(...), ...)->trigger() the temporary lives to the end of the full
    // expression, so the action is still valid while it runs.
    std::unique_ptr<QMenu> menuAt(ChartParts& c, QPoint at) {
        return ChartContextMenu::build(c, ChartContextMenu::measure(c, at, c.widget()->mapToGlobal(at)));
    }
};

} // namespace

TEST_F(ChartContextMenuTest, OrderEntriesOnlyAwayFromTheLastPrice) {
    auto chart = chartOn();
    chart->setTradesFromChart(true);
    const QPoint mid = plotMiddle(*chart);
    // Every last trade in the table is set relative to this price, so the rows hold whatever range
    // the chart happens to show.
    const double atMid = chart->drawings().levelPriceAtY(float(mid.y()));
    struct OrderCase {
        const char* name;
        double last;
        bool trading;
        bool chromeLocked;
        bool receiver;
        QStringList firstEntries; // empty: no order entries
    };
    const QString p = priceStrForSymbol(atMid, "ES");
    // The side of the last trade picks the order types. With the last at atMid + 10 the pointer is
    // under the market, so a buy there is a limit and a sell a stop; at atMid - 10 the two swap.
    // The remaining rows each take away one condition and expect no order entries.
    const OrderCase cases[] = {
        {"at the last price", atMid, true, false, true, {}},
        {"below the last price", atMid + 10, true, false, true, {"Buy limit @ " + p, "Sell stop @ " + p, "-"}},
        {"above the last price", atMid - 10, true, false, true, {"Buy stop @ " + p, "Sell limit @ " + p, "-"}},
        {"trading off", atMid + 10, false, false, true, {}},
        {"film room", atMid + 10, true, true, true, {}},
        {"no last trade", 0, true, false, true, {}},
        {"nobody takes the order", atMid + 10, true, false, false, {}},
    };
    // Each row sets the last trade, trading and the chrome lock anew, so none inherits these from
    // the row before.
    for (const OrderCase& c : cases) {
        printLast(*chart, c.last);
        chart->setTradesFromChart(c.trading);
        chart->setChromeLocked(c.chromeLocked);
        // Stays a default connection when the row wants no receiver; disconnecting such a handle
        // does nothing.
        QMetaObject::Connection taker;
        if (c.receiver)
            taker = QObject::connect(&chart->events(), &ChartEvents::chartOrderRequested,
                                     [](const QString&, bool, double, bool) {});
        const QStringList entries = menuEntries(*menuAt(*chart, mid));
        // Must come after the menu is read and before the next row: a receiver left connected
        // would make the row "nobody takes the order" offer entries.
        QObject::disconnect(taker);
        if (c.firstEntries.isEmpty()) {
            for (const QString& e : entries)
                EXPECT_FALSE(e.startsWith("Buy") || e.startsWith("Sell")) << c.name << ": " << e.toStdString();
        } else {
            // The first three items are the two orders and the separator, which menuEntries writes
            // as "-". This also pins the order entries to the top of the menu.
            EXPECT_EQ(entries.mid(0, 3), c.firstEntries) << c.name;
        }
    }
    chart->setChromeLocked(false);

    // Choosing an entry sends the raw price under the pointer; stop for a buy above, a sell below.
    printLast(*chart, atMid + 10);
    chart->setTradesFromChart(true);
    // The spy is also the receiver that lets the order entries appear, so it has to exist before
    // the menu is built.
    QSignalSpy orders(&chart->events(), &ChartEvents::chartOrderRequested);
    auto menu = menuAt(*chart, mid);
    menuEntry(*menu, "Buy limit @ " + p)->trigger();
    menuEntry(*menu, "Sell stop @ " + p)->trigger();
    ASSERT_EQ(orders.count(), 2);
    // The signal carries the symbol, true for a buy, the price, and true for a stop. The first
    // order is thus ES, buy, atMid, limit, and the second is a sell stop.
    EXPECT_EQ(orders.at(0).at(0).toString(), "ES");
    EXPECT_TRUE(orders.at(0).at(1).toBool());
    EXPECT_DOUBLE_EQ(orders.at(0).at(2).toDouble(), atMid);
    EXPECT_FALSE(orders.at(0).at(3).toBool());
    EXPECT_FALSE(orders.at(1).at(1).toBool());
    EXPECT_TRUE(orders.at(1).at(3).toBool());

    // The menu was never shown, so it is given its size by hand before it is painted into an
    // image.
    menu->adjustSize();
    menuSaveShot(menu->grab().toImage(), "chart_context_menu.png");
    if (QAction* tf = menuEntry(*menu, "Timeframe")) {
        tf->menu()->adjustSize();
        menuSaveShot(tf->menu()->grab().toImage(), "chart_context_menu_timeframe.png");
    }
}

// The labels once had 4 decimals below 10 and 2 above: 6E, 6J and ZN showed a price that was
// not the one sent. A coin far below a cent (BABYDOGEUSD at 0.0000000015) was offered no order
// at all: every price on its chart was within a billionth of its last, and so "at" it.
TEST_F(ChartContextMenuTest, OrderLabelsWriteTheSymbolsOwnPrices) {
    struct SymbolCase {
        const char* symbol;
        double base;
        double amplitude;
    };
    // Base and amplitude shape a wave at each symbol's usual scale, from ZN near 110 down to a
    // coin at 1.5e-9, where any fixed tolerance or number of decimals would fail.
    const SymbolCase cases[] = {
        {"6E", 1.085, 0.004}, {"ZN", 110.5, 0.6}, {"6J", 0.0066, 0.00004}, {"BABYDOGEUSD", 1.5e-9, 4e-10}};
    for (const SymbolCase& s : cases) {
        auto chart = chartWith(s.symbol, "1m",
                                    scaledWavePayload(200, kMenuLastStartSec, 60, s.base, s.amplitude, s.symbol), 200);
        chart->setTradesFromChart(true);
        // Never read here: it is the receiver without which the menu would hold no order entries.
        QSignalSpy orders(&chart->events(), &ChartEvents::chartOrderRequested);
        const QPoint at(int(chart->view().layout().plotLeft + 100),
                        int(chart->view().layout().plotTop + chart->view().layout().plotHeight * 0.7));
        // The first print, at twice the base, keeps the last trade away from the wave while the
        // click is measured. Only then is the price under the pointer known, and the second print
        // puts the last one amplitude above it. For the coin that is 3e-9 first, then the click's
        // price plus 4e-10, a distance that still has to count as away from the last.
        printLast(*chart, s.base * 2);
        const ChartContextMenu::Click click = ChartContextMenu::measure(*chart, at, chart->widget()->mapToGlobal(at));
        ASSERT_GT(click.orderPrice, 0) << s.symbol;
        printLast(*chart, click.orderPrice + s.amplitude);
        const QStringList entries = menuEntries(*menuAt(*chart, at));
        const QString sent = priceStrForSymbol(click.orderPrice, QString::fromLatin1(s.symbol));
        ASSERT_FALSE(entries.isEmpty()) << s.symbol;
        // The last is above the pointer, so the buy is the limit and the sell the stop, as in the
        // table of the test before.
        EXPECT_EQ(entries[0], "Buy limit @ " + sent) << s.symbol;
        EXPECT_EQ(entries[1], "Sell stop @ " + sent) << s.symbol;
        // Keeps the cases meaningful: the symbol's text must differ from the plain rule of 4
        // decimals below 10 and 2 above. At about 1.5e-9 that rule writes "0.0000". Were both
        // texts equal, the two checks above would pass with either way of writing.
        EXPECT_NE(sent, QString::number(click.orderPrice, 'f', click.orderPrice < 10 ? 4 : 2)) << s.symbol;
    }
}

TEST_F(ChartContextMenuTest, FilmRoomChartStartsWithChartTypeAndHidesItsChrome) {
    auto chart = chartOn();
    chart->setEditsLevels(true);
    // "Replay From Here" needs a receiver. The connection stays while the chrome is locked, so the
    // entry's absence from the second menu comes from the lock and not from a missing receiver.
    QObject::connect(&chart->events(), &ChartEvents::filmRoomRequested,
                     [](const QString&, qint64, qint64, const QString&) {});
    const QPoint mid = plotMiddle(*chart);
    const QStringList open = menuEntries(*menuAt(*chart, mid));
    // The ellipsis is several bytes in a narrow literal, so these names are read as UTF-8; read as
    // Latin-1 they would match no entry.
    for (const char* e : {"Set Symbol\u2026", "Timeframe", "Link Group", "Compare", "Drawings", "Replay From Here"})
        EXPECT_TRUE(open.contains(QString::fromUtf8(e))) << e;

    chart->setChromeLocked(true);
    const QStringList locked = menuEntries(*menuAt(*chart, mid));
    ASSERT_FALSE(locked.isEmpty());
    // Being first also shows that nothing stands above it any more: no orders, no symbol, no
    // timeframe.
    EXPECT_EQ(locked.first(), "Chart Type");
    for (const char* e : {"Set Symbol\u2026", "Timeframe", "Link Group", "Compare", "Drawings", "Replay From Here",
                          "What Happened Last Time?"})
        EXPECT_FALSE(locked.contains(QString::fromUtf8(e))) << e;
    EXPECT_TRUE(locked.contains("Autopsy This Bar\u2026"));
}

// The submenus carry their titles in the desk's language like the entries beside them; a title
// left as its English literal stood in a German menu of German entries.
TEST_F(ChartContextMenuTest, SubmenuTitlesAreInTheDesksLanguage) {
    auto chart = chartOn();
    chart->setEditsLevels(true);
    const QPoint mid = plotMiddle(*chart);
    // The locale is shared by the whole process. It is saved here and put back before the first
    // check, so that later tests get the language they started with.
    const QString desk = currentLocale();
    setCurrentLocale(QStringLiteral("de"));
    // Both the menu and the expected titles have to be made between the two setCurrentLocale
    // calls, since each text is translated when it is made.
    const QStringList entries = menuEntries(*menuAt(*chart, mid));
    QStringList german;
    const char* titles[] = {"Timeframe", "Chart Type", "Link Group", "Compare", "Drawings"};
    for (const char* title : titles)
        german << tr_(title);
    setCurrentLocale(desk);
    for (int i = 0; i < int(std::size(titles)); ++i) {
        const char* title = titles[i];
        // Tells two failures apart: a title that has no German text fails here, while a translated
        // title that the menu does not use fails in the next two checks.
        EXPECT_NE(german[i], QString::fromLatin1(title)) << title << " has a German row";
        EXPECT_TRUE(entries.contains(german[i])) << title << " shows as " << german[i].toStdString();
        EXPECT_FALSE(entries.contains(QString::fromLatin1(title))) << title << " stayed English";
    }
}

TEST_F(ChartContextMenuTest, TimeframeChecksFollowTheStoredToken) {
    auto chart = chartOn();
    const QPoint mid = plotMiddle(*chart);
    struct TfCase {
        const char* tf;
        const char* checked;   // entry path that is checked, "" none of the range entries
        const char* unchecked; // entry path present and unchecked
    };
    // Letter case matters for some tokens and not for others: "5M" checks the 5m entry, but "r2"
    // is not the range chart "R2" and checks no range entry. A size without an entry of its own,
    // as in "R3" or "45m", checks the prompt entry, which then carries the number, "Range… (3)";
    // "R2" has its own entry and leaves the prompt unchecked. The doubled "&&" is Qt's way to
    // write one ampersand in an action's text.
    const TfCase cases[] = {
        {"5M", "Timeframe/5m", "Timeframe/1m"},
        {"r2", "", "Timeframe/2 Range"},
        {"r2", "", "Timeframe/Range\u2026"},
        {"R3", "Timeframe/Range\u2026 (3)", "Timeframe/2 Range"},
        {"R2", "Timeframe/2 Range", "Timeframe/Range\u2026"},
        {"T1500", "Timeframe/Tick Bars/1500 tick", "Timeframe/Tick Bars/500 tick"},
        {"S15", "Timeframe/Second Bars/15s", "Timeframe/Second Bars/5s"},
        {"K2", "Timeframe/Renko/Brick 2", "Timeframe/Renko/Brick 4"},
        {"PF4x3", "Timeframe/Point && Figure/Box 4 (rev 3)", "Timeframe/Point && Figure/Box 1 (rev 3)"},
        {"45m", "Timeframe/Minutes\u2026 (45)", "Timeframe/30m"},
    };
    for (const TfCase& c : cases) {
        chart->setTimeframe(QString::fromLatin1(c.tf));
        auto menu = menuAt(*chart, mid);
        // Tests the first character, so an empty string takes the other branch, where the listed
        // range entries must all be unchecked.
        if (*c.checked) {
            QAction* a = menuEntry(*menu, QString::fromUtf8(c.checked));
            ASSERT_NE(a, nullptr) << c.tf << " " << c.checked;
            EXPECT_TRUE(a->isChecked()) << c.tf;
        } else {
            for (const char* e :
                 {"Timeframe/1 Range", "Timeframe/2 Range", "Timeframe/4 Range", "Timeframe/Range\u2026"})
                EXPECT_FALSE(menuEntry(*menu, QString::fromUtf8(e))->isChecked()) << c.tf << " " << e;
        }
        QAction* u = menuEntry(*menu, QString::fromUtf8(c.unchecked));
        // The entry must exist before its state is read; an entry that vanished is not the same as
        // one that is unchecked.
        ASSERT_NE(u, nullptr) << c.tf << " " << c.unchecked;
        EXPECT_FALSE(u->isChecked()) << c.tf << " " << c.unchecked;
    }
}

TEST_F(ChartContextMenuTest, PromptsSetTheTimeframeTheyDescribe) {
    auto chart = chartOn();
    const QPoint mid = plotMiddle(*chart);
    struct PromptCase {
        const char* startTf;
        const char* entry;
        int intAnswer;
        double doubleAnswer;
        const char* expected;
        int offered; // the integer prompt's first offer, -1 not checked
    };
    // Minutes are folded into the larger unit where they fit: 240 becomes "4h" and 1440 "1D",
    // while 45 stays "45m". The first offer follows the current timeframe, 60 from "1h" and 1 from
    // "1m", and is 30 from "VOL", which has no minutes. Point and figure asks for two values, and
    // the box comes before the reversal in the token: 0.5 and 2 give "PF0.5x2".
    const PromptCase cases[] = {
        {"1h", "Timeframe/Minutes\u2026", 240, 0, "4h", 60},
        {"VOL", "Timeframe/Minutes\u2026", 1440, 0, "1D", 30},
        {"1m", "Timeframe/Minutes\u2026", 45, 0, "45m", 1},
        {"1m", "Timeframe/Point && Figure/P && F\u2026", 2, 0.5, "PF0.5x2", 3},
        {"1m", "Timeframe/Renko/Renko\u2026", 0, 12.5, "K12.5", -1},
        {"1m", "Timeframe/Range\u2026", 0, 0.25, "R0.25", -1},
        {"1m", "Timeframe/Tick Bars/Tick\u2026", 700, 0, "T700", 500},
        {"1m", "Timeframe/Second Bars/Seconds\u2026", 10, 0, "S10", 5},
    };
    for (const PromptCase& c : cases) {
        chart->setTimeframe(QString::fromLatin1(c.startTf));
        // -2 means no integer prompt has opened yet, which keeps it apart from the -1 a row uses
        // for "not checked". Only the first offer is kept, so a later prompt of the same entry
        // cannot overwrite it.
        int offered = -2;
        ChartDrawingTools::PromptSeam seam;
        // Stands in for the input dialog and answers at once, so trigger() returns with the
        // timeframe already set and no window waits for a user.
        seam.getInt = [&](const QString&, const QString&, int value, int, int, bool* ok) {
            if (offered == -2)
                offered = value;
            *ok = true;
            return c.intAnswer;
        };
        seam.getDouble = [&](const QString&, const QString&, double, double, double, int, bool* ok) {
            *ok = true;
            return c.doubleAnswer;
        };
        // Only the address is handed over, so the seam has to stay alive while the action runs and
        // is taken out again at the end of the row, before it goes out of scope.
        ChartDrawingTools::setPromptSeamForTest(&seam);
        auto menu = menuAt(*chart, mid);
        QAction* a = menuEntry(*menu, QString::fromUtf8(c.entry));
        ASSERT_NE(a, nullptr) << c.entry;
        a->trigger();
        EXPECT_EQ(chart->timeframe().toStdString(), c.expected) << c.entry;
        if (c.offered >= 0) {
            EXPECT_EQ(offered, c.offered) << c.entry;
        }
        ChartDrawingTools::setPromptSeamForTest(nullptr);
    }

    // A cancelled prompt changes nothing.
    chart->setTimeframe("5m");
    ChartDrawingTools::PromptSeam cancel;
    // Setting ok to false is what reports the cancel; the returned number is just the offer handed
    // back.
    cancel.getInt = [](const QString&, const QString&, int v, int, int, bool* ok) {
        *ok = false;
        return v;
    };
    ChartDrawingTools::setPromptSeamForTest(&cancel);
    menuEntry(*menuAt(*chart, mid), "Timeframe/Minutes\u2026")->trigger();
    EXPECT_EQ(chart->timeframe(), "5m");
}

TEST_F(ChartContextMenuTest, JumpToDateOnlyOnTimeBars) {
    auto chart = chartOn();
    const QPoint mid = plotMiddle(*chart);
    struct JumpCase {
        const char* tf;
        bool enabled;
    };
    // Bars built from price movement, ticks or volume, and the second bars, have the entry greyed
    // out and not removed: it must still be found for its state to be read.
    const JumpCase cases[] = {{"1m", true},  {"1D", true},  {"R1", false},    {"T500", false},
                              {"S5", false}, {"K1", false}, {"PF1x3", false}, {"VOL", false}};
    for (const JumpCase& c : cases) {
        chart->setTimeframe(QString::fromLatin1(c.tf));
        EXPECT_EQ(menuEntry(*menuAt(*chart, mid), "Timeframe/Jump to date\u2026")->isEnabled(), c.enabled) << c.tf;
    }
    chart->setTimeframe("1m");
    // Connected before the prompt runs, because the refusal is reported by this signal during
    // trigger().
    QSignalSpy failed(&chart->events(), &ChartEvents::jumpToDateFailed);
    QString offered;
    ChartDrawingTools::PromptSeam seam;
    // Keeps the text the prompt offers and answers with a date in slashes, a form the entry does
    // not take.
    seam.getText = [&](const QString&, const QString&, const QString& text, bool* ok) {
        offered = text;
        *ok = true;
        return QStringLiteral("11/06/2025");
    };
    ChartDrawingTools::setPromptSeamForTest(&seam);
    menuEntry(*menuAt(*chart, mid), "Timeframe/Jump to date\u2026")->trigger();
    // The offered text already has the form the prompt accepts, so a user can edit it in place.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(offered).hasMatch()) << offered.toStdString();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Use YYYY-MM-DD.");
}

TEST_F(ChartContextMenuTest, ReceiverEntriesFollowTheirConnections) {
    auto chart = chartOn();
    const QPoint mid = plotMiddle(*chart);
    // Read before any spy exists, so nothing is connected to these signals yet. The spies made
    // next are what bring the three entries into the second menu.
    QStringList entries = menuEntries(*menuAt(*chart, mid));
    for (const char* e : {"Appearance", "Replay From Here", "What Happened Last Time?"})
        EXPECT_FALSE(entries.contains(e)) << e;

    QSignalSpy themes(&chart->events(), &ChartEvents::themeOverrideSelected);
    QSignalSpy patterns(&chart->events(), &ChartEvents::patternMemoryRequested);
    QSignalSpy replays(&chart->events(), &ChartEvents::filmRoomRequested);
    chart->setThemeOverrideName("crt");
    auto menu = menuAt(*chart, mid);
    entries = menuEntries(*menu);
    for (const char* e : {"Appearance", "Replay From Here", "What Happened Last Time?"})
        EXPECT_TRUE(entries.contains(e)) << e;
    // The check follows the stored name: "crt" marks its own entry and clears the one for the
    // global theme.
    EXPECT_TRUE(menuEntry(*menu, "Appearance/CRT Phosphor")->isChecked());
    EXPECT_FALSE(menuEntry(*menu, "Appearance/Use Global Theme")->isChecked());
    // No theme editor answers yet: the entry is there, marked and not choosable.
    QAction* customize = menuEntry(*menu, "Appearance/Customize This Chart\u2026");
    EXPECT_FALSE(customize->isEnabled());
    EXPECT_FALSE(customize->toolTip().isEmpty());
    menuEntry(*menu, "Appearance/Classic")->trigger();
    ASSERT_EQ(themes.count(), 1);
    EXPECT_EQ(themes.at(0).at(0).toString(), "classic");
    EXPECT_EQ(chart->themeOverrideName(), "crt"); // the receiver stores the choice, not the menu

    menuEntry(*menu, "Replay From Here")->trigger();
    ASSERT_EQ(replays.count(), 1);
    // The times are in milliseconds, so the limit of 60000 * 3 is three one-minute bars.
    const qint64 from = replays.at(0).at(1).toLongLong(), to = replays.at(0).at(2).toLongLong();
    EXPECT_EQ(to - from <= 60000 * 3, true);
    EXPECT_TRUE(replays.at(0).at(3).toString().startsWith("Replay from the ES 1M bar at "));
    menuEntry(*menu, "What Happened Last Time?")->trigger();
    ASSERT_EQ(patterns.count(), 1);
    EXPECT_EQ(patterns.at(0).at(2).toString(), "ES 1M bar");
    // The time sent falls on a whole minute, the start of the one-minute bar, and not somewhere
    // inside it under the pointer.
    EXPECT_EQ(patterns.at(0).at(1).toLongLong() % 60000, 0);

    // With this spy the customize signal has a receiver. The menu above was built without one and
    // keeps its disabled entry, so a new menu is built for the check.
    QSignalSpy customizeSpy(&chart->events(), &ChartEvents::themeCustomizeRequested);
    EXPECT_TRUE(menuEntry(*menuAt(*chart, mid), "Appearance/Customize This Chart\u2026")->isEnabled());

    // A bar longer than four hours has no pattern memory entry.
    auto daily = chartWith("ES", "1D", wavePayload(200, kMenuLastStartSec, 86400), 200);
    QObject::connect(&daily->events(), &ChartEvents::patternMemoryRequested,
                     [](const QString&, qint64, const QString&) {});
    const QStringList dailyEntries = menuEntries(*menuAt(*daily, mid));
    ASSERT_FALSE(dailyEntries.isEmpty());
    EXPECT_FALSE(dailyEntries.contains("What Happened Last Time?"));
}

// Pattern memory is kept for the four index futures only: their micros and dated contracts
// offer the entry, any other symbol does not.
TEST_F(ChartContextMenuTest, PatternMemoryEntryFollowsTheIndexRoot) {
    struct RootCase {
        const char* symbol;
        bool offered;
    };
    // "MESZ6" is both a micro and a dated contract and still leads back to its index root; "CL" is
    // a future too, but not on an index. Each chart gets a receiver, so the symbol alone decides.
    const RootCase cases[] = {{"MESZ6", true}, {"M2K", true}, {"CL", false}, {"AAPL", false}};
    for (const RootCase& r : cases) {
        auto chart =
            chartWith(r.symbol, "1m", scaledWavePayload(200, kMenuLastStartSec, 60, 5000, 10, r.symbol), 200);
        QObject::connect(&chart->events(), &ChartEvents::patternMemoryRequested,
                         [](const QString&, qint64, const QString&) {});
        const QPoint mid = plotMiddle(*chart);
        EXPECT_EQ(menuEntries(*menuAt(*chart, mid)).contains("What Happened Last Time?"), r.offered) << r.symbol;
    }
}

TEST_F(ChartContextMenuTest, BelowThePlotABarOffersOnlyItsAutopsy) {
    auto chart = chartOn();
    // Nobody takes alerts: no alert entry, but the dossier of the price is still offered.
    const QStringList unanswered = menuEntries(*menuAt(*chart, plotMiddle(*chart)));
    for (const QString& e : unanswered)
        EXPECT_FALSE(e.startsWith("Alert at ")) << e.toStdString();
    EXPECT_TRUE(std::any_of(unanswered.begin(), unanswered.end(),
                            [](const QString& e) { return e.startsWith("Price Dossier at "); }));
    // From here alerts have a receiver, so the missing alert entry in the next menu is due to the
    // click's place below the plot.
    QSignalSpy alerts(&chart->events(), &ChartEvents::alertAtPriceRequested);
    // Six pixels under the plot's lower edge but in its middle from left to right, so there is a
    // bar at this x but no price at this y.
    const QPoint below(int(chart->view().layout().plotLeft + chart->view().layout().plotWidth / 2),
                       int(chart->view().layout().plotTop + chart->view().layout().plotHeight + 6));
    const QStringList entries = menuEntries(*menuAt(*chart, below));
    const int autopsy = int(entries.indexOf("Autopsy This Bar\u2026"));
    // indexOf gives -1 when the entry is missing. Asking for more than 0 rules that out and also
    // makes the index autopsy - 1 valid in the next line.
    ASSERT_GT(autopsy, 0);
    EXPECT_EQ(entries[autopsy - 1], "-");
    for (const QString& e : entries)
        EXPECT_FALSE(e.startsWith("Alert at ") || e.startsWith("Price Dossier")) << e.toStdString();
}

TEST_F(ChartContextMenuTest, GammaRowsHighestFirstWithAgreementInBold) {
    auto chart = chartOn();
    // Given in mixed order, 5000, 5005, 4995, so the descending rows expected below can only come
    // from sorting.
    chart->layers().get<ChartGexData>().setLevels({{5000, "FLIP", 2}, {5005, "CALL WALL", 0}, {4995, "PUT WALL", 1}});
    chart->scene().renderSceneToImage();
    const QPoint mid = plotMiddle(*chart);
    EXPECT_EQ(menuEntry(*menuAt(*chart, mid), "Alert at a Gamma Level"), nullptr); // nobody takes alerts yet
    QSignalSpy alerts(&chart->events(), &ChartEvents::alertAtPriceRequested);
    auto menu = menuAt(*chart, mid);
    QAction* gamma = menuEntry(*menu, "Alert at a Gamma Level");
    ASSERT_NE(gamma, nullptr);
    const QStringList rows = menuEntries(*gamma->menu());
    ASSERT_EQ(rows.size(), 3);
    // Only the start is compared, because a row may go on with more text, such as the " agree"
    // looked for below.
    EXPECT_TRUE(rows[0].startsWith("CALL WALL 5005.00"));
    EXPECT_TRUE(rows[1].startsWith("FLIP 5000.00"));
    EXPECT_TRUE(rows[2].startsWith("PUT WALL 4995.00"));
    const QStringList expected = chart->overlays().gexLevelsLayer().alertEntries();
    // The submenu must show the layer's own list, text for text and in the same order, so the two
    // cannot drift apart.
    EXPECT_EQ(rows, expected);
    for (QAction* a : gamma->menu()->actions())
        EXPECT_EQ(a->font().bold(), a->text().contains(" agree")) << a->text().toStdString();

    // No last trade: "above" is measured against the newest close.
    gamma->menu()->actions().first()->trigger();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_DOUBLE_EQ(alerts.at(0).at(1).toDouble(), 5005);
}

TEST_F(ChartContextMenuTest, RightClickRunsTheChosenEntryAndDrawingsGetTheirOwnMenu) {
    auto chart = chartOn();
    chart->setEditsLevels(true);
    const QPoint mid = plotMiddle(*chart);
    QSignalSpy alerts(&chart->events(), &ChartEvents::alertAtPriceRequested);
    QSignalSpy activated(&chart->events(), &ChartEvents::activated);
    QStringList seen;
    // Takes the place of showing the menu: it notes the entries and returns the action to be
    // treated as chosen, or null for a menu closed without a choice. One hook serves both right
    // clicks in this test, and seen holds the entries of the latest one.
    ChartContextMenu::setExecHookForTest([&](QMenu& m) {
        seen = menuEntries(m);
        for (QAction* a : m.actions())
            if (a->text().startsWith("Alert at "))
                return a;
        return static_cast<QAction*>(nullptr);
    });
    // Puts the chart in the middle of a drag, so the right click has a gesture to end.
    chart->navigation().setPanActive(true);
    QContextMenuEvent event(QContextMenuEvent::Mouse, mid, chart->widget()->mapToGlobal(mid));
    // Goes through the widget's own event handling, unlike menuAt, so activation, the end of the
    // gesture and the running of the chosen entry are covered too.
    QCoreApplication::sendEvent(chart->widget(), &event);
    EXPECT_FALSE(chart->navigation().isPanActive()); // the gesture was abandoned
    EXPECT_EQ(activated.count(), 1);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_DOUBLE_EQ(alerts.at(0).at(1).toDouble(), chart->drawings().levelPriceAtY(float(mid.y())));
    EXPECT_TRUE(seen.contains("Reset View"));

    // Three drawings selected; a right click on one keeps all three and makes it the lead.
    const double price = chart->drawings().levelPriceAtY(float(mid.y()));
    QList<LevelObject> levels;
    // The ids 11, 12 and 13 lie at 3 points below, exactly at, and 3 points above the clicked
    // price, so the middle one, 12, is the drawing under the pointer.
    for (int i = 0; i < 3; ++i) {
        LevelObject o;
        o.id = 11 + i;
        o.symbol = "ES";
        o.kind = LevelKind::Horizontal;
        o.price1 = price + (i - 1) * 3.0;
        levels << o;
    }
    chart->drawings().setLevels(levels);
    chart->scene().renderSceneToImage();
    // The order counts: the last one toggled leads, so 11 leads before the click. That makes the
    // final check for 12 show a real change.
    chart->drawings().selectOnly(12);
    chart->drawings().toggleSelect(13);
    chart->drawings().toggleSelect(11); // the lead
    // The way back from price to pixel, using the range the chart shows, rounded to the nearest
    // whole pixel because a mouse position has no fractions.
    const QPoint onLevel(
        mid.x(), int(std::lround(chart->view()
                                     .mapperFor(chart->view().layout().viewport, chart->view().layout().shownPriceLo,
                                                chart->view().layout().shownPriceHi)
                                     .priceToY(price))));
    QContextMenuEvent onDrawing(QContextMenuEvent::Mouse, onLevel, chart->widget()->mapToGlobal(onLevel));
    QCoreApplication::sendEvent(chart->widget(), &onDrawing);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), "Mute Alert");
    // The count shows that the menu acts on the whole selection and not just on the drawing that
    // was hit.
    EXPECT_TRUE(seen.contains("Delete 3 Drawings"));
    EXPECT_EQ(chart->drawings().selectedIds().size(), 3);
    EXPECT_EQ(chart->drawings().primarySelectedId(), 12);
}

TEST_F(ChartContextMenuTest, CompareWithPicksThroughTheSymbolSearchWithoutPublishing) {
    auto chart = chartOn();
    const QPoint mid = plotMiddle(*chart);
    auto menu = menuAt(*chart, mid);
    // A spread needs a second symbol, so the entry stays disabled until a compare symbol is set.
    EXPECT_FALSE(menuEntry(*menu, "Compare/Spread Pane (A-B)")->isEnabled());
    EXPECT_EQ(menuEntry(*menu, "Compare/Clear Compare (NQ)"), nullptr);
    bool pickOnly = false;
    // The search dialog is modal and holds trigger() until it closes. The timer must therefore be
    // started first: it fires inside the dialog's own event loop, types the symbol and accepts it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<SymbolSearchDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        pickOnly = dialog->isPickOnly();
        // Spaces and small letters on purpose: " nq " has to arrive at the compare layer as "NQ".
        dialog->inputField()->setText(" nq ");
        dialog->takeCurrent();
    });
    menuEntry(*menu, "Compare/Compare With\u2026")->trigger();
    // Set only inside the timer, so this also fails if the dialog was never reached.
    EXPECT_TRUE(pickOnly);
    EXPECT_EQ(chart->layers().get<CompareLayer>().symbol(), "NQ");
    // Entry texts are fixed when a menu is built, so the new symbol in "(NQ)" and the enabled
    // spread show only in a fresh menu.
    auto again = menuAt(*chart, mid);
    EXPECT_TRUE(menuEntry(*again, "Compare/Compare With\u2026 (NQ)")->isChecked());
    EXPECT_TRUE(menuEntry(*again, "Compare/Spread Pane (A-B)")->isEnabled());
    menuEntry(*again, "Compare/Clear Compare (NQ)")->trigger();
    EXPECT_TRUE(chart->layers().get<CompareLayer>().symbol().isEmpty());
}

TEST_F(ChartContextMenuTest, SwitchesLinkGroupAndDrawingsEntries) {
    auto chart = chartOn();
    chart->setEditsLevels(true);
    const QPoint mid = plotMiddle(*chart);
    auto menu = menuAt(*chart, mid);
    EXPECT_FALSE(menuEntry(*menu, "Drawings/Clear All Drawings")->isEnabled());
    EXPECT_TRUE(menuEntry(*menu, "Link Group/None")->isChecked());
    // The chart stores the group as a number; Green is 2.
    menuEntry(*menu, "Link Group/Green")->trigger();
    EXPECT_EQ(chart->chartLinkGroup(), 2);
    // The same menu serves several triggers in a row: its actions work on the live chart, even
    // though its texts and checks date from when it was built.
    menuEntry(*menu, "Chart Type/Line")->trigger();
    EXPECT_EQ(chart->series().chartType(), ChartType::Line);
    menuEntry(*menu, "Candle Style/Climax Bodies")->trigger();
    EXPECT_EQ(chart->series().candleStyle(), ChartCandleStyle::ClimaxBodies);
    menuEntry(*menu, "Price Scale/Logarithmic")->trigger();
    EXPECT_EQ(chart->view().layout().priceScaleMode, PriceScaleMode::Logarithmic);
    menuEntry(*menu, "Area Fill")->trigger();
    EXPECT_TRUE(menuEntry(*menuAt(*chart, mid), "Area Fill")->isChecked()); // the menu reopened shows it on
    // The magnet's starting state is read and not assumed, and both checks below expect its
    // opposite. The same value must reach the settings.
    const bool magnet = menuEntry(*menu, "Drawings/Magnet to O/H/L/C")->isChecked();
    menuEntry(*menu, "Drawings/Magnet to O/H/L/C")->trigger();
    EXPECT_EQ(chart->drawings().magnetOn(), !magnet);
    EXPECT_EQ(QSettings().value("chart/magnet_ohlc").toBool(), !magnet);

    QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
    menuEntry(*menu, "Drawings/Add ZigZag")->trigger();
    ASSERT_EQ(created.count(), 1);
    // The request carries a whole LevelObject inside a QVariant. The id is 0, and the parameters
    // are already filled in as JSON, a reversal of 3.0 percent and a depth of 3. A variant of
    // another type would give a default object, which the checks on kind and parameters would
    // catch.
    const auto zig = created.at(0).at(0).value<LevelObject>();
    EXPECT_EQ(zig.kind, LevelKind::ZigZag);
    EXPECT_EQ(zig.id, 0);
    EXPECT_EQ(zig.paramsJson, "{\"reversalPct\":3.0,\"depth\":3}");

    // "Hide Trend Panel" only with the trend study on the chart; the choice is kept in the settings.
    EXPECT_EQ(menuEntry(*menu, "Hide Trend Panel"), nullptr);
    // The entry depends on the study, so it appears only in a menu built after the study was
    // added.
    chart->studies().addStudy("trendarchitect");
    auto trend = menuAt(*chart, mid);
    QAction* hide = menuEntry(*trend, "Hide Trend Panel");
    ASSERT_NE(hide, nullptr);
    EXPECT_FALSE(hide->isChecked());
    hide->trigger();
    EXPECT_TRUE(chart->studies().isTrendPanelHidden());
    EXPECT_TRUE(QSettings().value("chart/trend_panel_hidden").toBool());
    EXPECT_TRUE(menuEntry(*menuAt(*chart, mid), "Hide Trend Panel")->isChecked());

    LevelObject one;
    one.id = 5;
    one.symbol = "ES";
    one.price1 = 5000;
    // One level on the chart enables the clear entry and puts the count in its text, "(1)"; with
    // none it was there without a number and disabled.
    chart->drawings().setLevels({one});
    auto withLevel = menuAt(*chart, mid);
    EXPECT_TRUE(menuEntry(*withLevel, "Drawings/Clear All Drawings (1)")->isEnabled());
}

// The symbol in the header and "Set Symbol…" open the same picking search for this chart alone.
TEST_F(ChartContextMenuTest, TheHeaderSymbolAndSetSymbolPickForThisChart) {
    auto chart = chartOn();
    chart->scene().renderSceneToImage();
    // Read once, so it fits the symbol shown now. The header row comes first in the table for that
    // reason: after a pick the header shows another symbol.
    const QRectF label = chart->scene().symbolHitRect();
    ASSERT_FALSE(label.isEmpty());
    struct PickCase {
        bool fromHeader;
        const char* typed;
        const char* symbol;
    };
    // Both ways use the same checks, and each row picks a symbol the chart does not show yet, so
    // an unchanged chart cannot pass.
    const PickCase cases[] = {{true, "nq", "NQ"}, {false, "cl", "CL"}};
    for (const PickCase& c : cases) {
        bool pickOnly = false;
        // Started before the click or the entry, since either one opens a modal dialog and returns
        // only when it has closed.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<SymbolSearchDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            pickOnly = dialog->isPickOnly();
            dialog->inputField()->setText(QString::fromLatin1(c.typed));
            dialog->takeCurrent();
        });
        if (c.fromHeader) {
            const QPointF at = label.center();
            QMouseEvent press(QEvent::MouseButtonPress, at, chart->widget()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart->widget(), &press);
            // A click is sent as press and release. On the release the button is named as the
            // cause but is no longer among those held down, as in a real event.
            QMouseEvent release(QEvent::MouseButtonRelease, at, chart->widget()->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart->widget(), &release);
        } else {
            // The temporary menu stays alive until trigger() returns, so for as long as the dialog
            // is open.
            menuEntry(*menuAt(*chart, plotMiddle(*chart)), "Set Symbol\u2026")->trigger();
        }
        EXPECT_TRUE(pickOnly) << c.typed;
        EXPECT_EQ(chart->symbol().toStdString(), c.symbol);
        chart->scene().renderSceneToImage();
    }
}

// Crude at -37: a right-click in the plot offered no "Alert at" and no order entries, because
// both read a price at or below zero as none. On CL they are offered at the pointer's price
// below zero and send it as it is; on a share whose range is scrolled below zero a click there
// offers neither.
TEST_F(ChartContextMenuTest, CrudeBelowZeroOffersAlertsAndOrdersAtItsPrices) {
    struct Row {
        const char* symbol;
        double low, high; // the bars' band, which the range is locked to
        double last;
        bool offered;
    };
    // Both rows put the pointer below zero and under the last trade: CL near -40 with its last at
    // -35, AAPL near -4 with its last at 20. The only thing left to decide between offered and not
    // offered is whether the symbol can trade at such a price.
    for (const Row& row : {Row{"CL", -40.0, -34.0, -35.0, true}, Row{"AAPL", -4.0, 24.0, 20.0, false}}) {
        SCOPED_TRACE(row.symbol);
        auto chart = chartWith(row.symbol, "1m", bandPayload(200, kMenuLastStartSec, 60, row.low, row.high, row.symbol),
                               200);
        // Fixes the shown range to the bars' band, so the bottom of the plot lies near row.low and
        // the click there lands below zero.
        lockRange(*chart, row.low, row.high);
        chart->setTradesFromChart(true);
        chart->setLastTrade(chart->symbol(), row.last, 1, true);
        chart->scene().renderSceneToImage();
        // Both signals get a receiver on both charts, so the share's missing entries are due to
        // its price and not to nobody listening.
        QSignalSpy orders(&chart->events(), &ChartEvents::chartOrderRequested);
        QSignalSpy alerts(&chart->events(), &ChartEvents::alertAtPriceRequested);
        // Near the bottom of the plot: below zero on both, under the last trade.
        const QPoint at(int(chart->view().layout().plotLeft + 100),
                        int(chart->view().layout().plotTop + chart->view().layout().plotHeight - 6));
        const double price = chart->drawings().levelPriceAtY(float(at.y()));
        // The row means nothing unless the click really is below zero, so the test stops here if
        // the layout puts it elsewhere.
        ASSERT_LT(price, 0);
        const QString p = priceStrForSymbol(price, QString::fromLatin1(row.symbol));
        auto menu = menuAt(*chart, at);
        QAction* alert = menuEntry(*menu, "Alert at " + p);
        QAction* buy = menuEntry(*menu, "Buy limit @ " + p);
        if (!row.offered) {
            EXPECT_EQ(alert, nullptr);
            EXPECT_EQ(buy, nullptr);
            // The exact texts above could be missing only because they are written differently;
            // the prefixes make sure no alert or order entry is there in any form.
            for (const QString& e : menuEntries(*menu))
                EXPECT_FALSE(e.startsWith("Alert at ") || e.startsWith("Buy") || e.startsWith("Sell"))
                    << e.toStdString();
            // The rest of the loop triggers both actions, which are null on this row.
            continue;
        }
        ASSERT_NE(alert, nullptr) << menuEntries(*menu).join('|').toStdString();
        ASSERT_NE(buy, nullptr) << menuEntries(*menu).join('|').toStdString();
        alert->trigger();
        buy->trigger();
        ASSERT_EQ(alerts.count(), 1);
        // The signal must carry the negative price with its sign and full precision, not the
        // rounded one in the label.
        EXPECT_DOUBLE_EQ(alerts.at(0).at(1).toDouble(), price);
        ASSERT_EQ(orders.count(), 1);
        EXPECT_DOUBLE_EQ(orders.at(0).at(2).toDouble(), price);
        EXPECT_FALSE(orders.at(0).at(3).toBool()) << "a buy under the market is a limit";
    }
}
