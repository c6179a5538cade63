// The update's files: the per-user temporary folder and its sweep, the tidy-up after an
// update, the kept previous build and the rollback to it. All static but the rollback, and
// callable from main before any checker exists.
#include "services/UpdateChecker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include "core/Logging.h"
#include "services/UpdateInstaller.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvane {

namespace {

// Keeps the files around an update in order by name and place. Downloads and splash markers live
// in a private temporary folder under fixed prefixes, which the sweep uses to recognise them.
// Beside the executable, a replaced build waits as ".old" until cleanupAfterUpdate turns it into
// ".prev", the build that rollbackToPrevious swaps back in. The version of that build is kept in
// the settings, so file and setting have to change together. A relaunched process calls
// waitForReplacedProcess to let its predecessor exit first.
constexpr char kUfUpdatePrefix[] = "quorvane-update-";
constexpr char kUfUpdateSuffix[] = ".dmg";
constexpr char kUfSplashPrefix[] = "quorvane-splash-";
constexpr char kUfSplashSuffix[] = ".ready";
constexpr char kUfPrevVersionKey[] = "update/prevVersion";
// Another process's marker younger than this may belong to a start still in progress, so the sweep
// leaves it.
constexpr qint64 kUfRecentMarkerSecs = 120;
constexpr int kUfReplacedWaitMs = 30000;

// Empty means no override, so setting an empty path brings back the real executable.
QString& ufExecutableOverride() {
    static QString path;
    return path;
}

// Exact forms of the names the sweep may delete. The splash pattern also captures the process id.
struct UfPatterns {
    QRegularExpression update;
    QRegularExpression splash;
};

// Built once per process, under the guard of the static's initialisation.
const UfPatterns& ufPatterns() {
    // Both patterns are anchored at each end, so "quorvane-update-notes.txt" does not match. The
    // optional six characters cover the temporary name QSaveFile writes under:
    // "quorvane-update-1.4.0.dmg.aB3xY9" is what a process that died during a download leaves
    // behind.
    static const UfPatterns patterns{
        QRegularExpression(QStringLiteral("\\A%1[0-9A-Za-z.+-]+%2(\\.[A-Za-z0-9]{6})?\\z")
                               .arg(QRegularExpression::escape(QLatin1String(kUfUpdatePrefix)),
                                    QRegularExpression::escape(QLatin1String(kUfUpdateSuffix)))),
        QRegularExpression(QStringLiteral("\\A%1([0-9]+)%2\\z")
                               .arg(QRegularExpression::escape(QLatin1String(kUfSplashPrefix)),
                                    QRegularExpression::escape(QLatin1String(kUfSplashSuffix))))};
    return patterns;
}

double ufMiB(qint64 bytes) { return double(bytes) / 1048576.0; }

std::string ufStd(const QString& s) { return s.toStdString(); }

#ifdef Q_OS_UNIX
// The folder exists, is a real folder (not a link), belongs to this user and no one else may
// enter it. A folder of ours with a looser mode is tightened; one of anyone else is refused.
bool ufPrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Creating first and accepting "exists" avoids a gap between a test and the creation. What
    // already exists under the name is judged by the checks that follow.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat describes the name itself, so a link to a folder fails the directory test where stat
    // would have followed it.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // 077 selects the group's and others' bits: 0755 leaves 055 and is tightened, while 0700
    // leaves 0 and needs no change.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}
#endif

} // namespace

QString UpdateChecker::executablePath() {
    const QString& override = ufExecutableOverride();
    return override.isEmpty() ? QCoreApplication::applicationFilePath() : override;
}

void UpdateChecker::setExecutablePathForTesting(const QString& path) { ufExecutableOverride() = path; }

QString runningBundlePath() {
    QDir dir = QFileInfo(UpdateChecker::executablePath()).absoluteDir();
    // From "X.app/Contents/MacOS/X" the folder is MacOS; one step up is Contents and the second is
    // "X.app". An executable outside such a layout gives empty text, which cleanupAfterUpdate
    // takes as "no bundle".
    if (!dir.cdUp() || !dir.cdUp())
        return QString();
    const QString path = dir.absolutePath();
    return path.endsWith(QLatin1String(".app")) ? path : QString();
}

// Creates the folder on first use, so merely asking for a path may touch the disk. An empty result
// is passed on by artifactPath and splashSentinelPath, and callers must treat it as a refusal.
QString UpdateChecker::tempDir() {
    const QString base = QDir::tempPath();
    if (base.isEmpty())
        return QString();
#ifdef Q_OS_UNIX
    // In a shared temporary folder a fixed name could be created first by another user, who
    // would then own the download before it is verified; a folder of this user's own, that
    // nobody else can enter, cannot be.
    const QString folder = QDir(base).filePath(QStringLiteral("quorvane-ravoziv-%1").arg(::getuid()));
    if (!ufPrivateFolder(folder)) {
        logFormatted(LogLevel::Warn, "update: {} is not a private folder of this user — update files refused",
                     ufStd(folder));
        return QString();
    }
    return QDir(folder).absolutePath();
#else
    return QDir(base).absolutePath();
#endif
}

// Puts the version into the path unchanged, so the caller has to check it first, as
// downloadAndApply does. The result must keep matching the sweep's pattern, or old downloads would
// pile up.
QString UpdateChecker::artifactPath(const QString& version) {
    const QString dir = tempDir();
    return dir.isEmpty() ? QString()
                         : dir + QLatin1Char('/') + QLatin1String(kUfUpdatePrefix) + version + QLatin1String(kUfUpdateSuffix);
}

// The process id in the name is what the sweep reads back to recognise its own marker.
QString UpdateChecker::splashSentinelPath(qint64 pid) {
    const QString dir = tempDir();
    return dir.isEmpty() ? QString()
                         : dir + QLatin1Char('/') + QLatin1String(kUfSplashPrefix) + QString::number(pid) +
                               QLatin1String(kUfSplashSuffix);
}

TempSweepStats UpdateChecker::sweepStaleTempFiles() {
    return sweepStaleTempFiles(tempDir(), QCoreApplication::applicationPid(), QDateTime::currentDateTimeUtc());
}

// Folder, process id and time are parameters, so the outcome does not depend on the real clock or
// process. An empty or missing folder is logged and gives zero counts.
TempSweepStats UpdateChecker::sweepStaleTempFiles(const QString& dir, qint64 pid, const QDateTime& nowUtc) {
    TempSweepStats stats;
    const QString shown = QDir::toNativeSeparators(dir);
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        logFormatted(LogLevel::Info, "update temp sweep: skipped, directory '{}' does not exist", ufStd(shown));
        return stats;
    }
    const UfPatterns& patterns = ufPatterns();
    // The wildcards narrow the listing, and the patterns below decide. Hidden and system entries
    // are listed too, which brings broken links into view so that they are logged as kept.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        {QLatin1String(kUfUpdatePrefix) + QLatin1Char('*'), QLatin1String(kUfSplashPrefix) + QLatin1Char('*')},
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QRegularExpressionMatch splash = patterns.splash.match(name);
        if (!patterns.update.match(name).hasMatch() && !splash.hasMatch())
            continue;
        // Never through a link, never into a folder.
        if (entry.isSymLink() || !entry.isFile()) {
            logFormatted(LogLevel::Info, "update temp sweep: kept {}: not a regular file", ufStd(name));
            continue;
        }
        if (splash.hasMatch()) {
            bool ok = false;
            // An id too long for 64 bits clears ok, and the marker's age alone then decides.
            const qint64 owner = splash.captured(1).toLongLong(&ok);
            const QDateTime modified = entry.lastModified().toUTC();
            // An age of 119 s keeps the marker and 120 s lets it go. A modification time in the
            // future gives a negative age, which also keeps it.
            if ((ok && owner == pid) || modified.secsTo(nowUtc) < kUfRecentMarkerSecs) {
                ++stats.keptRecentMarkers;
                continue;
            }
        }
        // Read before the removal, since afterwards there is no file to measure.
        const qint64 size = entry.size();
        QFile file(entry.absoluteFilePath());
        if (file.remove()) {
            ++stats.removedFiles;
            stats.removedBytes += size;
            logFormatted(LogLevel::Info, "update temp sweep: removed {} ({:.1f} MB)", ufStd(name), ufMiB(size));
        } else {
            ++stats.keptRefused;
            logFormatted(LogLevel::Info, "update temp sweep: kept {}: the OS refused to delete it ({})", ufStd(name),
                         ufStd(file.errorString()));
        }
    }
    logFormatted(LogLevel::Info,
                 "update temp sweep: {}: removed {} file(s), {:.1f} MB; kept {} the OS would not delete and {} recent "
                 "splash marker(s)",
                 ufStd(shown), stats.removedFiles, ufMiB(stats.removedBytes), stats.keptRefused,
                 stats.keptRecentMarkers);
    return stats;
}

// Handles both layouts: a bundle's replaced copy is deleted outright, while a single executable's
// replaced build is kept for a rollback. Without leftovers it changes nothing.
void UpdateChecker::cleanupAfterUpdate() {
    const QString bundle = runningBundlePath();
    if (!bundle.isEmpty()) {
        const QString old = QFileInfo(bundle).absoluteDir().filePath(QLatin1String(BundleInstaller::kOldBundleName));
        if (QFileInfo::exists(old))
            QDir(old).removeRecursively();
    }
    const QString exe = executablePath();
    const QString old = exe + QStringLiteral(".old");
    const QString prev = exe + QStringLiteral(".prev");
    // No ".old" means nothing was replaced since the last tidy-up, so an existing ".prev" stays
    // available.
    if (!QFileInfo::exists(old))
        return;
    // QFile::rename does not overwrite, so the older kept build has to go first. One previous
    // build is kept: after 1.3, 1.4 and 1.5 in turn, ".prev" is 1.4.
    QFile::remove(prev);
    if (!QFile::rename(old, prev)) {
        QFile::remove(old);
        QSettings settings;
        // With no kept build, the stored version would describe a file that is gone.
        settings.remove(QLatin1String(kUfPrevVersionKey));
        settings.sync();
        logFormatted(LogLevel::Warn, "update: the replaced build could not be kept — no rollback is offered");
    }
}

// An empty file cannot be a build, so it does not count as a rollback.
bool UpdateChecker::rollbackAvailable() {
    const QFileInfo prev(executablePath() + QStringLiteral(".prev"));
    return prev.exists() && prev.size() > 0;
}

// May be empty although a rollback is available, when the setting was not stored.
QString UpdateChecker::rollbackVersion() {
    if (!rollbackAvailable())
        return QString();
    return QSettings().value(QLatin1String(kUfPrevVersionKey)).toString();
}

// Swaps the builds by renaming: the current one to ".old", the kept one into its place. Each step
// that fails undoes the earlier ones, so the executable's path should again hold the current
// build. A false result comes with text in errorOut, if one was given.
bool UpdateChecker::rollbackToPrevious(QString* errorOut) {
    const auto fail = [errorOut](const QString& text) {
        if (errorOut)
            *errorOut = text;
        return false;
    };
    if (!rollbackAvailable())
        return fail(QStringLiteral("No previous build is kept on this machine."));
    // Sent before any file moves, and therefore also ahead of a rollback that then fails.
    emit aboutToApplyUpdate();
    const QString exe = executablePath();
    const QString old = exe + QStringLiteral(".old");
    const QString prev = exe + QStringLiteral(".prev");
    // A leftover under this name would make the next rename fail, as it does not overwrite.
    QFile::remove(old);
    if (!QFile::rename(exe, old))
        return fail(QStringLiteral("Couldn't stage the app for replacement."));
    // Beside the executable the kept build needs no copy: a rename is instant and keeps its mode.
    if (!QFile::rename(prev, exe)) {
        QFile::rename(old, exe);
        return fail(QStringLiteral("Couldn't write the previous build; kept the current one."));
    }
    // Started while this process is still running, so a build that will not start can still be
    // undone.
    if (!PortableInstaller::startReplacement(exe)) {
        // The kept build would not start: both builds go back where they were.
        QFile::rename(exe, prev);
        QFile::rename(old, exe);
        return fail(QStringLiteral("Couldn't start the previous build; kept the current one."));
    }
    QSettings settings;
    // The build just left becomes the kept one. Rolling back from 1.5 to 1.4 leaves 1.5 as ".old"
    // and "1.5" stored here; the next cleanupAfterUpdate makes it ".prev", and a second rollback
    // would return to 1.5.
    settings.setValue(QLatin1String(kUfPrevVersionKey), m_currentVersion);
    settings.sync();
    logFormatted(LogLevel::Info, "update: rolled back from {} — restarting", ufStd(m_currentVersion));
    quitApplication();
    return true;
}

// Blocks the calling thread for up to 30 s, in steps of 100 ms. If the old process is still there
// after that, a warning is logged and the start goes on.
void UpdateChecker::waitForReplacedProcess() {
#ifdef Q_OS_UNIX
    const QByteArray value = qgetenv("QUORVANE_RELAUNCH_AFTER_PID");
    if (value.isEmpty())
        return;
    // Children of this process must not wait for the same one.
    qunsetenv("QUORVANE_RELAUNCH_AFTER_PID");
    bool ok = false;
    const qint64 pid = value.toLongLong(&ok);
    // Text that is not a number is ignored, and so are ids that name no single replaced process:
    // for kill, 0 and negative values address groups, and 1 is the system's first process. Waiting
    // for itself would use up the whole limit.
    if (!ok || pid <= 1 || pid == QCoreApplication::applicationPid())
        return;
    for (int waited = 0; waited < kUfReplacedWaitMs; waited += 100) {
        // Signal 0 delivers nothing and just asks whether the process exists. Only ESRCH means it
        // is gone; a refusal for lack of permission still proves that it is running.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return;
        QThread::msleep(100);
    }
    logFormatted(LogLevel::Warn, "update: the replaced build (pid {}) is still running after {} ms", pid,
                 kUfReplacedWaitMs);
#endif
}

} // namespace quorvane
