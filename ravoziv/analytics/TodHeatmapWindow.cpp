// The time-of-day P&L heat map; see TodHeatmapWindow.h.
#include "analytics/TodHeatmapWindow.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTimer>

#include "analytics/AnalyticsPaint.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/TradeStore.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

using analyticspaint::edges;

// Two timers share the work: one checks the store every kPeriodMs, the other only repaints, so the
// freshness text and the current-hour outline advance without reading the journal. The closing
// recompute fills the grid before the first paint.
TodHeatmapWindow::TodHeatmapWindow(QWidget* parent, TradeStore* store)
    : QWidget(parent), m_store(store ? store : &TradeStore::instance()), m_zone(QTimeZone::systemTimeZone()),
      m_recomputeTimer(new QTimer(this)), m_repaintTimer(new QTimer(this)) {
    setMinimumSize(820, 360);
    // Qt no longer clears the background, so paintEvent has to cover the whole rectangle on each
    // pass, even where it returns early.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The signal's argument is dropped: a close rebuilds the whole grid instead of adding one
    // trade to it.
    connect(m_store, &TradeStore::tradeClosed, this, [this](qint64) { recompute(); });
    connect(m_store, &TradeStore::storeReset, this, &TodHeatmapWindow::recompute);
    connect(m_recomputeTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refreshIfBookMoved();
    });
    m_recomputeTimer->start(kPeriodMs);
    connect(m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_repaintTimer->start(1000);
    recompute();
}

// The grid holds sums, not close times, so another zone's buckets cannot be derived from it and
// the trades are read again.
void TodHeatmapWindow::setTimeZone(const QTimeZone& zone) {
    m_zone = zone;
    recompute();
}

QString TodHeatmapWindow::dayLabel(int weekday) {
    static const char* const kNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (weekday < 0 || weekday > 6)
        return {};
    const QString code = currentLocale();
    if (code == QLatin1String("en"))
        return QString::fromLatin1(kNames[weekday]);
    // Qt numbers weekdays 1 Monday to 7 Sunday, so row 0 asks for day 1.
    const QString name = QLocale(code).dayName(weekday + 1, QLocale::ShortFormat);
    // Arabic has no short weekday names: its "short" ones are the whole names with their article
    // ("الثلاثاء"), wider than the days' column. Calendars set them without it ("ثلاثاء").
    const QString article = QStringLiteral("\u0627\u0644");
    // The length test leaves at least two letters once the two-letter article is cut.
    if (code == QLatin1String("ar") && name.startsWith(article) && name.size() > article.size() + 1)
        return name.mid(article.size());
    return name;
}

// The build counter keeps the initial version 0 from passing for a finished build. With the store
// gone, the QPointer is null and recompute empties the grid.
void TodHeatmapWindow::refreshIfBookMoved() {
    // The whole journal is read again only when the book moved; otherwise the grid stands, as
    // fresh as it is.
    if (m_store && m_recomputes > 0 && m_store->bookVersion() == m_bookVersion) {
        // An unchanged version proves the grid current, so its age counts from this check, not
        // from the last rebuild.
        m_lastComputed = OwnStamp::now();
        update();
        return;
    }
    recompute();
}

void TodHeatmapWindow::recompute() {
    ++m_recomputes;
    // Taken before the trades are read: a change arriving during the read leaves an older version
    // here, and the next check rebuilds.
    if (m_store)
        m_bookVersion = m_store->bookVersion();
    // Cleared first because trades are added onto the sums; otherwise each rebuild would count
    // them again.
    m_grid = {};
    if (m_store) {
        TradeFilter closedOnly;
        closedOnly.includeOpen = false;
        closedOnly.excludeDrills = true;
        for (const RoundTripTrade& t : m_store->trades(closedOnly)) {
            // A close time of 0 would otherwise land in the first hours of 1970 as if it were a
            // real trade.
            if (t.closeMs <= 0)
                continue;
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(t.closeMs, m_zone);
            if (!at.isValid())
                continue;
            // A trade closed on Wednesday at 14:35 in m_zone goes to row 2, column 14; the minutes
            // are dropped.
            journalstats::addClosedTrade(m_grid, at.date().dayOfWeek() - 1, at.time().hour(), t.netPnl);
        }
    }
    m_lastComputed = OwnStamp::now();
    update();
}

void TodHeatmapWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    analyticspaint::beginPaint(p, rect(), kBg);
    const int width = this->width();
    const int height = this->height();
    const int64_t now = fixedOrWallNowMs();
    const bool any = m_grid.anyTrade();
    const dense::StatusText fresh = dense::freshnessStatus(m_lastComputed, true, QString());
    dense::panelHeader(p, width, tr_("TIME-OF-DAY P&L HEATMAP"), any ? fresh.text : tr_("NO TRADES"),
                       any ? fresh.colour : kTextMuted);
    if (!any) {
        dense::honestEmpty(p, edges(16, width - 17, 22, height - 1),
                           tr_("No closed trades yet - fill some orders to map your edge by hour."));
        return;
    }
    const int k = dense::sectionBanner(p, 10, 26, width - 20, tr_("CLOSED P&L BY DAY x HOUR"));
    const int gw = width - 114;
    const int gh = height - 41 - 72;
    // Below these limits a column would be narrower than 10 pixels or a row lower than 14, so only
    // the header and banner are drawn.
    if (gw < 240 || gh < 98)
        return;
    const int cw = gw / 24;
    const int ch = gh / 7;
    // Figures need columns of at least 28 pixels and rows of at least 20. At the minimum 820 x
    // 360, gw is 706 and gh 247, giving 29 by 35.
    const bool numbers = gw > 671 && gh > 139;
    const QDateTime nowLocal = QDateTime::fromMSecsSinceEpoch(now, m_zone);
    // An invalid time gives -1 for both today and hourNow, which the outline checks below rely on.
    const int today = nowLocal.date().dayOfWeek() - 1;
    const int hourNow = nowLocal.time().hour();

    QFont label = p.font();
    label.setPointSizeF(8.5);
    label.setWeight(QFont::Bold);
    QFont cell = label;
    cell.setWeight(QFont::Normal);
    QFont total = label;
    total.setPointSizeF(9);
    // The grid is a table: an Arabic desk reads it from the right, the days' names at the right
    // edge, the first hour beside them and the days' totals at the left. Every box is laid out
    // left to right and placed through the span; the figures keep their sign in front.
    const dense::TableSpan span = dense::tableSpan(p, 0, width);
    p.setFont(label);
    for (int i = 0; i < 24; ++i) {
        p.setPen(i == hourNow ? kAccent : kAccentDim);
        p.drawText(span.box(edges(48 + i * cw, 47 + (i + 1) * cw, k + 2, k + 15)), Qt::AlignCenter, QString::number(i));
    }
    p.setPen(kAccent);
    p.drawText(span.box(edges(24 * cw + 48, 24 * cw + 103, k + 2, k + 15)), Qt::AlignCenter, tr_("DOW"));
    for (int d = 0; d < 7; ++d) {
        const int y = k + 16 + d * ch;
        p.setFont(label);
        p.setPen(d == today ? kAccent : kAccentDim);
        // A day's name longer than its column is set smaller, not cut by the cells.
        dense::fittedCaption(p, span.box(edges(10, 43, y, y + ch - 1)), span.align(Qt::AlignRight | Qt::AlignVCenter),
                             dayLabel(d), 0.6);
        for (int h = 0; h < 24; ++h) {
            // With cw = 29 the first cell spans x 49 to 75 and the next starts at 78, leaving a
            // two-pixel gap.
            const QRect c = span.box(edges(49 + h * cw, 49 + (h + 1) * cw - 3, y + 1, y + ch - 2));
            dense::heatCellSigned(p, c, m_grid.cellPnl[d][h], m_grid.scaleMax);
            // An hour without trades stays blank, while one whose trades cancel out shows "+0".
            if (numbers && m_grid.cellCount[d][h] > 0) {
                p.setFont(cell);
                p.setPen(kTextPrimary);
                dense::fittedFigure(p, c, Qt::AlignCenter, numtext::asprintf("%+.0f", m_grid.cellPnl[d][h]));
            }
        }
        const QRect dt = span.box(edges(24 * cw + 49, 24 * cw + 102, y + 1, y + ch - 2));
        // A day sums up to 24 cells, so its shade is set against four times the cells' scale: with
        // scaleMax 500, a total of 1000 is measured against 2000.
        dense::heatCellSigned(p, dt, m_grid.dayPnl[d], 4 * m_grid.scaleMax);
        p.setFont(total);
        p.setPen(kTextPrimary);
        // Drawn even when numbers is false, since this column keeps its 54 pixels at any window
        // width.
        dense::fittedFigure(p, dt, Qt::AlignCenter, numtext::asprintf("%+.0f", m_grid.dayPnl[d]));
    }
    p.setPen(QPen(kAccent, 1));
    p.setBrush(Qt::NoBrush);
    // Drawn after the cells so their fills cannot cover it; the lines run in the gaps around the
    // column.
    if (hourNow >= 0)
        p.drawRect(
            span.box(QRect(QPoint(48 + hourNow * cw, k + 16), QPoint(46 + (hourNow + 1) * cw, k + 14 + 7 * ch))));
    if (today >= 0 && today < 7) {
        const int yt = k + 16 + today * ch;
        // Unlike the hour's outline, this one reaches across the totals column.
        p.drawRect(span.box(QRect(QPoint(48, yt), QPoint(24 * cw + 102, yt + ch - 2))));
    }
    const int yh = k + 20 + 7 * ch;
    p.setFont(label);
    p.setPen(kAccent);
    dense::fittedCaption(p, span.box(edges(10, 43, yh, yh + 17)), span.align(Qt::AlignRight | Qt::AlignVCenter),
                         tr_("HR"), 0.6);
    for (int h = 0; h < 24; ++h) {
        const QRect c = span.box(edges(49 + h * cw, 49 + (h + 1) * cw - 3, yh, yh + 17));
        // Hour totals use the same fourfold scale as the day totals, so both kinds of total
        // compare by shade.
        dense::heatCellSigned(p, c, m_grid.hourPnl[h], 4 * m_grid.scaleMax);
        if (numbers) {
            p.setFont(cell);
            p.setPen(kTextPrimary);
            dense::fittedFigure(p, c, Qt::AlignCenter, numtext::asprintf("%+.0f", m_grid.hourPnl[h]));
        }
    }
    dense::legendFooter(p, rect(),
                        tr_("closed P&L bucketed by (day, hour) - DOW col = per-day, HR row = per-hour - "
                            "amber = now"),
                        {{tr_("loss"), kShort}, {tr_("gain"), kLong}});
}

} // namespace quorvane
