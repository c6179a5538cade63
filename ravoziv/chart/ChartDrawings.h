// The primary chart's drawings on the window: the requests of the chart answered by writing the
// levels store and the window's drawing history, undo and redo of whole steps, and the pushes
// of the symbol's drawings back to the chart. Extra charts get none of this.
#pragma once

#include "market/LevelObject.h"

#include <QtGlobal>

namespace quorvane {

class ChartCanvasV3;
class DrawingHistory;
class MainShellWindow;

// The window's drawing history (made with the window's chart registry).
DrawingHistory& drawingHistoryOf(MainShellWindow& window);
// The chart's drawings from the store for its current symbol.
void pushLevelsToChart(MainShellWindow& window);
void pushLevelTouchSummariesToChart(MainShellWindow& window);
// Level alerts: a price alert tagged with the level's id. Without an alerts model arming does
// nothing and says so once in the log; tearing down does nothing.
void armLevelAlert(MainShellWindow& window, const LevelObject& level);
void rearmLevelAlert(MainShellWindow& window, const LevelObject& level);
void teardownLevelAlert(MainShellWindow& window, qint64 levelId, bool disarmOnly);
// Applies one undo (redo false) or redo step of the window's history to the store, refusing a
// step recorded for another symbol than the chart's.
void applyDrawingHistory(MainShellWindow& window, bool redo);
// Connects the primary chart's drawing requests and the store's signals (the chart dock's
// drawing step).
void wirePrimaryChartDrawings(MainShellWindow& window, ChartCanvasV3* chart);
// The "chart.levels.tool." commands: each sets the tool of the active main window's chart.
void registerDrawingToolCommands();

} // namespace quorvane
