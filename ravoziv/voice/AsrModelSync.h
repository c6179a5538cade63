// Keeps the local recogniser's hosted model current in "asr-hosted" under the per-user data
// folder: once per start a manifest is asked for; when its SHA-256 differs from the installed
// marker (or the installed folder is not usable) the model is fetched file by file (each streamed
// to a save file and hashed as it arrives) or as one zip archive (verified and unpacked by the
// shared install worker), checked, and swapped into place so the recogniser sees either the old
// model or the whole new one. Plain GETs without credentials, and only over TLS or to loopback.
#pragma once

#include <QList>
#include <QString>

#include <atomic>

#include "voice/ModelInstall.h"
#include "voice/ModelSyncBase.h"

namespace quorvane {

class AsrModelSync : public ModelSyncBase {
    Q_OBJECT
public:
    static constexpr qint64 kMinimumModelBytes = 41943040;
    static constexpr qint64 kMaxFileBytes = 943718400;
    static constexpr qint64 kMaxArchiveBytes = 419430400;

    struct PendingFile {
        QString name;
        QString sha256;
        qint64 bytes = 0;
    };

    // What a manifest asks for: the archive, or the files (which win), with the folder they go to.
    struct ManifestPlan {
        QString sha256;  // lower case; empty: not a manifest
        QString archive; // empty when none or not a plain file name
        qint64 bytes = 0;
        QString unpackDir; // a plain folder name, the default one otherwise
        bool listsFiles = false;
        QList<PendingFile> files; // the usable entries only
    };
    static ManifestPlan readManifest(const QByteArray& bytes);

    explicit AsrModelSync(QObject* parent = nullptr);
    ~AsrModelSync() override;

    static QString defaultModelName();
    static QString hostedModelDir();
    static QString currentUnpackDir();
    static QString syncedModelDir();
    static QString readMarker();
    static void writeMarker(const QString& sha);
    static void writeSyncedDir(const QString& folderName);
    static void removeStaleModelDirs(const QString& keep);
    static bool modelQualifies(const QString& folder);
    // 1.25 times the declared size (truncated), at most the limit; the limit when undeclared.
    static qint64 ceilingFor(qint64 declared, qint64 limit);
    static bool verifyAndInstall(const QByteArray& archive, const QString& sha, qint64 minimumBytes, QString* reason,
                                 std::atomic<bool>* cancel);
    static modelinstall::Layout layout();

    void start();
    bool syncFromFixture(const QByteArray& manifest, const QByteArray& archive, QString* reason);
    void joinInstallWorker();

signals:
    void modelReady(const QString& dir);
    void error(const QString& reason);

private:
    void onManifest(const QByteArray& bytes) override;
    void fetchNextFile();
    void fetchArchive();
    void finalizeUnpacked();
    void failUnpacked(const QString& reason);

    QString m_archiveName;
    QString m_expectedSha;
    qint64 m_declaredBytes = 0;
    modelinstall::Worker m_worker;
    QList<PendingFile> m_pending;
    int m_nextFile = 0;
    QString m_stagingDir;
    QString m_unpackDir;
};

} // namespace quorvane
