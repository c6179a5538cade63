// The market clock against a loopback service: the countdown's texts and colours at its
// thresholds, truncated and past change times, the badge through good, refused and failed
// answers, polling only while visible, and the countdown across a session change on a pinned
// clock; a picture in both themes.
#include "trading/panels/MarketClockWindow.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "PanelShots.h"
#include "core/Theme.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using testkit::HttpReply;

namespace {

constexpr int64_t kClockT0 = 1765900800000; // 11:00 New York

TEST(MarketClock, CountdownTextsAndColours) {
    const struct {
        int64_t next; // relative to now, or absolute when <= 2
        bool absolute;
        const char* text;
        const QColor* colour;
    } cases[] = {
        {59999, false, "00:00:59", &kShort},        {60000, false, "00:01:00", &kAccent},
        {300000, false, "00:05:00", &kTextPrimary}, {62LL * 3600000, false, "62:00:00", &kTextPrimary},
        {-1000, false, "\u2014", &kTextMuted},      {0, true, "\u2014", &kTextMuted},
        {1, true, "\u2014", &kTextMuted}, // 1.9 truncated to 1: long past
    };
    for (const auto& c : cases) {
        const auto cd = MarketClockWindow::countdown(c.absolute ? c.next : kClockT0 + c.next, kClockT0);
        EXPECT_EQ(cd.text, QString::fromUtf8(c.text));
        EXPECT_EQ(cd.colour, *c.colour) << c.text;
    }
}

class MarketClockService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        fixedNowMsRef() = kClockT0;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    static QByteArray status(const char* state, const char* dataState, int64_t next, const char* label) {
        return QStringLiteral(R"({"state":"%1","detail":"RTH session open","next_change_label":"%4",)"
                              R"("next_change_ms":%3,"data_state":"%2"})")
            .arg(QLatin1String(state), QLatin1String(dataState))
            .arg(next)
            .arg(QLatin1String(label))
            .toUtf8();
    }
    testkit::Sandbox sandbox;
    testkit::HttpService service;
};

TEST_F(MarketClockService, BadgeAndStatusThroughAnswersAndPolling) {
    service.setReply(QStringLiteral("/api/panels/market-status"),
                     HttpReply::json(status("open", "live", kClockT0 + 59999, "Close")));
    MarketClockWindow clock(nullptr);
    clock.tickTimer()->stop(); // the test gives the ticks itself
    ASSERT_TRUE(service.waitForRequests(1)) << "asked once at creation";
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.hasStatus(); }, 5000));
    EXPECT_TRUE(clock.live());
    EXPECT_EQ(clock.state(), QStringLiteral("open"));

    // An array keeps the status and marks it stale; "LIVE" in capitals is not live.
    clock.onStatus("[1,2]");
    EXPECT_TRUE(clock.hasStatus());
    EXPECT_EQ(clock.failure(), QStringLiteral("bad json"));
    clock.onStatus(status("Open", "LIVE", 0, ""));
    EXPECT_TRUE(clock.failure().isEmpty());
    EXPECT_FALSE(clock.live());
    clock.onStatus(status("", "live", 0, ""));
    EXPECT_FALSE(clock.hasStatus()) << "an empty state returns to the waiting view";

    // Hidden: the ticks wrap without asking; shown: one request at once, the next 30 ticks on.
    service.clearRequests();
    for (int i = 0; i < 31; ++i)
        clock.onTick();
    EXPECT_EQ(testkit::requestsOut(clock), 0);
    EXPECT_EQ(service.requestCount(), 0);
    clock.resize(320, 200);
    clock.show();
    ASSERT_TRUE(service.waitForRequests(1));
    EXPECT_EQ(clock.tickCounter(), 0);
    const int out = testkit::requestsOut(clock);
    for (int i = 0; i < 29; ++i)
        clock.onTick();
    EXPECT_EQ(testkit::requestsOut(clock), out) << "the next request is 30 ticks on";
    EXPECT_EQ(service.requestCount(), 1);
    clock.onTick();
    ASSERT_TRUE(service.waitForRequests(2));

    // A failed request keeps the last status.
    clock.onStatus(status("open", "live", kClockT0 + 3600000, "Close"));
    clock.onStatusFailed(QStringLiteral("connection refused"));
    EXPECT_TRUE(clock.hasStatus());
    EXPECT_FALSE(clock.failure().isEmpty());
}

// The close comes while the panel is shown: the session it brought is asked for at that tick,
// not on the 30th, and only once however long the service keeps the old answer.
TEST_F(MarketClockService, TheSessionIsAskedForAsSoonAsTheChangeComes) {
    const int64_t close = kClockT0 + 10000;
    service.setReply(QStringLiteral("/api/panels/market-status"),
                     HttpReply::json(status("open", "live", close, "Close")));
    MarketClockWindow clock(nullptr);
    clock.tickTimer()->stop(); // the test gives the ticks itself
    clock.resize(320, 200);
    clock.show();
    ASSERT_TRUE(service.waitForRequests(1)) << "at creation and when shown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.hasStatus() && testkit::requestsOut(clock) == 0; }, 5000));
    service.clearRequests();
    for (int i = 0; i < 5; ++i)
        clock.onTick();
    EXPECT_EQ(service.requestCount(), 0) << "nothing asked before the close";
    // The service still answers with the session that just ended, then with the next one.
    fixedNowMsRef() = close + 500;
    clock.onTick();
    ASSERT_TRUE(service.waitForRequests(1)) << "asked at the tick the close came";
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOut(clock) == 0; }, 5000));
    for (int i = 0; i < 5; ++i)
        clock.onTick();
    EXPECT_EQ(service.requestCount(), 1) << "once per change, not on every tick after it";
    EXPECT_EQ(clock.state(), QStringLiteral("open"));
    service.setReply(QStringLiteral("/api/panels/market-status"),
                     HttpReply::json(status("closed", "live", close + 3600000, "Globex open")));
    for (int i = 0; i < 30 && service.requestCount() < 2; ++i)
        clock.onTick();
    ASSERT_TRUE(service.waitForRequests(2)) << "then every 30 ticks as before";
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.state() == QLatin1String("closed"); }, 5000));
}

// Across a session change on the pinned clock: ten seconds before the close the countdown is
// short and red; after it, the next answer names the next open and the countdown starts again.
TEST_F(MarketClockService, CountdownAcrossASessionChangeAndPictures) {
    service.setReply(QStringLiteral("/api/panels/market-status"), HttpReply::withStatus(503));
    MarketClockWindow clock(nullptr);
    const int64_t close = kClockT0 + 10000;
    clock.onStatus(status("open", "live", close, "Close"));
    EXPECT_EQ(MarketClockWindow::countdown(clock.nextChangeMs(), fixedNowMsRef()).text, QStringLiteral("00:00:10"));
    fixedNowMsRef() = close + 1;
    EXPECT_EQ(MarketClockWindow::countdown(clock.nextChangeMs(), fixedNowMsRef()).text, QStringLiteral("\u2014"));
    clock.onStatus(status("closed", "live", close + 3600000, "Globex open"));
    const auto cd = MarketClockWindow::countdown(clock.nextChangeMs(), fixedNowMsRef());
    EXPECT_EQ(cd.text, QStringLiteral("00:59:59"));
    EXPECT_EQ(cd.colour, kTextPrimary);

    clock.resize(320, 200);
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        const QImage img = clock.grab().toImage();
        // The status band is washed in the closed (short) colour at its stripe.
        const QColor stripe = img.pixelColor(11, 50);
        EXPECT_LT(std::abs(stripe.red() - kShort.red()) + std::abs(stripe.green() - kShort.green()) +
                      std::abs(stripe.blue() - kShort.blue()),
                  30);
        panelshots::keep(img, theme == Theme::Dark ? QStringLiteral("market-clock-dark.png")
                                                   : QStringLiteral("market-clock-light.png"));
    }
    applyTheme(Theme::Dark);
}

// At its smallest size, the size a trader squeezes its dock to, the panel shows all it paints:
// drawn taller, nothing lies below the smallest height but the panel's background.
TEST_F(MarketClockService, NothingIsCutAtTheSmallestSize) {
    service.setReply(QStringLiteral("/api/panels/market-status"), HttpReply::withStatus(503));
    MarketClockWindow clock(nullptr);
    clock.onStatus(status("open", "live", kClockT0 + 600000, "Close"));
    const QSize smallest = clock.minimumSize();
    ASSERT_EQ(smallest.width(), 300);
    clock.resize(smallest.width(), smallest.height() + 120);
    const QImage tall = clock.grab().toImage();
    const QColor bg = tall.pixelColor(tall.width() - 1, tall.height() - 1);
    int lowestPainted = -1;
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            if (tall.pixelColor(x, y) != bg)
                lowestPainted = y;
    EXPECT_LT(lowestPainted, smallest.height())
        << "the UTC row is cut at " << smallest.width() << "x" << smallest.height();
    clock.resize(smallest);
    panelshots::keep(clock.grab().toImage(), QStringLiteral("market-clock-smallest.png"));
}

} // namespace
