// The yield curve panel; see YieldCurveWindow.h. The service computes yields, changes, spreads
// and forwards; the panel keeps the document, derives only the prior curve (yield less the
// selected change) and the reading of the move, and paints it all through its reveal clock.
#include "panels/rates/YieldCurveWindow.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "ui/graph.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One line to the crumb file named by QUORVANE_YC_TRACE; silent when unset or unwritable.
void ycCrumb(const QString& line) {
    const QByteArray path = qgetenv("QUORVANE_YC_TRACE");
    if (path.isEmpty())
        return;
    FILE* f = std::fopen(path.constData(), "ab");
    if (!f)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
}

// Shared by every yield curve panel: paces the tick crumbs.
int g_tickCounter = 0;

double numberOr(const QJsonValue& v, double otherwise) { return v.isDouble() ? v.toDouble() : otherwise; }

bool hasYield(const QJsonObject& point) { return point.value(QLatin1String("yield_pct")).isDouble(); }

QColor withAlpha(QColor c, int a) {
    c.setAlpha(std::clamp(a, 0, 255));
    return c;
}

QColor opaque(const QColor& c) { return QColor(c.red(), c.green(), c.blue()); }

QPen pen(const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine, bool round = false) {
    return QPen(QBrush(c), width, style, round ? Qt::RoundCap : Qt::SquareCap, round ? Qt::RoundJoin : Qt::BevelJoin);
}

QString spreadText(double v) { return std::isnan(v) ? QStringLiteral("--") : numtext::asprintf("%+.0f bps", v); }

QColor spreadColour(double v) {
    if (std::isnan(v))
        return kTextMuted;
    return v < 0 ? kShort : kTextPrimary;
}

// The line through pts cut at x = c: the points left of c and the crossing point.
QList<QPointF> cutAt(const QList<QPointF>& pts, double c) {
    QList<QPointF> out;
    for (qsizetype i = 0; i < pts.size(); ++i) {
        if (pts[i].x() <= c) {
            out.append(pts[i]);
            continue;
        }
        if (i > 0) {
            const QPointF a = pts[i - 1];
            const double span = pts[i].x() - a.x();
            const double f = span > 1e-6 ? (c - a.x()) / span : 0.0;
            out.append(QPointF(c, a.y() + (pts[i].y() - a.y()) * f));
        }
        break;
    }
    return out;
}

bool near(double months, double target) { return std::fabs(months - target) <= 0.5; }

} // namespace

YieldCurveWindow::YieldCurveWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()), m_oneOne(kNaN), m_fiveFive(kNaN), m_twoTen(kNaN), m_threeMonthTen(kNaN),
      m_fiveThirty(kNaN), m_twoTenChange1d(kNaN), m_trace(this, [this](double t) { onTraceTick(t); }) {
    setMinimumSize(560, 380);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &YieldCurveWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &YieldCurveWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &YieldCurveWindow::refresh);
    m_refreshTimer->start(60000);
    refresh();
}

void YieldCurveWindow::refresh() { feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(kPath), 9000); }

bool YieldCurveWindow::parseTenor(const QString& text, double* months, QString* label) {
    if (text.size() < 2)
        return false;
    const QChar unit = text.at(0).toUpper();
    bool ok = false;
    const double number = text.mid(1).toDouble(&ok);
    if (!ok || !(number > 0) || !std::isfinite(number))
        return false;
    if (unit != QLatin1Char('Y') && unit != QLatin1Char('M'))
        return false;
    // A tenor beyond any Treasury maturity would not fit the label's integer.
    if (number > 1e6)
        return false;
    const bool years = unit == QLatin1Char('Y');
    *months = years ? number * 12.0 : number;
    *label = QString::asprintf(years ? "%dY" : "%dM", int(number));
    return true;
}

const char* YieldCurveWindow::moveWord(double d2, double d10) {
    if (d10 > 0 && d2 > 0 && d10 > d2)
        return "Bear steepening";
    if (d10 < 0 && d2 < 0 && d10 < d2)
        return "Bull steepening";
    if (d10 > d2)
        return "Steepening";
    if (d10 < d2)
        return "Flattening";
    return "Stable";
}

void YieldCurveWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    m_country = root->value(QLatin1String("country")).toString();

    QList<Point> points;
    for (const QJsonValue& v : root->value(QLatin1String("points")).toArray()) {
        const QJsonObject o = v.toObject();
        Point pt;
        if (!parseTenor(o.value(QLatin1String("tenor")).toString(), &pt.months, &pt.label))
            continue;
        // A tenor the service has no print for (a null, a blank) is a gap in the curve; read as
        // 0 % it plunged the curve to the floor of the chart and carded the 10Y at 0.00.
        if (!hasYield(o))
            continue;
        pt.yield = o.value(QLatin1String("yield_pct")).toDouble();
        // A tenor that printed a yield but no day's change has no change to read: unknown (NaN),
        // never a flat day, or the move line read it "+0.0bps" and named a move from the other tenor.
        pt.change1d = numberOr(o.value(QLatin1String("change_bps")), kNaN);
        pt.change1w = numberOr(o.value(QLatin1String("change_1w_bps")), 0);
        points.append(pt);
    }
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.months < b.months; });
    m_points = points;

    const QJsonObject spreads = root->value(QLatin1String("spreads")).toObject();
    m_twoTen = numberOr(spreads.value(QLatin1String("two_ten")), kNaN);
    m_threeMonthTen = numberOr(spreads.value(QLatin1String("three_month_ten")), kNaN);
    m_fiveThirty = numberOr(spreads.value(QLatin1String("five_thirty")), kNaN);
    m_twoTenChange1d = numberOr(spreads.value(QLatin1String("two_ten_change_1d")), kNaN);
    const QJsonObject forwards = root->value(QLatin1String("forwards")).toObject();
    m_oneOne = numberOr(forwards.value(QLatin1String("one_one")), kNaN);
    m_fiveFive = numberOr(forwards.value(QLatin1String("five_five")), kNaN);

    // A day the history has no spread for stays unknown (NaN): the sparkline leaves a gap there
    // instead of plunging to 0 bps.
    m_spreadHistory.clear();
    for (const QJsonValue& v : root->value(QLatin1String("spread_history")).toArray())
        m_spreadHistory.append(numberOr(v, kNaN));

    m_ghosts.clear();
    for (const QJsonValue& v : root->value(QLatin1String("history")).toArray()) {
        const QJsonObject o = v.toObject();
        Ghost g;
        g.label = o.value(QLatin1String("label")).toString();
        for (const QJsonValue& pv : o.value(QLatin1String("points")).toArray()) {
            const QJsonObject po = pv.toObject();
            double months = 0;
            QString label;
            if (!parseTenor(po.value(QLatin1String("tenor")).toString(), &months, &label) || !hasYield(po))
                continue;
            g.points.append({months, po.value(QLatin1String("yield_pct")).toDouble()});
        }
        std::sort(g.points.begin(), g.points.end());
        if (g.points.size() >= 4)
            m_ghosts.append(g);
    }
    std::reverse(m_ghosts.begin(), m_ghosts.end());

    m_statusText = feed::replyStatus(!m_points.isEmpty());
    ++m_stampGeneration;
    m_stamps.clear();
    if (!m_payloadSeen) {
        m_payloadSeen = true;
        startTrace();
    }
    markContentDirty();
}

void YieldCurveWindow::onFetchFailed(const QString& reason) {
    m_statusText = feed::failureStatus(!m_points.isEmpty(), reason, feed::Separator::EmDash);
    markContentDirty();
}

void YieldCurveWindow::showEvent(QShowEvent* event) {
    if (!m_points.isEmpty())
        startTrace();
    PerfPanel::showEvent(event);
    if (isVisible())
        m_fetcher->fetch(QString::fromLatin1(kPath), 9000);
}

void YieldCurveWindow::startTrace() {
    const double duration = traceDurationFor(m_points.size());
    // A pinned screenshot run writes no START line: its picture never moves.
    double pinned = 0;
    if (!trace::harnessPinned(&pinned))
        ycCrumb(numtext::asprintf("START run=%.0fms points=%d visible=%d", duration, int(m_points.size()),
                                  isVisible() ? 1 : 0));
    m_trace.start(duration);
}

void YieldCurveWindow::onTraceTick(double t) {
    if (g_tickCounter % 12 == 0 || t >= 1.0)
        ycCrumb(numtext::asprintf("tick t=%.2f", t));
    ++g_tickCounter;
}

void YieldCurveWindow::mousePressEvent(QMouseEvent* event) {
    if (m_points.isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_snapshot = grab();
    m_oneDayMode = !m_oneDayMode;
    ++m_stampGeneration;
    m_stamps.clear();
    startTrace();
}

void YieldCurveWindow::mouseMoveEvent(QMouseEvent* event) {
    m_hoverX = event->position().x();
    markContentDirty();
    update();
}

void YieldCurveWindow::leaveEvent(QEvent* event) {
    if (m_hoverX >= 0) {
        m_hoverX = -1;
        markContentDirty();
        update();
    }
    PerfPanel::leaveEvent(event);
}

void YieldCurveWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The header, the spread strip and the empty plot with its grid: drawn first, over the whole
    // panel, and kept whole once the strip has settled.
    const auto paintHeader = [&](QPainter& p) {
        p.fillRect(rect, kBg);
        p.fillRect(QRect(0, 0, W, 36), kBgInput);

        QFont title = uiFont(12, QFont::Bold);
        quorvane::setTracking(title, QFont::PercentageSpacing, 106);
        const QString titleText = m_country.isEmpty()
                                      ? tr_("TREASURY YIELD CURVE")
                                      : tr_("%1 YIELD CURVE").replace(QLatin1String("%1"), trCountry(m_country).toUpper());
        // An Arabic desk reads the band from the right: the title there, the status at the left.
        const dense::TableSpan band = dense::tableSpan(p, 0, W);
        dense::titleWithStatus(p, band, QRect(10, 0, std::max(0, W - 22), 36),
                               {titleText, title, kAccent, trStatus(m_statusText), uiFont(9),
                                m_statusText == QLatin1String("LIVE") ? kLedLive : kTextMuted});
    };
    if (m_points.isEmpty()) {
        paintHeader(p);
        graph::honestEmpty(p, QRectF(rect),
                           m_statusText.startsWith(QLatin1String("OFFLINE")) ? trStatus(m_statusText)
                                                                             : tr_("Awaiting yield-curve data\u2026"));
        return;
    }

    const trace::TraceRun& tr = m_trace;
    const bool settled = tr.settled();
    const double elapsed = tr.elapsedMs();
    auto reveal = [&](double start, double length) { return tr.reveal(start, length); };

    const bool charted = W >= 132 && H >= 230;
    // ---- chart ----
    const qsizetype n = m_points.size();
    auto selected = [&](const Point& pt) { return m_oneDayMode ? pt.change1d : pt.change1w; };
    // A tenor without a known change draws its prior point on today's yield: no move is shown.
    auto prior = [&](const Point& pt) {
        const double d = selected(pt);
        return std::isnan(d) ? pt.yield : pt.yield - d / 100.0;
    };
    double mn = std::numeric_limits<double>::infinity(), mx = -mn;
    auto widen = [&](double v) {
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    };
    for (const Point& pt : m_points) {
        widen(pt.yield);
        widen(prior(pt));
    }
    for (const Ghost& g : m_ghosts)
        for (const auto& gp : g.points)
            widen(gp.second);
    const double pad = std::max((mx - mn) * 0.1, 0.05);
    double lo = mn - pad, hi = mx + pad;
    if (!(hi > lo))
        hi = lo + 0.5;
    const double plotW = W - 72;
    const double plotH = H - 180;
    graph::Plot plot;
    plot.x = 10;
    plot.y = 90;
    plot.w = plotW;
    plot.h = plotH;
    plot.lo = lo;
    plot.hi = hi;
    const double t0 = m_points.first().months, tN = m_points.last().months;
    const double span = std::log(tN) - std::log(t0) > 0 ? std::log(tN) - std::log(t0) : 1.0;
    auto xOf = [&](double months) { return 10.0 + (std::log(months) - std::log(t0)) / span * plotW; };
    auto yOf = [&](double v) { return hi > lo ? (H - 90) - (v - lo) / (hi - lo) * plotH : 90 + plotH / 2; };

    QList<QPointF> curve, priorPts;
    for (const Point& pt : m_points) {
        curve.append(QPointF(xOf(pt.months), yOf(pt.yield)));
        priorPts.append(QPointF(xOf(pt.months), yOf(prior(pt))));
    }

    const auto paintBase = [&](QPainter& p) {
        paintHeader(p);
        // ---- spread strip ----
        dense::zebraRow(p, QRect(10, 38, W - 20, 46), 0, 0, 0);
        const double fractions[4] = {0.21, 0.34, 0.21, 0.24};
        const double spreads[3] = {m_threeMonthTen, m_twoTen, m_fiveThirty};
        const char* captions[3] = {"3M10Y", "2s10s", "5s30s"};
        // An Arabic desk reads the spreads from the right, each figure under its caption there and
        // its mark after it; the 2s10s history keeps time running left to right. Each text's own
        // letters set its direction, so a spread keeps its sign in front.
        const dense::TableSpan side = dense::tableSpan(p, 0, W);
        p.save();
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        int tx = 10;
        for (int j = 0; j < 4; ++j) {
            const int w = int(fractions[j] * (W - 20));
            const int x = tx;
            tx += w;
            const double r = reveal(60.0 * j, 220);
            if (r <= 0)
                continue;
            p.setFont(uiFont(8, QFont::Bold));
            p.setPen(kTextMuted);
            p.drawText(side.box(QRect(x + 10, 42, w - 12, 12)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       j < 3 ? QString::fromLatin1(captions[j]) : tr_("IMPLIED FORWARD"));
            const QColor valueColour = trace::revealTint(j < 3 ? spreadColour(spreads[j]) : kTextPrimary, r);
            p.setFont(uiFont(12, QFont::Bold));
            p.setPen(valueColour);
            const QString value =
                j < 3 ? spreadText(spreads[j])
                      : (std::isnan(m_fiveFive) ? QStringLiteral("--") : numtext::asprintf("%.2f%%", m_fiveFive));
            p.drawText(side.box(QRect(x + 10, 55, w - 12, 22)), side.align(Qt::AlignLeft | Qt::AlignVCenter), value);
            const auto known = [&](qsizetype i) { return !std::isnan(m_spreadHistory[i]); };
            const bool anyKnown =
                std::any_of(m_spreadHistory.cbegin(), m_spreadHistory.cend(), [](double v) { return !std::isnan(v); });
            const bool historyShown = j == 1 && m_spreadHistory.size() >= 4 && anyKnown && w >= 179;
            // A tile's mark stands beside its figure where it fits whole, before the tile's end or
            // the 2s10s history; else on the caption row after the caption, set smaller when it
            // must be. At a fixed place "-130 bps" ran into a cut "INV" and the 2s10s mark lay
            // under the history.
            const auto paintMark = [&](const QString& mark, const QColor& colour) {
                const QFont markFont = uiFont(8, QFont::Bold);
                const QFontMetrics markMetrics(markFont);
                const int right = historyShown ? x + 126 : x + w - 2;
                const int beside =
                    std::max(x + 88, x + 10 + QFontMetrics(uiFont(12, QFont::Bold)).horizontalAdvance(value) + 6);
                const int afterCaption = x + 10 + markMetrics.horizontalAdvance(QString::fromLatin1(captions[j])) + 6;
                p.setFont(markFont);
                p.setPen(colour);
                if (beside + markMetrics.horizontalAdvance(mark) <= right)
                    p.drawText(side.box(QRect(beside, 55, right - beside, 22)),
                               side.align(Qt::AlignLeft | Qt::AlignVCenter), mark);
                else
                    dense::fittedCaption(p, side.box(QRect(afterCaption, 42, std::max(0, right - afterCaption), 12)),
                                         side.align(Qt::AlignLeft | Qt::AlignVCenter), mark);
            };
            if (j < 3 && spreads[j] < 0)
                paintMark(tr_("INVERTED"), kShort);
            if (j == 1 && !(m_twoTen < 0) && !std::isnan(m_twoTenChange1d))
                paintMark(numtext::asprintf("%+.0f 1d", m_twoTenChange1d), m_twoTenChange1d < 0 ? kShort : kLong);
            if (j == 3) {
                p.setFont(uiFont(8));
                p.setPen(kTextMuted);
                const QString line =
                    std::isnan(m_oneOne) ? QStringLiteral("5y5y") : numtext::asprintf("5y5y   1y1y %.2f%%", m_oneOne);
                const Qt::Alignment leftAligned = side.align(Qt::AlignLeft | Qt::AlignVCenter);
                // After the figure however wide it is: a 5y5y of 10.50% ran into the line.
                const int from = x + 10 + QFontMetrics(uiFont(12, QFont::Bold)).horizontalAdvance(value) + 6;
                const int lineFrom = std::max(x + 72, from);
                if (QFontMetrics(p.font()).horizontalAdvance(line) <= x + w - 2 - lineFrom) {
                    p.drawText(side.box(QRect(lineFrom, 55, x + w - 2 - lineFrom, 22)), leftAligned, line);
                } else {
                    // Too narrow for one line (the panel's smallest width cut it to "5y5y   1y1"):
                    // the figure's name over the other forward, beside the figure.
                    const int room = std::max(0, x + w - 2 - from);
                    p.drawText(side.box(QRect(from, 53, room, 13)), leftAligned, QStringLiteral("5y5y"));
                    dense::fittedFigure(p, side.box(QRect(from, 66, room, 13)), leftAligned,
                                        numtext::asprintf("1y1y %.2f%%", m_oneOne));
                }
            }
            if (historyShown) {
                const double aw = w - 138;
                const double left = side.mirrored ? W - (x + 128) - aw : x + 128;
                const qsizetype n = m_spreadHistory.size();
                double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
                for (const double v : m_spreadHistory)
                    if (!std::isnan(v)) {
                        lowest = std::min(lowest, v);
                        highest = std::max(highest, v);
                    }
                double lo = std::min(lowest, 0.0), hi = std::max(highest, 0.0);
                const double pad = std::max((hi - lo) * 0.1, 4.0);
                lo -= pad;
                hi += pad;
                auto sy = [&](double v) { return 78.0 - (v - lo) / (hi - lo) * 34.0; };
                auto sx = [&](qsizetype i) { return left + aw * double(i) / double(n - 1); };
                const double y0 = sy(0);
                const double sr = reveal(120, 420);
                const qsizetype m = settled ? n - 1 : std::max<qsizetype>(1, qsizetype(std::ceil(sr * double(n - 1))));
                // The newest known day at or before the reveal's front carries the end dot.
                qsizetype lastKnown = m;
                while (lastKnown > 0 && !known(lastKnown))
                    --lastKnown;
                if (lowest < 0) {
                    QPolygonF area;
                    area << QPointF(left, y0);
                    for (qsizetype i = 0; i <= m; ++i)
                        area << QPointF(sx(i), known(i) ? std::max(sy(m_spreadHistory[i]), y0) : y0);
                    area << QPointF(sx(m), y0);
                    p.setPen(Qt::NoPen);
                    p.setBrush(withAlpha(kShort, 80));
                    p.drawPolygon(area);
                }
                p.setBrush(Qt::NoBrush);
                p.setPen(pen(withAlpha(kTextMuted, 90), 1, Qt::DotLine));
                p.drawLine(QPointF(left, y0), QPointF(left + aw, y0));
                // A day without a spread breaks the line: each run of known days is drawn apart.
                p.setPen(pen(withAlpha(kTextPrimary, 190), 1.2));
                QPolygonF line;
                for (qsizetype i = 0; i <= m + 1; ++i) {
                    if (i <= m && known(i)) {
                        line << QPointF(sx(i), sy(m_spreadHistory[i]));
                        continue;
                    }
                    if (line.size() > 1)
                        p.drawPolyline(line);
                    line.clear();
                }
                if (known(lastKnown)) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(m_spreadHistory[lastKnown] >= 0 ? kLong : kShort);
                    p.drawEllipse(QPointF(sx(lastKnown), sy(m_spreadHistory[lastKnown])), 2, 2);
                }
                p.setBrush(Qt::NoBrush);
                p.setFont(uiFont(8));
                p.setPen(kTextMuted);
                // The history's span, at its newest end, where its time runs on every desk: in the
                // top corner, or in the bottom one when the line's newest stretch and its end dot
                // pass through the top (a history ending at its high), so the two never share it.
                const QString spanText = QStringLiteral("18M");
                const QFontMetricsF spanMetrics(p.font());
                const double spanLeft = left + aw - spanMetrics.horizontalAdvance(spanText) - 2;
                qsizetype newest = n - 1;
                while (newest > 0 && !known(newest))
                    --newest;
                double reachTop = sy(known(newest) ? m_spreadHistory[newest] : 0.0) - 3, reachBottom = reachTop + 6;
                for (qsizetype i = n - 1; i >= 0; --i) {
                    if (!known(i))
                        continue;
                    reachTop = std::min(reachTop, sy(m_spreadHistory[i]) - 1);
                    reachBottom = std::max(reachBottom, sy(m_spreadHistory[i]) + 1);
                    if (sx(i) < spanLeft)
                        break;
                }
                const double spanHeight = spanMetrics.height();
                const bool atBottom = reachTop < 43 + spanHeight && reachBottom < 78 - spanHeight;
                const TextPlaceScope onHistory(p, TextPlaceKind::Axis);
                if (atBottom)
                    p.drawText(QRectF(left, 78 - spanHeight, aw, spanHeight), Qt::AlignRight | Qt::AlignBottom,
                               spanText);
                else
                    p.drawText(QRectF(left, 43, aw, 10), Qt::AlignRight | Qt::AlignTop, spanText);
            }
        }
        p.restore();
        if (!charted)
            return;
        p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), kBgChart);
        graph::drawGrid(p, plot, 0);
        graph::drawZeroLine(p, plot);
    };
    const QRectF target(rect);
    // What every kept part of the chart depends on besides its own reveal.
    const auto chartSignature = [&] {
        PaintStamps::Signature sig;
        sig.add(int64_t(W)).add(int64_t(H)).add(m_stampGeneration).add(int64_t(currentThemeRef()));
        return sig;
    };
    if (reveal(60.0 * 3, 220) >= 1 && reveal(120, 420) >= 1) {
        PaintStamps::Signature base = chartSignature();
        base.add(currentLocale()).add(m_statusText).add(m_country).add(int64_t(charted));
        m_stamps.drawOpaqueBase(p, QStringLiteral("base"), base, target, paintBase);
    } else {
        paintBase(p);
    }
    if (!charted)
        return;
    const QList<double> ticks = graph::gridValues(plot, 0);
    const QPainterPath smooth = dense::smoothCurve(curve);
    // Whether smoothCurve draws these points as straight segments (on average two pixels or more
    // apart): a cut line then shares its start with the whole one, segment for segment.
    const auto straight = [](const QList<QPointF>& pts) {
        return pts.size() >= 2 && (pts.last().x() - pts.first().x()) / double(pts.size() - 1) >= 2.0;
    };
    // A stroke that has stopped moving, drawn from its kept stamp; the painter is left with the
    // pen and brush the stroke sets.
    const auto strokeKept = [&](const QString& name, const QPainterPath& path, const QPen& strokePen) {
        const auto state = [&](QPainter& q) {
            q.setBrush(Qt::NoBrush);
            q.setPen(strokePen);
        };
        const double reach = strokePen.widthF();
        state(p);
        m_stamps.draw(p, name, chartSignature(), path.boundingRect().adjusted(-reach, -reach, reach, reach), target,
                      [&](QPainter& q) {
                          state(q);
                          q.drawPath(path);
                      });
    };

    const double curveReveal = reveal(780, 620);
    if (n >= 2 && curveReveal > 0) {
        const QRectF reach(10, 90, plotW * curveReveal, plotH);
        for (qsizetype i = 0; i + 1 < n; ++i) {
            const bool up = m_points[i + 1].yield > prior(m_points[i + 1]) || m_points[i].yield > prior(m_points[i]);
            const QPolygonF band{curve[i], curve[i + 1], priorPts[i + 1], priorPts[i]};
            const QColor fill = withAlpha(up ? kLong : kShort, 62);
            // A band the reveal has passed lies inside the clip, which leaves it as it is: kept.
            if (reach.contains(band.boundingRect().adjusted(-1, -1, 1, 1))) {
                const auto state = [&](QPainter& q) {
                    q.setPen(Qt::NoPen);
                    q.setBrush(fill);
                };
                state(p);
                m_stamps.draw(p, QStringLiteral("band%1").arg(i), chartSignature(), band.boundingRect(), target,
                              [&](QPainter& q) {
                                  state(q);
                                  q.drawPolygon(band, Qt::OddEvenFill);
                              });
                continue;
            }
            p.save();
            p.setClipRect(reach);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawPolygon(band, Qt::OddEvenFill);
            p.restore();
        }
        p.setBrush(Qt::NoBrush);
    }
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (m_points[i + 1].yield < m_points[i].yield) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(kShort, 53));
            p.drawPolygon(
                QPolygonF{curve[i], curve[i + 1], QPointF(curve[i + 1].x(), H - 90), QPointF(curve[i].x(), H - 90)});
        }
    }
    p.setBrush(Qt::NoBrush);

    const QPointF first = curve.first();
    if (!settled) {
        if (!m_snapshot.isNull())
            trace::collapseInto(p, m_snapshot, QPoint(0, 0), first, std::clamp(tr.progress() / 0.3, 0.0, 1.0));
        const double radius = 0.42 * std::max(plotW, plotH);
        struct Ring {
            double start;
            int alpha;
            double width;
        };
        for (const Ring ring : {Ring{210, 190, 2.0}, Ring{300, 110, 1.2}}) {
            const double a = (elapsed - ring.start) / 420.0;
            if (a > 0 && a < 1) {
                p.setBrush(Qt::NoBrush);
                p.setPen(pen(withAlpha(kAccent, int(ring.alpha * (1 - a) * (1 - a))), ring.width));
                p.drawEllipse(first, radius * trace::easeOutCubic(a), radius * trace::easeOutCubic(a));
            }
        }
    }

    // From here to the change pane every text stands where the chart's tenors and yields put it
    // (earlier curves' names at their ends, the tenors, the scale, the tenor cards, the end pill,
    // the hover readout), on every desk.
    std::optional<TextPlaceScope> onCurve(std::in_place, p, TextPlaceKind::Axis);
    // Ghosts, with labels kept 13 px apart. The plot keeps its tenors from the left; an Arabic desk
    // reads each ghost's name where its line ends at the plot's right, ending just before it.
    const bool namesAtEnd = dense::readsRightToLeft(p);
    const auto namedPoint = [namesAtEnd](const Ghost& g) { return namesAtEnd ? g.points.last() : g.points.first(); };
    const double cutSpan = plotW;
    QList<double> labelY(m_ghosts.size(), 0);
    {
        QList<int> order(m_ghosts.size());
        std::iota(order.begin(), order.end(), 0);
        auto firstY = [&](int k) { return yOf(namedPoint(m_ghosts[k]).second); };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return firstY(a) < firstY(b); });
        // The current curve and the prior one are drawn over the names: a name that would lie on
        // either where it stands moves off it, clear of its glow.
        const auto heightAt = [](const QList<QPointF>& line, double x) {
            if (line.isEmpty())
                return std::numeric_limits<double>::quiet_NaN();
            if (x <= line.first().x())
                return line.first().y();
            for (qsizetype i = 1; i < line.size(); ++i)
                if (x <= line[i].x()) {
                    const double run = line[i].x() - line[i - 1].x();
                    return run > 1e-9 ? line[i - 1].y() + (line[i].y() - line[i - 1].y()) * (x - line[i - 1].x()) / run
                                      : line[i].y();
                }
            return line.last().y();
        };
        // Half a name's height and the widest stroke's half (the current curve's glow), apart.
        const double reach = 6 + 4.5;
        const QFontMetricsF nameMetrics(uiFont(8));
        const auto clearOfCurves = [&](int k, double y) {
            const double x = xOf(namedPoint(m_ghosts[k]).first);
            const double advance = nameMetrics.horizontalAdvance(m_ghosts[k].label);
            const double from = namesAtEnd ? x - 10 - advance : x + 8, to = from + advance + 2;
            for (int pass = 0; pass < 2; ++pass)
                for (const QList<QPointF>* line : {&curve, &priorPts}) {
                    // The line's heights over the name's width, its ends and every tenor between.
                    double top = std::min(heightAt(*line, from), heightAt(*line, to)),
                           bottom = std::max(heightAt(*line, from), heightAt(*line, to));
                    for (const QPointF& pt : *line)
                        if (pt.x() > from && pt.x() < to) {
                            top = std::min(top, pt.y());
                            bottom = std::max(bottom, pt.y());
                        }
                    // Below the line, or above it where below would leave the plot.
                    if (y > top - reach && y < bottom + reach)
                        y = bottom + reach <= plot.y + plot.h - 7 ? bottom + reach : top - reach;
                }
            return y;
        };
        double prev = -1e9;
        for (int k : order) {
            const double own = firstY(k);
            labelY[k] = clearOfCurves(k, own - prev < 13 ? prev + 13 : own);
            prev = labelY[k];
        }
    }
    for (qsizetype k = 0; k < m_ghosts.size(); ++k) {
        const Ghost& g = m_ghosts[k];
        const double r = reveal(250 + 140.0 * double(k), 400);
        if (r <= 0 || g.points.size() < 2)
            continue;
        QList<QPointF> whole;
        for (const auto& gp : g.points)
            whole.append(QPointF(xOf(gp.first), yOf(gp.second)));
        const QList<QPointF> pts = r < 1 ? cutAt(whole, 10 + cutSpan * r) : whole;
        const QColor c = withAlpha(kTextPrimary, std::min(255, 42 + 28 * int(k)));
        const QPen ghostPen = pen(c, 1.2, Qt::SolidLine, true);
        if (r >= 1 && pts.size() >= 2) {
            strokeKept(QStringLiteral("ghost%1").arg(k), dense::smoothCurve(pts), ghostPen);
        } else if (pts.size() >= 3 && straight(whole) && straight(pts)) {
            // Tracing in: the ghost up to its last whole tenor is its whole line's stamp.
            m_stamps.drawLineUpTo(p, QStringLiteral("ghost%1").arg(k), chartSignature(), whole, pts,
                                  &dense::smoothCurve, ghostPen, target);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(ghostPen);
            if (pts.size() >= 2)
                p.drawPath(dense::smoothCurve(pts));
        }
    }
    // The names after every earlier curve's line, each on a plate of the plot's ground: the curves
    // run together at their ends, and a line crossing a name drawn over it left it unreadable.
    for (qsizetype k = 0; k < m_ghosts.size(); ++k) {
        const Ghost& g = m_ghosts[k];
        if (reveal(250 + 140.0 * double(k), 400) < 1 || g.points.size() < 2)
            continue;
        p.setFont(uiFont(8));
        p.setPen(withAlpha(kTextPrimary, std::min(255, 42 + 28 * int(k))));
        const double advance = QFontMetricsF(p.font()).horizontalAdvance(g.label);
        const QRectF name = namesAtEnd ? QRectF(xOf(namedPoint(g).first) - 9 - advance, labelY[k] - 6, advance + 1, 12)
                                       : QRectF(xOf(g.points.first().first) + 9, labelY[k] - 6, 58, 12);
        p.fillRect(QRectF(name.left() - 1, name.top(), std::min(advance + 2, name.width() + 1), name.height()),
                   kBgChart);
        const Qt::LayoutDirection desk = p.layoutDirection();
        // The name is a figure ("-6M"): it keeps its sign in front.
        if (namesAtEnd)
            p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, g.label);
        p.setLayoutDirection(desk);
    }

    const double priorReveal = reveal(210, 260);
    if (priorReveal >= 1) {
        strokeKept(QStringLiteral("prior"), dense::smoothCurve(priorPts),
                   pen(withAlpha(kTextDimmed, 255), 1.4, Qt::DashLine, true));
    } else if (priorReveal > 0) {
        // Fading in: the same dashes, only their colour moves.
        m_stamps.drawStrokeTinted(p, QStringLiteral("priorShape"), chartSignature(), dense::smoothCurve(priorPts),
                                  pen(withAlpha(kTextDimmed, int(255 * priorReveal)), 1.4, Qt::DashLine, true), target);
    }

    if (curveReveal > 0 && n >= 2) {
        QPainterPath path = smooth;
        QList<QPointF> cut = curve;
        if (curveReveal < 1) {
            cut = cutAt(curve, 10 + plotW * curveReveal);
            path = dense::smoothCurve(cut);
        }
        p.setBrush(Qt::NoBrush);
        if (cut.size() >= 2) {
            // The glow, the halo and the line: three strokes, kept once the curve is whole.
            const QPen strokes[] = {pen(withAlpha(kLong, 34), 7, Qt::SolidLine, true),
                                    pen(withAlpha(kLong, 96), 3.6, Qt::SolidLine, true),
                                    pen(kLong, 2, Qt::SolidLine, true)};
            for (int k = 0; k < 3; ++k) {
                if (curveReveal >= 1) {
                    strokeKept(QStringLiteral("curve%1").arg(k), path, strokes[k]);
                } else if (cut.size() >= 3 && straight(curve) && straight(cut)) {
                    // Tracing in: up to its last whole tenor the curve is its whole stroke's stamp.
                    m_stamps.drawLineUpTo(p, QStringLiteral("curve%1").arg(k), chartSignature(), curve, cut,
                                          &dense::smoothCurve, strokes[k], target);
                } else {
                    p.setPen(strokes[k]);
                    p.drawPath(path);
                }
            }
        }
        if (curveReveal < 1 && !cut.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(kAccent, 70));
            p.drawEllipse(cut.last(), 5, 5);
            p.setBrush(withAlpha(kAccent, 235));
            p.drawEllipse(cut.last(), 2.2, 2.2);
            p.setBrush(Qt::NoBrush);
        }
    }

    // A tenor's name under the axis is left out where it would run into its neighbour's; the
    // longest tenor's name is always kept. The axis is logarithmic and the last name is held
    // clear of the value column, so at the panel's narrowest "20Y" ran into "30Y".
    const auto nameBox = [&](qsizetype i) {
        return QRectF(std::max(10.0, std::min(double(W - 106), curve[i].x() - 22)), H - 86, 44, 15);
    };
    QList<bool> named(n, true);
    {
        const QFontMetricsF nameMetrics(uiFont(8));
        const auto clash = [&](qsizetype a, qsizetype b) {
            const double reachA = nameMetrics.horizontalAdvance(m_points[a].label) / 2,
                         reachB = nameMetrics.horizontalAdvance(m_points[b].label) / 2;
            return nameBox(b).center().x() - reachB < nameBox(a).center().x() + reachA + 3;
        };
        QList<qsizetype> kept;
        for (qsizetype i = 0; i < n; ++i) {
            if (i == n - 1)
                while (kept.size() > 1 && clash(kept.last(), i)) {
                    named[kept.last()] = false;
                    kept.removeLast();
                }
            if (!kept.isEmpty() && clash(kept.last(), i)) {
                named[i] = false;
                continue;
            }
            kept.append(i);
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        const double x = curve[i].x();
        const double r = reveal(780 + 620 * (x - 10) / plotW, 150);
        if (r <= 0)
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(kBgChart);
        p.drawEllipse(curve[i], 3.4 * r, 3.4 * r);
        p.setBrush(kLong);
        p.drawEllipse(curve[i], 2 * r, 2 * r);
        p.setBrush(Qt::NoBrush);
        if (!named[i])
            continue;
        p.setFont(uiFont(8));
        p.setPen(kTextDimmed);
        p.drawText(nameBox(i), Qt::AlignCenter, m_points[i].label);
    }

    graph::drawSpine(p, plot);
    const double pillY = std::clamp(curve.last().y(), 99.0, double(H - 99));
    QList<double> kept;
    for (double v : ticks)
        if (std::fabs(yOf(v) - pillY) > 11)
            kept.append(v);
    graph::drawValueLabels(p, plot, kept, 2);

    // Key tenor cards.
    int q = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Point& pt = m_points[i];
        if (!(near(pt.months, 3) || near(pt.months, 24) || near(pt.months, 60) || near(pt.months, 120)))
            continue;
        const double r = reveal(1400 + 70.0 * q, 280);
        ++q;
        if (r <= 0)
            continue;
        const QString value = numtext::asprintf("%.2f", pt.yield);
        const double cw = std::max({double(QFontMetrics(uiFont(8, QFont::Bold)).horizontalAdvance(pt.label) + 16), 46.0,
                                    double(QFontMetrics(uiFont(12, QFont::Bold)).horizontalAdvance(value) + 16)});
        const QPointF at = curve[i];
        const double cx = std::max(10 + cw / 2, std::min(W - 62 - cw / 2, at.x()));
        const double cy = at.y() - 56 < 92 ? at.y() + 41 : at.y() - 41;
        const double e = trace::easeOutCubic(r);
        const QPointF centre = r >= 1 ? QPointF(cx, cy) : first + (QPointF(cx, cy) - first) * e;
        const double scale = r >= 1 ? 1.0 : 0.35 + 0.65 * e;
        const QRectF card(centre.x() - cw * scale / 2, centre.y() - 15 * scale, cw * scale, 30 * scale);
        if (r >= 1) {
            p.setPen(pen(withAlpha(kLong, 90), 1));
            p.drawLine(QPointF(cx, card.bottom() > at.y() ? card.top() : card.bottom()), at);
        }
        p.setBrush(withAlpha(kBgChart, int(245 * r)));
        p.setPen(pen(kLong, 1.2));
        p.drawRect(card);
        p.setBrush(Qt::NoBrush);
        trace::landingRing(p, QPointF(cx, cy), r, kAccent, 14);
        if (r > 0.5) {
            p.save();
            p.setOpacity(std::min(1.0, (r - 0.5) / 0.4));
            p.setFont(uiFont(8, QFont::Bold));
            p.setPen(kTextMuted);
            p.drawText(QRectF(card.left(), card.top() + 0.06 * card.height(), card.width(), 0.37 * card.height()),
                       Qt::AlignCenter, pt.label);
            p.setFont(uiFont(12, QFont::Bold));
            p.setPen(kTextPrimary);
            p.drawText(QRectF(card.left(), card.top() + 0.4 * card.height(), card.width(), 0.57 * card.height()),
                       Qt::AlignCenter, value);
            p.restore();
        }
    }

    if (reveal(1400, 150) > 0)
        dense::endLabelPill(p, QRect(W - 60, int(pillY) - 9, 50, 18), kLong,
                            numtext::asprintf("%.2f", m_points.last().yield));

    if (m_hoverX >= 10 && m_hoverX <= W - 62) {
        qsizetype best = 0;
        for (qsizetype i = 1; i < n; ++i)
            if (std::fabs(curve[i].x() - m_hoverX) < std::fabs(curve[best].x() - m_hoverX))
                best = i;
        const Point& pt = m_points[best];
        const QPointF at = curve[best];
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(withAlpha(kAccent, 136), 1, Qt::DashLine));
        p.drawLine(QPointF(at.x(), 90), QPointF(at.x(), H - 90));
        p.setPen(Qt::NoPen);
        p.setBrush(kBgChart);
        p.drawEllipse(at, 4.2, 4.2);
        p.setBrush(kAccent);
        p.drawEllipse(at, 2.6, 2.6);
        p.setBrush(Qt::NoBrush);
        const QColor c = pt.change1w > 0 ? kLong : pt.change1w < 0 ? kShort : kTextDimmed;
        graph::hoverCard(p, plot, at, pt.label + QStringLiteral("  ") + numtext::asprintf("%.2f%%", pt.yield),
                         QStringLiteral("1w %1bps  \u00b7  prior %2%")
                             .arg(numtext::asprintf("%+.0f", pt.change1w),
                                  std::isnan(selected(pt)) ? QStringLiteral("--")
                                                           : numtext::asprintf("%.2f", prior(pt))),
                         c);
    }

    onCurve.reset();
    // ---- change pane ----
    dense::sectionBanner(
        p, 10, H - 70, W - 20,
        tr_("%1 CHANGE, BASIS POINTS - CLICK THE PANE TO SWITCH")
            .replace(QLatin1String("%1"), m_oneDayMode ? tr_("1-DAY") : tr_("1-WEEK")),
        15, true);
    double s = 1;
    for (const Point& pt : m_points)
        s = std::max(s, std::fabs(selected(pt)));
    const double b = H - 40;
    p.setPen(pen(withAlpha(kTextMuted, 70), 1));
    p.drawLine(QPointF(10, b), QPointF(W - 63, b));
    const double bw = std::min(18.0, std::max(6.0, plotW / (double(n) * 2.2)));
    for (qsizetype i = 0; i < n; ++i) {
        const double r = reveal(1660 + 22.0 * double(i), 200);
        if (r <= 0)
            continue;
        const double v = selected(m_points[i]);
        if (std::isnan(v))
            continue;
        const double length = std::fabs(v) * 13.5 / s * r;
        const double x = curve[i].x();
        const QColor c = v >= 0 ? kLong : kShort;
        p.fillRect(QRectF(x - bw / 2, v >= 0 ? b - length : b, bw, std::max(length, 1.0)), withAlpha(c, 200));
        if (r >= 1 && std::fabs(v) >= 0.45 * s && bw >= 9) {
            p.setFont(uiFont(8));
            p.setPen(opaque(c));
            // At its tenor's bar, on every desk.
            const TextPlaceScope atBar(p, TextPlaceKind::Axis);
            // Held inside the panel: at the first tenor's bar the panel's edge cut the sign off.
            p.drawText(QRectF(std::max(1.0, x - 20), v >= 0 ? b + 1 : b - 13, 40, 12), Qt::AlignCenter,
                       numtext::asprintf("%+.0f", v));
        }
    }

    // ---- move line ----
    // A tenor the curve does not hold has no day's change: read as 0 it made a missing 10Y
    // "+0.0bps" and the 2Y's move alone a flattening, so the line says "--" and names no move.
    std::optional<double> d2, d10;
    for (const Point& pt : m_points) {
        if (std::isnan(pt.change1d))
            continue;
        if (near(pt.months, 24))
            d2 = pt.change1d;
        if (near(pt.months, 120))
            d10 = pt.change1d;
    }
    p.setFont(uiFont(9));
    const QFontMetrics fm(p.font());
    struct Part {
        QString text;
        QColor colour;
    };
    const auto change = [](const char* tenor, const std::optional<double>& d) {
        return Part{QStringLiteral("\u0394") + QLatin1String(tenor) + QLatin1Char(' ') +
                        (d ? numtext::asprintf("%+.1fbps", *d) : QStringLiteral("--")),
                    !d       ? kTextMuted
                    : *d < 0 ? kShort
                             : kLong};
    };
    QList<Part> parts = {change("2Y", d2), {QStringLiteral("   "), kTextDimmed}, change("10Y", d10)};
    if (d2 && d10) {
        parts.append({QStringLiteral("   \u00b7   "), kTextDimmed});
        parts.append({tr_(moveWord(*d2, *d10)), kAccent});
    }
    // An Arabic desk reads the move line from the right, each part's own letters setting its direction.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    p.save();
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    int mx0 = 10;
    for (const Part& part : parts) {
        p.setPen(part.colour);
        const int room = side.mirrored ? fm.horizontalAdvance(part.text) + 1 : std::max(0, W - 11 - mx0);
        p.drawText(side.box(QRect(mx0, H - 21, room, 17)), side.align(Qt::AlignLeft | Qt::AlignVCenter), part.text);
        mx0 += fm.horizontalAdvance(part.text);
    }
    p.restore();
}

} // namespace quorvane
