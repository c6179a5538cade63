// The one-second status-bar tick, run as the core's ordered tick steps: options and route
// lamps, the futures trade day, the wall clock and the market-session phase with the time to
// its next change. The market rules come from the market group.
#include "shell/MainShellWindow.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>

#include "core/DisplayClock.h"
#include "core/InlineStyleSheets.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "shell/AppCore.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/ShellTables.h"

namespace quorvane {
namespace {

struct PhaseLook {
    const char* text;
    const char* colour;
};

// Indexed by SessionPhase.
const PhaseLook kPhases[] = {
    {"CLOSED", "#a0a5aa"}, {"PRE", "#f59e0b"}, {"RTH", "#22c55e"}, {"POST", "#f59e0b"}, {"GLOBEX", "#3b82f6"},
};

QDate toQDate(std::chrono::year_month_day d) {
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

} // namespace

void MainShellWindow::refreshQuickStats() {
    ShellTables& t = m_core->tables();
    using W = MainShellWindow;
    t.quickStats.fill(QuickStatsStep::OptionsLamp, [](W& w) {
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
    t.quickStats.fill(QuickStatsStep::RouteLamp, [](W& w) {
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
    t.quickStats.fill(QuickStatsStep::Clock, [](W& w) {
        if (!w.m_clockLabel)
            return;
        const QDateTime nowUtc = QDateTime::currentDateTimeUtc();
        const int64_t nowSec = nowUtc.toSecsSinceEpoch();
        const QDate tradeDay = toQDate(futuresTradeDay(nowSec));
        if (w.m_tradeDay.isValid() && w.m_tradeDay != tradeDay) {
            w.m_core->tables().tradeDayRoll.call(w, tradeDay);
            logFormatted(LogLevel::Info, "DOM day-roll: session stats reset at the 18:00-ET reopen (trade day {})",
                         tradeDay.toString(Qt::ISODate).toStdString());
        }
        w.m_tradeDay = tradeDay;
        w.m_clockLabel->setText(displayDateTime(nowUtc).time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
                                displaySuffixQ(static_cast<long>(nowSec)));
        w.refreshSessionLabel(nowSec);
    });
    t.quickStats.call(*this);
}

void MainShellWindow::refreshSessionLabel(int64_t nowSec) {
    static QString lastArc;
    if (!m_sessionLabel)
        return;
    // Cash clock until a chart symbol that is a futures root picks the futures clock.
    const bool futures = false;
    const int phase = sessionPhaseAt(nowSec, futures, isUsMarketHoliday);
    const PhaseLook& look = kPhases[phase];
    const int64_t offset = 60 - nowSec % 60;
    int64_t found = -1;
    for (int step = 0; step < 5760; ++step) {
        const int64_t at = offset + int64_t(step) * 60;
        if (sessionPhaseAt(nowSec + at, futures, isUsMarketHoliday) != phase) {
            found = at;
            break;
        }
    }
    const QString phaseText = QLatin1String(look.text);
    if (found >= 0)
        m_sessionLabel->setToolTip(tr_("%1 — next change in %2h %3m (%4)")
                                       .arg(phaseText)
                                       .arg(found / 3600)
                                       .arg((found / 60) % 60)
                                       .arg(futures ? tr_("futures clock") : tr_("cash clock")));
    else
        m_sessionLabel->setToolTip(phaseText);
    m_sessionLabel->setText(phaseText);
    setAuthoredStyleSheet(m_sessionLabel, QStringLiteral("color:%1;font-weight:600;").arg(QLatin1String(look.colour)));

    QString arc = phaseText;
    if (phase == PhaseRegular) {
        const int m = newYorkTime(nowSec).minute;
        arc = m < 720   ? QStringLiteral("RTH_AM")
              : m < 780 ? QStringLiteral("LUNCH")
              : m < 900 ? QStringLiteral("RTH_PM")
                        : QStringLiteral("LAST_HOUR");
    }
    m_core->tables().sessionArc.call(*this, phase, arc);
    if (!lastArc.isEmpty() && lastArc != arc) {
        m_core->tables().arcChange.call(*this, arc);
        setAuthoredStyleSheet(
            m_sessionLabel, QStringLiteral("color:#0e1014;background:%1;font-weight:700;border-radius:0;padding:0 5px;")
                                .arg(QLatin1String(look.colour)));
    }
    lastArc = arc;
}

} // namespace quorvane
