// The stand-in's update manifest and crash receiver, met by the terminal's own update checker
// and crash uploader over loopback: a run against the stand-in is up to date, and a crash
// report it accepts is recorded and its log removed.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "HttpService.h"
#include "Sandbox.h"
#include "StandinServer.h"
#include "core/CrashLogger.h"
#include "services/CrashUploader.h"
#include "services/UpdateChecker.h"

using namespace quorvane;
using namespace quorvane::standin;

TEST(StandinSupport, AManualAndASilentCheckFindTheAskingBuildUpToDate) {
    testkit::Sandbox sandbox;
    StandinOptions o;
    o.verbose = false;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());

    for (const char* version : {"1.10.242", "2.0.0-beta.3"}) {
        UpdateChecker checker(QString::fromLatin1(version));
        QSignalSpy upToDate(&checker, &UpdateChecker::upToDate);
        QSignalSpy available(&checker, &UpdateChecker::updateAvailable);
        QSignalSpy failed(&checker, &UpdateChecker::checkFailed);
        checker.checkForUpdates(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.checkInFlight(); }, 10000)) << version;
        EXPECT_EQ(failed.size(), 0) << version << " " << failed.value(0).value(0).toString().toStdString();
        EXPECT_EQ(available.size(), 0) << version;
        ASSERT_EQ(upToDate.size(), 1) << version;
        EXPECT_EQ(upToDate[0][0].toString(), QString::fromLatin1(version));

        checker.checkForUpdates(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.checkInFlight(); }, 10000)) << version;
        EXPECT_EQ(upToDate.size(), 1) << "a silent check says nothing when up to date";
        EXPECT_EQ(available.size() + failed.size(), 0) << version;
    }
}

TEST(StandinSupport, ACrashReportIsRecordedAndOnlyReportsAreAccepted) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QT_QPA_PLATFORM", QByteArray());
    sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
    StandinOptions o;
    o.verbose = false;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());

    QDir().mkpath(crashLogDir());
    const QDateTime at = QDateTime::currentDateTime().addSecs(-60);
    const QString path = QDir(crashLogDir()).filePath(at.toString("'crash-'yyyy-MM-dd'T'HH-mm-ss'.log'"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("timestamp: " + at.toString("yyyy-MM-ddTHH:mm:ss").toUtf8() +
                "\nreason: Segmentation fault: book went away\n");
    }
    CrashUploader::setEnabled(true);
    CrashUploader uploader(QStringLiteral("1.10.242"));
    uploader.scanAndUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploader.uploadsInFlight() == 0; }, 10000));
    ASSERT_EQ(server.support().crashReports().size(), 1);
    const QJsonObject report = server.support().crashReports().first();
    EXPECT_EQ(report.value("kind").toString(), QStringLiteral("ravoziv-crash"));
    EXPECT_EQ(report.value("crashType").toString(), QStringLiteral("Segmentation fault"));
    EXPECT_EQ(report.value("appVersion").toString(), QStringLiteral("1.10.242"));
    EXPECT_FALSE(QFile::exists(path)) << "the log goes once the service accepted it";

    // Anything but a POSTed report is refused, and nothing is recorded.
    testkit::HttpRequestRecord get;
    get.method = "GET";
    EXPECT_EQ(server.support().crashReport(get).status, 405);
    testkit::HttpRequestRecord other;
    other.method = "POST";
    other.body = R"({"kind":"something-else"})";
    EXPECT_EQ(server.support().crashReport(other).status, 400);
    other.body = "[1,2]";
    EXPECT_EQ(server.support().crashReport(other).status, 400);
    EXPECT_EQ(server.support().crashReports().size(), 1);
}
