// The economic-calendar flags as a layer of the chart: each event's pennant stands at its time's
// x in its tier's colour, the pointer on a pennant opens the event's card and hits the layer,
// and the countdown chip shows only in the last half hour before a high-impact release; card and
// chip name the release in the trader's language.
#include "ChartPixelKit.h"
#include "ChartStudyFixture.h"

#include "chart/ChartView.h"
#include "chart/ChartScene.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartOverlays.h"
#include "chart/EconFlagsLayer.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/skia_text.h"
#include "selftest/FixedClock.h"
#include "LocaleScope.h"

#include <QColor>
#include <QImage>

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// Drives a loaded chart with made-up release events and checks the pixels, hit areas and text that
// come out. A bar index ties the two sides together: barMs turns it into the event's time and barX
// into the x where the flag must stand. A test hands its events to the layer, sets the pointer or
// the clock, calls prepareFrame and then renders the scene to an image to compare with another.
// The fixed clock and the drawn-text watch are shared state, so whatever a test sets there has to
// be put back when it ends.
class EconFlags : public ChartStudyTest {
protected:
    // The clock goes back to 0 before the base teardown, so a time set by the countdown test
    // doesn't carry over into the next test.
    void TearDown() override {
        fixedNowMsRef() = 0;
        ChartStudyTest::TearDown();
    }
    // The tests load their charts with this same count, which is what makes barMs(i) the start of
    // the chart's bar i. Bar 119 is the last and starts at kStudyLastStartSec; bar 118 starts 60
    // seconds earlier.
    static constexpr int kBars = 120;
    // The start of bar `i` of the fixture's one-minute bars, and the centre of its slot.
    static int64_t barMs(int i) { return (kStudyLastStartSec - int64_t(kBars - 1 - i) * 60) * 1000; }
    // The viewport's position is a fractional bar index at the plot's left edge. With a position
    // of 100 and slots 8 pixels wide, bar 102 is centred (102 - 100 + 0.5) * 8 = 20 pixels right
    // of plotLeft.
    static float barX(const ChartParts& c, int i) {
        const float slot = c.view().layout().viewport.slotWidth(c.view().layout().plotWidth);
        return float(c.view().layout().plotLeft + (double(i) - c.view().layout().viewport.position() + 0.5) * slot);
    }
};

} // namespace

TEST_F(EconFlags, EachPennantStandsAtItsTimesXInItsTiersColour) {
    auto c = ownedLoadedChart(kBars, QSize(900, 600));
    // The pointer stays off the chart for both images, so no hover card can account for a
    // difference between them.
    c->view().setPointerForTest(-1, -1);
    const QImage before = c->scene().renderSceneToImage();
    const int first = int(c->view().layout().visibleFirst), count = int(c->view().layout().visibleCount);
    // Keeps the two flags well apart: with 21 visible bars they stand 7 and 14 bars after the
    // first, so neither falls in the strip checked beside the other.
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
    // The generation is read before the first setEvents and compared as a difference, so the check
    // doesn't depend on where the count starts.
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
        // The strip covers x - 12 to x - 3 and leaves the two columns next to the pole unchecked.
        EXPECT_EQ(pixelsChanged(before, after, QRect(x - 12, bottom - 16, 10, 16)), 0) << k.what;
    }
    // Nothing else of the price pane moved.
    EXPECT_EQ(pixelsChanged(before, after,
                            QRect(int(c->view().layout().plotLeft), int(c->view().layout().plotTop),
                                  int(c->view().layout().plotWidth), int(c->view().layout().plotHeight) - 16)),
              0);
}

TEST_F(EconFlags, ThePointerOnAPennantOpensItsCardAndHitsTheLayer) {
    auto c = ownedLoadedChart(kBars, QSize(900, 600));
    const int bar = int(c->view().layout().visibleFirst + c->view().layout().visibleCount / 2);
    ChartEconEvent cpi;
    cpi.timeMs = barMs(bar);
    cpi.title = QStringLiteral("Consumer Price Index (MoM)");
    cpi.importance = ChartEconEvent::kHighImpact;
    cpi.expected = QStringLiteral("0.3%");
    c->layers().get<EconFlagsLayer>().setEvents({cpi});
    const int x = int(std::round(barX(*c, bar))), bottom = int(c->view().layout().plotTop + c->view().layout().plotHeight);
    // The comparison image also has the pointer over the plot, but 40 pixels right of the flag and
    // far above it, so the main difference between the two is the card.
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
    // The pennant itself is hit, while 28 pixels further right is not. The last point lies where
    // the card was just drawn, so the card adds nothing to the area that answers the pointer.
    EXPECT_TRUE(flags->hitTest(view, float(x + 2), float(bottom - 8)));
    EXPECT_FALSE(flags->hitTest(view, float(x + 30), float(bottom - 8)));
    EXPECT_FALSE(flags->hitTest(view, float(x + 2), float(bottom - 60)));
}

TEST_F(EconFlags, TheCountdownChipShowsInTheLastHalfHourOnly) {
    auto c = ownedLoadedChart(kBars, QSize(900, 600));
    c->view().setPointerForTest(-1, -1);
    const int64_t release = kStudyNowMs + 3600000;
    ChartEconEvent nfp;
    nfp.timeMs = release;
    nfp.title = QStringLiteral("Employment Situation");
    nfp.importance = ChartEconEvent::kHighImpact;
    c->layers().get<EconFlagsLayer>().setEvents({nfp});
    const QRect corner(int(c->view().layout().plotLeft + c->view().layout().plotWidth) - 160, int(c->view().layout().plotTop) + 3, 160, 15);
    // The limit is 1,800,000 ms. The two clock settings lie 100 seconds either side of it, at
    // 31:40 and 28:20 before the release.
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
            // A pixel counts as red when its red exceeds both other channels by more than 60:
            // (200, 120, 100) counts, (200, 150, 100) doesn't.
            red += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60 ? 1 : 0;
        }
    EXPECT_GT(red, 10) << "its text is in the high-impact colour";
}

namespace {

struct CardRun {
    std::string text;
    QRectF box;
};
// The watch is a plain function and can't capture a test's locals, so the runs are collected in
// this static list. It keeps its contents until someone clears it.
std::vector<CardRun>& cardRuns() {
    static std::vector<CardRun> runs;
    return runs;
}
void keepCardRun(const SkDrawnText& drawn) { cardRuns().push_back({std::string(drawn.text), drawn.box}); }

} // namespace

// The feed names a release in English: its card and its chip say the terminal's own name for it
// where the terminal has a row, the feed's name where it has none.
TEST_F(EconFlags, AReleaseFlagNamesTheReleaseInTheTradersLanguage) {
    auto c = ownedLoadedChart(kBars, QSize(900, 600));
    const int bar = int(c->view().layout().visibleFirst + c->view().layout().visibleCount / 2);
    ChartEconEvent named, unnamed, next;
    named.timeMs = barMs(bar);
    named.title = QStringLiteral("Industrial Production");
    named.expected = QStringLiteral("0.2%");
    // The copy keeps the 0.2% forecast, so both cards carry the same figure to measure against and
    // differ in time and title.
    unnamed = named;
    unnamed.timeMs = barMs(bar - 20);
    unnamed.title = QStringLiteral("Fed Chair Testimony");
    // 600,000 ms after the fixed now, which gives the T-10:00 expected on the chip.
    next.timeMs = kStudyNowMs + 600000;
    next.title = QStringLiteral("Nonfarm Payrolls");
    next.importance = ChartEconEvent::kHighImpact;
    c->layers().get<EconFlagsLayer>().setEvents({named, unnamed, next});
    const auto* flags = static_cast<const EconFlagsLayer*>(c->layers().find(ChartPass::EconFlags));
    ASSERT_NE(flags, nullptr);
    // A failed ASSERT returns from the test at once; the destructor still removes the watch and
    // resets the clock on that path.
    struct Restore {
        ~Restore() {
            SkSetDrawnTextWatch(nullptr);
            fixedNowMsRef() = 0;
        }
    } restore;
    const i18n_testing::EnglishAfterScope backToEnglish;
    fixedNowMsRef() = kStudyNowMs;
    for (const char* locale : {"de", "ja", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        const QString own = tr_("Industrial Production");
        // If the translation equalled the English title, the later check that the English name is
        // absent from the card would contradict the one that finds the name.
        ASSERT_NE(own, QStringLiteral("Industrial Production")) << "the name's row";
        // The chip's tag is the first word of the name the trader reads.
        const QString nextOwn = tr_("Nonfarm Payrolls");
        ASSERT_NE(nextOwn, QStringLiteral("Nonfarm Payrolls"));
        // The tag is cut to ten characters before the conversion to UTF-8, so a long word or a
        // name without spaces is shortened without splitting a character's bytes.
        EXPECT_EQ(flags->countdownText(),
                  nextOwn.section(QLatin1Char(' '), 0, 0).toUpper().left(10).toUtf8() + " T-10:00");
        EXPECT_EQ(EconFlagsLayer::chipTag(QStringLiteral("Fed Chair Testimony")), QByteArray("FED"))
            << "a name without a row stays the feed's";
        // A known abbreviation wins over the first word: the tag is CPI, not CONSUMER, in all
        // three locales.
        EXPECT_EQ(EconFlagsLayer::chipTag(QStringLiteral("Consumer Price Index (MoM)")), QByteArray("CPI"));

        for (const ChartEconEvent* hovered : {&named, &unnamed}) {
            const int x = int(std::round(barX(*c, hovered == &named ? bar : bar - 20)));
            const int bottom = int(c->view().layout().plotTop + c->view().layout().plotHeight);
            c->view().setPointerForTest(x + 2, bottom - 8);
            // Cleared for each hovered flag, or the previous card's runs would still be found.
            cardRuns().clear();
            SkSetDrawnTextWatch(&keepCardRun);
            c->scene().prepareFrame();
            c->scene().renderSceneToImage();
            SkSetDrawnTextWatch(nullptr);
            // The name goes through skiaVisual first so that it is compared in the form in which
            // the runs were drawn, which matters for Arabic.
            const std::string name = skiaVisual(
                (hovered == &named ? own : QStringLiteral("Fed Chair Testimony")).toUtf8().constData());
            // Finds the first run that contains the text, so a label drawn together with other
            // words still matches. The iterator is good until the list is next cleared.
            const auto run = [&](const std::string& text) {
                return std::find_if(cardRuns().begin(), cardRuns().end(),
                                    [&](const CardRun& r) { return r.text.find(text) != std::string::npos; });
            };
            const auto header = run(name);
            ASSERT_NE(header, cardRuns().end()) << name << " not on the card";
            EXPECT_EQ(run("Industrial Production"), cardRuns().end()) << "the feed's English name on the card";
            // An Arabic reader finds the name and the labels at the card's right, the figures at its left.
            const auto figure = run("0.2%");
            ASSERT_NE(figure, cardRuns().end());
            // Compares two truth values: the name must end more than 2 pixels right of the figure
            // in Arabic, and must not in German or Japanese.
            EXPECT_EQ(header->box.right() > figure->box.right() + 2, QLatin1String(locale) == QLatin1String("ar"))
                << "name ends at " << header->box.right() << ", the figure at " << figure->box.right();
        }
    }
    c->view().setPointerForTest(-1, -1);
}
