#include "trading/panels/EntryClips.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdlib>

#include "trading/store/TradingDatabase.h"

namespace quorvane {

QList<int> entryClipsFor(TradingDatabase& db, const QString& symbol) {
    QList<int> clips;
    const QString sym = symbol.trimmed();
    if (sym.isEmpty() || !db.isOpen())
        return clips;
    QSqlQuery q(db.database());
    q.prepare(QStringLiteral(
        "SELECT f.trip_id, f.order_id, f.qty FROM fills f JOIN trips t ON t.id = f.trip_id "
        "WHERE t.closed = 1 AND f.entry = 1 AND UPPER(t.symbol) = UPPER(?) AND UPPER(t.account) <> 'SIM' "
        "AND NOT EXISTS (SELECT 1 FROM fills s WHERE s.trip_id = t.id AND UPPER(IFNULL(s.source, '')) = 'SIM_THEO') "
        "ORDER BY f.trip_id, f.id"));
    q.addBindValue(sym);
    if (!q.exec())
        return clips;
    qint64 trip = -1;
    QHash<QString, int> byOrder;
    QStringList order;
    const auto flush = [&] {
        for (const QString& id : order)
            clips.append(byOrder.value(id));
        byOrder.clear();
        order.clear();
    };
    while (q.next()) {
        const qint64 t = q.value(0).toLongLong();
        if (t != trip) {
            flush();
            trip = t;
        }
        const int qty = std::abs(q.value(2).toInt());
        if (qty == 0)
            continue;
        const QString id = q.value(1).toString();
        if (id.isEmpty()) {
            clips.append(qty);
            continue;
        }
        if (!byOrder.contains(id))
            order.append(id);
        byOrder[id] += qty;
    }
    flush();
    return clips;
}

double medianOfClips(QList<int> clips) {
    if (clips.size() < 5)
        return 0.0;
    std::sort(clips.begin(), clips.end());
    const qsizetype n = clips.size();
    if (n % 2 == 1)
        return clips[n / 2];
    return (clips[n / 2 - 1] + clips[n / 2]) / 2.0;
}

} // namespace quorvane
