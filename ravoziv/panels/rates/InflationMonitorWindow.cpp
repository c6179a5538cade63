// The inflation monitor; see InflationMonitorWindow.h. The measure table fixes which series are
// shown, in which order and with which line; the document only brings their values.
#include "panels/rates/InflationMonitorWindow.h"

#include <QHash>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/TextPlace.h"
#include "render/dense.h"
#include "render/trace.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Shows inflation measures against a target as a row of latest figures, a line chart and chips
// tied to the target line. A reply is first gathered by series id, then put in the order of a
// fixed table, and the paint reads only that result. The first data and each later showing with
// data start a timed trace, and the paint asks it how far each element has come. Gaps stay in the
// values as NaN, so positions in a series keep their month. The axis range is worked out before
// anything is placed on the chart, since the target line, the lines and the chips share it.
struct MeasureRow {
    // Compared with the "id" of the document's series, so it must match the service's spelling
    // exactly.
    const char* id;
    // Held untranslated, and passed through labelText at the paint.
    const char* label;
    double penWidth;
    // Falls along the table as the pen width does, so the first measure stands out: 2.2 wide and
    // opaque, against 1.2 and 135 for the last.
    int alpha;
};

// The measures' acronyms read alike on every desk; "core" is a word the desk says in its own.
constexpr MeasureRow kMeasures[] = {
    {"CORE_PCE", QT_TR_NOOP("CORE PCE"), 2.2, 255},
    {"CORE_CPI", QT_TR_NOOP("CORE CPI"), 1.6, 205},
    {"CPI", "CPI", 1.6, 205},
    {"PCE", "PCE", 1.3, 160},
    {"PPI", "PPI", 1.2, 135},
};

// The most points of a series that the chart draws. The axis range looks at the same tail, so an
// old extreme outside it does not flatten the lines.
constexpr int kTail = 36;

QColor alphaOf(QColor c, int a) {
    c.setAlpha(std::clamp(a, 0, 255));
    return c;
}

// An empty answer from the probe falls back to the label itself, so an acronym without an entry is
// still shown.
QString labelText(const QString& label) {
    const QString t = trProbe(label);
    return t.isEmpty() ? label : t;
}

} // namespace

InflationMonitorWindow::InflationMonitorWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()), m_trace(this) {
    setMinimumSize(640, 360);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &InflationMonitorWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &InflationMonitorWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &InflationMonitorWindow::refresh);
    m_refreshTimer->start(900000);
    refresh();
}

// The constructor and the timer ask through here, while showEvent fetches directly, so a panel
// just shown does not wait for the next timeout.
void InflationMonitorWindow::refresh() { feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(kPath), 9000); }

void InflationMonitorWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    // With data held, each showing plays the trace again. Without data there is nothing to reveal,
    // and the first good reply starts it.
    if (!m_measures.isEmpty())
        startTrace();
    m_fetcher->fetch(QString::fromLatin1(kPath), 9000);
}

// The run has to outlast the last chip. For five measures that one starts at 1080 + 80 * 4 = 1400
// and takes 300, so it ends at 1700.
void InflationMonitorWindow::startTrace() { m_trace.start(traceDurationFor(m_measures.size())); }

void InflationMonitorWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // A reply without the key keeps the target held so far, while a key that holds something other
    // than a number sets it to 2.0.
    if (root->contains(QLatin1String("target_yoy"))) {
        const QJsonValue t = root->value(QLatin1String("target_yoy"));
        m_target = t.isDouble() ? t.toDouble() : 2.0;
    }
    // Keyed by id, so the order of the reply does not matter. Of two series with the same id, the
    // later one replaces the earlier.
    QHash<QString, QList<double>> remembered;
    for (const QJsonValue& sv : root->value(QLatin1String("series")).toArray()) {
        const QJsonObject so = sv.toObject();
        QList<double> values;
        for (const QJsonValue& pv : so.value(QLatin1String("points")).toArray()) {
            const QJsonValue y = pv.toObject().value(QLatin1String("yoy_pct"));
            // A gap is appended, not skipped, because the chart places points by index.
            values.append(feed::figureOrGap(y));
        }
        // A series without a single finite value is dropped here. The paint relies on this:
        // latest() is finite for every measure that it handles.
        if (std::any_of(values.cbegin(), values.cend(), [](double v) { return std::isfinite(v); }))
            remembered.insert(so.value(QLatin1String("id")).toString(), values);
    }
    QList<Series> measures;
    // Walking the table rather than the reply gives the fixed order and leaves out ids that the
    // table does not know. A measure missing from the reply simply closes the gap.
    for (const MeasureRow& row : kMeasures) {
        const auto it = remembered.constFind(QString::fromLatin1(row.id));
        if (it == remembered.cend())
            continue;
        measures.append(
            Series{QString::fromLatin1(row.id), QString::fromLatin1(row.label), row.penWidth, row.alpha, it.value()});
    }
    // Replaced even by an empty list, so a valid reply without a known measure brings the waiting
    // note back.
    m_measures = measures;
    m_statusText = feed::replyStatus(!m_measures.isEmpty());
    // Only the first data starts the trace from here, so a routine refresh changes the figures
    // without replaying it.
    if (!m_measures.isEmpty() && !m_traced) {
        m_traced = true;
        startTrace();
    }
    markContentDirty();
}

void InflationMonitorWindow::onFetchFailed(const QString& error) {
    m_statusText = feed::failureStatus(!m_measures.isEmpty(), error, feed::Separator::EmDash);
    markContentDirty();
}

double InflationMonitorWindow::Series::latest() const {
    // Walks back past gaps at the end: for 2.9, 2.7, NaN the answer is 2.7. NaN comes back only
    // when no value is finite.
    for (qsizetype i = values.size() - 1; i >= 0; --i)
        if (std::isfinite(values[i]))
            return values[i];
    return std::numeric_limits<double>::quiet_NaN();
}

QString InflationMonitorWindow::bannerCaption(const QList<Series>& measures, double target) {
    const QString targetText = numtext::asprintf("%.0f", target);
    // The caption quotes the first measure held, which is the core PCE when the reply has it and
    // otherwise the next one in the table.
    if (measures.isEmpty() || measures.first().values.isEmpty())
        return tr_("GAP TO TARGET - VS %1% TARGET").arg(targetText).trimmed();
    return tr_("GAP TO TARGET - YoY %1% VS %2% TARGET")
        .arg(numtext::asprintf("%.1f", measures.first().latest()), targetText)
        .trimmed();
}

// Spreads the chips so that their centres lie at least 28 pixels apart, and answers in the order
// of the input. Heights 100, 110 and 200 become 100, 128 and 200. With a bottom of 200 the last
// chip would reach 213, so all three move up by 13, to 87, 115 and 187.
QList<double> InflationMonitorWindow::chipCentres(const QList<double>& heights, double bottom) {
    QList<int> order(heights.size());
    // Indices are sorted instead of the heights, so that each centre can be stored back under its
    // own measure. The stable sort keeps measures of equal height in table order.
    std::iota(order.begin(), order.end(), 0);
    // Highest value first is smallest height first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return heights[a] < heights[b]; });
    QList<double> centres(heights.size(), 0.0);
    double prev = 0;
    for (qsizetype k = 0; k < order.size(); ++k) {
        double y = heights[order[k]];
        if (k > 0 && y - prev < 28)
            y = prev + 28;
        centres[order[k]] = y;
        prev = y;
    }
    // 13 is half the height of a chip. The whole stack moves, not just the last chip, so the
    // distances set above are kept.
    if (!order.isEmpty() && prev + 13 > bottom) {
        const double excess = prev + 13 - bottom;
        for (double& c : centres)
            c -= excess;
    }
    return centres;
}

void InflationMonitorWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect, kBg);
    const int S = dense::panelHeader(p, W, QStringLiteral("INFLATION MONITOR"), m_statusText,
                                     m_statusText == QLatin1String("LIVE") ? kLedLive : kTextMuted, QString(), false);
    if (m_measures.isEmpty()) {
        dense::honestEmpty(p, QRect(10, S + 4, W - 20, H - S - 12),
                           m_statusText.startsWith(QLatin1String("OFFLINE"))
                               ? m_statusText
                               : QStringLiteral("Awaiting inflation data\u2026"));
        return;
    }
    const trace::TraceRun& tr = m_trace;
    const qsizetype n = m_measures.size();

    dense::sectionBanner(p, 10, S + 2, W - 20, bannerCaption(m_measures, m_target), 15, true);

    const QRect band(10, S + 17, W - 20, 38);
    dense::zebraRow(p, band, 0, 0, 0);
    // The whole-number division leaves any spare pixels at the end of the row. Five measures at a
    // width of 640 get 124 pixels each.
    const int C = (W - 20) / int(std::max<qsizetype>(n, 1));
    // An Arabic desk reads the measures from the right, each figure with its gap to the target
    // after it; the chart below keeps time running left to right, as charts on an Arabic desk draw
    // it. Each text's own letters set its direction, so a gap keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    for (qsizetype i = 0; i < n; ++i) {
        const Series& m = m_measures[i];
        // Each figure starts 60 after the one before it, so the row fills measure by measure. The
        // fifth starts at 240 and is complete at 460.
        const double r = tr.reveal(60.0 * double(i), 220);
        if (r <= 0)
            continue;
        const int xi = 10 + int(i) * C;
        const double latest = m.latest();
        p.setFont(uiFont(8, QFont::Bold));
        p.setPen(kTextMuted);
        p.drawText(side.box(QRect(xi + 8, S + 20, C - 10, 12)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   labelText(m.label));
        p.setFont(uiFont(12, QFont::Bold));
        p.setPen(trace::revealTint(kTextPrimary, r));
        p.drawText(side.box(QRect(xi + 8, S + 32, C - 10, 19)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   numtext::asprintf("%.1f%%", latest));
        // A latest print of 2.8 against a target of 2.0 gives +0.8 in the colour for above target.
        // A gap of exactly 0 takes the other colour.
        const double gap = latest - m_target;
        p.setFont(uiFont(9, QFont::Bold));
        p.setPen(gap > 0 ? kShort : kLong);
        p.drawText(side.box(QRect(xi + 54, S + 32, C - 57, 18)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   numtext::asprintfPlusOnZero("%+.1f", gap));
    }
    // Put back because the banner's and footer's helpers share this painter, and the change was
    // meant for the cells alone.
    p.setLayoutDirection(direction);

    // Too little room for a chart ends the paint here, with the footer left out as well. Past this
    // point the plot is at least 80 pixels wide and 60 high.
    if (W < 208 || H - S - 59 < 96)
        return;

    // The plot runs from x 44 to W - 84, which leaves the axis figures on its left and the chips
    // on its right.
    const double Pw = W - 128;
    const double Ph = H - S - 95;
    const double bottom = H - 36;
    qsizetype L = 0;
    // Starting both ends at the target keeps its dashed line inside the plot, even when all the
    // prints lie on one side of it.
    double low = m_target, high = m_target;
    for (const Series& m : m_measures) {
        const qsizetype len = std::min<qsizetype>(m.values.size(), kTail);
        L = std::max(L, len);
        for (qsizetype j = m.values.size() - len; j < m.values.size(); ++j) {
            if (!std::isfinite(m.values[j]))
                continue;
            low = std::min(low, m.values[j]);
            high = std::max(high, m.values[j]);
        }
    }
    // The floor of 0.2 keeps the range open when every print equals the target, so the scale below
    // never divides by zero.
    const double margin = std::max((high - low) * 0.04, 0.2);
    low -= margin;
    high += margin;
    // Aims at about five intervals and rounds the step up to 1, 2, 2.5, 5 or 10 times a power of
    // ten. Prints from 2.0 to 4.0 widen to 1.8 and 4.2, so r is 0.48, pw 0.1 and the step 0.5. The
    // axis then runs from 1.5 to 4.5.
    const double r = (high - low) / 5;
    const double pw = std::pow(10.0, std::floor(std::log10(std::max(r, 0.000001))));
    double step = 10 * pw;
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (f >= r / pw) {
            step = f * pw;
            break;
        }
    // The small tolerance stops a limit that already lies on a step from being pushed out one more
    // step by rounding.
    const double A = step * std::floor(low / step + 1e-9);
    const double B = step * std::ceil(high / step - 1e-9);
    auto yOf = [&](double v) { return bottom - (v - A) / (B - A) * Ph; };

    p.setFont(uiFont(8));
    // Counted, not stepped: near 1e308 a step below the value's precision would never move it.
    const int ticks =
        std::isfinite(A) && std::isfinite(B) && step > 0 ? int(std::min(std::floor((B - A) / step + 0.5), 64.0)) : -1;
    // Both ends are included: from 1.5 to 4.5 by 0.5, ticks is 6 and seven lines are drawn. A
    // count of -1 draws none.
    for (int k = 0; k <= ticks; ++k) {
        const double v = A + step * k;
        p.setPen(QPen(alphaOf(kTextMuted, 38), 1));
        p.drawLine(QPointF(44, yOf(v)), QPointF(W - 84, yOf(v)));
        p.setPen(kTextMuted);
        const TextPlaceScope onScale(p, TextPlaceKind::Axis);
        dense::fittedFigure(p, QRectF(2, yOf(v) - 7, 36, 14).toAlignedRect(), Qt::AlignRight | Qt::AlignVCenter,
                            numtext::asprintf("%.1f", v));
    }

    const double yT = yOf(m_target);
    // The target line comes first, growing from left to right, since the chips later set out from
    // it.
    const double g = tr.reveal(0, 380);
    if (g > 0) {
        p.setPen(QPen(QBrush(kAccent), 1.4, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawLine(QPointF(44, yT), QPointF(44 + Pw * g, yT));
        p.setFont(uiFont(8, QFont::Bold));
        p.setPen(kAccent);
        // On the target's line where the months begin, above the lines' oldest and highest prints,
        // on either desk: time runs left to right in every language.
        const TextPlaceScope onLevel(p, TextPlaceKind::Axis);
        p.drawText(QRectF(48, yT - 15, 120, 13), Qt::AlignLeft | Qt::AlignVCenter,
                   tr_("%1 TARGET").arg(numtext::asprintf("%.0f%%", m_target)));
    }

    for (qsizetype i = 0; i < n; ++i) {
        const Series& m = m_measures[i];
        const qsizetype len = std::min<qsizetype>(m.values.size(), kTail);
        const double h = tr.reveal(300 + 90.0 * double(i), 620);
        // A single point makes no line, but its measure still has its cell and its chip.
        if (len < 2 || h <= 0)
            continue;
        // The last point reached so far. With 36 points and h at 0.5 this is 18, so points 0 to 18
        // are drawn. At least 1 lets the line start with two points.
        const qsizetype k = std::max<qsizetype>(qsizetype(std::ceil(h * double(len - 1))), 1);
        const qsizetype first = m.values.size() - len;
        // A month without a print breaks the line there; the months stay where they are.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alphaOf(kTextPrimary, m.alpha), m.penWidth));
        QPolygonF line;
        std::optional<QPointF> tip;
        // A print alone between two gaps is a dot.
        const auto drawRun = [&] {
            // Several gaps in a row call this with an empty line, which draws nothing.
            if (line.size() == 1) {
                QPen dot = p.pen();
                dot.setWidthF(std::max(3.0, 2 * m.penWidth));
                dot.setCapStyle(Qt::RoundCap);
                p.setPen(dot);
                p.drawPoint(line.first());
                // The pen for lines has to return, as the next run of the same measure uses it.
                p.setPen(QPen(alphaOf(kTextPrimary, m.alpha), m.penWidth));
            } else {
                p.drawPolyline(line);
            }
            line.clear();
        };
        for (qsizetype j = 0; j <= k && j < len; ++j) {
            const double v = m.values[first + j];
            if (!std::isfinite(v)) {
                drawRun();
                continue;
            }
            // Short series are aligned on the right, so the newest points share an edge. With L at
            // 36 and a series of 24, its first point takes place 12 of 0 to 35 and its last takes
            // 35.
            line << QPointF(44 + double(L - len + j) / double(std::max<qsizetype>(L - 1, 1)) * Pw, yOf(v));
            tip = line.last();
        }
        drawRun();
        // The glowing tip marks the growing end only while the line is being drawn, at the last
        // finite point reached.
        if (h < 1 && tip) {
            p.setPen(Qt::NoPen);
            p.setBrush(alphaOf(kAccent, 70));
            p.drawEllipse(*tip, 4, 4);
            p.setBrush(alphaOf(kAccent, 235));
            p.drawEllipse(*tip, 1.9, 1.9);
            p.setBrush(Qt::NoBrush);
        }
    }

    QList<double> heights;
    for (const Series& m : m_measures)
        heights.append(yOf(m.latest()));
    // Sorting needs finite heights, which the dropping of empty series in onFetched provides.
    const QList<double> centres = chipCentres(heights, bottom);
    for (qsizetype i = 0; i < n; ++i) {
        const Series& m = m_measures[i];
        const double l = tr.reveal(1080 + 80.0 * double(i), 300);
        if (l <= 0)
            continue;
        const QColor K = m.latest() > m_target ? kShort : kLong;
        // The chip sets out from the target line at 0.35 of its size and arrives at its own centre
        // at full size, 74 by 26. That height leaves 2 pixels between chips at the closest
        // spacing.
        const double e = trace::easeOutCubic(l);
        const double Y = centres[i];
        const QPointF centre(W - 49, yT + (Y - yT) * e);
        const double s = 0.35 + 0.65 * e;
        const QRectF chip(centre.x() - 37 * s, centre.y() - 13 * s, 74 * s, 26 * s);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alphaOf(K, 120), 1));
        p.drawLine(QPointF(W - 49, yT), centre);
        // The short leader joins the true height of the print to the chip, which may have been
        // moved to make room. It waits for the landing because it points at the final place.
        if (l >= 1) {
            p.setPen(QPen(alphaOf(K, 90), 1));
            p.drawLine(QPointF(W - 84, heights[i]), QPointF(W - 86, Y));
        }
        p.setBrush(alphaOf(kBgChart, int(l * 245)));
        p.setPen(QPen(K, 1.2));
        p.drawRect(chip);
        p.setBrush(Qt::NoBrush);
        trace::landingRing(p, QPointF(W - 49, Y), l, kAccent, 12);
        if (l > 0.5) {
            // Each chip stands by its measure's newest print, on either desk.
            const TextPlaceScope atNewest(p, TextPlaceKind::Axis);
            // Saved so that the opacity does not carry over to the next chip. The text fades in
            // between l at 0.5 and 0.9, once the chip has grown enough to hold it.
            p.save();
            p.setOpacity(std::clamp((l - 0.5) / 0.4, 0.0, 1.0));
            p.setFont(uiFont(8, QFont::Bold));
            p.setPen(kTextMuted);
            p.drawText(QRectF(chip.x(), chip.y() + 0.05 * chip.height(), chip.width(), 0.42 * chip.height()),
                       Qt::AlignCenter, labelText(m.label));
            p.setFont(uiFont(9, QFont::Bold));
            p.setPen(kTextPrimary);
            p.drawText(QRectF(chip.x(), chip.y() + 0.45 * chip.height(), chip.width(), 0.5 * chip.height()),
                       Qt::AlignCenter, numtext::asprintf("%.1f%%", m.latest()));
            p.restore();
        }
    }

    dense::legendFooter(p, rect,
                        QStringLiteral("last 36 months, aligned on the newest print - the chip's drop from the dashed "
                                       "line is its distance from target"),
                        {{tr_("below target"), kLong}, {tr_("above target"), kShort}}, false);
}

} // namespace quorvane
