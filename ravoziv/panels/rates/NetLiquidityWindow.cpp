// The net liquidity panel; see NetLiquidityWindow.h. The hover maps the pointer through the
// plot the chart reports having drawn, so the read-out is the point under the cursor whatever
// room the chart gave its value labels.
#include "panels/rates/NetLiquidityWindow.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/ChartHover.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Fetches the net liquidity reply, keeps it as three components, a net figure and a weekly trend,
// and paints them. A timer and the constructor both call refresh, whose answer arrives in
// onFetched or onFetchFailed; these update the figures and status flags and mark the content
// dirty. Only a live state lets paintContent go past its explanatory note. Painting also records
// where the chart and its plot were drawn, and mouseMoveEvent turns the pointer into a hover index
// through those rectangles, which the next paint hands back to the chart.
NetLiquidityWindow::Comp readComp(const QJsonValue& value) {
    NetLiquidityWindow::Comp c;
    // A component that is absent or not an object keeps valid false, so its row shows a dash.
    if (!value.isObject())
        return c;
    const QJsonObject o = value.toObject();
    const QJsonValue v = o.value(QLatin1String("value"));
    c.valid = v.isDouble();
    c.value = v.toDouble();
    // A week's change the reply lacks is unknown (NaN, a dash), never a flat week of +0.0B.
    c.wow = feed::figureOrGap(o.value(QLatin1String("wow")));
    return c;
}

} // namespace

NetLiquidityWindow::NetLiquidityWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(QStringLiteral("Loading\u2026")) {
    setMinimumSize(360, 300);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held, and the read-out would
    // not follow a plain hover.
    setAttribute(Qt::WA_MouseTracking);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &NetLiquidityWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &NetLiquidityWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &NetLiquidityWindow::refresh);
    // 1,800,000 ms is 30 minutes. The first timeout comes a full interval from now, so the refresh
    // below makes the first request, after the slots are connected.
    m_refreshTimer->start(1800000);
    refresh();
}

void NetLiquidityWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

QString NetLiquidityWindow::amountText(double billions) { return rates::dollarsBT(billions, 0, true); }

QString NetLiquidityWindow::changeText(double billions) {
    return numtext::orMissing(billions, [&] { return numtext::asprintfPlusOnZero("%+.1fB", billions); });
}

// The sign is read the opposite way for the two draining components: +50 is kLong for the balance
// sheet but kShort for the Treasury account or reverse repo. NaN has to be caught first, because
// it fails every comparison and would otherwise be coloured as a fall.
QColor NetLiquidityWindow::componentChangeColour(Component component, double wow) {
    if (std::isnan(wow) || std::fabs(wow) < 1e-9)
        return kTextMuted;
    const bool grows = wow >= 0;
    if (component == Component::BalanceSheet)
        return grows ? kLong : kShort;
    return grows ? kShort : kLong;
}

int NetLiquidityWindow::indexUnder(const QRectF& plot, qsizetype n, double x) { return hover::pointUnder(plot, n, x); }

void NetLiquidityWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    // A reply that cannot be read leaves the figures and m_isLive as they were, so a live panel
    // goes on showing its last good numbers.
    if (!root || root->isEmpty()) {
        m_errorText = feed::badJsonText();
        m_statusText = m_isLive ? QStringLiteral("STALE") : QStringLiteral("OFFLINE");
        markContentDirty();
        return;
    }
    m_balanceSheet = readComp(root->value(QLatin1String("balance_sheet")));
    m_tga = readComp(root->value(QLatin1String("tga")));
    m_rrp = readComp(root->value(QLatin1String("rrp")));
    const QJsonValue net = root->value(QLatin1String("net_liquidity_b"));
    m_net.valid = net.isDouble();
    m_net.value = net.toDouble();
    m_net.wow = feed::figureOrGap(root->value(QLatin1String("net_liquidity_wow_b")));
    // Each reply carries the whole trend, so the list is rebuilt rather than extended. A missing
    // or non-array spark leaves it empty and no chart is drawn.
    m_spark.clear();
    // A week without a figure is a gap in the trend, never a net liquidity of $0.
    for (const QJsonValue& v : root->value(QLatin1String("spark")).toArray())
        m_spark.append(feed::figureOrGap(v));
    m_asOf = root->value(QLatin1String("as_of")).toString();

    const QString state = root->value(QLatin1String("data_state")).toString();
    if (state == QLatin1String("live")) {
        // A reply marked live still needs a numeric net figure. Otherwise the panel falls back to
        // its note, and the 0 left in m_net.value is not painted as an amount.
        m_isLive = m_net.valid;
        m_isPartial = false;
        m_statusText = m_net.valid ? QStringLiteral("LIVE") : QStringLiteral("NO DATA");
    } else if (state == QLatin1String("partial")) {
        m_isLive = false;
        m_isPartial = true;
        m_statusText = QStringLiteral("PARTIAL");
    } else {
        // Any other data_state, including a missing one, lands here and hides the figures.
        m_isLive = false;
        m_isPartial = false;
        m_statusText = QStringLiteral("NO DATA");
    }
    m_lastFetch = OwnStamp::now();
    m_errorText.clear();
    markContentDirty();
}

// Only the error and the status text change. While m_isLive holds, the header takes its words from
// freshnessStatus, which is given m_errorText, rather than from m_statusText.
void NetLiquidityWindow::onFetchFailed(const QString& error) {
    m_errorText = error;
    m_statusText = m_isLive ? QStringLiteral("STALE") : QStringLiteral("OFFLINE");
    markContentDirty();
}

void NetLiquidityWindow::setHover(int index) {
    // Most pointer moves stay on the same point, and returning here spares a repaint for each of
    // them.
    if (index == m_hoverIndex)
        return;
    m_hoverIndex = index;
    markContentDirty();
}

void NetLiquidityWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // m_chartRect comes from the last paint and is invalid until a chart has been drawn. The test
    // allows 2 px above and below it, while the index is worked out from the narrower m_plotRect;
    // -1 means no point.
    const bool inside = m_chartRect.isValid() && m_chartRect.adjusted(0, -2, 0, 2).contains(at);
    setHover(!m_spark.isEmpty() && inside ? indexUnder(m_plotRect, m_spark.size(), at.x()) : -1);
    PerfPanel::mouseMoveEvent(event);
}

void NetLiquidityWindow::leaveEvent(QEvent* event) {
    // No move event follows once the pointer has left, so the read-out has to be cleared here.
    setHover(-1);
    PerfPanel::leaveEvent(event);
}

void NetLiquidityWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const int H = rect.height();

    dense::StatusText status{m_statusText, kTextMuted};
    if (m_isLive)
        status = dense::freshnessStatus(m_lastFetch, true, m_errorText);
    const int h = dense::panelHeader(p, w, QStringLiteral("NET LIQUIDITY"), status.text, status.colour);
    if (!m_isLive) {
        QString note;
        if (m_isPartial)
            note = tr_("Fed balance sheet $%1T loaded \u2014 but TGA / RRP unavailable; net liquidity needs all three.")
                       .arg(numtext::number(m_balanceSheet.value / 1000.0, 'f', 2));
        else if (m_statusText == QLatin1String("OFFLINE"))
            note = tr_("Couldn't reach the net-liquidity feed");
        else
            note = tr_("Awaiting Fed balance-sheet / TGA / RRP data\u2026");
        dense::honestEmpty(p, rates::span(16, h, w - 17, H - 1), note);
        return;
    }

    // Placed left to right once; an Arabic desk reads the figure, its components and their
    // changes from the right. Each text's own letters set its direction, so a change keeps its
    // sign in front. The trend keeps time running left to right, as charts on an Arabic desk
    // draw it.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    // Takes left-to-right coordinates and returns the box for the desk's reading direction.
    // Alignments must go through side.align as well, or text would sit at the wrong end of a
    // mirrored box.
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(rates::span(x1, y1, x2, y2)); };
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    const int y0 = h + 8;
    QFont big = p.font();
    big.setWeight(QFont::Bold);
    big.setPointSizeF(12);
    p.setFont(big);
    p.setPen(kTextPrimary);
    p.drawText(cell(10, y0, w - 11, y0 + 31), side.align(Qt::AlignLeft | Qt::AlignVCenter), amountText(m_net.value));
    // The net change needs no reversal by component: growth is kLong. Unlike
    // componentChangeColour, an exact 0 counts as growth here.
    p.setPen(std::isnan(m_net.wow) ? kTextMuted : m_net.wow >= 0 ? kLong : kShort);
    p.drawText(cell(10, y0 + 2, w - 11, y0 + 23), side.align(Qt::AlignRight | Qt::AlignTop),
               tr_("%1 / wk").arg(changeText(m_net.wow)));
    // This copies the bold 12 pt font just set, so weight and size are both reset. The row fonts
    // below start from this one.
    QFont note = p.font();
    note.setWeight(QFont::Normal);
    note.setPointSizeF(8);
    p.setFont(note);
    p.setPen(kTextDimmed);
    p.drawText(cell(10, y0 + 32, w - 11, y0 + 43), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Fed balance sheet \u2212 Treasury account \u2212 reverse repo"));

    // The shared banner gets the painter's own direction back. Auto applies only around the texts
    // drawn here, so each switch to it needs a matching restore.
    p.setLayoutDirection(direction);
    int y =
        dense::sectionBanner(p, 10, y0 + 50, w - 20, QStringLiteral("COMPONENTS \u00b7 weekly liquidity impact"), 15) +
        2;
    struct Line {
        const char* label;
        const Comp* comp;
        Component kind;
    };
    // QT_TR_NOOP only marks the labels for translation; tr_ looks them up as each row is drawn.
    const Line lines[] = {{QT_TR_NOOP("FED BALANCE SHEET"), &m_balanceSheet, Component::BalanceSheet},
                          {QT_TR_NOOP("TREASURY ACCOUNT (TGA)"), &m_tga, Component::TreasuryAccount},
                          {QT_TR_NOOP("REVERSE REPO (RRP)"), &m_rrp, Component::ReverseRepo}};
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    QFont label = note;
    label.setPointSizeF(8.5);
    QFont value = note;
    value.setPointSizeF(9);
    value.setWeight(QFont::Bold);
    for (int i = 0; i < 3; ++i) {
        const Line& line = lines[i];
        dense::zebraRow(p, cell(10, y, w - 11, y + 17), i);
        p.setFont(label);
        p.setPen(kTextMuted);
        p.drawText(cell(18, y, w - 11, y + 17), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_(line.label));
        // A component without a value shows a single dash at the right. One with a value but no
        // weekly change keeps its amount, and changeText supplies the dash.
        if (line.comp->valid) {
            p.setFont(value);
            p.setPen(kTextPrimary);
            p.drawText(cell(10, y, w - 111, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       amountText(line.comp->value));
            p.setFont(note);
            p.setPen(componentChangeColour(line.kind, line.comp->wow));
            p.drawText(cell(w - 103, y, w - 18, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       changeText(line.comp->wow));
        } else {
            p.setFont(label);
            p.setPen(kTextDimmed);
            p.drawText(cell(10, y, w - 19, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter), QStringLiteral("\u2014"));
        }
        y += 18;
    }

    p.setLayoutDirection(direction);
    y += 8;
    // A trend needs two entries, gaps included, and enough height left above the footer. In a
    // short window the chart gives way first.
    if (m_spark.size() >= 2 && y < H - 57) {
        const int b = dense::sectionBanner(
            p, 10, y, w - 20, trCountArg("TREND \u00b7 LAST %1 WEEK", "TREND \u00b7 LAST %1 WEEKS", m_spark.size()),
            15, true);
        m_chartRect = rates::span(10, b + 2, w - 11, H - 18);
        dense::ProChartOpts opts;
        // The colour compares the first and last known weeks: gap, 6100, 6050 gives kShort. The
        // empty test must come first, since first() and last() need an element.
        const QList<double> held = dense::finiteValues(m_spark);
        opts.color = held.isEmpty() || held.last() >= held.first() ? kLong : kShort;
        opts.format = [](double v) { return amountText(v); };
        opts.hoverIndex = m_hoverIndex;
        opts.cadence = QStringLiteral("weekly"); // the Fed's H.4.1 balance sheet prints each week
        // The chart receives m_spark with its gaps, not the filtered list, so its positions match
        // the indexes that mouseMoveEvent computes from this plot.
        m_plotRect = dense::proChart(p, QRectF(m_chartRect), m_spark, opts);
    }

    const QString asOf = m_asOf.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + tr_("as of %1").arg(m_asOf);
    dense::legendFooter(p, rect, tr_("weekly%1 \u00b7 blue = adds liquidity / red = drains").arg(asOf),
                        {{tr_("adds"), kLong}, {tr_("drains"), kShort}}, true);
}

} // namespace quorvane
