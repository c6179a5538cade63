// The checkpoint fill list; see CheckpointFills.h.
#include "journal/CheckpointFills.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace quorvane {

// Builds the text key of an open trip and turns its fills into one JSON string and back. Writer
// and reader meet only in the field names, and the "exit" number alone tells the two sides apart,
// so a name changed in one function must change in the other. The reader hands over its lists only
// once every element has passed.
QString checkpointTripKey(const QString& account, const QString& symbol, const QString& scope) {
    QString key = account.trimmed().toUpper() + QLatin1Char('|') + symbol.trimmed().toUpper();
    const QString s = scope.trimmed();
    // No scope adds no trailing bar: " sim1 " and "es" give "SIM1|ES", and scope "a" makes it
    // "SIM1|ES|a", its case kept.
    if (!s.isEmpty())
        key += QLatin1Char('|') + s;
    return key;
}

QString checkpointFillsJson(const QList<TradeFill>& entryFills, const QList<TradeFill>& exitFills) {
    QJsonArray out;
    // The counter picks the list and is also the "exit" value written: two entries and one exit
    // store 0, 0, 1.
    for (int exit = 0; exit < 2; ++exit)
        for (const TradeFill& f : exit ? exitFills : entryFills)
            out.append(QJsonObject{{QStringLiteral("ms"), f.unixMs},
                                   {QStringLiteral("px"), f.price},
                                   {QStringLiteral("qty"), f.qty},
                                   {QStringLiteral("fee"), f.fee},
                                   {QStringLiteral("oid"), f.orderId},
                                   {QStringLiteral("intent"), f.intentPrice},
                                   {QStringLiteral("src"), f.source},
                                   {QStringLiteral("ikey"), f.importKey},
                                   {QStringLiteral("fsrc"), static_cast<int>(f.feeSource)},
                                   {QStringLiteral("exit"), exit}});
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

bool parseCheckpointFills(const QString& json, QList<TradeFill>* entryFills, QList<TradeFill>* exitFills) {
    entryFills->clear();
    exitFills->clear();
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // "[]" passes and gives two empty lists with true; empty text is no array and fails.
    if (!doc.isArray())
        return false;
    // Rows collect here first, so a bad third row does not leave the first two in the caller's
    // lists.
    QList<TradeFill> entries;
    QList<TradeFill> exits;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject())
            return false;
        const QJsonObject o = v.toObject();
        TradeFill f;
        // A damaged row may hold any number: one that no 64-bit count of milliseconds holds
        // refuses the list instead of being cast (undefined) into a made-up time.
        const double ms = o.value(QLatin1String("ms")).toDouble();
        if (!(std::fabs(ms) < 9.2e18))
            return false;
        f.unixMs = static_cast<qint64>(ms);
        f.price = o.value(QLatin1String("px")).toDouble();
        // toInt gives 0 for a missing, textual or fractional quantity such as 1.5, which the check
        // below then refuses.
        f.qty = o.value(QLatin1String("qty")).toInt();
        // A missing fee reads as 0 and does not refuse the row.
        f.fee = o.value(QLatin1String("fee")).toDouble();
        f.orderId = o.value(QLatin1String("oid")).toString();
        f.intentPrice = o.value(QLatin1String("intent")).toDouble();
        f.source = o.value(QLatin1String("src")).toString();
        f.importKey = o.value(QLatin1String("ikey")).toString();
        f.feeSource = static_cast<FeeSource>(o.value(QLatin1String("fsrc")).toInt());
        // The store booked only prices of the trip's market, below zero too for crude.
        if (f.qty == 0 || f.price == 0 || !std::isfinite(f.price))
            return false;
        (o.value(QLatin1String("exit")).toInt() != 0 ? exits : entries).append(f);
    }
    *entryFills = entries;
    *exitFills = exits;
    return true;
}

} // namespace quorvane
