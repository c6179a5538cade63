// The cockpit vitals in the window; see CockpitVitalsWatch.h.
#include "trading/risk/CockpitVitalsWatch.h"

#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/SessionEventLog.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/JournalWiring.h"
#include "journal/TradeStore.h"
#include "core/CockpitVitals.h"
#include "shell/ShellHost.h"
#include "trading/risk/RiskLockout.h"
#include "market/NewYorkClock.h"
#include "shell/AppCore.h"
#include "shell/StatusChip.h"
#include "shell/StatusMessageBar.h"
#include "shell/commands/ActionTargets.h"
#include "shell/ToastManager.h"
#include "trading/autodesk/AutoDeskWiring.h"

#include <QDateTime>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <memory>

namespace quorvane {

namespace {

// The facts can run longer than a crowded bar has room for (two of them take some 700 px): the
// chip narrows as the bar's other chips do instead of widening the window past the screen, and
// while it is cut short its tool tip leads with the whole facts.
class VitalsChip : public StatusChip {
public:
    using StatusChip::StatusChip;
    void state(const QList<QString>& facts, const QString& measured) {
        m_facts = facts;
        m_measured = measured;
        setText(QStringList(facts).join(QStringLiteral("   |   ")));
        // A new text need not bring a resize or show event, so the tool tip is worked out here as
        // well.
        sayTheRest();
    }

protected:
    // Whether the text is cut depends on the width, so each resize decides the tool tip again.
    void resizeEvent(QResizeEvent* event) override {
        StatusChip::resizeEvent(event);
        sayTheRest();
    }
    // The text may have been set while the chip was hidden, when only m_measured went into the
    // tool tip; once shown, it is compared again.
    void showEvent(QShowEvent* event) override {
        StatusChip::showEvent(event);
        sayTheRest();
    }

private:
    // A chip not on screen has no width of its own yet: it is cut only once the bar lays it out.
    void sayTheRest() {
        setToolTip(!isVisible() || shownText() == text() ? m_measured
                                         : QStringList(m_facts).join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                                               m_measured);
    }
    // Kept apart from the joined chip text so the tool tip can be rebuilt, one fact a line,
    // whenever the layout changes.
    QList<QString> m_facts;
    QString m_measured;
};

// Ten minutes on screen, counted from the latest showing.
constexpr int kVitalsChipMs = 600000;
// Two minutes: an opening reported later than this after the trade's openMs is not judged as an
// entry. One exactly 120000 ms old still is.
constexpr qint64 kVitalsOpenWindowMs = 120000;

QDate cvwDayOf(qint64 ms) { return RiskLockout::futuresTradeDayFor(ms); }

const VitalsTranslator cvwTr{[](const QString& english) { return tr_(english); },
                             [](const char* one, const char* other, qint64 n) { return trCount(one, other, n); }};

// Open trips included, drills and synthetic legs left out.
TradeFilter cvwFilter(const QString& symbol = QString(), bool includeOpen = true) {
    TradeFilter f;
    f.symbol = symbol;
    f.includeOpen = includeOpen;
    f.excludeDrills = true;
    return f;
}

} // namespace

// The window is the QObject parent, so it owns the watch and deletes it. The object name set here
// is the key of() searches by; the two strings must stay the same.
CockpitVitalsWatch::CockpitVitalsWatch(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QStringLiteral("cockpitVitalsWatch"));
}

CockpitVitalsWatch& CockpitVitalsWatch::ensure(ShellHost& window) {
    if (CockpitVitalsWatch* watch = of(window))
        return *watch;
    return *new CockpitVitalsWatch(window);
}

CockpitVitalsWatch* CockpitVitalsWatch::of(const ShellHost& window) {
    // Gives null when the window has no watch yet. The search stops at direct children, so a watch
    // belonging to a nested object is not taken for this window's.
    return window.findChild<CockpitVitalsWatch*>(QStringLiteral("cockpitVitalsWatch"), Qt::FindDirectChildrenOnly);
}

QPushButton* CockpitVitalsWatch::chip() const { return vitalsChip.data(); }

qint64 CockpitVitalsWatch::nowMs() const { return m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch(); }

qint64 CockpitVitalsWatch::dayStartMsAt(qint64 now) const { return futuresTradeDayStartMs(now); }

// Any one of the three reasons is enough. Both callers ask before touching any state, so a
// silenced entry leaves no quantity in vitalsQtySeen, and its later updates are not judged either.
bool CockpitVitalsWatch::vitalsSilenced() const {
    if (TradeStore::instance().importReplaying())
        return true;
    if (const AutoDesk* desk = autoDeskOf(m_window); desk && desk->core.armed)
        return true;
    return !prefs::vitalsEnabled();
}

QList<QString> CockpitVitalsWatch::evaluateCockpitVitals(qint64 tradeId, bool atOpen) {
    if (vitalsSilenced())
        return {};
    TradeStore& store = TradeStore::instance();
    RoundTripTrade trade;
    // A closeMs below 1 marks a trade still open; a trade that is closed, not found or not to be
    // judged gives no facts.
    if (!store.trade(tradeId, &trade) || trade.closeMs >= 1 || !vitalsJudged(trade))
        return {};
    // The clock is read once, so the day and its start cannot fall on different sides of a day
    // boundary.
    const qint64 now = nowMs();
    // An update counts only when the trade has grown past the largest size already judged: after a
    // judgement at 2, another report of 2 ends here, while 3 is judged again.
    if (atOpen ? now - trade.openMs > kVitalsOpenWindowMs : !(trade.qtyMax > vitalsQtySeen.value(tradeId, 0)))
        return {};
    const qint64 dayStart = dayStartMsAt(now);
    const QDate day = cvwDayOf(now);
    // The per-trade tables are emptied before this trade's size goes in, or its own entry would be
    // lost. vitalsDay keeps the old day for now, because the refit test below still compares
    // against it.
    if (day != vitalsDay) {
        vitalsQtySeen.clear();
        vitalsMoveCounts.clear();
    }
    vitalsQtySeen.insert(tradeId, trade.qtyMax);
    const QList<RoundTripTrade> trades = store.trades(cvwFilter());
    int historyCount = 0;
    // History is a closed trip opened before today's start, so trades opened and closed today do
    // not change the count and cause no re-fit.
    for (const RoundTripTrade& t : trades)
        historyCount += (t.openMs < dayStart && t.closeMs > 0) ? 1 : 0;
    // New history, from an import for instance, re-fits as a new day does.
    const bool refit = day != vitalsDay || historyCount != vitalsHistoryCount;
    const VitalsInputs in = vitalsInputsFrom(trades, tradeId, dayStart, day, cvwDayOf, refit);
    if (refit) {
        vitalsBaseline = fitVitalsBaseline(in.history);
        vitalsDay = day;
        vitalsHistoryCount = historyCount;
        scheduleVitalsMoveFit(in.history, dayStart, day);
        // This only words the log line; the facts are asked for either way.
        const bool enough = vitalsBaseline.sessions >= kVitalsMinSessions && vitalsBaseline.trades >= kVitalsMinTrades;
        logFormatted(LogLevel::Info, "Cockpit vitals baseline: {} trades over {} sessions, median gap {:.1f} min{}",
                     vitalsBaseline.trades, vitalsBaseline.sessions, vitalsBaseline.medianGapMin,
                     enough ? "" : " (not enough history: nothing is stated)");
    }
    const QList<QString> facts = vitalsFacts(vitalsBaseline, in.today, in.focusIndex, atOpen, cvwTr);
    showCockpitVitals(facts);
    // Stored even when empty, and a repeated judgement at the open replaces the earlier lines. An
    // entry stays until takeLinesAtOpen removes it.
    if (atOpen)
        m_linesAtOpen.insert(tradeId, facts);
    return facts;
}

void CockpitVitalsWatch::noteVitalsMove(const QString& symbol) {
    if (vitalsSilenced())
        return;
    TradeStore& store = TradeStore::instance();
    // The pointer picked below reaches into this list, so the list must stay alive and unchanged
    // until the function ends.
    const QList<RoundTripTrade> trades = store.trades(cvwFilter(symbol.trimmed()));
    const RoundTripTrade* open = nullptr;
    for (const RoundTripTrade& t : trades) {
        if (t.closeMs >= 1)
            break; // the store lists open trips first
        if (vitalsJudged(t)) {
            open = &t;
            break;
        }
    }
    if (open == nullptr)
        return;
    // A missing entry starts at 0, so the first move gives 1. Counting comes before the baseline
    // check, so moves made while the fit is still running are included in the number stated later.
    const int n = ++vitalsMoveCounts[open->id];
    const qint64 now = nowMs();
    const QDate day = cvwDayOf(now);
    // The move baseline is usable only on the day it was fitted for. Otherwise this move is
    // counted without being stated, and a fit is requested for later ones.
    if (vitalsMoveDay == day) {
        const QString fact = vitalsMoveFact(vitalsMoveBaseline, open->symbol.trimmed().toUpper(), n, cvwTr);
        if (!fact.isEmpty())
            showCockpitVitals({fact});
        return;
    }
    const qint64 dayStart = dayStartMsAt(now);
    const VitalsInputs in =
        vitalsInputsFrom(store.trades(cvwFilter(QString(), false)), 0, dayStart, day, cvwDayOf, true);
    scheduleVitalsMoveFit(in.history, dayStart, day);
}

// Fits the order-move baseline on a worker thread, as it reads the session events of the whole
// history. The busy flag is set here and cleared in the finished handler, so one fit runs at a
// time.
void CockpitVitalsWatch::scheduleVitalsMoveFit(const QList<VitalsTrip>& history, qint64 dayStartMs, const QDate& day) {
    if (vitalsMoveFitBusy)
        return; // dropped, not queued: the next re-fit or day change asks again
    vitalsMoveFitBusy = true;
    // Ends as the earliest entry in the history, or the day's start when the history is empty.
    qint64 from = dayStartMs;
    for (const VitalsTrip& t : history)
        from = std::min(from, t.openMs);
    // Shared by the worker, which fills it, and the finished handler, which reads it only after
    // the worker has ended, so no lock is needed.
    auto result = std::make_shared<VitalsMoveBaseline>();
    // The worker takes copies and no `this`, and the thread has no parent, so the watch may be
    // destroyed while the fit runs.
    QThread* thread = QThread::create([history, from, dayStartMs, result] {
        // Reading begins five seconds before the earliest entry and ends at the day's start, which
        // keeps today's moves out of the baseline they are measured against.
        const QList<SessionEvent> events =
            QList<SessionEvent>(SessionEventLog::instance().eventsInRange(from - 5000, dayStartMs, QString()));
        *result = fitVitalsMoves(history, vitalsTapeFromEvents(events));
    });
    thread->setObjectName(QStringLiteral("vitals-move-fit"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With the watch as context, the handler runs on the watch's thread, where its fields may be
    // written, and is dropped if the watch is gone.
    connect(thread, &QThread::finished, this, [this, result, day] {
        vitalsMoveFitBusy = false;
        vitalsMoveBaseline = *result;
        // This is the day the fit was requested for, not the day it finished. If the trade day
        // turned meanwhile, the next move sees a mismatch and asks again.
        vitalsMoveDay = day;
        logFormatted(LogLevel::Info,
                     "Cockpit vitals order moves: {} trades the film saw from the entry, 90th percentile {}{}",
                     result->samples, result->p90, result->p90 >= 0 ? "" : " (not enough: nothing is stated)");
        emit moveFitFinished();
    });
    thread->start(QThread::InheritPriority);
}

void CockpitVitalsWatch::showCockpitVitals(const QList<QString>& facts) {
    if (facts.isEmpty())
        return;
    // The QPointer turns null if the chip is destroyed, and the next facts then build a new one.
    if (!vitalsChip) {
        vitalsChip = new VitalsChip(&m_window);
        vitalsChip->setObjectName(QStringLiteral("vitalsChip"));
        vitalsChip->setFont(uiFont(9, QFont::Bold));
        vitalsChip->setStyleSheet(QStringLiteral("QPushButton { color:%1; background:transparent; border:none; "
                                                 "border-radius:0; padding:1px 8px; }")
                                      .arg(kWarning.name()));
        m_window.statusBar()->addPermanentWidget(vitalsChip, 0);
        StatusMessageBar::setWantsWhole(vitalsChip);
        vitalsChipTimer = new QTimer(&m_window);
        vitalsChipTimer->setSingleShot(true);
        // Time-out and click both hide the chip without deleting it, so it is reused for the next
        // facts.
        connect(vitalsChipTimer, &QTimer::timeout, vitalsChip.data(), &QWidget::hide);
        connect(vitalsChip.data(), &QPushButton::clicked, vitalsChip.data(), &QWidget::hide);
    }
    // The cast holds because vitalsChip is only ever assigned the VitalsChip made above.
    static_cast<VitalsChip*>(vitalsChip.data())
        ->state(facts, tr_("Measured against your own %1 %2 before today. Click to dismiss.")
                           .arg(trCountArg("%1 trade", "%1 trades", vitalsBaseline.trades),
                                trCountArg("over %1 session", "over %1 sessions", vitalsBaseline.sessions)));
    vitalsChip->show();
    // Starting a running timer restarts it, so new facts get their full time.
    vitalsChipTimer->start(kVitalsChipMs);
    for (const QString& fact : facts) {
        ToastManager::instance().push(ToastManager::Warn, tr_("VITALS"), fact);
        logFormatted(LogLevel::Info, "Cockpit vitals: {}", fact.toStdString());
    }
}

void registerCockpitVitals(AppCore& core) {
    ActionTargets::of(core).orderMoved = [](ShellHost& w, const QString& symbol) {
        CockpitVitalsWatch::ensure(w).noteVitalsMove(symbol);
    };
    TradeStoreReactions& reactions = tradeStoreReactions(core);
    // An opening may create the watch, whereas an update only looks for one: without a watch, no
    // entry has been judged and there is nothing to judge again.
    reactions.opened.fill(TradeOpenedReaction::CockpitVitals, [](ShellHost& w, qint64 id) {
        CockpitVitalsWatch::ensure(w).evaluateCockpitVitals(id, true);
    });
    reactions.updated.fill(TradeUpdatedReaction::CockpitVitals, [](ShellHost& w, qint64 id) {
        CockpitVitalsWatch* watch = CockpitVitalsWatch::of(w);
        if (watch && watch->judgedToday(id))
            watch->evaluateCockpitVitals(id, false);
    });
}

} // namespace quorvane
