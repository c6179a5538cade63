// The gamma profile panel's tick: the kept picture follows each input the tick reads (the clock
// that turns the header stale, prints, the engine's bars, the display clock, the projection
// view's measured box) as a picture drawn whole from the same inputs shows it, and a quiet
// panel's timer sleeps until the one moment its picture changes with the clock.
#include "options/gex/GexProfileWindow.h"

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "orderflow/PanelHeader.h"

#include "EventTally.h"
#include "Sandbox.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace quorvane;

namespace {

constexpr int64_t kTickNowMs = 1773154800000; // 2026-03-10 15:00 UTC, a Tuesday

QString tickIso(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

QList<GexStrike> tickStrikes() {
    QList<GexStrike> out;
    for (int k = 4950; k <= 5050; k += 5) {
        GexStrike s;
        s.strike = k;
        s.callGex = (k - 4940) * 900.0;
        s.putGex = -(5060 - k) * 700.0;
        s.netGex = s.callGex + s.putGex;
        out.append(s);
    }
    return out;
}

std::vector<QuorvaneBar> tickBars(int64_t endSec, int minutes, double drift) {
    std::vector<QuorvaneBar> bars;
    for (int i = minutes - 1; i >= 0; --i) {
        const double close = 5000 + 6 * std::sin(i * 0.1) + drift * (minutes - i);
        bars.push_back(QuorvaneBar{endSec - 60 * i, close, close + 1, close - 1, close, 10, 5, 5});
    }
    return bars;
}

class GexProfileTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        hdr::applyHeaderPalette(false);
    }
    void TearDown() override {
        setDisplayClock(DisplayTzMode::Exchange, QByteArray());
        GexProfileWindow::setGammaAlertsAvailable(false);
    }
    testkit::Sandbox sandbox;
};

} // namespace

// Two panels take the same inputs in the same order: the kept one draws only what its keys say
// changed, its twin is drawn whole after every step. Each step changes the picture, and the kept
// picture is the twin's after each.
TEST_F(GexProfileTickTest, TheKeptPictureFollowsEachInputTheTickReads) {
    EngineHandle engine;
    int64_t now = kTickNowMs;
    const uint64_t es = gexprofile::hashSymbol(QStringLiteral("ES"));
    engine.ingestBars(es, tickBars(now / 1000 - 60, 120, 0));
    std::unique_ptr<GexProfileWindow> kept = std::make_unique<GexProfileWindow>(&engine, nullptr);
    std::unique_ptr<GexProfileWindow> twin = std::make_unique<GexProfileWindow>(&engine, nullptr);
    GexSummary summary;
    summary.spot = 5000;
    summary.regime = QStringLiteral("positive");
    summary.totalGex = 4.2e9;
    summary.hasTotalGex = true;
    // Four minutes old: the header turns stale a minute from now.
    summary.updatedAt = tickIso(now - 240000);
    for (GexProfileWindow* p : {kept.get(), twin.get()}) {
        p->setClock([&now] { return now; });
        p->resize(900, 520);
        p->setProfile(tickStrikes(), {{5030, "CALL WALL", 0}, {4970, "PUT WALL", 1}, {5002, "FLIP", 2}}, "");
        p->setSummary(summary);
        p->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    }
    ASSERT_FALSE(kept->sessionPathExternal());
    const auto keptPicture = [&] {
        kept->ensureContentCache(1.0);
        return kept->contentCache().toImage();
    };
    const auto wholePicture = [&] {
        twin->markContentDirty();
        twin->ensureContentCache(1.0);
        return twin->contentCache().toImage();
    };
    ASSERT_TRUE(keptPicture() == wholePicture());

    struct Step {
        const char* what;
        std::function<void(GexProfileWindow&)> change;
        bool headerOnly = false;
    };
    const double price = 5001.25;
    const Step steps[] = {
        {"the clock passes the book's five minutes", [&](GexProfileWindow&) { now += 60001; }, true},
        {"a print moves the spot",
         [&](GexProfileWindow& p) { p.setLastTrade(QStringLiteral("ES"), price + 2.5, 1, true); }},
        {"the engine's bars move the session path",
         [&](GexProfileWindow& p) {
             if (&p == kept.get())
                 engine.ingestBars(es, tickBars(now / 1000, 120, 0.2));
         }},
        {"the window arms the symbol's alerts",
         [&](GexProfileWindow& p) {
             GexProfileWindow::setGammaAlertsAvailable(true);
             p.setAlertsArmed(true);
         }},
        {"the display clock moves to another zone",
         [&](GexProfileWindow& p) {
             if (&p == kept.get())
                 setDisplayClock(DisplayTzMode::Custom, QByteArrayLiteral("Asia/Tokyo"));
         }},
        {"the projection view", [&](GexProfileWindow& p) { p.setView(5); }},
        {"a second later, a print at the same price adds a sample to the measured box",
         [&](GexProfileWindow& p) {
             if (&p == kept.get())
                 now += 1000;
             p.setLastTrade(QStringLiteral("ES"), price + 2.5, 1, true);
         }},
    };
    QImage before = keptPicture();
    for (const Step& s : steps) {
        // The kept panel first: a step that moves the clock or the engine's store does it once.
        for (GexProfileWindow* p : {kept.get(), twin.get()}) {
            s.change(*p);
            p->onTick();
        }
        const QImage shown = keptPicture();
        if (s.headerOnly)
            EXPECT_EQ(kept->lastRedraw(), QRegion(0, 0, 900, 22)) << s.what << ": the header band alone";
        const QImage whole = wholePicture();
        EXPECT_FALSE(whole == before) << s.what << ": the picture changes";
        EXPECT_TRUE(shown == whole) << s.what << ": the kept picture is the one drawn whole";
        before = whole;
    }
}

// A panel on a book handed in by the service, with nothing that moves the picture by the clock
// until the header turns stale: the timer wakes for that moment and sleeps again, and a quiet
// spell after it costs no timer event and no paint.
TEST_F(GexProfileTickTest, AQuietPanelSleepsUntilTheClockChangesItsPicture) {
    QElapsedTimer wall;
    wall.start();
    const int64_t base = kTickNowMs;
    GexProfileWindow panel(nullptr, nullptr);
    panel.setClock([&] { return base + wall.elapsed(); });
    panel.resize(900, 520);
    panel.setProfile(tickStrikes(), {{5030, "CALL WALL", 0}}, "");
    QList<QPointF> path;
    for (int m = 0; m < 120; ++m)
        path.append(QPointF(double(base - (120 - m) * 60000), 5000 + 4 * std::sin(m * 0.1)));
    panel.setSessionPath(path);
    testkit::EventTally tally(&panel);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // A book that turns stale one and a half seconds after it comes, however long showing took.
    GexSummary summary;
    summary.spot = 5000;
    const int64_t came = wall.elapsed();
    summary.updatedAt = tickIso(base + came + 1500 - 300001);
    panel.setSummary(summary);
    panel.ensureContentCache(1.0);
    const int painted = panel.contentPaints();
    ASSERT_TRUE(testkit::turnUntil([&] {
        panel.ensureContentCache(1.0);
        return panel.lastRedraw() == QRegion(0, 0, 900, 22);
    })) << "the header turns stale on its own";
    EXPECT_GE(wall.elapsed() - came, 1500);
    EXPECT_LE(tally.timers(), 2) << "the first second's tick and the one the clock asked for";
    EXPECT_EQ(panel.contentPaints(), painted + 1) << "drawn again once, at the turn";
    tally.reset();
    const int paints = panel.contentPaints();
    testkit::passQuietSpell(2500);
    EXPECT_EQ(tally.timers(), 0) << "nothing moves with the clock until the weekend";
    EXPECT_EQ(panel.contentPaints(), paints);
}
