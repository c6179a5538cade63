// The two install routes; see UpdateInstaller.h.
#include "services/UpdateInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <cstdio>
#include <unistd.h>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "services/UpdateTool.h"

namespace quorvane {

namespace {

// Puts a new build in the place of the installed one by copying it beside the original and then
// renaming, and reports the outcome through finished. The portable route needs one background copy
// and one callback that does the renames. The bundle route is a chain in which each step starts
// the next from its callback: install, mount, checkBundle, copyBundle, detachThen, swap. The paths
// those steps share are therefore kept in members. Once the image is attached, a failure before
// the swap goes through detachThen, so the image is released before the error is reported. The
// replaced version is stored only after the new build is in place.
constexpr char kUiPrevVersionKey[] = "update/prevVersion";
// Carries this process's id, as decimal text, from startReplacement into the environment of the
// build it starts.
constexpr char kUiReplacedPidVariable[] = "QUORVANE_RELAUNCH_AFTER_PID";

// Milliseconds handed to runTool with each tool: two minutes for attaching and for the signature
// check, one for the assessment and for detaching, and five for ditto, which copies the whole
// bundle.
constexpr int kUiAttachMs = 120000;
constexpr int kUiCodesignMs = 120000;
constexpr int kUiAssessMs = 60000;
constexpr int kUiDittoMs = 300000;
constexpr int kUiDetachMs = 60000;

// Both routes call this after their last rename, so a failed install leaves the stored value as it
// was. The sync writes the value out at once instead of leaving it to a later event loop pass,
// which matters because this process may be about to quit.
void uiStorePrevVersion(const QString& version) {
    QSettings settings;
    settings.setValue(QLatin1String(kUiPrevVersionKey), version);
    settings.sync();
}

// Copies the download into place with the mode an executable needs: a download arrives
// without the execute bits, and a program without them cannot be started.
bool uiCopyExecutable(const QString& from, const QString& to) {
    // QFile::copy refuses a target that already exists, which is why install removes the staged
    // name before this runs.
    if (!QFile::copy(from, to))
        return false;
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    if (!QFile::setPermissions(to, mode))
        return false;
    // On the disk before the rename makes it the installed build.
    QFile copied(to);
    // A failed open or sync counts as a failed copy, so the caller drops the staged file and never
    // renames it into place.
    return copied.open(QIODevice::ReadOnly) && syncFileDescriptor(copied.handle());
}

} // namespace

PortableInstaller::PortableInstaller(const QString& executable, const QString& runningVersion, QObject* parent)
    : UpdateInstaller(parent), m_executable(executable), m_runningVersion(runningVersion) {}

// The child gets this process's whole environment plus the one extra variable. The result covers
// the launch alone, not what the new build does afterwards.
bool PortableInstaller::startReplacement(const QString& executable) {
    QProcess process;
    process.setProgram(executable);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kUiReplacedPidVariable), QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(env);
    return process.startDetached();
}

void PortableInstaller::fail(const QString& error) { emit finished(false, error); }

// For an executable /opt/q/app the copy is staged as /opt/q/app.new and the running build is kept
// as /opt/q/app.old. All three names share one folder, so the renames stay on one file system and
// move no data.
void PortableInstaller::install(const QString& artifact, bool relaunch) {
    const QString exe = m_executable;
    const QString old = exe + QStringLiteral(".old");
    // The new build is copied beside the running one and only then swapped in: a quit, a crash
    // or a power cut during the copy leaves the installed executable where it was, never a
    // folder without one.
    const QString staged = exe + QStringLiteral(".new");
    // Checked before anything is touched: without the folder neither the copy nor the renames
    // could work.
    if (!QFileInfo(QFileInfo(exe).absolutePath()).isDir()) {
        fail(QStringLiteral("Couldn't stage the app for replacement."));
        return;
    }
    QFile::remove(staged);
    // The copy of a build of many megabytes runs off the GUI thread.
    update::offThread<bool>(
        this, [artifact, staged] { return uiCopyExecutable(artifact, staged); },
        [this, exe, old, staged, relaunch](bool copied) {
            if (!copied) {
                QFile::remove(staged);
                fail(QStringLiteral("Couldn't write the new app binary; kept the current one."));
                return;
            }
            // link() fails when its target name exists, and QFile::rename refuses one too, so the
            // ".old" of an earlier update has to go first. Until the next rename succeeds, the
            // running build still has its own name.
            QFile::remove(old);
            const QByteArray nativeExe = QFile::encodeName(exe);
            const QByteArray nativeOld = QFile::encodeName(old);
            // The running build takes a second name and the new one is renamed over the first, so
            // the executable's name always holds a whole build. A file system without hard links
            // (a FAT stick) moves the running build aside instead, a moment without one.
            const bool secondName = ::link(nativeExe.constData(), nativeOld.constData()) == 0;
            if (!secondName && !QFile::rename(exe, old)) {
                QFile::remove(staged);
                fail(QStringLiteral("Couldn't stage the app for replacement."));
                return;
            }
            // The POSIX rename replaces an existing target in one step. QFile::rename would refuse
            // here, because after a successful link the executable's name is still taken.
            if (::rename(QFile::encodeName(staged).constData(), nativeExe.constData()) != 0) {
                // With a second name the executable's own name never changed, so dropping ".old"
                // is enough. Otherwise the running build was moved away and has to be renamed
                // back.
                if (secondName)
                    QFile::remove(old);
                else
                    QFile::rename(old, exe);
                QFile::remove(staged);
                fail(QStringLiteral("Couldn't write the new app binary; kept the current one."));
                return;
            }
            // Syncing the file's contents does not cover its name: the rename is a change to the
            // folder and is flushed separately.
            syncFolderOf(exe);
            // Without relaunch nothing is started and the install counts as done here. With it, a
            // launch that fails undoes the swap: ".old" is renamed over the new build, which
            // removes both the new build and the ".old" name.
            if (relaunch && !startReplacement(exe)) {
                logFormatted(LogLevel::Warn, "update: the new build at {} did not start — the current one is back",
                             exe.toStdString());
                ::rename(nativeOld.constData(), nativeExe.constData());
                syncFolderOf(exe);
                fail(QStringLiteral("Couldn't start the new version; kept the current one."));
                return;
            }
            uiStorePrevVersion(m_runningVersion);
            emit finished(true, QString());
        });
}

BundleInstaller::BundleInstaller(const BundleTools& tools, const QString& bundlePath, const QString& tempDir,
                                 const QString& runningVersion, QObject* parent)
    : UpdateInstaller(parent), m_tools(tools), m_bundle(bundlePath), m_tempDir(tempDir),
      m_runningVersion(runningVersion) {}

void BundleInstaller::fail(const QString& error) { emit finished(false, error); }

// The checks that need no tool come first, so an install that cannot succeed fails before an image
// is mounted. The member paths set here are read by the later steps, long after this call has
// returned.
void BundleInstaller::install(const QString& artifact, bool relaunch) {
    m_image = artifact;
    m_relaunch = relaunch;
    if (m_bundle.isEmpty()) {
        fail(QStringLiteral("not running from an app bundle"));
        return;
    }
    // The folder has to be writable, not just the bundle, because the swap renames entries in it.
    // Staging in the same folder keeps those renames on one volume: for /Applications/App.app the
    // copy goes to /Applications/.quorvane-update-new.app.
    const QString installFolder = QFileInfo(m_bundle).absolutePath();
    if (!QFileInfo(installFolder).isWritable()) {
        fail(QStringLiteral("%1 is not writable for this account").arg(installFolder));
        return;
    }
    m_staging = QDir(installFolder).filePath(QLatin1String(kStagingName));
    m_oldBundle = QDir(installFolder).filePath(QLatin1String(kOldBundleName));
    if (m_tempDir.isEmpty()) {
        fail(QStringLiteral("no private temporary folder for the disk image"));
        return;
    }
    // The process id keeps the mount points of two running processes apart; process 4210 uses
    // quorvane-update-mnt-4210.
    m_mountPoint = QDir(m_tempDir).filePath(
        QStringLiteral("quorvane-update-mnt-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(m_mountPoint);
    mount();
}

void BundleInstaller::mount() {
    update::runTool(this, m_tools.hdiutil,
                    {QStringLiteral("attach"), QStringLiteral("-nobrowse"), QStringLiteral("-readonly"),
                     QStringLiteral("-noautoopen"), QStringLiteral("-mountpoint"), m_mountPoint, m_image},
                    kUiAttachMs, [this](bool ok, const QString& error) {
                        // A failed attach left nothing to detach, so this path just removes the
                        // empty folder and reports. Later failures have to go through detachThen.
                        if (!ok) {
                            QDir().rmdir(m_mountPoint);
                            fail(error);
                            return;
                        }
                        checkBundle();
                    });
}

// Both checks run on the bundle inside the read-only mount, before a byte of it reaches the
// install folder. The signature check comes first, the assessment starts only if it passes, and
// copyBundle only if both do.
void BundleInstaller::checkBundle() {
    const QStringList apps =
        QDir(m_mountPoint).entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (apps.isEmpty()) {
        detachThen([this] { fail(QStringLiteral("no app inside the disk image")); });
        return;
    }
    m_newBundle = QDir(m_mountPoint).filePath(apps.first());
    update::runTool(this, m_tools.codesign,
                    {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), m_newBundle},
                    kUiCodesignMs, [this](bool ok, const QString& error) {
                        if (!ok) {
                            detachThen([this, error] { fail(error); });
                            return;
                        }
                        update::runTool(
                            this, m_tools.spctl,
                            {QStringLiteral("--assess"), QStringLiteral("--type"), QStringLiteral("execute"), m_newBundle},
                            kUiAssessMs, [this](bool assessed, const QString& assessError) {
                                if (!assessed) {
                                    detachThen([this, assessError] { fail(assessError); });
                                    return;
                                }
                                copyBundle();
                            });
                    });
}

void BundleInstaller::copyBundle() {
    // Local copies for the worker thread, so that it does not read members of an object living on
    // another thread.
    const QString staging = m_staging;
    const QString oldBundle = m_oldBundle;
    // Leftovers of an earlier attempt can be whole bundles: removed off the GUI thread.
    update::offThread<bool>(
        this,
        [staging, oldBundle] {
            // ditto merges into a folder that already exists, so files of an earlier attempt would
            // end up inside the new bundle. The old bundle's name must be free as well, because
            // swap renames the running bundle to it.
            QDir(staging).removeRecursively();
            QDir(oldBundle).removeRecursively();
            return true;
        },
        [this](bool) {
            update::runTool(this, m_tools.ditto, {m_newBundle, m_staging}, kUiDittoMs,
                            [this](bool ok, const QString& error) {
                                // A copy that failed or ran out of time can leave half a bundle,
                                // so staging is deleted before the image is released.
                                if (!ok) {
                                    QDir(m_staging).removeRecursively();
                                    detachThen([this, error] { fail(error); });
                                    return;
                                }
                                // The staged copy is complete and nothing more is read from the
                                // image, so it is released before the installed bundle is touched.
                                detachThen([this] { swap(); });
                            });
        });
}

// Two renames: running bundle to the old name, then staging to the bundle's name. If the first
// fails, nothing has moved and just the staged copy is deleted. If the second fails, the first is
// reversed before the error is reported.
void BundleInstaller::swap() {
    if (!QDir().rename(m_bundle, m_oldBundle)) {
        QDir(m_staging).removeRecursively();
        fail(QStringLiteral("couldn't move the current app aside"));
        return;
    }
    if (!QDir().rename(m_staging, m_bundle)) {
        QDir().rename(m_oldBundle, m_bundle);
        QDir(m_staging).removeRecursively();
        fail(QStringLiteral("couldn't move the new app into place"));
        return;
    }
    uiStorePrevVersion(m_runningVersion);
    // sh -c assigns the arguments after the script from $0 on, so $0 is the bundle path and $1 the
    // open tool. The -n asks for a new instance even if one is still running.
    if (m_relaunch) {
        // The new bundle opens two seconds later, once this process has quit; the open tool
        // is handed over as an argument, never spliced into the script.
        QProcess::startDetached(m_tools.sh, {QStringLiteral("-c"), QStringLiteral("sleep 2; exec \"$1\" -n \"$0\""),
                                             m_bundle, m_tools.open});
    }
    logFormatted(LogLevel::Info, "mac update: {} swapped in, relaunching", m_bundle.toStdString());
    emit finished(true, QString());
}

// Runs next whether or not the detach worked, so the outcome reported is that of the install and
// not of the cleanup. The rmdir removes an empty folder only, so a volume that is still mounted
// keeps its contents.
void BundleInstaller::detachThen(std::function<void()> next) {
    update::runTool(this, m_tools.hdiutil, {QStringLiteral("detach"), m_mountPoint, QStringLiteral("-force")}, kUiDetachMs,
                    [this, next = std::move(next)](bool, const QString&) {
                        QDir().rmdir(m_mountPoint);
                        next();
                    });
}

} // namespace quorvane
