// The EWMA volatility forecast against the reference (history, the square-root-of-time
// projection and the regime percentiles at two decays), the thirty-bar bound, a flat price, and
// the window over the engine's bars with its words and pixels.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QSpinBox>

#include <cmath>
#include <string>

#include "QuantFixture.h"
#include "core/Theme.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/VolForecastWindow.h"
#include "quant/ewma.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

TEST(EwmaForecast, MatchesTheReference) {
    std::vector<double> closes;
    for (const QuorvaneBar& b : fixtureBars("one_symbol.csv").value("AAPL"))
        closes.push_back(b.close);
    for (const QJsonValue& v : goldens().value("volForecast").toArray()) {
        const QJsonObject g = v.toObject();
        const ewma::Forecast f = ewma::compute(closes, g.value("lambda").toDouble(), g.value("h").toInt());
        expectSeries(f.history, g.value("history"), "history");
        expectSeries(f.forecast, g.value("forecast"), "forecast");
        for (const auto& [q, key] : {std::pair{0.25, "p25"}, {0.5, "p50"}, {0.75, "p75"}, {0.95, "p95"}})
            EXPECT_TRUE(near(ewma::percentile(f.history, q), g.value(key).toDouble())) << key;
    }
}

TEST(EwmaForecast, ThirtyBarsAndAFlatPrice) {
    EXPECT_TRUE(ewma::compute(std::vector<double>(29, 10.0), 0.94, 10).history.empty());
    std::vector<double> closes;
    for (int i = 0; i < 30; ++i)
        closes.push_back(100 + std::sin(i));
    const ewma::Forecast f = ewma::compute(closes, 0.94, 10);
    EXPECT_EQ(f.history.size(), 29u);
    ASSERT_EQ(f.forecast.size(), 10u);
    EXPECT_DOUBLE_EQ(f.forecast.back(), f.history.back() * std::sqrt(10.0));
    const ewma::Forecast flat = ewma::compute(std::vector<double>(40, 10.0), 0.94, 1);
    for (double v : flat.history)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(flat.forecast.size(), 1u);
}

// Two years of daily closes moving 1 % up and down in turn (log returns of ±a): the 20 returns
// that seed the average have mean 0 and variance a², and each step keeps a², so σ is a per day
// on every bar, a √252 a year and a √10 over ten days. The window reads the newest 250 days as
// held; thinned to 250, bars merged two or three days and some returns read 0.
TEST(VolForecastWindowTest, TwoYearsOfDailyBarsReadAsDays) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    const double a = 0.01;
    std::vector<QuorvaneBar> days;
    for (int i = 0; i < 550; ++i) {
        QuorvaneBar b{};
        b.time = 1700006400 + int64_t(i) * 86400;
        b.open = b.high = b.low = b.close = 100.0 * std::exp(i % 2 ? a : 0.0);
        b.volume = 1000;
        days.push_back(b);
    }
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("VFDAYS")), days);
    SymbolBus bus;
    VolForecastWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("VFDAYS"));
    ASSERT_EQ(w.forecast().history.size(), 249u);
    for (double sigma : w.forecast().history)
        ASSERT_NEAR(sigma, a, 1e-12);
    QColor colour;
    const QString sub = w.subtitle(&colour);
    EXPECT_EQ(sub, QString::fromUtf8("VFDAYS · σ 1.00%/d · 15.9%/yr · 10d→3.16% · λ=0.940")) << sub.toStdString();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("VFDAYS")), {});
    BarCache::instance().clearForTest();
}

TEST(VolForecastWindowTest, TheEnginesBarsAndTheWaitingNote) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    SymbolBus bus;
    VolForecastWindow w(&engine, &bus);
    const QJsonObject g = goldens().value("volForecast").toArray()[0].toObject();
    expectSeries(w.forecast().history, g.value("history"), "history");
    QColor colour;
    const QString sub = w.subtitle(&colour);
    EXPECT_TRUE(sub.startsWith(QStringLiteral("AAPL · σ "))) << sub.toStdString();
    EXPECT_TRUE(sub.endsWith(QStringLiteral(" · 10d→") +
                             QString::number(100 * w.forecast().history.back() * std::sqrt(10.0), 'f', 2) +
                             QStringLiteral("% · λ=0.940")))
        << sub.toStdString();
    const QImage img = painted(w, "quant-vol-forecast.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 60), QPoint(560, 620)), kTextPrimary, QColor(5, 5, 8)), 100)
        << "the history";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(580, 60), QPoint(950, 620)), kAccentMag, QColor(5, 5, 8)), 20)
        << "the forecast";

    bus.setSymbol(QStringLiteral("NONE"));
    EXPECT_TRUE(w.forecast().history.empty());
    EXPECT_EQ(w.subtitle(&colour), QStringLiteral("NONE · —"));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), {});
    BarCache::instance().clearForTest();
}

// The three rails' names stand apart even where the rails lie closer than a line of text: on a
// flat price all three are on the chart's floor, and on a quiet history p25 and p75 sit a few
// pixels apart. Their names were written over each other.
TEST(VolForecastWindowTest, TheRailNamesStandApart) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("STILL")), dayBars(0, 60, [](int) { return 42.5; }));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    SymbolBus bus;
    VolForecastWindow w(&engine, &bus);
    for (const char* symbol : {"STILL", "AAPL"}) {
        bus.setSymbol(QString::fromLatin1(symbol));
        ASSERT_FALSE(w.forecast().history.empty()) << symbol;
        const testing_support::RecordedTexts words = paintedWords(w);
        QList<QRectF> names;
        for (const testing_support::RecordedText& t : words.texts())
            if (t.text.startsWith(QStringLiteral("CALM p25")) || t.text.startsWith(QStringLiteral("STRESSED p75")) ||
                t.text.startsWith(QStringLiteral("CRISIS p95"))) {
                const QFontMetricsF fm(t.font);
                names.append(QRectF(t.pos.x(), t.pos.y() - fm.ascent(), t.width, fm.ascent() + fm.descent()));
            }
        ASSERT_EQ(names.size(), 3) << symbol << ": " << words.all().join(u'|').toStdString();
        for (qsizetype i = 0; i < names.size(); ++i)
            for (qsizetype j = i + 1; j < names.size(); ++j)
                EXPECT_FALSE(names[i].intersects(names[j])) << symbol << ": names " << i << " and " << j;
        painted(w, (std::string("quant-vol-rails-") + symbol + ".png").c_str());
    }
    BarCache::instance().clearForTest();
}
