// The pulse panel frame; see PulsePanel.h. The hover maps the pointer through the plot the chart
// reports having drawn (its value gutter is as wide as its labels), so the read-out is the point
// drawn under the cursor on a wide chart as on a narrow one.
#include "panels/economy/PulsePanel.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/ChartHover.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace pulse_frame {

// Drives the shared cycle of the economy panels: fetch on a timer, parse, mark dirty, paint, and
// follow the pointer over the chart. Derived classes fill in the steps through virtual calls:
// readIndicators stores a reply, then headline, paintMiddle, chart and footer describe or draw it.
// m_live decides between the full panel and a centred note, and a failed request leaves it as it
// was, so good figures stay on screen. Painting also records the plot geometry that the mouse
// handler later uses.
int roundedCoordinate(double v) { return int(std::clamp<double>(std::round(v), double(INT_MIN), double(INT_MAX))); }

} // namespace pulse_frame

PulsePanel::PulsePanel(EngineHandle* engine, const Frame& frame, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_frame(frame), m_fetcher(nullptr), m_refreshTimer(nullptr),
      m_statusText(QStringLiteral("Loading\u2026")) {
    setMinimumSize(frame.minimum);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    m_fetcher = new PanelDataFetcher(this);
    // Both outcomes are connected before the first request goes out, so neither can be missed.
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &PulsePanel::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &PulsePanel::onFetchFailed);
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &PulsePanel::refresh);
    m_refreshTimer->start(frame.refreshMs);
    // Asks at once rather than after the first interval. The derived object is not built yet, so a
    // reply handled inside this call would not reach its readIndicators; it has to arrive after
    // construction.
    refresh();
}

void PulsePanel::refresh() { m_fetcher->fetch(QString::fromLatin1(m_frame.path), kTimeoutMs); }

void PulsePanel::onFetched(const QByteArray& body) {
    // An empty object is no answer here, like a body that is not an object at all.
    const QJsonObject root = PanelDataFetcher::replyDocument(body).object();
    // Leaving before readIndicators keeps the previous figures intact: "{}" after a live reply
    // counts as a failure and not as a set of missing values.
    if (root.isEmpty()) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    readIndicators(root);
    m_asOf = root.value(QLatin1String("as_of")).toString();
    // headlinePresent() reads what readIndicators has just stored, so the order matters. A reply
    // marked live but lacking its main figure still counts as no data.
    m_live = root.value(QLatin1String("data_state")).toString() == QLatin1String("live") && headlinePresent();
    m_statusText = m_live ? QStringLiteral("LIVE") : QStringLiteral("NO DATA");
    m_lastSuccess = OwnStamp::now();
    m_lastError.clear();
    markContentDirty();
}

void PulsePanel::onFetchFailed(const QString& error) {
    m_lastError = error;
    // m_live is left alone: after a good reply a failure means stale figures that are still
    // painted, otherwise there is nothing to show and the panel is offline.
    m_statusText = m_live ? QStringLiteral("STALE") : QStringLiteral("OFFLINE");
    markContentDirty();
}

void PulsePanel::paintStrip(QPainter& p, int W, int y) {
    dense::zebraRow(p, QRect(10, y, W - 20, 18), 0, 0, 0);
    // Integer division: at a width of 360 each tile gets 340 / 3 = 113 pixels, and the remainder
    // stays unused at the end.
    const int c = (W - 20) / 3;
    const QFont base = p.font();
    const std::array<Tile, 3> strip = tiles();
    // An Arabic desk reads the tiles from the right, each label before its figure.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    for (int i = 0; i < 3; ++i) {
        const QFont valueFont = pulse::fontOf(base, 700, 8.5);
        const QRect valueBox(i * c + 10, y, c - 8, 18);
        p.setFont(valueFont);
        p.setPen(strip[i].colour);
        p.drawText(side.box(valueBox), side.align(Qt::AlignRight | Qt::AlignVCenter), strip[i].value);
        // The label has what the figure leaves of the tile, set smaller there if it must: at a
        // narrow width "PRIOR ACTUAL" ran into its "+2.6%".
        const int labelRight = valueBox.right() - QFontMetrics(valueFont).horizontalAdvance(strip[i].value) - 6;
        p.setFont(pulse::fontOf(base, 400, tileLabelPt()));
        p.setPen(kTextMuted);
        // The figure is drawn first because its width sets the room for the label. In a first tile
        // ending at x = 114, a 40 pixel figure leaves the label 16 to 68. The max keeps the box
        // from turning inside out when the figure fills the tile.
        dense::fittedCaption(p, side.box(QRect(QPoint(i * c + 16, y), QPoint(std::max(i * c + 16, labelRight), y + 17))),
                             side.align(Qt::AlignLeft | Qt::AlignVCenter), strip[i].label);
    }
    p.setLayoutDirection(direction);
    p.setFont(base);
}

int PulsePanel::paintMiddle(QPainter& p, int W, int, int y0) {
    const int y = dense::sectionBanner(p, 10, y0 + 50, W - 20, stripCaption(), 15) + 2;
    paintStrip(p, W, y);
    // The strip is 18 high, and the other 8 pixels separate it from the chart section. An override
    // must likewise return where the next section may start.
    return y + 26;
}

void PulsePanel::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int H = rect.height();

    dense::StatusText status{m_statusText, kTextMuted};
    // While live, the header text comes from the age of the last success and the last error, not
    // from m_statusText.
    if (m_live)
        status = dense::freshnessStatus(m_lastSuccess, true, m_lastError);
    const int headerBottom =
        dense::panelHeader(p, W, QString::fromUtf8(m_frame.title), status.text, status.colour, QString(), false);
    // Returning here means headline() and the other builders run only with a present headline
    // figure, and they rely on that.
    if (!m_live) {
        const QString note = m_statusText == QLatin1String("OFFLINE") ? tr_(m_frame.offlineText)
                                                                      : QString::fromUtf8(m_frame.awaitingText);
        dense::honestEmpty(p, QRect(16, headerBottom, W - 32, H - headerBottom), note);
        return;
    }

    // Headline block.
    const int y0 = headerBottom + 8;
    const Headline head = headline();
    const QFont base = p.font();
    const QFont valueFont = pulse::fontOf(base, 700, 12);
    // An Arabic desk reads the figure and its unit from the right, the change at the left. Each
    // text's own letters set its direction, so a change keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.setFont(valueFont);
    p.setPen(head.colour);
    p.drawText(side.box(QRect(10, y0, W - 20, 32)), side.align(Qt::AlignLeft | Qt::AlignVCenter), head.value);
    if (!head.unit.isEmpty()) {
        // The unit is placed after the measured width of the value, so it must be measured in the
        // value's font.
        const int a = QFontMetrics(valueFont).horizontalAdvance(head.value);
        p.setFont(pulse::fontOf(base, 400, 11));
        p.setPen(kTextDimmed);
        p.drawText(side.box(QRect(a + 16, y0 + 12, 60, 18)), side.align(Qt::AlignLeft | Qt::AlignVCenter), head.unit);
    }
    if (!head.side.isEmpty()) {
        p.setFont(pulse::fontOf(base, 700, head.sidePt));
        p.setPen(head.sideColour);
        p.drawText(side.box(QRect(10, y0 + 2, W - 20, 22)), side.align(Qt::AlignRight | Qt::AlignTop), head.side);
    }
    p.setFont(pulse::fontOf(base, 400, 8));
    p.setPen(kTextDimmed);
    p.drawText(side.box(QRect(10, y0 + 32, W - 20, 12)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_(head.caption) + head.captionTail);
    p.setLayoutDirection(direction);
    p.setFont(base);

    int y = paintMiddle(p, W, H, y0);
    p.setFont(base);

    // Chart section.
    const Chart plan = chart();
    const int bannerY = plan.bannerGap ? y + 6 : y;
    // A line needs two points, and the section is dropped when the middle part has used up the
    // height. At a height of 300 with a guard of 46, the banner must start above 253.
    if (series().size() >= 2 && bannerY < H - 1 - plan.guard) {
        y = dense::sectionBanner(p, 10, bannerY, W - 20, plan.caption, 15, true) + 2;
        // The plot ends 17 pixels above the bottom, which leaves the strip for the footer.
        m_plotRect = QRect(10, y, W - 20, H - 17 - y);
        shownSeriesChanged(plan.values);
        dense::ProChartOpts opts;
        opts.color = plan.colour;
        opts.format = plan.format;
        opts.baseline = plan.refLine;
        opts.benchmark = plan.targetLine;
        opts.hoverIndex = m_hoverIndex;
        opts.cadence = plan.cadence;
        m_linePlot = dense::proChart(p, QRectF(m_plotRect), plan.values, opts);
        p.setFont(base);
    } else if (!plan.keepPlotWhenHidden) {
        // Clearing the geometry turns hovering off, since mouseMoveEvent requires a valid
        // rectangle. With keepPlotWhenHidden the last geometry stays in use.
        m_plotRect = QRect();
        m_linePlot = QRectF();
        shownSeriesChanged({});
    }

    // Footer.
    const QString asOfPart = m_asOf.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + tr_("as of %1").arg(m_asOf);
    const Footer foot = footer(asOfPart);
    dense::legendFooter(p, rect, foot.note, foot.legend, foot.verbatim);
}

void PulsePanel::setHover(int index) {
    // Pointer moves that stay on the same point cause no repaint.
    if (index == m_hoverIndex)
        return;
    m_hoverIndex = index;
    markContentDirty();
}

void PulsePanel::mouseMoveEvent(QMouseEvent* event) {
    // Rounding goes through a clamp to the int range, because converting a double outside it to
    // int is undefined.
    const QPoint at(pulse_frame::roundedCoordinate(event->position().x()),
                    pulse_frame::roundedCoordinate(event->position().y()));
    const qsizetype n = hoverSeries().size();
    int index = -1;
    // The two extra pixels above and below make the edge of the plot easier to hit. Anywhere else
    // the index stays -1, meaning no point.
    if (n > 0 && m_plotRect.isValid() && m_plotRect.adjusted(0, -2, 0, 2).contains(at))
        index = hover::pointUnder(m_linePlot, n, at.x());
    setHover(index);
    PerfPanel::mouseMoveEvent(event);
}

void PulsePanel::leaveEvent(QEvent* event) {
    // No move event arrives once the pointer is outside, so the read-out has to be removed here.
    setHover(-1);
    PerfPanel::leaveEvent(event);
}

} // namespace quorvane
