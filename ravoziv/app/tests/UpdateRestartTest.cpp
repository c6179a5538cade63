// The start after an update, as a trader meets it: a copy of the real terminal in a folder of
// its own, with the build an update replaced lying beside it as ".old", starts, quits, and has
// turned that build into the one kept for rollback (".prev", one generation, the newest wins),
// keeping the version it was stored under.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "TerminalProcess.h"

using namespace quorvane;
using namespace quorvane::apptest;
using quorvane::testkit::Sandbox;

namespace {

QByteArray urtRead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool urtWrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

TEST(UpdateRestart, TheStartAfterAnUpdateKeepsTheReplacedBuildForRollback) {
    Sandbox sandbox;
    QDir().mkpath(sandbox.path("install"));
    const QString exe = sandbox.path("install/quorvane-ravoziv");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_EXE_PATH), exe));
    ASSERT_TRUE(QFile::setPermissions(exe, QFile::permissions(QStringLiteral(QUORVANE_EXE_PATH))));
    ASSERT_TRUE(urtWrite(exe + ".old", "the build the update replaced"));
    ASSERT_TRUE(urtWrite(exe + ".prev", "an older kept build"));
    {
        QSettings store(terminalSettingsPath(), QSettings::IniFormat);
        store.setValue("update/prevVersion", "1.10.200");
        store.sync();
    }

    QProcess proc;
    proc.setProcessEnvironment(terminalEnvironment("offscreen"));
    const QList<qsizetype> before = logCounts({kRestoreSettledLine});
    proc.start(exe, {});
    const ProcessResult run = quitOnceLogged(proc, {kRestoreSettledLine}, before);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.right(3000).constData();

    EXPECT_FALSE(QFile::exists(exe + ".old")) << "the replaced build is consumed";
    EXPECT_EQ(urtRead(exe + ".prev"), "the build the update replaced") << "one generation: the newest wins";
    EXPECT_EQ(urtRead(exe), urtRead(QStringLiteral(QUORVANE_EXE_PATH))) << "the running build is untouched";
    QSettings store(terminalSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(store.value("update/prevVersion").toString(), "1.10.200");

    // The next start has nothing to promote and keeps what is kept.
    QProcess again;
    again.setProcessEnvironment(proc.processEnvironment());
    const QList<qsizetype> beforeAgain = logCounts({kRestoreSettledLine});
    again.start(exe, {});
    ASSERT_EQ(quitOnceLogged(again, {kRestoreSettledLine}, beforeAgain).exitCode, 0);
    EXPECT_EQ(urtRead(exe + ".prev"), "the build the update replaced");
}

} // namespace
