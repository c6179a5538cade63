// The paint-time rings and the performance overlay; see PerfOverlay.h.
#include "render/PerfOverlay.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <unistd.h>

#include "core/Theme.h"
#include "core/numtext.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "core/Translation.h"

namespace quorvane {

namespace {

// One ring of paint times. `next` is the slot the coming sample goes into, `count` stops at the
// capacity, and `total` goes on counting after old samples are overwritten, so differences of it
// give frames painted between two moments.
struct PerfOverlayDomRing {
    std::array<double, PerfOverlay::kDomSamples> samples{};
    int next = 0;
    int count = 0;
    double latest = 0.0;
    std::uint64_t total = 0;
};

// The static local is built on the first call and lives for the rest of the process, so samples
// are kept with or without an overlay. The reference lets the recorders write into it.
PerfOverlayDomRing& perfOverlayDomRing() {
    static PerfOverlayDomRing ring;
    return ring;
}

PerfOverlayDomRing& perfOverlayChartRing() {
    static PerfOverlayDomRing ring;
    return ring;
}

// Slots fill from 0 upwards, so the first `count` are the valid ones at any time. After slot 255
// the index returns to 0 and the oldest sample is overwritten, while `count` stays at 256.
void perfOverlayStore(PerfOverlayDomRing& r, double ms) {
    r.samples[static_cast<size_t>(r.next)] = ms;
    r.next = (r.next + 1) % PerfOverlay::kDomSamples;
    if (r.count < PerfOverlay::kDomSamples)
        ++r.count;
    r.latest = ms;
    ++r.total;
}

// The process's resident set in KiB: the second field of /proc/self/statm, in pages.
std::uint64_t perfOverlayResidentKib() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    // Multiplied before dividing, so no fraction of a page is lost: 25600 pages of 4096 bytes give
    // 102400 KiB. sysconf reports failure as -1, hence the fallback page size.
    return fields.at(1).toULongLong() * std::uint64_t(page > 0 ? page : 4096) / 1024;
}

} // namespace

void PerfOverlay::recordDomPaint(double ms) { perfOverlayStore(perfOverlayDomRing(), ms); }
double PerfOverlay::latestDomPaintMs() { return perfOverlayDomRing().latest; }
int PerfOverlay::domPaintCount() { return perfOverlayDomRing().count; }
std::array<double, PerfOverlay::kDomSamples> PerfOverlay::domPaintSamples() { return perfOverlayDomRing().samples; }

// percentiles() sizes its scratch array by kChartSamples but also takes the ladder samples, and
// the chart ring uses a struct sized by kDomSamples.
static_assert(PerfOverlay::kChartSamples == PerfOverlay::kDomSamples, "both rings share one shape");

void PerfOverlay::recordChartPaint(double ms) { perfOverlayStore(perfOverlayChartRing(), ms); }
double PerfOverlay::latestChartPaintMs() { return perfOverlayChartRing().latest; }
int PerfOverlay::chartPaintCount() { return perfOverlayChartRing().count; }
std::array<double, PerfOverlay::kChartSamples> PerfOverlay::chartPaintSamples() {
    return perfOverlayChartRing().samples;
}
std::uint64_t PerfOverlay::chartFramesTotal() { return perfOverlayChartRing().total; }

// Adding 0.5 before the cut to int rounds to the nearest index: 256 samples give 128, and 2
// samples give 1, the larger one. The clamp keeps a count of 0 at index 0.
int PerfOverlay::p50Index(int count) {
    const int n = count - 1;
    return std::clamp(int(n * 0.5 + 0.5), 0, std::max(n, 0));
}

// Nearest index again: 256 samples give 242.75, cut to 242, and 10 give 9.05, cut to 9.
int PerfOverlay::p95Index(int count) {
    const int n = count - 1;
    return std::clamp(int(n * 0.95 + 0.5), 0, std::max(n, 0));
}

PerfOverlay::Percentiles PerfOverlay::percentiles(const double* samples, int count) {
    Percentiles out;
    if (count <= 0)
        return out;
    // Sorting a copy leaves the caller's samples in storage order. Only the first n are sorted, or
    // the unused zero slots would move to the front and pull the percentiles down.
    std::array<double, kChartSamples> sorted{};
    const int n = std::min(count, kChartSamples);
    std::copy(samples, samples + n, sorted.begin());
    std::sort(sorted.begin(), sorted.begin() + n);
    out.p50 = sorted[size_t(p50Index(n))];
    out.p95 = sorted[size_t(p95Index(n))];
    return out;
}

PerfOverlay::PerfOverlay(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(220, 116);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &PerfOverlay::tick);
    // An explicit hide keeps the overlay from appearing along with its parent when that is shown.
    hide();
    if (qgetenv("QUORVANE_PERF") == "1") {
        // Runs from the event loop, after the constructor has returned. With `this` as context,
        // the call is dropped if the overlay is destroyed first.
        QTimer::singleShot(0, this, [this] {
            show();
            raise();
        });
    }
}

std::int64_t PerfOverlay::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

// Zero means no sample yet. After a first sample of 20 ms, one of 30 gives 0.8 * 20 + 0.2 * 30 =
// 22.
void PerfOverlay::addIntervalSample(double ms) { m_smoothedMs = m_smoothedMs == 0 ? ms : 0.8 * m_smoothedMs + 0.2 * ms; }

double PerfOverlay::frameRate() const { return m_smoothedMs <= 0.001 ? 0.0 : 1000.0 / m_smoothedMs; }

void PerfOverlay::tick() {
    // The headline times the charts' own frames: the time since the last tick over the frames
    // painted in it. A tick without a frame counts as one frame as long as the tick itself,
    // so an idle chart reads slow rather than keeping its last busy figure.
    const std::int64_t now = nowMs();
    const std::uint64_t frames = chartFramesTotal();
    // The first tick after showing has no earlier time to measure from, and a system clock set
    // back gives no usable interval. Both only store the new starting point below.
    if (m_prevSampleMs > 0 && now > m_prevSampleMs) {
        const double elapsed = double(now - m_prevSampleMs);
        const std::uint64_t painted = frames - m_prevFrames;
        // With 250 ms elapsed, 10 frames give a sample of 25 ms and no frames give 250.
        addIntervalSample(painted > 0 ? elapsed / double(painted) : elapsed);
    }
    m_prevSampleMs = now;
    m_prevFrames = frames;
    m_rssKib = perfOverlayResidentKib();
    place();
    update();
}

void PerfOverlay::place() {
    QWidget* p = parentWidget();
    if (!p)
        return;
    const QPoint at = m_place ? m_place() : QPoint(p->width() - width() - 8, 32);
    if (at != pos())
        move(at);
}

void PerfOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    place();
    // Drops the old starting point, so the time spent hidden is not taken for one long frame
    // interval.
    m_prevSampleMs = 0;
    if (!m_refresh->isActive())
        m_refresh->start();
}

void PerfOverlay::hideEvent(QHideEvent* event) {
    m_refresh->stop();
    QWidget::hideEvent(event);
}

void PerfOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Inset by one pixel so the outline, centred on this path, is not cut off at the widget's
    // edge.
    card.addRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 6, 6);
    p.fillPath(card, QColor(16, 16, 22, 215));
    p.setPen(QPen(QColor(70, 200, 208, 200), 1));
    p.drawPath(card);

    const bool light = currentThemeRef() == Theme::Light;
    const QColor muted = light ? kTextMuted : QColor(0xa0, 0xa0, 0xa8);
    const QColor longC = light ? kLong : QColor(0x46, 0xc8, 0xd0);
    const QColor secondary = light ? kTextSecondary : QColor(0xd0, 0xd0, 0xd6);
    const QFont small = uiFont(8, QFont::Normal);

    p.setFont(small);
    p.setPen(muted);
    p.drawText(8, 14, tr_("PERF"));

    QFont head = uiFont(10, QFont::Normal);
    head.setWeight(QFont::Bold);
    p.setFont(head);
    const double rate = frameRate();
    // An idle chart settles near 250 ms, about 4 fps, and so shows in the lowest colour.
    p.setPen(rate >= 30 ? QColor(0x46, 0xc8, 0xd0) : (rate >= 15 ? QColor(0xff, 0xc0, 0x4a) : QColor(0xff, 0x5a, 0x5a)));
    p.drawText(
        8, 30,
        QStringLiteral("%1 ms   %2 fps").arg(numtext::number(m_smoothedMs, 'f', 1)).arg(numtext::number(rate, 'f', 0)));

    p.setFont(small);
    const std::array<double, kChartSamples> chart = chartPaintSamples();
    if (chartPaintCount() == 0) {
        p.setPen(muted);
        p.drawText(8, 44, tr_("chart: no paints yet"));
    } else {
        const Percentiles c = percentiles(chart.data(), chartPaintCount());
        p.setPen(longC);
        p.drawText(
            8, 44,
            tr_("chart %1/%2ms p50/p95").arg(numtext::number(c.p50, 'f', 1)).arg(numtext::number(c.p95, 'f', 1)));
    }
    const std::array<double, kDomSamples> dom = domPaintSamples();
    if (domPaintCount() == 0) {
        p.setPen(muted);
        p.drawText(8, 58, tr_("DOM: no paints yet"));
    } else {
        const Percentiles d = percentiles(dom.data(), domPaintCount());
        p.setPen(d.p95 > kDomWarnMs ? kAccent : longC);
        p.drawText(
            8, 58,
            tr_("DOM   %1/%2ms p50/p95").arg(numtext::number(d.p50, 'f', 1)).arg(numtext::number(d.p95, 'f', 1)));
    }
    p.setPen(secondary);
    p.drawText(8, 72, QStringLiteral("%1 MB  RSS").arg(numtext::number(double(m_rssKib) / 1024.0, 'f', 1)));
    p.drawText(8, 86, tr_("heartbeats: %1").arg(m_heartbeats));
    if (m_engine) {
        QString version;
        // An engine error must not leave the paint event, as Qt does not support exceptions
        // passing through its event handling.
        try {
            version = m_engine->engineVersion();
        } catch (const EngineError&) {
            version = QStringLiteral("?");
        }
        p.drawText(8, 100, tr_("engine v%1").arg(version));
    }
}

} // namespace quorvane
