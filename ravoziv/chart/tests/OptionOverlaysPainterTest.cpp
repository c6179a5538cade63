// Where the option overlays put their ink, painted straight from a chain of SPY around 600 on a
// plot of 570..630: the delta cone right of its axis above the strike and against it below, the
// vega cone widest at the money, the chain's delta profile leaning to the axis past the high
// strikes, the risk:reward planner's entry, target and stop at their prices on either side, and
// the chain's strike count in the plural form of the desk's language.
#include "ChartPixelKit.h"
#include "ChartStudyFixture.h"
#include "StudyOverlayCanvas.h"

#include "chart/ChartOptionsChain.h"
#include "chart/OptionOverlaysPainter.h"
#include "core/Translation.h"
#include "engine_bridge/ChartV2Workspace.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// The fund chain expiring on Friday 2026-06-19, puts at the calls' 15 % volatility.
QByteArray spyChain() { return fundChainAt600(15.0, "2026-06-19"); }

class OptionOverlaysPainterTest : public ChartStudyTest {
protected:
    void SetUp() override {
        ChartStudyTest::SetUp();
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        chain = std::make_unique<ChartOptionsChain>(
            ChartOptionsChain::Host{[] { return QStringLiteral("SPY"); }, [] { return true; }, [] { return 600.0; }},
            nullptr);
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", spyChain()));
        ASSERT_EQ(chain->greekPts().size(), 41u);
        ASSERT_DOUBLE_EQ(chain->chainSpot(), 600.0);
        canvas.frame.lastTradePrice = 600;
        bars.assign(50, QuorvaneChartV2HaBar{});
        for (QuorvaneChartV2HaBar& bar : bars)
            bar.ha_close = bar.close = 600;
        canvas.frame.rows = bars.data();
        canvas.frame.rowCount = bars.size();
        canvas.frame.visibleCount = bars.size();
        // Eighteen days before the expiry.
        canvas.frame.nowMs = QDateTime(QDate(2026, 6, 1), QTime(16, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        painter = std::make_unique<OptionOverlaysPainter>(*chain);
    }
    void TearDown() override {
        painter.reset();
        chain.reset();
        qunsetenv("QUORVANE_SHOT_NO_NET");
        ChartStudyTest::TearDown();
    }
    // Pixels changed on the row of a price between two x.
    int inkOnRow(const QImage& image, double price, float x0, float x1) const {
        return painted(image, canvas.background(), QRect(int(x0), canvas.y(price), int(x1 - x0) + 1, 1));
    }

    StudyOverlayCanvas canvas;
    std::vector<QuorvaneChartV2HaBar> bars;
    std::unique_ptr<ChartOptionsChain> chain;
    std::unique_ptr<OptionOverlaysPainter> painter;
};

} // namespace

TEST_F(OptionOverlaysPainterTest, TheConesLieOnTheSideTheirGreekGives) {
    const StudyOverlayFrame& f = canvas.frame;
    // The strip: its axis at a tenth of the plot, a tenth of the plot either side of it.
    const float axis = f.plotLeft + 0.1f * f.plotWidth, half = 0.1f * f.plotWidth;
    struct Ink {
        double price;
        float from, to; // as fractions of the half width from the axis
        bool drawn;
        std::string what;
    };
    struct Case {
        const char* name;
        std::function<void(SkCanvas*)> paint;
        std::vector<Ink> inks;
    };
    const Case cases[] = {
        {"delta cone of a long call",
         [&](SkCanvas* c) { painter->drawDeltaCone(c, canvas.mapper, f, OptionOverlaysPainter::LongCall); },
         {{625, 0.6f, 1.0f, true, "deep in the money it reaches towards a delta of 1"},
          {625, -0.9f, -0.1f, false, "nothing left of the axis"},
          {575, -0.05f, 0.25f, true, "far out of the money it hugs the axis"},
          {575, 0.4f, 1.05f, false, "and leaves the strip's right side empty"}}},
        {"vega cone of a long straddle",
         [&](SkCanvas* c) { painter->drawVegaCone(c, canvas.mapper, f, OptionOverlaysPainter::LongStraddle); },
         {{600, 0.85f, 1.05f, true, "widest at the money"},
          {622, 0.8f, 1.05f, false, "narrower away from it"},
          {578, 0.8f, 1.05f, false, "on both sides"}}},
        {"greeks delta profile",
         [&](SkCanvas* c) { painter->drawGreeksOverlay(c, canvas.mapper, f, true, false); },
         // x = the plot's left + |delta| of 0.18 of the plot: the whole width below 595, at the
         // left edge above 605.
         {{580, 0.75f, 0.85f, true, "a delta of 1 at 0.18 of the plot"},
          {620, -1.02f, -0.98f, true, "a delta of 0 at the plot's edge"},
          {620, -0.7f, 1.0f, false, "and nothing across the strip"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QImage image = canvas.paint(k.paint);
        for (const Ink& ink : k.inks) {
            const int n = inkOnRow(image, ink.price, axis + ink.from * half, axis + ink.to * half);
            if (ink.drawn)
                EXPECT_GT(n, 0) << ink.what << " at " << ink.price;
            else
                EXPECT_EQ(n, 0) << ink.what << " at " << ink.price;
        }
        // Nothing right of the strip but the title lines at the top.
        EXPECT_EQ(painted(image, canvas.background(),
                          QRect(int(axis + 1.5f * half), int(f.plotTop + 60), int(f.plotWidth * 0.5f),
                                int(f.plotHeight - 80))),
                  0);
    }
}

// A broker quotes the calls about the money before its model has worked their volatility out,
// and gives their greeks as 0 meanwhile: the profile runs on through them from the strikes about,
// a delta of 0.5 at 600, where it fell to the plot's edge as a delta of 0.
TEST_F(OptionOverlaysPainterTest, TheDeltaProfileRunsOverGreeksTheFeedHasNotWorkedOut) {
    QJsonObject doc = QJsonDocument::fromJson(spyChain()).object();
    QJsonArray entries = doc.value("entries").toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonObject e = entries[i].toObject();
        if (std::abs(e.value("strike").toDouble() - 600) < 2.1) {
            for (const char* key : {"call_iv", "call_delta", "call_vega"})
                e.insert(QLatin1String(key), 0.0);
            entries[i] = e;
        }
    }
    doc.insert("entries", entries);
    ASSERT_TRUE(
        SnapshotStore::instance().ingestOptionsChainJson("SPY", QJsonDocument(doc).toJson(QJsonDocument::Compact)));
    ASSERT_EQ(chain->greekPts().size(), 41u);
    ASSERT_EQ(chain->greekPts()[20].callDelta, 0);
    const StudyOverlayFrame& f = canvas.frame;
    const float axis = f.plotLeft + 0.1f * f.plotWidth, half = 0.1f * f.plotWidth;
    const QImage image = canvas.paint([&](SkCanvas* c) { painter->drawGreeksOverlay(c, canvas.mapper, f, true, false); });
    EXPECT_GT(inkOnRow(image, 600, axis - 0.2f * half, axis), 0) << "a delta of 0.5 at 0.09 of the plot";
    EXPECT_EQ(inkOnRow(image, 600, axis - 1.02f * half, axis - 0.8f * half), 0) << "no delta of 0 at the edge";
}

TEST_F(OptionOverlaysPainterTest, ThePlannerMarksEntryTargetAndStopOnTheirSides) {
    const StudyOverlayFrame& f = canvas.frame;
    const float L = f.plotLeft, R = f.plotLeft + 0.7f * f.plotWidth; // left of the labels
    struct Case {
        bool isLong;
        double target, stop;
    };
    // A deviation of 5 and a ratio of 2 from the entry at 600.
    for (const Case& k : {Case{true, 610, 595}, Case{false, 590, 605}}) {
        SCOPED_TRACE(k.isLong ? "long" : "short");
        const QImage image = canvas.paint(
            [&](SkCanvas* c) { painter->drawRrOverlay(c, canvas.mapper, f, k.isLong, 2.0, 5.0); });
        const auto rowShare = [&](double price) {
            int best = 0;
            for (int dy = 0; dy <= 1; ++dy)
                best = std::max(best, painted(image, canvas.background(),
                                              QRect(int(L), canvas.y(price) + dy, int(R - L), 1)));
            return double(best) / double(R - L);
        };
        EXPECT_GT(rowShare(600), 0.95) << "the entry's solid line";
        EXPECT_GT(rowShare(k.target), 0.4) << "the target's dashed line";
        EXPECT_GT(rowShare(k.stop), 0.4) << "the stop's dashed line";
        // The reward band tinted up, the risk band down, nothing beyond either line.
        const QRgb reward = image.pixel(int(L) + 100, canvas.y((600 + k.target) / 2));
        const QRgb risk = image.pixel(int(L) + 100, canvas.y((600 + k.stop) / 2));
        EXPECT_TRUE(nearColour(reward, inkOver(f.theme->up & 0xFFFFFF, 0x18, f.theme->bg)));
        EXPECT_TRUE(nearColour(risk, inkOver(f.theme->down & 0xFFFFFF, 0x18, f.theme->bg)));
        const double beyond = k.isLong ? 620 : 580, behind = k.isLong ? 588 : 612;
        EXPECT_EQ(rowShare(beyond), 0.0);
        EXPECT_EQ(rowShare(behind), 0.0);
    }
}

TEST_F(OptionOverlaysPainterTest, TheStrikeCountOfTheStatusTakesItsPluralForm) {
    struct Case {
        const char* locale;
        const char* status;
        const char* shown;
    };
    const Case cases[] = {
        {"en", "1 strikes (SPY)", "1 strike (SPY)"},
        {"en", "13 strikes (SPY)", "13 strikes (SPY)"},
        {"de", "1 strikes (SPY)", "1 Strike (SPY)"},
        {"de", "13 strikes (SPY)", "13 Strikes (SPY)"},
        {"ar", "2 strikes (SPY)", "2 \u0633\u0639\u0631\u0627 \u062a\u0646\u0641\u064a\u0630 (SPY)"},
        {"ar", "5 strikes (SPY)", "5 \u0623\u0633\u0639\u0627\u0631 \u062a\u0646\u0641\u064a\u0630 (SPY)"},
        {"ar", "41 strikes (SPY)", "41 \u0633\u0639\u0631 \u062a\u0646\u0641\u064a\u0630 (SPY)"},
    };
    for (const Case& k : cases) {
        setCurrentLocale(QString::fromLatin1(k.locale));
        EXPECT_EQ(OptionOverlaysPainter::chainStatusShown(QString::fromLatin1(k.status)), QString::fromUtf8(k.shown))
            << k.locale << " " << k.status;
    }
    setCurrentLocale(QStringLiteral("en"));
}
