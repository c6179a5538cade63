// The terminal executable starting on a plug-in folder that holds a library which never answers
// when asked what it is, and that blocks every signal so nothing can end it: the start comes to
// rest with the good library beside it loaded, and the quit ends the process cleanly although a
// thread is still stuck inside that library. The restart on the same files holds it back.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <utility>

#include "Sandbox.h"
#include "TerminalProcess.h"
#include "studies/StudyTrust.h"

using namespace quorvane::apptest;
using quorvane::testkit::Sandbox;

namespace {

// The trader's plug-in folder with both libraries, each on the trust list the terminal reads.
QString studyStartFolder(Sandbox& sandbox) {
    const QString folder = sandbox.path(QStringLiteral("studies"));
    QDir().mkpath(folder);
    QJsonArray trusted;
    for (const auto& [from, name] : {std::pair{QUORVANE_TEST_PLUGIN_HANG_DESCRIBE, "hang.so"},
                                     std::pair{QUORVANE_TEST_PLUGIN_SCAN, "scan.so"}}) {
        const QString to = QDir(folder).filePath(QString::fromLatin1(name));
        QFile::copy(QString::fromUtf8(from), to);
        trusted.append(quorvane::studies::StudyTrust::fileSha256(to));
    }
    const QString appData = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvane Trading/Quorvane Ravoziv");
    QDir().mkpath(appData);
    QFile manifest(QDir(appData).filePath(QStringLiteral("trusted.json")));
    if (manifest.open(QIODevice::WriteOnly))
        manifest.write(QJsonDocument(QJsonObject{{QStringLiteral("trusted"), trusted}}).toJson());
    return folder;
}

} // namespace

TEST(StudyPluginStartProcess, AStartPastAPluginThatNeverAnswersComesToRestAndQuits) {
    Sandbox sandbox;
    const QString folder = studyStartFolder(sandbox);
    const QProcessEnvironment env = terminalEnvironment(
        "offscreen", {{"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")}, {"QUORVANE_STUDIES_DIR", folder}});
    const char* held = "study plugin held back: ";
    const QByteArray reason = "hang.so \xe2\x80\x94 quarantined: it did not answer within 5 s while describing itself";

    const ProcessResult first = runTerminalUntilLogged(env, {kRestoreSettledLine, "study plugin loaded: test_plugin_scan"},
                                                       QuitBy::Channel);
    EXPECT_EQ(first.exitCode, 0) << first.standardError.constData();
    QByteArray log = terminalLog();
    EXPECT_EQ(log.count(held), 1) << log.constData();
    EXPECT_TRUE(log.contains(reason)) << log.constData();

    const ProcessResult second = runTerminalUntilLogged(env, {kRestoreSettledLine, "study plugin loaded: test_plugin_scan"},
                                                        QuitBy::Channel);
    EXPECT_EQ(second.exitCode, 0) << second.standardError.constData();
    log = terminalLog();
    EXPECT_EQ(log.count(held), 2) << log.constData();
    EXPECT_EQ(log.count(reason), 2) << "the restart holds it back for the same reason";
    EXPECT_FALSE(log.contains("QUARANTINED (untrusted)")) << "both files are trusted: one is held for hanging";
}
