// The chart's scene: preparing a frame (the geometry, the eased price range, the hovered bar and
// the frame's hash), the keys that tell which cached layer still stands, the chart layer's
// recording, the scene tail as runs of the layer list, the chrome and the live readouts the
// chart's own rows of that list paint, and the areas of the last frame the pointer handlers
// hit-test.
#pragma once

#include "chart/ChartView.h"
#include "chart/Viewport.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

#include <cstdint>

class SkCanvas;
class SkSurface;
struct SkRect;
struct QuorvaneChartV2HaBar;

namespace quorvane {

class ChartCanvasV3;
struct ChartTheme;
class ChartScene {
public:
    explicit ChartScene(ChartCanvasV3& chart);
    ChartScene(const ChartScene&) = delete;
    ChartScene& operator=(const ChartScene&) = delete;

    // --- the frame
    // Steps the motion, lays out the view and eases the price range; returns the frame's hash.
    uint64_t prepareFrame();
    uint64_t computeBaseKey() const;
    // What the drawn-level pass and the tail below it depend on, or 0 while the pass follows the
    // pointer (placement preview, measuring ruler).
    uint64_t computeLevelsKey() const;
    uint64_t computeDrawingsKey() const;
    uint64_t computeFrameHash() const;
    uint64_t computeChromeKey() const;
    // The key of the chrome's part that stays put while the price range moves.
    uint64_t computeFixedChromeKey() const;
    // Renders the whole scene into an image of the widget's logical size at `scale` (tests,
    // snapshots); the on-screen caches are left as they were.
    QImage renderSceneToImage(float scale = 1.0f);
    // The whole scene at `scale` times the raster density; the next screen frame is composed anew.
    QImage renderSceneAtScale(float scale);

    // --- the passes (logical pixels)
    // The chart layer: the price series with what is drawn under and over it in the layer.
    void recordChartLayer(SkCanvas* canvas, const CoordinateMapper& mapper) const;
    void recordStudyBands(SkCanvas* canvas, const CoordinateMapper& mapper) const;
    void recordConeFills(SkCanvas* canvas, const CoordinateMapper& mapper) const;
    // Where the tail is drawn: on the on-screen raster (which is kept just after the drawn-level
    // pass, for the next tail to start from; null elsewhere), and whether it starts past that
    // pass, over what was kept.
    struct TailTarget {
        SkSurface* raster = nullptr;
        bool fromLevels = false;
    };
    void drawSceneTail(SkCanvas* canvas, const TailTarget& target);
    void drawSceneTailToLevels(SkCanvas* canvas, SkSurface* raster);
    void drawChromeLayer(SkCanvas* canvas);
    // The chrome of the frame as it stands, drawn from a ChromeFrame.
    void drawChrome(SkCanvas* canvas);
    // Only its part that stays put while the price range moves (below).
    void drawFixedChrome(SkCanvas* canvas);

    // What the chrome is drawn from, taken from the chart as a value: the widget, the view as laid
    // out with its price mapper, the bars, the market and the chart's own marks (link group, focus).
    struct ChromeFrame {
        float width = 0, height = 0;
        ChartView::Layout layout;
        CoordinateMapper mapper;
        const ChartTheme* theme = nullptr;
        int linkGroup = 0;
        bool active = false;
        const QuorvaneChartV2HaBar* rows = nullptr;
        uint64_t rowCount = 0;
        int64_t nowMs = 0;
        bool filmMode = false;
        double tickSize = 0;
        int decimals = 2;
        QString symbol, timeframe; // the symbol as shown (a film's label in its place)
    };
    ChromeFrame chromeFrame() const;

    // --- what the last frame's header, time axis and live-edge button laid out
    // The symbol's label in the header (a click on it opens the symbol picker), where the header
    // line ends and where the view hint starts (the width when there is none).
    const QRectF& symbolHitRect() const { return m_symbolHitRect; }
    float headerRightEdge() const { return m_headerRightEdge; }
    float hintLeftEdge() const { return m_hintLeftEdge; }
    // Left and right x of each time label of the last frame, left to right, and the button back
    // to the newest bars (empty when not shown), as the live readouts laid them out.
    const QList<QPair<float, float>>& timeLabelSpans() const;
    const QRectF& liveEdgeRect() const;

private:
    uint64_t chromeKey(bool fixedOnly) const;
    // The chrome in two parts, drawn in this order: what stays put while the price range moves
    // (the header strip with its line, the focus and link marks, the view hint, the toolbar
    // strip, or the wait for data) and what moves with it (the study overlays over the plot and
    // the price-axis labels). A frame whose range moves lays the first from its kept image and
    // draws only the second.
    void drawFixedChrome(SkCanvas* canvas, const ChromeFrame& f);
    void drawMovingChrome(SkCanvas* canvas, const ChromeFrame& f);
    // Lays the kept fixed part and draws the moving part over it, where the frame allows; false
    // when the chrome must be drawn whole.
    bool layFixedChromeAndDrawMoving(SkCanvas* canvas);
    // The device-pixel bands the chrome paints in (the top, the time axis, the price gutter,
    // the left rim and, where studies follow the prices over the plot, the plot); false while
    // the chart shows no bars.
    bool chromeBands(SkRect bands[5]) const;

    ChartCanvasV3& m_chart;
    QRectF m_symbolHitRect;
    float m_headerRightEdge = 0;
    float m_hintLeftEdge = 1e9f;
};

} // namespace quorvane
