// Downloads the hosted neural voice model when the machine has none and a helper that can use it:
// a small manifest, then the archive, checked by size and SHA-256, unpacked on a worker thread
// into a temporary folder (links, absolute and escaping paths refused, at most 1 GiB unpacked,
// cancel checked at every entry), and swapped into place by renames, the old copy kept until the
// new one is in. Sends no credentials.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

#include "voice/ModelInstall.h"

class QNetworkAccessManager;
class QThread;

namespace quorvane {

class VoiceModelSync : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinimumModelBytes = 104857600;
    static constexpr qint64 kMaxArchiveBytes = 629145600;
    static constexpr qint64 kMaxUnpackedBytes = 1073741824;

    explicit VoiceModelSync(QObject* parent = nullptr);
    ~VoiceModelSync() override;

    static QString hostedModelDir();
    static QString syncedLibrittsDir();
    static QString readMarker();
    static void writeMarker(const QString& sha);
    static bool modelQualifies(const QString& folder);
    // The download ceiling for a manifest's size: 1.25 times it, at most 600 MiB.
    static qint64 sizeCeiling(qint64 expected);
    // Whether the speech helper beside the executable can run the hosted model. The helper this
    // platform ships is espeak-ng's, which cannot: the model is then never fetched unasked.
    static bool helperCanUseHostedModel();

    void start();
    bool syncFromFixture(const QByteArray& manifest, const QByteArray& archive, QString* reason);
    static bool verifyAndInstall(const QByteArray& archive, const QString& sha, qint64 minimumBytes, QString* reason,
                                 std::atomic<bool>* cancel);
    void joinInstallWorker();
    bool inProgress() const { return running; }
    static modelinstall::Layout layout();

signals:
    void modelReady(const QString& dir);
    void error(const QString& reason);

private:
    void onManifest(const QByteArray& bytes);
    void fetchArchive();

    QNetworkAccessManager* net = nullptr;
    bool running = false;
    QString archiveName;
    QString expectedSha;
    qint64 expectedBytes = 0;
    modelinstall::Worker worker;
};

} // namespace quorvane
