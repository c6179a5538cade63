// The local copy of the sound-effect pack the service hosts: once per launch the manifest is
// fetched, every listed cue that is missing or differs from its SHA-256 is downloaded one
// after another and kept only when its digest matches, and delisted cue files are deleted.
// The files land in the hosted folder under their event keys, where the engine finds them as
// its hosted tier. An unreachable or unusable manifest changes nothing.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

namespace quorvane {

class SfxSync : public QObject {
    Q_OBJECT
public:
    struct Pending {
        QString key;    // the manifest's member name: an event key
        QString file;   // the remote path as listed, relative to "/sfx/"
        QString sha256; // lower-case hexadecimal
    };

    explicit SfxSync(QObject* parent = nullptr);

    // The application data folder + "/sfx-hosted"; not created here.
    static QString hostedDir();
    // Whether a manifest member name may become a file name in the hosted folder.
    static bool isPlainCueName(const QString& key);
    // The largest cue file accepted from the service.
    static constexpr qint64 kMaxCueBytes = 64ll * 1024 * 1024;

    // A manifest's contents: every member name ("listed", whatever its value) and the members
    // that may be downloaded (a plain name, a file and a digest). False when the manifest is
    // not JSON, has no "events" object, or that object is empty.
    struct Manifest {
        QStringList listed;
        QList<Pending> entries;
    };
    static bool parseManifest(const QByteArray& body, Manifest* out);

    // Starts one run; ignored while a run is in progress.
    void start();
    bool running() const { return m_running; }

    void onManifest(const QByteArray& body);
    void fetchNext();

signals:
    // Once at the end of a run that deleted or saved at least one file.
    void packUpdated(int count);

private:
    QNetworkAccessManager* m_network;
    QList<Pending> m_queue;
    int m_changed = 0;
    bool m_running = false;
};

} // namespace quorvane
