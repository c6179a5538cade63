// The crash upload over the crash logger's own files in a sandbox: which logs are offered and
// which are deleted, the scrub, the consent dialog and its answers, the upload to the test kit's
// loopback service, and a report the service refused sent again at the next start unasked.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "HttpService.h"
#include "Sandbox.h"
#include "core/CrashLogger.h"
#include "services/CrashUploader.h"
#include "services/ServiceAddress.h"
#include "services/crash_prompt.h"

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

constexpr char kCrashPath[] = "/api/support/ravoziv-crash";

// A sandbox in which crash logs are listed: not a harness run as far as the uploader can tell.
struct CrashWorld {
    Sandbox sandbox;
    HttpService service;
    QDateTime clock = QDateTime::currentDateTime().addDays(-1);
    QList<QList<CrashUploader::Pending>> asked;
    int answer = 0;

    CrashWorld() {
        sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
        service.start();
        service.setReply(kCrashPath, HttpReply::json("{}"));
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        QDir().mkpath(crashLogDir());
        CrashUploader::setAskerForTesting([this](const QList<CrashUploader::Pending>& list, const QString&, QWidget*) {
            asked.append(list);
            return answer;
        });
    }
    ~CrashWorld() { CrashUploader::setAskerForTesting(nullptr); }

    // A crash log as the crash logger writes it, each one a minute newer than the last.
    QString log(const QString& reason, const QString& extra = QString()) {
        clock = clock.addSecs(60);
        const QString name = clock.toString("'crash-'yyyy-MM-dd'T'HH-mm-ss'.log'");
        const QString path = QDir(crashLogDir()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(("Quorvane Ravoziv crash report\ntimestamp: " + clock.toString("yyyy-MM-ddTHH:mm:ss") +
                 "\napp version: 1.0.0\nreason: " + reason + "\n" + extra + "----\n")
                    .toUtf8());
        f.flush();
        f.setFileTime(clock, QFileDevice::FileModificationTime);
        f.close();
        return path;
    }
    QStringList logsOnDisk() const {
        return QDir(crashLogDir()).entryList({"crash-*.log"}, QDir::Files, QDir::Name);
    }
    bool waitForUploads(CrashUploader& u) {
        return QTest::qWaitFor([&] { return u.uploadsInFlight() == 0; }, 10000);
    }
};

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

} // namespace

TEST(CrashUpload, NineLogsTheOldestGoesEightAreOfferedNewestFirst) {
    CrashWorld world;
    QStringList paths;
    for (int i = 0; i < 9; ++i)
        paths << world.log(QStringLiteral("uncaught std::exception: failure %1").arg(i));
    CrashUploader uploader("1.0.0");
    uploader.scanAndUpload();
    ASSERT_EQ(world.asked.size(), 1);
    const QList<CrashUploader::Pending> offered = world.asked.first();
    ASSERT_EQ(offered.size(), 8);
    EXPECT_EQ(offered.first().fileName, fileName(paths.last()));
    EXPECT_EQ(offered.last().fileName, fileName(paths.at(1)));
    EXPECT_FALSE(QFile::exists(paths.first())) << "the ninth newest is deleted before anything is listed";
    EXPECT_EQ(offered.first().crashType, "uncaught std") << "the text before the first colon";
    EXPECT_TRUE(offered.first().message.startsWith("reason: uncaught std::exception: failure 8\ncrash-time: "));
    // Answer 0: remembered as dismissed, all stay on disk, none offered again.
    EXPECT_EQ(CrashUploader::rememberedList("telemetry/crashPromptDismissed").size(), 8);
    EXPECT_EQ(world.logsOnDisk().size(), 8);
    CrashUploader again("1.0.0");
    again.scanAndUpload();
    EXPECT_EQ(world.asked.size(), 1);
    EXPECT_EQ(CrashUploader::pendingCrashes(true).size(), 8) << "the bug report still lists them";
    EXPECT_EQ(world.service.requestCount(), 0);
}

TEST(CrashUpload, CriticalMessagesStayLocalHarnessLogsAndUnreadableOnesAreDeleted) {
    CrashWorld world;
    const QString critical = world.log("qCritical: [Qt][a.cpp:1] QPainter not active");
    const QString harness = world.log("qFatal: boom", "harness: offscreen/qa (not uploaded)\n");
    const QString empty = world.log(QString());
    QFile(empty).resize(0);
    const QString real = world.log("uncaught non-std exception");
    CrashUploader uploader("1.0.0");
    uploader.scanAndUpload();
    ASSERT_EQ(world.asked.size(), 1);
    ASSERT_EQ(world.asked.first().size(), 1);
    EXPECT_EQ(world.asked.first().first().fileName, fileName(real));
    EXPECT_EQ(world.asked.first().first().crashType, "uncaught non-std exception") << "no colon: all type";
    EXPECT_TRUE(QFile::exists(critical)) << "kept, never offered";
    EXPECT_FALSE(QFile::exists(harness));
    EXPECT_FALSE(QFile::exists(empty));

    // A start without a screen lists the crash as any start does; a harness run lists nothing
    // and touches nothing.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(CrashUploader::pendingCrashes(true).isEmpty());
    world.sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", "1");
    EXPECT_TRUE(CrashUploader::pendingCrashes(true).isEmpty());
    world.log("qFatal: in a harness", "harness: offscreen/qa (not uploaded)\n");
    const int before = world.logsOnDisk().size();
    CrashUploader(QStringLiteral("1.0.0")).scanAndUpload();
    EXPECT_EQ(world.logsOnDisk().size(), before);
}

TEST(CrashUpload, ReportReadingTable) {
    Sandbox sandbox;
    sandbox.setEnv("USERNAME", QByteArray());
    sandbox.setEnv("USER", QByteArray());
    sandbox.setEnv("LOGNAME", QByteArray());
    QByteArray fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen += QStringLiteral("  #%1 quorvane-desktop f%1() + 4\n").arg(i, 2, 10, QChar('0')).toUtf8();
    struct Case {
        const char* name;
        QByteArray text;
        bool refused;
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {"no reason, no frames", "timestamp: 2026-01-01T00:00:00\n", true, "", ""},
        {"reason without a colon", "reason: uncaught non-std exception\n", false, "uncaught non-std exception",
         "reason: uncaught non-std exception"},
        {"a qualified name", "reason: std::terminate\n", false, "std", "reason: std::terminate"},
        {"first colon inside a name", "reason: quorvane::Foo failed: x\n", false, "quorvane",
         "reason: quorvane::Foo failed: x"},
        {"empty type", "reason: : nothing before\n", false, "crash", "reason: : nothing before"},
        {"last reason and time count",
         "reason: a: 1\ntimestamp: T1\nreason: b: 2\ntimestamp: T2\n", false, "b", "reason: b: 2\ncrash-time: T2"},
        {"frames only", "stack (faulting thread):\n  #00 img sym + 1\n", false, "crash",
         "reason: \nstack:\n#00 img sym + 1"},
        {"prefixes start the line", " reason: no\nxreason: no\n  #00 a\n", false, "crash", "reason: \nstack:\n#00 a"},
    };
    for (const Case& c : cases) {
        const auto r = CrashUploader::readReportText(c.text);
        EXPECT_EQ(!r.has_value(), c.refused) << c.name;
        if (!r)
            continue;
        EXPECT_EQ(r->crashType, c.type) << c.name;
        EXPECT_EQ(r->message, c.message) << c.name;
    }
    // A secret in the reason of a log never leaves the machine, whoever wrote the log; a reason
    // the writer masked already reads as it was written.
    const struct {
        const char* reason;
        const char* secret;
    } secrets[] = {
        {"qFatal: GET https://svc.example/api/panels?token=9f8e7d6c5b failed", "9f8e7d6c5b"},
        {"qCritical: refresh refused, Authorization: Bearer eyJhbGciOiJI.eyJzdWIiOiIx.SflKxwRJ", "eyJhbGciOiJI"},
        {"uncaught std::exception: broker login password=hunter22 rejected", "hunter22"},
        {"qFatal: proxy http://desk7:Tr4der!@10.0.0.5:8080 unreachable", "Tr4der!"},
        // A key sent with no value is masked with no length; read again, it is no 10-letter secret.
        {"qFatal: broker login password= ; retry", "password=;"},
        // A token standing alone is masked by its kind and length; read again, the mark stays.
        {"qFatal: stream refused eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIx.SflKxwRJSMeKKF2QT4", "eyJhbGciOiJIUzI1NiJ9"},
        // An old build that masked nothing quoted a mark-like text beside a secret in the clear.
        {"qFatal: cookie jar <redacted> kept, broker login password=hunter22 rejected", "hunter22"},
        {"qFatal: <jwt:12> cached, then api_key=sk9Q2xLmP4vR7tW1 refused", "sk9Q2xLmP4vR7tW1"},
    };
    for (const auto& c : secrets) {
        const auto r = CrashUploader::readReportText(QByteArray("reason: ") + c.reason + "\n  #00 a\n");
        ASSERT_TRUE(r) << c.reason;
        EXPECT_FALSE(r->message.contains(QLatin1String(c.secret))) << r->message.toStdString();
        EXPECT_FALSE(CrashUploader::payloadPreview({CrashUploader::Pending{"p", "f", "t", r->crashType, r->message}},
                                                   "1.0")
                         .contains(QLatin1String(c.secret)));
        const QString masked = r->message.section('\n', 0, 0);
        const auto again = CrashUploader::readReportText(masked.toUtf8() + "\n");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->message.toStdString(), masked.toStdString()) << "masked once, read as written";
    }
    const auto frames = CrashUploader::readReportText("reason: SIGSEGV: x\n" + fifteen);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->message.count('\n'), 1 + 14) << "the first fourteen frames only";
    EXPECT_TRUE(frames->message.endsWith("#13 quorvane-desktop f13() + 4"));
    const auto long1 =
        CrashUploader::readReportText("reason: " + QByteArray(100, 'T') + ": " + QByteArray(6000, 'm') + "\n");
    ASSERT_TRUE(long1);
    EXPECT_EQ(long1->crashType.size(), 80);
    EXPECT_EQ(long1->message.size(), 4500);
}

TEST(CrashUpload, ScrubRemovesTheUserFromWindowsLinuxAndMacPaths) {
    Sandbox sandbox; // HOME is the sandbox's root
    const QString home = sandbox.root();
    sandbox.setEnv("USERNAME", "BOB");
    sandbox.setEnv("USER", "alice");
    sandbox.setEnv("LOGNAME", "carol");
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"C:\\Users\\dave\\AppData\\x.dll", "C:\\Users\\<user>\\AppData\\x.dll"},
        {"d:/users//Eve/file", "d:/users//<user>/file"},
        {"owned by bob and Bob", "owned by <user> and <user>"},
        {"/home/alice/.local/share/x", "/home/<user>/.local/share/x"},
        {"/home/zed/notes.txt", "/home/<user>/notes.txt"},
        {"/Users/frank/Library/Logs", "/Users/<user>/Library/Logs"},
        {"login ALICE, carol", "login <user>, <user>"},
        {home + "/logs/ravoziv.log", "~/logs/ravoziv.log"},
        {"file '" + home + "'", "file '~'"},
        {"ES 5912.25 filled", "ES 5912.25 filled"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashUploader::scrub(c.in), c.out) << c.in.toStdString();
    // A one-letter name is not a name to scrub: only the path rules apply.
    sandbox.setEnv("USERNAME", "x");
    sandbox.setEnv("USER", QByteArray());
    sandbox.setEnv("LOGNAME", QByteArray());
    EXPECT_EQ(CrashUploader::scrub("x C:\\Users\\x\\y"), "x C:\\Users\\<user>\\y");
}

TEST(CrashUpload, TheConsentDialogShowsWhatIsSentAndEscapeDismisses) {
    CrashWorld world;
    CrashUploader::setAskerForTesting(nullptr);
    struct Case {
        int logs;
        const char* opening;
        const char* sendButton;
    };
    const Case cases[] = {
        {1, "Quorvane Ravoziv closed unexpectedly on %1. I'd like to see why.", "Send This Report"},
        {3, "Quorvane Ravoziv has closed unexpectedly 3 times that I haven't asked you about. The newest was on %1. "
            "I'd like to see why.",
         "Send These Reports"},
    };
    for (const Case& c : cases) {
        QList<CrashUploader::Pending> entries;
        for (int i = 0; i < c.logs; ++i)
            entries.prepend(CrashUploader::Pending{"p", QString("f%1").arg(i), QString("T%1").arg(i), "SIGSEGV",
                                                   QString("reason: SIGSEGV: %1").arg(i)});
        QString opening, sendText, preview, defaultButton, focused;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            opening = dialog->findChild<QLabel*>("crashPromptOpening")->text();
            sendText = dialog->findChild<QPushButton*>("crashPromptSend")->text();
            preview = dialog->findChild<QPlainTextEdit*>("crashPromptPreview")->toPlainText();
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                if (b->isDefault())
                    defaultButton = b->text();
                if (dialog->focusWidget() == b)
                    focused = b->text();
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(crash_prompt::ask(entries, "1.0.0", nullptr), 0) << "Escape answers don't send";
        EXPECT_EQ(opening, QString::fromUtf8(c.opening).arg(entries.first().crashTime));
        EXPECT_EQ(sendText, c.sendButton);
        EXPECT_EQ(preview, CrashUploader::payloadPreview(entries, "1.0.0"));
        EXPECT_EQ(defaultButton, "Don't Send");
        EXPECT_EQ(focused, "Don't Send");
        EXPECT_EQ(preview.count("--- report "), c.logs > 1 ? c.logs : 0);
        if (c.logs == 3) {
            EXPECT_TRUE(preview.startsWith("--- report 1 of 3 ---\ncrashType:  SIGSEGV\nappVersion: 1.0.0\nos:         "));
            EXPECT_TRUE(preview.contains("\n\n--- report 2 of 3 ---\n"));
            EXPECT_TRUE(preview.contains("--- report 3 of 3 ---"));
        } else {
            EXPECT_TRUE(preview.startsWith("crashType:  SIGSEGV\nappVersion: 1.0.0\nos:         " +
                                           CrashUploader::osName() + "\nmessage:\nreason: SIGSEGV: 0\n"));
        }
    }
    EXPECT_EQ(crash_prompt::ask({}, "1.0.0", nullptr), 0) << "no list, no dialog";

    // Through the whole pass: Escape records the logs as dismissed and sends nothing.
    const QString path = world.log("SIGSEGV: x");
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    CrashUploader(QStringLiteral("1.0.0")).scanAndUpload();
    EXPECT_EQ(CrashUploader::rememberedList("telemetry/crashPromptDismissed"), QStringList{fileName(path)});
    EXPECT_EQ(world.service.requestCount(), 0);
}

TEST(CrashUpload, ARefusedReportIsSentAgainAtTheNextStartWithoutAsking) {
    CrashWorld world;
    world.service.queueReplies(kCrashPath, {HttpReply::withStatus(500), HttpReply::json("{}")});
    const QString path = world.log("SIGABRT: abort");
    world.answer = 1;
    {
        CrashUploader first("1.0.0");
        QSignalSpy finished(&first, &CrashUploader::uploadFinished);
        first.scanAndUpload();
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_FALSE(finished.first().at(1).toBool());
    }
    EXPECT_TRUE(QFile::exists(path)) << "refused: kept";
    EXPECT_EQ(CrashUploader::rememberedList("telemetry/crashPromptConsented"), QStringList{fileName(path)});
    ASSERT_EQ(world.asked.size(), 1);
    {
        CrashUploader next("1.0.0");
        QSignalSpy finished(&next, &CrashUploader::uploadFinished);
        next.scanAndUpload();
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_TRUE(finished.first().at(1).toBool());
    }
    EXPECT_EQ(world.asked.size(), 1) << "not asked again";
    EXPECT_FALSE(QFile::exists(path)) << "accepted: deleted";
    EXPECT_EQ(world.service.requestsFor(kCrashPath).size(), 2);
}

// A report the service turned down for good (the report itself judged: malformed, too large,
// unprocessable) is kept for a bug report but not posted again at every start; a passing fault
// is sent again — among them the refusals a captive sign-in page, a proxy or an endpoint
// mid-deploy give (401, 403, 404, 407).
TEST(CrashUpload, AReportTurnedDownForGoodIsNotSentAgainAPassingFaultIs) {
    struct Case {
        int status;
        bool sentAgain;
    };
    const Case cases[] = {{400, false}, {413, false}, {415, false}, {422, false}, {401, true}, {403, true},
                          {404, true},  {407, true},  {408, true},  {429, true},  {500, true}, {503, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        CrashWorld world;
        world.service.queueReplies(kCrashPath, {HttpReply::withStatus(c.status), HttpReply::json("{}")});
        const QString path = world.log("SIGABRT: abort");
        world.answer = 1;
        for (int start = 0; start < 2; ++start) {
            CrashUploader uploader("1.0.0");
            uploader.scanAndUpload();
            ASSERT_TRUE(world.waitForUploads(uploader));
        }
        EXPECT_EQ(world.asked.size(), 1) << "asked once only";
        EXPECT_EQ(world.service.requestsFor(kCrashPath).size(), c.sentAgain ? 2 : 1);
        EXPECT_EQ(QFile::exists(path), !c.sentAgain) << "kept while unsent, removed once taken";
        // The bug-report dialog still finds a refused log and can attach it.
        const QList<CrashUploader::Pending> listed = CrashUploader::pendingCrashes(true);
        ASSERT_EQ(listed.size(), c.sentAgain ? 0 : 1);
        if (!c.sentAgain)
            EXPECT_TRUE(listed.first().refused);
    }
}

TEST(CrashUpload, AlwaysSendTurnsAutomaticSendingOnAndDismissedLogsStayUnsent) {
    CrashWorld world;
    const QString dismissed = world.log("SIGBUS: a");
    CrashUploader::markDismissed({fileName(dismissed)});
    const QString a = world.log("SIGSEGV: b");
    world.answer = 2;
    CrashUploader uploader("1.0.0");
    uploader.scanAndUpload();
    ASSERT_TRUE(world.waitForUploads(uploader));
    EXPECT_TRUE(CrashUploader::isEnabled());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(dismissed));
    // From now on nothing is asked: a new crash is sent at once.
    const QString b = world.log("SIGILL: c");
    CrashUploader next("1.0.0");
    next.scanAndUpload();
    ASSERT_TRUE(world.waitForUploads(next));
    EXPECT_EQ(world.asked.size(), 1);
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(dismissed));
}

TEST(CrashUpload, TheBodyCarriesFiveTextsAndTheOriginIsTheProductsOwn) {
    CrashWorld world;
    world.sandbox.setEnv("USER", "traderjoe");
    world.log("uncaught std::exception: open /home/traderjoe/desk.json failed", "  #00 q f() + 1\n");
    world.answer = 1;
    CrashUploader uploader("1.2.3");
    uploader.scanAndUpload();
    ASSERT_TRUE(world.waitForUploads(uploader));
    const auto requests = world.service.requestsFor(kCrashPath);
    ASSERT_EQ(requests.size(), 1);
    const testkit::HttpRequestRecord& r = requests.first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("User-Agent"), "QuorvaneRavoziv/1.2.3");
    EXPECT_EQ(r.header("Origin"), defaultServiceBaseUrl().toUtf8());
    EXPECT_FALSE(r.hasHeader("Authorization"));
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body.keys(), QStringList({"appVersion", "crashType", "kind", "message", "os"}));
    EXPECT_EQ(body.value("kind").toString(), "ravoziv-crash");
    EXPECT_EQ(body.value("crashType").toString(), "uncaught std");
    EXPECT_EQ(body.value("appVersion").toString(), "1.2.3");
    EXPECT_EQ(body.value("os").toString(), CrashUploader::osName());
    EXPECT_FALSE(body.value("message").toString().contains("traderjoe"));
    EXPECT_TRUE(body.value("message").toString().contains("/home/<user>/desk.json"));
    EXPECT_EQ(CrashUploader::payloadPreview(world.asked.first(), "1.2.3"),
              "crashType:  " + body.value("crashType").toString() + "\nappVersion: 1.2.3\nos:         " +
                  body.value("os").toString() + "\nmessage:\n" + body.value("message").toString() + "\n")
        << "the dialog shows exactly what was sent";

    // An address with a trailing slash is used unchanged; the Origin does not follow it.
    world.sandbox.setEnv("QUORVANE_BACKEND_URL", (world.service.baseUrl() + "/").toUtf8());
    world.service.setDefaultReply(HttpReply::json("{}"));
    world.log("SIGSEGV: again");
    CrashUploader slash("1.2.3");
    slash.scanAndUpload();
    EXPECT_EQ(CrashUploader::uploadUrl(), world.service.baseUrl() + "/" + kCrashPath);
    ASSERT_TRUE(world.waitForUploads(slash));
    EXPECT_EQ(world.service.requests().last().path, kCrashPath) << "the network layer folds the double slash";
    EXPECT_EQ(world.service.requests().last().header("Origin"), defaultServiceBaseUrl().toUtf8());
}

TEST(CrashUpload, RememberedListsKeepTheNewestSixtyFour) {
    Sandbox sandbox;
    QStringList names;
    for (int i = 0; i < 64; ++i)
        names << QString("crash-%1.log").arg(i);
    CrashUploader::remember("telemetry/crashPromptDismissed", names);
    CrashUploader::remember("telemetry/crashPromptDismissed", {"crash-3.log", ""});
    EXPECT_EQ(CrashUploader::rememberedList("telemetry/crashPromptDismissed").size(), 64) << "no repeats, no blanks";
    CrashUploader::markDismissed({"crash-64.log"});
    const QStringList list = CrashUploader::rememberedList("telemetry/crashPromptDismissed");
    ASSERT_EQ(list.size(), 64);
    EXPECT_EQ(list.first(), "crash-1.log") << "the oldest name dropped";
    EXPECT_EQ(list.last(), "crash-64.log");
    CrashUploader::setEnabled(true);
    EXPECT_TRUE(CrashUploader::isEnabled());
}
