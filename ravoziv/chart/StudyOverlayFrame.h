// What the chart-drawn studies (option overlays, volatility cones, structure and session levels)
// are handed for the frame they paint in: the plot, the shown prices, the bars and the view over
// them, the live price and the clock. The chart fills it; the painters never read the chart.
#pragma once

#include <QList>

#include <cstdint>

struct QuorvaneChartV2HaBar;

namespace quorvane {

struct ChartPeriodLevel;
struct ChartTheme;

namespace studies {
class StudyManager;
}

struct StudyOverlayFrame {
    const ChartTheme* theme = nullptr;
    float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    double shownLo = 0, shownHi = 1; // the shown price range
    // The price axis (the chart's scale mode and whether it is upside down): the option
    // overlays' caches key on it.
    int priceScaleMode = 0;
    bool inverted = false;
    const QuorvaneChartV2HaBar* rows = nullptr; // the bars, the forming one included
    uint64_t rowCount = 0;
    uint64_t visibleFirst = 0, visibleCount = 0;
    float barWidth = 0; // the bar slot width in use
    double lastTradePrice = 0;
    uint64_t dataGeneration = 0; // changes with the bars
    int64_t nowMs = 0;
    const studies::StudyManager* studies = nullptr;
    // The period levels the owner pushed (drawn with the session levels).
    const QList<ChartPeriodLevel>* periodLevels = nullptr;
};

} // namespace quorvane
