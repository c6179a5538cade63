// The crosshair under the pointer: the dashed lines through the bar and the price, the price and
// time pills on the axes, and the card of the bar's values in the plot's corner. The card is
// rendered once per content into an image kept here; the chart hands the rest for the frame.
#pragma once

#include <QList>
#include <QPair>

#include "chart/ChartLiveBar.h"
#include "render/canvas/SkRefCnt.h"

#include <cstdint>

class SkCanvas;
class SkImage;
struct QuorvaneChartV2HaBar;

namespace quorvane {

class ChartShapedText;
struct ChartTheme;
struct CoordinateMapper;

struct ChartCrosshairInputs {
    int pointerX = -1, pointerY = -1; // inside the plot
    int width = 0;                    // the widget
    int canvasWidth = 0;              // the on-screen raster's logical width (0 before one)
    float devicePixelRatio = 1;
    const CoordinateMapper* mapper = nullptr; // the shown price range
    float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    uint64_t visibleFirst = 0, visibleCount = 0;
    const QuorvaneChartV2HaBar* rows = nullptr;
    uint64_t rowCount = 0;
    int decimals = 2;
    bool percentScale = false, indexedScale = false; // the price axis against its base
    double percentBase = 0;
    int64_t tfDurationMs = 0;
    bool datesHidden = false;
    bool realFamily = true; // real prices, else Heikin-Ashi
    const ChartLiveBar::FormingBar* forming = nullptr;
    const ChartTheme* theme = nullptr;
    uint64_t themeSignature = 0;
    // The time axis's labels as painted, left and right: the time pill covers a label it meets.
    const QList<QPair<float, float>>* timeLabelSpans = nullptr;
};

class ChartCrosshair {
public:
    ChartCrosshair();
    ~ChartCrosshair();
    void paint(SkCanvas* canvas, const ChartCrosshairInputs& in, ChartShapedText& text);
    // Everything the crosshair's pixels are drawn from: the same key, the same pixels.
    static uint64_t frameKey(const ChartCrosshairInputs& in);
    // The card is rendered at the device ratio: a picture at another scale renders it afresh.
    void dropCache();
    // How far below the plot's top the card reaches on a plot of that size (the full card, or the
    // deepest the rows of pairs a small plot gets can wrap to): what is stacked in that corner
    // while the pointer is over the plot starts under it.
    static float cardDepth(float plotWidth, float plotHeight);
    // The values the card shows for a bar: the forming bar's as the prints have grown it.
    static void readoutValues(const ChartCrosshairInputs& in, unsigned long index, double& open, double& high,
                              double& low, double& close, double& volume);

private:
    // The bar under the pointer and the key of what its card shows (0 when no card is shown).
    static uint64_t hoveredBar(const ChartCrosshairInputs& in);
    static uint64_t cardInputKey(const ChartCrosshairInputs& in, uint64_t idx);
    // What the card shows of a bar in view: its values, the close before it and its two sides.
    struct CardValues {
        double open = 0, high = 0, low = 0, close = 0, volume = 0, previousClose = 0, buy = 0, sell = 0;
    };
    static CardValues cardValues(const ChartCrosshairInputs& in, uint64_t idx);
    // Writes the card's texts for the bar's values and renders it into m_readoutCard.
    void renderCard(const ChartCrosshairInputs& in, uint64_t idx, const CardValues& values, int64_t ms,
                    uint64_t inputKey);

    sk_sp<SkImage> m_readoutCard;
    uint64_t m_readoutKey = 0;      // of the texts and colours it shows
    uint64_t m_readoutInputKey = 0; // of the values and settings those were written from
};

} // namespace quorvane
