// The tick fetcher against a loopback service: a window comes as ticks or as a failure, never as
// an empty window when the body was no window at all.
#include "data/HistoricalTickFetcher.h"

#include "HttpService.h"
#include "Sandbox.h"

#include <QList>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testkit::HttpReply;

namespace {

constexpr qint64 kFrom = 1700000000000;
constexpr qint64 kTo = 1700000900000;
const QByteArray kTicks = R"({"ticks":[{"t":1700000000000,"p":5000.25,"s":2,"side":"b"}]})";

// A body that the service's connection closes partway, with no length announced: the close is
// the only end the client sees.
HttpReply cutAt(qsizetype bytes) {
    HttpReply r = HttpReply::generated(kTicks.left(bytes), {}, 0);
    r.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    return r;
}

} // namespace

TEST(HistoricalTickFetcher, ABodyThatIsNoWindowOfTicksFailsTheWindow) {
    struct Case {
        const char* name;
        HttpReply reply;
        bool ready;
    };
    const Case cases[] = {
        {"a whole window", HttpReply::json(kTicks), true},
        {"a window without ticks", HttpReply::json(R"({"ticks":[]})"), true},
        {"cut mid-body", cutAt(kTicks.size() / 2), false},
        {"a proxy's page", HttpReply::json("<html><body>Gateway maintenance</body></html>"), false},
        {"the service's error", HttpReply::json(R"({"error":"symbol not recorded"})"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox sandbox;
        testkit::HttpService service;
        ASSERT_TRUE(service.start());
        service.setReply(QStringLiteral("/replay/ticks"), c.reply);
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        HistoricalTickFetcher fetcher(nullptr);
        QSignalSpy ready(&fetcher, &HistoricalTickFetcher::windowReady);
        QSignalSpy failed(&fetcher, &HistoricalTickFetcher::windowFailed);
        fetcher.fetchWindow(QStringLiteral("ES"), kFrom, kTo);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, testkit::kMustHappenMs));
        EXPECT_EQ(ready.size(), c.ready ? 1 : 0);
        EXPECT_EQ(failed.size(), c.ready ? 0 : 1);
        if (!failed.isEmpty())
            EXPECT_FALSE(failed.first().at(4).toString().isEmpty());
    }
}
