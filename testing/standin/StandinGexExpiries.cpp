#include "StandinGexExpiries.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include "market/NewYorkClock.h"

namespace quorvane::standin {

QJsonArray standinGexExpiries(double atm, double step, int64_t nowMs) {
    // Days ahead and the expiry's share: the front of the curve holds most of the gamma. The
    // farthest wall stays within 2 % of the live price wherever it rounds to its strike.
    struct Row {
        int days;
        double share;
        double net;
        int callSteps;
        int putSteps;  // 0: the book shows no put wall
        int flipSteps; // 0: no flip in that book
    };
    static const Row rows[] = {{0, 38.5, 1.1e9, 4, -5, -1},
                               {1, 17.2, -2.5e8, 6, 0, 0},
                               {2, 9.8, 3.0e8, 8, -8, -2},
                               {7, 14.1, 6.0e8, 10, -9, -1},
                               {30, 20.4, 1.6e9, 11, -12, -3}};
    const QDate today = newYorkDate(nowMs);
    QJsonArray out;
    for (const Row& r : rows) {
        const qint64 expMs = newYorkMs(today.addDays(r.days), regularCloseTime());
        out.append(QJsonObject{{"exp_ms", static_cast<double>(expMs)},
                               {"net_gex", r.net},
                               {"share_pct", r.share},
                               {"call_wall", atm + r.callSteps * step},
                               {"put_wall", r.putSteps ? QJsonValue(atm + r.putSteps * step) : QJsonValue()},
                               {"flip", r.flipSteps ? QJsonValue(atm + r.flipSteps * step) : QJsonValue()}});
    }
    return out;
}

} // namespace quorvane::standin
