// The chart's scene: preparing a frame (the geometry, the eased price range, the hovered bar and
// the frame's hash), the keys that tell which cached layer still stands, the chart layer's
// recording, the scene tail as runs of the layer list, the chrome and the live readouts the
// chart's own rows of that list paint, and the areas of the last frame the pointer handlers
// hit-test.
#pragma once

#include "chart/ChartCanvasV3.h"
#include "chart/Viewport.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>

#include <cstdint>

class SkCanvas;

namespace quorvane {

class ChartCanvasV3::Scene {
public:
    explicit Scene(ChartCanvasV3& chart);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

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
    void drawSceneTail(SkCanvas* canvas);
    void drawSceneTailToLevels(SkCanvas* canvas);
    void drawChromeLayer(SkCanvas* canvas);
    void drawChrome(SkCanvas* canvas);
    void drawStaticOverlay(SkCanvas* canvas);

    // --- what the last frame's header, time axis and live-edge button laid out
    QRectF symbolHitRect;
    float headerRightEdge = 0;
    float hintLeftEdge = 1e9f;
    // Left and right x of each time label of the last frame, left to right, and the button back
    // to the newest bars (empty when not shown), as the live readouts laid them out.
    const QList<QPair<float, float>>& timeLabelSpans() const;
    const QRectF& liveEdgeRect() const;

private:
    ChartCanvasV3& m_chart;
};

} // namespace quorvane
