// The economic-calendar flags as a layer of the chart: each event's pennant stands at its time's
// x in its tier's colour, the pointer on a pennant opens the event's card and hits the layer,
// and the countdown chip shows only in the last half hour before a high-impact release.
#include "ChartPixelKit.h"
#include "ChartStudyFixture.h"

#include "chart/ChartView.h"
#include "chart/ChartScene.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartOverlays.h"
#include "chart/EconFlagsLayer.h"
#include "selftest/FixedClock.h"

#include <QColor>
#include <QImage>

#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

class EconFlags : public ChartStudyTest {
protected:
    void TearDown() override {
        fixedNowMsRef() = 0;
        ChartStudyTest::TearDown();
    }
    static constexpr int kBars = 120;
    // The start of bar `i` of the fixture's one-minute bars, and the centre of its slot.
    static int64_t barMs(int i) { return (kStudyLastStartSec - int64_t(kBars - 1 - i) * 60) * 1000; }
    static float barX(const ChartCanvasV3& c, int i) {
        const float slot = c.view().layout().viewport.slotWidth(c.view().layout().plotWidth);
        return float(c.view().layout().plotLeft + (double(i) - c.view().layout().viewport.position() + 0.5) * slot);
    }
};

} // namespace

TEST_F(EconFlags, EachPennantStandsAtItsTimesXInItsTiersColour) {
    auto c = loadedChart(kBars, QSize(900, 600));
    c->view().setPointerForTest(-1, -1);
    const QImage before = c->scene().renderSceneToImage();
    const int first = int(c->view().layout().visibleFirst), count = int(c->view().layout().visibleCount);
    ASSERT_GT(count, 20);
    struct Case {
        const char* what;
        int bar;
        uint8_t importance;
        uint32_t ink;
        int alpha;
    };
    const Case cases[] = {
        {"a high-impact release", first + count / 3, ChartEconEvent::kHighImpact, c->chartTheme().down, 0xe0},
        {"a minor one", first + 2 * count / 3, 1, c->chartTheme().fgMuted, 0xa0},
    };
    QList<ChartEconEvent> events;
    for (const Case& k : cases) {
        ChartEconEvent e;
        e.timeMs = barMs(k.bar);
        e.title = QString::fromLatin1(k.what);
        e.importance = k.importance;
        events.append(e);
    }
    const uint64_t generation = c->layers().get<EconFlagsLayer>().generation();
    c->layers().get<EconFlagsLayer>().setEvents(events);
    EXPECT_EQ(c->layers().get<EconFlagsLayer>().generation(), generation + 1);
    c->layers().get<EconFlagsLayer>().setEvents(events);
    EXPECT_EQ(c->layers().get<EconFlagsLayer>().generation(), generation + 1) << "the same events again change nothing";
    c->scene().prepareFrame();
    const QImage after = c->scene().renderSceneToImage();
    if (qEnvironmentVariableIsSet("QUORVANE_TEST_SHOT_DIR"))
        after.save(QString(qgetenv("QUORVANE_TEST_SHOT_DIR")) + "/econ_flags.png");
    const int bottom = int(c->view().layout().plotTop + c->view().layout().plotHeight);
    for (const Case& k : cases) {
        const int x = int(std::round(barX(*c, k.bar)));
        // The pole: one pixel wide from 11 above the pane's bottom edge to 1 above it.
        for (const int y : {bottom - 10, bottom - 4, bottom - 2})
            EXPECT_TRUE(nearColour(after.pixel(x, y), inkOver(k.ink, k.alpha, before.pixel(x, y))))
                << k.what << " at y " << y << ": " << QColor(after.pixel(x, y)).name().toStdString();
        // The pennant flies right of the pole; left of it the chart is as it was.
        EXPECT_NE(after.pixel(x + 2, bottom - 8), before.pixel(x + 2, bottom - 8)) << k.what;
        EXPECT_EQ(pixelsChanged(before, after, QRect(x - 12, bottom - 16, 10, 16)), 0) << k.what;
    }
    // Nothing else of the price pane moved.
    EXPECT_EQ(pixelsChanged(before, after,
                            QRect(int(c->view().layout().plotLeft), int(c->view().layout().plotTop),
                                  int(c->view().layout().plotWidth), int(c->view().layout().plotHeight) - 16)),
              0);
}

TEST_F(EconFlags, ThePointerOnAPennantOpensItsCardAndHitsTheLayer) {
    auto c = loadedChart(kBars, QSize(900, 600));
    const int bar = int(c->view().layout().visibleFirst + c->view().layout().visibleCount / 2);
    ChartEconEvent cpi;
    cpi.timeMs = barMs(bar);
    cpi.title = QStringLiteral("Consumer Price Index (MoM)");
    cpi.importance = ChartEconEvent::kHighImpact;
    cpi.expected = QStringLiteral("0.3%");
    c->layers().get<EconFlagsLayer>().setEvents({cpi});
    const int x = int(std::round(barX(*c, bar))), bottom = int(c->view().layout().plotTop + c->view().layout().plotHeight);
    c->view().setPointerForTest(x + 40, bottom - 200);
    c->scene().prepareFrame();
    const QImage away = c->scene().renderSceneToImage();
    c->view().setPointerForTest(x + 2, bottom - 8);
    c->scene().prepareFrame();
    const QImage on = c->scene().renderSceneToImage();
    // The card: 62 high, its top at most 78 above the pane's bottom, around the flag.
    const QRect card(x - 40, bottom - 74, 80, 50);
    EXPECT_GT(pixelsChanged(away, on, card), 400) << "the card is drawn over the candles";
    const ChartLayer* flags = c->layers().find(ChartPass::EconFlags);
    ASSERT_NE(flags, nullptr);
    ChartLayerView view = c->overlays().layerView(1.0f);
    EXPECT_TRUE(flags->hitTest(view, float(x + 2), float(bottom - 8)));
    EXPECT_FALSE(flags->hitTest(view, float(x + 30), float(bottom - 8)));
    EXPECT_FALSE(flags->hitTest(view, float(x + 2), float(bottom - 60)));
}

TEST_F(EconFlags, TheCountdownChipShowsInTheLastHalfHourOnly) {
    auto c = loadedChart(kBars, QSize(900, 600));
    c->view().setPointerForTest(-1, -1);
    const int64_t release = kStudyNowMs + 3600000;
    ChartEconEvent nfp;
    nfp.timeMs = release;
    nfp.title = QStringLiteral("Employment Situation");
    nfp.importance = ChartEconEvent::kHighImpact;
    c->layers().get<EconFlagsLayer>().setEvents({nfp});
    const QRect corner(int(c->view().layout().plotLeft + c->view().layout().plotWidth) - 160, int(c->view().layout().plotTop) + 3, 160, 15);
    fixedNowMsRef() = release - 1900000;
    c->scene().prepareFrame();
    const QImage early = c->scene().renderSceneToImage();
    fixedNowMsRef() = release - 1700000;
    c->scene().prepareFrame();
    const QImage close = c->scene().renderSceneToImage();
    EXPECT_GT(pixelsChanged(early, close, corner), 50) << "the chip appears half an hour before";
    int red = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y)
        for (int x = corner.left(); x <= corner.right(); ++x) {
            const QRgb p = close.pixel(x, y);
            red += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60 ? 1 : 0;
        }
    EXPECT_GT(red, 10) << "its text is in the high-impact colour";
}
