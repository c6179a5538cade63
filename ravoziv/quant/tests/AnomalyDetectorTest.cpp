// The anomaly detector: rolling z-scores and flags against the reference at two settings, the
// scan's edges (bars never scored, the bar left out of its own window, flat windows, one record
// for price and volume together, bad closes) and the window over the engine's bars.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "QuantFixture.h"
#include "core/Theme.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/AnomalyDetectorWindow.h"
#include "quant/anomaly.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

TEST(AnomalyScan, MatchesTheReference) {
    std::vector<double> closes, volumes;
    for (const QuorvaneBar& b : fixtureBars("one_symbol.csv").value("AAPL")) {
        closes.push_back(b.close);
        volumes.push_back(b.volume);
    }
    for (const QJsonValue& v : goldens().value("anomaly").toArray()) {
        const QJsonObject g = v.toObject();
        const anomaly::Scan s =
            anomaly::scan(closes, volumes, g.value("window").toInt(), g.value("threshold").toDouble());
        expectSeries(s.scores, g.value("scores"), "score");
        EXPECT_EQ(s.scanned, g.value("scanned").toInt());
        const QJsonArray flags = g.value("flags").toArray();
        ASSERT_EQ(s.flags.size(), std::size_t(flags.size()));
        for (qsizetype i = 0; i < flags.size(); ++i) {
            const QJsonArray f = flags[i].toArray();
            EXPECT_EQ(s.flags[std::size_t(i)].index, f[0].toInt());
            EXPECT_EQ(s.flags[std::size_t(i)].kind, f[1].toInt());
            EXPECT_TRUE(near(s.flags[std::size_t(i)].peak, f[2].toDouble()));
        }
    }
}

TEST(AnomalyScan, Edges) {
    // Returns alternate +-1 % and volumes 1000/1100; bar 40 jumps 10 % on 5000, bar 45 only trades 5000.
    std::vector<double> closes{100}, volumes{1000};
    for (int i = 1; i < 60; ++i) {
        closes.push_back(closes.back() * (i == 40 ? 1.10 : i % 2 ? 1.01 : 1 / 1.01));
        volumes.push_back(i == 40 || i == 45 ? 5000 : i % 2 ? 1100 : 1000);
    }
    const anomaly::Scan s = anomaly::scan(closes, volumes, 30, 3.0);
    ASSERT_TRUE(s.hasData);
    EXPECT_EQ(s.scanned, 60 - 30 - 1);
    for (int i = 0; i <= 30; ++i)
        EXPECT_EQ(s.scores[std::size_t(i)], 0.0) << "bar " << i << " is never scored";
    ASSERT_GE(s.flags.size(), 2u);
    EXPECT_EQ(s.flags[0].index, 40);
    EXPECT_EQ(s.flags[0].kind, anomaly::Both) << "one record for both";
    EXPECT_EQ(s.flags[0].peak, s.scores[40]);
    EXPECT_EQ(s.flags[1].index, 45) << "the jump is in the window after it, so only the volume stands out";
    EXPECT_EQ(s.flags[1].kind, anomaly::Volume);

    // A flat window gives z 0 whatever comes next; the bar itself is not in its own window.
    std::vector<double> flatC(40, 50.0), flatV(40, 700.0);
    flatC[35] = 80;
    flatV[35] = 9000;
    const anomaly::Scan flat = anomaly::scan(flatC, flatV, 30, 1.0);
    EXPECT_EQ(flat.scores[35], 0.0);
    EXPECT_TRUE(flat.flags.empty() || flat.flags.front().index > 35);

    // A close at or below zero gives a return of 0 for its bar and the next.
    std::vector<double> bad(40, 50.0), vols(40, 700.0);
    for (int i = 0; i < 40; ++i)
        bad[std::size_t(i)] = 50 + (i % 2);
    bad[36] = 0;
    const anomaly::Scan b = anomaly::scan(bad, vols, 30, 1.0);
    EXPECT_FALSE(std::isnan(b.scores[36]) || std::isnan(b.scores[37]));
    EXPECT_FALSE(anomaly::scan(std::vector<double>(34, 1.0), std::vector<double>(34, 1.0), 30, 3).hasData);
}

TEST(AnomalyDetectorWindowTest, ScansTheEnginesBars) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    std::vector<QuorvaneBar> few = dayBars(0, 34, [](int d) { return 10.0 + d; });
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("SPY")), few);
    SymbolBus bus;
    AnomalyDetectorWindow w(&engine, &bus);
    const QJsonObject g = goldens().value("anomaly").toArray()[0].toObject();
    ASSERT_TRUE(w.scan().hasData);
    EXPECT_EQ(w.scan().scanned, 209);
    EXPECT_EQ(w.scan().flags.size(), std::size_t(g.value("flags").toArray().size()));
    QColor colour;
    EXPECT_EQ(w.status(&colour), QStringLiteral("FLAGGED · 240 BARS"));
    EXPECT_EQ(colour, kShort);
    w.windowBox()->setValue(10);
    w.thresholdBox()->setValue(2.0);
    const QImage img = painted(w, "quant-anomaly.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 80), QPoint(940, 130)), kAccentMag, kBgChart), 40) << "the scores";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 140), QPoint(160, 500)), kShort, kBg), 20) << "PRICE rows";

    w.symbolField()->setText(QStringLiteral(" spy "));
    w.windowBox()->setValue(30);
    w.onParamsChanged();
    EXPECT_EQ(w.symbol(), QStringLiteral("SPY"));
    EXPECT_FALSE(w.scan().hasData);
    EXPECT_EQ(w.emptyText(), QStringLiteral("NOT ENOUGH BARS (34/need 35) for SPY…"));
    EXPECT_EQ(w.status(&colour), QStringLiteral("NO DATA"));
    EXPECT_TRUE(w.fields().isEmpty());
    w.symbolField()->clear();
    w.onParamsChanged();
    EXPECT_EQ(w.symbol(), QStringLiteral("AAPL"));
    bus.setSymbol(QStringLiteral("SPY"));
    EXPECT_EQ(w.symbolField()->text(), QStringLiteral("SPY"));
    BarCache::instance().clearForTest();
}

// A flagged 6E close is written with the fifth decimal of its tick, as the chart writes it: two
// decimals made every row of a euro future read 1.08 or 1.10.
TEST(AnomalyDetectorWindowTest, AFlaggedCloseIsWrittenAsTheSymbolsPrice) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    const auto close = [](int d) { return d == 50 ? 1.09537 : 1.08 + 0.0002 * std::sin(d * 0.9); };
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("6E")), dayBars(0, 60, close));
    SymbolBus bus;
    AnomalyDetectorWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("6E"));
    ASSERT_TRUE(w.scan().hasData);
    ASSERT_TRUE(std::any_of(w.scan().flags.cbegin(), w.scan().flags.cend(),
                            [](const anomaly::Flag& f) { return f.index == 50; }));
    const testing_support::RecordedTexts texts = paintedWords(w);
    EXPECT_TRUE(texts.says(QStringLiteral("1.09537"))) << texts.all().join('|').toStdString();
    BarCache::instance().clearForTest();
}

// Flagged rows run newest first from y 165 (the 37-pixel header 28 down, two banners and the
// column titles) in 16-pixel steps, each drawn only while its bottom is within the top 62 % of
// the body; the rest are dropped. Every flag here is a volume spike, so each row's KIND is
// magenta and the close chart's orange banner below the last row is not mistaken for one.
TEST(AnomalyDetectorWindowTest, RowsPastTheCutoffAreDropped) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    std::vector<QuorvaneBar> bars = dayBars(0, 250, [](int d) { return d % 2 ? 101.0 : 100.0; });
    for (std::size_t i = 0; i < bars.size(); ++i)
        bars[i].volume = i >= 40 && i % 5 == 0 ? 5000 : i % 2 ? 1100 : 1000;
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("SPIKE")), bars);
    SymbolBus bus;
    AnomalyDetectorWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("SPIKE"));
    w.thresholdBox()->setValue(1.5);
    ASSERT_GE(w.scan().flags.size(), 20u);
    for (const anomaly::Flag& f : w.scan().flags)
        ASSERT_EQ(f.kind, anomaly::Volume) << f.index;
    const auto rowsFitting = [](int height) {
        const int bottom = 37 + 28 + int(std::floor(0.62 * (height - 1 - 37 - 44)));
        int rows = 0;
        while (165 + 16 * rows + 16 <= bottom)
            ++rows;
        return rows;
    };
    const struct { int height, rows; } cases[] = {{269, 0}, {270, 1}, {294, 1}, {295, 2}, {640, 15}};
    for (const auto& c : cases) {
        ASSERT_EQ(rowsFitting(c.height), c.rows) << c.height;
        const QImage img = paintedAt(w, 700, c.height);
        const auto kindInk = [&img](int row) {
            const int y = 165 + 16 * row;
            return pixelsLike(img, QRect(QPoint(110, y), QPoint(161, y + 15)), kAccentMag, kBg);
        };
        for (int row = 0; row < c.rows; ++row)
            EXPECT_GT(kindInk(row), 5) << c.height << " row " << row;
        EXPECT_EQ(kindInk(c.rows), 0) << c.height << ": the first row past the cutoff";
    }
    BarCache::instance().clearForTest();
}

// Two years of daily bars at a standing price, the volume 900 and 1100 in turn, and 2000 on the
// newest day: against the 30 days before it (mean 1000, deviation 100) that day is a volume spike
// of z 10 and the only flag. The window reads the newest 250 days as held; thinned to 250, each
// bar summed two or three days, so the flag read a volume of 4000 at z 3.2 against sums of 2000
// and 3000.
TEST(AnomalyDetectorWindowTest, TwoYearsOfDailyBarsAreScannedAsDays) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    std::vector<QuorvaneBar> days;
    for (int i = 0; i < 600; ++i) {
        QuorvaneBar b{};
        b.time = 1700006400 + int64_t(i) * 86400;
        b.open = b.high = b.low = b.close = 100.0;
        b.volume = i == 599 ? 2000.0 : i % 2 ? 1100.0 : 900.0;
        days.push_back(b);
    }
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("ADDAYS")), days);
    SymbolBus bus;
    AnomalyDetectorWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("ADDAYS"));
    ASSERT_TRUE(w.scan().hasData);
    EXPECT_EQ(w.barsReceived(), 250);
    EXPECT_EQ(w.scan().scanned, 250 - 30 - 1);
    ASSERT_EQ(w.scan().flags.size(), 1u);
    const anomaly::Flag& spike = w.scan().flags.front();
    EXPECT_EQ(spike.index, 249);
    EXPECT_EQ(spike.kind, anomaly::Volume);
    EXPECT_NEAR(spike.peak, 10.0, 1e-9);
    EXPECT_EQ(spike.volume, 2000.0);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("ADDAYS")), {});
    BarCache::instance().clearForTest();
}
