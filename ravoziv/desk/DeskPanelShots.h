// What desk panels do first in a panel screenshot run, so the picture shows them working rather
// than empty: the P&L strip trades a one-lot paper round trip on the live tape and shows it once
// the journal has booked it; the notes pad types a plan for its symbol and shows it as read back
// from the store; the panels that only read what the terminal gathers (the engine's bars, the
// live prints) hold the picture until they have it. Outside a screenshot run none does anything.
#pragma once

namespace quorvane {

class EngineHandle;
class ShellHost;
class NotesWindow;
class OverviewWindow;
class PnlStripWindow;
class ReconTapeWindow;
class SpreadChartWindow;

// With no trip closed today: buys one lot of the current symbol (ES when none) through the
// window's paper desk, sells it on the fill, and ends the shot's wait once the strip shows the
// booked trip (or the desk refused the order). Not under QUORVANE_SHOT_NO_NET: no tape then.
void tradeARoundTripForAShot(ShellHost& window, PnlStripWindow& strip);

// With no note stored for the pad's symbol: types a short plan as key presses (each saved as
// typed), then leaves the symbol and comes back, so the editor shows the stored note.
void typeANoteForAShot(NotesWindow& notes);

// These end the shot's wait (looked at every 100 ms) once the panel shows its market: the spread
// chart a spread, the overview bars in three tiles of four, the tape five prints. Not under
// QUORVANE_SHOT_NO_NET: nothing arrives then.
void awaitASpreadForAShot(SpreadChartWindow& spread);
void awaitTheTilesForAShot(OverviewWindow& overview, EngineHandle* engine);
void awaitPrintsForAShot(ReconTapeWindow& tape);

} // namespace quorvane
