// How the floors below read the trader's scored levels: the journal's levels board (scorecards,
// reactions, decay, the best level type and the touched level prices) and the measured edge's
// levels of one symbol, both answered from the levels store on every call.
#pragma once

#include <QList>
#include <QString>

namespace quorvane {

class LevelsStore;

// The prices of a symbol's levels with at least one recorded touch: price 1, and a zone's price
// 2. A price below zero counts where the market trades there (a crude or spread level at -20).
QList<double> touchedLevelPrices(LevelsStore& store, const QString& symbol);

// Installs both sources; the alerts and levels registration calls it, and so do the self-test
// runs that show the board without the window's subsystems.
void installLevelsBoardSources();

} // namespace quorvane
