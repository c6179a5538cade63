// The figures of the portfolio risk views and the local analytics against values computed apart
// from the code: tests/data/reference.py (plain Python written from the windows' definitions)
// turns the committed fixtures into golden.json, and every figure here must agree with it to
// 1e-9 relative.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <map>
#include <string>

#include "analytics/barstats.h"
#include "analytics/journalstats.h"
#include "analytics/portfolio.h"
#include "market/PairedSeries.h"

using namespace quorvane;

namespace {

// EXPECT_TRUE lets the function go on after a failed open: the read then yields no bytes, the
// document parses to null and the caller gets an empty object. An empty object answers a lookup
// with an undefined value, so the failure message to look at is the one naming the file, not the
// mismatches that follow it.
QJsonObject readJson(const char* name) {
    QFile f(QStringLiteral(QUORVANE_ANALYTICS_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The function-local static is filled on first use and lives until the process ends, so the
// reference stays valid for the tests that share it. A file that can't be opened is therefore
// reported by whichever test asks for it first.
const QJsonObject& golden() {
    static const QJsonObject g = readJson("golden.json");
    return g;
}

// Keeps just the inner "series" object, which maps a series name to its array of points. The
// helpers series() and closes() read from here.
const QJsonObject& bars() {
    static const QJsonObject b = readJson("bars.json").value(QLatin1String("series")).toObject();
    return b;
}

const QJsonObject& legs() {
    static const QJsonObject l = readJson("legs.json");
    return l;
}

const QJsonObject& fills() {
    static const QJsonObject f = readJson("fills.json");
    return f;
}

::testing::AssertionResult close(double got, double want) {
    // The floor of 1.0 turns the relative tolerance into an absolute one for small figures: a
    // golden 0.002 may differ by 1e-9, while 250000 may differ by 2.5e-4. Without it a golden of
    // exactly 0 would accept nothing but an exact 0. A NaN on either side makes both comparisons
    // false and so fails, which is why figures that may be NaN have to be tested before they come
    // here.
    if (got == want || std::fabs(got - want) <= 1e-9 * std::max({1.0, std::fabs(got), std::fabs(want)}))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs golden " << want;
}

double num(const QJsonValue& v) { return v.toDouble(); }

// A value that is not an array gives an empty vector, and a null inside an array becomes 0.0.
// Positions are kept, so index i here is index i in the JSON.
std::vector<double> numbers(const QJsonValue& v) {
    std::vector<double> out;
    for (const QJsonValue& x : v.toArray())
        out.push_back(x.toDouble());
    return out;
}

// Compares by position, so the order of the figures counts as well as their values.
void expectAll(const std::vector<double>& got, const QJsonValue& want, const char* what) {
    const std::vector<double> w = numbers(want);
    // The size has to match before the loop indexes got. A failed ASSERT returns from this helper
    // alone, and the calling test carries on with its next check.
    ASSERT_EQ(got.size(), w.size()) << what;
    for (std::size_t i = 0; i < w.size(); ++i)
        EXPECT_TRUE(close(got[i], w[i])) << what << " [" << i << "]";
}

// A point is stored as a [time, value] pair. The time passes through a double, which holds whole
// numbers exactly up to 2^53, so the cast to 64 bits loses nothing for times in that range. An
// unknown name gives an empty vector rather than an error.
std::vector<TimedValue> series(const QString& name) {
    std::vector<TimedValue> out;
    for (const QJsonValue& p : bars().value(name).toArray())
        out.push_back({std::int64_t(p.toArray().at(0).toDouble()), p.toArray().at(1).toDouble()});
    return out;
}

// Drops the times and keeps the order of the fixture. Callers that take back() or cut off a head
// rely on the series having enough points.
std::vector<double> closes(const QString& name) {
    std::vector<double> out;
    for (const TimedValue& v : series(name))
        out.push_back(v.value);
    return out;
}

// Translates the leg codes of the golden to the enumerators the code under test uses. at() throws
// on a code that is not in the table, so a new leg kind in the golden needs an entry here first.
int kindOf(const QString& text) {
    static const std::map<QString, int> kinds{{QStringLiteral("LC"), portfolio::LongCall},
                                              {QStringLiteral("SC"), portfolio::ShortCall},
                                              {QStringLiteral("LP"), portfolio::LongPut},
                                              {QStringLiteral("SP"), portfolio::ShortPut},
                                              {QStringLiteral("STOCK"), portfolio::LongStock}};
    return kinds.at(text);
}

// The braces fill SlideLeg by position, so delta, gamma, underlying price and multiplier must stay
// in this order. All four are doubles, and the compiler would not notice two of them being
// swapped. A name without a book gives an empty vector.
std::vector<portfolio::SlideLeg> slideBook(const QString& name) {
    std::vector<portfolio::SlideLeg> out;
    for (const QJsonValue& v : legs().value(QLatin1String("slideBooks")).toObject().value(name).toArray()) {
        const QJsonObject o = v.toObject();
        out.push_back({num(o[QLatin1String("delta")]), num(o[QLatin1String("gamma")]),
                       num(o[QLatin1String("underlying")]), num(o[QLatin1String("multiplier")])});
    }
    return out;
}

} // namespace

// Checks a preset in three stages: the legs it builds, the summary worked out from those legs, and
// the payoff sampled at set prices. The later stages run on the legs the code returned, so a wrong
// leg shows up again further down.
TEST(ReferenceGolden, PayoffPresetsLegsExtremesAndBreakevens) {
    const QJsonArray cases = golden().value(QLatin1String("payoff")).toArray();
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue& v : cases) {
        const QJsonObject c = v.toObject();
        const int preset = c[QLatin1String("preset")].toInt();
        const double spot = num(c[QLatin1String("spot")]);
        SCOPED_TRACE(testing::Message() << "preset " << preset << " at " << spot);
        const std::vector<portfolio::PayoffLeg> got = portfolio::presetLegs(preset, spot);
        const QJsonArray want = c[QLatin1String("legs")].toArray();
        // The legs are matched by index, so equal sizes are needed before the loop reads them, and
        // the order in which presetLegs returns them is part of what is checked.
        ASSERT_EQ(got.size(), std::size_t(want.size()));
        for (std::size_t i = 0; i < got.size(); ++i) {
            const QJsonArray w = want.at(qsizetype(i)).toArray();
            EXPECT_EQ(got[i].kind, kindOf(w.at(0).toString()));
            EXPECT_TRUE(close(got[i].strike, num(w.at(1))));
            EXPECT_TRUE(close(got[i].premium, num(w.at(2))));
            EXPECT_EQ(got[i].qty, w.at(3).toInt());
        }
        // A preset that yields no legs has no payoff to summarise. The size check above has
        // already confirmed that the golden expects none either.
        if (got.empty())
            continue;
        const portfolio::PayoffSummary s = portfolio::summarisePayoff(got);
        // The golden writes an unlimited profit or loss as null. The flag is compared with that
        // first, and the amount is read just when the code calls it limited, because num() would
        // turn the null into 0.
        EXPECT_EQ(s.profitUnlimited, c[QLatin1String("maxProfit")].isNull());
        EXPECT_EQ(s.lossUnlimited, c[QLatin1String("maxLoss")].isNull());
        if (!s.profitUnlimited)
            EXPECT_TRUE(close(s.maxProfit, num(c[QLatin1String("maxProfit")])));
        if (!s.lossUnlimited)
            EXPECT_TRUE(close(s.maxLoss, num(c[QLatin1String("maxLoss")])));
        expectAll(s.breakevens, c[QLatin1String("breakevens")], "breakevens");
        std::vector<double> prices;
        std::vector<double> values;
        // The upper bound is inclusive: kPayoffGridSteps steps have one more price than steps.
        // Stopping one short would lose the last interval and any crossing inside it.
        for (int i = 0; i <= portfolio::kPayoffGridSteps; ++i) {
            prices.push_back(portfolio::payoffGridPrice(spot, i));
            values.push_back(portfolio::payoffAt(got, prices.back()));
        }
        // These crossings are found from the sampled curve, unlike the break-evens above, which
        // come from the legs. The golden therefore keeps a separate list for them.
        expectAll(portfolio::sampledCrossings(prices, values), c[QLatin1String("gridCrossings")], "grid crossings");
        std::vector<double> samples;
        // The multiples must stay in step with the golden's "samples" array, which is matched by
        // position. With a spot of 100 the prices are 0, 60, 100, 140 and 300, so the payoff is
        // also checked at a worthless underlying and far above the strikes' neighbourhood.
        for (double x : {0.0, 0.6 * spot, spot, 1.4 * spot, 3.0 * spot})
            samples.push_back(portfolio::payoffAt(got, x));
        expectAll(samples, c[QLatin1String("samples")], "samples");
    }
}

TEST(ReferenceGolden, GreeksSlideCurvesAndTheRootsBesideZero) {
    const QJsonObject all = golden().value(QLatin1String("slide")).toObject();
    ASSERT_FALSE(all.isEmpty());
    // The golden's keys drive the loop and name the book to load from the legs fixture, so a book
    // takes part once it has an entry in the golden.
    for (auto it = all.begin(); it != all.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject g = it.value().toObject();
        const std::vector<portfolio::SlideLeg> book = slideBook(it.key());
        std::vector<double> pnl;
        std::vector<double> delta;
        // Here the bound is exclusive, since kSlidePoints counts points and not steps as the
        // payoff grid does. Both curves are taken at the same shocks, so index i means the same
        // move in each.
        for (int i = 0; i < portfolio::kSlidePoints; ++i) {
            pnl.push_back(portfolio::slidePnl(book, portfolio::slideShock(i)));
            delta.push_back(portfolio::slideDollarDelta(book, portfolio::slideShock(i)));
        }
        expectAll(pnl, g[QLatin1String("pnl")], "pnl");
        expectAll(delta, g[QLatin1String("dollarDelta")], "dollar delta");
        EXPECT_TRUE(close(portfolio::slideDollarGamma(book), num(g[QLatin1String("dollarGamma")])));
        EXPECT_TRUE(close(portfolio::slideReference(book), num(g[QLatin1String("refSpot")])));
        // The extremes are those of the sampled points, not of the curve between them.
        // Dereferencing the result needs at least one point in pnl.
        EXPECT_TRUE(close(*std::min_element(pnl.begin(), pnl.end()), num(g[QLatin1String("minPnl")])));
        EXPECT_TRUE(close(*std::max_element(pnl.begin(), pnl.end()), num(g[QLatin1String("maxPnl")])));
        // The shock is a fraction, so 0.02 is a move of 2 percent.
        EXPECT_TRUE(close(portfolio::slidePnl(book, 0.02), num(g[QLatin1String("pnlAt2")])));
        const portfolio::SlideBreakevens be = portfolio::slideBreakevens(book);
        // A null side in the golden means that the curve has no root there. The flags are compared
        // before the prices, and a price is read just when its flag is set.
        EXPECT_EQ(be.hasBelow, !g[QLatin1String("below")].isNull());
        EXPECT_EQ(be.hasAbove, !g[QLatin1String("above")].isNull());
        if (be.hasBelow)
            EXPECT_TRUE(close(be.below, num(g[QLatin1String("below")])));
        if (be.hasAbove)
            EXPECT_TRUE(close(be.above, num(g[QLatin1String("above")])));
    }
    // The linear book of the edge cases: delta 100 on an underlying of 50 runs -500 .. +500.
    const QJsonArray linear = all.value(QLatin1String("linear")).toObject().value(QLatin1String("pnl")).toArray();
    // This checks the golden itself against figures worked out by hand. With a multiplier of 1 the
    // dollar delta is 100 * 50 = 5000, and 500 is a tenth of it, so the ends of the curve stand
    // for moves of -10 and +10 percent.
    EXPECT_DOUBLE_EQ(linear.first().toDouble(), -500.0);
    EXPECT_DOUBLE_EQ(linear.last().toDouble(), 500.0);
}

TEST(ReferenceGolden, GreeksNettedPerUnderlyingInItsOwnUnits) {
    std::vector<portfolio::AggLeg> in;
    for (const QJsonValue& v : legs().value(QLatin1String("aggregate")).toArray()) {
        const QJsonObject o = v.toObject();
        // Two multipliers go in: the leg's own, and that of its underlying. As with the slide legs
        // the fields are filled by position, and swapping neighbouring numbers would still
        // compile.
        in.push_back({o[QLatin1String("underlying")].toString().toStdString(), num(o[QLatin1String("delta")]),
                      num(o[QLatin1String("gamma")]), num(o[QLatin1String("theta")]),
                      num(o[QLatin1String("multiplier")]), num(o[QLatin1String("price")]),
                      num(o[QLatin1String("underlyingMultiplier")])});
    }
    const std::vector<portfolio::AggRow> rows = portfolio::aggregateByUnderlying(in);
    const QJsonArray want = golden().value(QLatin1String("aggregate")).toArray();
    // Rows are matched by index, so the order in which aggregateByUnderlying returns the
    // underlyings is checked along with their figures.
    ASSERT_EQ(rows.size(), std::size_t(want.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QJsonObject w = want.at(qsizetype(i)).toObject();
        EXPECT_EQ(rows[i].underlying, w[QLatin1String("underlying")].toString().toStdString());
        EXPECT_EQ(rows[i].legs, w[QLatin1String("legs")].toInt());
        EXPECT_TRUE(close(rows[i].delta, num(w[QLatin1String("delta")])));
        EXPECT_TRUE(close(rows[i].gamma, num(w[QLatin1String("gamma")])));
        EXPECT_TRUE(close(rows[i].thetaDollars, num(w[QLatin1String("theta")])));
        EXPECT_TRUE(close(rows[i].dollarDelta, num(w[QLatin1String("dollarDelta")])));
    }
    // 100 shares and one 0.5-delta call of 100 shares are 150 shares, not 100.5.
    const auto aapl = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.underlying == "AAPL"; });
    ASSERT_NE(aapl, rows.end());
    // The shares count as 100 and the call as 0.5 * 100 = 50, which makes 150. Adding the raw
    // deltas would give 100.5.
    EXPECT_DOUBLE_EQ(aapl->delta, 150.0);
}

TEST(ReferenceGolden, BetasToTheReferenceAndTheNeutralisingShares) {
    const std::vector<TimedValue> spy = series(QStringLiteral("SPY"));
    for (const QJsonValue& v : golden().value(QLatin1String("beta")).toArray()) {
        const QJsonObject g = v.toObject();
        const QString name = g[QLatin1String("symbol")].toString();
        SCOPED_TRACE(name.toStdString());
        // The reference goes in first and so fills the A side of the pair. The join comes before
        // the cut: cutting the two series separately could leave days that one of them lacks, and
        // fewer common points than asked for.
        const PairedSeries aligned = tailOf(pairByTime(spy, series(name), JoinGrid::Day), portfolio::kBetaTail);
        EXPECT_EQ(int(aligned.times.size()), g[QLatin1String("points")].toInt());
        const portfolio::BetaEstimate b = portfolio::betaToReference(aligned);
        // The beta is compared whether or not it was estimated, so the value the code falls back
        // on is held to the golden as well.
        EXPECT_EQ(b.estimated, g[QLatin1String("estimated")].toBool());
        EXPECT_TRUE(close(b.beta, num(g[QLatin1String("beta")])));
    }
    const QJsonObject book = golden().value(QLatin1String("betaBook")).toObject();
    double net = 0.0;
    const QJsonArray wantLegs = book[QLatin1String("legs")].toArray();
    const QJsonArray inLegs = legs().value(QLatin1String("betaBook")).toArray();
    ASSERT_EQ(wantLegs.size(), inLegs.size());
    for (qsizetype i = 0; i < inLegs.size(); ++i) {
        const QJsonObject in = inLegs.at(i).toObject();
        const QJsonObject w = wantLegs.at(i).toObject();
        const PairedSeries aligned = tailOf(
            pairByTime(spy, series(in[QLatin1String("symbol")].toString()), JoinGrid::Day), portfolio::kBetaTail);
        const portfolio::BetaEstimate b = portfolio::betaToReference(aligned);
        // Dollar delta is worked out here as price * delta * multiplier, for example 50 * 100 * 1
        // = 5000. What this part takes from the code under test is the beta that scales it.
        const double dd = num(in[QLatin1String("underlying")]) * num(in[QLatin1String("delta")]) *
                          num(in[QLatin1String("multiplier")]);
        EXPECT_TRUE(close(dd, num(w[QLatin1String("dollarDelta")])));
        EXPECT_TRUE(close(b.beta * dd, num(w[QLatin1String("betaDollars")])));
        // Long and short legs offset each other in the signed sum: a beta of 1.2 on 10000 and one
        // of 0.5 on -4000 net to 12000 - 2000 = 10000.
        net += b.beta * dd;
    }
    EXPECT_TRUE(close(net, num(book[QLatin1String("net")])));
    // The price is the last one of the whole reference series, not of a joined window. The share
    // count is a whole number and is compared exactly, so its sign and rounding have to agree too.
    EXPECT_EQ(portfolio::neutralisingShares(net, spy.back().value), book[QLatin1String("shares")].toInteger());
}

TEST(ReferenceGolden, PairSpreadsWithTheirCoverageHalfLifeAndCorrelation) {
    for (const QJsonValue& v : golden().value(QLatin1String("pairs")).toArray()) {
        const QJsonObject g = v.toObject();
        const QString a = g[QLatin1String("a")].toString();
        const QString b = g[QLatin1String("b")].toString();
        SCOPED_TRACE((a + QLatin1Char('/') + b).toStdString());
        const PairedSeries paired = pairByTime(series(a), series(b), JoinGrid::Day);
        EXPECT_EQ(int(paired.times.size()), g[QLatin1String("aligned")].toInt());
        EXPECT_TRUE(close(barstats::coverage(paired), num(g[QLatin1String("coverage")])));
        const QString outcome = g[QLatin1String("outcome")].toString();
        // Coverage is measured on the full join, before the tail is taken. A coverage of exactly
        // 0.9 is still shown.
        const bool hidden = barstats::coverage(paired) < 0.9;
        const PairedSeries window = tailOf(paired, 100);
        EXPECT_EQ(hidden, outcome == QLatin1String("hidden"));
        if (outcome != QLatin1String("row")) {
            // A pair without a row needs one of two reasons: too little coverage, or fewer than 20
            // common points in the window. Twenty points are enough.
            EXPECT_TRUE(hidden || window.times.size() < 20);
            continue;
        }
        const barstats::SpreadStats s = barstats::spreadStats(window.valuesA, window.valuesB);
        // The key serves both as the name of the golden's field and as the label in the failure
        // message.
        for (const auto& [key, got] :
             {std::pair{"spread", s.spread}, std::pair{"mean", s.mean}, std::pair{"sd", s.sd}, std::pair{"z", s.z},
              std::pair{"halfLife", s.halfLife}, std::pair{"corr", s.corr}})
            EXPECT_TRUE(close(got, num(g[QLatin1String(key)]))) << key;
    }
}

TEST(ReferenceGolden, RegressionsOnTheBenchmark) {
    for (const QJsonValue& v : golden().value(QLatin1String("regression")).toArray()) {
        const QJsonObject g = v.toObject();
        const QString bench = g[QLatin1String("benchmark")].toString();
        const QString name = g[QLatin1String("symbol")].toString();
        SCOPED_TRACE(name.toStdString());
        // The benchmark must be the first series, because regressOnBenchmark gets valuesA as its
        // benchmark below. Swapping them would regress the benchmark on the symbol.
        const PairedSeries paired = pairByTime(series(bench), series(name), JoinGrid::Day);
        EXPECT_TRUE(close(barstats::coverage(paired), num(g[QLatin1String("coverage")])));
        const PairedSeries window = tailOf(paired, 60);
        const QString outcome = g[QLatin1String("outcome")].toString();
        if (outcome != QLatin1String("row")) {
            // The limit differs from that of the pairs: here 10 points are still too few and 11
            // will do. The window holds at most 60.
            EXPECT_TRUE(barstats::coverage(paired) < 0.9 || window.times.size() <= 10);
            continue;
        }
        const barstats::BetaFit f = barstats::regressOnBenchmark(window.valuesA, window.valuesB);
        for (const auto& [key, got] : {std::pair{"beta", f.beta}, std::pair{"alpha", f.alpha}, std::pair{"r2", f.r2},
                                       std::pair{"volRatio", f.volRatio}, std::pair{"hedge", f.hedge}})
            EXPECT_TRUE(close(got, num(g[QLatin1String(key)]))) << key;
    }
}

TEST(ReferenceGolden, WalkForwardWindowsLevelsAndVerdicts) {
    const std::vector<double> wf = closes(QStringLiteral("WF"));
    for (const QJsonValue& v : golden().value(QLatin1String("walkForward")).toArray()) {
        const QJsonObject g = v.toObject();
        const int n = g[QLatin1String("bars")].toInt();
        const int windows = g[QLatin1String("windowsAsked")].toInt();
        SCOPED_TRACE(testing::Message() << n << " bars, " << windows << " windows");
        // A case of 120 bars stands for the separate WFQUIET series, taken whole; other lengths
        // take the first n closes of WF. A new golden case on WF must therefore not use 120 bars,
        // nor more bars than WF has.
        const std::vector<double> in =
            n == 120 ? closes(QStringLiteral("WFQUIET")) : std::vector<double>(wf.begin(), wf.begin() + n);
        const barstats::WalkForward r = barstats::walkForward(in, windows);
        const QJsonArray want = g[QLatin1String("windows")].toArray();
        ASSERT_EQ(r.windows.size(), std::size_t(want.size()));
        for (std::size_t i = 0; i < r.windows.size(); ++i) {
            const QJsonObject w = want.at(qsizetype(i)).toObject();
            const barstats::WalkWindow& got = r.windows[i];
            EXPECT_EQ(got.index, w[QLatin1String("index")].toInt());
            // Levels are whole numbers and are compared exactly, so a neighbouring level with
            // nearly the same result still counts as a mismatch.
            EXPECT_EQ(got.entryLevel, w[QLatin1String("entry")].toInt()) << "window " << i;
            EXPECT_EQ(got.exitLevel, w[QLatin1String("exit")].toInt()) << "window " << i;
            // A half with too few trading days has no Sharpe: null in the golden.
            for (const auto& [key, sharpe] :
                 {std::pair{"isSharpe", got.isSharpe}, std::pair{"oosSharpe", got.oosSharpe}}) {
                const QJsonValue expected = w[QLatin1String(key)];
                // Presence is asserted first, so that the code below neither reads an empty
                // optional nor compares a Sharpe with the 0 that num() makes of null.
                ASSERT_EQ(sharpe.has_value(), !expected.isNull()) << key << " of window " << i;
                if (sharpe) {
                    EXPECT_TRUE(close(*sharpe, num(expected))) << key << " of window " << i;
                }
            }
            EXPECT_EQ(got.isDays, w[QLatin1String("isDays")].toInt());
            EXPECT_EQ(got.oosDays, w[QLatin1String("oosDays")].toInt());
            EXPECT_TRUE(close(got.isReturnPct, num(w[QLatin1String("isReturnPct")])));
            EXPECT_TRUE(close(got.oosReturnPct, num(w[QLatin1String("oosReturnPct")])));
        }
        EXPECT_EQ(r.counted, g[QLatin1String("counted")].toInt());
        EXPECT_TRUE(close(r.avgIsSharpe, num(g[QLatin1String("avgIsSharpe")])));
        EXPECT_TRUE(close(r.avgOosSharpe, num(g[QLatin1String("avgOosSharpe")])));
        EXPECT_TRUE(close(r.efficiency, num(g[QLatin1String("efficiency")])));
        EXPECT_EQ(QString::fromLatin1(barstats::verdictText(r.verdict)), g[QLatin1String("verdict")].toString());
        // The division drops the remainder: 250 bars in 4 windows give 62 bars each, with 2 left
        // over.
        EXPECT_EQ(int(in.size()) / windows, g[QLatin1String("windowSize")].toInt());
    }
    // expectAll also compares the length, so rsi() has to return as many values for the first 60
    // closes as the golden lists.
    expectAll(barstats::rsi(std::vector<double>(wf.begin(), wf.begin() + 60)), golden().value(QLatin1String("rsiHead")),
              "rsi");
}

TEST(ReferenceGolden, InverseVolatilitySplits) {
    const QJsonObject sigmas = golden().value(QLatin1String("paritySigmas")).toObject();
    for (auto it = sigmas.begin(); it != sigmas.end(); ++it) {
        // A series without a usable volatility gives an empty optional here and null in the
        // golden.
        const std::optional<double> s = barstats::annualisedSigma(closes(it.key()));
        EXPECT_EQ(s.has_value(), !it.value().isNull()) << it.key().toStdString();
        if (s)
            EXPECT_TRUE(close(*s, it.value().toDouble())) << it.key().toStdString();
    }
    // Shared by the three allocations below. Weight, allocation and shares are parallel lists, one
    // entry per leg in the order the sigmas were passed.
    const auto check = [](const barstats::ParityAllocation& a, const QJsonObject& g) {
        expectAll(a.weight, g[QLatin1String("weight")], "weight");
        expectAll(a.alloc, g[QLatin1String("alloc")], "alloc");
        expectAll(a.shares, g[QLatin1String("shares")], "shares");
        EXPECT_TRUE(close(a.basketSigma, num(g[QLatin1String("basketSigma")])));
        EXPECT_TRUE(close(a.avgLegSigma, num(g[QLatin1String("avgLegSigma")])));
        EXPECT_TRUE(close(a.diversification, num(g[QLatin1String("diversification")])));
    };
    // The second price is 0, so this case also pins the share count of a leg that cannot be
    // divided by its price.
    const barstats::ParityAllocation textbook = barstats::riskParity({0.2, 0.4}, {50.0, 0.0}, 100000.0);
    check(textbook, golden().value(QLatin1String("parityTextbook")).toObject());
    // Worked by hand: 1/0.2 = 5 and 1/0.4 = 2.5, so the first weight is 5/7.5 = 2/3. Each leg then
    // carries a risk of 0.1333, and the root of the summed squares is 0.1886. The plain average of
    // the two sigmas, 0.3, divided by that gives 1.59.
    EXPECT_NEAR(textbook.weight[0], 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(textbook.basketSigma, 0.1886, 1e-4);
    EXPECT_NEAR(textbook.diversification, 1.59, 1e-2);
    // Takes the sigma from the golden rather than from annualisedSigma, so an error there does not
    // spill into the allocation check. A null sigma goes in as 0.
    const auto sigmaOf = [&](const char* name) { return sigmas.value(QLatin1String(name)).toDouble(); };
    const auto lastOf = [](const char* name) { return closes(QLatin1String(name)).back(); };
    check(barstats::riskParity({sigmaOf("RPA"), sigmaOf("RPB"), sigmaOf("RPZ")},
                               {lastOf("RPA"), lastOf("RPB"), lastOf("RPZ")}, 250000.0),
          golden().value(QLatin1String("parityBars")).toObject());
    // A single leg takes the whole amount: 9950 at a price of 99.5 is exactly 100 shares.
    check(barstats::riskParity({0.31}, {99.5}, 9950.0), golden().value(QLatin1String("paritySingle")).toObject());
}

TEST(ReferenceGolden, ConcentrationMeasures) {
    const QJsonArray in = legs().value(QLatin1String("concentration")).toArray();
    const QJsonArray want = golden().value(QLatin1String("concentration")).toArray();
    ASSERT_EQ(in.size(), want.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        SCOPED_TRACE(i);
        // Inputs and expected figures are paired by index alone, so a case added to the legs
        // fixture needs its golden entry at the same position.
        const portfolio::ConcentrationFigures f = portfolio::concentrationOf(numbers(in.at(i)));
        const QJsonObject w = want.at(i).toObject();
        for (const auto& [key, got] : {std::pair{"total", f.total}, std::pair{"hhi", f.hhi}, std::pair{"gini", f.gini},
                                       std::pair{"topShare", f.topShare}, std::pair{"top5Share", f.top5Share},
                                       std::pair{"effectiveN", f.effectiveN}})
            EXPECT_TRUE(close(got, num(w[QLatin1String(key)]))) << key;
    }
}

TEST(ReferenceGolden, SlippageOfFillsAndTheWeekOfClosedTrades) {
    std::vector<journalstats::SlipSample> samples;
    for (const QJsonValue& v : fills().value(QLatin1String("slippage")).toArray()) {
        const QJsonObject o = v.toObject();
        // JSON NaN reads back as null: an intent that is not a number.
        const double intent = o[QLatin1String("intent")].isDouble() ? num(o[QLatin1String("intent")]) : std::nan("");
        // A fill without an intent price is still added to the samples, so it takes part in the
        // fill counts. toInt() gives 0 for a quantity that is not a whole number, so quantities in
        // the fixture must be whole.
        samples.push_back({o[QLatin1String("symbol")].toString().toStdString(),
                           journalstats::slipOf(num(o[QLatin1String("price")]), o[QLatin1String("qty")].toInt(), intent,
                                                num(o[QLatin1String("multiplier")]))});
    }
    const journalstats::SlipTable t = journalstats::aggregateSlippage(samples);
    const QJsonObject g = golden().value(QLatin1String("slippage")).toObject();
    EXPECT_TRUE(close(t.totalDrag, num(g[QLatin1String("totalDrag")])));
    EXPECT_EQ(t.fillCount, g[QLatin1String("fillCount")].toInt());
    const QJsonArray rows = g[QLatin1String("rows")].toArray();
    ASSERT_EQ(t.rows.size(), std::size_t(rows.size()));
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const QJsonObject w = rows.at(qsizetype(i)).toObject();
        const journalstats::SlipRow& r = t.rows[i];
        SCOPED_TRACE(r.symbol);
        EXPECT_EQ(r.symbol, w[QLatin1String("symbol")].toString().toStdString());
        EXPECT_EQ(r.fills, w[QLatin1String("fills")].toInt());
        EXPECT_EQ(r.mktFills, w[QLatin1String("mktFills")].toInt());
        EXPECT_EQ(r.lmtFills, w[QLatin1String("lmtFills")].toInt());
        for (const auto& [key, got] : {std::pair{"avgBps", r.avgBps}, std::pair{"avgDollars", r.avgDollars},
                                       std::pair{"totalDollars", r.totalDollars}})
            EXPECT_TRUE(close(got, num(w[QLatin1String(key)]))) << key;
        // No fill with an intent price: no worst (null in the golden).
        if (w[QLatin1String("worstBps")].isNull()) {
            // NaN marks the missing worst fill. It needs its own test, as close() fails on any
            // NaN.
            EXPECT_TRUE(std::isnan(r.worstBps)) << r.worstBps;
        } else {
            EXPECT_TRUE(close(r.worstBps, num(w[QLatin1String("worstBps")])));
        }
    }

    // The week, bucketed in the pinned zone.
    const QTimeZone zone(fills().value(QLatin1String("zone")).toString().toUtf8());
    // The zone comes from the time zone data of the machine or of Qt. Without it the day and hour
    // below would mean nothing, so the test stops here.
    ASSERT_TRUE(zone.isValid());
    journalstats::TodGrid grid;
    for (const QJsonValue& v : fills().value(QLatin1String("closes")).toArray()) {
        const qint64 ms = qint64(num(v.toObject()[QLatin1String("closeMs")]));
        // A trade without a close time has no place in the week. A missing or null closeMs reads
        // as 0 and is left out by the same test.
        if (ms <= 0)
            continue;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, zone);
        // Qt counts days from Monday = 1 to Sunday = 7, while the grid's rows run from 0 to 6.
        // Without the -1, Monday would land in Tuesday's row and Sunday outside the grid.
        journalstats::addClosedTrade(grid, at.date().dayOfWeek() - 1, at.time().hour(),
                                     num(v.toObject()[QLatin1String("pnl")]));
    }
    const QJsonObject tod = golden().value(QLatin1String("tod")).toObject();
    int cells = 0;
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            cells += grid.cellCount[d][h] > 0 ? 1 : 0;
    const QJsonArray want = tod[QLatin1String("cells")].toArray();
    // The golden lists just the cells that hold trades. Comparing the counts catches a trade in a
    // cell the golden doesn't list, which the loop over the golden's cells would miss.
    EXPECT_EQ(cells, want.size());
    for (const QJsonValue& c : want) {
        const QJsonArray a = c.toArray();
        const int d = a.at(0).toInt();
        const int h = a.at(1).toInt();
        EXPECT_TRUE(close(grid.cellPnl[d][h], num(a.at(2)))) << d << "/" << h;
        EXPECT_EQ(grid.cellCount[d][h], a.at(3).toInt()) << d << "/" << h;
    }
    expectAll(std::vector<double>(grid.dayPnl.begin(), grid.dayPnl.end()), tod[QLatin1String("dayPnl")], "day");
    expectAll(std::vector<double>(grid.hourPnl.begin(), grid.hourPnl.end()), tod[QLatin1String("hourPnl")], "hour");
    EXPECT_TRUE(close(grid.scaleMax, num(tod[QLatin1String("scaleMax")])));
    // A hand check of the far corner of the grid: Sunday is 7 - 1 = 6, and 23:30 falls in hour 23.
    // Reading the time in another zone could move the trade to a different hour or day.
    EXPECT_EQ(grid.cellCount[6][23], 1) << "Sunday 23:30 lands in row 6, column 23";
}
