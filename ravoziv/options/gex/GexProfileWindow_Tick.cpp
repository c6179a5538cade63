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
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace quorvane {
namespace {

constexpr int kGexTickMs = 1000;
// The header pill turns "STALE" this long after the book's time, and its colour follows the
// weekend of the exchange's standard-time day (five hours behind UTC).
constexpr int64_t kGexStaleAfterMs = 300001;
constexpr int64_t kGexDayMs = 86400000;
constexpr int64_t kGexWeekendZoneMs = 5 * 3600000LL;
constexpr int64_t kGexPosHistEveryMs = 300000;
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
    return m_historyMode && (m_view == 0 || m_view == 1 || m_view == 4) && width >= 700;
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
    body.add(uint64_t(displayClockGeneration()));
    if (m_view == 5)
        for (const gexprofile::StatRow& r :
             gexprofile::measuredRows(m_rvThrottle, m_throttleReadings, m_throttleSinceMs, m_throttleMin, m_throttleMax,
                                      QColor::fromRgba(m_theme.fgDimmed)))
            body.add(qHash(r.label)).add(qHash(r.value)).add(r.colour.rgba());
    keys.body = body.h;
    keys.spot = shownSpot();
    return keys;
}

double GexProfileWindow::shownSpot() const {
    return m_lastPrice > 0 ? m_lastPrice : (m_summary.spot > 0 ? m_summary.spot : 0);
}

bool GexProfileWindow::spotBands(double from, double to, QRegion* damage) const {
    // A readout under the pointer is drawn over the picture with the spot in it.
    if (!(from > 0) || !(to > 0) || !m_hoverReady || m_historyShown || m_hoverActive || showsHistory(width()))
        return false;
    const gexprofile::PlotLayout& L = m_layout;
    // The window the paint would take with the new spot, from the same inputs and held window.
    gexprofile::WindowInputs wi;
    wi.view = m_view;
    wi.sortedStrikes = m_strikes;
    std::sort(wi.sortedStrikes.begin(), wi.sortedStrikes.end(),
              [](const GexStrike& a, const GexStrike& b) { return a.strike < b.strike; });
    wi.spotPrice = to;
    wi.levels = m_levels;
    wi.wallTrail = m_wallTrail;
    wi.sessionPath = m_sessionPath;
    wi.projection = m_projection;
    wi.zoom = m_zoom;
    wi.pan = m_pan;
    double lo = 0, hi = 0;
    if (!gexprofile::priceWindow(wi, &lo, &hi))
        return false;
    gexprofile::HeldWindow held = m_heldWindow;
    const gexprofile::PixelWindow window = gexprofile::pixelWindow(lo, hi, L.height(), &held);
    if (window.lo != m_priceLo || window.hi != m_priceHi)
        return false;

    const int W = width();
    const int H = height();
    const bool wide = W >= 700;
    const auto yOf = [&](double price) { return L.top + (m_priceHi - price) / (m_priceHi - m_priceLo) * L.height(); };
    // The status strip's spot chip.
    *damage += QRect(0, kGexHeaderHeight, W, L.stripBottom - kGexHeaderHeight + 2);
    // The line across the plot and, on a narrow panel, its tag at the plot's edge; a wide panel's
    // tag stands at the same height in the column right of the plot unless a level's pushed it.
    double highest = 1e18;
    for (const double spot : {from, to}) {
        const double y = yOf(spot);
        highest = std::min(highest, y);
        *damage += QRect(0, int(std::floor(y)) - 10, W, 21);
    }
    if (wide) {
        // Each tag is pushed down only by those above it, and none rises above the strip's
        // edge: the tags above both places stay.
        const int top = int(std::floor(std::max(highest, double(L.stripBottom + 9)))) - 9;
        *damage += QRect(L.right + 2, top, W - L.right - 2, H - top);
        // The statistics box names the spot (its width follows its widest figure), and the
        // projection view's caption says where the spot stands on its axis.
        if (!m_statBoxRect.isEmpty())
            *damage += QRect(L.left, m_statBoxRect.top(), L.width() + 1, m_statBoxRect.height() + 1);
        if (m_view == 5)
            *damage += QRect(0, L.top - 27, W, 13);
    }
    *damage &= QRegion(rect());
    return true;
}

void GexProfileWindow::repaintWhereChanged(int64_t now) {
    const TickKeys keys = tickKeys(now);
    if (keys.body != m_paintedKeys.body) {
        markContentDirty();
        return;
    }
    QRegion damage;
    if (keys.spot != m_paintedKeys.spot && !spotBands(m_paintedKeys.spot, keys.spot, &damage)) {
        markContentDirty();
        return;
    }
    if (keys.header != m_paintedKeys.header)
        damage += QRect(0, 0, width(), kGexHeaderHeight);
    markContentDamaged(damage);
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
    if ((m_view == 1 || m_view == 4) && !m_posHistInFlight)
        sooner(m_posHistFetchedAtMs > 0 ? m_posHistFetchedAtMs + kGexPosHistEveryMs - now : 0);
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
