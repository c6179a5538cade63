// The desk panels' builders and feeds; see DeskPanels.h. The dock keeps its panel when closed,
// so reopening shows the same panel with its state.
#include "desk/DeskPanels.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include "chart/Chart.h"
#include "chart/EconFlagsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartDock.h"
#include "core/LiveSettings.h"
#include "core/UiPreferences.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "desk/AliveLayerWidget.h"
#include "desk/DeskPanelShots.h"
#include "desk/EconCalendarFeeds.h"
#include "desk/EconCalendarWindow.h"
#include "desk/IndexMarqueeWidget.h"
#include "desk/MultiChartWindow.h"
#include "desk/NotesWindow.h"
#include "desk/OverviewWindow.h"
#include "desk/PnlStripWindow.h"
#include "desk/PositionCalcWindow.h"
#include "desk/ReconTapeWindow.h"
#include "desk/RiskDashboardWindow.h"
#include "desk/SessionStatsWindow.h"
#include "desk/SpreadChartWindow.h"
#include "desk/SymbolQuoteWindow.h"
#include "desk/VolumeProfileWindow.h"
#include "desk/WallModeController.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/StatusMessageBar.h"
#include "shell/feeds/PanelBarFeed.h"
#include "shell/CrosshairBus.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellTables.h"
#include "shell/hooks/TestHookSources.h"
#include "shell/SymbolBus.h"
#include "shell/feeds/WindowFeeds.h"
#include "data/feeds/BarFeed.h"
#include "trading/TradingDesk.h"
#include "trading/paper/PaperDesk.h"
#include "trading/panels/OrderEntryWindow.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/panels/TradingPanels.h"

namespace quorvane {

namespace {

// The open desk widgets that live feeds reach, kept by the core.
class DeskPanelsOwner : public QObject {
public:
    using QObject::QObject;
    // Each pointer is empty until its widget is built and becomes null by itself when the widget
    // is destroyed. The feed callbacks are registered once and may run at either time, so they
    // test the pointer before using it.
    QPointer<SymbolQuoteWindow> quote;
    QPointer<AliveLayerWidget> alive;
    QPointer<VolumeProfileWindow> profile;
    QPointer<IndexMarqueeWidget> marquee;
    QPointer<EconCalendarWindow> calendar;
    QPointer<WallModeController> wallMode;
    QPointer<ReconTapeWindow> tape;
};

// Hands the panel back so that a builder can end with this call. Without the feature switched off,
// closing the dock would delete it together with the panel and the panel's state.
QWidget* keepInDock(ads::CDockWidget* dock, QWidget* panel) {
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

// New bars of the panel's symbol refresh it at once rather than at its next tick.
template <class Panel>
void refreshOnBars(ShellHost& window, Panel* panel) {
    // Without window feeds or a bar feed nothing is connected, and the panel is left to its own
    // ticks.
    WindowFeeds* feeds = WindowFeeds::of(&window);
    if (!feeds || !feeds->barFeed())
        return;
    // The panel is the connection's context, so the callback ends with it and may hold a plain
    // pointer. The symbol is compared on every arrival, which follows a panel that has since
    // switched symbols; bars of other symbols are ignored.
    QObject::connect(feeds->barFeed(), &BarFeed::barsIngested, panel, [panel](const QString& symbol, int) {
        if (symbol == panel->symbol())
            panel->onTick();
    });
}

// Gives null for a missing dock, for a dock without a widget and for one holding another kind of
// widget, so callers need a single check.
template <class Window>
Window* panelOfDock(ads::CDockWidget* dock) {
    return dock ? qobject_cast<Window*>(dock->widget()) : nullptr;
}

} // namespace

namespace {

// The liveness gauge in the status bar and what feeds it.
void registerAliveLayer(AppCore& core, DeskPanelsOwner* owner) {
    ShellTables& t = core.tables();
    // The gauge is made when this step runs with a status bar; the receivers registered below find
    // a null pointer until then and skip their work.
    t.statusBar.fill(StatusBarStep::AliveLayer, [owner](ShellHost&, QStatusBar* bar) {
        auto* alive = new AliveLayerWidget(bar);
        owner->alive = alive;
        alive->setQuiet(minimalMode());
        bar->addPermanentWidget(alive);
        StatusMessageBar::setGivesWay(alive, StatusGiveWay::AliveGauge);
        // Shown unless the stored setting says otherwise: a missing "ui/alive_layer" counts as
        // true.
        alive->setVisible(livesettings::value(QStringLiteral("ui/alive_layer"), true).toBool());
    });
    // The same running rate that sets the ambient sound's intensity, read as the gauge shows it.
    core.receivers().drains.fill(DrainReceiver::AliveLayer, [owner](int, int) {
        // The drain only gives the moment to sample; its two counts are ignored and the rate is
        // taken from MarketFeed.
        if (owner->alive)
            owner->alive->sampleFeedRate(MarketFeed::rateEstimate());
    });
    core.receivers().heartbeats.fill(HeartbeatReceiver::AliveLayer, [owner](const QDateTime&) {
        if (owner->alive)
            owner->alive->noteHeartbeat();
    });
    t.rtt.fill(RttReceiver::AliveLayer, [owner](ShellHost&, double ms) {
        if (owner->alive)
            owner->alive->setRtt(ms);
    });
    // Once a second: the phase, and minimal mode, which the gauge reads itself ("ui/minimal_mode").
    t.sessionArc.fill(SessionArcReceiver::AliveLayer, [owner](ShellHost&, int, const QString& arc) {
        if (!owner->alive)
            return;
        // Set again on each call, so a change of minimal mode reaches a gauge that was built
        // earlier.
        owner->alive->setQuiet(minimalMode());
        // The copy is needed because replace() edits its string in place and arc is const. An arc
        // such as "pre_open" would be shown as "pre open".
        owner->alive->setSessionPhase(QString(arc).replace(QLatin1Char('_'), QLatin1Char(' ')));
    });
}

// The index strip in the top tool bar, its clicks and its live prices.
void registerMarquee(AppCore& core, DeskPanelsOwner* owner) {
    ShellTables& t = core.tables();
    // Builds the strip and stores it in the owner, which the steps and receivers below depend on.
    // A window without a core still gets a strip, only with a null engine.
    t.marquee.fill(MarqueeStep::IndexStrip, [owner](ShellHost& window, QToolBar* bar) {
        AppCore* c = window.core();
        auto* marquee = new IndexMarqueeWidget(c ? c->engine() : nullptr, bar);
        marquee->setSymbols(marqueeSymbolsPref());
        owner->marquee = marquee;
        // The strip asks for all its cells and settles for one (its minimum), so it is seen on the bar
        // and still never widens the window beyond the saved desk.
        marquee->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        bar->addWidget(marquee);
    });
    t.marquee.fill(MarqueeStep::SymbolClicks, [owner](ShellHost& window, QToolBar*) {
        SymbolBus* bus = window.core() ? window.core()->symbolBus() : nullptr;
        // Needs the strip from the IndexStrip step: if that has not run, or the window has no bus,
        // no click is connected. A clicked symbol becomes the bus's symbol, and so reaches
        // whatever listens to the bus.
        if (owner->marquee && bus)
            QObject::connect(owner->marquee, &IndexMarqueeWidget::symbolClicked, bus, &SymbolBus::setSymbol);
    });
    // Every summary is handed over with its symbol; nothing is filtered here against the symbols
    // the strip shows.
    core.receivers().summaries.fill(SummaryReceiver::IndexMarquee, [owner](const SymAgg& a) {
        if (owner->marquee)
            owner->marquee->setLivePrice(a.symbol, a.lastPrice);
    });
    // Preferences applied: the strip takes the stored symbols again and the stream is asked for
    // them at once (the old ones stay subscribed for the other panels that may show them).
    t.preferencesApplied.fill(PreferencesAppliedStep::MarqueeSymbols, [owner](ShellHost& window) {
        if (!owner->marquee)
            return;
        // The strip takes the new symbols first, because the subscription on the next line reads
        // them back from it.
        owner->marquee->setSymbols(marqueeSymbolsPref());
        tradingPanelsSubscribe(window, owner->marquee->symbols());
    });
    // Every (re)connection asks the stream for the strip's symbols.
    t.connected.fill(ConnectedReceiver::MarqueeSymbols, [owner](ShellHost& window) {
        if (owner->marquee)
            tradingPanelsSubscribe(window, owner->marquee->symbols());
    });
}

// Wall mode: its menu, the boards' trades, and the screens re-armed once the window stands.
void registerWallMode(AppCore& core, DeskPanelsOwner* owner) {
    // This text must stay equal, ampersand included, to the title compared in the construction
    // step below; if the two differ, the menu is not found and stays unfilled.
    menus::claimEntry(core, QStringLiteral("Wall &Mode"));
    core.tables().construction.fill(ConstructionStep::RearmWallScreens, [owner](ShellHost& window) {
        // Kept in the owner before anything else, since the screen watch and the trade receiver
        // reach the controller only through it.
        owner->wallMode = new WallModeController(window);
        // findChildren searches the whole tree under the menu bar, so the entry is found as a
        // nested submenu as well. A window without a menu bar skips this and still has its screens
        // re-armed.
        if (QMenuBar* bar = window.menuBar())
            for (QMenu* menu : bar->findChildren<QMenu*>())
                if (menu->title() == QLatin1String("Wall &Mode"))
                    owner->wallMode->fillMenu(menu);
        owner->wallMode->rearm();
    });
    // A screen plugged in later gets its armed wall board back once the system has placed it.
    core.tables().wire.fill(WireStep::ScreenWatch, [owner](ShellHost& window) {
        // Screen signals belong to QGuiApplication; under a plain QCoreApplication, or none, the
        // cast gives null and no watch is set up.
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app)
            return;
        // The window is the connection's context and is also tracked here, because the handler
        // hands it on as the timer's context.
        QPointer<ShellHost> host(&window);
        QObject::connect(app, &QGuiApplication::screenAdded, &window, [owner, host](QScreen*) {
            if (!host)
                return;
            // The 400 ms leave the system time to place the new screen. With the window as context
            // the timer's callback is dropped if the window goes first, and the controller is
            // tested again when the time is up.
            QTimer::singleShot(400, Qt::PreciseTimer, host.data(), [owner] {
                if (owner->wallMode)
                    owner->wallMode->rearm();
            });
        });
    });
    // The batch is passed on whole; before the construction step has made a controller, trades are
    // dropped here.
    core.receivers().trades.fill(TradeReceiver::WallBoards, [owner](const TradeTickList& trades) {
        if (owner->wallMode)
            owner->wallMode->onTrades(trades);
    });
}

} // namespace

void registerDeskPanels(AppCore& core) {
    // A child of the core, so it lives until the core destroys its children. The builders and
    // receivers below capture it as a plain pointer and rely on that lifetime.
    auto* owner = new DeskPanelsOwner(&core);
    // The self-test hooks read the Overview panel's symbols wherever its dock sits.
    TestHookSources::of(core).overviewSymbols = [](ShellHost& w) -> std::optional<QList<QString>> {
        // Looks through the docks by widget type rather than by name, and answers with the first
        // overview it meets. No overview at all gives nullopt, which a caller can tell from an
        // overview whose symbol list is empty.
        if (ads::CDockManager* manager = w.dockManager())
            for (ads::CDockWidget* dock : manager->dockWidgetsMap())
                if (auto* overview = qobject_cast<OverviewWindow*>(dock->widget()))
                    return overview->symbols();
        return std::nullopt;
    };
    registerAliveLayer(core, owner);
    registerMarquee(core, owner);
    registerWallMode(core, owner);

    // Every builder in this function follows the same pattern: a null dock gives a null panel, a
    // new panel gets the dock as parent, and keepInDock places it. Panels that live feeds must
    // reach are also stored in the owner.
    core.dockBuilders().set(QStringLiteral("symbolQuote"),
                            [owner](DockHost& window, ads::CDockWidget* dock) -> QWidget* {
                                if (!dock)
                                    return nullptr;
                                AppCore* c = window.core();
                                auto* quote = new SymbolQuoteWindow(c ? c->engine() : nullptr, dock);
                                owner->quote = quote;
                                // The card starts on the bus's current symbol before the relay
                                // below is set up. An empty symbol is not passed on, so the card
                                // then keeps its own starting state.
                                if (SymbolBus* bus = c ? c->symbolBus() : nullptr; bus && !bus->symbol().isEmpty())
                                    quote->setSymbol(bus->symbol());
                                // The dock's link group decides which symbol the card follows.
                                QPointer<SymbolQuoteWindow> guard(quote);
                                relaySymbolToPanel(window.linkGroups(), dock, [guard](const QString& symbol) {
                                    if (guard)
                                        guard->setSymbol(symbol);
                                });
                                return keepInDock(dock, quote);
                            });
    // A null book is skipped before its best prices are read. The symbol goes along with them, as
    // books of other symbols than the card's can arrive here.
    core.receivers().depth.fill(DepthReceiver::QuoteCard, [owner](const QString& symbol, const DepthBookPtr& book) {
        if (owner->quote && book)
            owner->quote->setBidAsk(symbol, book->bestBid, book->bestAsk);
    });

    core.dockBuilders().set(QStringLiteral("positionCalc"),
                            [](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
                                ShellHost& window = dockHost.shellWindow();
                                if (!dock)
                                    return nullptr;
                                auto* calc = new PositionCalcWindow(dock);
                                // The calculator is the connection's context, which says nothing
                                // about the window's lifetime; the window is therefore tracked on
                                // its own.
                                QPointer<ShellHost> host(&window);
                                // The size lands in the ticket's quantity; nothing is submitted.
                                QObject::connect(calc, &PositionCalcWindow::sendToOrderEntry, calc,
                                                 [host](int contracts, double, double) {
                                                     if (!host)
                                                         return;
                                                     // openPanel is asked each time, so the ticket need
                                                     // not be open beforehand. The two prices in the
                                                     // signal are not used.
                                                     auto* ticket = panelOfDock<OrderEntryWindow>(
                                                         host->openPanel(QStringLiteral("orderEntry")));
                                                     // QSpinBox limits the value to its range: with a
                                                     // maximum of 100, a size of 250 would arrive as 100.
                                                     if (ticket && ticket->qtyBox())
                                                         ticket->qtyBox()->setValue(contracts);
                                                 });
                                return keepInDock(dock, calc);
                            });

    core.dockBuilders().set(QStringLiteral("volumeProfile"),
                            [owner](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
                                ShellHost& window = dockHost.shellWindow();
                                if (!dock)
                                    return nullptr;
                                AppCore* c = window.core();
                                auto* profile = new VolumeProfileWindow(c ? c->engine() : nullptr,
                                                                        c ? c->symbolBus() : nullptr, dock);
                                owner->profile = profile;
                                // New bars reach the profile through this direct connection, while
                                // the owner's pointer serves the last-trade marker.
                                refreshOnBars(window, profile);
                                return keepInDock(dock, profile);
                            });
    // Each batch's last trade per symbol moves the marker; the profile itself comes from bars.
    core.receivers().summaries.fill(SummaryReceiver::VolumeProfileWindow, [owner](const SymAgg& a) {
        if (owner->profile)
            owner->profile->setLastTrade(a.symbol, a.lastPrice, a.lastSize, a.lastBuy);
    });

    core.dockBuilders().set(QStringLiteral("sessionStats"), [](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
        ShellHost& window = dockHost.shellWindow();
        if (!dock)
            return nullptr;
        AppCore* c = window.core();
        // Not stored in the owner: no receiver here needs this panel, and its bar connection is
        // tied to the panel itself.
        auto* stats = new SessionStatsWindow(c ? c->engine() : nullptr, c ? c->symbolBus() : nullptr, dock);
        refreshOnBars(window, stats);
        return keepInDock(dock, stats);
    });

    core.dockBuilders().set(QStringLiteral("econCalendar"),
                            [owner](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
                                ShellHost& window = dockHost.shellWindow();
                                if (!dock)
                                    return nullptr;
                                auto* calendar =
                                    new EconCalendarWindow(window.core() ? window.core()->symbolBus() : nullptr, dock);
                                // From here on the entry snapshot and the time-zone refresh find
                                // the calendar; both do without it until then.
                                owner->calendar = calendar;
                                // Its events are the program's list: every chart marks them.
                                QPointer<ShellHost> host(&window);
                                // A model reset replaces the marks on all the window's charts with
                                // the model's current events. The calendar can be a plain pointer
                                // because it is the connection's context; the window needs its own
                                // guard.
                                QObject::connect(calendar->model(), &QAbstractItemModel::modelReset, calendar,
                                                 [host, calendar] {
                                                     if (host)
                                                         markEconEventsOnCharts(*host, *calendar->model());
                                                 });
                                // A chart opened later, beside the primary one or as a new
                                // primary, marks them from its first frame.
                                const auto markNewChart = [calendar](Chart* chart) {
                                    // Takes the events from the model at the moment the chart is
                                    // built, since a chart opened between two resets would
                                    // otherwise stay without marks until the next one.
                                    if (chart)
                                        chart->layers().get<EconFlagsLayer>().setEvents(
                                            econChartMarks(*calendar->model()));
                                };
                                PrimaryChartRegistry* charts = PrimaryChartRegistry::of(window);
                                // Two signals, one handler: extra charts and primary charts are
                                // announced separately, and both connections end with the
                                // calendar.
                                QObject::connect(charts, &PrimaryChartRegistry::extraChartBuilt, calendar,
                                                 markNewChart);
                                QObject::connect(charts, &PrimaryChartRegistry::chartBuilt, calendar, markNewChart);
                                return keepInDock(dock, calendar);
                            });
    // A trade's entry snapshot names the next release while the calendar panel exists.
    TradingDesk::econSource() = [guard = QPointer<DeskPanelsOwner>(owner)](const ShellHost&,
                                                                           QList<CaptureEconEvent>* events) {
        // The function is stored outside the core, hence the guarded owner here where the other
        // callbacks use a plain pointer. False leaves the caller's list untouched and means there
        // is no calendar; true with an empty list means a calendar without events.
        if (!guard || !guard->calendar)
            return false;
        *events = econCaptureEvents(*guard->calendar->model());
        return true;
    };
    // Its time column and day window are read in the display clock.
    core.tables().displayTimezone.fill(DisplayTimezoneStep::RefreshEconCalendar, [owner](ShellHost&) {
        // The events stay the same, but their times and the limits of the day window depend on the
        // chosen clock, so the filter has to be built again.
        if (owner->calendar)
            owner->calendar->rebuildFilter();
    });

    core.dockBuilders().set(QStringLiteral("notes"), [](DockHost& window, ads::CDockWidget* dock) -> QWidget* {
        if (!dock)
            return nullptr;
        auto* notes = new NotesWindow(window.core() ? window.core()->symbolBus() : nullptr, dock);
        // Returns at once outside a screenshot run. In one, the note is typed and read back before
        // the panel is put in its dock.
        typeANoteForAShot(*notes);
        return keepInDock(dock, notes);
    });

    core.dockBuilders().set(QStringLiteral("spreadChart"),
                            [](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
                                ShellHost& window = dockHost.shellWindow();
                                if (!dock)
                                    return nullptr;
                                auto* spread =
                                    new SpreadChartWindow(window.core() ? window.core()->engine() : nullptr, dock);
                                // Typed legs are fetched like chosen ones.
                                askBarFeedFor(
                                    window, spread,
                                    [spread] {
                                        // Read from the fields at each call, so an edit is picked
                                        // up without further wiring. Spaces and letter case are
                                        // evened out: " es " is asked for as "ES".
                                        return QStringList{spread->symbolA()->text().trimmed().toUpper(),
                                                           spread->symbolB()->text().trimmed().toUpper()};
                                    },
                                    [spread] {
                                        // Recomputed before the repaint is requested, so that the
                                        // paint works on the new values.
                                        spread->recompute();
                                        spread->update();
                                    });
                                // Only registers a poll that ends once the curve has values, so
                                // the builder does not wait here.
                                awaitASpreadForAShot(*spread);
                                return keepInDock(dock, spread);
                            });

    core.dockBuilders().set(QStringLiteral("reconTape"),
                            [owner](DockHost& window, ads::CDockWidget* dock) -> QWidget* {
                                if (!dock)
                                    return nullptr;
                                AppCore* c = window.core();
                                auto* tape = new ReconTapeWindow(c ? c->engine() : nullptr,
                                                                 c ? c->symbolBus() : nullptr, dock);
                                // Stored before the builder returns, so trades reach the tape as
                                // soon as the receiver below runs again.
                                owner->tape = tape;
                                awaitPrintsForAShot(*tape);
                                return keepInDock(dock, tape);
                            });
    core.receivers().trades.fill(TradeReceiver::ReconTape, [owner](const TradeTickList& trades) {
        // Trades are handed over one by one in batch order and with their symbol; no symbol is
        // filtered out here. Without an open tape the batch is skipped and not kept for later.
        if (owner->tape)
            for (const TradeTick& t : trades)
                owner->tape->ingestTrade(t.symbol, t.price, t.size, t.buy);
    });
    // The tape's times are shown in the display clock too, so a change of time zone has to renew
    // that column.
    core.tables().displayTimezone.fill(DisplayTimezoneStep::RefreshReconTape, [owner](ShellHost&) {
        if (owner->tape)
            owner->tape->model()->refreshTimeColumn();
    });

    core.dockBuilders().set(QStringLiteral("multiChart"),
                            [](DockHost& window, ads::CDockWidget* dock) -> QWidget* {
                                if (!dock)
                                    return nullptr;
                                AppCore* c = window.core();
                                auto* quad = new MultiChartWindow(c ? c->engine() : nullptr,
                                                                  c ? c->symbolBus() : nullptr, dock);
                                // Without a core or a crosshair bus the charts are still built,
                                // just without following the shared crosshair. The connection ends
                                // with the panel.
                                if (CrosshairBus* bus = c ? c->crosshairBus() : nullptr)
                                    QObject::connect(bus, &CrosshairBus::positionChanged, quad,
                                                     &MultiChartWindow::setCrosshairFraction);
                                return keepInDock(dock, quad);
                            });

    core.dockBuilders().set(QStringLiteral("overview"), [](DockHost& window, ads::CDockWidget* dock) -> QWidget* {
        if (!dock)
            return nullptr;
        AppCore* c = window.core();
        auto* overview = new OverviewWindow(c ? c->engine() : nullptr, c ? c->symbolBus() : nullptr, dock);
        // Given the same engine pointer as the panel; when it is null the wait is not started at
        // all.
        awaitTheTilesForAShot(*overview, c ? c->engine() : nullptr);
        return keepInDock(dock, overview);
    });

    core.dockBuilders().set(QStringLiteral("pnlStrip"), [](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
        ShellHost& window = dockHost.shellWindow();
        if (!dock)
            return nullptr;
        auto* strip = new PnlStripWindow(dock);
        // Given the undocked strip: the trade's handlers are tied to the strip, not to its dock.
        // The strip must exist first, since its rows decide whether a trade is made.
        tradeARoundTripForAShot(window, *strip);
        return keepInDock(dock, strip);
    });

    core.dockBuilders().set(QStringLiteral("riskDashboard"),
                            [](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
                                ShellHost& window = dockHost.shellWindow();
                                if (!dock)
                                    return nullptr;
                                // The dashboard reads the positions panel's model: make that panel first.
                                PositionsModel* model = nullptr;
                                PaperDesk& desk = PaperDesk::ensure(window);
                                // Opened only when missing, so an existing positions panel is left
                                // as it stands.
                                if (!desk.positionsWindow())
                                    window.openPanel(QStringLiteral("positions"));
                                // Asked again after the opening, because it may have produced no
                                // panel. The model then stays null and the dashboard is built with
                                // that null.
                                if (desk.positionsWindow())
                                    model = desk.positionsWindow()->model();
                                return keepInDock(dock, new RiskDashboardWindow(model, dock));
                            });
}

} // namespace quorvane
