// CUSUM change points: the sums and points against the reference at three settings, the scan's
// edges (the bars needed, a step in the mean, restarting after a point, a flat series, ties in
// the state) and the window over the engine's bars with its words and pixels.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

#include "QuantFixture.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/CusumWindow.h"
#include "quant/cusum.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

namespace {

std::vector<double> aaplCloses() {
    std::vector<double> closes;
    for (const QuorvaneBar& b : fixtureBars("one_symbol.csv").value("AAPL"))
        closes.push_back(b.close);
    return closes;
}

// 60 returns of +-1 %, then `rising` returns of +4 %.
std::vector<double> stepCloses(int rising) {
    std::vector<double> c{100.0};
    for (int i = 0; i < 60; ++i)
        c.push_back(c.back() * std::exp(i % 2 ? -0.01 : 0.01));
    for (int i = 0; i < rising; ++i)
        c.push_back(c.back() * std::exp(0.04));
    return c;
}

std::vector<int> intsOf(const QJsonValue& v) {
    std::vector<int> out;
    for (const QJsonValue& x : v.toArray())
        out.push_back(x.toInt());
    return out;
}

} // namespace

TEST(CusumScan, MatchesTheReference) {
    const std::vector<double> closes = aaplCloses();
    for (const QJsonValue& v : goldens().value("cusum").toArray()) {
        const QJsonObject g = v.toObject();
        const cusum::Run r =
            cusum::run(closes, g.value("k").toDouble(), g.value("h").toDouble(), g.value("window").toInt());
        expectSeries(r.plus, g.value("plus"), "S+");
        expectSeries(r.minus, g.value("minus"), "S-");
        EXPECT_EQ(r.points, intsOf(g.value("points"))) << g.value("window").toInt();
        EXPECT_TRUE(near(r.sigma, g.value("sigma").toDouble()));
        EXPECT_TRUE(near(r.threshold, g.value("threshold").toDouble()));
    }
}

TEST(CusumScan, Edges) {
    const std::vector<double> flat65(65, 42.0);
    EXPECT_TRUE(cusum::run(std::vector<double>(64, 42.0), 0.5, 5, 60).plus.empty()) << "64 bars are too few";
    const cusum::Run flat = cusum::run(flat65, 0.5, 5, 60);
    ASSERT_EQ(flat.plus.size(), 64u) << "65 bars give 64 returns";
    EXPECT_DOUBLE_EQ(flat.sigma, 1e-6) << "the variance floor";
    EXPECT_TRUE(flat.points.empty());
    EXPECT_EQ(cusum::classify(flat), cusum::State::Stable);

    // The step: the first crossing is return 61 (0.035 + 0.035 > 5 x 0.01), closed by bar 62; the
    // sums restart and, with fewer than a window of returns after it, the old reference holds.
    const cusum::Run step = cusum::run(stepCloses(10), 0.5, 5, 60);
    EXPECT_EQ(step.points, (std::vector<int>{62, 64, 66, 68, 70}));
    EXPECT_EQ(step.plus[59], 0.0) << "the reference window is not scanned";
    EXPECT_GT(step.plus[61], step.threshold);
    EXPECT_NEAR(step.plus[62], 0.035, 1e-4) << "restarted from zero";
    EXPECT_NEAR(step.sigma, 0.01, 1e-4) << "no whole window after the points: the old sigma stays";

    // A whole window after a point re-estimates over it: the steady rise becomes the new normal.
    const cusum::Run longer = cusum::run(stepCloses(70), 0.5, 5, 60);
    ASSERT_FALSE(longer.points.empty());
    EXPECT_EQ(longer.points.front(), 62);
    EXPECT_LT(longer.sigma, 1e-3) << "sigma of the constant 4 % returns, floored";

    cusum::Run tie;
    tie.threshold = 1.0;
    tie.lastPlus = tie.lastMinus = 0.8;
    EXPECT_EQ(cusum::classify(tie), cusum::State::UpShift) << "equal sums read as an up-shift";
    tie.lastPlus = 0.5;
    EXPECT_EQ(cusum::classify(tie), cusum::State::DownShift);
    tie.lastMinus = 0.5;
    EXPECT_EQ(cusum::classify(tie), cusum::State::Drift);
}

TEST(CusumWindowTest, ScansTheEnginesBars) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("STEP")),
                      dayBars(0, 91, [](int d) { return stepCloses(30)[std::size_t(d)]; }));
    SymbolBus bus;
    CusumWindow w(&engine, &bus);
    const QJsonObject g = goldens().value("cusum").toArray()[0].toObject();
    ASSERT_EQ(w.closes().size(), 240u);
    expectSeries(w.run().plus, g.value("plus"), "S+");
    QColor colour;
    EXPECT_TRUE(w.status(&colour).endsWith(QStringLiteral(" · no CP"))) << w.status(&colour).toStdString();

    bus.setSymbol(QStringLiteral("STEP"));
    EXPECT_EQ(w.symbolField()->text(), QStringLiteral("STEP"));
    ASSERT_EQ(w.closes().size(), 91u);
    EXPECT_EQ(w.run().points.front(), 62);
    EXPECT_EQ(w.caption(),
              QStringLiteral("CUSUM(k=0.50, h=5.00, win=60) · 91 bars · %1 change points").arg(w.run().points.size()));
    const QImage img = painted(w, "quant-cusum.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 60), QPoint(940, 300)), kShort, QColor(5, 5, 8)), 100) << "rails";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 300), QPoint(940, 610)), kAccentMag, QColor(5, 5, 8)), 100)
        << "the threshold";

    bus.setSymbol(QString());
    EXPECT_EQ(w.symbol(), QStringLiteral("STEP")) << "an empty symbol from the bus changes nothing";
    w.symbolField()->setText(QStringLiteral(" step "));
    w.onParamsChanged();
    EXPECT_EQ(w.symbol(), QStringLiteral("STEP"));
    w.windowBox()->setValue(87);
    EXPECT_TRUE(w.closes().empty()) << "91 bars are four short of 87 + 5";
    EXPECT_EQ(w.status(&colour), QStringLiteral("STEP · —"));
    EXPECT_EQ(colour, kTextMuted);
    const QImage empty = painted(w, "quant-cusum-empty.png");
    EXPECT_EQ(pixelsLike(empty, QRect(QPoint(10, 60), QPoint(940, 610)), kShort, kBgCard), 0);
    BarCache::instance().clearForTest();
}

TEST(CusumWindowTest, ALowWindowPaintsNothingBelowTheHeader) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    CusumWindow w(&engine, nullptr);
    // Header 28 + 22: the body is height - 50; the sums panel is (height - 25) - (2 (A - 24) / 5 + 57) + 1.
    const auto bodyPixels = [&](int height) {
        const QImage img = paintedAt(w, 700, height);
        return pixelsLike(img, QRect(QPoint(0, 52), QPoint(699, height - 1)), kTextMuted, kBgCard) +
               pixelsLike(img, QRect(QPoint(0, 52), QPoint(699, height - 1)), kTextMuted, QColor(5, 5, 8));
    };
    EXPECT_EQ(bodyPixels(165), 0) << "a sums panel of 49 pixels or less: nothing, footer included";
    EXPECT_GT(bodyPixels(170), 50);
    BarCache::instance().clearForTest();
}

// A change point's rail always shows; its "CP" label only when the rail's x + 28 is left of the
// price panel's right edge. One point at bar 62 of 65: the rail sits ceil((width - 16) / 32) - 1
// pixels from that edge, so 944 and 945 pixels wide put it 28 and 29 pixels away.
TEST(CusumWindowTest, APointNearTheRightEdgeKeepsItsRailButNotItsLabel) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    std::vector<double> closes = stepCloses(2);
    closes.push_back(closes.back() * std::exp(0.01));
    closes.push_back(closes.back() * std::exp(-0.01));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("EDGE")),
                      dayBars(0, int(closes.size()), [&closes](int d) { return closes[std::size_t(d)]; }));
    SymbolBus bus;
    CusumWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("EDGE"));
    ASSERT_EQ(w.closes().size(), 65u);
    ASSERT_EQ(w.run().points, (std::vector<int>{62}));
    const struct {
        int width;
        int gap; // the price panel's right edge less the rail's x
        bool label;
    } rows[] = {{944, 28, false}, {945, 29, true}, {700, 21, false}, {1200, 36, true}};
    for (const auto& row : rows) {
        const int right = row.width - 9;
        const int x = 8 + int(62.0 / 64.0 * double(row.width - 16));
        ASSERT_EQ(right - x, row.gap) << row.width;
        const QImage img = paintedAt(w, row.width, 640);
        // The price panel's top rows, from just right of the 2-px rail to the panel's edge.
        const int rail = pixelsLike(img, QRect(QPoint(x - 1, 70), QPoint(x, 200)), kShort, QColor(5, 5, 8));
        const int label = pixelsLike(img, QRect(QPoint(x + 3, 51), QPoint(right - 1, 66)), kShort, QColor(5, 5, 8));
        EXPECT_GT(rail, 100) << row.width << ": the rail is always drawn";
        if (row.label)
            EXPECT_GT(label, 10) << row.width;
        else
            EXPECT_EQ(label, 0) << row.width;
    }
    BarCache::instance().clearForTest();
}

// The status names the change points in Arabic words, never by the English initials: none on
// the fixture's closes, one at bar 62 of the step.
TEST(CusumWindowTest, TheChangePointsAreNamedInArabic) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            BarCache::instance().clearForTest();
        }
    } restore;
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("STEP")),
                      dayBars(0, 91, [](int d) { return stepCloses(30)[std::size_t(d)]; }));
    SymbolBus bus;
    CusumWindow w(&engine, &bus);
    setCurrentLocale(QStringLiteral("ar"));
    const struct {
        const char* symbol;
        const char* words;
    } cases[] = {{"AAPL", "لا نقاط تغير"}, {"STEP", "نقاط التغير:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        bus.setSymbol(QString::fromLatin1(c.symbol));
        QColor colour;
        const QString status = w.status(&colour);
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.words))) << status.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("CP"))) << status.toStdString();
        const auto words = paintedWords(w);
        EXPECT_TRUE(words.says(QString::fromUtf8(c.words))) << words.all().join('|').toStdString();
    }
}

// Two years of daily closes stepping up and down 0.5 % in turn (σ of the 60 reference returns
// 0.005), lifted 10 % on day 560 of 600: the one change point is that day, the 210th of the
// newest 250 and 39 days ago. The window reads the newest 250 days as held; thinned to 250, a
// bar stood for two or three days, σ read 0.0032 and the change 16 bars ago.
TEST(CusumWindowTest, TwoYearsOfDailyBarsDateTheChangeInDays) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    const double a = 0.005;
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("CSDAYS")), dayBars(0, 600, [&](int d) {
                          return (d >= 560 ? 110.0 : 100.0) * std::exp(d % 2 ? a : 0.0);
                      }));
    SymbolBus bus;
    CusumWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("CSDAYS"));
    ASSERT_EQ(w.closes().size(), 250u);
    EXPECT_NEAR(w.run().sigma, a, 1e-12);
    EXPECT_EQ(w.run().points, std::vector<int>{210});
    QColor colour;
    EXPECT_TRUE(w.status(&colour).endsWith(QStringLiteral(" · CP 1 (39 ago)"))) << w.status(&colour).toStdString();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("CSDAYS")), {});
    BarCache::instance().clearForTest();
}
