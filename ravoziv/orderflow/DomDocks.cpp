/*
 * Builds the ladder docks and connects them to the rest of the application. registerLadderDocks
 * creates one DomLadderList under the core, registers the "domV2" builder and fills the receiver
 * tables, through which depth, trades, feed states, statistics and basket data later fan out to
 * the listed ladders. The primary ladder, known by its dock's object name, follows the window's
 * symbol bus; an extra ladder keeps its own symbol and, when there is a feed, holds a counted
 * depth subscription through a DomDepthHold child. Moving an extra ladder to another symbol
 * subscribes to the new one before the old one is released.
 */
#include "orderflow/DomDocks.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

#include <DockManager.h>
#include <DockWidget.h>

#include "core/FrameClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomRouting.h"
#include "data/SessionStats.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/LadderWidget.h"
#include "orderflow/PanelHeader.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/feeds/WindowFeeds.h"
#include "shell/windows/SymbolSwitcherDialog.h"

namespace quorvane {

namespace {

// This object name alone decides whether a ladder is the primary one; a dock with any other name
// is treated as an extra ladder with its own symbol.
constexpr const char* kDomPrimaryObjectName = "dom-v2-panel";

// Climbs the parents, since other widgets may sit between the ladder and its dock. A null ladder,
// or one outside a dock, is not primary. The answer is worked out afresh on each call.
bool domIsPrimary(const LadderWidget* dom) {
    const QWidget* dock = dom ? dom->parentWidget() : nullptr;
    while (dock && !qobject_cast<const ads::CDockWidget*>(dock))
        dock = dock->parentWidget();
    return dock && dock->objectName() == QLatin1String(kDomPrimaryObjectName);
}

// The same climb as in domIsPrimary, but returning the dock for callers that change it; null when
// the ladder has none.
ads::CDockWidget* domDockOf(LadderWidget* dom) {
    QWidget* w = dom ? dom->parentWidget() : nullptr;
    while (w && !qobject_cast<ads::CDockWidget*>(w))
        w = w->parentWidget();
    return qobject_cast<ads::CDockWidget*>(w);
}

// The counted depth subscription an extra ladder holds for its symbol. A child of the ladder,
// so closing the ladder's dock gives the subscription back instead of leaving the channel open
// for the rest of the session.
class DomDepthHold : public QObject {
public:
    // Subscribes at once when the symbol is known. With an empty symbol nothing is held yet, and
    // adopt() takes over later. The object name set here is the one domDepthHold() searches for,
    // so the two must stay equal.
    DomDepthHold(MarketFeed* feed, const QString& symbol, QObject* parent)
        : QObject(parent), m_feed(feed), m_symbol(symbol) {
        setObjectName(QStringLiteral("domDepthHold"));
        if (m_feed && !m_symbol.isEmpty())
            m_feed->invokeOnStream("subscribeDepth", m_symbol);
    }
    // Gives back whatever m_symbol names, so m_symbol has to match the subscription held at that
    // moment or the feed's count goes wrong.
    ~DomDepthHold() override {
        if (m_feed && !m_symbol.isEmpty())
            m_feed->invokeOnStream("unsubscribeDepth", m_symbol);
    }
    // The new symbol is taken before the old one is let go, so the channel never drops between.
    void take(const QString& next) {
        if (m_feed && !next.isEmpty())
            m_feed->invokeOnStream("subscribeDepth", next);
    }
    // Second half of a switch begun with take(next). Recording next here moves the duty to
    // unsubscribe onto the new symbol; called without its take(), it would leave the destructor to
    // give back a subscription that was never made.
    void release(const QString& old, const QString& next) {
        if (m_feed && !old.isEmpty())
            m_feed->invokeOnStream("unsubscribeDepth", old);
        m_symbol = next;
    }
    // A ladder given its symbol after it was built (the workspace restore hands it over by
    // name) holds that symbol's depth from then on.
    void adopt(const QString& symbol) {
        // A hold that already has a symbol ignores the call. pushDomSessionStats calls this on
        // every pass, and without the guard each pass would add another count for the same
        // channel.
        if (!m_symbol.isEmpty() || symbol.isEmpty())
            return;
        m_symbol = symbol;
        if (m_feed)
            m_feed->invokeOnStream("subscribeDepth", m_symbol);
    }

private:
    // A weak pointer, because the feed may be destroyed before the ladder; the calls to it are
    // then skipped.
    QPointer<MarketFeed> m_feed;
    QString m_symbol;
};

// Null for the primary ladder and for one built without a feed, so callers must check the result.
DomDepthHold* domDepthHold(LadderWidget* dom) {
    return dom ? dom->findChild<DomDepthHold*>(QStringLiteral("domDepthHold"), Qt::FindDirectChildrenOnly) : nullptr;
}

// The keyboard actions of the focused ladder, one command each.
struct DomKeyCommand {
    const char* id;
    const char* title;
    const char* shortcut;
    bool (*run)(LadderWidget&);
};

// One table feeds both registerDomKeyCommands and registerLadderActionTargets, so an action added
// here becomes a shortcut command and a ladder action under the same id. The bool each function
// returns is dropped by both.
constexpr DomKeyCommand kDomKeyCommands[] = {
    {"trade.dom.buyBid", "DOM: Buy at bid", "B", [](LadderWidget& d) { return d.kbBuyBid(); }},
    {"trade.dom.sellAsk", "DOM: Sell at ask", "S", [](LadderWidget& d) { return d.kbSellAsk(); }},
    {"trade.dom.buyMarket", "DOM: Buy market", "Shift+B", [](LadderWidget& d) { return d.kbMarket(true); }},
    {"trade.dom.sellMarket", "DOM: Sell market", "Shift+S", [](LadderWidget& d) { return d.kbMarket(false); }},
    {"trade.dom.qtyPreset1", "DOM: Quantity preset 1", "1", [](LadderWidget& d) { return d.kbSetQtyPresetSlot(1); }},
    {"trade.dom.qtyPreset2", "DOM: Quantity preset 2", "2", [](LadderWidget& d) { return d.kbSetQtyPresetSlot(2); }},
    {"trade.dom.qtyPreset3", "DOM: Quantity preset 3", "3", [](LadderWidget& d) { return d.kbSetQtyPresetSlot(3); }},
    {"trade.dom.qtyPreset4", "DOM: Quantity preset 4", "4", [](LadderWidget& d) { return d.kbSetQtyPresetSlot(4); }},
    {"trade.dom.qtyPreset5", "DOM: Quantity preset 5", "5", [](LadderWidget& d) { return d.kbSetQtyPresetSlot(5); }},
    {"trade.dom.cancelLast", "DOM: Cancel last order", "Backspace", [](LadderWidget& d) { return d.kbCancelLast(); }},
    {"trade.dom.cancelAll", "DOM: Cancel all orders", "Shift+Backspace",
     [](LadderWidget& d) { return d.kbCancelAll(); }},
    {"trade.dom.cycleBracket", "DOM: Next bracket template", "K",
     [](LadderWidget& d) { return d.kbCycleBracketTemplate(); }},
    {"trade.dom.flatten", "DOM: Flatten", "X", [](LadderWidget& d) { return d.kbFlatten(); }},
};

void registerDomKeyCommands() {
    for (const DomKeyCommand& c : kDomKeyCommands) {
        Command command;
        command.id = QString::fromLatin1(c.id);
        command.title = QString::fromUtf8(c.title);
        command.category = QStringLiteral("Trading");
        command.shortcut = QString::fromLatin1(c.shortcut);
        const auto run = c.run;
        // The ladder is looked up when the command runs, not when it is registered, so an order
        // key acts on the ladder that has the focus at that moment and does nothing when none has.
        command.action = [run] {
            if (LadderWidget* dom = kbTradeDomInFocusChain())
                run(*dom);
        };
        CommandRegistry::instance().registerCommand(command);
    }
}

// The ladder's display switches the "panel.dom." commands flip on the focused ladder.
struct DomToggleCommand {
    const char* id;
    // Pointers to the getter and the setter let one handler flip every switch in the table by
    // writing back the negated state.
    bool (LadderWidget::*get)() const;
    void (LadderWidget::*set)(bool);
};

constexpr DomToggleCommand kDomToggleCommands[] = {
    {"panel.dom.toggleGex", &LadderWidget::isGexEnabled, &LadderWidget::setGexEnabled},
    {"panel.dom.toggleFootprint", &LadderWidget::isFootprintEnabled, &LadderWidget::setFootprintEnabled},
    {"panel.dom.toggleVolumeBuckets", &LadderWidget::isVolumeBucketsEnabled, &LadderWidget::setVolumeBucketsEnabled},
    {"panel.dom.toggleTapeStrip", &LadderWidget::isTapeStripEnabled, &LadderWidget::setTapeStripEnabled},
    {"panel.dom.toggleDepthProfile", &LadderWidget::isDepthProfileEnabled, &LadderWidget::setDepthProfileEnabled},
};

// Runs for the primary and for extra ladders alike. It reads the "minimalDom" and "domSymbol"
// properties and the object name from the dock, so these must be set before the call. A null dock
// gives null.
QWidget* buildDomDock(AppCore& core, DockHost& host, ads::CDockWidget* dock) {
    ShellHost& window = host.shellWindow();
    if (!dock)
        return nullptr;
    auto* dom = makeLadder(core.engine(), dock);
    dock->setWidget(dom);
    // The ladder's symbol is kept by the feed's per-symbol memories whatever else prints.
    if (core.feed())
        core.feed()->symbolsInUse().add(dom, [dom](QSet<QString>& out) { out.insert(dom->symbol()); });
    if (dock->property("minimalDom").toBool())
        dom->setMinimalMode(true);
    // An extra ladder made from a menu names its symbol on the dock, so its depth is held for
    // that symbol from the start.
    if (const QString first = dock->property("domSymbol").toString(); !first.isEmpty())
        dom->setSymbol(first);
    // Mode and symbol are settled by now, so trading is wired to the right symbol, and the ladder
    // joins the list that delivers depth and trades only after that.
    wireDomTrading(window, dom);
    if (DomLadderList* list = domLadders(core))
        list->add(dom);
    if (dock->objectName() == QLatin1String(kDomPrimaryObjectName)) {
        // The primary ladder follows the window's symbol; the feed's depth follows the same bus.
        SymbolBus* bus = core.symbolBus();
        if (bus) {
            if (!bus->symbol().isEmpty())
                dom->setSymbol(bus->symbol());
            QObject::connect(bus, &SymbolBus::symbolChanged, dom, &LadderWidget::setSymbol);
            // On a fresh start the bus is empty until the trader picks a symbol, so the feed's
            // depth followed nothing while the ladder showed its own symbol and no book: the
            // feed's depth takes the ladder's symbol until the bus has one, which then replaces
            // it (a bus choosing the same symbol changes nothing).
            if (bus->symbol().isEmpty() && core.feed())
                core.feed()->invokeOnStream("setDepthSymbol", dom->symbol());
        }
    } else if (core.feed()) {
        // The ladder owns the hold as its parent, so no pointer is kept here. The symbol may still
        // be empty at this point, in which case nothing is subscribed yet.
        new DomDepthHold(core.feed(), dom->symbol(), dom);
    }
    // The window is held weakly because a ladder's signal may arrive after it is gone. The plain
    // ladder pointer is enough in these slots, since the ladder is both sender and context and the
    // connection ends with it.
    QPointer<ShellHost> win(&window);
    QObject::connect(dom, &LadderWidget::symbolChangeRequested, dom, [win, dom] {
        if (win)
            handleDomSymbolChange(*win, dom);
    });
    QObject::connect(dom, &LadderWidget::sessionFlipRequested, dom, [win, dom] {
        if (win)
            flipDomSession(*win, dom);
    });
    return dom;
}

} // namespace

// Unlike the shortcut commands, these actions are handed their widget by the caller and do not
// look at the focus; a widget that is no ladder is ignored.
void registerLadderActionTargets(ActionTargets& t) {
    for (const DomKeyCommand& k : kDomKeyCommands) {
        const auto run = k.run;
        t.ladderActions.insert(QString::fromLatin1(k.id), [run](QWidget* w) {
            if (auto* d = qobject_cast<LadderWidget*>(w))
                run(*d);
        });
    }
    for (const DomToggleCommand& k : kDomToggleCommands) {
        const auto get = k.get;
        const auto set = k.set;
        t.panelActions.insert(
            QString::fromLatin1(k.id),
            ActionTargets::PanelAction{QByteArrayLiteral("quorvane::DomV2Window"), [get, set](QWidget* w) {
                                           if (auto* d = qobject_cast<LadderWidget*>(w))
                                               (d->*set)(!(d->*get)());
                                       }});
    }
}

// A ladder added twice is kept once; a second entry would deliver each trade to it twice.
void DomLadderList::add(LadderWidget* dom) {
    if (dom && !m_ladders.contains(dom))
        m_ladders.append(dom);
}

// Drops the entries whose ladder has been destroyed and returns the rest in order. The index moves
// on only when an entry is kept, because removeAt pulls the next one into the same place.
QList<LadderWidget*> DomLadderList::ladders() {
    QList<LadderWidget*> out;
    for (qsizetype i = 0; i < m_ladders.size();) {
        if (!m_ladders[i]) {
            m_ladders.removeAt(i);
            continue;
        }
        out.append(m_ladders[i]);
        ++i;
    }
    return out;
}

// Found by searching on each call, so a primary ladder that is closed and opened again is picked
// up without any bookkeeping. Null when there is none.
LadderWidget* DomLadderList::primary() {
    for (LadderWidget* dom : ladders())
        if (domIsPrimary(dom))
            return dom;
    return nullptr;
}

LadderGammaTarget* DomLadderList::primaryGammaTarget() { return primary(); }

void DomLadderList::deliverDepth(const QString& symbol, const DepthBookPtr& book) {
    if (!book)
        return;
    // Walks backwards so that dropping a dead entry cannot skip a live one: with three entries,
    // removing index 1 shifts the old index 2, which has been served already, and index 0 comes
    // next.
    for (qsizetype i = m_ladders.size() - 1; i >= 0; --i) {
        if (!m_ladders[i]) {
            m_ladders.removeAt(i);
            continue;
        }
        m_ladders[i]->ingestDepthBook(symbol, book, false);
    }
}

void DomLadderList::restartDepthOrder() {
    for (LadderWidget* dom : ladders())
        dom->restartGatewayDepthOrder();
}

void DomLadderList::refetchSessionHistory() {
    for (LadderWidget* dom : ladders())
        dom->refetchSessionHistory();
}

void DomLadderList::deliverTrades(const TradeTickList& trades) {
    for (qsizetype i = m_ladders.size() - 1; i >= 0; --i) {
        if (!m_ladders[i]) {
            m_ladders.removeAt(i);
            continue;
        }
        LadderWidget* dom = m_ladders[i];
        for (const TradeTick& t : trades)
            dom->ingestTrade(t.symbol, t.price, t.size, t.buy, false);
        // Called once per batch after all its trades are in, so a burst of 50 prints costs one
        // tick and not 50.
        dom->tickForPrints();
    }
}

// Searches the core's direct children by type, which is why the list needs no member in AppCore.
// Null until registerLadderDocks has run.
DomLadderList* domLadders(const AppCore& core) {
    return core.findChild<DomLadderList*>(QString(), Qt::FindDirectChildrenOnly);
}

void registerLadderDocks(AppCore& core) {
    // An existing list means the registration has been done; a second pass would create a second
    // list and fill the same tables again.
    if (domLadders(core))
        return;
    // The core owns the list, and the callbacks below keep the plain pointer, relying on the list
    // living as long as the core's tables do.
    auto* list = new DomLadderList(&core);
    core.receivers().depth.fill(DepthReceiver::Ladders, [list](const QString& symbol, const DepthBookPtr& book) {
        list->deliverDepth(symbol, book);
    });
    core.receivers().depthRestart.fill(DepthRestartReceiver::Ladders, [list] { list->restartDepthOrder(); });
    core.receivers().trades.fill(TradeReceiver::Ladders,
                                 [list](const TradeTickList& trades) { list->deliverTrades(trades); });
    core.dockBuilders().set(QStringLiteral("domV2"), [&core](DockHost& host, ads::CDockWidget* dock) {
        ShellHost& window = host.shellWindow();
        return buildDomDock(core, window, dock);
    });
    ShellTables& t = core.tables();
    // Flowing data clears the state on all ladders. The next two entries differ on purpose: a
    // rejected login shows as expired, while an expired session shows as reconnecting.
    t.flowing.fill(FlowingReceiver::LaddersLive, [](ShellHost& w) { setAllDomsFeedAuthState(w, DomFeedNone); });
    t.authRejected.fill(AuthRejectedReceiver::LaddersExpired,
                        [](ShellHost& w) { setAllDomsFeedAuthState(w, DomFeedExpired); });
    t.sessionExpired.fill(SessionExpiredReceiver::LaddersExpired,
                          [](ShellHost& w) { setAllDomsFeedAuthState(w, DomFeedReconnecting); });
    t.quickStats.fill(QuickStatsStep::LadderSessionStats, [list](ShellHost& w) { pushDomSessionStats(*list, &w); });
    t.tradeDayRoll.fill(TradeDayRollReceiver::LadderSessionStats, [list](ShellHost&, const QDate&) {
        for (LadderWidget* dom : list->ladders())
            dom->rollDailySessionStats();
    });
    t.construction.fill(ConstructionStep::ApplyLadderPalettes,
                        [](ShellHost&) { applyLadderPalettes(currentThemeRef() == Theme::Light); });
    t.themeSwitch.fill(ThemeSwitchStep::LadderPalette, [](ShellHost&, bool light) {
        applyDomPalette(light);
        refreshAllDomPalettes();
    });
    // Ladder and header colours are separate steps of a theme switch, and each refreshes the
    // ladders itself, so neither depends on the other having run.
    t.themeSwitch.fill(ThemeSwitchStep::HeaderPalette, [](ShellHost&, bool light) {
        hdr::applyHeaderPalette(light);
        refreshAllDomPalettes();
    });
    t.wire.fill(WireStep::LadderBaskets, [list](ShellHost& w) {
        // Every 300 ms on average, riding on a ladder frame that wakes the thread anyway where
        // one comes within two frames of it.
        auto* timer = new FrameTimer(&w);
        timer->setWholeFrames(true);
        timer->setKeepsItsGrid(true);
        timer->setSlack(2 * frames::kFrameMs);
        // The plain window pointer is good here because the timer is the window's child and cannot
        // fire after it. The feeds are looked up on each tick, so a window without them is passed
        // over until they exist.
        QObject::connect(timer, &FrameTimer::timeout, list, [list, window = &w] {
            if (WindowFeeds* feeds = WindowFeeds::of(window))
                pushBasketsToLadders(*list, feeds->stockBasket(), feeds->eurexBasket());
        });
        timer->start(300);
    });
    registerDomKeyCommands();
    ActionTargets& targets = ActionTargets::of(core);
    targets.windowActions.insert(QStringLiteral("panel.dom.addAnother"), [](ShellHost& w) { onAddAnotherDomV2(w); });
    targets.windowActions.insert(QStringLiteral("panel.dom.addMinimal"), [](ShellHost& w) { addExtraDomV2(w, true); });
}

// Hands every ladder the basket that suits its symbol. The legs and candles are read from a basket
// the first time a ladder needs them and then reused, so ten ladders on ES cost one reading and
// all show the same moment.
void pushBasketsToLadders(DomLadderList& list, Mag7Aggregator* stocks, Mag7Aggregator* eurex) {
    struct Snapshot {
        bool taken = false;
        QList<Mag7Leg> legs;
        QList<Mag7Candle> candles;
        double bin = 1.0;
    };
    // Index 0 is the stock basket, index 1 the Eurex one.
    Snapshot snaps[2];
    QList<LadderWidget*> ladders = list.ladders();
    // The primary ladder moves to the front of this local copy so that it is served first; the
    // order in the list itself does not change.
    if (LadderWidget* primary = list.primary()) {
        ladders.removeAll(primary);
        ladders.prepend(primary);
    }
    for (LadderWidget* dom : ladders) {
        const bool eu = isEurexSymbol(dom->symbol());
        Mag7Aggregator* basket = eu ? eurex : stocks;
        // Without a basket the ladder is left as it is, not cleared.
        if (!basket)
            continue;
        Snapshot& s = snaps[eu ? 1 : 0];
        if (!s.taken) {
            s.legs = basket->legs();
            s.candles = basket->candles();
            // A bin size of zero or less becomes 1.0, so a ladder never receives a bin without
            // width.
            s.bin = basket->binSize() > 0 ? basket->binSize() : 1.0;
            s.taken = true;
        }
        dom->setMag7State(s.legs, 1.0, s.candles, s.bin);
    }
}

void pushDomSessionStats(DomLadderList& list, ShellHost* window) {
    // The session start is worked out once before the loop, so all ladders count from the same
    // moment even if the clock crosses a boundary meanwhile.
    const int64_t from = DomLadderRules::sessionStartMsFor(domNowMs());
    // The trading desk sits in a group beside this one: the same book the status bar reads
    // answers by name.
    QObject* desk =
        window ? window->findChild<QObject*>(QStringLiteral("tradingDesk"), Qt::FindDirectChildrenOnly) : nullptr;
    for (LadderWidget* dom : list.ladders()) {
        if (dom->symbol().isEmpty())
            continue;
        // Picks up a ladder that got its symbol only after it was built; for a hold that already
        // has one this changes nothing.
        if (DomDepthHold* hold = domDepthHold(dom))
            hold->adopt(dom->symbol());
        SessionStatsRequest request;
        request.symbol = dom->symbol();
        request.sessionStartMs = from;
        request.excludeAccount = QStringLiteral("SIM");
        request.excludeSource = QStringLiteral("SIM_THEO");
        // A fresh map for each ladder keeps one symbol's position out of the next. The call has to
        // be direct because its return value is needed at once; if there is no desk or the call
        // fails, the request keeps its default exposure.
        QVariantMap exposure;
        if (desk && QMetaObject::invokeMethod(desk, "openExposure", Qt::DirectConnection,
                                              Q_RETURN_ARG(QVariantMap, exposure), Q_ARG(QString, dom->symbol()))) {
            request.exposure.hasOpenPosition = exposure.value(QStringLiteral("hasPosition")).toBool();
            request.exposure.hasOpenPnl = exposure.value(QStringLiteral("hasPnl")).toBool();
            request.exposure.openPnl = exposure.value(QStringLiteral("openPnl")).toDouble();
            request.exposure.openQty = exposure.value(QStringLiteral("qty")).toInt();
        }
        dom->setSessionStats(computeSymbolSessionStats(request, nullptr));
    }
}

void setAllDomsFeedAuthState(ShellHost& window, int state) {
    AppCore* core = window.core();
    DomLadderList* list = core ? domLadders(*core) : nullptr;
    if (!list)
        return;
    for (LadderWidget* dom : list->ladders())
        dom->setFeedAuthState(state);
}

// Climbs from the focused widget, so focus on a child inside a ladder still counts as that ladder.
// Null when the focus is elsewhere or the application has none.
LadderWidget* kbTradeDomInFocusChain() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* dom = qobject_cast<LadderWidget*>(w))
            return dom;
    return nullptr;
}

void handleDomSymbolChange(ShellHost& window, LadderWidget* dom) {
    if (!dom || !window.symbolBus())
        return;
    // For the primary ladder the dialog writes to the window's own bus, and the ladder follows
    // through symbolChanged, so there is nothing to do with the result here.
    if (domIsPrimary(dom)) {
        SymbolSwitcherDialog picker(window.symbolBus(), {}, &window);
        picker.exec();
        return;
    }
    // A private bus: the pick moves this ladder only, never the window's symbol.
    SymbolBus pickBus;
    // exec() runs its own event loop, during which the ladder can be closed and destroyed; the
    // guard then reads null and the pick is dropped.
    QPointer<LadderWidget> guard(dom);
    SymbolSwitcherDialog picker(&pickBus, {}, &window);
    if (picker.exec() != QDialog::Accepted || !guard)
        return;
    const QString picked = canonicalUserSymbol(pickBus.symbol());
    if (!picked.isEmpty())
        repointExtraDom(window, guard, picked);
}

// A Eurex symbol goes to ES and any other to FDAX. The earlier symbol is not remembered: from NQ
// the flip leads to FDAX, and the next one to ES, not back to NQ.
void flipDomSession(ShellHost& window, LadderWidget* dom) {
    if (!dom)
        return;
    if (domIsPrimary(dom)) {
        // The primary ladder's flip moves the whole window: every follower of the bus.
        if (SymbolBus* bus = window.symbolBus())
            bus->setSymbol(isEurexSymbol(bus->symbol()) ? QStringLiteral("ES") : QStringLiteral("FDAX"));
        return;
    }
    repointExtraDom(window, dom, isEurexSymbol(dom->symbol()) ? QStringLiteral("ES") : QStringLiteral("FDAX"));
}

// Moves one ladder to another symbol: subscribe to the new depth, change the ladder, then let the
// old depth go. Swapping the first and last steps would leave a gap with no channel held.
void repointExtraDom(ShellHost& window, LadderWidget* dom, const QString& symbol) {
    if (!dom)
        return;
    const QString next = canonicalUserSymbol(symbol);
    const QString old = dom->symbol();
    // An empty symbol or the current one ends here, which spares a needless resubscription. The
    // old name is compared trimmed and in capitals, so "es " counts as ES.
    if (next.isEmpty() || next == old.trimmed().toUpper())
        return;
    AppCore* core = window.core();
    MarketFeed* feed = core ? core->feed() : nullptr;
    DomDepthHold* hold = domDepthHold(dom);
    // With a hold, the subscription is tracked and given back when the ladder closes. Without one
    // the feed is called directly, and the matching branch after setSymbol has to undo the old
    // subscription in the same way.
    if (hold)
        hold->take(next);
    else if (feed)
        feed->invokeOnStream("subscribeDepth", next);
    dom->setSymbol(next);
    if (hold)
        hold->release(old, next);
    else if (feed)
        feed->invokeOnStream("unsubscribeDepth", old);
    // The primary ladder's dock keeps its title; an extra one names its symbol there.
    if (ads::CDockWidget* dock = domDockOf(dom); dock && !domIsPrimary(dom))
        dock->setWindowTitle(tr_("DOM · %1").arg(next));
    // The gamma cycle lives above this floor; it is asked by name to fetch the new symbol.
    if (QObject* gex = window.findChild<QObject*>(QStringLiteral("gexWiring"), Qt::FindDirectChildrenOnly))
        QMetaObject::invokeMethod(gex, "fetchGex", Qt::QueuedConnection);
}

// Builds an extra ladder in a dock that is not yet placed anywhere; the caller puts it into the
// dock manager. Null when the window lacks its panels, manager or builder, or when the builder
// returns no ladder.
ads::CDockWidget* makeDomV2Instance(ShellHost& window, const QString& symbol, const QString& objectName, bool minimal) {
    PanelDocks* docks = window.panelDocks();
    AppCore* core = window.core();
    const DockBuilder* builder = core ? core->dockBuilders().find(QStringLiteral("domV2")) : nullptr;
    if (!docks || !window.dockManager() || !builder)
        return nullptr;
    // The number is taken after the checks, so a window that cannot build uses none up. Number 3
    // gives the name domV2#3 unless the caller passes a name of its own, as a restored layout
    // would need.
    const int n = docks->extraPanels().takeNumber();
    QString canonical = canonicalUserSymbol(symbol);
    if (canonical.isEmpty())
        canonical = QStringLiteral("ES");
    const QString name = objectName.isEmpty() ? QStringLiteral("domV2#%1").arg(n) : objectName;
    auto* dock = new ads::CDockWidget(QStringLiteral("DOM \u00B7 %1").arg(canonical));
    dock->setObjectName(name);
    // Both properties must be on the dock before the builder runs, because buildDomDock reads them
    // to choose the mode and the first symbol.
    dock->setProperty("minimalDom", minimal);
    dock->setProperty("domSymbol", canonical);
    QWidget* widget = (*builder)(window, dock);
    auto* dom = qobject_cast<LadderWidget*>(widget);
    if (!dom) {
        // The dock has not been handed to a manager yet, so it is deleted here, together with
        // anything the builder parented to it.
        delete dock;
        return nullptr;
    }
    // Closing an extra ladder ends it: its dock, its depth hold and its record go with it.
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, true);
    // The record carries the number even when the caller chose the object name, so seq and the
    // name need not agree.
    ExtraPanel record;
    record.dock = dock;
    record.widget = dom;
    record.kind = QStringLiteral("domV2");
    record.symbol = canonical;
    record.seq = n;
    record.minimal = minimal;
    docks->extraPanels().add(record);
    // The gamma cycle lives above this floor; it is asked by name to fetch the new symbol.
    if (QObject* gex = window.findChild<QObject*>(QStringLiteral("gexWiring"), Qt::FindDirectChildrenOnly))
        QMetaObject::invokeMethod(gex, "fetchGex", Qt::QueuedConnection);
    return dock;
}

ads::CDockWidget* addExtraDomV2(ShellHost& window, bool minimal) {
    const SymbolBus* bus = window.symbolBus();
    // Starts on the window's current symbol, or on ES while the bus is missing or empty;
    // afterwards the extra ladder goes its own way.
    const QString symbol = bus && !bus->symbol().isEmpty() ? bus->symbol() : QStringLiteral("ES");
    ads::CDockWidget* dock = makeDomV2Instance(window, symbol, QString(), minimal);
    ads::CDockManager* manager = window.dockManager();
    if (!dock || !manager)
        return dock;
    manager->addDockWidget(ads::RightDockWidgetArea, dock);
    // The dock is opened first, then raised and made the current tab, so a new ladder that lands
    // among other tabs is the one in view.
    dock->toggleView(true);
    dock->raise();
    dock->setAsCurrentTab();
    return dock;
}

// An extra ladder is made only when a "DomV2" dock already exists; otherwise the window's regular
// opener is used.
void onAddAnotherDomV2(ShellHost& window) {
    KeyedDocks* keyed = window.keyedDocks();
    if (keyed && keyed->dockByStem("DomV2"))
        addExtraDomV2(window, false);
    else
        window.openPanelByOpener("onAddDomV2Panel");
}

// With mask set, the ladders apply their stream mask; otherwise they are just scheduled for a
// repaint. Ladders at any depth below the window are reached, and the window must not be null.
void refreshLaddersBelow(QWidget* window, bool mask) {
    for (LadderWidget* ladder : window->findChildren<LadderWidget*>())
        mask ? ladder->applyStreamMask() : ladder->update();
}

// Goes through all widgets of the application, not through a DomLadderList, so it needs no core
// and also reaches ladders that were never listed.
void refreshAllDomPalettes() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* dom = qobject_cast<LadderWidget*>(w))
            dom->refreshPalette();
}

// Both palettes are set before the single refresh, so no ladder is refreshed with new ladder
// colours and old header colours.
void applyLadderPalettes(bool light) {
    applyDomPalette(light);
    hdr::applyHeaderPalette(light);
    refreshAllDomPalettes();
}

} // namespace quorvane
