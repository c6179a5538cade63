// The journal's two standard disclosures over a list of round trips: where the trades came
// from (live, imported, paper, simulated) and how their commissions were obtained. The report
// card, the ladder's session box and the measured edge all say them the same way.
#pragma once

#include "market/JournalRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

// Where a run of round trips came from, gathered a trip at a time.
class SourceMix {
public:
    void add(const RoundTripTrade& trade);
    // "live fills", "paper only", "includes imported history", ...
    QString label() const;

private:
    bool live_ = false;
    bool imported_ = false;
    bool paper_ = false;
    bool simulated_ = false;
};

// "live fills", "paper only", "includes imported history", ... (not translated).
QString sourceMixLabelForTrades(const QList<RoundTripTrade>& trades);
// Empty when every fee was reported; otherwise how many were estimated or unknown (translated).
QString feeHonestyLabel(const QList<RoundTripTrade>& trades);
// The same from the counts: trips with no fee data, and trips with estimated fees.
QString feeHonestyLabel(int unverified, int estimated);

} // namespace quorvane
