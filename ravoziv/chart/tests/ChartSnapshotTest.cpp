// The chart as a picture: the caption and its band, the render at twice the density, the copy
// on the clipboard, and a screen frame composed afresh after the export.
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartEvents.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartScene.h"
#include "ChartMenusFixture.h"
#include "app/ActionTargetsRegistration.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/AppCore.h"
#include "shell/commands/ActionTargets.h"
#include "chart/ChartSnapshot.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTimeZone>

using namespace quorvane;
using namespace quorvane::charttest;

namespace {

// Follows an exported chart picture through its stages: the caption text, the band that
// withExportMark adds below an image, the scene render at a multiple of the screen scale, and the
// copy that joins them on the clipboard. The render needs a chart that has already painted, so
// tests either paint first or check the fallback for one that has not. Results are judged by sizes
// and single pixel colours, with snapshotInkIn counting pixels where text or candles are expected.
// The clipboard is shared by the whole process, so each test that reads it first makes its own
// copy.
class ChartSnapshotTest : public ChartMenusTestBase {};

// Compares plain RGB, so a faint antialiased edge counts as ink too. Both edges of r are included:
// a 120 by 21 rectangle visits 2520 pixels. r must lie inside img.
int snapshotInkIn(const QImage& img, const QRect& r, const QColor& bg) {
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y).rgb() != bg.rgb())
                ++ink;
    return ink;
}

} // namespace

TEST_F(ChartSnapshotTest, CaptionNamesSymbolTimeframeAndDisplayTime) {
    // The caption follows the process-wide display clock, so the mode has to be set before the
    // caption is made.
    setDisplayClock(DisplayTzMode::Exchange, QByteArray());
    // 19:03:07 UTC in January is 14:03:07 in New York.
    const int64_t ms = QDateTime(QDate(2026, 1, 14), QTime(19, 3, 7), Qt::UTC).toMSecsSinceEpoch();
    const QString caption = snapshotCaption("ES", "5m", ms);
    // The suffix function takes seconds, hence the division of the millisecond stamp by 1000.
    EXPECT_EQ(caption, QStringLiteral("ES \u00b7 5m \u00b7 as of 14:03:07 ") + displaySuffixQ(long(ms / 1000)));
    // Without this, an empty suffix on both sides would let the comparison above pass with no zone
    // shown.
    EXPECT_FALSE(displaySuffixQ(long(ms / 1000)).isEmpty());
}

TEST_F(ChartSnapshotTest, BandFollowsThePixelRatio) {
    struct BandCase {
        double ratio;
        int band;
        int separator;
    };
    // The band is 22 pixels times the ratio, so 1.5 gives 33. The separator is cut down to whole
    // pixels: 1.5 gives 1, not 2.
    const BandCase cases[] = {{1.0, 22, 1}, {2.0, 44, 2}, {1.5, 33, 1}};
    for (const BandCase& c : cases) {
        QImage src(400, 100, QImage::Format_RGB32);
        src.fill(QColor(200, 0, 0));
        // The ratio changes no pixels: the source stays 400 by 100, and just the added band grows
        // with it.
        src.setDevicePixelRatio(c.ratio);
        const QImage out = withExportMark(src, QStringLiteral("ES \u00b7 5m \u00b7 as of 14:03:07 ET"));
        ASSERT_EQ(out.width(), 400) << c.ratio;
        ASSERT_EQ(out.height(), 100 + c.band) << c.ratio;
        EXPECT_DOUBLE_EQ(out.devicePixelRatio(), c.ratio);
        EXPECT_EQ(exportMarkBandHeight(c.ratio), c.band);
        // The picture sits on top unscaled, the separator under it, then the card colour.
        EXPECT_EQ(out.pixelColor(0, 0).rgb(), QColor(200, 0, 0).rgb());
        EXPECT_EQ(out.pixelColor(399, 99).rgb(), QColor(200, 0, 0).rgb());
        for (int s = 0; s < c.separator; ++s)
            EXPECT_EQ(out.pixelColor(200, 100 + s).rgb(), kBorderStrong.rgb()) << c.ratio;
        // First row below the separator: row 101 at ratio 1, row 102 at ratio 2.
        EXPECT_EQ(out.pixelColor(200, 100 + c.separator).rgb(), kBgCard.rgb()) << c.ratio;
        // "QUORVANE" on the left and the caption on the right both leave ink in the band.
        const QRect left(0, 100 + c.separator, 120, c.band - c.separator);
        const QRect right(280, 100 + c.separator, 120, c.band - c.separator);
        EXPECT_GT(snapshotInkIn(out, left, kBgCard), 0) << c.ratio;
        EXPECT_GT(snapshotInkIn(out, right, kBgCard), 0) << c.ratio;
    }
    QImage src(400, 100, QImage::Format_RGB32);
    src.fill(Qt::black);
    // An empty caption still gets a band with the name on the left. At ratio 1 the text area
    // starts at row 101 and is 21 rows high, 22 less the separator.
    const QImage blank = withExportMark(src, QString());
    EXPECT_EQ(snapshotInkIn(blank, QRect(280, 101, 120, 21), kBgCard), 0);
    EXPECT_GT(snapshotInkIn(blank, QRect(0, 101, 120, 21), kBgCard), 0);
    // A null picture comes back null instead of as a band on its own.
    EXPECT_TRUE(withExportMark(QImage(), QStringLiteral("x")).isNull());
}

TEST_F(ChartSnapshotTest, RenderAtRatioTwoDoublesThePixelsAndTheNextFrameStartsAfresh) {
    auto chart = chartOn();
    chart.widget()->show();
    // Forces a paint, which the render depends on and which gives the surface the raster scale
    // read below.
    chart.widget()->grab();
    ASSERT_TRUE(chart->surface().presentedFromSurface());
    const float screenScale = chart->surface().raster().scale;

    // The factor multiplies the screen scale instead of replacing it: at screen scale 1.5 a 900
    // pixel wide widget gives 2700 pixels.
    const QImage shot = chart->scene().renderSceneAtScale(2.0f);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), int(std::lround(2 * screenScale * chart.widget()->width())));
    EXPECT_EQ(shot.height(), int(std::lround(2 * screenScale * chart.widget()->height())));
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), 1.0);
    EXPECT_EQ(shot.format(), QImage::Format_RGB32);
    // Candles were painted: the plot is not one colour.
    const QColor bg = shot.pixelColor(2, 2);
    // Looks at the middle half in each direction, away from the borders. A handful of stray pixels
    // is not enough to pass.
    EXPECT_GT(snapshotInkIn(shot, QRect(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2), bg),
              1000);

    // Nothing made at the export density is left for the screen.
    EXPECT_FLOAT_EQ(chart->surface().raster().scale, screenScale);
    EXPECT_TRUE(chart->framePacing().isDirty());
    EXPECT_FALSE(chart->surface().presentedFromSurface());
    // Zero stands for no cached frame here; after the next grab the hash is expected to be
    // non-zero again.
    EXPECT_EQ(chart->frameCaches().frameHash(), 0u);
    EXPECT_EQ(chart->frameCaches().baseKey(), 0u);
    EXPECT_FALSE(bool(chart->frameCaches().base()));
    EXPECT_FALSE(bool(chart->frameCaches().layerImage()));

    const QImage screen = chart.widget()->grab().toImage();
    EXPECT_TRUE(chart->surface().presentedFromSurface());
    EXPECT_NE(chart->frameCaches().frameHash(), 0u);
    EXPECT_EQ(screen.size(), chart.widget()->size() * screenScale);
    EXPECT_EQ(chart->surface().pixels().width(), int(std::lround(screenScale * chart.widget()->width())));
    menuSaveShot(shot, "chart_snapshot_render.png");

    // A scale of zero yields a null image even on a chart that has painted.
    EXPECT_TRUE(chart->scene().renderSceneAtScale(0).isNull());
}

TEST_F(ChartSnapshotTest, CopyPutsTheStampedPictureOnTheClipboard) {
    auto chart = chartOn();
    QSignalSpy copied(&chart->events(), &ChartEvents::snapshotCopied);
    chart->copySnapshotToClipboard();
    ASSERT_EQ(copied.count(), 1);
    EXPECT_EQ(copied.at(0).at(0).toString(), QStringLiteral("ES"));
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(clip.isNull());
    const float scale = chart->surface().raster().scale;
    // h is the height of the picture alone, so row h is the first row of the band, where the
    // separator lies.
    const int w = int(std::lround(2 * scale * chart.widget()->width())), h = int(std::lround(2 * scale * chart.widget()->height()));
    EXPECT_EQ(clip.width(), w);
    // The render carries ratio 1, so the band is 22 pixels with a 1-pixel separator.
    EXPECT_EQ(clip.height(), h + 22);
    EXPECT_EQ(clip.pixelColor(w / 2, h).rgb(), kBorderStrong.rgb());
    menuSaveShot(clip, "chart_snapshot_clipboard.png");
}

TEST_F(ChartSnapshotTest, ANeverPaintedChartFallsBackToTheWidgetGrab) {
    // Sized but never shown or painted, so the scene render has nothing to work from and returns
    // null.
    OwnedChart chart(&engine);
    chart.widget()->resize(320, 200);
    QSignalSpy copied(&chart->events(), &ChartEvents::snapshotCopied);
    EXPECT_TRUE(chart->scene().renderSceneAtScale(2.0f).isNull());
    chart->copySnapshotToClipboard();
    ASSERT_EQ(copied.count(), 1);
    const QImage clip = QGuiApplication::clipboard()->image();
    EXPECT_EQ(clip.width(), 320);
    // The fallback is the widget at its own 320 by 200 size, not doubled, yet it is stamped with
    // the same 22 pixel band and announced by the same signal.
    EXPECT_EQ(clip.height(), 200 + 22);
}

// F8 ("chart.copySnapshot") reaches the chart through the action targets the application registers.
TEST_F(ChartSnapshotTest, TheCopyCommandsHookCopiesTheChart) {
    auto chart = chartOn();
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);
    registerActionTargets(core);
    const ActionTargets& targets = ActionTargets::of(core);
    ASSERT_TRUE(bool(targets.chartCopySnapshot));
    // Replaces whatever image an earlier copy left behind, so the image found below must come from
    // this hook.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    QSignalSpy copied(&chart->events(), &ChartEvents::snapshotCopied);
    targets.chartCopySnapshot(chart.widget());
    EXPECT_EQ(copied.count(), 1);
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    QWidget other;
    targets.chartCopySnapshot(&other); // not a chart: nothing happens
    EXPECT_EQ(copied.count(), 1);
}
