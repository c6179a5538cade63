// The primary chart's drawings on the window: the requests of the chart answered by writing the
// levels store and the window's drawing history, undo and redo of whole steps, the touch engine's
// active levels and the backfills of the chart's symbol, and the pushes of the symbol's drawings,
// touch summaries and alert lines back to the chart. The level alerts themselves are kept by the
// alerts wiring (levels/alerts/AlertsWiring.h). Extra charts get none of this.
#pragma once

#include "market/LevelObject.h"

#include <QString>
#include <QtGlobal>

namespace quorvane {

class ChartParts;
class DrawingHistory;
class ShellHost;

// The window's drawing history (made with the window's chart registry).
DrawingHistory& drawingHistoryOf(ShellHost& window);
// The chart's drawings from the store for its current symbol.
void pushLevelsToChart(ShellHost& window);
void pushLevelTouchSummariesToChart(ShellHost& window);
// The alerts of the chart's symbol as lines (armed price rules only).
void pushAlertLinesToChart(ShellHost& window);
// An alert line dragged to a new price, or disarmed from the chart (the rule by its id).
void moveChartAlert(ShellHost& window, const QString& alertId, double price);
void disarmChartAlert(ShellHost& window, const QString& alertId);
// The chart's symbol's levels to the touch engine, and a backfill queued for each of them.
void activateChartLevels(ShellHost& window, bool backfill);
// Applies one undo (redo false) or redo step of the window's history to the store, refusing a
// step recorded for another symbol than the chart's.
void applyDrawingHistory(ShellHost& window, bool redo);
// Connects the primary chart's drawing requests and the store's signals (the chart dock's
// drawing step).
void wirePrimaryChartDrawings(ShellHost& window, ChartParts* chart);
// The "chart.levels.tool." commands: each sets the tool of the active main window's chart.
void registerDrawingToolCommands();

} // namespace quorvane
