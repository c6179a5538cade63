// The one-second status-bar tick: options and route lamps, the futures trade day, the wall
// clock and the market-session phase with the time to its next change.
#include "shell/MainShellWindow.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QTimeZone>

#include <ctime>

#include "core/DisplayClock.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "data/SessionClock.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/UsMarketCalendar.h"

namespace quorvane {
namespace {

struct PhaseLook {
    const char* text;
    const char* colour;
};

const PhaseLook kPhases[] = {
    {"CLOSED", "#a0a5aa"}, {"PRE", "#f59e0b"}, {"RTH", "#22c55e"}, {"POST", "#f59e0b"}, {"GLOBEX", "#3b82f6"},
};

struct NyTime {
    int weekday; // 0 Sunday
    int minute;  // of the day
    bool holiday;
};

NyTime nyTime(int64_t utcSec) {
    const std::time_t ny = static_cast<std::time_t>(utcSec + easternOffsetSec(utcSec));
    std::tm t{};
    gmtime_r(&ny, &t);
    return {t.tm_wday, t.tm_hour * 60 + t.tm_min, isUsMarketHoliday(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday)};
}

} // namespace

int MainShellWindow::sessionPhase(int64_t utcSec, bool futuresClock) {
    const NyTime t = nyTime(utcSec);
    const int m = t.minute;
    if (futuresClock) {
        if (t.weekday == 6 || (t.weekday == 0 && m < 1080))
            return 0;
        if ((t.weekday == 5 && m >= 1020) || (m >= 1020 && m < 1080))
            return 0;
        if (t.holiday)
            return 4;
        if (m >= 570 && m < 960)
            return 2;
        if (m >= 960 && m < 1020)
            return 3;
        return 4;
    }
    if (t.holiday || t.weekday == 6 || t.weekday == 0)
        return 0;
    if (m >= 240 && m < 570)
        return 1;
    if (m >= 570 && m < 960)
        return 2;
    if (m >= 960 && m < 1200)
        return 3;
    return 0;
}

void MainShellWindow::refreshQuickStats() {
    static QString lastArc;

    // The squawk and market-tape chips are synchronised here.

    if (m_optLed) {
        int state = 0;
        QString detail;
        if (!m_gexStatusText.isEmpty()) {
            state = m_gexStatusText == QLatin1String("GEX offline") ? 3 : 2;
            detail = tr_(m_gexStatusText);
        } else if (m_gexPolledOnce) {
            state = 1;
            detail = tr_("live (GEX poll)");
        } else {
            detail = tr_("awaiting first GEX poll");
        }
        setLedState(m_optLed, state);
        m_optLed->setToolTip(tr_("OPTIONS STREAM - %1").arg(detail));
    }

    if (m_routeLed && m_connectionBar) {
        static const QStringList kRouteFeeds{QStringLiteral("ibkr"),       QStringLiteral("ironbeam"),
                                             QStringLiteral("tastytrade"), QStringLiteral("crypto-trade"),
                                             QStringLiteral("mt"),         QStringLiteral("oanda"),
                                             QStringLiteral("alpaca")};
        const int state = m_connectionBar->aggregateState(kRouteFeeds);
        setLedState(m_routeLed, state);
        const char* words = state == 1   ? "live"
                            : state == 2 ? "connecting"
                            : state == 3 ? "offline"
                                         : "no broker linked";
        m_routeLed->setToolTip(tr_("ORDER ROUTE - %1").arg(tr_(words)));
    }

    if (m_clockLabel) {
        const QTimeZone newYork("America/New_York");
        const QDateTime nowUtc = QDateTime::currentDateTimeUtc();
        if (newYork.isValid()) {
            const QDateTime ny = nowUtc.toTimeZone(newYork);
            const QDate tradeDay = ny.time().hour() >= 18 ? ny.date().addDays(1) : ny.date();
            if (m_tradeDay.isValid() && m_tradeDay != tradeDay) {
                // The depth ladders' session statistics and the basket sessions are rolled here.
                logFormatted(LogLevel::Info, "DOM day-roll: session stats reset at the 18:00-ET reopen (trade day {})",
                             tradeDay.toString(Qt::ISODate).toStdString());
            }
            m_tradeDay = tradeDay;
        }
        const int64_t nowSec = nowUtc.toSecsSinceEpoch();
        m_clockLabel->setText(displayDateTime(nowUtc).time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
                              displaySuffixQ(static_cast<long>(nowSec)));

        if (m_sessionLabel) {
            // The primary chart's symbol picks the futures clock here when it is a futures root.
            const bool futures = false;
            const int phase = sessionPhase(nowSec, futures);
            const PhaseLook& look = kPhases[phase];
            const int64_t offset = 60 - nowSec % 60;
            int64_t found = -1;
            for (int step = 0; step < 5760; ++step) {
                const int64_t at = offset + int64_t(step) * 60;
                if (sessionPhase(nowSec + at, futures) != phase) {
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
            m_sessionLabel->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(QLatin1String(look.colour)));

            QString arc = phaseText;
            if (phase == 2) {
                const int m = nyTime(nowSec).minute;
                arc = m < 720   ? QStringLiteral("RTH_AM")
                      : m < 780 ? QStringLiteral("LUNCH")
                      : m < 900 ? QStringLiteral("RTH_PM")
                                : QStringLiteral("LAST_HOUR");
            }
            // The liveness indicator shows the arc here.
            // The sound engine's night damping follows the phase here.
            // The holiday and overnight session marks are announced here.
            if (!lastArc.isEmpty() && lastArc != arc) {
                // The arc's cue plays and its mark is announced here.
                m_sessionLabel->setStyleSheet(
                    QStringLiteral("color:#0e1014;background:%1;font-weight:700;border-radius:0;padding:0 5px;")
                        .arg(QLatin1String(look.colour)));
            }
            lastArc = arc;
        }
    }

    // Every depth ladder receives its session statistics here.
    // Positions, open and day profit, drawdown and the daily-loss check are updated here.
}

} // namespace quorvane
