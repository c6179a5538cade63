// The chart's right-click menu; see ChartContextMenu.h. Entries read the chart when they are
// chosen (the menu and its prompts run nested event loops while prints keep arriving), except
// the pointer's values, which are taken once when the menu is built.
#include "chart/menus/ChartContextMenu.h"

#include "chart/ChartEvents.h"
#include "chart/ChartPartsPointer.h"
#include "chart/ChartView.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"
#include "chart/ChartLayer.h"
#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/PatternMemoryRoot.h"
#include "market/PriceKey.h"
#include "market/PriceText.h"
#include "market/Timeframe.h"

#include <QAction>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>
#include <QSettings>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Builds a chart's right-click menu from what lies under the pointer and carries out the chosen
// entry. The click is first measured into prices and a bar; the builder combines these with the
// chart's state to decide which entries to add, and exec shows the menu or hands it to a test
// hook. Entries either change the chart directly or emit a request on its events for the window to
// answer. Each handler holds a guarded pointer to the chart and tests it before use, because the
// chart can go away while the menu or a prompt is open.
std::function<QAction*(QMenu&)>& chartMenuExecHook() {
    static std::function<QAction*(QMenu&)> hook;
    return hook;
}

// The prompts go through the chart's prompt seam when a test set one.
int menuPromptInt(ChartParts& chart, const QString& title, const QString& label, int value, int min, int max,
                  bool* ok) {
    // Each kind of prompt falls back to the real dialog on its own, so a test may replace only the
    // one it needs.
    const ChartDrawingTools::PromptSeam* seam = ChartDrawingTools::promptSeam();
    if (seam && seam->getInt)
        return seam->getInt(title, label, value, min, max, ok);
    return prompt::getInt(chart.widget(), title, label, value, min, max, 1, ok);
}

double menuPromptDouble(ChartParts& chart, const QString& title, const QString& label, double value, bool* ok) {
    const ChartDrawingTools::PromptSeam* seam = ChartDrawingTools::promptSeam();
    if (seam && seam->getDouble)
        return seam->getDouble(title, label, value, 0.01, 1000, 2, ok);
    // The bounds of 0.01 and 1000 and the two decimals serve the range, brick and box prompts
    // alike; shortestSize can write any such value exactly.
    return prompt::getDouble(chart.widget(), title, label, value, 0.01, 1000, 2, ok, Qt::WindowFlags(), 1.0);
}

QString menuPromptText(ChartParts& chart, const QString& title, const QString& label, const QString& text,
                       bool* ok) {
    const ChartDrawingTools::PromptSeam* seam = ChartDrawingTools::promptSeam();
    if (seam && seam->getText)
        return seam->getText(title, label, text, ok);
    return prompt::getText(chart.widget(), title, label, QLineEdit::Normal, text, ok);
}

QAction* menuCheckable(QMenu* menu, const QString& text, bool checked) {
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

// Adds the layers' entries of one place of the menu, each submenu made where its first entry goes.
// An entry reads the chart when chosen, and does nothing once the chart is gone.
void addLayerEntries(QMenu& menu, ChartParts& chart, std::vector<ChartLayerMenuEntry>& entries,
                     ChartMenuPlace place) {
    // Held by value in each handler, so it can still tell that the chart has gone after this
    // function has returned.
    ChartPartsPointer c(chart);
    QHash<QString, QMenu*> submenus;
    for (ChartLayerMenuEntry& e : entries) {
        if (e.place != place)
            continue;
        QMenu* into = &menu;
        if (!e.submenu.isEmpty()) {
            // A reference into the hash: the new submenu is stored under its title, and later
            // entries with the same title join it instead of opening a second one.
            QMenu*& sub = submenus[e.submenu];
            if (!sub)
                sub = menu.addMenu(e.submenu);
            into = sub;
        }
        if (e.separatorBefore)
            into->addSeparator();
        QAction* a = e.checkable ? menuCheckable(into, e.text, e.checked) : into->addAction(e.text);
        a->setEnabled(e.enabled);
        if (e.bold) {
            QFont bold = a->font();
            bold.setWeight(QFont::Bold);
            a->setFont(bold);
        }
        // The action is moved out of the entry, so one list may be added only once for each place.
        // The place field stays readable, which the gamma alert test in build relies on. With the
        // chart's widget as context, Qt drops the connection when the widget is destroyed.
        QObject::connect(a, &QAction::triggered, chart.widget(), [c, action = std::move(e.action)] {
            if (c && action)
                action();
        });
    }
}

} // namespace

// Six significant digits without trailing zeros: 2.00 becomes "2" and 0.50 becomes "0.5". A typed
// size therefore gives the same token as the fixed entry of that size, and that entry is ticked
// next time.
QString ChartContextMenu::shortestSize(double value) { return QString::number(value, 'g', 6); }

// Turns the pointer's position into the values the menu needs, once, so later prints cannot shift
// them while the menu is open. What does not apply keeps its initial value; build takes an alert
// or readout price of 0, or a negative bar, as absent.
ChartContextMenu::Click ChartContextMenu::measure(const ChartParts& chart, const QPoint& pos,
                                                  const QPoint& globalPos) {
    Click click;
    click.pos = pos;
    click.globalPos = globalPos;
    const float x = float(pos.x()), y = float(pos.y());
    const double last = chart.series().lastTradePrice();
    // Crude at -37 is a market like any other: orders and alerts are offered at prices below
    // zero where the symbol trades there, and never for a share.
    if (chart.tradesFromChart() && !chart.isChromeLocked() && chart.series().takesPrice(last))
        click.orderPrice = chart.drawings().levelPriceAtY(y);

    const uint64_t n = chart.series().rowCount();
    const QuorvaneChartV2HaBar* rows = chart.series().rows();
    // Without rows or visible bars there is nothing to measure against, and n - 1 below would wrap
    // round for an unsigned zero.
    const bool bars = rows && n > 0 && chart.view().layout().visibleCount > 0;
    if (bars && chart.view().layout().plotHeight > 0 && y >= chart.view().layout().plotTop &&
        y <= chart.view().layout().plotTop + chart.view().layout().plotHeight &&
        chart.view().layout().shownPriceHi > chart.view().layout().shownPriceLo) {
        const double at = chart.drawings().levelPriceAtY(y);
        // Below zero only where the symbol trades there: an alert on CL at -12.50 is a real line,
        // one on a share there could never be reached.
        click.alertPrice = chart.series().takesPrice(at) ? at : 0;
        click.readoutPrice = click.alertPrice;
    }
    if (bars && x >= chart.view().layout().plotLeft &&
        x <= chart.view().layout().plotLeft + chart.view().layout().plotWidth) {
        const CoordinateMapper m = chart.view().mapperFor(
            chart.view().layout().viewport, chart.view().layout().shownPriceLo, chart.view().layout().shownPriceHi);
        // Pixels from the plot's left edge, divided by the bar width, are added to the first shown
        // position: with firstPos 100, a width of 10 and the pointer 55 pixels in, 105.5 is
        // floored to bar 105. The floor of 0.0001 on the width prevents a division by zero.
        const double at =
            std::floor(std::max(0.0, m.firstPos + (x - m.plotLeft) / std::max(double(m.barWidth), 0.0001)));
        // Right of the last bar the last bar counts: with 104 rows, position 105 becomes 103. The
        // limit is applied while the value is still a double, so a huge position never reaches the
        // integer cast.
        click.bar = int64_t(std::min(at, double(n - 1)));
    }
    click.referencePrice = chart.series().referencePrice();
    return click;
}

// Adds the entries in fixed groups from orders down to the bar under the pointer. A locked chart
// gets no order, symbol, timeframe, link group or replay entries. The caller owns the menu and
// must keep it alive while it is shown.
std::unique_ptr<QMenu> ChartContextMenu::build(ChartParts& chart, const Click& click) {
    auto menu = std::make_unique<QMenu>(chart.widget());
    // QMenu hides its actions' tooltips by default; the disabled theme entry further down needs
    // one to say why it is disabled.
    menu->setToolTipsVisible(true);
    ChartPartsPointer c(chart);
    // Order and alert requests carry this copy, not the chart's symbol at the time of choosing, so
    // what is sent matches the label even if the chart has moved to another symbol meanwhile.
    const QString symbol = chart.symbol();
    const QString tf = chart.timeframe();
    const bool locked = chart.isChromeLocked();
    const double last = chart.series().lastTradePrice();

    // Orders and alerts leave the chart as requests: without a receiver an entry would do nothing
    // when chosen, so it is not offered.
    const bool orderReceiver = chart.events().hasReceiver(QMetaMethod::fromSignal(&ChartEvents::chartOrderRequested));
    const bool alertReceiver = chart.events().hasReceiver(QMetaMethod::fromSignal(&ChartEvents::alertAtPriceRequested));

    // 1. Orders at the pointer's price, written as the symbol's prices are so the label is the
    // price that is sent.
    if (orderReceiver && chart.tradesFromChart() && !locked && chart.series().takesPrice(last) &&
        chart.series().takesPrice(click.orderPrice) &&
        priceKey(click.orderPrice) != priceKey(last)) {
        // Prices are compared by key above, so nothing is offered at the last price itself, where
        // an order would be neither a limit nor a stop.
        const double price = click.orderPrice;
        // With the last price at 100, a click at 99 offers buy limit and sell stop, a click at 101
        // buy stop and sell limit. The final argument of the request is true for the stop: !below
        // when buying, below when selling.
        const bool below = price < last;
        const QString text = priceStrForSymbol(price, symbol);
        QAction* buy = menu->addAction((below ? tr_("Buy limit @ %1") : tr_("Buy stop @ %1")).arg(text));
        QObject::connect(buy, &QAction::triggered, chart.widget(), [c, symbol, price, below] {
            if (c)
                emit c->events().chartOrderRequested(symbol, true, price, !below);
        });
        QAction* sell = menu->addAction((below ? tr_("Sell stop @ %1") : tr_("Sell limit @ %1")).arg(text));
        QObject::connect(sell, &QAction::triggered, chart.widget(), [c, symbol, price, below] {
            if (c)
                emit c->events().chartOrderRequested(symbol, false, price, below);
        });
        menu->addSeparator();
    }

    // What the layers under the pointer offer (the topmost layer's entries first): an overlay
    // adds its entries without this menu knowing it.
    if (std::vector<ChartLayerMenuEntry> entries = chart.overlays().layerMenuEntries(click.pos); !entries.empty()) {
        addLayerEntries(*menu, chart, entries, ChartMenuPlace::UnderPointer);
        menu->addSeparator();
    }
    // What the chart's own passes offer wherever the click is, each at the place kept for it.
    std::vector<ChartLayerMenuEntry> placed = chart.overlays().placedMenuEntries(click.pos);

    // 2. Symbol and timeframe.
    if (!locked) {
        QObject::connect(menu->addAction(QStringLiteral("Set Symbol\u2026")), &QAction::triggered, chart.widget(), [c] {
            if (c)
                c->openSymbolPicker();
        });
        QMenu* tfMenu = menu->addMenu(tr_("Timeframe"));
        // Shared by the fixed entries below; the chart is tested when the entry is chosen, not
        // here.
        const auto setTf = [c](const QString& token) {
            if (c)
                c->setTimeframe(token);
        };
        for (const char* token : {"VOL", "1m", "5m", "15m", "30m", "1h", "4h", "1D", "1W"}) {
            const QString t = QString::fromLatin1(token);
            QObject::connect(menuCheckable(tfMenu, t, tf.compare(t, Qt::CaseInsensitive) == 0), &QAction::triggered,
                             chart.widget(), [setTf, t] { setTf(t); });
        }
        // A positive count means the chart is on a custom minute timeframe; the prompt's entry
        // then shows the count and carries the tick, as no fixed entry stands for it.
        const int custom = customTimeframeMinutes(tf);
        QAction* minutes = custom > 0 ? menuCheckable(tfMenu, tr_("Minutes\u2026 (%1)").arg(custom), true)
                                      : tfMenu->addAction(QStringLiteral("Minutes\u2026"));
        QObject::connect(minutes, &QAction::triggered, chart.widget(), [c] {
            if (!c)
                return;
            // Read again here, since the timeframe may have changed after the menu was built.
            const int stored = customTimeframeMinutes(c->timeframe());
            // Without a custom timeframe the prompt starts from the current bar length: 300000 ms
            // gives 5 minutes. A length under one minute divides to 0, which is below the prompt's
            // minimum, so 30 is used instead.
            int initial = stored >= 1 ? stored : int(c->series().computeTfDurationMs() / 60000);
            if (initial == 0)
                initial = 30;
            bool ok = false;
            const int n = menuPromptInt(*c, tr_("Custom timeframe"), tr_("Minutes per bar:"),
                                        initial, 1, 1440, &ok);
            // The prompt ran its own event loop, in which the chart may have been destroyed, so
            // the pointer is tested a second time. The other prompts follow the same pattern.
            if (c && ok && n > 0)
                c->setTimeframe(minuteTimeframeToken(n));
        });
        tfMenu->addSeparator();
        for (const char* n : {"1", "2", "4"}) {
            const QString token = QStringLiteral("R") + QLatin1String(n);
            QObject::connect(menuCheckable(tfMenu, tr_("%1 Range").arg(QString::fromLatin1(n)), tf == token),
                             &QAction::triggered, chart.widget(), [setTf, token] { setTf(token); });
        }
        // The digit test keeps other names beginning with R out. "R8" is shown as "Range… (8)"
        // with the tick, while R1, R2 and R4 have fixed entries of their own.
        const bool customRange = tf.size() > 1 && tf.startsWith(QLatin1Char('R')) && tf.at(1).isDigit() &&
                                 tf != QLatin1String("R1") && tf != QLatin1String("R2") && tf != QLatin1String("R4");
        QAction* range = customRange ? menuCheckable(tfMenu, tr_("Range\u2026 (%1)").arg(tf.mid(1)), true)
                                     : tfMenu->addAction(QStringLiteral("Range\u2026"));
        QObject::connect(range, &QAction::triggered, chart.widget(), [c] {
            if (!c)
                return;
            const QString now = c->timeframe();
            double initial = 1;
            // On a range chart the prompt starts from its present size, so "R2.5" offers 2.5; any
            // other timeframe, or a rest that is not a positive number, leaves it at 1.
            if (now.size() > 1 && now.startsWith(QLatin1Char('R'))) {
                bool parsed = false;
                const double v = now.mid(1).toDouble(&parsed);
                if (parsed && v > 0)
                    initial = v;
            }
            bool ok = false;
            const double v = menuPromptDouble(*c, tr_("Range bars"),
                                              tr_("Bar range (price points):"), initial, &ok);
            if (c && ok && v > 0)
                c->setTimeframe(QStringLiteral("R") + shortestSize(v));
        });
        tfMenu->addSeparator();

        // The non-time bar families: fixed sizes, then a prompt for any other.
        struct Family {
            // Menu text, in which a doubled ampersand shows as one, because Qt takes a single one
            // as the mark of a shortcut letter.
            const char* title;
            const char* entry; // "%1 tick"
            // Says whether the entry text goes through tr_ before the size is filled in.
            bool translated;
            // Prefix, size and suffix joined make the timeframe token: "PF", "2" and "x3" give
            // "PF2x3", the same token the prompt builds for box 2 and reversal 3.
            const char* prefix;
            const char* suffix;
            const char* sizes[3];
            // How many of the sizes are used; the slots after it are null and must not be read.
            int sizeCount;
            const char* promptEntry;
        };
        static const Family families[] = {
            {QT_TR_NOOP("Tick Bars"),
             QT_TR_NOOP("%1 tick"),
             true,
             "T",
             "",
             {"500", "1500", nullptr},
             2,
             QT_TR_NOOP("Tick\u2026")},
            {QT_TR_NOOP("Second Bars"), "%1s", false, "S", "", {"5", "15", "30"}, 3, QT_TR_NOOP("Seconds\u2026")},
            {QT_TR_NOOP("Renko"), QT_TR_NOOP("Brick %1"), true, "K", "", {"1", "2", "4"}, 3, QT_TR_NOOP("Renko\u2026")},
            {"Point && Figure", QT_TR_NOOP("Box %1 (rev 3)"), true, "PF", "x3", {"1", "2", "4"}, 3, "P && F\u2026"},
        };
        for (const Family& f : families) {
            QMenu* sub = tfMenu->addMenu(QString::fromUtf8(f.title));
            for (int i = 0; i < f.sizeCount; ++i) {
                const QString size = QString::fromLatin1(f.sizes[i]);
                const QString token = QLatin1String(f.prefix) + size + QLatin1String(f.suffix);
                const QString entry = f.translated ? tr_(f.entry).arg(size) : QString::fromLatin1(f.entry).arg(size);
                QObject::connect(menuCheckable(sub, entry, tf == token), &QAction::triggered, chart.widget(),
                                 [setTf, token] { setTf(token); });
            }
            const QString prefix = QString::fromLatin1(f.prefix);
            // The prompt labels contain an ellipsis, which Latin-1 cannot hold, hence fromUtf8.
            // The handler captures only the prefix, and that picks the prompt to open.
            QObject::connect(
                sub->addAction(QString::fromUtf8(f.promptEntry)), &QAction::triggered, chart.widget(), [c, prefix] {
                    if (!c)
                        return;
                    bool ok = false;
                    // Stays empty when a prompt is cancelled, and an empty token leaves the
                    // timeframe alone.
                    QString token;
                    if (prefix == QLatin1String("T")) {
                        const int n = menuPromptInt(*c, tr_("Tick bars"), tr_("Trades per bar:"),
                                                    500, 1, 100000, &ok);
                        if (ok && n > 0)
                            token = QStringLiteral("T%1").arg(n);
                    } else if (prefix == QLatin1String("S")) {
                        const int n = menuPromptInt(*c, tr_("Second bars"),
                                                    tr_("Seconds per bar:"), 5, 1, 3600, &ok);
                        if (ok && n > 0)
                            token = QStringLiteral("S%1").arg(n);
                    } else if (prefix == QLatin1String("K")) {
                        const double v = menuPromptDouble(*c, tr_("Renko bricks"),
                                                          tr_("Brick size (price points):"), 1, &ok);
                        if (ok && v > 0)
                            token = QStringLiteral("K") + shortestSize(v);
                    } else {
                        const double box = menuPromptDouble(*c, tr_("Point & Figure"),
                                                            tr_("Box size (price points):"), 1, &ok);
                        // The chart is tested between the two prompts because the second one needs
                        // it as its parent. Written as !(box > 0), the test also refuses a value
                        // that is not a number.
                        if (!ok || !(box > 0) || !c)
                            return;
                        bool revOk = false;
                        const int rev = menuPromptInt(*c, tr_("Point & Figure"),
                                                      tr_("Reversal (boxes):"), 3, 1, 10, &revOk);
                        // Box 0.5 with reversal 3 gives "PF0.5x3".
                        if (revOk)
                            token = QStringLiteral("PF%1x%2").arg(shortestSize(box)).arg(rev);
                    }
                    if (c && !token.isEmpty())
                        c->setTimeframe(token);
                });
        }
        tfMenu->addSeparator();
        QAction* jump = tfMenu->addAction(QStringLiteral("Jump to date\u2026"));
        // Offered only where the timeframe has a fixed length in seconds.
        jump->setEnabled(timeframeBucketSeconds(tf) > 0);
        QObject::connect(jump, &QAction::triggered, chart.widget(), [c] {
            if (!c)
                return;
            // The suggested date is that of the first bar in view; the present time serves only
            // while there are no rows. The index is held to n - 1 because the viewport may start
            // past the last row.
            int64_t ms = c->series().nowMs();
            const uint64_t n = c->series().rowCount();
            if (const QuorvaneChartV2HaBar* rows = c->series().rows(); rows && n > 0)
                ms = ChartSeries::rowTimeMs(
                    rows[std::min<uint64_t>(c->view().layout().viewport.first, n - 1)].time);
            const QString initial =
                displayDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)).toString(QStringLiteral("yyyy-MM-dd"));
            bool ok = false;
            const QString text =
                menuPromptText(*c, tr_("Jump to date"), tr_("Date (YYYY-MM-DD):"), initial, &ok);
            if (!c || !ok)
                return;
            // Only this exact form passes, apart from blanks at the ends. A day the calendar does
            // not have, such as 30 February, is invalid too and is reported as a failed jump.
            const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
            if (date.isValid())
                c->navigation().beginJumpToDate(date);
            else
                emit c->events().jumpToDateFailed(QStringLiteral(QT_TR_NOOP("Use YYYY-MM-DD.")));
        });
    }

    // 3. Chart type and candle style.
    QMenu* typeMenu = menu->addMenu(tr_("Chart Type"));
    // The position in the list is cast to ChartType, so the order must follow that enum.
    const char* typeNames[] = {QT_TR_NOOP("Candles"), QT_TR_NOOP("Line"), QT_TR_NOOP("Area"), QT_TR_NOOP("Baseline")};
    for (int i = 0; i < 4; ++i)
        QObject::connect(
            menuCheckable(typeMenu, QString::fromLatin1(typeNames[i]), int(chart.series().chartType()) == i),
            &QAction::triggered, chart.widget(), [c, i] {
                if (!c)
                    return;
                c->series().setChartType(ChartType(i));
            });
    QMenu* styleMenu = menu->addMenu(tr_("Candle Style"));
    // As with the chart types, the position is cast to ChartCandleStyle: reordering the names
    // would make entries set a different style from the one they show.
    const char* styleNames[] = {QT_TR_NOOP("Heikin-Ashi"), QT_TR_NOOP("Candles"), QT_TR_NOOP("Candles (HA color)"),
                                QT_TR_NOOP("Climax Bodies")};
    for (int i = 0; i < 4; ++i)
        QObject::connect(
            menuCheckable(styleMenu, QString::fromLatin1(styleNames[i]), int(chart.series().candleStyle()) == i),
            &QAction::triggered, chart.widget(), [c, i] {
                if (c)
                    c->series().setCandleStyle(ChartCandleStyle(i));
            });

    // 4. Per-chart theme, only while the window answers the choice.
    if (chart.events().hasReceiver(QMetaMethod::fromSignal(&ChartEvents::themeOverrideSelected))) {
        QMenu* look = menu->addMenu(tr_("Appearance"));
        // Empty while the chart follows the global theme; the first entry sends an empty name to
        // return to that state.
        const QString preset = chart.themeOverrideName();
        QObject::connect(menuCheckable(look, tr_("Use Global Theme"), preset.isEmpty()), &QAction::triggered,
                         chart.widget(), [c] {
                             if (c)
                                 emit c->events().themeOverrideSelected(QString());
                         });
        look->addSeparator();
        const char* presets[][2] = {{QT_TR_NOOP("Quorvane"), "quorvane"},
                                    {QT_TR_NOOP("Classic"), "classic"},
                                    {QT_TR_NOOP("Monochrome"), "monochrome"},
                                    {QT_TR_NOOP("CRT Phosphor"), "crt"}};
        for (const auto& p : presets) {
            const QString id = QString::fromLatin1(p[1]);
            QObject::connect(menuCheckable(look, QString::fromLatin1(p[0]), preset == id), &QAction::triggered, chart.widget(),
                             [c, id] {
                                 if (c)
                                     emit c->events().themeOverrideSelected(id);
                             });
        }
        look->addSeparator();
        QAction* customize = look->addAction(QStringLiteral("Customize This Chart\u2026"));
        // Only a chart already on its custom theme shows a tick here; otherwise this stays a plain
        // command.
        if (preset == QLatin1String("custom")) {
            customize->setCheckable(true);
            customize->setChecked(true);
        }
        // Until a theme editor answers, the entry says so instead of doing nothing.
        if (!chart.events().hasReceiver(QMetaMethod::fromSignal(&ChartEvents::themeCustomizeRequested))) {
            customize->setEnabled(false);
            customize->setToolTip(tr_("The theme editor is not part of this build yet."));
        }
        QObject::connect(customize, &QAction::triggered, chart.widget(), [c] {
            if (c)
                emit c->events().themeCustomizeRequested();
        });
    }

    // 5. Link group and compare.
    if (!locked) {
        QMenu* link = menu->addMenu(tr_("Link Group"));
        // The position is the group's number, and 0 means unlinked. ChartGridPanel::restoreLayout
        // accepts exactly 0 to 5, so a group added here must be allowed there too or it is lost on
        // restore.
        const char* groups[] = {QT_TR_NOOP("None"), QT_TR_NOOP("Amber"), QT_TR_NOOP("Green"),
                                QT_TR_NOOP("Red"),  QT_TR_NOOP("Blue"),  QT_TR_NOOP("Violet")};
        for (int g = 0; g < 6; ++g)
            QObject::connect(menuCheckable(link, QString::fromLatin1(groups[g]), chart.chartLinkGroup() == g),
                             &QAction::triggered, chart.widget(), [c, g] {
                                 // Choosing the group the chart is already in does nothing and
                                 // does not mark the chart dirty.
                                 if (c && c->chartLinkGroup() != g) {
                                     c->setChartLinkGroup(g);
                                     c->markDirty();
                                 }
                             });
        addLayerEntries(*menu, chart, placed, ChartMenuPlace::Compare);
    }

    // 6. Drawings.
    addLayerEntries(*menu, chart, placed, ChartMenuPlace::Drawings);

    // 7 - 9. Display switches, scale and view.
    menu->addSeparator();
    addLayerEntries(*menu, chart, placed, ChartMenuPlace::Display);
    QMenu* scale = menu->addMenu(tr_("Price Scale"));
    // The position is cast to PriceScaleMode, both for the tick and for the choice.
    const char* modes[] = {QT_TR_NOOP("Linear"), QT_TR_NOOP("Logarithmic"), QT_TR_NOOP("Percent"),
                           QT_TR_NOOP("Indexed")};
    for (int i = 0; i < 4; ++i) {
        const bool current = int(chart.view().layout().priceScaleMode) == i;
        // Below zero there is no logarithm: said in the entry, which is not offered while such
        // prices are in view (a chart already on it stays linear until they leave).
        const bool refused = PriceScaleMode(i) == PriceScaleMode::Logarithmic && chart.view().barsReachZero();
        QAction* entry = menuCheckable(scale,
                                       refused ? tr_("Logarithmic (linear while prices at or below zero are in view)")
                                               : QString::fromLatin1(modes[i]),
                                       current);
        // The current mode stays enabled even when refused, so a chart already on the logarithmic
        // scale does not show its own mode greyed out.
        entry->setEnabled(!refused || current);
        QObject::connect(entry, &QAction::triggered, chart.widget(), [c, i] {
            if (c)
                c->view().setPriceScaleMode(PriceScaleMode(i));
        });
    }
    scale->addSeparator();
    // The handler flips the value found when the entry is chosen, not the one ticked at build
    // time. The scale lock below works the same way.
    QObject::connect(menuCheckable(scale, tr_("Invert Scale"), chart.view().layout().priceScaleInverted),
                     &QAction::triggered, chart.widget(), [c] {
                         if (c)
                             c->view().setPriceScaleInverted(!c->view().layout().priceScaleInverted);
                     });
    QObject::connect(menuCheckable(menu.get(), tr_("Lock Price Scale"), chart.view().scaleLocked()),
                     &QAction::triggered, chart.widget(), [c] {
                         if (!c)
                             return;
                         c->view().setScaleLocked(!c->view().scaleLocked());
                         c->widget()->update();
                     });
    QObject::connect(menu->addAction(QStringLiteral("Reset View")), &QAction::triggered, chart.widget(), [c] {
        if (!c)
            return;
        // The view reset, but a kinetic pan or zoom animation already running is left to finish.
        c->view().resetView(false);
        c->widget()->repaint();
    });
    // Qt shows the text after the tab in the shortcut column; it does not bind the key.
    QObject::connect(menu->addAction(QStringLiteral("Copy Snapshot\tF8")), &QAction::triggered, chart.widget(), [c] {
        if (c)
            c->copySnapshotToClipboard();
    });

    // 10 - 11. Alerts at the pointer's price and at the gamma levels.
    const double alertPrice = click.alertPrice;
    const double reference = click.referencePrice;
    // Zero is how measure reports that no price was found, so it cannot be offered as an alert.
    const bool alertUsable = alertPrice != 0;
    const bool alertAdded = alertUsable && alertReceiver;
    if (alertAdded) {
        menu->addSeparator();
        QAction* alert = menu->addAction(tr_("Alert at %1").arg(priceStrForSymbol(alertPrice, symbol)));
        // The last argument tells on which side of the reference the alert lies: with a reference
        // of 100, an alert at 105 sends true, one at 95 false, and one at 100 itself true. Both
        // prices are from the moment of the click.
        QObject::connect(alert, &QAction::triggered, chart.widget(), [c, symbol, alertPrice, reference] {
            if (c)
                emit c->events().alertAtPriceRequested(symbol, alertPrice, alertPrice >= reference);
        });
    }
    if (alertReceiver && std::any_of(placed.begin(), placed.end(), [](const ChartLayerMenuEntry& e) {
            return e.place == ChartMenuPlace::GammaAlerts;
        })) {
        // The separator is skipped when the price alert has just added one, so the two kinds of
        // alert form a single group.
        if (!alertAdded)
            menu->addSeparator();
        addLayerEntries(*menu, chart, placed, ChartMenuPlace::GammaAlerts);
    }

    // 12. The bar and the price readouts.
    const int64_t bar = click.bar;
    // The same price as the alert's, but it needs no receiver: the dossier is offered even when
    // nobody takes alerts.
    const double readoutPrice = click.readoutPrice;
    if ((bar >= 0 || readoutPrice != 0) && !alertAdded)
        menu->addSeparator();
    if (bar >= 0)
        QObject::connect(menu->addAction(QStringLiteral("Autopsy This Bar\u2026")), &QAction::triggered, chart.widget(),
                         [c, bar] {
                             if (c)
                                 c->showCandleAutopsy((unsigned long)bar);
                         });
    if (readoutPrice != 0)
        QObject::connect(menu->addAction(tr_("Price Dossier at %1\u2026").arg(priceStrForSymbol(readoutPrice, symbol))),
                         &QAction::triggered, chart.widget(), [c, readoutPrice] {
                             if (c)
                                 c->showPriceDossier(readoutPrice);
                         });

    // 13. The film room and the pattern memory, for the bar under the pointer.
    const QuorvaneChartV2HaBar* rows = chart.series().rows();
    if (bar >= 0 && !locked && rows && uint64_t(bar) < chart.series().rowCount()) {
        // The entries below keep the bar's start time and not its row number, so they still mean
        // the same bar if the rows change while the menu is open. The bound is checked again above
        // because rows are read anew here.
        const int64_t start = ChartSeries::rowTimeMs(rows[bar].time);
        if (chart.events().hasReceiver(QMetaMethod::fromSignal(&ChartEvents::filmRoomRequested)))
            QObject::connect(
                menu->addAction(QStringLiteral("Replay From Here")), &QAction::triggered, chart.widget(), [c, start] {
                    if (!c)
                        return;
                    // A chart without a fixed bar length is treated as if its bars lasted one
                    // minute.
                    const int64_t length = c->series().tfDurationMs() > 0 ? c->series().tfDurationMs() : 60000;
                    // One bar length on either side, but at least 1 and at most 15 minutes. A
                    // 5-minute bar at 10:00 is replayed from 09:55 to 10:10, while a 4-hour bar
                    // gets only 15 minutes before and after. The end is never later than now.
                    const int64_t pad = std::clamp<int64_t>(length, 60000, 900000);
                    const int64_t from = start - pad;
                    const int64_t to = std::min(c->series().nowMs(), start + length + pad);
                    const QDateTime at = QDateTime::fromMSecsSinceEpoch(start, Qt::UTC);
                    const QString when = uiDateTime(displayDateTime(at), QStringLiteral("dd MMM HH:mm")) +
                                         QLatin1Char(' ') + displaySuffixQ(long(start / 1000));
                    const QString line =
                        tr_("Replay from the %1 %2 bar at %3").arg(c->symbol(), c->timeframe().toUpper(), when);
                    emit c->events().filmRoomRequested(c->symbol(), from, to, line);
                });
        const int64_t length = chart.series().tfDurationMs();
        // 14400000 ms is four hours: longer bars, bars without a length, and symbols for which
        // patternMemoryRoot gives nothing do not get the entry.
        if (length >= 1 && length <= 14400000 && !patternMemoryRoot(symbol).isEmpty() &&
            chart.events().hasReceiver(QMetaMethod::fromSignal(&ChartEvents::patternMemoryRequested)))
            QObject::connect(menu->addAction(tr_("What Happened Last Time?")), &QAction::triggered, chart.widget(), [c, start] {
                if (!c)
                    return;
                // The start of the last whole minute before the bar's close: a 5-minute bar at
                // 10:00 closes at 10:05, which gives 10:04. For a bar still running, the smaller
                // of this and the current minute is sent, so at 10:02:30 it is 10:02.
                const int64_t barLast = (start + c->series().tfDurationMs()) / 60000 * 60000 - 60000;
                const int64_t minuteNow = c->series().nowMs() / 60000 * 60000;
                const QString line = QStringLiteral("%1 %2 bar").arg(c->symbol(), c->timeframe().toUpper());
                emit c->events().patternMemoryRequested(c->symbol(), std::min(barLast, minuteNow), line);
            });
    }
    return menu;
}

QAction* ChartContextMenu::exec(QMenu& menu, const QPoint& globalPos) {
    // The hook stands in for the user and only picks an action, so the trigger that QMenu::exec
    // would perform has to be done here. A disabled choice is returned but not run, and null means
    // nothing was chosen.
    if (const auto& hook = chartMenuExecHook()) {
        QAction* chosen = hook(menu);
        if (chosen && chosen->isEnabled())
            chosen->trigger();
        return chosen;
    }
    return menu.exec(globalPos);
}

// The hook is static and stays in force for every later menu until it is replaced; an empty
// function brings the real menu back.
void ChartContextMenu::setExecHookForTest(std::function<QAction*(QMenu&)> hook) {
    chartMenuExecHook() = std::move(hook);
}

} // namespace quorvane
