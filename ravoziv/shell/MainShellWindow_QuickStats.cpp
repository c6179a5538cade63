// The one-second status-bar tick, run as the core's ordered tick steps: options and route
// lamps, the futures trade day, the wall clock and the market-session phase with the time to
// its next change. The market rules come from the market group.
#include "shell/MainShellWindow.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QTimeZone>

#include "core/DisplayClock.h"
#include "core/InlineStyleSheets.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "market/SessionClock.h"
#include "shell/AppCore.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/ShellTables.h"
#include "shell/SteadyCaption.h"
#include "shell/clocks/SessionTick.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"

namespace quorvane {
namespace {

QDate toQDate(std::chrono::year_month_day d) {
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

// What the last tick decided, for the session-mark positions it runs: process-wide like the
// tick's memory.
clocks::SessionTickDecision& quickStatsSessionTick() {
    static clocks::SessionTickDecision decision;
    return decision;
}

} // namespace

void MainShellWindow::refreshQuickStats() {
    ShellTables& t = m_core->tables();
    using W = MainShellWindow;
    // The day's marks are spoken from the session clock's own positions, after the liveness
    // layer and the night damping took the phase.
    W::fillOwn(t.sessionArc, SessionArcReceiver::SessionMarks, [](W&, int, const QString&) {
        for (const clocks::SessionMark& mark : quickStatsSessionTick().marks)
            clocks::announceSessionMark(mark.mark, mark.line);
    });
    W::fillOwn(t.arcChange, ArcChangeReceiver::CueAndMark, [](W&, const QString&) {
        const clocks::SessionTickDecision& decision = quickStatsSessionTick();
        if (!decision.cue.isEmpty())
            clocks::playSessionCue(decision.cue);
        if (!decision.arcMark.mark.isEmpty())
            clocks::announceSessionMark(decision.arcMark.mark, decision.arcMark.line);
    });
    W::fillOwn(t.quickStats, QuickStatsStep::OptionsLamp, [](W& w) {
        if (!w.m_optLed)
            return;
        int state = 0;
        QString detail;
        if (!w.m_gexStatusText.isEmpty()) {
            state = w.m_gexStatusText == QLatin1String("GEX offline") ? 3 : 2;
            detail = tr_(w.m_gexStatusText);
        } else if (w.m_gexPolledOnce) {
            state = 1;
            detail = tr_("live (GEX poll)");
        } else {
            detail = tr_("awaiting first GEX poll");
        }
        setLedState(w.m_optLed, state);
        w.m_optLed->setToolTip(tr_("OPTIONS STREAM - %1").arg(detail));
    });
    W::fillOwn(t.quickStats, QuickStatsStep::RouteLamp, [](W& w) {
        if (!w.m_routeLed || !w.m_connectionBar)
            return;
        static const QStringList kRouteFeeds{QStringLiteral("ibkr"),       QStringLiteral("ironbeam"),
                                             QStringLiteral("tastytrade"), QStringLiteral("crypto-trade"),
                                             QStringLiteral("mt"),         QStringLiteral("oanda"),
                                             QStringLiteral("alpaca")};
        const int state = w.m_connectionBar->aggregateState(kRouteFeeds);
        setLedState(w.m_routeLed, state);
        const char* words = state == 1   ? "live"
                            : state == 2 ? "connecting"
                            : state == 3 ? "offline"
                                         : "no broker linked";
        w.m_routeLed->setToolTip(tr_("ORDER ROUTE - %1").arg(tr_(words)));
    });
    W::fillOwn(t.quickStats, QuickStatsStep::Clock, [](W& w) {
        if (!w.m_clockLabel)
            return;
        const QDateTime nowUtc = QDateTime::fromMSecsSinceEpoch(w.nowMs(), QTimeZone::utc());
        const int64_t nowSec = nowUtc.toSecsSinceEpoch();
        const QDate tradeDay = toQDate(futuresTradeDay(nowSec));
        if (w.m_tradeDay.isValid() && w.m_tradeDay != tradeDay) {
            w.m_core->tables().tradeDayRoll.call(w, tradeDay);
            logFormatted(LogLevel::Info, "DOM day-roll: session stats reset at the 18:00-ET reopen (trade day {})",
                         tradeDay.toString(Qt::ISODate).toStdString());
        }
        w.m_tradeDay = tradeDay;
        // A new second at the same width repaints the clock alone: a label free to change size
        // asks the status bar for a layout at every text, and the bar answers a layout with a
        // repaint of every readout on it and of the window behind them.
        setSteadyCaption(w.m_clockLabel, displayDateTime(nowUtc).time().toString(QStringLiteral("HH:mm:ss")) +
                                             QLatin1Char(' ') + displaySuffixQ(static_cast<long>(nowSec)));
        w.refreshSessionLabel(nowSec);
    });
    t.quickStats.call(*this);
}

void MainShellWindow::refreshSessionLabel(int64_t nowSec) {
    // Process-wide like the tick's other memory: the first tick after start stays silent.
    static clocks::SessionTickMemory memory;
    if (!m_sessionLabel)
        return;
    QString chartSymbol;
    if (QWidget* chart = mainChartOf(*this))
        if (ActionTargets* targets = ActionTargets::find(m_core); targets && targets->chartSymbol)
            chartSymbol = targets->chartSymbol(chart);
    const bool futures = clocks::usesFuturesClock(chartSymbol);
    const clocks::SessionTickInput now = clocks::sessionTickInput(nowSec, futures);
    const QString colour = QLatin1String(clocks::phaseColour(now.phase));
    m_sessionLabel->setToolTip(
        clocks::phaseToolTip(now.phase, clocks::nextPhaseChange(nowSec, futures, now.phase), futures));
    m_sessionLabel->setText(tr_(clocks::phaseText(now.phase)));
    setAuthoredStyleSheet(m_sessionLabel, QStringLiteral("color:%1;font-weight:600;").arg(colour));

    const clocks::SessionTickDecision& decision = quickStatsSessionTick() = clocks::decideSessionTick(now, memory);
    m_core->tables().sessionArc.call(*this, now.phase, now.arc);
    if (decision.arcChanged) {
        m_core->tables().arcChange.call(*this, now.arc);
        setAuthoredStyleSheet(
            m_sessionLabel,
            QStringLiteral("color:#0e1014;background:%1;font-weight:700;border-radius:0;padding:0 5px;").arg(colour));
    }
}

} // namespace quorvane
