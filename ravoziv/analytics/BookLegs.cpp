// The book's legs for the netting views; see BookLegs.h.
#include "analytics/BookLegs.h"

#include "analytics/BookFollow.h"
#include "core/Translation.h"
#include "market/Instruments.h"
#include "trading/panels/PositionsModel.h"

namespace quorvane {

BookLegs bookLegsOf(const QVector<PositionLegSnapshot>& snapshot) {
    BookLegs out;
    for (const PositionLegSnapshot& s : snapshot) {
        // Tested before the left-out check, so a leg with no symbol or no quantity is neither
        // counted nor named as unknown.
        if (s.symbol.isEmpty() || s.qty == 0)
            continue;
        if (const QString name = leftOutName(s); !name.isEmpty()) {
            out.unknown.append(name);
            continue;
        }
        // An option is filed under its underlying, so it nets with the stock or future it is
        // written on.
        const QString underlying = optionUnderlyingSymbol(s.symbol);
        out.legs.push_back({underlying.toStdString(), s.delta, s.gamma, s.thetaPerDay, s.multiplier, s.underlying,
                            contractMultiplier(underlying)});
    }
    return out;
}

QString leftOutName(const PositionLegSnapshot& leg) {
    // The unknown value is tested first: such a leg goes by its bare symbol even when its greeks
    // are unknown too.
    if (leg.valueUnknown)
        return leg.symbol;
    return leg.greeksKnown ? QString() : legLabel(leg);
}

QString unknownLegsText(const QStringList& unknown) {
    return unknown.isEmpty() ? QString() : tr_("%1 unknown").arg(unknown.join(QLatin1Char(' ')));
}

} // namespace quorvane
