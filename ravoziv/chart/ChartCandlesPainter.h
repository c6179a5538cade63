// The price itself: the candles recorded into the chart layer (one per bar, or one per group of
// bars when more bars than pixels are in view), the forming candle the tail paints over them,
// and the line, area and baseline series. The chart hands the bars, the view and the style for
// the frame; the painter keeps nothing between frames, so a bar costs one plain call.
#pragma once

#include "chart/ChartLiveBar.h"

#include <cstdint>

class SkCanvas;
struct QuorvaneChartV2HaBar;

namespace quorvane {

struct ChartTheme;
struct CoordinateMapper;

struct ChartCandleInputs {
    enum class Series : uint8_t { Candles, Line, Area, Baseline };
    const QuorvaneChartV2HaBar* rows = nullptr;
    uint64_t rowCount = 0;
    uint64_t visibleFirst = 0, visibleCount = 0;
    float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    float barWidth = 0; // the candle slot in use
    Series series = Series::Candles;
    bool haValues = false;     // the Heikin-Ashi prices, else the real ones
    bool haColour = false;     // real candles coloured by the Heikin-Ashi direction
    bool climaxBodies = false; // bodies coloured by their climax class
    bool inverted = false;     // the price scale runs downwards
    const ChartTheme* theme = nullptr;
    double lastTradePrice = 0;
    bool foldGate = false;
    const ChartLiveBar::FormingBar* forming = nullptr;
};

class ChartCandlesPainter {
public:
    // The chart layer's price pass: candles for the bars before the newest, or the series.
    static void paintPrice(SkCanvas* canvas, const CoordinateMapper& mapper, const ChartCandleInputs& in);
    // The newest bar as the live prints have grown it (candle charts only, while it is in view).
    static void paintFormingCandle(SkCanvas* canvas, const CoordinateMapper& mapper, const ChartCandleInputs& in);
    // Whether there is a forming candle to paint: a seeded bar of a candle chart, in view.
    static bool formingCandleInView(const ChartCandleInputs& in);
    // One candle: the row index of its first bar, its prices and direction, the climax class of
    // its last bar (0 none, else class + 1) and its width in pixels.
    static void drawCandle(SkCanvas* canvas, const CoordinateMapper& mapper, const ChartCandleInputs& in,
                           unsigned long index, double open, double high, double low, double close, bool up,
                           int climaxTier, float barWidth);
    static void paintSeries(SkCanvas* canvas, const CoordinateMapper& mapper, const ChartCandleInputs& in);
};

} // namespace quorvane
