// The chart's moving view: a drag of the plot, a wheel zoom and a drag of the price axis show the
// layer from one picture painted with room around the view and placed for each frame, instead of
// drawing the layer's passes for every frame; the picture is what the layer draws, it is painted
// again only when the view leaves it, and the view at rest draws the layer afresh.
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartFrameCaches.h"
#include "ChartStudyFixture.h"
#include "chart/ChartNavigation.h"

#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

class ChartMotionTest : public ChartStudyTest {
protected:
    std::unique_ptr<ChartCanvasV3> shownChart() {
        auto chart = loadedChart(600, QSize(900, 600));
        // Whole-pixel slots: a moved picture then lands on the pixels the view at rest rounds to.
        Viewport& vp = chart->view().viewportToMove();
        vp.barWidth = 7.0f;
        vp.visibleBars = 118;
        vp.first = 300;
        chart->show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->view().setPointerForTest(-1, -1);
        chart->repaint();
        return chart;
    }
    static void mouse(ChartCanvasV3& chart, QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, chart.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &e);
    }
    static void wheel(ChartCanvasV3& chart, QPointF at, int dy) {
        QWheelEvent e(at, chart.mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&chart, &e);
    }
    // Plot pixels that differ between the frame on screen and the scene drawn afresh for the same
    // view (the export path never uses the moving picture). A moved picture may round a candle's
    // edge a pixel the other way when the price scale moved by a fraction of a pixel.
    static int plotMismatch(ChartCanvasV3& chart) {
        const QImage shown = chart.surface().pixels().copy();
        const QImage fresh = chart.scene().renderSceneToImage();
        int n = 0;
        for (int y = int(chart.view().layout().plotTop) + 1;
             y < int(chart.view().layout().plotTop + chart.view().layout().plotHeight) - 1; ++y)
            for (int x = int(chart.view().layout().plotLeft) + 1;
                 x < int(chart.view().layout().plotLeft + chart.view().layout().plotWidth) - 1; ++x) {
                const QRgb a = shown.pixel(x, y), b = fresh.pixel(x, y);
                n += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
            }
        return n;
    }
    // A quarter of a percent of the plot: a pixel's rounding along candle edges, where a picture
    // moved by a whole slot or stretched wrongly differs over several percent.
    static int fewPixels(const ChartCanvasV3& chart) {
        return int(chart.view().layout().plotWidth * chart.view().layout().plotHeight / 400);
    }
};

} // namespace

TEST_F(ChartMotionTest, ADragShowsTheMovingPictureAndTheViewAtRestDrawsTheLayerAgain) {
    auto chart = shownChart();
    const uint64_t frames = chart->frameCaches().motionFrames();
    const double recorded = chart->framePacing().perfStats().recordNs;
    const QPointF press(450, 300);
    mouse(*chart, QEvent::MouseButtonPress, press);
    for (int step = 1; step <= 6; ++step) {
        mouse(*chart, QEvent::MouseMove, press + QPointF(11.0 * step, 0));
        chart->repaint();
    }
    EXPECT_EQ(chart->frameCaches().motionFrames(), frames + 6) << "every frame of the drag shows the picture";
    EXPECT_EQ(chart->frameCaches().motionLayerRepaints(), 1u) << "painted once, at the first frame";
    EXPECT_EQ(chart->framePacing().perfStats().recordNs, recorded) << "no layer recorded and replayed";
    EXPECT_LT(plotMismatch(*chart), fewPixels(*chart)) << "the moved picture is what the layer draws for this view";

    // Half a plot further the view leaves the picture, which is painted again around it.
    for (int step = 1; step <= 4; ++step) {
        mouse(*chart, QEvent::MouseMove, press + QPointF(66 + 110.0 * step, 0));
        chart->repaint();
    }
    EXPECT_EQ(chart->frameCaches().motionLayerRepaints(), 2u);
    EXPECT_LT(plotMismatch(*chart), fewPixels(*chart));

    QThread::msleep(90); // no fling
    mouse(*chart, QEvent::MouseButtonRelease, press + QPointF(506, 0));
    const uint64_t moving = chart->frameCaches().motionFrames();
    chart->repaint();
    EXPECT_EQ(chart->frameCaches().motionFrames(), moving) << "the view at rest draws the layer itself";
    EXPECT_LT(plotMismatch(*chart), fewPixels(*chart));
}

TEST_F(ChartMotionTest, AWheelZoomAndAPriceAxisDragStretchThePictureUntilTheyRest) {
    auto chart = shownChart();
    const double recorded = chart->framePacing().perfStats().recordNs;
    const uint64_t frames = chart->frameCaches().motionFrames();
    wheel(*chart, QPointF(450, 300), 120);
    int zoomFrames = 0;
    while (chart->navigation().isZoomAnimating() && zoomFrames < 200) {
        chart->repaint();
        ++zoomFrames;
    }
    EXPECT_GE(zoomFrames, 1);
    EXPECT_GE(chart->frameCaches().motionFrames(), frames + uint64_t(zoomFrames));
    EXPECT_EQ(chart->frameCaches().motionLayerRepaints(), 1u) << "one notch stays within twice the painted width";

    // The price axis: a drag down widens the price range by half.
    const QPointF axis(chart->width() - 30, 300);
    mouse(*chart, QEvent::MouseButtonPress, axis);
    for (int step = 1; step <= 5; ++step) {
        mouse(*chart, QEvent::MouseMove, axis + QPointF(0, 12.0 * step));
        chart->repaint();
    }
    EXPECT_TRUE(chart->navigation().isPriceAxisDragActive());
    EXPECT_LE(chart->frameCaches().motionLayerRepaints(), 2u);
    EXPECT_EQ(chart->framePacing().perfStats().recordNs, recorded) << "no layer recorded and replayed";
    mouse(*chart, QEvent::MouseButtonRelease, axis + QPointF(0, 60));
    const uint64_t moving = chart->frameCaches().motionFrames();
    chart->repaint();
    EXPECT_EQ(chart->frameCaches().motionFrames(), moving);
    EXPECT_LT(plotMismatch(*chart), fewPixels(*chart)) << "at rest the layer is drawn for the stretched scale";
}
