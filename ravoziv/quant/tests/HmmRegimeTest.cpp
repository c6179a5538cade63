// The HMM regimes: fitted parameters and the Viterbi path against the reference, the relabelling
// that keeps state 0 the calmer, Viterbi ties, the path against every one of 2^T paths, absorbing
// states, a flat series, and the window over the engine's bars.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>

#include <cmath>

#include "LocaleScope.h"
#include "QuantFixture.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/HmmRegimeWindow.h"
#include "quant/hmm.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

namespace {

// Yields one return fewer than the closes given, so 40 closes make 39 returns, and none for an
// empty or single-close series. Writing the bound as t + 1 < size keeps the unsigned count from
// wrapping when the series is empty. The logarithm needs closes above zero.
std::vector<double> returnsOf(const std::vector<double>& c) {
    std::vector<double> r;
    for (std::size_t t = 0; t + 1 < c.size(); ++t)
        r.push_back(std::log(c[t + 1] / c[t]));
    return r;
}

// Takes the last n closes in the fixture's order. The fixture must hold at least n AAPL bars, as
// the iterator arithmetic does not check it.
std::vector<double> aapl(int n) {
    std::vector<double> closes;
    for (const QuorvaneBar& b : fixtureBars("one_symbol.csv").value("AAPL"))
        closes.push_back(b.close);
    return std::vector<double>(closes.end() - n, closes.end());
}

// Renames the two states without changing what the model says. A is stored row by row, so both its
// rows and its columns have to swap: 0.9, 0.1, 0.3, 0.7 becomes 0.7, 0.3, 0.1, 0.9. Applying it
// twice gives the first model back.
hmm::Model mirrored(hmm::Model m) {
    std::swap(m.mu[0], m.mu[1]);
    std::swap(m.sigma[0], m.sigma[1]);
    std::swap(m.pi[0], m.pi[1]);
    std::swap(m.A[0], m.A[3]);
    std::swap(m.A[1], m.A[2]);
    return m;
}

} // namespace

TEST(HmmFit, MatchesTheReference) {
    for (const QJsonValue& v : goldens().value("hmm").toArray()) {
        const QJsonObject g = v.toObject();
        // The golden counts returns, and one more close is needed to make that many.
        const std::vector<double> r = returnsOf(aapl(g.value("returns").toInt() + 1));
        const hmm::Model m = hmm::fit(r, g.value("iterations").toInt());
        expectSeries({m.mu[0], m.mu[1]}, g.value("mu"), "mu");
        expectSeries({m.sigma[0], m.sigma[1]}, g.value("sigma"), "sigma");
        expectSeries({m.A[0], m.A[1], m.A[2], m.A[3]}, g.value("A"), "A");
        expectSeries({m.pi[0], m.pi[1]}, g.value("pi"), "pi");
        std::vector<int> path;
        for (const QJsonValue& s : g.value("path").toArray())
            path.push_back(s.toInt());
        // States are compared exactly, so a fit with the right numbers under swapped labels would
        // fail here too.
        EXPECT_EQ(hmm::viterbi(m, r), path);
    }
}

TEST(HmmFit, RelabelsSoStateZeroIsCalmer) {
    const std::vector<double> r = returnsOf(aapl(120));
    hmm::Model wide = hmm::initial(r);
    wide = mirrored(wide); // state 0 starts as the wide one; the step must hand it back
    // Guards the premise: if the initial model did not put the narrower state first, mirroring it
    // would leave nothing for the step to relabel.
    ASSERT_GT(wide.sigma[0], wide.sigma[1]);
    // Both copies describe the same model under opposite labels, so after one step and its
    // relabelling they have to agree.
    hmm::Model a = wide, b = mirrored(wide);
    hmm::iterate(a, r);
    hmm::iterate(b, r);
    EXPECT_LT(a.sigma[0], a.sigma[1]);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(a.A[k], b.A[k], 1e-12) << "the whole state swapped, transitions included";
    EXPECT_NEAR(a.mu[0], b.mu[0], 1e-12);
    EXPECT_NEAR(a.pi[0], b.pi[0], 1e-12);
}

TEST(HmmViterbi, TiesAndTheBruteForce) {
    hmm::Model same;
    // With equal means, widths and transitions no return favours either state, so the path shows
    // nothing but the tie rules. Read backwards, the last state ties to 1 and each earlier one to
    // 0, giving 0, 0, 0, 1.
    same.mu[0] = same.mu[1] = 0.0;
    same.sigma[0] = same.sigma[1] = 0.01;
    for (double& a : same.A)
        a = 0.5;
    EXPECT_EQ(hmm::viterbi(same, {0.001, -0.002, 0.0, 0.003}), (std::vector<int>{0, 0, 0, 1}))
        << "back-pointers prefer state 0, the final state prefers state 1";

    hmm::Model m;
    m.mu[0] = 0.001;
    m.mu[1] = -0.004;
    m.sigma[0] = 0.006;
    m.sigma[1] = 0.02;
    m.A[0] = 0.9, m.A[1] = 0.1, m.A[2] = 0.3, m.A[3] = 0.7;
    m.pi[0] = 0.6, m.pi[1] = 0.4;
    // One return has no transition at all, while twelve still leave only 4096 paths to try.
    for (int T : {1, 5, 12}) {
        std::vector<double> r;
        for (int t = 0; t < T; ++t)
            r.push_back(0.015 * std::sin(t * 2.3) + (t % 4 == 3 ? -0.03 : 0.0));
        const std::vector<int> best = hmm::viterbi(m, r);
        double top = -1e300;
        // Bit t of the counter is the state at time t, so with T = 5 the value 5 stands for the
        // path 1, 0, 1, 0, 0.
        for (int bits = 0; bits < (1 << T); ++bits) {
            std::vector<int> path;
            for (int t = 0; t < T; ++t)
                path.push_back((bits >> t) & 1);
            top = std::max(top, hmm::pathScore(m, r, path));
        }
        // Scores are compared and not paths, because two different paths may score equally well.
        EXPECT_NEAR(hmm::pathScore(m, r, best), top, 1e-9) << "T " << T;
    }
}

TEST(HmmFit, AbsorbingAndFlat) {
    hmm::Model absorbing;
    // Neither state can be left, so the long-run share of calm time does not follow from the
    // transitions: the usual ratio A[2] / (A[1] + A[2]) would be 0 / 0. An even split is expected.
    absorbing.A[0] = absorbing.A[3] = 1.0;
    absorbing.A[1] = absorbing.A[2] = 0.0;
    EXPECT_EQ(hmm::stationaryCalm(absorbing), 0.5);
    const std::vector<double> flat(39, 0.0);
    const hmm::Model m = hmm::fit(flat);
    // A constant price has no spread, and a width of zero would be divided by in the normal
    // density; the fit holds both widths at 1e-6.
    EXPECT_DOUBLE_EQ(m.sigma[0], 1e-6);
    EXPECT_DOUBLE_EQ(m.sigma[1], 1e-6);
    EXPECT_EQ(hmm::viterbi(m, flat).size(), 39u);
}

TEST(HmmRegimeWindowTest, FitsTheEnginesBars) {
    EngineHandle engine;
    // The cache is one instance shared by the whole process, so it is emptied before and after, or
    // bars from one test could reach the next.
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    const std::vector<double> forty = aapl(40);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("FORTY")),
                      dayBars(0, 40, [&](int d) { return forty[std::size_t(d)]; }));
    // SHORT gets the first 39 of the same 40 closes, so FORTY and SHORT differ by a single bar and
    // pin the minimum from both sides.
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("SHORT")),
                      dayBars(0, 39, [&](int d) { return forty[std::size_t(d)]; }));
    SymbolBus bus;
    HmmRegimeWindow w(&engine, &bus);
    const QJsonObject g = goldens().value("hmm").toArray()[1].toObject();
    ASSERT_EQ(w.states().size(), 240u) << "one state per bar";
    EXPECT_EQ(w.returns(), 239);
    EXPECT_TRUE(near(w.model().sigma[1], g.value("sigma").toArray()[1].toDouble()));
    QColor colour;
    EXPECT_TRUE(w.status(&colour).startsWith(QStringLiteral("AAPL · STRESSED · steady ")))
        << w.status(&colour).toStdString();
    EXPECT_EQ(colour, kShort);
    const QImage img = painted(w, "quant-hmm.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 95), QPoint(940, 110)), kShort, kBgCard), 200) << "the strip";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 160), QPoint(940, 610)), kTextMuted, QColor(5, 5, 8)), 200) << "closes";

    bus.setSymbol(QStringLiteral("FORTY"));
    EXPECT_EQ(w.returns(), 39) << "40 bars give a full fit";
    EXPECT_EQ(w.states().size(), 40u);
    // The leading space and the lower case are deliberate: the window has to trim the text and
    // raise it to SHORT. Setting text from code does not count as editing, so the handler is
    // called directly.
    w.symbolField()->setText(QStringLiteral(" short"));
    w.onSymbolEdited();
    EXPECT_EQ(w.symbol(), QStringLiteral("SHORT"));
    EXPECT_TRUE(w.states().empty()) << "39 bars wait";
    EXPECT_EQ(w.status(&colour), QStringLiteral("SHORT · —"));
    const QImage empty = painted(w, "quant-hmm-empty.png");
    EXPECT_EQ(pixelsLike(empty, QRect(QPoint(10, 90), QPoint(940, 610)), kShort, kBgCard), 0);
    BarCache::instance().clearForTest();
}

TEST(HmmRegimeWindowTest, AShortWindowShowsOnlyTheStateRows) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    HmmRegimeWindow w(&engine, nullptr);
    // Without lifting the minimum size, resize would be held at it and the heights of 195 and 196
    // might never be reached.
    w.setMinimumSize(0, 0);
    const auto stripPixels = [&](int height) {
        w.resize(700, height);
        QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        w.paintContentOnto(p);
        p.end();
        // Both state colours are added up, so the strip counts whichever regime the bars fall in.
        return pixelsLike(img, QRect(QPoint(10, 95), QPoint(690, 110)), kShort, kBgCard) +
               pixelsLike(img, QRect(QPoint(10, 95), QPoint(690, 110)), kLong, kBgCard);
    };
    EXPECT_EQ(stripPixels(195), 0) << "no strip, chart or footer below 196 pixels";
    EXPECT_GT(stripPixels(196), 1000);
    BarCache::instance().clearForTest();
}

// In German the footer reads as its parts were translated, keys and all, and nothing composed
// of translations is looked up again as an English text without a row.
TEST(HmmRegimeWindowTest, TheFooterIsPaintedAsItsTranslationsWereComposed) {
    testkit::Sandbox sandbox;
    const QString misses = sandbox.path(QStringLiteral("misses.txt"));
    // The variable is set before the process state is reset, so that the translation code starts
    // afresh with the path in place.
    sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    i18n_testing::resetProcessState();
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("de"));
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    HmmRegimeWindow w(&engine, nullptr);
    w.resize(950, 640);
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    w.paintContentOnto(p);
    p.end();
    // The record is read before tr_ is called below, so the test's own lookup cannot add to what
    // it checks.
    const QString missed = QString::fromUtf8(testkit::Sandbox::readFile(misses));
    EXPECT_FALSE(missed.contains(QStringLiteral("HMM"))) << missed.toStdString();
    EXPECT_FALSE(missed.contains(tr_("STRESSED"))) << missed.toStdString();
    BarCache::instance().clearForTest();
}

// Two years of daily closes, creeping up for the older 300 days and stepping 3 % up and down in
// turn for the newest 300: the model is fitted to the newest 250 days' closes and their 249
// returns. The window reads them as held; thinned to 250, a bar stood for two or three days, its
// close was another day's and the older, calm days came into the fit.
TEST(HmmRegimeWindowTest, TwoYearsOfDailyBarsFitTheNewestDays) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    std::vector<QuorvaneBar> days = dayBars(0, 600, [](int d) { return 100.0 + 0.01 * d; });
    // Odd days close at about 103.05 and even days at 100, so the returns alternate between 0.03
    // and -0.03, against roughly 0.0001 a day in the older half.
    for (int d = 300; d < 600; ++d)
        days[std::size_t(d)].close = 100.0 * std::exp(d % 2 ? 0.03 : 0.0);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("HMDAYS")), days);
    SymbolBus bus;
    HmmRegimeWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("HMDAYS"));
    // Stops the test here if the size is wrong, since the loop indexes 250 closes. The newest 250
    // of 600 days begin at day 350, well inside the stepping half.
    ASSERT_EQ(w.closes().size(), 250u);
    for (std::size_t i = 0; i < 250; ++i)
        ASSERT_EQ(w.closes()[i], days[350 + i].close) << i;
    EXPECT_EQ(w.returns(), 249);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("HMDAYS")), {});
    BarCache::instance().clearForTest();
}
