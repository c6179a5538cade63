// Usage reports against the local HTTP service: milestones once per installation, only
// when signed in; the launch report with the previous launch's start-up phase.
#include "shell/activation.h"

#include "core/Logging.h"
#include "services/AuthToken.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "services/SharedNetworkAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

// Milestone and launch reports share this path, so a count taken on it covers both kinds; the
// tests tell them apart by User-Agent and by the event field.
constexpr const char* kPath = "/api/panels/activation";

// A body that is not a JSON object parses to an empty object, so a malformed report shows up as
// failed field comparisons.
QJsonObject bodyOf(const quorvane::testkit::HttpRequestRecord& r) { return QJsonDocument::fromJson(r.body).object(); }

// The reports on the wire now. A report is posted before the call that decided to send it
// returns, through the thread's shared manager, so this read straight after a call shows
// whether the call sent anything.
int reportsOut() { return testkit::requestsOut(*sharedNetworkAccess(), QString::fromLatin1(kPath)); }
// Every report sent so far has been answered and its answer handled (a failure logged).
bool reportsAnswered() {
    // The wait turns the event loop, which the answers need in order to be handled. It counts what
    // the shared manager owes on every path, not just kPath, and gives false once the deadline
    // passes.
    return QTest::qWaitFor([] { return testkit::requestsOwed(*sharedNetworkAccess()) == 0; }, testkit::kMustHappenMs);
}

// Each test starts signed in, with its own sandbox and service. Members are destroyed in reverse
// order, so the service goes before the sandbox.
class Activation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.setReply(kPath, HttpReply::json("{}"));
        // Reports find the local service through this variable, so it has to be set before a test
        // makes its first report.
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        setCurrentAuthToken("tok-123");
    }
    void TearDown() override {
        // What a test sent is answered before its service goes: a report still out when it goes
        // is still on the thread's shared manager when the next test first looks at the wire.
        EXPECT_TRUE(reportsAnswered());
        // The token is not a member of the fixture, so it would outlive the test if it were not
        // cleared. Logging is shut down even when a test never started it or has already stopped
        // it.
        setCurrentAuthToken({});
        shutdownLogging();
    }
    Sandbox sandbox;
    HttpService service;
};

} // namespace

// The two marks differ in their detail, which shows that the event name alone decides whether a
// milestone is new; the detail of the first mark is the one sent.
TEST_F(Activation, MilestoneSentOncePerInstallation) {
    activation::mark("first_panel", "Footprint");
    activation::mark("first_panel", "Orders");
    EXPECT_EQ(reportsOut(), 1) << "the second mark of a milestone sends nothing";
    ASSERT_TRUE(service.waitForRequests(1));
    const auto requests = service.requestsFor(kPath);
    ASSERT_EQ(requests.size(), 1);
    const auto& r = requests.front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(r.header("User-Agent"), "QuorvaneRavoziv/Activation");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_FALSE(r.header("Origin").isEmpty());
    // This works because neither the event nor the detail used here holds a blank; a detail with a
    // space in it would fail the check even in compact JSON.
    EXPECT_FALSE(r.body.contains(' ')) << "compact JSON";
    const QJsonObject body = bodyOf(r);
    EXPECT_EQ(body.value("event").toString(), "first_panel");
    EXPECT_EQ(body.value("detail").toString(), "Footprint");
    const QString id = body.value("install").toString();
    EXPECT_TRUE(
        QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(id, activation::installId());
    // The sent mark is stored under "activation/" plus the event name, which is what stops a
    // repeat.
    EXPECT_TRUE(QSettings().value("activation/first_panel").toBool());
}

// A detail of 250 characters arrives as its first 200, and an empty one leaves the field out
// instead of sending an empty string.
TEST_F(Activation, DetailCutAndEmptyDetailLeftOut) {
    activation::mark("first_veylor_line", QString(250, u'x'));
    activation::mark("boot_done", {});
    activation::mark({}, "ignored");
    EXPECT_EQ(reportsOut(), 2) << "a mark with no event sends nothing";
    ASSERT_TRUE(service.waitForRequests(2));
    ASSERT_EQ(service.requestCount(), 2);
    // Both reports are out at the same time, so the loop picks the expectation by event and does
    // not depend on which arrives first.
    for (const auto& r : service.requests()) {
        const QJsonObject body = bodyOf(r);
        if (body.value("event") == "boot_done")
            EXPECT_FALSE(body.contains("detail"));
        else
            EXPECT_EQ(body.value("detail").toString(), QString(200, u'x'));
    }
}

// A mark made while signed out still uses the milestone up: the second call has a token, yet sends
// nothing because the setting is already stored.
TEST_F(Activation, SignedOutMarksButNeverSends) {
    setCurrentAuthToken({});
    activation::mark("session_10m", {});
    setCurrentAuthToken("tok-456");
    activation::mark("session_10m", {});
    EXPECT_EQ(reportsOut(), 0);
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_TRUE(QSettings().value("activation/session_10m").toBool());
}

TEST_F(Activation, FailedDeliveryIsLoggedAndStaysMarked) {
    initLogging();
    // Replaces the successful reply that SetUp registered for the same path.
    service.setReply(kPath, HttpReply::withStatus(503));
    activation::mark("first_panel", "DOM");
    ASSERT_TRUE(service.waitForRequests(1));
    // The request reaching the service is not enough: the failure is logged when the client
    // handles the answer, so that has to happen before the log is read.
    ASSERT_TRUE(reportsAnswered());
    activation::mark("first_panel", "DOM");
    EXPECT_EQ(reportsOut(), 0) << "a milestone not delivered is sent again";
    EXPECT_EQ(service.requestCount(), 1);
    shutdownLogging();
    QFile log(QString::fromStdString(logFilePath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The fragment ends at the bracket so that the wording of the failure reason is not pinned.
    EXPECT_TRUE(log.readAll().contains("activation: first_panel not delivered ("));
}

// Each launch ping reports the phase stored by the launch before it and leaves "start" in its
// place, so two pings in one process stand for two launches.
TEST_F(Activation, LaunchReportCarriesThePreviousPhase) {
    initLogging();
    EXPECT_TRUE(QSettings().value("activation/installId").toString().isEmpty());
    activation::launchPing();
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_TRUE(reportsAnswered());
    EXPECT_EQ(QSettings().value("boot/lastPhase").toString(), "start");
    EXPECT_FALSE(QSettings().value("activation/installId").toString().isEmpty());

    activation::markBootPhase("shell");
    activation::markBootPhase("live");
    // A null phase leaves the stored value reading as empty, the same as on a first launch.
    activation::markBootPhase(nullptr);
    EXPECT_EQ(QSettings().value("boot/lastPhase").toString(), "");
    activation::markBootPhase("start"); // this launch dies before its window appears
    activation::launchPing();
    ASSERT_TRUE(service.waitForRequests(2));
    ASSERT_TRUE(reportsAnswered());

    const auto requests = service.requestsFor(kPath);
    ASSERT_EQ(requests.size(), 2);
    // The first report was answered before the second was sent, so the arrival order is the launch
    // order.
    const QJsonObject first = bodyOf(requests[0]);
    const QJsonObject second = bodyOf(requests[1]);
    EXPECT_EQ(requests[0].header("User-Agent"), "QuorvaneRavoziv/Launch");
    // SetUp has set a token, so its absence here is not just the result of being signed out.
    EXPECT_FALSE(requests[0].hasHeader("Authorization")) << "the launch report carries no token";
    EXPECT_EQ(first.value("event").toString(), "launch");
    EXPECT_EQ(first.value("prev_phase").toString(), "");
    EXPECT_EQ(second.value("prev_phase").toString(), "start");
    EXPECT_EQ(first.value("install"), second.value("install"));
    // Compared as a JSON value because toBool() would also give false for a missing field.
    EXPECT_EQ(first.value("wine"), QJsonValue(false));
    EXPECT_EQ(first.value("arch").toString(), QSysInfo::currentCpuArchitecture());
    EXPECT_LE(first.value("os").toString().size(), 80);
    EXPECT_LE(first.value("kernel").toString().size(), 80);
    EXPECT_TRUE(first.value("kernel").toString().startsWith(QSysInfo::kernelType() + ' '));

    shutdownLogging();
    QFile log(QString::fromStdString(logFilePath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // An empty previous phase is logged as "n/a", while the report itself carries the empty
    // string.
    EXPECT_TRUE(text.contains("launch ping delivered (previous launch reached: n/a)"));
    EXPECT_TRUE(text.contains("launch ping delivered (previous launch reached: start)"));
}
