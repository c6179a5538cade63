#include "orderflow/DomRouting.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/Logging.h"
#include "core/Translation.h"
#include "levels/alerts/AlertsWiring.h"
#include "market/Instruments.h"
#include "orderflow/LadderWidget.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionTargets.h"
#include "shell/ToastManager.h"

namespace quorvane {

namespace {

// No route exists yet: never a silent no-op and never a fake fill. Nothing reaches a
// journal, and the ladder gets no working order, position or fill back.
void domRouteRefuse(LadderWidget* dom, const char* what) {
    logFormatted(LogLevel::Warn, "DOM routing: {} for {} not sent - no broker connected", what,
                 dom->symbol().toStdString());
    ToastManager::instance().push(ToastManager::Warn, tr_("Order not sent"), domNoRouteMessage());
    dom->flashArmChip();
}

// The order gates (daily-loss lockout, size caps, live-route refusal) belong to the trading
// desk, a child of the window named "tradingDesk" in a group beside this one; it is asked by
// name. Without a desk nothing refuses here. Returns true when the request stops at a gate.
bool domGateStops(ShellHost& window, const char* label, const QString& symbol, bool buy, int qty) {
    QObject* desk = window.findChild<QObject*>(QStringLiteral("tradingDesk"), Qt::FindDirectChildrenOnly);
    int verdict = 0;
    if (!desk || !QMetaObject::invokeMethod(desk, "ladderEntryVerdict", Qt::DirectConnection,
                                            Q_RETURN_ARG(int, verdict), Q_ARG(QString, QString::fromLatin1(label)),
                                            Q_ARG(QString, symbol), Q_ARG(bool, buy), Q_ARG(int, qty)))
        return false;
    if (verdict == 2) {
        // No ladder order ever goes to a live broker.
        ToastManager::instance().push(ToastManager::Info, tr_("Ladder"),
                                      tr_("Live broker session open — ladder live routing is the next phase; "
                                          "paper trading is disabled meanwhile."));
        return true;
    }
    return verdict != 0;
}

// The paper route of the window (a child named "paperDesk" in a group beside this one),
// reached by name; without it every request is refused as before.
QObject* domPaperDesk(ShellHost& window) {
    return window.findChild<QObject*>(QStringLiteral("paperDesk"), Qt::FindDirectChildrenOnly);
}

} // namespace

QString domNoRouteMessage() { return tr_("No broker connected — nothing was sent."); }

// The ladders the window wired for trading; a film's replay ladder sits below the window too
// but was never wired, and no live book is for it.
static DomBrokerDepthSink* brokerDepthSink(ShellHost& window) {
    return window.findChild<DomBrokerDepthSink*>(QStringLiteral("domBrokerDepth"), Qt::FindDirectChildrenOnly);
}

QList<LadderWidget*> wiredLadders(ShellHost& window) {
    DomBrokerDepthSink* sink = brokerDepthSink(window);
    return sink ? sink->ladders() : QList<LadderWidget*>();
}

int deliverBrokerDepth(ShellHost& window, const QString& symbol, const QJsonObject& book) {
    DomBrokerDepthSink* sink = brokerDepthSink(window);
    return sink ? sink->deliver(symbol, book) : 0;
}

int markBrokerDepthDown(ShellHost& window, const QString& symbol) {
    DomBrokerDepthSink* sink = brokerDepthSink(window);
    return sink ? sink->feedDown(symbol) : 0;
}

DomBrokerDepthSink::DomBrokerDepthSink(ShellHost& window) : QObject(&window) {
    setObjectName(QStringLiteral("domBrokerDepth"));
}

int DomBrokerDepthSink::deliver(const QString& symbol, const QJsonObject& book) {
    if (symbol.isEmpty())
        return 0;
    int taken = 0;
    for (LadderWidget* dom : ladders()) {
        if (dom->symbol().isEmpty() || !dom->tradeSymbolMatches(symbol))
            continue;
        // Two books of one instrument (BTCUSDT and BTCPERP, or ESZ6 and ESH7 in the roll) both
        // match the ladder; taken in turn, its prices would jump between them on every frame.
        // It shows the first one that came, or the one named exactly as the ladder is.
        Source& source = sources_[dom];
        if (source.ladderSymbol != dom->symbol())
            source = Source{dom->symbol(), {}, {}};
        // With the shown book's feed down, a book from a feed that stayed up is the one there
        // is; one that dropped with it comes from the same stream, which sends the shown one too.
        const bool takesOver = source.bookDown && !source.droppedWith.contains(symbol);
        if (source.book.isEmpty() || source.book == symbol || takesOver ||
            symbol.compare(dom->symbol(), Qt::CaseInsensitive) == 0) {
            source.book = symbol;
            source.bookDown = false;
            source.droppedWith.clear();
        } else {
            if (!source.leftOut.contains(symbol)) {
                source.leftOut.insert(symbol);
                logFormatted(LogLevel::Info, "Broker depth: the {} ladder shows {}'s book; {}'s is left out",
                             dom->symbol().toStdString(), source.book.toStdString(), symbol.toStdString());
                ToastManager::instance().push(
                    ToastManager::Info, tr_("Ladder"),
                    tr_("The %1 ladder shows the book of %2; the book of %3 is left out.")
                        .arg(dom->symbol(), source.book, symbol));
            }
            continue;
        }
        dom->ingestDepthSnapshot(symbol, book, true);
        ++taken;
    }
    return taken;
}

int DomBrokerDepthSink::feedDown(const QString& symbol) {
    if (symbol.isEmpty())
        return 0;
    int marked = 0;
    for (LadderWidget* dom : ladders()) {
        if (dom->symbol().isEmpty() || !dom->tradeSymbolMatches(symbol))
            continue;
        // The feed of the book shown is gone: the book stays the ladder's, so a stream that
        // returns with its other contract first does not move the ladder 50 points away. What
        // was said stays said: a stream that drops now and then would repeat it at every return.
        const auto it = sources_.find(dom);
        if (it != sources_.end() && it->ladderSymbol == dom->symbol()) {
            if (it->book == symbol)
                it->bookDown = true;
            else
                it->droppedWith.insert(symbol);
        }
        // A gateway-fed or bookless ladder is left as it is, and not counted.
        dom->markBookFeedDown();
        marked += dom->bookFeedDown() ? 1 : 0;
    }
    return marked;
}

void DomBrokerDepthSink::add(LadderWidget* dom) {
    if (dom && !ladders_.contains(dom)) {
        // A closed ladder's address may come again for a new one, which starts with no book.
        sources_.remove(dom);
        ladders_.append(dom);
    }
}

QList<LadderWidget*> DomBrokerDepthSink::ladders() {
    // Read on every depth frame: the books of closed ladders are let go only when one closed.
    if (ladders_.removeIf([](const QPointer<LadderWidget>& dom) { return dom.isNull(); }) > 0)
        for (auto it = sources_.begin(); it != sources_.end();)
            it = std::any_of(ladders_.cbegin(), ladders_.cend(),
                             [key = it.key()](const QPointer<LadderWidget>& dom) { return dom.data() == key; })
                     ? std::next(it)
                     : sources_.erase(it);
    QList<LadderWidget*> out;
    out.reserve(ladders_.size());
    for (const QPointer<LadderWidget>& dom : std::as_const(ladders_))
        out.append(dom.data());
    return out;
}

void wireDomTrading(ShellHost& window, LadderWidget* dom) {
    if (!dom)
        return;
    DomBrokerDepthSink* sink = brokerDepthSink(window);
    if (!sink)
        sink = new DomBrokerDepthSink(window);
    sink->add(dom);
    dom->setTradeModeLabel(tr_("NO BROKER"));
    QObject* desk = window.findChild<QObject*>(QStringLiteral("tradingDesk"), Qt::FindDirectChildrenOnly);
    dom->setRiskLockout(desk && desk->property("riskLocked").toBool());
    dom->setHedgingAllowed(false);

    QPointer<LadderWidget> guard(dom);
    const auto refuse = [guard](const char* what) {
        return [guard, what] {
            if (guard)
                domRouteRefuse(guard, what);
        };
    };
    QPointer<ShellHost> win(&window);
    QObject::connect(
        dom, &LadderWidget::orderClickRequested, dom,
        [guard, win](const QString& symbol, bool buy, int qty, double price, int tp, int sl, double tick, int mode) {
            if (!guard || !win || qty < 1 || symbol.isEmpty())
                return;
            if (domGateStops(*win, "Ladder order", symbol, buy, qty))
                return;
            QObject* paper = domPaperDesk(*win);
            qulonglong id = 0;
            if (!paper ||
                !QMetaObject::invokeMethod(paper, "ladderLimit", Q_RETURN_ARG(qulonglong, id), Q_ARG(QString, symbol),
                                           Q_ARG(bool, buy), Q_ARG(int, qty), Q_ARG(double, price), Q_ARG(int, tp),
                                           Q_ARG(int, sl), Q_ARG(double, tick), Q_ARG(int, mode)))
                domRouteRefuse(guard, "limit order");
        });
    QObject::connect(dom, &LadderWidget::marketOrderRequested, dom,
                     [guard, win](const QString& symbol, bool buy, int qty, int tp, int sl, double tick, int mode) {
                         if (!guard || !win || qty < 1 || symbol.isEmpty())
                             return;
                         if (domGateStops(*win, "Ladder order", symbol, buy, qty))
                             return;
                         QObject* paper = domPaperDesk(*win);
                         qulonglong id = 0;
                         if (!paper || !QMetaObject::invokeMethod(paper, "ladderMarket", Q_RETURN_ARG(qulonglong, id),
                                                                  Q_ARG(QString, symbol), Q_ARG(bool, buy),
                                                                  Q_ARG(int, qty), Q_ARG(int, tp), Q_ARG(int, sl),
                                                                  Q_ARG(double, tick), Q_ARG(int, mode)))
                             domRouteRefuse(guard, "market order");
                     });
    QObject::connect(
        dom, &LadderWidget::stopOrderRequested, dom,
        [guard, win](const QString& symbol, bool buy, int qty, double stopPrice, int tp, int sl, double tick) {
            // A stop below zero is one only on a market that trades there (crude, a spread).
            if (!guard || !win || qty < 1 || symbol.isEmpty() || !std::isfinite(stopPrice) ||
                !isMarketPriceOf(stopPrice, symbol) || !(tick > 0))
                return;
            if (domGateStops(*win, "Ladder stop", symbol, buy, qty))
                return;
            QObject* paper = domPaperDesk(*win);
            qulonglong id = 0;
            if (!paper ||
                !QMetaObject::invokeMethod(paper, "ladderStop", Q_RETURN_ARG(qulonglong, id), Q_ARG(QString, symbol),
                                           Q_ARG(bool, buy), Q_ARG(int, qty), Q_ARG(double, stopPrice), Q_ARG(int, tp),
                                           Q_ARG(int, sl), Q_ARG(double, tick)))
                domRouteRefuse(guard, "stop order");
        });
    // With a paper route the ladder trades on paper: it shows the book's orders and position.
    if (QObject* paper = domPaperDesk(window)) {
        QPointer<QObject> desk(paper);
        QMetaObject::invokeMethod(paper, "attachLadder", Q_ARG(QWidget*, dom));
        // The new symbol's working orders and position, at once: the book would otherwise push
        // them only when one of them next changed, and the ladder showed none meanwhile.
        QObject::connect(dom, &LadderWidget::symbolChanged, dom, [desk, guard] {
            if (desk && guard)
                QMetaObject::invokeMethod(desk, "refreshLadder", Q_ARG(QWidget*, guard.data()));
        });
        QObject::connect(dom, &LadderWidget::flattenRequested, dom, [desk](const QString& symbol) {
            if (desk)
                QMetaObject::invokeMethod(desk, "ladderFlatten", Q_ARG(QString, symbol));
        });
        QObject::connect(dom, &LadderWidget::reverseRequested, dom, [desk](const QString& symbol) {
            if (desk)
                QMetaObject::invokeMethod(desk, "onScaleOrReverseRequested", Q_ARG(QString, symbol), Q_ARG(int, 100),
                                          Q_ARG(bool, true));
        });
        // The book no longer holds an order the ladder still drew (it filled, or went, between
        // the frame and the click): said, or the tag vanishing reads as the cancel or move done.
        QObject::connect(dom, &LadderWidget::cancelOrderRequested, dom, [desk](qulonglong id) {
            bool ok = false;
            if (desk)
                QMetaObject::invokeMethod(desk, "ladderCancel", Q_RETURN_ARG(bool, ok), Q_ARG(qulonglong, id));
            if (!ok)
                ToastManager::instance().push(
                    ToastManager::Warn, tr_("Order not cancelled"),
                    tr_("The order is no longer working — it filled or was cancelled before the click. Check the "
                        "position."));
        });
        QObject::connect(dom, &LadderWidget::modifyOrderRequested, dom,
                         [desk, guard, win](qulonglong id, double price) {
                             bool ok = false;
                             if (desk)
                                 QMetaObject::invokeMethod(desk, "ladderModify", Q_RETURN_ARG(bool, ok),
                                                           Q_ARG(qulonglong, id), Q_ARG(double, price));
                             if (!ok)
                                 ToastManager::instance().push(
                                     ToastManager::Warn, tr_("Order not moved"),
                                     tr_("The paper book did not move the order: it is no longer working (it filled "
                                         "or was cancelled), or it cannot rest at that price."));
                             ActionTargets* targets = win ? ActionTargets::find(win->core()) : nullptr;
                             if (ok && guard && targets && targets->orderMoved)
                                 targets->orderMoved(*win, guard->symbol());
                         });
        QObject::connect(dom, &LadderWidget::hedgingToggleRequested, dom, [desk] {
            bool on = false;
            if (desk)
                QMetaObject::invokeMethod(desk, "toggleHedging", Q_RETURN_ARG(bool, on));
        });
    } else {
        QObject::connect(dom, &LadderWidget::flattenRequested, dom, refuse("flatten"));
        QObject::connect(dom, &LadderWidget::reverseRequested, dom, refuse("reverse"));
        QObject::connect(dom, &LadderWidget::cancelOrderRequested, dom, refuse("cancel"));
        QObject::connect(dom, &LadderWidget::modifyOrderRequested, dom, refuse("modify"));
        // The hedging switch lives with the paper engine; without it the switch stays off.
        QObject::connect(dom, &LadderWidget::hedgingToggleRequested, dom, [guard] {
            if (guard)
                guard->setHedgingAllowed(false);
        });
    }
    QObject::connect(dom, &LadderWidget::armedChanged, dom, [guard](bool armed) {
        if (guard)
            logFormatted(LogLevel::Info, "DOM routing: ladder {} {}", guard->symbol().toStdString(),
                         armed ? "armed" : "disarmed");
    });
    QObject::connect(dom, &LadderWidget::tradeQtyChanged, dom, [](int) {});
    QObject::connect(dom, &LadderWidget::alertAtPriceRequested, dom,
                     [win](const QString& symbol, double price, bool above) {
                         if (win)
                             addPriceAlert(*win, symbol, price, above);
                     });
    QObject::connect(dom, &LadderWidget::orderMoveRefused, dom, [](const QString& reason) {
        ToastManager::instance().push(ToastManager::Warn, tr_("Order not moved"), reason);
    });
    QObject::connect(dom, &LadderWidget::orderKeyRefused, dom, [](const QString& reason) {
        ToastManager::instance().push(ToastManager::Warn, tr_("Order not sent"), reason);
    });
    // A BUY on a ladder that cannot send never does nothing without a word: it says why.
    QObject::connect(dom, &LadderWidget::orderGestureRefused, dom, [guard, win](bool lockedOut) {
        if (!guard || !win)
            return;
        QString text;
        if (lockedOut)
            text = tr_("The daily loss limit has locked the ladder — nothing was sent.");
        else if (!domPaperDesk(*win))
            text = tr_("The ladder is not armed, and no broker or paper route is connected — nothing was sent. "
                       "Connect a broker or the paper desk, then arm the ladder.");
        else
            text = tr_("The ladder is not armed — arm it (ARM in its header) to send orders. Nothing was sent.");
        ToastManager::instance().push(ToastManager::Info, tr_("Ladder"), text);
    });
}

} // namespace quorvane
