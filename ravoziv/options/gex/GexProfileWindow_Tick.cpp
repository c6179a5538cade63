// The gamma profile panel's one-second tick and what it draws again. The tick keeps the session
// path, the positioning statistics and the volatility reading current; the picture is drawn again
// only when something it shows changed, and the timer sleeps while nothing it reads can change
// (a desk left open on the panel otherwise repaints it whole every second for nothing).
#include "options/gex/GexProfileWindow.h"

#include "chart/FrameKey.h"
#include "core/DisplayClock.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QHideEvent>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace quorvane {
namespace {

constexpr int kGexTickMs = 1000;
// The header pill turns "STALE" this long after the book's time, and its colour follows the
// weekend of the exchange's standard-time day (five hours behind UTC).
constexpr int64_t kGexStaleAfterMs = 300001;
constexpr int64_t kGexDayMs = 86400000;
constexpr int64_t kGexWeekendZoneMs = 5 * 3600000LL;
// The header band the pill stands in.
constexpr int kGexHeaderHeight = 22;
// A volatility reading needs this many samples over this span: before that each reading is the
// same refusal, and only the projection view shows it.
constexpr qsizetype kGexReadingSamples = 120;
constexpr int64_t kGexReadingSpanMs = 600000;

bool gexShotSwitch() { return qEnvironmentVariableIsSet("QUORVANE_GEXPROFILESHOT"); }

} // namespace

void GexProfileWindow::setAlertsArmed(bool armed) {
    const bool shown = armed && gammaAlertsAvailable();
    if (shown == m_alertsArmed)
        return;
    m_alertsArmed = shown;
    // The button says it: the picture changes with it.
    repaintContent();
}

void GexProfileWindow::redrawTimes() {
    if (tickKeys(nowMs()).body != m_paintedKeys.body)
        repaintContent();
}

bool GexProfileWindow::showsHistory(int width) const {
    return m_ladderHistory.active() && (m_view == 0 || m_view == 1 || m_view == 4) && width >= 700;
}

int64_t GexProfileWindow::summaryUpdatedMs(bool* ok) const {
    if (m_summary.updatedAt != m_parsedUpdatedAt) {
        m_parsedUpdatedAt = m_summary.updatedAt;
        QDateTime t = QDateTime::fromString(m_parsedUpdatedAt, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QDateTime::fromString(m_parsedUpdatedAt, Qt::ISODate);
        m_parsedUpdatedOk = t.isValid();
        m_parsedUpdatedMs = t.isValid() ? t.toMSecsSinceEpoch() : 0;
    }
    *ok = m_parsedUpdatedOk;
    return m_parsedUpdatedMs;
}

GexProfileWindow::TickKeys GexProfileWindow::tickKeys(int64_t now) const {
    TickKeys keys;
    const gexprofile::Pill pill =
        gexprofile::headerPill(showsHistory(width()), m_view, m_summary.updatedAt, now, gexShotSwitch());
    keys.header = FrameKey().add(qHash(pill.text)).add(pill.colour.rgba()).h;
    FrameKey body;
    body.add(uint64_t(m_sessionPath.size()));
    for (const QPointF& pt : m_sessionPath)
        body.addD(pt.x()).addD(pt.y());
    body.addD(m_lastPrice).add(uint64_t(displayClockGeneration()));
    if (m_view == 5)
        for (const gexprofile::StatRow& r :
             gexprofile::measuredRows(m_rvThrottle, m_throttleReadings, m_throttleSinceMs, m_throttleMin, m_throttleMax,
                                      QColor::fromRgba(m_theme.fgDimmed)))
            body.add(qHash(r.label)).add(qHash(r.value)).add(r.colour.rgba());
    keys.body = body.h;
    return keys;
}

void GexProfileWindow::repaintWhereChanged(int64_t now) {
    const TickKeys keys = tickKeys(now);
    if (keys.body != m_paintedKeys.body)
        markContentDirty();
    else if (keys.header != m_paintedKeys.header)
        markContentDamaged(QRect(0, 0, width(), kGexHeaderHeight));
}

int64_t GexProfileWindow::nextTickInMs(int64_t now) const {
    if (!isVisible())
        return -1;
    // The engine's bars move the path any second; the projection view shows the reading's
    // sample count and span, which move with every print and every second; and once a reading
    // can be taken, each second's reading widens the range the view shows.
    const bool readingPossible = m_summary.hasTotalGex && m_rvSamples.size() >= kGexReadingSamples &&
                                 m_rvSamples.last().timeMs - m_rvSamples.first().timeMs >= kGexReadingSpanMs;
    if ((m_engine && !m_sessionPathExternal) || m_view == 5 || readingPossible)
        return kGexTickMs;
    int64_t due = -1;
    const auto sooner = [&due](int64_t in) {
        in = std::max<int64_t>(0, in);
        due = due < 0 ? in : std::min(due, in);
    };
    if ((m_view == 1 || m_view == 4) && !m_posHist.inFlight())
        sooner(m_posHist.dueInMs());
    bool ok = false;
    const int64_t updated = summaryUpdatedMs(&ok);
    if (ok && !showsHistory(width()) && m_view != 3 && !gexShotSwitch()) {
        if (now - updated < kGexStaleAfterMs)
            sooner(updated + kGexStaleAfterMs - now);
        else if (now > kGexWeekendZoneMs)
            sooner(((now - kGexWeekendZoneMs) / kGexDayMs + 1) * kGexDayMs + kGexWeekendZoneMs - now);
    }
    return due;
}

void GexProfileWindow::planTick(bool fromTick) {
    const int64_t in = nextTickInMs(nowMs());
    if (in < 0) {
        m_tickTimer->stop();
        return;
    }
    const int ms = int(std::min<int64_t>(in, INT_MAX / 2));
    // A running second keeps its phase; a later moment waits for the tick that comes sooner.
    if (m_tickTimer->isActive() && (fromTick ? m_tickTimer->interval() == ms : m_tickTimer->remainingTime() <= ms))
        return;
    m_tickTimer->setTimerType(ms == kGexTickMs ? Qt::CoarseTimer : Qt::PreciseTimer);
    m_tickTimer->start(ms);
}

void GexProfileWindow::hideEvent(QHideEvent* event) {
    PerfPanel::hideEvent(event);
    m_header = hdr::HeaderCache();
    m_keptButtons = KeptButtons();
    m_keptBody = KeptBody();
    // The path's strokes are megabytes at a high pixel ratio; shown again, one is stroked anew.
    m_sessionPathLayer.drop();
}

void GexProfileWindow::onTick() {
    if (!isVisible()) {
        // Shown again, the panel is painted anew, and that paint sets the tick going.
        m_tickTimer->stop();
        return;
    }
    recompute();
    maybeRefreshPosHist();
    updateThrottle();
    repaintWhereChanged(nowMs());
    planTick(true);
}

} // namespace quorvane
