/*
 * Turns one desk trade into a JSON object and back, with missing or mistyped fields falling back
 * to a default instead of failing the load. Both directions spell out the same keys, so a key
 * changed in one must change in the other. Times are held in milliseconds but stored as UTC text,
 * and an exit time of 0 is what marks a trade as open.
 */
#include "trading/autodesk/DeskTrade.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

namespace quorvane {

namespace {

QString deskIsoTime(int64_t ms) {
    // Empty text stands for "not set": deskReadTime turns it back into 0, so an open trade is
    // still open after a save and a load.
    if (ms <= 0)
        return QString();
    // The division drops the milliseconds, so 61,500 is written as 1970-01-01T00:01:01Z and reads
    // back as 61,000.
    return QDateTime::fromSecsSinceEpoch(ms / 1000, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QLatin1Char('Z');
}

int64_t deskReadTime(const QJsonValue& v) {
    const QString s = v.toString();
    if (s.isEmpty())
        return 0;
    const QDateTime t = QDateTime::fromString(s, Qt::ISODate);
    // A text that does not read as a time counts as an open trade's 0 would lose a closed
    // trade; it reads as one millisecond after the epoch instead, still closed.
    return t.isValid() ? t.toMSecsSinceEpoch() : 1;
}

} // namespace

QJsonObject DeskTrade::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("seq"), static_cast<double>(seq));
    o.insert(QStringLiteral("date"), date);
    o.insert(QStringLiteral("session"), session);
    o.insert(QStringLiteral("leg"), leg);
    o.insert(QStringLiteral("levelKey"), levelKey);
    o.insert(QStringLiteral("label"), label);
    o.insert(QStringLiteral("levelPx"), levelPx);
    o.insert(QStringLiteral("side"), isLong ? QStringLiteral("long") : QStringLiteral("short"));
    o.insert(QStringLiteral("qty"), qty);
    o.insert(QStringLiteral("entryPx"), entryPx);
    o.insert(QStringLiteral("entryAt"), deskIsoTime(entryAt));
    o.insert(QStringLiteral("exitPx"), exitPx);
    o.insert(QStringLiteral("exitAt"), deskIsoTime(exitAt));
    o.insert(QStringLiteral("pts"), pts);
    o.insert(QStringLiteral("usd"), usd);
    o.insert(QStringLiteral("stopPx"), stopPx);
    o.insert(QStringLiteral("targetPx"), targetPx);
    o.insert(QStringLiteral("slipPts"), slipPts);
    o.insert(QStringLiteral("result"), result);
    o.insert(QStringLiteral("note"), note);
    return o;
}

DeskTrade DeskTrade::fromJson(const QJsonObject& o) {
    DeskTrade t;
    // Out of the exact integer range the cast is undefined: such a number reads as no number.
    const double seq = o.value(QLatin1String("seq")).toDouble();
    // The finite test comes first, and a fraction is cut toward zero: 12.7 reads as 12.
    t.seq = std::isfinite(seq) && std::abs(seq) <= 9007199254740991.0 ? static_cast<int64_t>(std::trunc(seq)) : 0;
    t.date = o.value(QLatin1String("date")).toString();
    const QJsonValue session = o.value(QLatin1String("session"));
    // Only a missing or non-text session becomes "cash"; an empty text stays empty.
    t.session = session.isString() ? session.toString() : QStringLiteral("cash");
    t.leg = o.value(QLatin1String("leg")).toString();
    t.levelKey = o.value(QLatin1String("levelKey")).toString();
    t.label = o.value(QLatin1String("label")).toString();
    t.levelPx = o.value(QLatin1String("levelPx")).toDouble();
    // Anything but exactly "short", a missing side included, reads as long.
    t.isLong = o.value(QLatin1String("side")).toString() != QLatin1String("short");
    const QJsonValue q = o.value(QLatin1String("qty"));
    // A fractional quantity such as 2.5, a missing one, or one too large for an int reads as 1.
    t.qty = q.isDouble() && q.toDouble() == std::trunc(q.toDouble()) ? q.toInt(1) : 1;
    t.entryPx = o.value(QLatin1String("entryPx")).toDouble();
    t.entryAt = deskReadTime(o.value(QLatin1String("entryAt")));
    t.exitPx = o.value(QLatin1String("exitPx")).toDouble();
    t.exitAt = deskReadTime(o.value(QLatin1String("exitAt")));
    t.pts = o.value(QLatin1String("pts")).toDouble();
    t.usd = o.value(QLatin1String("usd")).toDouble();
    t.stopPx = o.value(QLatin1String("stopPx")).toDouble();
    t.targetPx = o.value(QLatin1String("targetPx")).toDouble();
    t.slipPts = o.value(QLatin1String("slipPts")).toDouble();
    t.result = o.value(QLatin1String("result")).toString();
    t.note = o.value(QLatin1String("note")).toString();
    return t;
}

} // namespace quorvane
