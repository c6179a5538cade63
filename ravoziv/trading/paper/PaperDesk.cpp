/*
 * Joins the paper book to its window. PaperDesk makes the PaperTradingEngine on first need, and
 * its signals lead out from there: recorded fills to the journal, fills and book changes to the
 * ladders and positions panel, messages to toasts, status bar and squawk. Prints come the other
 * way, from the feed's trade receiver into the engine, and may fill what rests there. The engine
 * must be wired before its saved state is restored, since the restore reports through those same
 * signals. registerPaper() hangs all of this on the core's tables; the receivers and chart handles
 * it sets use an existing book and never make one.
 */
#include "trading/paper/PaperDesk.h"

#include <QMetaObject>
#include <QSettings>
#include <QStatusBar>
#include <QStringList>
#include <QVariant>

#include <DockWidget.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/KeptObjectProperty.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/SessionEventLog.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "data/FeedReceivers.h"
#include "data/HeldTradeStreams.h"
#include "market/Instruments.h"
#include "market/JournalRecords.h"
#include "market/PriceText.h"
#include "market/SymbolMatch.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/commands/ActionTargets.h"
#include "trading/TradingDesk.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/paper/PaperBookPublisher.h"
#include "trading/paper/PaperTradingEngine.h"
#include "journal/JournalFillQueue.h"
#include "journal/TradeStore.h"
#include "journal/commission.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"

namespace quorvane {

namespace {

// Two ways to the same desk: the object name finds it from its window, the core property finds it
// from feed code that has no window at hand.
constexpr const char* kPaperDeskName = "paperDesk";
constexpr const char* kPaperDeskProperty = "quorvanePaperDesk";

// The underscores on both sides count: ABC_CALL_100 is a leg, ABCCALL is not. Legs are kept out of
// this book's market, scale and reverse orders.
bool paperIsOptionLeg(const QString& symbol) {
    return symbol.contains(QLatin1String("_CALL_")) || symbol.contains(QLatin1String("_PUT_"));
}

// Null when the property is unset or cleared, or holds an object that is no PaperDesk.
PaperDesk* paperDeskOfCore(AppCore* core) {
    return core ? qobject_cast<PaperDesk*>(core->property(kPaperDeskProperty).value<QObject*>()) : nullptr;
}

} // namespace

// A free function over an engine, so it needs no desk. Call it before the engine restores its
// state, or the list of lapsed orders is announced with nobody listening.
void sayMarketOrdersNotRestored(PaperTradingEngine& engine) {
    const auto say = [](const QList<PaperOrder>& lapsed) {
        ToastManager::instance().push(
            ToastManager::Warn, tr_("Paper book"),
            tr_("Paper market orders from before the restart are cancelled, not filled: %1. They would have filled at "
                "whatever price came first after the restart — send them again if you still want them.")
                .arg(paperOrderWords(lapsed, true)));
    };
    // The engine is sender and context at once, so the connection lives exactly as long as the
    // book.
    QObject::connect(&engine, &PaperTradingEngine::marketOrdersNotRestored, &engine, say);
}

// Read from the settings at each call and off unless set. Once a book exists, its own flag is what
// PaperDesk::hedgingAllowed() answers with.
bool paperHedgingAllowed() {
    return livesettings::flag(QStringLiteral("trading/paper_hedging_allowed"), false);
}

// Looks among the window's direct children only, so it depends on the constructor giving the desk
// both its parent and its object name.
PaperDesk* PaperDesk::of(const ShellHost& window) {
    return window.findChild<PaperDesk*>(QLatin1String(kPaperDeskName), Qt::FindDirectChildrenOnly);
}

// One desk per window: a second call finds the first desk by name.
PaperDesk& PaperDesk::ensure(ShellHost& window) {
    if (PaperDesk* d = of(window))
        return *d;
    // Not a leak: the constructor passes the window as QObject parent, which deletes the desk with
    // itself.
    return *new PaperDesk(window);
}

PaperDesk::PaperDesk(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QLatin1String(kPaperDeskName));
    // The feed's trade receiver finds the book through the core, whatever was made first.
    m_core = window.core();
    // When several windows share one core, the desk made last holds the property and so receives
    // the feed's prints.
    if (m_core)
        m_core->setProperty(kPaperDeskProperty, QVariant::fromValue<QObject*>(this));
    // Without a feed m_streams stays null and holdBookStreams() does nothing.
    if (m_core && m_core->feed())
        m_streams = std::make_unique<HeldTradeStreams>(m_core->feed());
}

PaperDesk::~PaperDesk() {
    // Clears the property only while it still names this desk; a later desk on the same core may
    // have taken it over and must stay reachable.
    if (m_core && paperDeskOfCore(m_core) == this)
        m_core->setProperty(kPaperDeskProperty, QVariant());
}

// Order matters here: make the engine, connect everything, restore, then catch the journal up.
// Later calls return the same engine and repeat none of it.
PaperTradingEngine& PaperDesk::ensurePaperEngine() {
    if (m_engine)
        return *m_engine;
    // Kept in m_engine before any signal is connected, because the slots read m_engine, and a
    // nested call must find this engine instead of making a second.
    auto* engine = new PaperTradingEngine(&m_window);
    engine->setObjectName(QStringLiteral("paperEngine"));
    m_engine = engine;
    // Set before hedgingChanged is connected below, so ladders do not learn the first value from
    // that signal; attachLadder() hands it to each one.
    engine->setHedgingAllowed(paperHedgingAllowed());
    // The schedule the journal books each paper fill with, read as the fill comes.
    engine->setFeeModel([](const QString& symbol, int qty) -> std::optional<double> {
        const ResolvedFee fee = resolveFillFee(symbol, qty, false, 0.0, loadCommissionSchedule());
        // An unverified fee is given as no fee at all, not as a number, so the fill can be told
        // apart from one that really costs nothing.
        if (fee.source == static_cast<int>(FeeSource::Unverified))
            return std::nullopt;
        return fee.fee;
    });
    // Connected for both journal() and onFilled(): this slot also stores the realized result and
    // order price that onFilled() reads.
    connect(engine, &PaperTradingEngine::fillRecorded, this, &PaperDesk::onFillRecorded);
    connect(engine, &PaperTradingEngine::filled, this, &PaperDesk::onFilled);
    connect(engine, &PaperTradingEngine::bracketArmed, this, [](const QString& symbol, double stop, double target) {
        TradeStore::instance().recordBracket(symbol, stop, target, QStringLiteral("PAPER"), QString());
    });
    connect(engine, &PaperTradingEngine::orderBookChanged, this, &PaperDesk::pushToLadders);
    // A working order or an open position keeps its prints coming whatever the trader closes;
    // the restore below reports each symbol it brings back through orderBookChanged.
    connect(engine, &PaperTradingEngine::orderBookChanged, this, &PaperDesk::holdBookStreams);
    connect(engine, &PaperTradingEngine::filled, this, &PaperDesk::holdBookStreams);
    connect(engine, &PaperTradingEngine::positionChanged, this, &PaperDesk::pushToLadders);
    connect(engine, &PaperTradingEngine::hedgingChanged, this, [this](bool) {
        // Ladders are called by method name, so the desk needs no ladder type. A renamed ladder
        // method still compiles here and fails only at run time.
        for (const QPointer<QWidget>& l : m_ladders)
            if (l)
                QMetaObject::invokeMethod(l, "setHedgingAllowed", Q_ARG(bool, m_engine->hedgingAllowed()));
    });
    connect(engine, &PaperTradingEngine::stateRejected, this,
            [](const QString& text) { ToastManager::instance().push(ToastManager::Warn, tr_("Paper book"), text); });
    connect(engine, &PaperTradingEngine::orderRefused, this, &PaperDesk::refused);
    sayMarketOrdersNotRestored(*engine);
    // The book is the "PAPER" account of the orders, account and positions panels.
    m_publisher = new PaperBookPublisher(*engine, true, engine);
    // The restore happens here. Rejected state, lapsed market orders and restored symbols are
    // reported through the signals connected above, so any new connection that must hear them
    // belongs before this line.
    engine->enablePersistence(m_stateId);
    engine->setCashStartIfUnset(paperStartingBalance());
    // Asked for outright, so the PAPER account is published even if the restore raised no signal.
    // The publication is queued and runs after the catch-up below.
    m_publisher->schedule();
    // Fills the journal has not booked yet (a crash between the book's write and the
    // journal's) go in now; the import key keeps every one to a single booking.
    for (const PaperFill& f : engine->fillsSince(0))
        journal(f);
    return *engine;
}

void PaperDesk::setPositionsWindow(PositionsWindow* window) { m_positions = window; }

// Null until ensurePaperEngine() has run; the print and chart receivers test for that so as not to
// create a book.
PaperTradingEngine* PaperDesk::engine() const { return m_engine.data(); }

PaperBookPublisher* PaperDesk::publisher() const { return m_publisher.data(); }

PositionsWindow* PaperDesk::positionsWindow() const { return m_positions.data(); }

void PaperDesk::onLivePrints(const QList<QString>& symbols, const QList<double>& prices) {
    if (!m_engine)
        return;
    // The two lists are read in pairs and the shorter one ends the loop, so a surplus symbol or
    // price is ignored.
    for (qsizetype i = 0; i < symbols.size() && i < prices.size(); ++i)
        m_engine->onLiveTrade(symbols[i], prices[i]);
}

// Hands over the full set of exposed symbols each time, not the change, so a symbol whose last
// order and position are gone is simply absent from the next call.
void PaperDesk::holdBookStreams() {
    if (!m_streams || !m_engine)
        return;
    const QStringList exposed = m_engine->symbolsWithExposure();
    m_streams->hold(QSet<QString>(exposed.cbegin(), exposed.cend()));
}

// Runs for each new fill and again for the kept fills at start, so it has to be repeatable: a key
// the journal already knows ends it.
void PaperDesk::journal(const PaperFill& f) {
    // State id "x", fill 7 at 1700000000000 ms gives "paper:x:7:1700000000000". The format must
    // stay as it is: with another one, the catch-up at start would not recognise booked fills and
    // would book them again.
    const QString key = QStringLiteral("paper:%1:%2:%3").arg(m_stateId).arg(f.seq).arg(f.ms);
    TradeStore& store = TradeStore::instance();
    // The book's own fill: its number is its key, under no import source.
    if (store.isImported(QString(), key))
        return;
    // A fill the journal cannot write now waits in its place, with every later fill of its
    // symbol behind it, so the trip is never netted out of order.
    if (!m_journalFills)
        m_journalFills = new JournalFillQueue(store, this);
    // The fee the book charged with the fill, estimated from the schedule as it stood then: a
    // catch-up after a crash books what the paper cash paid, whatever the schedule says now.
    const int source = static_cast<int>(f.feeKnown ? FeeSource::Estimated : FeeSource::Unverified);
    // An unknown fee goes in as 0.0, and the Unverified source is what separates it from a true
    // zero fee.
    m_journalFills->submit({f.symbol, f.buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), f.qty, f.price,
                            f.feeKnown ? f.fee : 0.0, QString(), 0.0, QStringLiteral("PAPER"), f.ms, QString(), key,
                            source, QString()});
}

JournalFillQueue* PaperDesk::journalFills() const { return m_journalFills.data(); }

// Has to run before onFilled() for the same fill, which takes the realized result and the order
// price from these two fields.
void PaperDesk::onFillRecorded(const PaperFill& fill) {
    m_lastFillRealized = fill.realized;
    m_lastFillOrderPrice = fill.orderPrice;
    journal(fill);
}

void PaperDesk::onFilled(const QString& symbol, bool buy, int qty, double price, const QString& kind, bool child) {
    const QString side = buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    if (m_positions)
        m_positions->model()->applyFill(symbol, side, qty, price, contractMultiplier(symbol));
    // A ladder shows one symbol, matched without regard to case. This call only notes the fill;
    // orders and position reach the ladder through pushToLadders().
    for (const QPointer<QWidget>& l : m_ladders)
        if (l && l->property("symbol").toString().compare(symbol, Qt::CaseInsensitive) == 0)
            QMetaObject::invokeMethod(l, "noteOrderFilled", Q_ARG(double, price), Q_ARG(bool, buy));

    const bool hide = hideTradeModeLabels();
    // A stop the market gapped through fills at the print it met, never at its own price: the
    // trader reads both, so the slip is no surprise on the position.
    const double trigger = m_lastFillOrderPrice;
    // The tolerance is relative, to pass over rounding noise: for a trigger of 5000 it is
    // 0.000005, so a fill at 4999.75 counts as gapped and one at 5000.000000001 does not.
    const bool gapped =
        kind == QLatin1String("STP") && trigger > 0 && std::fabs(price - trigger) > 1e-9 * std::fabs(trigger);
    const QString gap = gapped ? QLatin1Char(' ') + tr_("— stop at %1 gapped, filled at the market it met")
                                                        .arg(priceStrForSymbol(trigger, symbol))
                               : QString();
    status(tr_("%1FILL  %2 %3 %4 @ %5")
                   .arg(hide ? QString() : tr_("PAPER") + QLatin1Char(' '), tr_(side))
                   .arg(qty)
                   .arg(symbol, priceStrForSymbol(price, symbol)) +
               gap,
           5000);
    // Only a bracket's child stop is a stop-out; a stop order that stands alone is announced as an
    // ordinary fill.
    const bool stopOut = child && kind == QLatin1String("STP");
    const QString title =
        stopOut ? (hide ? tr_("Stop-out") : tr_("Paper stop-out")) : (hide ? tr_("Fill") : tr_("Paper fill"));
    ToastManager::instance().push(
        ToastManager::Fill, title,
        QStringLiteral("%1 %2 %3 @ %4").arg(tr_(side)).arg(qty).arg(symbol, priceStrForSymbol(price, symbol)) + gap);
    // Called out as the desk says it: a stop-out or a target with its result, a plain fill that
    // left the book flat with its result, any other fill with the position it leaves.
    const bool targetHit = child && kind == QLatin1String("LMT");
    const double tick = SquawkEngine::tickFor(symbol, price);
    // Realized is in price points summed over the contracts, before the point value. With 2.5
    // realized on 2 contracts and a tick of 0.25 this gives 2.5 / 2 / 0.25 = 5 ticks each. A zero
    // quantity or tick gives 0 instead of a division by zero.
    const double ticksPerContract = qty >= 1 && tick > 0 ? m_lastFillRealized / qty / tick : 0.0;
    const PaperPosition position = m_engine ? m_engine->positionFor(symbol) : PaperPosition{};
    const bool flat = position.quantity == 0;
    SquawkEngine* squawk = SquawkEngine::instance();
    // The last branch can still meet a flat book, through a child that is neither stop nor limit.
    // The position then has no size to call out, so the fill's own quantity is used, and its price
    // where the average is 0.
    if (stopOut)
        squawk->announceStopHit(symbol, qty, price, tick, flat, ticksPerContract);
    else if (targetHit)
        squawk->announceTargetHit(symbol, qty, price, tick, flat, ticksPerContract);
    else if (flat && !child)
        squawk->announceFlat(symbol, ticksPerContract);
    else
        squawk->announceFill(symbol, buy, flat ? qty : std::abs(position.quantity),
                             position.averagePrice != 0 ? position.averagePrice : price, tick);
}

// Serves the engine's orderRefused signal as well as submitMarketOrder(), so both kinds of refusal
// read alike.
void PaperDesk::refused(const QString& symbol, const QString& reason) const {
    status(tr_("Paper order in %1 NOT placed — %2").arg(symbol, reason), 8000);
    ToastManager::instance().push(ToastManager::Warn, tr_("Paper order refused"), reason);
}

void PaperDesk::status(const QString& text, int ms) const {
    if (QStatusBar* bar = m_window.findChild<QStatusBar*>())
        bar->showMessage(text, ms);
}

// Puts an entry to the trading desk before the paper book sees it. Verdict 0 lets it through, any
// other stops it, and 2 also tells the trader why.
bool PaperDesk::entryGateStops(const QString& label, const QString& symbol, bool buy, int qty) const {
    QObject* desk = m_window.findChild<QObject*>(QStringLiteral("tradingDesk"), Qt::FindDirectChildrenOnly);
    int verdict = 0;
    // The call has to be direct, since the verdict is read on return and a queued call could not
    // deliver one.
    if (!desk ||
        !QMetaObject::invokeMethod(desk, "ladderEntryVerdict", Qt::DirectConnection, Q_RETURN_ARG(int, verdict),
                                   Q_ARG(QString, label), Q_ARG(QString, symbol), Q_ARG(bool, buy), Q_ARG(int, qty)))
        return false;
    if (verdict == 2) {
        status(tr_("Live broker session open — market %1 %2 %3 NOT sent: route it from Order Entry once the broker is online")
                   .arg(tr_(buy ? "BUY" : "SELL"))
                   .arg(qty)
                   .arg(symbol),
               6000);
    }
    return verdict != 0;
}

// True means the order passed the checks here and was handed to the book. It says nothing of a
// fill, which waits for a later print.
bool PaperDesk::submitMarketOrder(const QString& side, int qty, const QString& symbol, bool exitOnly) {
    if (qty < 1 || symbol.isEmpty())
        return false;
    // Case does not matter, and any text other than BUY is taken as a sell.
    const bool buy = side.compare(QLatin1String("BUY"), Qt::CaseInsensitive) == 0;
    // An exit skips the gate, so a paper position can still be closed while a live broker session
    // is open.
    if (!exitOnly && entryGateStops(QStringLiteral("Market order"), symbol, buy, qty))
        return false;
    if (paperIsOptionLeg(symbol)) {
        status(tr_("%1 is an option leg with no live chain feed — close it from Strategy Builder").arg(symbol), 6000);
        return false;
    }
    // Asked before ensurePaperEngine(), so a refused symbol does not bring a book into being.
    if (const QString why = PaperTradingEngine::refusalOf(symbol); !why.isEmpty()) {
        refused(symbol, why);
        return false;
    }
    // No tick given: the book takes the symbol's own step, a coin's below the cent.
    ensurePaperEngine().submit(symbol, buy, qty, 0.0, true, 0, 0, 0.0, BracketMode::Single);
    status(
        tr_("Market %1 %2 %3 submitted — fills on the next tape print").arg(tr_(side.toUpper())).arg(qty).arg(symbol),
        4000);
    return true;
}

// Closes part or all of a position with a market order, and for a reverse at 100 percent sends a
// second order of the full size to open the other side.
void PaperDesk::onScaleOrReverseRequested(const QString& symbol, int percent, bool reverse) {
    // Uses the book only if it exists. An option leg or a missing book leaves pos at 0, so past
    // the return below engine cannot be null.
    PaperTradingEngine* engine = paperIsOptionLeg(symbol) ? nullptr : m_engine.data();
    const int pos = engine ? engine->positionFor(symbol).quantity : 0;
    if (pos == 0) {
        status(tr_("No paper position backs %1 — nothing sent").arg(symbol), 5000);
        return;
    }
    // Counts market orders already waiting on the closing side, so repeated clicks before the next
    // print do not close more than is held.
    int pending = 0;
    for (const PaperOrder& o : engine->ordersFor(symbol))
        if (o.kind == QLatin1String("MKT") && o.buy == (pos < 0))
            pending += o.quantity;
    // Can go below zero: after a reverse of 3, two orders of 3 are waiting, and 3 - 6 = -3 stops
    // another request.
    const int available = std::abs(pos) - pending;
    if (available <= 0) {
        status(tr_("%1 close already working — waiting for tape").arg(symbol), 5000);
        return;
    }
    const QString side = pos < 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
    int n = 1;
    // Rounds to the nearest contract, halves up, with at least 1 and at most what is available.
    // For 3 contracts, 25 percent gives 75 and stays at 1; 50 percent gives 150, so (150 + 50) /
    // 100 = 2.
    if (percent * std::abs(pos) >= 150)
        n = std::min((percent * std::abs(pos) + 50) / 100, available);
    const bool closed = submitMarketOrder(side, n, symbol, true);
    bool reversed = false;
    // Long 3 sends SELL 3 as the exit, then SELL 3 as an entry, ending short 3. The second order
    // is not exit-only, so the entry gate may stop it while the close still goes.
    if (closed && percent == 100 && reverse)
        reversed = submitMarketOrder(side, std::abs(pos), symbol, false);
    if (closed) {
        const QString what =
            reverse ? tr_("REVERSE") : trSense(QStringLiteral("CLOSE"), QStringLiteral("CLOSE POSITION"));
        const QString note =
            reverse && !reversed ? QLatin1Char(' ') + tr_("(reverse leg NOT sent — live broker online)") : QString();
        status(tr_("Scale %1: %2 %3 of %4 %5 submitted — fills confirm on tape%6")
                   .arg(what)
                   .arg(percent)
                   .arg(QStringLiteral("%"))
                   .arg(n)
                   .arg(symbol, note),
               5000);
    }
}

qulonglong PaperDesk::ladderLimit(const QString& symbol, bool buy, int qty, double price, int tpTicks, int slTicks,
                                  double tick, int mode) {
    // The mode arrives as a plain number; one outside 0 to 2 becomes Single, so the cast never
    // yields a value the enum does not name.
    const BracketMode m = mode >= 0 && mode <= 2 ? static_cast<BracketMode>(mode) : BracketMode::Single;
    return ensurePaperEngine().submit(symbol, buy, qty, price, false, tpTicks, slTicks, tick, m);
}

qulonglong PaperDesk::ladderMarket(const QString& symbol, bool buy, int qty, int tpTicks, int slTicks, double tick,
                                   int mode) {
    const BracketMode m = mode >= 0 && mode <= 2 ? static_cast<BracketMode>(mode) : BracketMode::Single;
    return ensurePaperEngine().submit(symbol, buy, qty, 0.0, true, tpTicks, slTicks, tick, m);
}

qulonglong PaperDesk::ladderStop(const QString& symbol, bool buy, int qty, double stopPrice, int tpTicks, int slTicks,
                                 double tick) {
    // The bracket's ticks are counted from where the stop fills: measured from the trigger, a
    // stop the market gapped through had its target behind the fill, sold there at a loss.
    return ensurePaperEngine().submitStop(symbol, buy, qty, stopPrice, tpTicks, slTicks, tick);
}

void PaperDesk::ladderFlatten(const QString& symbol) { ensurePaperEngine().flatten(symbol, 0.0); }

bool PaperDesk::ladderCancel(qulonglong id) { return ensurePaperEngine().cancel(id); }

bool PaperDesk::ladderModify(qulonglong id, double price) { return ensurePaperEngine().modify(id, price); }

// The book's flag once there is a book, the saved setting before that.
bool PaperDesk::hedgingAllowed() const { return m_engine ? m_engine->hedgingAllowed() : paperHedgingAllowed(); }

bool PaperDesk::toggleHedging() {
    // Worked out before anything is written, as hedgingAllowed() may read the very setting being
    // changed. The new state is also the return value.
    const bool next = !hedgingAllowed();
    QSettings().setValue(QStringLiteral("trading/paper_hedging_allowed"), next);
    ensurePaperEngine().setHedgingAllowed(next);
    return next;
}

// Takes a ladder once; null and repeats are ignored. The desk does not own it: a destroyed ladder
// leaves a null QPointer, which the loops skip.
void PaperDesk::attachLadder(QWidget* ladder) {
    if (!ladder)
        return;
    for (const QPointer<QWidget>& l : m_ladders)
        if (l == ladder)
            return;
    // Drops the entries of ladders destroyed since the last attach, so the list does not grow as
    // they are opened and closed.
    m_ladders.removeAll(QPointer<QWidget>());
    m_ladders.append(ladder);
    // Must come before the refresh below, which does nothing while there is no engine.
    ensurePaperEngine();
    QMetaObject::invokeMethod(ladder, "setTradeModeLabel", Q_ARG(QString, tr_("PAPER")));
    QMetaObject::invokeMethod(ladder, "setHedgingAllowed", Q_ARG(bool, hedgingAllowed()));
    refreshLadder(ladder);
}

void PaperDesk::refreshLadder(QWidget* ladder) {
    if (!ladder || !m_engine)
        return;
    const QString symbol = ladder->property("symbol").toString();
    if (symbol.isEmpty())
        return;
    // Q_ARG matches by the type's written name, so the namespace has to be spelled as in the
    // ladder's own method signature.
    QMetaObject::invokeMethod(ladder, "setWorkingOrders",
                              Q_ARG(QList<quorvane::PaperOrder>, m_engine->ordersFor(symbol)));
    QMetaObject::invokeMethod(ladder, "setPaperPosition",
                              Q_ARG(quorvane::PaperPosition, m_engine->positionFor(symbol)));
}

// Also runs on positionChanged, which a mere mark move raises, so it can be called for each print
// and should stay cheap.
void PaperDesk::pushToLadders(const QString& symbol) {
    for (const QPointer<QWidget>& l : m_ladders)
        if (l && l->property("symbol").toString().compare(symbol, Qt::CaseInsensitive) == 0)
            refreshLadder(l);
}

void registerPaper(AppCore& core) {
    // The feed's receivers below run on every print, tick and batch summary.
    auto* keptDesk = new KeptObjectProperty<PaperDesk>(&core, kPaperDeskProperty);
    core.tables().construction.fill(ConstructionStep::PaperDesk, [](ShellHost& w) { PaperDesk::ensure(w); });
    // Every print of a batch reaches the book in order; the receiver exists before the stream
    // client, so a book made early is never deaf.
    core.receivers().trades.fill(TradeReceiver::PaperBook, [keptDesk](const TradeTickList& batch) {
        // Fetched at each batch and not captured, because the desk may be gone or replaced by
        // another window's by then.
        PaperDesk* desk = keptDesk->get();
        if (!desk || !desk->engine())
            return;
        for (const TradeTick& t : batch)
            desk->engine()->onLiveTrade(t.symbol, t.price);
    });
    // Works from the window's own desk, not the one named by the core property, so each window
    // holds the streams of its own book.
    core.tables().connected.fill(ConnectedReceiver::PaperSymbols, [](ShellHost& w) {
        if (PaperDesk* desk = PaperDesk::of(w))
            desk->holdBookStreams();
    });
    // Feeds the panel's last prices only. The paper book takes its prints from the trade receiver
    // above, so nothing is filled from here.
    core.receivers().ticks.fill(TickReceiver::Positions, [keptDesk](const QString& symbol, double price) {
        if (PaperDesk* desk = keptDesk->get())
            if (desk->positionsWindow())
                desk->positionsWindow()->applyTick(symbol, price);
    });
    core.receivers().summaries.fill(SummaryReceiver::Positions, [keptDesk](const SymAgg& a) {
        // A summary's last price must first pass isMarketPriceOf(); otherwise a value that is no
        // price would revalue the open rows.
        if (PaperDesk* desk = keptDesk->get())
            if (desk->positionsWindow() && isMarketPriceOf(a.lastPrice, a.symbol))
                desk->positionsWindow()->applyTick(a.symbol, a.lastPrice);
    });
    // Orders drawn on the primary chart: only a book that already exists takes them, a chart
    // handle never makes one.
    ActionTargets& targets = ActionTargets::of(core);
    targets.chartCancelOrder = [](ShellHost& w, const QString& symbol, quint64 id) {
        PaperDesk* desk = PaperDesk::of(w);
        // An id the book cannot cancel returns false here, before the sound and the session
        // record, so neither reports a cancel that did not happen.
        if (!desk || !desk->engine() || !desk->engine()->cancel(id))
            return false;
        SoundEngine::instance().play(SoundEngine::OrderCanceled);
        SessionEventLog::instance().record(SessionEventKind::OrderCancel, symbol,
                                           QStringLiteral("cancel #%1 (chart)").arg(id));
        return true;
    };
    targets.chartMoveOrder = [](ShellHost& w, const QString& symbol, quint64 id, double price) {
        PaperDesk* desk = PaperDesk::of(w);
        // As with the cancel, sound and record follow only a change the book accepted.
        if (!desk || !desk->engine() || !desk->engine()->modify(id, price))
            return false;
        SoundEngine::instance().play(SoundEngine::OrderSubmit);
        SessionEventLog::instance().record(
            SessionEventKind::OrderModify, symbol,
            QStringLiteral("move #%1 -> %2 (chart)").arg(id).arg(numtext::number(price, 'f', 2)));
        return true;
    };
    core.dockBuilders().set(QStringLiteral("positions"), [](DockHost& host, ads::CDockWidget* dock) -> QWidget* {
        ShellHost& window = host.shellWindow();
        if (!dock)
            return nullptr;
        auto* positions = new PositionsWindow(window.core() ? window.core()->engine() : nullptr, dock);
        dock->setWidget(positions);
        PaperDesk& desk = PaperDesk::ensure(window);
        // Replaces any earlier panel as the one that fills and ticks are applied to.
        desk.setPositionsWindow(positions);
        QObject::connect(positions, &PositionsWindow::scaleRequested, &desk, &PaperDesk::onScaleOrReverseRequested);
        // The paper book's open positions show at once, not only after their next fill.
        PaperTradingEngine& engine = desk.ensurePaperEngine();
        // Exposure includes symbols that only have working orders, hence the skip of zero
        // quantities below.
        for (const QString& s : engine.symbolsWithExposure()) {
            const PaperPosition p = engine.positionFor(s);
            if (p.quantity == 0)
                continue;
            // Rebuilds the row as one fill at the average price: short 2 at an average of 100 is
            // entered as SELL 2 at 100.
            const int row =
                positions->model()->applyFill(s, p.quantity > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL"),
                                              std::abs(p.quantity), p.averagePrice, contractMultiplier(s));
            // Valued at the book's last print, not at its own average: a panel opened while the
            // tape is quiet would read an open loss as $0.00 until the next print.
            if (row >= 0 && p.hasMark())
                positions->model()->setLast(row, p.markPrice);
        }
        return positions;
    });
}

} // namespace quorvane
