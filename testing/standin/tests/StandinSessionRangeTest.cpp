// The desk's session ranges from the stand-in: today's overnight, Asia and yesterday's range
// come from the simulated market's own minutes and sit around its price.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimeZone>

#include "StandinServer.h"
#include "WsGateway.h"

using namespace quorvane;
using namespace quorvane::standin;

namespace {

QByteArray rangeGet(const QString& url, int* status) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest{QUrl(url)});
    testkit::WsGateway::waitFor([&] { return reply->isFinished(); }, 10000);
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

TEST(StandinSessionRange, RangesOfATradeDateAroundThePrice) {
    StandinOptions o;
    o.verbose = false;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    // The date is New York's, not the machine's: at 02:00 UTC it is still the previous day there.
    const QString today = QDateTime::currentDateTime()
                              .toTimeZone(QTimeZone(QByteArrayLiteral("America/New_York")))
                              .date()
                              .toString(Qt::ISODate);
    int status = 0;
    const QJsonObject body =
        QJsonDocument::fromJson(
            rangeGet(server.backendUrl() + QStringLiteral("/api/live/session-range?symbol=ES&date=%1").arg(today),
                     &status))
            .object();
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body.value("date").toString(), today);
    const QJsonObject yd = body.value("yesterday").toObject();
    const QJsonObject on = body.value("overnight").toObject();
    EXPECT_GT(yd.value("high").toDouble(), 0);
    EXPECT_LE(yd.value("low").toDouble(), yd.value("close").toDouble());
    EXPECT_GE(yd.value("high").toDouble(), yd.value("close").toDouble());
    EXPECT_GE(on.value("high").toDouble(), on.value("low").toDouble());
    const double last = server.market().symbol("ES").lastPrice();
    // The band is relative, so it holds at any price level: with a last price of 5000 the close
    // must lie less than 1000 away.
    EXPECT_LT(std::abs(yd.value("close").toDouble() - last), last * 0.2);

    rangeGet(server.backendUrl() + QStringLiteral("/api/live/session-range?symbol=ES&date=yesterday"), &status);
    EXPECT_EQ(status, 400);
}
