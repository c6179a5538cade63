// What some runs promise beyond their PASS lines, through the real executable: a report file
// that holds exactly the printed check lines, a crash import that gives the same result twice,
// the paper runs' exit codes as their failure counts, a dialog whose window is not built saying
// so instead of picturing a placeholder, the boot sentinel in a folder of its own, and the runs
// that build the whole window refusing to start outside their sandbox.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct SwitchResult {
    int exitCode = -1;
    QByteArray err;
};

// The terminal with one switch (and options) in `home`, which is also its working folder.
SwitchResult runIn(const QString& home, const QList<std::pair<QString, QString>>& vars,
                   const QString& tmp = QString()) {
    QDir().mkpath(home + QStringLiteral("/tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("QUORVANE_")))
            env.remove(key);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), tmp.isEmpty() ? home + QStringLiteral("/tmp") : tmp);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.isEmpty() ? home + QStringLiteral("/tmp") : tmp);
    env.insert(QStringLiteral("QUORVANE_WS_URL"), QStringLiteral("ws://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    for (const auto& [name, value] : vars)
        env.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    SwitchResult r;
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = p.readAllStandardError();
    return r;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> linesStarting(const QByteArray& text, const QByteArray& prefix) {
    QList<QByteArray> out;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

int countOf(const QByteArray& text, const QByteArray& needle) {
    int n = 0;
    for (const QByteArray& line : text.split('\n'))
        n += line.contains(needle) ? 1 : 0;
    return n;
}

} // namespace

TEST(SelfTestRuns, TableCopyReportHoldsExactlyThePrintedCheckLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath(QStringLiteral("copy-report.txt"));
    const SwitchResult r = runIn(dir.path(), {{QStringLiteral("QUORVANE_TABLECOPYTEST"), report}});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QByteArray> printed =
        linesStarting(r.err, "tablecopy: PASS ") + linesStarting(r.err, "tablecopy: FAIL ");
    EXPECT_EQ(printed.size(), 8);
    QByteArray expected;
    for (const QByteArray& line : linesStarting(r.err, "tablecopy: "))
        if (line.startsWith("tablecopy: PASS ") || line.startsWith("tablecopy: FAIL "))
            expected += line + '\n';
    EXPECT_EQ(readAll(report), expected);
    EXPECT_TRUE(r.err.contains("tablecopy: ALL PASS (0 failure(s))\n"));
}

TEST(SelfTestRuns, CrashImportGivesTheSameResultTwiceInARow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath(QStringLiteral("ips.txt"));
    const SwitchResult first = runIn(dir.path(), {{QStringLiteral("QUORVANE_IPSIMPORTTEST"), report}});
    const QByteArray firstReport = readAll(report);
    const SwitchResult second = runIn(dir.path(), {{QStringLiteral("QUORVANE_IPSIMPORTTEST"), report}});
    EXPECT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_EQ(second.exitCode, 0) << second.err.constData();
    EXPECT_EQ(readAll(report), firstReport);
    EXPECT_EQ(countOf(firstReport, "PASS "), 10);
    EXPECT_TRUE(firstReport.endsWith("IPSIMPORTTEST fails=0\n"));
    // The block printed is the report written.
    EXPECT_TRUE(first.err.contains(firstReport)) << first.err.constData();
}

TEST(SelfTestRuns, PaperRunsExitWithTheirFailureCounts) {
    struct Case {
        const char* sw;
        const char* prefix;
        int checks;
    };
    for (const Case c : {Case{"QUORVANE_MODIFYTEST", "modify: ", 17}, Case{"QUORVANE_FLATTENTEST", "flatten: ", 30}}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const SwitchResult r = runIn(dir.path(), {{QString::fromLatin1(c.sw), QStringLiteral("1")}});
        const int passes = countOf(r.err, QByteArray(c.prefix) + "PASS ");
        const int fails = countOf(r.err, QByteArray(c.prefix) + "FAIL ");
        EXPECT_EQ(passes + fails, c.checks) << c.sw << "\n" << r.err.constData();
        EXPECT_EQ(r.exitCode, fails) << c.sw;
        EXPECT_EQ(fails, 0) << r.err.constData();
    }
}

// Each name shoots its real window (the alert form and the slicer were once reported "not
// built" though both exist); an unknown name pictures nothing.
TEST(SelfTestRuns, EachDialogIsShotByNameAndAnUnknownNamePicturesNothing) {
    struct Case {
        const char* name;
        int exitCode;
        const char* line;
        bool picture;
    };
    const Case cases[] = {
        {"conditional_alert", 0, "dialogshot[conditional_alert]: PASS whitefrac=", true},
        {"twap_slicer", 0, "dialogshot[twap_slicer]: PASS whitefrac=", true},
        {"walkforward", 0, "dialogshot[walkforward]: PASS whitefrac=", true},
        {"no_such_dialog", 1, "dialogshot: FAIL unknown name 'no_such_dialog'\n", false},
        {"log_viewer", 0, "dialogshot[log_viewer]: PASS whitefrac=", true},
        {"news_feed", 0, "dialogshot[news_feed]: PASS whitefrac=", true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString png = dir.filePath(QStringLiteral("dialog.png"));
        const SwitchResult r =
            runIn(dir.path(), {{QStringLiteral("QUORVANE_DIALOGSHOT"), png},
                               {QStringLiteral("QUORVANE_DIALOGSHOT_NAME"), QString::fromLatin1(c.name)}});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.line)) << c.name << "\n" << r.err.constData();
        EXPECT_EQ(QFileInfo::exists(png), c.picture) << c.name;
    }
}

// Another run's sentinel at the fixed name in the shared temporary folder (here a folder in
// the way, as a run still holding it would be) must not touch this run.
TEST(SelfTestRuns, BootSentinelKeepsItsFileInAFolderOfItsOwn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tmp = dir.filePath(QStringLiteral("shared-tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp + QStringLiteral("/quorvane-bootsentinel-test.ini")));
    const SwitchResult r = runIn(dir.path(), {{QStringLiteral("QUORVANE_BOOTSENTINELTEST"), QStringLiteral("1")}}, tmp);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(countOf(r.err, "bootsentinel: PASS "), 7);
    EXPECT_TRUE(QFileInfo(tmp + QStringLiteral("/quorvane-bootsentinel-test.ini")).isDir());
}

TEST(SelfTestRuns, WholeWindowRunsRefuseToStartOutsideTheirSandbox) {
    for (const char* sw : {"QUORVANE_BLACKBOX", "QUORVANE_CHARTOPENTEST", "QUORVANE_GEXLIVE"}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // A home below a file: no test tree can be made there.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const SwitchResult r =
            runIn(dir.path(), {{QString::fromLatin1(sw), QStringLiteral("1")},
                               {QStringLiteral("HOME"), blocker + QStringLiteral("/home")},
                               {QStringLiteral("XDG_DATA_HOME"), blocker + QStringLiteral("/data")},
                               {QStringLiteral("XDG_CONFIG_HOME"), blocker + QStringLiteral("/config")}});
        EXPECT_EQ(r.exitCode, 4) << sw << "\n" << r.err.constData();
        EXPECT_TRUE(r.err.contains("refusing to run against real user data")) << sw << "\n" << r.err.constData();
    }
}

TEST(SelfTestRuns, TheGammaTokenComesFromItsFileAndIsNeverPrinted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tokenFile = dir.filePath(QStringLiteral("token.txt"));
    QFile f(tokenFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("  secret-gamma-token-xyz \n");
    f.close();
    // The service is a closed port: no levels come, the run fails, but the token it used is
    // the file's, and only its length shows.
    const SwitchResult r = runIn(dir.path(), {{QStringLiteral("QUORVANE_GEXLIVE"), QStringLiteral("1")},
                                              {QStringLiteral("QUORVANE_GEXLIVE_TOKEN"), tokenFile}});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.err.contains("gexlive: injected token len=22\n")) << r.err.constData();
    EXPECT_TRUE(r.err.contains("gexlive: cache ES=0 ")) << r.err.constData();
    EXPECT_FALSE(r.err.contains("secret-gamma-token")) << r.err.constData();
}
