// The account services' switches; see AccountServiceSwitches.h.
#include "app/switches/AccountServiceSwitches.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "app/switches/SelfTestSwitch.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "services/DiscordPresence.h"
#include "services/UpdateChecker.h"
#include "shell/docks/DockGeometry.h"

namespace quorvane::switches {

namespace {

// Returns empty bytes both for a file that cannot be opened and for an empty one, so the caller
// compares the result with the exact content it expects.
QByteArray assReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool assWrite(const QString& path, const QByteArray& bytes, const QDateTime& modified = {}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    // The time is set after the flush, because a write that reached the disk later would stamp the
    // file with the current time again. Without a valid time the file keeps the one the system
    // gave it.
    if (modified.isValid())
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

// Cuts a full updater path down to its file name, so the same name can be planted in a scratch
// folder.
QString assName(const QString& path) { return QFileInfo(path).fileName(); }

// The checks of signed and unsigned artefacts named by the run.
void assSignatures(HarnessCheckPrinter& print) {
    // Both paths come from the environment. An unset variable counts as a failed check here, not
    // as a skipped one.
    const QString signedPath = qEnvironmentVariable("QUORVANE_SIGCHECKTEST_SIGNED");
    const QString unsignedPath = qEnvironmentVariable("QUORVANE_SIGCHECKTEST_UNSIGNED");
    const bool haveSigned = print.check(!signedPath.isEmpty() && QFileInfo::exists(signedPath),
                                        QStringLiteral("signed artifact exists"));
    const bool haveUnsigned = print.check(!unsignedPath.isEmpty() && QFileInfo::exists(unsignedPath),
                                          QStringLiteral("unsigned artifact exists"));
    // Ends before verification unless both files are there. The refusal below has to be about a
    // real unsigned file, not about a path that leads nowhere.
    if (!haveSigned || !haveUnsigned)
        return;
    // The two checks work as a pair: a verifier that gave the same answer for every file would
    // fail one of them.
    print.check(UpdateChecker::verifyAuthenticode(signedPath), QStringLiteral("signed installer verifies"));
    print.check(!UpdateChecker::verifyAuthenticode(unsignedPath),
                QStringLiteral("unsigned exe REFUSES (stub would pass it)"));
}

// Walks the variable through "1", "0" and unset in this process's own environment, asking the
// updater after each change. An answer remembered from the first call would therefore fail the
// second check. "0" must count as not disabled, so being set is not enough to turn the checks off.
void assSelfUpdateSwitch(HarnessCheckPrinter& print) {
    const bool wasSet = qEnvironmentVariableIsSet("QUORVANE_NO_SELF_UPDATE");
    const QByteArray previous = qgetenv("QUORVANE_NO_SELF_UPDATE");
    qputenv("QUORVANE_NO_SELF_UPDATE", "1");
    print.check(UpdateChecker::autoChecksDisabled(), QStringLiteral("selfupdate: =1 disables the automatic checks"));
    qputenv("QUORVANE_NO_SELF_UPDATE", "0");
    print.check(!UpdateChecker::autoChecksDisabled(), QStringLiteral("selfupdate: =0 keeps them on"));
    qunsetenv("QUORVANE_NO_SELF_UPDATE");
    print.check(!UpdateChecker::autoChecksDisabled(), QStringLiteral("selfupdate: unset keeps them on"));
    // The last step left the variable unset, so an earlier non-empty value is put back for
    // whatever runs after this.
    if (wasSet && !previous.isEmpty())
        qputenv("QUORVANE_NO_SELF_UPDATE", previous);
}

// Rollback generations on a stand-in for the executable in a scratch folder: the real build,
// and a real previous build beside it, are never touched, and runs side by side cannot meet.
void assRollback(HarnessCheckPrinter& print, const QString& scratch) {
    const QString exe = QDir(scratch).filePath(assName(QCoreApplication::applicationFilePath()));
    const QString old = exe + QStringLiteral(".old");
    const QString prev = exe + QStringLiteral(".prev");
    // Must come before the first cleanupAfterUpdate(), which works on the files beside whatever
    // executable path is in force.
    UpdateChecker::setExecutablePathForTesting(exe);
    QFile::remove(old);
    UpdateChecker::cleanupAfterUpdate();
    print.check(!UpdateChecker::rollbackAvailable(), QStringLiteral("rollback: absent with no previous build"));
    // Sets up the state after an update: the replaced build lies beside the executable as .old,
    // and its version is in the settings. The cleanup should rename .old to .prev, and
    // rollbackVersion() should then answer 1.2.3.
    assWrite(old, "MZ-stub");
    QSettings().setValue(QStringLiteral("update/prevVersion"), QStringLiteral("1.2.3"));
    UpdateChecker::cleanupAfterUpdate();
    print.check(!QFileInfo::exists(old), QStringLiteral("rollback: .old consumed"));
    print.check(QFileInfo::exists(prev), QStringLiteral("rollback: .old PROMOTED, not deleted"));
    print.check(UpdateChecker::rollbackAvailable(), QStringLiteral("rollback: offered once one exists"));
    print.check(UpdateChecker::rollbackVersion() == QLatin1String("1.2.3"),
                QStringLiteral("rollback: names the version it goes back to"));
    // A second update while .prev still holds "MZ-stub". After the cleanup .prev must hold
    // "MZ-stub2", so the promotion has to replace an existing file and not stop at it.
    assWrite(old, "MZ-stub2");
    UpdateChecker::cleanupAfterUpdate();
    print.check(assReadAll(prev) == "MZ-stub2", QStringLiteral("rollback: keeps ONE generation (newest wins)"));
    // Truncates .prev to nothing but leaves it in place, so existence alone must not make a
    // rollback available.
    assWrite(prev, QByteArray());
    print.check(!UpdateChecker::rollbackAvailable(), QStringLiteral("rollback: zero-length .prev is not a build"));
    // Takes away the files and the stored version before the path override is lifted, so the later
    // checks start with no rollback state.
    QFile::remove(prev);
    QFile::remove(old);
    QSettings().remove(QStringLiteral("update/prevVersion"));
    UpdateChecker::setExecutablePathForTesting(QString());
}

// Fills one folder with files the sweep should delete and with near misses it should leave, then
// sweeps it three times with different clocks. A last folder, made read-only, covers a deletion
// the system refuses.
void assSweep(HarnessCheckPrinter& print, const QString& base) {
    const QString tempDir = UpdateChecker::tempDir();
    // The sweep is only useful if it looks where the updater writes, so the folders of an
    // installer and of a splash marker are both compared with tempDir(). The version is just a
    // sample.
    print.check(!tempDir.isEmpty() &&
                    QFileInfo(UpdateChecker::artifactPath(QStringLiteral("1.2.3"))).absolutePath() == tempDir &&
                    QFileInfo(UpdateChecker::splashSentinelPath(QCoreApplication::applicationPid())).absolutePath() ==
                        tempDir,
                QStringLiteral("tempsweep: the updater writes into the directory the sweep empties"));

    // Folder a gets swept; folder b stays outside and holds the file a symlink in a points to.
    // Both are deleted with their contents when the function returns.
    QTemporaryDir a(base + QStringLiteral("/sigcheck-a-XXXXXX"));
    QTemporaryDir b(base + QStringLiteral("/sigcheck-b-XXXXXX"));
    if (!print.check(a.isValid() && b.isValid(), QStringLiteral("tempsweep: sandbox directories created")))
        return;
    // One fixed time serves for the marker files and for the sweep. Ageing is simulated by passing
    // a later time, so no check has to wait.
    const qint64 pid = QCoreApplication::applicationPid();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The planted names come from the updater's own path functions, so they follow its naming
    // scheme if that changes.
    const auto artifact = [](const QString& version) { return assName(UpdateChecker::artifactPath(version)); };
    const auto marker = [](qint64 p) { return assName(UpdateChecker::splashSentinelPath(p)); };
    // Two finished installers and one partial download, whose name adds a dot and six letters to
    // the installer name.
    const QStringList targets{a.filePath(artifact(QStringLiteral("1.10.62"))),
                              a.filePath(artifact(QStringLiteral("1.10.236"))),
                              a.filePath(artifact(QStringLiteral("1.10.237")) + QStringLiteral(".AbCdEf"))};
    // The sizes differ and add up to 3000 + 2000 + 1000 = 6000, so a wrong byte total also hints
    // at which file was missed.
    assWrite(targets[0], QByteArray(3000, 'A'));
    assWrite(targets[1], QByteArray(2000, 'B'));
    assWrite(targets[2], QByteArray(1000, 'C'));
    // One marker belongs to another process id, the other to this process. Both are stamped with
    // the sweep's own time, which makes them zero seconds old in the first pass.
    const QString otherMarker = a.filePath(marker(pid + 1));
    const QString ownMarker = a.filePath(marker(pid));
    assWrite(otherMarker, "1", now);
    assWrite(ownMarker, "1", now);
    // Each name misses the real patterns by a little: .AbCdE has five letters where a partial
    // download has six, others have a prefix, an extra suffix, an empty or spaced version, or
    // letters where the process id belongs.
    const std::pair<QString, QByteArray> lookAlikes[] = {
        {QStringLiteral("Quorvane-Ravoziv-1.10.236-win64.exe"), "MZ"},
        {artifact(QStringLiteral("1.10.62")) + QStringLiteral(".bak"), "x"},
        {artifact(QStringLiteral("1.10.62")) + QStringLiteral(".AbCdE"), "x"},
        {QStringLiteral("x") + artifact(QStringLiteral("1.10.62")), "x"},
        {artifact(QString()), "x"},
        {artifact(QStringLiteral("1 10 62")), "x"},
        {QStringLiteral("quorvane-splash-abc.ready"), "1"},
        {marker(pid + 2) + QStringLiteral(".tmp"), "1"},
        {QStringLiteral("quorvane-ravoziv.instance.lock"), "1"},
    };
    for (const auto& [name, bytes] : lookAlikes)
        assWrite(a.filePath(name), bytes);
    const auto lookAlikesLeft = [&] {
        for (const auto& [name, bytes] : lookAlikes)
            if (!QFileInfo::exists(a.filePath(name)))
                return false;
        return true;
    };
    // A directory with an installer's name, holding a file that would match as well. If the sweep
    // deleted by name alone or descended into folders, one of the two would vanish.
    const QString folder = a.filePath(artifact(QStringLiteral("9.9.9")));
    QDir().mkpath(folder);
    const QString inner = QDir(folder).filePath(artifact(QStringLiteral("1.0.0")));
    assWrite(inner, "x");
    const QString precious = b.filePath(QStringLiteral("precious.bin"));
    assWrite(precious, "keep");
    // The link has a name the sweep would match, while its target lies in the other folder. Where
    // links cannot be created, the check is reported as skipped.
    const QString link = a.filePath(artifact(QStringLiteral("8.8.8")));
    const bool linked = QFile::link(precious, link);

    const TempSweepStats first = UpdateChecker::sweepStaleTempFiles(a.path(), pid, now);
    // The count must be exactly three and each target must be gone. The count alone would also
    // accept three wrong files.
    bool targetsGone = first.removedFiles == 3;
    for (const QString& t : targets)
        targetsGone = targetsGone && !QFileInfo::exists(t);
    print.check(targetsGone, QStringLiteral("tempsweep: installers and a partial download are removed"));
    print.check(first.removedBytes == 6000, QStringLiteral("tempsweep: removed bytes are counted"));
    print.check(first.keptRecentMarkers == 2 && QFileInfo::exists(otherMarker) && QFileInfo::exists(ownMarker),
                QStringLiteral("tempsweep: a splash marker under two minutes old is kept"));
    print.check(lookAlikesLeft(), QStringLiteral("tempsweep: look-alike names are left alone"));
    print.check(QFileInfo(folder).isDir() && QFileInfo::exists(inner),
                QStringLiteral("tempsweep: directories are neither removed nor entered"));
    if (linked)
        print.check(QFileInfo(link).isSymLink() && QFileInfo::exists(precious),
                    QStringLiteral("tempsweep: a symlink is neither removed nor followed"));
    else
        print.line(QStringLiteral("sigchecktest: SKIP tempsweep: a symlink check (could not create a symlink here)"));

    // Ten minutes on, both markers are past the two-minute limit. The other process's marker goes,
    // while this process's own stays whatever its age, so exactly one file is removed.
    const TempSweepStats later = UpdateChecker::sweepStaleTempFiles(a.path(), pid, now.addSecs(600));
    print.check(later.removedFiles == 1 && !QFileInfo::exists(otherMarker) && QFileInfo::exists(ownMarker),
                QStringLiteral("tempsweep: an old marker is removed, this process's own is kept"));
    // Repeats the previous sweep with the same time. Nothing removable should be left, and the
    // files kept on purpose must not be counted as refused deletions.
    const TempSweepStats again = UpdateChecker::sweepStaleTempFiles(a.path(), pid, now.addSecs(600));
    print.check(again.removedFiles == 0 && again.keptRefused == 0 && lookAlikesLeft(),
                QStringLiteral("tempsweep: a second pass removes nothing more"));

    // An administrator may delete any file: no refusal can be arranged for one.
    if (::geteuid() == 0) {
        print.line(QStringLiteral("sigchecktest: SKIP tempsweep: a file the OS will not delete (this account may "
                                  "delete any file)"));
        return;
    }
    // A folder of its own, so the refusal count can only come from the single file planted in it.
    QTemporaryDir c(base + QStringLiteral("/sigcheck-c-XXXXXX"));
    if (!c.isValid())
        return;
    const QString stuck = c.filePath(artifact(QStringLiteral("1.10.100")));
    assWrite(stuck, "MZ");
    ::chmod(QFile::encodeName(c.path()).constData(), 0500);
    // Deleting a file needs write permission on its folder, not on the file, so the folder is
    // read-only just for this call. Permission returns right afterwards, which lets the temporary
    // folder be removed at the end.
    const TempSweepStats refused = UpdateChecker::sweepStaleTempFiles(c.path(), pid, now);
    ::chmod(QFile::encodeName(c.path()).constData(), 0700);
    print.check(refused.keptRefused == 1 && refused.removedFiles == 0 && QFileInfo::exists(stuck),
                QStringLiteral("tempsweep: a file the OS will not delete is kept and counted"));
}

} // namespace

int runMacUpdateTest(const SelfTestRun& run) {
    QString error;
    bool ok = false;
    {
        // The inner block destroys the checker before the result is printed. The flag and the
        // error text are declared outside it because they have to outlive the checker.
        UpdateChecker checker(QStringLiteral("0.0.1"));
        ok = checker.installMacBundleFromDmg(run.value, &error, false);
    }
    std::fprintf(stderr, "MACUPDATETEST %s %s\n", ok ? "OK" : "FAIL", error.toUtf8().constData());
    std::fflush(stderr);
    return ok ? 0 : 1;
}

int runSigCheckTest(const SelfTestRun& run) {
    // The returned object is held until the function ends, though nothing reads it. It is created
    // before the rollback checks write to QSettings, so those writes fall under the temporary
    // settings.
    const auto store = enterHarnessRun(run.app, QStringLiteral("sigchecktest"), HarnessIsolation::TemporarySettings);
    HarnessCheckPrinter print(QStringLiteral("sigchecktest"), QString());
    assSignatures(print);
    assSelfUpdateSwitch(print);
    const QString base = usableTemporaryPath();
    QTemporaryDir scratch(base + QStringLiteral("/sigcheck-exe-XXXXXX"));
    // Without a scratch folder the failure is recorded and the rollback checks are left out, since
    // they would have nowhere of their own to write.
    if (print.check(!base.isEmpty() && scratch.isValid(), QStringLiteral("rollback: scratch folder created")))
        assRollback(print, scratch.path());
    assSweep(print, base);
    print.line(QStringLiteral("sigchecktest: %1").arg(print.failures() == 0 ? QStringLiteral("ALL PASS")
                                                                            : QStringLiteral("FAILURES")));
    return print.exitCode();
}

int runPresenceTest(const SelfTestRun&) {
    using Surface = DiscordPresence::Surface;
    HarnessCheckPrinter print(QStringLiteral("presence"), QString());
    const std::pair<const char*, const char*> symbols[] = {
        {"es", "symbol es -> ES"}, {"BTC-PERP", "symbol BTC-PERP"}, {"BRK.B", "symbol BRK.B"}};
    // Matched to the symbols by position, so both arrays and the loop bound must grow together.
    const QString expected[] = {QStringLiteral("ES"), QStringLiteral("BTC-PERP"), QStringLiteral("BRK.B")};
    for (int i = 0; i < 3; ++i)
        print.check(DiscordPresence::sanitizeSymbol(QLatin1String(symbols[i].first)) == expected[i],
                    QLatin1String(symbols[i].second));
    // Text that could give away a price, a size, a profit or an account must come back empty, not
    // trimmed to the part that looks harmless.
    const std::pair<const char*, const char*> rejected[] = {{"+1240.50", "reject signed P&L"},
                                                            {"5,912.25", "reject price"},
                                                            {"1240.50", "reject bare number"},
                                                            {"3 @ 5912", "reject size@price"},
                                                            {"Sim-100241 / LIVE", "reject account"}};
    for (const auto& [text, label] : rejected)
        print.check(DiscordPresence::sanitizeSymbol(QLatin1String(text)).isEmpty(), QLatin1String(label));
    // Built with the same helper that composes dock titles, so it follows that helper's separator.
    // The next check spells the separator out, so a change to either side shows up.
    print.check(DiscordPresence::surfaceForPanel(panelSymTitle(QStringLiteral("DOM"), QStringLiteral("ESZ5"))) ==
                    Surface::Book,
                QStringLiteral("DOM (panelSymTitle sep) -> book"));
    print.check(DiscordPresence::surfaceForPanel(QStringLiteral("DOM · ESZ5")) == Surface::Book,
                QStringLiteral("DOM (literal sep) -> book"));
    print.check(DiscordPresence::surfaceForPanel(QStringLiteral("Chart")) == Surface::Charting,
                QStringLiteral("Chart -> charting"));
    // An unknown title is expected to give None like the private panels, so a new panel publishes
    // nothing until it is mapped.
    const std::pair<const char*, const char*> silent[] = {{"Positions", "Positions is silent"},
                                                          {"Session P&L", "Session P&L is silent"},
                                                          {"Order Entry", "Order Entry is silent"},
                                                          {"Journal Board", "Journal is silent"},
                                                          {"Some New Panel", "unknown panel is silent"}};
    for (const auto& [title, label] : silent)
        print.check(DiscordPresence::surfaceForPanel(QLatin1String(title)) == Surface::None, QLatin1String(label));
    print.check(DiscordPresence::surfaceLabel(Surface::None).isEmpty(), QStringLiteral("None publishes no label"));
    // The symbol is passed in although context is off: the activity must drop it and fall back to
    // the general text.
    const QJsonObject off = DiscordPresence::buildActivity(Surface::Book, QStringLiteral("ES"), false, 1000);
    print.check(!off.contains(QLatin1String("state")), QStringLiteral("context off: no symbol"));
    print.check(off.value(QLatin1String("details")).toString() == QLatin1String("Terminal open"),
                QStringLiteral("context off: bare details"));
    const QJsonObject on = DiscordPresence::buildActivity(Surface::Book, QStringLiteral("ES"), true, 1000);
    print.check(on.value(QLatin1String("state")).toString() == QLatin1String("ES"), QStringLiteral("context on: symbol"));
    print.check(on.value(QLatin1String("details")).toString() == QLatin1String("Reading the book"),
                QStringLiteral("context on: surface"));
    // Runs with context off and on. The case with context on matters most for the state field,
    // since a symbol would normally be published there and this one must be rejected.
    for (const bool context : {false, true}) {
        const QJsonObject money = DiscordPresence::buildActivity(Surface::Charting, QStringLiteral("+1240.50"), context, 1000);
        print.check(!money.contains(QLatin1String("party")), QStringLiteral("no party field"));
        print.check(!money.contains(QLatin1String("buttons")), QStringLiteral("no buttons field"));
        print.check(!money.contains(QLatin1String("secrets")), QStringLiteral("no secrets field"));
        print.check(!money.contains(QLatin1String("state")), QStringLiteral("money-shaped symbol is never published"));
    }
    print.line(print.prefixSummary());
    return print.exitCode();
}

} // namespace quorvane::switches
