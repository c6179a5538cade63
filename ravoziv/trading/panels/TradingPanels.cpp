#include "trading/panels/TradingPanels.h"

#include "core/ShownWords.h"
#include "core/Translation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>

#include <DockWidget.h>

#include "core/Logging.h"
#include "core/KeptObjectProperty.h"
#include "core/RecentTable.h"
#include "core/prompt.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "data/SymbolsInUse.h"
#include "data/feeds/BarFeed.h"
#include "data/gamma/GexSymbol.h"
#include "market/Instruments.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionTargets.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/feeds/WindowFeeds.h"
#include "trading/TradingDesk.h"
#include "trading/panels/AccountWindow.h"
#include "trading/panels/GexExpiriesWindow.h"
#include "trading/panels/MarketClockWindow.h"
#include "trading/panels/OrderEntryWindow.h"
#include "trading/panels/OrdersModel.h"
#include "trading/panels/OrdersWindow.h"
#include "trading/panels/TicketRouting.h"
#include "trading/panels/TimeSalesWindow.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/WatchlistWindow.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/route/LiveRoute.h"

namespace quorvane {

namespace {

constexpr const char* kPanelsTape = "quorvaneTimeSales";
constexpr const char* kPanelsTicket = "quorvaneOrderEntry";
constexpr const char* kPanelsOrders = "quorvaneOrdersPanel";
constexpr const char* kPanelsWatchlist = "quorvaneWatchlist";

ModifyPriceAsker& tradingPanelsAsker() {
    static ModifyPriceAsker asker;
    return asker;
}

// The core remembers the one panel of a kind; the slot empties when the panel goes.
void tradingPanelsKeep(AppCore* core, const char* name, QObject* panel) {
    core->setProperty(name, QVariant::fromValue<QObject*>(panel));
    QObject::connect(panel, &QObject::destroyed, core, [core, name, panel] {
        if (core->property(name).value<QObject*>() == panel)
            core->setProperty(name, QVariant());
    });
}

template <typename T>
T* tradingPanelsFind(AppCore* core, const char* name) {
    return core ? qobject_cast<T*>(core->property(name).value<QObject*>()) : nullptr;
}

bool tradingPanelsAskPrice(QWidget* parent, const OrderRow& row, double* price) {
    if (const ModifyPriceAsker& asker = tradingPanelsAsker())
        return asker(parent, row, price);
    bool ok = false;
    const double current = row.limitPrice != 0 ? row.limitPrice : row.stopPrice;
    const OrderEntryWindow::PriceStep step = OrderEntryWindow::priceStep(row.symbol, current);
    const double v = prompt::getDouble(parent, tr_("Modify order"),
                                       tr_("New price for %1 %2:").arg(row.symbol, row.orderId), current,
                                       canTradeBelowZero(row.symbol) ? -999999.99 : 0.0, 999999.99, step.decimals, &ok, Qt::WindowFlags(), step.tick > 0 ? step.tick : 0.01);
    if (!ok)
        return false;
    *price = v;
    return true;
}


uint64_t tradingPanelsPaperId(const QString& id) {
    bool ok = false;
    const qulonglong v = id.toULongLong(&ok);
    return ok ? uint64_t(v) : 0;
}

} // namespace

// The live stream and the bar feed keep the listed symbols supplied.
void tradingPanelsSubscribe(ShellHost& window, const QStringList& symbols) {
    AppCore* core = window.core();
    MarketFeed* feed = core ? core->feed() : nullptr;
    BarFeed* bars = WindowFeeds::of(&window) ? WindowFeeds::of(&window)->barFeed() : nullptr;
    for (const QString& s : symbols) {
        if (feed)
            feed->invokeOnStream("subscribeSymbol", s);
        if (bars)
            bars->ensureSymbol(s);
    }
}

void setModifyPriceAsker(ModifyPriceAsker asker) { tradingPanelsAsker() = std::move(asker); }

void connectOrdersToPaperBook(OrdersWindow& orders, PaperTradingEngine& book) {
    QPointer<PaperTradingEngine> guard(&book);
    QPointer<OrdersWindow> panel(&orders);
    QObject::connect(&orders, &OrdersWindow::cancelRequested, &book, [guard](const QString& id) {
        const uint64_t n = tradingPanelsPaperId(id);
        if (!guard || n == 0 || !guard->cancel(n))
            logFormatted(LogLevel::Info, "paper: cancel of {} found no working order", id.toStdString());
    });
    QObject::connect(&orders, &OrdersWindow::modifyRequested, &book, [guard, panel](const QString& id) {
        if (!guard || !panel)
            return;
        const OrderRow* row = panel->model()->rowByOrderId(id);
        const uint64_t n = tradingPanelsPaperId(id);
        if (!row || n == 0)
            return;
        const OrderRow copy = *row;
        double price = 0.0;
        if (!tradingPanelsAskPrice(panel, copy, &price) || !guard || !panel)
            return;
        // The order may have filled or gone while the price was asked; its row then already
        // says so, and a pending state or the old one put back would show it working again.
        const QList<PaperOrder> working = guard->ordersFor(copy.symbol);
        if (std::none_of(working.cbegin(), working.cend(), [n](const PaperOrder& o) { return o.id == n; })) {
            logFormatted(LogLevel::Info, "paper: modify of {} found no working order", id.toStdString());
            return;
        }
        // Pending while the book answers; the book's next publication states where it stands.
        panel->model()->applyStatusUpdate(id, OrderStatus::PendingModify, -1, 0);
        if (!guard->modify(n, price))
            panel->model()->applyStatusUpdate(id, copy.status, -1, 0);
    });
}

uint64_t routeTicketOrderToPaper(PaperTradingEngine& book, OrdersWindow* orders, const QString& symbol,
                                 const QString& side, int qty, double limitPrice, double stopPrice,
                                 const QString& orderType, const QString& tif, double tpPrice, double slPrice,
                                 QString* refusal) {
    const bool buy = side == QLatin1String("BUY");
    const bool market = orderType == QLatin1String("MARKET");
    // The paper book keeps no stop-limit order: it would rest as a plain stop, which may fill
    // worse than the limit the trader set, so it is refused rather than changed.
    if (orderType == QLatin1String("STOP_LIMIT")) {
        if (refusal)
            *refusal = QStringLiteral(QT_TR_NOOP("The paper book takes no stop-limit orders — send a stop or a limit"));
        return 0;
    }
    const bool stop = orderType == QLatin1String("STOP");
    // An IOC or FOK order fills at once or dies. The book fills its whole quantity at once or
    // rests it, so both come down to: what rests is cancelled there and then. A stop is made to
    // wait for its price, so it cannot be immediate; a broker refuses one too.
    const bool ioc = tif == QLatin1String("IOC");
    const bool immediate = ioc || tif == QLatin1String("FOK");
    if (immediate && stop) {
        if (refusal)
            *refusal = ioc ? QStringLiteral(QT_TR_NOOP("A stop order cannot be IOC — send it as DAY or GTC; nothing "
                                                       "was sent"))
                           : QStringLiteral(QT_TR_NOOP("A stop order cannot be FOK — send it as DAY or GTC; nothing "
                                                       "was sent"));
        return 0;
    }
    const double price = market ? 0.0 : (stop ? stopPrice : limitPrice);
    // The book keeps no limit or stop without a price and answers such an order as it answers a
    // fill at the touch, with no id: said here, or the order would vanish without a word.
    if (!PaperTradingEngine::takesPrice(symbol, market, price)) {
        if (refusal)
            *refusal = stop
                           ? QStringLiteral(QT_TR_NOOP("A stop order needs a stop price above 0 — nothing was sent"))
                           : QStringLiteral(QT_TR_NOOP("A limit order needs a limit price above 0 — nothing was sent"));
        return 0;
    }
    const uint64_t id = book.submitAbs(symbol, buy, qty, price, market, stop, tpPrice, slPrice);
    if (id != 0 && immediate) {
        book.cancel(id);
        if (refusal)
            *refusal = ioc ? QStringLiteral(QT_TR_NOOP("The IOC order did not fill at once and was cancelled — "
                                                       "nothing filled"))
                           : QStringLiteral(QT_TR_NOOP("The FOK order did not fill at once and was cancelled — "
                                                       "nothing filled"));
        return 0;
    }
    if (id != 0 && orders) {
        OrderRow row;
        row.orderId = QString::number(id);
        row.symbol = symbol.toUpper();
        row.side = buy ? 0 : 1;
        row.status = OrderStatus::PendingNew;
        row.type = market ? 0 : (stop ? 2 : 1);
        row.qty = qty;
        row.limitPrice = market || stop ? 0.0 : limitPrice;
        row.stopPrice = stop ? stopPrice : 0.0;
        row.placedMs = fixedOrWallNowMs();
        orders->model()->applyOrderAdd(row);
    }
    return id;
}

void connectTicketToPaperBook(OrderEntryWindow& ticket, PaperTradingEngine& book,
                              std::function<OrdersWindow*()> ordersPanel, std::function<bool()> liveRouteAttached,
                              std::function<QString(const QString& symbol, bool buy, int qty)> entryRefusal) {
    QPointer<PaperTradingEngine> guard(&book);
    QPointer<OrderEntryWindow> from(&ticket);
    QObject::connect(&ticket, &OrderEntryWindow::orderSubmitted, &book,
                     [guard, from, ordersPanel, liveRouteAttached,
                      entryRefusal](const QString& symbol, const QString& side, int qty, double limit, double stop,
                                    const QString& type, const QString& tif, double tp, double sl) {
                         if (!guard || (liveRouteAttached && liveRouteAttached()))
                             return;
                         QString refusal =
                             entryRefusal ? entryRefusal(symbol, side == QLatin1String("BUY"), qty) : QString();
                         if (refusal.isEmpty()) {
                             routeTicketOrderToPaper(*guard, ordersPanel ? ordersPanel() : nullptr, symbol, side, qty,
                                                     limit, stop, type, tif, tp, sl, &refusal);
                             if (!refusal.isEmpty())
                                 ToastManager::instance().push(ToastManager::Warn, tr_("Paper book"), tr_(refusal));
                         }
                         if (!refusal.isEmpty() && from)
                             from->refuseSubmitted(refusal);
                     });
}

void setTimeSalesWindow(AppCore& core, TimeSalesWindow* tape) {
    if (tape)
        tradingPanelsKeep(&core, kPanelsTape, tape);
    else
        core.setProperty(kPanelsTape, QVariant());
}

void registerTradingPanels(AppCore& core) {
    AppCore* owner = &core;
    // The receivers below run on every print, tick and batch summary.
    auto* keptTape = new KeptObjectProperty<TimeSalesWindow>(owner, kPanelsTape);
    auto* keptTicket = new KeptObjectProperty<OrderEntryWindow>(owner, kPanelsTicket);
    auto* keptWatchlist = new KeptObjectProperty<WatchlistWindow>(owner, kPanelsWatchlist);
    // The "panel.timesales." commands act on the focused tape.
    ActionTargets& targets = ActionTargets::of(core);
    const QByteArray tapeClass = QByteArrayLiteral("quorvane::TimeSalesWindow");
    const auto onTape = [](void (*run)(TimeSalesWindow&)) {
        return [run](QWidget* w) {
            if (auto* tape = qobject_cast<TimeSalesWindow*>(w))
                run(*tape);
        };
    };
    targets.panelActions.insert(QStringLiteral("panel.timesales.filterUp"),
                                ActionTargets::PanelAction{tapeClass, onTape([](TimeSalesWindow& t) {
                                                               t.setMinSizeFilter(t.minSizeFilter() + 5);
                                                           })});
    targets.panelActions.insert(QStringLiteral("panel.timesales.filterDown"),
                                ActionTargets::PanelAction{tapeClass, onTape([](TimeSalesWindow& t) {
                                                               t.setMinSizeFilter(t.minSizeFilter() - 5);
                                                           })});
    targets.panelActions.insert(
        QStringLiteral("panel.timesales.clear"),
        ActionTargets::PanelAction{tapeClass, onTape([](TimeSalesWindow& t) { t.clearTape(); })});
    // Every print of a batch reaches the tape with its own time (the stream's microseconds).
    core.receivers().trades.fill(TradeReceiver::TimeSales, [keptTape](const TradeTickList& batch) {
        TimeSalesWindow* tape = keptTape->get();
        if (!tape)
            return;
        for (const TradeTick& t : batch)
            tape->addTrade(t.symbol, t.price, t.size, t.buy ? TradeSide::Buy : TradeSide::Sell, t.timeUs / 1000);
    });
    // The primary chart's order entries take the ticket's road: the broker while a FIX session is
    // online or on its way back (which refuses while down), else the paper book; the clip is the
    // open ticket's quantity, 1 without a ticket.
    targets.chartOrder = [owner](ShellHost& window, const QString& symbol, bool buy, double price, bool stop) {
        OrderEntryWindow* ticket = tradingPanelsFind<OrderEntryWindow>(owner, kPanelsTicket);
        const int qty = ticket && ticket->qtyBox() ? std::max(1, ticket->qtyBox()->value()) : 1;
        const auto say = [&window](const QString& text, int ms) {
            if (window.statusBar())
                window.statusBar()->showMessage(text, ms);
        };
        TradingDesk* desk = TradingDesk::of(window);
        if (desk && desk->liveBrokerRouteAttached()) {
            OrderIntent intent;
            intent.action = QStringLiteral(QT_TR_NOOP("Chart order"));
            intent.symbol = symbol;
            intent.side = buy ? 0 : 1;
            intent.qty = qty;
            intent.ordType = stop ? 2 : 1;
            intent.price = stop ? 0.0 : price;
            intent.stopPx = stop ? price : 0.0;
            const RouteAnswer a = desk->route().submit(intent);
            if (a.sent)
                say(tr_("Order submitted: %1").arg(QString::fromUtf8(a.clOrdId)), 3000);
            else if (!a.refusal.isEmpty() && window.statusBar())
                showLocaleMessage(window.statusBar(), a.refusal, 4000);
            return;
        }
        // The desk's gates hold for the paper road too; each says why itself.
        if (desk && desk->ladderEntryVerdict(QStringLiteral("Chart order"), symbol, buy, qty) ==
                        TradingDesk::LadderRefusedByRisk)
            return;
        QString refusal;
        PaperTradingEngine& book = PaperDesk::ensure(window).ensurePaperEngine();
        routeTicketOrderToPaper(book, tradingPanelsFind<OrdersWindow>(owner, kPanelsOrders), symbol,
                                buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), qty, stop ? 0.0 : price,
                                stop ? price : 0.0, stop ? QStringLiteral("STOP") : QStringLiteral("LIMIT"),
                                QStringLiteral("DAY"), 0.0, 0.0, &refusal);
        if (!refusal.isEmpty())
            ToastManager::instance().push(ToastManager::Warn, tr_("Paper book"), tr_(refusal));
    };
    // The last trade of the symbols the stream summarised most recently, so a ticket switched to
    // another symbol weighs its prices against that symbol's market at once, not after its next
    // print. As many as the feed keeps: a feed naming ever-new symbols must not grow it for good.
    auto lastTrades = std::make_shared<RecentTable<QString, double>>(MarketFeed::kRecentSymbols);
    const auto lastTradeOf = [lastTrades](const QString& symbol) {
        const double* last = lastTrades->find(symbol);
        return last ? *last : 0.0;
    };
    core.receivers().summaries.fill(SummaryReceiver::OrderEntry, [keptTicket, lastTrades](const SymAgg& a) {
        if (!isMarketPriceOf(a.lastPrice, a.symbol))
            return;
        const QString symbol = a.symbol.toUpper();
        lastTrades->insert(symbol, a.lastPrice);
        OrderEntryWindow* ticket = keptTicket->get();
        if (ticket && symbol == ticket->currentSymbol().toUpper())
            ticket->setMarketPrice(a.lastPrice);
    });
    // A drain's prints move the rows' figures as they come; each row that moved is fitted and
    // repainted once, when the drain is over, however many prints it took.
    core.receivers().ticks.fill(TickReceiver::Watchlist, [keptWatchlist](const QString& symbol, double price) {
        if (WatchlistWindow* w = keptWatchlist->get()) {
            w->model()->holdReports();
            w->applyTick(symbol, price);
        }
    });
    core.receivers().drains.fill(DrainReceiver::Watchlist, [keptWatchlist](int, int) {
        if (WatchlistWindow* w = keptWatchlist->get())
            w->model()->releaseReports();
    });
    core.dockBuilders().set(
        QStringLiteral("watchlist"), [owner](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
            ShellHost& window = dockHost.shellWindow();
            if (!dock)
                return nullptr;
            auto* list = new WatchlistWindow(owner->engine(), dock);
            dock->setWidget(list);
            tradingPanelsKeep(owner, kPanelsWatchlist, list);
            // The list's symbols stream from the start, and every symbol added later too.
            tradingPanelsSubscribe(window, list->symbolsToSubscribe());
            // The feed keeps the list's prices whatever else it names.
            if (owner->feed())
                owner->feed()->symbolsInUse().add(list, [list](QSet<QString>& out) {
                    for (const QString& symbol : list->currentSymbols())
                        out.insert(symbol);
                });
            QPointer<ShellHost> host(&window);
            QObject::connect(list, &WatchlistWindow::symbolAdded, list, [host](const QString& symbol) {
                if (host)
                    tradingPanelsSubscribe(*host, {symbol});
            });
            if (WindowFeeds* feeds = WindowFeeds::of(&window); feeds && feeds->barFeed())
                QObject::connect(feeds->barFeed(), &BarFeed::barsIngested, list, [list](const QString& symbol, int) {
                    if (list->isVisible())
                        list->applyBars(symbol);
                });
            // The row under the cursor is the symbol the window follows.
            if (SymbolBus* bus = owner->symbolBus())
                QObject::connect(list, &WatchlistWindow::currentSymbolChanged, bus, &SymbolBus::setSymbol);
            return list;
        });
    core.dockBuilders().set(QStringLiteral("timeSales"), [owner](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        if (!dock)
            return nullptr;
        auto* tape = new TimeSalesWindow(dock);
        dock->setWidget(tape);
        setTimeSalesWindow(*owner, tape);
        if (SymbolBus* bus = owner->symbolBus()) {
            tape->setSymbol(bus->symbol());
            QObject::connect(bus, &SymbolBus::symbolChanged, tape, &TimeSalesWindow::setSymbol);
        }
        return tape;
    });
    core.dockBuilders().set(
        QStringLiteral("orderEntry"), [owner, lastTradeOf](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
            ShellHost& window = dockHost.shellWindow();
            if (!dock)
                return nullptr;
            auto* ticket = new OrderEntryWindow(owner->engine(), dock);
            dock->setWidget(ticket);
            tradingPanelsKeep(owner, kPanelsTicket, ticket);
            QObject::connect(ticket->symbolBox(), &QComboBox::currentTextChanged, ticket,
                             [ticket, lastTradeOf](const QString& text) {
                                 if (const double last = lastTradeOf(text.trimmed().toUpper()); last != 0)
                                     ticket->setMarketPrice(last);
                             });
            // The symbol it opens on weighs and steps its prices by the last trade known too.
            if (const double last = lastTradeOf(ticket->currentSymbol().toUpper()); last != 0)
                ticket->setMarketPrice(last);
            // The ticket's symbol streams as the watchlist's do: its market price and the paper
            // fills of its orders come from its prints, and a symbol no other window shows had
            // none, so a market order in it rested for good. Asked once the symbol is chosen or
            // typed in whole, not at every letter.
            QPointer<ShellHost> supplyHost(&window);
            const auto supply = [supplyHost, ticket] {
                const QString symbol = ticket->currentSymbol().toUpper();
                if (supplyHost && !symbol.isEmpty())
                    tradingPanelsSubscribe(*supplyHost, {symbol});
            };
            supply();
            QObject::connect(ticket->symbolBox(), &QComboBox::activated, ticket, supply);
            if (QLineEdit* edit = ticket->symbolBox()->lineEdit())
                QObject::connect(edit, &QLineEdit::editingFinished, ticket, supply);
            if (owner->feed())
                owner->feed()->symbolsInUse().add(ticket, [ticket](QSet<QString>& out) {
                    const QString symbol = ticket->currentSymbol().toUpper();
                    if (!symbol.isEmpty())
                        out.insert(symbol);
                });
            // The ticket shows at once what the route can take, and follows the FIX session.
            TradingDesk& desk = TradingDesk::ensure(window);
            refreshOrderTicketRouting(*ticket, &desk);
            QPointer<TradingDesk> deskGuard(&desk);
            QObject::connect(&desk, &TradingDesk::routeStateChanged, ticket,
                             [ticket, deskGuard] { refreshOrderTicketRouting(*ticket, deskGuard.data()); });
            PaperTradingEngine& book = PaperDesk::ensure(window).ensurePaperEngine();
            // The paper road first, then the live one; exactly one of them takes each order.
            // The ticket's paper orders pass the desk's gates as the ladder's do: a locked-out
            // day or an order over the size caps places nothing.
            connectTicketToPaperBook(
                *ticket, book, [owner] { return tradingPanelsFind<OrdersWindow>(owner, kPanelsOrders); },
                [deskGuard] { return deskGuard && deskGuard->liveBrokerRouteAttached(); },
                [deskGuard](const QString& symbol, bool buy, int qty) {
                    const bool refused = deskGuard && deskGuard->ladderEntryVerdict(QStringLiteral("Order ticket"),
                                                                                    symbol, buy, qty) ==
                                                          TradingDesk::LadderRefusedByRisk;
                    // Whether the order goes is the verdict's, never the text's: a refusal
                    // that gives no words still stops it.
                    if (!refused)
                        return QString();
                    const QString why = deskGuard->lockout().lastRefusal();
                    return why.isEmpty() ? QStringLiteral("refused by the risk limits") : why;
                });
            QPointer<ShellHost> host(&window);
            connectTicketToLiveRoute(*ticket, desk, [host](const LocaleText& text, int ms) {
                if (host && host->statusBar())
                    showLocaleMessage(host->statusBar(), text, ms);
            });
            return ticket;
        });
    core.dockBuilders().set(
        QStringLiteral("orders"), [owner](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
            ShellHost& window = dockHost.shellWindow();
            if (!dock)
                return nullptr;
            auto* orders = new OrdersWindow(dock);
            dock->setWidget(orders);
            tradingPanelsKeep(owner, kPanelsOrders, orders);
            // Live orders are mirrored into the panel, and their cancels go to the broker; every
            // other id is the paper book's.
            TradingDesk& desk = TradingDesk::ensure(window);
            desk.route().setOrdersModel(orders->model());
            QPointer<TradingDesk> deskGuard(&desk);
            // The paper book's publication resets the table; the live orders still open are
            // listed again at once.
            OrdersModel* model = orders->model();
            QObject::connect(model, &QAbstractItemModel::modelReset, &desk, [deskGuard, model] {
                if (deskGuard)
                    deskGuard->route().setOrdersModel(model);
            });
            QPointer<ShellHost> host(&window);
            QObject::connect(orders, &OrdersWindow::cancelRequested, &desk, [deskGuard, host](const QString& id) {
                QString message;
                if (deskGuard && requestLiveCancel(*deskGuard, id, &message) && host && host->statusBar())
                    host->statusBar()->showMessage(message, 4000);
            });
            // A modify of a live order asks the new price and goes to the broker as a replace;
            // the paper book's handler passes over ids that are not its numbers.
            QPointer<OrdersWindow> panel(orders);
            QObject::connect(orders, &OrdersWindow::modifyRequested, &desk, [deskGuard, host, panel](const QString& id) {
                if (!deskGuard || !panel || !isLiveOrder(*deskGuard, id))
                    return;
                const OrderRow* row = panel->model()->rowByOrderId(id);
                if (!row)
                    return;
                const OrderRow copy = *row;
                double price = 0.0;
                if (!tradingPanelsAskPrice(panel, copy, &price))
                    return;
                QString message;
                requestLiveModify(*deskGuard, id, price, &message);
                if (host && host->statusBar() && !message.isEmpty())
                    host->statusBar()->showMessage(message, 4000);
            });
            PaperTradingEngine& book = PaperDesk::ensure(window).ensurePaperEngine();
            connectOrdersToPaperBook(*orders, book);
            return orders;
        });
    core.dockBuilders().set(QStringLiteral("account"), [](DockHost& dockHost, ads::CDockWidget* dock) -> QWidget* {
        ShellHost& window = dockHost.shellWindow();
        if (!dock)
            return nullptr;
        auto* account = new AccountWindow(window.core() ? window.core()->engine() : nullptr, dock);
        dock->setWidget(account);
        // The book publishes the account it is made with; make it now if
        // nothing has.
        PaperDesk::ensure(window).ensurePaperEngine();
        return account;
    });
    // A reconnect asks again for every symbol the watchlist shows, and for the ticket's (a ticket
    // made before the stream asked for it into nothing).
    core.tables().connected.fill(ConnectedReceiver::WatchlistSymbols, [owner](ShellHost& w) {
        if (WatchlistWindow* list = tradingPanelsFind<WatchlistWindow>(owner, kPanelsWatchlist))
            tradingPanelsSubscribe(w, list->currentSymbols());
        if (OrderEntryWindow* ticket = tradingPanelsFind<OrderEntryWindow>(owner, kPanelsTicket))
            if (const QString symbol = ticket->currentSymbol().toUpper(); !symbol.isEmpty())
                tradingPanelsSubscribe(w, {symbol});
    });
    // A sign-in asks again for every symbol the watchlist shows: a symbol another window let go
    // of in the meantime comes back (the stream ignores the ones it still holds).
    core.tables().authRefetch.fill(AuthRefetchStep::WatchlistSymbols, [owner](ShellHost& w) {
        if (WatchlistWindow* list = tradingPanelsFind<WatchlistWindow>(owner, kPanelsWatchlist))
            tradingPanelsSubscribe(w, list->currentSymbols());
    });
    core.tables().displayTimezone.fill(DisplayTimezoneStep::RefreshTimeSales, [owner](ShellHost&) {
        if (TimeSalesWindow* tape = tradingPanelsFind<TimeSalesWindow>(owner, kPanelsTape))
            tape->refreshTimeDisplay();
    });
    core.dockBuilders().setCatalogPanel(QStringLiteral("gexExpiries"), [](AppCore& c, QWidget* parent) -> QWidget* {
        auto* panel = new GexExpiriesWindow(parent);
        // Follows the window's symbol; a symbol with no gamma symbol leaves the panel as it is.
        if (SymbolBus* bus = c.symbolBus()) {
            const auto follow = [panel](const QString& symbol) {
                const QString gex = gexSymbolFor(symbol);
                if (!gex.isEmpty())
                    panel->setGexSymbol(gex);
            };
            follow(bus->symbol());
            QObject::connect(bus, &SymbolBus::symbolChanged, panel, follow);
        }
        return panel;
    });
    core.dockBuilders().set(
        QStringLiteral("marketClock"), [](DockHost& window, ads::CDockWidget* dock) -> QWidget* {
            if (!dock)
                return nullptr;
            auto* clock = new MarketClockWindow(window.core() ? window.core()->engine() : nullptr, dock);
            dock->setWidget(clock);
            return clock;
        });
}

OrderEntryWindow* orderTicketOf(AppCore& core) { return tradingPanelsFind<OrderEntryWindow>(&core, kPanelsTicket); }

} // namespace quorvane
