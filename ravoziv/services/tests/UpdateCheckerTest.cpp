// The manifest check against the test kit's loopback service: every outcome, loud and silent,
// one check at a time, and the readings of QUORVANE_NO_SELF_UPDATE.
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "HttpService.h"
#include "Sandbox.h"
#include "services/UpdateChecker.h"
#include "services/UpdateManifest.h"

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

// Used twice: the service answers at this path, and the checker's address must be the service's
// base followed by it.
constexpr char kManifestPath[] = "/ravoziv/updates/latest.json";

// Smallest manifest that offers a version to the platform this build runs on. The address and
// digest only fill the entry, as no test in this file downloads anything. With "1.4.1" the entry
// under the platform key starts {"version":"1.4.1".
QByteArray manifestWith(const char* version) {
    return QByteArray(R"({"notes":"n","platforms":{")") + update::kPlatformKey + R"(":{"version":")" + version +
           R"(","url":"https://example.invalid/u","sha256":"ab"}}})";
}

// Counts rather than flags, so a signal sent twice fails the comparison. A default Outcome means
// that nothing was signalled, which is what most silent checks expect.
struct Outcome {
    int available = 0;
    int upToDate = 0;
    int failed = 0;
    QString failure;
    QString offered;
};

} // namespace

TEST(UpdateCheck, ManifestOutcomesLoudAndSilent) {
    Sandbox sandbox;
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());

    // The running version comes last with a default, so only a row that needs another one has to
    // name it.
    struct Case {
        const char* name;
        HttpReply reply;
        Outcome loud;
        Outcome silent;
        const char* running = "1.4.0";
    };
    // A silent check speaks up only for a newer version; errors and "up to date" stay quiet. A
    // manifest without an entry for this platform counts as up to date, not as a failure.
    // 1.4.0-rc.1 ranks below 1.4.0, and beta.10 ranks above beta.2 because the parts compare as
    // numbers, where text order would put "10" before "2". The server error row names no message,
    // so its wording is left open.
    const Case cases[] = {
        {"array", HttpReply::json("[1,2,3]"), {0, 0, 1, "Malformed update manifest."}, {}},
        {"not json", HttpReply::json("<html>"), {0, 0, 1, "Malformed update manifest."}, {}},
        {"no entry", HttpReply::json(R"({"platforms":{"windows-x64":{"version":"9.0.0"}}})"), {0, 1, 0}, {}},
        {"no version", HttpReply::json(QByteArray(R"({"platforms":{")") + update::kPlatformKey + R"(":{"url":"u"}}})"),
         {0, 0, 1, "Update manifest missing version."},
         {}},
        {"equal", HttpReply::json(manifestWith("1.4.0")), {0, 1, 0}, {}},
        {"older", HttpReply::json(manifestWith("1.3.9")), {0, 1, 0}, {}},
        {"pre-release of the same", HttpReply::json(manifestWith("1.4.0-rc.1")), {0, 1, 0}, {}},
        {"newer", HttpReply::json(manifestWith("1.4.1")), {1, 0, 0, {}, "1.4.1"}, {1, 0, 0, {}, "1.4.1"}},
        {"server error", HttpReply::withStatus(500), {0, 0, 1}, {}},
        // A trader on a publisher's second beta is offered its tenth.
        {"a later beta",
         HttpReply::json(manifestWith("1.5.0-beta.10")),
         {1, 0, 0, {}, "1.5.0-beta.10"},
         {1, 0, 0, {}, "1.5.0-beta.10"},
         "1.5.0-beta.2"},
    };
    for (const Case& c : cases) {
        // Each row runs loud and then silent with a fresh checker, so no state carries over from
        // one round to the next.
        for (const bool silent : {false, true}) {
            service.setReply(kManifestPath, c.reply);
            UpdateChecker checker(QString::fromLatin1(c.running));
            EXPECT_EQ(checker.manifestUrl(), service.baseUrl() + kManifestPath);
            Outcome got;
            QObject::connect(&checker, &UpdateChecker::updateAvailable, [&](const UpdateInfo& info) {
                ++got.available;
                got.offered = info.version;
            });
            QObject::connect(&checker, &UpdateChecker::upToDate, [&](const QString& v) {
                ++got.upToDate;
                EXPECT_EQ(v, QString::fromLatin1(c.running)) << "carries the running version";
            });
            QObject::connect(&checker, &UpdateChecker::checkFailed, [&](const QString& m) {
                ++got.failed;
                got.failure = m;
            });
            // The service is shared by all rounds and its count keeps growing, so only the
            // difference says what this check sent.
            const int before = service.requestCount();
            checker.checkForUpdates(silent);
            // Waits for the check to end and not for a signal, since a silent round may send none.
            // The wait also runs the event loop that delivers the reply.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.checkInFlight(); }, 10000)) << c.name;
            const Outcome& want = silent ? c.silent : c.loud;
            EXPECT_EQ(got.available, want.available) << c.name << " silent=" << silent;
            EXPECT_EQ(got.upToDate, want.upToDate) << c.name << " silent=" << silent;
            EXPECT_EQ(got.failed, want.failed) << c.name << " silent=" << silent;
            if (want.failure.size())
                EXPECT_EQ(got.failure, want.failure) << c.name;
            EXPECT_EQ(got.offered, want.offered) << c.name;
            // Asserted before the record is read: exactly one new request also guarantees that the
            // last one belongs to this check.
            ASSERT_EQ(service.requestCount(), before + 1);
            const testkit::HttpRequestRecord request = service.requests().last();
            // The running version travels in the header, for example QuorvaneRavoziv/1.4.0.
            EXPECT_EQ(request.header("User-Agent"), QByteArray("QuorvaneRavoziv/") + c.running);
            EXPECT_EQ(request.method, "GET");
        }
    }
}

TEST(UpdateCheck, OneCheckAtATimeAndTheFirstStillCompletes) {
    Sandbox sandbox;
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    // The 300 ms delay keeps the first check in flight while the two calls after it are made.
    HttpReply slow = HttpReply::json(manifestWith("2.0.0"));
    slow.delayMs = 300;
    service.setReply(kManifestPath, slow);
    UpdateChecker checker("1.0.0");
    QSignalSpy available(&checker, &UpdateChecker::updateAvailable);
    QSignalSpy upToDate(&checker, &UpdateChecker::upToDate);
    QSignalSpy failed(&checker, &UpdateChecker::checkFailed);
    // The first call goes out; the next two, one loud and one silent, arrive before the event loop
    // has run and must both be dropped.
    checker.checkForUpdates(false);
    checker.checkForUpdates(false);
    checker.checkForUpdates(true);
    // A refused call is turned away before it asks for anything: a second request would be a
    // second reply under the checker's manager right now.
    EXPECT_EQ(checker.findChildren<QNetworkReply*>().size(), 1) << "no second request while one is in flight";
    ASSERT_TRUE(QTest::qWaitFor([&] { return available.count() == 1; }, 10000));
    EXPECT_EQ(service.requestCount(), 1) << "no second request while one is in flight";
    EXPECT_EQ(available.count(), 1);
    EXPECT_EQ(upToDate.count() + failed.count(), 0) << "the refused calls signal nothing";
    // Once it ended, the next check goes out.
    checker.checkForUpdates(true);
    // The service still gives the slow reply, so the second offer comes from a full new round trip
    // and shows that the refused calls left nothing blocked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return available.count() == 2; }, 10000));
    EXPECT_EQ(service.requestCount(), 2);
}

TEST(UpdateCheck, NoSelfUpdateReadings) {
    // Both the value and whether it was set are saved, because an unset variable and an empty one
    // read the same here, yet they mean opposite things to the code under test.
    const QByteArray saved = qgetenv("QUORVANE_NO_SELF_UPDATE");
    const bool wasSet = qEnvironmentVariableIsSet("QUORVANE_NO_SELF_UPDATE");
    struct Case {
        const char* value; // null: unset
        bool disabled;
    };
    // Only a lone 0, with or without spaces around it, or an unset variable leaves the checks on.
    // Anything else turns them off, including "00" and a variable set to nothing.
    const Case cases[] = {{"1", true}, {"00", true}, {"", true}, {"yes", true}, {" 0 ", false}, {"0", false},
                          {nullptr, false}};
    for (const Case& c : cases) {
        if (c.value)
            qputenv("QUORVANE_NO_SELF_UPDATE", c.value);
        else
            qunsetenv("QUORVANE_NO_SELF_UPDATE");
        EXPECT_EQ(UpdateChecker::autoChecksDisabled(), c.disabled) << (c.value ? c.value : "(unset)");
    }
    if (wasSet)
        qputenv("QUORVANE_NO_SELF_UPDATE", saved);
    else
        qunsetenv("QUORVANE_NO_SELF_UPDATE");
}
