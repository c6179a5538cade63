// The economy panels' shared rules; see pulse.h.
#include "panels/economy/pulse.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonValue>
#include <QPainter>

#include <algorithm>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"

namespace quorvane {

namespace pulse {

// Turns members of a JSON reply into numbers that keep a missing value apart from a real 0, and
// paints the header and the empty body of the boards. The readers have no state, while the
// painters draw on the caller's QPainter. Status text arrives untranslated, because it is compared
// first and translated only for drawing.
Number numberOf(const QJsonObject& object, const char* key) { return numberOf(object, QString::fromLatin1(key)); }

Number numberOf(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    // A text such as "3.2" is not parsed and gives 0 with present false; a JSON 0 gives 0 with
    // present true.
    return {v.toDouble(), v.isDouble()};
}

// A missing key or a member that is no array gives an empty list.
QList<double> numbersOf(const QJsonObject& object, const char* key) {
    QList<double> out;
    // A period the source has no print for is a gap in the chart, never a print of 0.
    for (const QJsonValue& v : object.value(QLatin1String(key)).toArray())
        out.append(feed::figureOrGap(v));
    return out;
}

QFont fontOf(const QFont& base, int weight, double pt) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(pt);
    return f;
}

// NaN fails the comparison and gets kShort, so callers choose a missing value's colour themselves.
QColor signColour(double value) { return value >= 0 ? kLong : kShort; }

// NaN gaps count on neither side: {-1, NaN, 0} gives false, {-1, NaN, 2} true.
bool crossesZero(const QList<double>& values) {
    const bool below = std::any_of(values.cbegin(), values.cend(), [](double v) { return v < 0; });
    const bool above = std::any_of(values.cbegin(), values.cend(), [](double v) { return v > 0; });
    return below && above;
}

void paintBandHeader(QPainter& p, const QRect& rect, const QString& title, const QString& status) {
    const int R = rect.width() - 1;
    // A right-to-left desk reads the band from the right: the title there, the status at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, rect.width());
    p.fillRect(rect, kBgCard);
    p.fillRect(rates::span(0, 0, R, 25), kBgInput);
    const QFont base = p.font();
    QFont titleFont = fontOf(base, 700, 10);
    quorvane::setTracking(titleFont, QFont::PercentageSpacing, 108);
    dense::titleWithStatus(p, side, rates::span(10, 0, R - 10, 25),
                           {title, titleFont, kAccent, trStatus(status), fontOf(base, 400, 8.5),
                            status == QLatin1String("LIVE") ? kLedLive : kTextMuted});
}

void paintCentredNote(QPainter& p, const QRect& rect, const QString& status, const QString& waitingNote) {
    const QFont base = p.font();
    QFont note = base;
    note.setPointSizeF(9.5);
    p.setFont(note);
    p.setPen(kTextMuted);
    // The waiting note is drawn as passed, so the caller translates it.
    p.drawText(rect, Qt::AlignCenter, feed::isOffline(status) ? trStatus(status) : waitingNote);
    p.setFont(base);
}

} // namespace pulse

} // namespace quorvane
