// The trade-fed cells and the overlay by pixels: traded volume split by aggressor, the last
// five seconds, a stop run's mark beside the bids, and the veil over a stale book.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

#include "Deadlines.h"
#include "HeldDomSteadyClock.h"
#include "MachineClock.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomFlowDetector.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderWidget.h"
#include "OwnedLadder.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using dom_cells::pal;

namespace {

constexpr int64_t kTapeT0 = 1765000000000;

QJsonObject tapeBook(double bestBid, int levels = 10) {
    QJsonArray b, a;
    for (int i = 0; i < levels; ++i)
        b.append(QJsonObject{{"price", bestBid - 0.25 * i}, {"size", 10}});
    for (int i = 0; i < 10; ++i)
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 10}});
    return QJsonObject{{"bids", b}, {"asks", a}, {"tick", 0.25}};
}

bool tapeReddish(QRgb c) { return qRed(c) > qBlue(c) + 40 && qRed(c) > qGreen(c) + 40; }
bool tapeBluish(QRgb c) { return qBlue(c) > qRed(c) + 40; }

class DomTapeSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kTapeT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        openLadder();
    }
    // A ladder on screen with one book drawn.
    void openLadder() {
        dom = testkit::ownedLadder();
        dom->resize(1400, 700);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", tapeBook(5000.00));
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    void TearDown() override {
        dom.reset();
        fixedNowMsRef() = 0;
    }
    double rowMid(double price) const {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            if (std::abs(dom->rows()[i].price - price) < 1e-9)
                return dom->rowsTop() + (double(i) + 0.5) * dom->rowHeight();
        ADD_FAILURE() << "no row at " << price;
        return 0;
    }
    QRgb px(double x, double y) const { return dom->rasterImage().pixel(int(x), int(y)); }

    testkit::Sandbox sandbox;
    std::unique_ptr<LadderWidget> dom;
};

TEST_F(DomTapeSceneTest, TradedVolumeSplitsByAggressorAndRecentPrintsShowInB2) {
    dom->ingestTrade("ES", 5000.00, 5, false);
    dom->ingestTrade("ES", 5000.50, 3, true);
    ASSERT_TRUE(dom->renderRasterFrame());
    const QRectF traded = dom->hitRect(DomLadderTypes::Hit::TradedColumn);
    ASSERT_GT(traded.width(), 20);
    const double sellX = traded.left() + traded.width() / 2 - 3;
    const double buyX = traded.right() - 3;
    EXPECT_TRUE(tapeReddish(px(sellX, rowMid(5000.00)))) << "sells tint the left half";
    EXPECT_FALSE(tapeBluish(px(buyX, rowMid(5000.00)))) << "no buys at 5000.00";
    EXPECT_TRUE(tapeBluish(px(buyX, rowMid(5000.50)))) << "buys tint the right half";
    EXPECT_FALSE(tapeReddish(px(sellX, rowMid(5000.50))));

    const QRectF recent = dom->hitRect(DomLadderTypes::Hit::RecentColumn);
    EXPECT_EQ(px(recent.left() + 1, rowMid(5000.00) - 3), QRgb(pal(52))) << "a sell-led price: red bar";
    EXPECT_EQ(px(recent.left() + 1, rowMid(5000.50) - 3), QRgb(pal(50))) << "a buy-led price: blue bar";

    // Five seconds on, the B2 cells are empty again; the session split stays.
    fixedNowMsRef() = kTapeT0 + 6000;
    dom->ingestDepthSnapshot("ES", tapeBook(5000.00));
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_NE(px(recent.left() + 1, rowMid(5000.00) - 3), QRgb(pal(52)));
    EXPECT_TRUE(tapeReddish(px(sellX, rowMid(5000.00))));
}

TEST_F(DomTapeSceneTest, StaleBookVeilDeepensOverTwentyFiveSeconds) {
    const QRectF bid = dom->hitRect(DomLadderTypes::Hit::BidColumn);
    const double x = bid.left() + 5;
    const double y = rowMid(5006.00); // a row with no depth: the plain bid background
    const QRgb fresh = px(x, y);
    fixedNowMsRef() = kTapeT0 + 17500;
    ASSERT_TRUE(dom->renderRasterFrame());
    const QRgb half = px(x, y);
    fixedNowMsRef() = kTapeT0 + 40000;
    ASSERT_TRUE(dom->renderRasterFrame());
    const QRgb full = px(x, y);
    const auto luma = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
    EXPECT_LT(luma(half), luma(fresh));
    EXPECT_LT(luma(full), luma(half));
    // 140 of 255 toward 0A0A0C at the fullest.
    EXPECT_NEAR(qBlue(full), (qBlue(fresh) * 115 + 0x0C * 140) / 255, 2);
}

// A trader's ladder ages its book on the machine's steady clock: a book that went quiet before
// the machine's clock was set back an hour is still veiled and still refused to the keys, and a
// book that just changed before it was set forward an hour is still unveiled and tradable.
TEST_F(DomTapeSceneTest, ABooksAgeKeepsToTheSteadyClockWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    struct Case {
        const char* name;
        int64_t wallStepMs;
        int64_t quietMs;
        bool stale;
    };
    const Case cases[] = {
        {"quiet 10 s, then set back an hour", -3600000, 10000, true},
        {"quiet 10 s, then set forward an hour", 3600000, 10000, true},
        {"quiet 1 s, then set back an hour", -3600000, 1000, false},
        {"quiet 1 s, then set forward an hour", 3600000, 1000, false},
    };
    const auto luma = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
    testkit::HeldDomSteadyClock steady;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixedNowMsRef() = 0; // the machine's own clock, as a trader's ladder reads it
        openLadder();
        ASSERT_FALSE(HasFatalFailure());
        const QPointF arm = dom->hitRect(DomLadderTypes::Hit::Arm).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, arm, dom->mapToGlobal(arm), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(dom.get(), &e);
        }
        ASSERT_TRUE(dom->armed());
        const QRectF bid = dom->hitRect(DomLadderTypes::Hit::BidColumn);
        const QPointF plain(bid.left() + 5, rowMid(5006.00)); // a row with no depth
        const QRgb fresh = px(plain.x(), plain.y());

        steady.step(c.quietMs);
        const testkit::MachineClockStep set(c.wallStepMs);
        ASSERT_TRUE(dom->renderRasterFrame());
        const QRgb now = px(plain.x(), plain.y());
        QSignalSpy sent(dom.get(), &LadderWidget::orderClickRequested);
        QSignalSpy refused(dom.get(), &LadderWidget::orderKeyRefused);
        EXPECT_EQ(dom->kbBuyBid(), !c.stale);
        EXPECT_EQ(sent.count(), c.stale ? 0 : 1);
        if (c.stale) {
            // 10 s old: 5 s into the 25 s the veil takes, trunc(0.2 x 140) = 28 toward 0A0A0C.
            EXPECT_LT(luma(now), luma(fresh)) << "the stale book is veiled";
            EXPECT_NEAR(qBlue(now), (qBlue(fresh) * (255 - 28) + 0x0C * 28) / 255, 2);
            EXPECT_EQ(refused.count(), 1);
            if (!refused.isEmpty())
                EXPECT_EQ(refused.at(0).at(0).toString(),
                          "The book has not changed for 10 s, so its bid may be gone: nothing was sent.");
        } else {
            EXPECT_EQ(now, fresh) << "a book a second old is not veiled";
            EXPECT_EQ(refused.count(), 0);
        }
    }
}

// A broker session whose stream is down says so at once: its last book is veiled in full
// without waiting for its age, until the next book, which shows unveiled. A book the gateway
// relayed is left alone, as its own stream is not the one that dropped.
TEST_F(DomTapeSceneTest, ABookWhoseStreamIsDownIsVeiledAtOnceUntilItsNextBook) {
    const QRectF bid = dom->hitRect(DomLadderTypes::Hit::BidColumn);
    const double x = bid.left() + 5;
    const double y = rowMid(5006.00);
    const QRgb fresh = px(x, y);
    const QRgb full = qRgb((qRed(fresh) * 115 + 0x0A * 140) / 255, (qGreen(fresh) * 115 + 0x0A * 140) / 255,
                           (qBlue(fresh) * 115 + 0x0C * 140) / 255);
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const struct {
        const char* name;
        bool fromBroker;
    } cases[] = {{"a broker's book", true}, {"the gateway's book", false}};
    testkit::HeldDomSteadyClock steady;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixedNowMsRef() += 10000;
        steady.step(10000); // past the broker's hold on the gateway's books
        dom->ingestDepthSnapshot("ES", tapeBook(5000.00), c.fromBroker);
        fixedNowMsRef() += 100;
        dom->markBookFeedDown();
        ASSERT_TRUE(dom->renderRasterFrame());
        EXPECT_EQ(dom->bookFeedDown(), c.fromBroker);
        if (c.fromBroker)
            EXPECT_TRUE(near(px(x, y), full)) << "a 100 ms old book of a stream that is down, veiled in full";
        else
            EXPECT_TRUE(near(px(x, y), fresh)) << "a 100 ms old relayed book reads as it is";
        fixedNowMsRef() += 100;
        dom->ingestDepthSnapshot("ES", tapeBook(5000.00), c.fromBroker);
        ASSERT_TRUE(dom->renderRasterFrame());
        EXPECT_FALSE(dom->bookFeedDown());
        EXPECT_TRUE(near(px(x, y), fresh)) << "the next book is the market again";
    }
}

TEST_F(DomTapeSceneTest, StopRunMarkRunsBesideTheBidsOverTheSweptRows) {
    // The bid falls a tick every 200 ms past levels that emptied without prints.
    for (int k = 1; k <= 4; ++k) {
        fixedNowMsRef() = kTapeT0 + 200 * k;
        dom->ingestDepthSnapshot("ES", tapeBook(5000.00 - 0.25 * k, 10 - k));
    }
    ASSERT_FALSE(dom->flowDetector().marks.empty());
    const DomFlowMark& m = dom->flowDetector().marks.front();
    EXPECT_EQ(m.kind, 1);
    EXPECT_TRUE(m.bidSide);
    ASSERT_TRUE(dom->renderRasterFrame());
    const QRectF bid = dom->hitRect(DomLadderTypes::Hit::BidColumn);
    const int alpha = m.stage == 1 ? 0xFF : 0xB0;
    const QRgb bar = px(bid.left() + 1, rowMid(4999.50));
    if (alpha == 0xFF)
        EXPECT_EQ(bar, QRgb(pal(43)));
    else
        EXPECT_TRUE(tapeBluish(bar));
}

} // namespace

namespace {

// Horizontal extent of the banner title's orange ink in the band above the middle.
int bannerTitleWidth(LadderWidget& d) {
    EXPECT_TRUE(d.renderRasterFrame());
    const QImage& img = d.rasterImage();
    const int cy = img.height() / 2;
    int left = img.width(), right = -1;
    for (int y = cy - 20; y < cy - 2; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 150 && qGreen(c) > 80 && qBlue(c) < 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right < 0 ? 0 : right - left;
}

} // namespace

TEST(DomFeedBanner, TitleFollowsTheFeedStateUntilTheFirstBook) {
    testkit::Sandbox sandbox;
    fixedNowMsRef() = kTapeT0;
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    hdr::applyHeaderPalette(false);
    const auto dOwned = testkit::ownedLadder();
    LadderWidget& d = *dOwned;
    d.resize(800, 600);
    d.show();
    QCoreApplication::processEvents();
    const int none = bannerTitleWidth(d); // "NO LIVE FEED"
    d.setFeedAuthState(DomFeedReconnecting);
    const int reconnecting = bannerTitleWidth(d); // "RECONNECTING…"
    d.setFeedAuthState(DomFeedExpired);
    const int expired = bannerTitleWidth(d); // "SESSION EXPIRED"
    d.setFeedAuthState(3);
    EXPECT_EQ(bannerTitleWidth(d), none) << "any other state reads as no live feed";
    EXPECT_GT(none, 40);
    EXPECT_GT(reconnecting, none);
    EXPECT_GT(expired, reconnecting);
    fixedNowMsRef() = 0;
}

TEST_F(DomTapeSceneTest, SessionVwapAndPointOfControlLinesCrossTheCore) {
    dom->ingestTrade("ES", 5000.00, 10, true);
    dom->ingestTrade("ES", 5001.00, 10, false);
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_DOUBLE_EQ(dom->latchedVwap(), 5000.50);
    EXPECT_DOUBLE_EQ(dom->sessionPocPrice(), 5001.00) << "a tie goes to the topmost row";
    const double x = dom->hitRect(DomLadderTypes::Hit::TradedColumn).left() + 12;
    const auto lineY = [&](double price) { return std::floor(rowMid(price) - dom->rowHeight() / 2.0); };
    EXPECT_EQ(px(x, lineY(5000.50)), QRgb(pal(22)));
    EXPECT_EQ(px(x, lineY(5001.00)), QRgb(pal(23)));
}

TEST(DomSessionLines, SeedStatusSuffix) {
    using S = DomLadderTypes::SessSeed;
    struct Case {
        S state;
        int64_t span;
        const char* text;
    };
    for (const Case c : {Case{S::Seeding, 0, "SEEDING"}, Case{S::Partial, 7199999, "PARTIAL 119m"},
                         Case{S::Partial, 7200000, "PARTIAL 2h"}, Case{S::SinceOpen, 0, "SINCE OPEN"},
                         Case{S::Complete, 9000000, ""}, Case{S::Idle, 0, ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DomLadderRules::seedStatusSuffix(c.state, c.span), QByteArray(c.text));
    }
}

// The ladder paces its frames on the machine's steady clock: a print that comes after the
// machine's clock was set back an hour paints within the pace, as one after it was set forward
// does, instead of the ladder standing still for the hour while the market moves.
TEST_F(DomTapeSceneTest, PrintsStillPaintWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    for (const int64_t wallStepMs : {int64_t(-3600000), int64_t(3600000)}) {
        SCOPED_TRACE(wallStepMs);
        fixedNowMsRef() = 0; // the machine's own clock, as a trader's ladder reads it
        openLadder();
        ASSERT_FALSE(HasFatalFailure());
        dom->ingestTrade("ES", 5000.00, 5, false);
        const QRectF traded = dom->hitRect(DomLadderTypes::Hit::TradedColumn);
        const double buyX = traded.right() - 3;
        // Painted by the frame timer, which then paces the next frame from this one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return dom->lastFrameTickMs() != 0 &&
                       tapeReddish(px(traded.left() + traded.width() / 2 - 3, rowMid(5000.00)));
            },
            testkit::kMustHappenMs));

        const testkit::MachineClockStep set(wallStepMs);
        ASSERT_FALSE(tapeBluish(px(buyX, rowMid(5000.50))));
        const uint64_t before = dom->frameCount();
        dom->ingestTrade("ES", 5000.50, 3, true);
        // Within the pace's bound (a frame a second at the slowest), not the hour: half a minute
        // leaves room for a loaded machine.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dom->frameCount() > before && tapeBluish(px(buyX, rowMid(5000.50))); }, 30000))
            << "the new print is painted";
    }
}

// A confirmed iceberg mark fades on the ladder's steady clock: one a trader watches when the
// machine's clock is set back an hour still fades 8 s after its last refill and is gone when the
// fade has run, instead of standing confirmed for the hour; one set forward an hour stays up.
TEST_F(DomTapeSceneTest, AnIcebergMarkFadesOnTheSteadyClockWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    struct Case {
        const char* name;
        int64_t wallStepMs;
        int64_t afterMs; // of the steady clock after the last refill
        bool shows;
    };
    const Case cases[] = {
        {"set back an hour, 12 s on", -3600000, 12000, false},
        {"set forward an hour, 1 s on", 3600000, 1000, true},
    };
    const auto book = [](double at5000) {
        QJsonObject b = tapeBook(5000.00);
        QJsonArray bids = b.value("bids").toArray();
        bids[0] = QJsonObject{{"price", 5000.00}, {"size", at5000}};
        b["bids"] = bids;
        return b;
    };
    testkit::HeldDomSteadyClock steady;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixedNowMsRef() = 0; // the machine's own clock, as a trader's ladder reads it
        openLadder();
        ASSERT_FALSE(HasFatalFailure());
        // 400 shown at 5000, sold into three times and put back each time: 1200 printed.
        for (int i = 0; i < 2; ++i) {
            dom->ingestDepthSnapshot("ES", book(400));
            steady.step(100);
        }
        for (int i = 0; i < 3; ++i) {
            dom->ingestTrade("ES", 5000.00, 400, false);
            steady.step(100);
            dom->ingestDepthSnapshot("ES", book(20));
            steady.step(500);
            dom->ingestDepthSnapshot("ES", book(400));
        }
        const std::vector<DomFlowMark>& marks = dom->flowDetector().marks;
        ASSERT_EQ(marks.size(), 1u);
        ASSERT_EQ(marks[0].stage, 1) << "three refills confirm the iceberg";
        ASSERT_TRUE(dom->renderRasterFrame());
        const QRectF bid = dom->hitRect(DomLadderTypes::Hit::BidColumn);
        const QPointF bar(bid.left() + 0.5, rowMid(5000.00));
        const QRgb confirmed = px(bar.x(), bar.y());
        ASSERT_EQ(confirmed, QRgb(pal(43))) << "the confirmed mark's bar";

        const testkit::MachineClockStep set(c.wallStepMs);
        for (int64_t at = 500; at <= c.afterMs; at += 500) {
            steady.step(500);
            dom->ingestDepthSnapshot("ES", book(400));
        }
        ASSERT_TRUE(dom->renderRasterFrame());
        EXPECT_EQ(!dom->flowDetector().marks.empty(), c.shows);
        EXPECT_EQ(px(bar.x(), bar.y()) == confirmed, c.shows) << "the bar on the ladder";
    }
}

// The banner a disarmed ladder flashes at a click goes after its 1.8 s on the steady clock: with
// the machine's clock set back an hour it stood over the rows, and the ladder painted a frame
// every 33 ms, for the hour.
TEST_F(DomTapeSceneTest, TheArmingBannerGoesOnTheSteadyClockWhenTheMachineClockIsSetBack) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    testkit::HeldDomSteadyClock steady;
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's ladder reads it
    openLadder();
    ASSERT_FALSE(HasFatalFailure());
    const QRect rows(0, int(dom->rowsTop()), dom->width(), int(dom->rowHeight() * 10));
    const QImage plain = dom->rasterImage().copy(rows);
    dom->flashArmChip();
    ASSERT_TRUE(dom->renderRasterFrame());
    ASSERT_NE(dom->rasterImage().copy(rows), plain) << "the banner stands over the rows";

    const testkit::MachineClockStep set(-3600000);
    steady.step(2000);
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->rasterImage().copy(rows), plain) << "the banner is gone";
}
