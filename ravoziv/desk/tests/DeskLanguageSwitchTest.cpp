// Desk panels that keep a word from the moment a reply came (the quad chart's pane statuses) or a
// date written when the bars were read (the session levels' trade dates), switched from English to
// German and then to Arabic while open: each paints what the same panel opened on that desk
// paints, in the same places.
#include "DeskTestKit.h"
#include "LanguageSwitch.h"
#include "desk/DeskBars.h"
#include "desk/MultiChartWindow.h"
#include "desk/SessionStatsWindow.h"
#include "engine_bridge/EngineHandle.h"
#include "selftest/FixedClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

QByteArray switchOhlc(int count) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"open", i}, {"high", i + 2}, {"low", i - 1}, {"close", i + 1}});
    return QJsonDocument(QJsonObject{{"ohlc", rows}}).toJson(QJsonDocument::Compact);
}

class DeskLanguageSwitch : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        sandbox.setEnv("QUORVANE_PANEL_FIXTURES", {});
    }
};

} // namespace

// Live, stale and empty panes: each status was written when its reply came.
TEST_F(DeskLanguageSwitch, TheQuadChartsPaneStatusesFollowTheSwitch) {
    EXPECT_TRUE(testkit::followsEachSwitch(
        [] {
            auto quad = std::make_unique<MultiChartWindow>(nullptr, nullptr);
            quad->resize(800, 560);
            quad->ingestCell(0, switchOhlc(40));
            quad->ingestCell(1, switchOhlc(30));
            quad->ingestCell(1, "<html>");
            quad->ingestCell(2, "[]");
            return std::unique_ptr<QWidget>(std::move(quad));
        },
        {QStringLiteral("de"), QStringLiteral("ar")}, true));
}

// Three sessions: today's row and two trade dates written in the desk's language.
TEST_F(DeskLanguageSwitch, TheSessionLevelsDatesFollowTheSwitch) {
    EngineHandle engine;
    std::vector<QuorvaneBar> bars;
    const std::int64_t now = fixedNowMsRef() / 1000;
    for (int d = 2; d >= 0; --d)
        for (int i = 0; i < 40; ++i) {
            QuorvaneBar b{};
            b.time = now - d * 86400 - 3000 + 60 * i;
            b.open = b.close = 100.5;
            b.low = 100;
            b.high = 101;
            b.volume = 10;
            bars.push_back(b);
        }
    engine.ingestBars(deskBarKey(QStringLiteral("DESKLS")), bars);
    EngineHandle* e = &engine;
    EXPECT_TRUE(testkit::followsEachSwitch(
        [e] {
            auto panel = std::make_unique<SessionStatsWindow>(e, nullptr);
            panel->onSymbolChanged(QStringLiteral("DESKLS"));
            panel->resize(700, 300);
            panel->recompute();
            return std::unique_ptr<QWidget>(std::move(panel));
        },
        {QStringLiteral("de"), QStringLiteral("ar")}, true));
}
