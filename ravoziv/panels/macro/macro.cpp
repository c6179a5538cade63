// The one-series macro document and its date and number rules; see macro.h.
#include "panels/macro/macro.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "render/dense.h"
#include "core/numtext.h"
#include "panels/kit/FeedStatus.h"

namespace quorvane::macro {

namespace {

// Turns a service reply into a SeriesDocument and gives the macro panels shared rules for dates,
// signed figures, translated words, fonts, colours and a list header. readSeriesDocument does the
// JSON work in one pass through numberOf, textOf, numbersOf and decimalsOf; a member of the wrong
// type becomes an absent value, an empty text, a gap or a default, and the read goes on. Texts are
// kept as sent, and parseVintage, shownChange, cadenceOf and the like interpret them only when
// called. Nothing here keeps state between calls.
std::optional<double> numberOf(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

// Keeps a missing label apart from one sent empty, which a plain toString() would fold together.
std::optional<QString> textOf(const QJsonValue& v) {
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// Anything but an array reads as an empty list. One entry comes out per element read, gaps
// included, so an index still names the same period in the dates beside it.
QList<double> numbersOf(const QJsonValue& v, qsizetype limit = std::numeric_limits<qsizetype>::max()) {
    QList<double> out;
    const QJsonArray array = v.toArray();
    const qsizetype n = std::min(array.size(), limit);
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // A period the source has no print for (FRED writes "." there, others null) is a gap in
        // the line and the table, never a print of 0.
        const QJsonValue e = array.at(i);
        out.append(feed::figureOrGap(e));
    }
    return out;
}

} // namespace

int decimalsOf(const QJsonValue& value) {
    if (!value.isDouble())
        return 1;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d))
        return 1;
    // Clamped while still a double, because converting something like 1e12 straight to int is
    // undefined. So 1e12 gives 10 and -4 gives 0, while 2.5 has already left with 1.
    return int(std::clamp(d, 0.0, double(kMaxDecimals)));
}

SeriesDocument readSeriesDocument(const QJsonObject& o) {
    SeriesDocument d;
    d.empty = o.isEmpty();
    d.hasRows = o.contains(QLatin1String("rows"));
    d.live = o.value(QLatin1String("data_state")).toString() == QLatin1String("live") &&
             o.value(QLatin1String("data_state")).isString();
    d.value = numberOf(o.value(QLatin1String("value")));
    d.prefix = o.value(QLatin1String("prefix")).toString();
    d.suffix = o.value(QLatin1String("suffix")).toString();
    d.sub = o.value(QLatin1String("sub")).toString();
    d.momText = o.value(QLatin1String("mom_str")).toString();
    d.asOf = o.value(QLatin1String("as_of")).toString();
    d.decimals = decimalsOf(o.value(QLatin1String("decimals")));
    d.mom = numberOf(o.value(QLatin1String("mom")));
    d.yoyPct = numberOf(o.value(QLatin1String("yoy_pct")));
    d.avg = numberOf(o.value(QLatin1String("avg")));
    d.rangeLo = numberOf(o.value(QLatin1String("range_lo")));
    d.rangeHi = numberOf(o.value(QLatin1String("range_hi")));
    d.avgLabel = textOf(o.value(QLatin1String("avg_label")));
    d.rangeLabel = textOf(o.value(QLatin1String("range_label")));
    // Left unset unless the reply sends a real boolean, so a reader can tell "not said" from
    // false.
    if (const QJsonValue up = o.value(QLatin1String("up_is_good")); up.isBool())
        d.upIsGood = up.toBool();
    d.primaryLabel = o.value(QLatin1String("primary_label")).toString();
    d.spark = numbersOf(o.value(QLatin1String("spark")));
    // Elements that are not texts are still appended, as empty strings; skipping them would shift
    // later dates onto the wrong points. The length is not matched to spark here.
    for (const QJsonValue& e : o.value(QLatin1String("spark_dates")).toArray())
        d.sparkDates.append(e.toString());
    for (const QJsonValue& e : o.value(QLatin1String("extras")).toArray()) {
        // Counts the series kept, not those read: a series dropped below for having only gaps does
        // not use up one of the places.
        if (d.extras.size() >= kMaxCompareSeries)
            break;
        const QJsonObject x = e.toObject();
        CompareSeries s{x.value(QLatin1String("label")).toString(),
                        numbersOf(x.value(QLatin1String("spark")), kMaxComparePoints)};
        if (std::any_of(s.values.cbegin(), s.values.cend(), [](double v) { return std::isfinite(v); }))
            d.extras.append(s);
    }
    return d;
}

QDate parseVintage(const QString& text) {
    const QString iso = QStringLiteral("yyyy-MM-dd");
    if (const QDate day = QDate::fromString(text.left(10), iso); day.isValid())
        return day;
    // Also reached when a full date is impossible: "2024-02-31" fails as a day, then "2024-02"
    // gives 29 February 2024. A bad month such as "2024-13" falls on to the year and gives 31
    // December 2024.
    if (text.size() >= 7) {
        if (const QDate first = QDate::fromString(text.left(7) + QStringLiteral("-01"), iso); first.isValid())
            return QDate(first.year(), first.month(), first.daysInMonth());
    }
    bool ok = false;
    const int year = text.left(4).toInt(&ok, 10);
    if (ok && year >= 1901 && year <= 2199)
        return QDate(year, 12, 31);
    return {};
}

// Unlike parseVintage, a month stands for its first day and a bare year gives no date: "2024-05"
// is 1 May 2024, "2024" is invalid.
QDate pointDate(const QString& text) {
    const QString iso = QStringLiteral("yyyy-MM-dd");
    if (const QDate day = QDate::fromString(text.left(10), iso); day.isValid())
        return day;
    if (text.size() >= 7)
        return QDate::fromString(text.left(7) + QStringLiteral("-01"), iso);
    return {};
}

QString signedFixed(double value, int decimals) {
    return numtext::asprintfPlusOnZero("%+.*f", std::clamp(decimals, 0, kMaxDecimals), value)
        .replace(QLatin1Char('-'), QChar(0x2212));
}

std::optional<double> percentChange(double from, double to) {
    // A base smaller than 1e-9 in size counts as 0, since dividing by it would blow the result up.
    // A target of exactly 0 counts as not positive: 50 to 0 gives none, -50 to 0 gives 100.
    if (!std::isfinite(from) || !std::isfinite(to) || std::fabs(from) < 1e-9 || (from > 0) != (to > 0))
        return std::nullopt;
    return (to - from) / std::fabs(from) * 100.0;
}

namespace {

// The period codes a change text ends with, each with the row its figure is shown through.
struct ChangeCode {
    const char* code;
    // Also the key handed to tr_, with the figure's place inside it, so a translation can put the
    // period before the number.
    const char* shown;
};

constexpr ChangeCode kChangeCodes[] = {
    {"MoM", "%1 MoM"}, {"QoQ", "%1 QoQ"}, {"WoW", "%1 WoW"}, {"DoD", "%1 DoD"}, {"YoY", "%1 YoY"},
};

} // namespace

QString shownChange(const QString& momText) {
    // Split at the last space, so the figure may hold spaces itself: "+12 MoM" gives "+12" and
    // "MoM". The code must match in case, and a text with nothing before the space goes the
    // sentence way.
    const qsizetype space = momText.lastIndexOf(QLatin1Char(' '));
    if (space > 0) {
        const QStringView code = QStringView(momText).mid(space + 1);
        for (const ChangeCode& row : kChangeCodes)
            if (code == QLatin1String(row.code))
                return tr_(row.shown).arg(momText.left(space));
    }
    return trServiceSentence(momText);
}

QString shownLineName(const QString& label) {
    if (label.isEmpty())
        return label;
    // The added words make a lookup key of their own, giving "Headline" its chart meaning. An
    // empty result falls back to the plain label.
    const QString sensed = trProbe(label + QLatin1String(" (line of a compare chart)"));
    return sensed.isEmpty() ? trServiceSentence(label) : sensed;
}

// The position in both arrays is the result less one, so they must stay in step. Codes are tried
// before words and shorter periods first: a text with both MoM and YoY gives 3.
int cadenceOf(const QString& momText, const QString& sub) {
    static const char* const kCodes[] = {"dod", "wow", "mom", "qoq", "yoy"};
    static const char* const kWords[] = {"daily", "weekly", "monthly", "quarterly", "annual"};
    const QString codes = momText.toLower();
    for (int i = 0; i < 5; ++i)
        if (codes.contains(QLatin1String(kCodes[i])))
            return i + 1;
    const QString words = sub.toLower();
    for (int i = 0; i < 5; ++i)
        if (words.contains(QLatin1String(kWords[i])))
            return i + 1;
    return 0;
}

QFont sized(const QFont& base, int weight, double pointSize, double spacingPercent) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(pointSize);
    // At 0 the base font's own spacing stays; as a percentage, 0 would leave the letters no
    // advance.
    if (spacingPercent > 0)
        quorvane::setTracking(f, QFont::PercentageSpacing, spacingPercent);
    return f;
}

int paintListHeader(QPainter& p, int width, int height, const QString& title, const QString& status, bool hasRows,
                    std::optional<int64_t> lastOkAgeMs, const QString& lastError, const QString& awaiting) {
    dense::StatusText header{status, kTextMuted};
    // Only a live status with rows is replaced by the freshness of the last good reply; others are
    // shown as passed, muted.
    if (hasRows && status == QLatin1String("LIVE"))
        header = dense::freshnessOfAge(lastOkAgeMs, true, lastError);
    const int top = dense::panelHeader(p, width, title, header.text, header.colour, QString(), false);
    if (hasRows)
        return top;
    // The corners are inclusive, so a width of 400 spans columns 16 to 383, 16 pixels clear on
    // each side. An offline status is passed on whole, keeping whatever follows the word.
    dense::honestEmpty(p, QRect(QPoint(16, top), QPoint(width - 17, height - 1)),
                       status.startsWith(QLatin1String("OFFLINE")) ? status : awaiting);
    return -1;
}

// Matches "up" and "down" exactly; an empty, differently cased or unknown direction is muted.
QColor directionColour(const QString& dir, bool hasReading) {
    if (!hasReading)
        return kTextMuted;
    if (dir == QLatin1String("down"))
        return kShort;
    if (dir == QLatin1String("up"))
        return kLong;
    return kTextMuted;
}

} // namespace quorvane::macro
