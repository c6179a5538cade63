// Commissions per contract: the schedule the trader types in the settings ("ES = 2.25"), the
// root a contract symbol is priced under, and the fee and fee source a fill is booked with.
// An unknown commission is recorded as 0 with the source Unverified, never as free.
#pragma once

#include "market/JournalRecords.h"

#include <QHash>
#include <QString>

namespace quorvane {

// "ESZ5" -> "ES", "ESZ25" -> "ES"; "ESL" and two-character symbols stay as they are.
QString commissionRootFor(const QString& symbol);
// The same root, tested from the end (the fill-quality analysis keys by it).
QString fillTradedRoot(const QString& symbol);

// One "root = rate" (or "root: rate") per line, "#" starts a comment; a line containing "="
// splits at its first "=". Bad lines are skipped and a later line replaces an earlier one.
QHash<QString, double> parseCommissionSchedule(const QString& text);

// The schedule of the settings key "risk/commission_schedule", read afresh.
QHash<QString, double> loadCommissionSchedule();

struct ResolvedFee {
    double fee = 0;
    int source = static_cast<int>(FeeSource::Unverified);
};

ResolvedFee resolveFillFee(const QString& symbol, int qty, bool reported, double fee,
                           const QHash<QString, double>& schedule);

} // namespace quorvane
