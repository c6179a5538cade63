// The latency monitor panel: a 600-sample window of round-trip times and feed ages, its
// statistics and status, and the chart with the 30 ms caution and 80 ms breach rails.
#include "shell/LatencyMonitorWindow.h"

#include "core/Theme.h"
#include "core/numtext.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {
namespace {

int64_t nowMs() { return fixedOrWallNowMs(); }

QString ms(double v) { return QStringLiteral("%1 ms").arg(numtext::number(v, 'f', 1)); }

QPen dashed(const QColor& c) {
    QPen pen(c, 1, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({4, 3});
    return pen;
}

} // namespace

LatencyMonitorWindow::LatencyMonitorWindow(QWidget* parent) : PerfPanel(parent) {
    setMinimumSize(560, 380);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(500);
    connect(m_refreshTimer, &QTimer::timeout, this, &LatencyMonitorWindow::onRefresh);
    m_refreshTimer->start();
}

double LatencyMonitorWindow::currentFeedAgeSec() const {
    // A duration: on the wall clock, set forward an hour between a tick and a sample, the window
    // held a gap of an hour (CRIT until it left the window), and set back a negative one; a tick
    // dated by the span of the wall clock it fell in read young when first aged an hour after the
    // clock was set back.
    return m_lastFeedTickSteadyMs ? static_cast<double>(m_steady() - *m_lastFeedTickSteadyMs) / 1000.0 : 0.0;
}

void LatencyMonitorWindow::recordRtt(double rttMs) {
    // A NaN would poison every statistic of the window, so it is refused like a negative time.
    if (!(rttMs >= 0) || !std::isfinite(rttMs))
        return;
    const int64_t now = nowMs();
    m_samples.push_back({now, rttMs, currentFeedAgeSec()});
    while (m_samples.size() > static_cast<size_t>(kMaxSamples))
        m_samples.pop_front();
    markContentDirty();
}

void LatencyMonitorWindow::noteFeedTick() { m_lastFeedTickSteadyMs = m_steady(); }

void LatencyMonitorWindow::setConnectionState(bool connected) {
    m_connected = connected;
    markContentDirty();
}

void LatencyMonitorWindow::onRefresh() { markContentDirty(); }

LatencyMonitorWindow::Stats LatencyMonitorWindow::stats() const {
    Stats s;
    s.maxFeedGapSec = currentFeedAgeSec();
    s.count = static_cast<int>(m_samples.size());
    if (m_samples.empty())
        return s;
    std::vector<double> rtts;
    rtts.reserve(m_samples.size());
    double sum = 0;
    for (const Sample& x : m_samples) {
        s.maxFeedGapSec = std::max(s.maxFeedGapSec, x.feedAgeSec);
        rtts.push_back(x.rttMs);
        sum += x.rttMs;
    }
    const size_t n = rtts.size();
    s.nowMs = m_samples.back().rttMs;
    s.avgMs = sum / static_cast<double>(n);
    double sq = 0;
    for (double r : rtts)
        sq += (r - s.avgMs) * (r - s.avgMs);
    s.jitterMs = std::sqrt(sq / static_cast<double>(n));
    std::sort(rtts.begin(), rtts.end());
    auto at = [&](double q) {
        const size_t i = static_cast<size_t>(std::floor(static_cast<double>(n - 1) * q));
        return rtts[std::min(i, n - 1)];
    };
    s.p50Ms = at(0.5);
    s.p99Ms = at(0.99);
    return s;
}

namespace {

struct Rating {
    const char* text;
    const QColor* colour;
};

// Status table, tested top to bottom; every comparison is strictly greater than.
Rating rate(const LatencyMonitorWindow::Stats& s, bool connected) {
    if (s.count == 0)
        return connected ? Rating{QT_TR_NOOP("LINK UP"), &kLedReconnecting}
                         : Rating{QT_TR_NOOP("OFFLINE"), &kLedOffline};
    if (!connected)
        return {QT_TR_NOOP("OFFLINE"), &kLedOffline};
    if (s.p99Ms > 80 || s.maxFeedGapSec > 1.0)
        return {QT_TR_NOOP("CRIT"), &kShort};
    if (s.p99Ms > 30 || s.maxFeedGapSec > 0.5)
        return {QT_TR_NOOP("WARN"), &kWarning};
    return {QT_TR_NOOP("HEALTHY"), &kLedLive};
}

} // namespace

QString LatencyMonitorWindow::statusText() const { return QString::fromLatin1(rate(stats(), m_connected).text); }

QColor LatencyMonitorWindow::statusColour() const { return *rate(stats(), m_connected).colour; }

void LatencyMonitorWindow::paintContent(QPainter& p, const QRect& rect) {
    const int width = rect.width();
    const int height = rect.height();
    p.fillRect(rect, kBgCard);

    const Stats s = stats();
    const bool any = s.count > 0;
    const QList<dense::HeaderField> facts = {
        {QStringLiteral("NOW"), any ? ms(s.nowMs) : QString(), QColor()},
        {QStringLiteral("AVG"), any ? ms(s.avgMs) : QString(), QColor()},
        {QStringLiteral("P99"), any ? ms(s.p99Ms) : QString(), QColor()},
        {QStringLiteral("JITTER"), any ? ms(s.jitterMs) : QString(), QColor()},
    };
    const Rating rating = rate(s, m_connected);
    dense::securityHeader(p, width, QStringLiteral("LATENCY MONITOR"), QString(), facts,
                          QString::fromLatin1(rating.text), *rating.colour, QString());

    const int colW = (width - 25) / 2;
    const QString dash = QStringLiteral("\u2014");
    // An Arabic desk reads the two pairs from the right: the median first at the right edge, the
    // feed gap at its left (each pair reads its key from its own right edge).
    const dense::TableSpan side = dense::tableSpan(p, 0, width);
    dense::kvRow(p, side.box(QRect(10, 43, colW, 16)), QStringLiteral("p50"), any ? ms(s.p50Ms) : dash, kTextMuted);
    QColor gapColour = kTextMuted;
    if (any && s.maxFeedGapSec > 1.0)
        gapColour = kShort;
    else if (any && s.maxFeedGapSec > 0.5)
        gapColour = kWarning;
    dense::kvRow(p, side.box(QRect(colW + 15, 43, colW, 16)), QStringLiteral("Max feed gap"),
                 any ? QStringLiteral("%1 s").arg(numtext::number(s.maxFeedGapSec, 'f', 2)) : dash, gapColour);

    const int left = 10;
    const int top = 65;
    const int right = width - 11;
    const int bottom = height - 9;
    const int chartW = width - 20;
    const int chartH = height - 73;
    if (width < 80 || chartH < 60)
        return;
    const QRect chart(QPoint(left, top), QPoint(right, bottom));
    p.fillRect(chart, kBgChart);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(chart);
    p.restore();

    if (s.count < 2) {
        dense::honestEmpty(p, chart, QStringLiteral("Awaiting latency data \u2014 measuring round-trip\u2026"));
        return;
    }

    double highest = 0;
    for (const Sample& x : m_samples)
        highest = std::max(highest, x.rttMs);
    const double scale = std::max(30.0, highest);
    auto yOf = [&](double r) { return bottom - static_cast<int>(std::floor(r / scale * chartH)); };
    const int n = s.count;
    auto xOf = [&](int i) { return left + static_cast<int>(std::floor(static_cast<double>(i) / (n - 1) * chartW)); };

    p.save();
    // A rail above the current scale would otherwise cut through the header rows; the rail
    // at the top of the scale lands on the outline row, so that row stays inside the clip.
    p.setClipRect(chart.adjusted(-1, -1, 1, 1));
    p.setPen(dashed(kWarning));
    p.drawLine(left, yOf(30), right, yOf(30));
    p.setPen(dashed(kShort));
    p.drawLine(left, yOf(80), right, yOf(80));
    p.setPen(QPen(kTextPrimary, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i + 1 < n; ++i)
        p.drawLine(QPointF(xOf(i), yOf(m_samples[i].rttMs)), QPointF(xOf(i + 1), yOf(m_samples[i + 1].rttMs)));
    p.setPen(QPen(kShort, 2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < n; ++i)
        if (m_samples[i].feedAgeSec > 0.5)
            p.drawLine(QPointF(xOf(i), bottom - 4), QPointF(xOf(i), bottom));
    p.restore();

    dense::legendFooter(p, chart,
                        QStringLiteral("server RTT (ms) over ~10 min \u2014 30ms caution rail / 80ms breach rail "
                                       "\u2014 red ticks = stale feed > 0.5s"),
                        {{QStringLiteral(QT_TR_NOOP("RTT")), kTextPrimary},
                         {QStringLiteral("caution"), kWarning},
                         {QStringLiteral("breach"), kShort}});
}

} // namespace quorvane
