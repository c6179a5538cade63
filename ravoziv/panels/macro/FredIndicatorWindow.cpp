// The single-indicator chart's data, zoom and hover; see FredIndicatorWindow.h. The picture is
// in FredIndicatorWindow_Paint.cpp.
#include "panels/macro/FredIndicatorWindow.h"

#include "core/Translation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/ChartHover.h"
#include "panels/kit/FeedStatus.h"
#include "panels/macro/macro.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace chart_rows {

// Fetches one indicator's series on a timer, copies each reply into the fields the picture is
// drawn from, and turns mouse input into a zoom and a hovered point. Small bodies are read in
// place and larger ones go through m_prepare; both end in apply(). Replies and failures raise one
// shared counter, so a reply overtaken by a later outcome is dropped. Zoom and hover are indices
// into m_spark, and shownWindow() fits the stored zoom to the current series each time it is
// asked.
int roundHalfAway(double v) { return int(std::lround(v)); }

} // namespace chart_rows

// A reply read into its document: the JSON work, which for a long history with compare lines
// is the costly part, needs nothing of the window and runs where the size of the reply says.
struct FredIndicatorWindow::PreparedReply {
    // The counter's value when the body arrived; apply() compares it with m_replySeq.
    uint64_t seq = 0;
    bool isObject = false;
    macro::SeriesDocument document;
};

namespace {

FredIndicatorWindow::PreparedReply prepareReply(const QJsonDocument& reply, uint64_t seq) {
    FredIndicatorWindow::PreparedReply out;
    out.seq = seq;
    // An array or an unreadable body gives an empty object here, so the one test for emptiness
    // catches these and a bare {} alike.
    const QJsonObject object = reply.object();
    out.isObject = !object.isEmpty();
    if (out.isObject)
        out.document = macro::readSeriesDocument(object);
    return out;
}

} // namespace

// The chart rectangle starts inverted (left 0, right -1), which inHitArea() reads as no chart, so
// the mouse hits nothing until a real rectangle is set.
FredIndicatorWindow::FredIndicatorWindow(EngineHandle* engine, const QString& endpoint, const QString& title,
                                         QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_endpoint(endpoint), m_title(title), m_statusText(QStringLiteral("Loading\u2026")),
      m_chartRect(QPoint(0, 0), QPoint(-1, -1)) {
    setMinimumSize(300, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held and hovering would find no point.
    setMouseTracking(true);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &FredIndicatorWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &FredIndicatorWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &FredIndicatorWindow::refresh);
    m_prepare.wire(this, [this](const std::shared_ptr<PreparedReply>& reply) { apply(*reply); });
    m_refreshTimer->start(kRefreshMs);
    // Asks at once, since the timer first fires a whole kRefreshMs from now.
    m_fetcher->fetch(m_endpoint, kTimeoutMs);
}

void FredIndicatorWindow::refresh() { m_fetcher->fetch(m_endpoint, kTimeoutMs); }

void FredIndicatorWindow::onFetched(const QByteArray& body) {
    // Numbered on arrival, before any reading: if body 5 is still being read when small body 6 is
    // applied, 5 comes back to a counter of 6 and is dropped.
    const uint64_t seq = ++m_replySeq;
    if (body.size() < kInlineParseBytes) {
        apply(prepareReply(PanelDataFetcher::replyDocument(body), seq));
        return;
    }
    // The fetcher has read a large body on the pool already: only the series are left to read.
    if (std::optional<QJsonDocument> read = PanelDataFetcher::deliveredDocument(body)) {
        // The job holds its own document and number, so it reads nothing of the window while it
        // runs.
        m_prepare.submit([document = *read, seq] { return prepareReply(document, seq); });
        return;
    }
    m_prepare.submit([body, seq] { return prepareReply(QJsonDocument::fromJson(body), seq); });
}

// Rebuilds the three lists with one entry per date text, so an index means the same point in each.
// A text that is no date is shown as sent and keeps its place with an invalid date.
void FredIndicatorWindow::relabel() {
    m_longLabels.clear();
    m_shortLabels.clear();
    m_pointDates.clear();
    m_labelsLocale = currentLocale();
    // In a language that writes the date long, a series printed once a month or less often
    // names its prints by month: the day adds nothing there and would not fit the period
    // column. English keeps the day, as the sheet has always shown it.
    const bool byMonth = m_labelsLocale != QLatin1String("en") && macro::cadenceOf(m_changeText, m_sub) >= 3;
    const QString shortFormat = byMonth ? QStringLiteral("MMM yy") : QStringLiteral("d MMM yy");
    for (const QString& text : std::as_const(m_dateTexts)) {
        const QDate date = macro::pointDate(text);
        m_longLabels.append(date.isValid() ? uiDate(date, QStringLiteral("MMM yyyy")) : text);
        m_shortLabels.append(date.isValid() ? uiDate(date, shortFormat) : text);
        m_pointDates.append(date);
    }
}

void FredIndicatorWindow::apply(const PreparedReply& reply) {
    if (reply.seq != m_replySeq)
        return;
    if (!reply.isObject) {
        // The previous series and figures stay as they were; only the status and error change.
        onFetchFailed(feed::badJsonText());
        return;
    }
    const macro::SeriesDocument& d = reply.document;
    // An optional figure is kept as a number and a flag. The 0 only fills the gap, so check the
    // flag before showing the number.
    m_value = d.value.value_or(0);
    m_hasValue = d.value.has_value();
    m_prefix = d.prefix;
    m_suffix = d.suffix;
    m_sub = d.sub;
    m_decimals = d.decimals;
    m_change = d.mom.value_or(0);
    m_hasChange = d.mom.has_value();
    m_changeText = d.momText;
    m_yoyPct = d.yoyPct.value_or(0);
    m_hasYoy = d.yoyPct.has_value();
    m_avgLabel = d.avgLabel.value_or(QStringLiteral("3M AVG"));
    m_avg = d.avg.value_or(0);
    m_hasAvg = d.avg.has_value();
    // A range needs both ends; one alone counts as none.
    m_hasRange = d.rangeLo && d.rangeHi;
    m_rangeLo = m_hasRange ? *d.rangeLo : 0;
    m_rangeHi = m_hasRange ? *d.rangeHi : 0;
    m_upIsGood = d.upIsGood.value_or(true);
    m_spark = d.spark;
    m_dateTexts = d.sparkDates;
    // Must follow m_sub, m_changeText and m_dateTexts, which it reads for the cadence and the
    // labels.
    relabel();
    m_compare.clear();
    for (const macro::CompareSeries& x : d.extras)
        m_compare.append({x.label, x.values});
    m_primaryLabel = d.primaryLabel;
    m_asOf = d.asOf;
    // Outlives this reply: onFetchFailed() reads it to choose between STALE and OFFLINE.
    m_live = d.live && m_hasValue;
    m_statusText = m_live ? QStringLiteral("LIVE") : QStringLiteral("NO DATA");
    m_lastSuccess = OwnStamp::now();
    m_lastError.clear();
    ++m_paintGeneration;
    m_stamps.clear();
    markContentDirty();
}

void FredIndicatorWindow::onFetchFailed(const QString& error) {
    // Also drops a large body still being read, which would otherwise replace this failure with
    // older data.
    ++m_replySeq;
    m_lastError = error;
    m_statusText = m_live ? QStringLiteral("STALE") : QStringLiteral("OFFLINE");
    ++m_paintGeneration;
    markContentDirty();
}

QString FredIndicatorWindow::fmt(double value) const {
    if (!numtext::finite(value))
        return numtext::missing();
    QString text = m_prefix + numtext::number(value, 'f', m_decimals);
    // A percent sign joins the number ("3.1%"); another suffix follows a blank ("3.1 bn").
    if (!m_suffix.isEmpty())
        text += m_suffix == QLatin1String("%") ? m_suffix : QLatin1Char(' ') + m_suffix;
    return text;
}

QString FredIndicatorWindow::axisFormat(double value) const {
    return numtext::orMissing(value, [&] { return m_prefix + numtext::number(value, 'f', m_decimals); });
}

void FredIndicatorWindow::shotSetView(int viewStart, int viewCount) {
    m_viewStart = viewStart;
    m_viewCount = viewCount;
    markContentDirty();
}

FredIndicatorWindow::ShownWindow FredIndicatorWindow::shownWindow() const {
    const int n = int(m_spark.size());
    ShownWindow w;
    // A count of 0, or one not below the series length, means the whole series.
    w.count = m_viewCount > 0 && m_viewCount < n ? std::min(std::max(m_viewCount, kMinShown), n) : n;
    // Pulls the start back so the window ends inside the series: of 100 points, start 90 with 40
    // shown gives first 60.
    w.first = w.count == n || m_viewStart < 0 ? 0 : std::min(m_viewStart, n - w.count);
    return w;
}

bool FredIndicatorWindow::inHitArea(const QPoint& pixel) const {
    if (m_chartRect.right() < m_chartRect.left() || m_chartRect.bottom() < m_chartRect.top())
        return false;
    return m_chartRect.adjusted(0, -2, 0, 2).contains(pixel);
}

QRectF FredIndicatorWindow::hoverPlot() const {
    // The plot the line was drawn in, as the chart returned it; before any line, the chart's
    // own rule for its value gutter.
    if (m_plotRect.width() > 0)
        return m_plotRect;
    const int wc = m_chartRect.width();
    // A chart 200 wide leaves 149 for the line, one 100 wide leaves 91. The floor of 1 keeps
    // plotFraction() from dividing by zero.
    return QRectF(m_chartRect.left() + 3, m_chartRect.top(), std::max(1, wc > 149 ? wc - 51 : wc - 9),
                  std::max(1, m_chartRect.height()));
}

double FredIndicatorWindow::plotFraction(double x) const {
    const QRectF plot = hoverPlot();
    return (x - plot.left()) / plot.width();
}

void FredIndicatorWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pixel(chart_rows::roundHalfAway(event->position().x()),
                       chart_rows::roundHalfAway(event->position().y()));
    int target = -1;
    const int n = int(m_spark.size());
    if (n > 0 && inHitArea(pixel)) {
        const ShownWindow w = shownWindow();
        const int i = hover::pointUnder(hoverPlot(), w.count, pixel.x());
        // pointUnder() counts within the shown points; adding the first shown index gives the
        // place in the whole series.
        target = i < 0 ? -1 : std::clamp(w.first + i, 0, n - 1);
    }
    // Repaints only when the pointer reaches another point, not on each move.
    if (target != m_hoverIndex) {
        m_hoverIndex = target;
        markContentDirty();
    }
}

void FredIndicatorWindow::leaveEvent(QEvent* event) {
    if (m_hoverIndex != -1) {
        m_hoverIndex = -1;
        markContentDirty();
    }
    PerfPanel::leaveEvent(event);
}

void FredIndicatorWindow::wheelEvent(QWheelEvent* event) {
    const int n = int(m_spark.size());
    const QPoint pixel(chart_rows::roundHalfAway(event->position().x()),
                       chart_rows::roundHalfAway(event->position().y()));
    // A series under 16 points does not zoom; its wheel events go to the base class.
    if (n < 16 || !inHitArea(pixel)) {
        PerfPanel::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->accept();
        return;
    }
    const ShownWindow w = shownWindow();
    // The two factors are inverses, so a step in and a step out about cancel: 100 points become
    // 80, then 100 again.
    const double factor = delta > 0 ? 0.8 : 1.25;
    const int count = std::clamp(chart_rows::roundHalfAway(factor * double(w.count)), kMinShown, n);
    if (count == n) {
        // The full view is stored as 0 rather than n, so it still covers everything when a later
        // reply brings more points.
        m_viewCount = 0;
        m_viewStart = 0;
    } else {
        const double a = std::clamp(plotFraction(event->position().x()), 0.0, 1.0);
        // Keeps the point under the pointer in place. With 101 points shown from 0 and the pointer
        // halfway, zooming to 81 gives 0 + 50 - 40 = 10, and point 50 is still in the middle.
        const double start = double(w.first) + a * double(w.count - 1) - a * double(count - 1);
        m_viewStart = std::clamp(chart_rows::roundHalfAway(start), 0, n - count);
        m_viewCount = count;
    }
    // The points have moved under the pointer, so the old index no longer fits; the next move
    // finds the new one.
    m_hoverIndex = -1;
    markContentDirty();
    event->accept();
}

void FredIndicatorWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_viewCount != 0) {
        m_viewStart = 0;
        m_viewCount = 0;
        m_hoverIndex = -1;
        markContentDirty();
    }
    PerfPanel::mouseDoubleClickEvent(event);
}

} // namespace quorvane
