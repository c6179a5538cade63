// In-cell graphics (heat, data, diverging and range bars), the sparkline and its curve
// smoothing, end-of-line pills, nice numbers, compact number texts and the header status texts.
#include "render/dense.h"

#include "core/DeskDay.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/trace.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

#include <QDate>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace quorvane::dense {
namespace {

// Turns single values and short series into in-cell paint, and numbers and dates into short texts.
// Signed heat is rescaled and handed to heatCell, which blends theme stops through mixc. The
// sparkline goes through gappedCurve, which splits the series with finiteRuns and shapes each run
// with smoothCurve, so gaps are handled in one place. The compact formatters choose a unit from
// the magnitude and add the sign last. The cadence table decides when dataVintage calls a date
// overdue, and both freshnessStatus overloads reduce their stamp to an age for freshnessOfAge.
// Nothing is kept between calls; theme and clock are read again when needed.
bool lightTheme() { return static_cast<int>(currentThemeRef()) == 1; }

// Takes the colour by value, so a shared theme colour passed in keeps its own alpha.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// The three anchors of the heat scale: heat 0 is low, 0.5 is mid and 1 is high, with straight
// blends between neighbours.
struct HeatStops {
    QColor low, mid, high;
};

HeatStops heatStops() {
    if (lightTheme())
        return {QColor(0xf3, 0xc4, 0xbe), QColor(0xf1, 0xed, 0xe7), QColor(0xc0, 0xd4, 0xef)};
    return {QColor(0x5a, 0x18, 0x1a), QColor(0x12, 0x12, 0x16), QColor(0x16, 0x32, 0x5e)};
}

// One row of the cadence table. The words are searched for in lower-cased text, so they must be
// written in lower case. Ordinals start at 1 because 0 means that no word matched, and dataVintage
// relies on 2 being the weekly row.
struct Cadence {
    int ordinal;
    const char* words[2];
    int overdueAfterDays;
};

// Publication cadences, checked in order; the first whose word occurs in the text wins.
constexpr Cadence kCadences[] = {
    {1, {"dod", "daily"}, 8},       {2, {"wow", "weekly"}, 21},  {3, {"mom", "monthly"}, 95},
    {4, {"qoq", "quarterly"}, 220}, {5, {"yoy", "annual"}, 600},
};

// Removes a ".0" that is not followed by another digit: $2.0B becomes $2B.
QString trimDotZero(QString text) {
    // Only the last ".0" is looked at, and the character after it decides: in "$2.0B" it is a
    // letter, so the pair goes, while in "1.05" it is a digit and the text stays whole.
    const int at = text.lastIndexOf(QLatin1String(".0"));
    if (at >= 0 && (at + 2 == text.size() || !text.at(at + 2).isDigit()))
        text.remove(at, 2);
    return text;
}

// Month and day names follow the interface language.
QString vintageDate(const QDate& date, const QString& format) { return uiDate(date, format); }

int64_t nowMs() { return fixedOrWallNowMs(); }

} // namespace

// Blends each channel linearly and drops the fraction: 90 towards 18 at t = 0.5 gives 54. t is
// held to 0..1, and the result is opaque whatever alpha the inputs carry.
QColor mixc(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [t](int x, int y) { return static_cast<int>(x + (y - x) * t); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), 255);
}

void heatCell(QPainter& p, const QRect& cell, double value) {
    const HeatStops s = heatStops();
    // NaN takes the middle stop, so a missing value looks neutral rather than extreme; values
    // outside 0..1 are held to the ends.
    const double v = std::isnan(value) ? 0.5 : std::clamp(value, 0.0, 1.0);
    // Each half of the range is stretched to a full blend: 0.75 lies halfway between mid and high.
    const QColor c = v < 0.5 ? mixc(s.low, s.mid, 2 * v) : mixc(s.mid, s.high, 2 * (v - 0.5));
    p.save();
    p.fillRect(cell, c);
    p.restore();
}

// Maps -scale..scale onto heat 0..1 with zero in the middle: value 5 at scale 10 gives q = 0.5 and
// heat 0.75. A scale that is not positive counts as 1, which also avoids a division by zero.
void heatCellSigned(QPainter& p, const QRect& cell, double value, double scale) {
    const double q = value / (scale > 0 ? scale : 1.0);
    // A NaN passes both the comparison and the min unchanged, and heatCell then paints it as the
    // neutral middle.
    const double heat = q < -1 ? 0.0 : 0.5 + 0.5 * std::min(q, 1.0);
    heatCell(p, cell, heat);
}

void dataBar(QPainter& p, const QRect& cell, double fraction, const QColor& colour) {
    // Written as a negated test so that NaN leaves here too, together with zero and negative
    // fractions.
    if (!(fraction > 0))
        return;
    const double f = std::min(fraction, 1.0);
    p.save();
    // The width is cut to whole pixels, so half of a 41 px cell fills 20. One pixel stays free
    // above and below, which keeps the bars of stacked rows apart.
    p.fillRect(QRect(cell.left(), cell.top() + 1, static_cast<int>(f * cell.width()), cell.height() - 2),
               withAlpha(colour, 58));
    p.restore();
}

int divergingBarExtent(const QRect& cell, double value) {
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, -1.0, 1.0);
    // Two pixels are kept free at each end: a 60 px cell has a half span of 28, so a value of -0.5
    // gives an extent of -14. NaN counts as 0 and gives no bar.
    const int halfSpan = cell.width() / 2 - 2;
    const int len = static_cast<int>(std::fabs(v) * halfSpan);
    return v >= 0 ? len : -len;
}

// Takes its length from divergingBarExtent, so a caller comparing extents to decide on a repaint
// sees exactly what is painted here. Change the geometry there, not in this method.
void divergingBar(QPainter& p, const QRect& cell, double value) {
    const int extent = divergingBarExtent(cell, value);
    const int centre = (cell.left() + cell.right()) / 2;
    const int len = std::abs(extent);
    const int top = cell.top() + 2;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a 15 px cell leaves a
    // bar 11 px high, two rows short at each end.
    const int h = (cell.bottom() - 2) - top + 1;
    p.save();
    if (len > 0 && h > 0) {
        if (extent > 0)
            p.fillRect(QRect(centre, top, len, h), withAlpha(kLong, 70));
        else
            p.fillRect(QRect(centre - len, top, len, h), withAlpha(kShort, 70));
    }
    // The centre line is drawn after the bar, which would otherwise cover it on the positive side,
    // and without antialiasing so that it stays one sharp pixel. It appears even when the value is
    // zero.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorderStrong, 1));
    p.drawLine(centre, cell.top() + 1, centre, cell.bottom() - 1);
    p.restore();
}

void rangeBar(QPainter& p, const QRect& rect, double low, double high, double value, double marker,
              const QColor& colour) {
    // An empty, reversed or NaN range draws nothing; past this point the division in xOf has a
    // positive divisor.
    if (!(low < high))
        return;
    const int midY = rect.top() + rect.height() / 2;
    auto xOf = [&](double v) {
        // Values outside the range stop at its ends, and NaN goes to the left end. In a range of
        // 50 to 150, the value 100 gives 0.5, the middle of the track.
        const double f = std::isnan(v) ? 0.0 : std::clamp((v - low) / (high - low), 0.0, 1.0);
        return rect.left() + static_cast<int>(f * rect.width());
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kBorderStrong, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(rect.left(), midY), QPointF(rect.right() + 1, midY));
    const int fillX = xOf(value);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(rect.left(), midY), QPointF(fillX, midY));
    // A marker that is zero, negative or NaN is left out. The inner save and restore confine the
    // switched-off antialiasing to this tick, so the round dot below is still smoothed.
    if (marker > 0) {
        const int mx = xOf(marker);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kTextDimmed, 1));
        p.drawLine(mx, midY - 3, mx, midY + 3);
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kTextPrimary);
    p.drawEllipse(QPointF(fillX, midY), 2.2, 2.2);
    p.restore();
}

// Returns an empty path for no points and a bare starting point for one. Every given point lies on
// the result, whether it is joined by straight or curved segments.
QPainterPath smoothCurve(const QList<QPointF>& pts) {
    QPainterPath path;
    const qsizetype n = pts.size();
    if (n == 0)
        return path;
    path.moveTo(pts.first());
    if (n == 1)
        return path;
    if (n == 2) {
        path.lineTo(pts.at(1));
        return path;
    }
    // The average horizontal step decides the shape: 100 points over 400 px are about 4 px apart
    // and get straight segments, while 300 points are about 1.3 px apart and get curves.
    const double spacing = (pts.last().x() - pts.first().x()) / static_cast<double>(n - 1);
    if (spacing >= 2.0) {
        for (qsizetype i = 1; i < n; ++i)
            path.lineTo(pts.at(i));
        return path;
    }
    // Clamping the index repeats the first and last points as their own outer neighbours, so the
    // end segments need no special case.
    auto at = [&](qsizetype i) { return pts.at(std::clamp<qsizetype>(i, 0, n - 1)); };
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // Catmull-Rom tangents written as Bezier control points: each lies a sixth of the distance
        // between a point's two neighbours away from it, so adjoining segments share a tangent
        // where they meet.
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) / 6.0;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) / 6.0;
        path.cubicTo(c1, c2, at(i + 1));
    }
    return path;
}

QList<std::pair<qsizetype, qsizetype>> finiteRuns(const QList<double>& values) {
    QList<std::pair<qsizetype, qsizetype>> runs;
    qsizetype start = -1;
    // Runs one step past the end, where finite is false, so a run that reaches the last value is
    // closed as well. For 1, NaN, 2, 3 the runs are {0, 0} and {2, 3}.
    for (qsizetype i = 0; i <= values.size(); ++i) {
        const bool finite = i < values.size() && std::isfinite(values.at(i));
        if (finite && start < 0)
            start = i;
        if (!finite && start >= 0) {
            runs.append({start, i - 1});
            start = -1;
        }
    }
    return runs;
}

QList<double> finiteValues(const QList<double>& values) {
    QList<double> held;
    held.reserve(values.size());
    for (double v : values)
        if (std::isfinite(v))
            held.append(v);
    return held;
}

// The callback gets the index in the full series, not in the run, so a gap keeps its width on the
// x axis. Each run opens with its own moveTo and is not joined to the one before; a run of one
// value adds no segment.
QPainterPath gappedCurve(const QList<double>& values, const std::function<QPointF(qsizetype, double)>& at) {
    QPainterPath path;
    for (const auto& [first, last] : finiteRuns(values)) {
        QList<QPointF> pts;
        for (qsizetype i = first; i <= last; ++i)
            pts.append(at(i, values.at(i)));
        path.addPath(smoothCurve(pts));
    }
    return path;
}

void sparkline(QPainter& p, const QRectF& rect, const QList<double>& values, const QColor& lineColour, double reference,
               bool fill, const QColor& dotColour) {
    const qsizetype n = values.size();
    if (n < 2 || rect.width() < 4 || rect.height() < 3)
        return;
    // Non-finite values are gaps: they neither set the range nor join the line.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    qsizetype lastFinite = -1;
    int finiteCount = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double v = values.at(i);
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        lastFinite = i;
        ++finiteCount;
    }
    // Counted apart from n, since a long series may still hold fewer than two usable values.
    if (finiteCount < 2)
        return;
    const bool hasRef = std::isfinite(reference);
    // The reference widens the range, so its line always falls inside the rectangle.
    if (hasRef) {
        lo = std::min(lo, reference);
        hi = std::max(hi, reference);
    }
    // A flat series would divide by zero in yOf. Raising only hi puts it on the bottom edge.
    if (hi - lo < 1e-9)
        hi = lo + 1.0;
    auto yOf = [&](double v) { return rect.top() + (1.0 - (v - lo) / (hi - lo)) * rect.height(); };
    auto at = [&](qsizetype i, double v) {
        return QPointF(rect.left() + static_cast<double>(i) / (n - 1) * rect.width(), yOf(v));
    };
    const QPainterPath line = gappedCurve(values, at);
    // The dot marks the last finite value at its own index, so a series that ends in gaps has its
    // dot short of the right edge.
    const QPointF end = at(lastFinite, values.at(lastFinite));

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (fill) {
        const double base = hasRef ? reference : lo;
        const double baseY = yOf(base);
        QPainterPath area;
        for (const auto& [first, last] : finiteRuns(values)) {
            if (first == last)
                continue;
            QList<QPointF> pts;
            for (qsizetype i = first; i <= last; ++i)
                pts.append(at(i, values.at(i)));
            QPainterPath run = smoothCurve(pts);
            // Drops from the run's last point to the base, goes back beneath its first point and
            // closes, so each run is filled separately and gaps stay unfilled.
            run.lineTo(pts.last().x(), baseY);
            run.lineTo(pts.first().x(), baseY);
            run.closeSubpath();
            area.addPath(run);
        }
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
        p.setPen(Qt::NoPen);
        // The colour compares the latest value with the base. Without a reference the base is the
        // series' own minimum, so the fill is then always kLong.
        p.setBrush(withAlpha(values.at(lastFinite) >= base ? kLong : kShort, 34));
        p.drawPath(area);
        p.restore();
    }
    if (hasRef) {
        const double y = yOf(reference);
        p.setPen(QPen(kBorderStrong, 1));
        p.drawLine(QPointF(rect.left(), y), QPointF(rect.left() + rect.width(), y));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(lineColour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    // A larger disc in the chart background goes down first and leaves a thin ring between the dot
    // and the line.
    p.setBrush(kBgChart);
    p.drawEllipse(end, 2.8, 2.8);
    p.setBrush(dotColour.isValid() ? dotColour : lineColour);
    p.drawEllipse(end, 1.8, 1.8);
    p.restore();
}

// Picks 1, 2, 5 or 10 times a power of ten. With round it takes a near one, otherwise the next one
// not below the value: 23 gives 20 with round and 50 without. Zero, negative and non-finite input
// gives 1, so the result is always positive.
double niceNum(double value, bool round) {
    if (!(value > 0) || !std::isfinite(value))
        return 1.0;
    const double e = std::floor(std::log10(value));
    const double scale = std::pow(10.0, e);
    const double f = value / scale;
    double nice;
    if (round)
        nice = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
    else
        nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    return nice * scale;
}

void endLabelPill(QPainter& p, const QRect& rect, const QColor& colour, const QString& text) {
    if (text.isEmpty())
        return;
    p.save();
    QFont f = p.font();
    f.setWeight(QFont::Bold);
    f.setPointSizeF(8.5);
    const QFontMetrics fm(f);
    // The 10 px is padding, five on each side. The pill is held to the rectangle's size and set
    // against its right edge, centred vertically.
    const int pw = std::min(fm.horizontalAdvance(text) + 10, rect.width());
    const int ph = std::min(fm.height() + 3, rect.height());
    const QRect pill(rect.left() + rect.width() - pw, rect.top() + (rect.height() - ph) / 2, pw, ph);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colour, 210));
    p.drawRoundedRect(pill, 3, 3);
    // Must be set before fittedFigure, which starts from the painter's current font; the widths
    // above were measured with this same font.
    p.setFont(f);
    p.setPen(kTextPrimary);
    // A figure wider than the pill's column is set smaller, or shown missing: never cut.
    // A pill held to its column's width gives up its padding before its figure gets smaller.
    const bool tight = fm.horizontalAdvance(text) + 10 > rect.width();
    fittedFigure(p, tight ? pill.adjusted(0, 0, -1, 0) : pill.adjusted(0, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter,
                 text, 0.7);
    p.restore();
}

namespace {

// The minus of a negative value in front of its written size, none when the size writes as zero:
// a loss of forty cents reads "$0", not a loss of "-$0".
QString minusUnlessZero(double value, const QString& size) {
    return value < 0 ? numtext::signedFigure(value, size) : size;
}

} // namespace

QString fmtCompactDollars(double value) {
    if (!numtext::finite(value))
        return numtext::missing();
    const double m = std::fabs(value);
    const QString size = [m] {
        // Past a thousand trillion no unit word helps: the compact figure says how large it is.
        if (!numtext::fitsFixed(m))
            return QLatin1Char('$') + numtext::compact(m);
        // The trillion step keeps both decimals and is not trimmed, so 2e12 reads "$2.00T" while
        // 2e9 reads "$2B".
        if (m >= 1e12)
            return numtext::asprintf("$%.2fT", m / 1e12);
        if (m >= 1e9)
            return trimDotZero(numtext::asprintf("$%.1fB", m / 1e9));
        if (m >= 1e6)
            return trimDotZero(numtext::asprintf("$%.1fM", m / 1e6));
        if (m >= 1000)
            return numtext::asprintf("$%.0fK", m / 1000);
        return numtext::asprintf("$%.0f", m);
    }();
    return minusUnlessZero(value, size);
}

QString fmtCompactCount(double value) {
    if (!numtext::finite(value))
        return numtext::missing();
    const double m = std::fabs(value);
    // Here the signed value itself goes to compact, so this branch returns without
    // minusUnlessZero.
    if (!numtext::fitsFixed(m))
        return numtext::compact(value);
    const QString size = [m] {
        // Billions are the largest unit for counts, so 2e12 reads "2000B". Thousands keep a
        // decimal, unlike in dollars: 12,345 reads "12.3K" here and "$12K" there.
        if (m >= 1e9)
            return trimDotZero(numtext::asprintf("%.1fB", m / 1e9));
        if (m >= 1e6)
            return trimDotZero(numtext::asprintf("%.1fM", m / 1e6));
        if (m >= 1000)
            return trimDotZero(numtext::asprintf("%.1fK", m / 1000));
        return numtext::asprintf("%.0f", m);
    }();
    return minusUnlessZero(value, size);
}

// Finds the words anywhere in the text, whatever its case: "Monthly (MoM)" gives 3. Text that
// names two cadences takes the earlier table row, and text with none gives 0.
int cadenceOrdinal(const QString& cadence) {
    const QString lower = cadence.toLower();
    for (const Cadence& c : kCadences)
        for (const char* word : c.words)
            if (lower.contains(QLatin1String(word)))
                return c.ordinal;
    return 0;
}

int overdueDays(const QString& cadence) {
    const int ordinal = cadenceOrdinal(cadence);
    for (const Cadence& c : kCadences)
        if (c.ordinal == ordinal)
            return c.overdueAfterDays;
    // Reached for ordinal 0, which no row has; dataVintage reads -1 as no limit.
    return -1;
}

StatusText dataVintage(const QString& dateText, const QString& cadence) {
    const int ordinal = cadenceOrdinal(cadence);
    // Only the first ten characters are read, so a time after the date does no harm.
    QDate date = QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd"));
    QString text;
    if (date.isValid()) {
        text = vintageDate(date, QStringLiteral("d MMM"));
        // A weekly print is dated by the week it closes; the trader's language says so around the date.
        if (ordinal == 2)
            text = tr_("W/E %1").arg(text);
        text = text.toUpper();
    } else {
        if (dateText.size() < 7)
            return {QString(), kTextMuted};
        // Text without a valid full date is tried as a year and month. Adding "-01" lets the same
        // parser check it; text that fails here too gives an empty status.
        const QDate first = QDate::fromString(dateText.left(7) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (!first.isValid())
            return {QString(), kTextMuted};
        // A month's figure ages from the month's last day, so a monthly one for a 30-day month
        // turns overdue on the 96th day after the 30th.
        date = QDate(first.year(), first.month(), first.daysInMonth());
        text = vintageDate(date, QStringLiteral("MMM yyyy")).toUpper();
    }
    const QDate today = deskDateOf(nowMs()); // the desk's day: a machine far east of New York is a day ahead
    const qint64 age = date.daysTo(today);
    const int limit = overdueDays(cadence);
    // The limit itself is still in time. An unknown cadence, with limit -1, is never overdue, nor
    // is a date in the future, whose age is negative.
    if (limit > 0 && age > limit)
        return {text + QStringLiteral(" \u00b7 OVERDUE"), kLedReconnecting};
    return {text, kLedLive};
}

StatusText freshnessStatus(int64_t lastUpdateMs, bool live, const QString& error, int64_t nowMs) {
    // A stamp of zero or less means that nothing has arrived. nowMs is the parameter here and
    // hides this file's function of that name, so the caller's clock sets the age.
    return freshnessOfAge(lastUpdateMs > 0 ? std::optional<int64_t>(nowMs - lastUpdateMs) : std::nullopt, live, error);
}

StatusText freshnessStatus(const OwnStamp& landed, bool live, const QString& error) {
    return freshnessOfAge(landed.ageMs(), live, error);
}

StatusText freshnessOfAge(std::optional<int64_t> ageMs, bool live, const QString& error) {
    // An error outranks live. With an age there is earlier data to show, hence STALE; without one,
    // OFFLINE. The error's own text is not part of the status.
    if (!error.isEmpty()) {
        if (!ageMs)
            return {QStringLiteral("OFFLINE"), kLedOffline};
        return {QStringLiteral("STALE"), kLedReconnecting};
    }
    if (live) {
        // Integer division drops towards zero, so a stamp up to 999 ms ahead of the clock still
        // reads "0s" and no negative count appears. The upper bound is one millisecond short of a
        // day; outside the bounds, or in capture mode, the word stands without its seconds.
        if (ageMs && !trace::captureMode() && *ageMs >= -999 && *ageMs <= 86399999)
            return {QStringLiteral("LIVE \u00b7 %1s").arg(*ageMs / 1000), kLedLive};
        return {QStringLiteral("LIVE"), kLedLive};
    }
    return {QStringLiteral("\u2026"), kTextMuted};
}

} // namespace quorvane::dense
