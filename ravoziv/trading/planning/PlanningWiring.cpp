// The order-planning tools' dock builders and the trailing stop's wiring to the paper desk.
#include "trading/planning/PlanningWiring.h"

#include "core/Translation.h"

#include <DockWidget.h>

#include <QApplication>
#include <QMetaProperty>
#include <QTimer>

#include "core/numtext.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/commands/DeskWiring.h"
#include "shell/ShellHost.h"
#include "trading/TradingDesk.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "shell/ToastManager.h"
#include "trading/panels/OrderEntryWindow.h"
#include "trading/panels/TradingPanels.h"
#include "trading/planning/BracketTemplateWindow.h"
#include "trading/planning/PositionSizingWindow.h"
#include "trading/planning/TradePlanWindow.h"
#include "trading/planning/TrailGate.h"
#include "trading/planning/TrailStopWindow.h"
#include "trading/planning/TwapSlicerWindow.h"
#include "trading/risk/RiskLockout.h"

namespace quorvane {

namespace {

// A ladder, found by the properties it publishes to the floors below it.
bool isLadder(const QObject* o) {
    // The test goes by the meta-object, so no ladder class has to be known here. Each lookup gives
    // -1 when the name is absent, and all three must be present: a widget that renames its
    // property or changes the signal's exact signature silently stops counting as a ladder.
    const QMetaObject* m = o->metaObject();
    return m->indexOfProperty("armed") >= 0 && m->indexOfProperty("symbol") >= 0 &&
           m->indexOfSignal("armedChanged(bool)") >= 0;
}

} // namespace

// The wiring is a child of the trail window and is destroyed with it, so whoever creates it need
// not keep the pointer.
TrailStopWiring::TrailStopWiring(ShellHost& window, TrailStopWindow& trail)
    : QObject(&trail), m_window(&window), m_trail(&trail) {
    PaperTradingEngine& engine = PaperDesk::ensure(window).ensurePaperEngine();
    TrailStopWindow* t = &trail;
    // The engine reports changes for any key. Only the key that the trail's present symbol
    // resolves to is passed on, and it is resolved again at each signal because the symbol can
    // change while the window is open.
    connect(&engine, &PaperTradingEngine::orderBookChanged, this, [this, t](const QString& symbol) {
        if (PaperTradingEngine* b = book(); b && bookKeyFor(t->symbol()) == symbol)
            t->setWorkingOrders(symbol, b->ordersFor(symbol));
    });
    connect(&engine, &PaperTradingEngine::positionChanged, this, [this, t](const QString& symbol) {
        if (PaperTradingEngine* b = book(); b && bookKeyFor(t->symbol()) == symbol)
            t->setPosition(symbol, b->positionFor(symbol));
    });
    connect(t, &TrailStopWindow::bookRefreshRequested, this, &TrailStopWiring::answerRefresh);
    connect(t, &TrailStopWindow::modifyOrderRequested, this, &TrailStopWiring::onModify);
    TradingDesk& desk = TradingDesk::ensure(window);
    connect(&desk, &TradingDesk::riskLockChanged, t, &TrailStopWindow::setRiskLockout);
    // The signal reports later changes only, so the lock already in force is read once here.
    t->setRiskLockout(desk.riskLocked());
    // Ladders come and go with their docks; the armed state is looked up again now and then
    // and whenever a known ladder says it changed.
    auto* scan = new QTimer(this);
    // A newly opened ladder, or a known one that switches symbol, sends nothing this object
    // listens to. It is noticed at the next scan, up to two seconds later.
    scan->setInterval(2000);
    connect(scan, &QTimer::timeout, this, &TrailStopWiring::onLadderArmedChanged);
    scan->start();
    // The first fill comes after the connections and takes the same path as a refresh the window
    // asks for.
    answerRefresh(t->symbol());
}

// Looked up at each use instead of being cached. Callers must expect null: the window, the desk or
// its engine may be absent.
PaperTradingEngine* TrailStopWiring::book() const {
    if (!m_window)
        return nullptr;
    PaperDesk* desk = PaperDesk::of(*m_window);
    return desk ? desk->engine() : nullptr;
}

// Besides answering, this connects every ladder it meets for the first time. That is why the loop
// runs on after finding an armed one: stopping early would leave later ladders unconnected.
bool TrailStopWiring::laddersArmed() {
    if (!m_window || !m_trail)
        return false;
    bool armed = false;
    const QString symbol = trailSymbolKey(m_trail->symbol());
    // Every widget of the application: a ladder's dock may float, or not be placed yet. A film's
    // drill ladder, armed to trade the film's own book, never arms a trail on the live one.
    for (QWidget* w : QApplication::allWidgets()) {
        if (!isLadder(w) || insideGameFilm(w))
            continue;
        // The set keeps a ladder from being connected again on each scan. Without it, ten scans
        // would leave ten connections and one arming would run the slot ten times.
        if (!m_ladders.contains(w)) {
            m_ladders.insert(w);
            // The string form is needed because the ladder is known only as a QWidget. The slot
            // drops the bool and counts afresh, since one ladder disarming does not mean that no
            // other is armed.
            connect(w, SIGNAL(armedChanged(bool)), this, SLOT(onLadderArmedChanged()));
            // The pointer serves only as a key here, as the widget is already being destroyed.
            // Removing it lets a later ladder at the same address be connected.
            connect(w, &QObject::destroyed, this, [this, w] {
                m_ladders.remove(w);
                // The zero timer puts the new scan off until the event loop runs again, after the
                // destructor has finished.
                QTimer::singleShot(0, this, &TrailStopWiring::onLadderArmedChanged);
            });
        }
        if (sameInstrument(symbol, trailSymbolKey(w->property("symbol").toString())) && w->property("armed").toBool())
            armed = true;
    }
    return armed;
}

void TrailStopWiring::onLadderArmedChanged() {
    if (m_trail)
        m_trail->setTradingArmed(laddersArmed());
}

// Several book keys can name one instrument. A key with an open position wins, then the key equal
// to the symbol's own, then the first match. With flat A and B holding 5, B is returned even if A
// is the exact match. The result is empty when there is no book or no match.
QString TrailStopWiring::bookKeyFor(const QString& symbol) const {
    PaperTradingEngine* b = book();
    const QString s = trailSymbolKey(symbol);
    if (!b || s.isEmpty())
        return {};
    QString own, first;
    for (const QString& key : b->bookKeys()) {
        if (!sameInstrument(s, trailSymbolKey(key)))
            continue;
        if (b->positionFor(key).quantity != 0)
            return key;
        // Remembered, not returned, because a later key may still hold the position.
        if (trailSymbolKey(key) == s)
            own = key;
        if (first.isEmpty())
            first = key;
    }
    return own.isEmpty() ? first : own;
}

void TrailStopWiring::answerRefresh(const QString& symbol) {
    if (!m_trail)
        return;
    // The armed state does not depend on the book, so it is sent even when the book has nothing
    // for the symbol.
    m_trail->setTradingArmed(laddersArmed());
    PaperTradingEngine* b = book();
    const QString key = bookKeyFor(symbol);
    if (!b || key.isEmpty()) {
        // Nothing in the book for the instrument: an empty book and no position.
        m_trail->setWorkingOrders(symbol, {});
        m_trail->setPosition(symbol, PaperPosition{});
        return;
    }
    // Orders and position are read and reported under the one resolved key, which may be spelled
    // differently from the symbol asked for.
    m_trail->setWorkingOrders(key, b->ordersFor(key));
    m_trail->setPosition(key, b->positionFor(key));
}

void TrailStopWiring::onModify(quint64 orderId, double price) {
    // Every request gets exactly one answer, whatever became of the desk.
    const QPointer<TrailStopWindow> trail = m_trail;
    auto answer = [this, trail, orderId](bool ok, const QString& reason) {
        if (trail)
            trail->noteModifyResult(orderId, ok, reason);
        emit modifyAnswered(orderId, ok, reason);
    };
    if (!m_window)
        return answer(false, QStringLiteral("the window is closing"));
    // The lock is read again at the moment of the request and refuses it before the paper desk is
    // touched.
    if (TradingDesk* desk = TradingDesk::of(*m_window); desk && desk->riskLocked())
        return answer(false, QStringLiteral("risk lockout - nothing leaves the terminal"));
    PaperDesk* paper = PaperDesk::of(*m_window);
    if (!paper || !paper->engine())
        return answer(false, QStringLiteral("the paper desk is gone"));
    const bool ok = paper->ladderModify(orderId, price);
    // A success carries an empty reason.
    answer(ok, ok ? QString() : QStringLiteral("the paper book refused the modify"));
}

// This only stores the builders; a window is made when its builder is called. Some builders keep
// the core's pointer, so the core must outlive them and the windows they make.
void registerPlanning(AppCore& core) {
    AppCore* owner = &core;
    DockBuilders& docks = core.dockBuilders();
    docks.set(QStringLiteral("trailStop"), [owner](DockHost& host, ads::CDockWidget* dock) -> QWidget* {
        ShellHost& window = host.shellWindow();
        if (!dock)
            return nullptr;
        auto* trail = new TrailStopWindow(owner->engine(), owner->symbolBus(), dock);
        dock->setWidget(trail);
        new TrailStopWiring(window, *trail);
        return trail;
    });
    docks.set(QStringLiteral("positionSizing"), [owner](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        if (!dock)
            return nullptr;
        auto* sizer = new PositionSizingWindow(owner->symbolBus(), dock);
        dock->setWidget(sizer);
        // The ticket decides: its own symbol check, questions and route. Nothing is placed here.
        QObject::connect(sizer, &PositionSizingWindow::sendToOrderEntry, sizer,
                         [owner](const QString& symbol, int shares, double, double) {
                             // The ticket is looked up at each send, so one opened or closed after
                             // the sizer was built is handled. The signal's two doubles are not
                             // used.
                             if (OrderEntryWindow* ticket = orderTicketOf(*owner))
                                 ticket->applySizedQuantity(symbol, shares, QStringLiteral("Sizing"));
                             else
                                 ToastManager::instance().push(ToastManager::Info, tr_("Sizing"),
                                                               tr_("Open the order ticket to use the count."));
                         });
        return sizer;
    });
    docks.set(QStringLiteral("bracketTemplate"), [](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        if (!dock)
            return nullptr;
        auto* brackets = new BracketTemplateWindow(dock);
        dock->setWidget(brackets);
        QObject::connect(brackets, &BracketTemplateWindow::templateApplied, brackets,
                         [](const QString& name, int qty, double offset, double tp, double sl) {
                             // All five values go into a single arg call. Chained calls would
                             // search the inserted name too, so a template called "Half%2" would
                             // have its "%2" replaced by the quantity.
                             ToastManager::instance().push(
                                 ToastManager::Info, tr_("Brackets"),
                                 tr_("%1: %2 at %3% off mid, target %4 R, stop %5 R — nothing was sent")
                                     .arg(name.isEmpty() ? tr_("(unnamed)") : name, QString::number(qty),
                                          numtext::number(offset, 'f', 2), numtext::number(tp, 'f', 2),
                                          numtext::number(sl, 'f', 2)));
                         });
        return brackets;
    });
    docks.set(QStringLiteral("tradePlan"), [](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        if (!dock)
            return nullptr;
        auto* plan = new TradePlanWindow(dock);
        dock->setWidget(plan);
        return plan;
    });
    docks.set(QStringLiteral("twapSlicer"), [](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        if (!dock)
            return nullptr;
        auto* slicer = new TwapSlicerWindow(dock);
        dock->setWidget(slicer);
        return slicer;
    });
}

} // namespace quorvane
