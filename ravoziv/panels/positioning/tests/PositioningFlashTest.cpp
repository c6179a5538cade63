// The short-volume and fails panels flash a row whose value moved since the last reply: more
// than 0.05 points of short share, more than half a share of fails; red for a rise, blue for a
// fall, nothing on the first reply, and the 33 ms repaint timer stops once no flash runs.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <memory>

#include "Deadlines.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "panels/positioning/FtdWindow.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kFlashNowMs = 1786492800000;

QByteArray rowsOf(const char* valueKey, const QList<std::pair<const char*, double>>& values) {
    QJsonArray rows;
    for (const auto& [symbol, value] : values)
        rows.append(QJsonObject{{"symbol", symbol}, {valueKey, value}, {"total_vol", 1e6}});
    return QJsonDocument(QJsonObject{{"rows", rows}}).toJson(QJsonDocument::Compact);
}

class PositioningFlash : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kFlashNowMs;
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
    }
    void TearDown() override { fixedNowMsRef() = 0; }

    testkit::Sandbox sandbox;
};

// The tint of a row's background, read right of its last column's text.
QColor rowTint(const QImage& image, int top) { return image.pixelColor(image.width() - 12, top + 2); }

template <typename Panel>
void expectTimerStops(Panel& panel) {
    EXPECT_TRUE(panel.flashes().timerActive());
    EXPECT_EQ(panel.flashes().timer()->interval(), 33);
    // Still flashing at the pinned time: the timer keeps running through its ticks.
    int ticks = 0;
    const auto counting = QObject::connect(panel.flashes().timer(), &QTimer::timeout, [&ticks] { ++ticks; });
    QTest::qWaitFor([&] { return ticks >= 2 || !panel.flashes().timerActive(); }, testkit::kMustHappenMs);
    QObject::disconnect(counting);
    EXPECT_TRUE(panel.flashes().timerActive());
    fixedNowMsRef() = kFlashNowMs + 121;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.flashes().timerActive(); }, 2000)) << "the timer stops";
    fixedNowMsRef() = kFlashNowMs;
}

TEST_F(PositioningFlash, ShortShareMovesOverFiveHundredthsOfAPointFlash) {
    ShortVolumeWindow panel(nullptr);
    panel.resize(600, 400);
    panel.onFetched(rowsOf("short_pct", {{"UP", 40.00}, {"SAME", 40.00}, {"DOWN", 40.0}}));
    EXPECT_FALSE(panel.flashes().anyRecorded()) << "nothing flashes on the first reply";
    EXPECT_FALSE(panel.flashes().timerActive());

    panel.onFetched(rowsOf("short_pct", {{"UP", 40.06}, {"SAME", 40.04}, {"DOWN", 39.9}}));
    EXPECT_TRUE(panel.flashes().flashing(QStringLiteral("UP"), kFlashNowMs));
    EXPECT_EQ(panel.flashSign(QStringLiteral("UP")), -1) << "a rising short share flashes red";
    EXPECT_FALSE(panel.flashes().flashing(QStringLiteral("SAME"), kFlashNowMs));
    EXPECT_EQ(panel.flashes().endMs(QStringLiteral("SAME")), 0);
    EXPECT_TRUE(panel.flashes().flashing(QStringLiteral("DOWN"), kFlashNowMs));
    EXPECT_EQ(panel.flashSign(QStringLiteral("DOWN")), +1);
    EXPECT_EQ(panel.flashes().endMs(QStringLiteral("UP")), kFlashNowMs + 120);

    // Rows from B + 20, 18 apart, B = 22 + 4 + 15.
    const QImage image = paneltest::picture(&panel);
    const QColor up = rowTint(image, 61);
    const QColor same = rowTint(image, 61 + 18);
    const QColor down = rowTint(image, 61 + 36);
    EXPECT_GT(up.red(), up.blue() + 20) << "red wash";
    EXPECT_GT(down.blue(), down.red() + 20) << "blue wash";
    EXPECT_LT(std::abs(same.red() - same.blue()), 10) << "no wash";
    image.save(paneltest::shotPath(QStringLiteral("short-volume-flash.png")));
    expectTimerStops(panel);

    // A symbol missing from a reply keeps its last share for the next comparison.
    panel.onFetched(rowsOf("short_pct", {{"SAME", 40.04}}));
    panel.onFetched(rowsOf("short_pct", {{"UP", 40.07}}));
    EXPECT_EQ(panel.flashes().endMs(QStringLiteral("UP")), kFlashNowMs + 120) << "0.01 from its last share";
}

TEST_F(PositioningFlash, FailsMovingByMoreThanHalfAShareFlash) {
    FtdWindow panel(nullptr);
    panel.resize(600, 400);
    panel.onFetched(rowsOf("fails", {{"A", 1000}, {"B", 1000}, {"C", 1000}}));
    EXPECT_FALSE(panel.flashes().anyRecorded());
    fixedNowMsRef() = kFlashNowMs + 5000;
    panel.onFetched(rowsOf("fails", {{"A", 1000.4}, {"B", 1001}, {"C", 999}}));
    const int64_t now = kFlashNowMs + 5000;
    EXPECT_FALSE(panel.flashes().flashing(QStringLiteral("A"), now));
    EXPECT_TRUE(panel.flashes().flashing(QStringLiteral("B"), now));
    EXPECT_EQ(panel.flashSign(QStringLiteral("B")), -1);
    EXPECT_TRUE(panel.flashes().flashing(QStringLiteral("C"), now));
    EXPECT_EQ(panel.flashSign(QStringLiteral("C")), +1);
    fixedNowMsRef() = kFlashNowMs + 5000;
    const QImage image = paneltest::picture(&panel);
    // Rows from B + 18, 18 apart, B = 22 + 4 + 15.
    EXPECT_GT(rowTint(image, 59 + 18).red(), rowTint(image, 59 + 18).blue() + 20);
    EXPECT_GT(rowTint(image, 59 + 36).blue(), rowTint(image, 59 + 36).red() + 20);
    EXPECT_TRUE(panel.flashes().timerActive());
    fixedNowMsRef() = kFlashNowMs + 5200;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.flashes().timerActive(); }, 2000)) << "the timer stops";
}

} // namespace
