// Where the public sources are asked: one setting per source, HTTPS by default, the loopback
// service in every default's place while the backend is a loopback one, and a host the trader
// set winning over both. The panels' requests go to those addresses.
#include <gtest/gtest.h>

#include <QSettings>
#include <QUrl>

#include "OutsidePanelTestKit.h"
#include "Sandbox.h"
#include "panels/xasset/DeribitOptionsWindow.h"
#include "panels/xasset/GridLmpWindow.h"
#include "panels/xasset/OutsideSources.h"
#include "panels/xasset/VolTermWindow.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

TEST(OutsideSources, OneSettingPerSourceAndTheLoopbackRule) {
    Sandbox sandbox;
    const outside::Source all[] = {outside::Source::Okx,   outside::Source::CoinMarkets, outside::Source::Nyiso,
                                   outside::Source::Caiso, outside::Source::Cboe,        outside::Source::Deribit};
    QStringList keys;
    for (const outside::Source s : all) {
        const outside::SourceSetting& setting = outside::settingOf(s);
        EXPECT_FALSE(keys.contains(QLatin1String(setting.settingKey)));
        keys.append(QLatin1String(setting.settingKey));
        EXPECT_TRUE(QLatin1String(setting.builtIn).startsWith(QLatin1String("https://"))) << setting.builtIn;
    }

    // A service elsewhere: the public hosts.
    sandbox.setEnv("QUORVANE_BACKEND_URL", "https://api.example.net");
    EXPECT_EQ(outside::baseOf(outside::Source::Okx), QStringLiteral("https://www.okx.com"));
    EXPECT_EQ(
        DeribitOptionsWindow::bookUrl(QStringLiteral("ETH")).toString(),
        QStringLiteral("https://www.deribit.com/api/v2/public/get_book_summary_by_currency?kind=option&currency=ETH"));
    // A loopback service answers for every default host.
    for (const char* loopback : {"http://127.0.0.1:18080/", "http://localhost:9", "http://[::1]:7000"}) {
        SCOPED_TRACE(loopback);
        sandbox.setEnv("QUORVANE_BACKEND_URL", loopback);
        QString expected = QLatin1String(loopback);
        while (expected.endsWith(QLatin1Char('/')))
            expected.chop(1);
        for (const outside::Source s : all)
            EXPECT_EQ(outside::baseOf(s), expected);
        EXPECT_EQ(VolTermWindow::cboeCsvUrl(QStringLiteral("VIX")).toString(),
                  expected + QStringLiteral("/api/global/us_indices/daily_prices/VIX_History.csv"));
    }

    // A host the trader set wins, also over the loopback rule; a bare host is asked over TLS, a
    // scheme other than http(s) is refused.
    struct SetCase {
        const char* value;
        const char* base;
    };
    for (const SetCase& c : {SetCase{"https://mirror.example.org/", "https://mirror.example.org"},
                             SetCase{"http://10.0.0.5:8080", "http://10.0.0.5:8080"},
                             SetCase{"okx-proxy.example.org", "https://okx-proxy.example.org"},
                             SetCase{"file:///etc/passwd", "http://[::1]:7000"}, SetCase{"  ", "http://[::1]:7000"}}) {
        SCOPED_TRACE(c.value);
        QSettings().setValue(QLatin1String(outside::settingOf(outside::Source::Okx).settingKey),
                             QLatin1String(c.value));
        EXPECT_EQ(outside::baseOf(outside::Source::Okx), QLatin1String(c.base));
        EXPECT_EQ(outside::baseOf(outside::Source::Deribit), QStringLiteral("http://[::1]:7000"))
            << "one setting per source";
    }
    QSettings().remove(QLatin1String(outside::settingOf(outside::Source::Okx).settingKey));
}

TEST(OutsideSources, OkxEnvelopeAndNumbers) {
    EXPECT_EQ(outside::okxData(R"({"data":[1,2]})").size(), 2);
    EXPECT_TRUE(outside::okxData("[1,2]").isEmpty());
    EXPECT_TRUE(outside::okxData("not json").isEmpty());
    EXPECT_EQ(outside::okxNumber(QJsonValue(QStringLiteral("0.00012"))), 0.00012);
    EXPECT_EQ(outside::okxNumber(QJsonValue(QStringLiteral("x"))), 0.0);
    EXPECT_EQ(outside::okxNumber(QJsonValue(1.5)), 0.0) << "OKX sends text; a bare number is not its form";
    EXPECT_EQ(outside::instrumentCoin(QStringLiteral("DOGE-USDT-SWAP")), QStringLiteral("DOGE"));
}

} // namespace
