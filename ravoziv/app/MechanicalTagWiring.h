// The window's answer to a closed trade after its black box: the mechanical tags, judged
// against the walls of the gamma the window already keeps and the trader's own levels that
// price has touched.
#pragma once

#include <QList>
#include <QtGlobal>

class QString;

namespace quorvane {

class AppCore;
class ShellHost;

void registerMechanicalTags(AppCore& core);

// Every positive price of the gamma levels the window holds for the symbol's gamma symbol.
QList<double> windowGammaWalls(ShellHost& window, const QString& symbol);
// The prices of the symbol's saved levels with at least one recorded touch.
QList<double> touchedLevelPrices(const QString& symbol);

} // namespace quorvane
