// The other briefing windows on their own rules: the volatility surface's chain symbol, strike
// choice and shape check, the symbol profile's figures, states and labels in the trader's
// language, the daily briefing's lists and flashing tiles (whose symbols are never looked up), the
// watchlist filter's metrics and predicates, and the yield spreads.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "ReadingOrder.h"
#include "RequestsOut.h"
#include "briefing/DailyBriefingWindow.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "briefing/SymbolProfileWindow.h"
#include "briefing/VolSurface3DWindow.h"
#include "briefing/WatchlistFilterWindow.h"
#include "briefing/YieldSpreadWindow.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Builds a surface document of 11 strikes, 550 to 650 in steps of 10. Rows and expiries are
// counted separately so that a test can make them disagree: surface(4, 4) is well formed, while
// surface(4, 3) sends four volatility rows for three expiries.
QByteArray surface(int rows, int dtes, double spot = 600) {
    QJsonArray strikes;
    for (int k = 0; k < 11; ++k)
        strikes.append(550 + 10 * k);
    QJsonArray grid;
    // The first strike, 550, gets 0 in each row, which stands for no quote. The others form a V
    // with its floor at index 5, strike 600, the default spot: row 0 reads 15 there and 20 at the
    // far strike 650, and each later row lies one higher.
    for (int r = 0; r < rows; ++r) {
        QJsonArray row;
        for (int k = 0; k < 11; ++k)
            row.append(k == 0 ? 0.0 : 15 + r + std::abs(k - 5));
        grid.append(row);
    }
    // Expiries are whole weeks, 7, 14, 21 and so on, so six of them end at 42 days. The caption
    // test at the end of the file counts on that 42.
    QJsonArray days;
    for (int d = 0; d < dtes; ++d)
        days.append(7 * (d + 1));
    return json({{"spot", spot}, {"strikes", strikes}, {"dtes", days}, {"iv_grid", grid}});
}

// Turns closes into daily bars, oldest first and 86400 seconds apart. High and low stand 1 either
// side of the close, so a series that climbs by 1 a bar has a true range of exactly 2 on each bar:
// high less low is 2, and so is high less the previous close.
std::vector<QuorvaneBar> closesOf(const std::vector<double>& closes) {
    std::vector<QuorvaneBar> bars;
    for (std::size_t i = 0; i < closes.size(); ++i) {
        QuorvaneBar b{};
        b.time = 1767225600 + int64_t(i) * 86400;
        b.open = closes[i];
        b.close = closes[i];
        b.high = closes[i] + 1;
        b.low = closes[i] - 1;
        b.volume = 1000 + 10 * double(i % 3);
        bars.push_back(b);
    }
    return bars;
}

} // namespace

// Input is trimmed, upper-cased and cut at a dot suffix before the futures root is matched. A
// contract month counts only as a letter followed by one or two digits: ESZ5 and ESZ25 map to SPY,
// while ESZ and ESZ255 pass through as they are. ".X" also stays whole, as cutting at its dot
// would leave nothing.
TEST(VolSurface, IndexFuturesAreShownThroughTheirFunds) {
    const struct {
        const char* in;
        const char* chain;
    } cases[] = {{" es.c ", "SPY"}, {"ESZ5", "SPY"}, {"ESZ25", "SPY"},     {"MES", "SPY"},   {"NQH6", "QQQ"},
                 {"M2KU24", "IWM"}, {"ESZ", "ESZ"},  {"ESZ255", "ESZ255"}, {"ESTC", "ESTC"}, {"AAPL.US", "AAPL"},
                 {".X", ".X"},      {"mym", "DIA"},  {"YMM6", "DIA"}};
    for (const auto& c : cases)
        EXPECT_EQ(VolSurface3DWindow::chainSymbolFor(QString::fromLatin1(c.in)), QLatin1String(c.chain)) << c.in;
}

// The result holds indices into the strike list, not strikes. Thinning must not drop the strike
// nearest spot, and a strike counts as quoted when any one row quotes it, even if the rows differ
// in length: the last case finds index 1 in the first row and index 3 only in the second.
TEST(VolSurface, AtMostFifteenStrikesKeepTheAnchor) {
    QList<double> strikes;
    QList<double> row;
    for (int k = 0; k < 40; ++k) {
        strikes.append(100 + k);
        row.append(20);
    }
    // Spot 120.2 is nearest to strike 120, index 20. Forty strikes need a step of 3 to come under
    // fifteen, and steps of 3 through index 20 run 2, 5, 8 up to 38, which makes the 13 columns
    // expected below.
    const QList<int> picked = VolSurface3DWindow::selectStrikes(strikes, {row}, 120.2);
    ASSERT_EQ(picked.size(), 13);
    EXPECT_EQ(picked.first(), 2);
    EXPECT_EQ(picked.last(), 38);
    EXPECT_TRUE(picked.contains(20));
    // Spot 0: the anchor is the quoted strike nearest the middle entry.
    QList<double> sparse = {0, 0, 0};
    // No strike is quoted and spot is 0, so neither can pick an anchor. The middle index 1 still
    // comes back, and the list isn't empty.
    const QList<int> middle = VolSurface3DWindow::selectStrikes({10, 20, 30}, {sparse}, 0);
    EXPECT_EQ(middle, (QList<int>{1}));
    // Only quoted strikes are columns.
    EXPECT_EQ(VolSurface3DWindow::selectStrikes({10, 20, 30, 40}, {{0, 5, 0}, {0, 0, 0, 7}}, 25), (QList<int>{1, 3}));
}

// A grid whose rows do not answer the expiries is a broken document: the last surface stays
// under a stale header.
TEST(VolSurface, ABadShapeKeepsTheLastSurface) {
    testkit::Sandbox sandbox;
    // The test feeds its documents straight to onSurface, so nothing in it waits for a reply from
    // this address.
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    sandbox.setEnv("QUORVANE_PANELSHOT", "1");
    VolSurface3DWindow w(nullptr, nullptr);
    w.resize(800, 500);
    // Four rows against three expiries, as the very first document: there is no earlier surface to
    // keep, so the window reads OFFLINE and names the chain it waits for. The same fault after a
    // good document reads STALE further down.
    w.onSurface(surface(4, 3));
    EXPECT_TRUE(w.surface().days.isEmpty());
    EXPECT_TRUE(paints(&w, QStringLiteral("OFFLINE")));
    EXPECT_TRUE(paints(&w, QStringLiteral("No chain snapshot for SPY yet")));
    w.onSurface(surface(4, 4));
    ASSERT_EQ(w.surface().days.size(), 4);
    EXPECT_EQ(w.buildProgress(), 1.0) << "screenshot runs start finished";
    EXPECT_TRUE(paints(&w, QStringLiteral("strikes near the money")));
    picture(&w).save(shotPath(QStringLiteral("vol-surface-3d.png")));
    // Two rows against four expiries. The four days of the good surface must survive, which shows
    // that the shape is checked before the stored surface is replaced.
    w.onSurface(surface(2, 4));
    EXPECT_EQ(w.surface().days.size(), 4);
    EXPECT_EQ(w.errorText(), QStringLiteral("bad surface shape"));
    EXPECT_TRUE(paints(&w, QStringLiteral("STALE")));
    // An error document takes the same path as a bad shape, except that the service's own words
    // become the error text. The surface is kept here too.
    w.onSurface(R"({"error":"chain busy"})");
    EXPECT_EQ(w.errorText(), QStringLiteral("chain busy"));
    EXPECT_EQ(w.surface().days.size(), 4);
}

// The title names the surface in the trader's language, also when a fund stands for a future.
TEST(VolSurface, TheTitleReadsInTheTradersLanguage) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    sandbox.setEnv("QUORVANE_PANELSHOT", "1");
    // The locale is set for the whole process, so the tests that follow must not inherit the last
    // one used in this loop.
    const i18n_testing::EnglishAfterScope backToEnglish;
    // The German row is the one with a future: ES is shown through SPY, so its title must carry
    // both the fund and the translated proxy note. The Arabic row expects the Arabic words alone,
    // without the symbol.
    const struct {
        const char* locale;
        const char* symbol;
        const char* title;
    } cases[] = {
        {"ja", "SPY", "\u7acb\u4f53\u30dc\u30e9\u30c6\u30a3\u30ea\u30c6\u30a3\u30b5\u30fc\u30d5\u30a7\u30b9 \u2014 SPY"},
        {"de", "ES", "VOL-OBERFL\u00c4CHE 3D \u2014 SPY \u00b7 Proxy f\u00fcr ES"},
        {"ar", "SPY", "\u0633\u0637\u062d \u0627\u0644\u062a\u0642\u0644\u0628 \u062b\u0644\u0627\u062b\u064a "
                      "\u0627\u0644\u0623\u0628\u0639\u0627\u062f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        SymbolBus bus;
        // The symbol goes onto the bus before the window is built, so the window has to pick it up
        // at construction and not from a change signal.
        bus.setSymbol(QString::fromLatin1(c.symbol));
        VolSurface3DWindow w(nullptr, &bus);
        w.resize(800, 500);
        w.onSurface(surface(4, 4));
        const QStringList texts = paintedTexts(&w);
        EXPECT_TRUE(paints(&w, QString::fromUtf8(c.title))) << texts.join('|').toStdString();
        // Finding the translated title isn't enough: the English head must be gone as well, or a
        // window that painted both would pass.
        EXPECT_FALSE(paints(&w, QStringLiteral("VOL SURFACE"))) << texts.join('|').toStdString();
    }
}

// What decides on a new request is the chain symbol, not the symbol on the bus. ES and MES both
// resolve to SPY, so moving between them changes the title and asks nothing, while a symbol with
// another chain does ask.
TEST(VolSurface, AChangeWithinTheChainOnlyRetitlesAndSymbolsAreEncoded) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    // The reply is in place before the window is shown, because showing it is what sends the first
    // request.
    backend.service.setReply(QString::fromLatin1(VolSurface3DWindow::kPath), testkit::HttpReply::json(surface(3, 3)));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ES"));
    VolSurface3DWindow w(nullptr, &bus);
    EXPECT_EQ(backend.service.requestCount(), 0) << "nothing asked while hidden";
    ASSERT_TRUE(answerAfter(&w, [&] { w.show(); }));
    // The count so far is taken as the baseline, so the check after the switch to MES compares
    // before and after and does not rely on how many requests the first show makes.
    const int asked = int(backend.service.requestsFor(QString::fromLatin1(VolSurface3DWindow::kPath)).size());
    bus.setSymbol(QStringLiteral("MES"));
    EXPECT_EQ(testkit::requestsOut(w), 0) << "the same proxy is not asked again";
    EXPECT_EQ(int(backend.service.requestsFor(QString::fromLatin1(VolSurface3DWindow::kPath)).size()), asked);
    EXPECT_TRUE(paints(&w, QStringLiteral("SPY \u00b7 proxy for MES")));
    // Slash, ampersand and equals sign each have a meaning in a URL. Unencoded, "&X=1" would reach
    // the service as a second parameter and the symbol would be cut to BRK/B, so the query must
    // carry %2F, %26 and %3D.
    ASSERT_TRUE(answerAfter(&w, [&] { bus.setSymbol(QStringLiteral("BRK/B&X=1")); }));
    const QList<testkit::HttpRequestRecord> requests =
        backend.service.requestsFor(QString::fromLatin1(VolSurface3DWindow::kPath));
    EXPECT_TRUE(requests.last().target.endsWith(QLatin1String("?symbol=BRK%2FB%26X%3D1")))
        << requests.last().target.toStdString();
}

TEST(SymbolProfile, FiguresStatesAndTheSymbolAskedFor) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(SymbolProfileWindow::kPath);
    // The reply holds a current price and nothing else, the least that this test expects to count
    // as data. The window must then leave out the 52-week range, yet still paint the Rating label.
    backend.service.setReply(path,
                             testkit::HttpReply::json(json({{"consensus", QJsonObject{{"current_price", 187.5}}}})));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("A&B"));
    SymbolProfileWindow w(nullptr, &bus);
    w.resize(700, 500);
    ASSERT_TRUE(answered(&w));
    // The result of the wait is dropped on purpose of no harm: the ASSERT on hasData just below
    // fails the test if the five seconds run out.
    QTest::qWaitFor([&] { return w.hasData(); }, 5000);
    EXPECT_TRUE(backend.service.requestsFor(path).last().target.endsWith(QLatin1String("?symbol=A%26B")));
    ASSERT_TRUE(w.hasData()) << "a price alone is data";
    EXPECT_TRUE(paints(&w, QStringLiteral("187.50")));
    EXPECT_FALSE(paints(&w, QStringLiteral("52-WEEK RANGE")));
    EXPECT_TRUE(paints(&w, QStringLiteral("Rating")));

    // Valid figures but no price: a beta and a price-to-book ratio alone do not count as data. The
    // document also replaces the one before it, so the 187.50 shown earlier does not keep the
    // window out of NO DATA.
    w.onFetched(json({{"overview", QJsonObject{{"beta", -1.5}}}, {"valuation", QJsonObject{{"pb", 3.0}}}}));
    EXPECT_EQ(w.statusText(), QStringLiteral("NO DATA"));
    EXPECT_TRUE(paints(&w, QStringLiteral("Awaiting fundamentals for A&B...")));

    // Two degenerate inputs in one document. A current price of 0 would be the divisor of the
    // upside to the 220 target, and a 52-week low equal to its high gives a range of no width to
    // place a price on. Both parts are left out while the target itself is still shown.
    w.onFetched(json(
        {{"overview", QJsonObject{{"name", "Acme"}, {"week_52_high", 200}, {"week_52_low", 200}}},
         {"consensus", QJsonObject{{"current_price", 0}, {"target_price", 220}, {"rating_label", "STRONG BUY"}}}}));
    EXPECT_TRUE(w.hasData());
    EXPECT_TRUE(paints(&w, QStringLiteral("220.00")));
    EXPECT_FALSE(paints(&w, QStringLiteral("(+"))) << "no upside against a price of 0";
    EXPECT_FALSE(paints(&w, QStringLiteral("52-WEEK RANGE"))) << "a low equal to the high";
    // A failed fetch changes the status only: the figures of the last good document stay on
    // screen, marked as stale with the reason.
    w.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(w.statusText(), QStringLiteral("STALE - timeout"));
    EXPECT_TRUE(paints(&w, QStringLiteral("220.00")));
    // A change of symbol is treated differently from a failure. The old figures belong to another
    // company, so they give way to the waiting text at once.
    w.onSymbolChanged(QStringLiteral("MSFT"));
    EXPECT_TRUE(paints(&w, QStringLiteral("Awaiting fundamentals for MSFT...")));
    // With no bus to read a symbol from, the window falls back to AAPL.
    SymbolProfileWindow fresh(nullptr, nullptr);
    EXPECT_EQ(fresh.symbol(), QStringLiteral("AAPL"));
}

// The fundamentals' heads and labels read in the trader's language, and no painted text reaches
// the lookup without a row.
TEST(SymbolProfile, TheFundamentalsAreLabelledInTheTradersLanguage) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const QString misses = sandbox.path(QStringLiteral("misses.txt"));
    // Names the file in which lookups that find no translation are recorded. It is set before the
    // first window is painted, so an empty file after painting means that each text looked up had
    // its row.
    sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    const QByteArray full = json(
        {{"overview", QJsonObject{{"name", "Acme"}, {"sector", "Technology"}, {"exchange", "NASDAQ"}, {"beta", 1.1},
                                  {"avg_volume_30d", 2.5e6}}},
         {"valuation", QJsonObject{{"pe_ttm", 21.0}, {"pe_forward", 18.0}, {"pb", 3.0}, {"ps", 2.0}, {"dividend_yield_pct", 1.5}}},
         {"profitability", QJsonObject{{"eps_ttm", 6.1}, {"net_margin_pct", 21.0}, {"roe_pct", 30.0}, {"debt_to_equity", 1.2}}},
         {"consensus", QJsonObject{{"current_price", 187.5}, {"target_price", 220}, {"analyst_count", 31}}}});
    // The last label of each case shows what is translated and what isn't: the sector is turned
    // into the trader's language, while the company name and the exchange stay as the service sent
    // them.
    const struct {
        const char* code;
        std::vector<const char*> labels;
    } cases[] = {
        {"ja", {"配当利回り", "予想PER", "収益性", "バリュエーション", "目標株価", "アナリスト", "純利益率",
                "Acme  -  テクノロジー  -  NASDAQ"}},
        {"de", {"Div.-Rendite", "KGV erw.", "RENTABILITÄT", "BEWERTUNG", "Kursziel", "Analysten", "Nettomarge",
                "Acme  -  Technologie  -  NASDAQ"}},
        {"fr", {"Rend. div.", "PER prévisionnel", "RENTABILITÉ", "VALORISATION", "Objectif de cours", "Analystes",
                "Acme  -  Technologie  -  NASDAQ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Translation state is reset before each locale is set, so no case starts from what the
        // previous language left behind.
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(c.code));
        SymbolProfileWindow w(nullptr, nullptr);
        w.resize(700, 520);
        w.onFetched(full);
        ASSERT_TRUE(w.hasData());
        const QStringList texts = paintedTexts(&w);
        for (const char* label : c.labels)
            EXPECT_TRUE(paints(&w, QString::fromUtf8(label))) << label << " in " << texts.join('|').toStdString();
        // Read after the painting above, since it is the painting that makes the lookups.
        EXPECT_EQ(testkit::Sandbox::readFile(misses).toStdString(), std::string()) << "looked up without a row";
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

TEST(DailyBriefing, TheListsOfTheThreeFeeds) {
    // Seven rows go in and five come out. The row without a symbol is dropped although its gap is
    // the largest, the rest are ranked by the size of the gap whatever its sign, so BIG at -0.3
    // leads, and SMALL at 0.001 falls off the end. The other rows sit on the edges of the tags:
    // 0.02 is already a gap, and a relative volume of 3 is already unusual while 2.9 is not.
    const QList<DailyBriefingWindow::GapperRow> gappers = DailyBriefingWindow::gappersOf(
        QJsonObject{{"rows", QJsonArray{QJsonObject{{"symbol", "UP"}, {"gap_pct", 0.02}},
                                        QJsonObject{{"symbol", "DN"}, {"gap_pct", -0.02}},
                                        QJsonObject{{"symbol", "VOL"}, {"gap_pct", 0.019}, {"rvol", 3}},
                                        QJsonObject{{"symbol", "MOV"}, {"gap_pct", 0.019}, {"rvol", 2.9}},
                                        QJsonObject{{"symbol", "SMALL"}, {"gap_pct", 0.001}},
                                        QJsonObject{{"symbol", "BIG"}, {"gap_pct", -0.3}},
                                        QJsonObject{{"symbol", ""}, {"gap_pct", 0.9}}}}});
    ASSERT_EQ(gappers.size(), 5);
    EXPECT_EQ(gappers[0].symbol, QStringLiteral("BIG"));
    // Returns an empty string for a symbol that isn't listed, which is how the check on SMALL
    // below reads its absence.
    const auto tagOf = [&](const char* s) {
        for (const auto& g : gappers)
            if (g.symbol == QLatin1String(s))
                return g.tag;
        return QString();
    };
    EXPECT_EQ(tagOf("UP"), QStringLiteral("Gap Up"));
    EXPECT_EQ(tagOf("DN"), QStringLiteral("Gap Dn"));
    EXPECT_EQ(tagOf("VOL"), QStringLiteral("Unusual Vol"));
    EXPECT_EQ(tagOf("MOV"), QStringLiteral("Mover"));
    EXPECT_TRUE(tagOf("SMALL").isEmpty()) << "the smallest gap is cut";

    // Rows are ordered by days to report, and an absent key differs from a null one. NOKEY has no
    // key and sorts as due now, ahead of TWO at 2 days, while LATE with an explicit null goes
    // last. The row without a symbol is dropped, though its -1 would have put it first.
    const QList<DailyBriefingWindow::EarningRow> earnings = DailyBriefingWindow::earningsOf(QJsonObject{
        {"entries",
         QJsonArray{QJsonObject{{"symbol", "LATE"}, {"days_to_report", QJsonValue::Null}},
                    QJsonObject{{"symbol", "TWO"}, {"days_to_report", 2}, {"eps_estimate", QJsonValue::Null}},
                    QJsonObject{{"symbol", "NOKEY"}, {"time_of_day", "AFTERCLOSE"}, {"eps_estimate", 1.234}},
                    QJsonObject{{"symbol", ""}, {"days_to_report", -1}}}}});
    ASSERT_EQ(earnings.size(), 3);
    EXPECT_EQ(earnings[0].symbol, QStringLiteral("NOKEY"));
    EXPECT_EQ(earnings[0].when, QStringLiteral("AMC"));
    EXPECT_EQ(earnings[0].estimate, QStringLiteral("est 1.23"));
    EXPECT_EQ(earnings[1].estimate, QStringLiteral("est \u2014"));
    EXPECT_EQ(earnings[2].symbol, QStringLiteral("LATE"));
    EXPECT_EQ(earnings[2].estimate, QStringLiteral("est \u2014")) << "no estimate sent is none, not 0.00";
    // A row the service sent without its gap is no gapper: it is left out, not listed at +0.00%.
    const QList<DailyBriefingWindow::GapperRow> partial = DailyBriefingWindow::gappersOf(
        QJsonObject{{"rows", QJsonArray{QJsonObject{{"symbol", "NOGAP"}, {"rvol", 4}},
                                        QJsonObject{{"symbol", "NULLGAP"}, {"gap_pct", QJsonValue::Null}},
                                        QJsonObject{{"symbol", "UP"}, {"gap_pct", 0.02}}}}});
    ASSERT_EQ(partial.size(), 1);
    EXPECT_EQ(partial[0].symbol, QStringLiteral("UP"));

    QJsonArray highs;
    // Eight events of high impact show that the limit of six holds even when they all matter
    // equally.
    for (int i = 0; i < 8; ++i)
        highs.append(QJsonObject{{"impact", "high"}, {"event", QStringLiteral("H%1").arg(i)}, {"time", "08:30"}});
    EXPECT_EQ(DailyBriefingWindow::eventsOf(QJsonObject{{"events", highs}}).size(), 6);
    // Five medium events come first, then a high, a low and another high. Ranking by impact while
    // keeping the arrival order within each rank gives H0, H1, M0, M1, M2, M3, so the limit of six
    // cuts M4 and L0.
    QJsonArray mixed;
    for (int i = 0; i < 5; ++i)
        mixed.append(QJsonObject{{"impact", "medium"}, {"event", QStringLiteral("M%1").arg(i)}});
    mixed.append(QJsonObject{{"impact", "high"}, {"event", "H0"}});
    mixed.append(QJsonObject{{"impact", "low"}, {"event", "L0"}});
    mixed.append(QJsonObject{{"impact", "high"}, {"event", "H1"}});
    const auto events = DailyBriefingWindow::eventsOf(QJsonObject{{"events", mixed}});
    ASSERT_EQ(events.size(), 6);
    EXPECT_EQ(events[0].event, QStringLiteral("H0"));
    EXPECT_EQ(events[1].event, QStringLiteral("H1"));
    EXPECT_EQ(events[5].event, QStringLiteral("M3"));
    EXPECT_EQ(events[5].impact, QStringLiteral("Med"));
}

TEST(DailyBriefing, AMacroTileFlashesWhenItsValueMoves) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    // The clock is pinned before the window is built, so the moment a flash starts and the moment
    // it is asked about are the same and the checks do not depend on how fast the test runs.
    fixedNowMsRef() = 1784640600000;
    EngineHandle engine;
    const uint64_t dxy = EngineHandle::seedForKey(QStringLiteral("DXY"));
    engine.ingestBars(dxy, closesOf({100, 101, 102}));
    DailyBriefingWindow w(&engine);
    w.resize(900, 560);
    ASSERT_FALSE(w.tiles().isEmpty());
    EXPECT_EQ(w.tiles()[0].symbol, QStringLiteral("DXY"));
    // The change runs from 100, the first of the three closes, to 102, which is 2%. Measured from
    // the previous close of 101 it would be about 0.99%.
    EXPECT_NEAR(w.tiles()[0].changePct, 2.0, 1e-9);
    EXPECT_FALSE(w.flashing(QStringLiteral("DXY"), fixedOrWallNowMs())) << "a first value never flashes";
    // The last close goes from 102 to 101.5. That is still up 1.5% on the first close, but the
    // flash follows the move since the value last shown, so its direction is down.
    engine.ingestBars(dxy, closesOf({100, 101, 101.5}));
    w.recomputeMacro();
    EXPECT_TRUE(w.flashing(QStringLiteral("DXY"), fixedOrWallNowMs()));
    EXPECT_EQ(w.flashDirection(QStringLiteral("DXY")), -1);
    // 121 ms after the change the flash must be over, while at the moment of the change it is on.
    EXPECT_FALSE(w.flashing(QStringLiteral("DXY"), fixedOrWallNowMs() + 121));
    EXPECT_TRUE(paints(&w, QStringLiteral("MACRO SNAPSHOT")));
    engine.ingestBars(dxy, {});
    // fixedNowMsRef hands out a reference to a value that outlives the test, so the pinned time is
    // taken back here for the tests that follow.
    fixedNowMsRef() = 0;
}

// A macro tile's label is its symbol: painted as the desks write it, never looked up as a text.
TEST(DailyBriefing, AMacroTilesSymbolIsNotLookedUp) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const QString misses = sandbox.path(QStringLiteral("misses.txt"));
    sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("ja"));
    EngineHandle engine;
    const uint64_t dxy = EngineHandle::seedForKey(QStringLiteral("DXY"));
    engine.ingestBars(dxy, closesOf({100, 101, 102}));
    DailyBriefingWindow w(&engine);
    w.resize(900, 560);
    ASSERT_FALSE(w.tiles().isEmpty());
    EXPECT_TRUE(paints(&w, QStringLiteral("DXY")));
    // Only the symbol is searched for in the file of failed lookups. Any other text recorded there
    // is not this test's concern.
    EXPECT_FALSE(testkit::Sandbox::readFile(misses).contains("DXY")) << testkit::Sandbox::readFile(misses).constData();
    engine.ingestBars(dxy, {});
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

// On an Arabic desk an event row reads from the right: its time, then the release, then how
// much it matters, each with a gap before the next. A right-to-left painter that turned only the
// cells' alignments pushed the release against its importance word ("مرتفعةCPI").
TEST(DailyBriefing, AnArabicDeskReadsEachEventRowFromTheRightWithItsImportanceApart) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    DailyBriefingWindow w(nullptr);
    w.resize(900, 520);
    const QJsonArray events{QJsonObject{{"impact", "high"}, {"event", "CPI"}, {"time", "08:30"}},
                            QJsonObject{{"impact", "medium"}, {"event", "New Home Sales"}, {"time", "10:00"}}};
    // The events are handed over directly, so the window needs no engine and no reply.
    w.onEconFetched(QJsonDocument(QJsonObject{{"events", events}}).toJson());
    ASSERT_EQ(w.events().size(), 2);
    ASSERT_EQ(w.layoutDirection(), Qt::RightToLeft);
    const testkit::PaintedPage page = testkit::paintedPage(&w);
    for (const char* time : {"08:30", "10:00"}) {
        // The time anchors the row: it is unique on the page, so whatever is painted level with it
        // belongs to the same event.
        const auto timeRun = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                          [&](const testkit::PaintedRun& r) { return r.text.trimmed() == time; });
        ASSERT_NE(timeRun, page.runs.cend()) << time;
        // The row's runs, from the right as the desk reads them.
        QList<testkit::PaintedRun> row;
        for (const testkit::PaintedRun& r : page.runs)
            if (std::abs(r.box.center().y() - timeRun->box.center().y()) < 4)
                row << r;
        // Sorting by the right edge, largest first, gives the order in which a right-to-left
        // reader meets the runs, whatever order they were painted in.
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.box.right() > b.box.right(); });
        QStringList read;
        for (const testkit::PaintedRun& r : row)
            read << r.text.trimmed();
        const std::string shown = read.join(QLatin1Char('|')).toStdString();
        // At least three and not exactly three, since one text may be painted in several runs. The
        // checks below therefore count from the ends of the row: the time is first, the importance
        // is last, and the run before the last is the end of the release.
        ASSERT_GE(row.size(), 3) << shown;
        EXPECT_EQ(row.first().text.trimmed(), QString::fromLatin1(time)) << shown;
        // The release and the importance word that follows it stand apart.
        EXPECT_GE(row.at(row.size() - 2).box.left() - row.last().box.right(), 4.0) << shown;
        // The importance word must end before the time begins, so the two outer cells keep to
        // opposite sides of the row.
        EXPECT_LT(row.last().box.right(), row.first().box.left()) << shown;
    }
}

TEST(WatchlistFilter, MetricsPredicatesAndRouting) {
    // Closes climb from 100 to 159 in steps of 1, which makes each metric below easy to work out
    // by hand.
    std::vector<double> rising;
    for (int i = 0; i < 60; ++i)
        rising.push_back(100 + i);
    // With the last close at 159: entry 1 is the change over five bars, 159 against 154, about
    // 3.25%. Entries 3 and 4 are the distance from the averages of the last 20 and 50 closes,
    // 149.5 for 140 to 159 and 134.5 for 110 to 159. Entry 5 is the average range of 2 as a share
    // of the close, about 1.26%.
    const WatchlistFilterWindow::Metrics m = WatchlistFilterWindow::metricsOf(closesOf(rising));
    EXPECT_NEAR(m.values[0], 100 - 100 / 101.0, 1e-9) << "no losses: RSI about 99.01";
    EXPECT_NEAR(m.values[1], (159.0 / 154.0 - 1) * 100, 1e-9);
    EXPECT_NEAR(m.values[3], (159 - 149.5) / 149.5 * 100, 1e-9);
    EXPECT_NEAR(m.values[4], (159 - 134.5) / 134.5 * 100, 1e-9);
    EXPECT_NEAR(m.values[5], 2.0 / 159.0 * 100, 1e-9) << "true range 2 a bar";
    // A predicate is a metric index, a comparison and a threshold. Comparison 0 means below and 1
    // means above, and both are strict, so a value equal to its threshold satisfies neither.
    const WatchlistFilterWindow::Predicate below{0, 0, 30};
    const WatchlistFilterWindow::Predicate equal{0, 1, m.values[0]};
    EXPECT_FALSE(WatchlistFilterWindow::holds(below, m));
    EXPECT_FALSE(WatchlistFilterWindow::holds(equal, m));
    EXPECT_FALSE(WatchlistFilterWindow::holds({0, 0, m.values[0]}, m)) << "equal holds neither way";

    EngineHandle engine;
    const QStringList& list = WatchlistFilterWindow::scanList();
    // Three symbols get 60 rising bars and the others 40 flat ones. Forty is fewer than the 55 a
    // scan needs, so those symbols can't match even with no predicate set.
    for (int i = 0; i < list.size(); ++i)
        engine.ingestBars(EngineHandle::seedForKey(list[i]), closesOf(i < 3 ? rising : std::vector<double>(40, 50.0)));
    SymbolBus bus;
    WatchlistFilterWindow w(&engine, &bus);
    w.onScan();
    EXPECT_EQ(w.results()->rowCount(), 3) << "no predicates: every symbol with 55 bars";
    EXPECT_TRUE(w.resultsLabel()->text().contains(QLatin1String("3 / 20 match")));
    // Added from the boxes as they stand when the window opens, which makes the default predicate
    // RSI(14) below 30. The rising series has an RSI of about 99, so the next scan finds nothing.
    w.onAddPredicate();
    EXPECT_EQ(w.predicateList()->item(0)->text(), QStringLiteral("RSI(14) < 30.00"));
    w.onScan();
    EXPECT_EQ(w.results()->rowCount(), 0);
    // The second predicate asks for a five-bar change above 1, which the rising series meets with
    // its 3.25%.
    w.metricBox()->setCurrentIndex(1);
    w.comparisonBox()->setCurrentIndex(1);
    w.thresholdBox()->setValue(1);
    w.onAddPredicate();
    // Both predicates must hold for a match, so the RSI one has to go before the scan can find
    // anything. Selecting its row marks it for removal and also loads it into the boxes.
    w.predicateList()->setCurrentRow(0);
    EXPECT_EQ(w.metricBox()->currentIndex(), 0) << "selecting a predicate loads it";
    w.onRemovePredicate();
    ASSERT_EQ(w.predicates().size(), 1);
    w.onScan();
    ASSERT_EQ(w.results()->rowCount(), 3);
    // Double-clicking any column of a row sends that row's symbol to the bus. Row 1 holds the
    // second symbol of the scan list, as the three matches have the same figures.
    emit w.results()->cellDoubleClicked(1, 3);
    EXPECT_EQ(bus.symbol(), list[1]);
    // Bus and engine are both optional. Without a bus a double click must pass without effect, and
    // without an engine a scan must end in an empty table.
    WatchlistFilterWindow noBus(&engine, nullptr);
    noBus.onScan();
    emit noBus.results()->cellDoubleClicked(0, 0);
    WatchlistFilterWindow noEngine(nullptr, nullptr);
    noEngine.onScan();
    EXPECT_EQ(noEngine.results()->rowCount(), 0);
    for (const QString& s : list)
        engine.ingestBars(EngineHandle::seedForKey(s), {});
}

// The results line counts the matches in the trader's language: the verb agrees with them.
TEST(WatchlistFilter, TheMatchCountReadsInTheTradersLanguage) {
    std::vector<double> rising;
    for (int i = 0; i < 60; ++i)
        rising.push_back(100 + i);
    const QStringList& list = WatchlistFilterWindow::scanList();
    EngineHandle engine;
    const i18n_testing::EnglishAfterScope backToEnglish;
    // The counts are chosen for the grammar. French needs the singular verb for 1 and the plural
    // for 3, Arabic has a dual for 2 and another form for 11, and English keeps "match" even for
    // 1.
    const struct {
        const char* code;
        int matching;
        const char* text;
    } cases[] = {
        {"fr", 1, "1 / 20 correspond"},
        {"fr", 3, "3 / 20 correspondent"},
        {"ar", 2, "2 مطابقتان / 20"},
        {"ar", 11, "11 مطابقةً / 20"},
        {"en", 1, "1 / 20 match"},
    };
    for (const auto& c : cases) {
        // Each symbol gets new bars in each case, not just the matching ones. The counts go down
        // as well as up, and symbols left rising from the case with 11 would otherwise be counted
        // in the one with 1.
        for (int i = 0; i < list.size(); ++i)
            engine.ingestBars(EngineHandle::seedForKey(list[i]),
                              closesOf(i < c.matching ? rising : std::vector<double>(40, 50.0)));
        setCurrentLocale(QString::fromLatin1(c.code));
        WatchlistFilterWindow w(&engine, nullptr);
        w.onScan();
        EXPECT_TRUE(w.resultsLabel()->text().contains(QString::fromUtf8(c.text)))
            << c.code << ": " << w.resultsLabel()->text().toStdString();
    }
    for (const QString& s : list)
        engine.ingestBars(EngineHandle::seedForKey(s), {});
}

TEST(YieldSpreads, TheStripAndTheInversionBand) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    YieldSpreadWindow w(nullptr);
    w.resize(800, 420);
    // The first point has no s10y3m. It must still take its place in the series as NaN, so that
    // the entries of all three spreads keep lining up with the same dates. The empty as_of turns
    // into a dash in the caption, and -35.4 is shown rounded as -35.
    w.onFetched(json({{"as_of", ""},
                      {"points", QJsonArray{QJsonObject{{"s10y2y", 12}, {"s30y10y", 20}},
                                            QJsonObject{{"s10y2y", -35.4}, {"s10y3m", -20}, {"s30y10y", 25}}}}}));
    ASSERT_EQ(w.tenThreeMonth().size(), 2);
    EXPECT_TRUE(std::isnan(w.tenThreeMonth()[0])) << "a missing spread is missing, not 0";
    EXPECT_TRUE(paints(&w, QStringLiteral("-35")));
    EXPECT_TRUE(paints(&w, QStringLiteral("10Y-2Y canonical \u00b7 \u2014")));
    const QImage image = picture(&w);
    image.save(shotPath(QStringLiteral("yield-spreads.png")));
    w.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(w.statusText(), QStringLiteral("STALE \u2014 timeout"));
    EXPECT_TRUE(paints(&w, QStringLiteral("STALE")));
    // An answer without points isn't a failure: it clears the stale state and the old figures, and
    // the window goes back to waiting for data.
    w.onFetched(R"({"points":[]})");
    EXPECT_EQ(w.statusText(), QStringLiteral("NO DATA"));
    EXPECT_TRUE(paints(&w, QStringLiteral("Awaiting yield-curve data")));
}

// The service leaves a spread out of a point (the bill's yield unpublished on a holiday) or sends
// null: the strip reads it missing, not "+0", and the line goes on past the gap instead of falling
// to the zero line, where a flat curve would read.
TEST(YieldSpreads, AMissingSpreadIsAGapNotAFlatCurve) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    YieldSpreadWindow w(nullptr);
    w.resize(800, 420);
    // The two ways a spread can be absent, in one document: the second point leaves out s30y10y
    // and the last sends a null s10y3m. The strip shows the last point, hence +50, a dash and +22.
    w.onFetched(R"({"as_of":"2026-11-27","points":[
        {"s10y2y":40,"s10y3m":60,"s30y10y":20},
        {"s10y2y":45,"s10y3m":62},
        {"s10y2y":50,"s10y3m":null,"s30y10y":22}]})");
    ASSERT_EQ(w.tenThreeMonth().size(), 3);
    // The list is searched for whole texts, so "+0" can't be found inside a longer figure such as
    // "+50".
    const QStringList texts = paintedTexts(&w);
    EXPECT_TRUE(texts.contains(QStringLiteral("+50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("\u2014"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("+22")));
    EXPECT_FALSE(texts.contains(QStringLiteral("+0"))) << texts.join('|').toStdString();
    // Every value lies above 40 on a range from 0, so no line of the 10Y-3M's colour comes near
    // the chart's lower half (the legend's swatch sits below it).
    const QImage image = picture(&w);
    // Allows up to 40 on each channel, so the softened edge pixels of a thin line still count as
    // its colour.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    };
    int low = 0;
    // Had the null been drawn as 0, the line would drop from 62 to the zero line at the last point
    // and cross this band of rows. The bottom 40 rows are left out because the legend paints the
    // same colour there.
    for (int y = image.height() / 2; y < image.height() - 40; ++y)
        for (int x = 0; x < image.width(); ++x)
            low += near(image.pixelColor(x, y), kAccentMag) ? 1 : 0;
    EXPECT_EQ(low, 0) << "the 10Y-3M line fell toward zero";
}

// On an Arabic desk the spreads strip reads from the right: the canonical 10Y-2Y first at the
// right edge, its figure to its left, the 30Y-10Y last; an English desk has them the other way.
TEST(YieldSpreads, AnArabicDeskReadsTheStripFromTheRight) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const i18n_testing::EnglishAfterScope backToEnglish;
    // Both directions run through the same checks, so the English layout proves that the Arabic
    // one is a mirror of it and not merely a different order.
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        YieldSpreadWindow w(nullptr);
        w.resize(800, 420);
        w.onFetched(json({{"as_of", "2026-08-11"},
                          {"points", QJsonArray{QJsonObject{{"s10y2y", 12}, {"s10y3m", 4}, {"s30y10y", 20}},
                                                QJsonObject{{"s10y2y", -35.4}, {"s10y3m", -20}, {"s30y10y", 25}}}}}));
        // Positive when the first head stands to the right of the second, which is what a
        // right-to-left desk must show. It is empty when the heads can't be measured, hence the
        // assertion before it is read.
        const std::optional<double> apart =
            testkit::headsApart(&w, QStringLiteral("10Y-2Y"), QStringLiteral("30Y-10Y"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << *apart;
        const testkit::PaintedPage page = testkit::paintedPage(&w);
        // Returns an iterator into page.runs, with the end meaning that the text was not painted.
        // Both results are checked against the end before their boxes are used.
        const auto runOf = [&](const char* text) {
            return std::find_if(page.runs.cbegin(), page.runs.cend(),
                                [&](const testkit::PaintedRun& r) { return r.text.trimmed() == QLatin1String(text); });
        };
        const auto name = runOf("10Y-2Y"), figure = runOf("-35");
        ASSERT_NE(name, page.runs.cend());
        ASSERT_NE(figure, page.runs.cend());
        EXPECT_EQ(figure->box.center().x() < name->box.center().x(), arabic) << "the figure beside its name";
        // The first name stands as far from the edge the desk reads from as an English one does.
        const double gap = arabic ? w.width() - name->box.right() : name->box.left();
        EXPECT_NEAR(gap, 10, 2);
    }
}

// The far expiry's caption is read where no column covers it, at every turn of the surface and
// in any language: the box it is drawn in holds only the background and the caption's own grey.
TEST(VolSurface, TheFarExpiryCaptionStandsClearOfTheColumns) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    sandbox.setEnv("QUORVANE_PANELSHOT", "1");
    const i18n_testing::EnglishAfterScope backToEnglish;
    // How far a pixel lies from the blend of the background into the caption's grey.
    const auto offTheGrey = [](const QColor& c) {
        const double b[3] = {double(kBg.red()), double(kBg.green()), double(kBg.blue())};
        const double d[3] = {kTextDimmed.red() - b[0], kTextDimmed.green() - b[1], kTextDimmed.blue() - b[2]};
        const double v[3] = {c.red() - b[0], c.green() - b[1], c.blue() - b[2]};
        // The position of the nearest point on that line: 0 is the plain background, 1 the full
        // grey and 0.5 an even mixture. The clamp keeps it between the two ends, so a pixel
        // brighter than the grey counts as distant.
        const double t = std::clamp((v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]),
                                    0.0, 1.0);
        return std::hypot(v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]);
    };
    for (const char* locale : {"en", "ja", "de", "ar"}) {
        // The columns shift as the surface turns, so a caption that is clear at one angle may be
        // covered at another. Each language is tried at each angle because the length of the
        // caption varies too.
        for (const double angle : {0.62, 0.0, 1.6, 2.4, 3.3, 4.8}) {
            SCOPED_TRACE(std::string(locale) + " at " + std::to_string(angle));
            setCurrentLocale(QString::fromLatin1(locale));
            VolSurface3DWindow w(nullptr, nullptr);
            w.resize(900, 520);
            w.onSurface(surface(6, 6));
            w.setPose(1.0, angle);
            // Six expiries of a week each put the far one at 42 days. The text is looked up after
            // the locale is set, so it matches what the window paints in that language.
            const QString caption = tr_("%1d out").arg(42);
            // The caption's pieces (a painter draws a mixed text by script) in its grey.
            QRectF box;
            for (const testing_support::RecordedText& t : recordedTexts(&w).texts()) {
                // A piece belongs to the caption when it has the caption's grey and its text
                // occurs in the caption. Blank pieces are skipped, since an empty text is
                // contained in any other.
                if (t.colour != kTextDimmed || t.text.trimmed().isEmpty() || !caption.contains(t.text.trimmed()))
                    continue;
                const QFontMetricsF fm(t.font);
                // The recorded position is on the text's baseline, so the box starts one ascent
                // above it and reaches one descent below. Uniting the pieces gives the full area
                // of the caption.
                box |= QRectF(t.pos.x(), t.pos.y() - fm.ascent(), t.width, fm.ascent() + fm.descent());
            }
            ASSERT_FALSE(box.isEmpty()) << caption.toStdString();
            const QImage img = picture(&w);
            // The box is widened to whole pixels and cut to the image. If the cut changes it, part
            // of the caption lies outside the panel, and the next assertion stops the test before
            // any pixel is read.
            const QRect pixels = box.toAlignedRect() & img.rect();
            ASSERT_EQ(pixels, box.toAlignedRect()) << "the caption is inside the panel";
            double worst = 0;
            int lit = 0;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    worst = std::max(worst, offTheGrey(c));
                    // Counts the pixels clearly brighter than the background. Without this count
                    // an empty box would pass, as plain background lies at distance 0 from the
                    // blend.
                    lit += c.green() > kBg.green() + 40 ? 1 : 0;
                }
            }
            EXPECT_LT(worst, 24.0) << "a column shows through the caption's box";
            EXPECT_GT(lit, 8) << "the caption is painted there";
        }
    }
}
