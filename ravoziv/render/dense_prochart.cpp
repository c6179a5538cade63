// The single-indicator chart of the economy and analytics panels: nice grid, recession
// shading, smoothed line with fill, reference and benchmark lines, moving average with a
// ±1σ band, a statistical forecast cone, change panels, extremes, legend, pills and hover.
#include "render/dense.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/TextPlace.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvane::dense {

bool g_lastProChartDrewRecession = false;

namespace {

struct Recession {
    int fromYear, fromMonth, toYear, toMonth;
};

// NBER US business-cycle contractions, peak month to trough month.
constexpr Recession kUsRecessions[] = {
    {1948, 11, 1949, 10}, {1953, 7, 1954, 5},  {1957, 8, 1958, 4},  {1960, 4, 1961, 2},
    {1969, 12, 1970, 11}, {1973, 11, 1975, 3}, {1980, 1, 1980, 7},  {1981, 7, 1982, 11},
    {1990, 7, 1991, 3},   {2001, 3, 2001, 11}, {2007, 12, 2009, 6}, {2020, 2, 2020, 4},
};

struct LI {
    int kind; // 0 solid line, 1 dashed line, 2 filled box
    QColor colour;
    QString text;
};

struct Pill {
    double y;
    QColor colour;
    QString text;
};

struct PlacedPill {
    QRectF box;
    QColor colour;
    QString text;
};

struct HRow {
    QString text;
    QColor colour;
};

QColor prochartAlpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

// Dash lengths in pixels whatever the pen width.
QPen dashPen(const QColor& c, double width, double on, double off) {
    QPen pen(c, width, Qt::CustomDashLine, Qt::FlatCap, Qt::BevelJoin);
    pen.setDashPattern({on / width, off / width});
    return pen;
}

QPen roundPen(const QColor& c, double width) {
    return QPen(QBrush(c), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QFont sized(const QFont& base, double pt, int weight, double spacingPct = 0) {
    QFont f = base;
    f.setPointSizeF(pt);
    f.setWeight(static_cast<QFont::Weight>(weight));
    if (spacingPct > 0)
        quorvane::setTracking(f, QFont::PercentageSpacing, spacingPct);
    return f;
}

void dot(QPainter& p, const QPointF& c, double diameter, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, diameter / 2, diameter / 2);
}

// The publication step the dates keep, as cadenceOrdinal numbers it: the median gap, so a
// holiday-shifted print or a missing week does not change the series' frequency.
int ordinalFromDates(const QList<QDate>& dates) {
    QList<qint64> gaps;
    for (qsizetype i = 1; i < dates.size(); ++i)
        if (dates.at(i - 1).isValid() && dates.at(i).isValid())
            gaps.append(std::llabs(dates.at(i - 1).daysTo(dates.at(i))));
    if (gaps.isEmpty())
        return 0;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const qint64 median = gaps.at(gaps.size() / 2);
    if (median < 1)
        return 0;
    if (median <= 4)
        return 1;
    if (median <= 10)
        return 2;
    if (median <= 45)
        return 3;
    if (median <= 135)
        return 4;
    return median <= 400 ? 5 : 0;
}

// The step-change pane compares each print with the one before it, so its caption names that
// step: a weekly series moves week on week, never "month on month".
QString stepChangeCaption(const ProChartOpts& o) {
    int ordinal = cadenceOrdinal(o.cadence);
    if (ordinal == 0)
        ordinal = ordinalFromDates(o.dates);
    switch (ordinal) {
    case 1:
        return tr_(QStringLiteral("\u0394DoD"));
    case 2:
        return tr_(QStringLiteral("\u0394WoW"));
    case 3:
        return tr_(QStringLiteral("\u0394MoM"));
    case 4:
        return tr_(QStringLiteral("\u0394QoQ"));
    case 5:
        return tr_(QStringLiteral("\u0394YoY"));
    default:
        return tr_(QStringLiteral("\u0394CHG"));
    }
}

} // namespace

namespace {

// The chart, or only its hover readout: the readout is drawn last, over a chart that does not
// depend on it, so the chart without a hover and the readout after it are the whole picture.
QRectF proChartPart(QPainter& p, const QRectF& rect, const QList<double>& v, const ProChartOpts& o, bool hoverOnly) {
    const qsizetype n = v.size();
    if (n < 2)
        return {};
    // Non-finite values are gaps: they take no part in the range, the line, the average, the
    // change panels or the extremes, and the end of the line is the last finite value.
    qsizetype lastIdx = -1;
    int finiteCount = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (std::isfinite(v.at(i))) {
            lastIdx = i;
            ++finiteCount;
        }
    }
    if (finiteCount < 2)
        return {};
    auto finiteAt = [&v](qsizetype i) { return std::isfinite(v.at(i)); };
    if (rect.width() < 60 || rect.height() < 36) {
        if (hoverOnly)
            return rect;
        sparkline(p, rect, v, o.color, o.baseline, o.fillArea, QColor());
        // The sparkline spans the whole rectangle: that is its plot.
        return rect;
    }
    if (!hoverOnly)
        g_lastProChartDrewRecession = false;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (!hoverOnly)
        p.fillRect(rect, kBgChart);

    const QFont base = p.font();
    // Every label the chart writes (axis, readouts, hover) passes here: a tick or a mean that is
    // no number (a range of 1e308 against -1e308) shows the missing mark, whatever the panel's format.
    const auto fmt = [&o](double x) {
        if (!numtext::finite(x))
            return numtext::missing();
        return o.format ? o.format(x) : numtext::number(x, 'f', 2);
    };
    const bool hasSeries = !o.series.isEmpty();
    const double W = rect.width();
    const double Ht = rect.height();
    const double rectBottom = rect.top() + rect.height();

    // Value range; non-finite points are skipped so one gap cannot blank the axis.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    auto widen = [&](double x) {
        if (std::isfinite(x)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    };
    for (double x : v)
        widen(x);
    const double dataMin = lo;
    const double dataMax = hi;
    for (const auto& s : o.series)
        for (double x : s.values)
            widen(x);
    widen(o.baseline);
    widen(o.benchmark);
    if (!std::isfinite(lo)) {
        lo = 0;
        hi = 1;
    }

    // Forecast: a drifted random walk fitted to the steps, in log space when the series allows.
    const double last = v.at(lastIdx);
    bool fcShown = false;
    bool logMode = false;
    double sigma = 0, drift = 0;
    int H = 0;
    auto fcAt = [&](double t, double k) {
        if (logMode)
            return last * std::exp(drift * t + k * sigma * std::sqrt(t));
        return last + drift * t + k * sigma * std::sqrt(t);
    };
    if (!hasSeries && o.forecast && n >= 8 && W >= 150 && Ht >= 56) {
        logMode = std::all_of(v.begin(), v.end(), [](double x) { return !std::isfinite(x) || x > 0; });
        double sum = 0, sumSq = 0;
        int steps = 0;
        for (qsizetype i = 1; i < n; ++i) {
            const double r = logMode ? std::log(v.at(i) / v.at(i - 1)) : v.at(i) - v.at(i - 1);
            if (!std::isfinite(r))
                continue;
            sum += r;
            sumSq += r * r;
            ++steps;
        }
        if (steps >= 3 && std::isfinite(last)) {
            const double mean = sum / steps;
            sigma = std::sqrt(std::max(sumSq / steps - mean * mean, 0.0));
            drift = 0.6 * mean;
            H = o.forecastHorizon > 0 ? o.forecastHorizon : std::clamp(static_cast<int>(std::lround(0.4 * n)), 4, 12);
            const double dataRange = std::max(dataMax - dataMin, 1e-9);
            fcShown = sigma > 0 && H > 0 && std::fabs(fcAt(H, 1) - last) <= 0.9 * dataRange;
        }
    }

    // Trailing moving average and ±1σ band, short windows at the start.
    const bool showMa = !hasSeries && o.showMa && n >= 4;
    const bool showBand = !hasSeries && n >= 4 && o.showBand && !fcShown;
    const int w = o.maWindow > 0 ? o.maWindow : std::clamp(static_cast<int>(n / 5), 4, 12);
    QList<double> ma, sd;
    if (showMa || showBand) {
        ma.resize(n);
        sd.resize(n);
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype k = std::min<qsizetype>(i + 1, w);
            double s = 0, s2 = 0;
            int used = 0;
            for (qsizetype j = i - k + 1; j <= i; ++j) {
                if (!finiteAt(j))
                    continue;
                s += v.at(j);
                s2 += v.at(j) * v.at(j);
                ++used;
            }
            const double m = used ? s / used : std::numeric_limits<double>::quiet_NaN();
            ma[i] = m;
            sd[i] = used ? std::sqrt(std::max(s2 / used - m * m, 0.0)) : m;
        }
    }
    if (showBand) {
        for (qsizetype i = 0; i < n; ++i) {
            widen(ma.at(i) + sd.at(i));
            widen(ma.at(i) - sd.at(i));
        }
    } else if (showMa) {
        for (double m : ma)
            widen(m);
    }
    if (fcShown) {
        widen(fcAt(H, -1));
        widen(fcAt(H, 0));
        widen(fcAt(H, 1));
    }
    // Values wider apart than a double can span (1e308 against -1e308) have no scale: the range is
    // held within a sixteenth of the largest double either way, so its nice step, the grid and
    // every point's height stay numbers; a value beyond lies past the plot's edge.
    constexpr double kReach = std::numeric_limits<double>::max() / 16;
    lo = std::clamp(lo, -kReach, kReach);
    hi = std::clamp(hi, -kReach, kReach);
    if (hi - lo < 1e-9)
        hi = lo + std::max(std::fabs(lo) * 0.01, 1.0);

    // Grid by Heckbert's nice labels.
    const double range = niceNum(hi - lo, false);
    const double divisor = Ht < 90 ? 2.0 : std::max(o.gridTicks, 2) - 1.0;
    const double step = niceNum(range / divisor, true);
    const double lo2 = step * std::floor(lo / step);
    double hi2 = step * std::ceil(hi / step);
    if (hi2 == lo2)
        hi2 = lo2 + step;
    lo = lo2;
    hi = hi2;
    QList<double> ticks;
    for (int k = 0; k < 1000; ++k) {
        const double t = lo + k * step;
        if (t > hi + 1e-9)
            break;
        ticks.append(t);
    }

    // Layout.
    const QFont axisFont = sized(base, 7, 400);
    const QFontMetricsF afm(axisFont);
    const bool labelsOn = W >= 150 && Ht >= 56;
    double labelCol = 6;
    if (labelsOn) {
        double widest = 0;
        for (double t : ticks)
            widest = std::max(widest, afm.horizontalAdvance(fmt(t)));
        double column = widest + 10;
        // The end pills stand in the same column: a last print wider than the ticks ("225.2K"
        // beside "240K") found no room there and read as missing.
        if (o.endPill) {
            const QFontMetricsF pfm(sized(base, 8.5, 700));
            const auto widen = [&](double value) {
                if (std::isfinite(value))
                    column = std::max(column, pfm.horizontalAdvance(fmt(value)) + 12);
            };
            widen(last);
            for (const auto& ser : o.series)
                for (qsizetype i = std::min<qsizetype>(n, ser.values.size()) - 1; i >= 0; --i)
                    if (std::isfinite(ser.values.at(i))) {
                        widen(ser.values.at(i));
                        break;
                    }
        }
        labelCol = std::min(column, std::trunc(0.34 * W));
    }
    const bool xLabelsOn = !o.labels.isEmpty() && W >= 150 && Ht >= 64;
    const double bottomMargin = xLabelsOn ? 14 : 3;
    const bool changeOn = o.changePanels && !hasSeries && n >= 4 && W >= 150 && Ht >= 150;
    const double h2 = changeOn ? std::clamp(std::trunc((Ht - 5 - bottomMargin) * 0.18), 24.0, 48.0) : 0;
    const QRectF P(rect.left() + 3, rect.top() + 5, W - labelCol - 3,
                   Ht - 5 - bottomMargin - (changeOn ? 2 * h2 + 8 : 0));
    if (P.width() <= 7 || P.height() <= 7) {
        p.restore();
        return {};
    }
    const double pRight = P.left() + P.width();
    const double pBottom = P.top() + P.height();
    const double S = fcShown ? P.left() + 0.63 * P.width() : pRight;
    auto X = [&](double i) { return P.left() + i / static_cast<double>(n - 1) * (S - P.left()); };
    // A finite value far outside the range (past the held reach) lands a bounded way off the plot:
    // the clip hides it and no coordinate overflows the painter's integers. A gap stays NaN.
    auto Y = [&](double val) {
        const double y = P.top() + P.height() - (val - lo) / (hi - lo) * P.height();
        return std::isnan(y) ? y : std::clamp(y, P.top() - 16 * P.height(), pBottom + 16 * P.height());
    };
    const QRectF lineClip = P.adjusted(-2, -2, 2, 2);
    // An Arabic desk reads the chart's key and the change panes' captions from the plot's right
    // edge; the plot keeps time running left to right and its value scale at the right.
    const bool mirrored = readsRightToLeft(p);
    const auto turned = [&](const QRectF& box) {
        return mirrored ? QRectF(P.left() + pRight - box.left() - box.width(), box.top(), box.width(), box.height())
                        : box;
    };
    const Qt::Alignment leading = mirrored ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
    // A key or a caption is laid in the desk's direction: a painter on an image has none of its
    // own, and "Δ أسبوعي" laid left to right would have the cadence's word read before its sign.
    const auto readingText = [&](const QRectF& box, const QString& text) {
        const Qt::LayoutDirection was = p.layoutDirection();
        if (mirrored)
            p.setLayoutDirection(Qt::RightToLeft);
        // A key's "±σ" keeps its sign in front in an Arabic caption.
        p.drawText(box, leading | Qt::AlignVCenter, numtext::figuresLeftToRight(text));
        p.setLayoutDirection(was);
    };

    // The end pills, placed before anything is drawn so that the value labels can give way to
    // them: the main line's last value, and each other drawn line's, stacked apart.
    QList<PlacedPill> endPills;
    if (!hoverOnly && labelsOn && o.endPill) {
        const double top9 = rect.top() + 9;
        const double bottom9 = rectBottom - 9;
        const auto boxAt = [&](double y) { return QRectF(pRight + 2, y - 9, labelCol - 2, 18).toRect(); };
        if (!hasSeries) {
            // A pill whose point has no height (a series of gaps) has nowhere to stand.
            if (const double y = Y(last); !std::isnan(y))
                endPills.append({QRectF(boxAt(std::clamp(y, top9, bottom9))), o.color, fmt(last)});
        } else {
            QList<Pill> pills;
            pills.append({Y(last), o.color, fmt(last)});
            for (const auto& ser : o.series) {
                const auto runs = finiteRuns(ser.values.mid(0, std::min<qsizetype>(n, ser.values.size())));
                if (runs.isEmpty() || (runs.size() == 1 && runs.first().first == runs.first().second))
                    continue;
                const double end = ser.values.at(runs.last().second);
                pills.append({Y(end), ser.color, fmt(end)});
            }
            // A pill whose point has no height has nowhere to stand, and would leave the sort
            // without an order.
            pills.removeIf([](const Pill& pill) { return std::isnan(pill.y); });
            std::stable_sort(pills.begin(), pills.end(), [](const Pill& a, const Pill& b) { return a.y < b.y; });
            double prev = -std::numeric_limits<double>::infinity();
            for (const Pill& pill : pills) {
                double y = std::clamp(pill.y, top9, bottom9);
                if (y < prev + 18)
                    y = prev + 18;
                y = std::min(y, bottom9);
                endPills.append({QRectF(boxAt(y)), pill.colour, pill.text});
                prev = y;
            }
        }
    }

    if (!hoverOnly) {
        // 1. Recessions.
        if (o.dates.size() == n && o.dates.first().isValid() && o.dates.last().isValid() &&
            o.dates.first() < o.dates.last()) {
            const QDate first = o.dates.first();
            const QDate lastDate = o.dates.last();
            const double span = static_cast<double>(first.daysTo(lastDate));
            auto xd = [&](const QDate& d) {
                return P.left() + std::clamp(first.daysTo(d) / span, 0.0, 1.0) * (S - P.left());
            };
            p.save();
            p.setClipRect(QRectF(P.left(), P.top(), S - P.left(), P.height()), Qt::IntersectClip);
            for (const Recession& r : kUsRecessions) {
                const QDate start(r.fromYear, r.fromMonth, 1);
                const QDate endMonth(r.toYear, r.toMonth, 1);
                const QDate end(r.toYear, r.toMonth, endMonth.daysInMonth());
                if (start > lastDate || end < first)
                    continue;
                const double x0 = xd(std::max(start, first));
                const double x1 = xd(std::min(end, lastDate));
                if (x1 - x0 < 0.75)
                    continue;
                p.fillRect(QRectF(x0, P.top(), x1 - x0, P.height()), QColor(0x9a, 0xa4, 0xb2, 26));
                g_lastProChartDrewRecession = true;
            }
            p.restore();
        }

        // 2. Grid and value labels. A label the end pills stand on gives way to them: the pill
        // covers only its middle, and the rest of its figures would peek out above or below it.
        p.setFont(axisFont);
        for (double t : ticks) {
            const double y = Y(t);
            p.setPen(QPen(prochartAlpha(kBorderStrong, 102), 1));
            p.drawLine(QPointF(P.left(), y), QPointF(pRight, y));
            const QRectF label(pRight + 4, y - 7, labelCol - 5, 14);
            const bool underPill = std::any_of(endPills.cbegin(), endPills.cend(),
                                               [&label](const PlacedPill& pill) { return pill.box.intersects(label); });
            if (labelsOn && !underPill) {
                const TextPlaceScope onScale(p, TextPlaceKind::Axis);
                p.setPen(kTextDimmed);
                p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, fmt(t));
            }
        }

        // 3. Fifths guides through the change panels.
        if (changeOn) {
            p.setPen(dashPen(prochartAlpha(kBorderStrong, 66), 1, 2, 3));
            const double bottom = pBottom + 2 * h2 + 8;
            for (int k = 1; k <= 4; ++k) {
                const double x = P.left() + k / 5.0 * (S - P.left());
                p.drawLine(QPointF(x, P.top()), QPointF(x, bottom));
            }
        }
    }

    // Points of gaps are placed on nothing and never drawn.
    QList<QPointF> mainPts;
    mainPts.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        mainPts.append(QPointF(X(i), Y(v.at(i))));
    auto placed = [&](qsizetype i, double value) { return QPointF(X(i), Y(value)); };
    const QPainterPath mainPath = hoverOnly ? QPainterPath() : gappedCurve(v, placed);
    const QPointF endPt = mainPts.at(lastIdx);

    if (!hoverOnly) {
        // 4. Area fill.
        if (!hasSeries && o.fillArea) {
            const double floorV = std::isfinite(o.baseline) ? std::clamp(o.baseline, lo, hi) : lo;
            QPainterPath area;
            for (const auto& [first, lastRun] : finiteRuns(v)) {
                if (first == lastRun)
                    continue;
                QPainterPath run = smoothCurve(mainPts.mid(first, lastRun - first + 1));
                run.lineTo(mainPts.at(lastRun).x(), Y(floorV));
                run.lineTo(mainPts.at(first).x(), Y(floorV));
                run.closeSubpath();
                area.addPath(run);
            }
            p.save();
            p.setClipRect(P, Qt::IntersectClip);
            p.setPen(Qt::NoPen);
            p.setBrush(prochartAlpha(o.color, 34));
            p.drawPath(area);
            p.restore();
        }

        // 5. Band.
        if (showBand) {
            QPainterPath band;
            for (const auto& [first, lastRun] : finiteRuns(ma)) {
                QList<QPointF> upper, lower;
                for (qsizetype i = first; i <= lastRun; ++i)
                    upper.append(QPointF(X(i), Y(ma.at(i) + sd.at(i))));
                for (qsizetype i = lastRun; i >= first; --i)
                    lower.append(QPointF(X(i), Y(ma.at(i) - sd.at(i))));
                QPainterPath run = smoothCurve(upper);
                run.connectPath(smoothCurve(lower));
                run.closeSubpath();
                band.addPath(run);
            }
            p.save();
            p.setClipRect(P, Qt::IntersectClip);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x6a, 0x74, 0x82, 43));
            p.drawPath(band);
            p.restore();
        }

        // 6, 7. Reference and benchmark.
        p.setBrush(Qt::NoBrush);
        if (std::isfinite(o.baseline) && o.baseline >= lo && o.baseline <= hi) {
            p.setPen(QPen(kTextDimmed, 1));
            p.drawLine(QPointF(P.left(), Y(o.baseline)), QPointF(pRight, Y(o.baseline)));
        }
        if (std::isfinite(o.benchmark) && o.benchmark >= lo && o.benchmark <= hi) {
            p.setPen(dashPen(prochartAlpha(kAccent, 154), 1, 4, 4));
            p.drawLine(QPointF(P.left(), Y(o.benchmark)), QPointF(pRight, Y(o.benchmark)));
        }

        // 8-10. Moving average, main line, extra series.
        p.save();
        p.setClipRect(lineClip, Qt::IntersectClip);
        if (showMa) {
            p.setPen(dashPen(kTextMuted, 1.3, 5, 3));
            p.drawPath(gappedCurve(ma, placed));
        }
        p.setPen(roundPen(o.color, 2));
        p.drawPath(mainPath);
        QList<QPointF> seriesEnds;
        QList<int> seriesDrawn; // index into o.series, for series with at least two points
        for (int s = 0; s < o.series.size(); ++s) {
            const auto& ser = o.series.at(s);
            const QList<double> values = ser.values.mid(0, std::min<qsizetype>(n, ser.values.size()));
            const auto runs = finiteRuns(values);
            if (runs.isEmpty() || (runs.size() == 1 && runs.first().first == runs.first().second))
                continue;
            p.setPen(roundPen(ser.color, 1.8));
            p.drawPath(gappedCurve(values, placed));
            seriesEnds.append(placed(runs.last().second, values.at(runs.last().second)));
            seriesDrawn.append(s);
        }
        p.restore();

        // 11. Change panels: distance from the average, and step-to-step changes.
        if (changeOn) {
            p.setPen(QPen(prochartAlpha(kBorderStrong, 136), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(P);
            const QRectF panels[2] = {QRectF(P.left(), pBottom + 4, P.width(), h2),
                                      QRectF(P.left(), pBottom + 4 + h2 + 4, P.width(), h2)};
            const QString captions[2] = {tr_("vs AVG"), stepChangeCaption(o)};
            const QFont capFont = sized(base, 6.2, 400, 120);
            for (int k = 0; k < 2; ++k) {
                const QRectF& r = panels[k];
                const double c = r.top() + r.height() / 2;
                p.setPen(QPen(prochartAlpha(kBorderStrong, 136), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                p.setFont(capFont);
                p.setPen(prochartAlpha(kTextMuted, 208));
                const TextPlaceScope onPane(p, TextPlaceKind::Plot, P);
                readingText(turned(QRectF(r.left() + 3, r.top() + 1, 80, 9)), captions[k]);
                p.setPen(QPen(prochartAlpha(kTextDimmed, 112), 1));
                p.drawLine(QPointF(r.left() + 1, c), QPointF(r.left() + r.width() - 1, c));
                p.save();
                p.setClipRect(r.adjusted(1, 1, -1, -1), Qt::IntersectClip);
                if (k == 0) {
                    double mean = 0;
                    for (qsizetype i = 0; i < n; ++i)
                        mean += finiteAt(i) ? v.at(i) : 0.0;
                    mean /= finiteCount;
                    double d = 1e-9;
                    for (qsizetype i = 0; i < n; ++i)
                        d = finiteAt(i) ? std::max(d, std::fabs(v.at(i) - mean)) : d;
                    auto fromMean = [&](qsizetype i, double x) {
                        return QPointF(X(i), c - (x - mean) / d * (h2 / 2 - 3));
                    };
                    const QPainterPath curve = gappedCurve(v, fromMean);
                    QPainterPath area;
                    for (const auto& [first, lastRun] : finiteRuns(v)) {
                        const qsizetype from = first;
                        QPainterPath run = gappedCurve(v.mid(from, lastRun - from + 1),
                                                       [&](qsizetype i, double x) { return fromMean(from + i, x); });
                        run.lineTo(X(lastRun), c);
                        run.lineTo(X(from), c);
                        run.closeSubpath();
                        area.addPath(run);
                    }
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(0x6a, 0x74, 0x82, 51));
                    p.drawPath(area);
                    p.setBrush(Qt::NoBrush);
                    p.setPen(QPen(o.color, 1.3));
                    p.drawPath(curve);
                } else {
                    double M = 1e-9;
                    for (qsizetype i = 1; i < n; ++i)
                        M = finiteAt(i) && finiteAt(i - 1) ? std::max(M, std::fabs(v.at(i) - v.at(i - 1))) : M;
                    const double b = std::max(std::min(0.6 * (S - P.left()) / (n - 1), 6.0), 1.0);
                    p.setPen(Qt::NoPen);
                    for (qsizetype i = 1; i < n; ++i) {
                        if (!finiteAt(i) || !finiteAt(i - 1))
                            continue;
                        const double ch = v.at(i) - v.at(i - 1);
                        const double len = (h2 / 2 - 2) * std::fabs(ch) / M;
                        if (ch >= 0)
                            p.fillRect(QRectF(X(i) - b / 2, c - len, b, len), prochartAlpha(kLong, 204));
                        else
                            p.fillRect(QRectF(X(i) - b / 2, c, b, len), prochartAlpha(kShort, 204));
                    }
                }
                p.restore();
            }
        }

        // 12. Forecast cone and its annotations.
        if (fcShown) {
            p.save();
            p.setClipRect(P, Qt::IntersectClip);
            p.setBrush(Qt::NoBrush);
            auto conePath = [&](double k) {
                QPainterPath path;
                for (int j = 0; j <= 56; ++j) {
                    const double t = H * j / 56.0;
                    const QPointF pt(S + t / H * (pRight - S), Y(fcAt(t, k)));
                    if (j == 0)
                        path.moveTo(pt);
                    else
                        path.lineTo(pt);
                }
                return path;
            };
            const struct {
                double k;
                int a;
            } cones[] = {{2, 102}, {-2, 102}, {1, 204}, {-1, 204}};
            for (const auto& c : cones) {
                p.setPen(dashPen(prochartAlpha(kAccent, c.a), 1.1, 3, 3));
                p.drawPath(conePath(c.k));
            }
            p.setPen(dashPen(kAccent, 1.5, 5, 3));
            p.drawPath(conePath(0));
            p.restore();

            p.setPen(dashPen(prochartAlpha(kAccent, 192), 1.2, 2, 3));
            p.drawLine(QPointF(S, P.top()), QPointF(S, pBottom));
            const double centralH = fcAt(H, 0);
            const double ey = std::clamp(Y(centralH), P.top() + 8, pBottom - 8);
            dot(p, QPointF(pRight, ey), 7.2, kBgChart);
            dot(p, QPointF(pRight, ey), 4.4, kAccent);
            const TextPlaceScope atForecast(p, TextPlaceKind::Axis);
            const QFont fcFont = sized(base, 6.8, 400);
            const QFont fcBold = sized(base, 6.8, 700);
            p.setFont(fcFont);
            p.setPen(prochartAlpha(kAccent, 204));
            p.drawText(QRectF(S + 4, P.top() + 1, pRight - S - 6, 11), Qt::AlignLeft | Qt::AlignVCenter,
                       tr_("FORECAST"));
            const QString central = fmt(centralH);
            const double adv = QFontMetricsF(fcBold).horizontalAdvance(central);
            p.setFont(fcBold);
            p.setPen(kAccent);
            p.drawText(QRectF(pRight - adv - 7, ey - 13, adv + 4, 11), Qt::AlignRight | Qt::AlignVCenter, central);
            if (xLabelsOn) {
                p.setFont(fcFont);
                p.setPen(prochartAlpha(kAccent, 160));
                p.drawText(QRectF(pRight - 34, rectBottom - 14 + 2, 34, 12), Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("+%1").arg(H));
            }
        }

        const bool legendShown = (fcShown || showBand || showMa || hasSeries) && W >= 150 && Ht >= 76;
        // 13. Extremes; the last point is left to the end pill.
        if (!hasSeries && o.markExtremes && Ht > 59) {
            qsizetype iMax = lastIdx, iMin = lastIdx;
            for (qsizetype i = 0; i < n; ++i) {
                if (!finiteAt(i))
                    continue;
                if (v.at(i) > v.at(iMax) || (v.at(i) == v.at(iMax) && i < iMax))
                    iMax = i;
                if (v.at(i) < v.at(iMin) || (v.at(i) == v.at(iMin) && i < iMin))
                    iMin = i;
            }
            const QFont f = sized(base, 6.5, 400);
            const QFontMetricsF fm(f);
            p.setFont(f);
            auto mark = [&](qsizetype i, bool above) {
                const QPointF pt = mainPts.at(i);
                dot(p, pt, 3.2, kTextDimmed);
                const QString text = fmt(v.at(i));
                const double adv = fm.horizontalAdvance(text);
                const double bw = adv + 2;
                const double left = std::clamp(pt.x() - adv / 2, P.left(), std::max(P.left(), pRight - bw));
                // An extreme past the held reach (see the range above) is marked at the plot's edge,
                // its figure inside the plot: below it are the change panes' captions.
                const double y = std::clamp(pt.y(), P.top(), pBottom);
                const double ceiling = P.top() + (legendShown ? 15 : 0); // under the legend's strip
                const double top = std::clamp(above ? y - 11 : y + 1, ceiling, std::max(ceiling, pBottom - 10));
                p.setPen(kTextMuted);
                const TextPlaceScope atPoint(p, TextPlaceKind::Axis);
                p.drawText(QRectF(left, top, bw, 10), Qt::AlignCenter, text);
            };
            if (iMax != lastIdx)
                mark(iMax, true);
            if (iMin != lastIdx && iMin != iMax)
                mark(iMin, false);
        }

        // 14. First, middle and last x labels.
        if (xLabelsOn) {
            const TextPlaceScope onTime(p, TextPlaceKind::Axis);
            const QFont f = sized(base, 6.8, 400);
            const QFontMetricsF fm(f);
            p.setFont(f);
            p.setPen(kTextDimmed);
            const qsizetype mid = n / 2;
            const struct {
                qsizetype i;
                int anchor; // 0 starts, 1 centred, 2 ends at x
            } marks[] = {{0, 0}, {mid, 1}, {n - 1, 2}};
            for (const auto& m : marks) {
                if (m.anchor == 1 && (mid == 0 || mid == n - 1))
                    continue;
                if (m.i >= o.labels.size() || o.labels.at(m.i).isEmpty())
                    continue;
                const QString& text = o.labels.at(m.i);
                const double bw = fm.horizontalAdvance(text) + 4;
                const double x = X(m.i);
                double left = m.anchor == 0 ? x : m.anchor == 1 ? x - bw / 2 : x - bw;
                left = std::clamp(left, rect.left() + 2, std::max(rect.left() + 2, pRight - bw));
                p.drawText(QRectF(left, rectBottom - 12, bw, 12), Qt::AlignCenter, text);
            }
        }

        // 15. Legend.
        if (legendShown) {
            QList<LI> items;
            if (!o.name.isEmpty())
                items.append({0, o.color, o.name});
            for (const auto& s : o.series)
                items.append({0, s.color, s.name});
            if (showMa)
                items.append({1, kTextMuted, tr_("MA")});
            if (showBand)
                items.append({2, QColor(0x6a, 0x74, 0x82), tr_(QStringLiteral("\u00b11\u03c3"))});
            if (fcShown)
                items.append({1, kAccent, tr_(QStringLiteral("\u00b1\u03c3 forecast"))});
            if (!items.isEmpty()) {
                const TextPlaceScope onPlot(p, TextPlaceKind::Plot, P);
                const QFont f = sized(base, 6.8, 400);
                const QFontMetricsF fm(f);
                double total = 2;
                for (const LI& it : items)
                    total += fm.horizontalAdvance(it.text) + 24;
                p.setPen(Qt::NoPen);
                p.setBrush(prochartAlpha(kBgChart, 200));
                p.drawRect(turned(QRectF(P.left() + 2, P.top() + 1, total, 13)));
                p.setFont(f);
                double x = P.left() + 5;
                for (const LI& it : items) {
                    const double adv = fm.horizontalAdvance(it.text);
                    if (it.kind == 2) {
                        p.setPen(Qt::NoPen);
                        p.fillRect(turned(QRectF(x, P.top() + 6, 11, 5)), prochartAlpha(it.colour, 102));
                    } else {
                        p.setPen(it.kind == 1 ? dashPen(it.colour, 1.6, 3, 2) : QPen(it.colour, 1.6));
                        const QRectF swatch = turned(QRectF(x, P.top() + 8, 12, 0));
                        p.drawLine(QPointF(swatch.left(), P.top() + 8), QPointF(swatch.right(), P.top() + 8));
                    }
                    p.setPen(kTextMuted);
                    readingText(turned(QRectF(x + 15, P.top() + 2, adv + 4, 13)), it.text);
                    x += adv + 24;
                }
            }
        }

        // 16. End of the line: dots and value pills.
        p.setFont(base);
        if (!hasSeries) {
            dot(p, endPt, 8, kBgChart);
            dot(p, endPt, 5.2, o.color);
        } else {
            dot(p, endPt, 7.2, kBgChart);
            dot(p, endPt, 4.4, o.color);
            for (int k = 0; k < seriesDrawn.size(); ++k) {
                dot(p, seriesEnds.at(k), 7.2, kBgChart);
                dot(p, seriesEnds.at(k), 4.4, o.series.at(seriesDrawn.at(k)).color);
            }
        }
        const TextPlaceScope onScale(p, TextPlaceKind::Axis);
        for (const PlacedPill& pill : endPills)
            endLabelPill(p, pill.box.toRect(), pill.colour, pill.text);
    }

    // 17. Hover readout.
    if (o.hoverIndex >= 0 && o.hoverIndex < n) {
        const TextPlaceScope atPointer(p, TextPlaceKind::Axis);
        const int h = o.hoverIndex;
        const double hx = X(h);
        p.setPen(dashPen(prochartAlpha(kAccent, 136), 1, 4, 3));
        p.drawLine(QPointF(hx, P.top()), QPointF(hx, pBottom));
        if (showMa && std::isfinite(ma.at(h))) {
            dot(p, QPointF(hx, Y(ma.at(h))), 6.8, kBgChart);
            dot(p, QPointF(hx, Y(ma.at(h))), 3.8, kTextMuted);
        }
        for (const auto& s : o.series) {
            if (h < s.values.size() && std::isfinite(s.values.at(h))) {
                dot(p, QPointF(hx, Y(s.values.at(h))), 6.8, kBgChart);
                dot(p, QPointF(hx, Y(s.values.at(h))), 3.8, s.color);
            }
        }
        // A gap reads as a dash, never as "nan".
        const auto fmtOrGap = [&fmt](double x) { return std::isfinite(x) ? fmt(x) : QStringLiteral("\u2014"); };
        const QPointF hoverPt = finiteAt(h) ? mainPts.at(h) : QPointF(hx, P.top() + P.height() / 2);
        if (finiteAt(h)) {
            dot(p, hoverPt, 8.4, kBgChart);
            dot(p, hoverPt, 5.2, kAccent);
        }

        QList<HRow> rows;
        rows.append(
            {o.name.isEmpty() ? fmtOrGap(v.at(h)) : o.name + QStringLiteral("  ") + fmtOrGap(v.at(h)), o.color});
        for (const auto& s : o.series)
            if (h < s.values.size())
                rows.append({s.name + QStringLiteral("  ") + fmtOrGap(s.values.at(h)), s.color});
        if (showMa)
            rows.append({tr_("MA") + QStringLiteral("  ") + fmtOrGap(ma.at(h)), kTextMuted});
        if (showBand)
            rows.append({QStringLiteral("\u00b11\u03c3  ") + fmtOrGap(sd.at(h)), QColor(0x9a, 0xa4, 0xb0)});
        const QString dateLine = h < o.labels.size() ? o.labels.at(h) : QString();

        const QFont rowFont = sized(base, 7.5, 700);
        const QFont dateFont = sized(base, 6.8, 400);
        const QFontMetricsF rfm(rowFont);
        double widest = QFontMetricsF(dateFont).horizontalAdvance(dateLine);
        for (const HRow& r : rows)
            widest = std::max(widest, rfm.horizontalAdvance(r.text));
        const double bw = widest + 14;
        const double bh = 13.0 * rows.size() + 5 + (dateLine.isEmpty() ? 0 : 12);
        double bx = hx + 10;
        if (bx + bw > pRight)
            bx = hx - 10 - bw;
        double by = hoverPt.y() - bh - 6;
        bx = std::clamp(bx, P.left(), std::max(P.left(), pRight - bw));
        by = std::clamp(by, P.top(), std::max(P.top(), pBottom - bh));
        const QRectF box(bx, by, bw, bh);
        p.setPen(QPen(kBorderStrong, 1));
        p.setBrush(prochartAlpha(kBgInput, 242));
        p.drawRoundedRect(box, 3, 3);
        p.setFont(rowFont);
        double ry = by + 3;
        for (const HRow& r : rows) {
            p.setPen(r.colour);
            p.drawText(QRectF(bx + 7, ry, widest + 2, 13), Qt::AlignLeft | Qt::AlignVCenter, r.text);
            ry += 13;
        }
        if (!dateLine.isEmpty()) {
            p.setFont(dateFont);
            p.setPen(kTextDimmed);
            p.drawText(QRectF(bx + 7, ry, widest + 2, 12), Qt::AlignLeft | Qt::AlignVCenter, dateLine);
        }
    }
    p.restore();
    return P;
}

} // namespace

QRectF proChart(QPainter& p, const QRectF& rect, const QList<double>& v, const ProChartOpts& o) {
    return proChartPart(p, rect, v, o, false);
}

QRectF proChartHover(QPainter& p, const QRectF& rect, const QList<double>& v, const ProChartOpts& o) {
    return proChartPart(p, rect, v, o, true);
}

} // namespace quorvane::dense
