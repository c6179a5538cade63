// The window's one automated desk: made on first use with its own paper book ("autodesk"),
// fed the live tape, given the day's gamma and the tape's session ranges, its lines logged,
// its dock built, and resumed 4 s after start-up when it was left armed.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "trading/autodesk/AutoDesk.h"

namespace quorvane {

class AppCore;
class ShellHost;
struct GexCache;

// The window's single desk, made (and attached to its own book) on the first call.
AutoDesk& ensureAutoDesk(ShellHost& window);
AutoDesk* autoDeskOf(const ShellHost& window);
// The desk's own paper book, never the trader's.
PaperTradingEngine* autoDeskBookOf(const ShellHost& window);

// Where the desk's snapshot provider (and the trade capture of the trading desk) finds the
// window's stored gamma; null while the gamma subsystem keeps none (the desk then waits for
// walls and trades its other levels, a capture carries no walls).
std::function<const GexCache*(ShellHost&)>& autoDeskGammaSource();

// The day snapshot of a symbol from stored gamma: regime and the walls and flip as levels.
DaySnapshot deskSnapshotFromGex(const GexCache* cache, const QString& symbol);
// The service's "/api/live/session-range" answer; false for a body that is not an object.
bool parseSessionRange(const QByteArray& body, QString* date, AutoDesk::Ranges* ranges);

// The journal round trip of a closed desk trade: the one the desk's own book closed at the
// trade's exit time (0 when the journal holds none).
qint64 autoDeskJournalTradeFor(const DeskTrade& trade);
// The desk trade's note onto that round trip, and a "HH:mm — note" line into its day's note.
void annotateAutoDeskTrade(const DeskTrade& trade);

void registerAutoDesk(AppCore& core);

} // namespace quorvane
