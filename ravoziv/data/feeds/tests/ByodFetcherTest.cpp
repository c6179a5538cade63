// Outside-source fetcher: fixture names and the once-read fixture folder, HTTP failures and
// empty bodies as reasons, no credential on the wire, and the staleness thresholds.
#include "data/feeds/ByodFetcher.h"
#include "services/AuthToken.h"

#include "HttpService.h"
#include "Sandbox.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

// The fixture folder is remembered outside any one fetcher, so a fresh `fetcher` per test is not
// enough: both SetUp and TearDown have to forget it, or the first test to call get would decide
// the folder for the rest.
class ByodFetcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ByodFetcher::forgetFixtureDirForTest();
        // Cleared before any get, so a value inherited from the surrounding environment cannot
        // turn the network tests into fixture reads.
        sandbox.setEnv("QUORVANE_BYOD_FIXTURES", {});
        ASSERT_TRUE(service.start());
    }
    void TearDown() override {
        ByodFetcher::forgetFixtureDirForTest();
        // The token is global state that outlives the fixture, and one test sets it.
        setCurrentAuthToken({});
    }
    QUrl url(const QString& path) const { return QUrl(service.baseUrl() + path); }

    Sandbox sandbox;
    HttpService service;
    ByodFetcher fetcher;
    // The spies stay declared below `fetcher`: members are built in declaration order, and these
    // initialisers connect to it.
    QSignalSpy fetched{&fetcher, &ByodFetcher::fetched};
    QSignalSpy failed{&fetcher, &ByodFetcher::failed};
};

} // namespace

TEST_F(ByodFetcherTest, FixtureNamesFromTagsAndFolderReadOnce) {
    EXPECT_EQ(ByodFetcher::fixturePathFor(QStringLiteral("/f"), QStringLiteral("FUND:BTC-USDT-SWAP")),
              QStringLiteral("/f/byod_FUND_BTC-USDT-SWAP.csv"));
    // The space, the slash and the question mark each become an underscore while the dot stays.
    // With the slash replaced, a tag cannot reach into a subfolder.
    EXPECT_EQ(ByodFetcher::fixturePathFor(QStringLiteral("/f"), QStringLiteral("a b/c?.x")),
              QStringLiteral("/f/byod_a_b_c_.x.csv"));

    const QString dir = sandbox.path(QStringLiteral("byod"));
    sandbox.writeFile(QStringLiteral("byod/byod_FUND_BTC-USDT-SWAP.csv"), "rate\n0.0001\n");
    sandbox.writeFile(QStringLiteral("byod/byod_EMPTY.csv"), "");
    // Must come before the first get, which is when the folder is read.
    sandbox.setEnv("QUORVANE_BYOD_FIXTURES", dir.toUtf8());
    // These addresses lead to the running service, so a fixture lookup that fell through to the
    // network would show in the request count at the end.
    fetcher.get(QStringLiteral("FUND:BTC-USDT-SWAP"), url(QStringLiteral("/never")));
    fetcher.get(QStringLiteral("EMPTY"), url(QStringLiteral("/never")));
    fetcher.get(QStringLiteral("MISSING"), url(QStringLiteral("/never")));
    EXPECT_TRUE(fetched.isEmpty()); // delivered from the event loop, not inside get
    ASSERT_TRUE(QTest::qWaitFor([&] { return (fetched.size() + failed.size()) == (3); }, 5000))
        << "fetched.size() + failed.size()";
    EXPECT_EQ(fetched.at(0).at(1).toByteArray(), QByteArray("rate\n0.0001\n"));
    ASSERT_EQ(failed.size(), 2);
    // An empty fixture gives the same reason as an absent one. The two indexes rely on failures
    // arriving in the order asked.
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("no BYOD fixture: %1/byod_EMPTY.csv").arg(dir));
    EXPECT_EQ(failed.at(1).at(1).toString(), QStringLiteral("no BYOD fixture: %1/byod_MISSING.csv").arg(dir));

    // Clearing the variable after the first get changes nothing for this run.
    sandbox.setEnv("QUORVANE_BYOD_FIXTURES", {});
    fetcher.get(QStringLiteral("FUND:BTC-USDT-SWAP"), url(QStringLiteral("/x")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (fetched.size()) == (2); }, 5000)) << "fetched.size()";
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(ByodFetcherTest, NetworkAnswersHeadersAndReasons) {
    // A token has to be present here; without one, the check below that no request carries
    // Authorization would prove nothing.
    setCurrentAuthToken(QStringLiteral("secret-token"));
    service.setReply(QStringLiteral("/ok"), HttpReply::json("[1,2]"));
    service.setReply(QStringLiteral("/gone"), HttpReply::withStatus(404));
    service.setReply(QStringLiteral("/empty"), HttpReply::json(""));
    fetcher.get(QStringLiteral("OK"), url(QStringLiteral("/ok")), {{"X-Extra", "1"}, {"Accept", "text/csv"}});
    fetcher.get(QStringLiteral("GONE"), url(QStringLiteral("/gone")));
    fetcher.get(QStringLiteral("EMPTY"), url(QStringLiteral("/empty")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (fetched.size() + failed.size()) == (3); }, 5000))
        << "fetched.size() + failed.size()";

    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched.at(0).at(0).toString(), QStringLiteral("OK"));
    EXPECT_EQ(fetched.at(0).at(1).toByteArray(), QByteArray("[1,2]"));
    // Network answers may finish in any order, so reasons are looked up by tag and not by
    // position.
    QHash<QString, QString> reasons;
    for (const auto& f : failed)
        reasons.insert(f.at(0).toString(), f.at(1).toString());
    EXPECT_EQ(reasons.value(QStringLiteral("GONE")), QStringLiteral("HTTP 404"));
    EXPECT_EQ(reasons.value(QStringLiteral("EMPTY")), QStringLiteral("empty body"));
    // The reason of a failed get is also kept under its tag, and it shows although that tag never
    // had a good parse.
    EXPECT_EQ(fetcher.staleReason(QStringLiteral("GONE"), 60000), QStringLiteral("HTTP 404"));
    EXPECT_EQ(fetcher.staleReason(QStringLiteral("EMPTY"), 60000), QStringLiteral("empty body"));
    // A good fetch alone does not make a tag healthy; only the panel's parse does.
    EXPECT_EQ(fetcher.lastOkMs(QStringLiteral("OK")), 0);

    const auto ok = service.requestsFor(QStringLiteral("/ok")).value(0);
    EXPECT_EQ(ok.header("User-Agent"), QByteArray("quorvane-desktop"));
    EXPECT_EQ(ok.header("Accept"), QByteArray("text/csv"));
    EXPECT_EQ(ok.header("X-Extra"), QByteArray("1"));
    for (const auto& r : service.requests())
        EXPECT_FALSE(r.hasHeader("Authorization")) << r.path.toStdString();

    // A usable parse wipes the stored failure and starts the age afresh.
    fetcher.markUsable(QStringLiteral("GONE"));
    EXPECT_TRUE(fetcher.staleReason(QStringLiteral("GONE"), 60000).isEmpty());
}

TEST_F(ByodFetcherTest, StaleReasonThresholds) {
    // Time passes on both clocks as `now` moves; the machine's clock is set by `wallStep` alone.
    int64_t now = 10'000'000'000;
    int64_t wallStep = 0;
    // Both lambdas read the locals by reference, so changing `now` or `wallStep` later moves the
    // clocks without setting them again.
    fetcher.setClock([&] { return now + wallStep; });
    fetcher.setSteadyClock([&now] { return now; });
    const QString tag = QStringLiteral("T");
    EXPECT_TRUE(fetcher.staleReason(tag, 60000).isEmpty()); // never marked
    fetcher.markUsable(tag);
    const int64_t okAt = now;
    EXPECT_EQ(fetcher.lastOkMs(tag), okAt);
    struct Row {
        int64_t age;
        int64_t maxAge;
        const char* expected;
        int64_t wallStep = 0; // the machine's clock set since the last good parse
    };
    // The limit itself still passes: 60000 is quiet, 60001 is silent. Units round down and change
    // at two of the next one: 119999 ms is 119s, 120000 is 2m, 750000 (12.5 minutes) is 12m,
    // 7200000 is 2h. A maximum age of 0 switches the age check off. In the last two rows the wall
    // clock alone would give ages of -2850000 and 3601000 ms, hiding a real silence and inventing
    // a false one.
    const Row rows[] = {
        {60000, 60000, ""},
        {60001, 60000, "silent 60s"},
        {95000, 60000, "silent 95s"},
        {119999, 60000, "silent 119s"},
        {120000, 60000, "silent 2m"},
        {750000, 60000, "silent 12m"},
        {7199999, 60000, "silent 119m"},
        {7200000, 60000, "silent 2h"},
        {10800000, 60000, "silent 3h"},
        {10800000, 0, ""},
        // A clock set back an hour neither hides the silence nor shortens it; one set forward
        // an hour does not make a fresh source silent.
        {750000, 60000, "silent 12m", -3600000},
        {1000, 60000, "", 3600000},
    };
    for (const Row& r : rows) {
        // Each row counts from `okAt`, not from the row before, so rows can be added or reordered
        // freely.
        now = okAt + r.age;
        wallStep = r.wallStep;
        EXPECT_EQ(fetcher.staleReason(tag, r.maxAge), QString::fromLatin1(r.expected)) << r.age << " " << r.wallStep;
    }
    wallStep = 0;
    // A marked problem is reported even with the age check off, and it leaves the time of the last
    // good parse untouched.
    fetcher.markProblem(tag, QStringLiteral("bad csv"));
    EXPECT_EQ(fetcher.staleReason(tag, 0), QStringLiteral("bad csv"));
    EXPECT_EQ(fetcher.lastOkMs(tag), okAt);
}
