// Commissions per contract: the schedule the trader types in the settings ("ES = 2.25"), the
// root a contract symbol is priced under, and the fee a fill is booked with.
#pragma once

#include <QHash>
#include <QString>

namespace quorvane {

// "ESZ5" -> "ES", "mesh26 " -> "MES"; a symbol without a contract code comes back upper-cased.
QString commissionRootFor(const QString& symbol);

// One "root = fee" (or "root: fee") per line, "#" starts a comment; bad lines are skipped and
// a later line for a root replaces an earlier one.
QHash<QString, double> parseCommissionSchedule(const QString& text);

// The schedule of the settings key "risk/commission_schedule", read afresh.
QHash<QString, double> loadCommissionSchedule();

struct ResolvedFee {
    double fee = 0;
    int source = 0; // 0 unknown, 1 broker-reported, 2 estimated from the schedule
};

ResolvedFee resolveFillFee(const QString& symbol, int qty, bool reported, double fee,
                           const QHash<QString, double>& schedule);

} // namespace quorvane
