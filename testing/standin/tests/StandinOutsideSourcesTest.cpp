// The stand-in's public sources: every path the panels of public sources ask is answered by
// the running stand-in with the shape its panel reads (OKX's envelope with numbers as text, the
// coin list, NYISO's file of a New York day, CAISO's archive, Cboe's history files, the options
// books around the simulated BTC and ETH prices); what a source would not know answers as it
// would; the same seed and time give the same bytes and time moves them. The quotes carry the
// average volume the correlated panel compares with.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <private/qzipreader_p.h>

#include "Sandbox.h"
#include "StandinFetch.h"
#include "StandinOutsideSources.h"
#include "StandinServer.h"
#include "WsGateway.h"

using namespace quorvane;
using namespace quorvane::standin;

namespace {

constexpr int64_t kOutsideDocNowMs = 1786492800000; // 2026-08-12 00:00 UTC, 20:00 the day before in New York

using standintest::fetchFrom;

TEST(StandinOutsideSources, TheRunningStandinAnswersEveryPublicPath) {
    testkit::Sandbox sandbox;
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    QNetworkAccessManager nam;
    const QString b = server.backendUrl();

    const auto okx = [&](const QString& pathAndQuery) {
        const auto [status, body] = fetchFrom(nam, b + pathAndQuery);
        EXPECT_EQ(status, 200) << pathAndQuery.toStdString();
        return QJsonDocument::fromJson(body).object().value(QLatin1String("data")).toArray();
    };
    const QJsonArray tickers = okx(QStringLiteral("/api/v5/market/tickers?instType=SWAP"));
    ASSERT_GE(tickers.size(), 12);
    EXPECT_TRUE(tickers[0].toObject().value(QLatin1String("last")).isString()) << "OKX sends numbers as text";
    const QJsonArray funding = okx(QStringLiteral("/api/v5/public/funding-rate?instId=ETH-USDT-SWAP"));
    ASSERT_EQ(funding.size(), 1);
    EXPECT_EQ(funding[0].toObject().value(QLatin1String("instId")).toString(), QStringLiteral("ETH-USDT-SWAP"));
    EXPECT_GT(funding[0].toObject().value(QLatin1String("nextFundingTime")).toString().toLongLong(), 0);
    EXPECT_TRUE(okx(QStringLiteral("/api/v5/public/funding-rate?instId=NOPE-USDT-SWAP")).isEmpty());
    EXPECT_GE(okx(QStringLiteral("/api/v5/public/open-interest?instType=SWAP")).size(), 12);

    const auto [coinStatus, coins] = fetchFrom(nam, b + QStringLiteral("/api/v3/coins/markets?vs_currency=usd"));
    EXPECT_EQ(coinStatus, 200);
    EXPECT_EQ(QJsonDocument::fromJson(coins).array().size(), 10);

    // NYISO's file of a past New York day runs to its end; a day to come has only its header.
    const auto [nyStatus, ny] = fetchFrom(nam, b + QStringLiteral("/public/csv/realtime/20260101realtime_zone.csv"));
    EXPECT_EQ(nyStatus, 200);
    EXPECT_GT(ny.count('\n'), 288 * 15);
    EXPECT_EQ(fetchFrom(nam, b + QStringLiteral("/public/csv/realtime/2026xx01realtime_zone.csv")).first, 404);

    const auto [caStatus, zip] = fetchFrom(nam, b + QStringLiteral("/oasisapi/SingleZip?queryname=PRC_INTVL_LMP"));
    EXPECT_EQ(caStatus, 200);
    QBuffer buffer;
    buffer.setData(zip);
    buffer.open(QIODevice::ReadOnly);
    QZipReader reader(&buffer);
    ASSERT_EQ(reader.count(), 1);
    EXPECT_TRUE(reader.fileInfoList().first().filePath.endsWith(QLatin1String(".csv")));
    EXPECT_TRUE(reader.fileData(reader.fileInfoList().first().filePath).contains("TH_SP15_GEN-APND"));

    for (const char* index : {"VIX9D", "VIX", "VIX3M", "VIX6M", "VIX1Y", "VVIX", "SKEW", "DSPX"}) {
        const auto [status, csv] = fetchFrom(
            nam, b + QStringLiteral("/api/global/us_indices/daily_prices/%1_History.csv").arg(QLatin1String(index)));
        EXPECT_EQ(status, 200) << index;
        EXPECT_GT(csv.count('\n'), 40) << index;
    }
    EXPECT_EQ(fetchFrom(nam, b + QStringLiteral("/api/global/us_indices/daily_prices/NOPE_History.csv")).first, 404);

    // The options books sit around the simulated market's prices.
    const auto [qStatus, quotes] = fetchFrom(nam, b + QStringLiteral("/api/panels/batch-quote?symbols=BTC-USD"));
    EXPECT_EQ(qStatus, 200);
    const QJsonObject btcQuote =
        QJsonDocument::fromJson(quotes).object().value(QLatin1String("quotes")).toArray().first().toObject();
    EXPECT_TRUE(btcQuote.contains(QLatin1String("avg_volume")));
    const double btc = btcQuote.value(QLatin1String("last")).toDouble();
    const auto [dStatus, book] =
        fetchFrom(nam, b + QStringLiteral("/api/v2/public/get_book_summary_by_currency?kind=option&currency=BTC"));
    EXPECT_EQ(dStatus, 200);
    const QJsonArray result = QJsonDocument::fromJson(book).object().value(QLatin1String("result")).toArray();
    ASSERT_GT(result.size(), 100);
    const double forward = result.first().toObject().value(QLatin1String("underlying_price")).toDouble();
    EXPECT_NEAR(forward, btc, 0.05 * btc);
    QSet<QString> expiries;
    for (const QJsonValue& v : result)
        expiries.insert(
            v.toObject().value(QLatin1String("instrument_name")).toString().section(QLatin1Char('-'), 1, 1));
    EXPECT_EQ(expiries.size(), 6);
    const auto [xStatus, none] =
        fetchFrom(nam, b + QStringLiteral("/api/v2/public/get_book_summary_by_currency?kind=option&currency=XRP"));
    EXPECT_EQ(xStatus, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(none).object().value(QLatin1String("result")).toArray().isEmpty());
}

TEST(StandinOutsideSources, SameSeedAndTimeSameBytesAndTimeMovesThem) {
    const DocumentClock now{7, kOutsideDocNowMs};
    const DocumentClock later{7, kOutsideDocNowMs + 600000};
    const DocumentClock other{8, kOutsideDocNowMs};
    const auto docs = [](const DocumentClock& c) {
        return QList<QByteArray>{okxTickersJson(c),
                                 okxFundingJson(c, QStringLiteral("BTC-USDT-SWAP")),
                                 okxOpenInterestJson(c),
                                 coinMarketsJson(c),
                                 nyisoZoneCsv(c, QDate(2026, 8, 11)),
                                 cboeHistoryCsv(c, QStringLiteral("VIX"))};
    };
    const QList<QByteArray> a = docs(now);
    EXPECT_EQ(a, docs(now));
    const QList<QByteArray> b = docs(later), c = docs(other);
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], b[i]) << i;
        EXPECT_NE(a[i], c[i]) << i;
    }
    EXPECT_EQ(deribitBookJson(QStringLiteral("ETH"), 3400, kOutsideDocNowMs),
              deribitBookJson(QStringLiteral("ETH"), 3400, kOutsideDocNowMs));
    // NYISO's file for the clock's own New York day stops at the clock.
    EXPECT_TRUE(nyisoZoneCsv(now, QDate(2026, 8, 11)).contains("\"08/11/2026 20:00:00\""));
    EXPECT_FALSE(nyisoZoneCsv(now, QDate(2026, 8, 11)).contains("\"08/11/2026 20:05:00\""));
    EXPECT_EQ(nyisoZoneCsv(now, QDate(2026, 8, 12)).count('\n'), 1) << "a day to come has only its header";
}

} // namespace
