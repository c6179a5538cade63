// The book's legs for the netting views; see BookLegs.h.
#include "analytics/BookLegs.h"

#include "core/Translation.h"
#include "market/Instruments.h"
#include "trading/panels/PositionsModel.h"

namespace quorvane {

BookLegs bookLegsOf(const QVector<PositionLegSnapshot>& snapshot) {
    BookLegs out;
    for (const PositionLegSnapshot& s : snapshot) {
        if (s.symbol.isEmpty() || s.qty == 0)
            continue;
        if (s.valueUnknown) {
            out.unknown.append(s.symbol);
            continue;
        }
        const QString underlying = optionUnderlyingSymbol(s.symbol);
        out.legs.push_back({underlying.toStdString(), s.delta, s.gamma, s.thetaPerDay, s.multiplier, s.underlying,
                            contractMultiplier(underlying)});
    }
    return out;
}

QString unknownLegsText(const QStringList& unknown) {
    return unknown.isEmpty() ? QString() : tr_("%1 unknown").arg(unknown.join(QLatin1Char(' ')));
}

} // namespace quorvane
