// The chart's drawing input: what the owner pushes (drawings, alert lines, touch statistics), the
// tools and how clicks become new drawings (the OHLC magnet and the Shift constraint), selection
// by click and marquee, drags of bodies, edges and anchors, the double-click editors and the keys
// that cancel or delete. The chart never writes the store: it raises requests and shows what its
// owner pushes back with `setLevels`.
#include "chart/ChartDrawingTools.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartView.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartSeries.h"
#include "chart/ChartNavigation.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "levels/DrawingStylePresets.h"
#include "market/CalendarRules.h"
#include "market/PriceText.h"
#include "market/SessionClock.h"
#include "market/SessionTemplate.h"
#include "core/prompt.h"
#include "engine_bridge/ChartV2Workspace.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Shared by the charts of the process, not held per chart. The editors below test the pointer and
// then the one function they need, so a seam that supplies just getText still leaves price edits
// to the real prompt.
const ChartDrawingTools::PromptSeam* gDrawPromptSeam = nullptr;

// Tools whose drawing is finished by a second press. Channel and Pitchfork are absent because
// press counts three clicks for them on its own path, and Zone and Measure because they are
// dragged.
bool drawIsTwoClick(ChartCanvasV3::DrawTool t) {
    using T = ChartCanvasV3::DrawTool;
    return t == T::Trendline || t == T::Fib || t == T::Rect || t == T::RiskReward || t == T::VolumeProfile ||
           t == T::Arrow;
}

// A tool listed here also needs its own case in the one-click switch in press: the default there
// takes the press and builds nothing.
bool drawIsOneClick(ChartCanvasV3::DrawTool t) {
    using T = ChartCanvasV3::DrawTool;
    return t == T::Horizontal || t == T::Avwap || t == T::GannFan || t == T::Text || t == T::Vertical ||
           t == T::PriceLabel;
}

// Distance in pixels from a point to a segment, not to the endless line through it. For the
// segment (0,0)-(10,0) and the point (13,4) the projection gives t = 1.3, which is clamped to 1,
// so the distance runs to the end (10,0) and is 5.
double drawPointSegmentDist(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    // A segment shrunk to a point has no direction to project on and would divide by zero. With t
    // left at 0 the distance is measured to its first end.
    if (len2 >= 1e-6)
        t = std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0, 1.0);
    const double cx = x1 + t * dx, cy = y1 + t * dy;
    return std::hypot(px - cx, py - cy);
}

} // namespace

// Only the pointer is kept, so the seam must outlive its use here. Passing null brings the real
// prompts back.
void ChartDrawingTools::setPromptSeamForTest(const PromptSeam* seam) { gDrawPromptSeam = seam; }

const ChartDrawingTools::PromptSeam* ChartDrawingTools::promptSeam() { return gDrawPromptSeam; }

ChartDrawingTools::ChartDrawingTools(ChartCanvasV3& chart) : m_chart(chart) {}

// ---------------------------------------------------------------- what the owner pushes

void ChartDrawingTools::setLevels(const QList<LevelObject>& levels) {
    m_levels = levels;
    m_chart.overlays().noteSceneObjectsChanged();
    ++m_drawGeneration;
    // The pushed list may lack drawings that are selected or hovered. Their ids are dropped here,
    // otherwise a later Delete would ask the owner to remove a drawing that is gone. With nothing
    // selected or hovered the set of ids need not be built.
    if (m_primarySelectedId != 0 || m_hoveredLevelId != 0 || !m_selectedIds.isEmpty()) {
        QSet<qint64> present;
        for (const LevelObject& o : m_levels)
            present.insert(o.id);
        if (!present.contains(m_primarySelectedId))
            m_primarySelectedId = 0;
        if (!present.contains(m_hoveredLevelId))
            m_hoveredLevelId = 0;
        // erase returns the iterator after the removed entry, so the loop must not step again in
        // that case.
        for (auto it = m_selectedIds.begin(); it != m_selectedIds.end();)
            it = present.contains(*it) ? std::next(it) : m_selectedIds.erase(it);
        // The lead was deleted but others of the group remain, so one of them takes over. key
        // looks at the lead to decide whether Delete has anything to act on, and a group without
        // one would ignore the key. A QSet has no order, so which drawing leads is arbitrary.
        if (m_primarySelectedId == 0 && !m_selectedIds.isEmpty())
            m_primarySelectedId = *m_selectedIds.cbegin();
    }
    m_chart.markDirty();
}

void ChartDrawingTools::setAlertLines(const QList<AlertLine>& lines) {
    m_alertLines = lines;
    // A line in the hand whose rule is no longer drawn (it fired, it was disarmed) is let go: its
    // release must not move, and so arm again, a rule that is done.
    if (!m_alertDragId.isEmpty()) {
        const bool shown = std::any_of(lines.cbegin(), lines.cend(),
                                       [this](const AlertLine& line) { return line.first == m_alertDragId; });
        // Moved can be kept or cleared here but not set, so a drag whose line vanished stays
        // unmoved even if a later push brings the line back. It has to be settled before the loop
        // below, which reads it.
        m_alertDragMoved = m_alertDragMoved && shown;
        m_alertDragGone = !shown;
        // The pushed list carries the stored price of the line being dragged. The price in the
        // hand is written over it, so the line does not jump back under the pointer when a push
        // arrives in mid-drag.
        for (AlertLine& line : m_alertLines)
            if (line.first == m_alertDragId && m_alertDragMoved)
                line.second = m_alertDragPrice;
    }
    m_chart.overlays().noteSceneObjectsChanged();
    m_chart.markDirty();
}

void ChartDrawingTools::setLevelTouchSummaries(const QHash<qint64, LevelTouchSummary>& summaries) {
    m_levelTouchSummaries = summaries;
    ++m_drawGeneration;
    m_chart.markDirty();
}

// Makes one drawing the whole selection, or empties it for id 0. The methods here keep the lead
// either 0 or a member of m_selectedIds, and code that changes one of the two must keep the other
// in step.
void ChartDrawingTools::selectOnly(qint64 id) {
    m_primarySelectedId = id;
    m_selectedIds.clear();
    if (id != 0)
        m_selectedIds.insert(id);
    ++m_drawGeneration;
    m_chart.markDirty();
}

void ChartDrawingTools::toggleSelect(qint64 id) {
    if (id == 0)
        return;
    // remove reports whether the id was in the set, so one call both tests and deselects. If the
    // lead itself was taken out, any remaining member replaces it; a newly added drawing becomes
    // the lead.
    if (m_selectedIds.remove(id)) {
        if (m_primarySelectedId == id)
            m_primarySelectedId = m_selectedIds.isEmpty() ? 0 : *m_selectedIds.cbegin();
    } else {
        m_selectedIds.insert(id);
        m_primarySelectedId = id;
    }
    ++m_drawGeneration;
    m_chart.markDirty();
}

void ChartDrawingTools::clearSelection() {
    // Nothing selected means nothing to redraw, so the generation is left alone and the chart is
    // not marked dirty.
    if (m_primarySelectedId == 0 && m_selectedIds.isEmpty())
        return;
    m_primarySelectedId = 0;
    m_selectedIds.clear();
    ++m_drawGeneration;
    m_chart.markDirty();
}

// Asks the owner to delete the drawings and returns how many were asked for, not how many are
// gone. It returns 0 without raising a request when levels are off, the chrome is locked or there
// is nothing to delete.
int ChartDrawingTools::clearAllDrawings() {
    if (!m_chart.levelsEnabled || m_chart.isChromeLocked() || m_levels.isEmpty())
        return 0;
    // The ids are gathered into a list of their own before a signal goes out, because a slot may
    // answer with setLevels and replace m_levels. Drawings without a positive id are left out.
    QList<qint64> ids;
    for (const LevelObject& o : m_levels)
        if (o.id > 0)
            ids.append(o.id);
    if (ids.isEmpty())
        return 0;
    clearSelection();
    ++m_drawGeneration;
    m_chart.markDirty();
    m_chart.update();
    // The chart keeps showing the drawings until the owner has deleted them and pushes the
    // new list back.
    if (ids.size() == 1)
        emit m_chart.events().levelDeleteRequested(ids.front());
    else
        emit m_chart.events().levelDeleteBatchRequested(ids);
    return int(ids.size());
}

// Returns whether a hover was dropped. It does not mark the chart dirty itself, so the caller uses
// the result to decide on a repaint.
bool ChartDrawingTools::clearHover() {
    if (m_hoveredLevelId == 0)
        return false;
    m_hoveredLevelId = 0;
    ++m_hoverGeneration;
    return true;
}

// ---------------------------------------------------------------- tools and placement

int ChartParts::decimalsForTick(double tick) { return quorvane::decimalsForTick(tick); }

void ChartDrawingTools::setDrawTool(ChartDrawTool tool) {
    // Choosing the current tool again changes nothing: a placement under way keeps its anchors and
    // drawToolChanged is not raised, so a toolbar that echoes the signal back does not loop.
    if (tool == m_drawTool)
        return;
    m_drawTool = tool;
    // Anchors already clicked belong to the old tool. If these stayed set, the first click of the
    // next two-click tool would be taken as its second and finish a drawing from a stale anchor.
    m_placing = false;
    m_placementClicks = 0;
    m_measuring = false;
    ++m_drawGeneration;
    m_chart.markDirty();
    m_chart.update();
    // Raised last, so a slot that reads the tool or the placement state finds the new values.
    emit m_chart.events().drawToolChanged(tool);
}

// The setting is read on first use and then kept in memory. With no stored value the magnet is on.
bool ChartDrawingTools::magnetOn() const {
    if (!m_magnetLoaded) {
        m_magnetOn = QSettings().value(QStringLiteral("chart/magnet_ohlc"), true).toBool();
        m_magnetLoaded = true;
    }
    return m_magnetOn;
}

void ChartDrawingTools::setMagnetOn(bool on) {
    m_magnetOn = on;
    // Marks the value as loaded, so that a magnetOn call after this one does not read the store
    // again.
    m_magnetLoaded = true;
    QSettings().setValue(QStringLiteral("chart/magnet_ohlc"), on);
}

// ---------------------------------------------------------------- geometry of drawings

double ChartDrawingTools::levelPriceAtY(float y) const {
    const ChartView::Layout lay = m_chart.view().layout();
    // Outside the plot, or with an empty price range, the answer is 0, which callers treat as no
    // price. The negated comparisons also catch NaN, for which a plain <= would be false.
    if (!(lay.plotHeight > 0) || !(lay.shownPriceHi > lay.shownPriceLo) || y < lay.plotTop ||
        y > lay.plotTop + lay.plotHeight)
        return 0;
    const double lo = lay.shownPriceLo, hi = lay.shownPriceHi;
    // On an inverted scale y is mirrored about the middle of the plot, and the rest works as for
    // an upright one. With the plot top at 10 and a height of 200, y = 50 becomes 20 + 200 - 50 =
    // 170.
    if (lay.priceScaleInverted)
        y = 2 * lay.plotTop + lay.plotHeight - y;
    const double t = double(y - lay.plotTop) / double(lay.plotHeight);
    double price;
    if (lay.priceScaleMode == PriceScaleMode::Logarithmic && hi > lo && lo > 0) {
        // On a logarithmic scale equal pixel steps are equal ratios, so the position is
        // interpolated between the logs. Halfway down a range of 100 to 400 this gives 200, where
        // a linear scale would show 250.
        const double Lhi = std::log(std::max(hi, 1e-12)), Llo = std::log(std::max(lo, 1e-12));
        price = std::exp(Lhi - t * std::max(Lhi - Llo, 1e-12));
    } else {
        price = hi - t * chartprice::span(lo, hi);
    }
    // Rounded to the tick grid after the scale is undone: with a tick of 0.25, 101.13 becomes 405
    // ticks, 101.25. Without a known tick the raw price is returned.
    if (m_chart.series().tickSize() > 0)
        price = m_chart.series().tickSize() * std::round(price / m_chart.series().tickSize());
    return price;
}

// The mouse is grabbed while a measurement is dragged, so the pointer leaves the plot over the
// toolbar or the time axis: outside the plot there is no price, and the ruler ran to zero and
// read -100%.
double ChartDrawingTools::measurePriceAtY(float y) const {
    const ChartView::Layout lay = m_chart.view().layout();
    // std::clamp needs its upper bound not below the lower one, which the max keeps true for a
    // plot without height. Such a plot still ends in 0 from levelPriceAtY.
    return levelPriceAtY(std::clamp(y, lay.plotTop, lay.plotTop + std::max(lay.plotHeight, 0.0f)));
}

// The length of one slot in time for the slots past the newest bar; 0 where bars have no fixed
// length (volume bars).
int64_t ChartDrawingTools::futureSlotMs() const { return std::max<int64_t>(m_chart.series().tfDurationMs(), 0); }

// Whether the chart's recent bars all start in the regular session (a cash chart), so that the
// bar after the close is the next session's first; a chart with overnight bars steps on evenly.
bool ChartDrawingTools::barsKeepToSession() const {
    const ChartSeries& series = m_chart.series();
    const auto* r = series.rows();
    const uint64_t count = series.rowCount();
    if (!r || count == 0)
        return false;
    // The scan below runs again just when the newest bar's time or the template changes. The
    // answer is kept in members, as nextSlotStartMs asks for it slot after slot while stepping
    // ahead.
    const int64_t newestMs = ChartSeries::rowTimeMs(r[count - 1].time);
    if (m_sessionReadAtMs != newestMs || m_sessionReadFor != series.sessionTemplate()) {
        m_sessionReadFor = series.sessionTemplate();
        const SessionClock clock(m_sessionReadFor);
        m_sessionOnly = true;
        // Reads back from the newest bar over at most 2000 bars and stops at the first one outside
        // the regular session, since a single such bar settles the answer.
        for (uint64_t i = count, seen = 0; i > 0 && seen < 2000 && m_sessionOnly; --i, ++seen)
            m_sessionOnly = clock.inRegularSession(ChartSeries::rowTimeMs(r[i - 1].time));
        m_sessionReadAtMs = newestMs;
    }
    return m_sessionOnly;
}

// The start of the bar after the one starting at `startMs`, on the exchange's calendar: day bars
// skip the weekend, and on a chart of session bars the bar after the close opens the next
// trading day's session. 0 where bars have no fixed length.
int64_t ChartDrawingTools::nextSlotStartMs(int64_t startMs) const {
    const ChartSeries& series = m_chart.series();
    const int64_t slotMs = futureSlotMs();
    if (slotMs <= 0)
        return 0;
    constexpr int64_t kDayMs = 86400000;
    // Only day and week bars vary in length (a clock change); this runs once a slot ahead on
    // every frame, so a fixed bar is not worked out again.
    const auto barLengthAt = [&](int64_t ms) {
        // The lower bound of 1 ms keeps each step moving forward, which the loops that call this
        // rely on to come to an end.
        return slotMs < kDayMs ? slotMs : std::max<int64_t>(series.effectiveBarLengthMs(ms), 1);
    };
    int64_t next = startMs + barLengthAt(startMs);
    const SessionTemplate* tpl = series.sessionTemplate();
    // Without a template, or with one that trades all day, there is no close to step over and the
    // bars follow one another evenly.
    if (!tpl || tpl->allDay)
        return next;
    const SessionClock clock(tpl);
    const auto localMs = [&](int64_t utcMs) { return utcMs + int64_t(clock.offAt(utcMs / 1000)) * 1000; };
    const auto weekend = [](int64_t localDay) {
        return market::calendar::isWeekend(std::chrono::sys_days{std::chrono::days{localDay}});
    };
    // From Friday's day bar the step lands on Saturday, then Sunday, and after two skips on
    // Monday. The half day added before dividing gives the right date for a bar stamped at
    // midnight UTC: Monday 00:00 UTC is Sunday 19:00 at UTC-5, and twelve hours on it is Monday
    // 07:00. The cap on the count bounds the loop.
    if (slotMs >= kDayMs) {
        // A day bar's date is read at its midday, whether it starts at midnight UTC or local; a
        // week bar is a week on whichever day it starts.
        for (int i = 0; slotMs < 7 * kDayMs && i < 3 && weekend((localMs(next) + kDayMs / 2) / kDayMs); ++i)
            next += barLengthAt(next);
        return next;
    }
    // The cheaper clock test stands first, so the scan of recent bars is needed only where the
    // next slot falls outside the regular session. On a chart with overnight bars that slot is a
    // real bar and is kept.
    if (clock.inRegularSession(next) || !barsKeepToSession())
        return next;
    const int64_t local = localMs(next);
    int64_t day = local / kDayMs;
    // At or after the close the next open is on a later day; before the open it is on the same
    // day. With a close at 16:00, a slot at 16:00 on Friday moves to Saturday, the weekend loop
    // takes it to Monday, and the result is Monday's open.
    if ((local % kDayMs) / 60000 >= tpl->closeMinute)
        ++day;
    while (weekend(day))
        ++day;
    const int64_t openLocal = day * kDayMs + int64_t(tpl->openMinute) * 60000;
    // The offset is looked up by UTC time, but only the local time of the open is known yet. The
    // first lookup treats local time as UTC to get a near guess, and the second reads the offset
    // at that guess, which matters when a clock change lies between the two.
    const int64_t guess = openLocal - int64_t(clock.offAt(openLocal / 1000)) * 1000;
    return openLocal - int64_t(clock.offAt(guess / 1000)) * 1000;
}

// The slot under `x` as a time: the start of the bar there, clamped to the last visible bar; in
// the empty slots of the plot right of the newest bar, the start the bar that many slots on will
// have, so a drawing can be anchored where the trader projects it and lands on that bar once it
// trades.
int64_t ChartDrawingTools::levelTimeAtX(float x) const {
    const ChartView::Layout lay = m_chart.view().layout();
    const auto* r = m_chart.series().rows();
    const uint64_t count = m_chart.series().rowCount();
    if (!r || count == 0 || lay.visibleCount == 0)
        return 0;
    const float w = lay.viewport.slotWidth(lay.plotWidth);
    // The position is in slots, with a fraction, and its floor is the slot under the pointer. The
    // lower bound on the width avoids a division by zero before the plot has been laid out.
    const double pos = lay.viewport.position() + (x - lay.plotLeft) / std::max(double(w), 0.0001);
    const uint64_t idx = uint64_t(std::floor(std::max(pos, 0.0)));
    // With 100 bars and the pointer over slot 102, the walk starts at bar 99 and takes three
    // steps, to the third bar start after the newest. levelTimeToXUnclamped counts the same steps
    // back, so the two must change together or a projected anchor would drift from where it was
    // clicked.
    if (idx >= count && futureSlotMs() > 0 && x <= lay.plotLeft + lay.plotWidth) {
        int64_t t = ChartSeries::rowTimeMs(r[count - 1].time);
        for (uint64_t k = count - 1; k < idx && t > 0; ++k)
            t = nextSlotStartMs(t);
        return t;
    }
    // Over the bars, or right of the plot, the time is that of a bar that exists. The index is
    // held to the last visible bar and to the last row, whichever comes first.
    return ChartSeries::rowTimeMs(r[std::min({idx, lay.visibleFirst + lay.visibleCount - 1, count - 1})].time);
}

// The x of a time, also when it lies off the plot, so that a line to an anchor out of view keeps
// its slope. Whether the point is in view is told apart through inside, not by the returned value.
// Without bars the result is the plot's left edge with inside false.
float ChartDrawingTools::levelTimeToXUnclamped(long long timeMs, const CoordinateMapper& mapper, bool& inside) const {
    const ChartView::Layout lay = m_chart.view().layout();
    float x = 0;
    if (timeMs >= 1 && m_chart.view().externalTimeToX(timeMs, mapper, x)) {
        inside = true;
        return x;
    }
    inside = false;
    const auto* r = m_chart.series().rows();
    const uint64_t count = m_chart.series().rowCount();
    if (!r || count == 0 || lay.visibleCount == 0)
        return lay.plotLeft;
    // Past the newest bar a time stands as many slots on as the bars it is ahead by, as it was
    // anchored; inside the plot it is in view and its handles can be taken.
    const int64_t newestMs = ChartSeries::rowTimeMs(r[count - 1].time), slotMs = futureSlotMs();
    if (slotMs > 0 && timeMs > newestMs) {
        // Count the bar starts to come up to the time, as the slot was picked; far past the plot
        // the rest goes at one slot length a slot.
        double ahead = 0;
        int64_t at = newestMs;
        // Bounds the walk to about as many slots as the plot can hold: a plot 1000 px wide with 10
        // px slots gives 102. A time years ahead then costs no more than one just past the right
        // edge.
        const uint64_t most = uint64_t(lay.plotWidth / std::max(lay.viewport.slotWidth(lay.plotWidth), 0.5f)) + 2;
        for (uint64_t k = 0; k < most; ++k) {
            const int64_t next = nextSlotStartMs(at);
            if (next <= at)
                break;
            // The time falls within this step, so only its share is added. Two whole steps and a
            // time halfway through the third give 2.5 slots ahead. Setting at to the time leaves
            // nothing for the remainder below.
            if (next >= timeMs) {
                ahead += double(timeMs - at) / double(next - at);
                at = timeMs;
                break;
            }
            ahead += 1;
            at = next;
        }
        // What is left after the walk was cut short, counted in plain slot lengths. It adds 0 when
        // the loop reached the time.
        ahead += double(timeMs - at) / double(slotMs);
        // The half slot puts the point on the centre of its bar. With 100 bars, a first position
        // of 50 and 2 slots ahead, it stands 99 - 50 + 0.5 + 2 = 51.5 bar widths from the left.
        x = float(mapper.plotLeft + (double(count - 1) - mapper.firstPos + 0.5 + ahead) * mapper.barWidth);
        inside = x >= lay.plotLeft && x <= lay.plotLeft + lay.plotWidth;
        return x;
    }
    // Any other time is placed on the straight line through the first and last visible bars. If
    // these are 10:00 at x 100 and 11:00 at x 700, then 09:30 is half the span before the first
    // and comes out at x -200.
    const uint64_t f = lay.visibleFirst, l = std::min(f + lay.visibleCount - 1, count - 1);
    const auto xAt = [&](uint64_t i) {
        return float(mapper.plotLeft + (double(i) - mapper.firstPos + 0.5) * mapper.barWidth);
    };
    const float xf = xAt(f);
    const int64_t tf = ChartSeries::rowTimeMs(r[f].time), tl = ChartSeries::rowTimeMs(r[l].time);
    // One visible bar, or two with the same time, gives no scale to extend and would divide by
    // zero.
    if (l <= f || tl <= tf)
        return xf;
    return float(xf + (double(timeMs - tf) / double(tl - tf)) * (xAt(l) - xf));
}

// ---------------------------------------------------------------- placement anchor

bool ChartDrawingTools::resolvePlacementPoint(float x, float y, double& price, int64_t& timeMs, float& sx,
                                          float& sy) const {
    // The outputs are filled from the bare pointer first, so they are usable whatever is returned;
    // true means that a bar price within reach replaced them. The price can be 0 and the time 0
    // where there is none, and callers have to check both.
    price = levelPriceAtY(y);
    timeMs = levelTimeAtX(x);
    const auto* r = m_chart.series().rows();
    const uint64_t count = m_chart.series().rowCount();
    const ChartView::Layout lay = m_chart.view().layout();
    sx = x;
    sy = y;
    // The marker of an earlier snap is cleared before any early return, so it does not linger once
    // the magnet is off, Alt is held or the pointer has left the reach of a bar.
    m_magnetSnapShown = false;
    m_magnetSnapPoint = QPointF(-1, -1);
    // Read once per chart: pointer moves never touch the settings store.
    if (!magnetOn() || (QGuiApplication::keyboardModifiers() & Qt::AltModifier) || !r || count == 0 ||
        lay.visibleCount == 0 || !(lay.plotHeight > 0) || !(lay.shownPriceHi > lay.shownPriceLo))
        return false;
    const CoordinateMapper m = m_chart.view().priceMapper();
    const uint64_t last = std::min(count - 1, lay.visibleFirst + lay.visibleCount - 1);
    const double pos = m.firstPos + (x - m.plotLeft) / std::max(double(m.barWidth), 0.0001);
    const uint64_t row = std::min(uint64_t(std::floor(std::max(0.0, pos))), last);
    double best = 144; // a 12 px radius, squared
    bool found = false;
    double bestPrice = 0;
    int64_t bestTime = 0;
    float bx = 0, by = 0;
    // A narrow bar's neighbours can be nearer to the pointer than the bar in its own slot, so one
    // bar to each side is tried too. The row was limited to the last visible one, and the loop
    // keeps to that bound.
    for (uint64_t i = row > 0 ? row - 1 : 0; i <= std::min(row + 1, last); ++i) {
        // The magnet looks at the smoothed prices whatever the candle style shows.
        const double prices[4] = {r[i].ha_open, r[i].ha_high, r[i].ha_low, r[i].ha_close};
        const float cx = float(m.plotLeft + (double(i) - m.firstPos + 0.5) * m.barWidth);
        for (double p : prices) {
            if (!m_chart.series().takesPrice(p))
                continue;
            const float cy = m.priceToY(p);
            const double d2 = double(cx - x) * double(cx - x) + double(cy - y) * double(cy - y);
            // Squared distances are compared, which spares a root per price. An offset of 5 and 8
            // px gives 89 and snaps, while 9 and 9 px gives 162 and does not. On equal distances
            // the first price found is kept.
            if (d2 < best) {
                best = d2;
                found = true;
                bestPrice = p;
                bestTime = ChartSeries::rowTimeMs(r[i].time);
                bx = cx;
                by = cy;
            }
        }
    }
    if (!found)
        return false;
    price = bestPrice;
    timeMs = bestTime;
    sx = bx;
    sy = by;
    m_magnetSnapPoint = QPointF(bx, by);
    m_magnetSnapShown = true;
    return true;
}

// Holds the second point of a trendline or Fib to a horizontal, vertical or diagonal direction
// from the first, measured in pixels on screen. Callers run it after resolvePlacementPoint because
// it overwrites that result, snap included. On false the outputs are as they came in.
bool ChartDrawingTools::applyShiftConstraint(float x, float y, double& price, int64_t& timeMs, float& sx, float& sy) const {
    const ChartView::Layout lay = m_chart.view().layout();
    if (!m_placing || (m_drawTool != ChartDrawTool::Trendline && m_drawTool != ChartDrawTool::Fib) ||
        !(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) || lay.visibleCount == 0 || !(lay.plotHeight > 0) ||
        !(lay.shownPriceHi > lay.shownPriceLo))
        return false;
    const CoordinateMapper m = m_chart.view().priceMapper();
    bool inside = false;
    // The anchor is stored as time and price and turned back into pixels on each call, since the
    // chart may have been panned or zoomed after the first click. It may lie outside the plot,
    // hence the unclamped x.
    const float ax = levelTimeToXUnclamped(m_anchor1Ms, m, inside);
    const float ay = m.priceToY(m_anchor1Price);
    const float dx = std::abs(x - ax), dy = std::abs(y - ay);
    float nx = x, ny = y;
    // 0.4142 is the tangent of 22.5 degrees, so each direction takes the angles nearest to it. At
    // 100 px across and 30 px up the line is made level; at 100 and 80 it becomes a diagonal with
    // 90 px on both axes.
    if (dy <= 0.4142f * dx) {
        ny = ay;
    } else if (dx <= 0.4142f * dy) {
        nx = ax;
    } else {
        const float d = (dx + dy) / 2;
        nx = ax + (x >= ax ? d : -d);
        ny = ay + (y >= ay ? d : -d);
    }
    // A diagonal evens out the two distances and can push the point past the plot's edge, where
    // levelPriceAtY has no price. The point is brought back inside before it is read.
    nx = std::clamp(nx, lay.plotLeft, lay.plotLeft + lay.plotWidth);
    ny = std::clamp(ny, lay.plotTop, lay.plotTop + lay.plotHeight);
    const double p = levelPriceAtY(ny);
    if (!m_chart.series().takesPrice(p))
        return false;
    price = p;
    timeMs = levelTimeAtX(nx);
    sx = nx;
    sy = ny;
    m_magnetSnapShown = false;
    m_magnetSnapPoint = QPointF(-1, -1);
    return true;
}

void ChartDrawingTools::applyActiveDrawStyle(LevelObject& obj) const {
    const DrawingStylePreset style = DrawingStylePresets::active();
    obj.colorIndex = style.colorIndex;
    obj.lineWidth = style.lineWidth;
    obj.lineStyle = style.lineStyle;
}

// Returns whether the check could be made at all: false means that the row, its price or its place
// on screen is not usable. The outcome is in the other two, snapped for the magnet having caught
// and matched for price and time being those of the bar's high.
bool ChartDrawingTools::magnetSnapsToBarHighForTest(uint64_t row, double& price, bool& snapped, bool& matched) const {
    const ChartView::Layout lay = m_chart.view().layout();
    price = 0;
    snapped = matched = false;
    const auto* r = m_chart.series().rows();
    const uint64_t count = m_chart.series().rowCount();
    if (!r || count == 0 || lay.visibleCount == 0 || !(lay.plotHeight > 0) || !(lay.shownPriceHi > lay.shownPriceLo) ||
        row >= count)
        return false;
    const double h = r[row].ha_high;
    if (!(h > 0))
        return false;
    const CoordinateMapper m = m_chart.view().priceMapper();
    const float x = m.xForRow(double(row)), y = m.priceToY(h);
    if (x < lay.plotLeft || x > lay.plotLeft + lay.plotWidth || y < lay.plotTop || y > lay.plotTop + lay.plotHeight)
        return false;
    int64_t t = 0;
    float sx = 0, sy = 0;
    // The probe stands 2 px right and 3 px below the high, a squared distance of 13, well inside
    // the magnet's 144. It runs the same path as a real press, so the magnet setting and a held
    // Alt key affect it too.
    snapped = resolvePlacementPoint(x + 2, y + 3, price, t, sx, sy);
    matched =
        std::abs(price - h) <= std::max(m_chart.series().tickSize() / 2, 1e-6) && t == ChartSeries::rowTimeMs(r[row].time);
    return true;
}

// Price units per bar for a new Gann fan, taken as the mean range of the last 14 visible bars, or
// fewer near the start. With the first visible row 200 and 50 rows shown, it averages rows 236 to
// 249. Where that gives nothing, the shown price range is spread over the visible bars.
float ChartDrawingTools::gannUnit() const {
    const ChartView::Layout lay = m_chart.view().layout();
    const auto* r = m_chart.series().rows();
    const uint64_t count = m_chart.series().rowCount();
    if (r && count > 0) {
        const uint64_t end = std::min(lay.visibleFirst + lay.visibleCount, count);
        const uint64_t begin = end > 14 ? end - 14 : 0;
        double sum = 0;
        for (uint64_t i = begin; i < end; ++i)
            sum += r[i].ha_high - r[i].ha_low;
        const double mean = end > begin ? sum / double(end - begin) : 0;
        if (mean > 0)
            return float(mean);
    }
    return lay.visibleCount > 0 ? float((lay.shownPriceHi - lay.shownPriceLo) / double(lay.visibleCount)) : 0.0f;
}

// ---------------------------------------------------------------- building a drawing

void ChartDrawingTools::buildAndRequest(LevelObject obj) {
    // The style is read when the drawing is finished, so a preset changed between two clicks still
    // applies. The request is raised before the tool returns to Select, which means that owners
    // hear of the new drawing first and of the tool change after it.
    applyActiveDrawStyle(obj);
    emit m_chart.events().levelCreateRequested(obj);
    setDrawTool(ChartDrawTool::Select);
}

// ---------------------------------------------------------------- hit test

qint64 ChartDrawingTools::levelHitTest(const QPointF& point, int& part) const {
    return hitTest(m_levelHits, point, part);
}

qint64 ChartDrawingTools::hitTest(const QList<LevelHit>& hits, const QPointF& point, int& part) {
    part = 0;
    // The first pass looks at hits with a part, such as edges and anchors, and the second at
    // bodies. A handle thus wins over the body of another drawing that comes earlier in the list.
    // Within a pass the first match is taken.
    for (int pass = 0; pass < 2; ++pass) {
        for (const LevelHit& h : hits) {
            if ((pass == 0) != (h.part != 0))
                continue;
            bool hit;
            if (h.segment)
                hit = drawPointSegmentDist(point.x(), point.y(), h.x1, h.y1, h.x2, h.y2) <= 5.0;
            else
                hit = point.x() >= h.x && point.x() <= h.x + h.w && point.y() >= h.y && point.y() <= h.y + h.h;
            if (hit) {
                part = h.part;
                return h.id;
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------- press

void ChartDrawingTools::endDrag() {
    // Lets go of a drag without raising an edit request, as the requests are raised in release.
    // The state of a placement by clicks is left as it is; cancelPlacement drops that as well.
    m_levelDragMode = 0;
    m_groupDragCopies.clear();
}

void ChartDrawingTools::cancelPlacement() {
    m_levelDragMode = 0;
    m_placing = false;
    m_placementClicks = 0;
    m_groupDragCopies.clear();
}

bool ChartDrawingTools::contextMenuAt(const QPoint& pos, const QPoint& globalAt) {
    int part = 0;
    const qint64 id = levelHitTest(QPointF(pos), part);
    for (const LevelObject& o : std::as_const(m_levels)) {
        if (id == 0 || o.id != id)
            continue;
        // A copy, because the menu stays open for a while and the owner may push a new list
        // meanwhile, which would leave a reference into m_levels dangling. The method returns
        // straight after the menu for the same reason.
        const LevelObject hit = o;
        if (m_selectedIds.size() >= 2 && m_selectedIds.contains(id)) {
            // The group stays selected; the clicked drawing leads it.
            m_primarySelectedId = id;
            ++m_drawGeneration;
            m_chart.markDirty();
        } else {
            selectOnly(id);
        }
        m_chart.update();
        m_chart.showLevelContextMenu(hit, globalAt);
        return true;
    }
    return false;
}

// True means that the press was used up by a drawing action; on false the caller is free to
// navigate. A press outside the plot is refused here, so the steps below can count on a point
// inside it.
bool ChartDrawingTools::press(QMouseEvent* event, const QPoint& at) {
    if (!m_chart.levelsEnabled || m_drawTool == ChartDrawTool::None)
        return false;
    const ChartView::Layout lay = m_chart.view().layout();
    if (at.x() < lay.plotLeft || at.x() > lay.plotLeft + lay.plotWidth || at.y() < lay.plotTop ||
        at.y() > lay.plotTop + lay.plotHeight)
        return false;
    double price = 0;
    int64_t t = 0;
    float sx = float(at.x()), sy = float(at.y());
    resolvePlacementPoint(float(at.x()), float(at.y()), price, t, sx, sy);
    applyShiftConstraint(float(at.x()), float(at.y()), price, t, sx, sy);
    const Qt::KeyboardModifiers mods = event->modifiers();
    m_chart.view().setPointer(at);

    LevelObject obj;
    obj.symbol = m_chart.symbol();
    switch (m_drawTool) {
    case ChartDrawTool::Select: {
        int part = 0;
        const qint64 id = levelHitTest(QPointF(at), part);
        if (id == 0) {
            // Ctrl on empty space prepares a marquee, which starts once the pointer has gone more
            // than 3 px. Until then it is mode 16, and a plain Ctrl click leaves the selection as
            // it was.
            if (mods & Qt::ControlModifier) {
                m_levelDragMode = 16;
                m_dragPressPoint = at;
                m_marqueeCorner = QPointF(at);
                return true;
            }
            clearSelection();
            return false; // the press navigates
        }
        // A modifier click changes membership and arms no drag, so the group can be put together
        // without moving a drawing by accident.
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) {
            toggleSelect(id);
            m_chart.navigation().clearGestureMoved();
            return true;
        }
        // Has to be read before the selection changes below, after which the pressed drawing would
        // look selected in every case.
        const bool wasSelected = id == m_primarySelectedId || m_selectedIds.contains(id);
        // Pressing a member of a group keeps the group and just changes its lead. Selecting it
        // alone would break the group up before it could be dragged.
        if (m_selectedIds.size() >= 2 && m_selectedIds.contains(id))
            m_primarySelectedId = id;
        else
            selectOnly(id);
        if (!wasSelected) {
            // A first click only selects; the next press on it drags.
            logFormatted(LogLevel::Debug, "chartv3 press: level select (id={})", id);
            m_chart.navigation().clearGestureMoved();
            ++m_drawGeneration;
            m_chart.markDirty();
            return true;
        }
        const LevelObject* found = nullptr;
        for (const LevelObject& o : m_levels)
            if (o.id == id)
                found = &o;
        // The hit list and m_levels are separate, and setLevels does not rewrite the hits itself,
        // so a hit may name a drawing that has been taken away. The press is still used up.
        if (!found) {
            ++m_drawGeneration;
            m_chart.markDirty();
            return true;
        }
        const double p = levelPriceAtY(float(at.y()));
        // The distance from the pointer to each price is kept, so the drawing does not jump to the
        // pointer. A zone at 100 and 90 pressed at 96 stores 4 and -6; with the pointer at 98 it
        // stands at 102 and 92.
        m_dragPriceOffsets[0] = found->price1 - p;
        m_dragPriceOffsets[1] = found->price2 - p;
        m_dragTimeOffset = found->kind == LevelKind::Text ? found->t1Ms - levelTimeAtX(float(at.x())) : 0;
        m_dragOriginal = *found;
        m_dragPressPoint = at;
        // Body drags start in a waiting mode, 12 for a horizontal, 13 for a zone and 14 for other
        // kinds, which move turns into 4, 7 and 11 once the pointer has gone far enough. Handles
        // act at once: 5 and 6 are the two prices of a zone, and 7 + part gives 8 to 10 for the
        // first to third anchor, so part 2 is mode 9.
        if (found->kind == LevelKind::Horizontal)
            m_levelDragMode = 12;
        else if (found->kind == LevelKind::Zone)
            m_levelDragMode = part == 1 ? 5 : part == 2 ? 6 : 13;
        else
            m_levelDragMode = part >= 1 && part <= 3 ? 7 + part : 14;
        m_groupDragCopies.clear();
        // Copies of the group are taken for body drags alone; a handle reshapes just the drawing
        // it belongs to. An empty m_groupDragCopies is how move and release tell a single drag
        // from a group one, so it is cleared first.
        if (m_levelDragMode >= 12 && m_levelDragMode <= 14 && m_selectedIds.size() >= 2 && m_selectedIds.contains(id)) {
            m_dragAnchorPrice = p;
            for (const LevelObject& o : m_levels)
                if (m_selectedIds.contains(o.id))
                    m_groupDragCopies.insert(o.id, o);
        }
        ++m_drawGeneration;
        m_chart.markDirty();
        return true;
    }
    case ChartDrawTool::Zone:
        m_levelDragMode = 1;
        m_dragAnchorPrice = price;
        m_dragPressPoint = at;
        return true;
    case ChartDrawTool::Measure:
        // The ruler starts with both ends at the press and reads the pointer itself, without the
        // magnet.
        m_measuring = true;
        m_measureStartPrice = m_measureEndPrice = measurePriceAtY(float(at.y()));
        m_measureStartMs = m_measureEndMs = levelTimeAtX(float(at.x()));
        m_levelDragMode = 2;
        m_dragPressPoint = at;
        ++m_drawGeneration;
        m_chart.markDirty();
        return true;
    default:
        break;
    }

    if (drawIsOneClick(m_drawTool)) {
        switch (m_drawTool) {
        case ChartDrawTool::Horizontal:
            // With no usable price the press is taken but builds nothing, and the tool stays
            // chosen, so the user can click again. The time checks in the other cases work the
            // same way, 0 being no time.
            if (!m_chart.series().takesPrice(price))
                return true;
            obj.kind = LevelKind::Horizontal;
            obj.price1 = price;
            break;
        case ChartDrawTool::Avwap:
            if (t < 1)
                return true;
            obj.kind = LevelKind::Avwap;
            obj.t1Ms = t;
            obj.price1 = price;
            break;
        case ChartDrawTool::GannFan:
            if (t < 1)
                return true;
            obj.kind = LevelKind::GannFan;
            obj.t1Ms = t;
            obj.price1 = price;
            // The fan's unit is stored with the drawing, so its angles do not follow later changes
            // in volatility or zoom. The fixed format writes 1.25 as 1.250000 and avoids an
            // exponent.
            obj.paramsJson = QStringLiteral("{\"unit\":%1,\"angles\":511}").arg(double(gannUnit()), 0, 'f', 6);
            break;
        case ChartDrawTool::Text:
        case ChartDrawTool::PriceLabel:
            if (t < 1 || !m_chart.series().takesPrice(price))
                return true;
            obj.kind = LevelKind::Text;
            obj.t1Ms = t;
            obj.price1 = price;
            obj.alertArmed = false;
            // Both tools make the same kind of drawing. A price label differs by having its note
            // filled in with the price as clicked, which is plain text from then on.
            if (m_drawTool == ChartDrawTool::PriceLabel)
                obj.note = numtext::number(price, 'f', m_chart.decimalsForTick(m_chart.series().tickSize()));
            break;
        case ChartDrawTool::Vertical:
            if (t < 1)
                return true;
            obj.kind = LevelKind::Vertical;
            obj.t1Ms = t;
            obj.price1 = price;
            obj.alertArmed = false;
            break;
        default:
            return true;
        }
        buildAndRequest(obj);
        return true;
    }

    if (drawIsTwoClick(m_drawTool)) {
        if (!m_placing) {
            // The first click just stores the anchor, already snapped by the magnet if one was in
            // reach. The anchor survives panning because it is held as price and time.
            m_anchor1Price = price;
            m_anchor1Ms = t;
            m_placing = true;
            ++m_drawGeneration;
            m_chart.markDirty();
            return true;
        }
        obj.price1 = m_anchor1Price;
        obj.t1Ms = m_anchor1Ms;
        obj.price2 = price;
        obj.t2Ms = t;
        switch (m_drawTool) {
        case ChartDrawTool::Trendline:
            obj.kind = LevelKind::Trendline;
            break;
        case ChartDrawTool::Fib:
            obj.kind = LevelKind::Fib;
            break;
        case ChartDrawTool::Rect:
            obj.kind = LevelKind::Rect;
            break;
        case ChartDrawTool::Arrow:
            obj.kind = LevelKind::Arrow;
            break;
        case ChartDrawTool::VolumeProfile:
            obj.kind = LevelKind::VolumeProfile;
            obj.paramsJson = QStringLiteral("{\"rows\":24,\"va\":70}");
            break;
        case ChartDrawTool::RiskReward:
            obj.kind = LevelKind::RiskReward;
            // The third price lies on the other side of the first, twice as far from it as the
            // second: 100 and 95 give 110, and 100 and 105 give 90.
            obj.price3 = obj.price1 + 2 * (obj.price1 - obj.price2);
            break;
        default:
            break;
        }
        // Cleared before the request goes out, so a slot that looks at the chart does not find a
        // placement still under way.
        m_placing = false;
        buildAndRequest(obj);
        return true;
    }

    if (m_drawTool == ChartDrawTool::Channel || m_drawTool == ChartDrawTool::Pitchfork) {
        // Two clicks are stored and the third builds the drawing, with the clicks kept in the
        // order they were made. The counter stands at 0, 1 or 2 between presses and returns to 0
        // before the request is raised.
        if (m_placementClicks == 0) {
            m_anchor1Price = price;
            m_anchor1Ms = t;
            m_placementClicks = 1;
        } else if (m_placementClicks == 1) {
            m_anchor2Price = price;
            m_anchor2Ms = t;
            m_placementClicks = 2;
        } else {
            obj.kind = m_drawTool == ChartDrawTool::Channel ? LevelKind::Channel : LevelKind::Pitchfork;
            obj.price1 = m_anchor1Price;
            obj.t1Ms = m_anchor1Ms;
            obj.price2 = m_anchor2Price;
            obj.t2Ms = m_anchor2Ms;
            obj.price3 = price;
            obj.t3Ms = t;
            m_placementClicks = 0;
            buildAndRequest(obj);
            return true;
        }
        ++m_drawGeneration;
        m_chart.markDirty();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- moves

bool ChartDrawingTools::move(QMouseEvent* event, const QPoint& at) {
    // Only a drag armed by press is handled, and only with the left button down. Otherwise the
    // move is left to the caller.
    if (m_levelDragMode == 0 || !(event->buttons() & Qt::LeftButton))
        return false;
    // The first price stays as pressed, and the second is read from the pointer at release, so
    // nothing but the pointer has to be updated here.
    if (m_levelDragMode == 1) {
        m_chart.view().setPointer(at);
        ++m_drawGeneration;
        m_chart.markDirty();
        return true;
    }
    if (m_levelDragMode == 2) {
        m_measureEndPrice = measurePriceAtY(float(at.y()));
        m_measureEndMs = levelTimeAtX(float(at.x()));
        m_chart.view().setPointer(at);
        ++m_drawGeneration;
        m_chart.markDirty();
        return true;
    }
    const int dx = at.x() - m_dragPressPoint.x(), dy = at.y() - m_dragPressPoint.y();
    // Small shakes of the hand during a click are not a drag: 2 and 2 px make 2.8 and are ignored,
    // while 3 and 1 px make 3.2 and count. Without this a click on a selected drawing could move
    // it and raise an edit.
    const bool beyond = std::hypot(double(dx), double(dy)) > 3.0;
    if (m_levelDragMode >= 12 && m_levelDragMode <= 14) {
        if (!beyond) {
            m_chart.view().setPointer(at);
            return true;
        }
        if (m_levelDragMode <= 13 && std::abs(dx) > std::abs(dy)) {
            // A level or zone dragged sideways pans the chart instead.
            logFormatted(LogLevel::Debug, "chartv3: level body drag -> pan handoff");
            // Mode 0 makes later moves return false at the top, so they reach the navigation that
            // now owns the gesture. The pan starts from the pressed x and the present y: the way
            // already gone sideways counts, the way up or down does not.
            m_levelDragMode = 0;
            m_groupDragCopies.clear();
            m_drawingHoverCursor = false;
            m_chart.navigation().startChartDrag(QPoint(m_dragPressPoint.x(), at.y()));
            return true;
        }
        // The waiting mode becomes the moving one and the same event goes on to the code below, so
        // the drawing follows from the first move past the threshold.
        m_levelDragMode = m_levelDragMode == 12 ? 4 : m_levelDragMode == 13 ? 7 : 11;
    }
    if (m_levelDragMode == 15 || m_levelDragMode == 16) {
        if (m_levelDragMode == 16 && beyond)
            m_levelDragMode = 15;
        m_marqueeCorner = QPointF(at);
        m_chart.view().setPointer(at);
        if (m_levelDragMode == 15) {
            ++m_hoverGeneration;
            m_chart.markDirty();
        }
        return true;
    }
    // Modes 4 to 11: only the chart's copy changes until the release.
    const double p = levelPriceAtY(float(at.y()));
    const int64_t tx = levelTimeAtX(float(at.x()));
    // Two readings of the pointer are used. The plain price and time move whole bodies, which keep
    // their distance to the pointer, while the snapped ones place edges and anchors, which should
    // land on a bar's price.
    double sp = 0;
    int64_t st = 0;
    float sx = 0, sy = 0;
    resolvePlacementPoint(float(at.x()), float(at.y()), sp, st, sx, sy);
    const int mode = m_levelDragMode;
    if (!m_groupDragCopies.isEmpty() && (mode == 4 || mode == 7 || mode == 11)) {
        if (m_chart.series().takesPrice(p)) {
            // The shift is measured from the press and applied to the copies taken then, not added
            // to the last position. Pressed at 96 and now at 98, drawings at 100 and 50 go to 102
            // and 52, and repeated moves gather no rounding. A list pushed in mid-drag is brought
            // back in line by the next move.
            const double delta = p - m_dragAnchorPrice;
            for (LevelObject& o : m_levels) {
                const auto it = m_groupDragCopies.constFind(o.id);
                if (it == m_groupDragCopies.constEnd())
                    continue;
                switch (o.kind) {
                case LevelKind::Zone:
                case LevelKind::Trendline:
                case LevelKind::Fib:
                case LevelKind::Rect:
                case LevelKind::Pitchfork:
                case LevelKind::Channel:
                case LevelKind::RiskReward:
                case LevelKind::VolumeProfile:
                    o.price1 = it->price1 + delta;
                    o.price2 = it->price2 + delta;
                    break;
                case LevelKind::Horizontal:
                case LevelKind::GannFan:
                case LevelKind::Text:
                    o.price1 = it->price1 + delta;
                    break;
                default:
                    break;
                }
            }
        }
    } else {
        for (LevelObject& o : m_levels) {
            if (o.id != m_primarySelectedId)
                continue;
            switch (mode) {
            case 4:
                if (m_chart.series().takesPrice(p))
                    o.price1 = p + m_dragPriceOffsets[0];
                break;
            case 5:
                if (m_chart.series().takesPrice(sp))
                    o.price1 = sp;
                break;
            case 6:
                if (m_chart.series().takesPrice(sp))
                    o.price2 = sp;
                break;
            case 7:
            case 11:
                if (m_chart.series().takesPrice(p)) {
                    o.price1 = p + m_dragPriceOffsets[0];
                    o.price2 = p + m_dragPriceOffsets[1];
                }
                break;
            case 8:
                // A note is held wherever it was grabbed, so both offsets from the press apply.
                // The first anchor of other kinds goes to the snapped point itself. Price and time
                // are checked apart, so one can move while the other stays.
                if (o.kind == LevelKind::Text) {
                    if (m_chart.series().takesPrice(p))
                        o.price1 = p + m_dragPriceOffsets[0];
                    if (tx >= 1)
                        o.t1Ms = tx + m_dragTimeOffset;
                } else {
                    if (m_chart.series().takesPrice(sp))
                        o.price1 = sp;
                    if (st >= 1)
                        o.t1Ms = st;
                }
                break;
            case 9:
                if (m_chart.series().takesPrice(sp))
                    o.price2 = sp;
                if (st >= 1)
                    o.t2Ms = st;
                break;
            case 10:
                if (m_chart.series().takesPrice(sp))
                    o.price3 = sp;
                if (st >= 1)
                    o.t3Ms = st;
                break;
            default:
                break;
            }
            break;
        }
    }
    m_chart.view().setPointer(at);
    ++m_drawGeneration;
    m_chart.markDirty();
    return true;
}

// ---------------------------------------------------------------- release

bool ChartDrawingTools::release(const QPoint& at) {
    const int mode = m_levelDragMode;
    if (mode == 0)
        return false;
    // The mode is cleared before the work below, since the requests can lead the owner back into
    // setLevels or other calls here, which should not find a drag still running.
    m_levelDragMode = 0;
    m_chart.navigation().clearGestureMoved();
    if (mode == 1) {
        double p2 = 0;
        int64_t t = 0;
        float sx = 0, sy = 0;
        resolvePlacementPoint(float(at.x()), float(at.y()), p2, t, sx, sy);
        // A zone must be taller than one tick (prices are already on the tick grid).
        const double tick = m_chart.series().tickSize() > 0 ? m_chart.series().tickSize() : 0;
        // The small factor absorbs rounding error in the subtraction: with a tick of 0.25, 100 to
        // 100.25 is refused and 100 to 100.50 makes a zone. When the test fails no request is
        // raised and the Zone tool stays chosen for another try.
        if (m_chart.series().takesPrice(m_dragAnchorPrice) && m_chart.series().takesPrice(p2) &&
            std::abs(m_dragAnchorPrice - p2) > tick * (1 + 1e-9)) {
            LevelObject obj;
            obj.symbol = m_chart.symbol();
            obj.kind = LevelKind::Zone;
            obj.price1 = m_dragAnchorPrice;
            obj.price2 = p2;
            buildAndRequest(obj);
        }
    } else if (mode == 2) {
        // m_measuring stays set, so the ruler remains readable after the button is let go. It ends
        // with a change of tool or with Escape.
        m_measureEndPrice = measurePriceAtY(float(at.y()));
        m_measureEndMs = levelTimeAtX(float(at.x()));
    } else if (mode == 15) {
        QRectF box = QRectF(QPointF(m_dragPressPoint), m_marqueeCorner).normalized();
        // QRectF reports no intersection for a rectangle without width or height, so a marquee
        // drawn as a straight line is given 1 px. Level and upright segments are widened below for
        // the same reason.
        box.setWidth(std::max(box.width(), 1.0));
        box.setHeight(std::max(box.height(), 1.0));
        QSet<qint64> picked;
        qint64 lastAdded = 0;
        for (const LevelHit& h : m_levelHits) {
            if (h.id == 0)
                continue;
            QRectF r = h.segment ? QRectF(QPointF(h.x1, h.y1), QPointF(h.x2, h.y2)).normalized().adjusted(-1, -1, 1, 1)
                                 : QRectF(h.x, h.y, h.w, h.h);
            // A drawing can have several hits, for its body and its handles, and is counted once.
            // A segment is tested by its bounding rectangle, not along the line itself.
            if (r.intersects(box) && !picked.contains(h.id)) {
                picked.insert(h.id);
                lastAdded = h.id;
            }
        }
        // The marquee replaces the selection instead of adding to it, so one that touches nothing
        // leaves nothing selected. The drawing found last becomes the lead.
        m_selectedIds = picked;
        m_primarySelectedId = lastAdded;
        ++m_drawGeneration;
        m_chart.markDirty();
    } else if (mode == 16) {
        ++m_hoverGeneration;
    } else if (mode >= 4 && mode <= 11) {
        if (!m_groupDragCopies.isEmpty()) {
            // The two lists run in step, the state before and after at the same index. Drawings
            // that did not move are left out, and a drag that ends where it began raises no
            // request.
            QList<LevelObject> before, after;
            for (const LevelObject& o : m_levels) {
                const auto it = m_groupDragCopies.constFind(o.id);
                if (it == m_groupDragCopies.constEnd())
                    continue;
                if (o.price1 != it->price1 || o.price2 != it->price2) {
                    before.append(*it);
                    after.append(o);
                }
            }
            if (!after.isEmpty())
                emit m_chart.events().levelEditBatchRequested(before, after);
        } else {
            for (const LevelObject& o : m_levels)
                if (o.id == m_primarySelectedId) {
                    // Compared with the state at the press, so that dragging a drawing away and
                    // back does not count as an edit.
                    const LevelObject& a = m_dragOriginal;
                    if (o.id != a.id || o.price1 != a.price1 || o.price2 != a.price2 || o.price3 != a.price3 ||
                        o.t1Ms != a.t1Ms || o.t2Ms != a.t2Ms || o.t3Ms != a.t3Ms)
                        emit m_chart.events().levelEditRequested(o);
                    // Leaves the loop right after the request, since the owner may have answered
                    // it by replacing the list being walked.
                    break;
                }
        }
        m_groupDragCopies.clear();
    } else if (mode >= 12 && mode <= 14) {
        // The pointer did not get past the threshold, so this was a click on a selected drawing:
        // nothing moved and no edit is requested.
        m_groupDragCopies.clear();
    }
    if (mode != 15 && mode != 16)
        ++m_drawGeneration;
    m_chart.markDirty();
    m_chart.update();
    return true;
}

// ---------------------------------------------------------------- hover

void ChartDrawingTools::hover(const QPoint& at) {
    if (!m_chart.levelsEnabled)
        return;
    // The placement preview follows the pointer. It is drawn in the scene tail over the cached
    // base, but its ghost lines reach beyond the crosshair's damage, so the whole frame is shown.
    if (m_drawTool != ChartDrawTool::Select && m_drawTool != ChartDrawTool::None)
        m_chart.markDirty();
    int part = 0;
    const qint64 id = levelHitTest(QPointF(at), part);
    // Moving along the same drawing counts as a change too, because the anchor kept here has to
    // follow the pointer. A change of hover raises its own generation and leaves the one for the
    // drawings alone.
    if (id != m_hoveredLevelId ||
        (id != 0 && (std::abs(at.x() - m_hoverAnchor.x()) > 0.5 || std::abs(at.y() - m_hoverAnchor.y()) > 0.5))) {
        m_hoveredLevelId = id;
        m_hoverAnchor = QPointF(at);
        ++m_hoverGeneration;
        m_chart.markDirty();
    }
    if (id != 0 && m_drawTool == ChartDrawTool::Select) {
        // The flag records that the hand cursor was set here. The cursor is then set once per
        // hover, and it is taken away only if this code put it there.
        if (!m_drawingHoverCursor) {
            m_drawingHoverCursor = true;
            m_chart.setCursor(Qt::PointingHandCursor);
        }
    } else if (m_drawingHoverCursor) {
        m_drawingHoverCursor = false;
        m_chart.unsetCursor();
    }
}

// ---------------------------------------------------------------- double click and editors

bool ChartDrawingTools::doubleClick(const QPoint& at, const QPoint& globalAt) {
    if (!m_chart.levelsEnabled)
        return false;
    int part = 0;
    const qint64 id = levelHitTest(QPointF(at), part);
    if (id == 0)
        return false;
    for (const LevelObject& o : m_levels) {
        if (o.id != id)
            continue;
        // Copied before an editor or menu opens, as a push from the owner while it is open would
        // replace the list that o refers to.
        const LevelObject copy = o;
        selectOnly(id);
        if (copy.kind == LevelKind::Horizontal)
            editLevelPrice(copy);
        else if (copy.kind == LevelKind::Fib)
            editFibRatios(copy);
        else if (copy.kind == LevelKind::Text)
            editTextNote(copy);
        else // kinds without a direct editor open the drawing's own menu
            m_chart.showLevelContextMenu(copy, globalAt);
        return true;
    }
    return false;
}

void ChartDrawingTools::editLevelPrice(const LevelObject& obj) {
    // The symbol's own decimals at the level's price: two decimals would round a 6E or ZN level
    // on OK and move it, and a SHIB level to nothing.
    const int d = m_chart.decimalsForTick(m_chart.series().tickAt(obj.price1));
    // One unit of the last decimal shown, 0.01 for two decimals. It also sets what counts as
    // untouched: a level at 100.128 appears as 100.13, a difference of 0.002 and less than half a
    // unit, so OK leaves it where it is.
    const double least = std::pow(10.0, -d);
    bool ok = false;
    const QString title = tr_("Edit Level Price"), label = tr_("Price:");
    // A contract that trades below zero takes a level there too (crude at -37.63).
    const bool belowZero = m_chart.series().takesPrice(-1);
    const double lowest = belowZero ? -1e9 : least;
    const double value =
        gDrawPromptSeam && gDrawPromptSeam->getDouble
            ? gDrawPromptSeam->getDouble(title, label, obj.price1, lowest, 1e9, d, &ok)
            : prompt::getDouble(&m_chart, title, label, obj.price1, lowest, 1e9, d, &ok, Qt::WindowFlags(), 1.0);
    if (!ok)
        return;
    // The prompt's range alone is not enough: where prices below zero are allowed it runs through
    // 0, and a seam may return any number.
    if (!m_chart.series().takesPrice(value) || !std::isfinite(value)) {
        if (belowZero)
            logFormatted(LogLevel::Warn, "chartv3: level price {} refused (must not be 0)", value);
        else
            logFormatted(LogLevel::Warn, "chartv3: level price {} refused (must be above 0)", value);
        return;
    }
    // OK on an untouched value neither moves the level nor re-arms its alert.
    if (std::abs(value - obj.price1) <= least / 2)
        return;
    // The edit goes into a copy, and m_levels keeps the old price until the owner pushes the
    // change back.
    LevelObject edited = obj;
    edited.price1 = value;
    emit m_chart.events().levelEditRequested(edited);
}

void ChartDrawingTools::editTextNote(const LevelObject& obj) {
    bool ok = false;
    const QString title = tr_("Chart Note"), label = tr_("Note text:");
    const QString text = gDrawPromptSeam && gDrawPromptSeam->getText
                             ? gDrawPromptSeam->getText(title, label, obj.note, &ok)
                             : prompt::getText(&m_chart, title, label, QLineEdit::Normal, obj.note, &ok);
    // A note of nothing but blanks is treated like Cancel, so emptying the text does not erase the
    // note. Blanks around real text are kept.
    if (!ok || text.trimmed().isEmpty())
        return;
    LevelObject edited = obj;
    edited.note = text;
    emit m_chart.events().levelEditRequested(edited);
}

void ChartDrawingTools::editFibRatios(const LevelObject& obj) {
    // The stored parameters are read whole and only the ratios are changed, so other keys in the
    // object survive the edit. Text that does not parse gives an empty object.
    QJsonObject params;
    if (!obj.paramsJson.isEmpty())
        params = QJsonDocument::fromJson(obj.paramsJson.toUtf8()).object();
    QStringList shown;
    const QJsonArray stored = params.value(QStringLiteral("ratios")).toArray();
    if (!stored.isEmpty()) {
        for (const QJsonValue& v : stored)
            shown.append(QString::number(v.toDouble(), 'g', 6));
    } else {
        // Shown as a starting point when the drawing has no ratios of its own. Pressing OK on them
        // stores them in the drawing.
        shown = {"0", "23.6", "38.2", "50", "61.8", "78.6", "100", "127.2", "161.8", "261.8"};
    }
    bool ok = false;
    const QString title = tr_("Fib Ratios"), label = tr_("Ratios in percent, comma separated:");
    const QString initial = shown.join(QStringLiteral(", "));
    const QString answer = gDrawPromptSeam && gDrawPromptSeam->getText
                               ? gDrawPromptSeam->getText(title, label, initial, &ok)
                               : prompt::getText(&m_chart, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return;
    // The comma separates values, so decimals need a point: 61,8 is read as the two ratios 61 and
    // 8. Empty pieces, as after a trailing comma, are dropped.
    const QStringList parts = answer.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QJsonArray taken;
    for (const QString& part : parts) {
        if (taken.size() >= 24)
            break;
        bool num = false;
        const double v = part.trimmed().toDouble(&num);
        if (num && std::isfinite(v) && v > -1000 && v < 10000)
            taken.append(v);
    }
    // Tells a mistake from a reset. An answer such as abc has a part but no number and changes
    // nothing, while an empty answer has no parts and goes on to remove the stored ratios.
    if (!parts.isEmpty() && taken.isEmpty())
        return;
    if (taken.isEmpty())
        params.remove(QStringLiteral("ratios"));
    else
        params.insert(QStringLiteral("ratios"), taken);
    LevelObject edited = obj;
    // An object with no keys left is written as an empty string, not as {}, the same as a drawing
    // without parameters.
    edited.paramsJson =
        params.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    emit m_chart.events().levelEditRequested(edited);
}

// ---------------------------------------------------------------- keys

bool ChartDrawingTools::key(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && m_primarySelectedId != 0) {
        if (m_selectedIds.size() >= 2) {
            // The ids are copied out before clearSelection empties the set they come from. The
            // selection goes first so that the list the owner pushes back meets no stale ids.
            const QList<qint64> ids(m_selectedIds.cbegin(), m_selectedIds.cend());
            clearSelection();
            m_chart.update();
            emit m_chart.events().levelDeleteBatchRequested(ids);
        } else {
            const qint64 id = m_primarySelectedId;
            m_primarySelectedId = 0;
            m_selectedIds.clear();
            ++m_drawGeneration;
            m_chart.markDirty();
            m_chart.update();
            emit m_chart.events().levelDeleteRequested(id);
        }
        event->accept();
        return true;
    }
    if (key != Qt::Key_Escape)
        return false;
    // Escape works in steps: it first drops a placement, a ruler or a chosen tool, then a marquee.
    // When there is none of these it returns false, and the key is left to the caller.
    const bool toolActive = m_drawTool != ChartDrawTool::Select && m_drawTool != ChartDrawTool::None;
    if (m_placing || m_placementClicks > 0 || m_measuring || m_levelDragMode == 1 || m_levelDragMode == 2 ||
        toolActive) {
        m_placing = false;
        m_placementClicks = 0;
        m_measuring = false;
        if (m_levelDragMode == 1 || m_levelDragMode == 2)
            m_levelDragMode = 0;
        m_magnetSnapShown = false;
        m_magnetSnapPoint = QPointF(-1, -1);
        // Set directly because setDrawTool does nothing when the tool is already Select, yet the
        // state above still has to be cleared and redrawn. The signal then has to be raised here,
        // and only if the tool really changed.
        m_drawTool = ChartDrawTool::Select;
        ++m_drawGeneration;
        m_chart.markDirty();
        m_chart.update();
        if (toolActive)
            emit m_chart.events().drawToolChanged(ChartDrawTool::Select);
        event->accept();
        return true;
    }
    // A marquee, waiting or drawn, is dropped without being evaluated, so the selection from
    // before it stays.
    if (m_levelDragMode == 15 || m_levelDragMode == 16) {
        m_levelDragMode = 0;
        ++m_hoverGeneration;
        m_chart.markDirty();
        m_chart.update();
        event->accept();
        return true;
    }
    return false;
}

} // namespace quorvane
