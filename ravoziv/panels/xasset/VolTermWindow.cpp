// The volatility term structure; see VolTermWindow.h.
#include "panels/xasset/VolTermWindow.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/feeds/ByodFetcher.h"
#include "panels/xasset/OutsidePanelFrame.h"
#include "panels/xasset/OutsideSources.h"
#include "render/dense.h"
#include "render/trace.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Order matters: rebuild takes the leading entries by index as the curve, shortest tenor first, so
// its first and last points are the front and back of the term structure. The tiles are looked up
// by id instead.
constexpr VolTermWindow::SourceRow kVolSources[VolTermWindow::kSourceCount] = {
    {"VIX9D", "9D"}, {"VIX", "1M"}, {"VIX3M", "3M"}, {"VIX6M", "6M"},
    {"VIX1Y", "1Y"}, {"VVIX", ""},  {"SKEW", ""},    {"DSPX", ""},
};
// How many leading entries of the table belong to the curve. A tenor added to the table must go
// before VVIX and raise this count, and the header's source count with it.
constexpr int kCurveSources = 5;

// Cubic ease-out: fast at first, settling at the end. Halfway through (t = 0.5) it already returns
// 1 - 0.125 = 0.875. Input outside 0..1 is clamped, so callers may pass a step that has not begun
// or is long over.
double volEase(double t) {
    const double c = 1.0 - std::clamp(t, 0.0, 1.0);
    return 1.0 - c * c * c;
}

// The share of one animation step that has passed, all arguments in milliseconds: a step starting
// at 120 and lasting 280 is at 0.5 when 260 ms have elapsed. The length must be above zero, since
// it is the divisor.
double volProgress(double elapsed, double start, double length) {
    return std::clamp((elapsed - start) / length, 0.0, 1.0);
}

// a moved towards b by t, channel by channel, opaque.
QColor volMix(const QColor& a, const QColor& b, double t) {
    return QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t));
}

} // namespace

const VolTermWindow::SourceRow* VolTermWindow::sources() { return kVolSources; }

QUrl VolTermWindow::cboeCsvUrl(const QString& symbol) {
    return outside::urlOf(outside::Source::Cboe,
                          QStringLiteral("/api/global/us_indices/daily_prices/%1_History.csv").arg(symbol));
}

// The first round of requests goes out here, after the fetcher and timer are wired up, so the
// panel need not wait for the timer. With WA_OpaquePaintEvent Qt does not clear the background
// first, so painting must cover the whole widget.
VolTermWindow::VolTermWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new ByodFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_trace(this) {
    setMinimumSize(360, 280);
    setAttribute(Qt::WA_OpaquePaintEvent);
    outside::wireOutsidePanel(this, m_fetcher, m_refreshTimer, 300000);
    refresh();
}

// Starts a round over all sources. The readings are dropped but m_points stays, so the previous
// curve remains on screen until the round's last answer reaches rebuild.
void VolTermWindow::refresh() {
    markContentDirty();
    m_values.clear();
    m_errorText.clear();
    // Set before the first request goes out, since each answer, good or failed, counts one off in
    // ingest.
    m_pending = kSourceCount;
    for (const SourceRow& s : kVolSources)
        m_fetcher->get(QLatin1String(s.id), cboeCsvUrl(QLatin1String(s.id)));
}

VolTermWindow::Val VolTermWindow::readHistory(const QByteArray& body) {
    const QStringList lines = QString::fromUtf8(body).trimmed().split(QLatin1Char('\n'));
    Val out;
    for (qsizetype i = lines.size() - 1; i >= 1 && out.recent.size() < kRecentCloses; --i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        if (fields.size() < 2)
            continue;
        bool ok = false;
        // The last field is the value, which fits both a date,value file and one with open, high,
        // low and close columns. Trimming also drops the carriage return that splitting on line
        // feeds leaves behind.
        const double v = fields.last().trimmed().toDouble(&ok);
        if (ok && std::isfinite(v) && v > 0)
            out.recent.append({fields.first().trimmed(), v});
    }
    // The newest usable close doubles as the headline value and date. Without any, the reading
    // stays at its defaults with ok false.
    if (!out.recent.isEmpty())
        out = {out.recent.first().value, out.recent.first().date, true, out.recent};
    return out;
}

void VolTermWindow::onFetched(const QString& tag, const QByteArray& body) {
    const Val v = readHistory(body);
    ingest(tag, v);
}

// Only the round's first error is kept for the status. The empty reading must still be ingested:
// without it the countdown would not reach zero and the other indices' answers would never be
// shown.
void VolTermWindow::onFailed(const QString& tag, const QString& message) {
    if (m_errorText.isEmpty())
        m_errorText = message;
    ingest(tag, Val{});
}

// Turns a single value into a reading. A good one also becomes its own only recent close, because
// rebuild takes curve points from that list and not from value.
void VolTermWindow::ingest(const QString& id, double value, const QString& date, bool ok) {
    ingest(id, ok ? Val{value, date, true, {{date, value}}} : Val{value, date, false, {}});
}

void VolTermWindow::ingest(const QString& id, const Val& reading) {
    m_values.insert(id, reading);
    if (m_pending > 0)
        --m_pending;
    // Rebuilding waits for the whole round, so the curve is not drawn from half its tenors. With
    // no round pending the count is already zero, and a reading handed in then rebuilds at once.
    if (m_pending == 0)
        rebuild();
}

// Only the values enter, not the tenor names or the dates. 18.34 becomes 183 and 18.36 becomes
// 184, so a move that leaves every rounded tenth as it was keeps the fingerprint and starts no new
// trace. No points give the bare starting constant.
uint64_t VolTermWindow::fingerprint(const QList<Point>& points) {
    uint64_t hash = 14695981039346656037ULL;
    for (const Point& p : points) {
        const auto k = static_cast<int64_t>(std::llround(p.second * 10.0));
        hash = (hash ^ static_cast<uint64_t>(k + 4096)) * 1099511628211ULL;
    }
    return hash;
}

// Returns an invalid date when neither format fits; curveDay leaves such closes out of its count.
QDate VolTermWindow::closeDay(const QString& date) {
    // The index files write US dates; a day read another way still compares as the same day.
    const QDate us = QDate::fromString(date, QStringLiteral("M/d/yyyy"));
    return us.isValid() ? us : QDate::fromString(date, Qt::ISODate);
}

QDate VolTermWindow::curveDay(const QList<Val>& tenors) {
    // The newest day more than half of the tenors with closes share. Each file keeps its last
    // closes, so one published a day late still holds the older days: the day the most files
    // share would then be yesterday's, and the whole curve would fall back a day while the
    // tiles read today. A file a day ahead, or one left behind, is a missing tenor on that day
    // rather than a close of another day set beside the others' (the slope would be the days'
    // move). Without such a majority, the newest of the days the most tenors share.
    QMap<QDate, int> held;
    int withCloses = 0;
    for (const Val& v : tenors) {
        // A set, so a day listed twice in one file counts once for that tenor.
        QSet<QDate> days;
        for (const Close& c : v.recent)
            if (const QDate day = closeDay(c.date); day.isValid())
                days.insert(day);
        for (const QDate& day : days)
            ++held[day];
        withCloses += days.isEmpty() ? 0 : 1;
    }
    QDate majority, most;
    int mostCount = 0;
    // Example with five tenors: all hold the 10th and three also hold the 11th. The 10th passes
    // with 2 * 5 > 5, then the 11th with 2 * 3 > 5 overwrites it, so the newer day wins although
    // fewer files have it. The ascending key order of QMap is what makes the last match the
    // newest.
    for (auto it = held.constKeyValueBegin(); it != held.constKeyValueEnd(); ++it) { // oldest first
        if (2 * it->second > withCloses)
            majority = it->first;
        // The >= lets a later day replace an earlier one on equal counts. With two files that
        // share no day, each day counts 1, no majority exists, and the newer day is taken.
        if (it->second >= mostCount)
            most = it->first, mostCount = it->second;
    }
    return majority.isValid() ? majority : most;
}

// Derives everything shown from m_values: points, date, tiles, regime, trace and feed status.
// Points are cleared first, so a round in which every tenor failed ends with an empty curve, not
// the previous one.
void VolTermWindow::rebuild() {
    m_points.clear();
    m_asOfDate.clear();
    QList<Val> tenors;
    // An id without a reading yields a default one with ok false, which keeps this list index for
    // index in step with the source table.
    for (int i = 0; i < kCurveSources; ++i)
        tenors.append(m_values.value(QLatin1String(kVolSources[i].id)));
    const QDate day = curveDay(tenors);
    for (int i = 0; i < kCurveSources; ++i) {
        // A tenor without a close on the curve's day is a missing tenor.
        const auto close = std::find_if(tenors[i].recent.cbegin(), tenors[i].recent.cend(),
                                        [&day](const Close& c) { return day.isValid() && closeDay(c.date) == day; });
        if (!tenors[i].ok || close == tenors[i].recent.cend() || !(close->value > 0))
            continue;
        // The date shown is the text of the first tenor that made it onto the curve; the other
        // points are closes of that same day.
        if (m_points.isEmpty())
            m_asOfDate = close->date;
        m_points.append({QLatin1String(kVolSources[i].tenor), close->value});
    }
    // Tiles take each index's own newest close, even when it is from another day than the curve.
    const auto tile = [this](const char* id, double* value, bool* ok) {
        const Val v = m_values.value(QLatin1String(id));
        *value = v.value;
        *ok = v.ok;
    };
    tile("VVIX", &m_vvix, &m_vvixOk);
    tile("SKEW", &m_skew, &m_skewOk);
    tile("DSPX", &m_dspx, &m_dspxOk);

    m_regime.clear();
    // The slope runs from the first point to the three-month one, or to the last point if 3M is
    // missing. A front of 15.2 against 17.0 is contango; a gap of exactly 0.5 either way is still
    // flat. With fewer than two points the regime stays empty.
    if (m_points.size() >= 2) {
        const double front = m_points.first().second;
        double back = m_points.last().second;
        for (const Point& p : m_points)
            if (p.first == QLatin1String("3M"))
                back = p.second;
        m_regime = back - front > 0.5   ? QStringLiteral("contango")
                   : front - back > 0.5 ? QStringLiteral("backwardation")
                                        : QStringLiteral("flat");
    }
    const uint64_t hash = fingerprint(m_points);
    // The fingerprint is stored even while a trace is running, so a curve that arrives mid-trace
    // takes over the picture without restarting the animation, and the same curve next round
    // starts none either.
    if (!m_points.isEmpty() && hash != m_curveHash) {
        m_curveHash = hash;
        if (!m_trace.timerActive())
            startTrace();
    }
    if (m_points.isEmpty())
        m_fetcher->markProblem(QLatin1String(kCurveTag),
                               m_errorText.isEmpty() ? QStringLiteral("no index parsed") : m_errorText);
    else
        m_fetcher->markUsable(QLatin1String(kCurveTag));
    markContentDirty();
}

// The length follows the number of points: five give 1510 + 150 * 4 = 2110 ms.
void VolTermWindow::startTrace() {
    ++m_traceStarts;
    m_trace.start(durationFor(int(m_points.size())));
    update();
}

void VolTermWindow::pinTraceForTest(double phase) { m_trace.pin(phase); }

QString VolTermWindow::readout() const {
    // The readout is the one-month index by name: another tenor in its place would be a wrong
    // number under the VIX label.
    for (const Point& p : m_points)
        if (p.first == QLatin1String("1M"))
            return numtext::asprintf("VIX %.2f", p.second);
    return {};
}

void VolTermWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    const QString reason = m_fetcher->staleReason(QLatin1String(kCurveTag), 900000);
    const QFont body = outside::paintTitleBand(
        p, rect, {25, 8.5, 11}, "VOLATILITY TERM STRUCTURE",
        outside::sourceStatus(*m_fetcher, QLatin1String(kCurveTag), !m_points.isEmpty(), 900000));
    const int n = int(m_points.size());
    if (n == 0) {
        outside::paintEmptyNote(p, rect, body, 9.5,
                                reason.isEmpty() ? QStringLiteral("Awaiting CBOE indices\u2026")
                                                 : QStringLiteral("CBOE indices unreachable from this machine"));
        return;
    }

    // A capture shows the finished picture, whatever phase the trace is at.
    const bool capture = trace::captureMode();
    const double duration = m_trace.durationMs();
    const double elapsed = capture ? duration : m_trace.progress() * duration;
    const bool finished = capture || m_trace.progress() >= 1.0;

    const QColor curve = m_regime == QLatin1String("contango")        ? kLong
                         : m_regime == QLatin1String("backwardation") ? kShort
                                                                      : kTextMuted;
    // The trace grows from the second point, which is 1M whenever 9D is present; a lone point is
    // its own anchor.
    const int anchor = n >= 2 ? 1 : 0;
    const int P = W - 88, Q = H - 142;
    double lo = m_points.first().second, hi = lo;
    for (const Point& pt : m_points) {
        lo = std::min(lo, pt.second);
        hi = std::max(hi, pt.second);
    }
    // Headroom of 15% of the range, at least 0.5. Values from 15 to 19 get 0.6, so the scale runs
    // from 14.4 to 19.6; a flat curve still gets a span of 1, which keeps yAt's division sound.
    const double pad = std::max(0.15 * (hi - lo), 0.5);
    const double bottom = lo - pad;
    const double span = std::max(hi + pad - bottom, 0.01);
    // A lone point sits in the middle, which also avoids dividing by n - 1 = 0. With W = 400 and
    // four points the positions are 44, 148, 252 and 356.
    const auto xAt = [&](int i) { return n == 1 ? 44 + P / 2 : 44 + (i * P) / (n - 1); };
    const auto yAt = [&](double v) { return 60 + int((1.0 - (v - bottom) / span) * Q); };
    QList<QPointF> pts;
    for (int i = 0; i < n; ++i)
        pts.append(QPointF(xAt(i), yAt(m_points[i].second)));
    // Equal to 60 + Q, the bottom of the plot area that yAt maps into.
    const int baseline = H - 82;

    QFont regimeFont = body;
    regimeFont.setWeight(QFont::Bold);
    regimeFont.setPointSizeF(11);
    p.setFont(regimeFont);
    const QRect regimeBox(QPoint(14, 34), QPoint(W - 15, 53));
    p.setPen(curve);
    // The regime stays lower-case English where it picks the curve's colour.
    const QString regimeWord = m_regime == QLatin1String("contango")        ? tr_("CONTANGO")
                               : m_regime == QLatin1String("backwardation") ? tr_("BACKWARDATION")
                               : m_regime == QLatin1String("flat")          ? tr_("FLAT")
                                                                            : m_regime.toUpper();
    // An Arabic desk reads the regime, the tiles and the footnote from the right; the curve keeps
    // its tenors running left to right, as charts on an Arabic desk draw time. Each text's own
    // letters set its direction.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.drawText(regimeBox, side.align(Qt::AlignLeft | Qt::AlignVCenter), regimeWord);
    p.setPen(kTextPrimary);
    p.drawText(regimeBox, side.align(Qt::AlignRight | Qt::AlignVCenter), readout());

    // When each dot lands (ms into the trace).
    const auto dotStart = [&](int i) -> double {
        if (n == 1)
            return 0.0;
        if (i == anchor)
            return 250.0;
        if (i == 0)
            return 400.0;
        // Dots land as the line reaches them: with five points the anchor shows at 250 ms, its two
        // neighbours at 400, then 550 and 700. These times match the 280 ms line segments below,
        // which start at 120 ms and then every 150.
        return 400.0 + 150.0 * (i - 2);
    };
    const auto dotShown = [&](int i) {
        if (finished)
            return true;
        return n == 1 ? elapsed > 0 : elapsed >= dotStart(i);
    };

    // On a lower panel the plot is left out; the regime, tiles and footnote are still drawn.
    if (H >= 183) {
        p.setPen(QPen(kBorder, 1));
        p.drawLine(44, baseline, W - 44, baseline);
        if (!finished)
            trace::ping(p, pts[anchor], volProgress(elapsed, 0, 320), 42, curve, 170);

        // The fill starts 150 ms after the last dot when there are three or more points, at 850 ms
        // for five, and fades in to an alpha of 36 out of 255.
        const double areaAlpha =
            finished ? 36.0 : 36.0 * volEase(volProgress(elapsed, 400.0 + 150.0 * (std::max(n, 2) - 2), 360.0));
        if (areaAlpha > 0) {
            QPolygonF area;
            // The outline drops to the baseline at both ends to close the area. For a lone point
            // both corners share its x, so the shape has no width.
            area << QPointF(n == 1 ? pts[0].x() : 44, baseline);
            for (const QPointF& pt : pts)
                area << pt;
            area << QPointF(n == 1 ? pts[0].x() : 44 + P, baseline);
            QColor fill = curve;
            fill.setAlpha(int(areaAlpha));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawPolygon(area);
            p.setBrush(Qt::NoBrush);
        }

        if (finished) {
            if (n >= 2) {
                p.setPen(QPen(curve, 2));
                p.setBrush(Qt::NoBrush);
                p.drawPolyline(pts.data(), int(pts.size()));
            }
        } else if (n >= 2) {
            // The first segment runs backwards, from the anchor to the front point, while the loop
            // draws the rest towards the longer tenors.
            trace::pulseLine(p, pts[anchor], pts[0], volEase(volProgress(elapsed, 120, 280)), curve, kAccent, 2);
            for (int k = 1; k + 1 < n; ++k)
                trace::pulseLine(p, pts[k], pts[k + 1], volEase(volProgress(elapsed, 120.0 + 150.0 * (k - 1), 280)),
                                 curve, kAccent, 2);
        }

        QFont dotFont = body;
        dotFont.setWeight(QFont::Bold);
        p.setFont(dotFont);
        for (int i = 0; i < n; ++i) {
            if (!dotShown(i))
                continue;
            const QPointF c = pts[i];
            QPen ring(curve, 2);
            ring.setCapStyle(Qt::SquareCap);
            ring.setJoinStyle(Qt::BevelJoin);
            p.setPen(ring);
            // The card colour fills the dot so that the line does not show through the ring.
            p.setBrush(kBgCard);
            p.drawEllipse(c, 3.2, 3.2);
            p.setBrush(Qt::NoBrush);
            QColor label = kTextPrimary;
            if (!finished) {
                trace::landingRing(p, c, volProgress(elapsed, dotStart(i), 420), kAccent, 12);
                // The label starts in the accent colour and settles to the normal text colour over
                // 380 ms.
                label = volMix(kTextPrimary, kAccent, 1.0 - volEase(volProgress(elapsed, dotStart(i), 380)));
            }
            const int x = int(c.x()), y = int(c.y());
            p.setPen(label);
            p.drawText(QRect(QPoint(x - 28, y - 20), QPoint(x + 27, y - 7)), Qt::AlignCenter,
                       numtext::asprintf("%.2f", m_points[i].second));
            p.setPen(kTextMuted);
            p.drawText(QRect(QPoint(x - 28, H - 80), QPoint(x + 27, H - 67)), Qt::AlignCenter, tr_(m_points[i].first));
        }
    }

    struct Tile {
        const char* name;
        double value;
        bool ok;
        QString caption;
    };
    const Tile tiles[3] = {{"VVIX", m_vvix, m_vvixOk, tr_("vol-of-vol")},
                           {"SKEW", m_skew, m_skewOk, tr_("tail risk")},
                           {"DSPX", m_dspx, m_dspxOk, tr_("dispersion")}};
    const int T = (W - 44) / 3;
    const int top = H - 64;
    for (int i = 0; i < 3; ++i) {
        const int x = side.left(14 + i * (T + 8), T);
        // Tiles follow the curve, 110 ms apart: with five points they start at 1030, 1140 and 1250
        // ms, and the last lands at 1670, inside the 2110 ms trace.
        const double e =
            finished ? 1.0 : volEase(volProgress(elapsed, 580.0 + 150.0 * std::max(n - 2, 0) + 110.0 * i, 420));
        if (e <= 0)
            continue;
        if (e < 1) {
            // In flight a tile grows from 35% to full size while its centre moves from near the
            // top middle to its slot. Its texts wait until it has landed.
            const double g = 0.35 + 0.65 * volEase(e);
            const double move = volEase(e);
            const QPointF from(W / 2.0, 86.0);
            const QPointF to(x + T / 2.0, top + 25.0);
            const QPointF centre = from + (to - from) * move;
            const QSizeF size(T * g, 50.0 * g);
            p.fillRect(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size),
                       volMix(kZebra, kAccentDim, 1.0 - e));
            continue;
        }
        p.fillRect(QRect(x, top, T, 50), kZebra);
        QFont name = body;
        name.setPointSizeF(8);
        p.setFont(name);
        p.setPen(kTextMuted);
        p.drawText(QRect(QPoint(x + 6, top + 4), QPoint(x + T - 7, top + 17)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QLatin1String(tiles[i].name));
        QFont value = body;
        value.setWeight(QFont::Bold);
        value.setPointSizeF(12);
        p.setFont(value);
        p.setPen(kTextPrimary);
        p.drawText(QRect(QPoint(x + 6, top + 16), QPoint(x + T - 7, top + 37)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   tiles[i].ok ? numtext::asprintf("%.1f", tiles[i].value) : QStringLiteral("\u2014"));
        QFont caption = body;
        caption.setPointSizeF(7.5);
        p.setFont(caption);
        p.setPen(kTextMuted);
        p.drawText(QRect(QPoint(x + 6, top + 36), QPoint(x + T - 7, top + 47)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   tiles[i].caption);
    }

    QFont foot = body;
    foot.setPointSizeF(8);
    p.setFont(foot);
    p.setPen(kTextMuted);
    p.drawText(
        QRect(QPoint(14, H - 13), QPoint(W - 15, H - 2)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
        tr_("CBOE volatility indices \u00b7 %1").arg(m_asOfDate.isEmpty() ? QStringLiteral("\u2014") : m_asOfDate));
}

} // namespace quorvane
