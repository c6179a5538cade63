// The journal's two standard disclosures over a list of round trips: where the trades came
// from (live, imported, paper, simulated) and how their commissions were obtained. The report
// card, the ladder's session box and the measured edge all say them the same way.
#pragma once

#include "market/JournalRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

// "live fills", "paper only", "includes imported history", ... (not translated).
QString sourceMixLabelForTrades(const QList<RoundTripTrade>& trades);
// Empty when every fee was reported; otherwise how many were estimated or unknown (translated).
QString feeHonestyLabel(const QList<RoundTripTrade>& trades);

} // namespace quorvane
