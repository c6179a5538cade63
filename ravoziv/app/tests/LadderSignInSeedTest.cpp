// A ladder opened before the trader signs in, in the full window: once the sign-in lands, the
// ladder fills its session statistics from the session's earlier prints, as a ladder opened
// signed in does, and counts none of them twice.
#include <QApplication>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>

#include "HttpService.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "account/AccountWiring.h"
#include "app/Subsystems.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomV2Window.h"
#include "services/AuthManager.h"
#include "services/AuthToken.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

using namespace quorvane;
using testkit::HttpReply;
using testkit::HttpRequestRecord;
using Seed = DomV2Window::SessSeed;

namespace {

class LadderSignInSeedTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // Nobody signed in on this machine yet: the keychain holds no session.
        world.keychain.entries.clear();
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        // Every window of history answers one buy of 2 at 5000 in its middle.
        service.setHandler(QStringLiteral("/replay/ticks"), [](const HttpRequestRecord& r) {
            const qint64 from = r.queryItem(QStringLiteral("from")).toLongLong();
            const qint64 to = r.queryItem(QStringLiteral("to")).toLongLong();
            return HttpReply::json("{\"ticks\":[{\"t\":" + QByteArray::number((from + to) / 2) +
                                   ",\"p\":5000,\"s\":2,\"side\":\"b\"}]}");
        });
    }
    // The session seed's requests, told from the footprint backfill's 898-second windows.
    int seedRequests() const { return historyRequests(false); }
    int backfillRequests() const { return historyRequests(true); }
    int historyRequests(bool backfill) const {
        int n = 0;
        for (const HttpRequestRecord& r : service.requestsFor(QStringLiteral("/replay/ticks")))
            n += (r.queryItem(QStringLiteral("to")).toLongLong() - r.queryItem(QStringLiteral("from")).toLongLong() ==
                  898000) == backfill;
        return n;
    }
    testkit::HttpService service;
};

} // namespace

TEST_F(LadderSignInSeedTest, ALadderOpenedSignedOutSeedsItsSessionWhenTheTraderSignsIn) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ads::CDockWidget* dock = window.openPanel(QStringLiteral("domV2"));
    ASSERT_NE(dock, nullptr);
    dock->toggleView(true);
    ASSERT_NE(domLadders(core), nullptr);
    auto* dom = qobject_cast<DomV2Window*>(domLadders(core)->primary());
    ASSERT_NE(dom, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isStartupComplete(); }, 20000));
    ASSERT_TRUE(currentAuthToken().isEmpty());
    EXPECT_EQ(dom->sessionSeed(), Seed::Idle) << "nothing can be asked signed out";
    EXPECT_EQ(seedRequests(), 0);

    AuthManager* auth = authManagerOf(&core);
    ASSERT_NE(auth, nullptr);
    auth->signInWithTokens(testkit::WorldKeychain::worldToken(), QStringLiteral("refresh-after-open"), 900);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dom->sessionSeed() != Seed::Idle && dom->sessionSeed() != Seed::Seeding; }, 20000))
        << "the seed never started: " << int(dom->sessionSeed());
    EXPECT_EQ(dom->sessionSeed(), Seed::Complete);
    const int chunks = seedRequests();
    ASSERT_GT(chunks, 0);
    // Each chunk of the session brought one print of 2: the footprint's history, which asked for
    // the last quarter of an hour beside it, adds none of its prints to the same statistics.
    EXPECT_DOUBLE_EQ(dom->sessionVolume(), 2.0 * chunks);
    EXPECT_DOUBLE_EQ(dom->sessionVwap(), 5000.0);
    double profiled = 0;
    for (const auto& level : dom->sessionProfile())
        profiled += level.buy + level.sell;
    EXPECT_DOUBLE_EQ(profiled, 2.0 * chunks) << "the volume at price holds each print once";

    // Signed out and in again: the footprint's history is fetched again, the finished seed is
    // left as it is, and the statistics keep each print once.
    const int backfills = backfillRequests();
    auth->clearToken();
    auth->signInWithTokens(testkit::WorldKeychain::worldToken(), QStringLiteral("refresh-again"), 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backfillRequests() > backfills; }, 20000));
    EXPECT_EQ(dom->sessionSeed(), Seed::Complete);
    EXPECT_EQ(seedRequests(), chunks);
    EXPECT_DOUBLE_EQ(dom->sessionVolume(), 2.0 * chunks);
}
