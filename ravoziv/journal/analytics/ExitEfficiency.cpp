// See ExitEfficiency.h.
#include "journal/analytics/ExitEfficiency.h"

namespace quorvane {

QString ExitEfficiency::bucketLabel(int bucket) { return QStringLiteral("%1").arg(bucket); }

ExitEfficiency computeExitEfficiency(const QList<RoundTripTrade>&, const QHash<int, QColor>&) { return {}; }

} // namespace quorvane
