// The Treasury yield spreads panel; see YieldSpreadWindow.h.
#include "briefing/YieldSpreadWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QTimer>

#include <cmath>

#include "briefing/BriefingKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "ui/graph.h"
#include "core/numtext.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace yield_spreads {

// A spread the point does not carry (a holiday's unpublished bill, a null) is missing, never 0: a
// flat curve is a reading of its own, and a 0 would pull the line to the zero line and the strip
// to "+0". No curve spread is a million basis points either: a value past it is missing too, so
// one absurd point cannot stretch the chart's range to infinity.
double basisPoints(const QJsonObject& o, const char* key) {
    // The gap comes back as NaN instead of being skipped, which lets the caller keep one entry per
    // point in all three lists. The limit itself is excluded: 1e6 is missing, -45 is kept.
    const double v = feed::figureOrGap(o.value(QLatin1String(key)));
    return std::isfinite(v) && std::fabs(v) < 1e6 ? v : std::nan("");
}

} // namespace yield_spreads
using namespace yield_spreads;

// The fetcher and the timer are children of the panel and go with it. The signals are connected
// before the first refresh, so no answer can come too early to be heard.
YieldSpreadWindow::YieldSpreadWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_timer(new QTimer(this)),
      m_status(QStringLiteral("Connecting\u2026")) {
    setMinimumSize(720, 380);
    // Qt no longer clears the background before a paint, so paintContent has to cover its whole
    // rectangle, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &YieldSpreadWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &YieldSpreadWindow::onFetchFailed);
    connect(m_timer, &QTimer::timeout, this, &YieldSpreadWindow::refresh);
    m_timer->start(kRefreshMs);
    // The timer first fires after a full interval of four hours; this call brings the first data.
    refresh();
}

// Returns before the answer is there: onFetched or onFetchFailed receives it later, and the panel
// shows what it holds until then.
void YieldSpreadWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), briefing::kServiceTimeoutMs); }

// A reply that is refused is handed to onFetchFailed before any list is touched, so the previous
// history survives it.
void YieldSpreadWindow::onFetched(const QByteArray& body) {
    QString failure;
    const auto root = briefing::replyOrFailure(body, &failure);
    if (!root) {
        onFetchFailed(failure);
        return;
    }
    m_asOf = root->value(QLatin1String("as_of")).toString();
    // The three lists are cleared and refilled in step, so index i is the same point in each and
    // their lengths are equal.
    m_tenTwo.clear();
    m_tenThreeMonth.clear();
    m_thirtyTen.clear();
    // A "points" value that is absent or no array reads as an empty array: the history is then
    // emptied and the status becomes NO DATA, unlike a failed fetch.
    for (const QJsonValue& v : root->value(QLatin1String("points")).toArray()) {
        const QJsonObject o = v.toObject();
        m_tenTwo.append(basisPoints(o, "s10y2y"));
        m_tenThreeMonth.append(basisPoints(o, "s10y3m"));
        m_thirtyTen.append(basisPoints(o, "s30y10y"));
    }
    // paintContent compares the status with this exact "LIVE", so the two texts must change
    // together.
    m_status = m_tenTwo.isEmpty() ? QStringLiteral("NO DATA") : QStringLiteral("LIVE");
    markContentDirty();
}

// The word depends on whether history is held: STALE over kept figures, OFFLINE with none. The em
// dash is a separator that paintContent splits at, so it has to stay in both texts.
void YieldSpreadWindow::onFetchFailed(const QString& message) {
    m_status =
        (m_tenTwo.isEmpty() ? QStringLiteral("OFFLINE \u2014 %1") : QStringLiteral("STALE \u2014 %1")).arg(message);
    markContentDirty();
}

void YieldSpreadWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    // The lists share one length, so this single check also covers the last() calls on all three
    // below.
    const bool held = !m_tenTwo.isEmpty();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);

    // Cuts at the first dash only: "STALE — timed out" gives "timed out", and a later dash in the
    // message is kept. A status without a dash has no detail.
    const qsizetype dash = m_status.indexOf(QChar(0x2014));
    const QString detail = dash >= 0 ? m_status.mid(dash + 1).trimmed() : QString();
    const bool live = held && m_status == QLatin1String("LIVE");
    const dense::StatusText fresh = dense::freshnessStatus(held ? 1 : 0, live, detail, fixedOrWallNowMs());
    const int h0 =
        dense::panelHeader(p, W, QStringLiteral("UST YIELD SPREADS  (rolling, bps)"), fresh.text, fresh.colour);
    if (!held) {
        // A rectangle made from two corners includes both, so W - 17 leaves the same 16 pixels on
        // the right as on the left. Only OFFLINE shows its reason here; connecting and an empty
        // reply both read as waiting.
        dense::honestEmpty(p, QRect(QPoint(16, h0), QPoint(W - 17, H - 1)),
                           m_status.startsWith(QLatin1String("OFFLINE")) ? m_status
                                                                         : tr_("Awaiting yield-curve data\u2026"));
        return;
    }
    {
        int x = 10;
        const int y = h0 + 3;
        const struct {
            const char* label;
            double value;
            int size;
        } strip[] = {
            {"10Y-2Y", m_tenTwo.last(), 12}, {"10Y-3M", m_tenThreeMonth.last(), 9}, {"30Y-10Y", m_thirtyTen.last(), 9}};
        // An Arabic desk reads the strip from the right: the canonical spread first at the right
        // edge, each figure to the left of its name. Every run is placed left to right through
        // the span and drawn left to right in its place, so a figure keeps its sign in front.
        const dense::TableSpan side = dense::tableSpan(p, 0, W);
        const Qt::LayoutDirection desk = p.layoutDirection();
        // The painter's own direction is put back after each run, since the chart and the footer
        // are drawn with the same painter.
        const auto run = [&](int from, int width, const QString& text) {
            p.setLayoutDirection(Qt::LeftToRight);
            p.drawText(side.box(QRect(from, y, width, 20)), int(Qt::AlignLeft | Qt::AlignVCenter), text);
            p.setLayoutDirection(desk);
        };
        for (const auto& item : strip) {
            const QFont labelFont = uiFont(8, QFont::Bold);
            p.setFont(labelFont);
            p.setPen(kAccentDim);
            const QString label = QString::fromLatin1(item.label);
            // Measured with the font it is drawn in, because the next position depends on it: a
            // label 40 wide at x = 10 puts its figure at 55.
            const int lw = QFontMetrics(labelFont).horizontalAdvance(label);
            run(x, lw, label);
            x += lw + 5;
            const QFont valueFont = uiFont(item.size, QFont::Bold);
            p.setFont(valueFont);
            // A missing value is NaN and fails both comparisons, so it takes the muted colour, as
            // zero does.
            p.setPen(item.value > 0 ? kLong : (item.value < 0 ? kShort : kTextMuted));
            const QString value =
                numtext::orMissing(item.value, [&] { return numtext::asprintfPlusOnZero("%+.0f", item.value); });
            const int vw = QFontMetrics(valueFont).horizontalAdvance(value);
            run(x, vw, value);
            x += vw + 18;
        }
        // The height takes off the 24 pixels above the chart and 21 below it: in a panel 380 high
        // the chart ends at 359, clear of the footer.
        const QRectF chart(10, y + 24, W - 20, H - y - 45);
        if (W >= 140 && chart.height() >= 60) {
            // The three histories are joined so that one range fits them all and the lines can be
            // compared on one scale.
            QList<double> all = m_tenTwo;
            all += m_tenThreeMonth;
            all += m_thirtyTen;
            double lo = 0;
            double hi = 1;
            graph::rangeFor(all, &lo, &hi, 0.1);
            const graph::Plot plot = graph::layout(chart, lo, hi, 4, 6);
            // Checked again because the plot inside the chart can be too small even where the
            // chart was not.
            if (plot.w >= 60 && plot.h >= 40) {
                p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), kBgChart);
                const QList<double> ticks = graph::drawGrid(p, plot, 0);
                // The band is drawn only where zero lies inside the range. From -50 to 150 on a
                // plot 200 high, zero is 150 below the top and the band fills the lowest 50.
                if (lo < 0 && hi > 0) {
                    const double zeroY = plot.y + plot.h - (0 - lo) / (hi - lo) * plot.h;
                    QColor band = kShort;
                    band.setAlpha(24);
                    p.fillRect(QRectF(plot.x, zeroY, plot.w, plot.y + plot.h - zeroY), band);
                }
                graph::drawZeroLine(p, plot);
                // The x step divides by n - 1, so a single point would divide by zero.
                if (m_thirtyTen.size() >= 2) {
                    QPolygonF line;
                    const qsizetype n = m_thirtyTen.size();
                    // A missing point is left out but still counts in i, so the others keep their
                    // place in time and the line runs straight across the gap. Of five points,
                    // index 3 sits at three quarters of the width.
                    for (qsizetype i = 0; i < n; ++i)
                        if (std::isfinite(m_thirtyTen[i]))
                            line.append(QPointF(plot.x + plot.w * double(i) / double(n - 1),
                                                plot.y + plot.h - (m_thirtyTen[i] - lo) / (hi - lo) * plot.h));
                    p.setPen(QPen(kTextMuted, 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
                    p.setBrush(Qt::NoBrush);
                    p.drawPolyline(line);
                }
                graph::drawSeries(p, plot, m_tenThreeMonth, kAccentMag, graph::Series::Line, 1.4);
                // Drawn after the other two, so the 10Y-2Y line lies on top where they cross.
                graph::drawSeries(p, plot, m_tenTwo, kTextPrimary, graph::Series::Line, 1.8);
                graph::drawSpine(p, plot);
                // Uses the ticks drawGrid returned, so the labels belong to the grid lines already
                // drawn.
                graph::drawValueLabels(p, plot, ticks, 0);
            }
        }
    }
    // The legend repeats the colours of the lines above and must change with them. The date is
    // filled in after translation, so the lookup text stays the same whatever the date.
    dense::legendFooter(p, rect,
                        tr_("Below zero = inverted (recession signal) \u00b7 10Y-2Y canonical \u00b7 %1")
                            .arg(m_asOf.isEmpty() ? QStringLiteral("\u2014") : m_asOf),
                        {{QStringLiteral("10Y-2Y"), kTextPrimary},
                         {QStringLiteral("10Y-3M"), kAccentMag},
                         {QStringLiteral("30Y-10Y"), kTextMuted}},
                        true);
}

} // namespace quorvane
