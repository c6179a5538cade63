// Fixed spoken lines keyed by short ids: the day-arc marks, trade milestones and the pieces of
// the cross-market reads. Each library lists every line it can produce, so clip coverage and
// translation tables can be checked for completeness. Unknown ids give empty results.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

namespace arcvoice {
QStringList dayArcMarkIds();
QStringList dayArcVariants(const QString& markId);
QStringList allDayArcLines();
QStringList milestoneIds();
QString milestoneLine(const QString& milestoneId);
QStringList allMilestoneLines();
} // namespace arcvoice

namespace xmvoice {
QStringList allPieces();
} // namespace xmvoice

} // namespace quorvane
