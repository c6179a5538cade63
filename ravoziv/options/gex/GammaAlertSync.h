// The gamma alerts on the window's alerts model: the automatic alerts of an armed gamma symbol
// placed or moved from the gamma cache, retired when their level stops being published, and
// removed when the symbol is disarmed; and each fresh gamma reply handed to the dealer-book
// rules as one snapshot per symbol. The decisions are GammaAlertRules'; this applies them.
#pragma once

#include "options/gex/GammaAlertRules.h"

#include <QString>

namespace quorvane {

class AlertsModel;
class ShellHost;
struct GexBookSnapshot;
struct GexCache;

namespace gammaalerts {

// The automatic alerts of one armed gamma symbol from the cache (opens the alerts panel when
// it has never been opened); how many were placed.
int syncSymbol(ShellHost& window, const QString& gammaSymbol, const GexCache& cache, GammaAlertMemory& memory);
QStringList retireVanished(ShellHost& window, const QString& gammaSymbol, const QList<RavozivGexLevel>& levels,
                           GammaAlertMemory& memory);
int disarm(ShellHost& window, const QString& gammaSymbol, GammaAlertMemory& memory);
// One snapshot per armed book rule whose gamma symbol is the reply's, to the alerts window.
void deliverBookReply(ShellHost& window, const GexBookSnapshot& reply);

} // namespace gammaalerts

} // namespace quorvane
