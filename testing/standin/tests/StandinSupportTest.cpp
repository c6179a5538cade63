// The stand-in's update manifest and crash receiver, met by the terminal's own update checker
// and crash uploader over loopback: a run against the stand-in is up to date, and a crash
// report it accepts is recorded and its log removed; symbol searches and bug reports too.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include "HttpService.h"
#include "Sandbox.h"
#include "StandinMarket.h"
#include "StandinServer.h"
#include "shell/windows/SymbolSearchDialog.h"
#include "tools/BugReportDialog.h"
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

    // A plain release number and a pre-release one both have to be reported as up to date. Each
    // gets a fresh checker and fresh spies, so counts do not carry over between versions.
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

        // The spies still hold the first check's result, so upToDate staying at 1 shows that this
        // check added no signal.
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
    // The quoted parts of the format are literal text, and hyphens replace the colons of the time:
    // 14:05:09 becomes T14-05-09 in the name, while the timestamp line inside the file keeps
    // 14:05:09.
    const QString path = QDir(crashLogDir()).filePath(at.toString("'crash-'yyyy-MM-dd'T'HH-mm-ss'.log'"));
    {
        // The inner scope closes the file, which flushes it to disk before the uploader scans the
        // folder.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("timestamp: " + at.toString("yyyy-MM-ddTHH:mm:ss").toUtf8() +
                "\nreason: Segmentation fault: book went away\n");
    }
    CrashUploader::setEnabled(true);
    CrashUploader uploader(QStringLiteral("1.10.242"));
    uploader.scanAndUpload();
    // The in-flight count is also 0 when no upload was started, so the proof that one took place
    // is the recorded report checked next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploader.uploadsInFlight() == 0; }, 10000));
    ASSERT_EQ(server.support().crashReports().size(), 1);
    const QJsonObject report = server.support().crashReports().first();
    EXPECT_EQ(report.value("kind").toString(), QStringLiteral("ravoziv-crash"));
    // The type is the part of the reason line before its second colon: "Segmentation fault: book
    // went away" gives "Segmentation fault".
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
    // This body is valid JSON but an array, not an object, and has to be refused like an object of
    // the wrong kind.
    other.body = "[1,2]";
    EXPECT_EQ(server.support().crashReport(other).status, 400);
    // The count is still the 1 from the upload above, so none of the three refused requests was
    // stored.
    EXPECT_EQ(server.support().crashReports().size(), 1);
}

// The terminal's symbol search and bug report against the stand-in: the search answers from
// the stand-in's instruments, and a posted report is recorded.
TEST(StandinSupport, SymbolSearchAnswersFromTheInstrumentsAndBugReportsAreRecorded) {
    testkit::Sandbox sandbox;
    StandinOptions o;
    o.verbose = false;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());

    // The query is lower case and the tickers are upper case, so the match has to ignore case; the
    // query itself is echoed back unchanged.
    const QJsonObject hits = symbolSearchJson(QStringLiteral("es"), 25);
    EXPECT_EQ(hits.value("query").toString(), QStringLiteral("es"));
    const QJsonArray rows = hits.value("rows").toArray();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toObject().value("ticker").toString(), QStringLiteral("ES")) << "prefix matches first";
    for (const QJsonValue& r : rows)
        EXPECT_TRUE(r.toObject().value("ticker").toString().contains(QStringLiteral("ES")));
    EXPECT_EQ(symbolSearchJson(QStringLiteral("e"), 2).value("rows").toArray().size(), 2) << "the limit holds";
    // A query of nothing but spaces gives no rows, rather than matching every instrument.
    EXPECT_TRUE(symbolSearchJson(QStringLiteral("  "), 25).value("rows").toArray().isEmpty());

    SymbolSearchDialog dialog(nullptr);
    dialog.inputField()->setText(QStringLiteral("nvd"));
    // Setting the text is all that triggers the search, and the rows arrive later, so the list is
    // polled until one item carries NVDA in its user data.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < dialog.list()->count(); ++i)
                if (dialog.list()->item(i)->data(Qt::UserRole).toString() == QLatin1String("NVDA"))
                    return true;
            return false;
        },
        5000));

    // A modal box opened while sending would run its own event loop and hold up the test. The
    // timer also fires inside such a loop and closes the box within about 20 ms, so it must be
    // started before the report is sent.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    BugReportDialog report(nullptr);
    report.descriptionBox()->setPlainText(QStringLiteral("the tape stalled"));
    QSignalSpy done(&report, &BugReportDialog::sendFinished);
    report.onSendReport();
    // wait() counts only a signal emitted after it begins, so this relies on onSendReport()
    // returning before sendFinished is emitted.
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(done.first().at(0).toBool());
    ASSERT_EQ(server.support().bugReports().size(), 1);
    EXPECT_EQ(server.support().bugReports().first().value("description").toString(),
              QStringLiteral("the tape stalled"));
}
