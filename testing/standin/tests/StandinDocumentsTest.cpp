// The documents the stand-in generates: every path a cross-asset panel asks is answered by a
// generator (ahead of any fixture of the same name; an unknown path still 404s), the same seed
// and time give the same bytes and time moves the values, and each document has the shape its
// readers rely on (150 headlines naming ES or NVDA, a consistent 12-symbol matrix, eight
// currencies with one null cross, eleven sectors with both readers' keys, flows both ways).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "Sandbox.h"
#include "StandinDocuments.h"
#include "StandinFetch.h"
#include "StandinServer.h"
#include "WsGateway.h"
#include "data/PanelDataFetcher.h"
#include "panels/rates/BankStressWindow.h"
#include "panels/rates/CdsWindow.h"
#include "panels/rates/CentralBankWindow.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/FinancialStressWindow.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/rates/NyFedRrpWindow.h"
#include "panels/rates/RegulatoryWindow.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "panels/rates/TreasuryFiscalWindow.h"
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "panels/xasset/SectorRotationWindow.h"

using namespace quorvane;
using namespace quorvane::standin;

namespace {

// Calls the document generators directly with a seed and this fixed clock, parses the bytes
// through docObject and checks relations inside each document: sums, symmetry, ordering and
// ranges. Because a generator's output depends on the seed and time it is given, the tests can
// compare two calls byte for byte or step the clock forward to see what moves. Only the first test
// starts a server, to show that the same generators answer over HTTP ahead of fixtures. The clock
// value is midnight UTC on a Wednesday, which the business-day checks on the rates depend on.
constexpr int64_t kDocNowMs = 1786492800000;

// Uses EXPECT and not ASSERT because a fatal assertion cannot be used in a function that returns a
// value. After a parse failure the caller goes on with an empty object, so its own checks fail
// too.
QJsonObject docObject(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

using standintest::fetchFrom;

} // namespace

// Checks the lookup first and the served answer second. The paths come from the windows' own
// constants, so a panel that changes its path without a matching generator fails here.
TEST(StandinDocuments, EveryCrossAssetPathIsGeneratedAndServedAheadOfFixtures) {
    const char* const asked[] = {NewsFeedWindow::kPath,         CorrelationMatrixWindow::kPath,
                                 CurrencyStrengthWindow::kPath, FxMatrixWindow::kPath,
                                 SectorRotationWindow::kPath,   EtfFlowsWindow::kPath,
                                 CreditSpreadsWindow::kPath,    FedFundingWindow::kPath,
                                 NyFedRrpWindow::kPath,         NetLiquidityWindow::kPath,
                                 CentralBankWindow::kPath,      RegulatoryWindow::kPath,
                                 BankStressWindow::kPath,       CdsWindow::kPath,
                                 FinancialStressWindow::kPath,  TreasuryFiscalWindow::kPath,
                                 TipsBreakevenWindow::kPath,    TreasuryAuctionsWindow::kPath};
    for (const char* path : asked)
        EXPECT_NE(generatedDocumentFor(QString::fromLatin1(path)), nullptr) << path;
    EXPECT_NE(generatedDocumentFor(QStringLiteral("/api/news?limit=5")), nullptr) << "the query is ignored";
    // This path begins with the same characters as the news path, so a lookup that matched by
    // prefix would wrongly accept it.
    EXPECT_EQ(generatedDocumentFor(QStringLiteral("/api/newsletter")), nullptr);

    // A fixture of the same name is never served in a generator's place.
    testkit::Sandbox sandbox;
    // The planted file carries a marker word that is searched for in each served body below, so a
    // fixture that won over a generator would show up.
    sandbox.writeFile(QStringLiteral("fixtures/") + fixtureNameFor(QStringLiteral("/api/panels/etf-flows")),
                      R"({"rows":[{"symbol":"FIXTURE"}]})");
    StandinOptions options;
    options.verbose = false;
    options.fixturesDir = sandbox.path(QStringLiteral("fixtures"));
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    QNetworkAccessManager nam;
    // Walks the generators' own table and not the list above, so a generator added later is also
    // asked for over HTTP.
    for (const GeneratedDocument& doc : generatedDocuments()) {
        SCOPED_TRACE(doc.path);
        const auto [status, body] = fetchFrom(nam, server.backendUrl() + QLatin1String(doc.path));
        EXPECT_EQ(status, 200);
        EXPECT_FALSE(docObject(body).isEmpty());
        EXPECT_FALSE(body.contains("FIXTURE"));
    }
    EXPECT_EQ(fetchFrom(nam, server.backendUrl() + QStringLiteral("/api/panels/no-such-panel")).first, 404);
}

TEST(StandinDocuments, SameSeedAndTimeSameBytesAndTheValuesDrift) {
    for (const GeneratedDocument& doc : generatedDocuments()) {
        SCOPED_TRACE(doc.path);
        // The braces hold the seed and then the time in milliseconds. The calls below change one
        // of the two at a time, so a failure tells which of them the document ignores or wrongly
        // follows.
        const QByteArray a = doc.make({7, kDocNowMs});
        EXPECT_TRUE(a == doc.make({7, kDocNowMs}));
        EXPECT_TRUE(a != doc.make({8, kDocNowMs})) << "another seed, another market";
        // A company's filings stand still between filings; every other document moves.
        const bool asFiled = QString::fromLatin1(doc.path).contains(QRegularExpression(
            QStringLiteral("/(financials|stock-scorecard|stock-screener|corporate-blueprint|institutional-holdings|"
                           "company-relationships|security-master|dark-pool|peer-comparison|capital-returns|"
                           "insider-activity|filing-diff|fund-holdings)$")));
        // The pattern is anchored at the end of the path, so it matches the last segment as a
        // whole. A new document that stands still for ten minutes has to be added to it, or the
        // other branch fails.
        if (asFiled) {
            EXPECT_TRUE(a == doc.make({7, kDocNowMs + 600000})) << "as filed, the same ten minutes later";
        } else {
            EXPECT_TRUE(a != doc.make({7, kDocNowMs + 600000})) << "ten minutes later the values have moved";
        }
    }
}

// Takes one batch of 150 headlines apart by title pattern, then asks again two minutes later to
// see how the list scrolls. Titles that match neither pattern are still checked for id, time and
// text.
TEST(StandinDocuments, HeadlinesScrollWithStableIdsAndNameTheDesksSymbols) {
    const QJsonArray now = docObject(newsJson({3, kDocNowMs})).value("headlines").toArray();
    ASSERT_EQ(now.size(), 150);
    QSet<QString> ids;
    int es = 0, nvda = 0;
    QHash<QString, QList<double>> targets;
    // Times are compared as strings, which works because ISO times of one format sort in time
    // order. This start value sorts after any year before 9999, so the first headline passes.
    QString previousTime = QStringLiteral("9999");
    for (const QJsonValue& v : now) {
        const QJsonObject h = v.toObject();
        ids.insert(h.value("id").toString());
        EXPECT_FALSE(h.value("title").toString().isEmpty());
        const QString time = h.value("time").toString();
        const QDateTime at = QDateTime::fromString(time, Qt::ISODate);
        EXPECT_TRUE(at.isValid()) << time.toStdString();
        EXPECT_LE(at.toMSecsSinceEpoch(), kDocNowMs) << "never stamped after the clock";
        // The comparison is strict, so two headlines with the same time fail as well.
        EXPECT_LT(time, previousTime) << "newest first";
        previousTime = time;
        const QString title = h.value("title").toString();
        es += title.startsWith(QLatin1String("ES ")) ? 1 : 0;
        nvda += title.contains(QLatin1String("NVDA")) ? 1 : 0;
        // A share moves the way its news points.
        static const QRegularExpression move(QStringLiteral("^\\w+ shares (rise|fall) [0-9.]+% after (.+)$"));
        if (const QRegularExpressionMatch m = move.match(title); m.hasMatch()) {
            // Reasons missing from this list count as bad news. "rise" after "an upgrade" compares
            // true with true and passes, while "fall" after "an upgrade" compares false with true
            // and fails. A new good reason in the generator must be added here too.
            const QStringList upReasons = {"an earnings beat", "a guidance raise", "an upgrade", "a data-centre deal"};
            EXPECT_EQ(m.captured(1) == QLatin1String("rise"), upReasons.contains(m.captured(2))) << title.toStdString();
        }
        static const QRegularExpression target(
            QStringLiteral("^Analyst (lifts|cuts) (\\w+) price target to \\$(\\d+)$"));
        // Groups the targets by company. The pattern takes whole dollars only, so a price with
        // cents or a thousands separator would not match and would go unchecked.
        if (const QRegularExpressionMatch m = target.match(title); m.hasMatch())
            targets[m.captured(2)].append(m.captured(3).toDouble());
    }
    EXPECT_EQ(ids.size(), 150);
    EXPECT_GT(es, 3);
    EXPECT_GT(nvda, 3);
    // Each company's price targets sit around where its share trades, not anywhere from $90
    // to $990.
    ASSERT_FALSE(targets.isEmpty());
    // Targets of 180 and 340 give a ratio of 1.89 and pass; 90 and 990 give 11 and fail. A company
    // with a single target gives 1. No list is empty, since an entry is created only when a price
    // is appended to it.
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        const auto [low, high] = std::minmax_element(it->cbegin(), it->cend());
        EXPECT_LT(*high / *low, 2.0) << it.key().toStdString();
    }
    // Two minutes on, one new headline on top and the rest moved down unchanged.
    const QJsonArray later = docObject(newsJson({3, kDocNowMs + 120000})).value("headlines").toArray();
    EXPECT_NE(later.at(0).toObject().value("id"), now.at(0).toObject().value("id"));
    // Compares whole objects, so the id, the time and the title must all survive the move from
    // first to second place.
    EXPECT_EQ(later.at(1).toObject(), now.at(0).toObject());
}

// Cells are stored row by row, so the pair (i, j) sits at i * 12 + j and its mirror at j * 12 + i.
// For i = 2 and j = 5 these are cells 29 and 62, which must hold the same value.
TEST(StandinDocuments, TheCorrelationMatrixIsAConsistentOne) {
    const QJsonObject o = docObject(correlationMatrixJson({3, kDocNowMs}));
    const QJsonArray symbols = o.value("symbols").toArray();
    const QJsonArray cells = o.value("cells").toArray();
    ASSERT_EQ(symbols.size(), 12);
    ASSERT_EQ(cells.size(), 144);
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(symbols.at(i).toObject().value("display_name").toString().isEmpty());
        EXPECT_FALSE(symbols.at(i).toObject().value("group").toString().isEmpty());
        for (int j = 0; j < 12; ++j) {
            const QJsonObject c = cells.at(i * 12 + j).toObject();
            const double r = c.value("rho").toDouble();
            EXPECT_LE(std::fabs(r), 1.0);
            EXPECT_DOUBLE_EQ(r, cells.at(j * 12 + i).toObject().value("rho").toDouble()) << "symmetric";
            EXPECT_GE(c.value("n_obs").toInt(), 50);
            if (i == j)
                EXPECT_DOUBLE_EQ(r, 1.0);
        }
    }
    // Twelve symbols make 12 * 11 / 2 = 66 pairs when neither the diagonal nor the mirrored half
    // is counted.
    EXPECT_EQ(o.value("rolling").toArray().size(), 66) << "one series per pair";
    // Cell 1 is row 0, column 1, so the first rolling series must belong to the first two symbols.
    // The values are compared exactly, so both places have to round the number in the same way.
    EXPECT_EQ(o.value("rolling").toArray().at(0).toArray().last().toDouble(),
              cells.at(1).toObject().value("rho").toDouble())
        << "a pair's series ends at its current value";
    EXPECT_EQ(o.value("coupling").toArray().size(), 24);
    const QJsonObject summary = o.value("summary").toObject();
    EXPECT_GT(summary.value("avg_abs_rho").toDouble(), 0.0);
    // Together with the next check this requires the twelve symbols to include both a pair that
    // clearly moves together and one that clearly moves apart.
    EXPECT_GT(summary.value("strongest_pos_rho").toDouble(), 0.5);
    EXPECT_LT(summary.value("strongest_neg_rho").toDouble(), -0.5);
}

// The 64 cells form an 8 by 8 grid, with k / 8 as the row and k % 8 as the column. Cell 27 is row
// 3, column 3, so it lies on the diagonal and must pair a currency with itself.
TEST(StandinDocuments, TheFxMatrixHasEightCurrenciesAndOneCrossWithoutAPrint) {
    const QJsonObject o = docObject(fxMatrixJson({3, kDocNowMs}));
    const QJsonArray cells = o.value("cells").toArray();
    ASSERT_EQ(cells.size(), 64);
    int nulls = 0;
    for (int k = 0; k < 64; ++k) {
        const QJsonObject c = cells.at(k).toObject();
        // Counts a JSON null only. A key left out reads as undefined, which isNull() does not
        // accept, so the cross without a print must still carry its key.
        nulls += c.value("change_pct").isNull() ? 1 : 0;
        if (k / 8 == k % 8)
            EXPECT_EQ(c.value("base"), c.value("quote"));
    }
    EXPECT_EQ(nulls, 1);
    QSet<int> ranks;
    for (const QJsonValue& v : o.value("strengths").toArray())
        ranks.insert(v.toObject().value("rank").toInt());
    // Comparing sets leaves the order of the rows free but requires each rank from 1 to 8 to
    // appear and no other number.
    EXPECT_EQ(ranks, QSet<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(int64_t(o.value("as_of_ms").toDouble()), kDocNowMs);
}

// Covers three documents: the sector table by the presence of its keys, the fund flows by their
// signs over a day, and the credit spreads by the range of their percentile.
TEST(StandinDocuments, SectorsCarryBothReadersKeysAndFlowsGoBothWays) {
    const QJsonObject sectors = docObject(sectorRotationJson({3, kDocNowMs}));
    const QJsonArray rows = sectors.value("sectors").toArray();
    ASSERT_EQ(rows.size(), 11);
    int cyclical = 0;
    for (const QJsonValue& v : rows) {
        const QJsonObject s = v.toObject();
        for (const char* key : {"ticker", "name", "cyclical", "price", "change_1d_pct", "change_5d_pct",
                                "change_1mo_pct", "change_3mo_pct", "change_6mo_pct", "rs_1mo_vs_spy", "rs_3mo_vs_spy"})
            EXPECT_TRUE(s.contains(QLatin1String(key))) << key;
        cyclical += s.value("cyclical").toBool() ? 1 : 0;
    }
    // Seven of the eleven sectors are flagged cyclical, which leaves four that are not. A flag
    // that is missing or not a boolean reads as false and would lower the count.
    EXPECT_EQ(cyclical, 7);
    for (const char* key : {"regime", "spy_change_1mo_pct", "spy_change_3mo_pct", "as_of_ms"})
        EXPECT_TRUE(sectors.contains(QLatin1String(key))) << key;
    EXPECT_EQ(sectors.value("data_state").toString(), QStringLiteral("live"));

    // Over a day of refreshes some funds take money in and some lose it.
    int in = 0, out = 0;
    // Steps one hour at a time, so 24 documents are made and their rows counted together. A single
    // document could lean one way by chance of the seed. A flow of exactly zero counts on neither
    // side.
    for (int64_t t = kDocNowMs; t < kDocNowMs + 86400000; t += 3600000)
        for (const QJsonValue& v : docObject(etfFlowsJson({3, t})).value("rows").toArray()) {
            in += v.toObject().value("flow_5d_musd").toDouble() > 0 ? 1 : 0;
            out += v.toObject().value("flow_5d_musd").toDouble() < 0 ? 1 : 0;
        }
    EXPECT_GT(in, 50);
    EXPECT_GT(out, 50);
    // Both ends are excluded, and a missing percentile reads as 0, so it fails the lower bound.
    for (const QJsonValue& v : docObject(creditSpreadsJson({3, kDocNowMs})).value("rows").toArray()) {
        const QJsonObject r = v.toObject();
        EXPECT_FALSE(r.value("series").toString().isEmpty());
        EXPECT_GT(r.value("pct_5y").toDouble(), 0.0);
        EXPECT_LT(r.value("pct_5y").toDouble(), 100.0);
    }
}

// The rates documents: three overnight fixings inside their bands on the latest business day
// with SOMA changes; 60 reverse-repo operations, latest first, one per weekday; a net figure that
// is the balance sheet less the Treasury's cash less the reverse repo, ending its 52 weeks.
TEST(StandinDocuments, TheRatesDocumentsHoldTogether) {
    // First of three documents: the fixings and the holdings, then the reverse-repo operations,
    // then the net liquidity figure with its parts.
    const QJsonObject funding = docObject(fedFundingJson({3, kDocNowMs}));
    const QJsonArray rates = funding.value("rates").toArray();
    ASSERT_EQ(rates.size(), 3);
    for (const QJsonValue& v : rates) {
        const QJsonObject r = v.toObject();
        SCOPED_TRACE(r.value("label").toString().toStdString());
        EXPECT_LT(r.value("p1").toDouble(), r.value("rate").toDouble());
        EXPECT_GT(r.value("p99").toDouble(), r.value("rate").toDouble());
        EXPECT_GT(r.value("volume_billions").toDouble(), 0);
        const QDate day = QDate::fromString(r.value("effective_date").toString(), "yyyy-MM-dd");
        EXPECT_LE(day.dayOfWeek(), 5);
        // The latest business day before a Wednesday is one day back; after a weekend it can be
        // three, as from Monday to Friday. The lower bound rejects a rate dated today, and also an
        // unreadable date, for which daysTo() gives 0.
        const qint64 age = day.daysTo(QDateTime::fromMSecsSinceEpoch(kDocNowMs, QTimeZone::utc()).date());
        EXPECT_TRUE(age >= 1 && age <= 3) << age;
    }
    const QJsonObject soma = funding.value("soma").toObject();
    // The tolerance covers figures rounded separately: a total of 100.1 against parts of 60.0 and
    // 40.0 still passes, with a little room for floating point.
    EXPECT_NEAR(soma.value("total_b").toDouble(), soma.value("treasury_b").toDouble() + soma.value("mbs_b").toDouble(),
                0.11);
    EXPECT_TRUE(soma.value("wow_change_b").isDouble());
    EXPECT_TRUE(soma.value("qtr_change_b").isDouble());
    EXPECT_TRUE(funding.value("repo_tri_rate").isDouble());

    const QJsonArray operations = docObject(nyfedRrpJson({3, kDocNowMs})).value("operations").toArray();
    ASSERT_EQ(operations.size(), 60);
    QString previous = QStringLiteral("9999");
    for (const QJsonValue& v : operations) {
        const QJsonObject op = v.toObject();
        const QString date = op.value("op_date").toString();
        // Being strictly lower also rules out two operations on one date.
        EXPECT_LT(date, previous) << "latest first";
        previous = date;
        EXPECT_LE(QDate::fromString(date, "yyyy-MM-dd").dayOfWeek(), 5);
        EXPECT_GT(op.value("accepted_usd_billions").toDouble(), 0);
        EXPECT_GT(op.value("counterparty_count").toInt(), 0);
    }

    const QJsonObject liquidity = docObject(netLiquidityJson({3, kDocNowMs}));
    // Each component is a nested object with a level and its weekly change; this helper and the
    // next read one or the other by the component's key.
    const auto value = [&](const char* key) { return liquidity.value(key).toObject().value("value").toDouble(); };
    const auto wow = [&](const char* key) { return liquidity.value(key).toObject().value("wow").toDouble(); };
    const double net = liquidity.value("net_liquidity_b").toDouble();
    EXPECT_NEAR(net, value("balance_sheet") - value("tga") - value("rrp"), 0.25);
    // The weekly change follows the same subtraction as the level, so a fall in the Treasury's
    // cash raises it: -10 - (-30) - 5 gives +15. The tolerance is wider than a single rounding
    // step because four separately rounded numbers meet here.
    EXPECT_NEAR(liquidity.value("net_liquidity_wow_b").toDouble(), wow("balance_sheet") - wow("tga") - wow("rrp"),
                0.35);
    const QJsonArray spark = liquidity.value("spark").toArray();
    ASSERT_EQ(spark.size(), 52);
    // Ties the last point of the sparkline to the headline figure, so a panel that shows both does
    // not contradict itself.
    EXPECT_NEAR(spark.last().toDouble(), net, 0.11) << "the history ends at this week's figure";
    EXPECT_EQ(liquidity.value("data_state").toString(), "live");
}

// Speeches and regulatory documents, newest first, each linking to an https page.
TEST(StandinDocuments, SpeechesAndDocumentsLinkToWebPages) {
    // Runs one body over two generators, each paired with the key of its list and the key of the
    // text to show. Both functions must have the same signature, since the elements of the braced
    // list need a single type.
    for (const auto& [make, list, text] :
         {std::tuple{&centralBanksJson, "speeches", "topic"}, std::tuple{&regulatoryJson, "items", "title"}}) {
        SCOPED_TRACE(list);
        const QJsonArray rows = docObject(make({3, kDocNowMs})).value(list).toArray();
        ASSERT_GE(rows.size(), 20);
        for (const QJsonValue& v : rows) {
            const QJsonObject row = v.toObject();
            EXPECT_FALSE(row.value(text).toString().isEmpty());
            const QUrl link(row.value("link").toString());
            EXPECT_EQ(link.scheme(), "https");
            // A string such as "https:page" has the right scheme but no host, so the scheme check
            // alone would let it through.
            EXPECT_FALSE(link.host().isEmpty());
        }
    }
}

// Bank failures with one cost not yet estimated (null); CDS reports with new trades and
// terminations and some capped notionals; stress entries latest first whose sub-indices add up
// to the composite.
TEST(StandinDocuments, BanksTradesAndStressHoldTogether) {
    int nullCosts = 0;
    for (const QJsonValue& v : docObject(bankStressJson({3, kDocNowMs})).value("rows").toArray()) {
        const QJsonObject row = v.toObject();
        EXPECT_FALSE(row.value("name").toString().isEmpty());
        EXPECT_GT(row.value("assets").toDouble(), 0);
        // As with the currency crosses, the key must be present and hold null; a missing cost is
        // not counted and would leave the total at 0.
        nullCosts += row.value("cost").isNull() ? 1 : 0;
    }
    EXPECT_EQ(nullCosts, 1);

    const QJsonObject cds = docObject(cdsJson({3, kDocNowMs}));
    EXPECT_FALSE(cds.value("date").toString().isEmpty());
    int fresh = 0, terminated = 0, capped = 0;
    for (const QJsonValue& v : cds.value("trades").toArray()) {
        const QJsonObject t = v.toObject();
        // The comparison adds 1 when it holds and 0 otherwise. Actions other than these two are
        // allowed and simply not counted.
        fresh += t.value("action").toString() == "NEW";
        terminated += t.value("action").toString() == "TERM";
        capped += t.value("capped").toBool();
        EXPECT_GT(t.value("notional").toDouble(), 0);
    }
    EXPECT_GT(fresh, 0);
    EXPECT_GT(terminated, 0);
    EXPECT_GT(capped, 0);

    const QJsonArray entries = docObject(financialStressJson({3, kDocNowMs})).value("entries").toArray();
    ASSERT_GE(entries.size(), 20);
    QString previous = QStringLiteral("9999");
    for (const QJsonValue& v : entries) {
        const QJsonObject e = v.toObject();
        EXPECT_LT(e.value("date").toString(), previous) << "latest first";
        previous = e.value("date").toString();
        // A missing sub-index adds 0, so a renamed key shows up as a sum that misses the
        // composite, unless its value was close to zero. The small tolerance is there for
        // rounding.
        double sum = 0;
        for (const char* key : {"credit", "equity_valuation", "funding", "safe_assets", "volatility"})
            sum += e.value(key).toDouble();
        EXPECT_NEAR(sum, e.value("composite").toDouble(), 0.006);
    }
}

// A series whose level every trader knows reads about that level in its own unit: hashed levels
// had EUR/AUD at "4237 K" and capacity utilisation at 1.64 %.
TEST(StandinDocuments, SeriesWithAKnownLevelReadAboutItInTheirUnit) {
    // One expectation: which document, which row in it, the inclusive range for each point of its
    // history, and the exact unit text beside the value.
    struct Case {
        const char* path;
        const char* label; // a bulk row's label, or null for a one-series document
        double lo, hi;
        const char* suffix;
    };
    const Case cases[] = {
        {"/api/panels/eur-usd", nullptr, 0.9, 1.3, ""},
        {"/api/panels/eur-aud", nullptr, 1.3, 2.0, ""},
        {"/api/panels/eur-jpy", nullptr, 130, 200, ""},
        {"/api/panels/eur-try", nullptr, 28, 46, ""},
        {"/api/panels/capacity-utilization", nullptr, 70, 85, "%"},
        {"/api/panels/participation-rate", nullptr, 58, 67, "%"},
        {"/api/panels/sofr", nullptr, 2.5, 6.5, "%"},
        {"/api/panels/dollar-index", nullptr, 85, 125, "idx"},
        {"/api/panels/wti-spot", nullptr, 45, 100, ""},
        {"/api/panels/eia-refining-table", "Utilization", 80, 97, "%"},
        {"/api/panels/gie-storage-table", "Storage fill", 60, 90, "%"},
        {"/api/panels/ecb-euro-table", "EUR/USD", 0.9, 1.3, ""},
    };
    // The ranges are fixed while the seed varies, so a level that merely happens to fit under one
    // seed is likely to be caught by another.
    for (const uint64_t seed : {1u, 7u, 42u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " " + (c.label ? c.label : "") + " seed " + std::to_string(seed));
            const std::optional<QByteArray> bytes = macroDocumentFor(QLatin1String(c.path), {seed, kDocNowMs});
            // Stops here when the path has no macro document, since the optional is dereferenced
            // on the next line.
            ASSERT_TRUE(bytes.has_value());
            QJsonObject series = docObject(*bytes);
            if (c.label) {
                // Cleared before the search so that a label that is not found leaves an empty
                // object for the check below, and not the whole table document.
                series = {};
                for (const QJsonValue row : docObject(*bytes).value(QStringLiteral("rows")).toArray())
                    if (row.toObject().value(QStringLiteral("label")).toString() == QLatin1String(c.label))
                        series = row.toObject();
                ASSERT_FALSE(series.isEmpty());
            }
            // A one-series document keeps its history at the top level and a table keeps one in
            // each row; from here on both are read the same way.
            const QJsonArray spark = series.value(QStringLiteral("spark")).toArray();
            ASSERT_FALSE(spark.isEmpty());
            for (const QJsonValue v : spark) {
                // Every point is held to the range, not just the latest, so a history that drifts
                // away from the known level fails as well.
                EXPECT_GE(v.toDouble(), c.lo);
                EXPECT_LE(v.toDouble(), c.hi);
            }
            EXPECT_EQ(series.value(QStringLiteral("suffix")).toString(), QLatin1String(c.suffix));
        }
    }
}
