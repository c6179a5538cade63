// The chart's heads-up box of frame figures, switched on by QUORVANE_PERF=1 (no other value),
// and the periodic log line with the same figures.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

class SkCanvas;

namespace quorvane {

struct ChartFrameStats;
struct ChartTheme;

// Whether a QUORVANE_PERF value switches the box on: exactly "1".
bool perfHudSwitchedOnBy(const QByteArray& value);
// The environment's answer, read once per process.
bool perfHudSwitchedOn();

// The box's title: "PERF · GL <renderer cut to 28>" on an active GPU context, else
// "PERF · RASTER".
QString perfHudTitle(bool gpuActive, const QString& renderer);
// The title and the four figure lines, in drawing order.
QStringList perfHudLines(const ChartFrameStats& stats, const QString& title);
// Draws the box in the plot's top-right corner.
void drawPerfHudBox(SkCanvas* canvas, const ChartTheme& theme, const QStringList& lines, float plotLeft,
                    float plotTop, float plotWidth);
// "chartv3 perf [tag] SYMBOL: paints=... fps=..."
std::string perfLogText(const char* tag, const QString& symbol, const ChartFrameStats& stats, uint64_t updates,
                        uint64_t idleTicks);

} // namespace quorvane
