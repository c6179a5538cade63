// The volume profile: buckets, the point of control's tie to the low, the value area's growth
// upwards on a tie, a degenerate range; the panel over a real engine's bars and live trades.
#include "desk/VolumeProfile.h"
#include "desk/VolumeProfileWindow.h"

#include "DeskTestKit.h"
#include "desk/DeskBars.h"
#include "engine_bridge/EngineHandle.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <string>

#include "KeptPictures.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "core/Translation.h"
#include "render/tests/TextRecorder.h"

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

QuorvaneBar bar(double low, double high, double volume, double close = 0) {
    QuorvaneBar b{};
    b.low = low;
    b.high = high;
    b.open = low;
    b.close = close > 0 ? close : high;
    b.volume = volume;
    return b;
}

} // namespace

TEST(VolumeProfileMath, Cases) {
    // Range 100..130: one point per bucket.
    const auto frame = [](std::vector<QuorvaneBar> bars) {
        bars.push_back(bar(100, 100.5, 0));
        bars.push_back(bar(129.5, 130, 0));
        return computeVolumeProfile(bars);
    };
    {
        SCOPED_TRACE("a bar spanning the range adds volume / 30 everywhere; the high falls in bucket 29");
        const VolumeProfile p = frame({bar(100, 130, 300)});
        for (double v : p.buckets)
            EXPECT_DOUBLE_EQ(v, 10);
        EXPECT_EQ(p.poc, 0) << "every bucket ties: the lowest wins";
        EXPECT_DOUBLE_EQ(p.total, 300);
        EXPECT_EQ(p.valueLow, 0);
        EXPECT_EQ(p.valueHigh, 20) << "grows upwards until 70% is reached";
    }
    {
        SCOPED_TRACE("equal neighbours grow upwards; the area may hold more than 70%");
        const VolumeProfile p = frame({bar(110.2, 110.8, 40), bar(109.2, 109.8, 30), bar(111.2, 111.8, 30)});
        EXPECT_EQ(p.poc, 10);
        EXPECT_EQ(p.valueHigh, 11);
        EXPECT_EQ(p.valueLow, 10);
        EXPECT_DOUBLE_EQ(p.pocPrice(), 110.5);
    }
    {
        SCOPED_TRACE("a point of control holding 70% alone");
        const VolumeProfile p = frame({bar(120.2, 120.8, 80), bar(101.2, 101.8, 20)});
        EXPECT_EQ(p.poc, 20);
        EXPECT_EQ(p.valueHigh, 20);
        EXPECT_EQ(p.valueLow, 20);
    }
    {
        SCOPED_TRACE("two largest buckets: the lower one");
        const VolumeProfile p = frame({bar(125.2, 125.8, 50), bar(105.2, 105.8, 50)});
        EXPECT_EQ(p.poc, 5);
    }
    {
        SCOPED_TRACE("no range anywhere");
        const VolumeProfile p = computeVolumeProfile({bar(100, 100, 50), bar(100, 100, 70)});
        EXPECT_DOUBLE_EQ(p.high, 101);
        EXPECT_DOUBLE_EQ(p.total, 0);
    }
    {
        SCOPED_TRACE("a coin under a cent: its range is a few ten-millionths, not no range");
        // 0.0000098..0.0000102 over 30 buckets of 4e-7 / 30: 80 in bucket 15, 10 in each of 7 and 8.
        const VolumeProfile p = computeVolumeProfile({bar(0.0000098, 0.00000981, 0), bar(0.00001019, 0.0000102, 0),
                                                      bar(0.000010002, 0.000010008, 80), bar(0.0000099, 0.00000991, 20)});
        EXPECT_DOUBLE_EQ(p.high, 0.0000102);
        EXPECT_EQ(p.poc, 15);
        EXPECT_DOUBLE_EQ(p.buckets[7], 10);
        EXPECT_DOUBLE_EQ(p.buckets[8], 10);
        EXPECT_EQ(p.valueLow, 15) << "80% in the point of control alone";
        EXPECT_EQ(p.valueHigh, 15);
        EXPECT_NEAR(p.pocPrice(), 0.0000098 + 15.5 * 0.0000004 / 30, 1e-15);
        EXPECT_DOUBLE_EQ(computeVolumeProfile({bar(0.00001234, 0.00001234, 50)}).high, 1.00001234)
            << "and a coin that never moved is still flat";
    }
    {
        SCOPED_TRACE("a penny stock whose buckets are a cent each: a price on a bucket's edge is in that bucket");
        // 100.00..100.30: bucket i covers 100.00 + i cents up to the next cent. 100.21 - 100 over
        // a width of 0.3 / 30 comes out a hair under 21 in doubles, and so did 100.07's 7.
        const VolumeProfile p = computeVolumeProfile({bar(100.00, 100.005, 0), bar(100.295, 100.30, 0),
                                                      bar(100.21, 100.215, 90), bar(100.07, 100.075, 60)});
        EXPECT_DOUBLE_EQ(p.buckets[21], 90);
        EXPECT_DOUBLE_EQ(p.buckets[20], 0);
        EXPECT_DOUBLE_EQ(p.buckets[7], 60);
        EXPECT_DOUBLE_EQ(p.buckets[6], 0);
        EXPECT_EQ(p.poc, 21);
        EXPECT_NEAR(p.pocPrice(), 100.215, 1e-9);
        EXPECT_EQ(p.valueHigh, 29) << "90 of 150 is under 70%: the empty buckets above tie and come first";
        EXPECT_EQ(p.valueLow, 7);
    }
    EXPECT_EQ(computeVolumeProfile({}).poc, -1);
}

namespace {

class VolumeProfilePanel : public DeskTest {
protected:
    // The bars a minute apart, in the engine until the test ends.
    void ingestTimed(const QString& symbol, const std::vector<QuorvaneBar>& bars) {
        std::vector<QuorvaneBar> timed = bars;
        for (std::size_t i = 0; i < timed.size(); ++i)
            timed[i].time = 1786530000 + std::int64_t(i) * 60;
        ingestBars(symbol, timed);
    }
};

} // namespace

TEST_F(VolumeProfilePanel, WaitingThenProfileAndTheLiveMarker) {
    EngineHandle engine;
    VolumeProfileWindow panel(&engine, nullptr);
    panel.onSymbolChanged(QStringLiteral("DESKVP"));
    panel.resize(360, 420);
    panel.show();
    QApplication::processEvents();
    QImage img = shot(panel);
    EXPECT_EQ(countNear(img, img.rect(), kAccent, 20), 0) << "waiting: no point of control";

    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < 40; ++i)
        bars.push_back(bar(100 + (i % 10), 101 + (i % 10), i % 10 == 4 ? 500 : 50, 104.5));
    ingestTimed(QStringLiteral("DESKVP"), bars);
    panel.onTick();
    ASSERT_GT(panel.profile().total, 0);
    EXPECT_DOUBLE_EQ(panel.lastPrice(), 104.5) << "the last bar's close until a trade";
    img = shot(panel);
    EXPECT_GT(countNear(img, QRect(56, 44, 300, 360), kAccent, 20), 30) << "the point of control's bar";
    EXPECT_GT(countNear(img, QRect(56, 44, 300, 360), kLong, 20), 30) << "the value area";

    panel.setLastTrade(QStringLiteral("NQ"), 101.0, 1, true);
    EXPECT_DOUBLE_EQ(panel.lastPrice(), 104.5) << "another root's trade";
    panel.onSymbolChanged(QStringLiteral("ES"));
    panel.onSymbolChanged(QStringLiteral("DESKVP"));
    panel.setLastTrade(QStringLiteral("DESKVP"), 100.5, 1, false);
    EXPECT_DOUBLE_EQ(panel.lastPrice(), 100.5);
    panel.onTick();
    EXPECT_DOUBLE_EQ(panel.lastPrice(), 100.5) << "the live price survives a recompute";
    img = shot(panel);
    // Below the point of control the marker and its tag are short.
    const int y = int((panel.profile().high - 100.5) / (panel.profile().high - panel.profile().low) * (420 - 66)) + 44;
    EXPECT_GT(countNear(img, QRect(360 - 72, y - 9, 56, 18), kShort, 20), 100);
}

// The line under the profile counts the bars the profile was built from, which a young series
// holds fewer of than the eighty read, and its buckets, each in the trader's language.
TEST_F(VolumeProfilePanel, TheFooterCountsTheBarsItWasBuiltFromInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        int bars;
        const char* locale;
        const char* counts; // the footer after its volume
    };
    const Said cases[] = {
        {40, "en", "  \u00b7  40 bars  \u00b7  30 buckets"},
        {1, "en", "  \u00b7  1 bar  \u00b7  30 buckets"},
        {1, "de", "  \u00b7  1 Bar  \u00b7  30 Buckets"},
        {2, "de", "  \u00b7  2 Bars  \u00b7  30 Buckets"},
        {5, "de", "  \u00b7  5 Bars  \u00b7  30 Buckets"},
        {11, "de", "  \u00b7  11 Bars  \u00b7  30 Buckets"},
        {1, "ar",
         "  \u00b7  \u0634\u0645\u0639\u0629 \u0648\u0627\u062d\u062f\u0629  \u00b7  30 "
         "\u0634\u0631\u064a\u062d\u0629\u064b"},
        {2, "ar", "  \u00b7  \u0634\u0645\u0639\u062a\u0627\u0646  \u00b7  30 \u0634\u0631\u064a\u062d\u0629\u064b"},
        {5, "ar", "  \u00b7  5 \u0634\u0645\u0648\u0639  \u00b7  30 \u0634\u0631\u064a\u062d\u0629\u064b"},
        {11, "ar", "  \u00b7  11 \u0634\u0645\u0639\u0629\u064b  \u00b7  30 \u0634\u0631\u064a\u062d\u0629\u064b"},
        {1, "ja", "  \u00b7  1 \u672c  \u00b7  30 \u533a\u5206"},
        {11, "ja", "  \u00b7  11 \u672c  \u00b7  30 \u533a\u5206"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.bars));
        const QString symbol =
            (QStringLiteral("DESKVP") + QChar(u'A' + c.bars % 26) + QString::fromLatin1(c.locale)).toUpper();
        std::vector<QuorvaneBar> bars;
        for (int i = 0; i < c.bars; ++i)
            bars.push_back(bar(100 + (i % 10), 101 + (i % 10), 50));
        ingestTimed(symbol, bars);
        setCurrentLocale(QString::fromLatin1(c.locale));
        EngineHandle engine;
        VolumeProfileWindow panel(&engine, nullptr);
        panel.onSymbolChanged(symbol);
        panel.onTick();
        ASSERT_GT(panel.profile().total, 0);
        const QString footer = panel.footerLine();
        EXPECT_EQ(footer.section(QStringLiteral("  \u00b7  "), 0, 0), QStringLiteral("\u03a3V %1").arg(50 * c.bars));
        EXPECT_TRUE(footer.endsWith(QString::fromUtf8(c.counts))) << footer.toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
}

// The last price at the value area's high or low: its tag, drawn over that edge's label, leaves
// the label readable beside it, on either desk and at the sizes the panel opens at.
TEST_F(VolumeProfilePanel, TheLastPricesTagLeavesTheValueAreasLabelsReadable) {
    const i18n_testing::EnglishAfterScope english;
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < 40; ++i)
        bars.push_back(bar(100 + (i % 10), 101 + (i % 10), i % 10 == 4 ? 500 : 50, 104.5));
    ingestTimed(QStringLiteral("DESKVPTAG"), bars);
    for (const char* locale : {"en", "ar"})
        for (const QSize size : {QSize(1000, 600), QSize(360, 420)})
            for (const bool atHigh : {true, false}) {
                SCOPED_TRACE(std::string(locale) + " " + std::to_string(size.width()) +
                             (atHigh ? " at the value area's high" : " at its low"));
                setCurrentLocale(QString::fromLatin1(locale));
                EngineHandle engine;
                VolumeProfileWindow panel(&engine, nullptr);
                panel.onSymbolChanged(QStringLiteral("DESKVPTAG"));
                panel.resize(size);
                panel.onTick();
                const VolumeProfile& vp = panel.profile();
                ASSERT_GT(vp.total, 0);
                const double edge =
                    atHigh ? vp.low + (vp.valueHigh + 1) * vp.width() : vp.low + vp.valueLow * vp.width();
                panel.setLastTrade(QStringLiteral("DESKVPTAG"), edge, 1, true);
                const testkit::PaintedPage page = testkit::paintedPage(&panel);
                testkit::keepPicture(shot(panel), QStringLiteral("volume-profile-tag-%1-%2-%3.png")
                                                      .arg(QLatin1String(locale))
                                                      .arg(size.width())
                                                      .arg(atHigh ? QLatin1String("vah") : QLatin1String("val")));
                const QString name = atHigh ? QStringLiteral("VAH") : QStringLiteral("VAL");
                const auto label = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                                [&](const testkit::PaintedRun& r) { return r.text.startsWith(name); });
                ASSERT_NE(label, page.runs.cend()) << "the edge's label";
                for (const testkit::PaintedFill& f : page.fills) {
                    const QRectF over = f.rect.intersected(label->box);
                    EXPECT_FALSE(f.order > label->order && over.width() > 1.5 && over.height() > 2.5)
                        << label->text.toStdString() << " under a fill at x " << f.rect.left() << ", y "
                        << f.rect.top();
                }
                EXPECT_TRUE(QRectF(panel.rect()).contains(label->box)) << "inside the panel";
                setCurrentLocale(QStringLiteral("en"));
            }
}

TEST(VolumeProfileTrades, ContractsOfTheRootMoveTheMarker) {
    EngineHandle engine;
    VolumeProfileWindow panel(&engine, nullptr);
    EXPECT_EQ(panel.symbol(), QStringLiteral("ES"));
    panel.setLastTrade(QStringLiteral("ESH6"), 5000.25, 1, true);
    EXPECT_DOUBLE_EQ(panel.lastPrice(), 5000.25);
    panel.setLastTrade(QStringLiteral("ES"), 0, 1, true);
    EXPECT_DOUBLE_EQ(panel.lastPrice(), 5000.25) << "a print of no price";
}

// Crude through zero and a calendar spread trade below it: the profile's last price stands
// there, from the last bar's close and from a live print, and its tag is painted in the plot. A
// share never prints below zero, so such a print leaves its marker where it was.
TEST_F(VolumeProfilePanel, AMarketBelowZeroKeepsItsLastPriceMarker) {
    const struct {
        const char* symbol;
        double low, close, print;
        bool printTaken;
    } cases[] = {
        {"CLK0", -40.0, -37.5, -38.25, true},
        {"CLM6-CLN6", -1.0, -0.35, -0.6, true},
        {"DESKVPNEG", 1.0, 4.0, -2.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        std::vector<QuorvaneBar> bars;
        for (int i = 0; i < 20; ++i) {
            QuorvaneBar b = bar(c.low + (i % 5) * 0.5, c.low + (i % 5) * 0.5 + 1.0, i % 5 == 2 ? 400 : 60);
            b.close = c.close;
            bars.push_back(b);
        }
        ingestTimed(symbol, bars);
        EngineHandle engine;
        VolumeProfileWindow panel(&engine, nullptr);
        panel.onSymbolChanged(symbol);
        panel.resize(360, 420);
        panel.show();
        QApplication::processEvents();
        ASSERT_GT(panel.profile().total, 0);
        EXPECT_DOUBLE_EQ(panel.lastPrice(), c.close) << "the last bar's close";
        panel.setLastTrade(symbol, c.print, 1, false);
        const double last = c.printTaken ? c.print : c.close;
        EXPECT_DOUBLE_EQ(panel.lastPrice(), last);
        const VolumeProfile& vp = panel.profile();
        const int y = int((vp.high - last) / (vp.high - vp.low) * (420 - 66)) + 44;
        const QColor tag = last < vp.pocPrice() ? kShort : kLong;
        const QImage img = shot(panel);
        EXPECT_GT(countNear(img, QRect(360 - 72, y - 9, 56, 18), tag, 20), 100) << "the last price's tag";
    }
}

// A coin under a cent moves a few ten-millionths of a dollar over the bars the profile reads:
// its point of control stands where its volume traded and reads in the coin's own decimals.
TEST_F(VolumeProfilePanel, ACoinUnderACentHasItsVolumeWhereItTraded) {
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < 40; ++i) {
        // The bars' lows step 0.0000098, 0.00000981, ... and each is 0.00000001 tall, the top one
        // reaching 0.0000102; bar 21 (0.00001001..0.00001002) trades ten times the others.
        const double low = 0.0000098 + i * 0.0000004 / 40;
        bars.push_back(bar(low, low + 0.00000001, i == 21 ? 500 : 50, 0.00001005));
    }
    ingestTimed(QStringLiteral("SHIBUSDT"), bars);
    EngineHandle engine;
    VolumeProfileWindow panel(&engine, nullptr);
    panel.onSymbolChanged(QStringLiteral("SHIBUSDT"));
    panel.resize(360, 420);
    panel.show();
    QApplication::processEvents();
    const VolumeProfile& vp = panel.profile();
    ASSERT_GT(vp.total, 0);
    EXPECT_DOUBLE_EQ(vp.low, 0.0000098);
    EXPECT_NEAR(vp.high, 0.0000102, 1e-15);
    // Worked by hand: buckets of 0.0000004 / 30; bar 21 puts 250 in each of buckets 15 and 16,
    // which hold 325 and 275 with their neighbours' shares; 70% of 2450 takes buckets 11 to 29.
    EXPECT_EQ(vp.poc, 15);
    EXPECT_DOUBLE_EQ(vp.total, 39 * 50 + 500);
    EXPECT_EQ(vp.valueLow, 11);
    EXPECT_EQ(vp.valueHigh, 29);
    testing_support::TextRecorder recorder(panel.width(), panel.height());
    {
        QPainter p(&recorder);
        panel.paintContentOnto(p);
    }
    const QStringList texts = recorder.snapshot().all();
    // The point of control, the value area's high, the scale's top and the last price's tag, each
    // whole: eight decimals are wider than the boxes an index's prices fill.
    for (const char* said : {"POC 0.00001001", "VAH 0.00001020", "0.00001020", "0.00001005"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(said))) << said << ": " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("\u2014"))) << "no price given up for the missing mark";
    const QStringList misfits = testkit::misfitCaptions(&panel);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
    const double row = (420 - 66) / 30.0;
    const QImage img = shot(panel);
    EXPECT_GT(countNear(img, QRect(56, 44 + int(row * (29 - 15)), 280, int(row) - 1), kAccent, 20), 30)
        << "the point of control's bar at bucket 15";
}
