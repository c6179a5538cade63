// The latency monitor: statistics over the sample window, status rating, the window limit,
// and what the panel shows with no, one and many samples and when it is too small for a chart.
#include "shell/LatencyMonitorWindow.h"

#include "render/tests/TextRecorder.h"

#include "LocaleScope.h"
#include "MachineClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "selftest/FixedClock.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing_support::RecordedTexts;
using quorvane::testing_support::TextRecorder;

namespace {

struct Clock {
    Clock() { fixedNowMsRef() = 1'700'000'000'000; }
    ~Clock() { fixedNowMsRef() = 0; }
    void advance(int64_t ms) { fixedNowMsRef() += ms; }
    // The panel's steady clock moves with the test's: a feed gap is the time the test lets pass.
    static void drive(LatencyMonitorWindow& w) {
        w.setSteadyClockForTest([] { return fixedNowMsRef(); });
    }
};

// Opens a painter on a text recorder and lets the panel paint its content into it.
class Probe : public LatencyMonitorWindow {
public:
    using LatencyMonitorWindow::LatencyMonitorWindow;
    RecordedTexts texts(int w, int h) {
        TextRecorder rec(w, h);
        {
            QPainter p(&rec);
            paintContent(p, QRect(0, 0, w, h));
        }
        return rec.snapshot();
    }
    QImage image(int w, int h) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::magenta);
        QPainter p(&img);
        paintContent(p, QRect(0, 0, w, h));
        return img;
    }
};

} // namespace

TEST(LatencyMonitor, StatisticsOfTheWindow) {
    Clock clock;
    LatencyMonitorWindow w;
    w.setConnectionState(true);
    for (double r : {10.0, 20.0, 30.0, 40.0})
        w.recordRtt(r);
    const auto s = w.stats();
    EXPECT_EQ(s.count, 4);
    EXPECT_DOUBLE_EQ(s.nowMs, 40);
    EXPECT_DOUBLE_EQ(s.avgMs, 25);
    EXPECT_DOUBLE_EQ(s.p50Ms, 20); // index ⌊3 × 0.5⌋ = 1
    EXPECT_DOUBLE_EQ(s.p99Ms, 30); // index ⌊3 × 0.99⌋ = 2
    EXPECT_NEAR(s.jitterMs, 11.1803, 1e-4);
    EXPECT_EQ(QString::number(s.jitterMs, 'f', 1), "11.2");
    EXPECT_EQ(w.statusText(), "HEALTHY"); // P99 of 30 is not above 30
}

TEST(LatencyMonitor, StatusTable) {
    applyTheme(Theme::Dark);
    struct Case {
        QList<double> rtts;
        bool connected;
        int feedSilenceMs; // before the last sample
        const char* status;
        QColor colour;
    } cases[] = {
        {{}, true, 0, "LINK UP", kLedReconnecting},
        {{}, false, 0, "OFFLINE", kLedOffline},
        {{5, 6}, false, 0, "OFFLINE", kLedOffline},
        {{5, 6}, true, 0, "HEALTHY", kLedLive},
        {{31, 31}, true, 0, "WARN", kWarning},
        {{5, 81}, true, 0, "HEALTHY", kLedLive}, // P99 of two samples is the lower one
        {{81, 81}, true, 0, "CRIT", kShort},
        {{5, 6}, true, 600, "WARN", kWarning},
        {{5, 6}, true, 1200, "CRIT", kShort},
    };
    for (const Case& c : cases) {
        Clock clock;
        LatencyMonitorWindow w;
        Clock::drive(w);
        w.setConnectionState(c.connected);
        for (int i = 0; i < c.rtts.size(); ++i) {
            w.noteFeedTick();
            if (i + 1 == c.rtts.size())
                clock.advance(c.feedSilenceMs);
            w.recordRtt(c.rtts[i]);
        }
        // The feed resumes: only the recorded feed age can still explain the status.
        w.noteFeedTick();
        EXPECT_EQ(w.statusText(), QString::fromLatin1(c.status)) << c.status;
        EXPECT_EQ(w.statusColour(), c.colour) << c.status;
    }
}

TEST(LatencyMonitor, OldFeedGapHoldsUntilItLeavesTheWindow) {
    Clock clock;
    LatencyMonitorWindow w;
    Clock::drive(w);
    w.setConnectionState(true);
    w.noteFeedTick();
    clock.advance(1200);
    w.recordRtt(5); // recorded after 1.2 s of silence
    w.noteFeedTick();
    for (int i = 0; i < LatencyMonitorWindow::kMaxSamples - 1; ++i) {
        w.recordRtt(5);
        w.noteFeedTick();
    }
    EXPECT_EQ(w.statusText(), "CRIT");
    EXPECT_NEAR(w.stats().maxFeedGapSec, 1.2, 1e-9);
    w.recordRtt(5); // the 601st sample pushes the stale one out
    EXPECT_EQ(w.samples().size(), 600u);
    EXPECT_EQ(w.statusText(), "HEALTHY");
}

// The feed's gap is a duration: with the machine's clock set forward an hour between a tick and
// the next sample, the window held a gap of an hour and read CRIT until it left the window; set
// back, a gap below zero.
TEST(LatencyMonitor, AStepOfTheMachineClockIsNoFeedGap) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    LatencyMonitorWindow w;
    w.setConnectionState(true);
    w.noteFeedTick();
    w.recordRtt(5);
    for (const int64_t stepMs : {int64_t(3600000), int64_t(-3600000), int64_t(-86400000)}) {
        SCOPED_TRACE(stepMs);
        const testkit::MachineClockStep step(stepMs);
        w.recordRtt(5);
        w.noteFeedTick();
        // The seconds a loaded machine may take between two readings aside.
        EXPECT_GE(w.samples().back().feedAgeSec, 0.0);
        EXPECT_LT(w.stats().maxFeedGapSec, 60.0);
    }
}

// A tick, the machine's clock set back an hour five minutes later, the next sample an hour on:
// the wall reads ten minutes before the tick, yet the feed has been silent for 65 minutes.
TEST(LatencyMonitor, AGapFirstSampledLongAfterTheClockIsSetBackIsItsWholeLength) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    LatencyMonitorWindow w;
    int64_t steadyMs = 7000000;
    w.setSteadyClockForTest([&] { return steadyMs; });
    w.setConnectionState(true);
    w.noteFeedTick();
    steadyMs += 5 * 60000;
    const testkit::MachineClockStep back(-3600000);
    steadyMs += 60 * 60000;
    w.recordRtt(5);
    EXPECT_DOUBLE_EQ(w.samples().back().feedAgeSec, 65 * 60.0);
    EXPECT_EQ(w.statusText(), "CRIT");
}

TEST(LatencyMonitor, WindowKeepsTheNewest600) {
    Clock clock;
    LatencyMonitorWindow w;
    for (int i = 0; i < 601; ++i)
        w.recordRtt(i);
    ASSERT_EQ(w.samples().size(), 600u);
    EXPECT_DOUBLE_EQ(w.samples().front().rttMs, 1);
    EXPECT_DOUBLE_EQ(w.samples().back().rttMs, 600);
}

TEST(LatencyMonitor, RejectedSamplesDoNotRepaint) {
    Clock clock;
    LatencyMonitorWindow w;
    w.resize(600, 400);
    w.ensureContentCache(1.0);
    const int regen = w.regenCount();
    w.recordRtt(-1);
    w.recordRtt(std::nan(""));
    w.noteFeedTick();
    w.ensureContentCache(1.0);
    EXPECT_EQ(w.regenCount(), regen);
    EXPECT_TRUE(w.samples().empty());
    w.recordRtt(3);
    w.ensureContentCache(1.0);
    EXPECT_EQ(w.regenCount(), regen + 1);
}

TEST(LatencyMonitor, PanelWithoutSamples) {
    applyTheme(Theme::Dark);
    Clock clock;
    Probe w;
    w.setConnectionState(true);
    const RecordedTexts t = w.texts(600, 400);
    EXPECT_TRUE(t.says("LATENCY MONITOR"));
    EXPECT_TRUE(t.contains("LINK UP"));
    int dashes = 0;
    for (const auto& r : t.texts())
        if (r.text == QStringLiteral("\u2014"))
            ++dashes;
    EXPECT_EQ(dashes, 4 + 2); // four facts and both rows
    EXPECT_TRUE(t.says(QStringLiteral("Awaiting latency data \u2014 measuring round-trip\u2026")))
        << t.all().join('|').toStdString();

    w.recordRtt(12);
    EXPECT_TRUE(w.texts(600, 400).says(QStringLiteral("Awaiting latency data")));
    w.recordRtt(14);
    const RecordedTexts two = w.texts(600, 400);
    EXPECT_FALSE(two.says(QStringLiteral("Awaiting latency data")));
    EXPECT_TRUE(two.contains("14.0 ms"));
    EXPECT_TRUE(two.contains("RTT"));
    EXPECT_TRUE(two.contains("caution"));
}

// On an Arabic desk the two pairs under the header read from the right: the median's key at the
// right edge with its figure to its left, then the feed gap's pair at the left; an English desk
// has the median at the left edge.
TEST(LatencyMonitor, AnArabicDeskReadsThePairsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    applyTheme(Theme::Dark);
    Clock clock;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        Probe w;
        w.setConnectionState(true);
        w.recordRtt(12);
        w.recordRtt(14);
        const int width = 600;
        const RecordedTexts t = w.texts(width, 400);
        // The pairs' line under the header band, where the header's facts repeat no figure.
        const auto centreOf = [&](const QString& run) -> double {
            for (const auto& r : t.texts())
                if (r.text.trimmed() == run && r.pos.y() >= 40 && r.pos.y() <= 60)
                    return r.pos.x() + r.width / 2;
            ADD_FAILURE() << run.toStdString() << " among " << t.all().join('|').toStdString();
            return 0;
        };
        const double median = centreOf(tr_("p50"));
        const double gap = centreOf(tr_("Max feed gap"));
        const double figure = centreOf(QStringLiteral("12.0 ms"));
        EXPECT_EQ(median > width / 2, arabic) << "the median's key at " << median;
        EXPECT_EQ(median > gap, arabic) << "the feed gap's key at " << gap;
        EXPECT_EQ(median > figure, arabic) << "the median's figure at " << figure;
        EXPECT_EQ(figure > gap, arabic) << "the median's figure at " << figure << " beside the feed gap";
    }
}

TEST(LatencyMonitor, ChartPixels) {
    applyTheme(Theme::Dark);
    Clock clock;
    Probe w;
    w.setConnectionState(true);
    w.recordRtt(0);
    w.recordRtt(30);
    const QImage img = w.image(600, 400);
    EXPECT_EQ(img.pixelColor(5, 200), kBgCard);
    EXPECT_EQ(img.pixelColor(300, 120), kBgChart);
    // Scale 30 ms over the chart height 327: the caution rail sits at the chart's top row.
    // The one segment rises from the bottom left to the top right.
    const int bottom = 400 - 9;
    auto brightIn = [&img](int x, int y0, int y1) {
        int best = 0;
        for (int y = y0; y <= y1; ++y)
            best = std::max(best, img.pixelColor(x, y).red());
        return best;
    };
    EXPECT_GT(brightIn(12, bottom - 4, bottom), 150);
    EXPECT_GT(brightIn(580, 65, 72), 150);
    EXPECT_LT(brightIn(300, 300, 340), 20); // below the line: empty chart

    // With a 60 ms scale on a 60 px chart the 80 ms breach rail would fall at y 44, inside the
    // key/value rows: it is kept inside the chart instead.
    Probe low;
    low.recordRtt(10);
    low.recordRtt(60);
    const QImage lowImg = low.image(600, 133);
    for (int x = 10; x < 590; ++x)
        ASSERT_NE(lowImg.pixelColor(x, 44), kShort) << x;
    // The caution rail at 30 ms is drawn: y = 124 − 30 px.
    int caution = 0;
    for (int x = 10; x < 590; ++x)
        caution += lowImg.pixelColor(x, 94) == kWarning;
    EXPECT_GT(caution, 100);

    // Too narrow or too low: header and rows only, no chart background.
    for (QSize size : {QSize(79, 400), QSize(600, 73 + 59)}) {
        const QImage small = w.image(size.width(), size.height());
        for (int y = 65; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_NE(small.pixelColor(x, y), kBgChart) << size.width() << "x" << size.height();
    }
    const QImage justFits = w.image(600, 73 + 60);
    EXPECT_EQ(justFits.pixelColor(300, 70), kBgChart);
}

TEST(LatencyMonitor, SpikesOverAStreamMoveP99AtItsIndex) {
    applyTheme(Theme::Dark);
    // 500 samples: P99 is the element at index ⌊499 × 0.99⌋ = 494, so five spikes sit above it
    // and a sixth becomes the P99 itself.
    for (int spikes : {5, 6}) {
        Clock clock;
        Probe w;
        Clock::drive(w);
        w.setConnectionState(true);
        for (int i = 0; i < 500; ++i) {
            clock.advance(1000);
            w.noteFeedTick();
            clock.advance(i % 97 == 13 ? 700 : 20); // a few slow ticks, one of them in the window
            const bool spike = i % 80 == 40 && i / 80 < spikes;
            w.recordRtt(spike ? 120.0 : 8.0 + i % 7);
        }
        w.noteFeedTick();
        const auto s = w.stats();
        if (spikes == 5) {
            EXPECT_DOUBLE_EQ(s.p99Ms, 14.0);
            EXPECT_EQ(w.statusText(), "WARN"); // the 0.7 s feed gaps alone
        } else {
            EXPECT_DOUBLE_EQ(s.p99Ms, 120.0);
            EXPECT_EQ(w.statusText(), "CRIT");
        }
        EXPECT_NEAR(s.maxFeedGapSec, 0.7, 1e-9);
        const QByteArray out = qgetenv("RENDER_SAMPLE_OUT");
        if (!out.isEmpty() && spikes == 6)
            w.image(640, 400).save(QString::fromLocal8Bit(out));
    }
}
