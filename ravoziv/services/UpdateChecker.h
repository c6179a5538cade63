// Keeps the installed terminal current: checks the service's update manifest, downloads an
// offered build, proves it (SHA-256 against the manifest, then the release key's signature),
// installs it through the installer of its kind, and owns the update's files: the per-user
// temporary folder, its sweep, and the one kept previous build a trader can roll back to.
// Nothing here shows a dialog or blocks the GUI thread: the digest and signature are computed
// on a worker thread and the install's tools run as asynchronous processes, so broker and FIX
// heartbeats go on while an update is verified and installed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "services/UpdateInfo.h"

class QDateTime;
class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

namespace quorvane {

class BundleInstaller;
struct BundleTools;
struct ReplyEnd;
namespace update {
struct ManifestReading;
}

struct TempSweepStats {
    int removedFiles = 0;
    qint64 removedBytes = 0;
    int keptRefused = 0;       // matching files the system would not delete
    int keptRecentMarkers = 0; // splash markers kept as this process's own or as recent
};

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(const QString& currentVersion, QObject* parent = nullptr);
    ~UpdateChecker() override;

    QString currentVersion() const { return m_currentVersion; }

    // The service base address (QUORVANE_BACKEND_URL, else the built-in one) followed by
    // "/ravoziv/updates/latest.json".
    QString manifestUrl() const;
    // QUORVANE_NO_SELF_UPDATE set (also empty) and, trimmed, not "0".
    static bool autoChecksDisabled();
    static int compareVersions(const QString& a, const QString& b);

    bool checkInFlight() const { return m_checkInFlight; }
    // From the request until the attempt ends: downloading, verifying or installing.
    bool downloadInFlight() const { return m_downloadInFlight; }

    // Files of updates. tempDir is a folder of this user's own below the system's temporary
    // folder, mode 0700; empty when it cannot be made safely (another user owns the name).
    static QString tempDir();
    static QString artifactPath(const QString& version);
    static QString splashSentinelPath(qint64 pid);
    static TempSweepStats sweepStaleTempFiles();
    static TempSweepStats sweepStaleTempFiles(const QString& dir, qint64 pid, const QDateTime& nowUtc);

    // The running executable (a test points it at a copy in a temporary folder).
    static QString executablePath();
    static void setExecutablePathForTesting(const QString& path);

    // Asks the system's signature assessment here: the file's detached signature (the file's
    // path + ".sig") must be the release key's.
    static bool verifyAuthenticode(const QString& path);

    // The bundle route, run to its end: for the self-test switch, which has no window to keep
    // alive. The download's own install runs the same steps without waiting.
    bool installMacBundleFromDmg(const QString& dmgPath, QString* error, bool relaunch);
    static void setBundleToolsForTesting(const BundleTools* tools);

    // What ends the application after an install or rollback (a test records it instead).
    static void setQuitForTesting(std::function<void()> quit);
    // The download's no-data time-out (60 000 ms).
    void setStallTimeoutForTesting(int ms) { m_stallMs = ms; }

    // A relaunched build waits here until the build it replaced has exited, so the old
    // process's single-instance lock does not turn it away. Reads and clears the variable the
    // installer hands over; returns at once when it is not set.
    static void waitForReplacedProcess();

signals:
    void updateAvailable(const quorvane::UpdateInfo& info);
    void upToDate(const QString& currentVersion);
    void checkFailed(const QString& message);
    void downloadProgress(qint64 received, qint64 total);
    void updateStatus(const QString& message);
    void applyFailed(const QString& message);
    void aboutToApplyUpdate();
    // The trader cancelled the download; nothing was installed.
    void downloadCancelled();

public slots:
    void checkForUpdates(bool silent);
    void downloadAndApply(const quorvane::UpdateInfo& info);
    // Stops a download that is still receiving or being verified; ignored once the install
    // has begun.
    void cancelDownload();
    static void cleanupAfterUpdate();
    static bool rollbackAvailable();
    static QString rollbackVersion();
    bool rollbackToPrevious(QString* errorOut);

private:
    void onCheckEnded(const ReplyEnd& end, const update::ManifestReading& manifest, bool silent);
    void onDownloadEnded(const ReplyEnd& end, const UpdateInfo& info, const QString& target);
    void verifyDigest(const UpdateInfo& info, const QString& target);
    void fetchSignature(const UpdateInfo& info, const QString& target);
    void verifySignature(const UpdateInfo& info, const QString& target, const QByteArray& signature);
    void applyArtifact(const UpdateInfo& info, const QString& artifact);
    void failAttempt(const QString& message, const QString& removeFile = QString());
    bool cancelledNow();
    static void quitApplication();

    QString m_currentVersion;
    QNetworkAccessManager* m_network = nullptr;
    bool m_checkInFlight = false;
    bool m_downloadInFlight = false;
    bool m_cancelRequested = false;
    bool m_installing = false;
    int m_stallMs = 60000;
    QSaveFile* m_saveFile = nullptr;
    // Why the download could not be written (a full disk): set at the first refused write,
    // which ends the transfer.
    QString m_writeFailure;
    QPointer<QNetworkReply> m_download;
};

// The application bundle the running executable lives in (two folders up from it, a name
// ending in ".app"), or an empty text.
QString runningBundlePath();

} // namespace quorvane
