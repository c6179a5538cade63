// How a verified download takes the running build's place. Two routes stand behind this one
// interface: the portable route swaps the executable file (the Linux build's, kept beside as
// ".old" for the rollback), the bundle route installs an application bundle from a disk image
// (macOS tools, whose paths a test replaces with scripts of its own). Each reports one outcome.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quorvane {

class UpdateInstaller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the install of `artifact`; the outcome arrives once through `finished`. With
    // `relaunch` the new build is started when the install has succeeded.
    virtual void install(const QString& artifact, bool relaunch) = 0;

signals:
    // On failure `error` is what the route reports: a sentence for the portable route, a
    // short lower-case phrase for the bundle route.
    void finished(bool ok, const QString& error);
};

// The portable route: the running executable becomes executable + ".old", the download is
// copied in its place with mode 0755 and started; every failure puts the running build back.
// "update/prevVersion" is written only once the new build has started (or, without relaunch,
// is in place).
class PortableInstaller : public UpdateInstaller {
    Q_OBJECT
public:
    PortableInstaller(const QString& executable, const QString& runningVersion, QObject* parent = nullptr);
    void install(const QString& artifact, bool relaunch) override;

    // Starts `executable` detached, handing it this process's id so it waits for this process
    // to end before it takes the single-instance lock. False when it could not be started.
    static bool startReplacement(const QString& executable);

private:
    void fail(const QString& error);

    QString m_executable;
    QString m_runningVersion;
};

// The paths of the bundle route's tools; the defaults are the macOS system tools.
struct BundleTools {
    QString hdiutil = QStringLiteral("/usr/bin/hdiutil");
    QString codesign = QStringLiteral("/usr/bin/codesign");
    QString spctl = QStringLiteral("/usr/sbin/spctl");
    QString ditto = QStringLiteral("/usr/bin/ditto");
    QString open = QStringLiteral("/usr/bin/open");
    QString sh = QStringLiteral("/bin/sh");
};

// The bundle route: mount the image read-only, check the new bundle's code signature and the
// system's execution assessment, copy it beside the running bundle, swap the two by renaming
// (the replaced one stays as ".quorvane-update-old.app" until the next start). Every step
// waits for the one before without blocking the event loop; a failed swap puts the running
// bundle back.
class BundleInstaller : public UpdateInstaller {
    Q_OBJECT
public:
    BundleInstaller(const BundleTools& tools, const QString& bundlePath, const QString& tempDir,
                    const QString& runningVersion, QObject* parent = nullptr);
    void install(const QString& artifact, bool relaunch) override;

    static constexpr char kStagingName[] = ".quorvane-update-new.app";
    static constexpr char kOldBundleName[] = ".quorvane-update-old.app";

private:
    void mount();
    void checkBundle();
    void copyBundle();
    void swap();
    void detachThen(std::function<void()> next);
    void fail(const QString& error);

    BundleTools m_tools;
    QString m_bundle;
    QString m_tempDir;
    QString m_runningVersion;
    QString m_image;
    QString m_mountPoint;
    QString m_newBundle;
    QString m_staging;
    QString m_oldBundle;
    bool m_relaunch = false;
};

} // namespace quorvane
