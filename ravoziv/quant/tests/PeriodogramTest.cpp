// The periodogram: DFT power against the reference to 1e-12 at four chosen lengths, how many
// returns a length and a bar count give, a pure eight-bar cycle, a flat price, the verdict's
// bounds, and the window over the engine's bars with its pixels.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

#include "QuantFixture.h"
#include "core/Theme.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/FftPeriodogramWindow.h"
#include "quant/periodogram.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

namespace {

std::vector<double> cycleCloses(int count, int period) {
    std::vector<double> closes;
    for (int i = 0; i < count; ++i)
        closes.push_back(100.0 * std::exp(0.02 * std::sin(2 * M_PI * i / period)));
    return closes;
}

} // namespace

TEST(PeriodogramSpectrum, PowerMatchesTheReference) {
    std::vector<double> all;
    for (const QuorvaneBar& b : fixtureBars("one_symbol.csv").value("AAPL"))
        all.push_back(b.close);
    for (const QJsonValue& v : goldens().value("periodogram").toArray()) {
        const QJsonObject g = v.toObject();
        const int N = g.value("N").toInt();
        const std::size_t take = std::min(all.size(), std::size_t(N + 5));
        const periodogram::Spectrum s = periodogram::compute(std::vector<double>(all.end() - take, all.end()), N);
        EXPECT_EQ(s.n, g.value("n").toInt()) << N;
        EXPECT_EQ(s.peak, g.value("peak").toInt()) << N;
        EXPECT_EQ(s.second, g.value("second").toInt()) << N;
        EXPECT_TRUE(near(s.share, g.value("share").toDouble(), 1e-12)) << N;
        const QJsonArray power = g.value("power").toArray();
        ASSERT_EQ(s.power.size(), std::size_t(power.size()));
        for (qsizetype k = 0; k < power.size(); ++k)
            EXPECT_TRUE(near(s.power[std::size_t(k)], power[k].toDouble(), 1e-12)) << N << " bin " << k;
    }
}

TEST(PeriodogramSpectrum, ReturnsForALengthAndBars) {
    const struct {
        int bars, length, n;
    } cases[] = {{133, 128, 128}, {149, 144, 128}, {261, 256, 256}, {20, 256, 16}, {32, 128, 16}, {33, 128, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(periodogram::returnsFor(c.bars, c.length), c.n) << c.bars << " bars, N " << c.length;
    EXPECT_EQ(periodogram::compute(std::vector<double>(19, 10.0), 128).n, 0) << "under 20 bars";
    const periodogram::Spectrum sixteen = periodogram::compute(cycleCloses(20, 5), 16);
    EXPECT_EQ(sixteen.power.size(), 8u);
}

TEST(PeriodogramSpectrum, AnEightBarCyclePeaksAtBinSixteen) {
    const periodogram::Spectrum s = periodogram::compute(cycleCloses(133, 8), 128);
    ASSERT_EQ(s.n, 128);
    EXPECT_EQ(s.peak, 16);
    EXPECT_DOUBLE_EQ(periodogram::period(s.n, s.peak), 8.0);
    EXPECT_GT(s.share, 95.0);
    const periodogram::Spectrum flat = periodogram::compute(std::vector<double>(133, 50.0), 128);
    EXPECT_EQ(flat.peak, 0);
    EXPECT_EQ(flat.second, 0);
    EXPECT_EQ(flat.share, 0.0);
}

TEST(PeriodogramSpectrum, VerdictBounds) {
    QColor c;
    EXPECT_EQ(FftPeriodogramWindow::verdictFor(25.0001, &c), QStringLiteral("STRONG CYCLE"));
    EXPECT_EQ(FftPeriodogramWindow::verdictFor(25.0, &c), QStringLiteral("MODERATE"));
    EXPECT_EQ(c, kAccentMag);
    EXPECT_EQ(FftPeriodogramWindow::verdictFor(10.0, &c), QStringLiteral("NEAR-FLAT"));
}

TEST(FftPeriodogramWindowTest, TheEnginesCycleAndTheEmptyState) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    const std::vector<double> closes = cycleCloses(133, 8);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")),
                      dayBars(0, 133, [&](int d) { return closes[std::size_t(d)]; }));
    SymbolBus bus;
    FftPeriodogramWindow w(&engine, &bus);
    EXPECT_EQ(w.spectrum().peak, 16);
    QColor colour;
    EXPECT_TRUE(w.status(&colour).startsWith(QStringLiteral("AAPL · STRONG CYCLE · 8.0 bars (k=16) · ")));
    EXPECT_EQ(colour, kLong);
    const QImage img = painted(w, "quant-fft-periodogram.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 90), QPoint(950, 600)), kAccentMag, QColor(5, 5, 8)), 100)
        << "the peak bar";

    bus.setSymbol(QStringLiteral("ZZZ"));
    EXPECT_EQ(w.status(&colour), QStringLiteral("ZZZ · —"));
    const QImage empty = painted(w, "quant-fft-periodogram-empty.png");
    EXPECT_EQ(pixelsLike(empty, QRect(QPoint(10, 90), QPoint(950, 600)), kAccentMag, kBgCard), 0);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), {});
    BarCache::instance().clearForTest();
}

// Two years of daily closes on an eight-day cycle: the newest 128 returns peak at bin 16, eight
// days. The window reads the newest 133 days as held; thinned to 133, a bar stood for four or
// five days and the peak read a cycle of 2.3 bars (k=56).
TEST(FftPeriodogramWindowTest, TwoYearsOfDailyBarsTellTheCycleInDays) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    const std::vector<double> closes = cycleCloses(600, 8);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("FTDAYS")),
                      dayBars(0, 600, [&](int d) { return closes[std::size_t(d)]; }));
    SymbolBus bus;
    FftPeriodogramWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("FTDAYS"));
    EXPECT_EQ(w.spectrum().n, 128);
    EXPECT_EQ(w.spectrum().peak, 16);
    EXPECT_DOUBLE_EQ(periodogram::period(w.spectrum().n, w.spectrum().peak), 8.0);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("FTDAYS")), {});
    BarCache::instance().clearForTest();
}

// A halted symbol's bars are held and do not move: the window says there is no cycle to find
// instead of waiting for bars it already has; a symbol still short of bars keeps waiting, and
// one that only stood still early on is read as it moves.
TEST(FftPeriodogramWindowTest, AStillSymbolIsToldApartFromOneAwaitingBars) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("HALTED")), dayBars(0, 200, [](int) { return 42.5; }));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("LISTED")),
                      dayBars(0, 12, [](int d) { return 10.0 + std::sin(d); }));
    const std::vector<double> cycle = cycleCloses(133, 8);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("WOKE")),
                      dayBars(0, 150, [&](int d) { return d < 40 ? 42.5 : cycle[std::size_t(d - 40)]; }));
    SymbolBus bus;
    FftPeriodogramWindow w(&engine, &bus);
    const struct {
        const char* symbol;
        const char* note; // nullptr: a spectrum is drawn
    } cases[] = {
        {"HALTED", "HALTED has not moved: no cycle to find"},
        {"LISTED", "Awaiting bars for LISTED…"},
        {"WOKE", nullptr},
    };
    for (const auto& c : cases) {
        bus.setSymbol(QString::fromLatin1(c.symbol));
        const auto words = paintedWords(w);
        EXPECT_EQ(words.contains(QString::fromUtf8(c.note ? c.note : "")), c.note != nullptr) << c.symbol;
        for (const char* other : {"has not moved", "Awaiting bars"})
            if (!c.note || !QString::fromUtf8(c.note).contains(QLatin1String(other)))
                for (const auto& t : words.texts())
                    EXPECT_FALSE(t.text.contains(QLatin1String(other))) << c.symbol << ": " << t.text.toStdString();
    }
    for (const char* s : {"HALTED", "LISTED", "WOKE"})
        engine.ingestBars(EngineHandle::seedForKey(QString::fromLatin1(s)), {});
    BarCache::instance().clearForTest();
}
